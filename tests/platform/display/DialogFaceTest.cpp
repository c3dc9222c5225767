// A dialog's desktop face on a real desktop (an X server of the test's own):
// what the program sets through its item calls shows in the face, and what a
// person does in the face is what the program then reads through the same
// calls, with the notifications it would get headless.

#include "XServerForTest.h"

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "display/DesktopDisplay.h"
#include "win/AfxDialog.h"
#include "win/WinDisplay.h"
#include "win/WinGdi.h"
#include "win/WinHost.h"
#include "win/WinMonthCal.h"
#include "win/WinUserExtras.h"
#include "win/WinUser.h"
#include "testing/Testing.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dialog_face_test {

using Quarn::DialogItemKind;

namespace {

// Each test hands this to XServerForTest::Start before the child process begins; the child then
// puts it into DISPLAY.
std::string sDisplay;

// These numbers appear as text in the expected notifications, such as 11:768 for kName, so
// renumbering an item means changing those strings. They stay clear of IDOK and IDCANCEL, which
// are 1 and 2.
enum Id {
    kLabel = 10,
    kName = 11,
    kSecret = 12,
    kCheck = 13,
    kRadioA = 14,
    kRadioB = 15,
    kList = 16,
    kCombo = 17,
    kCount = 18,
    kDay = 19,
    kPicture = 20,
    kBar = 21
};

// A dialog made in code, as a template would make it, that notes what its
// items told it.
class NotingDialog : public CDialog {
public:
    // Notes the item in the low word and the notification code in the high word, as 13:0 for a
    // click on kCheck. The note is made before the base class acts, so the command that ends the
    // dialog is recorded too.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        heard.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
        return CDialog::OnCommand(wParam, lParam);
    }
    // A spin box's step and a date picker's change, noted as item:message.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The scroll message carries the sending control's window in lParam, from which the item
        // number is read; the new position is in the high word. A step to 9 is noted as 18:scroll
        // 9.
        if (message == WM_VSCROLL)
            heard.push_back(std::to_string(GetWindowLongPtrW(reinterpret_cast<HWND>(lParam), GWLP_ID)) + ":scroll " +
                            std::to_string(HIWORD(wParam)));
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            heard.push_back(std::to_string(header->idFrom) + ":notify " + std::to_string(header->code));
        }
        // Passing every message on keeps the dialog working as usual; the notes are only a side
        // record.
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // Emptied before each act of a person, after which the last note is compared.
    std::vector<std::string> heard;
};

// The order of the items is a contract with Widget(), which finds them by position. A new item
// also needs a place in the order table there and a new count in RunTheItemTable.
void Make(NotingDialog& dialog) {
    dialog.CreateDialogWindow(nullptr);
    dialog.SetWindowText(u"Item Access");
    // Stands directly before the name field on purpose: the face is expected to tie the label's
    // mnemonic to kName.
    dialog.AddItem(DialogItemKind::kStatic, kLabel, u"&Name:", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kEdit, kName, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kEdit, kSecret, u"", WS_VISIBLE | ES_PASSWORD);
    dialog.AddItem(DialogItemKind::kCheckBox, kCheck, u"&Descending", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kRadio, kRadioA, u"First", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kRadio, kRadioB, u"Second", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kList, kList, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kCombo, kCombo, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kSpin, kCount, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kDate, kDay, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kPicture, kPicture, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kProgress, kBar, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kDefaultButton, IDOK, u"OK", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kButton, IDCANCEL, u"Cancel", WS_VISIBLE);
    // List and pop-up get the same three rows, so the indices 0 to 2 used in the cases mean Alpha,
    // Beta and Gamma in both.
    for (const char16_t* row : {u"Alpha", u"Beta", u"Gamma"}) {
        dialog.AddItemRow(kList, row);
        dialog.AddItemRow(kCombo, row);
    }
}

// The face's widgets in the items' order: the desktop window titled as the
// dialog holds them in the order they were placed.
std::vector<GtkWidget*> FaceWidgets() {
    // Hidden windows are included, because the only test is the title. An empty result therefore
    // means that the face is gone and not just out of sight.
    std::vector<GtkWidget*> widgets;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(t->data));
        if (!title || std::string(title) != "Item Access") continue;
        GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(t->data));
        GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
        for (GList* c = children; c; c = c->next) {
            GtkWidget* w = GTK_WIDGET(c->data);
            // A list and a multi-line field sit in a scrolled window, a
            // picture in a box that takes its clicks.
            widgets.push_back(GTK_IS_SCROLLED_WINDOW(w) || GTK_IS_EVENT_BOX(w) ? gtk_bin_get_child(GTK_BIN(w)) : w);
        }
        // This frees the list alone; the widgets in it still belong to the toolkit.
        g_list_free(children);
    }
    g_list_free(tops);
    return widgets;
}

// Looks the widget up anew on each call, so no pointer is kept across a change of the face. Gives
// null for an unknown number or when the face holds fewer widgets than expected.
GtkWidget* Widget(int id) {
    static const int order[] = {kLabel, kName,  kSecret, kCheck,   kRadioA, kRadioB, kList,
                                kCombo, kCount, kDay,    kPicture, kBar,    IDOK,    IDCANCEL};
    const std::vector<GtkWidget*> widgets = FaceWidgets();
    for (size_t i = 0; i < std::size(order) && i < widgets.size(); ++i)
        if (order[i] == id) return widgets[i];
    return nullptr;
}

// Does not check that the day exists, which the case with 29 February 2023 needs. The time of day
// stays zero.
SYSTEMTIME Day(int year, int month, int day) {
    SYSTEMTIME time{};
    time.wYear = WORD(year);
    time.wMonth = WORD(month);
    time.wDay = WORD(day);
    return time;
}

// A 2 by 2 picture, every pixel opaque red.
HBITMAP RedSquare() {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 2;
    // A negative height means that the rows run from top to bottom.
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, 0, &bits, nullptr, 0);
    // Four values cover 2 by 2 pixels, and 32-bit rows need no padding. In 0xFFFF0000 the top byte
    // is the alpha and the next one the red.
    if (bits) std::fill_n(static_cast<uint32_t*>(bits), 4, 0xFFFF0000u);
    return bitmap;
}

