/*
 * Adapts a box view to the AbstractImageCacheEntryDelegate interface, with the fixed answers given
 * inline and the others worked out from the block on demand.
 */
#pragma once

#include "layout/render/boxes/AbstractImageCacheEntryDelegate.h"

class CSSBlockView;

/// Answers the image-cache questions for one styled box view.
class CSSBlockViewImageCacheEntryDelegate : public AbstractImageCacheEntryDelegate {
public:
    // The block must be non-null and outlive this object: the pointer is stored as it is, and the
    // overrides call through it without a test.
    explicit CSSBlockViewImageCacheEntryDelegate(CSSBlockView* block) : mBlock(block) {}

    Quarn::CoordRect GetBounds() const override;
    Quarn::OVStyle::Component GetComponent() const override;
    IView* GetView() const override;
    IView* GetSecondView() const override { return nullptr; }
    bool KeepsColors() const override { return false; }
    const Quarn::IStyle* GetStyle() const override;
    Quarn::OVStyle::State GetState() const override;
    bool SuppressesUniformBorder() const override;
    bool SuppressesHairlineInset() const override { return false; }
    bool UsesUniformBorder() const override;
    bool ShowsShadows() const override;
    int32_t GetFillKind(const StyleConverter& converter) const override;
    IView* GetRenderView() const override;

private:
    CSSBlockView* mBlock{nullptr};
};
