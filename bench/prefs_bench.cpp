// Loading the application preferences from a store of 100 values and of 10,000
// (the preferences among many other values of their section), against a plain
// read of the same file's bytes. The load grows with the store's size: the
// ratio of the two loads stays near the ratio of their sizes, and the last line
// gives how far the load is from reading the bytes alone.

#include "app/Preferences.h"
#include "platkit/XRegistry.h"
#include "win/RegistryStore.h"

#include "BenchContacts.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

Bench::Program* sProgram = nullptr;

/// A folder holding one store whose preference section has `values` values, removed at exit.
class StoreFolder {
public:
    explicit StoreFolder(int values) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovprefsbench.XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) mFolder = made;
        std::string key = "key HKEY_CURRENT_USER";
        const std::string root = XGetAppRegistry().GetRoot().ToUTF8() + "Settings";
        size_t start = 0;
        for (size_t end = root.find('\\'); start <= root.size(); end = root.find('\\', start)) {
            if (end == std::string::npos) end = root.size();
            if (end > start) key += " \"" + root.substr(start, end - start) + "\"";
            start = end + 1;
        }
        std::string text = "orvel-registry 1\n" + key + "\n";
        text += "value \"User Name\" sz \"Ada\"\nvalue \"Drag Text\" sz \"0\"\nvalue \"Cache Size\" dword "
                "70000\n";
        for (int i = 3; i < values; ++i)
            text += "value \"Other value " + std::to_string(i) + "\" sz \"a text\"\n";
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

void PreferencesLoad(benchmark::State& state) {
    if (!sProgram || !sProgram->IsRunning()) {
        state.SkipWithError("the program did not start");
        return;
    }
    const StoreFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Pointing the store at its folder forgets what was loaded: the load reads the file.
        Win::RegistryStore::Get().SetFolder(folder.Path());
        AppPreferences record;
        uint16_t separate = 0;
        LoadAppPreferences(kPrefsRecord, &record, &separate, nullptr);
        if (record.userName != u"Ada") {
            state.SkipWithError("the preferences were not read");
            return;
        }
        benchmark::DoNotOptimize(record);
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

BENCHMARK(PreferencesLoad)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainRead)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::Program program; // the resource module names the preferences
    sProgram = &program;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.Time("PreferencesLoad/100");
    const double large = reporter.Time("PreferencesLoad/10000");
    const double plain = reporter.Time("PlainRead/10000");
    if (small > 0 && large > 0)
        std::printf("load of 10,000 values / load of 100: %.1f (100 is linear)\n", large / small);
    if (large > 0 && plain > 0) std::printf("load / plain read, 10,000 values: %.1f\n", large / plain);
    benchmark::Shutdown();
    return 0;
}
