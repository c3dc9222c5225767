// The program's dialogs answered by a person on the desktop: found on the
// screen, filled with the keyboard, and what the program did with the answer
// read back from the file.

#include "DesktopFixture.h"

#include "../exchange/WorkbookReader.h"

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ui/dialogs/DialogControls.h"
#include "viewkit/IImage.h"
#include "viewkit/PictureCodecs.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace desktop_test;

// A point of the validation alert's Revert Field button (the right one of its
// row of two), from the alert's bottom right corner.
constexpr int kRevertFieldFromRight = 150;
constexpr int kAlertButtonFromBottom = 24;

// The program's resource module, as the program beside the tests has it.
std::shared_ptr<const Quarn::ResourceModule> LoadedModule() {
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    std::shared_ptr<const Quarn::ResourceModule> module;
    if (!bin || Quarn::ResourceModule::Load(
                    Quarn::UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"), module)
                    .IsError())
        return nullptr;
    return module;
}

// The module's picture of that number as straight ARGB; empty without one.
std::vector<uint32_t> ModulePicture(const Quarn::ResourceModule& module, uint32_t id, int& width, int& height) {
    const std::string* data = module.Find(Quarn::ResourceModule::Kind::kImage, 0, id);
    const IImage::Ptr image =
        data ? PictureCodecs::Decode(std::span(reinterpret_cast<const uint8_t*>(data->data()), data->size())) : nullptr;
    if (!image) return {};
    width = image->GetWidth();
    height = image->GetHeight();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Only its opaque pixels are compared: those are the same premultiplied or not.
            const uint32_t p = image->GetPixel(x, y);
            pixels.push_back(p >> 24 == 0xFF ? p : 0);
        }
    return pixels;
}

// Whether the picture's opaque pixels stand whole somewhere in the rectangle of the screen.
bool ShowsPicture(const ScreenPicture& screen, int left, int top, int right, int bottom,
                  const std::vector<uint32_t>& pixels, int width, int height) {
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 4) return false;
        return true;
    };
    size_t opaque = 0;
    for (uint32_t p : pixels) opaque += p >> 24 == 0xFF ? 1 : 0;
    if (opaque == 0) return false;
    for (int y = std::max(top, 0); y + height <= std::min(bottom, screen.height); ++y)
        for (int x = std::max(left, 0); x + width <= std::min(right, screen.width); ++x) {
            bool all = true;
            for (int py = 0; py < height && all; ++py)
                for (int px = 0; px < width && all; ++px) {
                    const uint32_t p = pixels[size_t(py * width + px)];
                    if (p >> 24 == 0xFF && !near(p, screen.At(x + px, y + py))) all = false;
                }
            if (all) return true;
        }
    return false;
}

// The protected copy of the sample asks who opens it: a wrong password is
// refused with the reason and the login asked again; the right one opens the
// file. The passwords typed show nowhere in what the program wrote.
TEST_F(DesktopFront, TheLoginRefusesAWrongPasswordAndOpensWithTheRightOne) {
    fs::copy_file(OV_TEST_PROTECTED_SAMPLE_FILE, mSolution, fs::copy_options::overwrite_existing);
    LaunchProgram();
    Box login = WaitForDialog();
    ASSERT_NE(login.window, 0u) << "the login never showed; the program wrote:\n" << Output() << Errors();
    // The account name has the keyboard; the password is next.
    KeysTo(login.window, "ctrl+a");
    Tool("xdotool type --delay 30 Admin");
    KeysTo(login.window, "Tab");
    Tool("xdotool type --delay 30 inkpot");
    KeysTo(login.window, "Return");
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<Box> shown = ShownDialogs();
        return shown.size() == 1 && shown.front().window != login.window;
    })) << "no refusal came after the wrong password";
    const Box refusal = ShownDialogs().front();
    KeysTo(refusal.window, "Return");

    // The refusal goes before the login comes back.
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<Box> shown = ShownDialogs();
        return shown.size() == 1 && shown.front().window != refusal.window;
    })) << "the login was not asked again";
    login = ShownDialogs().front();
    // The account name is kept: the keyboard is in the password.
    KeysTo(login.window, "ctrl+a");
    Tool("xdotool type --delay 30 inkwell");
    KeysTo(login.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "the login stayed";
    ASSERT_TRUE(WaitForMainWindow());
    EXPECT_TRUE(WaitFor([&] {
        return Screen().Darkest(kLastNameBox[0], kLastNameBox[1], kLastNameBox[2], kLastNameBox[3]) < 100;
    })) << "the file's form never showed";
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    for (const std::string& written : {Output(), Errors()}) {
        EXPECT_EQ(written.find("inkpot"), std::string::npos) << written;
        EXPECT_EQ(written.find("inkwell"), std::string::npos) << written;
    }
    EXPECT_EQ(Errors().find("cancelled unseen"), std::string::npos) << Errors();
}

