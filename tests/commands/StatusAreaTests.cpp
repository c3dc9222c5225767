// The status area of a document window: its model and controller, the status
// toolbars' control numbers and the record navigation bar.
#include "DocWindowFixture.h"

#include "basekit/Unicode.h"
#include "commands/CommandController.h"
#include "commands/status/BarLayout.h"
#include "commands/status/DocWindowStatus.h"
#include "commands/status/LayoutBar.h"
#include "commands/status/NavigationBars.h"
#include "commands/status/QuickFindBar.h"
#include "commands/status/StatusToolbars.h"
#include "commands/status/StatusViewControllers.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBWordMatch.h"
#include "entry/ActiveObject.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"
#include "win/WinKeyState.h"
#include "win/WinMenu.h"

#include <cmath>
#include <vector>

namespace {

using Quarn::DataEntryView;

// Keeps one list of what the model told it, so a test can check both the codes and their order. A
// full refresh is logged as 0 and a single notification as the integer value of its code.
class StatusLog : public IDocWindowStatusReceiver {
public:
    void StatusRefreshAll(DocWindowStatusModel&) override { told.push_back(0); }
    void Notified(DocWindowStatusModel&, StatusNotification what) override { told.push_back(int32_t(what)); }
    std::vector<int32_t> told;
};

class StatusAreaTest : public DocWindowFixture {
protected:
    // Model and Controller dereference what the window returns without a check, so the fixture's
    // window must already exist and have both.
    DocWindowStatusModel& Model() { return *window->GetStatusModel(); }
    DocWindowStatusController& Controller() { return *window->GetStatusController(); }
    /// The found set becomes the records with these serials.
    void Found(std::vector<uint64_t> serials) {
        // The row set takes over the serials, then the first row is selected so that the current
        // record lies inside the new set. The ASSERT ends this helper alone; the calling test
        // would go on after a failure here.
        window->GetRowSet()->SetSerials(std::move(serials));
        ASSERT_FALSE(window->SelectRow(1).IsError());
    }
};

// The model has a single receiver slot. The test empties it, checks who may take and free it,
// reads the order of a full refresh from the log, and finally gives the slot back to the window's
// own views.
TEST_F(StatusAreaTest, OneReceiverIsToldEverythingInTheFixedOrder) {
    // The window's status views are its receiver; they step aside for the log.
    IDocWindowStatusReceiver* views = Model().GetReceiver();
    ASSERT_NE(views, nullptr);
    // The slot must be emptied first, because SetReceiver refuses a newcomer while another
    // receiver holds it, as the second log shows below.
    ASSERT_TRUE(Model().RemoveReceiver(views));
    StatusLog first, second;
    ASSERT_TRUE(Model().SetReceiver(&first));
    EXPECT_FALSE(Model().SetReceiver(&second));
    // Removing a receiver that does not hold the slot reports false and leaves the holder in
    // place; the refresh that follows still reaches the first log.
    EXPECT_FALSE(Model().RemoveReceiver(&second));
    Model().RefreshAll();
    // The leading 0 is the call to StatusRefreshAll, followed by one code for each notification.
    // The codes are not in numeric order: 67 comes before 66, and the comparison pins that too.
    EXPECT_EQ(first.told, (std::vector<int32_t>{0, 62, 63, 64, 65, 67, 66, 68, 69, 70, 71, 72, 73, 74}));
    EXPECT_TRUE(second.told.empty());
    EXPECT_TRUE(Model().RemoveReceiver(&first));
    Model().RefreshAll(); // without a receiver it still runs
    // Taking the slot again proves that removal really freed it. The logs are locals of this test,
    // so the second one has to leave the slot before it goes out of scope and the views return.
    EXPECT_TRUE(Model().SetReceiver(&second));
    Model().RemoveReceiver(&second);
    Model().SetReceiver(views);
}

TEST_F(StatusAreaTest, LabelsAndTooltipsComeFromTheTextsOfTheirCommand) {
    struct Case {
        uint32_t command;
        int32_t label;
        int32_t tooltip; // 0: none
    };
    // Commands 11090 and 49330 share label 765, yet 49330 alone has a tooltip. The pair shows that
    // a tooltip is looked up by command and does not follow from the label.
    for (const Case& c : {Case{11077, 761, 0}, Case{11090, 765, 0}, Case{49330, 765, 766}, Case{1146, 767, 0},
                          Case{57648, 728, 729}, Case{1114, 706, 707}}) {
        EXPECT_EQ(Model().GetCommandLabel(c.command), XGetResString(329, c.label, 2)) << c.command;
        // A missing resource could make both sides of the comparison above empty and so equal.
        // This check rules that out.
        EXPECT_FALSE(Model().GetCommandLabel(c.command).empty()) << c.command;
        EXPECT_EQ(Model().GetCommandTooltip(c.command),
                  c.tooltip ? XGetResString(329, c.tooltip, 2) : Quarn::unistring())
            << c.command;
    }
    // A command without texts yields an empty label rather than an error.
    EXPECT_TRUE(Model().GetCommandLabel(12345).empty());
}

TEST_F(StatusAreaTest, ToolbarControlsStandForCommands) {
    // A control number is translated with two further inputs: whether the command is wanted to
    // update the control or to carry it out, and the window's mode.
    struct Case {
        uint32_t control;
        bool forUpdate;
        int32_t mode;
        uint32_t command;
    };
    // Control 1115 stands for itself when carried out but for 50170 when updated. Control 1136
    // depends on the mode: 51161 in mode 2 and 51324 in mode 0.
    const Case cases[] = {
        {112, false, 0, 50172},   {1114, false, 0, 49155}, {1136, false, 2, 51161}, {1136, false, 0, 51324},
        {1115, false, 0, 1115},   {1115, true, 0, 50170},  {1149, true, 0, 49413},  {1118, false, 0, 50156},
        {1147, true, 0, 50165},   {1123, false, 0, 1123},  {1146, true, 0, 1146},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusControlCommand(c.control, c.forUpdate, c.mode), c.command) << c.control << " " << c.mode;
}

// Covers two lifetimes of a cached enabled state. One read outside a script stays until it is
// invalidated; one read while a script runs is provisional and is replaced once the script has
// ended.
TEST_F(StatusAreaTest, AnEnabledStateReadDuringAScriptIsReadAgainAfterIt) {
    // On the first record there is nothing before it, so the command tested here starts out
    // disabled.
    ASSERT_FALSE(window->SelectRow(1).IsError());
    constexpr uint32_t kPrevious = 49250;
    // Cached without a script: moving on does not change the answer until the
    // states are invalidated.
    EXPECT_FALSE(Controller().IsCommandEnabled(kPrevious));
    ASSERT_FALSE(window->SelectRow(2).IsError());
    // The second record does have a predecessor, so this false is the cached answer and not a
    // fresh one. After the invalidation the same question gives true.
    EXPECT_FALSE(Controller().IsCommandEnabled(kPrevious));
    Controller().InvalidateAllCommands();
    EXPECT_TRUE(Controller().IsCommandEnabled(kPrevious));

    // Read first while a script runs (which blocks the window's commands): read
    // again after it, without invalidation.
    constexpr uint32_t kOmit = 50162; // a command no bar reads for itself
    // The state must be read for the first time while the script runs. Had it been read earlier,
    // the cached answer would hide the effect being tested.
    runtime->SetRunning(true);
    EXPECT_FALSE(Controller().IsCommandEnabled(kOmit));
    // Reading a state during a script leaves a deferred status refresh pending on the window. This
    // flag is the trace of it.
    EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingDeferredStatusRefresh, 0u);
    runtime->SetRunning(false);
    EXPECT_TRUE(Controller().IsCommandEnabled(kOmit));
}

