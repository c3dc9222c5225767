#pragma once

#include "basekit/unistring.h"

/// The product preference key and its "Font Smoothing" default.
class ProductPreferenceKey {
public:
    static void EnsureFontSmoothingDefault(const Quarn::unistring& applicationName);
};

/// The file association of the database file type: a shared-mime-info type
/// for the extension and a desktop entry that opens it (and the program's
/// addresses) with this program, under $XDG_DATA_HOME. True when both were
/// written; an association that exists already is left as it is (false).
class FileAssociationRegistrar {
public:
    static bool Register(const Quarn::unistring& extension);
};
