/*
 * Gives a layout object's view its text, data, conditional formats, container renderer and boxes,
 * made or fetched when asked for. The getters for text, data and formats go through
 * RefetchIfStale, which runs a fetch, works out the formats that apply and then marks the proxy
 * fetched. A proxy either owns its text buffer or shares the manager's, and a sharing one is stale
 * while the manager names another proxy as the buffer's owner. Invalidation clears the fetched
 * flag and sends messages to the view by its ID. The free functions at the end size, name and load
 * container icons.
 */
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/ContainerRenderer.h"

#include "basekit/ResourceModule.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/RenderProxyTextProxy.h"
#include "layout/render/TextDataFetchRequest.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>

namespace {

// The first serial is 1, so no proxy has serial 0. The manager keys its proxies by this number and
// the shared buffer's owner is told by it, so two proxies must not have the same one.
uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

/// Objects whose text is their own, not a record's.
bool CarriesOwnText(int32_t type) {
    using O = Quarn::LayoutObject;
    return type == O::kTextObject || type == O::kButtonObject || type == O::kPopoverButtonObject ||
           type == O::kTabPanelObject || type == O::kPopoverObject;
}

bool FieldHasOwnBuffer(Quarn::OVFileUser& fileUser, const Quarn::DBFieldSpec& field) {
    Quarn::DBFieldCatalog* fields = field.GetFieldCatalog(fileUser);
    if (!fields) return false;
    return Quarn::DBField(*fields, field.GetFieldKey())
        .HasAnyOfOptions(LayoutObjectRenderProxy::kOwnBufferFieldOption);
}

/// The manager whose shared buffer a fetch is filling now. A fetch may run
/// drawing, and drawing may ask another proxy's text: writing the same buffer
/// then would leave the outer fetch reading the inner one's text.
const LayoutObjectRenderProxyManager* gFillingSharedBuffer = nullptr;

/// What a proxy refused a fetch shows until it is asked again.
const ProxyText kNoText;
const Quarn::DBData kNoData;
const std::vector<int32_t> kNoStyles;

/// The names of resources are at most this long in 8-bit text.
constexpr size_t kMaxIconNameBytes = 256;

} // namespace

LayoutObjectRenderProxy::LayoutObjectRenderProxy(LayoutObjectRenderProxyManager& manager,
                                                 Quarn::OVWindowModel* window, LayoutObjectView& view)
    : mSerial(NextSerial()), mManager(manager), mObjectKey(view.GetLayoutObjectKey()), mWindow(window),
      mViewID(view.ID()) {
    if (!mWindow) return;
    // In layout mode a proxy gets its own buffer whatever its object is, so the object isn't
    // looked up. In the other modes a missing object leaves the proxy on the shared buffer.
    if (mWindow->GetUserMode() == Quarn::DataEntryView::kLayoutMode) {
        mOwnsTextBuffer = true;
        return;
    }
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object) return;
    if (CarriesOwnText(object->GetType()))
        mOwnsTextBuffer = true;
    else if (object->GetType() == Quarn::LayoutObject::kFieldObject)
        mOwnsTextBuffer = FieldHasOwnBuffer(mWindow->GetFileUser(), object->GetFieldSpec());
}

LayoutObjectRenderProxy::~LayoutObjectRenderProxy() = default;

// The proxy keeps the view's ID and no pointer, so a view that has gone gives null here instead of
// a dangling pointer. Callers must test the answer.
LayoutObjectView* LayoutObjectRenderProxy::GetView() const {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mViewID));
}

LayoutObjectView* LayoutObjectRenderProxy::GetViewIfNotOrphaned() const {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(mViewID));
}

Quarn::LayoutObject* LayoutObjectRenderProxy::GetLayoutObject() const {
    Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    return layout ? layout->GetObjectStore().Get(mObjectKey) : nullptr;
}

void LayoutObjectRenderProxy::RequestPortalFollowUp() {
    mPortalFollowUp = true;
    mManager.SetHasPendingPortalUpdates();
}

bool LayoutObjectRenderProxy::IsStale() const {
    if ((mFlags & kFetchedFlag) == 0) return true;
    return !mOwnsTextBuffer && mManager.GetSharedBufferOwner() != mSerial;
}

