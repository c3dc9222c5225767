/*
 * Shows the current position, count and sort state in a row of status controls, and turns typed
 * numbers, slider movement and paging clicks into moves of the document window. An update runs
 * from the model through UpdateCommon into member fields, the mode's own Update adds its texts,
 * and ShowMembers writes the fields to the controls. Input runs the other way, through WindowProc
 * or OnOK to the model or the status controller. The StatusNavigation functions do the scaling
 * between positions and slider units. Slider input is read against the mCount of the latest
 * update, and the input handlers do nothing while mModel is null.
 */
#include "commands/status/NavigationBars.h"

#include "basekit/Unicode.h"
#include "commands/status/ButtonThemes.h"
#include "commands/status/DocWindowStatus.h"
#include "docwindow/OVDocWindow.h"
#include "platkit/XResource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace StatusNavigation {

// An empty or negative total gives 0, which also avoids dividing by zero.
double FoundPercent(int64_t found, int64_t total) {
    if (total <= 0) return 0;
    return double(found) * 100.0 / double(total);
}

// Without a found set the result is -1 if there are records and 0 if there are none. Rounding up
// keeps a small found set apart from an empty one: 1 of 1000 is 0.1 percent and gives 1.
int32_t FoundPercentage(bool hasFoundSet, double percent, int64_t total) {
    if (!hasFoundSet) return total <= 0 ? 0 : -1;
    // Without this cap 999 of 1000, or 99.9 percent, would round up to 100 and look like a
    // complete found set.
    if (percent > 99 && percent < 100) percent = 99;
    return int32_t(std::ceil(percent));
}

// Maps a result of FoundPercentage to an image number. Exactly 0 and exactly 100 have images of
// their own, and a negative value, meaning no found set, has 6221.
int32_t FoundSetImage(int32_t percentage) {
    if (percentage < 0) return 6221;
    if (percentage == 0) return 6200;
    if (percentage >= 100) return 6220;
    if (percentage >= 91) return 6219;
    // 1-5 → 6201, 6-10 → 6202, … 86-90 → 6218.
    return 6201 + (percentage - 1) / 5;
}

// Turns full-width digits into ASCII ones so that ParseNumber, which rejects characters above
// 0x7F, can read them. Other characters stay as they are.
std::u16string AsciiDigits(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'\uFF10' && c <= u'\uFF19') c = char16_t(u'0' + (c - u'\uFF10'));
    return text;
}

int32_t SliderMaximum(int64_t count) {
    return int32_t(std::clamp<int64_t>(count, 0, kSliderRange));
}

// Up to kSliderRange records, one slider step is one record. Past that, positions 1 to count are
// spread evenly over 1 to kSliderRange, so the first and last records still land exactly on the
// ends.
int32_t PositionToSlider(int64_t position, int64_t count) {
    if (count <= kSliderRange) return int32_t(std::clamp<int64_t>(position, 0, std::max<int64_t>(count, 0)));
    const double share = double(std::clamp<int64_t>(position, 1, count) - 1) / double(count - 1);
    return int32_t(std::llround(1 + share * double(kSliderRange - 1)));
}

// The inverse of PositionToSlider. For large counts neighbouring records share a slider step, so a
// round trip may come back to a nearby record. For small counts the slider value is returned
// unclamped.
int64_t SliderToPosition(int32_t slider, int64_t count) {
    if (count <= kSliderRange) return slider;
    const double share = double(std::clamp<int64_t>(slider, 1, kSliderRange) - 1) / double(kSliderRange - 1);
    return std::clamp<int64_t>(std::llround(1 + share * double(count - 1)), 1, count);
}

// A click in the channel must move at least one record. With current at 5, a click at 5.3 rounds
// to 5 and so gives 6, while 4.8 gives 4. The result may fall outside the records, so the caller
// clamps it.
int64_t ChannelClickTarget(double clicked, int64_t current) {
    const int64_t nearest = std::llround(clicked);
    if (nearest != current) return nearest;
    return clicked > double(current) ? current + 1 : current - 1;
}

} // namespace StatusNavigation

