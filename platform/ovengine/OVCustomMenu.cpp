/*
 * Stores custom menus and menu sets as versioned binary records at KProfile below their catalog
 * members. Open hands Read to OpenMemberAndRead and Commit hands Write to CommitMemberWithWrite,
 * so both classes are working copies that reach the file only on Commit. Records hold bare values
 * without field marks, so writer and reader must keep the same order. A set stores just menu keys;
 * LoadMenus turns them into menu objects and must run after Open or SetMenuKeys, before the menu
 * lists are asked for. The command defaults are one table for the whole process, apart from any
 * file.
 */
#include "ovengine/OVCustomMenu.h"

#include "dbcore/DBFile.h"
#include "dbcore/KTPosition.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/NodeRecord.h"

#include <algorithm>

namespace Quarn {

namespace {

// Read refuses any other number than this one, so a change to the order or width of the stored
// values needs a new version and a Read that still knows the old one.
constexpr uint8_t kMenuRecordVersion = 1;
constexpr uint8_t kMenuSetRecordVersion = 1;
// The least bytes an item takes in a record: its fixed numbers, two empty
// texts and three empty keys.
constexpr size_t kLeastItemBytes = 4 + 4 + 2 + 2 + 4 + 4 + 4 + 2 + 2 + 1 + 1 + 1;

// The map is built on the first call, so it exists for the first registration whatever order
// static objects are set up in.
std::map<uint32_t, OVCustomMenu::CommandDefaults>& Defaults() {
    static std::map<uint32_t, OVCustomMenu::CommandDefaults> defaults;
    return defaults;
}

// GetItem must take the values in exactly this order and width: with no marks between them, one
// value more or less would shift the rest of the item and the items after it.
void PutItem(NodeRecordWriter& record, const CustomMenuItem& item) {
    SwapOStream& out = record.Stream();
    out.Put(item.flags);
    out.Put(item.command);
    out.Put(item.action.GetStepID());
    out.Put(item.action.GetStepValue());
    out.Put(item.action.GetFlags());
    out.Put(item.name);
    out.Put(item.install);
    out.Put(item.shortcut.key);
    out.Put(item.shortcut.modifiers);
    record.PutKey(item.action.GetKey());
    record.PutKey(item.action.GetDataKey());
    record.PutKey(item.submenuKey);
}

// The reads are not tested one by one: a failure stays set on the stream, so the one IsGood at the
// end covers them all. On false the item is partly filled and must be dropped.
bool GetItem(NodeRecordReader& reader, CustomMenuItem& item) {
    SwapIStream& in = reader.Stream();
    int16_t step = 0;
    uint16_t value = 0;
    uint32_t flags = 0;
    KTKey<13> target;
    KTKey<5> data;
    in.Get(item.flags);
    in.Get(item.command);
    in.Get(step);
    in.Get(value);
    in.Get(flags);
    in.Get(item.name);
    in.Get(item.install);
    in.Get(item.shortcut.key);
    in.Get(item.shortcut.modifiers);
    // The key type sets the longest content taken: 13 bytes for the target, 5 for the data key, 9
    // for the submenu. A longer one fails the reader.
    reader.GetKey(target);
    reader.GetKey(data);
    reader.GetKey(item.submenuKey);
    item.action = ScriptStep(step);
    item.action.SetStepValue(value);
    item.action.SetFlags(flags);
    item.action.SetKey(target);
    item.action.SetDataKey(data);
    // Comes after the setters, so that a step just read from the file counts as unchanged.
    item.action.SetDirty(false);
    return reader.IsGood();
}

// The length byte and the content together, as a map key: a key with 3 bytes of content gives 4
// bytes here.
std::string KeyBytes(const KTAbstractKey& key) {
    return std::string(reinterpret_cast<const char*>(key.GetBytes()), key.GetLength() + 1);
}

} // namespace

bool CustomMenuItem::operator==(const CustomMenuItem& other) const {
    return flags == other.flags && command == other.command && action.GetStepID() == other.action.GetStepID() &&
           action.GetKey() == other.action.GetKey() && name == other.name && install == other.install &&
           shortcut == other.shortcut && submenuKey == other.submenuKey;
}

OVCustomMenu::OVCustomMenu(OVCustomMenuCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

// The working copy is reset only once the catalog has made the member; on an error it keeps what
// it held. It is then marked dirty, because no definition record has been written yet.
DBError OVCustomMenu::Create(const unistring& name) {
    DBError error = DBCatalogMember::Create(name);
    if (!error.IsError()) {
        mDef = {};
        mTitle.clear();
        mInstall.clear();
        mItems.Items().clear();
        SetDirty(true);
    }
    return error;
}

DBError OVCustomMenu::Open() {
    const DBError error = OpenMemberAndRead(*this, [this](KTPosition& member) { return Read(member); });
    // Read adds items one at a time, so a damaged third item would otherwise leave the first two
    // behind.
    if (error.IsError()) mItems.Items().clear();
    return error;
}

// Everything is reset first, so nothing of an earlier Open shows through. A member without a
// record is no error: it opens as a menu without items and with the default flags 0x08, 0x10 and
// 0x20, together 0x38.
DBError OVCustomMenu::Read(KTPosition& member) {
    mDef = {};
    mTitle.clear();
    mInstall.clear();
    mItems.Items().clear();
    NodeRecordReader reader;
    if (!reader.ReadFrom(member, KProfile)) return DBError();
    SwapIStream& in = reader.Stream();
    uint8_t version = 0;
    in.Get(version);
    in.Get(mDef.flags);
    in.Get(mDef.standardMenuId);
    in.Get(mTitle);
    in.Get(mInstall);
    uint32_t count = 0;
    // An item takes at least 31 bytes (28 of numbers and empty texts, 3 of empty keys); GetCount
    // is given that size along with the highest count.
    in.GetCount(count, kLeastItemBytes, UINT32_MAX);
    if (!reader.IsGood() || version != kMenuRecordVersion) return DBError(DBError::kFileDamaged);
    for (uint32_t i = 0; i < count; ++i) {
        CustomMenuItem item;
        if (!GetItem(reader, item)) return DBError(DBError::kFileDamaged);
        mItems.Add(std::move(item));
    }
    return DBError();
}

DBError OVCustomMenu::Commit() {
    return CommitMemberWithWrite(*this, [this](KTPosition& member) { return Write(member); });
}

DBError OVCustomMenu::Write(KTPosition& member) const {
    NodeRecordWriter record;
    SwapOStream& out = record.Stream();
    out.Put(kMenuRecordVersion);
    out.Put(mDef.flags);
    out.Put(mDef.standardMenuId);
    out.Put(mTitle);
    out.Put(mInstall);
    out.Put(static_cast<uint32_t>(mItems.GetCount()));
    for (const CustomMenuItem& item : mItems.Items())
        PutItem(record, item);
    return record.PutAt(member, KProfile);
}

// The first matching item decides, even if a later one with the same command differs in whether it
// replaces it. Separators and submenus are passed over whatever number their command field holds.
bool OVCustomMenu::DoesCommandExist(uint32_t command, bool& replaced) const {
    replaced = false;
    for (const CustomMenuItem& item : mItems.Items()) {
        if (item.IsSeparator() || item.IsSubmenu() || item.command != command) continue;
        replaced = item.Replaces();
        return true;
    }
    return false;
}

void OVCustomMenu::RegisterCommandDefaults(uint32_t command, const CommandDefaults& defaults) {
    // A second registration of a command takes the place of the first.
    Defaults()[command] = defaults;
}

bool OVCustomMenu::GetCommandDefaults(uint32_t command, CommandDefaults* defaults) {
    const auto it = Defaults().find(command);
    if (it == Defaults().end()) return false;
    // A null pointer asks only whether the command is registered, as HasCommandDefaults does.
    if (defaults) *defaults = it->second;
    return true;
}

void OVCustomMenu::ClearCommandDefaults() {
    Defaults().clear();
}

OVCustomMenuSet::OVCustomMenuSet(OVCustomMenuSetCatalog& catalog, const KTAbstractKey& key)
    : DBCatalogMember(catalog, key) {}

DBError OVCustomMenuSet::Create(const unistring& name) {
    DBError error = DBCatalogMember::Create(name);
    if (!error.IsError()) {
        mMenuKeys.clear();
        SetDirty(true);
    }
    return error;
}

DBError OVCustomMenuSet::Open() {
    const DBError error = OpenMemberAndRead(*this, [this](KTPosition& member) { return Read(member); });
    if (error.IsError()) mMenuKeys.clear();
    return error;
}

// A member without a record opens as an empty set. The order of the stored keys is the order of
// the bar.
DBError OVCustomMenuSet::Read(KTPosition& member) {
    mMenuKeys.clear();
    NodeRecordReader reader;
    if (!reader.ReadFrom(member, KProfile)) return DBError();
    uint8_t version = 0;
    uint32_t count = 0;
    reader.Stream().Get(version);
    // The least size is 1, since an empty key is stored as its length byte alone.
    reader.Stream().GetCount(count, 1, UINT32_MAX);
    if (!reader.IsGood() || version != kMenuSetRecordVersion) return DBError(DBError::kFileDamaged);
    for (uint32_t i = 0; i < count; ++i) {
        KTSerialKey<9> key;
        if (!reader.GetKey(key)) return DBError(DBError::kFileDamaged);
        mMenuKeys.push_back(key);
    }
    return DBError();
}

DBError OVCustomMenuSet::Commit() {
    return CommitMemberWithWrite(*this, [this](KTPosition& member) { return Write(member); });
}

DBError OVCustomMenuSet::Write(KTPosition& member) const {
    NodeRecordWriter record;
    record.Stream().Put(kMenuSetRecordVersion);
    record.Stream().Put(static_cast<uint32_t>(mMenuKeys.size()));
    for (const KTSerialKey<9>& key : mMenuKeys)
        record.PutKey(key);
    return record.PutAt(member, KProfile);
}

// Rebuilds both lists from mMenuKeys. Each key gets one object, held in `loaded`, so a menu used
// in several places is shared and submenus that open each other do not loop for ever.
void OVCustomMenuSet::LoadMenus(OVCustomMenuCatalog& catalog) {
    mMenus.clear();
    mSubmenus.clear();
    std::map<std::string, std::shared_ptr<OVCustomMenu>> loaded;
    auto load = [&](const KTSerialKey<9>& key) {
        const std::string bytes = KeyBytes(key);
        if (auto it = loaded.find(bytes); it != loaded.end()) return it->second;
        auto menu = std::make_shared<OVCustomMenu>(catalog, key);
        // A menu that cannot be read counts as one that is not there.
        if (menu->Exists() && menu->Open().IsError()) menu->SetKey(KUnknown);
        // Filed under the key asked for, even when the menu's own key has just become KUnknown. A
        // damaged menu is thus tried once, and FindMenu does not find it by its old key.
        loaded.emplace(bytes, menu);
        return menu;
    };
    for (const KTSerialKey<9>& key : mMenuKeys)
        mMenus.push_back(load(key));
    // The submenus, breadth first, each once however many items open it.
    std::vector<std::shared_ptr<OVCustomMenu>> pending(mMenus.begin(), mMenus.end());
    // `pending` grows while it is walked, hence the index. If bar menu A opens B and C, and B
    // opens D and A, it runs A, B, C, D and mSubmenus gets B, C, D. Growing it moves only the
    // pointers, so the item list being walked stays where it is.
    for (size_t i = 0; i < pending.size(); ++i) {
        for (const CustomMenuItem& item : pending[i]->GetItemList().Items()) {
            if (!item.IsSubmenu()) continue;
            const std::string bytes = KeyBytes(item.submenuKey);
            // Must be asked before `load`, which enters the key and would make every submenu look
            // seen.
            const bool seen = loaded.contains(bytes);
            std::shared_ptr<OVCustomMenu> submenu = load(item.submenuKey);
            if (seen) continue;
            mSubmenus.push_back(submenu);
            pending.push_back(submenu);
        }
    }
}

int OVCustomMenuSet::GetMenuIndex(const KTAbstractKey& menuKey) const {
    for (size_t i = 0; i < mSubmenus.size(); ++i)
        if (mSubmenus[i]->GetKey() == menuKey) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<OVCustomMenu> OVCustomMenuSet::FindMenu(const KTAbstractKey& menuKey) const {
    for (const auto* list : {&mMenus, &mSubmenus})
        for (const auto& menu : *list)
            if (menu->GetKey() == menuKey) return menu;
    return nullptr;
}

// The catalogs report their changes to the file user as its own catalogs do,
// so that the program hears when menus are edited.
template <typename Catalog> void Attach(Catalog& catalog, OVFileUser& fileUser) {
    catalog.SetFileUser(&fileUser);
    // The callback holds the file user by reference, so the file user must outlive the catalog.
    catalog.SetChangeCallback([&fileUser](const KTAbstractKey& catalogKey, const KTAbstractKey& memberKey) {
        fileUser.OnCatalogChange(catalogKey, memberKey);
    });
}

OVCustomMenuCatalog::OVCustomMenuCatalog(OVFileUser& fileUser) : DBCatalog(*fileUser.GetMainFile(), KCustomMenuDefs) {
    Attach(*this, fileUser);
}

OVCustomMenuSetCatalog::OVCustomMenuSetCatalog(OVFileUser& fileUser) : DBCatalog(*fileUser.GetMainFile(), KMenuSetDefs) {
    Attach(*this, fileUser);
}

// Should several members carry the flag, the first in list order wins.
KTSerialKey<9> OVCustomMenuSetCatalog::GetDefaultMenuSetKey() const {
    for (const KTSerialKey<9>& key : GetOrder(KList))
        if (GetMemberFlags(key) & kDefaultMenuSet) return key;
    return KTSerialKey<9>();
}

// A missing member is refused before any flag changes. Going from old to new default, flags 0x101
// and 0x001 become 0x001 and 0x101; with KUnknown no member matches, so the flag is taken from
// all.
DBError OVCustomMenuSetCatalog::SetDefaultMenuSetKey(const KTAbstractKey& key) {
    if (!(key == KUnknown) && !MemberExists(key)) return DBError(DBError::kDataMissing);
    for (const KTSerialKey<9>& member : GetOrder(KList)) {
        const uint64_t flags = GetMemberFlags(member);
        const uint64_t wanted = member == key ? flags | kDefaultMenuSet : flags & ~kDefaultMenuSet;
        if (wanted == flags) continue;
        if (DBError error = SetMemberFlags(member, wanted); error.IsError()) return error;
    }
    return DBError();
}

} // namespace Quarn
