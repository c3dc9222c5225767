#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObjectView.h"
#include "entry/ProActiveObjectHandler.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include <map>
#include <memory>

namespace {

using Quarn::CoordRect;
using Quarn::LayoutObject;

/// Hands out the edit views the layout-object views will hand out themselves.
class EditingActiveObjectView : public ActiveObjectView {
public:
    using ActiveObjectView::ActiveObjectView;
    std::map<LayoutObjectView*, LayoutObjectView*> editViews;

protected:
    LayoutObjectView* EditViewOf(LayoutObjectView& view) override {
        auto found = editViews.find(&view);
        return found == editViews.end() ? nullptr : found->second;
    }
};

class ActiveObjectViewTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        handler = std::make_unique<ProActiveObjectHandler>(*window);
        root = new CVComposite;
        root->SetIsWindowRoot(true);
        root->SetFrame({0, 0, 640, 480});
        view = new EditingActiveObjectView(*window, *handler);
        view->AttachTo(root, nullptr);
    }
    void TearDown() override {
        view->Detach();
        view->Release();
        root->Release();
        Viewkit::ForceFlushAutoReleasedViews();
        DocWindowFixture::TearDown();
    }
    /// A field's view at the bounds, in the root, with an edit view of its own.
    LayoutObjectView* AddFieldView(int32_t rotation) {
        auto object = std::make_unique<Quarn::FieldLayoutObject>();
        object->SetBounds({100, 100, 120, 20});
        object->SetRotation(rotation);
        const LayoutObject& added = window->GetLayout()->GetObjectStore().Add(std::move(object));
        auto* objectView = new LayoutObjectView(*window, added.GetKey(), Quarn::KTSerialKey<9>(), 1);
        objectView->SetFrame(added.GetBounds());
        root->AddChild(objectView);
        objectView->Release();
        auto* edit = new LayoutObjectView(*window, added.GetKey(), Quarn::KTSerialKey<9>(), 1);
        Viewkit::AutoReleaseView(edit);
        view->editViews[objectView] = edit;
        return objectView;
    }

    std::unique_ptr<ProActiveObjectHandler> handler;
    CVComposite* root{nullptr};
    EditingActiveObjectView* view{nullptr};
};

TEST_F(ActiveObjectViewTest, SettingTheActiveViewAgainChangesNothing) {
    LayoutObjectView* field = AddFieldView(900);
    view->SetActiveView(field, nullptr, true);
    ASSERT_EQ(view->GetActiveView(), field);
    LayoutObjectView* edit = view->GetEditView();
    ASSERT_NE(edit, nullptr);
    IView* boundary = view->GetBoundaryView();
    ASSERT_NE(boundary, nullptr);
    const CoordRect frame = view->GetFrame();

    view->SetActiveView(field, nullptr, true);
    view->SetActiveView(edit, nullptr, true); // lies inside the active object view
    EXPECT_EQ(view->GetActiveView(), field);
    EXPECT_EQ(view->GetEditView(), edit);
    EXPECT_EQ(view->GetBoundaryView(), boundary);
    EXPECT_EQ(view->GetFrame(), frame);
    EXPECT_TRUE(view->IsVisible());

    view->DetachActiveView();
    EXPECT_EQ(view->GetActiveView(), nullptr);
    EXPECT_EQ(view->GetEditView(), nullptr);
    EXPECT_EQ(view->GetBoundaryView(), nullptr);
    EXPECT_FALSE(view->IsVisible());
}

TEST_F(ActiveObjectViewTest, OnlyQuarterTurnedFieldsGetABoundaryView) {
    for (int32_t rotation : {0, 900, 1800, 2700}) {
        LayoutObjectView* field = AddFieldView(rotation);
        view->SetActiveView(field, nullptr, true);
        IView* boundary = view->GetBoundaryView();
        EXPECT_EQ(boundary != nullptr, rotation == 900 || rotation == 2700) << rotation;
        if (boundary) {
            EXPECT_EQ(boundary->GetParent(), field->GetParent());
            EXPECT_EQ(boundary->GetFrame(), field->GetFrame());
        }
    }
}

