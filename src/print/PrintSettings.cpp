/*
 * Keeps a file's print settings and its device mode in agreement on copies and collation while
 * they are loaded, saved, changed by the print dialog or taken from a script step. A stored
 * modification key records the state of the common part at the last match. When the keys differ,
 * the common values are copied into the mode; a mode from the dialog or the default printer sends
 * its values the other way.
 */
#include "print/PrintSettings.h"

#include "basekit/SwapStream.h"
#include "print/CurrentPrinter.h"
#include "print/PrintMode.h"
#include "print/PrintModeChunk.h"

#include <sstream>
#include <utility>

PrintSettingsWin::PrintSettingsWin() = default;

PrintSettingsWin::PrintSettingsWin(Quarn::SwapIStream& stream) : Quarn::PrintSettingsCommon(stream) {
    if (Quarn::PrintSettingsCommon::Read(stream)) {
        ReadDeviceModeChunk(stream);
        // The chunk must be read before this, or the sync could make a default printer's mode in
        // place of the stored one.
        SyncToDeviceMode();
    } else {
        ResetToDefaultPrinter();
    }
}

PrintSettingsWin::~PrintSettingsWin() = default;

bool PrintSettingsWin::ReadDeviceModeChunk(Quarn::SwapIStream& stream) {
    PrintModeChunk::ReadResult read = PrintModeChunk::Read(stream, GetChunksStart(), &mOptionFlag);
    // The option flag may already have been taken from the chunk, while the mode and its key stay
    // as they were.
    if (!read.mode) return false;
    mPrintMode = std::move(read.mode);
    mDeviceModKey.Set(stream, GetChunksStart(), Quarn::CommonPrintDataModKey::kTag);
    return true;
}

bool PrintSettingsWin::Read(Quarn::SwapIStream& stream) {
    if (!Quarn::PrintSettingsCommon::Read(stream)) return false;
    ReadDeviceModeChunk(stream);
    SyncToDeviceMode();
    return true;
}

void PrintSettingsWin::Write(Quarn::SwapOStream& stream) const {
    Quarn::PrintSettingsCommon::Write(stream);
    if (stream->fail()) return;
    PrintModeChunk::Write(stream, mPrintMode.get(), &mOptionFlag);
    if (mDeviceModKey.IsValid()) mDeviceModKey.Write(stream);
}

IPrintMode* PrintSettingsWin::GetPrintMode() {
    // Making the mode also overwrites the common copies and collation with the printer's, so this
    // getter can change the settings. The result is still null when there is no default device
    // mode.
    if (!mPrintMode) ResetToDefaultPrinter();
    return mPrintMode.get();
}

void PrintSettingsWin::SetPrintMode(IPrintMode* mode) {
    mPrintMode.reset(mode);
}

void PrintSettingsWin::ResetToDefaultPrinter() {
    mPrintMode.reset();
    XHandle handle{nullptr};
    if (!GetDefaultDeviceMode(handle, nullptr)) return;
    mPrintMode = std::make_unique<PrintMode>(handle);
    SyncFromDeviceMode();
}

void PrintSettingsWin::SyncFromDeviceMode() {
    if (!mPrintMode) return;
    SetNumberOfCopies(mPrintMode->GetCopies());
    SetCollate(mPrintMode->GetCollate() != 0);
    // The key is taken last so that it includes any change the two setters made; otherwise the
    // next sync would copy the same values back.
    mDeviceModKey = GetCommonModKey();
}

void PrintSettingsWin::SyncToDeviceMode() {
    // Equal keys mean the common part has not changed since the last match.
    if (GetCommonModKey() == mDeviceModKey) return;
    if (IPrintMode* mode = GetPrintMode()) {
        mode->SetCopies(GetNumberOfCopies());
        mode->SetCollate(GetCollate() ? 1 : 0);
    }
    // A device mode the file never stored is written by the next save.
    if (!mDeviceModKey.IsValid() && mPrintMode) SetIsModified();
    // Taken after the modified mark above, so that a repeated sync with nothing new returns at
    // once.
    mDeviceModKey = GetCommonModKey();
}

void PrintSettingsWin::SetFromPrintDialog(IPrintMode* mode, bool rangeChosen, uint16_t firstPage, uint16_t lastPage,
                                          bool printToFile, bool applicationCollates, int copies) {
    mPrintMode.reset(mode);
    if (rangeChosen) {
        SetPrintAllPages(false);
        SetFirstPage(firstPage);
        SetLastPage(lastPage);
    } else {
        // Without a chosen range the page limits are reset too, so an earlier range does not
        // linger.
        SetPrintAllPages(true);
        SetFirstPage(1);
        SetLastPage(kLastPossiblePage);
    }
    SetPrintToFile(printToFile);
    // With 3 copies, the mode gets 3 and collation on, and the sync below carries both into the
    // common part. Otherwise the count passed in is ignored and the mode's own values stand.
    if (applicationCollates && mPrintMode) {
        mPrintMode->SetCollate(1);
        mPrintMode->SetCopies(copies);
        applicationCopies = 1;
    } else {
        applicationCopies = 0;
    }
    SyncFromDeviceMode();
    SetIsModified();
}

bool PrintSettingsWin::ApplyStoredForm(const std::vector<uint8_t>& stored) {
    std::istringstream in(std::string(stored.begin(), stored.end()));
    Quarn::SwapIStream stream(in);
    // Read once to learn whether it reads at all: the settings made from the
    // stream fall back to the printer's defaults when it does not.
    if (Quarn::PrintSettingsCommon check; !check.Read(stream)) return false;
    // Must precede the seek, which does nothing on a stream whose fail state is still set.
    in.clear();
    in.seekg(0);
    PrintSettings other(stream);
    SetNumberOfCopies(other.GetNumberOfCopies());
    SetCollate(other.GetCollate());
    SetPrintAllPages(other.GetPrintAllPages());
    SetFirstPage(other.GetFirstPage());
    SetLastPage(other.GetLastPage());
    SetPrintToFile(other.GetPrintToFile());
    SetPageNumberingOffset(other.GetPageNumberingOffset());
    // An empty name means the stored form names no printer, and the present one is kept.
    if (!other.printerName.empty() && other.printerName != printerName) {
        printerName = other.printerName;
        SetIsModified();
    }
    if (other.applicationCopies != applicationCopies) {
        applicationCopies = other.applicationCopies;
        SetIsModified();
    }
    if (other.mPrintMode) {
        mPrintMode = std::move(other.mPrintMode);
        // The new device mode takes the copies and collation set above, and
        // the next save writes it.
        mDeviceModKey.Invalidate();
    }
    // Runs even when no mode came along, so changed copies and collation still reach the mode
    // already held.
    SyncToDeviceMode();
    return true;
}

void PrintSettingsWin::SetOptionFlag(uint8_t flag) {
    // Setting the same value again must not mark the settings modified.
    if (flag == mOptionFlag) return;
    mOptionFlag = flag;
    SetIsModified();
}

PrintSettings::PrintSettings() {
    ResetToDefaultPrinter();
    // Filling in the printer's defaults is not a change to save, so the mark is cleared after the
    // reset.
    SetIsModified(false);
}

PrintSettings::PrintSettings(Quarn::SwapIStream& stream) : PrintSettingsWin(stream) {}
