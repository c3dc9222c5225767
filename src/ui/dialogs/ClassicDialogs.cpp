/*
 * Runs modal dialogs built from resource templates and reports what the user did as item numbers.
 * One shared ClassicState holds the stack of open dialogs, the front window, the modal depth, the
 * text parameters and a pending hit. OpenClassicDialog pushes a record and puts DialogProc in
 * front of the window's own procedure, ShowClassicDialog makes it visible, ClassicModalDialog or
 * PollClassicDialogEvent passes messages through it, and CloseClassicDialog gives the state back
 * to the dialog below. Commands and keys leave a hit in the state, and HandleMessage collects it
 * after the message has run.
 */
#include "ui/dialogs/ClassicDialogs.h"

#include "basekit/ResourceModule.h"
#include "basekit/Unicode.h"
#include "dbcore/DBError.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "platkit/XFileDialog.h"
#include "platkit/XResource.h"
#include "win/WinDisplay.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/ModalState.h"
#include "win/AfxApp.h"
#include "win/AfxDialog.h"
#include "win/AfxWnd.h"
#include "win/WinKeyState.h"
#include "win/WinUser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using Quarn::unistring;

namespace {

constexpr UINT DM_GETDEFID = WM_USER;
// Stands in the high word of the reply to DM_GETDEFID, so that a reply of 0 reads as no default
// item and not as item 0.
constexpr LRESULT DC_HASDEFID = 0x534B;

constexpr int kDefaultMaxLength = 32760;
// Caps the text that GetClassicItemText returns for items other than edit items, which have their
// own maxLength.
constexpr int kUnrecordedMaxLength = 255;
// A real value is read to this many decimal places unless its item says otherwise.
constexpr int kDefaultDecimals = 16;
constexpr int kMaxDecimals = 18;
// The maximum of a real range is met within this part of itself.
constexpr double kRealRangeTolerance = 1e-15;
constexpr int32_t kValueOutOfRangeError = 3351;
constexpr int32_t kTextTooLongError = 3951;
constexpr int32_t kTextGroup = 329;
constexpr int32_t kUntitledText = 990;
constexpr int32_t kCancelText = 1772;
constexpr int32_t kCancelTextAlt1 = 842;
constexpr int32_t kCancelTextAlt2 = 1680;

constexpr uint8_t kAppActiveBit = 8;

// The layer's window classes and the Win32 roles they stand for. The template
// item kind chooses the class; the item type comes from the item's text.
struct ClassRole {
    Quarn::DialogItemKind kind;
    const WCHAR* className;
};
constexpr const WCHAR* kEditClass = u"OV3DlogEdit";
constexpr const WCHAR* kButtonClass = u"OV3DlogButton";
constexpr const WCHAR* kStaticClass = u"OV3DlogStat";
constexpr const WCHAR* kPortClass = u"OV3DlogPort";
constexpr const WCHAR* kProgressClass = u"msctls_progress32";
constexpr const WCHAR* kDialogClass = u"#32770";
constexpr std::array<ClassRole, 9> kClassRoles{{
    {Quarn::DialogItemKind::kStatic, kStaticClass},
    {Quarn::DialogItemKind::kEdit, kEditClass},
    {Quarn::DialogItemKind::kButton, kButtonClass},
    {Quarn::DialogItemKind::kDefaultButton, kButtonClass},
    {Quarn::DialogItemKind::kCheckBox, kButtonClass},
    {Quarn::DialogItemKind::kRadio, kButtonClass},
    {Quarn::DialogItemKind::kList, kPortClass},
    {Quarn::DialogItemKind::kCombo, kPortClass},
    {Quarn::DialogItemKind::kGroup, kStaticClass},
}};

struct RealRange {
    double minimum{0};
    double maximum{0};
    int decimals{kDefaultDecimals};
};

// One item of an open dialog. Pointers to it stay good for as long as the dialog is on the stack,
// because the vector grows only in BuildItems.
struct ItemRecord {
    int number{0};
    int type{kClassicStaticText};
    HWND window{nullptr};
    unistring source; // the text before parameter substitution
    int check{0};
    bool changed{false};
    // Written by HideClassicItem and read by ShowClassicItem, so that an item that was disabled
    // before it was hidden comes back disabled.
    bool enabledBeforeHide{true};
    int maxLength{kDefaultMaxLength};
    // The value an edit item must hold when the user leaves it.
    std::optional<std::pair<int64_t, int64_t>> integerRange;
    std::optional<RealRange> realRange;
    // A progress bar over a user item.
    HWND progressWindow{nullptr};
    ClassicProgressState progress;
};

// One open dialog. The stack holds it through a unique_ptr, so its address does not move when
// another dialog opens or closes.
struct DialogRecord {
    HWND window{nullptr};
    // The dialog and the focus that were in use when this one opened; CloseClassicDialog goes back
    // to them.
    HWND previousFront{nullptr};
    HWND previousFocus{nullptr};
    WNDPROC baseProc{nullptr};
    std::vector<ItemRecord> items;
    int defaultItem{1};
    // 0 means the dialog has no cancel item, and then Escape and the close box do nothing.
    int cancelItem{0};
    uint32_t flags{0};
    uint16_t templateId{0};
    uint16_t shownId{0}; // the template it was made from, for the user
    // The dialog's own copy of the parameters. A dialog above may replace the shared ones, and
    // closing it puts these back.
    std::array<unistring, 4> params;
    unistring titleSource;
    bool visible{false};
    bool answered{false}; // the scripted user has been asked
    bool alert{false};
    bool cancelled{false}; // the window under it is closing
    bool onDesktop{false}; // a person sees it on the desktop and answers there
};

struct ClassicState {
    bool started{false};
    HWND front{nullptr};
    std::vector<std::unique_ptr<DialogRecord>> stack;
    // Counts nested modal states. OpenClassicDialog disables the main window when this leaves 0,
    // and CloseClassicDialog enables it again when it returns to 0.
    int depth{0};
    HWND modalDisabledWindow{nullptr};
    std::array<unistring, 4> params;
    // The number of the item hit and not yet reported, 0 for none. A later hit replaces an earlier
    // one.
    int itemHit{0};
    bool userItemDrawn{false};
    uint8_t bits{kAppActiveBit};
    bool validation{true};
};

ClassicState& State() {
    static ClassicState state;
    return state;
}

// Gives null for a null handle too, since a record is made only for a window that exists. Callers
// pass the front window without testing it first.
DialogRecord* RecordOf(HWND dialog) {
    for (auto& record : State().stack)
        if (record->window == dialog) return record.get();
    return nullptr;
}

ItemRecord* ItemOf(HWND dialog, int item) {
    DialogRecord* record = RecordOf(dialog);
    if (!record) return nullptr;
    for (ItemRecord& r : record->items)
        if (r.number == item) return &r;
    return nullptr;
}

// Searches all open dialogs, as a window procedure knows only its own handle. While an item's
// window is still being created the result is null, because BuildItems adds the record afterwards.
ItemRecord* ItemOfWindow(HWND itemWindow, DialogRecord** owner = nullptr) {
    for (auto& record : State().stack)
        for (ItemRecord& r : record->items)
            if (r.window == itemWindow) {
                if (owner) *owner = record.get();
                return &r;
            }
    return nullptr;
}

unistring WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    // The buffer has one unit more than the text for the closing null; the resize then cuts it to
    // what was really copied.
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return unistring(text);
}

