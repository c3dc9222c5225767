/*
 * Runs the dialog that lists a file's themes with their usage counts and lets the user import,
 * duplicate, delete, copy and paste them. The first action that may change the catalog opens it
 * through EnsureOpen, and the changes stay pending until OnOK commits them or OnCancel or the
 * destructor reverts them. After an action the list is reloaded: layouts are counted again, rows
 * rebuilt, a selection set and the buttons updated. RunDefineThemes wraps the modal run in a
 * schema claim, and RunChangeThemeCommand builds on it to give the window's layout the chosen
 * theme.
 */
#include "layoutmode/commands/ThemeDialog.h"

#include "docwindow/OVDocWindow.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/KTPosition.h"
#include "layoutmode/commands/ThemeOperations.h"
#include "layoutmode/commands/ThemeTransfer.h"
#include "ovengine/CommandManager.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVTheme.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/WindowForEachFunctor.h"
#include "platkit/XResource.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/AppFile.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/LockConflictHandler.h"
#include "ui/dialogs/UniqueNames.h"

#include <algorithm>
#include <set>

using namespace Quarn;

namespace {

constexpr int32_t kTexts = 329;
constexpr int32_t kNameColumnText = 2850, kUsageColumnText = 2851, kCountText = 2852;
constexpr int32_t kThemeInUse = 3100;
/// The Edit menu's Copy and Paste while the dialog is up do what its buttons do.
constexpr int kEditCopyCommand = 57634, kEditPasteCommand = 57637;

unistring ThemeText(int32_t number) { return XGetResString(kTexts, number); }

bool InLayoutMode(const OVWindowModel& window) {
    return window.GetUserMode() == DataEntryView::kLayoutMode && window.GetLayout() &&
           window.GetLayout()->IsOpen();
}

/// The theme of each layout open in layout mode, as the window holds it now.
class ThemesInOpenLayoutsFunctor : public WindowForEachFunctor {
public:
    explicit ThemesInOpenLayoutsFunctor(std::map<KTSerialKey<9>, KTSerialKey<9>>& found) : mFound(found) {}
    void operator()(OVWindowModel& window) override {
        if (!InLayoutMode(window)) return;
        // Folder entries and layouts without a theme add no count. The map is keyed by layout, so
        // one that is open in two windows is entered once, with the theme of the window visited
        // last.
        const OVLayout& layout = *window.GetLayout();
        if (layout.IsFolderEntry() || layout.GetThemeKey() == KUnknown) return;
        mFound[layout.GetKey()] = layout.GetThemeKey();
    }

private:
    std::map<KTSerialKey<9>, KTSerialKey<9>>& mFound;
};

/// Theme changes are no layout edits: a layout's undo steps would bring back
/// a theme that is gone.
class ClearUndoStackInAllWindowsFunctor : public WindowForEachFunctor {
public:
    explicit ClearUndoStackInAllWindowsFunctor(OVThemeCatalog& themes) : mThemes(themes) {}
    void operator()(OVWindowModel& window) override {
        // Tests the mode alone, not InLayoutMode, so the undo steps also go in a layout mode
        // window that has no open layout.
        if (window.GetUserMode() != DataEntryView::kLayoutMode) return;
        CommandManager& manager = window.GetLayoutUndoManager();
        manager.Clear(true);
        const OVLayout* layout = window.GetLayout();
        if (!layout || layout->GetThemeKey() == KUnknown) return;
        // The theme's modification count and key are recorded after the clear, so the emptied
        // manager starts from the theme as it stands after the commit.
        manager.SaveThemeModCount(OVTheme(mThemes, layout->GetThemeKey()).GetModCount());
        manager.SetThemeKey(layout->GetThemeKey());
    }

private:
    OVThemeCatalog& mThemes;
};

} // namespace

// ---- OVThemeListData -------------------------------------------------------------------

OVThemeListData::OVThemeListData(OVThemeCatalog& themes, OVFileUser& file)
    : OVCatalogListData(nullptr, nullptr), mFile(file) {
    // The base starts with null pointers, so the catalog is set here before anything reads rows
    // from it.
    SetCatalog(&themes);
    CountUsage();
}

