/*
 * Shows the font, styles, alignment, colours and line look of a document window's selection as a
 * bar of buttons, and changes them from clicks. The model half reads the window's selection props
 * afresh for its answers and writes back through a prop or a command, then tells its one receiver;
 * the bar half attaches itself as that receiver. Clicks, palette picks and timer ticks enter
 * through WindowProc, while UpdateControls carries the selection's state back to the buttons.
 * OnInitDialog has to run before the bar lays out or updates anything. Both halves share the
 * controller's cache of enabled commands, so entries are invalidated before they are asked.
 */
#include "commands/status/FormattingBar.h"

#include "basekit/ResourceModule.h"
#include "commands/CommandController.h"
#include "commands/MenuBar.h"
#include "commands/TextFormatCommands.h"
#include "commands/status/ButtonThemes.h"
#include "commands/status/DocWindowStatus.h"
#include "dbcore/DBFontManager.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/inspector/Props.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ColourPicker.h"
#include "ovengine/LayoutObject.h"
#include "layoutmode/inspector/PropApply.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "viewkit/IGraphics.h"
#include "win/AfxApp.h"
#include "win/WinToolTip.h"
#include "win/WinMenu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTextGroup = 329;
constexpr int32_t kPointsText = 694;
constexpr int32_t kHairlineText = 693;
constexpr int32_t kThickText = 273;
constexpr int32_t kNoLineText = 391;
constexpr int32_t kLineLabelText = 800;
/// A text size with this bit set is no size the selection has.
constexpr uint16_t kUnknownSizeBit = 0x8000;
// The value is -1 in the signed short that a font prop returns. GetFontName answers an empty name
// for it.
constexpr int16_t kNoFont = int16_t(0xFFFF);

Quarn::unistring Text(int32_t id) {
    return XGetResString(kTextGroup, id, 2);
}

/// The window's props, read afresh: the typed text's selection moves
/// without telling them.
SelectionPropMgr& CurrentProps(OVDocWindow& window) {
    // The props belong to the window and are shared by the getters and setters here. A setter that
    // takes a Prop reference and then asks IsLineFormatEditable updates them a second time, so the
    // reference has to stay valid across an update.
    SelectionPropMgr& props = window.GetSelectionPropMgr();
    props.Update(Quarn::LayoutObject::kNoObjectKey, props.GetTypedText() != nullptr);
    return props;
}

/// A prop that has a value for the selection, the same for all of it.
bool IsDetermined(const Prop& prop) {
    return prop.IsEnabled() && !prop.IsMixed();
}

// Maps a style command to the prop that holds that style. Null means the command is no text style,
// which IsStyle and IsStyleMixed both answer as false.
const Quarn::unistring* StyleKey(uint32_t command) {
    switch (command) {
    case FormattingStatusModel::kPlainCommand:
        return &PropKeys::TextStylePlain;
    case FormattingStatusModel::kBoldCommand:
        return &PropKeys::TextStyleBold;
    case FormattingStatusModel::kItalicCommand:
        return &PropKeys::TextStyleItalic;
    case FormattingStatusModel::kUnderlineCommand:
        return &PropKeys::TextStyleUnderline;
    case FormattingStatusModel::kHighlightCommand:
        return &PropKeys::TextStyleHighlight;
    default:
        return nullptr;
    }
}

// The bar's controls from the left: font and size, the styles, the alignments.
struct Control {
    int id;
    int32_t width;
};
// The font group keeps 5 pixels between its controls; 10 stand before each later group.
constexpr Control kFontControls[] = {{CStatusFormattingBar::kFontButton, 130},
                                     {CStatusFormattingBar::kSizeButton, 58},
                                     {CStatusFormattingBar::kHighlightButton, 24}};
constexpr int32_t kFontGroupSpacer = 5, kGroupSpacer = 10;
// A style or alignment button's id doubles as its command number: UpdateControls looks up the
// control by the command and OnControl switches on the same value. Changing an id here without the
// command breaks both directions.
constexpr Control kStyleControls[] = {{49197, 44}, {49198, 24}, {49199, 24}, {49200, 24}};
// The ids run without a gap in the order of the alignment values 1 to 4, since SetAlignment,
// OnControl and UpdateControls convert between the two by adding or subtracting.
constexpr Control kAlignControls[] = {{49212, 40}, {49213, 52}, {49214, 44}, {49215, 36}};
constexpr Control kColorControls[] = {{CStatusFormattingBar::kTextColorButton, 40},
                                      {CStatusFormattingBar::kFillColorButton, 40}};

// The icons (normal, pressed) of the style and alignment buttons.
constexpr std::pair<int, std::pair<UINT, UINT>> kIcons[] = {
    {49198, {6231, 6232}}, {49199, {6235, 6236}}, {49200, {6243, 6244}}, {49212, {6239, 6240}},
    {49213, {6233, 6234}}, {49214, {6241, 6242}}, {49215, {6237, 6238}}, {49327, {6312, 6313}},
};
// The images the style buttons show over a selection that mixes their style (normal, pressed).
constexpr std::pair<int, std::pair<UINT, UINT>> kMixedIcons[] = {
    {49198, {6930, 6931}}, {49199, {6932, 6933}}, {49200, {6934, 6935}}};
