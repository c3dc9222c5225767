/*
 * Drives the scroll bars attached to layout views: a shared base that passes wheel turns and
 * automation to the right place, a themed bar painted part by part, and an overlay bar that fades
 * out when idle. A bar knows its owner only by view ID and looks it up at each use, so the owner
 * may be missing at any moment. In the themed bar, SetLayoutObject settles on a theme style or the
 * classic look, and the drawing methods read that choice at paint time. In the overlay bar, Show
 * starts a cycle that OnTimer carries on, from a hold at full opacity through the fade steps to
 * hidden.
 */
#include "layout/render/scrollbars/OVScrollBar.h"

#include "basekit/unistring.h"
#include "dbcore/DBResource.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyle.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ThemeDef.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

constexpr int32_t kThemedKind = 2;
constexpr int32_t kOverlayKind = 3;

} // namespace

// OVScrollBar ------------------------------------------------------------------

OVScrollBar::OVScrollBar(IView* owner, Quarn::OVWindowModel* window)
    : ScrollBar(window), mOwner(owner ? owner->ID() : IView::kNullViewID) {
    SetMinimumThumbLength(kMinimumThumbLength);
}

// Null when the lookup finds no view or finds one that is not a LayoutObjectView, so callers must
// allow for null.
LayoutObjectView* OVScrollBar::GetOwnerView() const {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(mOwner));
}

bool OVScrollBar::OnScrollWheel(const ViewEvent& event) {
    // The bar scrolls up and down: a sideways turn goes on to the window.
    if (!IsScrollEnabled() || event.wheelDelta.y == 0) return false;
    LayoutObjectView* owner = GetOwnerView();
    // A portal's rows scroll as under the wheel anywhere over the portal.
    if (auto* portal = dynamic_cast<PortalLayoutObjectView*>(owner))
        return portal->GetScrollView() && portal->OnScrollWheel(event);
    auto* field = dynamic_cast<FieldTextView*>(owner);
    // A missing owner also ends here, since a dynamic_cast of null gives null. The turn is then
    // left unhandled.
    if (!field) return false;
    // The turn counts as handled whatever the field makes of it, whereas a portal reports its own
    // result.
    field->ForwardScrollWheel(event);
    return true;
}

Quarn::unistring OVScrollBar::Automation_GetTitle() const {
    return Quarn::DBResource::GetResourceString(kTitleGroup, kTitleText);
}

Quarn::unistring OVScrollBar::Automation_GetValue() const {
    std::ostringstream text;
    // The stream writes its default six significant digits, so one third reads 0.333333 and
    // setting that text back need not restore the exact value.
    text << GetValue();
    return Quarn::unistring::FromUTF8(text.str());
}

bool OVScrollBar::Automation_SetValue(const Quarn::unistring& text) {
    const std::string utf8 = text.ToUTF8();
    char* end = nullptr;
    const double parsed = std::strtod(utf8.c_str(), &end);
    // strtod leaves the end at the start when it finds no number, so "abc" and empty text fail.
    // Trailing text is ignored: "0.5x" sets 0.5, and "1.7" is clamped to 1.
    if (end == utf8.c_str()) return false;
    // The plain control's operation: the overlay bar does not flash for automation.
    ScrollBar::SetValue(std::clamp(parsed, 0.0, 1.0));
    return true;
}

// OVThemedScrollBar ---------------------------------------------------------

OVThemedScrollBar::OVThemedScrollBar(IView* owner, Quarn::OVWindowModel* window)
    : OVScrollBar(owner, window) {
    // If the owner cannot be found yet, a later SetLayoutObject call has to supply the object.
    if (LayoutObjectView* view = GetOwnerView()) SetLayoutObject(view->GetLayoutObject());
}

// Starts from the classic look with no style and leaves it only if a scroll-bar style is found at
// the end, so each early return falls back to the classic look. The portal flag is set before
// those returns because classic painting uses it.
void OVThemedScrollBar::SetLayoutObject(const Quarn::LayoutObject* object) {
    mUseDefaultAppearance = true;
    mStyle.reset();
    if (!object) return;
    mBelongsToPortal = object->GetType() == Quarn::OVStyle::kPortal;
    // The bar's window, not the owner's: the owner may not be in the window's
    // tree yet when it hands the bar its object.
    const Quarn::OVWindowModel* window = GetWindowModel();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    // The classic theme keeps no scroll-bar style; an object that asks for
    // the classic look takes its bar in that theme's look too.
    const Quarn::OVStyle::Value* classic = object->GetOwnStyle().Find(
        Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kOverrideWithClassicTheme);
    // A value that is missing or not an integer counts as not asking for the classic look.
    const int32_t* classicOn = classic ? std::get_if<int32_t>(classic) : nullptr;
    if (!layout || layout->IsClassicTheme() || (classicOn && *classicOn != 0)) return;
    Quarn::ThemeDef theme;
    if (Quarn::ThemeDef::ReadLayoutTheme(*layout, theme).IsError()) return;
    // UseStyle keeps its own copy, which matters because the theme is local and ends with this
    // function.
    if (const Quarn::OVStyle* style = theme.GetStyle(Quarn::OVStyle::kScrollbar)) UseStyle(*style);
}

