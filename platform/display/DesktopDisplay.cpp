// The desktop front over GTK 3. Each shown top-level window of the window
// system (the main frame and what lies in it) is a GTK window: a menu bar built
// from the window's menu and a drawing area that presents the surfaces of the
// window and of every window inside it, where they lie. The window system
// tells the display what changed (WinDisplay.h); the display posts the
// desktop's input as the messages a Win32 program receives.

#include "display/DesktopDisplay.h"

#include "display/DesktopAccessible.h"
#include "display/DesktopText.h"
#include "display/InputQueue.h"
#include "display/KeyTable.h"
#include "headless/HostState.h"
#include "win/WinCursor.h"
#include "win/WinDisplay.h"
#include "win/WinGdi.h"
#include "win/WinInputMethod.h"
#include "win/WinKeyState.h"
#include "win/WinKeyboard.h"
#include "win/WinMenu.h"
#include "win/WinShellDrop.h"
#include "win/WinToolTip.h"
#include "win/WinUser.h"
#include "win/WinUserExtras.h"

#include "display/ConnectionWatch.h"
#include "display/DesktopClipboard.h"
#include "display/DesktopDialogs.h"
#include "display/ScreenVisual.h"
#include "platkit/XDialog.h"
#include "viewkit/TextRendering.h"

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace Display {

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LPARAM PointParam(int x, int y) {
    return LPARAM((uint32_t(y) & 0xFFFF) << 16 | (uint32_t(x) & 0xFFFF));
}

WPARAM MouseFlags(guint state) {
    WPARAM flags = 0;
    if (state & GDK_BUTTON1_MASK) flags |= MK_LBUTTON;
    if (state & GDK_BUTTON3_MASK) flags |= MK_RBUTTON;
    if (state & GDK_BUTTON2_MASK) flags |= MK_MBUTTON;
    if (state & GDK_SHIFT_MASK) flags |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK) flags |= MK_CONTROL;
    if (state & GDK_MOD1_MASK) flags |= MK_ALT;
    return flags;
}

// A menu whose window has the screen's visual.
GtkWidget* NewMenu() {
    GtkWidget* menu = gtk_menu_new();
    GtkWidget* window = gtk_widget_get_toplevel(menu);
    gtk_widget_set_visual(window, DisplayVisual::ScreenVisual(gtk_widget_get_screen(window)));
    return menu;
}

struct TopWindow {
    HWND hwnd{nullptr};
    GtkWidget* window{nullptr};
    GtkWidget* menuBar{nullptr};
    GtkWidget* area{nullptr};
    GtkIMContext* inputMethod{nullptr};
    // The window's rectangle in the program (what lies below the menu bar), as
    // last given to GTK or taken from it.
    RECT placed{};
    bool shown{false};
    bool fullScreen{false}; // asked of the desktop as its full-screen state
    // The program's own maximised and minimised states as last passed on to
    // the desktop: the desktop is asked again only when the program changes
    // them, so that a window manager's restoring is not undone meanwhile.
    bool zoomed{false};
    bool iconic{false};
    HWND document{nullptr};   // the active document inside, when last shown
    bool menuOpen{false};     // from the bar's first opening to its closing
    bool barOutdated{false};  // the bar changed while it was open
    guint geometryIdle{0};
    int geometryWaits{0};      // times the geometry waited for the program to take a state
    HWND mouseWindow{nullptr}; // the window the pointer was last over
    double wheel{0};           // smooth scrolling not yet a whole step
    double wheelSideways{0};   // the same, sideways
    std::u16string committed;  // what the input method typed for the key in hand
    bool composing{false};     // the input method shows a composition
    bool ownPreedit{false};    // the input method shows compositions in its own window
    LPARAM icons[2]{};         // the small and big icons the desktop was last given
};

// A drop-down the program shows over its documents, shown on the desktop as a
// pop-up window of its own where the drop-down lies: above the main window and
// anything beside it, never clipped by it.
struct PopUpWindow {
    HWND hwnd{nullptr};
    HWND top{nullptr}; // the top-level window it lies over
    GtkWidget* window{nullptr};
    GtkWidget* area{nullptr};
    RECT placed{}; // where it was put, in the program's screen coordinates
    bool seen{false};
};

// The face last drawn of a window that keeps no surface of its own, where it
// lay then (in the program's screen coordinates), and the window showing it.
struct Face {
    HWND holder{nullptr}; // a top-level window or a drop-down
    RECT window{};        // the window's rectangle
    RECT rect{};          // the face's, inside it
    std::vector<uint32_t> pixels;
    bool seen{false};
};

// What a menu item's signals need.
struct ItemData {
    class DesktopDisplay* display;
    HWND owner;
    HMENU menu;
    int position;
    UINT command;
    GtkWidget* submenu;
};

class DesktopDisplay final : public Win::IDisplay {
public:
    DesktopDisplay()
        : mStart(g_get_monotonic_time()),
          mDialogs([this](HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
              Queue(target, message, wParam, lParam);
          }) {}

    void TopLevelChanged(HWND window) override;
    void TopLevelDestroyed(HWND window) override;
    void Damaged(HWND window, const RECT& rect) override;
    void MenuBarChanged(HWND window) override;
    UINT TrackPopupMenu(HMENU menu, HWND owner) override;
    void CursorChanged(int cursorId) override;
    bool ShowDialog(HWND dialog, HWND owner, bool alert) override;
    bool ShowPalette(HWND dialog, HWND owner) override;
    int ChooseFiles(HWND owner, Win::FileChoice& choice) override;
    int ChooseColor(HWND owner, uint32_t& colorRef) override;
    bool IsPointerOutside() override;
    bool DragOut(HWND window, const std::vector<Win::DragOffer>& offers, const std::string& file) override;
    bool Wait(int64_t timeoutMs) override;
    void Wake() override { g_main_context_wakeup(nullptr); }
    int64_t GetElapsedMilliseconds() override { return (g_get_monotonic_time() - mStart) / 1000; }

    void MarkGone() {
        if (mGone) return;
        mGone = true;
        RemoveDesktopClipboard();
    }

    /// The desktop's input for the program: it takes it when it next waits.
    void Queue(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
        mInput.Add({target, message, wParam, lParam});
    }
    /// Hands what waits to the program; what was meant for a window destroyed
    /// since is dropped.
    void DeliverInput();
    void FollowCaret(HWND target);

private:
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, TopWindow* top);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, TopWindow* top);
    static void OnDragDataReceived(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data, guint,
                                   guint, TopWindow* top);
    static void OnSizeAllocate(GtkWidget*, GdkRectangle*, TopWindow* top);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, TopWindow* top);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, TopWindow* top);
    static gboolean OnFocus(GtkWidget*, GdkEventFocus* event, TopWindow* top);
    static gboolean OnButton(GtkWidget*, GdkEventButton* event, TopWindow* top);
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, TopWindow* top);
    static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, TopWindow* top);
    static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, TopWindow* top);
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, TopWindow* top);
    static void OnCommit(GtkIMContext*, const char* text, TopWindow* top);
    static void OnPreeditChanged(GtkIMContext* context, TopWindow* top);
    static gboolean ApplyGeometry(gpointer data);
    static void OnBarDeactivate(GtkMenuShell*, TopWindow* top);
    static gboolean OnBarPress(GtkWidget*, GdkEventButton*, TopWindow* top);
    static bool OpensBar(TopWindow& top, const GdkEventKey& event);
    static bool PrepareBar(TopWindow& top);
    static gboolean CheckBarOpened(gpointer window);
    static void LetGoOfModifiers(TopWindow& top);
    static void OnMenuItemActivate(GtkMenuItem*, ItemData* data);

    static gboolean OnPopUpDraw(GtkWidget*, cairo_t* cr, PopUpWindow* popUp);
    static gboolean OnPopUpButton(GtkWidget*, GdkEventButton* event, PopUpWindow* popUp);
    static gboolean OnPopUpMotion(GtkWidget*, GdkEventMotion* event, PopUpWindow* popUp);
    static gboolean FollowFacesLater(gpointer data);
    static gboolean OnTipDraw(GtkWidget*, cairo_t* cr, DesktopDisplay* self);
    void FollowToolTip();
    void QueueButton(GdkEventButton* event, HWND target, POINT client);
    void PaintWindow(cairo_t* cr, HWND window, HWND holder);
    void FollowFaces();
    void FollowWindow(HWND window, HWND holder);
    void FollowPopUp(HWND dropDown, HWND top);
    void DamageOnScreen(HWND holder, const RECT& screen);

    static bool MayShow(HWND window);
    GtkWindow* ParentFor(HWND owner);
    bool ModalWait(const std::function<bool()>& done, HWND owner);
    static void Place(TopWindow& top, const RECT& wanted);
    static void ShowIcons(TopWindow& top);
    TopWindow* Find(HWND window);
    TopWindow& Make(HWND window);
    void BuildBar(TopWindow& top);
    void FillMenu(GtkWidget* gtkMenu, HMENU menu, HWND owner, bool bringUpToDate, int depth = 0);
    static HWND MouseTarget(TopWindow& top, double x, double y, POINT& client);
    static HWND MouseTargetAt(HWND holder, POINT screen, POINT& client);
    static HWND KeyTarget(TopWindow& top);
    void SetPointerShape(TopWindow& top);

    std::map<HWND, std::unique_ptr<TopWindow>> mTops;
    std::map<HWND, std::unique_ptr<PopUpWindow>> mPopUps; // by the drop-down shown
    std::map<HWND, Face> mFaces;
    gint64 mFacesFollowed{0};     // when the faces were last drawn again
    uint64_t mFaceChanges{~0ull}; // the window system's count of changes then
    guint mFollowTimer{0};
    // The tip shown over a main window, a pop-up of its own that takes no input.
    GtkWidget* mTipWindow{nullptr};
    RECT mTipPlaced{};
    std::vector<uint32_t> mTipPixels;
    gint64 mStart;
    bool mGone{false};
    InputQueue mInput;
    DialogFaces mDialogs;
    std::set<guint16> mKeysDown; // the desktop's key codes pressed and not let go of
    int mCursorId{kIdcArrow};
    GdkEvent* mLastButton{nullptr}; // what a pop-up menu opens from
    // The pop-up menu being tracked: its choice.
    bool mTracking{false};
    UINT mChosen{0};
};

DesktopDisplay* sDisplay = nullptr;

// Shown as desktop windows: the top-level windows that are not owned by
// another (the main frame). Dialogs and tips live inside the program's own
// picture of its windows.
bool DesktopDisplay::MayShow(HWND window) {
    if (!IsWindow(window) || GetParent(window) || GetWindow(window, GW_OWNER)) return false;
    WCHAR name[32]{};
    GetClassNameW(window, name, 32);
    const std::u16string className(name);
    return className != u"#32770" && className.find(u"tooltips") == std::u16string::npos;
}

TopWindow* DesktopDisplay::Find(HWND window) {
    const auto it = mTops.find(window);
    return it == mTops.end() ? nullptr : it->second.get();
}