TEST_F(StatusAreaTest, AHiddenCurrentLayoutIsStillListed) {
    Quarn::OVLayoutCatalog& catalog = window->GetFileUser().GetLayoutCatalog();
    const std::vector<Quarn::KTSerialKey<9>> keys = catalog.GetLayoutKeys();
    ASSERT_GE(keys.size(), 2u);
    const Quarn::KTSerialKey<9> current = window->GetLayoutKey();
    // Picks a layout that is certainly not the current one: the first key, or the second when the
    // first is current. That is why at least two layouts are required above.
    const Quarn::KTSerialKey<9> other = keys[0] == current ? keys[1] : keys[0];
    // Both layouts get the same hidden flag, so being current is the one difference between them.
    // The flag is added with OR to keep each layout's other flags.
    for (const auto& key : {current, other})
        ASSERT_FALSE(catalog.SetMemberFlags(key, catalog.GetMemberFlags(key) | Quarn::OVLayoutCatalog::kHiddenLayout)
                         .IsError());
    // Asks the model for its layout list on each call, so the same lambda can be used before and
    // after the change of mode.
    const auto listed = [&](const Quarn::KTSerialKey<9>& key) {
        for (const auto& item : Model().GetLayouts().Items())
            if (item.key == key.GetValue()) return true;
        return false;
    };
    EXPECT_TRUE(listed(current));
    EXPECT_FALSE(listed(other));
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    EXPECT_TRUE(listed(other)) << "layout mode lists hidden layouts too";
}

TEST_F(StatusAreaTest, TheFoundShareIsExactPastFloatPrecision) {
    // A float holds 24 significant bits, so 2^25 - 1 = 33554431 would round to 33554432 and the
    // share would come out as exactly 100. The calculation must keep the difference of one record.
    const int64_t total = int64_t(1) << 25;
    EXPECT_LT(StatusNavigation::FoundPercent(total - 1, total), 100.0);
    // 6219 is the image for just under the whole; 6220 is kept for exactly 100 percent. One
    // missing record in 33 million must still show as missing.
    EXPECT_EQ(StatusNavigation::FoundSetImage(StatusNavigation::FoundPercentage(
                  true, StatusNavigation::FoundPercent(total - 1, total), total)),
              6219);
    // An empty total gives a share of 0 instead of a division by zero.
    EXPECT_EQ(StatusNavigation::FoundPercent(5, 0), 0.0);
}

TEST_F(StatusAreaTest, TheFoundSetButtonShowsTheImageOfItsShare) {
    struct Case {
        bool found;
        double percent;
        int64_t total;
        int32_t image;
    };
    // The images advance in steps of five percent: 0.1 and 5 both give 6201, while 5.01 already
    // gives 6202. At the top, 91 and 99.5 both give 6219. Without a found set the share is
    // ignored: 6221 when there are records and 6200 when there are none.
    for (const Case& c : {Case{true, 99.5, 1000, 6219}, Case{true, 100, 1000, 6220}, Case{true, 0.1, 1000, 6201},
                          Case{true, 5, 100, 6201}, Case{true, 5.01, 10000, 6202}, Case{true, 90, 100, 6218},
                          Case{true, 91, 100, 6219}, Case{false, 0, 50, 6221}, Case{false, 0, 0, 6200}})
        EXPECT_EQ(StatusNavigation::FoundSetImage(StatusNavigation::FoundPercentage(c.found, c.percent, c.total)),
                  c.image)
            << c.percent << " of " << c.total;
}

// Up to the slider's range one position is one record. Beyond it, positions are scaled, with both
// ends kept exact so that the first and last record stay reachable.
TEST_F(StatusAreaTest, TheSliderMapsPositionsProportionallyPastItsRange) {
    const int64_t small = 50, huge = int64_t(1) << 40;
    EXPECT_EQ(StatusNavigation::SliderMaximum(small), 50);
    EXPECT_EQ(StatusNavigation::SliderMaximum(huge), StatusNavigation::kSliderRange);
    EXPECT_EQ(StatusNavigation::PositionToSlider(12, small), 12);
    EXPECT_EQ(StatusNavigation::SliderToPosition(12, small), 12);
    // The first record maps to 1 even at 2^40 records, where plain scaling would come out near
    // zero.
    EXPECT_EQ(StatusNavigation::PositionToSlider(1, huge), 1);
    EXPECT_EQ(StatusNavigation::PositionToSlider(huge, huge), StatusNavigation::kSliderRange);
    EXPECT_EQ(StatusNavigation::SliderToPosition(int32_t(StatusNavigation::kSliderRange), huge), huge);
    const int64_t middle = huge / 2;
    // One slider step covers huge / kSliderRange records, so a round trip through the slider may
    // be off by that much and no more.
    EXPECT_NEAR(double(StatusNavigation::SliderToPosition(StatusNavigation::PositionToSlider(middle, huge), huge)),
                double(middle), double(huge) / double(StatusNavigation::kSliderRange));
    // A channel click at the bar's own position moves one step towards it.
    EXPECT_EQ(StatusNavigation::ChannelClickTarget(7.2, 7), 8);
    // A click at 6.8 rounds to 7, where the bar already stands, so the result is 6, one step to
    // the side clicked. A click farther away, such as 20.4, goes to the rounded position 20.
    EXPECT_EQ(StatusNavigation::ChannelClickTarget(6.8, 7), 6);
    EXPECT_EQ(StatusNavigation::ChannelClickTarget(20.4, 7), 20);
}

// The browse bar the window itself shows, reached through its status view
// controller; a full refresh of the status area brings it up to date.
class NavigationBarTest : public StatusAreaTest {
protected:
    // The base SetUp has to run first because the bars are reached through its window. A failed
    // ASSERT here keeps the test body from running, so the tests can use the two bar pointers
    // unchecked.
    void SetUp() override {
        StatusAreaTest::SetUp();
        StatusViewControllerWin32* views = window->GetWindowController()->GetStatusViewController();
        ASSERT_NE(views, nullptr);
        navigation = dynamic_cast<CBrowseNavDialog*>(views->GetNavigationBar(0));
        quickFind = views->GetQuickFindBar(0);
        ASSERT_NE(navigation, nullptr);
        ASSERT_NE(quickFind, nullptr);
        ASSERT_TRUE(navigation->HasWindow());
        // The status area shows, as the user's toggle makes it.
        if (!window->IsStatusAreaVisible()) window->ToggleStatusArea();
        ASSERT_TRUE(window->IsStatusAreaVisible());
        // The bar's items get room, so that the mouse has somewhere to land.
        ::MoveWindow(Item(CNavDialogBase::kSlider), 100, 0, 616, 20, FALSE);
        Refresh();
    }
    // Invalidating only marks the status area; flushing carries the pending work out at once, so a
    // test can look at the controls on its next line.
    void Refresh() {
        window->InvalidateStatusArea();
        window->FlushPendingUpdates();
    }
    HWND Item(int id) const { return navigation->GetDlgItem(id)->GetSafeHwnd(); }
    // Number reads what the bar displays and Record reads where the window's cursor stands.
    // Comparing the two separately is how the tests tell a changed display from an actual move.
    std::u16string Number() const { return navigation->GetDlgItemText(CNavDialogBase::kNumberEdit); }
    int64_t Record() const { return int64_t(window->GetCursor()->GetRowOffset()); }
    /// The user's keys, as the system makes them, into the window that has the keyboard.
    static void Type(const std::u16string& text) {
        // The focus is asked for again with each character, so if one of them moves the keyboard,
        // the rest follow it, as they would for a user.
        for (char16_t c : text)
            ::SendMessageW(::GetFocus(), WM_CHAR, c, 1);
    }
    // Sends the key press straight to the focused window. No character message follows from it and
    // no parent window sees it first; PumpedKey is the helper for keys that need either.
    static void Key(int key) { ::SendMessageW(::GetFocus(), WM_KEYDOWN, WPARAM(key), 1); }
    /// The mouse at a point of the slider: the cursor moves there, then the message.
    void Mouse(UINT message, int x) {
        // The height of 10 is the middle of the slider, which SetUp made 20 high. The point is
        // turned into screen coordinates because the cursor is placed there and the message may go
        // to another window.
        POINT screen{x, 10};
        ::ClientToScreen(Item(CNavDialogBase::kSlider), &screen);
        ::SetCursorPos(screen.x, screen.y);
        // Once a press has captured the mouse, later messages belong to the capturing window
        // wherever the cursor is. The point is therefore converted back into the coordinates of
        // the window that receives it.
        HWND target = ::GetCapture() ? ::GetCapture() : Item(CNavDialogBase::kSlider);
        POINT client = screen;
        ::ScreenToClient(target, &client);
        ::SendMessageW(target, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                       LPARAM((uint32_t(client.y) & 0xFFFF) << 16 | (uint32_t(client.x) & 0xFFFF)));
    }
    /// Where record n lies along the slider, in its client coordinates.
    int SliderX(double n) {
        RECT channel{};
        ::SendMessageW(Item(CNavDialogBase::kSlider), TBM_GETCHANNELRECT, 0, LPARAM(&channel));
        // The maximum is read from the control and must be above 1, since the formula divides by
        // maximum - 1.
        const double maximum = double(::SendMessageW(Item(CNavDialogBase::kSlider), TBM_GETRANGEMAX, 0, 0));
        // Record 1 lands at channel.left + 2 and the last record at channel.right - 3. A
        // fractional n is allowed, so a test can aim between two records, as with 9.45 in the
        // slider test.
        return int(
            std::lround(channel.left + 2 + (n - 1) / (maximum - 1) * (channel.right - channel.left - 5)));
    }
    // Both pointers are borrowed from the window's status view controller; the fixture does not
    // delete them.
    CBrowseNavDialog* navigation{nullptr};
    CBrowseQuickFindDialog* quickFind{nullptr};
};

