/*
 * Checks the scroll bar classes without a window on screen: how they divide their length into
 * parts, answer the mouse, repeat, fade, report to automation and paint from a style. The fixture
 * places bars in a 500 by 500 root view, and the tests hand mouse events straight to the bars'
 * handlers. Time is moved by hand: a test advances the headless clock and then delivers the timers
 * due, so both steps are needed before a repeat or fade shows. Scroll actions are logged as part
 * numbers, which lets a test check their order and count as well as the bar's own state.
 */
#include "layout/render/scrollbars/OVScrollBar.h"
#include "layout/render/scrollbars/OverlayScrollBar.h"

#include "viewkit/BaseView.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include "headless/Clock.h"
#include "testing/Testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// GoogleTest builds a new fixture object for each test, so the root view and the action log start
// afresh every time. Within one test, though, all placed bars write to the same log.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        // The fixture holds the reference that comes with new and gives it up in TearDown.
        mRoot = new CVBasic;
        mRoot->SetIsWindowRoot(true);
        mRoot->SetFrame({0, 0, 500, 500});
    }
    void TearDown() override {
        mRoot->Release();
        // Runs after the root is released and before the final reset, so views still waiting for
        // their automatic release are gone by the time the test state is cleared.
        Viewkit::ForceFlushAutoReleasedViews();
        Testing::ResetAll();
    }

    /// Initialised, in the tree, framed; the action callbacks are logged.
    template <typename Bar>
    Bar* Place(Bar* bar, CoordRect frame, int32_t style = IViewScroller::kLegacyStyle) {
        // Consumes one reference to the bar. A bar made with new brings its own, while a caller
        // with a bar from a factory function must retain it first.
        bar->Init();
        bar->SetScrollerStyle(style);
        bar->SetFrame(frame);
        mRoot->AddChild(bar);
        // From here the tree keeps the bar alive, so the returned pointer is borrowed and holds
        // good until the root lets go of the bar.
        bar->Release();
        // Added last, so nothing the set-up above may raise ends up in the log. Capturing this is
        // sound because the fixture outlives the views it releases in TearDown.
        bar->AddActionCallback([this](ActionControlView&, int32_t part) { mActions.push_back(part); });
        return bar;
    }
    ScrollBar* MakeBar(CoordRect frame, int32_t style = IViewScroller::kLegacyStyle) {
        return Place(new ScrollBar(nullptr), frame, style);
    }

    // Fields other than the kind and location keep their defaults. The bars in these tests sit at
    // the root's origin, so a point reads the same in the bar's coordinates and in the root's.
    static ViewEvent Mouse(ViewEvent::Kind kind, CoordPoint at) {
        ViewEvent event;
        event.kind = kind;
        event.location = at;
        return event;
    }
    /// Moves the clock by one repeat interval and runs the timers due.
    static void Tick() {
        // The clock counts milliseconds. Advancing it does not stand in for the delivery on the
        // next line, which is what lets due timers run.
        Testing::Clock::Advance(63);
        Viewkit::DeliverDueTimers();
    }

    IView* mRoot{nullptr};
    // Part numbers in the order the action callbacks reported them; a test that checks two
    // gestures clears it in between.
    std::vector<int32_t> mActions;
};

