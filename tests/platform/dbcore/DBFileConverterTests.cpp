/*
 * Runs DBFileConverter on small files built in a temporary folder and checks the error it returns,
 * the new file, the log and the source's bytes. The helpers at the top make a source with a chosen
 * version stamp, read files and logs back, and stand in as task handlers that cancel a run or kill
 * its process. A typical test builds and closes a source, keeps its bytes, runs the converter,
 * then opens the result through KTFile. Each test has its own folder, so a folder listing shows
 * just what that run left behind. The default task handler is shared static state, which a test
 * that sets it in its own process must reset.
 */
#include "basekit/Task.h"
#include "basekit/Unicode.h"
#include "dbcore/DBFileConverter.h"
#include "dbcore/DBResource.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quarn;

namespace {

// Lies between 11 and 1200, two versions the table of source versions below expects to convert
// without error.
constexpr uint16_t kOlderVersion = 1000;

// An older file with a few top-level nodes, so that copying it takes several steps.
UniversalPath MakeOlderFile(const Testing::TemporaryFolder& folder, const std::string& name) {
    // Nodes 1 to 5 each hold their own number, so a test can look up key 5 in the copy and expect
    // 5.
    const UniversalPath path = UniversalPath::FromPlatform(folder.Append(name));
    KTFile file;
    EXPECT_FALSE(file.Create(path).IsError());
    KTPosition root = file.GetRootPosition();
    for (uint32_t n = 1; n <= 5; ++n)
        EXPECT_FALSE(root.PutSwapped(KTSerialKey<5>(n), n).IsError());
    EXPECT_FALSE(file.SetFormatVersion(kOlderVersion).IsError());
    // Closed before the path is handed back, since callers read the bytes on disk and let the
    // converter open the file.
    file.Close();
    return path;
}

// Makes a source with the single node 1 holding 42, stamped with the given version. The value is
// what the version test looks for in the converted file.
UniversalPath MakeFileOfVersion(const Testing::TemporaryFolder& folder, const std::string& name, uint16_t version) {
    const UniversalPath path = UniversalPath::FromPlatform(folder.Append(name));
    KTFile file;
    EXPECT_FALSE(file.Create(path).IsError());
    KTPosition root = file.GetRootPosition();
    EXPECT_FALSE(root.PutSwapped(KTSerialKey<5>(1), uint32_t{42}).IsError());
    EXPECT_FALSE(file.SetFormatVersion(version).IsError());
    file.Close();
    return path;
}

/// The texts of the log's lines, in order (a line is time, file name, text).
std::vector<std::string> LogTexts(const std::string& path) {
    // The text starts after the last tab. In a line without a tab, rfind gives npos, and npos + 1
    // wraps to 0, so the whole line is kept. A log that cannot be opened gives an empty list.
    std::vector<std::string> texts;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        texts.push_back(line.substr(line.rfind('\t') + 1));
    return texts;
}

/// What the log shows of a conversion text: its words before the first parameter.
std::string LogMark(int32_t id) {
    // Where the resources hold no text for the id, the mark is the number in brackets, such as
    // "(962)". A text without '^' is used whole.
    const std::string text = DBResource::GetResourceString(DBFileConverter::kLogGroup, id).ToUTF8();
    if (text.empty()) return "(" + std::to_string(id) + ")";
    return text.substr(0, text.find('^'));
}

// Opened as binary so that comparisons before and after a run are byte for byte. A file that
// cannot be opened reads as an empty string.
std::string ReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ends the process at the first step of a task, as a crash or a kill would.
class KillingTaskHandler : public TaskHandler {
public:
    // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy up. The return is
    // there for the signature.
    bool Continue(Task&) override {
        std::raise(SIGKILL);
        return true;
    }
};

// Directory iteration has no set order, so the names are sorted to compare with a fixed list.
// Entries of every kind are listed, so a leftover temporary file would show up too.
std::vector<std::string> FolderEntries(const Testing::TemporaryFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetPath()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Stops the run at the check after the given number of its steps.
class CancellingTaskHandler : public TaskHandler {
public:
    // Only checks of task 150 are counted; other tasks go on without using up the number. With 3,
    // three checks pass and the fourth is refused; with 0, the first is refused.
    explicit CancellingTaskHandler(int checks) : mChecks(checks) {}
    bool Continue(Task& task) override { return task.GetId() != 150 || mChecks-- > 0; }

private:
    // Checks still to be let through. It goes on falling below zero after the first refusal, so
    // later checks are refused as well.
    int mChecks;
};

// Takes the version from a fresh open of the file, independent of what the converter reports.
uint16_t StampOf(const UniversalPath& path) {
    KTFile file;
    EXPECT_FALSE(file.Open(path, true).IsError());
    return file.GetFormatVersion();
}

} // namespace

// Every source version: what the run returns, the stamp it leaves, the log's
// entries, and the source unchanged to the byte.
TEST(DBFileConverter, EachSourceVersionRunsItsStepsAndStampsTheCurrentVersion) {
    // Versions 6 and 1208 sit just outside the accepted 7 and 1207: they give error 806 and a log
    // ending in 962. The accepted ones end in 963, and the older the source, the more entries come
    // before it: 987 alone from 1200 on, 988 added for 11, and 989 for 7.
    const struct {
        uint16_t version;
        int32_t error;
        std::vector<int32_t> log;
    } cases[] = {
        {6, 806, {961, 957, 962}},
        {7, 0, {961, 957, 987, 988, 989, 963}},
        {11, 0, {961, 957, 987, 988, 963}},
        {1200, 0, {961, 957, 987, 963}},
        {1204, 0, {961, 957, 987, 963}},
        {1207, 0, {961, 957, 987, 963}},
        {1208, 806, {961, 957, 962}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.version);
        Testing::TemporaryFolder folder;
        const UniversalPath older = MakeFileOfVersion(folder, "old.ovk", row.version);
        const std::string before = ReadWhole(older.GetPlatformFormat());
        const UniversalPath newer = UniversalPath::FromPlatform(folder.Append("new.ovk"));
        const std::string log = folder.Append("log.txt");

        DBFileConverter converter(older, newer, {UniversalPath::FromPlatform(log), nullptr, 0});
        const DBError error = converter.Run();

        EXPECT_EQ(error.GetError(), row.error);
        EXPECT_EQ(ReadWhole(older.GetPlatformFormat()), before);
        EXPECT_EQ(converter.GetSourceVersion(), row.version);
        const std::vector<std::string> texts = LogTexts(log);
        // Must stop the test on a mismatch, because the lines below index texts by the row's
        // entries. Each row has at least three, so texts[1] exists.
        ASSERT_EQ(texts.size(), row.log.size());
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_NE(texts[i].find(LogMark(row.log[i])), std::string::npos) << texts[i];
        // A file without a description is named by its number.
        EXPECT_NE(texts[1].find(std::to_string(row.version) + ".0"), std::string::npos) << texts[1];
        // A refused version leaves no new path and no new file, only the source and the log, so
        // there is nothing to open and the row ends here.
        if (row.error != 0) {
            EXPECT_TRUE(converter.GetNewPath().IsEmpty());
            EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"log.txt", "old.ovk"}));
            continue;
        }
        EXPECT_EQ(converter.GetNewPath(), newer);
        EXPECT_EQ(StampOf(newer), KTFile::kCurrentFileVersion);
        KTFile converted;
        ASSERT_FALSE(converted.Open(newer).IsError());
        // Starts at 0 so that a failed read cannot pass for the expected 42.
        uint32_t value = 0;
        KTPosition root = converted.GetRootPosition();
        EXPECT_TRUE(root.GetSwapped(KTSerialKey<5>(1), value));
        EXPECT_EQ(value, 42u);
    }
}

