#include "layout/objects/ProWebViewerView.h"

#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "layout/window/DSDocWindow.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/ExternalLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/ObjectTextStyle.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/ApplyFormat.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IImage.h"
#include "viewkit/TextShaping.h"
#include "web/ContainerWebCache.h"
#include "web/WVStatusBar.h"
#include "web/WebContainerDrop.h"
#include "web/WebViewerSource.h"
#include "webkit/ShortcutFile.h"
#include "win/WinKeyState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using Quarn::CoordRect;
using Quarn::unistring;

namespace {

constexpr double kStatusTextSize = 11;
constexpr double kStatusLineHeight = 15;
constexpr int32_t kScriptWaitMs = 5000;
/// How long a click is given to start a navigation before the page is taken as it is.
constexpr int32_t kClickSettleMs = 400;
/// What a script call answers: a string, any other value, no such function.
constexpr int32_t kScriptOK = 0, kScriptNoFunction = 5, kScriptNoValue = 22;

const Quarn::ExternalLayoutObject* WebViewerObject(const ExternalLayoutObjectView* owner) {
    return owner ? dynamic_cast<const Quarn::ExternalLayoutObject*>(owner->GetLayoutObject()) : nullptr;
}

/// The object's address calculation for the record the owner shows; empty
/// when it has none or it fails.
std::string EvaluateAddress(ExternalLayoutObjectView& owner, const Quarn::ExternalLayoutObject& object) {
    DSDocWindow* window = owner.GetWindow();
    if (!window || object.GetWebAddressCalc().empty()) return {};
    const Quarn::OVLayout* layout = window->GetLayout();
    const Quarn::KTSerialKey<9> tableAlias = layout ? layout->GetTableAliasKey() : Quarn::KTSerialKey<9>(Quarn::KUnknown);
    Quarn::DBCalcFormula formula;
    if (formula.Set(Quarn::DBCalcScan("en", &window->GetFileUser().GetTableAliasCatalog()), object.GetWebAddressCalc(),
                    tableAlias, 0)
            .IsError())
        return {};
    Quarn::DBCalcContext context;
    context.fileUser = &window->GetFileUser();
    context.tableAliasKey = tableAlias;
    context.recordKey = owner.GetRecordID();
    Quarn::DBData result;
    if (formula.Evaluate(context, result).IsError()) return {};
    return result.GetAsText().ToUTF8();
}

using Quarn::OVStyle;

igColor StyleBackground(const Quarn::IStyle* style, const CoordRect& rect, OVStyle::Component component,
                        OVStyle::State state) {
    if (!style) return {1, 1, 1, 0};
    return StyleConverter::ToColor(StyleConverter(rect, style, component, state).GetColor(OVStyle::kBackgroundColor));
}

/// What lies behind a container's page: the object's own fill (a
/// conditional format's first), else the tab panel or portal it lies on,
/// else its part's (the alternate style on even rows where the part takes
/// one), else nothing.
igColor ContainerBackground(ExternalLayoutObjectView& owner, OVStyle::State state) {
    igColor color;
    const CoordRect rect = owner.GetBlockRect();
    if (owner.DrawsComponentBox(OVStyle::kSelf)) {
        if (owner.GetBackgroundColorOverride(OVStyle::kSelf, state, color) && color.alpha > 0) return color;
        color = StyleBackground(owner.GetObjectStyle(), rect, OVStyle::kSelf, state);
        if (color.alpha > 0) return color;
    }
    if (PortalLayoutObjectView* portal = FindEnclosingPortalView(owner.GetParent())) {
        if (portal->GetBackgroundColorOverride(OVStyle::kSelf, portal->GetBlockState(), color)) return color;
        return StyleBackground(portal->GetObjectStyle(), portal->GetBlockRect(), OVStyle::kSelf,
                               portal->GetBlockState());
    }
    for (IView* view = owner.GetParent(); view; view = view->GetParent()) {
        auto* panel = dynamic_cast<TabPanelLayoutObjectView*>(view);
        if (!panel) continue;
        if (panel->GetBackgroundColorOverride(OVStyle::kSelf, panel->GetBlockState(), color)) return color;
        return StyleBackground(panel->GetObjectStyle(), panel->GetBlockRect(), OVStyle::kSelf,
                               panel->GetBlockState());
    }
    DSDocWindow* window = owner.GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    const Quarn::LayoutObject* object = owner.GetLayoutObject();
    LayoutObjectRenderProxyManager* manager = owner.GetRenderProxyManager();
    const int32_t index = layout && object ? layout->FindPart(*object) : -1;
    const Quarn::LayoutPart* part = index >= 0 ? layout->GetPartList().GetPart(index) : nullptr;
    if (part && manager) {
        const PartsView* parts = owner.GetPartsView();
        const bool alternate = parts && parts->IsAltRow(part);
        return StyleBackground(manager->GetBoxRendererCache().GetPartStyleAt(*layout, index, alternate, nullptr),
                               rect, OVStyle::kSelf, OVStyle::kNormal);
    }
    return {1, 1, 1, 0};
}

std::string ColorCSS(const igColor& color) {
    return ContainerWebPage::GetCompatibleCSS(color.red, color.green, color.blue, color.alpha);
}

} // namespace

