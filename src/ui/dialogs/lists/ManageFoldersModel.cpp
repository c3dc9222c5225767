/*
 * Deletes, copies and renames members of a catalog whose folders are pairs of begin and end
 * markers in one flat custom order. DeleteMembers and Duplicate first walk that order to collect
 * the keys concerned, a folder's whole range included, and change the catalog only afterwards, so
 * positions hold while they are read. Errors of single members are gathered while the work goes on
 * with the next one.
 */
#include "ui/dialogs/lists/ManageFoldersModel.h"

#include "dbcore/DBUniqueName.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/M_DBCustomList.h"
#include "ui/dialogs/lists/DBByCustomOrderWithFolders.h"

#include <algorithm>
#include <set>

using namespace Quarn;

namespace {

/// Remembers each error code once; ascending at the end.
class ErrorSet {
public:
    void Add(const DBError& error) {
        // Results without an error are dropped here, so callers may pass each outcome in
        // unchecked.
        if (error.IsError() && std::ranges::none_of(mErrors, [&](const DBError& e) { return e == error; }))
            mErrors.push_back(error);
    }
    std::vector<DBError> Take() {
        std::ranges::sort(mErrors, {}, [](const DBError& e) { return e.GetError(); });
        // Moves the list out, so the set is spent after this call.
        return std::move(mErrors);
    }

private:
    std::vector<DBError> mErrors;
};

const unistring kSeparatorName = u"-";

} // namespace

bool ManageFoldersModel::IsFolder(const KTAbstractKey& key) const {
    return mCatalog.MemberIsFolderBegin(key) || mCatalog.MemberIsFolderEnd(key);
}

DBError ManageFoldersModel::DeleteMember(const KTAbstractKey& key) {
    return mCatalog.DeleteMember(key);
}

std::vector<DBError> ManageFoldersModel::DeleteMembers(const std::vector<KTSerialKey<9>>& keys) {
    ErrorSet errors;
    // The whole selection is read first: the walker reads the order as it
    // goes, and deleting shifts what it would read next.
    DBByCustomOrderWithFolders walker(mCatalog);
    std::vector<KTSerialKey<9>> doomed;
    std::set<KTSerialKey<9>> handled;
    for (const KTSerialKey<9>& key : keys) {
        // A key already brought in by a selected folder, or given twice, is passed over.
        if (handled.contains(key)) continue;
        if (!mCatalog.MemberIsFolderBegin(key)) {
            if (handled.insert(key).second) doomed.push_back(key);
            continue;
        }
        if (!walker.FindMember(key)) continue;
        const uint32_t begin = walker.GetCurrent();
        if (!walker.SkipToFolderEnd()) {
            // Never closed: everything after it would pass for its contents.
            errors.Add(DBError(DBError::kFileDamaged));
            if (handled.insert(key).second) doomed.push_back(key);
            continue;
        }
        const uint32_t end = walker.GetCurrent();
        // The range takes in both markers. With the begin at 3 and the end at 6, entries 3 to 6
        // are doomed, less those an earlier key has brought in.
        for (walker.GoTo(begin); walker.GetCurrent() <= end && walker.IsValid(); walker.Next()) {
            const KTSerialKey<9> entry = walker.CurrentEntryKey();
            if (handled.insert(entry).second) doomed.push_back(entry);
            if (walker.GetCurrent() == end) break;
        }
    }
    // Markers go straight to the catalog, other members through the virtual DeleteMember, so an
    // override is not handed a marker here.
    for (const KTSerialKey<9>& key : doomed)
        errors.Add(IsFolder(key) ? mCatalog.DeleteMember(key) : DeleteMember(key));
    return errors.Take();
}

