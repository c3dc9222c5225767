#include "ovengine/OVStyle.h"

#include "basekit/Coord.h"
#include "basekit/SwapStream.h"

#include <cmath>
#include <istream>
#include <numbers>

namespace Quarn {

namespace {

// The states the style shows first, before those below them.
constexpr OVStyleState kStatePriority[] = {{2}, {1}, {3}, {4}};

} // namespace

bool OVStyleState::Transition::SetState(OVStyleState state, bool on) {
    if (state.value <= 0 || state.value >= 32) return false;
    const OVStyleState before = GetCurrentState();
    const uint32_t bit = 1u << state.value;
    mStates = on ? (mStates | bit) : (mStates & ~bit);
    return GetCurrentState() != before;
}

bool OVStyleState::Transition::HasState(OVStyleState state) const {
    if (state.value == 0) return true;
    return state.value > 0 && state.value < 32 && (mStates & (1u << state.value)) != 0;
}

OVStyleState OVStyleState::Transition::GetCurrentState() const {
    for (OVStyleState state : kStatePriority)
        if (HasState(state)) return state;
    return {};
}

OVStyle::Gradient OVStyle::Gradient::Linear(double angle, std::vector<GradientStop> stops) {
    Gradient gradient;
    gradient.type = kLinearGradient;
    gradient.angle = angle;
    // CSS angles run clockwise from "to top".
    const double radians = angle * std::numbers::pi / 180;
    // Rounded so that the right angles give exact edges.
    const auto snap = [](double v) { return std::round(v * 1e9) / 1e9; };
    const double dx = snap(std::sin(radians) * 50), dy = snap(-std::cos(radians) * 50);
    gradient.startX = Length::Percent(50 - dx);
    gradient.startY = Length::Percent(50 - dy);
    gradient.endX = Length::Percent(50 + dx);
    gradient.endY = Length::Percent(50 + dy);
    gradient.stops = std::move(stops);
    return gradient;
}

OVStyle::Gradient OVStyle::Gradient::Radial(std::vector<GradientStop> stops) {
    Gradient gradient;
    gradient.type = kRadialGradient;
    gradient.startX = Length::Percent(50);
    gradient.startY = Length::Percent(50);
    gradient.endX = Length::Percent(100);
    gradient.endY = Length::Percent(50);
    gradient.stops = std::move(stops);
    return gradient;
}

void OVStyle::Set(Component component, State state, Property property, Value value) {
    mValues[{component, state.value, property}] = std::move(value);
}

const OVStyle::Value* OVStyle::Find(Component component, State state, Property property) const {
    auto it = mValues.find({component, state.value, property});
    if (it == mValues.end() && state != kNormal) it = mValues.find({component, kNormal.value, property});
    return it == mValues.end() ? nullptr : &it->second;
}

const OVStyle::Value* ObjectStyle::FindValue(OVStyle::Component component, OVStyle::State state,
                                             OVStyle::Property property) const {
    if (const OVStyle::Value* own = mOwn.Find(component, state, property)) return own;
    return mThemeStyle ? mThemeStyle->Find(component, state, property) : nullptr;
}

bool ReadStoredColor(SwapIStream& in, OVStyle::Color& color) {
    for (float* channel : {&color.red, &color.green, &color.blue})
        in.GetInRange(*channel, 0.0f, 1.0f);
    return !in.GetInRange(color.alpha, -1.0f, 1.0f).fail();
}

bool ReadStoredLength(SwapIStream& in, OVStyle::Length& length) {
    in.GetInRange(length.value, -Coord::kMaximum, Coord::kMaximum);
    in.Get(length.unit);
    return !in.Get(length.autoValue).fail();
}

} // namespace Quarn
