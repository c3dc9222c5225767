/*
 * Turns drawing calls into a Windows metafile held in memory: points go through the current
 * transform to 16-bit device units, records are appended to one buffer of words, and GetBytes puts
 * the headers before them and an end record after. The transform lives only in mState and the clip
 * only in the records, so saving and restoring must act on both together. Between drawing calls
 * the null pen, null brush and plain font stay selected, and whoever creates a temporary object
 * puts these back and deletes it. Transparency is imitated by mixing colours with white.
 */
#include "viewkit/WindowsMetafileWriter.h"

#include "viewkit/IImage.h"

#include <algorithm>
#include <cmath>
#include <functional>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// Record functions of the format.
constexpr uint16_t kEOF = 0x0000, kSaveDC = 0x001E, kSetBkMode = 0x0102, kSetPolyFillMode = 0x0106,
                   kRestoreDC = 0x0127, kSelectObject = 0x012D, kSetTextAlign = 0x012E, kDeleteObject = 0x01F0,
                   kSetTextColor = 0x0209, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
                   kCreatePen = 0x02FA, kCreateFont = 0x02FB, kCreateBrush = 0x02FC, kIntersectClipRect = 0x0416,
                   kPolyline = 0x0325, kPolyPolygon = 0x0538, kExtTextOut = 0x0A32, kStretchDIB = 0x0F43;
// The object table: a null pen, a null brush and a plain font stay in the
// first three slots; each pen, brush or font drawn with takes the fourth
// and gives it up again.
constexpr uint16_t kNullPen = 0, kNullBrush = 1, kPlainFont = 2, kTemporary = 3, kObjectCount = 4;
constexpr uint16_t kPenSolid = 0, kPenDash = 1, kPenNull = 5, kBrushSolid = 0, kBrushNull = 1;
constexpr uint16_t kTransparent = 1, kAlternate = 1, kWinding = 2, kAlignBaseline = 24;
constexpr uint32_t kSourceCopy = 0x00CC0020;
/// Bands a gradient is cut into.
constexpr int kGradientBands = 48;
/// Lines a curve is cut into.
constexpr int kCurveSteps = 12;
// Keeps the resolution from falling below one device unit to a page unit, as 32000 / 32000 = 1.
constexpr double kLargestPage = 32000;

// Keeps the bit pattern, so that a negative value travels in an unsigned word: -1 becomes 0xFFFF.
uint16_t Word(int16_t value) {
    return uint16_t(value);
}

// Pins values outside the range to its ends; without this the casts to int16_t that follow could
// turn a far right point into a far left one.
double Clamp16(double v) {
    return std::clamp(std::round(v), -32768.0, 32767.0);
}

/// The part of the polygon on the side of the line a·p ≥ c (Sutherland–Hodgman).
std::vector<CoordPoint> ClipHalfPlane(const std::vector<CoordPoint>& polygon, double ax, double ay, double c) {
    // Walks the edges in order, keeping each corner on the wanted side and adding a point wherever
    // an edge crosses the line. The result may be empty, which the filling code skips.
    std::vector<CoordPoint> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const CoordPoint p = polygon[i], q = polygon[(i + 1) % n];
        const double dp = ax * double(p.x) + ay * double(p.y) - c;
        const double dq = ax * double(q.x) + ay * double(q.y) - c;
        if (dp >= 0) out.push_back(p);
        if ((dp >= 0) != (dq >= 0)) {
            // The two ends lie on different sides, so the divisor cannot be zero. With dp = 3 and
            // dq = -1 the crossing is at t = 0.75 of the way from p to q.
            const double t = dp / (dp - dq);
            out.push_back({double(p.x) + t * (double(q.x) - double(p.x)), double(p.y) + t * (double(q.y) - double(p.y))});
        }
    }
    return out;
}

std::vector<CoordPoint> Corners(const CoordRect& r) {
    return {{r.x, r.y}, {r.Right(), r.y}, {r.Right(), r.Bottom()}, {r.x, r.Bottom()}};
}

} // namespace