TEST_F(ActiveObjectViewTest, TheFrameGrowsWithTheTextAsAligned) {
    struct Case {
        CoordRect frame;
        double needed;
        int32_t alignment;
        CoordRect grown;
    };
    const Case cases[] = {
        {{100, 50, 100.2, 20}, 100.4, 0, {100, 50, 100.2, 20}}, // 101 is within 0.9: ignored
        {{100, 50, 100, 20}, 99.2, 0, {100, 50, 100, 20}},
        {{100, 50, 100, 20}, 100.1, 0, {100, 50, 101, 20}}, // a whole point more
        {{100, 50, 100, 20}, 139.5, 0, {100, 50, 140, 20}}, // rounded up, left edge kept
        {{100, 50, 100, 20}, 140, 2, {80, 50, 140, 20}},    // centred
        {{100, 50, 100, 20}, 140, 3, {60, 50, 140, 20}},    // right-aligned grows left
        {{10, 50, 100, 20}, 140, 3, {0, 50, 140, 20}},      // never left of 0
        {{100, 50, 100, 20}, 80, 3, {120, 50, 80, 20}},     // shrinks back
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActiveObjectView::GrowWidth(c.frame, c.needed, c.alignment), c.grown)
            << c.needed << " " << c.alignment;
}

TEST_F(ActiveObjectViewTest, TheFrameGrowsDownWithinItsLimits) {
    using Limits = ActiveObjectView::HeightLimits;
    constexpr double kNone = Quarn::Coord::kMaximum;
    struct Case {
        const char* what;
        double needed;
        Limits limits;
        double height;
    };
    // The field's frame is (100, 50, 120, 20); its own height is 20 outside layout mode.
    const Case cases[] = {
        {"free growth", 60, {kNone, 20, kNone, kNone}, 60},
        {"host bottom", 90, {120, 20, kNone, kNone}, 70},
        {"own height", 10, {kNone, 20, kNone, kNone}, 20},
        {"web viewer below", 90, {kNone, 20, 100, kNone}, 50},
        {"portal bottom", 90, {kNone, 20, kNone, 80}, 30},
        {"layout mode: only the host", 5, {120, 0, kNone, kNone}, 5},
        {"layout mode: host bottom", 200, {120, 0, kNone, kNone}, 70},
    };
    const CoordRect frame{100, 50, 120, 20};
    for (const Case& c : cases) {
        const CoordRect grown = ActiveObjectView::GrowHeight(frame, c.needed, c.limits);
        EXPECT_EQ(grown.height, c.height) << c.what;
        EXPECT_EQ(grown.Origin(), frame.Origin()) << c.what;
    }
    const CoordRect typed{100, 50, 120, 20.3};
    EXPECT_EQ(ActiveObjectView::GrowHeight(typed, 20.6, {kNone, 20, kNone, kNone}), typed) << "0.9 or less";
}

TEST_F(ActiveObjectViewTest, ARevealBeforeTheViewIsSetWaitsForIt) {
    for (bool force : {false, true}) {
        view->DetachActiveView();
        view->RevealActiveView(force);
        EXPECT_EQ(view->GetPendingReveal(),
                  force ? ActiveObjectView::kForcedRevealWhenSet : ActiveObjectView::kRevealWhenSet);
        view->SetActiveView(AddFieldView(0), nullptr, true);
        EXPECT_EQ(view->GetPendingReveal(), ActiveObjectView::kNoReveal);
    }
}

TEST_F(ActiveObjectViewTest, TheSavedTextScrollIsRestoredOnce) {
    ActiveTextView* text = view->GetTextView();
    ASSERT_NE(text, nullptr);
    view->SetSavedTextScroll({0, 40});
    view->ActivateText(true);
    EXPECT_TRUE(text->IsClickPending());
    EXPECT_EQ(text->GetScrollPosition(), (Quarn::CoordPoint{0, 40}));
    EXPECT_EQ(view->GetSavedTextScroll(), ActiveObjectView::kNoSavedScroll);

    text->ScrollTo({0, 0});
    view->ActivateText(false);
    EXPECT_FALSE(text->IsClickPending());
    EXPECT_EQ(text->GetScrollPosition(), (Quarn::CoordPoint{0, 0}));
}

} // namespace
