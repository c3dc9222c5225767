// A table of contacts: one screen of a 20-column table over a file of 100
// contacts and one of 100,000, and a rebuild of the column headers of a
// 200-column table. The program opens each file, shows its "Contact Table"
// layout with its body widened to 20 columns (the layout's five fields again
// and again, side by side), then scrolls to places all over the table and
// draws the screen: rows, gutter cells and column headers. The header rebuild
// makes the cells of every column of a body of 200 columns anew.
//
// The grouped case shows the same screens with a trailing sub-summary by City
// under each group of the found set sorted by City, so that group rows sit
// between the records of every screen.
//
// Printed: the median time of a screen for each file and how many times
// longer the large one takes (it should stay near 1: a screen binds only the
// rows in sight), the same for the grouped table, and the median time of one
// header rebuild at 200 columns.

#include "BenchContacts.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/render/ColumnHeaderViews.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "dbcore/DBSortSpec.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "viewkit/ScrollView.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bench::Milliseconds;
using Bench::Median;

constexpr int kScreens = 30;
constexpr int kRebuilds = 20;
constexpr size_t kColumns = 20;
constexpr size_t kWideColumns = 200;

using Clock = std::chrono::steady_clock;

/// The window on the file's table layout, its body `columns` fields wide.
class Table {
public:
    Table(Bench::Program& program, const std::string& path, size_t columns, bool grouped = false)
        : mProgram(program) {
        mWindow = program.Open(path);
        if (!mWindow) return;
        Quarn::KTSerialKey<9> table;
        if (!mWindow->GetFileUser().GetLayoutCatalog().GetLayoutKey(4, table) || mWindow->GotoLayout(table).IsError() ||
            !mWindow->IsTableView() || !Widen(columns) || (grouped && !GroupByCity())) {
            Close();
            return;
        }
        mWindow->OnLayoutChange(false);
        mWindow->RefreshWindowLayout();
        Settle();
        LayoutView* layoutView = mWindow->GetLayoutViewController()->GetLayoutView();
        mScrollView = layoutView ? layoutView->GetEnclosingScrollView() : nullptr;
        if (!mScrollView || !Headers() || Headers()->GetCellCount() != columns + 1) Close();
    }
    ~Table() { Close(); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool IsOpen() const { return mWindow != nullptr; }
    CVColumnHeaderView* Headers() const {
        DocViewController* document = mWindow ? mWindow->GetDocViewController() : nullptr;
        TableHeaderViewController* header = document ? document->GetTableHeaderController() : nullptr;
        ColumnHeaderViewController* columns = header ? header->FindColumnHeaderController() : nullptr;
        return columns ? columns->GetColumnHeaderView() : nullptr;
    }

    /// Scrolls to the fraction of the table and draws the screen.
    bool ShowScreenAt(double fraction) {
        const Quarn::CoordRect document = mScrollView->GetDocumentBounds();
        const double room = std::max(0.0, document.height - mScrollView->GetVisibleDocumentRect().height);
        mScrollView->ScrollTo({0, document.y + fraction * room});
        mWindow->GetRefreshCoordinator().RequestRowRebuild(false);
        Settle();
        mWindow->ApplyPendingGutterRefresh();
        return Bench::DrawWindow(*mWindow) != 0;
    }

private:
    // The body's fields again and again to the right of the last one.
    bool Widen(size_t columns) {
        Quarn::OVLayout& layout = *mWindow->GetLayout();
        const int32_t body = layout.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
        std::vector<std::pair<Quarn::DBFieldSpec, Quarn::CoordRect>> fields;
        for (const auto& object : layout.GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject && layout.FindPart(*object) == body)
                fields.emplace_back(object->GetFieldSpec(), object->GetBounds());
        if (fields.empty()) return false;
        double right = 0;
        for (const auto& [field, bounds] : fields) right = std::max<double>(right, bounds.Right());
        for (size_t i = fields.size(); i < columns; ++i) {
            const auto& [field, bounds] = fields[i % fields.size()];
            layout.AddFieldObject(field, {right, bounds.y, bounds.width, bounds.height});
            right += bounds.width;
        }
        layout.SetBaseWidth(right + layout.GetCreateNewFieldColumnWidth());
        return true;
    }
    // A trailing group row under each City, the found set sorted by City.
    bool GroupByCity() {
        Quarn::OVLayout& layout = *mWindow->GetLayout();
        for (const auto& object : layout.GetObjectStore()) {
            if (object->GetType() != Quarn::LayoutObject::kFieldObject ||
                object->GetFieldSpec().GetName(mWindow->GetFileUser()) != u"City")
                continue;
            const Quarn::DBFieldSpec city = object->GetFieldSpec();
            if (Quarn::TableLayoutBuilder::AddPart(layout, Quarn::LayoutPart::kTrailingSubSummaryPart, city) < 0)
                return false;
            Quarn::DBSortSpec order;
            order.AddEntry(Quarn::DBSortSpec::Entry(city));
            return !mWindow->SortRecords(false, &order).IsError();
        }
        return false;
    }
    void Settle() {
        mWindow->UpdateViewsIfNeeded();
        mWindow->GetRefreshCoordinator().Flush(true);
    }
    void Close() {
        if (mWindow) mProgram.Close(*mWindow);
        mWindow = nullptr;
    }

    Bench::Program& mProgram;
    OVDocWindow* mWindow{nullptr};
    ScrollView* mScrollView{nullptr};
};

struct Size {
    uint64_t records;
    std::string path;
    std::vector<double> screens;
    std::vector<double> groupedScreens;
};

/// Screens all over each file's table, the files taking turns; false when one was not drawn.
bool TimeScreens(Bench::Program& program, std::vector<Size>& sizes, bool grouped) {
    std::vector<std::unique_ptr<Table>> tables;
    for (Size& size : sizes) {
        tables.push_back(std::make_unique<Table>(program, size.path, kColumns, grouped));
        if (!tables.back()->IsOpen()) {
            std::fprintf(stderr, "table_bench: the %stable of %llu contacts could not be shown\n",
                         grouped ? "grouped " : "", static_cast<unsigned long long>(size.records));
            return false;
        }
        tables.back()->ShowScreenAt(0);
    }
    for (int screen = 0; screen < kScreens; ++screen) {
        // Places all over the table, the two files taking turns.
        const double fraction = std::fmod(0.37 * (screen + 1), 1.0);
        for (size_t i = 0; i < sizes.size(); ++i) {
            const auto begin = Clock::now();
            if (!tables[i]->ShowScreenAt(fraction)) {
                std::fprintf(stderr, "table_bench: a screen was not drawn\n");
                return false;
            }
            (grouped ? sizes[i].groupedScreens : sizes[i].screens).push_back(Milliseconds(begin, Clock::now()));
        }
    }
    return true;
}

void PrintScreens(const std::vector<Size>& sizes, bool grouped) {
    const auto screens = [&](const Size& size) { return grouped ? size.groupedScreens : size.screens; };
    for (const Size& size : sizes)
        std::printf("one screen of the %zu-column table%s, %7llu contacts: %8.3f ms\n", kColumns,
                    grouped ? " grouped by City" : "", static_cast<unsigned long long>(size.records),
                    Median(screens(size)));
    std::printf("%llu contacts take %.2f times as long as %llu%s\n", static_cast<unsigned long long>(sizes[1].records),
                Median(screens(sizes[1])) / Median(screens(sizes[0])), static_cast<unsigned long long>(sizes[0].records),
                grouped ? " (grouped)" : "");
}

} // namespace

