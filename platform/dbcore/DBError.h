#pragma once

#include "basekit/Error.h"

#include <cstdint>

namespace Quarn {

/// The result of every engine call: 0 success, 1 user cancel, otherwise one of
/// the codes below (or a code of a later engine part). The file the failure
/// happened to and the storage library's own result ride along as attachments.
class DBError : public Error {
public:
    enum : int32_t {
        /// The memory an operation needed could not be had; what it had
        /// committed before stays.
        kOutOfMemory = 2,
        /// A call the engine cannot take: no open file, a malformed or overlong
        /// key, a transaction that is not open, an empty or overlong name.
        kInvalidRequest = 5,
        /// A field name that another field of the table already has.
        kFieldNameInUse = 12,
        /// The account's privilege set does not grant what the operation needs.
        kAccessDenied = 200,
        /// The field takes no typed value: its values are computed (a
        /// calculation, a summary), or the records it is entered in do not
        /// reach it.
        kFieldNotModifiable = 201,
        /// The node or member asked for is not there.
        kDataMissing = 10,
        /// A value list of a field's values whose field (or table) is gone.
        kValueListFieldMissing = 9,
        /// The file is open already (the open hands back its file user), or
        /// the member is still needed by another.
        kInUse = 13,
        kFileNotFound = 100,
        /// The account name or password do not match an account of the file.
        kInvalidLogin = 212,
        /// The password is right, but the account must choose a new one
        /// before it goes on.
        kPasswordMustChange = 211,
        /// Logging in failed as often as an open allows.
        kTooManyLoginAttempts = 214,
        /// A find request without a criterion.
        kNoFindCriteria = 400,
        /// A find that matched no record (its row set is empty).
        kNoRecordsMatch = 401,
        /// Another process holds the file.
        kFileLocked = 300,
        /// Another window has claimed the definition (a layout) for changes.
        kDefinitionInUse = 304,
        /// A member name that another member of the catalog already has.
        kNameInUse = 504,
        /// A value the field cannot hold (a date or time that does not
        /// exist); the error carries the field and the engine's words for it.
        kFieldValueNotValid = 509,
        kDiskFull = 800,
        kFileIOError = 802,
        /// Not a key-tree file of ours, a newer format, or damaged beyond use.
        kFileDamaged = 807,
        /// Create refuses to replace a file that is already there.
        kFileExists = 815,
        /// A file of an older format: it opens only once converted.
        kNeedsConversion = 816,
        /// The sort order has this field at another level already.
        kFieldAlreadySorted = 4052,
        /// A sort order naming a field that is gone, a container, or a value
        /// list that is gone.
        kSortSpecNotValid = 4053,
        /// A sort level ordered by a summary field: the engine computes no
        /// summary values to order by.
        kSummarySortUnavailable = 4054,
        /// A field name that was taken but holds what a formula cannot read
        /// unquoted (an operator, a leading digit, a reserved word): a
        /// warning, the name stands.
        kFieldNameNeedsQuoting = 8200,
    };

    DBError() = default;
    DBError(int32_t code) : Error(code) {}
    DBError(const Error& error) : Error(error) {}

    /// A line for logs: the code, and the file's name when one is attached.
    unistring GetErrorString() const;
    /// The engine's sentence for a file that could not be opened: its name and code.
    unistring GetFileOpenErrorMessage() const;
};

} // namespace Quarn
