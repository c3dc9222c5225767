#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// Text that reaches a view from the keyboard or an input method: the text
/// and whether it came with a composition message of the input method.
struct TextInput {
    Quarn::unistring text;
    bool fromComposition{false};
};

/// An input method's composition in progress: the text, the range of the
/// field's text it replaces, the caret within it (-1: none) and whether it has
/// a style buffer (the clause marks).
struct TextComposition {
    Quarn::unistring text;
    int32_t replaceStart{0};
    int32_t replaceEnd{0};
    int32_t cursor{-1};
    bool hasStyleBuffer{false};
};
