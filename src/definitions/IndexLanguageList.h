#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XMenu;

namespace Quarn {
class DBFileUser;
}

/// One language of the list: the text shown ("-" for a separator), the ICU
/// locale name the engine collates in, and the entry's position.
struct IndexLanguageEntry {
    Quarn::unistring text;
    std::string locale;
    /// From 1, counting the list's entries, separators included: the item
    /// number of the pop-up built from the list.
    uint16_t position{0};
};

/// The languages a field's index or a sort may use, read from text list 136,
/// with the pop-up that offers them. The owner sets the selected language
/// from the field and reads it back when it saves.
///
/// Positions number the entries as the pop-up numbers its items. Counting
/// the texts of the list instead would shift every entry after one the file
/// cannot use, and an owner handing an item number back would store the
/// language below the one chosen.
class IndexLanguageList {
public:
    static constexpr int32_t kLanguageList = 136;
    static constexpr int32_t kMenuId = 10046;
    /// Commands of the pop-up's items: kFirstCommand + position - 1, the
    /// positions beyond 256 all on kLastCommand.
    static constexpr uint32_t kFirstCommand = 0xA800;
    static constexpr uint32_t kLastCommand = 0xA8FF;
    static constexpr uint16_t kNoPosition = 0xFFFF;
    /// The language an entry of no match falls back to.
    static constexpr const char* kDefaultLanguage = "en";
    /// The Unicode order, which only files that can keep it offer.
    static constexpr const char* kRestrictedLanguage = "root";

    IndexLanguageList();
    ~IndexLanguageList();
    IndexLanguageList(const IndexLanguageList&) = delete;
    IndexLanguageList& operator=(const IndexLanguageList&) = delete;

    /// The entries for the file: a hosted file cannot keep the Unicode order.
    void Load(Quarn::DBFileUser& fileUser);
    /// The entries, with the Unicode order or without it.
    void Load(bool restrictedAllowed);
    const std::vector<IndexLanguageEntry>& GetEntries() const { return mEntries; }

    const std::string& GetSelectedLanguage() const { return mSelected; }
    void SetSelectedLanguage(const std::string& locale) { mSelected = locale; }

    /// The pop-up's menu, built at the first call and kept after it (later
    /// calls report no position). selected: the position to show, that of the
    /// selected language, else the default language's, else 1; left as it is
    /// when nothing is reported.
    XMenu& BuildMenu(uint16_t& selected);
    /// The position of the selected language; kNoPosition when no entry has it.
    uint16_t GetSelectedIndex() const;
    /// Selects the language at the position; a position no entry has changes nothing.
    void SelectByIndex(uint16_t position);
    /// Appends every entry's text, separators included, and reports the
    /// selected language's position (left as it is when no entry has it).
    void CollectNames(std::vector<Quarn::unistring>& names, uint16_t& position) const;

private:
    std::string mSelected{kDefaultLanguage};
    std::unique_ptr<XMenu> mMenu;
    std::vector<IndexLanguageEntry> mEntries;
};
