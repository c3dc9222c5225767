// The user clicks into a field of the bundled solution, types, and leaves the
// field with Tab: the record keeps the value, also after the program is
// started again.
#include "AppFixture.h"

#include "app/WindowList.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "testing/ScriptedUser.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kTabKey = 0x09;
constexpr uint32_t kEndKey = 0x23;
/// Field flag: Tab leaves the field for the next one.
constexpr uint32_t kTabLeavesField = 32;

class EndToEndEntryTest : public AppFixture {
protected:
    OVDocWindow* Window() const { return dynamic_cast<OVDocWindow*>(GetFrontWindowModel()); }
    ActiveObject& Active() const {
        return dynamic_cast<ActiveObject&>(*Window()->Quarn::OVWindowModel::GetActiveObject());
    }
    Quarn::LayoutObject* Field(const char16_t* name) const {
        for (const auto& object : Window()->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(Window()->GetFileUser()) == name)
                return object.get();
        return nullptr;
    }
    /// The value the current record holds in the field, read by entering it.
    Quarn::unistring ValueOf(const char16_t* name) const {
        const Quarn::LayoutObject* field = Field(name);
        if (!field || Window()->GotoObject(field->GetKey()).IsError()) return u"<not entered>";
        const Quarn::unistring value = Active().GetTextObj();
        (void)Window()->Abort();
        return value;
    }
    /// Where the field's view lies in the window's picture.
    static Quarn::CoordPoint CentreOf(IView& root, const Quarn::LayoutObject& field) {
        for (IView* child : root.GetChildren()) {
            auto* view = dynamic_cast<LayoutObjectView*>(child);
            if (view && view->GetLayoutObject() == &field) {
                const Quarn::CoordRect rect =
                    view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), root.GetTopLevelView());
                return {rect.x + rect.width / 2, rect.y + rect.height / 2};
            }
            if (const Quarn::CoordPoint found = CentreOf(*child, field); found.x >= 0) return found;
        }
        return {-1, -1};
    }
    /// The program's loop runs until the user has done everything queued.
    static void PlayUser() {
        MSG message{};
        for (int turns = 0; turns < 1000; ++turns) {
            if (Testing::ScriptedUser::GetPendingInputCount() == 0 &&
                !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE))
                return;
            if (!GetMessageW(&message, nullptr, 0, 0)) return;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        ADD_FAILURE() << "the program never came to rest";
    }
};

TEST_F(EndToEndEntryTest, ATypedValueIsCommittedByTabAndKeptAfterARestart) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    Quarn::LayoutObject* first = Field(u"First Name");
    ASSERT_NE(first, nullptr);
    const Quarn::unistring before = ValueOf(u"First Name");
    first->SetFlag(kTabLeavesField, true);

    // The user sees the window before clicking into it: object views that
    // first show build their boxes while a pass draws.
    TopLevelViewWin32* top = Window()->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    for (int pass = 0; pass < 3; ++pass) {
        top->NeedsDisplay();
        top->DisplayIfNeeded();
    }
    IView* root = Window()->GetLayoutViewController()->GetLayoutView();
    ASSERT_NE(root, nullptr);
    const Quarn::CoordPoint point = CentreOf(*root, *first);
    ASSERT_GE(point.x, 0);
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kEndKey));
    Testing::ScriptedUser::QueueInput(Testing::Input::Type(u" Lovelace"));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kTabKey));
    PlayUser();

    // Nothing was refused, and Tab left the field for the next one.
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
    ASSERT_TRUE(Active().IsActive());
    EXPECT_NE(Active().GetObjKey(), first->GetKey());
    EXPECT_EQ(ValueOf(u"First Name"), before + u" Lovelace");

    EndProgram();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(ValueOf(u"First Name"), before + u" Lovelace");
}

} // namespace
