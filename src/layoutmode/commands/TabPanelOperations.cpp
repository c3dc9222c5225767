/*
 * Adds, deletes, moves and relabels the panels of tab controls, creates tab and slide controls,
 * and brings hidden panels to the front. Controls are named by key and looked up in the window's
 * layout when needed. InsertNewPanelControl picks a place and hands over to NewPanelControl, which
 * adds the object and, for a tab control, gives it one tab and runs the setup dialog. After OK the
 * dialog comes back here through the edits' Apply, in the order they were made. The edits do not
 * ask for a view update themselves; creating a control and revealing an object do.
 */
#include "layoutmode/commands/TabPanelOperations.h"

#include "dbcore/DBResource.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutSelectionGeometry.h"
#include "layoutmode/commands/TabSetupDialog.h"
#include "layoutmode/views/NewObjectDefaults.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DotLayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/PopoverLayoutObject.h"
#include "ovengine/TabLayoutObject.h"
#include "ui/dialogs/LayoutUnits.h"

#include <algorithm>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::LayoutObjectStore;
using Quarn::TabLayoutObject;

namespace {

constexpr int32_t kClientStrings = 329, kFirstTabLabel = 2415;
// What a new control measures before it is placed, in points.
constexpr double kNewControlWidth = 290, kNewControlHeight = 170;
// Where Insert puts an object when the user has not clicked on the layout.
constexpr double kInsertedLeft = 140, kInsertedMargin = 20;
// The flags a new panel never takes from its model, and those it does.
constexpr uint32_t kPanelFlagsCleared = 0x30000000, kPanelFlagsCopied = 0xF0008270;
constexpr uint32_t kDeletedFlag = 0x800000;

// The tab control with the key in the window's layout, opened for editing.
TabLayoutObject* EditableTabControl(OVDocWindow& window, const Quarn::KTAbstractKey& key) {
    // Null covers a missing or closed layout, an unknown key and an object of another type, so
    // callers need a single test. A control that is not null also means the window has a layout,
    // which the callers rely on when they dereference GetLayout directly.
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return nullptr;
    return dynamic_cast<TabLayoutObject*>(layout->GetObjectStore().Get(key));
}

// The object with everything inside it, innermost last, so that removing
// them back to front never leaves an object without its parent.
void CollectWithContents(const LayoutObjectStore& store, LayoutObject& object,
                         std::vector<LayoutObject*>& out, size_t depth = 0) {
    // The parent goes in before its children: a panel holding a group with one field is listed as
    // panel, group, field, and RemoveWithContents takes them off as field, group, panel.
    out.push_back(&object);
    // This ends the recursion even if parent keys formed a loop; contents below the limit are not
    // collected.
    if (depth >= LayoutObjectStore::kMaxNestingDepth) return;
    for (LayoutObject* child : store.GetChildren(object.GetKey()))
        CollectWithContents(store, *child, out, depth + 1);
}

void RemoveWithContents(OVDocWindow& window, LayoutObject& object) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return;
    LayoutObjectStore& store = layout->GetObjectStore();
    std::vector<LayoutObject*> doomed;
    CollectWithContents(store, object, doomed);
    // The keys are copied out before the first removal, so the removing loop never reads through a
    // pointer to an object that is already gone.
    std::vector<Quarn::KTSerialKey<9>> keys;
    for (LayoutObject* gone : doomed)
        keys.emplace_back(gone->GetKey());
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        (void)store.Remove(*key);
}

// The panel the engine shows in place of one that goes: the next one, else
// the one before; none when it was the only one.
TabLayoutObject::Panel* NeighbourPanel(const LayoutObjectStore& store, const TabLayoutObject& control,
                                       int32_t index) {
    // This relies on GetPanelAt giving null outside the panels. With panels 0 to 2, index 1 yields
    // panel 2 and index 2 yields panel 1; a lone panel 0 asks for 1 and then -1 and yields none.
    if (TabLayoutObject::Panel* next = control.GetPanelAt(store, index + 1)) return next;
    return control.GetPanelAt(store, index - 1);
}

