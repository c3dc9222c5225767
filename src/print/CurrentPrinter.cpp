/*
 * Finds the printer the program prints to, as a "device,driver,port" string, and builds the device
 * modes and device names that printing and the print dialogs need. A lookup takes a waiting
 * one-time override, else the stored setting, checks it against the profile's devices section, and
 * falls back to the profile's default printer. The free functions create a short-lived
 * CurrentPrinter where they need one, so what they share is the setting and the process-wide
 * override. A lookup uses the override up, so it must be set right before the lookup meant to
 * receive it.
 */
#include "print/CurrentPrinter.h"

#include "platkit/XRegistry.h"
#include "print/PrintMode.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "win/WinProfile.h"
#include "win/WinRegistry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr UINT kSectionTextId = 24072;
constexpr char16_t kPrinterValue[] = u"Printer";
constexpr char16_t kDevicesKey[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices";
constexpr int kBusyCursor = 4;

// One string shared by all CurrentPrinter objects, so an override set now reaches an object
// created later. Empty means that none is waiting.
Quarn::unistring& PrinterOverride() {
    static Quarn::unistring printer;
    return printer;
}

Quarn::unistring ProfileText(const char16_t* section, const char16_t* key) {
    std::array<char16_t, CurrentPrinter::kBufferLength> buffer{};
    const DWORD length = GetProfileStringW(section, key, u"", buffer.data(), DWORD(buffer.size()));
    return Quarn::unistring(std::u16string(buffer.data(), length));
}

// Folds only A to Z, and only in the text: callers must pass the prefix in lower case. A text
// shorter than the prefix gives false.
bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The equal lengths turn the prefix test into a full comparison; b is folded first because
// StartsWithFolded leaves its second argument as it is.
bool EqualFolded(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && StartsWithFolded(a, Quarn::FoldCase(Quarn::unistring(b)));
}

void WriteSetting(const Quarn::unistring& section, const Quarn::unistring& printer) {
    XGetAppRegistry().Write(section, kPrinterValue, printer);
}

Quarn::unistring SectionName() {
    std::array<char16_t, 256> text{};
    const int length = LoadStringW(GetResourceModuleHandle(), kSectionTextId, text.data(), int(text.size()));
    return Quarn::unistring(std::u16string(text.data(), size_t(std::max(length, 0))));
}

// Asks twice: the first call has no buffer and reports the bytes needed, the second fills one. If
// the second fails, for instance because a printer was added in between, count is 0 and the
// callers' loops find nothing. The strings in the structures point into this buffer, so callers
// must keep it while they read them.
std::vector<BYTE> Enumerate(DWORD level, DWORD& count) {
    DWORD needed = 0;
    count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, level, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!needed || !EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, level, buffer.data(),
                                  needed, &needed, &count))
        count = 0;
    return buffer;
}

// Opens the named printer, else the current printer's device.
HANDLE OpenNamedOrCurrent(const Quarn::unistring& name) {
    HANDLE printer{nullptr};
    if (IsInstalledPrinter(name) && OpenPrinterW(name.c_str(), &printer, nullptr)) return printer;
    // This lookup also uses up a waiting override and may store a corrected port or the default
    // printer. The caller owns the handle returned and closes it.
    std::array<char16_t, CurrentPrinter::kBufferLength> device{}, driver{};
    if (!CurrentPrinter().GetDeviceAndDriver(device.data(), driver.data())) return nullptr;
    return OpenPrinterW(device.data(), &printer, nullptr) ? printer : nullptr;
}

// The printer a device mode was made for: the full name when known. The mode's
// own name holds at most 31 characters, so a name that fills it may be cut
// short and name another printer: then none (the current printer serves).
Quarn::unistring PrinterOfMode(const Quarn::unistring& modeName, const Quarn::unistring& fullName) {
    if (!fullName.empty() && IsInstalledPrinter(fullName)) return fullName;
    return modeName.size() >= size_t(CCHDEVICENAME - 1) ? Quarn::unistring() : modeName;
}

