// Find Again through the menu, as a user goes through the found words: the
// text the Find/Replace dialog kept is found forward and backward, and each
// found word shows selected in its field. Only the written pictures are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <string>

namespace {

/// The selection's colour behind found text.
bool IsSelection(uint32_t pixel) {
    return (pixel & 0xFFFFFF) == 0xB3CCFF;
}

int SelectionIn(const IImage& image, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += IsSelection(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

class FindAgainRun : public SampleRunFixture {};

// samples/runs/find-next.txt: "fair" is found in Corin's Notes, then in Juno's
// City (Fairholm), then backward in Corin's Notes again.
TEST_F(FindAgainRun, FindAgainGoesThroughTheFoundWordsBothWaysAndShowsEachSelected) {
    ASSERT_EQ(Play("find-next.txt"), 0);
    // The Notes box (on its tab) and the City box of the Contacts form.
    struct Box {
        int left, right, top, bottom;
    };
    constexpr Box kNotes{28, 432, 516, 552}, kCity{140, 1166, 230, 250};
    struct Step {
        const char* picture;
        bool inNotes;
    };
    const Step steps[] = {{"find-next-1.png", true}, {"find-next-2.png", false}, {"find-next-3.png", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.picture);
        const IImage::Ptr picture = Picture(step.picture);
        ASSERT_TRUE(picture);
        const int notes = SelectionIn(*picture, kNotes.left, kNotes.right, kNotes.top, kNotes.bottom);
        const int city = SelectionIn(*picture, kCity.left, kCity.right, kCity.top, kCity.bottom);
        // One short word's highlight: more than a sliver, less than a field.
        EXPECT_GT(step.inNotes ? notes : city, 100);
        EXPECT_LT(step.inNotes ? notes : city, 600);
        EXPECT_EQ(step.inNotes ? city : notes, 0);
    }
}

} // namespace
