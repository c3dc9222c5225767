/*
 * Keeps a window's render proxies, grouped by object key and then serial, and turns changes to
 * objects, records and rows into messages for their views. An operation copies the proxies it
 * concerns into a snapshot, filters that copy and runs its actions on it, so handlers may add or
 * remove proxies meanwhile. Deliver drops a message while messages are suppressed and otherwise
 * leaves sending or posting to the proxy. Operations with several passes finish one pass over the
 * whole snapshot before the next. The box and bitmap caches and the record cursor are shared by
 * the window's proxies.
 */
#include "layout/render/LayoutObjectRenderProxyManager.h"

#include "dbcore/DBCursor.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/behaviors/BrowseLayoutObjectBehavior.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/FieldBitmapCache.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/IView.h"

namespace {

bool IsFieldObject(LayoutObjectRenderProxy& proxy) {
    const Quarn::LayoutObject* object = proxy.GetLayoutObject();
    return object && object->GetType() == Quarn::LayoutObject::kFieldObject;
}

/// The view's portal row matches: any row when none is asked for.
bool RowMatches(const LayoutObjectView& view, const Quarn::KTAbstractKey* rowKey) {
    return !rowKey || view.GetPortalRowKey() == *rowKey;
}

} // namespace

LayoutObjectRenderProxyManager::LayoutObjectRenderProxyManager(Quarn::OVWindowModel* window)
    : mWindow(window), mBoxRenderers(std::make_unique<BoxRendererCache>()),
      mFieldBitmaps(std::make_unique<FieldBitmapCache>()) {}

// The proxies go with the map; a walk still running holds its own references.
LayoutObjectRenderProxyManager::~LayoutObjectRenderProxyManager() {
    mFieldBitmaps->PurgeIdle();
}

DSDocWindow* LayoutObjectRenderProxyManager::GetDocWindow() const {
    return dynamic_cast<DSDocWindow*>(mWindow);
}

void LayoutObjectRenderProxyManager::RegisterProxy(LayoutObjectRenderProxy* proxy) {
    if (!proxy) return;
    mProxies[proxy->GetObjectKey()].emplace(proxy->GetSerial(), ProxyRef(proxy));
}

void LayoutObjectRenderProxyManager::UnregisterProxy(LayoutObjectRenderProxy* proxy) {
    if (!proxy) return;
    auto object = mProxies.find(proxy->GetObjectKey());
    if (object == mProxies.end()) return;
    object->second.erase(proxy->GetSerial());
    // HasProxiesOfObject looks just for the object's key, so an object left with an empty group
    // would still be reported as having proxies.
    if (object->second.empty()) mProxies.erase(object);
}

bool LayoutObjectRenderProxyManager::HasProxiesOfObject(const Quarn::KTAbstractKey& objectKey) const {
    return mProxies.count(Quarn::KTSerialKey<9>(objectKey)) != 0;
}

LayoutObjectRenderProxyManager::ProxyRef
LayoutObjectRenderProxyManager::FindShared(const LayoutObjectRenderProxy* proxy) const {
    if (!proxy) return {};
    auto object = mProxies.find(proxy->GetObjectKey());
    if (object == mProxies.end()) return {};
    auto entry = object->second.find(proxy->GetSerial());
    // The serial alone is not enough: the entry must hold this very proxy, or the answer is empty.
    // SnapshotOfSubtree relies on that to leave out views whose proxy isn't registered.
    return entry == object->second.end() || entry->second.get() != proxy ? ProxyRef() : entry->second;
}

std::vector<LayoutObjectRenderProxyManager::ProxyRef>
LayoutObjectRenderProxyManager::SnapshotOfObject(const Quarn::KTAbstractKey& objectKey,
                                                 const Filter& filter) {
    // Pending view work runs before the map is searched, so the snapshot shows the proxies as they
    // stand after it and no iterator is held across it. SnapshotOfAll takes the map as it is.
    if (DSDocWindow* window = GetDocWindow()) window->UpdateViewsIfNeeded();
    std::vector<ProxyRef> snapshot;
    auto object = mProxies.find(Quarn::KTSerialKey<9>(objectKey));
    if (object == mProxies.end()) return snapshot;
    for (const auto& [serial, proxy] : object->second)
        snapshot.push_back(proxy);
    // The filter sees the copy: filters deliver messages of their own.
    std::erase_if(snapshot, [&](const ProxyRef& proxy) { return filter && !filter(*proxy); });
    return snapshot;
}

