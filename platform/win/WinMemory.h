#pragma once

// Global memory blocks, as the common dialogs and the printing calls hand
// them over. A block is a heap buffer with a lock count; its address is
// stable from GlobalAlloc to GlobalFree.

#include "win/WinUser.h"

#include <cstddef>

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

/// A block of that many bytes (zero-filled: every block here is); null when it
/// cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
/// The block's bytes; null for a dead handle.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
/// The block's size; 0 for a dead handle.
size_t GlobalSize(HGLOBAL block);
/// Null when freed, the handle itself when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
