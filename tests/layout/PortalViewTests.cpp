// The rows of a portal: the related records of the window's record, one a
// row, with the add row, empty rows, alternate rows and scrolling.
#include "DropFixtures.h"
#include "PortalFixture.h"

#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/behaviors/FieldDrops.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBlockViewClipView.h"
#include "layout/render/scrollbars/OVScrollBar.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/ThemeDef.h"
#include "platkit/XDrag.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Quarn::DBData;
using Quarn::DBFieldSpec;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;
using Quarn::PortalLayoutObject;

namespace {

class PortalViewTest : public PortalFixture {};

TEST_F(PortalViewTest, RowsShowTheRelatedRecordsThenTheAddRowThenNothing) {
    const Quarn::unistring email = CurrentEmail();
    ASSERT_FALSE(email.empty());
    AddCall(email, u"First call");
    AddCall(u"someone@else.example", u"Not theirs");
    AddCall(email, u"Second call");
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, true).IsError());
    PortalLayoutObjectView* view = ShowPortal(AddPortal(5, false));

    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"First call", "Second call", "", "", ""}));
    const struct {
        int64_t index;
        bool alternate, addRow;
    } expected[] = {{1, false, false}, {2, true, false}, {0, false, true}, {0, true, false}, {0, false, false}};
    for (int64_t slot = 0; slot < 5; ++slot) {
        const PortalLayoutObjectView::Row row = view->GetRow(slot);
        EXPECT_EQ(row.relatedIndex, expected[slot].index) << slot;
        EXPECT_EQ(row.alternate, expected[slot].alternate) << slot;
        EXPECT_EQ(row.addRow, expected[slot].addRow) << slot;
    }
    EXPECT_EQ(view->GetRowView(1)->GetRecordNumber(), 2u);

    // A record with no related records shows empty rows; a related record
    // deleted meanwhile leaves the rows at once, the next one taking its row.
    const Quarn::KTSerialKey<9> first = view->GetRow(0).recordKey;
    ASSERT_FALSE(Quarn::DBRecord(window->GetFileUser(), callsTable, first).Delete().IsError());
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"Second call", "", "", "", ""}));
    for (int64_t slot = 0; slot < 5; ++slot) EXPECT_NE(view->GetRow(slot).recordKey, first) << slot;
    ASSERT_FALSE(window->GetCursor()->Get(kOtherBareContact).IsError());
    ASSERT_NE(CurrentEmail(), email);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"", "", "", "", ""}));
}

TEST_F(PortalViewTest, ScrollingMovesTheRowsWithinTheRecordsAndFindModeFillsRowOne) {
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2", u"c3", u"c4", u"c5"}) AddCall(email, note);
    // No add row here: the last place shows the last two calls.
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    PortalLayoutObjectView* fixed = ShowPortal(AddPortal(2, false));
    fixed->ScrollByRows(1);
    EXPECT_EQ(DrawnRows(*fixed), (std::vector<std::string>{"c1", "c2"}));

    PortalLayoutObjectView* view = ShowPortal(AddPortal(2, true));
    const struct {
        int64_t by;
        std::vector<std::string> rows;
    } steps[] = {{1, {"c2", "c3"}}, {10, {"c4", "c5"}}, {-2, {"c2", "c3"}}, {-10, {"c1", "c2"}}};
    for (const auto& step : steps) {
        view->ScrollByRows(step.by);
        EXPECT_EQ(DrawnRows(*view), step.rows) << step.by;
    }
    // Each record keeps its own place.
    view->ScrollByRows(2);
    ASSERT_FALSE(window->GetCursor()->Get(kOtherBareContact).IsError());
    EXPECT_EQ(view->GetFirstVisibleRow(), 1);
    ASSERT_FALSE(window->GetCursor()->Get(kBareContact).IsError());
    EXPECT_EQ(view->GetFirstVisibleRow(), 3);

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kFindMode).IsError());
    EXPECT_EQ(view->GetRow(0).relatedIndex, 1);
    EXPECT_EQ(view->GetRow(1).relatedIndex, 0);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"", ""}));
}

// The portal's own scroll bar, with the mouse as on the window: a click on an
// arrow scrolls a row, one on the track beside the thumb a page of the
// portal's rows, a drag of the thumb follows the pointer; a first press on
// the bar of a portal not yet entered enters it and scrolls. The thumb
// follows the wheel, and a press beside the bar is no scroll.
TEST_F(PortalViewTest, TheScrollBarScrollsByArrowTrackAndThumbAndFollowsTheWheel) {
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2", u"c3", u"c4", u"c5"}) AddCall(email, note);
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    PortalLayoutObjectView* view = ShowPortal(AddPortal(2, true), true);
    OVScrollBar* bar = view->GetScrollBar();
    ASSERT_TRUE(bar);
    // 2 rows of 5 calls: a bar 40 high along x 188 to 200, in the track's box.
    ASSERT_EQ(view->GetScrollTrackFrame(), (Quarn::CoordRect{188, 0, 12, 40}));
    EXPECT_EQ(bar->GetBoundingRectOfRectInTermsOfView(bar->GetBounds(), view), (Quarn::CoordRect{188, 0, 12, 40}));
    EXPECT_DOUBLE_EQ(bar->GetKnobProportion(), 0.4);
    const auto mouse = [](ViewEvent::Kind kind, Quarn::CoordPoint at) {
        ViewEvent event{kind};
        event.location = at;
        event.startLocation = at;
        return event;
    };
    const auto click = [&](int32_t part) {
        const Quarn::CoordRect rect = bar->GetPartRect(part);
        ASSERT_FALSE(rect.IsEmpty()) << part;
        const Quarn::CoordPoint at{rect.x + rect.width / 2, rect.y + rect.height / 2};
        bar->OnMouseDown(mouse(ViewEvent::Kind::MouseDown, at));
        bar->OnMouseUp(mouse(ViewEvent::Kind::MouseUp, at));
    };
    const auto dragThumb = [&](double by) {
        const Quarn::CoordRect thumb = bar->GetPartRect(ScrollBar::kThumb);
        const Quarn::CoordPoint from{thumb.x + thumb.width / 2, thumb.y + thumb.height / 2};
        bar->OnMouseDown(mouse(ViewEvent::Kind::MouseDown, from));
        ASSERT_EQ(bar->GetPressedPart(), ScrollBar::kThumb);
        bar->OnMouseDrag(mouse(ViewEvent::Kind::MouseDrag, {from.x, from.y + by}));
        bar->OnMouseUp(mouse(ViewEvent::Kind::MouseUp, {from.x, from.y + by}));
    };
    const struct {
        const char* what;
        std::function<void()> act;
        int64_t first;
    } steps[] = {
        {"the first click enters the portal and steps down a row", [&] { click(ScrollBar::kEndArrow); }, 2},
        {"the track below the thumb pages down", [&] { click(ScrollBar::kPageAfter); }, 4},
        {"the up arrow steps up a row", [&] { click(ScrollBar::kStartArrow); }, 3},
        {"the track above the thumb pages up", [&] { click(ScrollBar::kPageBefore); }, 1},
        {"the thumb dragged to the end shows the last rows", [&] { dragThumb(100); }, 4},
        {"dragged up past the top it stops at the first row", [&] { dragThumb(-100); }, 1},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(view->GetFirstVisibleRow(), step.first) << step.what;
    }
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_DOUBLE_EQ(bar->GetValue(), 0.0);

    // A notch of the wheel over the bar scrolls a row of the 3 that scroll,
    // as over the rows: the thumb follows.
    ViewEvent wheel{ViewEvent::Kind::ScrollWheel};
    wheel.wheelDelta = {0, -120};
    ASSERT_TRUE(bar->OnScrollWheel(wheel));
    EXPECT_DOUBLE_EQ(bar->GetValue(), 20.0 / 60.0);
    EXPECT_EQ(view->GetFirstVisibleRow(), 2);
    // A press on a row scrolls nothing.
    ASSERT_TRUE(Press(*view, {100, 5}));
    EXPECT_EQ(view->GetFirstVisibleRow(), 2);
}

