/*
 * Checks which alert, if any, ShowErrorAlert displays for an error and what it returns, against
 * both the error table and expectations written out by hand. The fixture swaps the current
 * resource module for one whose texts spell out their own group and number, so the transcript of
 * the scripted user reveals the text chosen, its parameters and the template. Alert parameters,
 * the script runtime and the resource module are global, so they are set before a report, cleared
 * in SetUp and undone in TearDown where they would outlast the test. The last test needs none of
 * this and maps file system error numbers to engine error codes.
 */
#include "app/AppServices.h"
#include "basekit/ResourceModule.h"
#include "dbcore/DBError.h"
#include "dbcore/DBErrorDetails.h"
#include "entry/EntryServices.h"
#include "scripting/ScriptRuntime.h"
#include "testing/Testing.h"
#include "ui/dialogs/AppUIState.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/ErrorReporting.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Quarn::unistring;
using R = ErrorAlertRoad;

// Every text names its own address, so the transcript shows which one was
// chosen and what went into ^1 and ^2.
unistring TextFor(int group, int id) {
    return u"(" + unistring::FromNumber(group) + u"," + unistring::FromNumber(id) + u") [^1] [^2]";
}
// Builds what TextFor yields once both parameters are filled in: Expected(329, 15, u"Mine", u"")
// gives "(329,15) [Mine] []". The two functions must keep the same layout, or the comparisons of
// alert texts fail.
unistring Expected(int group, int id, const unistring& p1, const unistring& p2) {
    return u"(" + unistring::FromNumber(group) + u"," + unistring::FromNumber(id) + u") [" + p1 + u"] [" +
           p2 + u"]";
}

std::string Utf8(const unistring& text) {
    return text.ToUTF8();
}

class ErrorAlert : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        ResetAppUIState();
        SetScriptRuntime(nullptr);
        COVAlert::ClearParams();
        std::vector<Quarn::ResourceModule::Entry> entries;
        // Adds a text unless the same group and number is already there, because table rows can
        // share a text and the list further down may repeat one of theirs.
        auto addText = [&](int group, int id) {
            for (const auto& e : entries) {
                if (e.kind == Quarn::ResourceModule::Kind::kString && e.group == uint32_t(group) &&
                    e.number == uint32_t(id))
                    return;
            }
            entries.push_back({Quarn::ResourceModule::Kind::kString,
                               uint32_t(group),
                               uint32_t(id),
                               {},
                               Utf8(TextFor(group, id))});
        };
        for (const ErrorAlertEntry& entry : GetErrorAlertTable()) {
            // Group 0 marks a row without a text of its own, as for codes 709 and 4200, so there
            // is nothing to add.
            if (entry.group != 0) addText(entry.group, entry.textId);
        }
        // Texts the tests can meet without relying on a table row to name them: 956 of group 129
        // is for a code that has no row, 370 of group 329 takes the place of a missing name, and
        // 563 is chosen when code 6 carries an extended error.
        for (auto [group, id] : {std::pair{129, 956},
                                 {329, 563},
                                 {329, 7},
                                 {329, 8},
                                 {329, 549},
                                 {329, 550},
                                 {329, 551},
                                 {329, 552},
                                 {329, 370},
                                 {329, 989}})
            addText(group, id);
        // Every template shows its message through ^1 alone and has buttons 1 to 3, so the
        // transcript holds the bare text and a test can press any of the three whichever template
        // is picked.
        for (int templateId : {10000, 10001, 10002, 8309, 2512, 1067}) {
            Quarn::DialogTemplate dialog;
            dialog.width = 360;
            dialog.height = 120;
            dialog.items = {{100, Quarn::DialogItemKind::kStatic, 0, true, true, "^1"},
                            {1, Quarn::DialogItemKind::kDefaultButton, 0, true, true, "OK"},
                            {2, Quarn::DialogItemKind::kButton, 0, true, true, "Cancel"},
                            {3, Quarn::DialogItemKind::kButton, 0, true, true, "Other"}};
            entries.push_back(
                {Quarn::ResourceModule::Kind::kTemplate, 0, uint32_t(templateId), {}, dialog.Encode()});
        }
        // The old module has to be fetched before the new one replaces it, since TearDown puts it
        // back.
        mPrevious = Quarn::ResourceModule::GetCurrent();
        Quarn::ResourceModule::SetCurrent(
            Quarn::ResourceModule::FromBytes(Quarn::ResourceModule::Encode(entries)));
    }
    void TearDown() override {
        // Script tests register a runtime that lives on their own stack, so the pointer must be
        // dropped here before another test can use it.
        SetScriptRuntime(nullptr);
        SetDialogHost(nullptr);
        Quarn::ResourceModule::SetCurrent(mPrevious);
        // An answer still pending means that an alert the test counted on never came up.
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    }

    /// The alerts shown by one report: (template, text).
    static std::vector<std::pair<int, unistring>> Shown() {
        // Collects everything since the last Reset of the scripted user, in order, and passes over
        // entries that are not alerts. Loops that expect a single alert therefore reset before
        // each report.
        std::vector<std::pair<int, unistring>> shown;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript()) {
            if (entry.shown.kind == Testing::ShownKind::kAlert)
                shown.emplace_back(entry.shown.id, entry.shown.text);
        }
        return shown;
    }

    // Shares ownership of the replaced module, so it stays alive until TearDown restores it.
    std::shared_ptr<const Quarn::ResourceModule> mPrevious;
};

