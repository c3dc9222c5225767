// Delimited files made to hurt: an endless line, a value longer than a field
// holds, a file without line ends, a NUL, bytes that are no text. Each is
// imported or refused with memory bounded by the file (the peak is read from
// the process), never a crash; running out of memory ends the import with
// its error and keeps the records before.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "dbcore/DBCursor.h"
#include "main/PeakMemory.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVWindowModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace OVTest;

std::string ImportLogText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A field of /proc/self/status, in bytes.
int64_t StatusBytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":")) return std::stoll(line.substr(name.size() + 1)) * 1024;
    return -1;
}

// The peak of resident memory from now on: the kernel's high-water mark,
// reset to what the process holds now.
class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        mStart = StatusBytes("VmRSS");
    }
    // The kernel keeps its resident counts per thread and folds them in lazily, so the
    // mark can read a few pages under the start: no growth, not a negative one (which
    // compared with an unsigned bound would read as a huge one).
    uint64_t Growth() const { return uint64_t(std::max<int64_t>(0, StatusBytes("VmHWM") - mStart)); }

private:
    int64_t mStart{0};
};

// Writes `head`, then `count` copies of `unit`, then `tail`, a block at a time.
void WriteSource(const std::string& path, const std::string& head, const std::string& unit, size_t count,
                 const std::string& tail) {
    std::ofstream out(path, std::ios::binary);
    out << head;
    std::string block;
    for (size_t i = 0; i < 4096; ++i)
        block += unit;
    for (size_t written = 0; written < count; written += 4096)
        out.write(block.data(), std::streamsize(std::min<size_t>(4096, count - written) * unit.size()));
    out << tail;
}

class HostileImport : public SolutionTest<EntrySession<ActiveObjectBase>> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
    }
    // First Name and City of the records after the first `from`, City as
    // its length when long.
    std::vector<std::string> Records(uint64_t from = 0) {
        std::vector<std::string> rows;
        RefCountedObjPtr<DBRowSet> all;
        EXPECT_FALSE(fileUser->FindAll(keys.occurrence, all).IsError());
        for (uint64_t offset = from + 1; all && offset <= all->GetRowCount(); ++offset) {
            DBCursor cursor(all.get(), offset);
            std::string row;
            for (const KTSerialKey<9>& field : {keys.firstName, keys.city}) {
                DBData value;
                EXPECT_FALSE(
                    fileUser->GetFieldData(DBFieldSpec(keys.occurrence, field), cursor, value).IsError());
                const unistring text = value.GetAsText();
                row += "[" + (text.size() > 100 ? std::to_string(text.size()) : text.ToUTF8()) + "]";
            }
            rows.push_back(row);
        }
        return rows;
    }

    uint64_t Count() {
        RefCountedObjPtr<DBRowSet> all;
        EXPECT_FALSE(fileUser->FindAll(keys.occurrence, all).IsError());
        return all ? all->GetRowCount() : 0;
    }

    OVWindowModel* window{nullptr};
};

constexpr int64_t kMegabyte = 1024 * 1024;

struct HostileFile {
    const char* name;
    const char* file;
    std::string head, unit;
    size_t count;
    std::string tail;
    std::vector<std::string> added; // the records after the three of the file
    const char* logged;             // a line of the import log; none: no log
};

void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.file; }

// The files take a while each (tens of megabytes through storage); one case per
// file lets the test binary's shards share them.
std::vector<HostileFile> HostileFiles() {
    const std::string kLong = std::to_string(DBData::kMaxTextLength);
    return {
        {"an endless line below the limit is stored whole",
         "below.csv",
         "Ada,",
         "word ",
         8 * 1024 * 1024,
         "",
         {"[Ada][41943040]"},
         nullptr},
        {"a value above the limit is cut, and logged",
         "above.csv",
         "Ada,",
         "word ",
         14 * 1024 * 1024,
         "\nBo,Rome\n",
         {"[Ada][" + kLong + "]", "[Bo][Rome]"},
         "Line 1: the value for City is cut to its first 67108864 of 73400320 characters"},
        {"the same in a tab file",
         "above.tab",
         "Ada\t",
         "word ",
         14 * 1024 * 1024,
         "",
         {"[Ada][" + kLong + "]"},
         "Line 1: the value for City is cut"},
        {"a file without line ends is one record, refused as too long",
         "flat.csv",
         "",
         "x,",
         10 * 1024 * 1024,
         "",
         {},
         "Line 1: the record holds more than 262144 values"},
        {"a NUL is a character like another",
         "nul.csv",
         "Nu",
         std::string("\0l", 2),
         1,
         ",Oslo\n",
         {std::string("[Nu\0l][Oslo]", 12)},
         nullptr},
        // (A file that is not UTF-8 is read in the Western set, where every
        // byte is text; half a surrogate pair is text in no Unicode form.)
        {"bytes that are no text skip their record",
         "bytes.csv",
         std::string("\xFF\xFE" "B\0a\0d\0\x00\xDC,\0x\0\n\0", 16),
         "",
         0,
         std::string("G\0o\0o\0d\0,\0L\0i\0m\0a\0\n\0", 20),
         {"[Good][Lima]"},
         "Line 1: bytes that are not text"},
    };
}