namespace {

constexpr int32_t kTextGroup = 329;

std::u16string Text(int32_t id) {
    return XGetResString(kTextGroup, id, 2);
}

std::u16string Decimal(int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// A 64-bit number, or nothing for anything else.
bool ParseNumber(const std::u16string& text, int64_t& number) {
    // Leading spaces are skipped, but a trailing space or other text makes the parse fail, because
    // stoll must use up all the characters. A sign is accepted, and number is left untouched on
    // failure.
    std::string digits;
    for (char16_t c : text) {
        if (c == u' ' && digits.empty()) continue;
        if (c > 0x7F) return false;
        digits.push_back(char(c));
    }
    if (digits.empty()) return false;
    size_t used = 0;
    try {
        const long long value = std::stoll(digits, &used, 10);
        if (used != digits.size()) return false;
        number = value;
    } catch (...) {
        // stoll throws both when there are no digits to read and when the value does not fit in 64
        // bits.
        return false;
    }
    return true;
}

} // namespace

// Writes the cached fields without asking the model, so it also serves to undo an unconfirmed edit
// of the number.
void CNavDialogBase::ShowMembers() {
    SetDlgItemText(kCountText, mCountText);
    SetDlgItemText(kStatusText, mStatusText);
    SetDlgItemText(kLabelText, mLabelText);
    SetDlgItemText(kNumberEdit, Decimal(mNumber));
    if (CWnd* slider = GetDlgItem(kSlider)) slider->SendMessage(TBM_SETPOS, TRUE, LPARAM(mSliderPosition));
}

// Fills the fields and control states shared by the modes but leaves writing the texts to
// ShowMembers, so that a caller can replace them first.
void CNavDialogBase::UpdateCommon(DocWindowStatusModel& model) {
    mModel = &model;
    DocWindowStatusController& controller = *model.GetWindow().GetStatusController();
    const bool enabled = model.IsNavigationEnabled();
    mCount = model.GetCount(false);
    mNumber = model.GetCurrentPosition();
    if (!model.IsCountFinal()) {
        CWnd* slider = GetDlgItem(kSlider);
        // The maximum still set on the slider is the one from the previous update, so it has to be
        // read before the new range is set below.
        const int64_t shownMaximum = slider ? slider->SendMessage(TBM_GETRANGEMAX) : 0;
        // While the count is provisional, a position that matches the old slider end is taken as a
        // wish for the last record. For example, with a small count, an old maximum of 25 and
        // position 25 match. The count is then asked for again with true, and the window goes to
        // that last position.
        if (shownMaximum > 1 && shownMaximum == StatusNavigation::PositionToSlider(mNumber, mCount)) {
            mCount = model.GetCount(true);
            mNumber = mCount;
            model.GotoPosition(mCount, true);
        }
    }
    // The position may lie beyond the count, so the slider gets the smaller of the two while
    // mNumber keeps its value for the edit field.
    mSliderPosition = StatusNavigation::PositionToSlider(std::min(mNumber, mCount), mCount);
    if (CWnd* edit = GetDlgItem(kNumberEdit)) ::EnableWindow(edit->GetSafeHwnd(), enabled);
    if (CWnd* slider = GetDlgItem(kSlider)) {
        slider->SendMessage(TBM_SETRANGEMIN, FALSE, 1);
        slider->SendMessage(TBM_SETRANGEMAX, TRUE, StatusNavigation::SliderMaximum(mCount));
        ::EnableWindow(slider->GetSafeHwnd(), enabled);
    }
    if (CWnd* first = GetDlgItem(kFirstButton))
        ::EnableWindow(first->GetSafeHwnd(), controller.IsCommandEnabled(mFirstCommand));
    if (CWnd* second = GetDlgItem(kSecondButton))
        ::EnableWindow(second->GetSafeHwnd(), controller.IsCommandEnabled(mSecondCommand));
    mStatusText = Text(691);
    ShowCaptions();
}

void CNavDialogBase::Update(DocWindowStatusModel& model) {
    if (!HasWindow()) return;
    UpdateCommon(model);
    ShowMembers();
}

// The number is stored and the move made before the focus leaves, because losing the focus runs
// ShowMembers, which rewrites the edit field from mNumber.
void CNavDialogBase::OnOK() {
    if (!mModel) return;
    const std::u16string typed = StatusNavigation::AsciiDigits(GetDlgItemText(kNumberEdit));
    SetDlgItemText(kNumberEdit, typed);
    // A number that is not one keeps the previous one, and the move goes there.
    (void)ParseNumber(typed, mNumber);
    mModel->GotoPosition(mNumber, false);
    FocusParentFrame();
}

void CNavDialogBase::OnCancel() {
    ShowMembers();
    FocusParentFrame();
}

void CNavDialogBase::FocusParentFrame() {
    // The frame passes the keyboard on to the window's views.
    if (HWND parent = ::GetParent(m_hWnd)) ::SetFocus(parent);
}

// Returns the x where a further control could start, gap included. With all eight controls present
// that is 4 + 504 + 8 * 4 = 540. A missing control takes no room.
int CNavDialogBase::LayoutControls(int height) {
    // Left to right: the paging buttons (their captions, having no images), the
    // number, the slider, the label, the count, the sort state, the found set.
    struct Place {
        int item;
        int width;
    };
    static constexpr Place kPlaces[] = {
        {kFirstButton, 26}, {kSecondButton, 26}, {kNumberEdit, 54},  {kSlider, 110},
        {kLabelText, 54},   {kCountText, 70},    {kStatusText, 100}, {307, 64}};
    // Controls are 22 high and centred, so a height of 25 gives a top of 1. A lower bar shrinks
    // them to its own height.
    const int top = std::max(0, (height - 22) / 2);
    int x = 4;
    for (const Place& place : kPlaces) {
        CWnd* item = GetDlgItem(place.item);
        if (!item) continue;
        ::MoveWindow(item->GetSafeHwnd(), x, top, place.width, std::min(22, height), FALSE);
        x += place.width + 4;
    }
    ShowCaptions();
    return x;
}

void CNavDialogBase::ShowCaptions() {
    // Buttons without images show the captions of their commands.
    // The paging commands have no short label of their own: arrows stand in.
    const auto caption = [&](int item, uint32_t command, const char16_t* otherwise) {
        // A caption already there is kept, so calling this from both the layout and each update is
        // harmless, whichever comes first.
        if (!mModel || !GetDlgItem(item) || !GetDlgItemText(item).empty()) return;
        const Quarn::unistring label = mModel->GetCommandLabel(command);
        SetDlgItemText(item, label.empty() ? Quarn::unistring(otherwise) : label);
    };
    caption(kFirstButton, mFirstCommand, u"\u25C0");
    caption(kSecondButton, mSecondCommand, u"\u25B6");
    caption(307, 50165, u"");
}

void CNavDialogBase::FocusNumberEdit() {
    CWnd* edit = GetDlgItem(kNumberEdit);
    if (!edit) return;
    ::SetFocus(edit->GetSafeHwnd());
    // Selecting the whole text lets typing replace the old number.
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET, 0, 0);
}

