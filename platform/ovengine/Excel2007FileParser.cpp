/*
 * Reads worksheets and named ranges of an Office Open XML workbook, a zip archive of XML parts,
 * into rows of typed text cells. Open comes first: it loads the sheet list, defined names, shared
 * strings and style kinds into members, which ReadSheet and ReadRange then use through
 * ReadSheetCells. A part goes through ReadEntry, which holds it to the size limits, and then
 * Parse, which drives a Handler whose callbacks are lambdas sharing the calling method's local
 * state. Errors come back as a DBError, and a failed Open leaves no workbook loaded.
 */
#include "ovengine/Excel2007FileParser.h"

#include "ovengine/OV_XML.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace Quarn {

// Owns the open archive. zip_discard closes it without writing anything back to the file.
struct Excel2007FileParser::Zip {
    zip_t* archive{nullptr};
    ~Zip() {
        if (archive) zip_discard(archive);
    }
};

namespace {

// An element's name without its namespace prefix.
std::u16string_view Local(const unistring& name) {
    // The result is a view into name, so it must not outlive the callback it is made for.
    const size_t colon = name.find(u':');
    return colon == unistring::npos ? std::u16string_view(name) : std::u16string_view(name).substr(colon + 1);
}

// Parses the whole document, each event handed on; false when it is not
// well formed or passes the parser's limits.
class Handler : public OV_XML_SAX_Handler {
public:
    std::function<void(std::u16string_view)> start;
    std::function<void(std::u16string_view, const unistring&)> attribute;
    std::function<void(std::u16string_view)> end;
    std::function<void(const unistring&)> text;
    // Set by the parser's error events, and also by a callback that wants to stop: Parse looks at
    // it before asking for the next event and then returns false.
    bool failed{false};

    void StartElement(const unistring& name) override {
        if (start) start(Local(name));
    }
    void Attribute(const unistring& name, const unistring& value) override {
        if (attribute) attribute(Local(name), value);
    }
    void EndElement(const unistring& name) override {
        if (end) end(Local(name));
    }
    void Characters(const unistring& value) override {
        if (text) text(value);
    }
    void Error(const std::string&) override { failed = true; }
    void FatalError(const std::string&) override { failed = true; }
    void LimitError(const std::string&) override { failed = true; }
};

bool Parse(const std::string& bytes, Handler& handler) {
    OV_XML service;
    (void)service.Startup();
    std::unique_ptr<OV_XML_Parser> parser = service.GetParser(OV_XML::kSAXParser);
    if (!parser) return false;
    OV_XML_Settings& settings = parser->GetSettings();
    // The bytes are already in memory and were held to the entry limit by ReadEntry, so the byte
    // limit is set just above their size and does not get in the way. The depth limit still bounds
    // nesting.
    settings.maxBytes = bytes.size() + 1;
    settings.maxDepth = 64;
    settings.maxElements = int64_t(1) << 40;
    parser->SetHandler(&handler);
    if (parser->ParseFirst(bytes.data(), bytes.size()).IsError()) return false;
    while (!handler.failed && parser->ParseNext()) {
    }
    // The loop also ends when ParseNext has nothing more to give, so both the handler and the
    // parser are asked whether that end was a failure.
    return !handler.failed && !parser->Failed();
}

// Whether a number format's code shows a date or a time: a d, m, y, h or s
// outside quotes, brackets and escapes.
void FormatShows(const unistring& code, bool& date, bool& time) {
    date = time = false;
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char16_t c = code[i];
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        // Each of these characters takes the next one as a literal, a width or a fill, so that
        // next character is skipped: the d in "\d" shows no date.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            // [h] and [mm] are elapsed times; a colour or condition is none.
            const size_t close = code.find(u']', i);
            // A bracket that never closes ends the scan, and what was found before it stands.
            if (close == unistring::npos) return;
            const unistring inner = code.substr(i + 1, close - i - 1);
            if (!inner.empty() && (inner[0] == u'h' || inner[0] == u'H' || inner[0] == u'm' || inner[0] == u's'))
                time = true;
            i = close;
            continue;
        }
        switch (c) {
        case u'd': case u'D': case u'y': case u'Y':
            date = true;
            break;
        case u'h': case u'H': case u's': case u'S':
            time = true;
            break;
        case u'm': case u'M':
            // Minutes after hours, else months.
            (time ? time : date) = true;
            break;
        default:
            break;
        }
    }
}

