// The keyboard on button bars, tab and slide controls: arrows move among the
// segments or the tabs (no wrapping), Return and Space press or switch, a
// switch asked for while a trigger's script runs waits for it, and Return at
// the window's level.
#include "DocWindowFixture.h"

#include "app/AppServices.h"
#include "commands/CommandController.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectPanels.h"
#include "entry/DocWindowKeys.h"
#include "entry/EntryHost.h"
#include "entry/ProActiveObjectHandler.h"
#include "ovengine/DotLayoutObject.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/ScriptStep.h"
#include "ovengine/SegmentedBarLayoutObject.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Quarn::ActiveObjectBase;
using Quarn::LayoutObject;

constexpr uint32_t kReturn = 0x0D, kSpace = 0x20, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr uint32_t kContactsLayoutCommand = 0x8600, kShowcaseLayoutCommand = 0x8606;

ViewEvent Key(uint32_t virtualKey, uint64_t modifiers = 0) {
    ViewEvent event{ViewEvent::Kind::KeyDown};
    event.virtualKey = virtualKey;
    event.character = virtualKey == kReturn ? u'\r' : virtualKey == kSpace ? u' ' : char16_t(0);
    event.modifiers = modifiers;
    return event;
}

/// What names an object here: a tab's or segment's label, else a slide's name.
std::string Label(const LayoutObject* object) {
    if (!object) return "none";
    return (object->GetText().empty() ? object->GetObjectName() : object->GetText()).ToUTF8();
}

class ButtonAndPanelKeysTest : public DocWindowFixture {
protected:
    ActiveObject& Active() const {
        auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
        EXPECT_NE(active, nullptr);
        return *active;
    }
    Quarn::LayoutObjectStore& Store() const { return window->GetLayout()->GetObjectStore(); }
    /// The first object of the type with that label.
    LayoutObject* Object(int32_t type, const char* label = nullptr) const {
        for (const auto& object : Store())
            if (object->GetType() == type && (!label || Label(object.get()) == label)) return object.get();
        ADD_FAILURE() << "no object of type " << type;
        return nullptr;
    }
    std::string SelectedText() const { return Label(Store().Get(Active().GetSelectedPanelKey())); }
    std::string FrontText(const LayoutObject& control) const {
        return Label(Store().GetVisiblePanel(control));
    }
    std::string EnteredText() const {
        return Label(Active().IsActive() ? Store().Get(Active().GetObjKey()) : nullptr);
    }
    void ShowShowcase() { ASSERT_TRUE(ExecuteCommand(window, kShowcaseLayoutCommand, 1)); }
};

// The Contacts layout's Details control: Notes in front, then Web.
TEST_F(ButtonAndPanelKeysTest, ArrowsChooseATabWithoutWrappingAndReturnOrSpaceBringsItInFront) {
    LayoutObject* control = Object(LayoutObject::kTabControlObject);
    ASSERT_TRUE(control);
    ASSERT_FALSE(window->GotoObject(control->GetKey()).IsError());
    ASSERT_EQ(Active().GetKind(), ActiveObjectBase::kPanelTabKind);
    ASSERT_EQ(EnteredText(), "Notes") << "entered at the panel in front";

    struct Step {
        const char* what;
        ViewEvent key;
        bool handled;
        const char* selected;
        const char* front;
    };
    const Step steps[] = {
        {"Left on the first tab", Key(kLeft), true, "Notes", "Notes"},
        {"Right", Key(kRight), true, "Web", "Notes"},
        {"Right on the last tab", Key(kRight), true, "Web", "Notes"},
        {"Up is no move among tabs", Key(kUp), false, "Web", "Notes"},
        {"Return", Key(kReturn), true, "Web", "Web"},
        {"Control with Left", Key(kLeft, ViewEvent::kControl), false, "Web", "Web"},
        {"Left", Key(kLeft), true, "Notes", "Web"},
        {"Space", Key(kSpace), true, "Notes", "Notes"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Active().HandleKeyDown(s.key), s.handled) << s.what;
        EXPECT_EQ(SelectedText(), s.selected) << s.what;
        EXPECT_EQ(FrontText(*control), s.front) << s.what;
        EXPECT_EQ(Active().GetKind(), ActiveObjectBase::kPanelTabKind) << s.what;
    }
}

