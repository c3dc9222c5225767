/*
 * Sends the main window the messages that Windows would send and checks how the rest of the
 * program answers: files opened, placement stored, sound, cursor and timer changed, triggers run,
 * clipboard news passed on. Where a test counts open files, the solution put in place before the
 * start is the first of them. Much of what is checked lies outside the window, in the registry,
 * the pending-work bits, the modal counts and the scripted user's transcript. Tests therefore
 * clear it first or compare with a value read beforehand.
 */
#include "AppFixture.h"

#include "app/COVMainFrame.h"
#include "app/MainLoop.h"
#include "app/OVAppSession.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "headless/Clock.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XRegistry.h"
#include "platkit/XResource.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ModalState.h"
#include "win/AfxStatusBar.h"
#include "win/AfxWin.h"
#include "win/WinCursor.h"
#include "win/WinShellDrop.h"

#include <filesystem>

namespace {

// Points at the same root as the running program, so the helpers below read what the program
// stored and store what it will read.
XRegistry ProgramRegistry() {
    XRegistry registry;
    registry.SetRoot(u"Orvel", u"Orvel Pro", u"14.0");
    return registry;
}

// A missing value gives nullopt and is kept apart from an empty one, because an empty placement
// has a meaning of its own: the window was closed maximised.
std::optional<Quarn::unistring> StoredPlacement() {
    Quarn::unistring value;
    if (!ProgramRegistry().Read(u"Settings", u"Window", value)) return std::nullopt;
    return value;
}

// ASSERT needs a function that returns void, and it leaves only this helper: the calling test goes
// on after a failure here.
void StorePlacement(const Quarn::unistring& value) {
    ASSERT_TRUE(ProgramRegistry().Write(u"Settings", u"Window", value));
}

// Asked for anew on each call, since tests start and end the program. Without a main window it
// gives null, so a test that needs the handle after the end has to keep it beforehand.
HWND MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

// What the other viewers of the clipboard chain were passed.
struct ViewerNews {
    int draws{0};
    int chainChanges{0};
};
// A window procedure is given no pointer to the test, so the counts are global. All viewers made
// here share them.
ViewerNews sViewerNews;

// Counts the two chain messages and sends them no further, so each of these viewers acts as the
// end of the chain.
LRESULT ViewerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWCLIPBOARD) ++sViewerNews.draws;
    if (message == WM_CHANGECBCHAIN) ++sViewerNews.chainChanges;
    return DefWindowProcW(window, message, wParam, lParam);
}

