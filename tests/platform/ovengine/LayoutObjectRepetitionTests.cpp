/*
 * Checks what a layout keeps of its objects once it is committed, and which kinds of object can
 * hold others. The first test adds a field and a portal to the form layout, commits, and opens the
 * layout again through a second OVLayout to compare. The second needs no file and asks freshly
 * made objects for their class.
 */
#include "SolutionFixture.h"

using namespace Quarn;
using namespace OVTest;

namespace {

using LayoutObjectRecordTest = SolutionTest<OVSession>;

TEST_F(LayoutObjectRecordTest, RepetitionsShownAndContainerKindsComeBack) {
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    LayoutObject& field = form.AddFieldObject(DBFieldSpec(keys.occurrence, keys.city), {0, 60, 80, 20});
    field.SetFirstRepetition(2);
    // A negative count must come back with its sign.
    field.SetRepetitionsShown(-3);
    // Only the keys are kept, because the layout opened below has objects of its own and these are
    // found in it by key.
    const KTSerialKey<9> fieldKey = field.GetKey();
    const KTSerialKey<9> portalKey = form.AddObject(LayoutObject::kPortalObject, {0, 90, 200, 80})->GetKey();
    ASSERT_FALSE(form.Commit().IsError());

    OVLayout again(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(again.Open().IsError());
    const LayoutObject* read = again.GetObjectStore().Get(fieldKey);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFirstRepetition(), 2);
    EXPECT_EQ(read->GetRepetitionsShown(), -3);
    EXPECT_NE(dynamic_cast<const ContainerLayoutObject*>(again.GetObjectStore().Get(portalKey)), nullptr);
    EXPECT_EQ(dynamic_cast<const ContainerLayoutObject*>(read), nullptr);
    // Objects written before repetitions were kept show the first one only.
    EXPECT_EQ(again.GetObjectStore().GetAt(0)->GetRepetitionsShown(), 1);
}

TEST(ContainerLayoutObject, ObjectsThatHoldObjectsAreContainersAndPanelsKnowThemselves) {
    struct Case {
        int32_t type;
        bool container;
        bool panel;
    };
    constexpr Case cases[] = {
        {LayoutObject::kFieldObject, false, false},         {LayoutObject::kGroupObject, true, false},
        {LayoutObject::kPopoverButtonObject, false, false}, {LayoutObject::kPopoverObject, true, false},
        {LayoutObject::kTabPanelObject, true, true},        {LayoutObject::kSlidePanelObject, true, true},
    };
    // The popover button and its popover are separate kinds: the button holds nothing, the popover
    // does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::unique_ptr<LayoutObject> object = LayoutObjectFactory::Create(c.type);
        const auto* container = dynamic_cast<const ContainerLayoutObject*>(object.get());
        EXPECT_EQ(container != nullptr, c.container);
        // The null check comes first, so IsPanel is asked only of containers and any other object
        // counts as no panel.
        EXPECT_EQ(container && container->IsPanel(), c.panel);
    }
}

} // namespace
