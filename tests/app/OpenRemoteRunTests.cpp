// samples/runs/open-remote.txt against a PostgreSQL server of the test's own
// hosting a copy of the sample as "Contacts": the run opens it through Open
// Remote and edits a record; the record is read back from the server.
#include "AppFixture.h"
#include "ClerkAccount.h"

#include "app/COVProApp.h"
#include "app/ForceSingle.h"
#include "app/HostNotices.h"
#include "app/OVAppFileUser.h"
#include "app/OVAppSession.h"
#include "headless/ScriptedUser.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "dbcore/DBFileUser.h"
#include "docwindow/WindowList.h"
#include "files/remote/DirectoryHosts.h"
#include "files/remote/NetworkSharing.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XRegistry.h"
#include "ui/dialogs/ErrorReporting.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBFile.h"
#include "dbcore/KTHost.h"
#include "headless/Clock.h"
#include "testing/PostgresServer.h"
#include "testing/SlapdServer.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

class OpenRemoteRun : public SampleRunFixture {
protected:
    void SetUp() override {
        SampleRunFixture::SetUp();
        if (!mServer.IsStarted()) return;
        mHost.host = mServer.GetSocketFolder();
        Quarn::DBFile sample;
        ASSERT_FALSE(sample.Open(Quarn::UniversalPath::FromPlatform(OV_TEST_SAMPLE_FILE), false, true).IsError());
        ASSERT_FALSE(sample.HostInto(mHost, "Contacts", {}, "setup").IsError());
        setenv("OV_TEST_PGHOST", mServer.GetSocketFolder().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("OV_TEST_PGHOST");
        SampleRunFixture::TearDown();
    }

    Testing::PostgresServer mServer;
    Quarn::HostAddress mHost;
};

TEST_F(OpenRemoteRun, TheRunOpensTheHostedFileAndItsEditReachesTheServer) {
    if (!mServer.IsStarted()) GTEST_SKIP() << mServer.GetReason();
    ASSERT_EQ(Play("open-remote.txt"), 0);
    // What the server holds now, copied into a file of this computer's.
    Quarn::DBFile hosted;
    ASSERT_FALSE(hosted.OpenHosted(Quarn::MakeHostedPath(mHost, "Contacts"), {}, "check").IsError());
    Testing::TemporaryFolder folder;
    const std::string copy = folder.Append("from-host.ovp12");
    ASSERT_FALSE(hosted.BackupInto(Quarn::UniversalPath::FromPlatform(copy)).IsError());
    EXPECT_EQ(ContactText(copy, u"Last Name"), u"Quillfeather-Remote");
    // The run's own copy of the sample on this computer was not touched.
    EXPECT_EQ(ContactText(Copy(), u"Last Name"), u"Quillfeather");

    // The dialog's picture lists the host's file ("Contacts", dark text at
    // the top of its file list); the form's picture is the hosted file's
    // window with the dialog gone, that place showing the form's empty field.
    const auto darkIn = [](const IImage& image) {
        int dark = 0;
        for (int y = 229; y < 242; ++y)
            for (int x = 445; x < 500; ++x) {
                const uint32_t p = image.GetPixel(x, y);
                dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100 ? 1 : 0;
            }
        return dark;
    };
    const IImage::Ptr files = Picture("open-remote-files.png");
    ASSERT_TRUE(files);
    EXPECT_GT(darkIn(*files), 20);
    const IImage::Ptr form = Picture("open-remote-form.png");
    ASSERT_TRUE(form);
    EXPECT_EQ(darkIn(*form), 0);
}

// samples/runs/hosted-two-users.txt: the run's user and Pat, a second client
// of the host with a connection of its own, on the same record. Pat's
// commit shows in the window without a step of the user's; a write of Pat's
// that asked for no lock is kept over the user's commit, which is refused
// with the record-changed alert; Pat's edit keeps the user's keystroke out
// with the alert naming Pat, and its release shows Pat's text. The host
// keeps the user's last edit, made over Pat's.
TEST_F(OpenRemoteRun, TwoClientsOfTheHostedFileLoseNoEditOfEachOther) {
    if (!mServer.IsStarted()) GTEST_SKIP() << mServer.GetReason();
    ASSERT_EQ(Play("hosted-two-users.txt"), 0);
    // What the window told of its Last Name at each stage.
    const auto lastName = [this](const std::string& name) {
        const std::string tree = FileBytes(mFiles.Append("build/" + name));
        const std::string label = "| Last Name | type 6 | enabled | value ";
        const size_t at = tree.find(label);
        if (at == std::string::npos) return "(no Last Name in " + name + ")";
        const size_t from = at + label.size();
        return tree.substr(from, tree.find('\n', from) - from);
    };
    EXPECT_EQ(lastName("two-users-1-entered.txt"), "Quillfeather");
    EXPECT_EQ(lastName("two-users-2-notice.txt"), "Pat");
    EXPECT_EQ(lastName("two-users-3-reverted.txt"), "Pat-Wrote");
    EXPECT_EQ(lastName("two-users-4-refused.txt"), "Pat-Wrote");
    EXPECT_EQ(lastName("two-users-5-released.txt"), "Pat-Edits");

    // The alerts shown: the record changed by another client, and the
    // record held by Pat on this machine.
    std::vector<std::string> alerts;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.shown.kind == Testing::ShownKind::kAlert) alerts.push_back(entry.shown.text.ToUTF8());
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[1].find(Testing::PostgresServer::ClientName("Pat")), std::string::npos) << alerts[1];

    // The pictures: the field's text changed by Pat's commit alone.
    const IImage::Ptr entered = Picture("two-users-1-entered.png");
    const IImage::Ptr notice = Picture("two-users-2-notice.png");
    ASSERT_TRUE(entered && notice);
    int changed = 0;
    for (int y = 112; y < 130; ++y)
        for (int x = 150; x < 400; ++x)
            changed += entered->GetPixel(x, y) != notice->GetPixel(x, y);
    EXPECT_GT(changed, 50);

    Quarn::DBFile hosted;
    ASSERT_FALSE(hosted.OpenHosted(Quarn::MakeHostedPath(mHost, "Contacts"), {}, "check").IsError());
    Testing::TemporaryFolder folder;
    const std::string copy = folder.Append("from-host.ovp12");
    ASSERT_FALSE(hosted.BackupInto(Quarn::UniversalPath::FromPlatform(copy)).IsError());
    EXPECT_EQ(ContactText(copy, u"Last Name"), u"Pat-Edits-Ann");
}

