/*
 * Runs the print dialog and the print setup dialog and carries what the user confirms into a
 * document's print settings and page format. A PrintDlgData block is the shared state: it is
 * filled from the settings or the current printer, shown and rewritten by the dialog, and read
 * back only after the dialog returns IDOK. The document's print dialog adds its own controls by
 * hook calls made while the common dialog opens, gets commands and closes. Flags must be set
 * before the dialog runs, because they choose the template, where copies are kept and whether a
 * context for measuring the paper is returned.
 */
#include "print/PrintDialogs.h"

#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XSound.h"
#include "print/PageFormat.h"
#include "print/PrintMode.h"
#include "print/PrintSettings.h"
#include "print/PrintingFile.h"
#include "print/ProDocPrintJob.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FileChoosers.h"
#include "ui/dialogs/RunningScript.h"
#include "win/AfxWin.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Raised just before a dialog runs and lowered right after it, so a value above zero means one is
// open. Counting, rather than setting a flag, keeps the outer dialog known when a nested one ends.
int sPrintDialogDepth = 0;
int sPrintSetupDialogDepth = 0;

namespace {

constexpr UINT kPrintTemplate = 1538;
constexpr UINT kPrintSetupTemplate = 1540;
// Compared with the high word of a command's wParam, which carries the notification code when a
// popup's selection changes.
constexpr UINT kSelectionChanged = 1;
// The engine's error for a print dialog that gave no printer to measure.
constexpr int32_t kNoPrinterContext = 2012;
// The running script step's flag for a step performed without dialogs.
constexpr uint32_t kScriptNoDialogFlag = 128;

// Control numbers in the two templates. The printer list has a different number in each, so code
// serving both asks PrinterItem() instead of using a constant.
enum : int {
    kToFileItem = 1040,
    kCollateItem = 1041,
    kPrinterItem = 1139,
    kSetupPrinterItem = 1136,
    kSetupPaperItem = 1137,
    kPortraitItem = 1056,
    kLandscapeItem = 1057,
    kFromItem = 1152,
    kToItem = 1153,
    kCopiesItem = 1154,
    kServerNoteItem = 1096,
};

std::u16string Number(int value) {
    return Quarn::unistring::FromUTF8(std::to_string(value));
}

// Holds at most 50 characters and the terminator; a longer resource text is cut. A missing text
// gives length 0 and so an empty string.
Quarn::unistring ResourceString(UINT id) {
    std::array<char16_t, 51> text{};
    const int length = LoadStringW(GetResourceModuleHandle(), id, text.data(), int(text.size()));
    return Quarn::unistring(std::u16string(text.data(), size_t(std::max(length, 0))));
}

// Asks twice: the first call has no buffer and only reports the bytes needed, the second fills the
// list. A failure of the second call or a need of zero bytes gives an empty list. The order
// matters to the dialog, whose popup rows are indexes into this list.
std::vector<std::u16string> InstalledPrinters() {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    std::vector<std::u16string> names;
    if (!needed || !EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed,
                                  &needed, &count))
        return names;
    for (DWORD i = 0; i < count; ++i)
        if (const LPWSTR name = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data())[i].pPrinterName)
            names.emplace_back(name);
    return names;
}

// The offset in DEVNAMES counts characters, not bytes, so the block is cast to characters before
// adding it: an offset of 4 is byte 8, just past the four header words.
Quarn::unistring DevNamesDevice(HGLOBAL names) {
    const auto* block = static_cast<const DEVNAMES*>(GlobalLock(names));
    if (!block) return {};
    const Quarn::unistring device(std::u16string(reinterpret_cast<const char16_t*>(block) + block->wDeviceOffset));
    GlobalUnlock(names);
    return device;
}

// The printer's device mode: the driver's own with the public settings of
// `input` (when given) carried over, in a new block; none for a dead printer.
HGLOBAL PrinterModeBlock(const std::u16string& printer, HGLOBAL input) {
    HANDLE handle{nullptr};
    if (!OpenPrinterW(printer.c_str(), &handle, nullptr)) return nullptr;
    // Called with mode 0, this only returns the byte size. The driver's private data follows the
    // public structure, so sizeof(DEVMODEW) would be too small for the block.
    const LONG size = DocumentPropertiesW(nullptr, handle, nullptr, nullptr, nullptr, 0);
    HGLOBAL block = size > 0 ? GlobalAlloc(GHND, size_t(size)) : nullptr;
    if (block) {
        // With an input mode the driver merges its settings into its own defaults and writes the
        // result to the new block; without one the block holds the defaults. The input is only
        // read and stays with the caller, who must also free the returned block.
        const auto* given = input ? static_cast<const DEVMODEW*>(GlobalLock(input)) : nullptr;
        DocumentPropertiesW(nullptr, handle, nullptr, static_cast<DEVMODEW*>(GlobalLock(block)), given,
                            DM_OUT_BUFFER | (given ? DM_IN_BUFFER : 0));
        GlobalUnlock(block);
        if (given) GlobalUnlock(input);
    }
    ClosePrinter(handle);
    return block;
}

// Judged by the driver's default mode: a non-zero dmCollate there counts as able to collate. A
// printer that yields no mode counts as not collating, which leaves the work to the program.
bool DriverCollates(const std::u16string& printer) {
    HGLOBAL block = PrinterModeBlock(printer, nullptr);
    if (!block) return false;
    const bool collates = static_cast<const DEVMODEW*>(GlobalLock(block))->dmCollate != 0;
    GlobalUnlock(block);
    GlobalFree(block);
    return collates;
}

