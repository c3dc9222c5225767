/*
 * Takes over plain dialog items with richer controls: edit fields that check what is typed,
 * drop-down lists, picture buttons, an icon and sample areas. An Attach function finds the item's
 * window, reuses or installs the control and then gives it its range, limit, value or picture.
 * From then on the control's WindowProc sees the window's messages before the base class does.
 * Edit fields screen single characters as they arrive and judge the whole text in Validate, which
 * shows the alert itself. Buttons keep their picture as straight ARGB with a greyed twin, and
 * either draw it or lend it out as a bitmap.
 */
#include "ui/dialogs/DialogControls.h"

#include "basekit/ResourceModule.h"
#include "basekit/Unicode.h"
#include "dbcore/DBError.h"
#include "platkit/XMenu.h"
#include "platkit/XFontMetric.h"
#include "platkit/XSound.h"
#include "platkit/XWndView.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/CalcValidation.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IImage.h"
#include "viewkit/PictureCodecs.h"
#include "win/AfxDialog.h"
#include "win/WinKeyState.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <cmath>

namespace {

constexpr int32_t kTextTooLongError = 3951;
constexpr int32_t kNumberOutOfRangeError = 3351;

// The buffer has one unit more than the text because GetWindowTextW also writes a closing null.
// The count it returns, not the length asked for beforehand, sets the final size, so neither the
// null nor unused room ends up in the string.
Quarn::unistring WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// The control that took over the item when it is of the kind asked for; a
// control of another kind is replaced, a plain item is taken over.
template <typename Control> Control* Attach(XWndView& view, int item) {
    CDialog& dialog = view.GetDialog();
    CWnd* window = dialog.m_hWnd ? dialog.GetDlgItem(item) : nullptr;
    // Null when the dialog has no window yet or lacks the item. The Attach functions below hand
    // that null on, so their callers must test for it.
    if (!window) return nullptr;
    // Attaching twice is harmless to the control's state: the second call finds the same object,
    // and only the settings the caller passes are set again.
    if (auto* existing = dynamic_cast<Control*>(CWnd::FromHandlePermanent(window->m_hWnd))) return existing;
    // The view is given the ownership, so the pointer returned here is for use and not for
    // deleting.
    return static_cast<Control*>(view.AddCtlDynamic(item, std::make_unique<Control>()));
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u3000';
}

// A number is written in plain ASCII: the text without its outer spaces, or
// false when that is empty or holds anything else.
bool NumberText(Quarn::unistring text, std::string& digits) {
    StripOuterSpaces(text);
    if (text.empty()) return false;
    for (char16_t c : text) {
        // The limit to ASCII makes the narrowing to char below lossless. Characters are appended,
        // so the caller must pass an empty string, and after a refusal it may hold the part read
        // so far.
        if (c > 0x7F) return false;
        digits.push_back(static_cast<char>(c));
    }
    return true;
}

// Full-width digits (and the full stop) as an input method delivers them.
char16_t FoldFullWidth(char16_t c, bool stop) {
    // For example 0xFF15, the full-width five, is 5 above 0xFF10 and becomes u'5'.
    if (c >= 0xFF10 && c <= 0xFF19) return static_cast<char16_t>(u'0' + (c - 0xFF10));
    if (stop && c == 0xFF0E) return u'.';
    return c;
}

} // namespace

void ShowTextLimitAlert(uint32_t limit) {
    SetAlertParams(Quarn::unistring::FromNumber(limit), {}, {}, {});
    ReportError(Quarn::DBError(kTextTooLongError));
}

// ---- COVEditCtl --------------------------------------------------------------

COVEditCtl::~COVEditCtl() {
    // The window can outlive this object. Without unsubclassing, its next message would go to a
    // control that is gone.
    if (m_hWnd) UnsubclassWindow();
}

Quarn::unistring COVEditCtl::GetText() const {
    return m_hWnd ? WindowText(m_hWnd) : Quarn::unistring();
}

// Text set by the program passes neither FilterChar nor the limit. Validate is where an overlong
// text set this way is noticed.
void COVEditCtl::SetText(const Quarn::unistring& text) {
    if (m_hWnd) ::SetWindowTextW(m_hWnd, text.c_str());
    mSelStart = mSelEnd = 0;
}

// A negative end, or one past the text, means the end of the text, and the start is then held
// within 0 and that end. In a text of 5 characters (0, -1) selects everything, while (7, 3) leaves
// a caret at 3.
void COVEditCtl::SetSelection(int32_t start, int32_t end) {
    const auto length = static_cast<int32_t>(GetText().size());
    if (end < 0 || end > length) end = length;
    start = std::clamp(start, 0, end);
    mSelStart = start;
    mSelEnd = end;
    if (m_hWnd) ::SendMessageW(m_hWnd, EM_SETSEL, WPARAM(start), LPARAM(end));
}

bool COVEditCtl::Validate() {
    // A limit of 0 means that there is none.
    if (mTextLimit == 0 || GetText().size() <= mTextLimit) return true;
    Refuse(kTextTooLongError, mTextLimit);
    return false;
}

// Asks the window and not mSelStart and mSelEnd, since the user moves the selection without going
// through SetSelection. Both ends are held within the text with start <= end, so that FitsLimit
// can subtract them without wrapping below zero.
void COVEditCtl::GetWindowSelection(size_t& start, size_t& end) const {
    DWORD from = 0;
    DWORD to = 0;
    if (m_hWnd) ::SendMessageW(m_hWnd, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    const size_t length = GetText().size();
    start = std::min<size_t>(from, length);
    end = std::clamp<size_t>(to, start, length);
}

void COVEditCtl::GetSelection(int32_t& start, int32_t& end) const {
    size_t from = 0;
    size_t to = 0;
    GetWindowSelection(from, to);
    start = static_cast<int32_t>(from);
    end = static_cast<int32_t>(to);
}

bool COVEditCtl::FitsLimit(size_t typed) const {
    if (mTextLimit == 0) return true;
    size_t start = 0;
    size_t end = 0;
    GetWindowSelection(start, end);
    // What is selected will be replaced, so it does not count. With a limit of 10, a full text of
    // 10 and 3 characters selected, typing one gives 10 - 3 + 1 = 8, which fits.
    return GetText().size() - (end - start) + typed <= mTextLimit;
}

// Lets the number fields allow a sign or separator once. One that lies inside the selection does
// not count, as typing replaces it: with "-5" wholly selected, a new "-" is accepted.
bool COVEditCtl::HoldsOutsideSelection(char16_t c) const {
    size_t start = 0;
    size_t end = 0;
    GetWindowSelection(start, end);
    const Quarn::unistring text = GetText();
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == c && (i < start || i >= end)) return true;
    return false;
}

// A result of 0 tells WindowProc to drop the character without a beep. With the restriction on,
// only 0x20 to 0xFF pass; the number fields therefore fold full-width digits before they call
// this.
char16_t COVEditCtl::FoldInputMethodChar(char16_t c) const {
    if (mRestrictInputMethod && (c < 0x20 || c > 0xFF)) return 0;
    return c;
}