std::vector<DBError> ManageFoldersModel::Duplicate(const std::vector<KTSerialKey<9>>& keys,
                                                    std::vector<KTSerialKey<9>>& newKeys, bool keepNames) {
    newKeys.clear();
    ErrorSet errors;
    struct Entry {
        KTSerialKey<9> key;
        bool rename;
    };
    struct Group {
        uint32_t after; // the true position the copies follow
        std::vector<Entry> entries;
    };
    DBByCustomOrderWithFolders walker(mCatalog);
    std::vector<Group> groups;
    std::set<KTSerialKey<9>> inCopiedFolder;
    for (const KTSerialKey<9>& key : keys) {
        // Keys inside a folder handled earlier in this loop are left to that folder's group, and
        // keys missing from the order are ignored.
        if (inCopiedFolder.contains(key) || !walker.FindMember(key)) continue;
        Group group{walker.GetCurrent(), {{key, true}}};
        if (walker.IsFolderBegin()) {
            const uint32_t begin = walker.GetCurrent();
            if (!walker.SkipToFolderEnd()) {
                errors.Add(DBError(DBError::kFileDamaged));
                continue;
            }
            const uint32_t end = walker.GetCurrent();
            for (walker.GoTo(begin + 1); walker.GetCurrent() <= end; walker.Next()) {
                group.entries.push_back({walker.CurrentEntryKey(), !walker.IsFolderBegin() && !walker.IsFolderEnd()});
                inCopiedFolder.insert(walker.CurrentEntryKey());
            }
            // The copies of a folder start behind its end marker, not behind its begin marker,
            // where they would land inside the original.
            group.after = end;
        }
        groups.push_back(std::move(group));
    }
    // The last place first, so the places still to fill do not move.
    std::ranges::stable_sort(groups, std::greater<>(), &Group::after);
    for (const Group& group : groups) {
        uint32_t place = group.after;
        for (const Entry& entry : group.entries) {
            unistring name = mCatalog.GetMemberName(entry.key);
            if (entry.rename && !keepNames && name != kSeparatorName) {
                if (mCatalog.MemberIsFolderBegin(entry.key)) {
                    // Folder names stand outside the members' names: unique among the folders.
                    std::set<unistring> folders;
                    for (const KTSerialKey<9>& key : mCatalog.GetOrder(KList))
                        if (mCatalog.MemberIsFolderBegin(key)) folders.insert(mCatalog.GetMemberName(key));
                    DBCatalogUniqueDisplayName namer(DBCatalog::kMaxNameLength, folders);
                    namer.MakeName(name, false);
                } else if (unistring unique = mCatalog.MakeUniqueName(name, KUnknown); !unique.empty()) {
                    name = unique;
                }
            }
            // With three members and a copy of the second, place is 2 and count 3: the shift is
            // -1, so the copy lands at 4 and moves to 3, right behind its original. The count is
            // read anew for each entry because every copy made raises it.
            const uint32_t count = mCatalog.GetOrderCount(KCustomList);
            // A new member lands at the end and moves this many places forward.
            M_DBCustomList(&mCatalog).SetNewItemShiftCount(-static_cast<int32_t>(count - place));
            KTSerialKey<9> made;
            const DBError error = mCatalog.DuplicateMember(entry.key, name, made);
            errors.Add(error);
            // A failed copy does not advance place, so the next entry takes the spot and no gap is
            // reckoned with.
            if (error.IsError()) continue;
            newKeys.push_back(made);
            ++place;
        }
    }
    return errors.Take();
}

DBError ManageFoldersModel::RenameFolder(const KTAbstractKey& beginKey, const unistring& name) {
    if (!mCatalog.MemberIsFolderBegin(beginKey)) return DBError(DBError::kInvalidRequest);
    if (name == kSeparatorName) return {};
    DBByCustomOrderWithFolders walker(mCatalog);
    if (!walker.FindMember(beginKey)) return DBError(DBError::kDataMissing);
    DBError error = mCatalog.RenameMember(beginKey, name);
    // The walker still stands on the begin marker from FindMember, so the skip leads to this
    // folder's own end. If no end is found, the begin marker alone is renamed and no error is
    // returned.
    if (!error.IsError() && walker.SkipToFolderEnd()) error = mCatalog.RenameMember(walker.CurrentEntryKey(), name);
    return error;
}
