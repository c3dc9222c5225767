// A 50 MB file embedded into a container (as a plain file, and compressed),
// against a plain copy of the same file: MB/s of each and how many times
// slower the embedding is.

#include "basekit/UniversalPath.h"
#include "dbcore/DBBinaryData.h"
#include "testing/TemporaryFolder.h"
#include "web/ContainerFileLoading.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kBytes = size_t(50) << 20;
constexpr double kMegabytes = double(kBytes) / (1 << 20);

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// Half text that compresses, half bytes that do not, as a mixed file is.
void WriteSource(const std::string& path) {
    std::mt19937 random(7);
    std::vector<char> bytes(kBytes);
    for (size_t i = 0; i < kBytes; ++i)
        bytes[i] = i % 2 ? char(random()) : "catalogue of lamps "[i / 2 % 19];
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

/// The best of three runs.
template <typename Run>
double Best(Run run) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        if (!run()) return -1;
        best = std::min(best, Seconds(start));
    }
    return best;
}

} // namespace

int main() {
    Testing::TemporaryFolder folder;
    const std::string source = folder.Append("source.bin");
    WriteSource(source);
    const auto path = Quarn::UniversalPath::FromPlatform(source);

    const auto embed = [&](bool compress) {
        return [&, compress] {
            Quarn::DBBinaryData data;
            return !ContainerFileLoading::LoadContainerFileData(data, path, ContainerFileLoading::kInsertFile,
                                                                compress, false, nullptr)
                        .IsError();
        };
    };
    const double plain = Best(embed(false));
    const double compressed = Best(embed(true));
    const double copy = Best([&] {
        std::error_code failed;
        std::filesystem::copy_file(source, folder.Append("copy.bin"), std::filesystem::copy_options::overwrite_existing,
                                   failed);
        return !failed;
    });
    if (plain < 0 || compressed < 0 || copy < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("embedded        %8.1f MB/s\n", kMegabytes / plain);
    std::printf("embedded, zlib  %8.1f MB/s\n", kMegabytes / compressed);
    std::printf("plain copy      %8.1f MB/s\n", kMegabytes / copy);
    std::printf("embedding is %.1fx a plain copy's time (%.1fx compressed)\n", plain / copy, compressed / copy);
    return 0;
}
