/*
 * Shows lines, rectangles, rounded rectangles and ovals, and answers assistive tools about them.
 * Nearly every drawing method first asks IsLine(): a line has no block views, so building, layout,
 * frame and painted area are worked out here, while the other shapes go to the base class. A
 * line's frame is read afresh on each call, and its painted area is widened by the stroke. The
 * Automation_ methods look for an enclosing button group first, because a shape inside one answers
 * and acts as that group's button.
 */
#include "layout/objects/ShapeLayoutObjectView.h"

#include "dbcore/DBResource.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/ObjectViewGeometry.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "viewkit/UIAutomation.h"


using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;
using Quarn::ShapeLayoutObject;

namespace {

/// The texts that name the shapes, by type from the line on.
constexpr int32_t kShapeNameGroup = 129;
// ShapeTypeName() subtracts kLineObject from the type to get the index, so a line reads 1264 and
// the next type value reads 1266. The entries must stay in the order of the type values, and each
// type that IsShapeType() accepts needs one.
constexpr int32_t kShapeNames[] = {1264, 1266, 1267, 1265};
/// The kind of an object's help text that is its accessibility title.
constexpr int32_t kAccessibilityTitleText = 1;

} // namespace

bool ShapeLayoutObjectView::IsLine() const {
    const LayoutObject* object = GetLayoutObject();
    return object && object->GetType() == LayoutObject::kLineObject;
}

// Reads the slope from the object's flags alone and does not check that the object is a line, so
// ask IsLine() first where that matters.
bool ShapeLayoutObjectView::IsLineSlopePositive() const {
    const LayoutObject* object = GetLayoutObject();
    return object && ShapeLayoutObject::IsLineSlopePositive(object->GetFlags());
}

const LayoutObject* ShapeLayoutObjectView::FindOwningGroupButton(const DSDocWindow* window,
                                                                 const LayoutObject& object) {
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!layout) return nullptr;
    // Ordinary groups on the way up are passed over: a shape in a plain group that itself lies in
    // a button group still finds the button group.
    for (const LayoutObject* up : layout->GetObjectStore().GetAncestors(object))
        if (up->GetType() == LayoutObject::kGroupObject && up->HasFlag(LayoutObject::kButtonGroupFlag)) return up;
    return nullptr;
}

const LayoutObject* ShapeLayoutObjectView::GetOwningGroupButton() const {
    const LayoutObject* object = GetLayoutObject();
    return object ? FindOwningGroupButton(GetWindow(), *object) : nullptr;
}

int32_t ShapeLayoutObjectView::GetLineWidth() {
    const StyleImagedBox* box = GetStyleBox(GetBlockRect(), OVStyle::kSelf, OVStyle::kNormal);
    // The cast drops the fraction before the lower limit applies: 2.7 gives 2, while 0.5 gives 0
    // and so ends as 1. A missing style box also ends as 1.
    const auto width = box ? static_cast<int32_t>(double(box->borders.TopWidth())) : 0;
    return width > 0 ? width : 1;
}

CSSBlockView* ShapeLayoutObjectView::BuildSubviews() {
    if (!IsLine()) return LayoutObjectView::BuildSubviews();
    // A line is stroked by the view itself: no boxes, none shared.
    SetViewFlag(kBlockViewsBuiltFlag, true);
    // With no blocks to lay out or share, both flags are cleared in one call, and the null result
    // means there is no block for anything to be put into.
    SetViewFlag(kNeedsBlockLayoutFlag | kBlockViewSharingFlag, false);
    return nullptr;
}

// A line has nothing to position, so a layout request becomes a repaint, whatever the value of
// force.
void ShapeLayoutObjectView::LayoutIfNeeded(bool force) {
    if (!IsLine()) return LayoutObjectView::LayoutIfNeeded(force);
    SetViewFlag(kNeedsBlockLayoutFlag, false);
    NeedsDisplay(true);
}

void ShapeLayoutObjectView::ResizeObjectBy(const CoordRect& bounds, int32_t flippedAcross, int32_t flippedDown,
                                           bool skip, bool keep) {
    LayoutObjectView::ResizeObjectBy(bounds, flippedAcross, flippedDown, skip, keep);
    LayoutObject* object = GetLayoutObject();
    if (!object || object->GetType() != LayoutObject::kLineObject) return;
    // The flags are toggled, not set, so mirroring twice in the same direction restores the line.
    // Any value but zero counts as one mirroring, and the two directions are handled apart.
    if (flippedAcross)
        object->SetFlag(ShapeLayoutObject::kLineMirroredAcross, !object->HasFlag(ShapeLayoutObject::kLineMirroredAcross));
    if (flippedDown)
        object->SetFlag(ShapeLayoutObject::kLineMirroredDown, !object->HasFlag(ShapeLayoutObject::kLineMirroredDown));
}

