#pragma once

class OVDocWindow;

namespace Quarn {
class ExternalLayoutObject;
class OVLayout;
} // namespace Quarn

/// The set-up of a web viewer or a chart just drawn with its layout tool:
/// the calculation editor asks, in the layout's occurrence, for what the
/// object shows. A web viewer takes the formula as its address; a chart,
/// drawn as bars, as its categories, each bar counting the records of one
/// value. True when the object got its formula; false when the editor was
/// cancelled or left empty, and the caller takes the object away again. Any
/// other external object needs nothing and answers true.
bool RunExternalObjectSetup(OVDocWindow& window, Quarn::OVLayout& layout, Quarn::ExternalLayoutObject& object);

/// The selected chart (or web viewer) of the window's layout, the first of
/// them when there are several; none without one.
Quarn::ExternalLayoutObject* FindSelectedExternalObject(OVDocWindow& window, bool chart);
/// Chart Setup... (`chart`) or Web Viewer Setup... of the context menu: the
/// selected object's set-up again, its formula offered to be changed, as one
/// step to undo. A locked object is refused with 3312; Cancel, or the formula
/// left as it was, leaves no step. True when the object changed.
bool RunSelectedExternalObjectSetup(OVDocWindow& window, bool chart);
