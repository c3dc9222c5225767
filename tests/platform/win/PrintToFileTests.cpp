// Printing into a file: the document is written beside its target under a name
// no one can foresee and appears whole in the target's place at the end; an
// abandoned or failed document leaves the old file and nothing else.
#include "testing/TemporaryFolder.h"
#include "win/WinGdi.h"
#include "win/WinPrint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class PrintToFile : public ::testing::Test {
protected:
    void SetUp() override {
        Win::InstallPrinters({Win::MakePDFPrinter(u"Desk PDF", fs::path(mFolder.GetPath()).u16string())});
        std::ofstream(Target(), std::ios::binary) << "old";
        // The names a writer could have guessed lead to a file of someone else's.
        std::ofstream(mFolder.Append("victim"), std::ios::binary) << "mine";
        for (const char* guess : {".report.pdf.part", "report.pdf.tmp"})
            fs::create_symlink(mFolder.Append("victim"), mFolder.Append(guess));
    }
    void TearDown() override { Win::ResetPrinters(); }

    std::string Target() const { return mFolder.Append("report.pdf"); }
    // Prints `pages` empty pages into the target; `finish` ends the document
    // (EndDoc), otherwise it is abandoned (AbortDoc). EndDoc's or AbortDoc's answer.
    int Print(int pages, bool finish) {
        HDC dc = CreateDCW(u"Orvel PDF Writer", u"Desk PDF", nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        const std::u16string output = fs::path(Target()).u16string();
        DOCINFOW info;
        info.lpszDocName = u"Report";
        info.lpszOutput = output.c_str();
        EXPECT_GT(StartDocW(dc, &info), 0);
        for (int page = 0; page < pages; ++page) {
            EXPECT_GT(StartPage(dc), 0);
            EXPECT_GT(EndPage(dc), 0);
        }
        const int result = finish ? EndDoc(dc) : AbortDoc(dc);
        DeleteDC(dc);
        return result;
    }

    Testing::TemporaryFolder mFolder;
};

const std::set<std::string> kBefore{"report.pdf", "victim", ".report.pdf.part", "report.pdf.tmp"};

} // namespace

TEST_F(PrintToFile, AFinishedDocumentReplacesTheTargetWithoutFollowingPlacedLinks) {
    EXPECT_EQ(Print(2, true), 1);
    EXPECT_EQ(ReadWhole(Target()).substr(0, 5), "%PDF-");
    EXPECT_EQ(Win::GetLastPrintedFile(), Target());
    EXPECT_EQ(ReadWhole(mFolder.Append("victim")), "mine");
    EXPECT_EQ(Names(mFolder.GetPath()), kBefore);
}

TEST_F(PrintToFile, AnAbandonedOrEmptyDocumentLeavesTheOldFileAndNothingElse) {
    EXPECT_EQ(Print(1, false), 1);
    EXPECT_EQ(ReadWhole(Target()), "old");
    EXPECT_EQ(Print(0, true), SP_ERROR);
    EXPECT_EQ(ReadWhole(Target()), "old");
    EXPECT_EQ(ReadWhole(mFolder.Append("victim")), "mine");
    EXPECT_EQ(Names(mFolder.GetPath()), kBefore);
}
