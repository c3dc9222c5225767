/*
 * Prints a document window or renders one of its preview pages. A job object readies the window,
 * then hands out the printable, the page arranger, the margins and the measuring graphics that the
 * print operation asks for. A printer job also owns a helper, which picks the printer, port and
 * device mode, disables the owner window and runs the progress window with its Cancel. The printer
 * job changes the window's user mode for its lifetime and its destructor puts it back. A path set
 * for printing to a file waits in a static string until an operation takes it.
 */
#include "print/ProDocPrintJob.h"

#include "dbcore/DBErrorDetails.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "print/CurrentPrinter.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/DSDocPrintable.h"
#include "print/PageFormat.h"
#include "print/PageWidth.h"
#include "print/PrintHost.h"
#include "print/PrintMode.h"
#include "print/PrintSettings.h"
#include "print/PrintingFile.h"
#include "print/ProDocPageArranger.h"
#include "print/ProDocPreviewController.h"
#include "print/ReferenceGraphics.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ModalState.h"
#include "win/AfxApp.h"
#include "win/AfxWnd.h"
#include "win/WinPrint.h"

#include <array>
#include <filesystem>
#include <chrono>

namespace {

constexpr int32_t kOutputNotWritten = 3438;

std::string& PrintToFilePath() {
    static std::string path;
    return path;
}

// Null when the window's file user has no printing file; each caller then falls back to defaults
// of its own.
PrintingFile* FileOf(Quarn::OVWindowModel& window) {
    return GetPrintingFile(window.GetFileUser());
}

HWND ActiveDocumentWindow(bool hiddenToo) {
    PrintHost* host = GetPrintHost();
    return host ? host->GetActiveDocumentWindow(hiddenToo) : nullptr;
}

// Holds at most 255 characters, since the buffer of 256 includes the terminator. No window, or a
// failed call, gives an empty title.
Quarn::unistring WindowTitle(HWND window) {
    if (!window) return {};
    std::array<char16_t, 256> title{};
    const int length = GetWindowTextW(window, title.data(), int(title.size()));
    return Quarn::unistring(std::u16string(title.data(), size_t(std::max(length, 0))));
}

// Puts the window into a user mode; what the mode change answers is not the job's.
void SetMode(Quarn::OVWindowModel& window, int32_t mode) {
    (void)window.SetUserMode(mode, true, true);
}

// Windows that are not document windows are left as they are.
void Autoresize(Quarn::OVWindowModel& window) {
    if (auto* doc = dynamic_cast<DSDocWindow*>(&window)) {
        doc->SetNeedsAutoresize();
        doc->UpdateAutoresizeSize(false);
    }
}

// Error 3438 words it as: the file "^1" could not be written (^2).
Quarn::DBError OutputError(const XViewPrintOperationWin32& operation) {
    const std::string& output = operation.GetOutputFile();
    Quarn::DBError error(kOutputNotWritten);
    // A job that went to a printer has no output file, so the error names its title instead;
    // otherwise only the last path component is shown, without the folder.
    error.AttachFileName(output.empty() ? operation.GetTitle()
                                        : Quarn::unistring::FromUTF8(std::filesystem::path(output).filename().string()));
    const uint32_t code = operation.GetSpoolError();
    Quarn::unistring why;
    if (code == uint32_t(ERROR_PATH_NOT_FOUND))
        why = u"its folder does not exist";
    else if (code == uint32_t(ERROR_ACCESS_DENIED))
        why = u"access denied";
    else if (code == uint32_t(ERROR_PRINT_CANCELLED))
        why = Quarn::unistring::FromUTF8(Win::GetLastPrintError());
    else
        why = u"error " + Quarn::unistring::FromNumber((long long)code);
    // The numeric code travels with the wording, so a caller can still tell the causes apart.
    Quarn::DBFileError::Attach(error, int32_t(code), why);
    return error;
}

} // namespace

// The path stays pending until an operation whose settings print to a file is created, which uses
// it and clears it.
void SetPrintToFilePath(const std::string& path) {
    PrintToFilePath() = path;
}

