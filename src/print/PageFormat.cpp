/*
 * Keeps two descriptions of one page in step: the common values (paper, printable area,
 * orientation, scaling) and the printer's device mode. SyncFromDeviceMode carries the mode into
 * the common values, and SyncToDeviceMode carries orientation and paper the other way, then
 * measures the device again. mDeviceModKey remembers the state of the common values at the last
 * exchange, and both directions renew it as their last step. Reading a file restores the common
 * part first and the device mode after it; without a stored mode the default printer supplies one.
 */
#include "print/PageFormat.h"

#include "basekit/SwapStream.h"
#include "constants/SharedConstants.h"
#include "print/PrintMode.h"
#include "print/PrintModeChunk.h"

#include <array>
#include <cmath>
#include <istream>
#include <ostream>
#include <utility>

namespace {

struct PaperRow {
    int code;
    int width;
    int height;
};

// Codes 1 to 118 with a fixed size, in whole points.
constexpr PaperRow kPapers[] = {
    {1, 612, 792},    {2, 612, 792},    {18, 612, 792},   {75, 612, 792},   {3, 792, 1224},   {4, 792, 1224},
    {17, 792, 1224},  {5, 612, 1008},   {6, 396, 612},    {7, 522, 756},    {8, 842, 1191},   {76, 842, 1191},
    {9, 595, 842},    {10, 595, 842},   {77, 595, 842},   {11, 420, 595},   {78, 420, 595},   {12, 709, 1003},
    {13, 516, 729},   {80, 516, 729},   {14, 612, 936},   {15, 609, 780},   {16, 720, 1008},  {19, 279, 639},
    {20, 297, 684},   {21, 324, 747},   {22, 342, 792},   {23, 360, 828},   {24, 1224, 1584}, {25, 1584, 2448},
    {26, 2448, 3168}, {27, 312, 624},   {100, 312, 624},  {113, 312, 624},  {28, 459, 649},   {29, 918, 1298},
    {105, 918, 1298}, {118, 918, 1298}, {30, 649, 918},   {104, 649, 918},  {117, 649, 918},  {31, 323, 459},
    {32, 323, 649},   {33, 709, 1001},  {34, 499, 709},   {35, 499, 354},   {36, 312, 652},   {37, 279, 540},
    {38, 261, 468},   {39, 792, 1071},  {40, 612, 864},   {41, 576, 936},   {69, 420, 567},   {82, 420, 567},
    {70, 298, 420},   {83, 298, 420},   {71, 680, 941},   {84, 680, 941},   {72, 612, 785},   {85, 612, 785},
    {73, 340, 666},   {86, 340, 666},   {74, 255, 581},   {87, 255, 581},   {79, 729, 1032},  {81, 283, 420},
    {88, 363, 516},   {89, 363, 516},   {90, 792, 864},   {91, 298, 666},   {92, 298, 666},   {93, 414, 609},
    {106, 414, 609},  {94, 275, 428},   {95, 275, 428},   {107, 275, 428},  {108, 275, 428},  {96, 289, 468},
    {109, 289, 468},  {97, 289, 499},   {110, 289, 499},  {98, 354, 499},   {111, 354, 499},  {99, 312, 590},
    {112, 312, 590},  {101, 340, 652},  {114, 340, 652},  {102, 454, 652},  {115, 454, 652},  {103, 340, 876},
    {116, 340, 876},
};

// The order in which a sheet's size finds its code: equal sizes go to the first.
constexpr int kProbeOrder[] = {1,  5,  16, 17, 8,  9,  10, 11, 12, 13, 24, 25, 19, 20, 21,  22,  23,  28,  29,  30,  31, 32,
                               33, 34, 35, 27, 36, 37, 38, 26, 7,  39, 40, 41, 14, 4,  2,   18,  15,  6,   3,   90,  70, 79,
                               80, 88, 69, 81, 73, 74, 71, 72, 91, 93, 94, 95, 96, 97, 98,  99,  100, 101, 102, 103, 104, 105};
// Guards the length of the list when it is edited. Its order matters as much: 17, 4 and 3 are all
// 792 by 1224, and a sheet of that size gets 17 because it stands first.
static_assert(std::size(kProbeOrder) == 66);

// In points. The table holds whole points, so an exact comparison would miss a sheet of 595.28 by
// 841.89, which belongs to code 9 at 595 by 842.
constexpr double kPaperTolerance = 3;

// Tenths of a millimetre, as the coordinate type gives a 16-bit integer.
int TenthsOfMillimetre(Quarn::Coord points) {
    // An inch is 72 points or 254 tenths of a millimetre, so 792 points give 2794 and 612 give
    // 2159. GetDeviceModePaperSize converts the other way.
    return int(int16_t(std::lround(double(points) * 254 / 72)));
}

} // namespace