TEST_F(NavigationBarTest, EveryRefreshShowsTheRecordOfTheWindow) {
    EXPECT_EQ(Number(), u"1");
    EXPECT_TRUE(::IsWindowEnabled(quickFind->GetDlgItem(CQuickFindDialogBase::kSearchField)->GetSafeHwnd()));
    ASSERT_FALSE(window->SelectRow(7).IsError());
    Refresh();
    EXPECT_EQ(Number(), u"7");
    EXPECT_EQ(::SendMessageW(Item(CNavDialogBase::kSlider), TBM_GETPOS, 0, 0), 7);
    // SetReceiver fails while the slot is taken, so this false shows that a receiver is attached
    // without disturbing it.
    EXPECT_FALSE(Model().SetReceiver(nullptr)) << "the view controller is the receiver";
    // The second paging button, let go of over itself, moves on; a disabled one does nothing.
    ::SendMessageW(Item(CNavDialogBase::kSecondButton), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SendMessageW(Item(CNavDialogBase::kSecondButton), WM_LBUTTONUP, 0, 0);
    Refresh();
    EXPECT_EQ(Record(), 8);
    EXPECT_EQ(Number(), u"8");
    ::EnableWindow(Item(CNavDialogBase::kSecondButton), FALSE);
    ::SendMessageW(Item(CNavDialogBase::kSecondButton), WM_LBUTTONUP, 0, 0);
    // The press on the disabled button must leave the record where the earlier press put it.
    EXPECT_EQ(Record(), 8);
}

TEST_F(NavigationBarTest, TheNumberTypedGoesThereAndEscapeRestoresIt) {
    navigation->FocusNumberEdit();
    // These are the full-width digits 1 and 2, as an East Asian input method types them. The field
    // must read them as 12 and afterwards show plain digits.
    Type(u"\uFF11\uFF12");
    Key(VK_RETURN);
    EXPECT_EQ(Record(), 12);
    EXPECT_EQ(Number(), u"12");
    EXPECT_NE(::GetFocus(), Item(CNavDialogBase::kNumberEdit)) << "the keyboard goes back to the window";

    struct Case {
        const char16_t* typed;
        int key;
        int64_t record;
        const char* why;
    };
    // The cases build on record 12 reached above, and their order matters: the first two must
    // leave the window there, and the last one moves it to the final record.
    const Case cases[] = {
        {u"3", VK_ESCAPE, 12, "Escape restores the number"},
        {u"3x", VK_RETURN, 12, "what is not a number keeps the number"},
        {u"99999", VK_RETURN, Model().GetCount(false), "the window clamps"},
    };
    for (const Case& c : cases) {
        navigation->FocusNumberEdit();
        Type(c.typed);
        Key(c.key);
        EXPECT_EQ(Record(), c.record) << c.why;
        // Decimal digits are ASCII, so copying the bytes one by one into 16-bit characters is a
        // correct conversion.
        const std::string digits = std::to_string(c.record);
        EXPECT_EQ(Number(), std::u16string(digits.begin(), digits.end())) << c.why;
    }
}

TEST_F(NavigationBarTest, TheEditKeepsItsLimitAndTellsItsDialog) {
    HWND edit = Item(CNavDialogBase::kNumberEdit);
    ::SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    navigation->FocusNumberEdit();
    Type(u"123456");
    // With a limit of four characters the fifth and sixth keystrokes are dropped; the first four
    // stay.
    EXPECT_EQ(Number(), u"1234");
    ::SendMessageW(edit, EM_SETSEL, 1, 3);
    // The selection from 1 to 3 covers the 2 and 3 of 1234. Backspace deletes both, which leaves
    // 14, and the 9 goes in between to give 194.
    Type(u"\b9");
    EXPECT_EQ(Number(), u"194");
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    // The caret stands after the inserted 9, at offset 2, with nothing selected.
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 2u);
    // Losing the keyboard unconfirmed shows the record's number again.
    ::SetFocus(::GetParent(navigation->GetSafeHwnd()));
    EXPECT_EQ(Number(), u"1");
    // The edited number 194 was not confirmed, so neither the display nor the window may move to
    // it.
    EXPECT_EQ(Record(), 1);
}

