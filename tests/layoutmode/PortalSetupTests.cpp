// Portal Setup on the sample's form layout: a portal inserted or the form's
// own Calls portal set up as a user answers the dialog, its sort and filter
// dialogs, the one undo step it makes, and where the chosen fields lie in
// the portal's row.
#include "LayoutModeFixture.h"

#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "definitions/SpecifyFieldsDialog.h"
#include "docwindow/controllers/DocViewController.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/commands/PortalSetupDialog.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/LayoutObject.h"
#include "win/AfxWin.h"

#include <vector>

namespace {

using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::PortalLayoutObject;
using Testing::Answer;

TEST(PortalSetupFields, FieldsShareTheRowWithinTheirWidthLimits) {
    struct Case {
        double rowWidth;
        size_t count;
        std::vector<double> lefts;
        double width;
    };
    // Spacing 2 inside a row 24 high: the fields are 20 high from y = 2.
    const std::vector<Case> cases{
        {600, 5, {2, 121.6, 241.2, 360.8, 480.4}, 117.6},
        // 898 / 3 is over the widest a field takes.
        {900, 3, {2, 255, 508}, 251},
        // The narrowest a field takes reaches past the row's right edge.
        {20, 1, {2}, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowWidth);
        const std::vector<CoordRect> frames = PortalSetup::FieldFrames({0, 0, c.rowWidth, 24}, 2, c.count);
        ASSERT_EQ(frames.size(), c.lefts.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(double(frames[i].x), c.lefts[i], 1e-9);
            EXPECT_NEAR(double(frames[i].width), c.width, 1e-9);
            EXPECT_EQ(double(frames[i].y), 2);
            EXPECT_EQ(double(frames[i].height), 20);
        }
    }
    EXPECT_TRUE(PortalSetup::FieldFrames({0, 0, 600, 24}, 2, 0).empty());
}

TEST(PortalSetupFields, ANewPortalTakesTheRowsItsHeightHolds) {
    struct Case {
        double height, fieldHeight, spacing;
        int16_t rows;
        double rowHeight;
    };
    // Fields 14 high 2 apart (no theme); a theme's fields 22 high 4 apart.
    const Case cases[] = {{120, 14, 2, 6, 18}, {120, 22, 4, 4, 30}, {20, 14, 2, 1, 18}};
    for (const Case& c : cases) {
        const PortalSetup::Rows rows = PortalSetup::RowsFromSpacing(c.height, c.fieldHeight, c.spacing);
        EXPECT_EQ(rows.count, c.rows) << c.height << " " << c.fieldHeight;
        EXPECT_EQ(rows.height, c.rowHeight) << c.height << " " << c.fieldHeight;
    }
}

class PortalSetupRun : public LayoutModeFixture {
protected:
    /// The row of the Calls occurrence in the dialog's occurrence pop-up.
    static constexpr int64_t kCallsRow = 3;

