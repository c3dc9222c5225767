// Tab and slide controls made in layout mode: the setup dialog's queued
// edits and their replay on OK, the rules its default tab and width follow,
// and the panel edits themselves on a control of the form layout.
#include "LayoutModeFixture.h"

#include "commands/CommandController.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/commands/TabPanelOperations.h"
#include "layoutmode/commands/TabSetupDialog.h"
#include "ovengine/OVStyle.h"
#include "ovengine/TabLayoutObject.h"
#include "ui/dialogs/LayoutUnits.h"

#include <memory>
#include <string>
#include <vector>

using Quarn::LayoutObject;
using Quarn::TabLayoutObject;

namespace {

// Drives tab and slide controls on a form layout by scripted dialog answers, by edit operations
// applied directly and by menu commands, then reads the result back from the layout's object
// store. The setup dialog only records edits in a queue, and ApplyTabPanelEdits() replays them on
// the control afterwards, so an index in a queued edit refers to the tabs as the edits before it
// leave them. Answers have to be queued before the dialog or command that uses them runs. Panel
// order, the default panel and the panel shown are separate states, and the tests check that an
// edit to the first keeps the other two sensible.
class TabControls : public LayoutModeFixture {
protected:
    // Queues the answers in the order of the script's text, which is the order the dialog's steps
    // rely on. A parse error fails the test with the parser's message, but the assertion leaves
    // only this helper, not the test that called it.
    static void Answer(const std::string& lines) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(lines, "tabs.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers)
            Testing::ScriptedUser::Queue(answer);
    }
    // Inserts each label at the number of panels made so far, so the panels end up in the order of
    // the labels. The labels carry quotes of their own because a panel's label is a calculation,
    // and a quoted text is a constant one. The null check is an EXPECT because gtest's ASSERT
    // macros need a function returning void.
    TabLayoutObject& AddControl(const std::vector<std::u16string>& labels) {
        auto* control = dynamic_cast<TabLayoutObject*>(
            Layout()->AddObject(LayoutObject::kTabControlObject, {400, 500, 200, 100}));
        EXPECT_NE(control, nullptr);
        for (size_t i = 0; i < labels.size(); ++i)
            InsertTabPanel(*Window(), control->GetKey(), int32_t(i), labels[i]);
        return *control;
    }
    // Reads the panels from the store at each call, so the result shows the order after the latest
    // edit and not a remembered one.
    std::vector<std::u16string> Labels(const TabLayoutObject& control) const {
        std::vector<std::u16string> labels;
        for (const TabLayoutObject::Panel* panel : control.GetPanels(Layout()->GetObjectStore()))
            labels.push_back(panel->GetLabel());
        return labels;
    }
    // Keeps the store's order, which lets a test take the control added last from the back.
    std::vector<TabLayoutObject*> Controls() const {
        std::vector<TabLayoutObject*> controls;
        for (const auto& object : Layout()->GetObjectStore())
            if (auto* control = dynamic_cast<TabLayoutObject*>(object.get())) controls.push_back(control);
        return controls;
    }
};

TEST_F(TabControls, TabsCreatedDraggedAndDeletedAreQueuedAndReplayedOnOK) {
    // The control starts with no panels, so the queued inserts count from 0 and the replay's
    // result comes from the queue alone.
    TabLayoutObject& control = AddControl({});
    Answer("answer 108 item 106 \"\\\"A\\\"\"\n"
           "answer 108 item 106 \"\\\"B\\\"\"\n"
           "answer 108 item 106 \"\\\"C\\\"\"\n"
           "answer 110 item 100 move 2 0 item 100 2\n"
           "answer 1\n");
    std::vector<std::unique_ptr<TabPanelEditOp>> queue;
    TabSetup::Values values;
    CTabSetupDlog dialog(*Window(), queue, control, values, false);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Insert 0 A, Insert 1 B, Insert 2 C, Move 2 to 0, Delete 2.
    ASSERT_EQ(queue.size(), 5u);
    // The cast tells the kind of edit, and the index has to equal the loop's: each new tab goes
    // after those before it. The name keeps the quotes typed in the script, so for i = 1 it is "B"
    // with its quotes.
    for (int i = 0; i < 3; ++i) {
        const auto* insert = dynamic_cast<const TabPanelInsert*>(queue[size_t(i)].get());
        ASSERT_NE(insert, nullptr) << i;
        EXPECT_EQ(insert->GetIndex(), i);
        EXPECT_EQ(insert->GetName(), u"\"" + std::u16string(1, char16_t(u'A' + i)) + u"\"");
    }
    const auto* move = dynamic_cast<const TabPanelMove*>(queue[3].get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetIndex(), 2);
    EXPECT_EQ(move->GetToIndex(), 0);
    const auto* removed = dynamic_cast<const TabPanelDelete*>(queue[4].get());
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->GetIndex(), 2);
    // The replay goes from A, B, C by the move of 2 to 0 to C, A, B, and the delete of 2 then
    // takes B. Replayed in another order, the same edits would remove a different tab.
    EXPECT_TRUE(ApplyTabPanelEdits(*Window(), control.GetKey(), queue, values.defaultIndex, false));
    EXPECT_EQ(Labels(control), (std::vector<std::u16string>{u"\"C\"", u"\"A\""}));
}