// Every code of the table, reported with the caller's ^1 and ^2 set and no
// details attached. The codes worked out from details have their own test.
TEST_F(ErrorAlert, EveryCodeOfTheTableShowsItsTextAndTemplate) {
    for (const ErrorAlertEntry& entry : GetErrorAlertTable()) {
        if (entry.road == R::kSpecial) continue;
        SCOPED_TRACE(entry.code);
        Testing::ScriptedUser::Reset();
        // Set anew for each code, because a report uses the parameters up: after a silent one the
        // first parameter is expected to be empty.
        SetAlertParams(u"P1", u"P2");
        const bool engineHandles = ShowErrorAlert(Quarn::DBError(entry.code));
        EXPECT_TRUE(engineHandles); // no script runs
        const auto shown = Shown();
        if (entry.road == R::kSilent || entry.road == R::kSilentToField) {
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(COVAlert::GetParam(0).empty()); // nothing left for the next alert
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, entry.templateId);
        unistring expected;
        // The road decides where the parameters come from. A caller's message is P1 itself, with
        // no table text around it. Counts ignore both of the caller's values here. The four roads
        // that take ^1 from the error's details find none attached and show "?", while P2 still
        // comes through. For code 2, whose text is 971 of group 129, the default road would give
        // "(129,971) [P1] [P2]".
        switch (entry.road) {
        case R::kCallerMessage:
            expected = u"P1";
            break;
        case R::kCounts:
            expected = Expected(entry.group, entry.textId, u"", u"");
            break;
        case R::kFileName:
        case R::kErrorText:
        case R::kConflictNames:
        case R::kFieldName:
            expected = Expected(entry.group, entry.textId, u"?", u"P2");
            break;
        default:
            expected = Expected(entry.group, entry.textId, u"P1", u"P2");
            break;
        }
        EXPECT_EQ(Utf8(shown[0].second), Utf8(expected));
    }
}

// The table's numbers themselves, a few from each list of codes.
struct TableRow {
    int32_t code;
    int group;
    int textId;
    int templateId;
    int kind;
};
// Read the first row as: code 2 shows text 971 of group 129 in template 10000, with kind 0. The
// rows for 709 and 4200 have group and text 0 but still name a template.
constexpr TableRow kTableRows[] = {
    {2, 129, 971, 10000, 0},    {20407, 129, 981, 10000, 0}, {9142, 129, 1406, 10000, 0},
    {17, 329, 45, 10000, 0},    {2001, 329, 566, 10000, 0},  {20602, 329, 640, 10000, 0},
    {711, 129, 1203, 10000, 1}, {2034, 129, 49, 10000, 1},   {201, 329, 580, 10000, 1},
    {8209, 329, 416, 10000, 1}, {900, 329, 1783, 10000, 2},  {4657, 329, 1800, 10000, 2},
    {3004, 329, 671, 10001, 0}, {8499, 329, 1181, 10001, 0}, {2040, 129, 110, 10001, 1},
    {718, 329, 22, 10002, 0},   {3752, 329, 49, 10002, 0},   {3412, 329, 52, 10002, 1},
    {205, 129, 1192, 10000, 2}, {2036, 129, 965, 10002, 1},  {3401, 329, 57, 10001, 1},
    {8208, 329, 399, 2512, 0},  {709, 0, 0, 1067, 0},        {4200, 0, 0, 10001, 1},
};

