#pragma once

#include "win/WinUser.h"

#include <functional>

namespace Quarn {
class OVWindowModel;
}

/// Calls the action for the window model of every window of the platform window
/// list, from the first eligible one on, hidden windows included.
void ForEachEligibleWindowModel(const std::function<void(Quarn::OVWindowModel&)>& action);
/// The window model of the active MDI child when that child is visible; else none.
Quarn::OVWindowModel* GetVisibleActiveChildModel();

class CMDIFrameWnd;
class CMDIChildWnd;
/// The MDI child of the frame whose window id is `id`; none when there is none.
CMDIChildWnd* FindMDIChildById(CMDIFrameWnd& frame, UINT id);
/// When the child is a document frame whose window shows a card window, shows
/// that card window and brings it to the front. True when it did.
bool ShowCardWindowOf(CMDIChildWnd& child);

/// The front window's model: the topmost visible document window; none without one.
Quarn::OVWindowModel* GetFrontWindowModel();
/// The platform window of a document window's model; none for other models.
HWND GetPlatformWindowOf(Quarn::OVWindowModel* window);
