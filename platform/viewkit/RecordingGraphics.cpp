/*
 * Turns drawing calls into Call records appended to one list, and renders that list as text that a
 * test can compare. The drawing methods go through Add and fill just the fields their op needs.
 * Nothing is applied on the way: a rectangle is kept as the caller passed it, whatever translation
 * or clip came before. Lines() walks the list, takes the name from a table and picks the operands
 * by a switch on the op, so the recording method, the table and the switch must agree on each op.
 * The `values` list is shared, and its layout depends on the op.
 */
#include "viewkit/RecordingGraphics.h"

#include "basekit/unistring.h"
#include "viewkit/IImage.h"

#include <cstdint>
#include <cstdio>

using Quarn::CoordPoint;
using Quarn::CoordRect;

// The depth is counted as the call is recorded, so GetStateDepth needs no walk of the list.
void RecordingGraphics::SaveState() {
    ++mDepth;
    Add(Op::SaveState);
}

void RecordingGraphics::RestoreState() {
    // There is no floor: a restore without a save before it is still recorded and takes the depth
    // to -1.
    --mDepth;
    Add(Op::RestoreState);
}

void RecordingGraphics::Translate(Quarn::Coord dx, Quarn::Coord dy) {
    // The reference points into the call list, and the next Add may move the list's storage. Fill
    // the record before adding another.
    Call& call = Add(Op::Translate);
    call.to = {dx, dy};
}

void RecordingGraphics::Scale(double sx, double sy) {
    Call& call = Add(Op::Scale);
    call.to = {sx, sy};
}

void RecordingGraphics::ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& m) {
    // The order matters, as Lines() prints the six numbers just as they lie here.
    Add(Op::Concat).values = {m.a, m.b, m.c, m.d, m.e, m.f};
}

void RecordingGraphics::ClipToRect(const CoordRect& rect) {
    Call& call = Add(Op::Clip);
    call.rect = rect;
}

void RecordingGraphics::SetFillColor(const igColor& color) {
    Call& call = Add(Op::FillColor);
    call.color = color;
}

void RecordingGraphics::SetStrokeColor(const igColor& color) {
    Call& call = Add(Op::StrokeColor);
    call.color = color;
}

void RecordingGraphics::SetStrokeWidth(double width) {
    Call& call = Add(Op::StrokeWidth);
    call.value = width;
}

void RecordingGraphics::FillRect(const CoordRect& rect) {
    Call& call = Add(Op::FillRect);
    call.rect = rect;
}

void RecordingGraphics::StrokeRect(const CoordRect& rect) {
    Call& call = Add(Op::StrokeRect);
    call.rect = rect;
}

void RecordingGraphics::StrokeLine(CoordPoint from, CoordPoint to) {
    Call& call = Add(Op::Line);
    call.from = from;
    call.to = to;
}

void RecordingGraphics::DrawText(const Quarn::unistring& text, CoordPoint origin, double fontSize) {
    Call& call = Add(Op::Text);
    call.from = origin;
    call.value = fontSize;
    call.text = text;
}

void RecordingGraphics::DrawStyledText(const Quarn::unistring& text, CoordPoint origin, const igFontSpec& font,
                                       const igColor& color) {
    // Of the font only size, family, bold and italic are kept, so two fonts that differ in
    // anything else give equal records.
    Call& call = Add(Op::StyledText);
    call.from = origin;
    call.value = font.size;
    call.text = text;
    call.font = font.family;
    call.color = color;
    // Both flags are stored even when off, because Lines() reads values.at(0) and values.at(1),
    // which throw on a shorter list.
    call.values = {font.bold ? 1.0 : 0.0, font.italic ? 1.0 : 0.0};
}

void RecordingGraphics::DrawImage(const IImage* image, const CoordRect& rect) {
    Call& call = Add(Op::Image);
    call.rect = rect;
    // Only the pointer is kept and no reference is taken. The image has to be alive still when
    // Lines() asks it for its size.
    call.image = image;
}

void RecordingGraphics::SetLineDash(const igDashArray& dashes) {
    Call& call = Add(Op::Dash);
    // With no lengths the list stays empty and the line reads "dash phase 0".
    call.values = dashes.lengths;
    call.value = dashes.phase;
}

