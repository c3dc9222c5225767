#pragma once

#include <cstdint>
#include <vector>

struct ViewEvent;

class OVDocWindow;

/// The per-window object of zoom, scrolling, record navigation and layout
/// tools. What it does to the views comes with the scroller and the document
/// view; for now it keeps the window's zoom, screen scale and tool.
class DocWindowOperations {
public:
    explicit DocWindowOperations(OVDocWindow& window) : mWindow(&window) {}
    /// A copied window's object starts from its source window's.
    DocWindowOperations(OVDocWindow& window, const DocWindowOperations& source)
        : mWindow(&window), mZoom(source.mZoom), mScreenScale(source.mScreenScale) {}
    DocWindowOperations(const DocWindowOperations&) = delete;
    DocWindowOperations& operator=(const DocWindowOperations&) = delete;

    OVDocWindow& GetWindow() const { return *mWindow; }

    float GetZoom() const { return mZoom; }
    float GetPreviousZoom() const { return mPreviousZoom; }
    void SetZoom(float zoom) {
        if (zoom == mZoom) return;
        mPreviousZoom = mZoom;
        mZoom = zoom;
    }
    /// The largest zoom factor whose product with the screen scale stays at most 4.
    float GetMaxZoom() const;
    /// One step along 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, within the largest zoom.
    void ZoomIn();
    void ZoomOut();
    /// Between 100 percent and the zoom before it.
    void ToggleZoom();

    /// Scroll step kinds per axis: 0 none, 1 to the start, 2 to the end, 3 a line
    /// back, 4 a line forward, 5 a page back, 6 a page forward; `amount` steps.
    struct ScrollRequest {
        int32_t horizontal{0};
        int32_t vertical{0};
        int32_t amount{1};
        bool operator==(const ScrollRequest&) const = default;
    };
    /// Scrolls the document view; the scroller comes with the document view, so
    /// the requests are kept until then.
    void ScrollByKinds(int32_t horizontal, int32_t vertical, int32_t amount = 1);
    const std::vector<ScrollRequest>& GetScrollRequests() const { return mScrollRequests; }
    void ClearScrollRequests() { mScrollRequests.clear(); }
    /// The keys the window itself answers (owner 3, and the keys of their own
    /// kinds); false when the key is not one of them.
    bool HandleKey(const ViewEvent& event);
    double GetScreenScale() const { return mScreenScale; }
    /// Reads the screen's scale again (its DPI over 96).
    void UpdateScreenScale();
    /// Scrolls the document view back to the position the window keeps.
    void ReapplyScrollPosition() { ++mScrollReapplyCount; }
    int32_t GetScrollReapplyCount() const { return mScrollReapplyCount; }

    int32_t GetCurrentTool() const { return mTool; }
    bool IsToolSticky() const { return mToolSticky; }
    void SetCurrentTool(int32_t tool, bool sticky) {
        mTool = tool;
        mToolSticky = sticky;
    }

private:
    OVDocWindow* mWindow;
    float mZoom{1.0f};
    float mPreviousZoom{1.0f};
    std::vector<ScrollRequest> mScrollRequests;
    double mScreenScale{1.0};
    int32_t mTool{0};
    bool mToolSticky{true};
    int32_t mScrollReapplyCount{0};
};
