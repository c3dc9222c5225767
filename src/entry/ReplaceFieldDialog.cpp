/*
 * Lets the user choose what replaces a field's value, and keeps that choice in the window's
 * ReplaceSettings. The first loading exchange fills the members from those settings or from the
 * field's serial options, then sets up the controls. Clicks read the controls back into the
 * members and refresh what is enabled, while the saving exchange copies the members to the
 * settings. The formula takes another path: SpecifyReplaceFormula puts it into the settings as
 * soon as the editor accepts it, before the dialog itself is confirmed.
 */
#include "entry/ReplaceFieldDialog.h"

#include "basekit/Unicode.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTKeyConstants.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/RunningScript.h"

#include <algorithm>

using namespace Quarn;

namespace {

constexpr int32_t kTexts = 329;
constexpr int32_t kUnnamedText = 370, kEmptyContainerText = 872, kFilledContainerText = 873, kReplaceText = 2356;
constexpr uint32_t kTextLimit = 255;
constexpr int32_t kUserCancel = 1;

unistring Text(int32_t id) {
    return DBResource::GetResourceString(kTexts, id);
}

/// What the choice of current contents shows of the value: its first
/// characters, ending at the first line break when that comes sooner.
unistring ShownValue(const unistring& value) {
    // The limit is 23, and a break found within it is kept as the last character: "ab", a carriage
    // return and "cd" show as "ab" plus the return. A break at index 23 or later is ignored and
    // the text is cut by graphemes instead.
    const size_t scanned = std::min(value.size(), CSpecifyReplaceAllDlog::kShownValueLength);
    const size_t lineBreak = value.find(u'\r');
    if (lineBreak != unistring::npos && lineBreak < scanned) return value.substr(0, lineBreak + 1);
    return Unicode::TruncateGraphemes(value, CSpecifyReplaceAllDlog::kShownValueLength);
}

// A runtime can exist with no step in progress; its step ID is then 0.
bool ScriptStepRunning() {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    return runtime && runtime->GetStepID() != 0;
}

} // namespace

CSpecifyReplaceAllDlog::CSpecifyReplaceAllDlog(OVWindowModel& window, ReplaceSettings& settings, DBField& field,
                                               const unistring& currentText)
    : COVDialog(kTemplate), mWindow(window), mSettings(settings), mField(field), mCurrentText(currentText) {}

BOOL CSpecifyReplaceAllDlog::OnInitDialog() {
    COVDialog::OnInitDialog();
    // Cancel is the default: Return never replaces by accident.
    return TRUE;
}

void CSpecifyReplaceAllDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    if (pDX->m_bFailed) return;
    if (!pDX->m_bSaveAndValidate) {
        // Only the first loading pass fills the controls. A later one would reload the settings
        // and overwrite what the user has chosen since.
        if (mLoaded) return;
        mLoaded = true;
        LoadState();
        InitControls();
        UpdateControls();
        return;
    }
    ReadControls();
    StoreState();
}

// Decides whether current contents and a calculated result are offered; serial numbers depend on
// mSerialData.possible instead.
bool CSpecifyReplaceAllDlog::EditableType() const {
    const int32_t type = mField.GetFieldType();
    return type == 0 || type == DBField::kFieldTypeData;
}

void CSpecifyReplaceAllDlog::LoadState() {
    unistring name = mField.GetName();
    if (name.empty()) name = Text(kUnnamedText);
    const DBRowSet* rows = mWindow.GetRowSet();
    const auto count = static_cast<int64_t>(rows ? rows->GetRowCount() : 0);
    // Item 100 takes ^1 and ^3, item 101 ^2.
    SetParamTexts(Unicode::TruncateGraphemes(name, kShownNameLength), ShownValue(mCurrentText),
                  unistring::FromNumber(count) + u" ");

    // Must come before the branches below, which take the default increment, the next value and
    // the update flag from what this call finds.
    mAutoEnterSerial = DataEntryView::FetchSerialNumData(mField, mSerialData);
    if (mSettings.GetReplaceAction() != ReplaceSettings::kNoAction) {
        mAction = mSettings.GetReplaceAction();
        mUseEntryOptions = mSettings.GetUseEntryOptions();
        mUpdateSerial = mSettings.ShouldUpdateSerialNode();
        // Own serial values from the last replace are restored as they were. With entry options in
        // use, the code goes on to take the field's present increment and next value, so a next
        // value of 120 is shown even if the last replace started at 100.
        if (!mUseEntryOptions) {
            mIncrement = mSettings.GetSerialIncrementAmount();
            mInitialValue = mSettings.GetSerialStartValue();
            mSerialChosen = mAction == ReplaceSettings::kSerialNumbers;
            return;
        }
    } else {
        mAction = ReplaceSettings::kCurrentContents;
        mUpdateSerial = mAutoEnterSerial;
        mUseEntryOptions = true;
    }
    mIncrement = mSerialData.increment;
    mInitialValue = mSerialData.nextValue;
    mSerialChosen = mAction == ReplaceSettings::kSerialNumbers;
}

