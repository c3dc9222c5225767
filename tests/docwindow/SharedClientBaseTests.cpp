// What the shared client tier answers for the engine: the size of a field's
// box and the Refresh Object step.
#include "DocWindowFixture.h"

#include "docwindow/WindowList.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/DSFileUser.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/ScriptObjectSteps.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace {

// The size is that of one value's box, so three repetitions do not triple it. Framed, it is 4 + 4
// = 8 wide and 14 + 3 + 3 = 20 high. Without borders it is 9 by 22, and three stacked values
// without a divider make it 21 high.
TEST(FieldBoxSize, RepetitionsAndMissingBordersAddTheirLinesAndAQuarterTurnSwapsTheSides) {
    DSFileUser::FieldBoxMetrics framed;
    framed.lineHeight = 14;
    framed.top = framed.bottom = 3;
    framed.left = framed.right = 4;
    DSFileUser::FieldBoxMetrics open = framed;
    // A copy of framed with its four outer borders off, so that any difference in size comes from
    // the borders alone.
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
    // Negative repetitions stand side by side, and the rotation counts in tenths of a degree. The
    // three-quarter case turns 9 by 22 into 22 by 9: with the bottom border already missing,
    // stacking adds no further line.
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

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RefreshObjectStep : public DocWindowFixture {};

TEST_F(RefreshObjectStep, AnUnknownNameGives116AndANamedObjectIsRefreshed) {
    EXPECT_EQ(RefreshObjectByName(*window, u"No Such Object", 1).GetError(), 116);
    // The first object serves whatever it is, since the test gives it the name it then looks for.
    Quarn::LayoutObject* first = window->GetLayout()->GetObjectStore().GetAt(0);
    ASSERT_NE(first, nullptr);
    first->SetObjectName(u"Title");
    EXPECT_FALSE(RefreshObjectByName(*window, u"Title", 1).IsError());
}

// Refresh Object as a script's step: the object named by its calculation.
TEST_F(RefreshObjectStep, AScriptNamingNoObjectGets116) {
    Quarn::OVScript script(window->GetFileUser().GetScriptCatalog());
    ASSERT_FALSE(script.Create(u"Refresh").IsError());
    // Error capture goes in as the first step, so it is already set when the refresh fails.
    Quarn::ScriptStep capture(Quarn::ScriptStepID::kSetErrorCapture);
    capture.SetStepValue(1);
    script.AddStep(capture, {}, {});
    // The inner quotes belong to the calculation, which makes the name a text constant in it.
    script.AddStep(Quarn::ScriptStep(Quarn::ScriptStepID::kRefreshObject), u"\"No Such Object\"", {});
    ASSERT_FALSE(script.Commit().IsError());
    (void)runtime->CallScript(window, window->GetFileUser(), script.GetKey(), Quarn::DBData());
    // The script call's own result is dropped above; the step's error is read from the runtime.
    EXPECT_EQ(runtime->GetLastError(), 116);
}

// A freeze holds while a script runs; a forced one holds without a script.
TEST_F(RefreshObjectStep, AFreezeHoldsWhileAScriptRunsOrWhenForced) {
    struct Case {
        bool frozen, forced, running, holds;
    };
    // The freeze holds when it is set and either a script runs or it is forced. Forcing without a
    // freeze, as in the fourth case, holds nothing.
    const Case cases[] = {
        {true, false, true, true},   {true, false, false, false}, {true, true, false, true},
        {false, true, true, false},  {false, false, true, false},
    };
    for (const Case& c : cases) {
        runtime->SetRunning(c.running);
        runtime->SetWindowFrozen(c.frozen, c.forced);
        EXPECT_EQ(runtime->IsWindowFrozen(), c.holds) << c.frozen << c.forced << c.running;
    }
    // Puts the runtime back to idle and unfrozen before the fixture is taken down.
    runtime->SetRunning(false);
    runtime->SetWindowFrozen(false);
}

} // namespace

// GetLayoutObjectAttribute in a calculation of the file: the named object's
// bounds as the window shows it, its kind; nothing for a name the layout
// lacks, and an error for an attribute it does not know.
class LayoutObjectAttributes : public DocWindowFixture {};

