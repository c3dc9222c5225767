#pragma once

// Printing: the job that connects a program's document to a print
// operation, the operation that asks a printable for its pages and sends
// them to a printer, and the helpers a printable draws its pages with.

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "viewkit/IGraphics.h"
#include "viewkit/IImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct igTextSpan;
class IView;
class XViewPrintOperationCommon;
struct HWND__;

/// Measures text for a graphics the way the view system lays it out.
class XGraphicsTextEmulation {
public:
    explicit XGraphicsTextEmulation(IGraphics* graphics) : mGraphics(graphics) {}
    IGraphics* GetGraphics() const { return mGraphics; }
    double MeasureText(std::u16string_view text, const igTextSpan& style) const;

private:
    IGraphics* mGraphics;
};

/// What measures text for a graphics when not the graphics itself (not
/// owned); a printer's graphics borrows the reference graphics' one.
XGraphicsTextEmulation* GetTextImplementation(const IGraphics& graphics);
void SetTextImplementation(IGraphics& graphics, XGraphicsTextEmulation* text);

/// Records drawing into a picture.
class IGraphicsRecorder {
public:
    virtual ~IGraphicsRecorder() = default;
    /// The graphics to draw the picture of that rectangle into.
    virtual IGraphics* BeginRecording(const Quarn::CoordRect& rect) = 0;
    /// The picture drawn since BeginRecording; none without one.
    virtual IImage::Ptr EndRecording() = 0;
    /// Drops a recording begun.
    virtual void AbandonRecording() = 0;
};
/// A recorder drawing as `reference` measures (not owned; may be none).
std::unique_ptr<IGraphicsRecorder> CreateGenericGraphicsRecorder(IGraphics* reference);

/// What a print operation tells the printable about the page.
struct IPrintInfo {
    int32_t option{0};
    bool facingPages{false};
    /// Applied left, layout left, applied right and layout right margins.
    Quarn::Coord marginA, marginB, marginC, marginD;
    Quarn::Coord topMargin, bottomMargin;
    double scaleFactor{1};
    int32_t copies{1};
    /// 0 and 0: every page.
    int32_t firstPage{0};
    int32_t lastPage{0};
    Quarn::CoordSize paperSize;
    /// The printable area, in points of the paper.
    Quarn::CoordRect pageRect;
};

/// Where a page goes on the paper: user space = paper points * scale + offset.
struct XPrintTransform {
    Quarn::CoordPoint offset;
    double scale{1};
};

/// What a print operation prints.
class IPrintable {
public:
    virtual ~IPrintable() = default;
    /// True when the page was drawn (or there was nothing to draw), false to stop.
    virtual bool PrintPage(XViewPrintOperationCommon& operation, IGraphics& graphics, int32_t page,
                           const Quarn::CoordRect& pageRect, const XPrintTransform& transform) = 0;
    /// The number of pages; `ok` false when they cannot be counted.
    virtual int32_t CountPages(const IPrintInfo* info, IGraphics* graphics, bool& ok) = 0;
    virtual void BeginPrinting() {}
    virtual void EndPrinting() {}
};

/// Draws a view tree as one page.
class XPrintablePageWithViewsHelper {
public:
    XPrintablePageWithViewsHelper(const Quarn::CoordRect& pageRect, const XPrintTransform& transform, IView* view)
        : mPageRect(pageRect), mTransform(transform), mView(view) {}
    /// Draws the view, clipped to the page, through the transform.
    void DrawPage(IGraphics& graphics) const;
    void DrawView(IGraphics& graphics, IView* view) const;

private:
    Quarn::CoordRect mPageRect;
    XPrintTransform mTransform;
    IView* mView;
};

/// What every print operation shares: the printable, the print info, the range
/// and the current page.
class XViewPrintOperationCommon {
public:
    explicit XViewPrintOperationCommon(IPrintable* printable) : mPrintable(printable) {}
    virtual ~XViewPrintOperationCommon() = default;
    XViewPrintOperationCommon(const XViewPrintOperationCommon&) = delete;
    XViewPrintOperationCommon& operator=(const XViewPrintOperationCommon&) = delete;

    /// Prints; false when the job did not complete.
    virtual bool Run() = 0;