// samples/runs/open-remote-read-only.txt as a role the host lets only read
// the file: typing brings the privilege alert (1187) at once, the server
// keeps its text, and the window closes (the run ends).
TEST_F(OpenRemoteRun, ARoleThatMayOnlyReadOpensTheFileReadOnly) {
    if (!mServer.IsStarted()) GTEST_SKIP() << mServer.GetReason();
    ASSERT_EQ(mServer.RunSQL("postgres", "CREATE ROLE reader LOGIN"), 0);
    setenv("PGUSER", "reader", 1);
    const int exitCode = Play("open-remote-read-only.txt");
    unsetenv("PGUSER");
    ASSERT_EQ(exitCode, 0);
    int privilegeAlerts = 0;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        privilegeAlerts +=
            entry.shown.text.ToUTF8().find("access privileges do not allow") != std::string::npos;
    // Each of the seven keys typed is refused with it.
    EXPECT_EQ(privilegeAlerts, 7);
    Quarn::DBFile hosted;
    ASSERT_FALSE(hosted.OpenHosted(Quarn::MakeHostedPath(mHost, "Contacts"), {}, "check").IsError());
    Testing::TemporaryFolder folder;
    const std::string copy = folder.Append("from-host.ovp12");
    ASSERT_FALSE(hosted.BackupInto(Quarn::UniversalPath::FromPlatform(copy)).IsError());
    EXPECT_EQ(ContactText(copy, u"Last Name"), u"Quillfeather");
}