unistring Substituted(const unistring& text, const std::array<unistring, 4>& p) {
    return Quarn::Unicode::ParamText(text, p[0], p[1], p[2], p[3]);
}

// A doubled ampersand is one the text shows.
unistring WithoutAmpersands(const unistring& text) {
    return Quarn::Unicode::StripMnemonicAmpersands(text, false);
}

bool TakesParamText(int type) {
    // The disabled bit is masked off in type tests like this one, so that a disabled item is still
    // treated as its kind.
    const int base = type & ~kClassicItemDisabled;
    return base == kClassicStaticText || base == kClassicCheckBox || base == kClassicRadioButton;
}

bool IsButtonType(int type) {
    const int base = type & ~kClassicItemDisabled;
    return base == kClassicButton || base == kClassicCheckBox || base == kClassicRadioButton;
}

// "0" to "8" give types 0 to 8 and "9" gives 16; an item without one is a
// static text.
int TypeFromLeadingCharacter(char16_t c, bool& hadType) {
    hadType = c >= u'0' && c <= u'9';
    if (!hadType) return kClassicStaticText;
    return c == u'9' ? kClassicEditText : c - u'0';
}

// Substitutes from the kept source and not from the window's text, where the placeholders are
// already gone after the first pass. This is why the parameters can change while the dialog is up.
void ApplyParamTexts(DialogRecord& record) {
    for (const ItemRecord& item : record.items)
        if (TakesParamText(item.type))
            ::SetWindowTextW(item.window, Substituted(item.source, record.params).c_str());
}

void HitItem(int item) {
    State().itemHit = item;
}

HWND MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

// The length the user sees: a line break typed as carriage return and line feed
// is one character.
int VisibleLength(const unistring& text) {
    int length = 0;
    // "a", CR, LF, "b" counts as 3. A line feed with no carriage return before it counts by
    // itself.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\n' && i > 0 && text[i - 1] == u'\r')) ++length;
    return length;
}

// The text as a number of the current locale; false when it is not one.
bool ReadNumber(const unistring& text, double& value) {
    const std::string narrow = text.ToUTF8();
    const size_t first = narrow.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const char* start = narrow.c_str() + first;
    char* end = nullptr;
    value = std::strtod(start, &end);
    // strtod also reads "inf" and "nan" and gives infinity for a number too large, so a finite
    // result is asked for. Behind the number only blanks and tabs may stand: "12 " is read, "12x"
    // is not.
    if (end == start || !std::isfinite(value)) return false;
    return std::string_view(end).find_first_not_of(" \t") == std::string_view::npos;
}

double RoundedTo(double value, int decimals) {
    // A count of decimals outside 0 to 18 falls back to 16. With 2 decimals 0.126 becomes 12.6,
    // then 13, then 0.13. If the scaling overflows, as for 1e300 at 16 decimals, the value comes
    // back unrounded.
    if (decimals < 0 || decimals > kMaxDecimals) decimals = kDefaultDecimals;
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return std::isfinite(rounded) ? rounded : value;
}

unistring NumberText(double value) {
    std::array<char, 64> buffer{};
    // Fifteen significant digits show a limit such as 0.1 as it was written, without the tail of
    // its binary form.
    std::snprintf(buffer.data(), buffer.size(), "%.15g", value);
    return unistring::FromUTF8(buffer.data());
}

// Whether the edit item's text keeps its limits; when it does not, the error
// that says what they are and its parameters.
bool KeepsLimits(const ItemRecord& item, const unistring& text, int32_t& error,
                 std::array<unistring, 2>& limits) {
    error = kValueOutOfRangeError;
    if (item.realRange) {
        const RealRange& range = *item.realRange;
        double value = 0;
        const double tolerance = std::fabs(range.maximum) * kRealRangeTolerance;
        // The rounded value is the one compared. With 2 decimals and a maximum of 10, a typed
        // 10.004 becomes 10 and passes, while 10.006 becomes 10.01 and fails. The tolerance widens
        // the maximum and not the minimum. Empty text is no number, so it fails as well.
        const bool ok = ReadNumber(text, value) &&
                        (value = RoundedTo(value, range.decimals)) >= range.minimum &&
                        value <= range.maximum + tolerance;
        if (!ok) limits = {NumberText(range.minimum), NumberText(range.maximum)};
        if (!ok) return false;
    }
    if (item.integerRange) {
        const auto [minimum, maximum] = *item.integerRange;
        double value = 0;
        // Asks for a whole number by value and not by spelling: "3.0" passes and "3.5" fails. The
        // length limit below is still tested after a range has passed.
        const bool ok = ReadNumber(text, value) && value == std::floor(value) && value >= double(minimum) &&
                        value <= double(maximum);
        if (!ok) limits = {unistring::FromNumber(minimum), unistring::FromNumber(maximum)};
        if (!ok) return false;
    }
    if (VisibleLength(text) > item.maxLength) {
        // Said as the length it is, not as a range of numbers.
        error = kTextTooLongError;
        limits = {unistring::FromNumber(item.maxLength), {}};
        return false;
    }
    return true;
}

