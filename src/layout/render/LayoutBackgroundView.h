#pragma once

#include "basekit/Coord.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IGraphics.h"

#include <cstdint>

class DSDocWindow;
class LayoutView;

/// The view behind a layout's parts: it fills the window's backdrop where
/// no part lies, and keeps the inner content view's pending-layout flags,
/// which the layout view's layout pass reads.
class LayoutBackgroundView : public CVComposite {
public:
    /// What lies beside and below a layout in browse and find mode.
    static constexpr igColor kBackdropColor{0.9f, 0.9f, 0.9f, 1.0f};

    /// Layout flags of the inner content view that mean a layout is pending.
    static constexpr uint32_t kPendingLayoutFlags = 0x1e;
    static constexpr uint32_t kNeedsLayoutFlag = 0x2;

    LayoutBackgroundView(DSDocWindow& window, LayoutView& layoutView)
        : mWindow(window), mLayoutView(layoutView) {}

    void Init();
    /// Follows the layout view's extent, and, when it lies beside the layout
    /// view, what the view that holds both shows.
    void Update();
    /// The backdrop: grey, or in table view the window's body colour laid
    /// over the grey.
    igColor GetBackdropColor() const;
    /// A colour laid over the grey backdrop as the backdrop shows it: opaque.
    static igColor BlendOverBackdrop(const igColor& color);
    /// Nothing in layout mode, preview and printing, where the page shows.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// What lies behind the layout is the window's: events go to the view
    /// that holds the backdrop.
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }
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

/// Where a table's column header shows its sort mark: a 10-unit square 6 from
/// its left, centred in height; none when the header, less the right inset,
/// is 44 units wide or less.
Quarn::CoordRect CalcSortIndicatorRect(const Quarn::CoordRect& header, Quarn::Coord rightInset);
