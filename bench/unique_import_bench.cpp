// A comma import into a field whose validation asks for unique values, held
// always and strict (the import checks it for every record), against the same
// import into the same field without the rule, in the same run:
// - 5,000 and 50,000 rows of 2 columns, one row in a hundred repeating an
//   earlier code (skipped by the rule);
// Printed: the time of each, the ratio of the checked import to the plain
// one, and how the checked import's time grows from 5,000 to 50,000 rows
// (10 times the rows: near 10 when each check costs the same).

#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/TemporaryFolder.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kRepeatEvery = 100;

/// Maps the columns to the fields of the same names, the first row naming them.
class ByNames : public Quarn::OVImportManager {
public:
    using OVImportManager::OVImportManager;
    Quarn::DBError RunMappingDialog() override {
        GetTranslator()->SetFirstRowIsData(false);
        return ReorderByNameMatching();
    }
};

void WriteSource(const std::string& path, int64_t rows) {
    std::ofstream out(path, std::ios::binary);
    out << "Code,Name\n";
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t code = r % kRepeatEvery == kRepeatEvery - 1 ? r - 1 : r;
        out << "C" << code * 7919 % 1000003 << ",name " << r << "\n";
    }
}

/// Imports the source into a fresh file's table of Code and Name; the
/// seconds, or -1 when the records did not come in as the rule has them.
double TimeImport(const std::string& dbPath, const std::string& source, int64_t rows, bool unique) {
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> created;
    if (session.CreateFileUser(error, created, Quarn::UniversalPath::FromPlatform(dbPath), {}).IsError())
        return -1;
    auto* file = dynamic_cast<Quarn::OVFileUser*>(created.get());
    Quarn::OVWindowModel* window = file ? session.OpenWindow(*file, true, false) : nullptr;
    if (!window || !window->GetRowSet()) return -1;
    Quarn::DBFieldCatalog* fields = file->GetFieldCatalog(window->GetRowSet()->GetTableKey());
    Quarn::KTSerialKey<9> code, name;
    if (!fields || fields->CreateField(u"Code", Quarn::DBField::kDataText, code).IsError() ||
        fields->CreateField(u"Name", Quarn::DBField::kDataText, name).IsError())
        return -1;
    if (unique && Quarn::DBField(*fields, code)
                      .SetValidationOptions(Quarn::DBField::kValidUnique | Quarn::DBField::kValidAlways |
                                            Quarn::DBField::kValidAllowOverride)
                      .IsError())
        return -1;
    const auto start = Clock::now();
    ByNames importer(*window);
    (void)importer.SetupImport(Quarn::UniversalPath::FromPlatform(source), false, false);
    error = importer.PerformImport(Quarn::OVTranslationData::FTNone);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t skipped = unique ? rows / kRepeatEvery : 0;
    if (error.IsError() || importer.GetRecordsImported() != rows - skipped ||
        importer.GetRecordsSkipped() != skipped) {
        std::fprintf(stderr, "the import failed (error %d, %lld imported, %lld skipped)\n", error.GetError(),
                     static_cast<long long>(importer.GetRecordsImported()),
                     static_cast<long long>(importer.GetRecordsSkipped()));
        return -1;
    }
    return seconds;
}

} // namespace

int main() {
    Testing::TemporaryFolder folder;
    double checked[2] = {};
    const int64_t sizes[2] = {5'000, 50'000};
    for (int i = 0; i < 2; ++i) {
        const int64_t rows = sizes[i];
        const std::string tag = std::to_string(rows);
        const std::string source = folder.Append("codes" + tag + ".csv");
        WriteSource(source, rows);
        const double plain = TimeImport(folder.Append("plain" + tag + ".ovp12"), source, rows, false);
        checked[i] = TimeImport(folder.Append("unique" + tag + ".ovp12"), source, rows, true);
        if (plain < 0 || checked[i] < 0) return 1;
        std::printf("%7lld rows  unique %8.3f s  plain %8.3f s  ratio %5.2fx\n", static_cast<long long>(rows),
                    checked[i], plain, checked[i] / plain);
    }
    std::printf("growth 5,000 -> 50,000 rows with the rule: %.1fx (10x the rows)\n", checked[1] / checked[0]);
    return 0;
}
