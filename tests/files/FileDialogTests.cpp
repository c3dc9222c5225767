/*
 * Runs the file dialogs without a user: each test queues the answers, opens a dialog or calls a
 * chooser function, and compares the result with the transcript of what was shown. Queue and
 * transcript are static and shared, so the fixture resets them around each test and fails a test
 * that leaves an answer unused. Answers must be queued before the dialog opens and in the order
 * the windows appear. Subclasses of the dialogs record what their hooks see, since the controls
 * are to be looked at while the dialog is up. Many tests walk a table of cases and use the case's
 * name or index as the failure message.
 */
#include "basekit/File.h"
#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "files/FileDialogs.h"
#include "files/ImportFileTypes.h"
#include "files/OpenDialogs.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVTranslationData.h"
#include "platkit/XFileDialog.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Quarn::OVTranslationData;
using Quarn::QuadChar;
using Quarn::ResourceModule;
using Quarn::UniversalPath;
using Testing::Answer;
using Testing::ScriptedUser;
using Testing::ShownKind;

// Checks the menu's one-based entries against the type codes in both directions. The pairs of the
// table must be one to one; the fallbacks after it are not, as FTHTML becomes index 1 and index 1
// becomes FTAllAvailable.
TEST(ImportFileTypes, IndexAndTypeCodeTurnIntoEachOther) {
    struct Case {
        int16_t index;
        QuadChar type;
    };
    // Entries 11 and 12 are absent on purpose: they are tested below as positions that name no
    // source.
    const Case bothWays[] = {
        {1, OVTranslationData::FTAllAvailable}, {2, OVTranslationData::FTOVPro},
        {3, OVTranslationData::FTTabSep},       {4, OVTranslationData::FTCommaSep},
        {5, OVTranslationData::FTMerge},        {6, OVTranslationData::FTExcel2003},
        {7, OVTranslationData::FTExcel2007},    {8, OVTranslationData::FTDBase},
        {9, OVTranslationData::FTXML},          {10, OVTranslationData::FTODBC},
        {13, OVTranslationData::FTBatchFile},
    };
    for (const Case& c : bothWays) {
        EXPECT_EQ(TranslationTypeFromIndex(c.index), c.type) << c.index;
        EXPECT_EQ(TranslationTypeToIndex(c.type), c.index) << c.index;
    }
    // Positions that name no source are guessed files; codes the menus do not offer are too.
    for (const int16_t index : {int16_t(0), int16_t(11), int16_t(12), int16_t(14), int16_t(-1)})
        EXPECT_EQ(TranslationTypeFromIndex(index), OVTranslationData::FTAllAvailable) << index;
    EXPECT_EQ(TranslationTypeToIndex(OVTranslationData::FTHTML), 1);
    EXPECT_EQ(TranslationTypeToIndex(OVTranslationData::FTNone), 1);
}

// Loads the English resources the dialogs take their texts from and gives each test a folder of
// its own.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedUser::Reset();
        // Saved before anything can fail, because TearDown runs even after a failed assertion in
        // SetUp and puts this module back.
        mPrevious = ResourceModule::GetCurrent();
        const char* bin = std::getenv("OV_TEST_BIN_DIR");
        std::shared_ptr<const ResourceModule> english;
        ASSERT_EQ(ResourceModule::Load(UniversalPath::FromPlatform(std::string(bin ? bin : ".") +
                                                                   "/English/OVRsrc.DLL"),
                                       english)
                      .GetError(),
                  0);
        ResourceModule::SetCurrent(english);
    }
    void TearDown() override {
        ResourceModule::SetCurrent(mPrevious);
        // The count is taken before Reset, which would empty the queue and hide an answer no
        // dialog asked for.
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        ScriptedUser::Reset();
    }

    /// A file that exists in the test's folder.
    std::string Existing(const std::string& name) const {
        // The file is written anew at each call, so a loop may ask for the same name repeatedly.
        const std::string path = mFolder.Append(name);
        std::ofstream(path) << "x";
        return path;
    }
    // Only builds the path. The test must not have created a file of that name.
    std::string Missing(const std::string& name) const { return mFolder.Append(name); }

    // Counts the windows of one kind shown since the last Reset, so a test that opens several
    // dialogs gets their sum.
    static size_t Shown(ShownKind kind) {
        size_t shown = 0;
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            shown += entry.shown.kind == kind ? 1 : 0;
        return shown;
    }

    Testing::TemporaryFolder mFolder;
    std::shared_ptr<const ResourceModule> mPrevious;
};

