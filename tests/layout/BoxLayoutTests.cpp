/*
 * Checks the box layout: widths and margins, floats and clearance, margin collapsing, blocks out
 * of flow and shrink-to-fit. A test builds a tree with Block, fills the style boxes that come with
 * the blocks, calls Layout, and reads the rectangles back. FlowHost connects the two sides: it
 * owns the style boxes by component number and hands them to the blocks, while the blocks are held
 * by reference counts from the root down. Style boxes must be filled before Layout runs.
 */
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/IBlockHostView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {

// A host that leaves its blocks to the box layout: each block has a component
// of its own and with it a style box of its own.
class FlowHost : public IBlockHostView {
public:
    CoordRect GetBlockRect() override { return blockRect; }
    State GetBlockState() override { return OVStyle::kNormal; }
    void UpdateBlocks(bool, bool) override { ++updates; }
    const StyleImagedBox* GetStyleBoxForUpdate(const CoordRect& r, Component c, State s) override {
        return GetStyleBox(r, c, s);
    }
    const StyleImagedBox* GetStyleBox(const CoordRect&, Component component, State) override {
        const auto found = boxes.find(component);
        return found == boxes.end() ? nullptr : found->second.get();
    }
    void PlaceShadowView(IView*, CSSBlockView*) override {}
    // With false the host leaves the component's position to the layout, which is what these tests
    // measure.
    bool PositionsComponent(Component) override { return false; }

    std::map<int32_t, std::unique_ptr<StyleImagedBox>> boxes;
    CoordRect blockRect;
    int updates{0};
};

BoxLength Px(double v) {
    return BoxLength::Absolute(v);
}

class BoxLayoutTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (root) root->Release();
        Viewkit::ForceFlushAutoReleasedViews();
    }
    /// A block whose style box the caller fills; the first one is the top level.
    std::pair<CSSBlockView*, StyleImagedBox*> Block(CSSBlockView* parent = nullptr) {
        const auto component = static_cast<OVStyle::Component>(next++);
        auto& box = host.boxes[component];
        box = std::make_unique<StyleImagedBox>();
        // 3 stands for no float in these tests; 1 floats left and 2 floats right.
        box->floatValue = 3;
        auto* block = new CSSBlockView;
        block->Init(&host, component, {}, nullptr, false);
        if (parent) {
            parent->AddChild(block);
            // The parent holds its own reference after AddChild, so the one from new is given
            // back. The top-level block keeps that first reference in root until TearDown or the
            // next case releases it.
            block->Release();
        } else {
            root = block;
        }
        return {block, box.get()};
    }
    void Layout() { root->Relayout(); }

    FlowHost host;
    CSSBlockView* root{nullptr};
    int32_t next{0};
};

} // namespace

