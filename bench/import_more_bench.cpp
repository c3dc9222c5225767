// Imports of the further sources, each against the bare read of the same
// bytes in the same run:
// - a document of the program's XML records grammar, 10,000 and 100,000 rows
//   of 5 columns, imported into a new table of a fresh file; against one
//   expat pass over the same bytes with no handlers;
// - an .xlsx workbook of the same rows (written by libxlsxwriter first),
//   imported into a new table; against libzip reading every entry of the
//   archive whole;
// - a folder of 1,000 text files imported as records; against a walk of the
//   folder that reads every file.
// Printed: the time of each, its ratio to the bare read, and how the time
// grows from 10,000 to 100,000 rows.

#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "exchange/import/OVImportManagerUI.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/TemporaryFolder.h"

#include <expat.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Both writers and the field list loop over this count. Value has a case for columns 0 to 3 and
// gives all others the note text, so a sixth column would repeat the fifth.
constexpr int kColumns = 5;
constexpr int kFolderFiles = 1000;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The text depends on nothing but the row and the column, so the XML document and the workbook of
// one size hold the same rows, and each run of the program imports the same data.
std::string Value(int64_t row, int column) {
    switch (column) {
    case 0: return "name " + std::to_string(row);
    // The product is taken before the remainder, which keeps the number between 0 and 999: row 143
    // gives 1001 % 1000 = 1. WriteWorkbook repeats this formula for its number cells, so the two
    // must change together.
    case 1: return std::to_string(row * 7 % 1000);
    // The literal is broken before the "e" because a hex escape takes every hex digit that
    // follows, and "\x9Fe" would be read as one escape. The bytes are UTF-8 for two non-ASCII
    // letters, and the ampersand and angle brackets give Escape something to replace.
    case 2: return "Gr\xC3\xBC\xC3\x9F" "e & <more>";
    case 3: return "city " + std::to_string(row % 97);
    default: return "a longer note of some words for row " + std::to_string(row);
    }
}

// Goes over the source once and writes to a second string, so the ampersand of an entity just
// added is not escaped again. Quotes pass unchanged, which is enough for element content but not
// for an attribute value.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

void WriteXML(const std::string& path, int64_t rows) {
    // Binary mode keeps line ends as written. The stream closes when the function returns, so the
    // document is complete on disk before the import or the expat pass opens it.
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvel-records><fields>";
    for (int c = 0; c < kColumns; ++c) out << "<field name=\"C" << c << "\"/>";
    out << "</fields>\n";
    for (int64_t r = 0; r < rows; ++r) {
        out << "<record>";
        for (int c = 0; c < kColumns; ++c) out << "<value>" << Escape(Value(r, c)) << "</value>";
        out << "</record>\n";
    }
    out << "</orvel-records>\n";
}

// Row 0 of the sheet holds the column names, so record r goes to sheet row r + 1. The caller
// expects exactly `rows` records back, so the heading row must not be counted as one. Column 1 is
// written as number cells, the others as strings.
bool WriteWorkbook(const std::string& path, int64_t rows) {
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Rows");
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), ("C" + std::to_string(c)).c_str(), nullptr);
    for (int64_t r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (c == 1)
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), double(r * 7 % 1000), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), Value(r, c).c_str(), nullptr);
    // Closing is what writes the archive, and it frees the workbook whether or not it succeeds, so
    // neither `book` nor `sheet` may be used afterwards.
    return workbook_close(book) == LXW_NO_ERROR;
}

