#pragma once

#include "basekit/unistring.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <set>

namespace Quarn {

class DBCatalog;

/// Makes a name that nothing else has. A name already unique stays as it is;
/// otherwise a number goes after it (the name shortened where the number needs
/// room). When no numbered name fits, or the name is blank, the user is asked
/// for one (RequestNewName) as long as they give a new name that is not unique.
class DBUniqueName {
public:
    explicit DBUniqueName(uint16_t maxLength) : mMaxLength(maxLength) {}
    virtual ~DBUniqueName() = default;

    /// True with `name` unique; false with `name` as given when none was found
    /// (asking not allowed, or the user gave up).
    bool MakeName(unistring& name, bool ask);
    uint16_t GetMaxLength() const { return mMaxLength; }

    /// Lets the user change the name in place; the name left as it was means
    /// the user gave up. Nobody is asked here.
    virtual void RequestNewName(unistring&) {}
    virtual bool IsUniqueName(const unistring& name) const = 0;

private:
    uint16_t mMaxLength;
};

/// Unique among a catalog's member names, the member being named aside.
class DBCatalogUniqueName : public DBUniqueName {
public:
    DBCatalogUniqueName(uint16_t maxLength, const DBCatalog& nameList, const KTAbstractKey& memberKey)
        : DBUniqueName(maxLength), mNameList(nameList), mMemberKey(memberKey) {}

    bool IsUniqueName(const unistring& name) const override;

private:
    const DBCatalog& mNameList;
    KTSerialKey<9> mMemberKey;
};

/// Unique among display names in use (a theme's), compared without regard to case.
class DBCatalogUniqueDisplayName : public DBUniqueName {
public:
    DBCatalogUniqueDisplayName(uint16_t maxLength, const std::set<unistring>& namesInUse);

    bool IsUniqueName(const unistring& name) const override;

private:
    std::set<unistring> mFolded;
};

} // namespace Quarn
