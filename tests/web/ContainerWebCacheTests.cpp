/*
 * Checks the helpers that bring container content onto a web page: escaping text for HTML, turning
 * a path into a file address, cutting a name down to one that stays in the cache folder, and
 * writing a buffer to that folder. The first two tests are plain tables of input and expected
 * output. The last one redirects the shared cache path, which holds for the whole process, and
 * puts the earlier value back at its end.
 */
#include "web/ContainerWebCache.h"

#include "dbcore/DBBinaryData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using Quarn::unistring;

TEST(ContainerWebCache, EscapesPageTextAndAddresses) {
    struct Case {
        std::u16string in, out;
    };
    // Text that already looks escaped is escaped again, so &amp; becomes &amp;amp; and shows on
    // the page just as it was typed.
    const Case cases[] = {
        {u"photo.png", u"photo.png"},
        {u"a\"onerror=\"alert(1).png", u"a&quot;onerror=&quot;alert(1).png"},
        {u"it's.pdf", u"it&#39;s.pdf"},
        {u"<script>&amp;", u"&lt;script&gt;&amp;amp;"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainerWebCache::CleanupForHTML(unistring(c.in)), unistring(c.out));
    EXPECT_EQ(ContainerWebCache::FileAddress("/tmp/a b/\"x\"#1%.png"), "file:///tmp/a%20b/%22x%22%231%25.png");
}

TEST(ContainerWebCache, NamesFromRecordDataStayInsideTheFolder) {
    struct Case {
        std::string in, out;
    };
    // A backslash separates folders here too, so ..\..\boot.ini gives boot.ini. A name with
    // nothing usable after its last separator gives an empty string.
    const Case cases[] = {
        {"photo.png", "photo.png"},     {"../../etc/passwd", "passwd"}, {"..\\..\\boot.ini", "boot.ini"},
        {"..", ""},                     {".", ""},                      {"dir/", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainerWebCache::SafeCacheName(c.in), c.out) << c.in;
}

TEST(ContainerWebCache, WritesEachBufferOnceUnderItsBytesName) {
    // The process id keeps runs at the same time apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ov-webcache-" + std::to_string(long(getpid())));
    std::filesystem::remove_all(folder);
    const Quarn::UniversalPath before = Quarn::DBBinaryData::GetSharedCachePath();
    Quarn::DBBinaryData::SetSharedCachePath(Quarn::UniversalPath::FromPlatform(folder.string()));
    const std::vector<uint8_t> icon{0x89, 'P', 'N', 'G', 1, 2, 3};

    std::string first, second, other;
    ASSERT_FALSE(ContainerWebCache::WriteBufferToWebCache("png", icon, first).IsError());
    ASSERT_FALSE(ContainerWebCache::WriteBufferToWebCache("png", icon, second).IsError());
    ASSERT_FALSE(ContainerWebCache::WriteBufferToWebCache("png", {1}, other).IsError());
    EXPECT_EQ(first, second) << "equal bytes share one file";
    EXPECT_NE(first, other);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << "nothing left beside";
    }
    // Three writes leave two files, because the first two had the same bytes.
    EXPECT_EQ(files, 2u);
    const std::filesystem::path written = folder / ContainerWebCache::CacheFileName("png", icon);
    EXPECT_EQ(first, ContainerWebCache::FileAddress(written));
    std::ifstream in(written, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), icon);

    // The type goes into the file name, so separators, dots alone and an empty type are refused.
    // The address starts as "x" to show that a refusal clears it.
    for (const char* bad : {"../png", "a/b", "..", ""}) {
        std::string address = "x";
        EXPECT_EQ(ContainerWebCache::WriteBufferToWebCache(bad, icon, address).GetError(),
                  Quarn::DBError::kInvalidRequest)
            << bad;
        EXPECT_TRUE(address.empty());
    }
    Quarn::DBBinaryData::SetSharedCachePath(before);
    std::filesystem::remove_all(folder);
}
