// Records saved as a workbook, against the same records exported as a comma
// file: a fresh file of 1,000 and of 100,000 records (or the numbers given:
// excel_bench 100 1000000) of 20 fields (text,
// number and date fields) brought in from a comma file, its whole found set then
// saved as .xlsx through the layout's fields and exported as .csv (its field
// order dialog answered with Move All, as the run scripts answer it).
//
// The workbook is also set against libxlsxwriter called directly with the
// same values (text, numbers and dates written as the program types them, no
// engine in between): the least the library asks for the same file.
//
// Printed for each size: seconds and records per second of each, the ratio of
// the workbook's time to the comma file's and to the direct workbook's, and
// the most memory each added above what the process held before it; last,
// how the workbook's time grows from the smallest size to the largest.

#include "BenchContacts.h"

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "exchange/export/CExportMapDialog.h"
#include "exchange/export/OVExportManagerUI.h"
#include "exchange/export/SaveAsExcel.h"
#include "exchange/import/OVImportManagerUI.h"
#include "headless/ScriptedUser.h"
#include "ovengine/ExcelWriter2007.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/TemporaryFolder.h"

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 20;

double Seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

void WriteSource(const std::string& path, int rows) {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int row = 0; row < rows; ++row) {
        line.clear();
        for (int column = 0; column < kColumns; ++column) {
            if (column) line += ',';
            switch (column % 4) {
            case 0: line += "name " + std::to_string(row) + "-" + std::to_string(column); break;
            case 1: line += std::to_string(row * 7 + column); break;
            case 2: {
                char date[16];
                std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + row % 12, 1 + row % 28);
                line += date;
                break;
            }
            default: line += "\"Gr\xC3\xBC\xC3\x9F" "e, " + std::to_string(row % 97) + "\""; break;
            }
        }
        out << line << "\r\n";
    }
}

