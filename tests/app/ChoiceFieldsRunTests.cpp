// Check-box and radio-button sets and a pop-up menu as a user meets them on
// the sample's Preferences layout (samples/runs/choices.txt and
// choices-reopen.txt): the boxes are drawn with the record's values marked,
// clicks and keys choose values, and what was chosen is kept by the file.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Interests: the check-box set at 140,80, one item every kRow points from
// the top of its content; Contact By: the radio set at 140,200. Each item's
// box is kSide points square, 2 points in from the field's left.
constexpr int kRow = 15;
constexpr int kSide = 13;
constexpr int kBoxLeft = 142;
constexpr int kInterestsTop = 81;
constexpr int kContactTop = 201;

// The mark's colour, the theme's #2B4F7A: darker and bluer than everything
// else inside a box (its white face, the field's #8AA4C8 frame).
bool IsMark(uint32_t pixel) {
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red < 0x70 && green < 0x90 && blue > 0x60 && blue > red + 0x20;
}

/// The mark's pixels inside the box of item `item` of a set whose first row begins at `top`.
int MarkIn(const IImage& image, int top, int item) {
    const int y0 = top + item * kRow + (kRow - kSide) / 2;
    int count = 0;
    for (int y = y0 + 2; y < y0 + kSide - 2; ++y)
        for (int x = kBoxLeft + 2; x < kBoxLeft + kSide - 2; ++x)
            count += IsMark(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

using ChoiceFieldRuns = SampleRunFixture;

// Which boxes are marked, in item order: Books, Music, Travel, Gardening,
// Cooking; then Email, Phone, Letter.
struct Marks {
    const char* picture;
    bool interests[5];
    bool contactBy[3];
};

void ExpectMarks(const IImage& image, const Marks& marks) {
    for (int i = 0; i < 5; ++i) {
        const int ink = MarkIn(image, kInterestsTop, i);
        if (marks.interests[i])
            EXPECT_GT(ink, 8) << marks.picture << ": interest " << i << " is checked";
        else
            EXPECT_EQ(ink, 0) << marks.picture << ": interest " << i << " is clear";
    }
    for (int i = 0; i < 3; ++i) {
        const int ink = MarkIn(image, kContactTop, i);
        if (marks.contactBy[i])
            EXPECT_GT(ink, 8) << marks.picture << ": way " << i << " is chosen";
        else
            EXPECT_EQ(ink, 0) << marks.picture << ": way " << i << " is not chosen";
    }
}

TEST_F(ChoiceFieldRuns, TheSetsShowTheStoredValuesAndClicksKeysAndTheMenuChooseWhatTheFileKeeps) {
    ASSERT_EQ(Play("choices.txt"), 0);
    const Marks kExpected[] = {
        {"choices-1-shown.png", {true, false, true, false, false}, {false, true, false}},
        {"choices-2-clicked.png", {true, true, false, false, false}, {false, false, true}},
        {"choices-3-keys.png", {true, true, false, false, false}, {true, false, false}},
        {"choices-4-back.png", {true, true, false, false, false}, {true, false, false}},
    };
    for (const Marks& marks : kExpected) {
        const IImage::Ptr image = Picture(marks.picture);
        ASSERT_TRUE(image) << marks.picture;
        ExpectMarks(*image, marks);
    }
    // The pop-up menu shows its arrow at its right (the theme's #2B4F7A).
    const IImage::Ptr shown = Picture("choices-1-shown.png");
    int arrow = 0;
    for (int y = 281; y < 299; ++y)
        for (int x = 282; x < 299; ++x)
            arrow += IsMark(shown->GetPixel(x, y)) ? 1 : 0;
    EXPECT_GT(arrow, 10) << "Priority's arrow";

    // The record keeps the values chosen, one a line; the second record is untouched.
    EXPECT_EQ(ContactText(Copy(), u"Interests"), u"Books\rMusic");
    EXPECT_EQ(ContactText(Copy(), u"Contact By"), u"Email");
    EXPECT_EQ(ContactText(Copy(), u"Priority"), u"Low");
    EXPECT_EQ(ContactText(Copy(), u"Interests", 2), u"Gardening");

    ASSERT_EQ(Play("choices-reopen.txt"), 0);
    const IImage::Ptr reopened = Picture("choices-reopened.png");
    ASSERT_TRUE(reopened);
    ExpectMarks(*reopened, {"choices-reopened.png", {true, true, false, false, false}, {true, false, false}});
}

} // namespace
