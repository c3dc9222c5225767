/*
 * Asks where an XML import reads its document and style sheet, and writes the answer to the
 * profile on OK. Run opens the dialog, OnInitDialog attaches the address edits and calls the
 * virtual Load, OnCommand follows the user's choices, and OnOK checks addresses before the virtual
 * SaveToProfile. The radio buttons and the style sheet box decide which kinds are saved, while the
 * file-chosen flags tell a file picked here from one the profile already had. The definition
 * dialog replaces loading, saving and choosing with versions that handle path lists and formulas.
 * OVImportXMLUI opens the execution dialog when an import has to ask.
 */
#include "exchange/import/OVImportXMLUI.h"

#include "dbcore/KTKeyConstants.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "files/OpenDialogs.h"
#include "ovengine/OVFileUser.h"
#include "scripting/CSpecifyFileDlog.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"

using Quarn::DBError;
using Quarn::OVXMLSourceSpec;
using Quarn::unistring;

namespace {

constexpr uint32_t kXMLFileList = 34;
constexpr uint32_t kXSLFileList = 35;

bool ChooseFile(uint32_t list, Quarn::UniversalPath& path) {
    CXMLCommonGetDlg dialog({}, list);
    // The caller's path is written only after OK with a good reply, so a cancelled choice leaves
    // it alone.
    if (dialog.DoModal() != IDOK || !dialog.GetReply().good) return false;
    path = dialog.GetReply().path;
    return true;
}

} // namespace

CSpecifyXMLDialogBase::CSpecifyXMLDialogBase(Quarn::OVXMLImportProfile& profile, UINT templateId)
    : COVDialog(templateId), mProfile(profile) {}

int CSpecifyXMLDialogBase::Run(DBError& error) {
    const int result = DoModal();
    // Other results leave the error as the caller passed it.
    if (result == IDCANCEL) error = DBError(DBError::kUserCancel);
    return result;
}

BOOL CSpecifyXMLDialogBase::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    mXMLAddress = AttachEditCtl(*this, kXMLHTTPText, kMaxAddress);
    mXSLAddress = AttachEditCtl(*this, kXSLHTTPText, kMaxAddress);
    // Load writes through both pointers, so a template without either edit ends the dialog as a
    // cancel before Load can run.
    if (!mXMLAddress || !mXSLAddress) {
        EndDialog(IDCANCEL);
        return result;
    }
    // Both names start hidden; Load then shows just those of file sources.
    ShowName(kXMLFileName, {});
    ShowName(kXSLFileName, {});
    Load();
    if (mXMLSource == OVXMLSourceSpec::kHTTP) SetCtlFocus(kXMLHTTPText);
    else if (mXSLSource == OVXMLSourceSpec::kHTTP) SetCtlFocus(kXSLHTTPText);
    return result;
}

void CSpecifyXMLDialogBase::ShowName(int item, const unistring& name) {
    // A name is shown in quotation marks; an empty one clears and hides the control, so no bare
    // pair of quotes appears.
    SetCtlText(item, name.empty() ? unistring() : u"\"" + name + u"\"");
    if (CWnd* window = GetDlgItem(item)) window->ShowWindow(name.empty() ? SW_HIDE : SW_SHOW);
}

