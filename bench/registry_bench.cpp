// Reading a registry store whose one key holds many values: the store's load,
// and a plain read of the same bytes, at 2,000 and 20,000 values. The time per
// value stays about the same from the small store to the large one when the
// load grows with the store's size; the last lines give both ratios.

#include "win/RegistryStore.h"
#include "win/WinRegistry.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

/// A folder holding one store of `values` values, removed at exit.
class StoreFolder {
public:
    explicit StoreFolder(int values) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovregbench.XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) mFolder = made;
        std::string text = "orvel-registry 1\nkey HKEY_CURRENT_USER \"Many\"\n";
        for (int i = 0; i < values; ++i)
            text += "value \"Value number " + std::to_string(i) + "\" dword " + std::to_string(i) + "\n";
        std::ofstream(mFolder / "registry.txt") << text;
    }
    ~StoreFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    std::string Path() const { return mFolder.string(); }

private:
    std::filesystem::path mFolder;
};

void StoreLoad(benchmark::State& state) {
    const StoreFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Pointing the store at its folder forgets what was loaded: the next call reads it.
        Win::RegistryStore::Get().SetFolder(folder.Path());
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Many", 0, KEY_READ, &key) != ERROR_SUCCESS) {
            state.SkipWithError("the store did not load");
            return;
        }
        RegCloseKey(key);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PlainRead(benchmark::State& state) {
    const StoreFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::ifstream in(folder.Path() + "/registry.txt", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(StoreLoad)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.Time("StoreLoad/2000");
    const double large = reporter.Time("StoreLoad/20000");
    const double plain = reporter.Time("PlainRead/20000");
    if (small > 0 && large > 0)
        std::printf("load of 20,000 values / load of 2,000: %.1f (10 is linear)\n", large / small);
    if (large > 0 && plain > 0) std::printf("load / plain read, 20,000 values: %.1f\n", large / plain);
    benchmark::Shutdown();
    return 0;
}