constexpr UINT kFaceImage = 6144;
// This button has no entry in the icon table. SetupThemesAndWidths handles it apart and it keeps
// its caption, centred.
constexpr int kPlainButton = 49197;
// The Format menu's Font menu, whose faces the font button offers.
constexpr int kFormatFontsMenu = 181;
// The same number as layout mode in DocWindowStatusModel::GetCoreUserMode, which is where mMode
// comes from.
constexpr int32_t kFormattingBarLayoutMode = 2;
// The colour palettes' options: layout mode's add to the others'.
constexpr int32_t kTextPaletteOptions = 0x03, kTextPaletteLayoutOptions = 0x33;
// Layout mode adds the same bits, 0x30, to both palettes: 0x03 becomes 0x33 for text and 0x07
// becomes 0x37 for fill.
constexpr int32_t kFillPaletteOptions = 0x07, kFillPaletteLayoutOptions = 0x37;

} // namespace

// A second receiver is refused, even when it is the one already attached, so a caller has to
// remove the old one first.
bool FormattingStatusModel::SetReceiver(IFormattingStatusModelReceiver* receiver) {
    if (mReceiver || !receiver) return false;
    mReceiver = receiver;
    return true;
}

// Detaching works just for the receiver that is attached. A bar whose SetReceiver was refused can
// therefore call this in its destructor without cutting off another one.
bool FormattingStatusModel::RemoveReceiver(IFormattingStatusModelReceiver* receiver) {
    if (!receiver || mReceiver != receiver) return false;
    mReceiver = nullptr;
    return true;
}

// The font counts as enabled when the bold command is enabled and the font prop has a value to
// set. The command's answer may come from the controller's cache, so UpdateControls invalidates
// bold before calling this. A window without a status controller reads as disabled.
bool FormattingStatusModel::IsFontEnabled() const {
    DocWindowStatusController* controller = mWindow.GetStatusController();
    return controller && controller->IsCommandEnabled(kBoldCommand) &&
           CurrentProps(mWindow).GetProp(PropKeys::TextFont)->IsEnabled();
}

// An empty name stands for a disabled font, a selection of several fonts, the no-font number and a
// number the font manager does not know. The button then shows no face.
Quarn::unistring FormattingStatusModel::GetFontName() const {
    const Prop& font = *CurrentProps(mWindow).GetProp(PropKeys::TextFont);
    const int16_t number = font.GetShort();
    if (number == kNoFont || !IsDetermined(font) || !Quarn::DBFontManager::IsKnownFont(number)) return {};
    return Quarn::DBFontManager::FontFamily(number);
}

Quarn::unistring FormattingStatusModel::GetFontSizeText() const {
    const Prop& size = *CurrentProps(mWindow).GetProp(PropKeys::TextSize);
    // Read as unsigned so that the top bit can be tested as a flag and not as a sign. A value of
    // 12 gives "12" followed by the points text, while 0x800C has the bit set and gives an empty
    // text.
    const auto value = uint16_t(size.GetShort());
    if ((value & kUnknownSizeBit) != 0 || !IsDetermined(size)) return {};
    return Quarn::unistring::FromNumber(value) + Text(kPointsText);
}

// A style that covers part of the selection reads as false here and as true in IsStyleMixed. The
// two are never both true for one state of the selection, because this one requires the prop not
// to be mixed.
bool FormattingStatusModel::IsStyle(uint32_t command) const {
    const Quarn::unistring* key = StyleKey(command);
    if (!key) return false;
    const Prop& prop = *CurrentProps(mWindow).GetProp(*key);
    return IsDetermined(prop) && prop.GetBool();
}

bool FormattingStatusModel::IsStyleMixed(uint32_t command) const {
    const Quarn::unistring* key = StyleKey(command);
    if (!key) return false;
    const Prop& prop = *CurrentProps(mWindow).GetProp(*key);
    return prop.IsEnabled() && prop.IsMixed();
}

bool FormattingStatusModel::IsTextColorEnabled() const {
    return CurrentProps(mWindow).GetProp(PropKeys::TextColor)->IsEnabled();
}

bool FormattingStatusModel::IsFillColorEnabled() const {
    return CurrentProps(mWindow).GetProp(PropKeys::FillColor)->IsEnabled();
}

// kNoColor covers both a disabled prop and a selection of several colours, so a caller can't tell
// the two apart without asking IsTextColorEnabled.
Quarn::OVStyle::Color FormattingStatusModel::GetTextColor() const {
    const Prop& color = *CurrentProps(mWindow).GetProp(PropKeys::TextColor);
    return IsDetermined(color) ? color.GetColor() : Quarn::OVStyle::kNoColor;
}

Quarn::OVStyle::Color FormattingStatusModel::GetFillColor() const {
    const Prop& color = *CurrentProps(mWindow).GetProp(PropKeys::FillColor);
    return IsDetermined(color) ? color.GetColor() : Quarn::OVStyle::kNoColor;
}

void FormattingStatusModel::SetTextColor(const Quarn::OVStyle::Color& color) {
    Prop& prop = *CurrentProps(mWindow).GetProp(PropKeys::TextColor);
    // Text can't be made colourless: no colour or an alpha of 0 or less leaves the selection as it
    // was and sends no notification. SetFillColor lets both through.
    if (!prop.IsEnabled() || color.IsNoColor() || color.alpha <= 0) return;
    prop.SetColor(color);
    NotifyTextFormatChanged();
}

void FormattingStatusModel::SetFillColor(const Quarn::OVStyle::Color& color) {
    Prop& prop = *CurrentProps(mWindow).GetProp(PropKeys::FillColor);
    if (!prop.IsEnabled()) return;
    prop.SetColor(color);
    NotifyTextFormatChanged();
}

Quarn::OVLayout* FormattingStatusModel::GetLayout() const {
    return mWindow.GetLayout();
}