/// A clipboard viewer of another program.
HWND MakeClipboardViewer() {
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = ViewerProcedure;
    windowClass.lpszClassName = u"OtherClipboardViewer";
    RegisterClassExW(&windowClass); // refused, harmlessly, when it is there already
    return CreateWindowExW(0, u"OtherClipboardViewer", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

RECT WindowRect(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
}

// The size counts bytes and no terminator: a text of 3 characters is sent as 6 bytes. SendMessageW
// returns only after the message was handled, so pointing at the caller's text is enough. In these
// tests kind 0 carries a command line, and kind 1 carries no text and just asks for an answer.
LRESULT SendCopyData(HWND sender, uintptr_t kind, const std::u16string& payload) {
    COPYDATASTRUCT record;
    record.dwData = kind;
    record.cbData = static_cast<DWORD>(payload.size() * sizeof(char16_t));
    record.lpData = const_cast<char16_t*>(payload.data());
    return SendMessageW(MainWindow(), WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                        reinterpret_cast<LPARAM>(&record));
}

size_t OpenFileCount(COVProApp& app) {
    return app.GetSession()->GetFileUserList().AtomicCountOfItems();
}

// Whether the main timer comes due within `ms` on the clock.
bool MainTimerDueWithin(int64_t ms) {
    // The clock is moved and not waited for, and moves add up over calls: 200 and then 50 make
    // 250.
    Testing::Clock::Advance(ms);
    MSG message;
    // The timer's id is compared as well, so that another timer of the same window does not count.
    return PeekMessageW(&message, MainWindow(), WM_TIMER, WM_TIMER, PM_NOREMOVE) &&
           message.wParam == kMainTimerId;
}

} // namespace

// Needs no running program: the result depends only on the stored text, the show command and the
// size of the screen.
TEST(MainWindowPlacement, StoredPlacementIsKeptOnTheScreen) {
    Testing::Screen::SetSize(1000, 800);
    // Stands for a value that is left to the system.
    constexpr int D = CW_USEDEFAULT;
    struct Case {
        const char16_t* stored;
        int showCommand;
        MainWindowPlacement expected;
    };
    // The text holds left, top, width and height. On this screen of 1000 by 800 a window at 900
    // with a width of 300 would end at 1200, so its left becomes 1000 - 300 = 700; in the same way
    // its top becomes 800 - 200 = 600. Numbers are read as in C, so 0x10 is 16 and 010 is 8.
    const Case cases[] = {
        {u"10 20 300 200", SW_SHOWNORMAL, {10, 20, 300, 200, SW_SHOWNORMAL}},
        // Pulled back inside the right and bottom edges.
        {u"900 700 300 200", SW_SHOWNORMAL, {700, 600, 300, 200, SW_SHOWNORMAL}},
        // Shrunk to the screen; a negative position stays.
        {u"-50 -20 3000 2000", SW_SHOWNORMAL, {-50, -20, 1000, 800, SW_SHOWNORMAL}},
        {u"0x10 010 100 100", SW_SHOWNORMAL, {16, 8, 100, 100, SW_SHOWNORMAL}},
        // Closed maximised: a normal start opens maximised, a minimised one stays so.
        {u"", SW_SHOWNORMAL, {D, D, D, D, SW_SHOWMAXIMIZED}},
        {u"", SW_SHOWDEFAULT, {D, D, D, D, SW_SHOWMAXIMIZED}},
        {u"", SW_SHOWMINIMIZED, {D, D, D, D, SW_SHOWMINIMIZED}},
        // Malformed values leave the place to the system.
        {u"1 2 3", SW_SHOWNORMAL, {D, D, D, D, SW_SHOWNORMAL}},
        {u"left 2 3 4", SW_SHOWNORMAL, {D, D, D, D, SW_SHOWNORMAL}},
        {u"99999999999 2 3 4", SW_SHOWNORMAL, {D, D, D, D, SW_SHOWNORMAL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.stored).ToUTF8());
        const MainWindowPlacement p = PlacementFromSetting(c.stored, c.showCommand);
        EXPECT_EQ(p.left, c.expected.left);
        EXPECT_EQ(p.top, c.expected.top);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.showCommand, c.expected.showCommand);
    }
    // The screen's size is shared with the other tests, so it is put back.
    Testing::Screen::Reset();
}

TEST_F(AppFixture, TheMainWindowOpensWhereItWasAndStoresWhereItIsAtTheEnd) {
    PlaceSolution();
    // Stored before the start, because the program reads the value while it opens its window.
    StorePlacement(u"40 50 600 400");
    StartProgram();
    const RECT opened = WindowRect(MainWindow());
    EXPECT_EQ(opened.left, 40);
    EXPECT_EQ(opened.top, 50);
    // The rectangle holds edges and the setting holds sizes: 40 + 600 = 640, and below 50 + 400 =
    // 450.
    EXPECT_EQ(opened.right, 640);
    EXPECT_EQ(opened.bottom, 450);
    EXPECT_FALSE(IsZoomed(MainWindow()));

    MoveWindow(MainWindow(), 100, 120, 500, 300, TRUE);
    // The place is stored as the program ends, again as left, top, width and height, so the right
    // edge at 600 does not appear in the text.
    EndProgram();
    EXPECT_EQ(StoredPlacement(), Quarn::unistring(u"100 120 500 300"));
}

