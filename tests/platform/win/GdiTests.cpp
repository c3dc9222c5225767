/*
 * Tests the GDI and window calls by drawing into windows and reading the resulting pixels back.
 * Drawing goes through a device context, from GetDC or BeginPaint, into the window's surface,
 * which Win::ReadWindowSurface then copies out for comparison. Source pixels come from DIB
 * sections, whose memory the tests fill directly before selecting them into a memory context. Each
 * bitmap has to be deselected before it can be deleted, so the tests keep the previous object and
 * put it back first. The fixture resets the window system around each test, since windows and GDI
 * objects are shared by the whole process.
 */
#include "testing/Testing.h"
#include "win/WinGdi.h"
#include "win/WinHost.h"

#include <gtest/gtest.h>

namespace {

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        Win::ResetWindowSystem();
    }
    void TearDown() override { Win::ResetWindowSystem(); }
};

// Registers the class before creating the window, as CreateWindowExW looks it up by name. The
// style has no WS_VISIBLE, so the window starts hidden. Painting is left to DefWindowProcW.
HWND MakeWindow(int width, int height) {
    WNDCLASSEXW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"GdiTestWindow";
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, u"GdiTestWindow", u"", 0, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

} // namespace

// The product is divided with rounding, not truncation: 1*1/2 is 0.5 and gives 1, -0.5 gives -1,
// and 3*1/4 is 0.75 and gives 1. A zero denominator gives -1, the same number as a real result of
// -1, so callers can't tell the two apart by the value.
TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesZeroDenominators) {
    const struct {
        int value, numerator, denominator, result;
    } cases[] = {{120, 96, 120, 96}, {60, 96, 120, 48}, {1, 1, 2, 1},
                 {-1, 1, 2, -1},     {3, 1, 4, 1},      {5, 7, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.value, c.numerator, c.denominator), c.result) << c.value << "/" << c.denominator;
}

TEST_F(GdiTest, ADibSectionCopiedToAWindowLandsOnItsSurface) {
    const HWND window = MakeWindow(8, 4);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4;
    // A negative height makes the bitmap top-down: the first row in memory is the top row.
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bits, nullptr);
    // 16 pixels are the whole 4 by 4 bitmap.
    std::fill_n(static_cast<uint32_t*>(bits), 16, 0xFF112233u);
    // The previous bitmap is kept because it has to go back into the context before this one can
    // be deleted.
    HGDIOBJ stock = SelectObject(memory, bitmap);
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap is not deleted";

    InvalidateRect(window, nullptr, FALSE);
    PAINTSTRUCT paint{};
    HDC target = BeginPaint(window, &paint);
    EXPECT_EQ(paint.rcPaint.right, 8);
    // BeginPaint has already validated the window, so no update region is left even before
    // EndPaint.
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    // Asks for more than either side has. From source pixel (1, 1) only 3 by 3 pixels remain, so
    // the copy covers columns 2 to 4 and rows 1 to 3 of the window. The checks below look at both
    // of its corners and just outside it.
    EXPECT_TRUE(BitBlt(target, 2, 1, 10, 10, memory, 1, 1, SRCCOPY));
    EndPaint(window, &paint);

    Win::WindowSurface surface;
    ASSERT_TRUE(Win::ReadWindowSurface(window, surface));
    EXPECT_EQ(surface.width, 8);
    EXPECT_EQ(Win::WindowSurfacePixelCount(window), uint64_t(surface.width) * uint64_t(surface.height));
    EXPECT_EQ(surface.At(2, 1), 0xFF112233u);
    EXPECT_EQ(surface.At(4, 3), 0xFF112233u);
    EXPECT_EQ(surface.At(5, 3), 0u); // past the source's right edge
    EXPECT_EQ(surface.At(1, 1), 0u);

    // Putting the stock bitmap back releases ours, so that the delete succeeds here where it
    // failed above. With the memory context gone as well, the count of live objects must return to
    // zero.
    SelectObject(memory, stock);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(memory);
    EXPECT_EQ(Win::GetLiveGdiObjectCount(), 0u);
}

