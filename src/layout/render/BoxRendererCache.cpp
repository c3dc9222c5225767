/*
 * Keeps the built style boxes of layout objects and layout parts, together with the theme styles
 * those boxes are drawn over. A caller first asks for a style, which loads the layout's theme if
 * another was loaded, and then passes that style on to get the box for a component and state.
 * Object and part requests meet in one routine that reuses, moves or rebuilds the kept box. Styles
 * are handed out as plain pointers into the maps here, so they last only until their entry is
 * replaced or the theme is forgotten, whereas boxes are shared and can outlive the cache's hold on
 * them. The generation counter tells holders of derived answers when to work them out again.
 */
#include "layout/render/BoxRendererCache.h"

#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"

using Quarn::CoordRect;
using Quarn::CoordSize;

namespace {

// Few objects of a layout are drawn at once; the maps start small and grow.
constexpr size_t kFirstBucketCount = 17;
// Added in so that small component and state numbers already set high bits before the shifts mix
// them.
constexpr uint32_t kGoldenRatio = 0x9E3779B9u;

// The kind of styled object a layout object is drawn as: drop-down fields,
// pop-up menus and check-box and radio-button sets have kinds of their own.
int32_t StyleKindOf(const Quarn::LayoutObject& object) {
    // Only fields have a display type to look at; anything else is styled by its object type.
    if (object.GetType() != Quarn::LayoutObject::kFieldObject) return object.GetType();
    switch (Quarn::FieldLayoutObject::DisplayTypeOf(object)) {
    case Quarn::FieldLayoutObject::kDropDownList:
        return Quarn::OVStyle::kFieldDropDownList;
    case Quarn::FieldLayoutObject::kDropDownCalendar:
        return Quarn::OVStyle::kFieldDropDownCalendar;
    case Quarn::FieldLayoutObject::kPopUpMenu:
        return Quarn::OVStyle::kFieldPopUpMenu;
    case Quarn::FieldLayoutObject::kCheckBoxSet:
    case Quarn::FieldLayoutObject::kRadioButtonSet:
        return Quarn::OVStyle::kFieldOptions;
    default:
        return object.GetType();
    }
}

// The serial is the map key for objects. Zero is special: RemoveObject takes it to mean every
// object.
uint64_t ObjectKeyValue(const Quarn::KTAbstractKey& key) {
    return Quarn::KTSerialKey<9>(key).GetValue();
}

bool IsEllipse(const Quarn::LayoutObject& object) {
    return object.GetType() == Quarn::LayoutObject::kOvalObject;
}

} // namespace

// The first number is mixed before the second comes in, so that swapped pairs such as (1, 2) and
// (2, 1) generally land apart.
size_t BoxRendererCache::SlotHash::operator()(const SlotKey& key) const {
    uint32_t h = static_cast<uint32_t>(key.component) + kGoldenRatio;
    h ^= static_cast<uint32_t>(key.state) + kGoldenRatio + (h << 6) + (h >> 2);
    return h;
}

// Kind and alternate fold into one number without clashing, as alternate is only 0 or 1: kind 3
// gives 6 and 7, kind 4 starts at 8. The part index takes the place of the state.
size_t BoxRendererCache::PartHash::operator()(const PartKey& key) const {
    return SlotHash()(SlotKey{key.kind * 2 + key.alternate, key.index});
}

// Folds both halves into 32 bits. With an empty high half the result is the low half itself, so
// serial 42 hashes to 42.
size_t BoxRendererCache::ObjectHash::operator()(uint64_t key) const {
    const auto hi = static_cast<uint32_t>(key >> 32), lo = static_cast<uint32_t>(key);
    return hi ^ (lo + (hi << 6) + (hi >> 2));
}

BoxRendererCache::BoxRendererCache() : mObjects(kFirstBucketCount), mParts(kFirstBucketCount) {}

// Defined here because the header only declares ThemeDef, and deleting it through its unique_ptr
// needs the full type.
BoxRendererCache::~BoxRendererCache() = default;

BoxRendererCache::BoxRef BoxRendererCache::GetForObject(const Quarn::LayoutObject& object,
                                                        const Quarn::IStyle* style, Component component,
                                                        State state, const CoordRect* rect,
                                                        Quarn::OVWindowModel* window,
                                                        const BoxOptions& options, bool* changed) {
    // The object's map and the slot are made on the first request, even when no rectangle is given
    // and no box gets built. Empty slots are therefore normal, and FindSlot has to look past them.
    BoxMap& boxes = mObjects.try_emplace(ObjectKeyValue(object.GetKey()), kFirstBucketCount).first->second;
    // The slot is filled in place, and the caller gets its own shared reference to what it holds.
    // The style is not part of the key: a different style alone does not cause a rebuild.
    return GetOrMakeBox(boxes[SlotKey{component, state.value}],
                        IsEllipse(object) ? StyleImagedBox::kEllipseShape : 0, style, component, state, rect,
                        window, options, changed, &object);
}

