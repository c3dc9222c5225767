#pragma once

#include "AppFixture.h"

#include "basekit/Coord.h"

class ActiveObject;
class IView;
class LayoutObjectView;
class OVDocWindow;
class TopLevelViewWin32;

namespace Quarn {
class LayoutObject;
}

/// The tab key's virtual key, as the user's queued input presses it.
constexpr uint32_t kTabKey = 0x09;

/// The program running on the bundled solution, seen as its user sees it: the
/// front document window, its entry, its fields and their views, and the
/// user's queued input played through the program's own message loop.
class EntryFixture : public AppFixture {
protected:
    OVDocWindow* Window() const;
    ActiveObject& Active() const;
    TopLevelViewWin32* Top() const;
    /// The layout's view in the window.
    IView* LayoutRoot() const;
    /// The field object of the window's layout that shows the named field; a
    /// failure when there is none.
    const Quarn::LayoutObject* Field(const char16_t* name) const;
    /// The value the current record holds in the field, read by entering it.
    Quarn::unistring ValueOf(const char16_t* name) const;
    /// The view that shows the field below `root`.
    static LayoutObjectView* ViewOf(IView& root, const Quarn::LayoutObject& field);
    /// The middle of the view in the window's picture; (-1, -1) without a view.
    Quarn::CoordPoint CentreOf(const IView* view) const;
    /// The middle of the field's view in the layout.
    Quarn::CoordPoint CentreOf(const Quarn::LayoutObject& field) const;
    /// The window's render passes, until no redraw is scheduled.
    void Render() const;
    /// The user sees the whole window.
    void ShowWindow() const;
    /// The program's loop runs until the user has done everything queued.
    static void PlayUser();
};