// One paper the driver offers. The size is in tenths of a millimetre (A4 is 2100 by 2970), the
// unit dmPaperWidth and dmPaperLength use too, so it is copied and compared without conversion.
struct PaperChoice {
    WORD code;
    POINT size;
    std::u16string name;
};

// The first query gives only the count, and the next three fill parallel arrays in which index i
// is the same paper. Names come in fixed cells of 64 characters, so the third one starts at 128. A
// count of zero or the -1 of a failed query gives an empty list.
std::vector<PaperChoice> PrinterPapers(const std::u16string& printer) {
    const int count = DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
    std::vector<PaperChoice> papers;
    if (count <= 0) return papers;
    std::vector<WORD> codes(static_cast<size_t>(count));
    std::vector<POINT> sizes(static_cast<size_t>(count));
    std::vector<char16_t> names(size_t(count) * 64);
    DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(codes.data()), nullptr);
    DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr);
    DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERNAMES, names.data(), nullptr);
    for (int i = 0; i < count; ++i)
        papers.push_back({codes[size_t(i)], sizes[size_t(i)], std::u16string(names.data() + 64 * i)});
    return papers;
}

/// The common print dialog and the print setup dialog: the program's own,
/// built from their templates.
class CCommonPrintDlog : public COVDialog {
public:
    // The template has to be known when the base class is built, so the setup flag is read here
    // and kept in mSetup. The data is held by reference and must outlive the dialog.
    explicit CCommonPrintDlog(PrintDlgData& data)
        : COVDialog(data.Flags & PD_PRINTSETUP ? kPrintSetupTemplate : kPrintTemplate), mData(data),
          mSetup((data.Flags & PD_PRINTSETUP) != 0) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVDialog::OnInitDialog();
        mPrinters = InstalledPrinters();
        // The printer to preselect comes from the device names block. If it is not in the list,
        // row 0 stays selected. Popup items count from 1, hence the `selected + 1` below.
        const Quarn::unistring chosen = mData.GetDeviceName();
        int selected = 0;
        std::vector<COVPopupCtl::Entry> entries;
        for (size_t i = 0; i < mPrinters.size(); ++i) {
            entries.push_back({mPrinters[i]});
            if (mPrinters[i] == std::u16string_view(chosen)) selected = int(i);
        }
        if (COVPopupCtl* popup = AttachPopupCtl(*this, PrinterItem())) popup->SetItems(selected + 1, entries);
        // A print server that did not answer leaves the program's own printer
        // alone, and the dialog says so.
        if (CWnd* note = GetDlgItem(kServerNoteItem)) {
            const bool answered = Win::PrintServerAnswered();
            if (!answered)
                SetDlgItemText(kServerNoteItem, u"No print server answered: only " + Win::DefaultPDFPrinterName() +
                                                    u" is offered.");
            note->ShowWindow(answered ? SW_HIDE : SW_SHOW);
        }
        // Stays locked while the controls are filled, since both branches read it, and is unlocked
        // before the hook is called.
        const auto* mode = mData.hDevMode ? static_cast<const DEVMODEW*>(GlobalLock(mData.hDevMode)) : nullptr;
        if (mSetup) {
            const bool landscape = mode && mode->dmOrientation == DMORIENT_LANDSCAPE;
            CheckDlgButton(kPortraitItem, landscape ? 0 : 1);
            CheckDlgButton(kLandscapeItem, landscape ? 1 : 0);
            FillPapers(mode);
        } else {
            // Copies come from the device mode when the flag asks for it and there is one,
            // otherwise from nCopies. A dmCopies of 0 is shown as 1.
            const bool devModeCopies = (mData.Flags & PD_USEDEVMODECOPIESANDCOLLATE) && mode;
            SetDlgItemText(kCopiesItem, Number(devModeCopies ? std::max<int>(1, mode->dmCopies) : mData.nCopies));
            // The box is ticked whether the program or the driver is to collate; OnOK splits the
            // two again.
            const bool collate = (mData.Flags & PD_COLLATE) || (devModeCopies && mode->dmCollate);
            CheckDlgButton(kCollateItem, collate ? 1 : 0);
            CheckDlgButton(kToFileItem, mData.Flags & PD_PRINTTOFILE ? 1 : 0);
            const bool pages = (mData.Flags & PD_PAGENUMS) != 0;
            CheckDlgButton(OVDocPrintDialog::kAllItem, pages ? 0 : 1);
            CheckDlgButton(OVDocPrintDialog::kPagesItem, pages ? 1 : 0);
            SetDlgItemText(kFromItem, Number(mData.nFromPage));
            SetDlgItemText(kToItem, Number(mData.nToPage));
        }
        if (mode) GlobalUnlock(mData.hDevMode);
        // Called after the common controls are filled, so the hook can change them without being
        // overwritten.
        if (mData.hook) mData.hook->OnInitDialog(*this);
        CenterWindow();
        return result;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int item = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // A new printer in the setup dialog has other papers. Passing no mode selects that
        // printer's default paper instead of the previous printer's.
        if (mSetup && item == kSetupPrinterItem && code == int(kSelectionChanged)) {
            FillPapers(nullptr);
            return TRUE;
        }
        // A hook that returns true has dealt with the command, and the base class does not see it.
        if (mData.hook && mData.hook->OnCommand(*this, item, code)) return TRUE;
        return COVDialog::OnCommand(wParam, lParam);
    }

    // Checks the entries, asks the hook, builds the new blocks and only then changes mData. Each
    // failure on the way beeps and returns with mData as it was and the dialog still open. The
    // hook is asked last among the checks because its OnOK may already store values.
    void OnOK() override {
        const std::u16string printer = ChosenPrinter();
        int copies = 1, first = 1, last = 1;
        bool readable = !printer.empty();
        const bool pages = !mSetup && IsDlgButtonChecked(OVDocPrintDialog::kPagesItem) != 0;
        if (!mSetup) {
            readable = readable && ReadPrintNumber(GetDlgItemText(kCopiesItem), copies);
            if (pages) {
                readable = readable && ReadPrintNumber(GetDlgItemText(kFromItem), first);
                // A blank end page, or one of spaces only, means up to the last possible page:
                // from 5 with no end gives 5 to 32767.
                if (GetDlgItemText(kToItem).find_first_not_of(u' ') == std::u16string::npos)
                    last = Quarn::PrintSettingsCommon::kLastPossiblePage;
                else
                    readable = readable && ReadPrintNumber(GetDlgItemText(kToItem), last);
                // Equal numbers are allowed and mean a single page; 7 to 3 is refused.
                readable = readable && first <= last;
            }
        }
        // The dialog stays for the user to put the entries right.
        if (!readable || (mData.hook && !mData.hook->OnOK(*this))) {
            XSound::SysBeep(1);
            return;
        }
        // The old device mode serves as input here, so settings survive a change of printer. It
        // must therefore not be freed before this call.
        HGLOBAL mode = PrinterModeBlock(printer, mData.hDevMode);
        HGLOBAL names = BuildDevNamesForPrinter(printer);
        // Both blocks are needed together, as they must describe the same printer. If one is
        // missing, the other is freed, because nothing else owns it yet.
        if (!mode || !names) {
            if (mode) GlobalFree(mode);
            if (names) GlobalFree(names);
            XSound::SysBeep(1);
            return;
        }
        auto* chosen = static_cast<DEVMODEW*>(GlobalLock(mode));
        if (mSetup) {
            // Landscape needs both the button and a driver that can turn the page: DC_ORIENTATION
            // gives the rotation in degrees, and 0 means there is no landscape.
            chosen->dmOrientation =
                IsDlgButtonChecked(kLandscapeItem) && DeviceCapabilitiesW(printer.c_str(), nullptr, DC_ORIENTATION,
                                                                          nullptr, nullptr) > 0
                    ? DMORIENT_LANDSCAPE
                    : DMORIENT_PORTRAIT;
            const auto* popup = dynamic_cast<const COVPopupCtl*>(GetCtl(kSetupPaperItem));
            // Becomes -1 when nothing is selected, and the paper already in the mode is then left
            // alone.
            const int paper = popup ? popup->GetSelectedItem() - 1 : -1;
            if (paper >= 0 && paper < int(mPapers.size())) {
                // Code, width and length are set together, so the size always belongs to the code.
                // FillPapers relies on this for user-defined papers, which it tells apart by size.
                chosen->dmPaperSize = SHORT(mPapers[size_t(paper)].code);
                chosen->dmPaperWidth = SHORT(mPapers[size_t(paper)].size.x);
                chosen->dmPaperLength = SHORT(mPapers[size_t(paper)].size.y);
            }
        } else {
            const bool collate = IsDlgButtonChecked(kCollateItem) != 0;
            // Only the flags this dialog decides are cleared; those for the hook, the template and
            // the returned context stay set.
            mData.Flags &= ~(PD_PAGENUMS | PD_COLLATE | PD_PRINTTOFILE);
            if (pages) mData.Flags |= PD_PAGENUMS;
            if (IsDlgButtonChecked(kToFileItem)) mData.Flags |= PD_PRINTTOFILE;
            mData.nFromPage = WORD(first);
            mData.nToPage = WORD(last);
            if (mData.Flags & PD_USEDEVMODECOPIESANDCOLLATE) {
                // The copies go into the device mode and nCopies is set to 1 below, so the number
                // is held in one place. For 3 collated copies on a driver that does not collate,
                // the result is dmCopies 3, dmCollate 0, PD_COLLATE set and nCopies 1.
                chosen->dmCopies = SHORT(copies);
                // A driver that does not collate leaves it to the program.
                const bool driverCollates = DriverCollates(printer);
                chosen->dmCollate = SHORT(collate && driverCollates ? 1 : 0);
                if (collate && !driverCollates) mData.Flags |= PD_COLLATE;
                mData.nCopies = 1;
            } else {
                mData.nCopies = WORD(copies);
                if (collate) mData.Flags |= PD_COLLATE;
            }
        }
        GlobalUnlock(mode);
        // From here the data owns the new blocks. The old ones are released first, since their
        // handles are about to be overwritten.
        if (mData.hDevMode) GlobalFree(mData.hDevMode);
        if (mData.hDevNames) GlobalFree(mData.hDevNames);
        mData.hDevMode = mode;
        mData.hDevNames = names;
        // An information context can be measured but not printed on. It is made from the mode just
        // stored, so it reflects the chosen paper and orientation.
        if (mData.Flags & PD_RETURNIC)
            mData.hDC = CreateICW(nullptr, printer.c_str(), nullptr, static_cast<const DEVMODEW*>(GlobalLock(mode)));
        if (mData.Flags & PD_RETURNIC) GlobalUnlock(mode);
        COVDialog::OnOK();
    }

    void OnCancel() override {
        if (mData.hook) mData.hook->OnCancel(*this);
        COVDialog::OnCancel();
    }

    /// What the user is told first: that only the program's own printer is
    /// offered, when no print server answered.
    std::u16string GetMainText() const override {
        // OnInitDialog shows the note only when no print server answered, so its visibility serves
        // as the record of that answer.
        if (CWnd* note = GetDlgItem(kServerNoteItem); note && note->IsWindowVisible())
            return GetDlgItemText(kServerNoteItem);
        return COVDialog::GetMainText();
    }