TEST_F(TabControls, TheDefaultTabFollowsMovesAndDeletes) {
    struct Move {
        int32_t defaultRow, from, to, expected;
    };
    // The default stays with its tab, not its row. With the default in row 2, moving row 0 to 2
    // turns 0, 1, 2 into 1, 2, 0, so the default is now in row 1. In the second case the default
    // itself moves, and in the last one both rows lie behind it, so it stays.
    for (const Move& c : {Move{2, 0, 2, 1}, Move{0, 0, 2, 2}, Move{1, 2, 0, 2}, Move{0, 2, 1, 0}})
        EXPECT_EQ(TabSetup::DefaultAfterMove(c.defaultRow, c.from, c.to), c.expected)
            << c.defaultRow << ": " << c.from << " to " << c.to;
    struct Delete {
        // The entry counts from 1 but the row deleted counts from 0, and left is the number of
        // tabs after the deletion. Entry 3 with row 0 deleted becomes 2, entry 1 with row 2
        // deleted stays 1, and with no tab left the entry is 0.
        int32_t entry, row, left, expected;
    };
    // Entries count from 1: the default deleted makes the first tab the default.
    for (const Delete& c : {Delete{2, 1, 2, 1}, Delete{3, 0, 2, 2}, Delete{1, 2, 2, 1}, Delete{1, 0, 0, 0}})
        EXPECT_EQ(TabSetup::DefaultAfterDelete(c.entry, c.row, c.left), c.expected)
            << c.entry << " after row " << c.row;
}

TEST_F(TabControls, WidthsShowInTheirUnitsWithinWhatPointsHold) {
    struct Case {
        double points;
        int32_t units;
        double shown;
    };
    // Points are held to 32767 before they are converted: 36000 points show as 32767 / 72 =
    // 455.097 inches, not 500. In centimetres 32767 / 72 * 2.54 is 1155.9469, and the expected
    // 1155.946 is cut after three decimals, not rounded. The tolerance of 1e-9 is tight enough to
    // tell the two apart.
    for (const Case& c : {Case{72, kInchesRulerUnit, 1}, Case{36000, kInchesRulerUnit, 455.097},
                          Case{32767, kCentimetresRulerUnit, 1155.946}, Case{40000, kPointsRulerUnit, 32767}})
        EXPECT_NEAR(TabSetup::PointsToShown(c.points, c.units), c.shown, 1e-9)
            << c.points << " in " << c.units;
    EXPECT_EQ(TabSetup::ShownToPoints(1, kInchesRulerUnit), 72);
    // The limit holds on the way back too: 500 inches would be 36000 points, which is more than a
    // signed 16-bit number can take.
    EXPECT_EQ(TabSetup::ShownToPoints(500, kInchesRulerUnit), 32767);
    EXPECT_FALSE(TabSetup::WidthStyleTakesValue(0));
    EXPECT_FALSE(TabSetup::WidthStyleTakesValue(2));
    EXPECT_TRUE(TabSetup::WidthStyleTakesValue(4));
}

