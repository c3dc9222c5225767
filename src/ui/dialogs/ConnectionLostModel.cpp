/*
 * Passes the connection-lost window's two requests, reconnect and check, to the session's
 * IConnectionRecovery and turns the error codes that come back into yes or no.
 */
#include "ui/dialogs/ConnectionLostModel.h"

#include "win/WinUser.h"

NetworkResilienceModel::NetworkResilienceModel(IConnectionRecovery& recovery)
    : mRecovery(recovery), mStartTicks(GetTickCount()) {}

bool NetworkResilienceModel::Reconnect(bool interactive) {
    return !mRecovery.ReconnectDeadFiles(interactive).IsError();
}

bool NetworkResilienceModel::CheckConnection() {
    const int32_t result = mRecovery.CheckFilesAfterReconnect(*this).GetError();
    // Both codes answer false yet mark the matter resolved. Nothing clears the mark, and a check
    // without error does not set it.
    if (result == kSettledByCancel || result == kSettledByRefusal) mResolved = true;
    return result == 0;
}

double NetworkResilienceModel::GetElapsedSeconds() const {
    // Unsigned: the difference stays right across the tick count's wrap.
    return double(uint32_t(GetTickCount() - mStartTicks)) / 1000.0;
}

std::unique_ptr<ModalDialogUI> CreateNetworkResilienceUI(INetworkResilienceModelWrapper* model) {
    return std::make_unique<NetworkResilienceUIWrapperWin>(model);
}