BoxRendererCache::BoxRef BoxRendererCache::GetForPart(const Quarn::IStyle* style, int16_t partKind,
                                                      bool alternate, Component component, State state,
                                                      const CoordRect* rect, Quarn::OVWindowModel* window,
                                                      const BoxOptions& options, int16_t partIndex) {
    // The index must match the one used with GetPartStyleAt, which erases the boxes under this
    // same key when the part's own values change. With the default of -1, parts of one kind meet
    // in one entry.
    BoxMap& boxes = mParts.try_emplace(PartKey{partKind, uint8_t(alternate ? 1 : 0), partIndex}, kFirstBucketCount)
                        .first->second;
    return GetOrMakeBox(boxes[SlotKey{component, state.value}], 0, style, component, state, rect, window,
                        options, nullptr, nullptr);
}

BoxRendererCache::BoxRef&
BoxRendererCache::GetOrMakeBox(BoxRef& slot, int32_t shape, const Quarn::IStyle* style, Component component,
                               State state, const CoordRect* rect, Quarn::OVWindowModel* window,
                               const BoxOptions& options, bool* changed, const Quarn::LayoutObject* object) {
    // Cleared first, so that it is right on each early return below.
    if (changed) *changed = false;
    if (slot) {
        // This works one way only: a box made without layout view information is replaced once
        // some is given, but a box made with it is kept when none is given.
        const bool wantsLayoutView = slot->noLayoutView && options.layoutView;
        if (!wantsLayoutView) {
            if (!rect) return slot;
            // Only the size can force a rebuild, never the position. A box that depends on its
            // rectangle and was built at 100 by 20 is moved when asked for at 100 by 20 elsewhere,
            // and rebuilt at 120 by 20. One that does not depend on it is moved in both cases.
            const bool resized = !(slot->rect.Size() == rect->Size());
            if (!slot->dependsOnRect || !resized) {
                if (!(slot->rect == *rect)) slot->MoveToRect(*rect, style, component, state);
                return slot;
            }
        }
    }
    // Nothing can be built without a rectangle, so the answer may be null, or the older box that
    // was made without layout view information.
    if (!rect) return slot;
    // Replacing the slot only drops the cache's reference; a view still holding the former box
    // goes on drawing with it.
    slot = std::make_shared<StyleImagedBox>(*rect, window, style, component, state, shape, options.layoutView,
                                            options.ignoreBlankForm, object);
    // Only building counts here. A box that was merely moved leaves the generation as it is.
    ++mGeneration;
    if (changed) *changed = true;
    return slot;
}

void BoxRendererCache::RemoveObject(const Quarn::KTAbstractKey& objectKey) {
    ++mGeneration;
    const uint64_t value = ObjectKeyValue(objectKey);
    // Only boxes go. The objects' styles in mOwnStyles stay, so pointers from GetObjectStyle are
    // not disturbed by this.
    if (value == 0)
        mObjects.clear();
    else
        mObjects.erase(value);
}

void BoxRendererCache::ClearParts() {
    ++mGeneration;
    mParts.clear();
}

void BoxRendererCache::Clear() {
    ++mGeneration;
    mObjects.clear();
    mParts.clear();
}

// Null both for a slot never asked for and for one still empty. The pointer leads into the map, so
// it must not be kept across a call that removes boxes.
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
    // The sizes must be equal: a record kept for 100 by 20 is not answered for 100 by 21.
    if (!slot || !(*slot)->cachedRect || !((*slot)->cachedRect->size == size)) return std::nullopt;
    return std::make_pair((*slot)->cachedRect->rect, (*slot)->cachedRect->size);
}

bool BoxRendererCache::SetCachedBoxRect(const Quarn::KTAbstractKey& objectKey, const CoordRect& rect,
                                        Component component, State state, CoordSize size) {
    const BoxRef* slot = FindSlot(objectKey, component, state);
    // The record lives on the box, so it needs one to exist already and is lost when the box is
    // rebuilt.
    if (!slot) return false;
    (*slot)->SetCachedRect(rect, size);
    return true;
}