// The device mode the driver holds now, in a block of the driver's size.
HGLOBAL DriverMode(HANDLE printer) {
    // Without buffers the call returns the bytes this driver needs, its private part included,
    // which can be more than sizeof(DEVMODEW).
    const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    if (size <= 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, size_t(size));
    if (!block) return nullptr;
    DocumentPropertiesW(nullptr, printer, nullptr, static_cast<DEVMODEW*>(GlobalLock(block)), nullptr, DM_OUT_BUFFER);
    GlobalUnlock(block);
    return block;
}

} // namespace

void CurrentPrinter::LoadSectionName() {
    if (mSectionLoaded) return;
    mSectionName = SectionName();
    mSectionLoaded = true;
}

bool CurrentPrinter::GetPrinterString() {
    Win::EnsurePrintersInstalled();
    Quarn::unistring text;
    if (PrinterOverride().empty()) {
        LoadSectionName();
        XGetAppRegistry().Read(mSectionName, kPrinterValue, text);
    } else {
        // Copied and cleared before the check, so an override that fails is gone too and the next
        // lookup reads the setting.
        text = PrinterOverride();
        PrinterOverride().clear();
    }
    if (text.size() > kBufferLength - 1) text.resize(kBufferLength - 1);
    // A corrected port is the printer found: the string given may name a port
    // the printer no longer has.
    Quarn::unistring corrected;
    if (ValidatePrinterString(text, corrected)) {
        mPrinterString = corrected;
        return true;
    }
    // Neither override nor setting passed. The default printer gets only the test of its text, not
    // the devices lookup. An unusable default still replaces mPrinterString, so the string counts
    // only when the result is true.
    const Quarn::unistring fallback = ProfileText(u"windows", u"device");
    if (!fallback.empty()) {
        mPrinterString = fallback;
        if (IsUsablePrinterString(fallback)) {
            StorePrinterString(fallback);
            return true;
        }
    }
    return false;
}

// ReadPrinterName finds the comma that ends the device name, and the driver runs to the next one.
// In Laser,winspool,Ne00: the commas stand at 5 and 14, which gives Laser and the 8 characters
// winspool.
bool CurrentPrinter::GetDeviceAndDriver(char16_t* device, char16_t* driver) {
    if (!GetPrinterString()) return false;
    const std::u16string_view text(mPrinterString);
    constexpr size_t kLimit = 301;
    std::u16string name;
    const size_t first = Win::ReadPrinterName(text, name);
    if (first == std::u16string_view::npos || first >= kLimit) return false;
    auto put = [](char16_t* buffer, std::u16string_view part) {
        const size_t length = std::min(part.size(), kBufferLength - 1);
        std::copy_n(part.data(), length, buffer);
        buffer[length] = 0;
    };
    put(device, name);
    const size_t second = text.find(u',', first + 1);
    if (second == std::u16string_view::npos || second >= kLimit) return false;
    put(driver, text.substr(first + 1, second - first - 1));
    return true;
}

// Builds a string for each port the profile lists and looks for the one given. With the entry
// winspool,Ne00:,Ne01: the string Laser,winspool,Ne01: matches on the second pass, while
// Laser,winspool,Ne05: matches neither and becomes Laser,winspool,Ne01:.
bool CurrentPrinter::ValidatePrinterString(const Quarn::unistring& printer, Quarn::unistring& corrected) {
    corrected = printer;
    std::u16string name;
    const size_t comma = Win::ReadPrinterName(printer, name);
    if (comma == Quarn::unistring::npos) return false;
    const Quarn::unistring device(name);
    const std::u16string_view rest = std::u16string_view(printer).substr(comma + 1);
    const Quarn::unistring entry = ProfileText(u"devices", device.c_str());
    const size_t driverEnd = entry.find(u',');
    if (entry.empty() || driverEnd == Quarn::unistring::npos) return false;
    const Quarn::unistring driver = entry.substr(0, driverEnd);
    const std::vector<Quarn::unistring> ports = Quarn::unistring(entry.substr(driverEnd + 1)).GetTokens(u',');
    bool passed = false;
    Quarn::unistring last;
    for (const Quarn::unistring& port : ports) {
        const Quarn::unistring candidate = Win::QuotePrinterName(device) + u"," + driver + u"," + port;
        passed = IsUsablePrinterString(candidate);
        // Letter case is ignored here, and corrected still holds the caller's string, so a match
        // keeps the caller's spelling.
        if (passed && EqualFolded(std::u16string(driver + u"," + port), rest)) return true;
        last = candidate;
    }
    // After the loop, passed is the verdict on the last port alone, the same candidate that is
    // stored below. An entry without ports leaves it false.
    if (!passed || last.empty()) return false;
    StorePrinterString(last);
    corrected = last;
    return true;
}

