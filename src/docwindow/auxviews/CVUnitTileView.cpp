/*
 * Draws a small tile that names the current ruler unit and turns clicks into calls on its
 * controller. Init creates the label and must run before a unit's name can appear, though
 * SetRulerUnit may be called earlier because it stores the unit first. The tile does not pick the
 * next unit itself: a completed left click or an automation invoke calls CycleUnits, and the name
 * changes when SetRulerUnit is called. mTracking marks a left press in progress, while mPressed
 * controls the shading.
 */
#include "docwindow/auxviews/CVUnitTileView.h"

#include "basekit/RefCountedObj.h"
#include "dbcore/DBResource.h"
#include "docwindow/auxviews/UnitTileViewController.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/TextView.h"
#include "viewkit/IGraphics.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

namespace {

constexpr igColor kTileBackground{0.796f, 0.796f, 0.796f, 1};
constexpr igColor kTilePressed{0, 0, 0, 0.5f};
constexpr igColor kTileBorder{0.6235f, 0.6235f, 0.6235f, 1};
constexpr int32_t kTileTitle = 1314;
constexpr int32_t kTileInchesName = 1250;
constexpr int32_t kTileCentimetersName = 1251;
constexpr int32_t kTilePointsName = 1252;

} // namespace

CVUnitTileView::CVUnitTileView(Quarn::OVWindowModel& window) : mWindow(window) {}

CVUnitTileView::~CVUnitTileView() {
    // Gives back the reference taken by RetainView in Init, after cutting the label's link to its
    // owner.
    if (mLabelView) {
        mLabelView->DetachOwner();
        mLabelView->Release();
    }
}

void CVUnitTileView::Init(const XCharStyle& style) {
    auto* provider = dynamic_cast<ITextReferenceIGraphicsProvider*>(&mWindow);
    mLabelView = new TextView(nullptr, &mWindow, provider, true);
    // Autorelease takes over the reference from `new`, and the retain adds one that belongs to the
    // tile until its destructor.
    Viewkit::AutoReleaseView(mLabelView);
    Viewkit::RetainView(mLabelView);
    mLabelView->Init(nullptr);
    mLabelView->SetFrame(GetBounds());
    if (XText* text = mLabelView->GetText()) {
        text->SetDefaultCharStyle(style);
        text->SetAlignment(XText::kAlignCenter);
        text->SetVerticalJustification(1);
    }
    AddChild(mLabelView);
    // Repeats the stored unit now that there is a label to show it.
    SetRulerUnit(mUnit);
}

Quarn::unistring CVUnitTileView::UnitName(int32_t unit) {
    // A value that is neither inches nor centimetres is named as points.
    const int32_t name = unit == kInches ? kTileInchesName : unit == kCentimeters ? kTileCentimetersName : kTilePointsName;
    return Quarn::DBResource::GetResourceString(kStringsGroup, name);
}

void CVUnitTileView::SetRulerUnit(int32_t unit) {
    mUnit = unit;
    mLabel = UnitName(unit);
    if (!mLabelView) return;
    mLabelView->SetTextContent(mLabel);
    mLabelView->TextChanged(mLabelView->GetText(), true);
    mLabelView->NeedsDisplay(true);
}

void CVUnitTileView::SetFrame(const Quarn::CoordRect& frame) {
    CVBasic::SetFrame(frame);
    if (mLabelView) mLabelView->SetFrame(GetBounds());
}

void CVUnitTileView::DrawView(IGraphics& graphics, const Quarn::CoordRect&) {
    const Quarn::CoordRect bounds = GetBounds();
    graphics.SaveState();
    // The border is what remains visible of a full fill after the inside, inset by 1, is painted
    // over it. The pressed colour is half-transparent black, so it darkens this grey from about
    // 0.62 to 0.31.
    graphics.SetFillColor(kTileBorder);
    graphics.FillRect(bounds);
    graphics.SetFillColor(mPressed ? kTilePressed : kTileBackground);
    graphics.FillRect(bounds.Inset(1, 1));
    graphics.RestoreState();
}

IView* CVUnitTileView::HitTest(Quarn::CoordPoint point) {
    // The label takes no click: the whole tile answers.
    return IsVisible() && GetBounds().Contains(point) ? this : nullptr;
}

void CVUnitTileView::SetPressed(bool pressed) {
    if (pressed == mPressed) return;
    mPressed = pressed;
    NeedsDisplay(true);
}

bool CVUnitTileView::OnMouseDown(const ViewEvent& event) {
    SetPressed(true);
    if (event.button == ViewEvent::kLeftButton) {
        // A left press just starts tracking; the unit changes on release, so dragging off the tile
        // cancels the click.
        mTracking = true;
        return true;
    }
    if (event.button == ViewEvent::kRightButton && mController) {
        // The menu may lead to the tile being dropped, and SetPressed still runs afterwards. The
        // shade stays until ShowRulerMenu returns.
        Quarn::RefCountedObjPtr<IView> hold(this);
        mController->ShowRulerMenu(ConvertPointToView(event.location, nullptr));
    }
    SetPressed(false);
    return true;
}

bool CVUnitTileView::OnMouseDrag(const ViewEvent& event) {
    if (mTracking) SetPressed(GetBounds().Contains(event.location));
    return true;
}

bool CVUnitTileView::OnMouseUp(const ViewEvent& event) {
    if (!mTracking) return true;
    Quarn::RefCountedObjPtr<IView> hold(this);
    // Cleared before CycleUnits, so a drag or release arriving during that call is not taken as
    // part of this click.
    mTracking = false;
    if (GetBounds().Contains(event.location) && mController) mController->CycleUnits();
    SetPressed(false);
    return true;
}

std::string CVUnitTileView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    const Quarn::unistring title =
        Quarn::DBResource::GetResourceString(kStringsGroup, kTileTitle) + u" - " + UnitName(mUnit);
    return title.ToUTF8();
}

bool CVUnitTileView::Automation_Invoke() {
    // Keeps the tile alive through CycleUnits for the notification that follows.
    Quarn::RefCountedObjPtr<IView> hold(this);
    if (mController) mController->CycleUnits();
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kInvokedEvent);
    return true;
}
