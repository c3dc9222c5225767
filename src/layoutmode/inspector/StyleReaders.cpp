/*
 * Turns styles into the props the inspector shows, and into character styles. ReadObjectStyleProps
 * drives the object side: it asks the view manager for the chosen component, then calls the fill,
 * line, padding and shadow readers that suit the object type and the chosen part. These look
 * values up by type, put a default in place of a missing one and merge the result, so objects read
 * in turn end as one shared value or as a mixed prop. On the text side, CharacterStyleOfStyle
 * packs style values that ReadCharacterStyleProps later spreads over the text props. No state is
 * kept here between calls.
 */
#include "layoutmode/inspector/StyleReaders.h"

#include "layoutmode/inspector/PropertyManagers.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFontManager.h"
#include "dbcore/DBLibrary.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ui/dialogs/LayoutUnits.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/SegmentedBarLayoutObject.h"
#include "layoutmode/inspector/SelectionAnalysis.h"

#include <cmath>
#include <variant>

using Quarn::OVStyle;

namespace {

// Gives null both when the style sets no value and when it holds one of another type. Callers thus
// need a single test and can try one type after another, as PointsOf does. The pointer leads to
// the found value itself and not to a copy.
template <typename T> const T* ValueAs(const Quarn::IStyle& style, OVStyle::Component component,
                                       OVStyle::State state, OVStyle::Property property) {
    const OVStyle::Value* value = style.FindValue(component, state, property);
    return value ? std::get_if<T>(value) : nullptr;
}

// Looks at kSelf in an object's own style, so null means that the object itself sets nothing;
// CompleteCharacterStyle then leaves that attribute alone.
template <typename T> const T* OwnValue(const OVStyle& own, OVStyle::State state, OVStyle::Property property) {
    const OVStyle::Value* value = own.Find(OVStyle::kSelf, state, property);
    return value ? std::get_if<T>(value) : nullptr;
}

// Red takes the low byte, green the next and blue the third, and alpha is dropped. Red 1, green
// 0.5 and blue 0 give 255 and 128, packed as 0x0080FF. The clamp to 0 to 1 keeps a channel from
// spilling into its neighbour's byte.
uint32_t PackedColor(const OVStyle::Color& color) {
    const auto channel = [](float value) {
        return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(value, 0.0F), 1.0F) * 255));
    };
    return channel(color.red) | channel(color.green) << 8 | channel(color.blue) << 16;
}

// Undoes PackedColor with alpha set to 1: 0x0080FF gives red 1 and green 128 / 255, about 0.502. A
// colour that went through a character style has therefore lost its opacity and is rounded to
// steps of 1 / 255.
OVStyle::Color UnpackedColor(uint32_t rgb) {
    return {static_cast<float>(rgb & 0xFF) / 255, static_cast<float>(rgb >> 8 & 0xFF) / 255,
            static_cast<float>(rgb >> 16 & 0xFF) / 255, 1};
}

// Face bits of a character style that the reader shows one prop each for.
constexpr uint32_t kFaceBold = 0x100;
constexpr uint32_t kFaceItalic = 0x200;
// The upper and lower case bits set together stand for title case, so neither may be tested alone;
// see ReadCharacterStyleProps.
constexpr uint32_t kUpperCase = 0x10;
constexpr uint32_t kLowerCase = 0x20;

} // namespace

namespace {
// Declared ahead because ReadFillProps calls it before its definition. The unnamed namespaces of
// one translation unit are the same namespace, so the later definition matches.
bool ShowsSVGIcon(SelectionPropMgr& manager, const Quarn::LayoutObject& object);
} // namespace

void ReadGradientProps(PropGroup& group, const OVStyle::Gradient& gradient) {
    group.GetModelProp(PropKeys::GraphicFillGradientIsLinear)->MergeBool(gradient.type == OVStyle::kLinearGradient);
    // Rounds to the nearest whole degree, halves upward, and folds 360 into 0 so that one
    // direction has one number: 359.6 becomes 360 and then 0, and so does not read as different
    // from an angle of 0.
    int32_t angle = static_cast<int32_t>(std::floor(gradient.angle + 0.5));
    if (angle == 360) angle = 0;
    group.GetModelProp(PropKeys::GraphicFillGradientAngle)->MergeInt(angle);
    group.GetModelProp(PropKeys::GraphicFillGradient)->Merge<PropKind::kGradient>(gradient);
}

