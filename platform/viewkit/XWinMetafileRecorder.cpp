/*
 * Keeps drawing calls as a byte stream that can be played back on another IGraphics. Each drawing
 * method packs its arguments into one record, an op byte, a length and a payload, and Add appends
 * it to the shared record bytes and counts it. GetBytes puts a header in front of those bytes.
 * Replay goes the other way in three passes: it checks the framing, decodes the payloads, and only
 * then draws, so a stream it refuses draws nothing. A field must be written and read in the same
 * order and width, as payloads carry no field tags. GetWindowsMetafile runs the recording through
 * a WindowsMetafileWriter.
 */
#include "viewkit/XWinMetafileRecorder.h"

#include "viewkit/WindowsMetafileWriter.h"

#include "basekit/PictureHeader.h"
#include "basekit/unistring.h"
#include "viewkit/IImage.h"

#include <bit>
#include <cstring>
#include <string>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// These numbers are stored in the stream, so reordering or inserting ops would change the meaning
// of recordings already made. A new op goes at the end, and needs a decoding case in Replay if it
// has a payload and a drawing case too. Zero is left out, and Replay refuses it.
enum class Op : uint8_t {
    SaveState = 1,
    RestoreState,
    Translate,
    Scale,
    ClipToRect,
    FillColor,
    StrokeColor,
    StrokeWidth,
    Dash,
    Alpha,
    FillRect,
    StrokeRect,
    StrokeLine,
    Text,
    StyledText,
    Image,
    BeginPath,
    MoveTo,
    LineTo,
    CurveTo,
    ClosePath,
    FillPath,
    FillPathEvenOdd,
    StrokePath,
    ClipPath,
    LinearGradient,
    LinearFill,
    RadialGradient,
    RadialFill,
    TiledImage,
    AntiAlias,
    Concat,
};
// Must name the last op in the list: Replay refuses a recording that holds a higher number.
constexpr uint8_t kLastOp = uint8_t(Op::Concat);
// Magic, version, page width, page height and record count, 18 bytes in all. Records start right
// behind it.
constexpr size_t kHeaderSize = 4 + 2 + 4 + 4 + 4;

// Writes the low `bytes` bytes of v, highest first, whatever the machine's own byte order: 258 in
// 2 bytes becomes 1, 2. Reader::Get undoes it.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

/// Reads a payload, never past its end; any short read spoils the whole reading.
struct Reader {
    std::span<const uint8_t> bytes;
    // Stays at or below bytes.size(), which keeps the unsigned subtraction in Get and Count from
    // wrapping around.
    size_t at{0};
    bool ok{true};

