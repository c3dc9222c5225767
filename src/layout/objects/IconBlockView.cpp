/*
 * Draws the icon part of a field or button. DrawView looks up the owner, lets a button draw its
 * own glyph, and for other owners asks the behaviour and the style box whether and how to draw:
 * first the box or the native frame, then the picture chosen by the box's icon type. The field
 * pictures go through DrawFieldIconSVG, which settles the paint and takes the parsed document from
 * a cache shared by the whole process.
 */
#include "layout/objects/IconBlockView.h"

#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/SVGDocumentCache.h"
#include "layout/render/svg/SVGParser.h"
#include "ovengine/FieldDrawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {

/// The square of side `side` centred across the rect and down its first line.
CoordRect CentredSquare(const CoordRect& rect, Coord side, Coord firstLine) {
    return {rect.x + (rect.width - side) / 2, rect.y + (firstLine - side) / 2, side, side};
}

} // namespace

const SVGDocument* GetFieldIconDocument(const char* source) {
    // Parsed once for the life of the process: the texts are the program's own.
    static std::map<std::string, std::unique_ptr<SVGDocument>> documents;
    // Must come before the lookup, which builds a std::string from the pointer; that is undefined
    // for null.
    if (!source) return nullptr;
    auto found = documents.find(source);
    // The key is a copy of the text, so equal texts at different addresses share one document. A
    // null parse result is stored too, so a text that fails is not parsed again.
    if (found == documents.end()) found = documents.emplace(source, SVGParser(source).Parse()).first;
    return found->second.get();
}

void DrawFieldIconSVG(IGraphics& graphics, const char* source, const CoordRect& rect, const StyleImagedBox& box,
                      const igColor* color) {
    const SVGDocument* document = GetFieldIconDocument(source);
    if (!document || rect.IsEmpty()) return;
    SVGFillPaint paint;
    paint.color = box.iconColor;
    // Declared outside the block because `paint` holds only a raw pointer to the gradient, which
    // must live until DrawInRect returns.
    std::unique_ptr<SVGLinearGradient> gradient;
    if (!color && box.iconGradient) {
        gradient = CreateSVGGradientFromStyle(box.iconGradient.get());
        // When no gradient can be made, the paint stays as set above, with the box's plain icon
        // colour.
        if (gradient) paint.kind = 3, paint.gradient = gradient.get();
    }
    if (color) paint.color = *color;
    graphics.SaveState();
    document->DrawInRect(&graphics, rect, &paint);
    graphics.RestoreState();
}

// Keeps the ID, not the pointer, so each use looks the owner up again and must cope with getting
// null.
IconBlockView::IconBlockView(LayoutObjectView* owner) : mOwner(owner ? owner->ID() : kNullViewID) {}

LayoutObjectView* IconBlockView::GetOwner() const {
    return dynamic_cast<LayoutObjectView*>(ViewByIDIfExists(mOwner));
}

igColor IconBlockView::GetIconColor(const StyleImagedBox& box) const {
    igColor color;
    if (LayoutObjectView* owner = GetOwner())
        if (owner->GetIconColorOverride(OVStyle::kIcon, OVStyle::kNormal, color)) return color;
    return box.iconColor;
}

// An empty result for content without height makes DrawFieldIconSVG draw nothing.
CoordRect IconBlockView::CalendarRect(const CoordRect& content, bool nativeLook, Coord firstLine) {
    if (content.height <= 0) return {};
    CoordRect r;
    if (nativeLook) {
        r = {content.x + 3, content.y + 3, 11, 10};
        // At height 13 the full picture just fits, 3 + 10. At 9 the scale is 6 / 12, giving 5.5 by
        // 5; at 3 or less the size is zero.
        if (content.height <= 12) {
            // Shrunk to fit, keeping the picture's proportions.
            const double scale = std::max<double>(0, content.height - 3) / 12;
            r.width = r.width * scale;
            r.height = r.height * scale;
        }
    } else {
        // Both sides follow from the content's width, not its height: a width of 16 gives 11 by
        // 10. With a first line of 16 the origin is (2.5, 3) from the content's corner, before
        // rounding down.
        r.width = content.width * 0.6875;
        r.height = content.width * 0.625;
        r.x = content.x + (content.width - r.width) / 2;
        r.y = content.y + (firstLine - r.height) / 2;
    }
    // Only the origin is rounded, so the size may stay fractional. Floor also moves a negative
    // origin outwards, where truncation would move it inwards.
    r.x = std::floor(r.x);
    r.y = std::floor(r.y);
    return r;
}

