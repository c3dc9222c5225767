/*
 * Serves global memory from heap records, using each record's address as its handle. GlobalAlloc
 * enters the record in a live set and GlobalFree takes it out. The calls on a handle hold one
 * mutex from the lookup to their last access, so another thread cannot free the block in between.
 */
#include "win/WinMemory.h"

#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    int locks{0};
};

std::mutex& BlocksLock() {
    static std::mutex lock;
    return lock;
}

// Live blocks, so that a dead or foreign handle is refused instead of followed.
std::unordered_set<Block*>& LiveBlocks() {
    static std::unordered_set<Block*> blocks;
    return blocks;
}

// The caller must hold BlocksLock. The cast address is only looked up here, not followed.
Block* Live(HGLOBAL handle) {
    auto* block = reinterpret_cast<Block*>(handle);
    return LiveBlocks().count(block) ? block : nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
    auto* block = new (std::nothrow) Block;
    if (!block) return nullptr;
    try {
        // The vector can throw although the record itself came from a nothrow new.
        block->bytes.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    std::lock_guard guard(BlocksLock());
    LiveBlocks().insert(block);
    return reinterpret_cast<HGLOBAL>(block);
}

void* GlobalLock(HGLOBAL handle) {
    std::lock_guard guard(BlocksLock());
    Block* block = Live(handle);
    if (!block) return nullptr;
    ++block->locks;
    // A zero-sized block still has an address.
    static unsigned char empty;
    return block->bytes.empty() ? &empty : block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    std::lock_guard guard(BlocksLock());
    Block* block = Live(handle);
    if (!block || block->locks == 0) return FALSE;
    // After two locks, the first unlock answers TRUE and the second FALSE.
    return --block->locks > 0;
}

size_t GlobalSize(HGLOBAL handle) {
    std::lock_guard guard(BlocksLock());
    Block* block = Live(handle);
    return block ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    std::lock_guard guard(BlocksLock());
    Block* block = Live(handle);
    if (!block) return handle;
    LiveBlocks().erase(block);
    delete block;
    return nullptr;
}
