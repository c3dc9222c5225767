// The classic dialogs and the task progress window on a real desktop (an X
// server of the test's own): each shows as a desktop dialog, a person's
// answer there is the item the program gets, and a progress window moves on
// while the work runs and stops it when its Cancel is pressed.

#include "ui/dialogs/DialogTestSupport.h"

#include "platform/display/XServerForTest.h"

#include "display/DesktopDisplay.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/OVTaskHandler.h"
#include "win/AfxDialog.h"
#include "win/WinDisplay.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace classic_face_test {

using Quarn::DialogItemKind;
using Quarn::DialogTemplate;

namespace {

// Filled when the test starts its X server, then passed to GTK through DISPLAY.
std::string sDisplay;

constexpr uint16_t kAskTemplate = 4000;
constexpr uint16_t kProgressTemplate = 14119;
constexpr int kNameItem = 3;
constexpr int kDontItem = 4;

// OK (the default), Cancel, a field and a check box; Cancel is found by its text.
DialogTemplate AskTemplate() {
    // The leading digit of an item's text is not part of what is shown: "4OK" is found later as
    // the button "OK", and the field given "9" reads as empty until something is typed.
    return {300,
            120,
            "Ask",
            {{5, DialogItemKind::kStatic, 0, true, true, "8Name:"},
             {kNameItem, DialogItemKind::kEdit, 0, true, true, "9"},
             {kDontItem, DialogItemKind::kCheckBox, 0, true, true, "5Don't ask again"},
             {1, DialogItemKind::kDefaultButton, 0, true, true, "4OK"},
             {2, DialogItemKind::kButton, 0, true, true, "4Cancel"}}};
}

// The message, the bar (a user item), the count and Cancel.
DialogTemplate ProgressTemplate() {
    // The caption "^1" is replaced by the task's name, which is why the window is looked up as
    // "Contacts". Cancel is item 3 here, not 2 as in the other template.
    return {360,
            110,
            "^1",
            {{5, DialogItemKind::kStatic, 0, true, true, "8"},
             {2, DialogItemKind::kStatic, 0, true, true, "0"},
             {4, DialogItemKind::kStatic, 0, true, true, "8"},
             {3, DialogItemKind::kButton, 0, true, true, "4Cancel"}}};
}

// Finds a visible top-level window by its exact title, or gives null. Only the list is freed; the
// window still belongs to GTK, so the pointer must not be kept after the dialog closes.
GtkWindow* ShownWindow(const std::string& title) {
    GtkWindow* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t && !found; t = t->next) {
        const char* shown = gtk_window_get_title(GTK_WINDOW(t->data));
        // A window may have no title, so the pointer is tested before it is compared.
        if (shown && title == shown && gtk_widget_get_visible(GTK_WIDGET(t->data))) found = GTK_WINDOW(t->data);
    }
    g_list_free(tops);
    return found;
}

// Walks the widget tree depth first, a parent before its children. The type test also accepts
// derived types, and a widget that matches is still searched for more inside it.
void Collect(GtkWidget* widget, GType type, std::vector<GtkWidget*>& into) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) into.push_back(widget);
    if (!GTK_IS_CONTAINER(widget)) return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c; c = c->next)
        Collect(GTK_WIDGET(c->data), type, into);
    g_list_free(children);
}

// The window's widgets of a kind, in the order they were placed.
std::vector<GtkWidget*> WidgetsOf(GtkWindow* window, GType type) {
    std::vector<GtkWidget*> widgets;
    // A null window gives an empty list, so callers can test for emptiness alone.
    if (window) Collect(GTK_WIDGET(window), type, widgets);
    return widgets;
}

// Check boxes are buttons to GTK too, so toggle buttons are passed over. A button without label
// text gives null and is skipped before the comparison.
GtkWidget* ButtonLabelled(GtkWindow* window, const std::string& label) {
    for (GtkWidget* button : WidgetsOf(window, GTK_TYPE_BUTTON))
        if (!GTK_IS_TOGGLE_BUTTON(button) && gtk_button_get_label(GTK_BUTTON(button)) &&
            label == gtk_button_get_label(GTK_BUTTON(button)))
            return button;
    return nullptr;
}

// The environment must be set before the display is installed, since GTK reads it when it opens
// the display. Forcing x11 keeps a Wayland session from being used instead of the test's server.
void StartDesktop() {
    setenv("DISPLAY", sDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // Status 2 differs from 0 for success and 10 for failed checks, so a display that could
        // not be opened is told apart.
        std::_Exit(2);
    }
}

// What a person does in the dialog once it shows, and what the program gets.
struct AskCase {
    const char* what;
    std::function<void(GtkWindow*)> does;
    // The item number and the field's text that the program must see after the action.
    int item;
    std::u16string name;
};

