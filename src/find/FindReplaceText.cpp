/*
 * Finds text by comparing code units, optionally ignoring case and accepting whole words only, and
 * folds lock and refusal counts into a result. FindNextInText is the stepping search: it calls
 * FindLiteralInText from the position in TextSearch, moves that position past each hit and tests
 * word boundaries before accepting it. The caller keeps the TextSearch between calls, so repeated
 * calls walk through one text in the settings' direction.
 */
#include "find/FindReplaceText.h"

#include "ovengine/DataEntryView.h"

#include <unicode/uchar.h>

#include <algorithm>

using namespace Quarn;

namespace {

constexpr int32_t kLockedRecords = 2036, kRefusedInFind = 2037, kRefusedInBrowse = 2038, kLayoutRefused = 3401;

// Surrogate halves are folded singly and stay as they are, so letters outside the 16-bit range
// match only in the same case.
char16_t Fold(char16_t unit, bool matchCase) {
    if (matchCase) return unit;
    // One code unit for one: the positions found stay those of the text.
    const UChar32 folded = u_foldCase(unit, U_FOLD_CASE_DEFAULT);
    return folded <= 0xFFFF ? static_cast<char16_t>(folded) : unit;
}

bool MatchesAt(const unistring& text, const unistring& find, size_t at, bool matchCase) {
    if (at + find.size() > text.size()) return false;
    for (size_t i = 0; i < find.size(); ++i)
        if (Fold(text[at + i], matchCase) != Fold(find[i], matchCase)) return false;
    return true;
}

} // namespace

int64_t FindLiteralInText(const unistring& text, const unistring& find, int64_t position, bool backward,
                          bool matchCase) {
    // Negative positions, the used-up mark among them, find nothing. The size check also keeps the
    // unsigned subtraction below from wrapping.
    if (find.empty() || find.size() > text.size() || position < 0) return -1;
    const int64_t last = static_cast<int64_t>(text.size() - find.size());
    if (backward) {
        // A position near the end is pulled back to the last place where a match fits: 7 for ten
        // characters of text and three to find.
        for (int64_t at = std::min(position, last); at >= 0; --at)
            if (MatchesAt(text, find, static_cast<size_t>(at), matchCase)) return at;
        return -1;
    }
    for (int64_t at = position; at <= last; ++at)
        if (MatchesAt(text, find, static_cast<size_t>(at), matchCase)) return at;
    return -1;
}

bool IsWordBoundaryAt(const unistring& text, size_t position) {
    if (position >= text.size()) return true;
    const char16_t unit = text[position];
    // Tab to carriage return are control characters to ICU, not separators, so the switch would
    // miss them.
    if (unit >= 0x09 && unit <= 0x0D) return true;
    // Underscores and apostrophes count as punctuation and split words; symbols such as + or $ do
    // not.
    switch (u_charType(unit)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

// Looks at the characters just outside the match: "cat" in "a cat." passes with a space before and
// a full stop after, while "cat5" fails on the digit.
bool IsWholeWordMatch(const unistring& text, size_t start, size_t end) {
    if (start == 0 && end >= text.size()) return true;
    if (start > 0 && !IsWordBoundaryAt(text, start - 1)) return false;
    return end >= text.size() || IsWordBoundaryAt(text, end);
}

bool FindNextInText(const unistring& text, const FindReplaceSettings& settings, TextSearch& search) {
    const bool backward = settings.direction == FindReplaceSettings::kBackward;
    const auto n = static_cast<int64_t>(settings.findText.size());
    for (;;) {
        const int64_t at = FindLiteralInText(text, settings.findText, search.position, backward, settings.matchCase);
        if (at < 0) {
            search.start = search.end = -1;
            if (!backward) search.position = static_cast<int64_t>(text.size());
            return false;
        }
        search.start = at;
        search.end = at + n;
        // Moved before the whole-word test, so a rejected hit is not found again. Hits do not
        // overlap: "aa" in "aaaa" is found at 0 and 2. Backward with three characters to find, a
        // hit at 5 leads to 2, and one at 2 leaves no room and gives -1.
        search.position = backward ? (at < n ? -1 : at - n) : at + n;
        if (!settings.wholeWords ||
            IsWholeWordMatch(text, static_cast<size_t>(search.start), static_cast<size_t>(search.end)))
            return true;
    }
}

DBError FoldFindReplaceCounts(const DBError& result, int32_t userMode, uint32_t locked, uint32_t refused) {
    // Without counts the result passes through; with them it is replaced, even if it was an error.
    if (locked == 0 && refused == 0) return result;
    DBError folded;
    if (userMode == DataEntryView::kLayoutMode) {
        // In layout mode the locked count is raised to at least the refused one; elsewhere a lock
        // decides the code over refusals, and both counts are attached.
        locked = std::max(locked, refused);
        folded = DBError(kLayoutRefused);
    } else if (locked > 0) {
        folded = DBError(kLockedRecords);
    } else {
        folded = DBError(userMode == DataEntryView::kFindMode ? kRefusedInFind : kRefusedInBrowse);
    }
    folded.AttachCounts(locked, refused);
    return folded;
}
