#include "win/AfxDialog.h"
#include "win/AfxApp.h"
#include "win/AfxRowChecks.h"
#include "win/AfxRowImages.h"
#include "win/RunningDialogs.h"
#include "win/WinInputMethod.h"

#include "basekit/ResourceModule.h"
#include "basekit/unistring.h"
#include "headless/ScriptedUser.h"
#include "win/WinDisplay.h"
#include "win/WinKeyState.h"
#include "win/WinMonthCal.h"
#include "win/WinUserExtras.h"
#include "win/WinUser.h"

#include <algorithm>
#include <optional>
#include <array>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <memory>
#include <utility>

using Quarn::DialogItemKind;

namespace {

struct ItemClass {
    DialogItemKind kind;
    const WCHAR* className;
};
constexpr std::array<ItemClass, 14> kItemClasses{{
    {DialogItemKind::kStatic, u"Static"},
    {DialogItemKind::kEdit, u"Edit"},
    {DialogItemKind::kButton, u"Button"},
    {DialogItemKind::kDefaultButton, u"Button"},
    {DialogItemKind::kCheckBox, u"Button"},
    {DialogItemKind::kRadio, u"Button"},
    {DialogItemKind::kList, u"ListBox"},
    {DialogItemKind::kCombo, u"ComboBox"},
    {DialogItemKind::kGroup, u"Button"},
    {DialogItemKind::kSlider, u"msctls_trackbar32"},
    {DialogItemKind::kProgress, u"msctls_progress32"},
    {DialogItemKind::kSpin, u"msctls_updown32"},
    {DialogItemKind::kDate, u"SysDateTimePick32"},
    {DialogItemKind::kPicture, u"Static"},
}};

// What an item keeps beside its window text.
struct ItemState {
    DialogItemKind kind{DialogItemKind::kStatic};
    int check{BST_UNCHECKED};
    // A button's or a picture item's picture, the caller's.
    LRESULT image{0};
    // A date picker's day.
    SYSTEMTIME date{};
    std::vector<std::u16string> rows;
    // The rows' pictures, the caller's; rows past the end have none.
    std::vector<LRESULT> rowImages;
    // Whether the rows carry check boxes, and the rows checked; rows past the end are not.
    bool checkRows{false};
    std::vector<bool> rowChecks;
    int selection{LB_ERR};
    // A drop-down list's selection field and row heights, and its dropped list's.
    int fieldHeight{0};
    int rowHeight{0};
    int droppedHeight{0};
    // A slider's range and thumb, and whether the thumb is being dragged.
    int rangeMin{0};
    int rangeMax{100};
    int position{0};
    bool dragging{false};
    // An edit's selection (caret at its end), its limit, and the pending
    // composition of an input method, shown at compositionStart.
    size_t selStart{0};
    size_t selEnd{0};
    size_t limit{30000};
    std::u16string composition;
    size_t compositionStart{0};
};

ItemState* StateOf(HWND item) {
    return reinterpret_cast<ItemState*>(::GetWindowLongPtrW(item, GWLP_USERDATA));
}

std::u16string WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// A notification to the item's dialog, as WM_COMMAND with the item's number.
void NotifyParent(HWND item, UINT code) {
    const auto id = static_cast<UINT>(::GetWindowLongPtrW(item, GWLP_ID));
    ::SendMessageW(::GetParent(item), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(item));
}

// A radio button chosen: the others of its group are let go. A group is a
// run of the dialog's radio buttons, in the order they were made, that the
// one marked WS_GROUP starts; a dialog that marks none has one group.
void CheckInGroup(HWND radio) {
    std::vector<HWND> radios;
    for (HWND child = ::GetWindow(::GetParent(radio), GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT))
        if (GetDialogItemKind(child) == DialogItemKind::kRadio) radios.push_back(child);
    // Handles are never reused and grow as windows are made.
    std::sort(radios.begin(), radios.end(),
              [](HWND a, HWND b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
    const auto startsGroup = [](HWND item) { return (::GetWindowLongPtrW(item, GWL_STYLE) & WS_GROUP) != 0; };
    const auto at = std::find(radios.begin(), radios.end(), radio);
    if (at == radios.end()) return;
    auto first = at;
    while (first != radios.begin() && !startsGroup(*first))
        --first;
    auto last = at + 1;
    while (last != radios.end() && !startsGroup(*last))
        ++last;
    for (auto it = first; it != last; ++it)
        ::SendMessageW(*it, BM_SETCHECK, *it == radio ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SetEditText(HWND item, const std::u16string& text) {
    ::DefWindowProcW(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The text in place of the selection, as much of it as the limit leaves room
// for; the caret after it.
void ReplaceEditSelection(HWND item, ItemState& state, const std::u16string& inserted, bool notify) {
    std::u16string text = WindowText(item);
    const size_t start = std::min({state.selStart, state.selEnd, text.size()});
    const size_t end = std::min(std::max(state.selStart, state.selEnd), text.size());
    const size_t kept = text.size() - (end - start);
    const size_t room = state.limit > kept ? state.limit - kept : 0;
    const std::u16string put = inserted.substr(0, room);
    text.replace(start, end - start, put);
    SetEditText(item, text);
    state.selStart = state.selEnd = start + put.size();
    if (notify) NotifyParent(item, EN_CHANGE);
}

LRESULT EditProc(HWND window, ItemState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto length = [&] { return static_cast<size_t>(::GetWindowTextLengthW(window)); };
    switch (message) {
    case WM_SETTEXT: {
        const LRESULT result = ::DefWindowProcW(window, message, wParam, lParam);
        state.selStart = state.selEnd = 0;
        state.composition.clear();
        return result;
    }
    case EM_GETSEL: {
        const auto start = static_cast<DWORD>(std::min(state.selStart, state.selEnd));
        const auto end = static_cast<DWORD>(std::max(state.selStart, state.selEnd));
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
        return LRESULT((start & 0xFFFF) | ((end & 0xFFFF) << 16));
    }
    case EM_SETSEL: {
        const auto start = static_cast<intptr_t>(wParam);
        const auto end = static_cast<intptr_t>(lParam);
        const size_t size = length();
        if (start < 0) {
            state.selStart = state.selEnd = std::min(state.selEnd, size);
            return 0;
        }
        state.selStart = std::min(static_cast<size_t>(start), size);
        state.selEnd = end < 0 ? size : std::min(static_cast<size_t>(end), size);
        return 0;
    }
    case EM_REPLACESEL:
        ReplaceEditSelection(window, state, reinterpret_cast<const WCHAR*>(lParam), true);
        return 0;
    case EM_LIMITTEXT:
        state.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(state.limit);
    case WM_SETFOCUS:
        NotifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        // A click into an edit that does not have the keyboard takes it with
        // the whole text selected, so that typing replaces it; a click into the
        // edit that has it puts the caret at the end.
        if (!::IsWindowEnabled(window)) return 0;
        if (::GetFocus() != window) {
            ::SetFocus(window);
            state.selStart = 0;
            state.selEnd = length();
        } else {
            state.selStart = state.selEnd = length();
        }
        return 0;
    case WM_IME_COMPOSITION: {
        // The pending text shows in place of the selection, or of the text
        // pending before it.
        if (!state.composition.empty()) {
            state.selStart = state.compositionStart;
            state.selEnd = state.compositionStart + state.composition.size();
        }
        state.compositionStart = std::min(state.selStart, state.selEnd);
        state.composition = reinterpret_cast<const WCHAR*>(lParam);
        ReplaceEditSelection(window, state, state.composition, true);
        return 0;
    }
    case WM_KEYDOWN:
        if (!::IsWindowEnabled(window)) return 0;
        switch (static_cast<int>(wParam)) {
        case VK_RETURN:
            ::SendMessageW(::GetParent(window), WM_COMMAND, IDOK, 0);
            return 0;
        case VK_ESCAPE:
            ::SendMessageW(::GetParent(window), WM_COMMAND, IDCANCEL, 0);
            return 0;
        case VK_LEFT:
            state.selStart = state.selEnd = state.selStart != state.selEnd
                                                ? std::min(state.selStart, state.selEnd)
                                                : (state.selEnd > 0 ? state.selEnd - 1 : 0);
            return 0;
        case VK_RIGHT:
            state.selStart = state.selEnd = state.selStart != state.selEnd
                                                ? std::max(state.selStart, state.selEnd)
                                                : std::min(state.selEnd + 1, length());
            return 0;
        case VK_HOME:
            state.selStart = state.selEnd = 0;
            return 0;
        case VK_END:
            state.selStart = state.selEnd = length();
            return 0;
        case VK_DELETE:
            if (state.selStart == state.selEnd) state.selEnd = std::min(state.selEnd + 1, length());
            ReplaceEditSelection(window, state, {}, true);
            return 0;
        default:
            return 0;
        }
    case WM_CHAR: {
        if (!::IsWindowEnabled(window)) return 0;
        const auto c = static_cast<char16_t>(wParam);
        if (c == u'\b') {
            if (state.selStart == state.selEnd && state.selEnd > 0) state.selStart = state.selEnd - 1;
            ReplaceEditSelection(window, state, {}, true);
            return 0;
        }
        // Return, Escape and Tab are the dialog's; other control characters are not text.
        if (c < 0x20) return 0;
        ReplaceEditSelection(window, state, std::u16string(1, c), true);
        return 0;
    }
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

RECT SliderChannel(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    const LONG middle = (client.top + client.bottom) / 2;
    return {client.left + 8, middle - 2, std::max(client.left + 8, client.right - 8), middle + 2};
}

LONG SliderThumbCentre(HWND window, const ItemState& state) {
    const RECT channel = SliderChannel(window);
    const int span = std::max(1, state.rangeMax - state.rangeMin);
    return channel.left +
           LONG(double(channel.right - channel.left) * double(state.position - state.rangeMin) / span);
}

int SliderPositionAt(HWND window, const ItemState& state, LONG x) {
    const RECT channel = SliderChannel(window);
    const LONG width = std::max<LONG>(1, channel.right - channel.left);
    const double share = std::clamp(double(x - channel.left) / double(width), 0.0, 1.0);
    return state.rangeMin + int(std::lround(share * double(std::max(0, state.rangeMax - state.rangeMin))));
}

void NotifyScroll(HWND slider, UINT code, int position) {
    ::SendMessageW(::GetParent(slider), WM_HSCROLL, MAKEWPARAM(code, static_cast<UINT>(position)),
                   reinterpret_cast<LPARAM>(slider));
}

// The mouse on a slider: the thumb dragged reports its track and where it was
// let go; a click in the channel pages towards the click once.
LRESULT SliderMouse(HWND window, ItemState& state, UINT message, LPARAM lParam) {
    const auto x = static_cast<LONG>(static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF)));
    switch (message) {
    case WM_LBUTTONDOWN: {
        if (!::IsWindowEnabled(window)) return 0;
        const LONG thumb = SliderThumbCentre(window, state);
        if (x >= thumb - 5 && x <= thumb + 5) {
            state.dragging = true;
            ::SetCapture(window);
            return 0;
        }
        const int page = std::max(1, (state.rangeMax - state.rangeMin) / 5);
        const bool down = x > thumb;
        state.position = std::clamp(state.position + (down ? page : -page), state.rangeMin,
                                    std::max(state.rangeMin, state.rangeMax));
        NotifyScroll(window, down ? TB_PAGEDOWN : TB_PAGEUP, 0);
        NotifyScroll(window, TB_ENDTRACK, 0);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (!state.dragging) return 0;
        state.position = SliderPositionAt(window, state, x);
        NotifyScroll(window, TB_THUMBTRACK, state.position);
        return 0;
    case WM_LBUTTONUP:
        if (!state.dragging) return 0;
        state.dragging = false;
        state.position = SliderPositionAt(window, state, x);
        NotifyScroll(window, TB_THUMBPOSITION, state.position);
        if (::GetCapture() == window) ::ReleaseCapture();
        NotifyScroll(window, TB_ENDTRACK, 0);
        return 0;
    default:
        return 0;
    }
}

// A progress bar's range and position; its messages share numbers with a slider's.
LRESULT ProgressProc(HWND window, ItemState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto within = [&](int value) {
        return std::clamp(value, std::min(state.rangeMin, state.rangeMax), std::max(state.rangeMin, state.rangeMax));
    };
    switch (message) {
    case PBM_SETRANGE32:
        state.rangeMin = static_cast<int>(wParam);
        state.rangeMax = static_cast<int>(lParam);
        state.position = within(state.position);
        return 0;
    case PBM_SETPOS:
        return std::exchange(state.position, within(static_cast<int>(wParam)));
    case PBM_GETPOS:
        return state.position;
    case PBM_GETRANGE:
        if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = {state.rangeMin, state.rangeMax};
        return wParam ? state.rangeMin : state.rangeMax;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

bool IsCalendarDay(const SYSTEMTIME& day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day.wYear < 1601 || day.wYear > 30827 || day.wMonth < 1 || day.wMonth > 12 || day.wDay < 1) return false;
    const bool leap = (day.wYear % 4 == 0 && day.wYear % 100 != 0) || day.wYear % 400 == 0;
    return day.wDay <= kDays[day.wMonth - 1] + (day.wMonth == 2 && leap ? 1 : 0);
}

// A spin box's range and number, and a date picker's day.
LRESULT ValueProc(HWND window, ItemState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case UDM_SETRANGE32:
        state.rangeMin = static_cast<int>(static_cast<intptr_t>(wParam));
        state.rangeMax = static_cast<int>(lParam);
        state.position = std::clamp(state.position, std::min(state.rangeMin, state.rangeMax),
                                    std::max(state.rangeMin, state.rangeMax));
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = state.rangeMin;
        if (lParam) *reinterpret_cast<int*>(lParam) = state.rangeMax;
        return 0;
    case UDM_SETPOS32:
        return std::exchange(state.position, std::clamp(static_cast<int>(lParam), std::min(state.rangeMin, state.rangeMax),
                                                        std::max(state.rangeMin, state.rangeMax)));
    case UDM_GETPOS32:
        return state.position;
    case DTM_GETSYSTEMTIME:
        if (lParam) *reinterpret_cast<SYSTEMTIME*>(lParam) = state.date;
        return GDT_VALID;
    case DTM_SETSYSTEMTIME: {
        // A day that is not one of the calendar's is refused.
        const auto* day = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (wParam != GDT_VALID || !day || !IsCalendarDay(*day)) return FALSE;
        state.date = *day;
        return TRUE;
    }
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

DialogItemKind KindOfClass(const WCHAR* className) {
    const std::u16string name = className ? className : u"";
    for (const ItemClass& c : kItemClasses)
        if (name == c.className) return c.kind;
    return DialogItemKind::kStatic;
}

// The messages that may change what an item shows: its state set, or a
// person's press, key or typing.
bool ChangesWhatItemShows(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_IME_COMPOSITION:
    case EM_REPLACESEL:
    case BM_SETCHECK:
    case BM_SETIMAGE:
    case STM_SETIMAGE:
    case LB_ADDSTRING:
    case LB_RESETCONTENT:
    case LB_SETROWIMAGE:
    case LB_SETCURSEL:
    case PBM_SETPOS:
    case TBM_SETPOS:
    case PBM_SETRANGE32:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
    case UDM_SETRANGE32:
    case UDM_SETPOS32:
    case DTM_SETSYSTEMTIME:
        return true;
    default:
        return false;
    }
}

LRESULT ItemWndProcFor(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A face drawn of the item (there is no surface) is drawn again after a change.
LRESULT ItemWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = ItemWndProcFor(window, message, wParam, lParam);
    if (ChangesWhatItemShows(message)) Win::NoteFaceChanged();
    return result;
}

LRESULT ItemWndProcFor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ItemState* state = StateOf(window);
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* created = new ItemState;
        // Made by name alone (not through a dialog), the item is what its class names.
        created->kind = cs->lpCreateParams ? *static_cast<const DialogItemKind*>(cs->lpCreateParams)
                                           : KindOfClass(cs->lpszClass);
        if (created->kind == DialogItemKind::kProgress || created->kind == DialogItemKind::kSpin)
            created->rangeMax = 100;
        // A date picker starts at today.
        if (created->kind == DialogItemKind::kDate) GetLocalTime(&created->date);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    if (message == WM_NCDESTROY) {
        delete state;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return 0;
    }
    if (!state) return ::DefWindowProcW(window, message, wParam, lParam);
    if (state->kind == DialogItemKind::kEdit) return EditProc(window, *state, message, wParam, lParam);
    if (state->kind == DialogItemKind::kProgress) return ProgressProc(window, *state, message, wParam, lParam);
    if (state->kind == DialogItemKind::kSpin || state->kind == DialogItemKind::kDate)
        return ValueProc(window, *state, message, wParam, lParam);
    if (state->kind == DialogItemKind::kSlider &&
        (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP))
        return SliderMouse(window, *state, message, lParam);
    switch (message) {
    case WM_LBUTTONUP: {
        // A button let go of over itself is pressed: a check box flips, a radio
        // button checks, and the dialog hears of it.
        const bool button = state->kind == DialogItemKind::kButton ||
                            state->kind == DialogItemKind::kDefaultButton ||
                            state->kind == DialogItemKind::kCheckBox || state->kind == DialogItemKind::kRadio;
        if (!button || !::IsWindowEnabled(window)) return 0;
        if (state->kind == DialogItemKind::kCheckBox)
            state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        if (state->kind == DialogItemKind::kRadio) CheckInGroup(window);
        NotifyParent(window, BN_CLICKED);
        return 0;
    }
    case BM_GETCHECK:
        return state->check;
    case BM_SETCHECK:
        state->check = std::clamp(static_cast<int>(wParam), BST_UNCHECKED, BST_INDETERMINATE);
        return 0;
    case BM_GETIMAGE:
    case STM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? state->image : 0;
    case STM_SETIMAGE:
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP) return 0;
        const LRESULT before = state->image;
        state->image = static_cast<LRESULT>(lParam);
        return before;
    }
    case LB_ADDSTRING:
        state->rows.emplace_back(reinterpret_cast<const WCHAR*>(lParam));
        return static_cast<LRESULT>(state->rows.size() - 1);
    case LB_RESETCONTENT:
        state->rows.clear();
        state->rowImages.clear();
        state->rowChecks.clear();
        state->selection = LB_ERR;
        return 0;
    case LB_SETROWIMAGE:
        if (wParam >= state->rows.size()) return LB_ERR;
        if (state->rowImages.size() <= wParam) state->rowImages.resize(state->rows.size(), 0);
        state->rowImages[wParam] = lParam;
        return 0;
    case LB_GETROWIMAGE:
        return wParam < state->rowImages.size() ? state->rowImages[wParam] : 0;
    case LB_SETCHECKROWS:
        state->checkRows = wParam != 0;
        return 0;
    case LB_GETCHECKROWS:
        return state->checkRows ? TRUE : FALSE;
    case LB_SETROWCHECK:
        if (wParam >= state->rows.size()) return LB_ERR;
        if (state->rowChecks.size() <= wParam) state->rowChecks.resize(state->rows.size(), false);
        state->rowChecks[wParam] = lParam == BST_CHECKED;
        return 0;
    case LB_GETROWCHECK:
        if (wParam >= state->rows.size()) return LB_ERR;
        return wParam < state->rowChecks.size() && state->rowChecks[wParam] ? BST_CHECKED : BST_UNCHECKED;
    case LB_CLICKROWCHECK: {
        // A click on the box: the row is the one the user is at, and its box flips.
        if (!state->checkRows || wParam >= state->rows.size() || !::IsWindowEnabled(window)) return LB_ERR;
        state->selection = static_cast<int>(wParam);
        if (state->rowChecks.size() <= wParam) state->rowChecks.resize(state->rows.size(), false);
        state->rowChecks[wParam] = !state->rowChecks[wParam];
        NotifyParent(window, LBN_ROWCHECKED);
        return 0;
    }
    case LB_GETCOUNT:
        return static_cast<LRESULT>(state->rows.size());
    case LB_SETCURSEL: {
        const auto row = static_cast<int>(static_cast<intptr_t>(wParam));
        state->selection = row >= 0 && row < static_cast<int>(state->rows.size()) ? row : LB_ERR;
        return state->selection == row ? row : LB_ERR;
    }
    case LB_GETCURSEL:
        return state->selection;
    case LB_GETTEXT:
        if (wParam >= state->rows.size()) return LB_ERR;
        *reinterpret_cast<std::u16string*>(lParam) = state->rows[wParam];
        return static_cast<LRESULT>(state->rows[wParam].size());
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(lParam) <= 0 || static_cast<int>(lParam) > 255) return LB_ERR;
        (static_cast<intptr_t>(wParam) == -1 ? state->fieldHeight : state->rowHeight) = static_cast<int>(lParam);
        return 0;
    case CB_GETITEMHEIGHT:
        return static_cast<intptr_t>(wParam) == -1 ? state->fieldHeight : state->rowHeight;
    case CB_SETDROPPEDHEIGHT:
        state->droppedHeight = std::max(0, static_cast<int>(wParam));
        return 0;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT r{};
        ::GetWindowRect(window, &r);
        *reinterpret_cast<RECT*>(lParam) = {r.left, r.bottom, r.right, r.bottom + state->droppedHeight};
        return 1;
    }
    case TBM_GETPOS:
        return state->position;
    case TBM_GETRANGEMIN:
        return state->rangeMin;
    case TBM_GETRANGEMAX:
        return state->rangeMax;
    case TBM_SETPOS:
        state->position = std::clamp(static_cast<int>(lParam), state->rangeMin, std::max(state->rangeMin, state->rangeMax));
        return 0;
    case TBM_SETRANGEMIN:
        state->rangeMin = static_cast<int>(lParam);
        state->position = std::max(state->position, state->rangeMin);
        return 0;
    case TBM_SETRANGEMAX:
        state->rangeMax = static_cast<int>(lParam);
        state->position = std::min(state->position, std::max(state->rangeMin, state->rangeMax));
        return 0;
    case TBM_GETCHANNELRECT:
        *reinterpret_cast<RECT*>(lParam) = SliderChannel(window);
        return 0;
    case TBM_GETTHUMBRECT: {
        const RECT channel = SliderChannel(window);
        const LONG centre = SliderThumbCentre(window, *state);
        *reinterpret_cast<RECT*>(lParam) = {centre - 5, channel.top - 6, centre + 5, channel.bottom + 6};
        return 0;
    }
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterDialogItemClasses() {
    for (const ItemClass& c : kItemClasses) {
        WNDCLASSEXW existing;
        if (::GetClassInfoExW(nullptr, c.className, &existing)) continue;
        WNDCLASSEXW wc;
        wc.lpfnWndProc = ItemWndProc;
        wc.lpszClassName = c.className;
        ::RegisterClassExW(&wc);
    }
}

HIMC ImmGetContext(HWND window) {
    return window;
}

BOOL ImmReleaseContext(HWND, HIMC) {
    return TRUE;
}

namespace {

// The one input method of the process commits one text at a time.
std::optional<std::u16string>& CommittedText() {
    static std::optional<std::u16string> text;
    return text;
}

} // namespace

namespace {

// The composition in progress in a window that is no dialog item.
struct WindowComposition {
    HWND window{nullptr};
    std::u16string text;
    std::u16string attributes;
};
std::optional<WindowComposition>& PendingComposition() {
    static std::optional<WindowComposition> composition;
    return composition;
}

const WindowComposition* CompositionOf(HIMC context) {
    const std::optional<WindowComposition>& pending = PendingComposition();
    return pending && pending->window == context ? &*pending : nullptr;
}

} // namespace

bool Win::CommitInputMethodText(HWND window, const std::u16string& text) {
    if (!window || !::IsWindow(window) || StateOf(window)) return false;
    const std::optional<std::u16string> outer = CommittedText();
    CommittedText() = text;
    const bool composing = CompositionOf(window) != nullptr;
    PendingComposition().reset();
    if (!composing) ::SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
    if (::IsWindow(window))
        ::SendMessageW(window, WM_IME_COMPOSITION, text.empty() ? 0 : WPARAM(text[0]), GCS_RESULTSTR);
    if (::IsWindow(window)) ::SendMessageW(window, WM_IME_ENDCOMPOSITION, 0, 0);
    CommittedText() = outer;
    return true;
}

bool Win::ComposeInputMethodText(HWND window, const std::u16string& text, const std::u16string& attributes) {
    if (!window || !::IsWindow(window) || StateOf(window)) return false;
    const bool starting = CompositionOf(window) == nullptr;
    std::u16string bytes = attributes;
    bytes.resize(text.size(), char16_t(ATTR_INPUT));
    PendingComposition() = WindowComposition{window, text, bytes};
    // Shown in the input method's own window only when the window leaves it there.
    if (starting) Win::NoteSystemComposition(false);
    if (starting) ::SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
    if (::IsWindow(window))
        ::SendMessageW(window, WM_IME_COMPOSITION, text.empty() ? 0 : WPARAM(text[0]),
                       GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    return true;
}

bool Win::CancelInputMethodComposition(HWND window) {
    if (!CompositionOf(window)) return false;
    PendingComposition()->text.clear();
    PendingComposition()->attributes.clear();
    ::SendMessageW(window, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
    PendingComposition().reset();
    if (::IsWindow(window)) ::SendMessageW(window, WM_IME_ENDCOMPOSITION, 0, 0);
    return true;
}

HWND Win::GetComposingWindow() {
    const std::optional<WindowComposition>& pending = PendingComposition();
    return pending ? pending->window : nullptr;
}

const std::u16string* Win::GetCommittedInputMethodText() {
    return CommittedText() ? &*CommittedText() : nullptr;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bytes) {
    if (index == DWORD(GCS_RESULTSTR)) {
        const std::u16string* text = Win::GetCommittedInputMethodText();
        if (!text || !context || StateOf(context)) return 0;
        const auto size = static_cast<LONG>(text->size() * sizeof(char16_t));
        if (buffer && bytes > 0)
            std::copy_n(reinterpret_cast<const char*>(text->data()), std::min<size_t>(bytes, size_t(size)),
                        static_cast<char*>(buffer));
        return size;
    }
    if (const WindowComposition* composition = CompositionOf(context)) {
        const auto copy = [&](const void* from, size_t size) {
            if (buffer && bytes > 0)
                std::copy_n(static_cast<const char*>(from), std::min<size_t>(bytes, size), static_cast<char*>(buffer));
            return static_cast<LONG>(size);
        };
        if (index == DWORD(GCS_COMPSTR))
            return copy(composition->text.data(), composition->text.size() * sizeof(char16_t));
        if (index == DWORD(GCS_COMPATTR)) {
            std::string attributes(composition->attributes.begin(), composition->attributes.end());
            return copy(attributes.data(), attributes.size());
        }
        // The caret stands at the composition's end.
        if (index == DWORD(GCS_CURSORPOS)) return static_cast<LONG>(composition->text.size());
        return 0;
    }
    const ItemState* state = context && ::IsWindow(context) ? StateOf(context) : nullptr;
    if (!state || index != GCS_COMPSTR) return 0;
    const auto size = static_cast<LONG>(state->composition.size() * sizeof(char16_t));
    if (buffer && bytes > 0)
        std::copy_n(reinterpret_cast<const char*>(state->composition.data()),
                    std::min<size_t>(bytes, size_t(size)), static_cast<char*>(buffer));
    return size;
}

BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD) {
    // A window's composition completed is committed as it stands; cancelled, it goes.
    if (const WindowComposition* composition = CompositionOf(context); composition && action == NI_COMPOSITIONSTR) {
        if (index == CPS_CANCEL) return Win::CancelInputMethodComposition(context);
        const std::u16string text = composition->text;
        return Win::CommitInputMethodText(context, text);
    }
    ItemState* state = context && ::IsWindow(context) ? StateOf(context) : nullptr;
    if (!state || action != NI_COMPOSITIONSTR || state->composition.empty()) return FALSE;
    if (index == CPS_CANCEL) {
        // The pending text goes; what the user had before stays.
        state->selStart = state->compositionStart;
        state->selEnd = state->compositionStart + state->composition.size();
        state->composition.clear();
        ReplaceEditSelection(context, *state, {}, true);
        return TRUE;
    }
    state->composition.clear();
    NotifyParent(context, EN_CHANGE);
    return TRUE;
}

const WCHAR* DialogItemClassName(DialogItemKind kind) {
    for (const ItemClass& c : kItemClasses)
        if (c.kind == kind) return c.className;
    return u"Static";
}

DialogItemKind GetDialogItemKind(HWND item) {
    if (const ItemState* state = StateOf(item)) return state->kind;
    // An item of another dialog layer says what it is as the dialog manager
    // asks it: by the code it answers.
    const auto code = static_cast<UINT>(::SendMessageW(item, WM_GETDLGCODE, 0, 0));
    if (code & DLGC_DEFPUSHBUTTON) return DialogItemKind::kDefaultButton;
    if (code & DLGC_UNDEFPUSHBUTTON) return DialogItemKind::kButton;
    if (code & DLGC_RADIOBUTTON) return DialogItemKind::kRadio;
    if (code & DLGC_BUTTON) return DialogItemKind::kCheckBox;
    if (code & DLGC_HASSETSEL) return DialogItemKind::kEdit;
    return DialogItemKind::kStatic;
}

void DDX_Text(CDataExchange* pDX, int id, std::u16string& value) {
    pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetDlgItemText(id);
    else
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->IsDlgButtonChecked(id);
    else
        pDX->m_pDlgWnd->CheckDlgButton(id, value);
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
    pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        index = pDX->m_pDlgWnd->GetItemSelection(id);
    else
        pDX->m_pDlgWnd->SetItemSelection(id, index);
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    if (m_hWnd) DestroyWindow();
}

BOOL CDialog::CreateDialogWindow(HWND owner, DWORD style) {
    Quarn::DialogTemplate t;
    if (m_nIDTemplate != 0) {
        const auto module = Quarn::ResourceModule::GetCurrent();
        const std::string* data =
            module ? module->Find(Quarn::ResourceModule::Kind::kTemplate, 0, m_nIDTemplate) : nullptr;
        if (!data || !Quarn::DialogTemplate::Decode(*data, t)) return FALSE;
    }
    m_bEnded = false;
    m_nModalResult = -1;
    m_itemIds.clear();
    const std::u16string caption = Quarn::unistring::FromUTF8(t.caption);
    if (!CreateEx(0, u"#32770", caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                  static_cast<int>(t.width), static_cast<int>(t.height), owner, nullptr))
        return FALSE;
    return BuildItems(t) ? TRUE : FALSE;
}

bool CDialog::BuildItems(const Quarn::DialogTemplate& t) {
    for (const Quarn::DialogItemTemplate& item : t.items) {
        const DWORD style = item.style | (item.visible ? WS_VISIBLE : 0) | (item.enabled ? 0 : WS_DISABLED);
        if (!AddItem(item.kind, static_cast<int>(item.id), Quarn::unistring::FromUTF8(item.text), style))
            return false;
    }
    return true;
}

HWND CDialog::AddItem(DialogItemKind kind, int id, const std::u16string& text, DWORD style) {
    if (!m_hWnd || ::GetDlgItem(m_hWnd, id)) return nullptr;
    RegisterDialogItemClasses();
    if (kind == DialogItemKind::kDefaultButton) style |= BS_DEFPUSHBUTTON;
    HWND item = ::CreateWindowExW(0, DialogItemClassName(kind), text.c_str(), WS_CHILD | style, 0, 0, 0, 0,
                                  m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, &kind);
    if (item) m_itemIds.push_back(id);
    return item;
}

CWnd* CDialog::GetDlgItem(int id) const {
    return CWnd::FromHandle(::GetDlgItem(m_hWnd, id));
}

void CDialog::SetDlgItemText(int id, const std::u16string& text) {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::SetWindowTextW(item, text.c_str());
}

std::u16string CDialog::GetDlgItemText(int id) const {
    HWND item = ::GetDlgItem(m_hWnd, id);
    return item ? WindowText(item) : std::u16string();
}

void CDialog::CheckDlgButton(int id, int check) {
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        ::SendMessageW(item, BM_SETCHECK, static_cast<WPARAM>(check), 0);
}

int CDialog::IsDlgButtonChecked(int id) const {
    HWND item = ::GetDlgItem(m_hWnd, id);
    return item ? static_cast<int>(::SendMessageW(item, BM_GETCHECK, 0, 0)) : BST_UNCHECKED;
}

void CDialog::AddItemRow(int id, const std::u16string& row) {
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        ::SendMessageW(item, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
}

std::vector<std::u16string> CDialog::GetItemRows(int id) const {
    std::vector<std::u16string> rows;
    HWND item = ::GetDlgItem(m_hWnd, id);
    const auto count = item ? static_cast<size_t>(::SendMessageW(item, LB_GETCOUNT, 0, 0)) : 0;
    rows.resize(count);
    for (size_t i = 0; i < count; ++i)
        ::SendMessageW(item, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&rows[i]));
    return rows;
}

void CDialog::SetItemSelection(int id, int row) {
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        ::SendMessageW(item, LB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(row)), 0);
}

int CDialog::GetItemSelection(int id) const {
    HWND item = ::GetDlgItem(m_hWnd, id);
    return item ? static_cast<int>(::SendMessageW(item, LB_GETCURSEL, 0, 0)) : LB_ERR;
}

void CDialog::GotoDlgCtrl(int id) {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::SetFocus(item);
}

std::vector<int> CDialog::GetItemIds() const {
    return m_itemIds;
}

int CDialog::GetDefaultButton() const {
    for (int id : m_itemIds)
        if (GetDialogItemKind(::GetDlgItem(m_hWnd, id)) == DialogItemKind::kDefaultButton) return id;
    return IDOK;
}

void CDialog::SetDefaultButton(int id) {
    ItemState* chosen = StateOf(::GetDlgItem(m_hWnd, id));
    if (!chosen || (chosen->kind != DialogItemKind::kButton && chosen->kind != DialogItemKind::kDefaultButton)) return;
    for (int item : m_itemIds)
        if (ItemState* state = StateOf(::GetDlgItem(m_hWnd, item)); state && state->kind == DialogItemKind::kDefaultButton)
            state->kind = DialogItemKind::kButton;
    chosen->kind = DialogItemKind::kDefaultButton;
}

std::u16string CDialog::GetMainText() const {
    for (int id : m_itemIds) {
        HWND item = ::GetDlgItem(m_hWnd, id);
        if (GetDialogItemKind(item) == DialogItemKind::kStatic) return WindowText(item);
    }
    return {};
}

void CDialog::PressButton(int id) {
    HWND item = ::GetDlgItem(m_hWnd, id);
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

void CDialog::CenterWindow(CWnd* reference) {
    RECT outer{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (reference && reference->m_hWnd) reference->GetWindowRect(&outer);
    RECT r;
    GetWindowRect(&r);
    const LONG w = r.right - r.left;
    const LONG h = r.bottom - r.top;
    ::MoveWindow(m_hWnd, outer.left + (outer.right - outer.left - w) / 2,
                 outer.top + (outer.bottom - outer.top - h) / 2, w, h, FALSE);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_bEnded = true;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

namespace {

// LBN_SELCHANGE and CBN_SELCHANGE.
constexpr UINT kSelectionChanged = 1;

// Puts the user's values into the items, each the way its kind takes one.
// Several rows picked at once ("0,2"), or a row dragged to another place
// ("drag 2 0"), reach the dialog as the list's notification; false for a
// text that is neither.
bool PickRows(CDialog& dialog, CWnd& item, int id, const Quarn::unistring& value) {
    const std::string text = value.ToUTF8();
    std::vector<int> rows;
    unsigned from = 0, to = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "drag %u %u%c", &from, &to, &rest) == 2) {
        if (item.SendMessage(LB_DRAGROW, WPARAM(from), LPARAM(to)) == LB_ERR) return true;
    } else {
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(',', at);
            if (end == std::string::npos) end = text.size();
            int row = 0;
            const auto [stop, failed] = std::from_chars(text.data() + at, text.data() + end, row);
            if (failed != std::errc() || stop != text.data() + end || end == at) return false;
            rows.push_back(row);
            at = end + 1;
        }
        if (rows.size() < 2) return false;
        item.SendMessage(LB_SETSEL, FALSE, -1);
        for (int row : rows)
            item.SendMessage(LB_SETSEL, TRUE, row);
    }
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), kSelectionChanged),
                       reinterpret_cast<LPARAM>(item.m_hWnd));
    return true;
}

void ApplyItemValues(CDialog& dialog, const std::vector<Testing::ItemValue>& values) {
    for (const Testing::ItemValue& v : values) {
        CWnd* item = dialog.GetDlgItem(v.item);
        if (!item) continue;
        const DialogItemKind kind = GetDialogItemKind(item->m_hWnd);
        const auto* text = std::get_if<Quarn::unistring>(&v.value);
        const int64_t number = text ? 0 : std::get<int64_t>(v.value);
        switch (kind) {
        case DialogItemKind::kCheckBox:
            dialog.CheckDlgButton(v.item, static_cast<int>(number));
            break;
        case DialogItemKind::kRadio:
            // Chosen, as a click chooses it: the others of its group are let go.
            if (number != 0)
                CheckInGroup(item->m_hWnd);
            else
                dialog.CheckDlgButton(v.item, 0);
            break;
        case DialogItemKind::kSpin:
            if (text) break;
            // A number set reaches the dialog as the steps that set it.
            item->SendMessage(UDM_SETPOS32, 0, static_cast<LPARAM>(number));
            dialog.SendMessage(WM_VSCROLL,
                               MAKEWPARAM(SB_THUMBPOSITION, static_cast<UINT>(item->SendMessage(UDM_GETPOS32, 0, 0))),
                               reinterpret_cast<LPARAM>(item->m_hWnd));
            break;
        case DialogItemKind::kDate: {
            // A day given as year-month-day; another text is no day and changes nothing.
            SYSTEMTIME day{};
            unsigned year = 0, month = 0, date = 0;
            if (!text || std::sscanf(text->ToUTF8().c_str(), "%u-%u-%u", &year, &month, &date) != 3) break;
            day.wYear = WORD(year);
            day.wMonth = WORD(month);
            day.wDay = WORD(date);
            if (!item->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day))) break;
            struct {
                NMHDR header;
                DWORD flags;
                SYSTEMTIME day;
            } change{{item->m_hWnd, UINT_PTR(v.item), DTN_DATETIMECHANGE}, DWORD(GDT_VALID), day};
            dialog.SendMessage(WM_NOTIFY, WPARAM(v.item), reinterpret_cast<LPARAM>(&change));
            break;
        }
        case DialogItemKind::kList:
        case DialogItemKind::kCombo:
            if (text && kind == DialogItemKind::kList && PickRows(dialog, *item, v.item, *text)) break;
            if (!text) {
                // A row the user picks reaches the dialog as the pick's notification.
                dialog.SetItemSelection(v.item, static_cast<int>(number));
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(v.item), kSelectionChanged),
                                   reinterpret_cast<LPARAM>(item->m_hWnd));
                break;
            }
            [[fallthrough]];
        default:
            if (text)
                dialog.SetDlgItemText(v.item, *text);
            else
                dialog.SetDlgItemText(v.item, Quarn::unistring::FromNumber(number));
            // What a user types into an edit item reaches the dialog as they type it.
            if (kind == DialogItemKind::kEdit)
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(v.item), EN_CHANGE),
                                   reinterpret_cast<LPARAM>(item->m_hWnd));
        }
    }
}

