/*
 * Reads and writes record sets as XML: one list of fields, then records whose values may hold
 * several repetitions. Read hands the bytes to a SAX parser, whose callbacks go to a handler that
 * checks each element against its parent and fills columns and records as it goes. The first error
 * stops the handler for good, and Read then empties both lists, so a caller gets the whole
 * document or nothing. Writing needs no parser: BeginDocument starts the text and leaves the root
 * open, AppendRecord adds one record per call, and EndDocument closes the root.
 */
#include "ovengine/OVXMLRecords.h"

#include "ovengine/OVXMLSource.h"
#include "ovengine/OV_XML.h"

#include <array>
#include <charconv>
#include <utility>

namespace Quarn {

namespace {

// No entry uses 0, which leaves it free as TypeFromWord's answer for an unknown word.
constexpr std::array<std::pair<int32_t, const char*>, 6> kTypeWords{{
    {1, "text"}, {2, "number"}, {3, "date"}, {4, "time"}, {5, "timestamp"}, {6, "container"}}};

/// A repetition count past this is not a field's.
constexpr int32_t kMaxRepetitions = 32000;

// Works byte by byte on UTF-8. The bytes of a multi-byte character are 0x80 or above, so they
// match no case and pass through unchanged; the unsigned cast below keeps a signed char from
// counting them as control characters.
void AppendEscaped(std::string& out, const unistring& text) {
    for (char c : text.ToUTF8()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Line ends are kept as character references so that a reader
        // normalising line ends gives back a carriage return as it was.
        case '\r': out += "&#13;"; break;
        default:
            // XML 1.0 cannot hold the other control characters at all.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
                // The replacement is one way: reading the document back gives U+FFFD, not the
                // control character.
                out += "\xEF\xBF\xBD";
                break;
            }
            out += c;
        }
    }
}

/// Reads the grammar, element by element. Whatever breaks it ends the
/// parse with kNotInGrammar.
class RecordsHandler : public OV_XML_SAX_Handler {
public:
    explicit RecordsHandler(OVXMLRecords& records) : mRecords(records) {}

    // Once this holds an error, the callbacks do nothing more. That also guards the back() calls,
    // since a refused element may have left no column, record or value behind it.
    DBError result;

    void StartElement(const unistring& name) override {
        if (result.IsError()) return;
        mText.clear();
        mElement = name.ToUTF8();
        // An empty parent stands for the document level, where only the root fits.
        const std::string parent = mStack.empty() ? std::string() : mStack.back();
        mStack.push_back(mElement);
        bool fits = false;
        if (mElement == "orvel-records") fits = parent.empty() && !mSeenRoot;
        else if (mElement == "fields") fits = parent == "orvel-records" && !mSeenFields;
        else if (mElement == "field") fits = parent == "fields";
        else if (mElement == "record") fits = parent == "orvel-records" && mSeenFields;
        else if (mElement == "value") fits = parent == "record";
        else if (mElement == "rep") fits = parent == "value";
        if (!fits) return Break();
        if (mElement == "orvel-records") mSeenRoot = true;
        if (mElement == "fields") mSeenFields = true;
        // The entry is made at the start tag, so that the attributes that follow have a column to
        // fill.
        if (mElement == "field") mRecords.columns.push_back({});
        if (mElement == "record") {
            mRecords.records.emplace_back();
            // Checking the first record is enough: records need the one fields element to have
            // come before them, so no column can be added later.
            if (mRecords.records.size() == 1 && mRecords.columns.empty()) return Break();
        }
        if (mElement == "value") {
            auto& record = mRecords.records.back();
            // Values belong to columns by position, so one more than there are columns has no
            // field to go to.
            if (record.size() >= mRecords.columns.size()) return Break();
            record.emplace_back();
            mValueHasReps = false;
        }
        if (mElement == "rep") {
            auto& value = mRecords.records.back().back();
            const size_t column = mRecords.records.back().size() - 1;
            // The value holds only finished repetitions here. With repetitions at 3, the fourth
            // rep finds a size of 3 and breaks the parse.
            if (value.size() >= size_t(mRecords.columns[column].repetitions)) return Break();
            mValueHasReps = true;
        }
    }

    void Attribute(const unistring& name, const unistring& value) override {
        if (result.IsError()) return;
        const std::string attribute = name.ToUTF8();
        if (mElement == "field") {
            OVXMLRecords::Column& column = mRecords.columns.back();
            if (attribute == "name") column.name = value;
            else if (attribute == "type") {
                column.dataType = OVXMLRecords::TypeFromWord(value);
                if (column.dataType == 0) Break();
            } else if (attribute == "repetitions") {
                const std::string digits = value.ToUTF8();
                int32_t count = 0;
                const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
                // The whole text must be a number from 1 to kMaxRepetitions: "12x" stops short of
                // the end, "0" is below the range, and "99999999999" overflows with an error from
                // from_chars.
                if (error != std::errc() || end != digits.data() + digits.size() || count < 1 || count > kMaxRepetitions)
                    Break();
                else
                    column.repetitions = count;
            }
        }
        // Other attributes (the root's version and source) say nothing about the records.
    }

    void Characters(const unistring& text) override {
        if (!result.IsError()) mText += text;
    }

