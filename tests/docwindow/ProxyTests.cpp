/*
 * Checks how a document window answers keys, the mouse wheel, composed text, script state, and
 * lookups of windows and view parts. The tests call the window through its proxy type and read the
 * effects from outside: the scroll position, the cursor's row, the beep count and the alerts in
 * the scripted user's transcript. Window and script runtime come from the fixture, and tests put
 * them into a mode, view style or script state before they act. Beeps and alerts are running
 * counts, so a test either resets them or compares with a number taken earlier. Several tables run
 * as one sequence in which a case starts from what the last one left, so their order matters.
 */
#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/auxviews/CVContentView.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "entry/ActiveObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "platkit/XKeyDown.h"
#include "platkit/XMLWindow.h"
#include "platkit/XSound.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxWin.h"
#include "win/WinKeyState.h"

#include <algorithm>
#include <string>

namespace {

using Quarn::CoordPoint;

// Adds one for each alert in the transcript, the comparison counting as 0 or 1. The total covers
// the transcript so far, so callers take it before acting and expect, say, alerts + 1.
size_t ErrorAlerts() {
    size_t n = 0;
    for (const Testing::TranscriptEntry& e : Testing::ScriptedUser::GetTranscript())
        n += e.shown.kind == Testing::ShownKind::kAlert;
    return n;
}

// Builds a key press without any window message. A test can leave the virtual key at 0 and give a
// character alone, which is how the key-kind table reaches classification by character.
ViewEvent Key(int virtualKey, uint64_t modifiers = 0, char16_t character = 0) {
    ViewEvent event;
    event.kind = ViewEvent::Kind::KeyDown;
    event.virtualKey = uint32_t(virtualKey);
    event.modifiers = modifiers;
    event.character = character;
    return event;
}

class ProxyTest : public DocWindowFixture {
protected:
    // The beep count is static and would carry over from an earlier test. It is cleared after the
    // fixture's own setup, so beeps made while the window is built do not count either.
    void SetUp() override {
        DocWindowFixture::SetUp();
        XSound::ResetBeepCount();
    }
    OVDocWindowProxy& Proxy() { return *window; }
    ScrollView& Scroller() const { return *window->GetScrollerViewController()->GetScrollView(); }
    // Reads the scroller afresh at each call, so a comparison after an event sees the new position
    // rather than a stored one.
    CoordPoint Position() const { return Scroller().GetCurScrollPos(); }
    /// A window that shows less than its document, with its views built.
    void ShowSmallWindow() {
        ::MoveWindow(window->GetPlatformWindow(), 0, 0, 320, 240, TRUE);
        // The new size reaches the views in two steps: the layout is redone for it, then pending
        // view work is carried out. Callers read the visible rectangle and the scroll limits only
        // after both.
        window->RelayoutWindow();
        window->UpdateViewsIfNeeded();
    }
};

} // namespace

