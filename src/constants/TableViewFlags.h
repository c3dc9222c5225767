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
/// A click on a column's header sorts by its field.
constexpr uint64_t kSortByHeaderClick = 0x20000000;
/// The column headers offer their menus.
constexpr uint64_t kColumnMenus = 0x40000000;
/// What a new layout allows of its table view.
constexpr uint64_t kNewLayoutDefaults = kSortByHeaderClick | kColumnMenus;
} // namespace TableViewFlags
