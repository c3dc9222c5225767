#pragma once

#include "basekit/unistring.h"

/// The find and replace texts and options of the program.
struct FindReplaceSettings {
    Quarn::unistring findText;
    Quarn::unistring replaceText;
};

/// The cache of the Records-menu submenu of recent and saved finds.
class FindsMenuCache {
public:
    FindsMenuCache() = default;
};
