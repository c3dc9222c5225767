#pragma once

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/IBlockHostView.h"

#include <cstdint>

class PartsView;

/// The styled background of one layout part in a parts view. Blocks of the
/// same part, row kind and size look alike, so they share one picture.
class LayoutPartBlockView : public CSSBlockView {
public:
    LayoutPartBlockView(PartsView& partsView, int16_t partIndex)
        : mPartsView(partsView), mPartIndex(partIndex) {}

    int16_t GetPartIndex() const { return mPartIndex; }
    PartsView& GetPartsView() const { return mPartsView; }

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    Quarn::unistring GetImageCacheKey() const override;

private:
    PartsView& mPartsView;
    int16_t mPartIndex;
};

/// The host of a part block: the block's frame, the part's style and state,
/// and the part's boxes from the window's box cache.
class LayoutPartBlockViewController : public IBlockHostView {
public:
    /// Takes a reference to the block and becomes its host.
    LayoutPartBlockViewController(int16_t partIndex, PartsView& partsView, LayoutPartBlockView* block,
                                  const Quarn::CoordRect& frame);
    ~LayoutPartBlockViewController() override;
    LayoutPartBlockViewController(const LayoutPartBlockViewController&) = delete;
    LayoutPartBlockViewController& operator=(const LayoutPartBlockViewController&) = delete;

    LayoutPartBlockView* GetBlockView() const { return mBlock; }
    int16_t GetPartIndex() const { return mPartIndex; }

    Quarn::CoordRect GetBlockRect() override { return mFrame; }
    State GetBlockState() override;
    void UpdateBlocks(bool recompute, bool redraw) override;
    const StyleImagedBox* GetStyleBoxForUpdate(const Quarn::CoordRect& rect, Component component,
                                               State state) override {
        return GetStyleBox(rect, component, state);
    }
    const StyleImagedBox* GetStyleBox(const Quarn::CoordRect& rect, Component component,
                                      State state) override;
    void PlaceShadowView(IView* view, CSSBlockView* block) override;
    bool SuppressesUniformBorder() override;
    bool ForcesShadowRebuild() override;

private:
    int16_t mPartIndex;
    PartsView* mPartsView;
    LayoutPartBlockView* mBlock;
    Quarn::CoordRect mFrame;
};
