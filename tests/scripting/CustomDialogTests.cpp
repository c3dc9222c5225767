// Show Custom Dialog with input fields: what each button does with what was
// typed into them, and with the record.
#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "scripting/CShowCustomDialog.h"
#include "scripting/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;

constexpr int16_t kShowCustomDialog = 87;
// The id under which the alert appears in the transcript, to compare with what Run returns.
constexpr int kErrorAlert = 10000;

// Step builds the dialog step, Run plays it against answers queued beforehand, and Value reads the
// record afterwards. Answers must be queued before Run, because the dialog is answered while the
// script is running.
class CustomDialogTest : public DocWindowFixture {
protected:
    Quarn::DBFieldSpec Field(const char16_t* name) {
        // A specification without a field key is enough to reach the catalog of the layout's
        // table. The name is looked up there, and the result pairs the same table occurrence with
        // the key found.
        const Quarn::DBFieldSpec occurrence(window->GetLayout()->GetTableAliasKey(), Quarn::KTSerialKey<9>());
        Quarn::KTSerialKey<9> key;
        EXPECT_TRUE(occurrence.GetFieldCatalog(window->GetFileUser())->GetKeyByName(name, key)) << unistring(name).ToUTF8();
        return Quarn::DBFieldSpec(window->GetLayout()->GetTableAliasKey(), key);
    }
    unistring Value(const char16_t* name) {
        // Reads the window's current row through a record object of its own, not from what the
        // layout displays.
        Quarn::DBRecord record(window->GetFileUser(), window->GetRowSet()->GetTableKey(),
                               window->GetCursor()->GetRowKey());
        Quarn::DBData value;
        EXPECT_FALSE(record.GetFieldData(Field(name).GetFieldKey(), value).IsError());
        return value.GetAsText();
    }
    void SetValue(const char16_t* name, const unistring& text) {
        Quarn::DBData value;
        value.SetAsText(text, Quarn::DBData::kTypeText);
        // A failed assertion here leaves only this helper. The calling test goes on with the
        // failure recorded.
        ASSERT_FALSE(window->SetCurrentFieldData(Field(name), value).IsError());
    }

    struct Input {
        const char16_t* field;
        bool password{false};
    };
    // A step with the message, two buttons ("Save", "Skip"), the inputs
    // labelled "Input 1", ... and the buttons that commit.
    Quarn::OVScript::Step Step(const std::vector<Input>& inputs, std::array<bool, 3> commits) {
        Quarn::OVScript::Step step;
        step.step = Quarn::ScriptStep(kShowCustomDialog);
        step.text = u"\"Who\"";
        // These are calculations, so each literal carries its own quotes. Position 0 is the
        // message, 1 to 3 are the input labels and 4 and 5 the buttons. There is no text for a
        // third button.
        step.options.calcs = {u"\"Name the contact\"", u"\"Input 1\"", u"\"Input 2\"", u"\"Input 3\"",
                              u"\"Save\"",             u"\"Skip\""};
        // The first input goes into the step's single field and the others into the list after it.
        // Values 0 to 2 hold the password marks and 3 to 5 the commit choices, so at most three
        // inputs fit: a fourth would have its mark overwritten below. Two plain inputs with only
        // the first button storing give 0 and 0 at 0 and 1, then 1, 0, 0 at 3 to 5.
        for (size_t i = 0; i < inputs.size(); ++i) {
            const Quarn::DBFieldSpec spec = Field(inputs[i].field);
            const Quarn::ScriptStepOptions::FieldRef ref{Quarn::KTSerialKey<9>(), Quarn::KTSerialKey<9>(spec.GetFieldKey())};
            if (i == 0)
                step.options.field = ref;
            else
                step.options.moreFields.push_back(ref);
            step.options.values[uint16_t(i)] = inputs[i].password ? 1 : 0;
        }
        for (size_t i = 0; i < 3; ++i)
            step.options.values[uint16_t(3 + i)] = commits[i] ? 1 : 0;
        return step;
    }
    // Runs a script of the one step; the windows shown meanwhile.
    std::vector<int> Run(const Quarn::OVScript::Step& step) {
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::OVScript script(file.GetScriptCatalog());
        // The counter gives each run its own script name, such as Ask 1 and Ask 2, since one test
        // may call Run several times on the same file.
        EXPECT_FALSE(script.Create(u"Ask " + unistring::FromUTF8(std::to_string(++scripts))).IsError());
        script.AddStep(step.step, step.text, step.options);
        EXPECT_FALSE(script.Commit().IsError());
        // The transcript also holds windows from earlier runs. Remembering its length limits the
        // result to the windows this run shows.
        const size_t from = ScriptedUser::GetTranscript().size();
        EXPECT_FALSE(runtime->CallScript(window, file, script.GetKey(), Quarn::DBData()).IsError());
        std::vector<int> shown;
        const auto& transcript = ScriptedUser::GetTranscript();
        for (size_t i = from; i < transcript.size(); ++i)
            shown.push_back(transcript[i].shown.id);
        return shown;
    }
    int scripts{0};
};

