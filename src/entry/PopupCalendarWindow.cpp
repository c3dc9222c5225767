/*
 * Shows a month calendar for a date or timestamp field and writes the chosen day into it. Show
 * builds and places the windows; while they are up, MyMonthCalCtrl offers key presses to
 * HandleDropDownKey and characters to TypeIntoField before the control sees them. Closing takes
 * two steps: RequestClose records the decision and sets a flag on the active object, and input
 * arriving after that is queued in mPendingInput for the field. CommitSelection writes the day
 * unless the close was a cancel or mTyped says the field already holds what the user typed.
 */
#include "entry/PopupCalendarWindow.h"

#include "dbcore/DBData.h"
#include "entry/ActiveObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/CWinKeyDownEvent.h"
#include "platkit/XKeyDown.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxApp.h"
#include "win/AfxFrameWnd.h"
#include "win/WinKeyState.h"

#include <utility>

namespace {

using Quarn::DBData;

constexpr int64_t kSecondsPerDay = 86400;

HWND MainClientWindow() {
    const auto* frame = dynamic_cast<const CMDIFrameWnd*>(AfxGetMainWnd());
    return frame ? frame->m_hWndMDIClient : nullptr;
}

bool IsKeyDown(int key) {
    return GetKeyState(key) < 0;
}

bool IsTriggerPaused() {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    return runtime && runtime->IsTriggerAutoPaused();
}

/// The placement rule's justification for the text's alignment: 3 right, 2 centred.
int32_t JustificationOf(const ActiveObject& active) {
    const XInteractiveText* text = active.GetInteractiveText();
    if (!text) return 0;
    if (text->GetAlignment() == XText::kAlignRight) return 3;
    if (text->GetAlignment() == XText::kAlignCenter) return 2;
    return 0;
}

} // namespace

// A key press and the character it produces arrive as separate messages, hence the two tests. A
// message the owner handles does not reach the control.
LRESULT MyMonthCalCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && mOwner.HandleDropDownKey(message, wParam, lParam)) return 0;
    if (message == WM_CHAR && mOwner.TypeIntoField(wParam)) return 0;
    return CMonthCalCtrl::WindowProc(message, wParam, lParam);
}

PopupCalendarWindow::PopupCalendarWindow(ActiveObject& active) : mActive(active), mCalendar(*this) {
    ReadDay(active.GetTextObj(), mOpeningDays, mOpeningSeconds);
}

// Days 0 and seconds -1 mean there is no usable value. Day numbers start at 1, so a stamp of 90000
// gives day 2 and 3600 seconds; a date field leaves the seconds at -1.
void PopupCalendarWindow::ReadDay(const Quarn::unistring& text, int32_t& days, int64_t& seconds) const {
    days = 0;
    seconds = -1;
    DBData value;
    if (mActive.GetFieldDataType() == DBData::kTypeTimestamp) {
        if (!value.SetAsText(text, DBData::kTypeTimestamp).IsError() && !value.IsEmpty()) {
            const int64_t stamp = value.GetAsTimestamp();
            days = int32_t(stamp / kSecondsPerDay + 1);
            seconds = stamp % kSecondsPerDay;
        }
    } else if (!value.SetAsText(text, DBData::kTypeDate).IsError() && !value.IsEmpty()) {
        days = value.GetAsDate();
    }
}

PopupCalendarWindow::~PopupCalendarWindow() {
    Hide(false);
}

void PopupCalendarWindow::Show(const Quarn::CoordRect& anchor, bool) {
    const HWND client = MainClientWindow();
    // The window starts hidden at a provisional size, as the real one is known only once the
    // calendar exists.
    if (!client || !CreateEx(0, nullptr, u"", WS_CHILD | WS_BORDER, 0, 0, 200, 200, client, nullptr)) return;
    // A failure from here on tears down whatever has been created and leaves mShown false.
    const auto fail = [this] { Hide(false); };
    if (!mCalendar.Create(WS_CHILD | WS_VISIBLE, POINT{0, 0}, this, kCalendarId)) return fail();
    if (mCalendar.GetCalendarID() != kJapaneseCalendar) {
        SYSTEMTIME first;
        first.wYear = kFirstYear, first.wMonth = 1, first.wDay = 1;
        SYSTEMTIME last;
        last.wYear = kLastYear, last.wMonth = 12, last.wDay = 31;
        if (!mCalendar.SetRange(&first, &last)) return fail();
    }
    RECT size{};
    if (!mCalendar.GetMinReqRect(&size)) return fail();
    const int todayWidth = mCalendar.GetMaxTodayWidth();
    // The line with today's date may need more room than the month grid, so the wider of the two
    // counts.
    if (size.right - size.left < todayWidth) {
        size.right = size.left + todayWidth;
        ::MoveWindow(mCalendar.GetSafeHwnd(), size.left, size.top, size.right - size.left, size.bottom - size.top,
                     TRUE);
    }
    RECT screenAnchor{};
    RECT monitor{};
    if (!mActive.MapAnchorToScreen(anchor, screenAnchor, monitor)) return fail();
    const RECT area = ClipToMainClientArea(monitor);
    RECT placed = ComputePlacement(size, area, screenAnchor, JustificationOf(mActive), 1, 0);
    // The placement is worked out in screen coordinates, but a child window is positioned in its
    // parent's client coordinates.
    POINT topLeft{placed.left, placed.top};
    ::ScreenToClient(client, &topLeft);
    ::SetWindowPos(m_hWnd, nullptr, topLeft.x, topLeft.y, placed.right - placed.left, placed.bottom - placed.top,
                   SWP_NOZORDER);
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::BringWindowToTop(m_hWnd);
    ::SetFocus(mCalendar.GetSafeHwnd());
    mShown = true;
}