ProWebViewerView::ProWebViewerView(bool interactiveContainer) : mInteractiveContainer(interactiveContainer) {}

ProWebViewerView::~ProWebViewerView() {
    if (mThumbnailTimer != 0) ReleaseTimer(mThumbnailTimer);
}

void ProWebViewerView::OnTimer(ViewTimerID timer) {
    if (timer != mThumbnailTimer) return ExternalChildView::OnTimer(timer);
    if (ContainerWebPage::IsThumbnailPending()) return;
    ReleaseTimer(mThumbnailTimer);
    mThumbnailTimer = 0;
    // Built afresh: the thumbnail is in the cache now (or failed, and the
    // picture is made at once or shown as a file).
    UpdateContainerPage(true);
}

bool ProWebViewerView::IsInteractive() const {
    if (mInteractiveContainer) return true;
    const Quarn::ExternalLayoutObject* object = WebViewerObject(GetOwner());
    return object && object->HasExternalFlag(Quarn::ExternalLayoutObject::kInteractiveFlag);
}

CoordRect ProWebViewerView::PageRect() const {
    CoordRect area = GetBounds();
    if (mStatus) area.height = std::max(0.0, double(area.height) - mStatus->GetStatusBarHeight(kStatusLineHeight));
    return area;
}

bool ProWebViewerView::EnsurePage() {
    ExternalLayoutObjectView* owner = GetOwner();
    if (!owner || owner->IsLayoutModeWindow()) return false;
    if (!mStatus) {
        if (const Quarn::ExternalLayoutObject* object = WebViewerObject(owner)) {
            // The status text and the lock share one flag; the progress bar has its own.
            const bool text = object->HasExternalFlag(Quarn::ExternalLayoutObject::kShowStatusFlag);
            const bool progress = object->HasExternalFlag(Quarn::ExternalLayoutObject::kShowProgressFlag);
            mStatus = std::make_unique<WVStatusBar>(text, progress, text);
            const ViewID self = ID();
            const auto redraw = [self] {
                if (IView* view = ViewByIDIfExists(self)) view->NeedsDisplay(true);
            };
            mStatus->SetViewLink({[redraw](const unistring&) { redraw(); }, redraw});
        }
    }
    if (mPage) return true;
    const CoordRect area = PageRect();
    mPage = Browser::BrowserPage::Create(int32_t(std::lround(double(area.width))),
                                         int32_t(std::lround(double(area.height))), this);
    if (mPage) mPage->SetScriptsEnabled(true);
    return mPage != nullptr;
}

