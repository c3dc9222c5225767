#pragma once

#include "basekit/Error.h"
#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBLockMgr.h"

#include <cstdint>
#include <optional>

namespace Quarn {

/// The storage library's result under a file error, and its own words for it.
class DBFileError {
public:
    DBFileError(int32_t fileError, const unistring& miscString)
        : mFileError(fileError), mMiscString(miscString) {}

    /// Attaches both; the plain file error of the error value is set as well.
    static void Attach(Error& error, int32_t fileError, const unistring& miscString);
    /// An error that carries only a plain file error gives it with an empty text.
    static std::optional<DBFileError> Retrieve(const Error& error);

    int32_t GetFileError() const { return mFileError; }
    const unistring& GetMiscString() const { return mMiscString; }

private:
    int32_t mFileError{0};
    unistring mMiscString;
};

/// The two numbers of messages such as "^1 of ^2 records could not be changed".
class ErrorCount {
public:
    ErrorCount(int64_t count, int64_t count2) : mCount(count), mCount2(count2) {}
    static std::optional<ErrorCount> Retrieve(const Error& error);
    int64_t GetCount() const { return mCount; }
    int64_t GetCount2() const { return mCount2; }

private:
    int64_t mCount{0};
    int64_t mCount2{0};
};

/// Who holds what the failed call needed: the names of the users in conflict, a
/// flag byte and a state value whose meaning is the lock manager's.
class DBLockError : public ErrorDetail {
public:
    DBLockError(const unistring& conflictNames, uint8_t flag, uint32_t state)
        : mConflictNames(conflictNames), mFlag(flag), mState(state) {}
    /// The names are CR (U+000D) apart.
    DBLockError(const unistring& conflictNames, const DBLock& lock)
        : mConflictNames(conflictNames), mLock(lock), mHasLock(true) {}
    static const DBLockError* Retrieve(const Error& error) { return error.FindDetail<DBLockError>(); }
    const unistring& GetConflictNameList() const { return mConflictNames; }
    /// The lock met, where the failing part knew it.
    const DBLock* GetLock() const { return mHasLock ? &mLock : nullptr; }
    uint8_t GetFlag() const { return mFlag; }
    uint32_t GetState() const { return mState; }

private:
    unistring mConflictNames;
    uint8_t mFlag{0};
    uint32_t mState{0};
    DBLock mLock;
    bool mHasLock{false};
};

/// The field a failed entry or validation was about, with its name already
/// resolved through its file user; the field itself and its file when the
/// failing part knew them, so that the user can be taken to it.
class DBFieldError : public ErrorDetail {
public:
    explicit DBFieldError(const unistring& fieldName);
    DBFieldError(const unistring& fieldName, const DBFieldSpec& fieldSpec, DBFileUser& fileUser);
    ~DBFieldError() override;
    static const DBFieldError* Retrieve(const Error& error) { return error.FindDetail<DBFieldError>(); }
    const unistring& GetFieldName() const { return mFieldName; }
    const DBFieldSpec& GetFieldSpec() const { return mFieldSpec; }
    /// None when the failing part did not name the field's file.
    DBFileUser* GetFileUser() const { return mFileUser.get(); }

private:
    unistring mFieldName;
    DBFieldSpec mFieldSpec;
    RefCountedObjPtr<DBFileUser> mFileUser;
};

/// The shortest password an account of the file may have.
class DBMinPassLengthError : public ErrorDetail {
public:
    explicit DBMinPassLengthError(int32_t minLength) : mMinLength(minLength) {}
    static const DBMinPassLengthError* Retrieve(const Error& error) {
        return error.FindDetail<DBMinPassLengthError>();
    }
    int32_t GetMinLength() const { return mMinLength; }

private:
    int32_t mMinLength{0};
};

/// A text the failing part wrote for the user (a plug-in's or a host's message).
class ErrorString : public ErrorDetail {
public:
    explicit ErrorString(const unistring& text) : mText(text) {}
    static const ErrorString* Retrieve(const Error& error) { return error.FindDetail<ErrorString>(); }
    const unistring& GetText() const { return mText; }

private:
    unistring mText;
};

} // namespace Quarn