// A button the user cannot see or that is greyed out cannot be pressed; a
// number without an item is a key (Return, Escape) and always reaches the dialog.
bool CanPress(const CDialog& dialog, int id) {
    const CWnd* item = dialog.GetDlgItem(id);
    return !item || (::IsWindowVisible(item->m_hWnd) && ::IsWindowEnabled(item->m_hWnd));
}

// The password fields: what the user types there is nobody else's business.
std::vector<int> SecretItems(const CDialog& dialog) {
    std::vector<int> secrets;
    for (int id : dialog.GetItemIds()) {
        const CWnd* item = dialog.GetDlgItem(id);
        if (item && (::GetWindowLongPtrW(item->m_hWnd, GWL_STYLE) & ES_PASSWORD)) secrets.push_back(id);
    }
    return secrets;
}

// Runs a made window with the scripted user: its values, its button, then the
// default button when that press did not end the dialog; a dialog that refuses
// even that is cancelled, as a user would give up.
// The window that had the keyboard before a modal window came up has it
// again once that window is gone, as the system's activation gives it back.
void RestoreFocus(HWND focus) {
    if (focus && ::IsWindow(focus) && ::IsWindowEnabled(focus) && ::IsWindowVisible(focus)) ::SetFocus(focus);
}

// The modal dialogs and sheets running now, innermost last.
std::vector<CDialog*>& RunningDialogs() {
    static std::vector<CDialog*> running;
    return running;
}