// The bar's track takes the rows' look in the states the portal's style
// leaves it, and the bar draws in the classic look: a portal's clear line
// is drawn opaque.
TEST_F(PortalViewTest, TheTrackTakesTheRowColourAndTheBarDrawsClassicLines) {
    using Quarn::OVStyle;
    // A theme that gives scroll bars no style of their own.
    Quarn::ThemeDef theme;
    theme.EditStyle(OVStyle::kPortal);
    ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*window->GetLayout(), theme).IsError());
    PortalLayoutObject& portal = AddPortal(2, true);
    const OVStyle::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    portal.EditOwnStyle().Set(OVStyle::kPortalRow, OVStyle::kNormal, OVStyle::kBackgroundColor, red);
    portal.EditOwnStyle().Set(OVStyle::kPortalRow, OVStyle::kHover, OVStyle::kBackgroundColor, red);
    portal.EditOwnStyle().Set(OVStyle::kScrollbarTrack, OVStyle::kHover, OVStyle::kBackgroundColor, blue);
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    ASSERT_TRUE(view->GetScrollBar());
    ASSERT_TRUE(view->GetScrollBar()->UsesDefaultAppearance());
    const struct {
        OVStyle::State state;
        bool overridden;
    } cases[] = {{OVStyle::kNormal, true}, {OVStyle::kHover, false}};
    for (const auto& c : cases) {
        igColor color = igColor::kWhite;
        EXPECT_EQ(view->GetBackgroundColorOverride(OVStyle::kScrollbarTrack, c.state, color), c.overridden);
        if (c.overridden) {
            EXPECT_EQ(color, (igColor{1, 0, 0, 1}));
        }
    }
    // Other boxes keep their own colours.
    igColor color = igColor::kWhite;
    EXPECT_FALSE(view->GetBackgroundColorOverride(OVStyle::kSelf, OVStyle::kNormal, color));

    // The classic painters: the whole bar in its background, then its
    // lines, none of them clear.
    RecordingGraphics graphics;
    view->GetScrollBar()->DrawView(graphics, view->GetScrollBar()->GetBounds());
    std::vector<igColor> fills;
    for (const RecordingGraphics::Call& call : graphics.GetCalls())
        if (call.op == RecordingGraphics::Op::FillColor) fills.push_back(call.color);
    ASSERT_GT(fills.size(), 1u);
    EXPECT_EQ(fills.front(), igColor::kWhite);
    for (const igColor& fill : fills) EXPECT_EQ(fill.alpha, 1.0f);
}

// The rows take the classic theme's look (hard edges, no anti-aliasing) on a
// classic-theme layout or where the portal's style asks for it, never in
// print; the portal's other boxes keep theirs.
TEST_F(PortalViewTest, RowsTakeTheClassicLookOnAClassicLayoutOrWhenTheStyleAsksForIt) {
    using Quarn::OVStyle;
    Quarn::OVLayout& layout = *window->GetLayout();
    const uint64_t flags = layout.GetLayoutFlags();
    PortalLayoutObject& portal = AddPortal(2, false);
    portal.EditOwnStyle().Set(OVStyle::kPortalRow, OVStyle::kNormal, OVStyle::kBackgroundColor,
                              OVStyle::Color{1, 0, 0, 1});
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    const struct {
        const char* what;
        bool classicLayout;
        bool override;
        bool printing;
        bool classic;
    } cases[] = {
        {"a layout of another theme", false, false, false, false},
        {"a classic-theme layout", true, false, false, true},
        {"a style that asks for the classic look", false, true, false, true},
        {"print", true, true, true, false},
    };
    for (const auto& c : cases) {
        layout.SetLayoutFlags(c.classicLayout ? flags | Quarn::OVLayout::kClassicThemeFlag
                                              : flags & ~uint64_t(Quarn::OVLayout::kClassicThemeFlag));
        portal.EditOwnStyle().Set(OVStyle::kOverrideWithClassicTheme, int32_t(c.override ? 1 : 0));
        root->SetPrintFlags(c.printing ? LayoutView::kPrintingFlag : 0);
        for (const OVStyle::Component row : {OVStyle::kPortalRow, OVStyle::kAltPortalRow, OVStyle::kActivePortalRow})
            EXPECT_EQ(view->DrawsClassicLook(row), c.classic) << c.what;
        EXPECT_FALSE(view->DrawsClassicLook(OVStyle::kScrollbarTrack)) << c.what;
        if (c.printing) continue;
        // A row half a pixel down: the smooth look blends its top edge into
        // the pixel it half covers, the classic one leaves it hard.
        PortalRowView* row = view->GetRowView(0);
        RasterGraphics graphics(int(row->GetBounds().width), int(row->GetBounds().height) + 1);
        graphics.Translate(0, 0.5);
        row->DrawView(graphics, row->GetBounds());
        const uint32_t alpha = graphics.GetImage()->GetPixel(10, 0) >> 24;
        EXPECT_EQ(alpha == 0 || alpha == 0xFF, c.classic) << c.what << ": " << alpha;
    }
    root->SetPrintFlags(0);
}

// A portal filled by its inner box and drawn without a right border shows
// no line between its rows and its bar; one with a right border draws the
// line in that border's colour.
TEST_F(PortalViewTest, TheBarsLineTakesTheRightBorderOrVanishesOnAFilledPortalWithoutOne) {
    using Quarn::OVStyle;
    const struct {
        int32_t fillEffect;
        int32_t rightStyle;
        double rightWidth;
        bool clear;
    } cases[] = {
        {1, OVStyle::kBorderNone, 1, true},
        {2, OVStyle::kBorderSolid, 0, true},
        {1, OVStyle::kBorderSolid, 1, false},
        {0, OVStyle::kBorderNone, 1, false},
    };
    for (const auto& c : cases) {
        PortalLayoutObject& portal = AddPortal(2, true);
        portal.EditOwnStyle().Set(OVStyle::kFillEffect, c.fillEffect);
        portal.EditOwnStyle().Set(OVStyle::kBorderRightStyle, c.rightStyle);
        portal.EditOwnStyle().Set(OVStyle::kBorderRightWidth, OVStyle::Length::Pixels(c.rightWidth));
        portal.EditOwnStyle().Set(OVStyle::kBorderRightColor, OVStyle::Color{0, 0, 1, 1});
        PortalLayoutObjectView* view = ShowPortal(portal, true);
        auto* bar = dynamic_cast<OVThemedScrollBar*>(view->GetScrollBar());
        ASSERT_TRUE(bar);
        igColor line = igColor::kBlack;
        double width = -1;
        bar->GetLineColorAndWidth(line, width);
        EXPECT_EQ(line, c.clear ? igColor::kTransparentWhite : (igColor{0, 0, 1, 1}))
            << c.fillEffect << " " << c.rightStyle << " " << c.rightWidth;
        view->RemoveFromParent();
    }
}

// Where the portal draws no scroll-bar track, its bar draws nothing either.
TEST_F(PortalViewTest, NoBarShowsWhereThePortalDrawsNoTrack) {
    class TracklessBehavior : public BrowsePortalLayoutObjectBehavior {
    public:
        using BrowsePortalLayoutObjectBehavior::BrowsePortalLayoutObjectBehavior;
        bool DrawsComponent(Component component) override {
            return component != Quarn::OVStyle::kScrollbarTrack;
        }
    };
    for (const char16_t* note : {u"c1", u"c2", u"c3"}) AddCall(CurrentEmail(), note);
    PortalLayoutObject& portal = AddPortal(2, true);
    for (const bool trackless : {false, true}) {
        auto* view = new PortalLayoutObjectView(*window, portal.GetKey(), KTSerialKey<9>(), 1);
        root->AddChild(view);
        view->Release();
        std::shared_ptr<BrowsePortalLayoutObjectBehavior> behavior =
            trackless ? std::make_shared<TracklessBehavior>(view, window, &portal)
                      : std::make_shared<BrowsePortalLayoutObjectBehavior>(view, window, &portal);
        view->InitWithBehavior(behavior, nullptr, &manager);
        view->SyncFrameWithObject();
        view->BuildPortalRows();
        ASSERT_TRUE(view->GetScrollBar());
        RecordingGraphics graphics;
        view->GetScrollBar()->DrawView(graphics, view->GetScrollBar()->GetBounds());
        EXPECT_EQ(graphics.GetCalls().empty(), trackless);
        view->RemoveFromParent();
    }
}

