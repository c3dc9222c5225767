#pragma once

#include "viewkit/IGraphics.h"

#include <string>
#include <vector>

/// A drawing backend that draws nothing and keeps every call, for tests to assert
/// on. Each call is kept as a struct and as one line of text (see Lines()).
class RecordingGraphics : public IGraphics {
public:
    enum class Op : uint8_t {
        SaveState,
        RestoreState,
        Translate,
        Scale,
        Clip,
        FillColor,
        StrokeColor,
        StrokeWidth,
        FillRect,
        StrokeRect,
        Line,
        Text,
        Image,
    };

    struct Call {
        Op op{Op::SaveState};
        Quarn::CoordRect rect;
        Quarn::CoordPoint from;
        Quarn::CoordPoint to;
        igColor color;
        double value{0};
        std::u16string text;
        const IImage* image{nullptr};
    };

    void SaveState() override;
    void RestoreState() override;
    void Translate(Quarn::Coord dx, Quarn::Coord dy) override;
    void Scale(double sx, double sy) override;
    void ClipToRect(const Quarn::CoordRect& rect) override;
    void SetFillColor(const igColor& color) override;
    void SetStrokeColor(const igColor& color) override;
    void SetStrokeWidth(double width) override;
    void FillRect(const Quarn::CoordRect& rect) override;
    void StrokeRect(const Quarn::CoordRect& rect) override;
    void StrokeLine(Quarn::CoordPoint from, Quarn::CoordPoint to) override;
    void DrawText(const Quarn::unistring& text, Quarn::CoordPoint origin, double fontSize) override;
    void DrawImage(const IImage* image, const Quarn::CoordRect& rect) override;

    const std::vector<Call>& GetCalls() const { return mCalls; }
    /// The calls as text, one a line: "fill 0 0 10 20", "translate 5 5", ...
    std::vector<std::string> Lines() const;
    /// Save and restore depth now; a balanced drawing ends at 0.
    int GetStateDepth() const { return mDepth; }
    void Clear() {
        mCalls.clear();
        mDepth = 0;
    }

private:
    Call& Add(Op op) {
        Call& call = mCalls.emplace_back();
        call.op = op;
        return call;
    }

    std::vector<Call> mCalls;
    int mDepth{0};
};