TEST_F(ProxyTest, NavigationKeysScrollTheWindowByTheirKind) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    ShowSmallWindow();
    // Taken after the window is made small, because the page distances and the scroll limits
    // expected below depend on that size.
    const Quarn::CoordRect shown = Scroller().GetVisibleDocumentRect();
    const CoordPoint end = Scroller().GetMaxScrollPos();
    // From the middle of the document: a page is what the window shows, a line 24 units.
    const CoordPoint middle{40, 60};
    // The line steps in the table are written without clamping, so there must be room for them:
    // right goes from 40 to 64 and down from 60 to 84. Left and up need no check, as 40 - 24 = 16
    // and 60 - 24 = 36 stay above zero.
    ASSERT_GT(end.x, middle.x + 24);
    ASSERT_GT(end.y, middle.y + 24);
    // A page can be larger than the distance left, and scrolling then stops at the edge. With 100
    // units shown, a page up from y = 60 would give -40, and the expected value becomes 0.
    const auto clamp = [&](double x, double y) {
        return CoordPoint{std::clamp<double>(x, 0, end.x), std::clamp<double>(y, 0, end.y)};
    };
    struct Case {
        int key;
        uint64_t modifiers;
        CoordPoint expected;
    };
    // Control turns Page Down into a page across. The last two cases expect the position to stay
    // while the key still counts as handled, so a true result does not by itself mean that
    // something scrolled.
    const Case cases[] = {
        {VK_NEXT, 0, clamp(middle.x, middle.y + shown.height)},
        {VK_NEXT, ViewEvent::kControl, clamp(middle.x + shown.width, middle.y)},
        {VK_PRIOR, 0, clamp(middle.x, middle.y - shown.height)},
        {VK_END, 0, {0, end.y}},
        {VK_HOME, 0, {0, 0}},
        {VK_LEFT, 0, {middle.x - 24, middle.y}},
        {VK_UP, 0, {middle.x, middle.y - 24}},
        {VK_RIGHT, 0, {middle.x + 24, middle.y}},
        {VK_DOWN, 0, {middle.x, middle.y + 24}},
        {VK_DOWN, ViewEvent::kAlt, middle},
        {VK_BACK, ViewEvent::kControl, middle},
    };
    for (const Case& c : cases) {
        // Each case starts again from the middle. Otherwise End would leave the view at the bottom
        // and the next distances would be measured from there.
        Scroller().ScrollTo(middle);
        EXPECT_TRUE(Proxy().OnKeyDown(Key(c.key, c.modifiers))) << c.key;
        EXPECT_EQ(Position(), c.expected) << c.key << " " << c.modifiers;
    }
}

// In browse mode an unclaimed key is consumed and raises one alert. In layout mode the same key is
// handed back with false and no alert.
TEST_F(ProxyTest, AKeyNoOneTakesIsAnErrorInBrowseModeOnly) {
    // F5: no window key and no field's (Tab moves to the next object).
    const ViewEvent unused = Key(VK_F1 + 4);
    const size_t alerts = ErrorAlerts();
    EXPECT_TRUE(Proxy().OnKeyDown(unused));
    EXPECT_EQ(ErrorAlerts(), alerts + 1);
    EXPECT_FALSE(Proxy().OnKeyDown(Key(VK_F1, ViewEvent::kControl))) << "a shortcut is left to the menus";
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    EXPECT_FALSE(Proxy().OnKeyDown(unused));
    // Still measured from the first count, so this also proves that neither Control+F1 nor the key
    // in layout mode added an alert.
    EXPECT_EQ(ErrorAlerts(), alerts + 1);
}

TEST_F(ProxyTest, WhileAScriptRunsEveryDispatchedKeyBeeps) {
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // three have different types and the braced list has no common element type to loop over.
    for (auto set :
         {+[](ScriptRuntime& r) { r.SetRunning(true); }, +[](ScriptRuntime& r) { r.SetQueued(true); },
          +[](ScriptRuntime& r) { r.SetTriggerAutoPaused(true); }}) {
        set(*runtime);
        XSound::ResetBeepCount();
        EXPECT_TRUE(Proxy().OnKeyDown(Key(VK_TAB)));
        EXPECT_EQ(XSound::GetBeepCount(), 1);
        // All three states are cleared, whichever was set, so the next round shows that its own
        // state is enough to cause the beep.
        runtime->SetRunning(false);
        runtime->SetQueued(false);
        runtime->SetTriggerAutoPaused(false);
    }
}