    // Takes n bytes, at most 8, as one big-endian number. After a short read this and later calls
    // return 0 and leave `at` where it is, so a caller can read a run of fields and test `ok` once
    // at the end.
    uint64_t Get(int n) {
        if (!ok || bytes.size() - at < size_t(n)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | bytes[at++];
        return v;
    }
    double Double() { return std::bit_cast<double>(Get(8)); }
    CoordPoint Point() {
        // x is read in a statement of its own because it comes first in the stream; y follows.
        const double x = Double();
        return {x, Double()};
    }
    CoordRect Rect() {
        const double x = Double(), y = Double(), w = Double();
        return {x, y, w, Double()};
    }
    igColor Color() {
        igColor c;
        c.red = float(Double());
        c.green = float(Double());
        c.blue = float(Double());
        c.alpha = float(Double());
        return c;
    }
    /// A count of items of at least `itemSize` bytes each, checked against what is left.
    uint32_t Count(size_t itemSize) {
        const uint32_t n = uint32_t(Get(4));
        // Dividing what is left avoids the overflow that multiplying n could bring. With 20 bytes
        // left and items of 8, at most 2 fit, so a count of 3 fails. The zero returned then keeps
        // the callers' loops from running.
        if (ok && n > (bytes.size() - at) / itemSize) ok = false;
        return ok ? n : 0;
    }
    // The count is in UTF-16 units, not characters, so a surrogate pair counts as two.
    std::u16string Text() {
        const uint32_t n = Count(2);
        std::u16string text;
        for (uint32_t i = 0; i < n; ++i) text.push_back(char16_t(Get(2)));
        return text;
    }
    // Returns a view into the payload, not a copy, so it lasts only as long as the recording's
    // bytes. After a failed count n is 0 and `at` does not move.
    std::span<const uint8_t> Bytes() {
        const uint32_t n = Count(1);
        const std::span<const uint8_t> part = ok ? bytes.subspan(at, n) : std::span<const uint8_t>();
        at += n;
        return part;
    }
    IImage::Ptr Image() {
        const std::span<const uint8_t> png = Bytes();
        if (!ok) return {};
        // No bytes at all stand for a picture of 0 by 0 and are not a failure; bytes that do not
        // decode are one, and make Replay refuse the whole recording.
        if (png.empty()) return IImage::CreateWithSize(0, 0);
        IImage::Ptr image = IImage::CreateFromEncodedRawBits(png.data(), png.size());
        if (!image) ok = false;
        return image;
    }
    igGradient Gradient() {
        igGradient g;
        g.radial = Get(1) != 0;
        // A stop is five doubles, its offset and four colour parts, so 40 bytes.
        const uint32_t n = Count(5 * 8);
        for (uint32_t i = 0; i < n; ++i) {
            // The offset is read before the call because C++ does not fix the order in which
            // arguments are evaluated, and in the stream it comes before the colour.
            const double offset = Double();
            g.AddColorStop(Color(), offset);
        }
        return g;
    }
};

} // namespace

/// One record as it is written.
class XWinMetafileRecorder::Record {
public:
    explicit Record(Op op) : mOp(op) {}
    // Stores the bit pattern of the double, so Reader::Double gets back exactly the same value.
    // Like the other writers it returns the record, so fields can be chained in stream order.
    Record& D(double v) {
        Put(mPayload, std::bit_cast<uint64_t>(v), 8);
        return *this;
    }
    Record& P(CoordPoint p) { return D(p.x).D(p.y); }
    Record& R(const CoordRect& r) { return D(r.x).D(r.y).D(r.width).D(r.height); }
    Record& C(const igColor& c) { return D(c.red).D(c.green).D(c.blue).D(c.alpha); }
    Record& U(uint64_t v, int n) {
        Put(mPayload, v, n);
        return *this;
    }
    // Writes the count of units, then 2 bytes for each: "Hi" takes 4 + 2 * 2 = 8 bytes.
    Record& T(std::u16string_view text) {
        U(text.size(), 4);
        for (char16_t c : text) U(c, 2);
        return *this;
    }
    Record& B(const std::vector<uint8_t>& bytes) {
        U(bytes.size(), 4);
        mPayload.insert(mPayload.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Record& I(const IImage* image) { return B(image ? image->EncodePNG() : std::vector<uint8_t>()); }
    Record& G(const igGradient& g) {
        U(g.radial ? 1 : 0, 1).U(g.stops.size(), 4);
        for (const igGradient::Stop& stop : g.stops) D(stop.offset).C(stop.color);
        return *this;
    }

    Op mOp;
    // Gathered apart from the stream because the length goes in front of it, and is known only
    // once the record is complete.
    std::vector<uint8_t> mPayload;
};

XWinMetafileRecorder::XWinMetafileRecorder(int32_t pageWidth, int32_t pageHeight)
    : mWidth(pageWidth), mHeight(pageHeight) {}

// The one place where records enter the stream; mCount has to rise with each, since Replay expects
// exactly that many. SetAlpha, for instance, adds 1 + 4 + 8 = 13 bytes.
void XWinMetafileRecorder::Add(const Record& record) {
    mRecords.push_back(uint8_t(record.mOp));
    Put(mRecords, record.mPayload.size(), 4);
    mRecords.insert(mRecords.end(), record.mPayload.begin(), record.mPayload.end());
    ++mCount;
}

// Builds the header afresh on each call with the count so far, so recording can go on afterwards.
// With nothing recorded the result is the 18 header bytes.
std::vector<uint8_t> XWinMetafileRecorder::GetBytes() const {
    std::vector<uint8_t> out(Quarn::PictureHeader::kRecordedDrawingMagic,
                             Quarn::PictureHeader::kRecordedDrawingMagic + 4);
    Put(out, kVersion, 2);
    Put(out, uint32_t(mWidth), 4);
    Put(out, uint32_t(mHeight), 4);
    Put(out, mCount, 4);
    out.insert(out.end(), mRecords.begin(), mRecords.end());
    return out;
}

// Leaves width and height untouched if the size, magic or version is wrong. A negative size also
// gives false, but by then both have been set.
bool XWinMetafileRecorder::ReadPageSize(std::span<const uint8_t> bytes, int32_t& width, int32_t& height) {
    Reader in{bytes};
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), Quarn::PictureHeader::kRecordedDrawingMagic, 4) != 0)
        return false;
    in.at = 4;
    if (in.Get(2) != kVersion) return false;
    width = int32_t(in.Get(4));
    height = int32_t(in.Get(4));
    return width >= 0 && height >= 0;
}