// Gives -1 when no row is selected. The rows form a flat list, so the first index of the path is
// the row number. The path is a copy that has to be freed here.
int ListRow(GtkWidget* list) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), &model, &iter)) return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

// The program's calls, one case a row: what it does, and what the face must
// show afterwards.
struct ProgramCase {
    const char* what;
    std::function<void(NotingDialog&)> does;
    // Takes no dialog, so it judges by the widgets and not by what the program itself remembers.
    std::function<bool()> shows;
};

// A person's acts, one case a row: what they do in the face, what the program
// then reads, and what the dialog heard (item:code).
struct PersonCase {
    const char* what;
    std::function<void()> does;
    // The counterpart to the above: it gets the dialog and asks through the program's calls.
    std::function<bool(NotingDialog&)> reads;
    // The last note the act must leave, in the form that NotingDialog writes.
    const char* heard;
};

// Handling a message can give the desktop something to do, and a desktop event can post a message,
// so the two are served in turn. Five rounds let such a chain settle without waiting for time to
// pass.
void Pump() {
    Win::IDisplay* display = Win::GetDisplay();
    for (int i = 0; i < 5; ++i) {
        display->Wait(0);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// Runs in the child process of a death test and reports by exit status: 2 without a desktop
// display, 3 when the dialog is not shown, 4 for a wrong number of widgets, 10 when any case
// failed, 0 otherwise. Reasons go to stderr.
[[noreturn]] void RunTheItemTable() {
    int failures = 0;
    const auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        ++failures;
    };
    // The environment has to be set before InstallDesktopDisplay, since GTK reads it when it opens
    // the display. Forcing x11 keeps it from picking a Wayland session, and NO_AT_BRIDGE leaves
    // out the accessibility bridge.
    setenv("DISPLAY", sDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::_Exit(2);
    }
    NotingDialog dialog;
    Make(dialog);
    dialog.ShowWindow(SW_SHOW);
    if (!Win::GetDisplay()->ShowDialog(dialog.m_hWnd, nullptr, false)) {
        std::fprintf(stderr, "the dialog was not shown\n");
        std::_Exit(3);
    }
    Pump();
    // Widget() goes by position, so with a different count the cases below would look at the wrong
    // widgets. That is why this ends the run instead of counting as one failure.
    if (FaceWidgets().size() != 14) {
        std::fprintf(stderr, "the face holds %zu widgets, not one per item\n", FaceWidgets().size());
        std::_Exit(4);
    }

    // The cases run in order on one dialog and build on each other. What they leave behind is also
    // the starting point for the person's cases: the check box ticked, both radio buttons off,
    // list row 1 and pop-up row 2 selected.
    const ProgramCase programCases[] = {
        {"text set", [](NotingDialog& d) { d.SetDlgItemText(kName, u"Zoë"); },
         [] { return std::string(gtk_entry_get_text(GTK_ENTRY(Widget(kName)))) == "Zoë"; }},
        {"label with its mnemonic", [](NotingDialog&) {},
         [] { return gtk_label_get_mnemonic_widget(GTK_LABEL(Widget(kLabel))) == Widget(kName); }},
        {"check box checked", [](NotingDialog& d) { d.CheckDlgButton(kCheck, BST_CHECKED); },
         [] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(kCheck))) == TRUE; }},
        {"radio button checked",
         [](NotingDialog& d) {
             // The two buttons are set one by one; each call here names a single button.
             d.CheckDlgButton(kRadioA, BST_UNCHECKED);
             d.CheckDlgButton(kRadioB, BST_CHECKED);
         },
         [] {
             return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(kRadioB))) &&
                    !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(kRadioA)));
         }},
        {"radio buttons both off",
         [](NotingDialog& d) {
             // A GTK radio group normally keeps one button active, while the program's calls can
             // turn them both off. The face has to be able to show that state.
             d.CheckDlgButton(kRadioB, BST_UNCHECKED);
         },
         [] {
             return !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(kRadioA))) &&
                    !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(kRadioB)));
         }},
        {"list rows and selection", [](NotingDialog& d) { d.SetItemSelection(kList, 1); },
         [] {
             return ListRow(Widget(kList)) == 1 &&
                    gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(Widget(kList))), nullptr) == 3;
         }},
        {"pop-up selection", [](NotingDialog& d) { d.SetItemSelection(kCombo, 2); },
         [] { return gtk_combo_box_get_active(GTK_COMBO_BOX(Widget(kCombo))) == 2; }},
        {"spin box's range and number",
         [](NotingDialog& d) {
             // The range comes first, so that 7 lies inside it when the position is set.
             d.GetDlgItem(kCount)->SendMessage(UDM_SETRANGE32, 1, 20);
             d.GetDlgItem(kCount)->SendMessage(UDM_SETPOS32, 0, 7);
         },
         [] {
             double low = 0, high = 0;
             gtk_spin_button_get_range(GTK_SPIN_BUTTON(Widget(kCount)), &low, &high);
             return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(Widget(kCount))) == 7 && low == 1 && high == 20;
         }},
        {"date picker's day",
         [](NotingDialog& d) {
             // 2024 is a leap year, so this day exists. The next case needs it as the day that
             // must remain.
             const SYSTEMTIME day = Day(2024, 2, 29);
             d.GetDlgItem(kDay)->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
         },
         [] { return std::string(gtk_button_get_label(GTK_BUTTON(Widget(kDay)))) == "2024-02-29"; }},
        {"a day that does not exist refused",
         [](NotingDialog& d) {
             // 2023 has no 29 February. The label must still show the day from the case before, so
             // these two cases have to stay in this order.
             const SYSTEMTIME day = Day(2023, 2, 29);
             d.GetDlgItem(kDay)->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
         },
         [] { return std::string(gtk_button_get_label(GTK_BUTTON(Widget(kDay)))) == "2024-02-29"; }},
        {"picture given",
         [](NotingDialog& d) {
             d.GetDlgItem(kPicture)->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(RedSquare()));
         },
         [] { return gtk_image_get_storage_type(GTK_IMAGE(Widget(kPicture))) == GTK_IMAGE_SURFACE; }},
        {"progress bar's position",
         [](NotingDialog& d) {
             // Position 50 in a range from 0 to 200 is 50 / 200 = 0.25, which a double holds
             // exactly, so the comparison with == is sound.
             d.GetDlgItem(kBar)->SendMessage(PBM_SETRANGE32, 0, 200);
             d.GetDlgItem(kBar)->SendMessage(PBM_SETPOS, 50, 0);
         },
         [] { return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(Widget(kBar))) == 0.25; }},
        {"item greyed", [](NotingDialog& d) { ::EnableWindow(d.GetDlgItem(kCheck)->m_hWnd, FALSE); },
         [] { return !gtk_widget_get_sensitive(Widget(kCheck)); }},
        {"item hidden", [](NotingDialog& d) { d.GetDlgItem(kCombo)->ShowWindow(SW_HIDE); },
         [] { return !gtk_widget_get_visible(Widget(kCombo)); }},
        {"default button moved", [](NotingDialog& d) { d.SetDefaultButton(IDCANCEL); },
         [] {
             GtkWidget* window = gtk_widget_get_toplevel(Widget(IDCANCEL));
             return gtk_window_get_default_widget(GTK_WINDOW(window)) == Widget(IDCANCEL);
         }},
    };
    // A failed case is noted and the rest still run, so one run reports all the differences.
    // Pumping comes before the check because the face may take up a change only when events are
    // handled.
    for (const ProgramCase& c : programCases) {
        c.does(dialog);
        Pump();
        if (!c.shows()) fail(std::string("the program's ") + c.what + " does not show in the face");
    }
    ::EnableWindow(dialog.GetDlgItem(kCheck)->m_hWnd, TRUE);
    // Together with the line above and below, this undoes the last three cases. The check box must
    // be enabled and the pop-up shown again before a person can use them.
    dialog.GetDlgItem(kCombo)->ShowWindow(SW_SHOW);
    dialog.SetDefaultButton(IDOK);
    Pump();

    // GTK calls stand in for mouse and keyboard, and each act moves away from the value that the
    // program cases left, since an unchanged value would give no notification. Closing the window
    // comes last because it ends the dialog; it must be heard as 2:0, the Cancel button.
    const PersonCase personCases[] = {
        {"text typed", [] { gtk_entry_set_text(GTK_ENTRY(Widget(kName)), "Ada"); },
         [](NotingDialog& d) { return d.GetDlgItemText(kName) == u"Ada"; }, "11:768"},
        {"password typed", [] { gtk_entry_set_text(GTK_ENTRY(Widget(kSecret)), "s3cret"); },
         [](NotingDialog& d) { return d.GetDlgItemText(kSecret) == u"s3cret"; }, "12:768"},
        {"check box clicked", [] { gtk_button_clicked(GTK_BUTTON(Widget(kCheck))); },
         [](NotingDialog& d) { return d.IsDlgButtonChecked(kCheck) == BST_UNCHECKED; }, "13:0"},
        {"radio button clicked", [] { gtk_button_clicked(GTK_BUTTON(Widget(kRadioA))); },
         [](NotingDialog& d) { return d.IsDlgButtonChecked(kRadioA) == BST_CHECKED; }, "14:0"},
        {"list row picked",
         [] {
             // Index 2 is Gamma. Row 1 is selected at this point, so the selection really changes.
             GtkTreePath* path = gtk_tree_path_new_from_indices(2, -1);
             gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(Widget(kList))), path);
             gtk_tree_path_free(path);
         },
         [](NotingDialog& d) { return d.GetItemSelection(kList) == 2; }, "16:1"},
        {"pop-up item chosen", [] { gtk_combo_box_set_active(GTK_COMBO_BOX(Widget(kCombo)), 0); },
         [](NotingDialog& d) { return d.GetItemSelection(kCombo) == 0; }, "17:1"},
        {"spin box stepped", [] { gtk_spin_button_set_value(GTK_SPIN_BUTTON(Widget(kCount)), 9); },
         [](NotingDialog& d) { return d.GetDlgItem(kCount)->SendMessage(UDM_GETPOS32, 0, 0) == 9; }, "18:scroll 9"},
        {"day picked in the calendar",
         [] {
             // The date item is a menu button, and its popover holds the calendar as its single
             // child.
             GtkWidget* popover = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(Widget(kDay))));
             GtkCalendar* calendar = GTK_CALENDAR(gtk_bin_get_child(GTK_BIN(popover)));
             // GTK counts months from 0, so 2 is March, while SYSTEMTIME counts from 1 and the
             // program must read 3. Setting month and day separately may notify more than once;
             // comparing only the last note allows for that.
             gtk_calendar_select_month(calendar, 2, 2024);
             gtk_calendar_select_day(calendar, 3);
         },
         [](NotingDialog& d) {
             SYSTEMTIME day{};
             d.GetDlgItem(kDay)->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day));
             return day.wYear == 2024 && day.wMonth == 3 && day.wDay == 3;
         },
         "19:notify -759"},
        {"Escape", [] { gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(Widget(IDOK)))); },
         [](NotingDialog& d) { return d.IsEnded() && d.GetModalResult() == IDCANCEL; }, "2:0"},
    };
    for (const PersonCase& c : personCases) {
        // Without this an act that caused no notification could pass on the note of an earlier
        // one.
        dialog.heard.clear();
        c.does();
        Pump();
        if (!c.reads(dialog)) fail(std::string("the person's ") + c.what + " is not what the program reads");
        // Compares the last note alone, as one act may cause several. An empty list is tested
        // first because back() needs an element.
        if (dialog.heard.empty() || dialog.heard.back() != c.heard)
            fail(std::string("after the person's ") + c.what + " the dialog heard " +
                 (dialog.heard.empty() ? std::string("nothing") : dialog.heard.back()) + ", not " + c.heard);
    }
    dialog.DestroyWindow();
    Pump();
    // FaceWidgets also counts hidden windows, so this demands that the desktop window was
    // destroyed.
    if (!FaceWidgets().empty()) fail("the face stayed after the dialog's window went");
    // Leaves at once, without static destructors or exit handlers, so toolkit clean-up cannot
    // change the status.
    std::_Exit(failures == 0 ? 0 : 10);
}

