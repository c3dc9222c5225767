/*
 * Builds and runs a bar of controls that changes with the window's mode. The tables give the
 * controls their captions, widths, themes and places, and OnInitDialog applies them to the
 * dialog's items. LayoutControls then walks the groups and places each control by its stored width
 * and by what mVisibility answers for mMode, so a method that changes either one does so before it
 * lays out. Clicks reach OnControl through WindowProc and become controller commands, popup menus
 * or direct changes, and the checked states are then read back from the model.
 */
#include "commands/status/LayoutBar.h"
#include "commands/DeviceGuideCommands.h"
#include "layoutmode/views/DeviceGuides.h"

#include "ui/dialogs/AppFile.h"
#include "basekit/ResourceModule.h"
#include "commands/status/ButtonThemes.h"
#include "commands/status/DocWindowStatus.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "viewkit/IGraphics.h"
#include "win/AfxApp.h"
#include "win/WinToolTip.h"
#include "ovengine/OVFileUser.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int32_t kTextGroup = 329;
constexpr int32_t kBrowse = 0;
// Control ids from 49152 to 52151 double as command numbers: OnControl sends them to the
// controller and UpdateCommandControls asks the controller whether they are enabled. Ids below the
// range, such as 105 or 110, run nothing unless OnControl has a case for them.
constexpr int kFirstCommandControl = 49152;
constexpr int kLastCommandControl = 52151;
// Run by two buttons, kExitLayout and 49155, neither of which sends its own id as the command.
constexpr uint32_t kPreviousModeCommand = 49326;
constexpr uint32_t kPerformFindCommand = 50172;

// How wide a control is: its caption measured, plus room for the button's
// ends; a fixed width; or the fill item's least width (given negative). An
// image button shows its short caption only while its icon is missing; with
// the icon it is as wide as the icon.
enum class Width { kText, kFixed, kFill, kWidestAction };
// The meaning of extra follows from width: it is added to the measured text for kText and
// kWidestAction, is the whole width for kFixed, and is the least width for kFill. A control
// missing from the dialog template is skipped, so a row may name one that is not there.
struct ControlSpec {
    int id;
    uint32_t caption; // text of group 329; 0 for none
    Width width;
    int32_t extra;
};
constexpr ControlSpec kControls[] = {
    {100, 774, Width::kText, 0},       {101, 0, Width::kFixed, 142},      {102, 776, Width::kText, 0},
    {51164, 791, Width::kText, 12},     {51430, 775, Width::kText, 28},    {103, 0, Width::kFill, 50},
    {104, 778, Width::kText, 0},       {50197, 0, Width::kText, 12},      {50198, 0, Width::kText, 12},
    {50199, 0, Width::kText, 12},      {49157, 779, Width::kText, 18},    {49155, 780, Width::kText, 18},
    {113, 790, Width::kText, 0},       {105, 781, Width::kText, 20},      {106, 782, Width::kText, 0},
    {107, 783, Width::kText, 18},      {108, 784, Width::kText, 18},      {109, 785, Width::kText, 0},
    {110, 99, Width::kText, 18},       {112, 678, Width::kText, 18},      {49159, 1721, Width::kText, 18},
    {115, 0, Width::kFixed, 142},      {51403, 792, Width::kText, 12},     {51404, 793, Width::kText, 12},
    {114, 794, Width::kText, 12},       {51329, 795, Width::kText, 12},     {51228, 796, Width::kText, 12},
    {50204, 796, Width::kText, 12},     {49156, 0, Width::kWidestAction, 18}, {111, 788, Width::kWidestAction, 18},
    {50283, 789, Width::kWidestAction, 18},
    {51240, 801, Width::kText, 12},     {51241, 802, Width::kText, 12},     {51242, 803, Width::kText, 12},
    {51243, 804, Width::kText, 12},     {51246, 805, Width::kText, 12},     {51247, 806, Width::kText, 12},
    {51248, 807, Width::kText, 12},     {51249, 808, Width::kText, 12},     {51348, 799, Width::kText, 12},
    {51312, 813, Width::kText, 12},     {51250, 786, Width::kText, 12},     {51282, 812, Width::kText, 12},
};

// The layout tools' buttons and the tool each chooses; the one in use is
// shown pressed, and marked locked while it stays chosen after each object.
struct ToolButton {
    int id;
    // The number compared with the window's current tool. It does not follow the order of the ids
    // (51249 is tool 10, 51348 is tool 8), so it has to be looked up here and not computed. Each
    // number stands once, which leaves at most one button pressed.
    int32_t tool;
};
constexpr ToolButton kToolButtons[] = {{51240, 1}, {51241, 2},  {51242, 3}, {51243, 4}, {51246, 5}, {51247, 6},
                                       {51248, 7}, {51249, 10}, {51348, 8}, {51312, 9}, {51282, 11}};