// Returns false before the first call on g if the header, framing or a payload is wrong. The page
// size is only checked here, not passed to g, so a caller that needs it asks ReadPageSize.
bool XWinMetafileRecorder::Replay(std::span<const uint8_t> bytes, IGraphics& g) {
    int32_t width = 0, height = 0;
    if (!ReadPageSize(bytes, width, height)) return false;
    // The record count sits behind magic, version and page size: 4 + 2 + 4 + 4 = 14. ReadPageSize
    // has already made sure that the whole header is there.
    Reader header{bytes, 14};
    const uint32_t count = uint32_t(header.Get(4));
    // Walk the records once to check their framing before anything is drawn.
    struct Span {
        Op op;
        // A view into the caller's bytes, which must stay alive until Replay returns.
        std::span<const uint8_t> payload;
    };
    std::vector<Span> records;
    Reader walk{bytes, kHeaderSize};
    // Every record takes at least its 5 header bytes.
    if (count > (bytes.size() - kHeaderSize) / 5) return false;
    // Comes after the check on count, so a false count cannot ask for a huge allocation: 28 bytes
    // leave 10 behind the header, room for 2 records at most.
    records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t op = uint8_t(walk.Get(1));
        // An item size of 1 makes this check that the payload lies wholly within what is left,
        // which the subspan below relies on.
        const uint32_t length = walk.Count(1);
        if (!walk.ok || op == 0 || op > kLastOp) return false;
        records.push_back({Op(op), bytes.subspan(walk.at, length)});
        walk.at += length;
    }
    // The records must end exactly where the bytes do; anything left over makes the recording
    // invalid.
    if (walk.at != bytes.size()) return false;

    // Decode every payload (pictures included) before the first call.
    struct Call {
        Op op;
        // Numbers in the order they were recorded, with a meaning that depends on op: for Text
        // they are x, y and the font size.
        double d[8]{};
        CoordRect r[3];
        igColor color;
        Quarn::unistring text;
        igFontSpec font;
        std::u16string family;
        igDashArray dash;
        igGradient gradient;
        // Holds the picture through the drawing pass, where g is handed only a bare pointer to it.
        IImage::Ptr image;
        bool flag{false};
    };
    std::vector<Call> calls(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        Reader in{records[i].payload};
        Call& c = calls[i];
        c.op = records[i].op;
        switch (c.op) {
        case Op::Translate:
        case Op::Scale:
        case Op::MoveTo:
        case Op::LineTo:
            c.d[0] = in.Double();
            c.d[1] = in.Double();
            break;
        case Op::StrokeWidth:
        case Op::Alpha:
            c.d[0] = in.Double();
            break;
        case Op::ClipToRect:
        case Op::FillRect:
        case Op::StrokeRect:
        case Op::LinearFill:
        case Op::RadialFill:
            c.r[0] = in.Rect();
            break;
        case Op::FillColor:
        case Op::StrokeColor:
            c.color = in.Color();
            break;
        case Op::Dash: {
            c.dash.phase = in.Double();
            const uint32_t n = in.Count(8);
            for (uint32_t k = 0; k < n; ++k) c.dash.lengths.push_back(in.Double());
            break;
        }
        case Op::StrokeLine:
            // The comma operator runs from left to right, so the fields are read in stream order.
            c.d[0] = in.Double(), c.d[1] = in.Double(), c.d[2] = in.Double(), c.d[3] = in.Double();
            break;
        case Op::Concat:
            for (int k = 0; k < 6; ++k) c.d[k] = in.Double();
            break;
        case Op::CurveTo:
            for (double& v : c.d) v = 0;
            for (int k = 0; k < 6; ++k) c.d[k] = in.Double();
            break;
        case Op::Text:
            c.d[0] = in.Double(), c.d[1] = in.Double(), c.d[2] = in.Double();
            c.text = in.Text();
            break;
        case Op::StyledText:
            c.d[0] = in.Double(), c.d[1] = in.Double(), c.d[2] = in.Double();
            // Bold is written before italic, one byte each; flag only carries it as far as the
            // font.
            c.flag = in.Get(1) != 0;
            c.font.italic = in.Get(1) != 0;
            c.font.bold = c.flag;
            c.color = in.Color();
            c.family = in.Text();
            c.text = in.Text();
            break;
        case Op::Image:
            c.r[0] = in.Rect();
            c.image = in.Image();
            break;
        case Op::TiledImage:
            // Area, source and first tile, in the order DrawTiledImageFromRect records them.
            c.r[0] = in.Rect(), c.r[1] = in.Rect(), c.r[2] = in.Rect();
            c.image = in.Image();
            break;
        case Op::LinearGradient:
        case Op::RadialGradient:
            c.d[0] = in.Double(), c.d[1] = in.Double(), c.d[2] = in.Double(), c.d[3] = in.Double();
            c.gradient = in.Gradient();
            break;
        case Op::AntiAlias:
            c.flag = in.Get(1) != 0;
            break;
        // Ops without arguments, such as SaveState or FillPath, have nothing to decode, and the
        // check below then demands an empty payload.
        default:
            break;
        }
        // Refuses both a payload that ended early and one with bytes to spare, which also shows up
        // a writer and a reader that have drifted apart.
        if (!in.ok || in.at != in.bytes.size()) return false;
    }

    // Everything has decoded by now. An op without a case here would be passed over silently.
    for (Call& c : calls) {
        switch (c.op) {
        case Op::SaveState: g.SaveState(); break;
        case Op::RestoreState: g.RestoreState(); break;
        case Op::Translate: g.Translate(c.d[0], c.d[1]); break;
        case Op::Scale: g.Scale(c.d[0], c.d[1]); break;
        case Op::Concat: g.ConcatenateAffineTransform({c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5]}); break;
        case Op::ClipToRect: g.ClipToRect(c.r[0]); break;
        case Op::FillColor: g.SetFillColor(c.color); break;
        case Op::StrokeColor: g.SetStrokeColor(c.color); break;
        case Op::StrokeWidth: g.SetStrokeWidth(c.d[0]); break;
        case Op::Dash: g.SetLineDash(c.dash); break;
        case Op::Alpha: g.SetAlpha(c.d[0]); break;
        case Op::FillRect: g.FillRect(c.r[0]); break;
        case Op::StrokeRect: g.StrokeRect(c.r[0]); break;
        case Op::StrokeLine: g.StrokeLine({c.d[0], c.d[1]}, {c.d[2], c.d[3]}); break;
        case Op::Text: g.DrawText(c.text, {c.d[0], c.d[1]}, c.d[2]); break;
        case Op::StyledText:
            // Size and family join the font only now; bold and italic were set while decoding.
            c.font.family = c.family;
            c.font.size = c.d[2];
            g.DrawStyledText(c.text, {c.d[0], c.d[1]}, c.font, c.color);
            break;
        case Op::Image: g.DrawImage(c.image.get(), c.r[0]); break;
        case Op::BeginPath: g.BeginPath(); break;
        case Op::MoveTo: g.MoveToPoint({c.d[0], c.d[1]}); break;
        case Op::LineTo: g.AddLineToPoint({c.d[0], c.d[1]}); break;
        case Op::CurveTo: g.AddCurveToPoint({c.d[0], c.d[1]}, {c.d[2], c.d[3]}, {c.d[4], c.d[5]}); break;
        case Op::ClosePath: g.ClosePath(); break;
        case Op::FillPath: g.FillPath(); break;
        case Op::FillPathEvenOdd: g.FillPathEvenOdd(); break;
        case Op::StrokePath: g.StrokePath(); break;
        case Op::ClipPath: g.IntersectClipWithCurrentPath(); break;
        case Op::LinearGradient: g.SetLinearGradient(c.gradient, {c.d[0], c.d[1]}, {c.d[2], c.d[3]}); break;
        case Op::LinearFill: g.FillLinearGradientRect(c.r[0]); break;
        case Op::RadialGradient: g.SetRadialGradient(c.gradient, {c.d[0], c.d[1]}, {c.d[2], c.d[3]}); break;
        case Op::RadialFill: g.FillRadialGradientRect(c.r[0]); break;
        case Op::TiledImage: g.DrawTiledImageFromRect(c.r[0], c.image.get(), c.r[1], c.r[2]); break;
        case Op::AntiAlias: g.SetAntiAlias(c.flag); break;
        }
    }
    return true;
}