void ProWebViewerView::UpdateContainerPage(bool reload) {
    ExternalLayoutObjectView* owner = GetOwner();
    LayoutObjectRenderProxy* proxy = owner ? owner->GetRenderProxy() : nullptr;
    DSDocWindow* window = owner ? owner->GetWindow() : nullptr;
    if (!proxy || !window || !EnsurePage()) {
        NeedsDisplay(true);
        return;
    }
    ContainerWebPage::ViewFacts facts;
    const CoordRect bounds = GetBounds();
    facts.content = {0, 0, bounds.width, bounds.height};
    facts.contentWidth = double(bounds.width);
    facts.graphicFormat = uint16_t(Quarn::ApplyFormat::kReduce);
    facts.smallView = IsSmallContainerView(*owner);
    facts.iconSize = ComputeContainerIconSize(*owner);
    facts.iconExtent = int32_t(double(ComputeContainerIconExtent(*owner).width));
    facts.databaseFolder = window->GetFileUser().GetPath().GetParent();
    const ExternalLayoutObjectView* view = owner;
    facts.namedIcon = [view](const std::string& name) {
        return LoadContainerIconImage(unistring::FromUTF8(name), *view);
    };
    if (const Quarn::LayoutObject* object = owner->GetLayoutObject();
        object && Quarn::AllowPlaceholderText(*window, *object))
        facts.placeholder = Quarn::GetPlaceholderText(*object);
    const Quarn::DBData& value = proxy->GetDisplayData();
    // The page takes the object's look: its text in the state the field
    // shows (its placeholder's while the placeholder stands for an empty
    // value), over what lies behind it.
    const bool placeholder = value.IsEmpty() && !facts.placeholder.empty() && !facts.content.IsEmpty();
    const std::shared_ptr<LayoutObjectBehavior>& behavior = owner->GetBehavior();
    if (behavior) behavior->SetState(OVStyle::kPlaceholder, placeholder);
    const ObjectTextStyle text = owner->GetTextStyle(placeholder ? OVStyle::kPlaceholder : OVStyle::kNormal);
    facts.textCss = ContainerWebPage::GetContainerTextCss(text.characters.size, text.characters.fontName,
                                                          ColorCSS(text.characters.color));
    igTextSpan span;
    span.family = text.characters.fontName;
    span.size = text.characters.size;
    const igFontMetrics metrics = igGetFontMetrics(span);
    facts.textLineHeight = int32_t(std::ceil(metrics.ascent + metrics.descent));
    facts.backgroundColor = ColorCSS(ContainerBackground(*owner, owner->GetBlockState()));
    if (behavior) (void)behavior->GetHelpText(0, 0, facts.tooltip);
    // A fresh build for new data; otherwise the page shown, restyled.
    const unistring previous = reload ? unistring() : unistring::FromUTF8(mSource);
    const std::string page =
        ContainerWebPage::BuildContainerWebPage(facts, value, previous, mCacheItem, mContainerAttributes).ToUTF8();
    constexpr double kThumbnailLookSeconds = 0.2;
    if (mContainerAttributes.thumbnailPending && mThumbnailTimer == 0)
        mThumbnailTimer = AcquireTimer(kThumbnailLookSeconds);
    // The same page is not loaded again: a fresh build for the same record
    // changes nothing that is shown.
    if (page == mSource) return;
    mSource = page;
    LoadContainerPage();
}

void ProWebViewerView::LoadContainerPage() {
    const CoordRect area = PageRect();
    mPage->SetSize(int32_t(std::lround(double(area.width))), int32_t(std::lround(double(area.height))));
    mPage->Stop();
    static constexpr std::string_view kDataPrefix = "data:,";
    if (mSource.rfind(kDataPrefix, 0) == 0) {
        // The page is handed over as a local document, so that the files it
        // shows (the cache folder's, a referenced file) may load: a page at a
        // "data:" address may load none. The text is kept as built.
        const std::string html = mSource.substr(kDataPrefix.size());
        mPage->LoadBytes(std::vector<uint8_t>(html.begin(), html.end()), "text/html", "UTF-8", "file:///");
    } else {
        mPage->LoadAddress(mSource.empty() ? std::string("about:blank") : mSource);
    }
    SettleAndCapture();
}