// The selection is held both by the selection manager and as a flag on the objects, and both are
// cleared. FindSelectedTabControl reads the flags, so one left behind would make it find the wrong
// control.
void DeselectAll(OVDocWindow& window) {
    if (SelectionViewManager* selection = window.GetSelectionViewManager()) selection->ClearSelection();
    if (Quarn::OVLayout* layout = window.GetLayout())
        for (const auto& object : layout->GetObjectStore())
            object->Select(false);
}

// Null when the window has no document view controller or is showing a view of another type.
// NewPanelControl then skips the search for a container, while InsertNewPanelControl gives up.
ProLayoutViewController* LayoutController(OVDocWindow& window) {
    DocViewController* controller = window.GetDocViewController();
    return controller ? dynamic_cast<ProLayoutViewController*>(controller->GetLayoutViewController())
                      : nullptr;
}

} // namespace

bool TabPanelInsert::Apply(OVDocWindow& window, const Quarn::KTAbstractKey& control) {
    InsertTabPanel(window, control, GetIndex(), mName);
    return true;
}

// The neighbour is found, and the visible and default roles are handed on, while the panel is
// still in the store; after the removal the same index would name another panel.
bool TabPanelDelete::Apply(OVDocWindow& window, const Quarn::KTAbstractKey& key) {
    TabLayoutObject* control = EditableTabControl(window, key);
    Quarn::OVLayout* layout = window.GetLayout();
    if (!control || !layout) return false;
    LayoutObjectStore& store = layout->GetObjectStore();
    TabLayoutObject::Panel* panel = control->GetPanelAt(store, GetIndex());
    if (!panel) return false;
    TabLayoutObject::Panel* neighbour = NeighbourPanel(store, *control, GetIndex());
    if (store.GetVisiblePanel(*control) == panel) {
        LayoutObjectStore::VisiblePanelsMap shown = store.GetPanelContainerVisiblePanelsMap();
        if (neighbour)
            shown[control->GetKey().GetValue()] = neighbour->GetKey().GetValue();
        else
            shown.erase(control->GetKey().GetValue());
        store.SetPanelContainerVisiblePanelsMap(shown);
    }
    // When the only panel goes there is nothing to pass the default to, and this step is skipped.
    if (control->GetDefaultPanel(store) == panel && neighbour)
        (void)control->MakePanelDefault(store, *neighbour);
    panel->Select(false);
    panel->SetFlag(kDeletedFlag, true);
    RemoveWithContents(window, *panel);
    return true;
}

// A missing control, an index without a panel or a move onto itself changes nothing and still lets
// the replay go on.
bool TabPanelMove::Apply(OVDocWindow& window, const Quarn::KTAbstractKey& key) {
    TabLayoutObject* control = EditableTabControl(window, key);
    if (!control) return true;
    LayoutObjectStore& store = window.GetLayout()->GetObjectStore();
    TabLayoutObject::Panel* from = control->GetPanelAt(store, GetIndex());
    TabLayoutObject::Panel* target = control->GetPanelAt(store, mToIndex);
    // The last argument puts the panel before the target when it moves to a lower index and after
    // it otherwise, so that it ends at mToIndex. With tabs A B C, moving 0 to 2 puts A after C and
    // gives B C A; moving 2 to 0 puts C before A and gives C A B.
    if (from && target && from != target)
        (void)store.Reorder(from->GetKey(), target->GetKey(), mToIndex < GetIndex());
    return true;
}

bool TabPanelRename::Apply(OVDocWindow& window, const Quarn::KTAbstractKey& key) {
    TabLayoutObject* control = EditableTabControl(window, key);
    if (!control) return true;
    if (TabLayoutObject::Panel* panel = control->GetPanelAt(window.GetLayout()->GetObjectStore(), GetIndex()))
        panel->SetPanelCalcText(mName);
    return true;
}

