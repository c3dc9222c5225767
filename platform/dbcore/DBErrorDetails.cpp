/*
 * Attaches extra facts to an error value and reads them back. A storage result goes in twice, as a
 * plain number and as a private detail with its text, and reading prefers the detail. The sentence
 * for a failed open is built here too.
 */
#include "dbcore/DBErrorDetails.h"

#include "dbcore/DBError.h"
#include "dbcore/DBFileUser.h"

namespace Quarn {

namespace {
struct FileErrorDetail : ErrorDetail {
    FileErrorDetail(int32_t code, const unistring& text) : fileError(code, text) {}
    DBFileError fileError;
};
} // namespace

void DBFileError::Attach(Error& error, int32_t fileError, const unistring& miscString) {
    error.AttachFileError(fileError);
    error.AttachDetail(new FileErrorDetail(fileError, miscString));
}

std::optional<DBFileError> DBFileError::Retrieve(const Error& error) {
    if (const auto* detail = error.FindDetail<FileErrorDetail>()) return detail->fileError;
    // 0 stands for no file error, so such an error yields nothing.
    if (error.GetFileError() != 0) return DBFileError(error.GetFileError(), {});
    return std::nullopt;
}

DBFieldError::DBFieldError(const unistring& fieldName) : mFieldName(fieldName) {}

DBFieldError::DBFieldError(const unistring& fieldName, const DBFieldSpec& fieldSpec, DBFileUser& fileUser)
    : mFieldName(fieldName), mFieldSpec(fieldSpec), mFileUser(&fileUser) {}

// Defined where DBFileUser.h is included, since destroying the object lets go of mFileUser.
DBFieldError::~DBFieldError() = default;

std::optional<ErrorCount> ErrorCount::Retrieve(const Error& error) {
    if (!error.HasCounts()) return std::nullopt;
    return ErrorCount(error.GetCount(), error.GetCount2());
}

// The engine words this sentence itself; it is not a text of the resource module.
unistring DBError::GetFileOpenErrorMessage() const {
    // A question mark keeps the sentence whole when no file name is attached.
    const unistring name = HasFileName() ? GetFileName() : unistring(u"?");
    return u"The file \"" + name + u"\" could not be opened (error " + unistring::FromNumber(GetError()) +
           u").";
}

} // namespace Quarn
