// samples/runs/layout-tools-more.txt draws a web viewer and a chart with the
// layout bar's tools (the viewer's address changed again from its context
// menu), two rectangles with the Shape tool locked, and drags a
// rectangle with Ctrl to another place of the same layout; browse mode shows
// the viewer's page and the chart's bars. The saved file is reopened on its
// own and its objects read back. The browser control renders on a display:
// without one the test starts an X server of its own (Xvfb).
#include "AppFixture.h"

#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "testing/XvfbServer.h"
#include "viewkit/IImage.h"
#include "webkit/BrowserPage.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Quarn::ExternalLayoutObject;
using Quarn::LayoutObject;

/// The page's blue, as the run's address draws it; the chart's bars.
constexpr uint32_t kPageBlue = 0x2F5D8A;
constexpr uint32_t kBarBlue = 0x4578BF;

bool Near(uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 3) return false;
    return true;
}

int CountNear(const IImage& image, uint32_t colour, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += Near(image.GetPixel(x, y), colour) ? 1 : 0;
    return count;
}

/// The near-white pixels of a rectangle: the layout bar's captions, and the
/// mark under a locked tool's caption.
int WhiteIn(const IImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += Near(image.GetPixel(x, y), 0xFFFFFF) ? 1 : 0;
    return count;
}

struct StoredObject {
    int32_t type{0};
    Quarn::CoordRect bounds;
    bool webViewer{false}, chart{false};
    std::string address, category;
    uint8_t chartKind{0};
};

/// The top-level objects of the named layout, back to front, as the file holds them.
std::vector<StoredObject> StoredObjects(const std::string& path, const char16_t* name) {
    std::vector<StoredObject> objects;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(name, key)) {
        Quarn::OVLayout layout(file->GetLayoutCatalog(), key);
        if (!layout.Open().IsError())
            for (const LayoutObject* object : layout.GetObjectStore().GetChildren(LayoutObject::kNoObjectKey)) {
                StoredObject stored{object->GetType(), object->GetBounds()};
                if (const auto* external = dynamic_cast<const ExternalLayoutObject*>(object)) {
                    stored.webViewer = external->IsWebViewer();
                    stored.chart = external->IsChart();
                    stored.address = external->GetWebAddressCalc().ToUTF8();
                    stored.category = external->GetChart().categoryCalc.ToUTF8();
                    stored.chartKind = external->GetChart().kind;
                }
                objects.push_back(stored);
            }
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return objects;
}

class LayoutToolsMoreRun : public SampleRunFixture {
protected:
    void SetUp() override {
        SampleRunFixture::SetUp();
        const char* named = std::getenv("DISPLAY");
        if (named && *named) return;
        std::string display;
        mServer = Testing::StartXvfb(display, true);
        if (mServer > 0) setenv("DISPLAY", display.c_str(), 1);
        mNamedHere = mServer > 0;
    }
    void TearDown() override {
        SampleRunFixture::TearDown();
        if (!mNamedHere) return;
        // The server ends with the toolkit's connection; it must have been reached to end.
        (void)Browser::Available();
        unsetenv("DISPLAY");
    }
    pid_t mServer{0};
    bool mNamedHere{false};
};

TEST_F(LayoutToolsMoreRun, DrawnWebViewerChartAndLockedRectanglesAreKeptAndTheCtrlDragLeavesACopy) {
    const char* named = std::getenv("DISPLAY");
    if (!named || !*named) GTEST_SKIP() << "no display for the browser control (Xvfb is not installed)";
    ASSERT_EQ(Play("layout-tools-more.txt"), 0);
    const IImage::Ptr drawn = Picture("tools-more-1.png");
    const IImage::Ptr locked = Picture("tools-more-2.png");
    const IImage::Ptr browse = Picture("tools-more-4.png");
    ASSERT_TRUE(drawn && locked && browse);

    // The viewer lies at 20,105 in the picture, 280 by 180: layout mode shows
    // the globe, browse mode the record's page.
    EXPECT_EQ(CountNear(*drawn, kPageBlue, 20, 105, 300, 265), 0) << "layout mode loads no page";
    EXPECT_GT(CountNear(*browse, kPageBlue, 20, 105, 300, 265), 20000) << "browse mode shows the page";
    // The chart at 530,105: its bars, in layout mode as in browse mode.
    EXPECT_GT(CountNear(*locked, kBarBlue, 530, 105, 760, 285), 2000);
    EXPECT_GT(CountNear(*browse, kBarBlue, 530, 105, 760, 285), 2000);
    // The Shape tool's button (x 372-410 of the bar): with the tool locked,
    // the mark under its caption; after the web viewer the tool had gone
    // back to the pointer, and no button was marked.
    EXPECT_GT(WhiteIn(*locked, 372, 40, 411, 54), WhiteIn(*drawn, 372, 40, 411, 54) + 30);

    const std::vector<StoredObject> objects = StoredObjects(Copy(), u"More Tools");
    std::vector<const StoredObject*> viewers, charts, rectangles;
    for (const StoredObject& object : objects) {
        if (object.webViewer) viewers.push_back(&object);
        if (object.chart) charts.push_back(&object);
        if (object.type == LayoutObject::kRectangleObject) rectangles.push_back(&object);
    }
    ASSERT_EQ(objects.size(), 5u);
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0]->type, LayoutObject::kExternalObject);
    EXPECT_NE(viewers[0]->address.find("data:text/html"), std::string::npos) << viewers[0]->address;
    EXPECT_NE(viewers[0]->address.find("First Name"), std::string::npos) << viewers[0]->address;
    EXPECT_NE(viewers[0]->address.find("Company"), std::string::npos) << "Web Viewer Setup changed it";
    EXPECT_GT(double(viewers[0]->bounds.width), 250.0);
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0]->category, "City");
    EXPECT_EQ(charts[0]->chartKind, ExternalLayoutObject::Chart::kBar);
    // Two drawn with the locked tool, and the copy the Ctrl drag left 100
    // points to the right of the second, which stayed where it was drawn.
    ASSERT_EQ(rectangles.size(), 3u);
    const Quarn::CoordRect first = rectangles[0]->bounds, second = rectangles[1]->bounds, copy = rectangles[2]->bounds;
    EXPECT_LT(double(first.y) + double(first.height), double(second.y)) << "two rectangles, one above the other";
    EXPECT_EQ(double(copy.x) - double(second.x), 100);
    EXPECT_EQ(copy.y, second.y);
    EXPECT_EQ(copy.width, second.width);
    EXPECT_EQ(copy.height, second.height);
}

} // namespace
