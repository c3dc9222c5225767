// The gate commands pass before they run, and the commands and keystrokes a
// script trigger takes over and gives back.
#include "DocWindowFixture.h"

#include "commands/CommandController.h"
#include "dbcore/DBCursor.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptTriggerGate.h"
#include "viewkit/ViewEvent.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Quarn::DBError;

constexpr uint32_t kNextRecordCommand = 49249;

// An entered field whose exit ends as the test says (3000: a trigger took it).
class ExitingObject : public Quarn::ActiveObjectBase {
public:
    ExitingObject(Quarn::OVWindowModel& window, DBError exit) : ActiveObjectBase(window), mExit(exit) {}
    // The argument is ignored, so the exit ends the same way however it is asked for.
    DBError ExitObject(bool) override { return mExit; }

private:
    DBError mExit;
};

class WindowLeavingWith : public Quarn::OVWindowModel {
public:
    // The window shares the file and layout of the given one but has its own entered object. Enter
    // is called in the body because the object must exist first, and its result does not matter
    // here.
    WindowLeavingWith(Quarn::OVWindowModel& like, DBError exit)
        : OVWindowModel(like.GetFileUser(), like.GetLayoutKey(), nullptr, nullptr, 0x7778),
          mActive(std::make_unique<ExitingObject>(*this, exit)) {
        (void)mActive->Enter(Quarn::ActiveObjectBase::kTextKind, Quarn::KTSerialKey<9>(uint64_t{1}));
    }
    Quarn::ActiveObjectBase* GetActiveObject() const override { return mActive.get(); }

private:
    // Destroyed before the window's base part, so the object never outlives the window it refers
    // to.
    std::unique_ptr<ExitingObject> mActive;
};

ViewEvent Key(uint32_t virtualKey, uint64_t modifiers = 0, char16_t character = 0) {
    ViewEvent event{ViewEvent::Kind::KeyDown};
    event.virtualKey = virtualKey;
    event.modifiers = modifiers;
    event.character = character;
    return event;
}

class TriggerGateTest : public DocWindowFixture {
protected:
    // The switch is reached through free functions and is not part of the fixture, so a test that
    // ends with it off would affect those after it.
    void TearDown() override {
        SetKeystrokeTriggersEnabled(true);
        DocWindowFixture::TearDown();
    }
    // Without a cursor the offset is 0, the same as a cursor at offset 0 would give.
    uint64_t RecordOffset() const { return window->GetCursor() ? window->GetCursor()->GetRowOffset() : 0; }
};

TEST_F(TriggerGateTest, ACommandATriggerTookRunsAfterItsScriptOnlyWhileStillEnabled) {
    const size_t before = runtime->GetCapturedActionCount();
    // Refused otherwise: the command neither runs nor waits.
    WindowLeavingWith refused(*window, DBError(DBError::kFieldValueNotValid));
    EXPECT_FALSE(ExitActiveObjectForCommand(refused, kNextRecordCommand));
    EXPECT_EQ(runtime->GetCapturedActionCount(), before);

    // Error 3000 makes the difference: the command still does not run now, but it is captured, and
    // the count goes up by one.
    WindowLeavingWith triggered(*window, DBError(3000));
    EXPECT_FALSE(ExitActiveObjectForCommand(triggered, kNextRecordCommand));
    EXPECT_EQ(runtime->GetCapturedActionCount(), before + 1);
    const uint64_t first = RecordOffset();
    runtime->PerformCapturedActions(*window);
    // Performed once the trigger is over, the held Next Record moves one record on.
    EXPECT_EQ(RecordOffset(), first + 1);

    // The trigger's script went to the last record: Next Record is disabled there.
    EXPECT_FALSE(ExitActiveObjectForCommand(triggered, kNextRecordCommand));
    // PerformCommand returns false once Next Record is disabled, which ends the loop on the last
    // record. The command captured just before is still waiting.
    while (PerformCommand(window, kNextRecordCommand)) {
    }
    const uint64_t last = RecordOffset();
    // Makes sure the loop really moved; with no further record the check below would prove
    // nothing.
    ASSERT_GT(last, first + 1);
    runtime->PerformCapturedActions(*window);
    EXPECT_EQ(RecordOffset(), last);
    // The held command was dropped, not kept for later, although it did not run.
    EXPECT_EQ(runtime->GetCapturedActionCount(), before);

    // Nothing entered: the command runs at once.
    EXPECT_TRUE(ExitActiveObjectForCommand(*window, kNextRecordCommand));
}

