/*
 * Drives the application in process, from start-up through opening files to quitting, and judges
 * it by the session's count of open files, the front window, pending work and the transcript of
 * what a scripted user was shown. Start-up itself looks for the solution and takes in the command
 * line, so a test lays out the files that start-up should find before it starts the program. Files
 * for later opens can be made afterwards, and answers are queued before the call that will ask for
 * them. Where the solution opens it counts as one open file, so the expected totals are the test's
 * own opened files plus one.
 */
#include "AppFixture.h"

#include "app/OVAppFileUser.h"
#include "app/OVAppSession.h"
#include "app/OpenBatch.h"
#include "app/StartupFiles.h"
#include "basekit/Directory.h"
#include "basekit/Task.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVTranslationData.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxWin.h"
#include "win/WinHost.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace {

size_t OpenFiles(COVProApp& app) {
    return app.GetSession()->GetFileUserList().AtomicCountOfItems();
}

// How many alerts the scripted user was shown whose text holds the words.
size_t AlertsWith(std::u16string_view words) {
    size_t n = 0;
    // Reads the transcript as it stands, so counts add up over a test; one that acts several times
    // compares with an earlier count. Each match adds 1, and other kinds of dialog with the same
    // words add 0.
    for (const Testing::TranscriptEntry& e : Testing::ScriptedUser::GetTranscript())
        n += e.shown.kind == Testing::ShownKind::kAlert && e.shown.text.find(words) != std::u16string::npos;
    return n;
}

// The alerts of the two solution errors name the solution.
size_t SolutionMissingAlerts() {
    return AlertsWith(u"\"Orvel Sample\" could not be found");
}
size_t SolutionFailedAlerts() {
    return AlertsWith(u"\"Orvel Sample\" could not be opened");
}

// Goes by kind alone, for dialogs whose wording does not matter to the test.
size_t Shown(Testing::ShownKind kind) {
    size_t n = 0;
    for (const Testing::TranscriptEntry& e : Testing::ScriptedUser::GetTranscript())
        n += e.shown.kind == kind;
    return n;
}

// Writes format version 1000 into the file, which the program then treats as needing conversion,
// and closes it before the program opens the path. A failed ASSERT here leaves only this helper;
// the calling test runs on.
void MakeOlder(const std::string& path) {
    Quarn::KTFile file;
    ASSERT_FALSE(file.Open(Quarn::UniversalPath::FromPlatform(path)).IsError());
    ASSERT_FALSE(file.SetFormatVersion(1000).IsError());
    file.Close();
}

} // namespace