void PopupCalendarWindow::Hide(bool) {
    // The handle tests let Hide run again on windows already gone, as when the destructor follows
    // an earlier Hide.
    if (mCalendar.GetSafeHwnd()) mCalendar.DestroyWindow();
    if (m_hWnd) DestroyWindow();
    mShown = false;
}

void PopupCalendarWindow::Refresh() {
    // A field without a readable day, or a year outside the range, leaves the calendar's selection
    // as it is.
    if (mOpeningDays <= 0) return;
    const SYSTEMTIME day = Win::DaysToSystemTime(mOpeningDays);
    if (day.wYear < kFirstYear || day.wYear > kLastYear) return;
    (void)mCalendar.SetCurSel(day);
}

bool PopupCalendarWindow::CommitSelection() {
    // What the user typed is the field's value (or criterion) as typed; the
    // calendar only showed it, and writing its day again would repeat it.
    if (mCancel || mTyped) return true;
    SYSTEMTIME selected;
    if (mCalendar.GetSafeHwnd() && mCalendar.GetCurSel(selected))
        CommitDate(selected.wYear, selected.wMonth, selected.wDay);
    else
        CommitDate(-1, -1, -1);
    return true;
}

void PopupCalendarWindow::CommitDate(int32_t year, int32_t month, int32_t day) {
    // No selection (or a day that does not exist) leaves the field as it is.
    const int32_t days = DBData::DateToDays(year, month, day);
    if (days == 0) return;
    // A find request gets a plain date even in a timestamp field.
    const bool findMode = mActive.GetWindow().GetUserMode() == Quarn::OVWindowModel::kFindMode;
    DBData value;
    if (mActive.GetFieldDataType() == DBData::kTypeTimestamp && !findMode) {
        int64_t seconds = mOpeningSeconds;
        // The time the field opened with is kept and only the day changes. Without one, the
        // current time of day is used: 01:02:03 gives 3723.
        if (mOpeningDays <= 0 || seconds < 0) {
            SYSTEMTIME now;
            GetLocalTime(&now);
            seconds = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
        }
        // The reverse of ReadDay: day 2 with 3600 seconds gives 90000.
        value.SetAsTimestamp(int64_t(days - 1) * kSecondsPerDay + seconds);
    } else {
        value.SetAsDate(days);
    }
    const Quarn::unistring text = value.GetAsText();
    if (text.empty()) return;
    Quarn::DBError error = mActive.BeginModify();
    if (!error.IsError()) {
        // The day is the field's value; in a find request it goes where the
        // caret is, after any operator typed there.
        if (!findMode) error = mActive.SelectTextRange(0, int32_t(mActive.GetTextObj().size()));
        if (!error.IsError()) error = mActive.InsertData(text);
        // EndModify runs even after a failed insertion, to match BeginModify. The earlier error is
        // the one reported.
        const Quarn::DBError ended = mActive.EndModify();
        if (!error.IsError()) error = ended;
    }
    if (error.IsError()) ReportError(error);
}

void PopupCalendarWindow::RequestClose(bool cancel) {
    // While a trigger is paused the request is refused and nothing is recorded, so a later one
    // still counts as the first.
    if (IsTriggerPaused()) {
        XSound::SysBeep(1);
        return;
    }
    // The first close asked decides; keys after it are the field's.
    if (mClosePending) return;
    mCancel = cancel;
    mClosePending = true;
    // Nothing is destroyed here, because the request can come from inside the calendar's own
    // message handling.
    mActive.SetFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag, true);
}