// Keeps pointers into the file's own settings and page format, so later changes to them are seen
// and the file must outlive the helper. With no printing file both stay null, which means the
// current printer, all pages and portrait.
ProWin32PrintHelper::ProWin32PrintHelper(Quarn::OVWindowModel& window, bool showProgress)
    : mShowProgress(showProgress) {
    if (PrintingFile* file = FileOf(window)) {
        mSettings = &file->GetPrintSettings();
        mFormat = &file->GetPageFormat();
        mFileName = window.GetFileUser().GetPath().GetName();
    }
}

// Gives back the last lock taken by GetDeviceMode; earlier ones were released there when the mode
// changed.
ProWin32PrintHelper::~ProWin32PrintHelper() {
    if (mHeldMode) XHUnlock(mHeldMode->GetHandle());
}

// Turns the settings into an operation with this helper as its delegate. The caller disposes of
// the result, which the job does in DisposePrintOperation.
XViewPrintOperationWin32* ProWin32PrintHelper::CreateOperation(IPrintable* printable) {
    const Quarn::unistring title = WindowTitle(ActiveDocumentWindow(false));
    // Without a file named for this job (a print without dialogs) the pages
    // go through the printer's own port.
    const bool toFile = mSettings && mSettings->GetPrintToFile() && !PrintToFilePath().empty();
    Quarn::unistring printer = mSettings ? mSettings->printerName : Quarn::unistring();
    // The name is remembered before the check below, so a printer that is not installed is
    // remembered too.
    if (!printer.empty()) RememberPrinter(printer);
    if (printer.empty() || !IsInstalledPrinter(printer)) {
        // Falls back to the current printer when the settings name none or an uninstalled one. If
        // there is no current printer either, the name goes on empty.
        std::array<char16_t, CurrentPrinter::kBufferLength> device{}, driver{};
        printer = CurrentPrinter().GetDeviceAndDriver(device.data(), driver.data())
                      ? Quarn::unistring(std::u16string(device.data()))
                      : Quarn::unistring();
    }
    auto* operation =
        new XViewPrintOperationWin32(printable, this, title, printer, toFile ? u"FILE:" : Quarn::unistring());
    // The path is used up here: left in place, it would send the next job that prints to a file
    // into the same one.
    if (toFile) {
        operation->SetOutputFile(PrintToFilePath());
        PrintToFilePath().clear();
    }
    // Without this call the operation keeps its own default range, so a range is set only when the
    // user limited the pages.
    if (mSettings && !mSettings->GetPrintAllPages())
        operation->SetPageRange(mSettings->GetFirstPage(), mSettings->GetLastPage());
    operation->SetOrientation(mFormat && mFormat->IsLandscape() ? 2 : 1);
    return operation;
}

// Returns the data of a device mode that stays locked between calls. The pointer holds until a
// call finds a different mode in the settings or the helper is destroyed; repeated calls with the
// same mode neither lock again nor apply the page format again.
const void* ProWin32PrintHelper::GetDeviceMode() {
    IPrintMode* mode = mSettings ? mSettings->GetPrintMode() : nullptr;
    // Only the program's own PrintMode is accepted; another implementation of the interface counts
    // as no mode.
    if (mode && !dynamic_cast<PrintMode*>(mode)) mode = nullptr;
    if (mode != mHeldMode) {
        // The old mode must be unlocked before mHeldMode is overwritten, because nothing else
        // remembers its handle. The page format is written into the new mode before that one is
        // locked.
        if (mHeldMode) XHUnlock(mHeldMode->GetHandle());
        if (mode && mFormat) mFormat->ApplyToPrintMode(*mode);
        if (mode) XHLock(mode->GetHandle());
        mHeldMode = mode;
    }
    return mHeldMode ? mHeldMode->GetData() : nullptr;
}