TopWindow& DesktopDisplay::Make(HWND window) {
    auto top = std::make_unique<TopWindow>();
    TopWindow* t = top.get();
    t->hwnd = window;
    t->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_visual(t->window, DisplayVisual::ScreenVisual(gtk_widget_get_screen(t->window)));
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    t->menuBar = gtk_menu_bar_new();
    t->area = NewContentArea(window);
    gtk_widget_set_can_focus(t->area, TRUE);
    gtk_widget_set_hexpand(t->area, TRUE);
    gtk_widget_set_vexpand(t->area, TRUE);
    gtk_widget_add_events(t->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK |
                                       GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                       GDK_FOCUS_CHANGE_MASK);
    gtk_box_pack_start(GTK_BOX(box), t->menuBar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), t->area, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(t->window), box);
    t->inputMethod = gtk_im_multicontext_new();
    g_signal_connect(t->inputMethod, "commit", G_CALLBACK(OnCommit), t);
    g_signal_connect(t->inputMethod, "preedit-changed", G_CALLBACK(OnPreeditChanged), t);
    g_signal_connect(t->area, "draw", G_CALLBACK(OnDraw), t);
    g_signal_connect(t->area, "size-allocate", G_CALLBACK(OnSizeAllocate), t);
    g_signal_connect(t->area, "button-press-event", G_CALLBACK(OnButton), t);
    g_signal_connect(t->area, "button-release-event", G_CALLBACK(OnButton), t);
    g_signal_connect(t->area, "motion-notify-event", G_CALLBACK(OnMotion), t);
    g_signal_connect(t->area, "enter-notify-event", G_CALLBACK(OnCrossing), t);
    g_signal_connect(t->area, "leave-notify-event", G_CALLBACK(OnCrossing), t);
    g_signal_connect(t->area, "scroll-event", G_CALLBACK(OnScroll), t);
    // Files dragged from another program arrive as the shell's file drop.
    // Files first; a text dragged from another program comes as its UTF-8.
    static const GtkTargetEntry kDroppedFiles[] = {{const_cast<gchar*>("text/uri-list"), 0, 0},
                                                   {const_cast<gchar*>("text/plain;charset=utf-8"), 0, 1}};
    gtk_drag_dest_set(t->area, GTK_DEST_DEFAULT_ALL, kDroppedFiles, 2, GDK_ACTION_COPY);
    g_signal_connect(t->area, "drag-data-received", G_CALLBACK(OnDragDataReceived), t);
    g_signal_connect(t->window, "key-press-event", G_CALLBACK(OnKey), t);
    g_signal_connect(t->window, "key-release-event", G_CALLBACK(OnKey), t);
    g_signal_connect(t->window, "delete-event", G_CALLBACK(OnDelete), t);
    g_signal_connect(t->window, "configure-event", G_CALLBACK(OnConfigure), t);
    g_signal_connect(t->window, "window-state-event", G_CALLBACK(OnWindowState), t);
    g_signal_connect(t->window, "focus-in-event", G_CALLBACK(OnFocus), t);
    g_signal_connect(t->window, "focus-out-event", G_CALLBACK(OnFocus), t);
    g_signal_connect(t->menuBar, "deactivate", G_CALLBACK(OnBarDeactivate), t);
    g_signal_connect(t->menuBar, "button-press-event", G_CALLBACK(OnBarPress), t);
    TopWindow& result = *t;
    mTops[window] = std::move(top);
    BuildBar(result);
    return result;
}

// The desktop's work area (the screen less its panels) where a rectangle lies.
GdkRectangle WorkAreaAt(GtkWidget* window, const RECT& r) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle work{0, 0, G_MAXINT / 2, G_MAXINT / 2};
    if (monitor) gdk_monitor_get_workarea(monitor, &work);
    return work;
}

namespace {

bool CoversTheScreen(HWND window, const RECT& r) {
    if (GetWindowLongPtrW(window, GWL_STYLE) & LONG_PTR(WS_CAPTION | WS_THICKFRAME)) return false;
    return r.left <= 0 && r.top <= 0 && r.right >= GetSystemMetrics(SM_CXSCREEN) &&
           r.bottom >= GetSystemMetrics(SM_CYSCREEN);
}

} // namespace

// The program's rectangle is what lies below the menu bar; the desktop's window
// holds the bar above it. Whole, it must fit the work area: a window the size
// of the screen (a maximised main frame) loses the bar's height, and the
// program hears its size from the drawing area once GTK has laid it out.
void DesktopDisplay::Place(TopWindow& top, const RECT& wanted) {
    top.placed = wanted;
    int bar = 0;
    if (gtk_widget_get_visible(top.menuBar)) gtk_widget_get_preferred_height(top.menuBar, nullptr, &bar);
    GdkRectangle work = WorkAreaAt(top.window, wanted);
    // A full-screen window may cover the panels the work area leaves out.
    if (CoversTheScreen(top.hwnd, wanted))
        work = GdkRectangle{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int width = std::min(int(wanted.right - wanted.left), work.width);
    const int height = std::min(int(wanted.bottom - wanted.top) + bar, work.height);
    const int x = std::clamp(int(wanted.left), work.x, work.x + work.width - width);
    const int y = std::clamp(int(wanted.top) - bar, work.y, work.y + work.height - height);
    gtk_window_move(GTK_WINDOW(top.window), x, y);
    if (top.shown)
        gtk_window_resize(GTK_WINDOW(top.window), width, height);
    else
        gtk_window_set_default_size(GTK_WINDOW(top.window), width, height);
}

namespace {

constexpr UINT kMDIGetActive = 0x0229; // WM_MDIGETACTIVE

// The active document inside a top-level window (the child of its MDI client
// in front), which on a desktop fills the window; none without one.
HWND ActiveDocumentOf(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[16]{};
        GetClassNameW(child, name, 16);
        if (std::u16string_view(name) == u"MDIClient")
            return reinterpret_cast<HWND>(SendMessageW(child, kMDIGetActive, 0, 0));
    }
    return nullptr;
}

// The window a top-level window shows the icons of: its own when it has one,
// else the active document's.
HWND IconSourceOf(HWND window) {
    if (SendMessageW(window, WM_GETICON, ICON_SMALL, 0) || SendMessageW(window, WM_GETICON, ICON_BIG, 0))
        return window;
    return ActiveDocumentOf(window);
}

// The title the desktop shows: the window's own, followed by the title of
// the maximised document that fills it, as a maximised document's title
// joins its frame's.
std::string TitleOf(HWND window) {
    std::u16string title = WindowTextOf(window);
    if (const HWND document = ActiveDocumentOf(window); document && IsZoomed(document)) {
        const std::u16string name = WindowTextOf(document);
        if (!name.empty()) title += (title.empty() ? u"[" : u" - [") + name + u"]";
    }
    return Utf8Of(title);
}

// A window's icon as the toolkit takes it; null for anything but a bitmap.
GdkPixbuf* PixbufOfIcon(LPARAM icon) {
    cairo_surface_t* surface = SurfaceOfBitmap(icon);
    if (!surface) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, cairo_image_surface_get_width(surface),
                                                    cairo_image_surface_get_height(surface));
    cairo_surface_destroy(surface);
    return pixbuf;
}

} // namespace

// The desktop is given the icons again only when they are other bitmaps: a
// window without any shows the desktop's default.
void DesktopDisplay::ShowIcons(TopWindow& top) {
    const HWND source = IconSourceOf(top.hwnd);
    LPARAM icons[2]{};
    for (WPARAM which : {ICON_SMALL, ICON_BIG})
        icons[which] = source ? SendMessageW(source, WM_GETICON, which, 0) : 0;
    if (icons[0] == top.icons[0] && icons[1] == top.icons[1]) return;
    top.icons[0] = icons[0];
    top.icons[1] = icons[1];
    GList* list = nullptr;
    for (LPARAM icon : icons)
        if (GdkPixbuf* pixbuf = PixbufOfIcon(icon)) list = g_list_append(list, pixbuf);
    gtk_window_set_icon_list(GTK_WINDOW(top.window), list);
    g_list_free_full(list, g_object_unref);
}

void DesktopDisplay::TopLevelChanged(HWND window) {
    if (mGone) return;
    TopWindow* top = Find(window);
    if (!MayShow(window)) {
        if (top) gtk_widget_hide(top->window);
        return;
    }
    const bool visible = IsWindowVisible(window) != FALSE;
    if (!top && !visible) return;
    if (!top) top = &Make(window);
    // Another document in front: all of it shows, wherever the one before
    // was drawn over it (under a menu just closed, say).
    if (const HWND document = ActiveDocumentOf(window); document != top->document) {
        top->document = document;
        if (top->shown) gtk_widget_queue_draw(top->area);
    }
    const std::string title = TitleOf(window);
    if (const char* shown = gtk_window_get_title(GTK_WINDOW(top->window)); !shown || title != shown)
        gtk_window_set_title(GTK_WINDOW(top->window), title.c_str());
    ShowIcons(*top);
    RECT r{};
    GetWindowRect(window, &r);
    const RECT wanted{r.left, r.top, r.left + std::max(1, int(r.right - r.left)), r.top + std::max(1, int(r.bottom - r.top))};
    if (!top->shown || !SameRect(wanted, top->placed)) Place(*top, wanted);
    if (!visible) {
        gtk_widget_hide(top->window);
        top->shown = false;
        return;
    }
    if (!top->shown) {
        gtk_widget_show_all(top->window);
        if (!GetMenu(window)) gtk_widget_hide(top->menuBar);
        gtk_widget_grab_focus(top->area);
        gtk_im_context_set_client_window(top->inputMethod, gtk_widget_get_window(top->area));
        top->shown = true;
    }
    // A window without a frame that covers the screen is the desktop's full
    // screen: no panel or title above it; it leaves that state with its frame.
    const bool fullScreen = CoversTheScreen(window, r);
    if (fullScreen != top->fullScreen) {
        top->fullScreen = fullScreen;
        if (fullScreen)
            gtk_window_fullscreen(GTK_WINDOW(top->window));
        else
            gtk_window_unfullscreen(GTK_WINDOW(top->window));
    }
    const auto follow = [top](bool now, bool& passed, void (*set)(GtkWindow*), void (*unset)(GtkWindow*)) {
        if (now == passed) return;
        passed = now;
        (now ? set : unset)(GTK_WINDOW(top->window));
    };
    follow(IsIconic(window) != FALSE, top->iconic, gtk_window_iconify, gtk_window_deiconify);
    follow(IsZoomed(window) != FALSE, top->zoomed, gtk_window_maximize, gtk_window_unmaximize);
}

void DesktopDisplay::TopLevelDestroyed(HWND window) {
    mDialogs.Gone(window, !mGone);
    const auto it = mTops.find(window);
    if (it == mTops.end()) return;
    std::unique_ptr<TopWindow> top = std::move(it->second);
    mTops.erase(it);
    if (top->geometryIdle) g_source_remove(top->geometryIdle);
    // Events already on their way to it find no window and are dropped.
    g_signal_handlers_disconnect_matched(top->inputMethod, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, top.get());
    gtk_im_context_set_client_window(top->inputMethod, nullptr);
    g_object_unref(top->inputMethod);
    if (!mGone) gtk_widget_destroy(top->window);
}