// A layout whose theme styles scroll bars gives its portal's bar that style:
// the bar is drawn from it (its thumb in the style's colour), or keeps the
// classic look in the style's background when the style asks for the
// default appearance.
TEST_F(PortalViewTest, TheBarTakesTheScrollBarStyleOfTheLayoutsTheme) {
    using Quarn::OVStyle;
    for (const bool defaultAppearance : {false, true}) {
        Quarn::ThemeDef theme;
        OVStyle& style = theme.EditStyle(Quarn::OVStyle::kScrollbar);
        style.Set(OVStyle::kBackgroundColor, OVStyle::Color{0, 1, 0, 1});
        style.Set(OVStyle::kScrollbarThumb, OVStyle::kNormal, OVStyle::kBackgroundColor,
                  OVStyle::Color{0, 0, 1, 1});
        if (defaultAppearance) style.Set(OVStyle::kUseDefaultAppearance, int32_t(1));
        ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*window->GetLayout(), theme).IsError());
        for (const char16_t* note : {u"a", u"b", u"c"})
            AddCall(CurrentEmail(), note);
        PortalLayoutObjectView* view = ShowPortal(AddPortal(2, true), true);
        OVScrollBar* bar = view->GetScrollBar();
        ASSERT_TRUE(bar);
        auto* themed = dynamic_cast<OVThemedScrollBar*>(bar);
        ASSERT_TRUE(themed);
        ASSERT_NE(themed->GetStyle(), nullptr) << defaultAppearance;
        EXPECT_EQ(themed->UsesDefaultAppearance(), defaultAppearance);
        const Quarn::CoordRect thumb = bar->GetPartRect(ScrollBar::kThumb);
        ASSERT_FALSE(thumb.IsEmpty());
        RasterGraphics graphics(int(bar->GetBounds().width), int(bar->GetBounds().height));
        bar->DrawView(graphics, bar->GetBounds());
        const uint32_t pixel =
            graphics.GetImage()->GetPixel(int(thumb.x + thumb.width / 2), int(thumb.y + 3));
        EXPECT_EQ(pixel, defaultAppearance ? 0xFF00FF00u : 0xFF0000FFu) << defaultAppearance;
        // A portal that asks for the classic look keeps the classic bar.
        PortalLayoutObject& classic = AddPortal(2, true);
        classic.EditOwnStyle().Set(OVStyle::kOverrideWithClassicTheme, int32_t(1));
        auto* classicBar = dynamic_cast<OVThemedScrollBar*>(ShowPortal(classic, true)->GetScrollBar());
        ASSERT_TRUE(classicBar);
        EXPECT_EQ(classicBar->GetStyle(), nullptr);
        EXPECT_TRUE(classicBar->UsesDefaultAppearance());
    }
}

// The rows show through a clip cut to the inside of the portal's box: a
// rounded box cuts them at its corners, a square one along its sides.
TEST_F(PortalViewTest, TheRowsAreCutToTheShapeOfThePortalsBox) {
    using Quarn::OVStyle;
    for (const double radius : {0.0, 10.0}) {
        PortalLayoutObject& portal = AddPortal(2, true);
        for (OVStyle::Property corner : {OVStyle::kBorderTopLeftRadius, OVStyle::kBorderTopRightRadius,
                                         OVStyle::kBorderBottomRightRadius, OVStyle::kBorderBottomLeftRadius})
            portal.EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, corner,
                                      OVStyle::Radius{OVStyle::Length::Pixels(radius), OVStyle::Length::Pixels(radius)});
        PortalLayoutObjectView* view = ShowPortal(portal, true);
        CSSBlockViewClipView* clip = view->GetClipView();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->GetSourceViewID(), view->GetScrollView()->ID()) << "the clip shows the scroll view";
        EXPECT_EQ(clip->GetParent(), view->GetContentsBlockView());
        ASSERT_TRUE(clip->WantsNativeClipPath()) << radius;
        RecordingGraphics graphics;
        clip->DrawNativeClipPath(graphics);
        // The outline: a rectangle with the box's corner radii.
        std::vector<double> radii;
        for (const RecordingGraphics::Call& call : graphics.GetCalls())
            if (call.op == RecordingGraphics::Op::RoundedRect) radii = call.values;
        ASSERT_EQ(radii.size(), 8u) << radius;
        for (const double corner : radii) EXPECT_EQ(corner, radius);
        view->RemoveFromParent();
    }
}

// Rows that draw only their background share one picture of their look; the
// alternate rows have one of their own, and a row that draws its record
// itself keeps none.
TEST_F(PortalViewTest, RowsOfOneLookShareOnePictureOfTheirBackground) {
    using Quarn::OVStyle;
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2"}) AddCall(email, note);
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    PortalLayoutObject& portal = AddPortal(5, false);
    portal.EditOwnStyle().Set(OVStyle::kAltPortalRow, OVStyle::kNormal, OVStyle::kBackgroundColor,
                              OVStyle::Color{1, 0, 0, 1});
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    IImage::Ptr image = IImage::CreateWithSize(800, 800);
    ASSERT_TRUE(image);
    {
        RasterGraphics graphics(image.get(), 1);
        root->Draw(graphics, root->GetBounds());
    }
    // Rows 0 and 1 show the two calls, drawn by the rows themselves here;
    // rows 2 to 4 are empty, row 3 an alternate one.
    const auto entry = [&](int64_t slot) { return view->GetRowView(slot)->GetImageCacheEntry(); };
    EXPECT_EQ(entry(0), nullptr);
    ASSERT_NE(entry(2), nullptr);
    EXPECT_EQ(entry(2), entry(4));
    ASSERT_NE(entry(3), nullptr);
    EXPECT_NE(entry(3), entry(2));
    const std::string alternate = view->GetRowView(3)->GetImageCacheKey().ToUTF8();
    EXPECT_EQ(alternate.substr(alternate.size() - 4), "_Alt");
    // The pictures hold each look: the alternate row red, the others not.
    const auto pixel = [&](int64_t slot) { return image->GetPixel(400, int(200 + 20 * slot + 10)) & 0xFFFFFF; };
    EXPECT_EQ(pixel(3), 0xFF0000u);
    EXPECT_NE(pixel(2), 0xFF0000u);
    EXPECT_EQ(pixel(2), pixel(4));
}

// A portal that does not scroll has no bar: its rows fill its box.
TEST_F(PortalViewTest, APortalThatDoesNotScrollHasNoBar) {
    PortalLayoutObjectView* view = ShowPortal(AddPortal(2, false), true);
    EXPECT_FALSE(view->GetScrollBar());
    EXPECT_FALSE(view->GetScrollTrackBlockView());
    ASSERT_TRUE(view->GetContentsBlockView());
    EXPECT_EQ(view->GetContentsBlockView()->GetComponent(), Quarn::OVStyle::kUnscrollableContents);
    EXPECT_EQ(view->GetContentsRect(), view->GetBounds());
}