// The colour buttons get this as a callback in OnInitDialog. It does nothing while the window has
// no layout, and a failed snapshot is ignored.
void FormattingStatusModel::PushThemeSnapshot() {
    if (Quarn::OVLayout* layout = mWindow.GetLayout()) (void)PushThemeChangeUndoSnapshot(mWindow, layout->GetThemeKey());
}

int32_t FormattingStatusModel::GetAlignment() const {
    const Prop& alignment = *CurrentProps(mWindow).GetProp(PropKeys::PgfAlignment);
    if (!IsDetermined(alignment)) return 0;
    const int32_t value = alignment.GetInt();
    // Any value outside 1 to 4 reads as 0, the same as a mixed selection. UpdateControls then
    // finds no alignment button to check.
    return value >= 1 && value <= 4 ? value : 0;
}

void FormattingStatusModel::SetAlignment(int32_t alignment) {
    if (alignment < 1 || alignment > 4) return;
    // Alignment 1 is the first alignment command and 4 the one three after it. For example, 3 runs
    // kFirstAlignCommand + 2. The range test above keeps the sum within these four commands.
    Execute(kFirstAlignCommand + uint32_t(alignment - 1));
}

// From 1 to 12 the fraction is cut off, so 2.75 reads as 2 points. 0.5 gives the hairline text and
// 12.5 the thick one. Zero, negative values and NaN fail all three tests and end at the no-line
// text.
Quarn::unistring FormattingStatusModel::GetLineThicknessText(double thickness) {
    if (thickness >= 1 && thickness <= 12)
        return Quarn::unistring::FromNumber(int32_t(thickness)) + Text(kPointsText);
    if (thickness > 0 && thickness < 1) return Text(kHairlineText);
    if (thickness > 12) return Text(kThickText);
    return Text(kNoLineText);
}

bool FormattingStatusModel::IsLineFormatEditable() const {
    // The mode is tested first, so outside layout mode the props are not updated and the layout is
    // not asked whether it can be edited.
    if (mWindow.GetUserMode() != Quarn::DataEntryView::kLayoutMode) return false;
    SelectionPropMgr& props = CurrentProps(mWindow);
    return props.GetProp(PropKeys::LineStyle)->IsEnabled() && CanEditLayout(mWindow, false);
}

double FormattingStatusModel::GetLineThickness() const {
    const Prop& thickness = *CurrentProps(mWindow).GetProp(PropKeys::LineThickness);
    // A mixed selection reads as 0, like a real thickness of 0. GetLineThicknessText therefore
    // tests the prop itself: a mixed selection gives an empty text there and not the no-line text.
    return IsDetermined(thickness) ? thickness.GetDouble() : 0;
}

Quarn::unistring FormattingStatusModel::GetLineThicknessText() const {
    const Prop& thickness = *CurrentProps(mWindow).GetProp(PropKeys::LineThickness);
    return IsDetermined(thickness) ? GetLineThicknessText(thickness.GetDouble()) : Quarn::unistring();
}

Quarn::OVStyle::Color FormattingStatusModel::GetLineColor() const {
    const Prop& color = *CurrentProps(mWindow).GetProp(PropKeys::LineColor);
    return IsDetermined(color) ? color.GetColor() : Quarn::OVStyle::kNoColor;
}

int32_t FormattingStatusModel::GetLineStyle() const {
    const Prop& style = *CurrentProps(mWindow).GetProp(PropKeys::LineStyle);
    // -1 lies outside the range of styles, so GetLineStyleText turns a mixed or disabled style
    // into an empty text without a test of its own.
    return IsDetermined(style) ? style.GetInt() : -1;
}

Quarn::unistring FormattingStatusModel::GetLineStyleText(int32_t style) {
    // None, solid, dashed, dotted, then the embossed, engraved and shadowed looks.
    constexpr int32_t kStyleTexts[] = {241, 242, 243, 244, 247, 248, 249};
    // Seven styles, 0 to 6, the same range SetLineStyle accepts. Style 4, for example, is the
    // first of the raised looks and takes text 247.
    if (style < 0 || size_t(style) >= std::size(kStyleTexts)) return {};
    return Text(kStyleTexts[style]);
}

Quarn::unistring FormattingStatusModel::GetLineStyleText() const {
    return GetLineStyleText(GetLineStyle());
}

void FormattingStatusModel::SetLineThickness(double thickness) {
    Prop& prop = *CurrentProps(mWindow).GetProp(PropKeys::LineThickness);
    // Infinity and NaN are dropped before they reach the prop. No other limit is applied here, so
    // zero and negative thicknesses are passed on.
    if (!IsLineFormatEditable() || !std::isfinite(thickness)) return;
    prop.SetDouble(thickness);
    NotifyLineFormatChanged();
}

void FormattingStatusModel::SetLineColor(const Quarn::OVStyle::Color& color) {
    Prop& prop = *CurrentProps(mWindow).GetProp(PropKeys::LineColor);
    if (!IsLineFormatEditable()) return;
    // A fully transparent pick is stored as no colour, so the line has one single form of being
    // colourless. This differs from SetTextColor, which ignores such a pick.
    prop.SetColor(color.alpha <= 0 ? Quarn::OVStyle::kNoColor : color);
    NotifyLineFormatChanged();
}

void FormattingStatusModel::SetLineStyle(int32_t style) {
    Prop& prop = *CurrentProps(mWindow).GetProp(PropKeys::LineStyle);
    if (!IsLineFormatEditable() || style < 0 || style > 6) return;
    prop.SetInt(style);
    NotifyLineFormatChanged();
}

