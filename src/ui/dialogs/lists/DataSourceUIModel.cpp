/*
 * Puts the current file in front of a catalog's data sources and runs the pop-up that offers them.
 * The model keeps the selected key and index; the control copies the model's rows in Refill, and
 * its window messages only move the selection and notify the parent window. The choice reaches the
 * model when ApplySelection is called, which then refills the control, since the model may have
 * picked another row. Model indexes count from 0 with -1 for none, control rows from 1 with 0 for
 * none.
 */
#include "ui/dialogs/lists/DataSourceUIModel.h"

#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "platkit/XResource.h"
#include "platkit/XWndView.h"
#include "win/WinComboBox.h"
#include "win/WinSysColors.h"
#include "viewkit/IGraphics.h"
#include "win/AfxDialog.h"

#include <memory>
#include <utility>
#include <vector>

using Quarn::KTSerialKey;

namespace {
constexpr int32_t kDataSourceOrdering = 1;
// Must match the number of items AddCurrentFileItems inserts, as both the prefix count and the
// shift of the selection use it.
constexpr int32_t kCurrentFileItems = 2;
/// What the pop-up tells its dialog when its selection changed.
constexpr UINT kExternalSelectionChanged = 1;
/// The selection field's text when no row is chosen.
constexpr int32_t kNoRowTextGroup = 129, kNoRowText = 152;
/// Rows' texts stand this far inside their edges.
constexpr LONG kTextInset = 5;

igColor SystemColour(int index) {
    // Each 0 to 255 channel becomes a fraction of 1, so 51 gives 0.2; the colour is opaque.
    const COLORREF c = ::GetSysColor(index);
    return {float(GetRValue(c)) / 255.f, float(GetGValue(c)) / 255.f, float(GetBValue(c)) / 255.f, 1};
}

void FillBox(IGraphics& g, LONG left, LONG top, LONG right, LONG bottom, const igColor& colour) {
    // An empty or inverted box draws nothing, so callers need not check narrow bounds.
    if (right <= left || bottom <= top) return;
    g.SetFillColor(colour);
    g.FillRect({Quarn::Coord(left), Quarn::Coord(top), Quarn::Coord(right - left), Quarn::Coord(bottom - top)});
}
} // namespace

DataSourceUIModel::DataSourceUIModel(Quarn::unistring currentFileText)
    : CatalogUIModel(kDataSourceOrdering), mCurrentFileText(std::move(currentFileText)) {}

void DataSourceUIModel::SetSelectedKey(const Quarn::KTAbstractKey& key) {
    // KUnknown is no catalog member's key here but the first item's, so it is settled without the
    // base class's lookup.
    if (mShowCurrentFile && key == Quarn::KUnknown) {
        mSelectedKey = key;
        mSelectedIndex = 0;
        return;
    }
    CatalogUIModel::SetSelectedKey(key);
}

void DataSourceUIModel::AfterFill() {
    if (mShowCurrentFile) AddCurrentFileItems();
    CatalogUIModel::AfterFill();
}

void DataSourceUIModel::AddCurrentFileItems() {
    auto current = std::make_unique<CatalogUIItem>(false, true);
    current->SetText(mCurrentFileText);
    InsertItem(0, std::move(current));
    InsertItem(1, std::make_unique<CatalogUIItem>(true, true));
    AddPrefixCount(kCurrentFileItems);
}

void DataSourceUIModel::SetShowCurrentFile(bool on) {
    if (on == mShowCurrentFile) return;
    // Set before the Refresh below, so that a fill it causes no longer adds the two items.
    mShowCurrentFile = on;
    if (on) {
        AddCurrentFileItems();
        // The rows moved down by two, so a selection at 3 is now at 5; -1 stays as it is.
        if (mSelectedIndex >= 0) mSelectedIndex += kCurrentFileItems;
    } else {
        Refresh();
        // Refilling may have moved or dropped rows, so the index is found again from the key.
        mSelectedIndex = IndexOfKey(mSelectedKey);
    }
}

bool DataSourceUIModel::ChooseItem(int32_t& index) {
    if (!mCatalog) return false;
    const int32_t fallback = mShowCurrentFile ? 0 : -1;
    // Catches -1 as well as the items in front. With the current file shown, 0 and 1 both give 0,
    // and 2 is the first data source. The selected key is left alone, so a later lookup can still
    // find the earlier source.
    if (index < mPrefixCount) {
        index = mSelectedIndex = fallback;
        return false;
    }
    KTSerialKey<9> key;
    if (GetKeyByIndex(index, key)) {
        mSelectedKey = key;
        mSelectedIndex = index;
        return false;
    }
    // The row has no readable key: the choice falls back as above, and true tells the caller so.
    index = mSelectedIndex = fallback;
    return true;
}

bool DataSourceUIModel::IsForeign(const Quarn::DBCatalogMember& member) const {
    // The pointer form of the cast gives null for a catalog of another kind, whose members then
    // count as not foreign.
    auto* catalog = dynamic_cast<Quarn::DBFileRefCatalog*>(&member.GetParentCatalog());
    return catalog && Quarn::DBFileRef(*catalog, member.GetKey()).IsODBC();
}

