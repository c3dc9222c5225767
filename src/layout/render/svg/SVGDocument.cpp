/*
 * Turns the attributes of SVG elements into shape, style and gradient objects, links the
 * references between them, and draws the resulting tree through IGraphics. Attributes come in one
 * at a time; an override offers a name to its base class first and then tries its own, and an
 * object that names another by id puts itself on the context's pending list. Complete settles
 * sizes and radii that depend on several attributes, and ResolveReferences follows the ids once
 * the targets exist, so both must have run before drawing. DrawInRect places the root in the
 * target box, sets the default paint and calls Draw, which merges an element's style into the
 * paint state, calls the DrawShape of its kind, and puts state and graphics back. Colours reach
 * the graphics in Draw, so the DrawShape methods mostly rely on what is already set there.
 */
#include "layout/render/svg/SVGDocument.h"

#include "layout/render/svg/SVGPathSeg.h"
#include "layout/render/svg/SVGValues.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

using Quarn::Coord3x3Matrix;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::CoordSize;

namespace {

void Compose(IGraphics& graphics, const Coord3x3Matrix& matrix) {
    graphics.ConcatenateAffineTransform(matrix);
}

// Ignores case and drops all white space before comparing, so " CurrentColor " matches too.
bool IsCurrentColor(const std::string& value) {
    std::string lower;
    for (char c : value)
        if (!std::isspace(static_cast<unsigned char>(c))) lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "currentcolor";
}

/// A style's presentation value: fill.
void ParseSVGFill(SVGStyle& style, const std::string& value, SVGParseContext& context) {
    // Parsed into a copy, so the style's colour changes only when the parse succeeds. A value that
    // matches none of the forms below leaves the whole style as it was.
    igColor color = style.fillColor;
    if (IsCurrentColor(value)) {
        style.fillKind = SVGStyle::kColor;
        // The colour itself is not known yet: it depends on the "color" in force where the element
        // is drawn, so just the flag is kept and FillColorOf picks the colour.
        style.fillIsCurrentColor = true;
        return;
    }
    if (ParseSVGColor(value, color)) {
        style.fillKind = SVGStyle::kColor;
        style.fillColor = color;
        style.fillIsCurrentColor = false;
        return;
    }
    if (value == "none") {
        style.fillKind = SVGStyle::kNone;
        return;
    }
    // The id is what stands between '#' and the first ')'. For "url(#a)" the hash is at 4 and the
    // bracket at 6, so one character from position 5 is taken: "a".
    const auto hash = value.find('#'), close = value.find(')');
    if (hash != std::string::npos && close != std::string::npos && close > hash) {
        style.fillKind = SVGStyle::kGradient;
        style.fillGradientId = value.substr(hash + 1, close - hash - 1);
        // The gradient may be defined further on in the text, so the id is looked up later, in
        // ResolveReferences.
        context.pending.push_back(&style);
    }
}

// Takes the same forms as the fill except a gradient reference, for which there is no case here. A
// value no branch accepts leaves the stroke unchanged.
void ParseSVGStroke(SVGStyle& style, const std::string& value) {
    igColor color = style.strokeColor;
    if (IsCurrentColor(value)) {
        style.strokeKind = SVGStyle::kColor;
        style.strokeIsCurrentColor = true;
    } else if (ParseSVGColor(value, color)) {
        style.strokeKind = SVGStyle::kColor;
        style.strokeColor = color;
        style.strokeIsCurrentColor = false;
    } else if (value == "none") {
        style.strokeKind = SVGStyle::kNone;
    }
}

/// An opacity: a number or a percentage, held to 0..1; false when the value
/// holds no number.
bool ParseOpacity(const std::string& value, float& opacity) {
    double number = 0;
    // The finite test has to come before the clamp, because std::clamp hands a NaN back unchanged
    // and it would then spread into the colours' alpha.
    if (!ParseSVGNumber(value, number) || !std::isfinite(number)) return false;
    opacity = float(std::clamp(number, 0.0, 1.0));
    return true;
}

void ParseDashes(SVGStyle& style, const std::string& value) {
    style.dashValid = true;
    for (double length : FindSVGNumbers(value)) {
        // One negative length rejects the whole list, even when it stands past the last one
        // stored: Draw sets a dash pattern only if dashValid still holds and there is at least one
        // length.
        if (length < 0) style.dashValid = false;
        // Room for eleven lengths; further ones are dropped.
        if (style.dashCount < SVGStyle::kMaxDashes) style.dashes[style.dashCount++] = float(length);
    }
}

// These names must stay the same as those ParseProperty handles. SVGShape::ParseAttribute and the
// "style" loop both ask here first, so a property missing from this list is never passed on.
bool IsPresentationProperty(const std::string& name) {
    static const char* const kNames[] = {"fill",           "fill-opacity", "fill-rule", "stroke",
                                         "stroke-width",   "stroke-opacity", "stroke-dasharray",
                                         "opacity",        "color"};
    for (const char* known : kNames)
        if (name == known) return true;
    return false;
}

/// One presentation property, as an attribute or inside "style".
bool ParseProperty(SVGShape& shape, const std::string& name, const std::string& value, SVGParseContext& context) {
    if (name == "fill") ParseSVGFill(shape.StyleForUpdate(context), value, context);
    else if (name == "fill-opacity") {
        SVGStyle& style = shape.StyleForUpdate(context);
        // The "given" flag is set only for a readable value. Without it Draw keeps the inherited
        // opacity instead of applying the default 1 stored in the style.
        if (ParseOpacity(value, style.fillOpacity)) style.fillOpacityGiven = true;
    } else if (name == "stroke") ParseSVGStroke(shape.StyleForUpdate(context), value);
    else if (name == "stroke-width") {
        SVGStyle& style = shape.StyleForUpdate(context);
        style.strokeWidth = float(ReadSVGDecimal(value));
        style.strokeWidthGiven = true;
    } else if (name == "stroke-opacity") {
        SVGStyle& style = shape.StyleForUpdate(context);
        if (ParseOpacity(value, style.strokeOpacity)) style.strokeOpacityGiven = true;
    } else if (name == "opacity") {
        SVGStyle& style = shape.StyleForUpdate(context);
        if (ParseOpacity(value, style.opacity)) style.opacityGiven = true;
    } else if (name == "fill-rule") {
        // The style is requested only once the value is recognised, so an unknown rule does not
        // create an empty style, which would make Draw save and restore for nothing.
        if (value == "evenodd") shape.StyleForUpdate(context).fillRule = SVGStyle::kEvenOdd;
        else if (value == "nonzero") shape.StyleForUpdate(context).fillRule = SVGStyle::kNonZero;
    } else if (name == "color") {
        SVGStyle& style = shape.StyleForUpdate(context);
        if (ParseSVGColor(value, style.color)) style.colorGiven = true;
    } else if (name == "stroke-dasharray") ParseDashes(shape.StyleForUpdate(context), value);
    else return false;
    return true;
}

// A plain attribute goes straight to ParseProperty; "style" is split into declarations that take
// the same way. For "fill:red; stroke : blue" the pieces are "fill:red" and "stroke : blue", and
// the second gives "stroke" and "blue".
bool ParseSVGStyleAttribute(SVGShape& shape, const std::string& name, const std::string& value,
                            SVGParseContext& context) {
    if (name != "style") return ParseProperty(shape, name, value, context);
    static const boost::regex declarations(R"(\s*;\s*)");
    static const boost::regex colon(R"(\s*:\s*)");
    // The index -1 makes the iterator yield the text between the separators rather than the
    // separators themselves.
    for (boost::sregex_token_iterator it(value.begin(), value.end(), declarations, -1), end; it != end; ++it) {
        // The match holds iterators into this string, so it must be a named copy that outlives the
        // search.
        const std::string declaration = *it;
        boost::smatch match;
        // The search stops at the first colon, so further colons stay in the value. Pieces without
        // a colon, such as an empty one, are skipped.
        if (!boost::regex_search(declaration, match, colon)) continue;
        const std::string property = declaration.substr(0, size_t(match.position(size_t(0))));
        const std::string propertyValue = declaration.substr(size_t(match.position(size_t(0)) + match[0].length()));
        if (IsPresentationProperty(property)) ParseProperty(shape, property, propertyValue, context);
    }
    return true;
}

// Leaves the target alone when the value holds no number, so the member keeps its default or its
// earlier value.
bool ParseNumberInto(const std::string& value, double& target) {
    double number = 0;
    if (!ParseSVGNumber(value, number)) return false;
    target = number;
    return true;
}

// The result says whether the name belongs to the geometry, not whether the value was readable: a
// bad width is still taken, but sets neither hasGeometry nor widthGiven.
bool ParseGeometry(SVGShapeGroup& group, const std::string& name, const std::string& value) {
    double* target = name == "x" ? &group.x : name == "y" ? &group.y : name == "width" ? &group.width
                   : name == "height" ? &group.height : nullptr;
    if (!target) return false;
    if (!ParseNumberInto(value, *target)) return true;
    group.hasGeometry = true;
    if (name == "width" || name == "height") group.percentSize = value.find('%') != std::string::npos;
    if (name == "width") group.widthGiven = true;
    if (name == "height") group.heightGiven = true;
    return true;
}

/// Fill and stroke of a rectangle or an ellipse (radii (0, 0) for a square corner).
void DrawBoxShape(IGraphics& graphics, const SVGPaintState& state, const CoordRect& rect, CoordSize radii) {
    // Filling, clipping and stroking a path use it up, so the outline is built anew before each of
    // them.
    auto emit = [&] {
        graphics.BeginPath();
        // Corners are round only if both radii are positive; (10, 0) gives square ones.
        if (radii.width <= 0 || radii.height <= 0) graphics.AddRect(rect);
        else graphics.EmitRoundedRectPath(rect, radii, radii, radii, radii);
    };
    if (state.fillKind == SVGStyle::kColor) {
        emit();
        graphics.FillPath();
    } else if (state.fillKind == SVGStyle::kGradient && state.fillGradient) {
        const SVGGradient& gradient = *state.fillGradient;
        if (gradient.stops.size() > 1) {
            const bool faded = state.fillOpacity < 1;
            // The gradient's colours carry just their stop opacities, so the fill opacity is
            // applied to the painted result as a layer. The layer opens before SaveState and
            // closes after RestoreState to keep the two properly nested.
            if (faded) graphics.BeginLayer(state.fillOpacity);
            graphics.SaveState();
            emit();
            // The gradient is painted over the whole rectangle, and the clip is what gives it the
            // outline's shape. RestoreState lifts the clip again before the stroke is drawn.
            graphics.IntersectClipWithCurrentPath();
            CoordPoint start, end;
            if (gradient.GetKind() == SVGObject::kLinearGradient) {
                const auto& linear = static_cast<const SVGLinearGradient&>(gradient);
                // User-space coordinates are used as they stand; otherwise they are fractions of
                // the shape's box. With x = 10 and width = 200, x1 = 0.25 starts the gradient at
                // 10 + 200 * 0.25 = 60.
                if (linear.userSpaceUnits) start = {linear.x1, linear.y1}, end = {linear.x2, linear.y2};
                else
                    start = {rect.x + rect.width * linear.x1, rect.y + rect.height * linear.y1},
                    end = {rect.x + rect.width * linear.x2, rect.y + rect.height * linear.y2};
                graphics.SetLinearGradient(gradient.MakeGradient(), start, end);
                graphics.FillLinearGradientRect(rect);
            } else {
                const auto& radial = static_cast<const SVGRadialGradient&>(gradient);
                if (radial.userSpaceUnits) start = {radial.cx, radial.cy}, end = {radial.cx + radial.r, radial.cy};
                else {
                    start = {rect.x + rect.width * radial.cx, rect.y + rect.height * radial.cy};
                    // The end point lies on the circle, so its distance from the start is the
                    // radius. It is measured against the longer side: a 100 by 40 box with r = 0.5
                    // gets a radius of 50.
                    end = {start.x + std::max<double>(rect.width, rect.height) * radial.r, start.y};
                }
                graphics.SetRadialGradient(gradient.MakeGradient(), start, end);
                graphics.FillRadialGradientRect(rect);
            }
            graphics.RestoreState();
            if (faded) graphics.EndLayer();
        } else {
            // Fewer than two stops make no gradient: a single stop is painted as a plain colour
            // and an empty list as transparent white. The fill opacity goes into the alpha here,
            // since no layer is used.
            igColor only = gradient.stops.empty() ? igColor::kTransparentWhite : gradient.stops[0]->color;
            only.alpha = float(only.alpha * state.fillOpacity);
            graphics.SetFillColor(only);
            emit();
            graphics.FillPath();
        }
    }
    // The stroke comes after the fill so that it lies on top of it.
    if (state.strokeOn) {
        if (radii.width <= 0 || radii.height <= 0) {
            graphics.StrokeRect(rect);
        } else {
            emit();
            graphics.StrokePath();
        }
    }
}

} // namespace

