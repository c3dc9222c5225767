#include "docwindow/auxviews/CVToggleArea.h"

#include "ovengine/OVWindowModel.h"
#include "viewkit/IViewScroller.h"

void CVToggleArea::InitWithPositionAndSize(Quarn::CoordPoint position, Quarn::CoordSize size, bool) {
    mControlsShown = mWindow.HasStyle(kControlsStyle);
    // A local file has no connection whose security the area would show.
    mContentWidth = mControlsShown ? kControlsWidth : 0;
    SetFrame({position.x, position.y, size.width, size.height});
}

void CVToggleArea::SetWidthFromScroller(IView* view) {
    Quarn::CoordRect frame = GetFrame();
    if (IViewScroller::GetPlatformPreferredScrollerStyle() != IViewScroller::kLegacyStyle && view)
        frame.width = view->GetFrame().width;
    else
        frame.width = mContentWidth;
    SetFrame(frame);
}
