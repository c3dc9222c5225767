// Scripts open for editing: the checks a commit makes, and the questions
// asked about changed scripts before a script runs or a file closes.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "platkit/XRegistry.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptingManager.h"
#include "ui/dialogs/ScriptingPreferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Quarn::DBError;
using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;

// Scripts are opened in the scripting manager, changed there, and then committed, run past or
// closed, while queued button answers stand in for the user. An edit lives in a model of the
// file's edit session, and the catalog keeps the old name until a commit succeeds, so the tests
// compare the two. The alerts are read from the transcript, from a position noted before the
// action. Answers must be queued before the call that raises the question. The last two tests
// concern the colours of the scripting preferences, as text and in the registry.
constexpr int16_t kBeep = Quarn::ScriptStepID::kShowAllRecords;
constexpr int16_t kEndIf = Quarn::ScriptStepID::kEndIf;

class ScriptingManagerTest : public DocWindowFixture {
protected:
    void TearDown() override {
        // The files leave the manager before the base class takes the program down. The second is
        // null when none was opened or a test has closed it, and is then passed over.
        for (Quarn::OVFileUser* file : {&window->GetFileUser(), second})
            if (file) GetScriptingManager().RemoveFile(*file);
        DocWindowFixture::TearDown();
    }
    // A committed script of one Beep step in the file.
    Quarn::KTSerialKey<9> MakeScript(Quarn::OVFileUser& file, const unistring& name) {
        Quarn::OVScript script(file.GetScriptCatalog());
        EXPECT_FALSE(script.Create(name).IsError());
        // The constant is in fact the id of Show All Records; any step that opens no block would
        // serve.
        script.AddStep(kBeep);
        EXPECT_FALSE(script.Commit().IsError());
        return Quarn::KTSerialKey<9>(script.GetKey());
    }
    // Asked again for a script that is already open, this must give back the model with its
    // unsaved changes, because the tests look at an edit through a second call. A failed open is
    // noted, but the pointer is used all the same.
    ScriptEditModel& Edit(Quarn::OVFileUser& file, const Quarn::KTSerialKey<9>& key) {
        DBError error;
        ScriptEditModel* model = GetScriptingManager().GetEditSession(file).OpenScript(key, error);
        EXPECT_FALSE(error.IsError());
        return *model;
    }
    // Read from the catalog and not from the edit model, so a name that was not committed does not
    // show here.
    unistring StoredName(Quarn::OVFileUser& file, const Quarn::KTSerialKey<9>& key) {
        return file.GetScriptCatalog().GetMemberName(key);
    }
    // The texts of the alerts shown since `from`.
    static std::vector<unistring> AlertsSince(size_t from) {
        // The transcript grows through the whole test, so the caller notes its size before acting
        // and passes that as the start.
        std::vector<unistring> texts;
        const auto& transcript = ScriptedUser::GetTranscript();
        for (size_t i = from; i < transcript.size(); ++i)
            texts.push_back(transcript[i].shown.text);
        return texts;
    }
    Quarn::OVFileUser& OpenSecondFile() {
        // The copy is made once per test. Opening again uses the same path, so what was saved
        // before the file closed can be found in it.
        if (secondPath.empty()) secondPath = CopyOfSample("Second File.ovp12");
        DBError error;
        Quarn::OVWindowModel* opened = mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(secondPath), error,
                                                              {}, {}, false, false, false);
        EXPECT_NE(opened, nullptr) << error.GetError();
        // Null if the window is of another class, so a test that closes it checks the pointer
        // first.
        secondWindow = dynamic_cast<OVDocWindow*>(opened);
        second = &opened->GetFileUser();
        return *second;
    }

    std::string secondPath;
    // Must be set to null when the file is closed, or TearDown would hand a dead file to the
    // manager.
    Quarn::OVFileUser* second{nullptr};
    OVDocWindow* secondWindow{nullptr};
};