// Decides on one character before the window gets it. Returning 0 without calling the base
// swallows it. The filter comes before the limit, so a character that is not allowed beeps even in
// a full field and raises no alert.
LRESULT COVEditCtl::TypeChar(char16_t c, UINT message, WPARAM wParam, LPARAM lParam) {
    // Control keys (backspace, the dialog's Return and Tab) are the edit's own.
    if (c < 0x20) return CWnd::WindowProc(message, wParam, lParam);
    if (!FilterChar(c)) {
        XSound::SysBeep(1);
        return 0;
    }
    if (!FitsLimit(1)) {
        // The text stays as it was, all of it selected, while the user reads why.
        SetSelection(0, -1);
        ShowTextLimitAlert(mTextLimit);
        if (m_hWnd) ::SetFocus(m_hWnd);
        return 0;
    }
    // Sends c and not wParam, because a character from an input method may have been folded on the
    // way here.
    return CWnd::WindowProc(WM_CHAR, WPARAM(c), lParam);
}

LRESULT COVEditCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        return TypeChar(static_cast<char16_t>(wParam), message, wParam, lParam);
    // Handled as an ordinary typed character from here on, so filter and limit hold for input
    // methods too. The base class never sees the WM_IME_CHAR itself, only the WM_CHAR that
    // TypeChar lets through.
    case WM_IME_CHAR: {
        const char16_t c = FoldInputMethodChar(static_cast<char16_t>(wParam));
        return c == 0 ? 0 : TypeChar(c, WM_CHAR, WPARAM(c), lParam);
    }
    case EM_REPLACESEL: {
        // A paste goes in whole or not at all: half of it would be a text the
        // user never had.
        const auto* pasted = reinterpret_cast<const char16_t*>(lParam);
        // A null pointer counts as an empty text. Only the length is tested here: pasted letters
        // can enter a number field, and its Validate is what finds them.
        const size_t length = pasted ? std::char_traits<char16_t>::length(pasted) : 0;
        if (!FitsLimit(length)) {
            SetSelection(0, -1);
            ShowTextLimitAlert(mTextLimit);
            if (m_hWnd) ::SetFocus(m_hWnd);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The number and the second text fill the first two places of the alert, such as 1 and 100 for a
// range. Focus and selection come after the alert, which takes the focus while it is up; the whole
// text is then selected, ready to be typed over.
void COVEditCtl::Refuse(int32_t error, int64_t number, const Quarn::unistring& second) {
    SetAlertParams(Quarn::unistring::FromNumber(number), second, {}, {});
    ReportError(Quarn::DBError(error));
    if (m_hWnd) ::SetFocus(m_hWnd);
    SetSelection(0, -1);
}

// ---- COVWholeEditCtl -----------------------------------------------------------

void COVWholeEditCtl::SetRange(int64_t minimum, int64_t maximum) {
    // The bounds may come in either order. GetValue depends on them being sorted here, since
    // std::clamp is undefined when the lower bound is above the upper.
    mMinimum = std::min(minimum, maximum);
    mMaximum = std::max(minimum, maximum);
}

bool COVWholeEditCtl::FilterChar(char16_t c) {
    c = FoldFullWidth(c, false);
    // Spaces pass because ReadNumber strips the outer ones.
    if (c <= 0x20 || (c >= u'0' && c <= u'9')) return true;
    // Only the number of minus signs is checked, not their place. "5-" can be typed, but
    // ReadNumber stops at the sign and refuses it.
    if (c == u'-' && mMinimum < 0) return !HoldsOutsideSelection(u'-');
    return false;
}

char16_t COVWholeEditCtl::FoldInputMethodChar(char16_t c) const {
    // Folding has to come first: a full-width digit lies above 0xFF and the restriction in the
    // base would drop it.
    return COVEditCtl::FoldInputMethodChar(FoldFullWidth(c, false));
}

// Writes value only when it returns true; GetValue relies on that to keep its default. The whole
// text must be a number that fits 64 bits, so "12a" and a run of 30 digits are both refused.
bool COVWholeEditCtl::ReadNumber(int64_t& value) const {
    std::string digits;
    Quarn::unistring text = GetText();
    StripOuterSpaces(text);
    // An empty field reads as 0 where 0 may be meant, as a range from 0 says.
    if (text.empty() && mMinimum < 1) {
        value = 0;
        return true;
    }
    if (!NumberText(text, digits)) return false;
    int64_t read = 0;
    const char* end = digits.data() + digits.size();
    const auto [at, error] = std::from_chars(digits.data(), end, read);
    // from_chars stops quietly at the first character it cannot use, so reaching the end of the
    // text is tested as well as the error.
    if (error != std::errc() || at != end) return false;
    value = read;
    return true;
}

// Gives a usable number without any alert: text that cannot be read yields the minimum, and a
// number outside the range the nearest bound. In a range of 1 to 100, "abc" gives 1 and "250"
// gives 100. Call Validate first where the user should hear of it.
int64_t COVWholeEditCtl::GetValue() const {
    int64_t value = mMinimum;
    ReadNumber(value);
    return std::clamp(value, mMinimum, mMaximum);
}

void COVWholeEditCtl::SetValue(int64_t value) {
    SetText(Quarn::unistring::FromNumber(value));
}

// The length is checked first, so an overlong text raises one alert and not two. Unreadable text
// and a number outside the range share the same alert, which names both bounds.
bool COVWholeEditCtl::Validate() {
    if (!COVEditCtl::Validate()) return false;
    int64_t value = 0;
    if (ReadNumber(value) && value >= mMinimum && value <= mMaximum) return true;
    Refuse(kNumberOutOfRangeError, mMinimum, Quarn::unistring::FromNumber(mMaximum));
    return false;
}

// ---- COVRealEditCtl ------------------------------------------------------------

void COVRealEditCtl::SetRange(double minimum, double maximum) {
    mMinimum = std::min(minimum, maximum);
    mMaximum = std::max(minimum, maximum);
}

bool COVRealEditCtl::FilterChar(char16_t c) {
    // Folding turns a full-width stop into a point, which then passes only where the point is the
    // separator.
    c = FoldFullWidth(c, true);
    if (c == mSeparator || (c == u'-' && mMinimum < 0)) return !HoldsOutsideSelection(c);
    return c <= 0x20 || (c >= u'0' && c <= u'9');
}

char16_t COVRealEditCtl::FoldInputMethodChar(char16_t c) const {
    return COVEditCtl::FoldInputMethodChar(FoldFullWidth(c, true));
}

// With a comma as separator "3,5" is read as 3.5, while "3.5" becomes "3x5" and is refused at the
// x. Unlike in the whole-number field, an empty text is no number here, whatever the range. As
// there, value is left alone on failure.
bool COVRealEditCtl::ReadNumber(double& value) const {
    std::string digits;
    Quarn::unistring text = GetText();
    // The locale's separator is read as the point; a point where it is not the
    // separator is no number.
    for (char16_t& c : text) {
        if (c == mSeparator)
            c = u'.';
        else if (c == u'.')
            c = u'x';
    }
    if (!NumberText(text, digits)) return false;
    double read = 0;
    const char* end = digits.data() + digits.size();
    const auto [at, error] = std::from_chars(digits.data(), end, read);
    // from_chars also accepts words such as "inf" and "nan", which a paste can bring in past
    // FilterChar.
    if (error != std::errc() || at != end || !std::isfinite(read)) return false;
    value = read;
    return true;
}

double COVRealEditCtl::GetValue() const {
    // The minimum stands in for text that cannot be read.
    double value = mMinimum;
    ReadNumber(value);
    return std::clamp(value, mMinimum, mMaximum);
}

// With precision 2, 2.5 is written "2.50" and shown as "2.5", and 3 goes from "3.00" through "3."
// to "3". The value is not held to the range.
void COVRealEditCtl::SetValue(double value) {
    // Fixed digits, then the zeros and point that carry nothing dropped.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, mPrecision);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    // Zeros are dropped only after a point: with precision 0, "100" has to keep both of its own.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A small negative value can round away to nothing: -0.001 with precision 2 gives "-0.00",
    // which the trimming leaves as "-0".
    if (text == "-0") text = "0";
    Quarn::unistring shown(text.begin(), text.end());
    for (char16_t& c : shown)
        if (c == u'.') c = mSeparator;
    SetText(shown);
}

bool COVRealEditCtl::Validate() {
    if (!COVEditCtl::Validate()) return false;
    double value = 0;
    const bool read = ReadNumber(value);
    // With mZeroPasses set, 0 is accepted even where the range leaves it out, such as 1 to 10.
    if (read && value == 0 && mZeroPasses) return true;
    if (read && value >= mMinimum && value <= mMaximum) return true;
    COVRealEditCtl bounds;
    bounds.SetDecimalSeparator(mSeparator);
    bounds.SetPrecision(mPrecision);
    bounds.SetValue(mMaximum);
    Refuse(kNumberOutOfRangeError, int64_t(std::ceil(mMinimum)), bounds.GetText());
    return false;
}

COVRealEditCtl* AttachRealEditCtl(XWndView& view, int item, double value, double minimum, double maximum,
                                  int32_t precision) {
    COVRealEditCtl* edit = Attach<COVRealEditCtl>(view, item);
    if (!edit) return nullptr;
    edit->SetRange(minimum, maximum);
    // Must come before SetValue, which formats the number with this precision.
    edit->SetPrecision(precision);
    edit->SetValue(value);
    // All of it is selected, so that the first key typed replaces the value.
    edit->SetSelection(0, -1);
    return edit;
}

namespace {
// The field's window keeps its limit too, so that a front typing into the
// window itself (the desktop's entry) keeps to it.
void LimitEdit(COVEditCtl& edit, uint32_t textLimit) {
    // The two limits agree on 0 as well: EM_LIMITTEXT reads it as the largest size the window can
    // hold, the control as no limit.
    edit.SetTextLimit(textLimit);
    if (edit.m_hWnd) ::SendMessageW(edit.m_hWnd, EM_LIMITTEXT, WPARAM(textLimit), 0);
}
} // namespace

COVEditCtl* AttachEditCtl(XWndView& view, int item, uint32_t textLimit) {
    COVEditCtl* edit = Attach<COVEditCtl>(view, item);
    if (edit) LimitEdit(*edit, textLimit);
    return edit;
}

// Works only on an item that an edit control has already taken over; any other item is left alone
// and nothing is attached.
void SetEditCtlSelection(XWndView& view, int item, int32_t start, int32_t end) {
    if (auto* edit = dynamic_cast<COVEditCtl*>(view.GetCtl(item))) edit->SetSelection(start, end);
}

// The value is shown as given, even outside the range; GetValue would clamp it and Validate refuse
// it.
COVWholeEditCtl* AttachWholeEditCtl(XWndView& view, int item, int64_t value, int64_t minimum, int64_t maximum,
                                    uint32_t textLimit) {
    COVWholeEditCtl* edit = Attach<COVWholeEditCtl>(view, item);
    if (!edit) return nullptr;
    edit->SetRange(minimum, maximum);
    LimitEdit(*edit, textLimit);
    edit->SetValue(value);
    return edit;
}

// ---- COVCalculationEditCtl -----------------------------------------------------

COVCalculationEditCtl::COVCalculationEditCtl() = default;
COVCalculationEditCtl::~COVCalculationEditCtl() = default;

void COVCalculationEditCtl::SetCalculation(Quarn::DBFileUser* fileUser, const Quarn::KTAbstractKey& tableOccurrence,
                                           int32_t kind, int exemptItem, bool nonDefaultKind, bool extraCheck,
                                           int secondExemptItem) {
    // Bit 1 is set for the default kind unless kind is 2, and 0x10 is added for the extra check.
    // Kind 0 with the extra check thus gives 0x11, and a non-default kind with it gives 0x10.
    uint32_t flags = !nonDefaultKind && kind != 2 ? 1 : 0;
    if (extraCheck) flags |= 0x10;
    // Until a model exists, Validate checks nothing but the length. Calling this again replaces
    // the model and both exempt items.
    mModel = std::make_unique<CalcValidatorModel>(fileUser, tableOccurrence, kind, flags);
    mExemptItems[0] = exemptItem;
    mExemptItems[1] = secondExemptItem;
}

// True when focus may move to next without the formula being checked. Cancel is exempt, so that
// the user can leave the dialog with a formula that does not hold.
bool COVCalculationEditCtl::IsExempt(HWND next) const {
    // Focus that leaves the dialog (it closes, or the program goes to the
    // background) is no choice of another item.
    if (!next || !m_hWnd || ::GetParent(next) != ::GetParent(m_hWnd)) return true;
    const auto id = static_cast<int>(::GetWindowLongPtrW(next, GWLP_ID));
    // An id of 0 is ruled out because an exempt item of 0 means none; otherwise any sibling window
    // without an id would match it.
    return id == IDCANCEL || (id != 0 && (id == mExemptItems[0] || id == mExemptItems[1]));
}

// Checks the length, then the formula. On an error it selects the part at fault, shows the alert
// and selects that part again, since the alert took the focus. It returns true at once while a
// check is already running, so a focus change caused by the alert cannot start a second one.
bool COVCalculationEditCtl::Validate() {
    if (!COVEditCtl::Validate()) return false;
    if (mChecking || !mModel) return true;
    const Quarn::unistring shown = GetText();
    mLastError = mModel->Validate(shown);
    if (!mLastError.IsError()) return true;
    // The alert takes the focus for a while: the check must not run again
    // when it does, nor when the focus comes back.
    mChecking = true;
    // The range starts out as the whole text, in the form MapCalcErrorRange then narrows to the
    // place of the error.
    int32_t begin = 0;
    int32_t end = static_cast<int32_t>(shown.size());
    MapCalcErrorRange(mLastError, shown, begin, end);
    // Focus and selection are set before the alert as well, so the fault is marked in the field
    // while the user reads about it.
    if (m_hWnd) ::SetFocus(m_hWnd);
    SetSelection(begin, end);
    // The alert works on a copy, and mLastError keeps the result of the check.
    Quarn::DBError alert = mLastError;
    ShowCalcErrorAlert(alert, FormulaForCheck(shown), {}, true);
    if (m_hWnd) ::SetFocus(m_hWnd);
    SetSelection(begin, end);
    // Cleared only after the focus is back, as setting it sends the focus messages that the flag
    // is there to hold off.
    mChecking = false;
    return false;
}

LRESULT COVCalculationEditCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_KILLFOCUS || mChecking) return COVEditCtl::WindowProc(message, wParam, lParam);
    // The base class finishes losing the focus first; Validate may call SetFocus to take it back,
    // which must not happen halfway. Its answer is not needed here because it has already shown
    // the alert. For this message wParam is the window that gets the focus.
    const LRESULT result = COVEditCtl::WindowProc(message, wParam, lParam);
    if (!IsExempt(reinterpret_cast<HWND>(wParam))) Validate();
    return result;
}

