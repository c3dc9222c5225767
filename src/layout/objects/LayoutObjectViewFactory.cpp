/*
 * Turns a layout object into the view that displays it and equips that view with a behaviour for
 * the window's mode. The base factory looks the object up in a constant table and calls the makers
 * it finds there. The Pro factory handles fields, graphics and external objects itself and passes
 * the rest to the base. Both paths end in FinishView, which supplies a generic behaviour if none
 * was made, sets the frame, initialises the view and adds badges in layout mode. A null view means
 * allocation failed, so it has to be tested before FinishView dereferences it.
 */
#include "layout/objects/LayoutObjectViewFactory.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/ContainerLayoutObjectView.h"
#include "layout/objects/DotLayoutObjectView.h"
#include "layout/objects/DotPanelLayoutObjectView.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/OptionFieldLayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/ProExternalLayoutObjectView.h"
#include "layout/objects/SegmentedBarLayoutObjectView.h"
#include "layout/objects/ShapeLayoutObjectView.h"
#include "layout/objects/TabLayoutObjectView.h"
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "layout/objects/TextLayoutObjectView.h"
#include "layout/objects/UnsupportedLayoutObjectView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layoutmode/views/LayoutBadgeSet.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <new>

using Quarn::DataEntryView;
using Quarn::LayoutObject;

