/*
 * Gathers a solution description and the files it names in memory, then writes the solution file
 * from them. LoadSolution parses the description, then adds theme pictures, the pictures of
 * graphic objects, and the record tables with theirs; past the parse it keeps going after a
 * problem, so one run can report many. BuildSolution writes to disk only once that load is clean:
 * it works under a temporary name, converts to an older form if asked, and renames the result into
 * place.
 */
#include "SolutionBuilder.h"

#include "OlderForm.h"
#include "ovengine/LayoutObject.h"

#include "ThemeDescription.h"
#include "ovengine/ThemeDef.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ovbuild {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as stored, which the picture tests and size limits rely on. If the
// file cannot be opened, `text` keeps its old contents.
bool ReadWholeFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// SQLite keeps a file's journal beside it under these suffixes. One left by a
// crashed run would be replayed into a new file of the same name.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// The suffix goes after the whole file name, extension included. Errors are dropped, as a missing
// companion is the normal case.
void RemoveCompanions(const fs::path& path) {
    std::error_code ignored;
    for (const char* suffix : kCompanionSuffixes)
        fs::remove(fs::path(path.string() + suffix), ignored);
}

void RemoveWithCompanions(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
    RemoveCompanions(path);
}

} // namespace

bool LoadSolution(const std::string& path, SolutionSource& source, std::vector<std::string>& problems) {
    // The list may already hold problems of the caller, so success is judged by its growth, not by
    // its being empty.
    const size_t before = problems.size();
    std::string text;
    if (!ReadWholeFile(path, text)) {
        problems.push_back(path + ":0: cannot be read");
        return false;
    }
    source.solution = ParseSolution(path, text, problems);
    if (problems.size() != before) return false;

    const fs::path folder = fs::path(path).parent_path();
    for (const ThemeDescriptionDef& theme : source.solution.themes) {
        for (const ThemeStyleLine& line : theme.styles) {
            const std::optional<std::string> name = ThemePictureFile(line);
            // A picture is read once per name. One that failed is not stored, so each further line
            // naming it reports it again.
            if (!name || source.pictures.contains(*name)) continue;
            std::string bytes;
            const auto problem = [&](const std::string& what) {
                problems.push_back(theme.origin.file + ":" + std::to_string(theme.origin.line) + ": the picture " +
                                   *name + " " + what);
            };
            // Theme pictures are looked up from the description's own folder, not from its images
            // folder. An .svg need only contain "<svg" somewhere, as a declaration or comment may
            // come before it; any other name must begin with the first four bytes of the PNG
            // signature.
            if (!ReadWholeFile(folder / *name, bytes)) {
                problem("cannot be read");
            } else if (bytes.empty() || bytes.size() > Quarn::ThemeDef::kMaxPictureBytes) {
                problem("is empty or larger than " + std::to_string(Quarn::ThemeDef::kMaxPictureBytes) + " bytes");
            } else if (name->ends_with(".svg") ? bytes.find("<svg") == std::string::npos
                                               : !bytes.starts_with("\x89PNG")) {
                problem(name->ends_with(".svg") ? "holds no SVG picture" : "is no PNG picture");
            } else {
                source.pictures.emplace(*name, std::move(bytes));
            }
        }
    }
    // The pictures of graphic objects, from the images folder.
    for (const LayoutDef& layout : source.solution.layouts)
        for (const ObjectDef& object : layout.objects) {
            // This loop must stay ahead of the records loop: of the two only this one checks the
            // size, and a picture the records had stored first would be skipped here unchecked.
            if (object.kind != ObjectDef::Kind::kGraphic || source.images.contains(object.text)) continue;
            std::string bytes;
            const fs::path file = folder / "images" / object.text;
            if (!ReadWholeFile(file, bytes) || bytes.empty() ||
                bytes.size() > Quarn::GraphicLayoutObject::kMaxPictureBytes) {
                problems.push_back(object.origin.file + ":" + std::to_string(object.origin.line) + ": the picture images/" +
                                   object.text + " cannot be read or is larger than " +
                                   std::to_string(Quarn::GraphicLayoutObject::kMaxPictureBytes) + " bytes");
                continue;
            }
            source.images.emplace(object.text, std::move(bytes));
            source.imagePaths.emplace(object.text, file.string());
        }
    for (const RecordsDef& def : source.solution.records) {
        const std::string file = (folder / def.file).string();
        RecordTable table;
        if (!ReadWholeFile(file, text)) {
            problems.push_back(def.origin.file + ":" + std::to_string(def.origin.line) +
                               ": the records file " + file + " cannot be read");
            continue;
        }
        // Counted per file, so a fault in one records file does not keep the next from being
        // checked.
        const size_t beforeFile = problems.size();
        table = ParseRecords(file, text, problems);
        if (problems.size() == beforeFile)
            CheckRecords(*source.solution.FindTable(def.table), file, table, problems);
        // A clean check means that every column has a field and every row a value for each column,
        // which the loops below rely on.
        if (problems.size() == beforeFile) {
            // Every picture a record names is read now, so that a missing one
            // stops the build before a file is made.
            const std::vector<RecordColumn> columns =
                MatchColumns(*source.solution.FindTable(def.table), table);
            for (const RecordRow& row : table.rows) {
                for (size_t c = 0; c < columns.size(); ++c) {
                    const std::string& name = row.values[c];
                    // 6 is the type whose values CheckRecords tests with IsImageName, so the name
                    // holds no slash or backslash when it is joined to the images folder.
                    if (columns[c].field->dataType != 6 || name.empty() || source.images.contains(name))
                        continue;
                    std::string bytes;
                    if (!ReadWholeFile(folder / "images" / name, bytes)) {
                        problems.push_back(file + ":" + std::to_string(row.origin.line) +
                                           ": the picture images/" + name + " cannot be read");
                        continue;
                    }
                    source.images.emplace(name, std::move(bytes));
                    source.imagePaths.emplace(name, (folder / "images" / name).string());
                }
            }
        }
        // Each path that skips this line has added a problem, so after a clean load into an empty
        // source, records[i] belongs to solution.records[i].
        source.records.push_back(std::move(table));
    }
    return problems.size() == before;
}

