/*
 * Shows what a container field or graphic object holds, as a child view clipped to the object's
 * content box. The renderer's content kind decides which child is needed: UpdateChildView compares
 * it with the kind of the last update and keeps or replaces the child. View messages and finished
 * layouts lead there first and then to the child's Update, which refreshes the renderer and fits
 * the captions. Drawing and entering the object run the other way, from the child to its owner,
 * which it knows only by view ID.
 */
#include "layout/objects/ContainerLayoutObjectView.h"

#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "layout/window/ActiveObjectHost.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/ShapeLayoutObjectView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/render/ContainerRenderer.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBlockViewClipView.h"
#include "ovengine/DataAccessFilter.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <optional>

using Quarn::CoordRect;
using Quarn::OVStyle;
using Quarn::LayoutObject;
using Quarn::unistring;
using Manager = LayoutObjectRenderProxyManager;

namespace {

// Null for a null owner as well as for a missing proxy, so the result of GetOwner can be passed
// straight in and one check covers both.
ContainerRenderer* RendererOf(ContainerLayoutObjectView* owner) {
    LayoutObjectRenderProxy* proxy = owner ? owner->GetRenderProxy() : nullptr;
    return proxy ? &proxy->GetContainerRenderer() : nullptr;
}

// The window's own runtime goes first; the running script's serves when there is no window or it
// has none. The result may still be null.
Quarn::ScriptRuntimeBase* RuntimeOf(LayoutObjectView& view) {
    DSDocWindow* window = view.GetWindow();
    Quarn::ScriptRuntimeBase* runtime = window ? window->GetScriptRuntime() : nullptr;
    return runtime ? runtime : GetRunningScriptRuntime();
}

} // namespace

// Child ----------------------------------------------------------------------

void ContainerChildView::SetOwner(ContainerLayoutObjectView* owner) { mOwner = owner ? owner->ID() : 0; }

// The child stores an ID, not a pointer, so the owner is looked up on each call. Callers must
// expect null, which is also the answer when the view found is not a container view.
ContainerLayoutObjectView* ContainerChildView::GetOwner() const {
    return dynamic_cast<ContainerLayoutObjectView*>(ViewByIDIfExists(mOwner));
}

void ContainerChildView::EnterOwnerObject(const ViewEvent* event) {
    ContainerLayoutObjectView* owner = GetOwner();
    DSDocWindow* window = owner ? owner->GetWindow() : nullptr;
    if (!window) return;
    // The controller's active object view is preferred, and the window's serves only when no
    // layout view or controller is found. If the controller has a null view, the window's is not
    // tried.
    const LayoutView* layoutView = FindEnclosingLayoutView(owner);
    const LayoutViewController* controller = layoutView ? layoutView->GetController() : nullptr;
    IView* host = controller ? controller->GetActiveObjectView() : window->GetActiveObjectView();
    if (ActiveObjectHost* active = ActiveObjectHost::Of(host))
        (void)active->GotoObjectWithOptions(*owner, event, owner->GetPortalRowKey(), Quarn::OVStyle::kNormal);
}

// Captions -------------------------------------------------------------------

void ContainerCaptionView::SetCaption(const unistring& text, uint32_t flags, const ObjectTextStyle& style,
                                      bool beside) {
    XText caption;
    caption.SetCharacters(text);
    // The style goes on before the alignment, so that a caption beside the picture stays
    // left-aligned whatever the object's paragraph style says.
    style.ApplyTo(caption);
    // Beside the picture the line starts at the picture's edge.
    if (beside) caption.SetAlignment(XText::kAlignLeft);
    // Top wins when both flags are set, and flags of 0 centre the line.
    caption.SetVerticalJustification((flags & kTopFlag)      ? XText::kVJustifyTop
                                     : (flags & kBottomFlag) ? XText::kVJustifyBottom
                                                             : XText::kVJustifyCenter);
    SetTextContent(caption);
}

unistring ContainerCaptionView::GetCaptionText() {
    unistring text;
    GetString(text);
    return text;
}

// Captions are made on demand, so either slot may be null. As the second base of
// ContainerImageView, this part is destroyed before the view base, so the host still exists as a
// view while the captions are taken off it.
ContainerImageViewCommon::~ContainerImageViewCommon() {
    for (ContainerCaptionView* view : {mCaption1, mCaption2})
        if (view) {
            view->DetachOwner();
            view->RemoveFromParent();
            view->Release();
        }
}

ContainerCaptionView* ContainerImageViewCommon::CreateCaptionView(ContainerLayoutObjectView* owner, IView& host) {
    DSDocWindow* window = owner ? owner->GetWindow() : nullptr;
    return new ContainerCaptionView(&host, window, window);
}

