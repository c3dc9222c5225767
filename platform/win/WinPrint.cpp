/*
 * Carries out the Windows printing calls on cairo's PDF surface; a finished document becomes a PDF
 * file or a job for a print server. Installed() builds the printer table on demand, and lookups by
 * name go through it. CreateDCW or CreateICW turns a printer and a device mode into a PrinterDc,
 * which holds the paper, margins, mapping and open document. A document runs through StartDocW,
 * StartPage and EndPage for each sheet, then EndDoc or AbortDoc, and CloseDocument delivers or
 * discards it. The tables are shared by the whole process under one recursive lock.
 */
#include "win/WinPrint.h"

#include "basekit/ReplacementFile.h"
#include "basekit/unistring.h"
#include "win/RegistryStore.h"
#include "win/WinProfile.h"
#include "win/WinRegistry.h"
#include "win/WinPrintServer.h"
#include "win/WinUser.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace {

constexpr char16_t kDevicesKey[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices";
// The private part of the PDF driver's device mode: a mark and its version.
constexpr char kDriverMark[16] = "OVPDF-DRIVER-1";

constexpr char16_t kPDFPrinterName[] = u"Orvel PDF";

// With custom set, the table came from InstallPrinters and the server is not asked.
// installedFolder is the settings folder whose entries were last checked; when the current folder
// differs, they are checked again.
struct Printers {
    bool custom{false};
    // Whether the print server was asked for the table in use, and answered.
    bool asked{false};
    bool answered{false};
    std::vector<Win::PrinterDefinition> table;
    std::string installedFolder;
};

Printers& PrinterTable() {
    static Printers printers;
    return printers;
}

// Recursive because locked calls nest: EndDoc calls EndPage, which locks again on the same thread.
// Apart from MakeDc, the helpers here that touch shared state take no lock themselves and count on
// the caller holding it.
std::recursive_mutex& PrintLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::u16string DefaultFolder() {
    return Quarn::unistring::FromUTF8(Win::RegistryStore::Get().GetFolder() + "/printed");
}

// Lists the printer in the devices section and under the Devices registry key with the same text.
// A printer X on port P gets the entry "winspool,P", and as the default the device line
// "X,winspool,P".
void WriteEntries(const Win::PrinterDefinition& printer, bool makeDefault) {
    const std::u16string entry = u"winspool," + printer.port;
    WriteProfileStringW(u"devices", printer.name.c_str(), entry.c_str());
    HKEY key{nullptr};
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDevicesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        const std::vector<BYTE> bytes = RegTextBytes(entry);
        RegSetValueExW(key, printer.name.c_str(), 0, REG_SZ, bytes.data(), DWORD(bytes.size()));
        RegCloseKey(key);
    }
    // A default that is already set stays. The name is quoted where needed because readers split
    // this line at its commas.
    if (makeDefault && !Win::ReadProfileValue(u"windows", u"device")) {
        const std::u16string device = Win::QuotePrinterName(printer.name) + u"," + entry;
        WriteProfileStringW(u"windows", u"device", device.c_str());
    }
}

// The printers as the current settings folder sees them: a folder that never
// had them installed gets their entries, as the machine's installation would.
std::vector<Win::PrinterDefinition>& Installed() {
    Printers& printers = PrinterTable();
    const std::string folder = Win::RegistryStore::Get().GetFolder();
    // The server is asked on first use, after RefreshPrinters and whenever the settings folder
    // changes, but never for a custom table. The lock is held during the wait, so other printing
    // calls wait too.
    if (!printers.custom && (printers.installedFolder != folder || !printers.asked)) {
        // The server's queues, its default first, then the program's own PDF printer.
        Win::PrintServer::Listing listing = Win::PrintServer::ListPrinters(Win::kPrintServerWait);
        printers.asked = true;
        printers.answered = listing.answered;
        printers.table = std::move(listing.printers);
        printers.table.push_back(Win::MakePDFPrinter(kPDFPrinterName, DefaultFolder()));
        // Forgetting the folder makes the step below run for the new table even if the folder
        // stayed the same, so a queue that has just appeared gets its entries.
        printers.installedFolder.clear();
    }
    if (printers.installedFolder != folder) {
        printers.installedFolder = folder;
        // Only printers without a devices entry are written. The first in the table is the
        // candidate for the default: the server's own default, or the PDF printer when the server
        // listed none.
        for (size_t i = 0; i < printers.table.size(); ++i)
            if (!Win::ReadProfileValue(u"devices", printers.table[i].name)) WriteEntries(printers.table[i], i == 0);
    }
    return printers.table;
}

