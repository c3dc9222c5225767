#include "docwindow/host/TopLevelViewWin32.h"

#include "dbcore/DBResource.h"
#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/EmulatedOVKeyDownEvent.h"
#include "docwindow/host/ScreenDpiCache.h"
#include "docwindow/host/TopLevelViewRenderScheduler.h"
#include "entry/ActiveObjectView.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "platkit/XDrag.h"
#include "platkit/XEvt.h"
#include "platkit/XKeyDown.h"
#include "ui/dialogs/BusyCursor.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/EventSystem.h"
#include "viewkit/PlatformViewWin.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/TextInput.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"
#include "win/AfxApp.h"
#include "win/AfxWnd.h"
#include "win/WinToolTip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

constexpr uint64_t kPresentWholeViewMessage = 1;
// The main frame's message that aborts the running script.
constexpr UINT kAbortScriptMessage = WM_USER + 1;
constexpr char16_t kFirstHighSurrogate = 0xD800;
constexpr char16_t kFirstLowSurrogate = 0xDC00;
constexpr char16_t kLastLowSurrogate = 0xDFFF;

// View-system cursor kinds to the application's: ranges that map with an offset.
struct CursorRange {
    int32_t first;
    int32_t last;
    int32_t offset;
};
constexpr CursorRange kCursorRanges[] = {{1, 9, 0}, {10, 25, 1}};
constexpr int32_t kUnchangedCursor = 26;

// A window's pixels (its back buffer, its surface, the pictures of its views)
// are megabytes that die with the window. By default the allocator maps such
// blocks afresh and gives them back on free, or trims them off the heap, so
// that every new window faults in and zeroes every page again, which costs far
// more than drawing it. Kept in the heap up to these sizes, the next window
// reuses the pages of the last.
void KeepPixelBuffersInTheHeap() {
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)once;
#endif
}

// The back buffer of the window closed last, for the next window of its size:
// a new bitmap comes cleared, and clearing it is wasted, for no pass reads the
// buffer where nothing painted it (ClearBeyondPainted).
struct SpareBackBuffer {
    HBITMAP bitmap{nullptr};
    uint32_t* bits{nullptr};
    int width{0};
    int height{0};
};

SpareBackBuffer& Spare() {
    static SpareBackBuffer spare;
    return spare;
}

} // namespace

TopLevelViewWin32::TopLevelViewWin32(CWnd* owner)
    : TopLevelViewBackEndWin32(owner), mHostWindow(owner),
      mScheduler(std::make_unique<TopLevelViewRenderScheduler>(*this, kFrameInterval)) {
    KeepPixelBuffersInTheHeap();
    // The view itself paints nothing: the back buffer starts in the window colour.
    SetDoesDrawContent(false);
    SetAutoresizingMask(kAutoresizingMask);
}

TopLevelViewWin32::~TopLevelViewWin32() {
    if (mViewTimer) ReleaseTimer(mViewTimer);
    DeleteBackBuffer();
    if (mBufferDC) ::DeleteDC(mBufferDC);
    if (mPlatformView) mPlatformView->Release();
    mScheduler.reset();
}

HWND TopLevelViewWin32::OwnerHWND() const {
    return mHostWindow ? mHostWindow->GetSafeHwnd() : nullptr;
}

float TopLevelViewWin32::GetPhysicalToLogicalPixelRatio() const {
    return float(::MulDiv(1000, ScreenDpiCache::GetShared().dpiX, 96)) / 1000.0f;
}

void TopLevelViewWin32::InvalidateNativeRect(const CoordRect& rect) {
    if (!mHostWindow) return;
    const double p = GetPhysicalToLogicalPixelRatio();
    const CoordRect buffer = GetBackBufferBounds();
    const CoordRect area =
        rect.Intersection({buffer.x / p, buffer.y / p, buffer.width / p, buffer.height / p});
    if (area.IsEmpty()) return;
    const RECT pixels{LONG(area.x * p), LONG(area.y * p), LONG(area.Right() * p), LONG(area.Bottom() * p)};
    ::InvalidateRect(OwnerHWND(), &pixels, TRUE);
}

void TopLevelViewWin32::UpdateNativeWindow() {
    if (mHostWindow) ::UpdateWindow(OwnerHWND());
}