TEST_F(LayoutObjectAttributes, ACalculationReadsTheBoundsOfTheNamedObjectAsTheWindowShowsIt) {
    // Runs the pending pass first, so the bounds are read from a window that is laid out.
    window->GetDocViewController()->UpdateIfNeeded();
    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::LayoutObjectStore& objects = window->GetLayout()->GetObjectStore();
    Quarn::LayoutObject* lastName = nullptr;
    // Stops at the first match. The type is tested before the field is asked for, so objects of
    // other kinds are never asked for a field name.
    for (size_t i = 0; i < objects.GetCount() && !lastName; ++i) {
        Quarn::LayoutObject* object = objects.GetAt(i);
        if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(file) == u"Last Name")
            lastName = object;
    }
    ASSERT_NE(lastName, nullptr);
    lastName->SetObjectName(u"lastName");

    Quarn::DBTableAliasCatalog& aliases = file.GetTableAliasCatalog();
    Quarn::KTSerialKey<9> alias;
    ASSERT_TRUE(aliases.GetKeyByName(u"Contacts", alias));
    // Returns the error of Set when the formula is refused and otherwise that of Evaluate, so a
    // caller cannot tell which of the two failed.
    const auto calculate = [&](const Quarn::unistring& text, Quarn::DBData& value) {
        Quarn::DBCalcFormula formula;
        const Quarn::DBError checked = formula.Set(Quarn::DBCalcScan("en", &aliases), text, alias, 0);
        if (checked.IsError()) return checked;
        Quarn::DBCalcContext context;
        context.fileUser = &file;
        context.tableAliasKey = alias;
        return formula.Evaluate(context, value);
    };
    // Gives the attribute as text. A failure is noted without ending the test, and a text that is
    // no number then makes std::stol throw, which fails the test as well.
    const auto number = [&](const char16_t* attribute) {
        Quarn::DBData value;
        EXPECT_FALSE(calculate(u"GetLayoutObjectAttribute ( \"lastName\" ; \"" + Quarn::unistring(attribute) + u"\" )",
                               value)
                         .IsError())
            << Quarn::unistring(attribute).ToUTF8();
        return value.GetAsText().ToUTF8();
    };
    const std::string left = number(u"left"), top = number(u"top"), right = number(u"right"),
                      bottom = number(u"bottom");
    EXPECT_EQ(number(u"height"), "20");
    // The width is checked against the two edges and not a fixed number, so the object may stand
    // anywhere.
    EXPECT_EQ(std::stol(right) - std::stol(left), std::stol(number(u"width")));
    EXPECT_EQ(std::stol(bottom) - std::stol(top), 20);
    EXPECT_EQ(number(u"bounds"), left + " " + top + " " + right + " " + bottom + " 0");
    EXPECT_EQ(number(u"startPoint"), left + " " + top);
    EXPECT_EQ(number(u"endPoint"), right + " " + bottom);
    EXPECT_EQ(number(u"objectType"), "field");
    EXPECT_EQ(number(u"isChecked"), "0");

    Quarn::DBData value;
    // An unknown object is no error and gives an empty value, whereas an unknown attribute of a
    // known object is an error.
    ASSERT_FALSE(calculate(u"GetLayoutObjectAttribute ( \"no such object\" ; \"left\" )", value).IsError());
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_TRUE(calculate(u"GetLayoutObjectAttribute ( \"lastName\" ; \"colour\" )", value).IsError());

    // A card floating over the window answers within that window: where the
    // same object stands in the area both lie in, less the window's corner.
    auto* parent = dynamic_cast<OVDocWindow*>(
        file.GetSession().OpenWindow(file, nullptr, nullptr, nullptr, false, true, Quarn::KUnknown, 0));
    ASSERT_NE(parent, nullptr);
    // The card is the window in front, as a card always is.
    ShowAndActivateWindow(window->GetPlatformWindow(), false);
    // The two windows get different corners, so an offset taken from the wrong one would show in
    // the results.
    parent->SetRestoredBounds({30, 20, 700, 400});
    window->SetRestoredBounds({120, 90, 500, 300});
    // The window has just been given new bounds, so another pass is run before positions are read.
    window->GetDocViewController()->UpdateIfNeeded();
    ASSERT_EQ(file.GetContextWindow(), window);
    // Read before the window becomes a card, as the base for the comparison below.
    const long areaLeft = std::stol(number(u"left")), areaTop = std::stol(number(u"top"));
    const uint32_t styles = window->GetWindowStyles();
    window->SetCardWindowParent(parent);
    window->SetWindowStyles(styles | Quarn::OVWindowModel::kCardStyle);
    Quarn::CoordRect parentFrame, restored;
    parent->GetWindowRects(parentFrame, restored, false, false);
    // With a corner at 0 the subtraction would change nothing and the checks below would pass
    // without it. With a corner at 30, an area left of 200 has to become 170.
    ASSERT_GT(parentFrame.x, 0);
    ASSERT_GT(parentFrame.y, 0);
    EXPECT_EQ(std::stol(number(u"left")), areaLeft - long(parentFrame.x));
    EXPECT_EQ(std::stol(number(u"top")), areaTop - long(parentFrame.y));
    EXPECT_EQ(number(u"height"), "20");
    // The tie to the parent is undone before the parent closes, so the window is not left pointing
    // at it.
    window->SetCardWindowParent(nullptr);
    window->SetWindowStyles(styles);
    ASSERT_FALSE(parent->CloseWindow().IsError());
}