    PortalLayoutObject* FormPortal() const {
        for (const auto& object : Layout()->GetObjectStore())
            if (auto* portal = dynamic_cast<PortalLayoutObject*>(object.get())) return portal;
        return nullptr;
    }
    /// Only the form's portal selected.
    PortalLayoutObject& SelectFormPortal() const {
        for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
        PortalLayoutObject* portal = FormPortal();
        EXPECT_NE(portal, nullptr);
        portal->Select(true);
        return *portal;
    }
    Quarn::unistring TableName(const PortalLayoutObject& portal) const {
        return Quarn::DBTableAlias(Window()->GetFileUser().GetTableAliasCatalog(), portal.GetTableAliasKey())
            .GetName();
    }
    bool Offered(uint32_t command) const {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(Window(), &ui, 0);
        return bool(ui.m_bEnabled);
    }
    static bool Shown(int id) {
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            if (entry.shown.id == id) return true;
        return false;
    }
    static void QueueAll(const std::vector<Answer>& answers) {
        for (const Answer& answer : answers) Testing::ScriptedUser::Queue(answer);
    }
    /// Insert > Portal... in layout mode, answered as given.
    PortalLayoutObject* InsertPortal(const std::vector<Answer>& answers) {
        QueueAll(answers);
        const size_t before = Layout()->GetObjectStore().GetCount();
        ProLayoutViewController* views = Window()->GetDocViewController()->GetLayoutViewController();
        if (!views->InsertNewObject(LayoutObject::kPortalObject)) return nullptr;
        const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
        for (size_t index = before; index < store.GetCount(); ++index)
            if (auto* portal = dynamic_cast<PortalLayoutObject*>(store.GetAt(index))) return portal;
        return nullptr;
    }
};

// Insert > Portal...: the set-up, then the fields its row shows, as one step
// that one undo takes back; Cancel of the set-up keeps no portal and no step.
TEST_F(PortalSetupRun, AnInsertedPortalTakesItsSetupAndFieldsAsOneStep) {
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        bool made;
        size_t fields;
    };
    const Answer setup = Answer::Button(IDOK).SetItem(PortalSetup::kTablePopup, kCallsRow).SetItem(PortalSetup::kRows, 3);
    const std::vector<Case> cases{
        {"two fields",
         {setup, Answer::Button(OVSpecifyFldsDialog::kPickerIds.move).SetItem(OVSpecifyFldsDialog::kPickerIds.source, u"0,2")},
         true, 2},
        {"no fields", {setup, Answer::Button(IDCANCEL)}, true, 0},
        {"set-up cancelled", {Answer::Button(IDCANCEL)}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::ScriptedUser::Reset();
        const size_t steps = Manager().GetUndoCount(), objects = Layout()->GetObjectStore().GetCount();
        PortalLayoutObject* portal = InsertPortal(c.answers);
        EXPECT_TRUE(Shown(CPortalSetupDlog::kTemplate));
        EXPECT_TRUE(Manager().IsSnapshotEnabled());
        if (!c.made) {
            EXPECT_EQ(portal, nullptr);
            EXPECT_EQ(Layout()->GetObjectStore().GetCount(), objects);
            EXPECT_EQ(Manager().GetUndoCount(), steps);
            continue;
        }
        ASSERT_NE(portal, nullptr);
        EXPECT_EQ(TableName(*portal), u"Calls");
        EXPECT_EQ(portal->GetRowCount(), 3);
        // Rows of one field each, not three of the height it was inserted at.
        EXPECT_LE(double(portal->GetBounds().height), 120);
        const auto children = Layout()->GetObjectStore().GetChildren(portal->GetKey());
        ASSERT_EQ(children.size(), c.fields);
        const CoordRect row = portal->CalcPortalFrame(1, 1);
        for (const LayoutObject* field : children) {
            EXPECT_EQ(field->GetType(), LayoutObject::kFieldObject);
            EXPECT_EQ(field->GetFieldSpec().GetTableAliasKey(), Quarn::KTSerialKey<9>(portal->GetTableAliasKey()));
            EXPECT_GE(double(field->GetBounds().x), double(row.x));
            EXPECT_GE(double(field->GetBounds().y), double(row.y));
            EXPECT_LE(double(field->GetBounds().Bottom()), double(row.Bottom()));
        }
        const Quarn::KTSerialKey<9> key = portal->GetKey();
        ASSERT_EQ(Manager().GetUndoCount(), steps + 1);
        ASSERT_FALSE(Manager().Undo().IsError());
        EXPECT_EQ(Layout()->GetObjectStore().Get(key), nullptr);
        EXPECT_EQ(Layout()->GetObjectStore().GetCount(), objects);
    }
}

// Portal Setup... on the form's portal: the sort and filter dialogs, OK or
// cancelled, and what the portal keeps of them; one step each time, after
// which the window still records steps.
TEST_F(PortalSetupRun, SortAndFilterCancelledLeaveThePortalAsItWas) {
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        bool sorted;
        Quarn::unistring filter;
    };
    const std::vector<Case> cases{
        {"both cancelled",
         {Answer::Button(PortalSetup::kSort).SetItem(PortalSetup::kSort, 1), Answer::Button(IDCANCEL),
          Answer::Button(PortalSetup::kFilter).SetItem(PortalSetup::kFilter, 1), Answer::Button(IDCANCEL),
          Answer::Button(IDOK)},
         false, u""},
        {"specified and cancelled from their buttons",
         {Answer::Button(PortalSetup::kSpecifySort), Answer::Button(IDCANCEL),
          Answer::Button(PortalSetup::kSpecifyFilter), Answer::Button(IDCANCEL), Answer::Button(IDOK)},
         false, u""},
        {"both given",
         {Answer::Button(PortalSetup::kSort).SetItem(PortalSetup::kSort, 1), Answer::Button(102).SetItem(105, 0),
          Answer::Button(PortalSetup::kFilter).SetItem(PortalSetup::kFilter, 1),
          Answer::Button(IDOK).SetItem(101, u"not IsEmpty ( Calls::Note )"), Answer::Button(IDOK)},
         true, u"not IsEmpty ( Calls::Note )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::ScriptedUser::Reset();
        PortalLayoutObject& portal = SelectFormPortal();
        const Quarn::KTSerialKey<9> key = portal.GetKey();
        const uint32_t flags = portal.GetPortalFlags();
        ASSERT_TRUE(Offered(51172));
        const size_t steps = Manager().GetUndoCount();
        QueueAll(c.answers);
        PerformLayoutStyleCommand(Window(), 51172, false);
        auto* after = dynamic_cast<PortalLayoutObject*>(Layout()->GetObjectStore().Get(key));
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
        EXPECT_EQ(!after->GetSortSpec().IsEmpty(), c.sorted);
        EXPECT_EQ(after->HasPortalFlag(PortalSetup::kSortFlag), c.sorted);
        Quarn::KTKey<9> context;
        Quarn::unistring formula;
        Quarn::Locale::Type locale{};
        after->GetFilterCalcText(context, formula, locale);
        EXPECT_EQ(formula, c.filter);
        EXPECT_EQ(after->HasPortalFlag(PortalSetup::kFilterFlag), !c.filter.empty());
        EXPECT_EQ(after->GetPortalFlags() & ~(PortalSetup::kSortFlag | PortalSetup::kFilterFlag),
                  flags & ~(PortalSetup::kSortFlag | PortalSetup::kFilterFlag));
        EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
        // Later edits keep their undo points.
        EXPECT_TRUE(Manager().IsSnapshotEnabled());
        MoveFirstObject(1);
        EXPECT_EQ(Manager().GetUndoCount(), steps + 2);
        ASSERT_FALSE(Manager().Undo().IsError());
        ASSERT_FALSE(Manager().Undo().IsError());
        after = dynamic_cast<PortalLayoutObject*>(Layout()->GetObjectStore().Get(key));
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->GetSortSpec().IsEmpty());
        EXPECT_EQ(after->GetPortalFlags(), flags);
    }
    // Nothing but a portal selected offers nothing.
    for (const auto& object : Layout()->GetObjectStore()) object->Select(object->GetType() == LayoutObject::kTextObject);
    EXPECT_FALSE(Offered(51172));
}