std::vector<LayoutObjectRenderProxyManager::ProxyRef>
LayoutObjectRenderProxyManager::SnapshotOfAll(const Filter& filter) const {
    std::vector<ProxyRef> snapshot;
    for (const auto& [key, proxies] : mProxies)
        for (const auto& [serial, proxy] : proxies)
            snapshot.push_back(proxy);
    // By the time this returns, the filter has run on the whole copy. RefreshRecordData and
    // ResetRecordPortalScrolling build on that: messages delivered from their filters go to the
    // whole record before the first action runs.
    std::erase_if(snapshot, [&](const ProxyRef& proxy) { return filter && !filter(*proxy); });
    return snapshot;
}

std::vector<LayoutObjectRenderProxyManager::ProxyRef>
LayoutObjectRenderProxyManager::SnapshotOfSubtree(IView* root) const {
    std::vector<LayoutObjectView*> views;
    CollectLayoutObjectViews(root, views, false);
    std::vector<ProxyRef> snapshot;
    for (LayoutObjectView* view : views)
        if (ProxyRef proxy = FindShared(view->GetRenderProxy())) snapshot.push_back(std::move(proxy));
    return snapshot;
}

void LayoutObjectRenderProxyManager::RunOnSnapshot(const std::vector<ProxyRef>& snapshot,
                                                   const Action& action) const {
    // The snapshot's references keep the proxies alive through the loop. A proxy unregistered by
    // an earlier action still gets its turn, so an action must cope with a view that is gone.
    for (const ProxyRef& proxy : snapshot)
        action(*proxy);
}

void LayoutObjectRenderProxyManager::ForEachProxyOfObject(const Action& action, const Filter& filter,
                                                          const Quarn::KTAbstractKey& objectKey) {
    RunOnSnapshot(SnapshotOfObject(objectKey, filter), action);
}

void LayoutObjectRenderProxyManager::ForEachProxy(const Action& action, const Filter& filter) {
    RunOnSnapshot(SnapshotOfAll(filter), action);
}

bool LayoutObjectRenderProxyManager::AreMessagesSuppressed() const {
    // The order of the tests decides. Forcing wins over everything else, and disabled messages win
    // over printing. A window that is printing gets its messages even when it needs a reload;
    // otherwise a needed reload or a pending view rebuild holds them back.
    if (mForceMessages) return false;
    if (!IView::GetMessagesEnabled()) return true;
    if (!mWindow || mPrinting) return false;
    if (mWindow->NeedLayoutReload()) return true;
    const DSDocWindow* window = GetDocWindow();
    return window && window->IsViewRebuildPending();
}

bool LayoutObjectRenderProxyManager::ShouldSendAtOnce() const {
    // The window's own script runtime comes first; if there is none or it is of another kind, the
    // script running now is asked. True needs both a running script and a frozen window.
    RunningScript* script = mWindow ? dynamic_cast<RunningScript*>(mWindow->GetScriptRuntime()) : nullptr;
    if (!script) script = GetRunningScript();
    return script && script->GetRuntimeBase().IsRunning() && script->IsWindowFrozen();
}

void LayoutObjectRenderProxyManager::Deliver(LayoutObjectRenderProxy& proxy, uint64_t message, bool mayPost) {
    // A suppressed message is dropped, not kept for later.
    if (AreMessagesSuppressed()) return;
    proxy.DeliverMessage(message, mayPost);
}

void LayoutObjectRenderProxyManager::InvalidateData(LayoutObjectRenderProxy& proxy) {
    // These two steps take effect even when the messages below are suppressed, so the next read
    // fetches anew whether or not the view was told.
    proxy.ClearFetched();
    proxy.ResetContainerRenderer();
    Deliver(proxy, kVisibilityMessage);
    Deliver(proxy, kDataChangedMessage);
}

void LayoutObjectRenderProxyManager::InvalidateContents(LayoutObjectRenderProxy& proxy) {
    proxy.ClearFetched();
    proxy.ResetContainerRenderer();
    Deliver(proxy, kContentsChangedMessage);
}

