// Reading a web address: what comes back, and the bounds that keep an address
// from hanging the program, filling its memory or reaching beyond the web.
#include "LocalHttpServer.h"
#include "netkit/UrlFetch.h"

#include <gtest/gtest.h>

namespace {

using Net::FetchError;

TEST(UrlFetchTest, APageIsReadWithinItsBoundsAndOnlyOverTheWeb) {
    // The umlaut and sharp s are outside ASCII, so the body comparison also shows that UTF-8 text
    // comes through unchanged.
    const std::string page = "Grüße from the page\n";
    LocalHttpServer server([&](const std::string& path) -> std::string {
        if (path == "/page") return LocalHttpServer::Answer(200, page, "Content-Type: text/plain; charset=utf-8\r\n");
        if (path == "/moved") return LocalHttpServer::Answer(302, "", "Location: /page\r\n");
        if (path == "/to-a-file") return LocalHttpServer::Answer(302, "", "Location: file:///etc/passwd\r\n");
        if (path == "/big") return LocalHttpServer::Answer(200, std::string(4096, 'x'));
        if (path == "/silent") return {};
        return LocalHttpServer::Answer(404, "none here");
    });
    struct Case {
        std::string url;
        FetchError error;
        std::string body;
    };
    const Case cases[] = {
        {server.Url("/page"), FetchError::kNone, page},
        {server.Url("/moved"), FetchError::kNone, page},
        {server.Url("/to-a-file"), FetchError::kBadAddress, ""},
        {server.Url("/missing"), FetchError::kHttpStatus, ""},
        {server.Url("/big"), FetchError::kTooLarge, ""},
        {server.Url("/silent"), FetchError::kTimedOut, ""},
        {"file:///etc/passwd", FetchError::kBadAddress, ""},
        {"ftp://127.0.0.1/a", FetchError::kBadAddress, ""},
        {"HTTP://127.0.0.1:1/", FetchError::kUnreachable, ""},
        {server.Url("/page\r\nX-Injected: 1"), FetchError::kBadAddress, ""},
    };
    Net::FetchLimits limits;
    limits.timeoutSeconds = 1;
    // The page is a few dozen bytes and fits, while /big sends 4096, four times this limit.
    limits.maxBytes = 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Net::FetchResult result = Net::FetchURL(c.url, limits);
        EXPECT_EQ(result.error, c.error) << result.detail;
        // Compared for failures too: neither the 404's "none here" nor the first part of /big may
        // be left in the body.
        EXPECT_EQ(result.body, c.body);
    }
}

} // namespace
