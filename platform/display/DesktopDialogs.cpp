// Dialogs and alerts as desktop windows. A face reads its dialog's items
// (kind, text, check state, rows, selection, enabled, shown) through the same
// calls the program makes, and gives back what a person did as the items'
// own messages: a button's BN_CLICKED, an edit's text and EN_CHANGE, a row's
// pick, a check box's click. The dialog ends as it always does, by its own
// handlers; its window going takes the face with it.

#include "display/DesktopDialogs.h"

#include "display/DesktopText.h"
#include "display/ScreenVisual.h"

#include "basekit/ResourceModule.h"
#include "basekit/Unicode.h"
#include "basekit/unistring.h"
#include "platkit/XDialogLayout.h"
#include "platkit/XText.h"
#include "win/AfxDialog.h"
#include "win/AfxListDrag.h"
#include "win/AfxRowChecks.h"
#include "win/AfxRowImages.h"
#include "win/WinComboBox.h"
#include "win/WinGdi.h"
#include "win/WinMonthCal.h"
#include "win/WinUserExtras.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Display {

using Quarn::DialogItemKind;

namespace {

// LBN_SELCHANGE and CBN_SELCHANGE.
constexpr UINT kSelectionChanged = 1;

// No copy is left behind unwiped: the text may be a password.
std::u16string Utf16(const char* text) {
    glong written = 0;
    gunichar2* units = g_utf8_to_utf16(text ? text : "", -1, nullptr, &written, nullptr);
    if (!units) return {};
    std::u16string result(reinterpret_cast<const char16_t*>(units), size_t(written));
    volatile gunichar2* unit = units;
    for (glong i = 0; i < written; ++i)
        unit[i] = 0;
    g_free(units);
    return result;
}

// Overwrites a secret's copy before its memory is given back.
template <class String>
void Wipe(String& text) {
    volatile auto* unit = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        unit[i] = 0;
    text.clear();
}

// A text without its mnemonic marks, for what shows no mnemonic.
std::u16string Plain(const std::u16string& text) {
    return Quarn::Unicode::StripMnemonicAmpersands(text, false);
}

DWORD StyleOf(HWND window) {
    return DWORD(GetWindowLongPtrW(window, GWL_STYLE));
}

std::vector<std::u16string> RowsOf(HWND item) {
    const auto count = std::max<LRESULT>(0, SendMessageW(item, LB_GETCOUNT, 0, 0));
    std::vector<std::u16string> rows(static_cast<size_t>(count));
    for (size_t i = 0; i < rows.size(); ++i)
        SendMessageW(item, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&rows[i]));
    return rows;
}

// Dialog faces are drawn in the font the layout measured with, and GTK's
// fields and buttons take no more room than the layout gave them.
void InstallStyle(GtkWidget* window) {
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        ".orvel-dialog { font-family: Sans; font-size: 12px; }"
                                        ".orvel-dialog entry { min-height: 0; padding-top: 0; padding-bottom: 0; }"
                                        ".orvel-dialog button { min-height: 0; min-width: 0; padding: 0 6px; }"
                                        ".orvel-dialog button.default { font-weight: bold; }"
                                        // Radio buttons stacked closer than other rows keep
                                        // clear of each other; a slider keeps to a bar's height.
                                        ".orvel-dialog radiobutton { padding-top: 0; padding-bottom: 0; }"
                                        ".orvel-dialog scale { min-height: 0; padding-top: 0; padding-bottom: 0; }"
                                        ".orvel-dialog scale slider { min-height: 12px; min-width: 12px; margin: -4px; }",
                                        -1, nullptr);
        return css;
    }();
    GdkScreen* screen = gtk_widget_get_screen(window);
    static GdkScreen* styled = nullptr;
    if (styled != screen) {
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        styled = screen;
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "orvel-dialog");
}

} // namespace

// One item as the face shows it, with what was last shown, so that the
// face changes only what the program changed.
struct Item {
    DialogFaces::Face* face{nullptr};
    int id{0};
    HWND hwnd{nullptr};
    HWND dialog{nullptr}; // the dialog, or the sheet's page, it belongs to
    DialogItemKind kind{DialogItemKind::kStatic};
    bool password{false};
    bool multiline{false};
    GtkWidget* outer{nullptr};  // what is placed: the widget, or the scrolled window around it
    GtkWidget* widget{nullptr};
    // A radio button's unseen partner: the item's own checks decide which
    // radio buttons are on, so each stands in a group of its own with one that
    // is on when it is off.
    GtkWidget* off{nullptr};
    GtkListStore* store{nullptr};
    std::u16string text;        // never a password item's
    std::vector<std::u16string> rows;
    int selection{-2};
    int check{-1};
    int position{INT32_MIN};
    int kindShown{-1};          // a button's kind: the default one is marked
    bool dragRows{false};       // a list whose rows the user may drag into another order
    bool checkRows{false};      // a list whose rows carry check boxes
    std::vector<bool> rowChecks;
    GtkWidget* calendar{nullptr}; // a date picker's, in the pop-over its button opens
    SYSTEMTIME day{};
    LRESULT image{0};
    RECT placed{};              // where a resizable dialog's item was last put
    bool grip{false};           // the size grip in a resizable dialog's corner
};

struct DialogFaces::Face {
    DialogFaces* faces{nullptr};
    HWND hwnd{nullptr};
    GtkWidget* window{nullptr};
    bool alert{false};
    bool syncing{false};
    bool presented{false}; // shown on the screen once, as Show leaves it
    // A dialog the user may resize places its items itself, as its size
    // asks; the face shows them where they stand and gives the dialog the
    // size and place its window is given.
    bool resizable{false};
    GtkWidget* fixed{nullptr};
    RECT frame{};          // the dialog's window rectangle the face last followed
    HWND focusShown{nullptr};
    std::vector<std::unique_ptr<Item>> items;
    // A property sheet's pages, each a tab of the notebook, in page order.
    GtkWidget* notebook{nullptr};
    std::vector<HWND> pages;

