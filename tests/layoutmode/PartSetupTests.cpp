// Part Setup: the kinds a part may take where it stands, where a sub-summary
// prints, what OK writes into the part, and the dialog run on the sample's
// form layout as a user answers it.
#include "LayoutModeFixture.h"

#include "commands/CommandController.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/commands/PartSetupDialog.h"
#include "ui/dialogs/lists/OVFieldListData.h"

#include <set>
#include <string>

namespace {

using Quarn::DBFieldSpec;
using Quarn::KTSerialKey;
using Quarn::LayoutPart;
using Quarn::LayoutPartList;
using P = Quarn::LayoutPart;

// A break field of 0 means that none is set. The height is left out because MakeParts makes each
// part 40 high.
struct PartSpec {
    int32_t type;
    bool collapsed{false};
    uint64_t breakField{0};
};

// Break fields all use table key 1, so two specs differ by field number alone. A failed AddPart is
// expected rather than asserted, as a fatal assertion cannot be used in a function that returns a
// value.
LayoutPartList MakeParts(std::initializer_list<PartSpec> specs) {
    LayoutPartList parts;
    for (const PartSpec& spec : specs) {
        LayoutPart part(spec.type, Quarn::Coord(40), spec.collapsed ? P::kHiddenPartOption : 0);
        if (spec.breakField) part.SetBreakField(DBFieldSpec(KTSerialKey<9>(1), KTSerialKey<9>(spec.breakField)));
        EXPECT_FALSE(parts.AddPart(part).IsError());
    }
    return parts;
}

// Slot i of the array stands for radio item 100 + i, which lets the cases list dialog item
// numbers.
std::set<int> DisabledSet(const std::array<bool, 10>& disabled) {
    std::set<int> items;
    for (int i = 0; i < 10; ++i)
        if (disabled[i]) items.insert(100 + i);
    return items;
}

// The index depends on the mode: it is the part being edited or, for a dragged part, the one it is
// put in front of, with -1 for the end. A new part has no neighbours to obey, so just the single
// kinds already shown are refused, here 102, 104 and 107 for header, body and footer. Item 105
// stays free because sub-summaries may repeat.
TEST(PartSetupRules, KindsRefusedWhereThePartStands) {
    struct Case {
        const char* what;
        LayoutPartList parts;
        int mode;
        int32_t index;
        std::set<int> disabled;
    };
    // Hidden parts are skipped in the search for a neighbour. A visible leading sub-summary above
    // the body refuses 103 as well; when it and the grand summary are collapsed, the search goes
    // on up to the header, which refuses 100 to 102. With no part below the body, 107 to 109 stay
    // free.
    const Case cases[] = {
        {"a new part: the single kinds the layout has", MakeParts({{P::kHeaderPart}, {P::kBodyPart}, {P::kFooterPart}}),
         PartSetup::kNewPart, 0, {102, 104, 107}},
        {"a new part: a collapsed part's kind is free",
         MakeParts({{P::kHeaderPart, true}, {P::kBodyPart}}), PartSetup::kNewPart, 0, {104}},
        {"the body between a header and a footer", MakeParts({{P::kHeaderPart}, {P::kBodyPart}, {P::kFooterPart}}),
         PartSetup::kEditPart, 1, {100, 101, 102, 107, 108, 109}},
        {"the body after a leading sub-summary",
         MakeParts({{P::kHeaderPart}, {P::kLeadingSubSummaryPart, false, 7}, {P::kBodyPart}, {P::kFooterPart}}),
         PartSetup::kEditPart, 2, {100, 101, 102, 103, 107, 108, 109}},
        {"every collapsed neighbour is passed over",
         MakeParts({{P::kHeaderPart}, {P::kLeadingGrandSummaryPart, true}, {P::kLeadingSubSummaryPart, true, 7},
                    {P::kBodyPart}}),
         PartSetup::kEditPart, 3, {100, 101, 102}},
        {"dragged after a footer: no sub-summary below it",
         MakeParts({{P::kHeaderPart}, {P::kBodyPart}, {P::kFooterPart}}), PartSetup::kDraggedPart, -1,
         {100, 101, 102, 103, 104, 105, 106, 107}},
        {"dragged before a header: no sub-summary above it",
         MakeParts({{P::kHeaderPart}, {P::kBodyPart}}), PartSetup::kDraggedPart, 0,
         {102, 103, 104, 105, 106, 107, 108, 109}},
        {"dragged onto an empty layout", MakeParts({}), PartSetup::kDraggedPart, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DisabledSet(PartSetup::DisabledKinds(c.parts, c.mode, c.index)), c.disabled);
    }
}

TEST(PartSetupRules, RadioAndPartTypeMapBothWays) {
    // Item 105 serves both sub-summary kinds, but the loop gets one type for each item, so the
    // leading kind is checked by itself afterwards. Type 9 has no item and gives 0, which lies
    // outside 100 to 109.
    for (int radio = 100; radio <= 109; ++radio) {
        SCOPED_TRACE(radio);
        EXPECT_EQ(PartSetup::RadioForPartType(PartSetup::PartTypeForRadio(radio)), radio);
    }
    EXPECT_EQ(PartSetup::RadioForPartType(P::kLeadingSubSummaryPart), 105);
    EXPECT_EQ(PartSetup::RadioForPartType(9), 0);
}

// The body is the dividing mark: above it a sub-summary leads, below it one trails, and replacing
// the body itself leaves the choice to the user. Without a body the other sub-summaries serve as
// hints: a leading one further down means leading, a trailing one further up means trailing.
TEST(PartSetupRules, WhereASubSummaryPrints) {
    constexpr int32_t ask = PartSetup::kAskPlacement, leading = P::kLeadingSubSummaryPart,
                      trailing = P::kTrailingSubSummaryPart;
    const LayoutPartList withBody = MakeParts({{P::kHeaderPart}, {P::kBodyPart}, {P::kFooterPart}});
    const LayoutPartList noBody =
        MakeParts({{P::kHeaderPart}, {P::kLeadingSubSummaryPart, false, 7}, {P::kLeadingSubSummaryPart, false, 8},
                   {P::kFooterPart}});
    const LayoutPartList endsInTrailing = MakeParts({{P::kHeaderPart}, {P::kTrailingSubSummaryPart, false, 7}});
    // The edited part's own place.
    EXPECT_EQ(PartSetup::PlaceEditedSubSummary(withBody, 0), leading);
    EXPECT_EQ(PartSetup::PlaceEditedSubSummary(withBody, 1), ask);
    EXPECT_EQ(PartSetup::PlaceEditedSubSummary(withBody, 2), trailing);
    EXPECT_EQ(PartSetup::PlaceEditedSubSummary(noBody, 1), leading);
    // Both leading sub-summaries lie above index 3 and nothing lies below, which does not settle
    // the side, so the user is asked.
    EXPECT_EQ(PartSetup::PlaceEditedSubSummary(noBody, 3), ask);
    // The edited part is no hint for itself: index 1 is the trailing sub-summary, and the result
    // is still to ask. Inserting at -1 finds that same part above the new one and gives trailing.
    EXPECT_EQ(PartSetup::PlaceEditedSubSummary(endsInTrailing, 1), ask);
    // Where a dragged part goes.
    EXPECT_EQ(PartSetup::PlaceInsertedSubSummary(withBody, 1), leading);
    EXPECT_EQ(PartSetup::PlaceInsertedSubSummary(withBody, 2), trailing);
    EXPECT_EQ(PartSetup::PlaceInsertedSubSummary(withBody, -1), trailing);
    EXPECT_EQ(PartSetup::PlaceInsertedSubSummary(noBody, 0), leading);
    EXPECT_EQ(PartSetup::PlaceInsertedSubSummary(noBody, -1), ask);
    EXPECT_EQ(PartSetup::PlaceInsertedSubSummary(endsInTrailing, -1), trailing);
}

TEST(PartSetupRules, DuplicateBreakFields) {
    const LayoutPartList parts = MakeParts({{P::kLeadingSubSummaryPart, false, 7}, {P::kBodyPart},
                                            {P::kTrailingSubSummaryPart, true, 8}});
    const DBFieldSpec seven(KTSerialKey<9>(1), KTSerialKey<9>(7), 3), eight(KTSerialKey<9>(1), KTSerialKey<9>(8));
    // Kind and field have to match, but the repetition does not: `seven` asks for repetition 3 and
    // is still a duplicate. The edited part is left out of the comparison, or pressing OK on an
    // unchanged sub-summary would be refused because of itself. A collapsed part, such as the one
    // on field 8, does not count either.
    EXPECT_TRUE(PartSetup::HasDuplicateSubSummary(parts, P::kLeadingSubSummaryPart, seven, PartSetup::kNewPart, 0));
    EXPECT_FALSE(PartSetup::HasDuplicateSubSummary(parts, P::kTrailingSubSummaryPart, seven, PartSetup::kNewPart, 0));
    EXPECT_FALSE(PartSetup::HasDuplicateSubSummary(parts, P::kLeadingSubSummaryPart, seven, PartSetup::kEditPart, 0));
    EXPECT_FALSE(PartSetup::HasDuplicateSubSummary(parts, P::kTrailingSubSummaryPart, eight, PartSetup::kNewPart, 0));
}

TEST(PartSetupRules, OptionItemsFollowTheKind) {
    using S = PartSetup::ControlStates;
    // The kind limits what the two flags can enable. With both true the header still gets no break
    // count and no remainder option, while the body gets both and loses them again when the flags
    // are false.
    const S header = PartSetup::StatesForKind(102, true, true);
    EXPECT_FALSE(header.allowBreak || header.discardRemainder || header.breakAfter || header.breakCount ||
                 header.fieldList || header.bodyStyling);
    EXPECT_TRUE(header.restartPages);
    const S body = PartSetup::StatesForKind(104, true, true);
    EXPECT_TRUE(body.allowBreak && body.discardRemainder && body.breakBefore && body.breakCount && body.bodyStyling);
    EXPECT_FALSE(PartSetup::StatesForKind(104, false, false).discardRemainder);
    EXPECT_FALSE(PartSetup::StatesForKind(104, false, false).breakCount);
    const S sub = PartSetup::StatesForKind(105, false, false);
    EXPECT_TRUE(sub.fieldList && sub.tablePopup);
    EXPECT_FALSE(PartSetup::StatesForKind(106, false, false).restartPages);
    EXPECT_FALSE(PartSetup::StatesForKind(100, false, false).restartPages);
    // For 103 a count of 1 passes and 5 fails, and 106 fails at 2 already, while the body accepts
    // 5.
    EXPECT_FALSE(PartSetup::IsBreakCountAllowed(103, 5));
    EXPECT_FALSE(PartSetup::IsBreakCountAllowed(106, 2));
    EXPECT_TRUE(PartSetup::IsBreakCountAllowed(103, 1));
    EXPECT_TRUE(PartSetup::IsBreakCountAllowed(104, 5));
}

// Each case starts from a body with a page break before it, a page number restart and alternate
// styling, and the settings leave the first two unchecked. Editing clears those bits, whereas a
// new part keeps them and gains the checked ones.
TEST(PartSetupRules, SettingsWrittenIntoThePart) {
    constexpr uint16_t kept = P::kPageBreakBeforeOption | P::kRestartPageNumbersOption;
    const DBFieldSpec field(KTSerialKey<9>(1), KTSerialKey<9>(7), 4);
    struct Case {
        const char* what;
        int mode;
        int32_t type;
        bool breakAfter;
        uint16_t options;
        int16_t breakCount;
        bool keepsField;
    };
    const Case cases[] = {
        {"an edited part loses the bits left unchecked", PartSetup::kEditPart, P::kBodyPart, false,
         P::kAllowBreakOption, 0, false},
        {"a new part keeps them", PartSetup::kNewPart, P::kBodyPart, false,
         kept | P::kAllowBreakOption | P::kAltStylingOption, 0, false},
        {"a break after every 3", PartSetup::kEditPart, P::kBodyPart, true,
         P::kAllowBreakOption | P::kPageBreakAfterOption, 3, false},
        {"a sub-summary keeps its field, repetition 1", PartSetup::kEditPart, P::kTrailingSubSummaryPart, false,
         P::kAllowBreakOption, 0, true},
        {"a body turned header loses its row styling", PartSetup::kEditPart, P::kHeaderPart, false,
         P::kAllowBreakOption, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutPart part(P::kBodyPart, Quarn::Coord(40), kept | P::kAltStylingOption);
        // A style has to be present at the start, or finding it empty after a change of kind would
        // prove nothing.
        part.EditAlternateStyle().Set(Quarn::OVStyle::kBackgroundColor, Quarn::OVStyle::Color{1, 2, 3, 255});
        PartSetup::Settings settings;
        settings.type = c.type;
        settings.allowBreak = true;
        settings.breakAfter = c.breakAfter;
        // The settings carry a count of 3 in every case, but it reaches the part just when the
        // break after is on; otherwise 0 is stored.
        settings.breakCount = 3;
        settings.breakField = field;
        settings.altStyling = true;
        PartSetup::ApplySettings(part, settings, c.mode);
        // Alternate styling is added here for every body row. The new part's row lists it already,
        // and setting the bit twice changes nothing.
        const uint16_t expected =
            c.type == P::kBodyPart ? uint16_t(c.options | P::kAltStylingOption) : c.options;
        EXPECT_EQ(part.GetType(), c.type);
        EXPECT_EQ(part.GetOptions(), expected);
        EXPECT_EQ(part.GetBreakCount(), c.breakCount);
        // The field goes in with repetition 4 and is stored with 1; the kinds here that are no
        // sub-summary end with an empty field.
        EXPECT_EQ(part.GetBreakField(), c.keepsField ? DBFieldSpec(field.GetTableAliasKey(), field.GetFieldKey(), 1)
                                                     : DBFieldSpec());
        EXPECT_EQ(part.GetAlternateStyle().IsEmpty(), c.type != P::kBodyPart);
    }
}

/// The dialog on the form layout, its parts made a header, a body and a footer.
class PartSetupDialogTest : public LayoutModeFixture {
protected:
    // The base fixture runs first, because the layout has to exist before its parts can be
    // replaced.
    void SetUp() override {
        LayoutModeFixture::SetUp();
        LayoutPartList& parts = Layout()->GetPartList();
        parts.RemoveAll();
        for (int32_t type : {P::kHeaderPart, P::kBodyPart, P::kFooterPart})
            ASSERT_FALSE(parts.AddPart(type, Quarn::Coord(60)).IsError());
    }
    // Queues answers ahead of the command, since the dialog takes them while it is open. A line
    // names the button, in Part Setup 1 for OK and 2 for Cancel, followed by pairs of item number
    // and value. Further calls add answers for the alerts and questions that come next, so their
    // order matters.
    static void Answer(const std::string& line) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(line, "parts.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers) Testing::ScriptedUser::Queue(answer);
    }
    // Item 118 is answered with a row number, so the field's row is looked up instead of being
    // written into the tests. The catalog belongs to the base table, while the layout holds an
    // alias key, hence the translation. An unknown name fails the test but still yields a string.
    std::string Row(const char16_t* name) const {
        Quarn::DBFileUser& file = Window()->GetFileUser();
        Quarn::DBFieldCatalog* fields =
            file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(Layout()->GetTableAliasKey()));
        KTSerialKey<9> key;
        EXPECT_TRUE(fields && fields->GetKeyByName(name, key));
        const OVFieldListData list(fields, nullptr, false);
        return std::to_string(list.FindItemByKey(key));
    }
    // Fetches the part anew at each call, so a check after a command or Undo sees the current
    // list. The index must exist, because the pointer is dereferenced at once.
    const LayoutPart& Part(int32_t index) const { return *Layout()->GetPartList().GetPart(index); }
};

TEST_F(PartSetupDialogTest, CancelLeavesTheLayoutAndTheUndoList) {
    const size_t undoSteps = Manager().GetUndoCount();
    Answer("answer 2 item 105 1 item 111 1");
    DoPartSetupCommand(*Window(), 1);
    EXPECT_EQ(LastShownId(), CPartOptionDlog::kTemplate);
    EXPECT_EQ(Part(1).GetType(), P::kBodyPart);
    EXPECT_EQ(Part(1).GetOptions(), 0);
    EXPECT_EQ(Manager().GetUndoCount(), undoSteps);
    // Cancel has to leave snapshots enabled as well, a state that the undo count alone would not
    // reveal.
    EXPECT_TRUE(Manager().IsSnapshotEnabled());
}

TEST_F(PartSetupDialogTest, BodyBecomesASubSummaryAfterTheQuestion) {
    const size_t undoSteps = Manager().GetUndoCount();
    // Index 1 is the body itself, whose place does not settle the side, so a second answer must be
    // waiting for the question; 3 chooses leading.
    Answer("answer 1 item 105 1 item 118 " + Row(u"Category"));
    Answer("answer 3");
    DoPartSetupCommand(*Window(), 1);
    EXPECT_EQ(Part(1).GetType(), P::kLeadingSubSummaryPart);
    const DBFieldSpec& field = Part(1).GetBreakField();
    EXPECT_EQ(field.GetName(Window()->GetFileUser()), u"Category");
    EXPECT_EQ(Manager().GetUndoCount(), undoSteps + 1);
    EXPECT_TRUE(Layout()->IsDirty());
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(Part(1).GetType(), P::kBodyPart);
}

TEST_F(PartSetupDialogTest, RefusedBreakFieldsKeepTheDialogOpen) {
    // A trailing sub-summary by City above the footer: the footer may become
    // another trailing one, but neither by a container nor by City again.
    LayoutPart byCity(P::kTrailingSubSummaryPart, Quarn::Coord(30));
    Quarn::DBFileUser& file = Window()->GetFileUser();
    KTSerialKey<9> city;
    ASSERT_TRUE(file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(Layout()->GetTableAliasKey()))
                    ->GetKeyByName(u"City", city));
    byCity.SetBreakField(DBFieldSpec(Layout()->GetTableAliasKey(), city));
    ASSERT_FALSE(Layout()->GetPartList().AddPart(byCity).IsError());
    // AddPart places the new part above the footer by its kind, which moves the footer to index 3,
    // the one edited below.
    ASSERT_EQ(Part(3).GetType(), P::kFooterPart);
    // The container's calculation alert (3058), the duplicate's error (3751).
    for (const auto& [field, alert] : {std::pair{u"Photo", 2512}, std::pair{u"City", 10000}}) {
        SCOPED_TRACE(alert);
        // Each round needs three answers: OK with the refused field, 1 to dismiss the alert and 2
        // to cancel the dialog. No answer about placement is queued, because the footer lies below
        // the body and therefore trails.
        Answer("answer 1 item 105 1 item 118 " + Row(field));
        Answer("answer 1");
        Answer("answer 2");
        DoPartSetupCommand(*Window(), 3);
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        ASSERT_GE(transcript.size(), 2u);
        // The dialog comes up again after the alert and makes the last entry, so the alert is the
        // one before it.
        EXPECT_EQ(transcript[transcript.size() - 2].shown.id, alert);
        EXPECT_EQ(Part(3).GetType(), P::kFooterPart);
        // An empty queue shows that the dialog did stay open and took the Cancel.
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    }
    Answer("answer 1 item 105 1 item 118 " + Row(u"Category"));
    DoPartSetupCommand(*Window(), 3);
    EXPECT_EQ(Part(3).GetType(), P::kTrailingSubSummaryPart);
    EXPECT_EQ(Part(3).GetBreakField().GetName(file), u"Category");
}

} // namespace