COVCalculationEditCtl* AttachCalculationEditCtl(XWndView& view, int item, Quarn::DBFileUser* fileUser,
                                                const Quarn::KTAbstractKey& tableOccurrence, int32_t kind,
                                                int exemptItem, uint32_t textLimit, bool nonDefaultKind,
                                                bool extraCheck, int secondExemptItem) {
    COVCalculationEditCtl* edit = Attach<COVCalculationEditCtl>(view, item);
    if (!edit) return nullptr;
    edit->SetCalculation(fileUser, tableOccurrence, kind, exemptItem, nonDefaultKind, extraCheck, secondExemptItem);
    edit->SetTextLimit(textLimit);
    return edit;
}

// ---- COVPopupCtl -------------------------------------------------------------

namespace {
// What a drop-down list tells its dialog when its selection changed.
constexpr UINT kPopupSelectionChanged = 1;
// A dropped list shows at most this many rows, the rest scrolled.
constexpr int32_t kMostDroppedRows = 10;
} // namespace

int32_t COVPopupCtl::GetRowHeight() {
    // The dialogs' font's ascent, made even, and a pixel above and below.
    const XFontMetric metric{XMetricsEmulation(), XCharStyle()};
    const auto ascent = static_cast<int32_t>(std::ceil(metric.GetAscent()));
    // An ascent of 11 gives 11 + 1 + 2 = 14, and so does one of 12, which is even already.
    return ascent + (ascent % 2) + 2;
}