void CSpecifyXMLDialogBase::Load() {
    const OVXMLSourceSpec& xml = mProfile.XML();
    mProfileXMLPath = xml.file;
    mChosenXMLPath = mProfileXMLPath;
    // Run now, a calculation's result is an address.
    mXMLSource = xml.kind == OVXMLSourceSpec::kCalculation ? int16_t(OVXMLSourceSpec::kHTTP) : xml.kind;
    // Any kind that is not an address by now, an unknown value included, falls back to a file.
    if (mXMLSource != OVXMLSourceSpec::kHTTP) mXMLSource = OVXMLSourceSpec::kFile;
    // An address with a named file beside it opens on the file.
    if (mXMLSource == OVXMLSourceSpec::kHTTP && !mProfileXMLPath.IsEmpty()) mXMLSource = OVXMLSourceSpec::kFile;
    // Text beyond kMaxAddress is cut for the edit: a stored address of 2100 characters shows its
    // first 2048. The profile keeps the full text unless OK saves an address.
    mXMLAddress->SetText(xml.http.substr(0, kMaxAddress));
    if (mXMLSource == OVXMLSourceSpec::kFile) ShowName(kXMLFileName, mProfileXMLPath.GetName());
    SelectXMLSource(mXMLSource);

    const OVXMLSourceSpec& xsl = mProfile.XSL();
    // The style sheet is optional, so a calculation that cannot be stated here turns it off
    // instead of becoming an address.
    mXSLSource = xsl.kind == OVXMLSourceSpec::kCalculation ? int16_t(OVXMLSourceSpec::kNone) : xsl.kind;
    if (mXSLSource == OVXMLSourceSpec::kFile) {
        if (mProfile.GetXSLFileList().empty()) mXSLSource = OVXMLSourceSpec::kNone;
        else ShowName(kXSLFileName, mProfile.GetXSLFileList().front().GetName());
    }
    mXSLAddress->SetText(xsl.http.substr(0, kMaxAddress));
    // Remembered apart from mXSLSource, which becomes kNone when the box is cleared.
    mLastXSLRadio = mXSLSource;
    CheckDlgButton(kUseXSLBox, mXSLSource != OVXMLSourceSpec::kNone ? BST_CHECKED : BST_UNCHECKED);
    // With no style sheet the file radio is still checked, so that the group is not blank;
    // mXSLSource stays kNone.
    SelectXSLSource(mXSLSource == OVXMLSourceSpec::kNone ? int16_t(OVXMLSourceSpec::kFile) : mXSLSource);
}

// Stores the source and sets all three radios, so exactly one is on whatever was checked before.
void CSpecifyXMLDialogBase::SelectXMLSource(int16_t source) {
    mXMLSource = source;
    CheckDlgButton(kXMLFileRadio, source == OVXMLSourceSpec::kFile ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kXMLHTTPRadio, source == OVXMLSourceSpec::kHTTP ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kXMLCalcRadio, source == OVXMLSourceSpec::kCalculation ? BST_CHECKED : BST_UNCHECKED);
}

// Unlike SelectXMLSource this only sets the radios. Callers keep mXSLSource themselves, because a
// radio may be on while the style sheet is off.
void CSpecifyXMLDialogBase::SelectXSLSource(int16_t source) {
    CheckDlgButton(kXSLFileRadio, source == OVXMLSourceSpec::kFile ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kXSLHTTPRadio, source == OVXMLSourceSpec::kHTTP ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kXSLCalcRadio, source == OVXMLSourceSpec::kCalculation ? BST_CHECKED : BST_UNCHECKED);
}

void CSpecifyXMLDialogBase::ChooseXMLFile() {
    Quarn::UniversalPath path;
    // A cancel keeps the earlier path, name and flag.
    if (!ChooseFile(kXMLFileList, path)) return;
    mChosenXMLPath = path;
    // From here on SaveToProfile takes mChosenXMLPath in place of the path the profile came with.
    mXMLFileChosen = true;
    ShowName(kXMLFileName, path.GetName());
    SelectXMLSource(OVXMLSourceSpec::kFile);
}

void CSpecifyXMLDialogBase::ChooseXSLFile() {
    Quarn::UniversalPath path;
    if (!ChooseFile(kXSLFileList, path)) return;
    mChosenXSLPath = path;
    mXSLFileChosen = true;
    ShowName(kXSLFileName, path.GetName());
    // A style sheet chosen is one to use.
    CheckDlgButton(kUseXSLBox, BST_CHECKED);
    mXSLSource = mLastXSLRadio = OVXMLSourceSpec::kFile;
    SelectXSLSource(OVXMLSourceSpec::kFile);
}

BOOL CSpecifyXMLDialogBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Other notifications, such as those of the edits, go to the base class, as do clicks on
    // buttons not listed below.
    if (HIWORD(wParam) != BN_CLICKED) return COVDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case kXMLFileRadio:
        SelectXMLSource(OVXMLSourceSpec::kFile);
        // The chooser opens at once. If it is cancelled, the file radio stays on with the name
        // shown before.
        ChooseXMLFile();
        return TRUE;
    case kXMLHTTPRadio:
        SelectXMLSource(OVXMLSourceSpec::kHTTP);
        SetCtlFocus(kXMLHTTPText);
        return TRUE;
    case kChooseXMLFile:
        ChooseXMLFile();
        return TRUE;
    case kXMLCalcRadio:
        SelectXMLSource(OVXMLSourceSpec::kCalculation);
        // Does nothing in the base class; the definition dialog opens its formula editor here.
        SpecifyXMLCalculation();
        return TRUE;
    // The button edits the formula without moving the radio, so the calculation is saved only if
    // its radio is on at OK.
    case kSpecifyXMLCalc:
        SpecifyXMLCalculation();
        return TRUE;
    case kXSLFileRadio:
        // Both members are set together, so that clearing the box and checking it again brings
        // this source back.
        mXSLSource = mLastXSLRadio = OVXMLSourceSpec::kFile;
        CheckDlgButton(kUseXSLBox, BST_CHECKED);
        SelectXSLSource(OVXMLSourceSpec::kFile);
        ChooseXSLFile();
        return TRUE;
    case kXSLHTTPRadio:
        mXSLSource = mLastXSLRadio = OVXMLSourceSpec::kHTTP;
        CheckDlgButton(kUseXSLBox, BST_CHECKED);
        SelectXSLSource(OVXMLSourceSpec::kHTTP);
        SetCtlFocus(kXSLHTTPText);
        return TRUE;
    case kChooseXSLFile:
        ChooseXSLFile();
        return TRUE;
    case kXSLCalcRadio:
        mXSLSource = mLastXSLRadio = OVXMLSourceSpec::kCalculation;
        CheckDlgButton(kUseXSLBox, BST_CHECKED);
        SelectXSLSource(OVXMLSourceSpec::kCalculation);
        SpecifyXSLCalculation();
        return TRUE;
    case kSpecifyXSLCalc:
        SpecifyXSLCalculation();
        return TRUE;
    case kUseXSLBox:
        if (IsDlgButtonChecked(kUseXSLBox) != BST_CHECKED) {
            // The radios and mLastXSLRadio are left alone for when the box is checked again.
            mXSLSource = OVXMLSourceSpec::kNone;
            return TRUE;
        }
        // On again: the source picked last, an address when none was.
        mXSLSource = mLastXSLRadio != 0 ? mLastXSLRadio : int16_t(OVXMLSourceSpec::kHTTP);
        SelectXSLSource(mXSLSource);
        if (mXSLSource == OVXMLSourceSpec::kHTTP) {
            SetCtlFocus(kXSLHTTPText);
            mXSLAddress->SetSelection(0, -1);
        }
        return TRUE;
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

void CSpecifyXMLDialogBase::SaveToProfile() {
    OVXMLSourceSpec& xml = mProfile.XML();
    // With no calculation to save here, anything but the address radio counts as a file.
    xml.kind = IsDlgButtonChecked(kXMLHTTPRadio) == BST_CHECKED ? OVXMLSourceSpec::kHTTP : OVXMLSourceSpec::kFile;
    // Only the field of the chosen kind is written; the other keeps its stored value.
    if (xml.kind == OVXMLSourceSpec::kHTTP) xml.http = mXMLAddress->GetText();
    else xml.file = mXMLFileChosen ? mChosenXMLPath : mProfileXMLPath;

    OVXMLSourceSpec& xsl = mProfile.XSL();
    if (IsDlgButtonChecked(kUseXSLBox) != BST_CHECKED) {
        // The stored address and file list stay in the profile; the kind alone turns the style
        // sheet off.
        xsl.kind = OVXMLSourceSpec::kNone;
        return;
    }
    // For a file, the profile's list is replaced by the single chosen path only when one was
    // picked here; otherwise the list stands.
    xsl.kind = IsDlgButtonChecked(kXSLHTTPRadio) == BST_CHECKED ? OVXMLSourceSpec::kHTTP : OVXMLSourceSpec::kFile;
    if (xsl.kind == OVXMLSourceSpec::kHTTP) xsl.http = mXSLAddress->GetText();
    else if (mXSLFileChosen) mProfile.SetXSLFileList({mChosenXSLPath});
}

