#include "layout/render/LayoutViewBuilder.h"

#include "layout/window/DSDocWindow.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/render/LayoutBackgroundView.h"
#include "layout/render/LayoutMsgView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/OVLayout.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cstdlib>

using Quarn::DataEntryView;
using Quarn::LayoutObject;
using Quarn::LayoutPart;

namespace {

bool IsNavigationPart(int32_t type) {
    return type == LayoutPart::kTopNavPart || type == LayoutPart::kBottomNavPart;
}

bool InPreviewOrPrinting(const DSDocWindow& window) {
    return window.GetUserMode() == DataEntryView::kPreviewMode ||
           window.GetUserMode() == DataEntryView::kPrintMode;
}

// How many object views hold this one, itself included: the view tree has no
// loops, so this bounds the building even where objects' parents would.
size_t ObjectViewDepth(IView& view) {
    size_t depth = 0;
    for (IView* up = &view; up; up = up->GetOwnerOrParent())
        depth += dynamic_cast<LayoutObjectView*>(up) != nullptr;
    return depth;
}

} // namespace

LayoutViewBuilder::LayoutViewBuilder(DSDocWindow* window, LayoutView* layoutView,
                                     LayoutObjectViewFactory* factory,
                                     LayoutObjectRenderProxyManager* proxyManager)
    : mWindow(window), mLayoutView(layoutView), mFactory(factory), mProxyManager(proxyManager),
      mInLayoutMode(window && window->GetUserMode() == DataEntryView::kLayoutMode) {}

std::vector<LayoutObject*> LayoutViewBuilder::GetPartObjects(const DSDocWindow& window, int32_t partIndex) {
    std::vector<LayoutObject*> objects;
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return objects;
    for (const auto& object : layout->GetObjectStore())
        if (layout->FindPart(*object) == partIndex) objects.push_back(object.get());
    return objects;
}

void LayoutViewBuilder::Build() {
    BeginRebuild();
    if (!mLayoutView) return;
    mLayoutView->RemoveAllChildren();
    LayoutViewController* controller = mLayoutView->GetController();
    AddBackgroundViewAtBack(controller ? controller->GetBackgroundHost() : mLayoutView);
    // Without a window, factory or layout the view stays empty.
    if (IsLayoutBarred()) {
        ShowLayoutMessage();
    } else if (mWindow && mFactory && mWindow->GetLayout()) {
        const Quarn::LayoutPartList& parts = mWindow->GetLayout()->GetPartList();
        PartsView* partsView = CreatePartsView(*mLayoutView, *mWindow);
        // The navigation parts have views of their own beside the layout view.
        for (int32_t index = 0; index < int32_t(parts.GetCount()); ++index)
            if (!IsNavigationPart(parts.GetPart(index)->GetType())) partsView->AddShownPart(index);
        partsView->BuildPartBlockViews();
        for (int32_t index : partsView->GetShownParts())
            BuildObjectViewsForParts(*partsView, GetPartObjects(*mWindow, index), *mWindow,
                                     parts.GetPart(index)->GetType() == LayoutPart::kEmptyRowPart);
        UpdateLayoutViewSize(*partsView);
    }
    mLayoutView->LayoutIfNeeded(true);
    FinishRebuild();
    mLayoutView->NeedsDisplay();
}

bool LayoutViewBuilder::IsLayoutBarred() const {
    return mWindow && mWindow->GetLayout() && mWindow->GetLayout()->GetLayoutAccess() == Quarn::kNoAccess;
}

void LayoutViewBuilder::ShowLayoutMessage() {
    if (!mLayoutView) return;
    // Nothing of the layout sizes the view: it covers what the window shows.
    Quarn::CoordRect extent{0, 0, mLayoutView->GetFrame().width, mLayoutView->GetFrame().height};
    if (ScrollView* scrollView = mLayoutView->GetEnclosingScrollView()) {
        const Quarn::CoordRect visible = scrollView->GetVisibleDocumentRect();
        extent = {0, 0, visible.width, visible.height};
        scrollView->SetDocumentBounds(extent);
    }
    mLayoutView->SetLayoutBounds(extent);
    mLayoutView->SetFrame(extent);
    AddLayoutMessageView(*mLayoutView, mWindow);
}

void LayoutViewBuilder::RegisterObjectView(const LayoutObject& object, int16_t repetition,
                                           LayoutObjectView* view) {
    if (mLayoutView) mLayoutView->RegisterObjectView(object.GetKey(), repetition, view);
}

void LayoutViewBuilder::BeginRebuild() {
    mCurrentParent = nullptr;
    mCurrentRow = nullptr;
    // The views about to be built show the window's layout from the start: an
    // object view asks its layout view which layout it shows while it is built
    // (its place, anchors and repetitions), and a key left from the layout shown
    // before would answer that it shows none.
    if (mLayoutView && mWindow) mLayoutView->SetLayoutKey(mWindow->GetLayoutKey());
}

