#include "definitions/CDocPrefSheet.h"

#include "dbcore/DBCatalog.h"
#include "dbcore/DBError.h"
#include "dbcore/DBResource.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/COVDialog.h"

#include <iterator>

using Quarn::unistring;

namespace {
// The Spelling page: the underline's box, and the signal's radio group, each
// button standing for a signal: none, beep, flash.
constexpr int kVisualSpellingItem = 103;
constexpr int kSignalItems[] = {100, 101, 102};
constexpr uint16_t kSignals[] = {8, 6, 7};
// The Text page.
constexpr int kSmartQuotesItem = 100;
constexpr int kInputMethodWindowItem = 103;

// The Script Triggers page.
constexpr int kTriggerListItem = 100;
constexpr int kTriggerScriptItem = 102;
constexpr int kTriggerParameterItem = 103;
constexpr int kTriggerOnItem = 104;
constexpr UINT kTriggerRowPicked = 1;
constexpr int32_t kTriggerNoScriptText = 1427;
// The list's columns: the event (with its box) and the description.
constexpr int32_t kTriggerEventWidth = 150;
/// The sheet's own number.
constexpr int kSheetId = 1702;
} // namespace

CDocPrefModel::CDocPrefModel(Quarn::OVFileUser& fileUser)
    : mFileUser(fileUser), mPreferences(fileUser.GetDocumentPreferences()) {
    for (const Quarn::OVFileUser::FileTrigger& stored : fileUser.GetWindowTriggers()) {
        DialogTriggerEntry* row = mTriggers.FindEvent(stored.trigger.event);
        if (!row) continue; // an event this program does not offer stays out of the page
        row->trigger = stored.trigger;
        row->state = stored.enabled ? DialogTriggerEntry::kOn : DialogTriggerEntry::kOff;
    }
}

Quarn::DBError CDocPrefModel::Apply() {
    if (mPreferences != mFileUser.GetDocumentPreferences()) {
        Quarn::DBError error = mFileUser.SetPreferences(mPreferences);
        if (error.IsError()) return error;
    }
    if (mTriggers.IsModified()) {
        std::vector<Quarn::OVFileUser::FileTrigger> triggers;
        for (size_t i = 0; i < mTriggers.GetRowCount(); ++i) {
            const DialogTriggerEntry* row = mTriggers.GetRow(int32_t(i));
            // A row without a script keeps nothing; an unchecked one with a
            // script keeps its script for the next time it is turned on.
            if (row->trigger.scriptName.empty()) continue;
            triggers.push_back({row->trigger, row->state == DialogTriggerEntry::kOn});
        }
        Quarn::DBError error = mFileUser.SetWindowTriggers(triggers);
        if (error.IsError()) return error;
    }
    return Quarn::DBError();
}

/// How questionable words show: the underline, and the signal of a
/// questionable typed word.
class CDocPrefSheet::SpellingPage : public COVPropertyPage {
public:
    explicit SpellingPage(CDocPrefModel& model) : COVPropertyPage(kSpellingPageTemplate), mModel(model) {}

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Check(pDX, kVisualSpellingItem, mVisualSpelling);
        for (size_t i = 0; i < std::size(kSignalItems); ++i)
            DDX_Check(pDX, kSignalItems[i], mSignalButtons[i]);
    }

    BOOL OnInitDialog() override {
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
    int mVisualSpelling{0};
    int mSignalButtons[3]{};
    size_t mFilled{0};
};

/// How typed text is treated: quotes made typographic.
class CDocPrefSheet::TextPage : public COVPropertyPage {
public:
    explicit TextPage(CDocPrefModel& model) : COVPropertyPage(kTextPageTemplate), mModel(model) {}

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Check(pDX, kSmartQuotesItem, mSmartQuotes);
        DDX_Check(pDX, kInputMethodWindowItem, mInputMethodWindow);
    }

    BOOL OnInitDialog() override {
        mSmartQuotes = mModel.UsesSmartQuotes() ? 1 : 0;
        mInputMethodWindow = mModel.UsesInputMethodWindow() ? 1 : 0;
        return COVPropertyPage::OnInitDialog();
    }

    BOOL OnApply() override {
        if (!UpdateData(TRUE)) return FALSE;
        mModel.SetSmartQuotes(mSmartQuotes != 0);
        mModel.SetInputMethodWindow(mInputMethodWindow != 0);
        return TRUE;
    }

private:
    CDocPrefModel& mModel;
    int mSmartQuotes{0};
    int mInputMethodWindow{0};
};