TEST_F(AppFixture, AMinimisedMainWindowStoresItsLastNormalPlace) {
    PlaceSolution();
    StorePlacement(u"40 50 600 400");
    StartProgram();
    MoveWindow(MainWindow(), 70, 80, 500, 300, TRUE);
    // The window was moved after it opened, so the stored text can only match if it comes from the
    // last normal place, not from the icon or from the earlier setting.
    ShowWindow(MainWindow(), SW_MINIMIZE);
    EndProgram();
    EXPECT_EQ(StoredPlacement(), Quarn::unistring(u"70 80 500 300"));
}

TEST_F(AppFixture, ClosingMaximisedStoresNothingAndTheNextStartOpensMaximised) {
    PlaceSolution();
    StorePlacement(u"40 50 600 400");
    StartProgram();
    ShowWindow(MainWindow(), SW_MAXIMIZE);
    EndProgram();
    // The old value is overwritten with an empty one. Were "40 50 600 400" left there, the next
    // start would open at that place and not maximised.
    EXPECT_EQ(StoredPlacement(), Quarn::unistring());

    StartProgram(); // with the normal show command
    EXPECT_TRUE(IsZoomed(MainWindow()));
}

TEST_F(AppFixture, CopyDataAnswersOnlyTheProgramsOwnWindows) {
    PlaceSolution();
    const std::string another = CopyOfSample("Another.ovp12");
    StartProgram();
    ASSERT_EQ(OpenFileCount(*mApp), 1u);
    const HWND own = MainWindow();
    // Kept as a pointer, to check at the end that the member points to the program's own command
    // line again and not to the sender's text, which is needed only during the message.
    const LPWSTR programCommandLine = mApp->m_lpCmdLine;
    // A handle that belongs to none of the program's windows.
    const HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0001));

    EXPECT_EQ(SendCopyData(own, 1, {}), 1);
    EXPECT_EQ(SendCopyData(foreign, 1, {}), 0);
    EXPECT_EQ(SendCopyData(nullptr, 1, {}), 0);

    // The path is quoted so that a space in it would not split it into two arguments.
    const std::u16string commandLine = u"\"" + Quarn::unistring::FromUTF8(another) + u"\"";
    // A stranger's command line is answered with 0 and opens nothing. The same text from the
    // program's own window opens the file below, so the sender alone makes the difference.
    EXPECT_EQ(SendCopyData(foreign, 0, commandLine), 0);
    EXPECT_EQ(OpenFileCount(*mApp), 1u);
    EXPECT_EQ(SendCopyData(own, 0, {}), 1); // an empty command line opens nothing
    EXPECT_EQ(OpenFileCount(*mApp), 1u);
    EXPECT_EQ(SendCopyData(own, 0, commandLine), 1);
    EXPECT_EQ(OpenFileCount(*mApp), 2u);
    EXPECT_EQ(mApp->m_lpCmdLine, programCommandLine); // the program's own is back
}

TEST_F(AppFixture, CopyDataBeforeStartUpHasFinishedAnswersNotYet) {
    // The program object and the frame are made by hand and not through StartProgram, so start-up
    // stays unfinished.
    mApp = std::make_unique<COVProApp>();
    mApp->SetCurrentHandles();
    // There is no delete, because an MFC frame deletes itself once its window is destroyed; the
    // DestroyWindow call below is what frees it.
    auto* frame = new COVMainFrame;
    ASSERT_TRUE(frame->LoadFrame(1));
    EXPECT_FALSE(mApp->IsStartupFinished());
    // The sender is the program's own window, so the answer 0 can only come from the unfinished
    // start-up.
    EXPECT_EQ(SendCopyData(frame->GetSafeHwnd(), 1, {}), 0);
    frame->DestroyWindow();
}

