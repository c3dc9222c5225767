#pragma once

#include "viewkit/CVComposite.h"

#include <cstdint>

class DSDocWindow;
class LayoutView;

/// The view behind a layout's parts that carries the layout's own
/// background style. Its styled content comes with the box views; here it
/// covers the layout view and keeps the inner content view's pending-layout
/// flags, which the layout view's layout pass reads.
class LayoutBackgroundView : public CVComposite {
public:
    /// Layout flags of the inner content view that mean a layout is pending.
    static constexpr uint32_t kPendingLayoutFlags = 0x1e;
    static constexpr uint32_t kNeedsLayoutFlag = 0x2;

    LayoutBackgroundView(DSDocWindow& window, LayoutView& layoutView)
        : mWindow(window), mLayoutView(layoutView) {}

    void Init();
    /// Follows the layout view's extent.
    void Update();
    DSDocWindow& GetWindow() const { return mWindow; }
    IView* GetContentView() const { return mContentView; }

    uint32_t GetContentLayoutFlags() const { return mContentFlags; }
    /// Sets the needs-layout flag; answers whether it was clear.
    bool MarkContentForLayout();
    /// Lays the content out, which clears the pending flags.
    void LayoutContent() { mContentFlags = 0; }

private:
    DSDocWindow& mWindow;
    LayoutView& mLayoutView;
    IView* mContentView{nullptr};
    uint32_t mContentFlags{0};
};
