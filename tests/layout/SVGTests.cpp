/*
 * Follows an SVG text through its stages: values and path data are parsed, the reader builds a
 * document with an id map and resolved references, and the document is drawn into a target box.
 * Drawing is checked in two ways, by a recorder that lists the calls made and by a raster whose
 * pixels are read back. Further tests feed the reader oversized and self-referring texts and
 * measure the memory used. The last ones cover the cache that shares documents between files, the
 * conversion of style gradients, and the field icons drawn from built-in texts.
 */
#include "dbcore/DBData.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/SearchGlassView.h"
#include "layout/render/SVGDocumentCache.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/FieldDrawing.h"
#include "layout/render/svg/SVGParser.h"
#include "layout/render/svg/SVGPathSeg.h"
#include "layout/render/svg/SVGValues.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"

#include "main/PeakMemory.h"
#include "viewkit/IImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Null when the text is refused, so callers assert the result before they use it. The parser is
// gone on return; a test that needs its status keeps a parser of its own.
std::unique_ptr<SVGDocument> Read(const std::string& text) {
    return SVGParser(text).Parse();
}

// The attributes go into the root's start tag. Without any, the root has neither size nor view
// box.
std::string Svg(const std::string& body, const std::string& rootAttributes = "") {
    return "<svg xmlns='http://www.w3.org/2000/svg' " + rootAttributes + ">" + body + "</svg>";
}

std::vector<std::string> Draw(const SVGDocument& document, Quarn::CoordRect target = {0, 0, 10, 10},
                              const SVGFillPaint* caller = nullptr) {
    // Draws into a recorder and returns its calls as text, one per line. A null caller paint
    // leaves the document its own colours.
    RecordingGraphics g;
    document.DrawInRect(&g, target, caller);
    // Each saved graphics state must have been restored, whatever was drawn. Since this stands in
    // the helper, every test that calls it checks the balance too.
    EXPECT_EQ(g.GetStateDepth(), 0);
    return g.Lines();
}

size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
    // Compares beginnings, so the prefix decides how much is caught: "stroke " with its space does
    // not match "strokepath".
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.starts_with(prefix)) out.push_back(l);
    return out;
}

uint8_t Red(uint32_t pixel) {
    // Pixels hold alpha, red, green and blue from the top byte down; the cast keeps the low eight
    // bits after the shift.
    return uint8_t(pixel >> 16);
}

} // namespace