void ContainerImageViewCommon::Draw(ContainerLayoutObjectView* owner, IGraphics& graphics, const CoordRect&) {
    ContainerRenderer* renderer = RendererOf(owner);
    // A null owner has no renderer, so past this check the owner can be used without a test of its
    // own.
    if (!renderer) return;
    LayoutView* layoutView = FindEnclosingLayoutView(owner);
    // A blank form prints no container contents; graphics are part of the form.
    if (layoutView && layoutView->IsPrinting() && !owner->IsGraphic() &&
        (layoutView->GetPrintFlags() & LayoutView::kBlankFormFlag))
        return;
    renderer->Draw(graphics);
}

void ContainerImageViewCommon::SetCaption(ContainerLayoutObjectView* owner, IView& host, ContainerCaptionView*& view,
                                          const unistring& text, uint32_t flags, const CoordRect& frame,
                                          bool beside) {
    // The view is made for the first text and stored in the caller's member through the reference.
    // Later calls reuse it and only change its state, frame and text.
    if (!view) {
        view = CreateCaptionView(owner, host);
        view->Init(nullptr);
        host.AddChild(view);
    }
    // The field shows its placeholder state while the caption is the placeholder text.
    LayoutObjectRenderProxy* proxy = owner->GetRenderProxy();
    const bool placeholder = proxy && proxy->ShowsPlaceholder();
    DSDocWindow* window = owner->GetWindow();
    const std::shared_ptr<LayoutObjectBehavior>& behavior = owner->GetBehavior();
    // In layout mode the behavior's state is left alone, while the caption's style below still
    // follows the placeholder flag.
    if (behavior && !(window && window->GetUserMode() == Quarn::DataEntryView::kLayoutMode))
        behavior->SetState(OVStyle::kPlaceholder, placeholder);
    const ObjectTextStyle style = owner->GetTextStyle(placeholder ? OVStyle::kPlaceholder : OVStyle::kNormal);
    view->SetFrame(frame);
    view->SetCaption(text, flags, style, beside);
}

void ContainerImageViewCommon::UpdateCaptions(ContainerLayoutObjectView* owner, IView& host, uint64_t, bool) {
    const LayoutObject* object = owner ? owner->GetLayoutObject() : nullptr;
    if (!object || (object->GetType() != LayoutObject::kFieldObject && !owner->IsGraphic())) return;
    ContainerRenderer* renderer = RendererOf(owner);
    if (!renderer) return;
    // The refresh must come before the kind, lines and frames are read; otherwise the captions
    // would show what the renderer held before the change.
    renderer->Refresh();
    uint32_t flags = 0;
    // Text under a file icon starts at the top of its frame, next to the icon. In the other cases
    // the flags stay 0 and the line is centred.
    if (renderer->GetContentKind() == ContainerRenderer::kFileIcon && !renderer->GetCaptionsBeside())
        flags = ContainerCaptionView::kTopFlag;
    const bool beside = renderer->GetCaptionsBeside();
    const unistring line1 = renderer->GetCaptionLine1();
    // An empty line does not destroy its view: the view is only hidden, and the next text shows it
    // again. A line that never had text gets no view.
    if (!line1.empty()) SetCaption(owner, host, mCaption1, line1, flags, renderer->GetCaption1Frame(), beside);
    if (mCaption1) mCaption1->SetVisible(!line1.empty());
    const unistring line2 = renderer->GetCaptionLine2();
    if (!line2.empty()) SetCaption(owner, host, mCaption2, line2, flags, renderer->GetCaption2Frame(), beside);
    if (mCaption2) mCaption2->SetVisible(!line2.empty());
}

void ContainerImageView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    ContainerImageViewCommon::Draw(GetOwner(), graphics, dirty);
}

void ContainerImageView::Update(uint64_t message, bool posted) {
    // The child passes itself as host, so the caption views become its own children and their
    // frames are in its coordinates.
    ContainerImageViewCommon::UpdateCaptions(GetOwner(), *this, message, posted);
}

// The container view ---------------------------------------------------------

ContainerLayoutObjectView::~ContainerLayoutObjectView() {
    DropChild();
    if (mContentBlock) mContentBlock->Release();
}

namespace {
constexpr int32_t kAutomationTextGroup = 129;
constexpr int32_t kContainerWord = 1286;
} // namespace

