/*
 * Checks that a page format and the print settings keep their paper, scaling, page range and
 * device mode, both in memory and across a save. The fixture does the round trip in memory: one
 * helper writes an object through a swapping stream into a string, another builds a new object
 * from such a string. Tests then compare getters or raw bytes, and they find the device mode in
 * the stored bytes by its chunk tag, "WPMA" for the 8-bit kind and "W_PM" for the wide one.
 */
#include "PrinterFixture.h"

#include "basekit/SwapStream.h"
#include "platkit/XHandle.h"
#include "print/PageFormat.h"
#include "print/PrintMode.h"
#include "print/PrintSettings.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using PrintTest::ModeBytes;
using PrintTest::PrinterTest;
using Quarn::Coord;

class PageFormatTest : public PrinterTest {
protected:
    static std::string Stored(const PageFormat& format) {
        std::ostringstream out;
        Quarn::SwapOStream stream(out);
        format.Write(stream);
        return out.str();
    }
    static std::string Stored(const PrintSettings& settings) {
        std::ostringstream out;
        Quarn::SwapOStream stream(out);
        settings.Write(stream);
        return out.str();
    }
    // Object needs a constructor that takes the stream. Both streams are locals and end with this
    // call, so the object has to read all it needs while it is being constructed.
    template <typename Object> static std::unique_ptr<Object> Read(const std::string& bytes) {
        std::istringstream in(bytes);
        Quarn::SwapIStream stream(in);
        return std::make_unique<Object>(stream);
    }
    // The bytes are copied while the handle is locked. A caller that passes the handle to
    // SetDeviceModeData disposes of it afterwards; one given to a PrintMode constructor is not
    // disposed of here.
    static XHandle Handle(const std::vector<uint8_t>& bytes) {
        XHandle handle = XNewHandle(bytes.size());
        std::memcpy(XHLock(handle), bytes.data(), bytes.size());
        XHUnlock(handle);
        return handle;
    }
    /// Where the device-mode chunk starts in a stored form.
    static size_t ChunkAt(const std::string& bytes, const char* tag) { return bytes.find(tag); }
};