TEST_F(ErrorAlert, TableHoldsTheNumbersOfEachList) {
    for (const TableRow& row : kTableRows) {
        SCOPED_TRACE(row.code);
        const ErrorAlertEntry* entry = FindErrorAlert(row.code);
        // Stops the test here when a code has no entry, as the lines below read through the
        // pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->group, row.group);
        EXPECT_EQ(entry->textId, row.textId);
        EXPECT_EQ(entry->templateId, row.templateId);
        EXPECT_EQ(entry->kind, row.kind);
    }
    // Silent codes have entries too, on either of the two silent roads. A null result is kept for
    // a code that is not in the table, such as 99999.
    for (int32_t silent : {1, 3, 401, 729, 1224, 8002, 20610, 505})
        EXPECT_FALSE(FindErrorAlert(silent)->road != R::kSilent &&
                     FindErrorAlert(silent)->road != R::kSilentToField);
    EXPECT_EQ(FindErrorAlert(99999), nullptr);
}

struct DetailCase {
    const char* name;
    int32_t code;
    // Puts the details on the error before it is reported; null leaves the error bare.
    std::function<void(Quarn::DBError&)> attach;
    int templateId; // 0: nothing is shown
    unistring text;
    // Defaults to empty, so most cases can leave it out and still clear whatever the caller's ^1
    // held before.
    unistring p1 = {}; // the caller's ^1
};

// Works on its own copy and returns it, which lets the 802 case compute its expected message
// inside the table.
Quarn::DBError WithFile(Quarn::DBError error) {
    error.AttachFileName(u"Contacts");
    return error;
}

