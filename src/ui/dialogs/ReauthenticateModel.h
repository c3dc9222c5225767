#pragma once

#include "basekit/unistring.h"
#include "bridgekit/ReauthenticateInteropWindow.h"
#include "ui/dialogs/ModalDialogs.h"

#include <memory>

/// The model of the window that asks the user to log in again to a file. The
/// runner reads the account name and the password once the window is gone;
/// the password is wiped with the model.
class ReauthenticateModel : public IReauthenticateModelWrapper {
public:
    explicit ReauthenticateModel(const Quarn::unistring& shownName) : mShownName(shownName) {}
    ~ReauthenticateModel() override;

    void SetConfirmed(bool confirmed) override { mConfirmed = confirmed; }
    /// Text (329, 889) about the file of the shown name.
    void GetPrompt(Quarn::unistring& prompt) override;
    void SetAccountName(const Quarn::unistring& accountName) override { mAccountName = accountName; }
    void SetPassword(const Quarn::unistring& password) override;
    bool IsConfirmed() override { return mConfirmed; }

    const Quarn::unistring& GetAccountName() const { return mAccountName; }
    const Quarn::unistring& GetPassword() const { return mPassword; }

private:
    bool mConfirmed{false};
    Quarn::unistring mAccountName;
    Quarn::unistring mPassword;
    Quarn::unistring mShownName;
};

/// The re-authentication window as the program runs it.
class ReauthenticateUI : public virtual ModalDialogUI {};

/// Its managed window run through the bridge; the window points to the
/// model, which the caller keeps and reads once the run is over.
class ReauthenticateUIWrapperWin : public ModalDialogUIInteropWrapperWin, public ReauthenticateUI {
public:
    explicit ReauthenticateUIWrapperWin(IReauthenticateModelWrapper* model)
        : ModalDialogUIInteropWrapperWin(new ReauthenticateInteropWindow(model)) {}
};

std::unique_ptr<ModalDialogUI> CreateReauthenticateUI(IReauthenticateModelWrapper* model);
