/*
 * Wraps a byte vector in a reference-counted object, so everyone holding the same buffer sees
 * changes made through any holder.
 */
#pragma once

#include "basekit/RefCountedObj.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {

/// A block of bytes that engine objects hand around by reference.
class ByteBuffer : public RefCountedObj {
public:
    ByteBuffer() = default;
    ByteBuffer(const void* data, size_t n)
        : mBytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n) {}

    const uint8_t* GetData() const { return mBytes.data(); }
    uint8_t* GetData() { return mBytes.data(); }
    size_t GetSize() const { return mBytes.size(); }
    // Growing fills the new bytes with zero and may move the storage, so fetch GetData again
    // afterwards.
    void SetSize(size_t n) { mBytes.resize(n); }
    // The source must lie outside this buffer, since a vector cannot insert its own range.
    void Append(const void* data, size_t n) {
        mBytes.insert(mBytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    }
    std::vector<uint8_t>& Bytes() { return mBytes; }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

} // namespace Quarn