TEST_F(ScrollBarTest, LaysOutArrowsPageAreasAndThumb) {
    using P = ScrollBar::Part;
    // The six rectangles are listed in the order of the expected array below, not in the order
    // they lie along the bar.
    struct Case {
        const char* name;
        CoordRect frame;
        int32_t style;
        double value;
        double proportion;
        CoordRect end, start, after, before, thumb, track;
    };
    // In the horizontal case the 70-unit track gives a leading page area of round(1.0 x 70 x 0.75)
    // = round(52.5) = 53 and a thumb of round(0.25 x 70) = round(17.5) = 18. Both round up, so the
    // thumb runs from 68 to 86, one unit past the track's end at 85, and the trailing page area
    // has no width.
    const Case cases[] = {
        // Track 15..85 (70): before round(0.2 x 70 x 0.5) = 7, thumb round(0.5 x 70) = 35.
        {"vertical",
         {0, 0, 15, 100},
         0,
         0.2,
         0.5,
         {0, 85, 15, 15},
         {0, 0, 15, 15},
         {0, 57, 15, 28},
         {0, 15, 15, 7},
         {0, 22, 15, 35},
         {0, 15, 15, 70}},
        {"horizontal",
         {0, 0, 100, 15},
         0,
         1.0,
         0.25,
         {85, 0, 15, 15},
         {0, 0, 15, 15},
         {85, 0, 0, 15},
         {15, 0, 53, 15},
         {68, 0, 18, 15},
         {15, 0, 70, 15}},
        // Too short for its arrows: half-length arrows, no page areas, no thumb.
        {"short", {0, 0, 15, 20}, 0, 0.2, 0.5, {0, 10, 15, 10}, {0, 0, 15, 10}, {}, {}, {}, {0, 10, 15, 0}},
        // Everything shows: the thumb fills the track, no page areas.
        {"full",
         {0, 0, 15, 100},
         0,
         0.2,
         1.0,
         {0, 85, 15, 15},
         {0, 0, 15, 15},
         {},
         {},
         {0, 15, 15, 70},
         {0, 15, 15, 70}},
        {"overlay style has no arrows",
         {0, 0, 15, 100},
         1,
         0.0,
         0.5,
         {},
         {},
         {0, 50, 15, 50},
         {0, 0, 15, 0},
         {0, 0, 15, 50},
         {0, 0, 15, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollBar* bar = MakeBar(c.frame, c.style);
        // The bar already has its frame here, so the parts must be laid out again when direction,
        // proportion or value changes. The longer side decides the direction, which makes the 15
        // by 20 case vertical.
        bar->SetVertical(c.frame.height > c.frame.width);
        bar->SetKnobProportion(c.proportion);
        bar->SetValue(c.value);
        const std::pair<P, CoordRect> expected[] = {{P::kEndArrow, c.end},    {P::kStartArrow, c.start},
                                                    {P::kPageAfter, c.after}, {P::kPageBefore, c.before},
                                                    {P::kThumb, c.thumb},     {P::kTrack, c.track}};
        for (const auto& [part, rect] : expected) {
            SCOPED_TRACE(part);
            const CoordRect& got = bar->GetPartRect(part);
            // For an empty part just its emptiness is compared. The position in a row such as {85,
            // 0, 0, 15} is therefore not checked.
            if (rect.IsEmpty()) {
                EXPECT_TRUE(got.IsEmpty());
                continue;
            }
            EXPECT_EQ(got.x.Value(), rect.x.Value());
            EXPECT_EQ(got.y.Value(), rect.y.Value());
            EXPECT_EQ(got.width.Value(), rect.width.Value());
            EXPECT_EQ(got.height.Value(), rect.height.Value());
        }
        EXPECT_EQ(bar->GetPartRect(P::kWholeBar).height.Value(), c.frame.height.Value());
    }
}

TEST_F(ScrollBarTest, HitsTheFirstPartHoldingThePoint) {
    ScrollBar* bar = MakeBar({0, 0, 15, 100});
    // No value is set, so the bar keeps its initial 0.2. As in the vertical layout case, the thumb
    // then covers 22 to 57, with the page areas at 15 to 22 and 57 to 85.
    bar->SetKnobProportion(0.5);
    struct Case {
        CoordPoint point;
        int32_t part;
    };
    // A part owns its starting edge but not its far one: 22 is already the thumb, not the page
    // area that ends there, and 56 is the thumb's last whole unit. The point at x 20 lies beside
    // the 15-unit-wide bar and hits nothing.
    const Case cases[] = {{{7, 3}, ScrollBar::kStartArrow}, {{7, 18}, ScrollBar::kPageBefore},
                          {{7, 22}, ScrollBar::kThumb},     {{7, 56}, ScrollBar::kThumb},
                          {{7, 60}, ScrollBar::kPageAfter}, {{7, 99}, ScrollBar::kEndArrow},
                          {{20, 50}, ScrollBar::kNoPart}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.y.Value());
        EXPECT_EQ(bar->HitTestPart(c.point), c.part);
    }
}

TEST_F(ScrollBarTest, RaisesTheThumbToItsMinimumLength) {
    struct Case {
        const char* name;
        // Held as the common base type, so one loop can drive all three kinds of bar through the
        // same calls.
        ScrollBar* bar;
        double requested;
        double expected;
    };
    OVScrollBar* fieldBar = CreateScrollBar(nullptr, nullptr, 2);
    // Balances the Release inside Place, since the factory's result is not a reference this test
    // owns.
    Viewkit::RetainView(fieldBar);
    // The minimum is measured against the bar's whole length, not the track between the arrows: 20
    // units of 200 give 0.1, and 14 of 200 give 0.07. Where the minimum takes up the whole length,
    // 20 of 20, the result stops at 0.999, just under the 1.0 that means everything shows and
    // makes a bar inert.
    const Case cases[] = {
        {"plain bar: 1 unit", MakeBar({0, 0, 15, 200}), 0.001, 1.0 / 200},
        {"overlay bar: 20 units", Place(new OverlayScrollBar(nullptr), {0, 0, 15, 200}), 0.05, 0.1},
        {"layout-object bar: 14 units", Place(fieldBar, {0, 0, 15, 200}), 0.05, 0.07},
        {"minimum equals the length", Place(new OverlayScrollBar(nullptr), {0, 0, 15, 20}), 0.5, 0.999},
        {"long enough already", MakeBar({0, 0, 15, 200}), 0.3, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.bar->SetKnobProportion(c.requested);
        EXPECT_DOUBLE_EQ(c.bar->GetKnobProportion(), c.expected);
    }
}

TEST_F(ScrollBarTest, AClickScrollsOnceOnReleaseAndAHeldArrowRepeatsAfterAPause) {
    ScrollBar* bar = MakeBar({0, 0, 15, 100});
    bar->SetKnobProportion(0.5);

    // 95 lies in the end arrow, which covers 85 to 100. The press starts tracking but logs
    // nothing; the action comes with the release.
    bar->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {7, 95}));
    EXPECT_TRUE(bar->IsTracking());
    EXPECT_TRUE(mActions.empty());
    bar->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {7, 95}));
    EXPECT_EQ(mActions, std::vector<int32_t>{ScrollBar::kEndArrow});
    EXPECT_FALSE(bar->IsTracking());
    // Shows that the release also ended the repeat: another interval passes and the count stays at
    // one.
    Tick();
    EXPECT_EQ(mActions.size(), 1u);

    mActions.clear();
    // The start arrow is now held down rather than clicked, so the actions come from the timer.
    bar->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {7, 5}));
    Tick(); // the first repeat
    EXPECT_EQ(mActions.size(), 1u);
    for (int i = 0; i < ScrollBar::kRepeatPauseTicks; ++i)
        Tick(); // half a second's pause
    EXPECT_EQ(mActions.size(), 1u);
    // The pause is over, so each tick adds one action again: one before the pause, none during it
    // and two after make the three expected below.
    Tick();
    Tick();
    EXPECT_EQ(mActions, (std::vector<int32_t>(3, ScrollBar::kStartArrow)));

    // Dragged off the part: the repeat stops; the release adds nothing.
    bar->OnMouseDrag(Mouse(ViewEvent::Kind::MouseDrag, {40, 5}));
    EXPECT_FALSE(bar->IsInsidePressedPart());
    // The button is still down here, so an unchanged count shows that leaving the part is enough
    // to silence the timer.
    Tick();
    bar->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {40, 5}));
    EXPECT_EQ(mActions.size(), 3u);
}