// A page made in code: one item, its title, and what it last saved.
class NotingPage : public CPropertyPage {
public:
    // Keeps the pointer to the title and not a copy, so the text must outlive the page, as the
    // literals used here do.
    NotingPage(const char16_t* title, DialogItemKind kind, int id) : mTitle(title), mKind(kind), mId(id) {}
    BOOL OnInitDialog() override {
        SetWindowText(mTitle);
        // An edit starts empty, so whatever it saves later was typed; other kinds get a caption.
        AddItem(mKind, mId, mKind == DialogItemKind::kEdit ? u"" : u"Option", WS_VISIBLE);
        return TRUE;
    }
    // The text is copied out at the moment of applying, so saved stays empty unless the sheet
    // applies its pages.
    BOOL OnApply() override {
        saved = GetDlgItemText(mId);
        return TRUE;
    }
    std::u16string saved;

private:
    const char16_t* mTitle;
    DialogItemKind mKind;
    int mId;
};

// Gives null until the sheet's window is visible with a notebook as the first child of its box.
// The timer step relies on that to know when it can begin.
GtkNotebook* ShownNotebook() {
    GtkNotebook* notebook = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t && !notebook; t = t->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(t->data));
        if (!title || std::string(title) != "Sheet" || !gtk_widget_get_visible(GTK_WIDGET(t->data))) continue;
        GtkWidget* box = gtk_bin_get_child(GTK_BIN(t->data));
        if (!GTK_IS_BOX(box)) continue;
        GList* children = gtk_container_get_children(GTK_CONTAINER(box));
        if (children && GTK_IS_NOTEBOOK(children->data)) notebook = GTK_NOTEBOOK(children->data);
        g_list_free(children);
    }
    g_list_free(tops);
    return notebook;
}

