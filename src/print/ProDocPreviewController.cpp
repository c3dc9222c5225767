/*
 * Shows one page of a print preview and keeps it as metafile bytes, so that it can be redrawn or
 * copied without running the print job again. CVPreviewContent calls RenderCurrentPage and then
 * DrawPicture on the window's controller. The controller records the page at scale 1 into
 * mRecordedPage and replays that into a second recorder, whose bytes become mPictureBytes. At zoom
 * 1 the bytes are replayed directly; at other zooms the Windows controller draws a cached image.
 * CVPreviewDisplay paints the paper around the content view and opens the context menu.
 */
#include "print/ProDocPreviewController.h"

#include "basekit/Unicode.h"
#include "dbcore/KTPosition.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "platkit/XScrap.h"
#include "print/DSDocPrintable.h"
#include "print/PageFormat.h"
#include "print/PageWidth.h"
#include "print/PrintingFile.h"
#include "print/ProDocPrintJob.h"
#include "print/ReferenceGraphics.h"
#include "ui/dialogs/AppUIState.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"
#include "viewkit/XWinMetafileRecorder.h"
#include "win/AfxApp.h"
#include "win/AfxWin.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPreviewGrey = 0.75f;
constexpr float kPaperGrey = 0.9375f;
/// Who may see a preview's menu: browse and print access.
constexpr uint32_t kPreviewMenuAccess = 0x6000;
constexpr int kPreviewMenu = 39;
// The menu whose texts name the commands the menu bar in force may not show.
constexpr int kContextTextsMenu = 39;
constexpr UINT kCopy = 57634, kPrintSetup = 57606, kPrint = 57607;
/// The note above the page of a layout wider than the page: its words, size and colour.
constexpr int kWiderThanPageNote = 3141;
constexpr double kNoteSize = 10;
constexpr igColor kNoteColor{0.75f, 0, 0, 1};

// Null for a null window as well as for a window of another kind.
DSDocWindow* DocOf(Quarn::OVWindowModel* window) {
    return dynamic_cast<DSDocWindow*>(window);
}

// Rounds up so that a fraction of a unit is not cut off, and gives at least 1: 611.2 becomes 612
// and 0 becomes 1.
int32_t WholeUnits(Quarn::Coord value) {
    return std::max(1, int32_t(std::ceil(double(value))));
}

/// Replays a page's bytes into the graphics at the rectangle's origin,
/// clipped to it.
bool ReplayInto(const std::vector<uint8_t>& bytes, IGraphics& graphics, const Quarn::CoordRect& rect) {
    graphics.SaveState();
    // Clips before translating, because the rectangle is in the caller's coordinates and would be
    // shifted twice afterwards.
    graphics.ClipToRect(rect);
    graphics.Translate(rect.x, rect.y);
    const bool drawn = XWinMetafileRecorder::Replay(bytes, graphics);
    graphics.RestoreState();
    return drawn;
}

} // namespace

ProDocPreviewControllerBase::ProDocPreviewControllerBase(Quarn::OVWindowModel* window)
    : DSDocPreviewControllerBase(window, 1) {}

// Defined here because the header only forward-declares the job and the recorder, and their
// unique_ptr members need the complete types to delete them.
ProDocPreviewControllerBase::~ProDocPreviewControllerBase() = default;

// Both buffers go together: at zoom 1 DrawPicture prefers mRecordedPage, so one left behind would
// be drawn in place of a newer picture.
void ProDocPreviewControllerBase::ClearPicture() {
    mPictureBytes.clear();
    mRecordedPage.clear();
}

void ProDocPreviewControllerWin::ClearPicture() {
    ProDocPreviewControllerBase::ClearPicture();
    mCachedImage = nullptr;
    mCachedZoom = 1.0f;
}

// The old picture is gone from here on, and HasPicture is false until EndPictureRecording. The
// recorder returned stays the controller's and is destroyed by that call. mRecordedPage is left
// alone, since RenderPagePicture replays it after calling this.
IGraphics* ProDocPreviewControllerBase::BeginPictureRecording(const Quarn::CoordSize& size) {
    mPictureBytes.clear();
    DropCachedImage();
    mRecorder = std::make_unique<XWinMetafileRecorder>(WholeUnits(size.width), WholeUnits(size.height));
    return mRecorder.get();
}

void ProDocPreviewControllerBase::EndPictureRecording() {
    if (mRecorder) mPictureBytes = mRecorder->GetBytes();
    mRecorder.reset();
}

double ProDocPreviewControllerBase::GetWindowZoom() const {
    const DSDocWindow* doc = DocOf(GetWindow());
    const double zoom = doc ? doc->GetScaleFactor() : 1.0;
    return zoom > 0 ? zoom : 1.0;
}

