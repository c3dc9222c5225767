/* A window of another program that files are dragged from, as from a file
   manager: a press in it starts a drag offering one file as text/uri-list.
   Arguments: the file, then the window's x, y, width and height. It writes
   "shown" to standard output once shown, "given" once the file's address was
   handed over, and ends when the drag ends, or after a minute without one. */
#include <gtk/gtk.h>

#include <stdio.h>
#include <stdlib.h>

static const char* sPath;

static void OnDataGet(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* selection, guint info,
                      guint time, gpointer data) {
    (void)widget;
    (void)context;
    (void)info;
    (void)time;
    (void)data;
    gchar* uri = g_filename_to_uri(sPath, NULL, NULL);
    gchar* uris[] = {uri, NULL};
    gtk_selection_data_set_uris(selection, uris);
    g_free(uri);
    puts("given");
    fflush(stdout);
}

static void OnDragEnd(GtkWidget* widget, GdkDragContext* context, gpointer data) {
    (void)widget;
    (void)context;
    (void)data;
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
    sPath = argv[1];
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Drag From Here");
    gtk_window_set_default_size(GTK_WINDOW(window), atoi(argv[4]), atoi(argv[5]));
    gtk_window_move(GTK_WINDOW(window), atoi(argv[2]), atoi(argv[3]));
    GtkTargetList* targets = gtk_target_list_new(NULL, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    gtk_drag_source_set(window, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
    gtk_drag_source_set_target_list(window, targets);
    gtk_target_list_unref(targets);
    g_signal_connect(window, "drag-data-get", G_CALLBACK(OnDataGet), NULL);
    g_signal_connect(window, "drag-end", G_CALLBACK(OnDragEnd), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_timeout_add_seconds(60, GiveUp, NULL);
    gtk_widget_show_all(window);
    puts("shown");
    fflush(stdout);
    gtk_main();
    return 0;
}
