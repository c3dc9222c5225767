// Editing the text of the active field: the keys, typed characters and their
// refusals, smart quotes, the column-header limit, autoscroll and the text
// engine's errors.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/ViewEvent.h"
#include "win/WinInputMethod.h"

namespace {

using Quarn::ActiveObjectBase;
using Quarn::CoordPoint;
using Quarn::CoordRect;

// The values are the Win32 virtual-key codes, so a letter key is given by its capital, as in
// Key('Q').
constexpr uint32_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkClear = 0x0C, kVkEnd = 0x23,
                   kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
                   kVkDelete = 0x2E;
// The case names below call the Windows key "command" and Alt "option".
constexpr uint64_t kShift = ViewEvent::kShift, kCtrl = ViewEvent::kControl, kAlt = ViewEvent::kAlt,
                   kWin = ViewEvent::kWindowsKey;

// Each test begins inside the sample's City field, with a text entry active and the beep count at
// zero. The tests then send keys or text to the active object and compare its text, its selection,
// the beeps and the alerts shown.
class TextEditingTest : public DocWindowFixture {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so the tests may use the
    // window, the field and the active entry without checking them again.
    void SetUp() override {
        DocWindowFixture::SetUp();
        ASSERT_NE(window, nullptr);
        // The loop has no break, so the last field named City would win if there were several. The
        // layout's object store keeps ownership of the object; the test just borrows the pointer.
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == u"City")
                field = object.get();
        ASSERT_NE(field, nullptr);
        // The sample's fields move on with Tab; this one takes Tab as a character.
        if (auto* options = dynamic_cast<Quarn::FieldLayoutObject*>(field)) options->SetFieldFlags(0);
        ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError());
        ASSERT_EQ(Active().GetKind(), ActiveObjectBase::kTextKind);
        // The count is cleared last, so a beep made while the window opened or the field was
        // entered does not reach a test's total.
        XSound::ResetBeepCount();
    }
    // The active object is looked up on every call, not kept, because tests leave the field, enter
    // it again and even restart the program. The qualified name calls the base model's
    // GetActiveObject without virtual dispatch. The window must have an active object, and the
    // reference cast throws std::bad_cast if it is of another type.
    ActiveObject& Active() const {
        return dynamic_cast<ActiveObject&>(*window->Quarn::OVWindowModel::GetActiveObject());
    }
    /// The entry holds the text with the selection [start, end).
    void Prepare(const Quarn::unistring& text, int32_t start, int32_t end) {
        // The text goes in first because the selection's offsets are positions in the new text.
        // They count UTF-16 units: u"a\U0001F600" ends at 3, not 2.
        ASSERT_FALSE(Active().SetText(text).IsError());
        ASSERT_FALSE(Active().DoSetSelection(start, end).IsError());
    }
    // Editing keys are given by their virtual key with character 0; typed characters are mostly
    // given the other way round, as Key(0, 0, u'x').
    static ViewEvent Key(uint32_t virtualKey, uint64_t modifiers = 0, char16_t character = 0) {
        ViewEvent event{ViewEvent::Kind::KeyDown};
        event.virtualKey = virtualKey;
        event.modifiers = modifiers;
        event.character = character;
        return event;
    }
    /// The text of the last alert shown, and none after it.
    static Quarn::unistring LastAlert() {
        // With no alert shown the result is an empty string, which lets a test expect silence by
        // comparing with empty text. Callers reset the scripted user before the step they examine,
        // or an earlier alert would be taken for its result.
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        return transcript.empty() ? Quarn::unistring() : transcript.back().shown.text;
    }

    // Borrowed from the layout of the window opened in SetUp, so it must not be used once that
    // program has ended.
    Quarn::LayoutObject* field{nullptr};
};