// The related set stays read across drawings and scroll steps, which read
// only the rows shown, and across whole passes over the portal and its rows;
// a related record made, changed or deleted, or a new match value of the
// window's record, shows at the next drawing.
TEST_F(PortalViewTest, TheRelatedSetIsKeptUntilARelatedRecordOrTheMatchValueChanges) {
    Quarn::OVFileUser& user = window->GetFileUser();
    const Quarn::unistring email = CurrentEmail();
    std::vector<KTSerialKey<9>> calls;
    for (const char16_t* note : {u"c1", u"c2", u"c3", u"c4"}) calls.push_back(AddCall(email, note));
    ASSERT_FALSE(user.GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    PortalLayoutObjectView* view = ShowPortal(AddPortal(2, true));
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c1", "c2"}));
    ASSERT_TRUE(view->GetRelatedSet());
    // Held, so that a set read anew can never take its place in memory.
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows(view->GetRelatedSet()->GetRowSet());

    const KTSerialKey<9> contactsTable = user.GetTableAliasCatalog().GetBaseTableKey(contactsAlias);
    const auto setField = [&](const KTSerialKey<9>& table, uint64_t record, const KTSerialKey<9>& field,
                              const char16_t* text) {
        Quarn::DBRecord changed(user, table, KTSerialKey<9>(record));
        DBData data;
        data.SetAsText(text);
        ASSERT_FALSE(changed.SetFieldData(field, data).IsError());
        ASSERT_FALSE(changed.Commit().IsError());
    };
    // Scroll steps, drawings and a change to another contact read no set.
    view->ScrollByRows(1);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c2", "c3"}));
    EXPECT_EQ(view->GetRelatedSet()->GetRowSet(), rows.get());
    view->ScrollByRows(-1);
    RecordingGraphics graphics;
    view->DrawView(graphics, view->GetBounds());
    EXPECT_EQ(view->GetRelatedSet()->GetRowSet(), rows.get());
    view->Draw(graphics, view->GetBounds());
    EXPECT_EQ(view->GetRelatedSet()->GetRowSet(), rows.get()) << "a pass over the portal and its rows";
    setField(contactsTable, kOtherBareContact, contactEmail, u"other@calls.example");
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(view->GetRelatedSet()->GetRowSet(), rows.get());

    const struct {
        const char* change;
        std::function<void()> make;
        std::vector<std::string> shown;
        uint64_t count;
    } changes[] = {
        {"a shown call's note", [&] { setField(callsTable, calls[0].GetValue(), callNote, u"c1 again"); },
         {"c1 again", "c2"}, 4},
        {"a call moved away", [&] { setField(callsTable, calls[1].GetValue(), callEmail, u"gone@calls.example"); },
         {"c1 again", "c3"}, 3},
        {"a call deleted",
         [&] { ASSERT_FALSE(Quarn::DBRecord(user, callsTable, calls[0]).Delete().IsError()); }, {"c3", "c4"}, 2},
        {"a call made", [&] { calls.push_back(AddCall(email, u"c5")); }, {"c3", "c4"}, 3},
        {"the contact's own e-mail", [&] { setField(contactsTable, kBareContact, contactEmail, u"gone@calls.example"); },
         {"c2", ""}, 1},
        {"the window on another contact",
         [&] { ASSERT_FALSE(window->GetCursor()->Get(kOtherBareContact).IsError()); }, {"", ""}, 0},
    };
    for (const auto& change : changes) {
        change.make();
        EXPECT_EQ(DrawnRows(*view), change.shown) << change.change;
        ASSERT_TRUE(view->GetRelatedSet()) << change.change;
        EXPECT_EQ(view->GetRelatedSet()->GetRecordCount(), change.count) << change.change;
        EXPECT_NE(view->GetRelatedSet()->GetRowSet(), rows.get()) << change.change;
        rows = view->GetRelatedSet()->GetRowSet();
    }
}

// A press on a row's field enters that field at that row's record: typing
// shows in the row, survives scrolling the row away and back, and leaving
// writes it into that related record alone.
TEST_F(PortalViewTest, APressOnARowsFieldTypesIntoThatRowsRecord) {
    const Quarn::unistring email = CurrentEmail();
    std::vector<KTSerialKey<9>> calls;
    for (const char16_t* note : {u"c1", u"c2", u"c3", u"c4", u"c5"}) calls.push_back(AddCall(email, note));
    PortalLayoutObject& portal = AddPortal(2, true);
    PortalLayoutObjectView* view = ShowPortal(portal, true);

    // The second row's Note (the field lies 10 points into the row).
    EXPECT_TRUE(Press(*view, {20, 25}));
    const Quarn::ActiveObjectBase* active = window->Quarn::OVWindowModel::GetActiveObject();
    ASSERT_TRUE(active && active->IsActive());
    EXPECT_EQ(active->GetObjKey(), NoteObject(portal));
    EXPECT_EQ(active->GetPortalRow(), calls[1]);
    EXPECT_EQ(active->GetPortalObjKey(), portal.GetKey());
    ASSERT_FALSE(window->Quarn::OVWindowModel::GetActiveObject()->SetText(u"c2 changed").IsError());
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c1", "c2 changed"}));

    // Scrolling down then up flips the sign of the rows read ahead; the row
    // typed into shows its text as typed when it comes back.
    view->ScrollByRows(2);
    EXPECT_GT(view->GetRowHint(), 0);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c3", "c4"}));
    view->ScrollByRows(-2);
    EXPECT_LT(view->GetRowHint(), 0);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c1", "c2 changed"}));

    ASSERT_FALSE(window->Quarn::OVWindowModel::GetActiveObject()->Exit(true).IsError());
    EXPECT_EQ(NoteOf(calls[1]), u"c2 changed");
    EXPECT_EQ(NoteOf(calls[0]), u"c1");
    // A press on the row outside its fields enters the portal at that row.
    EXPECT_TRUE(Press(*view, {180, 5}));
    EXPECT_EQ(active->GetObjKey(), portal.GetKey());
    EXPECT_EQ(active->GetPortalRow(), calls[0]);
}

// Text dropped on a field of a portal row goes into that row's related
// record, the window's own record untouched; a value the field cannot hold
// is refused, the user told, and nothing written.
TEST_F(PortalViewTest, TextDroppedOnARowsFieldIsWrittenIntoThatRowsRecord) {
    const Quarn::unistring email = CurrentEmail();
    const KTSerialKey<9> first = AddCall(email, u"c1"), second = AddCall(email, u"c2");
    Quarn::OVFileUser& user = window->GetFileUser();
    KTSerialKey<9> callWhen;
    ASSERT_FALSE(DBFieldSpec(callsAlias, KTSerialKey<9>())
                     .GetFieldCatalog(user)
                     ->CreateField(u"When", Quarn::DBField::kDataDate, callWhen)
                     .IsError());
    PortalLayoutObject& portal = AddPortal(2, false);
    auto when = std::make_unique<Quarn::FieldLayoutObject>();
    when->SetBounds({460, 200, 40, 20});
    when->SetFieldSpec(DBFieldSpec(callsAlias, callWhen));
    when->SetParentKey(portal.GetKey());
    window->GetLayout()->GetObjectStore().Add(std::move(when));
    PortalLayoutObjectView* view = ShowPortal(portal, true);

    // The rows draw their fields: a drop lands on the row, at the point of
    // the field it was let go over.
    PortalRowView* row = view->GetRowView(1);
    ASSERT_NE(row, nullptr);
    const auto fieldAt = [&](const KTSerialKey<9>& fieldKey) {
        for (const PortalLayoutObjectView::Cell& cell : view->GetRow(1).cells) {
            const auto* object =
                dynamic_cast<const Quarn::FieldLayoutObject*>(window->GetLayout()->GetObjectStore().Get(cell.objectKey));
            if (object && object->GetFieldSpec().GetFieldKey() == fieldKey)
                return Quarn::CoordPoint{cell.frame.x + cell.frame.width / 2, cell.frame.y + cell.frame.height / 2};
        }
        ADD_FAILURE() << "no cell of the field";
        return Quarn::CoordPoint{-1, -1};
    };
    const auto drop = [&](Quarn::CoordPoint at, const std::u16string& text) {
        XDragRef* drag = nullptr;
        EXPECT_EQ(XDrag::NewDrag(window->GetPlatformWindow(), &drag), 0);
        EXPECT_EQ(XDrag::AddDragItemFlavor(drag, 1, FieldDrops::UnicodeTextFlavor(), text.data(),
                                           int32_t(text.size() * sizeof(char16_t)), 0),
                  0);
        drag->SetMouseLocation(at);
        const bool taken = row->CanBeDragTarget(drag) && row->OnDragTargetDrop(drag);
        XDrag::DisposeDrag(drag);
        return taken;
    };

    // The note's trigger counts in Orders of the window's record; a second
    // script that ends with a false result cancels the drop.
    ASSERT_TRUE(MakeOrdersCountingScript(user, u"Count Drops"));
    LayoutObject* noteObject = window->GetLayout()->GetObjectStore().Get(NoteObject(portal));
    ASSERT_NE(noteObject, nullptr);
    noteObject->SetScriptTrigger({3, u"Count Drops", {}});
    const double orders = CurrentOrders(*window);
    ASSERT_TRUE(drop(fieldAt(callNote), u" later"));
    EXPECT_EQ(NoteOf(second), u"c2 later");
    EXPECT_EQ(NoteOf(first), u"c1");
    EXPECT_EQ(CurrentEmail(), email) << "the window's record is untouched but for its Orders";
    EXPECT_EQ(CurrentOrders(*window), orders + 1) << "the object's trigger's script ran";
    {
        Quarn::OVScript refuse(user.GetScriptCatalog());
        ASSERT_FALSE(refuse.Create(u"Refuse Drops").IsError());
        refuse.AddStep(Quarn::ScriptStep(Quarn::ScriptStepID::kExitScript), u"0", {});
        ASSERT_FALSE(refuse.Commit().IsError());
    }
    noteObject->SetScriptTrigger({3, u"Refuse Drops", {}});
    EXPECT_FALSE(drop(fieldAt(callNote), u" again")) << "the trigger's script cancelled the drop";
    EXPECT_EQ(NoteOf(second), u"c2 later");
    noteObject->SetScriptTrigger({3, {}, {}});
    EXPECT_FALSE(drop({2, 1}, u"x")) << "no field there";

    Testing::ScriptedUser::Reset();
    EXPECT_FALSE(drop(fieldAt(callWhen), u"no date"));
    EXPECT_FALSE(Testing::ScriptedUser::GetTranscript().empty()) << "the user is told why";
    Testing::ScriptedUser::Reset();
    DBData stored;
    ASSERT_FALSE(Quarn::DBRecord(user, callsTable, second).GetFieldData(callWhen, stored).IsError());
    EXPECT_TRUE(stored.IsEmpty());
    ASSERT_TRUE(drop(fieldAt(callWhen), u"2026-03-04"));
    ASSERT_FALSE(Quarn::DBRecord(user, callsTable, second).GetFieldData(callWhen, stored).IsError());
    EXPECT_EQ(stored.GetDataType(), DBData::kTypeDate);
}

// A file dropped on a container the rows draw goes into that row's related
// record, as the container's loading stores a dropped file, in a task named
// after the file; the other row's record and the window's own are untouched.
TEST_F(PortalViewTest, AFileDroppedOnARowsContainerIsStoredInThatRowsRecord) {
    const Quarn::unistring email = CurrentEmail();
    const KTSerialKey<9> first = AddCall(email, u"c1"), second = AddCall(email, u"c2");
    KTSerialKey<9> callFile;
    ASSERT_FALSE(DBFieldSpec(callsAlias, KTSerialKey<9>())
                     .GetFieldCatalog(window->GetFileUser())
                     ->CreateField(u"Attachment", Quarn::DBField::kDataContainer, callFile)
                     .IsError());
    PortalLayoutObject& portal = AddPortal(2, false);
    auto attachment = std::make_unique<Quarn::FieldLayoutObject>();
    attachment->SetBounds({460, 200, 40, 20});
    attachment->SetFieldSpec(DBFieldSpec(callsAlias, callFile));
    attachment->SetParentKey(portal.GetKey());
    const KTSerialKey<9> attachmentObject = window->GetLayout()->GetObjectStore().Add(std::move(attachment)).GetKey();
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    PortalRowView* row = view->GetRowView(1);
    ASSERT_NE(row, nullptr);
    Quarn::CoordPoint at{-1, -1};
    for (const PortalLayoutObjectView::Cell& cell : view->GetRow(1).cells)
        if (cell.objectKey == attachmentObject)
            at = {cell.frame.x + cell.frame.width / 2, cell.frame.y + cell.frame.height / 2};
    ASSERT_NE(at.x, -1) << "no cell of the container";
    const auto fileOf = [&](const KTSerialKey<9>& call) {
        DBData value;
        EXPECT_FALSE(Quarn::DBRecord(window->GetFileUser(), callsTable, call).GetFieldData(callFile, value).IsError());
        return Quarn::DBBinaryData::FromValue(value);
    };
    Testing::TemporaryFolder folder;
    XDragRef* drag = FileDrag(window->GetPlatformWindow(), WriteBadge(folder));
    drag->SetMouseLocation(at);
    TaskNotes notes;
    Quarn::TaskHandler* shown = Quarn::TaskHandler::GetCurrent();
    Quarn::TaskHandler::SetDefault(&notes);
    ASSERT_TRUE(MakeOrdersCountingScript(window->GetFileUser(), u"Count Drops"));
    window->GetLayout()->GetObjectStore().Get(attachmentObject)->SetScriptTrigger({3, u"Count Drops", {}});
    const double orders = CurrentOrders(*window);
    const bool taken = row->CanBeDragTarget(drag) && row->OnDragTargetDrop(drag);
    Quarn::TaskHandler::SetDefault(shown);
    XDrag::DisposeDrag(drag);

    ASSERT_TRUE(taken);
    const Quarn::DBBinaryData stored = fileOf(second);
    EXPECT_EQ(stored.GetFileName(), u"image:badge.png");
    ASSERT_GE(stored.CountStreams(), 1);
    EXPECT_EQ(stored.GetStream(0).type, Quarn::QuadChar::kType_PNG);
    EXPECT_TRUE(fileOf(first).IsEmpty()) << "the other row's record";
    EXPECT_EQ(CurrentEmail(), email) << "the window's record is untouched";
    EXPECT_EQ(notes.begun, (std::vector<std::pair<int32_t, Quarn::unistring>>{
                               {ContainerBrowseLayoutObjectBehavior::kDropWriteTask, u"badge.png"}}));
    EXPECT_EQ(CurrentOrders(*window), orders + 1) << "the object's trigger's script ran";
}

// The add row's field starts empty and makes the related record only when
// something was typed; without creation allowed there is no add row to press.
TEST_F(PortalViewTest, TheAddRowMakesARelatedRecordOnceSomethingIsTyped) {
    const Quarn::unistring email = CurrentEmail();
    AddCall(email, u"c1");
    PortalLayoutObject& portal = AddPortal(3, false);
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    Quarn::ActiveObjectBase* active = window->Quarn::OVWindowModel::GetActiveObject();

    ASSERT_TRUE(Press(*view, {20, 25}));
    ASSERT_TRUE(active->IsActive());
    EXPECT_EQ(active->GetObjKey(), NoteObject(portal));
    EXPECT_EQ(active->GetPortalRow(), KTSerialKey<9>()) << "no record yet";
    EXPECT_EQ(active->GetTextObj(), u"");
    ASSERT_FALSE(active->Exit(true).IsError());
    EXPECT_EQ(view->GetRelatedSet()->GetRecordCount(), 1u) << "nothing typed, nothing made";

    ASSERT_TRUE(Press(*view, {20, 25}));
    ASSERT_FALSE(active->SetText(u"new call").IsError());
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c1", "new call", ""}));
    ASSERT_FALSE(active->Exit(true).IsError());
    view->OnRecordDataChanged();
    ASSERT_EQ(view->GetRelatedSet()->GetRecordCount(), 2u);
    const PortalLayoutObjectView::Row made = view->GetRow(1);
    EXPECT_EQ(NoteOf(made.recordKey), u"new call");
    DBData related;
    ASSERT_FALSE(
        Quarn::DBRecord(window->GetFileUser(), callsTable, made.recordKey).GetFieldData(callEmail, related).IsError());
    EXPECT_EQ(related.GetAsText(), email);
    EXPECT_TRUE(view->GetRow(2).addRow);

    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    view->OnRecordDataChanged();
    EXPECT_FALSE(view->GetRow(2).addRow);
    Press(*view, {20, 45});
    EXPECT_FALSE(active->IsActive() && active->GetKind() == Quarn::ActiveObjectBase::kTextKind);
}

// The related set's cursors read for showing in browse mode unless the portal
// keeps the window cursor's own access; the mark grants nothing, so both
// portals list the same records. Before any scroll the row hint reads down.
TEST_F(PortalViewTest, RelatedCursorsAreMarkedForBrowsingUnlessThePortalKeepsTheCursorsAccess) {
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2", u"c3"}) AddCall(email, note);
    window->GetCursor()->SetAccessFlags(0x10);
    const struct {
        bool keep;
        uint32_t access;
    } cases[] = {{false, 0x10 | Quarn::DBCursor::kAccessBrowse}, {true, 0x10}};
    for (const auto& c : cases) {
        PortalLayoutObject& portal = AddPortal(2, true);
        portal.SetPortalFlag(PortalLayoutObject::kKeepCursorAccessFlag, c.keep);
        PortalLayoutObjectView* view = ShowPortal(portal);
        EXPECT_EQ(view->GetRowHint(), 2) << c.keep;
        Quarn::DBRelatedSet* set = view->GetRelatedSet();
        ASSERT_TRUE(set) << c.keep;
        EXPECT_EQ(set->GetAccessFlags(), c.access) << c.keep;
        EXPECT_EQ(set->MakeCursor(1)->GetAccessFlags(), c.access) << c.keep;
        EXPECT_EQ(set->GetRecordCount(), 3u) << c.keep;
        EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c1", "c2"})) << c.keep;
    }
    EXPECT_EQ(window->GetCursor()->GetAccessFlags(), 0x10u) << "the window's cursor keeps its own";
}

// Layout mode sums a portal up at its foot; assistive tools see a table of
// its rows and objects, named by the object or else as a portal.
TEST_F(PortalViewTest, TheSummaryNamesTheOccurrenceTheRowsAndTheFlags) {
    const struct {
        int16_t initial, rows;
        bool scrolls;
        uint32_t flags;
        const char16_t* summary;
    } cases[] = {
        {1, 4, true, 0, u"Calls [1..4+]"},
        {3, 2, false, 0, u"Calls [3..4]"},
        {1, 4, true, PortalLayoutObject::kKeepCursorAccessFlag | PortalLayoutObject::kSummaryNoteFlag,
         u"Calls [1..4+, sorted, filtered]"},
    };
    for (const auto& c : cases) {
        PortalLayoutObject& portal = AddPortal(c.rows, c.scrolls);
        portal.SetInitialRow(c.initial);
        portal.SetPortalFlag(c.flags, true);
        PortalLayoutObjectView* view = ShowPortal(portal);
        EXPECT_EQ(view->GetSummaryText(), c.summary);
        EXPECT_EQ(view->Automation_GetRowCount(), c.rows);
        EXPECT_EQ(view->Automation_GetColumnCount(), 1);
        EXPECT_EQ(view->Automation_GetMeaningfulTitleForUserAsUTF8String(), "Portal");
        EXPECT_EQ(view->Automation_GetAutomationDescriptionAsUTF8String(), "Portal Calls");
        EXPECT_EQ(view->GetRowView(1)->Automation_GetViewType(), PortalRowView::kRowViewType);
        EXPECT_EQ(view->GetRowView(1)->Automation_GetMeaningfulTitleForUserAsUTF8String(),
                  "Row " + std::to_string(c.initial + 1));
    }
}

// A portal whose style gives its rows looks draws every other row in the
// alternate look, the row it is entered at in the active look and the row
// under the pointer in the hover look; rows it gives no look keep the plain
// drawing.
TEST_F(PortalViewTest, RowsTakeTheAlternateActiveAndHoverLooksTheStyleGives) {
    using Quarn::OVStyle;
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2", u"c3"}) AddCall(email, note);
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    PortalLayoutObject& portal = AddPortal(3, false);
    const OVStyle::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    portal.EditOwnStyle().Set(OVStyle::kAltPortalRow, OVStyle::kNormal, OVStyle::kBackgroundColor, red);
    portal.EditOwnStyle().Set(OVStyle::kActivePortalRow, OVStyle::kNormal, OVStyle::kBackgroundColor, green);
    portal.EditOwnStyle().Set(OVStyle::kPortalRow, OVStyle::kHover, OVStyle::kBackgroundColor, blue);
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    // The first colour a row fills with: its background, or the ink of its
    // text when it draws none.
    const auto background = [&](int64_t slot) {
        RecordingGraphics graphics;
        PortalRowView* row = view->GetRowView(slot);
        row->DrawView(graphics, row->GetBounds());
        for (const RecordingGraphics::Call& call : graphics.GetCalls())
            if (call.op == RecordingGraphics::Op::FillColor) return call.color;
        return igColor{};
    };
    const igColor plain = igColor::kBlack, alternate{1, 0, 0, 1}, active{0, 1, 0, 1}, hovered{0, 0, 1, 1};
    EXPECT_EQ(background(0), plain);
    EXPECT_EQ(background(1), alternate);
    EXPECT_EQ(background(2), plain);

    // Entered at the third row (its note lies 10 into the row): that row is
    // the active one once the press is over.
    ASSERT_TRUE(Press(*view, {20, 45}));
    ViewEvent up{ViewEvent::Kind::MouseUp};
    view->GetRowView(2)->OnMouseUp(up);
    EXPECT_TRUE(view->GetRowView(2)->IsActiveObjectRow());
    EXPECT_FALSE(view->GetRowView(0)->IsActiveObjectRow());
    EXPECT_EQ(background(2), active);

    ViewEvent enter{ViewEvent::Kind::MouseEnter};
    view->GetRowView(0)->OnMouseEnter(enter);
    EXPECT_EQ(background(0), hovered);
    view->GetRowView(0)->OnMouseLeave(enter);
    EXPECT_EQ(background(0), plain);
    // The alternate row hovered takes the plain row's hover look.
    view->GetRowView(1)->OnMouseEnter(enter);
    EXPECT_EQ(background(1), hovered);
}

// The portal's own switches, set in its set-up, turn off the alternate and
// active looks its style gives.
TEST_F(PortalViewTest, ThePortalsOwnSwitchesTurnItsRowLooksOff) {
    using Quarn::OVStyle;
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2"}) AddCall(email, note);
    PortalLayoutObject& portal = AddPortal(2, false);
    portal.EditOwnStyle().Set(OVStyle::kAltPortalRow, OVStyle::kNormal, OVStyle::kBackgroundColor,
                              OVStyle::Color{1, 0, 0, 1});
    portal.EditOwnStyle().Set(OVStyle::kActivePortalRow, OVStyle::kNormal, OVStyle::kBackgroundColor,
                              OVStyle::Color{0, 1, 0, 1});
    portal.EditOwnStyle().Set(OVStyle::kPortalAltBackground, int32_t(0));
    portal.EditOwnStyle().Set(OVStyle::kUsePortalCurrentRowStyle, int32_t(0));
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    RecordingGraphics graphics;
    PortalRowView* row = view->GetRowView(1);
    row->DrawView(graphics, row->GetBounds());
    for (const RecordingGraphics::Call& call : graphics.GetCalls())
        EXPECT_FALSE(call.op == RecordingGraphics::Op::FillColor && (call.color == igColor{1, 0, 0, 1}));
    EXPECT_FALSE(view->UsesCurrentRowStyle());
}

// Told to reveal the active row, the portal scrolls the least that brings
// the row its field is entered at into sight, and not at all when it is.
TEST_F(PortalViewTest, ARevealScrollsTheActiveRowIntoSight) {
    const Quarn::unistring email = CurrentEmail();
    std::vector<KTSerialKey<9>> calls;
    for (const char16_t* note : {u"c1", u"c2", u"c3", u"c4", u"c5"}) calls.push_back(AddCall(email, note));
    PortalLayoutObject& portal = AddPortal(2, true);
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    const struct {
        size_t call;
        int64_t first;
    } steps[] = {{4, 4}, {3, 4}, {1, 2}, {0, 1}, {1, 1}};
    for (const auto& step : steps) {
        ASSERT_FALSE(window->Quarn::DataEntryView::GotoObject(NoteObject(portal), 1, calls[step.call], nullptr,
                                                              nullptr, Quarn::OVStyle::kNormal.value)
                         .IsError());
        view->HandleViewMessage(LayoutObjectRenderProxyManager::kPortalRevealMessage);
        EXPECT_EQ(view->GetFirstVisibleRow(), step.first) << step.call;
    }
    ASSERT_FALSE(window->Quarn::OVWindowModel::GetActiveObject()->Exit(true).IsError());
    EXPECT_FALSE(view->RevealActiveRow()) << "nothing entered";
}

// A portal bound to a record of its own (a list's row) lists that record's
// related records and keeps its scroll place under that record, whichever
// record the window is on.
TEST_F(PortalViewTest, APortalInARowShowsThatRowsRecord) {
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2", u"c3"}) AddCall(email, note);
    const KTSerialKey<9> bare = window->GetCursor()->GetRowKey();
    ASSERT_FALSE(window->GetCursor()->Get(kOtherBareContact).IsError());
    AddCall(CurrentEmail(), u"theirs");
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    PortalLayoutObject& portal = AddPortal(2, true);
    PortalLayoutObjectView* inRow = ShowPortal(portal, false, bare);
    PortalLayoutObjectView* ofWindow = ShowPortal(portal);
    EXPECT_EQ(DrawnRows(*inRow), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(DrawnRows(*ofWindow), (std::vector<std::string>{"theirs", ""}));
    inRow->ScrollByRows(1);
    EXPECT_EQ(DrawnRows(*inRow), (std::vector<std::string>{"c2", "c3"}));
    PortalLayoutObject::ScrollSettings settings;
    EXPECT_TRUE(portal.GetScrollSettings(bare, settings));
    EXPECT_FALSE(portal.GetScrollSettings(window->GetCursor()->GetRowKey(), settings));
}

// The grey over the row the portal is entered at: drawn on that row alone,
// short of the row's rule below.
TEST_F(PortalViewTest, TheGreyOverlayMarksTheActiveRowAlone) {
    using Quarn::OVStyle;
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2"}) AddCall(email, note);
    PortalLayoutObject& portal = AddPortal(2, false);
    portal.SetFlagByte(PortalLayoutObject::kLegacyRowHighlight);
    portal.EditOwnStyle().Set(OVStyle::kPortalRow, OVStyle::kNormal, OVStyle::kBorderBottomStyle,
                              int32_t(OVStyle::kBorderSolid));
    portal.EditOwnStyle().Set(OVStyle::kPortalRow, OVStyle::kNormal, OVStyle::kBorderBottomWidth,
                              OVStyle::Length::Pixels(2));
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    ASSERT_FALSE(view->UsesCurrentRowStyle());
    std::vector<PortalRowOverlayView*> overlays;
    for (int64_t slot = 0; slot < 2; ++slot) {
        PortalRowView* row = view->GetRowView(slot);
        auto* overlay = new PortalRowOverlayView(*row);
        overlay->SetFrame(row->GetBounds());
        row->AddChild(overlay);
        overlay->Release();
        overlays.push_back(overlay);
    }
    const auto shade = [&](size_t slot) {
        RecordingGraphics graphics;
        overlays[slot]->DrawView(graphics, overlays[slot]->GetBounds());
        for (const RecordingGraphics::Call& call : graphics.GetCalls())
            if (call.op == RecordingGraphics::Op::FillRect) return call.rect;
        return Quarn::CoordRect{};
    };
    EXPECT_TRUE(shade(0).IsEmpty() && shade(1).IsEmpty()) << "nothing entered";
    ASSERT_TRUE(Press(*view, {20, 25}));
    EXPECT_TRUE(shade(0).IsEmpty());
    EXPECT_EQ(shade(1), (Quarn::CoordRect{0, 0, 200, 18}));
    EXPECT_EQ(overlays[1]->HitTest({5, 5}), nullptr) << "clicks reach the row's fields";
    // A row made wider is shaded whole.
    view->GetRowStack().SetRowWidth(260);
    EXPECT_EQ(shade(1), (Quarn::CoordRect{0, 0, 260, 18}));
}

} // namespace

namespace {

// The rows lie a row height apart in the scroll view's document: a position
// falls in the row of trunc(y / height), whose top lies the rest of a row
// above it; rows end at the larger of the rows and the layout's rows.
TEST_F(PortalViewTest, TheRowSupplierPlacesRowsByPixelsUpToTheRowLimit) {
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2", u"c3"}) AddCall(email, note);
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    PortalLayoutObject& portal = AddPortal(6, true);
    PortalLayoutObjectView* view = ShowPortal(portal);
    PortalRowScrollableViewStackProvider& supplier = view->GetRowSupplier();
    EXPECT_EQ(view->GetRows(), 3);
    EXPECT_EQ(supplier.GetRowLimit(), 6) << "never fewer rows than the layout shows";
    const struct {
        double y;
        bool found;
        int64_t index;
        double offset;
    } cases[] = {{0, true, 0, 0}, {50, true, 2, -10}, {119, true, 5, -19}, {120, false, 0, 0}, {130, false, 0, 0}};
    for (const auto& c : cases) {
        StackedRowEntry entry;
        ASSERT_EQ(supplier.GetRowAtPosition(entry, c.y), c.found) << c.y;
        if (!c.found) continue;
        EXPECT_EQ(static_cast<const PortalRowViewInstanceInfo&>(*entry.instanceInfo).rowIndex, c.index) << c.y;
        EXPECT_EQ(double(entry.offset), c.offset) << c.y;
        EXPECT_EQ(entry.size, (Quarn::CoordSize{188, 20})) << c.y;
    }
    StackedRowEntry entry;
    EXPECT_FALSE(supplier.GetNextRow(entry, PortalRowViewInstanceInfo(5)));
    EXPECT_TRUE(supplier.GetNextRow(entry, PortalRowViewInstanceInfo(4)));
    EXPECT_FALSE(supplier.GetPreviousRow(entry, PortalRowViewInstanceInfo(0)));

    // A portal whose rows have no height gives no row.
    PortalLayoutObject& flat = AddPortal(2, true);
    flat.SetBounds({300, 200, 200, 0});
    PortalLayoutObjectView* none = ShowPortal(flat);
    EXPECT_FALSE(none->GetRowSupplier().GetRowAtPosition(entry, 0));
    EXPECT_EQ(none->GetSlotCount(), 0);
}

// Scrolled by pixels, the rows at the top and bottom show in part; the
// record keeps where it was left: the first row in sight and how far it lies
// above the top, or nothing when it was left at the top.
TEST_F(PortalViewTest, PartRowsShowAtAPixelOffsetAndTheRecordKeepsItsPlace) {
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2", u"c3", u"c4", u"c5", u"c6"}) AddCall(email, note);
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    PortalLayoutObject& portal = AddPortal(2, true);
    PortalLayoutObjectView* view = ShowPortal(portal);
    const KTSerialKey<9> record = window->GetCursor()->GetRowKey();

    view->ScrollToY(50);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c3", "c4", "c5"})) << "a part of c3 and of c5";
    EXPECT_EQ(double(view->GetSlotTop(0)), -10);
    EXPECT_EQ(view->GetRowView(0)->GetFrame(), (Quarn::CoordRect{0, 40, 188, 20})) << "in the document";
    EXPECT_EQ(view->SlotAt({20, 5}), 0);
    EXPECT_EQ(view->SlotAt({20, 35}), 2);
    PortalLayoutObject::ScrollSettings settings;
    ASSERT_TRUE(portal.GetScrollSettings(record, settings));
    EXPECT_EQ(double(settings.position), 50);
    EXPECT_EQ(settings.firstVisibleRow, 3);
    EXPECT_EQ(double(settings.offset), -10);

    // Another record starts at its top; back on this one, the place is its own.
    ASSERT_FALSE(window->GetCursor()->Get(kOtherBareContact).IsError());
    EXPECT_EQ(double(view->GetScrollY()), 0);
    ASSERT_FALSE(window->GetCursor()->Get(kBareContact).IsError());
    EXPECT_EQ(double(view->GetScrollY()), 50);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c3", "c4", "c5"}));

    view->ScrollToY(0.5);
    EXPECT_FALSE(portal.GetScrollSettings(record, settings)) << "half a pixel from the top is the top";
    // The wheel scrolls by pixels: a row height a notch, a part for a part.
    view->ScrollToY(0);
    ViewEvent wheel{ViewEvent::Kind::ScrollWheel};
    wheel.wheelDelta.y = -60;
    EXPECT_TRUE(view->OnScrollWheel(wheel));
    EXPECT_EQ(double(view->GetScrollY()), 10);
}

// Only the rows in sight have views: scrolling through many related records
// reuses a screenful of row views, but the row the window's active object is
// entered at keeps its own view, out of the pool, while it is out of sight.
TEST_F(PortalViewTest, RowViewsAreReusedExceptTheActiveRowsWhichStaysBound) {
    const Quarn::unistring email = CurrentEmail();
    std::vector<KTSerialKey<9>> calls;
    for (int i = 1; i <= 40; ++i)
        calls.push_back(AddCall(email, Quarn::unistring::FromUTF8("c" + std::to_string(i))));
    PortalLayoutObject& portal = AddPortal(3, true);
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    ASSERT_TRUE(Press(*view, {20, 25}));
    const Quarn::ActiveObjectBase* active = window->Quarn::OVWindowModel::GetActiveObject();
    ASSERT_TRUE(active && active->IsActive());
    ASSERT_EQ(active->GetPortalRow(), calls[1]);
    PortalRowView* entered = view->GetRowView(1);
    ASSERT_TRUE(entered);

    for (double y = 0; y <= 800; y += 7) view->ScrollToY(y);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c39", "c40", ""})) << "then the add row";
    const std::vector<IView*>& views = view->GetRowStack().GetHostView()->GetChildren();
    EXPECT_LE(views.size(), 6u) << "a screenful and the entered row";
    EXPECT_NE(std::find(views.begin(), views.end(), entered), views.end());
    EXPECT_FALSE(entered->IsInReusePool());
    EXPECT_FALSE(entered->IsVisible());
    EXPECT_EQ(entered->GetRowIndex(), 1);

    view->ScrollToY(0);
    EXPECT_EQ(view->GetRowView(1), entered) << "the same view back at its row";
    EXPECT_TRUE(entered->IsVisible());
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"c1", "c2", "c3"}));
}

} // namespace