void ProWebViewerView::OnShellFilesDropped(const std::vector<unistring>& paths, Quarn::CoordPoint) {
    // The first file only: a viewer shows one page, a container holds one file.
    // In layout mode the object shows no page and its field is not entered.
    ExternalLayoutObjectView* owner = GetOwner();
    if (paths.empty() || !owner || owner->IsLayoutModeWindow()) return;
    const unistring& path = paths.front();
    const std::string text = path.ToUTF8();
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".url") == 0) {
        const std::string address = Browser::ReadShortcutAddress(text);
        NavigateToURL(address.empty() ? ContainerWebCache::FileAddress(text) : address);
        return;
    }
    DSDocWindow* window = owner->GetWindow();
    if (!mInteractiveContainer || !window) {
        NavigateToURL(ContainerWebCache::FileAddress(text));
        return;
    }
    // The container's own content dragged back in, or a folder, stores nothing.
    if (!WebContainerDrop::IsStorableDrop(path)) return;
    const Quarn::LayoutObject* object = owner->GetLayoutObject();
    if (!object) return;
    const ViewID self = ID();
    // Another record's row (a list's, a portal's related record) takes the
    // file as a drop on its field would: written into that record at once,
    // the current record left as it is.
    LayoutObjectView& view = *owner;
    const Quarn::DBFieldSpec field = object->GetFieldSpec();
    const auto writeOther = [window, &view, object, field](const Quarn::DBData& value) {
        return ProDropTargetSupport::WriteDroppedData(*window, view, value, field, *object);
    };
    const bool currentRecord = window->GetCursor() && window->GetCursor()->GetRowKey() == owner->GetRecordID() &&
                               !owner->IsInPortalRow();
    const Quarn::DBError error = WebContainerDrop::InsertFileIntoWebContainer(
        *window, field, owner->GetObjectKey(), owner->GetRecordID(), Quarn::UniversalPath::FromPlatform(text),
        currentRecord ? std::function<Quarn::DBError(const Quarn::DBData&)>() : writeOther);
    if (!currentRecord) {
        // Every view shows the records anew; the user hears of a refusal.
        (void)ProDropTargetSupport::EndDrop(*window, error);
        if (error.IsError()) return;
    } else if (error.IsError()) {
        ReportError(error);
        return;
    }
    // Showing the records anew may have built the rows again without this view.
    if (!ViewByIDIfExists(self)) return;
    // The field's new content is shown at once: read afresh, not as fetched before.
    if (LayoutObjectRenderProxy* proxy = owner->GetRenderProxy()) proxy->ClearFetched();
    mSource.clear();
    UpdateContainerPage(true);
}

void ProWebViewerView::Update(bool reload) {
    if (mInteractiveContainer) {
        UpdateContainerPage(reload);
        return;
    }
    ExternalLayoutObjectView* owner = GetOwner();
    const Quarn::ExternalLayoutObject* object = WebViewerObject(owner);
    if (!owner || !object || !EnsurePage()) {
        NeedsDisplay(true);
        return;
    }
    const std::string source = EvaluateAddress(*owner, *object);
    if (!reload && source == mSource) return;
    mSource = source;
    NavigateToURL(source.empty() ? std::string("about:blank") : source);
}

void ProWebViewerView::NavigateToURL(const std::string& address) {
    if (!EnsurePage()) return;
    const CoordRect area = PageRect();
    mPage->SetSize(int32_t(std::lround(double(area.width))), int32_t(std::lround(double(area.height))));
    mPage->Stop();
    if (mStatus) {
        mStatus->SetStatusProgress(0);
        mStatus->SetStatusMessage(WebViewerSource::LoadingMessage(address, mSource, mInteractiveContainer));
    }
    mPage->LoadAddress(WebViewerSource::AddressForControl(address));
    SettleAndCapture();
}