LayoutObjectRenderProxyManager::Filter
LayoutObjectRenderProxyManager::RecordFilter(const Quarn::KTAbstractKey& recordKey) const {
    // The key is copied into the filter, which may therefore outlive the caller's reference. The
    // view is looked up when the filter runs; one that is gone or outside a window's view tree is
    // refused, so a filter that has accepted a proxy has seen a view.
    const Quarn::KTSerialKey<9> record(recordKey);
    return [record](LayoutObjectRenderProxy& proxy) {
        const LayoutObjectView* view = proxy.GetViewIfNotOrphaned();
        return view && view->GetRecordKey() == record;
    };
}

void LayoutObjectRenderProxyManager::FlushPendingPortalUpdates() {
    for (const ProxyRef& proxy : SnapshotOfAll(nullptr)) {
        if (!proxy->GetPortalFollowUp() || !IView::Exists(proxy->GetViewID())) continue;
        proxy->ClearPortalFollowUp();
        Deliver(*proxy, kPortalFollowUpMessage, false);
    }
    mHasPendingPortalUpdates = false;
}

void LayoutObjectRenderProxyManager::SendQueuedViewUpdates() {
    // The set is emptied before sending, so a view queued by a handler waits for the next round
    // and doesn't disturb this loop. A view queued twice gets one message. The messages go
    // straight to IView, without the suppression test in Deliver.
    const std::unordered_set<uint64_t> views = std::exchange(mQueuedViews, {});
    for (uint64_t viewID : views)
        IView::SendMessage(viewID, nullptr, kDeferredContentMessage, 0);
}

void LayoutObjectRenderProxyManager::PurgeRenderCaches() {
    mBoxRenderers->Clear();
    mFieldBitmaps->InvalidateAll();
}

void LayoutObjectRenderProxyManager::InvalidateObjectAppearance(const Quarn::KTAbstractKey& objectKey) {
    // The boxes were built from the old style.
    mBoxRenderers->RemoveObject(objectKey);
    // Both caches are cleared before the messages: if a message is sent at once, a view redrawn
    // because of it must not find the old box or bitmap.
    mFieldBitmaps->InvalidateObject(objectKey);
    ForEachProxyOfObject(
        [this](LayoutObjectRenderProxy& proxy) {
            Deliver(proxy, kRedisplayMessage);
            Deliver(proxy, kAppearanceDirtyMessage);
        },
        nullptr, objectKey);
}

void LayoutObjectRenderProxyManager::InvalidateAllAppearances() {
    mBoxRenderers->Clear();
    mFieldBitmaps->InvalidateAll();
    ForEachProxy(
        [this](LayoutObjectRenderProxy& proxy) {
            Deliver(proxy, kRedisplayMessage);
            Deliver(proxy, kAppearanceDirtyMessage);
        },
        nullptr);
}

void LayoutObjectRenderProxyManager::RedrawObjectViews(const Quarn::KTAbstractKey& objectKey) {
    // Nothing is done for the key that stands for no object. For a real one this delivers the same
    // messages as InvalidateObjectAppearance but keeps the cached boxes and bitmaps.
    if (Quarn::KTSerialKey<9>(objectKey) == Quarn::LayoutObject::kNoObjectKey) return;
    ForEachProxyOfObject(
        [this](LayoutObjectRenderProxy& proxy) {
            Deliver(proxy, kRedisplayMessage);
            Deliver(proxy, kAppearanceDirtyMessage);
        },
        nullptr, objectKey);
}

void LayoutObjectRenderProxyManager::RefreshSubtree(IView* root) {
    // One snapshot serves both passes, so the same proxies are in each even if a handler changes
    // the tree. The record data message is delivered to the whole snapshot before the first proxy
    // is invalidated; merging the loops would let one view refetch while its neighbours hadn't
    // been told.
    const std::vector<ProxyRef> snapshot = SnapshotOfSubtree(root);
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { Deliver(p, kRecordDataChangedMessage); });
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { InvalidateData(p); });
}

void LayoutObjectRenderProxyManager::RefreshSubtreeAndResetScroll(IView* root) {
    const std::vector<ProxyRef> snapshot = SnapshotOfSubtree(root);
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { Deliver(p, kRecordDataChangedMessage); });
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { InvalidateData(p); });
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { Deliver(p, kNewFrameMessage); });
}

