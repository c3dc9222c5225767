#pragma once

#include "basekit/unistring.h"
#include "bridgekit/InteropWindow.h"

/// What the re-authentication window asks of its model.
class IReauthenticateModelWrapper {
public:
    virtual ~IReauthenticateModelWrapper() = default;
    virtual void SetConfirmed(bool confirmed) = 0;
    virtual void GetPrompt(Quarn::unistring& prompt) = 0;
    virtual void SetAccountName(const Quarn::unistring& accountName) = 0;
    virtual void SetPassword(const Quarn::unistring& password) = 0;
    virtual bool IsConfirmed() = 0;
};

/// Bridgekit's window that asks the user to log in again: the model's prompt,
/// an account name and a password (a password item). OK hands both to the
/// model and confirms; anything else leaves the model unconfirmed.
class ReauthenticateInteropWindow : public InteropWindow {
public:
    static constexpr UINT kTemplate = 1525;
    enum : int { kPromptItem = 100, kAccountItem = 101, kPasswordItem = 102 };

    explicit ReauthenticateInteropWindow(IReauthenticateModelWrapper* model)
        : InteropWindow(kTemplate), mModel(model) {}

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    IReauthenticateModelWrapper* mModel{nullptr};
};