// Without an object name the title is built from mContentKind, so it describes the content as of
// the last UpdateChildView and not what the renderer holds now.
std::string ContainerLayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    const LayoutObject* object = GetLayoutObject();
    if (object && !object->GetObjectName().empty()) return object->GetObjectName().ToUTF8();
    int32_t kindWord = 0;
    switch (mContentKind) {
    case ContainerRenderer::kNothing: kindWord = 1287; break;
    case ContainerRenderer::kTextOnly: kindWord = 1291; break;
    case ContainerRenderer::kPicture: kindWord = 1289; break;
    case ContainerRenderer::kFileIcon: kindWord = 1290; break;
    default: break;
    }
    // A kind with no word of its own leaves the title empty, and then the container word stands
    // alone without a leading space.
    std::string title =
        kindWord ? Quarn::DBResource::GetResourceString(kAutomationTextGroup, kindWord).ToUTF8() : std::string();
    if (!title.empty()) title += ' ';
    return title + Quarn::DBResource::GetResourceString(kAutomationTextGroup, kContainerWord).ToUTF8();
}

std::string ContainerLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    const LayoutObject* object = GetLayoutObject();
    const std::string name = object ? object->GetObjectName().ToUTF8() : std::string();
    // A nameless object is identified by its view ID, for example "Container: 57", which tells
    // several unnamed containers apart.
    return "Container: " + (name.empty() ? std::to_string(ID()) : name);
}

std::string ContainerLayoutObjectView::Automation_GetAutomationDescriptionAsUTF8String() const {
    DSDocWindow* window = GetWindow();
    // Outside table view a nameless object has an empty description; only table view falls back on
    // the title made from the content.
    if (window && window->GetViewStyle() == Quarn::DataEntryView::kTableView)
        return Automation_GetMeaningfulTitleForUserAsUTF8String();
    const LayoutObject* object = GetLayoutObject();
    return object ? object->GetObjectName().ToUTF8() : std::string();
}

bool ContainerLayoutObjectView::IsGraphic() const {
    const LayoutObject* object = GetLayoutObject();
    return object && object->GetType() == LayoutObject::kGraphicObject;
}

// The clone shows the same object, record and repetition and gets the same behavior and delegate,
// but it starts with no content block or child and makes its own. The flag and the control factory
// are set before InitWithBehavior so that they are in place during it. Null without a window.
LayoutObjectView* ContainerLayoutObjectView::CreateClone() {
    DSDocWindow* window = GetWindow();
    if (!window) return nullptr;
    auto* clone = new ContainerLayoutObjectView(*window, GetObjectKey(), GetRecordKey(), GetRepetition());
    clone->SetViewFlag(kBuiltApartFlag, HasViewFlag(kBuiltApartFlag));
    clone->SetControlViewFactory(GetControlViewFactory());
    clone->InitWithBehavior(GetBehavior(), GetDelegate(), GetRenderProxyManager());
    return clone;
}

// The content block comes from one of three places: the layout view's shared entry, the block this
// view already has, or a new one. In each case mContentBlock holds one reference, given up in the
// destructor or when a shared block replaces it.
CSSBlockView* ContainerLayoutObjectView::BuildSubviews() {
    CSSBlockView* parent = LayoutObjectView::BuildSubviews();
    if (!parent) return parent;
    LayoutView* sharingView = IsBlockViewSharingEnabled() ? GetEnclosingLayoutView() : nullptr;
    if (sharingView)
        if (LayoutView::SharedBlockViewEntry* entry = sharingView->FindSharedBlockViewEntry(GetObjectKey(), GetRepetition()))
            if (auto* shared = dynamic_cast<CSSBlockView*>(entry->GetView(OVStyle::kContents))) {
                // The new reference is taken before the old block is let go. When the shared block
                // is the one already held, no second reference is added, so repeated calls keep
                // the count level.
                if (shared != mContentBlock) {
                    shared->AddReference();
                    if (mContentBlock) Viewkit::AutoReleaseView(mContentBlock);
                    mContentBlock = shared;
                }
                // A shared block serves several views in turn, so its host has to be pointed at
                // this view each time, even when the block itself is unchanged.
                mContentBlock->SetBlockHost(this);
                return parent;
            }
    if (mContentBlock) return parent;
    auto* block = new CSSBlockView;
    // A table's cells are the boxes themselves: no padding, margins or offsets.
    const bool tableCell = GetWindow() && GetWindow()->GetViewStyle() == Quarn::DataEntryView::kTableView;
    block->appliesPadding = !tableCell;
    block->appliesMarginsAndOffsets = !tableCell;
    const std::shared_ptr<LayoutObjectBehavior>& behavior = GetBehavior();
    block->Init(this, OVStyle::kContents, GetBounds(),
                behavior ? behavior->GetComponentEventDelegate(OVStyle::kContents) : nullptr, true);
    mContentBlock = block;
    parent->AddChild(block);
    // Entering the new block under object key and repetition lets the next view of the same object
    // find it above instead of building another.
    if (sharingView)
        sharingView->GetSharedBlockViewEntry(GetObjectKey(), GetRepetition()).SetView(OVStyle::kContents, block);
    return parent;
}