int32_t COVPopupCtl::GetDroppedHeight(int32_t count, int32_t rowHeight) {
    // Two rows more than there are items, up to the most allowed: 3 items get 5 rows, 20 items get
    // 10.
    return std::min(count + 2, kMostDroppedRows) * rowHeight;
}

// Reads the number of items, so it has to run after the rows were added.
void COVPopupCtl::SizeDroppedList() {
    if (!m_hWnd) return;
    // A height of 0 means none was set yet; then the closed box (-1) and the rows (0) both get the
    // dialogs' height. A height that is already there is kept.
    if (::SendMessageW(m_hWnd, CB_GETITEMHEIGHT, WPARAM(-1), 0) == 0) {
        const int32_t row = GetRowHeight();
        ::SendMessageW(m_hWnd, CB_SETITEMHEIGHT, WPARAM(-1), row);
        ::SendMessageW(m_hWnd, CB_SETITEMHEIGHT, 0, row);
    }
    const auto row = static_cast<int32_t>(::SendMessageW(m_hWnd, CB_GETITEMHEIGHT, 0, 0));
    ::SendMessageW(m_hWnd, CB_SETDROPPEDHEIGHT, WPARAM(GetDroppedHeight(GetItemCount(), row)), 0);
}

COVPopupCtl::~COVPopupCtl() {
    if (m_hWnd) UnsubclassWindow();
}

bool COVPopupCtl::SetItems(int labelItem, int selectedItem, const XMenu& menu) {
    return SetItems(labelItem, selectedItem, menu, {});
}

// Rebuilds the list from a menu, in the same order, so that item n of the list is the menu's entry
// n - 1. False, with nothing changed, when the control has no window. The indents may be fewer
// than the items.
bool COVPopupCtl::SetItems(int labelItem, int selectedItem, const XMenu& menu, const std::vector<int32_t>& indents) {
    if (!m_hWnd) return false;
    ClearItems();
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        Item item;
        item.command = menu.GetItemCommand(i);
        // A command of 0 alone does not make a separator, since an entry that opens a sub-menu may
        // have none either.
        item.separator = item.command == 0 && !menu.GetSubMenuAt(i);
        if (!item.separator) {
            item.text = menu.GetItemText(i);
            item.enabled = menu.IsCommandEnabled(item.command);
            item.checked = menu.IsCommandChecked(item.command);
        }
        if (static_cast<size_t>(i) < indents.size()) item.indent = indents[static_cast<size_t>(i)];
        AddRow(std::move(item));
    }
    if (labelItem != 0)
        if (HWND label = ::GetDlgItem(::GetParent(m_hWnd), labelItem))
            ::EnableWindow(label, ::IsWindowEnabled(m_hWnd));
    SizeDroppedList();
    // When the item asked for is a separator, greyed or out of range, the list is left with no
    // selection, and the call still returns true.
    if (!SetSelectedItem(selectedItem)) SetSelectedItem(0);
    return true;
}

// The one place where rows are added. The window's list and mItems must grow together, because
// everything else finds an item's data by its row. The text is sent before the move, which would
// leave its pointer stale.
void COVPopupCtl::AddRow(Item item) {
    ::SendMessageW(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
    mItems.push_back(std::move(item));
}

bool COVPopupCtl::SetItems(int selectedItem, const std::vector<Entry>& entries) {
    if (!m_hWnd) return false;
    ClearItems();
    for (const Entry& entry : entries) {
        Item item;
        // A text of "-" makes a separator just as the flag does; its row is stored with an empty
        // text.
        item.separator = entry.separator || entry.text == u"-";
        item.enabled = entry.enabled;
        item.text = item.separator ? Quarn::unistring() : entry.text;
        AddRow(std::move(item));
    }
    SizeDroppedList();
    if (!SetSelectedItem(selectedItem)) SetSelectedItem(0);
    return true;
}

// Adds one row without touching the selection or the dropped height. An empty text becomes a
// no-break space, so the row is not blank text, and "-" has no special meaning here.
void COVPopupCtl::AppendItem(const Quarn::unistring& text) {
    if (!m_hWnd) return;
    Item item;
    item.text = text.empty() ? Quarn::unistring(u"\u00A0") : text;
    AddRow(std::move(item));
}

void COVPopupCtl::ClearItems() {
    mItems.clear();
    if (m_hWnd) ::SendMessageW(m_hWnd, LB_RESETCONTENT, 0, 0);
}

// Items count from 1. Greying the selected item does not deselect it; it only can't be chosen
// again.
bool COVPopupCtl::EnableItem(int32_t item, bool enable) {
    if (item < 1 || item > GetItemCount()) return false;
    mItems[static_cast<size_t>(item - 1)].enabled = enable;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return true;
}

// Looks from the item after from, in steps of 1 or -1, and gives 0 when the end is reached; it
// does not wrap round. from itself may be 0 or one past the last item, to begin at either end.
int32_t COVPopupCtl::NextChoosable(int32_t from, int step) const {
    for (int32_t item = from + step; item >= 1 && item <= GetItemCount(); item += step)
        if (CanChoose(item)) return item;
    return 0;
}

// The single rule for what may be selected, used for calls, clicks and arrow keys alike. Item 0
// fails it, so callers that mean "no selection" have to allow 0 themselves.
bool COVPopupCtl::CanChoose(int32_t item) const {
    if (item < 1 || item > GetItemCount()) return false;
    const Item& chosen = mItems[static_cast<size_t>(item - 1)];
    return !chosen.separator && chosen.enabled;
}

// Item 0 clears the selection, as row -1. That is a further reason to go past WindowProc, which
// would refuse row -1 because item 0 cannot be chosen.
bool COVPopupCtl::SetSelectedItem(int32_t item) {
    if (!m_hWnd) return false;
    if (item != 0 && !CanChoose(item)) return false;
    // Straight to the item's own list: the check of what may be chosen is done.
    DefWindowProc(LB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(item - 1)), 0);
    return true;
}

