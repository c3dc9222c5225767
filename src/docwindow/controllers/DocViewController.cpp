/*
 * Rebuilds a window's layout views in one deferred pass and keeps the bands around them in step
 * with the mode and view. SetNeedsUpdate only gathers bits; UpdateIfNeeded later empties the
 * layout view, reloads the layout if asked, arranges the bands, drops the render caches and builds
 * the views anew. The bands' controllers are made once, on first use, and ArrangeAuxiliaryViews
 * attaches or detaches them at the scroller, so their attached state carries over from one
 * arrangement to the next. Text input requests from the active object's view are passed on through
 * the proxy.
 */
#include "docwindow/controllers/DocViewController.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/GutterViewController.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/auxviews/NDSDocumentView.h"
#include "docwindow/controllers/BackgroundViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "entry/ProActiveObjectHandler.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/OVLayout.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"

using Quarn::CoordPoint;
using Quarn::DataEntryView;

namespace {

// The arguments count only on the call that makes the controller; later calls return the same
// object whatever they pass. The slot keeps ownership, so a band taken off the scroller is still
// there to be attached again.
template <typename Controller, typename... Args>
Controller* MakeOnFirstUse(std::unique_ptr<Controller>& slot, Args&&... args) {
    if (!slot) slot = std::make_unique<Controller>(std::forward<Args>(args)...);
    return slot.get();
}

bool InBrowseOrFind(int32_t mode) {
    return mode == DataEntryView::kBrowseMode || mode == DataEntryView::kFindMode;
}

} // namespace

DocViewController::DocViewController(OVDocWindowProxy* proxy, NDSDocumentView* documentView,
                                     ScrollerViewController* scroller)
    : OVContentViewController(proxy, documentView), mScroller(scroller) {
    OVDocWindow* window = GetDocWindow();
    if (window) {
        mLayoutViewController = std::make_unique<ProLayoutViewController>(*window);
        mActiveObjectHandler = std::make_unique<ProActiveObjectHandler>(*window);
        mActiveObjectView = new ActiveObjectView(*window, *mActiveObjectHandler);
        mLayoutViewController->MakeLayoutView(documentView);
        mActiveObjectView->AttachTo(mLayoutViewController->GetLayoutView(), this);
    }
    if (documentView) documentView->SetController(this);
    if (mActiveObjectView) mActiveObjectView->SetTextDelegate(this);
}

DocViewController::~DocViewController() {
    if (NDSDocumentView* documentView = GetDocumentView()) documentView->SetController(nullptr);
    AuxRulerViewController* bands[] = {mHeaderController.get(),       mTableHeaderController.get(),
                                       mFooterController.get(),       mGutterController.get(),
                                       mBackgroundController.get(),   mTopNavPartController.get(),
                                       mBottomNavPartController.get()};
    // Bands leave the scroller while their controllers still exist; freeing them first would leave
    // the scroller with pointers to destroyed objects. Slots never used are null, which
    // RemoveIfAttached accepts.
    for (AuxRulerViewController* band : bands)
        RemoveIfAttached(band);
    mHeaderController.reset();
    mTableHeaderController.reset();
    mFooterController.reset();
    mGutterController.reset();
    mBackgroundController.reset();
    mTopNavPartController.reset();
    mBottomNavPartController.reset();
    // This view is held by a plain pointer, so it needs an explicit Release. It was built on a
    // reference to the active object handler, which is therefore freed after it.
    if (mActiveObjectView) {
        mActiveObjectView->Detach();
        mActiveObjectView->Release();
        mActiveObjectView = nullptr;
    }
    // The selection manager was built on a reference to the layout view's controller, so it has to
    // go first.
    mSelectionViewManager.reset();
    mLayoutViewController.reset();
    mActiveObjectHandler.reset();
}

OVDocWindow* DocViewController::GetDocWindow() const {
    return GetProxy() ? &GetProxy()->GetWindow() : nullptr;
}

NDSDocumentView* DocViewController::GetDocumentView() const {
    return static_cast<NDSDocumentView*>(GetView());
}

IView* DocViewController::GetContainerView() const {
    return GetContentView();
}