// The early returns merge nothing, so an object turned away by them neither sets the fill props
// nor makes them mixed. The fill kind comes from the StyleConverter, except for icons, which are
// judged by their own colour and gradient.
void ReadFillProps(SelectionPropMgr& manager, const Quarn::IStyle& style, OVStyle::Component component,
                   OVStyle::State state, const Quarn::CoordRect& bounds, const Quarn::LayoutObject* object) {
    const bool icon = manager.IsSelectedSubType(OVStyle::SubObjectTypes::kButtonIcon) ||
                      manager.IsSelectedSubType(OVStyle::SubObjectTypes::kSegmentIcon);
    if (object && object->GetType() == Quarn::LayoutObject::kButtonBarObject) return;
    // A segment's outline and dividers are its bar's.
    if (object && IsSegmentObject(*object, *manager.GetWindow().GetLayout()) &&
        (manager.IsSelectedSubType(OVStyle::SubObjectTypes::kBarOutline) ||
         manager.IsSelectedSubType(OVStyle::SubObjectTypes::kBarDividers)))
        return;
    // An icon is filled only when it is drawn from SVG.
    if (icon && object && dynamic_cast<const Quarn::ButtonLayoutObject*>(object) && !ShowsSVGIcon(manager, *object))
        return;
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
        // For an icon this replaces the converter's answer, and the gradient ranks before the
        // colour: 2 for a gradient whose type is not 0, else 1 for a colour that fills, else 0. An
        // icon with both reads as 2.
        fillType = gradient && gradient->type != 0 ? 2 : (color && color->HasColorFill() ? 1 : 0);
        if (gradient) ReadGradientProps(group, *gradient);
    }
    group.GetModelProp(PropKeys::GraphicFillType)->MergeInt(fillType);
    // An object without a colour merges kNoColor instead of skipping the prop, so next to a
    // coloured object the difference shows.
    group.GetModelProp(PropKeys::FillColor)->Merge<PropKind::kColor>(color ? *color : OVStyle::kNoColor);
    const int32_t sizing = converter.GetBackgroundImageSizing();
    group.GetModelProp(PropKeys::ImageSizingType)->MergeInt(sizing);
    // The layers below are those of the background, which an icon does not use for its fill.
    if (icon) return;
    if (const auto* layers = ValueAs<std::vector<OVStyle::Image>>(style, component, state, OVStyle::kBackgroundImage);
        layers && !layers->empty()) {
        // Of several layers the front one alone reaches the props; gradients or pictures in the
        // layers after it are not reported.
        const OVStyle::Image& first = layers->front();
        if (first.type == OVStyle::kGradientImage) ReadGradientProps(group, first.gradient);
        if (first.type == OVStyle::kLibraryPicture) {
            // The value carries a pointer to the window's file user, so it can be used no longer
            // than that file user exists.
            const PropImageValue picture{first, &manager.GetWindow().GetFileUser()};
            group.GetModelProp(PropKeys::GraphicFillTypeBGImage)->Merge<PropKind::kImage>(picture);
        }
    }
}

namespace {

// Codes of a drawn line: 0 none, 1 solid, 2 dashed, 3 dotted; the fill
// effects 4 embossed, 5 engraved, 6 drop shadow.
int32_t LineCodeOfBorder(int32_t borderStyle) {
    switch (borderStyle) {
    case OVStyle::kBorderSolid:
        return 1;
    case OVStyle::kBorderDashed:
        return 2;
    case OVStyle::kBorderDotted:
        return 3;
    // A 0 has to be listed here, because the default below would turn it into a solid line.
    case 0:
    case OVStyle::kBorderNone:
    case OVStyle::kBorderHidden:
        return 0;
    default:
        // The other border styles draw a solid line here.
        return 1;
    }
}

// Puts fill effects into the same number range as the line codes so that one LineStyle prop can
// hold either: effect 1 gives 4, 2 gives 5 and 4 gives 6. Other values, 3 among them, give 0,
// which sends ReadLineProps on to the borders.
int32_t EffectCode(const Quarn::IStyle& style, OVStyle::Component component, OVStyle::State state) {
    const auto* effect = ValueAs<int32_t>(style, component, state, OVStyle::kFillEffect);
    switch (effect ? *effect : 0) {
    case 1:
        return 4;
    case 2:
        return 5;
    case 4:
        return 6;
    default:
        return 0;
    }
}

// A missing style reads as kBorderNone, so the edge switches in ReadLineProps take an unset edge
// as absent.
int32_t BorderStyleOf(const Quarn::IStyle& style, OVStyle::Component component, OVStyle::State state,
                      OVStyle::Property property) {
    const auto* value = ValueAs<int32_t>(style, component, state, property);
    return value ? *value : OVStyle::kBorderNone;
}

/// A length in points; `otherwise` when the style sets none.
double PointsOf(const Quarn::IStyle& style, OVStyle::Component component, OVStyle::State state,
                OVStyle::Property property, double otherwise = 0) {
    // An auto length has no number to show and falls back like a missing one. A value held as a
    // plain double is taken as points.
    if (const auto* length = ValueAs<OVStyle::Length>(style, component, state, property))
        return length->IsAuto() ? otherwise : length->value;
    if (const auto* number = ValueAs<double>(style, component, state, property)) return *number;
    return otherwise;
}

// A corner is shown by its horizontal radius, so an elliptic corner of 8 by 4 reads as 8, and an
// auto radius reads as 0. A value not held as a Radius goes through PointsOf, which gives 0 when
// there is none.
double RadiusOf(const Quarn::IStyle& style, OVStyle::Component component, OVStyle::State state,
                OVStyle::Property property) {
    if (const auto* radius = ValueAs<OVStyle::Radius>(style, component, state, property))
        return radius->horizontal.IsAuto() ? 0 : radius->horizontal.value;
    return PointsOf(style, component, state, property);
}

// Also false when the catalog or the field cannot be found; ReadPaddingProps then reads the object
// as a text field. The order of the tests keeps a DBField from being built without a catalog or on
// a missing field.
bool IsContainerField(SelectionPropMgr& manager, const Quarn::LayoutObject& object) {
    const Quarn::DBFieldSpec& spec = object.GetFieldSpec();
    Quarn::DBFieldCatalog* fields = spec.GetFieldCatalog(manager.GetWindow().GetFileUser());
    return fields && fields->MemberExists(spec.GetFieldKey()) &&
           Quarn::DBField(*fields, spec.GetFieldKey()).GetDataType() == Quarn::DBField::kDataContainer;
}

// Accepts null and objects of other types, for which it answers false; the type is tested first so
// that DisplayTypeOf is asked about fields alone.
bool IsDropDownField(const Quarn::LayoutObject* object) {
    if (!object || object->GetType() != Quarn::LayoutObject::kFieldObject) return false;
    const int32_t display = Quarn::FieldLayoutObject::DisplayTypeOf(*object);
    return display == Quarn::FieldLayoutObject::kDropDownList || display == Quarn::FieldLayoutObject::kPopUpMenu ||
           display == Quarn::FieldLayoutObject::kDropDownCalendar;
}

// The program's own icons are drawn from SVG; a library picture must be one.
bool ShowsSVGIcon(SelectionPropMgr& manager, const Quarn::LayoutObject& object) {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(&object);
    if (!button || !button->HasIcon()) return false;
    const Quarn::KTKey<9>& key = button->GetIconLibraryKey();
    // Without a library key the icon is one of the program's own, and having a name is enough.
    // With a key, the picture's bytes decide below.
    if (key.IsEmpty() || key == Quarn::KUnknown) return !button->GetIconName().empty();
    std::vector<uint8_t> picture;
    const Quarn::OVLayout* layout = manager.GetWindow().GetLayout();
    if (!layout) return false;
    Quarn::DBLibraryMember member(layout->GetParentCatalog().GetFile(), key);
    if (!member.Exists() || member.GetPicture(picture).IsError()) return false;
    // The start of the picture is enough to tell its format. Taking the smaller of its size and
    // 512 keeps the end inside a short picture; an empty one gives an empty string and returns
    // false at the npos test.
    std::string head(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(picture.size(), 512)));
    // The argument is a set of characters, so white space and the three bytes of a UTF-8 byte
    // order mark are skipped in whatever order they come.
    const size_t first = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first == std::string::npos) return false;
    head.erase(0, first);
    // Accepts text that starts with the svg tag, or with an XML declaration if the svg tag follows
    // within the same 512 bytes. The comparison is case sensitive.
    return head.rfind("<svg", 0) == 0 || (head.rfind("<?xml", 0) == 0 && head.find("<svg") != std::string::npos);
}

} // namespace

