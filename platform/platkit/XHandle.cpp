/*
 * Keeps each block as a heap record of bytes and a lock count, which the caller gives back through
 * XDisposeHandle.
 */
#include "platkit/XHandle.h"

#include <new>
#include <vector>

struct XHandleBlock {
    std::vector<unsigned char> bytes;
    int locks{0};
};

XHandle XNewHandle(size_t size) {
    auto* handle = new (std::nothrow) XHandleBlock;
    if (!handle) return nullptr;
    try {
        // The allocation may throw; the catch turns that into the null result callers test for.
        handle->bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void XDisposeHandle(XHandle handle) {
    delete handle;
}

void* XHLock(XHandle handle) {
    if (!handle) return nullptr;
    ++handle->locks;
    // An empty block answers null too, yet its lock was counted.
    return handle->bytes.empty() ? nullptr : handle->bytes.data();
}

void XHUnlock(XHandle handle) {
    if (handle && handle->locks > 0) --handle->locks;
}

size_t XGetHandleSize(XHandle handle) {
    return handle ? handle->bytes.size() : 0;
}

XHandle XHandToHand(XHandle handle) {
    if (!handle) return nullptr;
    XHandle copy = XNewHandle(handle->bytes.size());
    if (copy) copy->bytes = handle->bytes;
    return copy;
}
