// Retargeting the selection proxies between the groups of two windows, as a
// window comes to the front, against one refresh (BeginUpdate and EndUpdate)
// of a selection group that reads nothing.
#include "RatioReporter.h"

#include "layoutmode/inspector/PropGroups.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class Counter : public Quarn::NotificationObserver {
public:
    void HandleNotification(Quarn::NotificationSubject&, int32_t, const void*) override { ++count; }
    int64_t count{0};
};

/// Two windows' selection groups that differ in a few scalar props, as two
/// selections do, and a proxy group with one listener per proxy.
struct Setup {
    PropGroup first{GetSelectionPropDescriptors(), nullptr};
    PropGroup second{GetSelectionPropDescriptors(), nullptr};
    PropGroupProxy proxies{GetSelectionPropDescriptors()};
    std::vector<std::unique_ptr<Counter>> counters;
    Setup() {
        second.GetModelProp(PropKeys::ObjectPositionLeft)->StoreFloat(12, true);
        second.GetModelProp(PropKeys::ObjectName)->StoreUnistring(u"Name", true);
        second.GetModelProp(PropKeys::AnchorTop)->SetEnabled(true);
        proxies.ForEachProp([&](PropBase& proxy) {
            counters.push_back(std::make_unique<Counter>());
            proxy.AddObserver(*counters.back());
        });
    }
    int64_t Announced() const {
        int64_t total = 0;
        for (const auto& counter : counters) total += counter->count;
        return total;
    }
};

void RetargetSelectionProxies(benchmark::State& state) {
    Setup setup;
    setup.proxies.SetTarget(&setup.first);
    const int64_t before = setup.Announced();
    for (auto _ : state) {
        setup.proxies.SetTarget(&setup.second);
        setup.proxies.SetTarget(&setup.first);
    }
    // Two retargets per iteration.
    state.counters["announced"] =
        benchmark::Counter(double(setup.Announced() - before) / (2.0 * double(state.iterations())));
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(RetargetSelectionProxies);

void RefreshSelectionGroup(benchmark::State& state) {
    PropGroup group(GetSelectionPropDescriptors(), nullptr);
    for (auto _ : state) {
        group.BeginUpdate(nullptr);
        group.EndUpdate(nullptr);
    }
}
BENCHMARK(RefreshSelectionGroup);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double retarget = reporter.Time("RetargetSelectionProxies") / 2;
    const double refresh = reporter.Time("RefreshSelectionGroup");
    if (retarget > 0 && refresh > 0)
        std::printf("one retarget of the 233 proxies costs %.2f refreshes of a group\n", retarget / refresh);
    benchmark::Shutdown();
    return 0;
}
