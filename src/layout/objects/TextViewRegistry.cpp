#include "layout/objects/TextViewRegistry.h"

#include <map>

namespace {
std::multimap<uint64_t, uint64_t>& Entries() {
    static std::multimap<uint64_t, uint64_t> entries;
    return entries;
}
} // namespace

void TextViewRegistry::Add(uint64_t topViewID, uint64_t textViewID) {
    Entries().emplace(topViewID, textViewID);
}

void TextViewRegistry::RemoveEntries(uint64_t topViewID) {
    Entries().erase(topViewID);
}

std::vector<uint64_t> TextViewRegistry::GetTextViews(uint64_t topViewID) {
    std::vector<uint64_t> views;
    auto [first, last] = Entries().equal_range(topViewID);
    for (auto it = first; it != last; ++it)
        views.push_back(it->second);
    return views;
}