void InsertTabPanel(OVDocWindow& window, const Quarn::KTAbstractKey& key, int32_t index,
                    const Quarn::unistring& label) {
    TabLayoutObject* control = EditableTabControl(window, key);
    SelectionViewManager* selection = window.GetSelectionViewManager();
    // A reload that fails ends the insertion before anything is added. A window without a
    // selection manager skips the reload and goes on.
    if (!control || (selection && !selection->ReloadLayout())) return;
    Quarn::OVLayout& layout = *window.GetLayout();
    LayoutObjectStore& store = layout.GetObjectStore();
    // The list is taken before the new panel is added, so it holds the old panels alone. The
    // position, the model and the reorder target below all index into it.
    const std::vector<TabLayoutObject::Panel*> panels = control->GetPanels(store);
    const int32_t count = static_cast<int32_t>(panels.size());
    // With three panels an index of 7 becomes 3, which appends, and -1 becomes 0.
    const int32_t position = std::clamp(index, 0, count);
    const Quarn::KTSerialKey<9> controlKey = control->GetKey();
    auto* panel = dynamic_cast<TabLayoutObject::Panel*>(
        layout.AddObject(LayoutObject::kTabPanelObject, control->GetBounds()));
    if (!panel) return;
    panel->SetParentKey(controlKey);
    // The defaults go on first, so that the style and flags taken from the model below replace
    // them. The first panel of a control has no model and keeps the defaults.
    GiveNewObjectDefaults(window, layout, *panel, window.GetCurrentTool());
    panel->Select(true);
    if (count > 0) {
        // Position 2 copies panel 1. Positions 0 and 1 both copy panel 0, since nothing stands
        // before the front.
        const TabLayoutObject::Panel& model = *panels[size_t(position == 0 ? 0 : position - 1)];
        panel->EditOwnStyle() = model.GetOwnStyle();
        // Clearing comes first because the next call can only switch flags on. The
        // calculated-label flag is masked out of both calls, so the model's setting of it does not
        // reach the new panel.
        panel->SetPanelFlag(~TabLayoutObject::Panel::kCalculatedLabelFlag, false);
        panel->SetPanelFlag(model.GetPanelFlags() & ~TabLayoutObject::Panel::kCalculatedLabelFlag, true);
        // These bits also lie in kPanelFlagsCopied, so they are switched off here and then follow
        // the model. The other copied bits are only switched on: one the defaults have set stays
        // set even if the model lacks it.
        panel->SetFlag(kPanelFlagsCleared, false);
        panel->SetFlag(model.GetFlags() & kPanelFlagsCopied, true);
    }
    panel->SetPanelCalcText(label);
    // A panel meant for the end stays where it was added. Any other goes before the panel that
    // held its place: with A B C and position 1, the new one lands before B.
    if (position < count) (void)store.Reorder(panel->GetKey(), panels[size_t(position)]->GetKey(), true);
}

// The key is looked up again, so a control that is already gone, or a window without a layout, is
// simply left alone.
void RemoveNewPanelControl(OVDocWindow& window, const Quarn::KTAbstractKey& key) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (LayoutObject* control = layout ? layout->GetObjectStore().Get(key) : nullptr)
        RemoveWithContents(window, *control);
}

void AddFirstTabPanel(OVDocWindow& window, const Quarn::KTAbstractKey& control) {
    const Quarn::unistring name = Quarn::DBResource::GetResourceString(kClientStrings, kFirstTabLabel);
    // The label is a calculation, so the name is put in quotes to make it a text literal and not
    // an expression to evaluate.
    InsertTabPanel(window, control, 0, u"\"" + name + u"\"");
}

TabLayoutObject* FindSelectedTabControl(const LayoutObjectStore& store) {
    // With several objects selected, store order decides: the first selected tab control or tab
    // panel ends the search, and other selected objects are passed over.
    for (const auto& object : store) {
        if (!object->IsSelected()) continue;
        if (auto* control = dynamic_cast<TabLayoutObject*>(object.get())) return control;
        if (auto* panel = dynamic_cast<TabLayoutObject::Panel*>(object.get()))
            return panel->GetControl(store);
    }
    return nullptr;
}

