#pragma once

#include "basekit/LockableList.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DeferredJob.h"
#include "dbcore/KTHost.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quarn {

class DBAuthenticationInfo;
class DBFile;
class KTAbstractKey;
class KTFile;
class UniversalPath;

/// The open files of a session, in the order they were opened.
using DBFileUserList = LockableList<DBFileUser>;

/// The engine's session: it opens, holds and closes the files and calls back
/// through its virtual operations whenever the engine needs the program, to
/// make the program's own objects or to ask the user something. The base
/// answers each request the way an engine without user interface would.
///
/// Opening a file: the file is checked (100 not found, 807 not a database
/// file or damaged, 816 an older format), then the login: a file without
/// accounts opens as it is; without credentials (and unless
/// OverrideDefaultAuthentication) the file's default account is taken (see
/// DBUserAccountCatalog::GetDefaultAccount); otherwise the credentials are
/// checked and, when they are missing or wrong, Authenticate is asked for
/// others, up to kMaxLoginAttempts checks in all (then 214). Then
/// CreateFileUserObject makes the file user, the session lists it and
/// FinishFileUserObject completes it; a failure of either closes the file again.
class DBSession {
public:
    /// Bits of Authenticate's flags: the call follows a failed attempt; no
    /// guest login (the files here have no guest account); no keychain;
    /// automatic login allowed.
    enum : uint32_t {
        kAuthContinue = 0x1,
        kAuthNoGuest = 0x2,
        kAuthNoKeychain = 0x4,
        kAuthAutoLogin = 0x100
    };
    /// Results of CloseAllFileUsers besides 0: a file stayed open; a trigger
    /// script must run before the files can close.
    enum : int32_t { kCloseRefused = 104, kCloseTriggerPending = 3000 };
    static constexpr int32_t kMaxLoginAttempts = 5;
    /// How long LoginDelay holds a caller up after a failed login.
    static constexpr int64_t kLoginDelayMs = 1000;

    DBSession() = default;
    DBSession(const DBSession&) = delete;
    DBSession& operator=(const DBSession&) = delete;
    /// Closes the files still open.
    virtual ~DBSession();

    /// The name the session shows to hosts: the user name of the preferences.
    /// The hosted files open keep their connections, named anew.
    void SetSessionName(const unistring& name);
    const unistring& GetSessionName() const { return mSessionName; }
    /// The name a host knows this client's connections by, and that other
    /// clients are shown of it (the holder of a lock, a guest): the session's
    /// name, or the system account's when it has none, with the machine's.
    std::string GetHostClientName() const;

    /// The hosted files of a host that the logon may connect to, as paths,
    /// in name order: kHostNeedsLogon, kHostRefusedLogon, kHostCondition as
    /// the host answers. Safe to call from another thread.
    DBError GetRemoteFileList(const HostAddress& host, const HostLogon& logon, std::vector<UniversalPath>& files) const;
    /// The logon a host accepted, kept for the run (never written anywhere)
    /// to open that host's files with.
    void SetHostLogon(const HostAddress& host, const HostLogon& logon);
    HostLogon GetHostLogon(const HostAddress& host) const;

    DBFileUserList& GetFileUserList() { return mFileUsers; }
    const DBFileUserList& GetFileUserList() const { return mFileUsers; }
    /// The open file at the path (the same file on disk, whatever the path's form); none when it is not open.
    RefCountedObjPtr<DBFileUser> FindFileUser(const UniversalPath& path) const;

    /// Opens the database file at the path. The host is the file that refers
    /// to this one, none for a file the user opens; flags are none so far
    /// (0). A file that is open already gives its file user and kInUse.
    /// A hosted path ("ovnet:") opens the hosted file with the logon its host
    /// accepted last (SetHostLogon; none: the process's own user). The result
    /// is also stored into error.
    DBError OpenFileUser(DBError& error, RefCountedObjPtr<DBFileUser>& fileUser, const UniversalPath& path,
                         DBFileUser* host, const DBAuthenticationInfo& authentication, uint32_t flags);
    /// Makes a new database file at the path (never over an existing file:
    /// kFileExists) with the privilege set "[Full Access]"
    /// (DBPrivileges::KFullAccess) and, when the credentials name an account,
    /// that account with full access and their password; then opens it as
    /// OpenFileUser does, with isNew set for FinishFileUserObject. A file whose
    /// set-up fails is removed again.
    DBError CreateFileUser(DBError& error, RefCountedObjPtr<DBFileUser>& fileUser, const UniversalPath& path,
                           const DBAuthenticationInfo& authentication);
    /// Closes the file and drops it from the list; kInvalidRequest for a file
    /// user that is not in the list.
    virtual DBError CloseFileUser(DBError& error, DBFileUser* fileUser);
    /// Closes every file: 0, kCloseRefused when a file stayed open, or
    /// kCloseTriggerPending as soon as a close answers it.
    virtual DBError CloseAllFileUsers();

