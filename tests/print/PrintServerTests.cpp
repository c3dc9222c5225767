// The machine's printers as a print server gives them: a server of the test's
// own with two queues of the PDF printer driver (A4, the default, and Letter),
// read through the printer calls, and the jobs it printed read back as PDF.
#include "PrintScheduler.h"
#include "PrinterFixture.h"
#include "main/CommandOutput.h"

#include "print/CurrentPrinter.h"

#include <cairo.h>

#include <sys/socket.h>
#include <sys/un.h>

namespace {

// Returns the value behind a label in pdfinfo's output, without the leading spaces and up to the
// line's end: "Pages:" followed by blanks and 3 gives "3". Without the label, as when the file
// cannot be read, the result is empty.
std::string PdfInfo(const std::string& pdf, const char* line) {
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    const size_t at = info.find(line);
    if (at == std::string::npos) return {};
    const size_t start = info.find_first_not_of(' ', at + std::strlen(line));
    return info.substr(start, info.find('\n', start) - start);
}

// One server serves the whole suite, so a test that changes a queue has to put it back. The
// registry folder and the printer list are set up anew for each test.
class PrintServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sServer = new PrintScheduler; }
    static void TearDownTestSuite() {
        // The printers are reset while the server still exists; deleting it then stops cupsd and
        // removes its folder.
        Win::ResetPrinters();
        delete sServer;
        sServer = nullptr;
    }
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs.
        if (!sServer->IsRunning()) GTEST_SKIP() << "no print server of the test's own: " << sServer->WhyNot();
        Win::RegistryStore::Get().SetFolder(folder.GetPath());
        Win::ResetPrinters();
    }
    void TearDown() override { Win::RegistryStore::Get().SetFolder(""); }

    static std::vector<std::u16string> PrinterNames() {
        DWORD needed = 0, count = 0;
        // The first call has no buffer and only reports the size needed; the second fills a buffer
        // of that size.
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count);
        std::vector<std::u16string> names;
        // The names in the records point to text that is not the caller's to keep, so they are
        // copied into strings before the buffer goes.
        for (DWORD i = 0; i < count; ++i) names.push_back(reinterpret_cast<PRINTER_INFO_4W*>(buffer.data())[i].pPrinterName);
        return names;
    }

    static std::vector<uint8_t> DriverMode(const std::u16string& printer) {
        HANDLE handle{nullptr};
        if (!OpenPrinterW(printer.c_str(), &handle, nullptr)) return {};
        // With a mode of 0 the call returns the byte size of the device mode, including the
        // driver's private part, which may be more than sizeof(DEVMODEW). The next call fills it.
        // An unknown printer gives an empty vector.
        std::vector<uint8_t> mode(size_t(DocumentPropertiesW(nullptr, handle, nullptr, nullptr, nullptr, 0)));
        DocumentPropertiesW(nullptr, handle, nullptr, reinterpret_cast<DEVMODEW*>(mode.data()), nullptr, DM_OUT_BUFFER);
        ClosePrinter(handle);
        return mode;
    }

    /// Prints pages showing "Page n" to the printer; EndDoc's answer.
    static int Print(const std::u16string& printer, SHORT orientation, int pages, const char16_t* output = nullptr) {
        std::vector<uint8_t> mode = DriverMode(printer);
        if (mode.empty()) return SP_ERROR;
        // The turn has to be in the mode before the device context is created from it.
        reinterpret_cast<DEVMODEW*>(mode.data())->dmOrientation = orientation;
        const HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<DEVMODEW*>(mode.data()));
        DOCINFOW info;
        info.lpszDocName = u"Server test";
        info.lpszOutput = output;
        // StartDocW returns a positive job number on success, reduced to 1 here. On failure the
        // negative SP_ERROR keeps the loop and EndDoc from running, and the context is still
        // deleted.
        int result = StartDocW(dc, &info) > 0 ? 1 : SP_ERROR;
        for (int page = 1; page <= pages && result > 0; ++page) {
            StartPage(dc);
            cairo_t* cairo = Win::GetPrinterPageCairo(dc);
            cairo_move_to(cairo, 72, 72);
            cairo_show_text(cairo, ("Page " + std::to_string(page)).c_str());
            EndPage(dc);
        }
        // The whole document is finished here, so a refusal or an abort by the server shows in
        // this result.
        if (result > 0) result = EndDoc(dc);
        DeleteDC(dc);
        return result;
    }

    static PrintScheduler* sServer;
    Testing::TemporaryFolder folder;
};

PrintScheduler* PrintServerTest::sServer = nullptr;