IView* DocViewController::GetContentView() const {
    ScrollView* scrollView = mScroller ? mScroller->GetScrollView() : nullptr;
    return scrollView ? scrollView->GetContentView() : nullptr;
}

void DocViewController::SetNeedsUpdate(uint8_t bits) {
    // Requests add up until a pass hands them on: 0x01 and then 0x04 leave 0x05. A request with 0
    // bits still asks for a pass through the flag.
    mPendingUpdateBits |= bits;
    mNeedsUpdate = true;
}

bool DocViewController::NeedsUpdate() const {
    const OVDocWindow* window = GetDocWindow();
    return mNeedsUpdate || (window && window->NeedLayoutReload());
}

void DocViewController::UpdateIfNeeded() {
    OVDocWindow* window = GetDocWindow();
    if (!window || !mLayoutViewController) return;
    const bool reload = window->NeedLayoutReload();
    if (!mNeedsUpdate && !reload) return;
    // A pass that views start again while it rebuilds them waits for the next call.
    if (mLayoutViewController->IsInUpdatePass()) return;
    // The fonts are ready from the start here, so the pass never waits for them.
    mLayoutViewController->SetInUpdatePass(true);
    if (IView* layoutView = mLayoutViewController->GetLayoutView()) {
        // Removing a child shortens the list, so the loop takes the last one until none is left
        // instead of walking an iterator that the removal could invalidate.
        while (!layoutView->GetChildren().empty())
            layoutView->GetChildren().back()->RemoveFromParent();
    }
    if (reload) {
        // A layout that fails to load leaves the views removed; the pass goes on.
        (void)window->GotoLayout(window->GetLayoutKey());
        // Both requests must be cleared before RelayoutAuxiliaryViews runs, since it returns at
        // once while NeedsUpdate is true. Clearing the reload flag even after a failed load also
        // keeps the next pass from trying the same load again.
        window->SetNeedLayoutReload(false);
    }
    mNeedsUpdate = false;
    if (window->GetUserMode() == DataEntryView::kLayoutMode) {
        if (!mSelectionViewManager) {
            mSelectionViewManager = std::make_unique<SelectionViewManager>(*window, *mLayoutViewController);
            mSelectionViewManager->Init();
        }
    } else {
        mSelectionViewManager.reset();
    }
    RelayoutAuxiliaryViews();
    // What was asked of the old views, and what was drawn for them, goes with them.
    (void)window->GetRefreshCoordinator().Reset();
    if (LayoutObjectRenderProxyManager* proxies = window->GetRenderProxyManager()) {
        proxies->PurgeRenderCaches();
        // The layout's theme may have been rewritten since (a style redefined,
        // the theme changed or taken back): the new views read it again.
        proxies->GetBoxRendererCache().ForgetTheme();
    }
    window->UpdateAutoresizeSize(true);
    mLayoutViewController->BuildViews();
    if (mSelectionViewManager) mSelectionViewManager->RebuildViews();
    // Read this late, the bits include those added while the views were built. Such a request also
    // leaves mNeedsUpdate set, so another pass follows even though its bits are already handed
    // over.
    if (mScroller) mScroller->SetAuxiliaryUpdateBits(mPendingUpdateBits);
    mPendingUpdateBits = 0;
    window->UpdateCursor();
    // No return lies between setting this flag and clearing it; one added in between would block
    // later passes at the IsInUpdatePass check.
    mLayoutViewController->SetInUpdatePass(false);
}

void DocViewController::RelayoutAuxiliaryViews() {
    // A pending pass calls this itself after clearing its flags, so working now would arrange the
    // bands twice for views about to be replaced.
    if (NeedsUpdate() || !mScroller) return;
    const float scale = float(GetProxy()->GetScaleFactor());
    ArrangeAuxiliaryViews();
    AuxRulerViewController* zoomed[] = {mHeaderController.get(), mTableHeaderController.get(),
                                        mFooterController.get(), mGutterController.get(),
                                        mBackgroundController.get()};
    for (AuxRulerViewController* band : zoomed)
        if (band && band->IsAttached()) band->SetZoom(scale);
    // The bands show or hide first: the layout gives room to those shown,
    // and a footer hidden while it was arranged would lie over the last rows.
    mScroller->ApplyAuxiliaryVisibility();
    mScroller->Layout();
    mScroller->UpdateDocumentBounds();
    // The document view shows the layout at the window's scale, shifted by
    // the room kept left of and above it in layout mode.
    if (NDSDocumentView* documentView = GetDocumentView()) {
        documentView->SetAffineTransform({scale, scale, GetContentOrigin()});
        if (ScrollView* scrollView = mScroller->GetScrollView()) scrollView->DocumentTransformChanged();
    }
}

