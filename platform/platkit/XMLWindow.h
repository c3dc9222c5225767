#pragma once

// Platkit's face of the window list. Every window that Platkit knows carries a
// kind (set with SetWindowKind; 0 is a window Platkit does not list), and the
// list runs front to back: top-level windows in z-order, each followed by the
// listed windows inside it (an MDI frame's document windows in their z-order).

#include "basekit/unistring.h"
#include "win/WinHost.h"
#include "win/WinUser.h"

#include <cstdint>
#include <functional>
#include <vector>

struct CRuntimeClass;

/// The record Platkit keeps of a window. The window owns it, so it ends with the window.
class XMLWindow : public Win::WindowRecord {
public:
    static constexpr int kDocumentKind = 10;
    /// Kinds that are never the front window (floating palettes and the like).
    static constexpr int kFloatingKind = 11;
    static constexpr int kUtilityKind = 12;
    /// Windows that belong to a file (their reference constant is its file user).
    static constexpr int kFirstFileWindowKind = 20011;
    static constexpr int kLastFileWindowKind = 20014;

    /// Registers the document window class under `className` (the framework's
    /// window procedure) and remembers the frame class that document windows use.
    /// False when the class cannot be registered.
    static bool InitWindows(const Quarn::unistring& className, const CRuntimeClass* frameClass);
    static const Quarn::unistring& GetDocumentClassName();
    static const CRuntimeClass* GetDocumentFrameClass();

    /// The record of a live window, made when first asked for; none for a null
    /// handle or a dead window. The record ends with its window: a holder lets go
    /// of it before the window is destroyed.
    static XMLWindow* GetWindowPtr(HWND window);
    /// How many records exist: one for each live window that was asked about.
    static size_t GetRecordCount();
    /// Every listed window (kind not 0), front to back.
    static std::vector<XMLWindow*> GetWindowList();
    /// The first listed window, front to back, that passes the test; none
    /// when none does. The walk stops there, so that asking for a window near
    /// the front costs the same however many windows are open.
    static XMLWindow* FindListed(const std::function<bool(XMLWindow&)>& test);
    /// The first listed window that may be the front window (not kind 11 or 12),
    /// hidden or not; none for an empty list.
    static XMLWindow* FrontWindow();
    /// The listed window that holds the keyboard focus or contains it; else FrontWindow.
    static XMLWindow* FrontWindowFocus();
    /// The main frame's active MDI child; none without one.
    static HWND GetHMDIActive();

    /// Makes a document window: a frame of the class given to InitWindows, made
    /// by dynamic creation as an MDI child of `parent` (none: the main frame),
    /// at `rect` (pixels of the MDI client), shown only when `visible`. Its record
    /// is of the document kind with `refCon`, set before the frame's own creation
    /// runs, so the frame finds its owner from its first message on; `styles` are
    /// the owner's window styles, which the frame reads while it is created, and
    /// `type` the kind of frame the owner asked for. `flag` is passed through for
    /// the frame class; the document frame takes none. None when the class or
    /// the main frame is missing or the frame could not be made.
    static XMLWindow* NewWindow(const RECT& rect, const Quarn::unistring& title, bool visible, int type,
                                XMLWindow* parent, int32_t flag, void* refCon, uint32_t styles);
    static bool IsFileWindowKind(int kind) {
        return kind >= kFirstFileWindowKind && kind <= kLastFileWindowKind;
    }

    HWND GetHWND() const { return mWindow; }
    int GetWindowKind() const;
    bool SetWindowKind(int kind);
    void* GetRefCon() const { return mRefCon; }
    void SetRefCon(void* refCon) { mRefCon = refCon; }
    bool GetVisible() const;
    /// Shows the window without activating it.
    void ShowWindow();
    void HideWindow();
    /// Puts the window behind every sibling (behind = none) or just behind `behind`.
    void SendBehind(XMLWindow* behind);
    /// Shows the window and brings it to the front: an MDI child becomes the
    /// active one, a top-level window the active and foreground window.
    void SelectWindow();
    /// Takes the window off the window list: hidden and of kind 0. The window
    /// itself ends with its owner's destruction of it.
    void CloseWindow();
    /// What the window is drawn into: the window itself (there is no port apart).
    HWND GetWindowPort() const { return mWindow; }
    /// The kind of frame NewWindow was asked for; 0 for other windows.
    int GetWindowType() const { return mType; }
    void SetWindowType(int type) { mType = type; }
    /// Nothing is drawn here, so a moved window has no region to bring up to date.
    void MoveUpdateRgn() {}

    explicit XMLWindow(HWND window);
    ~XMLWindow() override;
    XMLWindow(const XMLWindow&) = delete;
    XMLWindow& operator=(const XMLWindow&) = delete;

private:
    HWND mWindow{nullptr};
    void* mRefCon{nullptr};
    int mType{0};
};

/// The iteration of the window list, front to back.
using XNWindowList = std::vector<XMLWindow*>;
inline XNWindowList::const_iterator XNWindowListBegin(const XNWindowList& list) {
    return list.begin();
}
inline XNWindowList::const_iterator XNWindowListEnd(const XNWindowList& list) {
    return list.end();
}