// A size that is not finite counts as 1. A page of 612 by 792 gets 10 device units to the unit and
// an extent of 6120 by 7920; one 6400 wide gets only 5, which keeps its extent at 32000.
WindowsMetafileWriter::WindowsMetafileWriter(double pageWidth, double pageHeight)
    : mWidth(std::clamp(std::isfinite(pageWidth) ? pageWidth : 1.0, 1.0, kLargestPage)),
      mHeight(std::clamp(std::isfinite(pageHeight) ? pageHeight : 1.0, 1.0, kLargestPage)) {
    // Tenths of a unit, fewer when the page would pass the format's 16 bits.
    mResolution = std::min(10.0, 32000.0 / std::max(mWidth, mHeight));
    Record(kSetWindowOrg, {0, 0});
    // Metafile records hold the parameters of the drawing call in reverse, so the height comes
    // before the width; the same goes for points, clip boxes and picture sizes given as parameters
    // further down.
    Record(kSetWindowExt, {Word(int16_t(Clamp16(mHeight * mResolution))), Word(int16_t(Clamp16(mWidth * mResolution)))});
    Record(kSetBkMode, {kTransparent});
    Record(kSetTextAlign, {kAlignBaseline});
    // Objects take the lowest free slot, so the order pen, brush, font is what gives them the
    // numbers 0, 1 and 2. Creating another object before these would shift every later selection.
    std::vector<uint16_t> pen{kPenNull, 0, 0};
    Put32(pen, 0);
    Record(kCreatePen, pen);
    std::vector<uint16_t> brush{kBrushNull};
    Put32(brush, 0);
    brush.push_back(0);
    Record(kCreateBrush, brush);
    std::vector<uint16_t> font(9 + 16, 0);
    font[0] = Word(int16_t(-Clamp16(12 * mResolution)));
    font[4] = 400;
    Record(kCreateFont, font);
    Record(kSelectObject, {kNullPen});
    Record(kSelectObject, {kNullBrush});
    Record(kSelectObject, {kPlainFont});
}

void WindowsMetafileWriter::Put32(std::vector<uint16_t>& words, uint32_t value) const {
    words.push_back(uint16_t(value & 0xFFFF));
    words.push_back(uint16_t(value >> 16));
}

// The size is counted in words and includes the three words of size and function, so a record
// without parameters has size 3. The largest size is tracked because the file header must state
// it.
void WindowsMetafileWriter::Record(uint16_t function, const std::vector<uint16_t>& words) {
    const uint32_t size = uint32_t(3 + words.size());
    mLargestRecord = std::max(mLargestRecord, size);
    Put32(mRecords, size);
    mRecords.push_back(function);
    mRecords.insert(mRecords.end(), words.begin(), words.end());
}

std::vector<uint8_t> WindowsMetafileWriter::GetBytes() const {
    std::vector<uint16_t> words;
    // The placeable header: key, handle, bounds, units to the inch, reserved, checksum.
    Put32(words, 0x9AC6CDD7u);
    words.push_back(0);
    const int16_t right = int16_t(Clamp16(mWidth * mResolution)), bottom = int16_t(Clamp16(mHeight * mResolution));
    words.insert(words.end(), {0, 0, Word(right), Word(bottom)});
    words.push_back(uint16_t(std::lround(72 * mResolution)));
    Put32(words, 0);
    // The checksum is the exclusive or of the ten words before it, so it must be taken before
    // anything else is appended.
    uint16_t checksum = 0;
    for (uint16_t w : words) checksum ^= w;
    words.push_back(checksum);
    // The header: in memory, 9 words long, version 3.
    const uint32_t total = uint32_t(9 + mRecords.size() + 3);
    words.insert(words.end(), {1, 9, 0x0300});
    Put32(words, total);
    words.push_back(kObjectCount);
    Put32(words, std::max<uint32_t>(mLargestRecord, 3));
    words.push_back(0);
    words.insert(words.end(), mRecords.begin(), mRecords.end());
    Put32(words, 3);
    words.push_back(kEOF);
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (uint16_t w : words) {
        bytes.push_back(uint8_t(w & 0xFF));
        bytes.push_back(uint8_t(w >> 8));
    }
    return bytes;
}

// State -------------------------------------------------------------------------------------

void WindowsMetafileWriter::SaveState() {
    mSaved.push_back(mState);
    Record(kSaveDC, {});
}

// A restore without a matching save writes nothing, so the file does not hold more restores than
// saves. The -1 asks for the most recently saved state, which also brings back the clip.
void WindowsMetafileWriter::RestoreState() {
    if (mSaved.empty()) return;
    mState = mSaved.back();
    mSaved.pop_back();
    Record(kRestoreDC, {Word(-1)});
}