void DesktopDisplay::Damaged(HWND window, const RECT& rect) {
    if (mGone) return;
    HWND topHandle = window;
    for (;;) {
        // What lies in a drop-down shows in its pop-up.
        if (const auto popUp = mPopUps.find(topHandle); popUp != mPopUps.end()) {
            POINT corner{rect.left, rect.top};
            MapWindowPoints(window, topHandle, &corner, 1);
            gtk_widget_queue_draw_area(popUp->second->area, corner.x, corner.y, rect.right - rect.left,
                                       rect.bottom - rect.top);
            return;
        }
        HWND parent = GetParent(topHandle);
        if (!parent) break;
        topHandle = parent;
    }
    TopWindow* top = Find(topHandle);
    if (!top || !top->shown) return;
    POINT corner{rect.left, rect.top};
    MapWindowPoints(window, topHandle, &corner, 1);
    gtk_widget_queue_draw_area(top->area, corner.x, corner.y, rect.right - rect.left, rect.bottom - rect.top);
    ContentAreaDamaged(top->area);
}

// Presents the window's surface, or the face drawn for a window without one,
// where it lies in the holder (a top-level window or a drop-down's pop-up),
// then the windows inside it, bottom first, each clipped to the window it
// lies in. A drop-down inside shows in its own pop-up instead.
void DesktopDisplay::PaintWindow(cairo_t* cr, HWND window, HWND holder) {
    if (!IsWindowVisible(window) || (window != holder && Win::IsDropDownWindow(window))) return;
    RECT r{};
    GetWindowRect(window, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(holder, &corner);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, corner.x, corner.y, width, height);
    cairo_clip(cr);
    int surfaceWidth = 0, surfaceHeight = 0;
    const uint32_t* pixels = Win::PeekWindowSurface(window, surfaceWidth, surfaceHeight);
    cairo_format_t format = CAIRO_FORMAT_RGB24;
    if (const auto face = mFaces.find(window);
        !pixels && face != mFaces.end() && SameRect(face->second.window, r)) {
        // Drawn with what lies behind it showing through.
        pixels = face->second.pixels.data();
        corner.x += face->second.rect.left - r.left;
        corner.y += face->second.rect.top - r.top;
        surfaceWidth = face->second.rect.right - face->second.rect.left;
        surfaceHeight = face->second.rect.bottom - face->second.rect.top;
        format = CAIRO_FORMAT_ARGB32;
    }
    if (pixels) {
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), format, surfaceWidth,
            surfaceHeight, surfaceWidth * 4);
        cairo_set_source_surface(cr, surface, corner.x, corner.y);
        cairo_paint(cr);
        cairo_surface_destroy(surface);
    }
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        PaintWindow(cr, *it, holder);
    cairo_restore(cr);
}

gboolean DesktopDisplay::OnDraw(GtkWidget*, cairo_t* cr, TopWindow* top) {
    // What no window drew shows the window colour.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (IsWindow(top->hwnd)) sDisplay->PaintWindow(cr, top->hwnd, top->hwnd);
    return TRUE;
}

gboolean DesktopDisplay::OnPopUpDraw(GtkWidget*, cairo_t* cr, PopUpWindow* popUp) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (!IsWindow(popUp->hwnd)) return TRUE;
    sDisplay->PaintWindow(cr, popUp->hwnd, popUp->hwnd);
    // Its border, as the pictures draw it.
    if (GetWindowLongPtrW(popUp->hwnd, GWL_STYLE) & LONG_PTR(WS_BORDER)) {
        RECT r{};
        GetWindowRect(popUp->hwnd, &r);
        cairo_set_source_rgb(cr, 0.62, 0.62, 0.65);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 0.5, 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
        cairo_stroke(cr);
    }
    return TRUE;
}

// The faces of windows without surfaces are drawn again and compared with
// what was shown: the program says nothing when a control's text or state
// changes, and a drop-down comes and goes without the desktop's knowing.
// Drop-downs get their pop-ups here, placed where they lie now.
void DesktopDisplay::FollowFaces() {
    mFacesFollowed = g_get_monotonic_time();
    for (auto& [window, face] : mFaces)
        face.seen = false;
    for (auto& [window, popUp] : mPopUps)
        popUp->seen = false;
    for (auto& [window, top] : mTops)
        if (top->shown && IsWindow(window) && !IsIconic(window)) FollowWindow(window, window);
    for (auto it = mFaces.begin(); it != mFaces.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        DamageOnScreen(it->second.holder, it->second.rect);
        it = mFaces.erase(it);
    }
    for (auto it = mPopUps.begin(); it != mPopUps.end();) {
        if (it->second->seen) {
            ++it;
            continue;
        }
        GtkWidget* window = it->second->window;
        it = mPopUps.erase(it);
        gtk_widget_destroy(window);
    }
    FollowToolTip();
    // Counted after: what drawing the faces asked of the windows changed nothing.
    mFaceChanges = Win::GetFaceChangeCount();
}

