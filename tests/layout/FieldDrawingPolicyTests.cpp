// What a field's views draw in browse mode: boxes of rows other than the
// current one, the table's own row looks, entry borders on the row being
// edited, and the widths of icons and scroll bars, all as the field's
// behaviour answers them.
#include "ObjectViewFixture.h"

#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"

#include <gtest/gtest.h>

using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::FieldLayoutObject;
using Quarn::LayoutObject;
using S = Quarn::OVStyle;

namespace {

constexpr CoordRect kInBody{20, 100, 80, 20};
constexpr CoordRect kInHeader{20, 10, 80, 20};

class FieldDrawingPolicyTest : public ObjectViewFixture {
protected:
    void TearDown() override {
        for (IView* row : mRows)
            row->Release();
        ObjectViewFixture::TearDown();
    }

    FieldLayoutObject& AddField(const CoordRect& bounds, uint32_t flags = 0,
                                int32_t display = FieldLayoutObject::kEditBox) {
        auto field = std::make_unique<FieldLayoutObject>();
        field->SetFieldSpec(FirstField().GetFieldSpec());
        // A body field stands at the top of the body of what is shown: a
        // table shows the layout's table layout, whose body is one row.
        const Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
        const Quarn::LayoutPart* body = parts.GetPart(parts.FindPart(Quarn::LayoutPart::kBodyPart));
        field->SetBounds(bounds == kInBody && body ? CoordRect{bounds.x, body->GetTop(), bounds.width, bounds.height}
                                                    : bounds);
        field->SetFieldFlags(flags);
        field->SetDisplayType(display);
        return static_cast<FieldLayoutObject&>(window->GetLayout()->GetObjectStore().Add(std::move(field)));
    }
    const LayoutObject& FirstField() const {
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject) return *object;
        throw std::logic_error("the sample has fields");
    }
    /// A view of the field in the row of the found set's second record, or in no row.
    /// `host` holds the row: the layout view it belongs to.
    FieldTextView* Show(FieldLayoutObject& field, bool otherRow, bool emptyCell = false,
                        LayoutView* host = nullptr) {
        auto* view = new FieldTextView(*window, field.GetKey(), Quarn::KTSerialKey<9>(), 1);
        PartsView* row = nullptr;
        if (otherRow) {
            row = new PartsView(*window, &manager, new RowContext{window->GetRowSet()->GetRowKey(2), 2});
            (host ? host : root)->AddChild(row);
            row->SetOwningLayoutView(host ? host : root);
            mRows.push_back(row);
            row->AddChild(view);
        } else {
            root->AddChild(view);
        }
        view->Release();
        view->SetBuildContext(0, false, row, row ? row->GetOwnRow() : nullptr);
        view->InitWithBehavior(
            std::make_shared<BrowseFieldLayoutObjectBehavior>(view, window, &field, 1, emptyCell), nullptr,
            &manager);
        view->SyncFrameWithObject();
        return view;
    }
    void SetView(int32_t style) { ASSERT_FALSE(window->SetViewStyle(style).IsError()); }
    void SetLayoutFlag(uint64_t flag, bool on) {
        Quarn::OVLayout& layout = *window->GetLayout();
        layout.SetLayoutFlags(on ? layout.GetLayoutFlags() | flag : layout.GetLayoutFlags() & ~flag);
    }

    std::vector<IView*> mRows;
};