// A touchpad turns the wheel by parts of a notch: they add up to notches,
// and a turn the other way starts afresh.
TEST_F(ProxyTest, TheWheelMovesRecordsInFormViewAndScrollsElsewhere) {
    Quarn::DBRecordCursor* cursor = window->GetCursor();
    ASSERT_NE(cursor, nullptr);
    // The steps below go as far as row 3 and count from row 1, so both are required before the
    // wheel is turned.
    ASSERT_GE(window->GetRowSet()->GetRowCount(), 3u);
    ASSERT_EQ(cursor->GetRowOffset(), 1u);

    // The second and third arguments are the turn across and down. A notch is 120 and a negative
    // turn down goes forward, so two turns of -60 make one record.
    Proxy().OnScrollWheel({}, 0, -60, 0, false, 0);
    EXPECT_EQ(cursor->GetRowOffset(), 1u) << "half a notch moves no record";
    Proxy().OnScrollWheel({}, 0, -60, 0, false, 0);
    EXPECT_EQ(cursor->GetRowOffset(), 2u) << "the other half makes the notch";
    // Nine strokes of 12 gather 108, just short of the 120 that would move a record.
    for (int stroke = 0; stroke < 9; ++stroke)
        Proxy().OnScrollWheel({}, 0, -12, 0, false, 0);
    EXPECT_EQ(cursor->GetRowOffset(), 2u) << "nine tenths of a notch";
    Proxy().OnScrollWheel({}, 0, 60, 0, false, 0);
    EXPECT_EQ(cursor->GetRowOffset(), 2u);
    // This tells a fresh start from plain adding. If the 108 gathered forward were kept, 60 + 60
    // back would leave a net 12 and the row would stay at 2; dropped at the change of direction,
    // the two halves make a full notch and the row goes to 1.
    Proxy().OnScrollWheel({}, 0, 60, 0, false, 0);
    EXPECT_EQ(cursor->GetRowOffset(), 1u) << "the turn back left what had gathered forward";
    Proxy().OnScrollWheel({}, 0, -240, 0, false, 0);
    EXPECT_EQ(cursor->GetRowOffset(), 3u) << "two notches forward, two records";
    Proxy().OnScrollWheel({}, 0, 120, 0, false, 0);
    EXPECT_EQ(cursor->GetRowOffset(), 2u);
    // The document has not scrolled at all: in form view the whole turn went to the records.
    EXPECT_EQ(Position(), (CoordPoint{0, 0}));

    // Elsewhere a notch scrolls three lines of 24 units, down or across.
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    ShowSmallWindow();
    struct Case {
        double dx;
        double dy;
        CoordPoint expected;
    };
    // The cases build on one another. Two notches of 72 reach 144, the two halves back take it to
    // 72, and the fifth case moves both ways at once. Down, half a notch waits for its other half,
    // while across a third of a notch already gives a line: 40 of 120 is 24 units, from 72 to 96.
    const Case cases[] = {
        {0, -240, {0, 144}},  // two notches forward
        {0, 60, {0, 144}},    // half a notch: nothing yet
        {0, 60, {0, 72}},     // the other half: one notch back
        {120, 0, {0, 72}},    // a notch back across: already at the left
        {-120, 120, {72, 0}}, // a notch forward across, and one back down the other way
        {-40, 0, {96, 0}},    // a third of a notch across, a touchpad's stroke: one line
    };
    for (const Case& c : cases) {
        Proxy().OnScrollWheel({}, c.dx, c.dy, 0, false, 0);
        EXPECT_EQ(Position(), c.expected) << c.dx << "," << c.dy;
    }

    // The position must stay where the last case left it. Had the notch been accepted, y would
    // have gone from 0 to 72.
    runtime->SetRunning(true);
    Proxy().OnScrollWheel({}, 0, -120, 0, false, 0);
    EXPECT_EQ(Position(), (CoordPoint{96, 0})) << "not while a script runs";
}

TEST_F(ProxyTest, AnOpenDropDownTakesTheWheel) {
    // The qualified name calls the engine model's own accessor. The cast then checks that the
    // object is of the program's type, which the steps below use.
    auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
    ASSERT_NE(active, nullptr);
    ASSERT_FALSE(active->Enter(1, Quarn::KTSerialKey<9>(uint64_t{1})).IsError());
    // Sets the open state directly, so no drop-down list has to be shown for the test.
    active->SetFlag(Quarn::ActiveObjectBase::kPopupOpenFlag, true);
    // In list view a notch would normally scroll the document, and the small window leaves it room
    // to. An unchanged position therefore shows that the drop-down took the wheel.
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    ShowSmallWindow();
    Proxy().OnScrollWheel({}, 0, -120, 0, false, 0);
    EXPECT_EQ(Position(), (CoordPoint{0, 0}));
    Proxy().ForwardToActiveObject(false, false);
    EXPECT_FALSE(active->HasFlag(Quarn::ActiveObjectBase::kPopupOpenFlag));
}

