// Apart from the rest of the display layer, in a namespace of its own: Xlib
// names a type Display, as the display layer names its namespace.

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

void (*sLost)() = nullptr;

#ifdef GDK_WINDOWING_X11
// GTK's own handler ends the process on the spot, leaving the program's files
// as they were mid-write; this one only reports it.
int OnIOError(Display*) {
    if (sLost) sLost();
    return 0;
}

// Xlib would exit after the handler; the program ends itself instead, and
// Xlib's calls on the broken connection return at once from now on.
void OnIOErrorExit(Display*, void*) {
    if (sLost) sLost();
}
#endif

} // namespace

namespace DisplayConnection {

void Watch(GdkDisplay* display, void (*lost)()) {
    sLost = lost;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(OnIOError);
        XSetIOErrorExitHandler(gdk_x11_display_get_xdisplay(display), OnIOErrorExit, nullptr);
    }
#else
    (void)display;
#endif
}

} // namespace DisplayConnection