// Notes each hook as the platform dialog calls it, and whether a file dialog
// counted as up at that moment.
class HookedDialog : public XFileDialog {
public:
    using XFileDialog::XFileDialog;
    std::vector<std::string> calls;
    // Starts true and is only ever combined with and, so a single hook called while no dialog
    // counted as up leaves it false for good.
    bool upEveryTime{true};

protected:
    void Note(const std::string& call) {
        calls.push_back(call);
        upEveryTime = upEveryTime && IsXFileDialogUp() && IsFileDialogOpen();
    }
    // Recorded without the check Note makes, so upEveryTime says nothing about this hook.
    BOOL PreSetTemplate(UINT& templateId, uint32_t& openFlags) override {
        calls.push_back("PreSetTemplate");
        return XFileDialog::PreSetTemplate(templateId, openFlags);
    }
    BOOL OnInitDialog() override {
        Note("OnInitDialog");
        return XFileDialog::OnInitDialog();
    }
    // The flag gives the direction: false fills the controls from the data, true reads them back.
    // The two are recorded under different names to show when each happens.
    void DoDataExchange(CDataExchange* pDX) override {
        Note(pDX->m_bSaveAndValidate ? "DoDataExchange save" : "DoDataExchange load");
    }
    void OnFileTypeChanged(int index) override { Note("OnFileTypeChanged " + std::to_string(index)); }
    void OnFileNameChange() override { Note("OnFileNameChange " + GetCurrentPath().GetName().ToUTF8()); }
};

// Pins the order in which an accepted open dialog calls its hooks: template, initialisation,
// loading, then the user's type and file, and saving last. Subclasses may rely on the name being
// known before the data is read back.
TEST_F(FileDialogs, TheHooksRunInThePlatformsOrderWhileTheDialogIsUp) {
    const std::string chosen = Existing("notes.txt");
    XNSFReply reply;
    HookedDialog dialog(XFileDialog::Mode::kOpen, u"Pick", {}, 1, 0, 0, &reply);
    // Descriptions and patterns alternate between bars, which makes two entries here. The answer
    // picks the second, counted from 1.
    dialog.SetFilterText(u"Text (*.txt)|*.txt;*.text|All Files|*.*");
    Answer answer = Answer::Path(chosen);
    answer.typeIndex = 2;
    ScriptedUser::Queue(answer);

    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"PreSetTemplate", "OnInitDialog", "DoDataExchange load",
                                                      "OnFileTypeChanged 2", "OnFileNameChange notes.txt",
                                                      "DoDataExchange save"}));
    EXPECT_TRUE(dialog.upEveryTime);
    // Both signs that a dialog is up must be gone once DoModal returns.
    EXPECT_FALSE(XFileDialog::IsXFileDialogUp());
    EXPECT_FALSE(IsFileDialogOpen());
    EXPECT_TRUE(reply.good);
    EXPECT_EQ(reply.path, UniversalPath::FromPlatform(chosen));
    EXPECT_EQ(dialog.GetFileTypeIndex(), 2);
    // Entry 1 has the patterns *.txt and *.text and takes its extension from the first; *.* in
    // entry 2 gives none.
    EXPECT_EQ(dialog.GetDefaultExtension(1), u"txt");
    EXPECT_EQ(dialog.GetDefaultExtension(2), u"");
    ASSERT_EQ(Shown(ShownKind::kOpenFile), 1u);
    EXPECT_EQ(ScriptedUser::GetTranscript()[0].shown.title, u"Pick");
}

