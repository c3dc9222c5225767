/*
 * Checks that the grid, ruler and access props of a document window and the window itself stay in
 * step in both directions. An edit made on a prop has to reach the window, and whatever the window
 * decides to keep has to come back into the prop. Tests that set the grid or the access directly
 * on the window or layout mostly call Refresh before they look at the props or edit them. After an
 * edit through a prop, or after a value list is created, no Refresh is called, so those updates
 * must arrive by themselves.
 */
#include "LayoutModeFixture.h"

#include "dbcore/DBResource.h"
#include "dbcore/DBValueListCatalog.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "basekit/UniversalPath.h"
#include "ovengine/OVSession.h"
#include "ui/dialogs/CatalogChangeListenerRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// P dereferences the result of GetModelProp unchecked, so a key must belong to the window's group.
class WindowProps : public LayoutModeFixture {
protected:
    DocWindowPropMgr& Props() const { return Window()->GetDocWindowPropMgr(); }
    Prop& P(const Quarn::unistring& key) const { return *Props().GetGroup().GetModelProp(key); }
};

TEST_F(WindowProps, GridEditsThatWouldMakeAMinorStepSmallerThanAPointAreCorrected) {
    // With units 2 the props count in points, as the window's spacing does, so one number serves
    // for both in the table.
    Window()->ChangeRulerUnits(2);
    struct Case {
        const char* what;
        double spacing;
        uint16_t steps;
        const Quarn::unistring* key;
        double edit;
        double storedSpacing;
        uint16_t storedSteps;
    };
    // The smallest step allowed is one point. Ten steps in 6 points would be 0.6 point each, so
    // the steps drop to 6; a spacing of 4 with 8 steps would be half a point each, so the spacing
    // rises to 8. The value just edited is the one corrected, and the other one stays.
    const Case cases[] = {
        {"no steps become one", 72, 8, &PropKeys::GridMinorSteps, 0, 72, 1},
        {"ten steps of a 6-point grid become six", 6, 4, &PropKeys::GridMinorSteps, 10, 6, 6},
        {"a 4-point grid of 8 steps keeps 8 points", 72, 8, &PropKeys::GridMajorSpacing, 4, 8, 8},
        {"raising the spacing is kept", 6, 8, &PropKeys::GridMajorSpacing, 100, 100, 8},
        {"a spacing that is no number leaves the grid", 72, 8, &PropKeys::GridMajorSpacing, NAN, 72, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window()->SetGridSpacing(c.spacing, c.steps);
        Props().Refresh();
        // Comparing addresses is enough, since the table points at the PropKeys objects
        // themselves. The key also picks the setter: steps are a uint16_t and the spacing a float,
        // so NAN goes only through the float branch.
        if (c.key == &PropKeys::GridMinorSteps)
            P(*c.key).SetUShort(static_cast<uint16_t>(c.edit));
        else
            P(*c.key).SetFloat(static_cast<float>(c.edit));
        EXPECT_DOUBLE_EQ(Window()->GetMajorGridSpacing().Value(), c.storedSpacing);
        EXPECT_EQ(Window()->GetMinorGridSteps(), c.storedSteps);
        // The props show what the window keeps.
        EXPECT_FLOAT_EQ(P(PropKeys::GridMajorSpacing).GetFloat(), static_cast<float>(c.storedSpacing));
        EXPECT_EQ(P(PropKeys::GridMinorSteps).GetUShort(), c.storedSteps);
    }
}

TEST_F(WindowProps, RulerUnitsShowTheirNameAndTheSpacingInThem) {
    // 72 points are one inch, so the same stored spacing reads 1 in units 0 and 72 in units 2.
    Window()->SetGridSpacing(72, 8);
    Window()->ChangeRulerUnits(0);
    EXPECT_FLOAT_EQ(P(PropKeys::GridMajorSpacing).GetFloat(), 1.0F) << "one inch";
    // Only the units are set here; the name and the spacing have to follow without a Refresh.
    P(PropKeys::RulerUnits).SetInt(2);
    EXPECT_EQ(Window()->GetRulerUnits(), 2);
    EXPECT_EQ(P(PropKeys::RulerUnitsString).GetUnistring(), Quarn::DBResource::GetResourceString(129, 1252));
    // Comparing with the resource alone would also pass if both sides were empty, so the text
    // itself is pinned too.
    EXPECT_EQ(P(PropKeys::RulerUnitsString).GetUnistring(), u"pt");
    EXPECT_FLOAT_EQ(P(PropKeys::GridMajorSpacing).GetFloat(), 72.0F);
    P(PropKeys::RulerUnits).SetInt(9);
    EXPECT_EQ(Window()->GetRulerUnits(), 2) << "units that do not exist are refused";
    // The refused 9 must not linger in the prop either.
    EXPECT_EQ(P(PropKeys::RulerUnits).GetInt(), 2);
}

TEST_F(WindowProps, ShowingTheGridReachesTheWindowAndSnapIsKeptApart) {
    P(PropKeys::GridShow).SetBool(true);
    EXPECT_TRUE(Window()->HasGridFlag(1));
    EXPECT_FALSE(Window()->HasGridFlag(2));
    P(PropKeys::GridSnap).SetBool(true);
    EXPECT_TRUE(Window()->HasGridFlag(2));
    // Flag 1 is showing and flag 2 is snapping; clearing one has to leave the other bit standing.
    P(PropKeys::GridShow).SetBool(false);
    EXPECT_FALSE(Window()->HasGridFlag(1));
    EXPECT_TRUE(Window()->HasGridFlag(2));
}

TEST_F(WindowProps, ALayoutThatCannotBeEditedDisablesAllButTheValueLists) {
    Props().Refresh();
    EXPECT_TRUE(P(PropKeys::GridShow).IsEnabled());
    EXPECT_TRUE(P(PropKeys::HasLayoutAccess).GetBool());
    Layout()->SetAccess({Quarn::kViewOnlyAccess, Quarn::kModifyAccess});
    Props().Refresh();
    Props().GetGroup().ForEachKeyedProp([](const Quarn::unistring& key, PropBase& prop) {
        // Equality tests both directions: the value lists must stay enabled and each other keyed
        // prop must be disabled.
        EXPECT_EQ(prop.IsEnabled(), key == PropKeys::DocWindowValueLists) << key.ToUTF8();
    });
    EXPECT_FALSE(P(PropKeys::HasLayoutAccess).GetBool());
}

TEST_F(WindowProps, AValueListAddedReachesTheWindowsOfItsFileOnly) {
    Quarn::OVFileUser& file = Window()->GetFileUser();
    auto* second = dynamic_cast<OVDocWindow*>(
        file.GetSession().OpenWindow(file, nullptr, nullptr, nullptr, false, true, Quarn::KUnknown, 0));
    ASSERT_NE(second, nullptr);
    // Later sizes are compared with this count, so the file may already hold value lists.
    const size_t before = P(PropKeys::DocWindowValueLists).GetCatalogMemberVector().size();
    Quarn::KTSerialKey<9> key;
    ASSERT_FALSE(file.GetValueListCatalog().CreateValueList(u"Sizes", {u"S", u"M", u"L"}, key).IsError());
    for (OVDocWindow* window : {Window(), second}) {
        const PropCatalogMemberList& lists =
            window->GetDocWindowPropMgr().GetGroup().GetModelProp(PropKeys::DocWindowValueLists)
                ->GetCatalogMemberVector();
        // This has to stop the test, because back() on an empty list is undefined.
        ASSERT_EQ(lists.size(), before + 1);
        EXPECT_EQ(lists.back().second, u"Sizes");
    }

    // A value list of another file reaches none of this file's windows.
    const std::filesystem::path copy = std::filesystem::path(ProgramFolder()) / "other copy.ovp12";
    // Without an overwrite option copy_file throws when the target exists, so the program folder
    // must not already hold this copy.
    std::filesystem::copy_file(Window()->GetFileUser().GetPath().GetPlatformFormat(), copy);
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(copy.string()), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError());
    auto& other = static_cast<Quarn::OVFileUser&>(*opened);
    ASSERT_FALSE(other.GetValueListCatalog().CreateValueList(u"Colours", {u"Red"}, key).IsError());
    // The broadcast names the other file, so the windows open here have to compare files before
    // they take up the change.
    GetCatalogChangeListenerRegistry().Broadcast(other, other.GetValueListCatalog().GetRootKey(), key);
    EXPECT_EQ(P(PropKeys::DocWindowValueLists).GetCatalogMemberVector().size(), before + 1);
    EXPECT_EQ(P(PropKeys::DocWindowValueLists).GetCatalogMemberVector().back().second, u"Sizes");
    ASSERT_FALSE(second->CloseWindow().IsError());
}

} // namespace
