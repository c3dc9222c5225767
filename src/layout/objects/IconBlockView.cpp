#include "layout/objects/IconBlockView.h"

#include "layout/objects/FieldTextView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/FieldDrawing.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {

void FillTriangle(IGraphics& graphics, const CoordRect& square, bool pointingUp) {
    const Coord top = square.y + square.height * 0.25, bottom = square.y + square.height * 0.75;
    graphics.BeginPath();
    if (pointingUp) {
        graphics.MoveToPoint({square.x, bottom});
        graphics.AddLineToPoint({square.x + square.width / 2, top});
        graphics.AddLineToPoint({square.Right(), bottom});
    } else {
        graphics.MoveToPoint({square.x, top});
        graphics.AddLineToPoint({square.x + square.width / 2, bottom});
        graphics.AddLineToPoint({square.Right(), top});
    }
    graphics.ClosePath();
    graphics.FillPath();
}

/// A page with a heading band and a grid of day marks.
void DrawCalendar(IGraphics& graphics, const CoordRect& r) {
    graphics.SetStrokeWidth(1);
    graphics.StrokeRect({r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1});
    graphics.FillRect({r.x, r.y, r.width, std::max<Coord>(2, r.height * 0.25)});
    const Coord cell = r.width / 4, top = r.y + r.height * 0.4;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            graphics.FillRect({r.x + cell * (column + 0.5), top + row * r.height * 0.25, cell * 0.6,
                               std::max<Coord>(1, r.height * 0.12)});
}

void DrawCross(IGraphics& graphics, const CoordRect& r) {
    graphics.SetStrokeWidth(std::max<Coord>(1, r.width / 8));
    graphics.StrokeLine({r.x, r.y}, {r.Right(), r.Bottom()});
    graphics.StrokeLine({r.Right(), r.y}, {r.x, r.Bottom()});
}

void DrawCheckMark(IGraphics& graphics, const CoordRect& r) {
    graphics.SetStrokeWidth(std::max<Coord>(1, r.width / 8));
    graphics.BeginPath();
    graphics.MoveToPoint({r.x + r.width * 0.15, r.y + r.height * 0.55});
    graphics.AddLineToPoint({r.x + r.width * 0.4, r.y + r.height * 0.8});
    graphics.AddLineToPoint({r.x + r.width * 0.85, r.y + r.height * 0.2});
    graphics.StrokePath();
}

/// The square of side `side` centred across the rect and down its first line.
CoordRect CentredSquare(const CoordRect& rect, Coord side, Coord firstLine) {
    return {rect.x + (rect.width - side) / 2, rect.y + (firstLine - side) / 2, side, side};
}

} // namespace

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

CoordRect IconBlockView::CalendarRect(const CoordRect& content, bool nativeLook, Coord firstLine) {
    if (content.height <= 0) return {};
    CoordRect r;
    if (nativeLook) {
        r = {content.x + 3, content.y + 3, 11, 10};
        if (content.height <= 12) {
            // Shrunk to fit, keeping the picture's proportions.
            const double scale = std::max<double>(0, content.height - 3) / 12;
            r.width = r.width * scale;
            r.height = r.height * scale;
        }
    } else {
        r.width = content.width * 0.6875;
        r.height = content.width * 0.625;
        r.x = content.x + (content.width - r.width) / 2;
        r.y = content.y + (firstLine - r.height) / 2;
    }
    r.x = std::floor(r.x);
    r.y = std::floor(r.y);
    return r;
}

void IconBlockView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    LayoutObjectView* owner = GetOwner();
    LayoutObjectBehavior* behavior = owner ? owner->GetBehavior().get() : nullptr;
    if (!behavior || !behavior->DrawsBordersAndBackground(OVStyle::kIcon) ||
        !behavior->DrawsIconOrScrollbar())
        return;
    const StyleImagedBox* box = GetStyleBox();
    if (!box) return;
    const bool nativeLook = box->useDefaultAppearance;
    if (!nativeLook) CSSBlockView::DrawView(graphics, dirty);
    const Quarn::LayoutObject* object = behavior->GetLayoutObject();
    if (!object) return;
    const int32_t displayType = Quarn::FieldLayoutObject::DisplayTypeOf(*object);
    if (nativeLook) DrawNativeFrame(graphics, *box, displayType);
    if (box->iconType == kNoIcon) return;

    CoordRect rect = box->contentRect;
    Coord firstLine = rect.height;
    if (auto* field = dynamic_cast<FieldTextView*>(owner)) {
        const Coord line = field->GetFirstLineHeight();
        if (line > 0) firstLine = line;
    }
    const bool checked = behavior->GetState() == OVStyle::kPressed;
    graphics.SaveState();
    const igColor color = GetIconColor(*box);
    graphics.SetFillColor(color);
    graphics.SetStrokeColor(color);
    DrawIcon(graphics, box->iconType, rect, firstLine, nativeLook, checked);
    graphics.RestoreState();
}

void IconBlockView::DrawNativeFrame(IGraphics& graphics, const StyleImagedBox& box, int32_t displayType) {
    using Field = Quarn::FieldLayoutObject;
    const CoordRect r = box.rect;
    graphics.SaveState();
    graphics.SetStrokeWidth(1);
    if (displayType == Field::kDropDownList || displayType == Field::kDropDownCalendar) {
        // The separator between the text and the icon.
        graphics.SetStrokeColor(box.borders.left.color);
        graphics.StrokeLine({r.x + 0.5, r.y}, {r.x + 0.5, r.Bottom()});
    } else if (displayType == Field::kCheckBoxSet || displayType == Field::kRadioButtonSet) {
        graphics.SetStrokeColor(box.borders.left.color);
        const Coord radius = displayType == Field::kRadioButtonSet ? r.width / 2 : 0;
        graphics.BeginPath();
        graphics.EmitRoundedRectPath({r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1}, {radius, radius},
                                     {radius, radius}, {radius, radius}, {radius, radius});
        graphics.StrokePath();
    }
    graphics.RestoreState();
}

void IconBlockView::DrawIcon(IGraphics& graphics, int32_t kind, const CoordRect& rect, Coord firstLine,
                             bool nativeLook, bool checked) {
    switch (kind) {
    case kUpArrow:
    case kDropDownArrow:
        FillTriangle(graphics, CentredSquare(rect, rect.width * kArrowScale, firstLine), kind == kUpArrow);
        return;
    case kCalendar:
        if (const CoordRect r = CalendarRect(rect, nativeLook, firstLine); !r.IsEmpty())
            DrawCalendar(graphics, r);
        return;
    case kClassicCheckBox:
        if (checked) DrawCross(graphics, rect);
        return;
    case kClassicRadio:
        if (!checked) return;
        graphics.BeginPath();
        graphics.AddEllipseInRect(
            {rect.x + rect.width / 4, rect.y + rect.height / 4, rect.width / 2, rect.height / 2});
        graphics.FillPath();
        return;
    case kModernCheck:
        if (checked) {
            const Coord side = std::min(rect.width, rect.height);
            DrawCheckMark(graphics, {rect.x, rect.y, side, side});
        }
        return;
    case kModernCross:
        if (checked) DrawCross(graphics, {rect.x, rect.y - 2, rect.width, rect.height});
        return;
    default:
        return;
    }
}