// A table of single key presses. Every row puts in its own text and selection through Prepare, so
// rows can be added or moved without affecting one another.
TEST_F(TextEditingTest, KeysBecomeTheTextEnginesInputCommands) {
    struct Case {
        const char* what;
        const char16_t* text;
        int32_t start, end;
        ViewEvent key;
        const char16_t* expected;
        // The selection after the key, in UTF-16 units; equal numbers mean a plain caret.
        int32_t expectedStart, expectedEnd;
    };
    // Word moves stop at the near edge of a word: from 5 in "ab cd" control left goes to 3, the
    // start of "cd", and from 0 control right goes to 2, the end of "ab". Shift keeps the far end
    // fixed, so shift left from 3 selects [2, 3). In "ab\rcd" the return is one unit and the
    // second line starts at 3, so down from offset 1 lands on 3 + 1 = 4.
    const Case cases[] = {
        {"left", u"ab cd", 3, 3, Key(kVkLeft), u"ab cd", 2, 2},
        {"left collapses a selection", u"ab cd", 1, 4, Key(kVkLeft), u"ab cd", 1, 1},
        {"shift left", u"ab cd", 3, 3, Key(kVkLeft, kShift), u"ab cd", 2, 3},
        {"control left: word", u"ab cd", 5, 5, Key(kVkLeft, kCtrl), u"ab cd", 3, 3},
        {"option left: word", u"ab cd", 5, 5, Key(kVkLeft, kAlt), u"ab cd", 3, 3},
        {"shift control left", u"ab cd", 5, 5, Key(kVkLeft, kShift | kCtrl), u"ab cd", 3, 5},
        {"command left: line start", u"ab cd", 4, 4, Key(kVkLeft, kWin), u"ab cd", 0, 0},
        {"right", u"ab cd", 0, 0, Key(kVkRight), u"ab cd", 1, 1},
        {"control right: word", u"ab cd", 0, 0, Key(kVkRight, kCtrl), u"ab cd", 2, 2},
        {"shift command right", u"ab cd", 1, 1, Key(kVkRight, kShift | kWin), u"ab cd", 1, 5},
        {"home: line start", u"ab\rcd", 4, 4, Key(kVkHome), u"ab\rcd", 3, 3},
        {"control home: text start", u"ab\rcd", 4, 4, Key(kVkHome, kCtrl), u"ab\rcd", 0, 0},
        {"shift control end", u"ab\rcd", 1, 1, Key(kVkEnd, kShift | kCtrl), u"ab\rcd", 1, 5},
        {"end: line end", u"ab\rcd", 0, 0, Key(kVkEnd), u"ab\rcd", 2, 2},
        {"down", u"ab\rcd", 1, 1, Key(kVkDown), u"ab\rcd", 4, 4},
        {"shift up", u"ab\rcd", 4, 4, Key(kVkUp, kShift), u"ab\rcd", 1, 4},
        {"control up moves nothing", u"ab\rcd", 4, 4, Key(kVkUp, kCtrl), u"ab\rcd", 4, 4},
        {"backspace", u"ab cd", 3, 3, Key(kVkBack), u"abcd", 2, 2},
        {"backspace at the start", u"ab", 0, 0, Key(kVkBack), u"ab", 0, 0},
        {"control backspace: word", u"ab cd", 5, 5, Key(kVkBack, kCtrl), u"ab ", 3, 3},
        {"delete", u"ab cd", 0, 0, Key(kVkDelete), u"b cd", 0, 0},
        {"option delete: word", u"ab cd", 0, 0, Key(kVkDelete, kAlt), u" cd", 0, 0},
        {"delete a selection", u"ab cd", 1, 4, Key(kVkDelete), u"ad", 1, 1},
        {"return", u"ab", 1, 1, Key(kVkReturn), u"a\rb", 2, 2},
        {"shift return: line break", u"ab", 1, 1, Key(kVkReturn, kShift), u"a\u2028b", 2, 2},
        {"clear", u"ab cd", 1, 1, Key(kVkClear), u"", 0, 0},
        {"tab types a tab", u"ab", 2, 2, Key(kVkTab), u"ab\t", 3, 3},
        {"character", u"ab", 1, 2, Key(0, 0, u'x'), u"ax", 2, 2},
        {"backspace takes a whole surrogate pair", u"a\U0001F600", 3, 3, Key(kVkBack), u"a", 1, 1},
        {"left steps over a surrogate pair", u"a\U0001F600", 3, 3, Key(kVkLeft), u"a\U0001F600", 1, 1},
    };
    for (const Case& c : cases) {
        Prepare(c.text, c.start, c.end);
        // The key must be reported as handled even where it changes nothing, as with backspace at
        // the start or control up.
        EXPECT_TRUE(Active().HandleKeyDown(c.key)) << c.what;
        EXPECT_EQ(Active().GetTextObj(), c.expected) << c.what;
        EXPECT_EQ(Active().GetSelectionStart(), c.expectedStart) << c.what;
        EXPECT_EQ(Active().GetSelectionEnd(), c.expectedEnd) << c.what;
    }
    // Nothing resets the count inside the loop, so this one check covers all the rows: a key with
    // nothing to do stays silent too.
    EXPECT_EQ(XSound::GetBeepCount(), 0);
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());

    // Deleting a selection is its own undo step, unless nothing is selected.
    Prepare(u"ab cd", 1, 3);
    // Removes the selected "b " and leaves "acd" with the caret at 1. The next backspace therefore
    // has no selection and takes the "a", which is recorded as a different undo operation.
    Active().HandleKeyDown(Key(kVkBack));
    EXPECT_EQ(Active().GetUndoOperation(), 4);
    Active().HandleKeyDown(Key(kVkBack));
    EXPECT_EQ(Active().GetUndoOperation(), 1);
}

