/*
 * Manages a raw array of key parts through three pointers: the first part, the end of the parts
 * held and the end of the room. New parts are built in place at mLast, while assignment overwrites
 * parts already built before it constructs further ones. Allocate replaces the pointers without
 * freeing, so storage already held must go through Release first.
 */
#include "dbcore/KTCompositeKey.h"

#include <new>

namespace Quarn {

KTCompositeKey::KTCompositeKey(size_t initialPartCount) {
    Allocate(initialPartCount);
}

KTCompositeKey::KTCompositeKey(const KTCompositeKey& other) {
    // A failed allocation throws before anything is held, so nothing leaks.
    Allocate(other.GetPartCount());
    for (const Part* p = other.mFirst; p != other.mLast; ++p)
        new (mLast++) Part(*p);
}

KTCompositeKey& KTCompositeKey::operator=(const KTCompositeKey& other) {
    if (this == &other) return *this;
    size_t count = other.GetPartCount();
    if (count == 0) {
        // An empty source drops the parts but keeps the room for later ones.
        mLast = mFirst;
        return *this;
    }
    if (GetPartCount() >= count) {
        for (size_t i = 0; i < count; ++i)
            mFirst[i] = other.mFirst[i];
        mLast = mFirst + count;
        return *this;
    }
    if (GetCapacity() < count) {
        Release();
        Allocate(count);
        for (size_t i = 0; i < count; ++i)
            new (mLast++) Part(other.mFirst[i]);
        return *this;
    }
    size_t held = GetPartCount();
    // The room suffices but fewer parts are held than needed: with 2 held, room for 4 and 3 in the
    // source, two are assigned and the third is constructed.
    for (size_t i = 0; i < held; ++i)
        mFirst[i] = other.mFirst[i];
    for (size_t i = held; i < count; ++i)
        new (mLast++) Part(other.mFirst[i]);
    return *this;
}

KTCompositeKey::~KTCompositeKey() {
    Release();
}

void KTCompositeKey::AddPart(const KTAbstractKey& part) {
    if (mLast == mEnd) {
        size_t count = GetPartCount();
        Part* old = mFirst;
        // A full array of 3 parts grows to room for 6; one without any room starts at 2.
        size_t room = count ? count * 2 : 2;
        mFirst = static_cast<Part*>(::operator new(room * sizeof(Part)));
        for (size_t i = 0; i < count; ++i)
            new (mFirst + i) Part(old[i]);
        ::operator delete(old);
        mLast = mFirst + count;
        mEnd = mFirst + room;
    }
    new (mLast++) Part(part);
}

void KTCompositeKey::Allocate(size_t count) {
    mFirst = count ? static_cast<Part*>(::operator new(count * sizeof(Part))) : nullptr;
    mLast = mFirst;
    mEnd = mFirst + count;
}

void KTCompositeKey::Release() {
    // Parts are plain bytes: nothing to destroy one by one.
    ::operator delete(mFirst);
    mFirst = mLast = mEnd = nullptr;
}

} // namespace Quarn
