/*
 * Reaches from the front document window down to its entry, fields and views, and drives that
 * window with render passes and queued input. Each accessor looks its object up anew, so nothing
 * is kept between calls. A field's place is found from its name to the layout object, then to the
 * view showing it, then to a point in the top view's coordinates. Both loops give up after a fixed
 * number of turns and record a failure.
 */
#include "EntryFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "win/AfxWin.h"
#include "win/WinUser.h"

// Null when the front window is of another type; the other accessors dereference the result
// unchecked, so they need a document window in front.
OVDocWindow* EntryFixture::Window() const {
    return dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
}

ActiveObject& EntryFixture::Active() const {
    return dynamic_cast<ActiveObject&>(*Window()->Quarn::OVWindowModel::GetActiveObject());
}

TopLevelViewWin32* EntryFixture::Top() const {
    return Window()->GetWindowController()->GetTopLevelView()->GetTopLevelView();
}

IView* EntryFixture::LayoutRoot() const {
    return Window()->GetLayoutViewController()->GetLayoutView();
}

const Quarn::LayoutObject* EntryFixture::Field(const char16_t* name) const {
    for (const auto& object : Window()->GetLayout()->GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(Window()->GetFileUser()) == name)
            return object.get();
    ADD_FAILURE() << "no field " << Quarn::unistring(name).ToUTF8();
    return nullptr;
}

Quarn::unistring EntryFixture::ValueOf(const char16_t* name) const {
    const Quarn::LayoutObject* field = Field(name);
    // An unknown name has already failed the test in Field; a refused entry records no failure and
    // shows only as this text.
    if (!field || Window()->GotoObject(field->GetKey()).IsError()) return u"<not entered>";
    // Copied before the Abort, so ending the entry cannot change what is returned.
    const Quarn::unistring value = Active().GetTextObj();
    (void)Window()->Abort();
    return value;
}

LayoutObjectView* EntryFixture::ViewOf(IView& root, const Quarn::LayoutObject& field) {
    for (IView* child : root.GetChildren()) {
        auto* view = dynamic_cast<LayoutObjectView*>(child);
        // Matched by address, so the field must come from the layout this window shows.
        if (view && view->GetLayoutObject() == &field) return view;
        if (LayoutObjectView* found = ViewOf(*child, field)) return found;
    }
    return nullptr;
}

Quarn::CoordPoint EntryFixture::CentreOf(const IView* view) const {
    if (!view) return {-1, -1};
    const Quarn::CoordRect rect = view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), Top());
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

Quarn::CoordPoint EntryFixture::CentreOf(const Quarn::LayoutObject& field) const {
    return CentreOf(ViewOf(*LayoutRoot(), field));
}

void EntryFixture::Render() const {
    for (int pass = 0; pass < 10; ++pass) {
        Top()->DisplayIfNeeded();
        // Checked after drawing, because a pass may itself schedule further redraws.
        if (Top()->GetScheduledRects().empty()) return;
    }
    ADD_FAILURE() << "the window never stopped redrawing";
}

void EntryFixture::ShowWindow() const {
    Top()->NeedsDisplay();
    Render();
}

void EntryFixture::PlayUser() {
    MSG message{};
    for (int turns = 0; turns < 1000; ++turns) {
        // PM_NOREMOVE leaves the message queued for GetMessageW below.
        if (Testing::ScriptedUser::GetPendingInputCount() == 0 &&
            !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE))
            return;
        // WM_QUIT makes this zero and ends the loop without a failure.
        if (!GetMessageW(&message, nullptr, 0, 0)) return;
        // As the program's own loop: the windows' shortcuts come first.
        CWinApp* app = AfxGetApp();
        if (app && app->PreTranslateMessage(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    ADD_FAILURE() << "the program never came to rest";
}
