/*
 * Checks how an object's style becomes the numbers a box is drawn with. StyleConverter answers
 * single questions about one style, component, state and rectangle: lengths, kind of background,
 * gradients, shadows. StyleImagedBox gathers such answers into a whole box with borders, padding,
 * radii, background layers and content rectangle, and can be moved to another rectangle later.
 * Some results also depend on the layout view or the object handed in, as with blank form fields
 * and scroll bar widths. The tests set values on an ObjectStyle first and then build the box or
 * converter from it.
 */
#include "layout/render/boxes/StyleConverter.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

using namespace Quarn;

namespace {

// The origin is not zero and the sides differ, so a result that forgets the offset, or takes a
// percentage of the wrong side, comes out visibly different.
const CoordRect kRect{10, 20, 100, 50};

// Rectangle and state are fixed to kRect and kNormal; tests that need another size call the
// constructor themselves. The style is passed by address, so it has to outlive the call.
StyleImagedBox Build(const ObjectStyle& style, OVStyle::Component component = OVStyle::kSelf,
                     int32_t shape = 0, const BoxLayoutViewInfo* layoutView = nullptr,
                     const LayoutObject* object = nullptr) {
    return StyleImagedBox(kRect, nullptr, &style, component, OVStyle::kNormal, shape, layoutView, false,
                          object);
}

// Runs from red at stop 0 to blue at stop 1, so the angle is all that differs between two of these
// images.
OVStyle::Image GradientImage(double angle) {
    OVStyle::Image image;
    image.type = OVStyle::kGradientImage;
    image.gradient = OVStyle::Gradient::Linear(angle, {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}});
    return image;
}

} // namespace

TEST(StyleConverter, LengthsStayAutoOrPercentAndOthersBecomeViewUnits) {
    ObjectStyle style(OVStyle::kRectangle);
    style.GetOwnStyle().Set(OVStyle::kWidth, OVStyle::Length::Auto());
    style.GetOwnStyle().Set(OVStyle::kHeight, OVStyle::Length::Percent(50));
    // Points convert one to one here: 12 points give 12 view units.
    style.GetOwnStyle().Set(OVStyle::kLeft, OVStyle::Length{12, OVStyle::kUnitPoints});
    const StyleConverter converter(kRect, &style, OVStyle::kSelf, OVStyle::kNormal);
    EXPECT_EQ(converter.GetLength(OVStyle::kWidth), BoxLength::Auto());
    EXPECT_EQ(converter.GetLength(OVStyle::kHeight), BoxLength::Percent(50)) << "the number, not 25";
    EXPECT_EQ(converter.GetLength(OVStyle::kLeft), BoxLength::Absolute(12));
}