TEST_F(ScrollBarTest, DraggingTheThumbSetsTheValueAndClampsAtTheEnds) {
    ScrollBar* bar = MakeBar({0, 0, 15, 100});
    bar->SetKnobProportion(0.5); // thumb 35 of a 70-unit track: 35 units of travel
    // Puts the thumb at the start of its travel, covering 15 to 50, so the press at 20 lands on
    // it.
    bar->SetValue(0);
    bar->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {7, 20}));
    // Fatal on failure, because the drags below mean nothing unless the thumb was the part
    // pressed.
    ASSERT_EQ(bar->GetPressedPart(), ScrollBar::kThumb);

    // The pointer moves 7 units from the press at 20, and 7 / 35 of the travel is 0.2. The thumb's
    // top moves by the same 7, from 15 to 22.
    bar->OnMouseDrag(Mouse(ViewEvent::Kind::MouseDrag, {7, 27}));
    EXPECT_DOUBLE_EQ(bar->GetValue(), 0.2);
    EXPECT_EQ(bar->GetPartRect(ScrollBar::kThumb).y.Value(), 22);
    // 70 units from the press is twice the travel, so the value stops at 1.0.
    bar->OnMouseDrag(Mouse(ViewEvent::Kind::MouseDrag, {7, 90}));
    EXPECT_DOUBLE_EQ(bar->GetValue(), 1.0);
    // The value is already at its limit and does not change, so this drag logs no third action.
    // The release adds none either.
    bar->OnMouseDrag(Mouse(ViewEvent::Kind::MouseDrag, {7, 99}));
    EXPECT_EQ(mActions, (std::vector<int32_t>{ScrollBar::kThumb, ScrollBar::kThumb}));
    bar->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {7, 99}));
    EXPECT_EQ(mActions.size(), 2u);
}