void DocViewController::RemoveIfAttached(AuxRulerViewController* controller) {
    if (controller && controller->IsAttached() && mScroller) mScroller->RemoveAuxiliaryController(controller);
}

void DocViewController::AddIfWanted(AuxRulerViewController* controller) {
    if (controller->IsShown() && !controller->IsAttached()) mScroller->AddAuxiliaryController(controller);
}

void DocViewController::ArrangeAuxiliaryViews() {
    const OVDocWindow* window = GetDocWindow();
    if (!window || !mScroller) return;
    GutterViewController* gutter = GetGutterController();
    // The gutter comes off at the start of each arrangement and goes back on last, behind the
    // bands added in this call or still attached from before.
    RemoveIfAttached(gutter);

    BackgroundViewController* background = GetBackgroundController();
    if (background->IsShown() && !background->IsAttached()) {
        mScroller->AddAuxiliaryController(background);
        if (ScrollView* scrollView = mScroller->GetScrollView())
            scrollView->SendChildViewToBack(background->GetContainerView());
    } else if (!background->IsShown()) {
        RemoveIfAttached(background);
    }

    const bool browseOrFind = InBrowseOrFind(window->GetUserMode());
    // A table view wins when the window reports both: table is then true and list false. In browse
    // or find mode with neither, the window gets just the navigation parts; outside those modes
    // all three values are false.
    const bool table = browseOrFind && window->IsTableView();
    const bool list = browseOrFind && window->IsMultiRowView() && !table;

    NavPartViewController* topNav = GetTopNavPartController();
    NavPartViewController* bottomNav = GetBottomNavPartController();
    if (!browseOrFind) {
        RemoveIfAttached(topNav);
        RemoveIfAttached(bottomNav);
    }
    HeaderViewController* header = GetHeaderController();
    if (!list) RemoveIfAttached(header);
    TableHeaderViewController* tableHeader = GetTableHeaderController();
    // Below a navigation part still to come the table header must follow it.
    if (!table || (!topNav->IsAttached() && topNav->IsShown())) RemoveIfAttached(tableHeader);
    if (!list && !table) RemoveIfAttached(gutter);
    FooterViewController* footer = GetFooterController();
    // An attached footer comes off when the bottom navigation part has yet to be attached, so that
    // the calls below add it after that part. Where it is not removed it is hidden for now, and
    // ApplyAuxiliaryVisibility settles afterwards what shows.
    if (!footer->IsAttached()) {
        mScroller->HideAuxiliaryView(footer);
    } else if ((!list && !table) || (!bottomNav->IsAttached() && bottomNav->IsShown())) {
        RemoveIfAttached(footer);
    } else {
        mScroller->HideAuxiliaryView(footer);
    }
    if (!browseOrFind) return;

    AddIfWanted(topNav);
    if (list || table) {
        // The order of these calls is the order in which new bands reach the scroller: top
        // navigation, header, bottom navigation, footer, gutter.
        AddIfWanted(table ? static_cast<AuxRulerViewController*>(tableHeader) : header);
        AddIfWanted(bottomNav);
        AddIfWanted(footer);
        if (gutter->IsShown()) {
            if (gutter->IsAttached())
                mScroller->MoveAuxiliaryControllerToEnd(gutter);
            else
                mScroller->AddAuxiliaryController(gutter);
        }
        return;
    }
    AddIfWanted(bottomNav);
}