void ContainerLayoutObjectView::LayoutIfNeeded(bool force) {
    // The flag is read before the base call, which may clear it; a test made afterwards could miss
    // the layout that was just done.
    const bool pending = GetSelfBlockView() && HasViewFlag(kNeedsBlockLayoutFlag);
    LayoutObjectView::LayoutIfNeeded(force);
    if (!pending) return;
    UpdateChildView();
    // The child hears of the new layout at once: for an image child this refreshes the renderer
    // and moves the captions to their new frames.
    if (mChild) mChild->Update(Manager::kDeferredContentMessage, false);
}

void ContainerLayoutObjectView::RegisterForSliding(SlideMgr& manager) {
    LayoutObjectView::RegisterForSliding(manager);
}

void ContainerLayoutObjectView::ApplySliding(SlideMgr& manager) {
    const LayoutObject* object = GetLayoutObject();
    // Objects without this flag skip the base sliding as well as the layout. For the others the
    // layout is forced, so that the boxes follow the frame that sliding may have changed.
    if (!object || !object->HasFlag(0x30)) return;
    LayoutObjectView::ApplySliding(manager);
    LayoutIfNeeded(true);
}

IView* ContainerLayoutObjectView::GetInteractiveContentView() { return mChild; }

// The clip view carries the position and the child only the size. A content box at 4, 3 measuring
// 100 by 50 gives the clip view that rectangle and the child 0, 0, 100, 50; giving the child the
// offset too would shift it twice.
void ContainerLayoutObjectView::UpdateContentFrame() {
    if (!mContentBlock || !mChild) return;
    CSSBlockView* self = GetSelfBlockView();
    const CoordRect content = mContentBlock->GetBoundingRectOfRectInTermsOfView(
        mContentBlock->GetBounds(), self ? static_cast<IView*>(self) : static_cast<IView*>(this));
    if (mClipView) mClipView->SetFrame(content);
    mChild->SetFrame({0, 0, content.width, content.height});
}

void ContainerLayoutObjectView::AttachBlockViews() {
    LayoutObjectView::AttachBlockViews();
    // The content block may have been pointed at another view that shares it, so it is claimed
    // again along with the base's blocks.
    if (mContentBlock) mContentBlock->SetBlockHost(this);
}

void ContainerLayoutObjectView::HandleViewMessage(uint64_t message) {
    if (message == Manager::kContentsChangedMessage || message == Manager::kDataChangedMessage) {
        // The child is settled first, because the change may have brought another content kind;
        // the message then reaches the child that fits it.
        UpdateChildView();
        if (mChild) mChild->Update(message, false);
        // A data change on a graphic updates the child but asks for no redraw. The argument is
        // true for changed contents and false for changed data.
        if (!(message == Manager::kDataChangedMessage && IsGraphic())) {
            const bool changed = message == Manager::kContentsChangedMessage;
            NeedsDisplay(changed);
            if (mChild) mChild->NeedsDisplay(changed);
        }
    } else if (message == Manager::kDeferredContentMessage && HasViewFlag(kNeedsBlockLayoutFlag)) {
        // Only the renderer is refreshed here; child and captions wait for LayoutIfNeeded, which
        // updates them once the pending layout is done.
        if (ContainerRenderer* renderer = RendererOf(this)) renderer->Refresh();
    }
    LayoutObjectView::HandleViewMessage(message);
}

// Neither argument is read: the answer depends on the object and the window's state, not on where
// the press fell. The order of the tests counts, since the view being edited is accepted before
// the button, entry and found set tests could refuse it.
bool ContainerLayoutObjectView::HasEventPriority(const ViewEvent*, Quarn::CoordPoint) {
    if (IsLayoutModeWindow()) return false;
    const LayoutObject* object = GetLayoutObject();
    if (!object || object->GetType() != LayoutObject::kFieldObject) return false;
    auto* behavior = dynamic_cast<BrowseFieldLayoutObjectBehavior*>(GetBehavior().get());
    if (!behavior) return false;
    // The view being edited takes its events whatever the found set holds.
    if (ActiveObjectHost* active = ActiveObjectHost::Of(FindActiveObjectView());
        active && active->GetActiveView() == this)
        return true;
    DSDocWindow* window = GetWindow();
    // Inside a button, or a group acting as one button at any depth, the press is the button's.
    if (const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr)
        if (const LayoutObject* parent = layout->GetObjectStore().Get(object->GetParentKey());
            (parent && parent->IsButton()) || ShapeLayoutObjectView::FindOwningGroupButton(window, *object))
            return false;
    if (!behavior->CanEnterObject(nullptr)) return false;
    const Quarn::DBRowSet* rows = window ? window->GetRowSet() : nullptr;
    // With no record found there is nothing to enter, except in a global field, which does not
    // need one.
    return (rows && !rows->IsEmpty()) || behavior->IsGlobalField();
}