// --- Attributes -------------------------------------------------------------

bool SVGObject::ParseAttribute(const std::string&, const std::string&, SVGParseContext&) {
    return false;
}

// The document owns the style and the shape just points to it. A null style tells Draw that the
// element inherits its paint unchanged.
SVGStyle& SVGShape::StyleForUpdate(SVGParseContext& context) {
    if (!style) style = context.document.Make<SVGStyle>();
    return *style;
}

bool SVGShape::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (name == "class") {
        // This is a substring test, so "icon ov_fill" matches. Each class attribute sets the mark
        // afresh, either way.
        SetUsesCallerColor(value.find("ov_fill") != std::string::npos);
        return true;
    }
    if (name == "style" || IsPresentationProperty(name)) return ParseSVGStyleAttribute(*this, name, value, context);
    if (name == "transform") {
        // Reported as not taken, so a transform on these two kinds has no effect.
        if (GetKind() == kSVG || GetKind() == kSymbol) return false;
        // Cleared first, so that an unreadable value leaves the shape without a transform instead
        // of with an earlier one.
        transform = nullptr;
        if (auto matrix = ParseSVGTransform(value)) {
            transform = context.document.Make<SVGTransform>();
            transform->matrix = *matrix;
        }
        return true;
    }
    return false;
}

