#include "docwindow/auxviews/CVToggleArea.h"

#include "dbcore/DBResource.h"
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
    // The area stays at the window's bottom; under overlay scroll bars it
    // also spans the window's width.
    if (IViewScroller::GetPlatformPreferredScrollerStyle() != IViewScroller::kLegacyStyle && view) {
        frame.width = view->GetFrame().width;
        SetAutoresizingMask(kWidthSizable | kMinYMargin);
    } else {
        frame.width = mContentWidth;
        SetAutoresizingMask(kMaxXMargin | kMinYMargin);
    }
    SetFrame(frame);
}

std::string CVToggleArea::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(129, 1313).ToUTF8();
}