TEST_F(NavigationBarTest, TheSliderTracksWithoutMovingAndMovesWhenLetGo) {
    HWND slider = Item(CNavDialogBase::kSlider);
    // The sample is small enough for the range to equal the record count, so slider positions in
    // this test are record numbers.
    EXPECT_EQ(::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), Model().GetCount(false));
    Mouse(WM_LBUTTONDOWN, SliderX(1));
    Mouse(WM_MOUSEMOVE, SliderX(9));
    // While the mouse is down the number field previews the target, and the window's record
    // changes when the button is released.
    EXPECT_EQ(Number(), u"9");
    EXPECT_EQ(Record(), 1) << "tracking moves nothing";
    Mouse(WM_LBUTTONUP, SliderX(9));
    EXPECT_EQ(Record(), 9);
    EXPECT_EQ(::GetCapture(), nullptr);

    // A click in the channel where the bar stands moves one towards the click.
    Refresh();
    // 9.45 rounds to 9, where the bar now stands, so the click counts as a step towards the side
    // clicked and leads to 10.
    Mouse(WM_LBUTTONDOWN, SliderX(9.45));
    Mouse(WM_LBUTTONUP, SliderX(9.45));
    EXPECT_EQ(Record(), 10);
    // The thumb has followed to the new record without a Refresh from the test.
    EXPECT_EQ(::SendMessageW(slider, TBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(::GetCapture(), nullptr);
}

// The quick find bar of the same window.
TEST_F(NavigationBarTest, QuickFindRunsOnEnterOnlyForMoreThanBlanks) {
    const int64_t total = Model().GetCount(false);
    ASSERT_TRUE(quickFind->HasWindow());
    quickFind->FocusSearchField();
    Type(u"  ");
    // The model receives the text as it is typed, before Enter. Blanks count as text here and
    // bring up the clear button, although they do not start a search.
    EXPECT_EQ(Model().GetQuickFindText(), u"  ");
    EXPECT_TRUE(quickFind->IsClearButtonShown());
    Key(VK_RETURN);
    EXPECT_FALSE(Model().HasFoundSet()) << "blanks run nothing";
    EXPECT_EQ(Model().GetRecentQuickFindCount(), 0);
    // The keyboard must still be in the field, since the next Type goes to whichever window has
    // the focus.
    EXPECT_EQ(::GetFocus(), quickFind->GetDlgItem(CQuickFindDialogBase::kSearchField)->GetSafeHwnd());

    Type(u"Brightwater");
    Key(VK_RETURN);
    EXPECT_TRUE(Model().HasFoundSet());
    EXPECT_LT(Model().GetFoundCount(), total);
    EXPECT_EQ(Model().GetRecentQuickFindCount(), 1);
    // The remembered search is without the two blanks typed earlier.
    EXPECT_EQ(Model().GetRecentQuickFind(0), u"Brightwater");
    Key(VK_ESCAPE);
    EXPECT_EQ(quickFind->GetDlgItemText(CQuickFindDialogBase::kSearchField), u"");
    EXPECT_EQ(Model().GetQuickFindText(), u"");
    EXPECT_FALSE(quickFind->IsClearButtonShown());
}

// Keys the message loop hands out: the windows on the way up may take them
// first, and what none takes makes its character as the loop translates it.
void PumpedKey(int key) {
    // The target is fixed here for the whole sequence, so the character goes to the window that
    // had the focus at the start, even if handling the key moves the focus.
    MSG message{::GetFocus(), WM_KEYDOWN, WPARAM(key), 1, 0, {}};
    // A nonzero result means a window on the way has used the key up. Going on would deliver it a
    // second time and could add a character to the field.
    if (AfxGetThread()->PreTranslateMessage(&message)) return;
    ::TranslateMessage(&message);
    ::SendMessageW(message.hwnd, WM_KEYDOWN, WPARAM(key), 1);
    MSG typed;
    // TranslateMessage posts the character to the queue instead of delivering it. As no message
    // loop runs in the test, it is taken out and dispatched here, so the text is up to date when
    // the function returns.
    while (::PeekMessageW(&typed, message.hwnd, WM_CHAR, WM_CHAR, PM_REMOVE))
        ::DispatchMessageW(&typed);
}

// Quick find as the user works the bar: only the fields marked for it are
// searched (Notes is not), each value compared in its own field's index
// language; Ctrl+A selects what was typed, so that the next text replaces it;
// a search that finds nothing says so and keeps the found set.
TEST_F(NavigationBarTest, QuickFindSearchesTheMarkedFieldsEachInItsOwnLanguage) {
    Quarn::OVFileUser& file = window->GetFileUser();
    const Quarn::KTSerialKey<9> table = window->GetRowSet()->GetTableKey();
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(table);
    ASSERT_NE(fields, nullptr);
    Quarn::KTSerialKey<9> city;
    ASSERT_TRUE(fields->GetKeyByName(u"City", city));
    // The first contact lives in a Swedish town.
    Quarn::DBData town;
    ASSERT_FALSE(town.SetAsText(u"\u00d6lmstad").IsError());
    Quarn::DBRecord first(file, table, window->GetRowSet()->GetRowKey(1));
    ASSERT_FALSE(first.SetFieldData(city, town).IsError());
    ASSERT_FALSE(first.Commit().IsError());
    // The full record count, taken before any search, is what a case that finds nothing must still
    // show.
    const int64_t total = int64_t(window->GetRowSet()->GetRowCount());

    struct Case {
        const char* what;
        const char16_t* typedFirst; // typed, then selected with Ctrl+A; none for nullptr
        const char16_t* typed;
        const char* cityLanguage;
        int64_t found; // 0: nothing found, said so
    };
    const Case cases[] = {
        {"a marked field", nullptr, u"brightwater", "en", 4},
        {"Notes is not marked for quick find", nullptr, u"trade", "en", 0},
        {"Ctrl+A selects all: the next text replaces it", u"trade", u"brightwater", "en", 4},
        {"City in English: o is \u00f6 without its dots", nullptr, u"olmstad", "en", 1},
        {"City in Swedish: \u00f6 is a letter of its own", nullptr, u"olmstad", "sv", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the index language of City changes from case to case; the record and its text stay
        // the same. The differing results for olmstad therefore come from the language alone.
        ASSERT_FALSE(Quarn::DBField(*fields, city).SetIndexLanguage(c.cityLanguage).IsError());
        // Without this, a case that finds nothing would keep the found set of the case before it,
        // and the comparison with the full count would fail.
        ASSERT_FALSE(window->ShowAllRecords().IsError());
        quickFind->FocusSearchField();
        // Escape empties the field, so each case starts without the text of the previous one.
        Key(VK_ESCAPE);
        ASSERT_EQ(Model().GetQuickFindText(), u"");
        if (c.typedFirst) {
            Type(c.typedFirst);
            // Ctrl is held for this one key and released before the next text is typed, which must
            // arrive as ordinary characters.
            Testing::KeyState::SetDown(VK_CONTROL);
            // The key has to pass the parent windows first, as the message loop would have it, so
            // PumpedKey is used and not Key.
            PumpedKey('A');
            Testing::KeyState::SetDown(VK_CONTROL, false);
            EXPECT_EQ(Model().GetQuickFindText(), c.typedFirst) << "Ctrl+A types nothing";
        }
        Type(c.typed);
        EXPECT_EQ(quickFind->GetDlgItemText(CQuickFindDialogBase::kSearchField), c.typed);
        // Clears the transcript, so that an alert shown by an earlier case is not taken for one of
        // this case.
        Testing::ScriptedUser::Reset();
        Key(VK_RETURN);
        bool told = false;
        // The transcript may hold other entries, so both the kind and the exact text have to match
        // before the message counts as shown.
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            told = told || (entry.shown.kind == Testing::ShownKind::kAlert &&
                            entry.shown.text == Quarn::DBResource::GetResourceString(329, 635));
        EXPECT_EQ(told, c.found == 0) << "nothing found is said";
        EXPECT_EQ(int64_t(window->GetRowSet()->GetRowCount()), c.found ? c.found : total)
            << "nothing found keeps the found set";
    }
}

TEST_F(NavigationBarTest, TabLeavesTheSearchFieldAndUpOrDownOpensTheRecentSearches) {
    HWND field = quickFind->GetDlgItem(CQuickFindDialogBase::kSearchField)->GetSafeHwnd();
    quickFind->FocusSearchField();
    // Each menu shown takes the answer queued for it.
    for (int key : {VK_UP, VK_DOWN}) {
        // The queued answer doubles as a detector: a menu that opens uses it up. If it is still
        // pending afterwards, no menu was shown.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
        PumpedKey(key);
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 1u) << "nothing to list: " << key;
        EXPECT_EQ(quickFind->GetRecentMenu(), nullptr) << key;
        EXPECT_EQ(::GetFocus(), field);
        // Drops the unused answer, which would otherwise be counted again in the next round.
        Testing::ScriptedUser::Reset();
    }
    Model().AddRecentQuickFind(u"Corin");
    for (int key : {VK_UP, VK_DOWN}) {
        Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
        PumpedKey(key);
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u) << key;
        ASSERT_NE(quickFind->GetRecentMenu(), nullptr) << key;
        // With one remembered search the menu has four items: a heading, the search itself, a
        // separator and the closing command.
        EXPECT_EQ(::GetMenuItemCount(quickFind->GetRecentMenu()), 4) << key;
    }
    // Answer 0 closes the menu without a choice, so opening it must not start a search.
    EXPECT_FALSE(Model().HasFoundSet()) << "no search was chosen";
    Type(u"Cor");
    PumpedKey(VK_TAB);
    EXPECT_NE(::GetFocus(), field);
    EXPECT_EQ(Model().GetQuickFindText(), u"Cor") << "the text stays for the next visit";
}

TEST_F(NavigationBarTest, TheWindowCommandsPutTheKeyboardIntoTheBars) {
    HWND number = Item(CNavDialogBase::kNumberEdit);
    HWND field = quickFind->GetDlgItem(CQuickFindDialogBase::kSearchField)->GetSafeHwnd();
    ASSERT_TRUE(Controller().DoCommand(49323));
    EXPECT_EQ(::GetFocus(), number);
    ASSERT_TRUE(Controller().DoCommand(49328));
    EXPECT_EQ(::GetFocus(), field);
    // The previous command left the keyboard in the search field. Moving it to the number field
    // first makes the next check show a real move.
    ASSERT_TRUE(Controller().DoCommand(49323));
    ASSERT_TRUE(Controller().DoCommand(49329));
    EXPECT_EQ(::GetFocus(), field);
    // With the area hidden there is no bar to go to.
    window->ToggleStatusArea();
    Refresh();
    ::SetFocus(window->GetPlatformWindow());
    // The results of the two commands are left open here; what is checked is that the keyboard
    // stays with the window.
    Controller().DoCommand(49323);
    Controller().DoCommand(49328);
    EXPECT_EQ(::GetFocus(), window->GetPlatformWindow());
}

