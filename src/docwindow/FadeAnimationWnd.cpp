/*
 * Fades a picture in or out in a child window, for a card window whose model asks for animation.
 * FadeIn and FadeOut set the direction and the waiting flag, then Start sets the step count,
 * starts the timer and runs the first Tick. A Tick turns the step into an opacity and repaints at
 * once, and Paint composes the frame off screen. Stop ends the run and shows or hides the real
 * windows to match.
 */
#include "docwindow/FadeAnimationWnd.h"

#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/host/CTopLevelView.h"
#include "ovengine/OVWindowModel.h"
#include "viewkit/RasterGraphics.h"

#include <algorithm>
#include <vector>

namespace {

// A Windows colour (0x00BBGGRR) as an opaque pixel (0xAARRGGBB).
uint32_t FadePixelOf(COLORREF colour) {
    // Red and blue trade places and green stays: 0x00112233 becomes 0xFF332211.
    return 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

constexpr uint32_t kFadeSeed = 20090713;

} // namespace

CFadeAnimationWnd::CFadeAnimationWnd(OVDocFrameWnd& owner, bool blend, COLORREF backColour, bool noise, bool pulse)
    : mOwner(owner), mBlend(blend), mBackColour(backColour), mNoise(noise), mPulse(pulse),
      mRandom(::GetTickCount() + kFadeSeed) {}

CFadeAnimationWnd::~CFadeAnimationWnd() {
    // Destroyed here while this class's WindowProc still gets the messages, so WM_DESTROY can stop
    // a running fade.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CFadeAnimationWnd::Create(const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CFadeAnimationWnd::SetBitmap(IImage::Ptr picture) {
    mPicture = std::move(picture);
    // The next frame then starts from the back colour instead of being laid over the old picture.
    mPainted = false;
}

bool CFadeAnimationWnd::OwnerIsAnimatedCard() const {
    const Quarn::OVWindowModel* model = mOwner.GetWindowModel();
    return model && model->IsCardWindow() && model->PlayCardWindowAnimation();
}

void CFadeAnimationWnd::Start(int durationMs) {
    mSteps = StepsFor(durationMs, mInterval);
    mStep = 0;
    mTimerId = SetTimer(kTimer, UINT(mInterval));
    Tick();
}

void CFadeAnimationWnd::FadeIn(int durationMs) {
    mFadingIn = true;
    mWaiting = false;
    Start(durationMs);
}

void CFadeAnimationWnd::FadeOut(int durationMs, bool wait) {
    mFadingIn = false;
    // Set before Start, whose first Tick already chooses its branch by this flag.
    mWaiting = wait;
    Start(durationMs);
    if (!wait) return;
    // Only this window's timer is taken from the queue: the fade keeps its
    // pace on the program's clock, and other messages wait their turn.
    MSG message{};
    // Stop clears mTimerId, which ends the loop after the last step. When the card is not animated
    // the first Tick clears it, and the loop is not entered.
    while (mTimerId && ::IsWindow(GetSafeHwnd()) && ::GetMessageW(&message, GetSafeHwnd(), WM_TIMER, WM_TIMER) > 0)
        ::DispatchMessageW(&message);
    mWaiting = false;
}

void CFadeAnimationWnd::Stop() {
    if (mTimerId) KillTimer(kTimer);
    mTimerId = 0;
    mPainted = false;
    if (mFadingIn) {
        if (CTopLevelView* host = mOwner.GetTopLevelView(); host && host->GetSafeHwnd())
            host->ShowWindow(SW_SHOW);
        ShowWindow(SW_HIDE);
    } else {
        mOwner.ShowWindow(SW_HIDE);
    }
}

void CFadeAnimationWnd::Tick() {
    if (!OwnerIsAnimatedCard()) {
        if (mTimerId) KillTimer(kTimer);
        mTimerId = 0;
        return;
    }
    // With 10 steps the opacity runs 250, 240 and so on to 160, and the tenth tick also calls
    // Stop.
    if (mWaiting) {
        // A closing card goes from nearly opaque to half, then is gone.
        mConstantAlpha = 150 + (mSteps - mStep) * 100 / mSteps;
        ++mStep;
        InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
        // Paints now, since the waiting loop fetches timer messages and would leave a pending
        // paint undone.
        UpdateWindow();
        if (mStep >= mSteps) {
            Stop();
            mStep %= mSteps + 1;
        }
        return;
    }
    const bool forward = mPulse ? mPulseForward : mFadingIn;
    const int d = forward ? mStep : mSteps - mStep;
    // With 10 steps a fade in goes from 20 at step 0 to 120 at step 10, eleven ticks in all; a
    // fade out runs from 120 to 20.
    mConstantAlpha = int(double(d) / double(mSteps) * 100) + 20;
    if (mStep >= mSteps) {
        // A pulse turns round at its last step instead of ending the run.
        if (mPulse)
            mPulseForward = !mPulseForward;
        else
            Stop();
    }
    mStep = (mStep + 1) % (mSteps + 1);
    InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    UpdateWindow();
}

void CFadeAnimationWnd::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(GetSafeHwnd(), &paint);
    if (!dc) return;
    RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    HDC memory = width > 0 && height > 0 ? ::CreateCompatibleDC(dc) : nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP buffer = memory ? ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (buffer && bits) {
        HGDIOBJ old = ::SelectObject(memory, buffer);
        auto* pixels = static_cast<uint32_t*>(bits);
        const uint32_t back = FadePixelOf(mBackColour);
        if (mFadingIn && mBlend && mPainted) {
            // Laid over what the window shows: each step brings the picture nearer.
            ::BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        } else {
            // With noise, about one pixel in seven gets the inverted colour with its alpha kept.
            for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
                pixels[i] = mNoise && mRandom() % 7 == 0 ? (back ^ 0x00FFFFFFu) : back;
        }
        if (mPicture) {
            RasterGraphics graphics(pixels, width, height, width * 4);
            graphics.SetAlpha(double(mConstantAlpha) / 255.0);
            graphics.DrawImage(mPicture.get(), {0, 0, double(mPicture->GetWidth()), double(mPicture->GetHeight())});
        }
        ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        mPainted = true;
        ::SelectObject(memory, old);
    }
    if (buffer) ::DeleteObject(buffer);
    if (memory) ::DeleteDC(memory);
    ::EndPaint(GetSafeHwnd(), &paint);
}

LRESULT CFadeAnimationWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Claims the erase as done, so the last frame stays for a blended fade in to build on.
        return TRUE;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_TIMER:
        if (wParam == kTimer) {
            Tick();
            return 0;
        }
        break;
    case WM_DESTROY:
        // A fade cut short by destruction still gets its end state and releases its timer.
        if (mTimerId) Stop();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
