/*
 * Checks a block view against a scripted host. The host answers the block's questions about style
 * boxes, state and outlines from plain fields, and a test changes those fields and then asks the
 * block for widths, views or pixels. Blocks hang under a white root view, which also counts the
 * presses they let through. After a box's shadow changes, Restyle has to run before the shadow
 * views are looked at, while the border getters answer from the host at once. An outer shadow is
 * the block's sibling under the root, so it has to be taken out separately. Drawing tests render
 * the root into a raster and read pixels back.
 */
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/IBlockViewDelegate.h"
#include "layout/render/boxes/InnerShadowMaskView.h"
#include "layout/render/boxes/NonStandardShapeBoxView.h"
#include "layout/render/boxes/OuterShadowClipView.h"
#include "layout/render/boxes/PopoverBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ShadowView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include "basekit/UniversalPath.h"
#include "ovengine/ThemeDef.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

using namespace Quarn;

namespace {

// A host of fixed boxes, one per state, that places outer shadows below the block.
class TestHost : public IBlockHostView {
public:
    // Creates the state's box on first use, so a test that only wants a change in one state names
    // that state and leaves the others to fall back. The reference stays good until the map entry
    // is replaced or cleared.
    StyleImagedBox& Box(State state = OVStyle::kNormal) {
        auto& box = boxes[state.value];
        if (!box) box = std::make_unique<StyleImagedBox>();
        return *box;
    }

    CoordRect GetBlockRect() override { return blockRect; }
    State GetBlockState() override { return state; }
    void UpdateBlocks(bool, bool) override {}
    // Goes through the virtual GetStyleBox, so a derived host that overrides only that one gives
    // the same box for updates too.
    const StyleImagedBox* GetStyleBoxForUpdate(const CoordRect& rect, Component component, State s) override {
        return GetStyleBox(rect, component, s);
    }
    const StyleImagedBox* GetStyleBox(const CoordRect&, Component, State s) override {
        auto it = boxes.find(s.value);
        // A state without a box of its own uses the normal one. With no normal box either, the
        // answer is null, which is what blocks get in tests that never call Box.
        if (it == boxes.end()) it = boxes.find(OVStyle::kNormal.value);
        return it == boxes.end() ? nullptr : it->second.get();
    }
    // Keeps at most one placed view: the earlier one leaves its parent before the new one goes in.
    // With a null view it only removes, and then the block is not touched. The block must already
    // have a parent when a view is given.
    void PlaceShadowView(IView* view, CSSBlockView* block) override {
        if (placed) placed->RemoveFromParent();
        placed = view;
        if (view) block->GetParent()->InsertChildViewBelowChildView(view, block);
    }
    // Writes the colour only when there is an override; otherwise the caller's value is left alone
    // and the result is false.
    bool GetBackgroundColorOverride(Component, State, igColor& color) override {
        if (backgroundOverride) color = *backgroundOverride;
        return backgroundOverride.has_value();
    }
    bool ForcesBorderOutline(bool) override { return forcesOutline; }
    bool KeepsFocusBorderWidth(Component) override { return keepsFocusWidth; }

    // Keyed by the state's raw value. The map owns the boxes; callers get plain pointers into it.
    std::map<int32_t, std::unique_ptr<StyleImagedBox>> boxes;
    CoordRect blockRect;
    State state{OVStyle::kNormal};
    // Not owned. It must be cleared through PlaceShadowView before the view goes, or the next
    // placement would call into a view that is gone.
    IView* placed{nullptr};
    std::optional<igColor> backgroundOverride;
    bool forcesOutline{false};
    bool keepsFocusWidth{false};
};

// Adds up every kind of mouse callback in one counter, so a test sees that an event arrived but
// not which one. The other answers are fixed values.
class RecordingDelegate : public IBlockViewDelegate {
public:
    void OnBlockMouseDrag(CSSBlockView*, const ViewEvent&) override { ++received; }
    void OnBlockMouseDown(CSSBlockView*, const ViewEvent&) override { ++received; }
    void OnBlockMouseUp(CSSBlockView*, const ViewEvent&) override { ++received; }
    void OnBlockMouseEnter(CSSBlockView*, const ViewEvent&) override { ++received; }
    void OnBlockMouseLeave(CSSBlockView*, const ViewEvent&) override { ++received; }
    void OnBlockEndMouseTracking(CSSBlockView*) override { ++received; }
    int32_t GetAutomationViewType() const override { return 10; }
    bool IsSelected() const override { return false; }
    int16_t GetItemIndex() const override { return 0; }
    unistring GetTitle() const override { return u"Customer"; }