Quarn::KTSerialKey<9> NewPanelControl(OVDocWindow& window, const CoordRect& rect, int32_t kind) {
    Quarn::OVLayout* layout = window.GetLayout();
    // Other kinds are turned away before anything is added.
    if (!layout || (kind != LayoutObject::kTabControlObject && kind != LayoutObject::kSlideControlObject))
        return LayoutObject::kNoObjectKey;
    LayoutObject* object = layout->AddObject(kind, rect);
    if (!object) return LayoutObject::kNoObjectKey;
    // Into the panel or popover the user sees under the new control's corner.
    if (ProLayoutViewController* controller = LayoutController(window)) {
        LayoutView* layoutView = controller->GetLayoutView();
        PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
        if (partsView) {
            // FindContainerObjectAt gets the rectangle in the layout view's terms, so it is
            // converted from the parts view first. If no container is found the control keeps the
            // parent AddObject gave it.
            const CoordRect shown = partsView->GetBoundingRectOfRectInTermsOfView(rect, layoutView);
            if (const LayoutObject* container = controller->FindContainerObjectAt(shown, kind))
                object->SetParentKey(container->GetKey());
        }
    }
    // From here on the control is followed by its key, because its contents are removed and
    // rebuilt and the dialog edits it before it is needed again.
    const Quarn::KTSerialKey<9> key = object->GetKey();
    layout->SetDirty(true);
    if (kind == LayoutObject::kSlideControlObject) {
        // A new slide control's defaults give it its three slides.
        GiveNewObjectDefaults(window, *layout, *object, window.GetCurrentTool());
        RequestLayoutViewUpdate(window);
        return key;
    }
    // A tab control's own defaults, without the plain first tab the tool gives.
    GiveNewObjectDefaults(window, *layout, *object, window.GetCurrentTool());
    // The tool's own tabs must all go, because after OK the dialog's replay deletes panel 0 alone
    // before it inserts the listed tabs. A second tab left here would stay in the finished
    // control.
    for (LayoutObject* child : layout->GetObjectStore().GetChildren(key))
        RemoveWithContents(window, *child);
    AddFirstTabPanel(window, key);
    // InsertTabPanel left the new panel selected; the control takes over the selection for the
    // time of the dialog.
    DeselectAll(window);
    if (LayoutObject* control = layout->GetObjectStore().Get(key)) control->Select(true);
    RequestLayoutViewUpdate(window);
    // False also comes back when the dialog finds no layout or control, and is treated like
    // Cancel: the control goes with its placeholder tab.
    if (!RunTabSetupDialog(window, key, true)) {
        RemoveNewPanelControl(window, key);
        RequestLayoutViewUpdate(window);
        return LayoutObject::kNoObjectKey;
    }
    // Its views select it once they are built again.
    DeselectAll(window);
    RequestLayoutViewUpdate(window);
    return key;
}

bool InsertNewPanelControl(OVDocWindow& window, int32_t kind) {
    SelectionViewManager* selection = window.GetSelectionViewManager();
    ProLayoutViewController* controller = LayoutController(window);
    LayoutView* layoutView = controller ? controller->GetLayoutView() : nullptr;
    PartsView* partsView = layoutView ? layoutView->GetPartsView() : nullptr;
    Quarn::OVLayout* layout = window.GetLayout();
    // Everything needed is checked before the layout is changed. ReloadLayout stands last, so it
    // runs once the other parts are known to be there.
    if (!selection || !partsView || !layout || !selection->ReloadLayout()) return false;
    DeselectAll(window);
    // The point the user last clicked on the layout, else a little into the body.
    CoordPoint at = window.GetOperations().GetLastClickPoint();
    // A zero point counts as no click. The fallback is already in the parts view's terms: a body
    // starting at 100 gives the point 140, 120, and a layout without a body gives 140, 20. A real
    // click is in the layout view's terms and has to be converted.
    if (at == CoordPoint{}) {
        const Quarn::LayoutPartList& parts = layout->GetPartList();
        const Quarn::LayoutPart* body = parts.GetPart(parts.FindPart(Quarn::LayoutPart::kBodyPart));
        at = {kInsertedLeft, (body ? double(body->GetTop()) : 0) + kInsertedMargin};
    } else {
        at = layoutView->ConvertPointToView(at, partsView);
    }
    CoordRect placed{0, 0, kNewControlWidth, kNewControlHeight};
    // A layout the user would not let grow keeps the control within it.
    (void)FitNewObjectRect(window, placed, at, false, true, true);
    CoordPoint corner = placed.Origin();
    SnapPointToGrid(window, {0, 0}, corner);
    // A corner the grid would put off the layout stays where it was.
    if (double(corner.x) < 0 || double(corner.y) < 0 ||
        double(corner.x) + double(placed.width) > kMaxLayoutExtent + 1 ||
        double(corner.y) + double(placed.height) > double(layout->GetLayoutHeight()))
        corner = placed.Origin();
    // Snapping moves the corner alone; width and height stay as FitNewObjectRect left them.
    const CoordRect rect{corner.x, corner.y, placed.width, placed.height};
    const Quarn::KTSerialKey<9> key = NewPanelControl(window, rect, kind);
    if (key == LayoutObject::kNoObjectKey) return false;
    DeselectAll(window);
    // The control's view has to exist before it can be looked up by key, so the pending update is
    // carried out now.
    if (DocViewController* docView = window.GetDocViewController()) docView->UpdateIfNeeded();
    // The new control is the selection, through its view as a click makes it.
    if (LayoutObjectView* view = layoutView->FindViewForObjectKey(key, 1, false))
        view->SetSelected(true, true);
    (void)RevealLayoutSelection(window, true, true);
    return true;
}

