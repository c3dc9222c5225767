#pragma once

#include "docwindow/host/IShellDropTarget.h"
#include "layout/objects/ExternalChildView.h"
#include "web/ContainerWebPage.h"
#include "web/WebViewerInputFilter.h"
#include "webkit/BrowserPage.h"

#include <memory>
#include <string>

class WVStatusBar;

/// The child that shows a web viewer's page: the browser control renders the
/// page off screen and this view draws its picture over the object's content
/// box, the status bar along its bottom when the object shows one. The page's
/// address is the object's calculation for the record the view shows. Clicks
/// on an interactive viewer reach the page; in layout mode, and where no page
/// can be rendered, the view shows the globe of web viewers.
class ProWebViewerView : public ExternalChildView, public Browser::PageListener, public IShellDropTarget {
public:
    /// `interactiveContainer`: the view shows its owner's container field as
    /// a page of its own making rather than a page at an address.
    explicit ProWebViewerView(bool interactiveContainer = false);
    ~ProWebViewerView() override;

    void Update(bool reload) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }
    IView* HitTest(Quarn::CoordPoint point) override;
    /// Input goes where the viewer's filter says: a click on a viewer not
    /// yet entered goes on to the layout, which enters the object and then
    /// hands the click back; keys reach the page only while it is entered.
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnKeyDown(const ViewEvent& event) override;
    bool ReceiveClick(const ViewEvent& event) override;
    bool TakeFocus() override;
    void ReleaseFocus() override;
    void CopyCurrentAddress(Quarn::DBData& out) override;
    void CopyPageContent(Quarn::DBData& out) override;

    /// Files dropped from the desktop: a shortcut file opens its address; a
    /// plain viewer opens the first file; an interactive container stores
    /// it in its field (not the cache's own files, not a folder).
    void OnShellFilesDropped(const std::vector<Quarn::unistring>& paths, Quarn::CoordPoint point) override;

    /// A link of an interactive container's page followed with Ctrl held to
    /// a local file that is no page: the file is stored as if dropped. 3 when
    /// this is not the case; the file's refusal (ResolveLocalFile) otherwise.
    int32_t HandleLocalFileNavigation(const std::string& address);

    /// Navigation the program asks for (script steps, run scripts): each
    /// waits a bounded time for the page and takes its picture.
    void NavigateToURL(const std::string& address);
    bool GoBack();
    bool GoForward();
    void Reload();
    /// The page's source text decoded by its character set; false with
    /// nothing loaded.
    bool GetPageSource(Quarn::unistring& text);
    /// Calls the page's function with the values: 0 and the text for a
    /// string, 22 (nothing set) for any other value, 5 for no function.
    int32_t CallJavaScriptFunction(const std::string& name, const std::vector<std::string>& values,
                                   Quarn::unistring& out);
    void SetZoom(double zoom);
    const std::string& GetSource() const { return mSource; }
    std::string GetCurrentAddress() const;
    WVStatusBar* GetStatusBar() const { return mStatus.get(); }
    bool HasPage() const { return mPage != nullptr; }

    // What the page tells.
    void OnLoadEvent(Browser::LoadEvent event, const std::string& address) override;
    void OnProgress(double fraction) override;
    bool OnNavigate(const std::string& address, bool link) override;
    bool OnScriptDialog(const std::string& message) override;
    /// While the container's thumbnail is being made: its page is built
    /// again once it is done.
    void OnTimer(ViewTimerID timer) override;

    /// How long a page may take to load before it is shown as it is.
    static constexpr int32_t kLoadWaitMs = 15000;

private:
    bool EnsurePage();
    /// The container's page for the record, loaded when it differs from the one shown.
    void UpdateContainerPage(bool reload);
    void LoadContainerPage();
    void SettleAndCapture();
    Quarn::CoordRect PageRect() const;
    bool IsInteractive() const;
    WebViewerInput::State InputState() const;
    void DrawGlobe(IGraphics& graphics, const Quarn::CoordRect& area) const;

    std::unique_ptr<Browser::BrowserPage> mPage;
    std::unique_ptr<WVStatusBar> mStatus;
    Browser::Snapshot mShot;
    /// The page's visible words where they stand, taken with the picture:
    /// drawn under it, so that paper and PDF carry the page's text.
    struct TextRun {
        Quarn::unistring text;
        double left{0}, top{0}, height{0};
    };
    std::vector<TextRun> mTextRuns;
    std::string mSource;
    bool mInteractiveContainer{false};
    /// A link of the container's page that its click followed, cancelled.
    std::string mPendingLinkAddress;
    /// What the container's page shows from the cache folder.
    ContainerWebPage::CacheItem mCacheItem;
    ContainerWebPage::Attributes mContainerAttributes;
    /// Looks for the thumbnail the page waits for; 0 while none is awaited.
    ViewTimerID mThumbnailTimer{0};
};

/// The factory the program registers: web viewers get the page view.
class ProWebViewerChildFactory final : public IExternalChildFactory {
public:
    ExternalChildView* CreateWebViewerChild(ExternalLayoutObjectView& owner) override;
};