// Text still being composed shows in the field but is kept from the model until it is completed.
// The test follows one composition to its end and abandons another by leaving the field.
TEST_F(NavigationBarTest, APendingCompositionLeavesTheSearchTextAlone) {
    quickFind->FocusSearchField();
    Type(u"ab");
    HWND field = quickFind->GetDlgItem(CQuickFindDialogBase::kSearchField)->GetSafeHwnd();
    ::SendMessageW(field, WM_IME_COMPOSITION, 0, LPARAM(u"\u304b"));
    // The field shows the pending character after the typed text, while the model still holds ab.
    EXPECT_EQ(quickFind->GetDlgItemText(CQuickFindDialogBase::kSearchField), u"ab\u304b");
    EXPECT_EQ(Model().GetQuickFindText(), u"ab");
    ::SendMessageW(field, WM_IME_COMPOSITION, 0, LPARAM(u"\u304b\u306a"));
    EXPECT_EQ(Model().GetQuickFindText(), u"ab");
    ::ImmNotifyIME(::ImmGetContext(field), NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    // The second composition replaced the first instead of adding to it, so completing it yields
    // two characters and not three.
    EXPECT_EQ(Model().GetQuickFindText(), u"ab\u304b\u306a");

    // Leaving the field drops what is still pending.
    ::SendMessageW(field, WM_IME_COMPOSITION, 0, LPARAM(u"x"));
    ::SetFocus(::GetParent(quickFind->GetSafeHwnd()));
    EXPECT_EQ(quickFind->GetDlgItemText(CQuickFindDialogBase::kSearchField), u"ab\u304b\u306a");
    EXPECT_EQ(Model().GetQuickFindText(), u"ab\u304b\u306a");
}

TEST_F(NavigationBarTest, TheRecentSearchesMenuListsTheNewestFirst) {
    // Turns the menu into pairs of text and enabled state, so a whole menu can be compared in one
    // step, including the order of its items.
    const auto menuTexts = [&] {
        std::vector<std::pair<std::u16string, bool>> items; // text, enabled
        HMENU menu = quickFind->GetRecentMenu();
        for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
            // A call without a buffer returns the length alone. The second call passes length + 1
            // to leave room for the terminating null, which falls on the string's own terminator.
            const int length = ::GetMenuStringW(menu, UINT(i), nullptr, 0, MF_BYPOSITION);
            std::u16string text(size_t(std::max(length, 0)), u'\0');
            if (length > 0) ::GetMenuStringW(menu, UINT(i), text.data(), length + 1, MF_BYPOSITION);
            // A separator has neither of the two flags, so it appears in the result as an empty
            // text that counts as enabled.
            const UINT state = ::GetMenuState(menu, UINT(i), MF_BYPOSITION);
            items.emplace_back(text, (state & (MF_GRAYED | MF_DISABLED)) == 0);
        }
        return items;
    };
    quickFind->ShowRecentSearches();
    // With nothing remembered, the menu consists of a single disabled line that says so.
    EXPECT_EQ(menuTexts(),
              (std::vector<std::pair<std::u16string, bool>>{{XGetResString(329, 555, 2), false}}));

    Model().AddRecentQuickFind(u"Corin");
    Model().AddRecentQuickFind(u"Brightwater & Co");
    quickFind->ShowRecentSearches();
    // The ampersand is doubled because a Windows menu takes a single one as the mark for an access
    // key. The heading is disabled, so it cannot be chosen.
    EXPECT_EQ(menuTexts(),
              (std::vector<std::pair<std::u16string, bool>>{{XGetResString(329, 556, 2), false},
                                                            {u"Brightwater && Co", true},
                                                            {u"Corin", true},
                                                            {u"", true},
                                                            {XGetResString(329, 557, 2), true}}));
    // Choosing the older one searches for it and makes it the newest.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(int(CQuickFindDialogBase::kFirstRecentCommand)));
    // The menu shows the newest first, but its command numbers count from the oldest. The first
    // number therefore stands for Corin, which was added first and is listed second.
    quickFind->ShowRecentSearches();
    EXPECT_EQ(quickFind->GetDlgItemText(CQuickFindDialogBase::kSearchField), u"Corin");
    // Index 1 is the newest of the two entries; Corin has moved there from index 0.
    EXPECT_EQ(Model().GetRecentQuickFind(1), u"Corin");
    EXPECT_TRUE(Model().HasFoundSet());
    EXPECT_GT(Model().GetFoundCount(), 0);
}

TEST_F(NavigationBarTest, TheCountReadsFoundAndTotalWithAFoundSet) {
    const int64_t total = Model().GetCount(false);
    ASSERT_GT(total, 4);
    EXPECT_FALSE(Model().HasFoundSet());
    // Without a found set the text is the total alone, with no pattern around it.
    EXPECT_EQ(
        navigation->GetDlgItemText(CNavDialogBase::kCountText), Quarn::unistring(u"") + [&] {
            const std::string digits = std::to_string(total);
            return Quarn::unistring(digits.begin(), digits.end());
        }());
    EXPECT_EQ(navigation->GetFoundSetImage(), 6221);
    Found({1, 2, 3, 4});
    Refresh();
    EXPECT_TRUE(Model().HasFoundSet());
    // The total counts the whole table, so narrowing the found set to four records must not change
    // it.
    EXPECT_EQ(Model().GetTotalRecordCount(), total);
    const std::string totalDigits = std::to_string(total);
    EXPECT_EQ(navigation->GetCountText(),
              Quarn::Unicode::ParamText(XGetResString(329, 701, 2), u"4",
                                        Quarn::unistring(totalDigits.begin(), totalDigits.end())));
    EXPECT_EQ(navigation->GetStatusText(),
              Quarn::Unicode::ParamText(XGetResString(329, 702, 2), XGetResString(329, 684, 2)));
    // The share is 4 * 100 / total, rounded up to a whole percent: 50 records would give 8.
    EXPECT_EQ(navigation->GetFoundSetImage(),
              StatusNavigation::FoundSetImage(int32_t(std::ceil(400.0 / double(total)))));
}

} // namespace