void CSpecifyReplaceAllDlog::InitControls() {
    int radio = kCurrentItem;
    // A remembered serial choice falls back to current contents when this field cannot take serial
    // numbers. mAction follows the checked button at the next ReadControls.
    if (mAction == ReplaceSettings::kSerialNumbers && mSerialData.possible) radio = kSerialItem;
    if (mAction == ReplaceSettings::kCalculatedResult) radio = kCalcItem;
    for (int item : {kCurrentItem, kSerialItem, kCalcItem})
        CheckDlgButton(item, item == radio ? 1 : 0);

    ShowCtl(kHiddenItem, false);
    SetDefaultButton(kCancelButton);
    SetDlgItemText(kReplaceButton, Text(kReplaceText));

    // A stored increment outside the permitted range is brought to the nearest limit before it is
    // shown.
    AttachWholeEditCtl(*this, kIncrementItem, std::clamp<int64_t>(mIncrement, ReplaceSettings::kMinIncrement,
                                                                  ReplaceSettings::kMaxIncrement),
                       ReplaceSettings::kMinIncrement, ReplaceSettings::kMaxIncrement, kTextLimit);

    // The condition groups as (type 0 or step running) ? ... : .... With an auto-enter serial and
    // a remembered choice not to update it, the box starts clear for field type 0 or during a
    // script step, and checked otherwise.
    const bool checked = mField.GetFieldType() == 0 || ScriptStepRunning() ? mAutoEnterSerial && mUpdateSerial
                                                                           : mAutoEnterSerial;
    CheckDlgButton(kUpdateSerialItem, checked ? 1 : 0);
    EnableCtl(kUpdateSerialItem, mAutoEnterSerial);

    if (COVEditCtl* initial = AttachEditCtl(*this, kInitialValueItem, kTextLimit))
        initial->SetText(mInitialValue.substr(0, kTextLimit));
}

void CSpecifyReplaceAllDlog::UpdateControls() {
    const bool editable = EditableType();
    EnableCtl(kCurrentItem, editable);
    EnableCtl(kCalcItem, editable);
    EnableCtl(kSpecifyItem, editable);
    EnableCtl(kSerialItem, mSerialData.possible);

    const bool serial = IsDlgButtonChecked(kSerialItem) != 0 && mSerialData.possible;
    // For field type 0 the serial choice alone enables the update box. Other types also need an
    // auto-enter serial on the field and mSerialChosen, which ReadControls sets; that is why
    // clicks call ReadControls before this method.
    if (mField.GetFieldType() == 0)
        EnableCtl(kUpdateSerialItem, serial);
    else
        EnableCtl(kUpdateSerialItem, mSerialChosen && mAutoEnterSerial && serial);

    for (int item : {kInitialValueItem, kIncrementItem, kInitialLabelItem, kIncrementLabelItem})
        EnableCtl(item, serial);
    if (serial) {
        // Selects the whole start value and moves the focus there, so typing replaces it at once.
        SetEditCtlSelection(*this, kInitialValueItem, 0, -1);
        GotoDlgCtrl(kInitialValueItem);
    }
}

void CSpecifyReplaceAllDlog::ReadControls() {
    if (IsDlgButtonChecked(kCurrentItem)) mAction = ReplaceSettings::kCurrentContents;
    if (IsDlgButtonChecked(kSerialItem)) {
        mAction = ReplaceSettings::kSerialNumbers;
        // Stays set when the user later picks another choice; nothing in this method clears it.
        // The update flag below therefore depends on serial numbers having been chosen at some
        // time, not on their being chosen now.
        mSerialChosen = true;
    }
    if (IsDlgButtonChecked(kCalcItem)) mAction = ReplaceSettings::kCalculatedResult;
    mUpdateSerial = mSerialChosen && IsDlgButtonChecked(kUpdateSerialItem) != 0;
    // When the control is not of the expected type, the increment keeps its previous value.
    if (const auto* increment = dynamic_cast<const COVWholeEditCtl*>(GetCtl(kIncrementItem)))
        mIncrement = static_cast<int32_t>(increment->GetValue());
    mInitialValue = GetDlgItemText(kInitialValueItem);
}

