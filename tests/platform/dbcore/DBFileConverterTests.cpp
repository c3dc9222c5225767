#include "basekit/Task.h"
#include "dbcore/DBFileConverter.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quarn;

namespace {

constexpr uint16_t kOlderVersion = 1000;

// An older file with a few top-level nodes, so that copying it takes several steps.
UniversalPath MakeOlderFile(const Testing::TemporaryFolder& folder, const std::string& name) {
    const UniversalPath path = UniversalPath::FromPlatform(folder.Append(name));
    KTFile file;
    EXPECT_FALSE(file.Create(path).IsError());
    KTPosition root = file.GetRootPosition();
    for (uint32_t n = 1; n <= 5; ++n)
        EXPECT_FALSE(root.PutSwapped(KTSerialKey<5>(n), n).IsError());
    EXPECT_FALSE(file.SetFormatVersion(kOlderVersion).IsError());
    file.Close();
    return path;
}

std::string ReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ends the process at the first step of a task, as a crash or a kill would.
class KillingTaskHandler : public TaskHandler {
public:
    bool Continue(Task&) override {
        std::raise(SIGKILL);
        return true;
    }
};

std::vector<std::string> FolderEntries(const Testing::TemporaryFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetPath()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(DBFileConverter, MakesACurrentCopyAndLeavesTheOldFileAsItWas) {
    Testing::TemporaryFolder folder;
    const UniversalPath older = MakeOlderFile(folder, "old.ovk");
    const std::string before = ReadWhole(older.GetPlatformFormat());
    const UniversalPath newer = UniversalPath::FromPlatform(folder.Append("new.ovk"));

    ASSERT_FALSE(DBFileConverter(older, newer, {}).Run().IsError());

    EXPECT_EQ(ReadWhole(older.GetPlatformFormat()), before);
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"new.ovk", "old.ovk"}));
    KTFile converted;
    ASSERT_FALSE(converted.Open(newer).IsError());
    EXPECT_EQ(converted.GetFormatVersion(), KTFile::kCurrentFileVersion);
    uint32_t value = 0;
    KTPosition root = converted.GetRootPosition();
    EXPECT_TRUE(root.GetSwapped(KTSerialKey<5>(5), value));
    EXPECT_EQ(value, 5u);
}

TEST(DBFileConverter, ANameThatIsTakenIsRefusedAndItsFileLeftAlone) {
    Testing::TemporaryFolder folder;
    const UniversalPath older = MakeOlderFile(folder, "old.ovk");
    std::ofstream(folder.Append("taken.ovk")) << "keep me";

    const DBError error =
        DBFileConverter(older, UniversalPath::FromPlatform(folder.Append("taken.ovk")), {}).Run();

    EXPECT_EQ(error.GetError(), DBError::kFileExists);
    EXPECT_EQ(error.GetFileName(), u"taken.ovk");
    EXPECT_EQ(ReadWhole(folder.Append("taken.ovk")), "keep me");
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"old.ovk", "taken.ovk"}));
}

TEST(DBFileConverter, AConversionKilledMidwayLeavesNoFileUnderTheNewName) {
    Testing::TemporaryFolder folder;
    const UniversalPath older = MakeOlderFile(folder, "old.ovk");
    const UniversalPath newer = UniversalPath::FromPlatform(folder.Append("new.ovk"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain exits here: the child must not run the test framework.
        KillingTaskHandler killing;
        TaskHandler::SetDefault(&killing);
        (void)DBFileConverter(older, newer, {}).Run();
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child exited with " << WEXITSTATUS(status);

    EXPECT_FALSE(std::filesystem::exists(newer.GetPlatformFormat()));
    // The next conversion is not blocked by what the killed one left.
    ASSERT_FALSE(DBFileConverter(older, newer, {}).Run().IsError());
    KTFile converted;
    EXPECT_FALSE(converted.Open(newer).IsError());
}
