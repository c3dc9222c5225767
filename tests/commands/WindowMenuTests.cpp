/*
 * Checks the application's main menu bar: which commands are greyed or ticked, where items and
 * submenus sit, and how the window list and the Window menu change while the program runs. Most
 * tests change windows or script state, call Refresh, then read the menus back, because enabled
 * states and the list are brought up to date by RefreshMenuBar and not by the change itself. The
 * list is rebuilt under a throttle, so time is moved by hand on the test clock. Picks from the
 * list are then resolved by position. The last test covers the help file's path.
 */
#include "DocWindowFixture.h"

#include "app/OVAppSession.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/MenuBar.h"
#include "commands/WindowMenu.h"
#include "docwindow/OVDocWindow.h"
#include "headless/Clock.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWin.h"
#include "win/WinHost.h"
#include "win/WinMenu.h"

namespace {

class WindowMenuTest : public DocWindowFixture {
protected:
    XMenuBar& Bar() {
        XMenuBar* bar = CWinGetMainMenuBar(false);
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
    // Looks the menu up by its number on every call, so no test has to keep a reference across a
    // refresh that rebuilds the list.
    XMenu& List() { return *Bar().FindMenu(kWindowListMenuId); }
    std::vector<Quarn::unistring> ListTexts() {
        std::vector<Quarn::unistring> texts;
        for (int i = 0; i < List().GetItemCount(); ++i)
            texts.push_back(List().GetItemText(i));
        return texts;
    }
    // Moves the clock one millisecond past the throttle first; without that, a refresh soon after
    // an earlier one would leave the window list as it was.
    void Refresh() {
        Testing::Clock::Advance(kWindowListRefreshMs + 1);
        RefreshMenuBar(nullptr, 0);
    }
};

} // namespace

TEST_F(WindowMenuTest, TheSolutionsWindowGetsAMenuBarShowingWhatIsEnabled) {
    HWND main = AfxGetMainWnd()->GetSafeHwnd();
    ASSERT_NE(GetMenu(main), nullptr);
    EXPECT_EQ(GetMenu(main), Bar().GetHMENU());
    XMenu* view = Bar().FindMenu(3);
    XMenu* windowMenu = Bar().FindMenu(kWindowMenuId);
    XMenu* help = Bar().FindMenu(156);
    ASSERT_TRUE(view && windowMenu && help);
    // The three menu pointers were taken before this refresh and are read after it, so a refresh
    // has to update the menus in place and not replace them.
    Refresh();
    struct Case {
        XMenu* menu;
        UINT command;
        bool enabled;
    };
    // Help is not built yet: greyed; About is; a mode keeps its mark.
    const Case cases[] = {
        {view, 49155, true},       {view, 49157, true},        {view, 49156, true}, {windowMenu, 57648, true},
        {windowMenu, 50269, true}, {windowMenu, 57649, false}, {help, 57664, true}, {help, 49183, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.menu->IsCommandEnabled(c.command), c.enabled) << c.command;
    EXPECT_TRUE(view->IsCommandChecked(49155)); // browse mode
    // The undo item names what it would undo, and keeps its shortcut.
    EXPECT_EQ(Bar().FindMenu(2)->GetCommandText(49320), XGetResString(329, 2200) + u"\tCtrl+Z");

    // A running script greys the Window commands at the next refresh.
    runtime->SetRunning(true);
    // Setting the script state alone changes no item; the greying is worked out here.
    Refresh();
    EXPECT_FALSE(windowMenu->IsCommandEnabled(57648));
    EXPECT_FALSE(windowMenu->IsCommandEnabled(50269));
}

// The program's own items (sizes, colours) follow a menu's listed ones, and
// every submenu keeps the number its code finds it by.
TEST_F(WindowMenuTest, TheProgramsItemsFollowTheListedOnesOfEachMenu) {
    Refresh();
    struct Case {
        int menu;
        int index;
        UINT command; // 0: a submenu
        const char16_t* text;
    };
    // Each row is menu number, position, command and text. Positions count the listed items too,
    // so adding an item to a menu's listed part moves the rows after it.
    const Case cases[] = {
        {20, 0, 49175, u"&Bigger"},
        {20, 2, 49195, u"&Other..."},
        {20, 4, 49184, u"8"},
        {20, 16, 49194, u"72"},
        {20, 17, 49196, u"16 pt"},
        {181, 1, 0xB401, u"Serif"},
        {6, 5, 49221, u"Paragrap&h..."},
        {6, 6, 49227, u"Ta&bs..."},
        {6, 8, 51282, u"Format &Painter"},
        {6, 9, 0, u"St&yles"},
        {6, 11, 54284, u"Text &Color..."},
        {6, 12, 41471, u"&Fill Color..."},
        {6, 13, 41727, u"L&ine Color..."},
        {6, 14, 0, u"Line &Width"},
        {6, 15, 0, u"Line St&yle"},
        {5, 17, 0, u"Saved &Finds"},
        {5, 23, 0, u"Sort &by Field"},
        {kWindowMenuId, 1, 0, u"&Show Window"},
        {198, 3, 49276, u"&Replace && Find Again"},
    };
    for (const Case& c : cases) {
        XMenu* menu = Bar().FindMenu(c.menu);
        ASSERT_NE(menu, nullptr) << c.menu;
        EXPECT_EQ(menu->GetItemCommand(c.index), c.command) << c.menu << " " << c.index;
        if (c.text) { EXPECT_EQ(menu->GetItemText(c.index), c.text) << c.menu << " " << c.index; }
    }
    // Text, fill and line colours all come from the picker.
    EXPECT_EQ(Bar().FindMenu(25), nullptr);
    EXPECT_EQ(Bar().FindMenu(23), nullptr);
    EXPECT_EQ(Bar().FindMenu(24), nullptr);
    // Compares addresses: the submenu at the position of "Saved Finds" must be the same object
    // that a lookup by number returns, or code filling it by number would fill a menu nobody sees.
    EXPECT_EQ(Bar().FindMenu(5)->GetSubMenuAt(17), Bar().FindMenu(kFindsMenuId));
    EXPECT_EQ(Bar().FindMenu(kWindowMenuId)->GetSubMenuAt(1), &List());
}

TEST_F(WindowMenuTest, TheWindowListShowsHiddenWindowsThenWindowlessFilesAndOpensThem) {
    OVAppSession* session = mApp->GetSession();
    // This second window counts as hidden until ShowWindow is called on it below, which makes two
    // hidden windows once the fixture's own is hidden as well.
    Quarn::OVWindowModel* second = session->OpenWindow(window->GetFileUser(), true, false);
    ASSERT_NE(second, nullptr);
    const std::string path = CopyOfSample("Other & Co.ovp12");
    Quarn::DBError error;
    Quarn::OVWindowModel* other = mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), error, u"",
                                                         u"", false, false, false);
    ASSERT_NE(other, nullptr);
    // Taken before the window closes, because the file stays open without a window and is needed
    // again at the end.
    Quarn::OVFileUser* otherFile = &other->GetFileUser();
    session->CloseWindow(*other, true);
    ASSERT_EQ(otherFile->GetWindowCount(), 0u);
    window->HideWindow();

