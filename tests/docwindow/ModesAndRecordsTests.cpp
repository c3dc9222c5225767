// Going to records and pages, the window's own commands, the modes and
// layouts a window changes between, and the layouts menu.
#include "DocWindowFixture.h"

#include "app/OVAppFileUser.h"
#include "commands/CommandController.h"
#include "commands/MenuBar.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "platkit/XMenu.h"
#include "layout/window/DSDocPreviewController.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptingManager.h"
#include "win/WinUser.h"

#include <vector>

namespace {

using Quarn::DataEntryView;

// Adds short accessors over the window under test. They ask the window again on each call, so they
// stay right after a change of mode, layout or record.
class ModesAndRecords : public DocWindowFixture {
protected:
    DocWindowOperations& Ops() const { return window->GetOperations(); }
    // Records count from 1. The conversion to a signed type lets the result be compared with
    // targets such as -5 and with Count() + 1.
    int64_t Record() const { return int64_t(window->GetCursor()->GetRowOffset()); }
    int64_t Count() const { return int64_t(window->GetRowSet()->GetRowCount()); }
    Quarn::unistring LayoutName() const {
        return window->GetFileUser().GetLayoutCatalog().GetMemberName(window->GetLayoutKey());
    }
    /// A window that shows less than its document, scrolled down a little.
    void ScrollDown() {
        ::MoveWindow(window->GetPlatformWindow(), 0, 0, 320, 200, TRUE);
        // The smaller size has to reach the layout and the views before scrolling, since the
        // scroll range depends on both.
        window->RelayoutWindow();
        window->UpdateViewsIfNeeded();
        Ops().SetScrollY(40);
        // Confirms that the window really moved to 40; a position held at 0 would make a later
        // check for scrolling home pass without meaning.
        ASSERT_EQ(Ops().DocWindowGetScrollY(), 40);
    }
    // Gives null when no window opens or when it is not a document window, so callers assert on
    // the result before using it.
    OVDocWindow* OpenSecondWindow() {
        Quarn::OVFileUser& file = window->GetFileUser();
        return dynamic_cast<OVDocWindow*>(
            file.GetSession().OpenWindow(file, nullptr, nullptr, nullptr, false, true, Quarn::KUnknown, 0));
    }
    // Gives null as long as there is no main menu bar or it lacks this menu.
    XMenu* LayoutsMenu() const {
        XMenuBar* bar = CWinGetMainMenuBar(false);
        return bar ? bar->FindMenu(OVAppFileUser::kLayoutsMenuId) : nullptr;
    }
};

TEST_F(ModesAndRecords, GoingToARecordKeepsWithinTheFoundSet) {
    ASSERT_GE(Count(), 3);
    struct Case {
        int64_t target;
        int64_t lands;
    };
    // Targets below 1 land on record 1 and targets past the end on the last record. The closing
    // {2, 2} shows that an ordinary move still works after a clamped one.
    const Case cases[] = {{3, 3}, {0, 1}, {-5, 1}, {Count() + 1, Count()}, {1000000, Count()}, {2, 2}};
    for (const Case& c : cases) {
        // A target out of range is not an error: the move is clamped and still reports success.
        EXPECT_FALSE(Ops().DocWindowGotoRecordOrPage(c.target, false).IsError()) << c.target;
        EXPECT_EQ(Record(), c.lands) << c.target;
    }
}

TEST_F(ModesAndRecords, OneStepOnOrBackStopsAtEitherEnd) {
    ASSERT_EQ(Record(), 1);
    window->ExecuteWindowCommand(49250); // previous, on the first record
    EXPECT_EQ(Record(), 1);
    window->ExecuteWindowCommand(49249);
    EXPECT_EQ(Record(), 2);
    window->ExecuteWindowCommand(50226); // the find mode pair steps as well
    EXPECT_EQ(Record(), 1);
    // Goes to the end directly, so that the next step is tried from the last record and has to
    // leave the number as it was.
    Ops().DocWindowGotoRecordOrPage(Count(), false);
    window->ExecuteWindowCommand(51283);
    EXPECT_EQ(Record(), Count());
}

TEST_F(ModesAndRecords, APreviewGoesToItsLastPageForAPageBeyondIt) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPreviewMode).IsError());
    IDocPreviewController* preview = window->GetActivePreviewController();
    ASSERT_NE(preview, nullptr);
    IDocPreviewController::PageEntryBytes entry{};
    // A single entry on page 20 is enough to make the total 20, though no entries are stored here
    // for the pages before it.
    preview->StorePageEntry(20, 1, entry);
    // With pagination marked complete the last page is known, so page 500 has an end to be held
    // to.
    preview->SetFlags(DSDocPreviewControllerBase::kPaginationComplete, DSDocPreviewControllerBase::kPaginationComplete);
    struct Case {
        int64_t page;
        bool clampToLast;
        int64_t shown;
    };
    // Page 500 shows page 20 with the clamp argument either way, page 0 shows page 1, and page 5
    // is shown as asked.
    for (const Case& c : {Case{5, false, 5}, Case{500, true, 20}, Case{0, true, 1}, Case{500, false, 20}}) {
        Ops().DocWindowGotoRecordOrPage(c.page, c.clampToLast);
        int64_t current = 0, total = 0;
        Ops().DocWindowGetPosition(current, total);
        EXPECT_EQ(current, c.shown) << c.page;
        EXPECT_EQ(total, 20) << c.page;
    }
}

