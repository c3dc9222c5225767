#include "ui/dialogs/ErrorReporting.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "dbcore/DBResource.h"
#include "ui/dialogs/COVAlert.h"

namespace {
constexpr int kStopAlertTemplate = 10000;
constexpr int kCautionAlertTemplate = 10001;
} // namespace

void ReportError(const Quarn::DBError& error) {
    COVProApp* app = COVProApp::GetApp();
    if (OVAppSession* session = app ? app->GetSession() : nullptr)
        session->HandleError(error);
    else
        ShowErrorAlert(error);
}

bool ShowErrorAlert(const Quarn::DBError& error) {
    if (!error.IsError() || error.IsCancel())
        return true;
    // Every code is shown with its number until each has its own message.
    const Quarn::unistring number = Quarn::unistring::FromNumber(error.GetError());
    if (COVAlert::GetParam(0).empty())
        SetAlertParams(number);
    else
        SetAlertParams(number + u" (" + COVAlert::GetParam(0) + u")");
    COVAlert::Show(kStopAlertTemplate, 0, Quarn::DBResource::GetResourceString(129, 956));
    return true;
}

int ShowCodeAlert(int32_t code) {
    SetAlertParams(Quarn::unistring::FromNumber(code));
    return COVAlert::Show(kCautionAlertTemplate, 1, Quarn::DBResource::GetResourceString(129, 956));
}