void LayoutObjectRenderProxyManager::RepositionAnchoredViews(IView* root) {
    constexpr uint32_t kHorizontal = Quarn::LayoutObject::kAnchorLeft | Quarn::LayoutObject::kAnchorRight;
    RunOnSnapshot(SnapshotOfSubtree(root), [this](LayoutObjectRenderProxy& p) {
        const Quarn::LayoutObject* object = p.GetLayoutObject();
        // An object no longer in the layout counts as anchored left. Left alone gets no message;
        // left and right together gets one that may be posted; right alone or neither gets one
        // sent at once.
        const uint32_t anchors = object ? object->GetConstrainedAutoresizingFlags() & kHorizontal
                                        : uint32_t(Quarn::LayoutObject::kAnchorLeft);
        if (anchors == kHorizontal)
            Deliver(p, kBoundsChangedMessage);
        else if (anchors != Quarn::LayoutObject::kAnchorLeft)
            Deliver(p, kBoundsChangedMessage, false);
    });
}

void LayoutObjectRenderProxyManager::PostSubtreeBoundsChanged(IView* root) {
    RunOnSnapshot(SnapshotOfSubtree(root),
                  [this](LayoutObjectRenderProxy& p) { Deliver(p, kBoundsChangedMessage); });
}

void LayoutObjectRenderProxyManager::RefreshObjectData(const Quarn::KTAbstractKey& objectKey) {
    const std::vector<ProxyRef> snapshot = SnapshotOfObject(objectKey, nullptr);
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { Deliver(p, kRecordDataChangedMessage); });
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { InvalidateData(p); });
}

void LayoutObjectRenderProxyManager::RefreshObjectDataForRecord(const Quarn::KTAbstractKey& objectKey,
                                                                const Quarn::KTAbstractKey& recordKey) {
    // The record filter is applied once, before the passes: a view that a handler moves to another
    // record is still treated in the second.
    const std::vector<ProxyRef> snapshot = SnapshotOfObject(objectKey, RecordFilter(recordKey));
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { Deliver(p, kRecordDataChangedMessage); });
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { InvalidateData(p); });
}

void LayoutObjectRenderProxyManager::RefreshObjectConditions(const Quarn::KTAbstractKey& objectKey,
                                                             const Quarn::KTAbstractKey* recordKey) {
    // An empty Filter accepts every proxy, so without a record key the object's views are told
    // whatever record they show. The fetched flags aren't cleared here, so text already fetched is
    // kept.
    const std::vector<ProxyRef> snapshot = SnapshotOfObject(objectKey, recordKey ? RecordFilter(*recordKey) : Filter());
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) {
        Deliver(p, kVisibilityMessage);
        Deliver(p, kContentsChangedMessage);
    });
}

void LayoutObjectRenderProxyManager::RefreshAllObjectData() {
    const std::vector<ProxyRef> snapshot = SnapshotOfAll(nullptr);
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { Deliver(p, kRecordDataChangedMessage); });
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { InvalidateData(p); });
}

void LayoutObjectRenderProxyManager::RedisplayAll() {
    ForEachProxy([this](LayoutObjectRenderProxy& p) { Deliver(p, kRedisplayMessage); }, nullptr);
}

void LayoutObjectRenderProxyManager::RedisplayForRowActivity() {
    ForEachProxy([this](LayoutObjectRenderProxy& p) { Deliver(p, kFieldRedisplayMessage); },
                 [](LayoutObjectRenderProxy& p) {
                     // Views with another behavior, or outside a window's view tree, get nothing.
                     const LayoutObjectView* view = p.GetViewIfNotOrphaned();
                     return view && dynamic_cast<const BrowseLayoutObjectBehavior*>(view->GetBehavior().get());
                 });
}

void LayoutObjectRenderProxyManager::RedisplayObjectForRecord(const Quarn::KTAbstractKey& objectKey,
                                                              const Quarn::KTAbstractKey& recordKey) {
    ForEachProxyOfObject([this](LayoutObjectRenderProxy& p) { Deliver(p, kRedisplayMessage); },
                         RecordFilter(recordKey), objectKey);
}