// The key goes in at the window's OnKeyDown, not at the active object as elsewhere, so the
// window's own handling of Control and Alt is part of the path tested.
TEST_F(TextEditingTest, ACharacterTypedWithControlAndAltReachesTheFieldThroughTheWindow) {
    // AltGr arrives as Control and Alt: its characters ('@' on many keyboards) are typed.
    Prepare(u"ab", 1, 1);
    OVDocWindowProxy& proxy = *window;
    EXPECT_TRUE(proxy.OnKeyDown(Key('Q', kCtrl | kAlt, u'@')));
    EXPECT_EQ(Active().GetTextObj(), u"a@b");
    EXPECT_EQ(XSound::GetBeepCount(), 0);
}

// The same commit is sent once to the host view's window and once to its parent frame. Both must
// lead to the one active field.
TEST_F(TextEditingTest, AnInputMethodsCommittedTextIsTypedOnceWhereverTheKeyboardIs) {
    CTopLevelView* host = window->GetWindowController()->GetTopLevelView();
    ASSERT_NE(host, nullptr);
    // The frame is the Win32 parent of the host view's window.
    const HWND frame = ::GetParent(host->GetSafeHwnd());
    // Whichever window the input method talks to, its result reaches the
    // field as typed text, once.
    for (const HWND target : {host->GetSafeHwnd(), frame}) {
        SCOPED_TRACE(target == frame ? "the frame" : "the host");
        // The text is set afresh for each target, so a result delivered twice would show as a
        // doubled insertion instead of being hidden by the previous turn.
        Prepare(u"ab", 1, 1);
        ASSERT_TRUE(Win::CommitInputMethodText(target, u"\u65E5\u672C"));
        EXPECT_EQ(Active().GetTextObj(), u"a\u65E5\u672Cb");
    }
    // The candidate list's opening and closing are the host's to know.
    ::SendMessageW(frame, WM_IME_NOTIFY, IMN_OPENCANDIDATE, 1);
    // The opening was sent to the frame and the closing goes to the host itself, so both routes to
    // the host's state are covered. SendMessageW returns after the message is processed, so the
    // state can be read at once.
    EXPECT_TRUE(host->IsImeCandidateWindowOpen());
    ::SendMessageW(host->GetSafeHwnd(), WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 1);
    EXPECT_FALSE(host->IsImeCandidateWindowOpen());
}