int32_t COVPopupCtl::GetSelectedItem() const {
    if (!m_hWnd) return 0;
    const auto row = static_cast<int32_t>(::SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0));
    // The window answers -1 when no row is selected, which becomes item 0.
    return row < 0 ? 0 : row + 1;
}

// A result of 0 can mean an item out of range, a separator or an entry without a command.
uint32_t COVPopupCtl::GetItemCommand(int32_t item) const {
    return item >= 1 && item <= GetItemCount() ? mItems[static_cast<size_t>(item - 1)].command : 0;
}

Quarn::unistring COVPopupCtl::GetItemText(int32_t item) const {
    return item >= 1 && item <= GetItemCount() ? mItems[static_cast<size_t>(item - 1)].text : Quarn::unistring();
}

bool COVPopupCtl::IsItemChecked(int32_t item) const {
    return item >= 1 && item <= GetItemCount() && mItems[static_cast<size_t>(item - 1)].checked;
}

bool COVPopupCtl::IsItemEnabled(int32_t item) const {
    return CanChoose(item);
}

bool COVPopupCtl::IsItemSeparator(int32_t item) const {
    return item >= 1 && item <= GetItemCount() && mItems[static_cast<size_t>(item - 1)].separator;
}

int32_t COVPopupCtl::GetItemIndent(int32_t item) const {
    return item >= 1 && item <= GetItemCount() ? mItems[static_cast<size_t>(item - 1)].indent : 0;
}

LRESULT COVPopupCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A row chosen by the user (rows from 0) that is a separator or greyed is not taken.
    if (message == LB_SETCURSEL) {
        const auto row = static_cast<int32_t>(static_cast<intptr_t>(wParam));
        if (!CanChoose(row + 1)) return LB_ERR;
    }
    // The arrow keys move to the nearest item that may be chosen, passing
    // separators and greyed items; with none that way nothing changes. The
    // dialog hears of the move as of a pick.
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_LEFT || wParam == VK_DOWN || wParam == VK_RIGHT)) {
        const int step = wParam == VK_UP || wParam == VK_LEFT ? -1 : 1;
        const int32_t current = GetSelectedItem();
        // With nothing selected, Up starts one past the last item and so finds the last that may
        // be chosen, while Down starts at 0 and finds the first. With a separator as item 2, Down
        // from 1 goes to 3.
        const int32_t next = NextChoosable(current == 0 && step < 0 ? GetItemCount() + 1 : current, step);
        if (next != 0 && next != current && SetSelectedItem(next))
            ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND,
                           MAKEWPARAM(UINT(::GetWindowLongPtrW(m_hWnd, GWLP_ID)), kPopupSelectionChanged),
                           reinterpret_cast<LPARAM>(m_hWnd));
        // The key ends here even when nothing moved; the window's own handling would step onto
        // separators.
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

COVPopupCtl* AttachPopupCtl(XWndView& view, int item) {
    return Attach<COVPopupCtl>(view, item);
}

// ---- Drawn button faces -------------------------------------------------------

