#pragma once

#include "basekit/Coord.h"

#include <array>
#include <cstdint>

class IGraphics;
namespace Quarn {
class KTPosition;
class OVWindowModel;
} // namespace Quarn

/// What every document window's preview controller answers: where the user
/// is among the pages, how far pagination got, and the store of what was
/// arranged for each page.
class IDocPreviewController {
public:
    /// The last-page marker: "the last page, however many there are".
    static constexpr int64_t kLastPage = 99999999;

    /// Pagination flags.
    /// Pagination reached the end of the content; the page count is final.
    static constexpr uint32_t kPaginationComplete = 0x1;
    /// The arranger left a checkpoint; its next call continues from it.
    static constexpr uint32_t kPaginationResume = 0x2;
    /// Preparation failed (the page is too small); nothing can be shown.
    static constexpr uint32_t kPaginationFailed = 0x4;
    /// The next arrangement runs until the last page wanted.
    static constexpr uint32_t kArrangeToLast = 0x8;

    /// A page entry and a slide record as the store keeps them.
    static constexpr size_t kPageEntrySize = 400;
    static constexpr size_t kSlideRecordSize = 40;
    static constexpr uint8_t kPageEntryTag = 143;
    using PageEntryBytes = std::array<uint8_t, kPageEntrySize>;
    using SlideRecordBytes = std::array<uint8_t, kSlideRecordSize>;

    virtual ~IDocPreviewController() = default;
    virtual void Reset(bool clearFlags) = 0;
    virtual void BeginPagination() = 0;
    virtual void ResetAll() = 0;
    virtual int64_t GetLastPage() const = 0;
    virtual void SetLastPage(int64_t page) = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual bool TestFlags(uint32_t mask) const = 0;
    virtual void SetFlags(uint32_t mask, uint32_t bits) = 0;
    virtual bool HasPicture() const = 0;
    virtual void ClearPicture() = 0;
    /// The graphics a page picture is recorded through; none where pictures are not kept.
    virtual IGraphics* BeginPictureRecording(const Quarn::CoordSize& size) = 0;
    virtual void EndPictureRecording() = 0;
    virtual bool DrawPicture(IGraphics& graphics, const Quarn::CoordRect& rect) = 0;
    virtual bool CopyPictureToClipboard() = 0;
    virtual bool RenderCurrentPage() = 0;
    /// Anchors the position at the controller's own place in the store.
    virtual void AnchorStore(Quarn::KTPosition& position) = 0;
    /// Anchors the position at the page's entries (keyed by their index from
    /// 1); false when the page has none.
    virtual bool FindPageEntries(int64_t page, Quarn::KTPosition& position) = 0;
    virtual void StorePageEntry(int64_t page, int16_t index, PageEntryBytes& entry) = 0;
    virtual int64_t GetStoredPageCount() const = 0;
    /// The stored pages, and one more while pagination may still find another
    /// unless only stored pages are asked for.
    virtual int64_t GetPageCount(bool storedOnly) = 0;
    /// Anchors the position at the slide records of a page entry (keyed by
    /// their step from 0); false when it has none.
    virtual bool FindSlideRecords(int64_t page, int16_t index, Quarn::KTPosition& position) = 0;
    virtual void StoreSlideRecord(int64_t page, int16_t index, int32_t step, const SlideRecordBytes& record) = 0;
    virtual int64_t GetCurrentPage() const = 0;
    /// Beyond a known page count the current page is the last page, and the
    /// answer is false.
    virtual bool SetCurrentPage(int64_t page) = 0;
    /// The pages counted; false while no count is known.
    virtual bool GetKnownPageCount(int64_t& count) const = 0;
    virtual bool HasPreviousPage() const = 0;
    virtual bool HasNextPage() const = 0;

    bool IsPaginationComplete() const { return TestFlags(kPaginationComplete); }
};

