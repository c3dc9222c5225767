#pragma once

#include "layoutmode/commands/LayoutFieldPlacer.h"

class OVDocWindow;

namespace Quarn {
class DBFieldSpec;
class LayoutObject;
class OVFileUser;
class OVLayout;
} // namespace Quarn

/// Gives the field object the field chosen for it. A container field shows as
/// an edit box; a repetition beyond the field's last is its last, and the
/// object shows no more repetitions than remain from it. With `createLabel`
/// a text of the field's name is put to the field's left, right-aligned on
/// its baseline (moved right when it would start left of the layout), in the
/// field's container, and becomes the field's label. The new label, or none.
Quarn::LayoutObject* ApplySpecifiedField(Quarn::OVFileUser& file, Quarn::OVLayout& layout, Quarn::LayoutObject& field,
                                         Quarn::DBFieldSpec spec, bool createLabel,
                                         const FieldPlacementMetrics& metrics);

/// A field object just drawn asks which field it shows (Specify Field, with
/// the create-label choice the window remembers). True when one was chosen
/// and given to it; false when the dialog was cancelled or chose none: the
/// caller takes the object out again.
bool SpecifyFieldForNewObject(OVDocWindow& window, Quarn::OVLayout& layout, Quarn::LayoutObject& field);
