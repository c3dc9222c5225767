/*
 * Checks how the current printer is remembered, looked up and turned into device names and device
 * modes. Tests set up the "devices" and "windows" profile sections and the list of installed
 * printers, store a printer string, and then ask through a fresh CurrentPrinter. The later tests
 * merge a stored mode with the installed driver's own, and follow long names and names with commas
 * through the same path. The blocks handed back are global memory that the tests lock, read,
 * unlock and free.
 */
#include "PrinterFixture.h"

#include "platkit/XRegistry.h"
#include "print/CurrentPrinter.h"
#include "print/PrintMode.h"
#include "win/WinRegistry.h"

#include <array>
#include <cstring>

namespace {

using PrintTest::ModeBytes;
using PrintTest::PrinterTest;

class CurrentPrinterTest : public PrinterTest {
protected:
    void Remember(const Quarn::unistring& printer) { CurrentPrinter().StorePrinterString(printer); }
    // Uses a new CurrentPrinter for each lookup, so whatever carries over between two lookups is
    // held outside the object. The text "(none)" makes a failed lookup show up in a comparison.
    Quarn::unistring Lookup() {
        CurrentPrinter printer;
        return printer.GetPrinterString() ? printer.GetString() : Quarn::unistring(u"(none)");
    }
};

TEST_F(CurrentPrinterTest, ARememberedPrinterIsCheckedAgainstItsListedPorts) {
    // The value lists the driver first and then the ports, so this printer is reachable on two of
    // them.
    WriteProfileStringW(u"devices", u"Office", u"winspool,Ne00:,Ne01:");
    Remember(u"Office,winspool,Ne01:");
    EXPECT_EQ(Lookup(), u"Office,winspool,Ne01:");

    // The port went away: the printer is found on the port it has now, and
    // that is what is remembered from then on.
    WriteProfileStringW(u"devices", u"Office", u"winspool,Ne00:");
    EXPECT_EQ(Lookup(), u"Office,winspool,Ne00:");
    // With the default printer removed from the profile, the lookup can still answer because the
    // corrected string was stored.
    WriteProfileStringW(u"windows", u"device", nullptr);
    EXPECT_EQ(Lookup(), u"Office,winspool,Ne00:");
}

TEST_F(CurrentPrinterTest, PrinterStringsThatNameNoPrinterAreRefused) {
    // Two fields are enough, as "O,w" shows, and the device name may even be empty. Refused are
    // text without a comma, the device name xnone, and a driver field beginning with pnon, in
    // capitals or not.
    const struct {
        const char16_t* text;
        bool usable;
    } cases[] = {
        {u"Office,winspool,Ne00:", true}, {u"", false},           {u"xnone,winspool,Ne00:", false},
        {u"xNONE", false},                {u"Office", false},      {u"Office,pnone,Ne00:", false},
        {u"Office,PNONx,Ne00:", false},   {u",winspool,x", true},  {u"O,w", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUsablePrinterString(c.text), c.usable) << Quarn::ToUTF8(c.text);
}

TEST_F(CurrentPrinterTest, ThePrintDialogsPrinterServesTheNextLookupOnly) {
    WriteProfileStringW(u"devices", u"Office", u"winspool,Ne00:");
    Remember(u"Desk PDF,winspool," + Port());
    SetPrinterOverride(u"Office,winspool,Ne00:");
    EXPECT_EQ(Lookup(), u"Office,winspool,Ne00:");
    // The override was used up by the first lookup, so the remembered printer is back.
    EXPECT_EQ(Lookup(), u"Desk PDF,winspool," + Port());
}

TEST_F(CurrentPrinterTest, APrinterStringWithoutCommaGivesNoDeviceAndLeavesTheBuffers) {
    // Neither the remembered string nor the profile names a printer.
    WriteProfileStringW(u"windows", u"device", u"Solo");
    Remember(u"Solo");
    // The first character of each buffer is a marker, so a failing call that wrote anything there
    // would be seen.
    std::array<char16_t, CurrentPrinter::kBufferLength> device{u'd'}, driver{u'r'};
    EXPECT_FALSE(CurrentPrinter().GetDeviceAndDriver(device.data(), driver.data()));
    EXPECT_EQ(device[0], u'd');
    EXPECT_EQ(driver[0], u'r');
}

TEST_F(CurrentPrinterTest, DeviceNamesListTheInstalledPrinter) {
    EXPECT_TRUE(IsInstalledPrinter(u"Desk PDF"));
    // Installed names are compared with case, unlike window class names.
    EXPECT_FALSE(IsInstalledPrinter(u"desk pdf"));
    EXPECT_EQ(BuildDevNamesForPrinter(u"Nowhere"), nullptr);
    HGLOBAL block = BuildDevNamesForPrinter(u"Desk PDF");
    ASSERT_NE(block, nullptr);
    const std::u16string driver = u"Orvel PDF Writer", device = u"Desk PDF", port = Port();
    // Characters take 2 bytes. The extra 14 are the 8 bytes of the four WORDs in DEVNAMES and a
    // 2-byte terminator for each of the three strings.
    EXPECT_EQ(GlobalSize(block), (driver.size() + device.size() + port.size()) * 2 + 14);
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(block));
    const auto* text = reinterpret_cast<const char16_t*>(names);
    // Offsets count characters from the start of the block, not bytes: the 8-byte header is 4
    // characters long, and the driver name follows it directly.
    EXPECT_EQ(names->wDriverOffset, 4);
    EXPECT_EQ(std::u16string(text + names->wDriverOffset), driver);
    EXPECT_EQ(std::u16string(text + names->wDeviceOffset), device);
    EXPECT_EQ(std::u16string(text + names->wOutputOffset), port);
    GlobalUnlock(block);

    // Chosen for one lookup, the printer serves it.
    RememberChosenPrinter(block, true);
    CurrentPrinter chosen;
    ASSERT_TRUE(chosen.GetPrinterString());
    // The first 9 characters are the name and its comma; the driver and port after them are not
    // compared.
    EXPECT_EQ(chosen.GetString().substr(0, 9), u"Desk PDF,");
    GlobalFree(block);
}

TEST_F(CurrentPrinterTest, TheDefaultDeviceModeAndPageComeFromTheCurrentPrinter) {
    XHandle handle{nullptr};
    DeviceGeometry geometry;
    ASSERT_TRUE(GetDefaultDeviceMode(handle, &geometry));
    PrintMode mode(handle);
    EXPECT_EQ(std::u16string(mode.GetDeviceMode()->dmDeviceName), u"Desk PDF");
    // The paper is placed relative to the printable area, whose corner lies 36 inside it. With the
    // same margin on the right, 612 - 36 - 36 leaves the printable width of 540.
    EXPECT_EQ(geometry.paperRect.x.Value(), -36);
    EXPECT_EQ(geometry.paperRect.width.Value(), 612);
    EXPECT_EQ(geometry.paperRect.height.Value(), 792);
    EXPECT_EQ(geometry.printableSize.width.Value(), 540);

    // No printer at all: no mode.
    Win::InstallPrinters({});
    WriteProfileStringW(u"windows", u"device", nullptr);
    Remember(u"");
    // Starts as a real handle, so the null checked below must have been set by the failing call.
    XHandle none = XNewHandle(4);
    EXPECT_FALSE(GetDefaultDeviceMode(none, nullptr));
    EXPECT_EQ(none, nullptr);
}

TEST_F(CurrentPrinterTest, AStoredModeOfAnotherDriverKeepsItsPaperAndTurnButTakesTheDriversPrivatePart) {
    // A mode of some other printer and driver: landscape Legal with 8 private bytes.
    std::vector<uint8_t> bytes = ModeBytes(0x300, 8, 0x77, 5, 2);
    XHandle handle = XNewHandle(bytes.size());
    std::memcpy(XHLock(handle), bytes.data(), bytes.size());
    PrintMode stored(handle);
    HGLOBAL block = PrepareDialogDeviceMode(stored);
    ASSERT_NE(block, nullptr);
    const auto* merged = static_cast<const DEVMODEW*>(GlobalLock(block));
    // Paper 5 and orientation 2 come from the stored mode; the version and the 16 private bytes
    // below belong to the installed driver.
    EXPECT_EQ(merged->dmPaperSize, 5);
    EXPECT_EQ(merged->dmOrientation, 2);
    EXPECT_EQ(merged->dmDriverVersion, 0x100);
    EXPECT_EQ(merged->dmDriverExtra, 16);
    // The private part begins dmSize bytes after the start of the mode, directly behind the public
    // part.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(merged) + merged->dmSize, "OVPDF-DRIVER-1", 14), 0);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST_F(CurrentPrinterTest, AShortDriverModeGrowsOnlyInsideABlockThatHoldsTodaysStructure) {
    // A driver whose device mode is an old, short public part of 100 bytes.
    Win::PrinterDefinition shortMode = Win::MakePDFPrinter(u"Short", Port());
    DEVMODEW mode;
    // The mode is edited in a proper DEVMODEW and its first 100 bytes are put back. With
    // dmDriverExtra at 0 those bytes are the entire mode.
    std::memcpy(&mode, shortMode.defaultMode.data(), sizeof(mode));
    mode.dmSize = 100;
    mode.dmDriverExtra = 0;
    shortMode.defaultMode.assign(reinterpret_cast<const uint8_t*>(&mode), reinterpret_cast<const uint8_t*>(&mode) + 100);
    Win::InstallPrinters({shortMode});
    Remember(u"Short,winspool," + Port());
    HGLOBAL block = PrepareDialogDeviceMode(PrintMode());
    ASSERT_NE(block, nullptr);
    // The block stays as small as the driver's mode, so dmSize must stay at 100 too. A larger
    // value would claim bytes beyond the end of the block.
    EXPECT_EQ(GlobalSize(block), 100u);
    EXPECT_EQ(static_cast<const DEVMODEW*>(GlobalLock(block))->dmSize, 100);
    GlobalUnlock(block);
    GlobalFree(block);
}

} // namespace