// The field draws the input method's composition itself: the composition
// shows in the field's text as it changes, is marked there, and the text
// committed (or a press elsewhere) ends it; a cancelled one leaves the text as it was.
TEST_F(TextEditingTest, AnInputMethodsCompositionShowsInTheFieldUntilItIsCommitted) {
    CTopLevelView* host = window->GetWindowController()->GetTopLevelView();
    ASSERT_NE(host, nullptr);
    const HWND target = host->GetSafeHwnd();
    // Gives (0, 0) when no composition is under way. That cannot be mistaken for a live one here,
    // because the compositions in this test start at offset 1.
    const auto composed = [&]() -> std::pair<size_t, size_t> {
        size_t start = 0;
        size_t end = 0;
        if (!Active().GetComposedRange(start, end)) return {0, 0};
        return {start, end};
    };
    Prepare(u"ab", 1, 1);
    // Each composing string replaces the one before it instead of adding to it: "n" gives "anb",
    // then "ni" gives "anib", not "annib".
    for (const auto& [composing, shown] : {std::pair{u"n", u"anb"}, std::pair{u"ni", u"anib"},
                                           std::pair{u"\u306B", u"a\u306Bb"}}) {
        // The start and each change are the host's: the frame takes no default.
        ASSERT_TRUE(Win::ComposeInputMethodText(target, composing));
        EXPECT_EQ(Active().GetTextObj(), shown);
        // The marked range starts at the caret's old place and is as long as the composing string:
        // [1, 3) for "ni", then [1, 2) when it turns into one kana.
        EXPECT_EQ(composed(), std::pair(size_t(1), 1 + std::u16string_view(composing).size()));
    }
    // The committed text takes the place of the kana still being composed, so that kana must not
    // remain beside it.
    ASSERT_TRUE(Win::CommitInputMethodText(target, u"\u65E5\u672C"));
    EXPECT_EQ(Active().GetTextObj(), u"a\u65E5\u672Cb");
    EXPECT_EQ(composed(), std::pair(size_t(0), size_t(0)));

    Prepare(u"ab", 1, 1);
    ASSERT_TRUE(Win::ComposeInputMethodText(target, u"xy"));
    // Cancelling must also bring the caret back to 1: the next composition starts without a new
    // Prepare and is expected between "a" and "b".
    ASSERT_TRUE(Win::CancelInputMethodComposition(target));
    EXPECT_EQ(Active().GetTextObj(), u"ab");

    // Completed where it stands (as a press in the window does): the text stays, typed.
    ASSERT_TRUE(Win::ComposeInputMethodText(target, u"k"));
    // CPS_COMPLETE makes the current composition string the result, as opposed to cancelling it.
    // The context obtained here has to be given back with ImmReleaseContext.
    const HIMC context = ::ImmGetContext(target);
    EXPECT_TRUE(::ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    ::ImmReleaseContext(target, context);
    EXPECT_EQ(Active().GetTextObj(), u"akb");
    EXPECT_EQ(composed(), std::pair(size_t(0), size_t(0)));
    EXPECT_EQ(XSound::GetBeepCount(), 0);
}

// Undo works on runs of typing. The cases show what continues a run and what ends it, by undoing
// once and looking at how much text comes back.
TEST_F(TextEditingTest, UndoTakesBackTheWholeRunOfTypingAndNoMore) {
    // A caret move alone leaves nothing to take back.
    const Quarn::unistring stored = Active().GetTextObj();
    // An empty value would make the check below meaningless, since an undo that wrongly cleared
    // the field could not be noticed.
    ASSERT_FALSE(stored.empty());
    Active().HandleKeyDown(Key(kVkLeft));
    ASSERT_FALSE(Active().DoUndo().IsError());
    EXPECT_EQ(Active().GetTextObj(), stored);

    const ViewEvent c = Key(0, 0, u'c'), d = Key(0, 0, u'd');
    struct Case {
        const char* what;
        std::vector<ViewEvent> keys;
        const char16_t* typed;
        const char16_t* undone;
    };
    // In the second case "c" gives "abc", the caret moves to 2 and "d" gives "abdc"; one undo
    // removes the "d" alone. In the third, shift left selects the "b" and backspace removes it, so
    // the undo brings back just that deletion.
    const Case cases[] = {
        {"typing, backspacing and returns are one run",
         {c, d, Key(kVkBack), Key(kVkReturn), c},
         u"abc\rc",
         u"ab"},
        {"a caret move starts a new run", {c, Key(kVkLeft), d}, u"abdc", u"abc"},
        {"deleting a selection is a step of its own", {Key(kVkLeft, kShift), Key(kVkBack)}, u"a", u"ab"},
    };
    for (const Case& test : cases) {
        Prepare(u"ab", 2, 2);
        for (const ViewEvent& key : test.keys)
            Active().HandleKeyDown(key);
        EXPECT_EQ(Active().GetTextObj(), test.typed) << test.what;
        ASSERT_FALSE(Active().DoUndo().IsError());
        EXPECT_EQ(Active().GetTextObj(), test.undone) << test.what;
        // Typing after the undo goes on from the text the undo gave back.
        Active().HandleKeyDown(Key(kVkEnd, kCtrl));
        // The caret was first sent to the end of the text, so the "z" lands there wherever the
        // undo left the caret.
        Active().HandleKeyDown(Key(0, 0, u'z'));
        EXPECT_EQ(Active().GetTextObj(), Quarn::unistring(test.undone) + u"z") << test.what;
    }

    // A click elsewhere, which the view hands to the entry, starts a new run too.
    Prepare(u"ab", 2, 2);
    Active().HandleKeyDown(c);
    // Typing has made "abc"; after this move "d" gives "dabc". One undo must return to "abc"; "ab"
    // would mean that the move had not ended the first run.
    ASSERT_FALSE(Active().DoSetSelection(0, 0).IsError());
    Active().HandleKeyDown(d);
    ASSERT_FALSE(Active().DoUndo().IsError());
    EXPECT_EQ(Active().GetTextObj(), u"abc");
}

// Half a surrogate pair can stand in the entry but has no stored form. The test follows it through
// a failed save, an exit and a new entry, then stores the complete pair and reads it back after a
// restart.
TEST_F(TextEditingTest, ATextWithoutAStoredFormStaysInTheFieldAndTheRecordKeepsItsValue) {
    const Quarn::unistring stored = Active().GetTextObj();
    const auto end = static_cast<int32_t>(stored.size());
    ASSERT_FALSE(Active().DoSetSelection(end, end).IsError());
    // The first half of a surrogate pair, typed as a key of its own.
    Active().HandleKeyDown(Key(0, 0, u'\xD83D'));
    // The refused save must lose nothing: the entry stays dirty and keeps the typed half, so the
    // user can still complete or remove it.
    EXPECT_EQ(Active().SaveField().GetError(), Quarn::DBError::kInvalidRequest);
    EXPECT_TRUE(Active().IsDirty());
    EXPECT_EQ(Active().GetTextObj(), stored + u"\xD83D");
    // Leaving the field succeeds although its text could not be saved. Entering it again loads the
    // record's value, which shows that the half character was not written.
    ASSERT_FALSE(Active().ExitObject(false).IsError());
    ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError());
    EXPECT_EQ(Active().GetTextObj(), stored) << "the record kept its value";

    // Both halves make one character, which is stored, and the file reopens.
    ASSERT_FALSE(Active().DoSetSelection(end, end).IsError());
    // The halves arrive as two key events. 0xD83D and 0xDE00 together encode U+1F600: 0x10000 +
    // 0x3D * 0x400 + 0x200.
    Active().HandleKeyDown(Key(0, 0, u'\xD83D'));
    Active().HandleKeyDown(Key(0, 0, u'\xDE00'));
    ASSERT_FALSE(window->CommitRecord().IsError());
    // The key is copied while the layout still exists, because the field pointer does not outlive
    // the program. The copy finds the same field after the restart.
    const Quarn::KTSerialKey<9> city = field->GetKey();
    EndProgram();
    StartProgram();
    // The window and runtime pointers from before the restart belong to the ended program, so both
    // are fetched again before anything uses them.
    window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    runtime = GetScriptRuntime();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->GotoObject(city).IsError());
    EXPECT_EQ(Active().GetTextObj(), stored + u"\U0001F600");
}

