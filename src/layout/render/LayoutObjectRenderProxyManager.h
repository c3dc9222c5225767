#pragma once

#include "basekit/RefCountedObj.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

class BoxRendererCache;
class FieldBitmapCache;
class DSDocWindow;
class IView;
class ITextProxy;
class LayoutObjectRenderProxy;
struct ProxyText;
namespace Quarn {
class DBData;
class DBRecordCursor;
class OVWindowModel;
} // namespace Quarn

/// The per-window registry of the layout-object views' render proxies: the
/// one road by which record-data, style, bounds and state changes reach those
/// views, as numbered view messages addressed by view id. A document window
/// has two: one for browse, find and layout mode and one for preview and
/// printing.
///
/// Proxies are held shared: every walk works on a copy of the entries it
/// visits, and a proxy unregistered while a walk runs (its view was removed by
/// a message and then released by a flush of the auto-release pool) lives on
/// until that walk has finished with it.
class LayoutObjectRenderProxyManager {
public:
    static constexpr uint64_t kNullViewID = 0;
    /// The view messages; what each view does with them is its own handler's.
    static constexpr uint64_t kRestyleMessage = 10000;
    static constexpr uint64_t kRedisplayMessage = 10001;
    static constexpr uint64_t kRecordDataChangedMessage = 10002;
    static constexpr uint64_t kDataChangedMessage = 10003;
    static constexpr uint64_t kBoundsChangedMessage = 10004;
    static constexpr uint64_t kDeferredContentMessage = 10005;
    static constexpr uint64_t kAppearanceDirtyMessage = 10006;
    static constexpr uint64_t kPortalFollowUpMessage = 10007;
    /// Scroll reset: the view takes a new frame and its scroll setting.
    static constexpr uint64_t kNewFrameMessage = 10008;
    static constexpr uint64_t kFieldRedisplayMessage = 10009;
    static constexpr uint64_t kPortalScrollResetMessage = 10010;
    static constexpr uint64_t kPortalRevealMessage = 10011;
    static constexpr uint64_t kRecordScrollResetMessage = 10012;
    static constexpr uint64_t kPressedOnMessage = 10013;
    static constexpr uint64_t kPressedOffMessage = 10014;
    static constexpr uint64_t kRowHostUpdateMessage = 10015;
    static constexpr uint64_t kStayCheckMessage = 10016;
    static constexpr uint64_t kBecameVisibleMessage = 10017;
    static constexpr uint64_t kContentsChangedMessage = 10018;
    static constexpr uint64_t kVisibilityMessage = 10019;
    static constexpr uint64_t kDeferredRemovalMessage = 10020;

    using Filter = std::function<bool(LayoutObjectRenderProxy&)>;
    using Action = std::function<void(LayoutObjectRenderProxy&)>;

    explicit LayoutObjectRenderProxyManager(Quarn::OVWindowModel* window = nullptr);
    virtual ~LayoutObjectRenderProxyManager();
    LayoutObjectRenderProxyManager(const LayoutObjectRenderProxyManager&) = delete;
    LayoutObjectRenderProxyManager& operator=(const LayoutObjectRenderProxyManager&) = delete;

    Quarn::OVWindowModel* GetWindow() const { return mWindow; }
    /// The window as a document window; none for an engine window alone.
    DSDocWindow* GetDocWindow() const;

    // The shared text buffer of the proxies that do not own theirs.
    virtual std::unique_ptr<ITextProxy> MakeTextProxy(LayoutObjectRenderProxy& proxy) = 0;
    virtual Quarn::DBData& GetSharedData() = 0;
    virtual ProxyText& GetSharedText() = 0;
    virtual std::vector<int32_t>& GetSharedConditionalFormats() = 0;
    /// The serial of the proxy whose text the shared buffer holds; 0 at start.
    virtual uint64_t GetSharedBufferOwner() const = 0;
    virtual void SetSharedBufferOwner(uint64_t serial) = 0;