TEST_F(AppFixture, TheBundledSolutionOpensInADocumentWindowAndClosingItQuits) {
    PlaceSolution();
    StartProgram();

    ASSERT_EQ(OpenFiles(*mApp), 1u);
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    ASSERT_NE(front, nullptr);
    // The casts are made on pointers so that a wrong type gives null and a failed check, where a
    // reference cast would throw.
    EXPECT_NE(dynamic_cast<OVAppFileUser*>(&front->GetFileUser()), nullptr);
    EXPECT_NE(dynamic_cast<OVDocWindow*>(front), nullptr);
    HWND window = GetPlatformWindowOf(front);
    EXPECT_EQ(Win::GetWindowKind(window), 10);
    EXPECT_TRUE(IsBoundSolutionOpen());
    EXPECT_FALSE(IsQuitPending());
    ASSERT_NE(front->GetRowSet(), nullptr);
    // The count belongs to the sample's own data, so changing that sample's records changes this
    // number.
    EXPECT_EQ(front->GetRowSet()->GetRowCount(), 50u);

    // The user closes the window: its file closes, and the next tick quits.
    SendMessageW(window, WM_CLOSE, 0, 0);
    // SendMessageW returns only after the window has handled the message, so the file is already
    // gone here. The quit is merely pending: the main window lives until the next tick.
    EXPECT_EQ(OpenFiles(*mApp), 0u);
    EXPECT_TRUE(IsQuitPending());
    EXPECT_TRUE(HasPendingWork(kPendingKioskCheck | kPendingMenuBarRefresh));
    // The timer message is sent by hand, so the test need not wait for a real tick. Handling it
    // takes the main window down, hence the null below.
    SendMessageW(AfxGetMainWnd()->GetSafeHwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(AppFixture, AWholeRunOpensTheSolutionUntilTheUserClosesIt) {
    PlaceSolution();
    // Queued before the run, because RunProgram does not return until the program has ended.
    Testing::ScriptedUser::QueueInput({Testing::InputKind::kCloseFrontWindow, 2000});

    EXPECT_EQ(RunProgram(), 0);

    // The clock shows that the program did not quit before the close fell due at 2000 ms, and the
    // empty queue that the close was really used.
    EXPECT_GE(Testing::Clock::GetMilliseconds(), Testing::Clock::kStartMs + 2000);
    EXPECT_EQ(Testing::ScriptedUser::GetPendingInputCount(), 0u);
    EXPECT_EQ(SolutionMissingAlerts(), 0u);
}

TEST_F(AppFixture, AMissingSolutionIsReportedAndTheOpenDialogShown) {
    StartProgram();
    EXPECT_EQ(SolutionMissingAlerts(), 1u);
    EXPECT_EQ(Shown(Testing::ShownKind::kOpenFile), 1u); // cancelled by default
    // With the dialog cancelled no file is open, and that leads to quitting just as closing the
    // last window does.
    EXPECT_TRUE(IsQuitPending());
}

TEST_F(AppFixture, AMinimisedStartDoesNotShowTheOpenDialog) {
    mApp = std::make_unique<COVProApp>();
    const std::string program = ProgramPath();
    // The array points into program, so that string has to outlive it. The count of 1 leaves out
    // the closing null.
    const char* argv[] = {program.c_str(), nullptr};
    Win::SetCommandLineFromArgs(1, argv);
    Quarn::Directory::SetApplicationDirectory(Quarn::UniversalPath::FromPlatform(ProgramFolder()));
    mApp->SetCurrentHandles();
    // The show command has to be set once the application object exists and before it initialises,
    // so the start-up steps are spelled out here.
    mApp->m_nCmdShow = SW_SHOWMINIMIZED;
    ASSERT_TRUE(mApp->InitApplication());
    ASSERT_TRUE(mApp->InitInstance());
    // The alert still comes up when minimised; only the dialog is held back.
    EXPECT_EQ(SolutionMissingAlerts(), 1u);
    EXPECT_EQ(Shown(Testing::ShownKind::kOpenFile), 0u);
}

TEST_F(AppFixture, ASolutionThatIsNotThePrimaryFileIsReportedButStaysOpen) {
    const std::string solution = PlaceSolution();
    {
        // The block ends this session before the program starts its own. The file reference is
        // declared last and so is released first, while the session still exists.
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> file;
        session.OpenFileUser(error, file, Quarn::UniversalPath::FromPlatform(solution), nullptr, {}, 0);
        ASSERT_FALSE(error.IsError());
        auto* ov = static_cast<Quarn::OVFileUser*>(file.get());
        // The options are read, changed and written back whole, so the other flags keep their
        // values.
        Quarn::OVFileUser::FileOptions options = ov->GetFileOptions();
        options.flags |= Quarn::OVFileUser::kNotPrimaryFile;
        ASSERT_FALSE(ov->SetFileOptions(options).IsError());
    }
    StartProgram();
    EXPECT_EQ(SolutionFailedAlerts(), 1u);
    // One file although an error was reported: unlike a file that cannot be opened, this one is
    // kept.
    EXPECT_EQ(OpenFiles(*mApp), 1u);
}

TEST_F(AppFixture, ASolutionThatCannotBeOpenedIsReported) {
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // start-up. As the file exists, the alert is the "could not be opened" one and not the "could
    // not be found" one.
    std::ofstream(ProgramFolder() + "/Orvel Sample.ovp12") << "not a database";
    StartProgram();
    EXPECT_EQ(SolutionFailedAlerts(), 1u);
    EXPECT_EQ(OpenFiles(*mApp), 0u);
}

TEST_F(AppFixture, CommandLinePathsOpenInOneBatch) {
    PlaceSolution();
    const std::string first = CopyOfSample("First Copy.ovp12");
    const std::string second = CopyOfSample("Second Copy.ovp12");
    // 3 + 300 + 6 = 309 characters.
    const std::string tooLong = "/d/" + std::string(300, 'x') + ".ovp12";
    StartProgram({first, second, tooLong});

    // The solution and the two copies; the refused path adds nothing.
    EXPECT_EQ(OpenFiles(*mApp), 3u);
    EXPECT_EQ(AlertsWith(u"(error 802)"), 1u); // the over-long path is refused, not opened as an empty path
}

TEST_F(AppFixture, CommandLinePathsAreReadAsThisPlatformWritesThem) {
    PlaceSolution();
    // The quotes are part of the file name and have to survive the trip through the command line.
    const std::string quoted = CopyOfSample("Say \"hello\".ovp12");
    const std::string relative =
        std::filesystem::relative(CopyOfSample("Relative.ovp12"), std::filesystem::current_path()).string();
    // Guards the test itself: an absolute path here would prove nothing about relative ones.
    ASSERT_NE(relative.front(), '/');
    const std::string missing = mFiles.GetPath() + "/Missing.ovp12";
    StartProgram({quoted, relative, missing});

    // The solution, the quoted name and the relative path; the missing file only raises its alert.
    EXPECT_EQ(OpenFiles(*mApp), 3u);
    EXPECT_EQ(AlertsWith(u"\"Missing.ovp12\" could not be opened"), 1u);
}

TEST_F(AppFixture, AProductAddressCommandLineOpensNoFile) {
    PlaceSolution();
    const std::string other = CopyOfSample("Other.ovp12");
    // The address comes first and the real file after it, so this also shows that the file behind
    // an address is left unopened.
    StartProgram({"OVP://$/Other", other});
    EXPECT_EQ(OpenFiles(*mApp), 1u); // the solution only
}

TEST_F(AppFixture, AnOlderFileIsConvertedBeforeItOpens) {
    PlaceSolution();
    StartProgram();
    const std::string older = CopyOfSample("Old Contacts.ovp12");
    MakeOlder(older);

    Quarn::DBError error;
    // With the last three flags false the older file is refused with error 816 and no window. The
    // next call differs only in the second of them, which lets the conversion go ahead.
    EXPECT_EQ(
        mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(older), error, {}, {}, false, false, false),
        nullptr);
    EXPECT_EQ(error.GetError(), 816);

    Quarn::OVWindowModel* window =
        mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(older), error, {}, {}, false, true, false);
    ASSERT_NE(window, nullptr) << error.GetError();
    // The window belongs to the converted file, which stands beside the older one under a name
    // with " Converted" added.
    EXPECT_EQ(window->GetFileUser().GetPath().GetName(), u"Old Contacts Converted.ovp12");
    EXPECT_TRUE(std::filesystem::exists(mFiles.GetPath() + "/Old Contacts Converted.ovp12"));

    // Declining the name of the converted file cancels the open.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    const std::string another = CopyOfSample("Another.ovp12");
    MakeOlder(another);
    EXPECT_EQ(mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(another), error, {}, {}, false, true,
                                     false),
              nullptr);
    EXPECT_EQ(error.GetError(), 1);
}