// The count down of the notice dialogs shows whole minutes, changed only at
// multiples of five.
TEST(HostNoticeDialogs, TheCountDownChangesOnlyAtMultiplesOfFive) {
    struct Case {
        int seconds;
        int lastShown;
        int shown;
    };
    const Case cases[] = {{1500, 30, 25}, {1490, 25, -1}, {1440, 25, -1}, {1200, 25, 20},
                          {1200, 20, -1}, {50, 5, -1},    {-300, 0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(CNotifyCloseDlog::CountDownAfterTick(c.seconds, c.lastShown), c.shown) << c.seconds;
}

// The program as a guest of a hosted file (it logs on with the password
// role, not as the file's owner): a close request of another guest is not
// obeyed, a message is shown, the owner's close request brings the close
// dialog, and Cancel there keeps the file open; OK closes it.
class HostNoticesApp : public AppFixture {};

TEST_F(HostNoticesApp, OnlyTheHostAsksToCloseAndCancelKeepsTheFile) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Quarn::HostAddress host;
    host.host = server.GetSocketFolder();
    {
        Quarn::DBFile sample;
        ASSERT_FALSE(sample.Open(Quarn::UniversalPath::FromPlatform(OV_TEST_SAMPLE_FILE), false, true).IsError());
        ASSERT_FALSE(sample.HostInto(host, "Contacts", {}, "setup").IsError());
    }
    const std::string role = Testing::PostgresServer::GetPasswordRole();
    ASSERT_EQ(server.RunSQL("Contacts", "INSERT INTO ovaccess VALUES ('" + role + "', 2)"), 0);
    PlaceSolution();
    StartProgram();
    OVAppSession* session = COVProApp::GetApp()->GetSession();
    ASSERT_TRUE(session);
    const Quarn::HostLogon guestLogon{role, Testing::PostgresServer::GetPassword()};
    session->SetHostLogon(host, guestLogon);
    const Quarn::UniversalPath path = Quarn::MakeHostedPath(host, "Contacts");
    Quarn::DBError error;
    ASSERT_TRUE(COVProApp::GetApp()->OpenDatabaseFile(path, error, {}, {}, false, false, false)) << error.GetError();
    // Who shares the file is its owner's to say, not a guest's.
    EXPECT_FALSE(IsCommandEnabled(GetFrontWindowModel(), 49291, false));

    Quarn::KTFile owner;
    Quarn::KTFile otherGuest;
    ASSERT_FALSE(owner.OpenHosted(path, {}, "Host Owner").IsError());
    ASSERT_FALSE(otherGuest.OpenHosted(path, guestLogon, "Other Guest").IsError());
    const auto send = [](Quarn::KTFile& from, int32_t kind, const std::string& text) {
        Quarn::HostNotice notice;
        notice.kind = kind;
        notice.sender = "someone";
        notice.text = text;
        ASSERT_FALSE(from.SendHostNotice(notice).IsError());
    };
    // The checks run until the dialog with the template asked for was shown.
    const auto checkUntilShown = [&](int templateId) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            session->CheckHostConnections();
            for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
                if (entry.shown.id == templateId) return true;
        }
        return false;
    };
    const auto shownCount = [](int templateId) {
        int count = 0;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            count += entry.shown.id == templateId ? 1 : 0;
        return count;
    };

    send(otherGuest, Quarn::HostNotice::kCloseFile, "Not yours to ask");
    send(otherGuest, Quarn::HostNotice::kMessage, "Lunch at noon");
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).For(CReceiveMsgDlg::kTemplate));
    ASSERT_TRUE(checkUntilShown(CReceiveMsgDlg::kTemplate));
    EXPECT_EQ(shownCount(CNotifyCloseDlog::kTemplate), 0);
    EXPECT_EQ(GetPendingCloseNoticeCount(), 0u);

    // An idle limit does not hold an account that may stay (access privilege 2).
    Quarn::HostNotice limit;
    limit.kind = Quarn::HostNotice::kIdleLimit;
    limit.number = 600;
    ASSERT_FALSE(owner.SendHostNotice(limit).IsError());
    send(owner, Quarn::HostNotice::kCloseFile, "The host closes Contacts");
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2).For(CNotifyCloseDlog::kTemplate));
    ASSERT_TRUE(checkUntilShown(CNotifyCloseDlog::kTemplate));
    const auto open = session->FindFileUser(path);
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->IsOpen());
    EXPECT_EQ(GetPendingCloseNoticeCount(), 0u);
    auto* appFile = dynamic_cast<OVAppFileUser*>(open.get());
    ASSERT_TRUE(appFile);
    EXPECT_EQ(appFile->GetIdleDisconnectLimit(), 0u);

    // Asked again, OK closes the file.
    send(owner, Quarn::HostNotice::kCloseFile, "The host closes Contacts now");
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).For(CNotifyCloseDlog::kTemplate));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shownCount(CNotifyCloseDlog::kTemplate) < 2 && std::chrono::steady_clock::now() < deadline)
        session->CheckHostConnections();
    EXPECT_EQ(shownCount(CNotifyCloseDlog::kTemplate), 2);
    EXPECT_FALSE(open->IsOpen());
    EXPECT_FALSE(session->FindFileUser(path));
}

