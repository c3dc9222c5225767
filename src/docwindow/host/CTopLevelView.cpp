/*
 * Hosts a tree of views in a native child window and turns the window's messages into events for
 * them. Mouse, gesture and drag messages are converted from device pixels to units of 96 per inch
 * and pass through IsInputBlocked or a check of their own before the views see them. Input method,
 * scroll bar and dropped-file messages have their own paths; dropped files that no view takes are
 * replayed as a desktop drag. The host shares ownership of mView and keeps at most one drag in
 * mDrag. Handlers that run view code check the window or view again afterwards, since either may
 * have gone.
 */
#include "docwindow/host/CTopLevelView.h"

#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/DocWindowServices.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/AutomationRequests.h"
#include "docwindow/host/EmulatedOVKeyDownEvent.h"
#include "docwindow/host/IShellDropTarget.h"
#include "docwindow/host/ScreenDpiCache.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/InputMethods.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/TriggerAction.h"
#include "platkit/XDrag.h"
#include "platkit/XKeyDown.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ModalState.h"
#include "viewkit/DragSystem.h"
#include "viewkit/EventSystem.h"
#include "viewkit/IAutomationElement.h"
#include "viewkit/IAutomationPatterns.h"
#include "viewkit/ScrollView.h"
#include "viewkit/TextInput.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxWin.h"
#include "win/WinInputMethod.h"
#include "win/WinSession.h"
#include "win/WinShellDrop.h"
#include "win/WinToolTip.h"
#include "win/WinUserExtras.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using Quarn::CoordPoint;

// Handlers get just the two message parameters, so those that serve several messages take the
// message number as a template argument. A message without an entry here goes to the base class.
BEGIN_MESSAGE_MAP(CTopLevelView, CWnd)
ON_MESSAGE(WM_CREATE, OnCreateMessage)
ON_MESSAGE(WM_PAINT, OnPaintMessage)
ON_MESSAGE(WM_SIZE, OnSizeMessage)
ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonDown)
ON_MESSAGE(WM_RBUTTONUP, OnRButtonUp)
ON_MESSAGE(WM_MBUTTONDOWN, OnMButtonDown)
ON_MESSAGE(WM_XBUTTONDOWN, OnXButtonDown)
ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
ON_MESSAGE(WM_MOUSEHWHEEL, OnMouseHWheel)
ON_MESSAGE(WM_GESTURE, OnGestureMessage)
ON_MESSAGE(WM_SETCURSOR, OnSetCursorMessage)
ON_MESSAGE(WM_KEYDOWN, OnKeyboardMessage<WM_KEYDOWN>)
ON_MESSAGE(WM_KEYUP, OnKeyboardMessage<WM_KEYUP>)
ON_MESSAGE(WM_CHAR, OnKeyboardMessage<WM_CHAR>)
ON_MESSAGE(WM_SYSKEYDOWN, OnKeyboardMessage<WM_SYSKEYDOWN>)
ON_MESSAGE(WM_SYSKEYUP, OnKeyboardMessage<WM_SYSKEYUP>)
ON_MESSAGE(WM_SETFOCUS, OnFocusMessage<WM_SETFOCUS>)
ON_MESSAGE(WM_KILLFOCUS, OnFocusMessage<WM_KILLFOCUS>)
ON_MESSAGE(WM_IME_STARTCOMPOSITION, OnImeMessageToFrame<WM_IME_STARTCOMPOSITION>)
ON_MESSAGE(WM_IME_COMPOSITION, OnImeMessageToFrame<WM_IME_COMPOSITION>)
ON_MESSAGE(WM_IME_ENDCOMPOSITION, OnImeMessageToFrame<WM_IME_ENDCOMPOSITION>)
ON_MESSAGE(WM_IME_NOTIFY, OnImeMessageToFrame<WM_IME_NOTIFY>)
ON_MESSAGE(WM_IME_SETCONTEXT, OnImeMessageToFrame<WM_IME_SETCONTEXT>)
ON_MESSAGE(WM_INPUTLANGCHANGE, OnImeMessageToFrame<WM_INPUTLANGCHANGE>)
ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
ON_MESSAGE(WM_VSCROLL, OnVScroll)
ON_MESSAGE(WM_HSCROLL, OnHScroll)
ON_MESSAGE(WM_DISPLAYCHANGE, OnConsumedMessage)
ON_MESSAGE(WM_WTSSESSION_CHANGE, OnConsumedMessage)
ON_MESSAGE(kAutomationRequestMessage, OnAutomationRequest)
ON_MESSAGE(WM_DESTROY, OnDestroyMessage)
ON_MESSAGE(WM_DROPFILES, OnDropFilesMessage)
END_MESSAGE_MAP()

namespace {

// Signed 16-bit halves of a message parameter.
int LowWord(LPARAM value) {
    // The cast through int16_t keeps the sign: 0xFFFF gives -1, as for a pointer left of the
    // client area while the mouse is captured.
    return int16_t(uint16_t(uint32_t(value) & 0xFFFF));
}
int HighWord(uintptr_t value) {
    // Signed for the same reason, and for wheel turns: a high half of 0xFF88 is -120.
    return int16_t(uint16_t((uint32_t(value) >> 16) & 0xFFFF));
}

struct ModifierKey {
    int virtualKey;
    uint64_t flag;
    // Whether the key also counts while it is switched on but not held down.
    bool toggleCounts;
};
constexpr int kLeftWindowsKey = 0x5B;
constexpr int kRightWindowsKey = 0x5C;
constexpr int kNumLockKey = 0x90;
constexpr int kHelpKey = 0x2F;
// Both Windows keys share one flag. Caps Lock counts while switched on; Num Lock counts only while
// it is pressed.
constexpr ModifierKey kModifierKeys[] = {
    {VK_SHIFT, 0x1, false},         {VK_CAPITAL, 0x2, true},         {VK_CONTROL, 0x4, false},
    {kLeftWindowsKey, 0x20, false}, {kRightWindowsKey, 0x20, false}, {VK_MENU, 0x40, false},
    {kNumLockKey, 0x80, false},     {kHelpKey, 0x100, false},
};

struct BitMapping {
    uint32_t from;
    uint32_t to;
};
// The last entry passes its bit through unchanged.
constexpr BitMapping kDropEffects[] = {
    {XDragRef::kCopy, CTopLevelView::kDropEffectCopy},
    {XDragRef::kMove, CTopLevelView::kDropEffectMove},
    {XDragRef::kAlias, CTopLevelView::kDropEffectLink},
    {0x80000000u, 0x80000000u},
};
constexpr BitMapping kDragModifiers[] = {
    {uint32_t(MK_SHIFT), XDragRef::kShiftModifier},
    {uint32_t(MK_CONTROL), XDragRef::kControlModifier},
    {uint32_t(MK_ALT), XDragRef::kAltModifier},
};

// Bits without an entry in the table are dropped: a key state with the left button and Shift
// yields the Shift modifier alone.
template <size_t N> uint32_t MapBits(uint32_t value, const BitMapping (&table)[N]) {
    uint32_t mapped = 0;
    for (const BitMapping& m : table)
        if (value & m.from) mapped |= m.to;
    return mapped;
}

constexpr int kLayoutMode = 2;

} // namespace

CTopLevelView::CTopLevelView() {
    // The view counts its own references, so the shared pointer's deleter gives one back instead
    // of deleting the view.
    mView = std::shared_ptr<TopLevelViewWin32>(new TopLevelViewWin32(this),
                                               [](TopLevelViewWin32* view) { view->Release(); });
}