/// The controller of windows that have nothing to preview: it keeps nothing
/// and answers that there is nothing.
class NullDocPreviewController : public IDocPreviewController {
public:
    void Reset(bool) override {}
    void BeginPagination() override {}
    void ResetAll() override {}
    int64_t GetLastPage() const override { return kLastPage; }
    void SetLastPage(int64_t) override {}
    uint32_t GetFlags() const override { return 0; }
    bool TestFlags(uint32_t) const override { return false; }
    void SetFlags(uint32_t, uint32_t) override {}
    bool HasPicture() const override { return false; }
    void ClearPicture() override {}
    IGraphics* BeginPictureRecording(const Quarn::CoordSize&) override { return nullptr; }
    void EndPictureRecording() override {}
    bool DrawPicture(IGraphics&, const Quarn::CoordRect&) override { return false; }
    bool CopyPictureToClipboard() override { return false; }
    bool RenderCurrentPage() override { return false; }
    void AnchorStore(Quarn::KTPosition&) override {}
    bool FindPageEntries(int64_t, Quarn::KTPosition&) override { return false; }
    void StorePageEntry(int64_t, int16_t, PageEntryBytes&) override {}
    int64_t GetStoredPageCount() const override { return 0; }
    int64_t GetPageCount(bool) override { return 0; }
    bool FindSlideRecords(int64_t, int16_t, Quarn::KTPosition&) override { return false; }
    void StoreSlideRecord(int64_t, int16_t, int32_t, const SlideRecordBytes&) override {}
    int64_t GetCurrentPage() const override { return 0; }
    bool SetCurrentPage(int64_t) override { return false; }
    bool GetKnownPageCount(int64_t& count) const override {
        count = 0;
        return false;
    }
    bool HasPreviousPage() const override { return false; }
    bool HasNextPage() const override { return false; }

    /// The one instance every window without a controller of its own shares.
    static NullDocPreviewController& GetShared();
};

/// The pagination state of a window and its pages, kept in the temporary
/// store of the window's file: nothing of it is ever written to the file.
class DSDocPreviewControllerBase : public NullDocPreviewController {
public:
    DSDocPreviewControllerBase(Quarn::OVWindowModel* window, int64_t lastPage = kLastPage);
    /// Destruction leaves the store as it is; Reset empties it.
    ~DSDocPreviewControllerBase() override = default;
    DSDocPreviewControllerBase(const DSDocPreviewControllerBase&) = delete;
    DSDocPreviewControllerBase& operator=(const DSDocPreviewControllerBase&) = delete;

    Quarn::OVWindowModel* GetWindow() const { return mWindow; }

    void Reset(bool clearFlags) override;
    void BeginPagination() override;
    void ResetAll() override { Reset(true); }
    int64_t GetLastPage() const override { return mLastPage; }
    void SetLastPage(int64_t page) override { mLastPage = page; }
    uint32_t GetFlags() const override { return mFlags; }
    bool TestFlags(uint32_t mask) const override { return (mFlags & mask) != 0; }
    /// Completing pagination makes the stored pages the known page count,
    /// so that the last-page marker stops at the last page.
    void SetFlags(uint32_t mask, uint32_t bits) override;
    void AnchorStore(Quarn::KTPosition& position) override;
    bool FindPageEntries(int64_t page, Quarn::KTPosition& position) override;
    void StorePageEntry(int64_t page, int16_t index, PageEntryBytes& entry) override;
    int64_t GetStoredPageCount() const override { return mStoredPageCount; }
    int64_t GetPageCount(bool storedOnly) override;
    bool FindSlideRecords(int64_t page, int16_t index, Quarn::KTPosition& position) override;
    void StoreSlideRecord(int64_t page, int16_t index, int32_t step, const SlideRecordBytes& record) override;
    int64_t GetCurrentPage() const override { return mCurrentPage; }
    bool SetCurrentPage(int64_t page) override;
    bool GetKnownPageCount(int64_t& count) const override {
        count = mKnownPageCount;
        return mPageCountKnown;
    }
    bool HasPreviousPage() const override { return mCurrentPage > 1; }
    bool HasNextPage() const override { return !(mPageCountKnown && mCurrentPage >= mKnownPageCount); }

private:
    /// Anchors the position at the controller's root (made when missing on a
    /// write); false when the window's file has no temporary store.
    bool AnchorRoot(Quarn::KTPosition& position, bool make) const;

    Quarn::OVWindowModel* mWindow;
    /// Tells this controller's pages from those of the file's other live controllers.
    uint32_t mIdentity;
    int64_t mCurrentPage{1};
    int64_t mKnownPageCount{0};
    bool mPageCountKnown{false};
    int64_t mStoredPageCount{0};
    uint32_t mFlags{0};
    int64_t mLastPage;
};