    void Queue(HWND target, UINT message, WPARAM wParam, LPARAM lParam) const {
        faces->mQueue(target, message, wParam, lParam);
    }
    void Command(int id, UINT code, HWND item) const {
        Queue(hwnd, WM_COMMAND, MAKEWPARAM(UINT(id), code), reinterpret_cast<LPARAM>(item));
    }
    // What an item tells the dialog (or the page) it belongs to.
    void ItemCommand(const Item& item, UINT code) const {
        Queue(item.dialog, WM_COMMAND, MAKEWPARAM(UINT(item.id), code), reinterpret_cast<LPARAM>(item.hwnd));
    }
    Item* FindItem(int id) {
        for (auto& item : items)
            if (item->id == id) return item.get();
        return nullptr;
    }
    // Escape, the close box: the dialog's Cancel. An alert with one button
    // and no Cancel can only be acknowledged, so that button answers.
    void Cancel() {
        if (!IsWindow(hwnd)) return;
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && (StyleOf(cancel) & WS_VISIBLE)) {
            if (IsWindowEnabled(cancel)) Command(IDCANCEL, BN_CLICKED, cancel);
            return;
        }
        if (alert) {
            std::vector<Item*> buttons;
            for (auto& item : items)
                if ((item->kind == DialogItemKind::kButton || item->kind == DialogItemKind::kDefaultButton) &&
                    (StyleOf(item->hwnd) & WS_VISIBLE))
                    buttons.push_back(item.get());
            if (buttons.size() == 1) {
                if (IsWindowEnabled(buttons[0]->hwnd)) Command(buttons[0]->id, BN_CLICKED, buttons[0]->hwnd);
                return;
            }
        }
        Command(IDCANCEL, BN_CLICKED, nullptr);
    }
    // Return: the default button, as the dialog has it now.
    void PressDefault() {
        if (!IsWindow(hwnd)) return;
        for (auto& item : items)
            if (item->dialog == hwnd && GetDialogItemKind(item->hwnd) == DialogItemKind::kDefaultButton) {
                if (IsWindowEnabled(item->hwnd) && (StyleOf(item->hwnd) & WS_VISIBLE))
                    Command(item->id, BN_CLICKED, item->hwnd);
                return;
            }
        HWND ok = GetDlgItem(hwnd, IDOK);
        if (!ok || (IsWindowEnabled(ok) && (StyleOf(ok) & WS_VISIBLE))) Command(IDOK, BN_CLICKED, ok);
    }
};

namespace {

using Face = DialogFaces::Face;

// --- What a person does, as the items' messages -----------------------------

void OnButtonClicked(GtkButton*, Item* item) {
    if (item->face->syncing || !IsWindow(item->hwnd)) return;
    item->face->ItemCommand(*item, BN_CLICKED);
}

// A check box or radio button clicked: the item flips (or checks) itself and
// tells the dialog, as a click on it does headless.
void OnToggled(GtkToggleButton* toggle, Item* item) {
    if (item->face->syncing || !IsWindow(item->hwnd)) return;
    if (item->kind == DialogItemKind::kRadio && !gtk_toggle_button_get_active(toggle)) return;
    item->face->Queue(item->hwnd, WM_LBUTTONUP, 0, 0);
}

// Typed text goes into the item at once, so that what the face shows and the
// item holds never differ, and the dialog hears of it as of typing.
void TakeText(Item* item, std::u16string text) {
    if (item->face->syncing || !IsWindow(item->hwnd)) {
        if (item->password) Wipe(text);
        return;
    }
    SetWindowTextW(item->hwnd, text.c_str());
    if (item->password)
        Wipe(text);
    else
        item->text = std::move(text);
    item->face->ItemCommand(*item, EN_CHANGE);
}

void OnEntryChanged(GtkEditable* editable, Item* item) {
    if (item->face->syncing) return;
    TakeText(item, Utf16(gtk_entry_get_text(GTK_ENTRY(editable))));
}

void OnBufferChanged(GtkTextBuffer* buffer, Item* item) {
    if (item->face->syncing) return;
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    TakeText(item, Utf16(text));
    g_free(text);
}

void PickRow(Item* item, int row) {
    if (item->face->syncing || !IsWindow(item->hwnd) || row == item->selection) return;
    SendMessageW(item->hwnd, LB_SETCURSEL, WPARAM(intptr_t(row)), 0);
    // A row the item refuses (a separator, a greyed one) is not picked.
    item->selection = int(SendMessageW(item->hwnd, LB_GETCURSEL, 0, 0));
    if (item->selection == row) item->face->ItemCommand(*item, kSelectionChanged);
}

void OnListSelection(GtkTreeSelection* selection, Item* item) {
    if (item->face->syncing) return;
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    int row = -1;
    if (gtk_tree_selection_get_selected(selection, &model, &iter)) {
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    if (row >= 0) PickRow(item, row);
}

// A row's check box clicked: the list flips it and tells the dialog; the
// box shows what the list then holds.
void OnRowCheckToggled(GtkCellRendererToggle*, gchar* path, Item* item) {
    if (item->face->syncing || !IsWindow(item->hwnd) || !path) return;
    const int row = std::atoi(path);
    if (row < 0 || row >= int(item->rows.size())) return;
    // The click selects the row too, as the list's own answer does: the
    // toolkit's selecting it after this is no second pick.
    item->selection = row;
    item->face->Queue(item->hwnd, LB_CLICKROWCHECK, WPARAM(row), 0);
}

// A row double-clicked (or Return on it): picked, then the dialog hears of
// the double click.
void OnListRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, Item* item) {
    if (item->face->syncing || !path || gtk_tree_path_get_depth(path) < 1) return;
    PickRow(item, gtk_tree_path_get_indices(path)[0]);
    if (IsWindow(item->hwnd)) item->face->ItemCommand(*item, LBN_DBLCLK);
}

// A row dragged within its list and let go: the program moves it (the
// list's own rows follow when the face next shows the program's), and the
// dialog hears of it as of a pick. The toolkit moves nothing itself.
gboolean OnListRowDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, Item* item) {
    GtkTreeView* view = GTK_TREE_VIEW(widget);
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    int from = -1;
    if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter)) {
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        from = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    int gap = int(item->rows.size());
    GtkTreePath* path = nullptr;
    GtkTreeViewDropPosition position = GTK_TREE_VIEW_DROP_AFTER;
    if (gtk_tree_view_get_dest_row_at_pos(view, x, y, &path, &position) && path) {
        const int row = gtk_tree_path_get_indices(path)[0];
        gap = position == GTK_TREE_VIEW_DROP_BEFORE || position == GTK_TREE_VIEW_DROP_INTO_OR_BEFORE ? row : row + 1;
    }
    if (path) gtk_tree_path_free(path);
    gtk_drag_finish(context, TRUE, FALSE, time);
    const int to = DroppedRowPlace(from, gap);
    if (item->face->syncing || from < 0 || to == from || !IsWindow(item->hwnd)) return TRUE;
    if (SendMessageW(item->hwnd, LB_DRAGROW, WPARAM(from), LPARAM(to)) != LB_ERR)
        item->face->ItemCommand(*item, kSelectionChanged);
    return TRUE;
}

// A drop-down row's picture, where the program gave it one (LB_SETROWIMAGE).
void DrawRowPicture(GtkCellLayout*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter, gpointer data) {
    auto* item = static_cast<Item*>(data);
    cairo_surface_t* surface = nullptr;
    if (GtkTreePath* path = gtk_tree_model_get_path(model, iter)) {
        if (IsWindow(item->hwnd))
            surface = SurfaceOfBitmap(
                intptr_t(SendMessageW(item->hwnd, LB_GETROWIMAGE, WPARAM(gtk_tree_path_get_indices(path)[0]), 0)));
        gtk_tree_path_free(path);
    }
    g_object_set(cell, "surface", surface, "visible", surface != nullptr, nullptr);
    if (surface) cairo_surface_destroy(surface);
}

void OnComboChanged(GtkComboBox* combo, Item* item) {
    if (item->face->syncing) return;
    const int row = gtk_combo_box_get_active(combo);
    if (row >= 0) PickRow(item, row);
}

// The item hears its list drop and close, as the user opens and closes it.
void OnComboPopupShown(GtkComboBox* combo, GParamSpec*, Item* item) {
    if (item->face->syncing || !IsWindow(item->hwnd)) return;
    gboolean shown = FALSE;
    g_object_get(combo, "popup-shown", &shown, nullptr);
    SendMessageW(item->hwnd, CB_SHOWDROPDOWN, shown ? TRUE : FALSE, 0);
}