CTopLevelView::~CTopLevelView() {
    // The registration holds a raw pointer to this host, so it ends first; no drag callback can
    // then reach a half-destroyed object.
    if (mDropTarget) XUnregisterDragTarget(mDropTarget);
    mDropTarget = nullptr;
    ForgetDrag();
    // Others may still hold references to the view, so it is cut loose from the window before the
    // host gives up its own.
    if (mView) mView->DetachNativeWindow();
    // The window gets its own input context back before it goes.
    mImeContext.reset();
    mView.reset();
}

LRESULT CTopLevelView::OnAutomationRequest(WPARAM kind, LPARAM request) {
    return AutomationRequests::HandleMessage(kind, request);
}

LRESULT CTopLevelView::OnDestroyMessage(WPARAM wParam, LPARAM lParam) {
    // Done while m_hWnd is still the handle the requests were filed under.
    AutomationRequests::AbandonFor(m_hWnd);
    ::DragAcceptFiles(m_hWnd, FALSE);
    return DefWindowProc(WM_DESTROY, wParam, lParam);
}

LPCWSTR CTopLevelView::RegisterHostWindowClass() {
    // Static because the name marks the class as registered and its characters are handed out to
    // callers. Later calls return before registering again.
    static std::u16string sClassName;
    if (!sClassName.empty()) return sClassName.c_str();
    sClassName = u"OVTopLevelView";
    WNDCLASSEXW windowClass{};
    windowClass.style = CS_HREDRAW;
    // Sends the window's messages through the framework to the message map above.
    windowClass.lpfnWndProc = AfxWndProc;
    windowClass.lpszClassName = sClassName.c_str();
    ::RegisterClassExW(&windowClass);
    return sClassName.c_str();
}

BOOL CTopLevelView::Create(CWnd* parent, const RECT& rect) {
    DWORD style = kHostStyle;
    if (auto* frame = dynamic_cast<OVDocFrameWnd*>(parent); frame && frame->GetDocWindow()) {
        const OVDocWindow& window = *frame->GetDocWindow();
        // Card windows get an edge of their own, a sizing frame when resizable and a thin border
        // otherwise. Other windows keep the plain host style.
        if (window.HasStyle(kCardWindowStyle))
            style |= window.HasStyle(kResizableStyle) ? WS_THICKFRAME : WS_BORDER;
    }
    if (!CreateEx(0, RegisterHostWindowClass(), u"", style, rect, parent, 0)) return FALSE;
    // The first size message, which makes the back buffer.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Packs the height into the high half and the width into the low half, as the system does: 800
    // by 600 becomes 0x02580320. OnSizeMessage reads nothing but this parameter.
    SendMessage(WM_SIZE, SIZE_RESTORED,
                LPARAM((uint32_t(uint16_t(client.bottom)) << 16) | uint16_t(client.right)));
    ::WTSRegisterSessionNotification(m_hWnd, NOTIFY_FOR_THIS_SESSION);
    // The input context needs an existing window handle, so it is made after CreateEx and stays
    // null until then. The input method functions below test for that.
    mImeContext = std::make_unique<ImeContext>();
    mImeContext->Attach(m_hWnd);
    // Passes this host as the context that DragTargetCallback casts back.
    mDropTarget = XRegisterDragTarget(m_hWnd, &CTopLevelView::DragTargetCallback, this);
    ::DragAcceptFiles(m_hWnd, TRUE);
    // The views that carry a tip (the layout badges) show it where the pointer rests.
    Win::AddToolTip(m_hWnd, [this](POINT pixel) { return ToolTipAt(pixel); });
    return TRUE;
}

LRESULT CTopLevelView::OnCreateMessage(WPARAM wParam, LPARAM lParam) {
    // This message arrives from within CreateEx, so the view knows its window before Create sends
    // the first size message.
    if (mView) mView->OnNativeWindowCreated();
    return DefWindowProc(WM_CREATE, wParam, lParam);
}

LRESULT CTopLevelView::OnPaintMessage(WPARAM, LPARAM) {
    RECT update{};
    // Reads the area to repaint without asking for the background to be erased, as the back buffer
    // covers it.
    const bool pending = ::GetUpdateRect(m_hWnd, &update, FALSE);
    if (pending && mView) return mView->PresentBackBuffer(update), 0;
    if (!mView) return Default();
    return 0;
}

LRESULT CTopLevelView::OnSizeMessage(WPARAM, LPARAM lParam) {
    if (!mView) return 0;
    const double ratio = mView->GetPhysicalToLogicalPixelRatio();
    // Message sizes are device pixels: 1200 by 900 at a ratio of 1.5 becomes a frame of 800 by
    // 600.
    const Quarn::CoordSize size{(lParam & 0xFFFF) / ratio, ((lParam >> 16) & 0xFFFF) / ratio};
    // Taken before SetFrame overwrites it. The subviews work out their new places from the old
    // size.
    const Quarn::CoordSize oldSize = mView->GetBounds().Size();
    mView->SetFrame({0, 0, size.width, size.height});
    mView->ResizeSubviewsWithOldSize(oldSize);
    // The buffer has to fit the new size before the view is marked for drawing.
    mView->EnsureBackBufferSize(size);
    mView->NeedsDisplay();
    mView->OnResizeComplete();
    return 0;
}