// A guest whose account may not stay idle (the clerks' set lacks privilege
// 2): the host's limit is taken, another guest's is not; the last half
// minute before the limit brings a warning, whose Cancel counts as activity;
// half a minute past it the file is disconnected and closed, and the message
// names the host. Time is the program's clock, moved by the test.
TEST_F(HostNoticesApp, AnIdleGuestIsWarnedThenDisconnected) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Quarn::HostAddress host;
    host.host = server.GetSocketFolder();
    const std::string copy = CopyOfSample("Clerks.ovp12");
    AddClerkAccount(copy, u"Contact List");
    {
        Quarn::DBFile clerks;
        ASSERT_FALSE(clerks.Open(Quarn::UniversalPath::FromPlatform(copy), false, true).IsError());
        ASSERT_FALSE(clerks.HostInto(host, "Clerks", {}, "setup").IsError());
    }
    const std::string role = Testing::PostgresServer::GetPasswordRole();
    ASSERT_EQ(server.RunSQL("Clerks", "INSERT INTO ovaccess VALUES ('" + role + "', 2)"), 0);
    PlaceSolution();
    StartProgram();
    OVAppSession* session = COVProApp::GetApp()->GetSession();
    ASSERT_TRUE(session);
    const Quarn::HostLogon guestLogon{role, Testing::PostgresServer::GetPassword()};
    session->SetHostLogon(host, guestLogon);
    const Quarn::UniversalPath path = Quarn::MakeHostedPath(host, "Clerks");
    Quarn::DBError error;
    ASSERT_TRUE(COVProApp::GetApp()->OpenDatabaseFile(path, error, {}, {}, false, false, false)) << error.GetError();
    const auto open = session->FindFileUser(path);
    auto* appFile = dynamic_cast<OVAppFileUser*>(open.get());
    ASSERT_TRUE(appFile);
    OVAppFileUser& file = *appFile;

    Quarn::KTFile owner;
    Quarn::KTFile otherGuest;
    ASSERT_FALSE(owner.OpenHosted(path, {}, "Host Owner").IsError());
    ASSERT_FALSE(otherGuest.OpenHosted(path, guestLogon, "Other Guest").IsError());
    const auto send = [](Quarn::KTFile& from, int32_t kind, int64_t number) {
        Quarn::HostNotice notice;
        notice.kind = kind;
        notice.sender = "someone";
        notice.text = "Idle limits";
        notice.number = number;
        ASSERT_FALSE(from.SendHostNotice(notice).IsError());
    };
    send(owner, Quarn::HostNotice::kIdleLimit, 600);
    send(otherGuest, Quarn::HostNotice::kIdleLimit, 60);
    // The owner's message comes last: when it is shown, both limits were read.
    send(owner, Quarn::HostNotice::kMessage, 0);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).For(CReceiveMsgDlg::kTemplate));
    const auto shownCount = [](int templateId) {
        int count = 0;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            count += entry.shown.id == templateId ? 1 : 0;
        return count;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shownCount(CReceiveMsgDlg::kTemplate) == 0 && std::chrono::steady_clock::now() < deadline)
        session->CheckHostConnections();
    ASSERT_EQ(shownCount(CReceiveMsgDlg::kTemplate), 1);
    EXPECT_EQ(file.GetIdleDisconnectLimit(), 600u);

    struct Stage {
        const char* what;
        int64_t idleSeconds;
        size_t notices;
        bool disconnected;
    };
    const Stage stages[] = {
        {"not yet near the limit", 569, 0, false},
        {"the last half minute", 575, 1, false},
        {"just past the limit", 625, 1, false},
        {"half a minute past it", 631, 0, true},
    };
    for (const Stage& stage : stages) {
        ClearHostNotices();
        session->IndicateNotIdle();
        Testing::Clock::Advance(stage.idleSeconds * 1000);
        const auto disconnect = CheckIdleLimits(*session);
        EXPECT_EQ(GetPendingCloseNoticeCount(), stage.notices) << stage.what;
        EXPECT_EQ(disconnect.size(), stage.disconnected ? 1u : 0u) << stage.what;
        EXPECT_EQ(file.HasStateFlag(OVAppFileUser::kConnectionLost), stage.disconnected) << stage.what;
        const std::string message = GetPendingHostMessage().ToUTF8();
        EXPECT_EQ(message.find(host.GetText()) != std::string::npos, stage.disconnected) << stage.what << message;
    }
    ClearHostNotices();
    file.ClearStateFlags(OVAppFileUser::kConnectionLost);

    // The warning shown; Cancel keeps the file, and the session is no longer idle.
    session->IndicateNotIdle();
    Testing::Clock::Advance(580'000);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2).For(CNotifyCloseDlog::kTemplate));
    session->CheckHostConnections();
    EXPECT_EQ(shownCount(CNotifyCloseDlog::kTemplate), 1);
    EXPECT_TRUE(open->IsOpen());
    EXPECT_TRUE(CheckIdleLimits(*session).empty());
    EXPECT_EQ(GetPendingCloseNoticeCount(), 0u);

    // Past the limit the file is closed, and the message shown.
    Testing::Clock::Advance(700'000);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).For(CReceiveMsgDlg::kTemplate));
    session->CheckHostConnections();
    EXPECT_EQ(shownCount(CReceiveMsgDlg::kTemplate), 2);
    EXPECT_FALSE(open->IsOpen());
    EXPECT_FALSE(session->FindFileUser(path));
    EXPECT_TRUE(file.HasStateFlag(OVAppFileUser::kConnectionLost));
}

// Turning sharing off with a guest connected: the dialog lists the guest;
// Ask to Close sends the guest a close request from the host's own role and
// the dialog, closed while the guest stays, ends with 0; left up, it closes
// by itself with 1 once the last guest has left. The guest leaves at a time
// of the program's clock.
TEST_F(HostNoticesApp, TheCloseSharedFileDialogEndsWhenTheLastGuestLeaves) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Quarn::HostAddress host;
    host.host = server.GetSocketFolder();
    {
        Quarn::DBFile sample;
        ASSERT_FALSE(sample.Open(Quarn::UniversalPath::FromPlatform(OV_TEST_SAMPLE_FILE), false, true).IsError());
        ASSERT_FALSE(sample.HostInto(host, "Contacts", {}, "setup").IsError());
    }
    const std::string role = Testing::PostgresServer::GetPasswordRole();
    ASSERT_EQ(server.RunSQL("Contacts", "INSERT INTO ovaccess VALUES ('" + role + "', 2)"), 0);
    PlaceSolution();
    StartProgram();
    OVAppSession* session = COVProApp::GetApp()->GetSession();
    ASSERT_TRUE(session);
    // The program is the host here: it opens the file as its owner.
    const Quarn::UniversalPath path = Quarn::MakeHostedPath(host, "Contacts");
    Quarn::DBError error;
    ASSERT_TRUE(COVProApp::GetApp()->OpenDatabaseFile(path, error, {}, {}, false, false, false)) << error.GetError();
    const auto open = session->FindFileUser(path);
    auto* appFile = dynamic_cast<OVAppFileUser*>(open.get());
    ASSERT_TRUE(appFile);

    auto guest = std::make_unique<Quarn::KTFile>();
    ASSERT_FALSE(
        guest->OpenHosted(path, {role, Testing::PostgresServer::GetPassword()}, "Guest Gale").IsError());
    EXPECT_EQ(CForceSingleDlog::Guests(*appFile), std::vector<std::string>{"Guest Gale"});

    Testing::ScriptedUser::Queue(Testing::Answer::Button(CForceSingleDlog::kAskToCloseButton)
                                     .For(CForceSingleDlog::kTemplate));
    {
        CForceSingleDlog dialog(*appFile);
        EXPECT_EQ(dialog.DoModal(), 0);
    }
    std::optional<Quarn::HostNotice> request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request && std::chrono::steady_clock::now() < deadline) {
        std::vector<Quarn::HostNotice> received;
        ASSERT_FALSE(guest->ReadHostNotices(received).IsError());
        for (const Quarn::HostNotice& notice : received)
            if (notice.kind == Quarn::HostNotice::kCloseFile) request = notice;
    }
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->fromHost);

    Testing::Clock::CallAt(Testing::Clock::GetMilliseconds() + 5'000, [&guest] { guest.reset(); });
    Testing::ScriptedUser::Queue(Testing::Answer::Button(0).For(CForceSingleDlog::kTemplate));
    {
        CForceSingleDlog dialog(*appFile);
        EXPECT_EQ(dialog.DoModal(), 1);
    }
    EXPECT_FALSE(guest);
    EXPECT_TRUE(CForceSingleDlog::Guests(*appFile).empty());
    // With no guest left the dialog is not shown at all.
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    CForceSingleDlog dialog(*appFile);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown);
}

