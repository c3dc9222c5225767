// 1,000 pages of the list layout printed to PDF: the program opens a file of
// 21,000 contacts (21 rows a Letter page) made in a temporary folder and
// prints its Contact List through the PDF printer into a file, then arranges
// the same pages without drawing them.
//
// Printed: pages per second of printing and of arranging alone, how many times
// longer printing takes than arranging, the PDF's size and the process's peak
// memory.

#include "BenchContacts.h"

#include "app/OVAppFileUser.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "print/DSDocPageArranger.h"
#include "print/DSDocPreviewController.h"
#include "print/PrintSettings.h"
#include "print/ProDocPrintJob.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr uint64_t kRecords = 21'000;
constexpr Quarn::CoordRect kPage{0, 0, 540, 720};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int main() {
    Bench::OpenedContacts opened("print_bench", kRecords, u"Contact List");
    OVDocWindow* window = opened.GetWindow();
    if (!window) return 1;
    auto* file = dynamic_cast<OVAppFileUser*>(&window->GetFileUser());
    const std::string pdf = opened.GetFolder().Append("contacts.pdf");
    file->GetPrintSettings().SetPrintToFile(true);
    SetPrintToFilePath(pdf);

    const auto printStart = Clock::now();
    std::string printed;
    const bool ok = PrintDocument(*window, false, &printed);
    const double printSeconds = Seconds(printStart, Clock::now());
    const int64_t pages = window->GetPreviewController().GetStoredPageCount();
    if (!ok || pages <= 0) {
        std::fprintf(stderr, "print_bench: the list did not print\n");
        return 1;
    }

    DSDocPreviewControllerBase controller(window);
    const auto arrangeStart = Clock::now();
    DSDocPageArranger arranger(*window, controller, false);
    arranger.Arrange(0, 0, 0, 0, kPage);
    const double arrangeSeconds = Seconds(arrangeStart, Clock::now());
    const int64_t arranged = controller.GetStoredPageCount();
    controller.Reset(true);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::error_code ec;
    std::printf("printed %lld pages in %.2f s: %.1f pages/s\n", static_cast<long long>(pages), printSeconds,
                double(pages) / printSeconds);
    std::printf("arranged %lld pages in %.2f s: %.1f pages/s\n", static_cast<long long>(arranged), arrangeSeconds,
                double(arranged) / arrangeSeconds);
    std::printf("printing takes %.1f times as long as arranging\n", printSeconds / arrangeSeconds);
    std::printf("PDF: %.1f MB; peak memory: %.1f MB\n",
                double(std::filesystem::file_size(pdf, ec)) / (1024 * 1024), double(usage.ru_maxrss) / 1024);
    return 0;
}