void RecordingGraphics::SetAlpha(double alpha) {
    Add(Op::Alpha).value = alpha;
}

void RecordingGraphics::BeginPath() {
    Add(Op::BeginPath);
}

void RecordingGraphics::MoveToPoint(CoordPoint point) {
    Add(Op::MoveTo).to = point;
}

void RecordingGraphics::AddLineToPoint(CoordPoint point) {
    Add(Op::LineTo).to = point;
}

void RecordingGraphics::AddCurveToPoint(CoordPoint control1, CoordPoint control2, CoordPoint end) {
    Call& call = Add(Op::CurveTo);
    // The two control points go into `values` and the end into `to`; Lines() joins them again, as
    // in "curveto 1 2 3 4 5 6" with the end at 5 6.
    call.values = {control1.x, control1.y, control2.x, control2.y};
    call.to = end;
}

void RecordingGraphics::ClosePath() {
    Add(Op::ClosePath);
}

void RecordingGraphics::EmitRoundedRectPath(const CoordRect& rect, Quarn::CoordSize topLeft,
                                            Quarn::CoordSize topRight, Quarn::CoordSize bottomRight,
                                            Quarn::CoordSize bottomLeft) {
    // Kept as a single call instead of moves, lines and curves, so a test can check the rectangle
    // and its radii directly. Each corner gives width, then height, clockwise from the top left.
    Call& call = Add(Op::RoundedRect);
    call.rect = rect;
    call.values = {topLeft.width,     topLeft.height,     topRight.width,   topRight.height,
                   bottomRight.width, bottomRight.height, bottomLeft.width, bottomLeft.height};
}

void RecordingGraphics::FillPath() {
    Add(Op::FillPath);
}

void RecordingGraphics::StrokePath() {
    Add(Op::StrokePath);
}

void RecordingGraphics::IntersectClipWithCurrentPath() {
    Add(Op::ClipPath);
}

void RecordingGraphics::SetLinearGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) {
    Call& call = Add(Op::LinearGradient);
    call.from = start;
    call.to = end;
    // Stops are flattened to five numbers each, with no count stored. Two stops make ten values,
    // which Lines() cuts up again at 0 and 5. Changing the number per stop means changing that
    // loop as well.
    for (const igGradient::Stop& stop : gradient.stops)
        call.values.insert(call.values.end(), {stop.offset, stop.color.red, stop.color.green, stop.color.blue,
                                               stop.color.alpha});
}

void RecordingGraphics::FillLinearGradientRect(const CoordRect& rect) {
    // Only the rectangle is kept here. The colours are in the record of the SetLinearGradient call
    // that came before.
    Add(Op::GradientFill).rect = rect;
}

void RecordingGraphics::AddEllipseInRect(const CoordRect& rect) {
    Add(Op::Ellipse).rect = rect;
}

void RecordingGraphics::AddRect(const CoordRect& rect) {
    Add(Op::AddRect).rect = rect;
}

void RecordingGraphics::FillPathEvenOdd() {
    Add(Op::FillPathEvenOdd);
}

void RecordingGraphics::IntersectClipPolygon(const std::vector<CoordPoint>& points) {
    Call& call = Add(Op::ClipPolygon);
    // Two numbers a point and no count, so an empty polygon is recorded too and prints as the bare
    // name.
    for (const CoordPoint& p : points)
        call.values.insert(call.values.end(), {p.x, p.y});
}

void RecordingGraphics::SetRadialGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) {
    Call& call = Add(Op::RadialGradient);
    call.from = start;
    call.to = end;
    // The same layout as for a linear gradient, since both ops share one case in Lines().
    for (const igGradient::Stop& stop : gradient.stops)
        call.values.insert(call.values.end(), {stop.offset, stop.color.red, stop.color.green, stop.color.blue,
                                               stop.color.alpha});
}

void RecordingGraphics::FillRadialGradientRect(const CoordRect& rect) {
    Add(Op::RadialGradientFill).rect = rect;
}

void RecordingGraphics::DrawTiledImageFromRect(const CoordRect& area, const IImage* image,
                                               const CoordRect& source, const CoordRect& firstTile) {
    Call& call = Add(Op::TiledImage);
    call.rect = area;
    call.image = image;
    // The source takes indexes 0 to 3 and the first tile 4 to 7; Lines() slices the list at just
    // these places.
    call.values = {source.x,    source.y,    source.width,    source.height,
                   firstTile.x, firstTile.y, firstTile.width, firstTile.height};
}