void PopupCalendarWindow::KeepForField(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsTriggerPaused()) return;
    DropDownInput input;
    input.key = std::make_unique<CWinKeyDownEvent>(message, wParam, lParam);
    mPendingInput.push_back(std::move(input));
}

bool PopupCalendarWindow::HandleDropDownKey(UINT message, WPARAM wParam, LPARAM lParam) {
    ViewEvent event{ViewEvent::Kind::KeyDown};
    event.virtualKey = uint32_t(wParam);
    const XKeyDownType type = XGetKeyDownType(event);
    // A fast typist's keys reach the calendar until its close at idle: they
    // are the field's, every one of them, in order.
    if (mClosePending) {
        KeepForField(message, wParam, lParam);
        return true;
    }
    const auto keep = [&] { KeepForField(message, wParam, lParam); };
    switch (type) {
    case kKeyInsert:
    case kKeyReturn:
        // Return moves to the next object and Shift-Return to the previous one; with Control or
        // Alt held, mExitMove keeps its value. In either case the day is then committed.
        if (!IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU))
            mExitMove = IsKeyDown(VK_SHIFT) ? kPopupPreviousObject : kPopupNextObject;
        [[fallthrough]];
    case kKeyEnter:
        RequestClose(false);
        return true;
    case kKeyForwardDelete:
    case kKeyBackspace:
    case kKeyClear:
        // The key is meant for the field's text, so it is queued and the close is a cancel: a day
        // written now would replace the text it should edit.
        keep();
        RequestClose(true);
        return true;
    case kKeyEscape:
        RequestClose(true);
        return true;
    case kKeyTab: {
        const Quarn::FieldLayoutObject* field = mActive.GetFieldLayoutObj();
        // Tab closes without writing the day and is passed on only to a field with kTabMovesFlag.
        if (field && field->HasFieldFlag(Quarn::FieldLayoutObject::kTabMovesFlag)) keep();
        RequestClose(true);
        return true;
    }
    // Other keys, such as the arrows, go on to the control.
    default:
        return false;
    }
}

bool PopupCalendarWindow::TypeIntoField(WPARAM character) {
    const char16_t unit = char16_t(character);
    // Control characters come from keys the key protocol has seen already.
    if (unit < 0x20 || unit == 0x7F) return false;
    Quarn::unistring typed;
    // The held half is taken out whatever follows, so it can pair only with the very next unit.
    // U+1F600 arrives as D83D, which is held, and DE00, which completes it; a second half without
    // a first is dropped.
    const char16_t held = std::exchange(mHeldHighSurrogate, 0);
    if (unit >= 0xD800 && unit < 0xDC00) {
        mHeldHighSurrogate = unit;
        return true;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (!held) return true;
        typed.push_back(held);
    }
    typed.push_back(unit);
    if (mClosePending) {
        if (IsTriggerPaused()) return true;
        // Text joins the last entry if that is text too. After a key it starts a new entry, which
        // keeps the order of typing.
        if (!mPendingInput.empty() && !mPendingInput.back().key)
            mPendingInput.back().text += typed;
        else
            mPendingInput.push_back(DropDownInput{nullptr, typed});
        return true;
    }
    // Text the field refuses leaves mTyped as it was, so it does not stop the calendar's day from
    // being written.
    if (!mActive.TypeFromDropDown(typed)) return true;
    mTyped = true;
    FollowFieldText();
    return true;
}

void PopupCalendarWindow::FollowFieldText() {
    int32_t days = 0;
    int64_t seconds = -1;
    ReadDay(mActive.GetTextObj(), days, seconds);
    // Text that does not read as a date yet leaves the calendar where it is.
    if (days <= 0) return;
    const SYSTEMTIME day = Win::DaysToSystemTime(days);
    if (day.wYear < kFirstYear || day.wYear > kLastYear) return;
    (void)mCalendar.SetCurSel(day);
    if (mCalendar.GetSafeHwnd()) ::InvalidateRect(mCalendar.GetSafeHwnd(), nullptr, TRUE);
}

void PopupCalendarWindow::OnDaySelected() {
    // Cleared so that CommitSelection writes the chosen day even if the user had typed into the
    // field before.
    mTyped = false;
    mExitMove = IsKeyDown(VK_MENU) ? kPopupStay : kPopupNextObject;
    RequestClose(false);
}

LRESULT PopupCalendarWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // A definite choice of a day closes the calendar; a mere change of selection below is
        // noted and passed on to the base class.
        if (header->idFrom == kCalendarId && header->code == MCN_SELECT) {
            OnDaySelected();
            return 0;
        }
        // A day chosen with the calendar's own keys is the one to write again.
        if (header->idFrom == kCalendarId && header->code == MCN_SELCHANGE) mTyped = false;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