void LayoutObjectRenderProxyManager::RefreshRecordViews(const Quarn::KTAbstractKey& recordKey) {
    const std::vector<ProxyRef> snapshot = SnapshotOfAll(RecordFilter(recordKey));
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { Deliver(p, kRecordScrollResetMessage); });
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { Deliver(p, kRedisplayMessage); });
}

void LayoutObjectRenderProxyManager::RefreshAllViewStates() {
    ForEachProxy(
        [this](LayoutObjectRenderProxy& p) {
            Deliver(p, kStayCheckMessage);
            Deliver(p, kRowHostUpdateMessage);
        },
        nullptr);
}

void LayoutObjectRenderProxyManager::ResetAllPortalScrolling() {
    ForEachProxy([this](LayoutObjectRenderProxy& p) { Deliver(p, kPortalScrollResetMessage); }, nullptr);
}

void LayoutObjectRenderProxyManager::ResetRecordPortalScrolling(const Quarn::KTAbstractKey& recordKey) {
    const Filter ofRecord = RecordFilter(recordKey);
    ForEachProxy([this](LayoutObjectRenderProxy& p) { Deliver(p, kPortalScrollResetMessage); },
                 [this, ofRecord](LayoutObjectRenderProxy& p) {
                     // The filter also delivers: the record data message goes to the record's
                     // proxies while the list is being made, ahead of the first portal scroll
                     // reset. A proxy of another record is refused before the delivery.
                     if (!ofRecord(p)) return false;
                     Deliver(p, kRecordDataChangedMessage);
                     return true;
                 });
}

void LayoutObjectRenderProxyManager::RefreshRecordData(const Quarn::KTAbstractKey& recordKey,
                                                       bool alsoResetScroll, bool fieldsOnly) {
    const Filter ofRecord = RecordFilter(recordKey);
    const std::vector<ProxyRef> snapshot =
        SnapshotOfAll([this, ofRecord, fieldsOnly](LayoutObjectRenderProxy& p) {
            // With fieldsOnly, a text or button object of the record gets neither the message nor
            // the invalidation.
            if (!ofRecord(p) || (fieldsOnly && !IsFieldObject(p))) return false;
            Deliver(p, kRecordDataChangedMessage);
            return true;
        });
    RunOnSnapshot(snapshot, [this](LayoutObjectRenderProxy& p) { InvalidateData(p); });
    if (alsoResetScroll)
        RunOnSnapshot(snapshot,
                      [this](LayoutObjectRenderProxy& p) { Deliver(p, kRecordScrollResetMessage); });
}

void LayoutObjectRenderProxyManager::NotifyObjectBoundsChanged(const Quarn::KTAbstractKey& objectKey) {
    // The false argument rules out posting, so the views have been sent the new bounds message
    // when this returns, unless messages are suppressed.
    ForEachProxyOfObject([this](LayoutObjectRenderProxy& p) { Deliver(p, kBoundsChangedMessage, false); },
                         nullptr, objectKey);
}

void LayoutObjectRenderProxyManager::PostObjectBoundsChanged(const Quarn::KTAbstractKey& objectKey) {
    ForEachProxyOfObject([this](LayoutObjectRenderProxy& p) { Deliver(p, kBoundsChangedMessage); }, nullptr,
                         objectKey);
}

void LayoutObjectRenderProxyManager::RevealActivePortalRow(const Quarn::KTAbstractKey& objectKey,
                                                           const Quarn::KTAbstractKey& recordKey) {
    ForEachProxyOfObject([this](LayoutObjectRenderProxy& p) { Deliver(p, kPortalRevealMessage, false); },
                         RecordFilter(recordKey), objectKey);
}