struct RunningDialog {
    explicit RunningDialog(CDialog& dialog) : mDialog(dialog) { RunningDialogs().push_back(&dialog); }
    ~RunningDialog() { std::erase(RunningDialogs(), &mDialog); }
    CDialog& mDialog;
};

// The user left the dialog up (answer 0): it waits for messages, which carry
// the user's next steps, until something ends it; when nothing is left that
// could, it ends as cancelled and a quit request stays for the main loop.
// The application's own work after a message, as its message loop does it.
void AfterDialogMessage() {
    if (CWinApp* app = AfxGetApp()) app->AfterMessage();
}

void WaitWhileUp(CDialog& dialog) {
    while (!dialog.IsEnded()) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0 && msg.message == WM_QUIT) ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Escape pressed in the dialog is its Cancel, whichever of its items has the keyboard.
        if (msg.message == WM_KEYDOWN && msg.wParam == WPARAM(VK_ESCAPE) &&
            (msg.hwnd == dialog.m_hWnd || ::IsChild(dialog.m_hWnd, msg.hwnd))) {
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(UINT(IDCANCEL), BN_CLICKED), 0);
            continue;
        }
        // The dialog's own shortcuts work while it is up.
        if (dialog.PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        AfterDialogMessage();
    }
}

// On the desktop a person answers the dialog: it waits for what they do,
// which reaches it as its items' messages, until it ends. A dialog whose owner
// or own window went while it was up, or that a quit left open, ends as
// cancelled.
void RunOnDesktop(CDialog& dialog, HWND owner) {
    const HWND window = dialog.m_hWnd;
    while (!dialog.IsEnded() && ::IsWindow(window) && (!owner || ::IsWindow(owner))) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0 && msg.message == WM_QUIT) ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        AfterDialogMessage();
    }
    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
}

