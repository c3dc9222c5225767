/*
 * Hosts the component view of a web viewer, chart or interactive container, and decides which
 * messages make it redraw or load again. BuildSubviews borrows or makes the content block, then
 * creates the child, which is framed over that block after each layout. HandleViewMessage filters
 * the message, settles which record is shown, brings the frame up to date and then calls the
 * child's Update. mShownRecordID remembers which record is marked as in use with ELOManager, so
 * code that changes it must also release the old mark.
 */
#include "layout/objects/ExternalLayoutObjectView.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBResource.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/ExternalChildView.h"
#include "layout/objects/LayoutObjectAutomation.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/ShapeLayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVLayout.h"
#include "ovengine/SlideMgr.h"
#include "viewkit/Viewkit.h"
#include "web/ELOManager.h"

using Manager = LayoutObjectRenderProxyManager;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

constexpr int32_t kTextGroup = 129;
constexpr int32_t kWebViewerWord = 1262;
constexpr int32_t kChartWord = 1263;
/// What assistive tools are told a web viewer and a chart are.
constexpr int32_t kWebViewerViewType = 21;
constexpr int32_t kChartViewType = 22;
/// Object flags that slide an object up (0x10) or left (0x20) in print.
constexpr uint32_t kSlidingFlags = 0x30;

} // namespace

ExternalLayoutObjectView::~ExternalLayoutObjectView() {
    if (mChild) {
        // The child can outlive this view if something else holds it, so its link to the owner is
        // cut before it is removed and released.
        mChild->SetOwner(nullptr);
        if (mChild->GetParent()) mChild->RemoveFromParent();
        mChild->Release();
    }
    if (mContentBlock) mContentBlock->Release();
}

int32_t ExternalLayoutObjectView::GetExternalKind() const {
    const LayoutObject* object = GetLayoutObject();
    if (!object) return kOtherKind;
    // Interactive containers are field objects by type, so they are picked out before the cast to
    // an external object, and count as web viewers from here on.
    if (IsInteractiveContainerObject()) return kWebViewerKind;
    const auto* external = dynamic_cast<const Quarn::ExternalLayoutObject*>(object);
    if (!external) return kOtherKind;
    if (external->IsWebViewer()) return kWebViewerKind;
    return external->IsChart() ? kChartKind : kOtherKind;
}

bool ExternalLayoutObjectView::IsInteractiveContainerObject() const {
    const LayoutObject* object = GetLayoutObject();
    return object && object->GetType() == LayoutObject::kFieldObject && IsWebContainer(*object);
}

void ExternalLayoutObjectView::InitClone(ExternalLayoutObjectView& clone) {
    // The flag is copied first, so it is already in place while the clone is set up with its
    // behaviour.
    clone.SetViewFlag(kLayoutModeFieldTextFlag, HasViewFlag(kLayoutModeFieldTextFlag));
    clone.InitWithBehavior(GetBehavior(), GetDelegate(), GetRenderProxy() ? GetRenderProxyManager() : nullptr);
}

CSSBlockView* ExternalLayoutObjectView::BuildSubviews() {
    CSSBlockView* parent = LayoutObjectView::BuildSubviews();
    if (!parent) return parent;
    // Null when sharing is off, which skips both the lookup below and the registration of a new
    // block.
    LayoutView* sharingView = IsBlockViewSharingEnabled() ? GetEnclosingLayoutView() : nullptr;
    CSSBlockView* shared = nullptr;
    if (sharingView)
        if (LayoutView::SharedBlockViewEntry* entry = sharingView->FindSharedBlockViewEntry(GetObjectKey(), GetRepetition()))
            shared = dynamic_cast<CSSBlockView*>(entry->GetView(OVStyle::kContents));
    if (shared) {
        if (shared != mContentBlock) {
            // The new block is referenced before the old one is let go. The old one goes to
            // autorelease instead of being released on the spot, as callers further up may still
            // be using it.
            shared->AddReference();
            if (mContentBlock) Viewkit::AutoReleaseView(mContentBlock);
            mContentBlock = shared;
        }
        // Done on every build, not just when the block changes, since another view may have hosted
        // the shared block in between.
        mContentBlock->SetBlockHost(this);
    } else if (!mContentBlock) {
        auto* block = new CSSBlockView;
        const std::shared_ptr<LayoutObjectBehavior>& behavior = GetBehavior();
        block->Init(this, OVStyle::kContents, GetBounds(),
                    behavior ? behavior->GetComponentEventDelegate(OVStyle::kContents) : nullptr, true);
        mContentBlock = block;
        parent->AddChild(block);
        // Registered under object key and repetition, so the next view built for the same pair
        // borrows this block instead of making its own.
        if (sharingView)
            sharingView->GetSharedBlockViewEntry(GetObjectKey(), GetRepetition()).SetView(OVStyle::kContents, block);
    }
    // The child survives rebuilds, and with it whatever it has loaded. If none could be made, the
    // next build tries again.
    if (!mChild) {
        mChild = CreateChildView();
        if (mChild) {
            mChild->SetOwner(this);
            AddChild(mChild);
            UpdateContentFrame();
        }
    }
    return parent;
}