TEST_F(ScrollBarTest, AnInertBarIgnoresPresses) {
    struct Case {
        const char* name;
        double proportion;
        bool enabled;
    };
    // The press aims at the end arrow, which would scroll an active bar. Either condition alone is
    // enough to stop it: a proportion of 1.0 on an enabled bar, or a disabled bar with content
    // left to scroll.
    for (const Case c : {Case{"all shows", 1.0, true}, Case{"switched off", 0.5, false}}) {
        SCOPED_TRACE(c.name);
        ScrollBar* bar = MakeBar({0, 0, 15, 100});
        bar->SetKnobProportion(c.proportion);
        bar->SetEnabled(c.enabled);
        bar->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {7, 95}));
        bar->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {7, 95}));
        EXPECT_FALSE(bar->IsTracking());
        EXPECT_TRUE(mActions.empty());
    }
}

// Writes each call from the bar as a line of text, so hover reports and scroll requests can be
// compared as a single ordered sequence.
class RecordingTarget : public IViewScrollTarget {
public:
    void ScrollWithScroller(IViewScroller&, int32_t part) override {
        log.push_back("scroll " + std::to_string(part));
    }
    void ScrollerMouseEntered(IViewScroller&) override { log.push_back("entered"); }
    void ScrollerMouseExited(IViewScroller&) override { log.push_back("exited"); }
    std::vector<std::string> log;
};

