#pragma once

#include "print/PrintCommon.h"

#include <memory>
#include <vector>

class IPrintMode;

/// The print settings of a file with the print dialog's device mode. Stored
/// form: the common part, then the chunk "W_PM" (or "WPMA") whose length
/// counts the option byte that precedes the device-mode bytes, then "WMod".
class PrintSettingsWin : public Quarn::PrintSettingsCommon {
public:
    ~PrintSettingsWin() override;

    virtual bool UsesApplicationCopies() const { return applicationCopies != 0; }
    bool Read(Quarn::SwapIStream& stream) override;
    void Write(Quarn::SwapOStream& stream) const override;
    virtual void SyncFromDeviceMode();
    void SyncToDeviceMode();

    /// The device mode, made from the current printer when there is none.
    IPrintMode* GetPrintMode();
    /// Takes the mode; nothing else changes.
    void SetPrintMode(IPrintMode* mode);
    void ResetToDefaultPrinter();
    /// What the print dialog chose: the mode, the range (none: all pages),
    /// print to file, whether the program collates the copies itself.
    void SetFromPrintDialog(IPrintMode* mode, bool rangeChosen, uint16_t firstPage, uint16_t lastPage,
                            bool printToFile, bool applicationCollates, int copies);
    /// Takes the values of another stored form of print settings (a script
    /// step's): copies, collation, range, print to file, page-number offset,
    /// its printer when it names one and its device mode when it has one.
    /// What differs marks the settings modified. False, and nothing changed,
    /// when the stored form cannot be read.
    bool ApplyStoredForm(const std::vector<uint8_t>& stored);
    uint8_t GetOptionFlag() const { return mOptionFlag; }
    void SetOptionFlag(uint8_t flag);

protected:
    PrintSettingsWin();
    explicit PrintSettingsWin(Quarn::SwapIStream& stream);

private:
    bool ReadDeviceModeChunk(Quarn::SwapIStream& stream);

    std::unique_ptr<IPrintMode> mPrintMode;
    uint8_t mOptionFlag{0};
    Quarn::CommonPrintDataModKey mDeviceModKey;
};

class PrintSettings : public PrintSettingsWin {
public:
    PrintSettings();
    explicit PrintSettings(Quarn::SwapIStream& stream);
};