void OVThemeListData::CountUsage() {
    mUsage.clear();
    mOpenLayouts.clear();
    ThemesInOpenLayoutsFunctor open(mOpenLayouts);
    mFile.ForEachWindowDo(open);
    OVLayoutCatalog& layouts = mFile.GetLayoutCatalog();
    // This pass counts layouts by their stored theme. The loop below adds one where a window holds
    // a different theme: a layout stored with theme A but showing B gives A one and B one, while
    // one stored and showing A gives A just one.
    CountThemeUsage(layouts, mUsage);
    // A layout being edited under another theme counts for that one as well.
    for (const auto& [layoutKey, themeKey] : mOpenLayouts) {
        // A layout the catalog doesn't hold yet was missed by the stored count, so its window's
        // theme gets the one count here.
        if (!layouts.MemberExists(layoutKey)) {
            ++mUsage[themeKey];
            continue;
        }
        OVLayout stored(layouts, layoutKey);
        KTPosition member;
        KTSerialKey<9> storedTheme;
        // A stored theme that can't be read is treated as different. The count may then come out
        // too high, but a theme in use is not shown as unused.
        if (member.SetAnchor(layouts.GetFile(), CatalogMemberPath(stored)).IsError() ||
            ReadLayoutThemeKey(member, storedTheme).IsError() || !(storedTheme == themeKey))
            ++mUsage[themeKey];
    }
}

int32_t OVThemeListData::GetUsageCount(const KTAbstractKey& themeKey) const {
    // Themes that no layout uses have no entry in the map, so a missing key means 0.
    const auto found = mUsage.find(KTSerialKey<9>(themeKey));
    return found == mUsage.end() ? 0 : found->second;
}

// Searches what the last CountUsage gathered, not the windows as they are now. The name is set
// only when a layout is found.
bool OVThemeListData::FindOpenLayoutUsing(const KTAbstractKey& themeKey, unistring& layoutName) const {
    for (const auto& [layoutKey, key] : mOpenLayouts)
        if (key == themeKey) {
            layoutName = mFile.GetLayoutCatalog().GetMemberName(layoutKey);
            return true;
        }
    return false;
}

unistring OVThemeListData::GetMemberText(DBCatalogMember& member) const {
    const OVTheme theme(static_cast<OVThemeCatalog&>(member.GetParentCatalog()), member.GetKey());
    const unistring name = theme.GetDisplayName();
    // A custom theme named Ocean shows as Ocean, one that isn't custom as [Ocean].
    return theme.IsCustom() ? name : unistring(u"[" + name + u"]");
}

unistring OVThemeListData::GetSubItemText(DBCatalogMember& member, int32_t subItem) const {
    if (subItem != kUsageSubItem) return {};
    return unistring::FromNumber(GetUsageCount(member.GetKey()));
}

// ---- DefineThemeDlog -------------------------------------------------------------------

DefineThemeDlog::DefineThemeDlog(OVFileUser& file, const KTAbstractKey& preselect)
    : COVDialog(kTemplate), mFile(file), mThemes(file.GetThemeCatalog()), mPreselect(preselect),
      mSelectedKey(KUnknown) {}

DefineThemeDlog::~DefineThemeDlog() {
    // Torn down while still open: nothing done here is kept.
    if (mOpened) mThemes.Revert();
}