TEST_F(CurrentPrinterTest, APrinterNameWithACommaIsQuotedInThePrinterText) {
    const struct {
        const char16_t* name;
        const char16_t* stored;
    } cases[] = {
        {u"Office", u"Office"},                         // plain names stay as stored today
        {u"Desk, upstairs", u"\"Desk, upstairs\""},     // the comma would split the text
        {u"\"Q\", 2", u"\"\"\"Q\"\", 2\""},             // quotes inside are doubled
        {u"A\"b", u"A\"b"},                             // a quote not in front needs none
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Win::QuotePrinterName(c.name), c.stored) << Quarn::ToUTF8(c.name);
        std::u16string name;
        const std::u16string text = std::u16string(c.stored) + u",winspool,Ne00:";
        // The result is the number of characters the name takes in the text, quotes included: 16
        // for the 14 characters of "Desk, upstairs". The comma before the driver stands at that
        // position.
        EXPECT_EQ(Win::ReadPrinterName(text, name), std::u16string(c.stored).size()) << Quarn::ToUTF8(c.name);
        EXPECT_EQ(name, c.name);
    }

    // Installed, remembered and found again whole.
    Win::InstallPrinters({Win::MakePDFPrinter(u"Desk, upstairs", Port())});
    RememberPrinter(u"Desk, upstairs");
    std::array<char16_t, CurrentPrinter::kBufferLength> device{}, driver{};
    ASSERT_TRUE(CurrentPrinter().GetDeviceAndDriver(device.data(), driver.data()));
    EXPECT_EQ(std::u16string(device.data()), u"Desk, upstairs");
    EXPECT_EQ(std::u16string(driver.data()), u"winspool");
}

