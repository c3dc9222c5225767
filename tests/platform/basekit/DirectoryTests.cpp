/*
 * Checks how a language number picks a localized folder, and how the program's and user's folders
 * are found, made and walked. The application directory and XDG_DATA_HOME are shared by the whole
 * process, so the tests that change them put them back for those that follow.
 */
#include "basekit/Directory.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Quarn::Directory;
using Quarn::UniversalPath;

// Makes an empty temporary folder the application directory, so that only the folders a test adds
// can be found.
class LanguageFolders : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = Directory::GetApplicationDirectory();
        Directory::SetApplicationDirectory(UniversalPath::FromPlatform(mFolder.GetPath()));
    }
    void TearDown() override { Directory::SetApplicationDirectory(mSaved); }

    // An empty langDat leaves the folder without a lang.dat file.
    void AddFolder(const std::string& name, const std::string& langDat) {
        std::filesystem::create_directory(mFolder.Append(name));
        if (!langDat.empty()) std::ofstream(mFolder.Append(name + "/lang.dat")) << langDat;
    }
    // The language goes in as the stored number and comes out as the one chosen; an empty result
    // means no folder was found.
    std::string Chosen(int& language, bool allowFallback = true) {
        const UniversalPath folder = Directory::GetLocalizedDirectory(language, allowFallback);
        return folder.IsEmpty() ? "" : std::string(folder.GetName().ToUTF8());
    }

    Testing::TemporaryFolder mFolder;
    UniversalPath mSaved;
};

TEST_F(LanguageFolders, AStoredLanguageFindsItsFolderOrItsPrimaryLanguage) {
    AddFolder("Deutsch", "winLangId:7\n");
    AddFolder("English", "name:English\r\nwinLangId:9\r\n");
    AddFolder("Japanese", "winLangId: 0x11\n"); // read as "%i" reads it
    AddFolder("Simplified Chinese", "winLangId:2052\n");
    AddFolder("Notes", "");               // no lang.dat
    AddFolder("Broken", "language:12\n"); // no language number

    struct Case {
        int stored;
        bool allowFallback;
        std::string folder;
        int language;
    };
    // The low ten bits of a language number are its primary language: 1033 is 1024 + 9 and so
    // finds 9, and 2052 is 2048 + 4, so a stored 4 finds it. Deutsch sorts before English, so the
    // cases that fall back show that English is preferred over the first name.
    const Case cases[] = {
        {9, true, "English", 9},
        {1033, true, "English", 9}, // English (United States) -> English
        {-1, true, "English", 9},   // nothing stored yet
        {7, true, "Deutsch", 7},
        {17, true, "Japanese", 17},
        {4, true, "Simplified Chinese", 2052}, // a primary language finds a full one
        {12, true, "English", 9},              // no French folder
        {12, false, "", 12},
    };
    for (const Case& c : cases) {
        // A copy, because the call writes the language it chose into it.
        int language = c.stored;
        EXPECT_EQ(Chosen(language, c.allowFallback), c.folder) << c.stored;
        EXPECT_EQ(language, c.language) << c.stored;
    }
}

TEST_F(LanguageFolders, WithoutEnglishTheFirstFolderByNameIsTakenAndWithoutAnyNone) {
    int language = -1;
    EXPECT_EQ(Chosen(language), "");
    // With nothing found the stored number is left as it was.
    EXPECT_EQ(language, -1);

    // Svenska is made first, so taking Deutsch shows that the name decides and not the order of
    // creation.
    AddFolder("Svenska", "winLangId:29\n");
    AddFolder("Deutsch", "winLangId:7\n");
    EXPECT_EQ(Chosen(language), "Deutsch");
    EXPECT_EQ(language, 7);
}

TEST(ApplicationDirectory, IsTheRunningProgramsFolderUntilSet) {
    // Holds only while no earlier test has left another directory set.
    const UniversalPath running = Directory::GetApplicationDirectory();
    EXPECT_EQ(running.GetPlatformFormat(),
              std::filesystem::canonical("/proc/self/exe").parent_path().string());
    Directory::SetApplicationDirectory(UniversalPath::FromPlatform(std::string("/opt/orvel")));
    EXPECT_EQ(Directory::GetApplicationDirectory().GetPlatformFormat(), "/opt/orvel");
    Directory::SetApplicationDirectory(running);
}

TEST(Folders, KindsNameTheProgramsAndTheUsersFoldersAndFilesAreWalkedByName) {
    Testing::TemporaryFolder folder;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. The pointer is
    // afterwards used only to tell an unset variable from an empty one.
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", folder.GetPath().c_str(), 1);
    EXPECT_EQ(Directory::GetDirectory(Directory::kUserData).GetPlatformFormat(), folder.GetPath());
    EXPECT_EQ(Directory::GetDirectory(Directory::kApplication), Directory::GetApplicationDirectory());
    EXPECT_TRUE(Directory::GetDirectory(5).IsEmpty());
    // The checks above are EXPECTs, which do not leave the test, so the variable is restored even
    // when one fails.
    if (saved)
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    const UniversalPath cmap = UniversalPath::FromPlatform(folder.Append("Orvel/CMap"));
    EXPECT_FALSE(Directory::CreateIfMissing(cmap)) << "one level at a time";
    ASSERT_TRUE(Directory::CreateIfMissing(cmap.GetParent()));
    ASSERT_TRUE(Directory::CreateIfMissing(cmap));
    // A folder that already exists counts as success.
    EXPECT_TRUE(Directory::CreateIfMissing(cmap));
    EXPECT_TRUE(Directory::Exists(cmap));

    // The files are written in reverse order, so the sorted result cannot come from creation
    // order; the subfolder must not be listed.
    std::ofstream(folder.Append("Orvel/CMap/b.map")) << "b";
    std::ofstream(folder.Append("Orvel/CMap/a.map")) << "a";
    std::filesystem::create_directory(folder.Append("Orvel/CMap/sub"));
    std::vector<std::string> names;
    Directory::ForEachFile(cmap,
                           [&names](const UniversalPath& file) { names.push_back(file.GetName().ToUTF8()); });
    EXPECT_EQ(names, (std::vector<std::string>{"a.map", "b.map"}));
}

} // namespace