CoordPoint DocViewController::GetContentOrigin() const {
    OVDocWindow* window = GetDocWindow();
    if (!window || window->GetUserMode() != DataEntryView::kLayoutMode) return {};
    CoordPoint origin;
    const Quarn::OVLayout* layout = window->GetLayout();
    if (layout && layout->HasLayoutFlag(kPartLabelColumnFlag)) origin.x = window->GetChromeBarHeight();
    if (window->HasFlag(kShowMarginsFlag)) {
        Quarn::CoordRect margins;
        window->GetPrintMargins(margins);
        const double scale = window->GetScaleFactor();
        // The margins are multiplied by the scale, while the label column's width is added as it
        // is. With a bar height of 20, margins of 36 and 18 and a scale of 1.5, the origin is (20
        // + 54, 27), so (74, 27).
        origin.x += margins.x * scale;
        origin.y += margins.y * scale;
    }
    return origin;
}

bool DocViewController::GetGutterShown() const {
    // Looks at the slot directly, so a query does not create the gutter's controller.
    return mGutterController && mGutterController->IsAttached();
}

HeaderViewController* DocViewController::GetHeaderController() {
    return MakeOnFirstUse(mHeaderController, GetProxy());
}

TableHeaderViewController* DocViewController::GetTableHeaderController() {
    return MakeOnFirstUse(mTableHeaderController, GetProxy());
}

FooterViewController* DocViewController::GetFooterController() {
    return MakeOnFirstUse(mFooterController, GetProxy());
}

GutterViewController* DocViewController::GetGutterController() {
    return MakeOnFirstUse(mGutterController, GetProxy());
}

BackgroundViewController* DocViewController::GetBackgroundController() {
    return MakeOnFirstUse(mBackgroundController, GetProxy());
}

NavPartViewController* DocViewController::GetTopNavPartController() {
    return MakeOnFirstUse(mTopNavPartController, GetProxy(), true);
}

NavPartViewController* DocViewController::GetBottomNavPartController() {
    return MakeOnFirstUse(mBottomNavPartController, GetProxy(), false);
}

bool DocViewController::TextEditingIsAvailable() {
    return GetProxy() && GetProxy()->IsTextFieldActive();
}

void DocViewController::OnIMECompositionStart() {
    if (GetProxy()) GetProxy()->BeginComposition();
}

bool DocViewController::OnIMECompositionEnd() {
    return GetProxy() && GetProxy()->EndComposition();
}

void DocViewController::ShouldRepositionIMECompositionWindows() {
    if (GetProxy()) GetProxy()->PlaceCompositionWindow();
}

void DocViewController::OnPositionableIMECandidateWindowOpen(int32_t value) {
    if (GetProxy()) GetProxy()->UpdateCompositionPosition(value);
}

int32_t DocViewController::OnPositionableIMECandidateWindowClose() {
    return GetProxy() ? GetProxy()->GetActiveObjectKind() : 0;
}

int32_t DocViewController::GetTextContentInRange(Quarn::unistring& text, int32_t start, int32_t end) {
    return GetProxy() ? GetProxy()->GetText(text, start, end) : 0;
}

void DocViewController::GetSelectedTextRange(int32_t& start, int32_t& end) {
    // Both ends are set before the proxy is asked, so without one the caller reads an empty
    // selection at 0 and not uninitialised values.
    start = end = 0;
    if (GetProxy()) GetProxy()->GetSelection(start, end);
}

void DocViewController::GetRectForFirstLineInCharacterRange(Quarn::CoordRect& rect) {
    if (GetProxy()) GetProxy()->GetTextBounds(rect);
}

int32_t DocViewController::CharacterIndexAtPoint(Quarn::CoordPoint point) {
    // This request goes to the text view itself and not to the proxy. No text is reported as -1
    // because 0 is a real offset.
    const ActiveTextView* text = mActiveObjectView ? mActiveObjectView->GetTextView() : nullptr;
    return text ? text->GetTextOffsetAtPoint(point) : -1;
}

void DocViewController::OnTextInsertion(const TextInput& input) {
    if (GetProxy()) GetProxy()->InsertText(input);
}

void DocViewController::OnSetMarkedText(const TextComposition& composition) {
    if (GetProxy()) GetProxy()->UpdateComposition(composition);
}

bool DocViewController::OnKeyDown(const ViewEvent& event) {
    return GetProxy() && GetProxy()->HandleTextInputKey(event);
}

bool DocViewController::WillDisplayTextInputCandidates() {
    return GetProxy() && GetProxy()->UsesInlineInput();
}