// Both halves are needed: the chosen part belongs to the selection as a whole, so a field without
// a drop-down in the same selection still has to be read with its four edges.
bool IsDropDownSubTypeSelected(SelectionPropMgr& manager, const Quarn::LayoutObject* object) {
    return IsDropDownField(object) && manager.IsSelectedSubType(OVStyle::SubObjectTypes::kDropDownIcon);
}

// Merges thickness, line style, colour, corners and edge switches of one object, in that order.
// Normally the four edges are merged one by one, so unlike edges of a single object are enough to
// make a prop mixed. With a drop-down icon chosen, the left edge alone is read.
void ReadLineProps(SelectionPropMgr& manager, const Quarn::IStyle& style, OVStyle::Component component,
                   OVStyle::State state, const Quarn::LayoutObject* object, bool borderImage) {
    using Sub = OVStyle::SubObjectTypes;
    PropGroup& group = manager.GetGroup();
    const auto prop = [&group](const Quarn::unistring& key) { return group.GetModelProp(key); };
    const int32_t type = object ? object->GetType() : 0;
    const bool dropDown = IsDropDownSubTypeSelected(manager, object);
    const bool field = type == Quarn::LayoutObject::kFieldObject;
    const auto* effect = ValueAs<int32_t>(style, OVStyle::kSelf, state, OVStyle::kFillEffect);
    const int32_t fillEffect = effect ? *effect : 0;
    const bool fieldOrPortal = field || type == Quarn::LayoutObject::kPortalObject;
    // With effect 2, and for fields and portals with effect 1 as well, the edges are looked up in
    // the inner border; a rectangle with effect 1 stays with the given component. Line style,
    // colour and edge switches follow this choice, while thickness is read from the component.
    const OVStyle::Component border =
        fillEffect == 2 || (fillEffect == 1 && fieldOrPortal) ? OVStyle::kInnerBorder : component;

    // Thickness: every edge, so that edges of different widths read mixed.
    const auto width = [&](OVStyle::Property styleProperty, OVStyle::Property widthProperty) {
        const int32_t code = LineCodeOfBorder(BorderStyleOf(style, component, state, styleProperty));
        // An edge that draws no line counts as 0 wide whatever width the style holds, and a drawn
        // edge without a width counts as 1 point. A left edge of style none and width 3 thus reads
        // as 0.
        return code == 0 ? 0.0 : PointsOf(style, component, state, widthProperty, 1);
    };
    prop(PropKeys::LineThickness)->MergeDouble(width(OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth));
    if (!dropDown) {
        prop(PropKeys::LineThickness)->MergeDouble(width(OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth));
        prop(PropKeys::LineThickness)->MergeDouble(width(OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth));
        prop(PropKeys::LineThickness)->MergeDouble(width(OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth));
    }
    const int32_t effectCode = EffectCode(style, component, state);
    // The sense of these three is reversed: an embossed object, code 4, merges false for the first
    // and true for the other two.
    prop(PropKeys::LineStyleHideEmbossed)->MergeBool(dropDown || effectCode != 4);
    prop(PropKeys::LineStyleHideEngraved)->MergeBool(dropDown || effectCode != 5);
    prop(PropKeys::LineStyleHideShadow)->MergeBool(dropDown || effectCode != 6);

    Prop& lineStyle = *prop(PropKeys::LineStyle);
    // An effect takes the place of the edge styles, so an embossed object reads as 4 even if its
    // borders are dashed.
    if (effectCode != 0 && !dropDown) {
        lineStyle.MergeInt(effectCode);
    } else {
        bool drawn = false;
        const auto code = [&](OVStyle::Component where, OVStyle::Property property) {
            const int32_t c = LineCodeOfBorder(BorderStyleOf(style, where, state, property));
            // Edges without a line are passed over, so a solid top edge with three empty ones
            // reads as solid and not as mixed.
            if (c != 0) lineStyle.MergeInt(c), drawn = true;
        };
        if (!dropDown) {
            code(border, OVStyle::kBorderTopStyle);
            code(border, OVStyle::kBorderRightStyle);
            code(border, OVStyle::kBorderBottomStyle);
        }
        code(border, OVStyle::kBorderLeftStyle);
        if (field && !manager.IsSelectedSubType(Sub::kDropDownIcon)) code(OVStyle::kRepeatBorder, OVStyle::kBorderBottomStyle);
        // An object that draws no edge still merges a 0; without it, it would drop out of the
        // comparison and a lined object beside it would not read as different.
        if (!drawn || !lineStyle.IsEnabled()) lineStyle.MergeInt(0);
    }

    // With a border image the line colours are not merged, and the corner block below is skipped
    // too.
    if (!borderImage) {
        const auto color = [&](OVStyle::Property property) {
            // An edge with no colour set, or with the no-color value, is merged as opaque black.
            const auto* c = ValueAs<OVStyle::Color>(style, border, state, property);
            prop(PropKeys::LineColor)->Merge<PropKind::kColor>(c && !c->IsNoColor() ? *c : OVStyle::Color{0, 0, 0, 1});
        };
        color(OVStyle::kBorderLeftColor);
        if (!dropDown) {
            color(OVStyle::kBorderTopColor);
            color(OVStyle::kBorderRightColor);
            color(OVStyle::kBorderBottomColor);
        }
    }

    // Corners.
    const bool panel = object && (type == Quarn::LayoutObject::kTabPanelObject || type == Quarn::LayoutObject::kSlidePanelObject ||
                                  IsPanelContainer(*object));
    if (type != Quarn::LayoutObject::kLineObject && type != Quarn::LayoutObject::kOvalObject && !borderImage &&
        !manager.IsSelectedSubType(Sub::kDropDownIcon) && !manager.IsSelectedSubType(Sub::kBarDividers)) {
        // Panels keep their two upper radii as tab radii at kSelf; the two lower ones come from
        // the component for panels and other objects alike.
        const double topLeft = panel ? RadiusOf(style, OVStyle::kSelf, state, OVStyle::kTabTopLeftRadius)
                                     : RadiusOf(style, component, state, OVStyle::kBorderTopLeftRadius);
        const double topRight = panel ? RadiusOf(style, OVStyle::kSelf, state, OVStyle::kTabTopRightRadius)
                                      : RadiusOf(style, component, state, OVStyle::kBorderTopRightRadius);
        const double bottomRight = RadiusOf(style, component, state, OVStyle::kBorderBottomRightRadius);
        const double bottomLeft = RadiusOf(style, component, state, OVStyle::kBorderBottomLeftRadius);
        Prop& radius = *prop(PropKeys::LineCornerRadius);
        bool any = false;
        // Square corners are passed over, so radii 8, 8, 0, 0 read as a radius of 8, and the four
        // switches tell which corners are round. Radii 8 and 5 in one object make it mixed.
        // Fractions are cut off, so 8.7 reads as 8.
        for (const double r : {topRight, topLeft, bottomRight, bottomLeft})
            if (r != 0) radius.MergeShort(static_cast<int16_t>(std::trunc(r))), any = true;
        if (any) {
            prop(PropKeys::LineCornerRadiusTopLeft)->MergeBool(topLeft != 0);
            prop(PropKeys::LineCornerRadiusTopRight)->MergeBool(topRight != 0);
            prop(PropKeys::LineCornerRadiusBottomLeft)->MergeBool(bottomLeft != 0);
            prop(PropKeys::LineCornerRadiusBottomRight)->MergeBool(bottomRight != 0);
        } else {
            // With four square corners a radius of 0 is merged and the corner switches are left as
            // they were.
            radius.MergeShort(0);
        }
        const bool noCorners = (type == Quarn::LayoutObject::kSlideControlObject && component == OVStyle::kDot) ||
                               (type == Quarn::LayoutObject::kPortalObject && component != OVStyle::kSelf);
        // A radius that is mixed, within this object or against those read before it, disables the
        // four corner switches. The dots of a slide control and the inner components of a portal
        // disable them as well, and their radius too.
        for (const Quarn::unistring* key :
             {&PropKeys::LineCornerRadiusTopLeft, &PropKeys::LineCornerRadiusTopRight,
              &PropKeys::LineCornerRadiusBottomLeft, &PropKeys::LineCornerRadiusBottomRight})
            if (radius.IsMixed() || noCorners) prop(*key)->SetEnabled(false);
        if (noCorners) radius.SetEnabled(false);
    }

    // Which edges of a field draw their border.
    if ((!panel && !manager.IsSelectedSubType(Sub::kBarDividers)) || type == Quarn::LayoutObject::kSlideControlObject) {
        const auto present = [&](OVStyle::Component where, OVStyle::Property property) {
            return BorderStyleOf(style, where, state, property) != OVStyle::kBorderNone;
        };
        const bool left = present(border, OVStyle::kBorderLeftStyle);
        prop(PropKeys::FieldBorderLeft)->MergeBool(left);
        if (!dropDown) {
            const bool top = present(border, OVStyle::kBorderTopStyle);
            const bool bottom = present(border, OVStyle::kBorderBottomStyle);
            const bool right = present(border, OVStyle::kBorderRightStyle);
            prop(PropKeys::FieldBorderTop)->MergeBool(top);
            prop(PropKeys::FieldBorderBottom)->MergeBool(bottom);
            prop(PropKeys::FieldBorderRight)->MergeBool(right);
            // Combined from this object's own edges and not from the four props, which may already
            // hold what earlier objects merged.
            prop(PropKeys::FieldBorderAll)->MergeBool(left && top && bottom && right);
        }
        if (field && !manager.IsSelectedSubType(Sub::kDropDownIcon))
            prop(PropKeys::FieldBorderBetweenReps)->MergeBool(present(OVStyle::kRepeatBorder, OVStyle::kBorderBottomStyle));
        // For the popover itself the edge values are merged first and their switches then
        // disabled; FieldBorderAll is not among those four.
        if (type == Quarn::LayoutObject::kPopoverObject && component == OVStyle::kSelf)
            for (const Quarn::unistring* key : {&PropKeys::FieldBorderLeft, &PropKeys::FieldBorderTop,
                                                &PropKeys::FieldBorderBottom, &PropKeys::FieldBorderRight})
                prop(*key)->SetEnabled(false);
    }
}

