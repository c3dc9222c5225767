// The views of text objects: their text with merge fields filled from the
// record, and how they follow their text's size.
#include "ObjectViewFixture.h"

#include "dbcore/DBCursor.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/objects/TextLayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "layout/objects/UnsupportedLayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/ObjectTextStyle.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XText.h"
#include "viewkit/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

// Finds views through the objects they show instead of by fixed positions in the view tree. A test
// looks a view up, drives it directly or through the window, and checks the view or its object.
// Where a test calls BuildWindowViews after changing the record or the mode, it looks the view up
// again, because a pointer taken before that belongs to the earlier tree.
class TextLayoutObjectViewTest : public ObjectViewFixture {
protected:
    /// The window's view of the first text object the predicate accepts.
    TextLayoutObjectView* FindTextView(const std::function<bool(const LayoutObject&)>& wanted) {
        // Spelled out as a std::function, not auto, so that the lambda can call itself. The search
        // goes depth first with a parent before its children, so "first" means the nearest to the
        // top, then the earliest child.
        std::function<TextLayoutObjectView*(IView*)> search = [&](IView* view) -> TextLayoutObjectView* {
            // A text view without an object is passed over before the predicate, which takes a
            // reference, could see it. A view that is passed over or refused still has its
            // children searched.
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
        // Gives null when no text in the tree carries the flag, so callers assert on the result
        // before using it.
        return FindTextView([](const LayoutObject& object) {
            return object.HasTextFlag(LayoutObject::kMergeFieldsTextFlag);
        });
    }
    // Posted messages are delivered last, so that whatever the view update or the flush posts has
    // also arrived when the test looks.
    void Settle() {
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(true);
        Viewkit::DeliverPostedMessages();
    }
};

TEST_F(TextLayoutObjectViewTest, MergeFieldsShowTheCurrentRecordsValuesAndTheirNamesInLayoutMode) {
    TextLayoutObjectView* header = MergeView();
    ASSERT_NE(header, nullptr) << "the sample's header names the contact";
    EXPECT_EQ(header->GetDisplayText(), u"Ada Quillfeather");
    ASSERT_NE(header->GetOwnTextView(), nullptr);
    // The layout object view is itself the provider of its inner text view, which is how the
    // filled-in text reaches the screen.
    EXPECT_EQ(header->GetOwnTextView()->GetTextObjectProvider(), header);

    ASSERT_FALSE(window->SelectRow(3).IsError());
    // The form's views are made again for the record the window moved to.
    BuildWindowViews();
    Settle();
    // The earlier pointer is replaced, not reused: it came from the tree before BuildWindowViews.
    header = MergeView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetDisplayText(), u"Corin Halvane");

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    BuildWindowViews();
    Settle();
    header = MergeView();
    ASSERT_NE(header, nullptr);
    // In layout mode the text shows each field's name between double angle brackets, whatever
    // record is current, and keeps the blank between the two fields.
    EXPECT_EQ(header->GetDisplayText(), u"<<First Name>> <<Last Name>>");
}

TEST_F(TextLayoutObjectViewTest, AViewFollowsItsTextsWidthKeepingTheEdgeItsAlignmentHoldsTo) {
    // A text without merge fields is picked, so that the text does not depend on the current
    // record.
    TextLayoutObjectView* view = FindTextView(
        [](const LayoutObject& object) { return !object.HasTextFlag(LayoutObject::kMergeFieldsTextFlag); });
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->MayResizeToText());
    // The left edge is at 100, the centre at 140 and the right edge at 180; each alignment must
    // keep one of these in place.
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
        // TextWidthChanged moves and widens the frame itself, so every case starts again from the
        // same one; otherwise the growth could not be counted from 80.
        view->SetFrame(start);
        // The view returns the width it took, which may be more than the 120 reported. The
        // expected frame is worked out from the returned width for that reason.
        const double width = double(view->TextWidthChanged(120, c.alignment));
        ASSERT_GE(width, 120) << c.alignment;
        const double growth = width - 80;
        // With a width of exactly 120 the growth is 40: left aligned keeps x at 100, centred moves
        // it to 80 (centre still 140), right aligned to 60 (right edge still 180). Top and height
        // stay as they were.
        EXPECT_EQ(view->GetFrame(), (CoordRect{100 - growth * c.keptShare, 50, width, 20})) << c.alignment;
    }
    // An empty text (a merge text in find mode) keeps the designed width, so
    // the next record's text is laid out as wide as before, not in a column.
    const double designed = double(view->ComputeFrameRect(nullptr).width);
    view->SetFrame(start);
    EXPECT_EQ(double(view->TextWidthChanged(0, XText::kAlignLeft)), designed);

    // The same view is asked again without BuildWindowViews, so its answer has to follow the
    // window's present mode, not the mode it was made in.
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    EXPECT_FALSE(view->MayResizeToText());
    EXPECT_EQ(double(view->TextWidthChanged(10, XText::kAlignLeft)), 0) << "layout mode keeps the design";
}