void BoxRendererCache::ForgetTheme() {
    // Boxes go before the styles they were built over, and the styles before the theme whose
    // values they point to.
    Clear();
    mStyles.clear();
    mOwnStyles.clear();
    mPartOwnStyles.clear();
    mLayeredStyles.clear();
    mTheme.reset();
    mThemeLayout.reset();
}

void BoxRendererCache::UseThemeOf(const Quarn::OVLayout& layout) {
    // One theme is held at a time, known by its layout's key alone. A change to the same layout's
    // theme is therefore seen only after ForgetTheme.
    if (mThemeLayout && *mThemeLayout == layout.GetKey()) return;
    // Boxes built over another layout's theme must not outlive it.
    ForgetTheme();
    mTheme = std::make_unique<Quarn::ThemeDef>();
    // A failed read may leave some values behind, so an empty theme takes its place. The layout's
    // key is still noted below, which keeps the read from being tried again on each request.
    if (Quarn::ThemeDef::ReadLayoutTheme(layout, *mTheme).IsError()) *mTheme = Quarn::ThemeDef();
    mThemeLayout = layout.GetKey();
}

const Quarn::OVStyle* BoxRendererCache::ThemeStyleOf(int32_t kind) {
    if (!mTheme) return nullptr;
    const Quarn::OVStyle* own = mTheme->GetStyle(kind);
    // The kinds of fields that offer a value list lie over the edit boxes' style.
    if (kind != Quarn::OVStyle::kFieldDropDownList && kind != Quarn::OVStyle::kFieldDropDownCalendar &&
        kind != Quarn::OVStyle::kFieldPopUpMenu && kind != Quarn::OVStyle::kFieldOptions)
        return own;
    const Quarn::OVStyle* under = mTheme->GetStyle(Quarn::OVStyle::kField);
    // With only one of the two there is nothing to merge; with neither the answer is null.
    if (!own || !under) return own ? own : under;
    // Starts as a copy of the edit boxes' style, and the kind's own values are then set over it.
    // If the lower style has A=1 and B=2 and the kind sets B=3, the result is A=1 and B=3. Map
    // entries keep their address, so the returned pointer survives later kinds being added.
    const auto [layered, made] = mLayeredStyles.try_emplace(kind, *under);
    Quarn::OVStyle& style = layered->second;
    if (made)
        own->ForEachValue([&style](Component component, State state, Quarn::OVStyle::Property property,
                                   const Quarn::OVStyle::Value& value) { style.Set(component, state, property, value); });
    return &style;
}

const Quarn::IStyle* BoxRendererCache::StyleOfKind(int32_t kind) {
    // A kind's style, once made, stands until the theme is forgotten.
    if (const auto made = mStyles.find(kind); made != mStyles.end() && made->second) return made->second.get();
    const Quarn::OVStyle* themeStyle = ThemeStyleOf(kind);
    // A missing style is not remembered, so no empty entry is left in mStyles.
    if (!themeStyle) return nullptr;
    std::unique_ptr<Quarn::ObjectStyle>& style = mStyles[kind];
    if (!style) style = std::make_unique<Quarn::ObjectStyle>(kind, themeStyle);
    return style.get();
}

const Quarn::IStyle* BoxRendererCache::GetObjectStyle(const Quarn::OVLayout& layout,
                                                      const Quarn::LayoutObject& object) {
    // Has to come first: NamedStyleOf and ThemeStyleOf read whichever theme is loaded and do not
    // load one themselves.
    UseThemeOf(layout);
    // The theme's kinds of styled objects are numbered as the object types.
    const int32_t kind = StyleKindOf(object);
    const Quarn::OVStyle* named = NamedStyleOf(object);
    // Objects without values of their own share the one style of their kind.
    if (object.GetOwnStyle().IsEmpty() && !named) return StyleOfKind(kind);
    // An object's own values come before its theme's, over those of the
    // named style it uses; they are taken afresh each time, as the Inspector
    // may have changed them since.
    std::unique_ptr<Quarn::ObjectStyle>& own = mOwnStyles[object.GetKey().GetValue()];
    const Quarn::OVStyle* themeStyle = ThemeStyleOf(kind);
    // The style is refreshed in place while kind and theme style stay the same, which keeps
    // earlier pointers to it good. When a field turns from an edit box into a pop-up menu, say, it
    // is replaced and those pointers end.
    if (!own || own->GetObjectType() != kind || own->GetThemeStyle() != themeStyle)
        own = std::make_unique<Quarn::ObjectStyle>(kind, themeStyle);
    own->SetName(named ? object.GetStyleName() : Quarn::unistring());
    // Assigned whole rather than added to, so that values the object has since lost do not linger.
    own->GetOwnStyle() = named ? *named : Quarn::OVStyle();
    object.GetOwnStyle().ForEachValue([&own](Component component, State state, Quarn::OVStyle::Property property,
                                             const Quarn::OVStyle::Value& value) {
        own->GetOwnStyle().Set(component, state, property, value);
    });
    return own.get();
}