// How the button of the tool in use shows: pressed, or pressed and marked
// locked while the tool stays chosen after each object it draws.
int LayoutToolCheckState(OVDocWindow& window) {
    return window.GetOperations().IsToolLocked() ? BST_INDETERMINATE : BST_CHECKED;
}

// The bar's font averages this many pixels a character; the window system
// draws its controls' captions at the same advance, 3 pixels in.
int32_t TextWidth(const std::u16string& text) {
    // Four characters give 4 * 11 * 0.55 = 24.2, rounded to 24, plus 4 makes 28; a kText control
    // with 12 extra then becomes 40 wide. Empty text measures 0 without the 4, so such a control
    // keeps only its extra.
    return text.empty() ? 0 : int32_t(std::lround(double(text.size()) * 11 * 0.55)) + 4;
}

Quarn::unistring Caption(uint32_t id) {
    return id ? XGetResString(kTextGroup, int32_t(id), 2) : Quarn::unistring();
}

// The groups of the bar in the order they are placed: from the right edge or
// the left, controls by number, spacers as negative widths (0 is no spacer).
struct Group {
    bool fromRight;
    std::vector<int> entries; // control ids; spacers as -width
};
// Built on the first call and shared afterwards. The order matters: LayoutControls hands the
// groups over one by one within a single layout, so moving a row changes which controls get their
// place first. A control left out of the groups is never placed by LayoutControls.
const std::vector<Group>& Groups() {
    static const std::vector<Group> groups = {
        {true, {49156, 50283, -10}},
        {true, {111, -10}},
        {true, {50204, -10}},
        {true, {51228, -5}},
        {true, {51329, -5}},
        {true, {114, 51404, -5}},
        {true, {-5, 51430, -5}},
        {false, {100, -1, 101, -5, 51164, -10}},
        {true, {-10, 51403, -10, 115}},
        {true, {112}},
        {true, {49159, -5, 110, -1, 109}},
        {false, {51240, 51241, 51242, 51243, 51246, 51247, 51248, 51249, 51348, 51312, 51250, -5, 51282, -10}},
        {false, {102, -1, 103, -10}},
        {false, {104, -1, 50197, 50198, 50199, -10}},
        {false, {-5, 49157, -10}},
        {false, {-5, 49155, -10}},
        {false, {-26, 106, -1, 107, 108, -10}},
        {false, {113, -1, 105}},
    };
    return groups;
}

// The controls whose features are not built here: they stay greyed.
constexpr int kUnbuiltControls[] = {51164, 51430, 51403, 51404};

// How each button of the bar is drawn; an image button's icon (normal,
// pressed), the view-style buttons' by mode.
enum class Theme { kStyled, kMenu, kDefault, kFieldPicker, kLeftSegment, kRightSegment, kImage };
struct ThemeRow {
    int id;
    Theme theme;
    bool mnemonics;
    // In a kImage row, 0 means that the icons come from kViewStyleIcons, indexed by the id's
    // distance from kFormView. Only a view-style button may therefore leave it 0; another id would
    // index outside that table.
    UINT normal;
    UINT pressed;
};
constexpr ThemeRow kThemes[] = {
    {101, Theme::kMenu, false, 0, 0},          {51164, Theme::kImage, false, 6245, 6311},
    {51430, Theme::kFieldPicker, false, 0, 0}, {50197, Theme::kImage, false, 0, 0},
    {50198, Theme::kImage, false, 0, 0},       {50199, Theme::kImage, false, 0, 0},
    {49157, Theme::kStyled, false, 0, 0},      {49155, Theme::kStyled, false, 0, 0},
    {105, Theme::kMenu, true, 0, 0},           {107, Theme::kLeftSegment, true, 0, 0},
    {108, Theme::kRightSegment, true, 0, 0},   {110, Theme::kDefault, false, 0, 0},
    {112, Theme::kDefault, false, 0, 0},       {49159, Theme::kStyled, true, 0, 0},
    {51403, Theme::kImage, false, 6456, 6479}, {51404, Theme::kImage, false, 6802, 6801},
    {114, Theme::kImage, false, 6804, 6803},   {51329, Theme::kImage, false, 6189, 6188},
    {51228, Theme::kImage, false, 6186, 6187}, {50204, Theme::kImage, false, 6168, 6169},
    {49156, Theme::kStyled, false, 0, 0},      {111, Theme::kStyled, false, 0, 0},
    {50283, Theme::kStyled, false, 0, 0},
    {51240, Theme::kStyled, false, 0, 0},      {51241, Theme::kStyled, false, 0, 0},
    {51242, Theme::kStyled, false, 0, 0},      {51243, Theme::kStyled, false, 0, 0},
    {51246, Theme::kStyled, false, 0, 0},      {51247, Theme::kStyled, false, 0, 0},
    {51248, Theme::kStyled, false, 0, 0},      {51249, Theme::kStyled, false, 0, 0},
    {51348, Theme::kStyled, false, 0, 0},      {51312, Theme::kStyled, false, 0, 0},
    {51250, Theme::kStyled, false, 0, 0},      {51282, Theme::kStyled, false, 0, 0},
};