TEST_F(ButtonAndPanelKeysTest, ASlideControlWithHiddenDotsTakesNoKeys) {
    ShowShowcase();
    LayoutObject* object = Object(LayoutObject::kSlideControlObject);
    auto* slides = dynamic_cast<Quarn::DotLayoutObject*>(object);
    ASSERT_TRUE(slides);
    for (const bool hidden : {true, false}) {
        slides->SetDotFlags(hidden ? Quarn::DotLayoutObject::kHideDotsFlag : 0);
        ASSERT_FALSE(window->GotoObject(slides->GetKey()).IsError());
        ASSERT_EQ(EnteredText(), "Name");
        Active().HandleKeyDown(Key(kRight));
        Active().HandleKeyDown(Key(kReturn));
        EXPECT_EQ(FrontText(*slides), hidden ? "Name" : "Place") << "dots hidden: " << hidden;
        // Back to the first slide for the next round.
        ASSERT_FALSE(
            Active().SelectPanel(Object(LayoutObject::kSlidePanelObject, "Name")->GetKey()).IsError());
        ASSERT_FALSE(window->CommitRecord().IsError());
    }
}

// The Showcase layout's Browse bar: Previous, Next and Notes, side by side
// or, with the bar's flag, stacked.
TEST_F(ButtonAndPanelKeysTest, ArrowsAlongTheBarMoveAmongItsSegmentsAndStopAtItsEnds) {
    ShowShowcase();
    auto* bar = dynamic_cast<Quarn::SegmentedBarLayoutObject*>(Object(LayoutObject::kButtonBarObject));
    ASSERT_TRUE(bar);
    struct Step {
        uint32_t key;
        const char* entered;
    };
    struct Case {
        bool vertical;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {false,
         {{kLeft, "Previous"},
          {kDown, "Previous"},
          {kRight, "Next"},
          {kUp, "Next"},
          {kRight, "Notes"},
          {kRight, "Notes"},
          {kLeft, "Next"}}},
        {true,
         {{kUp, "Previous"}, {kRight, "Previous"}, {kDown, "Next"}, {kDown, "Notes"}, {kDown, "Notes"}}},
    };
    for (const Case& c : cases) {
        bar->SetSegmentedBarFlag(Quarn::SegmentedBarLayoutObject::kVerticalFlag, c.vertical);
        ASSERT_FALSE(window->GotoObject(bar->GetKey()).IsError());
        ASSERT_EQ(EnteredText(), "Previous") << "a bar is entered at its first segment";
        for (const Step& s : c.steps) {
            EXPECT_TRUE(Active().HandleKeyDown(Key(s.key))) << "vertical " << c.vertical << ", key " << s.key;
            EXPECT_EQ(EnteredText(), s.entered) << "vertical " << c.vertical << ", key " << s.key;
        }
        // Other keys are refused with a beep and leave the segment entered.
        EXPECT_FALSE(Active().HandleKeyDown(Key('A')));
        EXPECT_EQ(Active().GetKind(), ActiveObjectBase::kButtonKind);
    }
}

// While a trigger's script is under way the switch is held back; it is done
// once the script is over, unless the script went to another layout.
TEST_F(ButtonAndPanelKeysTest, ASwitchAskedForDuringATriggersScriptWaitsForItAndALayoutChangeDropsIt) {
    for (const bool layoutChanged : {false, true}) {
        ASSERT_TRUE(ExecuteCommand(window, kContactsLayoutCommand, 1));
        LayoutObject* control = Object(LayoutObject::kTabControlObject);
        ASSERT_TRUE(control);
        ASSERT_FALSE(window->GotoObject(control->GetKey()).IsError());
        ASSERT_TRUE(Active().HandleKeyDown(Key(kRight)));
        runtime->SetActiveTriggerState(
            std::make_unique<Quarn::ScriptTriggerState>(Quarn::ScriptTriggerState{window, 1, true}));
        EXPECT_TRUE(Active().HandleKeyDown(Key(kSpace)));
        EXPECT_EQ(FrontText(*control), "Notes") << "held back";
        ASSERT_EQ(runtime->GetCapturedActionCount(), 1u);
        EXPECT_TRUE(dynamic_cast<const SwitchPanelByKeyDownAction*>(runtime->GetCapturedAction(0)));
        runtime->SetActiveTriggerState(nullptr);
        if (layoutChanged) ShowShowcase();
        runtime->PerformCapturedActions(*window);
        if (layoutChanged) {
            // What the Showcase layout shows is untouched.
            EXPECT_EQ(FrontText(*Object(LayoutObject::kSlideControlObject)), "Name");
            continue;
        }
        EXPECT_EQ(FrontText(*control), "Web");
        ASSERT_FALSE(
            Active().SelectPanel(Object(LayoutObject::kTabPanelObject, "Notes")->GetKey()).IsError());
    }
}