// The match is exact, case included. The pointer leads into the table, which a later call to
// Installed() may rebuild, so use it at once or copy the definition as MakeDc does.
const Win::PrinterDefinition* FindPrinter(std::u16string_view name) {
    for (const Win::PrinterDefinition& printer : Installed())
        if (printer.name == name) return &printer;
    return nullptr;
}

std::u16string TextOf(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string();
}

// Keeps the name rather than a pointer to the definition, since the table can be rebuilt while the
// handle is open. DocumentPropertiesW looks the name up afresh.
struct OpenPrinter {
    std::u16string name;
};

std::map<HANDLE, std::unique_ptr<OpenPrinter>>& OpenPrinters() {
    static std::map<HANDLE, std::unique_ptr<OpenPrinter>> open;
    return open;
}

// A shorter, older structure is accepted as long as it reaches through dmCollate, the last field
// DocumentPropertiesW reads. The upper limit keeps a copy of dmSize bytes within what DEVMODEW
// describes.
bool IsValidMode(const DEVMODEW* mode) {
    return mode && mode->dmSize >= offsetof(DEVMODEW, dmCollate) + sizeof(SHORT) && mode->dmSize <= sizeof(DEVMODEW);
}

// One device context and the document it may have open. The printer is a copy, so a rebuilt table
// does not change a context in use. Paper is in points, 72 to the inch, margins in dots of the
// printer. A surface that is not null means a document is open.
struct PrinterDc {
    Win::PrinterDefinition printer;
    std::vector<uint8_t> mode;
    bool informationOnly{false};
    double paperWidth{612};
    double paperHeight{792};
    // The unprintable edges of the sheet as it is drawn, in dots.
    int marginLeft{0};
    int marginTop{0};
    int marginRight{0};
    int marginBottom{0};
    // A document for the print server is gathered here and sent whole.
    bool toServer{false};
    // Cairo keeps the address of this string while the surface lives. The context therefore must
    // not move, which the unique_ptr in PrinterDcs ensures.
    std::string pdf;
    std::u16string title;
    // Mapping: logical = device * window / viewport.
    int mapMode{MM_TEXT};
    SIZE window{1, 1};
    // Neither extent is ever zero in x or y: DPtoLP divides by this one, and both setters refuse
    // zero.
    SIZE viewport{1, 1};
    struct Mapping {
        int mapMode;
        SIZE window;
        SIZE viewport;
    };
    // The levels of SaveDC, oldest first; level 1 is at index 0.
    std::vector<Mapping> saved;
    // The document being spooled.
    cairo_surface_t* surface{nullptr};
    cairo_t* cairo{nullptr};
    bool pageOpen{false};
    // The document is written into a new file beside the target and put in
    // its place only once whole.
    Quarn::ReplacementFile partial;
    // Borrowed from partial. WritePdfBytes reads it through its address, so it has to stay in
    // place and valid until the surface is finished.
    int descriptor{-1};
    int pages{0};
};

std::map<HDC, std::unique_ptr<PrinterDc>>& PrinterDcs() {
    static std::map<HDC, std::unique_ptr<PrinterDc>> dcs;
    return dcs;
}

PrinterDc* FindPrinterDc(HDC dc) {
    const auto it = PrinterDcs().find(dc);
    return it == PrinterDcs().end() ? nullptr : it->second.get();
}

std::string& LastPrintedFile() {
    static std::string path;
    return path;
}

std::string& LastPrintError() {
    static std::string error;
    return error;
}

// Points to the nearest dot: 612 points at 300 dots per inch give 612 * 300 / 72 = 2550.
int Dots(double points, int dpi) {
    return int(std::lround(points * dpi / 72.0));
}

