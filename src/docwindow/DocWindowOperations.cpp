#include "docwindow/DocWindowOperations.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/ScrollView.h"

#include <cmath>
#include <iterator>
#include <memory>

using Quarn::Coord;
using Quarn::DataEntryView;

namespace {

constexpr float kZoomSteps[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f};
constexpr double kMaxScaledZoom = 4.0;
// Vertical positions are the engine's fixed-point values: 16 fraction bits.
constexpr double kFixedPointUnit = 65536.0;

Coord ToFixedPoint(double value) {
    return std::round(value * kFixedPointUnit) / kFixedPointUnit;
}

} // namespace

ScrollerViewController* DocWindowOperations::GetScroller() const {
    return mWindow->GetScrollerViewController();
}

bool DocWindowOperations::IsZoomLocked() const {
    return mWindow->HasFlag(OVDocWindow::kZoomLockedFlag);
}

void DocWindowOperations::UpdateScreenScale() {
    // The zoom follows the screen's resolution only under an application
    // preference the program does not have; the screen's own DPI reaches the
    // pixels through the view host's back buffer, not through the zoom.
    const double scale = 1.0;
    if (scale == mScreenScale) return;
    mScreenScale = scale;
    if (mScreenScale * mZoom > kMaxScaledZoom) mZoom = float(std::floor(kMaxScaledZoom / mScreenScale));
    mWindow->RetainScaleFactor(mScreenScale * mZoom);
    if (ScrollerViewController* scroller = GetScroller()) scroller->ApplyScaleFactor();
    if (DocWinControllerWin32* controller = mWindow->GetWindowController()) controller->Layout(false);
    ReapplyScrollPosition();
}

float DocWindowOperations::GetMaxZoom() const {
    float largest = kZoomSteps[0];
    for (float step : kZoomSteps)
        if (step * mScreenScale <= kMaxScaledZoom + 1e-9) largest = step;
    return largest;
}

void DocWindowOperations::ZoomIn() {
    if (IsZoomLocked() || mWindow->GetScaleFactor() >= kMaxScaledZoom) return;
    for (float step : kZoomSteps) {
        if (step > mZoom + 1e-6f && step <= GetMaxZoom()) {
            SetZoom(step);
            return;
        }
    }
}

void DocWindowOperations::ZoomOut() {
    if (IsZoomLocked()) return;
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < mZoom - 1e-6f) {
            SetZoom(*it);
            return;
        }
    }
}

void DocWindowOperations::ToggleZoom() {
    if (IsZoomLocked()) return;
    if (mZoom == 1.0f) {
        SetZoom(mPreviousZoom);
        return;
    }
    mPreviousZoom = mZoom;
    SetZoom(1.0f);
}

void DocWindowOperations::SetZoom(float factor) {
    if (factor == 0) factor = mZoom != 1.0f ? 1.0f : mPreviousZoom;
    if (mScreenScale * factor > kMaxScaledZoom) factor = float(std::floor(kMaxScaledZoom / mScreenScale));
    if (factor == mZoom) {
        RefreshScroller();
        return;
    }
    // The entered field is left with what was typed in it: a zoom never
    // throws away the user's text.
    if (Quarn::ActiveObjectBase* active = mWindow->Quarn::OVWindowModel::GetActiveObject();
        active && active->IsActive()) {
        const Quarn::DBError error = active->Exit(true);
        if (error.GetError() == Quarn::ActiveObjectBase::kTriggerTookEvent) {
            if (ScriptRuntime* runtime = GetScriptRuntime())
                runtime->CaptureTriggerAction(std::make_unique<ScaleToTrigger>(factor), false);
            return;
        }
        if (error.IsError()) return;
    }
    mWindow->RetainScaleFactor(factor);
    if (factor != 1.0f) mPreviousZoom = factor;
    ApplyZoom(factor);
    mWindow->GetRefreshCoordinator().RequestFullRefresh();
}

void DocWindowOperations::ApplyZoom(float factor) {
    if (factor == mZoom) return;
    mZoom = factor;
    mWindow->RetainScaleFactor(mScreenScale * factor);
    RefreshScroller();
    if (ScrollerViewController* scroller = GetScroller()) scroller->ApplyScaleFactor();
    // What the window shows, counted in layout units, changed with the zoom:
    // objects anchored to the window's edges are placed again.
    if (mWindow->GetUserMode() != DataEntryView::kPreviewMode) mWindow->SetNeedsAutoresize();
}

void DocWindowOperations::ReapplyZoomAndScroll() {
    const double scale = mWindow->GetScaleFactor() > 0 ? mWindow->GetScaleFactor() : 1.0;
    const ScrollerViewController* scroller = GetScroller();
    const double x = scroller ? std::trunc(scroller->GetHorizontalScrollPosition()) : 0.0;
    const int32_t newX = int32_t(std::trunc(std::trunc(x / scale) * mZoom));
    const Coord newY = ToFixedPoint(DocWindowGetScrollY() / scale * mZoom);
    const bool held = mWindow->HasTriggerFlag(Quarn::OVWindowModel::kTriggersHeld);
    mWindow->SetTriggerFlags(Quarn::OVWindowModel::kTriggersHeld);
    if (DocWinControllerWin32* controller = mWindow->GetWindowController()) controller->Layout(false);
    ReapplyScrollPosition(newX, newY);
    if (DocViewController* documentController = mWindow->GetDocViewController()) {
        documentController->SetNeedsUpdate(1);
        if (mWindow->GetUserMode() == DataEntryView::kLayoutMode) documentController->UpdateIfNeeded();
    }
    if (!held) mWindow->ClearTriggerFlags(Quarn::OVWindowModel::kTriggersHeld);
}