// The view-style icons (normal, pressed) of browse and preview, and of find.
constexpr UINT kViewStyleIcons[2][3][2] = {
    {{6170, 6171}, {6172, 6173}, {6174, 6175}},
    {{6176, 6177}, {6178, 6179}, {6180, 6181}},
};

constexpr int kLabels[] = {100, 102, 103, 104, 106, 109, 113, 115};
// The buttons whose stored width is replaced by their icon's width once the icon is loaded. One
// without an icon keeps the width measured from its caption.
constexpr int kLayoutTools[] = {51164, 51403, 51404, 114, 51329, 51228};

// The field and part tools: pressed and dragged out of the bar, the tool is
// carried onto the layout (the bar hands over the screen point where it
// left); let go on the button, the field tool is chosen as any tool is.
class CToolDragButton : public CStatusBarButton {
public:
    explicit CToolDragButton(std::function<void(POINT)> onDragOut) : mOnDragOut(std::move(onDragOut)) {}

    // Follows a press to tell a click from a drag. The messages still go on to the base button, so
    // it presses and clicks as usual, except for the move that leaves the button: that one ends
    // here with 0 and starts the drag.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LBUTTONDOWN && ::IsWindowEnabled(m_hWnd)) {
            // The capture keeps mouse moves coming after the pointer has left the button; without
            // it the move that starts the drag would go to another window.
            mHeld = true;
            ::SetCapture(m_hWnd);
        } else if (message == WM_LBUTTONUP && mHeld) {
            mHeld = false;
            if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        } else if (message == WM_MOUSEMOVE && mHeld && (wParam & MK_LBUTTON)) {
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            // The coordinates are signed, since a captured mouse can be left of or above the
            // button: a low word of 0xFFFB is -5. Read as unsigned it would be 65531, and
            // ClientToScreen would then give a point far to the right.
            POINT at{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
            if (at.x < client.left || at.x >= client.right || at.y < client.top || at.y >= client.bottom) {
                // Cleared before the callback, so that one press starts one drag even if more
                // moves arrive while the drag handles messages.
                mHeld = false;
                if (::GetCapture() == m_hWnd) ::ReleaseCapture();
                // No longer pressed: the button shows as it was.
                (void)CStatusBarButton::WindowProc(WM_ENABLE, FALSE, 0);
                ::InvalidateRect(m_hWnd, nullptr, FALSE);
                ::ClientToScreen(m_hWnd, &at);
                // The last use of this object: the bar, and this button with it, may be gone when
                // the callback returns, so nothing after it touches a member.
                mOnDragOut(at);
                return 0;
            }
        }
        return CStatusBarButton::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(POINT)> mOnDragOut;
    bool mHeld{false};
};

// The mode is passed as a pointer and must outlive the theme; the bar gives the address of its
// mMode. The image theme takes no mode, as its button's icons are exchanged by SetViewStyleIcons
// instead.
std::unique_ptr<CXTButtonTheme> MakeTheme(Theme theme, const int32_t* mode) {
    switch (theme) {
    case Theme::kStyled:
        return std::make_unique<LayoutBarStyledButtonTheme>(mode);
    case Theme::kMenu:
        return std::make_unique<LayoutBarStyledMenuButtonTheme>(mode);
    case Theme::kDefault:
        return std::make_unique<LayoutBarDefaultButtonTheme>(mode);
    case Theme::kFieldPicker:
        return std::make_unique<LayoutBarFieldPickerButtonTheme>(mode);
    case Theme::kLeftSegment:
        return std::make_unique<LayoutBarLeftSegmentedButtonTheme>(mode);
    case Theme::kRightSegment:
        return std::make_unique<LayoutBarRightSegmentedButtonTheme>(mode);
    case Theme::kImage:
        return std::make_unique<ImageOnlyButton>();
    }
    return nullptr;
}

} // namespace

