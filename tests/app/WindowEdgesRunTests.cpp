// The edges of the document window in a run of the program: the toggle
// area's zoom button and mode pop-up, the glow of a selected object, a
// two-finger spread, and what assistive tools are told of the window. Only
// the pictures and the files the run writes are read.
#include "AppFixture.h"

#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"

#include <string>

namespace {

/// The blue-grey border of the sample's field boxes.
constexpr uint32_t kFieldBorder = 0x8AA4C8;

/// The left edge of the first field box along a row of the picture; -1 when none.
int FieldLeftEdge(const IImage& image, int row) {
    for (int x = 100; x < 600 && x < image.GetWidth(); ++x)
        if ((image.GetPixel(x, row) & 0xFFFFFF) == kFieldBorder) return x;
    return -1;
}

/// Pixels of the selection's glow (a light blue) around First Name.
int GlowAroundFirstName(const IImage& image) {
    int count = 0;
    for (int y = 110; y < 160; ++y)
        for (int x = 200; x < 620; ++x) {
            const uint32_t pixel = image.GetPixel(x, y);
            const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
            count += b > 235 && r < 215 && g < 235 && b - r > 30 ? 1 : 0;
        }
    return count;
}

/// Whether the toggle area shows the part-labels button (greyed, as the
/// layout draws no part labels) where the mode pop-up starts in browse mode.
bool PartLabelsButtonShown(const IImage& image) {
    constexpr uint32_t kDisabledShade = 0xE4E4E4;
    int shaded = 0;
    for (int x = 84; x < 103; ++x)
        shaded += (image.GetPixel(x, 708) & 0xFFFFFF) == kDisabledShade ? 1 : 0;
    return shaded > 5;
}

class WindowEdgesRun : public SampleRunFixture {};

// samples/runs/window-edges.txt: a screen reader's focus enters Last Name,
// which takes the typing; the zoom button makes the form 150 %, the spread
// 200 %; Layout shows the part-labels button and First Name's glow; the
// accessible trees list the toggle buttons, the hidden one left out.
TEST_F(WindowEdgesRun, TheToggleAreaTheGlowASpreadAndTheAccessibleTreeShowWhatTheUserDid) {
    ASSERT_EQ(Play("window-edges.txt"), 0);
    struct Shot {
        const char* picture;
        int row;        // a row through Last Name's box
        int fieldLeft;  // 140 at 100 %
        bool layout;
    };
    const Shot shots[] = {{"window-edges-zoom.png", 180, 210, false},
                          {"window-edges-layout.png", 180, 210, true},
                          {"window-edges-pinch.png", 240, 280, true}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.picture);
        const IImage::Ptr picture = Picture(shot.picture);
        ASSERT_TRUE(picture);
        EXPECT_EQ(FieldLeftEdge(*picture, shot.row), shot.fieldLeft);
        EXPECT_EQ(PartLabelsButtonShown(*picture), shot.layout);
    }
    EXPECT_EQ(GlowAroundFirstName(*Picture("window-edges-zoom.png")), 0);
    EXPECT_GT(GlowAroundFirstName(*Picture("window-edges-layout.png")), 1000);

    const std::string browse = FileBytes(mFiles.Append("build/window-edges-browse.txt"));
    const std::string layout = FileBytes(mFiles.Append("build/window-edges-layout.txt"));
    for (const std::string* tree : {&browse, &layout}) {
        EXPECT_EQ(tree->rfind("Content Area | Content Area | type 24", 0), 0u) << *tree;
        for (const char* line : {"  Toggle Area View | Zoom and Mode Controls | type 24 | enabled\n",
                                 "    Toggle Area Push Button | Zoom in | type 2 | enabled\n",
                                 "    Toggle Area Popup Button | Mode Pop-up Menu | type 2 | enabled\n"})
            EXPECT_NE(tree->find(line), std::string::npos) << line << *tree;
    }
    const std::string partLabels = "Toggle Area Push Button | Show or hide the part labels";
    EXPECT_EQ(browse.find(partLabels), std::string::npos) << "hidden in browse mode";
    EXPECT_NE(layout.find(partLabels), std::string::npos);

    // The field a screen reader put the focus in took what was typed next.
    const std::string focused = FileBytes(mFiles.Append("build/window-edges-focus.txt"));
    const std::string lastName = "| Last Name | type 6 | enabled | value ";
    EXPECT_NE(browse.find(lastName + "Quillfeather\n"), std::string::npos) << browse;
    EXPECT_NE(focused.find(lastName + "ZedQuillfeather\n"), std::string::npos) << focused;
}

// samples/runs/window-menu.txt: the Window menu's entries switch between the
// two windows, Show Window brings the hidden one back, File/Close closes the
// list's window and View/Layout Mode takes the form's into layout mode; no
// step is refused.
TEST_F(WindowEdgesRun, TheWindowMenuSwitchesWindowsAndTheViewMenuEntersLayoutMode) {
    Testing::ScriptedUser::SetEcho(true);
    testing::internal::CaptureStdout();
    const int code = Play("window-menu.txt");
    const std::string printed = testing::internal::GetCapturedStdout();
    Testing::ScriptedUser::SetEcho(false);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(printed.find("refused"), std::string::npos) << printed;
    const IImage::Ptr first = Picture("window-menu-first.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(FieldLeftEdge(*first, 120), 140) << "the first window's form is in front";
    EXPECT_FALSE(PartLabelsButtonShown(*first));
    const IImage::Ptr layout = Picture("window-menu-layout.png");
    ASSERT_TRUE(layout);
    EXPECT_EQ(FieldLeftEdge(*layout, 120), 140);
    EXPECT_TRUE(PartLabelsButtonShown(*layout)) << "the form is in layout mode";
}

} // namespace