private:
    int PrinterItem() const { return mSetup ? kSetupPrinterItem : kPrinterItem; }

    // Turns the popup's selection, counted from 1, into an index of mPrinters. With no selection
    // the name is empty, which OnOK treats as an entry that cannot be accepted.
    std::u16string ChosenPrinter() const {
        const auto* popup = dynamic_cast<const COVPopupCtl*>(GetCtl(PrinterItem()));
        const int row = popup ? popup->GetSelectedItem() - 1 : -1;
        return row >= 0 && row < int(mPrinters.size()) ? mPrinters[size_t(row)] : std::u16string();
    }

    // The chosen printer's papers, the mode's (or the printer's default) selected.
    void FillPapers(const DEVMODEW* mode) {
        const std::u16string printer = ChosenPrinter();
        mPapers = PrinterPapers(printer);
        // The driver's defaults are fetched only when no mode was passed. `current` may point into
        // this block, so it is unlocked and freed only after the loop.
        HGLOBAL driver = mode ? nullptr : PrinterModeBlock(printer, nullptr);
        const DEVMODEW* current = mode ? mode : driver ? static_cast<const DEVMODEW*>(GlobalLock(driver)) : nullptr;
        int selected = 0;
        std::vector<COVPopupCtl::Entry> entries;
        for (size_t i = 0; i < mPapers.size(); ++i) {
            entries.push_back({mPapers[i].name});
            if (!current) continue;
            // User-defined papers can share one code, so their sizes are compared too, with a
            // tolerance of one tenth of a millimetre: 2100 matches 2101 but not 2102. Other papers
            // are matched by code alone.
            const bool same = current->dmPaperSize == DMPAPER_USER
                                  ? mPapers[i].code == DMPAPER_USER &&
                                        std::abs(mPapers[i].size.x - current->dmPaperWidth) < 2 &&
                                        std::abs(mPapers[i].size.y - current->dmPaperLength) < 2
                                  : mPapers[i].code == WORD(current->dmPaperSize);
            // Counted from 1 so that 0 can mean nothing found yet; the first match wins.
            if (same && selected == 0) selected = int(i) + 1;
        }
        if (driver) {
            GlobalUnlock(driver);
            GlobalFree(driver);
        }
        // Without a match the first paper is selected; with no papers at all the selection is 0.
        if (COVPopupCtl* popup = AttachPopupCtl(*this, kSetupPaperItem))
            popup->SetItems(selected ? selected : (entries.empty() ? 0 : 1), entries);
        // A driver that cannot turn the page gets the landscape button disabled and portrait
        // checked, so no earlier landscape choice stays visible.
        const bool landscape = DeviceCapabilitiesW(printer.c_str(), nullptr, DC_ORIENTATION, nullptr, nullptr) > 0;
        if (CWnd* item = GetDlgItem(kLandscapeItem)) ::EnableWindow(item->GetSafeHwnd(), landscape);
        if (!landscape) {
            CheckDlgButton(kLandscapeItem, 0);
            CheckDlgButton(kPortraitItem, 1);
        }
    }

    PrintDlgData& mData;
    bool mSetup;
    // In the order of the printer popup's rows, so a row converts directly to an index. mPapers
    // keeps the same rule for the paper popup and is refilled together with it.
    std::vector<std::u16string> mPrinters;
    std::vector<PaperChoice> mPapers;
};

