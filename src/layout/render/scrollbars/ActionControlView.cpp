#include "layout/render/scrollbars/ActionControlView.h"

void ActionControlView::InitWithPositionAndSize(Quarn::CoordPoint origin, Quarn::CoordSize size) {
    Init();
    SetFrame({origin.x, origin.y, size.width, size.height});
}

void ActionControlView::InvokeActionCallbacks(int32_t part) {
    // A callback may add another; it hears the next action, not this one.
    const auto callbacks = mCallbacks;
    for (const auto& callback : callbacks)
        callback(*this, part);
}

void ActionControlView::SetFrameFromOriginAndSize(Quarn::CoordPoint origin, Quarn::CoordSize size) {
    ResetAction();
    SetFrame({origin.x, origin.y, size.width, size.height});
}
