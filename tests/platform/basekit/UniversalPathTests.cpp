#include "basekit/UniversalPath.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(UniversalPath::FromPlatform("/c.txt").GetParent().GetPlatformFormat(), "/");
    EXPECT_EQ(UniversalPath::FromPlatform("c.txt").GetParent().GetPlatformFormat(), ".");
    EXPECT_EQ(UniversalPath::FromPlatform("/a").Append(u"b.txt").GetPlatformFormat(), "/a/b.txt");
    EXPECT_EQ(UniversalPath::FromPlatform("/").Append(u"b.txt").GetPlatformFormat(), "/b.txt");
    const UniversalPath roundTrip = UniversalPath::FromPlatform("/x/y/z.ovp12");
    EXPECT_EQ(roundTrip.GetParent().Append(roundTrip.GetName()), roundTrip);
    EXPECT_EQ(UniversalPath::FromPlatform("/my files/a b.txt").GetCommandLineFormat(),
              u"\"/my files/a b.txt\"");
}
