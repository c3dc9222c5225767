// Print jobs over a window of the sample with 60 contacts on its list layout,
// printed by the PDF printer into files that poppler's tools read back.
#include "ContactsFile.h"
#include "main/CommandOutput.h"
#include "DocWindowFixture.h"

#include "app/OVAppFileUser.h"
#include "basekit/UniversalPath.h"
#include "commands/CommandController.h"
#include "commands/DocWindowCommands.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "basekit/SwapStream.h"
#include "scripting/ScriptRuntime.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/DSDocPrintable.h"
#include "print/PageEntry.h"
#include "print/PageFormat.h"
#include "print/PrintSettings.h"
#include "print/ProDocPrintJob.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// A line of pdfinfo's account ("Pages", "Page size").
std::string Info(const std::string& pdf, const std::string& key) {
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find(key + ":");
    if (at == std::string::npos) return {};
    const size_t begin = info.find_first_not_of(' ', at + key.size() + 1);
    return info.substr(begin, info.find('\n', begin) - begin);
}

std::string PageText(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    return CommandOutput("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
}

/// Reports what the window and the print machinery look like while the
/// operation asks for pages, and may cancel the job at a page.
class WatchedPrintable : public IPrintable {
public:
    WatchedPrintable(IPrintable* inner, std::function<void(int32_t)> onPage) : mInner(inner), mOnPage(std::move(onPage)) {}
    ~WatchedPrintable() override { delete mInner; }
    bool PrintPage(XViewPrintOperationCommon& operation, IGraphics& graphics, int32_t page,
                   const Quarn::CoordRect& rect, const XPrintTransform& transform) override {
        const bool drawn = mInner->PrintPage(operation, graphics, page, rect, transform);
        mOnPage(page);
        return drawn;
    }
    int32_t CountPages(const IPrintInfo* info, IGraphics* graphics, bool& ok) override {
        mOnPage(0);
        return mInner->CountPages(info, graphics, ok);
    }

private:
    IPrintable* mInner;
    std::function<void(int32_t)> mOnPage;
};

class WatchedJob : public ProDocPrintJobWin32 {
public:
    WatchedJob(Quarn::OVWindowModel& window, bool progress, std::function<void(int32_t)> onPage)
        : ProDocPrintJobWin32(window, progress), mOnPage(std::move(onPage)) {}
    IPrintable* CreatePrintable() override {
        return new WatchedPrintable(ProDocPrintJobWin32::CreatePrintable(), mOnPage);
    }

private:
    std::function<void(int32_t)> mOnPage;
};

class PrintJobTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        path = CopyOfSample("Printed Contacts.ovp12");
        std::string error;
        ASSERT_TRUE(ContactsFile::Fill(path, 60, error)) << error;
        Quarn::DBError opened;
        window = dynamic_cast<OVDocWindow*>(mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), opened,
                                                                   {}, {}, false, false, false));
        ASSERT_NE(window, nullptr);
        Quarn::KTSerialKey<9> key;
        ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contact List", key));
        ASSERT_FALSE(window->GotoLayout(key).IsError());
        file = dynamic_cast<OVAppFileUser*>(&window->GetFileUser());
        ASSERT_NE(file, nullptr);
        // The sample prints on Letter turned; these pages are measured on
        // Letter upright, the page without a printer's settings.
        PageFormat& format = file->GetPageFormat();
        format.SetPageOrientation(Quarn::PageFormatCommon::kPortrait);
        format.SetUnadjustedPaperRect({Quarn::Coord(-36), Quarn::Coord(-36), Quarn::Coord(612), Quarn::Coord(792)});
        format.SetPrintableDimensions({Quarn::Coord(540), Quarn::Coord(720)});
    }
    /// Prints into a file of the folder; its path, empty when nothing printed.
    std::string PrintToFile(const std::string& name) {
        file->GetPrintSettings().SetPrintToFile(true);
        const std::string pdf = output.Append(name);
        SetPrintToFilePath(pdf);
        std::string printed;
        if (!PrintDocument(*window, false, &printed)) return {};
        EXPECT_EQ(printed, pdf);
        return pdf;
    }
    /// The last names of the bodies the arranger put on a page.
    std::vector<std::string> NamesOnPage(int64_t page) {
        std::vector<std::string> names;
        Quarn::KTPosition entries;
        if (!window->GetPreviewController().FindPageEntries(page, entries)) return names;
        const Quarn::OVLayout* layout = window->GetLayout();
        for (uint16_t index = 1;; ++index) {
            std::vector<uint8_t> bytes;
            if (entries.Get(Quarn::KTInt16Key(index), bytes) == 0) break;
            PageEntry entry;
            EXPECT_TRUE(entry.FromBytes(bytes.data(), bytes.size()));
            if (layout->GetPartList().GetPart(entry.partIndex)->GetType() == Quarn::LayoutPart::kBodyPart)
                names.push_back(ContactsFile::LastNameOf(entry.rowOffset));
        }
        return names;
    }

    /// Runs a script of one Print step that prints without dialog with these
    /// options of its own.
    void RunPrintStep(const Quarn::ScriptStepOptions& options) {
        Quarn::OVScript script(file->GetScriptCatalog());
        ++scripts;
        ASSERT_FALSE(script.Create(u"Print With Options " + Quarn::unistring::FromUTF8(std::to_string(scripts))).IsError());
        Quarn::ScriptStep step(43);
        step.SetFlags(StepFlags::kOwnOptions | StepFlags::kNoDialog);
        script.AddStep(step, {}, options);
        ASSERT_FALSE(script.Commit().IsError());
        ASSERT_NE(GetScriptRuntime(), nullptr);
        GetScriptRuntime()->CallScript(window, *file, script.GetKey(), Quarn::DBData());
    }
    /// The stored form of settings that print into a file, all pages or from
    /// `first` to `last`, with page numbers from offset + 1.
    static std::vector<uint8_t> StoredSettings(uint16_t first, uint16_t last, int16_t offset) {
        PrintSettings settings;
        settings.SetPrintToFile(true);
        settings.SetPrintAllPages(first == 0);
        if (first != 0) {
            settings.SetFirstPage(first);
            settings.SetLastPage(last);
        }
        settings.SetPageNumberingOffset(offset);
        std::ostringstream out;
        Quarn::SwapOStream stream(out);
        settings.Write(stream);
        const std::string bytes = out.str();
        return {bytes.begin(), bytes.end()};
    }
    /// The print type as the main file holds it; 0 when none was written.
    int16_t StoredPrintType() {
        int16_t type = 0;
        file->GetMainFile()->GetRootPosition().GetSwapped(
            Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KType), type);
        return type;
    }

    int scripts{0};
    std::string path;
    OVDocWindow* window{nullptr};
    OVAppFileUser* file{nullptr};
    Testing::TemporaryFolder output;
};

