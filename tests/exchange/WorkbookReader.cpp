/*
 * Fetches a workbook's XML parts one at a time through unzip and runs each through expat with its
 * own callbacks, which fill the result or local tables. Shared strings and cell styles are
 * gathered before the sheet is parsed, because its cells refer to both by position and are
 * resolved on the spot. A missing side part leaves its fields or table empty; a missing sheet ends
 * the reading at once.
 */
#include "WorkbookReader.h"

#include <expat.h>

#include <cstdio>
#include <functional>
#include <map>

namespace WorkbookReader {

namespace {

// A pipe that cannot be opened, a member the archive lacks and an empty member all give an empty
// string; unzip's own messages are discarded.
std::string Part(const std::string& path, const std::string& member) {
    const std::string command = "unzip -p '" + path + "' '" + member + "' 2>/dev/null";
    std::string bytes;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            bytes.append(buffer, n);
        ::pclose(pipe);
    }
    return bytes;
}

using Attributes = std::map<std::string, std::string>;

// Calls back for each element's start (with its attributes), and for its end
// with the text it held.
struct Handlers {
    std::function<void(const std::string&, const Attributes&)> start;
    std::function<void(const std::string&, const std::string&)> end;
    std::string text;
};

// Returns false at the first XML error, but callbacks have already run for the elements before it.
// Empty input is an error too and reaches no callback.
bool Parse(const std::string& xml, Handlers& handlers) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &handlers);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& h = *static_cast<Handlers*>(data);
            Attributes map;
            for (int i = 0; attributes[i]; i += 2)
                map[attributes[i]] = attributes[i + 1];
            // Only text after the latest start tag is kept, so the end callback's text is meant
            // for leaf elements; a parent's end still sees its last child's text.
            h.text.clear();
            if (h.start) h.start(name, map);
        },
        [](void* data, const XML_Char* name) {
            auto& h = *static_cast<Handlers*>(data);
            if (h.end) h.end(name, h.text);
        });
    // expat may deliver one run of text in several pieces, so they are appended.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
        static_cast<Handlers*>(data)->text.append(s, size_t(len));
    });
    const bool ok = XML_Parse(parser, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

// Characters XML cannot hold are written as _xHHHH_ (the format's escape).
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is seven characters long. For _x000D_ the hex is 000D, the output is the
        // single character 13, and i += 6 plus the loop's own step passes the rest. Codes from
        // 0x80 up would need more than one UTF-8 byte and stay as written.
        if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_') {
            const std::string hex = text.substr(i + 2, 4);
            if (hex.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
                const unsigned code = unsigned(std::stoul(hex, nullptr, 16));
                if (code < 0x80) {
                    out += char(code);
                    i += 6;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// The zero-based column of a reference, which must begin with a capital letter. AB12 gives 1, then
// 1 * 26 + 2 = 28, stops at the digit and returns 27.
size_t ColumnOf(const std::string& reference) {
    size_t column = 0;
    for (char c : reference) {
        if (c < 'A' || c > 'Z') break;
        column = column * 26 + size_t(c - 'A' + 1);
    }
    return column - 1;
}

// Read passes an empty code for a format without a numFmt entry, which is then judged by its
// built-in number. A code such as yyyy-mm-dd or hh:mm counts through its y or h.
bool ShowsDate(const std::string& code, int id) {
    if (code.empty()) return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
    return code.find('y') != std::string::npos || code.find('h') != std::string::npos;
}

} // namespace

Workbook Read(const std::string& path) {
    Workbook book;
    const std::string sheet = Part(path, "xl/worksheets/sheet1.xml");
    if (sheet.empty()) return book;

    Handlers workbook;
    workbook.start = [&](const std::string& name, const Attributes& a) {
        if (name == "sheet" && book.sheetName.empty()) book.sheetName = a.at("name");
    };
    Parse(Part(path, "xl/workbook.xml"), workbook);

    Handlers core;
    core.end = [&](const std::string& name, const std::string& text) {
        if (name == "dc:title") book.title = text;
        if (name == "dc:subject") book.subject = text;
        if (name == "dc:creator") book.author = text;
    };
    Parse(Part(path, "docProps/core.xml"), core);

    std::vector<std::string> shared;
    Handlers strings;
    std::string item;
    // A string item may be split into several t runs, so they are joined until si ends. Each si
    // must push exactly one entry, even an empty one, or later indexes would shift.
    strings.end = [&](const std::string& name, const std::string& text) {
        if (name == "t") item += text;
        if (name == "si") {
            shared.push_back(item);
            item.clear();
        }
    };
    Parse(Part(path, "xl/sharedStrings.xml"), strings);

    // Each cell style's number format, and whether it shows a date.
    std::map<int, std::string> codes;
    std::vector<bool> styleIsDate;
    bool inCellStyles = false;
    Handlers styles;
    styles.start = [&](const std::string& name, const Attributes& a) {
        if (name == "numFmt") codes[std::stoi(a.at("numFmtId"))] = a.at("formatCode");
        if (name == "cellXfs") inCellStyles = true;
        // xf elements also occur under cellStyleXfs. Only those in cellXfs are counted, since a
        // cell's s attribute is a position in that list.
        if (name == "xf" && inCellStyles) {
            const int id = a.contains("numFmtId") ? std::stoi(a.at("numFmtId")) : 0;
            styleIsDate.push_back(id != 0 && ShowsDate(codes.contains(id) ? codes[id] : std::string(), id));
        }
    };
    styles.end = [&](const std::string& name, const std::string&) {
        if (name == "cellXfs") inCellStyles = false;
    };
    Parse(Part(path, "xl/styles.xml"), styles);

    Cell cell;
    std::string type;
    size_t column = 0;
    std::string inlineText;
    Handlers cells;
    cells.start = [&](const std::string& name, const Attributes& a) {
        if (name == "row") book.rows.emplace_back();
        if (name == "c") {
            cell = {};
            inlineText.clear();
            type = a.contains("t") ? a.at("t") : "n";
            column = ColumnOf(a.at("r"));
            const size_t style = a.contains("s") ? size_t(std::stoi(a.at("s"))) : 0;
            // A style position beyond the table, as when the styles part is missing, counts as no
            // date.
            cell.date = style < styleIsDate.size() && styleIsDate[style];
        }
    };
    cells.end = [&](const std::string& name, const std::string& text) {
        if (name == "t") inlineText += text;
        if (name == "v") cell.text = type == "s" ? shared.at(size_t(std::stoul(text))) : text;
        if (name == "c") {
            if (type == "inlineStr") cell.text = inlineText;
            // Escapes are resolved only after the shared string or inline text is in place; a
            // number keeps its stored spelling.
            if (type != "n") cell.text = Unescape(cell.text);
            cell.number = type == "n";
            if (!cell.number) cell.date = false;
            auto& row = book.rows.back();
            // The sheet leaves out empty cells. If C1 comes first in its row, column is 2 and the
            // row grows to three cells, the first two left at their defaults.
            if (row.size() <= column) row.resize(column + 1);
            row[column] = cell;
        }
    };
    book.read = Parse(sheet, cells);
    return book;
}

} // namespace WorkbookReader
