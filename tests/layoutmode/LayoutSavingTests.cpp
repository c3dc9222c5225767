// Saving a layout's changes as the window leaves them: asked or not, saved,
// reverted or kept open, with the undo steps and the preference that says
// not to ask.
#include "LayoutModeFixture.h"

#include "app/Preferences.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/CommandHandlers.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutSaving.h"
#include "win/AfxCmdTarget.h"

namespace {

constexpr int kSaveLayoutAlert = 11076;
constexpr int kRememberItem = 101;
constexpr int kSave = 1, kCancel = 2, kDontSave = 3;

using LayoutSaving = LayoutModeFixture;

// Each case sets the preference, empties the undo list, makes the layout dirty or clean and queues
// the answer, all before the call. The file, the window, the undo list and the preference are then
// compared separately, since they can differ: after Cancel the window holds the move and the file
// does not.
TEST_F(LayoutSaving, TheAnswerDecidesWhatIsSavedKeptAndUndoable) {
    struct Case {
        const char* what;
        uint32_t preferences;
        bool dirty;
        int answer; // 0: no question is asked
        bool remember;
        bool keepEditing;
        int32_t result;
        bool saved;
        bool open;
        bool dirtyAfter;
        size_t stepsAfter;
        uint32_t preferencesAfter;
    };
    constexpr uint32_t kNoAsk = kSaveLayoutChangesWithoutAsking;
    // Three cases tick the remember item, but of these only Save sets the flag; with Don't Save or
    // Cancel it stays 0.
    const Case cases[] = {
        {"the preference saves unasked", kNoAsk, true, 0, false, false, 0, true, false, false, 1, kNoAsk},
        {"a clean layout stays as stored, steps cleared", 0, false, 0, false, false, 0, false, false, false, 0, 0},
        {"Save", 0, true, kSave, false, false, 0, true, false, false, 1, 0},
        {"Save remembered", 0, true, kSave, true, false, 0, true, false, false, 1, kNoAsk},
        {"Don't Save reverts and keeps the steps", 0, true, kDontSave, false, false, 0, false, false, false, 1, 0},
        {"Don't Save is never remembered", 0, true, kDontSave, true, false, 0, false, false, false, 1, 0},
        {"Cancel keeps the layout open and dirty", 0, true, kCancel, true, false, 1, false, true, true, 1, 0},
        {"keep editing", 0, true, kSave, false, true, 0, true, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteAppPreferenceFlags(c.preferences));
        Manager().Clear(true);
        // Read afresh for each case because earlier saves stay in the file: a saved move shifts
        // the starting point by 17.
        const double stored = Stored()->GetObjectStore().GetAt(0)->GetBounds().x;
        // Both branches leave one undo step, so a stepsAfter of 0 shows that the step was cleared,
        // not that there was none.
        if (c.dirty) {
            MoveFirstObject(17);
        } else {
            // A step that changed nothing leaves the layout as stored.
            ASSERT_FALSE(PushLayoutUndoSnapshot(*Window(), Quarn::kUndoFormat).IsError());
            Layout()->SetDirty(false);
        }
        if (c.answer) {
            Testing::Answer answer = Testing::Answer::Button(c.answer);
            if (c.remember) answer.SetItem(kRememberItem, 1);
            Testing::ScriptedUser::Queue(answer);
        }
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();

        EXPECT_EQ(SaveLayoutChanges(*Window(), true, c.keepEditing).GetError(), c.result);
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(LastShownId(), kSaveLayoutAlert);
        }
        EXPECT_EQ(Stored()->GetObjectStore().GetAt(0)->GetBounds().x, c.saved ? stored + 17 : stored);
        // A layout that was left is read again by now, so the window's side is looked at only
        // after this call.
        ShowWindow();
        ASSERT_NE(Layout(), nullptr);
        EXPECT_EQ(Layout()->IsOpen(), c.open || !c.keepEditing) << "a layout reread is open again";
        EXPECT_EQ(Layout()->IsDirty(), c.dirtyAfter);
        // The move is still in the window if it was saved or the question cancelled; after Don't
        // Save the object is back at its stored position.
        EXPECT_EQ(FirstObject().GetBounds().x, c.saved || c.result == 1 ? stored + 17 : stored);
        EXPECT_EQ(Manager().GetUndoCount(), c.stepsAfter);
        // A save puts the save point at the current step, here 1 of 1, so that later undo and redo
        // can tell whether the layout matches the file.
        if (c.saved) {
            EXPECT_EQ(Manager().GetSavePoint(), Manager().GetUndoCount());
        }
        EXPECT_EQ(GetAppPreferenceFlags(), c.preferencesAfter);
        // Left in place, the cancelled 17 would add to the next case's move and put the object at
        // stored + 34. The false argument leaves out the question, so no answer is queued.
        if (c.result == 1) {
            // What was kept is thrown away for the next case.
            ASSERT_TRUE(DiscardLayoutChanges(*Window(), false, true));
            ShowWindow();
        }
    }
}

