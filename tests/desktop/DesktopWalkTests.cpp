// A person's few minutes with the sample on a desktop with a window manager,
// played with the pointer and the keyboard as a person plays them, beside the
// same steps played headless (the run script desktop-walk.txt): at each step
// the window shows what the headless picture of that step shows, and what
// was done is in the file and in the file exported once the program has ended.

#include "DesktopFixture.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

// A namespace of its own: the desktop tests are built as one, and the other
// files' points of the same names are elsewhere.
namespace desktop_walk {

using namespace desktop_test;

// Points of the main window's inside: the menu bar heads it, the document
// (whose pictures the headless run writes) lies under it.
constexpr int kMenuBarHeight = 25;
constexpr int kFileMenuX = 19, kEditMenuX = 58, kViewMenuX = 103;
// Menu items, as the menus drop under the bar.
constexpr int kItemX = 110, kRecordsItemX = 450;
constexpr int kExportRecordsY = 189, kExitY = 390;                           // File
constexpr int kPreferencesY = 291;                                           // Edit
constexpr int kViewAsFormY = 138, kViewAsListY = 163, kStatusToolbarY = 214; // View
constexpr int kSortRecordsY = 467;                                           // Records
// Points of the document, as the headless pictures have them.
constexpr int kCompanyEndX = 600, kCompanyY = 203; // Company, right of its text
constexpr int kBesideFieldsX = 700, kBesideFieldsY = 480;
constexpr int kCityX = 600, kCityY = 292;
constexpr int kExitLayoutX = 1230, kExitLayoutY = 42;
constexpr int kInLumenforgeX = 170, kPressX = 180, kOnWorksX = 240;
// Points of the dialogs, from the corner of their inside.
constexpr int kSortCompanyRow[2] = {49, 95}, kSortDescending[2] = {24, 248}, kSortMove[2] = {51, 198},
              kSortButton[2] = {507, 492};
constexpr int kExportMoveAll[2] = {231, 198}, kExportButton[2] = {567, 444};
constexpr int kDragTextBox[2] = {25, 90}, kSheetOkX = 51, kSheetButtonsFromBottom = 26;
// The edge of a field redrawn on its own on the desktop, as a part of the
// whole window headless, blends a level apart here and there.
constexpr int kRoundingLevels = 2;

class DesktopWalk : public DesktopUnderWindowManager {
protected:
    // An item of a menu of the menu bar chosen with the pointer.
    void Choose(int menuX, int itemX, int itemY) {
        ASSERT_NE(OpenMenu(menuX).window, 0u) << "the menu never opened";
        Settle();
        ClickIn(itemX, itemY);
        ASSERT_TRUE(WaitFor([&] { return ShownPopups().empty(); })) << "the menu stayed open";
    }

    // A click at a point of the document, as the headless pictures have it.
    void ClickInDocument(int x, int y) const { ClickIn(x, y + kMenuBarHeight); }

    void ClickInDialog(const Box& dialog, const int (&point)[2]) const {
        ClickAt(dialog.x + point[0], dialog.y + point[1]);
    }

    Box NewDialog() { return WaitForNewDialog(mSeen); }