TEST_F(AppFixture, AFileWithOurMarksButNotOurTablesIsRefusedAsDamagedAndLeftAsItWas) {
    PlaceSolution();
    const std::string path = mFiles.GetPath() + "/Marked.ovp12";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Builds a valid SQLite database that carries the application id and a format entry but
        // has no table besides ktmeta. WAL mode is stored in the file, so it applies again when
        // the program opens it.
        ASSERT_EQ(sqlite3_exec(
                      db,
                      "PRAGMA journal_mode=WAL; PRAGMA application_id=1330072404; CREATE TABLE ktmeta(name "
                      "TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID; INSERT INTO "
                      "ktmeta VALUES('format', 1);",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closing the last connection moves the WAL contents into the main file and removes the
        // side files, so the bytes read next are the complete database.
        sqlite3_close(db);
    }
    const std::string before = FileBytes(path);
    StartProgram({path});

    EXPECT_EQ(OpenFiles(*mApp), 1u);
    EXPECT_EQ(AlertsWith(u"\"Marked.ovp12\" is damaged"), 1u);
    EXPECT_EQ(FileBytes(path), before);
    // Opening a WAL database can create -wal and -shm files, and a rollback journal would be
    // -journal; a refused file may leave none of them behind.
    for (const char* beside : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(path + beside)) << beside;
}

TEST_F(AppFixture, AFileWhoseFormatVersionCannotBeReadIsReportedAsDamagedByName) {
    PlaceSolution();
    StartProgram();
    const std::string damaged = CopyOfSample("Odd Version.ovp12");
    {
        Quarn::KTFile file;
        ASSERT_FALSE(file.Open(Quarn::UniversalPath::FromPlatform(damaged)).IsError());
        Quarn::KTPosition root = file.GetRootPosition();
        // A single byte stands where the version is kept, so the entry is present but cannot be
        // read as one.
        const uint8_t oneByte = 7;
        ASSERT_FALSE(root.Put(Quarn::KTAbstractKey::Concat<4>(Quarn::KStatus, Quarn::KVersion), &oneByte, 1)
                         .IsError());
    }

    EXPECT_EQ(OpenFileList({Quarn::UniversalPath::FromPlatform(damaged)}, Quarn::OVTranslationData::FTOVPro),
              nullptr);
    EXPECT_EQ(AlertsWith(u"\"Odd Version.ovp12\" is damaged"), 1u);
    // The failed open must not bring a second alert from closing the file again.
    EXPECT_EQ(AlertsWith(u"could not be closed"), 0u);
    EXPECT_EQ(OpenFiles(*mApp), 1u);
}

TEST_F(AppFixture, OpeningAFileThatIsOpenBringsItsWindowForwardInsteadOfASecondOne) {
    const std::string solution = PlaceSolution();
    const std::string other = CopyOfSample("Other.ovp12");
    StartProgram({other});
    ASSERT_EQ(OpenFiles(*mApp), 2u);
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    ASSERT_NE(front, nullptr);
    // The command line file has to be in front and the solution behind it, or bringing the
    // solution forward would show nothing.
    ASSERT_EQ(front->GetFileUser().GetPath().GetPlatformFormat(), other);
    Quarn::OVFileUser* solutionFile = nullptr;
    for (const auto& file : mApp->GetSession()->GetFileUserList().AtomicCopy()) {
        if (file->GetPath().GetPlatformFormat() == solution)
            solutionFile = dynamic_cast<Quarn::OVFileUser*>(file.get());
    }
    ASSERT_NE(solutionFile, nullptr);
    ASSERT_EQ(solutionFile->GetWindowCount(), 1u);

    // By the basic open, and by a batch as a drop or a handed-over command line opens.
    Quarn::DBError error(1);
    Quarn::OVWindowModel* window = mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(solution), error,
                                                          {}, {}, false, false, false);
    EXPECT_FALSE(error.IsError()) << error.GetError();
    EXPECT_EQ(window, solutionFile->GetWindow(0));
    EXPECT_EQ(GetFrontWindowModel(), solutionFile->GetWindow(0));

    EXPECT_NE(OpenFileList({Quarn::UniversalPath::FromPlatform(other)}, Quarn::OVTranslationData::FTOVPro),
              nullptr);
    EXPECT_EQ(GetFrontWindowModel(), front);
    // Both ways of opening reused what was there: still one window per file and two files.
    EXPECT_EQ(solutionFile->GetWindowCount(), 1u);
    EXPECT_EQ(front->GetFileUser().GetWindowCount(), 1u);
    EXPECT_EQ(OpenFiles(*mApp), 2u);
}

