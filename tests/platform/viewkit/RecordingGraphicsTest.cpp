#include "viewkit/RecordingGraphics.h"
#include "viewkit/CVComposite.h"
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
    Make<Box>({0, 0, 10, 10}, root)->SetVisible(false);

    RecordingGraphics g;
    root->Draw(g, root->GetBounds());
    const std::vector<std::string> expected = {
        "save", "translate 10 20", "clip 0 0 50 40", "fillcolor 1 0 0 1", "fill 0 0 50 40", "line 0 0 50 0",
        "save", "translate 5 5",   "clip 0 0 30 10", "text 2 8 10 Hi",    "restore",        "restore",
    };
    EXPECT_EQ(g.Lines(), expected);
    EXPECT_EQ(g.GetStateDepth(), 0);

    // A dirty area away from the box leaves it undrawn.
    g.Clear();
    root->Draw(g, {100, 0, 50, 50});
    EXPECT_TRUE(g.Lines().empty());
    Viewkit::ForceFlushAutoReleasedViews();
}

} // namespace