void ExternalLayoutObjectView::AttachBlockViews() {
    LayoutObjectView::AttachBlockViews();
    if (mContentBlock) mContentBlock->SetBlockHost(this);
}

void ExternalLayoutObjectView::UpdateContentFrame() {
    // Either part may be missing early on; BuildSubviews calls this again once the child is
    // attached.
    if (!mContentBlock || !mChild) return;
    const CoordRect content = mContentBlock->GetBoundingRectOfRectInTermsOfView(mContentBlock->GetBounds(), this);
    mChild->SetFrame(content);
}

// The base must lay out first, because the child's frame is read from the content block's box.
void ExternalLayoutObjectView::LayoutIfNeeded(bool force) {
    LayoutObjectView::LayoutIfNeeded(force);
    UpdateContentFrame();
    if (mChild) mChild->RefreshPlaceholder();
}

IView* ExternalLayoutObjectView::GetInteractiveContentView() {
    return mChild;
}

void ExternalLayoutObjectView::OnRecordDataChanged() {
    if (mChild) mChild->ReleaseFocus();
}

void ExternalLayoutObjectView::MarkShownRecord(uint64_t recordId, bool inUse) {
    ELOManager::MarkRowInUse(GetWindow(), GetObjectKey().GetValue(), recordId, inUse);
}

void ExternalLayoutObjectView::OnViewOrphanedFromTopLevelHierarchy() {
    // The record's instance is no longer shown here.
    if (mShownRecordID) MarkShownRecord(mShownRecordID, false);
    // Cleared so that the mark is not released twice, and so that a later refresh of the same
    // record marks it again.
    mShownRecordID = 0;
    LayoutObjectView::OnViewOrphanedFromTopLevelHierarchy();
}

void ExternalLayoutObjectView::OnMouseDragBegin(const ViewEvent& event) {
    const std::shared_ptr<LayoutObjectBehavior>& behavior = GetBehavior();
    if (!behavior) return;
    // An interactive container drags its content out only when it has some.
    if (IsInteractiveContainerObject()) {
        LayoutObjectRenderProxy* proxy = GetRenderProxy();
        if (!proxy || proxy->GetScratchData().IsEmpty()) return;
    }
    behavior->OnMouseDragBegin(event);
}

// Holds the message's flag in a member while the base delivers it. The outer value is put back
// afterwards, so a message delivered during another does not change what the outer one sees.
void ExternalLayoutObjectView::OnMessage(void* data, uint64_t message, int64_t argument, bool flag) {
    const bool outer = mDeliveringPosted;
    mDeliveringPosted = flag;
    LayoutObjectView::OnMessage(data, message, argument, flag);
    mDeliveringPosted = outer;
}

void ExternalLayoutObjectView::HandleViewMessage(uint64_t message, bool posted) {
    // Read before the base handles the message, which may lay out the blocks and clear the flag.
    // The deferred content case below depends on the earlier value.
    const bool neededLayout = HasViewFlag(kNeedsBlockLayoutFlag);
    LayoutObjectView::HandleViewMessage(message);
    DSDocWindow* window = GetWindow();
    const bool multiRow = window && window->IsMultiRowView();
    if (multiRow && IsInteractiveContainerObject() && !posted) {
        // A record scroll in a list: the browser of the row that comes next
        // reloads once the scroll is done.
        if (message == Manager::kRecordScrollResetMessage) {
            sWebViewerReloadPending = true;
            return;
        }
    }
    // Going to another record in a form posts the data change alone: a web
    // viewer's page follows the record then too.
    if ((posted && (message != Manager::kDataChangedMessage || GetExternalKind() == kChartKind)) ||
        message < Manager::kRestyleMessage ||
        message > Manager::kContentsChangedMessage)
        return;
    if (message == Manager::kRecordDataChangedMessage || message == Manager::kRowHostUpdateMessage) {
        if (mChild) IView::SendMessage(mChild->ID(), nullptr, message, 1);
        return;
    }
    const bool refresh = message == Manager::kRestyleMessage || message == Manager::kDataChangedMessage ||
                         message == Manager::kDeferredContentMessage || message == Manager::kContentsChangedMessage;
    if (!refresh || !mChild) return;
    // Deferred content matters here only if a layout was outstanding when the message came.
    if (message == Manager::kDeferredContentMessage && !neededLayout) return;
    if (message == Manager::kContentsChangedMessage && window) {
        window->NotifyChartRenderer(0, 0, 0);
        window->GetRefreshCoordinator().RequestViewStatesRefresh();
    }

    // A chart draws its data afresh every time; a web viewer loads its page
    // on the first refresh and then only when its data changed.
    const int32_t kind = GetExternalKind();
    bool reload = true;
    // For kinds other than charts, the first deferred or restyle message loads and later ones do
    // not. Data and contents changes keep reload true and leave mFirstRefresh unspent.
    if (kind != kChartKind) {
        if (message == Manager::kDeferredContentMessage || message == Manager::kRestyleMessage) {
            reload = mFirstRefresh;
            mFirstRefresh = false;
        }
    }
    const std::shared_ptr<LayoutObjectBehavior>& behavior = GetBehavior();
    LayoutObjectRenderProxy* proxy = GetRenderProxy();
    uint64_t current = GetRecordID().GetValue();
    if (behavior && behavior->IsInFixedPart() && proxy) {
        // A header or footer follows the current record: the instance of the
        // record it showed before is let go first.
        current = proxy->GetRecordCursor().GetRowKey().GetValue();
        // If no reload follows, the view stays without a marked record until a refresh that loads.
        if (current != mShownRecordID) {
            if (mShownRecordID) MarkShownRecord(mShownRecordID, false);
            mShownRecordID = 0;
        }
    }
    // A posted change comes more than once: the page is loaded again for a
    // new record, and a container's page built again (loaded only if it
    // differs).
    if (posted && message == Manager::kDataChangedMessage)
        reload = current != mShownRecordID || IsInteractiveContainerObject();
    if (reload) {
        // With record 7 shown and 9 now current, 7 is unmarked and 9 marked. In a fixed part 7 was
        // already let go above and the member is 0, so it is not unmarked again. A current record
        // of 0 changes no marks.
        if (current && current != mShownRecordID) {
            if (mShownRecordID) MarkShownRecord(mShownRecordID, false);
            MarkShownRecord(current, true);
            mShownRecordID = current;
        }
        // A load also settles the reload left pending by a scroll in a list.
        sWebViewerReloadPending = false;
    }
    // LayoutIfNeeded updates the frame itself. One or the other must run before Update, since a
    // chart chooses its number of points by its width.
    if (HasViewFlag(kNeedsBlockLayoutFlag))
        LayoutIfNeeded(false);
    else
        UpdateContentFrame();
    mChild->Update(reload);
    mChild->RefreshPlaceholder();
    // A deferred message asks for a redraw only if a layout is still outstanding; the other
    // refreshes always do.
    if (!(message == Manager::kDeferredContentMessage && !HasViewFlag(kNeedsBlockLayoutFlag))) NeedsDisplay(true);
}