// What a person does in the sheet, step by step while it runs: a tab
// chosen, text typed on that page, OK.
struct SheetSteps {
    int step{0};
    int tabs{0};
    std::string tabTitle;
    CPropertySheet* sheet{nullptr};
    // Stays -1 when the second step did not run, which the check at the end then reports.
    int activeAfterTab{-1};
};

// A timer callback that runs inside the sheet's modal loop. It does one act per tick, so the sheet
// can handle each one before the next, and ticks before the notebook is shown do not use up a
// step.
gboolean SheetStep(gpointer data) {
    auto* steps = static_cast<SheetSteps*>(data);
    GtkNotebook* notebook = ShownNotebook();
    if (!notebook) return G_SOURCE_CONTINUE;
    switch (steps->step++) {
    case 0:
        steps->tabs = gtk_notebook_get_n_pages(notebook);
        // Pages count from 0, so 1 is the second page.
        steps->tabTitle = gtk_notebook_get_tab_label_text(notebook, gtk_notebook_get_nth_page(notebook, 1));
        gtk_notebook_set_current_page(notebook, 1);
        return G_SOURCE_CONTINUE;
    case 1: {
        // Read one tick after the tab was chosen, when the sheet has had time to follow the
        // change.
        steps->activeAfterTab = steps->sheet->GetActiveIndex();
        GtkWidget* page = gtk_notebook_get_nth_page(notebook, 1);
        GList* children = gtk_container_get_children(GTK_CONTAINER(page));
        // The page has a single item, the edit, so the first child is the field to type into.
        if (children) gtk_entry_set_text(GTK_ENTRY(children->data), "Typed on page two");
        g_list_free(children);
        return G_SOURCE_CONTINUE;
    }
    default:
        // OK: the frame's first button, below the notebook.
        GtkWidget* box = gtk_widget_get_parent(GTK_WIDGET(notebook));
        GList* children = gtk_container_get_children(GTK_CONTAINER(box));
        // The second child of the box is the row of buttons. The check for a next element keeps a
        // box without one from being followed into nothing.
        GList* buttons = children && children->next ? gtk_container_get_children(GTK_CONTAINER(children->next->data))
                                                    : nullptr;
        if (buttons) gtk_button_clicked(GTK_BUTTON(buttons->data));
        g_list_free(buttons);
        g_list_free(children);
        // Ends the timer, because its data lives on the stack of RunASheet.
        return G_SOURCE_REMOVE;
    }
}

[[noreturn]] void RunASheet() {
    setenv("DISPLAY", sDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) std::_Exit(2);
    NotingPage first(u"First", DialogItemKind::kCheckBox, 301);
    NotingPage second(u"Second", DialogItemKind::kEdit, 302);
    CPropertySheet sheet(u"Sheet");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    SheetSteps steps;
    steps.sheet = &sheet;
    // Set before DoModal, which does not return until the sheet ends; the steps reach the sheet
    // only through this timer. The steps object must live until the timer has ended.
    g_timeout_add(200, SheetStep, &steps);
    const int result = sheet.DoModal();
    int failures = 0;
    const auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        ++failures;
    };
    // The notebook is gone by now, so the checks use what the steps recorded. The text saved by
    // the second page shows that OK reached its OnApply.
    if (steps.tabs != 2 || steps.tabTitle != "Second") fail("the pages are not the notebook's tabs");
    if (steps.activeAfterTab != 1) fail("choosing the second tab did not bring its page to the front");
    if (result != IDOK) fail("OK did not end the sheet with IDOK: " + std::to_string(result));
    if (second.saved != u"Typed on page two") fail("the second page did not save what was typed on it");
    std::_Exit(failures == 0 ? 0 : 10);
}

