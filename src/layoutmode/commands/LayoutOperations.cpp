#include "layoutmode/commands/LayoutOperations.h"

#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <optional>
#include <array>
#include <set>
#include <vector>

using Quarn::DBError;

namespace {
constexpr int32_t kNothingDone = 1;
} // namespace

bool AlignDistributeSelection(OVDocWindow&, int32_t, int32_t) {
    return false;
}
void ApplyDefaultStyle(OVDocWindow&) {}
bool ApplyNamedStyle(OVDocWindow&, uint32_t) {
    return false;
}
DBError RevertLocalStyles(OVDocWindow&, int32_t) {
    return DBError(kNothingDone);
}
DBError RedefineStyleFromSelection(OVDocWindow&) {
    return DBError(kNothingDone);
}
DBError DeleteStyleOfSelection(OVDocWindow&) {
    return DBError(kNothingDone);
}
DBError RevertThemeChanges(OVDocWindow&) {
    return DBError(kNothingDone);
}
DBError SaveStyleChangesToTheme(OVDocWindow&) {
    return DBError(kNothingDone);
}
namespace {

/// The style copied last, for every window of the program; none before the first copy.
std::optional<Quarn::OVStyle>& CopiedObjectStyle() {
    static std::optional<Quarn::OVStyle> style;
    return style;
}

std::vector<Quarn::LayoutObject*> SelectedObjects(OVDocWindow& window) {
    std::vector<Quarn::LayoutObject*> selected;
    if (Quarn::OVLayout* layout = window.GetLayout())
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) selected.push_back(object.get());
    return selected;
}

} // namespace

// What an object keeps of its own over its theme is its style: that is what
// is copied, state and all.
DBError CopyObjectStyle(OVDocWindow& window, bool) {
    const std::vector<Quarn::LayoutObject*> selected = SelectedObjects(window);
    if (selected.size() != 1) return DBError(kNothingDone);
    CopiedObjectStyle() = selected.front()->GetOwnStyle();
    return {};
}

DBError PasteObjectStyle(OVDocWindow& window, bool) {
    const std::optional<Quarn::OVStyle>& copied = CopiedObjectStyle();
    const std::vector<Quarn::LayoutObject*> selected = SelectedObjects(window);
    if (!copied || selected.empty()) return DBError(kNothingDone);
    LayoutObjectRenderProxyManager* proxies = window.GetRenderProxyManager();
    for (Quarn::LayoutObject* object : selected) {
        // A locked object keeps its look as it keeps its place.
        if (object->IsLocked()) continue;
        object->EditOwnStyle() = *copied;
        if (proxies) proxies->RestyleObject(object->GetKey(), true);
    }
    return {};
}

bool HasCopiedObjectStyle() {
    return CopiedObjectStyle().has_value();
}
namespace {

using Quarn::LayoutObject;
using Quarn::LayoutObjectStore;

bool IsSegment(const LayoutObjectStore& store, const LayoutObject& object) {
    const LayoutObject* parent = store.Get(object.GetParentKey());
    return parent && parent->GetType() == LayoutObject::kButtonBarObject;
}

// The object and every object that lies in it, however deep.
void CollectWithContents(const LayoutObjectStore& store, const LayoutObject& object, std::set<uint64_t>& keys,
                         std::vector<const LayoutObject*>& out) {
    if (!keys.insert(object.GetKey().GetValue()).second) return;
    out.push_back(&object);
    for (const LayoutObject* child : store.GetChildren(object.GetKey()))
        CollectWithContents(store, *child, keys, out);
}

} // namespace