// In the answers, 100 and 101 press the first and second button, while 107 and 109 are the first
// and second plain input. The expected hit counts buttons from 1, so pressing 101 gives 2.
TEST_F(CustomDialogTest, EachButtonStoresOrDropsWhatWasTypedAsTheStepChooses) {
    const unistring first = Value(u"First Name"), last = Value(u"Last Name");
    struct Case {
        const char* name;
        std::array<bool, 3> commits;
        Answer answer;
        int hit;
        bool stored;
    };
    const Case cases[] = {
        {"the first button stores", {true, false, false},
         Answer::Button(100).SetItem(107, u"Grace").SetItem(109, u"Hopper"), 1, true},
        {"the second button drops", {true, false, false},
         Answer::Button(101).SetItem(107, u"Grace").SetItem(109, u"Hopper"), 2, false},
        // Escape is the first button, with its choice.
        {"Escape stores as the first button", {true, false, false},
         Answer::Button(IDCANCEL).SetItem(107, u"Grace").SetItem(109, u"Hopper"), 1, true},
        {"Escape drops as the first button", {false, true, false},
         Answer::Button(IDCANCEL).SetItem(107, u"Grace").SetItem(109, u"Hopper"), 1, false},
        {"the second button stores", {false, true, false},
         Answer::Button(101).SetItem(107, u"Grace").SetItem(109, u"Hopper"), 2, true},
    };
    // The names are put back first, because a case that stores leaves Grace Hopper in the record
    // and would hide whether the next one dropped its input. Comparing the whole list of windows
    // also proves that no alert followed the dialog.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetValue(u"First Name", first);
        SetValue(u"Last Name", last);
        ScriptedUser::Queue(c.answer);
        EXPECT_EQ(Run(Step({{u"First Name"}, {u"Last Name"}}, c.commits)),
                  std::vector<int>{int(CShowCustomDialogRuntimeTwo::kTemplate)});
        // Escape reports 1, like a press of the first button, and follows that button's choice
        // even when the second one is set to store.
        EXPECT_EQ(runtime->GetLastMessageHit(), c.hit);
        EXPECT_EQ(Value(u"First Name"), c.stored ? u"Grace" : first);
        EXPECT_EQ(Value(u"Last Name"), c.stored ? u"Hopper" : last);
    }
}

TEST_F(CustomDialogTest, APasswordFieldTakesWhatIsTypedUnseen) {
    // A first input marked as a password is item 108 instead of 107.
    ScriptedUser::Queue(Answer::Button(100).SetItem(108, u"s3cret"));
    EXPECT_EQ(Run(Step({{u"Notes", true}}, {true, false, false})),
              std::vector<int>{int(CShowCustomDialogRuntimeOne::kTemplate)});
    EXPECT_EQ(Value(u"Notes"), u"s3cret");
    // The transcript keeps no password.
    for (const Testing::ItemValue& item : ScriptedUser::GetTranscript().back().answer.items)
        if (const auto* text = std::get_if<unistring>(&item.value)) { EXPECT_NE(*text, u"s3cret"); }
}

