/*
 * Checks the text sizes that new layout objects start with. Two plain tests run tables through the
 * functions that step a size down and make a theme's fractional size whole. The last test works on
 * a real window: it writes a size into the layout's theme, then builds the file's defaults, which
 * must come after the theme is stored.
 */
#include "LayoutModeFixture.h"

#include "layoutmode/commands/LayoutObjectDefaults.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "ovengine/ThemeDef.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

TEST(LayoutObjectDefaults, FontSizesStepDownToTheListedSizeBelowTheNearestLower) {
    static constexpr std::array<int16_t, 5> kShortList{9, 10, 12, 14, 18};
    struct Case {
        int32_t size;
        bool keep, menuSizes;
        int32_t result;
    };
    // On the short list the nearest size below 14 is 12, and the one below that is 10, so 10
    // results. 10 has only 9 beneath it and stays as it is.
    const Case cases[] = {
        {14, false, false, 10}, {12, false, false, 9}, {10, false, false, 10}, {14, true, false, 14},
        {100, false, false, 14}, {9, false, false, 9},
        // The Size menu's sizes begin 8, 9, 10, 11, 12, 14: 8 is never a step.
        {14, false, true, 11}, {11, false, true, 9}, {10, false, true, 10},
    };
    for (const Case& c : cases) {
        // An empty list stands for the Size menu's own sizes.
        const std::span<const int16_t> sizes = c.menuSizes ? std::span<const int16_t>{} : kShortList;
        EXPECT_EQ(StepDownFontSize(c.size, c.keep, sizes), c.result)
            << c.size << (c.keep ? " kept" : "") << (c.menuSizes ? " on the menu's sizes" : "");
    }
}

TEST(LayoutObjectDefaults, ThemeFontSizesBecomeWholeSizesWithinTheTextRange) {
    // Sign and fraction are dropped, then the value is held within 1 to 65535: -0.5 becomes 0 and
    // so 1.
    const std::pair<double, int32_t> cases[] = {
        {12, 12}, {12.7, 12}, {70000, 65535}, {-14, 14}, {0, 1}, {-0.5, 1},
        {double(std::numeric_limits<int32_t>::min()), 65535}, {-std::numeric_limits<double>::infinity(), 65535},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& [size, result] : cases) EXPECT_EQ(ThemeFontSizeToTextSize(size), result) << size;
}

// A file's defaults for new objects take the text size of its layout's theme; one the
// theme got wrong never wraps round to another size.
using LayoutObjectDefaultsOfFile = LayoutModeFixture;
TEST_F(LayoutObjectDefaultsOfFile, TheThemesTextSizeIsKeptWithinWhatATextSizeHolds) {
    using Quarn::OVStyle;
    // The ceiling here is the largest int16_t, so 70000 ends at 32767, not 65535.
    const std::pair<double, int16_t> cases[] = {{13.6, 13}, {-14, 14}, {70000, 32767}};
    for (const auto& [size, expected] : cases) {
        Quarn::ThemeDef theme;
        ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*Layout(), theme).IsError());
        theme.EditStyle(OVStyle::kTextBox).Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize,
                                               OVStyle::Length::Pixels(size));
        ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*Layout(), theme).IsError());
        TSelectionAttrs defaults;
        defaults.InitForFile(Window()->GetFileUser());
        EXPECT_EQ(defaults.GetTextStyle(OVStyle::kNormal).GetSize(), expected) << size;
    }
}

} // namespace
