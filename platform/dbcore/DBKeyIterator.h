#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/KTKeyConstants.h"

#include <memory>

namespace Quarn {

/// The typed face of a member iterator: the same walk, giving members of the
/// iterator's own member type.
template <typename Member> class DBMemberTypedIterator {
public:
    virtual ~DBMemberTypedIterator() = default;

    void Reset(int32_t position) { Untyped().Reset(position); }
    bool Next(int32_t count = 1) { return Untyped().Next(count); }
    bool Prev(int32_t count = 1) { return Untyped().Prev(count); }
    Member* Current() { return static_cast<Member*>(Untyped().Current()); }
    Member* operator[](int32_t position) { return static_cast<Member*>(Untyped()[position]); }

protected:
    virtual DBCatalog::DBMemberIterator& Untyped() = 0;
};

/// Iterates a catalog's members in creation order through one member object
/// of the member type, made on the catalog with the key KUnknown.
template <typename Catalog, typename Member>
class DBKeyIterator : public DBCatalog::DBMemberIterator, public DBMemberTypedIterator<Member> {
public:
    DBKeyIterator(Catalog& catalog, int32_t position)
        : DBCatalog::DBMemberIterator(catalog, std::make_unique<Member>(catalog, KUnknown), position, KList) {
    }

    using DBMemberTypedIterator<Member>::Reset;
    using DBMemberTypedIterator<Member>::Next;
    using DBMemberTypedIterator<Member>::Prev;
    using DBMemberTypedIterator<Member>::Current;
    using DBMemberTypedIterator<Member>::operator[];

protected:
    DBCatalog::DBMemberIterator& Untyped() override { return *this; }
};

} // namespace Quarn
