/*
 * Carries out the layout-mode commands that act on a window's selected objects, from copying a
 * style to turning, grouping, ordering and deleting. A typical command leaves early without an
 * open layout, gathers the selected objects from the layout's store, passes over locked ones,
 * changes the rest and, when something changed, asks for a view update. The selection is a mark on
 * the objects themselves, so grouping and ungrouping, which move that mark, decide what the next
 * command works on. The style copied last is shared by all windows: CopyObjectStyle fills it and
 * the two paste functions read it.
 */
#include "layoutmode/commands/LayoutOperations.h"
#include "layoutmode/commands/LayoutSelectionGeometry.h"

#include "dbcore/DBFieldCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/views/LayoutTextEditor.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "ovengine/FieldDrawing.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "layoutmode/commands/LayoutTextEditContext.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVTheme.h"
#include "ovengine/ThemeDef.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <array>
#include <set>
#include <vector>

using Quarn::DBError;

namespace {
constexpr int32_t kNothingDone = 1;
constexpr int32_t kLockedObjectsNotTurned = 3312;
} // namespace

namespace {

/// The style copied last, for every window of the program; none before the
/// first copy, and none after a copy that found no one source.
std::optional<Quarn::OVStyle>& CopiedObjectStyle() {
    static std::optional<Quarn::OVStyle> style;
    return style;
}

/// The named style of the object the style was copied from; empty for its
/// kind's default style, a part, the background or text being edited.
Quarn::unistring& CopiedStyleName() {
    // CopyObjectStyle clears this together with the style before it looks for a source, so a name
    // never stands beside a style taken from somewhere else.
    static Quarn::unistring name;
    return name;
}

/// Whether the layout's copy of its theme, or the theme, has the named style
/// for the object's kind (and the layout did not delete it).
bool LayoutHasNamedStyle(OVDocWindow& window, const Quarn::OVLayout& layout, const Quarn::LayoutObject& object,
                         const Quarn::unistring& name) {
    if (name.empty() || layout.GetKey().GetValue() == 0) return false;
    const int32_t type = Quarn::ThemeDef::StyleTypeOf(object);
    Quarn::ThemeDef local;
    if (Quarn::ThemeDef::ReadLayoutTheme(layout, local).IsError()) return false;
    // The layout's own copy of the theme is asked first and its deletion mark second, so a style
    // deleted in this layout is not found again in the shared theme that is read last.
    if (local.HasCustomStyle(type, name)) return true;
    if (local.IsDeleted(type, name)) return false;
    Quarn::OVThemeCatalog& themes = window.GetFileUser().GetThemeCatalog();
    if (layout.GetThemeKey() == Quarn::KUnknown || !themes.MemberExists(layout.GetThemeKey())) return false;
    Quarn::ThemeDef theme;
    return !Quarn::OVTheme(themes, layout.GetThemeKey()).GetStyles(theme).IsError() &&
           theme.HasCustomStyle(type, name);
}

// The pointers are borrowed from the store, in its order, and hold only until an object is
// removed. No layout gives the same empty list as no selection, so the callers check for the
// layout first.
std::vector<Quarn::LayoutObject*> SelectedObjects(OVDocWindow& window) {
    std::vector<Quarn::LayoutObject*> selected;
    if (Quarn::OVLayout* layout = window.GetLayout())
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) selected.push_back(object.get());
    return selected;
}

LayoutTextEditor* EditorOf(OVDocWindow& window) {
    DocViewController* controller = window.GetDocViewController();
    ProLayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
    return layout ? &layout->GetTextEditor() : nullptr;
}

// Groups, tab controls and slide panels have no look of their own to give or take.
bool TakesObjectStyle(const Quarn::LayoutObject& object) {
    const int32_t type = object.GetType();
    return type != Quarn::LayoutObject::kGroupObject && type != Quarn::LayoutObject::kTabControlObject &&
           type != Quarn::LayoutObject::kSlidePanelObject;
}

Quarn::LayoutPart* SelectedPart(OVDocWindow& window, Quarn::OVLayout& layout) {
    const int16_t index = window.GetSelectedPartIndex();
    return index < 0 ? nullptr : layout.GetPartList().GetPart(index);
}

// The layout's background takes only a fill and a border picture.
bool IsBackgroundFillProperty(Quarn::OVStyle::Property property) {
    using S = Quarn::OVStyle;
    switch (property) {
    case S::kBackgroundImage:
    case S::kBackgroundPosition:
    case S::kBackgroundSize:
    case S::kBackgroundRepeat:
    case S::kBackgroundOrigin:
    case S::kBackgroundClip:
    case S::kBackgroundColor:
    case S::kBorderImageSource:
    case S::kBorderImageSlice:
    case S::kBorderImageWidth:
    case S::kBorderImageOutset:
    case S::kBorderImageRepeat:
        return true;
    default:
        return false;
    }
}

} // namespace

// What an object keeps of its own over its theme is its style: that is what
// is copied, state and all. A selected part gives its style; nothing selected,
// the layout's background.
DBError CopyObjectStyle(OVDocWindow& window, bool ofState) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return DBError(kNothingDone);
    if (!layout->IsOpen())
        if (DBError error = layout->Open(); error.IsError()) return error;
    // The old style goes before a source is sought, so a copy that finds none leaves nothing to
    // paste. Sources are tried in a fixed order: text being edited, the selected part, a single
    // object, the background.
    CopiedObjectStyle().reset();
    CopiedStyleName().clear();
    if (LayoutTextEditor* editor = EditorOf(window); editor && editor->IsEditing()) {
        Quarn::OVStyle characters;
        if (editor->GetCharacterStyle(characters)) CopiedObjectStyle() = characters;
        return {};
    }
    // The state the selection is shown in: only its values are taken.
    const auto shown = [&](const Quarn::OVStyle& style, const Quarn::LayoutObject* object) {
        // Without `ofState` the style goes whole. With it, values for the state shown are kept,
        // still filed under that state, and the others are dropped. A window without a selection
        // view manager counts as showing the normal state.
        if (!ofState) return style;
        const SelectionViewManager* views = window.GetSelectionViewManager();
        const Quarn::OVStyle::State state = views ? views->GetEffectiveStyleState(object) : Quarn::OVStyle::kNormal;
        Quarn::OVStyle ofThatState;
        style.ForEachValue([&](Quarn::OVStyle::Component component, Quarn::OVStyle::State valueState,
                               Quarn::OVStyle::Property property, const Quarn::OVStyle::Value& value) {
            if (valueState == state) ofThatState.Set(component, valueState, property, value);
        });
        return ofThatState;
    };
    if (const Quarn::LayoutPart* part = SelectedPart(window, *layout)) {
        CopiedObjectStyle() = shown(part->GetStyle(), nullptr);
        return {};
    }
    // Kinds without a look are left out before counting. A group and one text selected give one
    // source, the text; two texts give two, and nothing is copied. A group alone gives none, yet
    // the selection is not empty, so the background is not taken in its place.
    std::vector<Quarn::LayoutObject*> sources;
    for (Quarn::LayoutObject* object : SelectedObjects(window))
        if (TakesObjectStyle(*object)) sources.push_back(object);
    if (sources.size() == 1) {
        CopiedObjectStyle() = shown(sources.front()->GetOwnStyle(), sources.front());
        // The named style goes with the values over it, as the object shows both.
        CopiedStyleName() = sources.front()->GetStyleName();
    }
    else if (SelectedObjects(window).empty())
        CopiedObjectStyle() = layout->GetBackgroundStyle();
    // Several objects are no one source: nothing is copied.
    return {};
}

