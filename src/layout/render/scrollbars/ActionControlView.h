#pragma once

#include "basekit/Coord.h"
#include "viewkit/BaseView.h"

#include <cstdint>
#include <functional>
#include <vector>

/// A control that tells its owners when the user acts on it: each registered
/// callback hears the control and the number of the part acted on, in the
/// order registered.
class ActionControlView : public BaseBackedView {
public:
    using ActionCallback = std::function<void(ActionControlView& control, int32_t part)>;

    /// Puts the control into its starting state.
    virtual void Init() {}
    virtual void InitWithPositionAndSize(Quarn::CoordPoint origin, Quarn::CoordSize size);

    void AddActionCallback(ActionCallback callback) { mCallbacks.push_back(std::move(callback)); }

    /// Which part of the control is being pressed; 0 while none is.
    int32_t GetActionState() const { return mActionState; }
    void SetActionState(int32_t state) { mActionState = state; }
    void ResetAction() { mActionState = 0; }
    /// Places the control anew, ending any press on it.
    void SetFrameFromOriginAndSize(Quarn::CoordPoint origin, Quarn::CoordSize size);

protected:
    void InvokeActionCallbacks(int32_t part);

private:
    std::vector<ActionCallback> mCallbacks;
    int32_t mActionState{0};
};