TEST_F(FieldDrawingPolicyTest, BoxesOffTheCurrentRowFollowTheLayoutAndTheTable) {
    struct Case {
        const char* name;
        int32_t view;
        bool currentRowBoxes; // layout flag 0x1
        bool otherRow;
        CoordRect bounds;
        S::Component component;
        bool drawn;
    };
    const Case cases[] = {
        {"form: every box", DataEntryView::kFormView, false, true, kInBody, S::kSelf, true},
        {"list drawing the current row's boxes: another row", DataEntryView::kListView, true, true, kInBody,
         S::kSelf, false},
        {"list drawing the current row's boxes: no row", DataEntryView::kListView, true, false, kInBody,
         S::kSelf, true},
        {"table: another row's box", DataEntryView::kTableView, false, true, kInBody, S::kSelf, true},
        {"table: another row's icon", DataEntryView::kTableView, false, true, kInBody, S::kIcon, false},
        {"table: another row's scroll-bar track", DataEntryView::kTableView, false, true, kInBody,
         S::kScrollbarTrack, false},
        {"table: an icon in no row", DataEntryView::kTableView, false, false, kInBody, S::kIcon, true},
        {"table: a body field's baseline", DataEntryView::kTableView, false, false, kInBody, S::kBaseline,
         false},
        {"table: a header field's baseline", DataEntryView::kTableView, false, false, kInHeader, S::kBaseline,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetView(c.view);
        SetLayoutFlag(BrowseFieldLayoutObjectBehavior::kCurrentRowBoxesLayoutFlag, c.currentRowBoxes);
        FieldLayoutObject& field = AddField(c.bounds);
        LayoutObjectBehavior& behavior = *Show(field, c.otherRow)->GetBehavior();
        EXPECT_EQ(behavior.DrawsBordersAndBackground(c.component), c.drawn);
        EXPECT_EQ(behavior.DrawsComponent(c.component), c.drawn);
        // The filler rows below the last record draw no box of the field at all.
        EXPECT_FALSE(Show(field, c.otherRow, true)->GetBehavior()->DrawsComponent(c.component));
    }
}

TEST_F(FieldDrawingPolicyTest, TableBodyRowsLeaveTheirNormalLookToTheTable) {
    struct Case {
        const char* name;
        int32_t view;
        CoordRect bounds;
        S::State state;
        bool styled;
    };
    const Case cases[] = {
        {"table body, normal", DataEntryView::kTableView, kInBody, S::kNormal, false},
        {"table body, focused", DataEntryView::kTableView, kInBody, S::kFocus, true},
        {"table header, normal", DataEntryView::kTableView, kInHeader, S::kNormal, true},
        {"list body, normal", DataEntryView::kListView, kInBody, S::kNormal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetView(c.view);
        LayoutObjectBehavior& behavior = *Show(AddField(c.bounds), false)->GetBehavior();
        if (c.state != S::kNormal) behavior.SetState(c.state, true);
        ASSERT_EQ(behavior.GetState(), c.state);
        EXPECT_EQ(behavior.DrawsStateStyling(S::kSelf), c.styled);
    }
}

TEST_F(FieldDrawingPolicyTest, EntryBordersShowOnTheRowBeingEditedWhenTheLayoutAsksForThem) {
    // The row lies in the window's layout view, whose active object view
    // tells what is being edited.
    FieldLayoutObject& field = AddField(kInBody);
    FieldTextView* inRow = Show(field, true, false, window->GetLayoutViewController()->GetLayoutView());
    FieldTextView* alone = Show(field, false);
    LayoutObjectBehavior& behavior = *inRow->GetBehavior();
    SetLayoutFlag(BrowseFieldLayoutObjectBehavior::kActiveRowBordersLayoutFlag, true);
    EXPECT_FALSE(behavior.DrawsActiveBorders(false)) << "nothing is being edited";

    // The row's record is made the current one and another field entered in it.
    ASSERT_FALSE(window->SelectRow(2).IsError());
    ASSERT_FALSE(window->GotoObject(FirstField().GetKey()).IsError());
    EXPECT_TRUE(behavior.DrawsActiveBorders(false));
    EXPECT_FALSE(alone->GetBehavior()->DrawsActiveBorders(false)) << "a view in no row";

    field.SetFlag(BrowseFieldLayoutObjectBehavior::kNoActiveBordersObjectFlag, true);
    EXPECT_FALSE(behavior.DrawsActiveBorders(false)) << "an object that never shows them";
    field.SetFlag(BrowseFieldLayoutObjectBehavior::kNoActiveBordersObjectFlag, false);
    field.SetEntryAllowed(false, false);
    EXPECT_FALSE(behavior.DrawsActiveBorders(false)) << "a field that takes no entry";
    field.SetEntryAllowed(true, true);
    SetLayoutFlag(BrowseFieldLayoutObjectBehavior::kActiveRowBordersLayoutFlag, false);
    EXPECT_FALSE(behavior.DrawsActiveBorders(false)) << "a layout that does not ask";
}

TEST_F(FieldDrawingPolicyTest, IconAndScrollBarStripsTakeTheWidthsOfTheFieldsStyle) {
    Quarn::ThemeDef theme;
    ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*window->GetLayout(), theme).IsError());
    S& style = theme.EditStyle(S::kField);
    style.Set(S::kIcon, S::kNormal, S::kWidth, S::Length::Pixels(14));
    style.Set(S::kScrollbarTrack, S::kNormal, S::kWidth, S::Length::Pixels(11));
    // Pop-up menus have a style of their own over the fields' one, and its width wins.
    theme.EditStyle(S::kFieldPopUpMenu).Set(S::kIcon, S::kNormal, S::kWidth, S::Length::Pixels(16));
    ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*window->GetLayout(), theme).IsError());

    constexpr uint32_t kScrollBar = FieldTextView::kVerticalScrollBarFieldFlag;
    constexpr uint32_t kIcon = FieldTextView::kIconFieldFlag;
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t display;
        double width;
    };
    const Case cases[] = {
        {"plain", 0, FieldLayoutObject::kEditBox, 0},
        {"icon", kIcon, FieldLayoutObject::kEditBox, 14},
        {"pop-up menu", 0, FieldLayoutObject::kPopUpMenu, 16},
        {"scroll bar", kScrollBar, FieldLayoutObject::kEditBox, 11},
        {"scroll bar and icon", kScrollBar | kIcon, FieldLayoutObject::kEditBox, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldTextView* view = Show(AddField(kInBody, c.flags, c.display), false);
        EXPECT_EQ(view->GetBehavior()->GetIconOrScrollbarWidth(), c.width);
        if (c.flags & kIcon) {
            view->BuildSubviewsIfNeeded();
            view->LayoutIfNeeded(false);
            ASSERT_NE(view->GetIconBlockView(), nullptr);
            EXPECT_EQ(view->GetIconBlockView()->GetFrame().width, c.width) << "the strip is as wide";
        }
    }
}