bool ProDocPreviewControllerBase::DrawPicture(IGraphics& graphics, const Quarn::CoordRect& rect) {
    if (!HasPicture()) return false;
    // A graphics that records pages takes the page's own drawing.
    if (dynamic_cast<XWinMetafileRecorder*>(&graphics)) return ReplayInto(mPictureBytes, graphics, rect);
    const double zoom = GetWindowZoom();
    if (zoom == 1.0) {
        DropCachedImage();
        // A picture recorded only through BeginPictureRecording and EndPictureRecording may have
        // no recorded page, and its own bytes are used then.
        const std::vector<uint8_t>& page = mRecordedPage.empty() ? mPictureBytes : mRecordedPage;
        XGraphicsTextEmulation* ownText = GetTextImplementation(graphics);
        std::unique_ptr<XGraphicsTextEmulation> emulation;
        if (!ownText) {
            emulation = std::make_unique<XGraphicsTextEmulation>(&graphics);
            SetTextImplementation(graphics, emulation.get());
        }
        const bool drawn = ReplayInto(page, graphics, rect);
        // The emulation made here dies when this block ends, so it is taken out of the graphics
        // first. One that the graphics brought along stays in place.
        if (!ownText) SetTextImplementation(graphics, nullptr);
        return drawn;
    }
    return DrawZoomedPicture(graphics, rect, zoom);
}

bool ProDocPreviewControllerWin::DrawZoomedPicture(IGraphics& graphics, const Quarn::CoordRect& rect, double zoom) {
    // One image is kept, for one zoom. The comparison is made in float because the zoom is stored
    // that way.
    if (mCachedImage && mCachedZoom != float(zoom)) mCachedImage = nullptr;
    if (!mCachedImage) {
        // Page units times zoom give pixels: a page 600 wide at 1.5 makes an image 900 wide.
        const int width = std::max(1, int(std::lround(double(rect.width) * zoom)));
        const int height = std::max(1, int(std::lround(double(rect.height) * zoom)));
        // The product is formed in 64 bits so that two large sides cannot overflow it. Past the
        // limits nothing is drawn and no image is cached.
        if (width > IImage::kMaxSide || height > IImage::kMaxSide || int64_t(width) * height > IImage::kMaxPixels)
            return false;
        RasterGraphics raster(width, height, zoom);
        if (!raster.GetImage() || !XWinMetafileRecorder::Replay(mPictureBytes, raster)) return false;
        // Keeps the image beyond the raster graphics, which ends with this block.
        mCachedImage = IImage::Ptr(raster.GetImage());
        mCachedZoom = float(zoom);
    }
    graphics.DrawImage(mCachedImage.get(), rect);
    return true;
}

bool ProDocPreviewControllerBase::CopyPictureToClipboard() {
    if (!HasPicture()) return false;
    XScrap::ClearScrap();
    XScrap::PutScrap(Quarn::QuadChar::kType_META, mPictureBytes);
    // The scrap is asked whether the picture arrived, and the clipboard is marked as changed only
    // if it did.
    if (!XScrap::TestScrap(Quarn::QuadChar::kType_META)) return false;
    CommandStateWord() |= kClipboardChangedState;
    return true;
}

bool ProDocPreviewControllerBase::RenderCurrentPage() {
    // An existing picture is taken as current without comparing page numbers, so whatever changes
    // the page or its content has to call ClearPicture first.
    if (HasPicture()) return true;
    Quarn::OVWindowModel* window = GetWindow();
    if (!window) return false;
    if (!mJob) mJob = std::make_unique<ProDocPrintJobPreview>(*window);
    // The first try succeeds when the page is already arranged. Otherwise the job arranges pages,
    // and the page is tried once more.
    if (!RenderPagePicture() && mJob->ExecutePrintJob()) RenderPagePicture();
    return HasPicture();
}

