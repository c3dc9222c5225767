// The main window as a window manager keeps it, its menu bar from the
// keyboard, and the program's windows from the Window and File menus.

#include "DesktopFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTHost.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "testing/PostgresServer.h"

#include <string>
#include <vector>

namespace {

using namespace desktop_test;

// A menu's rows: each item's text lies in a band this high, the first at the
// top of the pop-up (no separator above the rows looked at here).
constexpr int kMenuRowHeight = 25;

class DesktopWindows : public DesktopUnderWindowManager {
protected:
    // The menu a key opens (F10, alt+<mnemonic>); none (window 0) when none
    // opened.
    Box MenuByKeys(const std::string& keys) {
        KeysTo(mWindow, keys);
        std::vector<Box> popups;
        WaitFor([&] { return !(popups = ShownPopups()).empty(); }, 15s);
        return popups.empty() ? Box{} : popups.front();
    }

    void CloseMenus() {
        Tool("xdotool key Escape");
        ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "Escape left the menu open";
    }

    // An item's text is drawn dark when it is enabled, grey when it is not.
    bool RowEnabled(const Box& menu, int row) const {
        const int top = menu.y + row * kMenuRowHeight + 4;
        return Screen().Darkest(menu.x + 8, top, menu.x + menu.width - 8, top + kMenuRowHeight - 8) < 100;
    }

    // A second file beside the sample, opened with it from the command line:
    // it comes up in front; the sample behind it shows its list of contacts.
    std::string SecondFile() {
        const std::string second = CopyOfSampleAt(mFolder / "Second Copy.ovp12");
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> file;
        session.OpenFileUser(error, file, Quarn::UniversalPath::FromPlatform(mSolution), nullptr, {}, 0);
        EXPECT_FALSE(error.IsError());
        if (error.IsError()) return second;
        auto* ov = static_cast<Quarn::OVFileUser*>(file.get());
        Quarn::OVFileUser::FileOptions options = ov->GetFileOptions();
        EXPECT_TRUE(ov->GetLayoutCatalog().GetLayoutKey(2, options.startLayoutKey));
        EXPECT_FALSE(ov->SetFileOptions(options).IsError());
        return second;
    }