// An edit item checks its text when the user leaves it for another item, unless
// the user leaves for the dialog's cancel item or the program is in the
// background. A text outside the item's limits is selected, the user is told
// the limits, and the item takes the keyboard back.
void ValidateOnLeaving(HWND window, HWND next) {
    ClassicState& s = State();
    DialogRecord* record = nullptr;
    ItemRecord* item = ItemOfWindow(window, &record);
    if (!s.validation || !item || !record) return;
    // Both exceptions hold just for a dialog that has a cancel item; without one the text is
    // checked even while the program is in the background.
    if (record->cancelItem) {
        const ItemRecord* cancel = ItemOf(record->window, record->cancelItem);
        if ((cancel && cancel->window == next) || !(s.bits & kAppActiveBit)) return;
    }
    std::array<unistring, 2> limits;
    int32_t error = 0;
    if (KeepsLimits(*item, WindowText(window), error, limits)) return;
    ::SendMessageW(window, EM_SETSEL, 0, -1);
    SetAlertParams(limits[0], limits[1]);
    // The item cannot be left again while the user reads why.
    ::EnableWindow(window, FALSE);
    ReportError(Quarn::DBError(error));
    ::EnableWindow(window, TRUE);
    ::SetFocus(window);
}

// Key handling of edit items. A control key never types: the classic layer once
// turned Ctrl+Space into a character, which the user never meant to insert.
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) return DLGC_HASSETSEL;
    if (message == WM_KILLFOCUS) {
        // For WM_KILLFOCUS, wParam is the window about to get the focus. The check compares it
        // with the cancel item, so that leaving by Cancel is not held up by a bad value.
        ValidateOnLeaving(window, reinterpret_cast<HWND>(wParam));
        return 0;
    }
    if (message != WM_CHAR) return ::DefWindowProcW(window, message, wParam, lParam);
    const auto c = static_cast<char16_t>(wParam);
    // Return, Tab and Backspace also arrive as characters below 0x20, so they are dropped here
    // along with the rest.
    if (Testing::KeyState::IsDown(VK_CONTROL) || c < 0x20 || c == 0x7F) return 0;
    ItemRecord* item = ItemOfWindow(window);
    unistring text = WindowText(window);
    const int maxLength = item ? item->maxLength : kDefaultMaxLength;
    // Tested before the character is added: with a maximum of 5, the sixth is refused and the text
    // stays as it was. A window without a record uses the default maximum.
    if (VisibleLength(text) >= maxLength) {
        // Nothing more goes in; the user learns how much may.
        SetAlertParams(unistring::FromNumber(maxLength));
        ShowErrorAlert(Quarn::DBError(kTextTooLongError));
        return 0;
    }
    text.push_back(c);
    ::SetWindowTextW(window, text.c_str());
    if (item) item->changed = true;
    // Setting the window's text here is followed by an explicit EN_CHANGE, so that the dialog
    // hears of typing. RecordCommand marks the item as changed for it and records no hit, so
    // typing does not end the modal wait.
    if (HWND dialog = ::GetParent(window))
        ::SendMessageW(dialog, WM_COMMAND,
                       MAKEWPARAM(static_cast<UINT>(::GetWindowLongPtrW(window, GWLP_ID)), EN_CHANGE),
                       reinterpret_cast<LPARAM>(window));
    return 0;
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord* record = nullptr;
    ItemRecord* item = ItemOfWindow(window, &record);
    if (item && message == WM_GETDLGCODE) {
        // What the item is, for whoever shows the dialog: the default item is
        // the button Return presses.
        switch (item->type & ~kClassicItemDisabled) {
        case kClassicCheckBox:
            return DLGC_BUTTON;
        case kClassicRadioButton:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case kClassicButton:
            // Goes by the record and not by the window's style, because SetClassicCancelItem and
            // ShowClassicDialog can move the default to another item.
            return DLGC_BUTTON | (record->defaultItem == item->number ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        default:
            return DLGC_STATIC;
        }
    }
    // A click on the item is its command to the dialog, which checks or
    // unchecks it as the item's type has it.
    if (item && message == WM_LBUTTONUP) {
        // A click on a disabled item is swallowed. On an enabled one it takes the same path as a
        // scripted press, through WM_COMMAND to RecordCommand.
        if (HWND dialog = ::GetParent(window); dialog && ::IsWindowEnabled(window))
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(item->number), BN_CLICKED),
                           reinterpret_cast<LPARAM>(window));
        return 0;
    }
    if (item && message == BM_GETCHECK) return item->check;
    if (item && message == BM_SETCHECK) {
        // The check state lives in the record. The clamp keeps it within the three button states,
        // so a wParam of 5 is stored as 2.
        item->check = std::clamp(static_cast<int>(wParam), BST_UNCHECKED, BST_INDETERMINATE);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PortProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Notes that a user item of the front dialog was painted, which HandleMessage reports as item
    // 0. The message still goes on to the default procedure.
    if (message == WM_PAINT && ::GetParent(window) == State().front) State().userItemDrawn = true;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// A command from an item of the visible front dialog records the hit; check
// boxes toggle and radio buttons of a group are exclusive.
void RecordCommand(DialogRecord& record, int itemNumber, UINT code) {
    ItemRecord* item = ItemOf(record.window, itemNumber);
    if (!item) return;
    const int base = item->type & ~kClassicItemDisabled;
    // A change of text returns before the enabled test and before HitItem, as it is news about the
    // item and not a choice by the user.
    if (code == EN_CHANGE) {
        item->changed = true;
        return;
    }
    if ((item->type & kClassicItemDisabled) || !::IsWindowEnabled(item->window)) return;
    // Any state other than 0 goes back to 0, the indeterminate state included.
    if (base == kClassicCheckBox) item->check = item->check ? 0 : 1;
    if (base == kClassicRadioButton) {
        // The whole dialog counts as one group: all its radio buttons are cleared before the one
        // that was hit is set.
        for (ItemRecord& other : record.items)
            if ((other.type & ~kClassicItemDisabled) == kClassicRadioButton) other.check = 0;
        item->check = 1;
    }
    HitItem(itemNumber);
}

LRESULT DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord* record = RecordOf(window);
    // CloseClassicDialog takes the record off the stack before it destroys the window, so the last
    // messages of a closing dialog end up here.
    if (!record) return ::DefWindowProcW(window, message, wParam, lParam);
    // Commands to a dialog that is hidden or lies under another are answered but leave no hit, so
    // the front dialog cannot report an item that belongs to a different one.
    const bool isFront = window == State().front && record->visible;
    switch (message) {
    case WM_COMMAND:
        // Cancel from no item (Escape, or the desktop's close box) is the dialog's own cancel item.
        if (isFront && LOWORD(wParam) == IDCANCEL && lParam == 0 && record->cancelItem) {
            HitItem(record->cancelItem);
            return TRUE;
        }
        if (isFront) RecordCommand(*record, static_cast<int>(LOWORD(wParam)), HIWORD(wParam));
        return TRUE;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off before the
        // comparison. Closing just records a hit; the window stays until the caller closes it.
        if ((wParam & 0xFFF0) == SC_CLOSE && isFront && record->cancelItem) HitItem(record->cancelItem);
        return 0;
    case DM_GETDEFID:
        // The reply packs the item number in the low word and the marker in the high word: item 3
        // gives 0x534B0003.
        for (const ItemRecord& item : record->items)
            if (item.window && (::GetWindowLongPtrW(item.window, GWL_STYLE) & BS_DEFPUSHBUTTON))
                return MAKEWPARAM(static_cast<UINT>(item.number), static_cast<UINT>(DC_HASDEFID));
        return 0;
    default:
        return record->baseProc ? ::CallWindowProcW(record->baseProc, window, message, wParam, lParam)
                                : ::DefWindowProcW(window, message, wParam, lParam);
    }
}