void CTopLevelView::SetHostFrame(const Quarn::CoordRect& rect) {
    // Drawing is held back while the window moves and resizes, then everything is painted in one
    // go, so no half-laid-out state shows. The frame's fractions are cut off: 10.9 becomes 10.
    SendMessage(WM_SETREDRAW, FALSE);
    ::SetWindowPos(m_hWnd, nullptr, int(rect.x), int(rect.y), int(rect.width), int(rect.height),
                   SWP_NOZORDER | SWP_NOCOPYBITS);
    SendMessage(WM_SETREDRAW, TRUE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CTopLevelView::OnKeyboardFocusLost() {
    // The views learn of the change first, so that the redraw that follows shows the new state.
    EventSystem::SystemEventRelativeToView_KeyboardFocusLost(mView.get());
    RedrawActiveObject();
}

void CTopLevelView::OnKeyboardFocusRestored() {
    EventSystem::SystemEventRelativeToView_KeyboardFocusRestored(mView.get());
    RedrawActiveObject();
}

void CTopLevelView::RedrawActiveObject() {
    // The field being edited draws its focus look by whether the window has the keyboard.
    auto* window = dynamic_cast<DSDocWindow*>(mView ? mView->GetWindowModel() : nullptr);
    const Quarn::ActiveObjectBase* active = window ? window->GetActiveObject() : nullptr;
    LayoutObjectRenderProxyManager* manager = window ? window->GetRenderProxyManager() : nullptr;
    // Nothing to redraw when the window is of another kind, no object is being edited or there is
    // no render manager.
    if (active && manager) manager->RedrawObjectViews(active->GetObjKey());
}

uint64_t CTopLevelView::GetModifierFlags() {
    uint64_t flags = 0;
    for (const ModifierKey& key : kModifierKeys) {
        const SHORT state = ::GetKeyState(key.virtualKey);
        // A negative state means the key is down, and the lowest bit means it is switched on. With
        // both locks on and neither held, Caps Lock sets 0x2 and Num Lock sets nothing.
        if (state < 0 || (key.toggleCounts && (state & 1))) flags |= key.flag;
    }
    return flags;
}

bool CTopLevelView::IsInputBlocked(bool buttonOrLeave) {
    Quarn::OVWindowModel* model = mView ? mView->GetWindowModel() : nullptr;
    // Also covers a host without a view, so callers may use the view once this function has
    // returned false.
    if (!model || !model->IsValidActiveDocWindow()) return true;
    const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    // A script paused in another window blocks this one. One paused in this window does not, and
    // falls through to the tests below.
    if (runtime && runtime->IsPaused() && runtime->GetPausedWindow() != model) return true;
    if (runtime && runtime->IsRunning()) return true;
    // Moves, wheel checks and drags ask without this flag, so an automatic trigger pause holds
    // back just the buttons and the leave message.
    if (buttonOrLeave) {
        auto* proxy = dynamic_cast<OVDocWindowProxy*>(model);
        if (proxy && proxy->IsTriggerAutoPaused()) return true;
    }
    // A script paused in this window waits for this window's keys and clicks
    // (Return goes on with it); only dialogs and their kin hold them back.
    return IsModalInterfaceUp();
}

LRESULT CTopLevelView::OnDropFilesMessage(WPARAM wParam, LPARAM) {
    auto* drop = reinterpret_cast<HDROP>(wParam);
    constexpr UINT kFileCountIndex = 0xFFFFFFFF;
    // Dropped text is tried first; it reaches the views as a desktop drag of plain UTF-8 text and
    // skips the file handling below.
    if (std::u16string text; Win::DragQueryText(drop, text)) {
        POINT pixel{};
        ::DragQueryPoint(drop, &pixel);
        ::DragFinish(drop);
        const std::string utf8 = Quarn::unistring(text).ToUTF8();
        XDesktopDragData data{{{"text/plain;charset=utf-8", std::vector<uint8_t>(utf8.begin(), utf8.end())}}};
        DeliverDesktopDrag(&data, pixel);
        return 0;
    }
    std::vector<Quarn::unistring> paths;
    for (UINT index = 0, count = ::DragQueryFileW(drop, kFileCountIndex, nullptr, 0); index < count; ++index) {
        // Each path whole, however long: a path cut short may name another file.
        const UINT length = ::DragQueryFileW(drop, index, nullptr, 0);
        // One unit more than the length leaves room for the terminator, and the resize to the
        // returned count removes it again: a path of 12 units is read into 13 and ends as 12.
        std::u16string path(size_t(length) + 1, u'\0');
        path.resize(::DragQueryFileW(drop, index, path.data(), length + 1));
        if (!path.empty()) paths.emplace_back(path);
    }
    POINT pixel{};
    ::DragQueryPoint(drop, &pixel);
    ::DragFinish(drop);
    // The drop handle has been released by now, so returning early leaves nothing open.
    if (!mView || paths.empty()) return 0;
    const ScreenDpiCache& dpi = ScreenDpiCache::GetShared();
    // Pixels become units of 96 per inch: 150 pixels at 144 dots per inch give 100.
    const CoordPoint point{double(::MulDiv(pixel.x, 96, dpi.dpiX)), double(::MulDiv(pixel.y, 96, dpi.dpiY))};
    IView* root = mView.get();
    // Goes from the innermost view under the point outwards. The first that takes files gets the
    // whole list, with the point in its own coordinates.
    for (IView* view = root->HitTest(point); view; view = view->GetParent()) {
        if (auto* target = dynamic_cast<IShellDropTarget*>(view)) {
            target->OnShellFilesDropped(paths, view->ConvertPointFromView(point, root));
            return 0;
        }
        if (view == root) break;
    }
    // Files no view takes as files reach the views as the desktop's drag of
    // their addresses: a layout in layout mode makes pictures of them.
    std::string list;
    for (const Quarn::unistring& path : paths) {
        list += "file://";
        // Bytes are unsigned so that the shift gives an index from 0 to 15 and isalnum gets a
        // value it accepts. A space becomes %20, and an e with an acute accent, two bytes in
        // UTF-8, becomes %C3%A9.
        for (const unsigned char c : path.ToUTF8()) {
            static const char* const kHex = "0123456789ABCDEF";
            if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
                list += char(c);
            } else {
                list += '%';
                list += kHex[c >> 4];
                list += kHex[c & 15];
            }
        }
        // The text/uri-list format ends its lines with a carriage return and a line feed.
        list += "\r\n";
    }
    XDesktopDragData data{{{"text/uri-list", std::vector<uint8_t>(list.begin(), list.end())}}};
    DeliverDesktopDrag(&data, pixel);
    return 0;
}

void CTopLevelView::DeliverDesktopDrag(void* dataObject, POINT pixel) {
    // While a drag from inside the program is tracked, OnDragEnter would use that drag in place of
    // this data, so nothing is delivered.
    if (!mView || XDrag::GetTrackedInternalDrag()) return;
    // The pointer is moved to the drop point because the drag handlers read the cursor's position
    // and take none as a parameter.
    POINT screen = pixel;
    ::ClientToScreen(m_hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    DWORD effect = 0;
    // Plays a full drag on this host: enter, over, then drop. The data object belongs to the
    // caller and has to last until this returns.
    if (!OnDragEnter(dataObject, MK_LBUTTON, &effect)) {
        // A refused enter leaves the target and the drag in place for later moves. None will
        // follow here, so both are cleared.
        DragSystem::SetCurrentDropTarget(nullptr);
        ForgetDrag();
        return;
    }
    OnDragOver(MK_LBUTTON, &effect);
    // No action was agreed on, so the drag ends as a leave and a view that was entered also gets
    // its exit.
    if (effect == 0) {
        OnDragLeave(&effect);
        return;
    }
    OnDrop(0, &effect);
}

std::u16string CTopLevelView::ToolTipAt(POINT pixel) const {
    if (!mView) return {};
    const ScreenDpiCache& dpi = ScreenDpiCache::GetShared();
    const CoordPoint point{double(::MulDiv(pixel.x, 96, dpi.dpiX)), double(::MulDiv(pixel.y, 96, dpi.dpiY))};
    IView* root = mView.get();
    for (IView* view = root->HitTest(point); view; view = view->GetParent()) {
        Quarn::unistring text = view->GetToolTipText(view->ConvertPointFromView(point, root));
        // The innermost view with a text wins; a view without one leaves the tip to the views
        // around it.
        if (!text.empty()) return text;
        if (view == root) break;
    }
    return {};
}

LRESULT CTopLevelView::HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Releases go on without a view, because a captured mouse has to be let go even then.
    const bool release = message == WM_LBUTTONUP || message == WM_RBUTTONUP;
    if (!mView && !release) return 0;
    POINT pixel{LowWord(lParam), HighWord(uintptr_t(lParam))};
    // Wheel messages carry screen coordinates, unlike the button and move messages.
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) ::ScreenToClient(m_hWnd, &pixel);
    const ScreenDpiCache& dpi = ScreenDpiCache::GetShared();
    const CoordPoint point{double(::MulDiv(pixel.x, 96, dpi.dpiX)), double(::MulDiv(pixel.y, 96, dpi.dpiY))};
    const uint64_t modifiers = GetModifierFlags();
    const double now = double(uint32_t(::GetTickCount()));
    int32_t clicks = 1;
    // -1 stands for messages that are no left or right button. They skip the click count and keep
    // clicks at 1.
    const int button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP   ? 0
                       : message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? 1
                                                                              : -1;
    if (button >= 0 && mView)
        clicks =
            mView->CountClick(button, message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN, point, now);
    TopLevelViewWin32* view = mView.get();
    // Uses the view without a null test, so it must be called after IsInputBlocked has returned
    // false.
    const auto userMayAct = [view]() {
        auto* proxy = dynamic_cast<OVDocWindowProxy*>(view->GetWindowModel());
        return proxy && proxy->CanUserAct();
    };
    const auto focusDocuments = []() {
        if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()); main && main->m_hWndMDIClient)
            ::SendMessageW(main->m_hWndMDIClient, WM_SETFOCUS, 0, 0);
    };

    switch (message) {
    case WM_MOUSEMOVE:
        if (IsInputBlocked(false)) return 0;
        // The system reports a leave once per request, so the flag is cleared on leaving and the
        // next move asks again and tells the views that the mouse has entered.
        if (!mTrackingMouse) {
            TRACKMOUSEEVENT request{};
            request.dwFlags = TME_LEAVE;
            request.hwndTrack = m_hWnd;
            if (::TrackMouseEvent(&request)) mTrackingMouse = true;
            EventSystem::SystemEventRelativeToView_MouseEnter(view, point, modifiers);
        }
        // A move message may repeat the last position. Such repeats are dropped here and do not
        // reach the views.
        if (LowWord(lParam) != mLastX || HighWord(uintptr_t(lParam)) != mLastY) {
            mLastX = LowWord(lParam);
            mLastY = HighWord(uintptr_t(lParam));
            const bool noButton = (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0;
            EventSystem::SystemEventRelativeToView_MouseMove(view, point, now, noButton, modifiers);
            // The move may have changed what the views under the mouse show.
            if (mView) UpdateCursorAt(point);
        }
        return 0;
    case WM_MOUSELEAVE:
        if (IsInputBlocked(true)) return 0;
        mTrackingMouse = false;
        EventSystem::SystemEventRelativeToView_MouseLeave(view);
        return 0;
    case WM_LBUTTONDOWN:
        if (IsInputBlocked(true)) return 0;
        if (!userMayAct()) {
            XSound::SysBeep(1);
            return 0;
        }
        focusDocuments();
        ::SetCapture(m_hWnd);
        // Remembers that the press was accepted. A release without it, such as one after a refused
        // press, is ignored.
        mHasCapture = true;
        // A press ends the input method's composition where it stands.
        ForceCompletionOfIMEComposition();
        // Ending the composition hands text to the views, which may close this window, so both are
        // checked before the press is sent.
        if (!::IsWindow(m_hWnd) || !mView) return 0;
        EventSystem::SystemEventRelativeToView_MouseDown(view, point, 0, now, clicks, false, modifiers);
        return 0;
    case WM_LBUTTONUP:
        if (!mHasCapture) return 0;
        ::ReleaseCapture();
        mHasCapture = false;
        // Input may have been blocked between press and release. The views then get a cleanup
        // instead of a release, so that no press is left half done.
        if (!view || IsInputBlocked(true)) {
            if (view) view->CleanupEventSystem();
            return 0;
        }
        EventSystem::SystemEventRelativeToView_MouseUp(view, point, 0, now, clicks, modifiers);
        return 0;
    case WM_RBUTTONDOWN:
        // Unlike the left button, a right press neither beeps when refused nor captures the mouse.
        if (IsInputBlocked(true) || !userMayAct()) return 0;
        focusDocuments();
        EventSystem::SystemEventRelativeToView_MouseDown(view, point, 1, now, clicks, false, modifiers);
        return 0;
    case WM_MBUTTONDOWN: {
        if (IsInputBlocked(true) || !userMayAct() || !TakesTypingAt(point)) return 0;
        // The middle button pastes the text selected last, here or in another
        // program, where it is pressed: read before the click, which may change
        // the selection, puts the caret at the point.
        Quarn::unistring selected;
        if (!XScrap::GetSelectedText(selected) || selected.empty()) return 0;
        focusDocuments();
        ForceCompletionOfIMEComposition();
        if (!::IsWindow(m_hWnd) || !mView) return 0;
        // A plain single click of the primary button, without modifiers, puts the caret at the
        // point. The view is checked again after the press and after the release, as either may
        // close the window.
        EventSystem::SystemEventRelativeToView_MouseDown(view, point, 0, now, 1, false, 0);
        if (!mView) return 0;
        EventSystem::SystemEventRelativeToView_MouseUp(view, point, 0, now, 1, 0);
        auto* proxy = mView ? dynamic_cast<OVDocWindowProxy*>(mView->GetWindowModel()) : nullptr;
        // The text goes in only if the click did make a field active.
        if (!proxy || !proxy->IsTextFieldActive()) return 0;
        const std::string utf8 = selected.ToUTF8();
        EventSystem::SystemEventRelativeToView_TextInsertion(mView.get(), utf8.c_str(), 0, false, nullptr,
                                                             nullptr, false, 0, -1);
        return 0;
    }
    case WM_XBUTTONDOWN: {
        // The side buttons go back and forward where the view under them can.
        if (IsInputBlocked(true) || !userMayAct()) return 0;
        const uint8_t side = HighWord(wParam) == XBUTTON1 ? ViewEvent::kBackButton : ViewEvent::kForwardButton;
        EventSystem::SystemEventRelativeToView_MouseDown(view, point, side, now, 1, false, modifiers);
        return 0;
    }
    case WM_RBUTTONUP:
        if (!view || IsInputBlocked(true)) {
            if (view) view->CleanupEventSystem();
            return 0;
        }
        EventSystem::SystemEventRelativeToView_MouseUp(view, point, 1, now, clicks, modifiers);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        if (!view) return 0;
        // The views take a turn towards the start as positive on either axis,
        // as the vertical wheel gives it; a sideways turn comes positive
        // towards the right.
        const double turn = double(HighWord(wParam));
        // A turn of 120 on the sideways wheel becomes -120 in the first place of the vector; the
        // vertical wheel's turn goes unchanged into the second.
        const double vector[3] = {message == WM_MOUSEHWHEEL ? -turn : 0, message == WM_MOUSEWHEEL ? turn : 0,
                                  0};
        if (EventSystem::SystemEventRelativeToView_ScrollWheel(view, point, now, vector, 0, 0, modifiers)) return 0;
        // A turn no view takes (a field's own scroll bar takes it first) scrolls
        // the window, or zooms it with Control held.
        if (auto* proxy = dynamic_cast<OVDocWindowProxy*>(view->GetWindowModel()))
            proxy->OnScrollWheel(point, vector[0], vector[1], 0, (modifiers & ViewEvent::kControl) != 0, 0);
        return 0;
    }
    }
    return 0;
}

