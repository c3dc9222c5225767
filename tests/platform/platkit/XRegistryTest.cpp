/*
 * Checks a registry wrapper that keeps text and numbers in named sections below a per-product
 * root. The store behind it is pointed at a temporary folder before each test, and the root is set
 * before values are written or read. One test reads a value back through the plain Reg* calls,
 * proving that both routes reach the same keys; the others cover defaults, appended text and
 * deletion.
 */
#include "platkit/XRegistry.h"
#include "testing/TemporaryFolder.h"
#include "win/RegistryStore.h"
#include "win/WinRegistry.h"

#include <gtest/gtest.h>

namespace {

using Quarn::unistring;

class XRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is reached through a global accessor, so it has to be given this test's own
        // folder before mRegistry is used.
        Win::RegistryStore::Get().SetFolder(mFolder.GetPath());
        mRegistry.SetRoot(u"Orvel", u"Orvel Sample", u"14.0");
    }

    Testing::TemporaryFolder mFolder;
    XRegistry mRegistry;
};

TEST_F(XRegistryTest, RootIsTheProductKeyOfTheCurrentUser) {
    EXPECT_EQ(XRegistry().GetRoot(), u"");
    // The root ends with a backslash, so a section name can be joined straight to it, as the
    // RegOpenKeyExW call below does.
    EXPECT_EQ(mRegistry.GetRoot(), u"Software\\Orvel\\Orvel Sample\\14.0\\");

    // Root + "Preferences" is the key that start-up opens with the Reg* calls.
    ASSERT_TRUE(mRegistry.Write(u"Preferences", u"Language", 9));
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, (mRegistry.GetRoot() + u"Preferences").c_str(), 0, KEY_READ, &key),
        ERROR_SUCCESS);
    DWORD type = 0;
    DWORD value = 0;
    // Goes in as the room available and comes back as the bytes written, so it must be set before
    // the query.
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"Language", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 9u);
    RegCloseKey(key);
}

TEST_F(XRegistryTest, ReadsWhatWasWrittenAndDefaultsOtherwise) {
    unistring text;
    int32_t number = 0;
    // A failed read still fills the output, with the default passed in.
    EXPECT_FALSE(mRegistry.Read(u"Preferences", u"Window", text, u"none"));
    EXPECT_EQ(text, u"none");
    EXPECT_FALSE(mRegistry.Read(u"CalcDialog", u"LeftPanelWidth", number, -1));
    EXPECT_EQ(number, -1);

    ASSERT_TRUE(mRegistry.Write(u"Preferences", u"Window", u"10 20 300 400"));
    ASSERT_TRUE(mRegistry.Write(u"CalcDialog", u"LeftPanelWidth", -250));
    ASSERT_TRUE(mRegistry.Write(u"Dialogs\\5001", u"Zero", u"120"));
    // Section and value names match whatever their case.
    EXPECT_TRUE(mRegistry.Read(u"preferences", u"window", text));
    EXPECT_EQ(text, u"10 20 300 400");
    EXPECT_TRUE(mRegistry.Read(u"CalcDialog", u"LeftPanelWidth", number, -1));
    EXPECT_EQ(number, -250);
    EXPECT_TRUE(mRegistry.Read(u"Dialogs\\5001", u"Zero", number)); // a number kept as text
    EXPECT_EQ(number, 120);

    // A value of the other kind does not read.
    EXPECT_FALSE(mRegistry.Read(u"CalcDialog", u"LeftPanelWidth", text, u"x"));
    EXPECT_EQ(text, u"x");
    // Text reads as a number only if it is one: "120" gave 120, while "10 20 300 400" gives the
    // default 7.
    EXPECT_FALSE(mRegistry.Read(u"Preferences", u"Window", number, 7));
    EXPECT_EQ(number, 7);
}

TEST_F(XRegistryTest, AppendedTextIsReadAndClearedInOneStep) {
    const unistring section = u"Preferences";
    ASSERT_TRUE(mRegistry.Append(section, u"HandOver", u"first.ov"));
    // Append puts a space between the pieces and adds no quotes. The caller quotes a name with a
    // space in it, so that the joined text can be split again.
    ASSERT_TRUE(mRegistry.Append(section, u"HandOver", u"\"second file.ov\""));

    unistring text;
    // Reading also removes the value, so the same text cannot be picked up twice; the next attempt
    // fails and leaves text empty.
    ASSERT_TRUE(mRegistry.ReadAndClear(section, u"HandOver", text));
    EXPECT_EQ(text, u"first.ov \"second file.ov\"");
    EXPECT_FALSE(mRegistry.Read(section, u"HandOver", text));
    EXPECT_FALSE(mRegistry.ReadAndClear(section, u"HandOver", text));
    EXPECT_EQ(text, u"");
}

TEST_F(XRegistryTest, DeletingASectionRemovesEverythingBelowIt) {
    ASSERT_TRUE(mRegistry.Write(u"Watch List\\Watch0", u"Expression", u"a + b"));
    // Two levels below the section, so the delete has to go down through nested keys.
    ASSERT_TRUE(mRegistry.Write(u"Watch List\\Watch1\\Deeper", u"Expression", u"c"));
    ASSERT_TRUE(mRegistry.Write(u"Watch List", u"Count", 2));
    ASSERT_TRUE(mRegistry.Write(u"Favorites", u"0", u"file:/tmp/a.ov"));

    EXPECT_TRUE(mRegistry.DeleteSection(u"watch list"));
    unistring text;
    int32_t number = 0;
    EXPECT_FALSE(mRegistry.Read(u"Watch List\\Watch0", u"Expression", text));
    EXPECT_FALSE(mRegistry.Read(u"Watch List", u"Count", number));
    EXPECT_TRUE(mRegistry.Read(u"Favorites", u"0", text));
    // The first delete took the whole section, so a second finds nothing and returns false.
    EXPECT_FALSE(mRegistry.DeleteSection(u"Watch List"));
    EXPECT_FALSE(mRegistry.DeleteSection(u""));

    EXPECT_TRUE(mRegistry.DeleteValue(u"Favorites", u"0"));
    EXPECT_FALSE(mRegistry.Read(u"Favorites", u"0", text));
}

} // namespace