// Two questions are kept apart here: whether the user may act, and whether drawing is held back. A
// running script affects both, but each has its own exceptions.
TEST_F(ProxyTest, TheUserGateAndSuspension) {
    EXPECT_TRUE(Proxy().CanUserAct());
    EXPECT_TRUE(Proxy().BeginUserAction());
    EXPECT_FALSE(Proxy().IsViewUpdateSuspended());

    runtime->SetRunning(true);
    EXPECT_FALSE(Proxy().CanUserAct());
    EXPECT_FALSE(Proxy().BeginUserAction());
    // The step opens the gate while the script is still marked as running, and the display stays
    // held all the same. Permission to act does not bring redrawing with it.
    runtime->SetCurrentStep(31, 0);
    EXPECT_TRUE(Proxy().BeginUserAction()) << "the one step during which the user may act";
    EXPECT_TRUE(Proxy().IsViewUpdateSuspended()) << "a running script holds the display";
    runtime->SetWindowFrozen(true);
    EXPECT_FALSE(Proxy().IsViewUpdateSuspended());
    runtime->SetWindowFrozen(false);
    window->Quarn::OVWindowModel::RefreshWindow(false, false, false);
    EXPECT_FALSE(Proxy().IsViewUpdateSuspended()) << "the engine asked for a redraw";
    // The redraw request outlives the call that made it, so it is withdrawn here to keep it from
    // affecting the later checks.
    window->ClearRedrawFlag();
    runtime->SetCurrentStep(0, 0);
    runtime->SetRunning(false);
    runtime->SetQueued(true);
    EXPECT_FALSE(Proxy().CanUserAct());
    runtime->SetQueued(false);

    // No script state is set at this point, so the suspension can come only from the window's own
    // counter. The resume below balances it.
    window->SuspendUpdates();
    EXPECT_TRUE(Proxy().IsViewUpdateSuspended()) << "the counter comes first";
    window->ResumeUpdates();
}

TEST_F(ProxyTest, GutterWidthAndRulersFollowTheView) {
    struct Case {
        int32_t style;
        double gutter;
    };
    // Goes through the view styles by number and expects a different gutter for each. The cast to
    // Coord makes the comparison use the same type the window returns.
    for (const Case& c : {Case{0, 4}, Case{1, 3}, Case{2, 23}}) {
        ASSERT_FALSE(window->SetViewStyle(c.style).IsError());
        EXPECT_EQ(Proxy().GetGutterWidth(), Quarn::Coord(c.gutter)) << c.style;
    }
    // The flag alone is not enough: set outside layout mode it shows no rulers, and the same flag
    // takes effect once the mode changes.
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, true);
    EXPECT_FALSE(Proxy().AreRulersShown());
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    EXPECT_TRUE(Proxy().AreRulersShown());
    EXPECT_TRUE(Proxy().AreLayoutRulersShown());
}

TEST_F(ProxyTest, TextNoOneTakesIsReportedOnceAtTheCompositionsEnd) {
    const size_t alerts = ErrorAlerts();
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    // A composition is a sequence of begin, insert and end. Unclaimed text is not judged until the
    // end, which returns false and raises the alert.
    Proxy().BeginComposition();
    Proxy().InsertText({u"x", true});
    EXPECT_FALSE(Proxy().EndComposition());
    EXPECT_EQ(ErrorAlerts(), alerts + 1);
    // A second end finds nothing left to report. It still returns false, but the alert count must
    // not grow.
    EXPECT_FALSE(Proxy().EndComposition());
    EXPECT_EQ(ErrorAlerts(), alerts + 1);
}