// A cancel at any check between the steps: error 1, no new file and no
// half-made one beside it, the log ending with the entry of a conversion
// not made.
TEST(DBFileConverter, ACancelBetweenStepsLeavesNoFile) {
    // The number of checks let through before the refusal. The value 11 needs a version 7 run to
    // make at least twelve checks of task 150; with fewer, the run would finish and the expected
    // cancel would not come.
    for (const int checks : {0, 3, 11}) {
        SCOPED_TRACE(checks);
        Testing::TemporaryFolder folder;
        const UniversalPath older = MakeFileOfVersion(folder, "old.ovk", 7);
        const std::string before = ReadWhole(older.GetPlatformFormat());
        const std::string log = folder.Append("log.txt");
        CancellingTaskHandler cancelling(checks);
        // The default handler is set through a pointer to a local object. It is put back to null
        // straight after the run, before an ASSERT can leave the function and end that object's
        // life.
        TaskHandler::SetDefault(&cancelling);
        DBFileConverter converter(older, UniversalPath::FromPlatform(folder.Append("new.ovk")),
                                  {UniversalPath::FromPlatform(log), nullptr, 0});
        const DBError error = converter.Run();
        TaskHandler::SetDefault(nullptr);

        EXPECT_EQ(error.GetError(), DBFileConverter::kCancelled);
        EXPECT_TRUE(converter.GetNewPath().IsEmpty());
        EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"log.txt", "old.ovk"}));
        EXPECT_EQ(ReadWhole(older.GetPlatformFormat()), before);
        const std::vector<std::string> texts = LogTexts(log);
        // Calling back() on an empty vector is undefined, so an empty log has to end the test
        // here.
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find(LogMark(962)), std::string::npos) << texts.back();
    }
}

