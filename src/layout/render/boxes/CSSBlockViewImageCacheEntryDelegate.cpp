/*
 * Answers questions about one box view by forwarding them: bounds and component come from the
 * block itself, state, shadow and border suppression from its host view, and style, uniform border
 * and cached fills from the host's image cache source. Host and source are looked up again on each
 * call, so the answers follow the block's current host. Where either is missing, the methods fall
 * back to null, false, the normal state or the converter's fill kind.
 */
#include "layout/render/boxes/CSSBlockViewImageCacheEntryDelegate.h"

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/StyleConverter.h"

namespace {

IBlockImageCacheSource* SourceOf(CSSBlockView* block) {
    IBlockHostView* host = block->GetBlockHost();
    return host ? host->GetImageCacheSource() : nullptr;
}

} // namespace

Quarn::CoordRect CSSBlockViewImageCacheEntryDelegate::GetBounds() const {
    return mBlock->GetBounds();
}

Quarn::OVStyle::Component CSSBlockViewImageCacheEntryDelegate::GetComponent() const {
    return mBlock->GetComponent();
}

IView* CSSBlockViewImageCacheEntryDelegate::GetView() const {
    return mBlock;
}

const Quarn::IStyle* CSSBlockViewImageCacheEntryDelegate::GetStyle() const {
    IBlockImageCacheSource* source = SourceOf(mBlock);
    return source ? source->GetStyle(mBlock->GetComponent()) : nullptr;
}

Quarn::OVStyle::State CSSBlockViewImageCacheEntryDelegate::GetState() const {
    IBlockHostView* host = mBlock->GetBlockHost();
    return host ? host->GetBlockState() : Quarn::OVStyle::kNormal;
}

bool CSSBlockViewImageCacheEntryDelegate::SuppressesUniformBorder() const {
    IBlockHostView* host = mBlock->GetBlockHost();
    return host && host->SuppressesUniformBorder();
}

bool CSSBlockViewImageCacheEntryDelegate::UsesUniformBorder() const {
    IBlockImageCacheSource* source = SourceOf(mBlock);
    return source && source->UsesUniformBorder();
}

bool CSSBlockViewImageCacheEntryDelegate::ShowsShadows() const {
    IBlockHostView* host = mBlock->GetBlockHost();
    return host && host->ShowsShadows(mBlock);
}

// A fill that the source caches for this component wins over the box's own background. Otherwise
// colour and gradient kinds pass through, and whatever else the converter reports becomes kNoFill.
int32_t CSSBlockViewImageCacheEntryDelegate::GetFillKind(const StyleConverter& converter) const {
    IBlockImageCacheSource* source = SourceOf(mBlock);
    if (source && source->CachesFill(mBlock->GetComponent())) return StyleConverter::kPictureFill;
    const int32_t kind = converter.GetBackgroundFillKind();
    return kind == StyleConverter::kColorFill || kind == StyleConverter::kGradientFill
               ? kind
               : StyleConverter::kNoFill;
}

IView* CSSBlockViewImageCacheEntryDelegate::GetRenderView() const {
    return mBlock;
}
