// What lies behind a layout, as a user meets it in the run scripts
// samples/runs/layout-background.txt and layout-background-kept.txt: a
// colour given to the layout itself shows around its parts in layout and
// browse mode and is kept in the file; a table lies on its body's colour; an
// empty field's placeholder is drawn in the theme's placeholder colour.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kYellow = 0xFFFF33;          // the fill chosen, Format/Fill Color… with #FFFF33 picked
constexpr uint32_t kBackdropGrey = 0xE5E5E5;    // beside a layout that has no colour of its own
constexpr uint32_t kTableBody = 0xF4F7FB;       // the theme's body colour, under a table
constexpr uint32_t kPlaceholderInk = 0x8C99AD;  // the theme's placeholder text colour

bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

/// The darkest pixel of a band of the picture: where a text's ink is fullest.
uint32_t DarkestIn(const IImage& image, int left, int top, int right, int bottom) {
    uint32_t darkest = 0xFFFFFF;
    int least = 3 * 255 + 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = image.GetPixel(x, y) & 0xFFFFFF;
            const int sum = int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
            if (sum < least) least = sum, darkest = pixel;
        }
    return darkest;
}

/// The background style of the run copy's Contacts layout as the file keeps it.
Quarn::OVStyle::Color StoredBackgroundColor(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    Quarn::OVStyle::Color colour = Quarn::OVStyle::kNoColor;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(u"Contacts", key)) {
        auto layout = std::make_unique<Quarn::OVLayout>(file->GetLayoutCatalog(), key);
        if (!layout->Open().IsError())
            if (const Quarn::OVStyle::Value* value = layout->GetBackgroundStyle().Find(
                    Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kBackgroundColor))
                if (const auto* stored = std::get_if<Quarn::OVStyle::Color>(value)) colour = *stored;
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return colour;
}

using LayoutBackgroundRuns = SampleRunFixture;

struct Spot {
    const char* what;
    int x, y;
    uint32_t rgb;
};

void ExpectSpots(const IImage& image, const char* picture, std::initializer_list<Spot> spots) {
    for (const Spot& s : spots)
        EXPECT_TRUE(Near(image.GetPixel(s.x, s.y), s.rgb, 6))
            << picture << ", " << s.what << ": " << std::hex << (image.GetPixel(s.x, s.y) & 0xFFFFFF);
}

// The Contacts layout (640 wide, its parts 600 high) in a window of about
// 1400 by 680: in layout mode the layout's parts stand as they are and the
// colour fills the canvas right of and below them; undone, the canvas is
// plain again. In browse mode the parts stretch across the window and the
// colour takes the grey backdrop's place below the footer. The file keeps
// the colour with the layout, and a restart shows it in both modes.
TEST_F(LayoutBackgroundRuns, TheLayoutsOwnFillShowsAroundItsPartsInLayoutAndBrowseModeAndIsKept) {
    ASSERT_EQ(Play("layout-background.txt"), 0);
    const IImage::Ptr layout = Picture("layout-background-layout.png"),
                      undone = Picture("layout-background-undone.png"),
                      browse = Picture("layout-background-browse.png");
    ASSERT_TRUE(layout && undone && browse);
    ASSERT_GT(layout->GetWidth(), 1000);
    ASSERT_GT(layout->GetHeight(), 640);
    ExpectSpots(*layout, "layout mode",
                {{"right of the layout", 1000, 300, kYellow},
                 {"below the layout", 300, 630, kYellow},
                 {"the body part", 610, 300, 0xF4F7FB}});
    EXPECT_FALSE(Near(undone->GetPixel(1000, 300), kYellow, 40)) << "Undo took the colour back";
    EXPECT_FALSE(Near(undone->GetPixel(300, 630), kYellow, 40));
    ExpectSpots(*browse, "browse mode",
                {{"below the footer", 300, 640, kYellow},
                 {"the body part", 4, 70, 0xF4F7FB},
                 {"the footer", 4, 595, 0xDCE5F0}});

    const Quarn::OVStyle::Color stored = StoredBackgroundColor(Copy());
    EXPECT_NEAR(stored.red, 1.0, 0.01);
    EXPECT_NEAR(stored.green, 1.0, 0.01);
    EXPECT_NEAR(stored.blue, 0.2, 0.01);
    EXPECT_EQ(stored.alpha, 1);

    ASSERT_EQ(Play("layout-background-kept.txt"), 0);
    const IImage::Ptr kept = Picture("layout-background-kept.png"),
                      keptLayout = Picture("layout-background-kept-layout.png");
    ASSERT_TRUE(kept && keptLayout);
    ExpectSpots(*kept, "after a restart", {{"below the footer", 300, 640, kYellow}});
    ExpectSpots(*keptLayout, "after a restart, layout mode",
                {{"right of the layout", 1000, 300, kYellow}, {"below the layout", 300, 630, kYellow}});
}

// The same run's table: the rows, and the room right of the last column, lie
// on the body's pale blue, neither white nor the grey of a form's backdrop;
// the layout's yellow is the Contacts layout's alone.
TEST_F(LayoutBackgroundRuns, ATableLiesOnItsBodysColour) {
    ASSERT_EQ(Play("layout-background.txt"), 0);
    const IImage::Ptr table = Picture("layout-background-table.png");
    ASSERT_TRUE(table);
    ExpectSpots(*table, "table view", {{"right of the columns", 1000, 300, kTableBody}});
    EXPECT_FALSE(Near(table->GetPixel(1000, 300), 0xFFFFFF, 2)) << "not white";
    EXPECT_FALSE(Near(table->GetPixel(1000, 300), kBackdropGrey, 6)) << "not the form's grey";
}

// A new record's Email shows name@example.com: its fullest ink is the
// theme's grey blue, while the label beside it, text of the same theme, is
// near black. Entered, the field shows the placeholder in the same colour,
// right of the black caret at its left edge.
TEST_F(LayoutBackgroundRuns, AnEmptyFieldsPlaceholderIsDrawnInThePlaceholderColour) {
    ASSERT_EQ(Play("layout-background.txt"), 0);
    for (const char* name : {"layout-background-placeholder.png", "layout-background-placeholder-entered.png"}) {
        const IImage::Ptr form = Picture(name);
        ASSERT_TRUE(form) << name;
        const uint32_t placeholder = DarkestIn(*form, 146, 172, 300, 188);
        EXPECT_TRUE(Near(placeholder, kPlaceholderInk, 24)) << name << ": " << std::hex << placeholder;
        const uint32_t label = DarkestIn(*form, 20, 172, 80, 188);
        EXPECT_TRUE(Near(label, 0x000000, 60)) << name << ": " << std::hex << label;
    }
}

} // namespace
