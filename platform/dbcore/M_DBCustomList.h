#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

#include <memory>
#include <vector>

namespace Quarn {

/// The custom order of a catalog whose members the user arranges, with
/// folders: a folder is a begin marker member, the entries after it and the
/// end marker member that closes it; folders nest. The order is the
/// catalog's KCustomList (see DBCatalog); a catalog with one derives from
/// this beside DBCatalog and hands itself over: M_DBCustomList(this).
class M_DBCustomList {
public:
    explicit M_DBCustomList(DBCatalog* catalog) : mCatalog(*catalog) {}
    M_DBCustomList(const M_DBCustomList&) = delete;
    M_DBCustomList& operator=(const M_DBCustomList&) = delete;
    virtual ~M_DBCustomList() = default;

    uint32_t GetCustomCount() const { return mCatalog.GetOrderCount(KCustomList); }
    std::vector<KTSerialKey<9>> GetCustomOrder() const { return mCatalog.GetOrder(KCustomList); }

    /// Makes the custom order the keys given: every member of the catalog
    /// exactly once, folder markers balanced (an end after its begin).
    DBError RebuildOrdering(const std::vector<KTSerialKey<9>>& keys);
    /// The same from the members an iterator walks, first to last or reversed.
    DBError RebuildOrdering(DBCatalog::DBMemberIterator& iterator, bool reversed);
    /// Moves the entry at a position (from 1) by delta places, toward the end
    /// for a positive delta; the move stops at either end.
    DBError ShiftItemPosition(uint32_t position, int32_t delta);
    /// The same for the member at a position of an iterator in the custom
    /// order, its filters aside (kInvalidRequest for another ordering).
    DBError ShiftItemPosition(DBCatalog::DBMemberIterator& iterator, int32_t position, int32_t delta);
    /// The next member created or duplicated goes to the end of the custom
    /// order and then the magnitude of n places toward the front.
    void SetNewItemShiftCount(int32_t n) { mCatalog.mNewItemShift = n < 0 ? static_cast<uint32_t>(-int64_t{n}) : 0; }
    /// Adds an empty folder at the end of the custom order: its begin and end
    /// markers, both with the name given.
    DBError CreateFolder(const unistring& name, KTSerialKey<9>& beginKey, KTSerialKey<9>& endKey);

private:
    DBCatalog& mCatalog;
};

/// Walks a catalog in its custom order, folder markers included, through one
/// member object of the member type (made with the key KUnknown).
template <typename Catalog, typename Member>
class DBCustomOrderIterator : public DBCatalog::DBMemberIterator, public DBMemberTypedIterator<Member> {
public:
    DBCustomOrderIterator(Catalog& catalog, int32_t position)
        : DBCatalog::DBMemberIterator(catalog, std::make_unique<Member>(catalog, KUnknown), position,
                                      KCustomList) {}

    using DBMemberTypedIterator<Member>::Reset;
    using DBMemberTypedIterator<Member>::Next;
    using DBMemberTypedIterator<Member>::Prev;
    using DBMemberTypedIterator<Member>::Current;
    using DBMemberTypedIterator<Member>::operator[];

protected:
    DBCatalog::DBMemberIterator& Untyped() override { return *this; }
};

} // namespace Quarn
