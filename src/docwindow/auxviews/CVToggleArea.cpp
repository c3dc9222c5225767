/*
 * Builds a strip of buttons for a document window, lays them out left to right and passes their
 * clicks to a delegate. InitWithPositionAndSize creates the buttons through AddButton, which
 * records their view IDs in mButtons; later methods find them again with GetButton. Window state
 * comes in through RefreshZoomControls, OnModeChanged and UpdateSecurityIndicator, and clicks go
 * out through OnButtonFired. The layout and the width methods share mContentWidth, the room taken
 * by the visible controls, so it has to change together with the visibility of a button. Without a
 * delegate, clicks and zoom refreshes do nothing.
 */
#include "docwindow/auxviews/CVToggleArea.h"

#include "dbcore/DBConnection.h"
#include "ovengine/OVFileUser.h"
#include "dbcore/DBFontManager.h"
#include "dbcore/DBResource.h"
#include "layout/window/DSDocWindow.h"
#include "docwindow/controllers/ToggleViewController.h"
#include "ovengine/DataEntryView.h"
#include "platkit/XResource.h"
#include "viewkit/IViewScroller.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/Viewkit.h"

#include <cmath>
#include <string>

using Quarn::Coord;
using Quarn::CoordRect;

namespace {

// Tips of the buttons (group 329) and the accessibility titles (group 129).
constexpr int32_t kSecureTip = 3041;
constexpr int32_t kVerifiedTip = 3042;
constexpr int32_t kZoomPercentageTip = 3043;
constexpr int32_t kZoomOutTip = 3044;
constexpr int32_t kZoomInTip = 3045;
constexpr int32_t kStatusToolbarTip = 3046;
constexpr int32_t kPartLabelsTip = 3047;
constexpr int32_t kTitlesGroup = 129;
constexpr int32_t kPopupTitle = 1312;
constexpr int32_t kAreaTitle = 1313;
// Every button is made at this frame and laid out once all exist.
constexpr CoordRect kFirstFrame{0, 0, 5, 5};
constexpr int32_t kButtonValue = 1;

} // namespace

// Buttons

bool CVToggleAreaPushButton::Automation_IsIgnored() const {
    // The owner chain is climbed to the nearest toggle area, whose visibility then decides. A
    // button that sits in no toggle area is ignored.
    if (!IsVisible()) return true;
    for (IView* view = GetOwnerOrParent(); view; view = view->GetOwnerOrParent())
        if (auto* area = dynamic_cast<CVToggleArea*>(view)) return !area->IsVisible();
    return true;
}

// The tip doubles as the spoken title, so a new tip, such as the padlock's after a state change,
// changes the title too.
std::string CVToggleAreaPushButton::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return GetToolTipUnistring().ToUTF8();
}

bool CVToggleAreaPushButton::Automation_Invoke() {
    // A callback run by Fire may drop the button, and NotifyEvent still needs it. The hold inside
    // Fire ends when Fire returns, so this one has to span both calls.
    Quarn::RefCountedObjPtr<IView> hold(this);
    Fire();
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kInvokedEvent);
    return true;
}

CVToggleAreaPopupButton::CVToggleAreaPopupButton(ITextReferenceIGraphicsProvider* textGraphicsProvider,
                                                 int32_t value)
    : CVToggleAreaPushButton(textGraphicsProvider, value) {
    // With this set, OnMouseDown fires and OnMouseUp does not, so one press gives one call.
    SetFireOnMouseDown(true);
}

std::string CVToggleAreaPopupButton::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(kTitlesGroup, kPopupTitle).ToUTF8();
}

// The area

CVToggleArea::CVToggleArea(DSDocWindow& window) : mWindow(window) {}

CVToggleArea::~CVToggleArea() = default;

// The lookup goes by ID each time and no pointer is kept. An index outside the enum's buttons
// gives null, and so does a view of another type, so callers test the result.
CVToggleAreaPushButton* CVToggleArea::GetButton(Button button) const {
    if (button < 0 || button >= kButtonCount) return nullptr;
    return dynamic_cast<CVToggleAreaPushButton*>(IView::ViewByIDIfExists(mButtons[button]));
}

const XCharStyle& CVToggleArea::GetLabelStyle() {
    // Made on first use and then shared by the percentage and the mode pop-up. The reference stays
    // valid as long as the area lives.
    if (!mLabelStyle) {
        mLabelStyle = std::make_unique<XCharStyle>();
        mLabelStyle->fontName = Quarn::DBFontManager::ChromeFont();
        mLabelStyle->size = kLabelSize;
        mLabelStyle->color = igColor::kBlack;
    }
    return *mLabelStyle;
}