// Each case plays one choice against a path in a given state and compares the dialog's result, 1
// for accepted and 2 for refused or cancelled, with the number of alerts shown. Opening a missing
// file is refused without an alert, while replacing a file asks first.
TEST_F(FileDialogs, ThePlatformRefusesAMissingFileAndAsksBeforeReplacingOne) {
    enum Where { kExisting, kMissing, kFolder, kInMissingFolder };
    struct Case {
        const char* what;
        XFileDialog::Mode mode;
        Where where;
        // The first number goes with the path, and the others are queued as separate answers. In
        // the row with {1} alone, the question about replacing finds no answer and counts as
        // declined.
        std::vector<int> buttons; // the dialog's, then the question's
        int result;
        size_t questions;
        bool replace{false}; // the answer says yes to replacing beforehand
    };
    const Case cases[] = {
        {"open an existing file", XFileDialog::Mode::kOpen, kExisting, {1}, 1, 0},
        {"open a missing file", XFileDialog::Mode::kOpen, kMissing, {1}, 2, 0},
        {"save a new file", XFileDialog::Mode::kSave, kMissing, {1}, 1, 0},
        {"replace, unanswered", XFileDialog::Mode::kSave, kExisting, {1}, 2, 1},
        {"replace, declined", XFileDialog::Mode::kSave, kExisting, {1, 2}, 2, 1},
        {"replace, agreed", XFileDialog::Mode::kSave, kExisting, {1, 1}, 1, 1},
        // Agreed with the choice: the question is still shown, answered yes,
        // and takes no answer of the next window; nothing asked, nothing taken.
        {"replace, agreed beforehand", XFileDialog::Mode::kSave, kExisting, {1, 2}, 1, 1, true},
        {"new file, replacing agreed", XFileDialog::Mode::kSave, kMissing, {1, 2}, 1, 0, true},
        {"cancelled", XFileDialog::Mode::kSave, kMissing, {2}, 2, 0},
        // A typed path is checked before the dialog ends: a folder is no file
        // to open or to save over. A missing folder is the caller's to report.
        {"open a folder", XFileDialog::Mode::kOpen, kFolder, {1}, 2, 1},
        {"save over a folder", XFileDialog::Mode::kSave, kFolder, {1}, 2, 1},
        {"save into a missing folder", XFileDialog::Mode::kSave, kInMissingFolder, {1}, 1, 0},
    };
    std::filesystem::create_directory(mFolder.Append("folder"));
    for (const Case& c : cases) {
        ScriptedUser::Reset();
        // file.csv is created again here if need be, while new.csv is never created, so the cases
        // do not depend on their order.
        const std::string path = c.where == kExisting ? Existing("file.csv")
                                 : c.where == kMissing ? Missing("new.csv")
                                 : c.where == kFolder  ? mFolder.Append("folder")
                                                       : mFolder.Append("gone/new.csv");
        Answer choice = Answer::Path(path, c.buttons[0]);
        choice.replace = c.replace;
        ScriptedUser::Queue(choice);
        for (size_t i = 1; i < c.buttons.size(); ++i)
            ScriptedUser::Queue(Answer::Button(c.buttons[i]));
        XNSFReply reply;
        XFileDialog dialog(c.mode, {}, {}, 1, 0, 0, &reply);
        EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
        // The reply must agree with the return value, so a caller may test either one.
        EXPECT_EQ(reply.good, c.result == 1) << c.what;
        EXPECT_EQ(Shown(ShownKind::kAlert), c.questions) << c.what;
        // Where replacing was agreed beforehand, the second queued answer must still be there: the
        // question took its yes from the choice itself. The next round's Reset removes it, and the
        // last case leaves nothing behind.
        const size_t left = c.replace ? 1 : 0;
        EXPECT_EQ(ScriptedUser::GetPendingCount(), left) << c.what;
    }
    // OK with no name chosen accepts nothing.
    XNSFReply reply;
    XFileDialog dialog(XFileDialog::Mode::kOpen, {}, {}, 1, 0, 0, &reply);
    ScriptedUser::Queue(Answer::Button(1));
    EXPECT_EQ(dialog.DoModal(), 2);
}

// The same two-file answer is given to a dialog that allows several files and to one that does
// not. Both accept and put the first file in the reply; only a vector handed over through
// AllowMultipleSelections receives the whole list, first file included.
TEST_F(FileDialogs, SeveralFilesComeBackOnlyWhereSeveralMayBeSelected) {
    const std::string first = Existing("a.ovp12");
    const std::string second = Existing("b.ovp12");
    for (const bool multiple : {true, false}) {
        Answer answer = Answer::Path(first);
        answer.morePaths = {second};
        ScriptedUser::Queue(answer);
        XNSFReply reply;
        std::vector<UniversalPath> paths;
        XFileDialog dialog(XFileDialog::Mode::kOpen, {}, {}, 1, 3, 0, &reply);
        if (multiple) dialog.AllowMultipleSelections(paths);
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(reply.path, UniversalPath::FromPlatform(first));
        const std::vector<UniversalPath> expected =
            multiple ? std::vector<UniversalPath>{UniversalPath::FromPlatform(first), UniversalPath::FromPlatform(second)}
                     : std::vector<UniversalPath>{};
        EXPECT_EQ(paths, expected);
    }
    // A missing file among them refuses the whole choice.
    Answer answer = Answer::Path(first);
    // The first file exists, so the refusal can come only from the second, and no part of the
    // choice is handed over.
    answer.morePaths = {Missing("gone.ovp12")};
    ScriptedUser::Queue(answer);
    XNSFReply reply;
    std::vector<UniversalPath> paths;
    XFileDialog dialog(XFileDialog::Mode::kOpen, {}, {}, 1, 3, 0, &reply);
    dialog.AllowMultipleSelections(paths);
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(paths.empty());
}

