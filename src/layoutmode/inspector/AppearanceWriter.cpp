#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/Props.h"

#include "ovengine/LayoutObject.h"

#include <cmath>

using Quarn::OVStyle;

bool WriteAppearanceProp(const Prop& prop, OVStyle& style, OVStyle::Component component, OVStyle::State state) {
    if (prop.Key() != PropKeys::FillColor) return false;
    const OVStyle::Color& color = prop.GetColor();
    for (float channel : {color.red, color.green, color.blue, color.alpha})
        if (!std::isfinite(channel)) return false;
    const OVStyle::Value* had = style.Find(component, state, OVStyle::kBackgroundColor);
    if (had && *had == OVStyle::Value(color)) return false;
    style.Set(component, state, OVStyle::kBackgroundColor, color);
    return true;
}

PropFormatter::Result PropObjectFormatter::FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                                                 Quarn::OVWindowModel* window) {
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, &object, false);
    if (!WriteAppearanceProp(prop, object.EditOwnStyle(), target.component, target.state))
        return Result::NotHandled();
    return Result::Written();
}

PropFormatter::Result PropObjectFormatter::FormatStyle(const Prop& prop, Quarn::LayoutObject*,
                                                      Quarn::ObjectStyle& style, const Quarn::CoordRect&,
                                                      Quarn::OVWindowModel* window) {
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, nullptr, false);
    return WriteAppearanceProp(prop, style.GetOwnStyle(), target.component, target.state) ? Result::Written()
                                                                                          : Result::NotHandled();
}