void OnScaleChanged(GtkRange* range, Item* item) {
    if (item->face->syncing || !IsWindow(item->hwnd)) return;
    const int position = int(gtk_range_get_value(range));
    if (position == item->position) return;
    item->position = position;
    SendMessageW(item->hwnd, TBM_SETPOS, TRUE, position);
    item->face->Queue(item->dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, UINT(position)),
                      reinterpret_cast<LPARAM>(item->hwnd));
    item->face->Queue(item->dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(item->hwnd));
}

// A spin box stepped or typed into: the item takes the number, and the
// dialog hears of it as of a step.
void OnSpinChanged(GtkSpinButton* spin, Item* item) {
    if (item->face->syncing || !IsWindow(item->hwnd)) return;
    const int position = gtk_spin_button_get_value_as_int(spin);
    if (position == item->position) return;
    SendMessageW(item->hwnd, UDM_SETPOS32, 0, position);
    item->position = int(SendMessageW(item->hwnd, UDM_GETPOS32, 0, 0));
    item->face->Queue(item->dialog, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, UINT(item->position & 0xFFFF)),
                      reinterpret_cast<LPARAM>(item->hwnd));
}

std::string DayText(const SYSTEMTIME& day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(day.wYear), unsigned(day.wMonth), unsigned(day.wDay));
    return text;
}

// A day picked in the calendar: the item takes it, and the dialog is told at
// once, as a date picker tells it (the notification points at the day).
void OnDaySelected(GtkCalendar* calendar, Item* item) {
    if (item->face->syncing || !IsWindow(item->hwnd)) return;
    guint year = 0, month = 0, day = 0;
    gtk_calendar_get_date(calendar, &year, &month, &day);
    SYSTEMTIME picked{};
    picked.wYear = WORD(year);
    picked.wMonth = WORD(month + 1);
    picked.wDay = WORD(day);
    if (picked.wYear == item->day.wYear && picked.wMonth == item->day.wMonth && picked.wDay == item->day.wDay) return;
    if (!SendMessageW(item->hwnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&picked))) return;
    SendMessageW(item->hwnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&item->day));
    gtk_button_set_label(GTK_BUTTON(item->widget), DayText(item->day).c_str());
    struct {
        NMHDR header;
        DWORD flags;
        SYSTEMTIME day;
    } change{{item->hwnd, UINT_PTR(item->id), DTN_DATETIMECHANGE}, DWORD(GDT_VALID), item->day};
    SendMessageW(item->dialog, WM_NOTIFY, WPARAM(item->id), reinterpret_cast<LPARAM>(&change));
}

