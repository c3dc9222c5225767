#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <vector>

namespace Quarn {
class OVWindowModel;
}

/// The Insert commands: the user chooses a file, which goes into the active
/// container field (a picture as a picture; one the picture library cannot
/// read is reported and stored as a file), embedded or, where the dialog's
/// box says so, as a reference to the file. The change is saved when the
/// field is left.
namespace ContainerInsert {

/// The insert commands' error when no container field is active.
constexpr int32_t kNoContainerActive = 3;

/// What a file insert's dialog offers and what it decides by itself.
struct FileFilterSpec {
    /// 0 the user chooses, 1 always a reference, 2 never.
    int32_t storage{0};
    /// 0 the user chooses, 1 never (the box is hidden), 2 always.
    int32_t compress{0};
    /// Non-zero: the kind of insert follows the chosen file's type.
    int32_t display{0};
    Quarn::unistring title;
    struct Filter {
        Quarn::unistring name;
        std::vector<Quarn::unistring> extensions;
    };
    std::vector<Filter> filters;
};

/// The file dialog's type menu for a fileFilter, as "label|patterns|" entries and a
/// closing "|"; all files when the fileFilter has no filters.
Quarn::unistring GetFilterText(const FileFilterSpec& fileFilter);
/// The insert kind a file's type asks for: 5 a document, 4 a movie or sound,
/// 2 a picture, 1 anything else.
int32_t GetInsertKindForFileType(const Quarn::unistring& fileName);

Quarn::DBError InsertPicture(Quarn::OVWindowModel& window);
Quarn::DBError InsertPDF(Quarn::OVWindowModel& window);
Quarn::DBError InsertFileIntoContainer(Quarn::OVWindowModel& window);
Quarn::DBError InsertAudioVideo(Quarn::OVWindowModel& window);
/// A file chosen in the dialog of `fileFilter`, inserted as `kind` (1 file, 2
/// picture, 4 movie or sound, 5 PDF).
Quarn::DBError InsertFile(Quarn::OVWindowModel& window, const FileFilterSpec& fileFilter, int32_t kind);

// Errors of the export road.
/// The active object is no field.
constexpr int32_t kNoFieldActive = 102;
/// The container holds nothing that can be written to a file.
constexpr int32_t kNotExportable = 10;
/// The field's type cannot be written to a file.
constexpr int32_t kTypeNotExportable = 413;
/// The file cannot be created or written (with its path attached).
constexpr int32_t kFileNotWritten = 800;

/// Asks where to save the bytes (the suggested name in the documents folder)
/// and writes them there; a cancel is kUserCancel and writes nothing.
Quarn::DBError SaveBinaryDataAs(const std::vector<uint8_t>& bytes, const Quarn::unistring& suggestedName);
/// Writes the active field's contents to a file the user chooses: a text,
/// number, date or time as UTF-16 text after its byte-order mark, a
/// container's stored file under its own (sanitised) name.
Quarn::DBError ExportFieldContents(Quarn::OVWindowModel& window);

} // namespace ContainerInsert
