// The usage counts of the theme dialog: every layout of a file of 500 and
// of 2,000 layouts (over 10 themes) read for its theme and counted, against
// a bare SQLite count of the same layout rows grouped by theme in the same
// run. The last lines give how many times slower the counts are, and how that
// grows from 500 to 2,000 layouts.

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVTheme.h"
#include "ovengine/OVThemeCatalog.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

// ThemeUsageCounts expects a map of exactly this size, which holds because even the smaller file
// of 500 layouts gives each theme 50 of them.
constexpr int kThemes = 10;

/// A file of that many layouts, each given one of ten themes in turn; removed at exit.
class LayoutsFile {
public:
    // Returns early on the first failure and leaves ready false, so a caller must test ready
    // before it uses file or path.
    explicit LayoutsFile(int layouts) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbench.XXXXXX").string();
        // mkdtemp rewrites the X's in pattern's own buffer and returns a pointer into it, so the
        // name is copied into mFolder.
        if (char* made = ::mkdtemp(pattern.data())) mFolder = made;
        path = (mFolder / "layouts.ovp12").string();
        DBError error;
        RefCountedObjPtr<DBFileUser> created;
        (void)session.CreateFileUser(error, created, UniversalPath::FromPlatform(path), DBAuthenticationInfo());
        // A null pointer casts to null, so the test on the next line covers a missing user as well
        // as one of another class.
        file = RefCountedObjPtr<OVFileUser>(dynamic_cast<OVFileUser*>(created.get()));
        if (!file) return;
        std::vector<KTSerialKey<9>> themes;
        for (int i = 0; i < kThemes; ++i) {
            KTSerialKey<9> key;
            if (file->GetThemeCatalog().CreateMember(u"Theme " + unistring::FromNumber(i), key).IsError()) return;
            themes.push_back(key);
        }
        for (int i = 0; i < layouts; ++i) {
            OVLayout layout(file->GetLayoutCatalog());
            if (layout.Create(u"Layout " + unistring::FromNumber(i)).IsError()) return;
            // Layout 13 gets themes[3]. Both sizes are multiples of ten, so the themes share the
            // layouts evenly: 50 each of 500, 200 each of 2,000.
            layout.SetThemeKey(themes[size_t(i % kThemes)]);
            if (layout.Commit().IsError()) return;
        }
        ready = true;
    }
    // The user is closed before its folder is removed. The error_code overload reports a failed
    // removal without throwing, which a destructor must not do.
    ~LayoutsFile() {
        DBError error;
        if (file) (void)session.CloseFileUser(error, file.get());
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // Members are destroyed in reverse order, so file lets go of its user before session ends.
    OVSession session;
    RefCountedObjPtr<OVFileUser> file;
    std::string path;
    bool ready{false};

private:
    std::filesystem::path mFolder;
};

// The first call builds both files, whichever size it asks for. The benchmarks call this before
// their loops, so that work is not timed, and both then count the same rows.
LayoutsFile& Files(int64_t layouts) {
    static LayoutsFile five(500), twenty(2000);
    return layouts == 500 ? five : twenty;
}

void ThemeUsageCounts(benchmark::State& state) {
    LayoutsFile& files = Files(state.range(0));
    if (!files.ready) return state.SkipWithError("cannot make the file");
    for (auto _ : state) {
        // A new map for each round keeps earlier counts out of the check below; making and freeing
        // it is part of the measured time.
        std::map<KTSerialKey<9>, int32_t> counts;
        CountThemeUsage(files.file->GetLayoutCatalog(), counts);
        if (counts.size() != kThemes) return state.SkipWithError("the counts are wrong");
        benchmark::DoNotOptimize(counts);
    }
}

/// The layouts' theme rows of the same file, counted by theme in one query.
void BareSQLiteCount(benchmark::State& state) {
    LayoutsFile& files = Files(state.range(0));
    if (!files.ready) return state.SkipWithError("cannot make the file");
    sqlite3* db = nullptr;
    // A second, read-only connection to the file that the session still holds open.
    if (sqlite3_open_v2(files.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("cannot open the file");
    // The path's bytes serve as a prefix: the query takes rows at whatever depth whose parent
    // begins with them and whose key is exactly themeEntry.
    KTKey<255> members(KLayoutDefs);
    members.Append(KItems);
    const KTKey<2> themeEntry{uint8_t{11}};
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT value, COUNT(*) FROM kt WHERE substr(parent, 1, ?2) = ?1 AND key = ?3 GROUP BY value",
                       -1, &count, nullptr);
    for (auto _ : state) {
        int64_t total = 0;
        // SQLITE_STATIC makes SQLite keep the pointers without copying, so members and themeEntry
        // must outlive the statement's use.
        sqlite3_bind_blob(count, 1, members.GetContent(), int(members.GetLength()), SQLITE_STATIC);
        sqlite3_bind_int(count, 2, int(members.GetLength()));
        sqlite3_bind_blob(count, 3, themeEntry.GetContent(), int(themeEntry.GetLength()), SQLITE_STATIC);
        while (sqlite3_step(count) == SQLITE_ROW)
            total += sqlite3_column_int64(count, 1);
        // Without this reset, the next round's bind calls would be refused with SQLITE_MISUSE.
        sqlite3_reset(count);
        // One theme row per layout is expected, so the group counts must add up to 500 or 2,000. A
        // step that ends early with an error shows up here too.
        if (total != state.range(0)) {
            sqlite3_finalize(count);
            sqlite3_close(db);
            return state.SkipWithError("the bare count is wrong");
        }
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(count);
    sqlite3_close(db);
}

} // namespace

// The function name and argument form the name main looks up, such as "ThemeUsageCounts/500"; a
// change here needs the same change there.
BENCHMARK(ThemeUsageCounts)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSQLiteCount)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double previous = 0;
    // The smaller size must come first, because its ratio is the base for the growth printed with
    // the larger. Ratios of 4.0 and 5.0 would print x1.25.
    for (int count : {500, 2000}) {
        const double counts = reporter.Time("ThemeUsageCounts/" + std::to_string(count));
        const double bare = reporter.Time("BareSQLiteCount/" + std::to_string(count));
        // Skips a size that lacks a positive time for either benchmark, which also keeps zero out
        // of the division; previous then stays as it was.
        if (counts <= 0 || bare <= 0) continue;
        const double ratio = counts / bare;
        std::printf("theme usage over %d layouts / bare SQLite count: %.1f", count, ratio);
        if (previous > 0) std::printf(" (x%.2f the ratio at 500 layouts)", ratio / previous);
        std::printf("\n");
        previous = ratio;
    }
    benchmark::Shutdown();
    return 0;
}
