#pragma once

#include "viewkit/IImage.h"
#include "win/AfxWnd.h"
#include "win/WinGdi.h"

#include <cstdint>
#include <random>

class OVDocFrameWnd;

/// The picture of a card window's content that fades in over the card as it
/// opens and out as it closes, while the live views are hidden. Each step of
/// a fade is a tick of its timer on the program's clock.
class CFadeAnimationWnd : public CWnd {
public:
    static constexpr UINT_PTR kTimer = 888;
    static constexpr int kDefaultInterval = 20;
    static constexpr int kDefaultSteps = 25;
    /// The steps of a fade of that many milliseconds at the interval: at least one.
    static constexpr int StepsFor(int durationMs, int intervalMs) {
        return intervalMs > 0 && durationMs / intervalMs > 0 ? durationMs / intervalMs : 1;
    }

    /// blend: a fade-in lays the picture over what the window shows; else each
    /// frame starts from `backColour`, with `noise` one pixel in seven of it
    /// inverted; `pulse` fades back and forth until stopped.
    CFadeAnimationWnd(OVDocFrameWnd& owner, bool blend, COLORREF backColour, bool noise, bool pulse);
    ~CFadeAnimationWnd() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    void SetBitmap(IImage::Ptr picture);
    const IImage* GetBitmap() const { return mPicture.get(); }
    void FadeIn(int durationMs);
    /// With `wait` the fade runs to its end before the call returns, one step
    /// per tick of the clock; what the user does meanwhile waits in the queue.
    void FadeOut(int durationMs, bool wait);
    void Stop();

    bool IsRunning() const { return mTimerId != 0; }
    bool IsFadingIn() const { return mFadingIn; }
    int GetSteps() const { return mSteps; }
    int GetStep() const { return mStep; }
    /// The opacity of the last frame, 0 to 255.
    int GetConstantAlpha() const { return mConstantAlpha; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Start(int durationMs);
    void Tick();
    void Paint();
    bool OwnerIsAnimatedCard() const;

    OVDocFrameWnd& mOwner;
    bool mBlend;
    COLORREF mBackColour;
    bool mNoise;
    bool mPulse;
    bool mFadingIn{true};
    bool mWaiting{false};
    bool mPainted{false};
    UINT_PTR mTimerId{0};
    int mInterval{kDefaultInterval};
    int mSteps{kDefaultSteps};
    int mStep{0};
    int mConstantAlpha{0};
    bool mPulseForward{true};
    IImage::Ptr mPicture;
    // The noise has a generator of its own: the process's C generator is
    // other code's to seed.
    std::minstd_rand mRandom;
};
