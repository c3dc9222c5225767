#pragma once

// The printing surface of Win32: device modes, the installed printers, their
// device contexts and the spooler.
//
// The machine's printers are a table of this process. Unless a caller installs
// its own (Win::InstallPrinter), it holds one PDF printer whose spooler renders
// each page through cairo's PDF surface: a document goes into "<job name>.pdf"
// in the printer's port, a folder ("printed" in the settings folder unless
// installed otherwise), or into the file given as the document's output. The
// file appears whole at EndDoc (written beside it first, under a name no one
// can foresee) and never after AbortDoc. Installing a printer also writes its
// [devices] entry of the profile and its value in the current user's Devices
// key, and makes it the [windows] device when none is named, as a printer
// installation does.
//
// The default table also holds the queues of the machine's print server,
// asked once with a bounded wait (and again after RefreshPrinters): each gives
// its paper sizes with their margins and its orientations, and a document sent
// to one goes to the server as the same PDF, as one job. A server that does not
// answer in time leaves the PDF printer alone in the table. Printing into a
// file (the document's output) always writes the PDF itself.
//
// A printer context draws in points with its origin at the sheet's top-left
// corner; GetDeviceCaps answers in the printer's dots (300 per inch).

#include "win/WinGdi.h"
#include "win/WinMemory.h"

#include <string>
#include <string_view>
#include <vector>

struct _cairo;

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

/// The public part of a wide device mode (220 bytes); the driver's private
/// part follows it in memory, dmDriverExtra bytes from dmSize on.
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME]{};
    WORD dmSpecVersion{0};
    WORD dmDriverVersion{0};
    WORD dmSize{0};
    WORD dmDriverExtra{0};
    DWORD dmFields{0};
    SHORT dmOrientation{0};
    SHORT dmPaperSize{0};
    SHORT dmPaperLength{0};
    SHORT dmPaperWidth{0};
    SHORT dmScale{0};
    SHORT dmCopies{0};
    SHORT dmDefaultSource{0};
    SHORT dmPrintQuality{0};
    SHORT dmColor{0};
    SHORT dmDuplex{0};
    SHORT dmYResolution{0};
    SHORT dmTTOption{0};
    SHORT dmCollate{0};
    WCHAR dmFormName[CCHFORMNAME]{};
    WORD dmLogPixels{0};
    DWORD dmBitsPerPel{0};
    DWORD dmPelsWidth{0};
    DWORD dmPelsHeight{0};
    DWORD dmDisplayFlags{0};
    DWORD dmDisplayFrequency{0};
    DWORD dmICMMethod{0};
    DWORD dmICMIntent{0};
    DWORD dmMediaType{0};
    DWORD dmDitherType{0};
    DWORD dmReserved1{0};
    DWORD dmReserved2{0};
    DWORD dmPanningWidth{0};
    DWORD dmPanningHeight{0};
};
static_assert(sizeof(DEVMODEW) == 220);

/// The 8-bit device mode of older files (156 bytes).
struct DEVMODEA {
    char dmDeviceName[CCHDEVICENAME]{};
    WORD dmSpecVersion{0};
    WORD dmDriverVersion{0};
    WORD dmSize{0};
    WORD dmDriverExtra{0};
    DWORD dmFields{0};
    SHORT dmOrientation{0};
    SHORT dmPaperSize{0};
    SHORT dmPaperLength{0};
    SHORT dmPaperWidth{0};
    SHORT dmScale{0};
    SHORT dmCopies{0};
    SHORT dmDefaultSource{0};
    SHORT dmPrintQuality{0};
    SHORT dmColor{0};
    SHORT dmDuplex{0};
    SHORT dmYResolution{0};
    SHORT dmTTOption{0};
    SHORT dmCollate{0};
    char dmFormName[CCHFORMNAME]{};
    WORD dmLogPixels{0};
    DWORD dmBitsPerPel{0};
    DWORD dmPelsWidth{0};
    DWORD dmPelsHeight{0};
    DWORD dmDisplayFlags{0};
    DWORD dmDisplayFrequency{0};
    DWORD dmICMMethod{0};
    DWORD dmICMIntent{0};
    DWORD dmMediaType{0};
    DWORD dmDitherType{0};
    DWORD dmReserved1{0};
    DWORD dmReserved2{0};
    DWORD dmPanningWidth{0};
    DWORD dmPanningHeight{0};
};
static_assert(sizeof(DEVMODEA) == 156);

