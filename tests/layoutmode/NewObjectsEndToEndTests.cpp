// Layout mode on a copy of the bundled solution: a tab control and a button
// bar drawn with their tools, as the user sees them at once in the window's
// picture: the tab control with its first tab, named, and the bar, selected,
// with its three segments side by side in it.
#include "EntryFixture.h"

#include "app/WindowPictures.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/CommandManager.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TabLayoutObject.h"
#include "viewkit/IImage.h"

#include <string>
#include <vector>

namespace {

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

constexpr uint32_t kLayoutModeCommand = 49156;

class NewObjectsEndToEnd : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        Testing::ScriptedUser::SetPictureWriter(WriteFrontWindowPicture);
    }
    void TearDown() override {
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        EntryFixture::TearDown();
    }
    IImage::Ptr Picture(const char* name) const {
        const std::string path = mFiles.Append(name);
        Testing::ScriptedUser::QueueInput(Testing::Input(Testing::InputKind::kWritePicture, 0, path));
        PlayUser();
        const std::string bytes = FileBytes(path);
        return IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    }
    /// Draws with the tool from one point of the window's picture to another.
    LayoutObject* Draw(int32_t tool, CoordPoint from, CoordPoint to) {
        Window()->SetCurrentTool(tool, false);
        const size_t before = Window()->GetLayout()->GetObjectStore().GetCount();
        for (Testing::Input& step : Testing::Input::Drag(int(from.x), int(from.y), int(to.x), int(to.y), {}, 100))
            Testing::ScriptedUser::QueueInput(std::move(step));
        PlayUser();
        const Quarn::LayoutObjectStore& store = Window()->GetLayout()->GetObjectStore();
        for (size_t index = before; index < store.GetCount(); ++index)
            if (!store.GetAt(index)->GetParentKey().GetValue()) return store.GetAt(index);
        return nullptr;
    }
    /// The object's view's place in the window's picture.
    CoordRect PictureRectOf(const LayoutObject& object) const {
        const LayoutObjectView* view = ViewOf(*LayoutRoot(), object);
        if (!view) return {};
        const CoordPoint centre = CentreOf(view);
        const CoordRect bounds = view->GetBounds();
        return {centre.x - bounds.width / 2, centre.y - bounds.height / 2, bounds.width, bounds.height};
    }
};

/// The pixels of the rectangle darker than mid grey, and lighter than light
/// grey, in every channel.
struct Shades {
    int dark{0};
    int light{0};
};
Shades ShadesIn(const IImage& image, const CoordRect& rect) {
    Shades shades;
    for (int y = int(rect.y); y < int(rect.Bottom()); ++y)
        for (int x = int(rect.x); x < int(rect.Right()); ++x) {
            const uint32_t pixel = image.GetPixel(x, y);
            const int r = int(pixel & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel >> 16 & 0xFF);
            shades.dark += (r < 0x80 && g < 0x80 && b < 0x80) ? 1 : 0;
            shades.light += (r > 0xD0 && g > 0xD0 && b > 0xD0) ? 1 : 0;
        }
    return shades;
}

