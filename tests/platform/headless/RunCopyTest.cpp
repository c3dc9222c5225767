/*
 * Checks how a run gets its working copy of a source file: MakeFresh replaces the copy, UseKept
 * takes the one left behind, and both fail while another holder has the lock. The lock belongs to
 * RunCopy itself rather than to an object, so Release has to run between tests and before another
 * holder can take it. Each test works in a temporary folder of its own.
 */
#include "headless/RunCopy.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Testing::RunCopy;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RunCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunCopy::Release();
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file, so the text is on disk for the next call.
        std::ofstream(source) << "as built";
    }
    void TearDown() override { RunCopy::Release(); }

    Testing::TemporaryFolder folder;
    const std::string source{folder.Append("sample.ovp12")};
    const std::string copy{folder.Append("runs/sample.ovp12")};
};

TEST_F(RunCopyTest, AFreshCopyLeavesNothingOfTheLastRunAndAKeptOneEverything) {
    std::string error;
    EXPECT_FALSE(RunCopy::UseKept(copy, error));
    EXPECT_EQ(error, "no earlier run left " + copy);

    ASSERT_TRUE(RunCopy::MakeFresh(source, copy, error)) << error;
    EXPECT_EQ(Read(copy), "as built");
    // A run edits its copy, and a killed one leaves its journal beside it.
    std::ofstream(copy) << "edited";
    std::ofstream(copy + "-wal") << "committed later";
    ASSERT_TRUE(RunCopy::UseKept(copy, error)) << error;
    EXPECT_EQ(Read(copy), "edited");
    EXPECT_EQ(Read(copy + "-wal"), "committed later");

    ASSERT_TRUE(RunCopy::MakeFresh(source, copy, error)) << error;
    EXPECT_EQ(Read(copy), "as built");
    EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(copy + ".new"));
    EXPECT_EQ(Read(source), "as built");

    // With the source gone, MakeFresh has to fail before it touches the copy, or the edits would
    // be lost with nothing to replace them.
    std::filesystem::remove(source);
    std::ofstream(copy) << "edited";
    EXPECT_FALSE(RunCopy::MakeFresh(source, copy, error));
    EXPECT_EQ(error, source + " is missing");
    EXPECT_EQ(Read(copy), "edited");
}

TEST_F(RunCopyTest, ARunAtTheSameTimeLeavesTheOtherRunsCopyAlone) {
    std::string error;
    ASSERT_TRUE(RunCopy::MakeFresh(source, copy, error)) << error;
    std::ofstream(copy) << "edited";
    // Without this the flock below would fail against the lock this process took in MakeFresh.
    RunCopy::Release();
    // Another process holds the copy, as a run does for its whole life.
    const int other = open((copy + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // A flock belongs to the open file and not to the process, so this second descriptor shuts
    // RunCopy out just as another process would.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(RunCopy::MakeFresh(source, copy, error));
    EXPECT_EQ(error, "another run is using " + copy);
    EXPECT_FALSE(RunCopy::UseKept(copy, error));
    EXPECT_EQ(error, "another run is using " + copy);
    EXPECT_EQ(Read(copy), "edited");
    close(other);
    EXPECT_TRUE(RunCopy::UseKept(copy, error)) << error;
}

} // namespace
