// samples/runs/layout-tools.txt draws on a new blank layout with the layout
// bar's tools, then orders, locks and sizes what it drew from the Arrange
// menu; the saved file is reopened on its own and its objects read back to
// front.
#include "AppFixture.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"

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

TEST_F(LayoutToolsRun, DrawnObjectsAreOrderedLockedAndSizedAsTheArrangeMenuLeftThem) {
    ASSERT_EQ(Play("layout-tools.txt"), 0);
    for (const char* picture : {"tools-1.png", "tools-2.png", "tools-3.png", "tools-4.png"})
        EXPECT_TRUE(Picture(picture)) << picture;
    const std::vector<StoredObject> objects = StoredObjects(Copy(), u"Shapes");
    ASSERT_EQ(objects.size(), 3u);
    // Drawn first, brought to the front: last; the one drawn over it next,
    // sized to the larger of the two; the line between them.
    const StoredObject& overlapped = objects[0];
    const StoredObject& line = objects[1];
    const StoredObject& front = objects[2];
    EXPECT_EQ(overlapped.type, LayoutObject::kRectangleObject);
    EXPECT_EQ(line.type, LayoutObject::kLineObject);
    EXPECT_EQ(front.type, LayoutObject::kRectangleObject);
    EXPECT_TRUE(front.locked);
    EXPECT_FALSE(overlapped.locked || line.locked);
    EXPECT_EQ(line.bounds.height, 0) << "a line drawn across stays flat";
    // Locked, the front one keeps its size; the other takes the larger width
    // and height of the two.
    EXPECT_LT(front.bounds.width, overlapped.bounds.width);
    EXPECT_EQ(overlapped.bounds.height, front.bounds.height);
    EXPECT_GT(double(front.bounds.height), double(line.bounds.height));
}

} // namespace
