// What lies behind a layout: the backdrop the window shows beside it, and the
// place of a table header's sort mark.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/render/LayoutBackgroundView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/OVLayout.h"
#include "viewkit/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

using Quarn::CoordRect;

namespace {

TEST(LayoutBackdrop, AColourNotQuiteOpaqueIsLaidOverTheGrey) {
    struct Case {
        igColor color;
        igColor drawn;
    };
    const Case kCases[] = {
        {{1, 0, 0, 0.5f}, {0.95f, 0.45f, 0.45f, 1}},
        {{0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}},
        {{1, 1, 1, 0}, {0.9f, 0.9f, 0.9f, 1}},
    };
    for (const Case& c : kCases) {
        const igColor drawn = LayoutBackgroundView::BlendOverBackdrop(c.color);
        EXPECT_NEAR(drawn.red, c.drawn.red, 1e-6);
        EXPECT_NEAR(drawn.green, c.drawn.green, 1e-6);
        EXPECT_NEAR(drawn.blue, c.drawn.blue, 1e-6);
        // Alpha is compared exactly because the result must be fully opaque; the channels get a
        // tolerance for float rounding.
        EXPECT_EQ(drawn.alpha, 1);
    }
}

// The mark is 10 x 10, so its top is half the height left over: (20 - 10) / 2 = 5 in a header 20
// high and (30 - 10) / 2 = 10 in one 30 high. The last row starts at x 100 and expects 106, so the
// six units count from the header's own left edge.
TEST(SortIndicator, SitsSixFromTheLeftCentredInHeightWhenTheHeaderIsWideEnough) {
    struct Case {
        CoordRect header;
        double inset;
        CoordRect mark;
    };
    // For the same 60-wide header an inset of 14 still leaves room, while 16 gives an empty
    // rectangle. The rows place the cutoff between those two values and no closer.
    const Case kCases[] = {
        {{0, 0, 60, 20}, 10, {6, 5, 10, 10}},
        {{0, 0, 60, 20}, 14, {6, 5, 10, 10}},
        {{0, 0, 60, 20}, 16, {}},
        {{0, 0, 60, 20}, 20, {}},
        {{100, 0, 200, 30}, 0, {106, 10, 10, 10}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CalcSortIndicatorRect(c.header, c.inset), c.mark) << c.inset;
}

class LayoutBackgroundViewTest : public DocWindowFixture {};

TEST_F(LayoutBackgroundViewTest, TheBackdropIsFilledInBrowseAndFindModeAndPreviewGoesOnGrey) {
    LayoutBackgroundView* background =
        window->GetLayoutViewController()->GetLayoutView()->GetBackgroundView();
    ASSERT_NE(background, nullptr);
    constexpr float kGrey = LayoutView::kPreviewGrey;
    const struct {
        int32_t mode;
        bool filled;
        igColor color;
    } kCases[] = {
        {Quarn::DataEntryView::kBrowseMode, true, LayoutBackgroundView::kBackdropColor},
        {Quarn::DataEntryView::kFindMode, true, LayoutBackgroundView::kBackdropColor},
        {Quarn::DataEntryView::kLayoutMode, false, {}},
        {Quarn::DataEntryView::kPreviewMode, true, {kGrey, kGrey, kGrey, 1}},
    };
    // The background view is fetched once and drawn again after each switch, so the same view has
    // to survive the mode changes and draw for the mode that is current.
    for (const auto& c : kCases) {
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError()) << c.mode;
        RecordingGraphics graphics;
        background->DrawView(graphics, background->GetBounds());
        bool filled = false;
        igColor color;
        for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
            // Setting a fill colour and filling are separate calls, so the last colour set is kept
            // and compared once a rectangle is known to have been filled.
            if (call.op == RecordingGraphics::Op::FillColor) color = call.color;
            if (call.op == RecordingGraphics::Op::FillRect) filled = true;
        }
        EXPECT_EQ(filled, c.filled) << c.mode;
        // Layout mode fills nothing, so the empty colour in its row is a placeholder and is not
        // compared.
        if (filled) {
            EXPECT_EQ(color, c.color) << c.mode;
        }
    }
}

// The layout's own background style fills the outermost styled box, over all
// of the background; its box style lies in the innermost, inside the
// background's borders and paddings. Table view hides them: the table's body
// colour is the backdrop there.
TEST_F(LayoutBackgroundViewTest, TheLayoutsStylesFillItsStyledBoxesExceptInTableView) {
    LayoutBackgroundView* background =
        window->GetLayoutViewController()->GetLayoutView()->GetBackgroundView();
    ASSERT_NE(background, nullptr);
    Quarn::OVLayout* layout = window->GetLayout();
    ASSERT_NE(layout, nullptr);
    // The two styles use different colours, red outside and blue inside, so boxes that swapped
    // styles would fail. Only the outer one has padding.
    Quarn::OVStyle own;
    own.Set(Quarn::OVStyle::kBackgroundColor, Quarn::OVStyle::Color{1, 0, 0, 1});
    own.Set(Quarn::OVStyle::kPaddingLeft, Quarn::OVStyle::Length::Pixels(10));
    layout->SetBackgroundStyle(own);
    Quarn::OVStyle box;
    box.Set(Quarn::OVStyle::kBackgroundColor, Quarn::OVStyle::Color{0, 0, 1, 1});
    layout->SetBoxStyle(box);
    // Both styles are on the layout before this call, and the styled boxes are read only after it.
    background->Update();

    CSSBlockView* outer = background->GetOuterBlockView();
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(outer->IsVisible());
    EXPECT_EQ(outer->GetFrame(), background->GetBounds());
    const StyleImagedBox* outerBox = outer->GetStyleBox();
    ASSERT_NE(outerBox, nullptr);
    EXPECT_EQ(outerBox->backgroundLayers.backgroundColor, (igColor{1, 0, 0, 1}));
    // Self, inner border, then the box style's self and inner border.
    IView* boxSelf = outer->GetChildren().at(0)->GetChildren().at(0);
    auto* boxBlock = dynamic_cast<CSSBlockView*>(boxSelf);
    ASSERT_NE(boxBlock, nullptr);
    const StyleImagedBox* inner = boxBlock->GetStyleBox();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->backgroundLayers.backgroundColor, (igColor{0, 0, 1, 1}));
    EXPECT_EQ(outer->GetChildren().at(0)->GetFrame().x, 10) << "inside the background's padding";

    ShowContactTable();
    window->GetDocViewController()->UpdateIfNeeded();
    // The background is fetched again after the switch to the table, so the pointer from before it
    // is not relied on.
    background = window->GetLayoutViewController()->GetLayoutView()->GetBackgroundView();
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE(background->GetOuterBlockView()->IsVisible());
}

} // namespace
