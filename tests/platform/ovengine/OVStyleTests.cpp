/*
 * Checks how styles are kept and looked up, from the state a control shows to the numbers a layout
 * uses. A Transition holds a set of states and picks the one to show. OVStyle maps component,
 * state and property to a value, and a lookup that misses in one state goes on to those beneath it
 * and ends at normal. ObjectStyle lays an object's own OVStyle over the theme's, and
 * BaseStyleConverter reads an ObjectStyle to turn its lengths into plain numbers.
 */
#include "ovengine/OVStyle.h"
#include "ovengine/OVStyleConverter.h"
#include "ovengine/StyleStateSet.h"
#include "ovengine/ThemeDef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

using namespace Quarn;

TEST(OVStyleTransition, ShowsTheStrongestStateSetAndReportsChangesOfIt) {
    OVStyle::State::Transition transition;
    EXPECT_EQ(transition.GetCurrentState(), OVStyle::kNormal);
    // SetState returns whether the shown state changed, not whether the set did. Pressed beats
    // hover and hover beats focus, so adding the three in this order returns true each time.
    EXPECT_TRUE(transition.SetState(OVStyle::kFocus, true));
    EXPECT_TRUE(transition.SetState(OVStyle::kHover, true));
    EXPECT_EQ(transition.GetCurrentState(), OVStyle::kHover);
    EXPECT_TRUE(transition.SetState(OVStyle::kPressed, true));
    EXPECT_FALSE(transition.SetState(OVStyle::kPlaceholder, true)) << "a weaker state does not show";
    EXPECT_FALSE(transition.SetState(OVStyle::kHover, false)) << "pressed still shows";
    EXPECT_TRUE(transition.SetState(OVStyle::kPressed, false));
    EXPECT_EQ(transition.GetCurrentState(), OVStyle::kFocus);
    // The placeholder state was stored although setting it returned false, so false must not be
    // read as a refusal.
    EXPECT_TRUE(transition.HasState(OVStyle::kPlaceholder));
}

TEST(OVStyle, StatesFallBackToNormalAndObjectValuesCoverTheTheme) {
    ThemeDef theme;
    theme.EditStyle(OVStyle::kField).Set(OVStyle::kBackgroundColor, OVStyle::Color{1, 0, 0, 1});
    // A second EditStyle for the same type adds to the style from the first: both colours are
    // found below. A type never edited, such as kButton, has no style and gives null.
    theme.EditStyle(OVStyle::kField)
        .Set(OVStyle::kSelf, OVStyle::kHover, OVStyle::kBackgroundColor, OVStyle::Color{0, 1, 0, 1});
    EXPECT_EQ(theme.GetStyle(OVStyle::kButton), nullptr);

    ObjectStyle style(OVStyle::kField, theme.GetStyle(OVStyle::kField));
    // The lambda dereferences what FindValue returns, so use it only for values that exist; a
    // missing one is null, as the kContents lookup shows.
    const auto color = [&](OVStyle::State state) {
        return std::get<OVStyle::Color>(*style.FindValue(OVStyle::kSelf, state, OVStyle::kBackgroundColor));
    };
    EXPECT_EQ(color(OVStyle::kPressed), (OVStyle::Color{1, 0, 0, 1}));
    EXPECT_EQ(color(OVStyle::kHover), (OVStyle::Color{0, 1, 0, 1}));
    // The own style sets only the normal state, yet it wins for pressed: the theme has no pressed
    // value either, so both fall back to normal and the own blue covers the theme's red.
    style.GetOwnStyle().Set(OVStyle::kBackgroundColor, OVStyle::Color{0, 0, 1, 1});
    EXPECT_EQ(color(OVStyle::kPressed), (OVStyle::Color{0, 0, 1, 1}));
    // Fallback goes from state to state, not from one component to another, so a colour set for
    // kSelf is not found for kContents.
    EXPECT_EQ(style.FindValue(OVStyle::kContents, OVStyle::kNormal, OVStyle::kBackgroundColor), nullptr);
    EXPECT_TRUE(style.IsFieldType());
    EXPECT_TRUE(ObjectStyle::IsPartType(OVStyle::kFooterPart));
}

TEST(OVStyle, AStateShownOverAnotherTakesItsValuesWhereItHasNone) {
    OVStyle style;
    style.Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor, OVStyle::Color{1, 1, 1, 1});
    style.Set(OVStyle::kSelf, OVStyle::kChecked, OVStyle::kBackgroundColor, OVStyle::Color{1, 0, 0, 1});
    style.Set(OVStyle::kSelf, OVStyle::kFocus, OVStyle::kBorderTopColor, OVStyle::Color{0, 1, 0, 1});
    // Over(top, under) joins two states into one State. A lookup tries the top, then the one under
    // it, then normal: focus has no background, checked has red, so the white of normal is not
    // reached.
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
    // A state over itself, or over normal, gives the plain state back, so it compares equal to
    // that state.
    EXPECT_EQ(StyleStateSet::Over(OVStyle::kChecked, OVStyle::kChecked), OVStyle::kChecked);
    EXPECT_EQ(StyleStateSet::Over(OVStyle::kFocus, OVStyle::kNormal), OVStyle::kFocus);
}