CStatusLayoutBar::CStatusLayoutBar(DocWindowStatusController& controller, DocWindowStatusModel& model)
    : CDialog(kTemplate), CBarBase(kBaseline), mController(controller), mModel(model) {}

CStatusLayoutBar::~CStatusLayoutBar() {
    // Buttons and labels go first, while mMode, whose address their themes and they themselves
    // were given, still exists. The faces each hold one reference from GetToolbarIcon, which is
    // given back here.
    mButtons.clear();
    mLabels.clear();
    for (CXTPImageManagerIcon*& face : mFaces)
        if (face) face->InternalRelease();
}

UINT CStatusLayoutBar::FaceImageForMode(int32_t mode) {
    // Modes 1 and 2 have a face of their own; browse, preview and any other value share 6143.
    return mode == 1 ? 6141 : mode == 2 ? 6142 : 6143;
}

// Null for a control that was left plain, for instance an image button whose icon was not found,
// so callers test the result before use.
CStatusBarButton* CStatusLayoutBar::GetButton(int id) const {
    const auto found = mButtons.find(id);
    return found == mButtons.end() ? nullptr : found->second.get();
}

IImage::Ptr CStatusLayoutBar::GetControlBackground(HWND child) const {
    mBrush = MakeParentBackgroundBrush(m_hWnd, child);
    return mBrush;
}

COLORREF CStatusLayoutBar::GetControlTextColor(HWND) const {
    // Colour set 2 takes white text and the other sets black, matching the face that DrawFace
    // picks with the same SetForMode call.
    return LayoutBarStyledButtonTheme::SetForMode(mMode) == 2 ? 0xFFFFFF : 0;
}

void CStatusLayoutBar::DrawFace(IGraphics& g, const RECT& bounds) const {
    // The faces are indexed by colour set and not by mode, so SetForMode must answer 0, 1 or 2,
    // the three entries that SetupThemesAndWidths loads.
    const int index = LayoutBarStyledButtonTheme::SetForMode(mMode);
    const CXTPImageManagerIcon* face = mFaces[index];
    const IImage* image = face ? face->GetVariant(CXTPImageManagerIcon::kNormal) : nullptr;
    if (!image || bounds.right <= bounds.left) return;
    g.DrawImage(image, {Quarn::Coord(bounds.left), Quarn::Coord(bounds.top), Quarn::Coord(bounds.right - bounds.left),
                        Quarn::Coord(bounds.bottom - bounds.top)});
}

