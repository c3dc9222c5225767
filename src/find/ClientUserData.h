#pragma once

#include "basekit/unistring.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <utility>

namespace Quarn {
class DBFieldSpec;
class DBFileUser;
class DBRequestSet;
class OVLayout;
class OVWindowModel;
} // namespace Quarn

/// The table occurrences a find's criteria use.
using FindTableSet = std::set<Quarn::KTSerialKey<9>>;

/// A recent or saved find as the menus and lists hold it: a name, a long
/// description, a 64-bit identity and typed attributes that the object owns
/// (but for a shared reference, see SavedFindObject).
class ClientUserDataObject {
public:
    ClientUserDataObject() = default;
    ClientUserDataObject(const ClientUserDataObject&) = delete;
    ClientUserDataObject& operator=(const ClientUserDataObject&) = delete;
    virtual ~ClientUserDataObject() = default;

    int64_t GetId() const { return mId; }
    Quarn::unistring GetName() const { return mName; }
    Quarn::unistring GetDescription() const { return mDescription; }
    void SetId(uint32_t low, uint32_t high) { mId = static_cast<int64_t>((uint64_t{high} << 32) | low); }
    void SetName(const Quarn::unistring& name) { mName = name; }
    void SetDescription(const Quarn::unistring& description) { mDescription = description; }
    /// Recomputes the identity from the description, the name of a named
    /// find, and the key: a named find's identity follows its name.
    virtual void UpdateId();

    /// The attribute's value; none when the id is absent.
    virtual void* GetAttribute(uint32_t id) const;
    /// Adds the attribute only when the id is not there yet (true); an
    /// existing attribute keeps its value.
    virtual bool SetAttribute(uint32_t id, void* value, uint32_t length = 0);
    virtual bool RemoveAttribute(uint32_t id) = 0;

protected:
    void FreeAll();
    /// The ids of the key and the named flag.
    virtual uint32_t KeyAttribute() const = 0;
    virtual uint32_t NamedAttribute() const = 0;
    std::map<uint32_t, std::pair<uint32_t, void*>> mAttributes;

private:
    int64_t mId{-1};
    Quarn::unistring mName;
    Quarn::unistring mDescription;
};

class RecentFindObject : public ClientUserDataObject {
public:
    enum : uint32_t { kKey = 0, kTime = 1, kTableSet = 2, kNamed = 3 };
    RecentFindObject();
    ~RecentFindObject() override;
    RecentFindObject& operator=(const RecentFindObject& other);

    bool RemoveAttribute(uint32_t id) override;
    Quarn::KTSerialKey<5> GetKey() const;
    void SetKey(const Quarn::KTAbstractKey& key);
    bool IsNamed() const;
    void SetNamed(bool named);
    /// Seconds since the epoch at which the entry was recorded or read.
    double GetTime() const;
    void SetTime(double seconds);
    FindTableSet* GetTableSet() const { return static_cast<FindTableSet*>(GetAttribute(kTableSet)); }

protected:
    uint32_t KeyAttribute() const override { return kKey; }
    uint32_t NamedAttribute() const override { return kNamed; }
};

class SavedFindObject : public ClientUserDataObject {
public:
    enum : uint32_t { kKey = 25, kTableSet = 26, kReference = 27, kNamed = 28 };
    SavedFindObject();
    ~SavedFindObject() override;
    SavedFindObject& operator=(const SavedFindObject& other);

    bool RemoveAttribute(uint32_t id) override;
    Quarn::KTSerialKey<5> GetKey() const;
    void SetKey(const Quarn::KTAbstractKey& key);
    bool IsNamed() const;
    void SetNamed(bool named);
    FindTableSet* GetTableSet() const { return static_cast<FindTableSet*>(GetAttribute(kTableSet)); }
    /// Points attribute 27 at an object it does not own.
    void ShareReference(void* object);
    void* GetReference() const { return GetAttribute(kReference); }

protected:
    uint32_t KeyAttribute() const override { return kKey; }
    uint32_t NamedAttribute() const override { return kNamed; }

private:
    void DropReference();
};

/// The hash of the identities: the high half an ElfHash started from the
/// old high half, the low half a shift-add-xor hash.
uint32_t ElfHash(std::span<const uint8_t> bytes, uint32_t start);
uint64_t HashBytes64(std::pair<uint32_t, uint32_t>& state, std::span<const uint8_t> bytes);

/// The requests as text: in detailed mode with field names and brackets,
/// cut to the grapheme limit when it is above 0 (-1: no limit).
Quarn::unistring DescribeRequestSet(Quarn::DBFileUser* fileUser, const Quarn::DBRequestSet* requests, bool detailed,
                             int32_t graphemeLimit);
/// The description without detail, cut at 32 graphemes; text 329/2687 when empty.
Quarn::unistring DefaultFindName(Quarn::DBFileUser* fileUser, const Quarn::DBRequestSet* requests);
/// "Occurrence::Field[repetition]" as far as asked: the occurrence when
/// qualifying, the repetition when it is not 1 ("?" beyond the field's count).
Quarn::unistring DescribeFindField(Quarn::DBFileUser* fileUser, const Quarn::DBFieldSpec& field, bool qualify);
void CollectRequestTables(const Quarn::DBRequestSet& requests, FindTableSet& tables);
/// The occurrences of the layout's field objects that are the layout's own
/// occurrence or related to it; empty for a layout that is not there.
void CollectLayoutTables(const Quarn::OVLayout* layout, FindTableSet& tables);
/// Whether a find of those tables is offered on the window's layout: some
/// occurrence of the layout's set (the window's current layout's, when none
/// is given) is one of the find's or related to it. False without a window
/// and for a find without tables.
bool FindAppliesToLayout(const Quarn::OVWindowModel* window, const FindTableSet* findTables,
                         const FindTableSet* layoutTables = nullptr);
/// Whether an occurrence of the layout's set is one of the find's or related to it.
bool TablesRelated(Quarn::DBFileUser& fileUser, const FindTableSet& layoutTables, const FindTableSet& findTables);