TEST_F(NewObjectsEndToEnd, ATabControlDrawnShowsItsFirstTabNamedAndAButtonBarItsThreeSegments) {
    ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeCommand, 0));
    PlayUser();
    ASSERT_EQ(Window()->GetUserMode(), Quarn::DataEntryView::kLayoutMode);
    ShowWindow();
    const IImage::Ptr before = Picture("before.png");
    ASSERT_TRUE(before);
    // The header's empty middle takes the tab control, the footer's empty
    // right end the bar.
    const CoordPoint first = CentreOf(*Field(u"First Name"));
    Window()->GetOperations().SetControlKind(0);
    // The drawn control asks for its tabs: one, named by a quoted text.
    Testing::Answer create = Testing::Answer::Button(108);
    create.SetItem(106, u"\"Tab 1\"");
    Testing::ScriptedUser::Queue(create);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    LayoutObject* tabs = Draw(ProLayoutViewController::kControlTool, {first.x - 110, first.y - 80},
                              {first.x + 110, first.y - 38});
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetType(), LayoutObject::kTabControlObject);
    LayoutObject* bar = Draw(ProLayoutViewController::kButtonBarTool, {first.x + 110, first.y + 475},
                             {first.x + 350, first.y + 505});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetType(), LayoutObject::kButtonBarObject);
    Render();
    const IImage::Ptr after = Picture("new-objects.png");
    ASSERT_TRUE(after);

    // The first tab, where the header was all blue: a light face with its name on it.
    const Quarn::LayoutObjectStore& store = Window()->GetLayout()->GetObjectStore();
    const auto& control = dynamic_cast<const Quarn::TabLayoutObject&>(*tabs);
    const std::vector<Quarn::TabLayoutObject::Panel*> panels = control.GetPanels(store);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels.front()->GetLabel(), u"\"Tab 1\"");
    const CoordRect box = PictureRectOf(*tabs);
    const CoordRect tab{double(box.x) + double(panels.front()->GetTabLeft()) + 2, double(box.y) + 2,
                        double(panels.front()->GetTabWidth()) - 4, double(control.GetTabStripHeight()) - 4};
    ASSERT_GT(tab.width, 10);
    ASSERT_GT(tab.height, 6);
    const Shades header = ShadesIn(*before, tab), drawn = ShadesIn(*after, tab);
    EXPECT_EQ(header.dark + header.light, 0) << "the header was empty there";
    EXPECT_GE(drawn.dark, 15) << "the tab's name";
    EXPECT_GE(drawn.light, int(tab.width * tab.height) / 2) << "the tab's face";

    // The bar holds three segments side by side, each a third of it, shown
    // in it; the bar is the selection, its knobs at its corners.
    const std::vector<LayoutObject*> segments = store.GetChildren(bar->GetKey());
    ASSERT_EQ(segments.size(), 3u);
    const CoordRect barBox = PictureRectOf(*bar);
    for (size_t index = 0; index < segments.size(); ++index) {
        const CoordRect segment = PictureRectOf(*segments[index]);
        EXPECT_NEAR(double(segment.x), double(barBox.x) + double(index) * double(barBox.width) / 3, 1) << index;
        EXPECT_NEAR(double(segment.width), double(barBox.width) / 3, 1) << index;
    }
    EXPECT_TRUE(bar->IsSelected());
    const CoordRect corner{double(barBox.x) - 3, double(barBox.y) - 3, 7, 7};
    EXPECT_EQ(ShadesIn(*before, corner).dark, 0);
    EXPECT_GE(ShadesIn(*after, corner).dark, 8) << "a knob at the bar's corner";
}

// A tab control drawn and its setup cancelled leaves neither the control nor
// its first panel behind, and no step to undo; the window's picture is as before.
TEST_F(NewObjectsEndToEnd, ATabControlDrawnAndItsSetupCancelledLeavesNothing) {
    ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeCommand, 0));
    PlayUser();
    ShowWindow();
    const Quarn::LayoutObjectStore& store = Window()->GetLayout()->GetObjectStore();
    const size_t objects = store.GetCount();
    const size_t steps = Window()->GetLayoutUndoManager().GetUndoCount();
    const CoordPoint first = CentreOf(*Field(u"First Name"));
    Window()->GetOperations().SetControlKind(0);
    Testing::Answer create = Testing::Answer::Button(108);
    create.SetItem(106, u"\"Tab 1\"");
    Testing::ScriptedUser::Queue(create);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_EQ(Draw(ProLayoutViewController::kControlTool, {first.x - 110, first.y - 80},
                   {first.x + 110, first.y - 38}),
              nullptr);
    EXPECT_EQ(store.GetCount(), objects);
    EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount(), steps);
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