TEST_F(ScriptingManagerTest, ACommitChecksTheNameAndTheBlocks) {
    Quarn::OVFileUser& file = window->GetFileUser();
    const Quarn::KTSerialKey<9> key = MakeScript(file, u"Edited");
    struct Case {
        const char* name;
        unistring newName;
        std::vector<int16_t> steps;
        int32_t error;
        const char16_t* alertHolds;
        std::vector<size_t> selection;
    };
    // The name may have 100 characters; one more gives 3951 and an alert that states the limit. An
    // empty name gives 11. In the last case the steps are faulty, not the name, and the selection
    // moves to the End If, which has index 1.
    const Case cases[] = {
        {"a name of 100 characters", unistring(100, u'n'), {kBeep}, 0, nullptr, {}},
        {"a name of 101 characters", unistring(101, u'm'), {kBeep}, 3951, u"100", {}},
        {"an empty name", u"", {kBeep}, 11, nullptr, {}},
        {"an End If outside any If", u"Blocks", {kBeep, kEndIf, kBeep}, 3702, nullptr, {1}},
    };
    // Holds the last name that was accepted. After the first case that is the name of 100
    // characters, and the refused commits that follow must leave it in place.
    unistring stored = StoredName(file, key);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditModel& model = Edit(file, key);
        std::vector<Quarn::OVScript::Step> steps;
        for (int16_t id : c.steps)
            steps.push_back({Quarn::ScriptStep(id), {}, {}});
        model.SetSteps(steps);
        model.SetEditedName(c.newName);
        // Without a change the commit would have nothing to check and the case would prove
        // nothing.
        ASSERT_TRUE(model.IsScriptEditModified());
        const size_t from = ScriptedUser::GetTranscript().size();
        // An answer is queued only where an alert is expected, so none is left over for a later
        // case.
        if (c.error) ScriptedUser::Queue(Answer::Button(1));
        EXPECT_EQ(model.CommitScriptEdits(true).GetError(), c.error);
        if (c.error == 0) stored = c.newName;
        EXPECT_EQ(StoredName(file, key), stored);
        // A refused commit keeps the edit, so the user can correct it instead of starting again.
        EXPECT_EQ(model.IsScriptEditModified(), c.error != 0);
        const std::vector<unistring> alerts = AlertsSince(from);
        EXPECT_EQ(alerts.size(), c.error ? 1u : 0u);
        // The alert is read only if there is one; a wrong count has been reported above without
        // ending the test.
        if (c.alertHolds && !alerts.empty()) {
            EXPECT_NE(alerts[0].find(c.alertHolds), unistring::npos) << alerts[0].ToUTF8();
        }
        if (c.error == 3702) {
            EXPECT_EQ(model.GetSelection(), c.selection);
        }
        // Drops the refused edit, so the next case starts from what is stored and not from this
        // one's name and steps.
        model.RevertScriptEdits(false, true);
    }
}

TEST_F(ScriptingManagerTest, AScriptThatRunsStopsOnlyWhenTheUserAgrees) {
    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::OVScript paused(file.GetScriptCatalog());
    ASSERT_FALSE(paused.Create(u"Waits").IsError());
    // The pause keeps the script on the runtime's stack after CallScript has returned, so the
    // commit meets a script that is still running.
    paused.AddStep(Quarn::ScriptStepID::kPauseResume);
    ASSERT_FALSE(paused.Commit().IsError());
    const Quarn::KTSerialKey<9> key(paused.GetKey());
    ASSERT_FALSE(runtime->CallScript(window, file, key, Quarn::DBData()).IsError());
    ASSERT_TRUE(runtime->IsScriptInRuntimeStack(file, key));

    ScriptEditModel& model = Edit(file, key);
    model.SetEditedName(u"Renamed");
    ScriptedUser::Queue(Answer::Button(2));
    // Error 1 is the user's cancel. The running script and the stored name are both left as they
    // were.
    EXPECT_EQ(model.CommitScriptEdits(true).GetError(), 1);
    EXPECT_TRUE(runtime->IsScriptInRuntimeStack(file, key));
    EXPECT_EQ(StoredName(file, key), u"Waits");

    // The same model is committed a second time, which works because the cancel kept the new name
    // in it.
    ScriptedUser::Queue(Answer::Button(1));
    EXPECT_FALSE(model.CommitScriptEdits(true).IsError());
    EXPECT_FALSE(runtime->IsScriptInRuntimeStack(file, key));
    EXPECT_EQ(StoredName(file, key), u"Renamed");
}