// A file shared on a host gives the server role of each of its accounts the
// account's rights: full access changes everything, a set that edits records
// changes records alone, a set that only views is not listed and only reads.
TEST_F(HostNoticesApp, EachAccountsRoleGetsTheAccountsRightsOnTheHost) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Quarn::HostAddress host;
    host.host = server.GetSocketFolder();
    // The sample's Typist and Viewer edit records; Clerk as the case gives it.
    const struct {
        uint32_t clerkBits;
        std::vector<std::pair<std::string, int>> rights;
        const char* held;
    } cases[] = {
        {Quarn::DBPrivileges::kNormalMenusPrivilege | Quarn::DBPrivileges::kEditPrivilege,
         {{"Admin", Quarn::kHostMayChangeAll},
          {"Typist", Quarn::kHostMayChangeRecords},
          {"Viewer", Quarn::kHostMayChangeRecords},
          {"Clerk", Quarn::kHostMayChangeRecords}},
         "Admin=2,Clerk=1,Typist=1,Viewer=1"},
        {Quarn::DBPrivileges::kNormalMenusPrivilege,
         {{"Admin", Quarn::kHostMayChangeAll},
          {"Typist", Quarn::kHostMayChangeRecords},
          {"Viewer", Quarn::kHostMayChangeRecords}},
         "Admin=2,Typist=1,Viewer=1"},
    };
    int made = 0;
    for (const auto& c : cases) {
        const std::string name = "Clerks" + std::to_string(++made);
        const std::string copy = CopyOfSample(name + ".ovp12");
        AddClerkAccount(copy, u"Contact List", c.clerkBits);
        Quarn::DBFile clerks;
        ASSERT_FALSE(clerks.Open(Quarn::UniversalPath::FromPlatform(copy), false, true).IsError());
        const std::vector<std::pair<std::string, int>> rights = HostedRoleRights(clerks);
        EXPECT_EQ(rights, c.rights) << name;
        ASSERT_FALSE(clerks.HostInto(host, name, {}, "setup", rights).IsError());
        EXPECT_EQ(server.QueryText(
                      name, "SELECT string_agg(role || '=' || rights, ',' ORDER BY role) FROM ovaccess"),
                  c.held);
    }
}