// Entries 9, 10 and 13 stand for XML, ODBC and a batch folder in the table above. They end the
// dialog with 2 even though the answer carries an existing file, while entry 4, comma-separated
// text, ends it with 1.
TEST_F(FileDialogs, PickingASourceThatIsNotAFileClosesTheOpenDialogWithTwoAndKeepsTheIndex) {
    struct Case {
        int16_t picked;
        int result;
    };
    const std::string file = Existing("people.csv");
    for (const Case& c : {Case{9, 2}, Case{10, 2}, Case{13, 2}, Case{4, 1}}) {
        Answer answer = Answer::Path(file);
        answer.typeIndex = c.picked;
        ScriptedUser::Queue(answer);
        // Starts at 1 and is passed by address, so the value after DoModal is the entry picked. A
        // caller needs it to tell a picked source from a plain cancel, since both return 2.
        int16_t index = 1;
        UniversalPath remote;
        OpenDialogOptions options{0x214, 0, nullptr};
        XNSFReply reply;
        COpenMgrGetDlg dialog(u"Open File", index, 31, kOpenFileDialog, &reply, {}, &index, &remote, &options);
        EXPECT_EQ(dialog.DoModal(), c.result) << c.picked;
        EXPECT_EQ(index, c.picked);
        EXPECT_EQ(reply.good, c.result == 1) << c.picked;
        EXPECT_TRUE(remote.IsEmpty());
    }
}

// What the option boxes and buttons show once the user has named the file.
class WatchedOpenDialog : public COpenMgrGetDlg {
public:
    using COpenMgrGetDlg::COpenMgrGetDlg;
    // A control the dialog does not have is recorded with all three values at their defaults, so
    // it reads as hidden and unticked.
    struct Item {
        bool exists{false};
        bool visible{false};
        int check{0};
    };
    std::vector<Item> seen; // 1034, 1035, 1053, 1054

protected:
    void OnFileNameChange() override {
        // This order fixes the positions in seen that the test indexes: 0 and 1 for the buttons, 2
        // and 3 for the boxes.
        for (const int id : {kRemoteButton, kCloudButton, kFirstOptionBox, kSecondOptionBox}) {
            const CWnd* item = GetDlgItem(id);
            seen.push_back({item != nullptr, item && ::IsWindowVisible(item->m_hWnd) != FALSE,
                            item ? IsDlgButtonChecked(id) : 0});
        }
    }
};

