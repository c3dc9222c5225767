/*
 * Tests reading and writing the profile, a text file of sections and key=value lines that a user
 * may also edit by hand. The fixture gives the registry store a temporary folder, and the tests
 * reach the file through Win::GetProfilePath. One test writes the file directly and reads it
 * through the API, the other does the reverse.
 */
#include "testing/TemporaryFolder.h"
#include "win/RegistryStore.h"
#include "win/WinProfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class Profile : public ::testing::Test {
protected:
    void SetUp() override { Win::RegistryStore::Get().SetFolder(mFolder.GetPath()); }
    void TearDown() override { Win::RegistryStore::Get().SetFolder({}); }

    void WriteFile(const std::string& text) const { std::ofstream(Win::GetProfilePath()) << text; }
    std::string ReadFile() const {
        std::stringstream text;
        // With no file there is nothing to stream, and the result is an empty string.
        text << std::ifstream(Win::GetProfilePath()).rdbuf();
        return text.str();
    }

    Testing::TemporaryFolder mFolder;
};

TEST_F(Profile, ReadsWhatAnEditorWroteBySectionAndKeyWithoutCase) {
    // [Fonts] also holds a MAPI key, so a lookup that ignored sections would find 7 instead of 0.
    // The rest mixes blanks around names, a CRLF line end, a second equals sign and a line with
    // none.
    WriteFile("; the user's own\n[Fonts]\nMAPI=7\n\n[mail]\n  MAPI = 0 \nSMI=1\r\nName=x=y\nbad line\n");
    EXPECT_EQ(GetProfileIntW(u"Mail", u"mapi", 5), 0u);
    EXPECT_EQ(GetProfileIntW(u"MAIL", u"SMI", 5), 1u);
    EXPECT_EQ(GetProfileIntW(u"Mail", u"Name", 5), 5u); // no number
    EXPECT_EQ(GetProfileIntW(u"Mail", u"Missing", -1), UINT(-1));
    EXPECT_EQ(GetProfileIntW(u"Other", u"MAPI", 9), 9u);
    // Holds three characters and the NUL, so "dflt" below comes back as "dfl" with a returned
    // length of 3.
    char16_t buffer[4];
    EXPECT_EQ(GetProfileStringW(u"Mail", u"Name", u"", buffer, 4), 3u); // cut to fit
    EXPECT_EQ(std::u16string(buffer), u"x=y");
    EXPECT_EQ(GetProfileStringW(u"Mail", u"None", u"dflt", buffer, 4), 3u);
    EXPECT_EQ(std::u16string(buffer), u"dfl");
}

TEST_F(Profile, WritesKeepTheRestAndRemoveWhatIsNull) {
    EXPECT_EQ(GetProfileIntW(u"Mail", u"MAPI", 3), 3u); // no file yet
    ASSERT_TRUE(WriteProfileStringW(u"Mail", u"MAPI", u"1"));
    ASSERT_TRUE(WriteProfileStringW(u"Mail", u"SMI", u"0"));
    ASSERT_TRUE(WriteProfileStringW(u"Other", u"Text", u"two\nlines"));
    ASSERT_TRUE(WriteProfileStringW(u"mail", u"mapi", u"0"));
    // The lower-case write replaced the first value in its place and kept the old spelling. The
    // line break inside the text became a blank, since a value has to stay on one line.
    EXPECT_EQ(ReadFile(), "[Mail]\nMAPI=0\nSMI=0\n[Other]\nText=two lines\n");

    // A null value removes one key; a null key, as in the next call, removes the whole section.
    ASSERT_TRUE(WriteProfileStringW(u"Mail", u"SMI", nullptr));
    ASSERT_TRUE(WriteProfileStringW(u"Other", nullptr, nullptr));
    EXPECT_EQ(ReadFile(), "[Mail]\nMAPI=0\n");
    EXPECT_FALSE(Win::ReadProfileValue(u"Other", u"Text").has_value());
}

} // namespace
