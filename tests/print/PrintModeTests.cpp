/*
 * Checks the wide and the 8-bit print mode without a printer: what they answer when empty, when
 * driver data may pass from one to another, and how a long device name is cut. The tests build
 * device modes as raw bytes, put them into handles and look at the public members or at the
 * driver's private bytes behind them.
 */
#include "PrinterFixture.h"

#include "platkit/XHandle.h"
#include "print/PrintMode.h"

#include <cstring>
#include <memory>

namespace {

using PrintTest::ModeBytes;
using PrintTest::PrinterTest;

XHandle HandleOf(const std::vector<uint8_t>& bytes) {
    XHandle handle = XNewHandle(bytes.size());
    std::memcpy(XHLock(handle), bytes.data(), bytes.size());
    XHUnlock(handle);
    return handle;
}

// Needs a wide mode that has data; the private bytes begin right behind the public structure.
const uint8_t* PrivatePart(const PrintMode& mode) {
    return static_cast<const uint8_t*>(mode.GetData()) + sizeof(DEVMODEW);
}

TEST(PrintModeTest, AModeWithoutDataAnswersDefaultsAndIgnoresSetters) {
    PrintMode wide;
    PrintModeA narrow;
    EXPECT_EQ(wide.GetScale(), 100);
    // The two kinds differ here: without data the wide mode answers 100, the 8-bit one 0.
    EXPECT_EQ(narrow.GetScale(), 0);
    for (IPrintMode* mode : {static_cast<IPrintMode*>(&wide), static_cast<IPrintMode*>(&narrow)}) {
        mode->SetOrientation(2);
        mode->SetCopies(4);
        EXPECT_EQ(mode->GetOrientation(), 0);
        EXPECT_EQ(mode->GetCopies(), 0);
        EXPECT_EQ(mode->GetData(), nullptr);
        const std::unique_ptr<IPrintMode> clone(mode->Clone());
        EXPECT_FALSE(clone->HasData());
        // A clone must keep the kind of its original, even when there is no data to tell them
        // apart.
        EXPECT_EQ(typeid(*clone), typeid(*mode));
    }
    // Two empty modes are not compatible either.
    EXPECT_FALSE(wide.IsCompatible(PrintMode()));
}

TEST(PrintModeTest, DriverDataGoesOverOnlyBetweenModesOfOneDriverAndPrivateSize) {
    const struct {
        const char* name;
        WORD version;
        WORD extra;
        bool compatible;
        bool copied;
    } cases[] = {
        {"same driver, same private size", 0x100, 16, true, true},
        {"another driver version", 0x200, 16, false, false},
        {"another private size", 0x100, 24, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintMode target(HandleOf(ModeBytes(0x100, 16, 0xAA)));
        // The device names differ: they are never compared.
        PrintMode source(HandleOf(ModeBytes(c.version, c.extra, 0x55)));
        source.SetDeviceName(u"Elsewhere");
        source.SetDefaultSource(9);
        EXPECT_EQ(target.IsCompatible(source), c.compatible);
        target.CopyDriverData(source);
        EXPECT_EQ(PrivatePart(target)[0], c.copied ? 0x55 : 0xAA);
        // Byte 15 is the last of the target's 16 private bytes, so the copy is checked at both
        // ends.
        EXPECT_EQ(PrivatePart(target)[15], c.copied ? 0x55 : 0xAA);
        // The default source goes along with the private bytes: 9 comes from the source, 3 is the
        // target's own.
        EXPECT_EQ(target.GetDefaultSource(), c.copied ? 9 : 3);
    }
    // Modes of the two kinds never mix.
    PrintMode wide(HandleOf(ModeBytes(0x100, 16, 0)));
    PrintModeA narrow(XNewHandle(sizeof(DEVMODEA) + 16));
    EXPECT_FALSE(wide.IsCompatible(narrow));
    EXPECT_FALSE(narrow.IsCompatible(wide));
}

TEST(PrintModeTest, ADeviceNameIsCutToWhatTheMemberHolds) {
    PrintMode mode(HandleOf(ModeBytes(0x100, 0, 0)));
    mode.SetDeviceName(u"A printer whose name runs well beyond thirty-two characters");
    const DEVMODEW* data = mode.GetDeviceMode();
    // The member holds 32 characters, so 31 of the name remain, with the trailing space, and the
    // terminator.
    EXPECT_EQ(std::u16string(data->dmDeviceName), u"A printer whose name runs well ");
    // The size lies behind the name in the structure; unchanged, it shows that nothing was written
    // past the name.
    EXPECT_EQ(data->dmSize, sizeof(DEVMODEW));
}

} // namespace
