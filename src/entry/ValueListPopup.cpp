/*
 * Shows a field's value list as a drop-down inside the main window's MDI client area and turns
 * keys and clicks into a choice. Show builds the list model, reckons the row height, places and
 * creates the popup with its list control, and then makes it visible. The control handles
 * selection and drawing itself and reports other keys and clicks to its owner. The owner does not
 * close the list on the spot: it sets a flag on the active object for the idle pass. Input that
 * arrives before that close is queued in order for the field.
 */
#include "entry/ValueListPopup.h"

#include "constants/SharedConstants.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBValueListCatalog.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/CWinKeyDownEvent.h"
#include "platkit/XKeyDown.h"
#include "platkit/XSound.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/IImage.h"
#include "viewkit/IView.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxApp.h"
#include "win/AfxFrameWnd.h"
#include "win/WinGdi.h"
#include "win/WinKeyState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int32_t kFieldTextTable = 129;
constexpr int32_t kOtherValueText = 68;
constexpr int32_t kProgramTextTable = 329;
constexpr int32_t kEditValuesText = 878;
constexpr int32_t kShowAllText = 879;
/// Field options the drop-down reads: an other-value row, replaying Tab, an edit-values row.
constexpr uint32_t kOtherValueFieldFlag = Quarn::FieldLayoutObject::kOtherValueFlag;
constexpr uint32_t kEditValuesFieldFlag = Quarn::FieldLayoutObject::kEditValuesFlag;
constexpr uint32_t kReplayTabFieldFlag = 32;
/// The fewest rows a list shows, and the least height a row counts for when
/// the rows that fit the area are reckoned.
constexpr int32_t kLeastRows = 5;
constexpr int32_t kLeastRowHeightForCount = 60;
// Shared by both sides: Paint starts the text 6 from the left, which leaves 6 to the right of the
// widest measured item.
constexpr int32_t kWidthPadding = 12;
constexpr int32_t kGapBelowField = 2;
/// The most entries of a type-ahead subset a row is looked for among.
constexpr int32_t kTypeAheadRowLimit = 100;

constexpr igColor kSelectedFill{0.80f, 0.86f, 0.96f, 1};
constexpr igColor kSeparatorInk{0.70f, 0.70f, 0.72f, 1};
constexpr igColor kScrollTrack{0.93f, 0.93f, 0.94f, 1};
constexpr igColor kScrollThumb{0.72f, 0.72f, 0.75f, 1};

// Without a running script the answer is false. While it is true, requests to close are refused
// with a beep and input for the field is not queued.
bool IsTriggerPaused() {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    return runtime && runtime->IsTriggerAutoPaused();
}

bool KeyDown(int virtualKey) {
    // The high bit tells whether the key is down; the low bit is the toggle state and must not
    // count.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

uint32_t FieldFlagsOf(const ActiveObject& object) {
    const Quarn::FieldLayoutObject* field = object.GetFieldLayoutObj();
    // An object without a field gets no flags, so each option reads as off.
    return field ? field->GetFieldFlags() : 0;
}

/// The key type a key-down message has, as the drop-down reads it.
XKeyDownType KeyTypeOf(const CWinKeyDownEvent& event) {
    // The message is put into a view event so that XGetKeyDownType can sort it into a key type.
    ViewEvent view;
    view.kind = ViewEvent::Kind::KeyDown;
    uint32_t code = 0;
    if (event.GetVirtualKeyCode(code)) view.virtualKey = code;
    view.character = event.GetInputChar();
    return XGetKeyDownType(view);
}

} // namespace

// The list model.