/// The scripts the file's window events start: the list of events, each with
/// its box and the description of its script; below it the selected event's
/// box, script (from the file's scripts, in their own order) and parameter.
class CDocPrefSheet::TriggersPage : public COVPropertyPage {
public:
    explicit TriggersPage(CDocPrefModel& model)
        : COVPropertyPage(kTriggersPageTemplate), mModel(model),
          mListData(model.GetFileUser(), model.GetWindowTriggers()), mListCtrl(&mListData) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVPropertyPage::OnInitDialog();
        mListCtrl.SetColumnWidths({kTriggerEventWidth, 0});
        AttachListCtrl(*this, kTriggerListItem, mListCtrl);
        mScripts.clear();
        AddItemRow(kTriggerScriptItem, GetNoScriptText());
        auto iterator =
            mModel.GetFileUser().GetScriptCatalog().MakeScriptIterator(Quarn::DBCatalog::kOrderCustom);
        for (int32_t position = 1; Quarn::DBCatalogMember* member = iterator->Get(position); ++position) {
            mScripts.push_back(member->GetName());
            AddItemRow(kTriggerScriptItem, member->GetName());
        }
        Select(mModel.GetWindowTriggers().FirstEnabledIndex());
        return result;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kTriggerListItem && HIWORD(wParam) == kTriggerRowPicked) {
            const int row = GetItemSelection(kTriggerListItem);
            if (row >= 0 && row != mCurrent) {
                SaveRow();
                LoadRow(row);
            }
            return TRUE;
        }
        return COVPropertyPage::OnCommand(wParam, lParam);
    }

    BOOL OnKillActive() override {
        SaveRow();
        return COVPropertyPage::OnKillActive();
    }

    BOOL OnApply() override {
        SaveRow();
        return COVPropertyPage::OnApply();
    }

private:
    static unistring GetNoScriptText() {
        return Quarn::DBResource::GetResourceString(329, kTriggerNoScriptText);
    }

    void Select(int32_t row) {
        SetItemSelection(kTriggerListItem, row);
        LoadRow(row);
    }

    // The row's script, box and parameter into the items below the list.
    void LoadRow(int32_t row) {
        mCurrent = row;
        const DialogTriggerEntry* entry = mModel.GetWindowTriggers().GetRow(row);
        if (!entry) return;
        int scriptRow = 0;
        for (size_t i = 0; i < mScripts.size(); ++i)
            if (mScripts[i] == entry->trigger.scriptName) scriptRow = int(i) + 1;
        SetItemSelection(kTriggerScriptItem, scriptRow);
        SetDlgItemText(kTriggerParameterItem, entry->trigger.parameter);
        CheckDlgButton(kTriggerOnItem, entry->state == DialogTriggerEntry::kOn ? 1 : 0);
    }

    // What the user set below the list goes to the row it was shown for; a
    // row turned on without a script stays off, as it could run nothing.
    void SaveRow() {
        DialogTriggerEntry* entry = mModel.GetWindowTriggers().GetRow(mCurrent);
        if (!entry) return;
        const int scriptRow = GetItemSelection(kTriggerScriptItem);
        const unistring script = scriptRow >= 1 && size_t(scriptRow) <= mScripts.size()
                                     ? mScripts[size_t(scriptRow - 1)]
                                     : unistring();
        const unistring parameter(GetDlgItemText(kTriggerParameterItem));
        const bool on = IsDlgButtonChecked(kTriggerOnItem) != 0 && !script.empty();
        if (script != entry->trigger.scriptName || parameter != entry->trigger.parameter) {
            entry->trigger.scriptName = script;
            entry->trigger.fileReference.clear();
            entry->trigger.parameter = parameter;
            mModel.GetWindowTriggers().SetModified();
        }
        if (on != (entry->state == DialogTriggerEntry::kOn)) mListData.SetCheck(mCurrent, on);
    }

    CDocPrefModel& mModel;
    ScriptTriggerListData mListData;
    CWinListCtrl mListCtrl;
    std::vector<unistring> mScripts;
    int32_t mCurrent{-1};
};

CDocPrefSheet::CDocPrefSheet(const std::u16string& title, CDocPrefModel& model, unsigned pageMask, int option)
    : COVPropertySheet(title, &model, nullptr, option, kSheetId),
      mSpellingPage(std::make_unique<SpellingPage>(model)), mTextPage(std::make_unique<TextPage>(model)),
      mTriggersPage(std::make_unique<TriggersPage>(model)) {
    // In the pages' order; the Open and Icon pages are not offered yet.
    if (pageMask & kSpellingPageBit) AddPage(mSpellingPage.get());
    if (pageMask & kTextPageBit) AddPage(mTextPage.get());
    if (pageMask & kTriggersPageBit) AddPage(mTriggersPage.get());
}

CDocPrefSheet::~CDocPrefSheet() = default;
