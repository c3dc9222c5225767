/*
 * Tests the alerts that put a question to the user because of an error: which text and template a
 * code leads to, what fills ^1 and ^2, and when Shift or the script's state keeps the question
 * away. It also checks what the pressed button does to the error or to the running script. The
 * fixture builds its resource module from the two alert tables themselves. A test queues the
 * button, calls one of the Show functions and then reads the transcript, so the answer has to be
 * queued before the call. Two suites need no fixture: one reads the built language module, the
 * other cuts formula text by offsets.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBError.h"
#include "dbcore/DBErrorDetails.h"
#include "headless/HostState.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/COVAlertDialog.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "win/WinUser.h"

#include <cstdlib>
#include <set>

namespace {

using Quarn::unistring;
using C = CodeAlertRoad;

// Every text names its own address, so the transcript shows which one was
// chosen and what went into ^1 and ^2.
std::string TextFor(int group, int id) {
    // TextFor(329, 80) gives "(329,80) [^1] [^2]". The brackets keep an empty parameter visible as
    // [].
    return "(" + std::to_string(group) + "," + std::to_string(id) + ") [^1] [^2]";
}
// This is the text of TextFor after the placeholders are replaced, so the two formats have to
// change together. Passing "^1" and "^2" themselves gives back the raw text, which the find alert
// test relies on.
unistring Expected(int group, int id, const std::string& p1, const std::string& p2) {
    return unistring::FromUTF8("(" + std::to_string(group) + "," + std::to_string(id) + ") [" + p1 + "] [" +
                               p2 + "]");
}

// The script runtime, the alert parameters and the focus item live outside the fixture and outlast
// a single test, so both SetUp and TearDown put back the ones a test could leave behind.
class QuestionAlert : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        // Tests start without a script; those that need one install a ScriptRuntime of their own.
        SetScriptRuntime(nullptr);
        // Sets drop repeats: code 8200 stands in both tables with text (129,112) and template
        // 6004, yet the module gets one entry of each. The five texts listed here are the ones the
        // tests expect from the alert functions whatever the tables hold.
        std::set<std::pair<int, int>> texts{{329, 80}, {329, 73}, {329, 74}, {329, 635}, {329, 636}};
        // The find alert and the script step alert are shown by their own functions, so their
        // templates are named here and do not depend on a table entry.
        std::set<int> templates{CFindAlertDialog::kTemplate, 2514};
        for (const CodeAlertEntry& entry : GetCodeAlertTable()) {
            // A textId of 0 means that the entry has no text resource; only its template is added
            // then. The formula table below has no such entries, so it is copied without this
            // check.
            if (entry.textId != 0) texts.insert({entry.group, entry.textId});
            templates.insert(entry.templateId);
        }
        for (const CalcAlertEntry& entry : GetCalcAlertTable()) {
            texts.insert({entry.group, entry.textId});
            templates.insert(entry.templateId);
        }
        std::vector<Quarn::ResourceModule::Entry> entries;
        for (auto [group, id] : texts)
            entries.push_back(DialogTest::Text(group, id, TextFor(group, id)));
        // Code 3212 puts this text into ^2. It has no placeholders, so the test can look for
        // exactly these words.
        entries.push_back(DialogTest::Text(329, 424, "its own words"));
        // No table names 7001; the test with attached counts passes the id along with the error,
        // and the count goes into ^1.
        entries.push_back(DialogTest::Text(329, 7001, "Delete ^1 records?"));
        // The templates are all made alike, so a test may answer with buttons 1 to 3 whichever
        // template the code picks.
        for (int id : templates)
            entries.push_back(DialogTest::Template(id, DialogTest::AlertTemplate("", 3)));
        UseModule(entries);
    }
    // A test's ScriptRuntime is a local of its body and is gone by the time this runs, so the
    // global pointer to it is cleared before anything else is torn down.
    void TearDown() override {
        SetScriptRuntime(nullptr);
        COVAlert::SetFocusItem(0, 0);
        DialogTest::Fixture::TearDown();
    }
    // Counts what was shown since the last Reset. A test that loops without a Reset has to compare
    // against an earlier count or expect the sum.
    static size_t ShownCount() { return Testing::ScriptedUser::GetTranscript().size(); }
};

TEST_F(QuestionAlert, TheTablesAreInOrderAndHoldTheNumbersOfEachList) {
    // Strictly rising codes rule out duplicates as well as disorder: two entries for 3301 would
    // fail just as 3302 before 3301 would. The loop starts at 1 because each entry is compared
    // with the one before it.
    for (size_t i = 1; i < GetCodeAlertTable().size(); ++i)
        EXPECT_LT(GetCodeAlertTable()[i - 1].code, GetCodeAlertTable()[i].code);
    for (size_t i = 1; i < GetCalcAlertTable().size(); ++i)
        EXPECT_LT(GetCalcAlertTable()[i - 1].code, GetCalcAlertTable()[i].code);
    // A sample of entries written out by hand, so that a slip in the table shows up; the order
    // check alone would not notice a wrong text or template.
    struct Row {
        int32_t code;
        int group;
        int textId;
        int templateId;
        int kind;
    };
    for (const Row& row :
         {Row{307, 129, 116, 1011, 2}, Row{3301, 329, 612, 1011, 2}, Row{3298, 329, 620, 1012, 2},
          Row{1633, 329, 88, 2514, 2}, Row{3754, 329, 594, 2600, 2}, Row{8200, 129, 112, 6004, 2},
          Row{3356, 129, 47, 10003, 1}, Row{3456, 329, 607, 10003, 1}, Row{4804, 329, 69, 10003, 2},
          Row{4551, 329, 831, 10005, 0}, Row{4552, 329, 832, 10005, 0}, Row{4695, 329, 558, 10005, 2},
          Row{3429, 329, 615, 10006, 2}, Row{3554, 329, 666, 10008, 2}, Row{4805, 329, 3116, 10009, 2},
          Row{3439, 329, 43, 10010, 2}, Row{738, 129, 115, 24116, 2}, Row{809, 329, 76, 6002, 2},
          Row{3436, 329, 623, 10010, 2}}) {
        SCOPED_TRACE(row.code);
        const CodeAlertEntry* entry = FindCodeAlert(row.code);
        // Stops the test before the null entry is read in the lines below.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->group, row.group);
        EXPECT_EQ(entry->textId, row.textId);
        EXPECT_EQ(entry->templateId, row.templateId);
        EXPECT_EQ(entry->kind, row.kind);
    }
    struct CalcRow {
        int32_t code;
        int group;
        int textId;
        int templateId;
    };
    // 8200 is looked up in both tables and has to lead to the same text and template in each.
    for (const CalcRow& row :
         {CalcRow{7, 129, 971, 2512}, CalcRow{3053, 129, 113, 2512}, CalcRow{1225, 329, 673, 2512},
          CalcRow{3214, 329, 395, 6002}, CalcRow{3208, 329, 404, 6005}, CalcRow{8200, 129, 112, 6004},
          CalcRow{3212, 329, 423, 6006}, CalcRow{8207, 329, 419, 2512}}) {
        SCOPED_TRACE(row.code);
        const CalcAlertEntry* entry = FindCalcAlert(row.code);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->group, row.group);
        EXPECT_EQ(entry->textId, row.textId);
        EXPECT_EQ(entry->templateId, row.templateId);
    }
    // A code without an entry gives null. Later tests rest on these two: 3401 asks nothing, and
    // 3213 leaves a formula error as it was.
    EXPECT_EQ(FindCodeAlert(3401), nullptr);
    EXPECT_EQ(FindCalcAlert(3213), nullptr);
}

// The program's own texts: every question has words and every template its
// buttons, in the language module the build made.
TEST(QuestionAlertTexts, EveryQuestionHasItsTextAndTemplateInTheEnglishModule) {
    // The runner has to set this variable to the folder that contains English/OVRsrc.DLL. The
    // assertion comes before the string is built, since a std::string cannot be made from a null
    // pointer.
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::shared_ptr<const Quarn::ResourceModule> module;
    // Load fills module and reports 0 on success. Everything below reads through module, so a
    // failed load ends the test here.
    ASSERT_EQ(Quarn::ResourceModule::Load(
                  Quarn::UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"), module)
                  .GetError(),
              0);
    // A template counts only if it is found, can be decoded and has at least one item; one that
    // decodes to an empty dialog would leave the user without a button. Templates are looked up
    // under group 0.
    auto hasTemplate = [&](int id) {
        Quarn::DialogTemplate t;
        const std::string* data = module->Find(Quarn::ResourceModule::Kind::kTemplate, 0, id);
        return data && Quarn::DialogTemplate::Decode(*data, t) && !t.items.empty();
    };
    for (const CodeAlertEntry& entry : GetCodeAlertTable()) {
        SCOPED_TRACE(entry.code);
        if (entry.textId != 0) {
            EXPECT_FALSE(module->GetString(entry.group, entry.textId).empty());
        }
        EXPECT_TRUE(hasTemplate(entry.templateId));
    }
    for (const CalcAlertEntry& entry : GetCalcAlertTable()) {
        SCOPED_TRACE(entry.code);
        EXPECT_FALSE(module->GetString(entry.group, entry.textId).empty());
        EXPECT_TRUE(hasTemplate(entry.templateId));
    }
    // These ids are chosen in code and not through the tables, so the loops above would not notice
    // if one were missing: 73 and 74 for script steps, 80 after a detail, 424 for code 3212, 635
    // and 636 for finds.
    for (int id : {73, 74, 80, 424, 635, 636})
        EXPECT_FALSE(module->GetString(329, id).empty()) << id;
    EXPECT_TRUE(hasTemplate(CFindAlertDialog::kTemplate));
}

// Every question of the table, asked with the caller's ^1 and ^2 set and no
// details attached: its template and its words, and the button comes back.
TEST_F(QuestionAlert, EveryCodeAsksItsOwnQuestion) {
    for (const CodeAlertEntry& entry : GetCodeAlertTable()) {
        SCOPED_TRACE(entry.code);
        // Empties the transcript, so that the count of 1 below holds for each code on its own.
        Testing::ScriptedUser::Reset();
        // Set anew for every code, because asking a question uses the parameters up; the last
        // check of the loop sees ^1 empty again.
        SetAlertParams(u"P1", u"P2");
        Testing::ScriptedUser::Queue(Testing::Answer::Button(3));
        EXPECT_EQ(ShowCodeAlert(Quarn::DBError(entry.code)), 3);
        ASSERT_EQ(ShownCount(), 1u);
        EXPECT_EQ(LastShown().shown.id, entry.templateId);
        unistring expected;
        // The error carries nothing but its code, so each road has to fall back on what it does
        // without details. That fallback is what the expected text spells out.
        switch (entry.road) {
        case C::kCallerMessage:
        case C::kScriptMessage:
        case C::kDeleteCounts: // without counts: the caller's message
            expected = u"P1";
            break;
        // These roads fill ^1 and ^2 from the error and not from the caller. With nothing attached
        // both stay empty, and P1 and P2 must not show through: "(group,id) [] []".
        case C::kFileName:
        case C::kErrorText:
            expected = Expected(entry.group, entry.textId, "", "");
            break;
        case C::kFileAndFileError:
            expected = Expected(entry.group, entry.textId, "", "");
            break;
        // Text 80 follows after two carriage returns with its own ^1 and ^2 unreplaced, because
        // there is no detail to put into them.
        case C::kWithDetail:
            expected = Expected(entry.group, entry.textId, "P1", "P2") + u"\r\r" +
                       unistring::FromUTF8(TextFor(329, 80));
            break;
        default:
            expected = Expected(entry.group, entry.textId, "P1", "P2");
        }
        EXPECT_EQ(LastShown().shown.text.ToUTF8(), expected.ToUTF8());
        EXPECT_TRUE(COVAlert::GetParam(0).empty());
    }
}

// The counterpart of the test above: here the errors do carry details, and these take precedence
// over the caller's parameters and, for the counts, over the table's text.
TEST_F(QuestionAlert, CodesWorkedOutFromWhatTheErrorCarries) {
    Quarn::DBError unreadable(825);
    unreadable.AttachFileName(u"Sales.ovp12");
    // The file name becomes ^1 and the words of the attached file error become ^2, giving
    // "(329,37) [Sales.ovp12] [no such file]".
    Quarn::DBFileError::Attach(unreadable, 20405, u"no such file");
    Quarn::DBError exists(3435);
    exists.AttachFileName(u"Copy.ovp12");
    Quarn::DBError counted(3250);
    // Names the text to use and the number for its ^1: 7001 with 12 reads "Delete 12 records?".
    counted.AttachCounts(7001, 12);
    Quarn::DBError reported(3302);
    reported.AttachDetail(new Quarn::ErrorString(u"disk quota"));
    struct Case {
        Quarn::DBError error;
        int templateId;
        unistring text;
    };
    // The errors are copied into the array, so the attached details have to survive a copy for
    // these rows to pass.
    const Case cases[] = {
        {unreadable, 10005, Expected(329, 37, "Sales.ovp12", "no such file")},
        {exists, 10006, Expected(329, 622, "Copy.ovp12", "")},
        {counted, 2600, u"Delete 12 records?"},
        {reported, 1019, Expected(329, 62, "disk quota", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.GetError());
        // P1 and P2 are there to be ignored. None of the expected texts contains them, so a
        // parameter taken from the caller by mistake would show.
        SetAlertParams(u"P1", u"P2");
        // No answer is queued, so the scripted user presses the default button, which is 1.
        EXPECT_EQ(ShowCodeAlert(c.error), 1);
        EXPECT_EQ(LastShown().shown.id, c.templateId);
        EXPECT_EQ(LastShown().shown.text.ToUTF8(), c.text.ToUTF8());
    }
}

TEST_F(QuestionAlert, ShiftSilencesOnlyItsRangeAndASilencedQuestionLeavesNothingBehind) {
    // The key stays down for the whole first part, including the question about 3302, which has to
    // be asked all the same.
    Testing::KeyState::SetDown(VK_SHIFT, true);
    for (int32_t code : {3201, 3213, 3301, 8200}) {
        // A silenced question has to clear the parameters too, or the next alert with a ^1 would
        // show "left over".
        SetAlertParams(u"left over");
        EXPECT_TRUE(IsAlertSuppressedByShift(Quarn::DBError(code)));
        // Silenced means answered with button 1, without any entry in the transcript.
        EXPECT_EQ(ShowCodeAlert(Quarn::DBError(code)), 1) << code;
        EXPECT_EQ(ShownCount(), 0u) << code;
        EXPECT_TRUE(COVAlert::GetParam(0).empty());
    }
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    // The neighbour of 3301, which is silenced: 3302 is outside the range, so button 2 is really
    // pressed and comes back.
    EXPECT_FALSE(IsAlertSuppressedByShift(Quarn::DBError(3302)));
    EXPECT_EQ(ShowCodeAlert(Quarn::DBError(3302)), 2);
    EXPECT_EQ(ShownCount(), 1u);
    Testing::KeyState::SetDown(VK_SHIFT, false);
    EXPECT_FALSE(IsAlertSuppressedByShift(Quarn::DBError(3201)));
    // No code, or a code without a question: nothing is asked.
    EXPECT_EQ(ShowCodeAlert(Quarn::DBError()), 1);
    // The transcript is not reset in this test, so the count below is still the single question
    // about 3302.
    EXPECT_EQ(ShowCodeAlert(Quarn::DBError(3401)), 1);
    EXPECT_EQ(ShownCount(), 1u);
}

TEST_F(QuestionAlert, CancelTellsARunningScriptOnlyBelow3400) {
    ScriptRuntime runtime(nullptr);
    SetScriptRuntime(&runtime);
    struct Case {
        int32_t code;
        int button;
        int32_t lastError;
    };
    // Only 3305 with button 2 sets the last error to 1. Button 1 leaves it at 0, and 3413 and 4552
    // leave it at 0 even when cancelled.
    for (const Case& c : {Case{3305, 2, 1}, Case{3305, 1, 0}, Case{3413, 2, 0}, Case{4552, 2, 0}}) {
        SCOPED_TRACE(c.code);
        runtime.SetLastError(0);
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button));
        EXPECT_EQ(ShowCodeAlert(Quarn::DBError(c.code)), c.button);
        EXPECT_EQ(runtime.GetLastError(), c.lastError);
    }
    // The script's own message clears the last error before it is asked.
    runtime.SetLastError(5);
    // With no answer queued button 1 is pressed, which by the first cases does not touch the last
    // error. The 5 can therefore only have become 0 through the clearing before the question.
    SetAlertParams(u"Go on?");
    ShowCodeAlert(Quarn::DBError(3308));
    EXPECT_EQ(LastShown().shown.text, u"Go on?");
    EXPECT_EQ(runtime.GetLastError(), 0);
}

TEST_F(QuestionAlert, AQuestionThatTakesTheFocusToCancelLeavesTheNextAlertsFocusAlone) {
    // The focus item is static in COVAlert. The question about 809 has to put back the pair set
    // here before it returns, or the next alert would open with the wrong focus.
    COVAlert::SetFocusItem(1, 1);
    EXPECT_EQ(ShowCodeAlert(Quarn::DBError(809)), 1);
    EXPECT_EQ(COVAlert::GetFocusFlag(), 1);
    EXPECT_EQ(COVAlert::GetFocusItem(), 1);
}

// The error goes in by reference and the answer is written back into it: button 2 turns it into 1,
// buttons 1 and 3 clear it to 0.
TEST_F(QuestionAlert, AFormulaErrorIsExplainedAndTheAnswerDecidesTheError) {
    struct Case {
        int32_t code;
        bool shift;
        bool force;
        int button;
        int templateId; // 0: nothing shown
        int32_t after;
    };
    // Shift clears 3206 and 8200 to 0 without asking, but not 1207. With force, 3206 is asked
    // despite Shift, and button 2 makes it 1. 3213 has no entry, so nothing is shown and the code
    // stays 3213.
    const Case cases[] = {
        {1207, false, false, 1, 2512, 0}, {1207, false, false, 2, 2512, 1}, {3206, true, false, 0, 0, 0},
        {3206, true, true, 2, 6002, 1},   {8200, true, false, 0, 0, 0},     {1207, true, false, 3, 2512, 0},
        {3213, false, false, 0, 0, 3213},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << (c.shift ? " shift" : "") << (c.force ? " force" : ""));
        Testing::ScriptedUser::Reset();
        Testing::KeyState::SetDown(VK_SHIFT, c.shift);
        if (c.templateId) Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button));
        Quarn::DBError error(c.code);
        ShowCalcErrorAlert(error, u"Left ( Name", u"two", c.force);
        EXPECT_EQ(error.GetError(), c.after);
        if (!c.templateId) {
            EXPECT_EQ(ShownCount(), 0u);
            continue;
        }
        ASSERT_EQ(ShownCount(), 1u);
        EXPECT_EQ(LastShown().shown.id, c.templateId);
        // A row with a template needs a code from the formula table, since the expected text is
        // built from that entry.
        const CalcAlertEntry* entry = FindCalcAlert(c.code);
        EXPECT_EQ(LastShown().shown.text, Expected(entry->group, entry->textId, "Left ( Name", "two"));
    }
    Testing::KeyState::SetDown(VK_SHIFT, false);
    // 3212 brings its own second text.
    Quarn::DBError error(3212);
    // The second text passed in is dropped, and (329,424) takes its place in ^2.
    ShowCalcErrorAlert(error, u"Key", u"unused", false);
    EXPECT_EQ(LastShown().shown.id, 6006);
    EXPECT_EQ(LastShown().shown.text, Expected(329, 423, "Key", "its own words"));
}

// A formula alert names the part its span covers; a span that only marks a
// place names the line up to it; a span past the text is kept within it.
TEST(CalcFaultText, NamesThePartOfTheFormulaAtFault) {
    // Begin is included and end is not. In "Upper ( Cty )" the C is at 8 and the blank after the y
    // at 11, so 8 to 11 names "Cty". With 13 to 13 the line begins after the \r at 3, and its
    // trailing blanks are cut: "2 + 3 *". An end of 40 is brought back to the length of 11.
    struct Case {
        int32_t begin, end;
        const char16_t* formula;
        const char16_t* named;
    } cases[] = {
        {8, 11, u"Upper ( Cty )", u"Cty"},
        {0, 13, u"Left ( City )", u"Left ( City )"},
        {16, 16, u"Upper ( City ) &", u"Upper ( City ) &"},
        {13, 13, u"1 +\r2 + 3 *  ", u"2 + 3 *"},
        {0, 0, u"", u""},
        {5, 40, u"Left ( City", u"( City"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcFaultText(Quarn::DBScanError::Make(1204, c.begin, c.end), c.formula), unistring(c.named))
            << unistring(c.formula).ToUTF8();
    EXPECT_EQ(CalcFaultText(Quarn::DBError(1222), u"Total"), u"Total") << "no span: the text as given";
}

TEST_F(QuestionAlert, AFailedScriptStepIsToldOnlyWhereTheUserMayStopTheScript) {
    ScriptRuntime runtime(nullptr);
    SetScriptRuntime(&runtime);
    // The step name becomes ^1 of the alert; ^2 stays empty.
    runtime.SetStepName(u"Perform Find");
    struct Case {
        int32_t code;
        int32_t step;
        bool running;
        bool allowAbort;
        bool capture;
        int textId; // 0: nothing shown
    };
    // 202 is told at step 155 but not at step 1, so the step counts as well as the code. The last
    // three rows repeat code 1, which is otherwise told with text 73, and change one condition
    // each: no script running, no abort allowed, errors captured by the script.
    const Case cases[] = {
        {301, 1, true, true, false, 74}, {600, 1, true, true, false, 74},   {2015, 1, true, true, false, 74},
        {1, 1, true, true, false, 73},   {202, 155, true, true, false, 73}, {202, 1, true, true, false, 0},
        {509, 1, true, true, false, 0},  {1, 1, false, true, false, 0},     {1, 1, true, false, false, 0},
        {1, 1, true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " step " << c.step);
        Testing::ScriptedUser::Reset();
        runtime.SetRunning(c.running);
        runtime.SetAllowAbort(c.allowAbort);
        runtime.SetCaptureErrors(c.capture);
        runtime.SetCurrentStep(c.step, 0);
        if (c.textId) Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
        ShowScriptStepErrorAlert(Quarn::DBError(c.code));
        if (!c.textId) {
            EXPECT_EQ(ShownCount(), 0u);
            continue;
        }
        EXPECT_EQ(LastShown().shown.id, 2514);
        EXPECT_EQ(LastShown().shown.text, Expected(329, c.textId, "Perform Find", ""));
        EXPECT_TRUE(runtime.IsRunning()); // Continue
    }
    // Sets the state again, because the last row left error capture on and the alert would not
    // appear. Button 2 then stops the script, where button 1 above let it go on.
    runtime.SetRunning(true);
    runtime.SetAllowAbort(true);
    runtime.SetCaptureErrors(false);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    ShowScriptStepErrorAlert(Quarn::DBError(1));
    EXPECT_FALSE(runtime.IsRunning());
}

TEST_F(QuestionAlert, AFailedFindOffersWhatTheSituationAllows) {
    ScriptRuntime runtime(nullptr);
    SetScriptRuntime(&runtime);
    struct Case {
        bool inScript;
        bool allowAbort;
        bool secondShown;
        bool thirdShown;
    };
    // The third button is there only while a script runs. The second is missing in one case only:
    // a script that the user may not abort.
    for (const Case& c : {Case{false, true, true, false}, Case{false, false, true, false},
                          Case{true, true, true, true}, Case{true, false, false, true}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.inScript ? "script" : "user") << (c.allowAbort ? "" : " no abort"));
        runtime.SetRunning(c.inScript);
        runtime.SetCurrentStep(c.inScript ? 155 : 0, 0);
        runtime.SetAllowAbort(c.allowAbort);
        CFindAlertDialog dialog;
        ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
        // The dialog is created without its modal loop, so the message that sets up its buttons is
        // sent by hand before their visibility is read.
        dialog.SendMessage(WM_INITDIALOG, 0, 0);
        EXPECT_EQ(::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, 2)) != FALSE, c.secondShown);
        EXPECT_EQ(::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, 3)) != FALSE, c.thirdShown);
        dialog.DestroyWindow();
    }
    struct Answer {
        int32_t code;
        int button;
        unistring text;
        int32_t after;
    };
    // The last row above left abort switched off, which hides the second button; the answers below
    // press all three.
    runtime.SetRunning(true);
    runtime.SetAllowAbort(true);
    // Button 1 turns the error into 16, button 2 into 1, and button 3 leaves the code as it was.
    // 401 has text 635, while 500 and 508 share 636. No parameters are set, so the placeholders
    // stay visible.
    for (const Answer& a : {Answer{401, 1, Expected(329, 635, "^1", "^2"), 16},
                            Answer{401, 2, Expected(329, 635, "^1", "^2"), 1},
                            Answer{401, 3, Expected(329, 635, "^1", "^2"), 401},
                            Answer{500, 1, Expected(329, 636, "^1", "^2"), 16},
                            Answer{508, 3, Expected(329, 636, "^1", "^2"), 508}}) {
        SCOPED_TRACE(testing::Message() << a.code << " button " << a.button);
        Testing::ScriptedUser::Queue(Testing::Answer::Button(a.button));
        Quarn::DBError error(a.code);
        ShowFindErrorAlert(error);
        EXPECT_EQ(error.GetError(), a.after);
        EXPECT_EQ(LastShown().shown.id, CFindAlertDialog::kTemplate);
        EXPECT_EQ(LastShown().shown.text, a.text);
    }
    // A button that is not there cannot be pressed: the default button is.
    runtime.SetAllowAbort(false);
    // Button 2 is hidden in a script without abort, so the press falls to button 1 and the error
    // becomes 16 instead of 1.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    Quarn::DBError unstoppable(401);
    ShowFindErrorAlert(unstoppable);
    EXPECT_EQ(unstoppable.GetError(), 16);
    // Other codes ask nothing.
    const size_t shown = ShownCount();
    // 509 follows directly after 508, which is still asked about.
    Quarn::DBError other(509);
    ShowFindErrorAlert(other);
    EXPECT_EQ(ShownCount(), shown);
    EXPECT_EQ(other.GetError(), 509);
}

} // namespace