TEST_F(AppFixture, ABatchThatBeginsAndEndsWhileAnotherOpensItsFilesLeavesThatOneWhole) {
    PlaceSolution();
    StartProgram();
    const std::vector<Quarn::UniversalPath> outer = {
        Quarn::UniversalPath::FromPlatform(CopyOfSample("First.ovp12")),
        Quarn::UniversalPath::FromPlatform(CopyOfSample("Second.ovp12"))};
    const Quarn::UniversalPath nested = Quarn::UniversalPath::FromPlatform(CopyOfSample("Nested.ovp12"));
    // The first file's step lets the program do other work: there, batches
    // begin and end inside the one being worked (many, so that any storage that
    // moves its levels would have moved).
    class NestingTaskHandler : public Quarn::TaskHandler {
    public:
        explicit NestingTaskHandler(const Quarn::UniversalPath& path) : mPath(path) {}
        bool Continue(Quarn::Task& task) override {
            // The flag is set before the nested work begins, so calls that arrive while the nested
            // file opens go straight to the base class and do not nest again.
            if (std::exchange(mNested, true)) return TaskHandler::Continue(task);
            constexpr int kDepth = 64;
            for (int i = 0; i < kDepth; ++i)
                BeginOpenBatch();
            // Added after all 64 begins, so the nested file is opened by the ends that follow,
            // while the outer batch is still at its first file.
            AddFileToOpenBatch(mPath, Quarn::OVTranslationData::FTOVPro, 0, {}, {});
            for (int i = 0; i < kDepth; ++i)
                EndOpenBatch(nullptr);
            return TaskHandler::Continue(task);
        }

    private:
        Quarn::UniversalPath mPath;
        bool mNested{false};
    };
    NestingTaskHandler nesting(nested);
    // The handler is a local object, so the earlier one must be put back before it goes out of
    // scope. The open in between is checked with EXPECT, since a failing ASSERT would return and
    // skip that.
    Quarn::TaskHandler* installed = Quarn::TaskHandler::GetCurrent();
    Quarn::TaskHandler::SetDefault(&nesting);

    EXPECT_NE(OpenFileList(outer, Quarn::OVTranslationData::FTOVPro), nullptr);

    Quarn::TaskHandler::SetDefault(installed);
    // The solution, First, Second and Nested. The empty levels show that each begin was matched by
    // an end.
    EXPECT_EQ(OpenFiles(*mApp), 4u);
    EXPECT_TRUE(mApp->GetOpenBatches().levels.empty());
}

