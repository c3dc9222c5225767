// samples/runs/open-remote.txt against a PostgreSQL server of the test's own
// hosting a copy of the sample as "Contacts": the run opens it through Open
// Remote and edits a record; the record is read back from the server.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBFile.h"
#include "dbcore/KTHost.h"
#include "testing/PostgresServer.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"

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

    // The dialog's picture lists the host's file; the form's shows the record.
    const IImage::Ptr files = Picture("open-remote-files.png");
    ASSERT_TRUE(files);
    const IImage::Ptr form = Picture("open-remote-form.png");
    ASSERT_TRUE(form);
}

} // namespace
