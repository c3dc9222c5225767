/*
 * Carries a field selection across a rebuild of the layout's objects: save from the old objects,
 * then restore onto the new ones.
 */
#include "ovengine/SelectedFieldList.h"

#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"

#include <algorithm>

namespace Quarn {

void SelectedFieldList::SaveSelection(const OVLayout& layout, const KTAbstractKey& objectKey) {
    const LayoutObject* object = layout.GetObjectStore().Get(objectKey);
    // Unknown keys and objects that are not fields are ignored.
    if (!object || object->GetType() != LayoutObject::kFieldObject) return;
    if (!Contains(object->GetFieldSpec())) mFields.push_back(object->GetFieldSpec());
}

void SelectedFieldList::ClearSelection(const DBFieldSpec& field) {
    std::erase(mFields, field);
}

bool SelectedFieldList::Contains(const DBFieldSpec& field) const {
    return std::ranges::find(mFields, field) != mFields.end();
}

void SelectedFieldList::RestoreSelection(OVLayout& layout) const {
    const int32_t body = layout.GetPartList().FindPart(LayoutPart::kBodyPart);
    for (const auto& object : layout.GetObjectStore()) {
        if (object->GetType() != LayoutObject::kFieldObject || layout.FindPart(*object) != body) continue;
        // Passes false for unlisted fields too, so an earlier selection in the body is cleared;
        // objects in other parts keep theirs.
        object->Select(Contains(object->GetFieldSpec()));
    }
}

} // namespace Quarn
