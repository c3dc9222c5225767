/*
 * Builds printer settings as raw bytes and gives tests a PDF printer whose output lands in a
 * temporary folder. The settings store and the printer list are reached through globals, so SetUp
 * points both at the test's own folder and TearDown undoes both before that folder member is
 * destroyed.
 */
#pragma once

#include "testing/TemporaryFolder.h"
#include "win/RegistryStore.h"
#include "win/WinPrint.h"
#include "win/WinProfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace PrintTest {

/// A wide device mode of `extra` private bytes, each `fill`.
inline std::vector<uint8_t> ModeBytes(WORD driverVersion, WORD extra, uint8_t fill, SHORT paper = 1,
                                  SHORT orientation = 1) {
    DEVMODEW mode;
    std::memcpy(mode.dmDeviceName, u"Other", sizeof(u"Other"));
    mode.dmSpecVersion = 0x0401;
    mode.dmDriverVersion = driverVersion;
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmDriverExtra = extra;
    mode.dmPaperSize = paper;
    mode.dmOrientation = orientation;
    mode.dmScale = 100;
    mode.dmCopies = 1;
    mode.dmDefaultSource = 3;
    // The fill value first covers the whole buffer and the structure then overwrites its start, so
    // only the private tail keeps it: with an extra of 8, the last 8 bytes.
    std::vector<uint8_t> bytes(sizeof(DEVMODEW) + extra, fill);
    std::memcpy(bytes.data(), &mode, sizeof(mode));
    return bytes;
}

/// A settings folder of its own with the PDF printer "Desk PDF" printing into it.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win::RegistryStore::Get().SetFolder(folder.GetPath());
        Win::InstallPrinters({Win::MakePDFPrinter(u"Desk PDF", Port())});
    }
    void TearDown() override {
        Win::ResetPrinters();
        Win::RegistryStore::Get().SetFolder("");
    }
    std::u16string Port() const { return Quarn::unistring::FromUTF8(folder.Append("printed")); }

    Testing::TemporaryFolder folder;
};

} // namespace PrintTest
