#include "definitions/CDocPrefSheet.h"

#include "dbcore/DBError.h"
#include "ovengine/OVFileUser.h"
#include "ui/dialogs/COVDialog.h"

#include <iterator>

namespace {
constexpr int kSmartQuotesItem = 100;
constexpr int kVisualSpellingItem = 101;
/// The signal's radio buttons and what each stands for: none, beep, flash.
constexpr int kSignalItems[] = {102, 103, 104};
constexpr uint16_t kSignals[] = {8, 6, 7};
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
        for (size_t i = 0; i < std::size(kSignalItems); ++i)
            DDX_Check(pDX, kSignalItems[i], mSignalButtons[i]);
    }

    BOOL OnInitDialog() override {
        mSmartQuotes = mModel.UsesSmartQuotes() ? 1 : 0;
        mVisualSpelling = mModel.IsVisualSpellingOn() ? 1 : 0;
        // A beep shows the second button; any other signal the first.
        mFilled = mModel.GetSpellingSignal() == 6 ? 1 : 0;
        for (size_t i = 0; i < std::size(mSignalButtons); ++i)
            mSignalButtons[i] = i == mFilled ? 1 : 0;
        return COVPropertyPage::OnInitDialog();
    }

    // Only a confirmed sheet reaches the model.
    BOOL OnApply() override {
        if (!UpdateData(TRUE)) return FALSE;
        mModel.SetSmartQuotes(mSmartQuotes != 0);
        mModel.SetVisualSpelling(mVisualSpelling != 0);
        // The button the user checked, else the one filled in (no button: none).
        size_t chosen = mSignalButtons[mFilled] ? mFilled : 0;
        for (size_t i = 0; i < std::size(mSignalButtons); ++i)
            if (mSignalButtons[i] && i != mFilled) chosen = i;
        mModel.SetSpellingSignal(kSignals[chosen]);
        return TRUE;
    }

private:
    CDocPrefModel& mModel;
    int mSmartQuotes{0};
    int mVisualSpelling{0};
    int mSignalButtons[3]{};
    size_t mFilled{0};
};

CDocPrefSheet::CDocPrefSheet(const std::u16string& title, CDocPrefModel& model, int option1, int option2)
    : COVPropertySheet(title, &model, nullptr, option1, option2),
      mGeneralPage(std::make_unique<GeneralPage>(model)) {
    AddPage(mGeneralPage.get());
}

CDocPrefSheet::~CDocPrefSheet() = default;