// Every result other than IDOK becomes IDCANCEL, so callers have just two cases to handle.
int RunCommon(PrintDlgData& data) {
    CCommonPrintDlog dialog(data);
    return dialog.DoModal() == IDOK ? IDOK : IDCANCEL;
}

} // namespace

// --- PrintDlgData ---------------------------------------------------------

void PrintDlgData::Init() {
    // Frees what an earlier use left behind. The handles must already be null or owned by this
    // block when Init is called.
    Release();
    lStructSize = 66;
    CWnd* main = AfxGetMainWnd();
    hwndOwner = main ? main->GetSafeHwnd() : nullptr;
    Flags = 0;
    nFromPage = nToPage = nMinPage = 1;
    nMaxPage = 9999;
    nCopies = 1;
    hook = nullptr;
    printTemplate = 0;
    // Device names of the current printer's device alone: the zero offsets
    // point at the zero first word and read as empty texts.
    std::array<char16_t, CurrentPrinter::kBufferLength> device{}, driver{};
    CurrentPrinter().GetDeviceAndDriver(device.data(), driver.data());
    const std::u16string name(device.data());
    // Two bytes for each character, 8 for the four header words and 2 for the terminator: a name
    // of 5 characters takes 20 bytes. GHND zeroes the block, so the terminator and the other
    // offsets need no writing.
    hDevNames = GlobalAlloc(GHND, name.size() * 2 + 10);
    if (auto* names = static_cast<DEVNAMES*>(GlobalLock(hDevNames))) {
        names->wDeviceOffset = 4;
        std::copy(name.begin(), name.end(), reinterpret_cast<char16_t*>(names) + 4);
        GlobalUnlock(hDevNames);
    }
}

