#pragma once

// The window system's dialogs as desktop dialogs. A dialog stays what it is
// headless, a "#32770" window whose items are its children, each keeping its
// own state; its desktop face is a GTK window that shows those items and
// follows their state, and that turns what a person does into the messages the
// items send, so that no dialog's code knows which front it runs in.
//
// Internal to the display layer, which alone sees GTK.

#include "win/WinUser.h"

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>

namespace Display {

/// A window-system bitmap (a DIB section of premultiplied 32-bit pixels, the
/// toolkit's own image format) as a cairo surface the caller owns; null for
/// anything else.
cairo_surface_t* SurfaceOfBitmap(intptr_t bitmap);

/// How a face hands the program its input: queued for the window, delivered
/// when the program next waits, in order with the rest of the desktop's input.
using QueueInput = std::function<void(HWND target, UINT message, WPARAM wParam, LPARAM lParam)>;

class DialogFaces {
public:
    explicit DialogFaces(QueueInput queue);
    ~DialogFaces();

    /// Shows the dialog modal to `parent` (none: on its own): as an alert
    /// with that icon kind (0 stop, 1 note, 2 caution), or, for -1, laid out
    /// from its items.
    /// A palette (`palette` true) holds nothing back: it stands beside its
    /// parent's right edge, above it, and the parent goes on taking input.
    bool Show(HWND dialog, GtkWindow* parent, int alertKind, bool palette = false);
    /// The dialog's window went: its face goes with it. `destroy` false when
    /// the desktop itself is gone and nothing may be asked of it.
    void Gone(HWND dialog, bool destroy = true);
    /// Brings every face up to date with its items' state.
    void Sync();
    /// The desktop window of a dialog shown, null for another.
    GtkWindow* WindowOf(HWND dialog) const;

    struct Face;

private:
    QueueInput mQueue;
    std::map<HWND, std::unique_ptr<Face>> mFaces;
};

} // namespace Display