void OVThemedScrollBar::UseStyle(const Quarn::OVStyle& style) {
    mStyle = style;
    const Quarn::OVStyle::Value* value =
        style.Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kUseDefaultAppearance);
    const int32_t* flag = value ? std::get_if<int32_t>(value) : nullptr;
    // Having a style turns the themed look on, unless the style itself carries a non-zero flag. A
    // missing flag means themed.
    mUseDefaultAppearance = flag && *flag != 0;
    NeedsDisplay();
}

// The style's width counts only as a positive pixel length: 12 pixels gives 12, while auto, zero
// or another unit gives the platform's size.
Coord OVThemedScrollBar::GetPreferredScrollerSize() const {
    if (mStyle && !mStyle->IsEmpty())
        if (const Quarn::OVStyle::Value* value =
                mStyle->Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kWidth))
            if (const auto* length = std::get_if<Quarn::OVStyle::Length>(value);
                length && !length->IsAuto() && length->unit == Quarn::OVStyle::kUnitPixels &&
                length->value > 0)
                return length->value;
    return GetPlatformPreferredScrollerSize();
}

// Takes the line beside the bar from the owner's right border. A black line of width 1 stands when
// there is no owner or it has no style box.
void OVThemedScrollBar::GetLineColorAndWidth(igColor& color, double& width) const {
    color = igColor::kBlack;
    width = 1.0;
    LayoutObjectView* owner = GetOwnerView();
    if (!owner) return;
    const StyleImagedBox* box =
        owner->GetStyleBox(owner->GetBounds(), Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal);
    if (!box) return;
    const BorderSide& right = box->borders.right;
    width = right.width;
    color = right.color;
    // An owner filled by its inner box and drawn without a right border
    // shows no line between its content and its bar, unless it is being
    // edited or asks for an outline.
    const StyleConverter converter(owner->GetBounds(), owner->GetObjectStyle(), Quarn::OVStyle::kSelf,
                                   Quarn::OVStyle::kNormal);
    const int32_t fillEffect = converter.GetEnumValue(Quarn::OVStyle::kSelf, Quarn::OVStyle::kFillEffect);
    // Only the colour is replaced. The width stays that of the border, and PaintThemedPart still
    // reads it.
    if ((fillEffect == 1 || fillEffect == 2) && !owner->ForcesBorderOutline(false) &&
        !owner->BelongsToActiveObject(false) && (right.width == 0 || right.style == Quarn::OVStyle::kBorderNone))
        color = igColor::kTransparentWhite;
}

// Serves the classic look, which can still have a style when that style asks for the default
// appearance. Without a usable colour the bar is white.
igColor OVThemedScrollBar::BackgroundColor() const {
    const Quarn::OVStyle::Value* value = mStyle ? mStyle->Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal,
                                                               Quarn::OVStyle::kBackgroundColor)
                                                : nullptr;
    const auto* color = value ? std::get_if<Quarn::OVStyle::Color>(value) : nullptr;
    if (!color || color->IsNoColor()) return igColor::kWhite;
    return StyleConverter::ToColor(*color);
}

void OVThemedScrollBar::DrawView(IGraphics& graphics, const CoordRect&) {
    // Where the owner draws no track, no bar shows in it either.
    if (LayoutObjectView* owner = GetOwnerView();
        owner && (!owner->DrawsComponentBox(Quarn::OVStyle::kScrollbarTrack) || !owner->DrawsContent()))
        return;
    // The order matters: the whole bar is painted first as the backdrop and the thumb last, over
    // everything else. Parts with an empty rectangle are skipped.
    for (int32_t part = kWholeBar; part <= kThumb; ++part)
        if (!GetPartRect(part).IsEmpty()) DrawPart(graphics, part);
}

