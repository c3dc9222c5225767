#pragma once

#include "basekit/Coord.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "ovengine/OVStyle.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IGraphics.h"

#include <cstdint>
#include <memory>

class CSSBlockView;
class DSDocWindow;
class LayoutBackgroundView;
class LayoutView;

/// The host of two of the background's styled boxes: the self and inner
/// border boxes of one of the layout's own styles (its background or its
/// box), over what the layout's theme gives that kind. It keeps the style
/// as it last read it and the two boxes it built, until the background is
/// updated.
class LayoutBackgroundBlockHostView : public IBlockHostView {
public:
    /// Which of the layout's styles the host draws.
    enum class Source { kBackground, kBox };

    LayoutBackgroundBlockHostView(LayoutBackgroundView& background, Source source);
    ~LayoutBackgroundBlockHostView() override;
    LayoutBackgroundBlockHostView(const LayoutBackgroundBlockHostView&) = delete;
    LayoutBackgroundBlockHostView& operator=(const LayoutBackgroundBlockHostView&) = delete;

    /// Reads the layout's style again and lets the built boxes go.
    void Refresh();
    const Quarn::ObjectStyle& GetStyle() const { return mStyle; }

    Quarn::CoordRect GetBlockRect() override;
    State GetBlockState() override { return Quarn::OVStyle::kNormal; }
    void UpdateBlocks(bool recompute, bool redraw) override;
    const StyleImagedBox* GetStyleBox(const Quarn::CoordRect& rect, Component component, State state) override;
    const StyleImagedBox* GetStyleBoxForUpdate(const Quarn::CoordRect& rect, Component component,
                                               State state) override {
        return GetStyleBox(rect, component, state);
    }
    /// A box's outer shadow lies just below the box in the box's parent.
    void PlaceShadowView(IView* view, CSSBlockView* block) override;

private:
    LayoutBackgroundView& mBackground;
    Source mSource;
    /// What the theme gives the layout background, copied: the style's own
    /// values lie over it.
    Quarn::OVStyle mThemeStyle;
    Quarn::ObjectStyle mStyle{Quarn::OVStyle::kLayoutBackground};
    std::unique_ptr<StyleImagedBox> mSelfBox;
    std::unique_ptr<StyleImagedBox> mInnerBorderBox;
};

/// The view behind a layout's parts: it fills the window's backdrop where
/// no part lies and shows the layout's background style and box style over
/// it (two nested pairs of styled boxes), and keeps the inner content view's
/// pending-layout flags, which the layout view's layout pass reads.
class LayoutBackgroundView : public CVComposite {
public:
    /// What lies beside and below a layout in browse and find mode.
    static constexpr igColor kBackdropColor{0.9f, 0.9f, 0.9f, 1.0f};

    /// Layout flags of the inner content view that mean a layout is pending.
    static constexpr uint32_t kPendingLayoutFlags = 0x1e;
    static constexpr uint32_t kNeedsLayoutFlag = 0x2;

    LayoutBackgroundView(DSDocWindow& window, LayoutView& layoutView);
    ~LayoutBackgroundView() override;

    void Init();
    /// Follows the layout view's extent, and, when it lies beside the layout
    /// view, what the view that holds both shows; reads the layout's styles
    /// again. The styled boxes are hidden in table view (outside layout
    /// mode), where the backdrop is the table's, and in preview and
    /// printing, where the page shows.
    void Update();
    /// The backdrop: grey, or in table view the window's body colour laid
    /// over the grey.
    igColor GetBackdropColor() const;
    /// A colour laid over the grey backdrop as the backdrop shows it: opaque.
    static igColor BlendOverBackdrop(const igColor& color);
    /// Nothing in layout mode, preview and printing, where the page shows.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// What lies behind the layout is the window's: events go to the view
    /// that holds the backdrop. In preview the grey beside and below the
    /// paper is the page's: its context menu opens there too.
    IView* HitTest(Quarn::CoordPoint point) override;
    bool OnMouseDown(const ViewEvent& event) override;
    DSDocWindow& GetWindow() const { return mWindow; }
    LayoutView& GetLayoutView() const { return mLayoutView; }
    IView* GetContentView() const { return mContentView; }
    /// The outermost styled box: the background style's self box.
    CSSBlockView* GetOuterBlockView() const { return mBlocks[0]; }
    /// Where the styled boxes lie: all of this view, in layout mode on a
    /// framed page no wider than the page's printable width.
    Quarn::CoordRect GetBlockRect() const;

    uint32_t GetContentLayoutFlags() const { return mContentFlags; }
    /// Sets the needs-layout flag; answers whether it was clear.
    bool MarkContentForLayout();
    /// Lays the content out, which clears the pending flags.
    void LayoutContent() { mContentFlags = 0; }

private:
    /// Places each styled box in the content box of the one that holds it.
    void PlaceBlocks();

    DSDocWindow& mWindow;
    LayoutView& mLayoutView;
    IView* mContentView{nullptr};
    uint32_t mContentFlags{0};
    std::unique_ptr<LayoutBackgroundBlockHostView> mBackgroundHost;
    std::unique_ptr<LayoutBackgroundBlockHostView> mBoxHost;
    /// Outermost first: the background's self and inner border boxes, then
    /// the box style's, each a child of the one before.
    CSSBlockView* mBlocks[4]{};
};

/// Where a table's column header shows its sort mark: a 10-unit square 6 from
/// its left, centred in height; none when the header, less the right inset,
/// is 44 units wide or less.
Quarn::CoordRect CalcSortIndicatorRect(const Quarn::CoordRect& header, Quarn::Coord rightInset);
