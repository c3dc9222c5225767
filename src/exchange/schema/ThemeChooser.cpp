/*
 * Shows another file's themes in a multiple-selection list and keeps the picked keys for the
 * caller. OnInitDialog connects catalog, list data and control before loading the rows; OnCommand
 * then ties the OK button to the selection, and OnOK copies the keys out.
 */
#include "exchange/schema/ThemeChooser.h"

#include "ovengine/OVThemeCatalog.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/lists/OVCatalogListData.h"

CChooseThemesDlog::CChooseThemesDlog(Quarn::OVThemeCatalog& themes, const Quarn::unistring& fileName)
    : COVDialog(kTemplate), mThemes(themes), mFileName(fileName) {}

// Defined here because the header only declares the list types, and unique_ptr needs them complete
// to delete them.
CChooseThemesDlog::~CChooseThemesDlog() = default;

BOOL CChooseThemesDlog::OnInitDialog() {
    SetParamTexts({}, {}, mFileName);
    COVDialog::OnInitDialog();
    mData = std::make_unique<OVCatalogListData>();
    mData->SetCatalog(&mThemes);
    mListCtrl = std::make_unique<CWinListCtrl>(mData.get());
    if (!AttachListCtrl(*this, kThemeList, *mListCtrl)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    mData->Reload();
    // Nothing is selected at first; OnCommand enables OK with the first pick.
    EnableCtl(IDOK, false);
    GotoDlgCtrl(kThemeList);
    return FALSE;
}

BOOL CChooseThemesDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kThemeList) {
        EnableCtl(IDOK, mListCtrl->GetSelectedCount() > 0);
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CChooseThemesDlog::OnOK() {
    // Keys are collected before the base call closes the dialog.
    mChosen.clear();
    mData->GetSelectedKeys(mChosen);
    COVDialog::OnOK();
}

std::u16string CChooseThemesDlog::GetMainText() const {
    std::u16string text;
    if (!mData) return text;
    for (int32_t row = 0; row < mData->GetItemCount(); ++row) {
        if (!text.empty()) text += u", ";
        if (mListCtrl->IsItemSelected(row)) text += u"*";
        text += mData->GetItemText(row, 0);
    }
    return text;
}
