#pragma once

// The model of the window that tells the user a host connection was lost, and
// what it asks of the session that runs it.

#include "basekit/unistring.h"
#include "bridgekit/NetworkResilienceInteropWindow.h"
#include "dbcore/DBError.h"
#include "ui/dialogs/ModalDialogs.h"

#include <memory>

class NetworkResilienceModel;

/// What the connection-lost model needs of the session: the session lies
/// above the dialogs, so it hands itself in through this.
class IConnectionRecovery {
public:
    virtual ~IConnectionRecovery() = default;
    virtual Quarn::DBError ReconnectDeadFiles(bool interactive) = 0;
    /// The files and their credentials checked again once the files are back.
    virtual Quarn::DBError CheckFilesAfterReconnect(NetworkResilienceModel& model) = 0;
    /// The name of one file whose connection died; empty when none.
    virtual Quarn::unistring GetDeadFileName() = 0;
};

/// The connection-lost window's model. The session reads, once the window is
/// gone, whether the user asked to reconnect and how long the connection has
/// been lost, not the button that ended it.
class NetworkResilienceModel : public INetworkResilienceModelWrapper {
public:
    /// The results of the check after a reconnection that count as the
    /// matter settled: the user declined to log in again (1) or the
    /// credentials were refused and the file closed (212).
    static constexpr int32_t kSettledByCancel = 1, kSettledByRefusal = 212;

    explicit NetworkResilienceModel(IConnectionRecovery& recovery);

    bool Reconnect(bool interactive) override;
    bool CheckConnection() override;
    void SetRetryRequested(bool retry) override { mRetryRequested = retry; }
    void GetFileName(Quarn::unistring& name) override { name = mRecovery.GetDeadFileName(); }
    bool IsResolved() override { return mResolved; }

    bool IsRetryRequested() const { return mRetryRequested; }
    /// Seconds since the model was made, on the program's clock.
    double GetElapsedSeconds() const;

private:
    IConnectionRecovery& mRecovery;
    bool mRetryRequested{false};
    bool mResolved{false};
    uint32_t mStartTicks;
};

class NetworkResilienceUI : public virtual ModalDialogUI {};

class NetworkResilienceUIWrapperWin : public ModalDialogUIInteropWrapperWin, public NetworkResilienceUI {
public:
    explicit NetworkResilienceUIWrapperWin(INetworkResilienceModelWrapper* model)
        : ModalDialogUIInteropWrapperWin(new NetworkResilienceInteropWindow(model)) {}
};

std::unique_ptr<ModalDialogUI> CreateNetworkResilienceUI(INetworkResilienceModelWrapper* model);