// Return at the window's level: a field takes it as its own in browse mode;
// in find mode, with a criterion or with nothing entered, it performs the
// find; a button or a panel takes it for itself.
TEST_F(ButtonAndPanelKeysTest, ReturnGoesOnInBrowseModeAndPerformsTheFindInFindMode) {
    struct Case {
        const char* what;
        bool findMode;
        int32_t enter; // the type of object entered, 0 for none
        bool taken;
        bool browseAfter;
    };
    const Case cases[] = {
        {"a field in browse mode", false, LayoutObject::kFieldObject, false, true},
        {"a tab in browse mode", false, LayoutObject::kTabControlObject, false, true},
        {"nothing entered in browse mode", false, 0, false, true},
        {"a criterion", true, LayoutObject::kFieldObject, true, true},
        // A request without criteria finds nothing: the window stays in find mode.
        {"nothing entered in find mode", true, 0, true, false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(window
                         ->SetUserMode(c.findMode ? Quarn::DataEntryView::kFindMode
                                                  : Quarn::DataEntryView::kBrowseMode)
                         .IsError());
        if (c.enter == LayoutObject::kFieldObject) {
            for (const auto& object : Store()) {
                if (object->GetType() == LayoutObject::kFieldObject &&
                    object->GetFieldSpec().GetName(window->GetFileUser()) == u"First Name") {
                    ASSERT_FALSE(window->GotoObject(object->GetKey()).IsError());
                }
            }
            if (c.findMode) { ASSERT_FALSE(Active().SetText(u"Ada").IsError()); }
        } else if (c.enter != 0) {
            ASSERT_FALSE(window->GotoObject(Object(c.enter)->GetKey()).IsError());
        }
        EXPECT_EQ(HandleDocWindowKeyDown(Active(), Key(kReturn)), c.taken) << c.what;
        EXPECT_EQ(window->GetUserMode() == Quarn::DataEntryView::kBrowseMode, c.browseAfter) << c.what;
        (void)window->CommitRecord();
    }
}

} // namespace

// A button's script runs through the program above the entry; without the
// program's entry host the button runs nothing and says that the step is not
// available, rather than seeming to work.
TEST_F(ButtonAndPanelKeysTest, AButtonRunsItsScriptThroughTheProgramAndNoneWithoutIt) {
    auto* button = dynamic_cast<Quarn::ScriptStepButtonLayoutObject*>(
        window->GetLayout()->AddObject(LayoutObject::kButtonObject, {300, 20, 160, 30}));
    ASSERT_NE(button, nullptr);
    Quarn::KTSerialKey<9> script;
    ASSERT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(u"New Prospect", script));
    Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
    step.SetKey(script);
    button->SetScriptStep(step);
    ProActiveObjectHandler handler(*window);
    const uint64_t before = window->GetRowSet()->GetRowCount();

    SetEntryHost(nullptr);
    const Quarn::DBError withoutHost = handler.PerformButtonAction(*button);
    InstallEntryHost();
    EXPECT_EQ(withoutHost.GetError(), Quarn::ScriptRuntimeBase::kStepNotAvailable);
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), before) << "no script ran";

    EXPECT_FALSE(handler.PerformButtonAction(*button).IsError());
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), before + 1) << "one new prospect";
}