// A `formatVersion` of 0 keeps the current form; another value is handed to WriteOlderForm.
// Whenever the result is false, at least one problem has been added.
bool BuildSolution(const std::string& description, const std::string& output, bool force,
                   std::vector<std::string>& problems, bool autoLogin, int32_t formatsLanguage,
                   uint16_t formatVersion) {
    SolutionSource source;
    if (!LoadSolution(description, source, problems)) return false;

    const fs::path target(output);
    std::error_code error;
    if (fs::exists(target, error) && !force) {
        problems.push_back(output + " already exists (give --force to replace it)");
        return false;
    }
    if (fs::is_directory(target, error)) {
        problems.push_back(output + " is a folder");
        return false;
    }

    // Built under another name and renamed into place, so that a failed build
    // leaves neither a half-made file nor a damaged earlier one.
    const fs::path building(output + ".building");
    // Clears what an interrupted run left under this name. The name extends the output path, so
    // the new file lies in the same folder as the target.
    RemoveWithCompanions(building);
    std::string problem;
    // WriteOlderForm needs a closed file in the current form, so it runs only after
    // WriteSolutionFile has succeeded.
    if (!WriteSolutionFile(source, building.string(), problem, autoLogin, formatsLanguage) ||
        (formatVersion != 0 && !WriteOlderForm(building.string(), formatVersion, problem))) {
        RemoveWithCompanions(building);
        // A problem of a line of the description names that line itself.
        problems.push_back(problem.starts_with(description + ":") ? problem : output + ": " + problem);
        return false;
    }
    // A closed file has folded its journal back in; one still beside it would
    // be lost in the rename.
    for (const char* suffix : kCompanionSuffixes) {
        if (fs::exists(fs::path(building.string() + suffix), error)) {
            RemoveWithCompanions(building);
            problems.push_back(output + ": the new file was not closed cleanly");
            return false;
        }
    }
    RemoveCompanions(target);
    // The earlier file is not deleted beforehand: the rename replaces it, so a build that fails
    // before this point leaves it there.
    fs::rename(building, target, error);
    if (error) {
        RemoveWithCompanions(building);
        problems.push_back(output + ": cannot be put in place: " + error.message());
        return false;
    }
    return true;
}

} // namespace ovbuild