// The component that holds the paddings depends on the object type. Slide controls, popovers and
// bar dividers are handled first and return, text fields come next, and what remains is read from
// an inner border. A padding the style does not set is merged as 0.
void ReadPaddingProps(SelectionPropMgr& manager, const Quarn::IStyle& style, OVStyle::Component component,
                      OVStyle::State state, const Quarn::LayoutObject* object) {
    using Sub = OVStyle::SubObjectTypes;
    PropGroup& group = manager.GetGroup();
    const auto prop = [&group](const Quarn::unistring& key) { return group.GetModelProp(key); };
    const auto merge = [&](const Quarn::unistring& key, OVStyle::Component where, OVStyle::Property property) {
        prop(key)->MergeDouble(PointsOf(style, where, state, property));
    };
    const int32_t type = object ? object->GetType() : 0;
    const bool icon = manager.IsSelectedSubType(Sub::kButtonIcon) || manager.IsSelectedSubType(Sub::kSegmentIcon);
    // A slide control's bottom distance belongs to its dots, the other three to its contents.
    if (type == Quarn::LayoutObject::kSlideControlObject) {
        merge(PropKeys::PaddingLeft, OVStyle::kContents, OVStyle::kLeft);
        merge(PropKeys::PaddingRight, OVStyle::kContents, OVStyle::kRight);
        merge(PropKeys::PaddingTop, OVStyle::kContents, OVStyle::kTop);
        merge(PropKeys::PaddingBottom, OVStyle::kDot, OVStyle::kBottom);
        return;
    }
    // A popover's top distance is that of its text component, while the other three belong to its
    // contents.
    if (type == Quarn::LayoutObject::kPopoverObject) {
        merge(PropKeys::PaddingLeft, OVStyle::kContents, OVStyle::kLeft);
        merge(PropKeys::PaddingRight, OVStyle::kContents, OVStyle::kRight);
        merge(PropKeys::PaddingBottom, OVStyle::kContents, OVStyle::kBottom);
        merge(PropKeys::PaddingTop, OVStyle::kText, OVStyle::kTop);
        return;
    }
    if (type == Quarn::LayoutObject::kButtonBarObject) {
        if (manager.IsSelectedSubType(Sub::kBarDividers)) {
            // The dividers' two paddings run along the bar: across a
            // vertical bar, down a horizontal one.
            const auto* bar = dynamic_cast<const Quarn::SegmentedBarLayoutObject*>(object);
            const bool vertical = bar && bar->HasSegmentedBarFlag(1);
            const Quarn::unistring& first = vertical ? PropKeys::PaddingLeft : PropKeys::PaddingTop;
            const Quarn::unistring& second = vertical ? PropKeys::PaddingRight : PropKeys::PaddingBottom;
            merge(first, OVStyle::kButtonBarDividers, OVStyle::kPaddingLeft);
            merge(second, OVStyle::kButtonBarDividers, OVStyle::kPaddingRight);
            return;
        }
        // Apart from its dividers a bar adds no padding: it leaves here or, with a segment icon
        // chosen, at the icon test below.
        if (!manager.IsSelectedSubType(Sub::kSegmentIcon)) return;
    }
    // Relies on the type numbers from line to oval being consecutive; a type numbered between them
    // would be taken for a shape and lose its padding props.
    const bool shape = type >= Quarn::LayoutObject::kLineObject && type <= Quarn::LayoutObject::kOvalObject;
    if (icon || shape || type == Quarn::LayoutObject::kPortalObject || type == Quarn::LayoutObject::kGroupObject ||
        manager.IsSelectedSubType(Sub::kDropDownIcon) || manager.IsSelectedSubType(Sub::kBarDividers) ||
        state.IsPlaceholder())
        return;
    (void)component;
    // Text fields keep their padding as margins of the text component. Container fields go on to
    // the inner border like the remaining types.
    const bool textField = type == Quarn::LayoutObject::kFieldObject && !IsContainerField(manager, *object);
    if (textField) {
        merge(PropKeys::PaddingLeft, OVStyle::kText, OVStyle::kMarginLeft);
        merge(PropKeys::PaddingTop, OVStyle::kText, OVStyle::kMarginTop);
        merge(PropKeys::PaddingRight, OVStyle::kText, OVStyle::kMarginRight);
        merge(PropKeys::PaddingBottom, OVStyle::kText, OVStyle::kMarginBottom);
        return;
    }
    const OVStyle::Component inner =
        type == Quarn::LayoutObject::kTabPanelObject ? OVStyle::kTabInnerBorder : OVStyle::kInnerBorder;
    merge(PropKeys::PaddingLeft, inner, OVStyle::kPaddingLeft);
    merge(PropKeys::PaddingTop, inner, OVStyle::kPaddingTop);
    merge(PropKeys::PaddingRight, inner, OVStyle::kPaddingRight);
    merge(PropKeys::PaddingBottom, inner, OVStyle::kPaddingBottom);
}