TEST_F(BoxLayoutTest, WidthsMarginsAndBoxSizing) {
    struct Case {
        const char* name;
        BoxLength width, marginLeft, marginRight;
        int32_t boxSizing;
        BoxLength padding;
        double x, blockWidth, usedRight;
    };
    // The containing block is 300 wide. Auto width gives 300 - 10 - 20 = 270, and two auto margins
    // share 300 - 200 as 50 each. With fixed values that do not add up, the right margin takes the
    // difference: a border box of 60 leaves 240, although 0 was asked for. Content sizing adds the
    // padding, 60 + 2 * 10 = 80, and 10 percent padding adds 2 * 30, giving 120.
    const Case cases[] = {
        {"auto width between margins", BoxLength::Auto(), Px(10), Px(20), 0, Px(0), 10, 270, 20},
        {"auto margins centre", Px(200), BoxLength::Auto(), BoxLength::Auto(), 0, Px(0), 50, 200, 50},
        {"too wide: the right margin gives way", Px(500), BoxLength::Auto(), BoxLength::Auto(), 0, Px(0), 0, 500, -200},
        {"percentage width", BoxLength::Percent(50), Px(0), BoxLength::Auto(), 0, Px(0), 0, 150, 150},
        {"border box sizing", Px(60), Px(0), Px(0), 1, Px(10), 0, 60, 240},
        {"content box sizing", Px(60), Px(0), Px(0), 0, Px(10), 0, 80, 220},
        // 10 % of the containing block's 300, not of the block's own width.
        {"percentage padding", Px(60), Px(0), Px(0), 0, BoxLength::Percent(10), 0, 120, 180},
    };
    for (const Case& c : cases) {
        host.boxes.clear();
        if (root) root->Release();
        root = nullptr;
        // Starting the numbers over gives the new tree components 0 and 1 again, in step with the
        // emptied map.
        next = 0;
        host.blockRect = {0, 0, 300, 100};
        auto [top, topBox] = Block();
        topBox->width = Px(300);
        auto [child, box] = Block(top);
        box->width = c.width;
        box->marginLeft = c.marginLeft;
        box->marginRight = c.marginRight;
        box->boxSizing = c.boxSizing;
        box->paddingLeft = box->paddingRight = c.padding;
        Layout();
        EXPECT_EQ(child->GetBlockRect().x, c.x) << c.name;
        EXPECT_EQ(child->GetBlockRect().width, c.blockWidth) << c.name;
        // Index 0 holds the used left margin and 2 the right one.
        EXPECT_EQ(child->GetUsedMargins()[2], c.usedRight) << c.name;
        EXPECT_EQ(child->GetFrame(), child->GetBlockRect()) << c.name;
    }
}

TEST_F(BoxLayoutTest, AutoMarginsLeaveTheOverflowToTheRight) {
    host.blockRect = {0, 0, 400, 100};
    auto [top, topBox] = Block();
    topBox->width = Px(400);
    auto [child, box] = Block(top);
    box->width = Px(500);
    box->marginLeft = box->marginRight = BoxLength::Auto();
    Layout();
    // Auto margins share free space but not a shortage: 400 - 500 = -100 goes to the right side
    // alone.
    EXPECT_EQ(child->GetUsedMargins()[0], 0);
    EXPECT_EQ(child->GetUsedMargins()[2], -100);
}

TEST_F(BoxLayoutTest, FloatsStackAndClearancePassesThem) {
    host.blockRect = {0, 0, 200, 400};
    auto [top, topBox] = Block();
    topBox->width = Px(200);
    // top comes from a structured binding, which a lambda cannot capture by name before C++20,
    // hence the copy called parent.
    auto addFloat = [&, parent = top](int side, double height) {
        auto [f, box] = Block(parent);
        box->floatValue = side;
        box->width = Px(120);
        box->height = Px(height);
        return f;
    };
    CSSBlockView* first = addFloat(1, 30);
    CSSBlockView* second = addFloat(1, 20);
    CSSBlockView* third = addFloat(2, 50);
    auto [clearLeft, clearLeftBox] = Block(top);
    clearLeftBox->clear = 2;
    clearLeftBox->height = Px(10);
    auto [clearBoth, clearBothBox] = Block(top);
    clearBothBox->clear = 4;
    clearBothBox->height = Px(10);
    // Two left floats need 240 of 200, so the second drops to y 30. The right float does not fit
    // beside it either and starts at its bottom, 50, with x = 200 - 120 = 80, ending at 100. The
    // last block adds its 10 after that, so the top block becomes 110 high.
    Layout();
    EXPECT_EQ(first->GetBlockRect(), (CoordRect{0, 0, 120, 30}));
    EXPECT_EQ(second->GetBlockRect(), (CoordRect{0, 30, 120, 20})) << "two 120-wide floats in 200 stack";
    EXPECT_EQ(third->GetBlockRect(), (CoordRect{80, 50, 120, 50})) << "a right float below both";
    EXPECT_EQ(clearLeft->GetBlockRect().y, 50) << "clear 2 passes the left floats";
    EXPECT_EQ(clearBoth->GetBlockRect().y, 100) << "clear 4 passes all of them";
    EXPECT_EQ(top->GetBlockRect().height, 110);
}

