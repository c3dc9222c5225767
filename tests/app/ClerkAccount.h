#pragma once

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"

#include <gtest/gtest.h>

#include <string>

/// Gives the solution file at `path` the account "Clerk" (no password), which
/// the program then opens it with in place of the Admin account. Its set
/// "Clerks" grants the access bits given, by default the normal menus and
/// printing but not the bits 0x6000 (editing records), and bars the layout
/// named `barredLayout`; every other layout it may view and change, with its
/// records.
inline void AddClerkAccount(const std::string& path, const char16_t* barredLayout,
                            uint32_t accessBits = Quarn::DBPrivileges::kNormalMenusPrivilege |
                                                  Quarn::DBPrivileges::kPrintPrivilege) {
    using namespace Quarn;
    OVSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> opened;
    session.OpenFileUser(error, opened, UniversalPath::FromPlatform(path), nullptr, DBAuthenticationInfo(),
                         0);
    ASSERT_FALSE(error.IsError()) << error.GetError();
    auto& file = static_cast<OVFileUser&>(*opened);
    KTSerialKey<9> clerks, barred, clerk;
    ASSERT_FALSE(file.GetPrivilegesCatalog().CreateMember(u"Clerks", clerks).IsError());
    ASSERT_TRUE(file.GetLayoutCatalog().GetKeyByName(barredLayout, barred));
    DBPrivileges set(file.GetPrivilegesCatalog(), clerks);
    ASSERT_FALSE(set.SetAccessBits(accessBits).IsError());
    ASSERT_FALSE(set.SetLayoutAccess(KUnknown, {}).IsError());
    ASSERT_FALSE(set.SetLayoutAccess(barred, {kNoAccess, kNoAccess}).IsError());
    DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    ASSERT_FALSE(DBUserAccount(accounts, file.GetUserAccountKey()).SetAutoLogin(false).IsError());
    ASSERT_FALSE(accounts.CreateAccount(u"Clerk", u"", clerks, clerk).IsError());
    ASSERT_FALSE(DBUserAccount(accounts, clerk).SetAutoLogin(true).IsError());
    ASSERT_FALSE(session.CloseFileUser(error, opened.get()).IsError());
}