IGraphics* TopLevelViewWin32::CreateBackBufferGraphics(CoordRect& rect) {
    rect = {};
    if (!mHasBuffer) return nullptr;
    const CoordRect bounds = GetBounds();
    const double p = GetPhysicalToLogicalPixelRatio();
    ClearBeyondPainted(int(std::ceil(bounds.width * p)), int(std::ceil(bounds.height * p)));
    return new RasterGraphics(mBits, mWidth, mHeight, mStride, GetPhysicalToLogicalPixelRatio());
}

void TopLevelViewWin32::DestroyGraphics(IGraphics* graphics) {
    delete graphics;
}

void TopLevelViewWin32::FitBackBufferToBounds() {
    if (!mHostWindow) return;
    const CoordRect bounds = GetBounds();
    if (!bounds.IsEmpty()) EnsureBackBufferSize(bounds.Size());
}

CoordRect TopLevelViewWin32::GetBackBufferBounds() const {
    return {0, 0, double(mWidth), double(mHeight)};
}

Quarn::OVWindowModel* TopLevelViewWin32::GetWindowModel() const {
    const HWND owner = OwnerHWND();
    return owner ? WindowModelFromHWND(::GetParent(owner)) : nullptr;
}

void TopLevelViewWin32::ScrollBackBuffer(const CoordRect& rect, CoordPoint delta) {
    ScrollBackingStore(rect, delta);
}

void TopLevelViewWin32::DetachNativeWindow() {
    mHostWindow = nullptr;
}

void TopLevelViewWin32::OnNativeWindowCreated() {
    // The tooltip window comes with the host's tooltips.
    if (!mPlatformView && OwnerHWND()) mPlatformView = new PlatformViewWin(OwnerHWND());
    if (!mViewTimer) mViewTimer = AcquireTimer(kViewTimerSeconds);
}

void TopLevelViewWin32::TrackDragPoint(CoordPoint point) {
    // A drag begun by a view of the layout in browse mode is followed by the
    // layout: its controller scrolls while the pointer is held near the edge.
    auto* window = dynamic_cast<OVDocWindow*>(GetWindowModel());
    LayoutViewController* controller = window ? window->GetLayoutViewController() : nullptr;
    LayoutView* layoutView = controller ? controller->GetLayoutView() : nullptr;
    if (!layoutView || !layoutView->IsTrackingSourceDrag() ||
        window->GetUserMode() != Quarn::DataEntryView::kBrowseMode)
        return;
    controller->SetTrackPoint(point);
    controller->SetTrackAnchor(point);
}

// Growing, or shrinking below half, leaves 25% headroom; a size inside that
// band keeps the buffer there is, so that the headroom serves the next sizes
// instead of being replaced by an exact fit at once. The old content is not kept.
void TopLevelViewWin32::EnsureBackBufferSize(Quarn::CoordSize size) {
    const double p = GetPhysicalToLogicalPixelRatio();
    const auto fit = [](int needed, int held) {
        return needed < held / 2 || needed > held ? needed * 5 / 4 : held;
    };
    const int w = fit(int(std::ceil(size.width * p)), mWidth);
    const int h = fit(int(std::ceil(size.height * p)), mHeight);
    if (mHasBuffer && w == mWidth && h == mHeight) return;
    MakeBackBuffer(w, h, true, false);
}