// A web viewer or a chart drawn with its tool asks for its formula in the
// calculation editor: Cancel takes the object away with its step; OK keeps
// it, one step, with the formula as its address or its categories, and the
// tool, not locked, goes back to the pointer.
TEST_F(NewObjectsEndToEnd, AWebViewerOrChartDrawnKeepsTheFormulaGivenAndGoesWhenCancelled) {
    ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeCommand, 0));
    PlayUser();
    ShowWindow();
    const Quarn::LayoutObjectStore& store = Window()->GetLayout()->GetObjectStore();
    const CoordPoint first = CentreOf(*Field(u"First Name"));
    struct Case {
        int32_t tool;
        const char16_t* formula;
        CoordPoint from, to;
    };
    // The header's empty middle takes the viewer, the footer's right end the chart.
    const Case cases[] = {{ProLayoutViewController::kWebViewerTool, u"\"https://example.org/\" & City",
                           {first.x - 110, first.y - 80}, {first.x + 110, first.y - 38}},
                          {ProLayoutViewController::kChartTool, u"City", {first.x + 110, first.y + 475},
                           {first.x + 350, first.y + 505}}};
    for (const Case& c : cases) {
        const size_t objects = store.GetCount();
        const size_t steps = Window()->GetLayoutUndoManager().GetUndoCount();
        Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
        EXPECT_EQ(Draw(c.tool, c.from, c.to), nullptr) << c.tool;
        EXPECT_EQ(store.GetCount(), objects) << c.tool;
        EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount(), steps) << c.tool;

        Testing::Answer given = Testing::Answer::Button(1);
        given.SetItem(101, c.formula);
        Testing::ScriptedUser::Queue(given);
        const auto* drawn = dynamic_cast<const Quarn::ExternalLayoutObject*>(Draw(c.tool, c.from, c.to));
        ASSERT_NE(drawn, nullptr) << c.tool;
        EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount(), steps + 1) << c.tool;
        EXPECT_EQ(Window()->GetCurrentTool(), DocWindowOperations::kPointerTool) << c.tool;
        if (c.tool == ProLayoutViewController::kWebViewerTool) {
            EXPECT_TRUE(drawn->IsWebViewer());
            EXPECT_EQ(drawn->GetWebAddressCalc(), c.formula);
        } else {
            EXPECT_TRUE(drawn->IsChart());
            EXPECT_EQ(drawn->GetChart().categoryCalc, c.formula);
            EXPECT_EQ(drawn->GetChart().kind, Quarn::ExternalLayoutObject::Chart::kBar);
        }
    }
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

// Web Viewer Setup... and Chart Setup... (the context menu's) offer the
// selected object's formula again: a new one is one step to undo, Cancel
// or the same formula none; each needs its own kind of object selected.
TEST_F(NewObjectsEndToEnd, TheSetupOfASelectedWebViewerOrChartChangesItsFormulaAsOneStep) {
    ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeCommand, 0));
    PlayUser();
    ShowWindow();
    const CoordPoint first = CentreOf(*Field(u"First Name"));
    constexpr uint32_t kWebViewerSetup = 51313, kChartSetup = 51346;
    const auto enabled = [&](uint32_t command) {
        CCmdUI state;
        state.m_nID = command;
        UpdateCommandUI(Window(), &state, 0);
        return bool(state.m_bEnabled);
    };
    EXPECT_FALSE(enabled(kWebViewerSetup)) << "nothing selected";
    Testing::Answer given = Testing::Answer::Button(1);
    given.SetItem(101, u"\"https://example.org/\"");
    Testing::ScriptedUser::Queue(given);
    const auto* viewer = dynamic_cast<const Quarn::ExternalLayoutObject*>(
        Draw(ProLayoutViewController::kWebViewerTool, {first.x - 110, first.y - 80}, {first.x + 110, first.y - 38}));
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->IsSelected());
    EXPECT_TRUE(enabled(kWebViewerSetup));
    EXPECT_FALSE(enabled(kChartSetup)) << "no chart selected";
    const Quarn::KTSerialKey<9> key = viewer->GetKey();
    const auto address = [&] {
        const auto* object = dynamic_cast<const Quarn::ExternalLayoutObject*>(Window()->GetLayout()->GetObjectStore().Get(key));
        return object ? object->GetWebAddressCalc() : Quarn::unistring();
    };
    Quarn::CommandManager& undo = Window()->GetLayoutUndoManager();
    const size_t steps = undo.GetUndoCount();
    struct Case {
        int button;
        const char16_t* formula;
        size_t stepsAfter;
        const char16_t* address;
    };
    const Case cases[] = {{2, u"\"https://example.com/\"", steps, u"\"https://example.org/\""},
                          {1, u"\"https://example.org/\"", steps, u"\"https://example.org/\""},
                          {1, u"\"https://example.com/\" & City", steps + 1, u"\"https://example.com/\" & City"}};
    for (const Case& c : cases) {
        Testing::Answer answer = Testing::Answer::Button(c.button);
        answer.SetItem(101, c.formula);
        Testing::ScriptedUser::Queue(answer);
        ASSERT_TRUE(ExecuteCommand(Window(), kWebViewerSetup, 0));
        PlayUser();
        EXPECT_EQ(address(), c.address) << c.button;
        EXPECT_EQ(undo.GetUndoCount(), c.stepsAfter) << c.button;
    }
    ASSERT_TRUE(ExecuteCommand(Window(), 57643, 0));
    PlayUser();
    EXPECT_EQ(address(), u"\"https://example.org/\"") << "undone";
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

