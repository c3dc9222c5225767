#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// Everything find and replace needs to know, one for the whole program: the
/// dialog, the commands and the script step all start from the last settings.
struct FindReplaceSettings {
    enum Direction : int32_t { kForward = 0, kBackward = 1, kAll = 2 };
    enum Scope : int32_t { kEvery = 0, kCurrent = 1 };
    enum Mode : int32_t { kFindNext = 0, kReplaceAndFind = 1, kReplace = 2, kReplaceAll = 3 };

    /// kAll goes forward and goes on at the beginning when the end is reached.
    int32_t direction{kForward};
    /// Every record of the found set (every request in find mode), or the current one.
    int32_t recordScope{kEvery};
    int32_t fieldScope{kEvery};
    int32_t mode{kFindNext};
    Quarn::unistring findText;
    Quarn::unistring replaceText;
    bool wholeWords{false};
    bool matchCase{false};
    /// A script trigger stopped the move to another record; a later run clears
    /// it once the window has no trigger state.
    bool triggerStopped{false};

    FindReplaceSettings() = default;
    FindReplaceSettings(const FindReplaceSettings& other) { *this = other; }
    /// Copies what the user chose; the trigger mark stays the target's.
    FindReplaceSettings& operator=(const FindReplaceSettings& other) {
        if (this == &other) return *this;
        direction = other.direction;
        recordScope = other.recordScope;
        fieldScope = other.fieldScope;
        mode = other.mode;
        findText = other.findText;
        replaceText = other.replaceText;
        wholeWords = other.wholeWords;
        matchCase = other.matchCase;
        return *this;
    }
    /// Backward becomes forward; forward and all become backward.
    void ReverseDirection() { direction = direction == kBackward ? kForward : kBackward; }
};
