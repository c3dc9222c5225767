#include "ovengine/OVStyle.h"
#include "ovengine/OVStyleConverter.h"
#include "ovengine/StyleStateSet.h"
#include "ovengine/ThemeDef.h"

#include <gtest/gtest.h>

using namespace Quarn;

TEST(OVStyleTransition, ShowsTheStrongestStateSetAndReportsChangesOfIt) {
    OVStyle::State::Transition transition;
    EXPECT_EQ(transition.GetCurrentState(), OVStyle::kNormal);
    EXPECT_TRUE(transition.SetState(OVStyle::kFocus, true));
    EXPECT_TRUE(transition.SetState(OVStyle::kHover, true));
    EXPECT_EQ(transition.GetCurrentState(), OVStyle::kHover);
    EXPECT_TRUE(transition.SetState(OVStyle::kPressed, true));
    EXPECT_FALSE(transition.SetState(OVStyle::kPlaceholder, true)) << "a weaker state does not show";
    EXPECT_FALSE(transition.SetState(OVStyle::kHover, false)) << "pressed still shows";
    EXPECT_TRUE(transition.SetState(OVStyle::kPressed, false));
    EXPECT_EQ(transition.GetCurrentState(), OVStyle::kFocus);
    EXPECT_TRUE(transition.HasState(OVStyle::kPlaceholder));
}

TEST(OVStyle, StatesFallBackToNormalAndObjectValuesCoverTheTheme) {
    ThemeDef theme;
    theme.EditStyle(OVStyle::kField).Set(OVStyle::kBackgroundColor, OVStyle::Color{1, 0, 0, 1});
    theme.EditStyle(OVStyle::kField)
        .Set(OVStyle::kSelf, OVStyle::kHover, OVStyle::kBackgroundColor, OVStyle::Color{0, 1, 0, 1});
    EXPECT_EQ(theme.GetStyle(OVStyle::kButton), nullptr);

    ObjectStyle style(OVStyle::kField, theme.GetStyle(OVStyle::kField));
    const auto color = [&](OVStyle::State state) {
        return std::get<OVStyle::Color>(*style.FindValue(OVStyle::kSelf, state, OVStyle::kBackgroundColor));
    };
    EXPECT_EQ(color(OVStyle::kPressed), (OVStyle::Color{1, 0, 0, 1}));
    EXPECT_EQ(color(OVStyle::kHover), (OVStyle::Color{0, 1, 0, 1}));
    style.GetOwnStyle().Set(OVStyle::kBackgroundColor, OVStyle::Color{0, 0, 1, 1});
    EXPECT_EQ(color(OVStyle::kPressed), (OVStyle::Color{0, 0, 1, 1}));
    EXPECT_EQ(style.FindValue(OVStyle::kContents, OVStyle::kNormal, OVStyle::kBackgroundColor), nullptr);
    EXPECT_TRUE(style.IsFieldType());
    EXPECT_TRUE(ObjectStyle::IsPartType(OVStyle::kFooterPart));
}