void COVExternalPopupCtl::Refill() {
    std::vector<COVPopupCtl::Entry> entries;
    for (int32_t index = 0; index < mModel.GetItemCount(); ++index) {
        const CatalogUIItem* item = mModel.GetItem(index);
        if (!item) continue;
        entries.push_back({item->IsSeparator() ? Quarn::unistring() : item->GetText(), item->IsEnabled(),
                           item->IsSeparator()});
    }
    // The pop-up counts its rows from 1; 0 selects nothing.
    SetItems(mModel.GetSelectedIndex() + 1, entries);
}

// Turns the control's row into one that may be chosen, hands it to the model and shows what the
// model made of it. With row 2 applied last, picking the separator at 1 goes back to 2.
void COVExternalPopupCtl::ApplySelection() {
    int32_t index = GetSelectedItem() - 1;
    const CatalogUIItem* item = index >= 0 ? mModel.GetItem(index) : nullptr;
    const auto choosable = [&](int32_t at) {
        const CatalogUIItem* other = at >= 0 ? mModel.GetItem(at) : nullptr;
        return other && other->IsEnabled() && !other->IsSeparator();
    };
    // A row that cannot be chosen (the arrow keys never stop there, a click
    // may) gives way to the row applied last, else to the first.
    if (item && !choosable(index) && index != 0) index = mLastApplied > 0 && choosable(mLastApplied) ? mLastApplied : 0;
    mModel.ChooseItem(index);
    // ChooseItem may have settled on another row, so the control is refilled from the model before
    // that row is remembered.
    Refill();
    mLastApplied = mModel.GetSelectedIndex();
}

void COVExternalPopupCtl::NotifySelectionChanged() {
    if (!m_hWnd) return;
    ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND,
                   MAKEWPARAM(UINT(::GetWindowLongPtrW(m_hWnd, GWLP_ID)), kExternalSelectionChanged),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT COVExternalPopupCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only noted here; the key still goes on to the base class, and the next closing of the list
    // uses up the note.
    if (message == WM_KEYDOWN && wParam == VK_RETURN) mEnter = true;
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_LEFT || wParam == VK_DOWN || wParam == VK_RIGHT)) {
        const int step = wParam == VK_UP || wParam == VK_LEFT ? -1 : 1;
        const int32_t current = GetSelectedItem();
        int32_t next = 0;
        // The nearest row that may be chosen that way; none leaves all as it was.
        for (int32_t item = (current == 0 && step < 0 ? GetItemCount() + 1 : current) + step;
             item >= 1 && item <= GetItemCount(); item += step)
            if (IsItemEnabled(item)) {
                next = item;
                break;
            }
        // The key is used up even when no row was found, so the base class does not move the
        // selection itself.
        if (next == 0 || next == current || !SetSelectedItem(next)) return 0;
        // Rows count from 1 here, from 0 in the model: the row moved to, plus one.
        mLastApplied = next;
        if (!mDropped) NotifySelectionChanged();
        return 0;
    }
    if (message == CB_GETDROPPEDSTATE) return mDropped ? TRUE : FALSE;
    if (message == CB_SHOWDROPDOWN) {
        const int32_t current = GetSelectedItem() - 1;
        if (wParam) {
            // A second request to open leaves the starting row alone, so closing still compares
            // with the row the list first dropped on.
            if (!mDropped) mDropIndex = current;
            mDropped = true;
            return TRUE;
        }
        if (!mDropped) return TRUE;
        // Cleared before the parent is told, so a handler that asks for the dropped state finds
        // the list closed.
        mDropped = false;
        const bool enter = std::exchange(mEnter, false);
        if (current == mDropIndex) {
            // Enter on the row it dropped on chooses that row again.
            if (enter) NotifySelectionChanged();
            return TRUE;
        }
        // Closed away from a key's move, the row applied last is the one it
        // dropped on until the change is applied.
        if (!enter && current >= 0 && !(current == mLastApplied - 1 && !IsItemSeparator(current + 1)))
            mLastApplied = mDropIndex;
        NotifySelectionChanged();
        return TRUE;
    }
    return COVPopupCtl::WindowProc(message, wParam, lParam);
}

COVExternalPopupCtl::RowLook COVExternalPopupCtl::LookOf(int32_t row, bool selected, bool rowEnabled,
                                                         bool separator, bool controlEnabled, bool drawnDisabled) {
    // A separator counts as not selectable even when it is flagged enabled. Selected, it therefore
    // gets the plain fill, greyed text and a focus frame instead of the highlight.
    const bool selectable = rowEnabled && controlEnabled && !separator;
    RowLook look{};
    if (selected && selectable) {
        look.fill = COLOR_HIGHLIGHT;
        look.text = COLOR_HIGHLIGHTTEXT;
    } else {
        look.fill = drawnDisabled ? COLOR_BTNFACE : COLOR_WINDOW;
        look.text = COLOR_WINDOWTEXT;
    }
    look.greyed = !selectable;
    look.focusFrame = (selected && !selectable) || row == 0;
    return look;
}