void RecordingGraphics::DrawImagedBox(const CoordRect& rect, const ImagedBox& box) {
    Call& call = Add(Op::ImagedBox);
    call.rect = rect;
    // Of the box only its picture is kept, again as a bare pointer, so the box's picture must
    // outlive the reading of the lines.
    call.image = box.picture.get();
}

void RecordingGraphics::SetAntiAlias(bool on) {
    Add(Op::AntiAlias).value = on ? 1 : 0;
}

namespace {

struct OpName {
    RecordingGraphics::Op op;
    const char* name;
};
// Found by op and not by position, so the order is free. The names are the first word of each
// line, so changing one breaks the tests that compare against it.
constexpr OpName kOpNames[] = {
    {RecordingGraphics::Op::SaveState, "save"},
    {RecordingGraphics::Op::RestoreState, "restore"},
    {RecordingGraphics::Op::Translate, "translate"},
    {RecordingGraphics::Op::Scale, "scale"},
    {RecordingGraphics::Op::Clip, "clip"},
    {RecordingGraphics::Op::FillColor, "fillcolor"},
    {RecordingGraphics::Op::StrokeColor, "strokecolor"},
    {RecordingGraphics::Op::StrokeWidth, "strokewidth"},
    {RecordingGraphics::Op::FillRect, "fill"},
    {RecordingGraphics::Op::StrokeRect, "stroke"},
    {RecordingGraphics::Op::Line, "line"},
    {RecordingGraphics::Op::Text, "text"},
    {RecordingGraphics::Op::Image, "image"},
    {RecordingGraphics::Op::Dash, "dash"},
    {RecordingGraphics::Op::Alpha, "alpha"},
    {RecordingGraphics::Op::BeginPath, "beginpath"},
    {RecordingGraphics::Op::MoveTo, "moveto"},
    {RecordingGraphics::Op::LineTo, "lineto"},
    {RecordingGraphics::Op::CurveTo, "curveto"},
    {RecordingGraphics::Op::ClosePath, "closepath"},
    {RecordingGraphics::Op::RoundedRect, "roundedrect"},
    {RecordingGraphics::Op::FillPath, "fillpath"},
    {RecordingGraphics::Op::StrokePath, "strokepath"},
    {RecordingGraphics::Op::ClipPath, "clippath"},
    {RecordingGraphics::Op::LinearGradient, "lineargradient"},
    {RecordingGraphics::Op::GradientFill, "gradientfill"},
    {RecordingGraphics::Op::Ellipse, "ellipse"},
    {RecordingGraphics::Op::AddRect, "addrect"},
    {RecordingGraphics::Op::FillPathEvenOdd, "eofillpath"},
    {RecordingGraphics::Op::ClipPolygon, "clippolygon"},
    {RecordingGraphics::Op::RadialGradient, "radialgradient"},
    {RecordingGraphics::Op::RadialGradientFill, "radialgradientfill"},
    {RecordingGraphics::Op::TiledImage, "tiledimage"},
    {RecordingGraphics::Op::ImagedBox, "imagedbox"},
    {RecordingGraphics::Op::AntiAlias, "antialias"},
    {RecordingGraphics::Op::StyledText, "styledtext"},
    {RecordingGraphics::Op::Concat, "concat"},
};

const char* NameOf(RecordingGraphics::Op op) {
    for (const OpName& entry : kOpNames)
        if (entry.op == op) return entry.name;
    // An op added to the enum without a table entry still compiles and shows up as "?" in the
    // lines.
    return "?";
}

// Shortest form of a number: 10, 2.5.
std::string Num(double v) {
    char buffer[32];
    // %g keeps six significant digits: 0.1 + 0.2 prints as 0.3 and 1234567 as 1.23457e+06. Values
    // that differ further down look equal in the lines; compare the records from GetCalls() for
    // those.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string RectText(const CoordRect& r) {
    return Num(r.x) + " " + Num(r.y) + " " + Num(r.width) + " " + Num(r.height);
}

std::string PointText(const CoordPoint& p) {
    return Num(p.x) + " " + Num(p.y);
}

// Puts a space before each number, unlike RectText and PointText, so callers add none and an empty
// range adds nothing. For {0, 0, 4, 4, 0, 0, 8, 8}, from 4 with count 4 gives " 0 0 8 8".
std::string ValuesText(const std::vector<double>& values, size_t from = 0, size_t count = SIZE_MAX) {
    std::string text;
    // Written as i - from < count because from + count would overflow with the default count and a
    // nonzero start.
    for (size_t i = from; i < values.size() && i - from < count; ++i)
        text += " " + Num(values[i]);
    return text;
}

std::string ColorText(const igColor& c) {
    return Num(c.red) + " " + Num(c.green) + " " + Num(c.blue) + " " + Num(c.alpha);
}

std::string ImageSizeText(const IImage* image) {
    // A call made with a null image still gives a complete line, ending in "none".
    return image ? std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()) : "none";
}

} // namespace