// Follows the two option boxes from the caller's flags and target, through the user's ticks, to
// what is written back. The state while the dialog is up and the values afterwards are checked
// separately.
TEST_F(FileDialogs, TheOpenDialogsBoxesFollowTheCallersFlagsAndKeepTheUsersChoice) {
    const std::string file = Existing("db.ovp12");
    struct Case {
        const char* what;
        uint32_t kind;
        uint32_t flags;
        bool hasTarget;
        bool targetBefore;
        // Control number and new value. These ticks are already in place when the name hook runs,
        // so the expected shown state includes them.
        std::vector<std::pair<int, int64_t>> ticked;
        // Seen: first box shown and ticked, second box shown and ticked.
        bool firstShown, firstTicked, secondShown, secondTicked;
        int32_t firstStateAfter;
        bool targetAfter;
    };
    // The second box depends on the caller passing a target, not on the flags: the same 0x84 shows
    // it in the third row and hides it in the first.
    const Case cases[] = {
        {"no option asked for", kOpenFileDialog, 0x84, false, false, {}, false, false, false, false, 0, false},
        {"first box ticked at first", kOpenFileDialog, 0x184, false, false, {}, true, true, false, false, 1, false},
        {"second box shows the target", kOpenFileDialog, 0x84, true, true, {}, false, false, true, true, 0, true},
        {"the user unticks and ticks", kOpenFileDialog, 0x184, true, false, {{1053, 0}, {1054, 1}}, true, false,
         true, true, 0, true},
        // The plain dialog has no boxes: the record is neither shown nor changed.
        {"plain dialog", kPlainOpenDialog, 0x1084, true, true, {{1054, 0}}, false, false, false, false, 7, true},
    };
    for (const Case& c : cases) {
        Answer answer = Answer::Path(file);
        for (const auto& [item, value] : c.ticked)
            answer.SetItem(item, value);
        ScriptedUser::Queue(answer);
        bool target = c.targetBefore;
        // The state starts at 7, which no tick box yields, so a value left alone can be told from
        // one written. The first row ends with 0 although its box was hidden; only the plain
        // dialog keeps the 7.
        OpenDialogOptions options{c.flags, 7, c.hasTarget ? &target : nullptr};
        int16_t index = 1;
        UniversalPath remote;
        XNSFReply reply;
        WatchedOpenDialog dialog(u"Open File", 1, 3, c.kind, &reply, {}, &index, &remote, &options);
        ASSERT_EQ(dialog.DoModal(), 1) << c.what;
        // Four entries mean the name hook ran exactly once; the assertion also guards the indexing
        // below.
        ASSERT_EQ(dialog.seen.size(), 4u) << c.what;
        // The remote-host and cloud buttons are never offered.
        EXPECT_FALSE(dialog.seen[0].visible) << c.what;
        EXPECT_FALSE(dialog.seen[1].visible) << c.what;
        EXPECT_EQ(dialog.seen[2].visible, c.firstShown) << c.what;
        EXPECT_EQ(dialog.seen[2].check == 1, c.firstTicked) << c.what;
        EXPECT_EQ(dialog.seen[3].visible, c.secondShown) << c.what;
        EXPECT_EQ(dialog.seen[3].check == 1, c.secondTicked) << c.what;
        // The plain dialog adds no child template, so its number is 0; the other kind must use the
        // one that holds the boxes.
        EXPECT_EQ(dialog.GetEffectiveTemplateId(), c.kind == kPlainOpenDialog ? 0u : uint32_t(kOpenChildTemplate))
            << c.what;
        EXPECT_EQ(options.firstOptionState, c.firstStateAfter) << c.what;
        EXPECT_EQ(target, c.targetAfter) << c.what;
    }
}

// Lets the real dialog act first in both hooks and looks afterwards, so what is recorded is the
// state the dialog itself has set up.
class WatchedDamagedDialog : public CSelectDamagedDlg {
public:
    using CSelectDamagedDlg::CSelectDamagedDlg;
    std::vector<bool> checkEnabled;
    std::u16string okText;

protected:
    BOOL OnInitDialog() override {
        const BOOL result = CSelectDamagedDlg::OnInitDialog();
        Watch();
        okText = GetDlgItemText(IDOK);
        return result;
    }
    void OnFileNameChange() override {
        CSelectDamagedDlg::OnFileNameChange();
        Watch();
    }
    // The button counts as awake only if it is present, visible and enabled. One entry is added
    // per hook: the first at opening, the second once a name is given.
    void Watch() {
        const CWnd* check = GetDlgItem(kRemoteButton);
        checkEnabled.push_back(check && ::IsWindowVisible(check->m_hWnd) && ::IsWindowEnabled(check->m_hWnd));
    }
};

// Existence of the file makes no difference to the button, which wakes for any name, but it does
// to the result: the missing file is refused with 2.
TEST_F(FileDialogs, TheDamagedFileChoosersCheckWakesOnceANameIsGivenAndTheFileMustExist) {
    for (const bool exists : {true, false}) {
        ScriptedUser::Queue(Answer::Path(exists ? Existing("hurt.ovp12") : Missing("nowhere.ovp12")));
        OpenDialogOptions options{0x2084, 0, nullptr};
        int16_t index = 1;
        UniversalPath remote;
        XNSFReply reply;
        WatchedDamagedDialog dialog(u"Open Damaged File", 1, 3, kDamagedFileDialog, &reply, {}, &index, &remote,
                                    &options);
        EXPECT_EQ(dialog.DoModal(), exists ? 1 : 2);
        EXPECT_EQ(dialog.checkEnabled, (std::vector<bool>{false, true}));
        EXPECT_EQ(dialog.okText, u"Select");
        EXPECT_EQ(dialog.GetEffectiveTemplateId(), uint32_t(kDamagedChildTemplate));
    }
}

