// A portal over 100 and over 100,000 related records (or the numbers given:
// portal_bench 100 1000000): the sample built with its first
// contact holding that many calls (and the other contacts none), opened on its
// form, whose Calls portal shows four rows of them. The portal is scrolled
// a row at a time and in jumps all over its records, and the window drawn
// after each step.
//
// Printed: the median time of a scroll step with its drawing; the row views
// alive in the portal (they stay at its rows on the layout however many
// records it scrolls through); and the median time of reading one screen of
// related records (the set of the contact's calls found, four of them read
// at a place deep in the set), against plain SQLite answering the same
// question on the same file: the Calls records whose e-mail field holds the
// contact's address, four of them from that place, with their values. The
// ratio of the two is printed, and how a drawn scroll step and the screen of
// related records grow from the fewest calls to the most.

#include "BenchContacts.h"
#include "BenchTiming.h"
#include "PackedValueSql.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "ovbuild/SolutionBuilder.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr uint64_t kCalls = 100'000;
constexpr int kSteps = 40;
constexpr int kReads = 15;
constexpr const char* kEmail = "ada.quillfeather@lumenforge.example";

/// The sample with the first contact's calls replaced by `count` of them.
bool MakeFile(const std::string& path, uint64_t count, std::string& problem) {
    ovbuild::SolutionSource source;
    std::vector<std::string> problems;
    if (!ovbuild::LoadSolution(OV_BENCH_SAMPLE_DESCRIPTION, source, problems)) {
        problem = problems.empty() ? "cannot read the sample" : problems.front();
        return false;
    }
    for (size_t i = 0; i < source.solution.records.size(); ++i) {
        if (source.solution.records[i].table != "Calls") continue;
        ovbuild::RecordTable& calls = source.records[i];
        calls.rows.clear();
        for (uint64_t call = 1; call <= count; ++call) {
            const int day = int(call % 28) + 1;
            calls.rows.push_back({{}, {kEmail, "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day),
                                       "Call " + std::to_string(call)}});
        }
        return ovbuild::WriteSolutionFile(source, path, problem);
    }
    problem = "the sample has no calls";
    return false;
}

PortalLayoutObjectView* FindPortal(IView* view) {
    if (!view) return nullptr;
    if (auto* portal = dynamic_cast<PortalLayoutObjectView*>(view)) return portal;
    for (IView* child : view->GetChildren())
        if (PortalLayoutObjectView* portal = FindPortal(child)) return portal;
    return nullptr;
}

/// Where the calls lie in the file: the records node of their table and the
/// key of their e-mail field, as the file keeps them.
struct CallsPlace {
    std::string recordsPath;
    uint64_t emailField{0};
    std::string emailValue;
};

/// Plain SQLite: the calls whose e-mail is the contact's, `rows` of them from
/// the `first` (from 1), with all their values. Milliseconds; negative when
/// the screen was not found.
double PlainSQLiteScreen(const std::string& path, const CallsPlace& place, uint64_t first, int rows) {
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
    Bench::AddPackedValueFunction(db);
    sqlite3_stmt* matching = nullptr;
    // The records below the table's node whose e-mail value is the contact's, each with its values in its row.
    sqlite3_prepare_v2(db,
                       "SELECT key, value FROM kt WHERE parent = ?1 AND key > x'04' AND ov_value(value, ?2) = ?3 "
                       "ORDER BY key LIMIT ?4 OFFSET ?5",
                       -1, &matching, nullptr);
    sqlite3_bind_blob(matching, 1, place.recordsPath.data(), int(place.recordsPath.size()), SQLITE_STATIC);
    sqlite3_bind_int64(matching, 2, sqlite3_int64(place.emailField));
    sqlite3_bind_blob(matching, 3, place.emailValue.data(), int(place.emailValue.size()), SQLITE_STATIC);
    sqlite3_bind_int(matching, 4, rows);
    sqlite3_bind_int64(matching, 5, sqlite3_int64(first - 1));
    int found = 0;
    size_t bytes = 0;
    while (sqlite3_step(matching) == SQLITE_ROW) {
        bytes += size_t(sqlite3_column_bytes(matching, 1));
        ++found;
    }
    sqlite3_finalize(matching);
    sqlite3_close(db);
    const auto end = Clock::now();
    return found == rows && bytes > 0 ? Milliseconds(start, end) : -1;
}


/// Medians of one run over a number of calls.
struct PortalTimes {
    double step{0};
    double screen{0};
};

