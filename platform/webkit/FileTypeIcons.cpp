#include "webkit/FileTypeIcons.h"

#include <gdk/gdk.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

namespace Browser {

namespace {

/// The desktop's own theme when the toolkit is open on a display; else the
/// theme the toolkit falls back on, read from the icon folders alone.
GtkIconTheme* IconTheme() {
    if (gdk_screen_get_default()) return gtk_icon_theme_get_default();
    static GtkIconTheme* detached = gtk_icon_theme_new();
    return detached;
}

} // namespace

bool FileTypeIconPNG(const std::string& extension, int32_t pixels, std::vector<uint8_t>& png) {
    png.clear();
    if (pixels <= 0 || pixels > 1024) return false;
    // The type is guessed from the name alone: the file itself is never read.
    const std::string name = extension.empty() ? std::string("file") : "file." + extension;
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
    GIcon* icon = type ? g_content_type_get_icon(type) : nullptr;
    g_free(type);
    GtkIconInfo* info = nullptr;
    if (icon) {
        info = gtk_icon_theme_lookup_by_gicon(IconTheme(), icon, pixels, GTK_ICON_LOOKUP_FORCE_SIZE);
        g_object_unref(icon);
    }
    if (!info)
        info = gtk_icon_theme_lookup_icon(IconTheme(), "application-x-generic", pixels, GTK_ICON_LOOKUP_FORCE_SIZE);
    if (!info) return false;
    GdkPixbuf* pixbuf = gtk_icon_info_load_icon(info, nullptr);
    g_object_unref(info);
    if (!pixbuf) return false;
    gchar* buffer = nullptr;
    gsize size = 0;
    const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    if (saved) png.assign(reinterpret_cast<const uint8_t*>(buffer), reinterpret_cast<const uint8_t*>(buffer) + size);
    g_free(buffer);
    return !png.empty();
}

} // namespace Browser
