/*
 * Reads and writes what a theme keeps below its member node, and walks the stored layouts to find
 * which theme they use. Duplicate, SaveStyles and SetPreviewPicture chain their steps on one error
 * inside a transaction and commit when no step has failed. GetStyles can fall back on a layout's
 * copy of the styles, and Duplicate relies on this to give the new theme styles of its own.
 */
#include "ovengine/OVTheme.h"

#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"

namespace Quarn {

DBError OVTheme::MakeCustom() {
    if (IsCustom()) return DBError();
    // Passes the old flags with the new one added, so that the others stay set.
    return GetParentCatalog().SetMemberFlags(GetKey(), GetMemberFlags() | kCustomTheme);
}

DBError OVTheme::Duplicate(const OVTheme& source, const unistring& name) {
    ThemeDef styles;
    // The source's styles are read before the transaction begins, so a failed read returns with
    // nothing begun or copied.
    if (DBError error = source.GetStyles(styles); error.IsError()) return error;
    KTTransaction transaction(GetParentCatalog().GetFile());
    DBError error = transaction.GetError();
    if (!error.IsError()) error = DBCatalogMember::Duplicate(source, name);
    // A theme that keeps no styles of its own takes its layouts' with it.
    if (!error.IsError() && !styles.IsEmpty()) {
        KTPosition member;
        error = member.SetAnchor(GetParentCatalog().GetFile(), CatalogMemberPath(*this));
        if (!error.IsError()) error = styles.Write(member);
    }
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

DBError OVTheme::GetOwnStyles(ThemeDef& styles) const {
    if (!Exists()) return DBError(DBError::kDataMissing);
    KTPosition member;
    DBError error = member.SetAnchor(GetParentCatalog().GetFile(), CatalogMemberPath(*this));
    return error.IsError() ? error : styles.Read(member);
}

DBError OVTheme::GetStyles(ThemeDef& styles) const {
    if (!Exists()) return DBError(DBError::kDataMissing);
    KTPosition member;
    DBError error = member.SetAnchor(GetParentCatalog().GetFile(), CatalogMemberPath(*this));
    if (!error.IsError()) error = styles.Read(member);
    // An error ends the search; a member that reads without error but holds no styles goes on to
    // the layouts.
    if (error.IsError() || !styles.IsEmpty()) return error;
    auto* file = dynamic_cast<OVFileUser*>(GetFileUser());
    // Success with empty styles: without an OVFileUser there is no layout catalog to ask.
    if (!file) return DBError();
    OVLayoutCatalog& layouts = file->GetLayoutCatalog();
    for (const KTSerialKey<9>& layoutKey : layouts.GetOrder(KList)) {
        OVLayout layout(layouts, layoutKey);
        KTPosition stored;
        KTSerialKey<9> themeKey;
        // A layout whose place or theme key cannot be read is passed over, so it does not stop the
        // search. The first match in list order decides, even when reading its styles then fails.
        if (stored.SetAnchor(layouts.GetFile(), CatalogMemberPath(layout)).IsError() ||
            ReadLayoutThemeKey(stored, themeKey).IsError() || !(themeKey == GetKey()))
            continue;
        return ThemeDef::ReadLayoutTheme(layout, styles);
    }
    return DBError();
}

DBError OVTheme::SaveStyles(const ThemeDef& styles) {
    KTTransaction transaction(GetParentCatalog().GetFile());
    DBError error = transaction.GetError();
    KTPosition member;
    if (!error.IsError()) error = member.SetAnchor(GetParentCatalog().GetFile(), CatalogMemberPath(*this));
    if (!error.IsError()) error = styles.Write(member);
    // Styles and count are committed together. A theme with no stored count reads as 0, so its
    // first save writes 1.
    if (!error.IsError()) error = member.PutSwapped(KVersion, uint64_t(GetModCount() + 1));
    if (!error.IsError()) error = transaction.Commit();
    // Reported after the commit, so that a failed save announces no change.
    if (!error.IsError()) GetParentCatalog().NoteChange(GetKey());
    return error;
}

uint64_t OVTheme::GetModCount() const {
    KTPosition member;
    if (member.SetAnchor(GetParentCatalog().GetFile(), CatalogMemberPath(*this)).IsError()) return 0;
    uint64_t count = 0;
    return member.GetSwapped(KVersion, count) ? count : 0;
}

DBError OVTheme::SetPreviewPicture(const std::vector<uint8_t>& bytes, QuadChar type) {
    // The limit counts the picture without its 4 type bytes, so a record is at most 4,194,308
    // bytes and its size fits the 32-bit cast below.
    if (bytes.empty() || bytes.size() > kMaxPreviewBytes) return DBError(DBError::kInvalidRequest);
    std::vector<uint8_t> record(type.Bytes(), type.Bytes() + 4);
    record.insert(record.end(), bytes.begin(), bytes.end());
    KTTransaction transaction(GetParentCatalog().GetFile());
    DBError error = transaction.GetError();
    KTPosition member;
    if (!error.IsError()) error = member.SetAnchor(GetParentCatalog().GetFile(), CatalogMemberPath(*this));
    if (!error.IsError()) error = member.Put(KThumbNails, record.data(), uint32_t(record.size()));
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

bool OVTheme::GetPreviewPicture(std::vector<uint8_t>& bytes, QuadChar& type) const {
    KTPosition member;
    if (member.SetAnchor(GetParentCatalog().GetFile(), CatalogMemberPath(*this)).IsError()) return false;
    std::vector<uint8_t> record;
    // A record of 4 bytes or fewer has a type at most and no picture. The outputs are untouched
    // whenever this method returns false.
    if (member.Get(KThumbNails, record) == 0 || record.size() <= 4) return false;
    type = QuadChar::FromBytes(reinterpret_cast<const char*>(record.data()));
    bytes.assign(record.begin() + 4, record.end());
    return true;
}

std::set<unistring> GetThemeDisplayNames(const OVThemeCatalog& catalog) {
    std::set<unistring> names;
    for (const KTSerialKey<9>& key : catalog.GetOrder(KList))
        names.insert(catalog.GetMemberName(key));
    return names;
}

namespace {

/// Calls back with each stored layout that is not a folder entry and its theme key.
template <typename Visit> void ForEachLayoutTheme(OVLayoutCatalog& layouts, Visit visit) {
    for (const KTSerialKey<9>& layoutKey : layouts.GetOrder(KList)) {
        if (layouts.GetMemberFlags(layoutKey) & (DBCatalog::kFolderBegin | DBCatalog::kFolderEnd)) continue;
        OVLayout layout(layouts, layoutKey);
        KTPosition member;
        KTSerialKey<9> themeKey;
        if (member.SetAnchor(layouts.GetFile(), CatalogMemberPath(layout)).IsError() ||
            ReadLayoutThemeKey(member, themeKey).IsError() || themeKey == KUnknown)
            continue;
        // The visitor returns false to end the walk; IsThemeInUse does so at its first match,
        // while CountThemeUsage goes through to the end.
        if (!visit(layoutKey, themeKey)) return;
    }
}

} // namespace

// `layoutName` keeps its old value when no layout matches.
bool IsThemeInUse(OVLayoutCatalog& layouts, const KTAbstractKey& themeKey, unistring& layoutName) {
    bool used = false;
    ForEachLayoutTheme(layouts, [&](const KTSerialKey<9>& layoutKey, const KTSerialKey<9>& key) {
        if (!(key == themeKey)) return true;
        layoutName = layouts.GetMemberName(layoutKey);
        used = true;
        return false;
    });
    return used;
}

// Adds to what the map already holds, so a fresh count needs an empty map. A theme that no layout
// uses gets no entry.
void CountThemeUsage(OVLayoutCatalog& layouts, std::map<KTSerialKey<9>, int32_t>& counts) {
    ForEachLayoutTheme(layouts, [&](const KTSerialKey<9>&, const KTSerialKey<9>& key) {
        ++counts[key];
        return true;
    });
}

} // namespace Quarn