// InputText is called directly, so the refusal is tested apart from the mapping of keys. A refusal
// means one beep and unchanged text.
TEST_F(TextEditingTest, RefusedInputBeepsAndChangesNothing) {
    struct Case {
        const char* what;
        Quarn::unistring input;
        bool refused;
    };
    // A control character is refused when it is the whole input; among several characters it goes
    // in with the rest. Empty input counts as refused, and tab is the control character let
    // through on its own.
    const Case cases[] = {
        {"nothing", u"", true},
        {"a control character", Quarn::unistring(1, u'\x01'), true},
        {"a C1 control", Quarn::unistring(1, u'\x85'), true},
        {"DEL", Quarn::unistring(1, u'\x7F'), true},
        {"a tab", u"\t", false},
        {"a letter beyond Latin-1", u"\u0416", false},
        {"several characters with a control among them", u"a\x01", false},
    };
    for (const Case& c : cases) {
        Prepare(u"ab", 2, 2);
        XSound::ResetBeepCount();
        Active().InputText(c.input);
        EXPECT_EQ(XSound::GetBeepCount(), c.refused ? 1 : 0) << c.what;
        EXPECT_EQ(Active().GetTextObj(), c.refused ? u"ab" : u"ab" + c.input) << c.what;
    }

    // Return in a field that refuses it.
    Prepare(u"ab", 1, 1);
    // The flag applies to the Return key here: it beeps once and the text is not split at the
    // caret.
    Active().SetFlag(ActiveObjectBase::kReturnRefusedFlag, true);
    XSound::ResetBeepCount();
    Active().HandleKeyDown(Key(kVkReturn));
    EXPECT_EQ(XSound::GetBeepCount(), 1);
    EXPECT_EQ(Active().GetTextObj(), u"ab");
}