namespace {

// Layout mode veils a portal's repeated rows, from the foot of its first row
// down, and writes its summary there in the theme's text-box look; a portal
// of one row has nothing repeated to veil.
TEST_F(PortalViewTest, LayoutModeVeilsTheRepeatedRowsUnderTheSummary) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    PortalLayoutObjectView* view = ShowPortal(AddPortal(4, true));
    PortalLayoutModeSummaryView* summary = view->GetSummaryView();
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->IsVisible());
    EXPECT_EQ(summary->GetFrame(), (Quarn::CoordRect{0, 20, 200, 60}));
    EXPECT_EQ(summary->HitTest({10, 10}), nullptr) << "clicks select the portal";
    const PortalLayoutModeSummaryView::LabelStyle style = summary->GetLabelStyle();
    EXPECT_EQ(summary->GetLabelFrame(), (Quarn::CoordRect{4, 58 - 1.25 * style.size, 196, 1.25 * style.size}));

    RecordingGraphics graphics;
    summary->DrawView(graphics, summary->GetBounds());
    bool veiled = false;
    std::u16string text, font;
    double baseline = -1;
    for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
        if (call.op == RecordingGraphics::Op::FillColor && call.color == PortalLayoutModeSummaryView::kVeil)
            veiled = true;
        if (call.op == RecordingGraphics::Op::StyledText || call.op == RecordingGraphics::Op::Text) {
            text += call.text;
            font = call.font;
            baseline = double(call.from.y);
        }
    }
    EXPECT_TRUE(veiled);
    EXPECT_EQ(text, u"Calls [1..4+]");
    // The label is clipped to its frame: its line sits inside it, not above.
    const Quarn::CoordRect label = summary->GetLabelFrame();
    EXPECT_GT(baseline, double(label.y) + style.size / 2);
    EXPECT_LE(baseline, double(label.Bottom()));
    if (!font.empty()) {
        EXPECT_EQ(font, style.family);
    }

    PortalLayoutObjectView* single = ShowPortal(AddPortal(1, false));
    ASSERT_TRUE(single->GetSummaryView());
    EXPECT_FALSE(single->GetSummaryView()->IsVisible());
}

} // namespace