// Builds a context from the caller's device mode, or from the printer's default when there is none
// or its size is out of bounds. An unknown printer gives null. Paper and margins are settled here
// once and stay the same for the life of the context.
HDC MakeDc(LPCWSTR device, const DEVMODEW* mode, bool informationOnly) {
    std::lock_guard guard(PrintLock());
    const Win::PrinterDefinition* printer = FindPrinter(TextOf(device));
    if (!printer) return nullptr;
    auto dc = std::make_unique<PrinterDc>();
    dc->printer = *printer;
    dc->informationOnly = informationOnly;
    if (IsValidMode(mode))
        dc->mode.assign(reinterpret_cast<const uint8_t*>(mode), reinterpret_cast<const uint8_t*>(mode) + mode->dmSize);
    else
        dc->mode = printer->defaultMode;
    DEVMODEW chosen;
    // The stored mode may be shorter than DEVMODEW, when the caller's was, or longer, when the
    // default carries the driver's private part. Copying the smaller size leaves the missing
    // fields as constructed and drops the private part.
    std::memcpy(&chosen, dc->mode.data(), std::min(dc->mode.size(), sizeof(DEVMODEW)));
    Win::GetDeviceModePaper(chosen, dc->paperWidth, dc->paperHeight);
    const int dpi = printer->dotsPerInch;
    // An empty queue marks the local PDF printer, whose offsets apply on both opposite sides. A
    // queue takes the margins of the matching paper; without a match they stay 0.
    if (printer->queue.empty()) {
        dc->marginLeft = dc->marginRight = printer->offsetX;
        dc->marginTop = dc->marginBottom = printer->offsetY;
    } else if (const Win::PrinterMedia* media = Win::PrintServer::FindMedia(*printer, chosen)) {
        // A landscape sheet is the upright one turned a quarter to the left.
        const bool landscape = chosen.dmOrientation == DMORIENT_LANDSCAPE;
        // Turned left, the upright sheet's top edge becomes the left one and its right edge the
        // top one. A top margin of 18 points at 300 dots per inch thus becomes a left margin of 75
        // dots.
        dc->marginLeft = Dots(landscape ? media->top : media->left, dpi);
        dc->marginTop = Dots(landscape ? media->right : media->top, dpi);
        dc->marginRight = Dots(landscape ? media->bottom : media->right, dpi);
        dc->marginBottom = Dots(landscape ? media->left : media->bottom, dpi);
    }
    // Handles of their own range, never met by the GDI's.
    static uintptr_t last = 0x7F000000;
    // The counter moves before use, so the first handle is 0x7F000010. Numbers are not used again
    // after a context is deleted, so an old handle does not find a new context.
    const HDC handle = reinterpret_cast<HDC>(last += 0x10);
    PrinterDcs().emplace(handle, std::move(dc));
    return handle;
}

