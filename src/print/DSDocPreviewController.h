#pragma once

#include <cstdint>

class DSDocWindow;

/// The pagination state of a window's preview: the page shown and the last
/// page, which stays at kLastPage until pagination has counted the pages.
class DSDocPreviewControllerBase {
public:
    /// The last-page marker: "the last page, however many there are".
    static constexpr int64_t kLastPage = 99999999;

    explicit DSDocPreviewControllerBase(DSDocWindow* window) : mWindow(window) {}
    virtual ~DSDocPreviewControllerBase() = default;
    DSDocPreviewControllerBase(const DSDocPreviewControllerBase&) = delete;
    DSDocPreviewControllerBase& operator=(const DSDocPreviewControllerBase&) = delete;

    /// Pagination flags: the content was paginated to its end and the page
    /// count is final.
    static constexpr uint32_t kPaginationComplete = 0x1;

    DSDocWindow* GetWindow() const { return mWindow; }
    int64_t GetCurrentPage() const { return mCurrentPage; }
    /// Beyond a known page count the current page is the last page, and the
    /// answer is false.
    bool SetCurrentPage(int64_t page) {
        if (mPageCountKnown && page > mKnownPageCount) {
            mCurrentPage = mKnownPageCount;
            return false;
        }
        mCurrentPage = page;
        return true;
    }
    /// The last page pagination is to reach; kLastPage for all of them.
    int64_t GetLastPage() const { return mLastPage; }
    void SetLastPage(int64_t page) { mLastPage = page; }
    uint32_t GetFlags() const { return mFlags; }
    bool TestFlags(uint32_t mask) const { return (mFlags & mask) != 0; }
    void SetFlags(uint32_t mask, uint32_t bits) { mFlags = bits | (mFlags & ~mask); }
    bool IsPaginationComplete() const { return TestFlags(kPaginationComplete); }
    /// The pages counted so far; false while none are known.
    bool GetKnownPageCount(int64_t& count) const {
        count = mKnownPageCount;
        return mPageCountKnown;
    }
    /// Pagination tells the count of the pages it arranged.
    void SetKnownPageCount(int64_t count) {
        mKnownPageCount = count;
        mPageCountKnown = true;
    }
    /// The pages known, and one more while pagination may still find another.
    int64_t GetPageCount() const { return mKnownPageCount + (IsPaginationComplete() ? 0 : 1); }

private:
    DSDocWindow* mWindow;
    int64_t mCurrentPage{1};
    int64_t mLastPage{kLastPage};
    uint32_t mFlags{0};
    int64_t mKnownPageCount{0};
    bool mPageCountKnown{false};
};

/// The preview controller of a document window in preview mode.
class ProDocPreviewControllerWin : public DSDocPreviewControllerBase {
public:
    using DSDocPreviewControllerBase::DSDocPreviewControllerBase;
};

/// The preview controller of printing code that has no window's own: made on first use.
DSDocPreviewControllerBase& GetDefaultPreviewController();
