// A dialog's desktop face on a real desktop (an X server of the test's own):
// what the program sets through its item calls shows in the face, and what a
// person does in the face is what the program then reads through the same
// calls, with the notifications it would get headless.

#include "XServerForTest.h"

#include "basekit/ResourceModule.h"
#include "display/DesktopDisplay.h"
#include "win/AfxDialog.h"
#include "win/WinDisplay.h"
#include "win/WinHost.h"
#include "win/WinUser.h"
#include "testing/Testing.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace dialog_face_test {

using Quarn::DialogItemKind;

namespace {

std::string sDisplay;

enum Id { kLabel = 10, kName = 11, kSecret = 12, kCheck = 13, kRadioA = 14, kRadioB = 15, kList = 16, kCombo = 17 };

// A dialog made in code, as a template would make it, that notes what its
// items told it.
class NotingDialog : public CDialog {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        heard.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
        return CDialog::OnCommand(wParam, lParam);
    }
    std::vector<std::string> heard;
};

void Make(NotingDialog& dialog) {
    dialog.CreateDialogWindow(nullptr);
    dialog.SetWindowText(u"Item Access");
    dialog.AddItem(DialogItemKind::kStatic, kLabel, u"&Name:", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kEdit, kName, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kEdit, kSecret, u"", WS_VISIBLE | ES_PASSWORD);
    dialog.AddItem(DialogItemKind::kCheckBox, kCheck, u"&Descending", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kRadio, kRadioA, u"First", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kRadio, kRadioB, u"Second", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kList, kList, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kCombo, kCombo, u"", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kDefaultButton, IDOK, u"OK", WS_VISIBLE);
    dialog.AddItem(DialogItemKind::kButton, IDCANCEL, u"Cancel", WS_VISIBLE);
    for (const char16_t* row : {u"Alpha", u"Beta", u"Gamma"}) {
        dialog.AddItemRow(kList, row);
        dialog.AddItemRow(kCombo, row);
    }
}

// The face's widgets in the items' order: the desktop window titled as the
// dialog holds them in the order they were placed.
std::vector<GtkWidget*> FaceWidgets() {
    std::vector<GtkWidget*> widgets;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(t->data));
        if (!title || std::string(title) != "Item Access") continue;
        GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(t->data));
        GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
        for (GList* c = children; c; c = c->next) {
            GtkWidget* w = GTK_WIDGET(c->data);
            // A list and a multi-line field sit in a scrolled window.
            widgets.push_back(GTK_IS_SCROLLED_WINDOW(w) ? gtk_bin_get_child(GTK_BIN(w)) : w);
        }
        g_list_free(children);
    }
    g_list_free(tops);
    return widgets;
}

GtkWidget* Widget(int id) {
    static const int order[] = {kLabel, kName, kSecret, kCheck, kRadioA, kRadioB, kList, kCombo, IDOK, IDCANCEL};
    const std::vector<GtkWidget*> widgets = FaceWidgets();
    for (size_t i = 0; i < std::size(order) && i < widgets.size(); ++i)
        if (order[i] == id) return widgets[i];
    return nullptr;
}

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
    std::function<bool()> shows;
};

// A person's acts, one case a row: what they do in the face, what the program
// then reads, and what the dialog heard (item:code).
struct PersonCase {
    const char* what;
    std::function<void()> does;
    std::function<bool(NotingDialog&)> reads;
    const char* heard;
};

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

[[noreturn]] void RunTheItemTable() {
    int failures = 0;
    const auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        ++failures;
    };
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
    if (FaceWidgets().size() != 10) {
        std::fprintf(stderr, "the face holds %zu widgets, not one per item\n", FaceWidgets().size());
        std::_Exit(4);
    }

    const ProgramCase programCases[] = {
        {"text set", [](NotingDialog& d) { d.SetDlgItemText(kName, u"Zoë"); },
         [] { return std::string(gtk_entry_get_text(GTK_ENTRY(Widget(kName)))) == "Zoë"; }},
        {"label with its mnemonic", [](NotingDialog&) {},
         [] { return gtk_label_get_mnemonic_widget(GTK_LABEL(Widget(kLabel))) == Widget(kName); }},
        {"check box checked", [](NotingDialog& d) { d.CheckDlgButton(kCheck, BST_CHECKED); },
         [] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(kCheck))) == TRUE; }},
        {"radio button checked",
         [](NotingDialog& d) {
             d.CheckDlgButton(kRadioA, BST_UNCHECKED);
             d.CheckDlgButton(kRadioB, BST_CHECKED);
         },
         [] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(kRadioB))) == TRUE; }},
        {"list rows and selection", [](NotingDialog& d) { d.SetItemSelection(kList, 1); },
         [] {
             return ListRow(Widget(kList)) == 1 &&
                    gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(Widget(kList))), nullptr) == 3;
         }},
        {"pop-up selection", [](NotingDialog& d) { d.SetItemSelection(kCombo, 2); },
         [] { return gtk_combo_box_get_active(GTK_COMBO_BOX(Widget(kCombo))) == 2; }},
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
    for (const ProgramCase& c : programCases) {
        c.does(dialog);
        Pump();
        if (!c.shows()) fail(std::string("the program's ") + c.what + " does not show in the face");
    }
    ::EnableWindow(dialog.GetDlgItem(kCheck)->m_hWnd, TRUE);
    dialog.GetDlgItem(kCombo)->ShowWindow(SW_SHOW);
    dialog.SetDefaultButton(IDOK);
    Pump();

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
             GtkTreePath* path = gtk_tree_path_new_from_indices(2, -1);
             gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(Widget(kList))), path);
             gtk_tree_path_free(path);
         },
         [](NotingDialog& d) { return d.GetItemSelection(kList) == 2; }, "16:1"},
        {"pop-up item chosen", [] { gtk_combo_box_set_active(GTK_COMBO_BOX(Widget(kCombo)), 0); },
         [](NotingDialog& d) { return d.GetItemSelection(kCombo) == 0; }, "17:1"},
        {"Escape", [] { gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(Widget(IDOK)))); },
         [](NotingDialog& d) { return d.IsEnded() && d.GetModalResult() == IDCANCEL; }, "2:0"},
    };
    for (const PersonCase& c : personCases) {
        dialog.heard.clear();
        c.does();
        Pump();
        if (!c.reads(dialog)) fail(std::string("the person's ") + c.what + " is not what the program reads");
        if (dialog.heard.empty() || dialog.heard.back() != c.heard)
            fail(std::string("after the person's ") + c.what + " the dialog heard " +
                 (dialog.heard.empty() ? std::string("nothing") : dialog.heard.back()) + ", not " + c.heard);
    }
    dialog.DestroyWindow();
    Pump();
    if (!FaceWidgets().empty()) fail("the face stayed after the dialog's window went");
    std::_Exit(failures == 0 ? 0 : 10);
}

TEST(DesktopDialogFace, ItemsReadAndSetTheSameInTheFaceAndThroughTheProgramsCalls) {
    const pid_t server = XServerForTest::Start(sDisplay);
    if (!server) GTEST_SKIP() << "Xvfb is not installed or did not start";
    EXPECT_EXIT(RunTheItemTable(), ::testing::ExitedWithCode(0), "");
    XServerForTest::Stop(server);
}

} // namespace

} // namespace dialog_face_test
