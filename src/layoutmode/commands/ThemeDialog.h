#pragma once

#include "dbcore/KTKey.h"
#include "ovengine/OVThemeCatalog.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/lists/OVCatalogListData.h"

#include <map>
#include <memory>
#include <vector>

class OVAppFileUser;
class OVDocWindow;

namespace Quarn {
class OVFileUser;
}

/// The themes of a file, one row each: the name (between brackets for a
/// theme the program brings) and how many layouts use it.
class OVThemeListData : public OVCatalogListData {
public:
    enum : int32_t { kNameSubItem = 2, kUsageSubItem = 1001 };

    OVThemeListData(Quarn::OVThemeCatalog& themes, Quarn::OVFileUser& file);

    /// Counts again: every stored layout adds one to its theme's count; a
    /// layout open in layout mode whose theme is another one now adds one
    /// to that theme too.
    void CountUsage();
    int32_t GetUsageCount(const Quarn::KTAbstractKey& themeKey) const;
    /// The layout open in layout mode that uses the theme; false when none does.
    bool FindOpenLayoutUsing(const Quarn::KTAbstractKey& themeKey, Quarn::unistring& layoutName) const;

protected:
    Quarn::unistring GetMemberText(Quarn::DBCatalogMember& member) const override;
    Quarn::unistring GetSubItemText(Quarn::DBCatalogMember& member, int32_t subItem) const override;

private:
    Quarn::OVFileUser& mFile;
    std::map<Quarn::KTSerialKey<9>, int32_t> mUsage;
    /// Layout key to the theme of the layout as a window in layout mode holds it.
    std::map<Quarn::KTSerialKey<9>, Quarn::KTSerialKey<9>> mOpenLayouts;
};

/// Manage Themes: the file's themes, imported from another file, duplicated,
/// deleted, copied to the clipboard and pasted from it. The theme catalog is
/// open for change while the dialog is up: OK commits what was done, Cancel
/// drops it. Deleting themes is no layout edit: after OK the layout undo
/// steps of every window of the file in layout mode are gone.
class DefineThemeDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8262;
    enum : int {
        kImportButton = 100,
        kEditButton = 101,
        kDuplicateButton = 102,
        kDeleteButton = 103,
        kThemeList = 104,
        kCountText = 105,
        kCopyButton = 106,
        kPasteButton = 107,
    };

    DefineThemeDlog(Quarn::OVFileUser& file, const Quarn::KTAbstractKey& preselect);
    ~DefineThemeDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    bool StaysOpenAcrossPresses() const override { return true; }
    std::u16string GetMainText() const override;

    /// After OK or Cancel: the one theme selected then; KUnknown when none or several were.
    const Quarn::KTSerialKey<9>& GetSelectedKey() const { return mSelectedKey; }
    bool IsCopyEnabled() const;
    bool IsPasteEnabled() const;

    // The buttons' work, also for the Edit menu's Copy and Paste while the dialog is up.
    void OnImport();
    void OnEdit();
    void OnDuplicate();
    void OnDelete();
    void OnCopy();
    void OnPaste();

private:
    bool EnsureOpen();
    void Reload(const std::vector<Quarn::KTSerialKey<9>>& select);
    void UpdateButtons();
    void TakeSelectedKey();
    void ClearUndoInLayoutWindows();
    void MarkLayoutViews();
    std::vector<Quarn::KTSerialKey<9>> SelectedKeys() const;

    Quarn::OVFileUser& mFile;
    Quarn::OVThemeCatalog& mThemes;
    Quarn::KTSerialKey<9> mPreselect;
    Quarn::KTSerialKey<9> mSelectedKey;
    std::unique_ptr<OVThemeListData> mData;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    bool mOpened{false};
    bool mThemesDeleted{false};
};

/// Runs Manage Themes on the file; whether it ended with OK, and then, in
/// `selected`, the one theme selected (KUnknown when none or several were).
bool RunDefineThemes(Quarn::OVFileUser& file, const Quarn::KTAbstractKey& preselect,
                     Quarn::KTSerialKey<9>* selected = nullptr);
/// Change Theme: the theme dialog opens on the layout's theme, and the one
/// theme selected at OK becomes the layout's (one undo step).
Quarn::DBError RunChangeThemeCommand(OVDocWindow& window);