// Sort Records from the menu bar: Last Name picked in the field list by
// typing its first letters, Descending order chosen and Move pressed, then
// Return in the sort order's list, whose default is Sort once a field is moved.
// The record shown stays Ada Quillfeather's; the next one is then the next
// last name down (Ulla Penhallow, the 21st record), not the second record made:
// what is typed into its First Name lands there.
TEST_F(DesktopFront, SortRecordsWithLastNameDescendingOrdersTheRecordsByIt) {
    constexpr int kSortRecordsY = 467; // its item in the Records menu
    StartProgram();
    ASSERT_NE(OpenMenu(kRecordsMenuX).window, 0u) << "the Records menu never opened";
    Settle();
    ClickAt(kNewRecordX, kSortRecordsY);
    const Box sort = WaitForDialog();
    ASSERT_NE(sort.window, 0u) << "Sort Records never showed; the program wrote:\n" << Errors();
    // Where the layout puts the items, from the dialog's corner.
    ClickAt(sort.x + 40, sort.y + 74); // a row of the field list, for the keyboard
    Tool("xdotool type --delay 60 Last");
    Settle();
    ClickAt(sort.x + 40, sort.y + 94);  // the row found, closing the search
    ClickAt(sort.x + 90, sort.y + 250); // Descending order
    Settle();
    ClickAt(sort.x + 52, sort.y + 198); // Move
    Settle();
    // Return on a focused push button presses that button: the keyboard goes
    // to the sort order's list first, where Return is the default button's.
    ClickAt(sort.x + 40, sort.y + 126);
    Settle();
    KeysTo(sort.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Sort Records stayed";
    Settle();
    MarkTheNextRecordAndClose();
    EXPECT_EQ(ContactText(mSolution, u"First Name", 21).ToUTF8(), "SortedUlla");
    EXPECT_EQ(ContactText(mSolution, u"First Name", 2).ToUTF8(), "Bram");
}

// Sort Records grows by its grip: the lists take the room and the buttons
// follow the bottom-right corner, so that Sort is pressed where the corner
// took it. Opened again, the dialog comes back at the size it was left at.
TEST_F(DesktopFront, SortRecordsGrownByItsGripKeepsItsButtonsInTheCornerAndReopensAtThatSize) {
    constexpr int kSortRecordsY = 467; // its item in the Records menu
    constexpr int kGrowX = 160, kGrowY = 90;
    StartProgram();
    const auto openSort = [&] {
        EXPECT_NE(OpenMenu(kRecordsMenuX).window, 0u) << "the Records menu never opened";
        Settle();
        ClickAt(kNewRecordX, kSortRecordsY);
        return WaitForDialog();
    };
    const Box sort = openSort();
    ASSERT_NE(sort.window, 0u) << "Sort Records never showed; the program wrote:\n" << Errors();
    ClickAt(sort.x + 40, sort.y + 74); // a row of the field list, for the keyboard
    Tool("xdotool type --delay 60 Last");
    Settle();
    ClickAt(sort.x + 40, sort.y + 94);  // the row found
    ClickAt(sort.x + 90, sort.y + 250); // Descending order
    Settle();
    ClickAt(sort.x + 52, sort.y + 198); // Move
    Settle();

    // The grip in the corner, dragged down and to the right.
    const int gripX = sort.x + sort.width - 5, gripY = sort.y + sort.height - 5;
    Tool("xdotool mousemove " + std::to_string(gripX) + " " + std::to_string(gripY) + " mousedown 1");
    for (int step = 1; step <= 4; ++step)
        Tool("xdotool mousemove " + std::to_string(gripX + kGrowX * step / 4) + " " +
             std::to_string(gripY + kGrowY * step / 4));
    Tool("xdotool mouseup 1");
    Box grown;
    ASSERT_TRUE(WaitFor([&] {
        grown = WindowBox(sort.window);
        return grown.width == sort.width + kGrowX && grown.height == sort.height + kGrowY;
    })) << "the dialog is " << grown.width << " by " << grown.height << ", not grown by the drag";
    Settle();
    // Sort, the default, stands in the corner: pressed there, it sorts.
    ClickAt(grown.x + grown.width - 52, grown.y + grown.height - 22);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Sort was not where the corner took it";
    Settle();

    const Box again = openSort();
    ASSERT_NE(again.window, 0u) << "Sort Records did not open again";
    EXPECT_EQ(again.width, grown.width);
    EXPECT_EQ(again.height, grown.height);
    KeysTo(again.window, "Escape");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Sort Records stayed";
    Settle();
    // Sorted by last name, descending: the record after Ada Quillfeather's is Ulla Penhallow's.
    MarkTheNextRecordAndClose();
    EXPECT_EQ(ContactText(mSolution, u"First Name", 21).ToUTF8(), "SortedUlla");
}

// File > Import Records > File...: the file is picked in the desktop's chooser by
// typing its path; a folder typed opens in the chooser, and a missing file is
// refused there first, with the reason.
// The mapping dialog's "Don't import first record" is clicked, so the header
// line stays out; Return takes each dialog on. The one record is added.
TEST_F(DesktopFront, AnImportTakesTheFileChosenInTheChooser) {
    constexpr int kFileMenuX = 19, kImportRecordsX = 80, kImportRecordsY = 239;
    const fs::path source = mFolder / "new contacts.csv";
    std::ofstream(source) << "First Name,Last Name,Company\nUna,Zephyrine,Ashgrove Mills\n";
    StartProgram();
    ASSERT_NE(OpenMenu(kFileMenuX).window, 0u) << "the File menu never opened";
    Settle();
    // Import Records opens its submenu under the pointer; its first item, File..., is chosen by key.
    Tool("xdotool mousemove " + std::to_string(kImportRecordsX) + " " + std::to_string(kImportRecordsY));
    Settle();
    Tool("xdotool key Right");
    Settle();
    Tool("xdotool key Return");
    std::vector<unsigned long> seen;
    const Box chooser = WaitForNewDialog(seen);
    ASSERT_NE(chooser.window, 0u) << "the file chooser never showed; the program wrote:\n" << Errors();
    // The location entry takes the keys only once ctrl+L has reached the
    // chooser; typed sooner, on a loaded machine, they go to the list's own
    // search. What the entry holds already is replaced, not added to.
    const auto typePath = [&](const fs::path& path) {
        KeysTo(chooser.window, "ctrl+l");
        Settle();
        KeysTo(chooser.window, "ctrl+a");
        Tool("xdotool type --delay 20 '" + path.string() + "'");
        Settle();
        KeysTo(chooser.window, "Return");
    };
    // A folder typed is no file to import: the chooser goes into it and
    // stays, nothing else comes up.
    typePath(mFolder);
    Settle();
    ASSERT_EQ(ShownDialogs().size(), 1u) << "a folder was taken as the file, or refused with a dialog";
    // The chooser goes into the folder in the background: on a loaded
    // machine it may do so only after the next path is typed, and clears
    // the entry as it does, so that Return then finds no name. The path is
    // typed again while no refusal has come.
    Box refusal;
    for (int attempt = 0; attempt < 3 && !refusal.window; ++attempt) {
        typePath(mFolder / "missing.csv");
        WaitFor([&] { return ShownDialogs().size() > 1; }, 20s);
        refusal = WaitForNewDialog(seen, 1s);
    }
    ASSERT_NE(refusal.window, 0u) << "a missing file was not refused";
    KeysTo(refusal.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().size() == 1; })) << "the refusal stayed, or took the chooser";
    typePath(source);
    const Box mapping = WaitForNewDialog(seen);
    ASSERT_NE(mapping.window, 0u) << "the mapping dialog never showed";
    ClickAt(mapping.x + 24, mapping.y + 402); // Don't import first record
    Settle();
    KeysTo(mapping.window, "Return");
    for (const char* step : {"Import Options", "the summary"}) {
        const Box next = WaitForNewDialog(seen);
        ASSERT_NE(next.window, 0u) << step << " never showed";
        KeysTo(next.window, "Return");
    }
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "a dialog of the import stayed";
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    EXPECT_EQ(ContactText(mSolution, u"Last Name", 51).ToUTF8(), "Zephyrine");
    EXPECT_EQ(ContactText(mSolution, u"Company", 51).ToUTF8(), "Ashgrove Mills");
    EXPECT_EQ(ContactText(mSolution, u"Last Name", 52).ToUTF8(), "<no record>");
}