void TopLevelViewWin32::MakeBackBuffer(int width, int height, bool clear, bool copy) {
    if (width <= 0 || height <= 0) return;
    if (!mBufferDC) {
        HDC screen = ::GetDC(nullptr);
        mBufferDC = ::CreateCompatibleDC(screen);
        ::ReleaseDC(nullptr, screen);
    } else if (mPreviousBitmap) {
        ::SelectObject(mBufferDC, mPreviousBitmap);
    }
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    if (SpareBackBuffer& spare = Spare(); spare.bitmap && spare.width == width && spare.height == height && clear) {
        bitmap = std::exchange(spare.bitmap, nullptr);
        bits = spare.bits;
    } else {
        bitmap = ::CreateDIBSection(mBufferDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    if (!bitmap) {
        if (mBitmap) ::SelectObject(mBufferDC, mBitmap);
        return;
    }
    mPreviousBitmap = ::SelectObject(mBufferDC, bitmap);
    auto* pixels = static_cast<uint32_t*>(bits);
    if (copy && mBits) {
        for (int y = 0; y < std::min(height, mHeight); ++y)
            std::copy_n(mBits + size_t(y) * mWidth, std::min(width, mWidth), pixels + size_t(y) * width);
    }
    if (mBitmap) ::DeleteObject(mBitmap);
    mBitmap = bitmap;
    mBits = pixels;
    mWidth = width;
    mHeight = height;
    mStride = width * 4;
    mHasBuffer = true;
    // Clearing waits until pixels are used that no pass painted: most often a
    // pass paints the whole view first, and clearing would only double it.
    const bool unpainted = clear && !copy;
    mPaintedWidth = unpainted ? 0 : width;
    mPaintedHeight = unpainted ? 0 : height;
}

// Clears no further than asked: the headroom beyond the view is cleared only
// once the view grows into it unrendered.
void TopLevelViewWin32::ClearBeyondPainted(int width, int height) {
    width = std::max(mPaintedWidth, std::min(width, mWidth));
    height = std::max(mPaintedHeight, std::min(height, mHeight));
    if (width == mPaintedWidth && height == mPaintedHeight) return;
    const COLORREF c = ::GetSysColor(COLOR_WINDOW);
    const uint32_t window =
        0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    for (int y = 0; y < height; ++y) {
        const int from = y < mPaintedHeight ? mPaintedWidth : 0;
        std::fill(mBits + size_t(y) * mWidth + from, mBits + size_t(y) * mWidth + width, window);
    }
    mPaintedWidth = width;
    mPaintedHeight = height;
}

uint32_t* TopLevelViewWin32::GetBackBufferBits() {
    if (mHasBuffer) ClearBeyondPainted(mWidth, mHeight);
    return mBits;
}

void TopLevelViewWin32::DeleteBackBuffer() {
    if (!mHasBuffer) return;
    if (mPreviousBitmap && ::SelectObject(mBufferDC, mPreviousBitmap)) {
        SpareBackBuffer& spare = Spare();
        if (spare.bitmap) ::DeleteObject(spare.bitmap);
        spare = {mBitmap, mBits, mWidth, mHeight};
    } else {
        ::DeleteObject(mBitmap);
    }
    mBitmap = nullptr;
    mBits = nullptr;
    mHasBuffer = false;
}

void TopLevelViewWin32::OnMessage(void* data, uint64_t message, int64_t argument, bool flag) {
    if (message == kPresentWholeViewMessage && !flag) {
        ScheduleRectForPresentation(GetBounds());
        return;
    }
    TopLevelViewBackEndWin32::OnMessage(data, message, argument, flag);
}

bool TopLevelViewWin32::Automation_SetFocus() {
    const HWND owner = OwnerHWND();
    if (!::IsWindow(owner)) return false;
    ::SetFocus(owner);
    return true;
}

std::string TopLevelViewWin32::Automation_GetDescription() const {
    const auto* window = dynamic_cast<const OVDocWindow*>(GetWindowModel());
    if (!window) return {};
    struct ModeText {
        int32_t mode;
        int32_t text;
    };
    constexpr ModeText kTexts[] = {{Quarn::DataEntryView::kBrowseMode, 1295},
                                   {Quarn::DataEntryView::kFindMode, 1298},
                                   {Quarn::DataEntryView::kLayoutMode, 1296},
                                   {Quarn::DataEntryView::kPreviewMode, 1297}};
    for (const ModeText& entry : kTexts)
        if (entry.mode == window->GetUserMode()) return Quarn::DBResource::GetResourceString(129, entry.text).ToUTF8();
    return {};
}

bool TopLevelViewWin32::OnMouseDown(const ViewEvent& event) {
    if (event.button != ViewEvent::kRightButton) return false;
    auto* window = dynamic_cast<OVDocWindow*>(GetWindowModel());
    if (!window || window->GetUserMode() == Quarn::DataEntryView::kLayoutMode) return false;
    ScrollerViewController* scroller = window->GetScrollerViewController();
    const ScrollView* scrollView = scroller ? scroller->GetScrollView() : nullptr;
    const IView* pressed = IView::ViewByIDIfExists(event.target);
    if (!scrollView || !pressed ||
        (pressed != scrollView->GetContentView() && pressed != scrollView->GetDocumentView()))
        return false;
    window->ShowContextMenuAt(event.location, -1);
    return true;
}

bool TopLevelViewWin32::OnGesture(const ViewEvent& event) {
    constexpr int32_t kSwipeLeft = 1, kSwipeRight = 2, kSpread = 3, kPinch = 4, kEndPhase = 2;
    auto* window = dynamic_cast<OVDocWindow*>(GetWindowModel());
    if (!window || event.gestureState != kEndPhase) return false;
    DocWindowOperations& operations = window->GetOperations();
    switch (event.gestureKind) {
    case kSpread:
        operations.ZoomIn();
        return true;
    case kPinch:
        operations.ZoomOut();
        return true;
    case kSwipeLeft:
    case kSwipeRight:
        if (window->GetUserMode() != Quarn::DataEntryView::kBrowseMode) return false;
        operations.GoToAdjacentRecord(event.gestureKind == kSwipeLeft);
        return true;
    default:
        return false;
    }
}

void TopLevelViewWin32::OnTimer(ViewTimerID timer) {
    if (timer == mViewTimer) mScheduler->Tick();
}

void TopLevelViewWin32::ResizeSubviewsWithOldSize(Quarn::CoordSize oldSize) {
    // Children follow the view's size change by their autoresizing masks;
    // one without a mask as far as its frame reached the view's edges. The
    // frontmost go first, so that the scroll view beneath them lays its
    // content out around the toggle area where it now stands.
    const CoordRect bounds = GetBounds();
    const double dw = bounds.width - oldSize.width, dh = bounds.height - oldSize.height;
    const std::vector<IView*> children(GetChildren().rbegin(), GetChildren().rend());
    for (IView* child : children) {
        if (child->GetAutoresizingMask() != 0) {
            child->ResizeWithOldSuperviewSize(oldSize);
            continue;
        }
        CoordRect frame = child->GetFrame();
        if (frame.Right() >= oldSize.width) frame.width = std::max(0.0, frame.width + dw);
        if (frame.Bottom() >= oldSize.height) frame.height = std::max(0.0, frame.height + dh);
        child->SetFrame(frame);
    }
}

void TopLevelViewWin32::ShowTrackingToolTip(const Quarn::unistring& text, CoordPoint point) const {
    const HWND owner = OwnerHWND();
    if (!::IsWindow(owner) || text.empty()) return;
    const CoordPoint screen = GetScreenCoordinatesFromLocal(point);
    Win::ShowTrackingToolTipAt(owner, text, POINT{LONG(screen.x), LONG(screen.y)});
}

CoordPoint TopLevelViewWin32::GetScreenCoordinatesFromLocal(CoordPoint point) const {
    const HWND owner = OwnerHWND();
    if (!::IsWindow(owner)) return {};
    const double p = GetPhysicalToLogicalPixelRatio();
    POINT pixel{LONG(point.x * p), LONG(point.y * p)};
    ::ClientToScreen(owner, &pixel);
    return {double(pixel.x), double(pixel.y)};
}

CoordPoint TopLevelViewWin32::GetLocalCoordinatesFromScreen(CoordPoint point) const {
    const HWND owner = OwnerHWND();
    if (!::IsWindow(owner)) return {};
    const double p = GetPhysicalToLogicalPixelRatio();
    POINT pixel{LONG(point.x), LONG(point.y)};
    ::ScreenToClient(owner, &pixel);
    return {pixel.x / p, pixel.y / p};
}

CoordPoint TopLevelViewWin32::GetWindowCoordinatesFromLocal(CoordPoint point) const {
    const HWND owner = OwnerHWND();
    if (!::IsWindow(owner)) return {};
    const double p = GetPhysicalToLogicalPixelRatio();
    POINT pixel{LONG(point.x * p), LONG(point.y * p)};
    ::ClientToScreen(owner, &pixel);
    ::ScreenToClient(::GetParent(owner), &pixel);
    return {double(pixel.x), double(pixel.y)};
}

CoordPoint TopLevelViewWin32::GetLocalCoordinatesFromWindow(CoordPoint point) const {
    const HWND owner = OwnerHWND();
    if (!::IsWindow(owner)) return {};
    const double p = GetPhysicalToLogicalPixelRatio();
    POINT pixel{LONG(point.x), LONG(point.y)};
    ::ClientToScreen(::GetParent(owner), &pixel);
    ::ScreenToClient(owner, &pixel);
    return {pixel.x / p, pixel.y / p};
}

void TopLevelViewWin32::DisplayIfNeeded() {
    if (!HasScheduledRects()) return;
    if (!mScheduler->RenderNow(nullptr)) return;
    // The pass cleared what it drew; what was scheduled while it drew stays.
    UpdateNativeWindow();
}

void TopLevelViewWin32::DoPreEventDispatchBehavior() {
    auto* window = dynamic_cast<OVDocWindow*>(GetWindowModel());
    if (!window) return;
    // The event lands on the views the user sees once what is pending is done.
    if (DocViewController* controller = window->GetDocViewController()) controller->UpdateIfNeeded();
    window->GetRefreshCoordinator().Flush(true);
    Viewkit::DeliverPostedMessages();
}

void TopLevelViewWin32::DoPreUpdateBehavior() {
    mScheduler->PrepareViews();
}

void TopLevelViewWin32::OnResizeComplete() {
    if (auto* window = dynamic_cast<OVDocWindow*>(GetWindowModel())) window->SetNeedsAutoresize();
    // The layout-mode badge is placed again here with layout mode's views, and
    // a window frozen by a script step is not rendered.
    mScheduler->RenderNow(nullptr);
}

bool TopLevelViewWin32::BeginRendering() {
    return mScheduler->BeginRenderingGuard();
}

void TopLevelViewWin32::EndRendering() {
    mScheduler->EndRenderingGuard();
}

int32_t TopLevelViewWin32::MapCursorKind(int32_t kind) {
    if (kind == kUnchangedCursor) return -1;
    for (const CursorRange& range : kCursorRanges)
        if (kind >= range.first && kind <= range.last) return kind + range.offset;
    return kArrowCursor;
}

void TopLevelViewWin32::SetCurrentVisibleCursor(int32_t kind) {
    if (const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime(); runtime && runtime->IsRunning())
        return;
    const int32_t mapped = MapCursorKind(kind);
    if (mapped >= 0) SetCursorKind(mapped);
}

ScreenUpdateCommands TopLevelViewWin32::BeginUpdate() {
    ScreenUpdateCommands commands = TakeUpdateCommands();
    if (!mHasBuffer) return commands;
    // A pass that renders the whole view erases all of the buffer the window
    // shows; any other must find the window colour around what it renders.
    const CoordRect bounds = GetBounds();
    const double p = GetPhysicalToLogicalPixelRatio();
    const int width = std::min(mWidth, int(std::ceil(bounds.width * p)));
    const int height = std::min(mHeight, int(std::ceil(bounds.height * p)));
    if (width <= mPaintedWidth && height <= mPaintedHeight) return commands;
    const bool whole = std::any_of(commands.begin(), commands.end(), [&](const ScreenUpdateCommand& command) {
        return command.type == ScreenUpdateCommand::kRender &&
               std::any_of(command.rects.begin(), command.rects.end(),
                           [&](const CoordRect& rect) { return rect.Union(bounds) == rect; });
    });
    if (whole && width >= mPaintedWidth && height >= mPaintedHeight) {
        mPaintedWidth = width;
        mPaintedHeight = height;
    } else {
        ClearBeyondPainted(width, height);
    }
    return commands;
}

void TopLevelViewWin32::EndUpdate() {
    ClearDirty();
}

void TopLevelViewWin32::PresentBackBuffer(const RECT& update) {
    const HWND owner = OwnerHWND();
    PAINTSTRUCT paint{};
    if (!mHasBuffer) {
        ::BeginPaint(owner, &paint);
        ::EndPaint(owner, &paint);
        return;
    }
    // A paint from inside the notification below would copy the same pixels again.
    if (mPaintDepth > 0) return;
    ++mPaintDepth;
    HDC target = ::BeginPaint(owner, &paint);
    // What no pass painted yet shows the window colour. It goes straight to
    // the window: clearing the buffer there and copying it would write those
    // pixels twice, and the first pass mostly paints over all of them anyway.
    // The buffer's own size bounds both, as it bounds the copy.
    const LONG right = std::min(update.right, LONG(mWidth));
    const LONG bottom = std::min(update.bottom, LONG(mHeight));
    const RECT painted{update.left, update.top, std::min(right, LONG(mPaintedWidth)),
                       std::min(bottom, LONG(mPaintedHeight))};
    const auto windowColour = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    if (painted.right < right) {
        const RECT beside{std::max(update.left, painted.right), update.top, right, painted.bottom};
        ::FillRect(target, &beside, windowColour);
    }
    if (painted.bottom < bottom) {
        const RECT below{update.left, std::max(update.top, painted.bottom), right, bottom};
        ::FillRect(target, &below, windowColour);
    }
    if (painted.left < painted.right && painted.top < painted.bottom) {
        HDC source = ::CreateCompatibleDC(target);
        // A bitmap lives in one context at a time: it leaves the buffer's for the copy.
        ::SelectObject(mBufferDC, mPreviousBitmap);
        HGDIOBJ sourcePrevious = ::SelectObject(source, mBitmap);
        ::BitBlt(target, painted.left, painted.top, painted.right - painted.left, painted.bottom - painted.top,
                 source, painted.left, painted.top, SRCCOPY);
        ::SelectObject(source, sourcePrevious);
        ::SelectObject(mBufferDC, mBitmap);
        ::DeleteDC(source);
    }
    ::EndPaint(owner, &paint);
    NotifyRegisteredViewsAfterBackBufferDisplay();
    --mPaintDepth;
}

void TopLevelViewWin32::ScrollBackingStore(const CoordRect& rect, CoordPoint delta) {
    const double p = GetPhysicalToLogicalPixelRatio();
    if (!mHasBuffer) return;
    ClearBeyondPainted(int(std::ceil(rect.Right() * p)), int(std::ceil(rect.Bottom() * p)));
    ScrollARGBBitmap(mBits, mWidth, mHeight, mStride, int(std::floor(rect.x * p)),
                     int(std::floor(rect.y * p)), int(std::ceil(rect.Right() * p)),
                     int(std::ceil(rect.Bottom() * p)), int(std::lround(delta.x * p)),
                     int(std::lround(delta.y * p)));
}

int32_t TopLevelViewWin32::CountClick(int32_t button, bool press, CoordPoint point, double now) {
    const double elapsed = now - mLastClickTime;
    if (button != mLastClickButton)
        mClickCount = 1;
    else if (elapsed > double(XEvt::GetDblTime()))
        mClickCount = 1;
    else if (!(point == mLastPressPoint))
        mClickCount = 1;
    else if (press)
        ++mClickCount;
    mLastClickButton = button;
    mLastClickTime = now;
    if (press) mLastPressPoint = point;
    return mClickCount;
}

bool TopLevelViewWin32::CreateDragObjectForView(IView*, void*& drag) {
    drag = nullptr;
    const HWND owner = OwnerHWND();
    if (!owner) return false;
    XDragRef* made = nullptr;
    if (XDrag::NewDrag(::GetParent(owner), &made) != 0) return false;
    drag = made;
    return true;
}

void TopLevelViewWin32::DestroyDragObjectForView(IView*, void* drag) {
    XDrag::DisposeDrag(static_cast<XDragRef*>(drag));
}

bool TopLevelViewWin32::BeginDragForView(IView* view, const ViewEvent& event, void* drag, CoordPoint offset,
                                         IImage* image) {
    auto* platformDrag = static_cast<XDragRef*>(drag);
    const HWND owner = OwnerHWND();
    if (!view || !platformDrag || !owner) return false;
    platformDrag->SetDragImage(IImage::Ptr(image), offset);
    mDragSourceView = view->ID();
    XDrag::SetDragSendProc(platformDrag, &TopLevelViewWin32::DragSendProc,
                           reinterpret_cast<void*>(uintptr_t(ID())));
    const CoordPoint start = view->ConvertPointToView(event.location, this);
    CWnd* mainFrame = AfxGetMainWnd();
    return XDrag::TrackDrag(platformDrag, mainFrame ? mainFrame->GetSafeHwnd() : nullptr, ::GetParent(owner),
                            start) == 0;
}

IView* TopLevelViewWin32::GetViewForDropAtPoint(CoordPoint point) {
    IView* hit = HitTest(point);
    // In layout mode the layout takes drops as a whole, whatever object,
    // guide or knob lies under the pointer.
    if (auto* window = dynamic_cast<OVDocWindow*>(GetWindowModel());
        hit && window && window->GetUserMode() == Quarn::DataEntryView::kLayoutMode)
        if (LayoutViewController* controller = window->GetLayoutViewController())
            if (LayoutView* layoutView = controller->GetLayoutView()) return layoutView;
    for (IView* up = hit; up; up = up->GetParent()) {
        if (auto* editor = dynamic_cast<ActiveTextView*>(up)) {
            ActiveObjectHost* owner = editor->GetOwner();
            LayoutObjectView* field = owner ? owner->GetActiveView() : nullptr;
            return field ? field : hit;
        }
        // An object's boxes and text take no drops of their own: its view does.
        if (auto* object = dynamic_cast<LayoutObjectView*>(up)) return object;
        // A portal row that draws its fields takes drops on them itself.
        if (auto* row = dynamic_cast<PortalRowView*>(up)) return row;
    }
    return hit;
}

int32_t TopLevelViewWin32::DragSendProc(uint32_t flavor, void* refCon, uint32_t item, XDragRef* drag) {
    auto* top = dynamic_cast<TopLevelViewWin32*>(IView::ViewByIDIfExists(ViewID(uintptr_t(refCon))));
    IView* source = top ? IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(top->mDragSourceView) : nullptr;
    if (source && source->OnDragSourceDataRequest(flavor, drag, item)) return 0;
    return XDrag::kBadDragFlavor;
}

// Keyboard

std::string TopLevelViewWin32::EncodeUTF8(uint32_t c) {
    std::string text;
    if (c <= 0x7F) {
        text += char(c);
    } else if (c <= 0x7FF) {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
    } else if (c <= 0xFFFF) {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        text += char(0xF0 | (c >> 18));
        text += char(0x80 | ((c >> 12) & 0x3F));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
    return text;
}

void TopLevelViewWin32::TranslateKeyboardMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    uint32_t value = uint32_t(wParam);
    if (message == WM_KEYDOWN || message == WM_KEYUP) mLastVirtualKey = value;
    if (message == WM_CHAR) {
        // A character beyond U+FFFF comes as two halves: the first waits for
        // the second, and a half without its partner is no character at all.
        const char16_t held = std::exchange(mHeldHighSurrogate, 0);
        if (value >= kFirstHighSurrogate && value < kFirstLowSurrogate) {
            mHeldHighSurrogate = char16_t(value);
            return;
        }
        if (value >= kFirstLowSurrogate && value <= kLastLowSurrogate) {
            if (!held) return;
            value = 0x10000 + ((uint32_t(held) - kFirstHighSurrogate) << 10) + (value - kFirstLowSurrogate);
        }
    }
    const std::string text = EncodeUTF8(value);
    const ViewID id = ID();
    const uint64_t flags = CTopLevelView::GetModifierFlags();
    mLastKeyboardMessage = message;
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const auto makeEvent = [&] {
        return new EmulatedOVKeyDownEvent(message, wParam, lParam, Quarn::unistring::FromUTF8(text),
                                          mLastVirtualKey, flags, keyDown);
    };
    const auto deleter = &CWinKeyDownEvent::DestroyInstanceFromVoidPointer;
    const bool modifierKey = value == uint32_t(VK_SHIFT) || value == uint32_t(VK_CONTROL);
    // A modifier changed where this view did not see it (Caps Lock pressed in
    // another window) is told first; the key that revealed it still counts.
    const bool modifiersChanged = flags != mLastModifierFlags;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (modifiersChanged) EventSystem::SystemEventRelativeToView_KeyModifiersChanged(this, 0, flags);
        if (message == WM_KEYDOWN && !modifierKey && IView::Exists(id))
            EventSystem::SystemEventRelativeToView_KeyDown(this, 0, flags, makeEvent(), deleter, text.c_str(),
                                                           text.c_str(), mLastVirtualKey);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (modifiersChanged) EventSystem::SystemEventRelativeToView_KeyModifiersChanged(this, 0, flags);
        if (message == WM_KEYUP && !modifierKey && IView::Exists(id))
            EventSystem::SystemEventRelativeToView_KeyUp(this, 0, flags, text.c_str(), text.c_str(),
                                                         mLastVirtualKey);
        break;
    case WM_CHAR:
        // Decided by the character, not by its first byte: control characters
        // and DEL act as keys, every other character is text.
        if (text.empty()) break;
        if (value < 0x20 || value == 0x7F)
            EventSystem::SystemEventRelativeToView_KeyDown(this, 0, flags, makeEvent(), deleter, text.c_str(),
                                                           text.c_str(), mLastVirtualKey);
        else {
            // The text typed is the event's reading of it (Control+Space types a no-break space).
            EmulatedOVKeyDownEvent* event = makeEvent();
            const std::string typed = event->GetInputText().ToUTF8();
            EventSystem::SystemEventRelativeToView_TextInsertion(this, typed.c_str(), mLastVirtualKey, true, event,
                                                                 deleter, false, 0, 0);
        }
        break;
    default:
        break;
    }
    // A key may close the window and this view with it.
    if (!IView::Exists(id)) return;
    mLastKeyboardMessage = 0;
    mLastModifierFlags = flags;
}

bool TopLevelViewWin32::OnKeyDown(const ViewEvent& event) {
    const auto* key = static_cast<const CWinKeyDownEvent*>(event.platformEvent);
    DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    if (runtime && runtime->IsRunning()) {
        uint32_t code = 0;
        if (runtime->AllowAbort() && key && key->GetVirtualKeyCode(code) && code == uint32_t(VK_ESCAPE))
            if (CWnd* main = AfxGetMainWnd()) ::PostMessageW(main->GetSafeHwnd(), kAbortScriptMessage, 0, 0);
        return true;
    }
    auto* host = dynamic_cast<CTopLevelView*>(mHostWindow);
    auto* window = dynamic_cast<OVDocWindowProxy*>(GetWindowModel());
    if (!window || (host && host->IsInputBlocked(false))) return true;
    window->IndicateNotIdle();
    uint32_t code = 0;
    if (key && key->GetVirtualKeyCode(code)) {
        // Keys that type a character are typed by their character message;
        // the control characters such keys make were handed over here.
        ViewEvent windowKey;
        windowKey.kind = ViewEvent::Kind::KeyDown;
        windowKey.virtualKey = code;
        windowKey.modifiers = event.modifiers;
        const XKeyDownType kind = XGetKeyDownType(windowKey);
        if (kind != kKeyCharacter && kind != kKeySpace && kind != kKeyModifier && kind != kKeyNone)
            window->OnKeyDown(windowKey);
    }
    // A key may release script work that waited for it.
    if (runtime) runtime->OnIdle();
    return true;
}

void TopLevelViewWin32::OnTextInsertion(const TextInput& input) {
    auto* host = dynamic_cast<CTopLevelView*>(mHostWindow);
    auto* window = dynamic_cast<OVDocWindowProxy*>(GetWindowModel());
    // Nothing is typed while a script runs or the window may not take input.
    if (!window || (host && host->IsInputBlocked(false))) return;
    window->IndicateNotIdle();
    window->InsertText(input);
}

bool TopLevelViewWin32::TextEditingIsAvailable() {
    const auto* window = dynamic_cast<OVDocWindowProxy*>(GetWindowModel());
    return window && window->IsTextFieldActive();
}

bool TopLevelViewWin32::WillDisplayTextInputCandidates() {
    const auto* window = dynamic_cast<OVDocWindowProxy*>(GetWindowModel());
    return window && window->UsesInlineInput();
}

void TopLevelViewWin32::OnIMECompositionStart() {
    if (auto* window = dynamic_cast<OVDocWindowProxy*>(GetWindowModel())) window->BeginComposition();
}

bool TopLevelViewWin32::OnIMECompositionEnd() {
    auto* window = dynamic_cast<OVDocWindowProxy*>(GetWindowModel());
    return window && window->EndComposition();
}

void TopLevelViewWin32::OnSetMarkedText(const TextComposition& composition) {
    auto* host = dynamic_cast<CTopLevelView*>(mHostWindow);
    auto* window = dynamic_cast<OVDocWindowProxy*>(GetWindowModel());
    if (!window || (host && host->IsInputBlocked(false))) return;
    window->UpdateComposition(composition);
}