// Works out which record the mouse is over from its place along the slider's channel. The fraction
// is kept for small counts, since ChannelClickTarget uses it to choose a direction.
double CNavDialogBase::CursorPosition() const {
    CWnd* slider = GetDlgItem(kSlider);
    if (!slider) return 0;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT window{};
    ::GetWindowRect(slider->GetSafeHwnd(), &window);
    RECT channel{};
    slider->SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const double maximum = double(slider->SendMessage(TBM_GETRANGEMAX));
    const double span = double(channel.right - channel.left - 5);
    if (span <= 0) return 1;
    // The channel rectangle is relative to the slider and the cursor to the screen, hence the
    // subtraction of window.left. With a maximum of 101 and a span of 100, a cursor 50 pixels
    // along gives 50 / 100 * 100 + 1 = 51. Cursors beyond the channel give values out of range.
    const double v = double(cursor.x - channel.left - window.left - 2) / span * (maximum - 1) + 1;
    // The slider's positions stand for records proportionally past its range.
    return mCount > StatusNavigation::kSliderRange
               ? double(StatusNavigation::SliderToPosition(int32_t(std::lround(v)), mCount))
               : v;
}

void CNavDialogBase::DrawFace(IGraphics& g, const RECT& bounds) const {
    if (!m_hWnd) return;
    if (const IImage* face = MakeToolbarFaceBrush(::GetParent(m_hWnd), m_hWnd)) FillWithFaceBrush(g, *face, bounds);
}