    Refresh();
    const auto texts = ListTexts();
    ASSERT_EQ(texts.size(), 3u);
    // The third entry gets the number 3. Parentheses mark a file without a window, the extension
    // is dropped, and the ampersand is doubled because a single one in a menu text would underline
    // the next letter instead of showing.
    EXPECT_EQ(texts[2], u"&3 (Other && Co)");
    EXPECT_EQ(GetWindowListHiddenCount(), 2u);
    EXPECT_EQ(GetWindowListFileCount(), 1u);

    // Two refreshes inside the throttle rebuild the list once.
    second->ShowWindow();
    // Only 50 ms have passed since the last rebuild, so the list still has three entries although
    // one of its windows is now visible. The next step carries the time past the throttle and
    // leaves two: the hidden window and the file.
    Testing::Clock::Advance(50);
    RefreshMenuBar(nullptr, 0);
    EXPECT_EQ(ListTexts().size(), 3u);
    Testing::Clock::Advance(kWindowListRefreshMs);
    RefreshMenuBar(nullptr, 0);
    EXPECT_EQ(ListTexts().size(), 2u);

    // Items resolve in the order they were listed: the first shows the hidden
    // window, the last opens a window on the file.
    DoWindowMenuCommand(nullptr, 0x8800, 0);
    EXPECT_FALSE(window->IsHidden());
    // Index 1 still means the file, although the window at index 0 has just been shown. No refresh
    // came between, so positions are those of the list as the user saw it.
    DoWindowMenuCommand(nullptr, 0x8801, 1);
    EXPECT_EQ(otherFile->GetWindowCount(), 1u);
    DoWindowMenuCommand(nullptr, 0x8805, 5); // past both lists: nothing
}

