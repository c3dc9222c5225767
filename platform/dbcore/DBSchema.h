#pragma once

#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {

class KTFile;

/// One edit of a file's schema (tables, fields, their options) as a single
/// transaction: changes made through the file while it is open are kept by
/// Commit and undone by Abort. An edit neither committed nor aborted when the
/// object goes is aborted: a half-made schema change never stays.
class DBSchema {
public:
    explicit DBSchema(KTFile& file) : mFile(&file) {}
    ~DBSchema();
    DBSchema(const DBSchema&) = delete;
    DBSchema& operator=(const DBSchema&) = delete;

    /// kInvalidRequest when already begun.
    DBError Begin();
    /// kInvalidRequest when not begun.
    DBError Commit();
    DBError Abort();
    bool IsOpen() const { return mOpen; }

private:
    KTFile* mFile;
    int32_t mDepth{0};
    bool mOpen{false};
};

} // namespace Quarn