TEST_F(TriggerGateTest, AKeystrokeGivenBackIsTypedOnceWithTriggersLetThroughMeanwhile) {
    const Quarn::LayoutObject* city = nullptr;
    for (const auto& object : window->GetLayout()->GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(window->GetFileUser()) == u"City")
            city = object.get();
    ASSERT_NE(city, nullptr);
    ASSERT_FALSE(window->GotoObject(city->GetKey()).IsError());
    // The qualified name calls the base class's version directly, past any override. The cast to a
    // reference throws if the entered object is of another class.
    auto& active = dynamic_cast<ActiveObject&>(*window->Quarn::OVWindowModel::GetActiveObject());
    ASSERT_FALSE(active.SetText(u"ab").IsError());
    // An empty selection after "ab", so typed text is added at the end and replaces nothing.
    ASSERT_FALSE(active.DoSetSelection(2, 2).IsError());

    // Run with the switch off and then on, to show that PerformAction puts it back as it found it
    // rather than just turning it on.
    for (const bool enabledBefore : {false, true}) {
        SetKeystrokeTriggersEnabled(enabledBefore);
        KeystrokeTrigger trigger(Key('X', ViewEvent::kShift, u'X'));
        Quarn::unistring text;
        EXPECT_TRUE(trigger.GetKeystrokeText(text));
        EXPECT_EQ(text, u"X");
        EXPECT_EQ(trigger.GetModifierKeys(), ViewEvent::kShift);
        trigger.PerformAction(*window);
        // The second call must type nothing: the keystroke is used up by the first, which is also
        // why it has no text to give below.
        trigger.PerformAction(*window);
        EXPECT_EQ(AreKeystrokeTriggersEnabled(), enabledBefore);
        EXPECT_FALSE(trigger.GetKeystrokeText(text));
    }
    // One X from each round of the loop. Typing on both calls would have given four.
    EXPECT_EQ(active.GetTextObj(), u"abXX");
}

// Text an input method committed while the field's keystroke script still
// runs waits for it; a composition completed meanwhile (the field being
// left) lets that text in first, once. A typed key stays held for its script.
TEST_F(TriggerGateTest, CommittedTextStillHeldGoesInBeforeTheCompositionCompletedAfterIt) {
    const Quarn::LayoutObject* city = nullptr;
    for (const auto& object : window->GetLayout()->GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(window->GetFileUser()) == u"City")
            city = object.get();
    ASSERT_NE(city, nullptr);
    ASSERT_FALSE(window->GotoObject(city->GetKey()).IsError());
    auto& active = dynamic_cast<ActiveObject&>(*window->Quarn::OVWindowModel::GetActiveObject());
    ASSERT_FALSE(active.SetText(u"ab").IsError());
    ASSERT_FALSE(active.DoSetSelection(2, 2).IsError());

    const size_t before = runtime->GetCapturedActionCount();
    // Two actions wait: a typed y, and a text of two characters that comes with an empty key
    // event. Only the second may go in when the composition completes.
    runtime->CaptureTriggerAction(std::make_unique<KeystrokeTrigger>(Key('Y', 0, u'y')), false);
    runtime->CaptureTriggerAction(std::make_unique<KeystrokeTrigger>(Key(0, 0, 0), u"\u65E5\u672C", true), false);
    window->BeginComposition();
    window->CompleteInputComposition();
    EXPECT_EQ(active.GetTextObj(), u"ab\u65E5\u672C");
    EXPECT_EQ(runtime->GetCapturedActionCount(), before + 1) << "the typed key still waits";
    // Nothing more waits for a second completion.
    window->BeginComposition();
    // The same text as before shows that the held text was used up by the first completion.
    window->CompleteInputComposition();
    EXPECT_EQ(active.GetTextObj(), u"ab\u65E5\u672C");
    EXPECT_FALSE(ReplayCompositionKeystroke(*window));
    runtime->ClearActiveTriggerAction();
}

TEST(TriggerText, EachKeyGivesTheTextKeystrokeTriggersSee) {
    // Function keys map to a run of characters from U+F704 on, in key order: F5 is four further,
    // U+F708, and F19 is 18 further, U+F716. F20 is the first beyond the run.
    constexpr uint32_t kF1 = 0x70, kF19 = 0x82, kF20 = 0x83;
    struct Case {
        ViewEvent event;
        bool produced;
        Quarn::unistring text;
    };
    const Case cases[] = {
        {Key('A', 0, u'a'), true, u"a"},
        {Key(' ', 0, u' '), true, u" "},
        {Key('A', ViewEvent::kControl, 0x01), false, u"kept"},
        {Key(kF1), true, u"\uF704"},
        {Key(kF1 + 4, ViewEvent::kShift), true, u"\uF708"},
        {Key(kF19), true, u"\uF716"},
        {Key(kF19, ViewEvent::kControl), false, u"kept"},
        {Key(kF20), false, u"kept"}, // past F19: no text of its own, nothing typed
        {Key(0x25), true, u"\u001C"}, // left arrow
        {Key(0x28), true, u"\u001F"}, // down arrow
        {Key(0x24), true, u"\u0001"}, // home
        {Key(0x09, 0, u'\t'), true, u"\t"},
        {Key(0x0D, 0, u'\r'), true, u"\r"},
        {Key(0x1B), true, u"\u001B"},
        {Key(0x2E), true, u"\u007F"}, // forward delete
        {Key(0x08), true, u"\b"},
        {Key(0x21), true, u"\u0002"}, // page up
    };
    for (const Case& c : cases) {
        // The text starts out filled, so the cases without a result also show that the function
        // leaves it alone. Control takes the text away even from a key that has one, while Shift
        // with F5 does not.
        Quarn::unistring text = u"kept";
        EXPECT_EQ(KeyDownEventToTriggerText(c.event, text), c.produced) << c.event.virtualKey;
        EXPECT_EQ(text, c.text) << c.event.virtualKey;
    }
}

} // namespace
