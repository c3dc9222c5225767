// samples/runs/layout-tools.txt draws on a new blank layout with the layout
// bar's tools, then orders, locks and sizes what it drew from the Arrange
// menu; the saved file is reopened on its own and its objects read back to
// front.
#include "AppFixture.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using Quarn::LayoutObject;

struct StoredObject {
    int32_t type{0};
    Quarn::CoordRect bounds;
    bool locked{false};
};

/// The objects of the named layout, back to front, as the file holds them.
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
            for (const LayoutObject* object : layout.GetObjectStore().GetChildren(LayoutObject::kNoObjectKey))
                objects.push_back({object->GetType(), object->GetBounds(), object->IsLocked()});
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return objects;
}

using LayoutToolsRun = SampleRunFixture;

TEST_F(LayoutToolsRun, DrawnAndPastedObjectsAreOrderedLockedAndSizedAsTheArrangeMenuLeftThem) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path pictures = std::filesystem::path(runs ? runs : "samples/runs") / "../pictures";
    std::filesystem::create_directories(mFiles.Append("samples/pictures"));
    std::filesystem::copy_file(pictures / "landscape-144dpi.jpg", mFiles.Append("samples/pictures/landscape-144dpi.jpg"));
    ASSERT_EQ(Play("layout-tools.txt"), 0);
    for (const char* picture : {"tools-1.png", "tools-2.png", "tools-3.png"})
        EXPECT_TRUE(Picture(picture)) << picture;
    const std::vector<StoredObject> objects = StoredObjects(Copy(), u"Shapes");
    ASSERT_EQ(objects.size(), 4u);
    // Back to front: the rectangle and the line as drawn; the second picture;
    // the first, brought to the front and locked.
    const StoredObject& rectangle = objects[0];
    const StoredObject& line = objects[1];
    const StoredObject& second = objects[2];
    const StoredObject& first = objects[3];
    EXPECT_EQ(rectangle.type, LayoutObject::kRectangleObject);
    EXPECT_EQ(line.type, LayoutObject::kLineObject);
    EXPECT_EQ(second.type, LayoutObject::kGraphicObject);
    EXPECT_EQ(first.type, LayoutObject::kGraphicObject);
    EXPECT_TRUE(first.locked);
    EXPECT_FALSE(rectangle.locked || line.locked || second.locked);
    // 200 by 150 pixels at 144 dots per inch.
    EXPECT_EQ(first.bounds.width, 100);
    EXPECT_EQ(first.bounds.height, 75);
    EXPECT_LT(first.bounds.x, second.bounds.x) << "the second pasted right of the first";
    // The rectangle, drawn larger, took the picture's size where it was drawn.
    EXPECT_EQ(rectangle.bounds.width, first.bounds.width);
    EXPECT_EQ(rectangle.bounds.height, first.bounds.height);
    EXPECT_EQ(line.bounds.height, 0) << "a line drawn across stays flat";
    EXPECT_GT(double(line.bounds.width), 100.0);
}

} // namespace