// Built-in formats have an id but usually no code in the file, so their kind comes from the id
// alone: 14 gives a date, 20 a time, 22 both, and an id not listed here, such as 0, a plain
// number.
Excel2007FileParser::CellKind KindOfBuiltIn(int32_t id) {
    using K = Excel2007FileParser::CellKind;
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return K::kDate;
    if (id == 22) return K::kTimestamp;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47)) return K::kTime;
    return K::kNumber;
}

unistring Text(const std::string& ascii) {
    return unistring::FromUTF8(ascii);
}

} // namespace

Excel2007FileParser::Excel2007FileParser() = default;
// Defined here, where Zip is a complete type, because destroying the owned Zip needs its
// destructor.
Excel2007FileParser::~Excel2007FileParser() = default;

void Excel2007FileParser::Close() {
    mZip.reset();
    // The total-size limit is counted per opened workbook, so the count starts again with the rest
    // of the state.
    mBytesRead = 0;
    mSheets.clear();
    mSheetParts.clear();
    mNames.clear();
    mStrings.clear();
    mStyleKinds.clear();
}

DBError Excel2007FileParser::Open(const UniversalPath& path) {
    Close();
    mPath = path;
    int failed = 0;
    zip_t* archive = zip_open(path.GetPlatformFormat().c_str(), ZIP_RDONLY, &failed);
    // A file that is there but is no readable archive is refused, which lets the caller tell it
    // from a missing file.
    if (!archive) return DBError(failed == ZIP_ER_NOENT || failed == ZIP_ER_OPEN ? DBError::kFileNotFound : kRefused);
    mZip = std::make_unique<Zip>();
    mZip->archive = archive;
    DBError error = ReadWorkbook();
    if (!error.IsError()) error = ReadSharedStrings();
    if (!error.IsError()) error = ReadStyles();
    if (error.IsError()) Close();
    return error;
}