void OVValueDataListData::Build(int32_t entries, bool showAll, bool otherValue, bool editList) {
    // The extra rows follow the entries in the fixed order show all, other value, edit list, and a
    // row that is not wanted keeps -1. With 10 entries and the last two wanted, they become rows
    // 10 and 11.
    SetItemCount(0);
    mEntries = std::max(entries, 0);
    SetItemCount(mEntries);
    mShowAllRow = mOtherValueRow = mEditListRow = -1;
    if (showAll) mShowAllRow = InsertItem(GetItemCount());
    if (otherValue) mOtherValueRow = InsertItem(GetItemCount());
    if (editList) mEditListRow = InsertItem(GetItemCount());
}

// Gives an empty text for the extra rows, for a row out of range, without an iterator and when the
// entry cannot be read.
Quarn::unistring OVValueDataListData::EntryText(int32_t row) const {
    Quarn::unistring text;
    if (!mIter || row < 0 || row >= mEntries || !mIter->GetSubsetEntryText(size_t(row), text)) return {};
    return text;
}

Quarn::unistring OVValueDataListData::GetItemText(int32_t row, int32_t subItem) const {
    InCallback in(*this);
    if (subItem != 0) return {};
    if (row == mOtherValueRow) return Quarn::DBResource::GetResourceString(kFieldTextTable, kOtherValueText);
    if (row == mEditListRow) return Quarn::DBResource::GetResourceString(kProgramTextTable, kEditValuesText);
    if (row == mShowAllRow) return Quarn::DBResource::GetResourceString(kProgramTextTable, kShowAllText);
    return EntryText(row);
}

bool OVValueDataListData::IsItemSeparator(int32_t row) const {
    InCallback in(*this);
    // Only value list entries can be separators; the range test keeps the extra rows out whatever
    // their text is.
    return row >= 0 && row < mEntries && EntryText(row) == SharedConstants::kSeparatorName;
}

int32_t OVValueDataListData::FindEntryRow(const Quarn::unistring& value) const {
    const size_t row = mIter ? mIter->FindRow(value) : Quarn::DBValueListIter::kNoRow;
    // The iterator may know rows beyond the count that Build was given; those are not in the list
    // and count as not found.
    return row == Quarn::DBValueListIter::kNoRow || row >= size_t(mEntries) ? -1 : int32_t(row);
}

// The list control.

ValueListCtrlWin::ValueListCtrlWin(OVValueListPopupWindow_Base& owner, XListDataSpec& model)
    : mOwner(owner), mList(&model) {}

ValueListCtrlWin::~ValueListCtrlWin() {
    // The window has to go before the object that handles its messages does.
    if (m_hWnd) DestroyWindow();
}

BOOL ValueListCtrlWin::Create(const RECT& rect, HWND parent, bool scrollBar) {
    mScrollBar = scrollBar;
    // There is no scroll style here: the bar is part of what Paint draws, and the flag tells it to
    // leave room for one.
    return CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(uintptr_t(kListId)));
}

int32_t ValueListCtrlWin::VisibleRows() const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Rows cut off at the bottom do not count. The least result of 1 keeps paging and scrolling
    // moving in a very low window.
    return std::max<int32_t>(1, (client.bottom - client.top) / mRowHeight);
}

bool ValueListCtrlWin::GetItemRect(int32_t row, RECT& rect) const {
    if (row < 0 || row >= mList.GetItemCount() || !m_hWnd) return false;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Relative to the first row shown, so a row scrolled off the top gets a negative position.
    // With row 3 on top and rows 20 high, row 5 covers 40 to 60.
    const LONG top = (row - mTop) * mRowHeight;
    rect = RECT{0, top, client.right, top + mRowHeight};
    return true;
}