TEST(OVStyle, AStateShownOverAnotherTakesItsValuesWhereItHasNone) {
    OVStyle style;
    style.Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor, OVStyle::Color{1, 1, 1, 1});
    style.Set(OVStyle::kSelf, OVStyle::kChecked, OVStyle::kBackgroundColor, OVStyle::Color{1, 0, 0, 1});
    style.Set(OVStyle::kSelf, OVStyle::kFocus, OVStyle::kBorderTopColor, OVStyle::Color{0, 1, 0, 1});
    const OVStyle::State focusOverChecked = StyleStateSet::Over(OVStyle::kFocus, OVStyle::kChecked);
    const auto color = [&](OVStyle::State state, OVStyle::Property property) {
        const OVStyle::Value* value = style.Find(OVStyle::kSelf, state, property);
        return value ? std::get<OVStyle::Color>(*value) : OVStyle::kNoColor;
    };
    const struct {
        const char* what;
        OVStyle::State state;
        OVStyle::Property property;
        OVStyle::Color expected;
    } cases[] = {
        {"focus alone: the normal fill", OVStyle::kFocus, OVStyle::kBackgroundColor, {1, 1, 1, 1}},
        {"focus over checked: the checked fill", focusOverChecked, OVStyle::kBackgroundColor, {1, 0, 0, 1}},
        {"focus over checked: the focus border", focusOverChecked, OVStyle::kBorderTopColor, {0, 1, 0, 1}},
        {"hover over checked: the checked fill", StyleStateSet::Over(OVStyle::kHover, OVStyle::kChecked),
         OVStyle::kBackgroundColor, {1, 0, 0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(color(c.state, c.property), c.expected) << c.what;

    EXPECT_TRUE(StyleStateSet::Has(focusOverChecked, OVStyle::kChecked));
    EXPECT_TRUE(StyleStateSet::Has(focusOverChecked, OVStyle::kFocus));
    EXPECT_FALSE(StyleStateSet::Has(focusOverChecked, OVStyle::kHover));
    EXPECT_NE(focusOverChecked, OVStyle::kFocus) << "a cache keyed by state tells them apart";
    EXPECT_EQ(StyleStateSet::Over(OVStyle::kChecked, OVStyle::kChecked), OVStyle::kChecked);
    EXPECT_EQ(StyleStateSet::Over(OVStyle::kFocus, OVStyle::kNormal), OVStyle::kFocus);
}

TEST(BaseStyleConverter, PercentagesResolveAgainstTheirAxisAndMarkTheRectDependency) {
    ObjectStyle style(OVStyle::kRectangle);
    style.GetOwnStyle().Set(OVStyle::kPaddingLeft, OVStyle::Length::Pixels(4));
    style.GetOwnStyle().Set(OVStyle::kTop, OVStyle::Length::Percent(50));
    style.GetOwnStyle().Set(OVStyle::kLeft, OVStyle::Length::Percent(50));

    BaseStyleConverter fixed({0, 0, 200, 100}, &style, OVStyle::kSelf, OVStyle::kNormal);
    EXPECT_EQ(fixed.Convert(fixed.GetLengthValue(OVStyle::kPaddingLeft), OVStyle::kPaddingLeft), 4);
    EXPECT_FALSE(fixed.DependsOnRect());

    BaseStyleConverter relative({0, 0, 200, 100}, &style, OVStyle::kSelf, OVStyle::kNormal);
    EXPECT_EQ(relative.Convert(relative.GetLengthValue(OVStyle::kTop), OVStyle::kTop), 50);
    EXPECT_EQ(relative.Convert(relative.GetLengthValue(OVStyle::kLeft), OVStyle::kLeft), 100);
    EXPECT_TRUE(relative.DependsOnRect());

    EXPECT_TRUE(relative.GetLengthValue(OVStyle::kWidth).IsAuto()) << "unset box lengths are auto";
    EXPECT_EQ(relative.GetBorderStyle(OVStyle::kBorderTopStyle), OVStyle::kBorderNone);
    EXPECT_EQ(relative.GetBackgroundRepeatList().size(), 1u) << "background lists always have an entry";
}

TEST(BaseStyleConverter, BackgroundPositionKeywordsPlaceTheTileInItsArea) {
    struct Case {
        int32_t keyword;
        double x, y;
    };
    constexpr Case kCases[] = {{2, 0, 0}, {4, 0, 60}, {6, 80, 30}, {9, 40, 30}, {10, 40, 60}};
    for (const Case& c : kCases) {
        const CoordPoint p =
            BaseStyleConverter::ResolveBackgroundPosition({{}, {}, c.keyword}, {0, 0, 100, 80}, {20, 20});
        EXPECT_EQ(p, (CoordPoint{c.x, c.y})) << "keyword " << c.keyword;
    }
}
