#include "docwindow/OVDocWindow.h"

// The proxy face of the document window. Operations whose work belongs to
// controllers not built yet answer neutrally here.

void OVDocWindow::GetScrollableViewBounds(Quarn::CoordRect& bounds) const {
    bounds = {};
}
void OVDocWindow::ScrollBy(int32_t, Quarn::Coord) {}
void OVDocWindow::SetScrollX(Quarn::Coord) {}
void OVDocWindow::SetScrollY(Quarn::Coord) {}
void OVDocWindow::GetContentSize(Quarn::Coord& width, Quarn::Coord& height, bool, bool) const {
    width = height = 0;
}
bool OVDocWindow::BeginUserAction() {
    return true;
}
void OVDocWindow::RelayoutWindow() {
    if (mController) RefreshWindowLayout();
}
void OVDocWindow::OnActivate(bool) {}
bool OVDocWindow::CanUserAct() const {
    return true;
}
bool OVDocWindow::OnKeyDown(const ViewEvent&) {
    return false;
}
bool OVDocWindow::IsViewUpdateSuspended() const {
    return false;
}
void OVDocWindow::IndicateNotIdle() {}
void OVDocWindow::PerformCommand(uint32_t) {}
int32_t OVDocWindow::GetCoreUserMode() const {
    return GetUserMode();
}
Quarn::CoordSize OVDocWindow::GetLayoutSize() const {
    return {};
}
ZoomState OVDocWindow::GetZoomState() const {
    return {};
}
float OVDocWindow::GetMaxZoom() const {
    return 4.0f;
}
void OVDocWindow::GetModeName(Quarn::unistring& name) const {
    name.clear();
}
void OVDocWindow::ToggleStatusArea() {}
void OVDocWindow::ZoomIn() {}
void OVDocWindow::ZoomOut() {}
void OVDocWindow::ToggleZoom() {}
bool OVDocWindow::IsStatusAreaVisible() const {
    return false;
}
bool OVDocWindow::IsTriggerAutoPaused() const {
    return false;
}
bool OVDocWindow::IsFormattingBarVisible() const {
    return false;
}
bool OVDocWindow::AreLayoutRulersShown() const {
    return false;
}
bool OVDocWindow::AreRulersShown() const {
    return false;
}
Quarn::Coord OVDocWindow::GetGutterWidth() const {
    return 0;
}
int32_t OVDocWindow::ShowContextMenu(Quarn::CoordPoint) {
    return 0;
}
void OVDocWindow::OnRightMouseRequest(const ViewEvent&, int32_t, bool) {}
bool OVDocWindow::HasActiveText() const {
    return false;
}
void OVDocWindow::OnScrollWheel(Quarn::CoordPoint, double, double, int32_t, bool, int32_t) {}
void OVDocWindow::ForwardToActiveObject(bool, bool) {}
void OVDocWindow::SetZoom(float) {}
void OVDocWindow::CompleteInputComposition() {}
bool OVDocWindow::HandleTextInputKey(const ViewEvent&) {
    return false;
}
bool OVDocWindow::UsesInlineInput() const {
    return true;
}
bool OVDocWindow::IsTextFieldActive() const {
    return false;
}
void OVDocWindow::BeginComposition() {}
bool OVDocWindow::EndComposition() {
    return false;
}
int32_t OVDocWindow::GetActiveObjectKind() const {
    return 0;
}
int32_t OVDocWindow::GetText(Quarn::unistring& text, int32_t, int32_t) const {
    text.clear();
    return 0;
}
void OVDocWindow::GetSelection(int32_t& start, int32_t& end) const {
    start = end = 0;
}
void OVDocWindow::InsertText(const TextInput&) {}
void OVDocWindow::UpdateComposition(const TextComposition&) {}
