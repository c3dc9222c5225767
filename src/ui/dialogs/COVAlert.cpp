#include "ui/dialogs/COVAlert.h"

#include "basekit/Unicode.h"
#include "platkit/XResource.h"
#include "testing/ScriptedUser.h"
#include "ui/dialogs/ModalState.h"

#include <array>

namespace {
std::array<Quarn::unistring, 4> sParams;
}

void COVAlert::SetParams(const Quarn::unistring& p1, const Quarn::unistring& p2, const Quarn::unistring& p3,
                         const Quarn::unistring& p4) {
    sParams = { p1, p2, p3, p4 };
}

const Quarn::unistring& COVAlert::GetParam(int index) { return sParams.at(static_cast<size_t>(index)); }

void COVAlert::ClearParams() { sParams = {}; }

int COVAlert::Show(int templateId, int, const Quarn::unistring& message) {
    const Quarn::unistring text = Quarn::Unicode::ParamText(message, sParams[0], sParams[1], sParams[2], sParams[3]);
    ClearParams();
    ++sAlertModalCount;
    const Testing::Answer answer = Testing::ScriptedUser::Take(
        { Testing::ShownKind::kAlert, templateId, XGetResString(329, 989, 2), text }, Testing::Answer::Button(1));
    --sAlertModalCount;
    return answer.button;
}

void SetAlertParams(const Quarn::unistring& p1, const Quarn::unistring& p2, const Quarn::unistring& p3,
                    const Quarn::unistring& p4) {
    COVAlert::SetParams(p1, p2, p3, p4);
}