DBError PasteObjectStyle(OVDocWindow& window, bool) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return DBError(kNothingDone);
    if (!layout->IsOpen())
        if (DBError error = layout->Open(); error.IsError()) return error;
    const std::optional<Quarn::OVStyle>& copied = CopiedObjectStyle();
    if (!copied) return DBError(kNothingDone);
    if (Quarn::LayoutPart* part = SelectedPart(window, *layout)) {
        part->EditStyle() = *copied;
        layout->SetDirty(true);
        RequestLayoutViewUpdate(window);
        return {};
    }
    const std::vector<Quarn::LayoutObject*> selected = SelectedObjects(window);
    if (selected.empty()) {
        // The copied values are laid over the background the layout has, then everything but fill
        // values is sieved out. A copied style with only text values therefore adds nothing; when
        // the result equals the present background, the layout is not marked dirty.
        Quarn::OVStyle background = layout->GetBackgroundStyle();
        copied->ForEachValue([&](Quarn::OVStyle::Component component, Quarn::OVStyle::State state,
                                 Quarn::OVStyle::Property property, const Quarn::OVStyle::Value& value) {
            background.Set(component, state, property, value);
        });
        Quarn::OVStyle fill;
        background.ForEachValue([&](Quarn::OVStyle::Component component, Quarn::OVStyle::State state,
                                    Quarn::OVStyle::Property property, const Quarn::OVStyle::Value& value) {
            if (IsBackgroundFillProperty(property)) fill.Set(component, state, property, value);
        });
        if (fill == layout->GetBackgroundStyle()) return DBError(kNothingDone);
        layout->SetBackgroundStyle(fill);
        layout->SetDirty(true);
        RequestLayoutViewUpdate(window);
        return {};
    }
    LayoutObjectRenderProxyManager* proxies = window.GetRenderProxyManager();
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    bool lockedSeen = false, changed = false;
    for (Quarn::LayoutObject* object : selected) {
        // A bar's segments take a bar's style with their bar.
        const Quarn::LayoutObject* parent = store.Get(object->GetParentKey());
        if (!TakesObjectStyle(*object) || (parent && parent->GetType() == Quarn::LayoutObject::kButtonBarObject))
            continue;
        // A locked object keeps its look as it keeps its place.
        if (object->IsLocked()) {
            lockedSeen = true;
            continue;
        }
        // The object's own style is replaced, not merged: a value it had that the copied style
        // lacks is gone, and whatever lies beneath shows there.
        object->EditOwnStyle() = *copied;
        // An object of a kind, or a layout, without the copied style's name
        // takes its kind's default style beneath the values.
        const Quarn::unistring& name = CopiedStyleName();
        object->SetStyleName(LayoutHasNamedStyle(window, *layout, *object, name) ? name : Quarn::unistring());
        changed = true;
        // A text's frame follows its new text style.
        if (object->GetType() == Quarn::LayoutObject::kTextObject)
            (void)LayoutTextEditContext(*layout, *object, Quarn::OVStyle::kNormal).ApplyBounds(true, true, false, false);
        if (proxies) proxies->RestyleObject(object->GetKey(), true);
    }
    constexpr int32_t kLockedKeptTheirStyle = 3312;
    // One report covers all locked objects. With some unlocked, those are restyled and the result
    // is success; with every selected object locked, the report still comes and kNothingDone is
    // returned.
    if (lockedSeen) ReportError(DBError(kLockedKeptTheirStyle));
    if (!changed) return DBError(kNothingDone);
    layout->SetDirty(true);
    RequestLayoutViewUpdate(window);
    return {};
}

bool HasCopiedObjectStyle() {
    return CopiedObjectStyle().has_value();
}

std::optional<Quarn::OVStyle> GetCopiedObjectStyle() {
    return CopiedObjectStyle();
}

bool IsEditingLayoutText(OVDocWindow& window) {
    const LayoutTextEditor* editor = EditorOf(window);
    return editor && editor->IsEditing();
}

// Takes the copied style whatever its source was, an object or a part as well as text, and leaves
// it to the editor to apply. When the editor refuses, no view update is asked for.
DBError PasteStyleOnEditedText(OVDocWindow& window) {
    LayoutTextEditor* editor = EditorOf(window);
    const std::optional<Quarn::OVStyle>& copied = CopiedObjectStyle();
    if (!editor || !editor->IsEditing() || !copied) return DBError(kNothingDone);
    if (!editor->ApplyCharacterStyle(*copied)) return DBError(kNothingDone);
    RequestLayoutViewUpdate(window);
    return {};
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
    // The key set guards against duplicates across calls as well as within one, as long as the
    // caller passes the same set. With a group and its member both selected, the member is listed
    // once whichever of them comes first.
    if (!keys.insert(object.GetKey().GetValue()).second) return;
    out.push_back(&object);
    for (const LayoutObject* child : store.GetChildren(object.GetKey()))
        CollectWithContents(store, *child, keys, out);
}

} // namespace

namespace {

using ArrangeObject = Quarn::LayoutObject;
using ArrangeStore = Quarn::LayoutObjectStore;

bool ArrangeHasSelectedAncestor(const ArrangeStore& store, const ArrangeObject& object) {
    const std::vector<ArrangeObject*> above = store.GetAncestors(object);
    return std::any_of(above.begin(), above.end(), [](const ArrangeObject* up) { return up->IsSelected(); });
}

bool ArrangeIsPanel(const ArrangeObject& object) {
    return object.GetType() == ArrangeObject::kTabPanelObject || object.GetType() == ArrangeObject::kSlidePanelObject;
}

// These are the objects whose selected children are aligned or distributed at a level of their
// own. Groups are not among them: a group moves as one piece and its members are not visited.
bool ArrangeIsContainer(const ArrangeObject& object) {
    const int32_t type = object.GetType();
    return ArrangeIsPanel(object) || type == ArrangeObject::kTabControlObject || type == ArrangeObject::kSlideControlObject ||
           type == ArrangeObject::kPortalObject;
}

// Sub-thousandth remainders of a distribution are dropped before an edge is rounded.
Quarn::Coord ArrangeRoundEdge(Quarn::Coord value) {
    // For example 12.4996 becomes 12.5 and then 13, where a single rounding would give 12. Without
    // the first step, small errors in summed gaps could decide which whole point an edge lands on.
    return std::round(std::round(double(value) * 1000.0) / 1000.0);
}

// Works one container level at a time, the whole selection first with a null container, then again
// for each container met. Per direction, code 1 lines up the near edges, 2 the centres, 3 the far
// edges, and 4 spreads objects with equal gaps; other codes move nothing. A 4 in either direction
// sends the call to Distribute, which acts on a direction only when its own code is 4.
class AlignDistributeOperation {
public:
    AlignDistributeOperation(ArrangeStore& store, int32_t horizontal, int32_t vertical)
        : mStore(store), mHorizontal(horizontal), mVertical(vertical) {}