CVToggleAreaPushButton* CVToggleArea::AddButton(Button which, CVToggleAreaPushButton* button) {
    // The new reference is handed to autorelease before AddChild, so callers can pass a bare `new`
    // and need not release it.
    Viewkit::AutoReleaseView(button);
    button->SetFrame(kFirstFrame);
    // The callback captures the area as a raw pointer, so the area has to be alive whenever the
    // button fires.
    button->AddCallback([this, which](CrudeActionControlView&) { OnButtonFired(which); });
    AddChild(button);
    mButtons[which] = button->ID();
    return button;
}

void CVToggleArea::InitWithPositionAndSize(Quarn::CoordPoint position, Quarn::CoordSize size,
                                           bool partLabelsAllowed) {
    // Read before SetFrame, which runs the layout, and before the widths are summed. The sums go
    // into mContentWidth, which starts at 0, so this method is meant to run once per area. With
    // controls, a secure connection and part labels it ends at 170 + 20 + 20 = 210.
    mControlsShown = mWindow.HasStyle(kControlsStyle);
    SetFrame({position.x, position.y, size.width, size.height});
    const bool secure = GetSecurityState() != 0;
    if (mControlsShown) mContentWidth += kControlsWidth;
    if (secure) mContentWidth += kSecurityWidth;

    CVToggleAreaPushButton* security = AddButton(kSecurity, new CVToggleAreaPushButton(&mWindow, kButtonValue));
    // Visibility has to be set before UpdateSecurityIndicator, which leaves a hidden button alone.
    security->SetVisible(secure);
    // The padlock is an indicator: disabled, it takes clicks without firing, and with the disabled
    // shade off its image is not greyed.
    security->Disable();
    security->SetDisabledShade(false);
    UpdateSecurityIndicator();

    const struct {
        Button button;
        int32_t tip;
        const char* image;
    } kControls[] = {
        {kZoomPercentage, kZoomPercentageTip, nullptr},
        {kZoomOut, kZoomOutTip, "ZoomOut"},
        {kZoomIn, kZoomInTip, "ZoomIn"},
        {kStatusToolbar, kStatusToolbarTip, "ToggleStatus"},
    };
    for (const auto& control : kControls) {
        // The buttons are made even when the window style hides them, so the lookups elsewhere
        // still find them.
        CVToggleAreaPushButton* button = AddButton(control.button, new CVToggleAreaPushButton(&mWindow, kButtonValue));
        button->SetToolTipText(XGetResString(kStringsGroup, control.tip));
        if (control.image) button->SetImageNamed(control.image);
        button->SetVisible(mControlsShown);
    }
    AddButton(kModePopup, new CVToggleAreaPopupButton(&mWindow, kButtonValue))->SetVisible(mControlsShown);

    CVToggleAreaPushButton* partLabels = AddButton(kPartLabels, new CVToggleAreaPushButton(&mWindow, kButtonValue));
    partLabels->SetToolTipText(XGetResString(kStringsGroup, kPartLabelsTip));
    partLabels->SetImageNamed("TogglePartLabel");
    // The part-labels button needs both the controls style and the caller's permission. Its width
    // counts only while it shows, and SetPartLabelButtonVisible keeps that up later.
    const bool partLabelsShown = mControlsShown && partLabelsAllowed;
    partLabels->SetVisible(partLabelsShown);
    if (partLabelsShown) mContentWidth += kButtonWidth;
    // Layout mode draws no part labels yet, so there is nothing to turn:
    // the button shows greyed rather than answer a click with nothing.
    partLabels->Disable();

    // The filler paints the blank rest of the strip with the same face and edge lines as the
    // buttons, but answers no click.
    CVToggleAreaPushButton* filler = AddButton(kFiller, new CVToggleAreaPushButton(&mWindow, kButtonValue));
    filler->Disable();
    filler->SetDisabledShade(false);

    // The SetFrame call above found no buttons to place, so they get their real frames here.
    ResizeSubviewsWithOldSize(size);
}

void CVToggleArea::SetFrame(const CoordRect& frame) {
    const Quarn::CoordSize oldSize{GetFrame().width, GetFrame().height};
    CVComposite::SetFrame(frame);
    ResizeSubviewsWithOldSize(oldSize);
}

