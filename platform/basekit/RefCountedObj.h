#pragma once

#include <cstdint>
#include <utility>

namespace Quarn {

/// Base of every reference-counted engine object. A heap object created with the
/// delete-on-release flag set goes away with its last reference.
class RefCountedObj {
public:
    RefCountedObj() = default;
    RefCountedObj(const RefCountedObj& other) : mDeleteOnRelease(other.mDeleteOnRelease) {}
    RefCountedObj& operator=(const RefCountedObj&) { return *this; }
    virtual ~RefCountedObj() = default;

    virtual void AddReference() { ++mRefCount; }
    virtual void RemoveReference() {
        if (--mRefCount == 0 && mDeleteOnRelease) delete this;
    }

    int32_t GetRefCount() const { return mRefCount; }
    bool DeletesOnRelease() const { return mDeleteOnRelease; }
    // An object embedded in another or on the stack must never delete itself.
    void SetDeleteOnRelease(bool on) { mDeleteOnRelease = on; }

private:
    bool mDeleteOnRelease{true};
    int32_t mRefCount{0};
};

/// The one intrusive pointer of the program: holds a reference on any object with
/// AddReference and RemoveReference.
template <typename T> class RefCountedObjPtr {
public:
    RefCountedObjPtr() = default;
    RefCountedObjPtr(T* p) : mPtr(p) { Retain(); }
    RefCountedObjPtr(const RefCountedObjPtr& o) : mPtr(o.mPtr) { Retain(); }
    RefCountedObjPtr(RefCountedObjPtr&& o) noexcept : mPtr(std::exchange(o.mPtr, nullptr)) {}
    template <typename U> RefCountedObjPtr(const RefCountedObjPtr<U>& o) : mPtr(o.get()) { Retain(); }
    ~RefCountedObjPtr() { Release(); }

    RefCountedObjPtr& operator=(const RefCountedObjPtr& o) { return *this = o.mPtr; }
    RefCountedObjPtr& operator=(RefCountedObjPtr&& o) noexcept {
        if (this != &o) {
            Release();
            mPtr = std::exchange(o.mPtr, nullptr);
        }
        return *this;
    }
    RefCountedObjPtr& operator=(T* p) {
        if (p != mPtr) {
            T* old = mPtr;
            mPtr = p;
            Retain();
            if (old) old->RemoveReference();
        }
        return *this;
    }

    T* get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    bool operator==(const RefCountedObjPtr& o) const = default;
    void reset() { *this = nullptr; }

private:
    void Retain() {
        if (mPtr) mPtr->AddReference();
    }
    void Release() {
        if (mPtr) std::exchange(mPtr, nullptr)->RemoveReference();
    }

    T* mPtr{nullptr};
};

} // namespace Quarn