bool CSpecifyXMLDialogBase::IsFetchableAddress(const unistring& address) {
    std::string text = address.ToUTF8();
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (const std::string scheme : {"http://", "https://"})
        if (text.size() > scheme.size() && text.compare(0, scheme.size(), scheme) == 0) return true;
    return false;
}

void CSpecifyXMLDialogBase::OnOK() {
    // An address that would only be refused when the import runs is refused
    // now, and the user mends it in place.
    const auto refused = [this](int radio, int item, bool used) {
        // An address is checked only if its radio is on and its source is in use, so leftover text
        // beside a file choice does not block OK.
        if (!used || IsDlgButtonChecked(radio) != BST_CHECKED) return false;
        COVEditCtl* edit = item == kXMLHTTPText ? mXMLAddress : mXSLAddress;
        if (IsFetchableAddress(edit->GetText())) return false;
        ReportError(DBError(Quarn::OVXMLError::kUnreachable));
        SetCtlFocus(item);
        edit->SetSelection(0, -1);
        return true;
    };
    // The document's address is checked first, and the first refusal returns, so the user gets one
    // error at a time and the profile is still untouched.
    if (refused(kXMLHTTPRadio, kXMLHTTPText, true)) return;
    if (refused(kXSLHTTPRadio, kXSLHTTPText, IsDlgButtonChecked(kUseXSLBox) == BST_CHECKED)) return;
    SaveToProfile();
    EndDialog(IDOK);
}

// Edits work on mXMLPaths, a copy; mCallerXMLPaths refers to the caller's list, which must outlive
// the dialog and changes only when OK saves.
CSpecifyXMLDialogDefinition::CSpecifyXMLDialogDefinition(Quarn::OVXMLImportProfile& profile,
                                                         std::vector<Quarn::UniversalPath>& xmlPaths,
                                                         Quarn::OVFileUser& file, const Quarn::UniversalPath& basePath)
    : CSpecifyXMLDialogBase(profile, kTemplate), mCallerXMLPaths(xmlPaths), mXMLPaths(xmlPaths), mFile(file),
      mBase(basePath) {}

std::vector<Quarn::UniversalPath> CSpecifyXMLDialogDefinition::PathsFromText(const unistring& text) {
    std::vector<Quarn::UniversalPath> paths;
    size_t start = 0;
    // Splits at CR and drops an LF that follows one. "a\r\nb\r" gives "a", then "\nb" trimmed to
    // "b", then an empty line that is skipped. Lines that SetUserEntryFormat refuses are left out,
    // so the result can be shorter than the text.
    while (start <= text.size()) {
        size_t end = text.find(u'\r', start);
        if (end == unistring::npos) end = text.size();
        unistring line = text.substr(start, end - start);
        if (!line.empty() && line.front() == u'\n') line.erase(0, 1);
        if (Quarn::UniversalPath path; !line.empty() && path.SetUserEntryFormat(line)) paths.push_back(path);
        start = end + 1;
    }
    return paths;
}

unistring CSpecifyXMLDialogDefinition::TextFromPaths(const std::vector<Quarn::UniversalPath>& paths) {
    unistring text;
    for (const Quarn::UniversalPath& path : paths) {
        if (!text.empty()) text.push_back(u'\r');
        text += path.GetUserEntryFormat();
    }
    return text;
}

