#include "basekit/ReplacementFile.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using Quarn::ReplacementFile;
namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool Write(const ReplacementFile& file, const std::string& bytes) {
    return ::write(file.GetDescriptor(), bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

} // namespace

// The new file takes the target's place whole, with the target's permissions;
// until then it is private and no name beside the target is left.
TEST(ReplacementFile, ACommittedFileReplacesTheTargetAndLeavesNothingBeside) {
    Testing::TemporaryFolder folder;
    const std::string target = folder.Append("report.pdf");
    WriteWhole(target, "old");
    ::chmod(target.c_str(), 0640);

    ReplacementFile file;
    ASSERT_EQ(file.Begin(target), 0);
    struct stat info {};
    ASSERT_EQ(::fstat(file.GetDescriptor(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "private while written";
    ASSERT_TRUE(Write(file, "new"));
    EXPECT_EQ(ReadWhole(target), "old");
    // A library that opens by name reaches the same file.
    WriteWhole(file.GetOpenFileName(), "newer");
    ASSERT_EQ(file.Commit(file.TargetMode()), 0);
    EXPECT_EQ(ReadWhole(target), "newer");
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(folder.GetPath()), std::set<std::string>{"report.pdf"});
}

// Two writes to one target never share a name, and a file or link placed at a
// name beside the target is never written through.
TEST(ReplacementFile, NamesCannotBeForeseenAndPlacedLinksAreNotFollowed) {
    Testing::TemporaryFolder folder;
    const std::string target = folder.Append("out.xlsx");
    const std::string victim = folder.Append("victim");
    WriteWhole(victim, "mine");
    for (const char* guess : {".out.xlsx.part", "out.xlsx.tmp", ".out.xlsx.XXXXXX"})
        fs::create_symlink(victim, folder.Append(guess));

    ReplacementFile first, second;
    ASSERT_EQ(first.Begin(target), 0);
    ASSERT_EQ(second.Begin(target), 0);
    EXPECT_NE(first.GetOpenFileName(), second.GetOpenFileName());
    ASSERT_TRUE(Write(first, "first"));
    ASSERT_TRUE(Write(second, "second"));
    second.Abandon();
    ASSERT_EQ(first.Commit(first.TargetMode()), 0);
    EXPECT_EQ(ReadWhole(target), "first");
    EXPECT_EQ(ReadWhole(victim), "mine");
    EXPECT_EQ(Names(folder.GetPath()).size(), 5u) << "the target, the victim and the three links";
}

// A write that fails or is given up leaves the old target exactly as it was
// and nothing beside it.
TEST(ReplacementFile, AFailedWriteLeavesTheOldTargetAndNoNewFile) {
    Testing::TemporaryFolder folder;
    const std::string target = folder.Append("kept.pdf");
    WriteWhole(target, "old");
    {
        ReplacementFile dropped;
        ASSERT_EQ(dropped.Begin(target), 0);
        ASSERT_TRUE(Write(dropped, "half"));
    }
    EXPECT_EQ(ReadWhole(target), "old");
    EXPECT_EQ(Names(folder.GetPath()), std::set<std::string>{"kept.pdf"});

    // The rename fails: a folder, not empty, stands where the file would go.
    const std::string blocked = folder.Append("blocked");
    fs::create_directories(blocked + "/inside");
    ReplacementFile refused;
    ASSERT_EQ(refused.Begin(blocked), 0);
    ASSERT_TRUE(Write(refused, "new"));
    EXPECT_NE(refused.Commit(0644), 0);
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));
    EXPECT_EQ(Names(folder.GetPath()), (std::set<std::string>{"blocked", "kept.pdf"}));

    // No folder to write in: nothing is made.
    ReplacementFile nowhere;
    EXPECT_EQ(nowhere.Begin(folder.Append("missing/out.pdf")), ENOENT);
    EXPECT_FALSE(nowhere.IsBegun());
}

// A writer that makes its file itself gets a free, unforeseeable name; what it
// made there is put in place, and a link put there instead is refused.
TEST(ReplacementFile, AWriterThatMakesItsOwnFileGetsAFreeName) {
    Testing::TemporaryFolder folder;
    const std::string target = folder.Append("copy.ovp12");
    ReplacementFile made;
    ASSERT_EQ(made.Begin(target), 0);
    const std::string name = made.ReleaseForExclusiveWriter();
    EXPECT_FALSE(fs::exists(name));
    WriteWhole(name, "database");
    ASSERT_EQ(made.Commit(0644), 0);
    EXPECT_EQ(ReadWhole(target), "database");

    const std::string victim = folder.Append("victim");
    WriteWhole(victim, "mine");
    ReplacementFile linked;
    ASSERT_EQ(linked.Begin(folder.Append("other.ovp12")), 0);
    fs::create_symlink(victim, linked.ReleaseForExclusiveWriter());
    EXPECT_NE(linked.Commit(0644), 0);
    EXPECT_FALSE(fs::exists(folder.Append("other.ovp12")));
    EXPECT_EQ(ReadWhole(victim), "mine");
}