TEST_F(ScrollBarTest, PopoverBarShowsWhileHoveredOrTrackingAndReportsToItsTarget) {
    RecordingTarget target;
    OverlayScrollBar* bar = OverlayScrollBar::Create(nullptr, true, &target, IViewScroller::kOverlayStyle);
    // Gives Place the reference it releases, as the bar comes from Create rather than from new in
    // this test.
    Viewkit::RetainView(bar);
    Place(bar, {0, 0, 15, 100}, IViewScroller::kOverlayStyle);
    bar->SetScrollTarget(&target);
    bar->SetKnobProportion(0.5);

    bar->OnMouseEnter(Mouse(ViewEvent::Kind::MouseEnter, {7, 80}));
    EXPECT_TRUE(bar->IsShown());
    bar->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {7, 80}));
    // The pointer leaves while the button is held. Hover alone would now hide the bar, but
    // tracking keeps it up until the release.
    bar->OnMouseLeave(Mouse(ViewEvent::Kind::MouseLeave, {40, 80}));
    EXPECT_TRUE(bar->IsShown()); // still tracking
    bar->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {40, 80}));
    EXPECT_FALSE(bar->IsShown());
    // One hover gives one entered and one exited report, with the single scroll between them.
    EXPECT_EQ(target.log, (std::vector<std::string>{"entered", "scroll 2", "exited"}));

    // In the legacy style hover is not heard; all showing makes the bar inert.
    bar->SetScrollerStyle(IViewScroller::kLegacyStyle);
    // A false result means the bar did not take the event, where the same call in the overlay
    // style made it show.
    EXPECT_FALSE(bar->OnMouseEnter(Mouse(ViewEvent::Kind::MouseEnter, {7, 80})));
    EXPECT_TRUE(bar->IsScrollEnabled());
    bar->SetKnobProportion(1.0);
    EXPECT_FALSE(bar->IsScrollEnabled());
    // Differs from the plain bar in the layout test, whose thumb fills the track when everything
    // shows.
    EXPECT_TRUE(bar->GetPartRect(ScrollBar::kThumb).IsEmpty());
}

TEST_F(ScrollBarTest, OverlayFieldBarFadesAfterActivityUnlessHovered) {
    // The cast relies on kind 3 giving the overlay bar, which CreateScrollBarMakesTheBarOfItsKind
    // checks with dynamic_cast.
    auto* bar = static_cast<OVOverlayScrollBar*>(CreateScrollBar(nullptr, nullptr, 3));
    Viewkit::RetainView(bar);
    Place(bar, {0, 0, 20, 100});
    // Changing the proportion counts as activity: it shows the bar and starts the hold before the
    // fade.
    bar->SetKnobProportion(0.5);
    EXPECT_TRUE(bar->IsShowing());

    // Held 0.3 seconds, then four fade steps of 0.1 seconds.
    Testing::Clock::Advance(300);
    Viewkit::DeliverDueTimers();
    EXPECT_FLOAT_EQ(bar->GetOpacity(), 1.0f);
    // Each step is delivered separately so the state after the third can be seen before the fourth
    // hides the bar. Opacity goes from 1.0 to 0.1 over these three steps, 0.3 a step on average.
    for (int step = 0; step < 3; ++step) {
        Testing::Clock::Advance(100);
        Viewkit::DeliverDueTimers();
    }
    EXPECT_TRUE(bar->IsShowing());
    EXPECT_NEAR(bar->GetOpacity(), 0.1f, 1e-6);
    Testing::Clock::Advance(100);
    Viewkit::DeliverDueTimers();
    EXPECT_FALSE(bar->IsShowing());
    EXPECT_TRUE(bar->Automation_IsDynamicInvisible());

    // Scrolling shows it again; hovering keeps it.
    bar->SetValue(0.7);
    EXPECT_TRUE(bar->IsShowing());
    bar->OnMouseEnter(Mouse(ViewEvent::Kind::MouseEnter, {15, 50}));
    // Far longer than the 0.3 second hold and 0.4 second fade together, so an unhovered bar would
    // be gone by now.
    Testing::Clock::Advance(2000);
    Viewkit::DeliverDueTimers();
    EXPECT_TRUE(bar->IsShowing());
    EXPECT_FLOAT_EQ(bar->GetOpacity(), 1.0f);

    // It draws and hits only in the 12-unit strip at its far side.
    EXPECT_EQ(bar->GetDrawingStrip().x.Value(), 8);
    EXPECT_EQ(bar->HitTest({4, 50}), nullptr);
    EXPECT_EQ(bar->HitTest({12, 50}), bar);
}