bool SVGShapeGroup::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (SVGShape::ParseAttribute(name, value, context)) return true;
    // Of the kinds handled here only `svg` has a position and size. On `g` and `symbol` these
    // names are not taken; a symbol gets its size from the `use` that shows it.
    if (GetKind() == kSVG && ParseGeometry(*this, name, value)) return true;
    if (name == "viewBox" && (GetKind() == kSVG || GetKind() == kSymbol)) {
        if (ParseSVGViewBox(value, viewBox)) hasViewBox = true;
        return true;
    }
    return false;
}

bool SVGShapeUse::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (SVGShape::ParseAttribute(name, value, context)) return true;
    if (ParseGeometry(*this, name, value)) return true;
    if (name == "href" || name == "xlink:href") {
        // Only references within the same document are followed. Other targets count as taken but
        // leave the `use` without content.
        if (value.starts_with("#")) {
            referencedId = value.substr(1);
            context.pending.push_back(this);
        }
        return true;
    }
    return false;
}

bool SVGLine::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (SVGShape::ParseAttribute(name, value, context)) return true;
    double* target = name == "x1" ? &x1 : name == "y1" ? &y1 : name == "x2" ? &x2 : name == "y2" ? &y2 : nullptr;
    if (!target) return false;
    ParseNumberInto(value, *target);
    return true;
}

