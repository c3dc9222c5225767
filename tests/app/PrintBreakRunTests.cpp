// A long text printed over a page break, read back from the PDF the print
// made as poppler reads and draws it: the Notes Sheet's notes run on from
// the first page to the second with no line on both or cut by the page's
// edge, and the date field the break would cut through prints whole, box
// and all, on the second page only.
#include "AppFixture.h"
#include "main/CommandOutput.h"

#include "viewkit/IImage.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

/// The words of a page and the bottom of each, as pdftotext reads them.
std::multimap<std::string, double> Words(const std::string& pdf, int page) {
    const std::string boxes = CommandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                     " '" + pdf + "' - 2>&1");
    std::multimap<std::string, double> words;
    for (size_t at = boxes.find("<word "); at != std::string::npos; at = boxes.find("<word ", at + 1)) {
        const size_t bottom = boxes.find("yMax=\"", at);
        const size_t open = boxes.find('>', at);
        const size_t close = boxes.find("</word>", open);
        if (bottom == std::string::npos || open == std::string::npos || close == std::string::npos) break;
        words.emplace(boxes.substr(open + 1, close - open - 1), std::atof(boxes.c_str() + bottom + 6));
    }
    return words;
}

bool IsWhite(uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

int WhiteIn(const IImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += IsWhite(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

class PrintBreakRun : public SampleRunFixture {};

// samples/runs/print-break.txt
TEST_F(PrintBreakRun, ALongTextRunsOnOverThePageBreakAndAFieldTheBreakWouldCutWaitsWhole) {
    ASSERT_EQ(Play("print-break.txt"), 0);
    const std::u16string notes = ContactText(Copy(), u"Notes");
    EXPECT_EQ(notes.rfind(u"Line01 of the notes", 0), 0u);
    EXPECT_NE(notes.find(u"Line80 of the notes"), std::u16string::npos);

    const std::string pdf = mFiles.Append("build/print-break.pdf");
    const std::multimap<std::string, double> first = Words(pdf, 1), second = Words(pdf, 2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Landscape Letter: 612 points high, half an inch of margin.
    constexpr double kPrintableBottom = 612 - 36;
    int lastOnFirst = 0, firstOnSecond = 0, lastOnSecond = 0;
    for (int n = 1; n <= 80; ++n) {
        char word[8];
        std::snprintf(word, sizeof word, "Line%02d", n);
        const size_t onFirst = first.count(word), onSecond = second.count(word);
        EXPECT_LE(onFirst + onSecond, 1u) << word << " printed twice";
        if (onFirst) {
            EXPECT_EQ(firstOnSecond, 0) << word << " on the first page after the second began";
            EXPECT_LE(first.find(word)->second, kPrintableBottom + 0.5) << word << " cut by the page's edge";
            lastOnFirst = n;
        }
        if (onSecond) {
            if (!firstOnSecond) firstOnSecond = n;
            lastOnSecond = n;
        }
    }
    EXPECT_GT(lastOnFirst, 30) << "the first page filled";
    EXPECT_EQ(firstOnSecond, lastOnFirst + 1) << "the second page goes on where the first stopped";
    EXPECT_GT(lastOnSecond, firstOnSecond + 5);

    // The date's label prints above the break; the date waits for the next page.
    EXPECT_EQ(first.count("Since"), 1u);
    EXPECT_EQ(first.count("2015-03-12"), 0u);
    EXPECT_EQ(second.count("2015-03-12"), 1u);
    for (const int page : {1, 2})
        (void)CommandOutput("pdftoppm -r 72 -png -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) +
                     " '" + pdf + "' '" + mFiles.Append("build/print-break-pdf-" + std::to_string(page)) + "' 2>&1");
    const IImage::Ptr pageFirst = Picture("print-break-pdf-1.png");
    const IImage::Ptr pageSecond = Picture("print-break-pdf-2.png");
    ASSERT_TRUE(pageFirst && pageSecond);
    // The date field's white box (440 to 600 across the layout, 36 points of
    // margin): none of it above the first page's edge, all of it at the top
    // of the second page's body.
    EXPECT_EQ(WhiteIn(*pageFirst, 480, 560, 630, 575), 0);
    EXPECT_GT(WhiteIn(*pageSecond, 480, 80, 630, 94), 1000);
}

} // namespace