// Sizes are in points and need not match exactly: 614 by 794 is two points over Letter each way
// and still gets code 1. At 600 by 800 no named paper is near enough, so the size itself goes into
// the mode in tenths of a millimetre: 800 * 254 / 72 rounds to 2822 for the length and 600 * 254 /
// 72 to 2117 for the width.
TEST_F(PageFormatTest, APaperSizeFindsItsDevicePaperCode) {
    const struct {
        double width, height;
        int code;
        int length, paperWidth;
    } cases[] = {
        {612, 792, 1, 0, 0},
        {595.3, 841.9, 9, 0, 0},
        {614, 794, 1, 0, 0},
        {612, 936, 14, 0, 0},
        {600, 800, DMPAPER_USER, int(std::lround(800 * 254 / 72.0)), int(std::lround(600 * 254 / 72.0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        PageFormat format;
        // From Legal, so that every case has to change the paper.
        format.GetPrintMode()->SetPaperSize(5);
        format.SetUnadjustedPaperRect({Coord(-36), Coord(-36), Coord(c.width), Coord(c.height)});
        format.MatchPaperToDeviceMode();
        IPrintMode* mode = format.GetPrintMode();
        EXPECT_EQ(mode->GetPaperSize(), c.code);
        EXPECT_TRUE(mode->GetFields() & DM_PAPERSIZE);
        // Only a custom paper has its length and width compared; the zeros in the other rows are
        // fillers. Both field bits must be set, hence the comparison with the whole mask.
        if (c.code == DMPAPER_USER) {
            EXPECT_EQ(mode->GetPaperLength(), c.length);
            EXPECT_EQ(mode->GetPaperWidth(), c.paperWidth);
            EXPECT_EQ(mode->GetFields() & (DM_PAPERLENGTH | DM_PAPERWIDTH), DM_PAPERLENGTH | DM_PAPERWIDTH);
        }
    }
}

TEST_F(PageFormatTest, TheDeviceModeGivesPaperAndScaling) {
    PageFormat format;
    IPrintMode* mode = format.GetPrintMode();
    mode->SetPaperSize(DMPAPER_USER);
    // A custom paper without a length gives no usable size, and the answer falls back to 612 by
    // 792.
    mode->SetPaperLength(0);
    EXPECT_EQ(format.GetDeviceModePaperSize().Size(), (Quarn::CoordSize{Coord(612), Coord(792)}));

    // Taken before any scale is set, as the unscaled width that the cases below divide.
    const Quarn::CoordSize printable = format.GetPrintableDimensions();
    const struct {
        int scale;
        // A scale of 0 counts as 100 percent. At 50 percent the printable width doubles in layout
        // points, and at 200 percent it halves.
        double scaling;
    } scales[] = {{0, 1.0}, {50, 0.5}, {200, 2.0}};
    for (const auto& s : scales) {
        SCOPED_TRACE(s.scale);
        mode->SetScale(s.scale);
        // The scale was set on the mode alone; this call brings it into the format before the
        // getters are read.
        format.SyncFromDeviceMode();
        EXPECT_DOUBLE_EQ(format.GetScaling(), s.scaling);
        EXPECT_DOUBLE_EQ(format.GetPrintableWidth(), printable.width / s.scaling);
    }
}

TEST_F(PageFormatTest, StoredFormsKeepTheirDeviceModeByteForByte) {
    // An older file's 8-bit device mode is read as such and written back the same.
    std::vector<uint8_t> narrow(sizeof(DEVMODEA) + 12, 0x3C);
    DEVMODEA header;
    std::memcpy(header.dmDeviceName, "Old Printer", 12);
    header.dmSize = sizeof(DEVMODEA);
    header.dmDriverExtra = 12;
    header.dmOrientation = 2;
    std::memcpy(narrow.data(), &header, sizeof(header));
    PageFormat format;
    const XHandle handle = Handle(narrow);
    format.SetDeviceModeData(handle, true);
    XDisposeHandle(handle);
    const std::string stored = Stored(format);
    const size_t at = ChunkAt(stored, "WPMA");
    ASSERT_NE(at, std::string::npos);
    // The device mode starts 8 bytes into the chunk, after the four-byte tag and a four-byte
    // length.
    EXPECT_EQ(stored.substr(at + 8, narrow.size()), std::string(narrow.begin(), narrow.end()));
    const auto read = Read<PageFormat>(stored);
    EXPECT_NE(dynamic_cast<PrintModeA*>(read->GetPrintMode()), nullptr);
    // Writing the object just read must give the same bytes again, so repeated saves do not alter
    // the file.
    EXPECT_EQ(Stored(*read), stored);

    // The settings' length counts their option byte.
    PrintSettings settings;
    settings.SetPrintMode(new PrintMode(Handle(ModeBytes(0x100, 0, 0))));
    settings.SetOptionFlag(1);
    const std::string settingsStored = Stored(settings);
    const size_t chunk = ChunkAt(settingsStored, "W_PM");
    ASSERT_NE(chunk, std::string::npos);
    // The length is stored high byte first: 0xDD is 221, the 220 bytes of the wide structure plus
    // one. The option byte comes straight after the length. The explicit count of 5 is needed
    // because the literal begins with zero bytes.
    EXPECT_EQ(settingsStored.substr(chunk + 4, 5), std::string("\0\0\0\xDD\x01", 5));
    EXPECT_EQ(Read<PrintSettings>(settingsStored)->GetOptionFlag(), 1);
}

// In the last case 20 + 200 is just the 220 bytes present, so the sum alone would pass and the
// public part has to be checked by itself. In the first, 220 + 400 reaches far past the end.
TEST_F(PageFormatTest, AStoredModeWhoseSizesDoNotAddUpIsDroppedForThePrintersOwn) {
    const struct {
        const char* name;
        WORD size;
        WORD extra;
    } cases[] = {{"private part beyond the bytes", sizeof(DEVMODEW), 400},
                 {"public part beyond the structure", 4000, 0},
                 {"public part too small", 20, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Version 0x900 differs from the 0x100 of the printer's own mode, so the version read back
        // at the end tells which of the two was kept.
        std::vector<uint8_t> bytes = ModeBytes(0x900, 0, 0, 8, 2);
        reinterpret_cast<DEVMODEW*>(bytes.data())->dmSize = c.size;
        reinterpret_cast<DEVMODEW*>(bytes.data())->dmDriverExtra = c.extra;
        PageFormat format;
        // The format keeps a copy; the handle stays the caller's.
        const XHandle handle = Handle(bytes);
        format.SetDeviceModeData(handle, false);
        XDisposeHandle(handle);
        const auto read = Read<PageFormat>(Stored(format));
        const DEVMODEW* mode = static_cast<PrintMode*>(read->GetPrintMode())->GetDeviceMode();
        EXPECT_EQ(std::u16string(mode->dmDeviceName), u"Desk PDF");
        EXPECT_EQ(mode->dmDriverVersion, 0x100);
    }
}

TEST_F(PageFormatTest, ThePrintDialogsChoiceIsKept) {
    PrintSettings settings;
    // With the range flag false the pages 4 and 9 are ignored, and the range becomes 1 to 32767.
    settings.SetFromPrintDialog(new PrintMode(Handle(ModeBytes(0x100, 0, 0))), false, 4, 9, false, false, 1);
    EXPECT_TRUE(settings.GetPrintAllPages());
    EXPECT_EQ(settings.GetFirstPage(), 1);
    EXPECT_EQ(settings.GetLastPage(), 32767);
    EXPECT_TRUE(settings.IsModified());

    // The same object is set a second time, so each value of the first choice has to give way to
    // the new one.
    settings.SetFromPrintDialog(new PrintMode(Handle(ModeBytes(0x100, 0, 0))), true, 2, 3, true, true, 3);
    EXPECT_FALSE(settings.GetPrintAllPages());
    EXPECT_EQ(settings.GetFirstPage(), 2);
    EXPECT_EQ(settings.GetLastPage(), 3);
    EXPECT_TRUE(settings.GetPrintToFile());
    EXPECT_TRUE(settings.UsesApplicationCopies());
    EXPECT_EQ(settings.GetNumberOfCopies(), 3);
}

TEST_F(PageFormatTest, AFirstVersionFormatKeepsWhatItStored) {
    std::ostringstream out;
    Quarn::SwapOStream stream(out);
    // The old layout in order: a version byte, paper width and height, a landscape byte, the scale
    // in percent and four margins.
    stream.Put(uint8_t(1));
    for (double value : {612.0, 792.0})
        stream.Put(value);
    stream.Put(uint8_t(1));
    stream.Put(int32_t(50));
    for (double margin : {36.0, 36.0, 36.0, 36.0})
        stream.Put(margin);
    const auto read = Read<PageFormat>(out.str());
    EXPECT_TRUE(read->IsLandscape());
    EXPECT_DOUBLE_EQ(read->GetScaling(), 0.5);
    EXPECT_EQ(read->GetPrintMode()->GetOrientation(), DMORIENT_LANDSCAPE);
    // The stored 50 percent ends up in the format's scaling only; the device mode stays at 100,
    // while the orientation does reach it.
    EXPECT_EQ(read->GetPrintMode()->GetScale(), 100);
    // The next save writes today's form with the device mode.
    EXPECT_TRUE(read->IsModified());
    EXPECT_NE(Stored(*read).find("W_PM"), std::string::npos);
}

} // namespace