// A locked portal is refused with 3312: nothing of the dialog is applied
// and a new portal gets no fields (and, the set-up refused, goes).
TEST_F(PortalSetupRun, ALockedSelectionAppliesAndPlacesNothing) {
    PortalLayoutObject& portal = SelectFormPortal();
    portal.SetFlag(LayoutObject::kLockedFlag, true);
    const Quarn::KTSerialKey<9> key = portal.GetKey();
    const int16_t rows = portal.GetRowCount();
    const size_t steps = Manager().GetUndoCount();
    Testing::ScriptedUser::Reset();
    QueueAll({Answer::Button(IDOK).SetItem(PortalSetup::kRows, rows + 2)});
    EXPECT_FALSE(RunPortalSetupDialog(*Window(), nullptr, false));
    EXPECT_NE(Testing::ScriptedUser::GetTranscript().back().shown.text.find(u"locked"), std::u16string::npos);
    EXPECT_EQ(dynamic_cast<PortalLayoutObject*>(Layout()->GetObjectStore().Get(key))->GetRowCount(), rows);
    EXPECT_EQ(Manager().GetUndoCount(), steps);

    // Objects made now would be locked: the new portal's set-up is refused.
    Window()->GetSelectionPropMgr().GetDefaultAttrs().SetObjectFlagValue(LayoutObject::kLockedFlag);
    Testing::ScriptedUser::Reset();
    const size_t objects = Layout()->GetObjectStore().GetCount();
    EXPECT_EQ(InsertPortal({Answer::Button(IDOK).SetItem(PortalSetup::kTablePopup, kCallsRow), Answer::Button(IDOK),
                            Answer::Button(OVSpecifyFldsDialog::kPickerIds.move)
                                .SetItem(OVSpecifyFldsDialog::kPickerIds.source, u"0,2")}),
              nullptr);
    EXPECT_FALSE(Shown(OVSpecifyFldsDialog::kTemplate));
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 1u);
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), objects);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    EXPECT_TRUE(Manager().IsSnapshotEnabled());
}

// Rows that take the portal below the layout ask to enlarge it: declined,
// the format step fails and the whole set-up is taken back, leaving no
// step to undo or redo.
TEST_F(PortalSetupRun, AFailedFormatStepTakesTheSetupBack) {
    PortalLayoutObject& portal = SelectFormPortal();
    const Quarn::KTSerialKey<9> key = portal.GetKey();
    const CoordRect bounds = portal.GetBounds();
    const int16_t rows = portal.GetRowCount(), first = portal.GetInitialRow();
    const size_t steps = Manager().GetUndoCount();
    Testing::ScriptedUser::Reset();
    QueueAll({Answer::Button(IDOK).SetItem(PortalSetup::kRows, 60).SetItem(PortalSetup::kFirstRow, 4),
              Answer::Button(IDCANCEL)});
    EXPECT_FALSE(RunPortalSetupDialog(*Window(), nullptr, false));
    const auto* after = dynamic_cast<PortalLayoutObject*>(Layout()->GetObjectStore().Get(key));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetRowCount(), rows);
    EXPECT_EQ(after->GetInitialRow(), first);
    EXPECT_EQ(after->GetBounds(), bounds);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    EXPECT_FALSE(Manager().CanRedo());
    EXPECT_TRUE(Manager().IsSnapshotEnabled());
}

} // namespace