// A source older than 1203 keeps its scripts' old flag words: each becomes
// the member and private flags it stands for.
TEST(DBFileConverter, OldScriptFlagWordsBecomeMemberFlags) {
    // The low bits 0x7 carry over, 0x2000 turns into member flag 0x8, and 0x4000 into private flag
    // 0x1. The script named "-" gains 0x10 on top of its own 0x1, giving 0x11. The bit 0x80000000
    // has no counterpart and is dropped.
    const struct {
        const char16_t* name;
        uint32_t old;
        uint64_t member;
        uint64_t own;
    } cases[] = {
        {u"Plain", 0x0, 0x0, 0x0},
        {u"Low bits", 0x7, 0x7, 0x0},
        {u"Shown in menu", 0x2000, 0x8, 0x0},
        {u"Private", 0x4000, 0x0, 0x1},
        {u"-", 0x1, 0x11, 0x0},
        {u"Other bits", 0x80000000, 0x0, 0x0},
    };
    Testing::TemporaryFolder folder;
    const UniversalPath older = MakeFileOfVersion(folder, "old.ovk", 1202);
    {
        KTFile file;
        ASSERT_FALSE(file.Open(older, true).IsError());
        KTPosition root = file.GetRootPosition();
        // Scripts are numbered from 1 in table order. The reading loop below counts the same way,
        // so each row is checked against its own script.
        uint32_t n = 1;
        for (const auto& row : cases) {
            KTKey<255> item(KScriptDefs);
            item.Append(KItems);
            item.Append(KTSerialKey<9>(n++));
            // Both keys start as copies of the item's key, so each Append adds one child below the
            // same script.
            KTKey<255> name(item), type(item);
            name.Append(KName);
            type.Append(KType);
            const std::string stored = Unicode::CompressSCSU(row.name);
            ASSERT_FALSE(root.Put(name, stored.data(), static_cast<uint32_t>(stored.size())).IsError());
            ASSERT_FALSE(root.PutSwapped(type, row.old).IsError());
        }
        // Closed before the converter opens the same path.
        file.Close();
    }
    const UniversalPath newer = UniversalPath::FromPlatform(folder.Append("new.ovk"));
    ASSERT_FALSE(DBFileConverter(older, newer, {}).Run().IsError());

    KTFile converted;
    ASSERT_FALSE(converted.Open(newer).IsError());
    KTPosition root = converted.GetRootPosition();
    uint32_t n = 1;
    for (const auto& row : cases) {
        SCOPED_TRACE(unistring(row.name).ToUTF8());
        KTKey<255> item(KScriptDefs);
        item.Append(KItems);
        item.Append(KTSerialKey<9>(n++));
        KTKey<255> member(item), own(item), type(item);
        member.Append(KMemberFlags);
        own.Append(KPrivateMemberFlags);
        type.Append(KType);
        // 99 is in neither expected column, so a value left untouched cannot pass for the 0 that
        // several rows expect.
        uint64_t flags = 99;
        EXPECT_TRUE(root.GetSwapped(member, flags));
        EXPECT_EQ(flags, row.member);
        EXPECT_TRUE(root.GetSwapped(own, flags));
        EXPECT_EQ(flags, row.own);
        // The old flag word must not survive beside the flags made from it.
        EXPECT_FALSE(root.NodeExists(type));
    }
}