    void Align(ArrangeObject* container) {
        if (mHorizontal == 4 || mVertical == 4) {
            Distribute(container);
            return;
        }
        std::vector<ArrangeObject*> objects;
        // At the top level the reference spans every selected unlocked object, those inside other
        // selected ones too, but only objects without a selected ancestor are moved there. Inside
        // a container the reference is the container's own rectangle, or a portal's frame from
        // CalcPortalFrame, whatever is selected in it.
        std::optional<Quarn::CoordRect> reference;
        if (!container) {
            for (const auto& object : mStore) {
                if (!object->IsSelected() || object->IsLocked()) continue;
                reference = reference ? reference->Union(object->GetBounds()) : object->GetBounds();
                if (!ArrangeHasSelectedAncestor(mStore, *object)) objects.push_back(object.get());
            }
        } else {
            reference = container->GetBounds();
            if (auto* portal = dynamic_cast<Quarn::PortalLayoutObject*>(container))
                reference = portal->CalcPortalFrame(1, 1);
            for (ArrangeObject* child : mStore.GetChildren(container->GetKey()))
                if (child->IsSelected() && !child->IsLocked()) objects.push_back(child);
        }
        if (!reference) return;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            ArrangeObject& object = **it;
            if (!ArrangeIsPanel(object)) {
                const Quarn::CoordRect bounds = object.GetBounds();
                mStore.Offset(object,
                              Offset(mHorizontal, bounds.x, bounds.width, reference->x, reference->width),
                              Offset(mVertical, bounds.y, bounds.height, reference->y, reference->height));
            }
            // The container has moved by now, so the inner level lines up with its new bounds.
            // Panels themselves do not move, but their contents are still reached here.
            if (ArrangeIsContainer(object)) Align(&object);
        }
    }

    void Distribute(ArrangeObject* container) {
        std::vector<ArrangeObject*> objects;
        // Locked objects are gathered too, since they hold a slot. At the top level the extent
        // spans the selected objects; inside a container it spans all the children, selected or
        // not, so unselected neighbours can widen the space shared out.
        std::optional<Quarn::CoordRect> extent;
        if (!container) {
            for (const auto& object : mStore) {
                if (!object->IsSelected()) continue;
                extent = extent ? extent->Union(object->GetBounds()) : object->GetBounds();
                if (!ArrangeHasSelectedAncestor(mStore, *object)) objects.push_back(object.get());
            }
        } else {
            for (ArrangeObject* child : mStore.GetChildren(container->GetKey())) {
                extent = extent ? extent->Union(child->GetBounds()) : child->GetBounds();
                if (child->IsSelected()) objects.push_back(child);
            }
        }
        if (!extent) return;
        // Ties are settled by the index, so objects with equal edges keep their list order. As an
        // unsigned number an edge at -1 counts as 65535 and comes after one at 0.
        struct Entry {
            uint16_t edge;
            size_t index;
        };
        std::vector<Entry> across, down;
        Quarn::Coord widths = 0, heights = 0;
        size_t count = 0;
        for (size_t index = objects.size(); index-- > 0;) {
            ArrangeObject& object = *objects[index];
            if (!ArrangeIsPanel(object)) {
                ++count;
                // Objects are ordered by their edge as a 16-bit unsigned number, then by their place in the list.
                if (mHorizontal == 4) {
                    widths += object.GetBounds().width;
                    across.push_back({uint16_t(object.GetBounds().x.AsShort()), index});
                }
                if (mVertical == 4) {
                    heights += object.GetBounds().height;
                    down.push_back({uint16_t(object.GetBounds().y.AsShort()), index});
                }
            }
            // Inner levels settle before the outer level moves them.
            if (ArrangeIsContainer(object)) Distribute(&object);
        }
        // Three objects have two gaps between them. Taking at least 2 keeps the divisor at 1 when
        // there is one object or none; 0 minus 1 would wrap in an unsigned type.
        const double divisor = double(std::max<size_t>(count, 2) - 1);
        const auto byEdge = [](const Entry& a, const Entry& b) {
            return a.edge != b.edge ? a.edge < b.edge : a.index < b.index;
        };
        if (mHorizontal == 4) {
            std::sort(across.begin(), across.end(), byEdge);
            // The gap is what the extent leaves over, shared out. An extent of 100 from x 0 with
            // three widths of 20 gives (100 - 60) / 2 = 20, so lefts of 0, 40 and 80. Widths of 40
            // give -10: the objects overlap evenly at 0, 30 and 60. Starting one gap early lets
            // every turn of the loop add it first.
            const double gap = (extent->width - widths) / divisor;
            double position = extent->x - gap;
            for (const Entry& entry : across) {
                ArrangeObject& object = *objects[entry.index];
                position += gap;
                const double offset = position - object.GetBounds().x;
                // The slot advances by the width before Move, which may alter the width by
                // rounding. The position keeps its fractions, so rounding one object does not push
                // the next.
                position += object.GetBounds().width;
                // A locked object keeps its place but still takes its slot.
                if (!object.IsLocked()) Move(object, offset, 0);
            }
        }
        if (mVertical == 4) {
            std::sort(down.begin(), down.end(), byEdge);
            const double gap = (extent->height - heights) / divisor;
            double position = extent->y - gap;
            for (const Entry& entry : down) {
                ArrangeObject& object = *objects[entry.index];
                position += gap;
                const double offset = position - object.GetBounds().y;
                position += object.GetBounds().height;
                if (!object.IsLocked()) Move(object, 0, offset);
            }
        }
    }

private:
    // Gives the shift, not the new place. Against a reference starting at 10 with size 90, an
    // object at 30 with size 20 shifts by -20 for code 1, by 55 - 10 - 30 = 15 for code 2 and by
    // 100 - 50 = 50 for code 3. Rounding applies to the centre alone, where halving can leave half
    // points.
    static Quarn::Coord Offset(int32_t code, double start, double size, double refStart, double refSize) {
        switch (code) {
        case 1:
            return refStart - start;
        case 2:
            return std::round(refStart + refSize / 2 - size / 2 - start);
        case 3:
            return (refStart + refSize) - (start + size);
        default:
            return 0;
        }
    }

    void Move(ArrangeObject& object, double dx, double dy) {
        // Edges are rounded and the size follows from them, so objects that shared an edge still
        // do. A left of 10.4 and width of 20.3 with no shift gives edges 10 and 31, hence width 21
        // where rounding the width would give 20. This happens in both directions, even where the
        // shift is 0.
        const Quarn::CoordRect before = object.GetBounds();
        const Quarn::Coord left = ArrangeRoundEdge(before.x + dx), top = ArrangeRoundEdge(before.y + dy);
        const Quarn::Coord right = ArrangeRoundEdge(before.Right() + dx), bottom = ArrangeRoundEdge(before.Bottom() + dy);
        mStore.Offset(object, left - before.x, top - before.y);
        Quarn::CoordRect after = object.GetBounds();
        after.width = right - left;
        after.height = bottom - top;
        object.SetBounds(after);
    }

