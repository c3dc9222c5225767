// The step handlers of windows, files, other programs and dialogs. Those whose
// work is not built here refuse with error 3 and leave everything as it was.
#include "scripting/CShowCustomDialog.h"
#include "scripting/ScriptRuntime.h"

#include "dbcore/DBData.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XURL.h"
#include "ui/dialogs/AppAddresses.h"
#include "ui/dialogs/DialPhone.h"
#include "print/DSDocPreviewController.h"

#include <algorithm>

namespace {

constexpr int32_t kNotAvailable = Quarn::ScriptRuntimeBase::kStepNotAvailable;
constexpr int32_t kForEngine = Quarn::ScriptRuntimeBase::kStepForEngine;
constexpr int32_t kOptionsMissing = Quarn::ScriptRuntimeBase::kStepOptionsMissing;

Quarn::DBError NotAvailable() {
    return Quarn::DBError(kNotAvailable);
}

// Open URL's one calculation: the address.
constexpr int32_t kAddressCalc = 0;
/// Dial Phone's number.
constexpr int32_t kNumberCalc = 0;

// The calculations of Show Custom Dialog: the title, the message, the labels
// of the three fields (not offered here), then the three button labels.
constexpr int32_t kTitleCalc = 0;
constexpr int32_t kMessageCalc = 1;
constexpr int32_t kFirstButtonCalc = 5;

} // namespace

Quarn::DBError ScriptRuntime::DoAdjustWindow(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoMoveResizeWindow(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoArrangeAllWindows(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoAllowFormattingBar(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoFreezeWindow(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::PerformUndoRedo(Quarn::OVWindowModel*) {
    return NotAvailable();
}
bool ScriptRuntime::DoNewFile(Quarn::OVWindowModel*) {
    return false;
}
Quarn::DBError ScriptRuntime::DoBeep(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoConvertFile(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoSaveCopyAs(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoGetDirectory(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoSendEvent(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoSendDDEExecute(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoDialPhone(Quarn::OVWindowModel*) {
    Quarn::DBData value;
    if (const Quarn::DBError error = SolveCalculation(kNumberCalc, value); error.IsError()) return error;
    Quarn::unistring number = value.GetAsText();
    const Quarn::ScriptStep* step = GetCurrentStep();
    if (!step || !step->HasFlag(Quarn::ScriptStep::kNoDialog)) {
        bool usePreferences = false;
        CDialPhoneDlog dialog(number, usePreferences);
        if (dialog.DoModal() != IDOK) return Quarn::DBError(Quarn::Error::kUserCancel);
    }
    return DialPhoneNumber(number);
}
Quarn::DBError ScriptRuntime::DoOpenURL(Quarn::OVWindowModel*) {
    Quarn::DBData value;
    if (const Quarn::DBError error = SolveCalculation(kAddressCalc, value); error.IsError()) return error;
    const Quarn::unistring address = value.GetAsText();
    const XURLParser parser(address);
    // An address of ours opens its file here; web and mail addresses go to the
    // system, and anything else (files, programs) is refused.
    if (parser.IsOwnProtocol()) return OpenAppAddress(address);
    if (parser.MaySend()) return Quarn::DBError(parser.SendURL());
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoPerformFindReplace(Quarn::OVWindowModel*, bool& performed) {
    performed = false;
    return NotAvailable();
}

Quarn::DBError ScriptRuntime::DoGoToRecordOrPage(Quarn::OVWindowModel* window) {
    auto* document = dynamic_cast<OVDocWindow*>(window);
    if (!document || document->GetUserMode() != Quarn::DataEntryView::kPreviewMode) return Quarn::DBError(kForEngine);
    IDocPreviewController* preview = document->GetActivePreviewController();
    if (!preview) return NotAvailable();
    int64_t highest = IDocPreviewController::kLastPage;
    if (int64_t known = 0; preview->GetKnownPageCount(known)) highest = known;
    int64_t page = 0;
    bool exitLoop = false;
    if (const Quarn::DBError error = GetGotoValue(preview->GetCurrentPage(), 1, highest, page, exitLoop);
        error.IsError())
        return error;
    if (exitLoop)
        ProcessExitLoop();
    else
        (void)preview->SetCurrentPage(page);
    return {};
}

Quarn::DBError ScriptRuntime::DoShowCustomDialog(Quarn::OVWindowModel* window, bool& performed) {
    performed = false;
    const Quarn::ScriptStep* step = GetCurrentStep();
    if (!step) return Quarn::DBError(kOptionsMissing);
    auto text = [this](int32_t index) {
        Quarn::DBData value;
        return SolveCalculation(index, value).IsError() ? Quarn::unistring() : value.GetAsText();
    };
    const Quarn::unistring message = text(kMessageCalc);
    std::array<Quarn::unistring, 3> buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i] = text(kFirstButtonCalc + int32_t(i));
    // The debugger and the window catch up before the dialog covers them.
    FlushPendingUIUpdate(this);
    if (auto* document = dynamic_cast<OVDocWindow*>(window)) {
        document->FlushPendingUpdates();
        if (!IsWindowFrozen()) document->UpdateViewsNow(true);
    }
    CShowCustomDialogRuntimeBase dialog(text(kTitleCalc), message, buttons);
    const int result = dialog.DoModal();
    performed = true;
    int32_t hit = 0;
    if (result == CShowCustomDialogRuntimeBase::kFirstButton || result == IDCANCEL)
        hit = 1;
    else if (result == CShowCustomDialogRuntimeBase::kFirstButton + 1)
        hit = 2;
    else if (result == CShowCustomDialogRuntimeBase::kFirstButton + 2)
        hit = 3;
    SetLastMessageHit(hit);
    return {};
}
