#pragma once

#include "basekit/Coord.h"
#include "docwindow/host/CBaseTopLevelView.h"

#include <cstdint>
#include <memory>
#include <string>

class IView;
class TopLevelViewWin32;
class XDragRef;
struct XDragTargetRegistration;

/// The native child window that fills a document frame's client area and
/// hosts the window's top-level view: it turns mouse messages into view
/// events (in 96-per-inch units, with its own click counting), presents the
/// back buffer on WM_PAINT, sizes the view with the window, gates input while
/// scripts or modal interface run, and is the window's drop target.
class CTopLevelView : public CBaseTopLevelView {
public:
    // Drop effects of the system's drag and drop.
    static constexpr uint32_t kDropEffectCopy = 0x1;
    static constexpr uint32_t kDropEffectMove = 0x2;
    static constexpr uint32_t kDropEffectLink = 0x4;
    static constexpr uint32_t kDropEffectScroll = 0x80000000;
    /// The host's window style.
    static constexpr DWORD kHostStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    /// Window-model styles of the frame's window that border a card window.
    static constexpr uint32_t kCardWindowStyle = 0x8;
    static constexpr uint32_t kResizableStyle = 0x200;

    CTopLevelView();
    ~CTopLevelView() override;

    /// Creates the host window in the parent frame at `rect` (client pixels).
    BOOL Create(CWnd* parent, const RECT& rect);
    static LPCWSTR RegisterHostWindowClass();

    bool IsInputBlocked(bool buttonOrLeave) override;
    /// Moves the host (client pixels of the frame) and redraws it at once.
    void SetHostFrame(const Quarn::CoordRect& rect);
    /// The frame lost or regained the keyboard: the event system hears of it
    /// and the active object's views draw again.
    void OnKeyboardFocusLost();
    void OnKeyboardFocusRestored();

    TopLevelViewWin32* GetTopLevelView() const { return mView.get(); }

    /// The platform's drag action as the system's drop effect.
    static uint32_t MapDragActionToDropEffect(uint32_t action);
    /// The system's key state (MK_ bits) as the platform's drag modifiers.
    static uint32_t DragModifiersFromKeyState(uint32_t keyState);
    /// The view system's modifier flags from the key state now.
    static uint64_t GetModifierFlags();
    /// The platform's drop-target callback; `context` is the host.
    static int32_t DragTargetCallback(int32_t kind, void* dataObject, void* context, DWORD keyState,
                                      DWORD* effect);

    LRESULT OnCreateMessage(WPARAM, LPARAM);
    LRESULT OnPaintMessage(WPARAM, LPARAM);
    LRESULT OnSizeMessage(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_MOUSEMOVE, w, l); }
    LRESULT OnMouseLeave(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_MOUSELEAVE, w, l); }
    LRESULT OnLButtonDown(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_LBUTTONDOWN, w, l); }
    LRESULT OnLButtonUp(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_LBUTTONUP, w, l); }
    LRESULT OnRButtonDown(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_RBUTTONDOWN, w, l); }
    LRESULT OnRButtonUp(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_RBUTTONUP, w, l); }
    LRESULT OnMouseWheel(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_MOUSEWHEEL, w, l); }
    LRESULT OnConsumedMessage(WPARAM, LPARAM) { return 0; }
    /// Keyboard messages go to the top-level view, which makes the view
    /// system's key events of them.
    template <UINT Message> LRESULT OnKeyboardMessage(WPARAM value, LPARAM lParam) {
        return HandleKeyboardMessage(Message, value, lParam);
    }
    LRESULT HandleKeyboardMessage(UINT message, WPARAM value, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void RedrawActiveObject();
    LRESULT HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The tip of the view under a pixel of the window, if it shows one.
    std::u16string ToolTipAt(POINT pixel) const;
    IView* FindDropTargetView(POINT screen, bool hook, Quarn::CoordPoint& local);
    void UpdateDragLocation(const DWORD* keyState, IView* view);
    int32_t OnDragEnter(void* dataObject, DWORD keyState, DWORD* effect);
    int32_t OnDragOver(DWORD keyState, DWORD* effect);
    int32_t OnDragLeave(DWORD* effect);
    int32_t OnDrop(DWORD keyState, DWORD* effect);
    void ForgetDrag();

    std::shared_ptr<TopLevelViewWin32> mView;
    XDragTargetRegistration* mDropTarget{nullptr};
    XDragRef* mDrag{nullptr};
    bool mTrackingMouse{false};
    int32_t mLastX{-1};
    int32_t mLastY{-1};
    bool mHasCapture{false};
};