    // The registry. The manager takes the proxy over; unregistering lets it go
    // (a walk still running keeps it until the walk ends). A view's
    // initialisation does
    //     auto* proxy = new LayoutObjectRenderProxy(manager, window, view);
    //     view.SetRenderProxy(proxy);
    //     manager.RegisterProxy(proxy);
    // and its destructor manager.UnregisterProxy(view.GetRenderProxy()).
    void RegisterProxy(LayoutObjectRenderProxy* proxy);
    void UnregisterProxy(LayoutObjectRenderProxy* proxy);
    bool HasProxiesOfObject(const Quarn::KTAbstractKey& objectKey) const;
    /// Brings the window's views up to date, then runs the action on the
    /// object's proxies that the filter accepts, in serial order.
    void ForEachProxyOfObject(const Action& action, const Filter& filter,
                              const Quarn::KTAbstractKey& objectKey);
    /// Every proxy the filter accepts: object-key order, then serial order.
    void ForEachProxy(const Action& action, const Filter& filter);

    /// Delivery ignores the suppression rule while set.
    void SetForceMessages(bool on) { mForceMessages = on; }
    bool GetForceMessages() const { return mForceMessages; }
    /// Set while a page prints: the page's views are its own, so the window's
    /// pending reload holds none of their messages back.
    void SetPrinting(bool on) { mPrinting = on; }
    bool IsPrinting() const { return mPrinting; }
    /// Messages wait while the window must reload its layout or the view
    /// system has messages off, unless forced.
    bool AreMessagesSuppressed() const;
    /// Delivered messages are sent at once while a running script holds the
    /// window frozen; otherwise they are posted.
    bool ShouldSendAtOnce() const;

    // The operations; see each message's number for what the views do.
    bool HasPendingPortalUpdates() const { return mHasPendingPortalUpdates; }
    void SetHasPendingPortalUpdates() { mHasPendingPortalUpdates = true; }
    void FlushPendingPortalUpdates();
    void QueueViewForUpdate(uint64_t viewID) { mQueuedViews.insert(viewID); }
    void SendQueuedViewUpdates();
    /// Drops the built style boxes and marks every field picture for drawing
    /// anew: the views are being rebuilt.
    void PurgeRenderCaches();
    void InvalidateObjectAppearance(const Quarn::KTAbstractKey& objectKey);
    void InvalidateAllAppearances();
    void RedrawObjectViews(const Quarn::KTAbstractKey& objectKey);
    void RefreshSubtreeAndResetScroll(IView* root);
    void RefreshSubtree(IView* root);
    void RepositionAnchoredViews(IView* root);
    void PostSubtreeBoundsChanged(IView* root);
    void RefreshObjectData(const Quarn::KTAbstractKey& objectKey);
    /// As RefreshObjectData, for the views of the object that show the record.
    void RefreshObjectDataForRecord(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey);
    /// The object's views (of the record, when one is given) evaluate their
    /// hide conditions and conditional contents again (10019, 10018).
    void RefreshObjectConditions(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey* recordKey);
    void RefreshAllObjectData();
    void RedisplayAll();
    /// A row was pressed or let go: the browsing views redraw their look for it (10009).
    void RedisplayForRowActivity();
    void RedisplayObjectForRecord(const Quarn::KTAbstractKey& objectKey,
                                  const Quarn::KTAbstractKey& recordKey);
    void RefreshRecordViews(const Quarn::KTAbstractKey& recordKey);
    void RefreshAllViewStates();
    void ResetAllPortalScrolling();
    void ResetRecordPortalScrolling(const Quarn::KTAbstractKey& recordKey);
    void RefreshRecordData(const Quarn::KTAbstractKey& recordKey, bool alsoResetScroll, bool fieldsOnly);
    void NotifyObjectBoundsChanged(const Quarn::KTAbstractKey& objectKey);
    void PostObjectBoundsChanged(const Quarn::KTAbstractKey& objectKey);
    void RevealActivePortalRow(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey);
    void RefreshObjectContentsInRow(const Quarn::KTAbstractKey& objectKey,
                                    const Quarn::KTAbstractKey& recordKey,
                                    const Quarn::KTAbstractKey* portalRowKey);
    void RefreshObjectContentsInRepetition(const Quarn::KTAbstractKey& objectKey, int16_t repetition);
    void RefreshObjectVisibilityInRow(const Quarn::KTAbstractKey& objectKey,
                                      const Quarn::KTAbstractKey& recordKey,
                                      const Quarn::KTAbstractKey* portalRowKey);
    void RestyleObject(const Quarn::KTAbstractKey& objectKey, bool sendAtOnce);
    void RestyleObjectForRecord(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey);
    std::vector<uint64_t> CollectViewIDsOfObject(const Quarn::KTAbstractKey& objectKey,
                                                 const Quarn::KTAbstractKey& recordKey);
    /// The id of the view that shows the object for the record (the last one
    /// when several do); the null view id when there is none.
    uint64_t FindViewIDOfObject(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey);