void WindowsMetafileWriter::Translate(Quarn::Coord dx, Quarn::Coord dy) {
    mState.ctm = mState.ctm * Quarn::Coord3x3Matrix::Translation(double(dx), double(dy));
}

void WindowsMetafileWriter::Scale(double sx, double sy) {
    mState.ctm = mState.ctm * Quarn::Coord3x3Matrix::Scaling(sx, sy);
}

void WindowsMetafileWriter::ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& matrix) {
    // A matrix that cannot be inverted is ignored and the current transform stays as it was.
    if (matrix.IsInvertible()) mState.ctm = mState.ctm * matrix;
}

CoordRect WindowsMetafileWriter::DeviceBounds(const Subpath& points) const {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (CoordPoint p : points) {
        const CoordPoint d = mState.ctm.Apply(p);
        left = std::min(left, double(d.x));
        top = std::min(top, double(d.y));
        right = std::max(right, double(d.x));
        bottom = std::max(bottom, double(d.y));
    }
    if (points.empty()) return {};
    return {left, top, right - left, bottom - top};
}

void WindowsMetafileWriter::ClipToRect(const CoordRect& rect) {
    const CoordRect d = DeviceBounds(Corners(rect));
    const auto at = [this](double v) { return Word(int16_t(Clamp16(v * mResolution))); };
    // The clip record takes an upright rectangle only, so a turned rectangle clips to the box
    // around it.
    Record(kIntersectClipRect, {at(double(d.Bottom())), at(double(d.Right())), at(double(d.y)), at(double(d.x))});
}

// Clips to the box around all subpaths together, not to their outline: a circle of radius 5 clips
// to a square of side 10. The path is used up, as it is by filling and stroking.
void WindowsMetafileWriter::IntersectClipWithCurrentPath() {
    Subpath all;
    for (const Subpath& s : mPath) all.insert(all.end(), s.begin(), s.end());
    mPath.clear();
    if (all.empty()) return;
    const CoordRect d = DeviceBounds(all);
    const auto at = [this](double v) { return Word(int16_t(Clamp16(v * mResolution))); };
    Record(kIntersectClipRect, {at(double(d.Bottom())), at(double(d.Right())), at(double(d.y)), at(double(d.x))});
}

// Points and colours ------------------------------------------------------------------------

WindowsMetafileWriter::Point16 WindowsMetafileWriter::Device(CoordPoint point) const {
    const CoordPoint d = mState.ctm.Apply(point);
    return {int16_t(Clamp16(double(d.x) * mResolution)), int16_t(Clamp16(double(d.y) * mResolution))};
}

// A length has no direction, so it is scaled by the square root of the determinant, the mean of
// both scales: under a scaling of 2 by 8 a width of 1 becomes 4 units, or 40 at a resolution of
// 10.
int16_t WindowsMetafileWriter::Length(double length) const {
    const double scale = std::sqrt(std::fabs(mState.ctm.a * mState.ctm.d - mState.ctm.b * mState.ctm.c));
    return int16_t(Clamp16(length * scale * mResolution));
}

// Mixes the colour with white by its own alpha times the state's, since the records carry opaque
// colours: black at alpha 0.5 becomes 128 in each channel. Red goes into the lowest byte. False
// means that nothing would show, and callers then draw nothing.
bool WindowsMetafileWriter::ColorRef(const igColor& color, uint32_t& ref) const {
    const double alpha = std::clamp(double(color.alpha) * mState.alpha, 0.0, 1.0);
    if (alpha <= 0) return false;
    const auto channel = [alpha](float v) {
        return uint32_t(std::lround(255 * (std::clamp(double(v), 0.0, 1.0) * alpha + (1 - alpha))));
    };
    ref = channel(color.red) | (channel(color.green) << 8) | (channel(color.blue) << 16);
    return true;
}

// `draw` runs while the temporary slot is taken and must not create an object itself, as that
// would need a fifth slot where the header announces four. The null brush is selected again before
// deletion, because an object still in use should not be deleted.
void WindowsMetafileWriter::WithBrush(uint32_t ref, const std::function<void()>& draw) {
    std::vector<uint16_t> brush{kBrushSolid};
    Put32(brush, ref);
    brush.push_back(0);
    Record(kCreateBrush, brush);
    Record(kSelectObject, {kTemporary});
    draw();
    Record(kSelectObject, {kNullBrush});
    Record(kDeleteObject, {kTemporary});
}

