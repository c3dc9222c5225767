#include "viewkit/ImageCacheEntry.h"

#include <unordered_map>

namespace {

// Entries are not held here: a shared picture lives as long as a view uses it.
std::unordered_map<std::u16string, ImageCacheEntry*>& SharedEntries() {
    static std::unordered_map<std::u16string, ImageCacheEntry*> entries;
    return entries;
}

} // namespace

ImageCacheEntry::~ImageCacheEntry() {
    if (mKey.empty()) return;
    auto& entries = SharedEntries();
    const auto it = entries.find(mKey);
    if (it != entries.end() && it->second == this) entries.erase(it);
}

ImageCacheEntry* ImageCacheEntry::FindShared(const Quarn::unistring& key) {
    const auto& entries = SharedEntries();
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : it->second;
}

void ImageCacheEntry::ShareUnder(const Quarn::unistring& key) {
    if (key.empty() || !mKey.empty() || FindShared(key)) return;
    mKey = key;
    SharedEntries().emplace(key, this);
}
