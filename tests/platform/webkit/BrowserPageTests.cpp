// The browser control renders real pages off screen: from data addresses and
// from a small HTTP server the tests start on the loopback address. Pages need
// a display; without one an X server of the tests' own (Xvfb) is started.
#include "webkit/BrowserPage.h"
#include "webkit/ShortcutFile.h"
#include "testing/XvfbServer.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Supplies a display before the first test runs, because googletest calls an environment's SetUp
// ahead of the tests. A non-empty DISPLAY is used as it is. If no server can be started, DISPLAY
// stays unset and REQUIRE_BROWSER decides whether a test is skipped.
class BrowserDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        const char* named = std::getenv("DISPLAY");
        if (named && *named) return;
        std::string display;
        mServer = Testing::StartXvfb(display, true);
        if (mServer > 0) setenv("DISPLAY", display.c_str(), 1);
    }
    void TearDown() override {
        // The toolkit holds its connection to the server until the process
        // ends, and the server ends with it; one no client reached is reached now.
        if (mServer > 0) (void)Browser::Available();
    }

private:
    // Above zero only when SetUp started a server, so TearDown does nothing for a display that was
    // already there.
    pid_t mServer{0};
};

// The initializer runs before main, which registers the environment without any code in main.
// googletest takes ownership of the object and deletes it, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const sBrowserDisplay =
    ::testing::AddGlobalTestEnvironment(new BrowserDisplay);

// Writes down what the page reports and answers its questions. The page calls it through a plain
// pointer, so each test declares the recorder before the page and it is destroyed after it.
struct Recorder : Browser::PageListener {
    std::vector<std::string> navigations;
    std::vector<std::string> dialogs;
    std::vector<Browser::LoadEvent> events;
    bool allowLinks{true};
    double lastProgress{0};

    void OnLoadEvent(Browser::LoadEvent event, const std::string&) override { events.push_back(event); }
    void OnProgress(double fraction) override { lastProgress = fraction; }
    bool OnNavigate(const std::string& address, bool link) override {
        navigations.push_back(address);
        // Only link navigations can be refused: with allowLinks false, a link gives false while
        // any other navigation still gives true.
        return !link || allowLinks;
    }
    bool OnScriptDialog(const std::string& message) override {
        dialogs.push_back(message);
        // Accepts the dialog, which is why the script's confirm() evaluates to true in the "ask"
        // case below.
        return true;
    }
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the test body running.
#define REQUIRE_BROWSER()                                                                                      \
    if (!Browser::Available()) GTEST_SKIP() << "no display for the browser control (Xvfb not installed?)"

constexpr int32_t kWait = 20000;

// Rows are stored one after another without padding: in a shot 200 wide, (150, 100) is element 100
// * 200 + 150 = 20150. The mask drops the top byte, so colours compare as 0xRRGGBB whatever the
// alpha is. The point must lie inside the shot, as nothing checks it here.
uint32_t PixelAt(const Browser::Snapshot& shot, int32_t x, int32_t y) {
    return shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)] & 0xFFFFFFu;
}