    /// Makes the object that stands for a file being opened: the engine file
    /// and the file's temporary store. The base makes a plain DBFileUser.
    virtual DBError CreateFileUserObject(DBFile& file, KTFile& storage, RefCountedObjPtr<DBFileUser>& out);
    /// Completes a newly opened (isNew: newly made) file once the engine's part is done.
    virtual DBError FinishFileUserObject(DBFileUser& fileUser, bool isNew);
    /// Whether the open in progress was asked for by the user (no referring file).
    virtual bool IsExplicitOpen() const { return mExplicitOpen; }
    /// The user did something: the session is not idle.
    virtual void IndicateNotIdle();
    /// The clock's time of the last IndicateNotIdle (0 before the first).
    int64_t GetLastActivity() const { return mLastActivity; }
    /// True asks for the login dialog even where automatic login would apply.
    virtual bool OverrideDefaultAuthentication() { return false; }
    /// Supplies credentials for opening the file at the path: 0 with the
    /// credentials set (and, when the user changed the password, the new one
    /// in newPassword, which the engine then stores), 1 when the user
    /// cancelled. The base cannot ask anyone: it returns the failure it was
    /// given, or kInvalidLogin when there was none.
    virtual DBError Authenticate(const DBError& previous, uint32_t flags, const UniversalPath& path,
                                 DBAuthenticationInfo& info, unistring& newPassword, int32_t connectionType);
    /// Asks for credentials again for a file already open (the path's); 0
    /// with the credentials set, 1 when the user cancelled. The base cannot
    /// ask anyone: it returns the failure it was given, or kInvalidLogin.
    virtual DBError Reauthenticate(const DBError& previous, uint32_t flags, const UniversalPath& path,
                                   DBAuthenticationInfo& info);
    /// A file that another one refers to (`key` names the reference in the
    /// referring file) failed to open with `error`; the session may find it
    /// another way into `out`. The base returns the error.
    virtual DBError OpenFileUserFailed(const DBError& error, const KTAbstractKey& key, DBFileUser& referring,
                                       RefCountedObjPtr<DBFileUser>& out);
    /// The kind of login the flags of Authenticate ask for. Only kind 0 (an
    /// account and password, asked from the user when need be) exists here:
    /// this engine has neither single sign-on nor a password keychain.
    static int32_t GetAuthType(uint32_t flags);
    /// Holds the caller up after a failed login, so that passwords cannot be
    /// tried quickly one after another.
    static void LoginDelay();
    /// Lets one file be authorized to use another; the base cannot ask anyone
    /// and returns the error it was given.
    virtual DBError AddAuthorization(const DBError& error, DBFileUser& first, DBFileUser& second);
    /// The four parameter texts of the next message.
    virtual void ErrorParamText(const unistring& p1, const unistring& p2, const unistring& p3,
                                const unistring& p4);
    virtual void HandleError(const DBError& error);
    /// The button number of the confirmation that belongs to a message code;
    /// the base confirms (1) without asking.
    virtual int32_t ConfirmAction(const DBError& code);
    /// Idle time of the program's main loop; modal says modal interface is up.
    virtual void OnIdle(bool modal);

    /// The session takes the job; it waits until the work it stands for completes.
    void ScheduleJob(std::unique_ptr<DeferredJob> job) { mJobs.push_back(std::move(job)); }
    const std::vector<std::unique_ptr<DeferredJob>>& GetScheduledJobs() const { return mJobs; }

private:
    DBError OpenFile(RefCountedObjPtr<DBFileUser>& fileUser, const UniversalPath& path, DBFileUser* host,
                     const DBAuthenticationInfo& authentication);
    DBError LogIn(DBFile& file, const UniversalPath& path, DBAuthenticationInfo& info,
                  KTSerialKey<9>& accountKey);
    DBError Adopt(DBFile& file, const DBAuthenticationInfo& info, const KTAbstractKey& accountKey,
                  bool explicitOpen, bool isNew, RefCountedObjPtr<DBFileUser>& fileUser);

    unistring mSessionName;
    mutable std::mutex mHostLogonsLock;
    std::vector<std::pair<HostAddress, HostLogon>> mHostLogons;
    DBFileUserList mFileUsers;
    bool mExplicitOpen{false};
    int64_t mLastActivity{0};
    std::vector<std::unique_ptr<DeferredJob>> mJobs;
};

} // namespace Quarn
