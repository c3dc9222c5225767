/*
 * Asks which worksheet or named range of a workbook to import and writes the name and index of the
 * choice into the Excel profile. One list shows either kind, and mRanges tells which; mRemembered
 * keeps a selection for each, so switching back and forth loses neither. Range rows count only
 * usable names, so mRangeIndex leads from a row back to the place in the parser's table. The two
 * ChooseWorksheet methods show this dialog when they may ask, else leave the choice to their base
 * classes, and turn a cancel into -1.
 */
#include "exchange/import/OVImportExcelUI.h"

#include "basekit/Unicode.h"
#include "platkit/XResource.h"

using Quarn::Excel2007FileParser;
using Quarn::unistring;

namespace {

constexpr int32_t kTexts = 329;
constexpr int32_t kRangeWord = 2766, kWorksheetWord = 2767;
constexpr UINT kDoubleClicked = 2;
constexpr UINT kResetContent = 0x0184; // the list's message that empties it

} // namespace

OVExcel2007ChooseWorksheetDlg::OVExcel2007ChooseWorksheetDlg(Quarn::OVExcelProfile& profile,
                                                             const Excel2007FileParser& parser, int32_t previous,
                                                             bool hasPrevious)
    : COVDialog(kTemplate), mProfile(profile), mParser(parser), mPrevious(previous), mHasPrevious(hasPrevious) {}

BOOL OVExcel2007ChooseWorksheetDlg::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    // Taken before UpdateChooserPrompt replaces the control's text, and used again at each switch
    // of kind.
    mPromptTemplate = GetDlgItemText(kPrompt);
    // A previous choice is one number: the place in its table, with kRangeBit added for a range.
    // Here the bit is split off into mRanges.
    mSelection = mHasPrevious ? (mPrevious & ~Excel2007FileParser::kRangeBit) : -1;
    mRanges = mHasPrevious && (mPrevious & Excel2007FileParser::kRangeBit) != 0;
    mRemembered[0] = mRanges ? -1 : mSelection;
    mRemembered[1] = mRanges ? mSelection : -1;
    // Needs mRanges and mSelection as set above, and changes mSelection from a place in the table
    // to a row of the list.
    BuildRangeIndex();
    // A kept range is of no use when the workbook has no usable names, so the dialog falls back to
    // the worksheets and their first row.
    if (mRanges && mRangeIndex.empty()) {
        mRanges = false;
        mSelection = mRemembered[0] = -1;
    }
    CheckDlgButton(kWorksheets, mRanges ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kRanges, mRanges ? BST_CHECKED : BST_UNCHECKED);
    FillSheetList();
    const int count = int(GetItemRows(kList).size());
    // The workbook may have fewer entries than when the choice was kept. A row past the end
    // becomes the first one, and only an empty list leaves -1, with OK disabled.
    if (mSelection >= count) mSelection = -1;
    if (mSelection < 0 && count > 0) mSelection = 0;
    Select(mSelection);
    mRemembered[mRanges ? 1 : 0] = mSelection;
    UpdateChooserPrompt();
    EnableCtl(kRanges, !mRangeIndex.empty());
    EnableCtl(IDOK, mSelection >= 0);
    GotoDlgCtrl(kList);
    return result;
}

// With usable names at places 0 and 2 and an unusable one at 1, a previous place 2 becomes row 1.
// The changed value is never above the current position, so it cannot match again later in the
// loop. An unusable previous name yields the row of the next usable one.
void OVExcel2007ChooseWorksheetDlg::BuildRangeIndex() {
    mRangeIndex.clear();
    const auto& names = mParser.GetDefinedNames();
    for (size_t position = 0; position < names.size(); ++position) {
        // A previous range is given by its place in the table; the list
        // shows it at its place among the usable ones.
        if (mRanges && mSelection == int(position)) mSelection = int(mRangeIndex.size());
        if (names[position].usable) mRangeIndex.push_back(int32_t(position));
    }
    if (mRanges) mRemembered[1] = mSelection;
}

// Lists the usable names in table order, the same order as mRangeIndex, which OnOK relies on to
// match rows to names.
std::vector<unistring> OVExcel2007ChooseWorksheetDlg::RangeTexts(const Excel2007FileParser& parser) {
    std::vector<const Excel2007FileParser::DefinedName*> usable;
    for (const auto& name : parser.GetDefinedNames())
        if (name.usable) usable.push_back(&name);
    std::vector<unistring> texts;
    for (size_t i = 0; i < usable.size(); ++i) {
        bool twin = false;
        for (size_t j = i + 1; j < usable.size() && !twin; ++j)
            twin = usable[j]->name == usable[i]->name;
        const auto& sheets = parser.GetWorksheetRecords();
        const int32_t sheet = usable[i]->sheet;
        // The sheet's name is put in front only when a later usable name is the same and the sheet
        // number is within the list.
        texts.push_back(twin && sheet >= 0 && size_t(sheet) < sheets.size()
                            ? unistring(sheets[size_t(sheet)] + u"!" + usable[i]->name)
                            : usable[i]->name);
    }
    return texts;
}