// Settles first whether an outer and an inner shadow apply to this type and component, and where
// the inner one is kept; `read` then merges seven props for each shadow that applies. One that
// does not apply merges nothing and so cannot make the props mixed.
void ReadShadowProps(SelectionPropMgr& manager, const Quarn::IStyle& style, OVStyle::Component component,
                     OVStyle::State state, const Quarn::LayoutObject* object) {
    using Sub = OVStyle::SubObjectTypes;
    const int32_t type = object ? object->GetType() : 0;
    const bool line = type == Quarn::LayoutObject::kLineObject;
    const bool slide = type == Quarn::LayoutObject::kSlideControlObject;
    const bool popover = type == Quarn::LayoutObject::kPopoverObject;
    const bool segment = object && IsSegmentObject(*object, *manager.GetWindow().GetLayout());
    // An outer shadow needs an object, so a style read without one can show an inner shadow at
    // most. Slide controls and popovers have an outer shadow for kSelf alone, and bar segments
    // have none.
    bool outer = object && !line && !(type == Quarn::LayoutObject::kPortalObject && component != OVStyle::kSelf) &&
                 !manager.IsSelectedSubType(Sub::kDropDownIcon) && !manager.IsSelectedSubType(Sub::kBarDividers);
    if (slide || popover)
        outer = outer && component == OVStyle::kSelf;
    else if (segment)
        outer = false;
    bool inner = !line && !((type == Quarn::LayoutObject::kPortalObject || slide) && component != OVStyle::kSelf) &&
                 type != Quarn::LayoutObject::kTabPanelObject;
    OVStyle::Component innerComponent = OVStyle::kInnerBorder;
    // Replaces the general answer above, which rules out the contents of a slide control: its
    // inner shadow is read just there, and in the normal state alone.
    if (slide) {
        inner = component == OVStyle::kContents && state == OVStyle::kNormal;
        innerComponent = OVStyle::kContents;
    } else if (popover) {
        inner = inner && component == OVStyle::kContents;
        innerComponent = OVStyle::kContents;
    }
    if (type == Quarn::LayoutObject::kButtonBarObject) inner = false;
    // The drop-down icon has its inner shadow on the icon component; its outer shadow was ruled
    // out above.
    if (manager.IsSelectedSubType(Sub::kDropDownIcon)) innerComponent = OVStyle::kIcon;
    PropGroup& group = manager.GetGroup();
    // Lets one lambda serve both shadows. The two calls fill the members by position and the
    // members share one type, so swapped keys would compile unnoticed; keep the order of the lists
    // equal to this one.
    struct Keys {
        const Quarn::unistring &flag, &color, &opacity, &h, &v, &blur, &spread;
    };
    const auto read = [&](OVStyle::Component where, bool on, bool inset, const Keys& keys) {
        if (!on) return;
        const auto* layers = ValueAs<std::vector<OVStyle::Shadow>>(style, where, state, OVStyle::kBoxShadow);
        const OVStyle::Shadow* first = nullptr;
        // Outer and inner shadows share one list of layers, and the inset flag tells them apart.
        // The search stops at the first match, so further layers of the same kind are not shown.
        if (layers)
            for (const OVStyle::Shadow& each : *layers)
                if (each.inset == inset) {
                    first = &each;
                    break;
                }
        // Without a matching layer the values of a default shadow are merged and the flag reads
        // false, so an object without a shadow still differs from one that has it.
        const OVStyle::Shadow shown = first ? *first : OVStyle::Shadow{};
        // Lengths are cut toward zero, so 2.7 reads as 2 and -2.7 as -2. The opacity below is
        // rounded to whole percent instead: alpha 0.35 reads as 35.
        const auto whole = [](const OVStyle::Length& length) { return static_cast<int16_t>(std::trunc(length.value)); };
        group.GetModelProp(keys.flag)->MergeBool(first && shown.type == OVStyle::kShadowOn);
        group.GetModelProp(keys.color)->Merge<PropKind::kColor>(shown.color);
        group.GetModelProp(keys.opacity)->MergeShort(static_cast<int16_t>(std::lround(shown.color.alpha * 100)));
        group.GetModelProp(keys.h)->MergeShort(whole(shown.offsetX));
        group.GetModelProp(keys.v)->MergeShort(whole(shown.offsetY));
        group.GetModelProp(keys.blur)->MergeShort(whole(shown.blur));
        group.GetModelProp(keys.spread)->MergeShort(whole(shown.spread));
    };
    read(OVStyle::kSelf, outer, false,
         {PropKeys::OuterShadow, PropKeys::OuterShadowColor, PropKeys::OuterShadowOpacity, PropKeys::OuterShadowHOffset,
          PropKeys::OuterShadowVOffset, PropKeys::OuterShadowBlur, PropKeys::OuterShadowSpread});
    read(innerComponent, inner, true,
         {PropKeys::InnerShadow, PropKeys::InnerShadowColor, PropKeys::InnerShadowOpacity, PropKeys::InnerShadowHOffset,
          PropKeys::InnerShadowVOffset, PropKeys::InnerShadowBlur, PropKeys::InnerShadowSpread});
}