TEST_F(FieldDrawingPolicyTest, AFieldHidesWhatLiesBeneathOnlyInTableViewOrAFixedPart) {
    struct Case {
        const char* name;
        int32_t view;
        CoordRect bounds;
        int32_t display;
        bool opaque;
    };
    // The sample's fields are filled white.
    const Case cases[] = {
        {"form", DataEntryView::kFormView, kInBody, FieldLayoutObject::kEditBox, false},
        {"table", DataEntryView::kTableView, kInBody, FieldLayoutObject::kEditBox, true},
        {"list header", DataEntryView::kListView, kInHeader, FieldLayoutObject::kEditBox, true},
        {"table pop-up menu", DataEntryView::kTableView, kInBody, FieldLayoutObject::kPopUpMenu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetView(c.view);
        FieldTextView* view = Show(AddField(c.bounds, 0, c.display), false);
        EXPECT_EQ(view->GetBehavior()->IsOpaque(false), c.opaque);
    }
}

// Every repetition after the first gives up the divider between it and the
// one before at its leading edge: 1 point when the style draws none, none
// for a hidden one, else its width rounded up to a whole point.
TEST_F(FieldDrawingPolicyTest, RepetitionsAfterTheFirstGiveUpTheDividerAtTheirLeadingEdge) {
    struct Case {
        const char* name;
        int32_t style; // of the repetition border; 0: the theme gives none
        double width;
        int16_t repetitions;
        int32_t rotation;
        CoordRect second; // the second repetition's unrotated frame
        CoordRect rotated;
    };
    constexpr CoordRect kDown{20, 121, 90, 19}, kAcross{121, 100, 99, 20};
    const Case cases[] = {
        {"no divider, down", 0, 0, 3, 0, kDown, kDown},
        {"solid 2.5, down", S::kBorderSolid, 2.5, 3, 0, {20, 123, 90, 17}, {20, 123, 90, 17}},
        {"hidden, down", S::kBorderHidden, 4, 3, 0, {20, 120, 90, 20}, {20, 120, 90, 20}},
        {"no divider, across", 0, 0, -3, 0, kAcross, kAcross},
        {"no divider, down, turned over", 0, 0, 3, 1800, kDown, {20, 120, 90, 19}},
        {"no divider, across, turned a quarter", 0, 0, -3, 2700, kAcross, {120, 101, 100, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quarn::ThemeDef theme;
        ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*window->GetLayout(), theme).IsError());
        S& style = theme.EditStyle(S::kField);
        if (c.style) {
            style.Set(S::kRepeatBorder, S::kNormal, S::kBorderBottomStyle, c.style);
            style.Set(S::kRepeatBorder, S::kNormal, S::kBorderBottomWidth, S::Length::Pixels(c.width));
        }
        ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*window->GetLayout(), theme).IsError());

        FieldLayoutObject& field =
            AddField(c.repetitions < 0 ? CoordRect{20, 100, 300, 20} : CoordRect{20, 100, 90, 60});
        field.SetRepetitionsShown(c.repetitions);
        field.SetRotation(c.rotation);
        // A manager of its own reads the theme as now written.
        ProLayoutObjectRenderProxyManager boxes;
        auto* view = new FieldTextView(*window, field.GetKey(), Quarn::KTSerialKey<9>(), 2);
        root->AddChild(view);
        view->Release();
        view->InitWithBehavior(std::make_shared<BrowseFieldLayoutObjectBehavior>(view, window, &field, 2),
                               nullptr, &boxes);
        EXPECT_EQ(view->GetBehavior()->GetUnrotatedBounds(), c.second);
        EXPECT_EQ(view->GetBehavior()->GetBounds(), c.rotated);
        view->RemoveFromParent();
        if (c.style) {
            style.Set(S::kRepeatBorder, S::kNormal, S::kBorderBottomStyle, S::kBorderNone);
            ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*window->GetLayout(), theme).IsError());
        }
    }
}

} // namespace