// Ends the document; true when it was kept and now stands in its target's place.
bool CloseDocument(PrinterDc& dc, bool keep) {
    // The drawing context goes before its surface. Finishing the surface writes out the rest of
    // the PDF through the stream callback, so the descriptor and the string must still be there.
    if (dc.cairo) cairo_destroy(dc.cairo);
    if (dc.surface) {
        cairo_surface_finish(dc.surface);
        // Read after finishing, because a failed last write shows only then, and before the
        // surface is destroyed. A failure turns a document meant to be kept into a discarded one.
        keep = keep && cairo_surface_status(dc.surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(dc.surface);
    }
    dc.cairo = nullptr;
    dc.surface = nullptr;
    dc.pageOpen = false;
    bool kept = false;
    if (dc.toServer) {
        dc.toServer = false;
        // Taken out of the context first, so that the context is ready for another document
        // whether the job is refused, dropped or accepted.
        std::string pdf = std::move(dc.pdf);
        dc.pdf.clear();
        if (!keep) return false;
        DEVMODEW mode;
        std::memcpy(&mode, dc.mode.data(), std::min(dc.mode.size(), sizeof(DEVMODEW)));
        std::string error;
        kept = Win::PrintServer::SubmitJob(dc.printer, mode, Quarn::ToUTF8(dc.title), pdf, error);
        // Replaced on each submission, so the text of an earlier failure does not linger.
        LastPrintError() = error;
        // A server job leaves no file, so the printer's name stands in for the path that
        // GetLastPrintedFile reports.
        if (kept) LastPrintedFile() = Quarn::ToUTF8(dc.printer.name);
        return kept;
    }
    if (keep && dc.partial.IsBegun()) {
        // Fetched before the commit, while the replacement still holds its target.
        const std::string target = dc.partial.GetTarget();
        kept = dc.partial.Commit(dc.partial.TargetMode()) == 0;
        if (kept) LastPrintedFile() = target;
    }
    // Reached on both outcomes. When the document is not kept, the partial file is given up and
    // the target is not replaced.
    dc.partial.Abandon();
    return kept;
}

// Cairo's writer of the PDF: all of the bytes, or the surface fails.
cairo_status_t WritePdfBytes(void* closure, const unsigned char* data, unsigned int length) {
    const int descriptor = *static_cast<const int*>(closure);
    // A write may take only part of the data, so the loop goes on from where it stopped. An
    // interrupted call is tried again; a result of 0 counts as an error, or the loop could run
    // forever.
    while (length > 0) {
        const ssize_t written = ::write(descriptor, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
        data += written;
        length -= unsigned(written);
    }
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t GatherPdfBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A job name as a file name: no folders, no control characters.
std::string FileNameOf(const std::u16string& job) {
    std::string name = Quarn::ToUTF8(job);
    // Working byte by byte does not split a character, since the bytes of longer UTF-8 sequences
    // are 0x80 and above. The cast keeps those bytes from comparing as negative, and so below
    // 0x20. A job "Q1/Q2" becomes "Q1_Q2.pdf".
    for (char& c : name)
        if (c == '/' || c == '\\' || (unsigned char)c < 0x20) c = '_';
    if (name.empty() || name == "." || name == "..") name = "Untitled";
    return name + ".pdf";
}

} // namespace

namespace Win {

// Fills in only the public part. driverExtra is the number of private bytes the caller must place
// right after the structure; the paper size is also left to the caller, although dmFields already
// announces it.
DEVMODEW DefaultDeviceMode(const std::u16string& name, WORD driverExtra) {
    DEVMODEW mode;
    // A long name is cut to leave room for the closing null.
    const size_t length = std::min<size_t>(name.size(), CCHDEVICENAME - 1);
    std::copy_n(name.data(), length, mode.dmDeviceName);
    mode.dmSpecVersion = 0x0401;
    mode.dmDriverVersion = 0x0100;
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmDriverExtra = driverExtra;
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE | DM_COLLATE;
    mode.dmOrientation = DMORIENT_PORTRAIT;
    mode.dmScale = 100;
    mode.dmCopies = 1;
    mode.dmDefaultSource = 7;
    mode.dmPrintQuality = 300;
    mode.dmYResolution = 300;
    return mode;
}

// The port is the folder in which StartDocW puts documents that name no output file. The queue is
// not set, and an empty queue is how the other functions recognise a printer that writes files.
PrinterDefinition MakePDFPrinter(const std::u16string& name, const std::u16string& folder) {
    PrinterDefinition printer;
    printer.name = name;
    printer.driver = u"Orvel PDF Writer";
    printer.port = folder;
    DEVMODEW mode = DefaultDeviceMode(name, sizeof(kDriverMark));
    mode.dmPaperSize = DMPAPER_LETTER;
    // The spooler draws each copy itself: the driver collates nothing.
    mode.dmCollate = 0;
    // The public structure comes first and the 16 bytes of the mark directly after it, in
    // agreement with the dmDriverExtra set above.
    printer.defaultMode.resize(sizeof(DEVMODEW) + sizeof(kDriverMark));
    std::memcpy(printer.defaultMode.data(), &mode, sizeof(mode));
    std::memcpy(printer.defaultMode.data() + sizeof(mode), kDriverMark, sizeof(kDriverMark));
    return printer;
}

// Replaces the table with the caller's and writes the missing entries at once. The server is not
// asked again until ResetPrinters.
void InstallPrinters(const std::vector<PrinterDefinition>& printers) {
    std::lock_guard guard(PrintLock());
    Printers& table = PrinterTable();
    table.custom = true;
    table.table = printers;
    table.installedFolder.clear();
    Installed();
}

void EnsurePrintersInstalled() {
    std::lock_guard guard(PrintLock());
    Installed();
}

// Forgets a custom table and the server's answer, so the next lookup starts over. Entries already
// written to the profile and registry stay, as do open contexts.
void ResetPrinters() {
    std::lock_guard guard(PrintLock());
    PrinterTable() = Printers{};
}

// Only marks the list as stale; the next lookup asks the server. It changes nothing while a custom
// table is in use.
void RefreshPrinters() {
    std::lock_guard guard(PrintLock());
    PrinterTable().asked = false;
}

bool PrintServerAnswered() {
    std::lock_guard guard(PrintLock());
    // The answer is recorded while the table is built, so the table has to be brought up to date
    // first.
    Installed();
    return !PrinterTable().custom && PrinterTable().answered;
}

std::u16string DefaultPDFPrinterName() {
    return kPDFPrinterName;
}

bool PrinterMakesCopies(HDC dc) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    // A queue makes the copies when its document goes to the server, or when none is open yet.
    // Once a queue's document is being written to a file this is false, and the copies have to be
    // drawn.
    return printer && !printer->printer.queue.empty() && (printer->toServer || !printer->surface);
}

std::string GetLastPrintError() {
    std::lock_guard guard(PrintLock());
    return LastPrintError();
}

// Quotes a name only if it holds a comma or begins with a quote, and doubles the quotes inside: A
// "B", C becomes "A ""B"", C". ReadPrinterName undoes this.
std::u16string QuotePrinterName(const std::u16string& name) {
    if (name.find(u',') == std::u16string::npos && (name.empty() || name.front() != u'"')) return name;
    std::u16string quoted = u"\"";
    for (char16_t c : name) {
        if (c == u'"') quoted += u'"';
        quoted += c;
    }
    return quoted + u"\"";
}

// Returns the index of the comma after the name, or npos when none follows. For "Lab, 2",winspool
// the name is Lab, 2 and the result is 8. An unclosed quote gives npos and an empty name; after a
// closed one the name is kept even when the result is npos.
size_t ReadPrinterName(std::u16string_view text, std::u16string& name) {
    name.clear();
    if (text.empty() || text.front() != u'"') {
        const size_t comma = text.find(u',');
        name = text.substr(0, comma);
        return comma;
    }
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            name += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'"') {
            // Two quotes in a row stand for one in the name, and the second is skipped so that it
            // does not count as the closing one.
            name += u'"';
            ++i;
        } else {
            // The closing quote: a comma follows, or the text ends.
            return i + 1 < text.size() && text[i + 1] == u',' ? i + 1 : std::u16string_view::npos;
        }
    }
    name.clear();
    return std::u16string_view::npos;
}