TEST_F(GdiTest, FillRectPaintsASystemColourInsideTheSurface) {
    const HWND window = MakeWindow(6, 4);
    HDC target = GetDC(window);
    // Reaches past the 6 by 4 window on purpose: only columns 4 and 5 of rows 2 and 3 exist, and
    // only they may turn white.
    const RECT beyond{4, 2, 20, 20};
    // Win32 accepts a system colour index plus one in place of a brush handle. The added one keeps
    // index 0 apart from a null brush.
    EXPECT_TRUE(FillRect(target, &beyond, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1))));
    const RECT all{0, 0, 6, 4};
    EXPECT_FALSE(FillRect(target, &all, nullptr)) << "no brush but the system colours";
    ReleaseDC(window, target);

    Win::WindowSurface surface;
    ASSERT_TRUE(Win::ReadWindowSurface(window, surface));
    EXPECT_EQ(surface.width, 6);
    EXPECT_EQ(surface.At(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(surface.At(5, 3), 0xFFFFFFFFu);
    EXPECT_EQ(surface.At(3, 3), 0u);
    EXPECT_EQ(surface.At(5, 1), 0u);
}

TEST_F(GdiTest, PixelsNoDrawingWroteReadAsZerosThroughGrowingAndCopyingOut) {
    const HWND window = MakeWindow(4, 3);
    const auto white = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    HDC target = GetDC(window);
    // One row is covered over its full width and the next only for its left half, so both wholly
    // and partly written rows go through the resize and the copy.
    const RECT wholeRow{0, 0, 4, 1}, partOfRow{0, 1, 2, 2};
    FillRect(target, &wholeRow, white);
    FillRect(target, &partOfRow, white);
    ReleaseDC(window, target);
    // Grows the window by two columns and one row. The pixels drawn before must stay where they
    // are, and the new ones must read as zero.
    MoveWindow(window, 0, 0, 6, 4, FALSE);

    // Copied out of the grown window into a bitmap that held other pixels.
    HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 6;
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bits, nullptr);
    // Fills all 24 pixels with a non-zero colour, so that a zero found after the copy was written
    // by it and was not there already.
    std::fill_n(static_cast<uint32_t*>(bits), 24, 0xFF112233u);
    HGDIOBJ stock = SelectObject(memory, bitmap);
    target = GetDC(window);
    EXPECT_TRUE(BitBlt(memory, 0, 0, 6, 4, target, 0, 0, SRCCOPY));
    ReleaseDC(window, target);
    Win::WindowSurface surface;
    ASSERT_TRUE(Win::ReadWindowSurface(window, surface));
    ASSERT_EQ(surface.width, 6);
    const auto* copied = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // White is expected for the first four pixels of row 0 and the first two of row 1,
            // which is what was filled before the window grew.
            const uint32_t expected = (y == 0 && x < 4) || (y == 1 && x < 2) ? 0xFFFFFFFFu : 0u;
            EXPECT_EQ(surface.At(x, y), expected) << x << "," << y;
            // Rows of 32-bit pixels have no padding, so with a width of 6 the pixel (x, y) sits at
            // y * 6 + x.
            EXPECT_EQ(copied[y * 6 + x], expected) << x << "," << y;
        }
    }
    SelectObject(memory, stock);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

TEST_F(GdiTest, UpdateWindowPaintsOnlyWhatIsInvalid) {
    const HWND window = MakeWindow(10, 10);
    EXPECT_TRUE(UpdateWindow(window));
    RECT part{0, 0, 10, 4};
    InvalidateRect(window, &part, FALSE);
    // Validating the same rectangle that was just invalidated must leave no update region at all.
    ValidateRect(window, &part);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    InvalidateRect(window, nullptr, FALSE);
    // The default procedure validates on WM_PAINT.
    UpdateWindow(window);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
}