bool CTopLevelView::TakesTypingAt(CoordPoint point) const {
    if (!mView) return false;
    // An edit box that takes entry in the window's mode; a button, a pop-up
    // or the space between the fields is no place to paste.
    constexpr int32_t kEditBoxType = 6;
    // The innermost view that both tells of itself and has a value decides. The views around it
    // are not asked, so a read-only field inside an editable one gives false.
    for (IView* view = mView->HitTest(point); view; view = view->GetParent()) {
        auto* value = dynamic_cast<IAutomationValuePattern*>(view);
        auto* element = dynamic_cast<IAutomationElement*>(view);
        if (value && element)
            return element->Automation_GetViewType() == kEditBoxType && !value->Automation_IsReadOnly();
        if (view == mView.get()) break;
    }
    return false;
}

void CTopLevelView::UpdateCursorAt(CoordPoint point) {
    // A pushed level shows an operation at work; the views' cursor waits for its end.
    if (!mView || GetCursorStackDepth() > 1) return;
    SetCursorKind(EventSystem::GetCursorKindAt(mView.get(), point));
}

LRESULT CTopLevelView::OnSetCursorMessage(WPARAM window, LPARAM hit) {
    // Borders, scroll bars and child windows keep their default cursors; the views decide for this
    // window's own client area alone.
    if (!mView || reinterpret_cast<HWND>(window) != m_hWnd || LowWord(hit) != HTCLIENT)
        return DefWindowProc(WM_SETCURSOR, window, hit);
    POINT pixel{};
    ::GetCursorPos(&pixel);
    ::ScreenToClient(m_hWnd, &pixel);
    const ScreenDpiCache& dpi = ScreenDpiCache::GetShared();
    UpdateCursorAt({double(::MulDiv(pixel.x, 96, dpi.dpiX)), double(::MulDiv(pixel.y, 96, dpi.dpiY))});
    // TRUE tells the system that the cursor is set, so nothing else changes it.
    return TRUE;
}