void WindowsMetafileWriter::WithPen(uint32_t ref, double width, const std::function<void()>& draw) {
    // At least one device unit, so that thin lines and a width of 0 still get a pen of definite
    // width.
    const int16_t w = std::max<int16_t>(1, Length(width));
    std::vector<uint16_t> pen{mState.dashed ? kPenDash : kPenSolid, Word(w), 0};
    Put32(pen, ref);
    Record(kCreatePen, pen);
    Record(kSelectObject, {kTemporary});
    draw();
    Record(kSelectObject, {kNullPen});
    Record(kDeleteObject, {kTemporary});
}

// Shapes ------------------------------------------------------------------------------------

void WindowsMetafileWriter::Polygons(const std::vector<Subpath>& polygons, bool winding) {
    // The record holds the number of polygons, then all their point counts, then all their points.
    // Both loops must therefore skip the same polygons and stop at the same 8000 points, or the
    // counts would no longer match the points. Polygons under three points are left out, among
    // them the single point ClosePath leaves behind.
    std::vector<uint16_t> words{uint16_t(0)};
    size_t count = 0;
    for (const Subpath& polygon : polygons) {
        if (polygon.size() < 3) continue;
        words.push_back(uint16_t(std::min<size_t>(polygon.size(), 8000)));
        ++count;
    }
    if (count == 0) return;
    words[0] = uint16_t(count);
    for (const Subpath& polygon : polygons) {
        if (polygon.size() < 3) continue;
        for (size_t i = 0; i < polygon.size() && i < 8000; ++i) {
            const Point16 p = Device(polygon[i]);
            words.push_back(Word(p.x));
            words.push_back(Word(p.y));
        }
    }
    Record(kSetPolyFillMode, {winding ? kWinding : kAlternate});
    Record(kPolyPolygon, words);
}

void WindowsMetafileWriter::Polyline(const Subpath& points) {
    if (points.size() < 2) return;
    std::vector<uint16_t> words{uint16_t(std::min<size_t>(points.size(), 16000))};
    for (size_t i = 0; i < points.size() && i < 16000; ++i) {
        const Point16 p = Device(points[i]);
        words.push_back(Word(p.x));
        words.push_back(Word(p.y));
    }
    Record(kPolyline, words);
}

// Takes polygons in user coordinates; the clipped gradient bands rely on the check for three
// points, since a band that misses the rectangle comes in empty.
void WindowsMetafileWriter::FillPolygonWith(const Subpath& polygon, const igColor& color) {
    uint32_t ref = 0;
    if (polygon.size() < 3 || !ColorRef(color, ref)) return;
    WithBrush(ref, [&] { Polygons({polygon}, true); });
}

void WindowsMetafileWriter::FillRect(const CoordRect& rect) {
    FillPolygonWith(Corners(rect), mState.fill);
}

void WindowsMetafileWriter::StrokeRect(const CoordRect& rect) {
    Subpath outline = Corners(rect);
    // A polyline does not close itself, so the first corner is repeated to draw the fourth side.
    outline.push_back(outline.front());
    uint32_t ref = 0;
    if (ColorRef(mState.stroke, ref)) WithPen(ref, mState.strokeWidth, [&] { Polyline(outline); });
}

void WindowsMetafileWriter::StrokeLine(CoordPoint from, CoordPoint to) {
    uint32_t ref = 0;
    if (ColorRef(mState.stroke, ref)) WithPen(ref, mState.strokeWidth, [&] { Polyline({from, to}); });
}

void WindowsMetafileWriter::MoveToPoint(CoordPoint point) {
    mPath.push_back({point});
}

void WindowsMetafileWriter::AddLineToPoint(CoordPoint point) {
    if (mPath.empty()) mPath.push_back({});
    mPath.back().push_back(point);
}

