// samples/runs/guides.txt drags a guide out of the top ruler, drops
// Customer Since onto it under the dynamic guides' marks, locks the guide
// from its menu and shows a device outline from the layout bar. The saved
// file is reopened on its own and its first layout's guides read.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "ovengine/GuideList.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <string>
#include <vector>

namespace {

struct SavedLayout {
    std::vector<Quarn::LayoutGuide> guides;
    Quarn::CoordRect customerSince;
};

SavedLayout ReadSavedLayout(const std::string& path) {
    SavedLayout saved;
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return saved;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> key;
    if (file.GetLayoutCatalog().GetLayoutKey(1, key)) {
        Quarn::OVLayout layout(file.GetLayoutCatalog(), key);
        if (!layout.Open().IsError()) {
            saved.guides = layout.GetGuides().GetGuides();
            for (const auto& object : layout.GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                    object->GetFieldSpec().GetName(file) == u"Customer Since")
                    saved.customerSince = object->GetBounds();
        }
    }
    (void)session.CloseFileUser(error, opened.get());
    return saved;
}

uint32_t RGB(const IImage& picture, int x, int y) {
    return picture.GetPixel(x, y) & 0xFFFFFF;
}

using GuidesRun = SampleRunFixture;

TEST_F(GuidesRun, AGuideDraggedOutOfTheRulerIsLockedAndSavedWithTheLayout) {
    ASSERT_EQ(Play("guides.txt"), 0);
    const IImage::Ptr held = Picture("guides-1.png"), locked = Picture("guides-2.png"),
                      device = Picture("guides-3.png");
    ASSERT_TRUE(held && locked && device);
    // The layout starts at (22, 77) in the pictures; the guide at 364 points
    // lies on row 441, blue, then grey once locked.
    constexpr int kGuideRow = 441;
    EXPECT_EQ(RGB(*held, 655, kGuideRow), 0x1E38F6u);
    EXPECT_EQ(RGB(*locked, 655, kGuideRow), 0x676767u);
    // The alignment line down the right column's left edges (440 points),
    // above Customer Since, where nothing else is drawn.
    int blue = 0;
    for (int y = 360; y < 380; ++y)
        for (int x = 460; x <= 464; ++x)
            blue += RGB(*held, x, y) == 0x1E38F6u;
    EXPECT_GT(blue, 10) << "the dynamic guides' line through the right column";
    // The 1024 by 768 outline: its right edge, orange, beyond the layout.
    EXPECT_EQ(RGB(*device, 22 + 1023, 300), 0xFF9901u);
    EXPECT_NE(RGB(*locked, 22 + 1023, 300), 0xFF9901u);

    const SavedLayout saved = ReadSavedLayout(Copy());
    EXPECT_EQ(saved.guides, (std::vector<Quarn::LayoutGuide>{{false, 364, true}}));
    EXPECT_EQ(saved.customerSince.x, 440);
    EXPECT_EQ(saved.customerSince.y, 364);
}

} // namespace
