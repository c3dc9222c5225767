// The bundled solution in layout mode, as its user sees it: the fields that
// quick find searches carry its badge and Orders, coloured past 1000 orders,
// the conditional-formatting badge, drawn from the program's own images.
#include "EntryFixture.h"

#include "app/WindowPictures.h"
#include "commands/CommandController.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "layoutmode/views/LayoutBadgeSet.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <string>

namespace {

using Quarn::CoordPoint;
using Quarn::CoordRect;

constexpr uint32_t kLayoutModeCommand = 49156;

// Pictures are taken through the scripted user, and the badge views supply the rectangles to look
// at in them.
class LayoutBadgesEndToEnd : public EntryFixture {
protected:
    // The solution is put in place before the program starts. A missing window is a fatal failure
    // here, so the test body doesn't run without one.
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        Testing::ScriptedUser::SetPictureWriter(WriteFrontWindowPicture);
    }
    // The picture writer is set on ScriptedUser itself, not on this fixture, so it would outlast
    // the test if it weren't taken out.
    void TearDown() override {
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        EntryFixture::TearDown();
    }
    // The request is only queued at first; PlayUser carries it out, so the file can be read only
    // after that call. The caller checks the result for null.
    IImage::Ptr Picture() const {
        const std::string path = mFiles.Append("layout.png");
        Testing::ScriptedUser::QueueInput(Testing::Input(Testing::InputKind::kWritePicture, 0, path));
        PlayUser();
        const std::string bytes = FileBytes(path);
        return IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    }
    /// The badge's place in the window's picture.
    CoordRect PictureRectOf(const LayoutObjectBadgeView& badge, uint32_t bit) const {
        // Only the size of the view's bounds is used; its position comes from the centre. With a
        // centre at (100, 50), a 40 by 20 view and a badge at (2, 3), the badge starts at (82,
        // 43).
        const CoordPoint centre = CentreOf(&badge);
        const CoordRect bounds = badge.GetBounds();
        const CoordRect rect = badge.GetBadgeSet()->GetBadgeRect(bit);
        return {centre.x - bounds.width / 2 + rect.x, centre.y - bounds.height / 2 + rect.y, rect.width, rect.height};
    }
};

/// The pixels of the rectangle within `tolerance` of the colour in every channel.
int PixelsNear(const IImage& image, const CoordRect& rect, uint32_t rgb, int tolerance) {
    int count = 0;
    for (int y = int(rect.y); y < int(rect.Bottom()); ++y)
        for (int x = int(rect.x); x < int(rect.Right()); ++x) {
            const uint32_t pixel = image.GetPixel(x, y);
            bool near = true;
            // Only the low 24 bits are compared, so the top byte of a pixel has no effect. With a
            // tolerance of 24, a channel of 0x9F (159) accepts 135 to 183.
            for (int shift : {0, 8, 16})
                near = near && std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= tolerance;
            count += near ? 1 : 0;
        }
    return count;
}

TEST_F(LayoutBadgesEndToEnd, LayoutModeDrawsQuickFindBadgesAndTheConditionalFormattingBadgeOnOrders) {
    ASSERT_TRUE(ExecuteCommand(Window(), kLayoutModeCommand, 0));
    // Lets the program work through what the command set off before the mode is checked.
    PlayUser();
    ASSERT_EQ(Window()->GetUserMode(), Quarn::DataEntryView::kLayoutMode);
    ShowWindow();
    // One picture serves all the cases, so it is taken after the window is shown in layout mode.
    const IImage::Ptr picture = Picture();
    ASSERT_TRUE(picture);

    constexpr uint32_t kQuickFindGreen = 0x3C9F4A, kFormatRed = 0xD0473F;
    struct Case {
        const char16_t* field;
        uint32_t badge;
        uint32_t colour;
    };
    const Case cases[] = {
        {u"First Name", LayoutBadgeSet::kBadgeQuickFind, kQuickFindGreen},
        {u"Last Name", LayoutBadgeSet::kBadgeQuickFind, kQuickFindGreen},
        {u"Company", LayoutBadgeSet::kBadgeQuickFind, kQuickFindGreen},
        {u"City", LayoutBadgeSet::kBadgeQuickFind, kQuickFindGreen},
        {u"Orders", LayoutBadgeSet::kBadgeConditionalFormatting, kFormatRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::ToUTF8(c.field));
        LayoutObjectView* view = ViewOf(*LayoutRoot(), *Field(c.field));
        ASSERT_NE(view, nullptr);
        const LayoutObjectBadgeView* badge = view->GetBadgeView();
        ASSERT_NE(badge, nullptr);
        // The bits must match exactly, so a second badge on the field fails the case as well.
        EXPECT_EQ(badge->GetBadgeSet()->GetBits(), c.badge);
        const CoordRect rect = PictureRectOf(*badge, c.badge);
        EXPECT_EQ(rect.width, 12) << "the fields are large enough for large badges";
        // The image's face in its colour, less its darker edge and its white sign.
        EXPECT_GE(PixelsNear(*picture, rect, c.colour, 24), 40);
    }
    // A field without badges has no badge view at all, rather than one with an empty set.
    LayoutObjectView* phone = ViewOf(*LayoutRoot(), *Field(u"Phone"));
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->GetBadgeView(), nullptr) << "nothing to show on Phone";
}

} // namespace