TEST(SVGValues, ColorsOfEveryForm) {
    struct Case {
        const char* text;
        bool parses;
        int red, green, blue;
        double alpha;
    };
    // A short form doubles each digit, so #ABC is AA, BB, CC. Half of 255 is 127.5 and must come
    // out as 127. Parsing can succeed with nothing to see: the row of z's gives a colour with
    // alpha 0. Forms with an alpha part, such as rgba() and eight digits, are refused.
    const Case cases[] = {
        {"#ABC", true, 0xAA, 0xBB, 0xCC, 1},
        {"#1a2B3c", true, 0x1A, 0x2B, 0x3C, 1},
        {"RED", true, 255, 0, 0, 1},
        {"rgb(100%, 0%, 50%)", true, 255, 0, 127, 1},
        {"rgb(10, 20, 30)", true, 10, 20, 30, 1},
        {"zzzzzzzzzzz", true, 0, 0, 0, 0},
        {"rgba(255, 0, 0, 0.5)", false, 0, 0, 0, 0},
        {"transparent", false, 0, 0, 0, 0},
        {"#FF000080", false, 0, 0, 0, 0},
        {"#12", false, 0, 0, 0, 0},
        {"url(#g)", false, 0, 0, 0, 0},
        {"#GGHHII", false, 0, 0, 0, 0},
        {"lightgoldenrodyellowxxx", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Unlike any colour in the table, so a refused text that still wrote something would show.
        const igColor before{0.25f, 0.5f, 0.75f, 0.5f};
        igColor color = before;
        EXPECT_EQ(ParseSVGColor(c.text, color), c.parses) << c.text;
        if (!c.parses) {
            EXPECT_EQ(color, before) << c.text << " leaves the colour as it was";
            continue;
        }
        // The channels are floats from 0 to 1; scaling and rounding give back the byte of the
        // table.
        EXPECT_EQ(std::lround(color.red * 255), c.red) << c.text;
        EXPECT_EQ(std::lround(color.green * 255), c.green) << c.text;
        EXPECT_EQ(std::lround(color.blue * 255), c.blue) << c.text;
        EXPECT_FLOAT_EQ(color.alpha, float(c.alpha)) << c.text;
    }
}

TEST(SVGValues, NumbersViewBoxesAndTransforms) {
    double n = -1;
    EXPECT_TRUE(ParseSVGNumber("50%", n));
    // A percentage becomes a fraction, while a unit such as px is passed over.
    EXPECT_DOUBLE_EQ(n, 0.5);
    EXPECT_TRUE(ParseSVGNumber("12px", n));
    EXPECT_DOUBLE_EQ(n, 12);
    // Set to a value that the failed parse must leave alone.
    n = 7;
    EXPECT_FALSE(ParseSVGNumber("px", n));
    EXPECT_DOUBLE_EQ(n, 7);
    Quarn::CoordRect box;
    // A view box needs four numbers; commas and spaces both separate them.
    EXPECT_FALSE(ParseSVGViewBox("0 0 32", box));
    EXPECT_TRUE(ParseSVGViewBox("0,0 32 16", box));
    EXPECT_EQ(box, (Quarn::CoordRect{0, 0, 32, 16}));

    struct Case {
        const char* list;
        Quarn::CoordPoint in, out;
    };
    // The last transform in a list acts on the point first. In the first case (1, 1) is doubled to
    // (2, 2) and then moved to (12, 2). A rotation with a full centre turns (20, 10) about (10,
    // 10) into (10, 20); one with half a centre turns about the origin.
    const Case cases[] = {
        {"translate(10) scale(2)", {1, 1}, {12, 2}},
        {"rotate(90, 10, 10)", {20, 10}, {10, 20}},
        {"rotate(90 10)", {1, 0}, {0, 1}},
        {"matrix(1 0 0 1 5 6)", {1, 1}, {6, 7}},
        {"skewX(45)", {0, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        const auto m = ParseSVGTransform(c.list);
        ASSERT_TRUE(m) << c.list;
        const Quarn::CoordPoint p = m->Apply(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-4) << c.list;
        EXPECT_NEAR(p.y, c.out.y, 1e-4) << c.list;
    }
    // One bad entry refuses the whole list, even though the scale after it is well formed.
    EXPECT_FALSE(ParseSVGTransform("translate() scale(2)"));
    EXPECT_FALSE(ParseSVGTransform("matrix(1 2 3)"));
}

TEST(SVGValues, PresentationAttributesIntoTheStyle) {
    // The opacities are kept apart from the colours, whatever their order, and held to 0..1.
    auto doc = Read(Svg("<path id='a' fill-opacity='0.5' fill='red' d='M0 0 L1 1'/>"
                        "<path id='b' fill='red' fill-opacity='50%' stroke-opacity='1.5' d='M0 0 L1 1'/>"
                        "<path id='c' style='stroke-opacity: -1; stroke-dasharray: 4 2; fill-rule: evenodd;"
                        " fill: currentColor; color: #00f; opacity: .25' stroke-dasharray='1' d='M0 0 L1 1'/>"
                        "<path id='d' stroke-dasharray='4 -2' fill-rule='nonzero' opacity='x' d='M0 0 L1 1'/>"
                        "<path id='e' stroke-dasharray='1 1 1 1 1 1 1 1 1 1 1 1 1 1' d='M0 0 L1 1'/>"));
    ASSERT_TRUE(doc);
    // Both steps are unchecked: at() throws for an unknown id, and the cast is right only for
    // elements that are shapes.
    auto style = [&](const char* id) { return static_cast<SVGShape*>(doc->GetIdMap().at(id))->style; };
    // In "a" the opacity comes before the colour and in "b" after it. Both keep 0.5, as the colour
    // does not reset the opacity.
    EXPECT_FLOAT_EQ(style("a")->fillOpacity, 0.5f);
    EXPECT_FLOAT_EQ(style("a")->fillColor.alpha, 1);
    EXPECT_FLOAT_EQ(style("b")->fillOpacity, 0.5f);
    // 1.5 is held to 1 here, and the -1 of "c" to 0.
    EXPECT_FLOAT_EQ(style("b")->strokeOpacity, 1);
    EXPECT_FLOAT_EQ(style("c")->strokeOpacity, 0);
    EXPECT_EQ(style("c")->fillRule, SVGStyle::kEvenOdd);
    // The fill is kept as a reference to the current colour and not looked up while parsing, so
    // the colour that follows it in the same style still counts.
    EXPECT_TRUE(style("c")->fillIsCurrentColor);
    EXPECT_EQ(style("c")->color, (igColor{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(style("c")->opacity, 0.25f);
    EXPECT_EQ(style("d")->fillRule, SVGStyle::kNonZero);
    EXPECT_FALSE(style("d")->opacityGiven) << "no number, no opacity";
    EXPECT_TRUE(style("c")->dashValid);
    // Two dashes from the style and one from the attribute.
    EXPECT_EQ(style("c")->dashCount, 3) << "a second dash list appends";
    // A negative length makes the whole list invalid.
    EXPECT_FALSE(style("d")->dashValid);
    EXPECT_EQ(style("e")->dashCount, SVGStyle::kMaxDashes);
}

TEST(SVGPathData, SegmentsFromPathAndPointData) {
    struct Case {
        const char* element;
        std::vector<std::string> calls;
    };
    // Smooth curves mirror the last control point. After Q3 0 3 3 the control (3, 0) mirrors about
    // (3, 3) to (3, 6), and two thirds of the way there from (3, 3) is (3, 5), the first control
    // of the next cubic. After a cubic, (2, 1) mirrors to (4, 5). With nothing to mirror the
    // current point serves. An arc with a zero radius is a line, and an arc that ends where it
    // starts draws nothing. Data must open with a move, otherwise no segment is kept.
    const Case cases[] = {
        // Pairs after a move are lines; a relative move opening the data starts at the origin.
        {"<path d='M0 0 1 1 2 2' stroke='black'/>", {"moveto 0 0", "lineto 1 1", "lineto 2 2"}},
        {"<path d='m1 1 2 0 0 2' stroke='black'/>", {"moveto 1 1", "lineto 3 1", "lineto 3 3"}},
        {"<path d='M5 5 L9 9'/><path d='m1 1 l1 0'/>", {"moveto 5 5", "lineto 9 9", "moveto 1 1", "lineto 2 1"}},
        // Numbers with signs and points and no separators; arc flags run into what follows.
        {"<path d='M+1+1L+2,+2l.5.5-1-1' stroke='black'/>",
         {"moveto 1 1", "lineto 2 2", "lineto 2.5 2.5", "lineto 1.5 1.5"}},
        {"<path d='M0 0l1e1 0 0,1E1' stroke='black'/>", {"moveto 0 0", "lineto 10 0", "lineto 10 10"}},
        // An error ends the data; what came before it stays.
        {"<path d='M0 0 L1 1 L2' stroke='black'/>", {"moveto 0 0", "lineto 1 1"}},
        {"<path d='M0 0 L1 1 X L2 2' stroke='black'/>", {"moveto 0 0", "lineto 1 1"}},
        {"<path d='L1 1 M0 0' stroke='black'/>", {}},
        {"<path d='M0 0 L1 1 2 2' stroke='black'/>", {"moveto 0 0", "lineto 1 1", "lineto 2 2"}},
        {"<path d='M0 0 A0 5 0 0 1 10 0' stroke='black'/>", {"moveto 0 0", "lineto 10 0"}},
        {"<path d='M3 3 A2 2 0 0 1 3 3' stroke='black'/>", {"moveto 3 3"}},
        // A quadratic becomes the cubic two thirds of the way to its control point.
        {"<path d='M1 1 T5 5' stroke='black'/>", {"moveto 1 1", "curveto 1 1 2.33333 2.33333 5 5"}},
        {"<path d='M1 1 t4 4' stroke='black'/>", {"moveto 1 1", "curveto 1 1 2.33333 2.33333 5 5"}},
        {"<path d='M0 0 Q3 0 3 3 T3 6' stroke='black'/>",
         {"moveto 0 0", "curveto 2 0 3 1 3 3", "curveto 3 5 3 6 3 6"}},
        {"<path d='M0 0 C1 0 2 1 3 3 S5 5 6 6' stroke='black'/>",
         {"moveto 0 0", "curveto 1 0 2 1 3 3", "curveto 4 5 5 5 6 6"}},
        {"<path d='M0 0 L3 3 S5 5 6 6' stroke='black'/>",
         {"moveto 0 0", "lineto 3 3", "curveto 3 3 5 5 6 6"}},
        // A smooth cubic reflects only a cubic.
        {"<path d='M0 0 Q3 0 3 3 S5 5 6 6' stroke='black'/>",
         {"moveto 0 0", "curveto 2 0 3 1 3 3", "curveto 3 3 5 5 6 6"}},
        // After a close the current point is the closed subpath's start.
        {"<path d='M1 0 L5 0 L5 5 Z m1 1 h2 v2' stroke='black'/>",
         {"moveto 1 0", "lineto 5 0", "lineto 5 5", "closepath", "moveto 2 1", "lineto 4 1", "lineto 4 3"}},
        {"<path d='M1 0 L5 0 L5 5 z l1 1' stroke='black'/>",
         {"moveto 1 0", "lineto 5 0", "lineto 5 5", "closepath", "lineto 2 1"}},
        {"<polygon points='0,0 10,0 10,10 7' stroke='black'/>",
         {"moveto 0 0", "lineto 10 0", "lineto 10 10", "closepath"}},
        {"<polyline points='0,0 10,0' stroke='black'/>", {"moveto 0 0", "lineto 10 0"}},
    };
    for (const Case& c : cases) {
        auto doc = Read(Svg(c.element));
        // Holds for the broken data as well: an error in a path cuts that path short but does not
        // refuse the document.
        ASSERT_TRUE(doc) << c.element;
        std::vector<std::string> path;
        // Keeps the calls that build the path and drops colours, states and painting. The root has
        // no size or view box here, and the expected coordinates are those of the data.
        for (const std::string& l : Draw(*doc))
            if (l.starts_with("moveto") || l.starts_with("lineto") || l.starts_with("curveto") ||
                l.starts_with("closepath"))
                path.push_back(l);
        EXPECT_EQ(path, c.calls) << c.element;
    }
}

// Arc flags are single digits: "a7 7 0 100 14" is a large arc, sweep 0, to (0, 14).
TEST(SVGPathData, ArcFlagsNeedNoSeparator) {
    for (const char* data : {"M0 0a7 7 0 100 14", "M0 0a7,7,0,1,0,0,14", "M0 0a7 7 0 1 0 0 14"}) {
        auto doc = Read(Svg(std::string("<path d='") + data + "' stroke='black'/>"));
        ASSERT_TRUE(doc) << data;
        const auto& segments = static_cast<SVGPath*>(doc->GetRoot()->children[0])->GetSegments();
        // The move and the arc. A flag misread as part of a number would leave another count, and
        // the cast below needs a second segment.
        ASSERT_EQ(segments.size(), 2u) << data;
        const auto& arc = static_cast<const SVGPathSegEllipticArcTo&>(*segments[1]);
        EXPECT_TRUE(arc.largeArc) << data;
        EXPECT_FALSE(arc.sweep) << data;
        // The arc starts at the origin, so its relative end and its absolute end are the same
        // point.
        EXPECT_EQ(arc.end, (Quarn::CoordPoint{0, 14})) << data;
        // The segment remembers that it was written in relative form.
        EXPECT_EQ(arc.kind, SVGPathSeg::kArcRel) << data;
    }
}

TEST(SVGPathData, ArcBecomesTwoCubicsOfTheScaledRadius) {
    // The ends are 10 apart, so no circle of radius 2 joins them.
    auto doc = Read(Svg("<path d='M0 0 A2 2 0 0 1 10 0' stroke='black'/>"));
    ASSERT_TRUE(doc);
    RecordingGraphics g;
    doc->DrawInRect(&g, {0, 0, 10, 10}, nullptr);
    std::vector<RecordingGraphics::Call> curves;
    for (const auto& call : g.GetCalls())
        if (call.op == RecordingGraphics::Op::CurveTo) curves.push_back(call);
    ASSERT_EQ(curves.size(), 2u);
    // The radii grow to 5: a half circle about (5, 0) through its top.
    EXPECT_NEAR(curves[0].to.x, 5, 1e-4);
    // The sign is left open: the test fixes the distance from the chord, not the side.
    EXPECT_NEAR(std::fabs(curves[0].to.y), 5, 1e-4);
    EXPECT_EQ(curves[1].to, (Quarn::CoordPoint{10, 0}));
    // The usual length of a control arm for a quarter circle, 0.5523 times the radius, here about
    // 2.761. The arc leaves (0, 0) at a right angle to the chord, so the whole arm shows in the
    // control point's y.
    const double k = 4.0 / 3 * (std::sqrt(2.0) - 1) * 5;
    EXPECT_NEAR(std::fabs(curves[0].values[1]), k, 1e-3) << "first control point of a quarter circle";
}

// Radii beyond what the arc's sums can hold: infinite ones, and ones more than
// 10^10 times half the distance between the ends, draw the straight line; tiny
// ones grow until they join the ends, and a rotation no number holds is none.
// Every coordinate drawn is finite and the path ends where the arc does.
TEST(SVGPathData, ArcsOfOutOfRangeRadiiStayDefined) {
    struct Case {
        const char* data;
        bool straight;
    };
    // The ends are 10 apart, so the limit is 5 * 10^10. A radius of 1e300 lies beyond it and gives
    // a line, while 1e9 lies below it and still gives curves.
    const Case cases[] = {
        {"M0 0 A1e999 5 0 0 1 10 0", true},
        {"M0 0 A5 1e999 0 1 0 10 0", true},
        {"M0 0 A1e300 1e300 0 0 1 10 0", true},
        {"M0 0 A1e300 1e300 1e300 1 1 10 0", true},
        {"M0 0 A1e300 1e-300 45 0 1 10 0", true},
        {"M0 0 A1e-320 3 0 1 0 10 0", true},
        {"M0 0 A1e-300 1e-300 0 0 1 10 0", false},
        {"M0 0 A3 3 1e999 0 1 10 0", false},
        {"M0 0 A1e9 1e9 1e300 1 0 10 0", false},
    };
    for (const Case& c : cases) {
        auto doc = Read(Svg(std::string("<path d='") + c.data + "' stroke='black'/>"));
        ASSERT_TRUE(doc) << c.data;
        RecordingGraphics g;
        doc->DrawInRect(&g, {0, 0, 10, 10}, nullptr);
        std::vector<RecordingGraphics::Call> drawn;
        for (const auto& call : g.GetCalls())
            if (call.op == RecordingGraphics::Op::CurveTo || call.op == RecordingGraphics::Op::LineTo)
                drawn.push_back(call);
        ASSERT_FALSE(drawn.empty()) << c.data;
        // One cubic for each quarter turn makes four for a full circle, so no arc needs more.
        EXPECT_LE(drawn.size(), 4u) << c.data;
        for (const auto& call : drawn) {
            EXPECT_TRUE(std::isfinite(call.to.x) && std::isfinite(call.to.y)) << c.data;
            // The control points must be finite too, not just the end points.
            for (double v : call.values) EXPECT_TRUE(std::isfinite(v)) << c.data;
        }
        // Compared exactly: the last piece has to end on the coordinates given in the data, free
        // of rounding from the sums.
        EXPECT_EQ(drawn.back().to, (Quarn::CoordPoint{10, 0})) << c.data;
        EXPECT_EQ(drawn.front().op == RecordingGraphics::Op::LineTo, c.straight) << c.data;
    }
}

TEST(SVGPathData, BoundsOfACurveReachItsExtremes) {
    // At the middle of the curve y is 3/8 * 10 + 3/8 * 10 = 7.5. A box around the control points
    // would be 10 high, so this tells the true extremes from that shortcut.
    const Quarn::CoordRect b = SVGCubicBounds({0, 0}, {0, 10}, {10, 10}, {10, 0});
    EXPECT_NEAR(b.height, 7.5, 1e-9);
    EXPECT_NEAR(b.width, 10, 1e-9);
}

TEST(SVGReader, DocumentsAndTheirRejections) {
    struct Case {
        std::string text;
        bool usable;
    };
    // A document needs something to draw: an empty root, or one that holds just definitions, is
    // refused. So are a root other than svg, an unclosed element and an empty text. Unusual
    // content alone is no reason, as the title with elements inside shows.
    const Case cases[] = {
        {Svg("<rect width='2' height='2'/>"), true},
        {Svg(""), false},
        {Svg("<defs><rect id='r' width='2' height='2'/></defs><linearGradient id='g'/>"), false},
        {"<g><rect width='2' height='2'/></g>", false},
        {Svg("<rect width='2' height='2'>"), false},
        {Svg("<title><g><rect/></g></title><rect width='2' height='2'/>"), true},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(bool(Read(c.text)), c.usable) << c.text;
}

TEST(SVGReader, SkippedContentAndNestedDefs) {
    // Named, because its status is read after the parse.
    SVGParser parser(Svg("<g id='outer'><title>t<g><rect id='hidden'/></g></title><rect id='after'/></g>"
                         "<defs><defs><rect id='inner'/></defs></defs>"));
    auto doc = parser.Parse();
    ASSERT_TRUE(doc);
    // The status reports the unsupported title although a usable document came out, so the status
    // alone does not tell whether reading failed.
    EXPECT_EQ(parser.GetStatus(), SVGParser::kUnsupported);
    auto* outer = static_cast<SVGShapeGroup*>(doc->GetIdMap().at("outer"));
    // The title is skipped with all it contains, and the rectangle after it still joins the outer
    // group. The reader must therefore find the matching end tag and not stop at the first inner
    // one.
    ASSERT_EQ(outer->children.size(), 1u);
    EXPECT_EQ(outer->children[0]->GetId(), "after");
    EXPECT_FALSE(doc->GetIdMap().count("hidden"));
    ASSERT_EQ(doc->GetDefinitions().size(), 1u) << "one collecting group for nested defs";
    auto* defs = static_cast<SVGShapeGroup*>(doc->GetDefinitions()[0]);
    ASSERT_EQ(defs->children.size(), 1u);
    EXPECT_EQ(defs->children[0]->GetId(), "inner");
}

TEST(SVGReader, ReferencesResolveAtTheEnd) {
    // Here "shape" names a gradient that comes later, and that gradient names another for its
    // stops. Links can thus be tied only when the whole text has been read.
    auto doc = Read(Svg("<rect id='shape' fill='url(#g)' width='2' height='2'/>"
                        "<rect id='lost' fill='url(#nothing)' width='2' height='2'/>"
                        "<linearGradient id='other'><stop offset='0' stop-color='red'/>"
                        "<stop offset='1' style='stop-color: blue; stop-opacity: 0.5'/></linearGradient>"
                        "<linearGradient id='g' href='#other' x1='0.5' gradientUnits='userSpaceOnUse'/>"
                        "<rect id='dup' width='1' height='1'/><rect id='dup' width='2' height='2'/>"));
    ASSERT_TRUE(doc);
    const auto& ids = doc->GetIdMap();
    auto* shape = static_cast<SVGShape*>(ids.at("shape"));
    auto* g = static_cast<SVGLinearGradient*>(ids.at("g"));
    EXPECT_EQ(shape->style->fillGradient, g) << "a forward reference resolves";
    ASSERT_EQ(g->stops.size(), 2u) << "stops taken from the referenced gradient";
    // The opacity of a stop goes into the alpha of its colour, unlike the fill opacity of a shape,
    // which is kept apart.
    EXPECT_FLOAT_EQ(g->stops[1]->color.alpha, 0.5f);
    // The borrowing gradient keeps its own attributes and takes over the stops that it lacks.
    EXPECT_DOUBLE_EQ(g->x1, 0.5);
    EXPECT_TRUE(g->userSpaceUnits);
    // An id that is not there leaves a null gradient and does not refuse the document.
    EXPECT_EQ(static_cast<SVGShape*>(ids.at("lost"))->style->fillGradient, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<SVGRect*>(ids.at("dup"))->width, 2) << "the later id wins";
}

TEST(SVGReader, RectangleCornerRadii) {
    auto doc = Read(Svg("<rect id='a' rx='5' width='40' height='40'/><rect id='b' rx='50' width='20' height='10'/>"));
    ASSERT_TRUE(doc);
    auto* a = static_cast<SVGRect*>(doc->GetIdMap().at("a"));
    auto* b = static_cast<SVGRect*>(doc->GetIdMap().at("b"));
    // A radius given for one direction serves for both.
    EXPECT_DOUBLE_EQ(a->ry, 5);
    // Each radius is held to half its side: 50 becomes 10 on the width of 20 and 5 on the height
    // of 10.
    EXPECT_DOUBLE_EQ(b->rx, 10);
    EXPECT_DOUBLE_EQ(b->ry, 5);
}

TEST(SVGDrawing, RootAndViewBoxFitIntoTheTarget) {
    // The square picture is scaled to the smaller side of the target, 24, and centred in the width
    // of 48. It covers the columns 12 to 35, and the pixels read below lie on both sides of those
    // edges.
    auto doc = Read(Svg("<rect width='32' height='32' fill='red'/>", "width='16' height='16' viewBox='0 0 32 32'"));
    ASSERT_TRUE(doc);
    RasterGraphics g(48, 24);
    doc->DrawInRect(&g, {0, 0, 48, 24}, nullptr);
    const IImage* image = g.GetImage();
    EXPECT_EQ(Red(image->GetPixel(11, 12)), 0);
    EXPECT_EQ(Red(image->GetPixel(12, 12)), 255);
    EXPECT_EQ(Red(image->GetPixel(35, 0)), 255);
    EXPECT_EQ(Red(image->GetPixel(35, 23)), 255);
    EXPECT_EQ(Red(image->GetPixel(36, 12)), 0);

    // With a view box and no size of its own the root fills the box it is
    // drawn in, centred, and nothing of it lies outside that box.
    struct Case {
        const char* rootAttributes;
        const char* body;
        Quarn::CoordRect target;
        std::vector<std::pair<Quarn::CoordPoint, bool>> red;
    };
    // In the second case the square becomes 10 by 10 in a target of 20 by 10 and stands at x 5 to
    // 14. In the third a width of 10 with a 2 to 1 view box means a height of 5; scaled to 20 by
    // 10 and centred, it covers the rows 5 to 14.
    const Case cases[] = {
        {"viewBox='0 0 2 2'", "<rect width='4' height='4' fill='red'/>", {10, 10, 10, 10},
         {{{10, 10}, true}, {{19, 19}, true}, {{9, 15}, false}}},
        // Wider than the square picture: it stands in the middle.
        {"viewBox='1 1 2 2'", "<rect x='1' y='1' width='2' height='2' fill='red'/>", {0, 0, 20, 10},
         {{{4, 5}, false}, {{5, 0}, true}, {{14, 9}, true}, {{15, 5}, false}}},
        // One side given: the other follows the view box.
        {"width='10' viewBox='0 0 2 1'", "<rect width='4' height='4' fill='red'/>", {0, 0, 20, 20},
         {{{0, 5}, true}, {{19, 14}, true}, {{10, 4}, false}}},
    };
    for (const Case& c : cases) {
        auto plain = Read(Svg(c.body, c.rootAttributes));
        ASSERT_TRUE(plain) << c.rootAttributes;
        // Bigger than the first two targets, so paint that spills out of them would land on a
        // pixel.
        RasterGraphics p(20, 20);
        plain->DrawInRect(&p, c.target, nullptr);
        for (const auto& [point, red] : c.red)
            EXPECT_EQ(Red(p.GetImage()->GetPixel(int(point.x), int(point.y))), red ? 255 : 0)
                << c.rootAttributes << " at " << point.x << "," << point.y;
    }
}

// Fill rules, the three opacities and currentColor, as the pixels show them
// (premultiplied: a half-transparent red reads 0x80800000).
TEST(SVGDrawing, PaintPropertiesReachThePixels) {
    struct Case {
        std::string body;
        int x, y;
        uint32_t pixel;
    };
    // Both squares run the same way round, so the inner one has winding number 2. Non-zero fills
    // it and even-odd leaves a hole, which the pixel (10, 10) tells apart; (2, 2) lies in the band
    // that both rules fill.
    const std::string ring = "d='M0 0H20V20H0Z M5 5H15V15H5Z'";
    // Two red rectangles at half opacity each would add up to about three quarters. As a group
    // they stay at 0x80, which shows that the group is composed first and faded afterwards.
    const std::vector<Case> cases = {
        {"<path fill='red' " + ring + "/>", 10, 10, 0xFFFF0000u},
        {"<path fill='red' fill-rule='evenodd' " + ring + "/>", 10, 10, 0},
        {"<g style='fill-rule:evenodd'><path fill='red' " + ring + "/></g>", 2, 2, 0xFFFF0000u},
        {"<g fill-rule='evenodd'><path fill='red' " + ring + "/></g>", 10, 10, 0},
        {"<rect width='20' height='20' fill='red' fill-opacity='0.5'/>", 10, 10, 0x80800000u},
        {"<g fill-opacity='0.5'><rect width='20' height='20' fill='red'/></g>", 10, 10, 0x80800000u},
        // Group opacity composes the group once: overlapping children do not add up.
        {"<g opacity='0.5'><rect width='20' height='20' fill='red'/><rect width='20' height='20' fill='red'/></g>",
         10, 10, 0x80800000u},
        {"<rect width='20' height='20' fill='red' opacity='0'/>", 10, 10, 0},
        {"<path d='M0 10H20' stroke='blue' stroke-width='4' stroke-opacity='0.5' fill='none'/>", 10, 10, 0x80000080u},
        {"<g color='lime'><rect width='20' height='20' fill='currentColor'/></g>", 10, 10, 0xFF00FF00u},
        {"<g style='color: blue' stroke='currentColor' stroke-width='4'><path d='M0 10H20' fill='none'/></g>", 10,
         10, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        // Root and target are both 20 by 20, so one unit is one pixel and the coordinates of the
        // table can be read straight from the paths.
        auto doc = Read(Svg(c.body, "width='20' height='20'"));
        ASSERT_TRUE(doc) << c.body;
        RasterGraphics g(20, 20);
        doc->DrawInRect(&g, {0, 0, 20, 20}, nullptr);
        const uint32_t got = g.GetImage()->GetPixel(c.x, c.y);
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.pixel >> shift) & 0xFF), 2)
                << c.body << " gives " << std::hex << got;
    }
}

TEST(SVGDrawing, CallerColourRules) {
    // The class ov_fill, here one word among two, hands the group's fill over to the caller. The
    // last rectangle is green as well but stands outside the group, so it shows that the element
    // decides and not the colour.
    auto doc = Read(Svg("<g class='icon ov_fill' fill='green'><rect id='a' width='1' height='1'/>"
                        "<rect fill='blue' width='1' height='1'/></g><rect fill='green' width='1' height='1'/>"));
    ASSERT_TRUE(doc);
    SVGFillPaint caller;
    caller.color = {1, 0, 0, 1};
    // A copy of the recorded calls, from which the fill colours are taken in order; the sequence
    // shows both what was replaced and what was restored.
    const auto lines = Draw(*doc, {0, 0, 10, 10}, &caller);
    const auto fills = Matching(lines, "fillcolor");
    const std::vector<std::string> expected = {
        "fillcolor 0 0 0 1",                // the default at the start
        "fillcolor 0 0.501961 0 1",         // the group's own green
        "fillcolor 1 0 0 1",                // replaced by the caller's colour
        "fillcolor 1 0 0 1",                // inherited by the child without a fill
        "fillcolor 0 0 1 1",                // a child with its own fill keeps it
        "fillcolor 0 0.501961 0 1",         // outside the group
    };
    EXPECT_EQ(fills, expected);
    EXPECT_EQ(Count(lines, "fillpath"), 3u);
}

TEST(SVGDrawing, FillAndStrokeDecisions) {
    struct Case {
        const char* element;
        size_t fills, strokes;
    };
    // Without a fill attribute a path is filled and a rectangle is not. A gradient that cannot be
    // found counts as no fill attribute, so the two differ in the same way there.
    const Case cases[] = {
        {"<path fill='none' d='M0 0 L5 5'/>", 0, 0},
        {"<path d='M0 0 L5 5'/>", 1, 0},
        {"<rect width='2' height='2'/>", 0, 0},
        {"<rect width='2' height='2' stroke='red'/>", 0, 1},
        {"<path fill='red' stroke='blue' d='M0 0 L5 5'/>", 1, 1},
        {"<path fill='url(#missing)' d='M0 0 L5 5'/>", 1, 0},
        {"<rect fill='url(#missing)' width='2' height='2'/>", 0, 0},
    };
    for (const Case& c : cases) {
        auto doc = Read(Svg(c.element));
        ASSERT_TRUE(doc) << c.element;
        const auto lines = Draw(*doc);
        EXPECT_EQ(Count(lines, "fillpath"), c.fills) << c.element;
        // A stroke may be recorded under either name. The two prefixes do not overlap, so no call
        // is counted twice.
        EXPECT_EQ(Count(lines, "strokepath") + Count(lines, "stroke "), c.strokes) << c.element;
    }
}

TEST(SVGDrawing, GradientFillIsClippedToThePathThenStroked) {
    auto doc = Read(Svg("<path fill='url(#g)' stroke='black' d='M0 0 L10 0 L10 10 Z'/>"
                        "<linearGradient id='g'><stop offset='0' stop-color='red'/>"
                        "<stop offset='1' stop-color='blue'/></linearGradient>"));
    ASSERT_TRUE(doc);
    const auto lines = Draw(*doc, {0, 0, 10, 10});
    // Keeps just the four kinds of call whose order matters. The clip must come before the
    // gradient, or the gradient would cover the whole box, and the stroke comes last so that it
    // lies on top.
    std::vector<std::string> ops;
    for (const auto& l : lines)
        if (l.starts_with("clippath") || l.starts_with("lineargradient") || l.starts_with("gradientfill") ||
            l.starts_with("strokepath"))
            ops.push_back(l);
    const std::vector<std::string> expected = {"clippath", "lineargradient 0 0 10 10 stop 0 1 0 0 1 stop 1 0 0 1 1",
                                               "gradientfill 0 0 10 10", "strokepath"};
    EXPECT_EQ(ops, expected);
}

TEST(SVGDrawing, UseReachingItsAncestorDrawsOnce) {
    // The group is drawn once in its own place and once through the use inside it. On that second
    // pass the use meets its own ancestor again and is passed over.
    auto doc = Read(Svg("<g id='loop'><rect width='1' height='1' fill='red'/><use href='#loop'/></g>"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Count(Draw(*doc), "fillpath"), 2u) << "the subtree once more through the use, then it stops";
}

// Texts built to cost without end: expanding entities, nesting, elements and
// path segments past the caps, a use fan-out, numbers beyond any picture.
// Each is refused or read and then drawn into a small picture, as a button's
// icon is, in a child of its own whose memory peak stays within a fixed
// amount and a multiple of the text (the element cap bounds what it makes).
TEST(SVGSafety, HostileTextsAreRefusedOrDrawnWithinBoundedMemory) {
    using namespace Testing;
    // The rectangle in front would make the document usable, so a refusal must come from the
    // nesting.
    std::string deep = "<svg><rect width='1' height='1'/>";
    for (int i = 0; i < 10000; ++i) deep += "<g>";
    for (int i = 0; i < 10000; ++i) deep += "</g>";
    deep += "</svg>";
    std::string longPath = "<svg><path d='M0 0";
    // The move counts as a segment too, so this is certain to pass the cap.
    for (int i = 0; i < SVGDocument::kMaxPathSegments + 1; ++i) longPath += " L1 1";
    longPath += "'/></svg>";
    // Over the reader's caps of 4 MB and 100,000 elements; just under them a
    // text reads.
    const auto sized = [](size_t comment) {
        // A comment adds bytes but no elements, so the size cap is tested apart from the element
        // cap.
        return Svg("<rect width='1' height='1'/><!--" + std::string(comment, 'x') + "-->");
    };
    // The root and the rectangle count as well: 99,990 groups make 99,992 elements, below the cap,
    // and 100,000 groups make 100,002.
    const auto counted = [](int groups) {
        std::string text = "<svg>";
        for (int i = 0; i < groups; ++i) text += "<g/>";
        return text + "<rect width='1' height='1'/></svg>";
    };
    // Ten levels, each using the one below ten times: 10^10 rectangles unchecked.
    std::string fanOut = "<defs><g id='l0'><rect width='1' height='1' fill='red'/></g>";
    // Each level is ten uses of the level before, so the text grows by ten elements a level while
    // the drawing grows tenfold.
    for (int level = 1; level <= 10; ++level) {
        fanOut += "<g id='l" + std::to_string(level) + "'>";
        for (int i = 0; i < 10; ++i) fanOut += "<use href='#l" + std::to_string(level - 1) + "'/>";
        fanOut += "</g>";
    }
    fanOut += "</defs><use href='#l10'/>";
    std::string stops = "<linearGradient id='g'>";
    // The offsets run from 0% to 99% and start over, so they also go backwards two hundred times
    // less one.
    for (int i = 0; i < 20000; ++i) stops += "<stop offset='" + std::to_string(i % 100) + "%' stop-color='red'/>";
    stops += "</linearGradient><rect width='10' height='10' fill='url(#g)'/>";
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    // The last member says whether a document is expected. In the first text &c; stands for 10 *
    // 10 * 10 = 1,000 letters, and the text is refused even at that size. The texts that are read
    // may cost much when drawn, which is why each of them is drawn as well.
    const Case cases[] = {
        {"entities ten levels deep",
         "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'>"
         "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>]>"
         "<svg><rect width='1' height='1'/><desc>&c;</desc></svg>",
         false},
        {"an external entity",
         "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
         "<svg><rect width='1' height='1'/><desc>&x;</desc></svg>",
         false},
        {"groups 10000 deep", deep, false},
        {"a path of one segment too many", longPath, false},
        {"a text just under the size cap", sized(4 * 1024 * 1024 - 1024), true},
        {"a text at the size cap", sized(4 * 1024 * 1024), false},
        {"elements just under the cap", counted(99990), true},
        {"elements at the cap", counted(100000), false},
        {"a use fan-out of 10^10 rectangles", Svg(fanOut), true},
        {"a gradient of 20000 stops", Svg(stops), true},
        {"a root of 1e38 in a view of 1e-38",
         Svg("<rect width='1e38' height='1e38' stroke='red' stroke-width='1e38'/>",
             "width='1e38' height='1e38' viewBox='0 0 1e-38 1e-38'"),
         true},
        {"an arc of radius 1e308", Svg("<path d='M0 0 A1e308 1e308 0 1 1 1 1 Z' stroke='red'/>"), true},
        {"dashes of a millionth along a line of a million",
         Svg("<path d='M0 0 L1000000 0' stroke='red' stroke-dasharray='0.000001'/>", "viewBox='0 0 10 10'"), true},
        {"a dash of a tenth of a pixel along a line far beyond the picture",
         Svg("<path d='M-100000 5 L100000 5' stroke='red' stroke-dasharray='0.05 0.05'/>", "viewBox='0 0 10 10'"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole cycle of reading, sizing and drawing runs in the child, so a crash or a huge
        // allocation does not hit the other tests. The outcome comes back as a string.
        const MeasuredRun run = RunMeasured([&c] {
            const std::unique_ptr<SVGDocument> document = Read(c.text);
            if (!document) return std::string("refused");
            (void)document->GetIntrinsicSize();
            IImage::Ptr image = IImage::CreateWithSize(24, 24);
            RasterGraphics graphics(image.get());
            document->DrawInRect(&graphics, {0, 0, 24, 24}, nullptr);
            const SVGFillPaint paint;
            // A second drawing, with a caller paint and a box that is not square, takes the other
            // path through the colour and fitting code.
            document->DrawInRect(&graphics, {2, 2, 20, 10}, &paint);
            return std::string("read and drawn");
        });
        // Checked first, since the outcome and the peak of a child that did not finish say nothing
        // about the reader.
        ASSERT_TRUE(run.finished) << run.outcome;
        EXPECT_EQ(run.outcome, c.read ? "read and drawn" : "refused");
        // The fixed part covers small texts; the rest grows by 128 bytes for each byte of text, so
        // a text of 4 MB may take 512 MB more.
        EXPECT_LE(run.peakGrowth, AllowedPeak(24_MB + 128 * c.text.size())) << "bytes " << c.text.size();
    }
}

// Gradients that take each other's stops and groups that use each other:
// reading ends, drawing ends, and the document frees all it made (a leak
// checker sees nothing left).
TEST(SVGSafety, MutualReferencesEndWhenReadAndDrawn) {
    // Gradient "b" has no stops and points to "a", which points back. The groups "p" and "q" use
    // each other in the same way, so a walk that followed every link would not end.
    auto doc = Read(Svg("<linearGradient id='a' href='#b'><stop offset='0' stop-color='red'/></linearGradient>"
                        "<linearGradient id='b' href='#a'/>"
                        "<g id='p'><rect width='1' height='1' fill='url(#b)'/><use href='#q'/></g>"
                        "<g id='q'><rect width='2' height='2' fill='blue'/><use href='#p'/></g>"));
    ASSERT_TRUE(doc);
    RecordingGraphics g;
    doc->DrawInRect(&g, {0, 0, 10, 10}, nullptr);
    EXPECT_EQ(g.GetStateDepth(), 0);
    EXPECT_FALSE(g.GetCalls().empty());
    // Bounds all calls and not just the fills, so states and colours repeated without end would be
    // caught too.
    EXPECT_LE(g.GetCalls().size(), size_t(SVGDocument::kDrawBudget) * 8);
}

TEST(SVGSafety, UseFanOutIsCutByTheDrawBudget) {
    // Ten levels, each using the one below ten times: 10^10 rectangles unchecked.
    std::string body = "<defs><g id='l0'><rect width='1' height='1' fill='red'/></g>";
    for (int level = 1; level <= 10; ++level) {
        body += "<g id='l" + std::to_string(level) + "'>";
        for (int i = 0; i < 10; ++i) body += "<use href='#l" + std::to_string(level - 1) + "'/>";
        body += "</g>";
    }
    body += "</defs><use href='#l10'/>";
    auto doc = Read(Svg(body));
    // Reading succeeds, as the text is small and well formed; the limit acts while drawing.
    ASSERT_TRUE(doc);
    RecordingGraphics g;
    doc->DrawInRect(&g, {0, 0, 10, 10}, nullptr);
    // The budget runs out deep inside nested groups, and each of them must still restore its state
    // on the way out.
    EXPECT_EQ(g.GetStateDepth(), 0);
    size_t fills = 0;
    for (const auto& call : g.GetCalls()) fills += call.op == RecordingGraphics::Op::FillPath;
    // The budget shortens the picture but must not blank it.
    EXPECT_GT(fills, 0u);
    EXPECT_LE(fills, size_t(SVGDocument::kDrawBudget));
}

namespace {

Quarn::DBData SvgData(const std::string& text) {
    Quarn::DBData data;
    // The cache looks at the container type as well as the bytes, so the type has to be set even
    // for test data.
    data.SetAsContainer(Quarn::QuadChar::kType_SVG, std::vector<uint8_t>(text.begin(), text.end()));
    return data;
}

// Two open files, by their addresses alone.
const Quarn::OVFileUser* FileA() {
    // Static, so each call returns the same address and the two files differ. There is no file
    // behind the pointer: it may be compared but not dereferenced.
    static const char a = 0;
    return reinterpret_cast<const Quarn::OVFileUser*>(&a);
}
const Quarn::OVFileUser* FileB() {
    static const char b = 0;
    return reinterpret_cast<const Quarn::OVFileUser*>(&b);
}

} // namespace

TEST(SVGDocumentCache, OneParsePerPictureCountedOncePerFile) {
    SVGDocumentCache cache;
    // One value acquired a hundred times, as when many records show the same logo.
    const Quarn::DBData logo = SvgData(Svg("<rect width='2' height='2'/>"));
    std::shared_ptr<const SVGDocument> first;
    for (int record = 0; record < 100; ++record) {
        auto document = cache.Acquire(logo, FileA());
        ASSERT_TRUE(document);
        if (!first) first = document;
        EXPECT_EQ(document, first);
    }
    EXPECT_EQ(cache.GetParseCount(), 1);
    // Counts files and not acquisitions: a hundred calls for one file make one use.
    EXPECT_EQ(cache.GetUseCount(logo), 1);
    EXPECT_EQ(cache.Acquire(SvgData(Svg("<rect width='2' height='2'/>")), FileB()), first)
        << "equal bytes in another entry share the document";
    EXPECT_EQ(cache.GetUseCount(logo), 2);

    cache.ReleaseUser(FileA());
    // The other file still uses the picture, so its entry stays.
    EXPECT_EQ(cache.GetDocumentCount(), 1u);
    cache.ReleaseUser(FileA());
    EXPECT_EQ(cache.GetUseCount(logo), 1) << "a second release of the same file counts nothing";
    cache.ReleaseUser(FileB());
    EXPECT_EQ(cache.GetDocumentCount(), 0u);
    // The cache has dropped its entry, but the shared pointer taken in the loop still owns the
    // document.
    EXPECT_TRUE(first->GetRoot()) << "a box still holding the document keeps it alive";
}

TEST(SVGDocumentCache, UnusableDataLeavesNoEntry) {
    SVGDocumentCache cache;
    Quarn::DBData empty;
    empty.SetAsContainer(Quarn::QuadChar::kType_SVG, {});
    Quarn::DBData png;
    png.SetAsContainer(Quarn::QuadChar::kType_PNG, {1, 2, 3});
    // Each kind of failure gives null: no bytes, a type other than SVG, broken markup, and a
    // document with nothing to draw.
    for (const Quarn::DBData* data : {&empty, &png}) EXPECT_FALSE(cache.Acquire(*data, FileA()));
    EXPECT_FALSE(cache.Acquire(SvgData("<svg><rect"), FileA()));
    EXPECT_FALSE(cache.Acquire(SvgData(Svg("")), FileA()));
    // A refused picture must not leave an empty entry behind, which would be counted as a
    // document.
    EXPECT_EQ(cache.GetDocumentCount(), 0u);
}

TEST(SVGDocumentCache, KeysTellEqualChecksumsApartByTheirBytes) {
    // Different lengths give different keys; the same key still compares bytes.
    EXPECT_NE(SVGDocumentCache::KeyOf({1, 2, 3}), SVGDocumentCache::KeyOf({1, 2, 3, 4}));
    EXPECT_EQ(SVGDocumentCache::KeyOf({1, 2, 3}), SVGDocumentCache::KeyOf({1, 2, 3}));
    SVGDocumentCache cache;
    auto a = cache.Acquire(SvgData(Svg("<rect width='1' height='1'/>")), FileA());
    // This text has the same length as the one before, so length alone cannot tell the two apart.
    auto b = cache.Acquire(SvgData(Svg("<rect width='2' height='1'/>")), FileA());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
}

TEST(SVGDocumentCache, RenderingAtTheDocumentsOwnSize) {
    auto sized = Read(Svg("<rect width='4' height='4' fill='red'/>", "width='8' height='6'"));
    auto relative = Read(Svg("<rect width='4' height='4' fill='red'/>", "width='100%' height='100%'"));
    ASSERT_TRUE(sized && relative);
    // With no size asked for, the image takes the document's own size of 8 by 6.
    IImage::Ptr image = RenderSVGToImage(*sized, {}, nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 8);
    EXPECT_EQ(image->GetHeight(), 6);
    EXPECT_EQ(Red(image->GetPixel(1, 1)), 255);
    // Percentages give no size of their own. The result is then a single transparent pixel and not
    // a null image, so callers still get something to place.
    IImage::Ptr tiny = RenderSVGToImage(*relative, {}, nullptr);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->GetWidth(), 1);
    EXPECT_EQ(tiny->GetPixel(0, 0), 0u);
}

TEST(SVGDocumentCache, StyleGradientsBecomeSVGGradients) {
    // A horizontal gradient at half height. Its percentages become fractions of the box, so 50
    // turns into 0.5, and the stops carry over.
    Quarn::OVStyle::Gradient linear;
    linear.startX = Quarn::OVStyle::Length::Percent(0);
    linear.startY = Quarn::OVStyle::Length::Percent(50);
    linear.endX = Quarn::OVStyle::Length::Percent(100);
    linear.endY = Quarn::OVStyle::Length::Percent(50);
    linear.stops = {{{}, 0}, {{}, 1}};
    auto made = CreateSVGGradientFromStyle(&linear);
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->x1, 0);
    EXPECT_DOUBLE_EQ(made->y1, 0.5);
    EXPECT_DOUBLE_EQ(made->x2, 1);
    EXPECT_DOUBLE_EQ(made->y2, 0.5);
    EXPECT_EQ(made->stops.size(), 2u);
    Quarn::OVStyle::Gradient radial = linear;
    radial.type = Quarn::OVStyle::kRadialGradient;
    // Only linear gradients are converted; for a radial one callers must expect null.
    EXPECT_FALSE(CreateSVGGradientFromStyle(&radial));
}

TEST(FieldIcons, EveryIconTextIsAPictureDrawnInTheIconPaint) {
    using Field = Quarn::FieldLayoutObject;
    // Each built-in text has to parse, as a null document would leave a field without its icon.
    for (const char* icon : {Field::kUpArrowSVG, Field::kDropDownArrowSVG, Field::kCalendarSVG, Field::kClassicXSVG,
                             Field::kRadioSVG, Field::kModernCheckSVG, Field::kModernXSVG})
        EXPECT_NE(GetFieldIconDocument(icon), nullptr) << icon;
    EXPECT_EQ(GetFieldIconDocument(Field::kRadioSVG), GetFieldIconDocument(Field::kRadioSVG)) << "parsed once";

    StyleImagedBox box;
    // The default paint of the icon, used when no explicit colour is passed.
    box.iconColor = {1, 0, 0, 1};
    RasterGraphics g(32, 16);
    DrawFieldIconSVG(g, Field::kDropDownArrowSVG, {0, 0, 16, 16}, box, nullptr);
    const igColor blue{0, 0, 1, 1};
    // The same arrow 16 pixels to the right, so the pixel (24, 6) matches (8, 6) in the first box.
    DrawFieldIconSVG(g, Field::kDropDownArrowSVG, {16, 0, 16, 16}, box, &blue);
    const IImage* image = g.GetImage();
    EXPECT_EQ(image->GetPixel(8, 6), 0xFFFF0000u) << "the arrow in the box's icon colour";
    EXPECT_EQ(image->GetPixel(24, 6), 0xFF0000FFu) << "an explicit colour wins";
    EXPECT_EQ(image->GetPixel(8, 14), 0u) << "below the arrow's tip";
    EXPECT_EQ(image->GetPixel(1, 10), 0u) << "beside the arrow";
}

TEST(FieldIcons, TheFindBadgeDrawsItsImageOrNothing) {
    auto* glass = new SearchGlassView;
    // Visibility and the frame of 12 by 12 are set up here, and the drawing below relies on that
    // frame.
    glass->Init(nullptr);
    EXPECT_TRUE(glass->IsVisible());
    EXPECT_EQ(glass->GetFrame(), (Quarn::CoordRect{0, 0, 12, 12}));
    RecordingGraphics g;
    glass->DrawView(g, glass->GetBounds());
    // Whether the picture can be loaded depends on the machine, so both outcomes are accepted.
    // With it there is exactly one image call at the badge's own size, and without it no call at
    // all.
    if (glass->GetImage()) {
        ASSERT_EQ(g.Lines().size(), 1u);
        EXPECT_EQ(g.Lines()[0], "image 0 0 12 12 12x12");
    } else {
        EXPECT_TRUE(g.Lines().empty()) << "without its picture the badge draws nothing";
    }
    // The view was never added to a parent, so the test gives back the reference it got from new.
    glass->Release();
}