// Builds the text anew at each call. There is one line per record in the same order, so line i
// describes GetCalls()[i].
std::vector<std::string> RecordingGraphics::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(mCalls.size());
    for (const Call& call : mCalls) {
        std::string line = NameOf(call.op);
        switch (call.op) {
        case Op::Translate:
        case Op::Scale:
            line += " " + Num(call.to.x) + " " + Num(call.to.y);
            break;
        case Op::Clip:
        case Op::FillRect:
        case Op::StrokeRect:
        case Op::GradientFill:
        case Op::RadialGradientFill:
        case Op::Ellipse:
        case Op::AddRect:
            line += " " + RectText(call.rect);
            break;
        case Op::Image:
        case Op::ImagedBox:
            line += " " + RectText(call.rect) + " " + ImageSizeText(call.image);
            break;
        case Op::TiledImage:
            line += " " + RectText(call.rect) + " src" + ValuesText(call.values, 0, 4) + " tile" +
                    ValuesText(call.values, 4, 4) + " " + ImageSizeText(call.image);
            break;
        case Op::ClipPolygon:
        case Op::Concat:
            line += ValuesText(call.values);
            break;
        case Op::AntiAlias:
            line += " " + Num(call.value);
            break;
        case Op::Dash:
            line += ValuesText(call.values) + " phase " + Num(call.value);
            break;
        case Op::Alpha:
            line += " " + Num(call.value);
            break;
        case Op::MoveTo:
        case Op::LineTo:
            line += " " + PointText(call.to);
            break;
        case Op::CurveTo:
            line += ValuesText(call.values) + " " + PointText(call.to);
            break;
        case Op::RoundedRect:
            line += " " + RectText(call.rect) + " r" + ValuesText(call.values);
            break;
        case Op::LinearGradient:
        case Op::RadialGradient:
            line += " " + PointText(call.from) + " " + PointText(call.to);
            // Adding to i, rather than subtracting 5 from the size, keeps an empty list from
            // wrapping around. A gradient without stops prints only its two points.
            for (size_t i = 0; i + 5 <= call.values.size(); i += 5)
                line += " stop" + ValuesText(call.values, i, 5);
            break;
        case Op::FillColor:
        case Op::StrokeColor:
            line += " " + ColorText(call.color);
            break;
        case Op::StrokeWidth:
            line += " " + Num(call.value);
            break;
        case Op::Line:
            line +=
                " " + Num(call.from.x) + " " + Num(call.from.y) + " " + Num(call.to.x) + " " + Num(call.to.y);
            break;
        case Op::Text:
            line += " " + Num(call.from.x) + " " + Num(call.from.y) + " " + Num(call.value) + " " +
                    Quarn::ToUTF8(call.text);
            break;
        case Op::StyledText:
            // The words bold and italic appear only when set, so the number of words varies. The
            // text goes last because it may hold spaces itself.
            line += " " + Num(call.from.x) + " " + Num(call.from.y) + " " + Num(call.value) + " " +
                    Quarn::ToUTF8(call.font) + (call.values.at(0) != 0 ? " bold" : "") +
                    (call.values.at(1) != 0 ? " italic" : "") + " " + ColorText(call.color) + " " +
                    Quarn::ToUTF8(call.text);
            break;
        // Ops without operands, such as save or closepath, end as the bare name. A new op that has
        // operands needs a case of its own, or they are silently missing from its line.
        default:
            break;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}