TEST_F(GdiTest, TheLargestDrawnVisibleWindowIsFoundBelowAWindow) {
    const HWND frame = MakeWindow(100, 100);
    // Makes a square child of the frame and draws one pixel into it. The helper restores and
    // deletes its own GDI objects, so only the window outlives the call.
    const auto child = [&](int size, bool visible) {
        const HWND window = CreateWindowExW(0, u"GdiTestWindow", u"", WS_CHILD | (visible ? WS_VISIBLE : 0),
                                            0, 0, size, size, frame, nullptr, nullptr, nullptr);
        // Copying pixels into it gives the window its surface.
        HDC memory = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biWidth = 1;
        info.bmiHeader.biHeight = -1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        PAINTSTRUCT paint{};
        InvalidateRect(window, nullptr, FALSE);
        BitBlt(BeginPaint(window, &paint), 0, 0, 1, 1, memory, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return window;
    };
    EXPECT_EQ(Win::FindLargestDrawnWindow(frame), nullptr) << "nothing drawn yet";
    // A window nobody has drawn into has no surface, hence no pixels, in spite of its 100 by 100
    // size. A null window gives 0 too.
    EXPECT_EQ(Win::WindowSurfacePixelCount(frame), 0u);
    EXPECT_EQ(Win::WindowSurfacePixelCount(nullptr), 0u);
    child(20, true);
    const HWND large = child(40, true);
    // The hidden child is the largest of the three, so a search that ignored visibility would
    // return it instead of the one of size 40.
    child(60, false);
    // The frame was made hidden, and Win32 counts a child as visible only while its parents are
    // visible too.
    ShowWindow(frame, SW_SHOW);
    EXPECT_EQ(Win::FindLargestDrawnWindow(frame), large) << "the hidden one does not count";
    EXPECT_EQ(Win::FindLargestDrawnWindow(nullptr), nullptr);
}

TEST_F(GdiTest, ThePerformanceCounterAndDoubleClickTimeFollowTheHarness) {
    LARGE_INTEGER before{}, after{}, frequency{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    Testing::Clock::Advance(250);
    QueryPerformanceCounter(&after);
    // Dividing the tick difference by the frequency gives seconds: an advance of 250 is 0.25.
    // Exact comparison works because 0.25 has an exact binary form.
    EXPECT_EQ(double(after.QuadPart - before.QuadPart) / double(frequency.QuadPart), 0.25);
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    SetDoubleClickTime(300);
    EXPECT_EQ(GetDoubleClickTime(), 300u);
}

TEST_F(GdiTest, RowsFilledWholeKeepTheirColourUnderPartialCopiesAndLaterFills) {
    const HWND window = MakeWindow(4, 3);
    const auto white = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    // Every system colour but the window's is grey here.
    const auto grey = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 2));
    HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = -3;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bits, nullptr);
    std::fill_n(static_cast<uint32_t*>(bits), 6, 0xFF112233u);
    HGDIOBJ stock = SelectObject(memory, bitmap);

    HDC target = GetDC(window);
    // The right and bottom edges are exclusive, so 2 to 3 means row 2 alone.
    const RECT all{0, 0, 4, 3}, lastRow{0, 2, 4, 3};
    FillRect(target, &all, white);
    // Two columns of the first two rows copied over the white; the last row
    // painted grey whole, over a copy that reached it.
    EXPECT_TRUE(BitBlt(target, 1, 0, 2, 3, memory, 0, 0, SRCCOPY));
    FillRect(target, &lastRow, grey);
    ReleaseDC(window, target);

    Win::WindowSurface surface;
    ASSERT_TRUE(Win::ReadWindowSurface(window, surface));
    const uint32_t greyPixel = 0xFFC0C0C0u;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Row 2 is decided first, because the grey fill came after the copy and hides it. In
            // the rows above, columns 1 and 2 hold the copied colour and the outer ones stay
            // white.
            const uint32_t expected = y == 2 ? greyPixel : (x == 1 || x == 2) ? 0xFF112233u : 0xFFFFFFFFu;
            EXPECT_EQ(surface.At(x, y), expected) << x << "," << y;
        }
    }
    SelectObject(memory, stock);
    DeleteObject(bitmap);
    DeleteDC(memory);
}