/// The runs over `count` calls, printed; false when a step failed.
bool RunCalls(Bench::Program& program, uint64_t count, PortalTimes& times) {
    Testing::TemporaryFolder folder;
    const std::string path = folder.Append("calls.ovp12");
    std::string problem;
    if (!MakeFile(path, count, problem)) {
        std::fprintf(stderr, "portal_bench: %s\n", problem.c_str());
        return false;
    }
    OVDocWindow* window = program.IsRunning() ? program.Open(path) : nullptr;
    if (!window) {
        std::fprintf(stderr, "portal_bench: the file did not open\n");
        return false;
    }
    Bench::DrawWindow(*window);
    LayoutViewController* controller = window->GetLayoutViewController();
    PortalLayoutObjectView* portal = FindPortal(controller ? controller->GetLayoutView() : nullptr);
    Quarn::DBRelatedSet* set = portal ? portal->GetRelatedSet() : nullptr;
    if (!set || set->GetRecordCount() != count) {
        std::fprintf(stderr, "portal_bench: the form's portal does not show the %llu calls\n",
                     static_cast<unsigned long long>(count));
        return false;
    }

    // Scrolling: a row down at a time, then jumps all over the calls.
    std::vector<double> steps, jumps;
    for (int step = 0; step < kSteps; ++step) {
        const auto begin = Clock::now();
        portal->ScrollByRows(1);
        Bench::DrawWindow(*window);
        steps.push_back(Milliseconds(begin, Clock::now()));
    }
    for (int jump = 0; jump < kSteps; ++jump) {
        const int64_t to = int64_t(std::fmod(0.37 * (jump + 1), 1.0) * double(count)) + 1;
        const auto begin = Clock::now();
        portal->ScrollByRows(to - portal->GetFirstVisibleRow());
        Bench::DrawWindow(*window);
        jumps.push_back(Milliseconds(begin, Clock::now()));
    }
    int64_t rowViews = 0;
    // Every row view, shown, kept for its row or waiting in the pool.
    for (IView* child : portal->GetRowStack().GetHostView()->GetChildren())
        if (dynamic_cast<PortalRowView*>(child)) ++rowViews;

    // A screen of related records, through the engine and through SQLite.
    const uint64_t deep = count * 3 / 4;
    const int rows = portal->GetPortalObject()->GetRowCount();
    Quarn::OVFileUser& user = window->GetFileUser();
    CallsPlace place;
    {
        // Drawing finds the portal's related set anew: the one read before
        // the scrolling is gone by now.
        set = portal->GetRelatedSet();
        if (!set || !set->GetRowSet()) return false;
        const Quarn::DBRowSet* calls = set->GetRowSet();
        const Quarn::KTKey<255> records = Quarn::KTAbstractKey::Concat(Quarn::KRecords, calls->GetTableKey());
        place.recordsPath.assign(reinterpret_cast<const char*>(records.GetContent()), records.GetLength());
        const Quarn::DBFieldSpec related(set->GetRelatedAliasKey(), Quarn::KTSerialKey<9>());
        Quarn::KTSerialKey<9> email;
        if (!related.GetFieldCatalog(user)->GetKeyByName(u"Email", email)) return false;
        place.emailField = email.GetValue();
        Quarn::DBData value;
        (void)value.SetAsText(Quarn::unistring::FromUTF8(kEmail));
        std::vector<uint8_t> flat;
        (void)value.Flatten(flat);
        place.emailValue.assign(flat.begin(), flat.end());
    }
    std::vector<double> engine, plain;
    for (int read = 0; read < kReads; ++read) {
        const auto begin = Clock::now();
        std::unique_ptr<Quarn::DBRelatedSet> fresh;
        size_t values = 0;
        if (!portal->GetPortalObject()->SetupRelatedSet(user, *window->GetCursor(), fresh).IsError()) {
            for (int row = 0; row < rows; ++row) {
                const auto cursor = fresh->MakeCursor(deep + uint64_t(row), rows);
                Quarn::DBData value;
                for (const Quarn::LayoutObject* child :
                     window->GetLayout()->GetObjectStore().GetChildren(portal->GetPortalObject()->GetKey()))
                    if (!user.GetFieldData(child->GetFieldSpec(), *cursor, value).IsError()) ++values;
            }
        }
        const auto end = Clock::now();
        if (values == 0) {
            std::fprintf(stderr, "portal_bench: the engine read no related values\n");
            return false;
        }
        engine.push_back(Milliseconds(begin, end));
        const double sqlite = PlainSQLiteScreen(path, place, deep, rows);
        if (sqlite < 0) {
            std::fprintf(stderr, "portal_bench: plain SQLite did not find the screen\n");
            return false;
        }
        plain.push_back(sqlite);
    }
    std::printf("related records: %llu, rows in sight: %d\n", static_cast<unsigned long long>(count), rows);
    std::printf("a scroll step of one row, drawn: %8.3f ms\n", Median(steps));
    std::printf("a jump anywhere in the calls, drawn: %8.3f ms\n", Median(jumps));
    std::printf("row views alive in the portal: %lld\n", static_cast<long long>(rowViews));
    std::printf("a screen of related records, engine: %8.3f ms, plain SQLite: %8.3f ms, ratio %.2f\n",
                Median(engine), Median(plain), Median(engine) / Median(plain));
    times = {Median(steps), Median(engine)};
    program.Close(*window);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<uint64_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::stoull(argv[i]));
    if (counts.empty()) counts = {100, kCalls};
    Bench::Program program;
    std::vector<PortalTimes> times;
    for (const uint64_t count : counts) {
        PortalTimes run;
        if (!RunCalls(program, count, run)) return 1;
        times.push_back(run);
    }
    if (counts.size() > 1) {
        const double more = double(counts.back()) / double(counts.front());
        std::printf("growth from %llu to %llu calls: a drawn scroll step %.2f times the time, a screen of related "
                    "records %.2f times, for %.0f times the records\n",
                    static_cast<unsigned long long>(counts.front()), static_cast<unsigned long long>(counts.back()),
                    times.back().step / times.front().step, times.back().screen / times.front().screen, more);
    }
    return 0;
}