namespace {

// What the gesture messages so far make of the gesture, for the whole
// process: a gesture's messages come one at a time and a begin starts over.
struct GestureState {
    // The host that saw the gesture begin: another host's messages are not
    // this gesture's.
    HWND host{nullptr};
    // Where the gesture began, and where the last step left it. The differences below are measured
    // from these two points.
    CoordPoint start;
    CoordPoint last;
    DWORD lastId{0};
    // The first zoom message sets initialDistance; the later ones update currentDistance only.
    bool zoomStarted{false};
    uint64_t initialDistance{0};
    uint64_t currentDistance{0};
    int32_t fromStartX{0}, fromStartY{0};
    int32_t fromLastX{0}, fromLastY{0};
    // Stays 0 until the movement has shown what the gesture is, and while it is 0 the views are
    // told nothing.
    int32_t kind{0};
    int32_t phase{0};
};
GestureState sGesture;

constexpr int32_t kSwipeLeft = 1, kSwipeRight = 2, kSpread = 3, kPinch = 4, kVerticalPan = 5;
constexpr int32_t kBeginPhase = 1, kEndPhase = 2;
// A zoom that starts at 200 is a spread at 240, a pinch at 160 and nothing at 210. The constants
// are floats widened to double, so 1.15 is a trace smaller and a change from 100 to 115 already
// counts as a spread.
constexpr double kSpreadFactor = double(1.15f), kPinchFactor = double(0.85f);
// The layout's script trigger of a two-finger tap, and the window's trigger
// flag while its script runs.
constexpr int32_t kTapTrigger = 112;
constexpr uint32_t kTapTriggerRunning = 0x80000;

// A tap its trigger's script interrupted, done again once the script ended:
// the press and release of the primary button at the tap's point (96 per
// inch in the host's view).
class TapGestureTriggerAction : public Quarn::TriggerAction {
public:
    // Keeps the view's id and not a pointer, since the window may close before the action is
    // performed.
    TapGestureTriggerAction(ViewID view, CoordPoint point) : mView(view), mPoint(point) {}
    void PerformAction(Quarn::OVWindowModel&) override {
        auto* view = dynamic_cast<TopLevelViewWin32*>(IView::ViewByIDIfExists(mView));
        CTopLevelView* host = view ? dynamic_cast<CTopLevelView*>(view->GetOwnerWindow()) : nullptr;
        // The view, its host or the native window may be gone by now; the tap is then dropped.
        if (!host || !host->GetSafeHwnd()) return;
        const ScreenDpiCache& dpi = ScreenDpiCache::GetShared();
        // The way back from 96 per inch to device pixels: 100 at 144 dots per inch is 150.
        const int x = ::MulDiv(int(double(mPoint.x)), dpi.dpiX, 96);
        const int y = ::MulDiv(int(double(mPoint.y)), dpi.dpiY, 96);
        const LPARAM at = LPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
        ::SendMessageW(host->GetSafeHwnd(), WM_LBUTTONDOWN, 0, at);
        ::SendMessageW(host->GetSafeHwnd(), WM_LBUTTONUP, 0, at);
    }

private:
    ViewID mView;
    CoordPoint mPoint;
};

} // namespace

LRESULT CTopLevelView::OnGestureMessage(WPARAM, LPARAM gesture) {
    const auto handle = reinterpret_cast<HGESTUREINFO>(gesture);
    GESTUREINFO info;
    // The information handle is closed on both ways out, whether or not the gesture could be read.
    if (!mView || !::GetGestureInfo(handle, &info)) {
        ::CloseGestureInfoHandle(handle);
        return 0;
    }
    ::CloseGestureInfoHandle(handle);
    POINT pixel{info.ptsLocation.x, info.ptsLocation.y};
    ::ScreenToClient(m_hWnd, &pixel);
    const ScreenDpiCache& dpi = ScreenDpiCache::GetShared();
    const CoordPoint at{double(::MulDiv(pixel.x, 96, dpi.dpiX)), double(::MulDiv(pixel.y, 96, dpi.dpiY))};
    const double now = double(uint32_t(::GetTickCount()));
    GestureState& g = sGesture;
    // Steps and ends belong to the host that saw the begin. A begin claims the gesture, and a
    // two-finger tap stands on its own.
    if (info.dwID != GID_BEGIN && info.dwID != GID_TWOFINGERTAP && g.host != m_hWnd) return 0;
    // The step since the last point has to be worked out before last is overwritten. With start
    // 100, last 110 and a new x of 125, fromStartX is 25 and fromLastX is 15.
    const auto moveTo = [&g](CoordPoint location) {
        g.fromStartX = int32_t(double(location.x) - double(g.start.x));
        g.fromStartY = int32_t(double(location.y) - double(g.start.y));
        g.fromLastX = int32_t(double(location.x) - double(g.last.x));
        g.fromLastY = int32_t(double(location.y) - double(g.last.y));
        g.last = location;
    };
    switch (info.dwID) {
    case GID_BEGIN:
        g.host = m_hWnd;
        g.zoomStarted = false;
        // Remains for all the steps in between, so a pan's moves are reported with this phase
        // until the end comes.
        g.phase = kBeginPhase;
        g.start = g.last = at;
        g.fromStartX = g.fromStartY = g.fromLastX = g.fromLastY = 0;
        g.kind = 0;
        break;
    case GID_END:
        g.phase = kEndPhase;
        // A zoom that began with its fingers together measures nothing.
        if (g.lastId == GID_ZOOM && g.initialDistance > 0) {
            if (double(g.currentDistance) > double(g.initialDistance) * kSpreadFactor)
                g.kind = kSpread;
            else if (double(g.currentDistance) < double(g.initialDistance) * kPinchFactor)
                g.kind = kPinch;
            g.zoomStarted = false;
        }
        // The end carries only what moved since the last step: the steps
        // before it were told their own moves already.
        moveTo(at);
        g.lastId = 0;
        g.zoomStarted = false;
        break;
    case GID_ZOOM:
        if (!g.zoomStarted) {
            g.initialDistance = info.ullArguments;
            g.zoomStarted = true;
        }
        g.currentDistance = info.ullArguments;
        g.lastId = GID_ZOOM;
        break;
    case GID_PAN:
        moveTo(at);
        g.lastId = GID_PAN;
        // The larger distance from the start decides: 30 across and 10 down is a swipe to the
        // right, -30 across one to the left. Equal distances count as a vertical pan. The kind may
        // still change with a later step.
        if (std::abs(g.fromStartX) > std::abs(g.fromStartY))
            g.kind = g.fromStartX > 0 ? kSwipeRight : kSwipeLeft;
        else
            g.kind = kVerticalPan;
        break;
    case GID_TWOFINGERTAP:
        // The tap goes to the script trigger and leaves the gesture state untouched.
        RunTapTrigger(at);
        return 0;
    default:
        return 0;
    }
    // A begin is never told (it has no kind yet); a pinch or spread only at its end.
    if (g.kind != 0 && g.phase != 0)
        EventSystem::SystemEventRelativeToView_Gesture(mView.get(), g.start, now, g.kind, g.phase,
                                                       {double(g.fromLastX), double(g.fromLastY)},
                                                       GetModifierFlags());
    return 0;
}

