#pragma once

#include <cstdint>
#include <vector>

/// The process-wide registry of text views, keyed by the id of the top-most
/// view of the tree they lie in, so that a window's text views can be told when
/// their tree stops or starts being the active one.
namespace TextViewRegistry {
void Add(uint64_t topViewID, uint64_t textViewID);
/// Drops every entry of the tree.
void RemoveEntries(uint64_t topViewID);
std::vector<uint64_t> GetTextViews(uint64_t topViewID);
} // namespace TextViewRegistry