    int received{0};
};

// The view under the block: paints white and counts the presses it gets.
class ParentView : public IView {
public:
    // The comma counts the press and then returns true, so the event is reported as handled.
    bool OnMouseDown(const ViewEvent&) override { return ++received, true; }
    bool OnMouseUp(const ViewEvent&) override { return ++received, true; }
    void DrawView(IGraphics& g, const CoordRect&) override {
        g.SetFillColor(igColor::kWhite);
        g.FillRect(GetBounds());
    }
    int received{0};
};

// Owns the root view and the host for one test. The host is a member, so it is still there when
// TearDown releases the root and any blocks left under it.
class CSSBlockViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = new ParentView;
        // Makes the root stand for a whole window without a real one being opened.
        root->SetIsWindowRoot(true);
        root->SetFrame({0, 0, 160, 100});
    }
    void TearDown() override {
        // The release comes first, so that views it puts up for a delayed release are freed by the
        // flush within the same test.
        root->Release();
        Viewkit::ForceFlushAutoReleasedViews();
    }
    // Returns a pointer the caller does not own: the root holds the block once it is added, and
    // the creator's reference is given up here. The pointer is good until the block leaves the
    // root. The delegate must live at least that long.
    CSSBlockView* AddBlock(const CoordRect& rect, IBlockViewDelegate* delegate = nullptr,
                           bool interactive = true) {
        // Set before Init so that the host's rectangle and the one passed to Init agree.
        host.blockRect = rect;
        auto* block = new CSSBlockView;
        block->Init(&host, OVStyle::kSelf, rect, delegate, interactive);
        root->AddChild(block);
        block->Release();
        return block;
    }
    // The host takes the shadow out before the block goes.
    void RemoveBlock(CSSBlockView* block) {
        // The placed view is a child of the root, not of the block, so removing the block alone
        // would leave it behind for the next case.
        if (host.placed) host.PlaceShadowView(nullptr, block);
        block->RemoveFromParent();
    }
    // Changing a box's fields tells the block nothing. The flag has to be set first for the layout
    // pass to read the style again.
    static void Restyle(CSSBlockView* block) {
        block->needsStyleUpdate = true;
        block->Relayout();
    }

    TestHost host;
    ParentView* root{nullptr};
};

// Offset (4, -6) and blur 5 are fixed, and the two offsets differ in size and sign so that a
// swapped axis or a lost sign shows up. Each call overwrites the whole shadow, including a blur
// changed by hand.
void SetShadow(StyleImagedBox& box, bool inset, double spread = 0, igColor color = {0, 0, 0, 0.5f}) {
    box.hasShadow = true;
    box.shadow = {color, 4, -6, 5, spread, inset};
}

// The colour is white, so only the kind of fill and the alpha decide whether the box covers what
// lies under it.
void SetFill(StyleImagedBox& box, int32_t kind, float alpha) {
    box.backgroundFillKind = kind;
    box.backgroundLayers.backgroundColor = {1, 1, 1, alpha};
}

} // namespace

