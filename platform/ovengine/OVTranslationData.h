#pragma once

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Quarn {

/// Appends a value as the tab-separated reader takes it back: quoted, with its
/// quotes doubled, when it holds a quote, a tab or a line end. The workbook and
/// HTML table readers hand their cells over as such text.
void AppendTabTextValue(std::string& out, std::string_view value);

/// The file types of opening, importing and exporting.
struct OVTranslationData {
    /// Not recognised.
    static constexpr QuadChar FTNone{};
    /// Any type the program can read: guess it from the file.
    static constexpr QuadChar FTAllAvailable{"****"};
    /// The program's own database files.
    static constexpr QuadChar FTOVPro{"OVPR"};
    /// Tab-separated text.
    static constexpr QuadChar FTTabSep{"TABS"};
    /// Comma-separated text.
    static constexpr QuadChar FTCommaSep{"CSVT"};
    /// Comma-separated text whose first row names the fields.
    static constexpr QuadChar FTMerge{"MERG"};
    /// Excel 95-2004 and later workbooks.
    static constexpr QuadChar FTExcel2003{"XLS "};
    static constexpr QuadChar FTExcel2007{"XLSX"};
    static constexpr QuadChar FTDBase{"DBF "};
    /// An XML data source, an ODBC data source and a folder of files: sources
    /// that are not one file.
    static constexpr QuadChar FTXML{"XML "};
    static constexpr QuadChar FTODBC{"ODBC"};
    static constexpr QuadChar FTBatchFile{"FLDR"};
    /// An HTML table.
    static constexpr QuadChar FTHTML{"HTML"};
    /// Exports written as a workbook and as XML.
    static constexpr QuadChar FTExcel2007Export{"XLSE"};
    static constexpr QuadChar FTXMLExport{"XMLE"};
};

/// Chooses importers and exporters by file type.
class OVTranslationManager {
public:
    /// The type of the file at the path by its extension (any case): ".ovp12"
    /// the program's database type, ".tab" and ".txt" tab-separated text,
    /// ".csv" comma-separated text, ".mer" a merge file, ".xml" an XML source. For another
    /// extension the type given stands, FTAllAvailable becoming not recognised.
    static QuadChar GuessFileType(const UniversalPath& path, QuadChar type, bool);

    /// The Unicode signature at the start of the bytes: 1 UTF-8 (EF BB BF),
    /// 2 UTF-16 little-endian (FF FE), 3 UTF-16 big-endian (FE FF), 0 none.
    static int32_t CheckForUnicodeHeader(std::string_view bytes);
    /// The signature of the file's bytes at the offset; 0 when they cannot be read.
    static int32_t CheckForUnicodeHeader(const UniversalPath& file, int64_t offset);
    /// Whether the file's bytes are well-formed UTF-8 throughout (a file
    /// that cannot be read is taken as such: reading it will say why).
    static bool IsWellFormedUTF8(const UniversalPath& file);

    /// An export format still read from stored options but no longer offered
    /// for new files (HTML tables, DBF and the old workbook format).
    static bool IsDeprecatedFormat(QuadChar type);
};

/// The export dialog's type menu (FILTER_LIST 33), entry by entry from 1:
/// comma, tab, merge, workbook, XML, the program's own file. The entry of a
/// type (0 for a type not offered), and the type of an entry (the type given
/// stays for an entry out of range).
int16_t ExpTypeToMenu(QuadChar type);
void ExpMenuToType(int index, QuadChar& type);

} // namespace Quarn