TEST(OVStyle, ValuesSetInAnyOrderAreFoundListedInOrderAndCompareEqual) {
    struct Entry {
        OVStyle::Component component;
        OVStyle::State state;
        OVStyle::Property property;
        int32_t value;
    };
    // Neighbours in every field of the key, set out of order, one of them twice.
    const Entry entries[] = {
        {OVStyle::kText, OVStyle::kHover, OVStyle::kBorderTopColor, 1},
        {OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor, 2},
        {OVStyle::kText, OVStyle::kNormal, OVStyle::kBorderTopColor, 3},
        {OVStyle::kSelf, OVStyle::kPressed, OVStyle::kBackgroundColor, 4},
        {OVStyle::kContents, OVStyle::kNormal, OVStyle::kBackgroundColor, 5},
        {OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopColor, 6},
        {OVStyle::kText, OVStyle::kHover, OVStyle::kBorderTopColor, 7},
        {OVStyle::kSelf, OVStyle::kHover, OVStyle::kBackgroundColor, 8},
    };
    OVStyle forward, backward;
    for (const Entry& e : entries)
        forward.Set(e.component, e.state, e.property, e.value);
    // Going backwards would set 7 first and then 1 for the shared key, and leave 1 there. Skipping
    // 1 and setting 7 once more gives both styles the same seven values.
    for (auto it = std::rbegin(entries); it != std::rend(entries); ++it)
        if (it->value != 1) backward.Set(it->component, it->state, it->property, it->value);
    backward.Set(OVStyle::kText, OVStyle::kHover, OVStyle::kBorderTopColor, 7);

    EXPECT_EQ(forward, backward) << "the same values whatever order they were set in";
    EXPECT_EQ(forward.GetValueCount(), std::size(entries) - 1) << "a value set again replaces the first";
    for (const Entry& e : entries) {
        const OVStyle::Value* found = forward.Find(e.component, e.state, e.property);
        ASSERT_NE(found, nullptr) << e.value;
        EXPECT_EQ(std::get<int32_t>(*found), e.value == 1 ? 7 : e.value);
    }
    // Text has hover 7 and normal 3 for the border, so pressed finds 3: it falls to normal, not to
    // another state. No entry stores 0, which leaves 0 free to mean that nothing was found.
    const struct {
        OVStyle::Component component;
        OVStyle::State state;
        OVStyle::Property property;
        int32_t expected; // 0: none
    } fallbacks[] = {
        {OVStyle::kText, OVStyle::kPressed, OVStyle::kBorderTopColor, 3},
        {OVStyle::kContents, OVStyle::kFocus, OVStyle::kBackgroundColor, 5},
        {OVStyle::kContents, OVStyle::kNormal, OVStyle::kBorderTopColor, 0},
        {OVStyle::kIcon, OVStyle::kNormal, OVStyle::kBackgroundColor, 0},
    };
    for (const auto& f : fallbacks) {
        const OVStyle::Value* found = forward.Find(f.component, f.state, f.property);
        EXPECT_EQ(found ? std::get<int32_t>(*found) : 0, f.expected) << f.component << " " << f.state.value;
    }

    std::vector<std::tuple<int32_t, int32_t, int32_t>> listed;
    forward.ForEachValue([&](OVStyle::Component c, OVStyle::State s, OVStyle::Property p, const OVStyle::Value&) {
        listed.emplace_back(c, s.value, p);
    });
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << "by component, state and property";
    EXPECT_EQ(listed.size(), forward.GetValueCount());
}

TEST(BaseStyleConverter, PercentagesResolveAgainstTheirAxisAndMarkTheRectDependency) {
    ObjectStyle style(OVStyle::kRectangle);
    style.GetOwnStyle().Set(OVStyle::kPaddingLeft, OVStyle::Length::Pixels(4));
    style.GetOwnStyle().Set(OVStyle::kTop, OVStyle::Length::Percent(50));
    style.GetOwnStyle().Set(OVStyle::kLeft, OVStyle::Length::Percent(50));

    BaseStyleConverter fixed({0, 0, 200, 100}, &style, OVStyle::kSelf, OVStyle::kNormal);
    EXPECT_EQ(fixed.Convert(fixed.GetLengthValue(OVStyle::kPaddingLeft), OVStyle::kPaddingLeft), 4);
    EXPECT_FALSE(fixed.DependsOnRect());

    // A converter remembers that it resolved a percentage, so this part takes a fresh one. In a
    // rectangle 200 wide and 100 high, 50 percent is 50 for kTop, taken from the height, and 100
    // for kLeft, taken from the width.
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
    // A 20 by 20 tile in an area of 100 by 80 leaves 80 free across and 60 down. The keyword
    // decides how much of that lies before the tile: 9 takes half of both, 40 and 30.
    constexpr Case kCases[] = {{2, 0, 0}, {4, 0, 60}, {6, 80, 30}, {9, 40, 30}, {10, 40, 60}};
    for (const Case& c : kCases) {
        const CoordPoint p =
            BaseStyleConverter::ResolveBackgroundPosition({{}, {}, c.keyword}, {0, 0, 100, 80}, {20, 20});
        EXPECT_EQ(p, (CoordPoint{c.x, c.y})) << "keyword " << c.keyword;
    }
}