// File > Recover...: the damaged-file chooser's Check Consistency... is
// greyed until a file is named. The path typed into the desktop's chooser
// reaches the dialog while the chooser is up, so the button wakes, and
// pressed it checks that file: the check's summary shows over the chooser,
// which stays.
TEST_F(DesktopFront, TheDamagedFileChoosersCheckWakesForTheFileNamedAndChecksIt) {
    constexpr int kFileMenuX = 19, kRecoverX = 80, kRecoverY = 264;
    const fs::path damaged = mFolder / "damaged.ovp12";
    CopyOfSampleAt(damaged);
    {
        // A page in the middle of the file zeroed.
        std::fstream file(damaged, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(std::streamoff(fs::file_size(damaged) / 2 / 4096 * 4096));
        file << std::string(4096, '\0');
    }
    StartProgram();
    std::vector<unsigned long> seen;
    const Box chooser = DialogFromMenu(kFileMenuX, kRecoverX, kRecoverY, seen);
    ASSERT_NE(chooser.window, 0u) << "the file chooser never showed; the program wrote:\n" << Errors();
    // Check Consistency..., below the files at the chooser's bottom left.
    const auto pressCheck = [&] { ClickAt(chooser.x + 53, chooser.y + chooser.height - 70); };
    pressCheck();
    Settle();
    ASSERT_EQ(ShownDialogs().size(), 1u) << "the check ran with no file named";
    KeysTo(chooser.window, "ctrl+l");
    Settle();
    KeysTo(chooser.window, "ctrl+a");
    Tool("xdotool type --delay 20 '" + damaged.string() + "'");
    Settle();
    pressCheck();
    const Box summary = WaitForNewDialog(seen);
    ASSERT_NE(summary.window, 0u) << "the check never ran; the program wrote:\n" << Errors();
    EXPECT_EQ(WindowTitle(summary.window), "Consistency Check");
    KeysTo(summary.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().size() == 1; }))
        << "the summary stayed, or took the chooser";
    KeysTo(chooser.window, "Escape");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "the chooser stayed";
    EXPECT_TRUE(fs::exists(damaged)) << "the check left the file where it was";
    EXPECT_FALSE(fs::exists(mFolder / "damaged Damaged.ovp12")) << "a check recovers nothing";
}