TEST_F(ScriptingManagerTest, BeforeAScriptRunsTheChangedScriptsOfEveryFileAreCountedOnce) {
    Quarn::OVFileUser& first = window->GetFileUser();
    Quarn::OVFileUser& other = OpenSecondFile();
    std::vector<std::pair<Quarn::OVFileUser*, Quarn::KTSerialKey<9>>> scripts;
    for (int i = 0; i < 2; ++i)
        scripts.emplace_back(&first, MakeScript(first, u"First " + unistring::FromNumber(int64_t(i))));
    for (int i = 0; i < 3; ++i)
        scripts.emplace_back(&other, MakeScript(other, u"Other " + unistring::FromNumber(int64_t(i))));
    // Left unedited, so it adds nothing to the count in the alert.
    const Quarn::KTSerialKey<9> runs = MakeScript(first, u"Runs");

    struct Case {
        const char* name;
        int button;
        int32_t result;
        bool renamed;
    };
    // Button 2 stops the call with error 1. Buttons 3 and 1 both let the script run, and only the
    // second of them stores the new names.
    const Case cases[] = {
        {"cancel", 2, 1, false},
        {"discard", 3, 0, false},
        {"save", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& [file, key] : scripts)
            Edit(*file, key).SetEditedName(StoredName(*file, key) + u" edited");
        // Taken afresh in each round, after the edits but before any answer, so these are the
        // stored names without the added word.
        const std::vector<unistring> before = [&] {
            std::vector<unistring> names;
            for (auto& [file, key] : scripts) names.push_back(StoredName(*file, key));
            return names;
        }();
        const size_t from = ScriptedUser::GetTranscript().size();
        ScriptedUser::Queue(Answer::Button(c.button));
        const DBError error = runtime->CallScript(window, first, runs, Quarn::DBData());
        EXPECT_EQ(error.GetError(), c.result);
        const std::vector<unistring> alerts = AlertsSince(from);
        ASSERT_FALSE(alerts.empty());
        // Two scripts of the first file and three of the second make five, in one question. It
        // names the file of the script about to run, though most of the changed scripts are in the
        // other.
        EXPECT_NE(alerts[0].find(u"5 scripts of the file \"" + first.GetFileName() + u"\""), unistring::npos)
            << alerts[0].ToUTF8();
        for (size_t i = 0; i < scripts.size(); ++i) {
            auto& [file, key] = scripts[i];
            EXPECT_EQ(StoredName(*file, key), c.renamed ? unistring(before[i] + u" edited") : before[i]);
            // Only the cancel leaves edits open; discarding and saving both end with nothing
            // changed. Had a script stayed modified, the next run would ask again.
            EXPECT_EQ(Edit(*file, key).IsScriptEditModified(), c.result != 0);
        }
        // After the cancel the edits are still there and are dropped here, so the next round
        // begins like the first.
        if (c.result != 0)
            for (auto& [file, key] : scripts) Edit(*file, key).RevertScriptEdits(false, true);
    }
}

TEST_F(ScriptingManagerTest, ClosingAFileAsksAboutItsChangedScripts) {
    Quarn::OVFileUser& other = OpenSecondFile();
    ASSERT_NE(secondWindow, nullptr);
    const Quarn::KTSerialKey<9> key = MakeScript(other, u"Kept");
    Edit(other, key).SetEditedName(u"Kept and renamed");

    const size_t from = ScriptedUser::GetTranscript().size();
    ScriptedUser::Queue(Answer::Button(2));
    // The cancel is returned by the window, which stays open; the manager still holds the file and
    // its edit.
    EXPECT_EQ(secondWindow->CloseWindow().GetError(), 1);
    ASSERT_EQ(AlertsSince(from).size(), 1u);
    EXPECT_NE(AlertsSince(from)[0].find(u"before the file closes"), unistring::npos);
    EXPECT_TRUE(GetScriptingManager().HoldsFile(other));

    ScriptedUser::Queue(Answer::Button(1));
    EXPECT_FALSE(secondWindow->CloseWindow().IsError());
    // Closing must also end the edit session, as its models belong to a file that is gone.
    EXPECT_EQ(GetScriptingManager().FindEditSession(other), nullptr);
    // The file was closed with its window, so the pointer is dropped before TearDown or the next
    // opening uses it.
    second = nullptr;
    // The renamed script is in the file when it is opened again.
    Quarn::OVFileUser& reopened = OpenSecondFile();
    Quarn::KTSerialKey<9> found;
    // Found by its new name in a catalog read again from the file, so the save reached the file
    // before it closed.
    EXPECT_TRUE(reopened.GetScriptCatalog().GetKeyByName(u"Kept and renamed", found));
}

} // namespace

