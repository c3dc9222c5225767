#include "layoutmode/inspector/StyleReaders.h"

#include "layoutmode/inspector/PropertyManagers.h"

#include "dbcore/DBFontManager.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"

#include <cmath>
#include <variant>

using Quarn::OVStyle;

namespace {

template <typename T> const T* ValueAs(const Quarn::IStyle& style, OVStyle::Component component,
                                       OVStyle::State state, OVStyle::Property property) {
    const OVStyle::Value* value = style.FindValue(component, state, property);
    return value ? std::get_if<T>(value) : nullptr;
}

template <typename T> const T* OwnValue(const OVStyle& own, OVStyle::State state, OVStyle::Property property) {
    const OVStyle::Value* value = own.Find(OVStyle::kSelf, state, property);
    return value ? std::get_if<T>(value) : nullptr;
}

uint32_t PackedColor(const OVStyle::Color& color) {
    const auto channel = [](float value) {
        return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(value, 0.0F), 1.0F) * 255));
    };
    return channel(color.red) | channel(color.green) << 8 | channel(color.blue) << 16;
}

OVStyle::Color UnpackedColor(uint32_t rgb) {
    return {static_cast<float>(rgb & 0xFF) / 255, static_cast<float>(rgb >> 8 & 0xFF) / 255,
            static_cast<float>(rgb >> 16 & 0xFF) / 255, 1};
}

// Face bits of a character style that the reader shows one prop each for.
constexpr uint32_t kFaceBold = 0x100;
constexpr uint32_t kFaceItalic = 0x200;
constexpr uint32_t kUpperCase = 0x10;
constexpr uint32_t kLowerCase = 0x20;

} // namespace

void ReadGradientProps(PropGroup& group, const OVStyle::Gradient& gradient) {
    group.GetModelProp(PropKeys::GraphicFillGradientIsLinear)->MergeBool(gradient.type == OVStyle::kLinearGradient);
    int32_t angle = static_cast<int32_t>(std::floor(gradient.angle + 0.5));
    if (angle == 360) angle = 0;
    group.GetModelProp(PropKeys::GraphicFillGradientAngle)->MergeInt(angle);
    group.GetModelProp(PropKeys::GraphicFillGradient)->Merge<PropKind::kGradient>(gradient);
}

void ReadFillProps(SelectionPropMgr& manager, const Quarn::IStyle& style, OVStyle::Component component,
                   OVStyle::State state, const Quarn::CoordRect& bounds, const Quarn::LayoutObject* object) {
    const bool icon = manager.IsSelectedSubType(OVStyle::SubObjectTypes::kButtonIcon) ||
                      manager.IsSelectedSubType(OVStyle::SubObjectTypes::kSegmentIcon);
    if (object && object->GetType() == Quarn::LayoutObject::kButtonBarObject) return;
    PropGroup& group = manager.GetGroup();
    group.GetModelProp(PropKeys::DisableImageFill)
        ->MergeBool(icon || manager.IsSelectedSubType(OVStyle::SubObjectTypes::kDropDownIcon));
    group.GetModelProp(PropKeys::IsIconSubObjectSelected)->MergeBool(icon);
    const StyleConverter converter(bounds, &style, component, state);
    int32_t fillType = converter.GetBackgroundFillKind();
    const OVStyle::Property colorProperty = icon ? OVStyle::kIconColor : OVStyle::kBackgroundColor;
    const auto* color = ValueAs<OVStyle::Color>(style, component, state, colorProperty);
    if (icon) {
        const auto* gradient = ValueAs<OVStyle::Gradient>(style, component, state, OVStyle::kIconGradient);
        fillType = gradient && gradient->type != 0 ? 2 : (color && color->HasColorFill() ? 1 : 0);
        if (gradient) ReadGradientProps(group, *gradient);
    }
    group.GetModelProp(PropKeys::GraphicFillType)->MergeInt(fillType);
    group.GetModelProp(PropKeys::FillColor)->Merge<PropKind::kColor>(color ? *color : OVStyle::kNoColor);
    const int32_t sizing = converter.GetBackgroundImageSizing();
    group.GetModelProp(PropKeys::ImageSizingType)->MergeInt(sizing);
    if (icon) return;
    if (const auto* layers = ValueAs<std::vector<OVStyle::Image>>(style, component, state, OVStyle::kBackgroundImage);
        layers && !layers->empty()) {
        const OVStyle::Image& first = layers->front();
        if (first.type == OVStyle::kGradientImage) ReadGradientProps(group, first.gradient);
        if (first.type == OVStyle::kLibraryPicture) {
            const PropImageValue picture{first, &manager.GetWindow().GetFileUser()};
            group.GetModelProp(PropKeys::GraphicFillTypeBGImage)->Merge<PropKind::kImage>(picture);
        }
    }
}

