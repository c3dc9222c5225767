#pragma once

#include <cstdint>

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
    void SetZoom(float zoom) { mZoom = zoom; }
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
    double mScreenScale{1.0};
    int32_t mTool{0};
    bool mToolSticky{true};
    int32_t mScrollReapplyCount{0};
};