    ArrangeStore& mStore;
    int32_t mHorizontal;
    int32_t mVertical;
};

bool ArrangeIsInGroup(const ArrangeStore& store, const ArrangeObject& object) {
    for (const ArrangeObject* up : store.GetAncestors(object))
        if (up->GetType() == ArrangeObject::kGroupObject) return true;
    return false;
}

// An object in a popover counts only while its popover is the one open.
bool ArrangeIsInHiddenPopover(const ArrangeStore& store, const ArrangeObject& object) {
    for (const ArrangeObject* up : store.GetAncestors(object))
        if (up->GetType() == ArrangeObject::kPopoverObject && up != store.GetActivePopover()) return true;
    return false;
}

} // namespace

bool AlignDistributeSelection(OVDocWindow& window, int32_t horizontal, int32_t vertical) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return false;
    ArrangeStore& store = layout->GetObjectStore();
    // Bounds of the whole store are kept for comparing, since nested objects may move too. The
    // comparison goes by position in the store, which the operation leaves alone; its index stops
    // once a move is found, but nothing is compared after that.
    std::vector<Quarn::CoordRect> before;
    for (const auto& object : store) before.push_back(object->GetBounds());
    AlignDistributeOperation(store, horizontal, vertical).Align(nullptr);
    size_t index = 0;
    bool moved = false;
    for (const auto& object : store) moved = moved || !(object->GetBounds() == before[index++]);
    if (!moved) return false;
    layout->SetDirty(true);
    // Aligned to an object lying off the layout, the selection is brought back onto it;
    // refused, the command takes the alignment back.
    return RevealLayoutSelection(window, false, true);
}

