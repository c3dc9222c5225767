#include "definitions/CDocPrefSheet.h"

#include "dbcore/DBError.h"
#include "ovengine/OVFileUser.h"
#include "ui/dialogs/COVDialog.h"

namespace {
constexpr int kSmartQuotesItem = 100;
constexpr int kVisualSpellingItem = 101;
} // namespace

CDocPrefModel::CDocPrefModel(Quarn::OVFileUser& fileUser)
    : mFileUser(fileUser), mPreferences(fileUser.GetDocumentPreferences()) {}

Quarn::DBError CDocPrefModel::Apply() {
    if (mPreferences != mFileUser.GetDocumentPreferences()) {
        Quarn::DBError error = mFileUser.SetPreferences(mPreferences);
        if (error.IsError()) return error;
    }
    return Quarn::DBError();
}

class CDocPrefSheet::GeneralPage : public COVPropertyPage {
public:
    explicit GeneralPage(CDocPrefModel& model) : COVPropertyPage(kGeneralPageTemplate), mModel(model) {}

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Check(pDX, kSmartQuotesItem, mSmartQuotes);
        DDX_Check(pDX, kVisualSpellingItem, mVisualSpelling);
    }

    BOOL OnInitDialog() override {
        mSmartQuotes = mModel.UsesSmartQuotes() ? 1 : 0;
        mVisualSpelling = mModel.IsVisualSpellingOn() ? 1 : 0;
        return COVPropertyPage::OnInitDialog();
    }

    // Only a confirmed sheet reaches the model.
    BOOL OnApply() override {
        if (!UpdateData(TRUE)) return FALSE;
        mModel.SetSmartQuotes(mSmartQuotes != 0);
        mModel.SetVisualSpelling(mVisualSpelling != 0);
        return TRUE;
    }

private:
    CDocPrefModel& mModel;
    int mSmartQuotes{0};
    int mVisualSpelling{0};
};

CDocPrefSheet::CDocPrefSheet(const std::u16string& title, CDocPrefModel& model, int option1, int option2)
    : COVPropertySheet(title, &model, nullptr, option1, option2),
      mGeneralPage(std::make_unique<GeneralPage>(model)) {
    AddPage(mGeneralPage.get());
}

CDocPrefSheet::~CDocPrefSheet() = default;
