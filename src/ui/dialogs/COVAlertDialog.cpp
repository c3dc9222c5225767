/*
 * Runs alerts in two stages. DoModal settles the parameter and detail texts before the base's
 * modal loop starts, because OnInitDialog puts them into the window through PrepareDialog.
 * OnInitDialog then consults the template tables for title and focus and shows the window. The
 * derived alerts let all of this happen first and adjust their texts or buttons afterwards.
 */
#include "ui/dialogs/COVAlertDialog.h"

#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XEvt.h"
#include "platkit/XResource.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ModalState.h"
#include "ui/dialogs/RunningScript.h"

#include <algorithm>

namespace {

struct ForcedFocus {
    UINT templateId;
    uint16_t item;
};
constexpr ForcedFocus kForcedFocus[] = {
    {1011, 2}, {1019, 2}, {2600, 2}, {6002, 2}, {6003, 2}, {6004, 2}, {6005, 2},  {10004, 2}, {10006, 2},
    {1012, 1}, {1013, 1}, {2507, 1}, {2508, 1}, {2509, 1}, {8309, 1}, {24115, 1}, {24116, 1},
};

constexpr UINT kProductTitleTemplates[] = {2507, 2508, 2509, 2510, 2512, 6002, 6003, 6004, 6005, 6006};

struct TemplateRange {
    UINT first;
    UINT last;
};
// Both ends belong to a range, so a single template has first equal to last.
constexpr TemplateRange kManagedTemplates[] = {
    {1011, 1014}, {1019, 1019}, {1029, 1031},   {1067, 1067},   {2123, 2123},   {2502, 2502},
    {2507, 2510}, {2512, 2514}, {2585, 2586},   {2600, 2600},   {2602, 2602},   {6002, 6006},
    {8309, 8309}, {8714, 8714}, {10000, 10010}, {11076, 11076}, {14159, 14159}, {24115, 24116},
};

constexpr int kTitleGroup = 329;
constexpr int kTitleText = 989;
constexpr int kConfirmTitleTemplate = 2512;
constexpr int kMessageItem = 100;
constexpr int kCheckItem = 101;
constexpr int kContinueButton = 3;

} // namespace

BEGIN_MESSAGE_MAP(COVAlertDialog, XAlertDialog)
ON_COMMAND(3, OnThirdButton)
END_MESSAGE_MAP()

COVAlertDialog::COVAlertDialog(UINT templateId, int alertKind, int focusFlag, int focusItem)
    : COVDlogBridge<XAlertDialog>(templateId, nullptr, nullptr, alertKind), mFocusFlag(focusFlag),
      mFocusItem(static_cast<uint16_t>(focusItem)) {}

// Template 1012 lies within 1011 to 1014 and gives true; 1015 falls between two ranges and gives
// false.
bool COVAlertDialog::IsWPF() const {
    const UINT id = GetTemplateId();
    return std::any_of(std::begin(kManagedTemplates), std::end(kManagedTemplates),
                       [id](const TemplateRange& r) { return id >= r.first && id <= r.last; });
}

int COVAlertDialog::DoModal() {
    // A capture still held elsewhere would keep mouse input away from the alert.
    if (XEvt::HasCapture()) XEvt::SetCapture(nullptr);
    XEvt::FixCursor();
    ++sAlertModalCount;
    // This replaces the kind of the current cursor level instead of pushing one, so nothing here
    // brings the former kind back after the run.
    SetCursorKind(kArrowCursor);
    EnterClassicModal();
    if (!mParamsSet) {
        // An alert built on its own, as one shown through the request is,
        // takes the request's texts for its markers; they are then spent.
        SetParamTexts(COVAlert::GetParam(0), COVAlert::GetParam(1), COVAlert::GetParam(2),
                      COVAlert::GetParam(3));
        COVAlert::ClearParams();
    }
    if (!mDetailText.empty()) {
        // The detail goes under the last parameter text that has something in it.
        size_t last = 3;
        // With the texts "A", "", "B", "" the search goes from 3 to 2 and the detail is added to
        // "B". When all four are empty it stops at 0, so the detail becomes part of ^1.
        while (last > 0 && mParams[last].empty())
            --last;
        mParams[last] += u"\r\r" + mDetailText;
    }
    const int result = WPFCDialog::DoModal();
    --sAlertModalCount;
    LeaveClassicModal();
    return result;
}

BOOL COVAlertDialog::OnInitDialog() {
    const BOOL base = XAlertDialog::OnInitDialog();
    PrepareDialog();
    const UINT id = GetTemplateId();
    // A match overrides the focus given to the constructor: template 1011 puts it on item 2
    // whatever the caller chose.
    for (const ForcedFocus& f : kForcedFocus) {
        if (f.templateId != id) continue;
        mFocusFlag = 1;
        mFocusItem = f.item;
    }
    if (std::find(std::begin(kProductTitleTemplates), std::end(kProductTitleTemplates), id) !=
        std::end(kProductTitleTemplates))
        SetWindowText(XGetResString(kTitleGroup, kTitleText).c_str());
    if (mFocusFlag) SetCtlFocus(mFocusItem);
    CenterWindow();
    ShowWindow(SW_SHOW);
    // FALSE tells the system that the focus is already set; TRUE would let it move the focus to
    // its own default control.
    return mFocusFlag ? FALSE : base;
}

// OnThirdButton is not virtual, so button 3 needs an entry in this map too; the inherited entry
// would close the alert without reading the check box.
BEGIN_MESSAGE_MAP(CConfirmAlertDialog, COVAlertDialog)
ON_COMMAND(3, OnThirdButton)
END_MESSAGE_MAP()

CConfirmAlertDialog::CConfirmAlertDialog(UINT templateId, const Quarn::unistring* message,
                                         const Quarn::unistring* checkText)
    : COVAlertDialog(templateId, 2, 1, 1), mTemplateId(templateId), mMessage(message), mCheckText(checkText) {
}

BOOL CConfirmAlertDialog::OnInitDialog() {
    const BOOL result = COVAlertDialog::OnInitDialog();
    if (mTemplateId == kConfirmTitleTemplate) SetWindowText(XGetResString(kTitleGroup, kTitleText).c_str());
    // A null pointer leaves the template's own text in place. The strings are not copied by this
    // class, so they must live until this point.
    if (mMessage) SetCtlText(kMessageItem, *mMessage);
    if (mCheckText) SetCtlText(kCheckItem, *mCheckText);
    return result;
}

void CConfirmAlertDialog::DoDataExchange(CDataExchange* pDX) {
    COVAlertDialog::DoDataExchange(pDX);
    // The state is copied into a member while the control exists, so that IsChecked can answer
    // after the window has gone.
    if (pDX->m_bSaveAndValidate && GetCtlCheck(kCheckItem) == 1) mChecked = true;
}

void CConfirmAlertDialog::OnThirdButton() {
    // The exchange has to come before EndDialog, since it is what records the check box for this
    // button.
    UpdateData(TRUE);
    EndDialog(3);
}

BOOL CFindAlertDialog::OnInitDialog() {
    const BOOL result = COVAlertDialog::OnInitDialog();
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    // A step that may be aborted keeps all three buttons, one that may not loses Cancel, and a
    // find with no runtime, no running script or step 0 loses Continue.
    if (runtime && runtime->IsRunning() && runtime->GetStepID() != 0) {
        if (!runtime->AllowAbort()) ShowCtl(IDCANCEL, false);
    } else {
        ShowCtl(kContinueButton, false);
    }
    return result;
}