// The tip the program shows for a window of a main window, where the program
// put it (below the pointer), drawn as the pictures draw it.
void DesktopDisplay::FollowToolTip() {
    const Win::ToolTipWindow tip = Win::GetToolTipWindow();
    HWND root = tip.shown ? tip.tool : nullptr;
    while (root && GetParent(root))
        root = GetParent(root);
    const TopWindow* top = root ? Find(root) : nullptr;
    const int width = tip.rect.right - tip.rect.left, height = tip.rect.bottom - tip.rect.top;
    std::vector<uint32_t> pixels;
    if (!top || !top->shown || IsIconic(root) || !Win::PaintToolTipFace(tip.text, width, height, pixels)) {
        if (mTipWindow) gtk_widget_hide(mTipWindow);
        return;
    }
    if (!mTipWindow) {
        mTipWindow = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_widget_set_visual(mTipWindow, DisplayVisual::ScreenVisual(gtk_widget_get_screen(mTipWindow)));
        gtk_window_set_type_hint(GTK_WINDOW(mTipWindow), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        GtkWidget* area = gtk_drawing_area_new();
        g_signal_connect(area, "draw", G_CALLBACK(OnTipDraw), this);
        gtk_container_add(GTK_CONTAINER(mTipWindow), area);
        gtk_widget_realize(mTipWindow);
        // The pointer goes through it to what lies below.
        cairo_region_t* none = cairo_region_create();
        gtk_widget_input_shape_combine_region(mTipWindow, none);
        cairo_region_destroy(none);
    }
    gtk_window_set_transient_for(GTK_WINDOW(mTipWindow), GTK_WINDOW(top->window));
    if (!SameRect(tip.rect, mTipPlaced) || pixels != mTipPixels || !gtk_widget_get_visible(mTipWindow)) {
        mTipPlaced = tip.rect;
        mTipPixels = std::move(pixels);
        gtk_window_move(GTK_WINDOW(mTipWindow), tip.rect.left, tip.rect.top);
        gtk_widget_set_size_request(gtk_bin_get_child(GTK_BIN(mTipWindow)), width, height);
        gtk_window_resize(GTK_WINDOW(mTipWindow), width, height);
        gtk_widget_show_all(mTipWindow);
        gtk_widget_queue_draw(mTipWindow);
    }
}

gboolean DesktopDisplay::OnTipDraw(GtkWidget*, cairo_t* cr, DesktopDisplay* self) {
    const int width = self->mTipPlaced.right - self->mTipPlaced.left;
    const int height = self->mTipPlaced.bottom - self->mTipPlaced.top;
    if (self->mTipPixels.size() != size_t(width) * size_t(height)) return TRUE;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(self->mTipPixels.data()),
                                            CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
    return TRUE;
}

void DesktopDisplay::FollowWindow(HWND window, HWND holder) {
    if (!IsWindowVisible(window)) return;
    if (window != holder && Win::IsDropDownWindow(window)) {
        FollowPopUp(window, holder);
        holder = window;
    }
    int surfaceWidth = 0, surfaceHeight = 0;
    RECT r{};
    GetWindowRect(window, &r);
    RECT part{};
    std::vector<uint32_t> pixels;
    if (!Win::PeekWindowSurface(window, surfaceWidth, surfaceHeight) &&
        Win::PaintWindowFace(window, r.right - r.left, r.bottom - r.top, part, pixels)) {
        const RECT onScreen{r.left + part.left, r.top + part.top, r.left + part.right, r.top + part.bottom};
        Face& face = mFaces[window];
        if (face.holder != holder || !SameRect(face.rect, onScreen) || face.pixels != pixels) {
            if (face.holder) DamageOnScreen(face.holder, face.rect);
            DamageOnScreen(holder, onScreen);
            face.holder = holder;
            face.rect = onScreen;
            face.pixels = std::move(pixels);
        }
        face.window = r;
        face.seen = true;
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        FollowWindow(child, holder);
}

void DesktopDisplay::FollowPopUp(HWND dropDown, HWND top) {
    std::unique_ptr<PopUpWindow>& slot = mPopUps[dropDown];
    if (!slot) {
        slot = std::make_unique<PopUpWindow>();
        PopUpWindow* p = slot.get();
        p->hwnd = dropDown;
        p->top = top;
        p->window = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_widget_set_visual(p->window, DisplayVisual::ScreenVisual(gtk_widget_get_screen(p->window)));
        gtk_window_set_type_hint(GTK_WINDOW(p->window), GDK_WINDOW_TYPE_HINT_COMBO);
        if (TopWindow* holder = Find(top))
            gtk_window_set_transient_for(GTK_WINDOW(p->window), GTK_WINDOW(holder->window));
        p->area = gtk_drawing_area_new();
        gtk_widget_add_events(p->area,
                              GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
        g_signal_connect(p->area, "draw", G_CALLBACK(OnPopUpDraw), p);
        g_signal_connect(p->area, "button-press-event", G_CALLBACK(OnPopUpButton), p);
        g_signal_connect(p->area, "button-release-event", G_CALLBACK(OnPopUpButton), p);
        g_signal_connect(p->area, "motion-notify-event", G_CALLBACK(OnPopUpMotion), p);
        gtk_container_add(GTK_CONTAINER(p->window), p->area);
    }
    PopUpWindow& popUp = *slot;
    popUp.seen = true;
    RECT r{};
    GetWindowRect(dropDown, &r);
    if (SameRect(r, popUp.placed) && gtk_widget_get_visible(popUp.window)) return;
    // It follows the drop-down: the field it drops from moved, or its main window did.
    popUp.placed = r;
    const int width = std::max(1, int(r.right - r.left)), height = std::max(1, int(r.bottom - r.top));
    gtk_window_move(GTK_WINDOW(popUp.window), r.left, r.top);
    gtk_widget_set_size_request(popUp.area, width, height);
    gtk_window_resize(GTK_WINDOW(popUp.window), width, height);
    gtk_widget_show_all(popUp.window);
    gtk_widget_queue_draw(popUp.area);
}

// A rectangle of the program's screen where the holder shows it.
void DesktopDisplay::DamageOnScreen(HWND holder, const RECT& screen) {
    if (!IsWindow(holder)) return;
    POINT corner{screen.left, screen.top};
    ScreenToClient(holder, &corner);
    const int width = screen.right - screen.left, height = screen.bottom - screen.top;
    if (const auto popUp = mPopUps.find(holder); popUp != mPopUps.end()) {
        gtk_widget_queue_draw_area(popUp->second->area, corner.x, corner.y, width, height);
        return;
    }
    if (TopWindow* top = Find(holder); top && top->shown) {
        gtk_widget_queue_draw_area(top->area, corner.x, corner.y, width, height);
        ContentAreaDamaged(top->area);
    }
}

gboolean DesktopDisplay::FollowFacesLater(gpointer data) {
    auto* self = static_cast<DesktopDisplay*>(data);
    self->mFollowTimer = 0;
    if (!self->mGone) self->FollowFaces();
    return G_SOURCE_REMOVE;
}

gboolean DesktopDisplay::OnDelete(GtkWidget*, GdkEvent*, TopWindow* top) {
    // The close box goes the program's own way to closing: it may ask, or refuse.
    if (IsWindow(top->hwnd)) sDisplay->Queue(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
}

// The desktop moved or resized the window: the window system follows once GTK
// has laid it out, outside its layout pass.
void DesktopDisplay::OnSizeAllocate(GtkWidget*, GdkRectangle*, TopWindow* top) {
    if (!top->geometryIdle) top->geometryIdle = g_idle_add(ApplyGeometry, top);
}

gboolean DesktopDisplay::OnConfigure(GtkWidget*, GdkEventConfigure*, TopWindow* top) {
    if (!top->geometryIdle) top->geometryIdle = g_idle_add(ApplyGeometry, top);
    return FALSE;
}

gboolean DesktopDisplay::ApplyGeometry(gpointer data) {
    auto* top = static_cast<TopWindow*>(data);
    top->geometryIdle = 0;
    if (!IsWindow(top->hwnd) || !top->shown) return G_SOURCE_REMOVE;
    // The window manager maximised or restored the window and the program has
    // not yet heard it: the new size waits for it, or the program would keep
    // the screen-wide size as the one to restore to. A program that never
    // takes the state gets the size all the same, a second later.
    if (GdkWindow* frame = gtk_widget_get_window(top->window); frame && top->geometryWaits < 25) {
        const GdkWindowState state = gdk_window_get_state(frame);
        const bool iconic = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        const bool zoomed = !iconic && (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        if (iconic != (IsIconic(top->hwnd) != FALSE) || (!iconic && zoomed != (IsZoomed(top->hwnd) != FALSE))) {
            ++top->geometryWaits;
            top->geometryIdle = g_timeout_add(40, ApplyGeometry, top);
            return G_SOURCE_REMOVE;
        }
    }
    top->geometryWaits = 0;
    const int width = gtk_widget_get_allocated_width(top->area);
    const int height = gtk_widget_get_allocated_height(top->area);
    int x = 0, y = 0;
    if (GdkWindow* gdkWindow = gtk_widget_get_window(top->area)) gdk_window_get_origin(gdkWindow, &x, &y);
    if (width <= 1 || height <= 1) return G_SOURCE_REMOVE;
    const RECT area{x, y, x + width, y + height};
    top->placed = area;
    RECT r{};
    GetWindowRect(top->hwnd, &r);
    if (!SameRect(r, area)) SetWindowPos(top->hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return G_SOURCE_REMOVE;
}

gboolean DesktopDisplay::OnWindowState(GtkWidget*, GdkEventWindowState* event, TopWindow* top) {
    if (!IsWindow(top->hwnd)) return FALSE;
    const GdkWindowState changed = event->changed_mask;
    const GdkWindowState now = event->new_window_state;
    if (!(changed & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED))) return FALSE;
    UINT command = SC_RESTORE;
    if (now & GDK_WINDOW_STATE_ICONIFIED)
        command = SC_MINIMIZE;
    else if (now & GDK_WINDOW_STATE_MAXIMIZED)
        command = SC_MAXIMIZE;
    const bool same = (command == SC_MINIMIZE && IsIconic(top->hwnd)) ||
                      (command == SC_MAXIMIZE && IsZoomed(top->hwnd)) ||
                      (command == SC_RESTORE && !IsIconic(top->hwnd) && !IsZoomed(top->hwnd));
    if (!same) sDisplay->Queue(top->hwnd, WM_SYSCOMMAND, command, 0);
    return FALSE;
}

gboolean DesktopDisplay::OnFocus(GtkWidget*, GdkEventFocus* event, TopWindow* top) {
    if (!IsWindow(top->hwnd)) return FALSE;
    if (event->in) {
        gtk_im_context_focus_in(top->inputMethod);
        if (GetActiveWindow() != top->hwnd) SetActiveWindow(top->hwnd);
        // The window says whether the input method shows its compositions itself.
        sDisplay->Queue(KeyTarget(*top), WM_IME_SETCONTEXT, 1, ISC_SHOWUIALL);
    } else {
        gtk_im_context_focus_out(top->inputMethod);
        // Keys let go of in another window never come here.
        LetGoOfModifiers(*top);
    }
    return FALSE;
}

// The keys held are let go of now, so that no modifier stays down in the
// program: the keys are let go of where it does not hear them (another
// window, an open menu).
void DesktopDisplay::LetGoOfModifiers(TopWindow& top) {
    sDisplay->mKeysDown.clear();
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
        if (Testing::KeyState::IsDown(key)) {
            HWND focus = GetFocus();
            sDisplay->Queue(focus ? focus : top.hwnd, WM_KEYUP, WPARAM(key), LPARAM(1) | LPARAM(3) << 30);
        }
}

// The window under a point of the drawing area (a point of the top-level
// window's client area), or the one holding the mouse; `client` gets the
// point in its client coordinates.
HWND DesktopDisplay::MouseTarget(TopWindow& top, double x, double y, POINT& client) {
    POINT screen{int(std::floor(x)), int(std::floor(y))};
    ClientToScreen(top.hwnd, &screen);
    return MouseTargetAt(top.hwnd, screen, client);
}

// The window of the holder (a top-level window or a drop-down) under a point
// of the program's screen, or the one holding the mouse.
HWND DesktopDisplay::MouseTargetAt(HWND holder, POINT screen, POINT& client) {
    HWND target = GetCapture();
    if (!target) {
        target = WindowFromPoint(screen);
        if (!target || (target != holder && !IsChild(holder, target))) target = holder;
    }
    client = screen;
    ScreenToClient(target, &client);
    return target;
}

gboolean DesktopDisplay::OnButton(GtkWidget* widget, GdkEventButton* event, TopWindow* top) {
    // The host counts clicks itself: the desktop's double-click events add nothing.
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return TRUE;
    if (!IsWindow(top->hwnd)) return TRUE;
    const bool press = event->type == GDK_BUTTON_PRESS;
    if (press) {
        gtk_widget_grab_focus(widget);
        if (sDisplay->mLastButton) gdk_event_free(sDisplay->mLastButton);
        sDisplay->mLastButton = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
    }
    POINT client{};
    HWND target = MouseTarget(*top, event->x, event->y, client);
    sDisplay->QueueButton(event, target, client);
    return TRUE;
}

void DesktopDisplay::QueueButton(GdkEventButton* event, HWND target, POINT client) {
    const bool press = event->type == GDK_BUTTON_PRESS;
    // A drawn window (the views' host) takes the keyboard with a press; a
    // control decides itself.
    int surfaceWidth = 0, surfaceHeight = 0;
    if (press && Win::PeekWindowSurface(target, surfaceWidth, surfaceHeight) && GetFocus() != target)
        SetFocus(target);
    WPARAM flags = MouseFlags(event->state);
    UINT message = 0;
    switch (event->button) {
    case 1:
        message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        flags = press ? flags | MK_LBUTTON : flags & ~MK_LBUTTON;
        break;
    case 2:
        message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        flags = press ? flags | MK_MBUTTON : flags & ~MK_MBUTTON;
        break;
    case 3:
        message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        flags = press ? flags | MK_RBUTTON : flags & ~MK_RBUTTON;
        break;
    case 8: // the side buttons, back and forward, say which in the high word
    case 9:
        message = press ? WM_XBUTTONDOWN : WM_XBUTTONUP;
        flags |= WPARAM(event->button == 8 ? XBUTTON1 : XBUTTON2) << 16;
        break;
    default:
        return;
    }
    Queue(target, message, flags, PointParam(client.x, client.y));
}

// A pop-up never takes the keyboard from its main window: keys go on to the
// window of the program that has it (the drop-down's, once clicked).
gboolean DesktopDisplay::OnPopUpButton(GtkWidget*, GdkEventButton* event, PopUpWindow* popUp) {
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return TRUE;
    if (!IsWindow(popUp->hwnd)) return TRUE;
    const POINT screen{popUp->placed.left + int(std::floor(event->x)),
                       popUp->placed.top + int(std::floor(event->y))};
    POINT client{};
    const HWND target = MouseTargetAt(popUp->hwnd, screen, client);
    sDisplay->QueueButton(event, target, client);
    return TRUE;
}

gboolean DesktopDisplay::OnPopUpMotion(GtkWidget*, GdkEventMotion* event, PopUpWindow* popUp) {
    if (!IsWindow(popUp->hwnd)) return TRUE;
    const POINT screen{popUp->placed.left + int(std::floor(event->x)),
                       popUp->placed.top + int(std::floor(event->y))};
    POINT client{};
    const HWND target = MouseTargetAt(popUp->hwnd, screen, client);
    sDisplay->Queue(target, WM_MOUSEMOVE, MouseFlags(event->state), PointParam(client.x, client.y));
    return TRUE;
}

void DesktopDisplay::OnDragDataReceived(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data, guint,
                                        guint, TopWindow* top) {
    if (!IsWindow(top->hwnd) || !data) return;
    // Local files only: an address of another machine is no file here and is never fetched.
    std::vector<std::u16string> paths;
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
        for (gchar** uri = uris; *uri; ++uri) {
            gchar* host = nullptr;
            gchar* path = g_filename_from_uri(*uri, &host, nullptr);
            const bool local = path && (!host || !*host || std::strcmp(host, "localhost") == 0);
            if (local) paths.push_back(Quarn::unistring::FromUTF8(path));
            g_free(path);
            g_free(host);
        }
        g_strfreev(uris);
    }
    POINT client{};
    HWND target = MouseTarget(*top, x, y, client);
    if (!Win::AcceptsDroppedFiles(target)) return;
    if (paths.empty()) {
        // No file: the text, which the window under the pointer hands to its view there.
        guchar* text = gtk_selection_data_get_text(data);
        if (!text) return;
        const std::u16string dropped = Quarn::unistring::FromUTF8(reinterpret_cast<const char*>(text));
        g_free(text);
        if (!dropped.empty())
            sDisplay->Queue(target, WM_DROPFILES, reinterpret_cast<WPARAM>(Win::CreateTextDrop(dropped, client)), 0);
        return;
    }
    sDisplay->Queue(target, WM_DROPFILES, reinterpret_cast<WPARAM>(Win::CreateDrop(paths, client)), 0);
}

gboolean DesktopDisplay::OnMotion(GtkWidget*, GdkEventMotion* event, TopWindow* top) {
    if (!IsWindow(top->hwnd)) return TRUE;
    POINT client{};
    HWND target = MouseTarget(*top, event->x, event->y, client);
    if (top->mouseWindow && top->mouseWindow != target && IsWindow(top->mouseWindow) &&
        IsTrackingMouseLeave(top->mouseWindow)) {
        // The pointer left a window that asked to hear of it.
        TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_CANCEL, top->mouseWindow, 0};
        TrackMouseEvent(&cancel);
        sDisplay->Queue(top->mouseWindow, WM_MOUSELEAVE, 0, 0);
    }
    top->mouseWindow = target;
    sDisplay->Queue(target, WM_MOUSEMOVE, MouseFlags(event->state), PointParam(client.x, client.y));
    return TRUE;
}

gboolean DesktopDisplay::OnCrossing(GtkWidget*, GdkEventCrossing* event, TopWindow* top) {
    if (!IsWindow(top->hwnd)) return TRUE;
    if (event->type == GDK_ENTER_NOTIFY) {
        sDisplay->SetPointerShape(*top);
        POINT client{};
        HWND target = MouseTarget(*top, event->x, event->y, client);
        top->mouseWindow = target;
        sDisplay->Queue(target, WM_MOUSEMOVE, MouseFlags(event->state), PointParam(client.x, client.y));
        return TRUE;
    }
    // Grabs (a menu opening) leave nothing: the pointer is still over the window.
    if (event->mode != GDK_CROSSING_NORMAL) return TRUE;
    HWND left = top->mouseWindow;
    top->mouseWindow = nullptr;
    if (left && IsWindow(left) && IsTrackingMouseLeave(left)) {
        TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_CANCEL, left, 0};
        TrackMouseEvent(&cancel);
        sDisplay->Queue(left, WM_MOUSELEAVE, 0, 0);
    }
    return TRUE;
}

gboolean DesktopDisplay::OnScroll(GtkWidget*, GdkEventScroll* event, TopWindow* top) {
    if (!IsWindow(top->hwnd)) return TRUE;
    constexpr int kNotch = 120; // WHEEL_DELTA
    // Notches down and to the right.
    double down = 0, right = 0;
    switch (event->direction) {
    case GDK_SCROLL_UP:
        down = -1;
        break;
    case GDK_SCROLL_DOWN:
        down = 1;
        break;
    case GDK_SCROLL_LEFT:
        right = -1;
        break;
    case GDK_SCROLL_RIGHT:
        right = 1;
        break;
    case GDK_SCROLL_SMOOTH:
        down = event->delta_y;
        right = event->delta_x;
        break;
    default:
        return TRUE;
    }
    // Shift turns a wheel that cannot tilt sideways, as desktops have it.
    if ((event->state & GDK_SHIFT_MASK) && right == 0) std::swap(down, right);
    // A touchpad's fine steps add up to notches' fractions; each wheel message
    // carries what has gathered as a whole number: the vertical one positive
    // upwards, the sideways one positive to the right.
    top->wheel -= down * kNotch;
    top->wheelSideways += right * kNotch;
    const int vertical = int(top->wheel);
    const int sideways = int(top->wheelSideways);
    top->wheel -= vertical;
    top->wheelSideways -= sideways;
    if (vertical == 0 && sideways == 0) return TRUE;
    POINT client{};
    HWND target = MouseTarget(*top, event->x, event->y, client);
    POINT screen = client;
    ClientToScreen(target, &screen);
    const auto queue = [&](UINT message, int delta) {
        if (delta == 0) return;
        const WPARAM wParam =
            WPARAM(uint32_t(uint16_t(int16_t(delta))) << 16) | (MouseFlags(event->state) & 0xFFFF);
        sDisplay->Queue(target, message, wParam, PointParam(screen.x, screen.y));
    };
    queue(WM_MOUSEWHEEL, vertical);
    queue(WM_MOUSEHWHEEL, sideways);
    return TRUE;
}

// Keys go to the window of this top-level window that has the keyboard, else
// to the top-level window, which hands the keyboard on.
HWND DesktopDisplay::KeyTarget(TopWindow& top) {
    HWND focus = GetFocus();
    if (focus && (focus == top.hwnd || IsChild(top.hwnd, focus))) return focus;
    SetFocus(top.hwnd);
    focus = GetFocus();
    return focus ? focus : top.hwnd;
}

void DesktopDisplay::OnCommit(GtkIMContext*, const char* text, TopWindow* top) {
    // A composition shown ends with the text committed; text typed without
    // one is typed as the keys' characters.
    if (!top->composing) {
        top->committed += Utf16Of(text);
        return;
    }
    top->composing = false;
    QueuedInput commit{KeyTarget(*top), WM_IME_COMPOSITION, 0, GCS_RESULTSTR, Utf16Of(text)};
    sDisplay->mInput.Add(commit);
}

void DesktopDisplay::OnPreeditChanged(GtkIMContext* context, TopWindow* top) {
    gchar* preedit = nullptr;
    gtk_im_context_get_preedit_string(context, &preedit, nullptr, nullptr);
    QueuedInput compose{KeyTarget(*top), WM_IME_COMPOSITION, 0, GCS_COMPSTR, Utf16Of(preedit ? preedit : "")};
    g_free(preedit);
    // An empty composition that was never shown is none.
    if (compose.text.empty() && !top->composing) return;
    top->composing = !compose.text.empty();
    sDisplay->mInput.Add(compose);
}

gboolean DesktopDisplay::OnKey(GtkWidget*, GdkEventKey* event, TopWindow* top) {
    if (!IsWindow(top->hwnd)) return TRUE;
    // An open menu takes the keys that move in it.
    if (top->menuOpen) return FALSE;
    // The keys that open the menu bar open it, its menus brought up to date
    // first; the desktop's own handling then opens the menu.
    if (OpensBar(*top, *event) && PrepareBar(*top)) {
        g_idle_add(CheckBarOpened, top->hwnd);
        return FALSE;
    }
    const bool press = event->type == GDK_KEY_PRESS;
    const DesktopKey key = FindDesktopKey(event->keyval);
    top->committed.clear();
    // A window that leaves its compositions to the input method's own window
    // gets no preedit: the input method shows it and commits the text.
    if (const bool own = Win::ShowsSystemCompositionWindow(KeyTarget(*top)); own != top->ownPreedit) {
        top->ownPreedit = own;
        gtk_im_context_set_use_preedit(top->inputMethod, own ? FALSE : TRUE);
    }
    const bool filtered = gtk_im_context_filter_keypress(top->inputMethod, event);
    std::u16string typed;
    typed.swap(top->committed);
    // The input method is composing: the key is its, not the program's.
    if (filtered && typed.empty()) return TRUE;
    HWND target = KeyTarget(*top);
    const bool alt = (event->state & GDK_MOD1_MASK) != 0 && key.virtualKey != VK_MENU;
    // A press of a key already down is the desktop repeating it.
    bool repeat = false;
    if (press)
        repeat = !sDisplay->mKeysDown.insert(event->hardware_keycode).second;
    else
        sDisplay->mKeysDown.erase(event->hardware_keycode);
    if (key.virtualKey) {
        LPARAM lParam = 1 | Win::kKeyTextByInputMethod;
        if (repeat) lParam |= LPARAM(1) << 30;
        if (key.extended) lParam |= LPARAM(1) << 24;
        if (alt) lParam |= LPARAM(1) << 29;
        if (!press) lParam |= LPARAM(3) << 30;
        const UINT message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        sDisplay->Queue(target, message, WPARAM(key.virtualKey), lParam);
    }
    for (char16_t c : typed)
        sDisplay->Queue(target, WM_CHAR, WPARAM(c), 1);
    return TRUE;
}

// Menus.

void FreeItemData(gpointer data) {
    delete static_cast<ItemData*>(data);
}

void DesktopDisplay::BuildBar(TopWindow& top) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(top.menuBar));
    for (GList* c = children; c; c = c->next)
        gtk_widget_destroy(GTK_WIDGET(c->data));
    g_list_free(children);
    top.barOutdated = false;
    HMENU bar = GetMenu(top.hwnd);
    const int count = bar ? GetMenuItemCount(bar) : 0;
    for (int position = 0; position < count; ++position) {
        const int length = GetMenuStringW(bar, UINT(position), nullptr, 0, MF_BYPOSITION);
        std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
        text.resize(size_t(GetMenuStringW(bar, UINT(position), text.data(), length + 1, MF_BYPOSITION)));
        GtkWidget* item = gtk_menu_item_new_with_mnemonic(MnemonicOf(text).c_str());
        HMENU submenu = GetSubMenu(bar, position);
        auto* data = new ItemData{this, top.hwnd, bar, position, 0, nullptr};
        if (submenu) {
            // Filled when the bar is opened, after the program brought it up to date.
            data->submenu = NewMenu();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), data->submenu);
        } else {
            data->command = GetMenuItemID(bar, position);
            g_signal_connect(item, "activate", G_CALLBACK(OnMenuItemActivate), data);
        }
        g_object_set_data_full(G_OBJECT(item), "ov-item", data, FreeItemData);
        gtk_widget_set_sensitive(item, (GetMenuState(bar, UINT(position), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0);
        gtk_menu_shell_append(GTK_MENU_SHELL(top.menuBar), item);
        gtk_widget_show(gtk_bin_get_child(GTK_BIN(item)));
        gtk_widget_show(item);
    }
    // A window without a menu bar shows no empty bar.
    if (count > 0)
        gtk_widget_show(top.menuBar);
    else
        gtk_widget_hide(top.menuBar);
}