// Works outward from the object. For a field on panel P of a control that lies in a popover whose
// button is on panel Q, P is shown, then the popover is opened, then Q is shown. From a popover
// the walk goes on at its button's parent, as that is what has to be visible for the popover to
// have a place.
void RevealObjectInPanels(OVDocWindow& window, const Quarn::KTAbstractKey& key) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return;
    LayoutObjectStore& store = layout->GetObjectStore();
    const LayoutObject* object = store.Get(key);
    if (!object) return;
    constexpr int32_t kBrowseMode = 0;
    std::vector<Quarn::KTSerialKey<9>> revealed;
    // The count ends the walk even if parent keys formed a loop.
    size_t steps = 0;
    for (LayoutObject* up = store.Get(object->GetParentKey());
         up && steps < LayoutObjectStore::kMaxNestingDepth; ++steps) {
        if (up->GetType() == LayoutObject::kTabPanelObject ||
            up->GetType() == LayoutObject::kSlidePanelObject) {
            LayoutObject* control = store.Get(up->GetParentKey());
            // A panel that is already in front is left alone and later needs no restyling.
            if (control && store.GetVisiblePanel(*control) != up) {
                // A popover whose button lies on the panel that goes to the back closes first.
                Quarn::ActiveObjectBase* active = window.GetActiveObject();
                const LayoutObject* open = store.GetActivePopover();
                const auto* popover = dynamic_cast<const Quarn::PopoverLayoutObject*>(open);
                const LayoutObject* button = popover ? popover->GetButtonObject(store) : nullptr;
                const LayoutObject* shownPanel = store.GetVisiblePanel(*control);
                if (window.GetUserMode() == kBrowseMode && active && button && shownPanel) {
                    const std::vector<LayoutObject*> around = store.GetAncestors(*button);
                    if (std::find(around.begin(), around.end(), shownPanel) != around.end())
                        (void)active->ExitPopover(true);
                }
                if (store.SetVisiblePanel(*control, *up)) revealed.emplace_back(up->GetKey());
            }
            // The walk goes on from the control itself, whose own parent is taken in the next
            // round. A panel without a control ends it.
            up = control;
            continue;
        }
        if (auto* popover = dynamic_cast<Quarn::PopoverLayoutObject*>(up)) {
            if (store.GetActivePopover() != popover) {
                // In browse mode with an active object the popover is opened through that object;
                // otherwise it is just recorded as the active one in the store.
                Quarn::ActiveObjectBase* active = window.GetActiveObject();
                if (window.GetUserMode() == kBrowseMode && active)
                    (void)active->OpenPopover(*popover, 0);
                else
                    store.SetActivePopover(popover->GetKey());
                revealed.emplace_back(popover->GetKey());
            }
            LayoutObject* button = popover->GetButtonObject(store);
            up = button ? store.Get(button->GetParentKey()) : nullptr;
            continue;
        }
        up = store.Get(up->GetParentKey());
    }
    // Restyling waits until the whole chain is in front. When nothing had to be revealed, no
    // update is asked for.
    if (LayoutObjectRenderProxyManager* proxies = window.GetRenderProxyManager())
        for (const auto& shown : revealed)
            proxies->RestyleObject(shown, true);
    if (!revealed.empty()) RequestLayoutViewUpdate(window);
}