// Reads one style into the group's props. The component comes from the view manager, or is kSelf
// without one, so the chosen part has to be set before the call. `object` may be null for a style
// that belongs to no object; lines and paddings are then left out.
void ReadObjectStyleProps(SelectionPropMgr& manager, const Quarn::LayoutObject* object, const Quarn::IStyle& style,
                          const Quarn::CoordRect& bounds, OVStyle::State state) {
    using Sub = OVStyle::SubObjectTypes;
    SelectionViewManager* views = manager.GetWindow().GetSelectionViewManager();
    const OVStyle::Component component = views ? views->GetObjectSubComponent() : OVStyle::kSelf;
    PropGroup& group = manager.GetGroup();
    const int32_t type = object ? object->GetType() : 0;
    const bool icon = manager.IsSelectedSubType(Sub::kButtonIcon) || manager.IsSelectedSubType(Sub::kSegmentIcon);
    const bool segment = object && IsSegmentObject(*object, *manager.GetWindow().GetLayout());
    const bool bar40 = type == Quarn::LayoutObject::kButtonBarObject && manager.IsSelectedSubType(Sub::kBarSegment);
    const bool segment3839 =
        segment && (manager.IsSelectedSubType(Sub::kBarOutline) || manager.IsSelectedSubType(Sub::kBarDividers));
    const bool placeholder = state.IsPlaceholder();
    const StyleConverter converter(bounds, &style, component, state);
    const bool borderImage = converter.GetBackgroundFillKind() == 3 && converter.GetBackgroundImageSizing() == 3;
    // A field's text baseline: the bottom edge of its baseline component.
    if (type == Quarn::LayoutObject::kFieldObject && !icon && !manager.IsSelectedSubType(Sub::kDropDownIcon) &&
        !placeholder) {
        const int32_t code =
            LineCodeOfBorder(BorderStyleOf(style, OVStyle::kBaseline, state, OVStyle::kBorderBottomStyle));
        group.GetModelProp(PropKeys::TextBaselineStyle)->MergeInt(code);
        // Follows the rules for edges in ReadLineProps: no line means a thickness of 0, and a line
        // without a width counts as 1 point.
        group.GetModelProp(PropKeys::TextBaselineThickness)
            ->MergeDouble(code == 0 ? 0 : PointsOf(style, OVStyle::kBaseline, state, OVStyle::kBorderBottomWidth, 1));
        const auto* color = ValueAs<OVStyle::Color>(style, OVStyle::kBaseline, state, OVStyle::kBorderBottomColor);
        group.GetModelProp(PropKeys::TextBaselineColor)
            ->Merge<PropKind::kColor>(color && !color->IsNoColor() ? *color : OVStyle::Color{0, 0, 0, 1});
    }
    // In a placeholder state fill and lines are skipped, while shadows and the state props below
    // are still read.
    if (type != Quarn::LayoutObject::kLineObject && type != Quarn::LayoutObject::kButtonBarObject && !placeholder)
        ReadFillProps(manager, style, component, state, bounds, object);
    // A part draws its theme's lines alone: it offers none to change.
    if (object && !bar40 && !segment3839 && !placeholder && !icon)
        ReadLineProps(manager, style, component, state, object, borderImage);
    if (object) ReadPaddingProps(manager, style, component, state, object);
    if (!icon) ReadShadowProps(manager, style, component, state, object);
    // These are merged whichever readers were left out above, so the state and component shown
    // cover each object read. The state type is 0 without a view manager.
    group.GetModelProp(PropKeys::ObjectStateType)->MergeInt(views ? views->GetObjectStateType() : 0);
    group.GetModelProp(PropKeys::ObjectState)->Merge<PropKind::kState>(state);
    group.GetModelProp(PropKeys::ObjectSubComponent)->Merge<PropKind::kComponent>(component);
    group.GetModelProp(PropKeys::ObjectStyleCopied)->MergeBool(HasCopiedObjectStyle());
}