// The old size is ignored: positions follow from the present height, mContentWidth and what is
// visible. At height 16, without a padlock, the percentage is ceil(1.5 * 16) = 24 wide, the
// 20-wide buttons start at 24, 44 and 64, and the pop-up fills 84 to 170. With part labels the
// content is 190 and the pop-up runs from 104 to 190, again 86 wide.
void CVToggleArea::ResizeSubviewsWithOldSize(Quarn::CoordSize) {
    CVToggleAreaPushButton* percentage = GetButton(kZoomPercentage);
    // The percentage stands for the whole set: until it exists, a SetFrame has nothing to lay out.
    if (!percentage) return;
    const Coord h = GetFrame().height;
    Coord x = 0;
    if (CVToggleAreaPushButton* security = GetButton(kSecurity); security && security->IsVisible()) {
        security->SetFrame({x, 0, kSecurityWidth, h});
        x += kSecurityWidth;
    }
    if (mControlsShown) {
        const Coord percentageWidth = std::ceil(1.5 * double(h));
        percentage->SetFrame({x, 0, percentageWidth, h});
        x += percentageWidth;
        for (Button button : {kZoomOut, kZoomIn, kStatusToolbar, kPartLabels}) {
            CVToggleAreaPushButton* view = GetButton(button);
            // Of these four, the part-labels button alone can be hidden while the controls show,
            // and then it must leave no gap.
            if (!view || (button == kPartLabels && !view->IsVisible())) continue;
            view->SetFrame({x, 0, kButtonWidth, h});
            x += kButtonWidth;
        }
        // The pop-up takes what is left of the content width. The clamp matters for a tall strip:
        // at height 80 the percentage is 120 wide, x reaches 180 and passes 170, so the width
        // becomes 0 rather than -10.
        if (CVToggleAreaPushButton* popup = GetButton(kModePopup))
            popup->SetFrame({x, 0, std::max(0.0, double(mContentWidth) - double(x)), h});
    }
    if (CVToggleAreaPushButton* filler = GetButton(kFiller)) {
        // The filler reaches one unit past the area, which puts the line a button draws at its
        // right edge outside the strip. In a frame 600 wide with content 170 it starts at 170, is
        // 431 wide and ends at 601.
        filler->SetFrame({mContentWidth, 0, double(GetFrame().width) - double(mContentWidth) + 1, h});
        filler->SetVisible(true);
    }
}

void CVToggleArea::SetWidthFromScroller(IView* view) {
    CoordRect frame = GetFrame();
    // The area stays at the window's bottom; under overlay scroll bars it
    // also spans the window's width.
    if (IViewScroller::GetPlatformPreferredScrollerStyle() != IViewScroller::kLegacyStyle && view) {
        frame.width = view->GetFrame().width;
        SetAutoresizingMask(kWidthSizable | kMinYMargin);
    } else {
        // A null `view` also ends up here, whatever the scroll bar style. A frame exactly as wide
        // as the content is what SetPartLabelButtonVisible looks for when it decides whether to
        // resize the area.
        frame.width = mContentWidth;
        SetAutoresizingMask(kMaxXMargin | kMinYMargin);
    }
    SetFrame(frame);
}

void CVToggleArea::RefreshZoomControls() {
    if (!mDelegate) return;
    const float zoom = mDelegate->GetZoom();
    const bool locked = mDelegate->IsZoomLocked();
    if (CVToggleAreaPushButton* percentage = GetButton(kZoomPercentage)) {
        // Rounded to the nearest percent: a zoom of 0.29 held as a float
        // reads 29, never 28.
        Quarn::unistring label = Quarn::unistring::FromUTF8(std::to_string(std::lround(double(zoom) * 100)));
        // A zoom the screen's scale changes is marked.
        if (double(zoom) != mDelegate->GetScaleFactor()) label += u"*";
        // The style goes first because SetLabel builds the text view with the style stored at that
        // time.
        percentage->SetLabelStyle(GetLabelStyle());
        percentage->SetLabel(label, mWindow);
        if (locked)
            percentage->Disable();
        else
            percentage->Enable();
    }
    if (CVToggleAreaPushButton* zoomIn = GetButton(kZoomIn)) {
        // The comparison is strict, so the button is disabled once the zoom equals the maximum;
        // zooming out mirrors this at the minimum.
        if (!locked && mDelegate->GetMaxZoom() > zoom)
            zoomIn->Enable();
        else
            zoomIn->Disable();
    }
    if (CVToggleAreaPushButton* zoomOut = GetButton(kZoomOut)) {
        if (!locked && zoom > mDelegate->GetMinZoom())
            zoomOut->Enable();
        else
            zoomOut->Disable();
    }
    // The status switch has its own lock and stays usable while the zoom is locked.
    if (CVToggleAreaPushButton* status = GetButton(kStatusToolbar)) {
        if (mDelegate->IsStatusLocked())
            status->Disable();
        else
            status->Enable();
    }
    if (CVToggleAreaPushButton* popup = GetButton(kModePopup)) popup->SetLabelStyle(GetLabelStyle());
}