void COVExternalPopupCtl::DrawFace(IGraphics& g, const RECT& bounds) const {
    const bool enabled = m_hWnd && ::IsWindowEnabled(m_hWnd);
    const int32_t row = GetSelectedItem() - 1;
    const double size = 11;
    // Sets the text slightly below the middle to centre it by eye: bounds from 0 to 20 give 10 +
    // 3.85 = 13.85.
    const double baseline = double(bounds.top + bounds.bottom) / 2.0 + size * 0.35;
    FillBox(g, bounds.left, bounds.top, bounds.right, bounds.bottom, SystemColour(COLOR_WINDOW));
    g.SaveState();
    // The clip keeps the enlarged fill and long texts inside the field; each way out below
    // restores the state saved before it.
    g.ClipToRect({Quarn::Coord(bounds.left), Quarn::Coord(bounds.top), Quarn::Coord(bounds.right - bounds.left),
                  Quarn::Coord(bounds.bottom - bounds.top)});
    if (row < 0) {
        g.SetFillColor(SystemColour(COLOR_WINDOWTEXT));
        g.DrawText(XGetResString(kNoRowTextGroup, kNoRowText),
                   {Quarn::Coord(bounds.left + kTextInset), Quarn::Coord(baseline)}, size);
        g.RestoreState();
        return;
    }
    const bool separator = IsItemSeparator(row + 1);
    const CatalogUIItem* item = mModel.GetItem(row);
    // The model's item is asked first; the control's own copy serves when the model has no such
    // row.
    const bool rowEnabled = item ? item->IsEnabled() : IsItemEnabled(row + 1);
    // The field draws its row selected while it has the keyboard.
    const bool selected = m_hWnd && ::GetFocus() == m_hWnd;
    const RowLook look = LookOf(row, selected, rowEnabled, separator, enabled, !enabled);
    // The row's rectangle grown by a pixel is filled.
    FillBox(g, bounds.left - 1, bounds.top - 1, bounds.right + 1, bounds.bottom + 1, SystemColour(look.fill));
    if (separator) {
        // Etched: a shadow line over a light one through the middle.
        const LONG middle = (bounds.top + bounds.bottom) / 2;
        FillBox(g, bounds.left, middle - 1, bounds.right, middle, SystemColour(COLOR_GRAYTEXT));
        FillBox(g, bounds.left, middle, bounds.right, middle + 1, SystemColour(COLOR_HIGHLIGHTTEXT));
    } else {
        Quarn::unistring text = GetItemText(row + 1);
        // The selection field shows the text before a tab only.
        if (const size_t tab = text.find(u'\t'); tab != Quarn::unistring::npos) text = Quarn::unistring(text.substr(0, tab));
        g.SetFillColor(SystemColour(look.greyed ? COLOR_GRAYTEXT : look.text));
        g.DrawText(text, {Quarn::Coord(bounds.left + kTextInset), Quarn::Coord(baseline)}, size);
    }
    // LookOf asks for a frame on the first row even when unselected, so the keyboard focus is
    // tested here too. The frame is dotted: single pixels at every second place, one pixel inside
    // the edges.
    if (look.focusFrame && selected) {
        const igColor ink = SystemColour(COLOR_WINDOWTEXT);
        for (LONG x = bounds.left + 1; x < bounds.right - 1; x += 2) {
            FillBox(g, x, bounds.top + 1, x + 1, bounds.top + 2, ink);
            FillBox(g, x, bounds.bottom - 2, x + 1, bounds.bottom - 1, ink);
        }
        for (LONG y = bounds.top + 1; y < bounds.bottom - 1; y += 2) {
            FillBox(g, bounds.left + 1, y, bounds.left + 2, y + 1, ink);
            FillBox(g, bounds.right - 2, y, bounds.right - 1, y + 1, ink);
        }
    }
    g.RestoreState();
}

// Can be called again for the same item: a control already attached is returned as it is, with its
// earlier model and without a refill. A new one keeps a reference to the model, which must outlive
// it. Null when the dialog has no window or lacks the item.
COVExternalPopupCtl* AttachExternalPopupCtl(XWndView& view, int item, DataSourceUIModel& model) {
    CDialog& dialog = view.GetDialog();
    CWnd* window = dialog.m_hWnd ? dialog.GetDlgItem(item) : nullptr;
    if (!window) return nullptr;
    if (auto* existing = dynamic_cast<COVExternalPopupCtl*>(CWnd::FromHandlePermanent(window->m_hWnd)))
        return existing;
    auto* popup = static_cast<COVExternalPopupCtl*>(
        view.AddCtlDynamic(item, std::make_unique<COVExternalPopupCtl>(model)));
    if (popup) popup->Refill();
    return popup;
}
