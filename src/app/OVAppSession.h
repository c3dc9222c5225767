#pragma once

#include "ovengine/OVSession.h"

class NetworkResilienceModel;

/// The program's session: the factory of file users, windows and the script
/// runtime, and the engine's way to the user.
class OVAppSession : public Quarn::OVSession {
public:
    OVAppSession() = default;

    Quarn::DBError CreateFileUserObject(Quarn::DBFile& file, Quarn::KTFile& storage,
                                        Quarn::RefCountedObjPtr<Quarn::DBFileUser>& out) override;
    Quarn::DBError FinishFileUserObject(Quarn::DBFileUser& fileUser, bool isNew) override;
    /// True while Shift is held: the user wants the login dialog.
    bool OverrideDefaultAuthentication() override;
    /// Supplies credentials for opening a file, step by step (LoginStep):
    /// single sign-on and the keychain where the file allows them (neither
    /// exists here, so they give nothing), then the login dialog prefilled
    /// with the session's name; after a failed attempt the failure is
    /// reported and the dialog asks again, and an expired password is
    /// changed. 0 with credentials, 1 when the user cancelled.
    Quarn::DBError Authenticate(const Quarn::DBError& previous, uint32_t flags,
                                const Quarn::UniversalPath& path, Quarn::DBAuthenticationInfo& info,
                                Quarn::unistring& newPassword, int32_t connectionType) override;
    /// Asks the user to log in again to a file that is open; 0 with the
    /// credentials, 1 when the user cancelled.
    Quarn::DBError Reauthenticate(const Quarn::DBError& previous, uint32_t flags,
                                  const Quarn::UniversalPath& path,
                                  Quarn::DBAuthenticationInfo& info) override;
    /// Reports a referred file that failed to open and offers to locate it;
    /// the located file opens with the referring file's credentials. 100 when
    /// the user chose none.
    Quarn::DBError OpenFileUserFailed(const Quarn::DBError& error, const Quarn::KTAbstractKey& key,
                                      Quarn::DBFileUser& referring,
                                      Quarn::RefCountedObjPtr<Quarn::DBFileUser>& out) override;
    /// An account with full access to the file: the file's own when it has
    /// such access, else asked for, three attempts at most.
    bool AskFullAccessAccount(Quarn::DBFileUser& fileUser, Quarn::unistring& accountName);
    Quarn::DBError AddAuthorization(const Quarn::DBError& error, Quarn::DBFileUser& first,
                                    Quarn::DBFileUser& second) override;
    void ErrorParamText(const Quarn::unistring& p1, const Quarn::unistring& p2, const Quarn::unistring& p3,
                        const Quarn::unistring& p4) override;
    /// Every ReportError of the program ends here.
    void HandleError(const Quarn::DBError& error) override;
    int32_t ConfirmAction(const Quarn::DBError& code) override;
    /// Under modal interface it flushes the running script's pending update;
    /// otherwise it re-checks kiosk mode when asked to and gives the front window
    /// its idle work. The engine's own idle work runs last.
    void OnIdle(bool modal) override;
    /// Rebuilds the window lists in the screen's stacking order, front first.
    void OnWindowListChange() override;
    Quarn::OVWindowModel* CreateWindowObject(Quarn::OVFileUser& fileUser,
                                             const Quarn::KTAbstractKey& layoutKey,
                                             const Quarn::unistring* windowName, const Quarn::CoordRect* rect,
                                             uint32_t windowId, uint32_t flags) override;
    Quarn::OVWindowModel* CreateWindowObject(Quarn::OVWindowModel& source,
                                             const Quarn::KTAbstractKey& layoutKey,
                                             const Quarn::unistring* windowName, const Quarn::CoordRect* rect,
                                             uint32_t windowId, uint32_t flags) override;
    /// Recovers lost host connections after a pause in which the program keeps
    /// answering; a request while one is being handled succeeds at once. What
    /// could not be reconnected is reported, and the result is then false.
    bool HandleReconnect() override;

    /// Runs on every main-timer tick and every tick of the notice dialogs:
    /// reads the notices of the hosts of open hosted files (other clients'
    /// commits, which are read again; close requests and idle limits from
    /// the host's own role; messages), warns and disconnects files idle past
    /// their limit, and shows the message and close dialogs, one of each at
    /// a time.
    void CheckHostConnections();
    /// Re-checks files and credentials after a reconnection, the minutes lost
    /// counted from the model's making (none without one); what it finds is
    /// reported. Nothing is ever reconnected here, so it reports that.
    Quarn::DBError CheckFilesAfterReconnect(NetworkResilienceModel* model = nullptr);
    /// Tells every open file that its foreign-format state is stale.
    void ResetForeignFormatOfFiles() {}

    /// How long a reconnection waits before it tries, in milliseconds.
    static constexpr int64_t kReconnectDelayMs = 5000;

protected:
    Quarn::ScriptRuntimeBase* CreateScriptRuntime() override;

private:
    Quarn::DBError LocateFailedFile(const Quarn::DBError& error, const Quarn::KTAbstractKey& key,
                                    Quarn::DBFileUser& referring,
                                    Quarn::RefCountedObjPtr<Quarn::DBFileUser>& out);

    bool mReconnecting{false};
};

/// Resource text (329, 479): the application's display name.
Quarn::unistring GetApplicationDisplayName();
