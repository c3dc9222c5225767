/*
 * Carries a print job from setup to the spooler. The job makes a printable and an operation, sets
 * the operation up, runs it and disposes of both. The Win32 operation opens a printer context,
 * writes the paper's measures in points into the print info, has the printable count its pages,
 * then draws each page through a graphics laid over the printer's cairo context. Text measurers
 * sit in one locked table keyed by graphics address, so printer and recorder graphics can borrow
 * one.
 */
#include "viewkit/Printing.h"

#include "viewkit/IView.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/TextShaping.h"
#include "win/WinPrint.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

XViewPrintOperationWin32* XViewPrintOperationWin32::sCurrentOp = nullptr;

namespace {

std::mutex& TextImplementationsLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<const IGraphics*, XGraphicsTextEmulation*>& TextImplementations() {
    static std::unordered_map<const IGraphics*, XGraphicsTextEmulation*> map;
    return map;
}

} // namespace

// The lock covers the lookup alone; the measurer is not owned here, so whoever registered it must
// keep it alive while callers use it.
XGraphicsTextEmulation* GetTextImplementation(const IGraphics& graphics) {
    std::lock_guard guard(TextImplementationsLock());
    const auto it = TextImplementations().find(&graphics);
    return it == TextImplementations().end() ? nullptr : it->second;
}

void SetTextImplementation(IGraphics& graphics, XGraphicsTextEmulation* text) {
    std::lock_guard guard(TextImplementationsLock());
    if (text)
        TextImplementations()[&graphics] = text;
    else
        TextImplementations().erase(&graphics);
}

double XGraphicsTextEmulation::MeasureText(std::u16string_view text, const igTextSpan& style) const {
    return igMeasureText(text, style);
}

namespace {

class GenericRecorder : public IGraphicsRecorder {
public:
    explicit GenericRecorder(IGraphics* reference) : mReference(reference) {}

    // Sizes round up and are at least one pixel: a 30.2 by 0 rectangle records into 31 by 1. The
    // translation puts the rectangle's corner at pixel 0, 0.
    IGraphics* BeginRecording(const Quarn::CoordRect& rect) override {
        const int width = std::max(1, int(std::ceil(double(rect.width))));
        const int height = std::max(1, int(std::ceil(double(rect.height))));
        mGraphics = std::make_unique<RasterGraphics>(width, height);
        mGraphics->Translate(-rect.x, -rect.y);
        if (mReference) SetTextImplementation(*mGraphics, GetTextImplementation(*mReference));
        return mGraphics.get();
    }
    IImage::Ptr EndRecording() override {
        if (!mGraphics) return {};
        IImage::Ptr picture(mGraphics->GetImage());
        mGraphics.reset();
        return picture;
    }
    void AbandonRecording() override { mGraphics.reset(); }

private:
    IGraphics* mReference;
    std::unique_ptr<RasterGraphics> mGraphics;
};

// A refusal that left no reason is still a refusal.
uint32_t SpoolError() {
    const DWORD error = GetLastError();
    return error != 0 ? uint32_t(error) : uint32_t(ERROR_WRITE_FAULT);
}

} // namespace

std::unique_ptr<IGraphicsRecorder> CreateGenericGraphicsRecorder(IGraphics* reference) {
    return std::make_unique<GenericRecorder>(reference);
}

// The offset goes on before the scale, so it stays in paper units: with offset 18 and scale 0.5, x
// 100 lands at 18 + 50 = 68. The clip precedes the shift by the view's bounds origin, so it is
// measured from the page's corner.
void XPrintablePageWithViewsHelper::DrawView(IGraphics& graphics, IView* view) const {
    if (!view) return;
    graphics.SaveState();
    graphics.Translate(mTransform.offset.x, mTransform.offset.y);
    if (mTransform.scale > 0 && mTransform.scale != 1) graphics.Scale(mTransform.scale, mTransform.scale);
    graphics.ClipToRect(mPageRect);
    const Quarn::CoordRect bounds = view->GetBounds();
    graphics.Translate(-bounds.x, -bounds.y);
    view->Draw(graphics, bounds);
    graphics.RestoreState();
}

void XPrintablePageWithViewsHelper::DrawPage(IGraphics& graphics) const {
    DrawView(graphics, mView);
}

XViewPrintOperationWin32::XViewPrintOperationWin32(IPrintable* printable, XDelegate* delegate,
                                                   const Quarn::unistring& title, const Quarn::unistring& printerName,
                                                   const Quarn::unistring& outputPort)
    : XViewPrintOperationCommon(printable), mDelegate(delegate), mTitle(title), mPrinterName(printerName),
      mOutputPort(outputPort) {}

XViewPrintOperationWin32::~XViewPrintOperationWin32() {
    if (sCurrentOp == this) sCurrentOp = nullptr;
}

bool XViewPrintOperationWin32::PrintOnePage(HDC dc, int32_t page) {
    RasterGraphics graphics(Win::GetPrinterPageCairo(dc), true);
    SetTextImplementation(graphics, mDelegate ? mDelegate->GetTextImplementation() : nullptr);
    const double scale = mInfo.scaleFactor > 0 ? mInfo.scaleFactor : 1;
    // The printable works in unscaled units: a printable area 540 points wide at scale 0.5 gives a
    // page 1080 units wide, which the transform shrinks back to 540.
    const Quarn::CoordRect page_{Quarn::Coord(0), Quarn::Coord(0), Quarn::Coord(mInfo.pageRect.width / scale),
                                 Quarn::Coord(mInfo.pageRect.height / scale)};
    XPrintTransform transform;
    transform.offset = mInfo.pageRect.Origin();
    transform.scale = scale;
    const bool drawn = mPrintable->PrintPage(*this, graphics, page, page_, transform);
    // The table is keyed by address, so the entry must go before this graphics does, or a later
    // one at the same address would find it.
    SetTextImplementation(graphics, nullptr);
    return drawn;
}

