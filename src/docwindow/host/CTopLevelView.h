#pragma once

#include "basekit/Coord.h"
#include "docwindow/host/CBaseTopLevelView.h"
#include "win/WinUserExtras.h"

#include <cstdint>
#include <memory>
#include <string>

class ImeContext;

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
    LRESULT OnMButtonDown(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_MBUTTONDOWN, w, l); }
    LRESULT OnXButtonDown(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_XBUTTONDOWN, w, l); }
    LRESULT OnMouseWheel(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_MOUSEWHEEL, w, l); }
    LRESULT OnMouseHWheel(WPARAM w, LPARAM l) { return HandleMouseMessage(WM_MOUSEHWHEEL, w, l); }
    LRESULT OnConsumedMessage(WPARAM, LPARAM) { return 0; }
    /// Files dropped from the desktop go to the view under the point that takes them.
    LRESULT OnDropFilesMessage(WPARAM drop, LPARAM);
    /// An assistive tool's call that another thread handed over (AutomationRequests).
    LRESULT OnAutomationRequest(WPARAM, LPARAM request);
    /// The calls still waiting for the host are answered unmade as it goes.
    LRESULT OnDestroyMessage(WPARAM, LPARAM);
    /// A touch gesture: its phases are recognised as swipes, pinches and
    /// vertical pans, and each recognised step goes to the views under the
    /// point where the gesture began.
    LRESULT OnGestureMessage(WPARAM, LPARAM gesture);
    /// A two-finger tap at a point of the view: the layout's tap trigger (112)
    /// runs its script, unless one is under way, and the tap is done again after.
    void RunTapTrigger(Quarn::CoordPoint at);
    /// Over the window's content the cursor is the one the views under the
    /// mouse name.
    LRESULT OnSetCursorMessage(WPARAM window, LPARAM hit);
    /// Shows the cursor the views name at a point of the view (96 per inch),
    /// unless an operation shows a busy cursor.
    void UpdateCursorAt(Quarn::CoordPoint point);
    /// Whether the view at the point (96 per inch) is a field that takes typing.
    bool TakesTypingAt(Quarn::CoordPoint point) const;
    /// The window's own scroll bars scroll its document: a press on one takes
    /// the document's range first; a drag of the thumb scrolls as it goes,
    /// with the rows of a list waiting until the drag ends.
    LRESULT OnNcLButtonDown(WPARAM hit, LPARAM point);
    LRESULT OnVScroll(WPARAM request, LPARAM) { return HandleScrollBar(SB_VERT, request); }
    LRESULT OnHScroll(WPARAM request, LPARAM) { return HandleScrollBar(SB_HORZ, request); }
    /// The scroll bars take the document's range, page and position.
    void UpdateScrollBars();
    /// Keyboard messages go to the top-level view, which makes the view
    /// system's key events of them.
    template <UINT Message> LRESULT OnKeyboardMessage(WPARAM value, LPARAM lParam) {
        return HandleKeyboardMessage(Message, value, lParam);
    }
    LRESULT HandleKeyboardMessage(UINT message, WPARAM value, LPARAM lParam);

    /// The keyboard moved to or from the frame (the frame or any window in it
    /// had it or has it now): `other` is the window it came from or goes to.
    /// Only a move across the frame's edge is told to the event system.
    void NoteFrameFocusChange(bool gained, HWND other);
    template <UINT Message> LRESULT OnFocusMessage(WPARAM other, LPARAM) {
        NoteFrameFocusChange(Message == WM_SETFOCUS, reinterpret_cast<HWND>(other));
        return 0;
    }
    /// The frame's input-method messages (WM_IME_STARTCOMPOSITION,
    /// WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_IME_NOTIFY,
    /// WM_INPUTLANGCHANGE): true when the host consumed the message. A view that
    /// edits text and shows the candidates itself composes inline; any other
    /// leaves the composition to the system's window and gets the result as
    /// typed text.
    bool HandleImeMessage(UINT message, WPARAM wParam, LPARAM lParam);
    /// WM_IME_SETCONTEXT: on activation the system's composition window is
    /// asked for exactly when the view does not show the candidates itself.
    /// Never consumes the message.
    bool OnImeSetContext(WPARAM active, LPARAM& options);
    /// The host's own input-method messages belong to its frame.
    template <UINT Message> LRESULT OnImeMessageToFrame(WPARAM wParam, LPARAM lParam) {
        return PassToFrame(Message, wParam, lParam);
    }
    LRESULT PassToFrame(UINT message, WPARAM wParam, LPARAM lParam);
    bool IsImeCandidateWindowOpen() const { return mImeCandidateOpen; }
    /// The composition in progress ended with its text, or without it.
    void ForceCompletionOfIMEComposition();
    void ForceCancelOfIMEComposition();
    /// A composition string was there at the last composition notice.
    bool IsIMEComposingString() const;
    /// The keyboard layout's facts read again.
    void ResetIMEState();
    /// The host window's own input context; none before the window is made.
    const ImeContext* GetImeContext() const { return mImeContext.get(); }

    DECLARE_MESSAGE_MAP()

private:
    void RedrawActiveObject();
    LRESULT HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleScrollBar(int bar, WPARAM request);
    /// The input method's composition to the view that draws it; false when
    /// it could not be read.
    bool ShowComposition();
    /// The committed result as typed text; false without one.
    bool DispatchCommittedText(WPARAM wParam, LPARAM lParam);
    // The tip of the view under a pixel of the window, if it shows one.
    std::u16string ToolTipAt(POINT pixel) const;
    IView* FindDropTargetView(POINT screen, bool hook, Quarn::CoordPoint& local);
    void UpdateDragLocation(const DWORD* keyState, IView* view);
    int32_t OnDragEnter(void* dataObject, DWORD keyState, DWORD* effect);
    int32_t OnDragOver(DWORD keyState, DWORD* effect);
    int32_t OnDragLeave(DWORD* effect);
    int32_t OnDrop(DWORD keyState, DWORD* effect);
    void ForgetDrag();
    /// Another program's drag let go at the client pixel: entered, moved
    /// over and dropped on the view there, as the desktop tells of it.
    void DeliverDesktopDrag(void* dataObject, POINT pixel);

    std::shared_ptr<TopLevelViewWin32> mView;
    XDragTargetRegistration* mDropTarget{nullptr};
    XDragRef* mDrag{nullptr};
    bool mTrackingMouse{false};
    int32_t mLastX{-1};
    int32_t mLastY{-1};
    bool mHasCapture{false};
    // The composition in progress is shown by the system, not by the view.
    bool mImeNotInline{false};
    bool mImeCandidateOpen{false};
    std::unique_ptr<ImeContext> mImeContext;
};