// With `select`, matching objects are selected and the others deselected. Without it nothing is
// newly selected: matches are left as they are and measured, and selected objects that do not
// match are deselected. The result is the union of the matches' bounds, or an empty rectangle when
// there are none.
Quarn::CoordRect SelectObjectsByType(OVDocWindow& window, bool select, bool, uint32_t typeMask,
                                     const Quarn::LayoutObject* excluded) {
    constexpr uint32_t kGroupBit = 1u << ArrangeObject::kGroupObject;
    typeMask &= ~kGroupBit;
    Quarn::CoordRect bounds{};
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return bounds;
    ArrangeStore& store = layout->GetObjectStore();
    std::vector<ArrangeObject*> objects;
    // While selecting, the excluded object and those in closed popovers are left out of the list,
    // so they are neither matched, deselected nor measured.
    for (const auto& object : store)
        if (!select || (object.get() != excluded && !ArrangeIsInHiddenPopover(store, *object)))
            objects.push_back(object.get());
    const auto matches = [&](const ArrangeObject& object) {
        if (typeMask == 0) return true;
        // Shifting by a negative count or by 32 and more is undefined in C++, so the type is
        // checked before it picks its bit. Members of groups match only when the mask is 0.
        const int32_t type = object.GetType();
        // Only the whole-layout mask reaches a type no bit of the mask can name.
        if (type < 0 || type >= 32) return false;
        return !ArrangeIsInGroup(store, object) && (typeMask & (1u << type)) != 0;
    };
    // A segment that is taken keeps its bar selected, whatever the bar's type.
    std::set<uint64_t> keptBars;
    // Collected in a pass of its own because the main loop may reach the bar after its segment and
    // would then deselect it when the bar's own type is not in the mask.
    if (select)
        for (ArrangeObject* object : objects)
            if (matches(*object) && IsSegment(store, *object)) keptBars.insert(object->GetParentKey().GetValue());
    bool first = true;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        ArrangeObject& object = **it;
        if (matches(object)) {
            if (select) {
                object.Select(true);
                if (IsSegment(store, object))
                    if (ArrangeObject* bar = store.Get(object.GetParentKey())) bar->Select(true);
            }
            bounds = first ? object.GetBounds() : bounds.Union(object.GetBounds());
            first = false;
        } else if (object.IsSelected() && !keptBars.contains(object.GetKey().GetValue())) {
            object.Select(false);
        }
    }
    return bounds;
}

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
        // Two selected panels of one control put that control in the list twice; the key set in
        // the next loop drops the second.
        chosen.push_back(panel && parent ? parent : object.get());
    }
    std::set<uint64_t> keys;
    std::vector<const LayoutObject*> doomed;
    bool holdsObjects = false;
    for (const LayoutObject* object : chosen) {
        const bool control = object->GetType() == LayoutObject::kTabControlObject ||
                             object->GetType() == LayoutObject::kSlideControlObject;
        if (control)
            for (const LayoutObject* panel : store.GetChildren(object->GetKey()))
                holdsObjects = holdsObjects || (!panel->IsLocked() && !store.GetChildren(panel->GetKey()).empty());
        CollectWithContents(store, *object, keys, doomed);
    }
    // A control whose panels hold objects goes, with them, only once the user agrees.
    constexpr int32_t kDeleteFilledControlQuestion = 3417, kConfirm = 1;
    // Everything to be removed is listed by now but nothing is removed yet, so an answer other
    // than yes leaves the layout's objects as they were. Without `askFirst` the alert is not
    // shown.
    if (askFirst && holdsObjects && ShowCodeAlert(DBError(kDeleteFilledControlQuestion)) != kConfirm) {
        RequestLayoutViewUpdate(window);
        return false;
    }
    if (doomed.empty()) return false;
    // Keys are copied out first because removing an object may free it, and its contents may go
    // with it; a pointer in the list could then no longer be read.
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
namespace {

// Three quarter turns, a half turn and one quarter turn, clockwise: 270, 180 and 90 degrees in
// TurnObject. The codes stand next to each other because ApplyFormattingToSelection accepts them
// as a range.
constexpr uint8_t kTurnThreeQuarters = 25, kTurnHalf = 26, kTurnQuarter = 27;

// A turned object stays inside the container it lies in and on the layout;
// a group's members are placed by their group.
void KeepTurnedInPlace(const ArrangeStore& store, ArrangeObject& object, Quarn::CoordRect bounds) {
    const ArrangeObject* parent = store.Get(object.GetParentKey());
    if (parent && parent->GetType() == ArrangeObject::kGroupObject) {
        object.SetBounds(bounds);
        return;
    }
    if (parent) {
        const Quarn::CoordRect outer = parent->GetBounds();
        // Far edges are pulled in first and the layout's top left is enforced last, so that one
        // wins. In a container from 0 to 100, an object at 80 with width 60 moves to 40; one 120
        // wide would go to -20 and is put back at 0, sticking out at the right.
        if (bounds.Bottom() > outer.Bottom()) bounds.y -= bounds.Bottom() - outer.Bottom();
        if (bounds.Right() > outer.Right()) bounds.x -= bounds.Right() - outer.Right();
    }
    if (bounds.y < 0) bounds.y = 0;
    if (bounds.x < 0) bounds.x = 0;
    object.SetBounds(bounds);
}

void TurnLine(const ArrangeStore& store, ArrangeObject& line, uint8_t code) {
    if (code == kTurnHalf) return;
    // Both quarter turns use the same 270 for the bounds; which way the line went is told by the
    // mirror flags below. A half turn changes neither and has already returned.
    KeepTurnedInPlace(store, line, line.GetBounds().GetRotatedBounds(270));
    const bool across = line.HasFlag(Quarn::ShapeLayoutObject::kLineMirroredAcross);
    const bool down = line.HasFlag(Quarn::ShapeLayoutObject::kLineMirroredDown);
    // The four directions follow each other round: neither, across, both, down.
    const int order = !across && !down ? 0 : across && !down ? 1 : across && down ? 2 : 3;
    // A three-quarter turn goes one step on, a quarter turn one step back, written as 3 so the
    // remainder cannot be negative. From neither (0) a quarter turn gives 3, down; from down a
    // three-quarter turn gives 0 again.
    const int next = (order + (code == kTurnThreeQuarters ? 1 : 3)) % 4;
    line.SetFlag(Quarn::ShapeLayoutObject::kLineMirroredAcross, next == 1 || next == 2);
    line.SetFlag(Quarn::ShapeLayoutObject::kLineMirroredDown, next == 2 || next == 3);
}

void TurnObject(const ArrangeStore& store, ArrangeObject& object, uint8_t code);

// A group turns a quarter turn clockwise whatever the code, as one piece:
// each member first turns the same way about its own centre (a tab control
// excepted), then the members' places turn within the group, keeping the
// sizes they have now. Members left as they were would keep lying across
// the turned group, one over the other.
void TurnGroup(const ArrangeStore& store, ArrangeObject& group) {
    for (ArrangeObject* member : store.GetChildren(group.GetKey())) {
        // A locked member is not turned itself, but the loops below still give it its place in the
        // turned group.
        if (member->IsLocked()) continue;
        switch (member->GetType()) {
        case ArrangeObject::kLineObject:
            TurnLine(store, *member, kTurnQuarter);
            break;
        case ArrangeObject::kGroupObject:
            TurnGroup(store, *member);
            break;
        case ArrangeObject::kTabControlObject:
            break;
        default:
            TurnObject(store, *member, kTurnQuarter);
        }
    }
    const Quarn::CoordRect old = group.GetBounds();
    const Quarn::CoordRect turned = old.GetRotatedBounds(90);
    std::optional<Quarn::CoordRect> united;
    std::vector<std::pair<ArrangeObject*, Quarn::CoordRect>> placed;
    for (ArrangeObject* member : store.GetChildren(group.GetKey())) {
        const Quarn::CoordRect bounds = member->GetBounds();
        Quarn::CoordRect inside{bounds.x - old.x, bounds.y - old.y, bounds.width, bounds.height};
        if (member->GetType() == ArrangeObject::kTabControlObject) {
            // A tab control keeps its place on the layout.
            inside.x += old.x - turned.x;
            inside.y += old.y - turned.y;
        } else {
            // The member's bottom-left corner, turned three quarters about
            // its centre, gives its place across the turned group.
            const Quarn::CoordRect corner = inside.GetRotatedBounds(270);
            // Example: in a group 100 wide and 50 high, a member lies at 10, 5 and is now 20 by
            // 10. Its centre is 20, 10; turned about it, the box runs from 15, 0 to 25, 20. That
            // gives x = 50 - 20 = 30 and y = 15, and so a centre of 40, 20, the old one carried a
            // quarter turn clockwise.
            inside.x = old.height - corner.Bottom();
            inside.y = corner.x;
        }
        united = united ? united->Union(inside) : inside;
        placed.emplace_back(member, inside);
    }
    Quarn::CoordRect bounds = turned;
    if (united) bounds = {turned.x + united->x, turned.y + united->y, united->width, united->height};
    for (const auto& [member, inside] : placed) {
        const Quarn::CoordRect now = member->GetBounds();
        // The bounds already include the union's offset, so it is taken off again. With the turned
        // group at 25, a union from 5 and a member at 30, the group starts at 30 and the member at
        // 30 + 30 - 5 = 55, which is 25 + 30.
        const Quarn::Coord x = bounds.x + inside.x - (united ? double(united->x) : 0.0);
        const Quarn::Coord y = bounds.y + inside.y - (united ? double(united->y) : 0.0);
        store.Offset(*member, x - now.x, y - now.y);
    }
    group.SetBounds(bounds);
    const ArrangeObject* parent = store.Get(group.GetParentKey());
    // A group in a group is placed by the outer one, so only the outermost is kept from lying
    // above or left of the layout. A group at -12 is shifted by 12.
    if (parent && parent->GetType() == ArrangeObject::kGroupObject) return;
    const Quarn::Coord dx = bounds.x < 0 ? -bounds.x : 0.0, dy = bounds.y < 0 ? -bounds.y : 0.0;
    store.Offset(group, dx, dy);
}

void TurnObject(const ArrangeStore& store, ArrangeObject& object, uint8_t code) {
    const int32_t tenths = code == kTurnThreeQuarters ? 2700 : code == kTurnHalf ? 1800 : 900;
    // Rotation is counted in tenths of a degree and wraps at 3600: an object at 2700 given a
    // quarter turn comes to 3600 and so to 0. The bounds take whole degrees, hence the division by
    // ten.
    object.SetRotation((object.GetRotation() + tenths) % 3600);
    KeepTurnedInPlace(store, object, object.GetBounds().GetRotatedBounds(tenths / 10));
}

constexpr uint8_t kFieldFormatCode = 5, kSlidingFlagsCode = 38, kChangedFlagsCode = 39;
constexpr uint32_t kSlidingAndPrintingFlags = 0x8270;

// The repetitions asked for, no more than the field is defined with; the
// sign (the direction they are shown in) stays.
int32_t LimitedRepetitions(int32_t asked, int32_t defined) {
    // A defined count below 1, as when DefinedRepetitions finds no field, sets no limit. Otherwise
    // -8 asked of a field with 5 gives -5, and 0 stays 0, which the caller skips.
    if (defined < 1) return asked;
    const int32_t magnitude = std::min(std::abs(asked), defined);
    return asked < 0 ? -magnitude : magnitude;
}

// A field's bounds hold all its repetitions: each keeps its size as the
// number shown changes.
void ShowRepetitions(ArrangeObject& field, int32_t repetitions) {
    const int32_t had = std::max(1, std::abs(int32_t(field.GetRepetitionsShown())));
    const int32_t now = std::max(1, std::abs(repetitions));
    Quarn::CoordRect bounds = field.GetBounds();
    // Turned by a quarter or three quarters, a field's repetitions run along the width. The
    // reference below makes the change in `bounds` itself: 3 repetitions in 60 are 20 each, so 5
    // take 100. Both counts are at least 1, which rules out a division by zero, and the extent
    // does not fall under 1.
    const bool across = field.GetRotation() == 900 || field.GetRotation() == 2700;
    Quarn::Coord& extent = across ? bounds.width : bounds.height;
    extent = std::max(1.0, std::round(double(extent) / had * now));
    field.SetBounds(bounds);
    field.SetRepetitionsShown(int16_t(repetitions));
}

int32_t DefinedRepetitions(OVDocWindow& window, const ArrangeObject& field) {
    const Quarn::DBFieldSpec& spec = field.GetFieldSpec();
    Quarn::DBFieldCatalog* fields = spec.GetFieldCatalog(window.GetFileUser());
    if (!fields || !fields->MemberExists(spec.GetFieldKey())) return 0;
    return Quarn::DBField(*fields, spec.GetFieldKey()).GetMaxRepetitions();
}

// The flag and field formats of the selection, from the window's selection
// attributes: locked objects are left as they are and reported once.
bool ApplyFlagOrFieldFormat(OVDocWindow& window, uint8_t code) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return false;
    const TSelectionAttrs& attrs = window.GetSelectionPropMgr().GetDefaultAttrs();
    ArrangeStore& store = layout->GetObjectStore();
    bool lockedSeen = false, changed = false;
    for (const auto& entry : store) {
        ArrangeObject& object = *entry;
        if (!object.IsSelected()) continue;
        if (object.IsLocked()) {
            lockedSeen = true;
            continue;
        }
        const uint32_t had = object.GetFlags();
        if (code == kSlidingFlagsCode || code == kChangedFlagsCode) {
            const uint32_t mask = code == kSlidingFlagsCode ? kSlidingAndPrintingFlags : attrs.GetChangedFlagMask();
            // Bits outside the mask stay as they are. With 0110 set, mask 0011 and 0001 wanted,
            // the new value is 0101: bit 0010 is cleared first, then 0001 is set. Flags are
            // compared afterwards, so an object that already had the wanted ones does not count as
            // changed.
            const uint32_t now = (had & ~mask) | (attrs.GetObjectFlagValue() & mask);
            object.SetFlag(had & mask & ~now, false);
            object.SetFlag(now & mask, true);
            changed = changed || object.GetFlags() != had;
            continue;
        }
        if (object.GetType() != ArrangeObject::kFieldObject) continue;
        const int32_t repetitions = LimitedRepetitions(attrs.GetFieldObject().GetRepetitionsShown(),
                                                       DefinedRepetitions(window, object));
        if (repetitions == 0 || repetitions == object.GetRepetitionsShown()) continue;
        ShowRepetitions(object, repetitions);
        changed = true;
    }
    if (lockedSeen) ReportError(DBError(kLockedObjectsNotTurned));
    if (!changed) return false;
    layout->SetDirty(true);
    RequestLayoutViewUpdate(window);
    return true;
}

