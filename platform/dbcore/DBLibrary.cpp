/*
 * Stores pictures as members below KLibraryCatalog, each with its bytes and a count of the
 * references to it. An object holds only the file and a key, and every call anchors anew at the
 * member's path. The writing methods run in a transaction and pass the first error through every
 * later step, so that the commit is reached only when all steps went well.
 */
#include "dbcore/DBLibrary.h"

#include <algorithm>

#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

namespace Quarn {

namespace {

KTKey<255> MemberPath(const KTAbstractKey& key) {
    KTKey<255> path(KLibraryCatalog);
    path.Append(key);
    return path;
}

} // namespace

DBLibraryMember::DBLibraryMember(KTFile& file, const KTAbstractKey& key) : mFile(file) {
    mKey.SetContent(key.GetContent(), std::min<size_t>(key.GetLength(), 9));
}

// The caller's key is assigned only after the commit, so a failed call leaves it as it was.
DBError DBLibraryMember::Create(KTFile& file, const std::vector<uint8_t>& picture, KTSerialKey<9>& key) {
    KTTransaction transaction(file);
    DBError error = transaction.GetError();
    KTPosition library;
    if (!error.IsError()) error = library.PutAnchor(file, KLibraryCatalog);
    KTSerialKey<9> made;
    if (!error.IsError()) error = library.GenerateSerialKey(made);
    KTPosition member;
    if (!error.IsError()) error = member.PutAnchor(library, made);
    if (!error.IsError())
        error = member.Put(KItems, picture.data(), static_cast<uint32_t>(picture.size()));
    // The zero is written out because AdjustReferenceCount takes a member without a count for
    // damaged.
    if (!error.IsError()) error = member.PutSwapped(KCount, int32_t{0});
    if (!error.IsError()) error = transaction.Commit();
    if (!error.IsError()) key = made;
    return error;
}

bool DBLibraryMember::Exists() const {
    // A key of value 0 names no member, and the file is not asked.
    if (!mKey.GetValue()) return false;
    KTPosition member;
    return !member.SetAnchor(mFile, MemberPath(mKey)).IsError();
}

int32_t DBLibraryMember::GetReferenceCount() const {
    KTPosition member;
    if (!mKey.GetValue() || member.SetAnchor(mFile, MemberPath(mKey)).IsError()) return 0;
    int32_t count = 0;
    return member.GetSwapped(KCount, count) ? count : 0;
}

DBError DBLibraryMember::AdjustReferenceCount(int32_t delta) {
    if (!Exists()) return DBError(DBError::kDataMissing);
    KTTransaction transaction(mFile);
    DBError error = transaction.GetError();
    KTPosition member;
    if (!error.IsError()) error = member.SetAnchor(mFile, MemberPath(mKey));
    int32_t count = 0;
    if (!error.IsError() && !member.GetSwapped(KCount, count)) error = DBError(DBError::kFileDamaged);
    // The sum is made in 64 bits so that it cannot overflow before it is clamped: count 2 with
    // delta -5 gives 0, and INT32_MAX with delta 1 stays INT32_MAX.
    const int64_t adjusted = std::clamp<int64_t>(int64_t{count} + delta, 0, INT32_MAX);
    if (!error.IsError()) error = member.PutSwapped(KCount, static_cast<int32_t>(adjusted));
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

DBError DBLibraryMember::GetPicture(std::vector<uint8_t>& picture) const {
    KTPosition member;
    if (!mKey.GetValue() || member.SetAnchor(mFile, MemberPath(mKey)).IsError())
        return DBError(DBError::kDataMissing);
    picture.clear();
    if (member.Get(KItems, picture) == 0) return DBError(DBError::kFileDamaged);
    return DBError();
}

} // namespace Quarn
