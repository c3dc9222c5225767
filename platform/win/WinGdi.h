#pragma once

// The GDI the program draws through: device contexts, DIB sections, BitBlt
// and FillRect.
// Nothing reaches a screen. Each window has a surface of its client size kept
// by the window system: whatever is copied to a window's device context lands
// there and can be read back (Win::ReadWindowSurface), for tests and for writing
// a picture of a window. Pixels are 32-bit 0xAARRGGBB, rows top first, which is
// also the memory layout of a 32-bit DIB section.
//
// What a caller can rely on beyond the calls' Win32 meaning:
// - Only SRCCOPY is offered by BitBlt; drawing into a BeginPaint context is not
//   clipped to the paint rectangle, so what a window copies is what it asked for.
// - A window's surface follows its client size; on a change the overlapping
//   top-left part is kept and the rest starts at 0.
// - GetDeviceCaps answers LOGPIXELSX and LOGPIXELSY with the test harness's
//   screen DPI (Testing::Screen), HORZRES and VERTRES with its size.

#include "win/WinUser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
using HGDIOBJ = void*;
using COLORREF = DWORD;

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int COLOR_WINDOW = 5;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;

struct BITMAPINFOHEADER {
    DWORD biSize{sizeof(BITMAPINFOHEADER)};
    LONG biWidth{0};
    /// Negative: rows run top first.
    LONG biHeight{0};
    WORD biPlanes{1};
    WORD biBitCount{0};
    DWORD biCompression{BI_RGB};
    DWORD biSizeImage{0};
    LONG biXPelsPerMeter{0};
    LONG biYPelsPerMeter{0};
    DWORD biClrUsed{0};
    DWORD biClrImportant{0};
};
struct RGBQUAD {
    BYTE rgbBlue{0};
    BYTE rgbGreen{0};
    BYTE rgbRed{0};
    BYTE rgbReserved{0};
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

/// What GetObjectW tells of a bitmap; bmBits are a DIB section's pixels.
struct BITMAP {
    LONG bmType{0};
    LONG bmWidth{0};
    LONG bmHeight{0};
    LONG bmWidthBytes{0};
    WORD bmPlanes{1};
    WORD bmBitsPixel{32};
    void* bmBits{nullptr};
};

struct PAINTSTRUCT {
    HDC hdc{nullptr};
    BOOL fErase{FALSE};
    RECT rcPaint{};
};

constexpr BYTE GetRValue(COLORREF c) {
    return BYTE(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return BYTE((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return BYTE((c >> 16) & 0xFF);
}

/// A window's context (null: the screen's); give it back with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
/// A memory context; it starts with a stock 1 by 1 bitmap selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
/// Only 32-bit uncompressed sections with one plane; `bits` gets their memory,
/// which lives until the bitmap is deleted.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
/// Selects a bitmap into a memory context; the previous one, or null when the
/// bitmap is selected elsewhere or either handle is dead.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
/// For a bitmap and a buffer of sizeof(BITMAP): fills it and answers its size;
/// 0 for any other object or a dead handle.
int GetObjectW(HGDIOBJ object, int size, void* buffer);
/// FALSE for a bitmap that is still selected into a context.
BOOL DeleteObject(HGDIOBJ object);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
/// Fills the rectangle in a system colour, named as a brush the Win32 way:
/// HBRUSH(COLOR_WINDOW + 1). No other brushes exist here; 0 for any other.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int GetDeviceCaps(HDC dc, int index);
/// The window's context, with the update rectangle in rcPaint; the window is
/// validated.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
/// value * numerator / denominator, rounded half away from zero, in 64 bits; -1
/// when the denominator is 0 or the result does not fit.
int MulDiv(int value, int numerator, int denominator);
/// The system colours (COLOR_WINDOW is white).
COLORREF GetSysColor(int index);

namespace Win {

/// A copy of a window's surface; empty for a window that was never drawn into.
struct WindowSurface {
    int width{0};
    int height{0};
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[size_t(y) * width + x];
    }
};
bool ReadWindowSurface(HWND window, WindowSurface& surface);
/// The number of pixels of a window's surface, without copying them; 0 for a
/// window that was never drawn into or does not exist.
uint64_t WindowSurfacePixelCount(HWND window);
/// The visible window, the given one or one below it, with the largest drawn
/// surface: the window that shows a document window's views (its view host).
/// None when nothing below was drawn.
HWND FindLargestDrawnWindow(HWND window);
/// Contexts and bitmaps not yet deleted or released (stock objects excluded).
size_t GetLiveGdiObjectCount();

} // namespace Win
