#pragma once

#include <cstdint>

class PageFormat;
class PrintSettings;
namespace Quarn {
class OVFileUser;
} // namespace Quarn

/// What printing needs of an open file: its page format and print settings,
/// what it prints, and whether a print of it is under way or stopped. The
/// program's file user implements it.
class PrintingFile {
public:
    virtual PageFormat& GetPageFormat() = 0;
    virtual PrintSettings& GetPrintSettings() = 0;
    /// What printing prints: 1 the records being browsed, 2 the current
    /// record, 3 to 6 a blank record with style 0 to 3.
    virtual int16_t GetPrintType() const = 0;
    /// A value out of the range is refused and changes nothing.
    virtual void SetPrintType(int16_t type) = 0;
    /// Set while a page of the file's prints.
    virtual void SetPrintingInProgress(bool on) = 0;
    /// Cleared to stop a print of the file after the part at hand.
    virtual bool GetContinuePrinting() const = 0;

protected:
    ~PrintingFile() = default;
};

/// The file's printing side; null for a file user that has none.
PrintingFile* GetPrintingFile(Quarn::OVFileUser& file);
