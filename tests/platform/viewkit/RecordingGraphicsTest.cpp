/*
 * Compares the text lines RecordingGraphics keeps for drawing calls with exact expected lists. The
 * first test draws a small view tree, which also pins how drawing nests the views and which of
 * them it skips. The second calls the graphics object directly.
 */
#include "viewkit/RecordingGraphics.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IImage.h"
#include "viewkit/Viewkit.h"

#include "basekit/unistring.h"
#include "testing/Testing.h"

#include <gtest/gtest.h>

namespace {

using Quarn::CoordRect;

class Box : public BaseView {
public:
    void DrawView(IGraphics& g, const CoordRect&) override {
        g.SetFillColor({1, 0, 0, 1});
        g.FillRect(GetBounds());
        g.StrokeLine({0, 0}, {GetBounds().width, 0});
    }
};

class Label : public BaseView {
public:
    void DrawView(IGraphics& g, const CoordRect&) override {
        g.DrawText(Quarn::unistring(u"Hi"), {2, 8}, 10);
    }
};

// Each view goes on the autorelease list before it is framed, so the tests never release one
// themselves. A null parent makes a root.
template <typename T> T* Make(CoordRect frame, IView* parent) {
    T* view = new T;
    Viewkit::AutoReleaseView(view);
    view->SetFrame(frame);
    if (parent) parent->AddChild(view);
    return view;
}

TEST(RecordingGraphics, DrawWalksTheTreeWithEachViewsOrigin) {
    Testing::ResetAll();
    CVComposite* root = Make<CVComposite>({0, 0, 200, 100}, nullptr);
    Box* box = Make<Box>({10, 20, 50, 40}, root);
    Make<Label>({5, 5, 30, 10}, box);
    Make<Box>({300, 0, 10, 10}, root); // outside the dirty area
    // This one lies inside the dirty area, so only its visibility keeps it out of the expected
    // lines.
    Make<Box>({0, 0, 10, 10}, root)->SetVisible(false);

    RecordingGraphics g;
    root->Draw(g, root->GetBounds());
    // The root adds no lines. The label's save falls before the box's restore, so its origin 5 5
    // counts from the box, which is 15 25 in the root.
    const std::vector<std::string> expected = {
        "save", "translate 10 20", "clip 0 0 50 40", "fillcolor 1 0 0 1", "fill 0 0 50 40", "line 0 0 50 0",
        "save", "translate 5 5",   "clip 0 0 30 10", "text 2 8 10 Hi",    "restore",        "restore",
    };
    EXPECT_EQ(g.Lines(), expected);
    EXPECT_EQ(g.GetStateDepth(), 0);

    // A dirty area away from the box leaves it undrawn.
    g.Clear();
    // The box ends at x 60 and the far one starts at 300, so neither meets x 100 to 150.
    root->Draw(g, {100, 0, 50, 50});
    EXPECT_TRUE(g.Lines().empty());
    Viewkit::ForceFlushAutoReleasedViews();
}

TEST(RecordingGraphics, EachDrawingCallIsOneLine) {
    RecordingGraphics g;
    IImage::Ptr picture = IImage::CreateWithSize(4, 3);
    igGradient gradient;
    gradient.AddColorStop({1, 0, 0, 1}, 0);
    gradient.AddColorStop({0, 0, 1, 0.5}, 1);

    g.SetLineDash({3, 1}, 0.5);
    g.SetAlpha(0.25);
    g.BeginPath();
    g.MoveToPoint({1, 2});
    g.AddLineToPoint({3, 4});
    g.AddCurveToPoint({5, 6}, {7, 8}, {9, 10});
    g.ClosePath();
    g.EmitRoundedRectPath({0, 0, 20, 10}, {2, 2}, {3, 1}, {0, 0}, {4, 4});
    g.FillPath();
    g.StrokePath();
    g.IntersectClipWithCurrentPath();
    g.SetLinearGradient(gradient, {0, 0}, {20, 0});
    g.FillLinearGradientRect({0, 0, 20, 10});
    g.DrawImage(picture.get(), {1, 1, 8, 6});
    // A null image still leaves a line, with none in place of its size.
    g.DrawImage(nullptr, {0, 0, 1, 1});
    const std::vector<std::string> expected = {
        "dash 3 1 phase 0.5",
        "alpha 0.25",
        "beginpath",
        "moveto 1 2",
        "lineto 3 4",
        "curveto 5 6 7 8 9 10",
        "closepath",
        "roundedrect 0 0 20 10 r 2 2 3 1 0 0 4 4",
        "fillpath",
        "strokepath",
        "clippath",
        "lineargradient 0 0 20 0 stop 0 1 0 0 1 stop 1 0 0 1 0.5",
        "gradientfill 0 0 20 10",
        "image 1 1 8 6 4x3",
        "image 0 0 1 1 none",
    };
    EXPECT_EQ(g.Lines(), expected);
}

} // namespace
