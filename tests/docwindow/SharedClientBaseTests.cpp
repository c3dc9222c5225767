// What the shared client tier answers for the engine: the size of a field's
// box and the Refresh Object step.
#include "DocWindowFixture.h"

#include "docwindow/DSFileUser.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/ScriptObjectSteps.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldBoxSize, RepetitionsAndMissingBordersAddTheirLinesAndAQuarterTurnSwapsTheSides) {
    DSFileUser::FieldBoxMetrics framed;
    framed.lineHeight = 14;
    framed.top = framed.bottom = 3;
    framed.left = framed.right = 4;
    DSFileUser::FieldBoxMetrics open = framed;
    open.outerTop = open.outerLeft = open.outerBottom = open.outerRight = false;
    DSFileUser::FieldBoxMetrics divided = framed;
    divided.repeatBorder = true;
    struct Case {
        const char* what;
        DSFileUser::FieldBoxMetrics metrics;
        int32_t repetitions;
        int32_t rotation;
        Quarn::CoordSize size;
    };
    const Case kCases[] = {
        {"one framed value", framed, 1, 0, {8, 20}},
        {"one value without borders", open, 1, 0, {9, 22}},
        {"stacked values without a divider", framed, 3, 0, {8, 21}},
        {"stacked values with a divider and a bottom border", divided, 3, 0, {8, 20}},
        {"values side by side without a divider", framed, -3, 0, {9, 20}},
        {"a quarter turn", framed, 1, 900, {20, 8}},
        {"three quarters", open, 3, 2700, {22, 9}},
        {"a half turn keeps the sides", framed, 1, 1800, {8, 20}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(DSFileUser::CalcFieldBoxSize(c.metrics, c.repetitions, c.rotation), c.size) << c.what;
}

class RefreshObjectStep : public DocWindowFixture {};

TEST_F(RefreshObjectStep, AnUnknownNameGives116AndANamedObjectIsRefreshed) {
    EXPECT_EQ(RefreshObjectByName(*window, u"No Such Object", 1).GetError(), 116);
    Quarn::LayoutObject* first = window->GetLayout()->GetObjectStore().GetAt(0);
    ASSERT_NE(first, nullptr);
    first->SetObjectName(u"Title");
    EXPECT_FALSE(RefreshObjectByName(*window, u"Title", 1).IsError());
}

} // namespace