    IPrintInfo& GetPrintInfo() { return mInfo; }
    const IPrintInfo& GetPrintInfo() const { return mInfo; }
    void SetPageRange(int32_t first, int32_t last) {
        mFirstPage = first;
        mLastPage = last;
    }
    /// 1 portrait, 2 landscape.
    void SetOrientation(int32_t orientation) { mOrientation = orientation; }
    int32_t GetOrientation() const { return mOrientation; }
    uint32_t GetCurrentPage() const { return mCurrentPage; }
    void SetDoesShowPrintDialog(bool show) { mShowPrintDialog = show; }
    void SetDoesShowProgressDialog(bool show) { mShowProgressDialog = show; }
    bool DoesShowProgressDialog() const { return mShowProgressDialog; }

protected:
    IPrintable* mPrintable;
    IPrintInfo mInfo;
    int32_t mFirstPage{0};
    int32_t mLastPage{0};
    int32_t mOrientation{1};
    uint32_t mCurrentPage{0};
    bool mShowPrintDialog{false};
    bool mShowProgressDialog{false};
};

/// Prints to a Windows printer through its device context.
class XViewPrintOperationWin32 : public XViewPrintOperationCommon {
public:
    /// The program's side of an operation.
    class XDelegate {
    public:
        virtual ~XDelegate() = default;
        virtual void BeginPrinting(XViewPrintOperationWin32& operation) = 0;
        virtual void ShowPageProgress() = 0;
        virtual void EndPrinting() = 0;
        virtual HWND__* GetOwnerWindow() = 0;
        virtual HWND__* GetProgressWindow() = 0;
        virtual void ShowProgressWindow(bool show) = 0;
        virtual XGraphicsTextEmulation* GetTextImplementation() = 0;
        /// The device-mode bytes to print with, or none for the printer's own.
        virtual const void* GetDeviceMode() = 0;
        virtual bool ShouldAvoidRasterizing() = 0;
    };

    /// The operation running now; its cancel flag stops it after the page at hand.
    static XViewPrintOperationWin32* sCurrentOp;

    /// `outputPort` "FILE:" prints into the output file (SetOutputFile).
    XViewPrintOperationWin32(IPrintable* printable, XDelegate* delegate, const Quarn::unistring& title,
                             const Quarn::unistring& printerName, const Quarn::unistring& outputPort);
    ~XViewPrintOperationWin32() override;

    bool Run() override;

    void SetOutputFile(const std::string& path) { mOutputFile = path; }
    void Cancel() { mCancelled = true; }
    void ClearCancel() { mCancelled = false; }
    bool IsCancelled() const { return mCancelled; }
    /// The file the job went into, once it completed.
    const std::string& GetPrintedFile() const { return mPrintedFile; }
    /// Why the spooler would not take the document (a system error code),
    /// 0 when it took it or the job never reached it.
    uint32_t GetSpoolError() const { return mSpoolError; }
    const std::string& GetOutputFile() const { return mOutputFile; }
    const Quarn::unistring& GetTitle() const { return mTitle; }

private:
    bool PrintOnePage(struct HDC__* dc, int32_t page);

    XDelegate* mDelegate;
    Quarn::unistring mTitle;
    Quarn::unistring mPrinterName;
    Quarn::unistring mOutputPort;
    std::string mOutputFile;
    std::string mPrintedFile;
    uint32_t mSpoolError{0};
    bool mCancelled{false};
};

/// Runs one print job: the job makes the printable and the operation and sets
/// them up; the operation prints.
class XViewPrintJob {
public:
    virtual ~XViewPrintJob() = default;
    virtual IPrintable* CreatePrintable() = 0;
    virtual void DisposePrintable(IPrintable* printable) = 0;
    virtual XViewPrintOperationCommon* CreatePrintOperation(IPrintable* printable) = 0;
    virtual void DisposePrintOperation(XViewPrintOperationCommon* operation) = 0;
    virtual void SetUpPrintInfo(IPrintInfo& info) = 0;
    virtual void SetUpPrintOperation(XViewPrintOperationCommon& operation) = 0;

    /// False when the job did not complete.
    bool ExecutePrintJob();
};
