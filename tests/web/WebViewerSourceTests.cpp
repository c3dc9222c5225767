// A web viewer's texts: the page's bytes decoded by their character set, the
// extension of data content, the address handed to the browser control, the
// loading message; and its status bar's sizes and drawing.
#include "web/WVStatusBar.h"
#include "web/WebViewerSource.h"

#include "main/EnglishModule.h"


#include <gtest/gtest.h>

namespace {

using Quarn::unistring;

TEST(WebViewerSource, DecodesByTheDeclaredCharacterSet) {
    // Names are looked up exactly as the table holds them.
    EXPECT_EQ(WebViewerSource::LookupCodePage("utf-8"), 65001);
    EXPECT_EQ(WebViewerSource::LookupCodePage("UTF-8"), 1252);
    EXPECT_EQ(WebViewerSource::LookupCodePage("cp500"), 775);
    EXPECT_EQ(WebViewerSource::LookupCodePage("iso-8859-1"), 1252);
    struct Case {
        std::string bytes;
        std::string charset;
        std::u16string text;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "utf-8", u"caf\u00E9"},
        // Upper case is no name of the table: the ANSI code page reads both bytes.
        {"caf\xC3\xA9", "UTF-8", u"caf\u00C3\u00A9"},
        // cp500 is read as code page 775 (Baltic): 0x9C there is £ as in 437, 0xE0 is Ó.
        {"\x9C\xE0", "cp500", u"\u00A3\u00D3"},
        {"\x80x", "windows-1252", u"\u20ACx"},
        {"", "", u""},
        // UTF-16 after a byte-order mark; six bytes give two characters.
        {std::string("\xFE\xFF\x00\x61\x00\x62", 6), "unicodeFFFE", u"ab"},
        {std::string("\xFF\xFE\x61\x00\x62\x00", 6), "unicode", u"ab"},
        {std::string("\xFF", 1), "unicode", u""},
    };
    for (const Case& c : cases) {
        unistring text;
        EXPECT_TRUE(WebViewerSource::DecodePageBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                                     c.charset, text))
            << c.charset;
        EXPECT_EQ(std::u16string(text), c.text) << c.charset;
    }
}

TEST(WebViewerSource, ExtensionsOfDataContent) {
    struct Case {
        const char* mime;
        bool found;
        const char* extension;
        bool mark;
    };
    const Case cases[] = {
        {"image/svg+xml", true, ".svg", true}, {"text/html", true, ".htm", true},
        {"image/PNG", true, ".png", false},    {"text/richtext", true, ".rtf", true},
        {"application/octet-stream", false, ".txt", true}, {"text/", false, ".txt", true},
        {"html", false, ".txt", true},
    };
    for (const Case& c : cases) {
        std::string extension = "unset";
        bool mark = true; // a type of no row keeps the mark it had
        EXPECT_EQ(WebViewerSource::ExtensionForMimeType(c.mime, extension, mark), c.found) << c.mime;
        EXPECT_EQ(extension, c.extension) << c.mime;
        EXPECT_EQ(mark, c.mark) << c.mime;
    }
    unistring text;
    const std::string file = "\xEF\xBB\xBFh\xC3\xA9";
    EXPECT_TRUE(WebViewerSource::ReadBackDataContent({file.begin(), file.end()}, text));
    EXPECT_EQ(std::u16string(text), u"h\u00E9");
    EXPECT_FALSE(WebViewerSource::ReadBackDataContent({0xEF, 0xBB, 0xBF}, text));
}

TEST(WebViewerSource, AddressesAndLoadingMessages) {
    // The loading messages are the English module's texts.
    EnglishModule english;
    struct Address {
        const char* source;
        const char* handed;
    };
    const Address addresses[] = {
        // A page's own "#" and "%" (colours, widths) are text, not address syntax.
        {"data:text/html,<b style='color:#f00;width:50%'>x y</b>",
         "data:text/html,%3Cb%20style='color:%23f00;width:50%25'%3Ex%20y%3C/b%3E"},
        {"DATA:,#", "DATA:,%23"},
        {"http://example.test/a#b", "http://example.test/a#b"},
        {"data:no-comma", "data:no-comma"},
    };
    for (const Address& a : addresses) EXPECT_EQ(WebViewerSource::AddressForControl(a.source), a.handed) << a.source;

    struct Message {
        const char* address;
        const char* source;
        bool container;
        std::u16string text;
    };
    const Message messages[] = {
        {"http://127.0.0.1/x", "", false, u"Loading \"http://127.0.0.1/x\""},
        {"mailto:someone@example.test", "", false, u""},
        {"http://x.test/?mailto", "", false, u"Loading \"http://x.test/?mailto\""},
        {"about:blank", "", false, u""},
        {"about:blank", "http://s.test/", false, u"Loading \"http://s.test/\""},
        {"about:blank", "MAILTO:a@b", false, u""},
        {"http://127.0.0.1/x", "", true, u"Preparing the window\u2026"},
        {"", "http://s.test/", false, u""},
    };
    for (const Message& m : messages)
        EXPECT_EQ(std::u16string(WebViewerSource::LoadingMessage(m.address, m.source, m.container)), m.text)
            << m.address;
}

TEST(WVStatusBar, HeightsLayoutAndOnePostPerText) {
    struct Case {
        bool text, progress, lock;
        int32_t height;
    };
    const Case cases[] = {
        {false, false, false, 0}, {false, false, true, 20}, {true, true, false, 22}, {true, true, true, 22},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WVStatusBar(c.text, c.progress, c.lock).GetStatusBarHeight(15), c.height)
            << c.text << c.progress << c.lock;

    WVStatusBar bar(true, true, false);
    int posted = 0, redrawn = 0;
    bar.SetViewLink({[&](const unistring&) { ++posted; }, [&] { ++redrawn; }});
    bar.SetStatusMessage(u"Loading");
    bar.SetStatusMessage(u"Loading");
    EXPECT_EQ(posted, 1);
    // 0.005 of a 150-unit bar is under a unit wide: nothing is filled.
    const WVStatusBar::Layout layout = bar.ComputeLayout({0, 0, 152, 100}, 15);
    EXPECT_DOUBLE_EQ(layout.progress.width, 150);
    EXPECT_DOUBLE_EQ(layout.bar.y, 78);
    bar.SetStatusProgress(0.005);
    EXPECT_TRUE(bar.FilledProgress(layout).IsEmpty());
    bar.SetStatusProgress(0.5);
    EXPECT_DOUBLE_EQ(bar.FilledProgress(layout).width, 75);
    EXPECT_EQ(redrawn, 2);
    // A part not shown ignores its state.
    bar.SetStatusSecure(true);
    EXPECT_FALSE(bar.IsSecure());
}

} // namespace
