// What lies behind a layout: the backdrop the window shows beside it, and the
// place of a table header's sort mark.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "layout/render/LayoutBackgroundView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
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
        EXPECT_EQ(drawn.alpha, 1);
    }
}

TEST(SortIndicator, SitsSixFromTheLeftCentredInHeightWhenTheHeaderIsWideEnough) {
    struct Case {
        CoordRect header;
        double inset;
        CoordRect mark;
    };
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
    for (const auto& c : kCases) {
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError()) << c.mode;
        RecordingGraphics graphics;
        background->DrawView(graphics, background->GetBounds());
        bool filled = false;
        igColor color;
        for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
            if (call.op == RecordingGraphics::Op::FillColor) color = call.color;
            if (call.op == RecordingGraphics::Op::FillRect) filled = true;
        }
        EXPECT_EQ(filled, c.filled) << c.mode;
        if (filled) {
            EXPECT_EQ(color, c.color) << c.mode;
        }
    }
}

} // namespace
