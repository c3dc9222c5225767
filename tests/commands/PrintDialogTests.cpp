// The print dialog and the print setup dialog of a file, answered as the user
// answers them: what they store in the file's print settings, page format and
// print type, and what they leave alone when cancelled or refused.
#include "EntryFixture.h"
#include "print/PrintScheduler.h"

#include "app/OVAppFileUser.h"
#include "commands/DocWindowCommands.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "platkit/XRegistry.h"
#include "platkit/XSound.h"
#include "print/PageFormat.h"
#include "print/PrintDialogs.h"
#include "print/PrintMode.h"
#include "print/PrintSettings.h"
#include "scripting/ScriptRuntime.h"
#include "win/AfxWin.h"
#include "win/WinPrint.h"

#include "basekit/SwapStream.h"

#include <cstring>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Testing::Answer;

class PrintDialogTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
    }
    OVAppFileUser& File() const { return *dynamic_cast<OVAppFileUser*>(&Window()->GetFileUser()); }
    PrintSettings& Settings() const { return File().GetPrintSettings(); }
};

TEST_F(PrintDialogTest, TheDialogStoresWhatToPrintTheFirstPageNumberAndTheCopiesAsAnswered) {
    struct Case {
        const char* what;
        int16_t storedType;
        Answer answer;
        bool confirmed;
        int16_t type;
        int16_t offset;
        std::function<void(PrintSettings&)> check;
    };
    // Applies the texts first and then the numbers, each in the order given. The order counts
    // where one item is set twice: {1137, 1} followed by {1137, 2} chooses the current record and
    // then goes back to the blank one.
    const auto items = [](std::vector<std::pair<int, Quarn::unistring>> texts,
                          std::vector<std::pair<int, int>> numbers, int button = 1) {
        Answer answer = Answer::Button(button);
        for (const auto& [item, text] : texts) answer.SetItem(item, text);
        for (const auto& [item, number] : numbers) answer.SetItem(item, int64_t(number));
        return answer;
    };
    // How the stored numbers come about, by example: a blank record in style 2 is type 5 and in
    // style 3 type 6, the current record is type 2. The offset is the first page less 1, so page 5
    // gives 4, page 1 gives 0, and an empty field counts as 0 and gives -1.
    const Case cases[] = {
        // A blank record in style 2 opens as it was stored.
        {"blank, style 2 kept", 5, items({}, {}), true, 5, 0, nullptr},
        {"to the current record", 5, items({}, {{1137, 1}}), true, 2, 0, nullptr},
        // Back to the blank record: the last style chosen shows again.
        {"current, then blank again", 5, items({}, {{1137, 1}, {1137, 2}}), true, 5, 0, nullptr},
        {"blank in style 3", 1, items({}, {{1137, 2}, {1138, 3}}), true, 6, 0, nullptr},
        {"first page 1", 1, items({{1155, u"1"}}, {}), true, 1, 0, nullptr},
        {"first page 5", 1, items({{1155, u"5"}}, {}), true, 1, 4, nullptr},
        {"first page empty", 1, items({{1155, u""}}, {}), true, 1, -1, nullptr},
        // The printing-all settings open on All with the pages 1 to 1.
        {"pages as opened", 1, items({}, {{1058, 1}}), true, 1, 0,
         [](PrintSettings& s) {
             EXPECT_FALSE(s.GetPrintAllPages());
             EXPECT_EQ(s.GetFirstPage(), 1);
             EXPECT_EQ(s.GetLastPage(), 1);
         }},
        // The PDF printer does not collate: the program makes the copies.
        {"3 collated copies", 1, items({{1154, u"3"}}, {{1041, 1}}), true, 1, 0,
         [](PrintSettings& s) {
             ASSERT_NE(s.GetPrintMode(), nullptr);
             EXPECT_EQ(s.GetPrintMode()->GetCollate(), 1);
             EXPECT_EQ(s.GetPrintMode()->GetCopies(), 3);
             EXPECT_EQ(s.applicationCopies, 1);
         }},
        // A number the stored 16 bits cannot hold, or no number: the dialog
        // stays open and in the end nothing is stored.
        {"first page 70000", 1, items({{1155, u"70000"}}, {}), false, 1, 0, nullptr},
        {"first page not a number", 1, items({{1155, u"five"}}, {}), false, 1, 0, nullptr},
        {"cancelled", 5, items({{1155, u"9"}}, {{1137, 0}}, 2), false, 5, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one file, so type, offset and the all-pages setting are put back first.
        // Otherwise the 4 stored by first page 5 would still be there for a later case that
        // expects 0.
        File().SetPrintType(c.storedType);
        Settings().SetPageNumberingOffset(0);
        Settings().SetPrintAllPages(true);
        Testing::ScriptedUser::Queue(c.answer);
        const int beeps = XSound::GetBeepCount();
        EXPECT_EQ(RunDocumentPrintDialog(*Window()), c.confirmed);
        EXPECT_EQ(File().GetPrintType(), c.type);
        EXPECT_EQ(Settings().GetPageNumberingOffset(), c.offset);
        // Refused input must beep; a cancelled dialog, button 2, is not held to that. More than
        // before is enough, as the number of beeps is left open.
        if (!c.confirmed && c.answer.button == 1) { EXPECT_GT(XSound::GetBeepCount(), beeps); }
        if (c.check) c.check(Settings());
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    }
}

TEST_F(PrintDialogTest, CancelAndEscapeChangeNothingAndDropTheEscapesStillWaiting) {
    const HWND main = AfxGetMainWnd()->GetSafeHwnd();
    for (const int button : {2, 2}) {
        Settings().SetNumberOfCopies(2);
        const Quarn::unistring printer = Settings().printerName;
        ::PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
        // The answer asks for 7 copies and then cancels, so the 2 set above would turn into 7 if
        // the dialog stored its fields too early.
        Testing::ScriptedUser::Queue(Answer::Button(button).SetItem(1154, u"7"));
        EXPECT_FALSE(RunDocumentPrintDialog(*Window()));
        EXPECT_EQ(Settings().GetNumberOfCopies(), 2);
        EXPECT_EQ(Settings().printerName, printer);
        MSG message{};
        // Looks for key presses without removing them. The Escape posted before the dialog must be
        // gone, or it would go on to whatever reads the message queue next.
        EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    }
}

TEST_F(PrintDialogTest, WithoutAnAnsweringServerBothDialogsSayOnlyThePDFPrinterIsOffered) {
    // A print server that is not there.
    cupsSetServer("/nonexistent/cups.sock");
    // The printer list is dropped after the server is changed, so that the next look at the
    // printers asks the new address; the ASSERT after it confirms that nobody answered there.
    Win::ResetPrinters();
    ASSERT_FALSE(Win::PrintServerAnswered());
    Testing::ScriptedUser::Queue(Answer::Button(2));
    EXPECT_FALSE(RunDocumentPrintDialog(*Window()));
    Testing::ScriptedUser::Queue(Answer::Button(2));
    EXPECT_EQ(DoPrintSetupCommand(Window()).GetError(), Quarn::DBError::kUserCancel);
    const auto& shown = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(shown.size(), 2u);
    for (const Testing::TranscriptEntry& entry : shown)
        EXPECT_EQ(entry.shown.text, u"No print server answered: only Orvel PDF is offered.");
    cupsSetServer(nullptr);
    Win::ResetPrinters();
}

TEST_F(PrintDialogTest, TheScaleCheckGivesTheSamePaperForAnyScale) {
    // Letter on the PDF printer, measured at 100 %, at 50 % and at a scale
    // of 0 (which counts as 100 %).
    for (const SHORT scale : {100, 50, 0}) {
        SCOPED_TRACE(scale);
        PrintDlgData data;
        data.Init();
        // The names Init made go before the printer's own take their place.
        data.Release();
        data.hDevNames = BuildDevNamesForPrinter(u"Orvel PDF");
        ASSERT_NE(data.hDevNames, nullptr);
        HANDLE printer{nullptr};
        ASSERT_TRUE(OpenPrinterW(u"Orvel PDF", &printer, nullptr));
        // Without buffers and with mode 0 this call returns the size needed. A printer's DEVMODE
        // can carry driver data behind the structure, so sizeof would not do; the second call then
        // fills the block.
        const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
        data.hDevMode = GlobalAlloc(GHND, size_t(size));
        auto* mode = static_cast<DEVMODEW*>(GlobalLock(data.hDevMode));
        DocumentPropertiesW(nullptr, printer, nullptr, mode, nullptr, DM_OUT_BUFFER);
        ClosePrinter(printer);
        // Set after the defaults are filled in and before the information context is made from
        // them, so that the context is created with the scale under test.
        mode->dmScale = scale;
        data.hDC = CreateICW(nullptr, u"Orvel PDF", nullptr, mode);
        GlobalUnlock(data.hDevMode);
        const DeviceGeometry geometry = data.MeasureDialogPrinter();
        // Letter in points: 8.5 × 72 = 612 and 11 × 72 = 792. A measurement that let the scale
        // through would differ at 50 %.
        EXPECT_EQ(double(geometry.paperRect.width), 612);
        EXPECT_EQ(double(geometry.paperRect.height), 792);
    }
}

class PrintSetupTest : public PrintDialogTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the program is started, and the test body does not
        // run, but GoogleTest still calls TearDown.
        if (!mServer.IsRunning()) GTEST_SKIP() << "no print server of the test's own: " << mServer.WhyNot();
        // Done before the base SetUp starts the program, so that it finds the queues of this
        // test's server.
        Win::ResetPrinters();
        PrintDialogTest::SetUp();
    }
    void TearDown() override {
        PrintDialogTest::TearDown();
        // mServer lives until the fixture is destroyed, after TearDown, so its queues have to be
        // forgotten here before a later test asks for printers.
        Win::ResetPrinters();
    }
    PrintScheduler mServer;
};