TEST_F(CurrentPrinterTest, APrinterIsFoundByItsFullNameNeverByTheDeviceModesCutOne) {
    // Two printers whose names agree in the 31 characters a device mode holds;
    // the long one's driver is of another version.
    const std::u16string cut(31, u'L'), whole = cut + u" on the second floor";
    Win::PrinterDefinition longer = Win::MakePDFPrinter(whole, Port());
    // Marks the long-named printer's driver, so the version in a merged mode tells which printer
    // it came from.
    reinterpret_cast<DEVMODEW*>(longer.defaultMode.data())->dmDriverVersion = 0x300;
    Win::InstallPrinters({Win::MakePDFPrinter(u"Desk PDF", Port()), Win::MakePDFPrinter(cut, Port()), longer});
    XHandle handle = XNewHandle(longer.defaultMode.size());
    std::memcpy(XHLock(handle), longer.defaultMode.data(), longer.defaultMode.size());
    XHUnlock(handle);
    PrintMode stored(handle);
    // 0x300 can come from the long name alone. The other two printers share 0x100, so for the
    // empty name the device name is checked as well.
    const struct {
        std::u16string printer;
        WORD driverVersion;
    } cases[] = {{whole, 0x300}, {u"", 0x100}};
    for (const auto& c : cases) {
        HGLOBAL block = PrepareDialogDeviceMode(stored, c.printer);
        ASSERT_NE(block, nullptr);
        const auto* mode = static_cast<const DEVMODEW*>(GlobalLock(block));
        EXPECT_EQ(mode->dmDriverVersion, c.driverVersion) << Quarn::ToUTF8(c.printer);
        // Without the full name the current printer serves, not the cut name's.
        if (c.printer.empty()) { EXPECT_EQ(std::u16string(mode->dmDeviceName), u"Desk PDF"); }
        GlobalUnlock(block);
        GlobalFree(block);
    }
}