TEST_F(TabControls, PanelsInsertedMovedAndDeletedOnTheControl) {
    TabLayoutObject& control = AddControl({u"\"0\"", u"\"1\"", u"\"2\""});
    Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    // A new panel takes the style of the one before it; at 0, of the first.
    std::vector<TabLayoutObject::Panel*> panels = control.GetPanels(store);
    // The first and last panels get different alignments, so the comparisons below can tell which
    // panel a new one took its style from.
    panels[0]->EditOwnStyle().Set(Quarn::OVStyle::kTextAlign, int32_t(Quarn::OVStyle::kAlignRight));
    panels[2]->EditOwnStyle().Set(Quarn::OVStyle::kTextAlign, int32_t(Quarn::OVStyle::kAlignJustify));
    InsertTabPanel(*Window(), control.GetKey(), 0, u"\"first\"");
    InsertTabPanel(*Window(), control.GetKey(), 4, u"\"last\"");
    InsertTabPanel(*Window(), control.GetKey(), 99, u"\"beyond\"");
    // The list is a snapshot taken before the inserts, so it has to be fetched again. The order is
    // now first, 0, 1, 2, last, beyond.
    panels = control.GetPanels(store);
    ASSERT_EQ(panels.size(), 6u);
    EXPECT_EQ(panels[0]->GetOwnStyle(), panels[1]->GetOwnStyle());
    EXPECT_EQ(panels[4]->GetOwnStyle(), panels[3]->GetOwnStyle());
    EXPECT_EQ(panels[5]->GetLabel(), u"\"beyond\"") << "an index past the end appends";
    EXPECT_TRUE(panels[0]->HasPanelFlag(TabLayoutObject::Panel::kCalculatedLabelFlag));
    // Deleting from the back keeps the smaller indexes valid. It leaves the panels 0, 1 and 2 that
    // the moves below start from.
    for (int i : {5, 4, 0})
        ASSERT_TRUE(TabPanelDelete(int16_t(i)).Apply(*Window(), control.GetKey()));

    struct Move {
        int16_t from, to;
        std::vector<std::u16string> order;
    };
    // Each move works on the order the one before it left. The target index is the panel's place
    // once it has moved: 0 to 2 turns 0, 1, 2 into 1, 2, 0.
    for (const Move& c :
         {Move{0, 2, {u"\"1\"", u"\"2\"", u"\"0\""}}, Move{2, 0, {u"\"0\"", u"\"1\"", u"\"2\""}},
          Move{2, 0, {u"\"2\"", u"\"0\"", u"\"1\""}}}) {
        EXPECT_TRUE(TabPanelMove(c.from, c.to).Apply(*Window(), control.GetKey()));
        EXPECT_EQ(Labels(control), c.order) << c.from << " to " << c.to;
    }
    EXPECT_TRUE(TabPanelRename(1, u"\"zero\"").Apply(*Window(), control.GetKey()));
    // Renaming a missing panel counts as success and changes nothing, whereas deleting a missing
    // one fails. The difference matters in a replay, which a failed edit stops.
    EXPECT_TRUE(TabPanelRename(7, u"\"none\"").Apply(*Window(), control.GetKey()))
        << "no panel there: nothing";
    EXPECT_EQ(Labels(control), (std::vector<std::u16string>{u"\"2\"", u"\"zero\"", u"\"1\""}));

    // The panel shown goes: its neighbour shows; the only one goes: none shows.
    panels = control.GetPanels(store);
    ASSERT_TRUE(store.SetVisiblePanel(control, *panels[1]));
    ASSERT_TRUE(TabPanelDelete(1).Apply(*Window(), control.GetKey()));
    // The order was 2, zero, 1 with the middle one shown. Both neighbours remain, and the one
    // after the deleted panel is the one that shows.
    EXPECT_EQ(store.GetVisiblePanel(control), panels[2]);
    EXPECT_FALSE(TabPanelDelete(5).Apply(*Window(), control.GetKey())) << "no panel to delete";
    ASSERT_TRUE(TabPanelDelete(0).Apply(*Window(), control.GetKey()));
    ASSERT_TRUE(TabPanelDelete(0).Apply(*Window(), control.GetKey()));
    EXPECT_EQ(store.GetVisiblePanel(control), nullptr);
}

TEST_F(TabControls, AReplayCutShortLeavesTheDefaultWhereThereIsNoPanel) {
    TabLayoutObject& control = AddControl({u"\"a\"", u"\"b\""});
    Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    // The second panel is made the default, so a fall back to the first would be noticed.
    ASSERT_TRUE(control.MakePanelDefault(store, *control.GetPanelAt(store, 1)));
    std::vector<std::unique_ptr<TabPanelEditOp>> queue;
    // With two panels there is no index 5, so this edit fails. The insert behind it would add a
    // third label if the replay went on.
    queue.push_back(std::make_unique<TabPanelDelete>(5));
    queue.push_back(std::make_unique<TabPanelInsert>(0, u"\"never\""));
    // The failed delete stops the replay; the default index names no panel.
    EXPECT_FALSE(ApplyTabPanelEdits(*Window(), control.GetKey(), queue, 3, false));
    EXPECT_EQ(Labels(control), (std::vector<std::u16string>{u"\"a\"", u"\"b\""}));
    EXPECT_EQ(control.GetDefaultPanel(store), control.GetPanelAt(store, 1));
}