namespace {

// A pressed row looks pressed only where the press runs a script: the portal
// starts one on it and the window lets scripts start.
TEST_F(PortalViewTest, ARowLooksPressedOnlyWhenThePortalRunsAScriptOnIt) {
    using Quarn::OVStyle;
    const Quarn::unistring email = CurrentEmail();
    AddCall(email, u"c1");
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, false).IsError());
    PortalLayoutObject& portal = AddPortal(2, false);
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    ViewEvent down{ViewEvent::Kind::MouseDown};
    view->GetRowView(0)->OnMouseDown(down);
    ASSERT_TRUE(view->GetRowView(0)->IsPressed());
    EXPECT_EQ(view->GetRowView(0)->GetLook().state, OVStyle::kNormal) << "no script";
    portal.SetScriptTrigger({1, u"Show Contact List", {}});
    Quarn::ScriptRuntimeBase* runtime = window->GetScriptRuntime();
    ASSERT_TRUE(runtime);
    runtime->SetUserTriggersEnabled(false);
    EXPECT_EQ(view->GetRowView(0)->GetLook().state, OVStyle::kNormal) << "scripts may not start";
    runtime->SetUserTriggersEnabled(true);
    EXPECT_EQ(view->GetRowView(0)->GetLook().state, OVStyle::kPressed);
    view->GetRowView(1)->OnMouseDown(down);
    EXPECT_EQ(view->GetRowView(1)->GetLook().state, OVStyle::kNormal) << "an empty row takes no press";
    // A portal inside a grouped button is pressed as part of the button.
    LayoutObject* group = window->GetLayout()->AddObject(LayoutObject::kGroupObject, portal.GetBounds());
    group->SetFlag(LayoutObject::kButtonGroupFlag, true);
    portal.SetParentKey(group->GetKey());
    EXPECT_EQ(view->GetRowView(0)->GetLook().state, OVStyle::kNormal) << "inside a grouped button";
}

} // namespace