bool SVGRect::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (SVGShape::ParseAttribute(name, value, context)) return true;
    double* target = name == "x" ? &x : name == "y" ? &y : name == "width" ? &width : name == "height" ? &height
                   : nullptr;
    if (target) {
        ParseNumberInto(value, *target);
        return true;
    }
    if (name == "rx") {
        if (ParseNumberInto(value, rx)) rxGiven = true;
        return true;
    }
    if (name == "ry") {
        if (ParseNumberInto(value, ry)) ryGiven = true;
        return true;
    }
    return false;
}

// Works only if exactly one of the two sizes was given. With width 48 and a view box of 24 by 12,
// the height becomes 48 * 12 / 24 = 24. Percentages are left out because their real size is not
// known until drawing, and the positive view box keeps the division defined. The "given" flags
// stay as parsed, so FillsTarget remains false for such a root.
bool SVGShapeGroup::Complete() {
    const bool usableBox = hasViewBox && viewBox.width > 0 && viewBox.height > 0;
    if (GetKind() == kSVG && usableBox && !percentSize && widthGiven != heightGiven) {
        if (widthGiven) height = width * viewBox.height / viewBox.width;
        else width = height * viewBox.width / viewBox.height;
    }
    return true;
}

bool SVGShapeGroup::FillsTarget() const {
    return GetKind() == kSVG && hasViewBox && viewBox.width > 0 && viewBox.height > 0 && !widthGiven && !heightGiven;
}

// Waits for the end tag because the attributes may come in any order. A missing radius is copied
// from the other before both are limited to half the side: with 40 by 10 and rx = 8 alone, ry
// becomes 8 and is then cut to 5, while rx stays 8.
bool SVGRect::Complete() {
    if (rxGiven && !ryGiven) ry = rx;
    if (ryGiven && !rxGiven) rx = ry;
    rx = std::min(rx, width / 2);
    ry = std::min(ry, height / 2);
    return true;
}

bool SVGEllipse::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (SVGShape::ParseAttribute(name, value, context)) return true;
    double* target = name == "cx" ? &cx : name == "cy" ? &cy : name == "rx" ? &rx : name == "ry" ? &ry : nullptr;
    if (target) {
        ParseNumberInto(value, *target);
        return true;
    }
    if (name == "r") {
        // A circle is kept as an ellipse with equal radii, so "r" sets both.
        if (ParseNumberInto(value, rx)) ry = rx;
        return true;
    }
    return false;
}

bool SVGPath::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (SVGShape::ParseAttribute(name, value, context)) return true;
    // The results of the two append calls are not used: the attribute counts as taken even when
    // the document's segment cap cuts the data short.
    if (name == "points") {
        AppendPoints(value, context.document);
        return true;
    }
    if (name == "d") {
        AppendPathData(value, context.document);
        return true;
    }
    return false;
}

// A stop is not a shape and has no SVGStyle, so it reads its own "style" text here and picks out
// the two properties that concern it.
bool SVGGradientStop::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext&) {
    if (name == "offset") {
        ParseNumberInto(value, offset);
    } else if (name == "stop-color") {
        ParseSVGColor(value, color);
    } else if (name == "stop-opacity") {
        double alpha = 0;
        if (ParseSVGNumber(value, alpha)) color.alpha = float(alpha);
    } else if (name == "style") {
        static const boost::regex declarations(R"(\s*;\s*)");
        static const boost::regex colon(R"(\s*:\s*)");
        for (boost::sregex_token_iterator it(value.begin(), value.end(), declarations, -1), end; it != end; ++it) {
            const std::string declaration = *it;
            boost::smatch match;
            if (!boost::regex_search(declaration, match, colon)) continue;
            const std::string property = declaration.substr(0, size_t(match.position(size_t(0))));
            const std::string v = declaration.substr(size_t(match.position(size_t(0)) + match[0].length()));
            if (property == "stop-color") ParseSVGColor(v, color);
            else if (property == "stop-opacity") color.alpha = float(ReadSVGDecimal(v));
        }
    } else {
        return false;
    }
    return true;
}