// A click on a picture: the item hears it as a click at that point of its
// picture, which stands at the item's top-left.
gboolean OnPictureClicked(GtkWidget*, GdkEventButton* event, Item* item) {
    if (event->button != GDK_BUTTON_PRIMARY || item->face->syncing || !IsWindow(item->hwnd)) return FALSE;
    const LPARAM point =
        LPARAM((uint32_t(std::lround(event->y)) & 0xFFFF) << 16 | (uint32_t(std::lround(event->x)) & 0xFFFF));
    item->face->Queue(item->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
    item->face->Queue(item->hwnd, WM_LBUTTONUP, 0, point);
    return TRUE;
}

// The keyboard moved to an item: the dialog's own focus follows, so that
// what it checks when the keyboard leaves an item runs.
gboolean OnFocusIn(GtkWidget*, GdkEvent*, Item* item) {
    Face* face = item->face;
    if (!face->syncing && IsWindow(item->hwnd) && GetFocus() != item->hwnd) {
        face->focusShown = item->hwnd;
        SetFocus(item->hwnd);
    }
    return FALSE;
}

gboolean OnDialogKey(GtkWidget* window, GdkEventKey* event, Face* face) {
    if (event->keyval == GDK_KEY_Escape) {
        face->Cancel();
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter) {
        // A multi-line field takes the line break; a focused push button
        // presses itself; anywhere else Return is the default button's.
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        if (focus && GTK_IS_TEXT_VIEW(focus)) return FALSE;
        if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
        face->PressDefault();
        return TRUE;
    }
    return FALSE;
}

gboolean OnDialogDelete(GtkWidget*, GdkEvent*, Face* face) {
    face->Cancel();
    return TRUE; // the face goes when the dialog's window does
}

// --- The face follows the items ----------------------------------------------

void SyncItem(Face& face, Item& item) {
    const DWORD style = StyleOf(item.hwnd);
    gtk_widget_set_visible(item.outer, (style & WS_VISIBLE) != 0);
    // The grip is disabled as an item, so that the keyboard passes it by,
    // but the mouse takes it all the same.
    if (item.grip) return;
    gtk_widget_set_sensitive(item.outer, (style & WS_DISABLED) == 0);
    switch (item.kind) {
    case DialogItemKind::kEdit: {
        if (item.password) {
            // The secret is read back from nowhere: the face only follows the
            // item being emptied.
            if (GetWindowTextLengthW(item.hwnd) == 0 && gtk_entry_get_text_length(GTK_ENTRY(item.widget)) != 0)
                gtk_entry_set_text(GTK_ENTRY(item.widget), "");
            break;
        }
        std::u16string text = WindowTextOf(item.hwnd);
        if (text == item.text) break;
        item.text = text;
        const std::string utf8 = Utf8Of(text);
        if (item.multiline)
            gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(item.widget)), utf8.c_str(), -1);
        else
            gtk_entry_set_text(GTK_ENTRY(item.widget), utf8.c_str());
        break;
    }
    case DialogItemKind::kStatic:
    case DialogItemKind::kGroup:
    case DialogItemKind::kButton:
    case DialogItemKind::kDefaultButton:
    case DialogItemKind::kCheckBox:
    case DialogItemKind::kRadio: {
        std::u16string text = WindowTextOf(item.hwnd);
        // A button that shows its picture in place of its text shows no text
        // while it has one; assistive tools are still told the text as its name.
        const bool button = item.kind == DialogItemKind::kButton || item.kind == DialogItemKind::kDefaultButton;
        if (button && (style & BS_BITMAP) && SendMessageW(item.hwnd, BM_GETIMAGE, IMAGE_BITMAP, 0) && !text.empty()) {
            if (AtkObject* accessible = gtk_widget_get_accessible(item.widget))
                atk_object_set_name(accessible, Utf8Of(Plain(text)).c_str());
            text.clear();
        }
        if (text != item.text) {
            item.text = text;
            if (item.kind == DialogItemKind::kGroup)
                gtk_frame_set_label(GTK_FRAME(item.widget), text.empty() ? nullptr : Utf8Of(Plain(text)).c_str());
            else if (item.kind == DialogItemKind::kStatic)
                gtk_label_set_text_with_mnemonic(GTK_LABEL(item.widget), MnemonicOf(text).c_str());
            else
                gtk_button_set_label(GTK_BUTTON(item.widget), MnemonicOf(text).c_str());
        }
        if (item.kind == DialogItemKind::kCheckBox || item.kind == DialogItemKind::kRadio) {
            const int check = int(SendMessageW(item.hwnd, BM_GETCHECK, 0, 0));
            if (check != item.check) {
                item.check = check;
                gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(item.widget), check == BST_INDETERMINATE);
                if (item.off && check != BST_CHECKED)
                    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(item.off), TRUE);
                else
                    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(item.widget), check == BST_CHECKED);
            }
        }
        if (item.kind == DialogItemKind::kButton || item.kind == DialogItemKind::kDefaultButton) {
            // An image button's picture (greyed while it is disabled, which
            // the button hands out as another picture) stands on the face,
            // before its text when it has one.
            if (const LRESULT image = SendMessageW(item.hwnd, BM_GETIMAGE, IMAGE_BITMAP, 0); image != item.image) {
                item.image = image;
                cairo_surface_t* surface = SurfaceOfBitmap(image);
                gtk_button_set_image(GTK_BUTTON(item.widget), surface ? gtk_image_new_from_surface(surface) : nullptr);
                gtk_button_set_always_show_image(GTK_BUTTON(item.widget), surface != nullptr);
                if (surface) cairo_surface_destroy(surface);
            }
            // The dialog moves its default as its state changes.
            const int kind = int(GetDialogItemKind(item.hwnd));
            if (kind != item.kindShown) {
                item.kindShown = kind;
                GtkStyleContext* context = gtk_widget_get_style_context(item.widget);
                if (kind == int(DialogItemKind::kDefaultButton)) {
                    gtk_style_context_add_class(context, "default");
                    if (!face.alert) gtk_widget_grab_default(item.widget);
                } else {
                    gtk_style_context_remove_class(context, "default");
                }
            }
        }
        break;
    }
    case DialogItemKind::kList:
    case DialogItemKind::kCombo: {
        std::vector<std::u16string> rows = RowsOf(item.hwnd);
        const int selection = int(SendMessageW(item.hwnd, LB_GETCURSEL, 0, 0));
        const bool newRows = rows != item.rows;
        if (newRows) {
            item.rows = std::move(rows);
            item.selection = -2;
            if (item.kind == DialogItemKind::kList) {
                gtk_list_store_clear(item.store);
                for (const std::u16string& row : item.rows) {
                    GtkTreeIter iter;
                    gtk_list_store_append(item.store, &iter);
                    gtk_list_store_set(item.store, &iter, 0, Utf8Of(row).c_str(), -1);
                }
            } else {
                gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(item.widget));
                for (const std::u16string& row : item.rows)
                    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(item.widget), Utf8Of(row).c_str());
            }
        }
        if (item.kind == DialogItemKind::kList && !item.dragRows && SendMessageW(item.hwnd, LB_GETDRAGROWS, 0, 0)) {
            // Rows dragged within this list only; what a drop does is the program's.
            static GtkTargetEntry rowTarget{const_cast<gchar*>("application/x-orvel-list-row"), GTK_TARGET_SAME_WIDGET,
                                            0};
            item.dragRows = true;
            gtk_tree_view_enable_model_drag_source(GTK_TREE_VIEW(item.widget), GDK_BUTTON1_MASK, &rowTarget, 1,
                                                   GDK_ACTION_MOVE);
            gtk_tree_view_enable_model_drag_dest(GTK_TREE_VIEW(item.widget), &rowTarget, 1, GDK_ACTION_MOVE);
            g_signal_connect(item.widget, "drag-drop", G_CALLBACK(OnListRowDrop), &item);
        }
        if (item.kind == DialogItemKind::kList && !item.checkRows &&
            SendMessageW(item.hwnd, LB_GETCHECKROWS, 0, 0)) {
            // The rows' check boxes, before their texts.
            item.checkRows = true;
            GtkCellRenderer* box = gtk_cell_renderer_toggle_new();
            g_signal_connect(box, "toggled", G_CALLBACK(OnRowCheckToggled), &item);
            gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(item.widget), 0, "", box, "active", 1,
                                                        nullptr);
        }
        if (item.checkRows) {
            std::vector<bool> checks(item.rows.size());
            for (size_t i = 0; i < checks.size(); ++i)
                checks[i] = SendMessageW(item.hwnd, LB_GETROWCHECK, WPARAM(i), 0) == BST_CHECKED;
            if (newRows || checks != item.rowChecks) {
                item.rowChecks = std::move(checks);
                GtkTreeIter iter;
                bool more = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(item.store), &iter);
                for (size_t i = 0; more && i < item.rowChecks.size(); ++i) {
                    gtk_list_store_set(item.store, &iter, 1, gboolean(item.rowChecks[i]), -1);
                    more = gtk_tree_model_iter_next(GTK_TREE_MODEL(item.store), &iter);
                }
            }
        }
        if (selection == item.selection) break;
        item.selection = selection;
        if (item.kind == DialogItemKind::kCombo) {
            gtk_combo_box_set_active(GTK_COMBO_BOX(item.widget), selection);
            break;
        }
        GtkTreeSelection* picked = gtk_tree_view_get_selection(GTK_TREE_VIEW(item.widget));
        if (selection < 0 || selection >= int(item.rows.size())) {
            gtk_tree_selection_unselect_all(picked);
            break;
        }
        GtkTreePath* path = gtk_tree_path_new_from_indices(selection, -1);
        gtk_tree_selection_select_path(picked, path);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(item.widget), path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
        break;
    }
    case DialogItemKind::kSpin: {
        int low = 0, high = 0;
        SendMessageW(item.hwnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
        gtk_spin_button_set_range(GTK_SPIN_BUTTON(item.widget), std::min(low, high), std::max(low, high));
        const int position = int(SendMessageW(item.hwnd, UDM_GETPOS32, 0, 0));
        if (position != item.position) {
            item.position = position;
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(item.widget), position);
        }
        break;
    }
    case DialogItemKind::kDate: {
        SYSTEMTIME day{};
        SendMessageW(item.hwnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day));
        if (day.wYear != item.day.wYear || day.wMonth != item.day.wMonth || day.wDay != item.day.wDay) {
            item.day = day;
            gtk_button_set_label(GTK_BUTTON(item.widget), DayText(day).c_str());
            gtk_calendar_select_month(GTK_CALENDAR(item.calendar), guint(std::max(1, int(day.wMonth)) - 1), day.wYear);
            gtk_calendar_select_day(GTK_CALENDAR(item.calendar), day.wDay);
        }
        break;
    }
    case DialogItemKind::kPicture: {
        const LRESULT image = SendMessageW(item.hwnd, STM_GETIMAGE, IMAGE_BITMAP, 0);
        if (image == item.image) break;
        item.image = image;
        cairo_surface_t* surface = SurfaceOfBitmap(image);
        gtk_image_set_from_surface(GTK_IMAGE(item.widget), surface);
        if (surface) cairo_surface_destroy(surface);
        break;
    }
    case DialogItemKind::kProgress: {
        PBRANGE range{0, 0};
        SendMessageW(item.hwnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        const int position = int(SendMessageW(item.hwnd, PBM_GETPOS, 0, 0));
        // A range of one value: only that work goes on, so the bar moves on its own.
        if (range.iHigh == range.iLow) {
            gtk_progress_bar_pulse(GTK_PROGRESS_BAR(item.widget));
        } else if (position != item.position) {
            item.position = position;
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(item.widget),
                                          double(position - range.iLow) / double(range.iHigh - range.iLow));
        }
        break;
    }
    case DialogItemKind::kSlider: {
        const int low = int(SendMessageW(item.hwnd, TBM_GETRANGEMIN, 0, 0));
        const int high = std::max(low + 1, int(SendMessageW(item.hwnd, TBM_GETRANGEMAX, 0, 0)));
        gtk_range_set_range(GTK_RANGE(item.widget), low, high);
        const int position = int(SendMessageW(item.hwnd, TBM_GETPOS, 0, 0));
        if (position != item.position) {
            item.position = position;
            gtk_range_set_value(GTK_RANGE(item.widget), position);
        }
        break;
    }
    }
}