namespace {

using BehaviorPtr = std::shared_ptr<LayoutObjectBehavior>;
using ViewMaker = LayoutObjectView* (*)(DSDocWindow&, const LayoutObject&, int16_t);
using BehaviorMaker = BehaviorPtr (*)(LayoutObjectView*, DSDocWindow*, const LayoutObject*);

// Instantiated once per view class so that its address fits the ViewMaker pointer in the table.
// The nothrow form returns null when memory runs out, which callers test for; an exception from
// the view's constructor would still pass through.
template <typename View>
LayoutObjectView* MakeView(DSDocWindow& window, const LayoutObject& object, int16_t repetition) {
    // Without a cursor the key keeps its default-constructed value, so a view can be made even
    // when the window has no current record.
    Quarn::KTSerialKey<9> recordKey;
    if (const Quarn::DBRecordCursor* cursor = window.GetCursor()) recordKey = cursor->GetRowKey();
    return new (std::nothrow) View(window, object.GetKey(), recordKey, repetition);
}

// Gives each behaviour class the same signature, so the table can hold its address. Unlike
// MakeView, this throws on allocation failure and doesn't return null.
template <typename Behavior>
BehaviorPtr MakeBehavior(LayoutObjectView* view, DSDocWindow* window, const LayoutObject* object) {
    return std::make_shared<Behavior>(view, window, object);
}

/// One kind of object as the base factory shows it; a null behaviour maker
/// means the generic behaviour of the mode.
struct KindEntry {
    // Search key for FindKind only; CreateView doesn't read it once an entry has been chosen.
    int32_t type;
    ViewMaker view;
    BehaviorMaker design;
    BehaviorMaker browse;
    // When true, FinishView hands the factory's mControlViewFactory to the view; when false, the
    // view is left without that call.
    bool usesControlViewFactory;
};

// The search takes the first row whose type matches, so a second row for the same type would have
// no effect. Fields, graphics and external objects have no row here, so the base factory shows
// them as unsupported. A null in one mode doesn't affect the other: a group gets the generic
// behaviour in layout mode but its own in browse mode.
constexpr KindEntry kKinds[] = {
    {LayoutObject::kTextObject, MakeView<TextLayoutObjectView>, MakeBehavior<DesignTextLayoutObjectBehavior>,
     MakeBehavior<BrowseTextLayoutObjectBehavior>, true},
    {LayoutObject::kLineObject, MakeView<ShapeLayoutObjectView>, nullptr, nullptr, false},
    {LayoutObject::kRectangleObject, MakeView<ShapeLayoutObjectView>, nullptr, nullptr, false},
    {LayoutObject::kRoundedRectangleObject, MakeView<ShapeLayoutObjectView>, nullptr, nullptr, false},
    {LayoutObject::kOvalObject, MakeView<ShapeLayoutObjectView>, nullptr, nullptr, false},
    {LayoutObject::kGroupObject, MakeView<GroupLayoutObjectView>, nullptr,
     MakeBehavior<BrowseGroupLayoutObjectBehavior>, false},
    {LayoutObject::kPortalObject, MakeView<PortalLayoutObjectView>,
     MakeBehavior<DesignPortalLayoutObjectBehavior>, MakeBehavior<BrowsePortalLayoutObjectBehavior>, true},
    {LayoutObject::kButtonObject, MakeView<ButtonLayoutObjectView>,
     MakeBehavior<DesignButtonLayoutObjectBehavior>, MakeBehavior<BrowseButtonLayoutObjectBehavior>, true},
    {LayoutObject::kPopoverButtonObject, MakeView<ButtonLayoutObjectView>,
     MakeBehavior<DesignButtonLayoutObjectBehavior>, MakeBehavior<BrowseButtonLayoutObjectBehavior>, true},
    {LayoutObject::kTabControlObject, MakeView<TabLayoutObjectView>, nullptr, nullptr, true},
    {LayoutObject::kTabPanelObject, MakeView<TabPanelLayoutObjectView>,
     MakeBehavior<DesignTabPanelLayoutObjectBehavior>, MakeBehavior<BrowseTabPanelLayoutObjectBehavior>,
     true},
    {LayoutObject::kPopoverObject, MakeView<PopoverLayoutObjectView>, nullptr, nullptr, true},
    {LayoutObject::kSlideControlObject, MakeView<DotLayoutObjectView>, nullptr, nullptr, true},
    {LayoutObject::kSlidePanelObject, MakeView<DotPanelLayoutObjectView>,
     MakeBehavior<DesignDotPanelLayoutObjectBehavior>, MakeBehavior<BrowseDotPanelLayoutObjectBehavior>,
     true},
    {LayoutObject::kButtonBarObject, MakeView<SegmentedBarLayoutObjectView>, nullptr, nullptr, true},
};

// Kept outside the table because a segment is recognised by its parent and not by its type. It
// uses the same view class as an ordinary button and differs only in its two behaviours.
constexpr KindEntry kSegment{LayoutObject::kButtonObject, MakeView<ButtonLayoutObjectView>,
                             MakeBehavior<DesignSegmentLayoutObjectBehavior>,
                             MakeBehavior<BrowseSegmentLayoutObjectBehavior>, true};

// Both behaviour makers are null, so an unsupported object still receives the generic behaviour of
// the mode through FinishView.
KindEntry UnsupportedKind(int32_t type) {
    // External objects get their control views from the program's factory only.
    return {type, MakeView<UnsupportedLayoutObjectView>, nullptr, nullptr,
            type != LayoutObject::kExternalObject};
}

/// The entry for the object; a button bar without buttons and any kind
/// without an entry are shown as unsupported objects.
KindEntry FindKind(const DSDocWindow& window, const LayoutObject& object) {
    const int32_t type = object.GetType();
    // Has to come before the table search, since the table's button rows would otherwise match and
    // give a segment the behaviour of a free-standing button.
    if (object.IsButton() && IsSegment(window, object)) return kSegment;
    if (type == LayoutObject::kButtonBarObject) {
        const Quarn::OVLayout* layout = window.GetLayout();
        // A bar also counts as unsupported when the window has no layout, because its children
        // can't be looked up then. With one child or more, the search below finds its normal row.
        if (!layout || layout->GetObjectStore().GetChildren(object.GetKey()).empty())
            return UnsupportedKind(type);
    }
    const auto* entry = std::ranges::find(kKinds, type, &KindEntry::type);
    return entry != std::end(kKinds) ? *entry : UnsupportedKind(type);
}

// Splits the modes in two: whatever isn't layout mode is treated as browse throughout these
// factories.
bool IsLayoutMode(const DSDocWindow& window) {
    return window.GetUserMode() == DataEntryView::kLayoutMode;
}

BehaviorPtr MakeGeneric(bool layoutMode, LayoutObjectView* view, DSDocWindow* window,
                        const LayoutObject* object) {
    return layoutMode ? MakeBehavior<DesignLayoutObjectBehavior>(view, window, object)
                      : MakeBehavior<BrowseLayoutObjectBehavior>(view, window, object);
}

} // namespace