// Turns the dialog's plain controls into themed ones. It relies on OnInitDialog having stored
// captions and widths before, because it clears the caption of a button that gets an icon and
// overwrites the width of the layout tools. A control that cannot be subclassed is not recorded in
// mButtons and stays as it is.
void CStatusLayoutBar::SetupThemesAndWidths() {
    for (const ThemeRow& row : kThemes) {
        if (!GetDlgItem(row.id)) continue;
        std::unique_ptr<CStatusBarButton> button;
        if (row.id == DocWindowStatusController::kFieldToolCommand ||
            row.id == DocWindowStatusController::kPartToolCommand) {
            const bool field = row.id == DocWindowStatusController::kFieldToolCommand;
            button = std::make_unique<CToolDragButton>([this, field](POINT at) {
                // The drag runs while messages are handled: the bar is asked
                // again only when it is still there afterwards.
                CStatusLayoutBar* bar = this;
                // The closure belongs to the button and may be destroyed during the drag, so what
                // is needed afterwards is copied to the stack first. The window handle then tells
                // whether the bar survived.
                const HWND window = m_hWnd;
                DocWindowStatusController& controller = mController;
                (void)(field ? controller.TrackNewField(at.x, at.y) : controller.TrackNewPart(at.x, at.y));
                if (::IsWindow(window)) bar->UpdateCommandControls();
            });
        } else {
            button = std::make_unique<CStatusBarButton>();
        }
        if (row.theme == Theme::kImage) {
            // An image button whose icon the module lacks stays a captioned button.
            const UINT* viewStyle = row.normal ? nullptr : kViewStyleIcons[0][row.id - kFormView];
            CXTPImageManagerIcon* icon = viewStyle ? GetToolbarIcon(viewStyle[0], viewStyle[1], 0)
                                                   : GetToolbarIcon(row.normal, row.pressed, 0);
            if (!icon) continue;
            // The icon was fetched only to learn whether it exists, so its reference is given back
            // at once. SetButtonIconFromImages is asked by image number and does not need this
            // pointer.
            icon->InternalRelease();
            if (!button->SubclassDlgItem(row.id, *this)) continue;
            if (row.normal) (void)SetButtonIconFromImages(*button, row.normal, row.pressed);
            // Removes the caption set in OnInitDialog, so that the icon stands alone.
            SetDlgItemText(row.id, u"");
        } else {
            if (!button->SubclassDlgItem(row.id, *this)) continue;
            // Captions stand centred on the themed backgrounds.
            ::SetWindowLongPtrW(button->m_hWnd, GWL_STYLE,
                                ::GetWindowLongPtrW(button->m_hWnd, GWL_STYLE) | LONG_PTR(CXTButton::kAlignCentre));
        }
        std::unique_ptr<CXTButtonTheme> theme = MakeTheme(row.theme, &mMode);
        // The cast gives null for a theme that is not a StyledButtonBase, and the row's mnemonics
        // flag then has no effect.
        if (auto* styled = dynamic_cast<StyledButtonBase*>(theme.get())) styled->SetMnemonics(row.mnemonics);
        button->SetTheme(std::move(theme));
        mButtons[row.id] = std::move(button);
    }
    if (CStatusBarButton* picker = GetButton(51430))
        picker->SetTextAndImagePos(POINT{-1, -1}, POINT{ScaleToScreenX(22), 2});
    for (int id : kLabels) {
        auto label = std::make_unique<CStatusBarLabel>(&mMode);
        if (GetDlgItem(id) && label->SubclassDlgItem(id, *this)) mLabels[id] = std::move(label);
    }
    for (int mode : {0, 1, 2})
        if (!mFaces[mode]) {
            // Loaded only while the slot is empty, so that a second run would not take a reference
            // that the destructor never gives back.
            const UINT face = FaceImageForMode(mode);
            mFaces[mode] = GetToolbarIcon(face, face, 0);
        }
    SetViewStyleIcons();
    // A layout tool is as wide as its icon; the image buttons of the other
    // modes keep the places their captions had, which their icons fill.
    for (int id : kLayoutTools)
        if (CStatusBarButton* button = GetButton(id); button && button->GetIcon()) {
            // Replaces the caption's width from OnInitDialog; LayoutControls reads the new one
            // through WidthOf.
            mWidths[id] = ScaleToScreenX(button->GetIconSize().cx);
            ::MoveWindow(button->m_hWnd, 0, 3, mWidths[id], button->GetIconSize().cy, FALSE);
        }
}

void CStatusLayoutBar::SetViewStyleIcons() {
    // Layout mode has no view-style icons of its own, so the buttons keep the last set until
    // another mode is entered. Find takes the second set, browse and preview the first.
    if (mMode == 2) return;
    const int set = mMode == 1 ? 1 : 0;
    for (int id : {kFormView, kListView, kTableView})
        if (CStatusBarButton* button = GetButton(id)) {
            const UINT* icon = kViewStyleIcons[set][id - kFormView];
            (void)SetButtonIconFromImages(*button, icon[0], icon[1]);
            ::InvalidateRect(button->m_hWnd, nullptr, FALSE);
        }
}

bool CStatusLayoutBar::CreateInFrame(CWnd& frame) {
    // A second call keeps the existing window and reports success.
    if (HasWindow()) return true;
    if (!CreateDialogWindow(frame.GetSafeHwnd(), WS_CHILD | WS_VISIBLE)) return false;
    // Sent and not posted, so the handling of the message is over before the caller gets true and
    // starts updating the bar.
    SendMessage(WM_INITDIALOG, 0, 0);
    return true;
}