// Sharing Settings (the Share drop-down) of a hosted file the program opened
// as its owner: stopping asks first, then brings the close-shared-file
// dialog while a guest is connected; once the guest has left, the host no
// longer lets other roles connect. Asked again, sharing is on again. Upload
// to Host is for local files only.
TEST_F(HostNoticesApp, SharingSettingsStopAndStartSharingTheOwnersFile) {
    constexpr uint32_t kSharingSettings = 49291, kUploadToHost = 49413;
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Quarn::HostAddress host;
    host.host = server.GetSocketFolder();
    {
        Quarn::DBFile sample;
        ASSERT_FALSE(
            sample.Open(Quarn::UniversalPath::FromPlatform(OV_TEST_SAMPLE_FILE), false, true).IsError());
        ASSERT_FALSE(sample.HostInto(host, "Contacts", {}, "setup").IsError());
    }
    const std::string role = Testing::PostgresServer::GetPasswordRole();
    const Quarn::HostLogon guestLogon{role, Testing::PostgresServer::GetPassword()};
    PlaceSolution();
    StartProgram();
    const Quarn::UniversalPath path = Quarn::MakeHostedPath(host, "Contacts");
    Quarn::DBError error;
    ASSERT_TRUE(COVProApp::GetApp()->OpenDatabaseFile(path, error, {}, {}, false, false, false))
        << error.GetError();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->GetFileUser().IsRemote());
    EXPECT_TRUE(IsCommandEnabled(window, kSharingSettings, false));
    EXPECT_FALSE(IsCommandEnabled(window, kUploadToHost, false));
    const auto shared = [&] {
        return server.QueryText("postgres", "SELECT has_database_privilege('public', 'Contacts', 'CONNECT')");
    };
    // How often a question with these words was shown.
    const auto asked = [](const char* words) {
        int count = 0;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            count += entry.shown.text.ToUTF8().find(words) != std::string::npos ? 1 : 0;
        return count;
    };

    auto guest = std::make_unique<Quarn::KTFile>();
    ASSERT_FALSE(guest->OpenHosted(path, guestLogon, "Guest Gale").IsError());
    Testing::Clock::CallAt(Testing::Clock::GetMilliseconds() + 5'000, [&guest] { guest.reset(); });
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(0).For(CForceSingleDlog::kTemplate));
    ASSERT_TRUE(ExecuteCommand(window, kSharingSettings, 0));
    EXPECT_EQ(asked("Stop sharing it?"), 1);
    EXPECT_FALSE(guest);
    EXPECT_EQ(shared(), "f");
    Quarn::KTFile refused;
    EXPECT_TRUE(refused.OpenHosted(path, guestLogon, "Guest Gale").IsError());

    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    ASSERT_TRUE(ExecuteCommand(window, kSharingSettings, 0));
    EXPECT_EQ(asked("Let the host's other users open it?"), 1);
    EXPECT_EQ(shared(), "t");
    Quarn::KTFile welcome;
    EXPECT_FALSE(welcome.OpenHosted(path, guestLogon, "Guest Gale").IsError());
}