// The command's result is ignored and the receiver is told in either case, so it can read the
// selection again even when the command changed nothing.
void FormattingStatusModel::Execute(uint32_t command) {
    (void)ExecuteCommand(&mWindow, command, 1);
    NotifyTextFormatChanged();
}

// The cached state of bold goes first because IsFontEnabled depends on it; a receiver that asks
// during the notification then gets a newly computed answer.
void FormattingStatusModel::NotifyTextFormatChanged() {
    if (DocWindowStatusController* controller = mWindow.GetStatusController())
        controller->InvalidateCommand(kBoldCommand);
    if (mReceiver) mReceiver->TextFormatChanged(*this);
}

// Nothing is invalidated here: the line getters read the props directly, and ShowLineMenu
// invalidates its own commands before it shows them.
void FormattingStatusModel::NotifyLineFormatChanged() {
    if (mReceiver) mReceiver->LineFormatChanged(*this);
}

// The bar keeps references to the controller and the model, and its destructor still calls the
// model, so both have to outlive it. If the model already has a receiver, the bar is built all the
// same but gets no notifications.
CStatusFormattingBar::CStatusFormattingBar(DocWindowStatusController& controller,
                                           FormattingStatusModel& model)
    : CDialog(kTemplate), CBarBase(kBaseline), mController(controller), mModel(model) {
    (void)mModel.SetReceiver(this);
}

CStatusFormattingBar::~CStatusFormattingBar() {
    // A colour picked just before the bar goes is not lost.
    while (!mPendingColors.empty()) {
        // The first entry is taken again on each turn because ApplyPendingColor erases the one it
        // applies, which also ends the loop. The timer is stopped first so that no tick for this
        // colour is left running on the window.
        const int id = mPendingColors.begin()->first;
        if (m_hWnd) ::KillTimer(m_hWnd, UINT_PTR(id));
        ApplyPendingColor(id);
    }
    (void)mModel.RemoveReceiver(this);
    mButtons.clear();
    // The face image is held by a reference taken in SetupThemesAndWidths. It is given back once,
    // here, after the buttons are gone.
    if (mFace) mFace->InternalRelease();
}

CStatusBarButton* CStatusFormattingBar::GetButton(int id) const {
    const auto found = mButtons.find(id);
    return found == mButtons.end() ? nullptr : found->second.get();
}

// Draws nothing while the face image isn't loaded or the rectangle has no width. The image is
// stretched to the bounds, which are passed as left, top, width and height.
void CStatusFormattingBar::DrawFace(IGraphics& g, const RECT& bounds) const {
    const IImage* image = mFace ? mFace->GetVariant(CXTPImageManagerIcon::kNormal) : nullptr;
    if (!image || bounds.right <= bounds.left) return;
    g.DrawImage(image, {Quarn::Coord(bounds.left), Quarn::Coord(bounds.top), Quarn::Coord(bounds.right - bounds.left),
                        Quarn::Coord(bounds.bottom - bounds.top)});
}

IImage::Ptr CStatusFormattingBar::GetControlBackground(HWND child) const {
    // The brush is also kept in the bar, so it lives on until the next call replaces it, whichever
    // child that call is for.
    mBrush = MakeParentBackgroundBrush(m_hWnd, child);
    return mBrush;
}

void CStatusFormattingBar::SetupThemesAndWidths() {
    if (!mFace) mFace = GetToolbarIcon(kFaceImage, kFaceImage, 0);
    for (const int id : {kFontButton, kSizeButton}) {
        if (!GetDlgItem(id)) continue;
        auto button = std::make_unique<CStatusBarButton>();
        // If the control can't be subclassed, the wrapper is dropped and the plain Windows control
        // stays. GetButton then answers null for it, and callers have to cope with that.
        if (!button->SubclassDlgItem(id, *this)) continue;
        button->SetTheme(std::make_unique<FormatBarStyledMenuButtonTheme>());
        button->SetColorText(0);
        mButtons[id] = std::move(button);
    }
    if (GetDlgItem(kPlainButton)) {
        auto plain = std::make_unique<CStatusBarButton>();
        if (plain->SubclassDlgItem(kPlainButton, *this)) {
            ::SetWindowLongPtrW(plain->m_hWnd, GWL_STYLE,
                                ::GetWindowLongPtrW(plain->m_hWnd, GWL_STYLE) | LONG_PTR(CXTButton::kAlignCentre));
            plain->SetTheme(std::make_unique<FormatBarStyledButtonTheme>());
            mButtons[kPlainButton] = std::move(plain);
        }
    }
    for (const auto& [id, images] : kIcons) {
        if (!GetDlgItem(id)) continue;
        // A button whose icon the module lacks keeps its caption.
        CXTPImageManagerIcon* icon = GetToolbarIcon(images.first, images.second, 0);
        if (!icon) continue;
        // The icon was fetched just to learn whether the module has it, so its reference is given
        // back at once. The button gets its images by their numbers further down.
        icon->InternalRelease();
        const auto mixed = std::ranges::find(kMixedIcons, id, &std::pair<int, std::pair<UINT, UINT>>::first);
        std::unique_ptr<CStatusBarButton> button;
        if (mixed != std::end(kMixedIcons)) {
            // The type chosen here matters later: UpdateControls finds the mixed-state buttons by
            // a dynamic_cast and sets their state through SetCheckState, where the others get
            // BM_SETCHECK.
            auto styled = std::make_unique<CXTMixedStateImageButton>();
            CXTPImageManagerIcon* image = GetToolbarIcon(mixed->second.first, mixed->second.second, 0);
            styled->SetExtraImages(image, nullptr);
            // Ends this function's own reference to the image after the button has been given it.
            // The image may be null, in which case there is nothing to release.
            if (image) image->InternalRelease();
            button = std::move(styled);
        } else {
            button = std::make_unique<CStatusBarButton>();
        }
        if (!button->SubclassDlgItem(id, *this)) continue;
        (void)SetButtonIconFromImages(*button, images.first, images.second);
        button->SetTheme(std::make_unique<ImageOnlyButton>());
        // The icon fills the place the caption had.
        SetDlgItemText(id, u"");
        mButtons[id] = std::move(button);
    }
}

