// A portal drawn in layout mode on a copy of the bundled solution: the fields
// chosen for it lie in its row, as the step that made it; Cancel keeps the
// portal without fields.
#include "LayoutModeFixture.h"

#include "dbcore/DBFieldSpec.h"
#include "definitions/SpecifyFieldsDialog.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/LayoutObject.h"
#include "testing/ScriptedUser.h"

#include <vector>

namespace {

using Quarn::CoordPoint;
using Quarn::LayoutObject;

class PortalFields : public LayoutModeFixture {
protected:
    /// Draws a portal under the form's fields; the new top-level portal, if any.
    LayoutObject* DrawPortal() {
        Window()->SetCurrentTool(ProLayoutViewController::kPortalTool, false);
        const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
        const size_t before = store.GetCount();
        const CoordPoint first = CentreOf(*Field(u"First Name"));
        for (Testing::Input& step :
             Testing::Input::Drag(int(first.x) - 60, int(first.y) + 300, int(first.x) + 240, int(first.y) + 360, {}, 100))
            Testing::ScriptedUser::QueueInput(std::move(step));
        PlayUser();
        for (size_t index = before; index < store.GetCount(); ++index)
            if (store.GetAt(index)->GetType() == LayoutObject::kPortalObject) return store.GetAt(index);
        return nullptr;
    }
};

TEST_F(PortalFields, TheChosenFieldsLieInTheNewPortalsRowAsOneStep) {
    struct Case {
        const char* what;
        Testing::Answer answer;
        size_t fields;
    };
    const std::vector<Case> cases{
        {"two fields moved, then OK",
         Testing::Answer::Button(OVSpecifyFldsDialog::kPickerIds.move)
             .SetItem(OVSpecifyFldsDialog::kPickerIds.source, u"0,2"),
         2},
        {"Cancel", Testing::Answer::Button(IDCANCEL), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::ScriptedUser::Reset();
        const size_t steps = Manager().GetUndoCount();
        Testing::ScriptedUser::Queue(c.answer);
        LayoutObject* portal = DrawPortal();
        ASSERT_NE(portal, nullptr);
        EXPECT_EQ(LastShownId(), int(OVSpecifyFldsDialog::kTemplate));
        const Quarn::KTSerialKey<9> portalKey = portal->GetKey();
        const Quarn::CoordRect bounds = portal->GetBounds();
        const auto children = Layout()->GetObjectStore().GetChildren(portalKey);
        ASSERT_EQ(children.size(), c.fields);
        double left = bounds.x;
        for (const LayoutObject* field : children) {
            EXPECT_EQ(field->GetType(), LayoutObject::kFieldObject);
            EXPECT_EQ(field->GetFieldSpec().GetRepetition(), 1);
            // Side by side inside the portal's first row.
            EXPECT_GE(double(field->GetBounds().x), left);
            EXPECT_LE(double(field->GetBounds().Right()), double(bounds.Right()));
            EXPECT_GE(double(field->GetBounds().y), double(bounds.y));
            EXPECT_LE(double(field->GetBounds().Bottom()), double(bounds.Bottom()));
            left = field->GetBounds().Right();
        }
        if (c.fields) {
            EXPECT_FALSE(children.front()->GetFieldSpec().GetFieldKey() ==
                         children.back()->GetFieldSpec().GetFieldKey());
        }
        // One step made the portal and its fields, and one undo takes them all.
        ASSERT_EQ(Manager().GetUndoCount(), steps + 1);
        ASSERT_FALSE(Manager().Undo().IsError());
        EXPECT_EQ(Layout()->GetObjectStore().Get(portalKey), nullptr);
    }
}

} // namespace
