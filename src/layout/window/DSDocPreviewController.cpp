/*
 * Stores what pagination arranged for each page of a window in the temporary store of the window's
 * file, and tracks how far pagination got and which page is current. Each controller works beneath
 * a root named by its identity; page numbers come below it, then separate branches for entries and
 * slide records. Writes make that root when it is missing, reads only look for it. Completing
 * pagination through SetFlags fixes the known page count, which SetCurrentPage then holds to.
 */
#include "layout/window/DSDocPreviewController.h"

#include "constants/ViewConstants.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>
#include <atomic>

namespace {

using Quarn::KTKey;
using Quarn::KTPosition;

// A page's records and its objects' records.
const Quarn::KTKey<2>& kEntriesKey = kPreviewPageRecordKey;
const Quarn::KTKey<2>& kSlideRecordsKey = kPreviewPageObjectKey;

uint32_t NextIdentity() {
    // A counter, not the controller's address: an address cut to 32 bits
    // could name two live controllers alike.
    static std::atomic<uint32_t> next{1};
    return next++;
}

// Numbers outside 0 to INT32_MAX fall onto the nearest end, so page -3 shares the key of page 0.
Quarn::KTInt32Key PageKey(int64_t page) {
    return Quarn::KTInt32Key(static_cast<uint32_t>(std::clamp<int64_t>(page, 0, INT32_MAX)));
}

KTKey<20> PagePath(int64_t page, const KTKey<2>& kind) {
    KTKey<20> path;
    path.Append(PageKey(page));
    path.Append(kind);
    return path;
}

} // namespace

NullDocPreviewController& NullDocPreviewController::GetShared() {
    static NullDocPreviewController shared;
    return shared;
}

DSDocPreviewControllerBase::DSDocPreviewControllerBase(Quarn::OVWindowModel* window, int64_t lastPage)
    : mWindow(window), mIdentity(NextIdentity()), mLastPage(lastPage) {}

bool DSDocPreviewControllerBase::AnchorRoot(KTPosition& position, bool make) const {
    if (!mWindow) return false;
    KTPosition file = mWindow->GetFileUser().GetTempFilePos();
    if (!file.IsAnchored()) return false;
    KTKey<10> root(kPreviewStoreKey);
    root.Append(Quarn::KTInt32Key(mIdentity));
    return !(make ? position.PutAnchor(file, root) : position.SetAnchor(file, root)).IsError();
}

// Deletes only this controller's branch. The wanted last page stays, and without clearFlags so do
// the flags.
void DSDocPreviewControllerBase::Reset(bool clearFlags) {
    ClearPicture();
    KTPosition file = mWindow ? mWindow->GetFileUser().GetTempFilePos() : KTPosition();
    if (file.IsAnchored()) {
        KTKey<10> root(kPreviewStoreKey);
        root.Append(Quarn::KTInt32Key(mIdentity));
        if (file.NodeExists(root)) file.Delete(root);
    }
    mStoredPageCount = 0;
    mCurrentPage = 1;
    mKnownPageCount = 0;
    mPageCountKnown = false;
    if (clearFlags) mFlags = 0;
}

void DSDocPreviewControllerBase::BeginPagination() {
    Reset(true);
    mFlags = kArrangeToLast;
}

void DSDocPreviewControllerBase::SetFlags(uint32_t mask, uint32_t bits) {
    // Bits are set even outside the mask. With flags 0x8, mask 0x8 and bits 0x1 the result is 0x1:
    // complete, and 12 stored pages become a known count of 12.
    mFlags = bits | (mFlags & ~mask);
    mPageCountKnown = IsPaginationComplete();
    mKnownPageCount = mPageCountKnown ? mStoredPageCount : 0;
}

void DSDocPreviewControllerBase::AnchorStore(KTPosition& position) {
    if (!AnchorRoot(position, true)) position.Invalidate();
}

bool DSDocPreviewControllerBase::FindPageEntries(int64_t page, KTPosition& position) {
    KTPosition root;
    if (!AnchorRoot(root, false) || position.SetAnchor(root, PagePath(page, kEntriesKey)).IsError()) {
        position.Invalidate();
        return false;
    }
    return true;
}

void DSDocPreviewControllerBase::StorePageEntry(int64_t page, int16_t index, PageEntryBytes& entry) {
    entry[0] = kPageEntryTag;
    KTPosition root;
    if (!AnchorRoot(root, true)) return;
    KTKey<30> key = PagePath(page, kEntriesKey);
    key.Append(Quarn::KTInt16Key(static_cast<uint16_t>(index)));
    if (root.Put(key, entry.data(), static_cast<uint32_t>(entry.size())).IsError()) return;
    // This is the highest page number stored, not a tally: storing page 5 alone gives 5. A failed
    // write leaves it unchanged.
    mStoredPageCount = std::max(mStoredPageCount, page);
}

int64_t DSDocPreviewControllerBase::GetPageCount(bool storedOnly) {
    // Reset keeps the failed flag here, so later calls answer 0 too until the flag is cleared.
    if (TestFlags(kPaginationFailed)) {
        Reset(false);
        mCurrentPage = 1;
        return 0;
    }
    return mStoredPageCount + (!storedOnly && !IsPaginationComplete() ? 1 : 0);
}

bool DSDocPreviewControllerBase::FindSlideRecords(int64_t page, int16_t index, KTPosition& position) {
    KTPosition root;
    KTKey<30> key = PagePath(page, kSlideRecordsKey);
    key.Append(Quarn::KTInt16Key(static_cast<uint16_t>(index)));
    if (!AnchorRoot(root, false) || position.SetAnchor(root, key).IsError()) {
        position.Invalidate();
        return false;
    }
    return true;
}

void DSDocPreviewControllerBase::StoreSlideRecord(int64_t page, int16_t index, int32_t step,
                                                  const SlideRecordBytes& record) {
    KTPosition root;
    if (!AnchorRoot(root, true)) return;
    // The step is the last key part, so the position FindSlideRecords anchors one level higher
    // holds all steps of the entry.
    KTKey<40> key = PagePath(page, kSlideRecordsKey);
    key.Append(Quarn::KTInt16Key(static_cast<uint16_t>(index)));
    key.Append(Quarn::KTInt32Key(static_cast<uint32_t>(step)));
    root.Put(key, record.data(), static_cast<uint32_t>(record.size()));
}

bool DSDocPreviewControllerBase::SetCurrentPage(int64_t page) {
    // With 12 known pages, asking for 99999999 lands on 12. While no count is known, the marker
    // itself becomes the current page.
    if (mPageCountKnown && page > mKnownPageCount) {
        mCurrentPage = mKnownPageCount;
        return false;
    }
    mCurrentPage = page;
    return true;
}
