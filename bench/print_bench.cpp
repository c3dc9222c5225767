// 1,000 pages of the list layout printed to PDF: the program opens a file of
// 21,000 contacts (21 rows a Letter page) made in a temporary folder and
// prints its Contact List through the PDF printer into a file, with the
// installed fonts as the program draws text; then arranges the same pages
// without drawing them; then writes the same values, a page of 21 records at
// a time, straight into a cairo PDF with pango (text alone, no boxes): the
// least a printed page of this text costs.
//
// Printed: pages per second of printing and of arranging alone, how many times
// longer printing takes than arranging, a printed page against a direct one, each PDF's
// size a page and the process's peak memory.

#include "BenchContacts.h"

#include "app/OVAppFileUser.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "print/DSDocPageArranger.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/PrintSettings.h"
#include "print/ProDocPrintJob.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/LayoutObject.h"
#include "viewkit/TextShaping.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <sys/resource.h>

#include <vector>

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

constexpr int kRowsPerPage = 21;

/// The values the list shows, record by record, read through the engine
/// before any timing.
std::vector<std::vector<std::string>> ListValues(OVDocWindow& window) {
    std::vector<std::vector<std::string>> rows;
    Quarn::DBRowSet* set = window.GetRowSet();
    if (!set || !window.GetLayout()) return rows;
    std::vector<Quarn::DBFieldSpec> fields;
    for (const auto& object : window.GetLayout()->GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject) fields.push_back(object->GetFieldSpec());
    Quarn::DBCursor cursor(set, 1);
    for (uint64_t row = 1; row <= set->GetRowCount(); ++row) {
        if (row > 1) (void)cursor.GetNext();
        std::vector<std::string>& values = rows.emplace_back();
        for (const Quarn::DBFieldSpec& field : fields) {
            Quarn::DBData value;
            (void)window.GetFileUser().GetFieldData(field, cursor, value);
            values.push_back(value.GetAsText().ToUTF8());
        }
    }
    return rows;
}

/// The same values straight into a cairo PDF, 21 records a Letter page, each
/// value a pango layout in the list's columns. Its size in bytes, or -1.
int64_t WriteDirectPdf(const std::string& path, const std::vector<std::vector<std::string>>& rows, int64_t& pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 9");
    pango_layout_set_font_description(layout, font);
    pages = 0;
    for (size_t first = 0; first < rows.size(); first += kRowsPerPage) {
        for (size_t row = first; row < rows.size() && row < first + kRowsPerPage; ++row) {
            for (size_t column = 0; column < rows[row].size(); ++column) {
                cairo_move_to(cr, 56 + 130.0 * double(column), 90 + 30.0 * double(row - first));
                pango_layout_set_text(layout, rows[row][column].c_str(), -1);
                pango_cairo_show_layout(cr, layout);
            }
        }
        cairo_show_page(cr);
        ++pages;
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool good = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    std::error_code ec;
    return good ? int64_t(std::filesystem::file_size(path, ec)) : -1;
}

} // namespace

int main() {
    // Text is measured and drawn with the installed fonts, as the program draws it.
    igUseProjectFonts();
    igSetTextBackend(igTextBackend::kFonts);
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

    const std::vector<std::vector<std::string>> values = ListValues(*window);
    const std::string direct = opened.GetFolder().Append("direct.pdf");
    int64_t directPages = 0;
    const auto directStart = Clock::now();
    const int64_t directBytes = WriteDirectPdf(direct, values, directPages);
    const double directSeconds = Seconds(directStart, Clock::now());
    if (directBytes < 0 || directPages <= 0) {
        std::fprintf(stderr, "print_bench: the direct PDF was not written\n");
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::error_code ec;
    const double printedBytes = double(std::filesystem::file_size(pdf, ec));
    std::printf("printed %lld pages in %.2f s: %.1f pages/s\n", static_cast<long long>(pages), printSeconds,
                double(pages) / printSeconds);
    std::printf("arranged %lld pages in %.2f s: %.1f pages/s\n", static_cast<long long>(arranged), arrangeSeconds,
                double(arranged) / arrangeSeconds);
    std::printf("printing takes %.1f times as long as arranging\n", printSeconds / arrangeSeconds);
    // The printed pages are laid out in the layout's own format, the direct ones 21 records a page:
    // a page is set against a page.
    std::printf("direct cairo PDF of the same values: %lld pages in %.2f s; a printed page takes %.1f times as "
                "long as a direct one\n",
                static_cast<long long>(directPages), directSeconds,
                (printSeconds / double(pages)) / (directSeconds / double(directPages)));
    std::printf("PDF: %.1f MB, %.1f KB a page (direct: %.1f KB a page); peak memory: %.1f MB\n",
                printedBytes / (1024 * 1024), printedBytes / 1024 / double(pages),
                double(directBytes) / 1024 / double(directPages), double(usage.ru_maxrss) / 1024);
    return 0;
}
