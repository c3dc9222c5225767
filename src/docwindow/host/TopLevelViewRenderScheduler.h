#pragma once

#include "basekit/Coord.h"

#include <cstdint>
#include <memory>

class ITopLevelViewRenderingHost;
namespace Quarn {
class DataAccessFilter;
class TemporaryFullAccessDisabler;
} // namespace Quarn

/// Runs the render pass of one top-level view: brings the window's views up
/// to date, renders the dirty rectangles into the back buffer and invalidates
/// them in the native window, which presents the buffer when it paints. It
/// runs when the back end is asked to display, after a resize, and on a tick
/// whose rate follows how long passes take: a window that falls behind skips
/// up to kMaxSkipLevel ticks between passes.
class TopLevelViewRenderScheduler {
public:
    static constexpr int32_t kMaxSkipLevel = 20;

    TopLevelViewRenderScheduler(ITopLevelViewRenderingHost& host, double frameInterval);
    ~TopLevelViewRenderScheduler();
    TopLevelViewRenderScheduler(const TopLevelViewRenderScheduler&) = delete;
    TopLevelViewRenderScheduler& operator=(const TopLevelViewRenderScheduler&) = delete;

    /// The render pass, of `area` (view units) or of what is scheduled; false
    /// when the window refused it or a pass is already running.
    bool RenderNow(const Quarn::CoordRect* area = nullptr);
    void Tick();
    /// Whether the window may be drawn now; holds the engine's data-access
    /// guards from the first grant to the last end.
    bool BeginRenderingGuard();
    void EndRenderingGuard();
    void PrepareViews();

    double GetFrameInterval() const { return mFrameInterval; }
    int32_t GetSkipLevel() const { return mSkipLevel; }
    int32_t GetSkipCountdown() const { return mSkipCountdown; }
    bool HoldsDataAccessGuards() const { return mFilter != nullptr; }

private:
    void RenderUpdateCommands(const Quarn::CoordRect& area);
    static int64_t Now();

    ITopLevelViewRenderingHost& mHost;
    /// Counts per second of the performance counter; 0 until first read.
    double* mFrequency{nullptr};
    int64_t mLastPassEnd{0};
    double mFrameInterval{1.0 / 30};
    int32_t mMaxSkipLevel{kMaxSkipLevel};
    int32_t mSkipLevel{0};
    int32_t mSkipCountdown{0};
    int32_t mPassDepth{0};
    std::unique_ptr<Quarn::DataAccessFilter> mFilter;
    std::unique_ptr<Quarn::TemporaryFullAccessDisabler> mDisabler;
};