namespace {

TEST(WordPrefixMatcherTest, EveryWordBeginsAWordOfSomeValue) {
    struct Case {
        const char16_t* text;
        std::vector<Quarn::unistring> values;
        bool matches;
    };
    // Each word typed must begin a word in at least one of the values, and different values may
    // serve different words. In the case of bright road, the first word matches, but road begins
    // nothing, so the whole text fails.
    const Case cases[] = {
        {u"bright", {u"Brightwater Lane"}, true},
        {u"BRIGHT lane", {u"Brightwater Lane"}, true},
        {u"lane bright", {u"Brightwater", u"Lane 4"}, true}, // each word in another field
        {u"\u00e9ter", {u"Eternal"}, true},                     // accents do not matter
        {u"water", {u"Brightwater"}, false},                    // inside a word
        {u"bright road", {u"Brightwater Lane"}, false},         // every word must begin one
        {u"corin, halv", {u"Corin Halvane"}, true},            // punctuation is no word
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quarn::WordPrefixMatcher(c.text, "en").Matches(c.values), c.matches)
            << std::string(Quarn::unistring(c.text).ToUTF8());
    // Text made of blanks and tabs has no words. Callers can tell it apart from a search that
    // matches nothing.
    EXPECT_TRUE(Quarn::WordPrefixMatcher(u"  \t ", "en").IsEmpty());
}

TEST_F(StatusAreaTest, QuickFindReplacesTheFoundSetAndNothingFoundKeepsIt) {
    const int64_t total = Model().GetCount(false);
    Model().SetQuickFindText(u"brightwater");
    // The command takes its text from the model, so the text has to be set before it runs.
    PerformCommand(window, 49330, false, true);
    const int64_t found = Model().GetFoundCount();
    EXPECT_GT(found, 0);
    EXPECT_LT(found, total);
    EXPECT_TRUE(Model().HasFoundSet());
    EXPECT_EQ(Model().GetRecentQuickFindCount(), 1);

    const std::vector<uint64_t> before = [&] {
        std::vector<uint64_t> serials;
        // Returning true keeps the walk going through the remaining rows.
        window->GetRowSet()->ForEachRow([&](uint64_t serial) { serials.push_back(serial); return true; });
        return serials;
    }();
    // Error 401 means that nothing matched: rightwater occurs only inside Brightwater, and a match
    // must start at the beginning of a word. Text with no words gives 400 instead.
    EXPECT_EQ(window->QuickFind(u"rightwater").GetError(), 401);
    EXPECT_EQ(window->QuickFind(u"   ").GetError(), 400);
    // Neither failure may touch the four-step result above: the found set of the successful search
    // is still there, by count and by number of rows.
    EXPECT_EQ(Model().GetFoundCount(), found);
    EXPECT_EQ(window->GetRowSet()->GetRows().size(), before.size());
}

TEST_F(StatusAreaTest, RecentQuickFindsKeepTenWithoutDuplicates) {
    // Adds search 0 to search 10. Index 0 is the oldest entry and index 9 the newest, so with room
    // for ten, search 0 drops out and search 1 becomes the first.
    for (int i = 0; i < 11; ++i) {
        const std::string text = "search " + std::to_string(i);
        Model().AddRecentQuickFind(Quarn::unistring(text.begin(), text.end()));
    }
    ASSERT_EQ(Model().GetRecentQuickFindCount(), 10);
    EXPECT_EQ(Model().GetRecentQuickFind(0), u"search 1") << "the eleventh drops the oldest";
    Model().AddRecentQuickFind(u"search 4");
    EXPECT_EQ(Model().GetRecentQuickFindCount(), 10);
    // Search 4 stood at index 3 and moves to the end. The count stays at ten, and the loop below
    // makes sure that no copy was left in the old place.
    EXPECT_EQ(Model().GetRecentQuickFind(9), u"search 4") << "a listed text becomes the newest";
    int copies = 0;
    for (int64_t i = 0; i < Model().GetRecentQuickFindCount(); ++i)
        copies += Model().GetRecentQuickFind(i) == u"search 4";
    EXPECT_EQ(copies, 1);
    Model().ClearRecentQuickFinds();
    EXPECT_EQ(Model().GetRecentQuickFindCount(), 0);
}

} // namespace

namespace {

TEST(LayoutBarTest, WhatShowsFollowsModeViewStyleAndScript) {
    // One object is used for the whole test, because each update replaces part of its state and
    // leaves the rest for the next check.
    LayoutBarVisibility shown;
    constexpr int32_t kBrowse = 0, kFind = 1, kLayout = 2, kPreview = 3;
    for (int32_t mode : {kBrowse, kFind, kLayout, kPreview}) {
        EXPECT_FALSE(shown.IsVisible(mode, 49156)) << mode;
        EXPECT_FALSE(shown.IsVisible(mode, 112)) << mode;
        EXPECT_FALSE(shown.IsVisible(mode, 50283)) << mode;
        EXPECT_FALSE(shown.IsVisible(mode, 4242)) << "an id no table holds";
    }
    // View style 2 brings up 50283 in browse mode alone; going back to style 1 must hide it again.
    shown.UpdateViewStyle(2);
    EXPECT_TRUE(shown.IsVisible(kBrowse, 50283));
    EXPECT_FALSE(shown.IsVisible(kFind, 50283));
    shown.UpdateViewStyle(1);
    EXPECT_FALSE(shown.IsVisible(kBrowse, 50283));

    struct Case {
        bool paused, canAbort;
        bool label, proceed, cancel; // 109, 110, 49159 outside layout mode
    };
    // Being able to abort has no effect while the script is not paused. While it is paused, 109
    // and 110 show in any case, and 49159 shows if the script may also be aborted.
    for (const Case& c : {Case{false, true, false, false, false}, Case{true, false, true, true, false},
                          Case{true, true, true, true, true}}) {
        shown.UpdateScriptPause(c.paused, c.canAbort);
        for (int32_t mode : {kBrowse, kFind, kPreview}) {
            EXPECT_EQ(shown.IsVisible(mode, 109), c.label) << mode;
            EXPECT_EQ(shown.IsVisible(mode, 110), c.proceed) << mode;
            EXPECT_EQ(shown.IsVisible(mode, 49159), c.cancel) << mode;
        }
        // In layout mode the two buttons stay hidden even while a script is paused.
        EXPECT_FALSE(shown.IsVisible(kLayout, 110));
        EXPECT_FALSE(shown.IsVisible(kLayout, 49159));
    }
}

TEST(LayoutBarTest, AThemeNameIsCutAtTwentyTwoGraphemes) {
    // 24 graphemes, the last ones with combining marks and a flag of two code points.
    const Quarn::unistring name = u"Enlightened Aurora Gale\u0301\U0001F1EB\U0001F1F7";
    // Enlightened Aurora Gal is 22 graphemes, blanks included. The accented e would be the 23rd
    // and the flag the 24th. The caption in front does not count towards the limit.
    const Quarn::unistring label = LayoutBarThemeLabel(u"Theme: ", name);
    EXPECT_EQ(label, u"Theme: Enlightened Aurora Gal");
    EXPECT_EQ(LayoutBarThemeLabel(u"Theme: ", u"Ac\u0301me"), u"Theme: Ac\u0301me");
    // The letters a to u make 21 graphemes, and e with its two marks is the 22nd. Counting code
    // points would cut the marks off; here only the x goes.
    const Quarn::unistring marks = u"abcdefghijklmnopqrstue\u0301\u0301x";
    EXPECT_EQ(LayoutBarThemeLabel(u"", marks), u"abcdefghijklmnopqrstue\u0301\u0301") << "marks stay with their letter";
}

TEST(BarLayoutTest, GroupsShowWholeOrNotAtAll) {
    CBarBase bar;
    bar.BeginLayout(110); // room 5..105
    // An over-wide group hides whole; a later smaller one still shows.
    std::vector<BarLayoutItem> wide{CBarBase::WindowItem(nullptr, 60, true), CBarBase::SpacerItem(10),
                                    CBarBase::WindowItem(nullptr, 40, true)};
    // The group needs 60 + 10 + 40 = 110 but the room is 100. Although the first item alone would
    // fit, none of the group is shown.
    bar.LayoutItems(wide, false);
    EXPECT_FALSE(wide[0].shown);
    EXPECT_FALSE(wide[2].shown);
    EXPECT_EQ(bar.GetLeftCursor(), 5) << "a hidden group leaves the cursor";
    std::vector<BarLayoutItem> small{CBarBase::WindowItem(nullptr, 30, true), CBarBase::SpacerItem(5)};
    // True lays the group out from the right edge: the item takes 75 to 105 and the spacer 70 to
    // 75, which leaves the right cursor at 70.
    bar.LayoutItems(small, true);
    EXPECT_TRUE(small[0].shown);
    EXPECT_EQ(small[0].x, 75);
    EXPECT_EQ(bar.GetRightCursor(), 70);

    // A group whose controls are all hidden gives its spacers back.
    std::vector<BarLayoutItem> empty{CBarBase::SpacerItem(10), CBarBase::WindowItem(nullptr, 20, false),
                                     CBarBase::SpacerItem(10)};
    // Laid out from either side, a group with no visible control must move neither cursor; its two
    // spacers would otherwise leave a gap of 20.
    bar.LayoutItems(empty, false);
    EXPECT_FALSE(empty[1].shown);
    EXPECT_EQ(bar.GetLeftCursor(), 5);
    bar.LayoutItems(empty, true);
    EXPECT_EQ(bar.GetRightCursor(), 70);

    // A fill item takes the room left; a later group finds none.
    std::vector<BarLayoutItem> fill{CBarBase::WindowItem(nullptr, 10, true), CBarBase::WindowItem(nullptr, -20, true)};
    // A negative width marks a fill item. The room runs from 5 to 70; the first item takes 10, so
    // the fill starts at 15 and gets the remaining 55.
    bar.LayoutItems(fill, false);
    EXPECT_TRUE(fill[1].shown);
    EXPECT_EQ(fill[1].x, 15);
    EXPECT_EQ(fill[1].width, 55);
    EXPECT_EQ(bar.GetLeftCursor(), bar.GetRightCursor());
    std::vector<BarLayoutItem> after{CBarBase::WindowItem(nullptr, 1, true)};
    bar.LayoutItems(after, true);
    // The cursors have met, so even a control one unit wide is hidden.
    EXPECT_FALSE(after[0].shown);
}

} // namespace

