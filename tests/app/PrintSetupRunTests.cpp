// samples/runs/print-setup.txt against a print server of the test's own: Print
// Setup chooses the Letter queue turned to landscape, Print prints the current
// record there, and the job's PDF, read from the queue's file, is one
// landscape Letter page of that record.
#include "AppFixture.h"
#include "main/CommandOutput.h"
#include "print/PrintScheduler.h"

#include "app/OVAppFileUser.h"
#include "app/StartupFiles.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVWindowModel.h"
#include "print/PageFormat.h"
#include "print/PrintSettings.h"
#include "viewkit/IImage.h"
#include "win/WinPrint.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string PdfInfo(const std::string& pdf, const char* line) {
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    const size_t at = info.find(line);
    if (at == std::string::npos) return {};
    const size_t start = info.find_first_not_of(' ', at + std::strlen(line));
    return info.substr(start, info.find('\n', start) - start);
}

class PrintSetupRun : public SampleRunFixture {
protected:
    void SetUp() override {
        if (!mServer.IsRunning()) GTEST_SKIP() << "no print server of the test's own: " << mServer.WhyNot();
        Win::ResetPrinters();
        SampleRunFixture::SetUp();
    }
    void TearDown() override {
        // The next start makes a fresh copy again, as after any run.
        SetRunSolutionCopy(RunSolutionCopy::kFresh);
        SampleRunFixture::TearDown();
        Win::ResetPrinters();
    }
    PrintScheduler mServer;
};

TEST_F(PrintSetupRun, TheLetterQueuePrintsTheCurrentRecordOnALandscapePage) {
    ASSERT_EQ(Play("print-setup.txt"), 0);
    const std::string pdf = mServer.Output(PrintScheduler::kLetterQueue);
    EXPECT_EQ(PdfInfo(pdf, "Pages:"), "1");
    EXPECT_EQ(PdfInfo(pdf, "Page size:"), "792 x 612 pts (letter)");
    // The current record alone: the first contact, not the second.
    const std::string text = CommandOutput("pdftotext '" + pdf + "' - 2>&1");
    const Quarn::unistring first = ContactText(Copy(), u"Email", 1);
    const Quarn::unistring second = ContactText(Copy(), u"Email", 2);
    EXPECT_NE(text.find(first.ToUTF8()), std::string::npos) << text;
    EXPECT_EQ(text.find(second.ToUTF8()), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(mServer.Output(PrintScheduler::kA4Queue)));

    // Preview showed the page turned, at 100 %: 792 points wide and 612 high
    // on the grey beyond the page.
    const IImage::Ptr preview = Picture("print-setup-preview.png");
    ASSERT_TRUE(preview);
    const auto grey = [&](int x, int y) {
        const uint32_t pixel = preview->GetPixel(x, y);
        const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF), blue = int(pixel & 0xFF);
        return red == green && green == blue && red > 150 && red < 210;
    };
    EXPECT_FALSE(grey(785, 300));
    EXPECT_TRUE(grey(800, 300));
    EXPECT_FALSE(grey(300, 605));
    EXPECT_TRUE(grey(300, 620));

    // The page format went into the file with the chosen printer's mode, and
    // the print settings with the first page's number and the printer: the
    // run's copy opened again as it was left.
    SetRunSolutionCopy(RunSolutionCopy::kKept);
    StartProgram();
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    ASSERT_NE(front, nullptr);
    auto* file = dynamic_cast<OVAppFileUser*>(&front->GetFileUser());
    ASSERT_NE(file, nullptr);
    PageFormat& format = file->GetPageFormat();
    EXPECT_TRUE(format.IsLandscape());
    EXPECT_EQ(double(format.GetUnadjustedPaperRect().width), 792);
    EXPECT_EQ(double(format.GetUnadjustedPaperRect().height), 612);
    // The Letter queue's own margins: none.
    EXPECT_EQ(double(format.GetUnadjustedPaperRect().x), 0);
    EXPECT_EQ(double(format.GetUnadjustedPaperRect().y), 0);
    EXPECT_EQ(file->GetPrintSettings().GetPageNumberingOffset(), 4);
    EXPECT_EQ(file->GetPrintSettings().printerName, u"DeskLetter");
    EXPECT_EQ(file->GetPrintType(), 2);
}

} // namespace