// The type is tested first, so the field specification is only requested from field objects. The
// data type is resolved through the window's file user.
bool IsContainerField(const DSDocWindow& window, const LayoutObject& object) {
    if (object.GetType() != LayoutObject::kFieldObject) return false;
    return object.GetFieldSpec().GetDataType(window.GetFileUser()) == Quarn::DBField::kDataContainer;
}

// The cast yields null for an object that isn't a field, so such an object gives false and the
// flag is never read from it.
bool IsWebContainer(const LayoutObject& object) {
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(&object);
    return field && field->HasFieldFlag(Quarn::FieldLayoutObject::kInteractiveContainerFlag);
}

bool IsSegment(const DSDocWindow& window, const LayoutObject& object) {
    const Quarn::OVLayout* layout = window.GetLayout();
    // A parent key value of zero skips the lookup, as does a window without a layout; in both
    // cases the object isn't a segment.
    const LayoutObject* parent = layout && object.GetParentKey().GetValue()
                                     ? layout->GetObjectStore().Get(object.GetParentKey())
                                     : nullptr;
    return object.IsButton() && parent && parent->GetType() == LayoutObject::kButtonBarObject;
}

// The layout view and the bool have no effect on these kinds. The returned view is already
// finished, so a caller must not pass it through FinishView again.
LayoutObjectView* LayoutObjectViewFactory::CreateView(DSDocWindow& window, LayoutView&,
                                                      const LayoutObject& object,
                                                      SelectionViewManager* selectionViewManager,
                                                      int16_t repetition, bool,
                                                      LayoutObjectRenderProxyManager* proxyManager) {
    const KindEntry kind = FindKind(window, object);
    LayoutObjectView* view = kind.view(window, object, repetition);
    if (!view) return nullptr;
    const BehaviorMaker maker = IsLayoutMode(window) ? kind.design : kind.browse;
    BehaviorPtr behavior = maker ? maker(view, &window, &object) : nullptr;
    return FinishView(view, std::move(behavior), window, object, kind.usesControlViewFactory, proxyManager,
                      selectionViewManager);
}

// Expects a non-null view. The control view factory and the frame are set before InitWithBehavior,
// so they are in place when initialisation runs; keep that order when adding steps.
LayoutObjectView* LayoutObjectViewFactory::FinishView(LayoutObjectView* view, BehaviorPtr behavior,
                                                      DSDocWindow& window, const LayoutObject& object,
                                                      bool usesControlViewFactory,
                                                      LayoutObjectRenderProxyManager* proxyManager,
                                                      SelectionViewManager* selectionViewManager) {
    const bool layoutMode = IsLayoutMode(window);
    if (usesControlViewFactory) view->SetControlViewFactory(mControlViewFactory);
    if (!behavior) behavior = MakeGeneric(layoutMode, view, &window, &object);
    view->SetFrame(object.GetBounds());
    // Only layout mode passes the selection manager on as the delegate; in browse mode the view
    // gets null even if the caller supplied a manager.
    ILayoutObjectViewDelegate* delegate = layoutMode ? selectionViewManager : nullptr;
    view->InitWithBehavior(std::move(behavior), delegate, proxyManager);
    AddBadgeViews(*view, layoutMode);
    return view;
}

void LayoutObjectViewFactory::AddBadgeViews(LayoutObjectView& view, bool layoutMode) {
    if (!layoutMode) return;
    const LayoutBadgeSet badges(view);
    // Either count is enough on its own: 0 badges and 1 slide badge add up to 1 and get a badge
    // view, while 0 and 0 leave the object without one.
    if (badges.GetCount() + badges.GetSlideCount() < 1) return;
    auto* badgeView = new LayoutObjectBadgeView;
    Viewkit::AutoReleaseView(badgeView);
    badgeView->SetObjectView(view);
    view.SetBadgeView(badgeView);
    view.AddChild(badgeView);
    // Comes last, when the badge view already knows its object view and has been added as its
    // child.
    badgeView->UpdateFrame();
}