struct Pending {
    const AskCase* c{nullptr};
    bool done{false};
};

// Timer callback that plays the person. Until the dialog is visible it asks to be called again;
// then it acts once, sets the flag and removes itself.
gboolean ActInAsk(gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GtkWindow* window = ShownWindow("Ask");
    if (!window) return G_SOURCE_CONTINUE;
    pending->c->does(window);
    pending->done = true;
    return G_SOURCE_REMOVE;
}

// Runs in the child process of the exit test and reports only through its exit status and stderr.
// The templates go in first, then the desktop display, then the classic dialogs that need both.
[[noreturn]] void AnswerClassicDialogs(const std::function<void(const std::vector<Quarn::ResourceModule::Entry>&)>& use) {
    use({DialogTest::Template(kAskTemplate, AskTemplate())});
    StartDesktop();
    StartClassicDialogs();
    const auto typeName = [](GtkWindow* window) {
        const std::vector<GtkWidget*> entries = WidgetsOf(window, GTK_TYPE_ENTRY);
        if (!entries.empty()) gtk_entry_set_text(GTK_ENTRY(entries.front()), "Ada");
    };
    const AskCase cases[] = {
        {"OK pressed after typing", [&](GtkWindow* w) {
             typeName(w);
             gtk_button_clicked(GTK_BUTTON(ButtonLabelled(w, "OK")));
         }, 1, u"Ada"},
        {"Return after typing", [&](GtkWindow* w) {
             typeName(w);
             GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
             // Freeing the event drops a reference to its window, so it is given one of its own;
             // without it the dialog's window would lose a reference it still needs.
             key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(w))));
             key->key.keyval = GDK_KEY_Return;
             // The key is handed straight to the dialog's window rather than sent through the X
             // server, and must end in the default button, item 1.
             gtk_widget_event(GTK_WIDGET(w), key);
             gdk_event_free(key);
         }, 1, u"Ada"},
        {"the check box clicked", [](GtkWindow* w) {
             const std::vector<GtkWidget*> checks = WidgetsOf(w, GTK_TYPE_CHECK_BUTTON);
             if (!checks.empty()) gtk_button_clicked(GTK_BUTTON(checks.front()));
         }, kDontItem, u""},
        {"Cancel pressed", [](GtkWindow* w) { gtk_button_clicked(GTK_BUTTON(ButtonLabelled(w, "Cancel"))); }, 2,
         u""},
        {"the close box", [](GtkWindow* w) { gtk_window_close(w); }, 2, u""},
    };
    int failures = 0;
    for (const AskCase& c : cases) {
        HWND dialog = OpenClassicDialog(kAskTemplate, 0);
        ShowClassicDialog(dialog);
        Pending pending{&c};
        // The timer is set before the modal call, because that call does not return until an item
        // has been chosen.
        g_timeout_add(50, ActInAsk, &pending);
        int item = 0;
        ClassicModalDialog(dialog, item);
        // The field is read while the dialog still exists, before it is closed.
        const Quarn::unistring name = GetClassicItemText(dialog, kNameItem);
        if (!pending.done || item != c.item || name != c.name) {
            std::fprintf(stderr, "%s: the program got item %d and name \"%s\", not item %d\n", c.what, item,
                         name.ToUTF8().c_str(), c.item);
            ++failures;
        }
        // The click must also reach the state that the program reads through the control's own
        // window, not just the widget on the screen.
        if (c.item == kDontItem && GetClassicItem(dialog, kDontItem) >= 0) {
            HWND check = nullptr;
            GetClassicItem(dialog, kDontItem, &check);
            if (::SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED) {
                std::fprintf(stderr, "%s: the check box is not checked for the program\n", c.what);
                ++failures;
            }
        }
        CloseClassicDialog(dialog);
        // A few waits of zero length let pending desktop events be handled, so that the window has
        // a chance to go before it is looked for.
        for (int i = 0; i < 5; ++i)
            Win::GetDisplay()->Wait(0);
        if (ShownWindow("Ask")) {
            std::fprintf(stderr, "%s: the dialog stayed on the screen after it closed\n", c.what);
            ++failures;
        }
    }
    std::_Exit(failures == 0 ? 0 : 10);
}

// What the person saw of the progress window before pressing its Cancel.
struct Watch {
    std::string message;
    double fraction{-1};
    bool pressed{false};
};