// File > Sharing's road: the front local file goes to the host and the
// hosted copy holds its records; a host where no server answers is said to
// be unreachable, not a file "?" that would not open.
TEST_F(HostNoticesApp, SharingPutsTheFileOnTheHostOrSaysTheHostIsUnreachable) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_TRUE(window);
    Quarn::OVFileUser* local = &window->GetFileUser();

    Testing::TemporaryFolder nobody;
    Quarn::HostAddress unreachable;
    unreachable.host = nobody.GetPath();
    Quarn::UniversalPath hosted;
    const Quarn::DBError refused = ShareOnHostAt(*local, unreachable, hosted);
    EXPECT_EQ(refused.GetError(), Quarn::kHostUnreachable);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    ShowErrorAlert(refused);
    ASSERT_FALSE(Testing::ScriptedUser::GetTranscript().empty());
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.text.ToUTF8(),
              "The host could not be reached.");

    Quarn::HostAddress host;
    host.host = server.GetSocketFolder();
    ASSERT_FALSE(ShareOnHostAt(*local, host, hosted).IsError());
    EXPECT_EQ(hosted, Quarn::MakeHostedPath(host, local->GetBaseName().ToUTF8()));
    Quarn::DBFile copy;
    ASSERT_FALSE(copy.OpenHosted(hosted, {}, "check").IsError());
    Testing::TemporaryFolder folder;
    const std::string backup = folder.Append("from-host.ovp12");
    ASSERT_FALSE(copy.BackupInto(Quarn::UniversalPath::FromPlatform(backup)).IsError());
    EXPECT_EQ(ContactText(backup, u"Last Name"), u"Quillfeather");
}