TEST_F(TextLayoutObjectViewTest, ResizingLaysTheTextOutAgainUnlessTheObjectIsLocked) {
    TextLayoutObjectView* view = FindTextView([](const LayoutObject&) { return true; });
    ASSERT_NE(view, nullptr);
    LayoutObject* object = view->GetLayoutObject();
    // Both the lock and the relayout flag are set outright in each round, so neither the sample's
    // own values nor the round before can decide the result.
    for (const bool locked : {true, false}) {
        object->SetFlag(LayoutObject::kLockedFlag, locked);
        object->SetTextFlag(LayoutObject::kRelayoutTextFlag, false);
        // Read anew each round, so the new width is 10 more than the object's present one whether
        // or not the locked round changed it.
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
        // A match ends the search at once, so for nested groups the outer one is found, not the
        // one inside.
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
    // Turns an offset from the group's corner into a point in the coordinates HitTest takes. It
    // works on a copy of the bounds, so it can still be used after the views are rebuilt further
    // down.
    const auto at = [&](double x, double y) {
        return Quarn::CoordPoint{double(bounds.x) + x, double(bounds.y) + y};
    };
    EXPECT_NE(group->HitTest(at(10, 10)), nullptr) << "the caption";
    // 25 is inside the group's box but above the photo's start at 30, so a hit test that went by
    // the box alone would fail here.
    EXPECT_EQ(group->HitTest(at(10, 25)), nullptr) << "between";
    IView* photo = group->HitTest(at(80, 100));
    ASSERT_NE(photo, nullptr);
    // The hit has to be something inside the group; returning the group itself would hide which
    // member was clicked.
    EXPECT_NE(photo, group);

    // Acting as one button, the group takes its members' events first, but
    // not in layout mode, where they are edited one by one.
    EXPECT_FALSE(group->HasEventPriority(nullptr, at(10, 10)));
    // The flag is set on the object and the view is not rebuilt, so the view must read it when
    // asked.
    group->GetLayoutObject()->SetFlag(LayoutObject::kButtonGroupFlag, true);
    EXPECT_TRUE(group->GetLayoutObject()->IsButton());
    EXPECT_TRUE(group->HasEventPriority(nullptr, at(10, 10)));
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    BuildWindowViews();
    // The flag was set on the object, not on the old view, so the new view meets the same button
    // group and the mode is what changes the answer.
    group = search(window->GetLayoutViewController()->GetLayoutView());
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->HasEventPriority(nullptr, at(10, 10)));
}