TEST_F(ProxyTest, KeyKindsOfThePlatform) {
    // The kind, and the number the windows' key rules give the key (-1: none).
    struct Case {
        ViewEvent event;
        int32_t kind;
        int32_t number;
    };
    // With a virtual key of 0 the character decides: 9 gives the same kind as Tab, 127 the same as
    // Delete, and neither key nor character gives 1. Function keys share one kind and are told
    // apart by number, 20 plus their place after F1: the key at VK_F1 + 18 gets 38, and the next
    // one has the kind but no number.
    const Case cases[] = {
        {Key(0, 0, u'a'), 0, 0},
        {Key(0), 1, 1},
        {Key(VK_PRIOR), 2, 2},
        {Key(VK_NEXT), 3, 3},
        {Key(VK_END), 4, 4},
        {Key(VK_HOME), 5, 5},
        {Key(VK_LEFT), 6, 6},
        {Key(VK_DOWN), 9, 9},
        {Key(VK_INSERT), 10, 10},
        {Key(VK_DELETE), 11, 11},
        {Key(VK_BACK), 12, 12},
        {Key(VK_CLEAR), 13, 13},
        {Key(VK_ESCAPE), 14, 14},
        {Key(0, 0, 10), 15, 15},
        {Key(VK_RETURN), 16, 16},
        {Key(VK_TAB), 17, 17},
        {Key(0, 0, u' '), 18, 18},
        {Key(VK_SPACE), 18, 18},
        {Key(0, 0, 9), 17, 17},
        {Key(0, 0, 127), 11, 11},
        {Key(VK_HELP), 19, 19},
        {Key(VK_F1), kKeyFunction, 20},
        {Key(VK_F1 + 1), kKeyFunction, 21},
        {Key(VK_F1 + 18), kKeyFunction, 38},
        {Key(VK_F1 + 19), kKeyFunction, -1},
        {Key(VK_PAUSE), kKeyPause, -1},
        {Key(VK_SHIFT), kKeyModifier, -1},
    };
    for (const Case& c : cases) {
        const std::string key = std::to_string(c.event.virtualKey) + " " + std::to_string(int(c.event.character));
        EXPECT_EQ(XGetKeyDownType(c.event), c.kind) << key;
        EXPECT_EQ(XGetKeyDownNumber(c.event), c.number) << key;
        // Keys numbered -1 cannot be turned back from a number, so the return trip is skipped for
        // them.
        if (c.number < 0) continue;
        // Several events may share a number, as Tab and character 9 share 17, so the way back
        // restores the kind and the function key, not the event itself.
        const XKeyKindNumber back = XKeyKindOfNumber(c.number);
        EXPECT_EQ(back.kind, c.kind) << key;
        EXPECT_EQ(back.functionKey, XGetFunctionKeyNumber(c.event)) << key;
    }
    // 39 is one past the highest function key number, 38, and must be refused rather than taken
    // for another function key.
    EXPECT_EQ(XKeyKindOfNumber(39).number, -1);
}

