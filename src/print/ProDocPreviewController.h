#pragma once

#include "layout/window/DSDocPreviewController.h"
#include "print/PreviewContextMenu.h"
#include "viewkit/BaseView.h"
#include "viewkit/IImage.h"
#include "viewkit/Printing.h"

#include <cstdint>
#include <memory>
#include <vector>

class DSDocWindow;
class ProDocPrintJobPreview;
class XWinMetafileRecorder;

/// The controller of a window in preview mode: it keeps its pages across
/// arrangements, so preview paginates page by page, and keeps the current
/// page as a picture, recorded once and drawn or copied as often as asked.
class ProDocPreviewControllerBase : public DSDocPreviewControllerBase {
public:
    explicit ProDocPreviewControllerBase(Quarn::OVWindowModel* window);
    ~ProDocPreviewControllerBase() override;

    /// Only clears complete: the pages arranged so far stay.
    void BeginPagination() override { SetFlags(kPaginationComplete, 0); }
    /// Pages stay across arrangements (see BeginPagination), so there is nothing to reset.
    void ResetAll() override {}
    bool HasPicture() const override { return !mPictureBytes.empty(); }
    void ClearPicture() override;
    IGraphics* BeginPictureRecording(const Quarn::CoordSize& size) override;
    void EndPictureRecording() override;
    bool DrawPicture(IGraphics& graphics, const Quarn::CoordRect& rect) override;
    bool CopyPictureToClipboard() override;
    bool RenderCurrentPage() override;
    /// Draws the current page through the preview job into the picture;
    /// false when the page could not be drawn.
    virtual bool RenderPagePicture();

    /// The page as the program's own metafile; empty without a picture.
    const std::vector<uint8_t>& GetPictureBytes() const { return mPictureBytes; }

protected:
    /// Forgets the image made for another zoom.
    virtual void DropCachedImage() {}
    /// Draws the picture at a zoom other than 1 (or into a graphics that
    /// cannot take the page's own drawing).
    virtual bool DrawZoomedPicture(IGraphics&, const Quarn::CoordRect&, double) { return false; }
    /// The zoom the window shows at.
    double GetWindowZoom() const;

    std::vector<uint8_t> mPictureBytes;

private:
    std::unique_ptr<ProDocPrintJobPreview> mJob;
    /// The page as drawn against the reference graphics, replayable.
    std::vector<uint8_t> mRecordedPage;
    std::unique_ptr<XWinMetafileRecorder> mRecorder;
};

/// Adds the image made from the picture for the zooms other than 100 %.
class ProDocPreviewControllerWin : public ProDocPreviewControllerBase {
public:
    explicit ProDocPreviewControllerWin(Quarn::OVWindowModel* window) : ProDocPreviewControllerBase(window) {}

    void ClearPicture() override;
    /// The image the page is drawn from at another zoom; none at 100 %.
    const IImage* GetCachedImage() const { return mCachedImage.get(); }
    float GetCachedZoom() const { return mCachedZoom; }

protected:
    void DropCachedImage() override { mCachedImage = nullptr; }
    bool DrawZoomedPicture(IGraphics& graphics, const Quarn::CoordRect& rect, double zoom) override;

private:
    IImage::Ptr mCachedImage;
    float mCachedZoom{1.0f};
};

/// The operation through which the preview job paginates and draws one page.
class XViewPrintOperationPreview : public XViewPrintOperationCommon {
public:
    explicit XViewPrintOperationPreview(IPrintable* printable) : XViewPrintOperationCommon(printable) {}

    bool DoesShowPrintDialog() const { return false; }
    /// Arranges the pages the window's preview controller asks for; false
    /// when the arrangement failed.
    bool Run() override;
    IPrintable* GetPrintView() const { return mPrintable; }
    int32_t GetCurrentPageNumber() const { return mPageNumber; }
    void SetPageNumber(int32_t page) { mPageNumber = page; }
    void SetScale(double scale) { mScale = scale; }
    /// Draws the page into the graphics, from the origin; false when the
    /// page could not be drawn.
    bool Render(IGraphics& graphics);

private:
    int32_t mPageNumber{0};
    double mScale{1.0};
};

class CVPreviewContent;

/// The paper of the page in preview: grey around it, the sheet, the
/// printable area dashed, and the page's picture inside that area.
class CVPreviewDisplay : public CVBasic {
public:
    explicit CVPreviewDisplay(DSDocWindow& window);
    ~CVPreviewDisplay() override;
    void Init();
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool OnMouseDown(const ViewEvent& event) override;
    /// Takes the paper again after page setup or a page change.
    void Refresh();
    void SetBusy(bool busy) { mBusy = busy; }
    const Quarn::CoordSize& GetPaperSize() const { return mPaperSize; }
    CVPreviewContent* GetContentView() const { return mContent; }

private:
    void TakePaperSize();
    void LayoutContent();

    DSDocWindow& mWindow;
    Quarn::CoordSize mPaperSize;
    CVPreviewContent* mContent{nullptr};
    bool mBusy{false};
};

/// The printable area of the page in preview, showing the page's picture.
class CVPreviewContent : public CVBasic {
public:
    explicit CVPreviewContent(DSDocWindow& window) : mWindow(window) {}
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    DSDocWindow& mWindow;
};

/// Makes the window's preview display under the parent.
CVPreviewDisplay* CreatePreviewDisplay(IView& parent, DSDocWindow& window);