// A group of one line stands for the line: its frame is the line's, as the
// group's parent sees it; a group of more members keeps its own.
TEST_F(TextLayoutObjectViewTest, AGroupOfOneLineReportsTheLinesFrame) {
    Quarn::OVLayout& layout = *window->GetLayout();
    LayoutObject* group = layout.AddObject(LayoutObject::kGroupObject, {20, 200, 100, 60});
    LayoutObject* line = layout.AddObject(LayoutObject::kLineObject, {30, 230, 80, 1});
    ASSERT_NE(group, nullptr);
    ASSERT_NE(line, nullptr);
    line->SetParentKey(group->GetKey());
    // The parent's reference keeps the view alive once the creator's own is released, so the
    // returned pointer is good for as long as the view stays in its parent. The view is put into
    // the tree before it is initialized.
    const auto show = [&](LayoutObjectView* view, IView* parent) {
        parent->AddChild(view);
        view->Release();
        view->SetControlViewFactory(&GetSharedControlViewFactory());
        view->InitWithBehavior(nullptr, nullptr, &manager);
        return view;
    };
    auto* groupView = static_cast<GroupLayoutObjectView*>(
        show(new GroupLayoutObjectView(*window, group->GetKey(), Quarn::KTSerialKey<9>(), 1), root));
    groupView->SetFrame({20, 200, 100, 60});
    // True before the line has any view, so the group counts the layout's member objects, not its
    // child views.
    ASSERT_TRUE(groupView->IsSingleLineGroup());
    LayoutObjectView* lineView =
        show(new LayoutObjectView(*window, line->GetKey(), Quarn::KTSerialKey<9>(), 1), groupView);
    // The frame is relative to the group: the line's 30, 230 in the layout less the group's 20,
    // 200 gives 10, 30.
    lineView->SetFrame({10, 30, 80, 1});
    // Adding the group's origin back, 20 + 10 and 200 + 30, gives the line's place as the group's
    // parent sees it.
    EXPECT_EQ(groupView->GetCachedFrame(), (CoordRect{30, 230, 80, 1}));

    LayoutObject* second = layout.AddObject(LayoutObject::kLineObject, {30, 240, 80, 1});
    ASSERT_NE(second, nullptr);
    second->SetParentKey(group->GetKey());
    // The second line gets no view; initializing the group again after the member was added is
    // enough for it to stop being a one-line group.
    groupView->InitWithBehavior(nullptr, nullptr, &manager);
    EXPECT_FALSE(groupView->IsSingleLineGroup());
    EXPECT_NE(groupView->GetCachedFrame(), (CoordRect{30, 230, 80, 1}));
}

TEST_F(TextLayoutObjectViewTest, AnUnsupportedObjectIsACrossedLabelledBoxInLayoutModeOnly) {
    LayoutObject* bar = window->GetLayout()->AddObject(LayoutObject::kButtonBarObject, {20, 420, 120, 40});
    ASSERT_NE(bar, nullptr);
    auto* view = new UnsupportedLayoutObjectView(*window, bar->GetKey(), Quarn::KTSerialKey<9>(), 1);
    root->AddChild(view);
    view->Release();
    view->SetControlViewFactory(&GetSharedControlViewFactory());
    view->InitWithBehavior(nullptr, nullptr, &manager);
    // Takes the object's 120 by 40 size, from which the box expected below is worked out.
    view->SyncFrameWithObject();

    // Each call draws into a fresh recorder and keeps the colour, line and rectangle strokes in
    // their drawing order. Other calls, such as those for the label's text, are left out so that
    // the checks can go by index.
    const auto strokes = [&] {
        RecordingGraphics graphics;
        view->DrawView(graphics, view->GetBounds());
        std::vector<RecordingGraphics::Call> found;
        for (const RecordingGraphics::Call& call : graphics.GetCalls())
            if (call.op == RecordingGraphics::Op::StrokeColor || call.op == RecordingGraphics::Op::Line ||
                call.op == RecordingGraphics::Op::StrokeRect)
                found.push_back(call);
        return found;
    };
    view->BuildSubviewsIfNeeded();
    EXPECT_EQ(view->GetLabelView(), nullptr);
    EXPECT_TRUE(strokes().empty()) << "browse mode shows nothing";

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    // Built a second time, because the first build ran in browse mode and left no label.
    view->BuildSubviews();
    ASSERT_NE(view->GetLabelView(), nullptr);
    Quarn::unistring label;
    const_cast<TextView*>(view->GetLabelView())->GetString(label);
    EXPECT_EQ(label.ToUTF8(), "Unsupported object");
    const std::vector<RecordingGraphics::Call> drawn = strokes();
    // An assertion, not an expectation, since the checks below index up to 4: a colour, two lines,
    // a second colour and the rectangle.
    ASSERT_EQ(drawn.size(), 5u);
    // Two grey diagonals corner to corner, then the black box, half a unit in.
    const CoordRect box{0.5, 0.5, 119, 39};
    EXPECT_EQ(drawn[0].color, (igColor{0.5f, 0.5f, 0.5f, 1}));
    // Half a unit off each side of 120 by 40 leaves 119 by 39, so this diagonal runs from 0.5, 0.5
    // to 119.5, 39.5.
    EXPECT_EQ(drawn[1].from, (Quarn::CoordPoint{box.x, box.y}));
    EXPECT_EQ(drawn[1].to, (Quarn::CoordPoint{box.Right(), box.Bottom()}));
    EXPECT_EQ(drawn[2].from, (Quarn::CoordPoint{box.Right(), box.y}));
    EXPECT_EQ(drawn[2].to, (Quarn::CoordPoint{box.x, box.Bottom()}));
    EXPECT_EQ(drawn[3].color, igColor::kBlack);
    EXPECT_EQ(drawn[4].op, RecordingGraphics::Op::StrokeRect);
    EXPECT_EQ(drawn[4].rect, box);
}