// Starts with Init, which clears the flags, the hook and the template, so these must be set after
// this call. It may also change the settings: their print mode is brought into line with the page
// format's before the dialog's device mode is made from it.
void PrintDlgData::SetFromSettings(PrintSettings& settings, PageFormat& format) {
    Init();
    if (IPrintMode* mode = settings.GetPrintMode()) {
        IPrintMode* formatMode = format.GetPrintMode();
        // A format mode of type PrintModeA beside a settings mode of type PrintMode replaces the
        // latter outright, without asking whether they are compatible.
        if (formatMode && dynamic_cast<PrintModeA*>(formatMode) && dynamic_cast<PrintMode*>(mode)) {
            settings.SetPrintMode(formatMode->Clone());
        } else if (formatMode) {
            // Compatible modes keep the settings' own mode and take over the format's values.
            // Otherwise the settings get a clone, so the format keeps its mode to itself.
            if (formatMode->IsCompatible(*mode))
                format.ApplyToPrintMode(*mode);
            else
                settings.SetPrintMode(formatMode->Clone());
        }
        // The mode is fetched again because SetPrintMode above may have replaced the one `mode`
        // points to.
        hDevMode = PrepareDialogDeviceMode(*settings.GetPrintMode(), settings.printerName);
    }
    if (!settings.GetPrintAllPages()) {
        Flags |= PD_PAGENUMS;
        nFromPage = settings.GetFirstPage();
        nToPage = settings.GetLastPage();
    } else {
        Flags &= ~PD_PAGENUMS;
    }
    if (settings.GetPrintToFile()) Flags |= PD_PRINTTOFILE;
    if (settings.GetCollate()) Flags |= PD_COLLATE;
    // Kept within 1 to 9999, which also fits the 16-bit field: 0 copies becomes 1 and 20000
    // becomes 9999.
    nCopies = WORD(std::clamp(settings.GetNumberOfCopies(), 1, 9999));
}

// Frees the three handles this block owns. They are set to null afterwards, so a second call does
// nothing.
void PrintDlgData::Release() {
    if (hDevMode) GlobalFree(hDevMode);
    if (hDevNames) GlobalFree(hDevNames);
    if (hDC) DeleteDC(hDC);
    hDevMode = hDevNames = nullptr;
    hDC = nullptr;
}

// Each call makes a new mode from the dialog's block, so the print settings and the page format
// can each be given one of their own. Null when there is no device mode; hDevMode stays with this
// block.
IPrintMode* PrintDlgData::PrintModeFromResult() const {
    if (!hDevMode) return nullptr;
    auto* mode = new PrintMode;
    mode->SetFromGlobalHandle(hDevMode);
    return mode;
}

Quarn::unistring PrintDlgData::GetDeviceName() const {
    return hDevNames ? DevNamesDevice(hDevNames) : Quarn::unistring();
}

// Measures the chosen printer through hDC, then tests whether the driver has scaled its units by
// measuring a Letter sheet with otherwise equal settings. If it has, the paper rectangle and the
// printable size are divided by the ratio found.
DeviceGeometry PrintDlgData::MeasureDialogPrinter() const {
    DeviceGeometry geometry = MeasureDeviceGeometry(hDC);
    const auto* mode = hDevMode ? static_cast<const DEVMODEW*>(GlobalLock(hDevMode)) : nullptr;
    // The paper rectangle stays the sheet as the device turns it: the page
    // format, preview and print read it so, landscape sheets included.
    const bool portrait = !mode || mode->dmOrientation == DMORIENT_PORTRAIT;
    if (mode) {
        // A driver that applies the scale to its device units measures a
        // Letter sheet scaled: then the measures are taken back to points. A
        // scale outside 1 to 1000 % counts as 100 %.
        std::vector<uint8_t> clone(GlobalSize(hDevMode));
        // The whole block is copied, including the driver's private data after the public
        // structure. The Letter test then changes the copy and leaves hDevMode alone.
        std::memcpy(clone.data(), mode, clone.size());
        auto* letter = reinterpret_cast<DEVMODEW*>(clone.data());
        letter->dmPaperSize = DMPAPER_LETTER;
        const int scale = mode->dmScale >= 1 && mode->dmScale <= 1000 ? mode->dmScale : 100;
        // The factor by which a scaling driver would enlarge the sheet: 50 % gives 2, 200 % gives
        // 0.5.
        const double s = 100.0 / scale;
        const Quarn::unistring device = GetDeviceName();
        if (const HDC ic = CreateICW(nullptr, device.c_str(), nullptr, letter)) {
            const DeviceGeometry measured = MeasureDeviceGeometry(ic);
            // Letter is 612 by 792 points, swapped for landscape. At 50 %, a driver that applies
            // the scale measures 1224 by 1584, so both ratios are 2 and equal `s`.
            const double rw = double(measured.paperRect.width) / (portrait ? 612 : 792);
            const double rh = double(measured.paperRect.height) / (portrait ? 792 : 612);
            // Both ratios must match the expected factor within 0.01. A driver that ignores a 50 %
            // scale measures ratios near 1 instead of 2, and its measures are kept as they are.
            if (rw != 0 && rh != 0 && std::abs(rw - s) < 0.01 && std::abs(rh - s) < 0.01) {
                auto whole = [](double v) { return Quarn::Coord(std::lround(v)); };
                // The origin is divided like the size, so the margins scale along with the sheet:
                // with a ratio of 2, an x of -36 becomes -18 and a width of 1224 becomes 612.
                // Results are rounded to whole points.
                geometry.paperRect = {whole(double(geometry.paperRect.x) / rw), whole(double(geometry.paperRect.y) / rh),
                                      whole(double(geometry.paperRect.width) / rw),
                                      whole(double(geometry.paperRect.height) / rh)};
                geometry.printableSize = {whole(double(geometry.printableSize.width) / rw),
                                          whole(double(geometry.printableSize.height) / rh)};
            }
            DeleteDC(ic);
        }
        GlobalUnlock(hDevMode);
    }
    return geometry;
}

