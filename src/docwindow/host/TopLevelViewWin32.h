#pragma once

#include "docwindow/host/ITopLevelViewRenderingHost.h"
#include "docwindow/host/TopLevelViewBackEndWin32.h"
#include "viewkit/IAutomationElement.h"
#include "win/WinGdi.h"

#include <memory>
#include <string>

class PlatformViewWin;
class XDragRef;
class TopLevelViewRenderScheduler;

/// The root of a document window's view tree and its back end in the host
/// window (CTopLevelView). The tree renders into a 32-bit back buffer in
/// device pixels; WM_PAINT copies the update rectangle of it to the window.
/// View units are 96 to the inch; device pixels follow the screen's DPI.
class TopLevelViewWin32 : public TopLevelViewBackEndWin32, public ITopLevelViewRenderingHost, public IAutomationElement {
public:
    /// The view timer that drives the render scheduler's tick: 1/24 second.
    static constexpr float kViewTimerSeconds = 0.041666668f;
    static constexpr double kFrameInterval = 1.0 / 30;
    /// Autoresizing: width and height follow the superview.
    static constexpr int32_t kAutoresizingMask = 18;

    explicit TopLevelViewWin32(CWnd* owner);
    ~TopLevelViewWin32() override;

    // Rendering host.
    bool HasNativeWindow() const override { return mHostWindow != nullptr; }
    std::vector<Quarn::CoordRect> GetScheduledRects() const override {
        return ITopLevelViewBackEnd::GetScheduledRects();
    }
    void ClearScheduledRects() override { ITopLevelViewBackEnd::ClearScheduledRects(); }
    void BeginPresentationPass() override { ITopLevelViewBackEnd::BeginPresentationPass(); }
    void EndPresentationPass() override { ITopLevelViewBackEnd::EndPresentationPass(); }
    void InvalidateNativeRect(const Quarn::CoordRect& rect) override;
    void UpdateNativeWindow() override;
    IGraphics* CreateBackBufferGraphics(Quarn::CoordRect& rect) override;
    void DestroyGraphics(IGraphics* graphics) override;
    void FitBackBufferToBounds() override;
    Quarn::CoordRect GetBackBufferBounds() const override;
    TopLevelViewWin32* GetTopLevelView() override { return this; }
    Quarn::OVWindowModel* GetWindowModel() const override;
    void ScrollBackBuffer(const Quarn::CoordRect& rect, Quarn::CoordPoint delta) override;

    // The top-level view's own.
    virtual void DetachNativeWindow();
    virtual void OnNativeWindowCreated();
    /// The pointer's place during a drag over the window: a browse-mode
    /// layout that follows a drag begun in it hands it to its controller.
    virtual void TrackDragPoint(Quarn::CoordPoint point);
    /// The layout-object view hit, whose boxes and text take no drops of
    /// their own; over the text being edited, the field it edits, which takes
    /// what is dropped into that text. Any other view hit as it is.
    IView* GetViewForDropAtPoint(Quarn::CoordPoint point) override;
    /// `size` in view units; see the sizing rule in the source.
    virtual void EnsureBackBufferSize(Quarn::CoordSize size);

    void OnMessage(void* data, uint64_t message, int64_t argument, bool flag) override;
    /// A gesture no view took: a completed spread zooms in and a pinch out; a
    /// swipe to the left goes to the next record, to the right to the previous.
    bool OnGesture(const ViewEvent& event) override;
    /// A secondary press no view took on the window's empty document area
    /// (the grey below and beside the layout) brings the window's own menu.
    bool OnMouseDown(const ViewEvent& event) override;