// Each case calls the chooser with flags, a starting type and queued answers, then checks
// everything it hands back. The type can change even when the call fails: with the host chooser
// cancelled it goes from FTCommaSep to FTOVPro.
TEST_F(FileDialogs, ChoosingFilesToOpenTurnsTheDialogsAnswerIntoPathsAndAType) {
    const std::string csv = Existing("people.csv");
    const std::string database = Existing("Contacts.ovp12");
    const std::string missing = Missing("New.ovp12");
    // A source that is not a file still succeeds with one entry, an empty path, so a caller must
    // look at the type before using the path. A refused or cancelled choice leaves no entry.
    enum class Paths { kNone, kOneEmpty, kTheFile };
    struct Case {
        const char* what;
        uint32_t flags;
        QuadChar typeIn;
        std::vector<Answer> answers;
        bool result;
        QuadChar typeOut;
        Paths paths;
        std::string file;
        bool isNew;
    };
    // An index of 0 leaves the dialog on the entry it opened with, as the row that stays on
    // tab-separated text shows. Without a path, the answer only picks a type.
    const auto pick = [](int16_t index, std::string path = {}) {
        Answer answer = Answer::Path(path);
        answer.typeIndex = index;
        return answer;
    };
    // The two rows with flags 0x1 differ in the file: a missing one is accepted as new, while an
    // existing one raises a question, answered with button 1, and comes back as not new.
    const Case cases[] = {
        {"nothing shown", 0x4082, OVTranslationData::FTOVPro, {}, false, OVTranslationData::FTOVPro, Paths::kNone, {}, false},
        {"host chooser cancelled", 0x0098, OVTranslationData::FTCommaSep, {Answer::Button(2)}, false,
         OVTranslationData::FTOVPro, Paths::kNone, {}, false},
        {"ODBC picked", 0x214, OVTranslationData::FTCommaSep, {pick(10)}, true, OVTranslationData::FTODBC,
         Paths::kOneEmpty, {}, false},
        {"XML picked", 0x614, OVTranslationData::FTCommaSep, {pick(9)}, true, OVTranslationData::FTXML,
         Paths::kOneEmpty, {}, false},
        {"folder picked", 0x214, OVTranslationData::FTCommaSep, {pick(13)}, true, OVTranslationData::FTBatchFile,
         Paths::kOneEmpty, {}, false},
        {"comma file picked", 0x214, OVTranslationData::FTAllAvailable, {pick(4, csv)}, true,
         OVTranslationData::FTCommaSep, Paths::kTheFile, csv, false},
        // XML comes in as "all": the dialog opens on entry 1, and a file taken
        // there is guessed.
        {"XML type opens on all", 0x10, OVTranslationData::FTXML, {pick(0, csv)}, true,
         OVTranslationData::FTAllAvailable, Paths::kTheFile, csv, false},
        {"import stays on its type", 0x10, OVTranslationData::FTTabSep, {pick(0, csv)}, true,
         OVTranslationData::FTTabSep, Paths::kTheFile, csv, false},
        {"native entry", 0x10, OVTranslationData::FTAllAvailable, {pick(2, database)}, true,
         OVTranslationData::FTOVPro, Paths::kTheFile, database, false},
        {"database file", 0x84, OVTranslationData::FTCommaSep, {pick(0, database)}, true,
         OVTranslationData::FTOVPro, Paths::kTheFile, database, false},
        {"cancelled", 0x84, OVTranslationData::FTOVPro, {Answer::Path(database, 2)}, false,
         OVTranslationData::FTOVPro, Paths::kNone, {}, false},
        {"missing database", 0x84, OVTranslationData::FTOVPro, {pick(0, missing)}, false,
         OVTranslationData::FTOVPro, Paths::kNone, {}, false},
        {"new file named", 0x1, OVTranslationData::FTOVPro, {pick(0, missing)}, true, OVTranslationData::FTOVPro,
         Paths::kTheFile, missing, true},
        {"existing file kept", 0x1, OVTranslationData::FTOVPro, {pick(0, database), Answer::Button(1)}, true,
         OVTranslationData::FTOVPro, Paths::kTheFile, database, false},
    };
    for (const Case& c : cases) {
        ScriptedUser::Reset();
        for (const Answer& answer : c.answers)
            ScriptedUser::Queue(answer);
        // The list starts with the folder in it, so the cases expecting no paths show that it is
        // emptied and not just left alone.
        std::vector<UniversalPath> paths{UniversalPath::FromPlatform(mFolder.GetPath())};
        QuadChar type = c.typeIn;
        // Starts as the opposite of what is expected, so a call that never sets it fails in every
        // case.
        bool isNew = !c.isNew;
        EXPECT_EQ(ChooseFilesToOpen(paths, type, isNew, c.flags, 0, {}, false, nullptr, true), c.result) << c.what;
        EXPECT_EQ(type, c.typeOut) << c.what;
        switch (c.paths) {
        case Paths::kNone:
            EXPECT_TRUE(paths.empty()) << c.what;
            break;
        case Paths::kOneEmpty:
            EXPECT_EQ(paths, std::vector<UniversalPath>{UniversalPath()}) << c.what;
            break;
        case Paths::kTheFile:
            EXPECT_EQ(paths, std::vector<UniversalPath>{UniversalPath::FromPlatform(c.file)}) << c.what;
            break;
        }
        EXPECT_EQ(isNew, c.isNew) << c.what;
        // A window must have appeared exactly in those cases that queue an answer.
        EXPECT_EQ(ScriptedUser::GetTranscript().empty(), c.answers.empty()) << c.what;
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u) << c.what;
    }
}

