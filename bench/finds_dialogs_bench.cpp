// The finds' dialogs: Reload and a sort by name of the saved finds' manage
// list with 250 and with 2,500 saved finds, against a bare ICU collation sort
// of the same names; and the texts of the find requests list for 1,000
// requests, against a bare loop over the same criteria.
//
// Printed: the median time of each, each one's ratio to its bare work, and
// how many times longer the list takes for ten times the finds (near ten, a
// little more for the sort's n log n: the list adds no work that grows faster).

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "find/FindRequestsDialogs.h"
#include "find/SavedFindsDialogExpert.h"
#include "find/SavedFindsManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr int kRuns = 15;
constexpr size_t kRequests = 1000;

template <typename Work> double MedianOf(Work work) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(times);
}

/// Names in no order, some the same: "Town <n mod 97> <n>".
std::vector<Quarn::unistring> FindNames(size_t count) {
    std::vector<Quarn::unistring> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(Quarn::unistring::FromUTF8("Town " + std::to_string((i * 7919) % 97) + " " +
                                                   std::to_string((i * 104729) % count)));
    return names;
}

struct ListTimes {
    double reload, sort, bare;
};

ListTimes TimeList(Quarn::OVWindowModel& window, size_t count) {
    SavedFindsManager manager;
    const std::vector<Quarn::unistring> names = FindNames(count);
    for (const auto& name : names) {
        manager.GetObjects().push_back(std::make_unique<SavedFindObject>());
        manager.GetObjects().back()->SetName(name);
    }
    SavedFindsDialogExpert expert(window, manager);
    CUDListData& list = expert.GetListData();
    CWinListCtrl control(&list);
    ListTimes times{};
    // Reloaded as the list shows them by name: the rows and their order.
    list.Sort(0, true, false);
    times.reload = MedianOf([&] { list.Reload(); });
    bool ascending = true;
    times.sort = MedianOf([&] {
        list.Sort(0, ascending, false);
        ascending = !ascending;
    });
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &status);
    times.bare = MedianOf([&] {
        std::vector<size_t> order(names.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return ucol_strcoll(collator, names[a].data(), int32_t(names[a].size()), names[b].data(),
                                int32_t(names[b].size())) < 0;
        });
    });
    ucol_close(collator);
    return times;
}

} // namespace

int main() {
    Bench::OpenedContacts contacts("finds_dialogs_bench", 100);
    OVDocWindow* window = contacts.GetWindow();
    if (!window) return 1;

    const ListTimes small = TimeList(*window, 250);
    const ListTimes large = TimeList(*window, 2500);
    for (const auto& [count, times] : {std::pair{250, small}, {2500, large}})
        std::printf("%d saved finds: reload %.3f ms, sort by name %.3f ms, bare ICU sort %.3f ms "
                    "(reload %.1f, sort %.1f times the bare sort)\n",
                    count, times.reload, times.sort, times.bare, times.reload / times.bare, times.sort / times.bare);
    std::printf("ten times the finds: reload %.1f, sort %.1f, bare sort %.1f times longer\n",
                large.reload / small.reload, large.sort / small.sort, large.bare / small.bare);

    // 1,000 requests of two criteria each over the window's occurrence.
    Quarn::OVFileUser& file = window->GetFileUser();
    const Quarn::KTSerialKey<9> alias = window->GetLayout()->GetTableAliasKey();
    Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(alias));
    Quarn::KTSerialKey<9> city, last;
    if (!fields || !fields->GetKeyByName(u"City", city) || !fields->GetKeyByName(u"Last Name", last)) {
        std::fprintf(stderr, "finds_dialogs_bench: the contacts have no City or Last Name\n");
        return 1;
    }
    Quarn::DBRequestSet requests(alias);
    for (size_t i = 0; i < kRequests; ++i)
        requests.AddRequest({{Quarn::DBFieldSpec(alias, city), Quarn::unistring::FromNumber(int64_t(i)),
                              Quarn::DBRequestSet::kMatchCriterion},
                             {Quarn::DBFieldSpec(alias, last), u"Smith", Quarn::DBRequestSet::kMatchCriterion}},
                            i % 3 == 0);
    CFindRequestsListData data(requests, file);
    size_t length = 0;
    const double texts = MedianOf([&] {
        data.SetItemCount(int32_t(kRequests));
        for (int32_t row = 0; row < int32_t(kRequests); ++row)
            length += data.GetItemText(row, 0).size() + data.GetItemText(row, 1).size();
    });
    const double bare = MedianOf([&] {
        for (const auto& request : requests.GetRequests()) {
            Quarn::unistring text;
            for (const auto& criterion : request)
                text += criterion.text + u" ";
            length += text.size();
        }
    });
    std::printf("%zu requests' texts: %.3f ms, bare loop over the criteria %.3f ms (%.1f times)\n", kRequests, texts,
                bare, texts / bare);
    return length > 0 ? 0 : 1;
}