// Answers requests for both the plain and the TLS server. libsoup calls it from the GLib main
// context, so a page is served only while the test waits or pumps events.
void ServePage(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
    const std::string at = path;
    std::string body, type = "text/html";
    if (at == "/page") {
        // "é" in Latin-1: one byte the page's declared character set names.
        body = "<html><head><title>Served</title></head><body>caf\xE9</body></html>";
        type = "text/html; charset=iso-8859-1";
    } else if (at == "/green") {
        // The link fills the whole 200 by 120 view, so a click at (150, 100) hits it. It has no
        // background of its own, and its text sits at the top left, so that same point shows the
        // body's green.
        body = "<body style='margin:0;background:#00ff00'><a href='/blue' "
               "style='display:block;width:200px;height:120px'>go</a></body>";
    } else if (at == "/blue") {
        body = "<body style='background:#0000ff'></body>";
    } else {
        // Other paths a browser may ask for by itself, such as an icon, end here without a body.
        soup_server_message_set_status(message, 404, nullptr);
        return;
    }
    soup_server_message_set_status(message, 200, nullptr);
    // The copy is needed because body is a local string that is gone when the handler returns,
    // before the answer is written out.
    soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

/// A server on the loopback address at a free port, for one test.
class LocalServer {
public:
    LocalServer() : mServer(soup_server_new(nullptr, nullptr)) {
        soup_server_add_handler(mServer, nullptr, ServePage, nullptr, nullptr);
        // Port 0 lets the system choose a free port, so test runs side by side do not collide. On
        // failure mPort stays 0 and Listening() tells the test.
        if (!soup_server_listen_local(mServer, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr)) return;
        GSList* uris = soup_server_get_uris(mServer);
        // The chosen port is known only from the server's own addresses. The list and its entries
        // belong to the caller, hence the full free.
        if (uris) mPort = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~LocalServer() { g_object_unref(mServer); }
    // The path must begin with a slash. The numeric address matches the IPv4-only listener; a host
    // name could resolve to IPv6.
    std::string At(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
    bool Listening() const { return mPort > 0; }

private:
    SoupServer* mServer;
    int mPort{0};
};

TEST(BrowserPage, LoadsRendersAndFollowsOrRefusesLinks) {
    REQUIRE_BROWSER();
    Recorder recorder;
    auto page = Browser::BrowserPage::Create(200, 120, &recorder);
    ASSERT_TRUE(page);
    LocalServer server;
    ASSERT_TRUE(server.Listening());
    const std::string first = server.At("/green");
    page->LoadAddress(first);
    ASSERT_TRUE(page->WaitForLoad(kWait));
    EXPECT_EQ(recorder.events.front(), Browser::LoadEvent::kStarted);
    EXPECT_EQ(recorder.events.back(), Browser::LoadEvent::kFinished);
    EXPECT_DOUBLE_EQ(recorder.lastProgress, 1.0);
    // A load started through LoadAddress does not reach OnNavigate, so the count of 1 after the
    // click below is the click's alone.
    EXPECT_TRUE(recorder.navigations.empty()) << "the holder's own load is not put to it";
    Browser::Snapshot shot;
    ASSERT_TRUE(page->TakeSnapshot(shot, kWait));
    EXPECT_EQ(shot.width, 200);
    EXPECT_EQ(PixelAt(shot, 150, 100), 0x00FF00u);

    // A refused link leaves the page where it is.
    recorder.allowLinks = false;
    page->SendClick(150, 100, 1);
    // The click is handled while events are pumped; this ends as soon as the recorder has been
    // asked.
    Browser::Pump(500, [&] { return !recorder.navigations.empty(); });
    ASSERT_EQ(recorder.navigations.size(), 1u);
    // The result is left unchecked, since a refused link need not start a load. What counts is the
    // address afterwards.
    page->WaitForLoad(kWait);
    EXPECT_EQ(page->GetAddress(), first);

    // An allowed one is followed, and back returns.
    recorder.allowLinks = true;
    page->SendClick(150, 100, 1);
    // Both conditions are needed: right after the click the page may not be loading yet, and the
    // address may change before the new page is ready to be drawn.
    Browser::Pump(kWait, [&] { return page->GetAddress() != first && !page->IsLoading(); });
    ASSERT_TRUE(page->TakeSnapshot(shot, kWait));
    EXPECT_EQ(PixelAt(shot, 150, 100), 0x0000FFu);
    ASSERT_TRUE(page->GoBack());
    ASSERT_TRUE(page->WaitForLoad(kWait));
    EXPECT_EQ(page->GetAddress(), first);
    // Going back leaves /blue ahead in the history.
    EXPECT_TRUE(page->CanGoForward());
}

TEST(BrowserPage, CallsPageFunctionsWithValuesAndAnswersDialogs) {
    REQUIRE_BROWSER();
    Recorder recorder;
    auto page = Browser::BrowserPage::Create(100, 100, &recorder);
    ASSERT_TRUE(page);
    page->LoadAddress("data:text/html,<script>function greet(a,b){return 'hi '+a+b}"
                      "function count(){return 22}function ask(){return confirm('sure?')}</script>");
    ASSERT_TRUE(page->WaitForLoad(kWait));
    struct Case {
        std::string name;
        std::vector<std::string> values;
        Browser::ScriptResult::Kind kind;
        std::string text;
    };
    // The first case passes quotes and script text as values, and they must come back letter for
    // letter: "hi " + "a'); alert('x" + "\"b". The fourth uses a call expression as the name,
    // which must be looked up as a name and not run. A boolean is neither string nor number, so
    // "ask" gives kOther with its text.
    const Case cases[] = {
        {"greet", {"a'); alert('x", "\"b"}, Browser::ScriptResult::kString, "hi a'); alert('x\"b"},
        {"count", {}, Browser::ScriptResult::kNumber, "22"},
        {"missing", {}, Browser::ScriptResult::kNoFunction, ""},
        {"alert('x')", {}, Browser::ScriptResult::kNoFunction, ""},
        {"ask", {}, Browser::ScriptResult::kOther, "true"},
    };
    for (const Case& c : cases) {
        const Browser::ScriptResult result = page->CallFunction(c.name, c.values, kWait);
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(result.text, c.text) << c.name;
    }
    // Had a value or a name been run as script, an alert "x" would stand in this list as well.
    EXPECT_EQ(recorder.dialogs, std::vector<std::string>{"sure?"}) << "only the page's own confirm";
}

// A shortcut file names its address in its "InternetShortcut" section;
// anything else names none.
TEST(ShortcutFile, GivesTheAddressOfAShortcutOnly) {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/ov-url-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    struct Case {
        std::string text, address;
    };
    // Section and address are found with either line ending, and "Url" counts as "URL". An address
    // outside the section gives nothing, and one of 2000 characters gives an empty result, not a
    // shortened one.
    const Case cases[] = {
        {"[InternetShortcut]\nURL=https://example.org/a?b=1\n", "https://example.org/a?b=1"},
        {"[InternetShortcut]\r\nUrl=file:///tmp/x.png\r\n", "file:///tmp/x.png"},
        {"[Other]\nURL=https://example.org/\n", ""},
        {"URL=https://example.org/\n", ""},
        {"[InternetShortcut]\nURL=" + std::string(2000, 'a') + "\n", ""},
        {"", ""},
    };
    const std::string path = std::string(folder) + "/link.url";
    for (const Case& c : cases) {
        // Binary mode keeps the line endings as written, and opening for writing empties the file
        // of the case before. It is closed before the read so that the buffered text is on disk.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(c.text.data(), 1, c.text.size(), file);
        std::fclose(file);
        EXPECT_EQ(Browser::ReadShortcutAddress(path), c.address) << c.text.substr(0, 40);
    }
    EXPECT_EQ(Browser::ReadShortcutAddress(folder), "") << "a folder is no shortcut";
    // The file goes first because rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(folder);
}

/// A server on the loopback address speaking TLS with a certificate made
/// for it here, signed by nobody the desktop trusts.
class LocalSecureServer {
public:
    // Each step that fails returns early with mPort still 0, so Listening() is false, and the
    // destructor copes with whatever had been made by then.
    LocalSecureServer() {
        char folder[] = "/tmp/ov-tls-XXXXXX";
        if (!mkdtemp(folder)) return;
        // Stored before openssl runs, so the folder is removed even when a later step fails.
        mFolder = folder;
        // -nodes leaves the key without a passphrase, so it can be read below without asking for
        // one.
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
                                 mFolder + "/key.pem' -out '" + mFolder + "/cert.pem' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        GTlsCertificate* certificate = g_tls_certificate_new_from_files((mFolder + "/cert.pem").c_str(),
                                                                        (mFolder + "/key.pem").c_str(), nullptr);
        if (!certificate) return;
        mServer = soup_server_new("tls-certificate", certificate, nullptr);
        // The server holds its own reference to the certificate; this drops the local one.
        g_object_unref(certificate);
        soup_server_add_handler(mServer, nullptr, ServePage, nullptr, nullptr);
        // In C++ the combined flags are an int, so they need the cast back to the enum.
        if (!soup_server_listen_local(mServer, 0,
                                      SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS),
                                      nullptr))
            return;
        GSList* uris = soup_server_get_uris(mServer);
        if (uris) mPort = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~LocalSecureServer() {
        if (mServer) g_object_unref(mServer);
        if (!mFolder.empty()) std::system(("rm -rf '" + mFolder + "'").c_str());
    }
    std::string At(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(mPort) + path; }
    bool Listening() const { return mPort > 0; }

private:
    std::string mFolder;
    SoupServer* mServer{nullptr};
    int mPort{0};
};

// A page over TLS whose certificate nobody vouches for is not shown, and
// never counts as secure.
TEST(BrowserPage, AnUnverifiedCertificateIsRefusedAndNotSecure) {
    REQUIRE_BROWSER();
    LocalSecureServer server;
    // A missing openssl tool skips the test, since it says nothing about the page.
    if (!server.Listening()) GTEST_SKIP() << "no certificate could be made here (openssl)";
    Recorder recorder;
    auto page = Browser::BrowserPage::Create(100, 60, &recorder);
    ASSERT_TRUE(page);
    page->LoadAddress(server.At("/green"));
    // Not asserted, because this load is meant to fail; the recorded events are what is checked.
    page->WaitForLoad(kWait);
    // The failure is told, then the load's end.
    EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), Browser::LoadEvent::kFailed),
              recorder.events.end());
    EXPECT_FALSE(page->IsSecure());
}