TEST_F(PrintJobTest, ThePrintedPagesAreTheArrangedPagesOnThePaperOfThePageFormat) {
    const struct {
        const char* name;
        int orientation;
        const char* size;
    } cases[] = {{"portrait", 0, "612 x 792 pts"}, {"landscape", 2, "792 x 612 pts"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file->GetPageFormat().SetPageOrientation(c.orientation);
        const std::string pdf = PrintToFile(std::string(c.name) + ".pdf");
        ASSERT_FALSE(pdf.empty());
        const int64_t pages = window->GetPreviewController().GetStoredPageCount();
        ASSERT_GE(pages, 3);
        EXPECT_EQ(Info(pdf, "Pages"), std::to_string(pages));
        EXPECT_EQ(Info(pdf, "Page size").substr(0, std::string(c.size).size()), c.size);
        const std::string third = PageText(pdf, 3);
        EXPECT_NE(third.find("Last Name"), std::string::npos) << third;
        const std::vector<std::string> names = NamesOnPage(3);
        ASSERT_FALSE(names.empty());
        for (const std::string& name : names)
            EXPECT_NE(third.find(name), std::string::npos) << name;
        EXPECT_EQ(window->GetUserMode(), Quarn::DataEntryView::kBrowseMode);
    }
}

TEST_F(PrintJobTest, CopiesAndARangeGiveThosePagesOnly) {
    PrintSettings& settings = file->GetPrintSettings();
    settings.SetPrintAllPages(false);
    settings.SetFirstPage(2);
    settings.SetLastPage(3);
    settings.SetNumberOfCopies(2);
    const std::string pdf = PrintToFile("range.pdf");
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(Info(pdf, "Pages"), "4");
    const std::vector<std::string> second = NamesOnPage(2), third = NamesOnPage(3);
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(third.empty());
    for (int page : {1, 3}) EXPECT_NE(PageText(pdf, page).find(second.front()), std::string::npos) << page;
    for (int page : {2, 4}) EXPECT_NE(PageText(pdf, page).find(third.front()), std::string::npos) << page;
}

// A page is text in fonts the document embeds once each, and what its rows
// share (a field's box and shadow) is written once and shown on every row:
// each page after the first adds under 10 KB, and its text reads back.
TEST_F(PrintJobTest, EachPrintedPageOfTheListAddsUnderTenKilobytes) {
    PrintSettings& settings = file->GetPrintSettings();
    settings.SetPrintAllPages(false);
    settings.SetFirstPage(1);
    settings.SetLastPage(1);
    const std::string one = PrintToFile("one.pdf");
    settings.SetLastPage(3);
    const std::string three = PrintToFile("three.pdf");
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(three.empty());
    ASSERT_EQ(Info(three, "Pages"), "3");
    const uintmax_t added = (std::filesystem::file_size(three) - std::filesystem::file_size(one)) / 2;
    EXPECT_LT(added, 10u * 1024) << "bytes a page";
    const std::vector<std::string> names = NamesOnPage(3);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
        EXPECT_NE(PageText(three, 3).find(name), std::string::npos) << name;
    // pdffonts names each embedded font; a subset's name follows its tag.
    std::istringstream fonts(::CommandOutput("pdffonts '" + three + "' 2>/dev/null"));
    std::vector<std::string> embedded;
    for (std::string line; std::getline(fonts, line);)
        if (line.size() > 7 && line[6] == '+') embedded.push_back(line.substr(7, line.find(' ') - 7));
    ASSERT_FALSE(embedded.empty());
    std::vector<std::string> once = embedded;
    std::sort(once.begin(), once.end());
    once.erase(std::unique(once.begin(), once.end()), once.end());
    EXPECT_EQ(once.size(), embedded.size());
}

TEST_F(PrintJobTest, APrinterJobPrintsInItsOwnModeWithTheOwnerDisabledAndStopsAfterTheCancelledPage) {
    HWND owner = window->GetPlatformWindow();
    const struct {
        const char* name;
        bool progress;
    } cases[] = {{"without progress", false}, {"with progress", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> pages;
        bool sawPrintMode = false, ownerDisabled = false;
        Quarn::unistring shownPage, shownFile;
        WatchedJob job(*window, c.progress, [&](int32_t page) {
            sawPrintMode = window->GetUserMode() == Quarn::DataEntryView::kPrintMode;
            ownerDisabled = !IsWindowEnabled(owner);
            if (page == 0) return;
            pages.push_back(page);
            // Page 1 done, the progress names the file and that page.
            if (HWND progress = GetFrontClassicDialog(); c.progress && progress && page == 2) {
                shownPage = GetClassicItemText(progress, ProWin32PrintHelper::kPageItem);
                shownFile = GetClassicItemText(progress, ProWin32PrintHelper::kFileNameItem);
            }
            // The user cancels while page 2 prints.
            if (page == 2 && XViewPrintOperationWin32::sCurrentOp) XViewPrintOperationWin32::sCurrentOp->Cancel();
        });
        EXPECT_FALSE(job.ExecutePrintJob());
        EXPECT_EQ(pages, (std::vector<int32_t>{1, 2}));
        EXPECT_TRUE(sawPrintMode);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(shownPage, c.progress ? u"1" : u"");
        EXPECT_EQ(shownFile, c.progress ? u"Printed Contacts.ovp12" : u"");
    }
    EXPECT_EQ(window->GetUserMode(), Quarn::DataEntryView::kBrowseMode);
    ProDocPrintJobPreview preview(*window);
    EXPECT_EQ(window->GetUserMode(), Quarn::DataEntryView::kBrowseMode);
}

// The form (header 60, body 500, footer 40) on pages whose break falls
// through the body's "Customer Since" line: that line (the label and the
// date beside it) waits for the next page, whole, and the lines above it
// print on the first page only.
TEST_F(PrintJobTest, ALineThePageBreakWouldCutPrintsWholeOnTheNextPage) {
    Quarn::KTSerialKey<9> form;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contacts", form));
    ASSERT_FALSE(window->GotoLayout(form).IsError());
    ProDocPrintJobWin32 job(*window, false);
    // 268 points of body a page: the break lies 8 points into the label's
    // line, which starts 260 points down the body.
    constexpr double kPageHeight = 60 + 268 + 40;
    IPrintInfo info;
    info.pageRect = {Quarn::Coord(36), Quarn::Coord(36), Quarn::Coord(720), Quarn::Coord(kPageHeight)};
    info.lastPage = 2;
    DSDocPrintable printable(*window, job, false);
    bool ok = false;
    ASSERT_EQ(printable.CountPages(&info, nullptr, ok), 2);
    ASSERT_TRUE(ok);
    XViewPrintOperationWin32 operation(&printable, nullptr, u"t", u"", u"");
    std::vector<std::vector<std::u16string>> pages;
    for (int32_t page = 1; page <= 2; ++page) {
        RecordingGraphics graphics;
        EXPECT_TRUE(printable.PrintPage(operation, graphics, page,
                                        {Quarn::Coord(0), Quarn::Coord(0), Quarn::Coord(720), Quarn::Coord(kPageHeight)},
                                        {}));
        std::vector<std::u16string>& texts = pages.emplace_back();
        for (const RecordingGraphics::Call& call : graphics.GetCalls())
            if (call.op == RecordingGraphics::Op::Text || call.op == RecordingGraphics::Op::StyledText)
                texts.push_back(call.text);
    }
    const auto count = [](const std::vector<std::u16string>& texts, std::u16string_view text) {
        return std::count(texts.begin(), texts.end(), text);
    };
    EXPECT_EQ(count(pages[0], u"Customer Since"), 0) << "held back from the page it would be cut on";
    EXPECT_EQ(count(pages[1], u"Customer Since"), 1) << "printed whole on the next";
    EXPECT_EQ(count(pages[0], u"Orders"), 1) << "above the break";
    EXPECT_EQ(count(pages[1], u"Orders"), 0) << "not again below it";
}

TEST_F(PrintJobTest, ThePrintableCountsAndDrawsFromTheArrangedEntries) {
    ProDocPrintJobWin32 job(*window, false);
    IPrintInfo info;
    info.pageRect = {Quarn::Coord(36), Quarn::Coord(36), Quarn::Coord(540), Quarn::Coord(720)};

    // A range ending at page 3 arranges to it and leaves the controller's wish alone.
    DSDocPreviewControllerBase& controller = window->GetPreviewController();
    const int64_t wanted = controller.GetLastPage();
    info.lastPage = 3;
    DSDocPrintable ranged(*window, job, false);
    bool ok = false;
    EXPECT_EQ(ranged.CountPages(&info, nullptr, ok), 3);
    EXPECT_TRUE(ok);
    EXPECT_EQ(controller.GetLastPage(), wanted);
    EXPECT_EQ(job.GetGraphicsUseCount(), 0);

    // Page numbers count from the settings' offset.
    file->GetPrintSettings().SetPageNumberingOffset(4);
    XViewPrintOperationWin32 operation(&ranged, nullptr, u"t", u"", u"");
    RasterGraphics graphics(612, 792);
    EXPECT_TRUE(ranged.PrintPage(operation, graphics, 1, {Quarn::Coord(0), Quarn::Coord(0), Quarn::Coord(540), Quarn::Coord(720)}, {}));
    EXPECT_EQ(window->GetPrintPageCounter(), 5);
    EXPECT_FALSE(file->IsPrintingInProgress());
    EXPECT_EQ(window->GetDrawingGraphics(), nullptr);
    // A file told to stop ends the page after the part at hand, and the job with it.
    file->SetContinuePrinting(false);
    EXPECT_FALSE(ranged.PrintPage(operation, graphics, 2, {Quarn::Coord(0), Quarn::Coord(0), Quarn::Coord(540), Quarn::Coord(720)}, {}));
    file->SetContinuePrinting(true);
    EXPECT_FALSE(file->IsPrintingInProgress());
    EXPECT_FALSE(ranged.PrintPage(operation, graphics, 4, {}, {}));
    EXPECT_FALSE(ranged.PrintPage(operation, graphics, 0, {}, {}));

    // An empty found set counts nothing and draws nothing.
    window->GetRowSet()->SetRows({});
    DSDocPrintable empty(*window, job, false);
    EXPECT_EQ(empty.CountPages(&info, nullptr, ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(empty.PrintPage(operation, graphics, 1, {}, {}));
    EXPECT_FALSE(PrintDocument(*window, false));
}

TEST_F(PrintJobTest, FacingPagesOnPaperApplyTheSmallerMarginOnBothSides) {
    Quarn::OVLayout* layout = window->GetLayout();
    layout->SetLayoutFlags(layout->GetLayoutFlags() | Quarn::OVLayout::kFixedMarginsFlag |
                           Quarn::OVLayout::kMirroredMarginsFlag);
    layout->SetFixedMargins({Quarn::Coord(30), Quarn::Coord(20), Quarn::Coord(60), Quarn::Coord(20)});
    ProDocPrintJobWin32 job(*window, false);
    IPrintInfo info;
    job.SetUpPrintInfo(info);
    EXPECT_TRUE(info.facingPages);
    EXPECT_EQ(info.marginA.Value(), 30);
    EXPECT_EQ(info.marginC.Value(), 30);
    EXPECT_EQ(info.marginB.Value(), 30);
    EXPECT_EQ(info.marginD.Value(), 60);
    EXPECT_EQ(info.firstPage, 0);
    EXPECT_EQ(info.lastPage, 0);
}

// File/Print... into a folder that is not there: nothing is written, the
// alert names the file and why, and the command fails with that error.
TEST_F(PrintJobTest, PrintingIntoAMissingFolderFailsWithItsAlertAndWritesNothing) {
    const std::string pdf = output.Append("missing/list.pdf");
    auto queuePrintToFile = [&pdf] {
        Testing::Answer dialog = Testing::Answer::Button(1);
        dialog.SetItem(1040, int64_t{1});
        Testing::ScriptedUser::Queue(dialog);
        Testing::ScriptedUser::Queue(Testing::Answer::Path(pdf));
    };
    Testing::ScriptedUser::Reset();
    queuePrintToFile();
    const Quarn::DBError error = DoPrintCommand(window, 49160);
    EXPECT_EQ(error.GetError(), 3438);
    EXPECT_EQ(error.GetFileName(), u"list.pdf");

    Testing::ScriptedUser::Reset();
    queuePrintToFile();
    (void)ExecuteCommand(window, 49160, 1);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_FALSE(transcript.empty());
    EXPECT_EQ(transcript.back().shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(transcript.back().shown.text,
              u"The file \"list.pdf\" could not be written (its folder does not exist).");
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(output.Append("missing")));
    EXPECT_TRUE(std::filesystem::is_empty(output.GetPath()));
}

TEST_F(PrintJobTest, ASettingsPrinterThatIsNotInstalledPrintsOnTheCurrentPrinter) {
    file->GetPrintSettings().printerName = u"Gone Printer";
    EXPECT_FALSE(PrintToFile("fallback.pdf").empty());
}

// A Print step with options of its own prints with them: the file's print
// settings and print type take them, a changed print type is written with
// the file's state (an unchanged one is not) and read again when the file
// opens; settings that cannot be read print nothing and change nothing.
TEST_F(PrintJobTest, APrintStepsOwnOptionsPrintAndAChangedPrintTypeStaysWithTheFile) {
    Quarn::ScriptStepOptions options;
    options.printSettings = StoredSettings(2, 3, 10);
    options.printType = 1;
    std::string pdf = output.Append("range.pdf");
    SetPrintToFilePath(pdf);
    RunPrintStep(options);
    EXPECT_EQ(Info(pdf, "Pages"), "2");
    const PrintSettings& settings = file->GetPrintSettings();
    EXPECT_FALSE(settings.GetPrintAllPages());
    EXPECT_EQ(settings.GetFirstPage(), 2);
    EXPECT_EQ(settings.GetLastPage(), 3);
    EXPECT_EQ(settings.GetPageNumberingOffset(), 10);
    EXPECT_TRUE(settings.IsModified());
    ASSERT_FALSE(file->SaveState().IsError());
    EXPECT_EQ(StoredPrintType(), 0) << "an unchanged print type is not written";

    // The current record only: one page with that record's name.
    options.printSettings = StoredSettings(0, 0, 0);
    options.printType = 2;
    pdf = output.Append("current.pdf");
    SetPrintToFilePath(pdf);
    RunPrintStep(options);
    EXPECT_EQ(Info(pdf, "Pages"), "1");
    const std::vector<std::string> names = NamesOnPage(1);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(PageText(pdf, 1).find(names[0]), std::string::npos);
    EXPECT_EQ(file->GetPrintType(), 2);
    ASSERT_FALSE(file->SaveState().IsError());
    EXPECT_EQ(StoredPrintType(), 2);

    // Unreadable settings: nothing printed, the file's settings as they were.
    options.printSettings = {0xFF, 0x00, 0x13};
    options.printType = 1;
    pdf = output.Append("damaged.pdf");
    SetPrintToFilePath(pdf);
    RunPrintStep(options);
    EXPECT_EQ(GetScriptRuntime()->GetLastError(), 5);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(file->GetPrintSettings().GetPrintAllPages());
    EXPECT_EQ(file->GetPrintType(), 2);

    ASSERT_FALSE(window->CloseWindow().IsError());
    Quarn::DBError opened;
    auto* reopened = dynamic_cast<OVDocWindow*>(mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path),
                                                                        opened, {}, {}, false, false, false));
    ASSERT_NE(reopened, nullptr);
    auto* reopenedFile = dynamic_cast<OVAppFileUser*>(&reopened->GetFileUser());
    ASSERT_NE(reopenedFile, nullptr);
    EXPECT_EQ(reopenedFile->GetPrintType(), 2);
    EXPECT_TRUE(reopenedFile->GetPrintSettings().GetPrintAllPages());
    window = reopened;
}

} // namespace
