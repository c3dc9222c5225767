#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/Thread.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Quarn {

/// The lock of a list that several threads share. The Atomic calls take it for
/// themselves; a walk over the items holds it for its whole length and does not
/// change the list meanwhile:
///   Mutex::Locker lock(list.GetLock());
///   for (const auto& item : list) ...
class LockableListBaseClass {
public:
    Mutex& GetLock() const { return mLock; }

protected:
    mutable Mutex mLock;
};

/// Reference-counted items in the order they were added, each at most once.
/// The list holds a reference on every item.
template <typename T> class LockableList : public LockableListBaseClass {
public:
    using Item = RefCountedObjPtr<T>;

    size_t AtomicCountOfItems() const {
        Mutex::Locker lock(mLock);
        return mItems.size();
    }
    /// False, and nothing added, for no item or one that is there already.
    bool AtomicAdd(T* item) {
        Mutex::Locker lock(mLock);
        if (!item || Find(item) != mItems.end()) return false;
        mItems.emplace_back(item);
        return true;
    }
    bool AtomicRemove(T* item) {
        Mutex::Locker lock(mLock);
        const auto found = Find(item);
        if (found == mItems.end()) return false;
        mItems.erase(found);
        return true;
    }
    /// A copy to work on without holding the lock; it keeps the items alive.
    std::vector<Item> AtomicCopy() const {
        Mutex::Locker lock(mLock);
        return mItems;
    }

    // The walk, under GetLock().
    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

private:
    auto Find(T* item) const {
        return std::find_if(mItems.begin(), mItems.end(), [item](const Item& i) { return i.get() == item; });
    }

    std::vector<Item> mItems;
};

} // namespace Quarn