// Changes made to the selected objects outside the formatting (a portal's
// set-up) are settled: the objects' bounds end in whole points, and the
// selection is then kept on the layout by the command's reveal.
constexpr uint8_t kSettleCode = 30;

bool SettleSelection(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return false;
    for (const auto& object : layout->GetObjectStore()) {
        if (!object->IsSelected() || object->IsLocked()) continue;
        // Each value is rounded by itself, unlike in the distribution's Move: x 10.4 with width
        // 20.3 becomes 10 and 20. Locked objects are passed over without a report.
        const Quarn::CoordRect bounds = object->GetBounds();
        object->SetBounds({std::round(double(bounds.x)), std::round(double(bounds.y)),
                           std::round(double(bounds.width)), std::round(double(bounds.height))});
    }
    RequestLayoutViewUpdate(window);
    return true;
}

} // namespace

bool ApplyFormattingToSelection(OVDocWindow& window, uint8_t formatCode, uint8_t, Quarn::LayoutObject*, uint8_t) {
    if (formatCode == kFieldFormatCode || formatCode == kSlidingFlagsCode || formatCode == kChangedFlagsCode)
        return ApplyFlagOrFieldFormat(window, formatCode);
    if (formatCode == kSettleCode) return SettleSelection(window);
    // The turns, the flags and the repetitions are carried out among the format codes.
    if (formatCode < kTurnThreeQuarters || formatCode > kTurnQuarter) return false;
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return false;
    ArrangeStore& store = layout->GetObjectStore();
    std::vector<ArrangeObject*> turning;
    bool lockedSeen = false;
    for (const auto& object : store) {
        // An object inside a selected one is not put in the list, or a member of a selected group
        // would turn once with the group and once more by itself.
        if (!object->IsSelected() || ArrangeHasSelectedAncestor(store, *object)) continue;
        if (object->IsLocked())
            lockedSeen = true;
        else
            turning.push_back(object.get());
    }
    for (ArrangeObject* object : turning) {
        if (object->GetType() == ArrangeObject::kLineObject)
            TurnLine(store, *object, formatCode);
        else if (object->GetType() == ArrangeObject::kGroupObject)
            TurnGroup(store, *object);
        else
            TurnObject(store, *object, formatCode);
    }
    if (lockedSeen) ReportError(DBError(kLockedObjectsNotTurned));
    if (turning.empty()) return false;
    layout->SetDirty(true);
    RequestLayoutViewUpdate(window);
    return true;
}
bool LockSelection(OVDocWindow& window, bool lock) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return false;
    bool changed = false;
    for (const auto& object : layout->GetObjectStore()) {
        // Locked objects are not passed over here, or they could not be unlocked. Those already in
        // the wanted state are, so locking a locked selection returns false and leaves the layout
        // unmarked.
        if (!object->IsSelected() || object->IsLocked() == lock) continue;
        object->SetFlag(LayoutObject::kLockedFlag, lock);
        changed = true;
    }
    if (!changed) return false;
    layout->SetDirty(true);
    RequestLayoutViewUpdate(window);
    return true;
}
namespace {

constexpr int32_t kCannotGroup = 3418, kLockedLeftAlone = 3312;
constexpr int32_t kUngroupScriptedQuestion = 3416, kUngroupHiddenQuestion = 4804;
constexpr uint32_t kAcrossAnchors = ArrangeObject::kAnchorLeft | ArrangeObject::kAnchorRight;
constexpr uint32_t kDownAnchors = ArrangeObject::kAnchorTop | ArrangeObject::kAnchorBottom;

// A member that lost its extent would be a point nobody can click; a line
// may lie flat.
void GroupingKeepsSize(ArrangeObject& object) {
    if (object.GetType() == ArrangeObject::kLineObject) return;
    Quarn::CoordRect bounds = object.GetBounds();
    bounds.width = std::max<double>(bounds.width, 1);
    bounds.height = std::max<double>(bounds.height, 1);
    object.SetBounds(bounds);
}

DBError GroupSelection(OVDocWindow& window, Quarn::OVLayout& layout, bool report, Quarn::LayoutObject** made) {
    ArrangeStore& store = layout.GetObjectStore();
    std::vector<ArrangeObject*> collected;
    // The first object sets the parent the others must share; being optional, it tells none seen
    // yet from a parent key of 0. Objects from two containers cannot form one group and end the
    // search.
    std::optional<uint64_t> parent;
    bool mixed = false, anySelected = false;
    for (const auto& entry : store) {
        ArrangeObject* object = entry.get();
        if (!object->IsSelected()) continue;
        anySelected = true;
        if (object->GetType() == ArrangeObject::kPopoverObject) continue;
        // A panel is grouped as its control.
        if (ArrangeIsPanel(*object)) {
            // A control can stand in for several selected panels and can be selected itself, so it
            // is looked up among the collected ones both here and below, and enters once.
            object = store.Get(object->GetParentKey());
            if (!object || std::find(collected.begin(), collected.end(), object) != collected.end()) continue;
        }
        // A member of a selected object goes with it.
        if (ArrangeHasSelectedAncestor(store, *object) ||
            std::find(collected.begin(), collected.end(), object) != collected.end())
            continue;
        const uint64_t parentKey = object->GetParentKey().GetValue();
        if (!parent) parent = parentKey;
        if (parentKey != *parent) {
            mixed = true;
            break;
        }
        collected.push_back(object);
    }
    if (!anySelected) return DBError(kNothingDone);
    if (mixed || collected.empty()) {
        if (report) ReportError(DBError(kCannotGroup));
        return DBError(kCannotGroup);
    }
    // A group alone is not wrapped again.
    if (collected.size() == 1 && collected.front()->GetType() == ArrangeObject::kGroupObject)
        return DBError(kNothingDone);
    Quarn::CoordRect bounds = collected.back()->GetBounds();
    uint32_t anchors = 0;
    bool someLackAcross = false, someLackDown = false;
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        bounds = bounds.Union((*it)->GetBounds());
        const uint32_t own = (*it)->GetConstrainedAutoresizingFlags();
        anchors |= own;
        someLackAcross = someLackAcross || (own & kAcrossAnchors) == 0;
        someLackDown = someLackDown || (own & kDownAnchors) == 0;
    }
    // A group stretches across when any member does, even beside members that stay put.
    if (someLackAcross && (anchors & kAcrossAnchors) != 0) anchors |= kAcrossAnchors;
    if (someLackDown && (anchors & kDownAnchors) != 0) anchors |= kDownAnchors;
    ArrangeObject* group = layout.AddObject(ArrangeObject::kGroupObject, bounds);
    if (!group) return DBError(kNothingDone);
    // The shared parent is read before the loop below gives the members the group as theirs;
    // afterwards the group would become its own parent.
    group->SetParentKey(Quarn::KTSerialKey<9>(collected.front()->GetParentKey()));
    group->SetAnchors(anchors);
    for (ArrangeObject* member : collected) {
        member->SetParentKey(group->GetKey());
        member->Select(false);
    }
    // The group is the selection now; its views are built anew around its members.
    group->Select(true);
    if (made) *made = group;
    layout.SetDirty(true);
    RequestLayoutViewUpdate(window);
    return {};
}