// Where an item stands in its dialog's client area.
RECT PlaceOf(HWND dialog, HWND item) {
    RECT frame{}, r{};
    GetWindowRect(dialog, &frame);
    GetWindowRect(item, &r);
    return RECT{r.left - frame.left, r.top - frame.top, r.right - frame.left, r.bottom - frame.top};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A resizable dialog's items where the dialog put them, and its window at
// the size and place the program gave it (a size restored, say).
void SyncPlaces(Face& face) {
    for (auto& item : face.items) {
        if (!item->outer || item->dialog != face.hwnd || !IsWindow(item->hwnd)) continue;
        const RECT place = PlaceOf(face.hwnd, item->hwnd);
        if (SameRect(place, item->placed)) continue;
        item->placed = place;
        gtk_layout_move(GTK_LAYOUT(face.fixed), item->outer, place.left, place.top);
        gtk_widget_set_size_request(item->outer, std::max<LONG>(1, place.right - place.left),
                                    std::max<LONG>(1, place.bottom - place.top));
    }
    RECT frame{};
    GetWindowRect(face.hwnd, &frame);
    if (SameRect(frame, face.frame)) return;
    face.frame = frame;
    gtk_window_move(GTK_WINDOW(face.window), frame.left, frame.top);
    gtk_window_resize(GTK_WINDOW(face.window), std::max<LONG>(1, frame.right - frame.left),
                      std::max<LONG>(1, frame.bottom - frame.top));
}

void SyncFace(Face& face) {
    if (!IsWindow(face.hwnd)) return;
    face.syncing = true;
    // A dialog the program hides (a print progress window kept for later)
    // leaves the screen with it.
    const bool shown = (StyleOf(face.hwnd) & WS_VISIBLE) != 0;
    if (face.presented && shown != bool(gtk_widget_get_visible(face.window)))
        gtk_widget_set_visible(face.window, shown);
    const std::string title = Utf8Of(WindowTextOf(face.hwnd));
    if (title != (gtk_window_get_title(GTK_WINDOW(face.window)) ? gtk_window_get_title(GTK_WINDOW(face.window)) : ""))
        gtk_window_set_title(GTK_WINDOW(face.window), title.c_str());
    if (face.alert) {
        for (auto& item : face.items)
            if (item->widget) {
                gtk_widget_set_visible(item->widget, (StyleOf(item->hwnd) & WS_VISIBLE) != 0);
                gtk_widget_set_sensitive(item->widget, IsWindowEnabled(item->hwnd));
            }
    } else {
        for (auto& item : face.items)
            SyncItem(face, *item);
        if (face.resizable) SyncPlaces(face);
        // The sheet's page in front is the one shown.
        for (size_t i = 0; i < face.pages.size(); ++i)
            if (IsWindow(face.pages[i]) && (StyleOf(face.pages[i]) & WS_VISIBLE) &&
                gtk_notebook_get_current_page(GTK_NOTEBOOK(face.notebook)) != int(i))
                gtk_notebook_set_current_page(GTK_NOTEBOOK(face.notebook), int(i));
        // The dialog put the keyboard somewhere of its own accord.
        const HWND focus = GetFocus();
        if (focus != face.focusShown && focus &&
            (GetParent(focus) == face.hwnd ||
             std::find(face.pages.begin(), face.pages.end(), GetParent(focus)) != face.pages.end())) {
            face.focusShown = focus;
            for (auto& item : face.items)
                if (item->hwnd == focus && gtk_widget_get_can_focus(item->widget)) gtk_widget_grab_focus(item->widget);
        }
    }
    face.syncing = false;
}

// --- Making faces ------------------------------------------------------------

// The dialog as a template again, its items as they stand, so that the
// layout places them as it places every template. Items hidden now are laid
// out too: the dialog may show them later.
Quarn::DialogTemplate TemplateOf(HWND dialog, const std::vector<int>& ids) {
    Quarn::DialogTemplate t;
    RECT r{};
    GetWindowRect(dialog, &r);
    t.width = uint32_t(std::max<LONG>(0, r.right - r.left));
    t.height = uint32_t(std::max<LONG>(0, r.bottom - r.top));
    t.caption = Utf8Of(WindowTextOf(dialog));
    for (int id : ids) {
        HWND item = GetDlgItem(dialog, id);
        if (!item) continue;
        Quarn::DialogItemTemplate entry;
        entry.id = uint32_t(id);
        entry.kind = GetDialogItemKind(item);
        entry.style = StyleOf(item) & 0xFFFF;
        entry.enabled = IsWindowEnabled(item) != FALSE;
        entry.visible = true;
        entry.text = entry.kind == DialogItemKind::kEdit && (StyleOf(item) & ES_PASSWORD) ? std::string()
                                                                                          : Utf8Of(WindowTextOf(item));
        t.items.push_back(std::move(entry));
    }
    return t;
}

std::vector<int> ItemIdsOf(HWND dialog) {
    if (auto* d = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(dialog))) return d->GetItemIds();
    std::vector<int> ids;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ids.push_back(int(GetWindowLongPtrW(child, GWLP_ID)));
    return ids;
}

// The longest limit an entry of the toolkit keeps; a longer one is none.
constexpr size_t kLongestEntryLimit = 65535;