void RunWithScriptedUser(CDialog& dialog, HWND owner, const std::u16string& title) {
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner) ::EnableWindow(owner, FALSE);
    dialog.ShowWindow(SW_SHOW);
    if (!dialog.IsEnded()) {
        const int defaultButton = dialog.GetDefaultButton();
        const bool alert = dialog.GetShownAs() == CDialog::ShownAs::kAlert;
        const Testing::ShownKind kind = alert ? Testing::ShownKind::kAlert : Testing::ShownKind::kDialog;
        const Testing::Shown shown{kind, static_cast<int>(dialog.GetTemplateId()), title, dialog.GetMainText()};
        if (Win::IDisplay* display = Win::GetDisplay();
            display && display->ShowDialog(dialog.m_hWnd, owner, alert)) {
            RunOnDesktop(dialog, owner);
            if (disableOwner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
            return;
        }
        if (Win::EndsUnseenOnDesktop(shown)) {
            // Its Cancel button runs the dialog's own cancelling; without one it ends all the same.
            if (CanPress(dialog, IDCANCEL)) dialog.PressButton(IDCANCEL);
            if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
            if (disableOwner) ::EnableWindow(owner, TRUE);
            return;
        }
        const std::vector<int> secrets = SecretItems(dialog);
        if (dialog.StaysOpenAcrossPresses()) {
            // One answer per press while it stays open, each told what the dialog shows then.
            bool first = true;
            while (!dialog.IsEnded() && (first || dialog.StaysOpenAcrossPresses())) {
                first = false;
                const Testing::Shown now{kind, static_cast<int>(dialog.GetTemplateId()), title, dialog.GetMainText()};
                Testing::Answer next =
                    Testing::ScriptedUser::Take(now, Testing::Answer::Button(dialog.GetDefaultButton()), secrets);
                ApplyItemValues(dialog, next.items);
                Testing::ScriptedUser::WipeSecretItems(next, secrets);
                if (next.button == 0) {
                    WaitWhileUp(dialog);
                    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
                }
                const bool byDefault = Testing::ScriptedUser::GetTranscript().back().byDefault;
                if (next.button != 0 && CanPress(dialog, next.button)) dialog.PressButton(next.button);
                // With no answer left, a default press that changed nothing
                // (a word refused) would be pressed for ever: the user gives up.
                if (byDefault && !dialog.IsEnded() && dialog.GetMainText() == now.text) {
                    if (CanPress(dialog, IDCANCEL)) dialog.PressButton(IDCANCEL);
                    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
                }
            }
            if (!dialog.IsEnded()) dialog.PressButton(dialog.GetDefaultButton());
            if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
            if (disableOwner) ::EnableWindow(owner, TRUE);
            return;
        }
        // A dialog made an application window stands by itself on the desktop,
        // before or apart from the program's windows (the first start's
        // question): an answer for no window in particular is meant for the
        // windows the run goes on to, and it takes its default.
        const bool standsAlone = (::GetWindowLongPtrW(dialog.m_hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
        Testing::Answer answer =
            Testing::ScriptedUser::Take(shown, Testing::Answer::Button(defaultButton), secrets, standsAlone);
        ApplyItemValues(dialog, answer.items);
        Testing::ScriptedUser::WipeSecretItems(answer, secrets);
        if (answer.button == 0) {
            WaitWhileUp(dialog);
            if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
        }
        if (answer.button != 0 && CanPress(dialog, answer.button)) dialog.PressButton(answer.button);
        // The default the dialog has now: a press may have made another button the default.
        if (!dialog.IsEnded()) dialog.PressButton(dialog.GetDefaultButton());
        if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    }
    if (disableOwner) ::EnableWindow(owner, TRUE);
}

} // namespace

void CDialog::TakeScriptedAnswerWhileUp() {
    if (!m_hWnd) return;
    const Testing::Shown shown{Testing::ShownKind::kDialog, static_cast<int>(GetTemplateId()), WindowText(m_hWnd),
                               GetMainText()};
    const std::vector<int> secrets = SecretItems(*this);
    Testing::Answer answer = Testing::ScriptedUser::Take(shown, Testing::Answer::Button(0), secrets);
    ApplyItemValues(*this, answer.items);
    Testing::ScriptedUser::WipeSecretItems(answer, secrets);
    if (answer.button != 0 && m_hWnd && CanPress(*this, answer.button)) PressButton(answer.button);
}

namespace {

// A message box made as a dialog of its items, for the desktop to show as an
// alert: the button pressed ends it with its number.
class BoxDialog : public CDialog {
public:
    BoxDialog(const std::u16string& text, const std::u16string& caption, const int* buttons, size_t count,
              int defaultButton, CWnd* owner)
        : CDialog(0, owner), mText(text), mCaption(caption), mButtons(buttons, buttons + count),
          mDefault(defaultButton) {}
    ShownAs GetShownAs() const override { return ShownAs::kAlert; }
    BOOL OnInitDialog() override {
        SetWindowText(mCaption.c_str());
        AddItem(DialogItemKind::kStatic, 100, mText, WS_VISIBLE);
        for (const int id : mButtons)
            AddItem(id == mDefault ? DialogItemKind::kDefaultButton : DialogItemKind::kButton, id, Label(id), WS_VISIBLE);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        int id = static_cast<int>(LOWORD(wParam));
        // Escape in a box without Cancel: No, else Abort; a box of OK alone is acknowledged.
        if (id == IDCANCEL && !Has(IDCANCEL)) {
            id = Has(IDNO) ? IDNO : Has(IDABORT) ? IDABORT : mButtons.size() == 1 ? mButtons[0] : 0;
        }
        if (Has(id)) EndDialog(id);
        return TRUE;
    }

private:
    bool Has(int id) const { return std::find(mButtons.begin(), mButtons.end(), id) != mButtons.end(); }
    static std::u16string Label(int id) {
        switch (id) {
        case IDOK: return u"OK";
        case IDCANCEL: return u"Cancel";
        case IDABORT: return u"&Abort";
        case IDRETRY: return u"&Retry";
        case IDIGNORE: return u"&Ignore";
        case IDYES: return u"&Yes";
        case IDNO: return u"&No";
        default: return u"OK";
        }
    }
    std::u16string mText;
    std::u16string mCaption;
    std::vector<int> mButtons;
    int mDefault;
};

} // namespace

int Win::RunBoxOnDesktop(HWND owner, const std::u16string& text, const std::u16string& caption, const int* buttons,
                         size_t count, int defaultButton) {
    if (!Win::GetDisplay() || count == 0) return -1;
    BoxDialog box(text, caption, buttons, count, defaultButton, owner ? CWnd::FromHandle(owner) : nullptr);
    const int result = box.DoModal();
    return result > 0 ? result : -1;
}

int CDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    const HWND focus = ::GetFocus();
    if (!CreateDialogWindow(owner)) {
        if (m_hWnd) DestroyWindow();
        return -1;
    }
    SendMessage(WM_INITDIALOG, 0, 0);
    {
        const RunningDialog running(*this);
        RunWithScriptedUser(*this, owner, GetWindowText());
    }
    const int result = m_nModalResult;
    DestroyWindow();
    if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
    RestoreFocus(focus);
    return result;
}

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertySheet::~CPropertySheet() {
    if (m_hWnd) DestroyWindow();
}