    // What the window draws of its layout, below the header.
    std::vector<uint32_t> Drawn() const {
        return Screen().Region(mOriginX, mOriginY + 100, mOriginX + 700, mOriginY + 400);
    }
};

// Restored by the window manager, the window stays restored, and maximised
// again it fills the work area; twice, as a user goes back and forth.
TEST_F(DesktopWindows, AWindowTheWindowManagerRestoresStaysRestored) {
    StartProgram();
    const int screenWidth = Screen().width;
    for (int round = 0; round < 2; ++round) {
        AskMaximised(mWindow, false);
        ASSERT_TRUE(WaitFor([&] { return !IsMaximised(mWindow); }, 15s)) << "round " << round;
        // The program does not take it back to maximised a moment later.
        for (int look = 0; look < 4; ++look) {
            Settle();
            ASSERT_FALSE(IsMaximised(mWindow)) << "round " << round << ": maximised again";
        }
        EXPECT_LT(WindowBox(mWindow).width, screenWidth) << "round " << round;
        AskMaximised(mWindow, true);
        EXPECT_TRUE(
            WaitFor([&] { return IsMaximised(mWindow) && WindowBox(mWindow).width == screenWidth; }, 15s))
            << "round " << round << ": not maximised again";
        Settle();
    }
}

// F10 opens the first menu and Alt with a menu's mnemonic that menu, its items
// brought up to date as a click's opening brings them; arrows move in it and
// Return chooses.
TEST_F(DesktopWindows, TheMenuBarOpensFromTheKeyboardAndItsItemIsChosenByKeys) {
    StartProgram();
    Box menu = MenuByKeys("F10");
    ASSERT_NE(menu.window, 0u) << "F10 opened no menu";
    EXPECT_LT(menu.x - mOriginX, 40) << "the first menu, File, opens at the bar's left";
    CloseMenus();

    menu = MenuByKeys("alt+f");
    ASSERT_NE(menu.window, 0u) << "Alt+F opened no menu";
    EXPECT_GT(menu.height, 10 * kMenuRowHeight) << "File's items were not filled";
    EXPECT_TRUE(RowEnabled(menu, 1)) << "Close is greyed";
    CloseMenus();

    menu = MenuByKeys("alt+r");
    ASSERT_NE(menu.window, 0u) << "Alt+R opened no menu";
    EXPECT_NEAR(menu.x - mOriginX, kRecordsMenuX, 40) << "Records opens below its title";
    // Down and back up to the first item, New Record, and Return.
    Tool("xdotool key --delay 100 Down Up Return");
    EXPECT_TRUE(WaitFor([&] {
        return ShownPopups().empty() &&
               Screen().Darkest(mOriginX + kLastNameBox[0] + 4, mOriginY + kLastNameBox[1] + 2,
                                mOriginX + kLastNameBox[2] - 4, mOriginY + kLastNameBox[3] - 2) > 200;
    })) << "New Record was not carried out: the last name still shows";
}

// The Window menu lists the open windows and brings the one chosen to the
// front, its document's name in the title; a hidden window is listed under
// Show Window, which shows it again.
TEST_F(DesktopWindows, TheWindowMenuListsTheOpenWindowsAndSwitchesBetweenThem) {
    StartProgram({SecondFile()});
    const std::string front = "Orvel - [Second Copy]", behind = "Orvel - [Orvel Sample]";
    EXPECT_TRUE(WaitFor([&] { return WindowTitle(mWindow) == front; })) << WindowTitle(mWindow);
    const std::vector<uint32_t> form = SteadyRegion(mOriginX, mOriginY + 100, mOriginX + 700, mOriginY + 400);

    // "1 Orvel Sample", chosen by its number.
    ASSERT_NE(MenuByKeys("alt+w").window, 0u) << "Alt+W opened no menu";
    Tool("xdotool key 1");
    EXPECT_TRUE(WaitFor([&] { return WindowTitle(mWindow) == behind; })) << WindowTitle(mWindow);
    EXPECT_TRUE(WaitFor([&] { return ShownPopups().empty() && Drawn() != form; }))
        << "the sample's list did not come to the front";

    ASSERT_NE(MenuByKeys("alt+w").window, 0u);
    Tool("xdotool key 2");
    EXPECT_TRUE(WaitFor([&] {
        return WindowTitle(mWindow) == front && ShownPopups().empty() && Drawn() == form;
    })) << WindowTitle(mWindow);

    // Show Window is greyed with nothing hidden; Hide Window hides the front
    // window, and Show Window then lists it.
    Box menu = MenuByKeys("alt+w");
    ASSERT_NE(menu.window, 0u);
    EXPECT_FALSE(RowEnabled(menu, 1)) << "Show Window opens on nothing";
    Tool("xdotool key h");
    EXPECT_TRUE(WaitFor([&] { return WindowTitle(mWindow) == behind; })) << WindowTitle(mWindow);
    menu = MenuByKeys("alt+w");
    ASSERT_NE(menu.window, 0u);
    EXPECT_TRUE(RowEnabled(menu, 1)) << "Show Window lists no hidden window";
    Tool("xdotool key --delay 200 s Return");
    EXPECT_TRUE(WaitFor([&] {
        return WindowTitle(mWindow) == front && ShownPopups().empty() && Drawn() == form;
    })) << WindowTitle(mWindow);
}

// Ctrl+W closes the front window, keeping what was typed in it; File > Close
// closes the next; the program goes on with the sample's window.
TEST_F(DesktopWindows, CloseAndItsShortcutCloseTheFrontWindow) {
    const std::string third = CopyOfSampleAt(mFolder / "Third Copy.ovp12");
    const std::string second = SecondFile();
    StartProgram({second, third});
    EXPECT_TRUE(WaitFor([&] { return WindowTitle(mWindow) == "Orvel - [Third Copy]"; }))
        << WindowTitle(mWindow);
    ClickIn(kLastNameX, kLastNameY);
    Settle();
    Tool("xdotool type --delay 30 Zed");
    KeysTo(mWindow, "ctrl+w");
    EXPECT_TRUE(WaitFor([&] { return WindowTitle(mWindow) == "Orvel - [Second Copy]"; }))
        << WindowTitle(mWindow);
    EXPECT_TRUE(WaitFor([&] { return ContactText(third, u"Last Name").ToUTF8() == "ZedQuillfeather"; }))
        << ContactText(third, u"Last Name").ToUTF8();

    ASSERT_NE(MenuByKeys("alt+f").window, 0u);
    // Open..., then Close.
    Tool("xdotool key --delay 100 Down Return");
    EXPECT_TRUE(WaitFor([&] { return WindowTitle(mWindow) == "Orvel - [Orvel Sample]"; }))
        << WindowTitle(mWindow);
}

// View > Layout Mode is offered as Ctrl+L is, and chosen from the keyboard it
// takes the window into layout mode.
TEST_F(DesktopWindows, LayoutModeIsOfferedInTheViewMenu) {
    StartProgram();
    const std::vector<uint32_t> browsing =
        SteadyRegion(mOriginX, mOriginY + 100, mOriginX + 700, mOriginY + 400);
    const Box menu = MenuByKeys("alt+v");
    ASSERT_NE(menu.window, 0u) << "Alt+V opened no menu";
    EXPECT_TRUE(RowEnabled(menu, 3)) << "Layout Mode is greyed";
    // Browse, Find, Preview, then Layout Mode.
    Tool("xdotool key --delay 100 Down Down Down Return");
    EXPECT_TRUE(WaitFor([&] { return ShownPopups().empty() && Drawn() != browsing; }))
        << "the window did not change to layout mode";
}

// A hosted file open on the desktop: another client's commit reaches the
// window as the host's notice, and the window draws the new last name with
// nobody touching the program.
TEST_F(DesktopWindows, AnotherClientsCommitRepaintsTheWindowWithoutInput) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Quarn::HostAddress host;
    host.host = server.GetSocketFolder();
    {
        Quarn::DBFile sample;
        ASSERT_FALSE(sample.Open(Quarn::UniversalPath::FromPlatform(OV_TEST_SAMPLE_FILE), false, true).IsError());
        ASSERT_FALSE(sample.HostInto(host, "Contacts", {}, "setup").IsError());
    }
    StartProgram();
    // File > Open Remote..., clicked; the network path typed where the
    // dialog puts the keyboard, and Return.
    ClickIn(18, 14);
    ASSERT_TRUE(WaitFor([&] { return !ShownPopups().empty(); }, 15s)) << "File opened no menu";
    ClickIn(81, 291);
    Settle();
    Tool("xdotool type --delay 20 'ovnet:/" + server.GetSocketFolder() + "/Contacts'");
    Tool("xdotool key Return");
    ASSERT_TRUE(WaitFor([&] { return WindowTitle(mWindow) == "Orvel - [Contacts]"; })) << WindowTitle(mWindow);
    const auto lastName = [&] {
        return Screen().Region(mOriginX + kLastNameBox[0], mOriginY + kLastNameBox[1], mOriginX + kLastNameBox[2],
                               mOriginY + kLastNameBox[3]);
    };
    ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); }));
    const std::vector<uint32_t> before = SteadyRegion(mOriginX + kLastNameBox[0], mOriginY + kLastNameBox[1],
                                                      mOriginX + kLastNameBox[2], mOriginY + kLastNameBox[3]);

    // Another client commits the first contact's last name.
    Quarn::OVSession other;
    other.SetSessionName(u"Pat");
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    other.OpenFileUser(error, opened, Quarn::MakeHostedPath(host, "Contacts"), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError()) << error.GetError();
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> contacts;
    Quarn::KTSerialKey<9> field;
    ASSERT_TRUE(file.GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts));
    const Quarn::KTSerialKey<9> table = file.GetTableAliasCatalog().GetBaseTableKey(contacts);
    ASSERT_TRUE(file.GetFieldCatalog(table)->GetKeyByName(u"Last Name", field));
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    ASSERT_FALSE(file.FindAll(contacts, rows).IsError());
    const Quarn::DBCursor first(rows.get(), 1);
    Quarn::DBRecord record(file, table, first.GetRowKey());
    Quarn::DBData value;
    ASSERT_FALSE(value.SetAsText(u"Wrenfield").IsError());
    ASSERT_FALSE(record.SetFieldData(field, value).IsError());
    ASSERT_FALSE(record.Commit().IsError());

    EXPECT_TRUE(WaitFor([&] { return lastName() != before; }, 10s))
        << "the window did not draw the other client's commit";
    (void)other.CloseFileUser(error, opened.get());
}

} // namespace
