/*
 * Stores the accounts of a file, checks logins against salted password hashes and answers what a
 * privilege set allows. CreateAccount writes name, privilege set and password in one transaction;
 * LoginValid finds the account by name and leaves the password to TestOVPassword. The hash layout
 * and the accepted iteration range are shared by the methods that write and test passwords, so
 * they must change together. DBPrivileges reads its access bits and layout entries from the file,
 * except for the full access set, which is answered without reading.
 */
#include "dbcore/DBUserAccountCatalog.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <string>

namespace Quarn {

namespace {

int32_t sMaxConnections = 0;
// These limits are static, so they hold for every file the process opens. SetHashIterationRange
// replaces both together.
uint32_t sMinHashIterations = DBUserAccountCatalog::kDefaultMinHashIterations;
uint32_t sMaxHashIterations = DBUserAccountCatalog::kDefaultMaxHashIterations;

constexpr uint8_t kHashFormat = 1;
constexpr uint32_t kHashIterations = DBUserAccountCatalog::kHashIterations;
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 32;
// 53 bytes in all: format at offset 0, iteration count at 1 to 4, salt at 5 to 20, hash at 21 to
// 52. The offsets 1 and 5 used below follow from this order.
constexpr size_t kStoredSize = 1 + 4 + kSaltSize + kHashSize;

bool DeriveHash(const unistring& password, const uint8_t* salt, uint32_t iterations, uint8_t* hash) {
    std::string utf8 = password.ToUTF8();
    bool done = PKCS5_PBKDF2_HMAC(utf8.data(), static_cast<int>(utf8.size()), salt, kSaltSize,
                                  static_cast<int>(iterations), EVP_sha256(), kHashSize, hash) == 1;
    // The UTF-8 copy holds the plain password, so it is wiped whether or not the derivation
    // worked.
    OPENSSL_cleanse(utf8.data(), utf8.size());
    return done;
}

// The caller must have checked the size first. The count starts at the odd offset 1, hence the
// memcpy, and is big endian: 100,000 is stored as 00 01 86 A0.
uint32_t IterationsOf(std::span<const uint8_t> stored) {
    uint32_t iterations = 0;
    std::memcpy(&iterations, stored.data() + 1, sizeof iterations);
    KTByteOrder::FromBigEndianInPlace(iterations);
    return iterations;
}

} // namespace

void DBUserAccountCatalog::SetMaxConnections(int32_t count) {
    sMaxConnections = count;
}

int32_t DBUserAccountCatalog::GetMaxConnections() {
    return sMaxConnections;
}

bool DBUserAccountCatalog::SetHashIterationRange(uint32_t minimum, uint32_t maximum) {
    // Without this, SetPassword could write hashes that TestOVPassword then rejects as damaged. It
    // also rules out a minimum above the maximum, since kHashIterations must lie between them.
    if (minimum > kHashIterations || maximum < kHashIterations) return false;
    sMinHashIterations = minimum;
    sMaxHashIterations = maximum;
    return true;
}

uint32_t DBUserAccountCatalog::GetMinHashIterations() {
    return sMinHashIterations;
}

uint32_t DBUserAccountCatalog::GetMaxHashIterations() {
    return sMaxHashIterations;
}

uint32_t DBUserAccountCatalog::GetDocumentFlags() const {
    KTPosition root;
    uint32_t flags = 0;
    // A missing catalog node and a missing flags value both read as 0.
    if (!root.GetAnchor(GetFile(), GetRootKey()) || !root.GetSwapped(KProfile, flags)) return 0;
    return flags;
}

DBError DBUserAccountCatalog::SetDocumentFlags(uint32_t flags) {
    KTPosition root;
    DBError error = root.PutAnchor(GetFile(), GetRootKey());
    if (!error.IsError()) error = root.PutSwapped(KProfile, flags);
    if (!error.IsError()) NoteChange(KNull);
    return error;
}

// The first error skips all later steps, including both commits, and the caller's key is assigned
// only once the transaction has been committed.
DBError DBUserAccountCatalog::CreateAccount(const unistring& name, const unistring& password,
                                            const KTAbstractKey& privilegesKey, KTSerialKey<9>& key) {
    KTTransaction transaction(GetFile());
    DBUserAccount account(*this, KUnknown);
    DBError error = transaction.GetError();
    if (!error.IsError()) error = account.Create(name);
    if (!error.IsError()) error = account.SetPrivilegesKey(privilegesKey);
    if (!error.IsError()) error = account.SetPassword(password);
    if (!error.IsError()) error = account.Commit();
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) {
        account.SetKey(KUnknown);
        return error;
    }
    key = account.GetKey();
    NoteChange(key);
    return {};
}

