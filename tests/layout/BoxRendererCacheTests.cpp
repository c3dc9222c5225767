/*
 * Checks the cache that turns object and part styles into ready style boxes, first on its own and
 * then through the running program's document window. The cache tests use two fields with styles
 * of their own, and a null rectangle as a probe that looks a box up without building one. The
 * window tests run an update pass, collect the layout object views it leaves, and look at the
 * boxes of the fields among them. One of them compares a field's box with the theme read
 * separately from the layout and goes down to the pixels painted.
 */
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"
#include "win/WinGdi.h"

#include <gtest/gtest.h>

#include <algorithm>

using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

// Two fields, one with fixed corners and one whose corners follow its size.
class BoxRendererCacheTest : public ::testing::Test {
protected:
    BoxRendererCacheTest() {
        // The store owns both objects; fixed and relative are plain pointers to them and stay
        // usable as long as the fixture.
        fixed = &store.Add(std::make_unique<LayoutObject>(LayoutObject::kFieldObject));
        relative = &store.Add(std::make_unique<LayoutObject>(LayoutObject::kFieldObject));
        fixedStyle.GetOwnStyle().Set(OVStyle::kBorderTopLeftRadius,
                                     OVStyle::Radius{OVStyle::Length::Pixels(4), OVStyle::Length::Pixels(4)});
        relativeStyle.GetOwnStyle().Set(
            OVStyle::kBorderTopLeftRadius,
            OVStyle::Radius{OVStyle::Length::Percent(10), OVStyle::Length::Percent(10)});
    }
    BoxRendererCache::BoxRef Get(const LayoutObject& object, const CoordRect* rect,
                                 OVStyle::State state = OVStyle::kNormal, bool* changed = nullptr) {
        const Quarn::IStyle* style = &object == fixed ? &fixedStyle : &relativeStyle;
        return cache.GetForObject(object, style, OVStyle::kSelf, state, rect, nullptr, {}, changed);
    }

    Quarn::LayoutObjectStore store;
    LayoutObject* fixed{nullptr};
    LayoutObject* relative{nullptr};
    Quarn::ObjectStyle fixedStyle{OVStyle::kField};
    Quarn::ObjectStyle relativeStyle{OVStyle::kField};
    BoxRendererCache cache;
};

TEST_F(BoxRendererCacheTest, OneBoxIsKeptPerObjectComponentAndStateAndReused) {
    const CoordRect rect{0, 0, 100, 20};
    EXPECT_EQ(Get(*fixed, nullptr), nullptr) << "nothing is built without a rectangle";
    bool changed = false;
    const BoxRendererCache::BoxRef box = Get(*fixed, &rect, OVStyle::kNormal, &changed);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(box->topLeftRadius, (Quarn::CoordSize{4, 4}));
    // changed is still true from the first build, so the call must write false itself when it
    // finds the box.
    EXPECT_EQ(Get(*fixed, &rect, OVStyle::kNormal, &changed), box);
    EXPECT_FALSE(changed);
    // A null rectangle returns the box already kept, where before the first build it returned
    // null.
    EXPECT_EQ(Get(*fixed, nullptr), box);

    EXPECT_NE(Get(*fixed, &rect, OVStyle::kFocus), box);
    EXPECT_NE(Get(*relative, &rect), box);
    EXPECT_NE(
        cache.GetForObject(*fixed, &fixedStyle, OVStyle::kInnerBorder, OVStyle::kNormal, &rect, nullptr, {}),
        box);
    // The boxes made for another state, object and component have taken places of their own and
    // not pushed this one out.
    EXPECT_EQ(Get(*fixed, &rect), box);
}

TEST_F(BoxRendererCacheTest, ANewRectangleMovesABoxThatDoesNotDependOnItAndRebuildsOneThatDoes) {
    const CoordRect first{0, 0, 100, 20}, moved{30, 40, 100, 20}, resized{0, 0, 200, 40};
    // Percentage corners depend on the size and not on the position: moving to 30, 40 at 100 by 20
    // keeps the box, while 200 by 40 forces a new one. 10 percent of the width makes the corner 10
    // at first and 20 after resizing; the fixed one stays 4.
    const struct {
        bool relativeCorners;
        CoordRect next;
        bool rebuilt;
    } cases[] = {{false, moved, false}, {false, resized, false}, {true, moved, false}, {true, resized, true}};
    for (const auto& c : cases) {
        // Emptied so that the next Get builds from the first rectangle and does not meet a box the
        // previous case left.
        cache.Clear();
        const LayoutObject& object = c.relativeCorners ? *relative : *fixed;
        const BoxRendererCache::BoxRef box = Get(object, &first);
        bool changed = false;
        const BoxRendererCache::BoxRef next = Get(object, &c.next, OVStyle::kNormal, &changed);
        SCOPED_TRACE(testing::Message() << "relative " << c.relativeCorners << " to " << c.next.width);
        EXPECT_EQ(changed, c.rebuilt);
        // A kept box is moved in place, so the earlier reference sees the new rectangle. A rebuilt
        // one is a separate box, and the earlier reference keeps the old rectangle.
        EXPECT_EQ(next != box, c.rebuilt);
        EXPECT_EQ(next->rect, c.next);
        EXPECT_EQ(next->contentRect.width, c.next.width);
        EXPECT_EQ(next->topLeftRadius.width, c.relativeCorners ? c.next.width / 10 : 4);
        // A view still drawing with the old box finds it whole.
        EXPECT_EQ(box->rect, c.rebuilt ? first : c.next);
    }
}

