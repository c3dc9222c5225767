#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTHost.h"

#include <string>
#include <utility>
#include <vector>

namespace Quarn {
class DBFile;
class DBFileUser;
class UniversalPath;
}

/// Whether this computer lets files be shared: the registry's
/// "OVNetSharing"/"Enabled", read once a run; a missing value is off.
bool IsNetworkSharingEnabled();
/// The server that hosts the files shared from here: "OVNetSharing"/"Host"
/// (an address with its port, or a socket folder); false when none is set
/// or the text is no host.
bool GetSharingHost(Quarn::HostAddress& host);
/// Puts a copy of the open local file on the sharing host, as a hosted file
/// named after the file's base name, and gives its network path. The local
/// file stays as it is. kInvalidRequest when sharing is off or no host is
/// set, kFileExists when the host has a file of that name, kHostUnreachable
/// when no server answers there. The server role
/// of each account's name gets the account's rights there (full access:
/// everything; editing records: records alone; else reading).
Quarn::DBError ShareOnHost(Quarn::DBFileUser& fileUser, Quarn::UniversalPath& hostedPath);
/// As ShareOnHost, on the host given whatever this computer's settings say.
Quarn::DBError ShareOnHostAt(Quarn::DBFileUser& fileUser, const Quarn::HostAddress& host,
                             Quarn::UniversalPath& hostedPath);
/// What the server is to let the role of each of the file's accounts change
/// (kHostMayRead...): a server role of the account's name works with the
/// account's rights, held to them by the host. Full access changes
/// everything; a set that may edit records changes records alone; the
/// others only read and are not listed.
std::vector<std::pair<std::string, int>> HostedRoleRights(Quarn::DBFile& file);
/// Whether the hosted file's own connection may say who shares it: its role
/// owns the file on the host.
bool MaySetHostedSharing(Quarn::DBFileUser& fileUser);
/// Whether the host lets its other roles open the hosted file (their right
/// to connect to it).
Quarn::DBError IsSharedOnHost(Quarn::DBFileUser& fileUser, bool& shared);