// The same keys are typed twice, first with the setting as the entry was opened and then with
// smart quotes on, so the first pass shows that quotes stay straight unless asked for.
TEST_F(TextEditingTest, StraightQuotesBecomeSmartQuotesWhenTheFileAsksForThem) {
    XInteractiveText* text = Active().GetInteractiveText();
    ASSERT_NE(text, nullptr);
    Prepare(u"", 0, 0);
    for (char16_t c : std::u16string_view(u"\"it's\" 'x'"))
        Active().HandleKeyDown(Key(0, 0, c));
    EXPECT_EQ(Active().GetTextObj(), u"\"it's\" 'x'");

    // The setting belongs to the text object and must outlast the SetText call inside Prepare.
    text->SetSmartQuotes(true);
    Prepare(u"", 0, 0);
    // The characters come one at a time because the form of a quote depends on what precedes it:
    // opening at the start or after a space, closing after a letter, which also gives the
    // apostrophe in "it's".
    for (char16_t c : std::u16string_view(u"\"it's\" 'x'"))
        Active().HandleKeyDown(Key(0, 0, c));
    EXPECT_EQ(Active().GetTextObj(), u"\u201Cit\u2019s\u201D \u2018x\u2019");
}

TEST_F(TextEditingTest, AColumnHeaderNameStopsAtOneHundredCharactersCountingTheInput) {
    // The alert of the limit, with its number.
    SetAlertParams(u"100");
    // The expected alert is made by reporting the error itself, so the test does not depend on its
    // wording. The parameter has to be set before the report, which puts it into the text.
    ReportError(Quarn::DBError(3951));
    const Quarn::unistring limitAlert = LastAlert();
    ASSERT_FALSE(limitAlert.empty());

    // The limit is tested with the table view as the entry's owner, so this must come before any
    // of the inputs below.
    Active().SetOwner(ActiveObjectBase::kTableViewOwner);
    const Quarn::unistring ninetyEight(98, u'n');
    struct Case {
        const char* what;
        int32_t start, end;
        Quarn::unistring input;
        bool refused;
    };
    // What counts is the length after the replacement. At the end, 98 + 2 = 100 fits and 98 + 3 =
    // 101 does not. With two characters selected, 96 + 4 = 100 fits; with one selected, 97 + 4 =
    // 101 is refused.
    const Case cases[] = {
        {"two characters fill it", 98, 98, u"ab", false},
        // An input method commits several characters at once.
        {"three characters overflow it", 98, 98, u"abc", true},
        {"a selection is free room", 96, 98, u"abcd", false},
        {"replacing a selection still counts the input", 97, 98, u"abcd", true},
    };
    for (const Case& c : cases) {
        Prepare(ninetyEight, c.start, c.end);
        // Cleared after Prepare and just before the input, so the transcript's size is the number
        // of alerts this input caused.
        Testing::ScriptedUser::Reset();
        Active().InputText(c.input);
        Quarn::unistring expected = ninetyEight;
        // A refused input is dropped whole, not cut to the room left, so the expected text then
        // stays at the 98 characters.
        if (!c.refused) expected.replace(size_t(c.start), size_t(c.end - c.start), c.input);
        EXPECT_EQ(Active().GetTextObj(), expected) << c.what;
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), c.refused ? 1u : 0u) << c.what;
        if (c.refused) {
            EXPECT_EQ(LastAlert(), limitAlert) << c.what;
        }
    }
}

