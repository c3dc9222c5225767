/*
 * Ties a field object on a layout to a chosen field and, when asked, puts a matching label to its
 * left. SpecifyFieldForNewObject runs the dialog and passes the choice to ApplySpecifiedField,
 * which fits the repetitions to the field's definition before it stores the spec. Whether labels
 * are wanted is kept as a flag on the window, so the next new field starts with the same choice.
 */
#include "layoutmode/commands/SpecifyFieldCommand.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "definitions/SpecifyFieldDialog.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XFontMetric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

// A label ends this far left of its field, and is this much wider than its text.
constexpr double kSpecifiedLabelGap = 11, kSpecifiedLabelPadding = 9;
// The window remembers that new fields were last made without labels.
constexpr uint32_t kNoNewFieldLabelFlag = 0x10000;

// Copies only a value the source sets itself; when it has none, the target keeps what it had.
void CopyOwnValue(const LayoutObject& from, LayoutObject& to, OVStyle::Property property) {
    if (const OVStyle::Value* value = from.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, property))
        to.EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, property, *value);
}

} // namespace

// Returns the new label, or null when none was asked for, the field is not in its catalog, or the
// text object could not be added. The spec is stored on the object in each of these cases.
LayoutObject* ApplySpecifiedField(Quarn::OVFileUser& file, Quarn::OVLayout& layout, LayoutObject& field,
                                  Quarn::DBFieldSpec spec, bool createLabel, const FieldPlacementMetrics& metrics) {
    // A spec without an occurrence takes the layout's. This comes first because the catalog is
    // looked up through it.
    if (spec.GetTableAliasKey() == Quarn::KTSerialKey<9>())
        spec.Set(layout.GetTableAliasKey(), spec.GetFieldKey(), spec.GetRepetition());
    Quarn::DBFieldCatalog* catalog =
        file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(spec.GetTableAliasKey()));
    Quarn::unistring name;
    if (catalog && catalog->MemberExists(spec.GetFieldKey())) {
        const Quarn::DBField definition(*catalog, spec.GetFieldKey());
        const int32_t maximum = std::max(1, definition.GetMaxRepetitions());
        if (definition.GetDataType() == Quarn::DBField::kDataContainer)
            if (auto* box = dynamic_cast<Quarn::FieldLayoutObject*>(&field))
                box->SetDisplayType(Quarn::FieldLayoutObject::kEditBox);
        if (spec.GetRepetition() > maximum) spec.SetRepetition(uint16_t(maximum));
        const int32_t first = std::max<int32_t>(1, spec.GetRepetition());
        // At least 1, since the repetition was just limited to the maximum. With a maximum of 3, a
        // spec at 5 becomes 3, one repetition remains, and an object showing 4 is cut to 1.
        const int32_t remaining = maximum + 1 - first;
        const int32_t shown = field.GetRepetitionsShown();
        if (remaining < std::abs(shown)) field.SetRepetitionsShown(int16_t(shown < 1 ? -remaining : remaining));
        name = catalog->GetMemberName(spec.GetFieldKey());
    }
    field.SetFieldSpec(spec);
    if (!createLabel || name.empty()) return nullptr;

    const Quarn::CoordRect box = field.GetBounds();
    const double width = XFontMetric(XMetricsEmulation(), metrics.labelStyle).MeasureWidth(name) +
                         kSpecifiedLabelPadding;
    double right = double(box.x) - kSpecifiedLabelGap;
    double left = right - width;
    // A label that would start left of the layout is shifted, not narrowed: for a field at 50 and
    // a text 60 wide, -30 to 39 becomes 0 to 69.
    if (left < 0) {
        right -= left;
        left = 0;
    }
    const double top = double(box.y) + double(metrics.labelTopOffset) + 1;
    // Rounded outward to whole units, so the text never loses room.
    const double x0 = std::floor(left), y0 = std::floor(top);
    const double x1 = std::ceil(right), y1 = std::ceil(top + double(metrics.labelLineHeight) + 3);
    LayoutObject& label = layout.AddTextObject(name, {x0, y0, x1 - x0, y1 - y0});
    if (label.GetKey() == LayoutObject::kNoObjectKey) return nullptr;
    label.SetParentKey(field.GetParentKey());
    for (OVStyle::Property property : {OVStyle::kFontId, OVStyle::kFontSize, OVStyle::kTextColor})
        CopyOwnValue(field, label, property);
    label.EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextAlign, int32_t(OVStyle::kAlignRight));
    field.SetLabelKey(label.GetKey());
    return &label;
}

bool SpecifyFieldForNewObject(OVDocWindow& window, Quarn::OVLayout& layout, LayoutObject& field) {
    Quarn::DBFieldSpec spec = field.GetFieldSpec();
    bool label = !window.HasFlag(kNoNewFieldLabelFlag);
    CSpecifyFieldDialog dialog(spec, window.GetFileUser(), true, label, {}, layout.GetTableAliasKey(), false);
    // Cancelling, or closing without a field, leaves the object and the remembered label choice
    // untouched.
    if (dialog.DoModal() != IDOK || !dialog.IsFieldChosen()) return false;
    label = dialog.GetCheckBoxState();
    window.SetFlag(kNoNewFieldLabelFlag, !label);
    ApplySpecifiedField(window.GetFileUser(), layout, field, spec, label, ReadFieldPlacementMetrics(layout));
    return true;
}