// A layout's old flag word: its top bits are member flags, the rest the
// layout's own, read as a signed word.
TEST(DBFileConverter, OldLayoutFlagWordsBecomeMemberAndPrivateFlags) {
    // The member flags are not a plain shift of the word: 0x8000000 gives 0x1 and 0x10000000 gives
    // 0x2, yet both together give 0x5. Being a separator adds 0x10. Because the word is read as
    // signed, a set top bit fills the upper half of the private flags, so 0x80000000 becomes
    // 0xFFFFFFFF80000000.
    const struct {
        uint32_t word;
        bool separator;
        uint64_t member;
        uint64_t own;
    } cases[] = {
        {0x0, false, 0x0, 0x0},
        {0x8000000, false, 0x1, 0x0},
        {0x18000000, false, 0x5, 0x0},
        {0x10000000, false, 0x2, 0x0},
        {0x2000, false, 0x8, 0x0},
        {0x0, true, 0x10, 0x0},
        {0x8008000, false, 0x1, 0x8000},
        // Bits that are neither member nor private flags.
        {0x1 | 0x2000000, false, 0x0, 0x0},
        {0x80000000, false, 0x0, 0xFFFFFFFF80000000},
        {0x81200000, true, 0x10, 0xFFFFFFFF81200000},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.word);
        const auto flags = DBFileConverter::ConvertLayoutFlagWord(row.word, row.separator);
        EXPECT_EQ(flags.member, row.member);
        EXPECT_EQ(flags.own, row.own);
    }
}

TEST(DBFileConverter, MakesACurrentCopyAndLeavesTheOldFileAsItWas) {
    Testing::TemporaryFolder folder;
    const UniversalPath older = MakeOlderFile(folder, "old.ovk");
    const std::string before = ReadWhole(older.GetPlatformFormat());
    const UniversalPath newer = UniversalPath::FromPlatform(folder.Append("new.ovk"));

    ASSERT_FALSE(DBFileConverter(older, newer, {}).Run().IsError());

    EXPECT_EQ(ReadWhole(older.GetPlatformFormat()), before);
    // No log path was given, so the two databases are all the folder may hold.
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
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the converter runs.
    std::ofstream(folder.Append("taken.ovk")) << "keep me";

    const DBError error =
        DBFileConverter(older, UniversalPath::FromPlatform(folder.Append("taken.ovk")), {}).Run();

    EXPECT_EQ(error.GetError(), DBError::kFileExists);
    // The error carries the last part of the path only, not the folder.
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
        // Set after the fork, so it changes the child's copy of the default handler and the
        // parent's later conversion runs without it.
        TaskHandler::SetDefault(&killing);
        (void)DBFileConverter(older, newer, {}).Run();
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the run came back without reaching a task step, the child would exit with 2 instead of
    // dying by the signal, and the message would show that status.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child exited with " << WEXITSTATUS(status);

    EXPECT_FALSE(std::filesystem::exists(newer.GetPlatformFormat()));
    // The next conversion is not blocked by what the killed one left.
    ASSERT_FALSE(DBFileConverter(older, newer, {}).Run().IsError());
    KTFile converted;
    EXPECT_FALSE(converted.Open(newer).IsError());
}

// A source that is no database of ours, or not there, is refused before
// anything is written, and the log says it was not converted.
TEST(DBFileConverter, ASourceThatCannotBeReadIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        const char* contents; // none: no file
        int32_t error;
    } cases[] = {
        {"not a database", "plain text, no tree", DBError::kFileDamaged},
        {"missing", nullptr, DBError::kFileNotFound},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Testing::TemporaryFolder folder;
        // A null entry writes nothing, which makes the source the missing file of that row.
        if (row.contents) std::ofstream(folder.Append("old.ovk")) << row.contents;
        const std::string log = folder.Append("log.txt");
        DBFileConverter converter(UniversalPath::FromPlatform(folder.Append("old.ovk")),
                                  UniversalPath::FromPlatform(folder.Append("new.ovk")),
                                  {UniversalPath::FromPlatform(log), nullptr, 0});
        EXPECT_EQ(converter.Run().GetError(), row.error);
        EXPECT_FALSE(converter.IsSourceReadable());
        EXPECT_EQ(converter.GetVersionText(), u"?.??");
        EXPECT_TRUE(converter.GetNewPath().IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(folder.Append("new.ovk")));
        const std::vector<std::string> texts = LogTexts(log);
        // Even a source that cannot be read gets three log entries, the last being the one for a
        // conversion not made.
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_NE(texts.back().find(LogMark(962)), std::string::npos) << texts.back();
        if (row.contents) { EXPECT_EQ(ReadWhole(folder.Append("old.ovk")), row.contents); }
    }
}