TEST_F(TabControls, AnObjectOnAPanelBehindIsRevealedWithEveryPanelAroundIt) {
    TabLayoutObject& outer = AddControl({u"\"front\"", u"\"back\""});
    Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    TabLayoutObject::Panel* back = outer.GetPanelAt(store, 1);
    // A control on the back panel, and a text on its own back panel.
    auto* inner = dynamic_cast<TabLayoutObject*>(
        Layout()->AddObject(LayoutObject::kTabControlObject, {410, 530, 150, 60}));
    ASSERT_NE(inner, nullptr);
    // The nesting goes by parent keys: the text lies on the inner control's second panel, and the
    // inner control on the outer one's second panel.
    inner->SetParentKey(back->GetKey());
    InsertTabPanel(*Window(), inner->GetKey(), 0, u"\"a\"");
    InsertTabPanel(*Window(), inner->GetKey(), 1, u"\"b\"");
    LayoutObject* text = Layout()->AddObject(LayoutObject::kTextObject, {420, 560, 40, 20});
    ASSERT_NE(text, nullptr);
    text->SetParentKey(inner->GetPanelAt(store, 1)->GetKey());
    // Both controls show their first panel beforehand, so revealing the text has to switch a panel
    // at both levels.
    ASSERT_EQ(store.GetVisiblePanel(outer), outer.GetPanelAt(store, 0));
    ASSERT_EQ(store.GetVisiblePanel(*inner), inner->GetPanelAt(store, 0));
    RevealObjectInPanels(*Window(), text->GetKey());
    EXPECT_EQ(store.GetVisiblePanel(outer), back);
    EXPECT_EQ(store.GetVisiblePanel(*inner), inner->GetPanelAt(store, 1));
}

TEST_F(TabControls, InsertTabControlIsOneStepAndCancelLeavesNone) {
    constexpr uint32_t kInsertSlideControl = 51269, kInsertTabControl = 51270;
    const size_t steps = Manager().GetUndoCount();
    const std::vector<TabLayoutObject*> before = Controls();
    // A tab is added before the dialog is cancelled, so there is an edit to drop as well as the
    // new control.
    Answer("answer 108 item 106 \"\\\"A\\\"\"\nanswer 2\n");
    ASSERT_TRUE(ExecuteCommand(Window(), kInsertTabControl, 0));
    PlayUser();
    EXPECT_EQ(Controls().size(), before.size()) << "cancelled: the new control is gone";
    EXPECT_EQ(Manager().GetUndoCount(), steps);

    Answer(
        "answer 108 item 106 \"\\\"Home\\\"\"\nanswer 108 item 106 \"\\\"Work\\\"\"\nanswer 1 item 103 1\n");
    ASSERT_TRUE(ExecuteCommand(Window(), kInsertTabControl, 0));
    PlayUser();
    // The count is asserted first because back() on an empty list is undefined.
    ASSERT_EQ(Controls().size(), before.size() + 1);
    TabLayoutObject& control = *Controls().back();
    EXPECT_EQ(Labels(control), (std::vector<std::u16string>{u"\"Home\"", u"\"Work\""}));
    const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    EXPECT_EQ(control.GetDefaultPanel(store), control.GetPanelAt(store, 1));
    EXPECT_EQ(control.GetBounds().width, 290);
    // The control, its two panels and the default tab together count as a single undo step.
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);

    // A slide control comes with three slides, and Undo takes it away.
    ASSERT_TRUE(ExecuteCommand(Window(), kInsertSlideControl, 0));
    // No answers are queued for the slide control: its command needs none to finish.
    PlayUser();
    const LayoutObject* slides = nullptr;
    for (const auto& object : store)
        if (object->GetType() == LayoutObject::kSlideControlObject) slides = object.get();
    ASSERT_NE(slides, nullptr);
    EXPECT_EQ(store.GetChildren(slides->GetKey()).size(), 3u);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 2);
    ASSERT_FALSE(Manager().Undo().IsError());
    for (const auto& object : Layout()->GetObjectStore())
        EXPECT_NE(object->GetType(), LayoutObject::kSlideControlObject);
}

} // namespace
