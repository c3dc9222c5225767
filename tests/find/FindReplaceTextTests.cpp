/*
 * Checks text searching through tables of cases, the settings object that steers a find and
 * replace run, and the folding of locked records and refused fields into one error. The search
 * cases run a whole text through FindNextInText by way of AllMatches, so what is compared is the
 * full list of matches in the order they were met. Matches are half-open ranges of character
 * offsets, start included and end excluded.
 */
#include "find/FindReplaceText.h"

#include "ovengine/DataEntryView.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using Quarn::unistring;

namespace {

/// Every match of one text, in the order a run meets them.
std::vector<std::pair<int64_t, int64_t>> AllMatches(const unistring& text, const FindReplaceSettings& settings) {
    std::vector<std::pair<int64_t, int64_t>> found;
    TextSearch search;
    // The length and direction must be set before the first search. After that the search object
    // carries the position from match to match, and the loop ends when FindNextInText returns
    // false, so an empty find text has to be answered with false rather than with an empty match
    // that never advances.
    search.Restart(text.size(), settings.direction == FindReplaceSettings::kBackward);
    while (FindNextInText(text, settings, search))
        found.emplace_back(search.start, search.end);
    return found;
}

} // namespace

TEST(FindReplaceText, MatchesByDirectionCaseAndWholeWords) {
    using Matches = std::vector<std::pair<int64_t, int64_t>>;
    // In "Ana and Dana" the text "an" lies at 0, 4 and 9, and matching case drops the one at 0
    // because of its capital A. For "aaaaa" searched backward the first match covers 3 to 5 and
    // the next must end at or before 3, which gives 1 to 3 and leaves the first letter over.
    const struct {
        const char16_t* text;
        const char16_t* find;
        int32_t direction;
        bool matchCase;
        bool wholeWords;
        Matches expected;
    } cases[] = {
        {u"Ana and Dana", u"an", FindReplaceSettings::kForward, false, false, {{0, 2}, {4, 6}, {9, 11}}},
        {u"Ana and Dana", u"an", FindReplaceSettings::kAll, true, false, {{4, 6}, {9, 11}}},
        {u"Ana and Dana", u"an", FindReplaceSettings::kBackward, false, false, {{9, 11}, {4, 6}, {0, 2}}},
        // Occurrences never overlap, in either direction.
        {u"aaaa", u"aa", FindReplaceSettings::kForward, false, false, {{0, 2}, {2, 4}}},
        {u"aaaaa", u"aa", FindReplaceSettings::kBackward, false, false, {{3, 5}, {1, 3}}},
        // Whole words: bounded by blanks, punctuation, controls or the text's ends.
        {u"cat concat cat. cats\tcat", u"cat", FindReplaceSettings::kForward, false, true,
         {{0, 3}, {11, 14}, {21, 24}}},
        {u"cat", u"cat", FindReplaceSettings::kBackward, false, true, {{0, 3}}},
        {u"(cat)", u"cat", FindReplaceSettings::kForward, false, true, {{1, 4}}},
        {u"cat2 cat", u"cat", FindReplaceSettings::kBackward, false, true, {{5, 8}}},
        {u"STRASSE strasse", u"strasse", FindReplaceSettings::kForward, false, false, {{0, 7}, {8, 15}}},
        {u"short", u"longer than the text", FindReplaceSettings::kForward, false, false, {}},
        {u"anything", u"", FindReplaceSettings::kForward, false, false, {}},
    };
    for (const auto& c : cases) {
        FindReplaceSettings settings;
        settings.findText = c.find;
        settings.direction = c.direction;
        settings.matchCase = c.matchCase;
        settings.wholeWords = c.wholeWords;
        EXPECT_EQ(AllMatches(c.text, settings), c.expected) << unistring(c.text).ToUTF8() << " / " << c.direction;
    }
}

TEST(FindReplaceText, SettingsReverseToBackwardAndCopyWithoutTheTriggerMark) {
    FindReplaceSettings settings;
    // kAll turns into kBackward just as kForward does, so reversing twice does not bring kAll
    // back.
    for (auto [from, to] : {std::pair{FindReplaceSettings::kForward, FindReplaceSettings::kBackward},
                            std::pair{FindReplaceSettings::kBackward, FindReplaceSettings::kForward},
                            std::pair{FindReplaceSettings::kAll, FindReplaceSettings::kBackward}}) {
        settings.direction = from;
        settings.ReverseDirection();
        EXPECT_EQ(settings.direction, to) << from;
    }
    FindReplaceSettings step;
    step.findText = u"old";
    step.replaceText = u"new";
    step.mode = FindReplaceSettings::kReplaceAll;
    step.wholeWords = true;
    step.triggerStopped = true;
    // With the target's mark false beforehand, a plain member-by-member assignment would bring
    // step's true across and fail the last expectation.
    settings.triggerStopped = false;
    settings = step;
    EXPECT_EQ(settings.findText, u"old");
    EXPECT_EQ(settings.mode, FindReplaceSettings::kReplaceAll);
    EXPECT_TRUE(settings.wholeWords);
    EXPECT_FALSE(settings.triggerStopped);
}

TEST(FindReplaceText, LockedRecordsAndRefusedFieldsBecomeOneResultCarryingTheCounts) {
    using Quarn::DataEntryView;
    // Locked records decide the code in browse mode, so 2 locked with 3 refused still gives 2036
    // with both counts. Without locked records the mode picks between 2038 and 2037. Layout mode
    // gives 3401 with the refused count in both places, 5 and 5, and leaves the 1 locked record
    // out.
    const struct {
        int32_t mode;
        uint32_t locked, refused;
        int32_t code;
        int64_t first, second;
    } cases[] = {
        {DataEntryView::kBrowseMode, 2, 0, 2036, 2, 0},
        {DataEntryView::kBrowseMode, 2, 3, 2036, 2, 3},
        {DataEntryView::kBrowseMode, 0, 1, 2038, 0, 1},
        {DataEntryView::kFindMode, 0, 4, 2037, 0, 4},
        {DataEntryView::kLayoutMode, 1, 5, 3401, 5, 5},
        {DataEntryView::kBrowseMode, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Quarn::DBError folded = FoldFindReplaceCounts(Quarn::DBError(), c.mode, c.locked, c.refused);
        EXPECT_EQ(folded.GetError(), c.code);
        EXPECT_EQ(folded.GetCount(), c.first);
        EXPECT_EQ(folded.GetCount2(), c.second);
    }
}