void LayoutViewBuilder::FinishRebuild() {
    if (!mLayoutView) return;
    LayoutViewController* controller = mLayoutView->GetController();
    if (IView* activeObjectView = controller ? controller->GetActiveObjectView() : nullptr;
        activeObjectView && !activeObjectView->GetParent())
        mLayoutView->AddChild(activeObjectView);
    mLayoutView->NoteRebuild();
    if (mWindow) mLayoutView->SetLayoutKey(mWindow->GetLayoutKey());
}

void LayoutViewBuilder::AddBackgroundViewAtBack(IView* parent) {
    LayoutBackgroundView* background = mLayoutView ? mLayoutView->GetBackgroundView() : nullptr;
    if (!parent || !background) return;
    parent->AddChild(background);
    parent->SendChildViewToBack(background);
}

PartsView* LayoutViewBuilder::CreatePartsView(LayoutView& layoutView, DSDocWindow& window) {
    auto* partsView = new PartsView(window, window.GetRenderProxyManager(), nullptr);
    Viewkit::AutoReleaseView(partsView);
    partsView->SetOwningLayoutView(&layoutView);
    layoutView.AddChild(partsView);
    partsView->NeedsDisplay();
    layoutView.SetPartsView(partsView);
    partsView->SetIsLayoutViewPartsView(true);
    return partsView;
}

void LayoutViewBuilder::BuildObjectViewsForParts(PartsView& partsView,
                                                 const std::vector<LayoutObject*>& objects,
                                                 DSDocWindow& window, bool part11Flag) {
    mCurrentParent = &partsView;
    // A row's views take its record with them; the form's parts view has none.
    mCurrentRow = partsView.GetOwnRow();
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return;
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    for (const LayoutObject* object : objects) {
        // Popovers are built by their buttons' views; objects hidden from table
        // view are never shown here, since no window asks for them.
        if (object->HasFlag(kNeverBuiltFlag) || object->GetType() == LayoutObject::kPopoverObject ||
            object->HasFlag(kHiddenInTableViewFlag))
            continue;
        const LayoutObject* parent = store.Get(object->GetParentKey());
        bool builtApart = false;
        if (!parent) {
            const LayoutPart* part = layout->GetPartList().GetPart(layout->FindPart(*object));
            if (part && (part->GetType() < 0 || part->GetType() > LayoutPart::kBottomNavPart)) continue;
        } else {
            // A nested object comes with its parent's view, unless that one is
            // not built here because its part is not shown.
            if (mInLayoutMode || partsView.IsPartShown(layout->FindPart(*parent))) continue;
            builtApart = true;
        }
        LayoutObjectView* view = CreateObjectViews(partsView, *object, part11Flag);
        if (view && builtApart) {
            view->SetViewFlag(kBuiltApartFlag, true);
            view->RecomputeFrame();
        }
    }
}

LayoutObjectView* LayoutViewBuilder::CreateObjectViews(IView& parent, const LayoutObject& object,
                                                       bool part11Flag, bool buildFlag, uint32_t extraFlags,
                                                       LayoutObjectRenderProxyManager* proxyManager) {
    if (!mWindow || !mLayoutView || !mFactory) return nullptr;
    int32_t first = 1;
    int32_t count = 1;
    if (ExpandsRepetitions() && object.GetType() == LayoutObject::kFieldObject) {
        first = object.GetFirstRepetition();
        // A negative count lays the repetitions out across; it counts the same.
        count = std::max(std::abs(int32_t(object.GetRepetitionsShown())), 1);
    }
    LayoutViewController* controller = mLayoutView->GetController();
    SelectionViewManager* selection = controller ? controller->GetSelectionViewManager() : nullptr;
    LayoutObjectView* last = nullptr;
    for (int32_t repetition = first; repetition < first + count; ++repetition) {
        LayoutObjectView* view =
            mFactory->CreateView(*mWindow, *mLayoutView, object, selection, int16_t(repetition), part11Flag,
                                 proxyManager ? proxyManager : mProxyManager);
        if (!view) continue;
        parent.AddChild(view);
        view->Release();
        view->RecomputeFrame();
        view->SetBuildContext(extraFlags, buildFlag, mCurrentParent, mCurrentRow);
        if (repetition != first) view->SetViewFlag(kPrimaryRepetitionFlag, false);
        RegisterObjectView(object, int16_t(repetition), view);
        // The view builds its styled block views now, or when it first shows.
        view->BindToRow(false, false, mCurrentParent, nullptr);
        if (object.GetType() == LayoutObject::kPortalObject) view->BuildPortalRows();
        view->BuildContainedObjectViews(mPassBuildFlag ? buildFlag : false, *this);
        last = view;
    }
    if (auto* group = dynamic_cast<GroupLayoutObjectView*>(&parent)) group->OnChildrenChanged();
    return last;
}

