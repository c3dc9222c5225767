#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/KTKey.h"
#include "layout/render/BoxRendererCache.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class ContainerRenderer;
class ITextProxy;
class LayoutObjectRenderProxyManager;
class LayoutObjectView;
struct ProxyText;
namespace Quarn {
class DBData;
class DBRecordCursor;
class LayoutObject;
class OVWindowModel;
} // namespace Quarn

/// The link between one layout-object view and what it shows: the text and
/// data of its object for the view's record, fetched lazily and kept until a
/// view message marks it stale or another proxy used the window's shared text
/// buffer; and the road by which the manager's messages reach the view.
class LayoutObjectRenderProxy {
public:
    /// Flag bits.
    static constexpr uint32_t kFetchedFlag = 0x2;
    static constexpr uint32_t kPlaceholderFlag = 0x8;
    /// Field option bit that gives a field object its own text buffer.
    static constexpr uint32_t kOwnBufferFieldOption = 0x20000;

    LayoutObjectRenderProxy(LayoutObjectRenderProxyManager& manager, Quarn::OVWindowModel* window,
                            LayoutObjectView& view);
    virtual ~LayoutObjectRenderProxy();
    LayoutObjectRenderProxy(const LayoutObjectRenderProxy&) = delete;
    LayoutObjectRenderProxy& operator=(const LayoutObjectRenderProxy&) = delete;

    uint64_t GetSerial() const { return mSerial; }
    LayoutObjectRenderProxyManager& GetManager() const { return mManager; }
    Quarn::OVWindowModel* GetWindow() const { return mWindow; }
    const Quarn::KTSerialKey<9>& GetObjectKey() const { return mObjectKey; }
    uint64_t GetViewID() const { return mViewID; }
    /// The view, while it lives.
    LayoutObjectView* GetView() const;
    /// The view, while it lives inside a window's view tree.
    LayoutObjectView* GetViewIfNotOrphaned() const;
    /// The object in the window's layout; none when it was deleted.
    Quarn::LayoutObject* GetLayoutObject() const;

    bool OwnsTextBuffer() const { return mOwnsTextBuffer; }
    bool GetPortalFollowUp() const { return mPortalFollowUp; }
    /// A portal view asks for the follow-up message; the manager remembers it has one to send.
    void RequestPortalFollowUp();
    void ClearPortalFollowUp() { mPortalFollowUp = false; }

    uint32_t GetFlags() const { return mFlags; }
    void SetFetched(bool on) { SetFlag(kFetchedFlag, on); }
    void SetShowsPlaceholder(bool on) { SetFlag(kPlaceholderFlag, on); }
    bool ShowsPlaceholder() const { return (mFlags & kPlaceholderFlag) != 0; }

    /// Not fetched, or the shared buffer holds another proxy's text.
    bool IsStale() const;
    /// Fetches when stale; a failed fetch counts as fetched all the same, so
    /// that a failing field is not read again until it is invalidated. False
    /// when the shared buffer is being filled by another fetch under this one
    /// (drawing run from inside a fetch): the proxy then stays stale.
    bool RefetchIfStale();
    const ProxyText& GetDisplayText(std::vector<int32_t>* styles = nullptr);
    const ProxyText& GetDisplayTextAndState(bool& placeholder, std::vector<int32_t>* styles = nullptr);
    const Quarn::DBData& GetDisplayData(std::vector<int32_t>* styles = nullptr);
    bool IsDisplayDataEmpty();
    /// The indexes of the object's conditional formats that apply to the current value.
    const std::vector<int32_t>& GetConditionalFormatStyles();

    /// The proxy's text proxy, made on first use by the manager.
    ITextProxy& GetTextProxy();
    Quarn::DBData& GetScratchData();
    /// The cursor on the record the view shows.
    Quarn::DBRecordCursor& GetRecordCursor();

    /// Sent at once unless `mayPost`, in which case the manager's delivery
    /// rule chooses.
    void DeliverMessage(uint64_t message, bool mayPost);
    void ClearFetched() { SetFetched(false); }
    /// Drops what the container renderer made for the old data.
    void ResetContainerRenderer();
    /// The renderer of a container field or graphic, made on first use.
    ContainerRenderer& GetContainerRenderer();
    /// A window that draws containers its own way gives the proxy its renderer.
    void SetContainerRenderer(std::unique_ptr<ContainerRenderer> renderer);
    /// The object's box for the component and state at the rectangle, from the
    /// window's box cache (`object` none: the proxy's own). When a new box was
    /// built, the view adjusts it (MapStyleComponent). None when no style
    /// applies to the object. The proxy keeps the box it answered, so that the
    /// view may draw with it after the cache let it go.
    std::shared_ptr<StyleImagedBox> GetBoxRenderer(const Quarn::CoordRect& rect,
                                                   Quarn::OVStyle::Component component,
                                                   Quarn::OVStyle::State state,
                                                   const BoxRendererCache::BoxOptions& options,
                                                   const Quarn::LayoutObject* object = nullptr);

    /// The proxy's own deliveries, outside the manager's operations.
    void InvalidateData();
    void InvalidateContents();
    void Redisplay();
    void RefreshState();

private:
    /// The indexes of the object's conditional formats that hold for the
    /// value just fetched, in the object's order.
    void CollectConditionalFormats();
    void SetFlag(uint32_t bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }

    uint64_t mSerial;
    LayoutObjectRenderProxyManager& mManager;
    Quarn::KTSerialKey<9> mObjectKey;
    Quarn::OVWindowModel* mWindow;
    uint64_t mViewID;
    bool mOwnsTextBuffer{false};
    bool mPortalFollowUp{false};
    uint32_t mFlags{0};
    std::unique_ptr<ITextProxy> mTextProxy;
    std::unique_ptr<ContainerRenderer> mContainerRenderer;
    std::unique_ptr<Quarn::DBData> mScratchData;
    std::map<std::pair<int32_t, int32_t>, std::shared_ptr<StyleImagedBox>> mBoxes;
};

// Container icons of the interactive container page.
/// Views lower than this take the small icons.
constexpr Quarn::Coord kSmallContainerViewHeight = 64;
bool IsSmallContainerView(const LayoutObjectView& view);
/// The side of the square icon: the height less 32 (small views) or 48, kept to 16..48.
int32_t ComputeContainerIconSize(const LayoutObjectView& view);
Quarn::CoordSize ComputeContainerIconExtent(const LayoutObjectView& view);
/// The name with "_14x14" for small views, else "_32x32".
Quarn::unistring ContainerIconName(const Quarn::unistring& name, const LayoutObjectView& view);
/// The icon's bytes from the resource module; empty when it has none or the
/// name is longer than the module's names may be.
std::vector<uint8_t> LoadContainerIconImage(const Quarn::unistring& name, const LayoutObjectView& view);