const Quarn::QuadChar PageFormatWin::kWideTag(SharedConstants::kPrinterDataTag);
const Quarn::QuadChar PageFormatWin::kEightBitTag(SharedConstants::kPrinterDataAltTag);

PageFormatWin::PageFormatWin() = default;

// The base constructor has read the common part before the body looks for the device mode.
// SyncFromDeviceMode is virtual and is reached from here through ResetToDefaultPrinter; while this
// constructor runs, the call goes to this class's version even if a derived class overrides it.
PageFormatWin::PageFormatWin(Quarn::SwapIStream& stream) : Quarn::PageFormatCommon(stream) {
    if (!ReadDeviceModeChunk(stream)) {
        // What a format stored without a printer's device mode (a first
        // version, or one made without a printer) is the user's: the
        // printer's default device mode takes it over instead of replacing it.
        if (WasFirstVersion() || GetChunksStart() != std::streampos(-1)) {
            // These four are read before the reset, because ResetToDefaultPrinter ends in
            // SyncFromDeviceMode, which replaces them with the printer's values.
            const Quarn::CoordRect paper = GetUnadjustedPaperRect();
            const Quarn::CoordSize printable = GetPrintableDimensions();
            const int orientation = GetPageOrientation();
            const double scaling = GetScaling();
            ResetToDefaultPrinter();
            SetPageOrientation(orientation);
            SetScaling(scaling);
            SetUnadjustedPaperRect(paper);
            SetPrintableDimensions(printable);
            SyncToDeviceMode();
        } else {
            ResetToDefaultPrinter();
        }
    }
}

PageFormatWin::~PageFormatWin() = default;

// On false both mPrintMode and mDeviceModKey keep what they had. On true the key comes from the
// file too, so the next SyncToDeviceMode can tell whether the common values changed after the
// stored mode last reflected them.
bool PageFormatWin::ReadDeviceModeChunk(Quarn::SwapIStream& stream) {
    PrintModeChunk::ReadResult read = PrintModeChunk::Read(stream, GetChunksStart(), nullptr);
    if (!read.mode) return false;
    mPrintMode = std::move(read.mode);
    mDeviceModKey.Set(stream, GetChunksStart(), Quarn::CommonPrintDataModKey::kTag);
    return true;
}

bool PageFormatWin::Read(Quarn::SwapIStream& stream) {
    if (!Quarn::PageFormatCommon::Read(stream)) return false;
    ReadDeviceModeChunk(stream);
    SyncToDeviceMode();
    return true;
}

void PageFormatWin::Write(Quarn::SwapOStream& stream) const {
    Quarn::PageFormatCommon::Write(stream);
    PrintModeChunk::Write(stream, mPrintMode.get(), nullptr);
    if (mDeviceModKey.IsValid()) mDeviceModKey.Write(stream);
}

// Can still return null when there is no default device mode, so callers have to test the result.
// Making a mode here also replaces the common values with the printer's.
IPrintMode* PageFormatWin::GetPrintMode() {
    if (!mPrintMode) ResetToDefaultPrinter();
    return mPrintMode.get();
}

// Drops the old mode first, so a failure leaves none, while the common values and the last
// measured geometry stay as they were. The geometry must be stored before SyncFromDeviceMode,
// which computes the paper and the printable area from it.
void PageFormatWin::ResetToDefaultPrinter() {
    mPrintMode.reset();
    XHandle handle{nullptr};
    DeviceGeometry geometry;
    if (!GetDefaultDeviceMode(handle, &geometry)) return;
    mPrintMode = std::make_unique<PrintMode>(handle);
    mDevicePaperRect = geometry.paperRect;
    mPrintableSize = geometry.printableSize;
    SyncFromDeviceMode();
}

