#include "layout/render/boxes/AbstractImageCacheEntryDelegate.h"

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/StyleConverter.h"

std::unique_ptr<CSSBoxRenderer> AbstractImageCacheEntryDelegate::BuildRenderer(IGraphics* graphics) const {
    auto* block = dynamic_cast<CSSBlockView*>(GetView());
    const StyleImagedBox* box = block ? block->GetStyleBox(GetState()) : nullptr;
    if (!box) return nullptr;
    auto renderer =
        std::make_unique<CSSBoxRenderer>(graphics, box, UsesUniformBorder(), SuppressesHairlineInset(),
                                         SuppressesUniformBorder(), KeepsColors());
    block->ConfigureRenderer(*renderer);
    return renderer;
}

int32_t AbstractImageCacheEntryDelegate::ClassifyFill() const {
    const StyleConverter converter(GetBounds(), GetStyle(), GetComponent(), GetState());
    return GetFillKind(converter);
}
