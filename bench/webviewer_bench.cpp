// A web viewer's page source: the page's bytes decoded by the character set
// the page names (the table's look-up, then the converter of its code page),
// against a bare ICU conversion of the same bytes with a converter opened
// once. Pages of 500 KB and 5 MB, so that the growth shows whether the cost
// beside the conversion stays fixed.
//
// Container pages: the pages of a list's rows, each row's photo (a small PNG
// of its own) read from an SQLite table and its page built, the first time
// (the photo written to the cache folder) and again for the unchanged rows
// (the rows' cache items remembered); against the bare read of the same
// bytes from the same table. 100 and 1,000 rows, so that the growth shows.
#include "BenchTiming.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "viewkit/IImage.h"
#include "web/ContainerWebPage.h"
#include "web/WebViewerSource.h"

#include <sqlite3.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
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

/// A table of `rows` photos, each a 24 x 24 PNG of its own colour.
sqlite3* PhotoTable(int rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return nullptr;
    sqlite3_exec(db, "CREATE TABLE photos(id INTEGER PRIMARY KEY, photo BLOB)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO photos VALUES(?, ?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int row = 1; row <= rows; ++row) {
        IImage::Ptr image = IImage::CreateWithSize(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) image->SetPixel(x, y, 0xFF000000u | uint32_t(row * 2654435761u) >> 8);
        const std::vector<uint8_t> png = image->EncodePNG();
        sqlite3_bind_int(insert, 1, row);
        sqlite3_bind_blob(insert, 2, png.data(), int(png.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    return db;
}

/// Reads every row's photo; with `items`, builds each row's page too. The
/// bytes read are counted into `bytes`.
double TimeRows(sqlite3* db, std::vector<ContainerWebPage::CacheItem>* items, size_t& bytes) {
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT photo FROM photos ORDER BY id", -1, &read, nullptr);
    ContainerWebPage::ViewFacts view;
    view.content = {0, 0, 36, 27};
    view.contentWidth = 36;
    bytes = 0;
    const auto start = Bench::Clock::now();
    size_t row = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(read, 0));
        const size_t size = size_t(sqlite3_column_bytes(read, 0));
        bytes += size;
        if (!items) continue;
        Quarn::DBBinaryData data;
        data.AddStream(Quarn::QuadChar::kType_PNG, std::vector<uint8_t>(blob, blob + size));
        (void)data.GenerateFNAM(Quarn::UniversalPath::FromPlatform("/photos/photo" + std::to_string(row) + ".png"),
                                u"image");
        Quarn::DBData value;
        data.StoreInto(value);
        ContainerWebPage::Attributes attributes;
        const Quarn::unistring page =
            ContainerWebPage::BuildContainerWebPage(view, value, {}, (*items)[row], attributes);
        if (page.empty()) return -1;
        ++row;
    }
    const double time = Bench::Milliseconds(start, Bench::Clock::now());
    sqlite3_finalize(read);
    return time;
}

int ContainerPages() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ov-webviewer-bench-" + std::to_string(long(getpid())));
    Quarn::DBBinaryData::SetSharedCachePath(Quarn::UniversalPath::FromPlatform(folder.string()));
    double unchangedRatios[2] = {0, 0};
    const int counts[2] = {100, 1000};
    for (int i = 0; i < 2; ++i) {
        sqlite3* db = PhotoTable(counts[i]);
        if (!db) return 1;
        std::vector<ContainerWebPage::CacheItem> items(size_t(counts[i]));
        size_t pageBytes = 0, bareBytes = 0;
        const double first = TimeRows(db, &items, pageBytes);
        std::vector<double> rebuilds, bare;
        for (int run = 0; run < 5; ++run) {
            rebuilds.push_back(TimeRows(db, &items, pageBytes));
            bare.push_back(TimeRows(db, nullptr, bareBytes));
        }
        sqlite3_close(db);
        if (first < 0 || pageBytes != bareBytes) {
            std::printf("webviewer_bench: the container pages were not built\n");
            return 1;
        }
        const double rebuild = Bench::Median(rebuilds), plain = Bench::Median(bare);
        unchangedRatios[i] = rebuild / plain;
        std::printf("container pages, %d rows: first build %.2f ms, unchanged rebuild %.2f ms; bare SQLite read "
                    "%.3f ms; ratios %.1f and %.1f\n",
                    counts[i], first, rebuild, plain, first / plain, unchangedRatios[i]);
    }
    std::printf("unchanged rebuild ratio growth from 100 to 1,000 rows: %.2f\n", unchangedRatios[1] / unchangedRatios[0]);
    std::filesystem::remove_all(folder);
    return 0;
}

} // namespace

int main() {
    if (const int failed = ContainerPages()) return failed;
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