void PageFormatWin::SyncFromDeviceMode() {
    if (!mPrintMode) return;
    SetPageOrientation(mPrintMode->GetOrientation() == DMORIENT_PORTRAIT ? kPortrait : kLandscape);
    const int scale = mPrintMode->GetScale();
    // The mode holds a percentage: 50 becomes 0.5, and 0 counts as unset and becomes 1.0.
    SetScaling((scale == 0 ? 100 : scale) / 100.0);
    if (!mPrintableSize.width.Value() && !mPrintableSize.height.Value()) {
        // A device mode without a measured device: its paper, margins unchanged.
        mDevicePaperRect = GetUnadjustedPaperRect();
        mPrintableSize = {Quarn::Coord(GetPrintableDimensions().width * GetScaling()),
                          Quarn::Coord(GetPrintableDimensions().height * GetScaling())};
    }
    // The printable size is kept unscaled and divided here: 576 points at 50 percent give the
    // layout 1152. The branch above multiplies by the same factor, so without a measured device
    // the division gives the former dimensions back.
    SetPrintableDimensions({Quarn::Coord(mPrintableSize.width / GetScaling()),
                            Quarn::Coord(mPrintableSize.height / GetScaling())});
    SetUnadjustedPaperRect(mDevicePaperRect);
    // Taken after the setters, so that the values just received from the mode do not look like a
    // change that SyncToDeviceMode has to send back.
    mDeviceModKey = GetCommonModKey();
}

void PageFormatWin::SyncToDeviceMode() {
    if (GetCommonModKey() == mDeviceModKey) return;
    if (GetPrintMode()) {
        ApplyOrientationToDeviceMode();
        MatchPaperToDeviceMode();
        // The device's page follows its new paper and orientation.
        std::array<char16_t, CurrentPrinter::kBufferLength> device{}, driver{};
        const auto* mode = static_cast<const DEVMODEW*>(mPrintMode->GetData());
        // Only the bytes of a PrintMode are read as a DEVMODEW. For another kind of mode, or when
        // no device or context is to be had, measuring is skipped and the former geometry stays.
        if (dynamic_cast<PrintMode*>(mPrintMode.get()) && mode &&
            CurrentPrinter().GetDeviceAndDriver(device.data(), driver.data())) {
            // An information context is enough to ask for the device's measures without starting a
            // print. It has to be deleted once they are read.
            if (const HDC dc = CreateICW(driver.data(), device.data(), nullptr, mode)) {
                const DeviceGeometry geometry = MeasureDeviceGeometry(dc);
                DeleteDC(dc);
                mDevicePaperRect = geometry.paperRect;
                mPrintableSize = geometry.printableSize;
                SetUnadjustedPaperRect(mDevicePaperRect);
                SetPrintableDimensions({Quarn::Coord(mPrintableSize.width / GetScaling()),
                                        Quarn::Coord(mPrintableSize.height / GetScaling())});
            }
        }
    }
    // A device mode the file never stored is written by the next save.
    if (!mDeviceModKey.IsValid() && mPrintMode) SetIsModified();
    // Renewed even when no mode could be made, so the attempt is not repeated until the common
    // values change again.
    mDeviceModKey = GetCommonModKey();
}

// Takes ownership of the mode. The geometry is stored before the sync that reads it; with a null
// mode the sync does nothing, but the format still counts as modified.
void PageFormatWin::SetDeviceData(IPrintMode* mode, const Quarn::CoordRect& paperRect,
                                  const Quarn::CoordSize& printableSize) {
    mPrintMode.reset(mode);
    mDevicePaperRect = paperRect;
    mPrintableSize = printableSize;
    SyncFromDeviceMode();
    SetIsModified();
}

void PageFormatWin::ApplyToPrintMode(IPrintMode& target) {
    // Brings the own mode up to date first, since the values below are copied from it and not from
    // the common values.
    SyncToDeviceMode();
    IPrintMode* own = GetPrintMode();
    if (!own) return;
    target.SetOrientation(own->GetOrientation());
    target.SetPaperSize(own->GetPaperSize());
    target.SetPaperLength(own->GetPaperLength());
    target.SetPaperWidth(own->GetPaperWidth());
    target.SetScale(own->GetScale());
    // The device name goes over only between modes of one character width.
    if (typeid(*own) == typeid(target) && own->GetData()) target.SetDeviceName(own->GetData());
    if (target.IsCompatible(*own)) target.CopyDriverData(*own);
}

