/*
 * Keeps a slide control's slides in the control's own order and answers which of them shows. The
 * control holds no pointers to its slides: GetPanels collects them from the store at each call and
 * arranges them by mSlideOrder, a list of key serials, and the index and active-panel questions
 * are answered from that result. MoveSlide rewrites the list, and WriteKindData and ReadKindData
 * carry it and the flags through a stream.
 */
#include "ovengine/DotLayoutObject.h"

#include "basekit/SwapStream.h"

#include <algorithm>
#include <istream>

namespace Quarn {

namespace {
constexpr uint8_t kDotDataVersion = 16;
} // namespace

DotLayoutObject* DotLayoutObject::Panel::GetControl(const LayoutObjectStore& store) const {
    return dynamic_cast<DotLayoutObject*>(store.Get(GetParentKey()));
}

int32_t DotLayoutObject::Panel::GetPanelIndex(const LayoutObjectStore& store) const {
    const DotLayoutObject* control = GetControl(store);
    if (!control) return -1;
    const std::vector<Panel*> panels = control->GetPanels(store);
    const auto found = std::find(panels.begin(), panels.end(), this);
    return found == panels.end() ? -1 : int32_t(found - panels.begin());
}

bool DotLayoutObject::Panel::IsActivePanel(const LayoutObjectStore& store) const {
    const DotLayoutObject* control = GetControl(store);
    if (!control) return false;
    // The store shows a control's first stored panel when none was chosen;
    // here the first is the first in the control's order.
    if (!store.GetPanelContainerVisiblePanelsMap().contains(control->GetKey().GetValue())) {
        const std::vector<Panel*> panels = control->GetPanels(store);
        return !panels.empty() && panels.front() == this;
    }
    return store.GetVisiblePanel(*control) == this;
}

bool DotLayoutObject::Panel::MakePanelActive(LayoutObjectStore& store) const {
    const DotLayoutObject* control = GetControl(store);
    return control && store.SetVisiblePanel(*control, *this);
}

std::vector<DotLayoutObject::Panel*> DotLayoutObject::GetPanels(const LayoutObjectStore& store) const {
    std::vector<Panel*> stored;
    for (LayoutObject* child : store.GetChildren(GetKey()))
        if (auto* panel = dynamic_cast<Panel*>(child)) stored.push_back(panel);
    std::vector<Panel*> ordered;
    // A serial with no slide in the store is passed over. A placed slide is nulled in stored, so a
    // serial listed twice cannot place it twice, and the last loop adds just the slides no serial
    // named. With children A, B, C and serials C, A the result is C, A, B.
    for (uint64_t serial : mSlideOrder) {
        const auto found = std::find_if(stored.begin(), stored.end(),
                                        [&](Panel* panel) { return panel && panel->GetKey().GetValue() == serial; });
        if (found == stored.end()) continue;
        ordered.push_back(*found);
        *found = nullptr;
    }
    for (Panel* panel : stored)
        if (panel) ordered.push_back(panel);
    return ordered;
}

bool DotLayoutObject::MoveSlide(const LayoutObjectStore& store, const KTAbstractKey& slide, size_t index) {
    std::vector<Panel*> panels = GetPanels(store);
    const auto found = std::find_if(panels.begin(), panels.end(),
                                    [&](Panel* panel) { return panel->GetKey() == slide; });
    if (found == panels.end() || index >= panels.size()) return false;
    Panel* moved = *found;
    // The slide leaves before it is put back, so index is its final place: moving A to 2 in A, B,
    // C, D gives B, C, A, D.
    panels.erase(found);
    panels.insert(panels.begin() + std::ptrdiff_t(index), moved);
    mSlideOrder.clear();
    for (const Panel* panel : panels) mSlideOrder.push_back(panel->GetKey().GetValue());
    return true;
}

void DotLayoutObject::WriteKindData(SwapOStream& out) const {
    out.Put(mDotFlags);
    out.Put(static_cast<uint16_t>(mSlideOrder.size()));
    for (uint64_t serial : mSlideOrder) out.Put(serial);
}

bool DotLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    // Data older than this version holds neither flags nor order, so nothing is read and the
    // current values stand.
    if (version < kDotDataVersion) return true;
    uint8_t flags = 0;
    in.Get(flags);
    uint16_t count = 0;
    in.GetCount(count, sizeof(uint64_t));
    mSlideOrder.assign(count, 0);
    for (uint64_t& serial : mSlideOrder) in.Get(serial);
    if (in->fail()) return false;
    SetDotFlags(flags);
    return true;
}

} // namespace Quarn