void OVThemedScrollBar::DrawPart(IGraphics& graphics, int32_t part) {
    PartPaint paint;
    paint.rect = GetPartRect(part);
    paint.part = part;
    paint.pressed = IsPartPressed(part);
    // Enabled here means that there is something to scroll, which is separate from
    // IsScrollEnabled, the switch that PaintThemedPart also consults.
    paint.enabled = HasScrollRange();
    GetLineColorAndWidth(paint.line, paint.lineWidth);
    if (mUseDefaultAppearance) {
        paint.background = BackgroundColor();
        paint.portalRule = mBelongsToPortal;
        PaintClassicPart(graphics, paint);
        return;
    }
    PaintThemedPart(graphics, part, paint.pressed, paint.enabled, part == mHoveredPart, paint.lineWidth);
}

// Turns the part into a style component and state, builds a box from them and paints it; the two
// arrow buttons then get a triangle on top.
void OVThemedScrollBar::PaintThemedPart(IGraphics& graphics, int32_t part, bool pressed, bool enabled,
                                        bool hovered, double lineWidth) const {
    using Quarn::OVStyle;
    OVStyle::Component component = OVStyle::kSelf;
    OVStyle::State state = OVStyle::kNormal;
    // These say which of the owner's rounded corners the part takes over: both pairs for the whole
    // bar, the top pair for the start arrow, the bottom pair for the end arrow and none for the
    // thumb.
    bool topCorners = true;
    bool bottomCorners = true;
    switch (part) {
    case kWholeBar:
        if (!enabled) state = Quarn::OVStyle::kDisabled;
        break;
    case kEndArrow:
    case kStartArrow:
        component =
            part == kEndArrow ? Quarn::OVStyle::kScrollbarBottomButton : Quarn::OVStyle::kScrollbarTopButton;
        if (IsScrollEnabled()) {
            // Pressed wins over hover when both hold.
            if (pressed)
                state = OVStyle::kPressed;
            else if (hovered)
                state = OVStyle::kHover;
        }
        topCorners = part == kStartArrow;
        bottomCorners = part == kEndArrow;
        break;
    case kThumb:
        if (!enabled || !IsScrollEnabled()) return;
        component = OVStyle::kScrollbarThumb;
        bottomCorners = topCorners = false;
        break;
    default:
        // The page areas show the bar behind them.
        return;
    }
    // A state the style says nothing of shows the normal look.
    bool stateDefined = false;
    if (mStyle)
        mStyle->ForEachValue(
            [&](OVStyle::Component c, OVStyle::State s, OVStyle::Property, const OVStyle::Value&) {
                // One property for this component and state is enough. A style that gives the top
                // button just a hover colour is used for hover, but its pressed state falls back
                // to normal.
                stateDefined = stateDefined || (c == component && s == state);
            });
    if (!stateDefined) state = OVStyle::kNormal;
    const Quarn::ObjectStyle style(Quarn::OVStyle::kScrollbar, mStyle ? &*mStyle : nullptr);
    StyleImagedBox box(GetPartRect(part), GetWindowModel(), &style, component, state, 0, nullptr, false,
                       nullptr);
    if (LayoutObjectView* owner = GetOwnerView())
        if (const StyleImagedBox* ownerBox =
                owner->GetStyleBox(owner->GetBounds(), OVStyle::kSelf, OVStyle::kNormal)) {
            // Copying the owner's radii lets the bar follow the owner's rounding instead of
            // showing square corners outside it.
            if (topCorners) {
                box.topLeftRadius = ownerBox->topLeftRadius;
                box.topRightRadius = ownerBox->topRightRadius;
            }
            if (bottomCorners) {
                box.bottomLeftRadius = ownerBox->bottomLeftRadius;
                box.bottomRightRadius = ownerBox->bottomRightRadius;
            }
        }
    // Hairline owners keep hairline edges on their bar.
    if (lineWidth > 0 && lineWidth < 1)
        for (BorderSide* side :
             {&box.borders.left, &box.borders.top, &box.borders.right, &box.borders.bottom})
            side->width = lineWidth;
    CSSBoxRenderer(&graphics, &box).PaintBoxRect();
    if (component != Quarn::OVStyle::kScrollbarTopButton &&
        component != Quarn::OVStyle::kScrollbarBottomButton)
        return;
    // The arrow: a square icon 0.4115 of the button's width, centred, pointing
    // down for the bottom button and up for the top one.
    const CoordRect rect = box.rect;
    // For a button 16 wide and 20 high the side is 6.584, x is 4.708 in from the left and y is
    // 6.708 down, which is (20 - 6.584) / 2.
    const double side = 0.4115 * double(rect.width);
    if (side <= 0 || rect.height <= 0) return;
    const double across = std::min(double(rect.width), double(rect.height));
    const double x = rect.x + (double(rect.width) - side) / 2;
    const double y = rect.y + (across - side) / 2 + (double(rect.height) - across) / 2;
    const bool down = component == Quarn::OVStyle::kScrollbarBottomButton;
    graphics.SetFillColor(box.iconColor);
    graphics.BeginPath();
    // The triangle fills the square's width but only the middle half of its height: with a side of
    // 8, the base of the down arrow lies at y + 2 and its tip at y + 6.
    if (down) {
        graphics.MoveToPoint({x, y + side * 0.25});
        graphics.AddLineToPoint({x + side, y + side * 0.25});
        graphics.AddLineToPoint({x + side / 2, y + side * 0.75});
    } else {
        graphics.MoveToPoint({x, y + side * 0.75});
        graphics.AddLineToPoint({x + side, y + side * 0.75});
        graphics.AddLineToPoint({x + side / 2, y + side * 0.25});
    }
    graphics.ClosePath();
    graphics.FillPath();
}

