#include "layout/render/BoxRendererCache.h"

#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"

using Quarn::CoordRect;
using Quarn::CoordSize;

namespace {

// Few objects of a layout are drawn at once; the maps start small and grow.
constexpr size_t kFirstBucketCount = 17;
constexpr uint32_t kGoldenRatio = 0x9E3779B9u;

uint64_t ObjectKeyValue(const Quarn::KTAbstractKey& key) {
    return Quarn::KTSerialKey<9>(key).GetValue();
}

bool IsEllipse(const Quarn::LayoutObject& object) {
    return object.GetType() == Quarn::LayoutObject::kOvalObject;
}

} // namespace

size_t BoxRendererCache::SlotHash::operator()(const SlotKey& key) const {
    uint32_t h = static_cast<uint32_t>(key.component) + kGoldenRatio;
    h ^= static_cast<uint32_t>(key.state) + kGoldenRatio + (h << 6) + (h >> 2);
    return h;
}

size_t BoxRendererCache::ObjectHash::operator()(uint64_t key) const {
    const auto hi = static_cast<uint32_t>(key >> 32), lo = static_cast<uint32_t>(key);
    return hi ^ (lo + (hi << 6) + (hi >> 2));
}

BoxRendererCache::BoxRendererCache() : mObjects(kFirstBucketCount) {}

BoxRendererCache::~BoxRendererCache() = default;

BoxRendererCache::BoxRef BoxRendererCache::GetForObject(const Quarn::LayoutObject& object,
                                                        const Quarn::IStyle* style, Component component,
                                                        State state, const CoordRect* rect,
                                                        Quarn::OVWindowModel* window,
                                                        const BoxOptions& options, bool* changed) {
    if (changed) *changed = false;
    BoxMap& boxes = mObjects.try_emplace(ObjectKeyValue(object.GetKey()), kFirstBucketCount).first->second;
    BoxRef& slot = boxes[SlotKey{component, state.value}];
    if (slot) {
        const bool wantsLayoutView = slot->noLayoutView && options.layoutView;
        if (!wantsLayoutView) {
            if (!rect) return slot;
            const bool resized = !(slot->rect.Size() == rect->Size());
            if (!slot->dependsOnRect || !resized) {
                if (!(slot->rect == *rect)) slot->MoveToRect(*rect, style, component, state);
                return slot;
            }
        }
    }
    if (!rect) return slot;
    slot = std::make_shared<StyleImagedBox>(*rect, window, style, component, state,
                                            IsEllipse(object) ? StyleImagedBox::kEllipseShape : 0,
                                            options.layoutView, options.ignoreBlankForm, &object);
    if (changed) *changed = true;
    return slot;
}

void BoxRendererCache::RemoveObject(const Quarn::KTAbstractKey& objectKey) {
    const uint64_t value = ObjectKeyValue(objectKey);
    if (value == 0)
        mObjects.clear();
    else
        mObjects.erase(value);
}

void BoxRendererCache::Clear() {
    mObjects.clear();
}

const BoxRendererCache::BoxRef* BoxRendererCache::FindSlot(const Quarn::KTAbstractKey& objectKey,
                                                           Component component, State state) const {
    const auto object = mObjects.find(ObjectKeyValue(objectKey));
    if (object == mObjects.end()) return nullptr;
    const auto slot = object->second.find(SlotKey{component, state.value});
    return slot == object->second.end() || !slot->second ? nullptr : &slot->second;
}

std::optional<std::pair<CoordRect, CoordSize>>
BoxRendererCache::GetCachedBoxRect(const Quarn::KTAbstractKey& objectKey, Component component, State state,
                                   CoordSize size) const {
    const BoxRef* slot = FindSlot(objectKey, component, state);
    if (!slot || !(*slot)->cachedRect || !((*slot)->cachedRect->size == size)) return std::nullopt;
    return std::make_pair((*slot)->cachedRect->rect, (*slot)->cachedRect->size);
}

bool BoxRendererCache::SetCachedBoxRect(const Quarn::KTAbstractKey& objectKey, const CoordRect& rect,
                                        Component component, State state, CoordSize size) {
    const BoxRef* slot = FindSlot(objectKey, component, state);
    if (!slot) return false;
    (*slot)->SetCachedRect(rect, size);
    return true;
}

const Quarn::IStyle* BoxRendererCache::GetObjectStyle(const Quarn::OVLayout& layout,
                                                      const Quarn::LayoutObject& object) {
    if (!mThemeLayout || !(*mThemeLayout == layout.GetKey())) {
        // Boxes built over another layout's theme must not outlive it.
        mObjects.clear();
        mStyles.clear();
        mTheme = std::make_unique<Quarn::ThemeDef>();
        if (Quarn::ThemeDef::ReadLayoutTheme(layout, *mTheme).IsError()) *mTheme = Quarn::ThemeDef();
        mThemeLayout = layout.GetKey();
    }
    // The theme's kinds of styled objects are numbered as the object types.
    const int32_t type = object.GetType();
    const Quarn::OVStyle* themeStyle = mTheme->GetStyle(type);
    if (!themeStyle) return nullptr;
    std::unique_ptr<Quarn::ObjectStyle>& style = mStyles[type];
    if (!style) style = std::make_unique<Quarn::ObjectStyle>(type, themeStyle);
    return style.get();
}