void CurrentPrinter::StorePrinterString(const Quarn::unistring& printer) {
    LoadSectionName();
    WriteSetting(mSectionName, printer);
}

bool IsUsablePrinterString(const Quarn::unistring& printer) {
    if (printer.empty()) return false;
    const std::u16string_view text(printer);
    // The test for an empty string must come first, since substr(1) of an empty view throws.
    if (StartsWithFolded(text.substr(1), u"none")) return false;
    std::u16string name;
    const size_t comma = Win::ReadPrinterName(text, name);
    if (comma == std::u16string_view::npos) return false;
    return !StartsWithFolded(text.substr(comma + 1), u"pnon");
}

// A value too long for the buffer fails like a missing one, and entry changes only on success.
bool FindDevicesEntry(const Quarn::unistring& device, Quarn::unistring& entry) {
    HKEY user{nullptr};
    if (RegOpenCurrentUser(KEY_READ, &user) != ERROR_SUCCESS) return false;
    HKEY key{nullptr};
    if (RegOpenKeyExW(user, kDevicesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    std::array<char16_t, CurrentPrinter::kBufferLength> buffer{};
    DWORD size = DWORD(buffer.size() * sizeof(char16_t));
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, device.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return false;
    entry = Quarn::unistring(std::u16string(buffer.data()));
    return true;
}

// A device without a Devices entry leaves the setting as it was. The entry already holds driver
// and port, so only the quoted name goes before it.
void RememberPrinter(const Quarn::unistring& device) {
    Quarn::unistring entry;
    if (!FindDevicesEntry(device, entry)) return;
    CurrentPrinter printer;
    printer.StorePrinterString(Win::QuotePrinterName(device) + u"," + entry);
}

// Level 4 is enough, because this test needs nothing but names. Without printers data() may be
// null, but count is then 0 and the loop does not read it.
bool IsInstalledPrinter(const Quarn::unistring& name) {
    if (name.empty()) return false;
    DWORD count = 0;
    const std::vector<BYTE> buffer = Enumerate(4, count);
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pPrinterName && name == printers[i].pPrinterName) return true;
    return false;
}

HGLOBAL BuildDevNamesForPrinter(const Quarn::unistring& name) {
    if (name.empty()) return nullptr;
    DWORD count = 0;
    const std::vector<BYTE> buffer = Enumerate(2, count);
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const PRINTER_INFO_2W& p = printers[i];
        if (!p.pPrinterName || name != p.pPrinterName) continue;
        const std::u16string driver(p.pDriverName ? p.pDriverName : u"");
        const std::u16string device(p.pPrinterName);
        const std::u16string port(p.pPortName ? p.pPortName : u"");
        // The 14 bytes are the four offset words, 8 bytes, and three terminators of 2 bytes each.
        // GHND zeroes the block, so the copies below need not write the terminators.
        HGLOBAL block = GlobalAlloc(GHND, (driver.size() + device.size() + port.size()) * 2 + 14);
        if (!block) return nullptr;
        auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
        // Offsets count characters from the start of the block, whose 8 header bytes take the
        // first 4. A driver name of 8 characters puts the device at 4 + 8 + 1 = 13, and a device
        // name of 5 puts the port at 19.
        names->wDriverOffset = 4;
        names->wDeviceOffset = WORD(4 + driver.size() + 1);
        names->wOutputOffset = WORD(names->wDeviceOffset + device.size() + 1);
        names->wDefault = 0;
        auto* text = reinterpret_cast<char16_t*>(names);
        std::copy(driver.begin(), driver.end(), text + names->wDriverOffset);
        std::copy(device.begin(), device.end(), text + names->wDeviceOffset);
        std::copy(port.begin(), port.end(), text + names->wOutputOffset);
        GlobalUnlock(block);
        return block;
    }
    return nullptr;
}