CoordRect ShapeLayoutObjectView::GetCachedFrame() {
    if (!IsLine()) return LayoutObjectView::GetCachedFrame();
    // The behavior's bounds win. Without a behavior the layout works out the bounds as
    // autoresized, and without a layout the stored bounds serve.
    if (GetBehavior()) return GetBehavior()->GetBounds();
    const Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
    // IsLine() has already shown that there is an object, so it can be used here without a check.
    return layout ? layout->GetAutoresizedBounds(*GetLayoutObject()) : GetLayoutObject()->GetBounds();
}

CoordRect ShapeLayoutObjectView::GetDisplayRect() {
    const CoordRect display = LayoutObjectView::GetDisplayRect();
    if (!IsLine()) return display;
    // The stroke's reach is taken through what the line's box reaches, which
    // adds an outer shadow its style casts.
    return display.Union(
        GetComponentDisplayRect(LineDisplayRect(GetBlockRect(), GetLineWidth()), OVStyle::kSelf));
}

CoordRect ShapeLayoutObjectView::GetInvalidationRect() {
    if (!IsLine()) return LayoutObjectView::GetInvalidationRect();
    // The margin is added in the view's own coordinates, before the conversion. The result is in
    // the layout view's coordinates when there is one, else in the view's own, so callers must not
    // assume which without knowing the parent.
    const CoordRect display = GetDisplayRect().Outset(2, 2);
    LayoutView* layoutView = GetEnclosingLayoutView();
    return layoutView ? GetBoundingRectOfRectInTermsOfView(display, layoutView) : display;
}

std::shared_ptr<IImageCacheEntryDelegate> ShapeLayoutObjectView::CreateImageCacheEntryDelegate() {
    LayoutObject* object = GetLayoutObject();
    // Lines and ovals are turned away by type, and so is a shape whose own block is not built yet.
    if (!object || !GetSelfBlockView() || object->GetType() == LayoutObject::kOvalObject ||
        object->GetType() == LayoutObject::kLineObject)
        return nullptr;
    return std::make_shared<LayoutObjectImageCacheEntryDelegate>(object, this);
}

bool ShapeLayoutObjectView::Automation_IsIgnored() {
    if (!GetLayoutObject() || GetOwningGroupButton()) return true;
    // A table's rows are read by their cells; only its header and footer
    // show shapes of their own.
    return GetRow() && IsTableView() && !IsInHeaderFooterOrNavigationPart();
}

int32_t ShapeLayoutObjectView::Automation_GetViewType() {
    return GetOwningGroupButton() ? kButtonViewType : kShapeViewType;
}

std::string ShapeLayoutObjectView::ShapeTypeName() {
    const LayoutObject* object = GetLayoutObject();
    if (!object || !ShapeLayoutObject::IsShapeType(object->GetType())) return {};
    const int32_t id = kShapeNames[object->GetType() - LayoutObject::kLineObject];
    return Quarn::DBResource::GetResourceString(kShapeNameGroup, id).ToUTF8();
}

std::string ShapeLayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() {
    // A shape of a button group, and an object that is no shape, take the
    // object's own accessibility title.
    const LayoutObject* object = GetLayoutObject();
    if (GetOwningGroupButton() || !object || !ShapeLayoutObject::IsShapeType(object->GetType())) {
        Quarn::unistring title;
        // The call's result is ignored: when no text is filled in, or there is no behavior, the
        // title is simply empty.
        if (GetBehavior()) (void)GetBehavior()->GetHelpText(kAccessibilityTitleText, 0, title);
        return title.ToUTF8();
    }
    return ShapeTypeName();
}

std::string ShapeLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() {
    return "Shape: " + std::to_string(ID());
}

std::string ShapeLayoutObjectView::Automation_GetAutomationDescriptionAsUTF8String() {
    std::string name = ShapeTypeName();
    // For a shape type the kind's name is used even inside a button group, where the title would
    // be the object's own. The title steps in only when there is no kind to name.
    return name.empty() ? Automation_GetMeaningfulTitleForUserAsUTF8String() : name;
}

bool ShapeLayoutObjectView::Automation_Invoke() {
    const LayoutObject* group = GetOwningGroupButton();
    if (!group) return false;
    const CoordRect bounds = GetBounds();
    // The point tested is the middle of the shape: bounds at 10, 20 sized 100 by 40 give 60, 40.
    // If the behavior leaves that point to the parent, the call reports success without running
    // the group's action, and this is decided before the lock is looked at.
    if (GetBehavior() && GetBehavior()->ShouldPassEventToParent({bounds.x + bounds.width / 2, bounds.y + bounds.height / 2}))
        return true;
    // A locked shape is left alone by assistive tools in every mode.
    const LayoutObject* object = GetLayoutObject();
    if (object && object->IsLocked()) return false;
    DSDocWindow* window = GetWindow();
    const bool performed = window && !window->PerformButtonAction(*group).IsError();
    // The event is sent whether or not the action succeeded; only the return value tells the
    // outcome.
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kInvokedEvent);
    return performed;
}