// Opens the file at its end, so the first position read is the size and the string can be
// allocated once.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A file that cannot be opened reports position -1. Without the clamp to 0 it would become a
    // huge size_t; with it the result is an empty string.
    std::string bytes(size_t(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

// The time covers reading the file as well as parsing it, since the import also starts from a
// path. The whole document goes in as one final buffer whose length is passed as an int, so it
// must stay below 2 GiB.
double BareExpat(const std::string& path) {
    const auto start = Clock::now();
    const std::string bytes = ReadAll(path);
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool ok = XML_Parse(parser, bytes.data(), int(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    // Print turns a bare time of -1 into a ratio of 0.0, so a failed parse does not yield a false
    // figure.
    return ok ? SecondsSince(start) : -1;
}

double BareZip(const std::string& path) {
    const auto start = Clock::now();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return -1;
    // One 64 KiB buffer serves all entries. The inflated bytes are overwritten by the next read,
    // so memory stays flat however large the sheet is.
    std::vector<char> buffer(1 << 16);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!entry) continue;
        // zip_fread gives 0 at the end of an entry and -1 on an error, and both end the loop.
        while (zip_fread(entry, buffer.data(), buffer.size()) > 0) {
        }
        zip_fclose(entry);
    }
    zip_close(archive);
    return SecondsSince(start);
}

// Adding up the sizes makes use of what was read, and it also tells a folder with no content,
// which gives -1, from a walk that was measured.
double BareWalk(const std::string& folder) {
    const auto start = Clock::now();
    size_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) bytes += ReadAll(entry.path().string()).size();
    return bytes > 0 ? SecondsSince(start) : -1;
}

// The file and window pointers own nothing, and Make's counted reference ends when it returns. Use
// them only while this object, and so its session, is alive.
struct Fresh {
    Quarn::OVSession session;
    Quarn::OVFileUser* file{nullptr};
    Quarn::OVWindowModel* window{nullptr};
    bool Make(const std::string& path) {
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> created;
        if (session.CreateFileUser(error, created, Quarn::UniversalPath::FromPlatform(path), {}).IsError())
            return false;
        // A file user of another class casts to null. No window is opened then, and Make returns
        // false.
        file = dynamic_cast<Quarn::OVFileUser*>(created.get());
        window = file ? session.OpenWindow(*file, true, false) : nullptr;
        return window != nullptr;
    }
};

// Imports the source into a new table of a fresh file as a step that asks
// nothing would; the seconds, or -1 when the records did not all come in.
double TimeImport(const std::string& dbPath, const std::string& source, Quarn::QuadChar type, int64_t expected) {
    // The file and its window are made before the clock starts, so their cost is not part of the
    // import time.
    Fresh fresh;
    if (!fresh.Make(dbPath)) return -1;
    const auto start = Clock::now();
    OVImportManagerUI importer(*fresh.window);
    const auto path = Quarn::UniversalPath::FromPlatform(source);
    // Each kind of source is set up to run without questions: XML and folders through a step
    // profile, anything else through the unattended switch. The workbook arrives here as FTNone
    // and takes the last branch.
    if (type == Quarn::OVTranslationData::FTXML) {
        Quarn::OVXMLImportProfile profile;
        profile.XML() = {Quarn::OVXMLSourceSpec::kFile, path, {}, {}};
        importer.SetStepXMLSource(profile, false);
    } else if (type == Quarn::OVTranslationData::FTBatchFile) {
        Quarn::OVBatchFileProfile profile;
        profile.SetFolderLocation(path);
        profile.SetPictureAndMovieImport(false);
        importer.SetStepFolder(profile, false);
    } else {
        importer.SetUnattended(true);
    }
    (void)importer.SetupImport(path, true, false);
    // The result of SetupImport is dropped, so success is judged by this error and the record
    // count alone.
    const Quarn::DBError error = importer.PerformImport(type);
    // The clock is read before the checks, so a failure message never adds to the time.
    const double seconds = SecondsSince(start);
    // An import that ends without an error but with fewer records is refused too, since its time
    // would look better than it is.
    if (error.IsError() || importer.GetRecordsImported() != expected) {
        std::fprintf(stderr, "import of %s failed (error %d, %lld records)\n", source.c_str(), error.GetError(),
                     static_cast<long long>(importer.GetRecordsImported()));
        return -1;
    }
    return seconds;
}

// The ratio is ours divided by bare: 2 s against 0.05 s prints 40.0x. A bare time of 0 or -1
// prints 0.0x instead of dividing.
void Print(const char* what, int64_t rows, double ours, double bare) {
    std::printf("%-8s %7lld rows  ours %8.3f s  bare %8.4f s  ratio %7.1fx\n", what, static_cast<long long>(rows),
                ours, bare, bare > 0 ? ours / bare : 0.0);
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
    Testing::TemporaryFolder folder;
    double xmlTimes[2] = {}, bookTimes[2] = {};
    const int64_t sizes[2] = {10'000, 100'000};
    for (int i = 0; i < 2; ++i) {
        const int64_t rows = sizes[i];
        const std::string tag = std::to_string(rows);
        const std::string xml = folder.Append("rows" + tag + ".xml");
        WriteXML(xml, rows);
        xmlTimes[i] = TimeImport(folder.Append("xml" + tag + ".ovp12"), xml, Quarn::OVTranslationData::FTXML, rows);
        // Leaving on a failed import means that the growth line after the loop divides only
        // measured times.
        if (xmlTimes[i] < 0) return 1;
        // The bare pass runs after the import of the same file, so it is never the first to read
        // those bytes.
        Print("xml", rows, xmlTimes[i], BareExpat(xml));
        const std::string book = folder.Append("rows" + tag + ".xlsx");
        if (!WriteWorkbook(book, rows)) return 1;
        bookTimes[i] =
            TimeImport(folder.Append("xlsx" + tag + ".ovp12"), book, Quarn::OVTranslationData::FTNone, rows);
        if (bookTimes[i] < 0) return 1;
        Print("xlsx", rows, bookTimes[i], BareZip(book));
    }
    // A cost in step with the rows prints 10.0x; 0.5 s growing to 6 s would print 12.0x.
    std::printf("growth 10,000 -> 100,000 rows: xml %.1fx, xlsx %.1fx (10x the rows)\n", xmlTimes[1] / xmlTimes[0],
                bookTimes[1] / bookTimes[0]);

    const std::string files = folder.Append("files");
    std::filesystem::create_directories(files);
    // Each temporary stream closes at the end of its statement, so all the files are complete
    // before the import starts. One record per file is expected, which is why the file count is
    // passed as the record count.
    for (int i = 0; i < kFolderFiles; ++i)
        std::ofstream(files + "/note" + std::to_string(i) + ".txt") << "Note " << i << " of the folder\n";
    const double folderTime =
        TimeImport(folder.Append("folder.ovp12"), files, Quarn::OVTranslationData::FTBatchFile, kFolderFiles);
    if (folderTime < 0) return 1;
    Print("folder", kFolderFiles, folderTime, BareWalk(files));
    return 0;
}
