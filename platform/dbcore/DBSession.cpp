/*
 * Opens, creates and closes database files for one session and keeps the list of their file users.
 * Opening goes through OpenFile, LogIn and Adopt: the file is opened, an account is settled, and a
 * DBFileUser with its own temporary storage file joins mFileUsers. Creating replaces the login
 * with SetUpNewFile and then joins the same path at Adopt. Loops over the file users work on an
 * atomic copy of the list, so that closing one may shorten the list meanwhile. The methods near
 * the end are plain defaults that ask nobody and show nothing.
 */
#include "dbcore/DBSession.h"

#include "basekit/SecureClear.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/HCacheMgr.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "headless/Clock.h"

#include <cstdio>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn {

namespace {

constexpr char16_t kFullAccessName[] = u"[Full Access]";

// Compares device and inode, so two spellings of a path, or a link and its target, count as one
// file. When either stat fails, for instance because the file does not exist, only equal path
// texts match.
bool SameFile(const UniversalPath& first, const UniversalPath& second) {
    // A hosted file is no file of this computer's, whatever its text.
    if (first.IsHosted() || second.IsHosted()) return first == second;
    struct stat a {};
    struct stat b {};
    std::string firstPath = first.GetPlatformFormat();
    std::string secondPath = second.GetPlatformFormat();
    if (::stat(firstPath.c_str(), &a) == 0 && ::stat(secondPath.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return firstPath == secondPath;
}

DBError WithFileName(DBError error, const UniversalPath& path) {
    // A name attached deeper down is kept, as it may tell more precisely which file failed.
    if (error.IsError() && !error.HasFileName()) error.AttachFileName(path.GetName());
    return error;
}

// Removes the file and the two companions that share its name plus a suffix. Results are ignored,
// since a companion need not exist.
void RemoveFile(const UniversalPath& path) {
    std::string location = path.GetPlatformFormat();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((location + suffix).c_str());
}

/// A new file's own nodes: the full-access set and the creator's account.
DBError SetUpNewFile(DBFile& file, const DBAuthenticationInfo& authentication, KTSerialKey<9>& accountKey) {
    // All of the new file's nodes are made in one transaction, and each step runs only if those
    // before it succeeded. Commit is reached only without an error.
    KTTransaction transaction(file);
    DBError error = transaction.GetError();
    KTSerialKey<9> fullAccess;
    if (!error.IsError()) error = DBPrivilegesCatalog(file).CreateMember(kFullAccessName, fullAccess);
    // The set just made has to land on the fixed key KFullAccess, because that constant is how the
    // full-access set is recognised. Any other key means the file was not fresh, and it is
    // reported as damaged.
    if (!error.IsError() && !(fullAccess == DBPrivileges::KFullAccess))
        error = DBError(DBError::kFileDamaged);
    // Without an account name no account is made and accountKey stays as the caller passed it.
    if (!error.IsError() && !authentication.GetAccountName().empty())
        error = DBUserAccountCatalog(file).CreateAccount(
            authentication.GetAccountName(), authentication.GetPassword(), fullAccess, accountKey);
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

} // namespace

// Closes whatever is still open. Any derived part of the object is already gone at this point, so
// the call names this class's own CloseFileUser. Errors have nobody left to go to and are dropped.
DBSession::~DBSession() {
    for (const auto& fileUser : mFileUsers.AtomicCopy()) {
        DBError error;
        DBSession::CloseFileUser(error, fileUser.get());
    }
}

RefCountedObjPtr<DBFileUser> DBSession::FindFileUser(const UniversalPath& path) const {
    for (const auto& fileUser : mFileUsers.AtomicCopy()) {
        // A listed file user that is no longer open does not count, so its path can be opened
        // anew.
        if (fileUser->IsOpen() && SameFile(fileUser->GetPath(), path)) return fileUser;
    }
    return {};
}

// The result comes back twice, in error and as the return value. fileUser is emptied first, so a
// failure leaves it empty, except for kInUse, where OpenFile hands out the file user already open.
DBError DBSession::OpenFileUser(DBError& error, RefCountedObjPtr<DBFileUser>& fileUser,
                                const UniversalPath& path, DBFileUser* host,
                                const DBAuthenticationInfo& authentication, uint32_t) {
    fileUser.reset();
    error = WithFileName(OpenFile(fileUser, path, host, authentication), path);
    return error;
}

DBError DBSession::OpenFile(RefCountedObjPtr<DBFileUser>& fileUser, const UniversalPath& path,
                            DBFileUser* host, const DBAuthenticationInfo& authentication) {
    HostAddress hostAddress;
    std::string hostedName;
    const bool hosted = SplitHostedPath(path, hostAddress, hostedName);
    // A path has to be either local or one that splits into a host address and a name; the rest is
    // refused before anything is opened.
    if (!path.IsLocal() && !hosted) return DBError(DBError::kInvalidRequest);
    if (RefCountedObjPtr<DBFileUser> open = FindFileUser(path)) {
        fileUser = open;
        return DBError(DBError::kInUse);
    }
    RefCountedObjPtr<DBFile> file(new DBFile);
    DBError error =
        hosted ? file->OpenHosted(path, GetHostLogon(hostAddress), GetHostClientName()) : file->Open(path);
    if (error.IsError()) return error;
    // LogIn may change the name and password, by the default account or by what the user enters,
    // so it works on a copy and the caller's stays as given.
    DBAuthenticationInfo info = authentication;
    KTSerialKey<9> accountKey;
    error = LogIn(*file, path, info, accountKey);
    if (error.IsError()) {
        // Up to here this method closes the file itself. From Adopt on, Adopt does so when it
        // fails.
        file->Close();
        return error;
    }
    // A file opened on behalf of another one, with a host given, is not an explicit open.
    return Adopt(*file, info, accountKey, host == nullptr, false, fileUser);
}

// Keeps the name for later connections and passes it on to the hosted files already open. The
// final false in set_config makes the setting last for the connection rather than for one
// transaction. The result is ignored: the name is only a label, and a failure should not stop the
// rename.
void DBSession::SetSessionName(const unistring& name) {
    if (name == mSessionName) return;
    mSessionName = name;
    const std::string client = HostApplicationName(GetHostClientName());
    const char* values[] = {client.c_str()};
    for (const auto& fileUser : mFileUsers.AtomicCopy()) {
        DBFile* file = fileUser && fileUser->IsOpen() ? fileUser->GetMainFile() : nullptr;
        if (HostConnection* connection = file ? file->GetHostConnection() : nullptr)
            (void)connection->Exec("SELECT set_config('application_name', $1, false)", values);
    }
}

// Builds the name a host sees: the session name, else the login name of the effective user,
// followed by the machine in brackets, such as "guest (desk)". Either part is left out when it
// cannot be found.
std::string DBSession::GetHostClientName() const {
    std::string name = mSessionName.ToUTF8();
    if (name.empty()) {
        // getpwuid_r: the entry is the caller's, whatever other threads look up.
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(4096);
        if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_name)
            name = found->pw_name;
    }
    char machine[256] = {};
    // One byte less than the buffer is offered, so the zero at its end survives even when a long
    // machine name is cut off.
    if (gethostname(machine, sizeof machine - 1) == 0 && machine[0])
        name += " (" + std::string(machine) + ")";
    return name;
}

DBError DBSession::GetRemoteFileList(const HostAddress& host, const HostLogon& logon,
                                     std::vector<UniversalPath>& files) const {
    files.clear();
    std::vector<std::string> names;
    DBError error = ListHostedFiles(host, logon, GetHostClientName(), names);
    // Runs after an error too, so names that arrived before it are still listed. Names that make
    // no valid path are skipped.
    for (const std::string& name : names) {
        UniversalPath path = MakeHostedPath(host, name);
        if (!path.IsEmpty()) files.push_back(std::move(path));
    }
    return error;
}

// Keeps one logon per host: a second call for the same address replaces the first. OpenFile reads
// it back through GetHostLogon, so it has to be set before the hosted file is opened.
void DBSession::SetHostLogon(const HostAddress& host, const HostLogon& logon) {
    std::lock_guard lock(mHostLogonsLock);
    for (auto& [known, kept] : mHostLogons) {
        if (known == host) {
            kept = logon;
            return;
        }
    }
    mHostLogons.emplace_back(host, logon);
}

// Returns a copy, made while the lock is held, so a later SetHostLogon cannot change it under the
// caller. An unknown host gives an empty logon.
HostLogon DBSession::GetHostLogon(const HostAddress& host) const {
    std::lock_guard lock(mHostLogonsLock);
    for (const auto& [known, kept] : mHostLogons) {
        if (known == host) return kept;
    }
    return {};
}

DBError DBSession::CreateFileUser(DBError& error, RefCountedObjPtr<DBFileUser>& fileUser,
                                  const UniversalPath& path, const DBAuthenticationInfo& authentication) {
    fileUser.reset();
    RefCountedObjPtr<DBFile> file(new DBFile);
    error = path.IsLocal() ? file->Create(path) : DBError(DBError::kInvalidRequest);
    KTSerialKey<9> accountKey;
    if (!error.IsError()) {
        error = file->SetFormatVersion(KTFile::kCurrentFileVersion);
        if (!error.IsError()) error = SetUpNewFile(*file, authentication, accountKey);
        // Only a file that Create has just made is removed again. When Create itself fails,
        // nothing on disk is touched, as the path may belong to a file that was there before.
        if (error.IsError()) {
            file->Close();
            RemoveFile(path);
        }
    }
    if (!error.IsError()) error = Adopt(*file, authentication, accountKey, true, true, fileUser);
    error = WithFileName(error, path);
    return error;
}

// Settles which account the file is opened with. A file without accounts needs none, and
// accountKey stays unset. With no name given, the file's default account is taken unless the
// session overrides that. Otherwise a given login is tried first, and Authenticate is asked until
// one is valid, the user gives up or the attempts run out.
DBError DBSession::LogIn(DBFile& file, const UniversalPath& path, DBAuthenticationInfo& info,
                         KTSerialKey<9>& accountKey) {
    DBUserAccountCatalog accounts(file);
    if (accounts.GetMemberCount() == 0) return {};
    if (info.IsEmpty() && !OverrideDefaultAuthentication() && accounts.GetDefaultAccount(accountKey)) {
        info.SetToUserNamePassword(accounts.GetMemberName(accountKey), {});
        return {};
    }
    DBError previous;
    int32_t attempts = 0;
    if (!info.IsEmpty()) {
        previous = accounts.LoginValid(info, accountKey);
        ++attempts;
    }
    // The attempts == 0 case gets the loop started when no login was given, since previous holds
    // no error then. A login passed in by the caller has already used up one attempt.
    while (attempts == 0 || previous.IsError()) {
        // A damaged account entry is the file's fault, not the user's: asking
        // again would not help.
        if (previous == DBError::kFileDamaged) return previous;
        if (attempts >= kMaxLoginAttempts) return DBError(DBError::kTooManyLoginAttempts);
        unistring newPassword;
        // From the second attempt on, kAuthContinue tells Authenticate that it is asking again.
        uint32_t flags = kAuthNoGuest | (attempts > 0 ? uint32_t{kAuthContinue} : 0u);
        DBError asked = Authenticate(previous, flags, path, info, newPassword, 0);
        if (!asked.IsError()) {
            previous = accounts.LoginValid(info, accountKey);
            ++attempts;
        }
        // A new password is stored only after the old one was accepted. info then takes it over,
        // so that the login kept with the file user matches the account.
        if (!asked.IsError() && !previous.IsError() && !newPassword.empty()) {
            previous = DBUserAccount(accounts, accountKey).SetPassword(newPassword);
            if (!previous.IsError()) info.SetToUserNamePassword(info.GetAccountName(), newPassword);
            SecureClear(newPassword);
            return previous;
        }
        // Reached on each round that goes on or gives up, so no typed password stays behind in
        // memory.
        SecureClear(newPassword);
        if (asked.IsError()) return asked;
    }
    return {};
}

// Turns an opened, logged-in file into a listed file user, and owns the clean-up: on any error the
// file user, if made, and the file are closed, and fileUser is left untouched.
DBError DBSession::Adopt(DBFile& file, const DBAuthenticationInfo& info, const KTAbstractKey& accountKey,
                         bool explicitOpen, bool isNew, RefCountedObjPtr<DBFileUser>& fileUser) {
    RefCountedObjPtr<KTFile> temp(new KTFile);
    DBError error = temp->CreateTemporary();
    // The working copy of the client user data kept per file (the recent
    // finds) starts as it was last saved into the main file.
    const KTKey<255> clientData = KTAbstractKey::Concat(KStatus, KClientUserData);
    KTPosition mainRoot;
    KTPosition tempRoot;
    // A main file without this node, or a root that cannot be reached, is no error: the working
    // copy just starts out empty.
    if (!error.IsError() && !mainRoot.SetAnchorToRoot(file).IsError() && mainRoot.NodeExists(clientData) &&
        !tempRoot.SetAnchorToRoot(*temp).IsError())
        error = tempRoot.CopyFrom(mainRoot, clientData, KTPosition::kCopyReplace, nullptr);
    RefCountedObjPtr<DBFileUser> made;
    // CreateFileUserObject and FinishFileUserObject have no parameter for this, so it is held in a
    // member while they run and cleared afterwards on success and failure alike.
    mExplicitOpen = explicitOpen;
    if (!error.IsError()) error = CreateFileUserObject(file, *temp, made);
    if (!error.IsError() && !made) error = DBError(DBError::kInvalidRequest);
    if (!error.IsError()) {
        made->SetLogin(info, accountKey);
        // Joins the list before the finishing step, so code run from there already finds the file
        // user; a failure takes it out again.
        mFileUsers.AtomicAdd(made.get());
        error = FinishFileUserObject(*made, isNew);
        if (error.IsError()) mFileUsers.AtomicRemove(made.get());
    }
    mExplicitOpen = false;
    if (error.IsError()) {
        if (made) made->Close();
        file.Close();
        return error;
    }
    fileUser = made;
    return {};
}

DBError DBSession::CloseFileUser(DBError& error, DBFileUser* fileUser) {
    // The list may hold the last reference.
    RefCountedObjPtr<DBFileUser> closing(fileUser);
    // Leaving the list comes first and decides who closes: a second call for the same file user
    // finds it gone and gets kInvalidRequest. It stays off the list even if Close then fails.
    if (!fileUser || !mFileUsers.AtomicRemove(fileUser)) {
        error = DBError(DBError::kInvalidRequest);
        return error;
    }
    error = fileUser->Close();
    return error;
}

// Tries each file user even after one fails, and reports such failures together as kCloseRefused.
// A pending close trigger is different: it ends the loop at once, leaving the remaining files
// open.
DBError DBSession::CloseAllFileUsers() {
    DBError result;
    for (const auto& fileUser : mFileUsers.AtomicCopy()) {
        DBError error;
        CloseFileUser(error, fileUser.get());
        if (error == kCloseTriggerPending) return error;
        if (error.IsError()) result = DBError(kCloseRefused);
    }
    return result;
}

DBError DBSession::CreateFileUserObject(DBFile& file, KTFile& storage, RefCountedObjPtr<DBFileUser>& out) {
    out = new DBFileUser(*this, file, storage);
    return {};
}

DBError DBSession::FinishFileUserObject(DBFileUser&, bool) {
    return DBError();
}

void DBSession::IndicateNotIdle() {
    mLastActivity = Testing::Clock::GetMilliseconds();
}

// The default has nobody to ask, so it always answers with an error. LogIn therefore stops at its
// first question unless a derived session overrides this.
DBError DBSession::Authenticate(const DBError& previous, uint32_t, const UniversalPath&,
                                DBAuthenticationInfo&, unistring&, int32_t) {
    return previous.IsError() ? previous : DBError(DBError::kInvalidLogin);
}

DBError DBSession::Reauthenticate(const DBError& previous, uint32_t, const UniversalPath&,
                                  DBAuthenticationInfo&) {
    return previous.IsError() ? previous : DBError(DBError::kInvalidLogin);
}

DBError DBSession::OpenFileUserFailed(const DBError& error, const KTAbstractKey&, DBFileUser&,
                                      RefCountedObjPtr<DBFileUser>&) {
    return error;
}

int32_t DBSession::GetAuthType(uint32_t) {
    return 0;
}

void DBSession::LoginDelay() {
    Testing::Clock::Sleep(kLoginDelayMs);
}

DBError DBSession::AddAuthorization(const DBError& error, DBFileUser&, DBFileUser&) {
    return error;
}

void DBSession::ErrorParamText(const unistring&, const unistring&, const unistring&, const unistring&) {}

void DBSession::HandleError(const DBError&) {}

int32_t DBSession::ConfirmAction(const DBError&) {
    return 1;
}

void DBSession::OnIdle(bool) {
    // Idle time is when the engine's cache saves what waits in the files' logs.
    HCacheMgr::theHCacheMgr()->OnIdle();
}

} // namespace Quarn