// Lets the device context convert the units: 72 logical units span one inch of pixels, so DPtoLP
// turns pixels into points. At 600 dots per inch a width of 4800 becomes 576. SaveDC and RestoreDC
// keep the caller's mapping intact.
DeviceGeometry MeasureDeviceGeometry(HDC dc) {
    const int caps[] = {HORZRES, VERTRES, PHYSICALWIDTH, PHYSICALHEIGHT, PHYSICALOFFSETX, PHYSICALOFFSETY};
    POINT points[3];
    for (int i = 0; i < 3; ++i)
        points[i] = {GetDeviceCaps(dc, caps[2 * i]), GetDeviceCaps(dc, caps[2 * i + 1])};
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 72, 72, nullptr);
    SetViewportExtEx(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), nullptr);
    DPtoLP(dc, points, 3);
    RestoreDC(dc, saved);
    DeviceGeometry geometry;
    geometry.printableSize = {Quarn::Coord(points[0].x), Quarn::Coord(points[0].y)};
    // The origin is the printable corner, so the sheet begins at the negated offset: 150 pixels at
    // 600 dots per inch give -18.
    geometry.paperRect = {Quarn::Coord(-points[2].x), Quarn::Coord(-points[2].y), Quarn::Coord(points[1].x),
                          Quarn::Coord(points[1].y)};
    return geometry;
}

bool GetDefaultDeviceMode(XHandle& handle, DeviceGeometry* geometry) {
    XDisposeHandle(handle);
    handle = nullptr;
    std::array<char16_t, CurrentPrinter::kBufferLength> device{}, driver{};
    if (!CurrentPrinter().GetDeviceAndDriver(device.data(), driver.data())) return false;
    HANDLE printer{nullptr};
    if (!OpenPrinterW(device.data(), &printer, nullptr)) return false;
    const LONG size = DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, 0);
    if (size >= 1) {
        handle = XNewHandle(size_t(size));
        if (handle) {
            auto* mode = static_cast<DEVMODEW*>(XHLock(handle));
            DocumentPropertiesW(nullptr, printer, device.data(), mode, nullptr, DM_OUT_BUFFER);
            if (geometry) {
                // Measured with the mode just read, so the page follows the driver's default
                // paper. If no device context can be made, geometry keeps its old value and the
                // result is still true.
                const HDC dc = CreateDCW(driver.data(), device.data(), nullptr, mode);
                if (dc) {
                    *geometry = MeasureDeviceGeometry(dc);
                    DeleteDC(dc);
                }
            }
            XHUnlock(handle);
        }
    }
    ClosePrinter(printer);
    return handle != nullptr;
}