    void EndElement(const unistring& name) override {
        if (result.IsError()) return;
        // Goes by the name of the closing tag, because mElement still holds the element opened
        // last: at the end of a value with repetitions that is "rep".
        const std::string element = name.ToUTF8();
        if (element == "rep") mRecords.records.back().back().push_back(mText);
        // A value without rep elements is a single repetition, so an empty one still yields one
        // empty string.
        if (element == "value" && !mValueHasReps) mRecords.records.back().back().push_back(mText);
        // Can be judged only now, after the attributes have arrived.
        if (element == "field" && mRecords.columns.back().name.empty()) return Break();
        // A record with fewer values than columns is filled up with values of one empty
        // repetition, so that every finished record has an entry for each column.
        if (element == "record") mRecords.records.back().resize(mRecords.columns.size(), {unistring()});
        // Text between elements other than values and repetitions is layout.
        mText.clear();
        mStack.pop_back();
    }

    void EndDocument() override {
        // Catches a document that ends without a fields element, which no single element could
        // show.
        if (!result.IsError() && !mSeenFields) Break();
    }

    void Error(const std::string&) override { Malformed(); }
    void FatalError(const std::string&) override { Malformed(); }
    void LimitError(const std::string&) override { Malformed(); }

private:
    // Keeps the first error, as Malformed does, so a later one cannot replace the cause.
    void Break() {
        if (!result.IsError()) result = DBError(OVXMLError::kNotInGrammar);
    }
    void Malformed() {
        if (!result.IsError()) result = DBError(OVXMLError::kMalformed);
    }

    OVXMLRecords& mRecords;
    std::vector<std::string> mStack;
    std::string mElement;
    unistring mText;
    bool mSeenRoot{false};
    bool mSeenFields{false};
    bool mValueHasReps{false};
};

} // namespace

const char* OVXMLRecords::TypeWord(int32_t dataType) {
    for (const auto& [type, word] : kTypeWords)
        if (type == dataType) return word;
    // A type outside the table is written as text, a word that TypeFromWord accepts.
    return "text";
}

int32_t OVXMLRecords::TypeFromWord(const unistring& word) {
    const std::string utf8 = word.ToUTF8();
    for (const auto& [type, name] : kTypeWords)
        if (utf8 == name) return type;
    return 0;
}

DBError OVXMLRecords::Read(const std::string& bytes) {
    columns.clear();
    records.clear();
    OV_XML service;
    (void)service.Startup();
    std::unique_ptr<OV_XML_Parser> parser = service.GetParser(OV_XML::kSAXParser);
    if (!parser) return DBError(DBError::kOutOfMemory);
    OV_XML_Settings& settings = parser->GetSettings();
    settings.maxBytes = OVXMLSource::kMaxBytes;
    // The grammar itself nests four deep: orvel-records, record, value, rep.
    settings.maxDepth = 16;
    settings.maxElements = 64 * 1024 * 1024;
    RecordsHandler handler(*this);
    parser->SetHandler(&handler);
    DBError error = parser->ParseFirst(bytes.data(), bytes.size());
    // Whatever error ParseFirst gives reaches the caller as kTooLarge.
    if (error.IsError()) error = DBError(OVXMLError::kTooLarge);
    while (!error.IsError() && !handler.result.IsError() && parser->ParseNext()) {
    }
    // The handler's own finding goes before the parser's failure, which is asked for only when the
    // handler has none.
    if (!error.IsError()) error = handler.result;
    if (!error.IsError() && parser->Failed()) error = DBError(OVXMLError::kMalformed);
    if (error.IsError()) {
        columns.clear();
        records.clear();
    }
    return error;
}

std::string OVXMLRecords::BeginDocument(const unistring& source, const std::vector<Column>& columns) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvel-records version=\"1\" source=\"";
    AppendEscaped(out, source);
    out += "\">\n  <fields>\n";
    for (const Column& column : columns) {
        out += "    <field name=\"";
        AppendEscaped(out, column.name);
        out += "\" type=\"";
        out += TypeWord(column.dataType);
        out += "\" repetitions=\"" + std::to_string(column.repetitions) + "\"/>\n";
    }
    out += "  </fields>\n";
    return out;
}

void OVXMLRecords::AppendRecord(std::string& document, const std::vector<std::vector<unistring>>& values) {
    document += "  <record>";
    for (const std::vector<unistring>& value : values) {
        // Trailing empty repetitions are dropped, but inner and leading ones stay to keep the
        // positions: "a", "", "b", "" becomes three reps, while "a", "" becomes a plain value. The
        // count stops at 1, so a value of empty strings alone is written as one empty value.
        size_t count = value.size();
        while (count > 1 && value[count - 1].empty())
            --count;
        if (count <= 1) {
            document += "<value>";
            if (count == 1) AppendEscaped(document, value[0]);
            document += "</value>";
            continue;
        }
        document += "<value>";
        for (size_t r = 0; r < count; ++r) {
            document += "<rep>";
            AppendEscaped(document, value[r]);
            document += "</rep>";
        }
        document += "</value>";
    }
    document += "</record>\n";
}

void OVXMLRecords::EndDocument(std::string& document) {
    document += "</orvel-records>\n";
}

} // namespace Quarn