GtkWidget* MakeWidget(Item& item) {
    const std::u16string text = item.password ? std::u16string() : WindowTextOf(item.hwnd);
    GtkWidget* widget = nullptr;
    switch (item.kind) {
    case DialogItemKind::kStatic:
        widget = gtk_label_new(nullptr);
        gtk_label_set_xalign(GTK_LABEL(widget), 0);
        gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
        break;
    case DialogItemKind::kGroup:
        widget = gtk_frame_new(nullptr);
        break;
    case DialogItemKind::kButton:
    case DialogItemKind::kDefaultButton:
        widget = gtk_button_new_with_mnemonic("");
        gtk_widget_set_can_default(widget, TRUE);
        g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), &item);
        break;
    case DialogItemKind::kCheckBox:
        widget = gtk_check_button_new_with_mnemonic("");
        g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), &item);
        break;
    case DialogItemKind::kRadio:
        widget = gtk_radio_button_new_with_mnemonic(nullptr, "");
        item.off = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(widget));
        g_object_ref_sink(item.off);
        g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), &item);
        break;
    case DialogItemKind::kEdit:
        if (item.multiline) {
            widget = gtk_text_view_new();
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(widget), GTK_WRAP_WORD_CHAR);
            g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)), "changed", G_CALLBACK(OnBufferChanged),
                             &item);
        } else {
            widget = gtk_entry_new();
            gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
            gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
            if (item.password) {
                gtk_entry_set_visibility(GTK_ENTRY(widget), FALSE);
                gtk_entry_set_input_purpose(GTK_ENTRY(widget), GTK_INPUT_PURPOSE_PASSWORD);
            }
            // The item's limit holds on the desktop too: a character past it is
            // not taken, a paste is cut to it.
            if (const auto limit = size_t(SendMessageW(item.hwnd, EM_GETLIMITTEXT, 0, 0));
                limit <= kLongestEntryLimit)
                gtk_entry_set_max_length(GTK_ENTRY(widget), gint(limit));
            g_signal_connect(widget, "changed", G_CALLBACK(OnEntryChanged), &item);
        }
        break;
    case DialogItemKind::kList: {
        // A row's text, and its check box's state where the rows have them.
        item.store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_BOOLEAN);
        widget = gtk_tree_view_new_with_model(GTK_TREE_MODEL(item.store));
        g_object_unref(item.store);
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(widget), FALSE);
        // Typing a row's first letters picks it.
        gtk_tree_view_set_search_column(GTK_TREE_VIEW(widget), 0);
        gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(widget), -1, "", gtk_cell_renderer_text_new(), "text",
                                                    0, nullptr);
        g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget)), "changed", G_CALLBACK(OnListSelection),
                         &item);
        g_signal_connect(widget, "row-activated", G_CALLBACK(OnListRowActivated), &item);
        break;
    }
    case DialogItemKind::kCombo:
        widget = gtk_combo_box_text_new();
        // A long row is cut short with an ellipsis rather than widening the item.
        if (GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget))) {
            for (GList* c = cells; c; c = c->next)
                g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
            g_list_free(cells);
        }
        {
            GtkCellRenderer* picture = gtk_cell_renderer_pixbuf_new();
            gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(widget), picture, FALSE);
            gtk_cell_layout_reorder(GTK_CELL_LAYOUT(widget), picture, 0);
            gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(widget), picture, DrawRowPicture, &item, nullptr);
        }
        g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), &item);
        g_signal_connect(widget, "notify::popup-shown", G_CALLBACK(OnComboPopupShown), &item);
        break;
    case DialogItemKind::kSpin:
        widget = gtk_spin_button_new_with_range(0, 100, 1);
        gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(widget), TRUE);
        gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
        gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
        g_signal_connect(widget, "value-changed", G_CALLBACK(OnSpinChanged), &item);
        break;
    case DialogItemKind::kDate: {
        // The day on a button; the button opens a calendar to pick another.
        widget = gtk_menu_button_new();
        gtk_button_set_label(GTK_BUTTON(widget), "");
        GtkWidget* popover = gtk_popover_new(widget);
        item.calendar = gtk_calendar_new();
        gtk_container_add(GTK_CONTAINER(popover), item.calendar);
        gtk_widget_show(item.calendar);
        gtk_menu_button_set_popover(GTK_MENU_BUTTON(widget), popover);
        g_signal_connect(item.calendar, "day-selected", G_CALLBACK(OnDaySelected), &item);
        break;
    }
    case DialogItemKind::kPicture:
        // Its picture from the item's top-left, as the program lays it out.
        widget = gtk_image_new();
        gtk_widget_set_halign(widget, GTK_ALIGN_START);
        gtk_widget_set_valign(widget, GTK_ALIGN_START);
        break;
    case DialogItemKind::kProgress:
        widget = gtk_progress_bar_new();
        gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(widget), 0.1);
        gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
        break;
    case DialogItemKind::kSlider:
        widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
        g_signal_connect(widget, "value-changed", G_CALLBACK(OnScaleChanged), &item);
        break;
    }
    item.widget = widget;
    item.outer = widget;
    if (item.kind == DialogItemKind::kList || item.multiline) {
        item.outer = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(item.outer), GTK_SHADOW_IN);
        gtk_container_add(GTK_CONTAINER(item.outer), widget);
    }
    if (item.kind == DialogItemKind::kPicture) {
        // A picture takes clicks, which its dialog may read (a swatch picked).
        item.outer = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(item.outer), FALSE);
        gtk_container_add(GTK_CONTAINER(item.outer), widget);
        g_signal_connect(item.outer, "button-release-event", G_CALLBACK(OnPictureClicked), &item);
    }
    if (gtk_widget_get_can_focus(widget)) g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), &item);
    return item.outer;
}

// The diagonal ridges of the grip in the bottom-right corner.
gboolean DrawGrip(GtkWidget* widget, cairo_t* cr, gpointer) {
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.58);
    cairo_set_line_width(cr, 1);
    for (int d = 4; d <= std::min(width, height); d += 4) {
        cairo_move_to(cr, width - d + 0.5, height - 0.5);
        cairo_line_to(cr, width - 0.5, height - d + 0.5);
    }
    cairo_stroke(cr);
    return FALSE;
}

// A press on the grip drags the window's bottom-right corner.
gboolean OnGripPress(GtkWidget* widget, GdkEventButton* event, Item*) {
    if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
    gtk_window_begin_resize_drag(GTK_WINDOW(gtk_widget_get_toplevel(widget)), GDK_WINDOW_EDGE_SOUTH_EAST,
                                 int(event->button), int(event->x_root), int(event->y_root), event->time);
    return TRUE;
}

GtkWidget* MakeGrip(Item& item) {
    item.grip = true;
    item.widget = gtk_drawing_area_new();
    g_signal_connect(item.widget, "draw", G_CALLBACK(DrawGrip), nullptr);
    item.outer = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(item.outer), FALSE);
    // The drawing has a window of its own: the press must reach the box first.
    gtk_event_box_set_above_child(GTK_EVENT_BOX(item.outer), TRUE);
    gtk_container_add(GTK_CONTAINER(item.outer), item.widget);
    g_signal_connect(item.outer, "button-press-event", G_CALLBACK(OnGripPress), &item);
    return item.outer;
}

// The item a resizable dialog keeps in its corner to be dragged by.
constexpr int kSizeGripItem = 99;

// The smallest size the dialog lets itself be made, as it tells the desktop.
SIZE SmallestSizeOf(HWND dialog) {
    MINMAXINFO limits{};
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    return SIZE{limits.ptMinTrackSize.x, limits.ptMinTrackSize.y};
}