void DesktopDisplay::FillMenu(GtkWidget* gtkMenu, HMENU menu, HWND owner, bool bringUpToDate, int depth) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtkMenu));
    for (GList* c = children; c; c = c->next)
        gtk_widget_destroy(GTK_WIDGET(c->data));
    g_list_free(children);
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        const UINT state = GetMenuState(menu, UINT(position), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            GtkWidget* separator = gtk_separator_menu_item_new();
            gtk_menu_shell_append(GTK_MENU_SHELL(gtkMenu), separator);
            gtk_widget_show(separator);
            continue;
        }
        const int length = GetMenuStringW(menu, UINT(position), nullptr, 0, MF_BYPOSITION);
        std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
        text.resize(size_t(GetMenuStringW(menu, UINT(position), text.data(), length + 1, MF_BYPOSITION)));
        // The shortcut follows a tab; the desktop shows it at the right.
        std::u16string shortcut;
        if (const size_t tab = text.find(u'\t'); tab != std::u16string::npos) {
            shortcut = text.substr(tab + 1);
            text.resize(tab);
        }
        GtkWidget* item = (state & MF_CHECKED) ? gtk_check_menu_item_new() : gtk_menu_item_new();
        if (state & MF_CHECKED) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
        GtkWidget* label = gtk_label_new_with_mnemonic(MnemonicOf(text).c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        // The default item, what a double click would have chosen, stands out.
        if (state & MF_DEFAULT) {
            PangoAttrList* bold = pango_attr_list_new();
            pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
            gtk_label_set_attributes(GTK_LABEL(label), bold);
            pango_attr_list_unref(bold);
        }
        gtk_widget_set_hexpand(label, TRUE);
        gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
        if (!shortcut.empty()) {
            GtkWidget* keys = gtk_label_new(Utf8Of(shortcut).c_str());
            gtk_style_context_add_class(gtk_widget_get_style_context(keys), "accelerator");
            gtk_label_set_xalign(GTK_LABEL(keys), 1);
            gtk_box_pack_end(GTK_BOX(row), keys, FALSE, FALSE, 0);
        }
        gtk_container_add(GTK_CONTAINER(item), row);
        auto* data = new ItemData{this, owner, menu, position, 0, nullptr};
        if (HMENU submenu = GetSubMenu(menu, position); submenu && depth < 8) {
            data->submenu = NewMenu();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), data->submenu);
            if (bringUpToDate)
                SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu), LPARAM(position));
            if (IsMenu(submenu)) FillMenu(data->submenu, submenu, owner, bringUpToDate, depth + 1);
        } else {
            data->command = GetMenuItemID(menu, position);
            g_signal_connect(item, "activate", G_CALLBACK(OnMenuItemActivate), data);
        }
        g_object_set_data_full(G_OBJECT(item), "ov-item", data, FreeItemData);
        gtk_widget_set_sensitive(item, (state & (MF_GRAYED | MF_DISABLED)) == 0);
        gtk_menu_shell_append(GTK_MENU_SHELL(gtkMenu), item);
        // The items are shown; the menu itself only when it pops up.
        gtk_widget_show(row);
        gtk_widget_show_all(row);
        gtk_widget_show(item);
    }
}

