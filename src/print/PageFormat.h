#pragma once

#include "print/CurrentPrinter.h"
#include "print/PrintCommon.h"

#include <memory>

class IPrintMode;

/// The page format of a file with its Windows device mode and the device's
/// geometry in points. Stored form: the common part, then the device mode as
/// a chunk "W_PM" (wide) or "WPMA" (8-bit; older files), its length big-endian
/// and its bytes as the driver gave them, then the key the device mode last
/// reflected ("WMod").
class PageFormatWin : public Quarn::PageFormatCommon {
public:
    static const Quarn::QuadChar kWideTag;
    static const Quarn::QuadChar kEightBitTag;

    ~PageFormatWin() override;

    bool Read(Quarn::SwapIStream& stream) override;
    void Write(Quarn::SwapOStream& stream) const override;
    /// Device mode -> common values.
    virtual void SyncFromDeviceMode();
    /// Common values -> device mode, when the common values changed since the
    /// device mode last reflected them.
    void SyncToDeviceMode();

    /// The device mode, made from the current printer when there is none.
    IPrintMode* GetPrintMode();
    void ResetToDefaultPrinter();
    /// Takes the mode and the device's geometry in points.
    void SetDeviceData(IPrintMode* mode, const Quarn::CoordRect& paperRect, const Quarn::CoordSize& printableSize);
    /// Gives the target this format's paper, orientation, scale and device name
    /// (and its private part when the two are compatible).
    void ApplyToPrintMode(IPrintMode& target);

    struct DeviceModeData {
        XHandle handle{nullptr};
        size_t size{0};
        bool eightBit{false};
    };
    /// A copy of the device mode's bytes (the caller disposes of the handle).
    DeviceModeData CopyDeviceModeData() const;
    /// Takes a copy of the handle's bytes as the device mode; an empty handle leaves none.
    void SetDeviceModeData(XHandle handle, bool eightBit);

    /// The paper of a device-mode paper code in whole points; 0 x 0 for a code
    /// without a fixed size.
    static Quarn::CoordSize GetPaperSizeForCode(int code);
    /// The device mode's paper in points: its code's size, else its paper
    /// length and width, else Letter.
    Quarn::CoordRect GetDeviceModePaperSize();
    void MatchPaperToDeviceMode();
    void ApplyOrientationToDeviceMode();

protected:
    PageFormatWin();
    explicit PageFormatWin(Quarn::SwapIStream& stream);

private:
    bool ReadDeviceModeChunk(Quarn::SwapIStream& stream);

    std::unique_ptr<IPrintMode> mPrintMode;
    Quarn::CoordRect mDevicePaperRect;
    Quarn::CoordSize mPrintableSize;
    Quarn::CommonPrintDataModKey mDeviceModKey;
};

class PageFormat : public PageFormatWin {
public:
    /// The current printer's page (Letter with half-inch margins without one).
    PageFormat();
    explicit PageFormat(Quarn::SwapIStream& stream);

    /// The adjusted paper's size.
    double GetPaperWidth() const { return GetAdjustedPaperRect().width; }
    double GetPaperHeight() const { return GetAdjustedPaperRect().height; }
};
