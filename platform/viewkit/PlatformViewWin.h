#pragma once

#include "viewkit/CVComposite.h"

class CWnd;
struct HWND__;

/// The root of a view tree shown in a window of the window system. It is a
/// window root, takes the window's client area as its frame (client pixels
/// divided by its backing scale factor), and hands every area that needs
/// redrawing to the window's update rectangle (InvalidateRect), rounded out to
/// whole pixels. Input is not translated here; the window's host does that.
class PlatformViewWin : public CVComposite {
public:
    explicit PlatformViewWin(HWND__* window);
    explicit PlatformViewWin(CWnd* window);

    HWND__* GetHWND() const { return mWindow; }
    /// The framework's window object of the window; none.
    CWnd* GetCWnd() const;
    /// Takes the window's client size again, after the window or the scale changed.
    void SizeToWindow();

protected:
    void DirtyRectGrew(const Quarn::CoordRect& area) override;

private:
    HWND__* mWindow{nullptr};
};
