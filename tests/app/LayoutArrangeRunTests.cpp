// samples/runs/layout-arrange.txt aligns and distributes objects of the
// sample's form layout from the context menu, groups, turns and ungroups
// them from the Arrange menu, inserts a text on the grid, draws a rectangle
// past the layout's end (the footer growing to hold it) and pastes a copy of
// the title above what the window shows; the saved file is reopened on its
// own and its objects read.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct SavedObject {
    Quarn::CoordRect bounds;
    int32_t parentType = 0;
    int32_t rotation = 0;
    int32_t type = 0;
};

/// The first layout's objects as the file holds them: a text by its text, a
/// field by its top ("field 290").
std::multimap<std::u16string, SavedObject> SavedFormObjects(const std::string& path) {
    std::multimap<std::u16string, SavedObject> objects;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return objects;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> key;
    if (file.GetLayoutCatalog().GetLayoutKey(1, key)) {
        Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
        if (!layout.Open().IsError()) {
            const Quarn::LayoutObjectStore& store = layout.GetObjectStore();
            for (const auto& object : store) {
                const Quarn::LayoutObject* parent = store.Get(object->GetParentKey());
                const std::u16string name = object->GetType() == Quarn::LayoutObject::kFieldObject
                                                ? u"field " + Quarn::unistring::FromUTF8(std::to_string(object->GetBounds().y.AsInt()))
                                                : std::u16string(object->GetText());
                objects.insert({name, {object->GetBounds(), parent ? parent->GetType() : 0, object->GetRotation(),
                                      object->GetType()}});
            }
        }
    }
    (void)session.CloseFileUser(error, opened.get());
    return objects;
}

/// The heights of the first layout's parts as the file holds them, in order.
std::vector<double> SavedFormPartHeights(const std::string& path) {
    std::vector<double> heights;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return heights;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> key;
    if (file.GetLayoutCatalog().GetLayoutKey(1, key)) {
        Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
        if (!layout.Open().IsError())
            for (const Quarn::LayoutPart& part : layout.GetPartList())
                heights.push_back(part.GetHeight().Value());
    }
    (void)session.CloseFileUser(error, opened.get());
    return heights;
}

/// Text is drawn in near black; the theme's fills are all lighter.
int ArrangeInkIn(const IImage& image, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = image.GetPixel(x, y);
            count += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 120 ? 1 : 0;
        }
    return count;
}

using LayoutArrangeRun = SampleRunFixture;