// The first name is valid by itself and still must not be stored: one refused value holds back
// everything typed in the dialog.
TEST_F(CustomDialogTest, AValueItsFieldCannotTakeKeepsTheDialogAndTheRecord) {
    const unistring since = Value(u"Customer Since"), first = Value(u"First Name");
    ScriptedUser::Queue(Answer::Button(100).SetItem(107, u"Ada L.").SetItem(109, u"not a date"));
    ScriptedUser::Queue(Answer::Button(1)); // the alert
    const std::vector<int> shown = Run(Step({{u"First Name"}, {u"Customer Since"}}, {true, false, false}));
    // The dialog stays after the alert (until this test's user gives up).
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], 6608);
    EXPECT_EQ(shown[1], kErrorAlert);
    const auto& transcript = ScriptedUser::GetTranscript();
    // The size difference is where this run's first window sits, and one more is the alert. With 5
    // entries of which 3 are from this run, that is 5 - 3 + 1 = 3. The alert has to name the field
    // that refused its value.
    EXPECT_NE(transcript[transcript.size() - shown.size() + 1].shown.text.find(u"Customer Since"), unistring::npos)
        << transcript[transcript.size() - shown.size() + 1].shown.text.ToUTF8();
    EXPECT_EQ(Value(u"First Name"), first);
    EXPECT_EQ(Value(u"Customer Since"), since);
}

// A calculation field can never be stored into: the dialog ends as pressed
// when another button leaves without storing, else it waits for a correction
// (which this test's user never makes). Either way nothing typed is stored.
TEST_F(CustomDialogTest, AFieldThatCanNeverBeStoredEndsTheDialogOnlyWhenABackWayExists) {
    const unistring first = Value(u"First Name");
    struct Case {
        const char* name;
        std::array<bool, 3> commits;
        int hit;
    };
    // Both cases press the second button. In the first, button one does not store, so the dialog
    // may end and the hit is 2. In the second, both buttons store, and the false at the end is no
    // way out because there is no third button; the hit of 1 shows that the press did not end the
    // dialog.
    const Case cases[] = {
        {"the first button leaves without storing", {false, true, false}, 2},
        {"both buttons store", {true, true, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser::Queue(Answer::Button(101).SetItem(107, u"Grace").SetItem(109, u"Someone Else"));
        EXPECT_EQ(Run(Step({{u"First Name"}, {u"Full Name"}}, c.commits)),
                  std::vector<int>{int(CShowCustomDialogRuntimeTwo::kTemplate)});
        EXPECT_EQ(runtime->GetLastMessageHit(), c.hit);
        EXPECT_EQ(Value(u"First Name"), first);
    }
}

// The dialog shows a long value cut; left as it was, the field keeps all its text.
TEST_F(CustomDialogTest, AnUnchangedLongValueKeepsAllItsText) {
    // Ten characters over what the dialog shows, so storing the shown text back would lose the
    // last ten.
    const unistring notes(CShowCustomDialogRuntimeBase::kMaxValueLength + 10, u'n');
    SetValue(u"Notes", notes);
    // Item 107, the notes, is left untouched on purpose. The pressed button does store, which the
    // changed last name proves, so the notes survive because they were not edited and not because
    // nothing was written.
    ScriptedUser::Queue(Answer::Button(100).SetItem(109, u"Lovelace"));
    Run(Step({{u"Notes"}, {u"Last Name"}}, {true, false, false}));
    EXPECT_EQ(Value(u"Notes"), notes);
    EXPECT_EQ(Value(u"Last Name"), u"Lovelace");
}

} // namespace