// Calling it again while the window exists changes nothing and answers true. WM_INITDIALOG is sent
// by hand and handled within the call, so the controls are set up by the time it returns.
bool CStatusFormattingBar::CreateInFrame(CWnd& frame) {
    if (HasWindow()) return true;
    if (!CreateDialogWindow(frame.GetSafeHwnd(), WS_CHILD | WS_VISIBLE)) return false;
    SendMessage(WM_INITDIALOG, 0, 0);
    return true;
}

BOOL CStatusFormattingBar::OnInitDialog() {
    CDialog::OnInitDialog();
    // LayoutControls, UpdateControls, UpdateMode and the WM_SIZE handling do nothing until this is
    // set. It has to come before the calls at the end of this method, and size messages that
    // arrive during creation are left to the base class.
    mInitialized = true;
    Win::AddChildToolTips(m_hWnd, AfxGetResourceHandle());
    const auto place = [this](const Control& control) {
        CWnd* item = GetDlgItem(control.id);
        if (!item) return;
        SetDefaultWidth(control.id, control.width);
        const bool label = GetDialogItemKind(item->GetSafeHwnd()) == Quarn::DialogItemKind::kStatic;
        ::MoveWindow(item->GetSafeHwnd(), 0, 3, WidthOf(control.id), label ? 16 : 20, FALSE);
    };
    for (const Control& control : kFontControls)
        place(control);
    for (const Control& control : kStyleControls)
        place(control);
    for (const Control& control : kAlignControls)
        place(control);
    for (const Control& control : kColorControls)
        place(control);
    // The colour buttons show the selection's colours and open the palette.
    const auto colorButton = [this](int id, std::unique_ptr<FWXColorPalette>& button) {
        CWnd* item = GetDlgItem(id);
        if (!item) return;
        auto made = std::make_unique<FWXColorPalette>();
        // On failure the member stays null, and the code that uses the palettes tests for that.
        // The two callbacks below capture the bar, so a palette must not be used after the bar is
        // gone.
        if (!made->SubclassWindow(item->GetSafeHwnd())) return;
        made->OpenPaletteOnClick([this] { return mModel.GetLayout(); }, [this] { mModel.PushThemeSnapshot(); });
        button = std::move(made);
    };
    colorButton(kTextColorButton, mTextColor);
    colorButton(kFillColorButton, mFillColor);
    colorButton(kLineColorButton, mLineColor);
    // Widths have to be known before the first layout, since WidthOf answers 0 for an id it has
    // not been given. The line controls get theirs here, the others in the placing above.
    SetupLineControls();
    SetupThemesAndWidths();
    UpdateControls();
    LayoutControls();
    SetPaletteOptions();
    return TRUE;
}

void CStatusFormattingBar::SetDefaultWidth(int id, int32_t width) {
    CWnd* item = GetDlgItem(id);
    if (!item) return;
    RECT client{};
    ::GetClientRect(item->GetSafeHwnd(), &client);
    // The template gives its items no size: an item still without a width
    // takes the bar's own for it; one something else sized keeps its own.
    const int32_t own = int32_t(client.right - client.left);
    // With a default of 130, an item of width 0 gets 130, while one already 90 wide keeps 90.
    mWidths[id] = own == 0 ? width : own;
}

bool CStatusFormattingBar::IsShownInMode(int id, int32_t mode) {
    // The fill colour belongs to the layout's objects, set in layout mode only.
    if (id == kFillColorButton) return mode == kFormattingBarLayoutMode;
    // A mode outside 0 to 3 hides the control, so an unknown mode leaves the text groups empty.
    return mode >= 0 && mode <= 3;
}

void CStatusFormattingBar::UpdateMode(const DocWindowStatusModel& model) {
    if (!HasWindow() || !mInitialized) return;
    const int32_t mode = model.GetCoreUserMode();
    // The same mode again is ignored, which spares a full layout and repaint of the bar.
    if (mode == mMode) return;
    mMode = mode;
    LayoutControls();
    SetPaletteOptions();
}

void CStatusFormattingBar::SetPaletteOptions() {
    const bool layout = mMode == kFormattingBarLayoutMode;
    if (mTextColor) mTextColor->SetPickerOptions(layout ? kTextPaletteLayoutOptions : kTextPaletteOptions);
    if (mFillColor) mFillColor->SetPickerOptions(layout ? kFillPaletteLayoutOptions : kFillPaletteOptions);
}