bool DeleteSelection(OVDocWindow& window, bool askFirst) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return false;
    LayoutObjectStore& store = layout->GetObjectStore();
    // Selected objects, less popovers (they go with their buttons) and
    // segments of button bars (they go with their bar), less locked ones.
    std::vector<const LayoutObject*> chosen;
    for (const auto& object : store) {
        if (!object->IsSelected() || object->IsLocked() || object->GetType() == LayoutObject::kPopoverObject ||
            IsSegment(store, *object))
            continue;
        // A panel goes with its whole control.
        const LayoutObject* parent = store.Get(object->GetParentKey());
        const bool panel = object->GetType() == LayoutObject::kTabPanelObject ||
                           object->GetType() == LayoutObject::kSlidePanelObject;
        chosen.push_back(panel && parent ? parent : object.get());
    }
    std::set<uint64_t> keys;
    std::vector<const LayoutObject*> doomed;
    for (const LayoutObject* object : chosen) {
        const bool control = object->GetType() == LayoutObject::kTabControlObject ||
                             object->GetType() == LayoutObject::kSlideControlObject;
        // A control whose panels hold objects is deleted only after the user
        // has been asked; that question is not built, so such a control stays.
        if (askFirst && control) {
            bool holdsObjects = false;
            for (const LayoutObject* panel : store.GetChildren(object->GetKey()))
                holdsObjects = holdsObjects || (!panel->IsLocked() && !store.GetChildren(panel->GetKey()).empty());
            if (holdsObjects) continue;
        }
        CollectWithContents(store, *object, keys, doomed);
    }
    if (doomed.empty()) return false;
    std::vector<Quarn::KTSerialKey<9>> removing;
    for (const LayoutObject* object : doomed)
        removing.push_back(object->GetKey());
    for (const Quarn::KTSerialKey<9>& key : removing)
        store.Remove(key);
    RequestLayoutViewUpdate(window);
    return true;
}
bool DuplicateSelectionRun(OVDocWindow& window) {
    return DuplicateSelectedObjects(window);
}
bool ApplyFormattingToSelection(OVDocWindow&, uint8_t, uint8_t, Quarn::LayoutObject*, uint8_t) {
    return false;
}
bool LockSelection(OVDocWindow&, bool) {
    return false;
}
DBError GroupOrUngroupSelection(OVDocWindow& window, bool group, uint8_t, uint8_t,
                                Quarn::LayoutObject** groupObject) {
    if (groupObject) *groupObject = nullptr;
    Quarn::OVLayout* layout = window.GetLayout();
    // Taking a group apart is not built.
    if (!group || !layout) return DBError(kNothingDone);
    Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    // The objects selected at the top: a selected group stands for its own.
    std::vector<Quarn::LayoutObject*> members;
    for (const auto& object : store) {
        if (!object->IsSelected()) continue;
        const std::vector<Quarn::LayoutObject*> above = store.GetAncestors(*object);
        if (std::none_of(above.begin(), above.end(), [](const Quarn::LayoutObject* up) { return up->IsSelected(); }))
            members.push_back(object.get());
    }
    // A group keeps objects of one container: the layout, a panel or a portal.
    if (members.size() < 2) return DBError(kNothingDone);
    const Quarn::KTSerialKey<9> container(members.front()->GetParentKey());
    if (std::any_of(members.begin(), members.end(),
                    [&](const Quarn::LayoutObject* member) { return !(member->GetParentKey() == container); }))
        return DBError(kNothingDone);
    Quarn::CoordRect bounds = members.front()->GetBounds();
    for (const Quarn::LayoutObject* member : members) bounds = bounds.Union(member->GetBounds());
    Quarn::LayoutObject* made = layout->AddObject(Quarn::LayoutObject::kGroupObject, bounds);
    if (!made) return DBError(kNothingDone);
    made->SetParentKey(container);
    for (Quarn::LayoutObject* member : members) {
        member->SetParentKey(made->GetKey());
        member->Select(false);
    }
    // The group is the selection now; its views are built anew around its members.
    made->Select(true);
    layout->SetDirty(true);
    RequestLayoutViewUpdate(window);
    if (groupObject) *groupObject = made;
    return {};
}
bool ReorderSelection(OVDocWindow&, uint32_t) {
    return false;
}
bool ResizeSelection(OVDocWindow&, uint32_t) {
    return false;
}
DBError ExportSelectedPictures(OVDocWindow&) {
    return DBError(kNothingDone);
}
DBError ExportStyleImageOfSelection(OVDocWindow&) {
    return DBError(kNothingDone);
}
bool BuildSelectionWorkList(OVDocWindow&, bool, bool, bool, bool, bool, bool) {
    return false;
}

Quarn::unistring OfferedExportName(const Quarn::unistring& stored, const Quarn::unistring& fallback) {
    const size_t cut = stored.find_last_of(u"/\\:");
    Quarn::unistring name = stored;
    if (cut != Quarn::unistring::npos) name = Quarn::unistring(stored.substr(cut + 1));
    // Blanks and dots at the end are dropped by the file system, which
    // would turn "CON." into CON.
    while (!name.empty() && (name.back() == u' ' || name.back() == u'.'))
        name.pop_back();
    if (name.empty() || std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20; })) return fallback;
    std::u16string base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ')
        base.pop_back();
    for (char16_t& c : base)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    static constexpr std::array<std::u16string_view, 4> kDevices{u"CON", u"PRN", u"AUX", u"NUL"};
    const bool numbered = base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT")) &&
                          base[3] >= u'1' && base[3] <= u'9';
    if (numbered || std::find(kDevices.begin(), kDevices.end(), std::u16string_view(base)) != kDevices.end())
        return fallback;
    return name;
}
