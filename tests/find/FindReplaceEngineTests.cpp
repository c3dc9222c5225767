/*
 * Runs FindReplaceEngine against an in-memory table and checks where searches stop and what
 * replacements change. The engine reaches the data only through the target's overrides: it reads a
 * field's text, places a selection, replaces what is selected and reports by summary or beep.
 * Selection and counters therefore live in the target and are the state the checks read back
 * afterwards. Each case prepares the target, enters a field if the search needs a starting point,
 * fills the settings and then calls Perform.
 */
#include "find/FindReplaceEngine.h"

#include "ovengine/DataEntryView.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

using Quarn::DBError;
using Quarn::unistring;

namespace {

/// A found set of three records over a layout of a name, a picture and a city,
/// whose records can be held by another user and whose fields can refuse changes.
class TableTarget : public FindReplaceTarget {
public:
    static constexpr size_t kPicture = 1;

    // Record numbers start at 1 and field indices at 0, so record 3's city is records[2][2]. The
    // picture column holds "Berlin" as well, so a search that failed to skip containers would show
    // up as an extra stop or a changed value.
    std::vector<std::vector<unistring>> records{
        {u"Ann Berlin", u"Berlin", u"Berlin"},
        {u"Bob", u"", u"Paris"},
        {u"Berliner Cy", u"Berlin", u"berlin"},
    };
    // Holds record numbers counted from 1, while readOnly below holds field indices counted from
    // 0.
    std::set<uint64_t> locked;
    std::set<size_t> readOnly;
    uint64_t current{1};
    // While false there is no selection to report, whatever the position members below contain.
    bool editing{false};
    size_t field{0};
    // The range is half open: 4 to 10 covers "Berlin" in "Ann Berlin", and equal values are a bare
    // caret.
    int64_t selStart{0}, selEnd{0};
    bool confirm{true};
    int asked{0}, summaries{0}, beeps{0};
    uint64_t summaryReplaced{0};

    void Enter(uint64_t record, size_t f, int64_t start, int64_t end) {
        current = record;
        editing = true;
        field = f;
        selStart = start;
        selEnd = end;
    }

    int32_t GetUserMode() const override { return Quarn::DataEntryView::kBrowseMode; }
    uint64_t GetRecordCount() const override { return records.size(); }
    uint64_t GetCurrentRecord() const override { return current; }
    size_t GetFieldCount() const override { return 3; }
    bool IsContainerField(size_t f) const override { return f == kPicture; }
    // Expects a record from 1 to GetRecordCount(); the subtraction turns it into a vector index.
    DBError ReadText(uint64_t record, size_t f, unistring& text) override {
        text = records[record - 1][f];
        return DBError();
    }
    // The position stored here is what GetSelection reports and ReplaceSelection acts on next, so
    // selecting a match must come before replacing it.
    DBError SelectText(uint64_t record, size_t f, int64_t start, int64_t end) override {
        Enter(record, f, start, end);
        return DBError();
    }
    // Leaves the output arguments untouched when nothing is being edited, so a caller must check
    // the result first.
    bool GetSelection(size_t& f, int64_t& start, int64_t& end) const override {
        if (!editing) return false;
        f = field;
        start = selStart;
        end = selEnd;
        return true;
    }
    // The lock is tested before the field, so a locked record reports kRecordInUse even if the
    // field is read-only too. Both refusals return before the text or the selection changes.
    DBError ReplaceSelection(const unistring& replacement) override {
        if (locked.count(current)) return DBError(FindReplaceEngine::kRecordInUse);
        if (readOnly.count(field)) return DBError(DBError::kAccessDenied);
        unistring& text = records[current - 1][field];
        text.replace(static_cast<size_t>(selStart), static_cast<size_t>(selEnd - selStart), replacement);
        // The caret lands behind the new text, so a search going on from it does not match inside
        // the replacement. Replacing 0 to 1 of "a-a" with "aa" gives "aa-a" and a caret at 2.
        selStart = selEnd = selStart + static_cast<int64_t>(replacement.size());
        return DBError();
    }
    bool ConfirmReplaceAll(const FindReplaceSettings&) override {
        ++asked;
        return confirm;
    }
    void ShowSummary(const DBError&, uint64_t, uint64_t replaced, uint64_t, uint64_t) override {
        ++summaries;
        summaryReplaced = replaced;
    }
    void Beep() override { ++beeps; }
};

using Stop = std::tuple<uint64_t, size_t, int64_t>;

/// Find Next on one engine until a run ends without a match.
std::vector<Stop> FindAll(TableTarget& target, FindReplaceSettings& settings) {
    // One engine serves all the runs because a search in both directions has to remember where it
    // began. From the selection on record 1's city alone, a new engine would go on to record 3
    // again instead of ending.
    FindReplaceEngine engine(target, settings);
    std::vector<Stop> stops;
    // The limit keeps a search that never reports its end from looping forever.
    for (int run = 0; run < 20; ++run) {
        const int beeps = target.beeps;
        EXPECT_FALSE(engine.Perform().IsError());
        // A run without a match returns no error, so the beep is the only sign that the walk is
        // over.
        if (target.beeps != beeps) break;
        stops.emplace_back(target.current, target.field, target.selStart);
    }
    return stops;
}

} // namespace