bool EnsureClass(const WCHAR* name, WNDPROC proc) {
    WNDCLASSEXW existing;
    // A class that exists already is left as it is, with the procedure it was registered with.
    // That lets RegisterClasses run again each time a dialog opens.
    if (::GetClassInfoExW(nullptr, name, &existing)) return true;
    WNDCLASSEXW wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return ::RegisterClassExW(&wc) != 0;
}

void RegisterClasses() {
    EnsureClass(kEditClass, EditProc);
    EnsureClass(kButtonClass, ButtonProc);
    EnsureClass(kStaticClass, ::DefWindowProcW);
    EnsureClass(kPortClass, PortProc);
    // A progress bar is the window system's own.
    RegisterDialogItemClasses();
    EnsureClass(kDialogClass, ::DefWindowProcW);
}

const WCHAR* ClassFor(Quarn::DialogItemKind kind, int type) {
    // The user item type from the text outranks the template's kind, so that a user item gets
    // PortProc and its painting is noticed. A kind not in the table becomes a static.
    if ((type & ~kClassicItemDisabled) == kClassicUserItem) return kPortClass;
    for (const ClassRole& role : kClassRoles)
        if (role.kind == kind) return role.className;
    return kStaticClass;
}

void FindCancelItem(DialogRecord& record) {
    const unistring cancel = XGetResString(kTextGroup, kCancelText);
    // The plain cancel text is looked for on all push buttons, ignoring mnemonic ampersands. An
    // empty resource string is ruled out, or a button without a title would match it.
    for (const ItemRecord& item : record.items)
        if ((item.type & ~kClassicItemDisabled) == kClassicButton && !cancel.empty() &&
            WithoutAmpersands(WindowText(item.window)) == cancel) {
            record.cancelItem = item.number;
            return;
        }
    // The other two texts count just on items 1 and 2 and must match exactly, ampersands included.
    // The first text is tried on both items before the second. With no match cancelItem stays 0.
    for (const int32_t number : {kCancelTextAlt1, kCancelTextAlt2}) {
        const unistring text = XGetResString(kTextGroup, number);
        if (text.empty()) continue;
        for (const ItemRecord& item : record.items)
            if ((item.number == 1 || item.number == 2) &&
                (item.type & ~kClassicItemDisabled) == kClassicButton && WindowText(item.window) == text) {
                record.cancelItem = item.number;
                return;
            }
    }
}

void CentreOnScreen(HWND dialog, bool vertically) {
    RECT r;
    ::GetWindowRect(dialog, &r);
    const LONG w = r.right - r.left;
    const LONG h = r.bottom - r.top;
    // An 800 wide dialog on a 1920 wide screen starts at (1920 - 800) / 2 = 560.
    const LONG x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const LONG y = vertically ? (::GetSystemMetrics(SM_CYSCREEN) - h) / 2 : r.top;
    ::MoveWindow(dialog, x, y, w, h, FALSE);
}

bool BuildItems(DialogRecord& record, const Quarn::DialogTemplate& t) {
    for (const Quarn::DialogItemTemplate& item : t.items) {
        unistring text = unistring::FromUTF8(item.text);
        bool hadType = false;
        int type = TypeFromLeadingCharacter(text.empty() ? u'\0' : text[0], hadType);
        // The leading digit is a type code and not part of the title: "4Done" gives type 4 and the
        // text "Done". Empty text has no code and makes a static text.
        if (hadType) text.erase(0, 1);
        if (!item.enabled) type |= kClassicItemDisabled;
        DWORD style =
            WS_CHILD | item.style | (item.visible ? WS_VISIBLE : 0) | (item.enabled ? 0 : WS_DISABLED);
        if (item.kind == Quarn::DialogItemKind::kDefaultButton) style |= BS_DEFPUSHBUTTON;
        ItemRecord r;
        r.number = static_cast<int>(item.id);
        r.type = type;
        // Kept without its code but with its placeholders; ApplyParamTexts builds the shown text
        // from it again.
        r.source = text;
        const unistring shown = TakesParamText(type) ? Substituted(text, record.params) : text;
        r.window =
            ::CreateWindowExW(0, ClassFor(item.kind, type), shown.c_str(), style, 0, 0, 0, 0, record.window,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), nullptr, nullptr);
        // Items made so far stay in the record. The caller drops the record and destroys the
        // dialog window, and its child windows go with it.
        if (!r.window) return false;
        record.items.push_back(std::move(r));
    }
    return true;
}

