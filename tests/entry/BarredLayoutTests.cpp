// An account whose privilege set bars a layout sees, on that layout, the
// message that stands for it and none of the records, and can enter nothing.
#include "ClerkAccount.h"
#include "EntryFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutMsgView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "win/WinGdi.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {


class BarredLayoutTest : public EntryFixture {
protected:
    Win::WindowSurface Surface() const {
        Win::WindowSurface surface;
        EXPECT_TRUE(Win::ReadWindowSurface(Window()->GetWindowController()->GetTopLevelView()->GetSafeHwnd(),
                                           surface));
        return surface;
    }
    static bool IsDark(uint32_t pixel) {
        return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 96;
    }
    /// How many pixels of the rectangle (picture coordinates) are dark,
    /// leaving out those inside `except`.
    static int DarkPixels(const Win::WindowSurface& surface, const Quarn::CoordRect& rect,
                          const Quarn::CoordRect& except = {}) {
        int dark = 0;
        for (int y = std::max(int(rect.y), 0); y < std::min(int(rect.Bottom()), surface.height); ++y)
            for (int x = std::max(int(rect.x), 0); x < std::min(int(rect.Right()), surface.width); ++x)
                if (!except.Contains({double(x), double(y)}) && IsDark(surface.At(x, y))) ++dark;
        return dark;
    }
    Quarn::CoordRect InPicture(const IView& view, const Quarn::CoordRect& rect) const {
        return view.GetBoundingRectOfRectInTermsOfView(rect, Top());
    }
};

} // namespace

TEST_F(BarredLayoutTest, TheAccountSeesTheMessageInPlaceOfTheLayoutAndItsRecordsAndEntersNothing) {
    AddClerkAccount(PlaceSolution(), u"Contact List");
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    ShowWindow();
    // The layout the account may see shows its records as ever.
    std::vector<LayoutObjectView*> objects;
    CollectLayoutObjectViews(LayoutRoot(), objects, false);
    EXPECT_FALSE(objects.empty());

    Quarn::KTSerialKey<9> barred;
    ASSERT_TRUE(Window()->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contact List", barred));
    ASSERT_FALSE(Window()->GotoLayout(barred).IsError());
    ShowWindow();

    objects.clear();
    CollectLayoutObjectViews(LayoutRoot(), objects, false);
    EXPECT_TRUE(objects.empty()) << "no record is built";
    LayoutMsgView* message = nullptr;
    for (IView* child : LayoutRoot()->GetChildren())
        if (auto* found = dynamic_cast<LayoutMsgView*>(child)) message = found;
    ASSERT_NE(message, nullptr);

    // The picture: the message's text, and nothing dark anywhere else in the
    // layout's area (no record's text, no field's border).
    const Win::WindowSurface surface = Surface();
    const Quarn::CoordRect text = InPicture(*message, message->GetMessageFrame());
    const Quarn::CoordRect area = InPicture(*LayoutRoot(), LayoutRoot()->GetVisibleBounds());
    EXPECT_GT(DarkPixels(surface, text), 20);
    EXPECT_EQ(DarkPixels(surface, area, text.Outset(22, 10)), 0);
    EXPECT_GT(area.height, text.Bottom()) << "the veil covers the window's area below the message";

    // A click where records would show and Tab both enter nothing.
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(area.x + 40), int(text.Bottom() + 40)));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kTabKey));
    PlayUser();
    EXPECT_FALSE(Active().IsActive());
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
}