// Reads one archive entry whole. An absent entry that is not required gives no error and empty
// bytes, which is how ReadSharedStrings and ReadStyles recognise a workbook without that part. On
// success the entry's size is added to mBytesRead, which runs on across entries until Close.
DBError Excel2007FileParser::ReadEntry(const std::string& name, std::string& bytes, bool required) {
    bytes.clear();
    if (!mZip) return DBError(kRefused);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(mZip->archive, name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return required ? DBError(kRefused) : DBError();
    // The size the entry claims is checked before anything is read, and the
    // bytes read are never more than it claimed.
    if (stat.size > mLimits.entryBytes || mBytesRead + stat.size > mLimits.totalBytes) return DBError(kRefused);
    zip_file_t* file = zip_fopen(mZip->archive, name.c_str(), 0);
    if (!file) return DBError(kRefused);
    try {
        bytes.resize(size_t(stat.size));
    } catch (const std::bad_alloc&) {
        zip_fclose(file);
        return DBError(DBError::kOutOfMemory);
    }
    zip_uint64_t done = 0;
    // zip_fread may return fewer bytes than asked for, so it is called until the claimed size is
    // reached. Zero or a negative result ends the loop early, and the comparison below then
    // refuses the entry.
    while (done < stat.size) {
        const zip_int64_t got = zip_fread(file, bytes.data() + done, stat.size - done);
        if (got <= 0) break;
        done += zip_uint64_t(got);
    }
    zip_fclose(file);
    if (done != stat.size) {
        bytes.clear();
        return DBError(kRefused);
    }
    mBytesRead += stat.size;
    return DBError();
}

// Works in two passes over two parts. The relationships part maps ids to archive paths, and the
// workbook part names the sheets and refers to those ids. Defined names are gathered as raw text
// and resolved after the parse, when the sheet list they refer to is complete.
DBError Excel2007FileParser::ReadWorkbook() {
    std::string bytes;
    if (DBError error = ReadEntry("xl/_rels/workbook.xml.rels", bytes, true); error.IsError()) return error;
    std::map<unistring, std::string> targets;
    {
        Handler handler;
        unistring id, target;
        handler.start = [&](std::u16string_view) { id.clear(), target.clear(); };
        handler.attribute = [&](std::u16string_view name, const unistring& value) {
            if (name == u"Id") id = value;
            if (name == u"Target") target = value;
        };
        handler.end = [&](std::u16string_view name) {
            if (name != u"Relationship") return;
            std::string part = target.ToUTF8();
            // Targets are relative to the xl folder unless they begin with a slash, while archive
            // names have no leading slash. Both "worksheets/sheet1.xml" and
            // "/xl/worksheets/sheet1.xml" become "xl/worksheets/sheet1.xml".
            part = part.starts_with('/') ? part.substr(1) : "xl/" + part;
            targets[id] = part;
        };
        if (!Parse(bytes, handler)) return DBError(kRefused);
    }
    if (DBError error = ReadEntry("xl/workbook.xml", bytes, true); error.IsError()) return error;
    struct Pending {
        unistring name, reference;
        int32_t localSheet{-1};
    };
    std::vector<Pending> pending;
    Handler handler;
    bool inName = false;
    unistring sheetName, relation;
    handler.start = [&](std::u16string_view name) {
        if (name == u"sheet") sheetName.clear(), relation.clear();
        if (name == u"definedName") {
            pending.push_back({});
            inName = true;
        }
    };
    handler.attribute = [&](std::u16string_view name, const unistring& value) {
        // Both sheet and definedName have a name attribute, so inName decides which of them
        // receives it.
        if (inName) {
            if (name == u"name") pending.back().name = value;
            if (name == u"localSheetId") pending.back().localSheet = int32_t(std::atoi(value.ToUTF8().c_str()));
            return;
        }
        if (name == u"name") sheetName = value;
        // This is the relationship id, written r:id in the file, with its prefix removed by Local.
        // The sheetId attribute keeps its full name and does not match.
        if (name == u"id") relation = value;
    };
    handler.text = [&](const unistring& value) {
        // The parser may deliver an element's text in several pieces, so they are appended.
        if (inName) pending.back().reference += value;
    };
    handler.end = [&](std::u16string_view name) {
        if (name == u"definedName") inName = false;
        if (name != u"sheet") return;
        mSheets.push_back(sheetName);
        const auto part = targets.find(relation);
        // mSheets and mSheetParts run in parallel. A sheet without a known relationship still gets
        // an empty path, which keeps the indexes aligned and makes ReadSheetCells refuse that
        // sheet.
        mSheetParts.push_back(part == targets.end() ? std::string() : part->second);
    };
    if (!Parse(bytes, handler)) return DBError(kRefused);
    for (const Pending& given : pending) {
        DefinedName name;
        name.name = given.name;
        name.sheet = given.localSheet;
        // One rectangle of a sheet: "Sheet!$A$1:$C$9", the sheet's name
        // quoted when it needs to be.
        unistring reference = given.reference;
        const size_t bang = reference.rfind(u'!');
        // A comma would join several areas, which do not form one rectangle, so such a name stays
        // unusable.
        if (bang != unistring::npos && reference.find(u',') == unistring::npos) {
            unistring sheet = reference.substr(0, bang);
            if (sheet.size() >= 2 && sheet.front() == u'\'' && sheet.back() == u'\'') {
                sheet = sheet.substr(1, sheet.size() - 2);
                // A quote inside a quoted sheet name is doubled. One of the pair is erased and the
                // search goes on past the other, so 'It''s' gives It's.
                for (size_t at = sheet.find(u"''"); at != unistring::npos; at = sheet.find(u"''", at + 1))
                    sheet.erase(at, 1);
            }
            unistring cells;
            for (char16_t c : reference.substr(bang + 1))
                if (c != u'$') cells.push_back(c);
            const size_t colon = cells.find(u':');
            const unistring first = cells.substr(0, colon);
            // A name for a single cell has no colon, and that cell is then both corners.
            // "$A$1:$C$9" gives columns 0 to 2 and rows 0 to 8; whole columns such as "$A:$C" have
            // no row number and fail to parse.
            const unistring last = colon == unistring::npos ? first : unistring(cells.substr(colon + 1));
            const auto found = std::find(mSheets.begin(), mSheets.end(), sheet);
            if (found != mSheets.end() && ParseCellReference(first, name.firstColumn, name.firstRow) &&
                ParseCellReference(last, name.lastColumn, name.lastRow) && name.firstColumn <= name.lastColumn &&
                name.firstRow <= name.lastRow) {
                // Until here the field held the sheet the name is local to, or -1. For a usable
                // name it becomes the sheet the rectangle lies on, which ReadRange relies on.
                name.sheet = int32_t(found - mSheets.begin());
                name.usable = true;
            }
        }
        // Its position would read as a worksheet's number with the range bit.
        if (mNames.size() >= size_t(kRangeBit)) name.usable = false;
        // Unusable names are stored too, so a name's index is its position in the workbook's list.
        mNames.push_back(std::move(name));
    }
    return DBError();
}

// Builds the table that cells of type "s" index into. Every si element adds an entry, even one
// without text, since skipping it would shift the strings after it.
DBError Excel2007FileParser::ReadSharedStrings() {
    std::string bytes;
    if (DBError error = ReadEntry("xl/sharedStrings.xml", bytes, false); error.IsError()) return error;
    if (bytes.empty()) return DBError();
    Handler handler;
    bool inText = false;
    int phonetic = 0;
    handler.start = [&](std::u16string_view name) {
        if (name == u"si") mStrings.emplace_back();
        if (name == u"rPh") ++phonetic;
        // Text inside rPh is a reading aid for the string and is left out. The t elements of
        // formatted runs within one si are joined into one string.
        if (name == u"t") inText = phonetic == 0 && !mStrings.empty();
    };
    handler.text = [&](const unistring& value) {
        if (inText) mStrings.back() += value;
    };
    handler.end = [&](std::u16string_view name) {
        if (name == u"t") inText = false;
        if (name == u"rPh") --phonetic;
    };
    return Parse(bytes, handler) ? DBError() : DBError(kRefused);
}

// Fills mStyleKinds with one kind per xf of cellXfs, in file order, because a cell's style number
// is a position in that list.
DBError Excel2007FileParser::ReadStyles() {
    std::string bytes;
    if (DBError error = ReadEntry("xl/styles.xml", bytes, false); error.IsError()) return error;
    if (bytes.empty()) return DBError();
    std::map<int32_t, CellKind> custom;
    std::vector<int32_t> formats;
    Handler handler;
    bool inCellXfs = false;
    int32_t id = 0;
    unistring code;
    handler.start = [&](std::u16string_view name) {
        if (name == u"cellXfs") inCellXfs = true;
        if (name == u"numFmt") id = 0, code.clear();
        // The xf elements outside cellXfs are not what cells refer to, and counting them would
        // shift the positions. The 0 stands when the xf names no format.
        if (name == u"xf" && inCellXfs) formats.push_back(0);
    };
    handler.attribute = [&](std::u16string_view name, const unistring& value) {
        if (name == u"numFmtId") {
            const int32_t number = int32_t(std::atoi(value.ToUTF8().c_str()));
            // The same attribute means two things: inside cellXfs it is the format an xf uses,
            // elsewhere the id of the custom format being defined.
            if (inCellXfs && !formats.empty()) formats.back() = number;
            else id = number;
        }
        if (name == u"formatCode") code = value;
    };
    handler.end = [&](std::u16string_view name) {
        if (name == u"cellXfs") inCellXfs = false;
        if (name != u"numFmt") return;
        bool date = false, time = false;
        FormatShows(code, date, time);
        custom[id] = date && time ? CellKind::kTimestamp : date ? CellKind::kDate : time ? CellKind::kTime
                                                                                      : CellKind::kNumber;
    };
    if (!Parse(bytes, handler)) return DBError(kRefused);
    // Resolved after the parse, so the order of the two lists in the file does not matter. A
    // format the workbook defines itself goes before the built-in meaning of its id.
    for (int32_t format : formats) {
        const auto own = custom.find(format);
        mStyleKinds.push_back(own != custom.end() ? own->second : KindOfBuiltIn(format));
    }
    return DBError();
}

// This count can be smaller than the list of names, so it is no upper bound for the index
// ReadRange takes.
size_t Excel2007FileParser::GetUsableRangeCount() const {
    return size_t(std::count_if(mNames.begin(), mNames.end(), [](const DefinedName& n) { return n.usable; }));
}

// Turns a reference such as "AB12" into positions counted from 0. Letters are base 26 with A as 1:
// A gives 1, then B gives 1 * 26 + 2 = 28, so the column is 27 and the row 11. Both letter cases
// are taken, dollar signs are not, and the outputs are written only on success.
bool Excel2007FileParser::ParseCellReference(std::u16string_view text, int32_t& column, int64_t& row) {
    size_t i = 0;
    int64_t letters = 0;
    while (i < text.size() && ((text[i] >= u'A' && text[i] <= u'Z') || (text[i] >= u'a' && text[i] <= u'z'))) {
        letters = letters * 26 + ((text[i] | 0x20) - u'a' + 1);
        if (letters > 16384 || ++i > 3) return false;
    }
    if (letters == 0 || i == text.size()) return false;
    int64_t number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        number = number * 10 + (text[i] - u'0');
        // Checked at each digit, so a long run of digits is rejected before the number can
        // overflow.
        if (number > 1048576) return false;
    }
    if (number == 0) return false;
    column = int32_t(letters - 1);
    row = number - 1;
    return true;
}