// Starts a run with a clean failure and disables the owner, so the user cannot work in it while
// pages are drawn. EndPrinting must follow, since it enables the window again and closes the
// progress window.
void ProWin32PrintHelper::BeginPrinting(XViewPrintOperationWin32& operation) {
    mOperation = &operation;
    mFailure = Quarn::DBError();
    mOwner = nullptr;
    mOwner = ActiveDocumentWindow(true);
    // With no document window, not even a hidden one, the main frame stands in as owner.
    if (!mOwner)
        if (CWnd* frame = AfxGetMainWnd()) mOwner = frame->GetSafeHwnd();
    if (mOwner) EnableWindow(mOwner, FALSE);
    // A cancel left over on the current operation would otherwise stop this run at once.
    if (XViewPrintOperationWin32::sCurrentOp) XViewPrintOperationWin32::sCurrentOp->ClearCancel();
    if (mShowProgress) {
        mProgress = OpenClassicDialog(kProgressDialog, kClassicProgressFlags);
        if (mProgress) {
            Quarn::unistring title = WindowTitle(ActiveDocumentWindow(false));
            if (title.size() > 255) title.resize(255);
            SetClassicItemText(mProgress, kFileNameItem, title);
            SetClassicItemText(mProgress, kPageItem, u"1");
            SetModalDisabledWindow(mOwner);
            ShowClassicDialog(mProgress);
        }
    }
}

// Updates the page number and handles the dialog's pending messages, then returns without waiting.
// A hidden progress window is skipped altogether, so its buttons are not polled either.
void ProWin32PrintHelper::ShowPageProgress() {
    if (!mShowProgress || !mProgress || !IsWindowVisible(mProgress) || !mOperation) return;
    SetClassicItemText(mProgress, kFileNameItem, mFileName);
    SetClassicItemText(mProgress, kPageItem,
                       Quarn::unistring::FromUTF8(std::to_string(unsigned(mOperation->GetCurrentPage()))));
    SetModalDisabledWindow(mOwner);
    // The dialog's own messages, so that its Cancel works between pages: any
    // of its buttons cancels the job.
    int item = 0;
    while (PollClassicDialogEvent(mProgress, item))
        if (item != kClassicNoItem && item > 0 && XViewPrintOperationWin32::sCurrentOp)
            XViewPrintOperationWin32::sCurrentOp->Cancel();
}

// Undoes BeginPrinting. The spool error has to be read first, while mOperation is still set; a
// code of 0 leaves the failure empty.
void ProWin32PrintHelper::EndPrinting() {
    if (mOperation && mOperation->GetSpoolError() != 0)
        mFailure = OutputError(*mOperation);
    CWnd* frame = AfxGetMainWnd();
    // The main frame stays disabled while a dialog, sheet or alert is still modal, because that
    // one relies on it being disabled.
    if (frame && sDialogModalCount <= 0 && sSheetModalCount <= 0 && sAlertModalCount <= 0)
        EnableWindow(frame->GetSafeHwnd(), TRUE);
    // The owner may have been destroyed during the run, hence the check. Enabling it before the
    // progress window closes lets Windows activate it again rather than a window of another
    // program.
    if (mOwner && IsWindow(mOwner)) EnableWindow(mOwner, TRUE);
    if (mProgress) CloseClassicDialog(mProgress);
    mProgress = nullptr;
    SetModalDisabledWindow(nullptr);
    mOperation = nullptr;
}

void ProWin32PrintHelper::ShowProgressWindow(bool show) {
    if (mProgress) ShowWindow(mProgress, show ? SW_SHOW : SW_HIDE);
}

// Only a printer job switches the user mode; a preview leaves the window in the mode it is in. The
// autoresize comes after the switch so that sizes are worked out for the mode being printed. The
// time is taken once, so whatever asks for it during the job gets the same value.
ProDocPrintJobBase::ProDocPrintJobBase(Quarn::OVWindowModel& window, bool showProgress, int32_t kind)
    : mWindow(window), mShowProgress(showProgress), mKind(kind) {
    if (kind == kPrinterJob) {
        mPreviousUserMode = window.GetUserMode();
        SetMode(window, Quarn::DataEntryView::kPrintMode);
    }
    Autoresize(window);
    mPrintTime = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                     .count();
}

