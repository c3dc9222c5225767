#pragma once

#include "basekit/RefCountedObj.h"
#include "dbcore/BlobProxy.h"

#include <cstdint>
#include <memory>
#include <vector>

/// A shared memory handle: a block of bytes that several holders share (the
/// platform's movable handles, with their lock counts, are in platkit/XHandle.h).
using XSharedHandle = std::shared_ptr<std::vector<uint8_t>>;

/// A new handle of the size, filled with zeros.
inline XSharedHandle XNewSharedHandle(size_t size) { return std::make_shared<std::vector<uint8_t>>(size); }

/// A blob proxy over a memory handle: reading a stream or a flavour puts its
/// bytes into the handle, and storing one takes them from it. The proxy owns
/// its share of the handle; it is reference counted so that the stream it
/// feeds can keep it as long as it needs.
class XHandleProxy final : public Quarn::BlobProxy, public Quarn::RefCountedObj {
public:
    XHandleProxy(XSharedHandle handle, uint32_t size) : mHandle(std::move(handle)), mSize(size) {
        if (!mHandle) mHandle = XNewSharedHandle(0);
        if (mHandle->size() < mSize) mSize = uint32_t(mHandle->size());
    }

    void SetData(const uint8_t* data, uint32_t size) override {
        mHandle->assign(data, data + size);
        mSize = size;
    }
    const uint8_t* GetData() const override { return mHandle->data(); }
    uint32_t GetSize() const override { return mSize; }

    const XSharedHandle& GetHandle() const { return mHandle; }
    std::vector<uint8_t> GetBytes() const { return {mHandle->begin(), mHandle->begin() + mSize}; }

private:
    XSharedHandle mHandle;
    uint32_t mSize;
};
