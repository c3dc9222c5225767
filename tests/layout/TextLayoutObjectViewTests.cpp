// The views of text objects: their text with merge fields filled from the
// record, and how they follow their text's size.
#include "ObjectViewFixture.h"

#include "dbcore/DBCursor.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/TextLayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XText.h"

#include <gtest/gtest.h>

#include <functional>

using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

class TextLayoutObjectViewTest : public ObjectViewFixture {
protected:
    /// The window's view of the first text object the predicate accepts.
    TextLayoutObjectView* FindTextView(const std::function<bool(const LayoutObject&)>& wanted) {
        std::function<TextLayoutObjectView*(IView*)> search = [&](IView* view) -> TextLayoutObjectView* {
            if (auto* text = dynamic_cast<TextLayoutObjectView*>(view))
                if (text->GetLayoutObject() && wanted(*text->GetLayoutObject())) {
                    // Its blocks and text view are made as it first shows.
                    text->BuildSubviewsIfNeeded();
                    return text;
                }
            for (IView* child : view->GetChildren())
                if (TextLayoutObjectView* found = search(child)) return found;
            return nullptr;
        };
        return search(window->GetLayoutViewController()->GetLayoutView());
    }
    TextLayoutObjectView* MergeView() {
        return FindTextView([](const LayoutObject& object) {
            return object.HasTextFlag(LayoutObject::kMergeFieldsTextFlag);
        });
    }
    void Settle() {
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(false);
        Viewkit::DeliverPostedMessages();
    }
};

TEST_F(TextLayoutObjectViewTest, MergeFieldsShowTheCurrentRecordsValuesAndTheirNamesInLayoutMode) {
    TextLayoutObjectView* header = MergeView();
    ASSERT_NE(header, nullptr) << "the sample's header names the contact";
    EXPECT_EQ(header->GetDisplayText(), u"Ada Quillfeather");
    ASSERT_NE(header->GetOwnTextView(), nullptr);
    EXPECT_EQ(header->GetOwnTextView()->GetTextObjectProvider(), header);

    ASSERT_FALSE(window->SelectRow(3).IsError());
    // The form's views are made again for the record the window moved to.
    BuildWindowViews();
    Settle();
    header = MergeView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetDisplayText(), u"Corin Halvane");

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    BuildWindowViews();
    Settle();
    header = MergeView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetDisplayText(), u"<<First Name>> <<Last Name>>");
}

TEST_F(TextLayoutObjectViewTest, AViewFollowsItsTextsWidthKeepingTheEdgeItsAlignmentHoldsTo) {
    TextLayoutObjectView* view = FindTextView(
        [](const LayoutObject& object) { return !object.HasTextFlag(LayoutObject::kMergeFieldsTextFlag); });
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->MayResizeToText());
    const CoordRect start{100, 50, 80, 20};
    struct Case {
        int32_t alignment;
        double keptShare; // of the growth, how much goes to the left
    };
    const Case kCases[] = {
        {XText::kAlignLeft, 0},
        {XText::kAlignCenter, 0.5},
        {XText::kAlignRight, 1},
    };
    for (const Case& c : kCases) {
        view->SetFrame(start);
        const double width = double(view->TextWidthChanged(120, c.alignment));
        ASSERT_GE(width, 120) << c.alignment;
        const double growth = width - 80;
        EXPECT_EQ(view->GetFrame(), (CoordRect{100 - growth * c.keptShare, 50, width, 20})) << c.alignment;
    }

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    EXPECT_FALSE(view->MayResizeToText());
    EXPECT_EQ(double(view->TextWidthChanged(10, XText::kAlignLeft)), 0) << "layout mode keeps the design";
}

TEST_F(TextLayoutObjectViewTest, ResizingLaysTheTextOutAgainUnlessTheObjectIsLocked) {
    TextLayoutObjectView* view = FindTextView([](const LayoutObject&) { return true; });
    ASSERT_NE(view, nullptr);
    LayoutObject* object = view->GetLayoutObject();
    for (const bool locked : {true, false}) {
        object->SetFlag(LayoutObject::kLockedFlag, locked);
        object->SetTextFlag(LayoutObject::kRelayoutTextFlag, false);
        CoordRect bounds = object->GetBounds();
        bounds.width = double(bounds.width) + 10;
        view->ResizeObjectBy(bounds, 0, 0, false, false);
        EXPECT_EQ(object->HasTextFlag(LayoutObject::kRelayoutTextFlag), !locked) << "locked " << locked;
    }
}

TEST_F(TextLayoutObjectViewTest, AGroupIsHitOnlyWhereOneOfItsMembersIs) {
    // The sample's photo and its caption: the caption at the top of the
    // group's box, the photo from 30 units down, nothing between them.
    std::function<GroupLayoutObjectView*(IView*)> search = [&](IView* view) -> GroupLayoutObjectView* {
        if (auto* group = dynamic_cast<GroupLayoutObjectView*>(view)) return group;
        for (IView* child : view->GetChildren())
            if (GroupLayoutObjectView* found = search(child)) return found;
        return nullptr;
    };
    GroupLayoutObjectView* group = search(window->GetLayoutViewController()->GetLayoutView());
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->IsSingleLineGroup());
    EXPECT_FALSE(group->DoesDrawContent());
    const CoordRect bounds = group->GetBounds();
    const auto at = [&](double x, double y) {
        return Quarn::CoordPoint{double(bounds.x) + x, double(bounds.y) + y};
    };
    EXPECT_NE(group->HitTest(at(10, 10)), nullptr) << "the caption";
    EXPECT_EQ(group->HitTest(at(10, 25)), nullptr) << "between";
    IView* photo = group->HitTest(at(80, 100));
    ASSERT_NE(photo, nullptr);
    EXPECT_NE(photo, group);
}

} // namespace