TEST(BrowserPage, GivesTheServedBytesZoomAndStyleSheet) {
    REQUIRE_BROWSER();
    LocalServer server;
    ASSERT_TRUE(server.Listening());
    const std::string address = server.At("/page");
    Recorder recorder;
    auto page = Browser::BrowserPage::Create(100, 100, &recorder);
    ASSERT_TRUE(page);
    // Style sheet and zoom are both set before the load, so they have to hold for a page that
    // comes later.
    page->SetStyleSheet("BODY{Zoom:150%}");
    page->SetZoom(1.5);
    page->LoadAddress(address);
    ASSERT_TRUE(page->WaitForLoad(kWait));
    // The title may arrive after the load has ended, so it is waited for separately.
    Browser::Pump(kWait, [&] { return !page->GetTitle().empty(); });
    EXPECT_EQ(page->GetTitle(), "Served");
    EXPECT_FALSE(page->IsSecure());
    std::vector<uint8_t> bytes;
    std::string mime;
    ASSERT_TRUE(page->GetMainResource(bytes, mime, kWait));
    // The header sent was "text/html; charset=iso-8859-1"; the type comes back without its
    // parameter.
    EXPECT_EQ(mime, "text/html");
    // The markup before the text is 46 bytes long (6 + 6 + 7 + 6 + 8 + 7 + 6). Finding the single
    // byte E9 there shows the bytes are as served, not converted to UTF-8.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("caf\xE9"), 46u);
    const Browser::ScriptResult set = page->RunOwnScript("return document.characterSet;", kWait);
    // The web's encoding rules treat the label iso-8859-1 as windows-1252, and the page reports
    // that name.
    EXPECT_EQ(set.text, "windows-1252");
    EXPECT_DOUBLE_EQ(page->GetZoom(), 1.5);
    // The sheet's 150% is read as 1.5 and not 2.25, so the page zoom of 1.5 is kept apart from the
    // style.
    EXPECT_EQ(page->RunOwnScript("return getComputedStyle(document.body).zoom;", kWait).text, "1.5");
}

} // namespace

