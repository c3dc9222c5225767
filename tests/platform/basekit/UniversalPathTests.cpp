/*
 * Checks how a path converts between the text a user enters, the form the platform takes and the
 * kind its prefix gives, and how its name, parent and extension are taken from it. The plain tests
 * walk tables of inputs and compare the results in place, with SCOPED_TRACE naming the row that
 * fails. The last test gives each extreme text to RunMeasured, whose lambda hands back a short
 * text as its outcome, so that both the result and the growth of memory are judged after the run.
 */
#include "basekit/UniversalPath.h"
#include "main/PeakMemory.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quarn;

TEST(UniversalPath, UserEntryFormsGiveKindAndPath) {
    struct EntryCase {
        const char16_t* text;
        UniversalPath::Kind kind;
        const char* platform;
        const char16_t* userEntry;
    };
    const EntryCase cases[] = {
        {u"file:/tmp/a.ovp12", UniversalPath::kFile, "/tmp/a.ovp12", u"file:/tmp/a.ovp12"},
        {u"FILE:/tmp/a.ovp12", UniversalPath::kFile, "/tmp/a.ovp12", u"file:/tmp/a.ovp12"},
        {u"image:/pics/p.png", UniversalPath::kImage, "/pics/p.png", u"image:/pics/p.png"},
        {u"/no/prefix.txt", UniversalPath::kFile, "/no/prefix.txt", u"file:/no/prefix.txt"},
        {u"ovnet:/host/file.ovp12", UniversalPath::kOVNet, "host/file.ovp12", u"ovnet:/host/file.ovp12"},
        {u"ovnet://host/file.ovp12", UniversalPath::kOVNet, "host/file.ovp12", u"ovnet:/host/file.ovp12"},
        {u"ovcloud:/team/Sales", UniversalPath::kOVCloud, "team/Sales", u"ovcloud:/team/Sales"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(unistring(c.text).ToUTF8());
        UniversalPath p;
        ASSERT_TRUE(p.SetUserEntryFormat(c.text));
        EXPECT_EQ(p.GetKind(), c.kind);
        EXPECT_EQ(p.GetPlatformFormat(), c.platform);
        EXPECT_EQ(p.GetUserEntryFormat(), c.userEntry);
    }
}

TEST(UniversalPath, BadEntryFormsAreRejectedAndChangeNothing) {
    const char16_t* bad[] = {u"",        u"file:",         u"ovnet:", u"ovnet:/host", u"ovnet:/host/",
                             u"ovnet:/", u"ovcloud://name"};
    for (const char16_t* text : bad) {
        SCOPED_TRACE(unistring(text).ToUTF8());
        // The path starts with a known value, so a parser that cleared or half filled it before
        // refusing would show.
        UniversalPath p = UniversalPath::FromPlatform("/kept/path");
        EXPECT_FALSE(p.SetUserEntryFormat(text));
        EXPECT_EQ(p.GetPlatformFormat(), "/kept/path");
        EXPECT_EQ(p.GetKind(), UniversalPath::kFile);
    }
}

TEST(UniversalPath, NamePartsOfLocalAndHostedPaths) {
    struct NameCase {
        const char* platform;
        const char16_t* name;
        const char16_t* base;
        const char16_t* extension;
    };
    // Only the last dot splits the name, so report.tar.gz has the base report.tar, and a dot in
    // first place starts no extension.
    const NameCase cases[] = {
        {"/a/b/report.tar.gz", u"report.tar.gz", u"report.tar", u"gz"},
        {"/a/.profile", u".profile", u".profile", u""},
        {"/a/noext", u"noext", u"noext", u""},
        {"bare.ovp12", u"bare.ovp12", u"bare", u"ovp12"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.platform);
        const UniversalPath p = UniversalPath::FromPlatform(c.platform);
        EXPECT_EQ(p.GetName(), c.name);
        EXPECT_EQ(p.GetBaseName(), c.base);
        EXPECT_EQ(p.GetExtension(), c.extension);
    }
    UniversalPath hosted;
    ASSERT_TRUE(hosted.SetUserEntryFormat(u"ovnet:/host/Sales.ovp12"));
    EXPECT_EQ(hosted.GetBaseName(), u"Sales");
    EXPECT_EQ(hosted.WithExtension(u"bak").GetUserEntryFormat(), u"ovnet:/host/Sales.bak");
}

TEST(UniversalPath, ParentAndAppend) {
    EXPECT_EQ(UniversalPath::FromPlatform("/a/b/c.txt").GetParent().GetPlatformFormat(), "/a/b");
    // The way up has two ends: / for an absolute path and . for a bare name. The walk in the last
    // test stops at either.
    EXPECT_EQ(UniversalPath::FromPlatform("/c.txt").GetParent().GetPlatformFormat(), "/");
    EXPECT_EQ(UniversalPath::FromPlatform("c.txt").GetParent().GetPlatformFormat(), ".");
    EXPECT_EQ(UniversalPath::FromPlatform("/a").Append(u"b.txt").GetPlatformFormat(), "/a/b.txt");
    EXPECT_EQ(UniversalPath::FromPlatform("/").Append(u"b.txt").GetPlatformFormat(), "/b.txt");
    const UniversalPath roundTrip = UniversalPath::FromPlatform("/x/y/z.ovp12");
    EXPECT_EQ(roundTrip.GetParent().Append(roundTrip.GetName()), roundTrip);
    EXPECT_EQ(UniversalPath::FromPlatform("/my files/a b.txt").GetCommandLineFormat(),
              u"\"/my files/a b.txt\"");
}

// User-entry texts built to hurt: far beyond the longest path the system
// takes, a zero character that would cut the path short on its way to the
// system, thousands of components walked up to the top, texts that are no
// UTF-16. Each is read or refused, in a child of its own whose memory peak
// stays within a fixed amount and a few times the text.
TEST(UniversalPath, HostileEntryTextsAreReadOrRefusedWithinBoundedMemory) {
    using namespace Testing;
    const auto repeat = [](const std::u16string& piece, size_t times) {
        std::u16string out;
        for (size_t i = 0; i < times; ++i) out += piece;
        return out;
    };
    // The limit counts bytes of the path and not characters: a slash and 4094 letters fill 4095
    // bytes, and so do a slash and 2047 letters of two bytes each.
    const size_t longest = UniversalPath::kMaxPathBytes;
    struct Case {
        const char* name;
        std::u16string text;
        std::string outcome;
    };
    // The zero characters need the constructor with an explicit length, 18 and 13 here, because
    // one that takes only a pointer would end the text at the first zero.
    const Case cases[] = {
        {"the longest path", u"/" + repeat(u"a", longest - 1), "read 1 levels, name of 4094"},
        {"a byte longer", u"/" + repeat(u"a", longest), "refused"},
        {"the longest path in two-byte letters", u"/" + repeat(u"\u00E9", (longest - 1) / 2),
         "read 1 levels, name of 2047"},
        {"a megabyte of components", u"file:" + repeat(u"a/", 1 << 19), "refused"},
        {"two thousand components", u"file:" + repeat(u"/a", 2000), "read 2000 levels, name of 1"},
        {"a hosted path of a megabyte of slashes", u"ovnet:" + repeat(u"/", 1 << 20) + u"host/name", "refused"},
        {"a zero character inside", std::u16string(u"file:/tmp/a\0.ovp12", 18), "refused"},
        {"a zero character at the end", std::u16string(u"/tmp/a.ovp12\0", 13), "refused"},
        {"a lone surrogate", u"/tmp/\xD800.ovp12", "read 2 levels, name of 7"},
        {"a name of dots", u"/tmp/" + repeat(u".", 4000), "read 2 levels, name of 4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeasuredRun run = RunMeasured([&c] {
            UniversalPath path;
            if (!path.SetUserEntryFormat(unistring(c.text))) return std::string("refused");
            UniversalPath again;
            if (!again.SetUserEntryFormat(path.GetUserEntryFormat()) || !(again == path))
                return std::string("read, but its entry form reads as another path");
            // Walking up ends at the top, one component a step.
            size_t levels = 0;
            // The bound on levels ends the loop even if GetParent never came to rest. For /tmp/x
            // the steps are /tmp and /, then the root is its own parent, which gives 2 levels.
            for (UniversalPath up = path; levels <= c.text.size(); ++levels) {
                const UniversalPath parent = up.GetParent();
                if (parent == up || parent.GetPlatformFormat() == ".") break;
                up = parent;
            }
            return "read " + std::to_string(levels) + " levels, name of " + std::to_string(path.GetName().size());
        });
        ASSERT_TRUE(run.finished) << run.outcome;
        EXPECT_EQ(run.outcome, c.outcome);
        // Sixteen copies of the text at two bytes a character are allowed beyond the fixed 24 MB,
        // about 32 MB for a text of a million characters.
        EXPECT_LE(run.peakGrowth, AllowedPeak(24_MB + 16 * 2 * c.text.size())) << "characters " << c.text.size();
    }
}
