#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTHost.h"

namespace Quarn {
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
/// set, kFileExists when the host has a file of that name.
Quarn::DBError ShareOnHost(Quarn::DBFileUser& fileUser, Quarn::UniversalPath& hostedPath);
/// Whether the hosted file's own connection may say who shares it: its role
/// owns the file on the host.
bool MaySetHostedSharing(Quarn::DBFileUser& fileUser);
/// Whether the host lets its other roles open the hosted file (their right
/// to connect to it).
Quarn::DBError IsSharedOnHost(Quarn::DBFileUser& fileUser, bool& shared);
