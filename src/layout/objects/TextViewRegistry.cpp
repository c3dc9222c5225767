/*
 * Keeps process-wide lists of the text views waiting under each top view id, plus the id of the
 * active host. Everything is held as plain ids, so an entry neither owns its view nor keeps it
 * alive.
 */
#include "layout/objects/TextViewRegistry.h"

#include <algorithm>
#include <map>

namespace {
std::map<uint64_t, std::vector<uint64_t>>& Entries() {
    static std::map<uint64_t, std::vector<uint64_t>> entries;
    return entries;
}
uint64_t gActiveHostID = 0;
} // namespace

void TextViewRegistry::Add(uint64_t topViewID, uint64_t textViewID) {
    std::vector<uint64_t>& views = Entries()[topViewID];
    if (std::find(views.begin(), views.end(), textViewID) == views.end()) views.push_back(textViewID);
}

void TextViewRegistry::RemoveEntries(uint64_t topViewID) {
    Entries().erase(topViewID);
}

// Hands back a copy, so a caller may remove the entries or add new ones while walking it. An
// unknown key creates no entry.
std::vector<uint64_t> TextViewRegistry::GetTextViews(uint64_t topViewID) {
    auto it = Entries().find(topViewID);
    return it == Entries().end() ? std::vector<uint64_t>{} : it->second;
}

void TextViewRegistry::SetActiveHostID(uint64_t topViewID) {
    gActiveHostID = topViewID;
}

uint64_t TextViewRegistry::GetActiveHostID() {
    return gActiveHostID;
}