TEST_F(ProxyTest, KeysTheWindowSwallowsPassesOnOrLeavesToTheMenus) {
    // A running script makes every key that reaches the general dispatch beep.
    enum Outcome { kSwallowed, kDispatched, kNotHandled };
    struct Case {
        ViewEvent event;
        Outcome outcome;
    };
    const uint64_t alt = ViewEvent::kAlt;
    const uint64_t control = ViewEvent::kControl;
    // The modifier matters as much as the key. Backspace is swallowed with Control but dispatched
    // with Alt, Insert is dispatched alone but left to the menus with Alt, and Control+F2 is
    // dispatched where Control+F1 is not.
    const Case cases[] = {
        {Key(VK_LEFT, alt), kSwallowed},
        {Key(VK_DOWN, alt), kSwallowed},
        {Key(VK_DELETE, alt), kSwallowed},
        {Key(VK_CLEAR, alt), kSwallowed},
        {Key(VK_TAB, alt), kSwallowed},
        {Key(VK_SPACE, alt, u' '), kSwallowed},
        {Key(VK_BACK, control), kSwallowed},
        {Key(VK_LEFT, control), kDispatched},
        {Key(VK_TAB, control), kDispatched},
        {Key(VK_BACK, alt), kDispatched},
        {Key(VK_DELETE, control), kDispatched},
        {Key('A', control, u'a'), kDispatched},
        {Key('A', alt, u'a'), kDispatched},
        {Key(VK_END, control), kDispatched},
        {Key(VK_HOME, alt), kDispatched},
        {Key(0, alt, 10), kDispatched},
        {Key(VK_RETURN, control), kDispatched},
        {Key(VK_F1 + 1, control), kDispatched},
        {Key(VK_ESCAPE, control), kDispatched},
        {Key(VK_INSERT), kDispatched},
        {Key(VK_F1 + 4), kDispatched},
        {Key(0, control), kNotHandled},
        {Key(VK_INSERT, alt), kNotHandled},
        {Key(VK_HELP, control), kNotHandled},
        {Key(VK_F1, control), kNotHandled},
        {Key(VK_F1 + 2, alt), kNotHandled},
        {Key(VK_PAUSE, control), kNotHandled},
    };
    ShowSmallWindow();
    const CoordPoint middle{40, 60};
    // From the middle a scroll in any direction would show, whereas at the top left a step left or
    // up would go unnoticed.
    Scroller().ScrollTo(middle);
    ASSERT_EQ(Position(), middle);
    runtime->SetRunning(true);
    for (const Case& c : cases) {
        XSound::ResetBeepCount();
        EXPECT_EQ(Proxy().OnKeyDown(c.event), c.outcome != kNotHandled) << c.event.virtualKey << " " << c.event.modifiers;
        EXPECT_EQ(XSound::GetBeepCount(), c.outcome == kDispatched ? 1 : 0) << c.event.virtualKey << " " << c.event.modifiers;
        // Checked for every outcome: even the arrow, Home and End keys must not scroll while the
        // script runs.
        EXPECT_EQ(Position(), middle) << c.event.virtualKey;
    }
    runtime->SetRunning(false);
}

TEST_F(ProxyTest, WindowsAreFoundByKindAndTheNextVisibleOne) {
    XMLWindow* platform = window->GetXMLWindow();
    // With true the lookup accepts just a document window's own platform window. With false it may
    // also go through a file, as the file window further down shows.
    EXPECT_EQ(WindowModelFromXMLWindow(platform, true), window);
    EXPECT_EQ(WindowModelFromHWND(window->GetPlatformWindow()), window);
    EXPECT_EQ(FileUserFromXMLWindow(platform), &window->GetFileUser());
    EXPECT_EQ(WindowModelFromXMLWindow(nullptr, false), nullptr);
    EXPECT_EQ(WindowModelFromHWND(reinterpret_cast<HWND>(uintptr_t{0x7fff0001})), nullptr) << "not a window";
    EXPECT_EQ(WindowModelFromHWND(AfxGetMainWnd()->GetSafeHwnd()), nullptr) << "not a document window";

    // A window that belongs to a file (kinds 20011 to 20014) leads to the file's default window.
    XMLWindow* fileWindow = XMLWindow::GetWindowPtr(AfxGetMainWnd()->GetSafeHwnd());
    ASSERT_NE(fileWindow, nullptr);
    // The main window is borrowed to play a file's window. Its kind and reference value are kept
    // and put back below, since otherwise later lookups would take it for a window of this file.
    const int kind = fileWindow->GetWindowKind();
    void* refCon = fileWindow->GetRefCon();
    fileWindow->SetWindowKind(20012);
    // The kind tells the lookup how to read the reference value, so the two are changed together:
    // for kind 20012 it is read as the file user.
    fileWindow->SetRefCon(&window->GetFileUser());
    EXPECT_EQ(FileUserFromXMLWindow(fileWindow), &window->GetFileUser());
    EXPECT_EQ(WindowModelFromXMLWindow(fileWindow, false), window->GetFileUser().GetDefaultWindow());
    EXPECT_EQ(WindowModelFromXMLWindow(fileWindow, true), nullptr);
    fileWindow->SetWindowKind(kind);
    fileWindow->SetRefCon(refCon);

    EXPECT_EQ(window->FindNextVisibleWindow(), nullptr);
    Quarn::OVFileUser& file = window->GetFileUser();
    auto* second = dynamic_cast<OVDocWindow*>(
        file.GetSession().OpenWindow(file, nullptr, nullptr, nullptr, false, true, Quarn::KUnknown, 0));
    auto* third = dynamic_cast<OVDocWindow*>(
        file.GetSession().OpenWindow(file, nullptr, nullptr, nullptr, false, true, Quarn::KUnknown, 0));
    ASSERT_NE(third, nullptr);
    // Minimizing the third window leaves the second as the one candidate. Once that is hidden too
    // the search finds nothing, and it does not fall back to the window it started from.
    third->MinimizeWindow();
    EXPECT_EQ(window->FindNextVisibleWindow(), second);
    second->HideWindow();
    EXPECT_EQ(window->FindNextVisibleWindow(), nullptr);
    // Requires just that the search does not return its own starting window, and leaves open which
    // other window it finds.
    EXPECT_NE(third->FindNextVisibleWindow(), third);
}

