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

    DSDocWindow* GetWindow() const { return mWindow; }
    int64_t GetCurrentPage() const { return mCurrentPage; }
    void SetCurrentPage(int64_t page) { mCurrentPage = page; }
    int64_t GetLastPage() const { return mLastPage; }
    bool IsPaginationComplete() const { return mLastPage != kLastPage; }

private:
    DSDocWindow* mWindow;
    int64_t mCurrentPage{1};
    int64_t mLastPage{kLastPage};
};

/// The preview controller of a document window in preview mode.
class ProDocPreviewControllerWin : public DSDocPreviewControllerBase {
public:
    using DSDocPreviewControllerBase::DSDocPreviewControllerBase;
};

/// The preview controller of printing code that has no window's own: made on first use.
DSDocPreviewControllerBase& GetDefaultPreviewController();