// samples/runs/directory-hosts.txt against an LDAP server of the test's own
// holding one registered host: the directory settings typed in the run are
// kept, and the host they find is listed.
class DirectoryHostsRun : public SampleRunFixture {};

TEST_F(DirectoryHostsRun, TheSettingsTypedListTheDirectorysHosts) {
    Testing::SlapdServer directory(
        std::string("dn: cn=Office,") + Testing::SlapdServer::GetBase() +
        "\nobjectClass: ovHostPoint\ncn: Office\nserviceBindingInformation: db.example\n"
        "keywords: C60D3ECE-38DE-4263-941F-A31B83D8DB13\n");
    if (!directory.IsStarted()) GTEST_SKIP() << directory.GetReason();
    setenv("OV_TEST_LDAPPORT", std::to_string(directory.GetPort()).c_str(), 1);
    const int result = Play("directory-hosts.txt");
    unsetenv("OV_TEST_LDAPPORT");
    ASSERT_EQ(result, 0);
    LDAPHostSettings kept;
    ReadLDAPSettings(kept);
    EXPECT_EQ(kept.serverAddress, "127.0.0.1");
    EXPECT_EQ(kept.serverPort, directory.GetPort());
    EXPECT_EQ(kept.searchBase, Testing::SlapdServer::GetBase());
    // The host's row ("Office (db.example:5003)") at the top of the host list.
    const IImage::Ptr hosts = Picture("directory-hosts.png");
    ASSERT_TRUE(hosts);
    int dark = 0;
    for (int y = 166; y < 179; ++y)
        for (int x = 447; x < 590; ++x) {
            const uint32_t p = hosts->GetPixel(x, y);
            dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100 ? 1 : 0;
        }
    EXPECT_GT(dark, 40);
    // The settings live on; the next test starts without them.
    WriteLDAPSettings(LDAPHostSettings{});
    XGetAppRegistry().DeleteSection(u"LDAPHostInfo");
}

} // namespace