// Copies the commands of the Format menu's font or size submenu into a menu of the bar's own. The
// source belongs to the Format menu built here and ends with it, so nothing in the result may
// point into it. Null means another button or a missing submenu.
std::unique_ptr<XMenu> CStatusFormattingBar::BuildMenu(int button) const {
    if (button != kFontButton && button != kSizeButton) return nullptr;
    const std::unique_ptr<XMenu> format = BuildStandardMenu(kFormatMenuId);
    XMenu* source = format ? format->FindSubMenu(button == kFontButton ? kFormatFontsMenu : kFontSizeMenuId) : nullptr;
    if (!source) return nullptr;
    auto menu = std::make_unique<XMenu>(button == kFontButton ? kFontMenu : kSizeMenu);
    for (int i = 0; i < source->GetItemCount(); ++i) {
        // An entry with a command is copied and one with neither command nor submenu becomes a
        // separator. A nested submenu is left out, so the bar's list stays flat.
        if (const UINT command = source->GetItemCommand(i))
            menu->AppendItem(command, source->GetItemText(i));
        else if (!source->GetSubMenuAt(i))
            menu->AppendSeparator();
    }
    // Marked and enabled as opening the Format menu would: over a selection
    // of mixed faces or sizes, none is marked.
    if (CWnd* main = AfxGetMainWnd())
        for (int i = 0; i < menu->GetItemCount(); ++i)
            if (const UINT command = menu->GetItemCommand(i)) {
                // Runs the main window's own update handler for the item, which sets its check
                // mark and enabling from the current selection. Without a main window the items
                // keep the state they were appended with.
                XMenuCmdUI ui(*menu, command, i);
                ui.DoUpdate(main, TRUE);
            }
    // The menu opens on the selection's own face or size, its first marked item.
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (const UINT command = menu->GetItemCommand(i); command && menu->IsCommandChecked(command)) {
            (void)menu->PreselectItemAt(i);
            break;
        }
    return menu;
}

void CStatusFormattingBar::ShowMenu(int button) {
    CWnd* item = GetDlgItem(button);
    const std::unique_ptr<XMenu> menu = BuildMenu(button);
    CWnd* main = AfxGetMainWnd();
    if (!item || !menu || !main || menu->GetItemCount() == 0) return;
    RECT place{};
    ::GetWindowRect(item->GetSafeHwnd(), &place);
    // The menu opens at the button's lower left corner, in screen coordinates, and gets the
    // button's rectangle as the area to keep clear of. The answer is 0 when the user closes it
    // without choosing.
    const UINT chosen = menu->PopupMenuSelect(POINT{place.left, place.bottom}, main->GetSafeHwnd(), 0,
                                              TPM_LEFTALIGN, &place);
    if (chosen) {
        (void)mController.DoCommand(chosen);
        mModel.NotifyTextFormatChanged();
    }
}

int32_t CStatusFormattingBar::WidthOf(int id) const {
    const auto found = mWidths.find(id);
    return found == mWidths.end() ? 0 : found->second;
}