unistring Excel2007FileParser::SerialToText(double serial, CellKind kind) {
    // An empty result means the serial has no date or time here, and ReadSheetCells then keeps the
    // cell as a number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return {};
    // Day 0 is 30 December 1899: serials count from there, the leap day the
    // 1900 system counts in error lying before 1 March 1900.
    int64_t days = int64_t(std::floor(serial));
    int64_t seconds = std::llround((serial - double(days)) * 86400.0);
    // Rounding to whole seconds can reach a full day: a fraction of 0.999999 rounds to 86400
    // seconds, which must become midnight of the next day and not 24:00:00.
    if (seconds >= 86400) ++days, seconds -= 86400;
    // Serial 1 becomes day 2 after 30 December 1899, which is 1900-01-01. Serials 60 and 61 both
    // give 1900-03-01, since 29 February 1900 did not exist.
    if (days < 61) ++days;
    char text[80];
    const auto time = [&](bool padded) {
        std::snprintf(text, sizeof text, padded ? "%02lld:%02lld:%02lld" : "%lld:%02lld:%02lld",
                      static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60));
        return std::string(text);
    };
    if (kind == CellKind::kTime) return Text(time(false));
    // Civil date from days since 1899-12-30 (Howard Hinnant's algorithm).
    int64_t z = days - 25569 + 719468; // to days since 1970-01-01, then to 0000-03-01
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    // Years are counted from March, which puts the leap day last. For serial 45292, z is 739191,
    // era 5, doe 8706, yoe 23, doy 306 and mp 10. That is day 1 of month 1, and because January
    // belongs to the March year before, one is added: 2024-01-01.
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
    std::string date = text;
    if (kind == CellKind::kTimestamp) date += " " + time(true);
    return Text(date);
}