void LayoutObjectRenderProxyManager::RefreshObjectContentsInRow(const Quarn::KTAbstractKey& objectKey,
                                                                const Quarn::KTAbstractKey& recordKey,
                                                                const Quarn::KTAbstractKey* portalRowKey) {
    // Visibility goes first for the matching views, because InvalidateContents sends no visibility
    // message of its own.
    RefreshObjectVisibilityInRow(objectKey, recordKey, portalRowKey);
    const Filter ofRecord = RecordFilter(recordKey);
    // The row key is copied because the filter captures it by value. hasRow keeps a call without a
    // row apart from one with a key: without a row the default key is ignored and any row matches,
    // while a given key must be equal.
    const Quarn::KTSerialKey<9> row =
        portalRowKey ? Quarn::KTSerialKey<9>(*portalRowKey) : Quarn::KTSerialKey<9>();
    const bool hasRow = portalRowKey != nullptr;
    ForEachProxyOfObject([this](LayoutObjectRenderProxy& p) { InvalidateContents(p); },
                         [ofRecord, row, hasRow](LayoutObjectRenderProxy& p) {
                             // GetView can be used without a test here, since ofRecord has just
                             // found the view by the same ID.
                             return ofRecord(p) && RowMatches(*p.GetView(), hasRow ? &row : nullptr);
                         },
                         objectKey);
}

void LayoutObjectRenderProxyManager::RefreshObjectContentsInRepetition(const Quarn::KTAbstractKey& objectKey,
                                                                       int16_t repetition) {
    ForEachProxyOfObject([this](LayoutObjectRenderProxy& p) { Deliver(p, kVisibilityMessage); }, nullptr,
                         objectKey);
    ForEachProxyOfObject([this](LayoutObjectRenderProxy& p) { InvalidateContents(p); },
                         [repetition](LayoutObjectRenderProxy& p) {
                             const LayoutObjectView* view = p.GetView();
                             // For a field shown in three repetitions, a call with 2 invalidates
                             // just the views whose repetition is 2. An object that is no field
                             // has its contents invalidated whatever the number.
                             return view && (!IsFieldObject(p) || view->GetRepetition() == repetition);
                         },
                         objectKey);
}

// Chooses the same views as RefreshObjectContentsInRow, which calls this first; a change to the
// filter of one belongs in the other as well.
void LayoutObjectRenderProxyManager::RefreshObjectVisibilityInRow(const Quarn::KTAbstractKey& objectKey,
                                                                  const Quarn::KTAbstractKey& recordKey,
                                                                  const Quarn::KTAbstractKey* portalRowKey) {
    const Filter ofRecord = RecordFilter(recordKey);
    const Quarn::KTSerialKey<9> row =
        portalRowKey ? Quarn::KTSerialKey<9>(*portalRowKey) : Quarn::KTSerialKey<9>();
    const bool hasRow = portalRowKey != nullptr;
    ForEachProxyOfObject([this](LayoutObjectRenderProxy& p) { Deliver(p, kVisibilityMessage); },
                         [ofRecord, row, hasRow](LayoutObjectRenderProxy& p) {
                             return ofRecord(p) && RowMatches(*p.GetView(), hasRow ? &row : nullptr);
                         },
                         objectKey);
}

void LayoutObjectRenderProxyManager::RebuildForRestyle(const Quarn::KTAbstractKey& objectKey,
                                                       const Filter& filter) {
    DSDocWindow* window = GetDocWindow();
    if (!window) return;
    // A pending rebuild would itself count as suppression, so the window's updates are carried out
    // before that test. If messages are still suppressed after it, no views are rebuilt.
    window->UpdateViewsIfNeeded();
    if (AreMessagesSuppressed()) return;
    LayoutViewController* controller = window->GetLayoutViewController();
    if (!controller) return;
    if (window->IsMultiRowView()) {
        // Row views kept for reuse were made in the old style: rows that come
        // into sight later get views made anew.
        MultiRowViewBuilder* rows = controller->GetMultiRowViewBuilder();
        if (ScrollableViewStack* stack = rows ? rows->GetRowStack() : nullptr) stack->RemoveAllViews();
    }
    const Quarn::OVLayout* layout = window->GetLayout();
    const Quarn::LayoutObject* object = layout ? layout->GetObjectStore().Get(objectKey) : nullptr;
    LayoutViewBuilder* builder = controller->GetOrCreateViewBuilder();
    if (!object || !builder) return;
    // Top down, so that each view's new contents are there for the next
    // member to find: an enclosing view may not hold the object's views yet
    // (a popover opened after its button was built).
    std::vector<const Quarn::LayoutObject*> chain{object};
    for (const Quarn::LayoutObject* ancestor : layout->GetObjectStore().GetAncestors(*object))
        chain.push_back(ancestor);
    // The chain starts with the object, so the backward walk ends with it: for an object in a
    // panel, the panel's views are built first. A snapshot is taken anew for each member, since
    // building the panel may have made views of the object that weren't there before.
    for (auto member = chain.rbegin(); member != chain.rend(); ++member)
        RunOnSnapshot(SnapshotOfObject((*member)->GetKey(), filter), [builder](LayoutObjectRenderProxy& p) {
            if (LayoutObjectView* view = p.GetViewIfNotOrphaned())
                view->BuildContainedObjectViews(false, *builder);
        });
}