TEST_F(ErrorAlert, CodesWorkedOutFromTheirDetails) {
    // These helpers return functions that run only later, in the loop, so they capture their
    // arguments by value. Each run attaches a newly created detail object.
    auto lock = [](const unistring& names, uint8_t flag, uint32_t state) {
        return [=](Quarn::DBError& e) { e.AttachDetail(new Quarn::DBLockError(names, flag, state)); };
    };
    auto file = [](Quarn::DBError& e) { e.AttachFileName(u"Contacts"); };
    auto text = [](const unistring& t) {
        return [=](Quarn::DBError& e) { e.AttachDetail(new Quarn::ErrorString(t)); };
    };
    // The two lengths lie on either side of the switch for code 1408: 149 characters use template
    // 10000, 150 use 10002.
    const unistring long150(150, u'x');
    const unistring long149(149, u'x');
    // One code can lead to several alerts. Code 301 without a lock detail shows text 8, with the
    // flag set it shows text 7 without names, and with the flag clear it lists "Ann, Bo" in
    // template 8309. Code 100 shows nothing when bare, text 15 with "Mine" when the caller gives a
    // name, and text 15 around text 370 when it has only an extended error. For 807 an attached
    // file name wins over the caller's name, and "?" appears when both are absent.
    const DetailCase cases[] = {
        {"6 without extended error", 6, nullptr, 10000, Expected(329, 562, u"", u"")},
        {"6 with extended error", 6, [](Quarn::DBError& e) { e.AttachExtendedError(5); }, 10001,
         Expected(329, 563, u"", u"")},
        {"100 without anything shows nothing", 100, nullptr, 0, {}},
        {"100 with the caller's name", 100, nullptr, 10000, Expected(329, 15, u"Mine", u""), u"Mine"},
        {"100 with extended error, no name", 100, [](Quarn::DBError& e) { e.AttachExtendedError(2); }, 10000,
         Expected(329, 15, u"(329,370) [] []", u"")},
        {"208 without minimum", 208, nullptr, 10000, Expected(129, 1177, u"?", u"")},
        {"208 with minimum", 208,
         [](Quarn::DBError& e) { e.AttachDetail(new Quarn::DBMinPassLengthError(8)); }, 10000,
         Expected(129, 1177, u"8", u"")},
        {"301 without lock", 301, nullptr, 10000, Expected(329, 8, u"", u"")},
        {"301 flag set", 301, lock(u"Ann", 1, 0), 10000, Expected(329, 7, u"", u"")},
        {"301 named holders", 301, lock(u"Ann, Bo", 0, 0), 8309, Expected(329, 2, u"Ann, Bo", u"")},
        {"303 state set", 303, lock(u"Ann", 0, 7), 8309, Expected(329, 3, u"Ann", u"")},
        {"303 without details", 303, nullptr, 10001, Expected(329, 3, u"?", u"")},
        {"304 flag set", 304, lock(u"Ann", 1, 0), 10000, Expected(329, 549, u"", u"")},
        {"304 without details", 304, nullptr, 8309, Expected(329, 0, u"?", u"")},
        {"3314 flag set", 3314, lock(u"Ann", 1, 0), 10000, Expected(329, 551, u"", u"")},
        {"3315 holders", 3315, lock(u"Ann", 0, 0), 8309, Expected(329, 1, u"Ann", u"")},
        {"800 cancelled", 800, [](Quarn::DBError& e) { Quarn::DBFileError::Attach(e, 1, {}); }, 0, {}},
        {"800 disk full", 800, file, 10000, Expected(329, 30, u"Contacts", u"")},
        {"802 open message", 802, file, 10000, WithFile(802).GetFileOpenErrorMessage()},
        {"806 name and file text", 806,
         [](Quarn::DBError& e) {
             // Both details sit on one error: the file name ends up in ^1 and the file error's
             // text in ^2.
             e.AttachFileName(u"Contacts");
             Quarn::DBFileError::Attach(e, -36, u"I/O");
         },
         10000, Expected(329, 60, u"Contacts", u"I/O")},
        {"807 names the damaged file", 807, file, 10000, Expected(329, 29, u"Contacts", u""), u"Mine"},
        {"807 named by the caller", 807, nullptr, 10000, Expected(329, 29, u"Mine", u""), u"Mine"},
        {"807 without any name", 807, nullptr, 10000, Expected(329, 29, u"?", u"")},
        {"816 needs conversion", 816, file, 10000, Expected(329, 830, u"Contacts", u"")},
        {"1408 short text", 1408, text(long149), 10000, Expected(129, 1182, long149, u"")},
        {"1408 long text", 1408, text(long150), 10002, Expected(129, 1182, long150, u"")},
        {"4000 sharing", 4000, nullptr, 10000, Expected(329, 637, u"", u"")},
        {"4707 keeps the caller's message", 4707, nullptr, 10000, u"Caller", u"Caller"},
        {"8212 empty text", 8212, text(u""), 10000, Expected(329, 451, u"(329,370) [] []", u"")},
        {"20604 quit", 20604, text(u"Host closing"), 10002, Expected(329, 55, u"Host closing", u"")},
    };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::ScriptedUser::Reset();
        Quarn::DBError error(c.code);
        if (c.attach) c.attach(error);
        // Called even when p1 is empty, so that no case sees a name set for an earlier one.
        SetAlertParams(c.p1);
        EXPECT_TRUE(ShowErrorAlert(error));
        const auto shown = Shown();
        // Template 0 stands for no alert at all, which differs from an alert with empty
        // parameters.
        if (c.templateId == 0) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, c.templateId);
        EXPECT_EQ(Utf8(shown[0].second), Utf8(c.text));
    }
    // Read once after the whole loop, so the flag has to outlast the report that set it and any
    // Reset that follows.
    EXPECT_TRUE(HasShownSharingAlert());
}

TEST_F(ErrorAlert, CodeWithoutEntryShowsItsNumber) {
    // The caller's parameter must not appear: for a code without an entry, ^1 is the code's own
    // number, here 12345.
    SetAlertParams(u"ignored");
    EXPECT_TRUE(ShowErrorAlert(Quarn::DBError(12345)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].first, 10000);
    EXPECT_EQ(Utf8(Shown()[0].second), Utf8(Expected(129, 956, u"12345", u"")));
}

