/*
 * Draws into 32-bit pixel arrays in memory, behind handles that are plain numbers looked up in the
 * maps of one static Gdi. A drawing call resolves its context through PixelsOf, which also refits
 * a window's surface to the window's present size. Window rows are filled lazily: a row can be
 * marked with a colour instead of written, so between PixelsOf and touching the pixels a drawing
 * has to go through SettleRows or MarkFilledRows. Memory contexts hold one bitmap each, and a
 * bitmap other than the stock one sits in one context at a time.
 */
#include "win/WinGdi.h"
#include "win/WinSysColors.h"
#include "win/WinPrint.h"

#include "headless/HostState.h"
#include "win/WinUserState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

using namespace Win::Detail;

namespace {

// The highest COLOR_ index Win32 knows.
constexpr int kLastSysColor = 30;

// The pixels come from calloc, so they have to go back through free; the default delete[] would
// not match.
struct FreePixels {
    void operator()(uint32_t* pixels) const { std::free(pixels); }
};

struct Bitmap {
    int width{0};
    int height{0};
    // Zeroed as a DIB section's are; calloc skips writing the zeros where the
    // memory comes fresh from the system.
    std::unique_ptr<uint32_t[], FreePixels> pixels;
    // The memory context holding the bitmap, null when none does. It stays null for the stock
    // bitmap, which many contexts may hold at once.
    HDC selectedInto{nullptr};
};

std::unique_ptr<uint32_t[], FreePixels> ZeroedPixels(size_t count) {
    return std::unique_ptr<uint32_t[], FreePixels>(static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t))));
}

enum class DcKind { kScreen, kWindow, kMemory };
// The window is set for kWindow and the bitmap for kMemory. Both are kept as handles and looked up
// at each use, so a context that outlives its window has no pixels rather than a dangling pointer.
struct Dc {
    DcKind kind{DcKind::kMemory};
    HWND window{nullptr};
    HBITMAP bitmap{nullptr};
};

struct Gdi {
    // Never reset, so a dead handle stays dead.
    uintptr_t lastHandle{0x70000};
    std::map<HDC, Dc> dcs;
    std::map<HBITMAP, std::unique_ptr<Bitmap>> bitmaps;
    HBITMAP stock{nullptr};
};

Gdi& State() {
    static Gdi gdi;
    return gdi;
}

// Steps the counter before using it: the first handle is 0x70010, the next 0x70020. Contexts and
// bitmaps share the counter, so no value names one of each.
template <typename Handle> Handle NewHandle() {
    return reinterpret_cast<Handle>(State().lastHandle += 0x10);
}

// Made on first use and kept in the bitmap map like any other, so FindBitmap works on it; the
// callers that must treat it apart compare handles with State().stock.
HBITMAP StockBitmap() {
    Gdi& g = State();
    if (!g.stock) {
        g.stock = NewHandle<HBITMAP>();
        auto stock = std::make_unique<Bitmap>();
        stock->width = stock->height = 1;
        stock->pixels = ZeroedPixels(1);
        g.bitmaps.emplace(g.stock, std::move(stock));
    }
    return g.stock;
}

// The pointer stays good while other contexts come and go, as map nodes do not move, but it dies
// when this context is erased.
Dc* FindDc(HDC dc) {
    const auto it = State().dcs.find(dc);
    return it == State().dcs.end() ? nullptr : &it->second;
}

Bitmap* FindBitmap(HBITMAP bitmap) {
    const auto it = State().bitmaps.find(bitmap);
    return it == State().bitmaps.end() ? nullptr : it->second.get();
}

HDC NewDc(DcKind kind, HWND window) {
    const HDC dc = NewHandle<HDC>();
    State().dcs.emplace(dc, Dc{kind, window, nullptr});
    return dc;
}

// The pixels behind a context: a memory context's bitmap, a window's surface
// fitted to its client size. The screen has none.
struct Pixels {
    uint32_t* data{nullptr};
    int width{0};
    int height{0};
};