bool ProDocPreviewControllerBase::RenderPagePicture() {
    DSDocWindow* doc = DocOf(GetWindow());
    if (!doc || !mJob) return false;
    mRecordedPage.clear();
    // A page that was never arranged has nothing to draw.
    Quarn::KTPosition entries;
    // The entries themselves are not used here; the lookup only tells whether the page was
    // arranged.
    if (!FindPageEntries(GetCurrentPage(), entries)) return false;
    Quarn::CoordRect area;
    doc->GetPrintableArea(area);
    // The picture starts at its own corner. The margins are applied by CVPreviewDisplay, which
    // places the content view at them.
    area.x = area.y = Quarn::Coord(0);
    // The page is drawn against the reference graphics: it measures text as
    // the arrangement measured it.
    std::unique_ptr<ReferenceGraphicsWin32> reference(CreateReferenceGraphics());
    if (!reference) return false;
    XWinMetafileRecorder recording(WholeUnits(area.width), WholeUnits(area.height));
    SetTextImplementation(recording, reference->GetTextEmulation());
    const double zoom = doc->GetScaleFactor();
    // The job has to draw at scale 1 whatever zoom the window shows. There is no return between
    // this call and the one that restores the zoom, so a failed rendering restores it too.
    doc->RetainScaleFactor(1.0);
    const bool rendered = mJob->RenderPage(recording, int32_t(std::min<int64_t>(GetCurrentPage(), INT32_MAX)));
    doc->RetainScaleFactor(zoom);
    // The emulation is borrowed from the reference graphics, so it is detached before either of
    // them goes.
    SetTextImplementation(recording, nullptr);
    mRecordedPage = recording.GetBytes();
    if (!rendered || mRecordedPage.empty()) return false;
    IGraphics* picture = BeginPictureRecording(area.Size());
    SetTextImplementation(*picture, reference->GetTextEmulation());
    const bool replayed = XWinMetafileRecorder::Replay(mRecordedPage, *picture);
    SetTextImplementation(*picture, nullptr);
    EndPictureRecording();
    // Bytes of a replay that failed must not count as a picture, since HasPicture only looks for
    // an empty buffer.
    if (!replayed) mPictureBytes.clear();
    return HasPicture();
}

bool XViewPrintOperationPreview::Run() {
    auto* printable = dynamic_cast<DSDocPrintable*>(mPrintable);
    if (!printable) return false;
    bool ok = false;
    (void)printable->CountPages(&mInfo, nullptr, ok);
    return ok;
}

bool XViewPrintOperationPreview::Render(IGraphics& graphics) {
    if (!mPrintable) return false;
    Quarn::CoordSize size = mInfo.pageRect.width > 0 ? mInfo.pageRect.Size() : mInfo.paperSize;
    // The page rectangle grows by the scale while the transform shrinks by it: at scale 2 a page
    // of 600 by 800 is passed as 1200 by 1600 and drawn at 0.5.
    if (mScale > 1) size = {size.width * mScale, size.height * mScale};
    const Quarn::CoordRect page{Quarn::Coord(0), Quarn::Coord(0), size.width, size.height};
    XPrintTransform transform;
    transform.scale = 1 / mScale;
    graphics.SaveState();
    const bool drawn = mPrintable->PrintPage(*this, graphics, mPageNumber, page, transform);
    graphics.RestoreState();
    return drawn;
}

CVPreviewDisplay::CVPreviewDisplay(DSDocWindow& window) : mWindow(window) {
    window.SetPreviewDisplay(this);
    TakePaperSize();
}

CVPreviewDisplay::~CVPreviewDisplay() {
    // Another display may have registered with the window since, and its registration must stay.
    if (mWindow.GetPreviewDisplay() == this) mWindow.SetPreviewDisplay(nullptr);
}

void CVPreviewDisplay::TakePaperSize() {
    // Cleared first, so a file without a printing side gives an empty paper.
    mPaperSize = {};
    if (PrintingFile* file = GetPrintingFile(mWindow.GetFileUser()))
        mPaperSize = file->GetPageFormat().GetAdjustedPaperRect().Size();
}

// Must run before the page can show: until then there is no content view, which LayoutContent and
// Refresh allow for.
void CVPreviewDisplay::Init() {
    mContent = new CVPreviewContent(mWindow);
    Viewkit::AutoReleaseView(mContent);
    AddChild(mContent);
    LayoutContent();
}

void CVPreviewDisplay::LayoutContent() {
    if (!mContent) return;
    Quarn::CoordRect margins, area;
    mWindow.GetPrintMargins(margins);
    mWindow.GetPrintableArea(area);
    mContent->SetFrame({margins.x, margins.y, area.width, area.height});
}

