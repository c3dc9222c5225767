/*
 * Sits between a window's toggle area and the window: modes, visibility and refreshes go down to
 * the area, while zoom, lock and menu calls go up to the window. The area is the base class's
 * view, so one pointer serves both the inherited geometry and the calls made here, and those calls
 * do nothing when it is null. The constructor registers this object as the area's delegate and the
 * destructor withdraws it, so the area must outlive the controller unless the view is cleared
 * first.
 */
#include "docwindow/controllers/ToggleViewController.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/CVToggleArea.h"
#include "platkit/XResource.h"
#include "win/AfxApp.h"
#include "win/AfxWnd.h"
#include "win/WinMenu.h"

#include <cmath>

namespace {

// Texts of the mode names, by user mode.
constexpr int32_t kModeNameGroup = 329;
// Indexed by the user mode itself, so the order matters. Its size is also the upper bound that
// GetModeTitle and ShowModeMenu accept.
constexpr int32_t kModeNames[] = {677, 678, 679, 680};

} // namespace

ToggleViewController::ToggleViewController(OVDocWindow& window, CVToggleArea* toggleArea)
    : XViewController(toggleArea), mWindow(window) {
    if (toggleArea) toggleArea->SetDelegate(this);
}

ToggleViewController::~ToggleViewController() {
    if (CVToggleArea* area = GetToggleArea()) area->SetDelegate(nullptr);
}

CVToggleArea* ToggleViewController::GetToggleArea() const {
    // The cast is unchecked: SetView accepts any view, but this controller may hold only a toggle
    // area or null.
    return static_cast<CVToggleArea*>(GetView());
}

void ToggleViewController::HideToggleArea(bool hide) {
    if (CVToggleArea* area = GetToggleArea()) area->HideIf(hide);
}

void ToggleViewController::EnableModePopup(bool enable) {
    if (CVToggleArea* area = GetToggleArea()) area->SetModePopupEnabled(enable);
}

void ToggleViewController::SetUserMode(int32_t mode) {
    // The first mode passes because mLastMode starts at kNoMode. Mode 2 handed twice reaches the
    // area once.
    if (mode == mLastMode) return;
    mLastMode = mode;
    if (CVToggleArea* area = GetToggleArea()) area->OnModeChanged(mode);
}

void ToggleViewController::Refresh() {
    if (CVToggleArea* area = GetToggleArea()) area->RefreshZoomControls();
}

void ToggleViewController::UpdateSecurityIndicator() {
    if (CVToggleArea* area = GetToggleArea()) area->UpdateSecurityIndicator();
}

Quarn::Coord ToggleViewController::GetToggleAreaWidth() const {
    const CVToggleArea* area = GetToggleArea();
    // A hidden area counts as 0 wide, so a caller needs no visibility check of its own.
    return area && area->IsVisible() ? area->GetFrame().width : Quarn::Coord{0};
}

double ToggleViewController::GetScaleFactor() const {
    return mWindow.GetScaleFactor();
}

float ToggleViewController::GetZoom() const {
    return mWindow.GetZoomState().zoom;
}

float ToggleViewController::GetMinZoom() const {
    return mWindow.GetMinZoom();
}

float ToggleViewController::GetMaxZoom() const {
    return mWindow.GetMaxZoom();
}

void ToggleViewController::ZoomIn() {
    mWindow.ZoomIn();
}

void ToggleViewController::ZoomOut() {
    mWindow.ZoomOut();
}

void ToggleViewController::ToggleZoom() {
    mWindow.ToggleZoom();
}

bool ToggleViewController::IsZoomLocked() const {
    return mWindow.IsZoomLocked();
}

bool ToggleViewController::IsStatusLocked() const {
    return mWindow.IsStatusLocked();
}

void ToggleViewController::ToggleStatusArea() {
    mWindow.ToggleStatusArea();
}

void ToggleViewController::TogglePartLabels() {
    mWindow.TogglePartLabels();
}

void ToggleViewController::GetModeTitle(Quarn::unistring& title) const {
    const int32_t mode = mWindow.GetUserMode();
    // Modes 0 to 3 have names; a mode such as 4 returns here with the title untouched.
    if (mode < 0 || mode >= int32_t(std::size(kModeNames))) return;
    title = XGetResString(kModeNameGroup, kModeNames[mode]);
}

void ToggleViewController::ShowModeMenu(const Quarn::CoordRect& rect) {
    // Only the four modes a user chooses have a place in the menu.
    const int32_t mode = mWindow.GetUserMode();
    if (mode < 0 || mode >= int32_t(std::size(kModeNames))) return;
    HMENU menu = mWindow.GetModeMenu();
    CWnd* main = AfxGetMainWnd();
    if (!menu || !main) return;
    const Quarn::CoordRect screen = GetScreenBoundingRectFromLocal(rect);
    // Rounds outward so that the whole pixels cover the rectangle: edges at 10.4 and 20.2 become
    // 10 and 21. The menu opens at the left top corner.
    const RECT area{LONG(std::floor(double(screen.x))), LONG(std::floor(double(screen.y))),
                    LONG(std::ceil(double(screen.Right()))), LONG(std::ceil(double(screen.Bottom())))};
    // The main frame carries the chosen mode's command out, as it does the View menu's.
    ::TrackPopupMenu(menu, TPM_LEFTALIGN, area.left, area.top, 0, main->GetSafeHwnd(), &area);
}