// Without a mode the result is a null handle of size 0. The eightBit flag belongs to the bytes:
// SetDeviceModeData needs it to build the same kind of mode again.
PageFormatWin::DeviceModeData PageFormatWin::CopyDeviceModeData() const {
    DeviceModeData data;
    if (!mPrintMode || !mPrintMode->HasData()) return data;
    data.handle = XHandToHand(mPrintMode->GetHandle());
    data.size = XGetHandleSize(data.handle);
    data.eightBit = dynamic_cast<const PrintModeA*>(mPrintMode.get()) != nullptr;
    return data;
}

// Replaces only the mode. The common values, the measured geometry and mDeviceModKey stay, so a
// caller that wants them to follow has to sync afterwards. The handle passed in remains the
// caller's.
void PageFormatWin::SetDeviceModeData(XHandle handle, bool eightBit) {
    mPrintMode.reset();
    if (XGetHandleSize(handle) == 0) return;
    XHandle copy = XHandToHand(handle);
    if (eightBit)
        mPrintMode = std::make_unique<PrintModeA>(copy);
    else
        mPrintMode = std::make_unique<PrintMode>(copy);
}

Quarn::CoordSize PageFormatWin::GetPaperSizeForCode(int code) {
    // Codes missing from the table, such as 50, fall through to 0 by 0, which
    // GetDeviceModePaperSize takes as the sign to use the mode's own length and width.
    for (const PaperRow& row : kPapers)
        if (row.code == code) return {Quarn::Coord(row.width), Quarn::Coord(row.height)};
    return {};
}

Quarn::CoordRect PageFormatWin::GetDeviceModePaperSize() {
    IPrintMode* mode = GetPrintMode();
    const int code = mode ? mode->GetPaperSize() : 0;
    Quarn::CoordSize size = GetPaperSizeForCode(code);
    if (size.width.Value() == 0 || size.height.Value() == 0) {
        const int length = mode ? mode->GetPaperLength() : 0;
        const int width = mode ? mode->GetPaperWidth() : 0;
        if (length > 0 && width > 0)
            size = {Quarn::Coord(width / 254.0 * 72), Quarn::Coord(length / 254.0 * 72)};
        else
            size = GetPaperSizeForCode(DMPAPER_LETTER);
    }
    return {Quarn::Coord(0), Quarn::Coord(0), size.width, size.height};
}

void PageFormatWin::MatchPaperToDeviceMode() {
    IPrintMode* mode = GetPrintMode();
    if (!mode) return;
    Quarn::CoordSize sheet = GetUnadjustedPaperRect().Size();
    // The table lists sheets upright; a landscape page is measured turned.
    if (IsLandscape() && sheet.width > sheet.height) std::swap(sheet.width, sheet.height);
    // A code that already fits is left alone. A mode set to code 2 keeps it, although the probe
    // below would answer 1 for the same 612 by 792.
    if (sheet.IsWithinToleranceOf(GetDeviceModePaperSize().Size(), kPaperTolerance)) return;
    for (int code : kProbeOrder) {
        if (sheet.IsWithinToleranceOf(GetPaperSizeForCode(code), kPaperTolerance)) {
            mode->SetPaperSize(code);
            // The field bits tell the driver which members of the device mode count, so each value
            // set here needs its bit.
            mode->SetFields(mode->GetFields() | DM_PAPERSIZE);
            return;
        }
    }
    // No listed paper fits, so the sheet goes in by its measures. DMPAPER_USER is not in the
    // table, and GetDeviceModePaperSize therefore reads these two values back.
    mode->SetPaperSize(DMPAPER_USER);
    mode->SetPaperLength(TenthsOfMillimetre(sheet.height));
    mode->SetPaperWidth(TenthsOfMillimetre(sheet.width));
    mode->SetFields(mode->GetFields() | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PAPERSIZE);
}

void PageFormatWin::ApplyOrientationToDeviceMode() {
    if (IPrintMode* mode = GetPrintMode())
        mode->SetOrientation(IsLandscape() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
}

PageFormat::PageFormat() {
    ResetToDefaultPrinter();
    // Filling in the printer's values must not make a fresh format look changed by the user.
    SetIsModified(false);
}

PageFormat::PageFormat(Quarn::SwapIStream& stream) : PageFormatWin(stream) {}
