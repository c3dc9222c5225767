#pragma once

#include "platkit/XText.h"

#include <string_view>

class IGraphics;

/// What the font metrics measure with: the graphics a text will be drawn
/// into, or none, which measures as the process's text backend draws
/// (XDefaultTextMetrics) without a surface.
class XMetricsEmulation {
public:
    explicit XMetricsEmulation(IGraphics* graphics = nullptr) : mGraphics(graphics) {}
    IGraphics* GetGraphics() const { return mGraphics; }
    const IXTextMetrics& GetMetrics() const { return XDefaultTextMetrics(); }

private:
    IGraphics* mGraphics;
};

/// The measures of one character style through a text emulation: the
/// numbers a text in that style is laid out with, so that a box sized by them
/// fits the text that is drawn in it.
class XFontMetric {
public:
    XFontMetric(const XMetricsEmulation& emulation, const XCharStyle& style)
        : mMetrics(emulation.GetMetrics()), mStyle(style) {}

    double GetAscent() const { return mMetrics.GetAscent(mStyle); }
    /// The descent of a line; `withLeading` adds what lies between one
    /// line's descent and the next one's ascent.
    double GetDescentForLine(bool withLeading) const;
    /// Ascent and descent of a line; `withLeading`: baseline to baseline.
    double GetHeightForLine(bool withLeading) const { return GetAscent() + GetDescentForLine(withLeading); }
    double MeasureWidth(std::u16string_view characters) const { return mMetrics.MeasureWidth(characters, mStyle); }

private:
    const IXTextMetrics& mMetrics;
    XCharStyle mStyle;
};