// File > Save Records as Excel...: the save dialog's own items stand beside
// the files in the desktop's chooser. Its Options... button opens the
// workbook's options over the chooser, which stays up; the worksheet's name
// typed there names the sheet of the file then chosen.
TEST_F(DesktopFront, TheSaveChoosersOptionsButtonSetsTheWorkbookWhileTheChooserStays) {
    constexpr int kFileMenuX = 19, kSaveAsExcelX = 80, kSaveAsExcelY = 214;
    const fs::path target = mFolder / "team.xlsx";
    StartProgram();
    std::vector<unsigned long> seen;
    const Box chooser = DialogFromMenu(kFileMenuX, kSaveAsExcelX, kSaveAsExcelY, seen);
    ASSERT_NE(chooser.window, 0u) << "the file chooser never showed; the program wrote:\n" << Errors();
    // Options..., below the dialog's list and boxes at the chooser's bottom left.
    ClickAt(chooser.x + 53, chooser.y + chooser.height - 70);
    const Box options = WaitForNewDialog(seen);
    ASSERT_NE(options.window, 0u) << "the workbook's options never showed";
    // The worksheet's name has the keyboard.
    Tool("xdotool type --delay 30 Team");
    KeysTo(options.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().size() == 1; })) << "the options stayed, or took the chooser";
    // The chooser's name field, then the file's path.
    ClickAt(chooser.x + 408, chooser.y + 26);
    Settle();
    KeysTo(chooser.window, "ctrl+a");
    Tool("xdotool type --delay 20 '" + target.string() + "'");
    Settle();
    KeysTo(chooser.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "the chooser stayed";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(target); })) << "no workbook was written";
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    const WorkbookReader::Workbook book = WorkbookReader::Read(target.string());
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheetName, "Team");
    // The field names' row, then the fifty contacts.
    EXPECT_EQ(book.rows.size(), 51u);
}