int RunCommonPrintDialog(PrintDlgData& data) {
    // This flag alone decides which of the two dialogs opens, so each entry function forces it to
    // its own value whatever the caller left there.
    data.Flags &= ~PD_PRINTSETUP;
    return RunCommon(data);
}

int RunCommonPrintSetupDialog(PrintDlgData& data) {
    data.Flags |= PD_PRINTSETUP;
    return RunCommon(data);
}

// --- OVDocPrintDialog -----------------------------------------------------

OVDocPrintDialog::OVDocPrintDialog(PrintingFile& file)
    : mSettings(file.GetPrintSettings()), mFormat(file.GetPageFormat()), mFile(file) {
    // Kept as the type the document had on opening; OnOK compares against it and calls
    // SetPrintType only for a real change.
    mStoredType = file.GetPrintType();
    printDlg.SetFromSettings(mSettings, mFormat);
}

// Adds what the document's dialog depends on to the flags set from the settings. PD_RETURNIC makes
// the dialog supply hDC, without which DoPrintDialog reports an error, and
// PD_USEDEVMODECOPIESANDCOLLATE puts the copies in the device mode, where DoPrintDialog reads
// them.
void OVDocPrintDialog::PrepareDialog() {
    printDlg.Flags |= PD_USEDEVMODECOPIESANDCOLLATE | PD_ENABLEPRINTTEMPLATE | PD_ENABLEPRINTHOOK | PD_RETURNIC |
                      PD_NOSELECTION;
    printDlg.printTemplate = kPrintTemplate;
    printDlg.hook = this;
}

bool OVDocPrintDialog::RunPrintDialog() {
    SetCursorKindDelayed(0, 0);
    ++sPrintDialogDepth;
    const bool confirmed = DoPrintDialog();
    --sPrintDialogDepth;
    // Done only after a confirmed dialog, once DoPrintDialog has given the settings their new
    // mode.
    if (confirmed) mSettings.SyncFromDeviceMode();
    return confirmed;
}

bool OVDocPrintDialog::IsPrintToFile() const {
    return (printDlg.Flags & PD_PRINTTOFILE) != 0;
}

bool OVDocPrintDialog::DoPrintDialog() {
    PrepareDialog();
    // The printer chosen last takes the place of the current printer that Init entered, provided
    // it is still installed. The block from Init is freed first, as the data owns only one.
    if (!mSettings.printerName.empty() && IsInstalledPrinter(mSettings.printerName)) {
        if (HGLOBAL names = BuildDevNamesForPrinter(mSettings.printerName)) {
            if (printDlg.hDevNames) GlobalFree(printDlg.hDevNames);
            printDlg.hDevNames = names;
        }
    }
    if (RunCommonPrintDialog(printDlg) != IDOK) {
        // Escapes still waiting would cancel the print after another command.
        while (PollEscapeKey()) {
        }
        return false;
    }
    // A confirmed dialog without a context leaves nothing to measure the paper with, so the error
    // comes before the printer, copies and page format are taken over.
    if (!printDlg.hDC) {
        ReportError(Quarn::DBError(kNoPrinterContext));
        return false;
    }
    if (!printDlg.hDevMode) return true;
    mSettings.printerName = printDlg.GetDeviceName();
    RememberPrinter(mSettings.printerName);
    RememberChosenPrinter(printDlg.hDevNames, true);
    const auto* mode = static_cast<const DEVMODEW*>(GlobalLock(printDlg.hDevMode));
    // Non-zero here means that the driver collates, as CCommonPrintDlog::OnOK sets it only for a
    // driver that can.
    const bool driverCollates = mode->dmCollate != 0;
    const int copies = std::max<int>(1, mode->dmCopies);
    GlobalUnlock(printDlg.hDevMode);
    // The collate argument is true only when the flag is set and the driver does not collate. If
    // the driver does, the flag is clear, dmCollate is 1 and the argument is false.
    mSettings.SetFromPrintDialog(printDlg.PrintModeFromResult(), (printDlg.Flags & PD_PAGENUMS) != 0,
                                 printDlg.nFromPage, printDlg.nToPage, (printDlg.Flags & PD_PRINTTOFILE) != 0,
                                 (printDlg.Flags & PD_COLLATE) && !driverCollates, copies);
    // The user's own choice is stored, whoever carries it out: collating counts as on when either
    // the program or the driver does it.
    mSettings.SetNumberOfCopies(copies);
    mSettings.SetCollate((printDlg.Flags & PD_COLLATE) || driverCollates);
    const DeviceGeometry geometry = printDlg.MeasureDialogPrinter();
    // The format gets a second mode object, separate from the one handed to the settings above.
    mFormat.SetDeviceData(printDlg.PrintModeFromResult(), geometry.paperRect, geometry.printableSize);
    return true;
}

