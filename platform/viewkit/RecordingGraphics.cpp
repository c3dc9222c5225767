#include "viewkit/RecordingGraphics.h"

#include "basekit/unistring.h"

#include <cstdio>

using Quarn::CoordPoint;
using Quarn::CoordRect;

void RecordingGraphics::SaveState() {
    ++mDepth;
    Add(Op::SaveState);
}

void RecordingGraphics::RestoreState() {
    --mDepth;
    Add(Op::RestoreState);
}

void RecordingGraphics::Translate(Quarn::Coord dx, Quarn::Coord dy) {
    Call& call = Add(Op::Translate);
    call.to = {dx, dy};
}

void RecordingGraphics::Scale(double sx, double sy) {
    Call& call = Add(Op::Scale);
    call.to = {sx, sy};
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

void RecordingGraphics::DrawImage(const IImage* image, const CoordRect& rect) {
    Call& call = Add(Op::Image);
    call.rect = rect;
    call.image = image;
}

namespace {

struct OpName {
    RecordingGraphics::Op op;
    const char* name;
};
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
};

const char* NameOf(RecordingGraphics::Op op) {
    for (const OpName& entry : kOpNames)
        if (entry.op == op) return entry.name;
    return "?";
}

// Shortest form of a number: 10, 2.5.
std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string RectText(const CoordRect& r) {
    return Num(r.x) + " " + Num(r.y) + " " + Num(r.width) + " " + Num(r.height);
}

std::string ColorText(const igColor& c) {
    return Num(c.red) + " " + Num(c.green) + " " + Num(c.blue) + " " + Num(c.alpha);
}

} // namespace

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
        case Op::Image:
            line += " " + RectText(call.rect);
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
        default:
            break;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}