namespace {

// The visible text nodes of the page, one a line: left, top and height in the
// page's pixels, then the text, tab-separated (the text's own tabs and line
// ends become spaces).
constexpr const char* kTextRunsScript = R"(
const lines = [];
const walker = document.createTreeWalker(document.body || document.documentElement, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.replace(/\s+/g, ' ').trim();
    if (!text) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    const box = range.getBoundingClientRect();
    if (box.width <= 0 || box.bottom <= 0 || box.top >= innerHeight || box.right <= 0 || box.left >= innerWidth) continue;
    lines.push([box.left, box.top, box.height, text].join('\t'));
}
return lines.join('\n');
)";

} // namespace

void ProWebViewerView::SettleAndCapture() {
    if (!mPage) return;
    mPage->WaitForLoad(kLoadWaitMs);
    Browser::Snapshot shot;
    if (mPage->TakeSnapshot(shot, kLoadWaitMs)) mShot = std::move(shot);
    mTextRuns.clear();
    const Browser::ScriptResult runs = mPage->RunOwnScript(kTextRunsScript, kScriptWaitMs);
    if (runs.kind == Browser::ScriptResult::kString) {
        size_t start = 0;
        while (start < runs.text.size()) {
            size_t end = runs.text.find('\n', start);
            if (end == std::string::npos) end = runs.text.size();
            const std::string line = runs.text.substr(start, end - start);
            start = end + 1;
            TextRun run;
            size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1),
                   c = b == std::string::npos ? b : line.find('\t', b + 1);
            if (c == std::string::npos) continue;
            run.left = std::atof(line.substr(0, a).c_str());
            run.top = std::atof(line.substr(a + 1, b - a - 1).c_str());
            run.height = std::atof(line.substr(b + 1, c - b - 1).c_str());
            run.text = unistring::FromUTF8(line.substr(c + 1));
            mTextRuns.push_back(std::move(run));
        }
    }
    NeedsDisplay(true);
}

bool ProWebViewerView::GoBack() {
    if (!mPage || !mPage->GoBack()) return false;
    SettleAndCapture();
    return true;
}

bool ProWebViewerView::GoForward() {
    if (!mPage || !mPage->GoForward()) return false;
    SettleAndCapture();
    return true;
}

void ProWebViewerView::Reload() {
    if (!mPage) return;
    mPage->Reload();
    SettleAndCapture();
}

std::string ProWebViewerView::GetCurrentAddress() const {
    if (!mPage) return {};
    const std::string address = mPage->GetAddress();
    // A viewer whose address came out empty shows a blank page: it has none.
    std::string lower = address;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "http:///" || lower == "about:blank" ? std::string() : address;
}

bool ProWebViewerView::GetPageSource(unistring& text) {
    text.clear();
    if (!mPage || mPage->IsLoading() || GetCurrentAddress().empty()) return false;
    std::vector<uint8_t> bytes;
    std::string mime;
    if (!mPage->GetMainResource(bytes, mime, kScriptWaitMs)) return false;
    const Browser::ScriptResult charset = mPage->RunOwnScript("return document.characterSet;", kScriptWaitMs);
    std::string name = charset.kind == Browser::ScriptResult::kString ? charset.text : std::string();
    // The page names its set in any case; the table's names are lower-case.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return WebViewerSource::DecodePageBytes(bytes.data(), bytes.size(), name, text);
}

int32_t ProWebViewerView::CallJavaScriptFunction(const std::string& name, const std::vector<std::string>& values,
                                                 unistring& out) {
    if (!mPage) return kScriptNoFunction;
    const Browser::ScriptResult result = mPage->CallFunction(name, values, kScriptWaitMs);
    switch (result.kind) {
    case Browser::ScriptResult::kString:
        out = unistring::FromUTF8(result.text);
        return kScriptOK;
    case Browser::ScriptResult::kNoFunction:
    case Browser::ScriptResult::kFailed:
        return kScriptNoFunction;
    default:
        return kScriptNoValue;
    }
}