bool LayoutObjectRenderProxy::RefetchIfStale() {
    if (!IsStale()) return true;
    if (mOwnsTextBuffer) {
        if (mWindow) TextDataFetchRequest(*mWindow, *this).Run();
        CollectConditionalFormats();
        SetFetched(true);
        return true;
    }
    // Refused while a fetch for the same manager is under way. Nothing is marked as fetched, so
    // the proxy stays stale and the next call tries again.
    if (gFillingSharedBuffer == &mManager) return false;
    // Puts the former value back on leaving the function, even by an exception, so that a fetch
    // for one manager may run inside a fetch for another.
    struct Filling {
        const LayoutObjectRenderProxyManager* outer;
        explicit Filling(const LayoutObjectRenderProxyManager& manager) : outer(gFillingSharedBuffer) {
            gFillingSharedBuffer = &manager;
        }
        ~Filling() { gFillingSharedBuffer = outer; }
    } filling(mManager);
    if (mWindow) TextDataFetchRequest(*mWindow, *this).Run();
    // The formats test the data just fetched, so this comes after the fetch and before the proxy
    // counts as fetched.
    CollectConditionalFormats();
    SetFetched(true);
    return true;
}

void LayoutObjectRenderProxy::CollectConditionalFormats() {
    std::vector<int32_t>& applying = GetTextProxy().GetConditionalFormats();
    applying.clear();
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object || !object->HasConditionalFormatting()) return;
    // In find mode a field shows a criterion, which is no value of a record:
    // it is never tested, whatever it reads like.
    if (mWindow && mWindow->GetUserMode() == Quarn::DataEntryView::kFindMode) return;
    // Only a field has a value; other objects test an empty one.
    static const Quarn::DBData kEmpty;
    // The data is read straight from the text proxy. GetDisplayData would call RefetchIfStale
    // again, and the fetched flag isn't set yet at this point.
    const Quarn::DBData& value =
        object->GetType() == Quarn::LayoutObject::kFieldObject ? GetTextProxy().GetData() : kEmpty;
    const std::vector<Quarn::ConditionalFormat>& formats = object->GetConditionalFormats();
    // The stored numbers are positions in the object's list: when the first and third of three
    // formats match, the result is 0, 2.
    for (size_t index = 0; index < formats.size(); ++index)
        if (formats[index].Matches(value)) applying.push_back(static_cast<int32_t>(index));
}

ITextProxy& LayoutObjectRenderProxy::GetTextProxy() {
    if (!mTextProxy) mTextProxy = mManager.MakeTextProxy(*this);
    return *mTextProxy;
}

const ProxyText& LayoutObjectRenderProxy::GetDisplayText(std::vector<int32_t>* styles) {
    if (!RefetchIfStale()) {
        if (styles) styles->clear();
        return kNoText;
    }
    if (styles) *styles = GetTextProxy().GetConditionalFormats();
    return GetTextProxy().GetText();
}

const ProxyText& LayoutObjectRenderProxy::GetDisplayTextAndState(bool& placeholder,
                                                                 std::vector<int32_t>* styles) {
    const ProxyText& text = GetDisplayText(styles);
    // Read after the text, since a fetch made for the text may change the flag.
    placeholder = ShowsPlaceholder();
    return text;
}

const Quarn::DBData& LayoutObjectRenderProxy::GetDisplayData(std::vector<int32_t>* styles) {
    if (!RefetchIfStale()) {
        if (styles) styles->clear();
        return kNoData;
    }
    if (styles) *styles = GetTextProxy().GetConditionalFormats();
    return GetTextProxy().GetData();
}

bool LayoutObjectRenderProxy::IsDisplayDataEmpty() {
    return GetDisplayData().IsEmpty();
}

const std::vector<int32_t>& LayoutObjectRenderProxy::GetConditionalFormatStyles() {
    if (!RefetchIfStale()) return kNoStyles;
    return GetTextProxy().GetConditionalFormats();
}

Quarn::DBData& LayoutObjectRenderProxy::GetScratchData() {
    if (!mScratchData) mScratchData = std::make_unique<Quarn::DBData>();
    return *mScratchData;
}

// The cursor belongs to the manager and is shared by its proxies, so the next proxy to call this
// moves it. Finish with it before asking another proxy for the cursor.
Quarn::DBRecordCursor& LayoutObjectRenderProxy::GetRecordCursor() {
    Quarn::DBRecordCursor& cursor = mManager.GetRecordCursor();
    Quarn::DBRowSet* rows = mWindow ? mWindow->GetRowSet() : nullptr;
    const LayoutObjectView* view = GetView();
    // The row set goes in before the record key is set on the cursor. A failure below takes the
    // row set away again, and the next call puts it back here.
    if (cursor.GetRowSet() != rows) cursor.SetRowSet(rows);
    // A view of a record that is not in the found set reads from no record.
    if (!view || cursor.Set(view->GetRecordKey()).IsError()) cursor.SetRowSet(nullptr);
    return cursor;
}

void LayoutObjectRenderProxy::DeliverMessage(uint64_t message, bool mayPost) {
    // With mayPost the message is posted, unless the manager finds a running script that has
    // frozen its window; then, and without mayPost, it is sent before this returns.
    if (mayPost && !mManager.ShouldSendAtOnce())
        IView::PostMessage(mViewID, nullptr, message, 0);
    else
        IView::SendMessage(mViewID, nullptr, message, 0);
}