void ReadLineProps(SelectionPropMgr& manager, const Quarn::IStyle& style, OVStyle::Component component,
                   OVStyle::State state, const Quarn::LayoutObject* object) {
    using Sub = OVStyle::SubObjectTypes;
    const int32_t type = object ? object->GetType() : 0;
    const bool icon = manager.IsSelectedSubType(Sub::kButtonIcon) || manager.IsSelectedSubType(Sub::kSegmentIcon);
    // A bar's icons and segments and the segments' own parts draw no lines of their own.
    if (type == Quarn::LayoutObject::kButtonBarObject && (icon || manager.IsSelectedSubType(Sub::kBarSegment))) return;
    const auto* effect = ValueAs<int32_t>(style, component, state, OVStyle::kFillEffect);
    const int32_t fillEffect = effect ? *effect : 0;
    const bool fieldOrPortal =
        type == Quarn::LayoutObject::kFieldObject || type == Quarn::LayoutObject::kPortalObject;
    const OVStyle::Component border =
        fillEffect == 2 || (fillEffect == 1 && fieldOrPortal) ? OVStyle::kInnerBorder : component;
    struct Edge {
        OVStyle::Property style, width, color;
    };
    constexpr Edge kEdges[] = {
        {OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth, OVStyle::kBorderLeftColor},
        {OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth, OVStyle::kBorderTopColor},
        {OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth, OVStyle::kBorderRightColor},
        {OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth, OVStyle::kBorderBottomColor},
    };
    // The line is the first edge drawn: left, top, right, bottom.
    const Edge* drawn = nullptr;
    int32_t borderStyle = OVStyle::kBorderNone;
    for (const Edge& edge : kEdges) {
        const auto* value = ValueAs<int32_t>(style, border, state, edge.style);
        if (value && *value != OVStyle::kBorderNone && *value != OVStyle::kBorderHidden) {
            drawn = &edge;
            borderStyle = *value;
            break;
        }
    }
    int32_t lineStyle = 0;
    double thickness = 0;
    OVStyle::Color color{0, 0, 0, 1};
    const Edge& shown = drawn ? *drawn : kEdges[1];
    if (drawn) {
        lineStyle = borderStyle == OVStyle::kBorderDashed ? 2 : borderStyle == OVStyle::kBorderDotted ? 3 : 1;
        thickness = 1;
        if (const auto* length = ValueAs<OVStyle::Length>(style, border, state, shown.width))
            thickness = length->IsAuto() ? 1 : length->value;
        else if (const auto* number = ValueAs<double>(style, border, state, shown.width))
            thickness = *number;
    }
    if (const auto* edgeColor = ValueAs<OVStyle::Color>(style, border, state, shown.color);
        edgeColor && !edgeColor->IsNoColor())
        color = *edgeColor;
    PropGroup& group = manager.GetGroup();
    group.GetModelProp(PropKeys::LineStyle)->MergeInt(lineStyle);
    group.GetModelProp(PropKeys::LineThickness)->MergeDouble(thickness);
    group.GetModelProp(PropKeys::LineColor)->Merge<PropKind::kColor>(color);
}