void CVToggleArea::OnModeChanged(int32_t mode) {
    // Done before the delegate check, so the button follows the mode even when nobody can supply a
    // title.
    SetPartLabelButtonVisible(mControlsShown && mode == Quarn::DataEntryView::kLayoutMode);
    CVToggleAreaPushButton* popup = GetButton(kModePopup);
    if (!popup || !mDelegate) return;
    // Starting from the present label means the pop-up keeps its text if the delegate leaves
    // `name` untouched.
    Quarn::unistring name = popup->GetLabel();
    mDelegate->GetModeTitle(name);
    popup->SetLabelStyle(GetLabelStyle());
    popup->SetLabel(name, mWindow);
}

void CVToggleArea::SetPartLabelButtonVisible(bool visible) {
    CVToggleAreaPushButton* button = GetButton(kPartLabels);
    // A repeated call must stop here, or the button's width would be added or taken away twice.
    if (!button || button->IsVisible() == visible) return;
    // Has to be measured before mContentWidth changes. An area 170 wide with content 170 grows to
    // 190 with the button, while one spanning 600 keeps its width and just moves its buttons.
    const bool fitsContent = GetFrame().width == mContentWidth;
    mContentWidth += visible ? kButtonWidth : -kButtonWidth;
    // Visibility changes before the layout below, which skips a hidden part-labels button.
    button->SetVisible(visible);
    if (fitsContent) {
        CoordRect frame = GetFrame();
        frame.width = mContentWidth;
        SetFrame(frame);
    } else {
        ResizeSubviewsWithOldSize({GetFrame().width, GetFrame().height});
    }
}

void CVToggleArea::SetModePopupEnabled(bool enabled) {
    CVToggleAreaPushButton* popup = GetButton(kModePopup);
    if (!popup) return;
    if (enabled)
        popup->Enable();
    else
        popup->Disable();
}

// Values other than the encrypted and verified ones count as unsecured.
int32_t CVToggleArea::SecurityStateOfConnection(int64_t connectionSecurity) {
    switch (connectionSecurity) {
    case Quarn::kConnectionEncrypted:
        return 1;
    case Quarn::kConnectionVerified:
        return 2;
    default:
        return 0;
    }
}

int32_t CVToggleArea::GetSecurityState() const {
    const Quarn::DBFileUser& file = mWindow.GetFileUser();
    // A local file has no connection to ask, so it is answered before the lookup.
    if (!file.IsRemote()) return 0;
    return SecurityStateOfConnection(Quarn::GetConnectionValue(file, Quarn::kConnectionSecurityValue));
}

// Changes the image and the tip, not the visibility, which InitWithPositionAndSize settles.
void CVToggleArea::UpdateSecurityIndicator() {
    CVToggleAreaPushButton* security = GetButton(kSecurity);
    if (!security || !security->IsVisible()) return;
    const int32_t state = GetSecurityState();
    // An unchanged state skips loading the image and the tip again.
    if (state == mSecurityState) return;
    mSecurityState = state;
    if (state == 0) return;
    security->SetImageNamed(state == 1 ? "SSL" : "SSLVerified");
    security->SetToolTipText(XGetResString(kStringsGroup, state == 1 ? kSecureTip : kVerifiedTip));
}

void CVToggleArea::OnButtonFired(Button which) {
    if (!mDelegate) return;
    switch (which) {
    case kZoomPercentage:
        return mDelegate->ToggleZoom();
    case kZoomOut:
        return mDelegate->ZoomOut();
    case kZoomIn:
        return mDelegate->ZoomIn();
    case kStatusToolbar:
        return mDelegate->ToggleStatusArea();
    case kModePopup:
        // The frame passed on is in the area's coordinates, as the layout set it, so the delegate
        // has to convert it for use in another view.
        if (CVToggleAreaPushButton* popup = GetButton(kModePopup))
            mDelegate->ShowModeMenu(popup->GetFrame());
        return;
    case kPartLabels:
        return mDelegate->TogglePartLabels();
    // The padlock and the filler have no action.
    default:
        return;
    }
}

std::string CVToggleArea::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(kTitlesGroup, kAreaTitle).ToUTF8();
}