int main(int argc, char** argv) {
    Testing::TemporaryFolder folder;
    std::vector<Size> sizes{{100, {}, {}, {}}, {100'000, {}, {}, {}}};
    for (int i = 1; i < argc && i <= 2; ++i)
        sizes[size_t(i - 1)].records = std::stoull(argv[i]);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string place = folder.GetPath() + "/" + std::to_string(i);
        std::error_code made;
        std::filesystem::create_directories(place, made);
        std::string error;
        sizes[i].path = Bench::MakeContactsFile(place, sizes[i].records, error);
        if (sizes[i].path.empty()) {
            std::fprintf(stderr, "table_bench: %s\n", error.c_str());
            return 1;
        }
    }
    Bench::Program program;
    if (!program.IsRunning()) {
        std::fprintf(stderr, "table_bench: the program did not start\n");
        return 1;
    }
    for (bool grouped : {false, true}) {
        if (!TimeScreens(program, sizes, grouped)) return 1;
        PrintScreens(sizes, grouped);
    }

    Table wide(program, sizes[0].path, kWideColumns);
    if (!wide.IsOpen()) {
        std::fprintf(stderr, "table_bench: the %zu-column table could not be shown\n", kWideColumns);
        return 1;
    }
    std::vector<double> rebuilds;
    for (int i = 0; i < kRebuilds; ++i) {
        const auto begin = Clock::now();
        wide.Headers()->RebuildCells();
        rebuilds.push_back(Milliseconds(begin, Clock::now()));
    }
    std::printf("a rebuild of the column headers of %zu columns: %8.3f ms (%zu cells)\n", kWideColumns,
                Median(rebuilds), wide.Headers()->GetCellCount());
    return 0;
}