TEST_F(ErrorAlert, SuccessShowsNothing) {
    EXPECT_TRUE(ShowErrorAlert(Quarn::DBError()));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ErrorAlert, ParametersOfASilentReportDoNotLeakIntoTheNextAlert) {
    SetAlertParams(u"stale", u"stale too");
    COVAlert::SetDetailText(u"stale detail");
    ShowErrorAlert(Quarn::DBError(Quarn::DBError::kNameInUse)); // shows nothing
    // Code 2 takes ^1 and ^2 from the caller, so parameters left over from the silent report would
    // show up in its text. Both are expected to be empty.
    ShowErrorAlert(Quarn::DBError(2));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Utf8(Shown()[0].second), Utf8(Expected(129, 971, u"", u"")));
}

TEST_F(ErrorAlert, QuitRequestSetsQuitPendingAfterTheAlert) {
    // Makes sure the flag starts out clear, so that finding it set afterwards can only be due to
    // the report.
    ASSERT_FALSE(IsQuitPending());
    ShowErrorAlert(Quarn::DBError(20604));
    EXPECT_TRUE(IsQuitPending());
}

TEST_F(ErrorAlert, ThirdButtonOfRecordInUseOffersAMessageToTheHolders) {
    // The program's host carries the request up to the entry.
    InstallAppServices();
    Quarn::DBError error(301);
    // Named holders with the flag clear select template 8309, as in the "301 named holders" case;
    // its third button is the one under test.
    error.AttachDetail(new Quarn::DBLockError(u"Ann", 0, 0));
    // Only the difference from this starting value counts, so the test does not depend on the
    // counter being zero.
    const int before = GetLockHolderMessageRequestCount();
    // Button 1 closes the alert without a request and button 3 adds exactly one. Each answer is
    // queued just before the report that uses it up.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    ShowErrorAlert(error);
    EXPECT_EQ(GetLockHolderMessageRequestCount(), before);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(3));
    ShowErrorAlert(error);
    EXPECT_EQ(GetLockHolderMessageRequestCount(), before + 1);
}

TEST_F(ErrorAlert, ScriptRuleSkipsTheEngineHandlingWithoutStepFlag128) {
    ScriptRuntime runtime(nullptr);
    SetScriptRuntime(&runtime);
    // False tells the caller to skip the engine's own handling. No step has been set yet; with
    // step 7 and flag 128 the same code returns true. The alert itself does not depend on this, so
    // two reports leave two alerts.
    EXPECT_FALSE(ShowErrorAlert(Quarn::DBError(205)));
    runtime.SetCurrentStep(7, 128);
    EXPECT_TRUE(ShowErrorAlert(Quarn::DBError(205)));
    EXPECT_EQ(Shown().size(), 2u); // shown either way
    // Code 9 follows the rule only in the step that exports records.
    runtime.SetCurrentStep(7, 0);
    EXPECT_TRUE(ShowErrorAlert(Quarn::DBError(9)));
    runtime.SetCurrentStep(36, 0);
    EXPECT_FALSE(ShowErrorAlert(Quarn::DBError(9)));
    // Code 204 follows it except in the step that sorts by a field.
    runtime.SetCurrentStep(154, 0);
    EXPECT_TRUE(ShowErrorAlert(Quarn::DBError(204)));
}

TEST_F(ErrorAlert, ErrorsCapturedByAScriptShowNothing) {
    ScriptRuntime runtime(nullptr);
    // Capturing suppresses the alert but still returns true, unlike the rule for code 205, which
    // shows the alert and returns false.
    runtime.SetCaptureErrors(true);
    SetScriptRuntime(&runtime);
    EXPECT_TRUE(ShowErrorAlert(Quarn::DBError(2)));
    EXPECT_TRUE(Shown().empty());
}

TEST(FileSystemErrors, MapToEngineErrors) {
    // Pairs of file system number and engine code. Zero stays zero, so success is not turned into
    // an error. Several numbers may share a result: 20404 and -34 both become 800, and numbers as
    // unlike as -1 and 12345 both become 802.
    constexpr std::pair<int16_t, int32_t> kCases[] = {
        {0, 0},     {20402, 300}, {20404, 800}, {-34, 800},  {-5010, 4003}, {-44, 4003}, {-1073, 803},
        {-49, 803}, {-121, 814},  {-41, 814},   {-120, 100}, {-35, 100},    {-1, 802},   {12345, 802},
    };
    // The code is added to the failure message because the loop has no trace to tell which pair
    // failed.
    for (auto [code, error] : kCases)
        EXPECT_EQ(MapFileSystemError(code).GetError(), error) << code;
}

} // namespace