namespace {

using Face = ButtonFaceColours;

// The top byte is ignored and the colour is opaque: 0xFF8000 gives red 1, green about 0.5 and blue
// 0.
igColor ColourOf(uint32_t rgb) {
    return {float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f, float(rgb & 0xFF) / 255.f, 1};
}

// Whole pixels, so that the face's lines stay crisp.
void FillPixels(IGraphics& g, LONG left, LONG top, LONG right, LONG bottom, uint32_t rgb) {
    // An item too small for its frame gives empty or reversed rectangles, which are skipped here
    // so that callers need not check.
    if (right <= left || bottom <= top) return;
    g.SetFillColor(ColourOf(rgb));
    g.FillRect({Quarn::Coord(left), Quarn::Coord(top), Quarn::Coord(right - left), Quarn::Coord(bottom - top)});
}

// A one-pixel frame: its top and left edges in one colour, its right and
// bottom edges in the other.
void Draw3dRect(IGraphics& g, const RECT& r, uint32_t topLeft, uint32_t bottomRight) {
    // The top and left edges stop a pixel short, which leaves the top right and bottom left
    // corners to the second colour.
    FillPixels(g, r.left, r.top, r.right - 1, r.top + 1, topLeft);
    FillPixels(g, r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
    FillPixels(g, r.right - 1, r.top, r.right, r.bottom, bottomRight);
    FillPixels(g, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
}

RECT Inset(const RECT& r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

// The face filled, then two frames: raised (light above and left, dark below
// and right), or sunk in (the reverse) while pressed.
void DrawPushFace(IGraphics& g, const RECT& r, bool pushed, uint32_t fill = Face::kFace) {
    FillPixels(g, r.left, r.top, r.right, r.bottom, fill);
    if (pushed) {
        Draw3dRect(g, r, Face::kFrame, Face::kHighlight);
        Draw3dRect(g, Inset(r, 1, 1), Face::kShadow, Face::kFace);
    } else {
        Draw3dRect(g, r, Face::kHighlight, Face::kFrame);
        Draw3dRect(g, Inset(r, 1, 1), Face::kFace, Face::kShadow);
    }
}

// A dotted frame, every other pixel, as the keyboard's focus shows.
void DrawFocusFrame(IGraphics& g, const RECT& r) {
    for (LONG x = r.left; x < r.right; x += 2) {
        FillPixels(g, x, r.top, x + 1, r.top + 1, Face::kText);
        FillPixels(g, x, r.bottom - 1, x + 1, r.bottom, Face::kText);
    }
    for (LONG y = r.top; y < r.bottom; y += 2) {
        FillPixels(g, r.left, y, r.left + 1, y + 1, Face::kText);
        FillPixels(g, r.right - 1, y, r.right, y + 1, Face::kText);
    }
}

// The module's picture of that number as straight ARGB; false when the
// module has none or the bytes are no picture.
bool LoadPicture(uint32_t imageId, std::vector<uint32_t>& pixels, int& width, int& height) {
    // Cleared first, so that after a failure the pixels are empty and the size is 0. The buttons
    // take empty pixels to mean that there is no picture.
    pixels.clear();
    width = height = 0;
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* data = module ? module->Find(Quarn::ResourceModule::Kind::kImage, 0, imageId) : nullptr;
    if (!data) return false;
    const IImage::Ptr image =
        PictureCodecs::Decode(std::span(reinterpret_cast<const uint8_t*>(data->data()), data->size()));
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return false;
    width = image->GetWidth();
    height = image->GetHeight();
    pixels.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Decoded pictures are premultiplied; the greying works on straight colours.
            const uint32_t p = image->GetPixel(x, y);
            const uint32_t a = p >> 24;
            // Divides the alpha back out, rounded: a channel of 64 at alpha 128 becomes (64 * 255
            // + 64) / 128 = 128. Alpha 0 is answered apart, as it cannot be divided by, and the
            // cap keeps the result within its byte.
            const auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            pixels.push_back(a << 24 | straight((p >> 16) & 0xFF) << 16 | straight((p >> 8) & 0xFF) << 8 |
                             straight(p & 0xFF));
        }
    return true;
}

// Straight ARGB drawn with its top left at (x, y).
void DrawPixels(IGraphics& g, const std::vector<uint32_t>& pixels, int width, int height, LONG x, LONG y) {
    if (pixels.empty()) return;
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    if (!image) return;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const uint32_t p = pixels[size_t(row) * size_t(width) + size_t(column)];
            const uint32_t a = p >> 24;
            // The reverse of the division in LoadPicture, since images hold premultiplied pixels:
            // 128 at alpha 128 goes back to 64.
            const auto times = [a](uint32_t c) { return (c * a + 127) / 255; };
            image->SetPixel(column, row,
                            a << 24 | times((p >> 16) & 0xFF) << 16 | times((p >> 8) & 0xFF) << 8 | times(p & 0xFF));
        }
    g.DrawImage(image.get(), {Quarn::Coord(x), Quarn::Coord(y), Quarn::Coord(width), Quarn::Coord(height)});
}

} // namespace

void DrawPushButtonFace(IGraphics& g, const RECT& bounds, bool pushed) {
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;
    DrawPushFace(g, bounds, pushed);
}

// Three rows of 5, 3 and 1 pixels, pointing down, that start 10 pixels in from the right and
// bottom edges. Pressed, the arrow moves a pixel right and down with the rest of the face.
void DrawDropArrow(IGraphics& g, const RECT& r, bool enabled, bool pushed) {
    const uint32_t ink = enabled ? Face::kText : Face::kGreyText;
    const LONG push = pushed ? 1 : 0;
    const LONG left = r.right - 10 + push, top = r.bottom - 10 + push;
    for (LONG row = 0; row < 3; ++row)
        FillPixels(g, left + row, top + row, left + 5 - row, top + row + 1, ink);
}

// Null when the size is not positive, the pixels are too few or the bitmap cannot be made.
// Otherwise the caller owns the bitmap and must delete it.
HBITMAP MakeButtonBitmap(const std::vector<uint32_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows from the top
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    auto* out = static_cast<uint32_t*>(bits);
    // One running index serves the whole bitmap because rows of 32-bit pixels have no padding
    // between them.
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const uint32_t p = pixels[i], alpha = p >> 24;
        const auto channel = [&](int shift) { return ((p >> shift & 0xFF) * alpha + 127) / 255; };
        out[i] = alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
    }
    return bitmap;
}

void ButtonBitmaps::Clear() {
    for (HBITMAP* bitmap : {&mNormal, &mGreyed})
        if (*bitmap) {
            DeleteObject(*bitmap);
            *bitmap = nullptr;
        }
}

// Made on first use and kept. Once a bitmap is there the pixels passed in are not looked at, so
// Clear must be called whenever the picture changes. The handle stays owned by this object and is
// good until then.
HBITMAP ButtonBitmaps::Get(bool greyed, const std::vector<uint32_t>& pixels, int width, int height) {
    HBITMAP& bitmap = greyed ? mGreyed : mNormal;
    if (!bitmap) bitmap = MakeButtonBitmap(pixels, width, height);
    return bitmap;
}

// ---- CWXBevelButton ------------------------------------------------------------

CWXBevelButton::~CWXBevelButton() {
    if (m_hWnd) UnsubclassWindow();
}

// Returns whether the module has the picture, not whether it could be decoded; bytes that are no
// picture still give true and a face without one.
bool CWXBevelButton::SetBitmap(uint32_t imageId, uint32_t transparentColour) {
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* data = module ? module->Find(Quarn::ResourceModule::Kind::kImage, 0, imageId) : nullptr;
    mImageId = data ? imageId : 0;
    mImage = data ? *data : std::string();
    mTransparent = transparentColour;
    mGreyed.clear();
    mBitmaps.Clear();
    if (LoadPicture(mImageId, mPixels, mImageWidth, mImageHeight)) {
        // The transparent colour is the picture's ground: it lets the face show.
        for (uint32_t& p : mPixels)
            if ((p & 0xFFFFFF) == (mTransparent & 0xFFFFFF)) p = 0;
        // Made after the ground was cut out. A pixel of 0 stays 0 in the greyed copy, so both
        // copies let the same parts of the face show.
        mGreyed = MakeGreyedImage(mPixels);
    }
    Redraw();
    return data != nullptr;
}

// Draws from the back to the front: face, pressed drop-down part, picture, arrow, text. A control
// without a window is drawn enabled and without text.
void CWXBevelButton::DrawFace(IGraphics& g, const RECT& r) const {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const bool enabled = !m_hWnd || ::IsWindowEnabled(m_hWnd);
    const bool flat = mDrawMode == kFlat;
    const bool split = mPressMode == kMenuButton;
    const bool arrow = split || mDrawMode == kDropDown;
    const bool selected = mPressed;
    // The main part stands pressed only while its drop-down part is not.
    const bool shifted = !flat && selected && !mDropDownPressed;
    const Quarn::unistring text = m_hWnd ? WindowText(m_hWnd) : Quarn::unistring();
    if (flat)
        FillPixels(g, r.left, r.top, r.right, r.bottom, Face::kFace);
    else
        DrawPushFace(g, r, selected && !split);
    if (!flat && split && mDropDownPressed)
        DrawPushFace(g, RECT{r.right - 14, r.top, r.right, r.bottom - 1}, true, Face::kHighlight);
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    LONG imageRight = r.left;
    if (!mPixels.empty()) {
        // Beside a text or a drop-down part the picture stands 5 pixels from the left, otherwise
        // in the middle: 16 pixels wide on a face of 40 it starts at 12.
        LONG x = !text.empty() || split ? r.left + 5 : r.left + (width - mImageWidth) / 2;
        LONG y = r.top + (height - mImageHeight) / 2;
        if (shifted) ++x, ++y;
        DrawPixels(g, enabled ? mPixels : mGreyed, mImageWidth, mImageHeight, x, y);
        imageRight = x + mImageWidth;
    }
    if (arrow) {
        DrawDropArrow(g, r, enabled, selected || mDropDownPressed);
        if (split && !mDropDownPressed) {
            // A dark and a light line side by side look like a groove between the two parts.
            FillPixels(g, r.right - 15, r.top + 3, r.right - 14, r.bottom - 3, Face::kShadow);
            FillPixels(g, r.right - 14, r.top + 3, r.right - 13, r.bottom - 3, Face::kHighlight);
        }
    }
    if (text.empty()) return;
    const bool centred = mPixels.empty();
    const LONG textLeft = centred ? r.left : imageRight + 5;
    // Keeps the text clear of the arrow in the drop-down part.
    const LONG textRight = r.right - (split ? 12 : 0);
    if (textRight <= textLeft) return;
    // As the dialogs' pictures draw their captions: the control font, an even
    // share of the size a character.
    const double size = 11;
    // An estimate, not a measurement: two characters count as 2 * 11 * 0.55 = 12.1 pixels. A text
    // estimated wider than its room starts at the left and is cut by the clip below.
    const double measured = double(text.size()) * size * 0.55;
    double x = double(textLeft);
    if (centred) x += std::max(0.0, (double(textRight - textLeft) - measured) / 2);
    double baseline = double(r.top) + double(height) / 2.0 + size * 0.35;
    if (shifted) x += 1, baseline += 1;
    g.SaveState();
    g.ClipToRect({Quarn::Coord(textLeft), Quarn::Coord(r.top), Quarn::Coord(textRight - textLeft), Quarn::Coord(height)});
    if (!enabled) {
        // Disabled text is embossed: a light copy a pixel down and right, then grey.
        g.SetFillColor(ColourOf(Face::kHighlight));
        g.DrawText(text, {Quarn::Coord(x + 1), Quarn::Coord(baseline + 1)}, size);
    }
    g.SetFillColor(ColourOf(enabled ? Face::kText : Face::kGreyText));
    g.DrawText(text, {Quarn::Coord(x), Quarn::Coord(baseline)}, size);
    g.RestoreState();
}