TEST_F(ProxyTest, ViewPartControllersFollowTheModeAndView) {
    DocViewController* doc = window->GetDocViewController();
    ASSERT_NE(doc, nullptr);
    using Quarn::DataEntryView;
    using Quarn::LayoutPart;
    struct Case {
        int32_t mode;
        int32_t view;
        int32_t kind;
        // The controllers are of different classes, so they are compared through their common
        // base. A null pointer means that no controller answers for that part.
        OVContentViewController* expected;
    };
    // In layout mode the document controller answers for the parts listed, even those that have
    // controllers of their own in browse or find mode. In form view the header and footer belong
    // to the document, while the navigation parts keep their own controllers; list and table view
    // give the header separate ones.
    const Case cases[] = {
        {DataEntryView::kBrowseMode, DataEntryView::kFormView, LayoutPart::kHeaderPart, doc},
        {DataEntryView::kBrowseMode, DataEntryView::kFormView, LayoutPart::kFooterPart, doc},
        {DataEntryView::kBrowseMode, DataEntryView::kFormView, LayoutPart::kBodyPart, doc},
        {DataEntryView::kBrowseMode, DataEntryView::kFormView, OVDocWindow::kColumnHeaderPartKind, doc},
        {DataEntryView::kFindMode, DataEntryView::kFormView, LayoutPart::kTopNavPart, doc->GetTopNavPartController()},
        {DataEntryView::kBrowseMode, DataEntryView::kFormView, LayoutPart::kBottomNavPart,
         doc->GetBottomNavPartController()},
        {DataEntryView::kBrowseMode, DataEntryView::kListView, LayoutPart::kHeaderPart, doc->GetHeaderController()},
        {DataEntryView::kBrowseMode, DataEntryView::kListView, LayoutPart::kFooterPart, doc->GetFooterController()},
        // Table view draws no column-header cells, so none answers for them.
        {DataEntryView::kBrowseMode, DataEntryView::kListView, OVDocWindow::kColumnHeaderPartKind, nullptr},
        {DataEntryView::kFindMode, DataEntryView::kTableView, LayoutPart::kHeaderPart,
         doc->GetTableHeaderController()},
        {DataEntryView::kLayoutMode, DataEntryView::kListView, LayoutPart::kHeaderPart, doc},
        {DataEntryView::kLayoutMode, DataEntryView::kFormView, LayoutPart::kTopNavPart, doc},
    };
    for (const Case& c : cases) {
        // Both style and mode are set for each case, so none relies on what the one before it
        // left.
        ASSERT_FALSE(window->SetViewStyle(c.view).IsError());
        ASSERT_FALSE(window->SetUserMode(c.mode, false, false).IsError());
        EXPECT_EQ(window->GetViewPartController(c.kind), c.expected) << c.mode << " " << c.view << " " << c.kind;
    }

    // An object is answered for by the view part of the part it lies in; one in no part by none.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode, false, false).IsError());
    // The loop ended in layout mode and form view, where the document controller would answer for
    // the header. Browse mode with list view brings back a separate header controller to tell
    // apart.
    ASSERT_FALSE(window->SetViewStyle(DataEntryView::kListView).IsError());
    Quarn::OVLayout& layout = *window->GetLayout();
    const Quarn::LayoutObject& title = *layout.GetObjectStore().GetAt(0);
    // Confirms that the first object really lies in the header. If the sample layout changes, the
    // test stops here instead of failing on the controller.
    ASSERT_EQ(layout.GetPartList().GetPart(layout.FindPart(title))->GetType(), LayoutPart::kHeaderPart);
    EXPECT_EQ(window->GetViewPartControllerForObject(title), doc->GetHeaderController());
    // Placed 100 units below the end of the layout, so that no part contains it.
    const Quarn::LayoutObject& below = layout.AddTextObject(u"below", {10, layout.GetLayoutHeight() + 100, 50, 20});
    EXPECT_EQ(window->GetViewPartControllerForObject(below), nullptr);
}