// Asks the scripted user what they do with a dialog the first time the dialog
// waits for them; the press arrives as the click a real user's would.
void AskUser(DialogRecord& record, int defaultButton) {
    // Asked once for each showing, not for each turn of a wait or each poll. AskClassicDialogAgain
    // clears the mark.
    if (record.answered) return;
    record.answered = true;
    unistring mainText;
    // The first static text that is not empty stands for the dialog's message; if all are empty,
    // so is the main text.
    for (const ItemRecord& item : record.items)
        if ((item.type & ~kClassicItemDisabled) == kClassicStaticText) {
            mainText = WindowText(item.window);
            if (!mainText.empty()) break;
        }
    const Testing::Shown shown{record.alert ? Testing::ShownKind::kAlert : Testing::ShownKind::kDialog,
                               record.shownId, WindowText(record.window), mainText};
    // On the desktop a person answers it (or watches it: a progress window)
    // there, and what they do reaches it as its items' commands.
    if (record.onDesktop) return;
    if (Win::IDisplay* display = Win::GetDisplay();
        display && display->ShowDialog(record.window, ::GetWindow(record.window, GW_OWNER), record.alert)) {
        record.onDesktop = true;
        return;
    }
    // A window only watched runs on by itself where nobody sees it.
    if (defaultButton != 0 && Win::EndsUnseenOnDesktop(shown)) {
        // The waiting loop tests this mark right after the question, so the dialog ends with its
        // cancel item, or with its default item if it has none.
        record.cancelled = true;
        return;
    }
    // A window only watched takes no answer meant for the window the user waits for next.
    const Testing::Answer answer =
        Testing::ScriptedUser::Take(shown, Testing::Answer::Button(defaultButton), {}, defaultButton == 0);
    // The values go in before the button press is posted, so that the caller finds them in the
    // items when the hit is reported. Item numbers the dialog does not have are skipped.
    for (const Testing::ItemValue& v : answer.items) {
        ItemRecord* item = ItemOf(record.window, v.item);
        if (!item) continue;
        const bool edit = (item->type & ~kClassicItemDisabled) == kClassicEditText;
        if (const auto* text = std::get_if<unistring>(&v.value)) {
            ::SetWindowTextW(item->window, text->c_str());
            item->changed = true;
        } else if (edit) {
            // A number given for an edit item is what the user types there.
            const unistring typed = unistring::FromUTF8(std::to_string(std::get<int64_t>(v.value)));
            ::SetWindowTextW(item->window, typed.c_str());
            item->changed = true;
        } else {
            item->check = static_cast<int>(std::get<int64_t>(v.value));
        }
    }
    // Button 0 means that nothing is pressed. Any other press is posted and not sent, so that the
    // waiting loop has a message to wake up for.
    if (answer.button == 0) return;
    HWND itemWindow = nullptr;
    GetClassicItem(record.window, answer.button, &itemWindow);
    ::PostMessageW(record.window, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(answer.button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(itemWindow));
}

// An item's rectangle in its dialog's coordinates, the ones MoveWindow takes.
RECT ItemRect(HWND item) {
    RECT rect{};
    RECT parent{};
    ::GetWindowRect(item, &rect);
    if (HWND dialog = ::GetParent(item)) ::GetWindowRect(dialog, &parent);
    // Both rectangles are in screen coordinates: an item at 130 in a dialog at 100 gives 30.
    // Without a parent the subtraction is by 0.
    return {rect.left - parent.left, rect.top - parent.top, rect.right - parent.left,
            rect.bottom - parent.top};
}

bool IsChildOf(HWND child, HWND dialog) {
    return child && dialog && ::GetParent(child) == dialog;
}

// One message through the dialog: Return and Escape reach the default and
// cancel items before any item sees them. True when an item was hit.
bool HandleMessage(DialogRecord& record, MSG& msg, int& item) {
    if (msg.message == WM_KEYDOWN && (msg.hwnd == record.window || IsChildOf(msg.hwnd, record.window))) {
        if (msg.wParam == VK_RETURN && !Testing::KeyState::IsDown(VK_CONTROL)) {
            // The hit is recorded directly and so skips RecordCommand with its enabled test and
            // its toggling. Return with Ctrl held goes to the item as an ordinary key.
            HitItem(record.defaultItem);
        } else if (msg.wParam == VK_ESCAPE) {
            ::SendMessageW(record.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    } else {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // From here on the record is not touched, because the message just run may have closed its
    // dialog.
    ClassicState& s = State();
    if (s.itemHit != 0) {
        item = s.itemHit;
        // Cleared as it is handed over, or the next message would report the same hit again. A hit
        // goes before a painted user item, whose mark stays set for the following message.
        s.itemHit = 0;
        return true;
    }
    if (s.userItemDrawn) {
        s.userItemDrawn = false;
        item = 0;
        return true;
    }
    return false;
}

int ShiftToFit(int64_t minimum, int64_t maximum) {
    int shift = 0;
    // Both ends shift together so that they keep one scale. For 0 to 100000 the maximum goes to
    // 50000 and then to 25000, which fits, so the shift is 2.
    while ((minimum < -32767 || minimum > 32767 || maximum < -32767 || maximum > 32767) && shift < 63) {
        minimum >>= 1;
        maximum >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

void StartClassicDialogs() {
    ClassicState& s = State();
    // Replaces the whole state. Records of open dialogs would go without their windows being
    // closed, so this belongs before the first dialog.
    s = ClassicState{};
    RegisterClasses();
    s.started = true;
}

void ShutdownClassicDialogs() {
    ClassicState& s = State();
    while (s.front) {
        // A copy is passed because CloseClassicDialog clears the handle it is given. Given s.front
        // itself, it would lose the way to the dialog below, and the loop would stop after the
        // first one.
        HWND front = s.front;
        CloseClassicDialog(front);
    }
    s.started = false;
}

bool AreClassicDialogsStarted() {
    return State().started;
}

void SetModalDisabledWindow(HWND window) {
    // While this is set, opening a dialog disables that window and closing one enables it, and a
    // closed dialog is hidden where it would otherwise be destroyed.
    State().modalDisabledWindow = window;
}

HWND GetModalDisabledWindow() {
    return State().modalDisabledWindow;
}

// The print and page-setup dialogs join this test when printing exists.
bool IsClassicDialogUp() {
    return State().front != nullptr || State().modalDisabledWindow != nullptr ||
           XFileDialog::IsXFileDialogUp();
}

void EnterClassicModal() {
    // Counts and does not touch a window. A dialog opened after this finds the depth above 0 and
    // leaves the main window as it is.
    ++State().depth;
}

void LeaveClassicModal() {
    if (State().depth > 0) --State().depth;
}

int GetClassicModalDepth() {
    return State().depth;
}

ClassicModalDepthSaver::ClassicModalDepthSaver() : mSavedDepth(State().depth) {
    // While the saver lives, the next dialog counts as the first one and disables the main window
    // itself. The destructor puts the old depth back, whatever the count has become.
    State().depth = 0;
}

ClassicModalDepthSaver::~ClassicModalDepthSaver() {
    State().depth = mSavedDepth;
}

void SetClassicAppActive(bool active) {
    uint8_t& bits = State().bits;
    bits = active ? uint8_t(bits | kAppActiveBit) : uint8_t(bits & ~kAppActiveBit);
}

bool FilterClickForClassicDialog(LRESULT& result) {
    // Returns true whenever a dialog is in front. The result is written just for a left button
    // press while the program is in the background, so the caller has to give it a value
    // beforehand.
    if (!State().front) return false;
    if (!(State().bits & kAppActiveBit) && Testing::KeyState::IsDown(VK_LBUTTON)) {
        if (HWND main = MainWindow()) ::BringWindowToTop(main);
        result = -2;
    }
    return true;
}

HWND OpenClassicDialog(uint16_t templateId, uint32_t flags) {
    ClassicState& s = State();
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* data =
        module ? module->Find(Quarn::ResourceModule::Kind::kTemplate, 0, templateId) : nullptr;
    Quarn::DialogTemplate t;
    if (!data || !Quarn::DialogTemplate::Decode(*data, t)) return nullptr;
    RegisterClasses();

    HWND previousFront = s.front;
    // The focus is remembered just when another dialog lies below, as that is where
    // CloseClassicDialog returns it.
    HWND previousFocus = previousFront ? ::GetFocus() : nullptr;
    HWND owner = previousFront ? previousFront : MainWindow();
    const unistring title = unistring::FromUTF8(t.caption);
    HWND window = ::CreateWindowExW(0, kDialogClass, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                    static_cast<int>(t.width), static_cast<int>(t.height), owner, nullptr,
                                    nullptr, nullptr);
    if (!window) return nullptr;

    auto record = std::make_unique<DialogRecord>();
    record->window = window;
    record->previousFront = previousFront;
    record->previousFocus = previousFocus;
    record->flags = flags;
    record->params = s.params;
    record->titleSource = title;
    if (!(flags & kClassicNoTemplateId)) record->templateId = templateId;
    record->shownId = templateId;
    // The record stays where it is on the heap when the unique_ptr moves into the stack, so this
    // reference remains good.
    DialogRecord& r = *record;
    s.stack.push_back(std::move(record));
    if (!BuildItems(r, t)) {
        s.stack.pop_back();
        ::DestroyWindow(window);
        return nullptr;
    }
    // DialogProc takes over once all items exist. The DM_GETDEFID question further down depends on
    // it being in place.
    r.baseProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogProc)));

    if (previousFront) ::EnableWindow(previousFront, FALSE);
    if (s.modalDisabledWindow) ::EnableWindow(s.modalDisabledWindow, FALSE);
    s.front = window;
    // Drops a hit the dialog below has not yet reported, so that it does not answer the new one.
    s.itemHit = 0;
    // The main window is disabled at the first level only; deeper dialogs find it disabled
    // already.
    if (s.depth++ == 0)
        if (HWND main = MainWindow()) ::EnableWindow(main, FALSE);
    CentreOnScreen(window, !(flags & kClassicKeepVerticalPlace));

    FindCancelItem(r);
    const LRESULT defId = ::SendMessageW(window, DM_GETDEFID, 0, 0);
    // Without the marker in the high word no item claimed to be the default, and item 1 is taken.
    int defaultItem = HIWORD(static_cast<WPARAM>(defId)) == DC_HASDEFID ? static_cast<int>(LOWORD(defId)) : 1;
    if ((flags & kClassicFirstItemDefault) && !r.items.empty()) defaultItem = r.items.front().number;
    SetClassicCancelItem(window, defaultItem, r.cancelItem);
    return window;
}

void ShowClassicDialog(HWND dialog) {
    DialogRecord* record = RecordOf(dialog);
    if (!record) return;
    ClassicState& s = State();
    record->visible = true;
    // Takes the parameters again, as they may have been set between opening and showing. The title
    // and the item texts are then made from this copy.
    record->params = s.params;
    s.front = dialog;
    unistring title = record->titleSource;
    if (title.empty()) title = XGetResString(kTextGroup, kUntitledText);
    ::SetWindowTextW(dialog, Substituted(title, record->params).c_str());
    ApplyParamTexts(*record);
    for (const ItemRecord& item : record->items) {
        // The keyboard goes to the first edit item that can take it. With none, the focus stays
        // where it is.
        if (!::IsWindowEnabled(item.window) || (item.type & kClassicItemDisabled)) continue;
        if ((item.type & ~kClassicItemDisabled) != kClassicEditText) continue;
        ::SetFocus(item.window);
        break;
    }
    HWND defaultWindow = nullptr;
    GetClassicItem(dialog, record->defaultItem, &defaultWindow);
    // Return hits the default item without asking whether it is enabled. So a disabled default
    // gives way to the cancel item, where there is one, and this change stays in the record.
    if (defaultWindow && !::IsWindowEnabled(defaultWindow) && record->cancelItem)
        record->defaultItem = record->cancelItem;
    ::ShowWindow(dialog, SW_SHOW);
    ::UpdateWindow(dialog);
    if (!(record->flags & kClassicKeepCursor)) SetCursorKind(kArrowCursor);
}

void CloseClassicDialog(HWND& dialog) {
    ClassicState& s = State();
    // The caller's handle is cleared even when it names no open dialog, so a second close with the
    // same variable does nothing.
    HWND closing = dialog;
    dialog = nullptr;
    auto it =
        std::find_if(s.stack.begin(), s.stack.end(), [&](const auto& r) { return r->window == closing; });
    if (it == s.stack.end()) return;
    // The record is moved out because it is still needed for the steps below, while RecordOf must
    // no longer find it when the window goes.
    std::unique_ptr<DialogRecord> record = std::move(*it);
    s.stack.erase(it);

    if (s.depth > 0 && --s.depth == 0)
        if (HWND main = MainWindow()) ::EnableWindow(main, TRUE);
    // The owner is enabled before the dialog disappears. Windows cannot activate a disabled owner
    // and would bring some other window forward.
    if (HWND owner = ::GetWindow(closing, GW_OWNER)) ::EnableWindow(owner, TRUE);
    // The bars are destroyed by hand because the dialog itself may just be hidden, and then its
    // children would live on.
    for (ItemRecord& item : record->items)
        if (item.progressWindow) ::DestroyWindow(item.progressWindow);
    if (s.modalDisabledWindow) {
        ::ShowWindow(closing, SW_HIDE);
    } else {
        ::DestroyWindow(closing);
    }
    // When a dialog further down is closed, the front one keeps its place.
    if (s.front == closing) s.front = record->previousFront;
    if (DialogRecord* front = RecordOf(s.front)) {
        // The dialog that comes back gets its own parameters as the shared ones again, whatever
        // the closed dialog had set.
        s.params = front->params;
        if (front->visible) {
            ::BringWindowToTop(front->window);
            ::EnableWindow(front->window, TRUE);
            // The window that had the focus may have been destroyed while the closed dialog was
            // up, hence the IsWindow test.
            if (record->previousFocus && ::IsWindow(record->previousFocus)) ::SetFocus(record->previousFocus);
        }
    }
    if (s.modalDisabledWindow) ::EnableWindow(s.modalDisabledWindow, TRUE);
    SetCursorKind(kArrowCursor);
}

HWND GetFrontClassicDialog() {
    return State().front;
}

int GetClassicDialogCount() {
    return static_cast<int>(State().stack.size());
}

void ClassicModalDialog(HWND dialog, int& item) {
    DialogRecord* record = RecordOf(dialog);
    // A handle that names no open dialog is answered at once with item 1, so the caller does not
    // wait for something that cannot come.
    if (!dialog || !record) {
        item = 1;
        return;
    }
    AskUser(*record, record->defaultItem);
    for (;;) {
        // Tested on each turn before waiting, because cancelling just sets a mark and AskUser
        // above may have set it too.
        if (record->cancelled) {
            item = record->cancelItem ? record->cancelItem : record->defaultItem;
            return;
        }
        item = kClassicNoItem;
        MSG msg;
        // Waits for the next message or timer: an open dialog costs no time.
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program is quitting, or nothing is left that could answer:
            // the dialog ends as cancelled, and a quit request stays for the
            // main loop.
            if (got == 0 && msg.message == WM_QUIT) ::PostQuitMessage(static_cast<int>(msg.wParam));
            item = record->cancelItem ? record->cancelItem : record->defaultItem;
            return;
        }
        if (HandleMessage(*record, msg, item)) return;
        // Looked up again on each turn: the message may have closed this dialog, and the old
        // pointer would then dangle.
        record = RecordOf(dialog);
        if (!record) {
            item = 1;
            return;
        }
    }
}

void CancelClassicDialogs() {
    // Sets marks and closes nothing. Each caller still gets an item number from its own wait or
    // poll and closes its dialog itself.
    for (const std::unique_ptr<DialogRecord>& record : State().stack) record->cancelled = true;
}

bool PollClassicDialogEvent(HWND dialog, int& item) {
    item = kClassicNoItem;
    DialogRecord* record = RecordOf(dialog);
    if (!record) return false;
    if (record->cancelled) {
        item = record->cancelItem ? record->cancelItem : record->defaultItem;
        return true;
    }
    // A dialog that does not wait for the user (a progress window) is watched,
    // not answered: pressing nothing is the default.
    AskUser(*record, 0);
    MSG msg;
    // Looks without removing, so that a quit request is seen first and stays in the queue for the
    // main loop. One call handles at most one message; true with item 0 means that a user item was
    // painted.
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // The work goes on between polls: on the desktop, what a person did
        // meanwhile comes in now and the window shows how far the work is.
        Win::IDisplay* display = Win::GetDisplay();
        if (!display || !display->Wait(0) || !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return false;
    }
    if (msg.message == WM_QUIT) return false;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    return HandleMessage(*record, msg, item);
}

int RunClassicAlert(uint16_t templateId, int alertType) {
    HWND dialog = OpenClassicDialog(templateId, kClassicAlertFlags);
    // -1 is no item number, so the caller can tell an alert that could not be opened from an
    // answer.
    if (!dialog) return -1;
    ++sModalBusyCount;
    DialogRecord* record = RecordOf(dialog);
    // Set before the wait begins, since AskUser passes it on to the desktop and the scripted user.
    record->alert = true;
    (void)alertType; // the icon and the beep have no stand-in to show them
    ShowClassicDialog(dialog);
    int item = 0;
    // Item 0 reports a painted user item and not an answer, so the alert goes on waiting.
    do {
        ClassicModalDialog(dialog, item);
    } while (item == 0);
    CloseClassicDialog(dialog);
    --sModalBusyCount;
    return item;
}

int GetClassicItem(HWND dialog, int item, HWND* itemWindow, RECT* rect) {
    if (itemWindow) *itemWindow = nullptr;
    const ItemRecord* r = ItemOf(dialog, item);
    if (!r) return -1;
    if (itemWindow) *itemWindow = r->window;
    if (rect) *rect = ItemRect(r->window);
    // The disabled bit in the result follows the window as it is now and not the type from the
    // template, so hiding or enabling an item shows here. With no such item the result is -1 and
    // the rectangle is left alone.
    const bool disabled = !::IsWindowEnabled(r->window);
    return (r->type & ~kClassicItemDisabled) | (disabled ? kClassicItemDisabled : 0);
}

void SetClassicItemText(HWND dialog, int item, const unistring& text) {
    ItemRecord* r = ItemOf(dialog, item);
    if (!r) return;
    // Becomes the new source. Placeholders in it show as they are until ApplyParamTexts next runs
    // for the dialog.
    r->source = text;
    ::SetWindowTextW(r->window, text.c_str());
}

unistring GetClassicItemText(HWND dialog, int item) {
    const ItemRecord* r = ItemOf(dialog, item);
    if (!r) return {};
    unistring text = WindowText(r->window);
    const int limit =
        (r->type & ~kClassicItemDisabled) == kClassicEditText ? r->maxLength : kUnrecordedMaxLength;
    // The cut counts UTF-16 units and comes before the ampersands are taken out, so a long button
    // title can come back shorter than the limit.
    if (static_cast<int>(text.size()) > limit) text.resize(static_cast<size_t>(limit));
    return IsButtonType(r->type) ? WithoutAmpersands(text) : text;
}

void SetClassicItemTitle(HWND dialog, int item, const unistring& title) {
    SetClassicItemText(dialog, item, title);
}

void HideClassicItem(HWND dialog, int item) {
    ItemRecord* r = ItemOf(dialog, item);
    if (!r) return;
    const RECT rect = ItemRect(r->window);
    // An item counts as hidden when it stands out past the offset. Without this return a second
    // hide would find the item disabled by the first, note that as its earlier state, and showing
    // it would not enable it again.
    if (rect.left > kClassicHiddenOffset - 1) return;
    ::ShowWindow(r->window, SW_HIDE);
    r->enabledBeforeHide = ::IsWindowEnabled(r->window) != FALSE;
    if (r->enabledBeforeHide) ::EnableWindow(r->window, FALSE);
    ::MoveWindow(r->window, rect.left + kClassicHiddenOffset, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, FALSE);
    if (r->progressWindow) ::ShowWindow(r->progressWindow, SW_HIDE);
}

void ShowClassicItem(HWND dialog, int item) {
    ItemRecord* r = ItemOf(dialog, item);
    if (!r) return;
    const RECT rect = ItemRect(r->window);
    // Moves back just an item that was moved out, so showing one that is in place leaves its
    // position alone.
    if (rect.left > kClassicHiddenOffset - 1)
        ::MoveWindow(r->window, rect.left - kClassicHiddenOffset, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, FALSE);
    if (r->enabledBeforeHide) ::EnableWindow(r->window, TRUE);
    if (r->progressWindow) {
        ::ShowWindow(r->progressWindow, SW_SHOW);
        return; // the bar stands in for its user item
    }
    ::ShowWindow(r->window, SW_SHOW);
}

void AskClassicDialogAgain(HWND dialog) {
    // Does not clear the onDesktop mark: a dialog that a person answers on the desktop stays with
    // that person.
    if (DialogRecord* record = RecordOf(dialog)) record->answered = false;
}

void SetClassicCancelItem(HWND dialog, int defaultItem, int cancelItem) {
    DialogRecord* record = RecordOf(dialog);
    if (!record) return;
    record->defaultItem = defaultItem;
    record->cancelItem = cancelItem;
}

int GetClassicDefaultItem(HWND dialog) {
    const DialogRecord* record = RecordOf(dialog);
    return record ? record->defaultItem : 0;
}

int GetClassicCancelItem(HWND dialog) {
    const DialogRecord* record = RecordOf(dialog);
    return record ? record->cancelItem : 0;
}

void SetClassicItemMaxLength(HWND dialog, int item, int maxLength) {
    // A negative maximum becomes 0, and the item then takes no typed character.
    if (ItemRecord* r = ItemOf(dialog, item)) r->maxLength = std::max(0, maxLength);
}

void SetClassicItemIntegerRange(HWND dialog, int item, int64_t minimum, int64_t maximum) {
    // Checked when the item loses the focus, not while typing. An item with a real range as well
    // has that one tested first.
    if (ItemRecord* r = ItemOf(dialog, item)) r->integerRange = std::make_pair(minimum, maximum);
}

void SetClassicItemRealRange(HWND dialog, int item, double minimum, double maximum, int decimals) {
    if (ItemRecord* r = ItemOf(dialog, item)) r->realRange = RealRange{minimum, maximum, decimals};
}

void SetClassicValidation(bool on) {
    State().validation = on;
}

void SetupClassicProgressBar(HWND dialog, int item, int64_t minimum, int64_t maximum) {
    ItemRecord* r = ItemOf(dialog, item);
    if (!r) return;
    // The bar is made once. A second call keeps it and sets the range and the value anew.
    if (!r->progressWindow) {
        RegisterClasses();
        r->progressWindow = ::CreateWindowExW(0, kProgressClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                              dialog, nullptr, nullptr, nullptr);
        // It stands where its user item stands among the items.
        if (r->progressWindow)
            ::SetWindowPos(r->progressWindow, r->window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ::ShowWindow(r->window, SW_HIDE);
    SetClassicProgressValue(dialog, item, minimum, minimum, maximum);
}

void SetClassicProgressValue(HWND dialog, int item, int64_t value, int64_t minimum, int64_t maximum) {
    ItemRecord* r = ItemOf(dialog, item);
    if (!r || !r->progressWindow) return;
    ClassicProgressState& p = r->progress;
    // The range is scaled to fit 16 bits and the value with it: for 0 to 100000 the shift is 2,
    // the maximum becomes 25000, and a value of 60000 becomes 15000.
    p.shift = ShiftToFit(minimum, maximum);
    p.minimum = static_cast<int>(minimum >> p.shift);
    p.maximum = static_cast<int>(maximum >> p.shift);
    // The ends may be given in falling order, while clamp needs the lower one first.
    const int64_t low = std::min(minimum, maximum) >> p.shift;
    const int64_t high = std::max(minimum, maximum) >> p.shift;
    p.value = static_cast<int>(std::clamp(value >> p.shift, low, high));
    // Compares the unscaled ends. The range 1000000 to 1000001 shrinks to 31250 at both ends but
    // is still no activity-only bar.
    p.activityOnly = minimum == maximum;
    // The bar shows where the value stands in its range; a range of one
    // value shows only that work goes on.
    ::SendMessageW(r->progressWindow, PBM_SETRANGE32, WPARAM(intptr_t(std::min(p.minimum, p.maximum))),
                   std::max(p.minimum, p.maximum));
    ::SendMessageW(r->progressWindow, PBM_SETPOS, WPARAM(intptr_t(p.value)), 0);
}

bool GetClassicProgressState(HWND dialog, int item, ClassicProgressState& state) {
    const ItemRecord* r = ItemOf(dialog, item);
    // An item without a bar gives false and leaves the state untouched.
    if (!r || !r->progressWindow) return false;
    state = r->progress;
    return true;
}

void SetClassicParamText(const unistring& p1, const unistring& p2, const unistring& p3, const unistring& p4) {
    ClassicState& s = State();
    // With no dialog open the texts wait here, and the next one opened copies them. An open front
    // dialog shows them in its items at once, while its title keeps the old ones and the dialogs
    // below keep their own copies.
    s.params = {p1, p2, p3, p4};
    DialogRecord* front = RecordOf(s.front);
    if (!front) return;
    front->params = s.params;
    ApplyParamTexts(*front);
}