BOOL CStatusLayoutBar::OnInitDialog() {
    CDialog::OnInitDialog();
    // Set before the calls below, because UpdateViewStyle and LayoutControls return at once while
    // it is false.
    mInitialized = true;
    Win::AddChildToolTips(m_hWnd, AfxGetResourceHandle());
    int32_t widest = 0;
    // The three action buttons share the widest of these texts, so that any of them fits. If the
    // longest has 14 characters, it measures 85 + 4 = 89, and 18 extra makes each button 107 wide.
    for (uint32_t text : {787u, 788u, 789u}) widest = std::max(widest, TextWidth(Caption(text)));
    for (const ControlSpec& control : kControls) {
        CWnd* item = GetDlgItem(control.id);
        if (!item) continue;
        const Quarn::unistring caption = Caption(control.caption);
        if (!caption.empty()) SetDlgItemText(control.id, caption);
        switch (control.width) {
        case Width::kText:
            mWidths[control.id] = TextWidth(caption) + control.extra;
            break;
        case Width::kFixed:
            mWidths[control.id] = control.extra;
            break;
        case Width::kFill:
            // The minus sign marks the control as the one that fills for the layout: 103 is stored
            // as -50. The window itself is created with the absolute value, 50.
            mWidths[control.id] = -control.extra;
            break;
        case Width::kWidestAction:
            mWidths[control.id] = widest + control.extra;
            break;
        }
        // Labels stand 16 high, buttons 18, on the bar's baseline.
        const bool label = GetDialogItemKind(item->GetSafeHwnd()) == Quarn::DialogItemKind::kStatic;
        ::MoveWindow(item->GetSafeHwnd(), 0, 3, std::abs(mWidths[control.id]), label ? 16 : 18, FALSE);
    }
    for (int id : kUnbuiltControls)
        if (CWnd* item = GetDlgItem(id)) ::EnableWindow(item->GetSafeHwnd(), FALSE);
    // The order of these steps matters: themes come after the captions and widths they replace,
    // the view-style captions need to know which buttons got icons, and the layout comes last,
    // when the widths are final.
    SetupThemesAndWidths();
    SetViewStyleCaptions();
    UpdateLayoutAndTableNames(mModel);
    UpdateThemeLabel();
    UpdateViewStyle(mModel);
    UpdateCommandControls();
    LayoutControls();
    return TRUE;
}

void CStatusLayoutBar::SetViewStyleCaptions() {
    // A view-style button without its icon shows its command's short label.
    static constexpr std::pair<int, uint32_t> kStyles[] = {{kFormView, 50281}, {kListView, 50282}, {kTableView, 50285}};
    for (const auto& [id, command] : kStyles) {
        if (!GetDlgItem(id)) continue;
        // The place is the label's either way, so that the bar keeps its measure.
        const Quarn::unistring label = mModel.GetCommandLabel(command);
        // Replaces the bare 12 that OnInitDialog stored, as these controls have no caption in
        // kControls.
        mWidths[id] = TextWidth(label) + 12;
        if (const CStatusBarButton* button = GetButton(id); button && button->GetIcon()) continue;
        SetDlgItemText(id, label);
    }
}

// A control without a stored width counts as 0; the fill control's width comes back negative.
int32_t CStatusLayoutBar::WidthOf(int id) const {
    const auto found = mWidths.find(id);
    return found == mWidths.end() ? 0 : found->second;
}