/// The same rows written straight through libxlsxwriter: a header row of
/// the field names, then text, numbers and dates in their cells' types.
bool WriteDirectWorkbook(const std::string& path, int rows) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (!workbook) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    for (int column = 0; column < kColumns; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), ("Field " + std::to_string(column + 1)).c_str(), nullptr);
    std::string text;
    for (int row = 0; row < rows; ++row) {
        const lxw_row_t at = lxw_row_t(row + 1);
        for (int column = 0; column < kColumns; ++column) {
            switch (column % 4) {
            case 0:
                text = "name " + std::to_string(row) + "-" + std::to_string(column);
                worksheet_write_string(sheet, at, lxw_col_t(column), text.c_str(), nullptr);
                break;
            case 1: worksheet_write_number(sheet, at, lxw_col_t(column), double(row * 7 + column), nullptr); break;
            case 2: {
                lxw_datetime date{2024, 1 + row % 12, 1 + row % 28, 0, 0, 0};
                worksheet_write_datetime(sheet, at, lxw_col_t(column), &date, dateFormat);
                break;
            }
            default:
                text = "Gr\xC3\xBC\xC3\x9F" "e, " + std::to_string(row % 97);
                worksheet_write_string(sheet, at, lxw_col_t(column), text.c_str(), nullptr);
                break;
            }
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

class FixedExport : public OVExportManagerUI {
public:
    explicit FixedExport(const std::string& path) : mPath(Quarn::UniversalPath::FromPlatform(path)) {}
    bool AskExportFile(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, int32_t, bool) override {
        path = mPath;
        info.SetForeignFileType(Quarn::OVTranslationData::FTCommaSep);
        return true;
    }

private:
    Quarn::UniversalPath mPath;
};

uint64_t FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? uint64_t(in.tellg()) : 0;
}

// A table of the source's columns typed as the source holds them (text,
// number, date, text), one layout showing every field in column order.
bool MakeTypedTable(Quarn::OVFileUser& file) {
    Quarn::KTSerialKey<9> table, occurrence;
    if (file.GetTableCatalog().CreateTable(u"Records", table).IsError() ||
        file.GetTableAliasCatalog().CreateTableAlias(u"Records", table, occurrence).IsError())
        return false;
    Quarn::DBFieldCatalog* catalog = file.GetFieldCatalog(table);
    if (!catalog) return false;
    Quarn::OVLayout layout(file.GetLayoutCatalog());
    if (layout.Create(u"Records").IsError()) return false;
    layout.SetTableAliasKey(occurrence);
    for (int column = 0; column < kColumns; ++column) {
        static constexpr int32_t kTypes[] = {Quarn::DBField::kDataText, Quarn::DBField::kDataNumber,
                                             Quarn::DBField::kDataDate, Quarn::DBField::kDataText};
        Quarn::KTSerialKey<9> field;
        const Quarn::unistring name = Quarn::unistring::FromUTF8("Field " + std::to_string(column + 1));
        if (catalog->CreateField(name, kTypes[column % 4], field).IsError()) return false;
        layout.AddFieldObject(Quarn::DBFieldSpec(occurrence, field), {10, int32_t(10 + 25 * column), 200, 20});
    }
    return !layout.Commit().IsError();
}

/// False when a step failed; else the workbook's time in seconds in `excelSeconds`.
bool RunSize(int rows, double& excelSecondsOut) {
    Testing::TemporaryFolder folder;
    const std::string source = folder.Append("source.csv");
    WriteSource(source, rows);
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> created;
    const auto target = Quarn::UniversalPath::FromPlatform(folder.Append("Fresh.ovp12"));
    if (session.CreateFileUser(error, created, target, Quarn::DBAuthenticationInfo()).IsError()) {
        std::fprintf(stderr, "cannot make the fresh file (error %d)\n", error.GetError());
        return false;
    }
    auto* file = dynamic_cast<Quarn::OVFileUser*>(created.get());
    if (!file || !MakeTypedTable(*file)) {
        std::fprintf(stderr, "cannot make the table of the fresh file\n");
        return false;
    }
    Quarn::OVWindowModel* window = session.OpenWindow(*file, true, false);
    if (!window) {
        std::fprintf(stderr, "cannot open a window on the fresh file\n");
        return false;
    }
    {
        // Into the window's table, the columns in the layout's order.
        OVImportManagerUI importer(*window);
        (void)importer.SetupImport(Quarn::UniversalPath::FromPlatform(source), false, false);
        error = importer.PerformImport(Quarn::OVTranslationData::FTNone);
        if (error.IsError() || importer.GetRecordsImported() != rows) {
            std::fprintf(stderr, "the import failed (error %d, %lld of %lld records, %lld skipped)\n", error.GetError(),
                         static_cast<long long>(importer.GetRecordsImported()), static_cast<long long>(importer.GetRecordsRead()),
                         static_cast<long long>(importer.GetRecordsSkipped()));
            return false;
        }
    }

    const std::string book = folder.Append("records.xlsx");
    Bench::ResetPeakMemory();
    const uint64_t before = Bench::ResidentMemory();
    const auto excelStart = Clock::now();
    {
        Quarn::ExcelOptions options;
        Quarn::ExcelWriter2007 writer(*window, Quarn::UniversalPath::FromPlatform(book), &options);
        error = WriteRecordsAsExcel(*window, options, writer);
    }
    const double excelSeconds = Seconds(excelStart, Clock::now());
    const uint64_t excelPeak = Bench::PeakMemory() - before;
    if (error.IsError() || FileSize(book) == 0) {
        std::fprintf(stderr, "the workbook was not written (error %d)\n", error.GetError());
        return false;
    }

    const std::string comma = folder.Append("records.csv");
    Bench::ResetPeakMemory();
    const uint64_t beforeComma = Bench::ResidentMemory();
    const auto commaStart = Clock::now();
    FixedExport exporter(comma);
    // The field order dialog follows the save dialog: Move All takes the
    // layout's fields in its order, as the run scripts answer it.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(CExpFieldListPicker::kMoveAll));
    error = exporter.PerformExport(*window);
    const double commaSeconds = Seconds(commaStart, Clock::now());
    const uint64_t commaPeak = Bench::PeakMemory() - beforeComma;
    if (error.IsError() || exporter.GetRecordsExported() != rows || Testing::ScriptedUser::GetPendingCount() != 0) {
        std::fprintf(stderr, "the comma file was not written (error %d)\n", error.GetError());
        return false;
    }
    const std::string direct = folder.Append("direct.xlsx");
    const auto directStart = Clock::now();
    if (!WriteDirectWorkbook(direct, rows)) {
        std::fprintf(stderr, "libxlsxwriter did not write the direct workbook\n");
        return false;
    }
    const double directSeconds = Seconds(directStart, Clock::now());
    std::printf("%7d records x %d fields: xlsx %.3f s (%9.0f rec/s, +%5.1f MB peak, %6.1f MB file)   "
                "csv %.3f s (%9.0f rec/s, +%5.1f MB peak)   ratio %.1fx   "
                "libxlsxwriter direct %.3f s, xlsx %.1f times as long\n",
                rows, kColumns, excelSeconds, rows / excelSeconds, double(excelPeak) / 1e6,
                double(FileSize(book)) / 1e6, commaSeconds, rows / commaSeconds, double(commaPeak) / 1e6,
                excelSeconds / commaSeconds, directSeconds, excelSeconds / directSeconds);
    excelSecondsOut = excelSeconds;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1'000, 100'000};
    // The import's dialogs (taken with their defaults) come from the language module.
    std::shared_ptr<const Quarn::ResourceModule> english;
    const auto module = Quarn::UniversalPath::FromPlatform(std::string(OV_BENCH_BIN_DIR) + "/English/OVRsrc.DLL");
    if (Quarn::ResourceModule::Load(module, english).GetError() != 0) {
        std::fprintf(stderr, "cannot load the language module (build ov_resources)\n");
        return 1;
    }
    Quarn::ResourceModule::SetCurrent(english);
    std::vector<double> times;
    for (const int rows : sizes) {
        double seconds = 0;
        if (!RunSize(rows, seconds)) return 1;
        times.push_back(seconds);
    }
    if (sizes.size() > 1)
        std::printf("growth from %d to %d records: %.1f times the time for %.0f times the records\n", sizes.front(),
                    sizes.back(), times.back() / times.front(), double(sizes.back()) / double(sizes.front()));
    return 0;
}