void ProWebViewerView::SetZoom(double zoom) {
    if (!mPage) return;
    mPage->SetZoom(zoom);
    char css[40];
    std::snprintf(css, sizeof css, "BODY{Zoom:%d%%}", int(std::lround(zoom * 100)));
    mPage->SetStyleSheet(css);
}

void ProWebViewerView::CopyCurrentAddress(Quarn::DBData& out) {
    out.Clear();
    const std::string address = GetCurrentAddress();
    if (!address.empty()) (void)out.SetAsText(unistring::FromUTF8(address));
}

void ProWebViewerView::CopyPageContent(Quarn::DBData& out) {
    out.Clear();
    unistring text;
    if (GetPageSource(text)) (void)out.SetAsText(text);
}

IView* ProWebViewerView::HitTest(Quarn::CoordPoint point) {
    if (!mPage || !IsInteractive() || !GetBounds().Contains(point)) return nullptr;
    ExternalLayoutObjectView* owner = GetOwner();
    if (!owner || owner->IsLayoutModeWindow()) return nullptr;
    return this;
}

WebViewerInput::State ProWebViewerView::InputState() const {
    WebViewerInput::State state;
    ExternalLayoutObjectView* owner = GetOwner();
    const Quarn::LayoutObject* object = owner ? owner->GetLayoutObject() : nullptr;
    DSDocWindow* window = owner ? owner->GetWindow() : nullptr;
    state.viewExists = owner != nullptr;
    state.hostExists = mPage != nullptr;
    state.interactive = IsInteractive();
    state.button = object && object->IsButton();
    state.activeDocWindow = !window || window->IsValidActiveDocWindow();
    // The page's own menu is offered to accounts that may change layouts.
    const auto* docWindow = dynamic_cast<const OVDocWindow*>(window);
    state.contextMenusAllowed = docWindow && object && docWindow->GetELOOpenParameters(*object).designAccess;
    const std::shared_ptr<LayoutObjectBehavior>& behavior = owner ? owner->GetBehavior() : nullptr;
    state.focused = behavior && behavior->IsActiveObject(false);
    return state;
}

bool ProWebViewerView::OnMouseDown(const ViewEvent& event) {
    WebViewerInput::Input input;
    if (event.button == ViewEvent::kBackButton || event.button == ViewEvent::kForwardButton) {
        input.message = WebViewerInput::Message::XButtonUp;
        input.xbutton = event.button == ViewEvent::kBackButton ? 1 : 2;
    }
    else if (event.button == ViewEvent::kLeftButton || event.button == ViewEvent::kRightButton)
        input.message = event.button == ViewEvent::kLeftButton ? WebViewerInput::Message::LeftDown
                                                               : WebViewerInput::Message::RightDown;
    else
        return true;
    switch (WebViewerInput::Filter(InputState(), input).route) {
    case WebViewerInput::Route::Layout:
        // Not handled here: the owner enters the object and hands the click on.
        return false;
    case WebViewerInput::Route::Swallow:
        return true;
    default:
        // The entered object stays entered; the page takes the click.
        return ReceiveClick(event);
    }
}

bool ProWebViewerView::OnKeyDown(const ViewEvent& event) {
    WebViewerInput::Input input;
    input.message = WebViewerInput::Message::KeyDown;
    input.key = event.virtualKey;
    input.ctrl = (event.modifiers & ViewEvent::kControl) != 0;
    input.shift = (event.modifiers & ViewEvent::kShift) != 0;
    input.alt = (event.modifiers & ViewEvent::kAlt) != 0;
    const WebViewerInput::State state = InputState();
    if (!state.focused) ReleaseFocus();
    if (!mPage || WebViewerInput::Filter(state, input).route != WebViewerInput::Route::Page) {
        // The document window's own handling (its keys, F1's help) takes it
        // on the way up.
        return false;
    }
    if (!mPage->SendVirtualKey(event.virtualKey, event.character, input.ctrl, input.shift, input.alt)) return false;
    SettleAndCapture();
    return true;
}