BOOL DefineThemeDlog::OnInitDialog() {
    SetParamTexts({}, {}, mFile.GetPath().GetBaseName());
    COVDialog::OnInitDialog();
    mData = std::make_unique<OVThemeListData>(mThemes, mFile);
    mListCtrl = std::make_unique<CWinListCtrl>(mData.get());
    if (!AttachListCtrl(*this, kThemeList, *mListCtrl)) {
        // Without its list the dialog can't work, so it ends as if cancelled and callers get no
        // theme from it.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The name fills what the count leaves.
    mListCtrl->SetColumnWidths({0, 160});
    mListCtrl->SetColumnSubItems({OVThemeListData::kNameSubItem, OVThemeListData::kUsageSubItem});
    mListCtrl->SetColumnTitles({ThemeText(kNameColumnText), ThemeText(kUsageColumnText)});
    Reload({KTSerialKey<9>(mPreselect)});
    GotoDlgCtrl(kThemeList);
    // FALSE tells the framework that the focus was already set, here to the list; TRUE would move
    // it to the first control.
    return FALSE;
}

// Every action that changes themes must pass through here first. mOpened is set just when this
// dialog opened the catalog itself; if it was open already, OK doesn't commit it and Cancel
// doesn't revert it.
bool DefineThemeDlog::EnsureOpen() {
    if (mThemes.IsOpen()) return true;
    if (DBError error = mThemes.Open(); error.IsError()) {
        ReportError(error);
        return false;
    }
    mOpened = true;
    return true;
}

std::vector<KTSerialKey<9>> DefineThemeDlog::SelectedKeys() const {
    std::vector<KTSerialKey<9>> keys;
    if (mData) mData->GetSelectedKeys(keys);
    return keys;
}

void DefineThemeDlog::Reload(const std::vector<KTSerialKey<9>>& select) {
    // The counts come first, because the rows take their usage text from them.
    mData->CountUsage();
    mData->Reload();
    mListCtrl->SelectNone();
    // Keys without a row, such as an unknown preselected theme, are skipped.
    for (const KTSerialKey<9>& key : select)
        if (const int32_t row = mData->FindItemByKey(key); row >= 0) mListCtrl->SelectItem(row, true, true);
    unistring count = ThemeText(kCountText);
    ReplaceParamToken(count, u"^1", unistring::FromNumber(mData->GetItemCount()));
    SetDlgItemText(kCountText, count);
    UpdateButtons();
}

bool DefineThemeDlog::IsCopyEnabled() const {
    const std::vector<KTSerialKey<9>> keys = SelectedKeys();
    // all_of is true for an empty range, so the test for an empty selection has to stand by
    // itself.
    return !keys.empty() &&
           std::all_of(keys.begin(), keys.end(), [this](const auto& key) { return OVTheme(mThemes, key).IsCustom(); });
}

bool DefineThemeDlog::IsPasteEnabled() const {
    ThemeTransfer* transfer = GetThemeTransfer();
    return !mFile.IsReadOnly() && transfer && transfer->ClipboardHasThemes();
}

void DefineThemeDlog::UpdateButtons() {
    const std::vector<KTSerialKey<9>> keys = SelectedKeys();
    const bool writable = !mFile.IsReadOnly();
    // Stays true when each selected theme is the classic one the program brings; a custom theme of
    // the same name doesn't count as classic. With classic and another theme selected, Delete is
    // enabled and OnDelete leaves classic out.
    bool classicOnly = !keys.empty();
    for (const KTSerialKey<9>& key : keys) {
        const OVTheme theme(mThemes, key);
        if (theme.IsCustom() || theme.GetName() != kOVLAYOUT_CLASSIC_THEME_ID) classicOnly = false;
    }
    EnableCtl(kImportButton, writable);
    EnableCtl(kEditButton, writable && keys.size() == 1 && OVTheme(mThemes, keys.front()).IsCustom());
    EnableCtl(kDuplicateButton, writable && !keys.empty());
    EnableCtl(kDeleteButton, writable && !keys.empty() && !classicOnly);
    EnableCtl(kCopyButton, IsCopyEnabled());
    EnableCtl(kPasteButton, IsPasteEnabled());
}

BOOL DefineThemeDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word holds the control or menu id. The notification code in the high word is
    // ignored, so any notice from the list updates the buttons.
    switch (LOWORD(wParam)) {
    case kThemeList: UpdateButtons(); return TRUE;
    case kImportButton: OnImport(); return TRUE;
    case kEditButton: OnEdit(); return TRUE;
    case kDuplicateButton: OnDuplicate(); return TRUE;
    case kDeleteButton: OnDelete(); return TRUE;
    case kCopyButton:
    case kEditCopyCommand: OnCopy(); return TRUE;
    case kPasteButton:
    case kEditPasteCommand: OnPaste(); return TRUE;
    default: return COVDialog::OnCommand(wParam, lParam);
    }
}