TEST_F(ModesAndRecords, TheGoToDialogTakesTheNumberTyped) {
    struct Case {
        const char16_t* typed;
        int button;
        int64_t lands;
    };
    // Cancel goes nowhere; a number is kept within the found set.
    const Case cases[] = {{u"4", 1, 4}, {u"6", 2, 4}, {u"0", 1, 1}, {u"-5", 1, 1}, {u"999", 1, Count()}};
    // The cases build on each other: cancelling with 6 typed is expected to stay on record 4,
    // where the case before it landed.
    for (const Case& c : cases) {
        // The answer must be queued before the dialog opens. Button 1 accepts, button 2 cancels,
        // and item 100 receives the typed number.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button).SetItem(100, c.typed));
        window->GoToRecordWithDialog();
        EXPECT_EQ(Record(), c.lands) << Quarn::unistring(c.typed).ToUTF8();
    }
    const Testing::TranscriptEntry& shown = Testing::ScriptedUser::GetTranscript().back();
    EXPECT_EQ(shown.shown.id, 1499);
    EXPECT_EQ(shown.shown.text, u"Go to record:");

    // A preview still paginating takes any page and paginates up to it: the
    // pages ending before it, the last one is shown.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPreviewMode).IsError());
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(100, u"500"));
    window->GoToRecordWithDialog();
    IDocPreviewController* preview = window->GetActivePreviewController();
    EXPECT_TRUE(preview->IsPaginationComplete());
    // Shows that 500 really lay beyond the document; otherwise landing on the last stored page
    // would say nothing about clamping.
    EXPECT_LT(preview->GetStoredPageCount(), 500);
    EXPECT_EQ(preview->GetCurrentPage(), preview->GetStoredPageCount());
}

TEST_F(ModesAndRecords, TheFormattingBarCommandsFlipTheirModeFamilysBar) {
    ASSERT_FALSE(window->HasFlag(OVDocWindow::kFormattingBarFlag));
    window->ExecuteWindowCommand(50204);
    EXPECT_TRUE(window->HasFlag(OVDocWindow::kFormattingBarFlag));
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    window->ExecuteWindowCommand(51228);
    EXPECT_TRUE(window->HasFlag(OVDocWindow::kLayoutFormattingBarFlag));
    // The two mode families keep separate flags, so switching the layout mode bar on leaves the
    // other one set.
    EXPECT_TRUE(window->HasFlag(OVDocWindow::kFormattingBarFlag));
}

TEST_F(ModesAndRecords, CancellingAPausedScriptAbortsItAndReturnsToBrowseMode) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kFindMode).IsError());
    window->ExecuteWindowCommand(49159); // nothing is paused: nothing happens
    EXPECT_EQ(window->GetUserMode(), DataEntryView::kFindMode);
    // The command acts only with a script paused in this window. The first call above, made
    // without one, had to leave find mode alone.
    runtime->SetPaused(true);
    runtime->SetPausedWindow(window);
    window->ExecuteWindowCommand(49159);
    EXPECT_FALSE(runtime->IsPaused());
    EXPECT_EQ(window->GetUserMode(), DataEntryView::kBrowseMode);
}