// The items of a dialog or of a sheet's page where the layout places them,
// in a fixed container; Tab walks them in the template's order. A resizable
// dialog's items stand where the dialog put them.
GtkWidget* LaidOutItems(Face& face, HWND dialog) {
    const std::vector<int> ids = ItemIdsOf(dialog);
    const Quarn::DialogTemplate t = TemplateOf(dialog, ids);
    const bool placed = face.resizable && dialog == face.hwnd;
    XDialogLayout layout;
    if (placed) {
        const SIZE smallest = SmallestSizeOf(dialog);
        RECT frame{};
        GetWindowRect(dialog, &frame);
        layout.width = smallest.cx > 0 ? int(smallest.cx) : int(frame.right - frame.left);
        layout.height = smallest.cy > 0 ? int(smallest.cy) : int(frame.bottom - frame.top);
        for (const Quarn::DialogItemTemplate& entry : t.items) {
            const RECT r = PlaceOf(dialog, GetDlgItem(dialog, int(entry.id)));
            XDialogItemPlace place;
            place.id = entry.id;
            place.rect = {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
            place.lines = place.rect.height > 30 ? 2 : 1;
            layout.items.push_back(place);
        }
    } else {
        layout = LayOutDialog(t, XFontTextMetrics::Shared());
    }
    // A layout asks for no more room than it is given, wherever its items
    // stand, so that a dialog made larger can be made smaller again.
    GtkWidget* fixed = placed ? gtk_layout_new(nullptr, nullptr) : gtk_fixed_new();
    if (placed) face.fixed = fixed;
    gtk_widget_set_size_request(fixed, layout.width, layout.height);
    GList* chain = nullptr;
    Item* label = nullptr; // a static that may name the next field
    for (const Quarn::DialogItemTemplate& entry : t.items) {
        auto item = std::make_unique<Item>();
        item->face = &face;
        item->id = int(entry.id);
        item->dialog = dialog;
        item->hwnd = GetDlgItem(dialog, item->id);
        item->kind = entry.kind;
        item->password = entry.kind == DialogItemKind::kEdit && (StyleOf(item->hwnd) & ES_PASSWORD);
        item->multiline = entry.kind == DialogItemKind::kEdit && (StyleOf(item->hwnd) & ES_MULTILINE);
        GtkWidget* outer = placed && item->id == kSizeGripItem ? MakeGrip(*item) : MakeWidget(*item);
        const XDialogItemPlace* place = layout.Find(entry.id);
        if (place) {
            if (placed) item->placed = RECT{place->rect.left, place->rect.top, place->rect.right(), place->rect.bottom()};
            // A text the layout gave one line keeps to it: the toolkit's own
            // measure may differ by a pixel, which must not make it a second line.
            if (entry.kind == DialogItemKind::kStatic && !item->grip) {
                gtk_label_set_line_wrap(GTK_LABEL(item->widget), place->lines > 1);
                // Wrapped, it asks for no more than its place: the dialog is
                // as wide as laid out, not as the text on one line.
                if (place->lines > 1) gtk_label_set_max_width_chars(GTK_LABEL(item->widget), 1);
            }
            gtk_widget_set_size_request(outer, std::max(1, place->rect.width), std::max(1, place->rect.height));
            if (placed)
                gtk_layout_put(GTK_LAYOUT(fixed), outer, place->rect.left, place->rect.top);
            else
                gtk_fixed_put(GTK_FIXED(fixed), outer, place->rect.left, place->rect.top);
        }
        if (gtk_widget_get_can_focus(item->widget) && !item->grip) chain = g_list_append(chain, outer);
        if (label && (entry.kind == DialogItemKind::kEdit || entry.kind == DialogItemKind::kCombo ||
                      entry.kind == DialogItemKind::kSlider || entry.kind == DialogItemKind::kList ||
                      entry.kind == DialogItemKind::kSpin || entry.kind == DialogItemKind::kDate))
            gtk_label_set_mnemonic_widget(GTK_LABEL(label->widget), item->widget);
        label = entry.kind == DialogItemKind::kStatic && !item->grip ? item.get() : nullptr;
        face.items.push_back(std::move(item));
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);
    return fixed;
}

// A tab chosen: the sheet brings that page to the front, or keeps the one it
// has (the face then follows it back).
void OnSwitchPage(GtkNotebook*, GtkWidget*, guint index, Face* face) {
    if (face->syncing || !IsWindow(face->hwnd)) return;
    face->Queue(face->hwnd, WM_COMMAND, MAKEWPARAM(UINT(CPropertySheet::kPageTabBase + int(index)), BN_CLICKED), 0);
}

// A property sheet's frame holds its pages as dialogs of their own: they
// are its tabs, in the order they were made, above the frame's buttons.
std::vector<HWND> PagesOf(HWND dialog) {
    std::vector<HWND> pages;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[16]{};
        GetClassNameW(child, name, 16);
        if (std::u16string(name) == u"#32770") pages.push_back(child);
    }
    // Handles are never reused and grow as windows are made.
    std::sort(pages.begin(), pages.end(), [](HWND a, HWND b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
    return pages;
}

// The person moved or resized the window: the dialog's window takes the
// same place and size, which moves its bound items (and is what it keeps for
// the next time it opens); the face then shows them where they went.
gboolean OnResizableConfigure(GtkWidget*, GdkEventConfigure* event, Face* face) {
    if (face->syncing || !face->presented || !IsWindow(face->hwnd)) return FALSE;
    RECT frame{};
    GetWindowRect(face->hwnd, &frame);
    const RECT wanted{event->x, event->y, event->x + event->width, event->y + event->height};
    if (SameRect(frame, wanted)) return FALSE;
    face->frame = wanted;
    MoveWindow(face->hwnd, wanted.left, wanted.top, event->width, event->height, TRUE);
    face->syncing = true;
    SyncPlaces(*face);
    face->syncing = false;
    return FALSE;
}

void MakeLaidOut(Face& face) {
    face.pages = PagesOf(face.hwnd);
    face.resizable = face.pages.empty() && (StyleOf(face.hwnd) & WS_THICKFRAME);
    GtkWidget* own = LaidOutItems(face, face.hwnd);
    if (face.pages.empty()) {
        gtk_container_add(GTK_CONTAINER(face.window), own);
    } else {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        face.notebook = gtk_notebook_new();
        gtk_notebook_set_scrollable(GTK_NOTEBOOK(face.notebook), TRUE);
        for (HWND page : face.pages) {
            GtkWidget* tab = gtk_label_new(Utf8Of(Plain(WindowTextOf(page))).c_str());
            gtk_notebook_append_page(GTK_NOTEBOOK(face.notebook), LaidOutItems(face, page), tab);
        }
        g_signal_connect(face.notebook, "switch-page", G_CALLBACK(OnSwitchPage), &face);
        gtk_box_pack_start(GTK_BOX(box), face.notebook, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), own, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(face.window), box);
    }
    gtk_window_set_resizable(GTK_WINDOW(face.window), face.resizable);
    if (face.resizable) g_signal_connect(face.window, "configure-event", G_CALLBACK(OnResizableConfigure), &face);
}

GtkMessageType MessageTypeOf(int alertKind) {
    switch (alertKind) {
    case 0:
        return GTK_MESSAGE_ERROR;
    case 2:
        return GTK_MESSAGE_WARNING;
    default:
        return GTK_MESSAGE_INFO;
    }
}

void OnAlertResponse(GtkDialog*, gint response, Face* face) {
    if (response > 0) {
        if (Item* item = face->FindItem(response); item && IsWindowEnabled(item->hwnd))
            face->Command(item->id, BN_CLICKED, item->hwnd);
        return;
    }
    face->Cancel();
}

// An alert: its shown texts, the first as the question and the rest below
// it, and its buttons in order. Return presses the default button, which has
// the keyboard; Escape cancels.
void MakeAlert(Face& face, GtkWindow* parent, int alertKind) {
    std::u16string primary, secondary;
    const std::vector<int> ids = ItemIdsOf(face.hwnd);
    for (int id : ids) {
        HWND hwnd = GetDlgItem(face.hwnd, id);
        if (!hwnd || GetDialogItemKind(hwnd) != DialogItemKind::kStatic || !(StyleOf(hwnd) & WS_VISIBLE)) continue;
        const std::u16string text = Plain(WindowTextOf(hwnd));
        if (text.empty()) continue;
        if (primary.empty())
            primary = text;
        else
            secondary += (secondary.empty() ? u"" : u"\n\n") + text;
    }
    face.window = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageTypeOf(alertKind), GTK_BUTTONS_NONE, "%s",
                                         Utf8Of(primary).c_str());
    if (!secondary.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(face.window), "%s", Utf8Of(secondary).c_str());
    int defaultId = 0;
    for (int id : ids) {
        HWND hwnd = GetDlgItem(face.hwnd, id);
        const DialogItemKind kind = hwnd ? GetDialogItemKind(hwnd) : DialogItemKind::kStatic;
        if (kind != DialogItemKind::kButton && kind != DialogItemKind::kDefaultButton) continue;
        auto item = std::make_unique<Item>();
        item->face = &face;
        item->id = id;
        item->hwnd = hwnd;
        item->dialog = face.hwnd;
        item->kind = kind;
        item->widget = gtk_dialog_add_button(GTK_DIALOG(face.window), MnemonicOf(WindowTextOf(hwnd)).c_str(), id);
        item->outer = item->widget;
        if (kind == DialogItemKind::kDefaultButton) defaultId = id;
        face.items.push_back(std::move(item));
    }
    if (defaultId) gtk_dialog_set_default_response(GTK_DIALOG(face.window), defaultId);
    g_signal_connect(face.window, "response", G_CALLBACK(OnAlertResponse), &face);
}

} // namespace