void CStatusLayoutBar::LayoutControls() {
    // Before OnInitDialog has run there are no widths, and every control would be laid out 0 wide.
    if (!HasWindow() || !mInitialized) return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    BeginLayout(client.right - client.left);
    for (const Group& group : Groups()) {
        std::vector<BarLayoutItem> items;
        for (int entry : group.entries) {
            if (entry < 0) {
                items.push_back(SpacerItem(-entry));
                continue;
            }
            // Hidden controls are handed over as well, with their visibility, so the layout learns
            // of those that must disappear and not only of those to place.
            items.push_back(WindowItem(GetDlgItem(entry), WidthOf(entry), mVisibility.IsVisible(mMode, entry)));
        }
        LayoutItems(items, group.fromRight);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStatusLayoutBar::UpdateMode(DocWindowStatusModel& model) {
    if (!HasWindow()) return;
    const int32_t mode = model.GetCoreUserMode();
    if (mode == mMode) return;
    // Set before the calls below: the icons, the visibility lookup and the themes all go by mMode.
    mMode = mode;
    // UpdateViewStyle leaves the visibility alone outside browse mode, so a view style changed
    // meanwhile is caught up with here.
    if (mode == kBrowse) mVisibility.UpdateViewStyle(model.GetViewStyle());
    // The buttons draw with the new mode's images and colours at once.
    SetViewStyleIcons();
    UpdateCommandControls();
    LayoutControls();
}

void CStatusLayoutBar::UpdateViewStyle(DocWindowStatusModel& model) {
    if (!HasWindow() || !mInitialized) return;
    const int32_t style = model.GetViewStyle();
    for (int id : {kFormView, kListView, kTableView})
        if (CWnd* item = GetDlgItem(id))
            item->SendMessage(BM_SETCHECK, id - kFormView == style ? BST_CHECKED : BST_UNCHECKED, 0);
    if (mMode != kBrowse) return;
    const bool tableShown = style == 2;
    // Browse mode shows kModifyTable for the table view and kEditLayout for the others. A change
    // from style 0 to 1 therefore alters only the checks, while a change to 2 swaps the two
    // buttons and needs a new layout.
    if (mVisibility.IsVisible(kBrowse, kModifyTable) != tableShown ||
        mVisibility.IsVisible(kBrowse, kEditLayout) == tableShown) {
        mVisibility.UpdateViewStyle(style);
        LayoutControls();
    }
}

void CStatusLayoutBar::UpdateOmitToggle(DocWindowStatusModel& model) {
    if (!HasWindow()) return;
    const bool omit = model.GetOmitState();
    // The two halves are set opposite to each other from the model's one state, whatever the click
    // did to the button's own check.
    if (CWnd* off = GetDlgItem(kOmitOff)) off->SendMessage(BM_SETCHECK, omit ? BST_UNCHECKED : BST_CHECKED, 0);
    if (CWnd* on = GetDlgItem(kOmitOn)) on->SendMessage(BM_SETCHECK, omit ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CStatusLayoutBar::UpdateScriptPauseControls() {
    if (!HasWindow()) return;
    const bool paused = mModel.IsScriptPausedHere();
    // The pause decides which controls show, so the visibility is updated before the layout at the
    // end of this method.
    mVisibility.UpdateScriptPause(paused, mModel.CanAbortScript());
    if (CWnd* popup = GetDlgItem(kLayoutPopup))
        ::EnableWindow(popup->GetSafeHwnd(), mModel.IsLayoutMenuEnabled());
    const bool canContinue = mModel.CanContinueScript();
    for (int id : {kContinue, 49159})
        if (CWnd* item = GetDlgItem(id)) ::EnableWindow(item->GetSafeHwnd(), canContinue);
    UpdateCommandControls();
    LayoutControls();
}

void CStatusLayoutBar::UpdateToggleStates(DocWindowStatusModel& model) {
    if (!HasWindow()) return;
    const bool formatting = model.GetWindow().IsFormattingBarVisible();
    // Both buttons stand for the same formatting bar, so they are kept in step even if only one of
    // them shows.
    for (int id : {51228, 50204})
        if (CWnd* item = GetDlgItem(id)) item->SendMessage(BM_SETCHECK, formatting ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CStatusLayoutBar::UpdateLayoutAndTableNames(DocWindowStatusModel& model) {
    if (!HasWindow()) return;
    SetDlgItemText(kLayoutPopup, model.GetLayoutName());
    SetDlgItemText(kTableName, model.GetTableOccurrenceName());
}

void CStatusLayoutBar::UpdateThemeLabel() {
    if (!HasWindow()) return;
    SetDlgItemText(kThemeLabel, LayoutBarThemeLabel(Caption(777), mModel.GetThemeName()));
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStatusLayoutBar::UpdateCommandControls() {
    if (!HasWindow()) return;
    for (const ControlSpec& control : kControls) {
        // Controls outside the command range are left alone here; the layout popup and the exit
        // button, which need enabling too, are handled after the loop by their own rules.
        if (control.id < kFirstCommandControl || control.id > kLastCommandControl) continue;
        if (std::find(std::begin(kUnbuiltControls), std::end(kUnbuiltControls), control.id) !=
            std::end(kUnbuiltControls))
            continue;
        if (CWnd* item = GetDlgItem(control.id))
            ::EnableWindow(item->GetSafeHwnd(), mController.IsCommandEnabled(uint32_t(control.id)));
    }
    // A current tool that has no row in kToolButtons leaves every tool button unpressed.
    const int32_t tool = mController.GetWindow().GetCurrentTool();
    const int chosen = LayoutToolCheckState(mController.GetWindow());
    for (const ToolButton& button : kToolButtons)
        if (CWnd* item = GetDlgItem(button.id))
            item->SendMessage(BM_SETCHECK, button.tool == tool ? chosen : BST_UNCHECKED, 0);
    if (CWnd* popup = GetDlgItem(kLayoutPopup))
        ::EnableWindow(popup->GetSafeHwnd(), mModel.IsLayoutMenuEnabled());
    if (CWnd* exit = GetDlgItem(kExitLayout))
        ::EnableWindow(exit->GetSafeHwnd(), mController.IsCommandEnabled(kPreviousModeCommand));
}

void CStatusLayoutBar::ShowLayoutsMenu() {
    OVDocWindow& window = mController.GetWindow();
    auto* file = dynamic_cast<AppFile*>(&window.GetFileUser());
    // Without an AppFile behind the window there is nothing to build the menu from, and nothing
    // happens.
    if (!HasWindow() || !file || !window.IsValidActiveDocWindow()) return;
    XMenu menu(0);
    file->BuildLayoutsMenu(menu);
    const std::vector<Quarn::KTSerialKey<9>> layouts = window.GetFileUser().GetLayoutCatalog().GetLayoutKeys();
    // The mark assumes that the menu numbers its items in catalog order: the layout at index 3 is
    // kFirstLayoutCommand + 3. The range covers 256 commands, so a layout beyond it gets no mark.
    for (size_t i = 0; i < layouts.size() && i < 256; ++i)
        if (layouts[i] == window.GetLayoutKey())
            menu.CheckCommand(AppFile::kFirstLayoutCommand + UINT(i), true);
    CWnd* main = AfxGetMainWnd();
    const UINT chosen = menu.Track(main ? main->GetSafeHwnd() : m_hWnd);
    FocusParent();
    // 0 means that the menu was dismissed. The focus has gone back to the parent by now, so the
    // command runs with the document window's side active and not the bar.
    if (chosen) mController.DoCommand(chosen);
}

void CStatusLayoutBar::ShowFindOperatorsMenu() {
    if (!HasWindow()) return;
    mController.PopupFindOperatorsMenu();
    FocusParent();
}

void CStatusLayoutBar::ShowDeviceGuideMenu() {
    if (!HasWindow()) return;
    const std::unique_ptr<XMenu> menu = XMenu::Create(kDeviceGuideMenu);
    if (!menu) return;
    // The custom size is offered only when there is one, under its size.
    if (HasCustomDeviceGuideSize()) {
        const Quarn::CoordSize size = GetCustomDeviceGuideSize();
        const std::string text = std::to_string(int64_t(size.width)) + " x " + std::to_string(int64_t(size.height));
        menu->AppendItem(kCustomDeviceGuideCommand, Quarn::unistring(text.begin(), text.end()));
    }
    // Runs after the custom size was appended, so that item can be marked too. Items without a
    // command (0) are passed over, and kCustomDeviceSizeCommand is never marked.
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (const UINT command = menu->GetItemCommand(i); command && command != kCustomDeviceSizeCommand)
            menu->CheckCommand(command, IsDeviceGuideChecked(command));
    CWnd* main = AfxGetMainWnd();
    const UINT chosen = menu->Track(main ? main->GetSafeHwnd() : m_hWnd);
    FocusParent();
    if (chosen) mController.DoCommand(chosen);
}

void CStatusLayoutBar::FocusParent() {
    // Clicking a button gives it the keyboard focus; handing it to the parent lets the next keys
    // go there and not to the bar.
    if (HWND parent = ::GetParent(m_hWnd)) ::SetFocus(parent);
}

// Controls with an action of their own return from the switch. The rest fall through to the
// command range, where the id is the command, and an id outside that range is ignored.
void CStatusLayoutBar::OnControl(int id) {
    switch (id) {
    case kLayoutPopup:
        return ShowLayoutsMenu();
    case kFindOperators:
        return ShowFindOperatorsMenu();
    case kDeviceMenu:
        return ShowDeviceGuideMenu();
    case kOmitOff:
    case kOmitOn:
        // Either half sets its own state; the one shown already changes nothing.
        if (mModel.GetOmitState() != (id == kOmitOn)) mModel.SetOmitState(id == kOmitOn);
        UpdateOmitToggle(mModel);
        return FocusParent();
    case kContinue:
        (void)mController.GetWindow().GetOperations().DocWindowContinue(false, false);
        return FocusParent();
    case kExitLayout:
        mController.DoCommand(kPreviousModeCommand);
        return FocusParent();
    case kPerformFind:
        mController.DoCommand(kPerformFindCommand);
        return FocusParent();
    case DocWindowStatusController::kPartToolCommand:
        // The part tool makes a part only when dragged onto the layout.
        return FocusParent();
    default:
        break;
    }
    if (id < kFirstCommandControl || id > kLastCommandControl) return;
    // The style shown already is no command.
    if (id >= kFormView && id <= kTableView && mModel.GetViewStyle() == id - kFormView) return;
    // 49155 is translated to the previous-mode command; a click on 51240, for example, sends 51240
    // itself. The updates below re-read the model, since a command may have changed the view
    // style, the toggles or the names.
    mController.DoCommand(id == 49155 ? kPreviousModeCommand : uint32_t(id));
    UpdateOmitToggle(mModel);
    UpdateViewStyle(mModel);
    UpdateToggleStates(mModel);
    UpdateLayoutAndTableNames(mModel);
    FocusParent();
}

LRESULT CStatusLayoutBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        OnControl(int(LOWORD(wParam)));
        return 0;
    }
    // The base class handles the new size first. Sizes that arrive before OnInitDialog go to the
    // base alone, as there is nothing to lay out yet.
    if (message == WM_SIZE && mInitialized) {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        LayoutControls();
        return result;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