void CTopLevelView::RunTapTrigger(CoordPoint at) {
    Quarn::OVWindowModel* model = mView ? mView->GetWindowModel() : nullptr;
    const Quarn::OVLayout* layout = model ? model->GetLayout() : nullptr;
    // The flag keeps a second tap from starting the trigger again while its script runs. Without a
    // layout or a script on the trigger, nothing happens.
    if (!layout || model->HasTriggerFlag(kTapTriggerRunning) || !layout->GetScriptTrigger(kTapTrigger)) return;
    model->SetTriggerFlags(kTapTriggerRunning);
    const Quarn::DBError result = model->CallScriptTrigger(kTapTrigger, kTapTriggerRunning);
    model->ClearTriggerFlags(kTapTriggerRunning);
    Quarn::ScriptRuntimeBase* runtime = model->GetScriptRuntime();
    // A tap whose script could not run is dropped; one whose script ran is done
    // again now that the script is over.
    if (result.IsError() || !runtime) return;
    runtime->CaptureTriggerAction(std::make_unique<TapGestureTriggerAction>(mView->ID(), at), false);
    // If a script is still running, the captured action stays with the runtime; otherwise it is
    // performed right away.
    if (!runtime->IsRunning()) runtime->PerformCapturedActions(*model);
}

uint32_t CTopLevelView::MapDragActionToDropEffect(uint32_t action) {
    return MapBits(action, kDropEffects);
}

uint32_t CTopLevelView::DragModifiersFromKeyState(uint32_t keyState) {
    return MapBits(keyState, kDragModifiers);
}

int32_t CTopLevelView::DragTargetCallback(int32_t kind, void* dataObject, void* context, DWORD keyState,
                                          DWORD* effect) {
    // Cleared before anything else, so a refusal on any path reports no effect.
    if (effect) *effect = 0;
    auto* host = static_cast<CTopLevelView*>(context);
    if (!host) return 0;
    switch (kind) {
    case kXDragEnter:
        return host->OnDragEnter(dataObject, keyState, effect);
    case kXDragOver:
        return host->OnDragOver(keyState, effect);
    case kXDragLeave:
        return host->OnDragLeave(effect);
    case kXDrop:
        return host->OnDrop(keyState, effect);
    }
    return 0;
}

IView* CTopLevelView::FindDropTargetView(POINT screen, bool hook, CoordPoint& local) {
    if (!mView) return nullptr;
    ::ScreenToClient(m_hWnd, &screen);
    const CoordPoint point{double(DeviceToLogicalX(screen.x)), double(DeviceToLogicalY(screen.y))};
    // Lets the root follow the drag before the target is looked up. Moves ask for this, the enter
    // does not.
    if (hook) mView->TrackDragPoint(point);
    IView* view = mView->GetViewForDropAtPoint(point);
    // Written only when a view was found; the caller's point keeps its value otherwise.
    if (view) local = mView->ConvertPointToView(point, view);
    return view;
}

void CTopLevelView::UpdateDragLocation(const DWORD* keyState, IView* view) {
    if (!mDrag || !mView) return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    CoordPoint point{double(DeviceToLogicalX(cursor.x)), double(DeviceToLogicalY(cursor.y))};
    Quarn::OVWindowModel* model = mView->GetWindowModel();
    // Views get the location in their own coordinates, except in layout mode, where it stays in
    // those of the window.
    if (view && !(model && model->GetUserMode() == kLayoutMode))
        point = mView->ConvertPointToView(point, view);
    mDrag->SetMouseLocation(point);
    // A leave passes no key state, and the drag then keeps its last modifiers.
    if (keyState) mDrag->SetDragModifiers(DragModifiersFromKeyState(*keyState));
}

int32_t CTopLevelView::OnDragEnter(void* dataObject, DWORD keyState, DWORD* effect) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CoordPoint local;
    IView* view = FindDropTargetView(cursor, false, local);
    DragSystem::SetCurrentDropTarget(view);
    // Gives up a drag left from an earlier enter before mDrag is set anew.
    ForgetDrag();
    // A drag that began inside the program is used as it is, so the views meet the same object its
    // source made. Data from outside gets a new drag around it.
    mDrag = XDrag::GetTrackedInternalDrag() ? XDrag::GetTrackedInternalDrag()
                                            : XDrag::NewDragForDataObject(m_hWnd, dataObject);
    // On refusal the target and the drag stay set, so a later move can still be accepted.
    if (!view || IsInputBlocked(false) || !view->CanBeDragTarget(mDrag)) return 0;
    UpdateDragLocation(&keyState, view);
    view->OnDragTargetEntered(mDrag);
    if (effect) *effect = MapDragActionToDropEffect(mDrag->GetDragAction());
    return 1;
}

int32_t CTopLevelView::OnDragOver(DWORD keyState, DWORD* effect) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CoordPoint local;
    IView* view = FindDropTargetView(cursor, true, local);
    IView* previous = DragSystem::GetCurrentDropTarget();
    // The view being left is told in its own coordinates, so the location is set for it before its
    // exit and set again for the new view further down.
    UpdateDragLocation(&keyState, previous);
    const bool changed = view != previous;
    if (changed) {
        DragSystem::SetCurrentDropTarget(view);
        if (previous && previous->CanBeDragTarget(mDrag)) previous->OnDragTargetExited(mDrag);
    }
    if (!view || !mDrag || IsInputBlocked(false)) return 0;
    XDragRef* current = XDrag::GetCurrentDrag();
    // The drag is made the current one just while the view is asked, and the previous one is put
    // back.
    XDrag::SetCurrentDrag(mDrag);
    const bool accepts = view->CanBeDragTarget(mDrag);
    XDrag::SetCurrentDrag(current);
    if (!accepts) return 0;
    UpdateDragLocation(&keyState, view);
    // An enter is sent when the view under the pointer has changed; an update follows in either
    // case.
    if (changed) view->OnDragTargetEntered(mDrag);
    view->OnDragTargetUpdated(mDrag);
    if (effect) *effect = MapDragActionToDropEffect(mDrag->GetDragAction());
    return 1;
}

int32_t CTopLevelView::OnDragLeave(DWORD* effect) {
    IView* previous = DragSystem::GetCurrentDropTarget();
    // Cleared before the view is told, so that code running in its exit finds no current target.
    DragSystem::SetCurrentDropTarget(nullptr);
    int32_t result = 0;
    if (previous && mDrag && previous->CanBeDragTarget(mDrag)) {
        UpdateDragLocation(nullptr, previous);
        previous->OnDragTargetExited(mDrag);
        if (effect) *effect = MapDragActionToDropEffect(mDrag->GetDragAction());
        // 1 means that a view which accepted the drag was told of the exit.
        result = 1;
    }
    ForgetDrag();
    return result;
}