// The move is one step, and saving while editing goes on puts the save point at 1. Undo goes down
// to 0, away from the save point, so the layout is dirty; redo returns to 1 and it is clean again.
TEST_F(LayoutSaving, UndoingPastTheSavePointLeavesTheLayoutUnsaved) {
    MoveFirstObject(11);
    ASSERT_FALSE(SaveLayoutChanges(*Window(), true, true).IsError());
    ASSERT_FALSE(Layout()->IsDirty());
    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_TRUE(Layout()->IsDirty()) << "the file holds the step undone";
    ASSERT_FALSE(Window()->DoRedo().IsError());
    EXPECT_FALSE(Layout()->IsDirty()) << "back where it was saved";
}

TEST_F(LayoutSaving, ShowingAnotherLayoutAsksAboutTheChangesFirst) {
    // Taken before the switch, because Layout() gives the other layout afterwards and this key is
    // what finds the saved one in the catalog.
    const Quarn::KTSerialKey<9> form = Layout()->GetKey();
    MoveFirstObject(13);
    const double moved = FirstObject().GetBounds().x;
    Testing::ScriptedUser::Queue(Testing::Answer::Button(kCancel));
    GoToLayoutNumber(Window(), 2);
    EXPECT_EQ(LastShownId(), kSaveLayoutAlert);
    EXPECT_TRUE(Layout()->GetKey() == form) << "cancelled: the layout stays";
    EXPECT_TRUE(Layout()->IsDirty());

    // The move is still unsaved after the cancel, so the second attempt asks again and needs its
    // own answer.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(kSave));
    GoToLayoutNumber(Window(), 2);
    EXPECT_FALSE(Layout()->GetKey() == form);
    EXPECT_FALSE(Manager().CanUndo()) << "the steps of the other layout are gone";
    Quarn::OVLayout stored(Window()->GetFileUser().GetLayoutCatalog(), form);
    ASSERT_FALSE(stored.Open().IsError());
    EXPECT_EQ(stored.GetObjectStore().GetAt(0)->GetBounds().x, moved);
}

// The layout bar's save (51174) and revert (51175) are offered while the
// layout has changes; save keeps them without a question and the window
// goes on editing, revert asks first. The selection is the window's: the
// layout saved keeps none, the window keeps its own.
TEST_F(LayoutSaving, TheLayoutBarSavesOrRevertsTheChangesWhileThereAreAny) {
    const auto offered = [&](uint32_t command) {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(Window(), &ui, 0);
        return bool(ui.m_bEnabled);
    };
    EXPECT_FALSE(offered(51174)) << "nothing to save";
    EXPECT_FALSE(offered(51175)) << "nothing to revert";
    MoveFirstObject(7);
    const double moved = FirstObject().GetBounds().x;
    // Selected before the save so that the checks below can tell the two copies apart: not
    // selected in the file, still selected in the window.
    FirstObject().Select(true);
    ASSERT_TRUE(offered(51174));
    ASSERT_TRUE(offered(51175));

    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    ASSERT_TRUE(ExecuteCommand(Window(), 51174, 0));
    PlayUser();
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown) << "saved unasked";
    EXPECT_EQ(Stored()->GetObjectStore().GetAt(0)->GetBounds().x, moved);
    EXPECT_FALSE(Stored()->GetObjectStore().GetAt(0)->IsSelected()) << "no selection is stored";
    ShowWindow();
    EXPECT_TRUE(Layout()->IsOpen());
    EXPECT_FALSE(Layout()->IsDirty());
    EXPECT_TRUE(FirstObject().IsSelected()) << "the window keeps its selection";
    EXPECT_EQ(Window()->GetUserMode(), Quarn::DataEntryView::kLayoutMode);
    EXPECT_FALSE(offered(51174));

    MoveFirstObject(5);
    // In the revert question button 1 confirms, so kSave here throws the changes away.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(kSave));
    const size_t beforeRevert = Testing::ScriptedUser::GetTranscript().size();
    ASSERT_TRUE(ExecuteCommand(Window(), 51175, 0));
    PlayUser();
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), beforeRevert + 1) << "revert asks first";
    ShowWindow();
    // The revert goes back to the last save, which includes the move by 7 but not the one by 5.
    EXPECT_EQ(FirstObject().GetBounds().x, moved);
    EXPECT_FALSE(Layout()->IsDirty());
}

// Button 2 declines and leaves the move and the dirty flag alone; button 1 reverts. Nothing was
// saved in between, so the object returns to moved - 9. The undo steps go as well, unlike Don't
// Save in the table above, which keeps its step.
TEST_F(LayoutSaving, RevertingAsksFirstWhenTheLayoutIsDirty) {
    MoveFirstObject(9);
    const double moved = FirstObject().GetBounds().x;
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_FALSE(DiscardLayoutChanges(*Window(), true, true));
    EXPECT_EQ(FirstObject().GetBounds().x, moved) << "declined: nothing changes";
    EXPECT_TRUE(Layout()->IsDirty());
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    EXPECT_TRUE(DiscardLayoutChanges(*Window(), true, true));
    EXPECT_EQ(FirstObject().GetBounds().x, moved - 9);
    EXPECT_FALSE(Manager().CanUndo());
}

} // namespace
