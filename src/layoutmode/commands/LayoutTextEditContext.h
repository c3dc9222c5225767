#pragma once

#include "ovengine/OVStyle.h"

namespace Quarn {
class LayoutObject;
class OVLayout;
} // namespace Quarn

/// Binds one text object of a layout to its flowed text for one operation:
/// works out the bounds the text needs and gives them to the object. Text is
/// not flowed in layout mode yet, so the object keeps the bounds it has.
class LayoutTextEditContext {
public:
    LayoutTextEditContext(Quarn::OVLayout& layout, Quarn::LayoutObject& object, Quarn::OVStyle::State state)
        : mLayout(layout), mObject(object), mState(state) {}

    /// Gives the object the bounds its text needs. False: the bounds were
    /// not worked out, and the object is left as it was.
    bool ApplyBounds(bool growFrame, bool useVerticalAlignment, bool keepInLayout, bool button);

private:
    Quarn::OVLayout& mLayout;
    Quarn::LayoutObject& mObject;
    Quarn::OVStyle::State mState;
};
