#pragma once

#include <cstdint>
#include <span>

/// A range of command numbers, both ends included.
struct BuiltCommandRange {
    uint32_t first;
    uint32_t last;
};

/// The commands whose handler does its work, sorted and disjoint. Every other
/// number is disabled in the menus and refused with a beep when run, so that
/// nothing looks as if it ran. A subsystem that builds a handler adds its
/// numbers here.
std::span<const BuiltCommandRange> GetBuiltCommandTable();

/// Whether the command's handler is built; ask with the folded number (an alias
/// stands for its base command).
bool IsCommandBuilt(uint32_t command);