void DefineThemeDlog::OnImport() {
    if (!EnsureOpen()) return;
    std::vector<KTSerialKey<9>> added;
    ThemeTransfer* transfer = GetThemeTransfer();
    const DBError error =
        transfer ? transfer->ImportThemesFromFile(mThemes, &added) : DBError(DBError::kInvalidRequest);
    // An import can fail after some themes went in. The error is shown, a cancel stays silent, and
    // what was added is still listed and selected.
    if (error.IsError() && !error.IsCancel()) ReportError(error);
    if (!added.empty()) Reload(added);
}

void DefineThemeDlog::OnEdit() {
    // The theme itself is changed in layout mode; here the counts are read again.
    if (!EnsureOpen()) return;
    Reload(SelectedKeys());
}

void DefineThemeDlog::OnDuplicate() {
    if (!EnsureOpen()) return;
    // The set starts with all display names in the catalog and takes in each new copy's name, so
    // copies made in one run differ from each other too.
    std::set<unistring> names = GetThemeDisplayNames(mThemes);
    std::vector<KTSerialKey<9>> made;
    for (const KTSerialKey<9>& key : SelectedKeys()) {
        KTSerialKey<9> copy;
        // A failure ends the loop, but the copies made before it stay and are selected. A failed
        // rename is merely reported, and that copy keeps the name it had.
        if (DBError error = DuplicateThemeAsCustom(mThemes, key, copy); error.IsError()) {
            ReportError(error);
            break;
        }
        unistring name = OVTheme(mThemes, key).GetDisplayName();
        OVTheme theme(mThemes, copy);
        if (MakeUniqueDisplayName(name, uint16_t(theme.GetMaxNameLen()), names) && name != theme.GetDisplayName())
            if (DBError error = theme.Rename(name); error.IsError()) ReportError(error);
        names.insert(theme.GetDisplayName());
        made.push_back(copy);
    }
    if (!made.empty()) Reload(made);
}

void DefineThemeDlog::OnDelete() {
    if (!EnsureOpen()) return;
    std::vector<KTSerialKey<9>> keys = SelectedKeys();
    // The classic theme stays, whatever else goes with it.
    const auto classic = std::find_if(keys.begin(), keys.end(), [this](const KTSerialKey<9>& key) {
        return mThemes.GetMemberName(key) == kOVLAYOUT_CLASSIC_THEME_ID;
    });
    if (classic != keys.end()) keys.erase(classic);
    for (const KTSerialKey<9>& key : keys) {
        unistring layoutName;
        // Two places can hold a theme: a stored layout, or a window whose layout uses it unsaved.
        // Either one keeps the theme and names the layout in the message, and the loop goes on
        // with the next theme.
        if (IsThemeInUse(mFile.GetLayoutCatalog(), key, layoutName) || mData->FindOpenLayoutUsing(key, layoutName)) {
            SetAlertParams(OVTheme(mThemes, key).GetDisplayName(), layoutName);
            ReportError(DBError(kThemeInUse));
            continue;
        }
        if (DBError error = mThemes.DeleteMember(key); error.IsError()) {
            ReportError(error);
            break;
        }
        // Remembered for OnOK, which clears the layout undo steps only after the deletion is
        // committed.
        mThemesDeleted = true;
    }
    Reload({});
}

void DefineThemeDlog::OnCopy() {
    // The Edit menu command gets here without the button's enabled state, so the condition is
    // tested again.
    if (!IsCopyEnabled()) return;
    if (ThemeTransfer* transfer = GetThemeTransfer())
        transfer->CopyThemesToClipboard(mThemes, SelectedKeys());
    // Paste may become available now that the clipboard holds themes.
    UpdateButtons();
}