// Two windows of one file: the calculation reads the one brought forward
// last, whichever opened first.
TEST_F(LayoutObjectAttributes, ACalculationReadsTheWindowInFront) {
    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::LayoutObjectStore& objects = window->GetLayout()->GetObjectStore();
    ASSERT_GT(objects.GetCount(), 0u);
    objects.GetAt(0)->SetObjectName(u"marked");
    auto* other = dynamic_cast<OVDocWindow*>(
        file.GetSession().OpenWindow(file, nullptr, nullptr, nullptr, false, true, Quarn::KUnknown, 0));
    ASSERT_NE(other, nullptr);
    Quarn::KTSerialKey<9> table;
    ASSERT_TRUE(file.GetLayoutCatalog().GetLayoutKey(4, table));
    // The windows must show different layouts: the marked object is on the first one's, so an
    // empty answer tells that the other window was read.
    ASSERT_NE(table, window->GetLayoutKey());
    ASSERT_FALSE(other->GotoLayout(table).IsError());

    Quarn::KTSerialKey<9> alias;
    ASSERT_TRUE(file.GetTableAliasCatalog().GetKeyByName(u"Contacts", alias));
    // Sets and evaluates the formula anew at each call. A layout without the object gives an empty
    // text and no error, so the error checks hold for both windows.
    const auto objectType = [&] {
        Quarn::DBCalcFormula formula;
        Quarn::DBData value;
        EXPECT_FALSE(formula
                         .Set(Quarn::DBCalcScan("en", &file.GetTableAliasCatalog()),
                              u"GetLayoutObjectAttribute ( \"marked\" ; \"objectType\" )", alias, 0)
                         .IsError());
        Quarn::DBCalcContext context;
        context.fileUser = &file;
        context.tableAliasKey = alias;
        EXPECT_FALSE(formula.Evaluate(context, value).IsError());
        return value.GetAsText().ToUTF8();
    };
    struct Case {
        const char* what;
        OVDocWindow* front;
        bool bringForward;
        bool named; // the front window's layout holds the named object
    };
    // The order matters, as each case starts from the windows as the last one left them. The first
    // brings nothing forward and so checks that opening a window alone puts it in front.
    const Case cases[] = {
        {"the window opened last", other, false, false},
        {"the first window brought forward", window, true, true},
        {"the other brought forward again", other, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bringForward) ShowAndActivateWindow(c.front->GetPlatformWindow(), false);
        EXPECT_EQ(file.GetContextWindow(), c.front);
        EXPECT_EQ(file.GetSession().GetWindowByIndex(0), c.front);
        EXPECT_EQ(objectType().empty(), !c.named);
    }
    ASSERT_FALSE(other->CloseWindow().IsError());
    // The other window was in front when it closed, so the calculation's window must fall back to
    // the one that remains.
    EXPECT_EQ(file.GetContextWindow(), window);
}
