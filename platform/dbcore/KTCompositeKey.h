#pragma once

#include "dbcore/KTKey.h"

#include <cstddef>

namespace Quarn {

/// An ordered sequence of key parts in a growable array. Its storage is raw
/// and sized exactly as the copy rules below say, so that callers can rely
/// on what a copy or an assignment allocates.
class KTCompositeKey {
public:
    using Part = KTKey<220>;

    KTCompositeKey() : KTCompositeKey(2) {}
    /// Room for that many parts; none held yet.
    explicit KTCompositeKey(size_t initialPartCount);
    /// Allocates room for exactly the source's parts.
    KTCompositeKey(const KTCompositeKey& other);
    /// Reuses the storage when it is large enough, else reallocates to exactly
    /// the source's part count.
    KTCompositeKey& operator=(const KTCompositeKey& other);
    ~KTCompositeKey();

    size_t GetPartCount() const { return static_cast<size_t>(mLast - mFirst); }
    size_t GetCapacity() const { return static_cast<size_t>(mEnd - mFirst); }
    const Part& GetPart(size_t index) const { return mFirst[index]; }
    Part& GetPart(size_t index) { return mFirst[index]; }

    /// Adds a part at the end, doubling the room when it is full.
    void AddPart(const KTAbstractKey& part);
    void Clear() { mLast = mFirst; }

private:
    void Allocate(size_t count);
    void Release();

    Part* mFirst{nullptr};
    Part* mLast{nullptr};
    Part* mEnd{nullptr};
};

} // namespace Quarn
