// samples/runs/spelling.txt over Debian's en_US dictionary: what the pictures
// show of the red underline, and what the records, the user dictionary and
// the file's options hold afterwards.
#include "AppFixture.h"

#include "dbcore/DBError.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "spellkit/Spellkit.h"
#include "viewkit/IImage.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool IsRed(uint32_t pixel) {
    const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
    return r > 170 && g < 90 && b < 90;
}

/// The red pixels of a band, and the leftmost column that has one (-1: none).
int RedIn(const IImage& image, int left, int right, int top, int bottom, int& firstColumn) {
    int count = 0;
    firstColumn = -1;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (IsRed(image.GetPixel(x, y))) {
                ++count;
                if (firstColumn < 0) firstColumn = x;
            }
    return count;
}

uint32_t StoredPreferences(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return 0xFFFFFFFF;
    return static_cast<Quarn::OVFileUser&>(*opened).GetDocumentPreferences();
}

class SpellingRun : public SampleRunFixture {};

TEST_F(SpellingRun, TypedWordsAreUnderlinedCorrectedLearnedAndTheUnderlineTurnedOff) {
    ASSERT_EQ(Play("spelling.txt"), 0);
    // Last Name's line on the Contacts form, with room for the underline.
    constexpr int kLeft = 140, kRight = 400, kTop = 111, kBottom = 134;
    int first = -1;
    const IImage::Ptr underlined = Picture("spelling-underline.png");
    ASSERT_TRUE(underlined);
    // Only the typed word is marked, not the name before it.
    EXPECT_GT(RedIn(*underlined, kLeft, kRight, kTop, kBottom, first), 10);
    EXPECT_GT(first, 172);
    const IImage::Ptr fixed = Picture("spelling-fixed.png");
    ASSERT_TRUE(fixed);
    EXPECT_EQ(RedIn(*fixed, kLeft, kRight, kTop, kBottom, first), 0);
    EXPECT_TRUE(Picture("spelling-dialog.png"));
    // The City label typed into in layout mode: "Smiht" underlined, "twon"
    // at the caret not yet; left, the label has no underline.
    const IImage::Ptr layoutTyped = Picture("spelling-layout.png");
    const IImage::Ptr layoutLeft = Picture("spelling-layout-left.png");
    ASSERT_TRUE(layoutTyped && layoutLeft);
    constexpr int kLabelTop = 228, kLabelBottom = 252, kTypedWord = 44, kCaretWord = 84, kLabelRight = 132;
    EXPECT_GT(RedIn(*layoutTyped, kTypedWord, kCaretWord, kLabelTop, kLabelBottom, first), 10);
    EXPECT_EQ(RedIn(*layoutTyped, kCaretWord, kLabelRight, kLabelTop, kLabelBottom, first), 0);
    EXPECT_EQ(RedIn(*layoutLeft, 14, kLabelRight, kLabelTop, kLabelBottom, first), 0);
    // Check Selection asked about the label's two words alone and replaced
    // them; later Correct Word replaced the word typed after them, beeped.
    const std::vector<Quarn::unistring> labels = LayoutTexts(Copy(), u"Contacts");
    EXPECT_NE(std::ranges::find(labels, u"City Smith town Address."), labels.end());
    EXPECT_NE(std::ranges::find(labels, u"Contacts"), labels.end()) << "the other texts are left alone";

    EXPECT_EQ(ContactText(Copy(), u"Last Name", 20), u"Wren Smith ");
    EXPECT_EQ(ContactText(Copy(), u"First Name", 51), u"Zorblat");
    EXPECT_EQ(ContactText(Copy(), u"Last Name", 51), u"Quibbix");
    // Learned into the user's own dictionary, written when the engine stopped.
    const std::string dictionary = FileBytes(std::string(std::getenv("OV_CONFIG_HOME")) + "/User.upr");
    EXPECT_EQ(dictionary, std::string(Spellkit::kUserDictionaryHeader, 46) + "Quibbix\n");
    // File Options stored the underline off.
    EXPECT_NE(StoredPreferences(Copy()) & 0x10, 0u);
}

} // namespace
