#pragma once

#include "basekit/unistring.h"
#include "print/CurrentPrinter.h"

class IPrintMode;
class PrintingFile;
class PageFormat;
class PrintSettings;
class COVDialog;

namespace Quarn {
class OVWindowModel;
} // namespace Quarn

/// Above 0 exactly while the print dialog, or the print setup dialog, is shown.
extern int sPrintDialogDepth;
extern int sPrintSetupDialogDepth;

/// The print dialogs' flags.
constexpr DWORD PD_PAGENUMS = 0x2;
constexpr DWORD PD_NOSELECTION = 0x4;
constexpr DWORD PD_COLLATE = 0x10;
constexpr DWORD PD_PRINTTOFILE = 0x20;
constexpr DWORD PD_PRINTSETUP = 0x40;
constexpr DWORD PD_RETURNIC = 0x200;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x1000;
constexpr DWORD PD_ENABLESETUPHOOK = 0x2000;
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x4000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x40000;

/// What the document dialog adds to the common print dialog: it sees the
/// dialog open, its items' commands, and OK (false keeps the dialog open).
class PrintDialogHook {
public:
    virtual ~PrintDialogHook() = default;
    virtual void OnInitDialog(COVDialog& dialog) = 0;
    virtual bool OnCommand(COVDialog& dialog, int item, int code) = 0;
    virtual bool OnOK(COVDialog& dialog) = 0;
    virtual void OnCancel(COVDialog& dialog) = 0;
};

/// The print dialogs' structure: the chosen printer's device mode and device
/// names (global blocks), the information context of the chosen printer, the
/// flags, the page range and the copies. Its blocks and context are its own.
struct PrintDlgData {
    DWORD lStructSize{66};
    HWND hwndOwner{nullptr};
    HGLOBAL hDevMode{nullptr};
    HGLOBAL hDevNames{nullptr};
    HDC hDC{nullptr};
    DWORD Flags{0};
    WORD nFromPage{1};
    WORD nToPage{1};
    WORD nMinPage{1};
    WORD nMaxPage{9999};
    WORD nCopies{1};
    PrintDialogHook* hook{nullptr};
    /// The template the dialog is built from.
    UINT printTemplate{0};

    PrintDlgData() = default;
    ~PrintDlgData() { Release(); }
    PrintDlgData(const PrintDlgData&) = delete;
    PrintDlgData& operator=(const PrintDlgData&) = delete;

    /// The defaults, with device names of the current printer alone.
    void Init();
    /// Init, then the settings' device mode (brought in line with the page
    /// format's), range, print to file, collation and copies.
    void SetFromSettings(PrintSettings& settings, PageFormat& format);
    /// Frees the blocks and the context.
    void Release();
    /// A new mode holding the returned device mode; none without one.
    IPrintMode* PrintModeFromResult() const;
    /// The chosen printer's upright sheet and printable size in points, with
    /// the check for a driver that scales its device units.
    DeviceGeometry MeasureDialogPrinter() const;
    /// The device names' device: the printer's full name.
    Quarn::unistring GetDeviceName() const;
};

/// The common print dialog (the print setup dialog with PD_PRINTSETUP): IDOK
/// or IDCANCEL. On OK the structure holds the chosen printer's device mode and
/// names, and its information context when PD_RETURNIC asks for one.
int RunCommonPrintDialog(PrintDlgData& data);
int RunCommonPrintSetupDialog(PrintDlgData& data);

/// The print dialog of a file: besides printer, copies, collation, print to
/// file and range, what to print (print type 1 records being browsed, 2 the
/// current record, 3 to 6 a blank record in style 0 to 3), the number of the
/// first page and the option flag.
class OVDocPrintDialog : public PrintDialogHook {
public:
    explicit OVDocPrintDialog(PrintingFile& file);
    ~OVDocPrintDialog() override = default;

    /// True when the user confirmed; the settings, page format and print type
    /// are changed only then.
    bool RunPrintDialog();
    bool IsPrintToFile() const;

    void OnInitDialog(COVDialog& dialog) override;
    bool OnCommand(COVDialog& dialog, int item, int code) override;
    bool OnOK(COVDialog& dialog) override;
    void OnCancel(COVDialog&) override {}

    enum : int {
        kOptionItem = 1042,
        kAllItem = 1056,
        kSelectionItem = 1057,
        kPagesItem = 1058,
        kWhatItem = 1137,
        kBlankStyleItem = 1138,
        kFirstPageNumberItem = 1155,
    };

private:
    bool DoPrintDialog();
    void PrepareDialog();
    void ShowBlankStyles(COVDialog& dialog, int type);
    void RecomputePrintType(COVDialog& dialog);

    PrintSettings& mSettings;
    PageFormat& mFormat;
    PrintingFile& mFile;
    PrintDlgData printDlg;
    int blankStyle{0};
    int16_t printType{0};
    int16_t mStoredType{1};
};

/// The print setup dialog of a page format: printer, paper and orientation.
class PageFormatDialog {
public:
    /// A page format without a mode takes the system's default printer's.
    explicit PageFormatDialog(PageFormat& format);
    /// True at once for a script step without dialogs; otherwise whether the
    /// user confirmed (the page format, the remembered printer and the
    /// current printer change only then).
    bool RunPrintSetupDialog();

private:
    bool DoPrintSetupDialog();
    PageFormat& mFormat;
};

/// The print dialog of a window's file; then, for print to file, the save
/// dialog names the file. False when cancelled.
bool RunDocumentPrintDialog(Quarn::OVWindowModel& window);

/// Reads a page or copy count: a whole number from 1 to 32767, blanks around
/// it allowed; false for anything else.
bool ReadPrintNumber(const Quarn::unistring& text, int& number);
