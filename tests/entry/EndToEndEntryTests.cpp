// The user clicks into a field of the bundled solution, types, and leaves the
// field with Tab or by clicking the layout's background: the record keeps the
// value, also after the program is started again, and the window shows it.
#include "AppFixture.h"

#include "app/WindowList.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/DPIConversion.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "testing/ScriptedUser.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr uint32_t kTabKey = 0x09;
constexpr uint32_t kEndKey = 0x23;
/// Field flag: Tab leaves the field for the next one.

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
    TopLevelViewWin32* Top() const {
        return Window()->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    }
    IView* LayoutRoot() const { return Window()->GetLayoutViewController()->GetLayoutView(); }
    /// The view that shows the field in the layout.
    static LayoutObjectView* ViewOf(IView& root, const Quarn::LayoutObject& field) {
        for (IView* child : root.GetChildren()) {
            auto* view = dynamic_cast<LayoutObjectView*>(child);
            if (view && view->GetLayoutObject() == &field) return view;
            if (LayoutObjectView* found = ViewOf(*child, field)) return found;
        }
        return nullptr;
    }
    /// Where the field's view lies in the window's picture.
    Quarn::CoordPoint CentreOf(const Quarn::LayoutObject& field) const {
        LayoutObjectView* view = ViewOf(*LayoutRoot(), field);
        if (!view) return {-1, -1};
        const Quarn::CoordRect rect = view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), Top());
        return {rect.x + rect.width / 2, rect.y + rect.height / 2};
    }
    /// A point of the layout's background: in the layout view, under no object.
    Quarn::CoordPoint Background() const {
        IView* layoutView = LayoutRoot();
        const Quarn::CoordRect bounds =
            layoutView->GetBoundingRectOfRectInTermsOfView(layoutView->GetVisibleBounds(), Top());
        for (Quarn::Coord y = bounds.y + 5; y < bounds.y + bounds.height; y += 10)
            for (Quarn::Coord x = bounds.x + 5; x < bounds.x + bounds.width; x += 10) {
                IView* hit = Top()->HitTest({x, y});
                if (!hit || (hit != layoutView && !hit->IsDescendantOf(layoutView))) continue;
                bool onObject = false;
                for (IView* up = hit; up && up != layoutView; up = up->GetParent())
                    onObject = onObject || dynamic_cast<LayoutObjectView*>(up);
                if (!onObject) return {x, y};
            }
        ADD_FAILURE() << "the layout has no background";
        return {-1, -1};
    }
    /// The window's render passes, until no redraw is scheduled.
    void Render() const {
        for (int pass = 0; pass < 10; ++pass) {
            Top()->DisplayIfNeeded();
            if (Top()->GetScheduledRects().empty()) return;
        }
        ADD_FAILURE() << "the window never stopped redrawing";
    }
    /// The user sees the whole window (object views that first show build
    /// their boxes while a pass draws).
    void ShowWindow() const {
        Top()->NeedsDisplay();
        Render();
    }
    /// What the field's view shows: its display text and its text view's text.
    std::pair<Quarn::unistring, Quarn::unistring> Shown(const Quarn::LayoutObject& field) const {
        auto* view = dynamic_cast<FieldTextView*>(ViewOf(*LayoutRoot(), field));
        if (!view) return {u"<no view>", u"<no view>"};
        Quarn::unistring display;
        bool placeholder = false;
        view->GetDisplayText(display, placeholder);
        auto* textView = dynamic_cast<TextView*>(view->GetTextView());
        if (!textView) return {display, u"<no text view>"};
        Quarn::unistring text;
        textView->GetString(text);
        return {display, text};
    }
    /// The field's pixels in the window's back buffer.
    std::vector<uint32_t> Picture(const Quarn::LayoutObject& field) const {
        LayoutObjectView* view = ViewOf(*LayoutRoot(), field);
        const uint32_t* bits = Top()->GetBackBufferBits();
        if (!view || !bits) return {};
        const RECT rect = UnitsToPixels(view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), Top()));
        const int stride = Top()->GetBackBufferStride() / int(sizeof(uint32_t));
        std::vector<uint32_t> pixels;
        for (int y = rect.top; y < rect.bottom; ++y)
            pixels.insert(pixels.end(), bits + y * stride + rect.left, bits + y * stride + rect.right);
        return pixels;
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

TEST_F(EndToEndEntryTest, ATypedValueIsCommittedByTabShownAndKeptAfterARestart) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    Quarn::LayoutObject* first = Field(u"First Name");
    ASSERT_NE(first, nullptr);
    const Quarn::unistring before = ValueOf(u"First Name");
    // The sample's fields move on with Tab, as its description says.
    const auto* options = dynamic_cast<const Quarn::FieldLayoutObject*>(first);
    ASSERT_TRUE(options && options->HasFieldFlag(Quarn::FieldLayoutObject::kTabMovesFlag));

    ShowWindow();
    const std::vector<uint32_t> pictureBefore = Picture(*first);
    ASSERT_FALSE(pictureBefore.empty());
    const Quarn::CoordPoint point = CentreOf(*first);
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
    // The field left shows the new value once the window has drawn: its
    // text, and its picture, which is no longer the one of the old value.
    Render();
    const Quarn::unistring typed = before + u" Lovelace";
    EXPECT_EQ(Shown(*first), std::make_pair(typed, typed));
    EXPECT_NE(Picture(*first), pictureBefore);
    EXPECT_EQ(ValueOf(u"First Name"), typed);

    EndProgram();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(ValueOf(u"First Name"), typed);
}

TEST_F(EndToEndEntryTest, AClickOnTheBackgroundCommitsTheFieldAndDoesNothingElse) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    const Quarn::LayoutObject* first = Field(u"First Name");
    ASSERT_NE(first, nullptr);
    const Quarn::unistring before = ValueOf(u"First Name");

    ShowWindow();
    const Quarn::CoordPoint point = CentreOf(*first);
    const Quarn::CoordPoint background = Background();
    ASSERT_GE(point.x, 0);
    ASSERT_GE(background.x, 0);
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kEndKey));
    Testing::ScriptedUser::QueueInput(Testing::Input::Type(u"-Byron"));
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(background.x), int(background.y)));
    PlayUser();

    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
    EXPECT_FALSE(Active().IsActive());
    Render();
    const Quarn::unistring typed = before + u"-Byron";
    EXPECT_EQ(Shown(*first), std::make_pair(typed, typed));
    EXPECT_EQ(ValueOf(u"First Name"), typed);
}

} // namespace