void ReadObjectStyleProps(SelectionPropMgr& manager, const Quarn::LayoutObject* object, const Quarn::IStyle& style,
                          const Quarn::CoordRect& bounds, OVStyle::State state) {
    SelectionViewManager* views = manager.GetWindow().GetSelectionViewManager();
    const OVStyle::Component component = views ? views->GetObjectSubComponent() : OVStyle::kSelf;
    PropGroup& group = manager.GetGroup();
    const int32_t type = object ? object->GetType() : 0;
    if (type != Quarn::LayoutObject::kLineObject && type != Quarn::LayoutObject::kButtonBarObject &&
        !state.IsPlaceholder())
        ReadFillProps(manager, style, component, state, bounds, object);
    // A part draws its theme's lines alone: it offers none to change.
    if (object && !state.IsPlaceholder()) ReadLineProps(manager, style, component, state, object);
    group.GetModelProp(PropKeys::ObjectStateType)->MergeInt(views ? views->GetObjectStateType() : 0);
    group.GetModelProp(PropKeys::ObjectState)->Merge<PropKind::kState>(state);
    group.GetModelProp(PropKeys::ObjectSubComponent)->Merge<PropKind::kComponent>(component);
    group.GetModelProp(PropKeys::ObjectStyleCopied)->MergeBool(HasCopiedObjectStyle());
}

Quarn::CharacterStyle CharacterStyleOfStyle(const Quarn::IStyle& style, OVStyle::State state) {
    Quarn::CharacterStyle text;
    const auto* font = ValueAs<int32_t>(style, OVStyle::kSelf, state, OVStyle::kFontId);
    // A number no face has is drawn in the document font, and reads as it.
    const bool known = font && *font <= 0x7FFF && Quarn::DBFontManager::IsKnownFont(static_cast<int16_t>(*font));
    text.SetFont(known ? static_cast<int16_t>(*font) : Quarn::DBFontManager::DocumentFont);
    const auto* size = ValueAs<OVStyle::Length>(style, OVStyle::kSelf, state, OVStyle::kFontSize);
    text.SetSize(size ? static_cast<int16_t>(std::lround(size->value)) : Quarn::DBFontManager::DocumentFontSize);
    const auto* color = ValueAs<OVStyle::Color>(style, OVStyle::kSelf, state, OVStyle::kTextColor);
    text.SetColor(color && !color->IsNoColor() ? PackedColor(*color) : 0);
    uint32_t face = 0;
    if (const auto* bits = ValueAs<int32_t>(style, OVStyle::kSelf, state, OVStyle::kFontFace))
        face = static_cast<uint16_t>(*bits);
    // A weight or slant of their own have the last word over the face's bits, as the text shows them.
    if (const auto* weight = ValueAs<int32_t>(style, OVStyle::kSelf, state, OVStyle::kFontWeight))
        face = *weight >= OVStyle::kWeightBold ? (face | kFaceBold) : (face & ~kFaceBold);
    if (const auto* slant = ValueAs<int32_t>(style, OVStyle::kSelf, state, OVStyle::kFontStyle))
        face = *slant == OVStyle::kFontItalic ? (face | kFaceItalic) : (face & ~kFaceItalic);
    text.SetFace(face);
    return text;
}