// Searches from the base path's folder. An empty list gives an empty path, whose empty name makes
// ShowName hide the control.
Quarn::UniversalPath CSpecifyXMLDialogDefinition::FirstFile(const std::vector<Quarn::UniversalPath>& paths) const {
    Quarn::UniversalPath found;
    if (FindScriptStepFile(TextFromPaths(paths), mBase.GetParent(), found)) return found;
    // None there yet: the list still names its file, which the step looks for when it runs.
    return paths.empty() ? Quarn::UniversalPath() : paths.front();
}

void CSpecifyXMLDialogDefinition::Load() {
    const OVXMLSourceSpec& xml = mProfile.XML();
    // The file comes from the caller's list, not from the profile's own file path as in the base
    // class.
    mProfileXMLPath = FirstFile(mXMLPaths);
    mChosenXMLPath = mProfileXMLPath;
    // Calculations are kept as such here; a kind outside the known range is read as a file.
    mXMLSource = xml.kind >= OVXMLSourceSpec::kFile && xml.kind <= OVXMLSourceSpec::kCalculation
                     ? xml.kind
                     : int16_t(OVXMLSourceSpec::kFile);
    // A file source that names no file is asked as an address.
    if (mXMLSource == OVXMLSourceSpec::kFile && mProfileXMLPath.GetName().empty()) mXMLSource = OVXMLSourceSpec::kHTTP;
    if (mXMLSource == OVXMLSourceSpec::kFile) ShowName(kXMLFileName, mProfileXMLPath.GetName());
    mXMLAddress->SetText(xml.http.substr(0, kMaxAddress));
    // The formula lives in this member, and the control just displays it; saving reads the member.
    mXMLCalcText = xml.formula;
    SetCtlText(kXMLCalcText, mXMLCalcText);
    SelectXMLSource(mXMLSource);

    const OVXMLSourceSpec& xsl = mProfile.XSL();
    mXSLSource = xsl.kind >= OVXMLSourceSpec::kNone && xsl.kind <= OVXMLSourceSpec::kCalculation
                     ? xsl.kind
                     : int16_t(OVXMLSourceSpec::kNone);
    // Copied before the test below, which turns a file source with no files into no style sheet.
    mXSLPaths = mProfile.GetXSLFileList();
    if (mXSLSource == OVXMLSourceSpec::kFile) {
        if (mXSLPaths.empty()) mXSLSource = OVXMLSourceSpec::kNone;
        else ShowName(kXSLFileName, FirstFile(mXSLPaths).GetName());
    }
    mXSLAddress->SetText(xsl.http.substr(0, kMaxAddress));
    mXSLCalcText = xsl.formula;
    SetCtlText(kXSLCalcText, mXSLCalcText);
    mLastXSLRadio = mXSLSource;
    CheckDlgButton(kUseXSLBox, mXSLSource != OVXMLSourceSpec::kNone ? BST_CHECKED : BST_UNCHECKED);
    SelectXSLSource(mXSLSource == OVXMLSourceSpec::kNone ? int16_t(OVXMLSourceSpec::kFile) : mXSLSource);
}

