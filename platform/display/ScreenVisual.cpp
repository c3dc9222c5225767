/*
 * Picks the X server's default visual on an X11 screen, and GDK's system visual on other screens
 * or when the lookup finds none.
 */
#include "display/ScreenVisual.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace DisplayVisual {

GdkVisual* ScreenVisual(GdkScreen* screen) {
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_SCREEN(screen)) {
        Screen* xScreen = gdk_x11_screen_get_xscreen(screen);
        if (GdkVisual* visual = gdk_x11_screen_lookup_visual(screen, XVisualIDFromVisual(DefaultVisualOfScreen(xScreen))))
            return visual;
    }
#endif
    return gdk_screen_get_system_visual(screen);
}

} // namespace DisplayVisual
