#pragma once

// A new, empty file made through the session, as File > New makes one; the
// session keeps it open until it is closed through the session.

#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"

#include <string>

inline Quarn::OVFileUser* CreateFreshFile(Quarn::OVSession& session, const std::string& path) {
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> created;
    if (session
            .CreateFileUser(error, created, Quarn::UniversalPath::FromPlatform(path), Quarn::DBAuthenticationInfo())
            .IsError())
        return nullptr;
    return dynamic_cast<Quarn::OVFileUser*>(created.get());
}
