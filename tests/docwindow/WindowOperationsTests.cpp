// The window's mode names and mode menu, the find operators typed into a find
// request, and the values the status area keeps with the window.
#include "DocWindowFixture.h"

#include "app/COVProApp.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "platkit/XMenu.h"
#include "win/WinMenu.h"

namespace {

using Quarn::DataEntryView;
using Quarn::LayoutObject;

class WindowOperationsTest : public DocWindowFixture {
protected:
    // The qualified call takes the window model's own GetActiveObject, and the cast then needs
    // that object to be an ActiveObject. Callers need a window for which both hold, as the
    // reference returned is used without another check.
    DocWindowOperations& Ops() const { return window->GetOperations(); }
    ActiveObject& Active() const {
        auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
        EXPECT_NE(active, nullptr);
        return *active;
    }
    /// Enters the first field of the window's layout.
    void EnterAField() const {
        // The loop takes the first field object in store order and returns once it is entered. A
        // failed assertion returns from this helper alone, so the calling test goes on without an
        // entered field.
        for (const auto& object : window->GetLayout()->GetObjectStore()) {
            if (object->GetType() != LayoutObject::kFieldObject) continue;
            bool entered = false;
            ASSERT_FALSE(
                Active()
                    .EnterObject(object->GetKey(), 1, Quarn::KTSerialKey<9>(), 0, nullptr, entered, 0)
                    .IsError());
            ASSERT_TRUE(entered);
            return;
        }
        FAIL() << "no field";
    }
};

TEST_F(WindowOperationsTest, EachModeHasItsNameAndTheModeMenuItsCommand) {
    struct Case {
        int32_t mode;
        const char16_t* name;
        uint32_t command;
    };
    HMENU menu = Ops().GetModeMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Ops().GetModeMenu(), menu) << "one menu for every window";
    // GetMenuItemID below takes a position counted from 0, and the mode's number is passed as that
    // position. The menu's order therefore has to follow the mode constants, which must lie
    // between 0 and 3 for these four items.
    EXPECT_EQ(::GetMenuItemCount(menu), 4);
    for (const Case& c :
         {Case{DataEntryView::kBrowseMode, u"Browse", 49155}, Case{DataEntryView::kFindMode, u"Find", 49158},
          Case{DataEntryView::kLayoutMode, u"Layout", 49156},
          Case{DataEntryView::kPreviewMode, u"Preview", 49157}}) {
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError()) << c.mode;
        Quarn::unistring name;
        window->GetModeName(name);
        EXPECT_EQ(name, c.name) << c.mode;
        EXPECT_EQ(::GetMenuItemID(menu, c.mode), c.command) << c.mode;
    }
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kPrintMode).IsError());
    // The string starts with text of its own to show that GetModeName leaves its argument
    // untouched in print mode, rather than emptying it. A caller has to fill in or clear the
    // string beforehand.
    Quarn::unistring name = u"as it was";
    window->GetModeName(name);
    EXPECT_EQ(name, u"as it was") << "printing has no name of its own";
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());

    DocWindowOperations::ReleaseModeMenu();
    // The release destroys the shared menu, so a handle kept from before it is dead. The test asks
    // just for some menu afterwards, since the system may hand out the same handle value again.
    EXPECT_FALSE(::IsMenu(menu));
    EXPECT_NE(Ops().GetModeMenu(), nullptr) << "made again when asked after a release";
}

TEST_F(WindowOperationsTest, AFindOperatorReplacesTheSelectionAndAQuotePairTakesTheCaretBetween) {
    // Find mode enters no field until find requests are kept, so the entry is a browse one.
    EnterAField();
    ASSERT_FALSE(Active().SetText(u"Halvane").IsError());
    ASSERT_FALSE(Active().DoSetSelection(0, 0).IsError());
    struct Case {
        int32_t index;
        const char16_t* text;
        int32_t caret;
    };
    // Operators 6 (==), 14 ("") and 15 (*""), and 0, which is none.
    for (const Case& c : {Case{6, u"==Halvane", 2}, Case{14, u"==\"\"Halvane", 3},
                          Case{15, u"==\"*\"\"\"Halvane", 5}, Case{0, u"==\"*\"\"\"Halvane", 5}}) {
        // Each round works on the text and caret left by the one before. With the caret at 2,
        // operator 14 puts its pair there and stops at 3, between the quotes. Operator 15 then
        // adds three characters at 3 and stops at 5, after its star and first quote. Index 0
        // changes neither text nor caret and is no error.
        EXPECT_FALSE(Ops().InsertFindOperator(c.index).IsError()) << c.index;
        EXPECT_EQ(Active().GetTextObj(), c.text) << c.index;
        EXPECT_EQ(Active().GetSelectionStart(), c.caret) << c.index;
        EXPECT_EQ(Active().GetSelectionEnd(), c.caret) << c.index;
    }
    ASSERT_FALSE(Active().DoSelectAll().IsError());
    EXPECT_FALSE(Ops().InsertFindOperator(2).IsError());
    EXPECT_EQ(Active().GetTextObj(), u"≤") << "the selection is replaced";
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());

    // Once the field is left there is no text to insert into, so the same operator that worked
    // above gives error 3850 and an alert. The transcript was empty until here, which ties the
    // alert to this call.
    ASSERT_FALSE(Active().Exit(false).IsError());
    EXPECT_EQ(Ops().InsertFindOperator(2).GetError(), 3850) << "no field entered";
    EXPECT_FALSE(Testing::ScriptedUser::GetTranscript().empty()) << "and the user is told";
}

TEST_F(WindowOperationsTest, StatusValuesAreKeptAndAStepWithoutDataHasNone) {
    Ops().SetStatusChoice(2);
    Ops().SetStatusFlag(1);
    Ops().SetStatusOption(5);
    EXPECT_EQ(Ops().GetStatusChoice(), 2);
    EXPECT_EQ(Ops().GetStatusFlag(), 1);
    EXPECT_EQ(Ops().GetStatusOption(), 5);
    // The copy is built for the same window from the operations just set, and carries over the
    // choice 2 and the option 5.
    const DocWindowOperations copy(*window, Ops());
    EXPECT_EQ(copy.GetStatusChoice(), 2) << "a copied window starts from its source's";
    EXPECT_EQ(copy.GetStatusOption(), 5);

    Quarn::OVScript script(window->GetFileUser().GetScriptCatalog());
    Quarn::ScriptStep step(1);
    // The value starts at 7 to show that the call writes 0 to it even when it returns false. A
    // caller can't count on a default of its own surviving.
    uint8_t value = 7;
    EXPECT_FALSE(DocWindowOperations::GetScriptStepBoolData(step, script, value, 0));
    EXPECT_EQ(value, 0);
}

TEST_F(WindowOperationsTest, TheFormatPainterIsTheApplicationsToolHeldByOneWindow) {
    CFormatPainter& painter = COVProApp::GetApp()->GetFormatPainter();
    // The painter belongs to the application, so picking the tool in one window arms the shared
    // object and records that window as its holder. The false asks for a single use, hence not
    // sticky. Picking another tool has to clear the holder too, or the painter would still point
    // at this window.
    Ops().SetCurrentTool(OVDocWindow::kFormatPainterTool, false);
    EXPECT_TRUE(painter.IsArmed());
    EXPECT_EQ(painter.GetWindow(), window);
    EXPECT_FALSE(painter.IsSticky());
    Ops().SetCurrentTool(DocWindowOperations::kPointerTool, false);
    EXPECT_FALSE(painter.IsArmed()) << "any other tool puts it down";
    EXPECT_EQ(painter.GetWindow(), nullptr);
}

} // namespace
