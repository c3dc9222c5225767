#pragma once

#include "dbcore/DBError.h"
#include "print/DSDocPrintProducer.h"
#include "viewkit/Printing.h"

#include <memory>
#include <string>

namespace Quarn {
class OVWindowModel;
} // namespace Quarn
class IPrintMode;
class ReferenceGraphicsWin32;
class PageFormat;
class PrintSettings;
struct HWND__;

/// The program's side of a Windows print operation: the owner window kept
/// disabled while printing, the progress window with its Cancel, the device
/// mode of the print settings with the page format's paper.
class ProWin32PrintHelper : public XViewPrintOperationWin32::XDelegate {
public:
    static constexpr int kProgressDialog = 5060;
    static constexpr int kFileNameItem = 1088;
    static constexpr int kPageItem = 1089;

    ProWin32PrintHelper(Quarn::OVWindowModel& window, bool showProgress);
    ~ProWin32PrintHelper() override;

    void BeginPrinting(XViewPrintOperationWin32& operation) override;
    void ShowPageProgress() override;
    void EndPrinting() override;
    HWND__* GetOwnerWindow() override { return mOwner; }
    HWND__* GetProgressWindow() override { return mProgress; }
    void ShowProgressWindow(bool show) override;
    XGraphicsTextEmulation* GetTextImplementation() override { return &mTextEmulation; }
    const void* GetDeviceMode() override;
    bool ShouldAvoidRasterizing() override { return mAvoidRasterizing; }

    void SetAvoidRasterizing(bool avoid) { mAvoidRasterizing = avoid; }
    /// The operation for the printable, on the settings' printer (or the
    /// current one when that is not installed).
    XViewPrintOperationWin32* CreateOperation(IPrintable* printable);
    /// What kept the last operation's output from being written (error 3438
    /// naming the file and why), or no error.
    const Quarn::DBError& GetFailure() const { return mFailure; }

private:
    PrintSettings* mSettings{nullptr};
    PageFormat* mFormat{nullptr};
    bool mShowProgress;
    HWND__* mOwner{nullptr};
    HWND__* mProgress{nullptr};
    XViewPrintOperationWin32* mOperation{nullptr};
    XGraphicsTextEmulation mTextEmulation{nullptr};
    std::u16string mFileName;
    IPrintMode* mHeldMode{nullptr};
    bool mAvoidRasterizing{false};
    Quarn::DBError mFailure;
};

/// A print job over a window; also what the arranger, the printable and the
/// printed views ask for.
class ProDocPrintJobBase : public XViewPrintJob, public DSDocPrintProducer {
public:
    static constexpr int32_t kPrinterJob = 0;
    static constexpr int32_t kPreviewJob = 1;

    ~ProDocPrintJobBase() override;

    IPrintable* CreatePrintable() override;
    void DisposePrintable(IPrintable* printable) override;
    void DisposePrintOperation(XViewPrintOperationCommon* operation) override;
    void SetUpPrintInfo(IPrintInfo& info) override;
    void SetUpPrintOperation(XViewPrintOperationCommon& operation) override;

    DSDocPageArranger* CreatePageArranger() override;
    void DisposePageArranger(DSDocPageArranger* arranger) override;
    LayoutObjectViewFactory* CreateLayoutObjectViewFactory() override;
    void DisposeLayoutObjectViewFactory(LayoutObjectViewFactory* factory) override;
    IGraphics* AcquireGraphics() override;
    void ReleaseGraphics() override;
    void GetPrintTime(int64_t& time) override { time = mPrintTime; }

    int32_t GetKind() const { return mKind; }
    int32_t GetGraphicsUseCount() const { return mGraphicsUses; }

protected:
    ProDocPrintJobBase(Quarn::OVWindowModel& window, bool showProgress, int32_t kind);
    Quarn::OVWindowModel& mWindow;
    bool mShowProgress;
    int32_t mPreviousUserMode{8};
    int32_t mKind;

private:
    int32_t mGraphicsUses{0};
    ReferenceGraphicsWin32* mReference{nullptr};
    int64_t mPrintTime{0};
};

/// Prints a window on the current printer.
class ProDocPrintJobWin32 : public ProDocPrintJobBase {
public:
    ProDocPrintJobWin32(Quarn::OVWindowModel& window, bool showProgress);
    ~ProDocPrintJobWin32() override;

    XViewPrintOperationCommon* CreatePrintOperation(IPrintable* printable) override;
    void SetUpPrintInfo(IPrintInfo& info) override;
    int16_t GetPrintType() override;
    int16_t GetPageNumberOffset() override;
    const Quarn::DBError& GetFailure() const { return mHelper.GetFailure(); }

private:
    ProWin32PrintHelper mHelper;
};

/// Renders preview pages for the window's preview controller.
class ProDocPrintJobPreview : public ProDocPrintJobBase {
public:
    explicit ProDocPrintJobPreview(Quarn::OVWindowModel& window);

    XViewPrintOperationCommon* CreatePrintOperation(IPrintable* printable) override;
    /// The paper, and the printable area the pages are arranged in.
    void SetUpPrintInfo(IPrintInfo& info) override;
    int16_t GetPrintType() override { return 1; }
    /// Draws the page of the window's preview into the graphics, from the
    /// origin; false when it could not be drawn.
    bool RenderPage(IGraphics& graphics, int32_t page);
    int16_t GetPageNumberOffset() override { return 0; }

private:
    Quarn::CoordSize mPaperSize;
};

/// Prints the window; true when it printed. `printedFile`, when given, gets
/// the file the pages went into. A job whose output could not be written puts
/// that error into `failure`; other jobs that did not complete (cancelled,
/// stopped by the arranger) have reported themselves and leave it alone. A
/// layout wider than the page is announced first, and the user may stop there.
bool PrintDocument(Quarn::OVWindowModel& window, bool showProgress, std::string* printedFile = nullptr,
                   Quarn::DBError* failure = nullptr);

/// The file the next job prints into when its settings print to a file (the
/// print dialog's answer); the job takes it.
void SetPrintToFilePath(const std::string& path);
