#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "platkit/XHandle.h"
#include "win/WinPrint.h"

class IPrintMode;

/// The program's current printer: "device,driver,port", remembered in the
/// application's settings (value "Printer") and checked against the printers
/// the profile lists.
class CurrentPrinter {
public:
    static constexpr size_t kBufferLength = 256;

    void LoadSectionName();
    /// Finds and checks the current printer string; on success GetString holds it.
    bool GetPrinterString();
    const Quarn::unistring& GetString() const { return mPrinterString; }
    /// The device and the driver of the current printer into buffers of
    /// kBufferLength characters. Without a first comma nothing is written;
    /// without a second only the device.
    bool GetDeviceAndDriver(char16_t* device, char16_t* driver);
    /// Whether the profile lists the string's device with its driver. When it
    /// lists the device on other ports only, the string with the last port is
    /// stored and given in `corrected`; otherwise `corrected` is the string.
    bool ValidatePrinterString(const Quarn::unistring& printer, Quarn::unistring& corrected);
    void StorePrinterString(const Quarn::unistring& printer);

private:
    bool mSectionLoaded{false};
    Quarn::unistring mSectionName;
    Quarn::unistring mPrinterString;
};

/// A printer's page in points: the whole sheet from the printable area's
/// top-left corner, and the printable area's size.
struct DeviceGeometry {
    Quarn::CoordRect paperRect;
    Quarn::CoordSize printableSize;
};

bool IsUsablePrinterString(const Quarn::unistring& printer);
/// The current user's Devices entry of the device: "driver,port".
bool FindDevicesEntry(const Quarn::unistring& device, Quarn::unistring& entry);
void RememberPrinter(const Quarn::unistring& device);
bool IsInstalledPrinter(const Quarn::unistring& name);
/// The common dialogs' device names of the installed printer of exactly this
/// name; none without one. The caller frees the block.
HGLOBAL BuildDevNamesForPrinter(const Quarn::unistring& name);
/// The current printer's default device mode into `handle` (what it held is
/// disposed of first), and its page when `geometry` is given.
bool GetDefaultDeviceMode(XHandle& handle, DeviceGeometry* geometry);
DeviceGeometry MeasureDeviceGeometry(HDC dc);
/// The device mode a common dialog starts from: the driver's own, with the
/// stored mode's public settings carried over as far as the two agree. None
/// when no printer opens. The caller frees the block. The printer is the one
/// of `printerName` when that is installed, else the mode's own when its name
/// is whole, else the current printer.
HGLOBAL PrepareDialogDeviceMode(const IPrintMode& mode, const Quarn::unistring& printerName = {});
/// Makes the dialog's printer the current one: for the next lookup only, or
/// remembered in the settings.
void RememberChosenPrinter(HGLOBAL deviceNames, bool forOneLookup);
/// The printer the next GetPrinterString takes, once.
void SetPrinterOverride(const Quarn::unistring& printer);
