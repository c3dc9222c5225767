/*
 * Copies an open local file onto a database server and tells how a hosted file is shared there.
 * ShareOnHost takes the switch and the server from the registry and hands over to ShareOnHostAt,
 * which consults neither. That one collects the role rights with HostedRoleRights, leaves the
 * copying to the file's HostInto and turns the outcome into a network path or an error. The two
 * questions about a hosted file go through the connection its main file already holds.
 */
#include "files/remote/NetworkSharing.h"

#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "platkit/XRegistry.h"

#include <string>
#include <utility>
#include <vector>

namespace {
constexpr const char16_t* kSharingSection = u"OVNetSharing";
} // namespace

bool IsNetworkSharingEnabled() {
    // The static is filled by the first call, so a registry value changed later counts from the
    // next run.
    static const bool enabled = [] {
        int32_t value = 0;
        XGetAppRegistry().Read(kSharingSection, u"Enabled", value, 0);
        return value != 0;
    }();
    return enabled;
}

bool GetSharingHost(Quarn::HostAddress& host) {
    Quarn::unistring text;
    if (!XGetAppRegistry().Read(kSharingSection, u"Host", text)) return false;
    return host.SetText(text.ToUTF8());
}

bool MaySetHostedSharing(Quarn::DBFileUser& fileUser) {
    Quarn::DBFile* file = fileUser.GetMainFile();
    // Without a main file or a host connection this is null, and the test below answers false
    // before the connection is used.
    const Quarn::HostConnection* connection = file ? file->GetHostConnection() : nullptr;
    return fileUser.IsRemote() && connection && connection->OwnsDatabase();
}

Quarn::DBError IsSharedOnHost(Quarn::DBFileUser& fileUser, bool& shared) {
    // Cleared first, so every error return leaves the caller with false.
    shared = false;
    Quarn::DBFile* file = fileUser.GetMainFile();
    Quarn::HostConnection* connection = file ? file->GetHostConnection() : nullptr;
    if (!connection) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    // In PostgreSQL 'public' stands for what all roles may do without a grant of their own;
    // CONNECT granted to one named role does not make this true.
    if (Quarn::DBError error =
            connection->Exec("SELECT has_database_privilege('public', current_database(), 'CONNECT')");
        error.IsError())
        return error;
    // PostgreSQL writes a boolean as "t" or "f" in text form.
    shared = connection->GetValue(0, 0) == "t";
    return {};
}

std::vector<std::pair<std::string, int>> HostedRoleRights(Quarn::DBFile& file) {
    std::vector<std::pair<std::string, int>> rights;
    Quarn::DBUserAccountCatalog accounts(file);
    Quarn::DBPrivilegesCatalog sets(file);
    Quarn::DBKeyIterator<Quarn::DBUserAccountCatalog, Quarn::DBUserAccount> each(accounts, 0);
    while (each.Next()) {
        const Quarn::DBUserAccount* account = each.Current();
        const std::string name = account->GetName().ToUTF8();
        // Nameless accounts and the guest account are passed over, so no role is listed on their
        // behalf.
        if (name.empty() || account->GetName() == Quarn::DBUserAccount::sGuestAccountName) continue;
        const Quarn::KTSerialKey<9> set = account->GetPrivilegesKey();
        // Full access is known by its key alone; for other keys the set is looked up and its edit
        // bit decides.
        if (set == Quarn::DBPrivileges::KFullAccess)
            rights.emplace_back(name, Quarn::kHostMayChangeAll);
        else if (set != Quarn::KUnknown &&
                 (Quarn::DBPrivileges(sets, set).GetAccessBits() & Quarn::DBPrivileges::kEditPrivilege) != 0)
            rights.emplace_back(name, Quarn::kHostMayChangeRecords);
    }
    return rights;
}

Quarn::DBError ShareOnHost(Quarn::DBFileUser& fileUser, Quarn::UniversalPath& hostedPath) {
    Quarn::HostAddress host;
    if (!IsNetworkSharingEnabled() || !GetSharingHost(host))
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    return ShareOnHostAt(fileUser, host, hostedPath);
}

Quarn::DBError ShareOnHostAt(Quarn::DBFileUser& fileUser, const Quarn::HostAddress& host,
                             Quarn::UniversalPath& hostedPath) {
    Quarn::DBFile* file = fileUser.GetMainFile();
    if (!file || !fileUser.IsLocal()) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    const std::string name = fileUser.GetBaseName().ToUTF8();
    // The base name becomes the hosted name, so it is tested before rights are gathered or the
    // host is asked.
    if (!Quarn::IsAcceptableHostedName(name)) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    Quarn::DBSession& session = fileUser.GetSession();
    const std::vector<std::pair<std::string, int>> rights = HostedRoleRights(*file);
    Quarn::DBError error =
        file->HostInto(host, name, session.GetHostLogon(host), session.GetHostClientName(), rights);
    // Written on success alone; after a failure the caller's path is unchanged.
    if (!error.IsError()) hostedPath = Quarn::MakeHostedPath(host, name);
    // A host nobody answers at is said to be so, not as a file that would not open.
    if (error.GetError() == Quarn::DBError::kFileIOError) return Quarn::DBError(Quarn::kHostUnreachable);
    // The host's refusal names the file it already has.
    if (error.GetError() == Quarn::DBError::kFileExists && !error.HasFileName())
        error.AttachFileName(fileUser.GetBaseName());
    return error;
}