// Fills font, size, colour and face whether or not the style sets them, falling back to the
// document font and size, black and a plain face. CompleteCharacterStyle differs in that it
// changes just the attributes it finds set.
Quarn::CharacterStyle CharacterStyleOfStyle(const Quarn::IStyle& style, OVStyle::State state) {
    Quarn::CharacterStyle text;
    const auto* font = ValueAs<int32_t>(style, OVStyle::kSelf, state, OVStyle::kFontId);
    // A number no face has is drawn in the document font, and reads as it.
    const bool known = font && *font <= 0x7FFF && Quarn::DBFontManager::IsKnownFont(static_cast<int16_t>(*font));
    text.SetFont(known ? static_cast<int16_t>(*font) : Quarn::DBFontManager::DocumentFont);
    const auto* size = ValueAs<OVStyle::Length>(style, OVStyle::kSelf, state, OVStyle::kFontSize);
    // Sizes are whole points here: 11.5 becomes 12, since lround takes halves away from zero.
    text.SetSize(size ? static_cast<int16_t>(std::lround(size->value)) : Quarn::DBFontManager::DocumentFontSize);
    const auto* color = ValueAs<OVStyle::Color>(style, OVStyle::kSelf, state, OVStyle::kTextColor);
    text.SetColor(color && !color->IsNoColor() ? PackedColor(*color) : 0);
    uint32_t face = 0;
    // The cast keeps the low 16 bits, so a negative stored number cannot set face bits above them.
    if (const auto* bits = ValueAs<int32_t>(style, OVStyle::kSelf, state, OVStyle::kFontFace))
        face = static_cast<uint16_t>(*bits);
    // A weight or slant of their own have the last word over the face's bits, as the text shows them.
    if (const auto* weight = ValueAs<int32_t>(style, OVStyle::kSelf, state, OVStyle::kFontWeight))
        face = *weight >= OVStyle::kWeightBold ? (face | kFaceBold) : (face & ~kFaceBold);
    if (const auto* slant = ValueAs<int32_t>(style, OVStyle::kSelf, state, OVStyle::kFontStyle))
        face = *slant == OVStyle::kFontItalic ? (face | kFaceItalic) : (face & ~kFaceItalic);
    // With face bits 0x300, a weight below kWeightBold and an italic slant, this stores 0x200: the
    // weight clears 0x100 and the slant leaves 0x200 set.
    text.SetFace(face);
    return text;
}