TEST_F(AppFixture, SettingChangesMarkTheFontAndLocaleWork) {
    PlaceSolution();
    StartProgram();
    struct Case {
        const char16_t* section; // none: the whole system changed
        uint8_t expected;
    };
    // Case does not matter, and for the fonts the beginning of the section is enough, as
    // "fONTsize" shows. "INT" is too short to count as "intl". No section, or an empty one, marks
    // both kinds of work.
    const Case cases[] = {
        {nullptr, kPendingFontsChanged | kPendingLocaleChanged},
        {u"", kPendingFontsChanged | kPendingLocaleChanged},
        {u"Fonts", kPendingFontsChanged},
        {u"fONTsize", kPendingFontsChanged},
        {u"intl", kPendingLocaleChanged},
        {u"INT", 0},
        {u"Windows", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section ? Quarn::unistring(c.section).ToUTF8() : "(none)");
        // Clears every bit, so that work marked by the case before cannot pass for the result of
        // this one.
        ClearPendingWork(0xFF);
        SendMessageW(MainWindow(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(c.section));
        EXPECT_EQ(GetPendingWork(), c.expected);
    }
    ClearPendingWork(0xFF);
    SendMessageW(MainWindow(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(GetPendingWork(), kPendingFontsChanged);
}

TEST_F(AppFixture, GoingToTheBackgroundSlowsTheMainTimer) {
    PlaceSolution();
    StartProgram();
    MSG message;
    // Empties the queue, so that a timer message from the start cannot be taken for one that comes
    // due later.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }

    SendMessageW(MainWindow(), WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(IsApplicationActive());
    // In the background the timer is not yet due after 200 milliseconds but is after 250. At the
    // front, 50 are enough.
    EXPECT_FALSE(MainTimerDueWithin(200));
    EXPECT_TRUE(MainTimerDueWithin(50));

    SendMessageW(MainWindow(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(IsApplicationActive());
    EXPECT_TRUE(MainTimerDueWithin(50));
}

TEST_F(AppFixture, ALogOffIsRefusedWhileADialogIsUpAndQuitsOtherwise) {
    PlaceSolution();
    StartProgram();
    // The handle is kept because the second query destroys the window, after which it can no
    // longer be looked up.
    const HWND frame = MainWindow();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }

    // Raising the count stands in for an open dialog. It is lowered again right after the query,
    // as the second one must find none.
    ++sDialogModalCount;
    EXPECT_EQ(SendMessageW(frame, WM_QUERYENDSESSION, 0, 0), FALSE);
    --sDialogModalCount;
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_FALSE(IsShuttingDown());
    // The refusal brings the program forward, so that the user sees why.
    EXPECT_TRUE(PeekMessageW(&message, frame, 0x5F7, 0x5F7, PM_REMOVE));

    // The query itself already ends the program: by the time it returns TRUE the window is gone
    // and the files are closed.
    EXPECT_EQ(SendMessageW(frame, WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_TRUE(IsShuttingDown());
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(OpenFileCount(*mApp), 0u);
}

TEST_F(AppFixture, ALockedOrDisconnectedSessionMutesTheProgram) {
    PlaceSolution();
    StartProgram();
    struct Step {
        WPARAM event;
        bool connected;
        bool locked;
    };
    // Each step follows the one before it.
    const Step steps[] = {
        {WTS_SESSION_LOCK, true, true},     {WTS_CONSOLE_DISCONNECT, false, true},
        {WTS_SESSION_UNLOCK, false, false}, {3, false, false}, // a remote connect changes nothing
        {WTS_CONSOLE_CONNECT, true, false},
    };
    EXPECT_TRUE(XSound::IsSoundEnabled());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        EXPECT_EQ(SendMessageW(MainWindow(), WM_WTSSESSION_CHANGE, step.event, 0), 0);
        EXPECT_EQ(IsConsoleConnected(), step.connected);
        EXPECT_EQ(IsSessionLocked(), step.locked);
        // Sound needs both a connected console and an unlocked session. After the unlock in the
        // third step it is still off, because the console is disconnected; only the last step
        // brings it back.
        EXPECT_EQ(XSound::IsSoundEnabled(), step.connected && !step.locked);
    }
}

TEST_F(AppFixture, TheFrontWindowHearsOfAMoveOnlyWhenItsFrameWasResized) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    ASSERT_NE(front, nullptr);
    auto* frame = static_cast<COVMainFrame*>(AfxGetMainWnd());
    // The layout's size trigger counts in the record's Orders.
    ASSERT_TRUE(MakeOrdersCountingScript(front->GetFileUser(), u"Count Resizes"));
    front->GetLayout()->SetScriptTrigger({111, u"Count Resizes", {}});
    // Taken as a starting value, so the checks hold whatever number the sample record has in
    // Orders.
    const double ordersBefore = CurrentOrders(*front);

    // The frame goes from idle to moving, and on to "document resized" if that is reported during
    // the move. The end of the move runs the trigger only from that last state and then returns to
    // idle.
    SendMessageW(MainWindow(), WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_EQ(frame->GetSizeMoveState(), SizeMoveState::kMoving);
    SendMessageW(MainWindow(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(CurrentOrders(*front), ordersBefore) << "a move alone runs no size trigger";

    SendMessageW(MainWindow(), WM_ENTERSIZEMOVE, 0, 0);
    frame->SetSizeMoveState(SizeMoveState::kDocumentResized); // as the document frame does
    SendMessageW(MainWindow(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(CurrentOrders(*front), ordersBefore + 1) << "the size trigger's script ran once";
    EXPECT_EQ(frame->GetSizeMoveState(), SizeMoveState::kIdle);
}

TEST_F(AppFixture, HelpRequestsGoToTheDefaultHelpOrReportThatHelpIsMissing) {
    PlaceSolution();
    StartProgram();
    struct Case {
        LPARAM context;
        bool defaultHelp;
    };
    const Case cases[] = {{0, true}, {0xAA00, true}, {0xAE00, true}, {0x1234, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        // The beep count runs on over the cases, so each compares with the count before its own
        // message.
        const int beeps = XSound::GetBeepCount();
        SendMessageW(MainWindow(), WM_COMMANDHELP, 0, c.context);
        // The default help is asked for; it is not built yet, so it is refused with a beep.
        EXPECT_EQ(XSound::GetBeepCount() - beeps, c.defaultHelp ? 1 : 0);
    }

    // The transcript is emptied first so that the single entry expected below is the alert of this
    // message.
    Testing::ScriptedUser::Reset();
    EXPECT_EQ(SendMessageW(MainWindow(), WM_USER + 5, 42, 0), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kAlert);
    // Error 2043's alert: the general alert with the help-missing text.
    EXPECT_EQ(transcript[0].shown.id, 10000);
    EXPECT_EQ(transcript[0].shown.text, XGetResString(329, 84));
    // The text was compared with a resource, and a missing resource could leave both sides empty
    // and equal. This check rules that out.
    EXPECT_FALSE(transcript[0].shown.text.empty());
}

TEST_F(AppFixture, DroppedFilesOpenUnlessTheProgramIsModal) {
    PlaceSolution();
    const std::string first = CopyOfSample("Dropped One.ovp12");
    const std::string second = CopyOfSample("Dropped Two.ovp12");
    StartProgram();
    ASSERT_EQ(OpenFileCount(*mApp), 1u);
    EXPECT_TRUE(Win::AcceptsDroppedFiles(MainWindow()));
    const std::vector<std::u16string> paths = {Quarn::unistring::FromUTF8(first),
                                               Quarn::unistring::FromUTF8(second)};
    // Makes a new drop for each message, so the second does not depend on what became of the
    // first.
    auto drop = [&] {
        SendMessageW(MainWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(Win::CreateDrop(paths)), 0);
    };

    ++sDialogModalCount;
    drop();
    --sDialogModalCount;
    // Files dropped while the program is modal are not kept for later: the count is still 1 after
    // the modal count has gone down.
    EXPECT_EQ(OpenFileCount(*mApp), 1u);

    drop();
    EXPECT_EQ(OpenFileCount(*mApp), 3u);
    // Kept before the end, when MainWindow() can still find it.
    const HWND frame = MainWindow();
    EndProgram();
    EXPECT_FALSE(Win::AcceptsDroppedFiles(frame));
}

TEST_F(AppFixture, ADroppedPathOfAnyLengthOpensThatFileAndOneThatNamesNothingIsRefused) {
    PlaceSolution();
    // Far beyond the 259 characters an older road cut drops to; a file beside it
    // whose name is the start of the dropped one must not be opened instead.
    const std::string folder = mFiles.GetPath() + "/" + std::string(150, 'f') + "/" + std::string(150, 'g');
    std::filesystem::create_directories(folder);
    const std::string dropped = folder + "/Contacts of the long folder.ovp12";
    std::filesystem::copy_file(CopyOfSample("source.ovp12"), dropped);
    std::filesystem::copy_file(dropped, folder + "/Contacts.ovp12");
    // Guards the premise of the test. The two folder names alone have 300 characters, and
    // separators and the file name come on top.
    ASSERT_GT(dropped.size(), 300u);
    StartProgram();
    auto drop = [](const std::string& path) {
        SendMessageW(MainWindow(), WM_DROPFILES,
                     reinterpret_cast<WPARAM>(Win::CreateDrop({Quarn::unistring::FromUTF8(path)})), 0);
    };

    drop(dropped);
    ASSERT_EQ(OpenFileCount(*mApp), 2u);
    // The count would also be 2 if the shorter "Contacts.ovp12" had been opened, so the path of
    // the front window is what decides.
    EXPECT_EQ(GetFrontWindowModel()->GetFileUser().GetPath().GetPlatformFormat(), dropped);

    // Opening the first file may have shown something, so the refusal is counted from here.
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    drop(folder + "/No such file.ovp12");
    EXPECT_EQ(OpenFileCount(*mApp), 2u);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), shown + 1);
    EXPECT_EQ(transcript.back().shown.kind, Testing::ShownKind::kAlert);
    EXPECT_NE(transcript.back().shown.text.find(u"No such file.ovp12"), std::u16string::npos);
}

TEST_F(AppFixture, ActivationReachesTheFrontWindowTheClassicDialogsAndAShownBusyCursor) {
    PlaceSolution();
    StartProgram();
    // ShowCursor returns the count after its change. Raising and lowering leaves the count as it
    // was, and the raised value less one is the original: from 0 it returns 1, which gives 0. The
    // cursor is visible while the count is 0 or more.
    auto displayCount = [] {
        const int raised = ShowCursor(TRUE);
        ShowCursor(FALSE);
        return raised - 1;
    };
    auto activate = [](BOOL active) { SendMessageW(MainWindow(), WM_ACTIVATEAPP, active, 0); };

    // The front window refreshes its bars when the program comes to the front,
    // unless a print progress window keeps a window disabled.
    activate(FALSE);
    ClearPendingWork(0xFF);
    // With a disabled window noted, coming to the front must not ask for the refresh. The second
    // round, without it, shows that the activation does ask otherwise.
    SetModalDisabledWindow(MainWindow());
    activate(TRUE);
    EXPECT_FALSE(HasPendingWork(kPendingMenuBarRefresh));
    SetModalDisabledWindow(nullptr);
    activate(FALSE);
    activate(TRUE);
    EXPECT_TRUE(HasPendingWork(kPendingMenuBarRefresh));

    // The classic dialogs refuse a click while the program is in the background.
    HWND classic = OpenClassicDialog(5038, kClassicProgressFlags);
    ASSERT_NE(classic, nullptr);
    Testing::KeyState::SetDown(VK_LBUTTON);
    LRESULT result = 0;
    activate(FALSE);
    EXPECT_FALSE(IsApplicationActive());
    // The click is filtered both times, and the result is what differs: -2 in the background, 0 at
    // the front.
    EXPECT_TRUE(FilterClickForClassicDialog(result));
    EXPECT_EQ(result, -2);
    activate(TRUE);
    result = 0;
    EXPECT_TRUE(FilterClickForClassicDialog(result));
    EXPECT_EQ(result, 0);
    Testing::KeyState::SetDown(VK_LBUTTON, false);
    CloseClassicDialog(classic);

    // Without a mouse, a busy cursor the program shows is hidden in the background.
    Testing::Mouse::SetPresent(false);
    // Without a mouse the count rests at -1, which hides the cursor. The wait cursor raises it to
    // be seen, the background takes it down to -1, the front brings it back, and the arrow ends at
    // -1 again.
    SetCursorKind(kWaitCursor);
    ASSERT_GE(displayCount(), 0);
    activate(FALSE);
    EXPECT_EQ(displayCount(), -1);
    activate(TRUE);
    EXPECT_GE(displayCount(), 0);
    SetCursorKind(kArrowCursor);
    EXPECT_EQ(displayCount(), -1);
}

TEST_F(AppFixture, AFrontWindowThatHoldsTheCursorKeepsIt) {
    PlaceSolution();
    StartProgram();
    auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    const HWND platform = GetPlatformWindowOf(window);
    // The low word 1 is HTCLIENT, so the message says that the mouse is over the client area of
    // the front window. An answer of TRUE means that the cursor is settled and nobody else may set
    // it.
    auto setCursor = [&] {
        return SendMessageW(MainWindow(), WM_SETCURSOR, reinterpret_cast<WPARAM>(platform), 1);
    };
    // The ordinary answer is recorded and not assumed. It only has to differ from TRUE, and it
    // must come back after the release.
    const LRESULT unheld = setCursor();
    ASSERT_NE(unheld, TRUE);
    window->HoldCursor();
    EXPECT_EQ(setCursor(), TRUE);
    window->ReleaseCursor();
    EXPECT_EQ(setCursor(), unheld);
    EXPECT_FALSE(OVDocWindow::HoldsCursor(window));
}

TEST_F(AppFixture, TheStatusBarIsMadeHiddenAndTheClientIsSubclassed) {
    PlaceSolution();
    StartProgram();
    auto* frame = static_cast<COVMainFrame*>(AfxGetMainWnd());
    const HWND bar = GetDlgItem(MainWindow(), AFX_IDW_STATUS_BAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(IsWindowVisible(bar));
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetSafeHwnd(), bar);
    // The comparison includes the order of the panes: the separator first, then the three keyboard
    // indicators.
    const std::vector<UINT> indicators = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                          ID_INDICATOR_SCRL};
    EXPECT_EQ(frame->GetStatusBar()->GetIndicators(), indicators);

    EXPECT_EQ(frame->GetMDIClient().GetSafeHwnd(), frame->m_hWndMDIClient);
    // Outside kiosk mode the client erases as usual, never black.
    SendMessageW(frame->m_hWndMDIClient, WM_ERASEBKGND, 0, 0);
    EXPECT_EQ(frame->GetMDIClient().GetBlackErasureCount(), 0);
}

TEST_F(AppFixture, RenderingTheClipboardShowsTheWaitCursor) {
    PlaceSolution();
    StartProgram();
    const int depthBefore = GetCursorStackDepth();
    std::vector<std::pair<WPARAM, int>> rendered; // format (0: all), cursor kind meanwhile
    // The cursor has to be noted during the rendering, since the wait cursor is gone once the
    // message returns.
    XScrap::SetRenderObserver([&](WPARAM format) { rendered.emplace_back(format, GetCursorKind()); });
    SendMessageW(MainWindow(), WM_RENDERFORMAT, 13, 0);
    SendMessageW(MainWindow(), WM_RENDERALLFORMATS, 0, 0);
    // The observer refers to a local vector, so it must be removed before the test ends.
    XScrap::SetRenderObserver({});

    EXPECT_EQ(rendered, (std::vector<std::pair<WPARAM, int>>{{13, kWaitCursor}, {0, kWaitCursor}}));
    // An equal depth shows that each wait cursor put on the stack was taken off again.
    EXPECT_EQ(GetCursorStackDepth(), depthBefore);
}

TEST_F(AppFixture, TheMainWindowIsAClipboardViewerThatPassesTheNewsOn) {
    // Another program's viewer joined the chain first, so it comes after the main window.
    const HWND earlier = MakeClipboardViewer();
    // Null as the next viewer means that the chain was empty before.
    ASSERT_EQ(SetClipboardViewer(earlier), nullptr);
    StartProgram();
    // A viewer that joins is put at the head of the chain, so the order is now the main window and
    // then the earlier viewer.
    EXPECT_EQ(GetClipboardViewer(), MainWindow());
    EXPECT_EQ(XScrap::GetNextViewer(), earlier);

    // New content is noted and passed on; an emptied clipboard is noted.
    const uint32_t count = XScrap::GetScrapCount();
    // Counting starts here, so that messages caused by joining the chain are left out.
    sViewerNews = {};
    SendMessageW(MainWindow(), WM_DRAWCLIPBOARD, 0, 0);
    EXPECT_EQ(XScrap::GetScrapCount(), count + 1);
    EXPECT_EQ(sViewerNews.draws, 1);
    SendMessageW(MainWindow(), WM_DESTROYCLIPBOARD, 0, 0);
    EXPECT_EQ(XScrap::GetScrapCount(), count + 2);
    // The emptied clipboard raised the program's own count but was not passed on, so the viewer
    // still has the one message from before.
    EXPECT_EQ(sViewerNews.draws, 1);

    // The viewer after the main window leaves: the one it named takes its place.
    const HWND later = MakeClipboardViewer();
    // The window that leaves is the one the main window has noted as next, so the main window
    // takes over the successor named in the message. It does not send the message on, which is why
    // no chain change is counted.
    ChangeClipboardChain(earlier, later);
    EXPECT_EQ(XScrap::GetNextViewer(), later);
    EXPECT_EQ(sViewerNews.chainChanges, 0);
    // A viewer further down leaves: the news goes on down the chain.
    ChangeClipboardChain(MakeClipboardViewer(), nullptr);
    EXPECT_EQ(XScrap::GetNextViewer(), later);
    // The leaving window is not the one noted as next, so the main window keeps its link and
    // forwards the message, and the later viewer counts it.
    EXPECT_EQ(sViewerNews.chainChanges, 1);

    // The main window leaves the chain as it goes.
    EndProgram();
    EXPECT_EQ(GetClipboardViewer(), later);
    EXPECT_EQ(XScrap::GetNextViewer(), nullptr);
}

TEST_F(AppFixture, ADocumentResizedDuringAMoveRunsTheFrontWindowsTrigger) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    ASSERT_NE(front, nullptr);
    auto* frame = static_cast<COVMainFrame*>(AfxGetMainWnd());
    // The first child of the MDI client is the topmost document frame.
    const HWND document = GetWindow(frame->m_hWndMDIClient, GW_CHILD);
    ASSERT_NE(document, nullptr);
    // The layout's size trigger counts in the record's Orders.
    ASSERT_TRUE(MakeOrdersCountingScript(front->GetFileUser(), u"Count Resizes"));
    front->GetLayout()->SetScriptTrigger({111, u"Count Resizes", {}});
    const double ordersBefore = CurrentOrders(*front);

    // A resize outside a move of the main frame changes nothing.
    MoveWindow(document, 0, 0, 300, 200, TRUE);
    EXPECT_EQ(frame->GetSizeMoveState(), SizeMoveState::kIdle);

    SendMessageW(MainWindow(), WM_ENTERSIZEMOVE, 0, 0);
    // The size differs from the 300 by 200 set before, so this is a real resize. The document
    // frame reports it to the main frame by itself, where the earlier trigger test set the state
    // by hand.
    MoveWindow(document, 0, 0, 320, 220, TRUE);
    EXPECT_EQ(frame->GetSizeMoveState(), SizeMoveState::kDocumentResized);
    SendMessageW(MainWindow(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(CurrentOrders(*front), ordersBefore + 1) << "the size trigger's script ran once, at the move's end";
}