TEST_F(AppFixture, TheSessionAnswersTheEnginesRequests) {
    StartProgram();
    OVAppSession& session = *mApp->GetSession();

    // A batch's "go on opening?" question in its own words.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    // Supplies the file name for the message, so it has to come before ConfirmAction, which
    // returns the number of the button pressed.
    session.ErrorParamText(u"Sales.ovp12", {}, {}, {});
    EXPECT_EQ(session.ConfirmAction(Quarn::DBError(4551)), 2);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.id, 10005);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.text.ToUTF8(),
              "The file \"Sales.ovp12\" was not opened. Go on opening the other files?");

    // Start-up without a solution has already filled part of the transcript, so the new entry is
    // counted from here.
    const size_t before = Testing::ScriptedUser::GetTranscript().size();
    session.HandleError(Quarn::DBError(8208));
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), before + 1);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.id, 2512);
}

TEST_F(AppFixture, AReconnectWaitsOnTheClockWhileTheProgramKeepsAnsweringAndReportsWhatItCouldNotReconnect) {
    PlaceSolution();
    StartProgram();
    OVAppSession& session = *mApp->GetSession();
    // A message posted before the wait is handled during it.
    PostMessageW(AfxGetMainWnd()->GetSafeHwnd(), 0x5F5, 0, 0);
    // PostMessageW only queues the message, so this flag is set before anything handles it.
    // Finding it cleared afterwards shows that the program went on working during the wait.
    SetPendingWork(kPendingLocaleChanged);
    const int64_t start = Testing::Clock::GetMilliseconds();
    const size_t lost = AlertsWith(u"connection to the host was lost");

    // No host connection can be made here, so nothing comes back: never a
    // success. The connection-lost window comes up; its default reconnects
    // once more, and that failure is reported.
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    EXPECT_FALSE(session.HandleReconnect());

    EXPECT_GE(Testing::Clock::GetMilliseconds() - start, OVAppSession::kReconnectDelayMs);
    EXPECT_FALSE(HasPendingWork(kPendingLocaleChanged));
    ASSERT_GT(Testing::ScriptedUser::GetTranscript().size(), shown);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript()[shown].shown.id, 1527);
    EXPECT_EQ(AlertsWith(u"connection to the host was lost"), lost + 1);

    // Given up in the window, nothing more is said.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2).For(1527));
    EXPECT_FALSE(session.HandleReconnect());
    EXPECT_EQ(AlertsWith(u"connection to the host was lost"), lost + 1);

    // Called directly, the check reports the lost connection itself, which makes the second alert
    // since the baseline.
    EXPECT_TRUE(session.CheckFilesAfterReconnect().IsError());
    EXPECT_EQ(AlertsWith(u"connection to the host was lost"), lost + 2);
}
