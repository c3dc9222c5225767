#pragma once

#include <cstdint>
#include <cstring>

namespace Quarn {

/// The way bytes of a node pass between the key tree and a caller: a read
/// hands the node's data to the proxy, a put stores the proxy's data.
class BlobProxy {
public:
    virtual ~BlobProxy() = default;

    /// False for a proxy that takes nothing, so that a move leaves the data unread.
    virtual bool TakesData() const { return true; }
    /// Receives a node's data; the proxy keeps what it has room for.
    virtual void SetData(const uint8_t* data, uint32_t size) = 0;
    /// The bytes that a put stores; none for a node without data.
    virtual const uint8_t* GetData() const = 0;
    virtual uint32_t GetSize() const = 0;
};

/// Takes nothing and holds nothing: moves without reading, puts nodes without data.
class NullBlobProxy final : public BlobProxy {
public:
    bool TakesData() const override { return false; }
    void SetData(const uint8_t*, uint32_t) override {}
    const uint8_t* GetData() const override { return nullptr; }
    uint32_t GetSize() const override { return 0; }
};

/// A caller's buffer of a fixed width that receives a node's data.
class BufferBlobProxy final : public BlobProxy {
public:
    BufferBlobProxy(void* buffer, uint32_t width) : mBuffer(static_cast<uint8_t*>(buffer)), mWidth(width) {}

    void SetData(const uint8_t* data, uint32_t size) override {
        uint32_t kept = size < mWidth ? size : mWidth;
        if (kept) std::memcpy(mBuffer, data, kept);
        mFullSize = size;
    }
    const uint8_t* GetData() const override { return mBuffer; }
    /// The bytes held: at most the width.
    uint32_t GetSize() const override { return mFullSize < mWidth ? mFullSize : mWidth; }
    /// The size of the data last received, which may exceed the width.
    uint32_t GetFullSize() const { return mFullSize; }

private:
    uint8_t* mBuffer;
    uint32_t mWidth;
    uint32_t mFullSize{0};
};

} // namespace Quarn