constexpr DWORD DM_ORIENTATION = 0x1;
constexpr DWORD DM_PAPERSIZE = 0x2;
constexpr DWORD DM_PAPERLENGTH = 0x4;
constexpr DWORD DM_PAPERWIDTH = 0x8;
constexpr DWORD DM_SCALE = 0x10;
constexpr DWORD DM_COPIES = 0x100;
constexpr DWORD DM_DEFAULTSOURCE = 0x200;
constexpr DWORD DM_COLLATE = 0x8000;
constexpr SHORT DMORIENT_PORTRAIT = 1;
constexpr SHORT DMORIENT_LANDSCAPE = 2;
constexpr SHORT DMPAPER_LETTER = 1;
constexpr SHORT DMPAPER_USER = 256;

/// DocumentPropertiesW modes.
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_BUFFER = 8;

/// EnumPrintersW flags.
constexpr DWORD PRINTER_ENUM_LOCAL = 0x2;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x4;

struct PRINTER_INFO_4W {
    LPWSTR pPrinterName{nullptr};
    LPWSTR pServerName{nullptr};
    DWORD Attributes{0};
};
struct PRINTER_INFO_2W {
    LPWSTR pServerName{nullptr};
    LPWSTR pPrinterName{nullptr};
    LPWSTR pShareName{nullptr};
    LPWSTR pPortName{nullptr};
    LPWSTR pDriverName{nullptr};
    LPWSTR pComment{nullptr};
    LPWSTR pLocation{nullptr};
    DEVMODEW* pDevMode{nullptr};
    DWORD Attributes{0};
    DWORD Status{0};
    DWORD cJobs{0};
};

/// The common dialogs' device names: offsets in characters from the start.
struct DEVNAMES {
    WORD wDriverOffset{0};
    WORD wDeviceOffset{0};
    WORD wOutputOffset{0};
    WORD wDefault{0};
};

struct DOCINFOW {
    int cbSize{sizeof(DOCINFOW)};
    LPCWSTR lpszDocName{nullptr};
    /// A file to print into; null prints through the printer's port.
    LPCWSTR lpszOutput{nullptr};
    LPCWSTR lpszDatatype{nullptr};
    DWORD fwType{0};
};
constexpr int SP_ERROR = -1;
/// The spooler's reason for output it could not finish.
constexpr DWORD ERROR_WRITE_FAULT = 29;
/// The print server refused, stopped or aborted the job (GetLastPrintError says why).
constexpr DWORD ERROR_PRINT_CANCELLED = 63;

constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

/// Both fill the buffer (level 4 or 2) when it is large enough and always set
/// `needed`; FALSE when it is not (or for another level).
BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);
BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
/// With no output buffer: the size of the printer's whole device mode. With
/// DM_OUT_BUFFER: writes the printer's device mode, merged with the input
/// mode's public settings when DM_IN_BUFFER is given and the input is a valid
/// mode; answers IDOK, or a negative value for a dead printer.
LONG DocumentPropertiesW(HWND owner, HANDLE printer, LPCWSTR device, DEVMODEW* output, const DEVMODEW* input,
                         DWORD mode);
