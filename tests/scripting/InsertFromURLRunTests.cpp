// samples/runs/insert-from-url.txt: the page at the address typed into Fetch
// Notes' dialog reaches the contact's Notes.
#include "AppFixture.h"
#include "LocalHttpServer.h"

#include "viewkit/IImage.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using InsertFromURLRun = SampleRunFixture;

TEST_F(InsertFromURLRun, ThePageServedReachesTheNotes) {
    // The run script names this port.
    const std::string page = "Met at the lumen fair; wants the spring catalogue. Grüße!";
    std::atomic<int> served = 0;
    LocalHttpServer server(
        [&](const std::string& path) {
            ++served;
            return path == "/notes.txt" ? LocalHttpServer::Answer(200, page, "Content-Type: text/plain\r\n")
                                        : LocalHttpServer::Answer(404, "");
        },
        38917);
    ASSERT_TRUE(server.IsListening());
    ASSERT_EQ(Play("insert-from-url.txt"), 0);
    EXPECT_EQ(served, 1);
    EXPECT_EQ(ContactText(Copy(), u"Notes"), Quarn::unistring::FromUTF8(page));
    EXPECT_TRUE(Picture("insert-from-url-address.png"));
    EXPECT_TRUE(Picture("insert-from-url.png"));
}

} // namespace