DBError DBUserAccountCatalog::LoginValid(const DBAuthenticationInfo& info, KTSerialKey<9>& accountKey) {
    KTSerialKey<9> key;
    // An unknown name gives the same error as a wrong password, so the answer does not tell which
    // of the two was wrong.
    if (!GetKeyByName(info.GetAccountName(), key)) return DBError(DBError::kInvalidLogin);
    DBError error = DBUserAccount(*this, key).TestOVPassword(info.GetPassword());
    // The caller's key is set only when TestOVPassword reports no error at all.
    if (!error.IsError()) accountKey = key;
    return error;
}

bool DBUserAccountCatalog::GetDefaultAccount(KTSerialKey<9>& accountKey) {
    DBKeyIterator<DBUserAccountCatalog, DBUserAccount> accounts(*this, 0);
    KTSerialKey<9> fullAccess;
    while (accounts.Next()) {
        DBUserAccount* account = accounts.Current();
        if (account->IsAutoLogin()) {
            accountKey = account->GetKey();
            return true;
        }
        // Remembers only the first match and keeps looping, because an automatic login account
        // found later still wins. KUnknown here means that no candidate has been found yet.
        if (fullAccess == KUnknown && !account->HasPassword() &&
            account->GetPrivilegesKey() == DBPrivileges::KFullAccess)
            fullAccess = account->GetKey();
    }
    if (fullAccess == KUnknown) return false;
    accountKey = fullAccess;
    return true;
}

KTSerialKey<9> DBUserAccount::GetPrivilegesKey() const {
    KTSerialKey<9> key;
    return ReadKeyItem(KPrivilegeSet, key) ? key : KTSerialKey<9>();
}

DBError DBUserAccount::SetPrivilegesKey(const KTAbstractKey& privilegesKey) {
    return WriteKeyItem(KPrivilegeSet, privilegesKey);
}

DBError DBUserAccount::SetPassword(const unistring& password) {
    // Other flags are kept, and the profile is written only when the bit is set.
    if (GetFlags() & kMustChangePassword) {
        if (DBError error = SetFlags(GetFlags() & ~kMustChangePassword); error.IsError()) return error;
    }
    // With no stored item, TestOVPassword accepts just the empty password.
    if (password.empty()) return RemoveItem(KPassword);
    std::array<uint8_t, kStoredSize> stored{kHashFormat};
    KTByteOrder::ToBigEndian(kHashIterations, stored.data() + 1);
    uint8_t* salt = stored.data() + 5;
    // A new random salt each time makes equal passwords store different hashes. The hash is
    // derived straight into its place behind the salt.
    if (RAND_bytes(salt, kSaltSize) != 1 || !DeriveHash(password, salt, kHashIterations, salt + kSaltSize))
        return DBError(DBError::kInvalidRequest);
    return WriteItem(KPassword, stored);
}

DBError DBUserAccount::SetStoredPassword(std::span<const uint8_t> stored) {
    // Applies the same tests as TestOVPassword, so a hash that would later be reported as damaged
    // is refused before it is written.
    if (stored.size() != kStoredSize || stored[0] != kHashFormat) return DBError(DBError::kInvalidRequest);
    const uint32_t iterations = IterationsOf(stored);
    if (iterations < sMinHashIterations || iterations > sMaxHashIterations)
        return DBError(DBError::kInvalidRequest);
    return WriteItem(KPassword, stored);
}

bool DBUserAccount::HasPassword() const {
    std::vector<uint8_t> stored;
    return ReadItem(KPassword, stored) && !stored.empty();
}