// Opening the bar brings its items up to date, as a Win32 window hears
// WM_INITMENU and WM_INITMENUPOPUP; every menu of the bar is filled before
// GTK shows the one opened. False when the window went meanwhile.
bool DesktopDisplay::PrepareBar(TopWindow& top) {
    const HWND window = top.hwnd;
    top.menuOpen = true;
    SendMessageW(window, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(window)), 0);
    HMENU bar = GetMenu(window);
    if (!IsWindow(window) || !bar) return false;
    GList* items = gtk_container_get_children(GTK_CONTAINER(top.menuBar));
    int position = 0;
    for (GList* i = items; i; i = i->next, ++position) {
        auto* data = static_cast<ItemData*>(g_object_get_data(G_OBJECT(i->data), "ov-item"));
        HMENU submenu = GetSubMenu(bar, position);
        if (!data || !data->submenu || !submenu) continue;
        SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu), LPARAM(position));
        if (IsMenu(submenu)) sDisplay->FillMenu(data->submenu, submenu, window, true);
    }
    g_list_free(items);
    return IsWindow(window) != FALSE;
}

gboolean DesktopDisplay::OnBarPress(GtkWidget*, GdkEventButton* event, TopWindow* top) {
    if (event->type == GDK_BUTTON_PRESS && !top->menuOpen && IsWindow(top->hwnd)) PrepareBar(*top);
    return FALSE;
}

// F10 (the desktop's key for the menu bar) opens the first menu, Alt with a
// menu's mnemonic that menu.
bool DesktopDisplay::OpensBar(TopWindow& top, const GdkEventKey& event) {
    if (event.type != GDK_KEY_PRESS || !gtk_widget_get_visible(top.menuBar)) return false;
    const guint modifiers = event.state & gtk_accelerator_get_default_mod_mask();
    gchar* barKey = nullptr;
    g_object_get(gtk_widget_get_settings(top.window), "gtk-menu-bar-accel", &barKey, nullptr);
    guint barKeyval = 0;
    GdkModifierType barModifiers{};
    if (barKey) gtk_accelerator_parse(barKey, &barKeyval, &barModifiers);
    g_free(barKey);
    if (barKeyval && event.keyval == barKeyval && modifiers == guint(barModifiers)) return true;
    if (modifiers != GDK_MOD1_MASK) return false;
    const guint wanted = gdk_keyval_to_lower(event.keyval);
    bool found = false;
    GList* items = gtk_container_get_children(GTK_CONTAINER(top.menuBar));
    for (GList* i = items; i && !found; i = i->next) {
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(i->data));
        found = label && GTK_IS_LABEL(label) && gtk_widget_is_sensitive(GTK_WIDGET(i->data)) &&
                gtk_label_get_mnemonic_keyval(GTK_LABEL(label)) == wanted;
    }
    g_list_free(items);
    return found;
}

// A key that was to open the bar and did not leaves it closed.
gboolean DesktopDisplay::CheckBarOpened(gpointer window) {
    TopWindow* top = sDisplay ? sDisplay->Find(static_cast<HWND>(window)) : nullptr;
    if (top && top->menuOpen && !gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(top->menuBar)))
        OnBarDeactivate(GTK_MENU_SHELL(top->menuBar), top);
    return G_SOURCE_REMOVE;
}

void DesktopDisplay::OnMenuItemActivate(GtkMenuItem*, ItemData* data) {
    DesktopDisplay* self = data->display;
    if (self->mTracking) {
        self->mChosen = data->command;
        return;
    }
    if (data->command && IsWindow(data->owner)) self->Queue(data->owner, WM_COMMAND, WPARAM(data->command), 0);
}

gboolean RebuildLater(gpointer data);

void DesktopDisplay::OnBarDeactivate(GtkMenuShell*, TopWindow* top) {
    top->menuOpen = false;
    // The keys that opened the menu from the keyboard were let go of in it.
    LetGoOfModifiers(*top);
    // The bar is not rebuilt under a menu that is closing: a moment later.
    if (top->barOutdated) g_idle_add(RebuildLater, top->hwnd);
}

gboolean RebuildLater(gpointer data) {
    if (!sDisplay) return G_SOURCE_REMOVE;
    sDisplay->MenuBarChanged(static_cast<HWND>(data));
    return G_SOURCE_REMOVE;
}

void DesktopDisplay::MenuBarChanged(HWND window) {
    if (mGone) return;
    TopWindow* top = Find(window);
    if (!top) return;
    if (top->menuOpen) {
        top->barOutdated = true;
        return;
    }
    BuildBar(*top);
}

constexpr guint kTrackingTickMs = 10;

gboolean KeepWaking(gpointer) {
    return G_SOURCE_CONTINUE;
}

void PopupDone(GtkMenuShell*, gpointer done) {
    *static_cast<bool*>(done) = true;
}

UINT DesktopDisplay::TrackPopupMenu(HMENU menu, HWND owner) {
    if (mGone || mTracking) return 0;
    HWND topHandle = owner;
    while (topHandle && GetParent(topHandle))
        topHandle = GetParent(topHandle);
    TopWindow* top = Find(topHandle);
    GdkWindow* where = top && top->shown ? gtk_widget_get_window(top->area) : nullptr;
    if (!where) return 0;
    // At the pointer wherever it is now: a menu opened from a key or by a
    // script has no press to open from.
    int x = 0, y = 0;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(where)));
    if (pointer) gdk_window_get_device_position(where, pointer, &x, &y, nullptr);
    const GdkRectangle at{x, y, 1, 1};
    GtkWidget* popup = NewMenu();
    g_object_ref_sink(popup);
    gtk_menu_attach_to_widget(GTK_MENU(popup), top->area, nullptr);
    FillMenu(popup, menu, owner, false);
    bool done = false;
    g_signal_connect(popup, "deactivate", G_CALLBACK(PopupDone), &done);
    mTracking = true;
    mChosen = 0;
    gtk_menu_popup_at_rect(GTK_MENU(popup), where, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, mLastButton);
    // The item the program marked to open with opens selected; the desktop's
    // items stand one for one at the menu's positions.
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        const UINT state = GetMenuState(menu, UINT(position), MF_BYPOSITION);
        if (state == kMenuNoItem || !(state & MF_HILITE) || (state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)))
            continue;
        GList* children = gtk_container_get_children(GTK_CONTAINER(popup));
        if (GList* child = g_list_nth(children, guint(position)))
            gtk_menu_shell_select_item(GTK_MENU_SHELL(popup), GTK_WIDGET(child->data));
        g_list_free(children);
        break;
    }
    // The program waits for the choice, as it does for a Win32 menu's, and goes
    // on meanwhile as under that menu's own loop (the desktop's input waits,
    // the menu has it). The window the menu is for went, or the program is
    // ending: the menu closes unchosen.
    const bool waited = ModalWait([&] { return done || !gtk_widget_get_visible(popup); }, owner);
    const bool unchosen = !waited && !mGone;
    if (unchosen) gtk_menu_shell_deactivate(GTK_MENU_SHELL(popup));
    // An item's activation follows its menu's closing.
    while (!mGone && g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
    mTracking = false;
    g_signal_handlers_disconnect_by_func(popup, reinterpret_cast<gpointer>(PopupDone), &done);
    if (gtk_menu_get_attach_widget(GTK_MENU(popup))) gtk_menu_detach(GTK_MENU(popup));
    gtk_widget_destroy(popup);
    g_object_unref(popup);
    return unchosen ? 0 : mChosen;
}

// Waits for `done` as the program waits for a Win32 modal window of the
// system's, going on meanwhile: its timers fire and what is posted to it is
// handled; the desktop's input for its own windows waits. False when the
// owner went, a quit came (it stays for the main loop) or the display went.
bool DesktopDisplay::ModalWait(const std::function<bool()>& done, HWND owner) {
    const guint tick = g_timeout_add(kTrackingTickMs, KeepWaking, nullptr);
    bool quit = false;
    int quitCode = 0;
    while (!done() && !mGone) {
        MSG msg;
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = int(msg.wParam);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (quit || (owner && !IsWindow(owner))) break;
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    if (quit) PostQuitMessage(quitCode);
    return !quit && !mGone && (!owner || IsWindow(owner));
}

namespace {

// Why a path a person gave cannot be opened, or saved to, or taken as the
// folder asked for; empty when it can.
std::string RefusalOf(const std::string& path, bool save, bool folder) {
    gchar* shown = g_filename_display_basename(path.c_str());
    const std::string name = shown ? shown : path;
    g_free(shown);
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (folder) {
        if (!exists) return "There is no folder named “" + name + "” here. Check the name.";
        if (!S_ISDIR(status.st_mode)) return "“" + name + "” is not a folder. Choose a folder.";
        return {};
    }
    if (exists && S_ISDIR(status.st_mode)) return "“" + name + "” is a folder. Choose a file in it.";
    if (save) {
        if (exists && access(path.c_str(), W_OK) != 0)
            return "“" + name + "” cannot be replaced: you have no permission to change it.";
        return {};
    }
    if (!exists) return "There is no file named “" + name + "” here. Check the name and the folder.";
    if (access(path.c_str(), R_OK) != 0) return "“" + name + "” cannot be opened: you have no permission to read it.";
    return {};
}

struct ChooserState {
    bool save{false};
    bool folder{false};
    gint response{GTK_RESPONSE_NONE};
};

void OnRefusalAnswered(GtkDialog* refusal, gint, gpointer) {
    gtk_widget_destroy(GTK_WIDGET(refusal));
}

// The chooser's answer: a choice is checked first, and one that cannot be
// taken is refused in front of the chooser, which stays for another.
void OnChooserResponse(GtkDialog* chooser, gint response, ChooserState* state) {
    if (response != GTK_RESPONSE_ACCEPT) {
        state->response = GTK_RESPONSE_CANCEL;
        return;
    }
    std::string refusal;
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList* n = names; n && refusal.empty(); n = n->next)
        refusal = RefusalOf(static_cast<const char*>(n->data), state->save, state->folder);
    if (!names) refusal = state->folder ? "Choose a folder, or type its name." : "Choose a file, or type its name.";
    g_slist_free_full(names, g_free);
    if (refusal.empty()) {
        state->response = GTK_RESPONSE_ACCEPT;
        return;
    }
    GtkWidget* alert = gtk_message_dialog_new(GTK_WINDOW(chooser), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                              GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", refusal.c_str());
    gtk_widget_set_visual(alert, DisplayVisual::ScreenVisual(gtk_widget_get_screen(alert)));
    g_signal_connect(alert, "response", G_CALLBACK(OnRefusalAnswered), nullptr);
    gtk_widget_show_all(alert);
}

// The program's own items of a chooser and the widgets that show them, one
// for each, in the same order.
struct OwnItemsState {
    Win::FileChoice* choice{nullptr};
    ChooserState* state{nullptr};
    // Each widget and the item it shows.
    std::vector<std::pair<GtkWidget*, int>> widgets;
    // Set while the widgets are brought up to date, whose signals are then no clicks.
    bool showing{false};
    // The file picked or typed in the chooser and not yet told to the
    // program, and the one told last.
    std::string pendingName;
    std::string toldName;

    Win::FileChoice::Option* OptionOf(int item) {
        for (Win::FileChoice::Option& option : choice->options)
            if (option.item == item) return &option;
        return nullptr;
    }

    void Show() {
        showing = true;
        for (const auto& [widget, item] : widgets) {
            const Win::FileChoice::Option* option = OptionOf(item);
            // An item the program hid meanwhile is no longer offered.
            gtk_widget_set_visible(widget, option != nullptr);
            if (!option) continue;
            gtk_widget_set_sensitive(widget, option->enabled);
            if (option->kind == Win::FileChoice::Option::Kind::kCheckBox)
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), option->checked);
            else if (option->kind == Win::FileChoice::Option::Kind::kList)
                gtk_combo_box_set_active(GTK_COMBO_BOX(widget), option->selected);
        }
        showing = false;
    }
};