namespace {

using Color = OVScriptingPreferencesModel::Color;

TEST(ScriptingPreferences, ColoursAreReadFromCSSTextOnly) {
    const struct {
        const char16_t* text;
        bool read;
        Color color;
    } cases[] = {
        {u"rgb(255, 0, 51)", true, {1, 0, 0.2f, 1}},
        {u"  RGBA(0, 255, 0, 0.5) ", true, {0, 1, 0, 0.5f}},
        {u"#336699", true, {0.2f, 0.4f, 0.6f, 1}},
        {u"rgb(256, 0, 0)", false, {}},
        {u"rgb(1, 2)", false, {}},
        {u"rgb(1, 2, 3, 4)", false, {}},
        {u"rgb(1, 2, three)", false, {}},
        {u"#12345", false, {}},
        {u"blue", false, {}},
        {u"", false, {}},
    };
    // The channels are compared as fractions of 255: 51 is 0.2, and 33, 66 and 99 in hex are 0.2,
    // 0.4 and 0.6. The tolerance of 0.002 is just over half a step of 1/255.
    for (const auto& c : cases) {
        SCOPED_TRACE(unistring(c.text).ToUTF8());
        Color color;
        ASSERT_EQ(OVScriptingPreferencesModel::ColorFromCSS(c.text, color), c.read);
        // A refused text has no colour to compare or to write back.
        if (!c.read) continue;
        EXPECT_NEAR(color.red, c.color.red, 0.002f);
        EXPECT_NEAR(color.green, c.color.green, 0.002f);
        EXPECT_NEAR(color.blue, c.color.blue, 0.002f);
        EXPECT_NEAR(color.alpha, c.color.alpha, 0.002f);
        // Written back and read again, it is the same colour.
        Color again;
        ASSERT_TRUE(OVScriptingPreferencesModel::ColorFromCSS(OVScriptingPreferencesModel::ColorToCSS(color), again));
        // One step of a channel is about 0.0039, so a blue that came back a whole step off would
        // fail.
        EXPECT_NEAR(again.blue, color.blue, 0.003f);
        EXPECT_NEAR(again.alpha, color.alpha, 0.003f);
    }
}

// What the registry holds is read over the defaults; a value that is no
// colour keeps its default, and indices past the six do nothing.
TEST_F(AppFixture, ScriptingPreferencesKeepTheirColoursAndFilterInTheRegistry) {
    PlaceSolution();
    StartProgram();
    // Written straight to the registry before Load, as the model itself only takes colours and
    // could not store a text like this.
    ASSERT_TRUE(XGetAppRegistry().Write(u"ScriptingWorkspace", u"kColorPurpose_Comment", u"not a colour"));
    ASSERT_TRUE(XGetAppRegistry().Write(u"ScriptingWorkspace", u"kColorPurpose_TableField", u"rgb(0, 0, 255)"));
    OVScriptingPreferencesModel preferences;
    preferences.Load();
    // The default, a dark green, since the stored text could not be read. The table field next to
    // it shows that one bad entry does not stop the others from loading.
    EXPECT_EQ(preferences.GetColor(OVScriptingPreferencesModel::kComment), (Color{0, 0.6f, 0, 1}));
    EXPECT_EQ(preferences.GetColor(OVScriptingPreferencesModel::kTableField), (Color{0, 0, 1, 1}));
    // The colours have indexes 0 to 5, so 6 is the first outside. Setting it is ignored and
    // reading it gives kNoColor, before and after.
    EXPECT_EQ(preferences.GetColor(6), Quarn::OVStyle::kNoColor);
    preferences.SetColor(6, Color{1, 1, 1, 1});
    EXPECT_EQ(preferences.GetColor(6), Quarn::OVStyle::kNoColor);

    preferences.SetColor(OVScriptingPreferencesModel::kRegularStep, Color{1, 0, 0, 1});
    preferences.SetFunctionsFilter(true);
    preferences.Save();
    // A fresh model, so the values can only have come through the registry and not from the one
    // that saved them.
    OVScriptingPreferencesModel read;
    read.Load();
    EXPECT_EQ(read.GetColor(OVScriptingPreferencesModel::kRegularStep), (Color{1, 0, 0, 1}));
    EXPECT_TRUE(read.GetFunctionsFilter());
    // The switch is stored as a number, and true must be exactly 1 for whatever else reads this
    // entry.
    int32_t filter = 0;
    EXPECT_TRUE(XGetAppRegistry().Read(u"ScriptingWorkspace", u"kCalcDialogFunctionsFilter", filter));
    EXPECT_EQ(filter, 1);
}

} // namespace