// The expected stops follow from the sample records. Whole words drops "Berliner" at {3, 0, 0},
// and matching case drops the lowercase city at {3, 2, 0}. A caret at {1, 2, 0} still finds the
// match starting there, while the same match already selected, 0 to 6, is reached last after
// wrapping.
TEST(FindReplaceEngine, FindNextWalksFieldsAndRecordsByDirectionAndScope) {
    using S = FindReplaceSettings;
    const struct {
        const char* name;
        int32_t direction, recordScope, fieldScope;
        const char16_t* find;
        bool wholeWords, matchCase;
        bool editing;
        // Start and startEnd are used only when editing is true; otherwise the target keeps its
        // initial record 1 with no field entered.
        Stop start;
        int64_t startEnd;
        std::vector<Stop> expected;
    } cases[] = {
        {"forward stops at the end", S::kForward, S::kEvery, S::kEvery, u"berlin", false, false, true, {2, 0, 0}, 0,
         {{3, 0, 0}, {3, 2, 0}}},
        {"all wraps to the start", S::kAll, S::kEvery, S::kEvery, u"berlin", false, false, true, {2, 0, 0}, 0,
         {{3, 0, 0}, {3, 2, 0}, {1, 0, 4}, {1, 2, 0}}},
        {"backward", S::kBackward, S::kEvery, S::kEvery, u"berlin", false, false, true, {2, 0, 0}, 0,
         {{1, 2, 0}, {1, 0, 4}}},
        {"all from a match finds it last", S::kAll, S::kEvery, S::kEvery, u"berlin", false, false, true, {1, 2, 0}, 6,
         {{3, 0, 0}, {3, 2, 0}, {1, 0, 4}, {1, 2, 0}}},
        {"current record", S::kAll, S::kCurrent, S::kEvery, u"berlin", false, false, true, {1, 0, 0}, 0,
         {{1, 0, 4}, {1, 2, 0}}},
        {"current field", S::kForward, S::kEvery, S::kCurrent, u"berlin", false, false, true, {1, 2, 0}, 0,
         {{1, 2, 0}, {3, 2, 0}}},
        {"whole words", S::kForward, S::kEvery, S::kEvery, u"berlin", true, false, true, {1, 0, 0}, 0,
         {{1, 0, 4}, {1, 2, 0}, {3, 2, 0}}},
        {"match case", S::kForward, S::kEvery, S::kEvery, u"Berlin", false, true, true, {1, 0, 0}, 0,
         {{1, 0, 4}, {1, 2, 0}, {3, 0, 0}}},
        {"nothing entered starts at the first field", S::kAll, S::kEvery, S::kEvery, u"berlin", false, false, false,
         {1, 0, 0}, 0, {{1, 0, 4}, {1, 2, 0}, {3, 0, 0}, {3, 2, 0}}},
        {"empty find text", S::kAll, S::kEvery, S::kEvery, u"", false, false, true, {1, 0, 0}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableTarget target;
        if (c.editing)
            target.Enter(std::get<0>(c.start), std::get<1>(c.start), std::get<2>(c.start), c.startEnd);
        FindReplaceSettings settings;
        settings.direction = c.direction;
        settings.recordScope = c.recordScope;
        settings.fieldScope = c.fieldScope;
        settings.findText = c.find;
        settings.wholeWords = c.wholeWords;
        settings.matchCase = c.matchCase;
        // The picture holds the text too: a container is never searched.
        EXPECT_EQ(FindAll(target, settings), c.expected);
    }
}

TEST(FindReplaceEngine, CurrentFieldScopeNeedsAnEditedTextField) {
    TableTarget target;
    FindReplaceSettings settings;
    settings.findText = u"berlin";
    settings.fieldScope = FindReplaceSettings::kCurrent;
    // Nothing has been entered yet, so there is no current field to search; the container case
    // below fails with a different code.
    EXPECT_EQ(FindReplaceEngine(target, settings).Perform().GetError(), FindReplaceEngine::kNotInTextField);
    target.Enter(1, TableTarget::kPicture, 0, 0);
    EXPECT_EQ(FindReplaceEngine(target, settings).Perform().GetError(), FindReplaceEngine::kInContainer);
}

TEST(FindReplaceEngine, ReplaceAllCountsLockedRecordsAndRefusedFields) {
    const struct {
        const char* name;
        std::set<uint64_t> locked;
        std::set<size_t> readOnly;
        uint32_t flags;
        bool confirm;
        int32_t code;
        // Locks count per record and refusals per field: records 1 and 3 hold two text matches
        // each yet give 2, and the read-only city column refuses once in each of them, also giving
        // 2.
        int64_t lockedCount, refusedCount;
        const char16_t* city3;
        int asked, summaries, beeps;
    } cases[] = {
        {"every match replaced", {}, {}, 0, true, 0, 0, 0, u"Bonn", 1, 1, 0},
        {"two locked records", {1, 3}, {}, 0, true, 2036, 2, 0, u"berlin", 1, 1, 0},
        {"a field that refuses changes", {}, {2}, 0, true, 2038, 0, 2, u"berlin", 1, 1, 0},
        {"declined", {}, {}, 0, false, 1, 0, 0, u"berlin", 1, 0, 0},
        {"a script step without dialogs", {}, {}, FindReplaceEngine::kNoDialogsFlag, false, 0, 0, 0, u"Bonn", 0, 0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableTarget target;
        target.locked = c.locked;
        target.readOnly = c.readOnly;
        target.confirm = c.confirm;
        FindReplaceSettings settings;
        settings.direction = FindReplaceSettings::kAll;
        settings.mode = FindReplaceSettings::kReplaceAll;
        settings.findText = u"berlin";
        settings.replaceText = u"Bonn";
        const DBError result = FindReplaceEngine(target, settings, c.flags).Perform();
        EXPECT_EQ(result.GetError(), c.code);
        EXPECT_EQ(result.GetCount(), c.lockedCount);
        EXPECT_EQ(result.GetCount2(), c.refusedCount);
        EXPECT_EQ(target.records[2][2], c.city3);
        // The picture's text must survive in every case, including those that replace all matches.
        EXPECT_EQ(target.records[2][1], u"Berlin");
        EXPECT_EQ(target.asked, c.asked);
        EXPECT_EQ(target.summaries, c.summaries);
        EXPECT_EQ(target.beeps, c.beeps);
    }
}

// The replacement contains the search text, so any place visited twice would grow again, for
// example "a" to "aa" to "aaa". Starting on a selected match also checks that the wrap back to
// record 2 neither misses it nor replaces it a second time.
TEST(FindReplaceEngine, ReplaceAllGoingRoundReplacesEachOccurrenceOnce) {
    TableTarget target;
    target.records = {{u"a-a", u"", u"xa"}, {u"a", u"", u""}, {u"", u"", u"a"}};
    // The run begins at a selected match in the middle of the found set.
    target.Enter(2, 0, 0, 1);
    FindReplaceSettings settings;
    settings.direction = FindReplaceSettings::kAll;
    settings.mode = FindReplaceSettings::kReplaceAll;
    settings.findText = u"a";
    settings.replaceText = u"aa";
    EXPECT_FALSE(FindReplaceEngine(target, settings, FindReplaceEngine::kNoDialogsFlag).Perform().IsError());
    const std::vector<std::vector<unistring>> expected{
        {u"aa-aa", u"", u"xaa"}, {u"aa", u"", u""}, {u"", u"", u"aa"}};
    EXPECT_EQ(target.records, expected);
}

TEST(FindReplaceEngine, ReplaceChangesOnlyASelectedMatchAndReplaceAndFindMovesOn) {
    TableTarget target;
    FindReplaceSettings settings;
    settings.findText = u"berlin";
    settings.replaceText = u"Rome";
    settings.mode = FindReplaceSettings::kReplace;
    // Selects "Ann", which is not a match, so Replace has to leave the name as it is.
    target.Enter(1, 0, 0, 3);
    FindReplaceEngine(target, settings).Perform();
    EXPECT_EQ(target.records[0][0], u"Ann Berlin");

    // Selects exactly "Berlin". It becomes "Rome", and the search then passes over the picture to
    // the city at {1, 2, 0}, which is selected but not replaced, so the count stays at 1.
    target.Enter(1, 0, 4, 10);
    settings.mode = FindReplaceSettings::kReplaceAndFind;
    FindReplaceEngine engine(target, settings);
    EXPECT_FALSE(engine.Perform().IsError());
    EXPECT_EQ(target.records[0][0], u"Ann Rome");
    EXPECT_EQ((Stop{target.current, target.field, target.selStart}), (Stop{1, 2, 0}));
    EXPECT_EQ(engine.GetReplacedCount(), 1u);
}