// A rectangle drawn from the footer past the layout's end asks for room: given, the
// footer grows to hold it where it was drawn; refused, the rectangle is moved up to end
// on the layout's bottom edge. Either way it is one step to undo.
TEST_F(NewObjectsEndToEnd, AnObjectDrawnPastTheLayoutsEndAsksForRoomOrMovesUp) {
    ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeCommand, 0));
    PlayUser();
    // Tall enough to show the layout's end and the grey below it.
    Testing::ScriptedUser::QueueInput(Testing::Input::ResizeWindow(1000, 900));
    PlayUser();
    ShowWindow();
    Quarn::OVLayout& layout = *Window()->GetLayout();
    const LayoutObject& first = *Field(u"First Name");
    const CoordPoint centre = CentreOf(first);
    // The window's picture and the layout differ by an offset only.
    const double layoutTop = double(centre.y) - (double(first.GetBounds().y) + double(first.GetBounds().height) / 2);
    for (const int answer : {1, 2}) {
        SCOPED_TRACE(answer);
        // Each beside the one before.
        const double x = double(centre.x) + 60 * answer;
        const double height = layout.GetLayoutHeight();
        const size_t steps = Window()->GetLayoutUndoManager().GetUndoCount();
        Testing::ScriptedUser::Queue(Testing::Answer::Button(answer));
        LayoutObject* drawn = Draw(ProLayoutViewController::kRectangleTool, {x, layoutTop + height - 10},
                                   {x + 40, layoutTop + height + 15});
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u) << "room was asked for";
        const CoordRect bounds = drawn->GetBounds();
        EXPECT_EQ(bounds.height, 25);
        if (answer == 1) {
            EXPECT_EQ(double(bounds.y), height - 10);
            EXPECT_EQ(double(layout.GetLayoutHeight()), height + 16);
        } else {
            EXPECT_EQ(double(layout.GetLayoutHeight()), height);
            EXPECT_EQ(double(bounds.Bottom()), height);
        }
        EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount(), steps + 1);
        Window()->SetCurrentTool(ProLayoutViewController::kPointerTool, false);
    }
}

// The sample's tab control, its views built again while the window is too short to
// show it, shows its tabs as wide as their names once it is shown.
TEST_F(NewObjectsEndToEnd, TabsBuiltOutOfViewAreAsWideAsTheirNames) {
    ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeCommand, 0));
    PlayUser();
    const auto tabWidths = [this] {
        std::vector<double> widths;
        const Quarn::LayoutObjectStore& store = Window()->GetLayout()->GetObjectStore();
        for (const auto& object : store)
            if (const auto* control = dynamic_cast<const Quarn::TabLayoutObject*>(object.get()))
                for (const Quarn::TabLayoutObject::Panel* panel : control->GetPanels(store))
                    widths.push_back(double(panel->GetTabWidth()));
        return widths;
    };
    ShowWindow();
    const std::vector<double> shown = tabWidths();
    ASSERT_FALSE(shown.empty());
    Testing::ScriptedUser::QueueInput(Testing::Input::ResizeWindow(900, 300));
    PlayUser();
    Window()->GetDocViewController()->SetNeedsUpdate(1);
    Window()->GetDocViewController()->UpdateIfNeeded();
    ShowWindow();
    Testing::ScriptedUser::QueueInput(Testing::Input::ResizeWindow(1424, 760));
    PlayUser();
    ShowWindow();
    EXPECT_EQ(tabWidths(), shown);
}

} // namespace