// Frees the measuring graphics even if some uses were never released. The previous mode returns
// before the second autoresize, which then sizes the window for that mode.
ProDocPrintJobBase::~ProDocPrintJobBase() {
    if (mReference) DeleteReferenceGraphics(mReference);
    if (mKind != kPrinterJob) return;
    SetMode(mWindow, mPreviousUserMode);
    Autoresize(mWindow);
}

IPrintable* ProDocPrintJobBase::CreatePrintable() {
    return new DSDocPrintable(mWindow, *this, mKind == kPreviewJob);
}

void ProDocPrintJobBase::DisposePrintable(IPrintable* printable) {
    delete printable;
}

void ProDocPrintJobBase::DisposePrintOperation(XViewPrintOperationCommon* operation) {
    delete operation;
}

// The margins arrive in a rectangle used as four numbers: x is left, y top, width right and height
// bottom.
void ProDocPrintJobBase::SetUpPrintInfo(IPrintInfo& info) {
    Quarn::CoordRect margins;
    if (auto* doc = dynamic_cast<DSDocWindow*>(&mWindow)) doc->GetPrintMargins(margins);
    const Quarn::Coord left = margins.x, top = margins.y, right = margins.width, bottom = margins.height;
    const Quarn::Coord least = std::min(left, right);
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    // Both layout flags are needed for facing pages; one alone does not count.
    const bool facing = layout && layout->HasLayoutFlag(0x40) && layout->HasLayoutFlag(0x80);
    const bool useLeast = facing && mKind != kPreviewJob;
    info.option = 0;
    info.facingPages = facing;
    // On facing pages a printer job puts the smaller side margin in A and C, while B and D keep
    // the real ones. With left 54 and right 36, A is 36, B 54, C 36 and D 36; a preview gets 54,
    // 54, 36 and 36.
    info.marginA = useLeast ? least : left;
    info.marginB = left;
    info.topMargin = top;
    info.marginC = useLeast ? least : right;
    info.marginD = right;
    info.bottomMargin = bottom;
}

void ProDocPrintJobBase::SetUpPrintOperation(XViewPrintOperationCommon& operation) {
    operation.SetDoesShowPrintDialog(false);
    operation.SetDoesShowProgressDialog(mShowProgress);
}

// A preview arranges through the window's active preview controller, which may be absent; a
// printer job uses the window's own. Null comes back when there is no controller or the window is
// not a document window.
DSDocPageArranger* ProDocPrintJobBase::CreatePageArranger() {
    auto* doc = dynamic_cast<DSDocWindow*>(&mWindow);
    if (!doc) return nullptr;
    IDocPreviewController* controller =
        mKind == kPreviewJob ? doc->GetActivePreviewController()
                              : static_cast<IDocPreviewController*>(&doc->GetPreviewController());
    if (!controller) return nullptr;
    return new ProDocPageArranger(mWindow, *controller, mKind == kPreviewJob);
}

void ProDocPrintJobBase::DisposePageArranger(DSDocPageArranger* arranger) {
    delete arranger;
}

LayoutObjectViewFactory* ProDocPrintJobBase::CreateLayoutObjectViewFactory() {
    return new ProLayoutObjectViewFactory(&GetSharedControlViewFactory());
}

void ProDocPrintJobBase::DisposeLayoutObjectViewFactory(LayoutObjectViewFactory* factory) {
    delete factory;
}

// Counts uses and creates the graphics on the first one. The count rises even if creation fails,
// so each call needs its ReleaseGraphics, and no new attempt is made until the count is back at 0.
IGraphics* ProDocPrintJobBase::AcquireGraphics() {
    if (++mGraphicsUses == 1) mReference = CreateReferenceGraphics();
    return mReference ? mReference->GetGraphics() : nullptr;
}

void ProDocPrintJobBase::ReleaseGraphics() {
    // A release without a matching acquire is ignored, which keeps the count from going negative.
    // After two acquires the first release leaves 1 and the graphics lives on; the second deletes
    // it.
    if (mGraphicsUses <= 0) return;
    if (--mGraphicsUses == 0) {
        DeleteReferenceGraphics(mReference);
        mReference = nullptr;
    }
}