bool SVGGradient::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (name == "href" || name == "xlink:href") {
        if (value.starts_with("#")) {
            referencedId = value.substr(1);
            context.pending.push_back(this);
        }
        return true;
    }
    if (name == "gradientUnits") {
        // Any other value means fractions of the painted shape's bounding box.
        userSpaceUnits = value == "userSpaceOnUse";
        return true;
    }
    return false;
}

bool SVGLinearGradient::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (SVGGradient::ParseAttribute(name, value, context)) return true;
    double* target = name == "x1" ? &x1 : name == "y1" ? &y1 : name == "x2" ? &x2 : name == "y2" ? &y2 : nullptr;
    if (!target) return false;
    ParseNumberInto(value, *target);
    return true;
}

bool SVGRadialGradient::ParseAttribute(const std::string& name, const std::string& value, SVGParseContext& context) {
    if (SVGGradient::ParseAttribute(name, value, context)) return true;
    double* target = name == "cx" ? &cx : name == "cy" ? &cy : name == "r" ? &r : nullptr;
    if (!target) return false;
    ParseNumberInto(value, *target);
    return true;
}

// --- References ---------------------------------------------------------------

void SVGStyle::ResolveReferences(SVGParseContext& context) {
    if (fillGradientId.empty()) return;
    const SVGIdMap& ids = context.document.GetIdMap();
    const auto found = ids.find(fillGradientId);
    if (found == ids.end()) return;
    // The id map holds objects of all kinds, so the cast must be checked: an id that names a shape
    // leaves fillGradient null.
    if (const auto* gradient = dynamic_cast<const SVGGradient*>(found->second)) fillGradient = gradient;
}

// Takes over the stop list of the gradient it refers to. Only pointers are copied, so both
// gradients share the same stops. A missing id, a reference to itself or a target that is not a
// gradient changes nothing.
void SVGGradient::ResolveReferences(SVGParseContext& context) {
    if (referencedId.empty()) return;
    const SVGIdMap& ids = context.document.GetIdMap();
    const auto found = ids.find(referencedId);
    if (found == ids.end() || found->second == this) return;
    if (const auto* other = dynamic_cast<const SVGGradient*>(found->second)) stops = other->stops;
}

void SVGShapeUse::ResolveReferences(SVGParseContext& context) {
    const SVGIdMap& ids = context.document.GetIdMap();
    const auto found = ids.find(referencedId);
    if (found == ids.end()) return;
    auto* target = dynamic_cast<SVGShape*>(found->second);
    if (!target) return;
    const int32_t kind = target->GetKind();
    // This and the next test rely on the numeric order of SVGObject::Kind: single shapes are 4 to
    // 9, groups 12 to 15. A new kind must be placed in the right range.
    if (kind >= kLine && kind <= kPolygon) {
        children = {target};
    } else if (kind >= kUse && kind <= kSVG) {
        const auto& group = static_cast<const SVGShapeGroup&>(*target);
        // The target may also be drawn in its own place or by another `use`, so size changes go
        // into a separate group. Children, style and transform are shared by pointer, not copied.
        auto* proxy = context.document.Make<SVGShapeGroup>(kGroup);
        proxy->children = group.children;
        proxy->style = group.style;
        proxy->transform = group.transform;
        proxy->x = group.x, proxy->y = group.y, proxy->width = group.width, proxy->height = group.height;
        proxy->percentSize = group.percentSize;
        proxy->hasGeometry = group.hasGeometry;
        proxy->viewBox = group.viewBox;
        proxy->hasViewBox = group.hasViewBox;
        // The size on a `use` replaces that of a symbol or svg; for other groups it has no
        // meaning. This must happen before width and height are reset below.
        if (hasGeometry && (kind == kSymbol || kind == kSVG)) {
            proxy->width = width, proxy->height = height, proxy->percentSize = percentSize;
        }
        children = {proxy};
    } else {
        return;
    }
    // The size has now done its work. Left in place, it would make DrawShape clip the content to
    // width by height; as a percentage box without a view box of its own, the `use` merely shifts
    // its content by x and y.
    width = height = 1.0;
    percentSize = true;
}

igGradient SVGGradient::MakeGradient() const {
    igGradient gradient;
    gradient.radial = GetKind() == kRadialGradient;
    for (size_t i = 0; i < std::min(stops.size(), kMaxStops); ++i)
        gradient.AddColorStop(stops[i]->color, stops[i]->offset);
    return gradient;
}

// --- Drawing ------------------------------------------------------------------

namespace {

igColor WithOpacity(igColor color, double opacity) {
    color.alpha = float(color.alpha * opacity);
    return color;
}

igColor FillColorOf(const SVGPaintState& state) {
    // `currentColor` is looked up as the colour is used, so a child that sets "color" also changes
    // a `currentColor` fill it inherited.
    return WithOpacity(state.fillIsCurrentColor ? state.currentColor : state.fillColor, state.fillOpacity);
}

igColor StrokeColorOf(const SVGPaintState& state) {
    return WithOpacity(state.strokeIsCurrentColor ? state.currentColor : state.strokeColor, state.strokeOpacity);
}

} // namespace