// For a PrintMode the stored settings are laid over the driver's own and the driver then merges
// the mix. A PrintModeA lends only its device name, and the driver's mode is returned as it is.
// Another kind of mode gives null.
HGLOBAL PrepareDialogDeviceMode(const IPrintMode& mode, const Quarn::unistring& printerName) {
    PushCursor(kBusyCursor);
    HGLOBAL result{nullptr};
    HANDLE printer{nullptr};
    if (const auto* wide = dynamic_cast<const PrintMode*>(&mode)) {
        const DEVMODEW* stored = wide->GetDeviceMode();
        const size_t storedSize = XGetHandleSize(wide->GetHandle());
        Quarn::unistring name;
        // A stored block smaller than the structure is not read; the name then stays empty and the
        // given or current printer serves.
        if (stored && storedSize >= sizeof(DEVMODEW))
            name = std::u16string(stored->dmDeviceName,
                                  std::find(stored->dmDeviceName, stored->dmDeviceName + CCHDEVICENAME, 0));
        printer = OpenNamedOrCurrent(PrinterOfMode(name, printerName));
        HGLOBAL merged = printer ? DriverMode(printer) : nullptr;
        if (merged) {
            const size_t size = GlobalSize(merged);
            auto* target = static_cast<DEVMODEW*>(GlobalLock(merged));
            if (stored && storedSize >= sizeof(DEVMODEW) && size >= sizeof(DEVMODEW)) {
                if (storedSize == size && std::equal(std::begin(stored->dmDeviceName), std::end(stored->dmDeviceName),
                                                     target->dmDeviceName) &&
                    stored->dmSpecVersion == target->dmSpecVersion &&
                    stored->dmDriverVersion == target->dmDriverVersion && stored->dmSize == target->dmSize &&
                    stored->dmDriverExtra == target->dmDriverExtra) {
                    // Name, versions and sizes all agree, so the driver's private part has the
                    // same layout and is copied along with the public one.
                    std::memcpy(target, stored, size);
                } else {
                    const WORD driverSize = target->dmSize;
                    const WORD driverExtra = target->dmDriverExtra;
                    // Otherwise only the public bytes that both modes have are taken: a stored
                    // dmSize of 188 against the driver's 220 copies 188, and the driver's private
                    // part stays.
                    const size_t common = std::min<size_t>({stored->dmSize, driverSize, sizeof(DEVMODEW)});
                    std::memcpy(target, stored, common);
                    // The copy has overwritten both sizes. They describe this block, not the
                    // stored one, and the driver finds its private part by them.
                    target->dmSize = driverSize;
                    target->dmDriverExtra = driverExtra;
                }
            }
            // An old, short public part grows to today's size only inside a
            // block that holds today's structure and the private part after it.
            if (target->dmSize <= 100 && size >= sizeof(DEVMODEW) + target->dmDriverExtra)
                target->dmSize = sizeof(DEVMODEW);
            result = GlobalAlloc(GHND, size);
            if (result) {
                DocumentPropertiesW(nullptr, printer, nullptr, static_cast<DEVMODEW*>(GlobalLock(result)), target,
                                    DM_IN_BUFFER | DM_OUT_BUFFER);
                GlobalUnlock(result);
            }
            GlobalUnlock(merged);
            GlobalFree(merged);
        }
    } else if (const auto* narrow = dynamic_cast<const PrintModeA*>(&mode)) {
        const DEVMODEA* stored = narrow->GetDeviceMode();
        Quarn::unistring name;
        if (stored && XGetHandleSize(narrow->GetHandle()) >= sizeof(DEVMODEA)) {
            const char* end = std::find(stored->dmDeviceName, stored->dmDeviceName + CCHDEVICENAME, 0);
            name = Quarn::unistring::FromUTF8(std::string(stored->dmDeviceName, end));
        }
        printer = OpenNamedOrCurrent(PrinterOfMode(name, printerName));
        if (printer) result = DriverMode(printer);
    }
    if (printer) ClosePrinter(printer);
    PopCursor();
    return result;
}

void RememberChosenPrinter(HGLOBAL deviceNames, bool forOneLookup) {
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(deviceNames));
    if (!names) return;
    const auto* text = reinterpret_cast<const char16_t*>(names);
    // The text must be built before the unlock, because the three strings lie inside the block.
    const Quarn::unistring printer = Win::QuotePrinterName(std::u16string(text + names->wDeviceOffset)) + u"," +
                                     std::u16string(text + names->wDriverOffset) + u"," +
                                     std::u16string(text + names->wOutputOffset);
    GlobalUnlock(deviceNames);
    if (forOneLookup) {
        SetPrinterOverride(printer);
        return;
    }
    CurrentPrinter current;
    current.StorePrinterString(printer);
}

// An empty string withdraws an override that still waits.
void SetPrinterOverride(const Quarn::unistring& printer) {
    PrinterOverride() = printer;
}