TEST_F(BoxLayoutTest, AdjoiningMarginsCollapse) {
    struct Case {
        double bottom, top, gap;
    };
    // Two positive margins give the larger, so 20 and 10 make 20; a positive and a negative one
    // add up, 20 - 5 = 15; two negative ones give the one further from zero, -9.
    const Case cases[] = {{20, -5, 15}, {20, 10, 20}, {-4, -9, -9}, {0, 12, 12}};
    for (const Case& c : cases) {
        host.boxes.clear();
        if (root) root->Release();
        root = nullptr;
        next = 0;
        host.blockRect = {0, 0, 100, 200};
        auto [top, topBox] = Block();
        auto [a, aBox] = Block(top);
        aBox->height = Px(30);
        aBox->marginBottom = Px(c.bottom);
        auto [b, bBox] = Block(top);
        bBox->height = Px(30);
        bBox->marginTop = Px(c.top);
        Layout();
        EXPECT_EQ(b->GetBlockRect().y - a->GetBlockRect().Bottom(), c.gap) << c.bottom << "/" << c.top;
    }
}

TEST_F(BoxLayoutTest, BlocksOutOfFlow) {
    host.blockRect = {0, 0, 300, 200};
    auto [top, topBox] = Block();
    topBox->width = Px(300);
    topBox->height = Px(200);
    topBox->borders.left.width = 5;
    topBox->borders.left.style = OVStyle::kBorderSolid;
    auto [flow, flowBox] = Block(top);
    flowBox->height = Px(40);
    // No offsets: the block sits at the containing block's border plus its margin.
    auto [still, stillBox] = Block(top);
    // Position 3 takes the block out of the flow, so neither it nor the two after it shift the
    // flow block.
    stillBox->position = 3;
    stillBox->width = Px(50);
    stillBox->height = Px(20);
    stillBox->marginLeft = Px(7);
    // Pinned to the right and bottom.
    auto [pinned, pinnedBox] = Block(top);
    pinnedBox->position = 3;
    pinnedBox->width = Px(50);
    pinnedBox->height = Px(20);
    pinnedBox->right = Px(10);
    pinnedBox->bottom = Px(10);
    // Stretched between left and right offsets.
    auto [stretched, stretchedBox] = Block(top);
    stretchedBox->position = 3;
    stretchedBox->left = Px(20);
    stretchedBox->right = Px(30);
    stretchedBox->top = Px(0);
    stretchedBox->height = Px(10);
    Layout();
    EXPECT_EQ(still->GetBlockRect().x, 5 + 7);
    // Not 40: the block does not start below the flow block that comes before it.
    EXPECT_EQ(still->GetBlockRect().y, 0);
    // The containing block's content is 300 wide (its width is a content width).
    EXPECT_EQ(pinned->GetBlockRect(), (CoordRect{5 + 300 - 10 - 50, 200 - 10 - 20, 50, 20}));
    // Without a width, both offsets fix it: 300 - 20 - 30 = 250, starting at 5 + 20 = 25.
    EXPECT_EQ(stretched->GetBlockRect(), (CoordRect{25, 0, 250, 10}));
    EXPECT_EQ(flow->GetBlockRect(), (CoordRect{5, 0, 300, 40}));
}

TEST_F(BoxLayoutTest, ShrinkToFitTakesThePreferredWidth) {
    host.blockRect = {0, 0, 300, 200};
    auto [top, topBox] = Block();
    topBox->width = Px(300);
    auto [box, absBox] = Block(top);
    absBox->position = 3;
    absBox->left = Px(0);
    absBox->top = Px(0);
    auto [inner, innerBox] = Block(box);
    innerBox->width = Px(80);
    innerBox->height = Px(10);
    innerBox->marginLeft = Px(5);
    Layout();
    // No width and no right offset, so the width comes from the content: 80 plus the inner block's
    // left margin of 5, not the 300 available.
    EXPECT_EQ(box->GetBlockRect().width, 85);
    EXPECT_EQ(box->GetBlockRect().height, 10);
}