void WindowsMetafileWriter::AddCurveToPoint(CoordPoint c1, CoordPoint c2, CoordPoint end) {
    // Without a current point there is nothing to curve from, so the call only starts a subpath at
    // the end point.
    if (mPath.empty() || mPath.back().empty()) {
        MoveToPoint(end);
        return;
    }
    const CoordPoint p0 = mPath.back().back();
    // The start point is already in the subpath, so the steps begin at 1; the last has t = 1 and
    // lands on the end point. Halfway, at step 6, the four points weigh 1/8, 3/8, 3/8 and 1/8.
    for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = double(i) / kCurveSteps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        mPath.back().push_back({a * double(p0.x) + b * double(c1.x) + c * double(c2.x) + d * double(end.x),
                                a * double(p0.y) + b * double(c1.y) + c * double(c2.y) + d * double(end.y)});
    }
}

void WindowsMetafileWriter::ClosePath() {
    if (mPath.empty() || mPath.back().empty()) return;
    const CoordPoint first = mPath.back().front();
    // The first point is repeated so that stroking draws the closing edge; filling would close the
    // shape without it.
    mPath.back().push_back(first);
    // A point drawn after the close starts again where the subpath began.
    mPath.push_back({first});
}

void WindowsMetafileWriter::FillSubpaths(bool winding) {
    uint32_t ref = 0;
    if (ColorRef(mState.fill, ref)) WithBrush(ref, [&] { Polygons(mPath, winding); });
    // The path is dropped even when the colour was invisible, so that it does not run into the
    // next one.
    mPath.clear();
}

void WindowsMetafileWriter::StrokePath() {
    uint32_t ref = 0;
    if (ColorRef(mState.stroke, ref))
        WithPen(ref, mState.strokeWidth, [&] {
            for (const Subpath& subpath : mPath) Polyline(subpath);
        });
    mPath.clear();
}

// Gradients ---------------------------------------------------------------------------------

void WindowsMetafileWriter::SetLinearGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) {
    // The points are kept in user coordinates and go through the transform in force when a
    // rectangle is filled, not the one in force now. The radial flag decides which of the two fill
    // methods draws; the other does nothing.
    mState.gradient = gradient;
    mState.gradient.radial = false;
    mState.gradientStart = start;
    mState.gradientEnd = end;
}

void WindowsMetafileWriter::SetRadialGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) {
    mState.gradient = gradient;
    mState.gradient.radial = true;
    mState.gradientStart = start;
    mState.gradientEnd = end;
}

// The stops must be in rising order of offset. Before the first and after the last the end colours
// hold; between two stops all four channels are mixed evenly, so t = 0.25 between stops at 0 and
// 0.5 gives half of each. No stops gives a fully transparent colour.
igColor WindowsMetafileWriter::GradientColorAt(double t) const {
    const std::vector<igGradient::Stop>& stops = mState.gradient.stops;
    if (stops.empty()) return {0, 0, 0, 0};
    if (t <= stops.front().offset) return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t > stops[i].offset) continue;
        const double span = stops[i].offset - stops[i - 1].offset;
        const double f = span > 0 ? (t - stops[i - 1].offset) / span : 1;
        const igColor& a = stops[i - 1].color;
        const igColor& b = stops[i].color;
        const auto mix = [f](float x, float y) { return float(double(x) + (double(y) - double(x)) * f); };
        return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha)};
    }
    return stops.back().color;
}

void WindowsMetafileWriter::FillLinearGradientRect(const CoordRect& rect) {
    if (mState.gradient.stops.empty() || mState.gradient.radial) return;
    const double dx = double(mState.gradientEnd.x) - double(mState.gradientStart.x);
    const double dy = double(mState.gradientEnd.y) - double(mState.gradientStart.y);
    const double length2 = dx * dx + dy * dy;
    // Start and end coincide, so there is no direction to cut bands along, and the last colour
    // fills the whole rectangle.
    if (!(length2 > 0)) {
        FillPolygonWith(Corners(rect), mState.gradient.stops.back().color);
        return;
    }
    // Bands across the gradient's direction, each of the colour at its
    // middle; the first and last reach on to the rectangle's edges.
    const double base = dx * double(mState.gradientStart.x) + dy * double(mState.gradientStart.y);
    // The product of a point with the gradient's direction runs from `base` at the start to `base
    // + length2` at the end, so equal steps of it give equal bands. From x = 0 to x = 96 each band
    // is 2 wide; band 1 covers 2 to 4 with the colour at 1.5 / 48. The second cut uses negated
    // signs to keep the side below its line.
    for (int band = 0; band < kGradientBands; ++band) {
        std::vector<CoordPoint> piece = Corners(rect);
        if (band > 0) piece = ClipHalfPlane(piece, dx, dy, base + length2 * band / kGradientBands);
        if (band + 1 < kGradientBands)
            piece = ClipHalfPlane(piece, -dx, -dy, -(base + length2 * (band + 1) / kGradientBands));
        FillPolygonWith(piece, GradientColorAt((band + 0.5) / kGradientBands));
    }
}