TEST_F(ModesAndRecords, ModeChangesScrollHomeRedrawOrRebuildAsTheModesAsk) {
    struct Case {
        int32_t from;
        int32_t to;
        bool scrolledHome;
        bool rebuilt;
    };
    // Browse and find share their views, so neither scrolling nor rebuilding is expected between
    // them. Going to layout mode rebuilds but keeps the scroll position, and entering or leaving
    // preview does both.
    const Case cases[] = {
        {DataEntryView::kBrowseMode, DataEntryView::kFindMode, false, false},
        {DataEntryView::kFindMode, DataEntryView::kBrowseMode, false, false},
        {DataEntryView::kBrowseMode, DataEntryView::kLayoutMode, false, true},
        {DataEntryView::kBrowseMode, DataEntryView::kPreviewMode, true, true},
        {DataEntryView::kPreviewMode, DataEntryView::kBrowseMode, true, true},
    };
    for (const Case& c : cases) {
        // Reaching the starting mode is a mode change too and can leave a rebuild pending. It is
        // worked off below before the change under test, so that the mark read afterwards belongs
        // to that change alone.
        ASSERT_FALSE(window->SetUserMode(c.from).IsError());
        ScrollDown();
        window->UpdateViewsIfNeeded();
        ASSERT_FALSE(window->IsViewRebuildPending());
        ASSERT_FALSE(window->SetUserMode(c.to).IsError());
        const std::string name = std::to_string(c.from) + " to " + std::to_string(c.to);
        EXPECT_EQ(Ops().DocWindowGetScrollY() == 0, c.scrolledHome) << name;
        EXPECT_EQ(window->IsViewRebuildPending(), c.rebuilt) << name;
        // The status area is asked to refresh in full on each of these changes, whether or not the
        // views are rebuilt.
        EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingFullStatusRefresh, 0u) << name;
        // Triggers held back during the change must be let go by the time it returns.
        EXPECT_FALSE(window->HasTriggerFlag(Quarn::OVWindowModel::kTriggersHeld)) << name;
        window->UpdateViewsIfNeeded();
    }
}

TEST_F(ModesAndRecords, PrintingModeDoesOnlyTheEnginesWorkAndTheRebuildMark) {
    // Working off what is pending gives a settled baseline, so a bit added by the mode change
    // would show up in the comparison.
    window->UpdateViewsIfNeeded();
    window->FlushPendingUpdates();
    const uint32_t pending = window->GetPendingUpdates();
    // Chosen to differ from the 1.0 that preview starts with, so that a switch to preview's zoom
    // could not go unnoticed.
    Ops().SetZoom(2.0f);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPrintMode).IsError());
    EXPECT_EQ(window->GetUserMode(), DataEntryView::kPrintMode);
    EXPECT_EQ(window->GetPendingUpdates(), pending);
    EXPECT_FLOAT_EQ(Ops().GetZoom(), 2.0f); // preview's zoom is not applied
    EXPECT_FALSE(window->HasTriggerFlag(Quarn::OVWindowModel::kTriggersHeld));
    EXPECT_TRUE(window->IsViewRebuildPending());
}

TEST_F(ModesAndRecords, EachModeFamilyKeepsItsZoom) {
    // The values run: browse 2.0, preview still at its own 1.0, preview set to 0.5, browse back at
    // 2.0, preview back at 0.5. Neither family takes over the other's value.
    Ops().SetZoom(2.0f);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPreviewMode).IsError());
    EXPECT_FLOAT_EQ(Ops().GetZoom(), 1.0f);
    Ops().SetZoom(0.5f);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    EXPECT_FLOAT_EQ(Ops().GetZoom(), 2.0f);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPreviewMode).IsError());
    EXPECT_FLOAT_EQ(Ops().GetZoom(), 0.5f);
}

TEST_F(ModesAndRecords, OnlyTheFilesLastWindowReleasesItFromTheScripts) {
    ScriptingManager& scripts = ScriptingManager::Instance();
    const Quarn::OVFileUser& file = window->GetFileUser();
    ASSERT_TRUE(scripts.HoldsFile(file));
    OVDocWindow* second = OpenSecondWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_FALSE(second->CloseWindow().IsError());
    // The first window still shows the file, so closing the second one must not release it.
    EXPECT_TRUE(scripts.HoldsFile(file));
    ASSERT_FALSE(window->OnCloseWindow().IsError());
    EXPECT_FALSE(scripts.HoldsFile(file));
}

TEST_F(ModesAndRecords, TheMaximizeCommandMaximizesAndRestores) {
    HWND frame = window->GetPlatformWindow();
    ASSERT_FALSE(IsZoomed(frame));
    window->ExecuteWindowCommand(49174);
    EXPECT_TRUE(IsZoomed(frame));
    // One command serves both directions; the frame's present state decides which.
    window->ExecuteWindowCommand(49174);
    EXPECT_FALSE(IsZoomed(frame));
}