// Kinds 2 and 3 give a themed and an overlay bar, while the neighbouring numbers give null, so a
// caller has to check the result.
TEST_F(ScrollBarTest, CreateScrollBarMakesTheBarOfItsKind) {
    for (int32_t kind : {0, 1, 4})
        EXPECT_EQ(CreateScrollBar(nullptr, nullptr, kind), nullptr) << kind;
    OVScrollBar* themed = CreateScrollBar(nullptr, nullptr, 2);
    OVScrollBar* overlay = CreateScrollBar(nullptr, nullptr, 3);
    EXPECT_NE(dynamic_cast<OVThemedScrollBar*>(themed), nullptr);
    EXPECT_NE(dynamic_cast<OVOverlayScrollBar*>(overlay), nullptr);
    EXPECT_TRUE(themed->ShowsThumbWhenFull());
    EXPECT_FALSE(overlay->ShowsThumbWhenFull());

    // Automation reads and sets the value, clamped, without scrolling the owner.
    themed->Init();
    themed->AddActionCallback([this](ActionControlView&, int32_t part) { mActions.push_back(part); });
    EXPECT_EQ(themed->Automation_GetValue(), u"0.2");
    // Out of range is not an error: 1.5 is accepted and stored as 1.0. Text that is not a number
    // is refused with false.
    EXPECT_TRUE(themed->Automation_SetValue(u"1.5"));
    EXPECT_DOUBLE_EQ(themed->GetValue(), 1.0);
    EXPECT_FALSE(themed->Automation_SetValue(u"half"));
    EXPECT_TRUE(themed->Automation_SetValue(u"0.333333333"));
    // The text carries six decimals here, and the earlier 0.2 shows that no zeros are padded on.
    EXPECT_EQ(themed->Automation_GetValue(), u"0.333333");
    EXPECT_TRUE(mActions.empty());
}