void OVExcel2007ChooseWorksheetDlg::FillSheetList() {
    if (CWnd* list = GetDlgItem(kList)) ::SendMessageW(list->m_hWnd, kResetContent, 0, 0);
    const std::vector<unistring> rows = mRanges ? RangeTexts(mParser) : mParser.GetWorksheetRecords();
    for (const unistring& row : rows)
        AddItemRow(kList, row);
}

void OVExcel2007ChooseWorksheetDlg::UpdateChooserPrompt() {
    // Works on a copy, as the doubled marks are for display only. The search resumes two places
    // on, past both the inserted mark and the original, or it would find the same one forever:
    // "a_b" becomes "a__b".
    unistring workbook = mParser.GetWorkbookName();
    // A single "_" would show as the mnemonic mark.
    for (size_t at = workbook.find(u'_'); at != unistring::npos; at = workbook.find(u'_', at + 2))
        workbook.insert(at, 1, u'_');
    SetCtlText(kPrompt, Quarn::Unicode::ParamText(
                            mPromptTemplate, XGetResString(kTexts, mRanges ? kRangeWord : kWorksheetWord), workbook));
}

void OVExcel2007ChooseWorksheetDlg::Select(int row) {
    SetItemSelection(kList, row);
}

void OVExcel2007ChooseWorksheetDlg::OnChooserKindChanged(bool ranges) {
    CheckDlgButton(kWorksheets, ranges ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kRanges, ranges ? BST_CHECKED : BST_UNCHECKED);
    // A click on the kind already shown changes nothing, so the list is not refilled and its
    // selection stays.
    if (ranges == mRanges) return;
    mRanges = ranges;
    UpdateChooserPrompt();
    FillSheetList();
    RestoreChooserSelection();
}

void OVExcel2007ChooseWorksheetDlg::RestoreChooserSelection() {
    // A kind not visited yet remembers -1, which becomes its first row.
    int row = std::max(mRemembered[mRanges ? 1 : 0], 0);
    if (GetItemRows(kList).empty()) row = -1;
    mSelection = row;
    Select(row);
    EnableCtl(IDOK, row >= 0);
}

BOOL OVExcel2007ChooseWorksheetDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int item = LOWORD(wParam);
    if (item == kWorksheets || item == kRanges) {
        // Without usable names there is no range list to show, so the current kind stays.
        if (item == kRanges && mRangeIndex.empty()) return TRUE;
        OnChooserKindChanged(item == kRanges);
        return TRUE;
    }
    if (item == kList) {
        const int row = GetItemSelection(kList);
        EnableCtl(IDOK, row >= 0);
        // Stored for the kind now shown, so that a switch away and back restores it.
        mSelection = mRemembered[mRanges ? 1 : 0] = row;
        if (HIWORD(wParam) == kDoubleClicked && row >= 0) OnOK();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void OVExcel2007ChooseWorksheetDlg::OnOK() {
    const int row = GetItemSelection(kList);
    if (row < 0) return;
    int32_t index = 0;
    unistring name;
    if (mRanges) {
        // The row comes from the control, so it is checked against the table before use, here and
        // for worksheets below.
        if (size_t(row) >= mRangeIndex.size()) return;
        const int32_t position = mRangeIndex[size_t(row)];
        // The place in the full table is stored, not the row, with the bit that marks a range.
        // This is the form OnInitDialog takes apart when the choice comes back as the previous
        // one.
        index = position | Excel2007FileParser::kRangeBit;
        name = mParser.GetDefinedNames()[size_t(position)].name;
    } else {
        if (size_t(row) >= mParser.GetWorksheetRecords().size()) return;
        index = row;
        name = mParser.GetWorksheetRecords()[size_t(row)];
    }
    mProfile.SetWorksheetName(name);
    mProfile.SetWorksheetIndex(index);
    // A worksheet's answer counts from one, so row 0 answers 1 and stays apart from the -1 of a
    // cancel.
    mAnswer = int16_t(index + 1);
    EndDialog(IDOK);
}

int16_t OVImportExcel2007UI::ChooseWorksheet(int32_t previous, bool hasPrevious) {
    if (!mAsks) return Quarn::OVImportExcel2007::ChooseWorksheet(previous, hasPrevious);
    OVExcel2007ChooseWorksheetDlg dialog(GetProfile(), GetParser(), previous, hasPrevious);
    if (dialog.DoModal() != IDOK) return -1;
    return dialog.GetAnswer();
}

int16_t OVImportExcelUI::ChooseWorksheet(const Quarn::UniversalPath& path, const std::vector<unistring>& names) {
    if (!mAsks) return Quarn::OVImportExcel::ChooseWorksheet(path, names);
    // This parser only carries the given sheet names and path, so the same dialog can serve here.
    // It is declared before the dialog and therefore outlives it.
    Excel2007FileParser list;
    list.SetWorksheetList(path, names);
    const Quarn::OVExcelProfile& profile = GetProfile();
    // The previous choice comes from the profile here, while the other ChooseWorksheet gets it
    // from its caller.
    OVExcel2007ChooseWorksheetDlg dialog(GetProfile(), list, profile.GetWorksheetIndex(), profile.HasChoice());
    if (dialog.DoModal() != IDOK) return -1;
    return dialog.GetAnswer();
}