// Sends a press and a release to one point and checks who got them. Both go to the delegate or
// both go to the root, so the two counters add up to 2 in each case.
TEST_F(CSSBlockViewTest, TheDelegateGetsMouseEventsButNeverTheRightButton) {
    struct Case {
        const char* what;
        bool delegated;
        bool interactive;
        uint8_t button;
        bool delegateGetsIt;
    };
    const Case cases[] = {
        {"left button on an item", true, true, ViewEvent::kLeftButton, true},
        {"right button on an item", true, true, ViewEvent::kRightButton, false},
        {"no delegate", false, true, ViewEvent::kLeftButton, false},
        {"not interactive", true, false, ViewEvent::kLeftButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDelegate delegate;
        CSSBlockView* block = AddBlock({20, 20, 40, 20}, c.delegated ? &delegate : nullptr, c.interactive);
        // The root outlives the loop's cases, so its count starts again here; the delegate is new
        // in each case.
        root->received = 0;
        for (ViewEvent::Kind kind : {ViewEvent::Kind::MouseDown, ViewEvent::Kind::MouseUp}) {
            ViewEvent event;
            event.kind = kind;
            event.button = c.button;
            // Inside the block, which spans 20 to 60 across and 20 to 40 down.
            event.location = {30, 30};
            Viewkit::DispatchMouseEvent(root, event);
        }
        EXPECT_EQ(delegate.received, c.delegateGetsIt ? 2 : 0);
        EXPECT_EQ(root->received, c.delegateGetsIt ? 0 : 2) << "each event reaches the parent once";
        // The hit does not depend on the button: a right press still finds the block, which then
        // lets it through to the root. Without a delegate, or when not interactive, the block is
        // not hit at all.
        EXPECT_EQ(root->HitTest({30, 30}), c.delegated && c.interactive ? static_cast<IView*>(block) : root);
        // The delegate is a local of this pass through the loop, so the block that points to it
        // must leave first. No shadow was placed, so nothing else has to be taken out.
        block->RemoveFromParent();
    }
}

// Goes through the kinds of fill and checks which helper views exist and where they sit. Only an
// opaque colour is sure to hide the shadow beneath the box; a gradient counts as not covering even
// at alpha 1.
TEST_F(CSSBlockViewTest, AnOuterShadowIsClippedOnlyUnderABoxThatDoesNotCoverIt) {
    struct Case {
        const char* what;
        int32_t fillKind;
        float alpha;
        bool inset;
        bool clipped;
    };
    const Case cases[] = {
        {"opaque colour", StyleConverter::kColorFill, 1, false, false},
        {"translucent colour", StyleConverter::kColorFill, 0.5f, false, true},
        {"gradient", StyleConverter::kGradientFill, 1, false, true},
        {"no fill", StyleConverter::kNoFill, 0, false, true},
        {"inset under a translucent colour", StyleConverter::kColorFill, 0.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFill(host.Box(), c.fillKind, c.alpha);
        SetShadow(host.Box(), c.inset);
        CSSBlockView* block = AddBlock({30, 20, 100, 50});
        Restyle(block);
        ASSERT_NE(block->GetShadowView(), nullptr);
        EXPECT_EQ(block->GetClipView() != nullptr, c.clipped);
        EXPECT_EQ(block->GetMaskView() != nullptr, c.inset);
        if (c.inset) {
            // An inset shadow is drawn within the block, so nothing goes to the host. This also
            // relies on RemoveBlock having cleared the view placed by the case before.
            EXPECT_EQ(host.placed, nullptr);
            EXPECT_EQ(block->GetShadowView()->GetParent(), block);
            // The shadow view is kept as a hidden child, while the mask view exists beside it.
            EXPECT_FALSE(block->GetShadowView()->IsVisible());
        } else {
            // The clip stands where the shadow would, just below the block.
            IView* placed = c.clipped ? static_cast<IView*>(block->GetClipView()) : block->GetShadowView();
            EXPECT_EQ(host.placed, placed);
            const auto& siblings = root->GetChildren();
            // Being exactly one place before the block matters: siblings are drawn in order, so a
            // later place would put the shadow over the box.
            EXPECT_EQ(std::find(siblings.begin(), siblings.end(), placed) + 1,
                      std::find(siblings.begin(), siblings.end(), block));
        }
        RemoveBlock(block);
    }
}

// Walks one block through a chain of shadow changes. Each step starts from the views the previous
// one left, so the order of the steps is part of the test.
TEST_F(CSSBlockViewTest, ShadowChangesRebuildOrRedrawTheShadowViews) {
    SetFill(host.Box(), StyleConverter::kColorFill, 1);
    SetShadow(host.Box(), false);
    CSSBlockView* block = AddBlock({30, 20, 100, 50});
    Restyle(block);
    ShadowView* outer = block->GetShadowView();
    ASSERT_NE(outer, nullptr);

    SetShadow(host.Box(), false, 0, {1, 0, 0, 1});
    // Comes after SetShadow, which would put the blur back to 5.
    host.Box().shadow.blurRadius = 9;
    Restyle(block);
    // The same pointer means that the view was updated in place and not built again.
    EXPECT_EQ(block->GetShadowView(), outer) << "colour and blur only redraw";
    EXPECT_EQ(outer->GetShadowColor(), (igColor{1, 0, 0, 1}));
    EXPECT_EQ(outer->GetBlurRadius(), 9);

    SetShadow(host.Box(), true);
    Restyle(block);
    EXPECT_NE(block->GetMaskView(), nullptr) << "outer to inset rebuilds";
    EXPECT_EQ(host.placed, nullptr);

    host.Box().hasShadow = false;
    Restyle(block);
    EXPECT_NE(block->GetShadowView(), nullptr) << "an inset shadow's views stay until the next rebuild";

    // Back to an outer shadow first: dropping the style's shadow has a different effect on outer
    // and inset views, and the inset one has just been covered. From here on the old pointer in
    // outer must not be used.
    SetShadow(host.Box(), false);
    Restyle(block);
    host.Box().hasShadow = false;
    Restyle(block);
    EXPECT_EQ(block->GetShadowView(), nullptr) << "an outer shadow goes with the style's";
    EXPECT_EQ(host.placed, nullptr);
}

// Spread moves each edge, so the scale is the size with twice the spread added, over the size
// itself. With spread 3 on 100 by 50, an outer shadow gives 106/100 and 56/50, and an inset one,
// which shrinks, gives 94/100 and 44/50.
TEST_F(CSSBlockViewTest, SpreadScalesTheShadowAndTheMaskReachesPastTheBlur) {
    struct Case {
        const char* what;
        CoordRect frame;
        bool inset;
        CoordSize scale;
    };
    const Case cases[] = {
        {"outer", {0, 0, 100, 50}, false, {1.06, 1.12}},
        {"inset", {0, 0, 100, 50}, true, {0.94, 0.88}},
        {"empty frame", {0, 0, 0, 50}, false, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFill(host.Box(), StyleConverter::kColorFill, 1);
        SetShadow(host.Box(), c.inset, 3);
        CSSBlockView* block = AddBlock(c.frame);
        Restyle(block);
        ASSERT_NE(block->GetShadowView(), nullptr);
        const CoordSize scale = block->GetShadowView()->GetSpreadScale();
        // Compared with a tolerance because the quotients are not exact in binary floating point.
        EXPECT_NEAR(scale.width, c.scale.width, 1e-9);
        EXPECT_NEAR(scale.height, c.scale.height, 1e-9);
        // Spread and inset leave the offset as the style gives it.
        EXPECT_EQ(block->GetShadowView()->GetOffset(), (CoordPoint{4, -6}));
        if (c.inset) {
            // Offset (4, -6) and blur 5: 6 + the blur's padding + 1 beyond the block.
            const int outset = 6 + GetPaddingRequiredForConvolvedIImageWithCSSGausianBlur(5) + 1;
            EXPECT_EQ(block->GetMaskView()->GetOutset(), outset);
            EXPECT_EQ(block->GetMaskView()->GetBounds(), (CoordRect{0, 0, 100, 50}.Outset(outset, outset)));
        }
        RemoveBlock(block);
    }
}

// Changes the host and reads the getters straight after, with no Restyle between: the widths are
// worked out from the host's answers at each call.
TEST_F(CSSBlockViewTest, BorderWidthsFollowHiddenSidesOutlinesAndTheFocusState) {
    CSSBlockView* block = AddBlock({0, 0, 100, 50});
    StyleImagedBox& normal = host.Box();
    // Every side starts with width 0, so any width seen below comes from the outline rule and not
    // from the style.
    normal.borders.top = normal.borders.right = normal.borders.bottom = normal.borders.left = {{}, 0, 5};
    host.forcesOutline = true;
    block->hideLeft = true;
    EXPECT_EQ(block->GetBorderTop(), 1) << "an outline is at least 1 wide";
    EXPECT_EQ(block->GetBorderBottom(), 1);
    EXPECT_EQ(block->GetBorderLeft(), 0) << "a hidden side stays 0";
    host.forcesOutline = false;

    // The normal state is wider than the focus state, 3 against 1, so the result tells which box
    // the width came from.
    normal.borders.right = {{}, 3, OVStyle::kBorderSolid};
    StyleImagedBox& focus = host.Box(OVStyle::kFocus);
    focus.borders.right = {{}, 1, OVStyle::kBorderSolid};
    host.state = OVStyle::kFocus;
    // Without the host's rule the focus box simply wins, even though it is thinner.
    EXPECT_EQ(block->GetBorderRight(), 1);
    host.keepsFocusWidth = true;
    EXPECT_EQ(block->GetBorderRight(), 3) << "focus never thins a border";
    // Left and right together: the hidden left side adds 0 and the right side 3.
    EXPECT_EQ(block->GetHorizontalInsets(), 3);
}

// At half scale a border 1 unit wide covers only half a pixel, and black over white would come out
// near 0x80. The test asks for less than 0x50, which needs the border to cover more of its pixel.
TEST_F(CSSBlockViewTest, AHairlineBorderStaysVisibleAtHalfScale) {
    root->SetBackingScaleFactor(0.5);
    StyleImagedBox& box = host.Box();
    box.rect = {0, 0, 40, 20};
    SetFill(box, StyleConverter::kColorFill, 1);
    box.borders.top = box.borders.right = box.borders.bottom =
        box.borders.left = {igColor::kBlack, 1, OVStyle::kBorderSolid};
    // Rounded corners draw the border as the ring inside the outline.
    box.topLeftRadius = box.topRightRadius = box.bottomRightRadius = box.bottomLeftRadius = {6, 6};
    AddBlock({20, 20, 40, 20});
    // 80 by 50 pixels at scale 0.5 holds the root's 160 by 100 units.
    RasterGraphics g(80, 50, 0.5);
    root->Draw(g, root->GetBounds());
    // One unit is half a pixel here: the border reaches in far enough to cover
    // its pixel rather than leave a pale grey line.
    const uint32_t edge = g.GetImage()->GetPixel(10, 15);
    // The shift binds before the mask, so this picks one colour byte. Black over white makes the
    // colour bytes alike, so one is enough.
    EXPECT_LT(edge >> 16 & 0xFF, 0x50u) << std::hex << edge;
    // Pixel 20 is 40 units across, the middle of a block that spans 20 to 60.
    EXPECT_EQ(g.GetImage()->GetPixel(20, 15), 0xFFFFFFFFu) << "the inside stays white";
}

namespace {

// A field's box as a theme gives it: a vertical gradient, a rounded border
// and an outer shadow down and to the right.
ThemeDef PictureTheme() {
    ThemeDef theme;
    OVStyle& field = theme.EditStyle(OVStyle::kField);
    OVStyle::Image gradient;
    gradient.type = OVStyle::kGradientImage;
    gradient.gradient =
        OVStyle::Gradient::Linear(180, {{{0.93f, 0.96f, 1, 1}, 0}, {{0.55f, 0.70f, 0.90f, 1}, 1}});
    field.Set(OVStyle::kBackgroundImage, std::vector{gradient});
    // Each tuple holds one side's colour, style and width properties, so the three are set
    // together and all four sides get the same border.
    for (auto [color, style, width] :
         {std::tuple{OVStyle::kBorderTopColor, OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth},
          std::tuple{OVStyle::kBorderRightColor, OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth},
          std::tuple{OVStyle::kBorderBottomColor, OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth},
          std::tuple{OVStyle::kBorderLeftColor, OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth}}) {
        field.Set(color, OVStyle::Color{0.15f, 0.30f, 0.55f, 1});
        field.Set(style, int32_t(OVStyle::kBorderSolid));
        field.Set(width, OVStyle::Length::Pixels(2));
    }
    for (OVStyle::Property corner : {OVStyle::kBorderTopLeftRadius, OVStyle::kBorderTopRightRadius,
                                     OVStyle::kBorderBottomRightRadius, OVStyle::kBorderBottomLeftRadius})
        field.Set(corner, OVStyle::Radius{OVStyle::Length::Pixels(10), OVStyle::Length::Pixels(10)});
    field.Set(OVStyle::kBoxShadow, std::vector{OVStyle::Shadow{OVStyle::kShadowOn,
                                                               false,
                                                               {0, 0, 0, 0.5f},
                                                               OVStyle::Length::Pixels(4),
                                                               OVStyle::Length::Pixels(4),
                                                               OVStyle::Length::Pixels(6),
                                                               OVStyle::Length::Pixels(0)}});
    return theme;
}

// The fallback is a relative path, so without the variable the test has to run from the folder
// that holds tests.
std::string FixturePath(const char* name) {
    const char* folder = std::getenv("OV_TEST_FIXTURES");
    return std::string(folder ? folder : "tests/fixtures") + "/" + name;
}

} // namespace

// Takes a box from theme to pixels and compares it with a stored picture, so it covers the style
// conversion as well as the drawing.
TEST_F(CSSBlockViewTest, AThemedFieldBoxMatchesItsReferencePicture) {
    const ThemeDef theme = PictureTheme();
    const ObjectStyle style(OVStyle::kField, theme.GetStyle(OVStyle::kField));
    host.boxes[OVStyle::kNormal.value] =
        std::make_unique<StyleImagedBox>(CoordRect{0, 0, 100, 50}, nullptr, &style, OVStyle::kSelf,
                                         OVStyle::kNormal, 0, nullptr, false, nullptr);
    CSSBlockView* block = AddBlock({30, 20, 100, 50});
    Restyle(block);
    ASSERT_NE(block->GetClipView(), nullptr) << "a gradient does not hide the shadow under it";

    RasterGraphics g(160, 100);
    root->Draw(g, root->GetBounds());
    const std::string path = FixturePath("styled_field_box.png");
    std::ifstream file(path, std::ios::binary);
    // A missing file leaves this empty, and the check on the decoded picture below then reports it
    // with the path.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    const IImage::Ptr reference = IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    const char* data = std::getenv("XDG_DATA_HOME");
    // Writes the picture only when XDG_DATA_HOME is set; otherwise a failure leaves no file.
    const auto keepActual = [&] {
        if (data) g.WritePNG(UniversalPath::FromPlatform(std::string(data) + "/styled_field_box.png"));
    };
    // Has to come before the assertion, which leaves the test at once. This is also how a first
    // reference picture can be obtained.
    if (!reference) keepActual();
    ASSERT_TRUE(reference) << "no reference picture at " << path;
    const IImage& actual = *g.GetImage();
    // The sizes must match before the loops, which read the reference at the drawn picture's
    // coordinates.
    ASSERT_EQ(reference->GetWidth(), actual.GetWidth());
    ASSERT_EQ(reference->GetHeight(), actual.GetHeight());
    int worst = 0;
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = actual.GetPixel(x, y) >> shift & 0xFF,
                          b = reference->GetPixel(x, y) >> shift & 0xFF;
                worst = std::max(worst, std::abs(a - b));
            }
    if (worst > 3) keepActual();
    EXPECT_LE(worst, 3) << "the picture drawn now is kept in XDG_DATA_HOME";
}

// A box of another shape (a tab panel's, a popover's) draws through its own
// renderer only when the host gives an inner-border box, takes that box's
// borders into its insets, and keeps its paddings whether or not the block
// applies paddings.
TEST_F(CSSBlockViewTest, AShapedBoxTakesItsOutlineFromTheInnerBorderBox) {
    class ShapeHost : public TestHost {
    public:
        // Hands out the inner-border box apart from the state boxes. It is null until a test sets
        // it, which is how the case without an outline is made.
        const StyleImagedBox* GetStyleBox(const CoordRect& rect, Component component, State s) override {
            if (component == OVStyle::kInnerBorder) return inner.get();
            return TestHost::GetStyleBox(rect, component, s);
        }
        bool HasTintColor(Component component, State) override {
            return component == OVStyle::kInnerBorder && tint.has_value();
        }
        igColor GetTintColor(Component, State) override { return tint.value_or(igColor::kBlack); }
        std::unique_ptr<StyleImagedBox> inner;
        std::optional<igColor> tint;
    } shapeHost;
    // Keeps the tint it was given when it paints.
    class ShapePainter : public CSSBoxRenderer {
    public:
        ShapePainter(IGraphics* graphics, const StyleImagedBox* box, std::optional<igColor>& seen)
            : CSSBoxRenderer(graphics, box), mSeen(seen) {}
        // Draws nothing. The colour is written through a reference into the block, because the
        // renderer is gone once DrawBox returns. A renderer without a tint clears an earlier one.
        void Paint() override { mSeen = tintColor; }

    private:
        std::optional<igColor>& mSeen;
    };
    class ShapeBlock : public NonStandardShapeBoxView {
    public:
        std::unique_ptr<CSSBoxRenderer> MakeBoxRenderer(IGraphics* graphics) override {
            // Counts the renderers asked for, which shows whether DrawBox got as far as drawing.
            ++made;
            return std::make_unique<ShapePainter>(graphics, GetStyleBox(), tint);
        }
        int made{0};
        std::optional<igColor> tint;
    };
    StyleImagedBox& own = shapeHost.Box();
    own.paddingLeft = BoxLength::Percent(10);
    own.paddingTop = BoxLength::Absolute(5);
    own.borders.top = {{0, 0, 0, 1}, 2, OVStyle::kBorderSolid};
    shapeHost.blockRect = {0, 0, 200, 80};
    auto* block = new ShapeBlock;
    block->Init(&shapeHost, OVStyle::kSelf, shapeHost.blockRect, nullptr, false);
    // Turned off to show that this kind of block reports its paddings all the same.
    block->appliesPadding = false;
    root->AddChild(block);
    block->Release();

    EXPECT_EQ(double(block->GetPaddingLeft()), 20) << "10 % of 200, paddings applied or not";
    EXPECT_EQ(double(block->GetPaddingTop()), 5);
    EXPECT_EQ(double(block->GetPaddingRight()), 0);

    // No inner-border box: nothing is drawn, and the insets are the block's own.
    const double ownTop = block->CSSBlockView::GetBorderTop();
    EXPECT_EQ(double(block->GetBorderTop()), ownTop);
    RecordingGraphics graphics;
    block->DrawBox(graphics);
    EXPECT_EQ(block->made, 0);

    shapeHost.inner = std::make_unique<StyleImagedBox>();
    shapeHost.inner->borders.top = {{0, 0, 0, 1}, 3, OVStyle::kBorderSolid};
    // The width of 4 is there to be ignored: the hidden style decides, not the number.
    shapeHost.inner->borders.left = {{0, 0, 0, 1}, 4, OVStyle::kBorderHidden};
    EXPECT_EQ(double(block->GetBorderTop()), ownTop + 3);
    EXPECT_EQ(double(block->GetBorderLeft()), double(block->CSSBlockView::GetBorderLeft()))
        << "a hidden inner side takes no width";
    block->DrawBox(graphics);
    EXPECT_EQ(block->made, 1);
    EXPECT_FALSE(block->tint) << "a host that shades nothing gives no tint";

    // A host that shades its inner border tints the shape; a block not to
    // be drawn paints nothing at all.
    shapeHost.tint = igColor{0.2f, 0.4f, 0.6f, 1.0f};
    // The count goes from 1 to 2, so a renderer is made anew for each drawing and picks up the
    // host's present tint.
    block->DrawBox(graphics);
    EXPECT_EQ(block->made, 2);
    ASSERT_TRUE(block->tint);
    EXPECT_EQ(*block->tint, *shapeHost.tint);
    block->noDraw = true;
    block->DrawBox(graphics);
    EXPECT_EQ(block->made, 2);
    // The host is a local of this test. Left for TearDown, the block would still be in the tree
    // after its host was gone.
    block->RemoveFromParent();
}

// A popover's box keeps its place while its view spans the popover's bounds,
// so that the arrow, drawn at the host's point, is not cut off.
TEST_F(CSSBlockViewTest, APopoverBoxSpansItsViewAndDrawsItsArrowAtTheHostsPoint) {
    class PopoverHost : public TestHost, public IPopoverArrowSource {
    public:
        const StyleImagedBox* GetStyleBox(const CoordRect& rect, Component component, State s) override {
            if (component == OVStyle::kInnerBorder) return &inner;
            return TestHost::GetStyleBox(rect, component, s);
        }
        // Larger than the block's rectangle of 20, 20, 200, 100, which leaves 20 units of room on
        // each side for the arrow.
        CoordRect GetBlockBounds() override { return {0, 0, 240, 140}; }
        PopoverArrowPlacement GetArrowPlacement() override { return arrow; }
        StyleImagedBox inner;
        PopoverArrowPlacement arrow{1, {25, 20}};
    } popover;
    // The fixture's root is only 160 by 100, too small for the popover's bounds.
    root->SetFrame({0, 0, 240, 140});
    StyleImagedBox& own = popover.Box();
    own.rect = {0, 0, 200, 100};
    SetFill(own, StyleConverter::kColorFill, 1);
    // Fill and borders are black on a white root, so any pixel that is not white belongs to the
    // popover.
    own.backgroundLayers.backgroundColor = igColor::kBlack;
    own.topLeftRadius = own.topRightRadius = own.bottomRightRadius = own.bottomLeftRadius = {6, 6};
    own.borders.top = own.borders.right = own.borders.bottom = own.borders.left = {igColor::kBlack, 1,
                                                                                   OVStyle::kBorderSolid};
    popover.inner.borders = own.borders;
    popover.blockRect = {20, 20, 200, 100};
    auto* block = new PopoverBlockView;
    block->Init(&popover, OVStyle::kSelf, popover.blockRect, nullptr, false);
    root->AddChild(block);
    block->Release();
    // Widens the view without moving the box: the bounds begin at (-20, -20), so the point (0, 0)
    // is still the box's corner at (20, 20) in the parent.
    block->ApplyFrame();

    EXPECT_EQ(block->ConvertPointToParent({0, 0}), (CoordPoint{20, 20})) << "the box keeps its place";
    EXPECT_EQ(block->ConvertRectToParent(block->GetBounds()), (CoordRect{0, 0, 240, 140}));

    // The arrow's point, 5 in from the box's corner, is clamped clear of the
    // 6-wide corner: centred 17 in, its tip 11 above the box.
    RasterGraphics g(240, 140);
    root->Draw(g, root->GetBounds());
    const auto inked = [&](int x, int y) { return g.GetImage()->GetPixel(x, y) != 0xFFFFFFFFu; };
    // The arrow is centred at 20 + 17 = 37 and rises from the box's top at 20 to its tip at 9, so
    // 14 lies within its height.
    EXPECT_TRUE(inked(37, 14));
    // Well inside the box, which shows that the box is drawn along with its arrow.
    EXPECT_TRUE(inked(37, 60));
    EXPECT_FALSE(inked(70, 14)) << "beside the arrow";
    // Near the host's own point at 25 across. It stays blank because the arrow was moved to 37.
    EXPECT_FALSE(inked(23, 14));

    // The hit test must agree with the drawing, so it is asked about the same two points.
    EXPECT_TRUE(IsPointInPopoverArrow({37, 14}, popover));
    EXPECT_FALSE(IsPointInPopoverArrow({70, 14}, popover));
    EXPECT_FALSE(IsPointInPopoverArrow({37, 14}, host)) << "a host without an arrow";
    block->RemoveFromParent();
}

namespace {

// Paints its box only when asked (its shadow's silhouette always): off, what
// the shadow left out under the box shows.
class CoverBlock : public CSSBlockView {
public:
    void DrawView(IGraphics& g, const CoordRect& dirty) override {
        // The monochrome pass has to go through even when painting is off: without the silhouette
        // there would be no shadow to compare.
        if (paints || g.IsMonochrome()) CSSBlockView::DrawView(g, dirty);
    }
    bool paints{true};
};

} // namespace

// An outer shadow is composed only where its box does not paint over it
// opaque: under the inside of the box's fill, clear of borders and corner
// curves by a device pixel, when the fill is opaque in the state drawn and
// the box comes after the shadow. The window is the same bytes as the shadow
// composed whole with the box drawn over it.
TEST_F(CSSBlockViewTest, AnOuterShadowIsLeftOutOnlyUnderItsBoxsOpaqueInside) {
    struct Case {
        const char* what;
        double scale;
        float alpha;
        std::optional<igColor> stateColor;
        bool bordersAndRadii;
        bool shadowOverBox;
        CoordRect leftOut; // device pixels
    };
    const Case cases[] = {
        {"an opaque fill", 1, 1, std::nullopt, false, false, {32, 22, 98, 48}},
        {"borders and radii", 1, 1, std::nullopt, true, false, {38, 26, 88, 36}},
        // The shadow's frame, and so its clip, lies between pixels: composed whole.
        {"borders and radii at one and a half times", 1.5, 1, std::nullopt, true, false, {}},
        {"borders and radii at twice the scale", 2, 1, std::nullopt, true, false, {75, 51, 178, 74}},
        {"a translucent fill", 1, 0.5f, std::nullopt, false, false, {}},
        {"a fill translucent in the state drawn", 1, 1, igColor{0.2f, 0.6f, 0.3f, 0.6f}, false, false, {}},
        {"the box drawn before its shadow", 1, 1, std::nullopt, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root->SetBackingScaleFactor(c.scale);
        // A new box for each case, so borders and radii from an earlier one do not carry over.
        host.boxes.clear();
        StyleImagedBox& box = host.Box();
        box.rect = {0, 0, 100, 50};
        box.backgroundFillKind = StyleConverter::kColorFill;
        box.backgroundLayers.backgroundColor = {0.9f, 0.3f, 0.1f, c.alpha};
        if (c.bordersAndRadii) {
            box.borders.left = {igColor::kBlack, 4, OVStyle::kBorderSolid};
            box.borders.top = {igColor{0, 0, 1, 0.5f}, 2, OVStyle::kBorderSolid};
            box.borders.right = {igColor::kBlack, 1, OVStyle::kBorderSolid};
            box.borders.bottom = {igColor{0, 0, 1, 0.5f}, 3, OVStyle::kBorderSolid};
            box.topLeftRadius = {6, 4};
            box.bottomRightRadius = {4, 8};
        }
        // Under the whole box, blurred only a little past its edges: every
        // pixel left out shows.
        box.hasShadow = true;
        box.shadow = {{0, 0, 0, 0.5f}, 0, 0, 2, 0, false};
        // An empty value also clears the colour set by an earlier case.
        host.backgroundOverride = c.stateColor;
        host.blockRect = {31, 21, 100, 50};
        // Set up by hand because AddBlock makes a plain CSSBlockView.
        auto* block = new CoverBlock;
        block->Init(&host, OVStyle::kSelf, host.blockRect, nullptr, true);
        root->AddChild(block);
        block->Release();
        Restyle(block);
        ShadowView* shadow = block->GetShadowView();
        ASSERT_NE(shadow, nullptr);
        if (c.shadowOverBox) {
            shadow->RemoveFromParent();
            // Added last, the shadow is drawn after the box, so anything left out of it would
            // show.
            root->AddChild(shadow);
        }
        const auto draw = [&](bool shadowWhole) {
            RasterGraphics g(int(160 * c.scale), int(100 * c.scale), c.scale);
            // A shadow whose box does not show leaves nothing out.
            block->SetVisible(!shadowWhole);
            root->Draw(g, root->GetBounds());
            block->SetVisible(true);
            // With the block hidden, the root has drawn only the shadow, so the block is painted
            // over it here by hand. This is skipped when the shadow belongs on top, since the box
            // would then cover it.
            if (shadowWhole && !c.shadowOverBox) {
                const CoordRect frame = block->GetFrame(), bounds = block->GetBounds();
                g.SaveState();
                // Moves from the root's coordinates to the block's own, taking into account bounds
                // that do not begin at 0.
                g.Translate(frame.x - bounds.x, frame.y - bounds.y);
                g.ClipToRect(block->GetDisplayRect());
                block->Draw(g, bounds);
                g.RestoreState();
            }
            return IImage::Ptr(g.GetImage());
        };
        const auto sameAt = [](const IImage& a, const IImage& b, int x, int y) {
            // Whole pixels with no tolerance, since the two ways of drawing must give the same
            // bytes.
            return a.GetPixel(x, y) == b.GetPixel(x, y);
        };

        // With the box unpainted, the gap in the shadow is open to view.
        block->paints = false;
        // Setting paints is a plain field change that tells the view nothing, so the redraw is
        // asked for here.
        block->NeedsDisplayInRect(block->GetBounds(), true);
        IImage::Ptr whole = draw(true), around = draw(false);
        for (int y = 0; y < whole->GetHeight(); ++y)
            for (int x = 0; x < whole->GetWidth(); ++x) {
                // An empty rectangle has its right and bottom edges at 0, so no pixel is inside
                // and the two pictures must be equal throughout.
                const bool inside = x >= c.leftOut.x && x < c.leftOut.Right() && y >= c.leftOut.y &&
                                    y < c.leftOut.Bottom();
                ASSERT_EQ(sameAt(*whole, *around, x, y), !inside)
                    << "at " << x << ", " << y << std::hex << ": " << whole->GetPixel(x, y) << " "
                    << around->GetPixel(x, y);
            }

        // When the shadow is on top there is no picture with the box painted over it to compare,
        // so the first check is the whole test.
        if (!c.shadowOverBox) {
            block->paints = true;
            block->NeedsDisplayInRect(block->GetBounds(), true);
            whole = draw(true);
            around = draw(false);
            for (int y = 0; y < whole->GetHeight(); ++y)
                for (int x = 0; x < whole->GetWidth(); ++x)
                    ASSERT_TRUE(sameAt(*whole, *around, x, y)) << "at " << x << ", " << y;
        }
        RemoveBlock(block);
    }
}

// A block is settled where it was laid out until something in it is marked:
// its own layout, its style, a block inside it, or another rectangle.
TEST_F(CSSBlockViewTest, ABlockIsSettledWhereItWasLaidOutUntilAnythingInItIsMarked) {
    CSSBlockView* block = AddBlock({30, 20, 100, 50});
    // The rectangle is the right one, so only the missing layout can make this false.
    EXPECT_FALSE(block->IsSettledAt({30, 20, 100, 50})) << "never laid out";
    auto* inner = new CSSBlockView;
    inner->Init(&host, OVStyle::kInnerBorder, {0, 0, 100, 50}, nullptr, false);
    block->AddChild(inner);
    inner->Release();
    // One call on the outer block also settles the inner one, or the next line would fail.
    block->LayoutFromHost();
    ASSERT_TRUE(block->IsSettledAt(block->GetBlockRect()));
    // Even with nothing marked, a rectangle other than the one laid out is not settled.
    EXPECT_FALSE(block->IsSettledAt(block->GetBlockRect().Outset(1, 1)));

    const std::pair<const char*, void (*)(CSSBlockView&, CSSBlockView&)> marks[] = {
        {"marked", [](CSSBlockView& outer, CSSBlockView&) { outer.MarkNeedsLayout(); }},
        {"restyled", [](CSSBlockView& outer, CSSBlockView&) { outer.needsStyleUpdate = true; }},
        {"inner block marked", [](CSSBlockView&, CSSBlockView& in) { in.needsLayout = true; }},
        {"inner flow dirty", [](CSSBlockView&, CSSBlockView& in) { in.flowDirty = true; }},
        {"inner restyled", [](CSSBlockView&, CSSBlockView& in) { in.needsStyleUpdate = true; }},
    };
    for (const auto& [name, mark] : marks) {
        mark(*block, *inner);
        EXPECT_FALSE(block->IsSettledAt(block->GetBlockRect())) << name;
        // Only the outer block is marked, whichever one the case touched. The check after the
        // layout therefore also shows that the pass reaches the inner block and clears its flags,
        // which leaves the pair clean for the next mark.
        block->MarkNeedsLayout();
        block->LayoutFromHost();
        EXPECT_TRUE(block->IsSettledAt(block->GetBlockRect())) << name << ", laid out again";
    }
}
