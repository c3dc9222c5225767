#include "docwindow/host/TopLevelViewRenderScheduler.h"

#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/host/ITopLevelViewRenderingHost.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/TextContentView.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/DataAccessFilter.h"
#include "viewkit/IGraphics.h"
#include "viewkit/Viewkit.h"
#include "win/WinGdi.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordRect;

namespace {

constexpr int32_t kPrintingMode = 4;
// Rounds of telling views that they show before a pass draws.
constexpr int kVisibilityRounds = 3;
// Rounds of delivering what the views posted while they are prepared.
constexpr int kSettleRounds = 3;
// The tick waits this share of a frame interval after a pass.
constexpr double kMinimumShareOfInterval = 0.75;
// Elapsed times against the interval of the current skip level, beyond which
// the level rises, and below which it falls.
constexpr double kSlowFactor = 5.75;
constexpr double kFastFactor = 5.35;

// Process-wide: the counter's frequency is the same for every scheduler.
double sFrequency = 0;

// A rectangle grown to the whole device pixels it touches: a pass that erased
// and clipped to part of a pixel would blend its edge with the old picture.
CoordRect WholePixels(const CoordRect& rect, double ratio) {
    if (ratio <= 0) return rect;
    const double left = std::floor(rect.x * ratio), top = std::floor(rect.y * ratio);
    const double right = std::ceil(rect.Right() * ratio), bottom = std::ceil(rect.Bottom() * ratio);
    return {left / ratio, top / ratio, (right - left) / ratio, (bottom - top) / ratio};
}

// The rectangles that no other of the list holds whole: the views under a
// rectangle drawn inside a larger one would be drawn twice for nothing, and
// what they draw partly transparent would land on itself. Of equal ones the
// first stays.
std::vector<CoordRect> WithoutHeldRects(const std::vector<CoordRect>& rects) {
    std::vector<CoordRect> kept;
    kept.reserve(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        bool held = false;
        for (size_t j = 0; j < rects.size() && !held; ++j) {
            if (j == i || !(rects[j].Union(rects[i]) == rects[j])) continue;
            held = !(rects[i] == rects[j]) || j < i;
        }
        if (!held) kept.push_back(rects[i]);
    }
    return kept;
}

// A pass paints its rectangles from the window colour, as the buffer starts:
// what is drawn partly transparent (anti-aliased edges, shadows) must not land
// on what the pass before left there, or it darkens with every redraw.
void EraseRects(IView& root, IGraphics& graphics, const std::vector<CoordRect>& rects) {
    const COLORREF c = ::GetSysColor(COLOR_WINDOW);
    const CoordRect bounds = root.GetBounds();
    graphics.SaveState();
    graphics.Translate(-bounds.x, -bounds.y);
    graphics.SetFillColor({GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 1.0f});
    for (const CoordRect& rect : rects) graphics.FillRect(rect);
    graphics.RestoreState();
}

} // namespace

TopLevelViewRenderScheduler::TopLevelViewRenderScheduler(ITopLevelViewRenderingHost& host,
                                                         double frameInterval)
    : mHost(host), mFrequency(&sFrequency), mLastPassEnd(Now()), mFrameInterval(frameInterval) {}

TopLevelViewRenderScheduler::~TopLevelViewRenderScheduler() = default;

int64_t TopLevelViewRenderScheduler::Now() {
    LARGE_INTEGER count{};
    ::QueryPerformanceCounter(&count);
    return count.QuadPart;
}

bool TopLevelViewRenderScheduler::BeginRenderingGuard() {
    auto* window = dynamic_cast<OVDocWindow*>(mHost.GetWindowModel());
    if (!window || window->GetUserMode() == kPrintingMode || !window->BeginRenderPass()) return false;
    if (!mFilter && !mDisabler) {
        mFilter = std::make_unique<Quarn::DataAccessFilter>(*window);
        mDisabler = std::make_unique<Quarn::TemporaryFullAccessDisabler>(GetWindowScriptRuntime());
    }
    return true;
}

void TopLevelViewRenderScheduler::EndRenderingGuard() {
    auto* window = dynamic_cast<OVDocWindow*>(mHost.GetWindowModel());
    if (window) {
        window->EndRenderPass();
        if (window->GetDrawingCount() > 0) return;
    }
    mDisabler.reset();
    mFilter.reset();
}

void TopLevelViewRenderScheduler::PrepareViews() {
    auto* window = dynamic_cast<OVDocWindow*>(mHost.GetWindowModel());
    if (!window) return;
    // In layout mode the selection's text properties are refreshed here once
    // the inspector's property model exists.
    WindowRefreshCoordinator& coordinator = window->GetRefreshCoordinator();
    // A zoom change's refresh waited for this pass: zoom and scroll come first.
    coordinator.ResumeAfterZoom();
    // The document view controller's update pass; a window without one yet
    // brings what it has up to date.
    if (DocViewController* controller = window->GetDocViewController()) controller->UpdateIfNeeded();
    else window->UpdateViewsIfNeeded();
    window->UpdateAutoresizeSize(false);
    coordinator.Flush(true);
    // Text views of this window that wait for their text (a provider handed
    // over while the window was not drawing) get it now, before the drawing.
    SetActiveTextViewHost(mHost.GetTopLevelView());
    LayoutObjectRenderProxyManager* proxies = window->GetRenderProxyManager();
    // What the messages do may post more (a text that found its height tells
    // its owner): a few rounds, so that the pass draws the views settled
    // rather than drawing them again in the next one.
    for (int round = 0; round < kSettleRounds; ++round) {
        if (Viewkit::DeliverPostedMessages() == 0 && round > 0) break;
        if (proxies && proxies->HasPendingPortalUpdates()) proxies->FlushPendingPortalUpdates();
        if (LayoutViewController* layout = window->GetLayoutViewController())
            if (LayoutView* view = layout->GetLayoutView(); view && view->NeedsLayout()) view->LayoutIfNeeded(false);
        window->ApplyPendingGutterRefresh();
        Viewkit::DeliverPostedMessages();
        if (proxies) proxies->SendQueuedViewUpdates();
    }
}

