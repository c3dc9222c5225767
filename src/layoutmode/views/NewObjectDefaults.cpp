#include "layoutmode/views/NewObjectDefaults.h"

#include "dbcore/DBFontManager.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TabLayoutObject.h"
#include "platkit/XText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;

// A new tab control's first panel is named by this text of the client's.
constexpr int32_t kClientStrings = 329, kFirstTabLabel = 2415;
// The panels of a new slide control and the segments of a new button bar.
constexpr int kNewSlidePanels = 3, kNewBarSegments = 3;
// Field options a new field never takes from the window's field for new
// objects: the icon and the three options that belong to a field's list.
constexpr uint32_t kFieldFlagsNotCopied = 0x9C00;
// Of the window's field for new objects a new text takes every object flag
// but the tooltip and 0x4; the top nibble stays its own.
constexpr uint32_t kTextFlagsCopied = 0x0FFFBFFB, kTextFlagsKept = 0xF0000000;

// Whether a new object of the type shows a text of its own, which takes the
// window's text style for new objects.
bool ShowsText(int32_t type) {
    return type == LayoutObject::kFieldObject || type == LayoutObject::kTextObject ||
           type == LayoutObject::kButtonObject || type == LayoutObject::kPopoverButtonObject;
}

// The size of the window's text style for new objects, the document's size
// when it names none.
int16_t DefaultTextSize(OVDocWindow& window) {
    const Quarn::CharacterStyle text =
        window.GetSelectionPropMgr().GetDefaultAttrs().GetTextStyle(OVStyle::kNormal);
    return text.IsEnabled(Quarn::CharacterStyle::kSize) && text.GetSize() > 0
               ? text.GetSize()
               : int16_t(Quarn::DBFontManager::DocumentFontSize);
}

void SetOwn(LayoutObject& object, OVStyle::Property property, OVStyle::Value value) {
    object.EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, property, std::move(value));
}

// Writes the window's text and paragraph style for new objects into the
// object's own style: font, size, colour, face and alignment, each where the
// defaults give one that text can take.
void GiveDefaultTextStyle(OVDocWindow& window, LayoutObject& object) {
    const TSelectionAttrs& attrs = window.GetSelectionPropMgr().GetDefaultAttrs();
    const Quarn::CharacterStyle text = attrs.GetTextStyle(OVStyle::kNormal);
    if (text.IsEnabled(Quarn::CharacterStyle::kFont) && Quarn::DBFontManager::IsKnownFont(text.GetFont()))
        SetOwn(object, OVStyle::kFontId, int32_t(text.GetFont()));
    if (text.IsEnabled(Quarn::CharacterStyle::kSize) && text.GetSize() >= 1 && text.GetSize() <= 500)
        SetOwn(object, OVStyle::kFontSize, OVStyle::Length::Pixels(text.GetSize()));
    if (text.IsEnabled(Quarn::CharacterStyle::kColor)) {
        const uint32_t rgb = text.GetColor();
        SetOwn(object, OVStyle::kTextColor,
               OVStyle::Color{float(rgb & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb >> 16 & 0xFF) / 255, 1});
    }
    if (text.IsEnabled(Quarn::CharacterStyle::kFace)) {
        const int32_t face = int32_t(text.GetFace() & 0xFFFF);
        SetOwn(object, OVStyle::kFontFace, face);
        SetOwn(object, OVStyle::kFontWeight,
               int32_t(face & XCharStyle::kFaceBold ? OVStyle::kWeightBold : OVStyle::kWeightNormal));
        SetOwn(object, OVStyle::kFontStyle,
               int32_t(face & XCharStyle::kFaceItalic ? OVStyle::kFontItalic : OVStyle::kFontNormal));
    }
    const Quarn::ParagraphStyle paragraph = attrs.GetParaStyle(OVStyle::kNormal);
    if (paragraph.IsEnabled(Quarn::ParagraphStyle::kAlignment) && paragraph.GetAlignment() >= OVStyle::kAlignLeft &&
        paragraph.GetAlignment() <= OVStyle::kAlignJustify)
        SetOwn(object, OVStyle::kTextAlign, int32_t(paragraph.GetAlignment()));
}

// A button's icon is as large as its label's text.
void GiveGlyphSize(OVDocWindow& window, LayoutObject& object) {
    auto* button = dynamic_cast<Quarn::ButtonLayoutObject*>(&object);
    if (!button) return;
    const OVStyle::Value* size = object.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize);
    const auto* length = size ? std::get_if<OVStyle::Length>(size) : nullptr;
    const double points = length && length->unit == OVStyle::kUnitPixels && !length->IsAuto()
                              ? length->value
                              : double(DefaultTextSize(window));
    button->SetGlyphSize(uint16_t(std::clamp(points, 1.0, 65535.0)));
}

LayoutObject& AddChild(Quarn::OVLayout& layout, const LayoutObject& parent, int32_t type, const CoordRect& bounds) {
    LayoutObject& child = layout.GetObjectStore().Add(Quarn::LayoutObjectFactory::Create(type));
    child.SetBounds(bounds);
    child.SetParentKey(parent.GetKey());
    return child;
}