// Expected fill kinds are 0 for nothing visible, 1 for a colour, 2 for a gradient and 3 for a
// picture. Direction is 1 for 180 degrees, 2 for 270 and its equal -90, 3 for other gradients
// including radial ones, and 0 when the fill is not a gradient. A border image outranks both the
// gradient and the colour set beside it, and is the one case that changes the sizing, from 4 to 3.
TEST(StyleConverter, ClassifiesBackgroundsAndGradientDirections) {
    struct Case {
        const char* what;
        OVStyle::Value images;
        OVStyle::Color color;
        bool borderImage;
        int32_t fillKind;
        int32_t direction;
        int32_t sizing;
    };
    OVStyle::Image picture;
    picture.type = OVStyle::kLibraryPicture;
    OVStyle::Image radial;
    radial.type = OVStyle::kGradientImage;
    radial.gradient = OVStyle::Gradient::Radial({});
    const Case cases[] = {
        {"clear colour", {}, {1, 1, 1, 0}, false, 0, 0, 4},
        {"colour", {}, {1, 1, 1, 1}, false, 1, 0, 4},
        {"gradient 180", std::vector{GradientImage(180)}, {}, false, 2, 1, 4},
        {"gradient 270", std::vector{GradientImage(270)}, {}, false, 2, 2, 4},
        {"gradient 45", std::vector{GradientImage(45)}, {}, false, 2, 3, 4},
        {"gradient -45", std::vector{GradientImage(-45)}, {}, false, 2, 3, 4},
        {"gradient -90", std::vector{GradientImage(-90)}, {}, false, 2, 2, 4},
        {"radial", std::vector{radial}, {}, false, 2, 3, 4},
        {"picture", std::vector{picture}, {}, false, 3, 0, 4},
        {"border image", std::vector{GradientImage(180)}, {1, 1, 1, 1}, true, 3, 0, 3},
    };
    for (const Case& c : cases) {
        ObjectStyle style(OVStyle::kRectangle);
        // A case without images leaves the property unset, rather than storing an empty value in
        // it.
        if (!std::holds_alternative<std::monostate>(c.images))
            style.GetOwnStyle().Set(OVStyle::kBackgroundImage, c.images);
        style.GetOwnStyle().Set(OVStyle::kBackgroundColor, c.color);
        if (c.borderImage) style.GetOwnStyle().Set(OVStyle::kBorderImageSource, picture);
        const StyleConverter converter(kRect, &style, OVStyle::kSelf, OVStyle::kNormal);
        EXPECT_EQ(converter.GetBackgroundFillKind(), c.fillKind) << c.what;
        EXPECT_EQ(converter.GetGradientDirectionKind(), c.direction) << c.what;
        EXPECT_EQ(converter.GetBackgroundImageSizing(), c.sizing) << c.what;
    }
}

TEST(StyleConverter, BuildsGradientsAndShadowsInTheRectangle) {
    ObjectStyle style(OVStyle::kRectangle);
    style.GetOwnStyle().Set(OVStyle::kFillEffect, int32_t{1});
    style.GetOwnStyle().Set(OVStyle::kPictureDisplay, int32_t{4});
    const StyleConverter converter(kRect, &style, OVStyle::kSelf, OVStyle::kNormal);
    const auto gradient = converter.BuildGradient(GradientImage(180).gradient, OVStyle::kBackgroundImage);
    // 180 degrees runs top to bottom through the middle of kRect: x is 10 + 100 / 2 = 60, and y
    // goes from 20 to 20 + 50 = 70.
    EXPECT_EQ(gradient->start, (CoordPoint{60, 20}));
    EXPECT_EQ(gradient->end, (CoordPoint{60, 70}));
    ASSERT_EQ(gradient->stops.size(), 2u);
    EXPECT_EQ(gradient->stops[1].color, (igColor{0, 0, 1, 1}));
    EXPECT_FALSE(gradient->radial);
    EXPECT_TRUE(converter.BuildGradient(OVStyle::Gradient::Radial({}), OVStyle::kBackgroundImage)->radial);

    OVStyle::Shadow shadow{OVStyle::kShadowOn,          true,
                           OVStyle::kNoColor,           OVStyle::Length::Pixels(2),
                           OVStyle::Length::Pixels(-3), OVStyle::Length::Pixels(4),
                           OVStyle::Length::Pixels(1)};
    // Offsets keep their sign, so -3 stays a shift upward, while a colour marked as absent is
    // replaced rather than left clear.
    const BoxShadow box = converter.ConvertShadow(shadow);
    EXPECT_EQ(box.color, igColor::kBlack) << "no colour gives black";
    EXPECT_EQ(box.offsetY, -3);
    EXPECT_EQ(box.blurRadius, 4);
    EXPECT_TRUE(box.inset);

    // Both calls name the same property yet differ: the image mode turns the stored 4 into 2,
    // while the fill mode is settled by the fill effect of 1 set above. They can't be swapped for
    // one another.
    EXPECT_EQ(converter.GetImageDisplayMode(OVStyle::kPictureDisplay), 2);
    EXPECT_EQ(converter.GetFillDisplayMode(OVStyle::kPictureDisplay), 4) << "the fill effect decides first";
}

