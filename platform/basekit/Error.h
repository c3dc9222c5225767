#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/unistring.h"

#include <cstdint>
#include <vector>

namespace Quarn {

/// A detail that an engine layer attaches to an error in a class of its own (the
/// holders of a lock, the failing field, ...); found again by its class.
struct ErrorDetail : RefCountedObj {};

/// What can ride along with an error code: an extended error, the file it
/// happened to, the file error under it, and counts for messages such as
/// "^1 of ^2 records".
struct ErrorAttachment : RefCountedObj {
    int32_t extendedError{0};
    unistring fileName;
    bool hasFileName{false};
    int32_t fileError{0};
    bool hasCounts{false};
    int64_t count{0};
    int64_t count2{0};
    std::vector<RefCountedObjPtr<ErrorDetail>> details;
};

/// An error value: 0 is success. Copies share their attachment.
class Error {
public:
    static constexpr int32_t kNoError = 0;
    static constexpr int32_t kUserCancel = 1;

    Error() = default;
    Error(int32_t code) : mCode(code) {}

    int32_t GetError() const { return mCode; }
    operator int32_t() const { return mCode; }
    bool IsError() const { return mCode != kNoError; }
    bool IsCancel() const { return mCode == kUserCancel; }

    /// Sets the code only when none is set yet, so the first failure wins.
    void Set(int32_t code) {
        if (mCode == kNoError) mCode = code;
    }
    /// Replaces the code whatever it was; attachments stay.
    void Override(int32_t code) { mCode = code; }
    void Clear() {
        mCode = kNoError;
        mAttachment.reset();
    }

    bool HasExtendedError() const { return mAttachment && mAttachment->extendedError != 0; }
    int32_t GetExtendedError() const { return mAttachment ? mAttachment->extendedError : 0; }
    void AttachExtendedError(int32_t code) { Edit().extendedError = code; }

    bool HasFileName() const { return mAttachment && mAttachment->hasFileName; }
    unistring GetFileName() const { return mAttachment ? mAttachment->fileName : unistring(); }
    void AttachFileName(const unistring& name);

    int32_t GetFileError() const { return mAttachment ? mAttachment->fileError : 0; }
    void AttachFileError(int32_t code) { Edit().fileError = code; }

    bool HasCounts() const { return mAttachment && mAttachment->hasCounts; }
    int64_t GetCount() const { return mAttachment ? mAttachment->count : 0; }
    int64_t GetCount2() const { return mAttachment ? mAttachment->count2 : 0; }
    void AttachCounts(int64_t count, int64_t count2);

    /// Details are shared between copies and never change once attached.
    void AttachDetail(ErrorDetail* detail);
    template <typename T> const T* FindDetail() const {
        if (!mAttachment) return nullptr;
        for (const auto& detail : mAttachment->details) {
            if (const auto* found = dynamic_cast<const T*>(detail.get())) return found;
        }
        return nullptr;
    }

private:
    ErrorAttachment& Edit();

    int32_t mCode{kNoError};
    RefCountedObjPtr<ErrorAttachment> mAttachment;
};

} // namespace Quarn