namespace {

// A grand summary prints once: a count of 5 goes back to 1 with error 3753,
// while the body keeps its count.
TEST_F(PartSetupDialogTest, BreakCountOfAGrandSummaryGoesBackToOne) {
    // The body's run comes first and leaves a count of 5 in the part, so the 1 found after the
    // second run must have been written by that run.
    Answer("answer 1 item 104 1 item 112 1 item 110 5");
    DoPartSetupCommand(*Window(), 1);
    EXPECT_EQ(Part(1).GetBreakCount(), 5);
    Answer("answer 1 item 103 1 item 112 1 item 110 5");
    Answer("answer 1");
    DoPartSetupCommand(*Window(), 1);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_GE(transcript.size(), 2u);
    // Here the alert is the last entry, as the dialog closes with the corrected count instead of
    // asking again.
    EXPECT_EQ(transcript[transcript.size() - 1].shown.id, 10000);
    EXPECT_EQ(Part(1).GetType(), P::kLeadingGrandSummaryPart);
    EXPECT_TRUE(Part(1).HasOptions(P::kPageBreakAfterOption));
    EXPECT_EQ(Part(1).GetBreakCount(), 1);
}

// The command of the part menu edits the part selected in layout mode.
TEST_F(PartSetupDialogTest, ThePartSetupCommandEditsTheSelectedPart) {
    // The command is given no part index, so the window's selection has to be set before it runs.
    Window()->SetSelectedPartIndex(2);
    Answer("answer 1 item 113 1 item 111 1");
    ASSERT_TRUE(ExecuteCommand(Window(), 51262, 0));
    EXPECT_EQ(LastShownId(), CPartOptionDlog::kTemplate);
    EXPECT_EQ(Part(2).GetType(), P::kFooterPart);
    // A footer has no page break before it: only the restart is kept.
    EXPECT_EQ(Part(2).GetOptions(), P::kRestartPageNumbersOption);
}

} // namespace