void GetDeviceModePaper(const DEVMODEW& mode, double& width, double& height) {
    // The forms the driver knows, in points.
    constexpr double mm = 72 / 25.4;
    struct Form {
        SHORT code;
        double width, height;
    };
    static const Form forms[] = {{1, 612, 792},           {3, 792, 1224},           {5, 612, 1008},
                                 {7, 522, 756},           {8, 297 * mm, 420 * mm},  {9, 210 * mm, 297 * mm},
                                 {11, 148 * mm, 210 * mm}, {14, 612, 936}};
    // Letter is the fallback for an unknown code without measurements.
    width = 612;
    height = 792;
    bool known = false;
    for (const Form& form : forms)
        if (form.code == mode.dmPaperSize) {
            width = form.width;
            height = form.height;
            known = true;
        }
    // A known form code wins over the explicit measurements, which count only for other codes and
    // only if both are positive. They are in tenths of a millimetre: 2100 * 72 / 254 is about
    // 595.3 points.
    if (!known && mode.dmPaperLength > 0 && mode.dmPaperWidth > 0) {
        width = mode.dmPaperWidth * 72.0 / 254;
        height = mode.dmPaperLength * 72.0 / 254;
    }
    // Swapped last, because the forms and the measurements both describe the upright sheet.
    if (mode.dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, height);
}

// Gives the drawing context only between StartPage and EndPage, otherwise null. The PrinterDc
// still owns it, and CloseDocument destroys it, so the caller must neither release it nor keep it
// past the document.
_cairo* GetPrinterPageCairo(HDC dc) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    return printer && printer->pageOpen ? printer->cairo : nullptr;
}

std::string GetLastPrintedFile() {
    std::lock_guard guard(PrintLock());
    return LastPrintedFile();
}

bool DeletePrinterDc(HDC dc) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer) return false;
    // A context deleted in the middle of a document leaves no file behind.
    if (printer->surface) CloseDocument(*printer, false);
    PrinterDcs().erase(dc);
    return true;
}

// False means only that the handle is no printer context. An index not handled here still gives
// true, with the value 0.
bool GetPrinterDeviceCaps(HDC dc, int index, int& value) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer) return false;
    const int dpi = printer->printer.dotsPerInch;
    const int width = Dots(printer->paperWidth, dpi);
    const int height = Dots(printer->paperHeight, dpi);
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        value = dpi;
        break;
    case PHYSICALWIDTH:
        value = width;
        break;
    case PHYSICALHEIGHT:
        value = height;
        break;
    case PHYSICALOFFSETX:
        value = printer->marginLeft;
        break;
    case PHYSICALOFFSETY:
        value = printer->marginTop;
        break;
    case HORZRES:
        // The sheet less both side margins: 2550 dots with 75 on each side leave 2400. Margins
        // wider than the paper give 0 rather than a negative width.
        value = std::max(0, width - printer->marginLeft - printer->marginRight);
        break;
    case VERTRES:
        value = std::max(0, height - printer->marginTop - printer->marginBottom);
        break;
    case BITSPIXEL:
        value = 24;
        break;
    default:
        value = 0;
    }
    return true;
}

} // namespace Win

