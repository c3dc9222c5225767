// Printing through the print server against writing the same PDF straight to
// a file. A print server of the bench's own (the printing tests' scheduler in
// a temporary folder) offers a Letter queue whose file receives the printed
// PDF; a document of 100 and one of 1,000 list pages (each page 24 rows of
// text) is printed there, and the same pages are printed by the program's PDF
// printer into a file. A queue's job counts once the server has finished it.
//
// Printed: the median time of each, the ratio queue / file for each size, and
// how the ratio grows from 100 to 1,000 pages.

#include "BenchTiming.h"
#include "print/PrintScheduler.h"

#include "basekit/unistring.h"
#include "testing/TemporaryFolder.h"
#include "win/RegistryStore.h"
#include "win/WinPrint.h"

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
constexpr int kRowsPerPage = 24;

/// Prints the pages to the printer (into `output` when given); false when
/// the document did not print.
bool PrintList(const std::u16string& printer, int pages, const std::u16string& output) {
    const HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, nullptr);
    if (!dc) return false;
    DOCINFOW info;
    info.lpszDocName = u"List";
    info.lpszOutput = output.empty() ? nullptr : output.c_str();
    bool ok = StartDocW(dc, &info) > 0;
    for (int page = 1; page <= pages && ok; ++page) {
        ok = StartPage(dc) > 0;
        cairo_t* cairo = Win::GetPrinterPageCairo(dc);
        for (int row = 0; row < kRowsPerPage && cairo; ++row) {
            const std::string text = "Contact " + std::to_string((page - 1) * kRowsPerPage + row + 1) +
                                     "  Lumenforge Works  Marrowby  555-0101";
            cairo_move_to(cairo, 54, 72 + row * 26);
            cairo_show_text(cairo, text.c_str());
        }
        ok = ok && EndPage(dc) > 0;
    }
    ok = ok && EndDoc(dc) > 0;
    DeleteDC(dc);
    return ok;
}

double Time(const std::u16string& printer, int pages, const std::u16string& output, bool& ok) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        ok = PrintList(printer, pages, output) && ok;
        times.push_back(Bench::Milliseconds(start, Clock::now()));
    }
    return Bench::Median(times);
}

} // namespace

int main() {
    PrintScheduler server;
    if (!server.IsRunning()) {
        std::printf("no print server of the bench's own: %s\n", server.WhyNot().c_str());
        return 1;
    }
    Testing::TemporaryFolder folder;
    Win::RegistryStore::Get().SetFolder(folder.GetPath());
    Win::ResetPrinters();
    const std::u16string file = Quarn::unistring::FromUTF8(folder.Append("list.pdf"));
    bool ok = true;
    double ratios[2] = {0, 0};
    int index = 0;
    for (const int pages : {100, 1000}) {
        const double queue = Time(Quarn::unistring::FromUTF8(PrintScheduler::kLetterQueue), pages, u"", ok);
        const double straight = Time(u"Orvel PDF", pages, file, ok);
        ratios[index++] = queue / straight;
        std::printf("%5d pages: queue %9.1f ms, straight to a file %9.1f ms, ratio %.2f\n", pages, queue, straight,
                    queue / straight);
    }
    std::printf("ratio growth from 100 to 1,000 pages: %.2f\n", ratios[1] / ratios[0]);
    Win::ResetPrinters();
    Win::RegistryStore::Get().SetFolder("");
    if (!ok) std::printf("a print failed: %s\n", Win::GetLastPrintError().c_str());
    return ok ? 0 : 1;
}
