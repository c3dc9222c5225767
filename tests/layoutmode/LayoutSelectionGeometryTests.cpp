#include "LayoutModeFixture.h"

#include "layoutmode/commands/LayoutSelectionGeometry.h"
#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

namespace {

using Quarn::CoordRect;
using Quarn::LayoutObject;

class SelectionGeometry : public LayoutModeFixture {
protected:
    /// Two top-level objects of the sample layout, the second locked, both selected.
    void SelectTwo() {
        for (const auto& object : Layout()->GetObjectStore()) {
            object->Select(false);
            if (mObjects.size() < 2 && object->GetParentKey().GetValue() == 0 &&
                Layout()->GetObjectStore().GetChildren(object->GetKey()).empty())
                mObjects.push_back(object.get());
        }
        ASSERT_EQ(mObjects.size(), 2U);
        for (LayoutObject* object : mObjects) object->Select(true);
        mObjects[0]->SetFlag(LayoutObject::kLockedFlag, false);
        mObjects[1]->SetFlag(LayoutObject::kLockedFlag, true);
    }
    std::vector<LayoutObject*> mObjects;
};

TEST_F(SelectionGeometry, BoundsCountTheSelectedObjectsOfTheAskedLockedState) {
    for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
    EXPECT_EQ(GetSelectionBounds(*Window(), true, false, true), CoordRect{});
    SelectTwo();
    const CoordRect unlocked = mObjects[0]->GetBounds(), locked = mObjects[1]->GetBounds();
    EXPECT_EQ(GetSelectionBounds(*Window(), true, false, true), unlocked.Union(locked));
    EXPECT_EQ(GetSelectionBounds(*Window(), false, false, false), unlocked);
    EXPECT_EQ(GetSelectionBounds(*Window(), false, true, false), locked);
}

TEST_F(SelectionGeometry, AnOffsetMovesTheUnlockedObjectsOnly) {
    SelectTwo();
    const CoordRect unlocked = mObjects[0]->GetBounds(), locked = mObjects[1]->GetBounds();
    OffsetSelection(*Window(), 7, -3);
    EXPECT_EQ(mObjects[0]->GetBounds(), (CoordRect{unlocked.x + 7, unlocked.y - 3, unlocked.width, unlocked.height}));
    EXPECT_EQ(mObjects[1]->GetBounds(), locked);
}

} // namespace