// Lays an object's own settings over a style that already has values. A font that is not known, or
// a no-color value, is treated as not set, so the text keeps what it had and does not drop to the
// document font or black.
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
    // With none of the three set the face is not written at all, so `text` keeps its face, and
    // also whether that face is enabled.
    if (!bits && !weight && !slant) return;
    // Own face bits replace the whole face. Without them, weight and slant adjust the face the
    // text already has, or 0 if that is not enabled: face 0x400 with a bold weight becomes 0x500.
    uint32_t face = bits ? static_cast<uint16_t>(*bits) : (text.IsEnabled(Quarn::CharacterStyle::kFace) ? text.GetFace() : 0);
    if (weight) face = *weight >= OVStyle::kWeightBold ? (face | kFaceBold) : (face & ~kFaceBold);
    if (slant) face = *slant == OVStyle::kFontItalic ? (face | kFaceItalic) : (face & ~kFaceItalic);
    text.SetFace(face);
}

// An attribute that the style does not have enabled has no single value to show. Its prop is still
// merged and then marked mixed, so the stored number is not taken for a common one.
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
    // Plain needs an enabled face without a single bit set; a face that is not enabled reads as
    // not plain.
    prop(PropKeys::TextStylePlain)->MergeBool(faceKnown && face == 0);
    for (const auto& [key, bit] : bits) prop(*key)->MergeBool(faceBit(bit));
    const bool upper = faceBit(kUpperCase);
    const bool lower = faceBit(kLowerCase);
    // At most one of these three comes out true: bits 0x30 read as title case, 0x10 alone as upper
    // case and 0x20 alone as lower case.
    prop(PropKeys::TextStyleTitleCase)->MergeBool(upper && lower);
    prop(PropKeys::TextStyleUpperCase)->MergeBool(upper && !lower);
    prop(PropKeys::TextStyleLowerCase)->MergeBool(lower && !upper);
    prop(PropKeys::TextStyleStrikethru)->MergeBool((face & 0x1) != 0);
    prop(PropKeys::TextStyleBits)->Merge<PropKind::kUShort>(static_cast<uint16_t>(face));
}

// Indents are converted to the window's ruler units, while leading and spacing are merged as
// stored. A measure the paragraph style does not have enabled is marked mixed after its merge.
void ReadParagraphStyleProps(SelectionPropMgr& manager, const Quarn::ParagraphStyle& paragraph, bool noTabs,
                             OVStyle::State state) {
    using Quarn::ParagraphStyle;
    PropGroup& group = manager.GetGroup();
    const auto prop = [&group](const Quarn::unistring& key) { return group.GetModelProp(key); };
    // A placeholder's text has no paragraphs of its own.
    if (state.IsPlaceholder()) return;
    const int32_t units = manager.GetWindow().GetRulerUnits();
    const auto length = [&](const Quarn::unistring& key, ParagraphStyle::Measure which, uint32_t attribute) {
        Prop& p = *prop(key);
        p.MergeFloat(static_cast<float>(ConvertPointsToRulerUnits(paragraph.GetMeasure(which), units)));
        if (!paragraph.IsEnabled(attribute)) p.SetMixed(true);
    };
    length(PropKeys::PgfIndentLeft, ParagraphStyle::kMeasureIndentLeft, ParagraphStyle::kIndentLeft);
    length(PropKeys::PgfIndentFirst, ParagraphStyle::kMeasureIndentFirst, ParagraphStyle::kIndentFirst);
    length(PropKeys::PgfIndentRight, ParagraphStyle::kMeasureIndentRight, ParagraphStyle::kIndentRight);
    // `evenWhileEditing` is passed as true for the leading alone: while layout text is being
    // edited, a leading that is not enabled keeps its merged value and is not marked mixed. The
    // spaces before and after are marked mixed even then.
    const auto spacing = [&](const Quarn::unistring& key, ParagraphStyle::Measure which, uint32_t attribute,
                             bool evenWhileEditing) {
        Prop& p = *prop(key);
        p.MergeFloat(static_cast<float>(paragraph.GetMeasure(which)));
        if (!paragraph.IsEnabled(attribute) && !(evenWhileEditing && manager.IsEditingLayoutText())) p.SetMixed(true);
    };
    spacing(PropKeys::PgfLeadingSpace, ParagraphStyle::kMeasureLeading, ParagraphStyle::kLeading, true);
    // The units are merged as a code and again as text; both come from the same value, so the two
    // props agree.
    prop(PropKeys::PgfLeadingUnits)->MergeInt(paragraph.GetLeadingUnits());
    prop(PropKeys::PgfLeadingUnitsString)->MergeUnistring(GetLeadingUnitsText(paragraph.GetLeadingUnits()));
    spacing(PropKeys::PgfBeforeSpace, ParagraphStyle::kMeasureSpaceBefore, ParagraphStyle::kSpaceBefore, false);
    spacing(PropKeys::PgfAfterSpace, ParagraphStyle::kMeasureSpaceAfter, ParagraphStyle::kSpaceAfter, false);
    // Leaves out the direction along with the tab stops.
    if (noTabs) return;
    // Tab stops are merged by a method of PropTabInfo, hence the cast. If the prop under this key
    // is of another kind, the tabs are skipped and the direction is still read.
    if (auto* tabs = dynamic_cast<PropTabInfo*>(prop(PropKeys::PgfTabStops))) tabs->MergeTabInfo(paragraph.GetTabs());
    prop(PropKeys::PgfDirection)->MergeInt(paragraph.GetDirection());
    if (!paragraph.IsEnabled(ParagraphStyle::kDirection)) prop(PropKeys::PgfDirection)->SetMixed(true);
}

// Codes 0 to 3 have a resource text. Another code gives an empty string, which
// ReadParagraphStyleProps merges like the others, so a new unit needs its case here to show a
// text.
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
