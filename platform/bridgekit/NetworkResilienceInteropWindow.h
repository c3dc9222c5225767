#pragma once

#include "basekit/unistring.h"
#include "bridgekit/InteropWindow.h"

/// What the connection-lost window asks of its model.
class INetworkResilienceModelWrapper {
public:
    virtual ~INetworkResilienceModelWrapper() = default;
    /// Tries to bring the lost files back; true when they are.
    virtual bool Reconnect(bool interactive) = 0;
    /// Checks the files and their credentials once they are back; true when all is well.
    virtual bool CheckConnection() = 0;
    virtual void SetRetryRequested(bool retry) = 0;
    /// One of the files whose connection was lost; empty when none is known.
    virtual void GetFileName(Quarn::unistring& name) = 0;
    virtual bool IsResolved() = 0;
};

/// Bridgekit's window that tells the user a host connection was lost: it
/// names a lost file and offers to try again at once (Try Now, which keeps the
/// window up while nothing comes back), to reconnect as the window closes
/// (OK) or to give up (Cancel).
class NetworkResilienceInteropWindow : public InteropWindow {
public:
    static constexpr UINT kTemplate = 1527;
    /// 103 is a hidden static holding the status shown after a try that brought
    /// nothing back.
    enum : int { kMessageItem = 100, kStatusItem = 101, kTryNowItem = 102, kStillLostItem = 103 };

    explicit NetworkResilienceInteropWindow(INetworkResilienceModelWrapper* model)
        : InteropWindow(kTemplate), mModel(model) {}

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    INetworkResilienceModelWrapper* mModel{nullptr};
};