// More than a lookup: for a window it may replace the surface, which ends the life of pointers
// returned earlier. Call it before SettleRows or MarkFilledRows, since those clip to the surface's
// height as it stands. Null data means there is nothing to draw on.
Pixels PixelsOf(HDC handle) {
    Dc* dc = FindDc(handle);
    if (!dc) return {};
    if (dc->kind == DcKind::kMemory) {
        Bitmap* bitmap = FindBitmap(dc->bitmap);
        if (!bitmap) return {};
        return {bitmap->pixels.get(), bitmap->width, bitmap->height};
    }
    if (dc->kind != DcKind::kWindow) return {};
    Window* w = Find(dc->window, false);
    if (!w) return {};
    const int width = std::max(0, int(w->rect.right - w->rect.left));
    const int height = std::max(0, int(w->rect.bottom - w->rect.top));
    // Going from 100 by 50 to 120 by 40 keeps 100 columns of rows 0 to 39 and zeroes columns 100
    // to 119 of each row that is written out.
    if (width != w->surfaceWidth || height != w->surfaceHeight) {
        // Left uninitialised on purpose: a row's memory means something only once its unwritten
        // flag is false. Rows not reached by the loop stay marked with colour 0.
        auto fitted = std::make_unique_for_overwrite<uint32_t[]>(size_t(width) * size_t(height));
        std::vector<bool> unwritten(size_t(height), true);
        std::vector<uint32_t> colours(size_t(height), 0u);
        const int kept = std::min(width, w->surfaceWidth);
        for (int y = 0; y < std::min(height, w->surfaceHeight); ++y) {
            uint32_t* row = fitted.get() + size_t(y) * size_t(width);
            // A written row is copied. A row marked with a colour is written out, because the
            // added columns must be 0 and one mark cannot hold two colours. A row marked 0 stays a
            // mark, which is right for old and new columns alike.
            if (!w->surfaceRowUnwritten[size_t(y)])
                std::copy_n(w->surface.get() + size_t(y) * size_t(w->surfaceWidth), kept, row);
            else if (const uint32_t colour = w->surfaceRowColour[size_t(y)])
                std::fill_n(row, kept, colour);
            else
                continue;
            std::fill(row + kept, row + width, 0u);
            unwritten[size_t(y)] = false;
        }
        w->surface = std::move(fitted);
        w->surfaceRowUnwritten = std::move(unwritten);
        w->surfaceRowColour = std::move(colours);
        w->surfaceWidth = width;
        w->surfaceHeight = height;
    }
    // Comes after the refit, so a window shrunk to nothing has really lost its old pixels, and
    // callers see null data instead of a pointer to an empty array.
    if (width == 0 || height == 0) return {};
    return {w->surface.get(), width, height};
}

// Before a drawing reads rows [top, bottom) of a context, or writes only
// columns [left, right) of them: the rows of a window's surface that nothing
// wrote yet are zeroed, except those the drawing writes whole.
void SettleRows(HDC handle, int top, int bottom, int left, int right, bool written) {
    Dc* dc = FindDc(handle);
    Window* w = dc && dc->kind == DcKind::kWindow ? Find(dc->window, false) : nullptr;
    if (!w) return;
    // Such a drawing replaces the full width, so the row's old colour need not be written first.
    // The caller must then really write every column, because the flag is cleared while the memory
    // may still be uninitialised.
    const bool whole = written && left <= 0 && right >= w->surfaceWidth;
    for (int y = std::max(0, top); y < std::min(bottom, w->surfaceHeight); ++y) {
        if (!w->surfaceRowUnwritten[size_t(y)]) continue;
        w->surfaceRowUnwritten[size_t(y)] = false;
        if (!whole)
            std::fill_n(w->surface.get() + size_t(y) * size_t(w->surfaceWidth), w->surfaceWidth,
                        w->surfaceRowColour[size_t(y)]);
    }
}

// Rows [top, bottom) of a window's surface filled whole with one colour are
// only marked with it; false for any other context.
bool MarkFilledRows(HDC handle, int top, int bottom, uint32_t colour) {
    // Works on rows already written too: their stored pixels become stale and the mark takes over.
    // That costs two stores a row instead of one a pixel.
    Dc* dc = FindDc(handle);
    Window* w = dc && dc->kind == DcKind::kWindow ? Find(dc->window, false) : nullptr;
    if (!w) return false;
    for (int y = std::max(0, top); y < std::min(bottom, w->surfaceHeight); ++y) {
        w->surfaceRowUnwritten[size_t(y)] = true;
        w->surfaceRowColour[size_t(y)] = colour;
    }
    return true;
}