int32_t CTopLevelView::OnDrop(DWORD keyState, DWORD* effect) {
    // The id is taken before the drop, because afterwards the pointer may no longer be valid and
    // the view has to be looked up again.
    const ViewID targetID = DragSystem::GetCurrentDropTargetID();
    IView* target = DragSystem::GetCurrentDropTarget();
    if (!target) {
        DragSystem::SetCurrentDropTarget(nullptr);
        ForgetDrag();
        return 0;
    }
    int32_t result = 0;
    if (mDrag && target->CanBeDragTarget(mDrag)) {
        UpdateDragLocation(&keyState, target);
        // The view may go away while it takes the drop.
        const bool dropped = target->OnDragTargetDrop(mDrag);
        // A view that turns the drop down gives effect 0, though the result is still 1 because it
        // was asked.
        if (effect) *effect = dropped ? MapDragActionToDropEffect(mDrag->GetDragAction()) : 0;
        if (IView* still = IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(targetID))
            still->OnDragTargetExited(mDrag);
        result = 1;
    }
    DragSystem::SetCurrentDropTarget(nullptr);
    ForgetDrag();
    return result;
}

void CTopLevelView::ForgetDrag() {
    // A tracked internal drag belongs to the code that started it, so it is let go but not
    // disposed of. Calling this twice does no harm, as mDrag is null after the first time.
    if (mDrag && mDrag != XDrag::GetTrackedInternalDrag()) XDrag::DisposeDrag(mDrag);
    mDrag = nullptr;
}

LRESULT CTopLevelView::HandleKeyboardMessage(UINT message, WPARAM value, LPARAM lParam) {
    const bool system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    // Without a view, the system keys are swallowed and the other keys get the default handling.
    if (!mView) return system ? 0 : Default();
    // The view keeps itself alive through the translation, which may close the window.
    const std::shared_ptr<TopLevelViewWin32> view = mView;
    view->TranslateKeyboardMessage(message, value, lParam);
    // The context-menu key is the frame's once it is released.
    if (message == WM_KEYUP && value == WPARAM(VK_APPS) && m_hWnd)
        if (auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
            frame->OnKeyUpMessage(value, lParam);
    return 0;
}

void CTopLevelView::NoteFrameFocusChange(bool gained, HWND other) {
    const HWND frame = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    // Focus that moves between the frame and its children stays in the same document window, so
    // the views are told of no change. A null other window counts as a real change.
    if (other && frame && (other == frame || ::IsChild(frame, other))) return;
    if (gained)
        OnKeyboardFocusRestored();
    else
        OnKeyboardFocusLost();
}

LRESULT CTopLevelView::PassToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message goes on to a parent that is a document frame; with any other parent, the default
    // handling takes it.
    if (const HWND frame = ::GetParent(m_hWnd); dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(frame)))
        return ::SendMessageW(frame, message, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

namespace {

// The result an input method committed, read through the window's input context.
Quarn::unistring CommittedText(HWND window) {
    const HIMC context = ::ImmGetContext(window);
    if (!context) return {};
    // Asked without a buffer, the call returns the size in bytes. A negative value is an error and
    // ends as empty text, while 6 bytes make 3 UTF-16 units.
    const LONG bytes = ::ImmGetCompositionStringW(context, DWORD(GCS_RESULTSTR), nullptr, 0);
    std::u16string text(bytes > 0 ? size_t(bytes) / sizeof(char16_t) : 0, u'\0');
    if (!text.empty()) ::ImmGetCompositionStringW(context, DWORD(GCS_RESULTSTR), text.data(), DWORD(bytes));
    ::ImmReleaseContext(window, context);
    return Quarn::unistring(text);
}

} // namespace

bool CTopLevelView::HandleImeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    TopLevelViewWin32* view = mView.get();
    if (!view) return false;
    // The view system has no keyboard capture of its own: the root takes the input method.
    IView* target = view;
    switch (message) {
    case WM_IME_STARTCOMPOSITION:
        // Decided once at the start and used again at the end, so both messages are answered alike
        // even if the editing state changes in between.
        mImeNotInline = !(target->TextEditingIsAvailable() && target->WillDisplayTextInputCandidates());
        target->OnIMECompositionStart();
        // With no text to edit the input method shows the composition where it likes.
        if (!target->TextEditingIsAvailable() && mImeContext) mImeContext->SetCompositionWindowDefault();
        return !mImeNotInline;
    case WM_INPUTLANGCHANGE:
        if (mImeContext) mImeContext->OnInputLanguageChanged(m_hWnd, BYTE(wParam), HKL(lParam));
        // The input context takes note, but the message is still reported as not handled. The
        // candidate window messages below do the same.
        return false;
    case WM_IME_ENDCOMPOSITION:
        (void)target->OnIMECompositionEnd();
        return !mImeNotInline;
    case WM_IME_NOTIFY:
        if (wParam == IMN_OPENCANDIDATE) {
            target->OnPositionableIMECandidateWindowOpen(int32_t(lParam));
            mImeCandidateOpen = true;
        } else if (wParam == IMN_CLOSECANDIDATE) {
            (void)target->OnPositionableIMECandidateWindowClose();
            mImeCandidateOpen = false;
        }
        return false;
    case WM_IME_COMPOSITION:
        // The one case that leaves the switch: the rest of the function deals with composition
        // messages alone.
        if (mImeContext) mImeContext->NoteCompositionString(lParam);
        break;
    default:
        return false;
    }
    const bool result = (lParam & GCS_RESULTSTR) != 0;
    const bool editsText = target->TextEditingIsAvailable();
    const bool inline_ = editsText && target->WillDisplayTextInputCandidates();
    if (inline_ && (lParam & (GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE))) {
        // The view draws the composition itself: the result, when there is
        // one, first, then the composition that follows it.
        bool handled = false;
        // The committed text goes in first, since the new composition stands after it.
        if (result) handled = DispatchCommittedText(wParam, lParam);
        // ShowComposition has to be the left operand: with the two swapped, a successful commit
        // would skip it and the new composition would not be drawn.
        return ShowComposition() || handled;
    }
    if (editsText && !inline_ && (lParam & (GCS_COMPSTR | GCS_COMPATTR)))
        target->ShouldRepositionIMECompositionWindows();
    if (!result) return false;
    // A result that came out empty is still reported as handled while text is being edited.
    if (!DispatchCommittedText(wParam, lParam)) return editsText;
    return true;
}