bool LayoutViewBuilder::BuildContainedObjectViews(LayoutObjectView& containerView, bool buildFlag,
                                                  PartsView* partsView, RowContext* row) {
    const auto* container =
        dynamic_cast<const Quarn::ContainerLayoutObject*>(containerView.GetLayoutObject());
    if (!container) return true;
    // Asked again (a lookup that builds), the view keeps what it built.
    if (containerView.HasViewFlag(LayoutObjectView::kContentsBuiltFlag)) return true;
    if (!buildFlag && !containerView.WantsToBuildContents()) return false;
    PartsView* savedParent = std::exchange(mCurrentParent, partsView);
    RowContext* savedRow = std::exchange(mCurrentRow, row);
    containerView.SetViewFlag(LayoutObjectView::kContentsBuiltFlag, true);
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (layout && ObjectViewDepth(containerView) <= Quarn::LayoutObjectStore::kMaxNestingDepth) {
        for (const LayoutObject* object : layout->GetObjectStore().GetChildren(container->GetKey())) {
            if (object->GetType() == LayoutObject::kPopoverObject) continue;
            if (partsView && partsView->IsPartShown(layout->FindPart(*object)))
                CreateObjectViews(containerView, *object, false, buildFlag);
        }
    }
    containerView.OnContentsComplete();
    mCurrentParent = savedParent;
    mCurrentRow = savedRow;
    return true;
}

PopoverLayoutObjectView* LayoutViewBuilder::BuildPopoverView(const LayoutObject& popover,
                                                             LayoutObjectView& buttonView) {
    if (!mWindow || !mLayoutView || !mFactory) return nullptr;
    LayoutViewController* controller = mLayoutView->GetController();
    LayoutObjectView* made = mFactory->CreateView(
        *mWindow, *mLayoutView, popover, controller ? controller->GetSelectionViewManager() : nullptr, 1,
        false, mProxyManager);
    auto* view = dynamic_cast<PopoverLayoutObjectView*>(made);
    if (!view) {
        if (made) made->Release();
        return nullptr;
    }
    view->SetVisible(false);
    view->SetButtonView(&buttonView);
    buttonView.SetPopoverView(view);
    // No window here hosts popovers of rows apart, so every popover lies in the layout view.
    if (IView* below = mLayoutView->GetPopoverInsertBelow())
        mLayoutView->InsertChildViewBelowChildView(view, below);
    else
        mLayoutView->AddChild(view);
    view->Release();
    view->RecomputeFrame();
    view->SetBuildContext(0, false, buttonView.GetPartsView(), buttonView.GetRow());
    RegisterObjectView(popover, 1, view);
    const LayoutObject* open =
        mWindow->GetLayout() ? mWindow->GetLayout()->GetObjectStore().GetActivePopover() : nullptr;
    if (open == &popover) {
        mLayoutView->SetActivePopoverView(view);
        view->SetVisible(true);
    }
    view->BuildContainedObjectViews(false, *this);
    return view;
}

void LayoutViewBuilder::UpdateLayoutViewSize(PartsView& partsView) {
    if (!mWindow || !mLayoutView || !mWindow->GetLayout()) return;
    const Quarn::OVLayout& layout = *mWindow->GetLayout();
    const double width = mWindow->GetLayoutContentWidth();
    bool vertical = false;
    mLayoutView->HasAnchoredObjects(nullptr, &vertical);
    // Layout mode shows every part, the sub-summaries with the rest.
    const bool layoutMode = mWindow->GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    double height = partsView.CalcHeight(layoutMode);
    if (vertical) height = std::max<double>(height, partsView.CalcHeight(true));
    double top = 0;
    if (!InPreviewOrPrinting(*mWindow)) {
        // The window's content less the navigation parts, in the layout's own
        // units: the document view shows them at the window's zoom, so the
        // zoomed content height over the zoom is the layout's height.
        const double topNav = layout.GetTopNavPartHeight();
        const double available = layout.GetLayoutHeight() - topNav - layout.GetBottomNavPartHeight();
        height = std::min(height, available);
        top = topNav;
    }
    mLayoutView->SetLayoutBounds({0, top, width, height});
    // Object bounds are layout coordinates from the layout's top, so the views
    // that hold them span the layout from there.
    const Quarn::CoordRect extent{0, 0, width, top + height};
    const Quarn::CoordSize before = partsView.GetFrame().Size();
    partsView.SetFrame(extent);
    if (!(mLayoutView->GetFrame() == extent)) mLayoutView->SetFrame(extent);
    // Views built at the old size take their places at the new one; views built
    // just now are placed already.
    const bool resized = !(before == extent.Size()) && before.width > 0 && before.height > 0;
    if (resized && mProxyManager) mProxyManager->RepositionAnchoredViews(&partsView);
    partsView.UpdatePartBlocks();
    partsView.RefreshDirtyPartBlocks();
}