// Timer callback that presses Cancel only once the bar has reached a quarter, which proves that it
// moved while the work ran. If the window, the bar or the button is not there yet, it tries again
// at the next tick.
gboolean WatchAndCancel(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    GtkWindow* window = ShownWindow("Contacts");
    if (!window) return G_SOURCE_CONTINUE;
    const std::vector<GtkWidget*> bars = WidgetsOf(window, GTK_TYPE_PROGRESS_BAR);
    if (bars.empty() || gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bars.front())) < 0.25)
        return G_SOURCE_CONTINUE;
    watch->fraction = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bars.front()));
    // The window has other labels, such as the count, so only one that begins with "Saving" is
    // taken as the message.
    for (GtkWidget* label : WidgetsOf(window, GTK_TYPE_LABEL))
        if (std::string(gtk_label_get_text(GTK_LABEL(label))).find("Saving") == 0)
            watch->message = gtk_label_get_text(GTK_LABEL(label));
    if (GtkWidget* cancel = ButtonLabelled(window, "Cancel")) {
        gtk_button_clicked(GTK_BUTTON(cancel));
        watch->pressed = true;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// Runs in a child process like the dialog test. The handler and the watching timer are in place
// before the task starts, so the window is observed from its first appearance.
[[noreturn]] void WatchAndCancelTheWork(const std::function<void(const std::vector<Quarn::ResourceModule::Entry>&)>& use) {
    use({DialogTest::Template(kProgressTemplate, ProgressTemplate()), DialogTest::Text(329, 815, "Saving a copy…")});
    StartDesktop();
    StartClassicDialogs();
    OVTaskHandler handler;
    handler.SetWindowDelay(0);
    // The default handler is a pointer to a local object. It is set before the task is made and
    // cleared after the task's block has ended, so no task here outlives its handler.
    Quarn::TaskHandler::SetDefault(&handler);
    Watch watch;
    g_timeout_add(20, WatchAndCancel, &watch);
    int64_t step = 0;
    bool stopped = false;
    {
        const Quarn::unistring name(u"Contacts");
        Quarn::Task task(183, &name);
        task.SetRange(0, 1000);
        // The work: a step at a time, each asking whether to go on. Nothing
        // here waits for the window; the steps only run out if Cancel never comes.
        const int64_t startedMs = Win::GetDisplay()->GetElapsedMilliseconds();
        // The work gives up after 60 seconds; the flag then stays false and the test fails instead
        // of hanging.
        while (Win::GetDisplay()->GetElapsedMilliseconds() - startedMs < 60000) {
            // The position rises by one every 50 steps: step 12500 gives 250 of 1000, the quarter
            // that the watcher waits for. The cap at 999 keeps the task short of its end however
            // long it runs.
            task.SetCurrent(std::min<int64_t>(step / 50, 999));
            // A false result is how the pressed Cancel reaches the work; the loop itself never
            // looks at the watcher's flag.
            if (!task.Continue()) {
                stopped = true;
                break;
            }
            ++step;
            // With 100 microseconds a step, reaching the quarter takes at least 1.25 seconds,
            // which leaves the 20 millisecond timer many chances to run.
            g_usleep(100);
        }
    }
    Quarn::TaskHandler::SetDefault(nullptr);
    int failures = 0;
    if (!watch.pressed) {
        std::fprintf(stderr, "the progress window never showed its bar moving, or had no Cancel\n");
        ++failures;
    }
    if (!stopped) {
        std::fprintf(stderr, "Cancel did not stop the work\n");
        ++failures;
    }
    if (watch.message != "Saving a copy…") {
        std::fprintf(stderr, "the window showed the message \"%s\"\n", watch.message.c_str());
        ++failures;
    }
    // The task has ended by now; these waits let its window disappear before the last check.
    for (int i = 0; i < 5; ++i)
        Win::GetDisplay()->Wait(0);
    if (ShownWindow("Contacts")) {
        std::fprintf(stderr, "the progress window stayed after the work ended\n");
        ++failures;
    }
    std::_Exit(failures == 0 ? 0 : 10);
}

class ClassicDialogFace : public DialogTest::Fixture {
protected:
    // Wraps the fixture's module setup for the free functions above, which are not members of the
    // fixture. The function captures the fixture, so it must not outlive the test.
    std::function<void(const std::vector<Quarn::ResourceModule::Entry>&)> Use() {
        return [this](const std::vector<Quarn::ResourceModule::Entry>& entries) { UseModule(entries); };
    }
};

TEST_F(ClassicDialogFace, APersonsAnswerInTheDesktopDialogIsTheItemTheProgramGets) {
    // The server belongs to the parent process and a zero id means that none started, so the test
    // is skipped, not failed.
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    // GTK is started only in the child, so each test gets it fresh. The check is not fatal, so the
    // server is stopped even when it fails.
    EXPECT_EXIT(AnswerClassicDialogs(Use()), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

TEST_F(ClassicDialogFace, AProgressWindowMovesOnWhileTheWorkRunsAndItsCancelStopsIt) {
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    // Passes only on status 0: the bar moved, Cancel stopped the work, the message matched and the
    // window went away.
    EXPECT_EXIT(WatchAndCancelTheWork(Use()), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

} // namespace

} // namespace classic_face_test