// The last argument decides only the return value here: with false the call reports failure
// although the dialog was accepted, yet both paths are still handed back.
TEST_F(FileDialogs, OnlyTheDialogsReplyCountsAndSeveralFilesComeBackTogether) {
    const std::string first = Existing("a.ovp12");
    const std::string second = Existing("b.ovp12");
    for (const bool useReply : {true, false}) {
        Answer answer = Answer::Path(first);
        answer.morePaths = {second};
        ScriptedUser::Queue(answer);
        std::vector<UniversalPath> paths;
        QuadChar type = OVTranslationData::FTOVPro;
        bool isNew = false;
        EXPECT_EQ(ChooseFilesToOpen(paths, type, isNew, 0x82, 0, {}, true, nullptr, useReply), useReply);
        EXPECT_EQ(paths, (std::vector<UniversalPath>{UniversalPath::FromPlatform(first),
                                                     UniversalPath::FromPlatform(second)}));
    }
}

// The dialog is cancelled, because only what it displayed matters. The file name passed in last
// must turn up, quoted, inside the prompt, while the title stays general.
TEST_F(FileDialogs, TheChoosersTitleAndPromptNameTheFile) {
    ScriptedUser::Queue(Answer::Button(2));
    UniversalPath path;
    QuadChar type = OVTranslationData::FTOVPro;
    bool isNew = false;
    EXPECT_FALSE(ChooseFileToOpen(path, type, isNew, 0x86, 456, u"Old.ovp12"));
    ASSERT_EQ(ScriptedUser::GetTranscript().size(), 1u);
    const Testing::Shown& shown = ScriptedUser::GetTranscript()[0].shown;
    EXPECT_EQ(shown.kind, ShownKind::kOpenFile);
    EXPECT_EQ(shown.id, int(kOpenFileDialog));
    EXPECT_EQ(shown.title, u"Open File");
    EXPECT_EQ(shown.text, u"Name the new file made from \"Old.ovp12\"");
}

// The path goes in as a folder and comes back as the full file name. With entry 2 chosen, people
// becomes people.tab and the index moves from 1 to 2.
TEST_F(FileDialogs, TheSaveDialogGivesThePathAndTheTypeEntryChosen) {
    const std::string target = Missing("people");
    Answer answer = Answer::Path(target);
    answer.typeIndex = 2;
    ScriptedUser::Queue(answer);
    UniversalPath path = UniversalPath::FromPlatform(mFolder.GetPath());
    int16_t index = 1;
    EXPECT_TRUE(AskSaveFilePath(path, u"Contacts", 456, 33, index));
    // The name typed without an extension takes the entry's.
    EXPECT_EQ(path, UniversalPath::FromPlatform(target + ".tab"));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(ScriptedUser::GetTranscript()[0].shown.kind, ShownKind::kSaveFile);

    // A cancelled dialog must not touch the path, which still holds the result of the first call.
    ScriptedUser::Queue(Answer::Button(2));
    EXPECT_FALSE(AskSaveFilePath(path, u"Contacts", 456));
    EXPECT_EQ(path, UniversalPath::FromPlatform(target + ".tab"));
}

} // namespace