void CompleteCharacterStyle(Quarn::CharacterStyle& text, const Quarn::OVStyle& own, OVStyle::State state) {
    if (const auto* font = OwnValue<int32_t>(own, state, OVStyle::kFontId);
        font && *font <= 0x7FFF && Quarn::DBFontManager::IsKnownFont(static_cast<int16_t>(*font)))
        text.SetFont(static_cast<int16_t>(*font));
    if (const auto* size = OwnValue<OVStyle::Length>(own, state, OVStyle::kFontSize))
        text.SetSize(static_cast<int16_t>(std::lround(size->value)));
    if (const auto* color = OwnValue<OVStyle::Color>(own, state, OVStyle::kTextColor); color && !color->IsNoColor())
        text.SetColor(PackedColor(*color));
    const auto* bits = OwnValue<int32_t>(own, state, OVStyle::kFontFace);
    const auto* weight = OwnValue<int32_t>(own, state, OVStyle::kFontWeight);
    const auto* slant = OwnValue<int32_t>(own, state, OVStyle::kFontStyle);
    if (!bits && !weight && !slant) return;
    uint32_t face = bits ? static_cast<uint16_t>(*bits) : (text.IsEnabled(Quarn::CharacterStyle::kFace) ? text.GetFace() : 0);
    if (weight) face = *weight >= OVStyle::kWeightBold ? (face | kFaceBold) : (face & ~kFaceBold);
    if (slant) face = *slant == OVStyle::kFontItalic ? (face | kFaceItalic) : (face & ~kFaceItalic);
    text.SetFace(face);
}

void ReadCharacterStyleProps(PropGroup& group, const Quarn::CharacterStyle& style) {
    using Quarn::CharacterStyle;
    const auto prop = [&group](const Quarn::unistring& key) { return group.GetModelProp(key); };
    prop(PropKeys::TextFont)->MergeShort(style.GetFont());
    if (!style.IsEnabled(CharacterStyle::kFont)) prop(PropKeys::TextFont)->SetMixed(true);
    prop(PropKeys::TextSize)->MergeShort(style.GetSize());
    if (!style.IsEnabled(CharacterStyle::kSize)) prop(PropKeys::TextSize)->SetMixed(true);
    prop(PropKeys::TextColor)->Merge<PropKind::kColor>(UnpackedColor(style.GetColor()));
    if (!style.IsEnabled(CharacterStyle::kColor)) prop(PropKeys::TextColor)->SetMixed(true);

    const uint32_t face = style.GetFace();
    const bool faceKnown = style.IsEnabled(CharacterStyle::kFace);
    const auto faceBit = [&](uint32_t bit) { return faceKnown && (face & bit) != 0; };
    const std::pair<const Quarn::unistring*, uint32_t> bits[] = {
        {&PropKeys::TextStyleBold, kFaceBold},         {&PropKeys::TextStyleItalic, kFaceItalic},
        {&PropKeys::TextStyleHighlight, 0x1000},       {&PropKeys::TextStyleUnderline, 0x400},
        {&PropKeys::TextStyleWordUnderline, 0x40},     {&PropKeys::TextStyleDoubleUnderline, 0x80},
        {&PropKeys::TextStyleSmallCaps, 0x2},          {&PropKeys::TextStyleSuperscript, 0x4},
        {&PropKeys::TextStyleSubscript, 0x8},          {&PropKeys::TextStyleCondensed, 0x2000},
        {&PropKeys::TextStyleExtended, 0x4000},
    };
    prop(PropKeys::TextStylePlain)->MergeBool(faceKnown && face == 0);
    for (const auto& [key, bit] : bits) prop(*key)->MergeBool(faceBit(bit));
    const bool upper = faceBit(kUpperCase);
    const bool lower = faceBit(kLowerCase);
    prop(PropKeys::TextStyleTitleCase)->MergeBool(upper && lower);
    prop(PropKeys::TextStyleUpperCase)->MergeBool(upper && !lower);
    prop(PropKeys::TextStyleLowerCase)->MergeBool(lower && !upper);
    prop(PropKeys::TextStyleStrikethru)->MergeBool((face & 0x1) != 0);
    prop(PropKeys::TextStyleBits)->Merge<PropKind::kUShort>(static_cast<uint16_t>(face));
}

Quarn::unistring GetLeadingUnitsText(int32_t units) {
    switch (units) {
    case 0:
        return Quarn::DBResource::GetResourceString(329, 520);
    case 1:
        return Quarn::DBResource::GetResourceString(329, 521);
    case 2:
        return Quarn::DBResource::GetResourceString(129, 1251);
    case 3:
        return Quarn::DBResource::GetResourceString(129, 1250);
    default:
        return {};
    }
}