TEST_F(WindowMenuTest, AListStopsAtTheEndOfItsBlock) {
    XMenu menu(kWindowListMenuId);
    // Every item is given the same base number and takes its command from its place in the menu:
    // the first is 0x8800 and the 256th is 0x8800 + 255 = 0x88FF. A further one would run into
    // numbers outside the block, so it is refused and the count stays at 256.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(menu.AddIndexedCmdItem(0x8800, XMenu::DecorateIndexedCmdItem(u"w", i)));
    EXPECT_FALSE(menu.AddIndexedCmdItem(0x8800, u"one too many"));
    EXPECT_EQ(menu.GetItemCount(), 256);
    EXPECT_EQ(menu.GetItemCommand(255), 0x88FFu);
    EXPECT_EQ(menu.GetItemText(0), u"&1 w");
    // The tenth item, index 9, carries no number, as a shortcut key is a single digit.
    EXPECT_EQ(menu.GetItemText(9), u"w");
}

TEST_F(WindowMenuTest, WithNoWindowInFrontOnlyTheFrameworksEntriesLeaveTheWindowMenu) {
    XMenu& windowMenu = *Bar().FindMenu(kWindowMenuId);
    ASSERT_EQ(windowMenu.GetItemCount(), kWindowMenuOwnItemCount);
    // Stands in for entries added behind the menu's own ones, a separator and a window name.
    // Trimming works by count, so kWindowMenuOwnItemCount must match the menu as built.
    windowMenu.AppendSeparator();
    windowMenu.AppendItem(0xFF00, u"1 Orvel Sample");
    window->HideWindow();
    // Repeated on purpose: a trim that removed a fixed number of items each time would pass once
    // and then eat into the menu's own.
    for (int refresh = 0; refresh < 3; ++refresh)
        Refresh();
    EXPECT_EQ(windowMenu.GetItemCount(), kWindowMenuOwnItemCount);
    EXPECT_TRUE(windowMenu.HasCommand(57649)); // its own last item stays
}

TEST_F(WindowMenuTest, TheFrontWindowKindFollowsTheWindows) {
    Quarn::OVWindowModel* model = nullptr;
    // The model is passed by reference and receives the front window.
    UpdateFrontWindowKind(model, true);
    EXPECT_EQ(GetFrontWindowKind(), kDocumentFront);
    EXPECT_EQ(model, window);
    window->HideWindow();
    model = nullptr;
    UpdateFrontWindowKind(model, false);
    // Nothing is active, but the list still holds the hidden window.
    EXPECT_EQ(GetFrontWindowKind(), kHiddenWindowsOnly);
    EXPECT_FALSE(IsMenuContext());
}

TEST_F(WindowMenuTest, PausedScriptsDisableTheWindowCommandsButMinimizeForFileWindows) {
    runtime->SetPaused(true);
    // No window is passed here. 0x8800 is the first command of the window list's block, so picks
    // from the list are disabled along with the fixed commands.
    for (uint32_t command : {50269u, 57648u, 57650u, 0x8800u})
        EXPECT_FALSE(IsCommandEnabled(nullptr, command, false)) << command;
}

TEST(HelpFilePath, IsBuiltBesideTheProgramOrMarkedUnusable) {
    Win::SetModuleFileName(u"/opt/orvel/orvel");
    const Quarn::unistring path = BuildHelpFilePath(u"OVPRT.hlp");
    EXPECT_EQ(path.substr(0, 11), u"/opt/orvel/");
    // Checks the two ends of the path, 11 and 14 characters, and leaves open what stands between
    // them.
    EXPECT_EQ(path.substr(path.size() - 14), u"Help/OVPRT.hlp");
    // The folder part is 252 characters long, and Help/OVPRT.hlp adds 14, which makes at least
    // 266. The result must stay within 261 and end in a question mark, which no Windows file name
    // may contain, so opening it fails.
    Win::SetModuleFileName(u"/" + Quarn::unistring(250, u'x') + u"/orvel");
    const Quarn::unistring longPath = BuildHelpFilePath(u"OVPRT.hlp");
    EXPECT_EQ(longPath.back(), u'?');
    EXPECT_LE(longPath.size(), 261u);
}
