#pragma once

#include "basekit/unistring.h"

/// The product preference key and its "Font Smoothing" default.
class ProductPreferenceKey {
public:
    static void EnsureFontSmoothingDefault(const Quarn::unistring& applicationName);
};

/// The file association of the database file type.
class FileAssociationRegistrar {
public:
    static bool Register(const Quarn::unistring& extension);
};