// Meant to be called twice: without a buffer it reports the bytes needed, then it fills a buffer
// of at least that size. The fixed records stand first and their texts and device modes behind
// them, so the pointers in the records are good only as long as the buffer is.
BOOL EnumPrintersW(DWORD flags, LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
    std::lock_guard guard(PrintLock());
    if (returned) *returned = 0;
    if (level != 2 && level != 4) return FALSE;
    const std::vector<Win::PrinterDefinition> printers =
        (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS)) ? Installed() : std::vector<Win::PrinterDefinition>{};
    const size_t record = level == 2 ? sizeof(PRINTER_INFO_2W) : sizeof(PRINTER_INFO_4W);
    size_t total = record * printers.size();
    for (const Win::PrinterDefinition& p : printers) {
        total += (p.name.size() + 1) * sizeof(WCHAR);
        // The 2 counts the closing nulls of driver and port. The extra alignment bytes cover the
        // rounding up before each device mode.
        if (level == 2)
            total += (p.driver.size() + p.port.size() + 2) * sizeof(WCHAR) + p.defaultMode.size() + alignof(DEVMODEW);
    }
    if (needed) *needed = DWORD(total);
    if (!buffer || size < total) return FALSE;
    LPBYTE strings = buffer + record * printers.size();
    // Copies a text with its null to the next free place, moves that place on and returns where
    // the text begins.
    auto put = [&](const std::u16string& text) {
        auto* place = reinterpret_cast<LPWSTR>(strings);
        std::copy(text.begin(), text.end(), place);
        place[text.size()] = 0;
        strings += (text.size() + 1) * sizeof(WCHAR);
        return place;
    };
    for (size_t i = 0; i < printers.size(); ++i) {
        const Win::PrinterDefinition& p = printers[i];
        if (level == 4) {
            auto* info = new (buffer + i * record) PRINTER_INFO_4W;
            info->pPrinterName = put(p.name);
            continue;
        }
        auto* info = new (buffer + i * record) PRINTER_INFO_2W;
        info->pPrinterName = put(p.name);
        info->pDriverName = put(p.driver);
        info->pPortName = put(p.port);
        // Rounds up to the next multiple of the alignment; with an alignment of 4, address 4098
        // becomes 4100.
        const uintptr_t at = (reinterpret_cast<uintptr_t>(strings) + alignof(DEVMODEW) - 1) & ~(alignof(DEVMODEW) - 1);
        std::memcpy(reinterpret_cast<void*>(at), p.defaultMode.data(), p.defaultMode.size());
        info->pDevMode = reinterpret_cast<DEVMODEW*>(at);
        strings = reinterpret_cast<LPBYTE>(at + p.defaultMode.size());
    }
    if (returned) *returned = DWORD(printers.size());
    return TRUE;
}

// The handle is the address of the OpenPrinter, which the map owns until ClosePrinter. A null name
// is looked up as empty text, and the handle is set to null before the lookup can fail.
BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, void*) {
    std::lock_guard guard(PrintLock());
    if (!printer) return FALSE;
    *printer = nullptr;
    if (!FindPrinter(TextOf(name))) return FALSE;
    auto open = std::make_unique<OpenPrinter>();
    open->name = TextOf(name);
    const HANDLE handle = open.get();
    OpenPrinters().emplace(handle, std::move(open));
    *printer = handle;
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
    std::lock_guard guard(PrintLock());
    return OpenPrinters().erase(printer) ? TRUE : FALSE;
}

// Without an output buffer this returns the size in bytes the caller must provide, private part
// included. Otherwise it writes the printer's default mode, merged with the input if asked. A
// closed handle, or a printer no longer in the table, gives -1.
LONG DocumentPropertiesW(HWND, HANDLE handle, LPCWSTR, DEVMODEW* output, const DEVMODEW* input, DWORD mode) {
    std::lock_guard guard(PrintLock());
    const auto it = OpenPrinters().find(handle);
    if (it == OpenPrinters().end()) return -1;
    const Win::PrinterDefinition* printer = FindPrinter(it->second->name);
    if (!printer) return -1;
    if (!output || !(mode & DM_OUT_BUFFER)) return LONG(printer->defaultMode.size());
    std::vector<uint8_t> result = printer->defaultMode;
    if ((mode & DM_IN_BUFFER) && IsValidMode(input)) {
        // The public settings the driver takes; the private part stays its own.
        DEVMODEW merged;
        // Merging starts from the default, so whatever is not taken over below, such as the device
        // name, keeps the printer's value. The default mode must hold at least a whole DEVMODEW.
        std::memcpy(&merged, result.data(), sizeof(merged));
        merged.dmOrientation = input->dmOrientation == DMORIENT_LANDSCAPE && printer->landscape ? DMORIENT_LANDSCAPE
                                                                                                 : DMORIENT_PORTRAIT;
        // A queue takes only the sizes it offers; otherwise it keeps its default.
        if (printer->queue.empty() || Win::PrintServer::FindMedia(*printer, *input)) {
            merged.dmPaperSize = input->dmPaperSize;
            merged.dmPaperLength = input->dmPaperLength;
            merged.dmPaperWidth = input->dmPaperWidth;
        }
        // A scale outside 1 to 1000 falls back to 100, and a copy count below 1 becomes 1.
        merged.dmScale = input->dmScale >= 1 && input->dmScale <= 1000 ? input->dmScale : 100;
        merged.dmCopies = std::max<SHORT>(1, input->dmCopies);
        merged.dmCollate = input->dmCollate ? 1 : 0;
        merged.dmFields |= input->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH);
        std::memcpy(result.data(), &merged, sizeof(merged));
    }
    std::memcpy(output, result.data(), result.size());
    return IDOK;
}

