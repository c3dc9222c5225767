#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Quarn {
class DBFileUser;
class DBSchema;
} // namespace Quarn

/// Follows one edit of a file's schema for the container fields it makes.
/// Made over the file user and the edit's schema before the edit changes any
/// field, it notes each field's data type; once the schema is committed,
/// ApplyStorageChanges takes the external-storage option bits off every
/// field that became a container (what such a field held was no container
/// data: there is nothing stored outside the file for it yet).
class ContainerStorageTracker {
public:
    /// The option bits of a container field kept outside the file.
    static constexpr uint32_t kExternalStorageOptions = 0xC000;

    /// A table key and a field key.
    using FieldKeys = std::pair<Quarn::KTSerialKey<9>, Quarn::KTSerialKey<9>>;

    ContainerStorageTracker(Quarn::DBFileUser& fileUser, Quarn::DBSchema& schema);
    ContainerStorageTracker(const ContainerStorageTracker&) = delete;
    ContainerStorageTracker& operator=(const ContainerStorageTracker&) = delete;

    /// After the schema's commit: clears and commits the options as the class
    /// says; `filled` receives the container fields of the tables that hold
    /// records. kInvalidRequest, and nothing changed, while the schema is
    /// still open; after an aborted edit no field became a container.
    Quarn::DBError ApplyStorageChanges(std::vector<FieldKeys>& filled);

private:
    Quarn::DBFileUser& mFileUser;
    Quarn::DBSchema& mSchema;
    /// The data type of each field before the edit, by table and field key.
    std::map<std::pair<uint64_t, uint64_t>, int32_t> mDataTypes;
};