DBError DBUserAccount::TestOVPassword(const unistring& password) const {
    std::vector<uint8_t> stored;
    // The result for a correct password, prepared once because both the empty and the hashed case
    // return it.
    const DBError right = (GetFlags() & kMustChangePassword) ? DBError(DBError::kPasswordMustChange) : DBError();
    if (!ReadItem(KPassword, stored) || stored.empty())
        return password.empty() ? right : DBError(DBError::kInvalidLogin);
    if (stored.size() != kStoredSize || stored[0] != kHashFormat) return DBError(DBError::kFileDamaged);
    const uint32_t iterations = IterationsOf(stored);
    // Checked before DeriveHash, whose cost grows with the count read from the file.
    if (iterations < sMinHashIterations || iterations > sMaxHashIterations)
        return DBError(DBError::kFileDamaged);
    const uint8_t* salt = stored.data() + 5;
    uint8_t hash[kHashSize];
    const bool derived = DeriveHash(password, salt, iterations, hash);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how
    // much of the hash matched.
    const bool same = derived && CRYPTO_memcmp(hash, salt + kSaltSize, kHashSize) == 0;
    OPENSSL_cleanse(hash, kHashSize);
    // A failed derivation is reported as its own error and not as a wrong password.
    if (!derived) return DBError(DBError::kInvalidRequest);
    return same ? right : DBError(DBError::kInvalidLogin);
}

uint32_t DBUserAccount::GetFlags() const {
    uint32_t flags = 0;
    return ReadSwapped(KProfile, flags) ? flags : 0;
}

DBError DBUserAccount::SetFlags(uint32_t flags) {
    return WriteSwapped(KProfile, flags);
}

} // namespace Quarn

namespace Quarn {

uint32_t DBPrivileges::GetAccessBits() const {
    // The full access set has every bit on regardless of what is stored; for other sets, a missing
    // value means no bits.
    if (GetKey() == KFullAccess) return 0xFFFFFFFF;
    uint32_t bits = 0;
    return ReadSwapped(KProfile, bits) ? bits : 0;
}

namespace {

// A set's layout entries lie below its node at KLayoutDefs: the layout's key
// after it for a layout's own entry, nothing for the one of all other layouts.
KTKey<255> LayoutEntryKey(const KTAbstractKey& layoutKey) {
    // KUnknown stands for the entry covering all other layouts, which is KLayoutDefs itself with
    // nothing appended.
    KTKey<255> key(KLayoutDefs);
    if (!(layoutKey == KUnknown)) key.Append(layoutKey);
    return key;
}

// Takes an int32_t so that both raw stored bytes and enum values can be range checked before use.
bool IsAccessLevel(int32_t level) {
    return level >= kNoAccess && level <= kModifyAccess;
}

} // namespace

DBPrivileges::LayoutAccess DBPrivileges::GetLayoutAccess(const KTAbstractKey& layoutKey) const {
    if (GetKey() == KFullAccess) return {};
    std::vector<uint8_t> bytes;
    // The layout's own entry comes first and the general one is read only if that fails. An own
    // entry that exists but is malformed gives no access and does not fall back to the general
    // one.
    if (!ReadItem(LayoutEntryKey(layoutKey), bytes) && !ReadItem(LayoutEntryKey(KUnknown), bytes))
        return {kNoAccess, kNoAccess};
    if (bytes.size() != 2 || !IsAccessLevel(bytes[0]) || !IsAccessLevel(bytes[1]))
        return {kNoAccess, kNoAccess};
    return {DBAccessLevel(bytes[0]), DBAccessLevel(bytes[1])};
}

// Passing KUnknown sets the entry for all other layouts. Byte 0 holds the layout level and byte 1
// the records level, the order GetLayoutAccess reads.
DBError DBPrivileges::SetLayoutAccess(const KTAbstractKey& layoutKey, LayoutAccess access) {
    if (!IsAccessLevel(access.layout) || !IsAccessLevel(access.records))
        return DBError(DBError::kInvalidRequest);
    const uint8_t bytes[2] = {uint8_t(access.layout), uint8_t(access.records)};
    return WriteItem(LayoutEntryKey(layoutKey), bytes);
}

} // namespace Quarn