// Pixels copied into a window's context reach the display, if one shows it.
void TellDamaged(HDC handle, const RECT& rect) {
    const Dc* dc = FindDc(handle);
    if (dc && dc->kind == DcKind::kWindow) TellDisplayDamaged(dc->window, rect);
}

} // namespace

// Each call makes a new context, even for the same window, and each needs its own ReleaseDC.
HDC GetDC(HWND window) {
    if (!window) return NewDc(DcKind::kScreen, nullptr);
    if (!Find(window)) return nullptr;
    return NewDc(DcKind::kWindow, window);
}

// Memory contexts are refused, since erasing one here would leave its bitmap marked as selected;
// DeleteDC clears that mark.
int ReleaseDC(HWND, HDC dc) {
    Dc* record = FindDc(dc);
    if (!record || record->kind == DcKind::kMemory) return 0;
    State().dcs.erase(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    const HDC dc = NewDc(DcKind::kMemory, nullptr);
    FindDc(dc)->bitmap = StockBitmap();
    return dc;
}

BOOL DeleteDC(HDC dc) {
    Dc* record = FindDc(dc);
    // A handle unknown here may be a printer's, so the printing code gets to answer.
    if (!record) return Win::DeletePrinterDc(dc) ? TRUE : FALSE;
    // Frees the bitmap from the context, without deleting it, so that DeleteObject will accept it
    // afterwards.
    if (Bitmap* bitmap = FindBitmap(record->bitmap); bitmap && record->bitmap != State().stock)
        bitmap->selectedInto = nullptr;
    State().dcs.erase(dc);
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
    // Cleared before the checks, so a refused call leaves the caller with null.
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Widened before abs, because the most negative 32-bit height has no positive counterpart in
    // 32 bits.
    const int64_t height = std::abs(int64_t(h.biHeight));
    // The cap is 2^28 pixels, or 1 GiB: 16384 by 16384 just passes. It also keeps the row size in
    // bytes that GetObjectW computes within an int.
    if (h.biBitCount != 32 || h.biPlanes != 1 || h.biCompression != BI_RGB || h.biWidth <= 0 || height == 0 ||
        int64_t(h.biWidth) * height > (int64_t(1) << 28))
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = h.biWidth;
    bitmap->height = int(height);
    bitmap->pixels = ZeroedPixels(size_t(h.biWidth) * size_t(height));
    if (!bitmap->pixels) return nullptr;
    // Moving the bitmap into the map below moves only its owner, so this address holds until
    // DeleteObject.
    if (bits) *bits = bitmap->pixels.get();
    const HBITMAP handle = NewHandle<HBITMAP>();
    State().bitmaps.emplace(handle, std::move(bitmap));
    return handle;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Dc* record = FindDc(dc);
    const auto handle = static_cast<HBITMAP>(object);
    Bitmap* bitmap = FindBitmap(handle);
    if (!record || record->kind != DcKind::kMemory || !bitmap) return nullptr;
    // Selecting a bitmap again into the context that already holds it is allowed.
    if (handle != State().stock && bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;
    const HBITMAP previous = record->bitmap;
    // The old bitmap is let go before the new one is marked. In the other order, reselecting the
    // same bitmap would leave it unmarked and open to deletion.
    if (Bitmap* old = FindBitmap(previous); old && previous != State().stock) old->selectedInto = nullptr;
    record->bitmap = handle;
    if (handle != State().stock) bitmap->selectedInto = dc;
    return previous;
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
    const auto handle = static_cast<HBITMAP>(object);
    const Bitmap* bitmap = FindBitmap(handle);
    if (!bitmap || !buffer || size < int(sizeof(BITMAP))) return 0;
    BITMAP& out = *static_cast<BITMAP*>(buffer);
    out = BITMAP{};
    out.bmWidth = bitmap->width;
    out.bmHeight = bitmap->height;
    out.bmWidthBytes = bitmap->width * 4;
    out.bmBits = handle == State().stock ? nullptr : bitmap->pixels.get();
    return int(sizeof(BITMAP));
}

BOOL DeleteObject(HGDIOBJ object) {
    const auto handle = static_cast<HBITMAP>(object);
    Bitmap* bitmap = FindBitmap(handle);
    // A selected bitmap is kept because its context would still name it. Once erased, the pixels
    // are freed and the pointer given out through `bits` is dead.
    if (!bitmap || handle == State().stock || bitmap->selectedInto) return FALSE;
    State().bitmaps.erase(handle);
    return TRUE;
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    if (rop != SRCCOPY) return FALSE;
    const Pixels from = PixelsOf(source);
    const Pixels to = PixelsOf(destination);
    if (!from.data || !to.data) return FALSE;
    // The columns and rows that lie inside both pixel arrays, copied a row at a time.
    const int first = std::max({0, -sourceX, -x});
    // With x = -5, width 20, sourceX 0, a source 100 wide and a destination 10 wide, first is 5
    // and last is min(20, 100, 15) = 15: source columns 5 to 14 land in columns 0 to 9.
    const int last = std::min({width, from.width - sourceX, to.width - x});
    if (first >= last) return TRUE;
    const int firstRow = std::max({0, -sourceY, -y});
    const int endRow = std::min({height, from.height - sourceY, to.height - y});
    // The source goes first. Where both contexts are of one window, settling the destination first
    // could clear the mark of a row without writing its colour, and the copy would then read
    // uninitialised pixels.
    SettleRows(source, sourceY + firstRow, sourceY + endRow, 0, 0, false);
    SettleRows(destination, y + firstRow, y + endRow, x + first, x + last, true);
    for (int row = firstRow; row < endRow; ++row) {
        const uint32_t* source = from.data + size_t(sourceY + row) * size_t(from.width) + size_t(sourceX + first);
        std::copy_n(source, last - first, to.data + size_t(y + row) * size_t(to.width) + size_t(x + first));
    }
    TellDamaged(destination, RECT{x + first, y + firstRow, x + last, y + endRow});
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    // Undoes the + 1 of the brush: COLOR_WINDOW + 1 is 6 and gives index 5. A null brush gives -1
    // and is refused.
    const auto index = int(reinterpret_cast<uintptr_t>(brush)) - 1;
    if (!rect || index < 0 || index > kLastSysColor) return 0;
    const Pixels to = PixelsOf(dc);
    if (!to.data) return 0;
    const COLORREF c = GetSysColor(index);
    // Swaps red and blue and makes the pixel opaque: COLOR_HIGHLIGHT, 0x00D77800, becomes
    // 0xFF0078D7.
    const uint32_t pixel = 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    const int left = std::max(0, int(rect->left)), right = std::min(to.width, int(rect->right));
    if (left >= right) return 1;
    TellDamaged(dc, RECT{left, rect->top, right, rect->bottom});
    // Full-width fills of a window end here as marks. A memory context answers false and is
    // written below, as is a partial width, whose rows are settled first so that the columns
    // outside keep their colour.
    if (left == 0 && right == to.width && MarkFilledRows(dc, int(rect->top), int(rect->bottom), pixel)) return 1;
    SettleRows(dc, int(rect->top), int(rect->bottom), left, right, true);
    for (int y = std::max(0, int(rect->top)); y < std::min(to.height, int(rect->bottom)); ++y)
        std::fill(to.data + size_t(y) * size_t(to.width) + size_t(left),
                  to.data + size_t(y) * size_t(to.width) + size_t(right), pixel);
    return 1;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!FindDc(dc)) {
        // Stays 0 unless the printing code fills it in.
        int value = 0;
        Win::GetPrinterDeviceCaps(dc, index, value);
        return value;
    }
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return Testing::Screen::GetDPI();
    case HORZRES:
        return Testing::Screen::GetWidth();
    case VERTRES:
        return Testing::Screen::GetHeight();
    case BITSPIXEL:
        return 32;
    }
    return 0;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!paint || !Find(window)) return nullptr;
    *paint = PAINTSTRUCT{};
    // Read before ValidateRect, which empties the update region; afterwards rcPaint would come
    // back empty.
    GetUpdateRect(window, &paint->rcPaint, FALSE);
    ValidateRect(window, nullptr);
    paint->hdc = GetDC(window);
    return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) ReleaseDC(window, paint->hdc);
    return TRUE;
}