// The paper queries walk the same list, so entry i of the codes, sizes and names describes the
// same paper. With a null output they return just the count, by which the caller sizes the buffer.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output, const DEVMODEW*) {
    std::lock_guard guard(PrintLock());
    const Win::PrinterDefinition* printer = FindPrinter(TextOf(device));
    if (!printer) return -1;
    std::vector<Win::PrinterMedia> media = printer->media;
    if (media.empty()) {
        // The PDF printer's forms.
        const struct {
            SHORT code;
            const char* name;
        } forms[] = {{1, "Letter"}, {5, "Legal"}, {9, "A4"}, {8, "A3"}, {11, "A5"}};
        for (const auto& form : forms) {
            Win::PrinterMedia paper;
            paper.name = form.name;
            paper.paperCode = form.code;
            DEVMODEW mode;
            mode.dmPaperSize = form.code;
            // Each code in this list is also known to GetDeviceModePaper, so the sizes reported
            // here match those used for drawing.
            Win::GetDeviceModePaper(mode, paper.width, paper.height);
            media.push_back(paper);
        }
    }
    const int count = int(media.size());
    switch (capability) {
    case DC_ORIENTATION:
        return printer->landscape ? 90 : 0;
    case DC_PAPERS:
        if (output)
            for (int i = 0; i < count; ++i) reinterpret_cast<WORD*>(output)[i] = WORD(media[size_t(i)].paperCode);
        return count;
    case DC_PAPERSIZE:
        // Points become tenths of a millimetre: Letter's 612 by 792 gives 2159 by 2794.
        if (output)
            for (int i = 0; i < count; ++i)
                reinterpret_cast<POINT*>(output)[i] = {LONG(std::lround(media[size_t(i)].width * 254 / 72)),
                                                       LONG(std::lround(media[size_t(i)].height * 254 / 72))};
        return count;
    case DC_PAPERNAMES:
        if (output)
            for (int i = 0; i < count; ++i) {
                const std::u16string name = Quarn::unistring::FromUTF8(
                    media[size_t(i)].label.empty() ? media[size_t(i)].name : media[size_t(i)].label);
                // Each name has a fixed slot of 64 characters, cleared first; at most 63 are
                // copied, so a null always ends it. The label is preferred over the name when
                // there is one.
                LPWSTR place = output + 64 * i;
                std::fill_n(place, 64, 0);
                std::copy_n(name.data(), std::min<size_t>(name.size(), 63), place);
            }
        return count;
    default:
        return -1;
    }
}

HDC CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* mode) {
    return MakeDc(device, mode, false);
}

// An information context answers the same questions about the device, but StartDocW refuses it.
HDC CreateICW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* mode) {
    return MakeDc(device, mode, true);
}

// Saves the mapping mode and extents, not the document or page. The result is the new depth, which
// RestoreDC takes as a level.
int SaveDC(HDC dc) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer) return 0;
    printer->saved.push_back({printer->mapMode, printer->window, printer->viewport});
    return int(printer->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer || printer->saved.empty()) return FALSE;
    // A negative number counts back from the newest: with three levels saved, -1 gives index 2.
    // Going back too far, as with -5, wraps to a huge index that the next test refuses.
    size_t index = saved < 0 ? printer->saved.size() + saved : size_t(saved) - 1;
    if (saved == 0 || index >= printer->saved.size()) return FALSE;
    printer->mapMode = printer->saved[index].mapMode;
    printer->window = printer->saved[index].window;
    printer->viewport = printer->saved[index].viewport;
    // Drops the restored level and all those saved after it, so each can be restored only once.
    printer->saved.resize(index);
    return TRUE;
}

int SetMapMode(HDC dc, int mode) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer) return 0;
    const int previous = printer->mapMode;
    printer->mapMode = mode;
    // Dots and logical units are the same in MM_TEXT, so both extents return to 1. Other modes
    // keep the extents as they were.
    if (mode == MM_TEXT) printer->window = printer->viewport = SIZE{1, 1};
    return previous;
}

// Extents can be set only in MM_ANISOTROPIC, so SetMapMode has to come first.
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer || printer->mapMode != MM_ANISOTROPIC || x == 0 || y == 0) return FALSE;
    if (previous) *previous = printer->window;
    printer->window = {x, y};
    return TRUE;
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer || printer->mapMode != MM_ANISOTROPIC || x == 0 || y == 0) return FALSE;
    if (previous) *previous = printer->viewport;
    printer->viewport = {x, y};
    return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer || !points) return FALSE;
    for (int i = 0; i < count; ++i) {
        // With a window of 1440 and a viewport of 300, 600 dots become 600 * 1440 / 300 = 2880
        // logical units.
        points[i].x = LONG(std::lround(double(points[i].x) * printer->window.cx / printer->viewport.cx));
        points[i].y = LONG(std::lround(double(points[i].y) * printer->window.cy / printer->viewport.cy));
    }
    return TRUE;
}

