// An endless line imported as a user would: the value is stored cut to the
// longest text a field holds and logged, the record shows the start of it,
// and memory stays a small multiple of the file. Only the written picture,
// the import log and the stored file are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <fstream>
#include <string>

namespace {

int64_t StatusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":")) return std::stoll(line.substr(name.size() + 1)) * 1024;
    return -1;
}

// Inside the sample form's Last Name box (140,110, 260 by 20).
constexpr struct {
    int left, right, top, bottom;
} kLastName{142, 398, 111, 129};

class ImportLongLineRun : public SampleRunFixture {};

// samples/runs/import-long-line.txt
TEST_F(ImportLongLineRun, AnEndlessLineIsStoredCutLoggedAndShownAsFarAsItsBoxGoes) {
#if defined(__SANITIZE_ADDRESS__)
    // Its bound is on plain memory: the sanitizer's shadow and quarantine of
    // a 128 MB value say nothing about it, and its checks of every byte take
    // the run past any time limit.
    GTEST_SKIP() << "a memory bound for the plain build";
#endif
    constexpr size_t kWords = 14 * 1024 * 1024;
    {
        std::ofstream out(mFiles.Append("build/long-line.csv"), std::ios::binary);
        out << "Ada,";
        std::string block;
        for (int i = 0; i < 4096; ++i)
            block += "word ";
        for (size_t written = 0; written < kWords; written += 4096)
            out << block;
        out << "\r\nBo,Quill\r\n";
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t start = StatusBytes("VmRSS");
    ASSERT_EQ(Play("import-long-line.txt"), 0);
    const int64_t growth = StatusBytes("VmHWM") - start;
    // The file is 70 MB; the value is read, stored and shown through copies
    // of its 128 MB of characters (the import's, and each view that shows it
    // and its text engine: the field, a merge text, the window's title texts,
    // a calculation), about a dozen at most, never laid out whole (laying it
    // out whole took 5.8 GB).
    EXPECT_LT(growth, 13 * int64_t(2 * Quarn::DBData::kMaxTextLength));

    const std::string log = FileBytes(ProgramFolder() + "/runs/Import.log");
    EXPECT_NE(log.find("Line 1: the value for Last Name is cut to its first 67108864 of " +
                       std::to_string(kWords * 5) + " characters"),
              std::string::npos)
        << log;
    EXPECT_EQ(ContactText(Copy(), u"First Name", 51), u"Ada");
    EXPECT_EQ(ContactText(Copy(), u"Last Name", 51).size(), Quarn::DBData::kMaxTextLength);
    EXPECT_EQ(ContactText(Copy(), u"Last Name", 52), u"Quill");

    const IImage::Ptr picture = Picture("import-long-line.png");
    ASSERT_TRUE(picture);
    int dark = 0;
    for (int y = kLastName.top; y < kLastName.bottom; ++y)
        for (int x = kLastName.left; x < kLastName.right; ++x) {
            const uint32_t p = picture->GetPixel(x, y);
            dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96 ? 1 : 0;
        }
    EXPECT_GT(dark, 200) << "the Last Name box shows the value's first words";
}

} // namespace