TEST_F(LayoutArrangeRun, AlignedDistributedTurnedAndUngroupedObjectsAreSaved) {
    ASSERT_EQ(Play("layout-arrange.txt"), 0);
    for (const char* picture :
         {"arrange-1.png", "arrange-2.png", "arrange-3.png", "arrange-4.png", "arrange-5.png",
          "arrange-6.png", "arrange-7.png", "arrange-8.png", "arrange-9.png", "arrange-10.png", "arrange-11.png"})
        EXPECT_TRUE(Picture(picture)) << picture;
    const auto saved = SavedFormObjects(Copy());
    const auto one = [&](const std::u16string& name) {
        EXPECT_EQ(saved.count(name), 1u) << std::string(name.begin(), name.end());
        const auto found = saved.find(name);
        return found == saved.end() ? SavedObject{} : found->second;
    };
    struct Case {
        std::u16string name;
        Quarn::CoordRect bounds;
    };
    // Right edges on Full Name's (400); the
    // labels' 80 points of height spread over 290..410 with gaps of 13 1/3,
    // each edge rounded, grouped, turned and turned back, and ungrouped again.
    const Case cases[] = {
        {u"field 290", {300, 290, 100, 20}},
        {u"field 320", {300, 320, 100, 20}},
        {u"field 350", {140, 350, 260, 20}},
        {u"Orders", {20, 290, 110, 20}},
        {u"Customer Since", {20, 323, 110, 20}},
        {u"Full Name", {20, 357, 110, 20}},
        {u"Calls", {20, 390, 110, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const SavedObject object = one(c.name);
        EXPECT_EQ(object.bounds, c.bounds);
        EXPECT_NE(object.parentType, Quarn::LayoutObject::kGroupObject);
        EXPECT_EQ(object.rotation, 0);
    }
    // First Name's field, one line high, grew with its 24-point text.
    const SavedObject firstName = one(u"field 80");
    EXPECT_EQ(firstName.bounds.x, 140);
    EXPECT_EQ(firstName.bounds.width, 260);
    EXPECT_GE(firstName.bounds.height, 30) << firstName.bounds.height.Value();
    // The title widened to its longer text where it stood, short of the
    // merge text beside it (at 340).
    EXPECT_EQ(saved.count(u"Contacts"), 0u);
    // The title and its pasted copy, which lies on the header too.
    const auto titles = saved.equal_range(u"Contacts and Your Companies");
    ASSERT_EQ(std::distance(titles.first, titles.second), 2);
    SavedObject title = titles.first->second, copy = std::next(titles.first)->second;
    if (title.bounds.x != 20) std::swap(title, copy);
    EXPECT_EQ(copy.bounds.Size(), title.bounds.Size());
    EXPECT_LT(copy.bounds.y, 60) << copy.bounds.y.Value();
    EXPECT_EQ(title.bounds.x, 20);
    EXPECT_GT(title.bounds.width, 300) << title.bounds.width.Value();
    EXPECT_LE(title.bounds.Right(), 340) << title.bounds.width.Value();
    EXPECT_EQ(title.bounds.height, 28) << "one line";
    // The rectangle drawn from the footer past the layout's end, where it was drawn.
    std::vector<SavedObject> drawn;
    for (const auto& [name, object] : saved)
        if (object.type == Quarn::LayoutObject::kRectangleObject && object.bounds.y >= 600) drawn.push_back(object);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_GT(drawn.front().bounds.Bottom(), 640) << drawn.front().bounds.Bottom().Value();
    // The body 40 points taller, the footer and its text lower by as much; the
    // footer grown to hold the rectangle, a point to spare.
    const std::vector<double> heights = SavedFormPartHeights(Copy());
    EXPECT_EQ(heights, (std::vector<double>{60, 540, double(drawn.front().bounds.Bottom()) - 600 + 1}));
    EXPECT_EQ(one(u"Orvel Sample").bounds.y, 610) << one(u"Orvel Sample").bounds.y.Value();

    // Inserted with Snap to Grid on: its top-left corner on the window's
    // major grid (104 points), off the grid though the click was.
    const SavedObject snapped = one(u"Snapped");
    EXPECT_EQ(std::fmod(snapped.bounds.x.Value(), 104), 0) << snapped.bounds.x.Value();
    EXPECT_EQ(std::fmod(snapped.bounds.y.Value(), 104), 0) << snapped.bounds.y.Value();

    // Scrolled down to the footer, the title's band shows no title; pasted
    // above what was shown, the copy is scrolled into view with the title.
    const IImage::Ptr scrolled = Picture("arrange-12.png"), revealed = Picture("arrange-13.png");
    ASSERT_TRUE(scrolled && revealed);
    EXPECT_GT(ArrangeInkIn(*revealed, 20, 320, 5, 25), ArrangeInkIn(*scrolled, 20, 320, 5, 25) + 200);
}

// samples/runs/layout-group-line.txt draws a flat line under Full Name and
// groups it with the field; layout-group-line-kept.txt goes on after a
// restart, ungroups them and aligns their bottom edges.
TEST_F(LayoutArrangeRun, ALineGroupedWithAFieldIsDrawnWholeAndAlignsTheField) {
    // The line's 4-point stroke, #C8553D, across the picture at `y`: the
    // rows of it at x = 250.
    const auto strokeRows = [](const IImage& picture, int y) {
        int rows = 0;
        for (int at = y - 6; at <= y + 6; ++at) {
            const uint32_t pixel = picture.GetPixel(250, at);
            const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF),
                      blue = int(pixel & 0xFF);
            rows += std::abs(red - 0xC8) < 12 && std::abs(green - 0x55) < 12 && std::abs(blue - 0x3D) < 12
                        ? 1
                        : 0;
        }
        return rows;
    };
    const auto flatLine = [](const std::multimap<std::u16string, SavedObject>& saved) {
        std::vector<SavedObject> lines;
        for (const auto& [name, object] : saved)
            if (object.type == Quarn::LayoutObject::kLineObject && object.bounds.height == 0)
                lines.push_back(object);
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? SavedObject{} : lines.front();
    };
    const Quarn::CoordRect lineBounds{140, 385, 260, 0};

    ASSERT_EQ(Play("layout-group-line.txt"), 0);
    {
        const auto saved = SavedFormObjects(Copy());
        const SavedObject line = flatLine(saved);
        EXPECT_EQ(line.bounds, lineBounds);
        EXPECT_EQ(line.parentType, Quarn::LayoutObject::kGroupObject);
        ASSERT_EQ(saved.count(u"field 350"), 1u);
        EXPECT_EQ(saved.find(u"field 350")->second.parentType, Quarn::LayoutObject::kGroupObject);
        // The group holds its line: it reaches down to it.
        std::vector<Quarn::CoordRect> groups;
        for (const auto& [name, object] : saved)
            if (object.type == Quarn::LayoutObject::kGroupObject && object.bounds.y == 350)
                groups.push_back(object.bounds);
        EXPECT_EQ(groups, (std::vector<Quarn::CoordRect>{{140, 350, 260, 35}}));
    }
    // With the status area shown the layout lies 55 pixels lower. In layout
    // mode the group's glow runs along the stroke's lowest row.
    const IImage::Ptr grouped = Picture("group-line-1.png"), browsed = Picture("group-line-2.png");
    ASSERT_TRUE(grouped && browsed);
    EXPECT_GE(strokeRows(*grouped, 440), 3);
    EXPECT_EQ(strokeRows(*browsed, 440), 4);

    ASSERT_EQ(Play("layout-group-line-kept.txt"), 0);
    const IImage::Ptr kept = Picture("group-line-kept.png");
    ASSERT_TRUE(kept);
    EXPECT_EQ(strokeRows(*kept, 385), 4) << "after a restart";
    // Aligned by their bottom edges, the field moved down onto the line.
    const auto saved = SavedFormObjects(Copy());
    EXPECT_EQ(flatLine(saved).bounds, lineBounds);
    EXPECT_EQ(saved.count(u"field 350"), 0u);
    ASSERT_EQ(saved.count(u"field 365"), 1u);
    EXPECT_EQ(saved.find(u"field 365")->second.bounds, (Quarn::CoordRect{140, 365, 260, 20}));
}

} // namespace
