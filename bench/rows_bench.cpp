// One screen of a list of contacts, sorted by last name, over a file of 100
// contacts and one of 1,000,000: the program opens the file, shows its list
// layout, sorts the found set, then scrolls to places all over the list and
// draws the rows in sight with their values. The files are made first, in a
// temporary folder.
//
// Printed: the median time of a screen for each file and how many times longer
// the large one takes; it should stay near 1, since a screen fetches the
// values of the rows in sight by their place in the found set, whatever its
// size and order.

#include "BenchContacts.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/FieldTextView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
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

constexpr int kScreens = 40;

using Clock = std::chrono::steady_clock;

/// The window on the file's list layout, its found set sorted by last name.
class SortedList {
public:
    SortedList(Bench::Program& program, const std::string& path) : mProgram(program) {
        mWindow = program.Open(path);
        if (!mWindow) return;
        Quarn::KTSerialKey<9> list;
        if (!mWindow->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list) ||
            mWindow->GotoLayout(list).IsError() ||
            mWindow->SetViewStyle(Quarn::DataEntryView::kListView).IsError() || !SortByLastName()) {
            Close();
            return;
        }
        Settle();
        LayoutView* layoutView = mWindow->GetLayoutViewController()->GetLayoutView();
        mScrollView = layoutView ? layoutView->GetEnclosingScrollView() : nullptr;
        mBuilder = mWindow->GetLayoutViewController()->GetMultiRowViewBuilder();
        if (!mScrollView || !mBuilder) Close();
    }
    ~SortedList() { Close(); }
    SortedList(const SortedList&) = delete;
    SortedList& operator=(const SortedList&) = delete;

    bool IsOpen() const { return mWindow != nullptr; }

    /// Scrolls to the fraction of the list and draws the screen; the number of
    /// rows in sight that show a last name.
    size_t ShowScreenAt(double fraction) {
        const Quarn::CoordRect document = mScrollView->GetDocumentBounds();
        const double room = std::max(0.0, document.height - mScrollView->GetVisibleDocumentRect().height);
        mScrollView->ScrollTo({0, document.y + fraction * room});
        mWindow->GetRefreshCoordinator().RequestRowRebuild(false);
        Settle();
        if (!Bench::DrawWindow(*mWindow)) return 0;
        const Quarn::CoordRect visible = mScrollView->GetVisibleDocumentRect();
        size_t named = 0;
        for (IView* row : mBuilder->GetRowStack()->GetLoadedViews()) {
            if (!row->IsVisible() || !row->GetFrame().DoesIntersect(visible)) continue;
            for (IView* child : row->GetChildren()) {
                auto* field = dynamic_cast<FieldTextView*>(child);
                Quarn::unistring text;
                bool placeholder = false;
                if (field) field->GetDisplayText(text, placeholder);
                if (!text.empty() && !placeholder) {
                    ++named;
                    break;
                }
            }
        }
        return named;
    }

private:
    bool SortByLastName();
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
    MultiRowViewBuilder* mBuilder{nullptr};
};

bool SortedList::SortByLastName() {
    Quarn::DBRowSet* rows = mWindow->GetRowSet();
    Quarn::OVFileUser& file = mWindow->GetFileUser();
    Quarn::KTSerialKey<9> lastName;
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(rows->GetTableKey());
    if (!fields || !fields->GetKeyByName(u"Last Name", lastName)) return false;
    Quarn::DBSortSpec order;
    order.AddEntry({Quarn::DBFieldSpec(rows->GetTableAliasKey(), lastName), true, {}, 0});
    return !file.SortRecords(*rows, order).IsError() && rows->GetRowOrder() == 1;
}

struct Size {
    uint64_t records;
    std::string path;
    std::vector<double> screens;
    size_t shortest{~size_t(0)};
};

} // namespace

int main(int argc, char** argv) {
    Testing::TemporaryFolder folder;
    // Other sizes may be named on the command line, the small one first.
    std::vector<Size> sizes{{100, {}, {}}, {1'000'000, {}, {}}};
    for (int i = 1; i < argc && i <= 2; ++i)
        sizes[size_t(i - 1)].records = std::stoull(argv[i]);
    for (size_t i = 0; i < sizes.size(); ++i) {
        Size& size = sizes[i];
        // Each file in a folder of its own: two equal sizes must still be two
        // files, since opening a file that is open brings its window back.
        const std::string place = folder.GetPath() + "/" + std::to_string(i);
        std::error_code made;
        std::filesystem::create_directories(place, made);
        std::string error;
        size.path = Bench::MakeContactsFile(place, size.records, error);
        if (size.path.empty()) {
            std::fprintf(stderr, "rows_bench: %s\n", error.c_str());
            return 1;
        }
    }
    Bench::Program program;
    if (!program.IsRunning()) {
        std::fprintf(stderr, "rows_bench: the program did not start\n");
        return 1;
    }
    std::vector<std::unique_ptr<SortedList>> lists;
    for (Size& size : sizes) {
        const auto start = Clock::now();
        lists.push_back(std::make_unique<SortedList>(program, size.path));
        if (!lists.back()->IsOpen()) {
            std::fprintf(stderr, "rows_bench: the list of %llu contacts could not be shown sorted\n",
                         static_cast<unsigned long long>(size.records));
            return 1;
        }
        std::printf("opened and sorted %llu contacts in %.0f ms\n",
                    static_cast<unsigned long long>(size.records), Milliseconds(start, Clock::now()));
        lists.back()->ShowScreenAt(0);
    }
    for (int screen = 0; screen < kScreens; ++screen) {
        // Places all over the list, in no order, the same for both files;
        // each a good part of a window away from the one before, so that
        // even the small list shows rows it did not show just before. The
        // two lists take turns, so that both meet the same load of the machine.
        const double fraction = std::fmod(0.37 * (screen + 1), 1.0);
        for (size_t i = 0; i < sizes.size(); ++i) {
            const auto begin = Clock::now();
            const size_t named = lists[i]->ShowScreenAt(fraction);
            sizes[i].screens.push_back(Milliseconds(begin, Clock::now()));
            sizes[i].shortest = std::min(sizes[i].shortest, named);
        }
    }
    for (const Size& size : sizes)
        std::printf(
            "one screen of the sorted list, %9llu contacts: %8.3f ms (at least %zu rows with values)\n",
            static_cast<unsigned long long>(size.records), Median(size.screens), size.shortest);
    std::printf("%llu contacts take %.2f times as long as %llu\n",
                static_cast<unsigned long long>(sizes[1].records),
                Median(sizes[1].screens) / Median(sizes[0].screens),
                static_cast<unsigned long long>(sizes[0].records));
    return 0;
}