// The base is built first, so the window is already in print mode when the helper reads its file.
// On destruction the helper goes first and unlocks the device mode before the user mode is
// restored.
ProDocPrintJobWin32::ProDocPrintJobWin32(Quarn::OVWindowModel& window, bool showProgress)
    : ProDocPrintJobBase(window, showProgress, kPrinterJob), mHelper(window, showProgress) {}

ProDocPrintJobWin32::~ProDocPrintJobWin32() = default;

XViewPrintOperationCommon* ProDocPrintJobWin32::CreatePrintOperation(IPrintable* printable) {
    return mHelper.CreateOperation(printable);
}

void ProDocPrintJobWin32::SetUpPrintInfo(IPrintInfo& info) {
    ProDocPrintJobBase::SetUpPrintInfo(info);
    PrintingFile* file = FileOf(mWindow);
    if (!file) return;
    const PageFormat& format = file->GetPageFormat();
    PrintSettings& settings = file->GetPrintSettings();
    info.scaleFactor = format.GetScaling();
    info.copies = settings.GetNumberOfCopies();
    // A range of 0 to 0 stands for all pages. Without a printing file the base's margins are all
    // that is set here.
    info.firstPage = settings.GetPrintAllPages() ? 0 : settings.GetFirstPage();
    info.lastPage = settings.GetPrintAllPages() ? 0 : settings.GetLastPage();
}

int16_t ProDocPrintJobWin32::GetPrintType() {
    PrintingFile* file = FileOf(mWindow);
    return file ? file->GetPrintType() : 1;
}

int16_t ProDocPrintJobWin32::GetPageNumberOffset() {
    PrintingFile* file = FileOf(mWindow);
    return file ? file->GetPrintSettings().GetPageNumberingOffset() : 0;
}

ProDocPrintJobPreview::ProDocPrintJobPreview(Quarn::OVWindowModel& window)
    : ProDocPrintJobBase(window, false, kPreviewJob) {
    if (PrintingFile* file = FileOf(window)) {
        const Quarn::CoordRect paper = file->GetPageFormat().GetAdjustedPaperRect();
        mPaperSize = paper.Size();
    }
}

XViewPrintOperationCommon* ProDocPrintJobPreview::CreatePrintOperation(IPrintable* printable) {
    return new XViewPrintOperationPreview(printable);
}

void ProDocPrintJobPreview::SetUpPrintInfo(IPrintInfo& info) {
    ProDocPrintJobBase::SetUpPrintInfo(info);
    info.paperSize = mPaperSize;
    if (auto* doc = dynamic_cast<DSDocWindow*>(&mWindow)) doc->GetPrintableArea(info.pageRect);
    // Only the size of the printable area is kept. Its offset on the paper is dropped because
    // RenderPage draws from the origin.
    info.pageRect.x = info.pageRect.y = Quarn::Coord(0);
}

// Does for a single page what a job does for a run, with a fresh printable and operation per call.
// The operation goes before the printable it was made from.
bool ProDocPrintJobPreview::RenderPage(IGraphics& graphics, int32_t page) {
    IPrintable* printable = CreatePrintable();
    if (!printable) return false;
    // The cast holds because this class's CreatePrintOperation makes nothing but preview
    // operations; an override returning another type would break it.
    auto* operation = static_cast<XViewPrintOperationPreview*>(CreatePrintOperation(printable));
    SetUpPrintInfo(operation->GetPrintInfo());
    SetUpPrintOperation(*operation);
    operation->SetPageNumber(page);
    const bool drawn = operation->Render(graphics);
    DisposePrintOperation(operation);
    DisposePrintable(printable);
    return drawn;
}

bool PrintDocument(Quarn::OVWindowModel& window, bool showProgress, std::string* printedFile,
                   Quarn::DBError* failure) {
    // What the page cannot hold is cut off, never without a word.
    if (!ConfirmWidthBeyondPage(window)) return false;
    ProDocPrintJobWin32 job(window, showProgress);
    const bool printed = job.ExecutePrintJob();
    if (printed && printedFile) *printedFile = Win::GetLastPrintedFile();
    if (!printed && failure && job.GetFailure().IsError()) *failure = job.GetFailure();
    return printed;
}