void ExternalLayoutObjectView::OnShellFilesDropped(const std::vector<Quarn::unistring>& paths,
                                                   Quarn::CoordPoint point) {
    if (auto* target = dynamic_cast<IShellDropTarget*>(mChild))
        target->OnShellFilesDropped(paths, ConvertPointToView(point, mChild));
}

bool ExternalLayoutObjectView::HasEventPriority(const ViewEvent*, Quarn::CoordPoint) {
    // In layout mode, clicks are for editing the object, not for its component.
    if (IsLayoutModeWindow()) return false;
    const LayoutObject* object = GetLayoutObject();
    // An object that belongs to a group button leaves the event to the button; otherwise it has
    // priority, even with no object.
    return !(object && ShapeLayoutObjectView::FindOwningGroupButton(GetWindow(), *object));
}

void ExternalLayoutObjectView::RegisterForSliding(SlideMgr& manager) {
    (void)manager;
}

void ExternalLayoutObjectView::ApplySliding(SlideMgr& manager) {
    const LayoutObject* object = GetLayoutObject();
    const int32_t kind = GetExternalKind();
    if (!object || !object->HasFlag(kSlidingFlags) || kind == kOtherKind) return;
    LayoutObjectView::ApplySliding(manager);
    // Forced, so that the child's frame follows the object to where the base has slid it.
    LayoutIfNeeded(true);
}

int32_t ExternalLayoutObjectView::Automation_GetViewType() const {
    // Whatever is not a web viewer answers as a chart, objects of another kind included; the
    // title, identification and description below split the same way.
    return GetExternalKind() == kWebViewerKind ? kWebViewerViewType : kChartViewType;
}

std::string ExternalLayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() {
    std::string title = LayoutObjectAutomation::GetTitle(*this);
    // The space is added only after a title, so without one the kind's word stands alone.
    if (!title.empty()) title += " ";
    const int32_t word = GetExternalKind() == kWebViewerKind ? kWebViewerWord : kChartWord;
    return title + Quarn::DBResource::GetResourceString(kTextGroup, word).ToUTF8();
}

std::string ExternalLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    // These prefixes are fixed in the code, unlike the words in the title and description, which
    // come from resources.
    const std::string head = GetExternalKind() == kWebViewerKind ? "Web Viewer: " : "Chart: ";
    return head + LayoutObjectAutomation::GetObjectName(*this);
}

std::string ExternalLayoutObjectView::Automation_GetAutomationDescriptionAsUTF8String() {
    std::string description = LayoutObjectAutomation::GetDescription(*this);
    // The object's own description wins; the kind's word is the fallback, so the answer is not
    // left blank for want of one.
    if (!description.empty()) return description;
    const int32_t word = GetExternalKind() == kWebViewerKind ? kWebViewerWord : kChartWord;
    return Quarn::DBResource::GetResourceString(kTextGroup, word).ToUTF8();
}

void* ExternalLayoutObjectView::Automation_GetNativeWindow() const {
    return mChild ? mChild->GetNativeWindow() : nullptr;
}
