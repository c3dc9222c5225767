// The form's sliding objects on paper, read back from the pictures of
// preview and from the PDF the print made, as poppler reads and draws it.
// Each other phone shown keeps the height of its line (n) of its 20 points
// and an empty one gives up all 20: the first contact shows three, the
// second one, so what follows them stands 3 (20 - n) higher for the first
// and (20 - n) + 40 for the second, 2 n more.
#include "AppFixture.h"
#include "main/CommandOutput.h"

#include "viewkit/IImage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

/// The top of the first word on the PDF's page that reads `word`; -1 without one.
double WordTop(const std::string& pdf, int page, const std::string& word) {
    const std::string boxes = CommandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                     std::to_string(page) + " '" + pdf + "' - 2>&1");
    const size_t at = boxes.find(">" + word + "</word>");
    if (at == std::string::npos) return -1;
    const size_t top = boxes.rfind("yMin=\"", at);
    return top == std::string::npos ? -1 : std::atof(boxes.c_str() + top + 6);
}

/// The New Prospect group's rounded rectangle is the page's only fill of its green.
bool IsProspectGreen(uint32_t pixel) {
    const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF), blue = int(pixel & 0xFF);
    return std::abs(red - 0xE2) <= 6 && std::abs(green - 0xF0) <= 6 && std::abs(blue - 0xD9) <= 6;
}

/// The first row holding a run of that green; -1 when none does.
int GreenTop(const IImage& image) {
    for (int y = 0; y < int(image.GetHeight()); ++y) {
        int run = 0;
        for (int x = 0; x < int(image.GetWidth()); ++x) {
            run = IsProspectGreen(image.GetPixel(x, y)) ? run + 1 : 0;
            if (run >= 20) return y;
        }
    }
    return -1;
}

class PrintSlidingRun : public SampleRunFixture {};

// samples/runs/print-sliding.txt
TEST_F(PrintSlidingRun, WhatFollowsTheOtherPhonesMovesUpByTheRepetitionsAContactLacks) {
    ASSERT_EQ(Play("print-sliding.txt"), 0);

    // The first contact's other phones closed up: one line apart, less than
    // the 20 points each had, the text whole.
    const std::string pdf = mFiles.Append("build/print-sliding.pdf");
    const double phone1 = WordTop(pdf, 1, "555-0201"), phone2 = WordTop(pdf, 1, "555-0301");
    const double phone3 = WordTop(pdf, 1, "555-0401");
    ASSERT_GT(phone1, 0);
    // (A shown repetition at either end keeps its border's point too.)
    const double line = phone2 - phone1;
    EXPECT_GT(line, 10);
    EXPECT_LT(line, 20);
    EXPECT_NEAR(phone3 - phone2, line, 1.5);
    const double higher = phone3 - phone1;

    // Preview: page 1 is the first contact's, page 3 the second's.
    const IImage::Ptr first = Picture("print-sliding-1.png");
    const IImage::Ptr second = Picture("print-sliding-3.png");
    ASSERT_TRUE(first && second);
    const int previewFirst = GreenTop(*first), previewSecond = GreenTop(*second);
    ASSERT_GE(previewFirst, 0);
    ASSERT_GE(previewSecond, 0);
    EXPECT_NEAR(previewFirst - previewSecond, higher, 1.5);

    // The PDF: the button's label and the group's text, and the group's box
    // drawn from the page at 72 dots an inch (a point a pixel), its top whole.
    const double listFirst = WordTop(pdf, 1, "List"), listSecond = WordTop(pdf, 3, "List");
    const double prospectFirst = WordTop(pdf, 1, "Prospect"), prospectSecond = WordTop(pdf, 3, "Prospect");
    ASSERT_GT(listFirst, 0);
    ASSERT_GT(listSecond, 0);
    ASSERT_GT(prospectFirst, 0);
    ASSERT_GT(prospectSecond, 0);
    EXPECT_NEAR(listFirst - listSecond, higher, 1.5);
    EXPECT_NEAR(prospectFirst - prospectSecond, listFirst - listSecond, 0.5);
    EXPECT_NEAR(previewFirst - previewSecond, listFirst - listSecond, 1)
        << "preview shows what the print does";
    for (const int page : {1, 3}) {
        const std::string stem = "print-sliding-pdf-" + std::to_string(page);
        (void)CommandOutput("pdftoppm -r 72 -png -singlefile -f " + std::to_string(page) + " -l " +
                     std::to_string(page) + " '" + pdf + "' '" + mFiles.Append("build/" + stem) + "' 2>&1");
    }
    const IImage::Ptr pageFirst = Picture("print-sliding-pdf-1.png");
    const IImage::Ptr pageSecond = Picture("print-sliding-pdf-3.png");
    ASSERT_TRUE(pageFirst && pageSecond);
    const int drawnFirst = GreenTop(*pageFirst), drawnSecond = GreenTop(*pageSecond);
    ASSERT_GE(drawnFirst, 0);
    ASSERT_GE(drawnSecond, 0);
    EXPECT_NEAR(drawnFirst - drawnSecond, listFirst - listSecond, 1);
    // The group's box moved with its text, not cut off at the group's old top.
    EXPECT_NEAR(prospectSecond - drawnSecond, prospectFirst - drawnFirst, 1);
}

} // namespace