// A text's look: the object's own values, else its theme's for its kind, a
// state without its own value showing the normal state's.
TEST(ObjectTextStyleTest, TheObjectsOwnValuesComeBeforeItsThemes) {
    // Sets size, colour and alignment but no weight, slant or font, so an object silent on those
    // gets plain characters in the document font.
    OVStyle theme;
    theme.Set(OVStyle::kFontSize, OVStyle::Length::Pixels(14));
    theme.Set(OVStyle::kTextColor, OVStyle::Color{0, 0, 1, 1});
    theme.Set(OVStyle::kTextAlign, int32_t(OVStyle::kAlignCenter));
    const Quarn::ObjectStyle themeStyle(OVStyle::kTextBox, &theme);
    struct Case {
        const char* name;
        std::vector<std::pair<OVStyle::Property, OVStyle::Value>> own;
        OVStyle::State state;
        double size;
        bool bold, italic;
        igColor color;
        int32_t alignment;
    };
    const igColor blue{0, 0, 1, 1};
    // Each property is resolved by itself: the justified case changes the alignment and still has
    // the theme's 14 and blue. A size of 1e6 is dropped for the theme's 14, not cut to a limit,
    // and the double 700.0 is not taken for a weight, which is held as an int32_t.
    const Case kCases[] = {
        {"the theme's", {}, OVStyle::kNormal, 14, false, false, blue, XText::kAlignCenter},
        {"own over theme",
         {{OVStyle::kFontSize, OVStyle::Length::Pixels(20)},
          {OVStyle::kFontWeight, int32_t(OVStyle::kWeightBold)},
          {OVStyle::kFontStyle, int32_t(OVStyle::kFontItalic)},
          {OVStyle::kTextColor, OVStyle::Color{1, 0, 0, 1}},
          {OVStyle::kTextAlign, int32_t(OVStyle::kAlignRight)}},
         OVStyle::kNormal,
         20,
         true,
         true,
         {1, 0, 0, 1},
         XText::kAlignRight},
        {"a state shows the normal values",
         {{OVStyle::kFontWeight, int32_t(OVStyle::kWeightBold)}},
         OVStyle::kPlaceholder,
         14,
         true,
         false,
         blue,
         XText::kAlignCenter},
        {"a size out of reason is the theme's",
         {{OVStyle::kFontSize, OVStyle::Length::Pixels(1e6)}},
         OVStyle::kNormal,
         14,
         false,
         false,
         blue,
         XText::kAlignCenter},
        {"justified",
         {{OVStyle::kTextAlign, int32_t(OVStyle::kAlignJustify)}},
         OVStyle::kNormal,
         14,
         false,
         false,
         blue,
         XText::kAlignJustified},
        {"a value of the wrong kind is ignored",
         {{OVStyle::kFontWeight, 700.0}},
         OVStyle::kNormal,
         14,
         false,
         false,
         blue,
         XText::kAlignCenter},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so no value set for one carries over to the next.
        LayoutObject object(LayoutObject::kTextObject);
        for (const auto& [property, value] : c.own)
            object.EditOwnStyle().Set(property, value);
        const ObjectTextStyle style = ObjectTextStyle::Resolve(object, &themeStyle, c.state);
        EXPECT_EQ(style.characters.size, c.size);
        EXPECT_EQ(style.characters.bold, c.bold);
        EXPECT_EQ(style.characters.italic, c.italic);
        EXPECT_EQ(style.characters.color, c.color);
        EXPECT_EQ(style.alignment, c.alignment);
    }
    // The face's bits give the underline and strike-through; a weight of the
    // object's own has the last word over the face's bold.
    LayoutObject faced(LayoutObject::kTextObject);
    // No weight is set yet, so the bold checked below can come from the face's bit alone.
    faced.EditOwnStyle().Set(
        OVStyle::kFontFace,
        int32_t(XCharStyle::kFaceUnderline | XCharStyle::kFaceStrikethrough | XCharStyle::kFaceBold));
    ObjectTextStyle face = ObjectTextStyle::Resolve(faced, &themeStyle, OVStyle::kNormal);
    EXPECT_EQ(face.characters.underline, igUnderline::kSingle);
    EXPECT_TRUE(face.characters.strikethrough);
    EXPECT_TRUE(face.characters.bold);
    // The face value stays as it was: the normal weight takes away its bold but leaves its
    // strike-through.
    faced.EditOwnStyle().Set(OVStyle::kFontWeight, int32_t(OVStyle::kWeightNormal));
    face = ObjectTextStyle::Resolve(faced, &themeStyle, OVStyle::kNormal);
    EXPECT_FALSE(face.characters.bold);
    EXPECT_TRUE(face.characters.strikethrough);

    // The font by its number: the object's own over its theme's; a number no
    // face has draws in the document font.
    OVStyle serifTheme;
    serifTheme.Set(OVStyle::kFontId, int32_t(1));
    const Quarn::ObjectStyle serifStyle(OVStyle::kTextBox, &serifTheme);
    // Fonts 0, 1 and 2 are Sans, Serif and Monospace. An own 0 over the serif theme gives Sans, so
    // 0 counts as a value, not as unset. An own -3 over the same theme also gives Sans: an unknown
    // number goes to the document font and does not fall back to the theme's.
    const struct {
        std::optional<int32_t> own;
        const Quarn::IStyle* theme;
        const char16_t* family;
    } fonts[] = {{std::nullopt, &themeStyle, u"Sans"}, {2, &themeStyle, u"Monospace"}, {std::nullopt, &serifStyle, u"Serif"},
                 {0, &serifStyle, u"Sans"},            {7, &themeStyle, u"Sans"},      {-3, &serifStyle, u"Sans"}};
    for (const auto& f : fonts) {
        LayoutObject fonted(LayoutObject::kTextObject);
        // Without a number the property is left unset, which is what lets the theme's font
        // through.
        if (f.own) fonted.EditOwnStyle().Set(OVStyle::kFontId, *f.own);
        EXPECT_EQ(ObjectTextStyle::Resolve(fonted, f.theme, OVStyle::kNormal).characters.fontName,
                  Quarn::unistring(f.family))
            << f.own.value_or(-100);
    }

    // Without a theme the text engine's defaults stand.
    const ObjectTextStyle plain =
        ObjectTextStyle::Resolve(LayoutObject(LayoutObject::kTextObject), nullptr, OVStyle::kNormal);
    // The object passed to Resolve was a temporary and is gone by now, so the style has to hold
    // its values itself.
    EXPECT_EQ(plain.characters, XCharStyle{});
    EXPECT_EQ(plain.alignment, XText::kAlignLeft);
}

} // namespace
