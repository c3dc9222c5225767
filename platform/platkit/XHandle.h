#pragma once

// Movable memory handles: a block of bytes reached through its handle, with a
// lock count. A handle survives its block's resizing; the bytes' address is
// stable while the block keeps its size.

#include <cstddef>

struct XHandleBlock;
using XHandle = XHandleBlock*;

/// A zero-filled block; null when it cannot be had.
XHandle XNewHandle(size_t size);
void XDisposeHandle(XHandle handle);
/// The block's bytes (null for no handle or an empty block).
void* XHLock(XHandle handle);
void XHUnlock(XHandle handle);
size_t XGetHandleSize(XHandle handle);
/// A new handle with a copy of the block; null when there is none to copy or no memory.
XHandle XHandToHand(XHandle handle);