bool CTopLevelView::ShowComposition() {
    TopLevelViewWin32* view = mView.get();
    const HIMC context = ::ImmGetContext(m_hWnd);
    if (!view || !context) return false;
    const LONG bytes = ::ImmGetCompositionStringW(context, DWORD(GCS_COMPSTR), nullptr, 0);
    const LONG attributeCount = ::ImmGetCompositionStringW(context, DWORD(GCS_COMPATTR), nullptr, 0);
    TextComposition composition;
    std::u16string text(bytes > 0 ? size_t(bytes) / sizeof(char16_t) : 0, u'\0');
    if (!text.empty()) ::ImmGetCompositionStringW(context, DWORD(GCS_COMPSTR), text.data(), DWORD(bytes));
    // For the cursor position the return value is the answer itself and no buffer is filled.
    const LONG cursor = ::ImmGetCompositionStringW(context, DWORD(GCS_CURSORPOS), nullptr, 0);
    ::ImmReleaseContext(m_hWnd, context);
    // A composition without attributes was not read; an empty one (the
    // user took back every character) takes the shown composition out.
    if (bytes < 0 || (attributeCount <= 0 && !text.empty())) return false;
    composition.text = Quarn::unistring(text);
    // A position that is negative or past the end puts the cursor at the end: 5 in a text of 3
    // units becomes 3.
    composition.cursor = cursor >= 0 && size_t(cursor) <= text.size() ? int32_t(cursor) : int32_t(text.size());
    composition.hasStyleBuffer = attributeCount > 0;
    EventSystem::SystemEventRelativeToView_SetMarkedText(view, double(::GetTickCount()), composition);
    return true;
}

bool CTopLevelView::DispatchCommittedText(WPARAM wParam, LPARAM lParam) {
    TopLevelViewWin32* view = mView.get();
    if (!view) return false;
    const Quarn::unistring text = CommittedText(m_hWnd);
    // Tested before the event is allocated, so nothing is created for an empty commit.
    if (text.empty()) return false;
    const std::string utf8 = text.ToUTF8();
    // The event is made on the heap and handed over together with the function that destroys it,
    // so it is not deleted here.
    auto* event = new EmulatedOVKeyDownEvent(WM_IME_COMPOSITION, wParam, lParam, text, view->GetLastVirtualKey(),
                                             GetModifierFlags(), true);
    EventSystem::SystemEventRelativeToView_TextInsertion(view, utf8.c_str(), 0, true, event,
                                                         &CWinKeyDownEvent::DestroyInstanceFromVoidPointer, true, 0,
                                                         -1);
    return true;
}

void CTopLevelView::ForceCompletionOfIMEComposition() {
    if (!mImeContext) return;
    mImeContext->CompleteComposition();
    // The composition is finished first and its default placement cleared after it. The cancel
    // below keeps the same order.
    mImeContext->ClearDefaultPlacement();
}

void CTopLevelView::ForceCancelOfIMEComposition() {
    if (!mImeContext) return;
    mImeContext->CancelComposition();
    mImeContext->ClearDefaultPlacement();
}

bool CTopLevelView::IsIMEComposingString() const {
    return mImeContext && mImeContext->HasComposition();
}

void CTopLevelView::ResetIMEState() {
    if (mImeContext) (void)mImeContext->ResetState();
}

bool CTopLevelView::OnImeSetContext(WPARAM active, LPARAM& options) {
    if (active != 1 || !mView) return false;
    // A view that draws the composition itself has the system's composition window switched off;
    // for others it is switched on. The change is made in the caller's options, and the return
    // value is false in every case.
    if (mView->WillDisplayTextInputCandidates())
        options &= ~ISC_SHOWUICOMPOSITIONWINDOW;
    else
        options |= ISC_SHOWUICOMPOSITIONWINDOW;
    return false;
}

// Scroll bars

namespace {

// Null when there is no view, the window is of another kind or it has no scroller. The scroll
// functions below pass that on as nothing to do.
ScrollerViewController* ScrollerOf(TopLevelViewWin32* view) {
    auto* window = dynamic_cast<OVDocWindow*>(view ? view->GetWindowModel() : nullptr);
    return window ? window->GetScrollerViewController() : nullptr;
}

} // namespace

void CTopLevelView::UpdateScrollBars() {
    ScrollerViewController* scroller = ScrollerOf(mView.get());
    const ScrollView* scrollView = scroller ? scroller->GetScrollView() : nullptr;
    if (!scrollView) return;
    const Quarn::CoordRect document = scrollView->GetDocumentBounds();
    const Quarn::CoordRect shown = scrollView->GetVisibleDocumentRect();
    const Quarn::CoordPoint position = scrollView->GetCurScrollPos();
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = int(std::floor(document.y));
    // A scroll bar's maximum is inclusive, hence the 1 taken off: a document from 0 to 1000 has
    // the range 0 to 999, and with a page of 300 the thumb stops at 700. An empty document keeps
    // the maximum from falling below the minimum.
    info.nMax = std::max(info.nMin, int(std::ceil(document.Bottom())) - 1);
    info.nPage = UINT(std::max(0.0, std::floor(shown.height)));
    info.nPos = int(std::lround(position.y));
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    // The same structure serves the horizontal bar, so all four values have to be set again.
    info.nMin = int(std::floor(document.x));
    info.nMax = std::max(info.nMin, int(std::ceil(document.Right())) - 1);
    info.nPage = UINT(std::max(0.0, std::floor(shown.width)));
    info.nPos = int(std::lround(position.x));
    ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
}

LRESULT CTopLevelView::OnNcLButtonDown(WPARAM hit, LPARAM point) {
    if (hit == HTVSCROLL || hit == HTHSCROLL) {
        ScrollerViewController* scroller = ScrollerOf(mView.get());
        // A window that may not scroll now keeps its thumb where it is.
        if (!scroller || !scroller->CanScroll()) return 0;
        // Brought up to date before the default handling starts the drag, so that the thumb begins
        // where the view stands.
        UpdateScrollBars();
    }
    return DefWindowProc(WM_NCLBUTTONDOWN, hit, point);
}

LRESULT CTopLevelView::HandleScrollBar(int bar, WPARAM request) {
    ScrollerViewController* scroller = ScrollerOf(mView.get());
    ScrollView* scrollView = scroller ? scroller->GetScrollView() : nullptr;
    if (!scrollView) return 0;
    const WORD code = WORD(request & 0xFFFF);
    if (code == SB_ENDSCROLL) {
        // The drag is over: what waited for it (the rows of a list) is done now.
        if (scrollView->IsScrollingInteractively()) {
            // Switched off before the controller is told, so that it no longer sees a drag in
            // progress.
            scrollView->SetScrollingInteractively(false);
            scroller->ScrollPositionChanged();
        }
        return 0;
    }
    // The arrow and page codes end here without scrolling.
    if (code != SB_THUMBTRACK && code != SB_THUMBPOSITION) return 0;
    // The 16-bit position of the message cannot hold a long list's: past
    // that the scroll bar's track position holds it whole.
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_TRACKPOS;
    // With a range up to 70000 and the thumb at 66000, the message could carry just 464, so the
    // bar's own position is used. Up to 65535, or when the bar cannot be read, the message's value
    // serves.
    if (!::GetScrollInfo(m_hWnd, bar, &info) || info.nMax <= 0xFFFF) info.nTrackPos = int(uint16_t(request >> 16));
    // Set before the scroll, so that the work that can wait is put off until SB_ENDSCROLL.
    if (code == SB_THUMBTRACK) scrollView->SetScrollingInteractively(true);
    scroller->DidScrollByUser();
    // Starts from the current position so that the other axis keeps its place.
    Quarn::CoordPoint position = scrollView->GetCurScrollPos();
    (bar == SB_VERT ? position.y : position.x) = info.nTrackPos;
    scrollView->ScrollTo(position);
    // When the thumb is let go, the bar is given its final position; during the drag it is left to
    // follow the pointer.
    if (code == SB_THUMBPOSITION) {
        info.fMask = SIF_POS;
        info.nPos = info.nTrackPos;
        ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
    }
    return 0;
}