TEST_F(BoxRendererCacheTest, ABoxBuiltWithoutALayoutViewIsRebuiltWhenOneIsGiven) {
    const CoordRect rect{0, 0, 100, 20};
    const BoxRendererCache::BoxRef box = Get(*fixed, &rect);
    const BoxLayoutViewInfo layoutView;
    bool changed = false;
    // Object, component, state and rectangle are the same as before, so the layout view is the one
    // thing that can cause the rebuild. A box made without one is marked by noLayoutView.
    const BoxRendererCache::BoxRef withView =
        cache.GetForObject(*fixed, &fixedStyle, OVStyle::kSelf, OVStyle::kNormal, &rect, nullptr,
                           {&layoutView, false}, &changed);
    EXPECT_TRUE(changed);
    EXPECT_NE(withView, box);
    EXPECT_FALSE(withView->noLayoutView);
}

TEST_F(BoxRendererCacheTest, RemovingAnObjectDropsItsBoxesAndTheUnknownKeyDropsAll) {
    const CoordRect rect{0, 0, 100, 20};
    const BoxRendererCache::BoxRef fixedBox = Get(*fixed, &rect);
    const BoxRendererCache::BoxRef relativeBox = Get(*relative, &rect);
    // Storing a rectangle needs a box the cache holds; after RemoveObject below, such a call
    // returns false. The last argument is part of the lookup: stored under 3, 4, the rectangle is
    // not found under 5, 4.
    ASSERT_TRUE(
        cache.SetCachedBoxRect(fixed->GetKey(), {1, 2, 3, 4}, OVStyle::kSelf, OVStyle::kNormal, {3, 4}));
    const auto cached = cache.GetCachedBoxRect(fixed->GetKey(), OVStyle::kSelf, OVStyle::kNormal, {3, 4});
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->first, (CoordRect{1, 2, 3, 4}));
    EXPECT_FALSE(cache.GetCachedBoxRect(fixed->GetKey(), OVStyle::kSelf, OVStyle::kNormal, {5, 4}));

    cache.RemoveObject(fixed->GetKey());
    // The null rectangle keeps this check from building the box again, which would hide that it
    // was dropped.
    EXPECT_EQ(Get(*fixed, nullptr), nullptr);
    EXPECT_FALSE(cache.GetCachedBoxRect(fixed->GetKey(), OVStyle::kSelf, OVStyle::kNormal, {3, 4}));
    EXPECT_FALSE(cache.SetCachedBoxRect(fixed->GetKey(), {}, OVStyle::kSelf, OVStyle::kNormal, {}));
    EXPECT_EQ(Get(*relative, nullptr), relativeBox);
    EXPECT_EQ(fixedBox->rect, rect) << "the caller's reference outlives the entry";

    // A default-made key names neither object, and removing it empties the object boxes as a
    // whole, relative's included.
    cache.RemoveObject(Quarn::KTSerialKey<9>());
    EXPECT_EQ(Get(*relative, nullptr), nullptr);
}