DialogFaces::DialogFaces(QueueInput queue) : mQueue(std::move(queue)) {}

DialogFaces::~DialogFaces() = default;

bool DialogFaces::Show(HWND dialog, GtkWindow* parent, int alertKind, bool palette) {
    if (!IsWindow(dialog) || mFaces.count(dialog)) return false;
    auto face = std::make_unique<Face>();
    face->faces = this;
    face->hwnd = dialog;
    face->alert = alertKind >= 0;
    if (face->alert) {
        MakeAlert(*face, parent, alertKind);
    } else {
        face->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_type_hint(GTK_WINDOW(face->window),
                                 palette ? GDK_WINDOW_TYPE_HINT_UTILITY : GDK_WINDOW_TYPE_HINT_DIALOG);
        gtk_window_set_modal(GTK_WINDOW(face->window), palette ? FALSE : TRUE);
        // A palette never takes the keyboard from the window it serves: it
        // shows values, and the user goes on typing where they were.
        if (palette) {
            gtk_window_set_focus_on_map(GTK_WINDOW(face->window), FALSE);
            gtk_window_set_accept_focus(GTK_WINDOW(face->window), FALSE);
        }
        if (parent) gtk_window_set_transient_for(GTK_WINDOW(face->window), parent);
        gtk_container_set_border_width(GTK_CONTAINER(face->window), 0);
        MakeLaidOut(*face);
    }
    // The screen's own visual, as every window of the display's, so that
    // screenshot tools read the face back as shown.
    gtk_widget_set_visual(face->window, DisplayVisual::ScreenVisual(gtk_widget_get_screen(face->window)));
    if (!face->alert) InstallStyle(face->window);
    // A resizable dialog opens where and as large as it was left, which its
    // window holds; any other is centred over its parent.
    if (face->resizable) {
        GetWindowRect(dialog, &face->frame);
        gtk_window_move(GTK_WINDOW(face->window), face->frame.left, face->frame.top);
        gtk_window_set_default_size(GTK_WINDOW(face->window), face->frame.right - face->frame.left,
                                    face->frame.bottom - face->frame.top);
    } else if (palette) {
        // Where its window stands, beside the window it serves.
        GetWindowRect(dialog, &face->frame);
        gtk_window_move(GTK_WINDOW(face->window), face->frame.left, face->frame.top);
    } else {
        gtk_window_set_position(GTK_WINDOW(face->window), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    }
    g_signal_connect(face->window, "key-press-event", G_CALLBACK(OnDialogKey), face.get());
    g_signal_connect(face->window, "delete-event", G_CALLBACK(OnDialogDelete), face.get());
    Face& shown = *face;
    mFaces[dialog] = std::move(face);
    SyncFace(shown);
    gtk_widget_show_all(shown.window);
    // What the dialog hides stays hidden: show_all showed every widget.
    for (auto& item : shown.items)
        if (item->outer) gtk_widget_set_visible(item->outer, (StyleOf(item->hwnd) & WS_VISIBLE) != 0);
    // The keyboard starts where the dialog put it, else on its default button
    // (an alert) or its first field.
    shown.focusShown = nullptr;
    SyncFace(shown);
    if (shown.alert) {
        for (auto& item : shown.items)
            if (item->kind == DialogItemKind::kDefaultButton) gtk_widget_grab_focus(item->widget);
    }
    if (palette)
        gtk_widget_show(shown.window);
    else
        gtk_window_present(GTK_WINDOW(shown.window));
    shown.presented = true;
    return true;
}

void DialogFaces::Gone(HWND dialog, bool destroy) {
    const auto it = mFaces.find(dialog);
    if (it == mFaces.end()) return;
    std::unique_ptr<Face> face = std::move(it->second);
    mFaces.erase(it);
    // The modal loop waiting for the dialog looks again: its window is gone.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    if (!destroy) return;
    face->syncing = true;
    // A secret typed into the face is wiped from the toolkit's buffer before
    // the widget goes (its buffer overwrites what it lets go of).
    for (auto& item : face->items)
        if (item->password) gtk_entry_set_text(GTK_ENTRY(item->widget), "");
    g_signal_handlers_disconnect_matched(face->window, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, face.get());
    gtk_widget_destroy(face->window);
    for (auto& item : face->items)
        if (item->off) g_object_unref(item->off);
}

GtkWindow* DialogFaces::WindowOf(HWND dialog) const {
    const auto it = mFaces.find(dialog);
    return it == mFaces.end() ? nullptr : GTK_WINDOW(it->second->window);
}

void DialogFaces::Sync() {
    for (auto& [handle, face] : mFaces)
        SyncFace(*face);
}

cairo_surface_t* SurfaceOfBitmap(intptr_t image) {
    BITMAP info{};
    if (!image || !GetObjectW(reinterpret_cast<HGDIOBJ>(image), int(sizeof info), &info) || !info.bmBits ||
        info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, info.bmWidth, info.bmHeight);
    cairo_surface_flush(surface);
    unsigned char* rows = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto* bits = static_cast<const uint32_t*>(info.bmBits);
    for (int y = 0; y < info.bmHeight; ++y)
        std::memcpy(rows + size_t(y) * size_t(stride), bits + size_t(y) * size_t(info.bmWidth),
                    size_t(info.bmWidth) * 4);
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace Display
