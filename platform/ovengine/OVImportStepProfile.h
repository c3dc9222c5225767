#pragma once

#include "dbcore/DBFieldCatalog.h"
#include "ovengine/OVBatchFileProfile.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVScript.h"

#include <algorithm>
#include <vector>

namespace Quarn {

/// How an Import Records step keeps what its import does with a file's
/// columns, beside the source (its path list) and the first-row and worksheet
/// values the step keeps already: the target table occurrence as the step's
/// field, the map as its further fields (one a column, in the columns' order;
/// an empty one takes nothing), the action and the option flags as small
/// values; a target of KNewTable makes a new table at every run. A step that keeps them imports as they say
/// whether or not it shows its dialogs.
namespace ImportStepProfile {

/// Value sub-keys. The flags are kept plus one, so that a step whose options
/// were made before any profile reads as keeping none.
inline constexpr uint16_t kActionValue = 7;
inline constexpr uint16_t kFlagsValue = 8;

struct Stored {
    KTSerialKey<9> tableAliasKey;
    /// Field i takes column i; KUnknown: the column is not imported.
    std::vector<KTSerialKey<9>> map;
    int32_t action{OVImportOptions::kAddRecords};
    uint32_t flags{0};
};

inline bool Has(const ScriptStepOptions& options) {
    return options.GetValue(kFlagsValue) > 0 && !options.field.IsEmpty();
}

/// False (`stored` untouched) when the options keep no profile, or one
/// whose action is none the import knows.
inline bool Read(const ScriptStepOptions& options, Stored& stored) {
    if (!Has(options)) return false;
    const int32_t action = options.GetValue(kActionValue);
    if (action < OVImportOptions::kAddRecords || action > OVImportOptions::kUpdateMatching) return false;
    Stored read;
    read.tableAliasKey = options.field.tableAliasKey;
    read.action = action;
    read.flags = uint32_t(options.GetValue(kFlagsValue) - 1);
    // The first column's field is the step's field, the others follow it.
    read.map.push_back(options.field.fieldKey.GetValue() == uint32_t(-1) ? KTSerialKey<9>(KUnknown)
                                                                          : options.field.fieldKey);
    for (const ScriptStepOptions::FieldRef& ref : options.moreFields)
        read.map.push_back(ref.IsEmpty() ? KTSerialKey<9>(KUnknown) : ref.fieldKey);
    stored = std::move(read);
    return true;
}

inline void Write(const Stored& stored, ScriptStepOptions& options) {
    // A map whose first column takes nothing still names the table: its
    // field is the one no field has.
    const auto ref = [&](const KTSerialKey<9>& key, bool first) {
        ScriptStepOptions::FieldRef made;
        made.tableAliasKey = stored.tableAliasKey;
        if (!(key == KUnknown) && key.GetValue() != 0)
            made.fieldKey = key;
        else if (first)
            made.fieldKey = KTSerialKey<9>(uint32_t(-1));
        return made;
    };
    options.field = ref(stored.map.empty() ? KTSerialKey<9>(KUnknown) : stored.map.front(), true);
    options.moreFields.clear();
    for (size_t i = 1; i < stored.map.size(); ++i)
        options.moreFields.push_back(ref(stored.map[i], false));
    options.values[kActionValue] = stored.action;
    options.values[kFlagsValue] = int32_t(stored.flags) + 1;
}

/// What the options of an import hold, as a step keeps it.
inline Stored From(const OVImportOptions& import) {
    Stored stored;
    stored.tableAliasKey = import.GetTableAliasKey();
    for (const OVImportFieldMapEntry& entry : import.GetFieldMap()) {
        if (stored.map.size() >= size_t(import.GetColumnCount())) break;
        stored.map.push_back(entry.kind == OVImportFieldMapEntry::kDoNotImport ? KTSerialKey<9>(KUnknown)
                                                                                : entry.fieldKey);
    }
    stored.action = import.GetAction();
    stored.flags = import.GetFlags();
    return stored;
}

/// Gives the import the kept map, action and options (a new table maps
/// every column into the field made from it). The map names fields
/// of the kept table: a field that is gone since, or that can take no data,
/// takes nothing, and the columns past the kept map take nothing.
inline void Apply(const Stored& stored, OVImportOptions& import) {
    if (stored.tableAliasKey == OVImportOptions::KNewTable) return;
    import.SetAction(stored.action);
    import.SetFlag(~0u, false);
    import.SetFlag(stored.flags, true);
    import.SetOrderChanged(true);
    DBFieldCatalog* fields = import.GetFieldCatalog();
    std::vector<OVImportFieldMapEntry>& map = import.GetFieldMap();
    std::vector<OVImportFieldMapEntry> made;
    std::vector<KTSerialKey<9>> used;
    for (size_t column = 0; column < size_t(import.GetColumnCount()); ++column) {
        const KTSerialKey<9> key = column < stored.map.size() ? stored.map[column] : KTSerialKey<9>(KUnknown);
        if (fields && !(key == KUnknown) && fields->MemberExists(key) && !import.FieldCannotTakeData(key)) {
            made.push_back({key, OVImportFieldMapEntry::kImport, false});
            used.push_back(key);
            continue;
        }
        made.push_back({KTSerialKey<9>(KUnknown), OVImportFieldMapEntry::kDoNotImport, true});
    }
    // The table's other fields stay listed after the columns, taking nothing.
    for (const OVImportFieldMapEntry& entry : map) {
        if (entry.fieldKey == KUnknown || std::ranges::find(used, entry.fieldKey) != used.end()) continue;
        made.push_back({entry.fieldKey, OVImportFieldMapEntry::kDoNotImport, import.FieldCannotTakeData(entry.fieldKey)});
    }
    map = std::move(made);
}

} // namespace ImportStepProfile

/// How an Import Records step keeps a folder as its source: the folder as
/// its path list, and whether the folders inside it are read, whether it
/// takes text files and whether pictures are kept as references as values.
namespace FolderStepSource {

/// Value sub-keys: the source is a folder (3).
inline constexpr uint16_t kSourceValue = 1;
inline constexpr int32_t kFolderSource = 3;
inline constexpr uint16_t kEnclosedValue = 10;
inline constexpr uint16_t kTextValue = 11;
inline constexpr uint16_t kReferenceValue = 12;

inline bool Has(const ScriptStepOptions& options) {
    return options.GetValue(kSourceValue) == kFolderSource;
}

/// The folder stays in the user-entry form; whoever runs the step finds it.
inline bool Read(const ScriptStepOptions& options, OVBatchFileProfile& profile, unistring& folder) {
    if (!Has(options)) return false;
    profile.SetIncludeEnclosedFolders(options.GetValue(kEnclosedValue) != 0);
    profile.SetPictureAndMovieImport(options.GetValue(kTextValue) == 0);
    profile.SetImportByReference(options.GetValue(kReferenceValue) != 0);
    folder = options.paths;
    return true;
}

inline void Write(const OVBatchFileProfile& profile, const unistring& folder, ScriptStepOptions& options) {
    options.paths = folder;
    options.values[kSourceValue] = kFolderSource;
    options.values[kEnclosedValue] = profile.IsIncludeEnclosedFolders() ? 1 : 0;
    options.values[kTextValue] = profile.IsPictureAndMovieImport() ? 0 : 1;
    options.values[kReferenceValue] = profile.IsImportByReference() ? 1 : 0;
}

} // namespace FolderStepSource
} // namespace Quarn
