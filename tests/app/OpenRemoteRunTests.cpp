// samples/runs/open-remote.txt against a PostgreSQL server of the test's own
// hosting a copy of the sample as "Contacts": the run opens it through Open
// Remote and edits a record; the record is read back from the server.
#include "AppFixture.h"

#include "app/COVProApp.h"
#include "app/HostNotices.h"
#include "app/OVAppSession.h"
#include "dbcore/DBFileUser.h"
#include "testing/ScriptedUser.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBFile.h"
#include "dbcore/KTHost.h"
#include "testing/PostgresServer.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"

#include <chrono>
#include <cstdlib>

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
// dialog, and Cancel there keeps the file open.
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
    ASSERT_EQ(server.RunSQL("Contacts", "GRANT ALL ON kt, ovhosted TO " + role), 0);
    PlaceSolution();
    StartProgram();
    OVAppSession* session = COVProApp::GetApp()->GetSession();
    ASSERT_TRUE(session);
    const Quarn::HostLogon guestLogon{role, Testing::PostgresServer::GetPassword()};
    session->SetHostLogon(host, guestLogon);
    const Quarn::UniversalPath path = Quarn::MakeHostedPath(host, "Contacts");
    Quarn::DBError error;
    ASSERT_TRUE(COVProApp::GetApp()->OpenDatabaseFile(path, error, {}, {}, false, false, false)) << error.GetError();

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

    send(owner, Quarn::HostNotice::kCloseFile, "The host closes Contacts");
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2).For(CNotifyCloseDlog::kTemplate));
    ASSERT_TRUE(checkUntilShown(CNotifyCloseDlog::kTemplate));
    const auto open = session->FindFileUser(path);
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->IsOpen());
    EXPECT_EQ(GetPendingCloseNoticeCount(), 0u);
}

} // namespace