/// DeviceCapabilitiesW's questions: the paper codes (WORD each), the paper
/// sizes (POINT each, tenths of a millimetre, upright), the paper names (64
/// characters each) and the turn for landscape (90, or 0 without landscape).
constexpr WORD DC_PAPERS = 2;
constexpr WORD DC_PAPERSIZE = 3;
constexpr WORD DC_PAPERNAMES = 16;
constexpr WORD DC_ORIENTATION = 17;
/// The answer's count (or value), filling `output` when given; -1 for an
/// unknown printer or question.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW* mode);
/// A printer context (CreateICW: one that only answers questions). The device
/// names an installed printer; the mode, when given, chooses paper and
/// orientation. Null for an unknown printer.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* mode);
HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* mode);
/// The mapping calls work on printer contexts only.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
int SetMapMode(HDC dc, int mode);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL DPtoLP(HDC dc, POINT* points, int count);
/// The job's number, or SP_ERROR when the output cannot be written. A refusal
/// of these calls leaves its reason for GetLastError.
int StartDocW(HDC dc, const DOCINFOW* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

namespace Win {

/// A paper size a print server's queue offers.
struct PrinterMedia {
    /// The server's name of the size, and the one it shows.
    std::string name;
    std::string label;
    /// The device-mode paper code, DMPAPER_USER for a size without one.
    SHORT paperCode{DMPAPER_USER};
    /// Upright, in points.
    double width{612};
    double height{792};
    /// The unprintable edges of the upright sheet, in points.
    double left{0};
    double top{0};
    double right{0};
    double bottom{0};
};

struct PrinterDefinition {
    std::u16string name;
    std::u16string driver;
    /// For the PDF printer, the folder it prints into.
    std::u16string port;
    /// The driver's default device mode: public part and private part.
    std::vector<uint8_t> defaultMode;
    int dotsPerInch{300};
    /// The unprintable edge, in dots (half an inch).
    int offsetX{150};
    int offsetY{150};
    /// For a queue of the print server: its name there (the full name, which a
    /// device mode holds only in part), its sizes, the first the default, and
    /// whether it turns pages to landscape. Empty for the PDF printer.
    std::string queue;
    std::vector<PrinterMedia> media;
    bool landscape{true};
};

/// The longest wait for the print server's list of printers, in milliseconds.
constexpr int kPrintServerWait = 3000;

/// A printer's default device mode before its paper and collation: portrait,
/// 100 %, one copy, 300 dpi, as much of the name as fits (a printer is always
/// found by its full name), followed by `driverExtra` bytes of its driver.
DEVMODEW DefaultDeviceMode(const std::u16string& name, WORD driverExtra);
/// The PDF printer printing into `folder`.
PrinterDefinition MakePDFPrinter(const std::u16string& name, const std::u16string& folder);
/// Replaces the table with these printers (none: no printer installed); the
/// first is the [windows] device when none is named.
void InstallPrinters(const std::vector<PrinterDefinition>& printers);
/// Makes sure the settings folder in use lists the machine's printers in its
/// profile and Devices key, as an installation leaves them.
void EnsurePrintersInstalled();
/// Goes back to the default table (the print server's queues, asked again,
/// and the PDF printer).
void ResetPrinters();
/// Asks the print server for its printers again at the next lookup.
void RefreshPrinters();
/// Whether the print server answered the last time it was asked (false for a
/// table installed by the caller).
bool PrintServerAnswered();
/// The name of the PDF printer of the default table.
std::u16string DefaultPDFPrinterName();
/// Whether the printer of the context makes the copies and collates them
/// itself (the copies and collation of its device mode go with the job).
bool PrinterMakesCopies(HDC dc);
/// Why the last document sent to a print server did not print; empty when it did.
std::string GetLastPrintError();
/// The paper of a device mode in points, turned for landscape: its paper code
/// where the driver knows it, else its paper length and width, else Letter.
void GetDeviceModePaper(const DEVMODEW& mode, double& width, double& height);
/// While a page of a printer context is open: its drawing, in points from the
/// sheet's top-left corner. Null otherwise.
_cairo* GetPrinterPageCairo(HDC dc);
/// The file the last finished document went into.
std::string GetLastPrintedFile();

/// A printer's name as the first part of a "device,driver,port" text: as it
/// is, unless a comma (or a leading quote) would break the text; then quoted,
/// its quotes doubled.
std::u16string QuotePrinterName(const std::u16string& name);
/// Reads the first part of such a text into `name`; answers the position of
/// the comma after it (npos without one).
size_t ReadPrinterName(std::u16string_view text, std::u16string& name);

// Called by the GDI for contexts it does not know.
bool DeletePrinterDc(HDC dc);
bool GetPrinterDeviceCaps(HDC dc, int index, int& value);

} // namespace Win