TEST(StyleImagedBox, ComponentsTakeTheirBoxLengthsAndTheContentRectIsInsetByBordersAndPadding) {
    ObjectStyle style(OVStyle::kRectangle);
    OVStyle& own = style.GetOwnStyle();
    own.Set(OVStyle::kWidth, OVStyle::Length::Pixels(40));
    own.Set(OVStyle::kPaddingLeft, OVStyle::Length::Pixels(3));
    own.Set(OVStyle::kPaddingTop, OVStyle::Length::Percent(10));
    own.Set(OVStyle::kBorderLeftStyle, int32_t{OVStyle::kBorderSolid});
    own.Set(OVStyle::kBorderLeftWidth, OVStyle::Length::Pixels(2));
    own.Set(OVStyle::kBorderTopWidth, OVStyle::Length::Pixels(9)); // style none: takes no room

    const StyleImagedBox self = Build(style);
    EXPECT_EQ(self.width, BoxLength::Auto()) << "the object's own box fills its frame";
    EXPECT_EQ(self.left, BoxLength::Absolute(0));
    EXPECT_EQ(self.position, 3);
    // On the left, border 2 and padding 3 move x from 10 to 15 and cut the width from 100 to 95.
    // Percent padding is taken from the width even at the top: 10% of 100 is 10, so y becomes 30
    // and the height 40. Taken from the height it would be 5.
    EXPECT_EQ(self.contentRect, (CoordRect{15, 30, 95, 40}));
    EXPECT_EQ(self.paddingTop, BoxLength::Percent(10));

    // The 40 pixel width was set on the object itself, so it does not reach its contents, which
    // take the full width.
    const StyleImagedBox contents = Build(style, OVStyle::kContents);
    EXPECT_EQ(contents.width, BoxLength::Percent(100));
    EXPECT_EQ(contents.left, BoxLength::Auto());

    ObjectStyle portal(OVStyle::kPortal);
    portal.GetOwnStyle().Set(OVStyle::kContents, OVStyle::kNormal, OVStyle::kWidth,
                             OVStyle::Length::Pixels(40));
    EXPECT_EQ(Build(portal, OVStyle::kContents).width, BoxLength::Absolute(40))
        << "portal contents keep their style";
}

TEST(StyleImagedBox, CornerRadiiAreScaledTogetherToFitAndEllipsesHaveNone) {
    ObjectStyle style(OVStyle::kRectangle);
    style.GetOwnStyle().Set(OVStyle::kBorderTopLeftRadius, OVStyle::Length::Pixels(60));
    style.GetOwnStyle().Set(OVStyle::kBorderTopRightRadius, OVStyle::Length::Pixels(60));
    style.GetOwnStyle().Set(OVStyle::kBorderBottomLeftRadius, OVStyle::Length::Pixels(12));

    const StyleImagedBox box({0, 0, 100, 200}, nullptr, &style, OVStyle::kSelf, OVStyle::kNormal, 0, nullptr,
                             false, nullptr);
    // The top edge needs 60 + 60 = 120 but has 100. The radii of 60 therefore shrink to 50, and
    // the 12 at the bottom left to 10, although the left edge, 60 + 12 on a height of 200, would
    // have fitted.
    const double f = 100.0 / 120;
    EXPECT_TRUE(box.radiiScaled);
    EXPECT_NEAR(box.topLeftRadius.width, 60 * f, 1e-9);
    EXPECT_NEAR(box.topRightRadius.height, 60 * f, 1e-9);
    EXPECT_NEAR(box.bottomLeftRadius.width, 12 * f, 1e-9) << "every corner by the same factor";

    const StyleImagedBox ellipse = Build(style, OVStyle::kSelf, StyleImagedBox::kEllipseShape);
    EXPECT_EQ(ellipse.topLeftRadius, CoordSize{});

    // Radii that fill an edge exactly, 10 + 10 on 20, still fit: the call returns false and leaves
    // its arguments, which it otherwise changes in place, as they were.
    CoordSize a{10, 10}, b{10, 10}, c{10, 10}, d{10, 10};
    EXPECT_FALSE(StyleImagedBox::ScaleCornerRadiiToFit(a, b, c, d, {0, 0, 20, 20}));
    EXPECT_EQ(a, (CoordSize{10, 10}));
}