TEST_F(PrintServerTest, TheServersQueuesComeFirstWithTheirPaperAndThePDFPrinterStays) {
    EXPECT_EQ(PrinterNames(), (std::vector<std::u16string>{u"DeskA4", u"DeskGone", u"DeskLetter", u"Orvel PDF"}));
    EXPECT_TRUE(Win::PrintServerAnswered());
    // The server's default is the machine's default printer.
    EXPECT_EQ(Win::ReadProfileValue(u"windows", u"device").value_or(u"").substr(0, 7), u"DeskA4,");

    const struct {
        const char16_t* printer;
        // A4 is 210 by 297 mm, and 210 / 25.4 * 300 gives 2480 dots, 297 mm gives 3508. Letter is
        // 8.5 by 11 inches, so 2550 by 3300.
        SHORT paper;
        int width, height;  // dots at 300 per inch
    } cases[] = {{u"DeskA4", 9, 2480, 3508}, {u"DeskLetter", 1, 2550, 3300}, {u"Orvel PDF", 1, 2550, 3300}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> mode = DriverMode(c.printer);
        ASSERT_FALSE(mode.empty());
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(mode.data())->dmPaperSize, c.paper);
        // No device mode is passed, so the size comes from the printer's own default paper.
        const HDC ic = CreateICW(nullptr, c.printer, nullptr, nullptr);
        EXPECT_EQ(GetDeviceCaps(ic, PHYSICALWIDTH), c.width) << Quarn::ToUTF8(c.printer);
        EXPECT_EQ(GetDeviceCaps(ic, PHYSICALHEIGHT), c.height) << Quarn::ToUTF8(c.printer);
        DeleteDC(ic);
    }
}

// The landscape case expects Letter with its sides exchanged, 792 by 612 points. The three-page
// case shows that all pages arrive in one document, not one job each.
TEST_F(PrintServerTest, ADocumentGoesToTheQueueAsOneJobOnItsPaperAndTurn) {
    const struct {
        const char16_t* printer;
        const char* queue;
        SHORT orientation;
        int pages;
        const char* size;
    } cases[] = {
        {u"DeskLetter", PrintScheduler::kLetterQueue, DMORIENT_LANDSCAPE, 1, "792 x 612 pts (letter)"},
        {u"DeskA4", PrintScheduler::kA4Queue, DMORIENT_PORTRAIT, 3, "595 x 842 pts (A4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        ASSERT_EQ(Print(c.printer, c.orientation, c.pages), 1) << Win::GetLastPrintError();
        const std::string pdf = sServer->Output(c.queue);
        EXPECT_EQ(PdfInfo(pdf, "Pages:"), std::to_string(c.pages));
        EXPECT_EQ(PdfInfo(pdf, "Page size:"), c.size);
        // Looking for the last page's text shows that the pages carry their drawing as text and
        // that the end of the document was not lost.
        EXPECT_NE(CommandOutput("pdftotext '" + pdf + "' -").find("Page " + std::to_string(c.pages)),
                  std::string::npos);
        // For a printer queue this gives the queue's name, not a path.
        EXPECT_EQ(Win::GetLastPrintedFile(), c.queue);
    }
    // Into a file, a queue's document is the PDF itself, and no job.
    const std::string file = folder.Append("into.pdf");
    ASSERT_EQ(Print(u"DeskLetter", DMORIENT_PORTRAIT, 2, Quarn::unistring::FromUTF8(file).c_str()), 1);
    EXPECT_EQ(PdfInfo(file, "Pages:"), "2");
}

TEST_F(PrintServerTest, AJobTheServerRefusesOrAbortsIsAPrintErrorWithItsReason) {
    ASSERT_TRUE(sServer->Reject(PrintScheduler::kLetterQueue));
    // Clears the error code, so that the one read after printing comes from this job.
    SetLastError(0);
    EXPECT_EQ(Print(u"DeskLetter", DMORIENT_PORTRAIT, 1), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    EXPECT_NE(Win::GetLastPrintError().find("refused"), std::string::npos) << Win::GetLastPrintError();
    // The queue belongs to the whole suite and must take jobs again for the other tests.
    ASSERT_TRUE(sServer->Accept(PrintScheduler::kLetterQueue));

    // The queue's file cannot be written: the server stops or aborts the job.
    EXPECT_EQ(Print(u"DeskGone", DMORIENT_PORTRAIT, 1), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    const std::string why = Win::GetLastPrintError();
    // The server may word the outcome either way, so both words are accepted.
    EXPECT_TRUE(why.find("stopped") != std::string::npos || why.find("aborted") != std::string::npos) << why;
}

// A server that takes the connection and never answers.
class SilentServer {
public:
    explicit SilentServer(const std::string& path) : mPath(path) {
        mSocket = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // Nothing ever calls accept: the system completes up to the backlog's connections by
        // itself, so a client connects and then waits for a reply that does not come.
        listen(mSocket, 4);
    }
    ~SilentServer() {
        close(mSocket);
        // Closing a local socket leaves its name in the folder, so it is removed separately.
        unlink(mPath.c_str());
    }

private:
    std::string mPath;
    int mSocket{-1};
};

// Stands outside the fixture because it needs no cupsd, and so it also runs where the other tests
// are skipped.
TEST(PrintServerSilence, AServerThatDoesNotAnswerLeavesThePDFPrinterAlone) {
    Testing::TemporaryFolder folder;
    Win::RegistryStore::Get().SetFolder(folder.GetPath());
    // Declared after the folder and therefore destroyed before it, while the socket's path still
    // exists.
    const SilentServer silent(folder.Append("silent.sock"));
    cupsSetServer(folder.Append("silent.sock").c_str());
    // The server was changed just above; the reset makes the next listing ask the silent one.
    Win::ResetPrinters();
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count));
    // Must hold before the first record is read from the buffer below.
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_4W*>(buffer.data())->pPrinterName), u"Orvel PDF");
    EXPECT_FALSE(Win::PrintServerAnswered());
    // Goes back to the default server, so that later tests in this process do not ask the silent
    // one.
    cupsSetServer(nullptr);
    Win::ResetPrinters();
    Win::RegistryStore::Get().SetFolder("");
}

} // namespace
