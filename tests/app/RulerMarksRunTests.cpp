// The rulers' marks of an object dragged in layout mode, as
// samples/runs/ruler-marks.txt shows them: held mid-drag, then let go. The
// written pictures and the saved layout are read.
#include "AppFixture.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <optional>

namespace {

/// The share of the rectangle's pixels that are white, from 0 to 1.
double WhiteShare(const IImage& image, int left, int top, int right, int bottom) {
    int white = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            white += (image.GetPixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
    return double(white) / double((right - left) * (bottom - top));
}

/// Where the saved Contacts layout keeps the Orders field.
std::optional<Quarn::CoordRect> OrdersBounds(const std::string& path) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    auto* file = error.IsError() ? nullptr : dynamic_cast<Quarn::OVFileUser*>(opened.get());
    std::optional<Quarn::CoordRect> bounds;
    Quarn::KTSerialKey<9> key;
    if (file && file->GetLayoutCatalog().GetKeyByName(u"Contacts", key)) {
        Quarn::OVLayout layout(file->GetLayoutCatalog(), key);
        if (!layout.Open().IsError())
            for (const auto& object : layout.GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                    object->GetFieldSpec().GetName(*file) == u"Orders")
                    bounds = object->GetBounds();
    }
    if (opened) session.CloseFileUser(error, opened.get());
    return bounds;
}

using RulerMarksRun = SampleRunFixture;

// Orders, 100 by 20 points, dragged to (320, 326): with the layout's origin
// 22 pixels in on both rulers, its marks span x 342-442 and y 348-368.
TEST_F(RulerMarksRun, BothRulersMarkTheDraggedObjectsEdgesUntilItIsLetGo) {
    ASSERT_EQ(Play("ruler-marks.txt"), 0);
    const IImage::Ptr held = Picture("ruler-marks.png"), done = Picture("ruler-marks-done.png");
    ASSERT_TRUE(held && done);
    struct Band {
        const char* what;
        int left, top, right, bottom;
        bool markedWhileHeld;
    };
    const Band bands[] = {
        {"horizontal, over the object", 345, 1, 440, 21, true},
        {"horizontal, left of it", 300, 1, 339, 21, false},
        {"horizontal, right of it", 445, 1, 490, 21, false},
        {"vertical, over the object", 1, 351, 21, 366, true},
        {"vertical, above it", 1, 300, 21, 345, false},
        {"vertical, below it", 1, 371, 21, 410, false},
    };
    for (const Band& band : bands) {
        if (band.markedWhileHeld)
            EXPECT_GT(WhiteShare(*held, band.left, band.top, band.right, band.bottom), 0.6) << band.what;
        else
            EXPECT_EQ(WhiteShare(*held, band.left, band.top, band.right, band.bottom), 0) << band.what;
        EXPECT_EQ(WhiteShare(*done, band.left, band.top, band.right, band.bottom), 0) << band.what << ", let go";
    }
    const std::optional<Quarn::CoordRect> orders = OrdersBounds(Copy());
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->x, 320);
    EXPECT_EQ(orders->y, 326);
    EXPECT_EQ(orders->width, 100);
    EXPECT_EQ(orders->height, 20);
}

} // namespace
