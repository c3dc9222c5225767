#pragma once

// Platkit's face of the window list. Every window that Platkit knows carries a
// kind (set with SetWindowKind; 0 is a window Platkit does not list), and the
// list runs front to back: top-level windows in z-order, each followed by the
// listed windows inside it (an MDI frame's document windows in their z-order).

#include "basekit/unistring.h"
#include "win/WinUser.h"

#include <vector>

struct CRuntimeClass;

class XMLWindow {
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

    /// The record of a live window; none for a null handle or a dead window.
    /// Records stay for the whole run (handles are never reused), so a record held
    /// across its window's end stays safe to ask: its kind is then 0, it is hidden.
    static XMLWindow* GetWindowPtr(HWND window);
    /// Every listed window (kind not 0), front to back.
    static std::vector<XMLWindow*> GetWindowList();
    /// The first listed window that may be the front window (not kind 11 or 12),
    /// hidden or not; none for an empty list.
    static XMLWindow* FrontWindow();
    /// The listed window that holds the keyboard focus or contains it; else FrontWindow.
    static XMLWindow* FrontWindowFocus();
    /// The main frame's active MDI child; none without one.
    static HWND GetHMDIActive();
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
    /// Nothing is drawn here, so a moved window has no region to bring up to date.
    void MoveUpdateRgn() {}

    explicit XMLWindow(HWND window) : mWindow(window) {}

private:
    HWND mWindow{nullptr};
    void* mRefCon{nullptr};
};

/// The iteration of the window list, front to back.
using XNWindowList = std::vector<XMLWindow*>;
inline XNWindowList::const_iterator XNWindowListBegin(const XNWindowList& list) {
    return list.begin();
}
inline XNWindowList::const_iterator XNWindowListEnd(const XNWindowList& list) {
    return list.end();
}