namespace {

// The sheet's own window ends through this stand-in dialog: its OK leaves the
// page in front before the sheet's OK runs, and the scripted user sees the
// sheet as one dialog showing its page in front.
class SheetFrame : public CDialog {
public:
    explicit SheetFrame(CPropertySheet& sheet) : mSheet(sheet) {}
    void OnOK() override {
        CPropertyPage* page = mSheet.GetActivePage();
        if (page && !page->OnKillActive()) return;
        mSheet.OnOK();
    }
    void OnCancel() override { mSheet.OnCancel(); }
    // A page's tab chosen on the desktop.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = static_cast<int>(LOWORD(wParam));
        if (id >= CPropertySheet::kPageTabBase && id < CPropertySheet::kPageTabBase + mSheet.GetPageCount()) {
            mSheet.SetActivePage(id - CPropertySheet::kPageTabBase);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

private:
    CPropertySheet& mSheet;
};

} // namespace

void CPropertySheet::OnOK() {
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd && !page->OnApply()) return;
    EndDialog(IDOK);
}

void CPropertySheet::EndDialog(int result) {
    if (m_pFrame) m_pFrame->EndDialog(result);
}

bool CPropertySheet::ShowPage(int index) {
    CPropertyPage* page = GetPage(index);
    if (!page->m_hWnd) {
        if (!page->CreateDialogWindow(m_pFrame->m_hWnd, WS_CHILD)) return false;
        page->SendMessage(WM_INITDIALOG, 0, 0);
    }
    if (CPropertyPage* shown = GetActivePage(); shown && shown != page) shown->ShowWindow(SW_HIDE);
    m_nActive = index;
    page->ShowWindow(SW_SHOW);
    page->OnSetActive();
    return true;
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount() || !m_pFrame) return FALSE;
    if (index == m_nActive) return TRUE;
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive()) return FALSE;
    return ShowPage(index) ? TRUE : FALSE;
}