bool ProWebViewerView::TakeFocus() {
    if (!mPage || !IsInteractive()) return false;
    SetKeyboardCapture();
    return true;
}

void ProWebViewerView::ReleaseFocus() {
    if (GetKeyboardCapture() == this) ReleaseKeyboardCapture();
}

bool ProWebViewerView::ReceiveClick(const ViewEvent& event) {
    if (!mPage || !IsInteractive()) return false;
    if (event.button == ViewEvent::kBackButton) return GoBack();
    if (event.button == ViewEvent::kForwardButton) return GoForward();
    const CoordRect area = PageRect();
    if (!area.Contains(event.location)) return true;
    const std::string before = mPage->GetAddress();
    mPage->SendClick(int32_t(double(event.location.x) - double(area.x)), int32_t(double(event.location.y) - double(area.y)),
                     event.button == ViewEvent::kRightButton ? 3 : 1);
    // A followed link starts its load (or changes the address) shortly after.
    mPendingLinkAddress.clear();
    Browser::Pump(kClickSettleMs, [&] {
        return mPage->IsLoading() || mPage->GetAddress() != before || !mPendingLinkAddress.empty();
    });
    SettleAndCapture();
    if (const std::string link = std::exchange(mPendingLinkAddress, {}); !link.empty())
        (void)HandleLocalFileNavigation(link);
    return true;
}

void ProWebViewerView::OnLoadEvent(Browser::LoadEvent event, const std::string& address) {
    if (!mStatus) return;
    if (event == Browser::LoadEvent::kStarted || event == Browser::LoadEvent::kRedirected) {
        // The viewer's own address is told as the calculation gave it, not
        // as it was encoded for the control.
        const std::string& told = address == WebViewerSource::AddressForControl(mSource) ? mSource : address;
        mStatus->SetStatusMessage(WebViewerSource::LoadingMessage(told, mSource, mInteractiveContainer));
    }
    else if (event == Browser::LoadEvent::kFinished)
        mStatus->SetStatusSecure(mPage && mPage->IsSecure());
}

void ProWebViewerView::OnProgress(double fraction) {
    if (mStatus) mStatus->SetStatusProgress(fraction >= 1 ? 0 : fraction);
}

bool ProWebViewerView::OnNavigate(const std::string& address, bool link) {
    // Handled once the click that followed the link is over, not inside the
    // engine's own decision.
    if (mInteractiveContainer && link) mPendingLinkAddress = address;
    // The links of an interactive container's own page stay on it.
    return !(link && mInteractiveContainer);
}

int32_t ProWebViewerView::HandleLocalFileNavigation(const std::string& address) {
    constexpr int32_t kNotThisCase = 3;
    constexpr int kControlKey = 0x11;
    if (!mInteractiveContainer || GetKeyState(kControlKey) >= 0) return kNotThisCase;
    // A page of its own kind is a page to show, not a file to store.
    std::string path = address.substr(0, address.find_first_of("?#"));
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kNotThisCase;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "htm" || extension == "html" || extension == "asp") return kNotThisCase;
    Quarn::UniversalPath file;
    if (Quarn::DBError error = WebContainerDrop::ResolveLocalFile(address, file); error.IsError()) {
        // Another machine's address is never fetched; a local file too large is said.
        if (error.GetError() == WebContainerDrop::kFileTooLarge) ReportError(error);
        return error.GetError();
    }
    OnShellFilesDropped({Quarn::unistring::FromUTF8(file.GetPlatformFormat())}, {});
    return 0;
}