class HostileImportFile : public HostileImport, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileImportFile, IsReadOrRefusedWithBoundedMemory) {
    const HostileFile& c = GetParam();
    SCOPED_TRACE(c.name);
    const std::string path = folder.Append(c.file);
    WriteSource(path, c.head, c.unit, c.count, c.tail);
    const int64_t size = int64_t(std::filesystem::file_size(path));
    const uint64_t before = Count();
    std::filesystem::remove(folder.Append("Import.log"));
    PeakMemory peak;
    {
        OVImportManager importer(*window);
        ASSERT_FALSE(importer.SetupImport(UniversalPath::FromPlatform(path), false, false).IsError());
        EXPECT_FALSE(importer.PerformImport(OVTranslationData::FTNone).IsError());
    }
    // The value is held a few times on its way (read, as a field value,
    // in storage's form): a small multiple of the file, never the file
    // times the dozens that laying it out would cost.
    EXPECT_LT(peak.Growth(), Testing::AllowedPeak(6 * size + 64 * kMegabyte)) << "file of " << size << " bytes";
    EXPECT_EQ(Records(before), c.added);
    const std::string log = ImportLogText(folder.Append("Import.log"));
    if (c.logged)
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    else
        EXPECT_EQ(log, "");
}

INSTANTIATE_TEST_SUITE_P(EachHostileFile, HostileImportFile, ::testing::ValuesIn(HostileFiles()),
                         [](const ::testing::TestParamInfo<HostileFile>& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Memory that runs out while a long record is read ends the import with its
// error: the records before it stay, the log says where it stopped, and the
// file takes further work. The child process's address space is capped so
// that the long value cannot be held.
TEST_F(HostileImport, RunningOutOfMemoryEndsTheImportKeepingTheRecordsBefore) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow takes terabytes of address space, so a cap on it
    // cannot stand for memory running out.
    GTEST_SKIP() << "an address-space cap means nothing under AddressSanitizer";
#endif
    const std::string path = folder.Append("huge.csv");
    WriteSource(path, "Ada,Oslo\nBo,Rome\nCy,", "word ", 12 * 1024 * 1024, "\nDi,Lima\n");
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = rlim_t(StatusBytes("VmSize") + 96 * kMegabyte);
            setrlimit(RLIMIT_AS, &limit);
            DBError result;
            int64_t imported = 0;
            {
                OVImportManager importer(*window);
                (void)importer.SetupImport(UniversalPath::FromPlatform(path), false, false);
                result = importer.PerformImport(OVTranslationData::FTNone);
                imported = importer.GetRecordsImported();
            }
            const std::vector<std::string> records = Records();
            const std::string log = ImportLogText(folder.Append("Import.log"));
            const bool kept =
                records.size() == 5 && records[3] == "[Ada][Oslo]" && records[4] == "[Bo][Rome]";
            const bool told = log.find("Line 3: not enough memory") != std::string::npos;
            // Storing goes on in the same file once the memory is back.
            limit.rlim_cur = RLIM_INFINITY;
            setrlimit(RLIMIT_AS, &limit);
            DBRecord record(*fileUser, keys.table);
            DBData value;
            (void)value.SetAsText(u"Ed");
            const bool stores =
                !record.SetFieldData(keys.firstName, value).IsError() && !record.Commit().IsError();
            std::fprintf(stderr, "result %d, imported %lld, kept %d, told %d, stores %d\n%s",
                         result.GetError(), (long long)imported, kept, told, stores, log.c_str());
            _exit(result.GetError() == DBError::kOutOfMemory && imported == 2 && kept && told && stores ? 0
                                                                                                        : 1);
        },
        ::testing::ExitedWithCode(0), "result 2, imported 2, kept 1, told 1, stores 1");
}

} // namespace