    /// To assistive tools the window's content area: a group whose
    /// description names the window's mode.
    static constexpr int32_t kContentAreaViewType = 24;
    int32_t Automation_GetViewType() const override { return kContentAreaViewType; }
    bool Automation_IsIgnored() const override { return false; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const override { return "Content Area"; }
    std::string Automation_GetAutomationIdentificationAsUTF8String() const override { return "Content Area"; }
    /// Text 1295 (browse), 1298 (find), 1296 (layout) or 1297 (preview) of
    /// group 129; empty in other modes.
    std::string Automation_GetDescription() const;
    /// The content area takes the focus as its host window.
    bool Automation_CanReceiveKeyboardFocus() const override { return true; }
    bool Automation_HasFocus() override { return HasKeyboardFocus(); }
    bool Automation_SetFocus() override;
    void OnTimer(ViewTimerID timer) override;
    /// Sizes the subviews that follow this view after its size changed.
    void ResizeSubviewsWithOldSize(Quarn::CoordSize oldSize);

    /// Shows the drag's tracking tip with its top-left at the point of this view.
    void ShowTrackingToolTip(const Quarn::unistring& text, Quarn::CoordPoint point) const;
    Quarn::CoordPoint GetScreenCoordinatesFromLocal(Quarn::CoordPoint point) const;
    Quarn::CoordPoint GetLocalCoordinatesFromScreen(Quarn::CoordPoint point) const;
    Quarn::CoordPoint GetWindowCoordinatesFromLocal(Quarn::CoordPoint point) const;
    Quarn::CoordPoint GetLocalCoordinatesFromWindow(Quarn::CoordPoint point) const;
    /// Device pixels per view unit: MulDiv(1000, dpiX, 96) / 1000.
    float GetPhysicalToLogicalPixelRatio() const;

    // Back end.
    void DisplayIfNeeded() override;
    void DoPreEventDispatchBehavior() override;
    void DoPreUpdateBehavior() override;
    void OnResizeComplete() override;
    bool BeginRendering() override;
    void EndRendering() override;
    void SetCurrentVisibleCursor(int32_t kind) override;
    /// A drag for the document window, while the host has its window.
    bool CreateDragObjectForView(IView* view, void*& drag) override;
    void DestroyDragObjectForView(IView* view, void* drag) override;
    /// Tracks the drag from the event's point, which is where it starts, and
    /// asks `view` for the flavours it promised.
    bool BeginDragForView(IView* view, const ViewEvent& event, void* drag, Quarn::CoordPoint offset,
                          IImage* image) override;
    /// The application's cursor kind for a view-system cursor kind; -1: unchanged.
    static int32_t MapCursorKind(int32_t kind);

    /// The update's commands: the scrolls asked for, then the dirty rectangles.
    ScreenUpdateCommands BeginUpdate();
    void EndUpdate();
    /// Copies the rectangle (device pixels) of the back buffer to the window (WM_PAINT).
    void PresentBackBuffer(const RECT& update);
    /// Moves the back buffer's pixels in the rectangle (view units) by the delta.
    void ScrollBackingStore(const Quarn::CoordRect& rect, Quarn::CoordPoint delta);

    PlatformViewWin* GetPlatformView() const { return mPlatformView; }
    TopLevelViewRenderScheduler& GetScheduler() const { return *mScheduler; }
    ViewTimerID GetViewTimer() const { return mViewTimer; }
    bool HasBackBuffer() const { return mHasBuffer; }
    HBITMAP GetBackBufferBitmap() const { return mBitmap; }
    /// The pixels, in the window colour wherever nothing was rendered yet.
    uint32_t* GetBackBufferBits();
    int GetBackBufferStride() const { return mStride; }

    // Keyboard.
    /// Turns a keyboard message of the host (WM_KEYDOWN, WM_KEYUP, WM_CHAR,
    /// WM_SYSKEYDOWN, WM_SYSKEYUP; the value is the virtual key or the
    /// character) into the view system's key, modifier and text events.
    void TranslateKeyboardMessage(UINT message, WPARAM value, LPARAM lParam);
    /// A key that reached the root: Escape aborts a running script that may
    /// be aborted; otherwise the window's key handling takes it.
    bool OnKeyDown(const ViewEvent& event) override;
    bool OnKeyUp(const ViewEvent&) override { return true; }
    bool OnModifiersChanged(const ViewEvent&) override { return true; }
    /// Typed text goes to the window, which types it into the field being edited.
    void OnTextInsertion(const TextInput& input) override;
    /// The views hold no keyboard of their own: the input method's questions
    /// and its composition go to the window, which answers for its field.
    bool TextEditingIsAvailable() override;
    bool WillDisplayTextInputCandidates() override;
    void OnIMECompositionStart() override;
    bool OnIMECompositionEnd() override;
    /// The composition in progress is drawn in the field being entered.
    void OnSetMarkedText(const TextComposition& composition) override;
    /// Whether the window holds the keyboard, as the host last told.
    void OnKeyboardFocusLost() override { mHasKeyboardFocus = false; }
    void OnKeyboardFocusRestored() override { mHasKeyboardFocus = true; }
    bool HasKeyboardFocus() const { return mHasKeyboardFocus; }
    /// The modifier flags as the last keyboard message left them.
    uint64_t GetLastModifierFlags() const { return mLastModifierFlags; }
    /// The message being translated now; 0 between messages.
    uint32_t GetLastKeyboardMessage() const { return mLastKeyboardMessage; }
    uint32_t GetLastVirtualKey() const { return mLastVirtualKey; }
    /// The UTF-8 form of a code point: empty beyond U+10FFFF.
    static std::string EncodeUTF8(uint32_t codePoint);

    // Click state of the host's mouse path.
    /// Counts the click of a button message (0 left, 1 right) at the point
    /// (view units) and time (milliseconds); answers the click count.
    int32_t CountClick(int32_t button, bool press, Quarn::CoordPoint point, double now);

private:
    /// The drags' send procedure; `refCon` is this view's id, so that a drag
    /// that outlives the window finds nothing rather than a dead view.
    static int32_t DragSendProc(uint32_t flavor, void* refCon, uint32_t item, XDragRef* drag);
    void MakeBackBuffer(int width, int height, bool clear, bool copy);
    /// Brings the window colour to the pixels beyond the painted corner when
    /// the corner of `width` by `height` device pixels reaches beyond it.
    void ClearBeyondPainted(int width, int height);
    void DeleteBackBuffer();
    HWND__* OwnerHWND() const;

    CWnd* mHostWindow{nullptr};
    PlatformViewWin* mPlatformView{nullptr};
    HDC mBufferDC{nullptr};
    HBITMAP mBitmap{nullptr};
    HGDIOBJ mPreviousBitmap{nullptr};
    uint32_t* mBits{nullptr};
    int mWidth{0};
    int mHeight{0};
    int mStride{0};
    bool mHasBuffer{false};
    /// The top-left corner of the buffer, in device pixels, that holds what a
    /// pass painted or the window colour; beyond it a new buffer's pixels
    /// were never written.
    int mPaintedWidth{0};
    int mPaintedHeight{0};
    int32_t mPaintDepth{0};
    ViewTimerID mViewTimer{0};
    std::unique_ptr<TopLevelViewRenderScheduler> mScheduler;

    bool mHasKeyboardFocus{false};
    uint64_t mLastModifierFlags{0};
    uint32_t mLastKeyboardMessage{0};
    uint32_t mLastVirtualKey{0};
    /// The first half of a character beyond U+FFFF, waiting for its second.
    char16_t mHeldHighSurrogate{0};

    double mLastClickTime{0};
    int32_t mClickCount{1};
    int32_t mLastClickButton{-1};
    Quarn::CoordPoint mLastPressPoint;
};