DBError UngroupSelection(OVDocWindow& window, Quarn::OVLayout& layout, bool report) {
    ArrangeStore& store = layout.GetObjectStore();
    std::vector<ArrangeObject*> groups;
    bool lockedSeen = false;
    for (const auto& object : store) {
        if (!object->IsSelected() || object->GetType() != ArrangeObject::kGroupObject || ArrangeIsInGroup(store, *object))
            continue;
        if (object->IsLocked())
            lockedSeen = true;
        else
            groups.push_back(object.get());
    }
    bool dissolved = false;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        ArrangeObject& group = **it;
        const auto* scripted = dynamic_cast<const Quarn::GroupLayoutObject*>(&group);
        // Any answer but 1 ends the run: groups already taken apart stay so and the ones not yet
        // reached stay whole. A group with an action and a hide condition is asked about twice.
        if (scripted && scripted->HasAction() && ShowCodeAlert(DBError(kUngroupScriptedQuestion)) != 1) break;
        if (group.HasHideCondition() && ShowCodeAlert(DBError(kUngroupHiddenQuestion)) != 1) break;
        // Both keys are copies because the group is gone after Remove. The members move to the
        // group's container first, so that removing the group does not concern them, and they
        // become selected, ready for the next command.
        const Quarn::KTSerialKey<9> container(group.GetParentKey()), key(group.GetKey());
        for (ArrangeObject* member : store.GetChildren(key)) {
            member->SetParentKey(container);
            GroupingKeepsSize(*member);
            member->Select(true);
        }
        store.Remove(key);
        dissolved = true;
    }
    if (dissolved) {
        layout.SetDirty(true);
        RequestLayoutViewUpdate(window);
    }
    if (lockedSeen && report) ReportError(DBError(kLockedLeftAlone));
    // Nothing dissolved leaves nothing to undo.
    if (!dissolved) return DBError(lockedSeen ? kLockedLeftAlone : kNothingDone);
    return {};
}

} // namespace

DBError GroupOrUngroupSelection(OVDocWindow& window, bool group, uint8_t report, uint8_t,
                                Quarn::LayoutObject** groupObject) {
    // Cleared before any early return, so a caller that passed a pointer finds null unless a group
    // was made.
    if (groupObject) *groupObject = nullptr;
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return DBError(kNothingDone);
    const DBError result = group ? GroupSelection(window, *layout, report != 0, groupObject)
                                 : UngroupSelection(window, *layout, report != 0);
    // The inspector and the bars learn what the selection now covers: the group, or
    // the members set free.
    (void)RevealLayoutSelection(window, true, false);
    return result;
}
namespace {

constexpr uint32_t kSendBackward = 51182, kBringForward = 51183, kSendToBack = 51184, kBringToFront = 51185;

bool ObjectsOverlap(const ArrangeObject& a, const ArrangeObject& b) {
    if (&a == &b) return false;
    const Quarn::CoordRect one = a.GetBounds(), other = b.GetBounds();
    // Touching edges are not an overlap; one inside the other always is.
    return one.x < other.Right() && other.x < one.Right() && one.y < other.Bottom() && other.y < one.Bottom();
}

// Moves one object among its siblings by the command; true when it moved.
bool ReorderOneObject(ArrangeStore& store, ArrangeObject& object, uint32_t command) {
    const std::vector<ArrangeObject*> siblings = store.GetChildren(object.GetParentKey());
    const auto found = std::find(siblings.begin(), siblings.end(), &object);
    if (found == siblings.end()) return false;
    const size_t index = size_t(found - siblings.begin());
    const ArrangeObject* target = nullptr;
    bool before = true;
    switch (command) {
    case kSendBackward:
        // The nearest overlapping sibling behind is the one to pass, else the next behind. Among
        // A, B, C, D from the back, D overlapping only A moves to give D, A, B, C, a change that
        // shows; overlapping none, it goes between B and C.
        for (size_t i = index; i-- > 0 && !target;)
            if (ObjectsOverlap(*siblings[i], object)) target = siblings[i];
        if (!target && index > 0) target = siblings[index - 1];
        break;
    case kBringForward:
        for (size_t i = index + 1; i < siblings.size() && !target; ++i)
            if (ObjectsOverlap(*siblings[i], object)) target = siblings[i];
        if (!target && index + 1 < siblings.size()) target = siblings[index + 1];
        before = false;
        break;
    case kSendToBack:
        target = siblings.front();
        break;
    case kBringToFront:
        target = siblings.back();
        before = false;
        break;
    default:
        return false;
    }
    if (!target || target == &object) return false;
    // A step past a selected neighbour would undo the order the selection keeps.
    if ((command == kSendBackward || command == kBringForward) && target->IsSelected()) return false;
    return store.Reorder(object.GetKey(), target->GetKey(), before);
}

bool InsideGroup(const ArrangeStore& store, const ArrangeObject& object) {
    const std::vector<ArrangeObject*> above = store.GetAncestors(object);
    return std::any_of(above.begin(), above.end(),
                       [](const ArrangeObject* up) { return up->GetType() == ArrangeObject::kGroupObject; });
}

// Which dimensions an object counts in when sizes are compared: a line only
// across the way it runs.
void CanResizeInDimensions(const ArrangeObject& object, bool& width, bool& height) {
    constexpr double kFlat = 0.05;
    const Quarn::CoordRect bounds = object.GetBounds();
    width = object.GetType() != ArrangeObject::kLineObject || double(bounds.width) > kFlat;
    height = object.GetType() != ArrangeObject::kLineObject || double(bounds.height) > kFlat;
}

} // namespace