// A theme's scroll-bar style paints the bar: the bar's own box behind the
// page areas, each arrow button in its state (hover, pressed), the thumb in
// its colour, and the disabled look when there is nothing to scroll. When
// the style asks for the default appearance the classic look shows in the
// style's background.
TEST_F(ScrollBarTest, ThemedBarPaintsItsPartsFromTheThemesStyle) {
    using S = Quarn::OVStyle;
    // Each styled part and state gets its own colour, so a single sampled pixel tells which rule
    // painted it.
    const S::Color green{0, 1, 0, 1}, grey{0.5f, 0.5f, 0.5f, 1}, red{1, 0, 0, 1}, yellow{1, 1, 0, 1},
        black{0, 0, 0, 1}, blue{0, 0, 1, 1}, magenta{1, 0, 1, 1};
    S style;
    style.Set(S::kSelf, S::kNormal, S::kBackgroundColor, green);
    style.Set(S::kSelf, Quarn::OVStyle::kDisabled, S::kBackgroundColor, grey);
    style.Set(Quarn::OVStyle::kScrollbarBottomButton, S::kNormal, S::kBackgroundColor, red);
    style.Set(Quarn::OVStyle::kScrollbarBottomButton, S::kHover, S::kBackgroundColor, yellow);
    style.Set(Quarn::OVStyle::kScrollbarBottomButton, S::kPressed, S::kBackgroundColor, black);
    // The top button gets no hover rule on purpose; the last table case depends on that gap.
    style.Set(Quarn::OVStyle::kScrollbarTopButton, S::kNormal, S::kBackgroundColor, magenta);
    style.Set(S::kScrollbarThumb, S::kNormal, S::kBackgroundColor, blue);
    style.Set(S::kWidth, S::Length::Pixels(17));

    auto* bar = Place(new OVThemedScrollBar(nullptr, nullptr), {0, 0, 16, 200});
    EXPECT_TRUE(bar->UsesDefaultAppearance()) << "no style: the classic look";
    bar->UseStyle(style);
    EXPECT_FALSE(bar->UsesDefaultAppearance());
    // The preferred size comes from the style's width, 17, even though the bar was framed 16 wide.
    EXPECT_DOUBLE_EQ(bar->GetPreferredScrollerSize(), 17.0);
    bar->SetKnobProportion(0.25);
    bar->SetValue(0.0);

    const auto pixelAt = [&](int32_t part, double dy) {
        // A new surface for every sample, so no paint from an earlier state can be mistaken for
        // the current one. Its size matches the bar's frame.
        RasterGraphics graphics(16, 200);
        bar->DrawView(graphics, bar->GetBounds());
        const CoordRect rect = bar->GetPartRect(part);
        // Near the part's left edge, clear of the arrow icon.
        return graphics.GetImage()->GetPixel(int(rect.x) + 3, int(rect.y + dy));
    };
    const CoordRect endArrow = bar->GetPartRect(ScrollBar::kEndArrow);
    const CoordPoint onEndArrow{endArrow.x + 3, endArrow.y + 3};
    // The rows share one bar and build on each other: the press happens while the pointer still
    // hovers, which shows that pressed wins over hover, and the next row undoes both. Reordering
    // them changes what they test. Pixels are written as alpha, red, green, blue, so opaque red is
    // 0xFFFF0000.
    const struct {
        const char* what;
        std::function<void()> act;
        int32_t part;
        uint32_t pixel;
    } cases[] = {
        {"the page area shows the bar's box", [] {}, ScrollBar::kPageAfter, 0xFF00FF00u},
        {"the thumb", [] {}, ScrollBar::kThumb, 0xFF0000FFu},
        {"the top button", [] {}, ScrollBar::kStartArrow, 0xFFFF00FFu},
        {"the bottom button", [] {}, ScrollBar::kEndArrow, 0xFFFF0000u},
        {"the bottom button hovered",
         [&] { bar->OnMouseEnter(Mouse(ViewEvent::Kind::MouseEnter, onEndArrow)); }, ScrollBar::kEndArrow,
         0xFFFFFF00u},
        {"the bottom button pressed",
         [&] { bar->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, onEndArrow)); }, ScrollBar::kEndArrow,
         0xFF000000u},
        {"released and left",
         [&] {
             bar->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, onEndArrow));
             bar->OnMouseLeave(Mouse(ViewEvent::Kind::MouseLeave, {-5, -5}));
         },
         ScrollBar::kEndArrow, 0xFFFF0000u},
        {"the top button hovered, a state the style leaves, keeps its normal look",
         [&] {
             const CoordRect start = bar->GetPartRect(ScrollBar::kStartArrow);
             bar->OnMouseMove(Mouse(ViewEvent::Kind::MouseMove, {start.x + 3, start.y + 3}));
             // A fatal assertion inside a lambda leaves just the lambda, so the loop still goes on
             // to sample the pixel after a failure here.
             ASSERT_EQ(bar->GetHoveredPart(), ScrollBar::kStartArrow);
         },
         ScrollBar::kStartArrow, 0xFFFF00FFu},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(pixelAt(c.part, 3), c.pixel) << c.what;
    }

    // Nothing to scroll: the bar's disabled box, and no thumb over it.
    bar->SetKnobProportion(1.0);
    // The themed bar keeps a thumb rectangle when full, so there is a place to sample; what must
    // be missing is the thumb's blue paint. The grey of 0.5 comes out as 0x80 in each channel.
    ASSERT_FALSE(bar->GetPartRect(ScrollBar::kThumb).IsEmpty());
    EXPECT_EQ(pixelAt(ScrollBar::kThumb, 3), 0xFF808080u);

    // The default appearance: the classic painters in the style's background.
    style.Set(S::kUseDefaultAppearance, int32_t(1));
    bar->UseStyle(style);
    EXPECT_TRUE(bar->UsesDefaultAppearance());
    // Makes the bar scrollable again; at 1.0 it would still show its disabled grey. The green
    // sampled next is the style's background, not the blue its thumb rule would give.
    bar->SetKnobProportion(0.25);
    EXPECT_EQ(pixelAt(ScrollBar::kThumb, 3), 0xFF00FF00u);
}

} // namespace