// Replace Field Contents on City with a calculated result: the calculation
// editor opened from Specify... takes the formula typed into it, the
// calculated result is chosen and Replace pressed; every city is then in
// capitals.
TEST_F(DesktopFront, ReplaceFieldContentsWithAFormulaTypedIntoTheCalculationEditor) {
    constexpr int kCityX = 300, kCityY = 265, kReplaceFieldContentsY = 416;
    StartProgram();
    ClickAt(kCityX, kCityY);
    Settle();
    ASSERT_NE(OpenMenu(kRecordsMenuX).window, 0u) << "the Records menu never opened";
    Settle();
    ClickAt(kNewRecordX, kReplaceFieldContentsY);
    std::vector<unsigned long> seen;
    const Box replace = WaitForNewDialog(seen);
    ASSERT_NE(replace.window, 0u) << "Replace Field Contents never showed; the program wrote:\n" << Errors();
    ClickAt(replace.x + 51, replace.y + 212); // Specify...
    const Box editor = WaitForNewDialog(seen);
    ASSERT_NE(editor.window, 0u) << "the calculation editor never showed";
    // The formula's field has the keyboard.
    KeysTo(editor.window, "ctrl+a");
    Tool("xdotool type --delay 30 'Upper ( City )'");
    KeysTo(editor.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().size() == 1; })) << "the calculation editor stayed";
    ClickAt(replace.x + 24, replace.y + 186); // Replace with calculated result
    Settle();
    ClickAt(replace.x + 387, replace.y + 276); // Replace
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Replace Field Contents stayed";
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    EXPECT_EQ(ContactText(mSolution, u"City", 1).ToUTF8(), "MARROWBY");
    EXPECT_EQ(ContactText(mSolution, u"City", 2).ToUTF8(), "OSTENDALE");
}

// The inspector is a palette: View/Inspector shows it at the window's right,
// modal to nothing and standing where its face is, so a click into the record
// beside it enters the field and what is typed goes there while it is up; its
// close box puts it away.
TEST_F(DesktopFront, TheInspectorStandsBesideTheWindowWhileTheRecordTakesTyping) {
    constexpr int kViewMenuX = 103, kInspectorX = 140, kInspectorY = 239; // its item in the View menu
    StartProgram();
    ASSERT_NE(OpenMenu(kViewMenuX).window, 0u) << "the View menu never opened";
    Settle();
    ClickAt(kInspectorX, kInspectorY);
    unsigned long palette = 0;
    ASSERT_TRUE(WaitFor([&] {
        palette = std::strtoul(Tool("xdotool search --onlyvisible --name '^Inspector$'").c_str(), nullptr, 10);
        return palette != 0;
    })) << "the inspector never showed; the program wrote:\n"
        << Errors();
    // No dialog holds the window back, and the palette stands in its right half.
    EXPECT_TRUE(ShownDialogs().empty());
    EXPECT_GT(WindowBox(palette).x, Screen().width / 2);
    ClickAt(kLastNameX, kLastNameY);
    Settle();
    Tool("xdotool type --delay 30 'Zoë'");
    Tool("xdotool key Tab");
    Settle();
    PressCloseBox(palette);
    EXPECT_TRUE(WaitFor([&] { return Tool("xdotool search --onlyvisible --name '^Inspector$'").empty(); }))
        << "its close box left the inspector up";
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "ZoëQuillfeather");
}