bool ProWebViewerView::OnScriptDialog(const std::string& /*message*/) {
    // A page's script speaks to nobody: its questions are answered no.
    return false;
}

void ProWebViewerView::DrawGlobe(IGraphics& graphics, const CoordRect& area) const {
    const double side = std::min(double(area.width), double(area.height)) * 0.5;
    if (side < 8) return;
    const double cx = double(area.x) + double(area.width) / 2, cy = double(area.y) + double(area.height) / 2;
    const CoordRect globe{cx - side / 2, cy - side / 2, side, side};
    graphics.SaveState();
    graphics.SetFillColor({0.86f, 0.91f, 0.97f, 1});
    graphics.BeginPath();
    graphics.AddEllipseInRect(globe);
    graphics.FillPath();
    graphics.SetStrokeColor({0.35f, 0.5f, 0.7f, 1});
    graphics.SetStrokeWidth(std::max(1.0, side / 40));
    graphics.BeginPath();
    graphics.AddEllipseInRect(globe);
    // Two meridians and the equator with two parallels.
    graphics.AddEllipseInRect({cx - side / 4, cy - side / 2, side / 2, side});
    graphics.MoveToPoint({cx, cy - side / 2});
    graphics.AddLineToPoint({cx, cy + side / 2});
    graphics.MoveToPoint({cx - side / 2, cy});
    graphics.AddLineToPoint({cx + side / 2, cy});
    for (const double at : {-0.3, 0.3}) {
        const double y = cy + side * at;
        const double half = std::sqrt(0.25 - at * at) * side;
        graphics.MoveToPoint({cx - half, y});
        graphics.AddLineToPoint({cx + half, y});
    }
    graphics.StrokePath();
    graphics.RestoreState();
}

void ProWebViewerView::DrawView(IGraphics& graphics, const CoordRect&) {
    const CoordRect bounds = GetBounds();
    const CoordRect area = PageRect();
    graphics.SaveState();
    graphics.ClipToRect(bounds);
    if (mPage && !mShot.pixels.empty()) {
        // The words first, covered by the picture of the page.
        for (const TextRun& run : mTextRuns) {
            igFontSpec font;
            font.size = std::clamp(run.height * 0.8, 4.0, 72.0);
            graphics.DrawStyledText(run.text, {double(area.x) + run.left, double(area.y) + run.top + font.size},
                                    font, {0, 0, 0, 1});
        }
        if (IImage::Ptr image = IImage::CreateWithSize(mShot.width, mShot.height)) {
            std::memcpy(image->GetBits(), mShot.pixels.data(), mShot.pixels.size() * sizeof(uint32_t));
            graphics.DrawImage(image.get(), {area.x, area.y, double(mShot.width), double(mShot.height)});
        }
    } else {
        DrawGlobe(graphics, area);
    }
    if (mStatus && mPage) {
        const igColor ink{0.2f, 0.2f, 0.2f, 1};
        mStatus->DrawStatusBar(graphics, bounds, kStatusLineHeight, {0.6f, 0.6f, 0.6f, 1}, ink, nullptr);
        const WVStatusBar::Layout layout = mStatus->ComputeLayout(bounds, kStatusLineHeight);
        if (mStatus->ShowsText() && !mStatus->GetMessage().empty()) {
            graphics.SaveState();
            graphics.ClipToRect(layout.text);
            igFontSpec font;
            font.size = kStatusTextSize;
            graphics.DrawStyledText(mStatus->GetMessage(), {layout.text.x, layout.text.y + kStatusTextSize}, font, ink);
            graphics.RestoreState();
        }
    }
    graphics.RestoreState();
}

ExternalChildView* ProWebViewerChildFactory::CreateWebViewerChild(ExternalLayoutObjectView& owner) {
    // Where no page can be rendered a container keeps the placeholder.
    if (owner.IsInteractiveContainerObject()) return Browser::Available() ? new ProWebViewerView(true) : nullptr;
    return new ProWebViewerView;
}
