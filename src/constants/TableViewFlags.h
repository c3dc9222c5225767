#pragma once

#include <cstdint>

/// Layout flags of table view that its properties set beside those the
/// layout itself names (OVLayout::LayoutFlag).
namespace TableViewFlags {
/// Lines between the rows and between the columns.
constexpr uint64_t kHorizontalGrid = 0x10000;
constexpr uint64_t kVerticalGrid = 0x20000;
/// The header and footer parts show above and below the rows.
constexpr uint64_t kHeaderPart = 0x40000;
constexpr uint64_t kFooterPart = 0x80000;
} // namespace TableViewFlags
