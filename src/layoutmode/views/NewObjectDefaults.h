#pragma once

#include <cstdint>

class OVDocWindow;

namespace Quarn {
class LayoutObject;
class OVLayout;
} // namespace Quarn

/// What layout mode starts a new object of each kind with, from the window's
/// settings for new objects: the text style of anything that shows a text,
/// a field's options, a portal's occurrence, the alignment of tabs, an
/// external object's kind and flags (from the tool that drew it: the chart
/// or the web viewer tool), the glyph size of a button, and the objects a
/// container needs to be of use at once: the first panel of a tab control,
/// the three panels of a slide control and the three segments of a button
/// bar. The object must be in the layout's store already (its children are
/// added there); its bounds end in whole points.
void GiveNewObjectDefaults(OVDocWindow& window, Quarn::OVLayout& layout, Quarn::LayoutObject& object,
                           int32_t tool);

/// Gives the panels of a new control its bounds and a new bar's segments
/// equal shares of it, as the object is drawn larger.
void FitNewObjectChildren(Quarn::OVLayout& layout, const Quarn::LayoutObject& object);
