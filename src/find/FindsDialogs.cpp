#include "find/FindsDialogs.h"

#include "dbcore/DBResource.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/DialogControls.h"

using namespace Quarn;

namespace {

constexpr UINT kAddTemplate = 23115;
constexpr UINT kManageTemplate = 23116;
constexpr int kNameItem = 120;
constexpr uint32_t kNameLimit = 100;

unistring Text(int32_t id) {
    return DBResource::GetResourceString(329, id);
}

/// The add dialog: a find's name, OK and Cancel.
class CUDAddObjectDialog : public COVDialog {
public:
    explicit CUDAddObjectDialog(unistring& name) : COVDialog(kAddTemplate), mName(name) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVDialog::OnInitDialog();
        if (COVEditCtl* edit = AttachEditCtl(*this, kNameItem, kNameLimit)) {
            edit->SetText(mName);
            edit->SetSelection(0, -1);
        }
        GotoDlgCtrl(kNameItem);
        return result;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        COVDialog::DoDataExchange(pDX);
        if (!pDX->m_bSaveAndValidate || pDX->m_bFailed) return;
        unistring typed = GetDlgItemText(kNameItem);
        StripOuterSpaces(typed);
        mName = typed;
    }

private:
    unistring& mName;
};

} // namespace

bool AskFindName(unistring& name, int32_t titleId, int32_t promptId) {
    unistring typed = name;
    CUDAddObjectDialog dialog(typed);
    dialog.SetParamTexts(Text(titleId), Text(promptId), Text(2686));
    if (dialog.DoModal() != IDOK) return false;
    name = typed;
    return true;
}

bool ConfirmKeptFinds(const std::vector<unistring>& names, int32_t titleId, int32_t promptId) {
    unistring list = Text(promptId);
    for (const unistring& name : names)
        list += u"\r" + name;
    COVDialog dialog(kManageTemplate);
    dialog.SetParamTexts(Text(titleId), list);
    return dialog.DoModal() == IDOK;
}