DBError Excel2007FileParser::ReadSheet(size_t sheet, Rows& rows) {
    return ReadSheetCells(sheet, rows, 0, mLimits.rows - 1, 0, mLimits.columns - 1);
}

DBError Excel2007FileParser::ReadRange(size_t index, Rows& rows) {
    if (index >= mNames.size() || !mNames[index].usable) return DBError(kRefused);
    const DefinedName& name = mNames[index];
    // A usable name has had its sheet found and its corners put in order by ReadWorkbook, so the
    // cast and the bounds need no further check.
    DBError error = ReadSheetCells(size_t(name.sheet), rows, name.firstRow, name.lastRow, name.firstColumn,
                                   name.lastColumn);
    return error;
}

// Reads the cells within the given bounds, all inclusive and counted from 0, into rows relative to
// the first row and column. Rows can differ in length and reach only as far as their last filled
// cell.
DBError Excel2007FileParser::ReadSheetCells(size_t sheet, Rows& rows, int64_t firstRow, int64_t lastRow,
                                            int32_t firstColumn, int32_t lastColumn) {
    rows.clear();
    if (sheet >= mSheetParts.size() || mSheetParts[sheet].empty()) return DBError(kRefused);
    std::string bytes;
    if (DBError error = ReadEntry(mSheetParts[sheet], bytes, true); error.IsError()) return error;
    Handler handler;
    bool refused = false;
    int64_t row = -1;
    int32_t column = -1;
    unistring type;
    int32_t style = 0;
    unistring value;
    bool inValue = false;
    bool inCell = false;
    int inline_ = 0;
    handler.start = [&](std::u16string_view name) {
        // A row or cell may leave out its r attribute and then follows the one before it, so
        // positions are counted here and corrected by the attribute when it is present.
        if (name == u"row") ++row, column = -1;
        if (name == u"c") {
            ++column;
            inCell = true;
            type.clear();
            style = 0;
            value.clear();
        }
        // A t element counts as the cell's value only within an inline string; otherwise the value
        // is in v. Formula text is in neither and is not collected.
        if (inCell && (name == u"v" || (name == u"t" && inline_ > 0))) inValue = true;
        if (name == u"is") ++inline_;
    };
    handler.attribute = [&](std::u16string_view name, const unistring& text) {
        if (name == u"r") {
            int32_t c = 0;
            int64_t r = 0;
            if (inCell && ParseCellReference(text, c, r)) {
                column = c;
                row = r;
            } else if (!inCell) {
                const int64_t number = std::atoll(text.ToUTF8().c_str());
                if (number > 0) row = number - 1;
            }
        }
        if (inCell && name == u"t") type = text;
        if (inCell && name == u"s") style = int32_t(std::atoi(text.ToUTF8().c_str()));
    };
    handler.text = [&](const unistring& text) {
        if (inValue) value += text;
    };
    handler.end = [&](std::u16string_view name) {
        if (name == u"v" || name == u"t") inValue = false;
        if (name == u"is") --inline_;
        if (name != u"c") return;
        inCell = false;
        // Tested before the requested bounds and before the value is looked at, so even an empty
        // cell past the limits refuses the sheet. Setting failed stops the parse at once.
        if (row >= mLimits.rows || column >= mLimits.columns) {
            refused = true;
            handler.failed = true;
            return;
        }
        if (row < firstRow || row > lastRow || column < firstColumn || column > lastColumn) return;
        Cell cell;
        if (type == u"s") {
            const size_t index = size_t(std::atoll(value.ToUTF8().c_str()));
            // An index outside the shared string table, including a negative one that wraps to a
            // huge size_t, sets nothing.
            if (index < mStrings.size()) cell = {CellKind::kText, mStrings[index]};
        } else if (type == u"str" || type == u"inlineStr") {
            cell = {CellKind::kText, value};
        } else if (type == u"b") {
            cell = {CellKind::kBoolean, value == u"1" ? unistring(u"1") : unistring(u"0")};
        } else if (type == u"e") {
            cell = {CellKind::kText, value};
        } else if (!value.empty()) {
            const CellKind kind =
                style >= 0 && size_t(style) < mStyleKinds.size() ? mStyleKinds[size_t(style)] : CellKind::kNumber;
            if (kind == CellKind::kNumber) cell = {CellKind::kNumber, value};
            else {
                const unistring shown = SerialToText(std::strtod(value.ToUTF8().c_str(), nullptr), kind);
                cell = shown.empty() ? Cell{CellKind::kNumber, value} : Cell{kind, shown};
            }
        }
        // Returning before the resize keeps cells that are merely formatted from enlarging the
        // result.
        if (cell.kind == CellKind::kEmpty) return;
        const size_t r = size_t(row - firstRow);
        const size_t c = size_t(column - firstColumn);
        try {
            // Grown only as far as needed. For a range starting at B3, cell C4 has row 3 and
            // column 2 and lands in rows[1][1]; places skipped over hold default cells.
            if (rows.size() <= r) rows.resize(r + 1);
            if (rows[r].size() <= c) rows[r].resize(c + 1);
            rows[r][c] = std::move(cell);
        } catch (const std::bad_alloc&) {
            refused = true;
            handler.failed = true;
        }
    };
    const bool parsed = Parse(bytes, handler);
    if (!parsed || refused) {
        // Cells read before the failure are dropped, so the caller gets no partial sheet.
        rows.clear();
        return DBError(kRefused);
    }
    return DBError();
}

} // namespace Quarn