void CSpecifyReplaceAllDlog::StoreState() {
    mSettings.SetReplaceAction(mAction);
    mSettings.SetShouldUpdateSerialNode(mUpdateSerial);
    mSettings.SetUseEntryOptions(mUseEntryOptions);
    mSettings.SetSerialStartValue(mInitialValue);
    mSettings.SetSerialIncrementAmount(mIncrement);
}

void CSpecifyReplaceAllDlog::OnOK() {
    // The test below needs the choice now on screen. A formula already in the settings, such as
    // one from an earlier replace, satisfies it without opening the editor.
    ReadControls();
    // A calculated result chosen without a formula asks for one first; without
    // it there is nothing to replace with, and the dialog stays.
    if (mAction == ReplaceSettings::kCalculatedResult && !mSettings.GetCalcFormula()) {
        SpecifyCalculation();
        if (!mSettings.GetCalcFormula()) return;
    }
    COVDialog::OnOK();
}

BOOL CSpecifyReplaceAllDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    // Until the first loading pass is done the members hold only defaults, so clicks go to the
    // base class.
    if (HIWORD(wParam) != BN_CLICKED || !mLoaded) return COVDialog::OnCommand(wParam, lParam);
    switch (id) {
    case kSpecifyItem:
        // The Calc button must be checked before the editor opens: SpecifyCalculation ends with
        // ReadControls, which takes mAction from the checked button and would otherwise bring back
        // the old choice.
        for (int item : {kCurrentItem, kSerialItem, kCalcItem})
            CheckDlgButton(item, item == kCalcItem ? 1 : 0);
        SpecifyCalculation();
        return TRUE;
    case kCalcItem:
        // Choosing this button opens the editor straight away. If it is not checked after the
        // click, the controls are just read again.
        if (IsDlgButtonChecked(kCalcItem)) {
            SpecifyCalculation();
            return TRUE;
        }
        [[fallthrough]];
    case kCurrentItem:
    case kSerialItem:
        ReadControls();
        UpdateControls();
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

void CSpecifyReplaceAllDlog::SpecifyCalculation() {
    int32_t resultType = mField.GetDataType();
    if (resultType == 0) resultType = DBField::kDataText;
    // The layout's table occurrence is only a starting point; one already kept in the settings
    // stays.
    if (mSettings.GetCalcTableAliasKey() == KUnknown) {
        if (const OVLayout* layout = mWindow.GetLayout()) mSettings.SetCalcTableAliasKey(layout->GetTableAliasKey());
    }
    // A cancelled or failed editor leaves the formula as it was.
    if (!SpecifyReplaceFormula(mWindow, mSettings, resultType).IsError())
        mAction = ReplaceSettings::kCalculatedResult;
    ReadControls();
    UpdateControls();
}

unistring ReplaceCurrentContentsText(const DBField& field, const DBData& value) {
    // A container's value is never turned into text here; one of two fixed texts tells whether it
    // holds anything.
    if (field.GetDataType() == DBField::kDataContainer)
        return Text(value.IsEmpty() ? kEmptyContainerText : kFilledContainerText);
    return value.GetAsText();
}

DBError RunReplaceFieldDialog(OVWindowModel& window, ReplaceSettings& settings, const DBData& current,
                              DBField& field) {
    CSpecifyReplaceAllDlog dialog(window, settings, field, ReplaceCurrentContentsText(field, current));
    // Any result other than the Replace button becomes error 1.
    return DBError(dialog.DoModal() == CSpecifyReplaceAllDlog::kReplaceButton ? 0 : kUserCancel);
}

DBError SpecifyReplaceFormula(OVWindowModel& window, ReplaceSettings& settings, int32_t resultType) {
    FromLayoutCalcModel model(window.GetFileUser(), settings.GetCalcFormulaText(), resultType,
                              settings.GetCalcTableAliasKey(), window.GetLayout(), false, false, true);
    // The editor works on a copy of the text. The settings change only after it was accepted and a
    // compiled formula exists, so text, occurrence and formula always change together.
    unistring formula = settings.GetCalcFormulaText();
    if (!EditCalculationFormula(formula, &model)) return DBError(kUserCancel);
    std::unique_ptr<DBCalcFormula> compiled = model.ReleaseCompiledFormula();
    if (!compiled) return DBError(kUserCancel);
    settings.SetCalcFormulaText(formula);
    settings.SetCalcTableAliasKey(model.GetContextKey());
    // Ownership of the compiled formula passes to the settings, so it outlives the local model.
    settings.AdoptCalcFormula(std::move(compiled));
    return DBError();
}