void OVDocPrintDialog::OnInitDialog(COVDialog& dialog) {
    // Types 4 to 6 stand for styles 1 to 3, so type 5 selects style 2; other types start at style
    // 0. RecomputePrintType does the reverse.
    blankStyle = mStoredType >= 4 && mStoredType <= 6 ? mStoredType - 3 : 0;
    std::vector<COVPopupCtl::Entry> entries;
    for (UINT id : {10036u, 10037u, 10038u}) entries.push_back({ResourceString(id)});
    printType = mStoredType;
    // Types 1 and 2 have rows of their own. All others share the third row, where the style popup
    // tells them apart.
    const int entry = mStoredType == 1 ? 0 : mStoredType == 2 ? 1 : 2;
    if (COVPopupCtl* popup = AttachPopupCtl(dialog, kWhatItem)) popup->SetItems(entry + 1, entries);
    // The offset is stored as the first page's number less one: 0 shows 1 and 11 shows 12. The
    // stored -1 would show 0, so the next line empties the field instead.
    dialog.SetDlgItemText(kFirstPageNumberItem, Number(int(mSettings.GetPageNumberingOffset()) + 1));
    if (mSettings.GetPageNumberingOffset() == -1) dialog.SetDlgItemText(kFirstPageNumberItem, u"");
    if (CWnd* option = dialog.GetDlgItem(kOptionItem)) ::EnableWindow(option->GetSafeHwnd(), TRUE);
    dialog.CheckDlgButton(kOptionItem, mSettings.GetOptionFlag() ? 1 : 0);
    if (CWnd* selection = dialog.GetDlgItem(kSelectionItem)) selection->ShowWindow(SW_HIDE);
    ShowBlankStyles(dialog, mStoredType);
}

// Shows the style popup for types 3 to 6 and hides it for the others, emptying it first in either
// case. The selection comes from blankStyle and not from `type`, so a style chosen earlier returns
// when the user leaves the third row and comes back.
void OVDocPrintDialog::ShowBlankStyles(COVDialog& dialog, int type) {
    CWnd* styles = dialog.GetDlgItem(kBlankStyleItem);
    COVPopupCtl* popup = AttachPopupCtl(dialog, kBlankStyleItem);
    if (!styles || !popup) return;
    popup->ClearItems();
    styles->ShowWindow(SW_SHOW);
    ::EnableWindow(styles->GetSafeHwnd(), TRUE);
    if (type >= 3 && type <= 6) {
        std::vector<COVPopupCtl::Entry> entries;
        for (UINT id = 2026; id <= 2029; ++id) entries.push_back({ResourceString(id)});
        popup->SetItems(blankStyle + 1, entries);
    } else {
        styles->ShowWindow(SW_HIDE);
    }
}

// Derives the type from the two popups: the first two rows give 1 and 2, and the third gives 3
// plus the style. Third row with style 2 is 5; with style 0 it stays 3. A missing popup counts as
// its first row.
void OVDocPrintDialog::RecomputePrintType(COVDialog& dialog) {
    const auto* what = dynamic_cast<const COVPopupCtl*>(dialog.GetCtl(kWhatItem));
    const int entry = what ? what->GetSelectedItem() - 1 : 0;
    int16_t type = entry == 0 ? 1 : entry == 1 ? 2 : 3;
    if (type == 3) {
        const auto* styles = dynamic_cast<const COVPopupCtl*>(dialog.GetCtl(kBlankStyleItem));
        const int style = styles ? styles->GetSelectedItem() - 1 : 0;
        if (style >= 1 && style <= 3) type = int16_t(3 + style);
    }
    printType = type;
}

bool OVDocPrintDialog::OnCommand(COVDialog& dialog, int item, int code) {
    if (item == kWhatItem && code == int(kSelectionChanged)) {
        const auto* what = dynamic_cast<const COVPopupCtl*>(dialog.GetCtl(kWhatItem));
        const int entry = what ? what->GetSelectedItem() - 1 : 0;
        // Must come before RecomputePrintType, which reads the style popup that this call refills.
        // Passing 3 for the third row is enough, as the style itself comes from blankStyle.
        ShowBlankStyles(dialog, entry == 0 ? 1 : entry == 1 ? 2 : 3);
        RecomputePrintType(dialog);
        if (CWnd* option = dialog.GetDlgItem(kOptionItem); option && !::IsWindowEnabled(option->GetSafeHwnd())) {
            ::EnableWindow(option->GetSafeHwnd(), TRUE);
            dialog.CheckDlgButton(kOptionItem, mSettings.GetOptionFlag() ? 1 : 0);
        }
        return true;
    }
    if (item == kBlankStyleItem && code == int(kSelectionChanged)) {
        const auto* what = dynamic_cast<const COVPopupCtl*>(dialog.GetCtl(kWhatItem));
        const int entry = what ? what->GetSelectedItem() - 1 : 0;
        // The style is remembered only while the third row is chosen, since the popup is empty for
        // the other two.
        if (entry != 0 && entry != 1) {
            const auto* styles = dynamic_cast<const COVPopupCtl*>(dialog.GetCtl(kBlankStyleItem));
            blankStyle = styles ? std::max(0, styles->GetSelectedItem() - 1) : 0;
        }
        RecomputePrintType(dialog);
        return true;
    }
    return false;
}

bool OVDocPrintDialog::OnOK(COVDialog& dialog) {
    // The first page's number is stored less one in 16 bits: 1 to 32767, or
    // empty for the stored -1; anything else keeps the dialog open.
    const Quarn::unistring text = dialog.GetDlgItemText(kFirstPageNumberItem);
    int number = 0;
    const bool empty = text.find_first_not_of(u' ') == Quarn::unistring::npos;
    // Returns before anything is stored, so a number that cannot be read leaves the document and
    // its settings untouched.
    if (!empty && !ReadPrintNumber(text, number)) return false;
    CWnd* option = dialog.GetDlgItem(kOptionItem);
    // A disabled option counts as off, even if its box is ticked.
    const bool optionOn = option && ::IsWindowEnabled(option->GetSafeHwnd()) && dialog.IsDlgButtonChecked(kOptionItem);
    if (printType != mStoredType) mFile.SetPrintType(printType);
    // Number 1 is stored as 0 and 32767 as 32766, so the value always fits 16 signed bits.
    mSettings.SetPageNumberingOffset(int16_t(empty ? -1 : number - 1));
    mSettings.SetOptionFlag(optionOn ? 1 : 0);
    return true;
}