namespace {

// A forced build counts the rows again and brings the active row into
// sight; an entered field that scrolls itself keeps the wheel; the active
// row's own look is read again when the object's appearance changes.
TEST_F(PortalViewTest, AForcedBuildRevealsTheActiveRowAndAScrollingEntryKeepsTheWheel) {
    using Quarn::OVStyle;
    const Quarn::unistring email = CurrentEmail();
    std::vector<KTSerialKey<9>> calls;
    for (const char16_t* note : {u"c1", u"c2", u"c3", u"c4", u"c5"}) calls.push_back(AddCall(email, note));
    PortalLayoutObject& portal = AddPortal(2, true);
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    ASSERT_FALSE(window->Quarn::DataEntryView::GotoObject(NoteObject(portal), 1, calls[4], nullptr, nullptr,
                                                          OVStyle::kNormal.value)
                     .IsError());
    ASSERT_EQ(view->GetFirstVisibleRow(), 1);
    EXPECT_TRUE(view->BuildContentObjectViews(true, nullptr));
    EXPECT_EQ(view->GetFirstVisibleRow(), 4);

    ViewEvent wheel{ViewEvent::Kind::ScrollWheel};
    wheel.wheelDelta.y = 120;
    Quarn::ActiveObjectBase* active = window->Quarn::OVWindowModel::GetActiveObject();
    active->SetFlag(Quarn::ActiveObjectBase::kVerticalScrollBarFlag, true);
    EXPECT_FALSE(view->OnScrollWheel(wheel)) << "the entered field scrolls itself";
    EXPECT_EQ(view->GetFirstVisibleRow(), 4);
    active->SetFlag(Quarn::ActiveObjectBase::kVerticalScrollBarFlag, false);
    EXPECT_TRUE(view->OnScrollWheel(wheel));
    EXPECT_EQ(view->GetFirstVisibleRow(), 3);

    EXPECT_FALSE(view->UsesCurrentRowStyle());
    portal.EditOwnStyle().Set(OVStyle::kActivePortalRow, OVStyle::kNormal, OVStyle::kBackgroundColor,
                              OVStyle::Color{0, 1, 0, 1});
    EXPECT_FALSE(view->UsesCurrentRowStyle()) << "read once, until told";
    view->HandleViewMessage(LayoutObjectRenderProxyManager::kAppearanceDirtyMessage);
    EXPECT_TRUE(view->UsesCurrentRowStyle());
}

} // namespace