bool TopLevelViewRenderScheduler::RenderNow(const CoordRect* area) {
    // A pass started from inside a pass (a view message delivered while the
    // views are prepared) is refused; the depth is lowered on every path so
    // that rendering goes on after it.
    if (mPassDepth > 0) {
        mLastPassEnd = Now();
        return false;
    }
    ++mPassDepth;
    const bool allowed = BeginRenderingGuard();
    if (allowed) {
        PrepareViews();
        std::vector<CoordRect> scheduled = mHost.GetScheduledRects();
        // What the pass draws: the area asked for, else all that is scheduled.
        const auto toDraw = [&] {
            CoordRect united;
            for (const CoordRect& rect : scheduled)
                united = united.Union(rect);
            return area ? *area : united;
        };
        // Views that wait to be seen and show in what is about to be drawn
        // build their contents first, so that they are drawn once, whole. What
        // they build may ask the same of its own views: a few rounds.
        for (int round = 0; round < kVisibilityRounds && (!scheduled.empty() || area); ++round) {
            const CoordRect shown = toDraw();
            TopLevelViewWin32* top = mHost.GetTopLevelView();
            if (!top) break;
            bool told = LayoutObjectView::NotifyWaitingViewsShownIn(*top, shown);
            told = TextContentView::LayOutProvidedTextsShownIn(*top, shown) || told;
            told = PortalLayoutObjectView::SynchronizeShownIn(*top, shown) || told;
            if (!told) break;
            PrepareViews();
            scheduled = mHost.GetScheduledRects();
        }
        if (!scheduled.empty() || area) {
            const CoordRect united = toDraw();
            mHost.BeginPresentationPass();
            RenderUpdateCommands(united);
            if (!area) {
                mHost.InvalidateNativeRect(united);
                mHost.ClearScheduledRects();
            }
            mHost.EndPresentationPass();
            if (TopLevelViewWin32* top = mHost.GetTopLevelView()) {
                top->NotifyRegisteredViewsBeforeBackBufferDisplay();
                top->UpdateViewsForPendingDisplay(false);
            }
        }
        EndRenderingGuard();
    }
    --mPassDepth;
    mLastPassEnd = Now();
    return allowed;
}

void TopLevelViewRenderScheduler::RenderUpdateCommands(const CoordRect& area) {
    mHost.FitBackBufferToBounds();
    TopLevelViewWin32* top = mHost.GetTopLevelView();
    if (!top) return;
    const ScreenUpdateCommands commands = top->BeginUpdate();
    const double ratio = top->GetPhysicalToLogicalPixelRatio();
    for (const ScreenUpdateCommand& command : commands) {
        if (command.type == ScreenUpdateCommand::kScroll) {
            mHost.ScrollBackBuffer(command.scrollRect, command.delta);
            continue;
        }
        if (command.type != ScreenUpdateCommand::kRender) continue;
        const CoordRect pixels = mHost.GetBackBufferBounds();
        const CoordRect limit = 
            area.Intersection({pixels.x / ratio, pixels.y / ratio, pixels.width / ratio, pixels.height / ratio});
        std::vector<CoordRect> rects;
        for (const CoordRect& rect : command.rects)
            if (const CoordRect clipped = WholePixels(rect, ratio).Intersection(limit); !clipped.IsEmpty())
                rects.push_back(clipped);
        CoordRect single;
        IGraphics* graphics = mHost.CreateBackBufferGraphics(single);
        if (!graphics) continue;
        if (!single.IsEmpty()) rects = {single};
        rects = WithoutHeldRects(rects);
        EraseRects(*top, *graphics, rects);
        ITopLevelViewBackEnd::UpdateRectList(*top, *graphics, rects);
        mHost.DestroyGraphics(graphics);
    }
    top->EndUpdate();
}

void TopLevelViewRenderScheduler::Tick() {
    if (!mHost.HasNativeWindow()) return;
    if (*mFrequency == 0) {
        LARGE_INTEGER frequency{};
        ::QueryPerformanceFrequency(&frequency);
        *mFrequency = double(frequency.QuadPart);
    }
    const double elapsed = double(Now() - mLastPassEnd) / *mFrequency;
    const double interval = (mSkipLevel + 1) * mFrameInterval;
    const double upper = interval * kSlowFactor;
    const double lower = interval * kFastFactor;
    if (elapsed < mFrameInterval * kMinimumShareOfInterval) return;
    if (mSkipCountdown > 0) {
        --mSkipCountdown;
        return;
    }
    mSkipCountdown = mSkipLevel;
    RenderNow(nullptr);
    if (lower > elapsed) {
        const int32_t level = mSkipLevel > 7 ? mSkipLevel / 2 : std::max(mSkipLevel - 1, 0);
        mSkipCountdown = std::max(mSkipCountdown - (mSkipLevel - level), 0);
        mSkipLevel = level;
    }
    if (elapsed > upper) {
        const int32_t level = mSkipLevel == 0 ? 3 : std::min(mSkipLevel * 2, mMaxSkipLevel);
        mSkipCountdown += level - mSkipLevel;
        mSkipLevel = level;
    }
}