void OVThemedScrollBar::SetHoveredPart(int32_t part) {
    // Mouse moves within one part end here, so only a change of part causes a redraw.
    if (part == mHoveredPart) return;
    mHoveredPart = part;
    NeedsDisplay();
}

bool OVThemedScrollBar::OnMouseMove(const ViewEvent& event) {
    if (IsScrollEnabled()) SetHoveredPart(HitTestPart(event.location));
    return true;
}

bool OVThemedScrollBar::OnMouseEnter(const ViewEvent& event) {
    if (IsScrollEnabled()) SetHoveredPart(HitTestPart(event.location));
    return true;
}

bool OVThemedScrollBar::OnMouseLeave(const ViewEvent&) {
    if (IsScrollEnabled()) SetHoveredPart(kNoPart);
    return true;
}

// OVOverlayScrollBar --------------------------------------------------------

OVOverlayScrollBar::~OVOverlayScrollBar() {
    // Gives back a timer still pending, so that none stays acquired for a destroyed view.
    StopTimers();
}

void OVOverlayScrollBar::Init() {
    OVScrollBar::Init();
    // The bar starts out visible with its hold running, so the user sees it before it fades.
    Show();
}

void OVOverlayScrollBar::SetValue(double value) {
    // Setting the same value again must not restart the hold, or repeated updates would keep an
    // idle bar on screen.
    if (value == GetValue()) return;
    OVScrollBar::SetValue(value);
    Show();
}

void OVOverlayScrollBar::SetKnobProportion(double proportion) {
    const double before = GetKnobProportion();
    OVScrollBar::SetKnobProportion(proportion);
    // Compared after storing, so that what counts is the proportion the base class kept, not the
    // one passed in.
    if (GetKnobProportion() != before) Show();
}

void OVOverlayScrollBar::StopTimers() {
    if (mHoldTimer) ReleaseTimer(mHoldTimer);
    if (mFadeTimer) ReleaseTimer(mFadeTimer);
    // Zero stands for no timer. Clearing both IDs keeps OnTimer from matching a released one and
    // keeps a second call from releasing it twice.
    mHoldTimer = 0;
    mFadeTimer = 0;
}

void OVOverlayScrollBar::Show() {
    // Stopping both timers also cancels a fade under way, so the bar jumps back to full opacity
    // and gets a whole new hold.
    StopTimers();
    mOpacity = 1.0f;
    mHoldTimer = AcquireTimer(kHoldSeconds);
    mVisible = true;
    NeedsDisplay();
}

bool OVOverlayScrollBar::OnMouseEnter(const ViewEvent&) {
    if (!IsScrollEnabled()) return true;
    mHovered = true;
    Show();
    return true;
}

bool OVOverlayScrollBar::OnMouseLeave(const ViewEvent&) {
    // Cleared even while scrolling is disabled; otherwise a bar disabled under the pointer would
    // go on counting as hovered.
    mHovered = false;
    if (IsScrollEnabled()) Show();
    return true;
}

bool OVOverlayScrollBar::OnMouseUp(const ViewEvent& event) {
    // The base class sees the release first; the hold then starts anew, so the bar does not vanish
    // right after a drag.
    const bool handled = OVScrollBar::OnMouseUp(event);
    OnEndMouseTracking();
    return handled;
}

void OVOverlayScrollBar::OnEndMouseTracking() {
    Show();
}