void LayoutObjectRenderProxyManager::RestyleObject(const Quarn::KTAbstractKey& objectKey, bool sendAtOnce) {
    // The rebuild comes first, so the walk below also reaches the views it made. It returns early
    // without a document window, a controller or the object; the messages are delivered even then,
    // subject to Deliver's own test.
    RebuildForRestyle(objectKey, nullptr);
    ForEachProxyOfObject(
        [this, sendAtOnce](LayoutObjectRenderProxy& p) {
            // A proxy gets its three messages in this order before the next proxy's turn, unlike
            // the refresh operations that go message by message.
            for (uint64_t message : {kStayCheckMessage, kRestyleMessage, kRedisplayMessage})
                Deliver(p, message, !sendAtOnce);
        },
        nullptr, objectKey);
}

void LayoutObjectRenderProxyManager::RestyleObjectForRecord(const Quarn::KTAbstractKey& objectKey,
                                                            const Quarn::KTAbstractKey& recordKey) {
    // The record filter holds for the enclosing objects too, so their views in other records
    // aren't rebuilt.
    RebuildForRestyle(objectKey, RecordFilter(recordKey));
    ForEachProxyOfObject(
        [this](LayoutObjectRenderProxy& p) {
            for (uint64_t message : {kStayCheckMessage, kRestyleMessage, kRedisplayMessage})
                Deliver(p, message);
        },
        RecordFilter(recordKey), objectKey);
}

std::vector<uint64_t>
LayoutObjectRenderProxyManager::CollectViewIDsOfObject(const Quarn::KTAbstractKey& objectKey,
                                                       const Quarn::KTAbstractKey& recordKey) {
    std::vector<uint64_t> ids;
    // Nothing is delivered; the walk is used to collect. Still, pending view updates run in
    // SnapshotOfObject, so calling this can change the view tree.
    ForEachProxyOfObject([&ids](LayoutObjectRenderProxy& p) { ids.push_back(p.GetViewID()); },
                         RecordFilter(recordKey), objectKey);
    return ids;
}

uint64_t LayoutObjectRenderProxyManager::FindViewIDOfObject(const Quarn::KTAbstractKey& objectKey,
                                                            const Quarn::KTAbstractKey& recordKey) {
    const std::vector<uint64_t> ids = CollectViewIDsOfObject(objectKey, recordKey);
    return ids.empty() ? kNullViewID : ids.back();
}

void LayoutObjectRenderProxyManager::SendMessageToObjectProxies(const Quarn::KTAbstractKey& objectKey,
                                                                uint64_t message) {
    ForEachProxyOfObject([this, message](LayoutObjectRenderProxy& p) { Deliver(p, message, false); }, nullptr,
                         objectKey);
}

void LayoutObjectRenderProxyManager::PostMessageToObjectProxies(const Quarn::KTAbstractKey& objectKey,
                                                                uint64_t message) {
    ForEachProxyOfObject(
        [this, message](LayoutObjectRenderProxy& p) {
            // Posts even where ShouldSendAtOnce would have a message sent. It goes around Deliver
            // and the proxy, so it has to test the suppression itself.
            if (!AreMessagesSuppressed()) IView::PostMessage(p.GetViewID(), nullptr, message, 0);
        },
        nullptr, objectKey);
}

Quarn::DBRecordCursor& LayoutObjectRenderProxyManager::GetRecordCursor() {
    // Made with no row set. LayoutObjectRenderProxy::GetRecordCursor gives it the window's row set
    // and the view's record at each request, so its position is that of the last proxy that asked.
    if (!mRecordCursor) mRecordCursor = new Quarn::DBRecordCursor(nullptr, 0);
    return *mRecordCursor;
}