void ValueListCtrlWin::MoveSelectionTo(int32_t row, bool extend) {
    const int32_t count = mList.GetItemCount();
    if (count <= 0) return;
    row = std::clamp(row, 0, count - 1);
    // The anchor stays while the selection is extended, so it can grow and shrink: with anchor 2,
    // row 5 selects 2 to 5 and row 3 afterwards selects 2 to 3.
    if (extend && mAnchor >= 0) {
        mList.SelectNone();
        for (int32_t r = std::min(row, mAnchor); r <= std::max(row, mAnchor); ++r)
            mList.SelectItem(r, true, true);
    } else {
        mList.SelectItem(row);
        mAnchor = row;
    }
    // Scrolls just far enough to show the row. With 5 rows visible from row 0, moving to row 7
    // makes row 3 the first one shown.
    const int32_t visible = VisibleRows();
    if (row < mTop)
        mTop = row;
    else if (row >= mTop + visible)
        mTop = row - visible + 1;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void ValueListCtrlWin::OnKeyDown(UINT virtualKey) {
    const int32_t current = mList.GetNextSelection(-1);
    const bool extend = KeyDown(VK_SHIFT);
    const int32_t page = VisibleRows();
    XListDataSpec* model = mList.GetModel();
    // Separators are passed over in the direction of the move.
    const auto step = [&](int32_t from, int32_t delta) {
        int32_t row = from + delta;
        while (model && row >= 0 && row < mList.GetItemCount() && model->IsItemSeparator(row))
            row += delta > 0 ? 1 : -1;
        return std::clamp(row, 0, std::max(mList.GetItemCount() - 1, 0));
    };
    switch (virtualKey) {
    case VK_DOWN:
        // With nothing selected both arrows start at the first row that is no separator, as the
        // step begins at -1.
        MoveSelectionTo(current < 0 ? step(-1, 1) : step(current, 1), extend);
        return;
    case VK_UP:
        MoveSelectionTo(current < 0 ? step(-1, 1) : step(current, -1), extend);
        return;
    case VK_NEXT:
        // Without a selection paging counts from row 0, and the step's clamp keeps a page beyond
        // either end inside the list.
        MoveSelectionTo(step(std::max(current, 0), page), extend);
        return;
    case VK_PRIOR:
        MoveSelectionTo(step(std::max(current, 0), -page), extend);
        return;
    case VK_HOME:
        MoveSelectionTo(step(-1, 1), extend);
        return;
    case VK_END:
        MoveSelectionTo(mList.GetItemCount() - 1, extend);
        return;
    default:
        break;
    }
}

void ValueListCtrlWin::OnClick(int32_t y) {
    const int32_t row = mTop + y / mRowHeight;
    // A click below the last row is ignored and does not reach the owner, so it does not close the
    // list.
    if (row < 0 || row >= mList.GetItemCount()) return;
    const bool shift = KeyDown(VK_SHIFT), control = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
    // Control adds to or takes from the selection, Shift extends it from the anchor.
    if (control) {
        mList.SelectItem(row, !mList.IsItemSelected(row), true);
        mAnchor = row;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    } else if (!(shift && mAnchor >= 0 && (MoveSelectionTo(row, true), true))) {
        // Reached with neither modifier, or with Shift while there is no anchor yet; the condition
        // above has already extended the selection in the other Shift case.
        MoveSelectionTo(row, false);
    }
    // Told after the selection has changed, since the owner may ask for the commit of exactly this
    // selection.
    mOwner.OnListClick(shift, control, alt);
}

// Draws the whole list into a memory picture and copies it to the window in one go, so the
// background fill is not seen separately.
void ValueListCtrlWin::Paint() {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return;
    IImage::Ptr picture = IImage::CreateWithSize(width, height);
    if (!picture) return;
    {
        // The inner block ends the drawing object's life before the picture's pixels are read
        // below.
        RasterGraphics g(picture.get());
        g.SetFillColor({1, 1, 1, 1});
        g.FillRect({0, 0, Quarn::Coord(width), Quarn::Coord(height)});
        const int32_t scrollWidth = mScrollBar ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
        const double textWidth = width - scrollWidth;
        const XListDataSpec* model = mList.GetModel();
        const igFontMetrics metrics = igGetFontMetrics(mStyle);
        for (int32_t row = mTop; model && row < mList.GetItemCount(); ++row) {
            const double top = double(row - mTop) * mRowHeight;
            if (top >= height) break;
            if (model->IsItemSeparator(row)) {
                // A separator is a one pixel line at half the row's height, drawn without the
                // selection fill even when the row is selected.
                g.SetFillColor(kSeparatorInk);
                g.FillRect({4, top + mRowHeight / 2.0, Quarn::Coord(textWidth - 8), 1});
                continue;
            }
            if (mList.IsItemSelected(row)) {
                g.SetFillColor(kSelectedFill);
                g.FillRect({0, top, Quarn::Coord(textWidth), Quarn::Coord(mRowHeight)});
            }
            Quarn::unistring text = model->GetItemText(row, 0);
            // An empty value shows as one space.
            if (text.empty()) continue;
            g.SaveState();
            g.ClipToRect({0, top, Quarn::Coord(textWidth), Quarn::Coord(mRowHeight)});
            g.SetFillColor(mStyle.color);
            // Centres the font's height in the row: with a row of 20, ascent 12 and descent 4, the
            // baseline lies 2 + 12 = 14 below the row's top.
            const double baseline =
                top + (mRowHeight - (metrics.ascent + metrics.descent)) / 2.0 + metrics.ascent;
            g.DrawText(text, {Quarn::Coord(kWidthPadding / 2.0), Quarn::Coord(baseline)}, mStyle.size);
            g.RestoreState();
        }
        if (mScrollBar) {
            const int32_t count = std::max(mList.GetItemCount(), 1);
            g.SetFillColor(kScrollTrack);
            g.FillRect({Quarn::Coord(textWidth), 0, Quarn::Coord(scrollWidth), Quarn::Coord(height)});
            // The thumb's height is the share of rows in view and its position the share scrolled
            // past. With 10 of 40 rows visible, row 20 on top and a height of 200, it is 50 high
            // and starts at 100. The drawing below makes it at least 8 high, so a long list keeps
            // a visible thumb.
            const double shown = std::min(1.0, double(VisibleRows()) / count);
            g.SetFillColor(kScrollThumb);
            g.FillRect({Quarn::Coord(textWidth + 2), Quarn::Coord(double(mTop) / count * height),
                        Quarn::Coord(scrollWidth - 4), Quarn::Coord(std::max(8.0, shown * height))});
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, with its first row of pixels at the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    PAINTSTRUCT paint{};
    HDC target = ::BeginPaint(m_hWnd, &paint);
    HDC source = ::CreateCompatibleDC(target);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        // Rows of 32-bit pixels need no padding in the bitmap, so one copy of width times height
        // pixels fills it.
        std::copy_n(picture->GetBits(), size_t(width) * size_t(height), static_cast<uint32_t*>(bits));
        // The former bitmap is selected again before this one is deleted, because GDI does not
        // free a bitmap properly while a device context holds it.
        HGDIOBJ previous = ::SelectObject(source, bitmap);
        ::BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY);
        ::SelectObject(source, previous);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(source);
    ::EndPaint(m_hWnd, &paint);
}

LRESULT ValueListCtrlWin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_KEYDOWN: {
        const CWinKeyDownEvent event(message, wParam, lParam);
        // Once the list has asked to close, even the list's own keys are the field's.
        if (mOwner.IsClosePending()) {
            mOwner.OnListKeyDown(event);
            return 0;
        }
        // The moving keys stay with the list; any other key is the owner's to judge.
        switch (KeyTypeOf(event)) {
        case kKeyUpArrow:
        case kKeyDownArrow:
        case kKeyPageUp:
        case kKeyPageDown:
        case kKeyHome:
        case kKeyEnd:
            OnKeyDown(UINT(wParam));
            return 0;
        default:
            mOwner.OnListKeyDown(event);
            return 0;
        }
    }
    case WM_CHAR:
        mOwner.OnListChar(char16_t(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        // The high word holds y, and the cast to 16 bits with sign keeps a negative coordinate
        // negative.
        OnClick(static_cast<int16_t>((uintptr_t(lParam) >> 16) & 0xFFFF));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// The drop-down.

OVValueListPopupWindow_Base::OVValueListPopupWindow_Base(Quarn::DBValueListIter* iter, ActiveObject& object)
    : mObject(object), mModel(iter) {}

OVValueListPopupWindow_Base::~OVValueListPopupWindow_Base() = default;

void OVValueListPopupWindow_Base::Show(const Quarn::CoordRect& anchor, bool /*activate*/) {
    const uint32_t fieldFlags = FieldFlagsOf(mObject);
    // Typing ahead: the list shows what matches what is typed.
    const bool typeAhead = mObject.HasFlag(Quarn::ActiveObjectBase::kAutoCompleteFlag) &&
                           mObject.HasFlag(Quarn::ActiveObjectBase::kValueListIterFlag);
    // The row that shows everything makes sense only while the typed text narrows the list and
    // already matches a value exactly.
    const bool showAll = typeAhead && mObject.HasExactValueMatch();
    mModel.Build(mObject.GetValueListEntryCount(), showAll, (fieldFlags & kOtherValueFieldFlag) != 0,
                 (fieldFlags & kEditValuesFieldFlag) != 0 && mObject.CanEditValueList());
    // Must come before the popup is created, since the placement reckons the popup's height from
    // it.
    mRowHeight = ComputeRowHeight();
    RECT size{};
    bool scrollBar = false;
    if (!CreatePopupWindow(anchor, size, scrollBar) || !CreateListControl(size, scrollBar)) {
        // Takes down whatever was made before the failure, for instance a popup without its list
        // control.
        DestroyWindows();
        return;
    }
    FitToRowHeight(anchor);
    Redraw(0, 0);
    // While typing ahead the keyboard stays in the field.
    if (!typeAhead) FocusListControl();
    mShown = true;
}

void OVValueListPopupWindow_Base::Hide(bool) {
    DestroyWindows();
    mShown = false;
}

// Selects the row of each value the field holds. It adds to the selection and does not clear it
// first, and several missing values share the one other-value row.
void OVValueListPopupWindow_Base::Refresh() {
    CWinListCtrl* list = GetListControl();
    if (!list) return;
    const bool exactTypeAhead = mObject.HasFlag(Quarn::ActiveObjectBase::kAutoCompleteFlag) &&
                                mObject.HasFlag(Quarn::ActiveObjectBase::kValueListIterFlag);
    bool missing = false;
    // The field's values are its lines.
    const Quarn::unistring& text = mObject.GetTextObj();
    size_t start = 0;
    while (start <= text.size()) {
        // Either character ends a line, so a return followed by a line feed gives an empty value
        // in between, which is skipped. After the last line the start lies past the size and ends
        // the loop.
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == Quarn::unistring::npos) end = text.size();
        const Quarn::unistring value = text.substr(start, end - start);
        if (!value.empty()) {
            const int32_t row = mModel.FindEntryRow(value);
            if (row < 0 || (exactTypeAhead && row > kTypeAheadRowLimit))
                missing = true;
            else
                list->SelectItem(row, true, true);
        }
        start = end + 1;
    }
    if (missing && mModel.GetOtherValueRow() >= 0) list->SelectItem(mModel.GetOtherValueRow(), true, true);
}

bool OVValueListPopupWindow_Base::CommitSelection() {
    return mObject.CommitDropDownSelection();
}

int32_t OVValueListPopupWindow_Base::GetExitMove() const {
    const CWinListCtrl* list = const_cast<OVValueListPopupWindow_Base*>(this)->GetListControl();
    const int32_t row = list ? list->GetNextSelection(-1) : -1;
    // The edit-values and show-all rows act on the list itself, so the field is not left. The test
    // for a row of 0 or more is needed because an extra row that is absent is -1 as well.
    if (row >= 0 && (row == mModel.GetEditListRow() || row == mModel.GetShowAllRow())) return kPopupStay;
    return mExitMove;
}

std::vector<DropDownInput> OVValueListPopupWindow_Base::TakePendingInput() {
    // The idle pass is closing the list now; should the commit keep it open,
    // its keys are its own again.
    mClosePending = false;
    mHeldHighSurrogate = 0;
    // Moves the queue out and leaves it empty, so no input is handed over twice.
    return std::exchange(mPendingInput, {});
}

OVValueListPopupWindow_Base::Placement
OVValueListPopupWindow_Base::ComputePlacement(const RECT& area, const RECT& anchor) const {
    Placement placed;
    const int32_t items = mModel.GetItemCount();
    // In an area 600 high with rows of 20, 60 counts as the row height, so at most 10 rows show:
    // 40 items get 10 rows and a scroll bar. A list of 3 items still gets 5 rows and no bar.
    const int32_t mostRows = (area.bottom - area.top) / std::max(mRowHeight, kLeastRowHeightForCount);
    placed.rows = std::max(kLeastRows, std::min(mostRows, items));
    // At least as wide as the field. The scroll bar is added on top of this, and the area's width
    // limits the sum.
    LONG width = std::max<LONG>(MeasureWidestItem(std::min(placed.rows, items)) + kWidthPadding,
                                anchor.right - anchor.left);
    placed.scrollBar = placed.rows < items;
    if (placed.scrollBar) width += GetScrollBarWidth();
    width = std::min<LONG>(width, area.right - area.left);
    const LONG left = std::max<LONG>(area.left, std::min<LONG>(area.right - width, anchor.left));
    const LONG height = LONG(mRowHeight) * placed.rows;
    // Goes below the field if it fits there, else above it. With a field from 480 to 500, a list
    // 200 high and an area ending at 600, 502 is too low, so the top becomes 480 - 200 - 2 = 278.
    // It does not rise above the area's top, even if it then covers the field.
    LONG top = anchor.bottom + kGapBelowField;
    if (!(anchor.bottom + kGapBelowField <= area.bottom - height))
        top = std::max<LONG>(anchor.top - height - kGapBelowField, area.top);
    placed.rect = RECT{left, top, left + width, top + height};
    return placed;
}

int32_t OVValueListPopupWindow_Base::ComputeRowHeight() const {
    const igFontMetrics metrics = igGetFontMetrics(mStyle);
    // The font's own line gap is not measured here: the least gap stands for it.
    return int32_t(std::lround(metrics.ascent + metrics.descent + GetMinimumLineGap()));
}

// Measures just the rows shown at first, which spares reading a long list in full; a wider item
// further down is clipped when it is painted.
int32_t OVValueListPopupWindow_Base::MeasureWidestItem(int32_t rows) const {
    int32_t widest = 0;
    for (int32_t row = 0; row < rows; ++row)
        widest = std::max<int32_t>(widest,
                                   int32_t(std::lround(igMeasureText(mModel.GetItemText(row, 0), mStyle))));
    return widest;
}

int32_t OVValueListPopupWindow_Base::GetScrollBarWidth() const {
    return ::GetSystemMetrics(SM_CXVSCROLL);
}

void OVValueListPopupWindow_Base::RequestCommit() {
    if (IsTriggerPaused()) {
        XSound::SysBeep(1);
        return;
    }
    // The first close asked decides; what comes after it is the field's.
    if (mClosePending) return;
    mClosePending = true;
    // Closing waits for idle, so the list control is not destroyed while it is still handling the
    // message that led here.
    mObject.SetFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag, true);
}

void OVValueListPopupWindow_Base::RequestCancel() {
    if (IsTriggerPaused()) {
        XSound::SysBeep(1);
        return;
    }
    if (mClosePending) return;
    // With nothing selected, the close at idle finds no chosen row. The selection is left alone if
    // a close was already asked for, so a later Escape cannot undo a commit.
    if (CWinListCtrl* list = GetListControl()) list->SelectNone();
    mClosePending = true;
    mObject.SetFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag, true);
}

void OVValueListPopupWindow_Base::KeepEvent(const CWinKeyDownEvent& event) {
    if (IsTriggerPaused()) return;
    DropDownInput input;
    // The event belongs to the message being handled, so the queue owns a duplicate that outlives
    // it.
    input.key.reset(event.Duplicate());
    mPendingInput.push_back(std::move(input));
}

void OVValueListPopupWindow_Base::OnListChar(char16_t unit) {
    // Only text typed after the list asked to close is the field's; control
    // characters come from keys already taken as key-downs.
    if (!mClosePending || IsTriggerPaused() || unit < 0x20 || unit == 0x7F) return;
    Quarn::unistring typed;
    // A character outside the basic plane arrives as two messages. The first half is held for the
    // next call and then taken out whatever comes, so a half without its partner is dropped.
    const char16_t held = std::exchange(mHeldHighSurrogate, 0);
    if (unit >= 0xD800 && unit < 0xDC00) {
        mHeldHighSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (!held) return;
        typed.push_back(held);
    }
    typed.push_back(unit);
    // Characters in a row are joined into one text entry, but a key queued in between starts a new
    // one, which keeps keys and text in the order typed.
    if (!mPendingInput.empty() && !mPendingInput.back().key)
        mPendingInput.back().text += typed;
    else
        mPendingInput.push_back(DropDownInput{nullptr, typed});
}

void OVValueListPopupWindow_Base::OnListKeyDown(const CWinKeyDownEvent& event) {
    // A fast typist's keys reach the list until its close at idle: they are
    // the field's, every one of them, in order.
    if (mClosePending) {
        KeepEvent(event);
        return;
    }
    switch (KeyTypeOf(event)) {
    case kKeyInsert:
    case kKeyReturn:
        // Return and Insert also choose where to go next, backwards with Shift. With Control or
        // Alt, and for Enter, the exit move stays as it was.
        if (!event.IsControlKeyDown() && !event.IsOptionKeyDown())
            mExitMove = event.IsShiftKeyDown() ? kPopupPreviousObject : kPopupNextObject;
        [[fallthrough]];
    case kKeyEnter:
        RequestCommit();
        break;
    case kKeyEscape:
        RequestCancel();
        break;
    case kKeyTab:
        // Kept before the cancel so that the field can act on the Tab once the list is gone;
        // without the field option it just closes the list.
        if (FieldFlagsOf(mObject) & kReplayTabFieldFlag) KeepEvent(event);
        RequestCancel();
        break;
    case kKeyForwardDelete:
    // Deleting is meant for the field's text: the list closes without a choice and the key is
    // passed on.
    case kKeyBackspace:
    case kKeyClear:
        KeepEvent(event);
        RequestCancel();
        break;
    default:
        break;
    }
}

void OVValueListPopupWindow_Base::OnListClick(bool shift, bool control, bool alt) {
    // Shift and Control only change the selection.
    if (shift || control) return;
    // A click with Alt commits as well but leaves the exit move unchanged.
    if (!alt) mExitMove = kPopupNextObject;
    RequestCommit();
}

// The window.

OVValueListPopupWindowWin::OVValueListPopupWindowWin(Quarn::DBValueListIter* iter, ActiveObject& object)
    : OVValueListPopupWindow_Base(iter, object) {}

OVValueListPopupWindowWin::~OVValueListPopupWindowWin() {
    // Called here because in the base destructor the virtual call would no longer reach this
    // class's version.
    DestroyWindows();
}

void OVValueListPopupWindowWin::DestroyWindows() {
    if (mListWin) {
        // The model holds a pointer to this list, so it is taken off before the list is deleted.
        // The list's window also goes before its parent, and repeated calls do no harm as both
        // parts are tested.
        GetModel().RemoveListCtrl(&mListWin->GetList());
        mListWin.reset();
    }
    if (m_hWnd) DestroyWindow();
}

bool OVValueListPopupWindowWin::PlaceOnScreen(const Quarn::CoordRect& anchor, RECT& rect,
                                              bool& scrollBar) const {
    const auto* frame = dynamic_cast<const CMDIFrameWnd*>(AfxGetMainWnd());
    if (!frame || !frame->m_hWndMDIClient) return false;
    RECT screenAnchor{};
    RECT monitor{};
    if (!GetActiveObject().MapAnchorToScreen(anchor, screenAnchor, monitor)) return false;
    // The placement is reckoned in screen coordinates. The popup is a child of the MDI client, so
    // its corner is then converted, while width and height stay the same.
    const Placement placed = ComputePlacement(ClipToMainClientArea(monitor), screenAnchor);
    POINT topLeft{placed.rect.left, placed.rect.top};
    ::ScreenToClient(frame->m_hWndMDIClient, &topLeft);
    rect = RECT{topLeft.x, topLeft.y, topLeft.x + (placed.rect.right - placed.rect.left),
                topLeft.y + (placed.rect.bottom - placed.rect.top)};
    scrollBar = placed.scrollBar;
    return true;
}

bool OVValueListPopupWindowWin::CreatePopupWindow(const Quarn::CoordRect& anchor, RECT& size,
                                                  bool& scrollBar) {
    RECT rect{};
    if (!PlaceOnScreen(anchor, rect, scrollBar)) return false;
    // Needs no null test, because PlaceOnScreen fails without this frame.
    const auto* frame = dynamic_cast<const CMDIFrameWnd*>(AfxGetMainWnd());
    size = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    // Created without the visible style, so it can still be fitted before Redraw shows it.
    return CreateEx(0, nullptr, u"", WS_CHILD | WS_BORDER, rect.left, rect.top, size.right, size.bottom,
                    frame->m_hWndMDIClient, nullptr) != FALSE;
}

bool OVValueListPopupWindowWin::CreateListControl(const RECT& size, bool scrollBar) {
    mListWin = std::make_unique<ValueListCtrlWin>(*this, GetModel());
    mListWin->SetRowHeight(GetRowHeight());
    mListWin->SetTextStyle(GetTextStyle());
    if (!mListWin->Create(size, m_hWnd, scrollBar)) {
        mListWin.reset();
        return false;
    }
    // Joined to the model only once its window exists, so a failed creation leaves no pointer
    // behind.
    GetModel().AddListCtrl(&mListWin->GetList());
    return true;
}

void OVValueListPopupWindowWin::FitToRowHeight(const Quarn::CoordRect& anchor) {
    RECT item{};
    if (!mListWin || GetModel().GetItemCount() == 0 || !mListWin->GetItemRect(0, item)) return;
    if (item.bottom - item.top == GetRowHeight()) return;
    // The row height decides the popup's height and how many rows fit, so the placement is
    // reckoned again with the new value before both windows are resized.
    SetRowHeightValue(item.bottom - item.top);
    RECT rect{};
    bool scrollBar = false;
    if (!PlaceOnScreen(anchor, rect, scrollBar)) return;
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER);
    ::SetWindowPos(mListWin->m_hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER);
}

void OVValueListPopupWindowWin::Redraw(int32_t, int32_t) {
    if (!m_hWnd) return;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    // Invalidating the popup does not reach its child window, so the list is invalidated on its
    // own.
    if (mListWin) ::InvalidateRect(mListWin->m_hWnd, nullptr, TRUE);
}

void OVValueListPopupWindowWin::FocusListControl() {
    if (mListWin) ::SetFocus(mListWin->m_hWnd);
}