bool ReorderSelection(OVDocWindow& window, uint32_t command) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen() || command < kSendBackward || command > kBringToFront) return false;
    ArrangeStore& store = layout->GetObjectStore();
    // Keys are gathered before anything moves, because Reorder changes the order this loop would
    // be walking.
    std::vector<Quarn::KTSerialKey<9>> selected;
    for (const auto& object : store)
        if (object->IsSelected() && !object->IsLocked()) selected.push_back(object->GetKey());
    // Backward and to the front walk from the back; the others from the front,
    // so that selected objects keep their order among themselves.
    if (command == kBringForward || command == kSendToBack) std::reverse(selected.begin(), selected.end());
    bool moved = false;
    // The call stands before the `||`, so an earlier success does not keep the later objects from
    // being moved.
    for (const Quarn::KTSerialKey<9>& key : selected)
        if (ArrangeObject* object = store.Get(key)) moved = ReorderOneObject(store, *object, command) || moved;
    if (!moved) return false;
    layout->SetDirty(true);
    RequestLayoutViewUpdate(window);
    return true;
}

bool ResizeSelection(OVDocWindow& window, uint32_t command) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen() || command < 51294 || command > 51299) return false;
    // The commands run in two threes: 51294 to 51296 take the smallest width, height or both,
    // 51297 to 51299 the largest. Each test for `widths` and `heights` leaves out the two commands
    // that concern the other dimension alone.
    const bool smallest = command <= 51296;
    const bool widths = command != 51295 && command != 51298;
    const bool heights = command != 51294 && command != 51297;
    ArrangeStore& store = layout->GetObjectStore();
    // Locked objects are gathered as well: their sizes count towards the target, but the second
    // loop does not change them.
    std::vector<ArrangeObject*> selected;
    for (const auto& object : store)
        if (object->IsSelected()) selected.push_back(object.get());
    if (selected.size() < 2) return false;
    double targetWidth = smallest ? std::numeric_limits<double>::max() : 0;
    double targetHeight = targetWidth;
    bool anyWidth = false, anyHeight = false;
    for (ArrangeObject* object : selected) {
        // A selected segment stands for its bar.
        const ArrangeObject* measured = object;
        if (IsSegment(store, *object))
            if (const ArrangeObject* bar = store.Get(object->GetParentKey())) measured = bar;
        if (InsideGroup(store, *measured)) continue;
        bool width = false, height = false;
        CanResizeInDimensions(*measured, width, height);
        const Quarn::CoordRect bounds = measured->GetBounds();
        const auto pick = [smallest](double target, double value) {
            return smallest ? std::min(target, value) : std::max(target, value);
        };
        if (width) targetWidth = pick(targetWidth, double(bounds.width));
        if (height) targetHeight = pick(targetHeight, double(bounds.height));
        // Tells a measured target from its start value. With two flat lines no height is ever
        // measured, and the target for the smallest would still hold the greatest double.
        anyWidth = anyWidth || width;
        anyHeight = anyHeight || height;
    }
    if ((!widths || !anyWidth) && (!heights || !anyHeight)) return false;
    bool changed = false;
    for (ArrangeObject* object : selected) {
        if (object->IsLocked() || InsideGroup(store, *object)) continue;
        bool width = false, height = false;
        CanResizeInDimensions(*object, width, height);
        const Quarn::CoordRect had = object->GetBounds();
        Quarn::CoordRect sized = had;
        if (widths && width && anyWidth) sized.width = targetWidth;
        if (heights && height && anyHeight) sized.height = targetHeight;
        // A text never gets lower than its lines.
        if (smallest && heights && object->GetType() == ArrangeObject::kTextObject) {
            // The text takes the new size for the time of measuring, as its lines depend on the
            // width, and gets its old bounds back so that one comparison below decides whether it
            // changed. With a target height of 12 and lines that need 28, it ends at 28.
            object->SetBounds(sized);
            LayoutTextEditContext context(*layout, *object, Quarn::OVStyle::kNormal);
            Quarn::CoordRect needed;
            if (context.ComputeTextBounds(needed, false, true, false))
                sized.height = std::max<double>(sized.height, needed.height);
            object->SetBounds(had);
        }
        if (sized == had) continue;
        object->SetBounds({had.x, had.y, sized.width, sized.height});
        changed = true;
    }
    if (!changed) return false;
    layout->SetDirty(true);
    RequestLayoutViewUpdate(window);
    return true;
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
    // Keeps what follows the last slash, backslash or colon, so pics/logo.png gives logo.png. The
    // fallback comes back when nothing usable is left and is not checked itself, so it must be a
    // usable name already.
    const size_t cut = stored.find_last_of(u"/\\:");
    Quarn::unistring name = stored;
    if (cut != Quarn::unistring::npos) name = Quarn::unistring(stored.substr(cut + 1));
    // Blanks and dots at the end are dropped by the file system, which
    // would turn "CON." into CON.
    while (!name.empty() && (name.back() == u' ' || name.back() == u'.'))
        name.pop_back();
    if (name.empty() || std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20; })) return fallback;
    // Windows takes CON.txt for the device too, so the part before the first dot is compared,
    // without blanks at its end and in capitals. This works on a copy: the name given back keeps
    // its case and ending.
    std::u16string base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ')
        base.pop_back();
    for (char16_t& c : base)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    static constexpr std::array<std::u16string_view, 4> kDevices{u"CON", u"PRN", u"AUX", u"NUL"};
    // COM1 to COM9 and LPT1 to LPT9 are devices, while COM10 passes. The length is tested first,
    // so reading the fourth character stays within the name.
    const bool numbered = base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT")) &&
                          base[3] >= u'1' && base[3] <= u'9';
    if (numbered || std::find(kDevices.begin(), kDevices.end(), std::u16string_view(base)) != kDevices.end())
        return fallback;
    return name;
}