TEST(StyleImagedBox, MovingKeepsRadiiAtTheSameSizeAndRereadsThemAtAnother) {
    ObjectStyle style(OVStyle::kRectangle);
    style.GetOwnStyle().Set(OVStyle::kBorderTopLeftRadius, OVStyle::Length::Percent(50));
    StyleImagedBox box = Build(style);
    EXPECT_TRUE(box.dependsOnRect);
    // A percent radius is taken from each side separately: half of 100 across and half of 50 down.
    // That is why the box counts as depending on its rectangle.
    EXPECT_EQ(box.topLeftRadius, (CoordSize{50, 25}));

    box.MoveToRect({200, 200, 100, 50}, &style, OVStyle::kSelf, OVStyle::kNormal);
    EXPECT_EQ(box.topLeftRadius, (CoordSize{50, 25}));
    EXPECT_EQ(box.contentRect, (CoordRect{200, 200, 100, 50}));
    // A new size makes the old radii wrong, so the style is needed again: 50% of 40 gives 20 both
    // ways. The caller must pass the same style, component and state as at construction.
    box.MoveToRect({0, 0, 40, 40}, &style, OVStyle::kSelf, OVStyle::kNormal);
    EXPECT_EQ(box.topLeftRadius, (CoordSize{20, 20}));
}

TEST(StyleImagedBox, BlankFormFieldsAreDrawnAsThinBlackLinesOnAClearBackground) {
    ObjectStyle field(OVStyle::kField);
    // Red background, dashed top and rounded corner are each set so that any of them leaking into
    // the blank form box would fail a check below.
    field.GetOwnStyle().Set(OVStyle::kBackgroundColor, OVStyle::Color{1, 0, 0, 1});
    field.GetOwnStyle().Set(OVStyle::kBorderTopStyle, int32_t{OVStyle::kBorderDashed});
    field.GetOwnStyle().Set(OVStyle::kBorderTopLeftRadius, OVStyle::Length::Pixels(5));
    const BoxLayoutViewInfo boxed{0x4000};
    const StyleImagedBox box = Build(field, OVStyle::kSelf, 0, &boxed);
    const BorderSide line{igColor::kBlack, 0.25, OVStyle::kBorderSolid};
    EXPECT_TRUE(box.blankFormOnly);
    EXPECT_EQ(box.backgroundLayers.backgroundColor, igColor::kTransparentWhite);
    for (const BorderSide* side :
         {&box.borders.left, &box.borders.right, &box.borders.top, &box.borders.bottom})
        EXPECT_EQ(*side, line);
    EXPECT_EQ(box.topLeftRadius, CoordSize{}) << "the style is not read";

    // With 0x4000 the line went round all four sides of the field's own box; with 0x800 it is
    // looked for at the bottom of the baseline component.
    const BoxLayoutViewInfo underlined{0x800};
    EXPECT_EQ(Build(field, OVStyle::kBaseline, 0, &underlined).borders.bottom, line);
    EXPECT_FALSE(Build(field, OVStyle::kSelf, 0, nullptr).blankFormOnly) << "only a layout view prints";
    ObjectStyle text(OVStyle::kTextBox);
    EXPECT_FALSE(Build(text, OVStyle::kSelf, 0, &boxed).blankFormOnly) << "only fields";
}