void CStatusFormattingBar::LayoutControls() {
    if (!HasWindow() || !mInitialized) return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Starts the pass with the bar's full inner width, before any group is placed. The line group
    // comes next and takes its room ahead of the text groups, so the order of these calls decides
    // what gives way in a narrow bar.
    BeginLayout(client.right - client.left);
    LayoutLineControls();
    // The groups go whole or not at all as the bar narrows: the alignments
    // first, then the styles; the font and size stay longest.
    // `lead` stands before the group, `between` between its controls.
    const auto group = [this](const auto& controls, int32_t lead, int32_t between) {
        std::vector<BarLayoutItem> items;
        if (lead) items.push_back(SpacerItem(lead));
        for (const Control& control : controls) {
            // Puts the spacer before each control but the first; a leading spacer already in the
            // list is not counted as a control. At the default widths the font group is 130 + 5 +
            // 58 + 5 + 24 = 222 pixels.
            if (between && items.size() > (lead ? 1U : 0U)) items.push_back(SpacerItem(between));
            items.push_back(WindowItem(GetDlgItem(control.id), WidthOf(control.id), IsShownInMode(control.id, mMode)));
        }
        LayoutItems(items, false);
    };
    group(kFontControls, 0, kFontGroupSpacer);
    // At the default widths this group needs 10 + 44 + 24 + 24 + 24 = 126 pixels, the alignments
    // 10 + 40 + 52 + 44 + 36 = 182 and the two colours 10 + 40 + 40 = 90.
    group(kStyleControls, kGroupSpacer, 0);
    group(kAlignControls, kGroupSpacer, 0);
    group(kColorControls, kGroupSpacer, 0);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStatusFormattingBar::UpdateControls() {
    if (!HasWindow() || !mInitialized) return;
    // The font and size follow the styles' enabling, asked afresh: the
    // selection may have moved since it was last asked.
    mController.InvalidateCommand(FormattingStatusModel::kBoldCommand);
    const bool fontEnabled = mModel.IsFontEnabled();
    for (const auto& [id, text] : {std::pair{kFontButton, mModel.GetFontName()},
                                   std::pair{kSizeButton, mModel.GetFontSizeText()}}) {
        SetDlgItemText(id, text);
        if (CWnd* item = GetDlgItem(id)) {
            ::EnableWindow(item->GetSafeHwnd(), fontEnabled);
            ::InvalidateRect(item->GetSafeHwnd(), nullptr, FALSE);
        }
    }
    const std::pair<int, bool> checks[] = {
        {int(FormattingStatusModel::kPlainCommand), mModel.IsPlain()},
        {int(FormattingStatusModel::kBoldCommand), mModel.IsBold()},
        {int(FormattingStatusModel::kItalicCommand), mModel.IsItalic()},
        {int(FormattingStatusModel::kUnderlineCommand), mModel.IsUnderline()},
        {int(FormattingStatusModel::kHighlightCommand), mModel.IsHighlight()},
    };
    for (const auto& [id, on] : checks) {
        // The cached answer may date from another selection, so it is dropped before
        // IsCommandEnabled is asked below.
        mController.InvalidateCommand(uint32_t(id));
        if (CWnd* item = GetDlgItem(id)) {
            // A button with mixed images is told both facts, of which at most one is true. Any
            // other button shows a mixed style as unchecked.
            if (auto* mixed = dynamic_cast<CXTMixedStateImageButton*>(GetButton(id)))
                mixed->SetCheckState(on, mModel.IsStyleMixed(uint32_t(id)));
            else
                item->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
            ::EnableWindow(item->GetSafeHwnd(), mController.IsCommandEnabled(uint32_t(id)));
        }
    }
    const int32_t alignment = mModel.GetAlignment();
    for (const Control& control : kAlignControls) {
        const auto command = uint32_t(control.id);
        mController.InvalidateCommand(command);
        if (CWnd* item = GetDlgItem(control.id)) {
            // The first alignment button compares with 1 and the fourth with 4. An alignment of 0,
            // for mixed or unknown, matches none and unchecks all four.
            const bool on = alignment == int32_t(command - FormattingStatusModel::kFirstAlignCommand) + 1;
            item->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
            ::EnableWindow(item->GetSafeHwnd(), mController.IsCommandEnabled(command));
        }
    }
    if (mTextColor) {
        mTextColor->SetButtonColor(mModel.GetTextColor());
        ::EnableWindow(mTextColor->GetSafeHwnd(), mModel.IsTextColorEnabled());
    }
    if (mFillColor) {
        mFillColor->SetButtonColor(mModel.GetFillColor());
        ::EnableWindow(mFillColor->GetSafeHwnd(), mModel.IsFillColorEnabled());
    }
    UpdateLineControls();
}

// Null for an id that is no colour button and for a palette that was not made. WindowProc relies
// on this to tell colour clicks and timers from the rest.
FWXColorPalette* CStatusFormattingBar::GetColorButton(int id) const {
    if (id == kLineColorButton) return mLineColor.get();
    return id == kTextColorButton ? mTextColor.get() : id == kFillColorButton ? mFillColor.get() : nullptr;
}

void CStatusFormattingBar::OnColorPicked(int id) {
    const FWXColorPalette* button = GetColorButton(id);
    if (!button) return;
    // Colours picked one after the other as the pointer runs over the palette
    // go to the selection once, as the last one: a pick waits a moment, and
    // one made meanwhile takes its place.
    PendingColor& pending = mPendingColors[id];
    pending.color = button->GetButtonColor();
    // The timer is not started again by a later pick. The delay thus counts from the first pick,
    // and a long sweep over the palette still reaches the selection at intervals.
    if (pending.waiting) return;
    if (m_hWnd && ::SetTimer(m_hWnd, UINT_PTR(id), kColorDelayMs, nullptr)) {
        pending.waiting = true;
        return;
    }
    // Without a window or a timer there would be no tick to apply the colour later, so it is
    // applied at once.
    ApplyPendingColor(id);
}

void CStatusFormattingBar::ApplyPendingColor(int id) {
    const auto found = mPendingColors.find(id);
    if (found == mPendingColors.end()) return;
    const Quarn::OVStyle::Color color = found->second.color;
    // The entry is erased before the colour is set, because setting it notifies the receiver. A
    // pick made meanwhile would then start an entry of its own and not be erased with this one.
    mPendingColors.erase(found);
    if (id == kTextColorButton)
        mModel.SetTextColor(color);
    else if (id == kLineColorButton)
        mModel.SetLineColor(color);
    else
        mModel.SetFillColor(color);
}

void CStatusFormattingBar::OnControl(int id) {
    switch (id) {
    case kFontButton:
    case kSizeButton:
        ShowMenu(id);
        break;
    case kLineWidthButton:
    case kLineStyleButton:
        ShowLineMenu(id);
        break;
    case int(FormattingStatusModel::kHighlightCommand):
        mModel.ToggleHighlight();
        break;
    case int(FormattingStatusModel::kPlainCommand):
        mModel.TogglePlain();
        break;
    case int(FormattingStatusModel::kBoldCommand):
        mModel.ToggleBold();
        break;
    case int(FormattingStatusModel::kItalicCommand):
        mModel.ToggleItalic();
        break;
    case int(FormattingStatusModel::kUnderlineCommand):
        mModel.ToggleUnderline();
        break;
    default:
        // Accepts the four alignment ids and ignores any other. The third, kFirstAlignCommand + 2,
        // becomes alignment 3, which SetAlignment turns back into the same command.
        if (id >= int(FormattingStatusModel::kFirstAlignCommand) &&
            id < int(FormattingStatusModel::kFirstAlignCommand) + 4)
            mModel.SetAlignment(id - int(FormattingStatusModel::kFirstAlignCommand) + 1);
        break;
    }
    // The keyboard goes back to the window, where the text is being typed.
    if (HWND parent = ::GetParent(m_hWnd)) ::SetFocus(parent);
}

LRESULT CStatusFormattingBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == ColorPalettePopupWindowDelegate::kColorChangedCode) {
        OnColorPicked(int(LOWORD(wParam)));
        return 0;
    }
    // The timer's id is the colour button's own id, as OnColorPicked set it. Windows timers
    // repeat, so it is stopped on its first tick; other timers go on to the base class.
    if (message == WM_TIMER && GetColorButton(int(wParam))) {
        ::KillTimer(m_hWnd, wParam);
        ApplyPendingColor(int(wParam));
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        // A colour button opens its palette itself, which keeps the keyboard where it was.
        if (GetColorButton(int(LOWORD(wParam)))) return 0;
        OnControl(int(LOWORD(wParam)));
        return 0;
    }
    if (message == WM_SIZE && mInitialized) {
        // The base class handles the new size first, then the controls are placed in it.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        LayoutControls();
        return result;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CStatusFormattingBar::SetupLineControls() {
    if (GetDlgItem(kLineLabel)) SetDlgItemText(kLineLabel, Text(kLineLabelText));
    const Control controls[] = {{kLineLabel, 34}, {kLineStyleButton, 65}, {kLineWidthButton, 48}, {kLineColorButton, 36}};
    for (const Control& control : controls) {
        CWnd* item = GetDlgItem(control.id);
        if (!item) continue;
        // Set outright, unlike SetDefaultWidth: the line controls take these widths whatever size
        // they had.
        mWidths[control.id] = control.width;
        const bool label = control.id == kLineLabel;
        ::MoveWindow(item->GetSafeHwnd(), 0, label ? 5 : 3, control.width, label ? 16 : 20, FALSE);
    }
    for (const int id : {kLineWidthButton, kLineStyleButton}) {
        if (!GetDlgItem(id)) continue;
        auto button = std::make_unique<CStatusBarButton>();
        if (!button->SubclassDlgItem(id, *this)) continue;
        button->SetTheme(std::make_unique<FormatBarStyledButtonTheme>());
        mButtons[id] = std::move(button);
    }
}

void CStatusFormattingBar::LayoutLineControls() {
    // The line group stands at the right, in layout mode only; it is placed
    // before the text groups, which lose their room first as the bar narrows.
    const bool shown = mController.GetWindow().GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    // Remembers which mode the layout was made for, so UpdateLineControls can tell when the group
    // has to be shown or hidden.
    mLineGroupPlaced = shown;
    std::vector<BarLayoutItem> items;
    const auto item = [&](int id) { items.push_back(WindowItem(GetDlgItem(id), WidthOf(id), shown)); };
    // Listed in the reverse of the order in SetupLineControls. With its spacers the group takes 36
    // + 5 + 48 + 5 + 65 + 1 + 34 + 10 = 204 pixels.
    item(kLineColorButton);
    items.push_back(SpacerItem(5));
    item(kLineWidthButton);
    items.push_back(SpacerItem(5));
    item(kLineStyleButton);
    items.push_back(SpacerItem(1));
    item(kLineLabel);
    items.push_back(SpacerItem(10));
    LayoutItems(items, true);
}

void CStatusFormattingBar::UpdateLineControls() {
    if (!HasWindow() || !mInitialized) return;
    const bool layoutMode = mController.GetWindow().GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    // The window's mode can change before UpdateMode is called. LayoutControls records the new
    // mode in mLineGroupPlaced, so this happens once for a change and does not loop.
    if (layoutMode != mLineGroupPlaced) LayoutControls();
    const bool editable = layoutMode && mModel.IsLineFormatEditable();
    // Outside an editable layout the texts are emptied and the buttons disabled, so no value of an
    // earlier selection stays on view.
    SetDlgItemText(kLineWidthButton, editable ? mModel.GetLineThicknessText() : Quarn::unistring());
    SetDlgItemText(kLineStyleButton, editable ? mModel.GetLineStyleText() : Quarn::unistring());
    for (const int id : {kLineWidthButton, kLineStyleButton})
        if (CWnd* item = GetDlgItem(id)) ::EnableWindow(item->GetSafeHwnd(), editable);
    if (mLineColor) {
        mLineColor->SetButtonColor(editable ? mModel.GetLineColor() : Quarn::OVStyle::kNoColor);
        ::EnableWindow(mLineColor->GetSafeHwnd(), editable);
    }
}

void CStatusFormattingBar::ShowLineMenu(int button) {
    std::unique_ptr<XMenu> menu = XMenu::Create(button == kLineWidthButton ? kLineWidthMenu : kLineStyleMenu);
    if (!menu || !mModel.IsLineFormatEditable()) return;
    for (int index = 0; index < menu->GetItemCount(); ++index) {
        const UINT command = menu->GetItemCommand(index);
        if (command == 0) continue;
        // The state of each item is computed again as the menu opens, because a line notification
        // does not invalidate these commands.
        mController.InvalidateCommand(command);
        menu->EnableItemAt(index, mController.IsCommandEnabled(command));
    }
    // A raised look has no item of its own: it shows as the menu's last entry, greyed.
    const int32_t style = mModel.GetLineStyle();
    if (button == kLineStyleButton && style >= 4) {
        // Command 0 makes the entry a mere display: even if it were chosen, nothing would run. A
        // mixed style reads as -1 and adds no entry.
        menu->AppendItem(0, mModel.GetLineStyleText());
        menu->EnableItemAt(menu->GetItemCount() - 1, false);
    }
    CWnd* main = AfxGetMainWnd();
    const UINT chosen = menu->Track(main ? main->GetSafeHwnd() : m_hWnd);
    // The keyboard goes back to the document window before the command runs, and also when nothing
    // was chosen.
    if (HWND parent = ::GetParent(m_hWnd)) ::SetFocus(parent);
    if (chosen) {
        mController.DoCommand(chosen);
        mModel.NotifyLineFormatChanged();
    }
}