void WindowsMetafileWriter::FillRadialGradientRect(const CoordRect& rect) {
    if (mState.gradient.stops.empty() || !mState.gradient.radial) return;
    const CoordPoint c = mState.gradientStart;
    const double radius = std::hypot(double(mState.gradientEnd.x) - double(c.x), double(mState.gradientEnd.y) - double(c.y));
    // The circles may reach past the rectangle, so they are drawn under a clip that the restore at
    // the end takes away again.
    SaveState();
    ClipToRect(rect);
    // Outside the circle: the last colour; then rings inwards.
    FillPolygonWith(Corners(rect), mState.gradient.stops.back().color);
    // Each circle is a full disc painted over the middle of the one before, so the order must go
    // from large to small; what stays visible of each is a ring. The discs are polygons of 48
    // corners. With a radius of 0 only the background is drawn.
    for (int ring = kGradientBands; ring > 0 && radius > 0; --ring) {
        const double r = radius * ring / kGradientBands;
        Subpath circle;
        for (int i = 0; i < 48; ++i) {
            const double angle = 2 * 3.14159265358979323846 * i / 48;
            circle.push_back({double(c.x) + r * std::cos(angle), double(c.y) + r * std::sin(angle)});
        }
        FillPolygonWith(circle, GradientColorAt((ring - 0.5) / kGradientBands));
    }
    RestoreState();
}

// Text and pictures -------------------------------------------------------------------------

void WindowsMetafileWriter::DrawText(const Quarn::unistring& text, CoordPoint origin, double fontSize) {
    igFontSpec font;
    font.size = fontSize;
    DrawStyledText(text, origin, font, mState.fill);
}

void WindowsMetafileWriter::DrawStyledText(const Quarn::unistring& text, CoordPoint origin, const igFontSpec& font,
                                           const igColor& color) {
    uint32_t ref = 0;
    if (text.empty() || !ColorRef(color, ref)) return;
    // The font: height (negative: of the characters), weight, italic, and
    // its face's name, at most 31 characters.
    std::vector<uint16_t> record(9, 0);
    // The height is at least one unit before it is negated, since 0 would ask for a default size.
    // A size of 12 at a resolution of 10 without scaling gives -120.
    record[0] = Word(int16_t(-std::max<int16_t>(1, Length(font.size))));
    record[4] = font.bold ? 700 : 400;
    record[5] = font.italic ? 1 : 0;
    std::string face;
    for (char16_t c : font.family.substr(0, 31)) face.push_back(c < 0x80 ? char(c) : '?');
    // Always 32 bytes with at least one zero at the end, which makes the font record the same 25
    // words as the plain font's.
    face.resize(32, '\0');
    for (size_t i = 0; i < face.size(); i += 2) record.push_back(uint16_t(uint8_t(face[i]) | (uint8_t(face[i + 1]) << 8)));
    Record(kCreateFont, record);
    Record(kSelectObject, {kTemporary});
    std::vector<uint16_t> colour;
    Put32(colour, ref);
    Record(kSetTextColor, colour);
    const Point16 at = Device(origin);
    std::string latin;
    // Text is written one byte a character: codes below 0x100 are kept and others become a
    // question mark, so a surrogate pair shows as two.
    for (char16_t c : text.substr(0, 8000)) latin.push_back(c < 0x100 ? char(c) : '?');
    std::vector<uint16_t> words{Word(at.y), Word(at.x), uint16_t(latin.size()), 0};
    // The count was written before this padding, so the extra byte is not drawn: "abc" has a count
    // of 3 and fills two words, 0x6261 and 0x0063.
    if (latin.size() % 2) latin.push_back('\0');
    for (size_t i = 0; i < latin.size(); i += 2)
        words.push_back(uint16_t(uint8_t(latin[i]) | (uint8_t(latin[i + 1]) << 8)));
    Record(kExtTextOut, words);
    Record(kSelectObject, {kPlainFont});
    Record(kDeleteObject, {kTemporary});
}

