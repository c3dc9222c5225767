#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

#include <cstdint>
#include <span>

namespace Quarn {

class DBAuthenticationInfo;

/// The accounts of a file, below KUserAccountCatalog. Besides the catalog's
/// nodes an account keeps KPrivilegeSet = the key of its privilege set,
/// KProfile = its flags (4 bytes) and, when it has a password, KPassword =
/// a salted PBKDF2-HMAC-SHA256 hash: format byte 1, the iteration count
/// (4 bytes), 16 bytes of salt, 32 bytes of hash. Passwords are never stored.
/// Account names are looked up without regard to case; passwords are exact.
///
/// The iteration count is read from the file, so a crafted file could make a
/// login work for hours on the interface thread: only counts within the
/// accepted range are used, and an entry with any other count is damaged.
class DBUserAccountCatalog : public DBCatalog {
public:
    explicit DBUserAccountCatalog(KTFile& file) : DBCatalog(file, KUserAccountCatalog) {}

    /// How many connections one account may hold to a file at once; the desktop
    /// client allows one. 0 until set, which means no limit.
    static void SetMaxConnections(int32_t count);
    static int32_t GetMaxConnections();

    /// The iteration counts a stored password hash may have; new hashes use
    /// kHashIterations. The range given must hold kHashIterations (else the
    /// call changes nothing and answers false).
    static constexpr uint32_t kHashIterations = 100'000;
    static constexpr uint32_t kDefaultMinHashIterations = 10'000;
    static constexpr uint32_t kDefaultMaxHashIterations = 2'000'000;
    static bool SetHashIterationRange(uint32_t minimum, uint32_t maximum);
    static uint32_t GetMinHashIterations();
    static uint32_t GetMaxHashIterations();

    /// An account with its password (empty: none) and privilege set, in one transaction.
    DBError CreateAccount(const unistring& name, const unistring& password,
                          const KTAbstractKey& privilegesKey, KTSerialKey<9>& key);
    /// 0, with the account's key, when the name is an account's and the
    /// password its own; kFileDamaged when the account's stored hash cannot
    /// be used; kInvalidLogin for anything else.
    DBError LoginValid(const DBAuthenticationInfo& info, KTSerialKey<9>& accountKey);
    /// The account a file opens with when no credentials are given: the first
    /// marked for automatic login, else the first with full access and no
    /// password. False when there is none.
    bool GetDefaultAccount(KTSerialKey<9>& accountKey);

    /// Flags of the file as a whole kept with its accounts (4 bytes at the
    /// catalog's KProfile); 0 until set.
    enum : uint32_t {
        /// The file's users are not offered to have their password remembered.
        kNoRememberedPassword = 0x1,
    };
    uint32_t GetDocumentFlags() const;
    DBError SetDocumentFlags(uint32_t flags);
};

class DBUserAccount : public DBCatalogMember {
public:
    /// Bits of the account's flags.
    enum : uint32_t { kAutoLogin = 0x1, kMustChangePassword = 0x2 };
    /// The account name that stands for a guest.
    inline static const unistring sGuestAccountName{u"[Guest]"};

    DBUserAccount(DBUserAccountCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    /// KUnknown when the account has none.
    KTSerialKey<9> GetPrivilegesKey() const;
    DBError SetPrivilegesKey(const KTAbstractKey& privilegesKey);

    /// Keeps a new salted hash of the password; the empty password removes it.
    /// A password that had to be changed is then changed.
    DBError SetPassword(const unistring& password);
    /// Keeps a hash made elsewhere, in the stored form above (a file built
    /// from a description that holds the hash, not the password);
    /// kInvalidRequest when it is not of that form or its count is outside
    /// the accepted range.
    DBError SetStoredPassword(std::span<const uint8_t> stored);
    bool HasPassword() const;
    /// 0 when the password is the account's (kPasswordMustChange when the
    /// account must choose a new one first), kInvalidLogin when not,
    /// kFileDamaged when the stored hash is malformed or its iteration count
    /// lies outside the accepted range (no hash is computed then).
    DBError TestOVPassword(const unistring& password) const;

    bool IsAutoLogin() const { return GetFlags() & kAutoLogin; }
    DBError SetAutoLogin(bool on) {
        return SetFlags(on ? GetFlags() | kAutoLogin : GetFlags() & ~kAutoLogin);
    }
    uint32_t GetFlags() const;
    DBError SetFlags(uint32_t flags);
};

} // namespace Quarn