// Picks the view and behaviour for three types directly. A behaviour left null here is filled in
// by FinishView, as happens for graphics and external objects in layout mode.
LayoutObjectView* ProLayoutObjectViewFactory::CreateView(DSDocWindow& window, LayoutView& layoutView,
                                                         const LayoutObject& object,
                                                         SelectionViewManager* selectionViewManager,
                                                         int16_t repetition, bool forceFieldText,
                                                         LayoutObjectRenderProxyManager* proxyManager) {
    const bool layoutMode = IsLayoutMode(window);
    const int32_t type = object.GetType();
    LayoutObjectView* view = nullptr;
    BehaviorPtr behavior;
    bool usesControlViewFactory = false;
    if (type == LayoutObject::kFieldObject) {
        const int32_t display = Quarn::FieldLayoutObject::DisplayTypeOf(object);
        // Forcing field text turns this off, which also turns off the interactive case below, so
        // even a container field is then shown by a FieldTextView.
        const bool container = !forceFieldText && IsContainerField(window, object);
        // Exactly one repetition must be shown. A flagged container field showing 3 repetitions
        // fails this test and gets the ordinary container view in both modes.
        const bool interactive = container && IsWebContainer(object) && object.GetRepetitionsShown() == 1;
        if (interactive && !layoutMode) {
            view = MakeView<ProExternalLayoutObjectView>(window, object, repetition);
            behavior =
                std::make_shared<ExternalBrowseLayoutObjectBehavior>(view, &window, &object, repetition);
        } else if (container) {
            view = MakeView<ContainerLayoutObjectView>(window, object, repetition);
            if (!layoutMode)
                behavior =
                    std::make_shared<ContainerBrowseLayoutObjectBehavior>(view, &window, &object, repetition);
        } else {
            // Forced field text wins over the display type, so a check box set is then shown as
            // text.
            const bool options = !forceFieldText && (display == Quarn::FieldLayoutObject::kCheckBoxSet ||
                                                     display == Quarn::FieldLayoutObject::kRadioButtonSet);
            view = options ? MakeView<OptionFieldLayoutObjectView>(window, object, repetition)
                           : MakeView<FieldTextView>(window, object, repetition);
            usesControlViewFactory = true;
            if (view && layoutMode && !options)
                view->SetViewFlag(LayoutObjectView::kLayoutModeFieldTextFlag, true);
            // The option views exist only when forceFieldText is false, so the last argument
            // matches forceFieldText in either case.
            if (!layoutMode)
                behavior = std::make_shared<ProBrowseFieldLayoutObjectBehavior>(
                    view, &window, &object, repetition, options ? false : forceFieldText);
        }
        // Shared by the field branches that can run in layout mode, which set no behaviour of
        // their own there.
        if (view && layoutMode)
            behavior = std::make_shared<DesignFieldLayoutObjectBehavior>(view, &window, &object, repetition);
    } else if (type == LayoutObject::kGraphicObject) {
        view = MakeView<ContainerLayoutObjectView>(window, object, repetition);
        if (view && !layoutMode)
            behavior =
                std::make_shared<ContainerBrowseLayoutObjectBehavior>(view, &window, &object, repetition);
    } else if (type == LayoutObject::kExternalObject) {
        view = MakeView<ProExternalLayoutObjectView>(window, object, repetition);
        if (view && !layoutMode)
            behavior =
                std::make_shared<ExternalBrowseLayoutObjectBehavior>(view, &window, &object, repetition);
    } else {
        // Returned as it comes, because the base has already run FinishView; a second run would
        // add another badge view in layout mode.
        return LayoutObjectViewFactory::CreateView(window, layoutView, object, selectionViewManager,
                                                   repetition, forceFieldText, proxyManager);
    }
    // Falls back to the base factory when allocation failed. For these three types it tries an
    // unsupported-object view, and the result is null if that fails too.
    if (!view)
        return LayoutObjectViewFactory::CreateView(window, layoutView, object, selectionViewManager,
                                                   repetition, forceFieldText, proxyManager);
    return FinishView(view, std::move(behavior), window, object, usesControlViewFactory, proxyManager,
                      selectionViewManager);
}
