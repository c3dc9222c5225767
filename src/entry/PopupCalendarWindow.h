#pragma once

#include "basekit/unistring.h"
#include "entry/PopupWindow.h"
#include "win/AfxMonthCal.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ActiveObject;
class PopupCalendarWindow;

/// The calendar control of the drop-down calendar: its keys go to the
/// drop-down's key protocol first.
class MyMonthCalCtrl : public CMonthCalCtrl {
public:
    explicit MyMonthCalCtrl(PopupCalendarWindow& owner) : mOwner(owner) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    PopupCalendarWindow& mOwner;
};

/// The drop-down calendar of a date or timestamp field: a month calendar
/// under the field that writes the chosen day into it.
class PopupCalendarWindow : public CWnd, public PopupWindow {
public:
    /// The control's id, as its notifications name it.
    static constexpr UINT kCalendarId = 100;
    /// The first and last days the calendar offers.
    static constexpr int kFirstYear = 1601;
    static constexpr int kLastYear = 4000;
    /// The Japanese era calendar, which has a range of its own.
    static constexpr int kJapaneseCalendar = 3;

    explicit PopupCalendarWindow(ActiveObject& active);
    ~PopupCalendarWindow() override;

    void Show(const Quarn::CoordRect& anchor, bool activate) override;
    /// Destroys the control and the window.
    void Hide(bool flag) override;
    bool IsBusy() const override { return false; }
    /// Selects the field's day, when it is one the calendar offers.
    void Refresh() override;
    /// Writes the selected day, unless the window closes cancelled.
    bool CommitSelection() override;
    int32_t GetExitMove() const override { return mExitMove; }
    std::vector<DropDownInput> TakePendingInput() override { return std::exchange(mPendingInput, {}); }
    bool IsVisible() const override { return mShown; }
    void SetExitMove(const int32_t& move) override { mExitMove = move; }
    /// The calendar control draws its own days as they change.
    void Redraw(int32_t, int32_t) override {}

    /// Writes the day (-1s for none) as the field's text, with the time of
    /// day a timestamp field keeps. A day that does not exist writes nothing.
    void CommitDate(int32_t year, int32_t month, int32_t day);
    /// Asks the active object to close the window at its idle pass; while a
    /// trigger is paused it only beeps.
    void RequestClose(bool cancel);
    /// The drop-down key protocol; true when the key was taken. Once the
    /// window has asked to close, every key is kept for the field.
    bool HandleDropDownKey(UINT message, WPARAM wParam, LPARAM lParam);
    /// A character typed while the calendar has the keyboard goes into the
    /// field, and the calendar shows the day the field's text names; true
    /// when the character was the field's (control characters are not).
    /// Once the window has asked to close it is kept for the field instead,
    /// behind the keys that came before it.
    bool TypeIntoField(WPARAM character);
    /// Shows the day the field's text names, when it names one the calendar offers.
    void FollowFieldText();
    CMonthCalCtrl& GetCalendar() { return mCalendar; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    /// Keeps a key-down for the field, unless a paused trigger holds the keys.
    void KeepForField(UINT message, WPARAM wParam, LPARAM lParam);
    /// The day selected with the mouse: commit, and move on unless Alt is held.
    void OnDaySelected();
    /// The day a field's text names (days from the calendar's epoch) and its
    /// time of day in seconds (-1 without one); 0 days when it names none.
    void ReadDay(const Quarn::unistring& text, int32_t& days, int64_t& seconds) const;

    ActiveObject& mActive;
    MyMonthCalCtrl mCalendar;
    /// The field's value when the window opened: its day, 0 when it holds
    /// none, and its time of day in seconds (-1 without one).
    int32_t mOpeningDays{0};
    int64_t mOpeningSeconds{-1};
    bool mCancel{false};
    /// The user typed into the field since the calendar's own day was last
    /// chosen: the text typed stands, and closing writes no day over it.
    bool mTyped{false};
    /// The first half of a character beyond U+FFFF, waiting for its second.
    char16_t mHeldHighSurrogate{0};
    int32_t mExitMove{kPopupStay};
    /// Asked to close at the active object's idle pass; not yet closed.
    bool mClosePending{false};
    std::vector<DropDownInput> mPendingInput;
    bool mShown{false};
};