namespace {

// The layout bar the window shows under its status toolbar while the status area shows.
class LayoutBarWindowTest : public StatusAreaTest {
protected:
    void SetUp() override {
        StatusAreaTest::SetUp();
        views = window->GetWindowController()->GetStatusViewController();
        ASSERT_NE(views, nullptr);
        if (!window->IsStatusAreaVisible()) window->ToggleStatusArea();
        // The refresh has to come before the bar is fetched: the controller has no layout bar
        // while the status area is hidden, and showing the area takes effect with the flush.
        Refresh();
        bar = views->GetLayoutBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->HasWindow());
    }
    void Refresh() {
        window->InvalidateStatusArea();
        window->FlushPendingUpdates();
    }
    HWND Item(int id) const { return bar->GetDlgItem(id)->GetSafeHwnd(); }
    // A control counts as shown only if its parent windows are visible as well, so these checks
    // also depend on the status area being up.
    bool Shown(int id) const { return ::IsWindowVisible(Item(id)) != FALSE; }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    bool Checked(int id) const { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Sends the bar the notification a button would send, without using the mouse. It therefore
    // arrives even when the control is hidden or disabled, which the omit test relies on.
    void Click(int id) { ::SendMessageW(bar->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(id))); }
    ActiveObject& Active() const {
        // The qualified name calls the base class's version of the function. The check below is an
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
        EXPECT_NE(active, nullptr);
        return *active;
    }
    const Quarn::LayoutObject* FieldNamed(const Quarn::unistring& name) const {
        // Returns the first field object on the current layout whose field has this name. The
        // pointer belongs to the layout, so it is looked up again after a change of mode or
        // layout.
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == name)
                return object.get();
        ADD_FAILURE() << "no field of that name";
        return nullptr;
    }
    void Enter(const Quarn::unistring& field) {
        const Quarn::LayoutObject* object = FieldNamed(field);
        ASSERT_NE(object, nullptr);
        bool entered = false;
        // Success is reported in two ways: the call may return no error and still not have entered
        // the field, so the flag is checked separately.
        ASSERT_FALSE(
            Active().EnterObject(object->GetKey(), 1, Quarn::KTSerialKey<9>(), 0, nullptr, entered, 0).IsError());
        ASSERT_TRUE(entered);
    }
    uint64_t FoundCount() const { return window->GetRowSet() ? window->GetRowSet()->GetRowCount() : 0; }
    StatusViewControllerWin32* views{nullptr};
    CStatusLayoutBar* bar{nullptr};
};

TEST_F(LayoutBarWindowTest, ItShowsTheBrowseControlsUnderTheToolbarAndComesAndGoesWithTheArea) {
    // The height of the status area is the sum of both bars, so the document below starts under
    // the layout bar.
    EXPECT_EQ(views->GetFrame().height, StatusViewControllerWin32::kBarHeight + StatusViewControllerWin32::kLayoutBarHeight);
    RECT placed{};
    ::GetWindowRect(bar->GetSafeHwnd(), &placed);
    RECT frame{};
    ::GetWindowRect(window->GetPlatformWindow(), &frame);
    EXPECT_EQ(placed.top - frame.top, LONG(StatusViewControllerWin32::kBarHeight));
    EXPECT_EQ(bar->GetDlgItemText(CStatusLayoutBar::kLayoutPopup), u"Contacts");
    for (int id : {100, 101, 104, 50197, 50198, 50199, 49157, 50204})
        EXPECT_TRUE(Shown(id)) << id;
    // Never the layout-mode tools, the other modes' buttons, nor the two the bar keeps hidden.
    for (int id : {102, 103, 111, 115, 49155, 105, 107, 109, 110, 49159, 112, 49156, 50283})
        EXPECT_FALSE(Shown(id)) << id;
    // Controls of one group follow each other from the left edge.
    RECT label{}, popup{};
    ::GetWindowRect(Item(100), &label);
    ::GetWindowRect(Item(101), &popup);
    // The first group starts at 5, the same left margin the layout arithmetic uses, and its
    // controls are one pixel apart.
    EXPECT_EQ(label.left - placed.left, 5);
    EXPECT_EQ(popup.left, label.right + 1);
    EXPECT_TRUE(Checked(CStatusLayoutBar::kFormView));
    EXPECT_FALSE(Checked(CStatusLayoutBar::kListView));
    EXPECT_TRUE(Enabled(CStatusLayoutBar::kListView));
    EXPECT_TRUE(Enabled(CStatusLayoutBar::kTableView)) << "any layout with a body may be viewed as a table";

    // The handle is kept because the bar behind it goes away with the area; IsWindow can then tell
    // that the window was really destroyed.
    const HWND first = bar->GetSafeHwnd();
    window->ToggleStatusArea();
    Refresh();
    EXPECT_EQ(views->GetLayoutBar(), nullptr);
    EXPECT_FALSE(::IsWindow(first));
    window->ToggleStatusArea();
    Refresh();
    // The bar is asked for again, since the fixture's pointer dates from before the area was
    // hidden.
    ASSERT_NE(views->GetLayoutBar(), nullptr);
    EXPECT_TRUE(views->GetLayoutBar()->HasWindow());
}

TEST_F(LayoutBarWindowTest, ThePopupSwitchesLayoutAndTheButtonsTheViewStyle) {
    // The answer must be queued before the click, because the pop-up takes it while it is open.
    Testing::ScriptedUser::Queue(Testing::Answer::Choice(u"Contact List"));
    Click(CStatusLayoutBar::kLayoutPopup);
    Refresh();
    EXPECT_EQ(Model().GetLayoutName(), u"Contact List");
    EXPECT_EQ(bar->GetDlgItemText(CStatusLayoutBar::kLayoutPopup), u"Contact List");

    const int32_t before = window->GetViewStyle();
    const int other = before == 1 ? CStatusLayoutBar::kFormView : CStatusLayoutBar::kListView;
    // The ids of the view buttons follow each other from kFormView, so id and style convert by
    // adding or subtracting it: style 1 is the list view.
    const int same = CStatusLayoutBar::kFormView + before;
    Click(same);
    EXPECT_EQ(window->GetViewStyle(), before) << "the style shown already is no command";
    Click(other);
    Refresh();
    EXPECT_EQ(window->GetViewStyle(), other - CStatusLayoutBar::kFormView);
    EXPECT_TRUE(Checked(other));
    EXPECT_FALSE(Checked(same));
    // Nothing chosen from the pop-up leaves the layout.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
    Click(CStatusLayoutBar::kLayoutPopup);
    EXPECT_EQ(Model().GetLayoutName(), u"Contact List");
}

TEST_F(LayoutBarWindowTest, EachModeShowsItsOwnControls) {
    struct Case {
        uint32_t command;
        std::vector<int> shown, hidden;
    };
    // The number 49155 is used twice here: as the command that ends find mode in the second case,
    // and as the id of a control that must be hidden in both.
    const Case cases[] = {
        {49158, {100, 101, 104, 50197, 113, 105, 106, 107, 108}, {49157, 50204, 49155}},
        {49155, {49157, 50204}, {49155, 105, 113}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Controller().DoCommand(c.command)) << c.command;
        Refresh();
        for (int id : c.shown)
            EXPECT_TRUE(Shown(id)) << c.command << " " << id;
        for (int id : c.hidden)
            EXPECT_FALSE(Shown(id)) << c.command << " " << id;
    }
}