void CSpecifyXMLDialogDefinition::SaveToProfile() {
    // Relies on each group's ids being consecutive: file, address, calculation, as in 100, 101,
    // 102 and 110, 111, 112. Renumbering one group out of step would save the wrong kind. With
    // neither of the later two checked, the result is a file.
    const auto kindOf = [this](int fileRadio) -> int16_t {
        if (IsDlgButtonChecked(fileRadio + 2) == BST_CHECKED) return OVXMLSourceSpec::kCalculation;
        if (IsDlgButtonChecked(fileRadio + 1) == BST_CHECKED) return OVXMLSourceSpec::kHTTP;
        return OVXMLSourceSpec::kFile;
    };
    OVXMLSourceSpec& xml = mProfile.XML();
    xml.kind = kindOf(kXMLFileRadio);
    if (xml.kind == OVXMLSourceSpec::kHTTP) xml.http = mXMLAddress->GetText();
    if (xml.kind == OVXMLSourceSpec::kCalculation) xml.formula = mXMLCalcText;
    if (xml.kind == OVXMLSourceSpec::kFile) {
        // The profile gets the one file found now, while the caller gets the whole list.
        xml.file = FirstFile(mXMLPaths);
        mCallerXMLPaths = mXMLPaths;
    } else {
        // An address or calculation leaves no files behind in the caller's list.
        mCallerXMLPaths.clear();
    }

    OVXMLSourceSpec& xsl = mProfile.XSL();
    if (IsDlgButtonChecked(kUseXSLBox) != BST_CHECKED) {
        xsl.kind = OVXMLSourceSpec::kNone;
        return;
    }
    xsl.kind = kindOf(kXSLFileRadio);
    if (xsl.kind == OVXMLSourceSpec::kHTTP) xsl.http = mXSLAddress->GetText();
    if (xsl.kind == OVXMLSourceSpec::kCalculation) xsl.formula = mXSLCalcText;
    // Without a confirmed choice mXSLPaths is still the copy Load took, so there is nothing to
    // write back.
    if (xsl.kind == OVXMLSourceSpec::kFile && mXSLFileChosen) mProfile.SetXSLFileList(mXSLPaths);
}

void CSpecifyXMLDialogDefinition::ChooseXMLFile() {
    // The chooser works on a copy, so a cancel leaves the current list as it was.
    std::vector<Quarn::UniversalPath> edited = mXMLPaths;
    CSpecifyFileDlog dialog(edited, CSpecifyFileDlog::kXMLSource, &mBase);
    if (dialog.DoModal() != IDOK) return;
    mXMLPaths = std::move(edited);
    mXMLFileChosen = true;
    mChosenXMLPath = FirstFile(mXMLPaths);
    ShowName(kXMLFileName, mChosenXMLPath.GetName());
    SelectXMLSource(OVXMLSourceSpec::kFile);
}

void CSpecifyXMLDialogDefinition::ChooseXSLFile() {
    std::vector<Quarn::UniversalPath> edited = mXSLPaths;
    CSpecifyFileDlog dialog(edited, CSpecifyFileDlog::kStyleSheet, &mBase);
    if (dialog.DoModal() != IDOK) return;
    mXSLPaths = std::move(edited);
    mXSLFileChosen = true;
    mChosenXSLPath = FirstFile(mXSLPaths);
    ShowName(kXSLFileName, mChosenXSLPath.GetName());
    // A list emptied is no style sheet; one with files is one to use.
    const bool any = !mXSLPaths.empty();
    CheckDlgButton(kUseXSLBox, any ? BST_CHECKED : BST_UNCHECKED);
    mXSLSource = any ? int16_t(OVXMLSourceSpec::kFile) : int16_t(OVXMLSourceSpec::kNone);
    // Set to file even for an emptied list, so checking the box again returns to the file source.
    mLastXSLRadio = OVXMLSourceSpec::kFile;
    SelectXSLSource(OVXMLSourceSpec::kFile);
}

void CSpecifyXMLDialogDefinition::EditCalculation(unistring& formula, int item) {
    SpecifyCalcModel model(mFile, formula, 1, Quarn::KTSerialKey<9>(Quarn::KUnknown), nullptr, false);
    // The member and its display change only when the editor is accepted.
    unistring edited = formula;
    if (!EditCalculationFormula(edited, &model)) return;
    formula = edited;
    SetCtlText(item, formula);
}

void CSpecifyXMLDialogDefinition::SpecifyXMLCalculation() { EditCalculation(mXMLCalcText, kXMLCalcText); }

void CSpecifyXMLDialogDefinition::SpecifyXSLCalculation() { EditCalculation(mXSLCalcText, kXSLCalcText); }

bool OVImportXMLUI::SpecifyXMLSource(Quarn::OVXMLImportProfile& profile, DBError& error) {
    // Without asking, the profile is used as it stands and the error is not touched.
    if (!mAsks) return true;
    CSpecifyXMLDialogExecution dialog(profile);
    // A cancel returns false, with the error set by Run to the user's cancel.
    return dialog.Run(error) == IDOK;
}
