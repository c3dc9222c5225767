#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "find/FindReplaceSettings.h"

#include <cstdint>

/// A match of the find text in one field's or object's text: its two ends, and
/// where the next search in the same text starts. -1 stands for none.
struct TextSearch {
    int64_t start{-1};
    int64_t end{-1};
    int64_t position{-1};

    /// Starts a fresh search of a text of that length: from its end backward,
    /// from its beginning otherwise.
    void Restart(size_t length, bool backward) {
        start = end = -1;
        position = backward ? static_cast<int64_t>(length) : 0;
    }
};

/// Where the find text next occurs: forward (and all) the first occurrence at
/// or after the search position, backward the last one starting at or before
/// it; the case counts only with matchCase. -1 when there is none.
int64_t FindLiteralInText(const Quarn::unistring& text, const Quarn::unistring& find, int64_t position,
                          bool backward, bool matchCase);
/// Separators, the control characters tab to carriage return, and punctuation
/// end words; letters, digits, marks and symbols do not.
bool IsWordBoundaryAt(const Quarn::unistring& text, size_t position);
/// A match that stands as a word of its own: a boundary just before it unless
/// it starts the text, and at its end unless it ends the text.
bool IsWholeWordMatch(const Quarn::unistring& text, size_t start, size_t end);
/// The next match in the text by the settings (direction, case, whole words);
/// matches never overlap. False, with the match ends -1, when none is left.
bool FindNextInText(const Quarn::unistring& text, const FindReplaceSettings& settings, TextSearch& search);

/// The result of a run with the fields it could not change and the records
/// that were locked folded in: 2036 for locked records, else 2037 (find mode)
/// or 2038 for refused fields, in layout mode 3401 for either; the counts
/// travel with it, the locked one first. A result with neither stays as it is.
Quarn::DBError FoldFindReplaceCounts(const Quarn::DBError& result, int32_t userMode, uint32_t locked,
                                     uint32_t refused);
