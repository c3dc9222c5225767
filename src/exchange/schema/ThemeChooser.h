#pragma once

#include "dbcore/KTKey.h"
#include "ui/dialogs/COVDialog.h"

#include <memory>
#include <vector>

namespace Quarn {
class OVThemeCatalog;
}
class CWinListCtrl;
class OVCatalogListData;

/// The themes of another file, to pick those to copy: one row each, several
/// picked together. OK with none picked takes none.
class CChooseThemesDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8263;
    enum : int { kThemeList = 104 };

    /// `fileName` names the file in the title.
    CChooseThemesDlog(Quarn::OVThemeCatalog& themes, const Quarn::unistring& fileName);
    ~CChooseThemesDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    std::u16string GetMainText() const override;

    /// After OK: the picked themes in the list's order.
    const std::vector<Quarn::KTSerialKey<9>>& GetChosenKeys() const { return mChosen; }

private:
    Quarn::OVThemeCatalog& mThemes;
    Quarn::unistring mFileName;
    std::unique_ptr<OVCatalogListData> mData;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    std::vector<Quarn::KTSerialKey<9>> mChosen;
};