TEST_F(TextEditingTest, TheTextEnginesErrorsAreReportedAs201And2013) {
    // Gives the alert text of an error by reporting it, or an empty string for 0, which stands for
    // no report. It resets the transcript and adds its own alert, so it must not run between a
    // tested call and the reading of that call's alert.
    const auto alertOf = [](int32_t error) {
        Testing::ScriptedUser::Reset();
        if (error) ReportError(Quarn::DBError(error));
        return LastAlert();
    };
    // If both errors had the same text, the table below could not tell one from the other.
    ASSERT_NE(alertOf(201), alertOf(2013));
    struct Case {
        int32_t code;
        int32_t error;
    };
    // Pairs a text engine code with the error to be reported: 2, 4 and 6 give 2013, 7 gives 201,
    // and 1 and 8 are passed over in silence.
    for (const Case& c :
         {Case{1, 0}, Case{2, 2013}, Case{4, 2013}, Case{6, 2013}, Case{7, 201}, Case{8, 0}}) {
        const Quarn::unistring expected = alertOf(c.error);
        // The expected alert was just shown by alertOf; without this reset it would still be last
        // and would hide a missing report.
        Testing::ScriptedUser::Reset();
        ActiveObject::OnTextEngineError(&Active(), c.code);
        EXPECT_EQ(LastAlert(), expected) << c.code;
    }

    // An error the text engine meets while typing is reported after the input.
    Prepare(u"ab", 2, 2);
    Active().GetInteractiveText()->PostError(7);
    Testing::ScriptedUser::Reset();
    Active().HandleKeyDown(Key(0, 0, u'c'));
    EXPECT_EQ(LastAlert(), alertOf(201));
}

// The step is computed from rectangles and a point alone, so this test needs no window or fixture.
TEST(TextAutoscrollTest, DraggingPastTheVisibleFrameScrollsTowardThePoint) {
    // Rectangles are x, y, width and height: the frame covers 100 to 200 vertically, so a mouse at
    // y 90 is 10 above it and one at y 210 is 10 below.
    const CoordRect visible{0, 100, 200, 100};
    const CoordRect inside{0, 100, 200, 100};
    const CoordRect taller{0, 0, 200, 300}; // reaches beyond the frame above and below
    struct Case {
        const char* what;
        CoordRect text;
        CoordPoint mouse;
        bool alt;
        CoordPoint step;
    };
    // A point up to 16 outside gives a step of 2, one at 20 or more a step of 10, signed toward
    // the mouse. Alt doubles the vertical step if the text reaches beyond the frame on that side:
    // at 20 above, -10 becomes -20 for the taller text but not for the other. The last case is 5
    // to the right and 30 below, giving 2 * 2 = 4 and 10 * 2 = 20.
    const Case cases[] = {
        {"inside", inside, {50, 150}, false, {0, 0}},
        {"10 above", inside, {50, 90}, false, {0, -2}},
        {"16 above is still near", inside, {50, 84}, false, {0, -2}},
        {"20 above", inside, {50, 80}, false, {0, -10}},
        {"20 above with Alt and no more text", inside, {50, 80}, true, {0, -10}},
        {"20 above with Alt and more text above", taller, {50, 80}, true, {0, -20}},
        {"10 below with Alt and more text below", taller, {50, 210}, true, {0, 4}},
        {"left of the frame", inside, {-30, 150}, false, {-10, 0}},
        {"right of the frame and below", taller, {205, 230}, true, {4, 20}},
    };
    for (const Case& c : cases) {
        const CoordPoint step = ActiveObject::AutoScrollStep(c.text, visible, c.mouse, c.alt);
        EXPECT_EQ(step.x, c.step.x) << c.what;
        EXPECT_EQ(step.y, c.step.y) << c.what;
    }
}

} // namespace