TEST_F(ModesAndRecords, TheLayoutsMenuListsTheLayoutsWithTheCurrentOneChecked) {
    // The menu bar has to exist before the layouts menu can be filled or found.
    RefreshMenuBar(nullptr, 0);
    OVDocWindow::UpdateLayoutsMenu(window);
    XMenu* menu = LayoutsMenu();
    ASSERT_NE(menu, nullptr);
    // The two list layouts stand in the Lists folder, a submenu; the numbers
    // of the layouts run on through it.
    ASSERT_EQ(menu->GetItemCount(), 9);
    // Positions count from 0, so the folder is the second item. Ten layouts with two of them
    // inside it leave eight plus the folder, which is the nine counted above.
    ASSERT_NE(menu->GetSubMenuAt(1), nullptr);
    EXPECT_EQ(menu->GetSubMenuAt(1)->GetItemCount(), 2);
    // Command numbers start at 0x8600 and follow the order of the layouts, folder or not, so the
    // tenth layout has 0x8609.
    EXPECT_EQ(menu->GetCommandText(0x8600), u"Contacts");
    EXPECT_EQ(menu->GetCommandText(0x8601), u"Contact List");
    EXPECT_EQ(menu->GetCommandText(0x8602), u"Contacts by Category");
    EXPECT_EQ(menu->GetCommandText(0x8603), u"Contact Table");
    EXPECT_EQ(menu->GetCommandText(0x8604), u"Preferences");
    EXPECT_EQ(menu->GetCommandText(0x8605), u"Contact Card");
    EXPECT_EQ(menu->GetCommandText(0x8606), u"Showcase");
    EXPECT_EQ(menu->GetCommandText(0x8607), u"Chart");
    EXPECT_EQ(menu->GetCommandText(0x8608), u"Notes Sheet");
    EXPECT_EQ(menu->GetCommandText(0x8609), u"Web");
    EXPECT_TRUE(menu->IsCommandChecked(0x8600));
    EXPECT_FALSE(menu->IsCommandChecked(0x8601));

    ASSERT_TRUE(ExecuteCommand(window, 0x8601, 1));
    EXPECT_EQ(LayoutName(), u"Contact List");
    ASSERT_TRUE(ExecuteCommand(window, 0x8600, 1));
    EXPECT_EQ(LayoutName(), u"Contacts");
    // The final number of the block stands for the last layout whatever its position; here that is
    // the one listed as 0x8609.
    ASSERT_TRUE(ExecuteCommand(window, 0x86FF, 1)); // the last layout
    EXPECT_EQ(LayoutName(), u"Web");
    // The check mark moves only when the menu is updated again. The update refills the same menu,
    // so the pointer taken earlier stays in use.
    OVDocWindow::UpdateLayoutsMenu(window);
    EXPECT_FALSE(menu->IsCommandChecked(0x8600));
    EXPECT_TRUE(menu->IsCommandChecked(0x8609));

    // With the status area locked away the user sees that layouts are not available.
    window->SetFlag(OVDocWindow::kStatusLockedFlag, true);
    // The area has to be both locked and hidden. The menu then shrinks to one disabled item under
    // the first layout's number.
    window->SetFlag(OVDocWindow::kStatusAreaFlag, false);
    OVDocWindow::UpdateLayoutsMenu(window);
    ASSERT_EQ(menu->GetItemCount(), 1);
    EXPECT_FALSE(menu->IsCommandEnabled(0x8600));
    // Without a window there are no layouts to offer, and the menu is emptied.
    OVDocWindow::UpdateLayoutsMenu(nullptr);
    EXPECT_EQ(menu->GetItemCount(), 0);
}

TEST_F(ModesAndRecords, TheLayoutsMenuEndsWithTheBlockAndSeparatorsUseANumber) {
    Quarn::OVLayoutCatalog& catalog = window->GetFileUser().GetLayoutCatalog();
    Quarn::KTSerialKey<9> key;
    // A layout named "-" becomes a separator in the menu.
    ASSERT_FALSE(catalog.CreateMember(u"-", key).IsError());
    // Three hundred more layouts are certain to overrun the block of numbers from 0x8600 to
    // 0x86FF.
    for (int i = 0; i < 300; ++i)
        ASSERT_FALSE(catalog.CreateMember(Quarn::unistring::FromUTF8("Extra " + std::to_string(i)), key).IsError());
    XMenu menu(1);
    dynamic_cast<OVAppFileUser&>(window->GetFileUser()).BuildLayoutsMenu(menu);
    // Ten layouts (two in the Lists submenu), the separator, then extras up
    // to the 255th entry.
    EXPECT_EQ(menu.GetItemCount(), 254);
    // The ten layouts take 0x8600 to 0x8609 and the separator uses up 0x860A, so the first extra
    // gets 0x860B. Extra 243 then falls on 0x860B + 0xF3 = 0x86FE. In items that is 9 + 1 + 244 =
    // 254, because the folder's two layouts count as one.
    EXPECT_EQ(menu.GetCommandText(0x860B), u"Extra 0");
    EXPECT_EQ(menu.GetCommandText(0x86FE), u"Extra 243");
    // This number is kept free of a layout of its own, since as a command it means the last
    // layout.
    EXPECT_FALSE(menu.HasCommand(0x86FF));
}

} // namespace