// The chooser's selection, or the name typed in its location field, changed:
// a file (not a folder, which the chooser opens) waits to be told to the
// program. It is told from the program's waiting loop, once the chooser's own
// signal is over, as a click on a list's row reaches a dialog in its queue.
void OnChooserSelection(GtkFileChooser* files, OwnItemsState* own) {
    if (!own->choice || !own->choice->named) return;
    gchar* name = gtk_file_chooser_get_filename(files);
    const std::string path = name ? name : "";
    g_free(name);
    if (path.empty() || g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return;
    own->pendingName = path;
}

// Tells the program the name waiting, if it is a new one; false when the
// program ended the choice there.
bool TellChosenName(OwnItemsState& own) {
    if (!own.choice || own.pendingName.empty() || own.pendingName == own.toldName) return true;
    own.toldName = own.pendingName;
    own.pendingName.clear();
    Win::FileChoice& choice = *own.choice;
    if (!choice.named(choice, own.toldName)) return false;
    own.Show();
    return true;
}

void OnOwnItemActed(GtkWidget* widget, OwnItemsState* own) {
    if (own->showing || !own->choice) return;
    const auto found = std::find_if(own->widgets.begin(), own->widgets.end(),
                                    [widget](const auto& entry) { return entry.first == widget; });
    if (found == own->widgets.end()) return;
    Win::FileChoice::Option* shown = own->OptionOf(found->second);
    if (!shown) return;
    if (shown->kind == Win::FileChoice::Option::Kind::kCheckBox)
        shown->checked = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
    else if (shown->kind == Win::FileChoice::Option::Kind::kList)
        shown->selected = gtk_combo_box_get_active(GTK_COMBO_BOX(widget));
    const Win::FileChoice::Option option = *shown;
    Win::FileChoice& choice = *own->choice;
    // The program may end the choice there (its own button closing the dialog).
    if (choice.acted && !choice.acted(choice, option)) {
        if (own->state) own->state->response = GTK_RESPONSE_CANCEL;
        return;
    }
    if (own->choice) own->Show();
}

} // namespace

int DesktopDisplay::ChooseFiles(HWND owner, Win::FileChoice& choice) {
    if (mGone) return -1;
    const GtkFileChooserAction action = choice.folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                       : choice.save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        Utf8Of(choice.title).c_str(), ParentFor(owner), action, "_Cancel", GTK_RESPONSE_CANCEL,
        choice.folder ? "_Select" : choice.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    gtk_widget_set_visual(chooser, DisplayVisual::ScreenVisual(gtk_widget_get_screen(chooser)));
    gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_local_only(files, TRUE);
    gtk_file_chooser_set_select_multiple(files, choice.multiple && !choice.save);
    // A name given with its folder opens there (a folder asked for, in that
    // folder itself); otherwise in the working folder.
    const std::string proposed = Utf8Of(choice.name);
    gchar* folder = choice.folder && g_file_test(proposed.c_str(), G_FILE_TEST_IS_DIR) ? g_strdup(proposed.c_str())
                    : proposed.find('/') != std::string::npos                        ? g_path_get_dirname(proposed.c_str())
                                                                                     : g_get_current_dir();
    gtk_file_chooser_set_current_folder(files, folder);
    g_free(folder);
    if (choice.save) {
        gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
        gchar* name = g_path_get_basename(proposed.c_str());
        gtk_file_chooser_set_current_name(files, proposed.empty() ? "" : name);
        g_free(name);
    }
    // The program's file types, each its patterns.
    std::vector<GtkFileFilter*> filters;
    for (const Win::FileChoice::Filter& f : choice.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, Utf8Of(f.name).c_str());
        const std::string patterns = Utf8Of(f.patterns);
        for (size_t start = 0; start <= patterns.size();) {
            const size_t end = std::min(patterns.find(';', start), patterns.size());
            std::string pattern = patterns.substr(start, end - start);
            pattern.erase(0, pattern.find_first_not_of(' '));
            pattern.erase(pattern.find_last_not_of(' ') + 1);
            if (!pattern.empty()) gtk_file_filter_add_pattern(filter, pattern.c_str());
            start = end + 1;
        }
        gtk_file_chooser_add_filter(files, filter);
        filters.push_back(filter);
    }
    if (choice.typeIndex >= 1 && choice.typeIndex <= int(filters.size()))
        gtk_file_chooser_set_filter(files, filters[size_t(choice.typeIndex - 1)]);
    // The program's own items, below the files: each click reaches the
    // program at once, and what it changed (a box greyed, a row chosen) shows.
    OwnItemsState own;
    own.choice = &choice;
    if (!choice.options.empty()) {
        GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
        GtkWidget* buttons = nullptr;
        for (const Win::FileChoice::Option& option : choice.options) {
            GtkWidget* widget = nullptr;
            switch (option.kind) {
            case Win::FileChoice::Option::Kind::kCheckBox:
                widget = gtk_check_button_new_with_mnemonic(MnemonicOf(option.text).c_str());
                g_signal_connect(widget, "toggled", G_CALLBACK(OnOwnItemActed), &own);
                break;
            case Win::FileChoice::Option::Kind::kList:
                widget = gtk_combo_box_text_new();
                for (const std::u16string& row : option.rows)
                    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), Utf8Of(row).c_str());
                g_signal_connect(widget, "changed", G_CALLBACK(OnOwnItemActed), &own);
                break;
            case Win::FileChoice::Option::Kind::kButton:
                widget = gtk_button_new_with_mnemonic(MnemonicOf(option.text).c_str());
                g_signal_connect(widget, "clicked", G_CALLBACK(OnOwnItemActed), &own);
                break;
            }
            if (option.kind == Win::FileChoice::Option::Kind::kButton) {
                if (!buttons) buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
                gtk_box_pack_start(GTK_BOX(buttons), widget, FALSE, FALSE, 0);
            } else {
                gtk_box_pack_start(GTK_BOX(column), widget, FALSE, FALSE, 0);
            }
            own.widgets.emplace_back(widget, option.item);
        }
        if (buttons) gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 0);
        gtk_file_chooser_set_extra_widget(files, column);
    }
    ChooserState state;
    state.save = choice.save;
    state.folder = choice.folder;
    own.state = &state;
    g_signal_connect(chooser, "response", G_CALLBACK(OnChooserResponse), &state);
    g_signal_connect(chooser, "selection-changed", G_CALLBACK(OnChooserSelection), &own);
    gtk_widget_show_all(chooser);
    own.Show();
    gtk_window_present(GTK_WINDOW(chooser));
    ModalWait(
        [&] {
            if (state.response == GTK_RESPONSE_NONE && !TellChosenName(own))
                state.response = GTK_RESPONSE_CANCEL;
            return state.response != GTK_RESPONSE_NONE;
        },
        owner);
    own.choice = nullptr;
    int result = 0;
    if (!mGone && state.response == GTK_RESPONSE_ACCEPT) {
        choice.paths.clear();
        GSList* names = gtk_file_chooser_get_filenames(files);
        for (GSList* n = names; n; n = n->next)
            choice.paths.emplace_back(static_cast<const char*>(n->data));
        g_slist_free_full(names, g_free);
        GtkFileFilter* chosen = gtk_file_chooser_get_filter(files);
        for (size_t i = 0; i < filters.size(); ++i)
            if (filters[i] == chosen) choice.typeIndex = int(i + 1);
        result = choice.paths.empty() ? 0 : 1;
    }
    if (!mGone) gtk_widget_destroy(chooser);
    return result;
}

namespace {

void OnColorResponse(GtkDialog*, gint response, gint* answer) {
    *answer = response == GTK_RESPONSE_OK ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL;
}

} // namespace

int DesktopDisplay::ChooseColor(HWND owner, uint32_t& colorRef) {
    if (mGone) return -1;
    GtkWidget* chooser = gtk_color_chooser_dialog_new("Colour", ParentFor(owner));
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    gtk_widget_set_visual(chooser, DisplayVisual::ScreenVisual(gtk_widget_get_screen(chooser)));
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(chooser), FALSE);
    const GdkRGBA start{double(colorRef & 0xFF) / 255.0, double((colorRef >> 8) & 0xFF) / 255.0,
                        double((colorRef >> 16) & 0xFF) / 255.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &start);
    gint answer = GTK_RESPONSE_NONE;
    g_signal_connect(chooser, "response", G_CALLBACK(OnColorResponse), &answer);
    gtk_widget_show_all(chooser);
    gtk_window_present(GTK_WINDOW(chooser));
    ModalWait([&] { return answer != GTK_RESPONSE_NONE; }, owner);
    int result = 0;
    if (!mGone && answer == GTK_RESPONSE_OK) {
        GdkRGBA chosen{};
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser), &chosen);
        const auto channel = [](double value) { return uint32_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); };
        colorRef = channel(chosen.red) | channel(chosen.green) << 8 | channel(chosen.blue) << 16;
        result = 1;
    }
    if (!mGone) gtk_widget_destroy(chooser);
    return result;
}