TEST_F(BoxRendererCacheTest, PartsShareBoxesByKindAndRowKindAndOutliveTheRemovalOfEveryObject) {
    const CoordRect row{0, 0, 100, 30}, taller{0, 0, 100, 60};
    // Part boxes are found by part kind and by plain or alternate row, with no object key, so many
    // rows can share one.
    const auto part = [&](bool alternate, const CoordRect* rect, const Quarn::IStyle* style = nullptr) {
        return cache.GetForPart(style ? style : &relativeStyle, Quarn::LayoutPart::kBodyPart, alternate,
                                OVStyle::kSelf, OVStyle::kNormal, rect, nullptr, {});
    };
    EXPECT_EQ(part(false, nullptr), nullptr) << "nothing is built without a rectangle";
    const BoxRendererCache::BoxRef plain = part(false, &row);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(part(false, &row), plain) << "every plain row draws the same box";
    const BoxRendererCache::BoxRef alternate = part(true, &row);
    EXPECT_NE(alternate, plain);
    EXPECT_EQ(part(true, &row), alternate);
    EXPECT_NE(cache.GetForPart(&relativeStyle, Quarn::LayoutPart::kHeaderPart, false, OVStyle::kSelf,
                               OVStyle::kNormal, &row, nullptr, {}),
              plain);

    // Corners that follow the size make a taller body a box of its own.
    const BoxRendererCache::BoxRef tall = part(false, &taller);
    EXPECT_NE(tall, plain);
    EXPECT_EQ(tall->rect, taller);

    (void)Get(*fixed, &row);
    // The call above puts an object box in the cache for this removal to drop. Part boxes are kept
    // apart from it, and ClearParts is what empties those.
    cache.RemoveObject(Quarn::KTSerialKey<9>());
    EXPECT_EQ(Get(*fixed, nullptr), nullptr);
    EXPECT_EQ(part(true, nullptr), alternate) << "the parts keep their boxes";
    cache.ClearParts();
    EXPECT_EQ(part(true, nullptr), nullptr);
}

// The bundled solution's form, drawn by the running program.
class StyledFieldViewTest : public DocWindowFixture {};

TEST_F(StyledFieldViewTest, AFieldViewDrawsTheBoxItsLayoutsThemeGives) {
    DocViewController& docView = *window->GetDocViewController();
    // Together these two calls run an update pass now, so the views collected next are the ones
    // that pass leaves.
    docView.SetNeedsUpdate(0);
    docView.UpdateIfNeeded();
    std::vector<LayoutObjectView*> views;
    CollectLayoutObjectViews(docView.GetLayoutViewController()->GetLayoutView()->GetPartsView(), views,
                             false);
    const auto field = std::find_if(views.begin(), views.end(), [](LayoutObjectView* view) {
        const LayoutObject* object = view->GetLayoutObject();
        return object && object->GetType() == LayoutObject::kFieldObject;
    });
    ASSERT_NE(field, views.end());
    LayoutObjectView& view = **field;

    const StyleImagedBox* box = view.GetStyleBox(view.GetBlockRect(), OVStyle::kSelf, OVStyle::kNormal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(view.GetStyleBoxForUpdate(view.GetBlockRect(), OVStyle::kSelf, OVStyle::kNormal), box);
    EXPECT_EQ(box->topLeftRadius, (Quarn::CoordSize{4, 4}));
    Quarn::ThemeDef theme;
    // Read straight from the layout and not through the view, so the expected colours do not come
    // from the box being checked.
    ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*window->GetLayout(), theme).IsError());
    const OVStyle* themeField = theme.GetStyle(OVStyle::kField);
    ASSERT_NE(themeField, nullptr);
    // get_if gives null both for a property that is not set and for one that holds another type. A
    // border colour is required here, while the background below is compared only if the theme has
    // one as a colour.
    const auto* border = std::get_if<OVStyle::Color>(
        themeField->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderLeftColor));
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(box->borders.left.color, StyleConverter::ToColor(*border));
    if (const auto* fill = std::get_if<OVStyle::Color>(
            themeField->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor))) {
        EXPECT_EQ(box->backgroundLayers.backgroundColor, StyleConverter::ToColor(*fill));
    }

    // The left border, half way down, against the part just beside the field.
    CTopLevelView* host = window->GetWindowController()->GetTopLevelView();
    ASSERT_NE(host, nullptr);
    TopLevelViewWin32* top = host->GetTopLevelView();
    // The form's views are bound without their block views; the visible pass
    // builds them, as here.
    view.BuildSubviewsIfNeeded();
    // The marking gives DisplayIfNeeded something to paint, and the painting must be done before
    // the surface is read.
    top->NeedsDisplay(true);
    top->DisplayIfNeeded();
    Win::WindowSurface surface;
    ASSERT_TRUE(Win::ReadWindowSurface(host->GetSafeHwnd(), surface));
    // Half way down keeps clear of the rounded corners, where the border curves away. One point
    // lies in the middle of the left border's width, the other 3 outside the box; both are turned
    // into top-level coordinates, as the surface is addressed that way.
    const double midY = box->rect.y + box->rect.height / 2;
    const Quarn::CoordPoint onBorder =
        view.ConvertPointToView({box->rect.x + box->borders.left.width.Value() / 2, midY}, top);
    const Quarn::CoordPoint beside = view.ConvertPointToView({box->rect.x - 3, midY}, top);
    const uint32_t borderPixel = surface.At(int(onBorder.x), int(onBorder.y));
    EXPECT_NE(borderPixel, 0u) << "the field lies inside the window";
    EXPECT_NE(borderPixel, surface.At(int(beside.x), int(beside.y)));
}