TEST_F(PrintSetupTest, TheSetupStoresTheChosenQueuesPaperAndTurnAndCancelLeavesEverything) {
    PageFormat& format = File().GetPageFormat();
    // The printers as the dialog lists them: DeskA4 (the default), DeskGone,
    // DeskLetter, Orvel PDF.
    struct Case {
        const char* what;
        Answer answer;
        int orientation;
        double width, height;
    };
    // Item 1136 is the place in the printer list counted from 0: 2 is DeskLetter, 0 is DeskA4.
    // Turned, Letter's 612 × 792 becomes 792 × 612. A4 is about 595.28 × 841.89 points, hence the
    // tolerance of 0.5 below. The A4 case has to stay last, as the checks after the loop expect
    // DeskA4 and orientation 0.
    const Case cases[] = {
        // The sheet as the device turns it, as the page format holds it.
        {"landscape Letter", Answer::Button(1).SetItem(1136, int64_t(2)).SetItem(1057, int64_t(1)), 2, 792, 612},
        {"A4 of the queue", Answer::Button(1).SetItem(1136, int64_t(0)).SetItem(1057, int64_t(0)), 0, 595, 842},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::ScriptedUser::Queue(c.answer);
        EXPECT_FALSE(DoPrintSetupCommand(Window()).IsError());
        EXPECT_EQ(format.GetPageOrientation(), c.orientation);
        EXPECT_NEAR(double(format.GetUnadjustedPaperRect().width), c.width, 0.5);
        EXPECT_NEAR(double(format.GetUnadjustedPaperRect().height), c.height, 0.5);
        // The queue's own margins: none.
        EXPECT_EQ(double(format.GetUnadjustedPaperRect().x), 0);
        EXPECT_EQ(double(format.GetUnadjustedPaperRect().y), 0);
    }
    // Cancel: page format, remembered printer and current printer as they were.
    std::array<char16_t, CurrentPrinter::kBufferLength> device{}, driver{};
    ASSERT_TRUE(CurrentPrinter().GetDeviceAndDriver(device.data(), driver.data()));
    EXPECT_EQ(std::u16string(device.data()), u"DeskA4");
    // A copy, because format refers to the file's own page format and would follow a change.
    const Quarn::CoordRect paper = format.GetUnadjustedPaperRect();
    Testing::ScriptedUser::Queue(Answer::Button(2).SetItem(1136, int64_t(2)).SetItem(1057, int64_t(1)));
    EXPECT_EQ(DoPrintSetupCommand(Window()).GetError(), Quarn::DBError::kUserCancel);
    EXPECT_EQ(format.GetUnadjustedPaperRect(), paper);
    EXPECT_EQ(format.GetPageOrientation(), 0);
    ASSERT_TRUE(CurrentPrinter().GetDeviceAndDriver(device.data(), driver.data()));
    EXPECT_EQ(std::u16string(device.data()), u"DeskA4");

    // A script step without dialogs shows nothing and reports OK unchanged.
    ScriptRuntime* runtime = GetScriptRuntime();
    runtime->SetRunning(true);
    runtime->SetCurrentStep(1, StepFlags::kNoDialog);
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    EXPECT_FALSE(DoPrintSetupCommand(Window()).IsError());
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown);
    EXPECT_EQ(format.GetUnadjustedPaperRect(), paper);
    runtime->SetRunning(false);
    // The runtime is shared with whatever runs next; a step left with kNoDialog would keep later
    // dialogs from showing.
    runtime->SetCurrentStep(0, 0);
}

TEST_F(PrintSetupTest, ThePrintDialogsChoiceOfAQueueSurvivesTheFilesStoredForm) {
    Testing::ScriptedUser::Queue(
        Answer::Button(1).SetItem(1139, int64_t(2)).SetItem(1137, int64_t(1)).SetItem(1155, u"5"));
    ASSERT_TRUE(RunDocumentPrintDialog(*Window()));
    std::ostringstream out;
    Quarn::SwapOStream stream(out);
    Settings().Write(stream);
    ASSERT_FALSE(out.fail());
    std::istringstream in(out.str());
    Quarn::SwapIStream read(in);
    // Read from a copy of the bytes written, so offset 4 (first page 5 less 1) and DeskLetter
    // (place 2 in the list) can have come through the stored form alone.
    PrintSettings back(read);
    EXPECT_EQ(back.GetPageNumberingOffset(), 4);
    EXPECT_EQ(back.printerName, u"DeskLetter");
}

} // namespace
