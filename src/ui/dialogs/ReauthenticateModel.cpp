/*
 * Backs the window that asks for a login again: the window writes its answers into the model, and
 * the caller reads them afterwards, before the model's destructor clears the password.
 */
#include "ui/dialogs/ReauthenticateModel.h"

#include "basekit/SecureClear.h"
#include "dbcore/DBResource.h"

namespace {
constexpr int kPromptGroup = 329;
constexpr int kPromptText = 889;
} // namespace

ReauthenticateModel::~ReauthenticateModel() {
    Quarn::SecureClear(mPassword);
}

void ReauthenticateModel::GetPrompt(Quarn::unistring& prompt) {
    prompt = Quarn::DBResource::GetResourceString(kPromptGroup, kPromptText);
    // Filling in the name needs the fetched text, so the lookup comes first.
    Quarn::DBResource::SetParamText(prompt, mShownName, 0);
}

void ReauthenticateModel::SetPassword(const Quarn::unistring& password) {
    // The old password is cleared before it is replaced, so the argument must not refer to
    // mPassword itself.
    Quarn::SecureClear(mPassword);
    mPassword = password;
}

std::unique_ptr<ModalDialogUI> CreateReauthenticateUI(IReauthenticateModelWrapper* model) {
    return std::make_unique<ReauthenticateUIWrapperWin>(model);
}