// Modify Table View's add and remove buttons are image buttons: on the
// desktop each shows its picture, the plus in black and the minus greyed
// while no column the user added is selected, where a plain button would be
// blank.
TEST_F(DesktopFront, ModifyTableViewShowsThePicturesOfItsImageButtons) {
    constexpr int kLayoutsMenuX = 343, kContactTableX = 375, kContactTableY = 86; // the menu's third item
    constexpr int kHeaderX = 61, kHeaderY = 46; // Last Name's column header
    constexpr uint32_t kAddPicture = 1570, kRemovePicture = 1571;
    StartProgram();
    ASSERT_NE(OpenMenu(kLayoutsMenuX).window, 0u) << "the Layouts menu never opened";
    Settle();
    const std::vector<uint32_t> form = Screen().Region(kLastNameBox[0], kLastNameBox[1], kLastNameBox[2], kLastNameBox[3]);
    ClickAt(kContactTableX, kContactTableY);
    ASSERT_TRUE(WaitFor([&] {
        return Screen().Region(kLastNameBox[0], kLastNameBox[1], kLastNameBox[2], kLastNameBox[3]) != form;
    })) << "the table never showed";
    Settle();
    Tool("xdotool mousemove " + std::to_string(kHeaderX) + " " + std::to_string(kHeaderY) + " click 3");
    ASSERT_TRUE(WaitFor([&] { return !ShownPopups().empty(); }, 15s)) << "the header's menu never opened";
    Settle();
    // The header's menu: its last item, Table View, holds Modify Table View first.
    Tool("xdotool key Up Right");
    Settle();
    Tool("xdotool key Return");
    const Box dialog = WaitForDialog();
    ASSERT_NE(dialog.window, 0u) << "Modify Table View never showed; the program wrote:\n" << Errors();
    Settle();
    const ScreenPicture screen = Screen();
    // The pictures as the program has them: the plus as it is, the minus
    // greyed halfway to white (the face's own colour kept), each found whole
    // in the row of buttons along the dialog's bottom.
    const auto module = LoadedModule();
    ASSERT_TRUE(module) << "no resource module";
    int width = 0, height = 0;
    const std::vector<uint32_t> plus = ModulePicture(*module, kAddPicture, width, height);
    ASSERT_FALSE(plus.empty());
    int minusWidth = 0, minusHeight = 0;
    const std::vector<uint32_t> minus = MakeFaceGreyedImage(
        ModulePicture(*module, kRemovePicture, minusWidth, minusHeight), ButtonFaceColours::kFace);
    ASSERT_FALSE(minus.empty());
    const int top = dialog.y + dialog.height - 80, bottom = dialog.y + dialog.height;
    const int left = dialog.x, right = dialog.x + dialog.width / 2;
    EXPECT_TRUE(ShowsPicture(screen, left, top, right, bottom, plus, width, height)) << "the plus";
    EXPECT_TRUE(ShowsPicture(screen, left, top, right, bottom, minus, minusWidth, minusHeight)) << "the greyed minus";
    PressCloseBox(dialog.window);
    EXPECT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Modify Table View stayed";
}

} // namespace

