/*
 * Turns a resource text list into numbered language entries, offers them as a pop-up menu and
 * converts between an entry's position and its locale name. Load has to run before the first
 * BuildMenu, which builds its menu once from the entries it finds. The selected locale is kept
 * apart from the entries, so it survives a new Load and may name a language that none of them has.
 */
#include "definitions/IndexLanguageList.h"

#include "constants/SharedConstants.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBResource.h"
#include "platkit/XMenu.h"

#include <optional>

namespace {

bool IsSeparator(const IndexLanguageEntry& entry) {
    return entry.text == SharedConstants::kSeparatorName;
}

} // namespace

IndexLanguageList::IndexLanguageList() = default;
IndexLanguageList::~IndexLanguageList() = default;

void IndexLanguageList::Load(Quarn::DBFileUser& fileUser) {
    // A hosted file reports no version of its own here, so none keeps the Unicode order.
    Load(!fileUser.IsRemote());
}

void IndexLanguageList::Load(bool restrictedAllowed) {
    mEntries.clear();
    // Ids run from 1 without gaps: the first empty text ends the list, and texts after a hole are
    // not read.
    for (int32_t id = 1;; ++id) {
        const Quarn::unistring text = Quarn::DBResource::GetResourceString(kLanguageList, id);
        if (text.empty()) break;
        IndexLanguageEntry entry;
        // The locale stands before the bar: "sv|Swedish" gives locale sv and text Swedish, while a
        // text without a bar leaves the locale empty.
        const size_t bar = text.find(u'|');
        if (bar == Quarn::unistring::npos) {
            entry.text = text;
        } else {
            entry.text = text.substr(bar + 1);
            entry.locale = Quarn::ToUTF8(text.substr(0, bar));
        }
        if (entry.locale == kRestrictedLanguage && !restrictedAllowed) continue;
        // Counted from the entries kept: if text 3 is skipped, text 4 gets position 3.
        entry.position = static_cast<uint16_t>(mEntries.size() + 1);
        mEntries.push_back(std::move(entry));
    }
}

XMenu& IndexLanguageList::BuildMenu(uint16_t& selected) {
    if (mMenu) return *mMenu;
    mMenu = std::make_unique<XMenu>(kMenuId);
    if (mEntries.empty()) return *mMenu;
    uint16_t fallback = 1;
    std::optional<uint16_t> match;
    for (const IndexLanguageEntry& entry : mEntries) {
        if (IsSeparator(entry)) {
            mMenu->AppendSeparator();
            continue;
        }
        // Position 1 gives 0xA800 and 256 gives 0xA8FF; the clamp keeps later ones from leaving
        // the range.
        const uint32_t command = entry.position > kLastCommand - kFirstCommand + 1
                                     ? kLastCommand
                                     : kFirstCommand + entry.position - 1;
        mMenu->AppendItem(command, entry.text);
        if (entry.locale == mSelected)
            match = entry.position;
        else if (entry.locale == kDefaultLanguage)
            fallback = entry.position;
    }
    selected = match.value_or(fallback);
    return *mMenu;
}

uint16_t IndexLanguageList::GetSelectedIndex() const {
    // An entry without a bar has an empty locale, so the separator test keeps an empty selection
    // from matching a separator.
    for (const IndexLanguageEntry& entry : mEntries)
        if (!IsSeparator(entry) && entry.locale == mSelected) return entry.position;
    return kNoPosition;
}

void IndexLanguageList::SelectByIndex(uint16_t position) {
    for (const IndexLanguageEntry& entry : mEntries)
        if (entry.position == position && !IsSeparator(entry)) {
            mSelected = entry.locale;
            return;
        }
}

void IndexLanguageList::CollectNames(std::vector<Quarn::unistring>& names, uint16_t& position) const {
    for (const IndexLanguageEntry& entry : mEntries) {
        names.push_back(entry.text);
        if (!IsSeparator(entry) && entry.locale == mSelected) position = entry.position;
    }
}