void DefineThemeDlog::OnPaste() {
    // The enabled test comes first, so a paste that can't happen doesn't open the catalog.
    if (!IsPasteEnabled() || !EnsureOpen()) return;
    std::vector<KTSerialKey<9>> added;
    ThemeTransfer* transfer = GetThemeTransfer();
    const DBError error =
        transfer ? transfer->PasteThemesFromClipboard(mThemes, &added) : DBError(DBError::kInvalidRequest);
    if (error.IsError() && !error.IsCancel()) ReportError(error);
    if (!added.empty()) Reload(added);
}

// Gives the rows as one line with selected ones starred, for instance "*Ocean (3), [Plain] (0)".
// It is empty until the list data exists.
std::u16string DefineThemeDlog::GetMainText() const {
    std::u16string text;
    if (!mData) return text;
    for (int32_t row = 0; row < mData->GetItemCount(); ++row) {
        if (!text.empty()) text += u", ";
        if (mListCtrl->IsItemSelected(row)) text += u"*";
        text += mData->GetItemText(row, OVThemeListData::kNameSubItem);
        text += u" (" + std::u16string(mData->GetItemText(row, OVThemeListData::kUsageSubItem)) + u")";
    }
    return text;
}

void DefineThemeDlog::TakeSelectedKey() {
    const std::vector<KTSerialKey<9>> keys = SelectedKeys();
    mSelectedKey = keys.size() == 1 ? keys.front() : KTSerialKey<9>(KUnknown);
}

void DefineThemeDlog::ClearUndoInLayoutWindows() {
    ClearUndoStackInAllWindowsFunctor clear(mThemes);
    mFile.ForEachWindowDo(clear);
}

void DefineThemeDlog::MarkLayoutViews() {
    if (auto* app = dynamic_cast<AppFile*>(&mFile)) app->MarkLayoutViewsForUpdate();
}

void DefineThemeDlog::OnOK() {
    // Read while the list still exists, since callers ask for the key after the dialog has closed.
    TakeSelectedKey();
    if (mOpened) {
        const DBError error = CommitSchemaChange(&mFile, KTKey<255>(), [this] { return mThemes.Commit(); });
        // On failure the dialog stays up with mOpened still set, so the user can press OK again or
        // cancel and drop the changes.
        if (error.IsError()) {
            if (!error.IsCancel()) ReportError(error);
            MarkLayoutViews();
            return;
        }
        // Cleared after the commit so that the destructor doesn't revert.
        mOpened = false;
        if (mThemesDeleted) ClearUndoInLayoutWindows();
    }
    COVDialog::OnOK();
    MarkLayoutViews();
}

void DefineThemeDlog::OnCancel() {
    // The key is taken before the revert and may name a theme that the revert drops;
    // RunDefineThemes passes it on only after OK.
    TakeSelectedKey();
    if (mOpened) mThemes.Revert();
    mOpened = false;
    COVDialog::OnCancel();
    MarkLayoutViews();
}

bool RunDefineThemes(OVFileUser& file, const KTAbstractKey& preselect, KTSerialKey<9>* selected) {
    DefineThemeDlog dialog(file, preselect);
    bool ok = false;
    {
        // The claim is taken before the dialog starts and ends with this block, before the result
        // is handed on.
        const DBSchemaClaim claim(file);
        ok = dialog.DoModal() == IDOK;
    }
    if (ok && selected) *selected = dialog.GetSelectedKey();
    return ok;
}

DBError RunChangeThemeCommand(OVDocWindow& window) {
    OVLayout* layout = window.GetLayout();
    // Code 1 stands for nothing changed: no open layout, a dialog not ended with OK, or not
    // exactly one theme selected. The check before ReportError keeps that code silent.
    if (!layout || !layout->IsOpen()) return DBError(1);
    KTSerialKey<9> chosen;
    if (!RunDefineThemes(window.GetFileUser(), layout->GetThemeKey(), &chosen) || chosen == KUnknown)
        return DBError(1);
    const DBError error = ApplyThemeToLayout(window, chosen);
    if (error.IsError() && error.GetError() != 1) ReportError(error);
    return error;
}
