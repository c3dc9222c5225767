// The sample's Chart layout as a user meets it: the bars of the contacts per
// city stand as high as the sample's records say, in the cities' order, and
// resting the pointer on the chart shows its tip. Only the written pictures
// and the sample's own records file are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

/// The bars' blue.
bool IsBar(uint32_t pixel) {
    const auto near = [](uint32_t channel, int value) { return std::abs(int(channel & 0xFF) - value) <= 2; };
    return near(pixel >> 16, 69) && near(pixel >> 8, 120) && near(pixel, 191);
}

/// The tip's pale yellow face.
bool IsTipFace(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) > 0xF0 && ((pixel >> 8) & 0xFF) > 0xF0 && (pixel & 0xFF) < 0xF0 &&
           (pixel & 0xFF) > 0xC0;
}

int TipFacePixels(const IImage& image) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) count += IsTipFace(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

/// The contacts per city of the sample's records, by the city's name.
std::map<std::string, int> ContactsPerCity() {
    std::map<std::string, int> counts;
    std::ifstream in(std::string(OV_RESOURCE_SOURCES) + "/../../samples/contacts/records.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        // City is the sixth column; a quoted value may hold commas.
        std::vector<std::string> columns(1);
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                columns.emplace_back();
            else
                columns.back() += c;
        }
        if (columns.size() > 5) ++counts[columns[5]];
    }
    return counts;
}

class ChartRun : public SampleRunFixture {};

// samples/runs/chart.txt: one bar per city, left to right in the cities'
// order, each as high against the tallest as its count against the largest;
// the tip shows only in the picture taken while the pointer rests.
TEST_F(ChartRun, TheBarsStandAsHighAsEachCitysContactsAndTheChartShowsItsTip) {
    ASSERT_EQ(Play("chart.txt"), 0);
    const IImage::Ptr bars = Picture("chart-1-bars.png");
    const IImage::Ptr tip = Picture("chart-2-tip.png");
    ASSERT_TRUE(bars && tip);

    // Along a line just above the chart's axis, each run of blue is a bar.
    int baseline = 0;
    for (int y = bars->GetHeight() - 1; y > 0 && !baseline; --y)
        for (int x = 0; x < 640 && !baseline; ++x)
            if (IsBar(bars->GetPixel(x, y))) baseline = y;
    ASSERT_GT(baseline, 100);
    std::vector<int> heights;
    for (int x = 0; x < 640; ++x) {
        if (!IsBar(bars->GetPixel(x, baseline)) || (x > 0 && IsBar(bars->GetPixel(x - 1, baseline)))) continue;
        int top = baseline;
        while (top > 0 && IsBar(bars->GetPixel(x + 3, top - 1))) --top;
        heights.push_back(baseline - top + 1);
    }
    const std::map<std::string, int> counts = ContactsPerCity();
    ASSERT_EQ(heights.size(), counts.size());
    const int tallest = *std::max_element(heights.begin(), heights.end());
    int most = 0;
    for (const auto& [city, count] : counts) most = std::max(most, count);
    ASSERT_GT(tallest, 200);
    size_t bar = 0;
    for (const auto& [city, count] : counts) {
        EXPECT_NEAR(double(heights[bar]) / tallest, double(count) / most, 2.0 / tallest) << city;
        ++bar;
    }

    EXPECT_EQ(TipFacePixels(*bars), 0);
    EXPECT_GT(TipFacePixels(*tip), 500);
}

} // namespace