namespace {

// File > Manage > Value Lists: Priorities, the last of the five lists, is
// dragged with the pointer above Categories, the first; the list shows the
// custom order at once, and OK keeps it in the file.
TEST_F(DesktopFront, AValueListDraggedToTheTopKeepsTheCustomOrder) {
    constexpr int kFileMenuX = 19, kManageX = 60, kManageY = 113, kValueListsX = 289;
    // Where the layout puts the rows and OK, from the dialog's corner.
    constexpr int kRowX = 42, kLastRowY = 159, kFirstRowTopY = 71, kOkX = 507, kOkY = 354;
    StartProgram();
    ASSERT_NE(OpenMenu(kFileMenuX).window, 0u) << "the File menu never opened";
    Settle();
    ClickAt(kManageX, kManageY);
    Settle();
    Tool("xdotool mousemove 250 " + std::to_string(kManageY) + " sleep 0.3 mousemove " +
         std::to_string(kValueListsX) + " " + std::to_string(kManageY) + " click 1");
    const Box lists = WaitForDialog();
    ASSERT_NE(lists.window, 0u) << "Manage Value Lists never showed; the program wrote:\n" << Errors();
    Settle();
    const int x = lists.x + kRowX;
    std::string drag = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(lists.y + kLastRowY) +
                       " mousedown 1";
    for (const int y : {kLastRowY - 11, 120, 90, kFirstRowTopY + 4, kFirstRowTopY + 2})
        drag += " sleep 0.2 mousemove " + std::to_string(x) + " " + std::to_string(lists.y + y);
    Tool(drag + " sleep 0.3 mouseup 1");
    Settle();
    ClickAt(lists.x + kOkX, lists.y + kOkY);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Manage Value Lists stayed";
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());

    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(mSolution), nullptr, {}, 0);
    auto* file = dynamic_cast<Quarn::OVFileUser*>(opened.get());
    ASSERT_NE(file, nullptr) << error.GetError();
    Quarn::DBValueListCatalog& catalog = file->GetValueListCatalog();
    std::vector<Quarn::unistring> names;
    for (const Quarn::KTSerialKey<9>& key : catalog.GetOrdered(Quarn::DBCatalog::kOrderCustom))
        names.push_back(catalog.GetMemberName(key));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), u"Priorities");
    EXPECT_EQ(names.size() > 1 ? names[1] : Quarn::unistring(), u"Categories");
}

// A value that fails its field's rule brings the validation alert as a dialog
// of its own. Its OK leaves the typing in the field, so that leaving the field
// again asks again; its Revert Field, clicked, puts the saved value back, and
// that is what the file keeps.
TEST_F(DesktopFront, TheValidationAlertKeepsAValueOutAndItsRevertButtonPutsTheSavedOneBack) {
    {
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(mSolution), nullptr, {}, 0);
        ASSERT_FALSE(error.IsError());
        Quarn::KTSerialKey<9> contacts, company;
        ASSERT_TRUE(opened->GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts));
        Quarn::DBFieldCatalog& fields =
            *opened->GetFieldCatalog(opened->GetTableAliasCatalog().GetBaseTableKey(contacts));
        ASSERT_TRUE(fields.GetKeyByName(u"Company", company));
        Quarn::DBField field(fields, company);
        ASSERT_FALSE(field.SetValidMaxDataLength(5).IsError());
        ASSERT_FALSE(
            field.SetValidationOptions(Quarn::DBField::kValidMaxLength | Quarn::DBField::kValidAllowOverride)
                .IsError());
    }
    const Quarn::unistring saved = ContactText(mSolution, u"Company");
    StartProgram();
    // Company lies a row below Last Name.
    ClickIn(kLastNameX, kLastNameY + 30);
    Settle();
    KeysTo(mWindow, "ctrl+a");
    Tool("xdotool type --delay 30 Quillfeather");
    KeysTo(mWindow, "Tab");
    Box alert = WaitForDialog();
    ASSERT_NE(alert.window, 0u) << "no alert came for the long company name";
    KeysTo(alert.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "OK left the alert up";
    Settle();
    // Still in the field with the long name: leaving it asks again.
    KeysTo(mWindow, "Tab");
    alert = WaitForDialog();
    ASSERT_NE(alert.window, 0u) << "leaving the field again asked nothing";
    ClickAt(alert.x + alert.width - kRevertFieldFromRight, alert.y + alert.height - kAlertButtonFromBottom);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Revert Field left the alert up";
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    EXPECT_EQ(ContactText(mSolution, u"Company"), saved);
}

} // namespace