bool XViewPrintOperationWin32::Run() {
    if (!mPrintable) return false;
    sCurrentOp = this;
    mSpoolError = 0;
    if (mDelegate) mDelegate->BeginPrinting(*this);
    bool completed = false;
    // The device mode the job prints with, turned as the operation asks.
    std::vector<unsigned char> mode;
    // Driver data follows the structure's dmSize bytes, so both parts are copied; the edits below
    // then leave the delegate's own bytes alone.
    if (const auto* given = static_cast<const DEVMODEW*>(mDelegate ? mDelegate->GetDeviceMode() : nullptr)) {
        mode.assign(reinterpret_cast<const unsigned char*>(given),
                    reinterpret_cast<const unsigned char*>(given) + size_t(given->dmSize) + given->dmDriverExtra);
        reinterpret_cast<DEVMODEW*>(mode.data())->dmOrientation = SHORT(mOrientation == 2 ? 2 : 1);
        reinterpret_cast<DEVMODEW*>(mode.data())->dmCopies = SHORT(std::clamp(mInfo.copies, 1, 9999));
    }
    const HDC dc = CreateDCW(nullptr, mPrinterName.c_str(), nullptr,
                             mode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(mode.data()));
    const bool toFile = mOutputPort == u"FILE:";
    if (dc && (!toFile || !mOutputFile.empty())) {
        const int dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
        auto points = [dpi](int dots) { return Quarn::Coord(dots * 72.0 / dpi); };
        // Overwrites whatever the job's setup put here, before pages are counted. At 600 dpi, 300
        // dots become 36 points.
        mInfo.paperSize = {points(GetDeviceCaps(dc, PHYSICALWIDTH)), points(GetDeviceCaps(dc, PHYSICALHEIGHT))};
        mInfo.pageRect = {points(GetDeviceCaps(dc, PHYSICALOFFSETX)), points(GetDeviceCaps(dc, PHYSICALOFFSETY)),
                          points(GetDeviceCaps(dc, HORZRES)), points(GetDeviceCaps(dc, VERTRES))};
        bool counted = false;
        const int32_t count = mPrintable->CountPages(&mInfo, nullptr, counted);
        // Zero limits mean the whole document. Asking for 3 to 10 of 5 pages prints 3 to 5; asking
        // for 7 to 9 leaves first above last, so no document starts and the spool error stays 0.
        const int32_t first = std::max(1, mFirstPage);
        const int32_t last = mLastPage > 0 ? std::min(mLastPage, count) : count;
        const Quarn::unistring output = toFile ? Quarn::unistring::FromUTF8(mOutputFile) : Quarn::unistring();
        DOCINFOW info;
        info.lpszDocName = mTitle.c_str();
        info.lpszOutput = toFile ? output.c_str() : nullptr;
        // Clears an older code, so a refusal that sets none is reported as ERROR_WRITE_FAULT.
        SetLastError(0);
        const bool started = counted && first <= last && StartDocW(dc, &info) > 0;
        if (counted && first <= last && !started) mSpoolError = SpoolError();
        if (started) {
            bool failed = false;
            mPrintable->BeginPrinting();
            // A printer that makes the copies itself gets the pages once.
            const int32_t copies = Win::PrinterMakesCopies(dc) ? 1 : std::max(1, mInfo.copies);
            // Copies come out collated: two copies of pages 1 to 3 go as 1 2 3 1 2 3. A cancel is
            // noticed between pages.
            for (int32_t copy = 0; copy < copies && !failed && !mCancelled; ++copy) {
                for (int32_t page = first; page <= last && !failed && !mCancelled; ++page) {
                    mCurrentPage = uint32_t(page);
                    if (StartPage(dc) <= 0) {
                        mSpoolError = SpoolError();
                        failed = true;
                        break;
                    }
                    const bool drawn = PrintOnePage(dc, page);
                    if (EndPage(dc) <= 0) mSpoolError = SpoolError();
                    // A page the printable did not draw also ends the job, but leaves the spool
                    // error at 0, which tells it from a refusal by the spooler.
                    failed = mSpoolError != 0 || !drawn;
                    if (mDelegate) mDelegate->ShowPageProgress();
                }
            }
            mPrintable->EndPrinting();
            if (failed || mCancelled) {
                AbortDoc(dc);
            } else if (EndDoc(dc) > 0) {
                mPrintedFile = Win::GetLastPrintedFile();
                completed = true;
            } else {
                mSpoolError = SpoolError();
            }
        }
    }
    if (dc) DeleteDC(dc);
    // Also reached when no context opened or no document started, so it pairs with the delegate's
    // BeginPrinting above.
    if (mDelegate) mDelegate->EndPrinting();
    if (sCurrentOp == this) sCurrentOp = nullptr;
    return completed;
}

// The operation holds the printable as a bare pointer, so it is disposed of first; the printable
// is also given back when no operation could be made.
bool XViewPrintJob::ExecutePrintJob() {
    IPrintable* printable = CreatePrintable();
    if (!printable) return false;
    XViewPrintOperationCommon* operation = CreatePrintOperation(printable);
    if (!operation) {
        DisposePrintable(printable);
        return false;
    }
    SetUpPrintInfo(operation->GetPrintInfo());
    SetUpPrintOperation(*operation);
    const bool completed = operation->Run();
    DisposePrintOperation(operation);
    DisposePrintable(printable);
    return completed;
}