// Opens a document and returns a positive job number. One that is already open, or an information
// context, is an error. A queue without an output name gathers the PDF in memory; all else goes to
// a file.
int StartDocW(HDC dc, const DOCINFOW* info) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer || printer->informationOnly || printer->surface || !info) return SP_ERROR;
    std::filesystem::path target;
    const std::u16string output = TextOf(info->lpszOutput);
    if (!printer->printer.queue.empty() && output.empty()) {
        // The server's queue takes the document whole once it is finished.
        printer->toServer = true;
        printer->pdf.clear();
        printer->title = TextOf(info->lpszDocName);
        printer->surface = cairo_pdf_surface_create_for_stream(&GatherPdfBytes, &printer->pdf, printer->paperWidth,
                                                               printer->paperHeight);
        if (cairo_surface_status(printer->surface) != CAIRO_STATUS_SUCCESS) {
            CloseDocument(*printer, false);
            SetLastError(ERROR_WRITE_FAULT);
            return SP_ERROR;
        }
        printer->cairo = cairo_create(printer->surface);
        printer->pages = 0;
        // Counted apart from the file jobs below, so a server job and a file job may have the same
        // number.
        static int serverJobs = 0;
        return ++serverJobs;
    }
    printer->toServer = false;
    // A named output is used as given and its folder must already exist. With no name or "FILE:",
    // the file is named after the job and its folder is created if need be.
    if (!output.empty() && output != u"FILE:") {
        target = Quarn::ToUTF8(output);
    } else {
        target = std::filesystem::path(Quarn::ToUTF8(printer->printer.port)) / FileNameOf(TextOf(info->lpszDocName));
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
    }
    std::error_code ec;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // This also catches a folder that could not be created above, where the error code is ignored.
    if (!std::filesystem::is_directory(folder, ec)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return SP_ERROR;
    }
    // The target itself is left alone until CloseDocument commits, so a failed or aborted job does
    // not replace an earlier file of that name.
    if (printer->partial.Begin(target.string()) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return SP_ERROR;
    }
    printer->descriptor = printer->partial.GetDescriptor();
    printer->surface = cairo_pdf_surface_create_for_stream(&WritePdfBytes, &printer->descriptor,
                                                           printer->paperWidth, printer->paperHeight);
    if (cairo_surface_status(printer->surface) != CAIRO_STATUS_SUCCESS) {
        CloseDocument(*printer, false);
        SetLastError(ERROR_ACCESS_DENIED);
        return SP_ERROR;
    }
    printer->cairo = cairo_create(printer->surface);
    printer->pages = 0;
    static int jobs = 0;
    return ++jobs;
}

int StartPage(HDC dc) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer || !printer->cairo || printer->pageOpen) return SP_ERROR;
    // Cairo wants the page size before anything is drawn on the page. The save below is paired
    // with the restore in EndPage, so transforms and clips set on one page do not reach the next.
    cairo_pdf_surface_set_size(printer->surface, printer->paperWidth, printer->paperHeight);
    cairo_save(printer->cairo);
    printer->pageOpen = true;
    return 1;
}

int EndPage(HDC dc) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer || !printer->pageOpen) return SP_ERROR;
    cairo_restore(printer->cairo);
    cairo_show_page(printer->cairo);
    printer->pageOpen = false;
    ++printer->pages;
    // Cairo keeps its first error, so a failure while drawing the page shows up here as well. The
    // page has been counted and closed either way.
    if (cairo_status(printer->cairo) == CAIRO_STATUS_SUCCESS) return 1;
    SetLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
}

int EndDoc(HDC dc) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer || !printer->surface) return SP_ERROR;
    // A page left open is ended first, so that it is shown and counted before the test for an
    // empty document.
    if (printer->pageOpen) EndPage(dc);
    // A document without pages is no document.
    const bool keep = printer->pages > 0;
    // Read beforehand, since CloseDocument clears the flag and the choice of error below depends
    // on it.
    const bool toServer = printer->toServer;
    if (CloseDocument(*printer, keep)) return 1;
    SetLastError(toServer && keep ? ERROR_PRINT_CANCELLED : ERROR_WRITE_FAULT);
    return SP_ERROR;
}

// Discards the document without committing or submitting anything. The context stays, and
// StartDocW can open another document on it.
int AbortDoc(HDC dc) {
    std::lock_guard guard(PrintLock());
    PrinterDc* printer = FindPrinterDc(dc);
    if (!printer || !printer->surface) return SP_ERROR;
    CloseDocument(*printer, false);
    return 1;
}