TEST(BrowserPage, TypesProgramKeysAndCopiesAndPastesInThePage) {
    REQUIRE_BROWSER();
    Recorder recorder;
    auto page = Browser::BrowserPage::Create(200, 60, &recorder);
    ASSERT_TRUE(page);
    page->LoadAddress("data:text/html,<input id=t autofocus>");
    ASSERT_TRUE(page->WaitForLoad(kWait));
    // Asks the page anew at each call, so the Pump calls below can poll it until the typed keys
    // have taken effect.
    const auto value = [&] { return page->RunOwnScript("return document.getElementById('t').value;", kWait).text; };
    EXPECT_TRUE(page->SendVirtualKey('A', u'a', false, false, false));
    EXPECT_TRUE(page->SendVirtualKey('B', u'B', false, true, false));
    Browser::Pump(kWait, [&] { return value() == "aB"; });
    // Checked again because Pump also ends when its time runs out.
    ASSERT_EQ(value(), "aB");
    // Ctrl+C copies the selection in the page; Ctrl+V puts it back at the end.
    (void)page->RunOwnScript("document.getElementById('t').select(); return 0;", kWait);
    EXPECT_TRUE(page->SendVirtualKey('C', 0, true, false, false));
    // End drops the selection and puts the caret after "aB". Without it, the paste would replace
    // the selected "aB" with itself and the value would never become "aBaB".
    EXPECT_TRUE(page->SendVirtualKey(0x23, 0, false, false, false)); // End
    EXPECT_TRUE(page->SendVirtualKey('V', 0, true, false, false));
    Browser::Pump(kWait, [&] { return value() == "aBaB"; });
    EXPECT_EQ(value(), "aBaB");
    EXPECT_FALSE(page->SendVirtualKey(0xFF, 0, false, false, false)) << "a key the page has no name for";
}

TEST(BrowserPage, ClearingHistoryKeepsThePageAndItsZoom) {
    REQUIRE_BROWSER();
    Recorder recorder;
    auto page = Browser::BrowserPage::Create(100, 60, &recorder);
    ASSERT_TRUE(page);
    page->LoadAddress("data:text/html,<p>first");
    ASSERT_TRUE(page->WaitForLoad(kWait));
    const std::string second = "data:text/html,<title>second</title><p>second";
    // A second load gives the history an entry to go back to; without one, the checks after
    // clearing would prove nothing.
    page->LoadAddress(second);
    ASSERT_TRUE(page->WaitForLoad(kWait));
    // Set after the load, so that clearing has a zoom other than the default to preserve.
    page->SetZoom(1.5);
    ASSERT_TRUE(page->CanGoBack());
    page->ClearHistory();
    // Clearing is followed by a load that has to end before address, title and zoom are compared.
    ASSERT_TRUE(page->WaitForLoad(kWait));
    Browser::Pump(kWait, [&] { return page->GetTitle() == "second"; });
    EXPECT_FALSE(page->CanGoBack());
    EXPECT_FALSE(page->CanGoForward());
    EXPECT_EQ(page->GetAddress(), second);
    EXPECT_EQ(page->GetTitle(), "second");
    EXPECT_DOUBLE_EQ(page->GetZoom(), 1.5);
    EXPECT_FALSE(page->GoBack());
}
