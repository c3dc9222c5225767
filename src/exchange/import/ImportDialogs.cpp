/*
 * Three small dialogs serve an import: one edits its option flags, one asks how to read the first
 * row, and one reports the final counts. The first two write through references to the caller's
 * objects, and the third keeps a reference to the log note, so all of these must outlive their
 * dialog. Radio groups go through shared helpers that map consecutive control ids to a position
 * counted from zero.
 */
#include "exchange/import/ImportDialogs.h"

#include "basekit/Unicode.h"
#include "ovengine/OVImportManager.h"
#include "platkit/XResource.h"

#include <string>

using Quarn::OVImportOptions;
using Quarn::unistring;

namespace {

// A radio group reads as the position of its checked button.
int ReadGroup(const CDialog& dialog, int first, int count) {
    // With first 104 and count 2, a check on item 105 returns 1.
    for (int i = 0; i < count; ++i)
        if (dialog.IsDlgButtonChecked(first + i)) return i;
    // A group with nothing checked counts as its first button.
    return 0;
}

void SetGroup(CDialog& dialog, int first, int count, int value) {
    for (int i = 0; i < count; ++i)
        dialog.CheckDlgButton(first + i, i == value ? 1 : 0);
}

// An item whose template text holds ^1 takes its own parameter.
void SetItemParam(XDialog& dialog, int item, const unistring& param) {
    // The filled text replaces the one holding ^1, so each item can be filled just once.
    dialog.SetCtlText(item, Quarn::Unicode::ParamText(dialog.GetCtlText(item), param));
}

} // namespace

CImportOptionsDlog::CImportOptionsDlog(OVImportOptions& options, bool autoEnter, bool repetitions, bool container)
    : COVDialog(kTemplate), mOptions(options), mAutoEnter(autoEnter), mRepetitions(repetitions),
      mContainer(container) {}

BOOL CImportOptionsDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    if (mRepetitions) {
        // When repetitions don't apply, the first button is shown whatever the flag says, and the
        // group is disabled.
        SetGroup(*this, kRepetitionsGroup, 2, mOptions.HasFlag(OVImportOptions::kSplitRepetitions) ? 1 : 0);
    } else {
        SetGroup(*this, kRepetitionsGroup, 2, 0);
        for (int item : {kRepetitionsGroup, kRepetitionsSplit, kRepetitionsLabel})
            EnableCtl(item, false);
    }
    EnableCtl(kAutoEnter, mAutoEnter);
    EnableCtl(kAutoEnterLabel, mAutoEnter);
    // The stored flag is shown even in a disabled box, so saving hands the same value back.
    CheckDlgButton(kAutoEnter, mOptions.HasFlag(OVImportOptions::kAutoEnter));
    EnableCtl(kContainer, mContainer);
    CheckDlgButton(kContainer, mOptions.HasFlag(OVImportOptions::kContainerReference));
    return result;
}

void CImportOptionsDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    // OnInitDialog does the loading, which leaves only the saving direction to handle here.
    if (!pDX->m_bSaveAndValidate) return;
    // Without the repetitions choice its flag keeps the value it had.
    if (mRepetitions)
        mOptions.SetFlag(OVImportOptions::kSplitRepetitions, ReadGroup(*this, kRepetitionsGroup, 2) == 1);
    mOptions.SetFlag(OVImportOptions::kAutoEnter, IsDlgButtonChecked(kAutoEnter) != 0);
    mOptions.SetFlag(OVImportOptions::kContainerReference, IsDlgButtonChecked(kContainer) != 0);
}

CImportFirstRowOptionDlg::CImportFirstRowOptionDlg(bool& answer, const unistring& message)
    : COVDialog(kTemplate), mAnswer(answer), mMessage(message) {}

BOOL CImportFirstRowOptionDlg::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    // True checks the second button, so the answer means that the first row is data; OnOK reads it
    // back the same way.
    SetGroup(*this, kNamesGroup, 2, mAnswer ? 1 : 0);
    SetCtlText(kMessage, mMessage);
    return result;
}

void CImportFirstRowOptionDlg::OnOK() {
    mAnswer = ReadGroup(*this, kNamesGroup, 2) != 0;
    EndDialog(IDOK);
}

CImportSummaryDlog::CImportSummaryDlog(const unistring& logNote, int64_t first, int64_t second, int64_t third)
    : COVDialog(kTemplate), mLogNote(logNote), mCounts{first, second, third} {}

BOOL CImportSummaryDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    SetItemParam(*this, kLogNote,
                 mLogNote.empty() ? XGetResString(329, 1563)
                                  : XGetResString(129, 1009) + mLogNote + XGetResString(129, 1010));
    // Relies on the count items having consecutive ids in the order of mCounts: index 2 fills item
    // 105.
    for (int i = 0; i < 3; ++i)
        SetItemParam(*this, kFirstCount + i, unistring::FromUTF8(std::to_string(mCounts[i])));
    return result;
}

// Reads the controls rather than the members, so it gives the filled texts only after OnInitDialog
// has run.
std::u16string CImportSummaryDlog::GetMainText() const {
    std::u16string text;
    for (int item : {kFirstCount, kSecondCount, kThirdCount, kLogNote}) {
        if (!text.empty()) text += u'\n';
        text += GetCtlText(item);
    }
    return text;
}
