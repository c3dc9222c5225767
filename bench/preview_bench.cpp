// One page of the contact list in preview: recorded once as the program's own
// metafile, drawn from it at 100 %, and at 200 % from an image twice the
// size made from the picture, then drawn again from that image.
//
// Printed: the median time of recording the page and of each drawing, the
// picture's and the image's bytes, and how many times the 200 % drawing
// costs the 100 % one, in time and in bytes.

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "print/ProDocPreviewController.h"
#include "viewkit/RasterGraphics.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr uint64_t kRecords = 1'000;
constexpr int kRuns = 15;

} // namespace

int main() {
    Bench::OpenedContacts opened("preview_bench", kRecords, u"Contact List");
    OVDocWindow* window = opened.GetWindow();
    if (!window ||
        window->SetUserMode(Quarn::DataEntryView::kPreviewMode).IsError()) {
        std::fprintf(stderr, "preview_bench: the contact list could not be previewed\n");
        return 1;
    }
    auto* preview = dynamic_cast<ProDocPreviewControllerWin*>(window->GetActivePreviewController());
    if (!preview) {
        std::fprintf(stderr, "preview_bench: no preview controller\n");
        return 1;
    }
    Quarn::CoordRect area;
    window->GetPrintableArea(area);
    const Quarn::CoordRect rect{Quarn::Coord(0), Quarn::Coord(0), area.width, area.height};
    const int width = int(std::ceil(double(area.width)));
    const int height = int(std::ceil(double(area.height)));

    bool ok = true;
    std::vector<double> record, atOne, atTwo, again;
    size_t pictureBytes = 0, imageBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        window->RetainScaleFactor(1.0);
        preview->ClearPicture();
        auto start = Clock::now();
        ok = preview->RenderCurrentPage() && ok;
        record.push_back(Milliseconds(start, Clock::now()));
        pictureBytes = preview->GetPictureBytes().size();

        RasterGraphics one(width, height, 1.0);
        start = Clock::now();
        ok = preview->DrawPicture(one, rect) && ok;
        atOne.push_back(Milliseconds(start, Clock::now()));

        window->RetainScaleFactor(2.0);
        RasterGraphics two(2 * width, 2 * height, 2.0);
        start = Clock::now();
        ok = preview->DrawPicture(two, rect) && ok;
        atTwo.push_back(Milliseconds(start, Clock::now()));
        const IImage* image = preview->GetCachedImage();
        ok = image != nullptr && ok;
        if (image) imageBytes = size_t(image->GetWidth()) * size_t(image->GetHeight()) * 4;

        start = Clock::now();
        ok = preview->DrawPicture(two, rect) && ok;
        again.push_back(Milliseconds(start, Clock::now()));
    }
    const double one = Median(atOne), two = Median(atTwo);
    std::printf("page recorded as a picture:      %8.3f ms, %zu bytes\n", Median(record), pictureBytes);
    std::printf("drawn from the picture at 100 %%: %8.3f ms, %zu bytes of pixels\n", one,
                size_t(width) * size_t(height) * 4);
    std::printf("drawn at 200 %% (image made):     %8.3f ms, %zu bytes of image\n", two, imageBytes);
    std::printf("drawn again at 200 %% (image kept): %6.3f ms\n", Median(again));
    std::printf("200 %% against 100 %%: %.2f times the time, %.2f times the bytes\n", two / one,
                double(imageBytes) / double(size_t(width) * size_t(height) * 4));
    window->RetainScaleFactor(1.0);
    (void)window->SetUserMode(Quarn::DataEntryView::kBrowseMode);
    opened.GetProgram().Close(*window);
    if (!ok) std::fprintf(stderr, "preview_bench: a page was not drawn\n");
    return ok ? 0 : 1;
}