void IconBlockView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    LayoutObjectView* owner = GetOwner();
    // A button's icon is the glyph it names, drawn in its box.
    if (auto* button = dynamic_cast<ButtonLayoutObjectView*>(owner)) {
        // PaintsStyleBox answers false, so the box is painted from here, and it must come before
        // the glyph that lies on it.
        CSSBlockView::DrawView(graphics, dirty);
        const StyleImagedBox* box = GetStyleBox();
        button->DrawIcon(graphics, GetBounds(), box ? GetIconColor(*box) : igColor::kBlack);
        return;
    }
    LayoutObjectBehavior* behavior = owner ? owner->GetBehavior().get() : nullptr;
    if (!behavior || !behavior->DrawsBordersAndBackground(OVStyle::kIcon) ||
        !behavior->DrawsIconOrScrollbar())
        return;
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return;
    const bool nativeLook = box->useDefaultAppearance;
    // With the native look the style box is not painted; DrawNativeFrame strokes its lines
    // instead.
    if (!nativeLook) CSSBlockView::DrawView(graphics, dirty);
    const Quarn::LayoutObject* object = behavior->GetLayoutObject();
    if (!object) return;
    const int32_t displayType = Quarn::FieldLayoutObject::DisplayTypeOf(*object);
    if (nativeLook) DrawNativeFrame(graphics, *box, displayType);
    // Tested only after the box or frame is drawn, so a component without an icon still shows
    // those.
    if (box->iconType == kNoIcon) return;

    CoordRect rect = box->contentRect;
    // The whole content height centres the icon vertically; a text field with a known line height
    // puts it level with its first line instead.
    Coord firstLine = rect.height;
    if (auto* field = dynamic_cast<FieldTextView*>(owner)) {
        const Coord line = field->GetFirstLineHeight();
        if (line > 0) firstLine = line;
    }
    const bool checked = behavior->GetState() == OVStyle::kPressed;
    igColor override;
    // Asked here rather than through GetIconColor, which would always yield a colour: a null
    // pointer lets DrawFieldIconSVG still use the box's gradient.
    const bool hasOverride = owner->GetIconColorOverride(OVStyle::kIcon, OVStyle::kNormal, override);
    DrawIcon(graphics, *box, rect, firstLine, nativeLook, checked, hasOverride ? &override : nullptr);
}

void IconBlockView::DrawNativeFrame(IGraphics& graphics, const StyleImagedBox& box, int32_t displayType) {
    using Field = Quarn::FieldLayoutObject;
    const CoordRect r = box.rect;
    graphics.SaveState();
    graphics.SetStrokeWidth(1);
    if (displayType == Field::kDropDownList || displayType == Field::kDropDownCalendar) {
        // The separator between the text and the icon.
        graphics.SetStrokeColor(box.borders.left.color);
        // The half unit centres the 1-wide stroke, so that with r.x = 10 it covers 10 to 11 and
        // does not straddle the edge.
        graphics.StrokeLine({r.x + 0.5, r.y}, {r.x + 0.5, r.Bottom()});
    } else if (displayType == Field::kCheckBoxSet || displayType == Field::kRadioButtonSet) {
        graphics.SetStrokeColor(box.borders.left.color);
        // Half the width makes a circle of a square box; a check box keeps square corners.
        const Coord radius = displayType == Field::kRadioButtonSet ? r.width / 2 : 0;
        graphics.BeginPath();
        // Inset by half the stroke on each side, so the outline stays inside the box: for a width
        // of 12 the path runs from 0.5 to 11.5 and the stroke from 0 to 12.
        graphics.EmitRoundedRectPath({r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1}, {radius, radius},
                                     {radius, radius}, {radius, radius}, {radius, radius});
        graphics.StrokePath();
    }
    graphics.RestoreState();
}

void IconBlockView::DrawIcon(IGraphics& graphics, const StyleImagedBox& box, const CoordRect& rect,
                             Coord firstLine, bool nativeLook, bool checked, const igColor* color) {
    using Field = Quarn::FieldLayoutObject;
    switch (box.iconType) {
    case kUpArrow:
    case kDropDownArrow:
        DrawFieldIconSVG(graphics, box.iconType == kUpArrow ? Field::kUpArrowSVG : Field::kDropDownArrowSVG,
                         CentredSquare(rect, rect.width * kArrowScale, firstLine), box, color);
        return;
    case kCalendar:
        DrawFieldIconSVG(graphics, Field::kCalendarSVG, CalendarRect(rect, nativeLook, firstLine), box, color);
        return;
    case kClassicCheckBox:
        // An unchecked mark draws nothing, which leaves only the box or frame already drawn by
        // DrawView.
        if (checked) DrawFieldIconSVG(graphics, Field::kClassicXSVG, rect, box, color);
        return;
    case kClassicRadio:
        if (checked) DrawFieldIconSVG(graphics, Field::kRadioSVG, rect, box, color);
        return;
    case kModernCheck:
        if (checked) {
            // The square starts at the content's top left corner and is not centred, so spare room
            // is left at the right or the bottom.
            const Coord side = std::min(rect.width, rect.height);
            DrawFieldIconSVG(graphics, Field::kModernCheckSVG, {rect.x, rect.y, side, side}, box, color);
        }
        return;
    case kModernCross:
        if (checked) DrawFieldIconSVG(graphics, Field::kModernXSVG, {rect.x, rect.y - 2, rect.width, rect.height}, box, color);
        return;
    default:
        return;
    }
}