TEST(StyleImagedBox, BackgroundLayersKeepListOrderAndSkipPicturesThatDoNotLoad) {
    ObjectStyle style(OVStyle::kRectangle);
    OVStyle::Image picture;
    picture.type = OVStyle::kLibraryPicture;
    picture.pictureKey = 7;
    style.GetOwnStyle().Set(OVStyle::kBackgroundImage,
                            std::vector{GradientImage(180), picture, GradientImage(90)});
    const StyleImagedBox box = Build(style);
    ASSERT_EQ(box.backgroundLayers.layers.size(), 2u);
    // Dropping the picture closes the gap, so the 90 degree gradient moves from place 2 to place
    // 1. The end points tell the two apart: 180 ends at the bottom middle (60, 70), 90 at the
    // right middle (10 + 100, 20 + 25) = (110, 45).
    EXPECT_EQ(box.backgroundLayers.layers[0]->gradient->end, (CoordPoint{60, 70}));
    EXPECT_EQ(box.backgroundLayers.layers[1]->gradient->end, (CoordPoint{110, 45}));
    EXPECT_EQ(box.backgroundFillKind, StyleConverter::kGradientFill);
}

TEST(StyleImagedBox, ShadowsAndScrollBarWidthsFollowTheStyleAndObject) {
    ObjectStyle style(OVStyle::kField);
    style.GetOwnStyle().Set(OVStyle::kBoxShadow, std::vector{OVStyle::Shadow{OVStyle::kShadowOn,
                                                                             false,
                                                                             {1, 0, 0, 1},
                                                                             OVStyle::Length::Pixels(3),
                                                                             OVStyle::Length::Pixels(4),
                                                                             {},
                                                                             {}}});
    // The fill effect is stored apart from the shadow list, and a value of 4 is reported through
    // its own flag on the box.
    style.GetOwnStyle().Set(OVStyle::kFillEffect, int32_t{4});
    const StyleImagedBox box = Build(style);
    EXPECT_TRUE(box.hasShadow);
    EXPECT_TRUE(box.shadowFromFillEffect);
    EXPECT_EQ(box.shadow.offsetY, 4);

    LayoutObject field(LayoutObject::kFieldObject);
    field.SetFlag(0x100 | 0x40000, true);
    EXPECT_EQ(Build(style, OVStyle::kScrollbarTrack, 0, nullptr, &field).width, BoxLength::Absolute(12));
    EXPECT_EQ(Build(style, OVStyle::kText, 0, nullptr, &field).right, BoxLength::Absolute(0));
    // Clearing 0x40000 while 0x100 stays set is enough to lose the fixed width of 12. A new box is
    // built for each check, so each one reads the object's flags as they stand.
    field.SetFlag(0x40000, false);
    EXPECT_EQ(Build(style, OVStyle::kScrollbarTrack, 0, nullptr, &field).width, BoxLength::Auto());
}

// A square of the icon size is placed in the box first, and the picture is then centred in it. The
// last two arguments place the square: 1, 2, 3 for left, middle, right and 0, 1, 2 for top,
// middle, bottom. A 40 by 20 picture shrinks to 20 by 10 and sits (20 - 10) / 2 = 5 down. A 10 by
// 20 one keeps its size, at x 10 + 5 = 15.
TEST(StyleImagedBox, ButtonIconsKeepTheirPictureShapeInsideTheIconSquare) {
    const CoordRect box{0, 0, 40, 40};
    EXPECT_EQ(StyleImagedBox::PlaceIcon(box, 20, {40, 20}, false, 1, 0), (CoordRect{0, 5, 20, 10}));
    EXPECT_EQ(StyleImagedBox::PlaceIcon(box, 20, {10, 20}, false, 2, 1), (CoordRect{15, 10, 10, 20}));
    EXPECT_EQ(StyleImagedBox::PlaceIcon(box, 20, {40, 20}, true, 3, 2), (CoordRect{20, 20, 20, 20}))
        << "an SVG icon fills its square";
}