void OVOverlayScrollBar::OnTimer(ViewTimerID timer) {
    if (timer != 0 && timer == mHoldTimer) {
        StopTimers();
        mOpacity = 1.0f;
        // While the pointer is over the bar or a drag is on, no timer is started and the bar stays
        // at full opacity. Leaving it or ending the drag calls Show, whose new hold leads back
        // here.
        if (!mHovered && !IsTracking()) mFadeTimer = AcquireTimer(kFadeStepSeconds);
        return;
    }
    if (timer != 0 && timer == mFadeTimer) {
        // Each fade step uses a fresh timer. With a step of 0.25, for example, the opacity goes
        // 0.75, 0.5, 0.25, 0, and the fourth tick hides the bar and starts no further timer.
        ReleaseTimer(mFadeTimer);
        mFadeTimer = 0;
        mOpacity -= kFadeStep;
        if (mOpacity <= 0) {
            mVisible = false;
        } else {
            mFadeTimer = AcquireTimer(kFadeStepSeconds);
        }
        NeedsDisplay();
        return;
    }
    // Timers not started by the overlay go to the base class.
    OVScrollBar::OnTimer(timer);
}

// The strip hugs the right edge of a vertical bar and the bottom edge of a horizontal one. If
// kStripThickness were 12, a vertical bar 16 wide would get a strip from x = 4 to 16; a bar no
// thicker than the strip uses its whole frame.
CoordRect OVOverlayScrollBar::GetDrawingStrip() const {
    CoordRect strip{0, 0, GetFrame().width, GetFrame().height};
    if (IsVertical() && strip.width > kStripThickness) {
        strip.x = strip.width - kStripThickness;
        strip.width = kStripThickness;
    } else if (!IsVertical() && strip.height > kStripThickness) {
        strip.y = strip.height - kStripThickness;
        strip.height = kStripThickness;
    }
    return strip;
}

IView* OVOverlayScrollBar::HitTest(CoordPoint point) {
    // Points beside the strip are not the bar's, so the view underneath can take the click.
    if (!GetDrawingStrip().Contains(point)) return nullptr;
    return OVScrollBar::HitTest(point);
}

void OVOverlayScrollBar::DrawView(IGraphics& graphics, const CoordRect&) {
    if (!mHovered && !mVisible && !IsTracking()) return;
    const bool emphasised = mHovered || IsTracking();
    const CoordRect strip = GetDrawingStrip();
    // The track and its edge line appear only under the pointer or during a drag, and only when
    // there is something to scroll.
    if (emphasised && HasScrollRange()) {
        graphics.SetFillColor({0.9f, 0.9f, 0.9f, 0.5f * mOpacity});
        graphics.FillRect(strip);
        graphics.SetAntiAlias(false);
        graphics.SetStrokeWidth(0.5);
        graphics.SetStrokeColor({0.6f, 0.6f, 0.6f, mOpacity});
        if (IsVertical())
            graphics.StrokeLine({strip.x, strip.y}, {strip.x, strip.Bottom()});
        else
            graphics.StrokeLine({strip.x, strip.y}, {strip.Right(), strip.y});
    }
    CoordRect thumb = GetPartRect(kThumb);
    if (thumb.IsEmpty()) return;
    const double thickness = IsVertical() ? strip.width : strip.height;
    // A strip 12 thick gets a thumb of 8, one 9 thick a thumb of 7.
    const double s = thickness > 10 ? 8 : thickness - 2;
    if (IsVertical()) {
        // Centres the thumb across the strip. With the strip at x = 4 and 12 wide, the thumb
        // starts at 6.5; the half unit puts its one-unit outline on whole units, here from 6 to 7.
        thumb.x = strip.x + strip.width / 2 - s / 2 + 0.5;
        thumb.width = s;
    } else {
        thumb.y = strip.y + strip.height / 2 - s / 2 + 0.5;
        thumb.height = s;
    }
    graphics.SetAntiAlias(true);
    // At rest the thumb has 0.6 of the current opacity; hovering or dragging brings it to the full
    // value.
    graphics.SetFillColor({0.6f, 0.6f, 0.6f, mOpacity * (emphasised ? 1.0f : 0.6f)});
    graphics.SetStrokeColor({1, 1, 1, 0.6f});
    graphics.SetStrokeWidth(1.0);
    graphics.FillRect(thumb);
    graphics.StrokeRect(thumb);
}

// Creation ------------------------------------------------------------------

OVScrollBar* CreateScrollBar(IView* owner, Quarn::OVWindowModel* window, int32_t kind) {
    // Stays null for a kind other than the two known here, so callers must test the result.
    OVScrollBar* bar = nullptr;
    if (kind == kThemedKind)
        bar = new OVThemedScrollBar(owner, window);
    else if (kind == kOverlayKind)
        bar = new OVOverlayScrollBar(owner, window);
    // The caller gets an autoreleased bar and must retain it, or add it to a view that does, to
    // keep it.
    if (bar) Viewkit::AutoReleaseView(bar);
    return bar;
}
