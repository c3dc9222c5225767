#pragma once

#include <cstdint>
#include <vector>

/// The process-wide registry of text views with deferred work, keyed by the id
/// of the top-most view of the tree they lie in (zero for views outside a
/// window's tree), so that a window's text views are brought up to date when
/// their tree becomes the active one.
namespace TextViewRegistry {
/// Notes the view once under the key.
void Add(uint64_t topViewID, uint64_t textViewID);
/// Drops every entry of the tree.
void RemoveEntries(uint64_t topViewID);
/// The views under the key, in the order they were added.
std::vector<uint64_t> GetTextViews(uint64_t topViewID);
/// The top-most view of the active hierarchy (zero: none); work registered
/// under it is not held back.
void SetActiveHostID(uint64_t topViewID);
uint64_t GetActiveHostID();
} // namespace TextViewRegistry