void LayoutObjectRenderProxy::ResetContainerRenderer() {
    if (mContainerRenderer) mContainerRenderer->Reset();
}

void LayoutObjectRenderProxy::SetContainerRenderer(std::unique_ptr<ContainerRenderer> renderer) {
    mContainerRenderer = std::move(renderer);
}

ContainerRenderer& LayoutObjectRenderProxy::GetContainerRenderer() {
    if (!mContainerRenderer) mContainerRenderer = std::make_unique<ProContainerRenderer>(this);
    return *mContainerRenderer;
}

std::shared_ptr<StyleImagedBox> LayoutObjectRenderProxy::GetBoxRenderer(
    const Quarn::CoordRect& rect, Quarn::OVStyle::Component component, Quarn::OVStyle::State state,
    const BoxRendererCache::BoxOptions& options, const Quarn::LayoutObject* object) {
    if (!object) object = GetLayoutObject();
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (!object || !layout) return nullptr;
    BoxRendererCache& cache = mManager.GetBoxRendererCache();
    const Quarn::IStyle* style = cache.GetObjectStyle(*layout, *object);
    if (!style) return nullptr;
    bool changed = false;
    std::shared_ptr<StyleImagedBox> box =
        cache.GetForObject(*object, style, component, state, &rect, mWindow, options, &changed);
    if (changed && box)
        if (LayoutObjectView* view = GetView()) view->MapStyleComponent(*box, component, state);
    // The key leaves out the rectangle and the object, so a later request for the same component
    // and state replaces the box kept here, also with null when the cache gave none.
    mBoxes[{component, state.value}] = box;
    return box;
}

// The flag is cleared before the messages go out: if they are sent at once, a view that asks for
// its text while handling them gets a new fetch. Unlike the manager's InvalidateData, this doesn't
// ask whether messages are suppressed.
void LayoutObjectRenderProxy::InvalidateData() {
    ClearFetched();
    ResetContainerRenderer();
    DeliverMessage(LayoutObjectRenderProxyManager::kVisibilityMessage, true);
    DeliverMessage(LayoutObjectRenderProxyManager::kDataChangedMessage, true);
}

void LayoutObjectRenderProxy::InvalidateContents() {
    ClearFetched();
    ResetContainerRenderer();
    DeliverMessage(LayoutObjectRenderProxyManager::kContentsChangedMessage, true);
}

void LayoutObjectRenderProxy::Redisplay() {
    DeliverMessage(LayoutObjectRenderProxyManager::kRedisplayMessage, true);
    DeliverMessage(LayoutObjectRenderProxyManager::kAppearanceDirtyMessage, true);
}

void LayoutObjectRenderProxy::RefreshState() {
    DeliverMessage(LayoutObjectRenderProxyManager::kStayCheckMessage, true);
    DeliverMessage(LayoutObjectRenderProxyManager::kRowHostUpdateMessage, true);
}

bool IsSmallContainerView(const LayoutObjectView& view) {
    return view.GetFrame().height < kSmallContainerViewHeight;
}

int32_t ComputeContainerIconSize(const LayoutObjectView& view) {
    const auto height = static_cast<int32_t>(view.GetFrame().height);
    // A height of 60 is small and gives 28; 40 gives 8, raised to 16. At 64 the large rule starts
    // with 64 - 48 = 16, and 100 gives 52, cut to 48.
    const int32_t size = IsSmallContainerView(view) ? height - 32 : height - 48;
    return std::clamp(size, 16, 48);
}

Quarn::CoordSize ComputeContainerIconExtent(const LayoutObjectView& view) {
    const auto side = static_cast<Quarn::Coord>(ComputeContainerIconSize(view));
    return {side, side};
}

Quarn::unistring ContainerIconName(const Quarn::unistring& name, const LayoutObjectView& view) {
    return name + (IsSmallContainerView(view) ? u"_14x14" : u"_32x32");
}

std::vector<uint8_t> LoadContainerIconImage(const Quarn::unistring& name, const LayoutObjectView& view) {
    // The length limit below counts UTF-8 bytes with the suffix included. Either suffix takes 6,
    // which leaves 250 for the name itself.
    const std::string resourceName = ContainerIconName(name, view).ToUTF8();
    const std::shared_ptr<const Quarn::ResourceModule> module = Quarn::ResourceModule::GetCurrent();
    if (!module || resourceName.size() > kMaxIconNameBytes) return {};
    const std::string* bytes = module->Find(Quarn::ResourceModule::Kind::kImage, resourceName);
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>();
}
