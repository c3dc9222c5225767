#pragma once

#include "dbcore/DBError.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "find/ClientUserData.h"

#include <memory>
#include <vector>

namespace Quarn {
class DBFileUser;
class DBRequestSet;
class KTPosition;
class KTTransaction;
} // namespace Quarn

using SavedFindList = std::vector<std::unique_ptr<SavedFindObject>>;

/// The saved finds of the current account of an open file, kept below the
/// account's own data node in the main file:
///   KClientUserData/<identity key>/KDescription        the identity
///   .../KSavedFinds/KCount                             4 bytes: the number of finds
///   .../KSavedFinds/KNameList/<find key>               the name; "" for an unnamed find
///   .../KSavedFinds/KCustomList/<serial key>           a find key: the custom order
///   .../KSavedFinds/KDefaults/KDefaults                4 bytes: the order mode
///   KClientUserDataRequests/<identity key>/<find key>  the find's request set
/// Numbers are big-endian. The identity names the account by its key, never
/// by anything the user typed to log in: no secret is ever written, and the
/// finds stay with the account through a rename. The identity key is the
/// ICU collation key of the lower-cased identity, cut at 104 bytes.
///
/// A stored number of the wrong length is refused (kDataMissing), never read
/// past its end. Nothing here opens or commits the account member; while the
/// caller holds it open, every write of the finds waits in one transaction of
/// the file, kept by Commit and dropped by Abort (or when the object goes), so
/// that a dialog's Cancel leaves the file as it was.
class OVUserAccount : public Quarn::DBUserAccount {
public:
    /// Order modes of the saved finds list.
    enum : uint32_t { kOrderByName = 0, kOrderByCreation = 1, kOrderCustom = 2 };
    static constexpr size_t kIdentityKeyLength = 104;

    /// The current account of the file user.
    explicit OVUserAccount(Quarn::DBFileUser& fileUser);
    /// Another account of the file.
    OVUserAccount(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& accountKey);
    ~OVUserAccount() override;
    OVUserAccount(const OVUserAccount&) = delete;
    OVUserAccount& operator=(const OVUserAccount&) = delete;

    Quarn::DBError Open() override;
    Quarn::DBError Commit() override;
    void Abort() override;

    Quarn::unistring GetClientUserDataIdentity() const;
    static Quarn::KTKey<255> MakeClientUserDataKey(const Quarn::unistring& identity);
    Quarn::KTKey<255> GetClientUserDataKey() const { return MakeClientUserDataKey(GetClientUserDataIdentity()); }

    bool HasSavedFinds(const Quarn::KTAbstractKey& key, bool create);
    Quarn::DBError CreateClientUserData(const Quarn::KTAbstractKey& key, Quarn::KTPosition& data);
    bool PositionAtSavedFinds(const Quarn::KTAbstractKey& key, Quarn::KTPosition& position) const;
    /// The stored identity; text 329/370 when it is empty unless noDefault.
    Quarn::unistring GetClientUserDataDescription(const Quarn::KTAbstractKey& key, bool noDefault) const;

    /// -1 when the nodes cannot be made or reached.
    int32_t AddSavedFind(const Quarn::unistring& identity, const Quarn::DBRequestSet& requests, SavedFindObject& find);
    int32_t UpdateSavedFind(const Quarn::KTAbstractKey& key, const Quarn::DBRequestSet& requests,
                            const Quarn::KTAbstractKey& findKey, SavedFindObject& find);
    /// Removes the find; the count stored afterwards is the old count less
    /// one, or, when no count was stored, the number of finds left.
    int32_t DeleteSavedFind(const Quarn::KTAbstractKey& key, const Quarn::KTAbstractKey& findKey);
    int32_t DuplicateSavedFind(const Quarn::KTAbstractKey& key, const Quarn::KTAbstractKey& findKey,
                               SavedFindList& finds);
    int32_t LoadSavedFinds(const Quarn::KTAbstractKey& key, SavedFindList& finds);
    int32_t LoadSavedFind(const Quarn::KTAbstractKey& key, const Quarn::KTAbstractKey& findKey,
                          Quarn::DBRequestSet& requests, SavedFindObject& find);
    /// kDataMissing (count 0xFFFFFFFF) when no count of 4 bytes is stored.
    Quarn::DBError GetSavedFindCount(const Quarn::KTAbstractKey& key, uint32_t& count) const;
    int32_t SetSavedFindCount(const Quarn::KTAbstractKey& key, uint32_t count);

    /// Mode 1 when nothing (or a value of the wrong length) is stored; for
    /// mode 2 the custom order as indexes into the list.
    int32_t GetSavedFindOrder(const SavedFindList& finds, uint32_t& mode, std::vector<size_t>& indexes) const;
    int32_t SetSavedFindOrder(const SavedFindList& finds, uint32_t mode, const std::vector<size_t>* indexes);
    std::vector<Quarn::KTSerialKey<5>> GetCustomFindOrder() const;
    Quarn::DBError SetCustomFindOrder(const std::vector<Quarn::KTSerialKey<5>>& keys);
    static std::vector<Quarn::KTSerialKey<5>> FindIndexesToKeys(const SavedFindList& finds,
                                                                const std::vector<size_t>& indexes);
    static std::vector<size_t> FindKeysToIndexes(const SavedFindList& finds,
                                                 const std::vector<Quarn::KTSerialKey<5>>& keys);

    Quarn::DBError StoreFindRequests(const Quarn::KTAbstractKey& key, const Quarn::DBRequestSet& requests,
                                     Quarn::KTSerialKey<5>& findKey, bool generate);
    Quarn::DBError LoadFindRequests(const Quarn::KTAbstractKey& key, const Quarn::KTAbstractKey& findKey,
                                    Quarn::DBRequestSet& requests) const;
    Quarn::DBError DeleteFindRequests(const Quarn::KTAbstractKey& key, const Quarn::KTAbstractKey& findKey);

private:
    int32_t ReadSavedFind(const Quarn::KTAbstractKey& key, const Quarn::KTAbstractKey& findKey,
                          Quarn::DBRequestSet& requests, SavedFindObject& find);
    void Describe(const Quarn::DBRequestSet& requests, SavedFindObject& find);
    bool DataPos(Quarn::KTPosition& position) const;

    Quarn::DBFileUser& mFileUser;
    /// Held from Open to Commit or Abort.
    std::unique_ptr<Quarn::KTTransaction> mTransaction;
};