// Draws one element: merges its style into the state, lets the caller's paint override the fill,
// applies the transform, then calls DrawShape. Graphics and paint state are saved and restored
// together, so siblings see neither change.
void SVGShape::Draw(IGraphics* graphics, SVGPaintState& state, const SVGFillPaint* caller) const {
    if (!graphics) return;
    // The counter is reached through a pointer, so copies of the state all draw from one budget.
    // With 1 left, this element is drawn and the next one returns here.
    if (state.budget && --*state.budget < 0) return;
    // An element at opacity 0 shows nothing, nor does anything inside it.
    if (style && style->opacityGiven && style->opacity <= 0) return;
    // The caller's paint applies to a marked element and is inherited below it until an element
    // states a fill of its own.
    const bool useCaller = UsesCallerColor() || (state.useCallerColor && (!style || style->fillKind == 0));
    // With none of the three there is nothing to undo. In that case the inherited useCallerColor
    // is false as well, so the assignment below changes nothing.
    const bool saves = style || transform || useCaller;
    SVGPaintState saved;
    if (saves) {
        graphics->SaveState();
        saved = state;
    }
    state.useCallerColor = useCaller;
    if (style) {
        // Zero means the element says nothing about its fill, so the inherited kind stays. "none"
        // is a value of its own and does replace it.
        if (style->fillKind != 0) state.fillKind = style->fillKind;
        if (style->strokeKind != 0) state.strokeOn = style->strokeKind == SVGStyle::kColor;
        state.fillGradient = style->fillGradient;
        // The state is brought up to date before a colour is set, since FillColorOf and
        // StrokeColorOf combine colour, current colour and opacity. A child of a red group that
        // gives only a fill-opacity of 0.5 thus sets red again at half alpha.
        if (style->colorGiven) state.currentColor = style->color;
        if (style->fillKind == SVGStyle::kColor) {
            state.fillColor = style->fillColor;
            state.fillIsCurrentColor = style->fillIsCurrentColor;
        }
        if (style->fillOpacityGiven) state.fillOpacity = style->fillOpacity;
        if (style->strokeKind == SVGStyle::kColor) {
            state.strokeColor = style->strokeColor;
            state.strokeIsCurrentColor = style->strokeIsCurrentColor;
        }
        if (style->strokeOpacityGiven) state.strokeOpacity = style->strokeOpacity;
        if (style->fillRule != SVGStyle::kRuleUnset) state.evenOddFill = style->fillRule == SVGStyle::kEvenOdd;
        // The graphics' colours change only where this element changes what they are made of.
        if (style->fillKind == SVGStyle::kColor || style->fillOpacityGiven ||
            (style->colorGiven && state.fillIsCurrentColor))
            graphics->SetFillColor(FillColorOf(state));
        if (style->strokeKind == SVGStyle::kColor || style->strokeOpacityGiven ||
            (style->colorGiven && state.strokeIsCurrentColor))
            graphics->SetStrokeColor(StrokeColorOf(state));
        if (style->strokeWidthGiven) graphics->SetStrokeWidth(style->strokeWidth);
        if (style->dashValid && style->dashCount > 0)
            graphics->SetLineDash(std::vector<double>(style->dashes, style->dashes + style->dashCount), 0);
    }
    // Comes after the style, so the caller's paint wins over a fill the marked element gives
    // itself. The element's fill opacity still applies to a caller's colour.
    if (state.useCallerColor && caller) {
        state.fillKind = caller->kind;
        state.fillGradient = caller->gradient;
        if (caller->kind == SVGStyle::kColor) {
            state.fillColor = caller->color;
            state.fillIsCurrentColor = false;
            graphics->SetFillColor(FillColorOf(state));
        }
    }
    if (transform) Compose(*graphics, transform->matrix);
    // Below full opacity the element is drawn whole first and then composed,
    // so that its fill does not show through its stroke, nor one child through another.
    const bool layered = style && style->opacityGiven && style->opacity < 1;
    // The layer opens after the transform and closes before RestoreState, so it nests inside the
    // saved graphics state.
    if (layered) graphics->BeginLayer(style->opacity);
    DrawShape(*graphics, state, caller);
    if (layered) graphics->EndLayer();
    if (saves) {
        graphics->RestoreState();
        saved.budget = state.budget;
        state = saved;
    }
}

