/*
 * Stores a popover's edge and flags in its object's record, and links popover and button both ways
 * through the parent and child keys in the store.
 */
#include "ovengine/PopoverLayoutObject.h"

#include "basekit/SwapStream.h"

#include <istream>

namespace Quarn {

namespace {
// Popovers and slide controls keep data of their own from this record version on.
constexpr uint8_t kPopoverDataVersion = 16;
} // namespace

LayoutObject* PopoverLayoutObject::GetButtonObject(const LayoutObjectStore& store) const {
    LayoutObject* parent = store.Get(GetParentKey());
    return parent && parent->GetType() == kPopoverButtonObject ? parent : nullptr;
}

void PopoverLayoutObject::WriteKindData(SwapOStream& out) const {
    // ReadKindData reads these two in the same order.
    out.Put(mEdge);
    out.Put(mPopoverFlags);
}

bool PopoverLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    // Nothing is taken from the stream here, so edge and flags keep their values.
    if (version < kPopoverDataVersion) return true;
    int32_t edge = kBottom;
    in.Get(edge);
    in.Get(mPopoverFlags);
    if (in->fail()) return false;
    // SetEdge limits the range: a stored 7 becomes kBottom.
    SetEdge(edge);
    return true;
}

PopoverLayoutObject* GetButtonPopover(const LayoutObjectStore& store, const LayoutObject& button) {
    if (button.GetType() != LayoutObject::kPopoverButtonObject) return nullptr;
    // The first popover among the children wins.
    for (LayoutObject* child : store.GetChildren(button.GetKey()))
        if (auto* popover = dynamic_cast<PopoverLayoutObject*>(child)) return popover;
    return nullptr;
}

} // namespace Quarn