int CPropertySheet::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    const HWND focus = ::GetFocus();
    SheetFrame frame(*this);
    if (!frame.CreateDialogWindow(owner)) return -1;
    frame.SetWindowText(m_strCaption.c_str());
    // The sheet's own buttons show below its pages: what is set there is kept
    // or dropped with them (Return presses OK, Escape Cancel).
    frame.AddItem(DialogItemKind::kDefaultButton, IDOK, u"OK", WS_VISIBLE);
    frame.AddItem(DialogItemKind::kButton, IDCANCEL, u"Cancel", WS_VISIBLE);
    m_pFrame = &frame;
    m_nActive = -1;
    for (CPropertyPage* page : m_pages)
        page->m_pSheet = this;
    auto finish = [&](int result) {
        for (CPropertyPage* page : m_pages)
            if (page->m_hWnd) page->DestroyWindow();
        m_pFrame = nullptr;
        frame.DestroyWindow();
        // As a dialog's end does: the keyboard goes back where it was.
        if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
        RestoreFocus(focus);
        return result;
    };
    frame.ShowWindow(SW_SHOW);
    OnInitDialog();
    Win::IDisplay* display = Win::GetDisplay();
    if (display && !frame.IsEnded()) {
        // On the desktop every page is a tab from the start: each is made (in
        // page order), hidden until it comes to the front.
        for (CPropertyPage* page : m_pages) {
            if (page->m_hWnd) continue;
            if (!page->CreateDialogWindow(m_pFrame->m_hWnd, WS_CHILD)) return finish(-1);
            page->SendMessage(WM_INITDIALOG, 0, 0);
        }
    }
    if (!frame.IsEnded() && !m_pages.empty()) {
        const int start = m_nStartPage >= 0 && m_nStartPage < GetPageCount() ? m_nStartPage : 0;
        if (!ShowPage(start)) return finish(-1);
    }
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner) ::EnableWindow(owner, FALSE);
    const RunningDialog running(frame);
    if (display && !frame.IsEnded() && display->ShowDialog(frame.m_hWnd, owner, false)) {
        RunOnDesktop(frame, owner);
        if (disableOwner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
        return finish(frame.GetModalResult());
    }
    while (!frame.IsEnded()) {
        CPropertyPage* page = GetActivePage();
        const Testing::Shown shown{Testing::ShownKind::kDialog, page ? static_cast<int>(page->GetTemplateId()) : 0,
                                   m_strCaption, page ? page->GetMainText() : std::u16string()};
        if (Win::EndsUnseenOnDesktop(shown)) {
            frame.PressButton(IDCANCEL);
            if (!frame.IsEnded()) frame.EndDialog(IDCANCEL);
            break;
        }
        const std::vector<int> secrets = page ? SecretItems(*page) : std::vector<int>();
        Testing::Answer answer = Testing::ScriptedUser::Take(shown, Testing::Answer::Button(IDOK), secrets);
        if (page) ApplyItemValues(*page, answer.items);
        Testing::ScriptedUser::WipeSecretItems(answer, secrets);
        const int button = answer.button;
        if (button == 0) {
            WaitWhileUp(frame);
            if (!frame.IsEnded()) frame.EndDialog(IDCANCEL);
            continue;
        }
        if (button >= kPageTabBase && button < kPageTabBase + GetPageCount()) {
            SetActivePage(button - kPageTabBase);
            continue;
        }
        if (page && button != IDOK && button != IDCANCEL && page->GetDlgItem(button)) {
            // A click: a check box flips, a radio button checks, the page hears of it.
            if (CanPress(*page, button)) page->GetDlgItem(button)->SendMessage(WM_LBUTTONUP, 0, 0);
            continue;
        }
        frame.PressButton(button);
        if (frame.IsEnded() || Testing::ScriptedUser::GetPendingCount() != 0) continue;
        // No more answers: the user presses OK, and gives up when even that is refused.
        if (button != IDOK) frame.PressButton(IDOK);
        if (!frame.IsEnded()) OnCancel();
        if (!frame.IsEnded()) frame.EndDialog(IDCANCEL);
    }
    if (disableOwner) ::EnableWindow(owner, TRUE);
    return finish(frame.GetModalResult());
}

namespace Win {

void CancelRunningDialogs() {
    const std::vector<CDialog*> running = RunningDialogs();
    for (auto it = running.rbegin(); it != running.rend(); ++it)
        if (!(*it)->IsEnded()) (*it)->EndDialog(IDCANCEL);
}

int GetRunningDialogCount() {
    return static_cast<int>(RunningDialogs().size());
}

HWND GetFrontRunningDialog() {
    for (auto it = RunningDialogs().rbegin(); it != RunningDialogs().rend(); ++it)
        if (!(*it)->IsEnded() && (*it)->m_hWnd) return (*it)->m_hWnd;
    return nullptr;
}

} // namespace Win
