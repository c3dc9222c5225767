/* A window of another program that takes drops, as a file manager or an image
   viewer does: it asks a drop for its file list first, then for the data of
   the first picture or sound type offered, and writes what arrived to the
   report file, one line each:
     offered <type> <type> ...
     file <path> <size in bytes> <first four bytes in hex>
     data <type> <size in bytes> <first four bytes in hex>
   Arguments: the report file, then the window's x, y, width and height. It
   ends after one drop, or after a minute without one. */
#include <gtk/gtk.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE* sReport;
static GdkAtom sDataType;

static void Head(const guchar* bytes, gsize size, char out[9]) {
    out[0] = 0;
    for (gsize i = 0; i < size && i < 4; ++i) sprintf(out + 2 * i, "%02x", bytes[i]);
}

static gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    (void)x;
    (void)y;
    (void)data;
    fputs("offered", sReport);
    sDataType = GDK_NONE;
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
        gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
        fprintf(sReport, " %s", name);
        if (sDataType == GDK_NONE && (g_str_has_prefix(name, "image/") || g_str_has_prefix(name, "audio/")))
            sDataType = GDK_POINTER_TO_ATOM(t->data);
        g_free(name);
    }
    fputc('\n', sReport);
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
}

static void OnReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection,
                       guint info, guint time, gpointer data) {
    (void)x;
    (void)y;
    (void)info;
    (void)data;
    const GdkAtom target = gtk_selection_data_get_target(selection);
    char head[9];
    if (target == gdk_atom_intern_static_string("text/uri-list")) {
        gchar** uris = gtk_selection_data_get_uris(selection);
        for (gchar** uri = uris; uri && *uri; ++uri) {
            gchar* path = g_filename_from_uri(*uri, NULL, NULL);
            gchar* contents = NULL;
            gsize size = 0;
            if (path && g_file_get_contents(path, &contents, &size, NULL)) {
                Head((const guchar*)contents, size, head);
                fprintf(sReport, "file %s %zu %s\n", path, (size_t)size, head);
            } else {
                fprintf(sReport, "file %s unreadable\n", *uri);
            }
            g_free(contents);
            g_free(path);
        }
        g_strfreev(uris);
        if (sDataType != GDK_NONE) {
            gtk_drag_get_data(widget, context, sDataType, time);
            return;
        }
    } else {
        gint length = gtk_selection_data_get_length(selection);
        gchar* name = gdk_atom_name(target);
        Head(gtk_selection_data_get_data(selection), length > 0 ? (gsize)length : 0, head);
        fprintf(sReport, "data %s %d %s\n", name, length, head);
        g_free(name);
    }
    gtk_drag_finish(context, TRUE, FALSE, time);
    fflush(sReport);
    gtk_main_quit();
}

static gboolean GiveUp(gpointer data) {
    (void)data;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    gtk_init(&argc, &argv);
    sReport = fopen(argv[1], "w");
    if (!sReport) return 2;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Drop Here");
    gtk_window_set_default_size(GTK_WINDOW(window), atoi(argv[4]), atoi(argv[5]));
    gtk_window_move(GTK_WINDOW(window), atoi(argv[2]), atoi(argv[3]));
    gtk_drag_dest_set(window, GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT, NULL, 0, GDK_ACTION_COPY);
    GtkTargetList* targets = gtk_target_list_new(NULL, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    gtk_target_list_add_image_targets(targets, 1, FALSE);
    gtk_target_list_add(targets, gdk_atom_intern_static_string("audio/x-wav"), 0, 2);
    gtk_drag_dest_set_target_list(window, targets);
    gtk_target_list_unref(targets);
    g_signal_connect(window, "drag-drop", G_CALLBACK(OnDrop), NULL);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(OnReceived), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_timeout_add_seconds(60, GiveUp, NULL);
    gtk_widget_show_all(window);
    fputs("shown\n", sReport);
    fflush(sReport);
    gtk_main();
    fclose(sReport);
    return 0;
}