void DocWindowOperations::ScrollByKinds(int32_t horizontal, int32_t vertical, int32_t multiplier) {
    mLineStep = kLineStep * multiplier;
    if (horizontal != kNoScroll) ScrollBy(int32_t(StepDistance(horizontal, true)), 0);
    if (vertical == kToStart || vertical == kToEnd) {
        // To either end of the document goes back to its left edge as well.
        const ScrollerViewController* scroller = GetScroller();
        const double back =
            scroller ? double(scroller->GetHorizontalScrollMinimum() - scroller->GetHorizontalScrollMaximum())
                     : 0.0;
        ScrollBy(int32_t(back), StepDistance(vertical, false));
    } else if (vertical != kNoScroll) {
        ScrollBy(0, StepDistance(vertical, false));
    }
    mLineStep = kLineStep;
}

Coord DocWindowOperations::StepDistance(int32_t kind, bool horizontal) const {
    const ScrollerViewController* scroller = GetScroller();
    if (!scroller) return 0;
    const double extent =
        horizontal ? double(scroller->GetHorizontalScrollMaximum() - scroller->GetHorizontalScrollMinimum())
                   : double(GetVerticalScrollMaximum() - GetVerticalScrollMinimum());
    switch (kind) {
    case kToStart:
        return -extent;
    case kToEnd:
        return extent;
    case kLineBack:
        return -mLineStep;
    case kLineForward:
        return mLineStep;
    case kPageBack:
        return -GetPageExtent(horizontal);
    case kPageForward:
        return GetPageExtent(horizontal);
    default:
        return 0;
    }
}

void DocWindowOperations::ScrollBy(int32_t dx, Coord dy) {
    if (dx != 0) SetScrollX(DocWindowGetScrollX() + dx);
    if (dy != 0) SetScrollY(DocWindowGetScrollY() + dy);
}

int32_t DocWindowOperations::DocWindowGetScrollX() const {
    const ScrollerViewController* scroller = GetScroller();
    return scroller ? int32_t(std::trunc(scroller->GetHorizontalScrollPosition())) : 0;
}

Coord DocWindowOperations::DocWindowGetScrollY() const {
    const ScrollerViewController* scroller = GetScroller();
    return scroller ? scroller->GetVerticalScrollPosition() : Coord{0};
}

Coord DocWindowOperations::GetVerticalScrollMaximum() const {
    const ScrollerViewController* scroller = GetScroller();
    return scroller ? scroller->GetVerticalScrollMaximum() : Coord{0};
}

Coord DocWindowOperations::GetVerticalScrollMinimum() const {
    const ScrollerViewController* scroller = GetScroller();
    return scroller ? scroller->GetVerticalScrollMinimum() : Coord{0};
}

int16_t DocWindowOperations::GetPageExtent(bool horizontal) const {
    // In the scroll view's units: a page is what the window shows at any zoom.
    const ScrollerViewController* scroller = GetScroller();
    const Quarn::CoordRect bounds = scroller ? scroller->GetScrollableBounds() : Quarn::CoordRect{};
    return int16_t(horizontal ? bounds.width : bounds.height);
}

void DocWindowOperations::SetScrollX(Coord x) {
    if (ScrollerViewController* scroller = GetScroller()) scroller->SetHorizontalScrollPosition(float(x));
}

void DocWindowOperations::SetScrollY(Coord y) {
    if (ScrollerViewController* scroller = GetScroller()) scroller->SetVerticalScrollPosition(y);
}

void DocWindowOperations::RefreshScroller() {
    ScrollerViewController* scroller = GetScroller();
    if (!scroller) return;
    scroller->UpdateDocumentBounds();
    if (ScrollView* scrollView = scroller->GetScrollView()) scrollView->NeedsDisplay(false);
}

void DocWindowOperations::ReapplyScrollPosition(std::optional<int32_t> x, std::optional<Coord> y) {
    if (mWindow->GetUserMode() != DataEntryView::kPreviewMode) mWindow->SetNeedsAutoresize();
    ScrollerViewController* scroller = GetScroller();
    if (!scroller) return;
    scroller->UpdateDocumentBounds();
    const double newX = x ? double(*x) : std::trunc(double(scroller->GetHorizontalScrollPosition()));
    const Coord newY = y ? ToFixedPoint(*y) : DocWindowGetScrollY();
    scroller->SetHorizontalScrollPosition(float(newX));
    scroller->SetVerticalScrollPosition(newY);
}

bool DocWindowOperations::HandleKey(const ViewEvent&) {
    // Preview's page keys come with printing and preview.
    return false;
}

void ScaleToTrigger::PerformAction(Quarn::OVWindowModel& window) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window)) document->GetOperations().SetZoom(mFactor);
}