// Layout mode shows the tools, the chart's and the web viewer's among them:
// the tool clicked shows pressed, clicked again (a double click) it stays
// chosen and shows locked; the pointer puts it down.
TEST_F(LayoutBarWindowTest, AToolClickedShowsPressedAndClickedTwiceLocked) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    Refresh();
    // The button has three states: checked stands for pressed, indeterminate for locked, and
    // unchecked for a tool not in use.
    const auto state = [&](int id) { return int(::SendMessageW(Item(id), BM_GETCHECK, 0, 0)); };
    struct Case {
        int id;
        const char16_t* caption;
        int32_t tool;
    };
    const Case cases[] = {{51348, u"Chart", 8}, {51312, u"Web Viewer", 9}, {51243, u"Shape", 4}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Shown(c.id)) << c.id;
        EXPECT_TRUE(Enabled(c.id)) << c.id;
        EXPECT_EQ(bar->GetDlgItemText(c.id), c.caption) << c.id;
        Click(c.id);
        Refresh();
        EXPECT_EQ(window->GetCurrentTool(), c.tool) << c.id;
        EXPECT_EQ(state(c.id), BST_CHECKED) << c.id;
        EXPECT_EQ(state(51240), BST_UNCHECKED) << c.id;
        Click(c.id);
        Refresh();
        EXPECT_EQ(window->GetCurrentTool(), c.tool) << c.id;
        EXPECT_EQ(state(c.id), BST_INDETERMINATE) << c.id << ": locked";
        // Choosing the pointer releases the locked tool, so the next case starts from a clean
        // state.
        Click(51240);
        Refresh();
        EXPECT_EQ(state(c.id), BST_UNCHECKED) << c.id;
        EXPECT_EQ(state(51240), BST_CHECKED) << "the pointer is never shown locked";
    }
}

// The sample's layouts name their theme in the file's theme catalog: in
// layout mode the bar says which it is.
TEST_F(LayoutBarWindowTest, TheThemeLabelNamesTheLayoutsTheme) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    Refresh();
    EXPECT_TRUE(Shown(CStatusLayoutBar::kThemeLabel));
    const std::u16string label = bar->GetDlgItemText(CStatusLayoutBar::kThemeLabel);
    const Quarn::unistring caption = XGetResString(329, 777, 2);
    // Only the two ends are compared. The name has 11 graphemes, well under the limit of 22, so it
    // must appear uncut.
    EXPECT_TRUE(label.starts_with(caption)) << Quarn::unistring(label).ToUTF8();
    EXPECT_TRUE(label.ends_with(u"Sample Blue")) << Quarn::unistring(label).ToUTF8();
}

TEST_F(LayoutBarWindowTest, TheOmitPairShowsTheCurrentRequestAndAClickSetsIt) {
    ASSERT_TRUE(Controller().DoCommand(49158));
    Refresh();
    enum class Do { kClick, kNewRequest, kGoToRequest };
    struct Step {
        Do what;
        int arg; // the half clicked, or the request gone to
        bool omit;
    };
    // The state belongs to each request. Request 1 is set to omit and a new request 2 starts
    // without it; going back to 1 shows it again. Once 1 is cleared and 2 is set, returning to 1
    // shows it off, so the two do not affect each other.
    const Step steps[] = {
        {Do::kClick, CStatusLayoutBar::kOmitOn, true},
        {Do::kClick, CStatusLayoutBar::kOmitOn, true}, // the half shown already changes nothing
        {Do::kNewRequest, 0, false},
        {Do::kGoToRequest, 1, true},
        {Do::kClick, CStatusLayoutBar::kOmitOff, false},
        {Do::kGoToRequest, 2, false},
        {Do::kClick, CStatusLayoutBar::kOmitOn, true},
        {Do::kGoToRequest, 1, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        if (step.what == Do::kClick) {
            Click(step.arg);
        } else if (step.what == Do::kNewRequest) {
            // A new record in find mode is a new request.
            ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError()) << i;
        } else {
            ASSERT_FALSE(window->SelectRow(uint64_t(step.arg)).IsError()) << i;
        }
        // Only what the request change itself asks of the status area, no full refresh.
        window->FlushPendingUpdates();
        EXPECT_EQ(Model().GetOmitState(), step.omit) << i;
        // Exactly one half of the pair is pressed at each step, and both must agree with the
        // model.
        EXPECT_EQ(Checked(CStatusLayoutBar::kOmitOn), step.omit) << i;
        EXPECT_EQ(Checked(CStatusLayoutBar::kOmitOff), !step.omit) << i;
    }
    // The navigation bar counts the requests, not the records found before.
    EXPECT_EQ(Model().GetCount(false), 2);
    EXPECT_EQ(Model().GetCurrentPosition(), 1);
    // Outside find mode there is no request to omit: nothing is shown, a click sets nothing.
    ASSERT_TRUE(Controller().DoCommand(49155));
    Refresh();
    EXPECT_FALSE(Shown(CStatusLayoutBar::kOmitOn));
    // The click is sent although the control is hidden, and the model must ignore it.
    Click(CStatusLayoutBar::kOmitOn);
    EXPECT_FALSE(Model().GetOmitState());
}

TEST_F(LayoutBarWindowTest, AnOmittingRequestLeavesItsRecordsOutOfTheFind) {
    struct Case {
        int half;
        uint64_t found;
    };
    // Nine of the fifty contacts live in Marrowby.
    for (const Case& c : {Case{CStatusLayoutBar::kOmitOff, 9}, Case{CStatusLayoutBar::kOmitOn, 41}}) {
        ASSERT_TRUE(Controller().DoCommand(49158)) << c.half;
        Refresh();
        const Quarn::LayoutObject* city = FieldNamed(u"City");
        ASSERT_NE(city, nullptr);
        // The criterion is set first and the omit state afterwards; both belong to the same
        // request, which the continue step below then carries out.
        ASSERT_FALSE(window->SetCriterion(city->GetFieldSpec(), u"Marrowby").IsError());
        Click(c.half);
        const Quarn::DBError error = window->GetOperations().DocWindowContinue(false, false);
        ASSERT_FALSE(error.IsError()) << c.half << " " << error.GetError();
        // Carrying out the find returns the window to browse mode, so the next case has to enter
        // find mode again.
        EXPECT_EQ(window->GetUserMode(), DataEntryView::kBrowseMode) << c.half;
        EXPECT_EQ(FoundCount(), c.found) << c.half;
    }
}

TEST_F(LayoutBarWindowTest, TheOperatorChosenGoesIntoTheFieldBeingEditedAtTheCaret) {
    ASSERT_TRUE(Controller().DoCommand(49158));
    Refresh();
    ASSERT_TRUE(Shown(CStatusLayoutBar::kFindOperators));
    ASSERT_TRUE(Enabled(CStatusLayoutBar::kFindOperators));
    Enter(u"City");
    ASSERT_FALSE(Active().SetText(u"Marrowby").IsError());
    struct Case {
        int32_t caret;
        const char16_t* chosen; // nothing chosen when null
        const char16_t* text;
        int32_t caretAfter;
    };
    // Each case works on the text the previous one left. The operator, not its description, is
    // inserted: == goes in at 0 and puts the caret at 2. A closed menu leaves caret 5 alone. At
    // 10, the end of ==Marrowby, two quotes go in and the caret lands between them at 11.
    const Case cases[] = {
        {0, u"== match entire field", u"==Marrowby", 2},
        {5, nullptr, u"==Marrowby", 5},
        {10, u"\"\" match phrase", u"==Marrowby\"\"", 11}, // the caret between the quotes
    };
    for (const Case& c : cases) {
        // Start and end are the same, which sets a caret with nothing selected, so the operator is
        // inserted and replaces no text.
        ASSERT_FALSE(Active().DoSetSelection(c.caret, c.caret).IsError());
        Testing::ScriptedUser::Queue(c.chosen ? Testing::Answer::Choice(c.chosen) : Testing::Answer::Button(0));
        Click(CStatusLayoutBar::kFindOperators);
        // Opening the menu must not end the editing of the field, since the caret position would
        // be lost with it.
        ASSERT_TRUE(Active().IsActive()) << c.caret << " still the field being edited";
        EXPECT_EQ(Active().GetTextObj(), c.text) << c.caret;
        EXPECT_EQ(Active().GetSelectionStart(), c.caretAfter) << c.caret;
        EXPECT_EQ(Active().GetSelectionEnd(), c.caretAfter) << c.caret;
    }
    // Leaving the field keeps the text as the request's criterion.
    ASSERT_FALSE(Active().Exit(true).IsError());
    EXPECT_EQ(window->GetCriterion(FieldNamed(u"City")->GetFieldSpec()), u"==Marrowby\"\"");
}

} // namespace
