// The status bars' button faces: a themed button's three images (left end,
// middle, right end) drawn over and over, from the process-wide image cache
// against decoding the bitmaps again for every paint, for 1,000 and for
// 10,000 paints.
//
// Printed: each time, the ratio of decoding to the cache, and how many times
// longer each takes over ten times the paints (near ten: a paint costs the
// same however many came before).

#include "BenchTiming.h"

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "commands/status/ButtonThemes.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr int kRuns = 5;
constexpr UINT kParts[3][2] = {{6145, 6192}, {6146, 6193}, {6147, 6194}};

// One face 142 x 18: the ends at their own widths, the middle stretched.
void DrawFace(RasterGraphics& g, CXTPImageManagerIcon* const parts[3]) {
    const int left = parts[0]->GetWidth(), right = parts[2]->GetWidth();
    const int places[3][2] = {{0, left}, {left, 142 - right}, {142 - right, 142}};
    for (int part = 0; part < 3; ++part)
        g.DrawImage(parts[part]->GetVariant(CXTPImageManagerIcon::kNormal),
                    {Quarn::Coord(places[part][0]), 0, Quarn::Coord(places[part][1] - places[part][0]), 18});
}

template <typename Paint> double MedianOf(int paints, Paint paint) {
    std::vector<double> times;
    IImage::Ptr target = IImage::CreateWithSize(142, 18);
    RasterGraphics g(target.get());
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        for (int i = 0; i < paints; ++i)
            paint(g);
        times.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(times);
}

} // namespace

int main() {
    std::shared_ptr<const Quarn::ResourceModule> english;
    const auto module = Quarn::UniversalPath::FromPlatform(std::string(OV_BENCH_BIN_DIR) + "/English/OVRsrc.DLL");
    if (Quarn::ResourceModule::Load(module, english).GetError() != 0) {
        std::fprintf(stderr, "cannot load the language module (build ov_resources)\n");
        return 1;
    }
    Quarn::ResourceModule::SetCurrent(english);
    const auto cached = [](RasterGraphics& g) {
        CXTPImageManagerIcon* parts[3];
        for (int part = 0; part < 3; ++part)
            parts[part] = GetToolbarIcon(kParts[part][0], kParts[part][1], 0);
        DrawFace(g, parts);
        for (CXTPImageManagerIcon* icon : parts)
            icon->InternalRelease();
    };
    const auto decoded = [](RasterGraphics& g) {
        CXTPImageManagerIcon* parts[3];
        for (int part = 0; part < 3; ++part)
            parts[part] = CreateToolbarIcon(kParts[part][0], kParts[part][1], 0);
        DrawFace(g, parts);
        for (CXTPImageManagerIcon* icon : parts)
            icon->InternalRelease();
    };
    double cachedTimes[2], decodedTimes[2];
    const int paints[2] = {1'000, 10'000};
    for (int size = 0; size < 2; ++size) {
        cachedTimes[size] = MedianOf(paints[size], cached);
        decodedTimes[size] = MedianOf(paints[size], decoded);
        std::printf("%6d paints: cached %.2f ms, decoded each paint %.2f ms, ratio %.1f\n", paints[size],
                    cachedTimes[size], decodedTimes[size], decodedTimes[size] / cachedTimes[size]);
    }
    std::printf("growth over ten times the paints: cached %.1f, decoded %.1f\n", cachedTimes[1] / cachedTimes[0],
                decodedTimes[1] / decodedTimes[0]);
    ReleaseToolbarIcons();
    return 0;
}