// A theme rewritten while its layout is shown (a style redefined in layout
// mode) shows in the views the next update pass builds.
TEST_F(StyledFieldViewTest, TheViewsOfTheNextPassReadTheLayoutsThemeAgain) {
    DocViewController& docView = *window->GetDocViewController();
    // Runs an update pass and collects the views anew at each call, since a pass can build others.
    // The pointer it returns is used before the next call and not after it.
    const auto firstFieldBox = [&]() -> const StyleImagedBox* {
        docView.SetNeedsUpdate(0);
        docView.UpdateIfNeeded();
        std::vector<LayoutObjectView*> views;
        CollectLayoutObjectViews(docView.GetLayoutViewController()->GetLayoutView()->GetPartsView(), views,
                                 false);
        for (LayoutObjectView* view : views) {
            const LayoutObject* object = view->GetLayoutObject();
            if (object && object->GetType() == LayoutObject::kFieldObject)
                return view->GetStyleBox(view->GetBlockRect(), OVStyle::kSelf, OVStyle::kNormal);
        }
        return nullptr;
    };
    const StyleImagedBox* before = firstFieldBox();
    ASSERT_NE(before, nullptr);
    const OVStyle::Color red{1, 0, 0, 1};
    // Shows that the border was not red to begin with; otherwise the last expectation would prove
    // nothing.
    ASSERT_NE(before->borders.left.color, StyleConverter::ToColor(red));

    Quarn::ThemeDef theme;
    ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*window->GetLayout(), theme).IsError());
    theme.EditStyle(OVStyle::kField).Set(OVStyle::kBorderLeftColor, red);
    // The edit above changes a local copy; writing it to the layout is what lets the next pass
    // read it.
    ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*window->GetLayout(), theme).IsError());
    const StyleImagedBox* after = firstFieldBox();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->borders.left.color, StyleConverter::ToColor(red));
}

// The form's drop-down list (Category) and calendar (Customer Since): their
// kinds' styles lie over the edit boxes', so they keep the field's border and
// add the icon in a column at the right, where their text stops.
TEST_F(StyledFieldViewTest, DropDownFieldsShowTheirKindsIconOverTheFieldsBox) {
    DocViewController& docView = *window->GetDocViewController();
    docView.SetNeedsUpdate(0);
    docView.UpdateIfNeeded();
    std::vector<LayoutObjectView*> views;
    CollectLayoutObjectViews(docView.GetLayoutViewController()->GetLayoutView()->GetPartsView(), views,
                             false);
    using Field = Quarn::FieldLayoutObject;
    struct Case {
        int32_t display;
        int32_t icon;
    };
    const Case cases[] = {{Field::kDropDownList, IconBlockView::kDropDownArrow},
                          {Field::kDropDownCalendar, IconBlockView::kCalendar},
                          {Field::kEditBox, IconBlockView::kNoIcon}};
    // The first field found of each display type stands for its kind; the edit box is the one
    // without an icon, so its case ends before the column is measured.
    for (const Case& c : cases) {
        const auto found = std::find_if(views.begin(), views.end(), [&](LayoutObjectView* view) {
            const LayoutObject* object = view->GetLayoutObject();
            return object && object->GetType() == LayoutObject::kFieldObject &&
                   Field::DisplayTypeOf(*object) == c.display;
        });
        ASSERT_NE(found, views.end()) << c.display;
        auto* field = dynamic_cast<FieldTextView*>(*found);
        ASSERT_NE(field, nullptr) << c.display;
        // The blocks must exist before the display pass, which gives them the frames compared
        // below.
        field->BuildSubviewsIfNeeded();
        // The visible pass lays the field's blocks out.
        TopLevelViewWin32* top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
        top->NeedsDisplay(true);
        top->DisplayIfNeeded();
        const StyleImagedBox* box = field->GetStyleBox(field->GetBlockRect(), OVStyle::kSelf, OVStyle::kNormal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->topLeftRadius, (Quarn::CoordSize{4, 4})) << c.display << ": the field's own corners";
        IconBlockView* icon = field->GetIconBlockView();
        if (c.icon == IconBlockView::kNoIcon) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr) << c.display;
        const StyleImagedBox* iconBox = icon->GetStyleBox();
        ASSERT_NE(iconBox, nullptr);
        EXPECT_EQ(iconBox->iconType, c.icon);
        const CoordRect column = icon->GetFrame();
        EXPECT_EQ(column.width, 18);
        // The column ends inside the right border: its right edge is the inner block's right edge
        // less that border's width, and it begins 18 before that.
        EXPECT_EQ(column.Right(), field->GetInnerBlockView()->GetBounds().Right() - box->borders.RightWidth());
        // The text may end short of the column but not run under it.
        EXPECT_LE(field->GetTextBlockView()->GetFrame().Right(), column.x) << c.display << ": text stops at the icon";
    }
}

} // namespace