int MulDiv(int value, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = int64_t(value) * numerator;
    // Half the denominator is added to the magnitude before dividing: 7 * 1 / 2 gives (7 + 1) / 2
    // = 4. The sign is put back afterwards, so -7 gives -4.
    const int64_t half = std::abs(int64_t(denominator)) / 2;
    int64_t magnitude = (std::abs(product) + half) / std::abs(int64_t(denominator));
    if ((product < 0) != (denominator < 0)) magnitude = -magnitude;
    if (magnitude > INT32_MAX || magnitude < INT32_MIN) return -1;
    return int(magnitude);
}

COLORREF GetSysColor(int index) {
    // As COLORREF: blue in the high byte, red in the low one.
    switch (index) {
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
        return 0x00FFFFFF;
    case COLOR_WINDOWTEXT:
        return 0x00000000;
    case COLOR_HIGHLIGHT:
        return 0x00D77800;
    case COLOR_GRAYTEXT:
        return 0x006D6D6D;
    default:
        return 0x00C0C0C0;
    }
}

namespace Win {

// Hands out the surface itself, so every marked row is written out first. The size is that of the
// last refit, not necessarily the window's present one, and the pointer lasts until the next refit
// or the window's end.
const uint32_t* PeekWindowSurface(HWND window, int& width, int& height) {
    Detail::Window* w = Detail::Find(window, false);
    width = height = 0;
    if (!w || !w->surface) return nullptr;
    for (int y = 0; y < w->surfaceHeight; ++y) {
        if (!w->surfaceRowUnwritten[size_t(y)]) continue;
        w->surfaceRowUnwritten[size_t(y)] = false;
        std::fill_n(w->surface.get() + size_t(y) * size_t(w->surfaceWidth), w->surfaceWidth,
                    w->surfaceRowColour[size_t(y)]);
    }
    width = w->surfaceWidth;
    height = w->surfaceHeight;
    return w->surface.get();
}

// Leaves the marks as they are and expands them only in the copy. A live window without a surface
// gives true and a size of 0 by 0.
bool ReadWindowSurface(HWND window, WindowSurface& surface) {
    const Detail::Window* w = Detail::Find(window, false);
    surface = WindowSurface{};
    if (!w) return false;
    const size_t area = size_t(w->surfaceWidth) * size_t(w->surfaceHeight);
    surface.width = w->surfaceWidth;
    surface.height = w->surfaceHeight;
    // Rows nothing wrote read as zeros, rows only filled as their colour.
    surface.pixels.assign(area, 0u);
    for (int y = 0; y < w->surfaceHeight; ++y) {
        const size_t row = size_t(y) * size_t(w->surfaceWidth);
        if (!w->surfaceRowUnwritten[size_t(y)])
            std::copy_n(w->surface.get() + row, w->surfaceWidth, surface.pixels.begin() + ptrdiff_t(row));
        else if (w->surfaceRowColour[size_t(y)])
            std::fill_n(surface.pixels.begin() + ptrdiff_t(row), w->surfaceWidth, w->surfaceRowColour[size_t(y)]);
    }
    return true;
}

uint64_t WindowSurfacePixelCount(HWND window) {
    const Detail::Window* w = Detail::Find(window, false);
    return w ? uint64_t(w->surfaceWidth) * uint64_t(w->surfaceHeight) : 0;
}

namespace {

// bestArea is shared by the whole recursion, so a child's answer is non-null only when it beat
// everything seen before. The comparison is strict: with a parent of 100 pixels and two children
// of 400, the first child wins, and an area of 0 is never chosen.
HWND FindLargestDrawnWindow(HWND window, size_t& bestArea) {
    HWND best = nullptr;
    const Detail::Window* w = Detail::Find(window, false);
    const size_t area = w ? size_t(w->surfaceWidth) * size_t(w->surfaceHeight) : 0;
    if (IsWindowVisible(window) && area > bestArea) {
        bestArea = area;
        best = window;
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (HWND found = FindLargestDrawnWindow(child, bestArea)) best = found;
    return best;
}

} // namespace

HWND FindLargestDrawnWindow(HWND window) {
    size_t area = 0;
    return window ? FindLargestDrawnWindow(window, area) : nullptr;
}

size_t GetLiveGdiObjectCount() {
    const Gdi& g = State();
    // The stock bitmap sits in the map once made, so it is taken off again.
    return g.dcs.size() + g.bitmaps.size() - (g.stock ? 1 : 0);
}

} // namespace Win