void SVGShapeGroup::DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint* caller) const {
    // An empty view box shows nothing, and returning here also keeps zero out of the divisions
    // below.
    if (HasEmptyViewBox()) return;
    graphics.SaveState();
    if (x != 0 || y != 0) graphics.Translate(x, y);
    const bool viewBoxUsable = hasViewBox && viewBox.width != 0 && viewBox.height != 0 && hasGeometry &&
                               width > 0 && height > 0;
    // Centres the scaled view box in the box, then moves its origin to zero. A 20 by 20 view box
    // in a box of 100 by 50 gets s = min(5, 2.5) = 2.5 and a shift of (100 - 50) / 2 = 25 to the
    // right. The centring shift is in box units and must precede Scale; the origin shift is in
    // view box units and must follow it.
    auto fitViewBox = [&](CoordSize box, double s) {
        graphics.Translate((box.width - s * viewBox.width) / 2, (box.height - s * viewBox.height) / 2);
        graphics.Scale(s, s);
        if (viewBox.x != 0 || viewBox.y != 0) graphics.Translate(-viewBox.x, -viewBox.y);
    };
    if (percentSize || viewBox.width < 0 || viewBox.height < 0) {
        if (viewBoxUsable) {
            const CoordRect& t = state.target;
            CoordSize box;
            double sx = 0, sy = 0;
            if (viewBox.width < 0 || viewBox.height < 0) {
                box = {t.width, t.height};
                sx = t.width / width, sy = t.height / height;
            } else {
                // Here width and height are fractions of the target: 0.5 of a target 200 wide
                // makes a box of 100.
                box = {width * t.width, height * t.height};
                sx = box.width / viewBox.width, sy = box.height / viewBox.height;
            }
            fitViewBox(box, std::min(sx, sy));
        }
    } else {
        // The clip is set before the view box is fitted, because width and height are in the outer
        // units.
        if (hasGeometry) graphics.ClipToRect({0, 0, width, height});
        if (viewBoxUsable) fitViewBox({width, height}, std::min(width / viewBox.width, height / viewBox.height));
    }
    const CoordRect previousTarget = state.target;
    // Percentages inside this group refer to its view box. The old target is put back by hand
    // because Draw restores the state only for elements that saved it.
    if (hasViewBox) state.target = viewBox;
    for (const SVGShape* child : children) child->Draw(&graphics, state, caller);
    state.target = previousTarget;
    graphics.RestoreState();
}

void SVGShapeGroup::DrawInRect(IGraphics* graphics, const CoordRect& t, const SVGFillPaint* caller) const {
    if (!graphics || HasEmptyViewBox()) return;
    graphics->SaveState();
    // With neither size given, width and height are still 0, so DrawShape finds the view box not
    // usable and does not fit it a second time.
    if (FillsTarget()) {
        // No size of its own: the view box is fitted into the box, centred,
        // keeping its proportions, and nothing is drawn outside the box.
        graphics->Translate(t.x, t.y);
        graphics->ClipToRect({0, 0, t.width, t.height});
        const double s = std::min(t.width / viewBox.width, t.height / viewBox.height);
        graphics->Translate((t.width - s * viewBox.width) / 2, (t.height - s * viewBox.height) / 2);
        graphics->Scale(s, s);
        if (viewBox.x != 0 || viewBox.y != 0) graphics->Translate(-viewBox.x, -viewBox.y);
    } else if (percentSize || (hasViewBox && (viewBox.width < 0 || viewBox.height < 0))) {
        graphics->Translate((t.width - width * t.width) / 2, (t.height - height * t.height) / 2);
    } else {
        graphics->Translate(t.x, t.y);
        if (hasGeometry && width > 0 && height > 0) {
            // A root with a fixed size is scaled as a whole and centred. 50 by 20 in a 100 by 100
            // box gets s = min(2, 5) = 2 and is moved down by (100 - 40) / 2 = 30.
            const double s = std::min(t.width / width, t.height / height);
            graphics->Translate((t.width - s * width) / 2, (t.height - s * height) / 2);
            graphics->Scale(s, s);
        }
    }
    // These match the initial colours of SVGPaintState. Draw sets a colour only where an element
    // changes it, so without them a plain shape would take whatever paint the graphics held
    // before.
    graphics->SetStrokeColor(igColor::kBlack);
    graphics->SetFillColor(igColor::kBlack);
    graphics->SetStrokeWidth(1.0);
    // Each draw starts with a full budget. The state points to this local, so it must not be used
    // after this method returns.
    int64_t budget = SVGDocument::kDrawBudget;
    SVGPaintState state;
    state.target = t;
    state.budget = &budget;
    Draw(graphics, state, caller);
    graphics->RestoreState();
}

// Stops a `use` that is reached again through its own content, for instance one that stands inside
// the group it refers to. The flag is written although the method is const, so simultaneous draws
// of one document need a lock outside.
void SVGShapeUse::DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint* caller) const {
    if (mDrawing) return;
    mDrawing = true;
    SVGShapeGroup::DrawShape(graphics, state, caller);
    mDrawing = false;
}

void SVGLine::DrawShape(IGraphics& graphics, SVGPaintState&, const SVGFillPaint*) const {
    graphics.StrokeLine({x1, y1}, {x2, y2});
}