void ContainerLayoutObjectView::ActivateChild(Quarn::CoordPoint at, const ViewEvent* event) {
    if (!mChild) UpdateChildView();
    // Some kinds have no child even after the update, and then the click is dropped.
    if (!mChild || BelongsToActiveObject(false)) return;
    LayoutView* layoutView = GetEnclosingLayoutView();
    // Without an event or a layout view there is nothing to convert, so the event goes on as it
    // is, possibly null.
    if (!event || !layoutView) return mChild->EnterOwnerObject(event);
    // Entering the field may have moved this view since the press: the
    // click stays where it was on the layout.
    ViewEvent click = *event;
    // Only this local copy gets the new location, so the pointer passed on is good for the length
    // of the call and must not be kept.
    click.location = layoutView->ConvertPointToView(at, this);
    mChild->EnterOwnerObject(&click);
}

// Like the two methods below, this does nothing without a child. The image child leaves these
// hooks empty, so only a child class that overrides them reacts.
void ContainerLayoutObjectView::ForwardOwnerMouseDown(const ViewEvent& event) {
    if (mChild) mChild->OnOwnerMouseDown(event);
}

void ContainerLayoutObjectView::ForwardOwnerExit() {
    if (mChild) mChild->OnOwnerExit();
}

void ContainerLayoutObjectView::ForwardOwnerMouseEvent(const ViewEvent& event) {
    if (mChild) mChild->OnOwnerMouseEvent(event);
}

ContainerChildView* ContainerLayoutObjectView::CreateContentChild(int32_t kind) {
    // Kind 0, which UpdateChildView uses when there is no renderer, gets no child. The reference
    // from new passes to mChild.
    return kind >= 1 && kind <= 6 ? new ContainerImageView : nullptr;
}

void ContainerLayoutObjectView::DropChild() {
    if (mChild) {
        // The owner is cleared before the release, so a child that something else still holds no
        // longer reaches this view.
        mChild->SetOwner(nullptr);
        mChild->Release();
        mChild = nullptr;
    }
    if (mClipView) {
        // No Release here: UpdateChildView gave up its reference after AddChild, so the parent's
        // hold is the one that ends.
        mClipView->RemoveFromParent();
        mClipView = nullptr;
    }
}

int32_t ContainerLayoutObjectView::UpdateChildView() {
    // What is drawn follows the account's privileges, also inside a script
    // with full access; printing keeps the script's access. The guard gives
    // the setting back on every way out.
    DSDocWindow* window = GetWindow();
    const bool printing = window && window->GetUserMode() == Quarn::DataEntryView::kPrintMode;
    std::optional<Quarn::TemporaryFullAccessDisabler> disabler;
    if (!printing) disabler.emplace(RuntimeOf(*this));

    // The content block has to exist before a child is placed, because UpdateContentFrame takes
    // the frame from it and does nothing without it.
    if (!mContentBlock) BuildSubviews();
    ContainerRenderer* renderer = RendererOf(this);
    const int32_t kind = renderer ? int32_t(renderer->GetContentKind()) : 0;
    // An unchanged kind keeps the child, though its picture may be a new one; bringing it up to
    // date is left to the caller's Update.
    if (mChild && kind == mContentKind) return kind;
    if (mChild) {
        // The detach hook runs while child and owner are still linked, since DropChild cuts that
        // link first.
        mChild->OnOwnerDetach();
        DropChild();
    }
    mContentKind = kind;
    mChild = CreateContentChild(kind);
    if (!mChild) return kind;
    // The owner is set before the attach hook below, so GetOwner already works inside it.
    mChild->SetOwner(this);
    mClipView = new CSSBlockViewClipView;
    mClipView->Init(mChild->ID(), GetSelfBlockView(), mChild);
    mClipView->SetRenderFullSourceViewHierarchy(true);
    AddChild(mClipView);
    // From here the parent's child list keeps the clip view alive and mClipView is a plain
    // pointer, cleared in DropChild.
    mClipView->Release();
    mChild->OnOwnerAttached();
    // The frame comes last because it needs the child and the clip view in place.
    UpdateContentFrame();
    return kind;
}