bool CWXBevelButton::SetPressMode(int32_t mode) {
    // Relies on the modes being numbered in a row from kPushButton to kMenuButton. A mode outside
    // them is refused and the old one kept.
    if (mode < kPushButton || mode > kMenuButton) return false;
    mPressMode = mode;
    // Only toggling and sticky buttons stay down by themselves, so a pressed state left from them
    // must not carry over into another mode.
    if (mode != kToggle && mode != kSticky) mPressed = false;
    Redraw();
    return true;
}

bool CWXBevelButton::SetDrawMode(int32_t mode) {
    if (mode < kBevel || mode > kDropDown) return false;
    mDrawMode = mode;
    Redraw();
    return true;
}

void CWXBevelButton::Redraw() {
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CWXBevelButton::ClearPressedState() {
    if (mPressMode != kMenuButton) return;
    mDropDownPressed = false;
    Redraw();
}

LRESULT CWXBevelButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Its picture, greyed while it is disabled, for a face drawn elsewhere (the desktop's).
    if (message == BM_GETIMAGE) {
        if (wParam != IMAGE_BITMAP || mPixels.empty()) return 0;
        const bool greyed = !::IsWindowEnabled(m_hWnd);
        // The bitmap is only lent; whoever asked must not delete it, as mBitmaps gives the same
        // one out again.
        return LRESULT(mBitmaps.Get(greyed, greyed ? mGreyed : mPixels, mImageWidth, mImageHeight));
    }
    // Toggling and sticky buttons show their check state as standing pressed.
    if (message == BM_SETCHECK && (mPressMode == kToggle || mPressMode == kSticky)) {
        mPressed = wParam != BST_UNCHECKED;
        Redraw();
    }
    if (mPressMode == kMenuButton) {
        switch (message) {
        case WM_LBUTTONDOWN: {
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            // Read as signed, since a point left of the button has a negative x.
            const int x = int(int16_t(LOWORD(lParam)));
            mDropDownPressed = x >= client.right - kDropDownWidth && x < client.right;
            Redraw();
            break;
        }
        case WM_KEYDOWN:
            // Down opens the drop-down part as a click on it does.
            if (wParam == WPARAM(VK_DOWN)) {
                // Set before the dialog hears of the click, so that it can tell the drop-down part
                // from the main one. No button release follows a key, so the part stays down until
                // ClearPressedState, the mouse leaving or a later click resets it.
                mDropDownPressed = true;
                if (HWND parent = ::GetParent(m_hWnd))
                    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), BN_CLICKED),
                                   reinterpret_cast<LPARAM>(m_hWnd));
                return 0;
            }
            break;
        case WM_MOUSELEAVE:
            mDropDownPressed = false;
            Redraw();
            break;
        default:
            break;
        }
    }
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    // The part stands up once the button is let go; the click was heard first.
    if (message == WM_LBUTTONUP && mPressMode == kMenuButton) {
        mDropDownPressed = false;
        Redraw();
    }
    return result;
}

// ---- CWXTransparentButton -------------------------------------------------------

CWXTransparentButton::~CWXTransparentButton() {
    if (m_hWnd) UnsubclassWindow();
}

bool CWXTransparentButton::SetBitmap(uint32_t imageId) {
    // The same picture is not decoded again. After a failure mImageId is 0 and the pixels are
    // empty, so the next call tries afresh.
    if (imageId == mImageId && !mPixels.empty()) return true;
    mImageId = imageId;
    mGreyed.clear();
    mBitmaps.Clear();
    // Without the picture there is no greyed copy either.
    if (LoadPicture(imageId, mPixels, mWidth, mHeight))
        mGreyed = MakeFaceGreyedImage(mPixels, Face::kFace);
    else
        mImageId = 0;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return !mPixels.empty();
}

