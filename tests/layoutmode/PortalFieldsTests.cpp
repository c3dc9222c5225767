// A portal drawn in layout mode on a copy of the bundled solution: once set
// up, the fields chosen for it lie in its row, as the step that made it;
// Cancel keeps the portal without fields.
#include "LayoutModeFixture.h"

#include "dbcore/DBFieldSpec.h"
#include "definitions/SpecifyFieldDialog.h"
#include "definitions/SpecifyFieldsDialog.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/commands/PortalSetupDialog.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/LayoutObject.h"

#include <cmath>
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
        // Its set-up shows the Calls occurrence.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(PortalSetup::kTablePopup, 3));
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

namespace {

// A field drawn with the field tool asks which field it shows: OK gives it the
// field and, when asked, a right-aligned label of its name to its left, in one
// step that one undo takes back; Cancel leaves neither the field nor a step.
TEST_F(PortalFields, ADrawnFieldTakesTheChosenFieldAndItsLabelOrGoesOnCancel) {
    struct Case {
        const char* what;
        Testing::Answer answer;
        bool made;
        bool label;
    };
    const std::vector<Case> cases{
        {"a field with its label",
         Testing::Answer::Button(IDOK).SetItem(CSpecifyFieldDialog::kFieldList, 1).SetItem(CSpecifyFieldDialog::kCheckBox, 1),
         true, true},
        {"a field without a label",
         Testing::Answer::Button(IDOK).SetItem(CSpecifyFieldDialog::kFieldList, 1).SetItem(CSpecifyFieldDialog::kCheckBox, 0),
         true, false},
        {"Cancel", Testing::Answer::Button(IDCANCEL), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::ScriptedUser::Reset();
        const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
        const size_t steps = Manager().GetUndoCount(), before = store.GetCount();
        Testing::ScriptedUser::Queue(c.answer);
        Window()->SetCurrentTool(ProLayoutViewController::kFieldTool, false);
        const CoordPoint first = CentreOf(*Field(u"First Name"));
        for (Testing::Input& step : Testing::Input::Drag(int(first.x), int(first.y) + 300, int(first.x) + 150,
                                                         int(first.y) + 320, {}, 100))
            Testing::ScriptedUser::QueueInput(std::move(step));
        PlayUser();
        EXPECT_EQ(LastShownId(), int(CSpecifyFieldDialog::kTemplate));
        if (!c.made) {
            EXPECT_EQ(store.GetCount(), before);
            EXPECT_EQ(Manager().GetUndoCount(), steps);
            continue;
        }
        const LayoutObject* field = nullptr;
        for (size_t index = before; index < store.GetCount(); ++index)
            if (store.GetAt(index)->GetType() == LayoutObject::kFieldObject) field = store.GetAt(index);
        ASSERT_NE(field, nullptr);
        EXPECT_NE(field->GetFieldSpec().GetFieldKey().GetValue(), 0u);
        const LayoutObject* label = store.Get(field->GetLabelKey());
        ASSERT_EQ(label != nullptr, c.label);
        EXPECT_EQ(store.GetCount(), before + (c.label ? 2 : 1));
        if (label) {
            EXPECT_EQ(label->GetType(), LayoutObject::kTextObject);
            EXPECT_FALSE(label->GetText().empty());
            EXPECT_EQ(double(label->GetBounds().Right()), std::floor(double(field->GetBounds().x)) - 11);
        }
        ASSERT_EQ(Manager().GetUndoCount(), steps + 1);
        ASSERT_FALSE(Manager().Undo().IsError());
        EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    }
}

} // namespace