// --- PageFormatDialog -----------------------------------------------------

PageFormatDialog::PageFormatDialog(PageFormat& format) : mFormat(format) {
    // A format that already has a print mode keeps it; the rest only supplies one where there is
    // none.
    if (mFormat.GetPrintMode()) return;
    // No current printer: the system's default printer, asked without a dialog.
    const std::vector<std::u16string> printers = InstalledPrinters();
    if (printers.empty()) return;
    // Takes the driver defaults of the first printer in the list. If there is no printer, or it
    // gives no mode, the format stays without one.
    HGLOBAL block = PrinterModeBlock(printers.front(), nullptr);
    if (!block) return;
    auto* mode = new PrintMode;
    mode->SetFromGlobalHandle(block);
    GlobalFree(block);
    // Only the mode is new: the paper and the printable size are the format's own values, passed
    // back unchanged.
    mFormat.SetDeviceData(mode, mFormat.GetUnadjustedPaperRect(), mFormat.GetPrintableDimensions());
}

bool PageFormatDialog::RunPrintSetupDialog() {
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    // A script step performed without dialogs counts as confirmed: the format is left as it is and
    // no dialog opens.
    if (runtime && runtime->IsRunning() && runtime->HasFlag(kScriptNoDialogFlag)) return true;
    ++sPrintSetupDialogDepth;
    const bool confirmed = DoPrintSetupDialog();
    --sPrintSetupDialogDepth;
    return confirmed;
}

bool PageFormatDialog::DoPrintSetupDialog() {
    IPrintMode* current = mFormat.GetPrintMode();
    PrintDlgData data;
    data.Init();
    // Set after Init, which releases the handles and would discard a device mode set earlier.
    // Without a print mode the dialog opens with the printer's default paper.
    if (current) data.hDevMode = PrepareDialogDeviceMode(*current);
    // Assigned rather than added, as Init has just cleared the flags. PD_RETURNIC is needed for
    // the measuring after the dialog.
    data.Flags = PD_ENABLESETUPHOOK | PD_RETURNIC | PD_PRINTSETUP;
    if (RunCommonPrintSetupDialog(data) != IDOK || !data.hDevMode) return false;
    RememberChosenPrinter(data.hDevNames, false);
    const DeviceGeometry geometry = data.MeasureDialogPrinter();
    mFormat.SetDeviceData(data.PrintModeFromResult(), geometry.paperRect, geometry.printableSize);
    return true;
}

// --- the commands' entry ----------------------------------------------------

bool ReadPrintNumber(const Quarn::unistring& text, int& number) {
    // Accepts a whole number from 1 to 32767 with spaces around it and leaves `number` untouched
    // on failure. " 12 " gives 12, while "12a", "1 2", "+5", "0" and "32768" are refused.
    // Characters outside ASCII are refused first, so narrowing to char loses nothing.
    std::string digits;
    for (char16_t c : text) {
        if (c > 0x7F) return false;
        digits.push_back(char(c));
    }
    const size_t begin = digits.find_first_not_of(' ');
    const size_t end = digits.find_last_not_of(' ');
    // Blank text is a failure here. Callers that give a blank field a meaning test for it before
    // calling.
    if (begin == std::string::npos) return false;
    int value = 0;
    const auto [stop, failed] = std::from_chars(digits.data() + begin, digits.data() + end + 1, value);
    // Parsing must stop exactly after the last character that is not a space, which refuses
    // trailing letters and inner spaces. A number too large for int is reported through `failed`.
    if (failed != std::errc() || stop != digits.data() + end + 1) return false;
    if (value < 1 || value > Quarn::PrintSettingsCommon::kLastPossiblePage) return false;
    number = value;
    return true;
}

// Returns true only when printing can go ahead: the window's file must be a printing file, the
// dialog confirmed and, for print to file, a path chosen. Cancelling the file chooser therefore
// gives false even though the print dialog was confirmed.
bool RunDocumentPrintDialog(Quarn::OVWindowModel& window) {
    PrintingFile* file = GetPrintingFile(window.GetFileUser());
    if (!file) return false;
    OVDocPrintDialog dialog(*file);
    if (!dialog.RunPrintDialog()) return false;
    if (!dialog.IsPrintToFile()) return true;
    // The program's chooser, offering PDF documents: a folder or a file that
    // may not be written is refused there.
    MiscFileFilter pdf;
    pdf.SetTypes(MiscFileFilter::kPDFType, false);
    pdf.SetDefaultExtensionFromType(MiscFileFilter::kPDFType);
    SaveFileSelectOptions save(nullptr, 0);
    save.SetFilter(&pdf);
    save.SetTitle(u"Print to File");
    // Proposes the document's own name with the PDF ending, so a base name of Stock gives
    // Stock.pdf.
    save.SetFileName(window.GetFileUser().GetPath().GetBaseName() + u".pdf");
    std::vector<Quarn::UniversalPath> chosen;
    if (!save.RunSaveDialog(chosen)) return false;
    // Set only after a confirmed chooser; front() relies on it having returned at least one path.
    SetPrintToFilePath(chosen.front().GetPlatformFormat());
    return true;
}