    /// Sends the message to every proxy of the object at once.
    void SendMessageToObjectProxies(const Quarn::KTAbstractKey& objectKey, uint64_t message);
    /// Posts the message to every proxy of the object for a later pass.
    void PostMessageToObjectProxies(const Quarn::KTAbstractKey& objectKey, uint64_t message);

    /// The cursor that proxies share to reach the records the views show.
    Quarn::DBRecordCursor& GetRecordCursor();

    /// The built style boxes of the window's objects.
    BoxRendererCache& GetBoxRendererCache() { return *mBoxRenderers; }
    /// The finished pictures of the window's field views.
    FieldBitmapCache& GetFieldBitmapCache() { return *mFieldBitmaps; }

private:
    using ProxyRef = std::shared_ptr<LayoutObjectRenderProxy>;

    /// Delivers one message to one proxy's view, unless suppressed by then.
    /// `mayPost` false: sent at once whatever the window's state.
    void Deliver(LayoutObjectRenderProxy& proxy, uint64_t message, bool mayPost = true);
    /// Clears the fetched mark and the container renderer, then 10019 and 10003.
    void InvalidateData(LayoutObjectRenderProxy& proxy);
    void InvalidateContents(LayoutObjectRenderProxy& proxy);
    /// Before a restyle: list and table rows kept for reuse go, and the views
    /// of the object's enclosing objects (then the object's own), those the
    /// filter accepts, build the contained views they still lack.
    void RebuildForRestyle(const Quarn::KTAbstractKey& objectKey, const Filter& filter);
    void RunOnSnapshot(const std::vector<ProxyRef>& snapshot, const Action& action) const;
    std::vector<ProxyRef> SnapshotOfObject(const Quarn::KTAbstractKey& objectKey, const Filter& filter);
    std::vector<ProxyRef> SnapshotOfAll(const Filter& filter) const;
    std::vector<ProxyRef> SnapshotOfSubtree(IView* root) const;
    ProxyRef FindShared(const LayoutObjectRenderProxy* proxy) const;
    Filter RecordFilter(const Quarn::KTAbstractKey& recordKey) const;

    Quarn::OVWindowModel* mWindow{nullptr};
    std::map<Quarn::KTSerialKey<9>, std::map<uint64_t, ProxyRef>> mProxies;
    std::unordered_set<uint64_t> mQueuedViews;
    Quarn::RefCountedObjPtr<Quarn::DBRecordCursor> mRecordCursor;
    bool mHasPendingPortalUpdates{false};
    bool mForceMessages{false};
    bool mPrinting{false};
    std::unique_ptr<BoxRendererCache> mBoxRenderers;
    std::unique_ptr<FieldBitmapCache> mFieldBitmaps;
};