void CVPreviewDisplay::DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) {
    const double zoom = mWindow.GetScaleFactor() > 0 ? mWindow.GetScaleFactor() : 1.0;
    // One unit on screen at any zoom: at zoom 2 the line is 0.5 and half of it 0.25. The fills go
    // from the outside in, each over the one before.
    const double line = 1 / zoom;
    const double half = line / 2;
    graphics.SaveState();
    graphics.SetFillColor({kPreviewGrey, kPreviewGrey, kPreviewGrey, 1});
    graphics.FillRect(dirty);
    graphics.SetStrokeWidth(line);
    const Quarn::CoordRect paper{Quarn::Coord(0), Quarn::Coord(0), mPaperSize.width, mPaperSize.height};
    const Quarn::CoordRect sheet = paper.Outset(line, line);
    graphics.SetFillColor({kPaperGrey, kPaperGrey, kPaperGrey, 1});
    graphics.FillRect(sheet);
    graphics.SetStrokeColor(igColor::kBlack);
    // Half a line further out, so that the stroke, centred on its path, lies just outside the
    // sheet's fill.
    graphics.StrokeRect(sheet.Outset(half, half));
    Quarn::CoordRect margins, area;
    mWindow.GetPrintMargins(margins);
    mWindow.GetPrintableArea(area);
    const Quarn::CoordRect printable = Quarn::CoordRect{margins.x, margins.y, area.width, area.height}.Outset(line, line);
    graphics.SetFillColor(igColor::kWhite);
    graphics.FillRect(printable);
    graphics.SetLineDash({{line, 2 * line}, 0});
    graphics.StrokeRect(printable);
    graphics.RestoreState();
    // The page shows what prints: a layout cut at its right edge says so
    // in the margin above it.
    if (const Quarn::Coord beyond = GetWidthBeyondPage(mWindow); beyond > 0) {
        const Quarn::unistring note =
            Quarn::Unicode::ParamText(XGetResString(329, kWiderThanPageNote), DescribeWidth(beyond), {}, {}, {});
        // Sets the note just above the printable area, but never higher than its own size: a top
        // margin of 36 gives 31, while one of 8 would give 3 and is raised to 10.
        const double baseline = std::max<double>(double(margins.y) - kNoteSize / 2, kNoteSize);
        graphics.DrawStyledText(note, {margins.x, Quarn::Coord(baseline)}, {u"Sans", kNoteSize, true, false},
                                kNoteColor);
    }
}

bool CVPreviewDisplay::OnMouseDown(const ViewEvent& event) {
    if (event.button != ViewEvent::kRightButton) return false;
    if (!mWindow.GetFileUser().HasAccess(kPreviewMenuAccess)) return false;
    ShowPreviewContextMenu(mWindow, event.location);
    return true;
}

void CVPreviewDisplay::Refresh() {
    if (mBusy) return;
    const Quarn::CoordSize before = mPaperSize;
    TakePaperSize();
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    // With fixed and mirrored margins the left margin can differ from page to page, so the content
    // is laid out again even when the paper is unchanged.
    const bool facing = layout && layout->HasLayoutFlag(Quarn::OVLayout::kFixedMarginsFlag) &&
                        layout->HasLayoutFlag(Quarn::OVLayout::kMirroredMarginsFlag);
    if (!(before == mPaperSize) || facing) LayoutContent();
    NeedsDisplay();
    if (mContent) mContent->NeedsDisplay();
}

void CVPreviewContent::DrawView(IGraphics& graphics, const Quarn::CoordRect&) {
    IDocPreviewController* controller = mWindow.GetActivePreviewController();
    // Drawing may run the print job here, when no picture is kept yet.
    if (!controller || !controller->RenderCurrentPage()) return;
    const Quarn::CoordRect bounds = GetBounds();
    graphics.SaveState();
    graphics.ClipToRect(bounds);
    (void)controller->DrawPicture(graphics, bounds);
    graphics.RestoreState();
}

CVPreviewDisplay* CreatePreviewDisplay(IView& parent, DSDocWindow& window) {
    auto* display = new CVPreviewDisplay(window);
    Viewkit::AutoReleaseView(display);
    display->Init();
    parent.AddChild(display);
    return display;
}

void ShowPreviewContextMenu(DSDocWindow& window, Quarn::CoordPoint point) {
    window.SetLastClickPoint(point);
    XMenu menu(kPreviewMenu, u"Context");
    menu.AppendItem(kCopy, XGetResString(329, 1024));
    menu.AppendSeparator();
    // A command the menu bar lacks takes its title from the context menus' texts.
    for (const UINT command : {kPrintSetup, kPrint})
        menu.AppendItem(command, XCommandTextFromMenus(command, kContextTextsMenu));
    // No separator at either end.
    while (menu.GetItemCount() > 0 && menu.GetItemCommand(menu.GetItemCount() - 1) == 0)
        menu.DeleteItemAt(menu.GetItemCount() - 1);
    CWnd* target = AfxGetMainWnd();
    // Without a main window there is nothing to update the items or take the command, so no menu
    // appears.
    if (!target || !target->GetSafeHwnd()) return;
    for (int index = 0; index < menu.GetItemCount(); ++index)
        if (const UINT command = menu.GetItemCommand(index)) {
            // Separators have command 0 and are skipped. As in MFC, TRUE disables an item for
            // which the target has no handler.
            XMenuCmdUI ui(menu, command);
            ui.DoUpdate(target, TRUE);
        }
    const UINT chosen = menu.Track(target->GetSafeHwnd());
    // A dismissed menu gives 0 and sends nothing. SendMessageW returns only after the command has
    // been handled.
    if (chosen) ::SendMessageW(target->GetSafeHwnd(), WM_COMMAND, chosen, 0);
}
