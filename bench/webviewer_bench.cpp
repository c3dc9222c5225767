// A web viewer's page source: the page's bytes decoded by the character set
// the page names (the table's look-up, then the converter of its code page),
// against a bare ICU conversion of the same bytes with a converter opened
// once. Pages of 500 KB and 5 MB, so that the growth shows whether the cost
// beside the conversion stays fixed.
#include "BenchTiming.h"
#include "web/WebViewerSource.h"

#include <unicode/ucnv.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Page(size_t size) {
    // Latin-1 text with a byte past ASCII in every line, as a page in that set holds.
    const std::string line = "<p>Caf\xE9 au lait, cr\xE8me br\xFBl\xE9" "e and the rest of the menu.</p>\n";
    std::vector<uint8_t> page;
    page.reserve(size);
    while (page.size() < size) page.insert(page.end(), line.begin(), line.end());
    page.resize(size);
    return page;
}

double TimeDecode(const std::vector<uint8_t>& page, size_t& length) {
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        const auto start = Bench::Clock::now();
        Quarn::unistring text;
        if (!WebViewerSource::DecodePageBytes(page.data(), page.size(), "iso-8859-1", text)) return -1;
        length = text.size();
        runs.push_back(Bench::Milliseconds(start, Bench::Clock::now()));
    }
    return Bench::Median(runs);
}

double TimeBare(const std::vector<uint8_t>& page, size_t& length) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-1252", &status);
    if (U_FAILURE(status)) return -1;
    std::vector<double> runs;
    std::u16string text(page.size() * 2 + 2, u'\0');
    for (int run = 0; run < 5; ++run) {
        const auto start = Bench::Clock::now();
        status = U_ZERO_ERROR;
        length = size_t(ucnv_toUChars(converter, text.data(), int32_t(text.size()),
                                      reinterpret_cast<const char*>(page.data()), int32_t(page.size()), &status));
        runs.push_back(Bench::Milliseconds(start, Bench::Clock::now()));
    }
    ucnv_close(converter);
    return Bench::Median(runs);
}

} // namespace

int main() {
    double ratios[2] = {0, 0};
    const size_t sizes[2] = {500 * 1000, 5 * 1000 * 1000};
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t> page = Page(sizes[i]);
        size_t decoded = 0, bare = 0;
        const double ours = TimeDecode(page, decoded);
        const double plain = TimeBare(page, bare);
        if (ours < 0 || plain < 0 || decoded != bare) {
            std::printf("webviewer_bench: the decodings differ (%zu / %zu units)\n", decoded, bare);
            return 1;
        }
        ratios[i] = ours / plain;
        std::printf("DecodePageBytes %zu bytes: %.2f ms; bare ucnv_toUChars: %.2f ms; ratio %.2f\n", sizes[i], ours,
                    plain, ratios[i]);
    }
    std::printf("ratio growth from 500 KB to 5 MB: %.2f\n", ratios[1] / ratios[0]);
    return 0;
}
