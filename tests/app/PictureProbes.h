#pragma once

// What the run tests look for in a written picture: pixels of a kind counted
// over a rectangle, and dark ink, the strokes of text and lines drawn black or
// nearly so, whatever the window's background.

#include "viewkit/IImage.h"

#include <cstdint>

inline bool IsInk(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red < 0x80 && green < 0x80 && blue < 0x80;
}

/// The leftmost inked column of the rows [top, bottom) between two columns; -1 for none.
inline int FirstInk(const IImage& image, int top, int bottom, int left, int right) {
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (IsInk(image.GetPixel(x, y))) return x;
    return -1;
}

/// The inked pixels of the rectangle [left, right) x [top, bottom).
inline int InkIn(const IImage& image, int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ink += IsInk(image.GetPixel(x, y)) ? 1 : 0;
    return ink;
}

/// The pixels of the rectangle [left, right) x [top, bottom), cut to the picture, passing the test.
inline int CountWhere(const IImage& image, int left, int top, int right, int bottom, bool (*test)(uint32_t)) {
    int count = 0;
    for (int y = top; y < bottom && y < image.GetHeight(); ++y)
        for (int x = left; x < right && x < image.GetWidth(); ++x) count += test(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}