TEST(DesktopDialogFace, ASheetsPagesAreTabsAndItsOkAppliesThem) {
    // The parent owns the X server and the child does the GTK work, which keeps the toolkit and
    // the changed environment out of the test program. Without a server the test is skipped, not
    // failed.
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    // A failed EXPECT_EXIT does not leave the test, so the server is stopped in either case. The
    // empty pattern accepts whatever the child printed.
    EXPECT_EXIT(RunASheet(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

// A dialog with OK and Cancel only, over an owner.
class PlainDialog : public CDialog {
public:
    // Template number 0, since the items are made in OnInitDialog and not read from a module.
    explicit PlainDialog(CWnd* owner) : CDialog(0, owner) {}
    BOOL OnInitDialog() override {
        SetWindowText(u"Owned");
        AddItem(DialogItemKind::kDefaultButton, IDOK, u"OK", WS_VISIBLE);
        AddItem(DialogItemKind::kButton, IDCANCEL, u"Cancel", WS_VISIBLE);
        return TRUE;
    }
};

// Runs once from the timer, while the owned dialog is in its modal loop.
gboolean DestroyTheOwner(gpointer owner) {
    DestroyWindow(static_cast<HWND>(owner));
    return G_SOURCE_REMOVE;
}

// Counts visible windows titled Owned; the condition adds 1 or 0 for each window. A title can be
// null, so that is tested first.
int ShownFaces() {
    int shown = 0;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(t->data));
        shown += title && std::string(title) == "Owned" && gtk_widget_get_visible(GTK_WIDGET(t->data));
    }
    g_list_free(tops);
    return shown;
}

[[noreturn]] void CloseTheOwnerUnderTheDialog() {
    setenv("DISPLAY", sDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) std::_Exit(2);
    CDialog owner;
    owner.CreateDialogWindow(nullptr);
    owner.ShowWindow(SW_SHOW);
    PlainDialog dialog(&owner);
    // The delay lets the dialog come up before its owner is destroyed. No one presses a button
    // here, so DoModal can return only because the owner went.
    g_timeout_add(300, DestroyTheOwner, owner.m_hWnd);
    const int result = dialog.DoModal();
    if (result != IDCANCEL) {
        std::fprintf(stderr, "the dialog ended with %d, not as cancelled\n", result);
        std::_Exit(3);
    }
    // Gives the desktop time to take the window away before looking, since that may happen after
    // DoModal has returned.
    for (int i = 0; i < 20; ++i)
        Win::GetDisplay()->Wait(10);
    if (ShownFaces() != 0) {
        std::fprintf(stderr, "the dialog's face stayed\n");
        std::_Exit(4);
    }
    std::_Exit(0);
}

TEST(DesktopDialogFace, ADialogWhoseOwnerGoesEndsAsCancelled) {
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    EXPECT_EXIT(CloseTheOwnerUnderTheDialog(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

// What a person does in the colour chooser once it shows.
struct ColorCase {
    const char* what;
    std::function<void(GtkWidget*)> does;
    // 1 when a colour was chosen, 0 when the chooser was closed.
    int answer;
    uint32_t colorRef;
};

// Ticks until a colour chooser is visible, acts on it once and then ends the timer, so each case
// needs a timer of its own.
gboolean ActInChooser(gpointer data) {
    const auto* c = static_cast<const ColorCase*>(data);
    GtkWidget* chooser = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t && !chooser; t = t->next)
        if (GTK_IS_COLOR_CHOOSER_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
            chooser = GTK_WIDGET(t->data);
    g_list_free(tops);
    if (!chooser) return G_SOURCE_CONTINUE;
    c->does(chooser);
    return G_SOURCE_REMOVE;
}

[[noreturn]] void ChooseColours() {
    setenv("DISPLAY", sDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) std::_Exit(2);
    // A colour reference holds blue, green and red from high to low. Red 1.0 gives FF, green 0.5
    // gives 80 (127.5 rounded up) and blue 0 gives 00, hence 0x000080FF. Closing the chooser must
    // leave the starting colour untouched.
    const ColorCase cases[] = {
        {"a colour chosen",
         [](GtkWidget* chooser) {
             const GdkRGBA orange{1.0, 0.5, 0.0, 1.0};
             gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &orange);
             gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
         },
         1, 0x000080FFu},
        {"the chooser closed", [](GtkWidget* chooser) { gtk_window_close(GTK_WINDOW(chooser)); }, 0, 0x00123456u},
    };
    int failures = 0;
    for (const ColorCase& c : cases) {
        // Starts each case from the same colour, so an answer of 0 that still changed it would be
        // noticed.
        uint32_t colorRef = 0x00123456u;
        // The timer takes a pointer to non-const data; ActInChooser casts it back to const and
        // only reads it.
        g_timeout_add(50, ActInChooser, const_cast<ColorCase*>(&c));
        const int answer = Win::GetDisplay()->ChooseColor(nullptr, colorRef);
        if (answer != c.answer || colorRef != c.colorRef) {
            std::fprintf(stderr, "%s: answered %d with %06x\n", c.what, answer, unsigned(colorRef));
            ++failures;
        }
    }
    std::_Exit(failures == 0 ? 0 : 10);
}

TEST(DesktopDialogFace, TheColourChooserGivesTheColourChosenAndNothingWhenClosed) {
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    EXPECT_EXIT(ChooseColours(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

// The widgets placed in a face, each with where the toolkit put it.
struct Placed {
    GtkWidget* widget;
    // Relative to the fixed container that holds the widget, not to the window.
    GtkAllocation at;
};

// Walks down from a window to the fixed containers and collects their visible children. It does
// not look inside those children, so an item built from several widgets counts as one. The out
// parameter fixed keeps the first container found, and the caller takes the dialog's bounds from
// it.
void PlacedIn(GtkWidget* widget, std::vector<Placed>& placed, GtkWidget*& fixed) {
    if (GTK_IS_FIXED(widget)) {
        // A sheet's pages are fixed containers too; the shown one is checked.
        if (!gtk_widget_get_mapped(widget)) return;
        if (!fixed) fixed = widget;
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next) {
            GtkWidget* child = GTK_WIDGET(c->data);
            if (!gtk_widget_get_visible(child)) continue;
            Placed p{child, {}};
            gtk_widget_get_allocation(child, &p.at);
            // GTK gives both places in the coordinates of the surrounding window, so the
            // container's origin is subtracted. A child at 15,50 in a container at 10,20 lies at
            // 5,30.
            GtkAllocation origin{};
            gtk_widget_get_allocation(widget, &origin);
            p.at.x -= origin.x;
            p.at.y -= origin.y;
            placed.push_back(p);
        }
        g_list_free(children);
        return;
    }
    if (!GTK_IS_CONTAINER(widget)) return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c; c = c->next)
        PlacedIn(GTK_WIDGET(c->data), placed, fixed);
    g_list_free(children);
}

// Touching edges count as inside: an item from 0 to 10 fits a dialog 10 wide.
bool Inside(const GtkAllocation& a, const GtkAllocation& b) {
    return b.x <= a.x && b.y <= a.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
}

// Strict comparisons, so neighbours that share an edge do not overlap. If one ends at 10 and the
// next begins at 10, the test 10 < 10 fails.
bool Overlap(const GtkAllocation& a, const GtkAllocation& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A mnemonic marks a letter: an item whose text marks a blank (a lone "&"
// meant as an ampersand) shows the blank in the ampersand's place.
bool MarksABlank(GtkWidget* widget) {
    // GTK marks a mnemonic with an underscore. Widgets other than buttons and labels, and those
    // that do not use underscores this way, leave text null, and the loop then does nothing.
    const char* text = GTK_IS_BUTTON(widget) && gtk_button_get_use_underline(GTK_BUTTON(widget))
                           ? gtk_button_get_label(GTK_BUTTON(widget))
                       : GTK_IS_LABEL(widget) && gtk_label_get_use_underline(GTK_LABEL(widget))
                           ? gtk_label_get_label(GTK_LABEL(widget))
                           : nullptr;
    for (const char* c = text; c && *c; ++c) {
        if (*c != '_') continue;
        // A doubled underscore is a literal one, so both characters are stepped over. "A __ B"
        // marks nothing, while "A _ B" marks the blank.
        if (c[1] == '_') {
            ++c;
            continue;
        }
        if (c[1] == ' ' || c[1] == 0) return true;
    }
    return false;
}

// Shows each dialog template of the English module in turn and checks the places GTK gave its
// items. Exit status 2 means that the module was not loaded, 3 no desktop display, 4 that no
// template was shown, and 10 that at least one item or dialog was wrong.
[[noreturn]] void ShowEveryTemplate() {
    setenv("DISPLAY", sDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    std::shared_ptr<const Quarn::ResourceModule> module;
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    if (!bin || Quarn::ResourceModule::Load(Quarn::UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"),
                                            module)
                        .GetError() != 0)
        std::_Exit(2);
    Quarn::ResourceModule::SetCurrent(module);
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) std::_Exit(3);
    int failures = 0, shown = 0;
    // Tries every 16-bit number from 1 up, so new templates are covered without a list. The
    // counter is wider than 16 bits, otherwise it would wrap and the loop would not end.
    for (uint32_t id = 1; id <= 0xFFFF; ++id) {
        if (!module->Find(Quarn::ResourceModule::Kind::kTemplate, 0, id)) continue;
        const std::string name = "template " + std::to_string(id);
        CDialog dialog(id);
        if (!dialog.CreateDialogWindow(nullptr)) {
            std::fprintf(stderr, "%s: not made\n", name.c_str());
            ++failures;
            continue;
        }
        dialog.ShowWindow(SW_SHOW);
        if (!Win::GetDisplay()->ShowDialog(dialog.m_hWnd, nullptr, false)) {
            std::fprintf(stderr, "%s: not shown\n", name.c_str());
            ++failures;
            // A dialog left behind would be among the windows measured for the next template.
            dialog.DestroyWindow();
            continue;
        }
        ++shown;
        std::vector<Placed> placed;
        GtkWidget* fixed = nullptr;
        // Shown, and every item given its place by the toolkit.
        const auto allPlaced = [&] {
            // Before its first layout a GTK widget has the place -1,-1 and the size 1 by 1, so a
            // negative place or a width of 1 means not yet. An item truly placed at a negative
            // position uses up the 200 rounds and is then reported as lying outside.
            for (const Placed& p : placed)
                if (p.at.x < 0 || p.at.y < 0) return false;
            return fixed && gtk_widget_get_allocated_width(fixed) > 1;
        };
        for (int i = 0; i < 200 && !allPlaced(); ++i) {
            Win::GetDisplay()->Wait(5);
            // Collected afresh in each round, because places read before the layout was done are
            // of no use.
            placed.clear();
            fixed = nullptr;
            GList* tops = gtk_window_list_toplevels();
            for (GList* t = tops; t; t = t->next)
                if (gtk_widget_get_mapped(GTK_WIDGET(t->data))) PlacedIn(GTK_WIDGET(t->data), placed, fixed);
            g_list_free(tops);
        }
        // Without a container nothing was collected either, so the checks below have nothing to go
        // through and this is the one failure reported.
        if (!fixed) {
            std::fprintf(stderr, "%s: never laid out on the screen\n", name.c_str());
            ++failures;
        }
        // The dialog's bounds are the ones the layout gave it.
        int width = 0, height = 0;
        if (fixed) gtk_widget_get_size_request(fixed, &width, &height);
        const GtkAllocation bounds{0, 0, width, height};
        for (size_t a = 0; a < placed.size(); ++a) {
            // The checks are independent, so one item can be reported for several reasons.
            if (MarksABlank(placed[a].widget)) {
                std::fprintf(stderr, "%s: item %zu (%s) marks a blank as its mnemonic\n", name.c_str(), a,
                             G_OBJECT_TYPE_NAME(placed[a].widget));
                ++failures;
            }
            if (!Inside(placed[a].at, bounds)) {
                std::fprintf(stderr, "%s: item %zu (%s) lies out of the dialog: %d,%d %dx%d in %dx%d\n", name.c_str(),
                             a, G_OBJECT_TYPE_NAME(placed[a].widget), placed[a].at.x, placed[a].at.y,
                             placed[a].at.width, placed[a].at.height, width, height);
                ++failures;
            }
            // Starting at a + 1 looks at each pair once. Because the frame may be either of the
            // two, the test for a group box below is made both ways.
            for (size_t b = a + 1; b < placed.size(); ++b) {
                // A group box holds its members.
                const bool held = (GTK_IS_FRAME(placed[a].widget) && Inside(placed[b].at, placed[a].at)) ||
                                  (GTK_IS_FRAME(placed[b].widget) && Inside(placed[a].at, placed[b].at));
                if (held || !Overlap(placed[a].at, placed[b].at)) continue;
                std::fprintf(stderr, "%s: items %zu (%s, %d,%d %dx%d) and %zu (%s, %d,%d %dx%d) overlap\n", name.c_str(),
                             a, G_OBJECT_TYPE_NAME(placed[a].widget), placed[a].at.x, placed[a].at.y, placed[a].at.width,
                             placed[a].at.height, b, G_OBJECT_TYPE_NAME(placed[b].widget), placed[b].at.x,
                             placed[b].at.y, placed[b].at.width, placed[b].at.height);
                ++failures;
            }
        }
        dialog.DestroyWindow();
        Win::GetDisplay()->Wait(0);
    }
    // Without this a module that holds no templates would pass.
    if (shown == 0) std::_Exit(4);
    std::_Exit(failures == 0 ? 0 : 10);
}

TEST(DesktopDialogFace, EveryTemplateShowsWithItsItemsInsideTheDialogAndApart) {
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    EXPECT_EXIT(ShowEveryTemplate(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

// A path typed into the open chooser, and what the chooser says of it.
struct TypedPathCase {
    const char* what;
    // What is typed into the location bar, an absolute path in the cases here.
    std::string path;
    const char* refusal; // the start of the reason given
    bool folder{false};  // a folder is asked for
};

// The state that the two timer callbacks for file choosers carry from tick to tick. ChooserStep
// does not use driven and started; those serve OptionAndFolderStep.
struct ChooserSteps {
    const TypedPathCase* c{nullptr};
    int step{0};
    std::string said;
    // Whether the chooser was still visible after the refusal.
    bool stayed{false};
    GtkWidget* driven{nullptr}; // the chooser these steps drive, null once it is gone
    bool started{false};
};

// Gives the first visible top-level window of this type or of one derived from it, or null. The
// pointer is borrowed from the toolkit.
GtkWidget* ShownOfType(GType type) {
    GtkWidget* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t && !found; t = t->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(t->data, type) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
            found = GTK_WIDGET(t->data);
    g_list_free(tops);
    return found;
}

// Types a path, presses Open, waits for the reason, then cancels, one act per tick. Steps are
// counted only while a chooser is visible, so a slow start costs nothing.
gboolean ChooserStep(gpointer data) {
    auto* steps = static_cast<ChooserSteps*>(data);
    GtkWidget* chooser = ShownOfType(GTK_TYPE_FILE_CHOOSER_DIALOG);
    if (!chooser) return G_SOURCE_CONTINUE;
    switch (steps->step++) {
    case 0: {
        // Typed as a person types it: the location bar, then Open.
        GtkWidget* widget = nullptr;
        // The signal for the location bar belongs to the chooser widget inside the dialog and not
        // to the dialog, so the widget has to be found first.
        GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(chooser))));
        for (GList* c = children; c && !widget; c = c->next)
            if (GTK_IS_FILE_CHOOSER_WIDGET(c->data)) widget = GTK_WIDGET(c->data);
        g_list_free(children);
        if (widget) g_signal_emit_by_name(widget, "location-popup", steps->c->path.c_str());
        return G_SOURCE_CONTINUE;
    }
    case 1:
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        return G_SOURCE_CONTINUE;
    // Three ticks are allowed for the alert to appear. When it does, setting the step to 5 goes
    // straight to the end; when it does not, counting on leads to the same place, which the folder
    // case needs.
    case 2:
    case 3:
    case 4:
        // The reason, in front of the chooser.
        if (GtkWidget* alert = ShownOfType(GTK_TYPE_MESSAGE_DIALOG)) {
            gchar* text = nullptr;
            g_object_get(alert, "text", &text, nullptr);
            steps->said = text ? text : "";
            // The property is handed over as a copy, so it is freed here. The alert is then
            // answered to give the chooser back to the person.
            g_free(text);
            gtk_dialog_response(GTK_DIALOG(alert), GTK_RESPONSE_OK);
            steps->step = 5;
        }
        return G_SOURCE_CONTINUE;
    default:
        // Must be read before the cancel, which takes the chooser away. The cancel is also what
        // lets ChooseFiles return.
        steps->stayed = gtk_widget_get_visible(chooser);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }
}

[[noreturn]] void TypePathsIntoTheChooser() {
    setenv("DISPLAY", sDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // Keeps the chooser's settings in memory, so the run neither reads nor changes those of the
    // user's desktop.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) std::_Exit(2);
    // mkdtemp writes the folder's real name over the X letters, so this has to be an array and not
    // a pointer to a literal.
    char folderTemplate[] = "/tmp/chooser-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    const std::string locked = folder + "/locked.csv";
    std::fclose(std::fopen(locked.c_str(), "w"));
    // Takes away every permission, so the file exists but cannot be opened by an ordinary user.
    chmod(locked.c_str(), 0);
    std::vector<TypedPathCase> cases = {
        {"a missing file", folder + "/missing.csv", "There is no file named"},
        // The desktop's chooser refuses a file itself where a folder is asked.
        {"a file where a folder is asked", locked, "", true},
    };
    // Whoever may read every file reads this one too.
    if (geteuid() != 0) cases.push_back({"a file without read rights", locked, "“locked.csv” cannot be opened"});
    int failures = 0;
    for (const TypedPathCase& c : cases) {
        ChooserSteps steps{&c};
        g_timeout_add(150, ChooserStep, &steps);
        Win::FileChoice choice;
        choice.title = u"Open";
        choice.folder = c.folder;
        // Blocks while the timer drives the chooser. The answer has to be 0, as each case ends in
        // a cancel.
        const int answer = Win::GetDisplay()->ChooseFiles(nullptr, choice);
        // Searching backwards from position 0 tests whether the message starts with the reason. An
        // empty reason matches any message, so in the folder case it counts only that the chooser
        // stayed and gave no choice.
        const bool said = steps.said.rfind(c.refusal, 0) == 0;
        if (answer != 0 || !steps.stayed || !said) {
            std::fprintf(stderr, "%s: answered %d (%s), the chooser %s, and said \"%s\"\n", c.what, answer,
                         choice.paths.empty() ? "" : choice.paths.front().c_str(), steps.stayed ? "stayed" : "went",
                         steps.said.c_str());
            ++failures;
        }
    }
    std::_Exit(failures == 0 ? 0 : 10);
}

// The program's own check box beside the files, ticked by the person, and a
// folder asked for and typed: both come back with the answer.
gboolean OptionAndFolderStep(gpointer data) {
    auto* steps = static_cast<ChooserSteps*>(data);
    GtkWidget* chooser = ShownOfType(GTK_TYPE_FILE_CHOOSER_DIALOG);
    if (!chooser) return G_SOURCE_CONTINUE;
    // Once its chooser has answered and gone, the next one is another's.
    if (steps->started && !steps->driven) return G_SOURCE_REMOVE;
    if (!steps->started) {
        steps->started = true;
        steps->driven = chooser;
        // GTK sets driven to null when the chooser is destroyed. That is how the callback learns
        // that its own chooser has gone, and does not press buttons in the second chooser of the
        // run. The steps object must outlive the chooser, since GTK writes into it.
        g_object_add_weak_pointer(G_OBJECT(chooser), reinterpret_cast<gpointer*>(&steps->driven));
    }
    switch (steps->step++) {
    case 0: {
        // Picked as a person picks it: the file in its folder, the folder
        // typed into the location bar.
        if (!steps->c->folder) {
            gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), steps->c->path.c_str());
            return G_SOURCE_CONTINUE;
        }
        GtkWidget* widget = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(chooser))));
        for (GList* c = children; c && !widget; c = c->next)
            if (GTK_IS_FILE_CHOOSER_WIDGET(c->data)) widget = GTK_WIDGET(c->data);
        g_list_free(children);
        if (widget) g_signal_emit_by_name(widget, "location-popup", steps->c->path.c_str());
        return G_SOURCE_CONTINUE;
    }
    case 1:
        // The typed path is taken in by the chooser's own time; meanwhile
        // the box is ticked.
        if (GtkWidget* extra = gtk_file_chooser_get_extra_widget(GTK_FILE_CHOOSER(chooser))) {
            // The extra widget is a container, and the option's check box is its first child.
            GList* boxes = gtk_container_get_children(GTK_CONTAINER(extra));
            if (boxes) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(boxes->data), TRUE);
            g_list_free(boxes);
        }
        return G_SOURCE_CONTINUE;
    // An idle tick that gives the chooser more time to take in the path before Open is pressed.
    case 2:
        return G_SOURCE_CONTINUE;
    case 3:
        // The timer goes on after this. If the chooser accepted, the next tick finds it gone and
        // stops; if it is still up, the next step ends it, so ChooseFiles cannot wait for ever.
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        return G_SOURCE_CONTINUE;
    default:
        // Anything still up (a refusal) ends the wait as a cancel.
        if (GtkWidget* alert = ShownOfType(GTK_TYPE_MESSAGE_DIALOG)) {
            gchar* text = nullptr;
            g_object_get(alert, "text", &text, nullptr);
            steps->said = text ? text : "";
            g_free(text);
            gtk_dialog_response(GTK_DIALOG(alert), GTK_RESPONSE_OK);
        }
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }
}

[[noreturn]] void TickAnOptionAndChooseAFolder() {
    setenv("DISPLAY", sDisplay.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    Testing::ResetAll();
    Win::ResetWindowSystem();
    std::string error;
    if (!Display::InstallDesktopDisplay(error)) std::_Exit(2);
    char folderTemplate[] = "/tmp/chooser-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    const std::string file = folder + "/scan.pdf";
    std::fclose(std::fopen(file.c_str(), "w"));
    int failures = 0;

    const TypedPathCase pick{"a file", file, ""};
    ChooserSteps steps{&pick};
    g_timeout_add(150, OptionAndFolderStep, &steps);
    Win::FileChoice choice;
    choice.title = u"Insert PDF";
    choice.options = {{1053, u"Store only a &reference to the file", false, true}};
    // Wants exactly one path, the picked file, and the box ticked. A refusal would have been
    // cancelled by the last step and would not answer 1.
    if (Win::GetDisplay()->ChooseFiles(nullptr, choice) != 1 || choice.paths != std::vector<std::string>{file} ||
        !choice.options[0].checked) {
        std::fprintf(stderr, "the file with its box: %zu paths, box %s, said \"%s\"\n", choice.paths.size(),
                     choice.options[0].checked ? "ticked" : "not ticked", steps.said.c_str());
        ++failures;
    }

    const TypedPathCase where{"a folder", folder, "", true};
    // A separate state object, because the first timer may still be running and looks at its own.
    ChooserSteps folderSteps{&where};
    g_timeout_add(150, OptionAndFolderStep, &folderSteps);
    Win::FileChoice folderChoice;
    folderChoice.title = u"Choose a Folder";
    folderChoice.folder = true;
    // Differs from the folder that gets typed, so the right answer can come only from the typing
    // and not from this preset.
    folderChoice.name = u"/tmp";
    if (Win::GetDisplay()->ChooseFiles(nullptr, folderChoice) != 1 ||
        folderChoice.paths != std::vector<std::string>{folder}) {
        std::fprintf(stderr, "the folder: %zu paths (%s)\n", folderChoice.paths.size(),
                     folderChoice.paths.empty() ? "" : folderChoice.paths.front().c_str());
        ++failures;
    }
    std::_Exit(failures == 0 ? 0 : 10);
}

TEST(DesktopDialogFace, TheChoosersOwnBoxAndAFolderChosenComeBackWithTheAnswer) {
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    EXPECT_EXIT(TickAnOptionAndChooseAFolder(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

TEST(DesktopDialogFace, APathTypedIntoTheChooserThatCannotBeOpenedIsRefusedThereWithTheReason) {
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    EXPECT_EXIT(TypePathsIntoTheChooser(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

TEST(DesktopDialogFace, ItemsReadAndSetTheSameInTheFaceAndThroughTheProgramsCalls) {
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    // The child prints a line for each case that differs before it exits with 10, so a failure
    // here is explained by the text it left on stderr.
    EXPECT_EXIT(RunTheItemTable(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

} // namespace

} // namespace dialog_face_test