void SVGRect::DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint*) const {
    DrawBoxShape(graphics, state, {x, y, width, height}, {rx, ry});
}

void SVGEllipse::DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint*) const {
    // The corner radii are half the sides, so the four corners meet and form the ellipse. With cx
    // = 50 and rx = 20 the box starts at 30 and is 40 wide.
    DrawBoxShape(graphics, state, {cx - rx, cy - ry, 2 * rx, 2 * ry}, {rx, ry});
}

void SVGPath::EmitPath(IGraphics& graphics, SVGPaintState& state) const {
    graphics.BeginPath();
    // Every path starts afresh at the origin: data that opens with a relative
    // move is taken from (0, 0), not from where another path ended.
    state.previousCurve = SVGPaintState::kNoCurve;
    state.current = state.subpathStart = {};
    // Marks the bounds as empty so that they are gathered anew for this path; the gradient code in
    // DrawShape takes its box from them.
    state.boundsEmpty = true;
    EmitSegments(graphics, state);
}

void SVGPath::DrawShape(IGraphics& graphics, SVGPaintState& state, const SVGFillPaint*) const {
    EmitPath(graphics, state);
    const SVGGradient* gradient = state.fillGradient;
    const auto fill = [&] {
        if (state.evenOddFill) graphics.FillPathEvenOdd();
        else graphics.FillPath();
    };
    if (state.fillKind == SVGStyle::kColor) {
        fill();
        if (state.strokeOn) {
            // Filling used the path up; build it again for the stroke.
            EmitPath(graphics, state);
            graphics.StrokePath();
        }
    } else if (state.fillKind == SVGStyle::kGradient && gradient) {
        if (gradient->stops.size() > 1) {
            // Valid because EmitPath has just run for this same path. Bounding-box units and the
            // painted rectangle both use it.
            const CoordRect b = state.bounds;
            // The gradient's own colours carry their stop opacities; the fill's opacity fades them all.
            const bool faded = state.fillOpacity < 1;
            if (faded) graphics.BeginLayer(state.fillOpacity);
            graphics.SaveState();
            graphics.IntersectClipWithCurrentPath();
            CoordPoint start, end;
            if (gradient->GetKind() == kLinearGradient) {
                const auto& linear = static_cast<const SVGLinearGradient&>(*gradient);
                if (linear.userSpaceUnits) start = {linear.x1, linear.y1}, end = {linear.x2, linear.y2};
                else
                    start = {b.x + b.width * linear.x1, b.y + b.height * linear.y1},
                    end = {b.x + b.width * linear.x2, b.y + b.height * linear.y2};
                graphics.SetLinearGradient(gradient->MakeGradient(), start, end);
                graphics.FillLinearGradientRect(b);
            } else {
                const auto& radial = static_cast<const SVGRadialGradient&>(*gradient);
                if (radial.userSpaceUnits) start = {radial.cx, radial.cy}, end = {radial.cx + radial.r, radial.cy};
                else {
                    start = {b.x + b.width * radial.cx, b.y + b.height * radial.cy};
                    end = {start.x + std::max<double>(b.width, b.height) * radial.r, start.y};
                }
                graphics.SetRadialGradient(gradient->MakeGradient(), start, end);
                graphics.FillRadialGradientRect(b);
            }
            // The clip ends here so that it does not cut the stroke or later siblings.
            graphics.RestoreState();
            if (faded) graphics.EndLayer();
        } else {
            graphics.SetFillColor(WithOpacity(
                gradient->stops.empty() ? igColor::kTransparentWhite : gradient->stops[0]->color, state.fillOpacity));
            fill();
        }
        if (state.strokeOn) {
            // The clip or fill above used up the path. Calling again with the fill switched off
            // builds it anew and just strokes it; the kind is then put back, since siblings may
            // share this state.
            state.fillKind = SVGStyle::kNone;
            DrawShape(graphics, state, nullptr);
            state.fillKind = SVGStyle::kGradient;
        }
    } else if (state.fillKind == SVGStyle::kNone) {
        if (state.strokeOn) graphics.StrokePath();
    } else {
        if (state.strokeOn) graphics.StrokePath();
        else fill();
    }
}

// --- Document -------------------------------------------------------------------

void SVGDocument::DrawInRect(IGraphics* graphics, const CoordRect& target, const SVGFillPaint* caller) const {
    if (mRoot) mRoot->DrawInRect(graphics, target, caller);
}

CoordSize SVGDocument::GetIntrinsicSize() const {
    if (!mRoot) return {};
    // A percentage size is skipped because it is a fraction of a target that is not known here. A
    // root with one fixed side and a view box has already had the other filled in by Complete.
    if (mRoot->hasGeometry && !mRoot->percentSize && mRoot->width > 0 && mRoot->height > 0)
        return {mRoot->width, mRoot->height};
    if (mRoot->hasViewBox && mRoot->viewBox.width > 0 && mRoot->viewBox.height > 0)
        return mRoot->viewBox.Size();
    return {};
}