    // The screen under the menu bar shows the headless picture of the step,
    // pixel for pixel (to a rounding), once drawn; when it does not, both
    // pictures are kept in desktop-walk-pictures beside the test for a person
    // to look at.
    void ExpectShownAsHeadless(const std::string& step) {
        SCOPED_TRACE(step);
        const fs::path path = mFolder / "build" / ("desktop-walk-" + step + ".png");
        const ScreenPicture picture = ReadPicture(path);
        ASSERT_GT(picture.width, 0) << "the headless run wrote no " << path.filename();
        // The pointer rests beside the layout, lighting nothing.
        Tool("xdotool mousemove " + std::to_string(mOriginX + kBesideFieldsX) + " " +
             std::to_string(mOriginY + kMenuBarHeight + picture.height - 60));
        const int top = mOriginY + kMenuBarHeight;
        ScreenPicture screen;
        int differing = -1;
        WaitFor(
            [&] {
                screen = Screen();
                differing = Differing(screen, mOriginX, top, picture, 0, 0, picture.width, picture.height,
                                      kRoundingLevels);
                return differing == 0;
            },
            20s);
        if (differing == 0) return;
        const fs::path kept = fs::current_path() / "desktop-walk-pictures";
        fs::create_directories(kept);
        fs::copy_file(path, kept / (step + "-headless.png"), fs::copy_options::overwrite_existing);
        const IImage::Ptr shown = IImage::CreateWithSize(picture.width, picture.height);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                shown->SetPixel(x, y, 0xFF000000u | screen.At(mOriginX + x, top + y));
        const std::vector<uint8_t> png = shown->EncodePNG();
        std::ofstream(kept / (step + "-desktop.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        ADD_FAILURE() << differing << " pixels differ from the headless picture; both are in " << kept;
    }

    std::vector<unsigned long> mSeen;
};

TEST_F(DesktopWalk, ASamplesFewMinutesShowWhatTheHeadlessPicturesShowAndKeepWhatWasDone) {
    StartProgram();
    const Box inside = WindowBox(mWindow);
    std::ofstream(mFolder / "walk.txt")
        << "resize-window " << inside.width << " " << inside.height - kMenuBarHeight << " after 1000\n"
        << FileText(fs::path(std::getenv("OV_TEST_RUN_SCRIPTS")) / "desktop-walk.txt");
    ASSERT_TRUE(PlayHeadless(mFolder / "walk.txt")) << HeadlessOutput();

    // Open: the status toolbar over the first record.
    ASSERT_NO_FATAL_FAILURE(Choose(kViewMenuX, kItemX, kStatusToolbarY));
    ExpectShownAsHeadless("1-open");

    // Browse: two records on, one back; the list, then the form again.
    Tool("xdotool key --delay 100 ctrl+Down ctrl+Down ctrl+Up");
    ExpectShownAsHeadless("2-browse");
    ASSERT_NO_FATAL_FAILURE(Choose(kViewMenuX, kItemX, kViewAsListY));
    ExpectShownAsHeadless("3-list");
    ASSERT_NO_FATAL_FAILURE(Choose(kViewMenuX, kItemX, kViewAsFormY));

    // Edit: " Ltd" after the second contact's company, kept by a click beside.
    ClickInDocument(kCompanyEndX, kCompanyY);
    Settle();
    Tool("xdotool type --delay 40 ' Ltd'");
    Settle();
    ClickInDocument(kBesideFieldsX, kBesideFieldsY);
    ExpectShownAsHeadless("4-edited");

    // Find: Marrowby into City, Return; the toolbar counts the found set.
    Tool("xdotool key ctrl+f");
    Settle();
    ClickInDocument(kCityX, kCityY);
    Settle();
    Tool("xdotool type --delay 40 Marrowby");
    Tool("xdotool key Return");
    ExpectShownAsHeadless("5-found");

    // Sort Records: Company, Descending order, Move, Sort.
    ASSERT_NO_FATAL_FAILURE(Choose(kRecordsMenuX, kRecordsItemX, kSortRecordsY));
    const Box sort = NewDialog();
    ASSERT_NE(sort.window, 0u) << "Sort Records never showed";
    Settle();
    for (const auto* point : {&kSortCompanyRow, &kSortDescending, &kSortMove}) {
        ClickInDialog(sort, *point);
        Settle();
    }
    ClickInDialog(sort, kSortButton);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Sort Records stayed";
    ExpectShownAsHeadless("6-sorted");

    // Export Records: the chooser takes the path typed and Return, the field
    // order dialog Move All (the alert about the photo answered) and Export.
    const fs::path exported = mFolder / "exported.csv";
    ASSERT_NO_FATAL_FAILURE(Choose(kFileMenuX, kItemX, kExportRecordsY));
    const Box chooser = NewDialog();
    ASSERT_NE(chooser.window, 0u) << "the save chooser never showed";
    Settle();
    Tool("xdotool type --delay 20 '" + exported.string() + "'");
    Settle();
    Tool("xdotool key Return");
    const Box order = NewDialog();
    ASSERT_NE(order.window, 0u) << "the field order dialog never showed";
    Settle();
    ClickInDialog(order, kExportMoveAll);
    const Box alert = NewDialog();
    ASSERT_NE(alert.window, 0u) << "the alert about the photo never showed";
    Tool("xdotool key Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().size() == 1; })) << "the alert stayed";
    ClickInDialog(order, kExportButton);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "the field order dialog stayed";

    // Preferences: text dragging off, OK. The keys go to the document at
    // once: Ctrl+L is layout mode, left with Exit Layout.
    ASSERT_NO_FATAL_FAILURE(Choose(kEditMenuX, kItemX, kPreferencesY));
    const Box sheet = NewDialog();
    ASSERT_NE(sheet.window, 0u) << "Preferences never showed";
    Settle();
    ClickInDialog(sheet, kDragTextBox);
    Settle();
    ClickAt(sheet.x + kSheetOkX, sheet.y + sheet.height - kSheetButtonsFromBottom);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Preferences stayed";
    Settle();
    Tool("xdotool key ctrl+l");
    ExpectShownAsHeadless("7-layout");
    ClickInDocument(kExitLayoutX, kExitLayoutY);
    Settle();

    // The preference's effect: a press on the word a double click selected,
    // dragged on, selects from the press and moves no text.
    Tool("xdotool mousemove " + std::to_string(mOriginX + kInLumenforgeX) + " " +
         std::to_string(mOriginY + kMenuBarHeight + kCompanyY) + " click --repeat 2 --delay 80 1");
    Settle();
    const std::string y = std::to_string(mOriginY + kMenuBarHeight + kCompanyY);
    Tool("xdotool mousemove " + std::to_string(mOriginX + kPressX) + " " + y + " mousedown 1");
    for (const int x : {kPressX + 20, kPressX + 40, kOnWorksX})
        Tool("xdotool sleep 0.05 mousemove " + std::to_string(mOriginX + x) + " " + y);
    Tool("xdotool mouseup 1");
    Settle();
    ExpectShownAsHeadless("8-selected");

    // Quit: File > Exit. Nothing is lost: the edit is in the file, the
    // exported file is the headless run's, the sort's order in it.
    ASSERT_NO_FATAL_FAILURE(Choose(kFileMenuX, kItemX, kExitY));
    ASSERT_TRUE(WaitForExit().has_value()) << "File > Exit did not end the program";
    EXPECT_EQ(ContactText(mSolution, u"Company", 2).ToUTF8(), "Oakhollow Timber Ltd");
    EXPECT_EQ(ContactText(mSolution, u"Company", 1).ToUTF8(), "Lumenforge Works");
    const std::string csv = FileText(exported);
    EXPECT_EQ(csv, FileText(mFolder / "build" / "desktop-walk-export.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 9) << csv;
    EXPECT_LT(csv.find("Merrivale Lamps"), csv.find("Lumenforge Works")) << csv;
    EXPECT_LT(csv.find("Lumenforge Works"), csv.find("Eldergate Surveyors")) << csv;
}

} // namespace desktop_walk