void XWinMetafileRecorder::SaveState() { Add(Record(Op::SaveState)); }
void XWinMetafileRecorder::RestoreState() { Add(Record(Op::RestoreState)); }
void XWinMetafileRecorder::Translate(Coord dx, Coord dy) { Add(Record(Op::Translate).D(dx).D(dy)); }
void XWinMetafileRecorder::Scale(double sx, double sy) { Add(Record(Op::Scale).D(sx).D(sy)); }
// Only the six values a to f are kept, and Replay hands them back in that order.
void XWinMetafileRecorder::ConcatenateAffineTransform(const Quarn::Coord3x3Matrix& m) {
    Add(Record(Op::Concat).D(m.a).D(m.b).D(m.c).D(m.d).D(m.e).D(m.f));
}
void XWinMetafileRecorder::ClipToRect(const CoordRect& rect) { Add(Record(Op::ClipToRect).R(rect)); }
void XWinMetafileRecorder::SetFillColor(const igColor& color) { Add(Record(Op::FillColor).C(color)); }
void XWinMetafileRecorder::SetStrokeColor(const igColor& color) { Add(Record(Op::StrokeColor).C(color)); }
void XWinMetafileRecorder::SetStrokeWidth(double width) { Add(Record(Op::StrokeWidth).D(width)); }
// An empty list of lengths is recorded too, as a phase and a count of 0, so that playback can turn
// dashes off again.
void XWinMetafileRecorder::SetLineDash(const igDashArray& dashes) {
    Record record(Op::Dash);
    record.D(dashes.phase).U(dashes.lengths.size(), 4);
    for (double length : dashes.lengths) record.D(length);
    Add(record);
}
void XWinMetafileRecorder::SetAlpha(double alpha) { Add(Record(Op::Alpha).D(alpha)); }
void XWinMetafileRecorder::FillRect(const CoordRect& rect) { Add(Record(Op::FillRect).R(rect)); }
void XWinMetafileRecorder::StrokeRect(const CoordRect& rect) { Add(Record(Op::StrokeRect).R(rect)); }
void XWinMetafileRecorder::StrokeLine(CoordPoint from, CoordPoint to) { Add(Record(Op::StrokeLine).P(from).P(to)); }
void XWinMetafileRecorder::DrawText(const Quarn::unistring& text, CoordPoint origin, double fontSize) {
    Add(Record(Op::Text).P(origin).D(fontSize).T(std::u16string_view(text)));
}
void XWinMetafileRecorder::DrawStyledText(const Quarn::unistring& text, CoordPoint origin, const igFontSpec& font,
                                          const igColor& color) {
    // Family and text each carry their own count, which is how the reader tells where one ends and
    // the other begins.
    Add(Record(Op::StyledText)
            .P(origin)
            .D(font.size)
            .U(font.bold ? 1 : 0, 1)
            .U(font.italic ? 1 : 0, 1)
            .C(color)
            .T(font.family)
            .T(std::u16string_view(text)));
}
void XWinMetafileRecorder::DrawImage(const IImage* image, const CoordRect& rect) {
    // A null image leaves no record at all. Otherwise the picture is encoded as PNG here and now,
    // so the recording does not depend on the image afterwards.
    if (image) Add(Record(Op::Image).R(rect).I(image));
}
void XWinMetafileRecorder::BeginPath() { Add(Record(Op::BeginPath)); }
void XWinMetafileRecorder::MoveToPoint(CoordPoint point) { Add(Record(Op::MoveTo).P(point)); }
void XWinMetafileRecorder::AddLineToPoint(CoordPoint point) { Add(Record(Op::LineTo).P(point)); }
void XWinMetafileRecorder::AddCurveToPoint(CoordPoint c1, CoordPoint c2, CoordPoint end) {
    Add(Record(Op::CurveTo).P(c1).P(c2).P(end));
}
void XWinMetafileRecorder::ClosePath() { Add(Record(Op::ClosePath)); }
void XWinMetafileRecorder::FillPath() { Add(Record(Op::FillPath)); }
void XWinMetafileRecorder::FillPathEvenOdd() { Add(Record(Op::FillPathEvenOdd)); }
void XWinMetafileRecorder::StrokePath() { Add(Record(Op::StrokePath)); }
void XWinMetafileRecorder::IntersectClipWithCurrentPath() { Add(Record(Op::ClipPath)); }
void XWinMetafileRecorder::SetLinearGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) {
    Add(Record(Op::LinearGradient).P(start).P(end).G(gradient));
}
void XWinMetafileRecorder::FillLinearGradientRect(const CoordRect& rect) { Add(Record(Op::LinearFill).R(rect)); }
void XWinMetafileRecorder::SetRadialGradient(const igGradient& gradient, CoordPoint start, CoordPoint end) {
    Add(Record(Op::RadialGradient).P(start).P(end).G(gradient));
}
void XWinMetafileRecorder::FillRadialGradientRect(const CoordRect& rect) { Add(Record(Op::RadialFill).R(rect)); }
void XWinMetafileRecorder::DrawTiledImageFromRect(const CoordRect& area, const IImage* image, const CoordRect& source,
                                                  const CoordRect& firstTile) {
    if (image) Add(Record(Op::TiledImage).R(area).R(source).R(firstTile).I(image));
}
void XWinMetafileRecorder::SetAntiAlias(bool on) { Add(Record(Op::AntiAlias).U(on ? 1 : 0, 1)); }

// Goes through the same bytes and checks as any other playback, with the page size taken from the
// recorder itself. The result is empty if Replay refuses the recording, for example because a
// picture does not decode.
std::vector<uint8_t> XWinMetafileRecorder::GetWindowsMetafile() const {
    WindowsMetafileWriter writer(mWidth, mHeight);
    if (!Replay(GetBytes(), writer)) return {};
    return writer.GetBytes();
}