TEST_F(ProxyTest, ContentViewsHandInputAndTheWheelToTheirWindow) {
    // The view is reference counted and in no parent, so the test holds it itself and gives it up
    // with Release at the end.
    auto* view = new CVContentView;
    ViewEvent wheel;
    wheel.kind = ViewEvent::Kind::ScrollWheel;
    wheel.wheelDelta = {0, -240};

    // Without a window: neutral answers, and the wheel goes on up.
    Quarn::unistring text = u"left over";
    EXPECT_EQ(view->GetTextContentInRange(text, 0, 4), 0);
    EXPECT_TRUE(text.empty());
    Quarn::CoordRect bounds{1, 2, 3, 4};
    view->GetRectForFirstLineInCharacterRange(bounds);
    EXPECT_EQ(bounds, Quarn::CoordRect{});
    EXPECT_FALSE(view->TextEditingIsAvailable());
    // False lets the event travel on to the views above; once a window is set, the same event
    // returns true.
    EXPECT_FALSE(view->OnScrollWheel(wheel));
    EXPECT_FALSE(view->OnMouseDown(ViewEvent{}));
    EXPECT_EQ(XSound::GetBeepCount(), 0);

    // With one, the wheel is the window's: two notches, two records on.
    view->SetTextInputTarget(window, nullptr);
    Quarn::DBRecordCursor* cursor = window->GetCursor();
    ASSERT_NE(cursor, nullptr);
    ASSERT_GE(window->GetRowSet()->GetRowCount(), 3u);
    ASSERT_EQ(cursor->GetRowOffset(), 1u);
    EXPECT_TRUE(view->OnScrollWheel(wheel));
    EXPECT_EQ(cursor->GetRowOffset(), 3u);
    EXPECT_FALSE(view->OnMouseDown(ViewEvent{})) << "the click goes on to the views above";
    EXPECT_EQ(XSound::GetBeepCount(), 0);

    // A script holds the window: a click beeps and the wheel moves nothing.
    runtime->SetQueued(true);
    // The beep does not consume the click: the result is false with or without a script, and the
    // count is what changes.
    EXPECT_FALSE(view->OnMouseDown(ViewEvent{}));
    EXPECT_EQ(XSound::GetBeepCount(), 1);
    // The wheel is still taken, so it does not pass to the views above, but the cursor stays on
    // row 3.
    EXPECT_TRUE(view->OnScrollWheel(wheel));
    EXPECT_EQ(cursor->GetRowOffset(), 3u);
    runtime->SetQueued(false);
    view->Release();
}