LRESULT CNavDialogBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL) {
        CWnd* slider = GetDlgItem(kSlider);
        if (!slider || reinterpret_cast<HWND>(lParam) != slider->GetSafeHwnd()) return 0;
        const UINT code = LOWORD(wParam);
        // The cursor matters just for the two paging codes; the other codes take their place from
        // the slider itself.
        OnSliderScroll(code, code == TB_PAGEUP || code == TB_PAGEDOWN ? CursorPosition() : 0);
        return 0;
    }
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if ((id == kFirstButton || id == kSecondButton) && code == BN_CLICKED) {
            OnPagingButton(int(id));
            FocusParentFrame();
            return 0;
        }
        // Leaving the number unconfirmed shows the current one again.
        if (id == kNumberEdit && code == EN_KILLFOCUS) {
            ShowMembers();
            return 0;
        }
    }
    return CStatusNavDialog::WindowProc(message, wParam, lParam);
}

void CNavDialogBase::OnSliderScroll(UINT code, double clicked) {
    if (!mModel) return;
    CWnd* slider = GetDlgItem(kSlider);
    if (!slider) return;
    // The paging case ignores this value and puts the thumb at the clicked place instead.
    const int32_t position = int32_t(slider->SendMessage(TBM_GETPOS));
    switch (code) {
    case TB_PAGEUP:
    case TB_PAGEDOWN: {
        const int64_t target =
            std::clamp<int64_t>(StatusNavigation::ChannelClickTarget(clicked, mModel->GetCurrentPosition()),
                                1, std::max<int64_t>(mCount, 1));
        // A click in the channel sets the thumb but does not move the window yet. The capture
        // taken here lets a later notification pass the check in the default case, which makes the
        // move.
        mSliderPosition = StatusNavigation::PositionToSlider(target, mCount);
        slider->SendMessage(TBM_SETPOS, TRUE, mSliderPosition);
        ::SetCapture(m_hWnd);
        break;
    }
    case TB_THUMBTRACK:
        // The number follows the thumb; nothing moves until it is let go.
        mSliderPosition = position;
        mNumber = StatusNavigation::SliderToPosition(position, mCount);
        SetDlgItemText(kNumberEdit, Decimal(mNumber));
        break;
    default: {
        HWND holder = ::GetCapture();
        // With no capture held, a notification changes nothing here.
        if (!holder) break;
        mSliderPosition = position;
        // The holder takes no input while the window moves.
        ::EnableWindow(holder, FALSE);
        mModel->GotoPosition(StatusNavigation::SliderToPosition(position, mCount), false);
        ::EnableWindow(holder, TRUE);
        // A capture held by another window, such as the slider, is left for that window to
        // release.
        if (holder == m_hWnd) ::ReleaseCapture();
        FocusParentFrame();
        break;
    }
    }
}

void CNavDialogBase::OnPagingButton(int item) {
    if (!mModel) return;
    // Sends the same command numbers whose state UpdateCommon uses to enable the buttons.
    mModel->GetWindow().GetStatusController()->DoCommand(item == kFirstButton ? mFirstCommand : mSecondCommand);
}

void CBrowseNavDialog::Update(DocWindowStatusModel& model) {
    if (!HasWindow()) return;
    // UpdateCommon has to run first: it may move the position and settle the count, and it sets a
    // default status text that is replaced below.
    UpdateCommon(model);
    mLabelText = Text(761);
    const bool found = model.HasFoundSet();
    const int64_t total = model.GetTotalRecordCount();
    mCountText = found ? Quarn::Unicode::ParamText(Text(701), Decimal(model.GetFoundCount()), Decimal(total))
                       : Decimal(model.GetCount(false));
    mStatusText = Quarn::Unicode::ParamText(Text(found ? 702 : 703), model.GetSortStatusText());
    const double percent = found ? StatusNavigation::FoundPercent(model.GetFoundCount(), total) : 0;
    // For example, 25 found of 200 is 12.5 percent, rounded up to 13, which gives image 6201 + 12
    // / 5 = 6203.
    mFoundSetImage = StatusNavigation::FoundSetImage(StatusNavigation::FoundPercentage(found, percent, total));
    ShowMembers();
}

void CFindNavDialog::Update(DocWindowStatusModel& model) {
    if (!HasWindow()) return;
    UpdateCommon(model);
    mLabelText = Text(762);
    mCountText = Decimal(model.GetCount(false));
    ShowMembers();
}

void CPreviewNavDialog::Update(DocWindowStatusModel& model) {
    if (!HasWindow()) return;
    mLabelText = Text(763);
    UpdateCommon(model);
    // Asked after UpdateCommon, which may have requested the full count. Until the count is final
    // a fixed text stands in for the number.
    mCountText = model.IsCountFinal() ? Decimal(model.GetCount(false)) : Text(1285);
    ShowMembers();
}