const Quarn::OVStyle* BoxRendererCache::NamedStyleOf(const Quarn::LayoutObject& object) {
    const Quarn::unistring& name = object.GetStyleName();
    if (name.empty() || !mTheme) return nullptr;
    return mTheme->GetCustomStyle(Quarn::ThemeDef::StyleTypeOf(object), name);
}

const Quarn::OVStyle* BoxRendererCache::GetNamedStyle(const Quarn::OVLayout& layout, int32_t kind,
                                                      const Quarn::unistring& name) {
    // Answered before the theme is touched, so an empty name never causes a switch of theme.
    if (name.empty()) return nullptr;
    UseThemeOf(layout);
    return mTheme ? mTheme->GetCustomStyle(kind, name) : nullptr;
}

const Quarn::OVStyle* BoxRendererCache::GetThemeStyle(const Quarn::OVLayout& layout, int32_t kind) {
    UseThemeOf(layout);
    return ThemeStyleOf(kind);
}

const Quarn::IStyle* BoxRendererCache::GetPartStyle(const Quarn::OVLayout& layout, int32_t partType,
                                                    bool alternate) {
    UseThemeOf(layout);
    // The flag counts for the body only, and a theme without an alternate body style falls through
    // to the plain one.
    if (alternate && partType == Quarn::LayoutPart::kBodyPart)
        if (const Quarn::IStyle* style = StyleOfKind(Quarn::OVStyle::kAlternateBodyPart)) return style;
    return StyleOfKind(Quarn::OVStyle::kFirstPart + partType);
}

const Quarn::IStyle* BoxRendererCache::GetPartStyleAt(const Quarn::OVLayout& layout, int32_t partIndex,
                                                      bool alternate, bool* own) {
    if (own) *own = false;
    const Quarn::LayoutPart* part = layout.GetPartList().GetPart(partIndex);
    if (!part) return nullptr;
    const Quarn::IStyle* themed = GetPartStyle(layout, part->GetType(), alternate);
    // Taken from the style actually found, so alternate rows that fell back to the plain body
    // style are recorded under the plain kind.
    const int32_t kind = themed ? themed->GetObjectType() : Quarn::OVStyle::kFirstPart + part->GetType();
    // The part's own values lie over the named style it uses, if any.
    const Quarn::OVStyle* named =
        GetNamedStyle(layout, alternate ? Quarn::OVStyle::kAlternateBodyPart : Quarn::OVStyle::kFirstPart + part->GetType(),
                      alternate ? part->GetAlternateStyleName() : part->GetStyleName());
    const Quarn::OVStyle& ownValues = alternate ? part->GetAlternateStyle() : part->GetStyle();
    if (ownValues.IsEmpty() && !named) return themed;
    Quarn::OVStyle values = named ? *named : Quarn::OVStyle();
    ownValues.ForEachValue([&values](Component component, State state, Quarn::OVStyle::Property property,
                                     const Quarn::OVStyle::Value& value) { values.Set(component, state, property, value); });
    if (own) *own = true;
    const Quarn::OVStyle* themeStyle = ThemeStyleOf(kind);
    std::unique_ptr<Quarn::ObjectStyle>& style = mPartOwnStyles[{partIndex, alternate}];
    // The values are compared, not just the kind, so an unchanged part gets the same pointer back
    // and keeps its boxes.
    if (style && style->GetObjectType() == kind && style->GetThemeStyle() == themeStyle &&
        style->GetOwnStyle() == values)
        return style.get();
    // The part's values changed (a colour chosen, another layout loaded):
    // its boxes were built over the old ones.
    style = std::make_unique<Quarn::ObjectStyle>(kind, themeStyle);
    style->GetOwnStyle() = values;
    ++mGeneration;
    // Drops just the boxes kept under this part's index; those shared under -1 were not built over
    // these values.
    mParts.erase(PartKey{int16_t(part->GetType()), uint8_t(alternate ? 1 : 0), int16_t(partIndex)});
    return style.get();
}