// The pointer shapes of the program's cursors.
const char* PointerName(int cursorId) {
    switch (cursorId) {
    case 0:
        return "none";
    case kIdcIBeam:
        return "text";
    case kIdcWait:
        return "wait";
    case kIdcCross:
        return "crosshair";
    case kIdcSizeNWSE:
        return "nwse-resize";
    case kIdcSizeNESW:
        return "nesw-resize";
    case kIdcSizeWE:
        return "ew-resize";
    case kIdcSizeNS:
        return "ns-resize";
    case kIdcHand:
        return "pointer";
    default:
        return "default";
    }
}

void DesktopDisplay::SetPointerShape(TopWindow& top) {
    GdkWindow* gdkWindow = gtk_widget_get_window(top.area);
    if (!gdkWindow) return;
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), PointerName(mCursorId));
    gdk_window_set_cursor(gdkWindow, cursor);
    if (cursor) g_object_unref(cursor);
}

void DesktopDisplay::CursorChanged(int cursorId) {
    if (mGone || cursorId == mCursorId) return;
    mCursorId = cursorId;
    for (auto& [handle, top] : mTops)
        if (top->shown) SetPointerShape(*top);
}

gboolean TimeUp(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

// The desktop window a modal window of the owner is modal to: its top-level
// window's, or over a dialog, the dialog's face.
GtkWindow* DesktopDisplay::ParentFor(HWND owner) {
    HWND topHandle = owner;
    while (topHandle && GetParent(topHandle))
        topHandle = GetParent(topHandle);
    if (TopWindow* top = Find(topHandle); top && top->shown) return GTK_WINDOW(top->window);
    return topHandle ? mDialogs.WindowOf(topHandle) : nullptr;
}

bool DesktopDisplay::IsPointerOutside() {
    if (mGone) return false;
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = display ? gdk_seat_get_pointer(gdk_display_get_default_seat(display)) : nullptr;
    // The desktop knows only its own program's windows under the pointer.
    return pointer && !gdk_device_get_window_at_position(pointer, nullptr, nullptr);
}

namespace {

// A drag out: what it offers, as whom, and how it ended.
struct DragOutState {
    const std::vector<Win::DragOffer>* offers{nullptr};
    std::string uri;
    bool ended{false};
    bool dropped{false};
};

// Target 0 is the file list; target n the offer n - 1.
void OnDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint, gpointer state) {
    auto* drag = static_cast<DragOutState*>(state);
    if (info == 0) {
        gchar* uris[] = {drag->uri.data(), nullptr};
        gtk_selection_data_set_uris(data, uris);
        return;
    }
    if (info > drag->offers->size()) return;
    const Win::DragOffer& offer = (*drag->offers)[info - 1];
    gtk_selection_data_set(data, gdk_atom_intern(offer.mimeType.c_str(), FALSE), 8, offer.bytes.data(),
                           gint(offer.bytes.size()));
}

void OnDragEnd(GtkWidget*, GdkDragContext* context, gpointer state) {
    auto* drag = static_cast<DragOutState*>(state);
    drag->ended = true;
    drag->dropped = gdk_drag_drop_succeeded(context);
}

} // namespace

bool DesktopDisplay::DragOut(HWND window, const std::vector<Win::DragOffer>& offers, const std::string& file) {
    HWND topHandle = window;
    while (topHandle && GetParent(topHandle))
        topHandle = GetParent(topHandle);
    TopWindow* top = Find(topHandle);
    if (mGone || !top || !top->shown || !mLastButton || offers.empty()) return false;
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (!uri) return false;
    DragOutState state;
    state.offers = &offers;
    state.uri = uri;
    g_free(uri);
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(targets, gdk_atom_intern_static_string("text/uri-list"), 0, 0);
    for (size_t i = 0; i < offers.size(); ++i)
        gtk_target_list_add(targets, gdk_atom_intern(offers[i].mimeType.c_str(), FALSE), 0, guint(i + 1));
    const gulong get = g_signal_connect(top->area, "drag-data-get", G_CALLBACK(OnDragDataGet), &state);
    const gulong end = g_signal_connect(top->area, "drag-end", G_CALLBACK(OnDragEnd), &state);
    // The press that began the drag holds the mouse still: the desktop's drag goes on from it.
    GdkDragContext* context =
        gtk_drag_begin_with_coordinates(top->area, targets, GDK_ACTION_COPY, 1, mLastButton, -1, -1);
    gtk_target_list_unref(targets);
    if (context) ModalWait([&] { return state.ended; }, window);
    g_signal_handler_disconnect(top->area, get);
    g_signal_handler_disconnect(top->area, end);
    return state.dropped;
}

bool DesktopDisplay::ShowDialog(HWND dialog, HWND owner, bool alert) {
    if (mGone) return false;
    GtkWindow* parent = ParentFor(owner);
    // An alert's icon kind is its own (0 stop, 1 note, 2 caution).
    const auto* alertDialog = alert ? dynamic_cast<XAlertDialog*>(CWnd::FromHandlePermanent(dialog)) : nullptr;
    return mDialogs.Show(dialog, parent, alert ? (alertDialog ? alertDialog->GetAlertKind() : 1) : -1);
}

bool DesktopDisplay::ShowPalette(HWND dialog, HWND owner) {
    if (mGone) return false;
    return mDialogs.Show(dialog, ParentFor(owner), -1, true);
}

bool DesktopDisplay::Wait(int64_t timeoutMs) {
    if (mGone) return false;
    // The dialogs shown follow what the program did to their items since.
    mDialogs.Sync();
    // So do the faces of windows without surfaces and the drop-downs'
    // pop-ups, once something they show changed, at most every few frames
    // however often the program waits.
    constexpr gint64 kFaceInterval = 40 * 1000;
    const gint64 sinceFaces = g_get_monotonic_time() - mFacesFollowed;
    if (Win::GetFaceChangeCount() != mFaceChanges && !mFollowTimer) {
        if (sinceFaces >= kFaceInterval)
            FollowFaces();
        else
            mFollowTimer =
                g_timeout_add(guint((kFaceInterval - sinceFaces) / 1000 + 1), FollowFacesLater, this);
    }
    // Input that came while the program waited on something else (a pop-up
    // menu's choice, the clipboard) is the program's at once.
    if (!mInput.IsEmpty()) timeoutMs = 0;
    if (timeoutMs != 0) {
        // Blocks until an event, a post's wake-up or the time.
        bool timeUp = false;
        const guint timer = timeoutMs > 0 ? g_timeout_add(guint(std::min<int64_t>(timeoutMs, G_MAXUINT)), TimeUp, &timeUp)
                                          : 0;
        g_main_context_iteration(nullptr, TRUE);
        if (timer && !timeUp) g_source_remove(timer);
    }
    // Everything else that is ready is delivered now.
    for (int i = 0; i < 1000 && g_main_context_pending(nullptr); ++i)
        g_main_context_iteration(nullptr, FALSE);
    DeliverInput();
    return !mGone;
}

void DesktopDisplay::DeliverInput() {
    for (const QueuedInput& input : mInput.TakeAll()) {
        if (!IsWindow(input.target)) continue;
        if (input.message != WM_IME_COMPOSITION) {
            PostMessageW(input.target, input.message, input.wParam, input.lParam);
            continue;
        }
        // The toolkit's input method plays the window system's: the window
        // hears the composition and its end as from any input method.
        if (input.lParam == GCS_RESULTSTR)
            Win::CommitInputMethodText(input.target, input.text);
        else if (!input.text.empty())
            Win::ComposeInputMethodText(input.target, input.text);
        else
            Win::CancelInputMethodComposition(input.target);
        if (IsWindow(input.target)) FollowCaret(input.target);
    }
}

// The desktop's input method shows its candidates (and a composition the
// program leaves to it) where the window placed its own windows: at the
// caret, counted from the top-level window's content area.
void DesktopDisplay::FollowCaret(HWND target) {
    HWND root = target;
    while (HWND parent = GetParent(root))
        root = parent;
    TopWindow* top = Find(root);
    const HIMC context = ImmGetContext(target);
    if (!top || !context) return;
    COMPOSITIONFORM composition;
    CANDIDATEFORM candidate;
    POINT at{};
    LONG height = 1;
    const bool placed = ImmGetCompositionWindow(context, &composition) && composition.dwStyle != CFS_DEFAULT;
    if (placed && composition.rcArea.right > composition.rcArea.left) {
        at = composition.ptCurrentPos;
    } else if (ImmGetCandidateWindow(context, 0, &candidate)) {
        at = candidate.ptCurrentPos;
        height = std::max<LONG>(1, candidate.rcArea.bottom - candidate.rcArea.top);
    } else if (placed) {
        at = composition.ptCurrentPos;
    } else {
        ImmReleaseContext(target, context);
        return;
    }
    ImmReleaseContext(target, context);
    ClientToScreen(target, &at);
    GdkRectangle caret{int(at.x - top->placed.left), int(at.y - top->placed.top), 1, int(height)};
    gtk_im_context_set_cursor_location(top->inputMethod, &caret);
}

void OnDisplayClosed(GdkDisplay*, gboolean, gpointer) {
    if (sDisplay) sDisplay->MarkGone();
}

// The connection to the display broke: the pump ends the program in order.
void OnConnectionLost() {
    if (sDisplay) sDisplay->MarkGone();
}

// The desktop's own widgets (menus, dialogs, tips) draw their text as the
// program's windows do once the user chose how text is drawn; under the
// standard choice they keep the desktop's settings.
void FollowTextRendering() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return;
    static cairo_font_options_t* const desktops = [screen] {
        const cairo_font_options_t* own = gdk_screen_get_font_options(screen);
        return own ? cairo_font_options_copy(own) : nullptr;
    }();
    if (igGetTextSmoothing() && igGetTextQuality() == igTextQuality::kStandard) {
        gdk_screen_set_font_options(screen, desktops);
        return;
    }
    cairo_font_options_t* options = cairo_font_options_create();
    igApplyTextRendering(options);
    gdk_screen_set_font_options(screen, options);
    cairo_font_options_destroy(options);
}

} // namespace

bool IsDisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

bool InstallDesktopDisplay(std::string& error) {
    if (sDisplay) return true;
    if (!gtk_init_check(nullptr, nullptr)) {
        error = "the display cannot be opened";
        return false;
    }
    GdkDisplay* display = gdk_display_get_default();
    g_signal_connect(display, "closed", G_CALLBACK(OnDisplayClosed), nullptr);
    // The program's screen is the desktop's.
    if (GdkMonitor* monitor = gdk_display_get_primary_monitor(display) ? gdk_display_get_primary_monitor(display)
                                                                       : gdk_display_get_monitor(display, 0)) {
        GdkRectangle area{};
        gdk_monitor_get_geometry(monitor, &area);
        Testing::Screen::SetSize(area.width, area.height);
    }
    DisplayConnection::Watch(display, OnConnectionLost);
    sDisplay = new DesktopDisplay();
    Win::SetDisplay(sDisplay);
    InstallDesktopClipboard();
    FollowTextRendering();
    igSetTextRenderingObserver(FollowTextRendering);
    return true;
}

} // namespace Display