// A tab control is of use with one panel at least: it comes with its first,
// named, which fills the control, as every panel does.
void AddDefaultTabPanels(Quarn::OVLayout& layout, const LayoutObject& control) {
    LayoutObject& panel = AddChild(layout, control, LayoutObject::kTabPanelObject, control.GetBounds());
    panel.SetText(Quarn::DBResource::GetResourceString(kClientStrings, kFirstTabLabel));
    SetOwn(panel, OVStyle::kTextAlign, int32_t(OVStyle::kAlignCenter));
}

void AddDefaultSlidePanels(Quarn::OVLayout& layout, const LayoutObject& control) {
    for (int panel = 0; panel < kNewSlidePanels; ++panel)
        (void)AddChild(layout, control, LayoutObject::kSlidePanelObject, control.GetBounds());
}

// Each segment starts with an equal share of the bar.
void AddDefaultButtonBarSegments(OVDocWindow& window, Quarn::OVLayout& layout, const LayoutObject& bar) {
    for (int index = 0; index < kNewBarSegments; ++index) {
        LayoutObject& segment = AddChild(layout, bar, LayoutObject::kButtonObject, bar.GetBounds());
        if (auto* button = dynamic_cast<Quarn::ButtonLayoutObject*>(&segment)) button->SetSegment(true);
        GiveDefaultTextStyle(window, segment);
        GiveGlyphSize(window, segment);
    }
}

} // namespace

void GiveNewObjectDefaults(OVDocWindow& window, Quarn::OVLayout& layout, LayoutObject& object, int32_t tool) {
    // Whole points: the knobs and the grid meet the object's edges.
    const CoordRect bounds = object.GetBounds();
    object.SetBounds({std::round(double(bounds.x)), std::round(double(bounds.y)),
                      std::max(1.0, std::round(double(bounds.width))), std::max(1.0, std::round(double(bounds.height)))});
    const int32_t type = object.GetType();
    const TSelectionAttrs& attrs = window.GetSelectionPropMgr().GetDefaultAttrs();
    if (ShowsText(type)) GiveDefaultTextStyle(window, object);
    switch (type) {
    case LayoutObject::kFieldObject:
        if (auto* field = dynamic_cast<Quarn::FieldLayoutObject*>(&object)) {
            const Quarn::FieldLayoutObject& defaults = attrs.GetFieldObject();
            field->SetDisplayType(Quarn::FieldLayoutObject::kEditBox);
            field->SetFieldFlags(defaults.GetFieldFlags() & ~kFieldFlagsNotCopied);
            field->SetRepetitionsShown(defaults.GetRepetitionsShown());
            field->SetKeyboardType(defaults.GetKeyboardType());
        }
        break;
    case LayoutObject::kTextObject: {
        // A new text has no conditional formats, so it takes no flag saying it has.
        const uint32_t copied = attrs.GetFieldObject().GetFlags() & kTextFlagsCopied &
                                ~(LayoutObject::kConditionalFormattingFlag | LayoutObject::kSelectedFlag);
        const bool selected = object.IsSelected();
        const uint32_t flags = (object.GetFlags() & kTextFlagsKept) | copied;
        object.SetFlag(~0u, false);
        object.SetFlag(flags, true);
        object.Select(selected);
        break;
    }
    case LayoutObject::kPortalObject:
        if (auto* portal = dynamic_cast<Quarn::PortalLayoutObject*>(&object))
            portal->SetTableAliasKey(attrs.GetPortalObject().GetTableAliasKey());
        break;
    case LayoutObject::kButtonObject:
    case LayoutObject::kPopoverButtonObject:
        GiveGlyphSize(window, object);
        break;
    case LayoutObject::kTabControlObject:
        SetOwn(object, OVStyle::kTextAlign, int32_t(OVStyle::kAlignLeft));
        AddDefaultTabPanels(layout, object);
        break;
    case LayoutObject::kExternalObject:
        if (auto* external = dynamic_cast<Quarn::ExternalLayoutObject*>(&object)) {
            using Quarn::ExternalLayoutObject;
            external->SetExternalFlag(ExternalLayoutObject::kInteractiveFlag | ExternalLayoutObject::kShowProgressFlag |
                                          ExternalLayoutObject::kShowStatusFlag,
                                      true);
            if (tool == ProLayoutViewController::kChartTool)
                external->SetExternalType(ExternalLayoutObject::kChartType);
            else if (tool == ProLayoutViewController::kWebViewerTool)
                external->SetExternalType(ExternalLayoutObject::kWebViewerType);
        }
        break;
    case LayoutObject::kSlideControlObject:
        AddDefaultSlidePanels(layout, object);
        break;
    case LayoutObject::kButtonBarObject:
        AddDefaultButtonBarSegments(window, layout, object);
        break;
    default:
        break;
    }
    FitNewObjectChildren(layout, object);
}

void FitNewObjectChildren(Quarn::OVLayout& layout, const LayoutObject& object) {
    const CoordRect box = object.GetBounds();
    std::vector<LayoutObject*> segments;
    for (LayoutObject* child : layout.GetObjectStore().GetChildren(object.GetKey())) {
        if (child->GetType() == LayoutObject::kTabPanelObject || child->GetType() == LayoutObject::kSlidePanelObject)
            child->SetBounds(box);
        else if (object.GetType() == LayoutObject::kButtonBarObject)
            segments.push_back(child);
    }
    const double width = segments.empty() ? 0 : double(box.width) / double(segments.size());
    for (size_t index = 0; index < segments.size(); ++index)
        segments[index]->SetBounds({double(box.x) + double(index) * width, box.y, width, box.height});
}