void CWXTransparentButton::EnableButton(bool enable) {
    if (!m_hWnd) return;
    ::EnableWindow(m_hWnd, enable ? TRUE : FALSE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CWXTransparentButton::DrawFace(IGraphics& g, const RECT& r) const {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const bool enabled = !m_hWnd || ::IsWindowEnabled(m_hWnd);
    FillPixels(g, r.left, r.top, r.right, r.bottom, Face::kFace);
    if (mPressed) {
        Draw3dRect(g, r, Face::kFrame, Face::kHighlight);
        Draw3dRect(g, Inset(r, 1, 1), Face::kShadow, Face::kFace);
    } else {
        Draw3dRect(g, r, Face::kHighlight, Face::kFrame);
        Draw3dRect(g, Inset(r, 1, 1), Face::kFace, Face::kShadow);
    }
    const LONG shift = mPressed ? 1 : 0;
    // The picture is centred within this inner area; one larger than the area reaches over the
    // frame, as nothing clips it.
    const RECT inner = Inset(r, 3, 2);
    if (!mPixels.empty())
        DrawPixels(g, enabled ? mPixels : mGreyed, mWidth, mHeight,
                   inner.left + (inner.right - inner.left - mWidth) / 2 + shift,
                   inner.top + (inner.bottom - inner.top - mHeight) / 2 + shift);
    if (m_hWnd && ::GetFocus() == m_hWnd) {
        RECT focus = Inset(r, 2, 2);
        // The focus frame moves with the pressed face, like the picture.
        focus.left += shift, focus.top += shift, focus.right += shift, focus.bottom += shift;
        DrawFocusFrame(g, focus);
    }
}

LRESULT CWXTransparentButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Its picture, greyed while it is disabled, for a face drawn elsewhere (the desktop's).
    if (message == BM_GETIMAGE) {
        if (wParam != IMAGE_BITMAP || mPixels.empty()) return 0;
        const bool greyed = !::IsWindowEnabled(m_hWnd);
        return LRESULT(mBitmaps.Get(greyed, greyed ? mGreyed : mPixels, mWidth, mHeight));
    }
    // Pressed from the button's going down until it is let go.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        // Set before the base class handles the message, so the button already stands up when the
        // dialog hears of the click.
        mPressed = message == WM_LBUTTONDOWN;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CWXTransparentButton* AttachTransparentButton(XWndView& view, int item) {
    CWXTransparentButton* button = Attach<CWXTransparentButton>(view, item);
    // Its picture is all it shows: a face drawn elsewhere leaves the item's text out.
    if (button && button->m_hWnd)
        ::SetWindowLongPtrW(button->m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(button->m_hWnd, GWL_STYLE) | BS_BITMAP);
    return button;
}

// Greys by luminance and lightens with a square root, keeping the alpha: a luminance of 64 becomes
// 127, and visible black, taken as 128, becomes 180. White stays 255.
std::vector<uint32_t> MakeGreyedImage(const std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> grey(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        const uint32_t alpha = p & 0xFF000000u;
        double luminance =
            0.587 * double((p >> 8) & 0xFF) + 0.299 * double((p >> 16) & 0xFF) + 0.114 * double(p & 0xFF);
        // Black that shows would vanish into the disabled face: mid-grey instead.
        if (luminance == 0 && alpha != 0) luminance = 128;
        const auto g = uint32_t(255.0 * std::sqrt(luminance / 255.0));
        grey[i] = alpha | (g << 16) | (g << 8) | g;
    }
    return grey;
}

std::vector<uint32_t> MakeFaceGreyedImage(const std::vector<uint32_t>& pixels, uint32_t faceColour) {
    std::vector<uint32_t> grey(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        // Pixels in the face's own colour are kept, so that the ground of the picture does not
        // stand out from the face when it is disabled. The alpha plays no part in the comparison.
        if ((p & 0xFFFFFF) == (faceColour & 0xFFFFFF)) {
            grey[i] = p;
            continue;
        }
        const auto luminance = uint32_t(0.587 * double((p >> 8) & 0xFF) + 0.299 * double((p >> 16) & 0xFF) +
                                        0.114 * double(p & 0xFF));
        // Halfway to white: black becomes 127, a luminance of 100 becomes 177 and white stays 255.
        const uint32_t g = (luminance + 255) / 2;
        grey[i] = (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
    }
    return grey;
}

bool COVDlogSampleCtl::DrawSample() {
    if (!mDrawer || !m_hWnd) return false;
    RECT bounds{};
    ::GetClientRect(m_hWnd, &bounds);
    // The item's number goes along with its area, so one drawer can serve several samples in a
    // dialog.
    mDrawer->DrawSample(GetDlgCtrlID(), bounds);
    return true;
}

COVDlogSampleCtl* SetSampleDrawer(XWndView& view, int item, ISampleDrawer* drawer) {
    COVDlogSampleCtl* sample = Attach<COVDlogSampleCtl>(view, item);
    if (sample) sample->SetSampleDrawer(drawer);
    return sample;
}

// ---- CSearchIconCtl -------------------------------------------------------------

CSearchIconCtl::~CSearchIconCtl() {
    if (m_hWnd) UnsubclassWindow();
}

// The old picture is dropped before the new one is read, so a failed load leaves the control
// without any.
bool CSearchIconCtl::LoadIcon() {
    mBitmaps.Clear();
    mPixels.clear();
    std::vector<uint32_t> source;
    int width = 0, height = 0;
    if (!LoadPicture(kImageId, source, width, height)) return false;
    // Scaled into its square, nearest pixel, whatever size the module's picture has.
    mPixels.resize(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            mPixels[size_t(y) * kSide + size_t(x)] =
                source[size_t(y * height / kSide) * size_t(width) + size_t(x * width / kSide)];
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return true;
}

void CSearchIconCtl::DrawFace(IGraphics& g, const RECT& r) const {
    DrawPixels(g, mPixels, kSide, kSide, r.left, r.top);
}

LRESULT CSearchIconCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == STM_GETIMAGE) {
        if (wParam != IMAGE_BITMAP || mPixels.empty()) return 0;
        // There is no greyed copy, so a disabled icon gives the same picture.
        return LRESULT(mBitmaps.Get(false, mPixels, kSide, kSide));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CSearchIconCtl* AttachSearchIcon(XWndView& view, int item) {
    CSearchIconCtl* icon = Attach<CSearchIconCtl>(view, item);
    if (icon && !icon->HasImage()) icon->LoadIcon();
    return icon;
}

CWXBevelButton* AttachBevelButton(XWndView& view, int item) {
    return Attach<CWXBevelButton>(view, item);
}

// Returns whether the control was enabled before, so that a caller can put that state back. False
// also stands for a missing control or one without a window.
bool EnableAndRedraw(CWnd* control, bool enable) {
    if (!control || !control->m_hWnd) return false;
    const bool was = ::IsWindowEnabled(control->m_hWnd);
    ::EnableWindow(control->m_hWnd, enable ? TRUE : FALSE);
    ::InvalidateRect(control->m_hWnd, nullptr, FALSE);
    return was;
}

// Tells whether anything was removed: " a b " becomes "a b" with true, and an empty text gives
// false. In a text of blanks alone the first loop runs to the end, which stops the second at once
// and leaves an empty text.
bool StripOuterSpaces(Quarn::unistring& text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    if (first == 0 && last == text.size()) return false;
    text = text.substr(first, last - first);
    return true;
}

bool ReplaceParamToken(Quarn::unistring& text, const Quarn::unistring& token, const Quarn::unistring& replacement) {
    // An empty token would be found at position 0 and put the replacement in front of the text, so
    // it counts as not found.
    const size_t at = token.empty() ? Quarn::unistring::npos : text.find(token);
    if (at == Quarn::unistring::npos) return false;
    // Only the first occurrence is replaced. To replace more the caller has to call again, and
    // would never finish if the replacement held the token itself.
    text.replace(at, token.size(), replacement);
    return true;
}

// False means that nothing was drawn and the caller has to fill the ground itself: there is no
// parent, the parent offers no background for this child, or the area is empty. The background is
// drawn to the size of bounds.
bool DrawParentBackground(IGraphics& g, HWND child, const RECT& bounds) {
    const HWND parent = child ? ::GetParent(child) : nullptr;
    const auto* face = dynamic_cast<const IControlBackground*>(CWnd::FromHandlePermanent(parent));
    const IImage::Ptr background = face ? face->GetControlBackground(child) : IImage::Ptr();
    if (!background || bounds.right <= bounds.left || bounds.bottom <= bounds.top) return false;
    g.DrawImage(background.get(), {Quarn::Coord(bounds.left), Quarn::Coord(bounds.top),
                                   Quarn::Coord(bounds.right - bounds.left), Quarn::Coord(bounds.bottom - bounds.top)});
    return true;
}