void WindowsMetafileWriter::DrawImage(const IImage* image, const CoordRect& rect) {
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0 || rect.IsEmpty()) return;
    const int width = image->GetWidth(), height = image->GetHeight();
    // A record's size is 32 bits of words: pictures larger than that are left out.
    const uint64_t rowBytes = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
    if (rowBytes * uint64_t(height) > 0x7FFFFF00ull) return;
    // The size written is the difference of the two rounded corners and not a rounded width, so
    // that pictures set edge to edge meet without a gap or overlap.
    const Point16 a = Device(rect.Origin()), b = Device({rect.Right(), rect.Bottom()});
    std::vector<uint16_t> words;
    Put32(words, kSourceCopy);
    words.push_back(0); // colours as RGB
    words.insert(words.end(), {Word(int16_t(height)), Word(int16_t(width)), 0, 0});
    words.insert(words.end(), {Word(int16_t(b.y - a.y)), Word(int16_t(b.x - a.x)), Word(a.y), Word(a.x)});
    // The picture: a 40-byte header, 24 bits a pixel, rows from the bottom,
    // each laid over white by its alpha.
    std::vector<uint8_t> dib(40, 0);
    const auto put = [&dib](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, 40);
    put(4, uint32_t(width));
    // A positive height tells the reader that the rows start at the bottom, which the loop below
    // must match by counting y down.
    put(8, uint32_t(height));
    dib[12] = 1;
    dib[14] = 24;
    put(20, uint32_t(rowBytes * uint64_t(height)));
    const double alpha = std::clamp(mState.alpha, 0.0, 1.0);
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = dib.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t p = image->GetPixel(x, y); // premultiplied ARGB
            const double a = double((p >> 24) & 0xFF) / 255 * alpha;
            const auto over = [a, alpha](uint32_t channel) {
                // The channels are already multiplied by the pixel's own alpha, so only the
                // state's is applied to them. Pure red at half alpha is stored as 128; with a
                // state alpha of 1 it gives 128 + 127 = 255 for red and 127 for green and blue, a
                // light red.
                return uint8_t(std::lround(double(channel & 0xFF) * alpha + 255 * (1 - a)));
            };
            dib.push_back(over(p));       // blue
            dib.push_back(over(p >> 8));  // green
            dib.push_back(over(p >> 16)); // red
        }
        // Rows are filled up to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in
        // 16.
        dib.resize(start + size_t(rowBytes), 0);
    }
    for (size_t i = 0; i < dib.size(); i += 2)
        words.push_back(uint16_t(dib[i] | (i + 1 < dib.size() ? dib[i + 1] << 8 : 0)));
    Record(kStretchDIB, words);
}

void WindowsMetafileWriter::DrawTiledImageFromRect(const CoordRect& area, const IImage* image, const CoordRect& source,
                                                   const CoordRect& firstTile) {
    if (!image || firstTile.IsEmpty() || area.IsEmpty()) return;
    (void)source;
    SaveState();
    ClipToRect(area);
    // Tiles stepped from the first across the area; a picture tiled more
    // than a few thousand times is a texture this format cannot carry.
    const double w = double(firstTile.width), h = double(firstTile.height);
    // Steps back, or forward, by whole tiles to the last tile start at or before the area's left
    // edge. With tiles 10 wide and the area at 0, a first tile at 25 gives 25 - 3 * 10 = -5, and
    // one at -25 also gives -5; the clip cuts off what sticks out.
    const double x0 = double(firstTile.x) - std::ceil((double(firstTile.x) - double(area.x)) / w) * w;
    const double y0 = double(firstTile.y) - std::ceil((double(firstTile.y) - double(area.y)) / h) * h;
    int drawn = 0;
    // Both loops test the count, so reaching the limit within a row ends the whole tiling.
    for (double y = y0; y < double(area.Bottom()) && drawn < 4096; y += h)
        for (double x = x0; x < double(area.Right()) && drawn < 4096; x += w, ++drawn)
            DrawImage(image, {x, y, w, h});
    RestoreState();
}
