/*
 * Attaches extra information to an error value. Each setter goes through Edit(), so that copies of
 * the error made earlier keep what they had.
 */
#include "basekit/Error.h"

namespace Quarn {

ErrorAttachment& Error::Edit() {
    // Copy on write: another error value may share the attachment.
    if (!mAttachment)
        mAttachment = new ErrorAttachment;
    else if (mAttachment->GetRefCount() > 1)
        mAttachment = new ErrorAttachment(*mAttachment);
    return *mAttachment;
}

void Error::AttachFileName(const unistring& name) {
    auto& a = Edit();
    a.fileName = name;
    a.hasFileName = true;
}

void Error::AttachCounts(int64_t count, int64_t count2) {
    auto& a = Edit();
    a.hasCounts = true;
    a.count = count;
    a.count2 = count2;
}

void Error::AttachDetail(ErrorDetail* detail) {
    // A null detail stops before Edit(), so it makes no attachment.
    if (detail) Edit().details.emplace_back(detail);
}

} // namespace Quarn
