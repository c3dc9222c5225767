/*
 * Turns the text of a solution description into a Solution, gathering problems as it goes instead
 * of stopping at the first. ParseSolution hands the lines in order to a Parser, whose ParseLine
 * splits a line into words, finds the row of kLineKinds for its keyword and the open block, checks
 * the line against that row and calls its handler. Handlers append to the Solution, and those of
 * indented lines add to the last table, script, layout, theme or menu, so the order of lines
 * carries meaning. Names that refer to other lines are resolved afterwards by Check, which runs
 * only when the lines gave no problem. The name lookups at the end serve both these checks and
 * users of the finished Solution.
 */
#include "SolutionDescription.h"
#include "RecordTable.h"

#include "basekit/unistring.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVImportStepProfile.h"
#include "ovengine/OVODBCStepSource.h"
#include "ovengine/OVXMLStepSource.h"
#include "ovengine/ScriptStep.h"
#include "ovengine/ThemeDef.h"
#include "scripting/ScriptBlockCheck.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>

namespace ovbuild {

namespace {

// The blocks that indented lines belong to.
enum class Block { kNone, kTable, kValueList, kScript, kLayout, kTheme, kMenu };

// A row of the word tables below. Lookup turns the word into the number that is kept in the
// Solution, and Choices prints the names in table order for messages, so a row added here shows up
// in the messages without further work.
struct NamedNumber {
    std::string_view name;
    int32_t value;
};

// Shared by plain fields and calculations: OnTableField reads a field's type with it and
// OnCalculation the type of a formula's result.
constexpr std::array<NamedNumber, 6> kDataTypes{{
    {"text", 1},
    {"number", 2},
    {"date", 3},
    {"time", 4},
    {"timestamp", 5},
    {"container", 6},
}};

// Summary kinds, as the engine numbers them.
constexpr std::array<NamedNumber, 8> kSummaryKinds{{
    {"total", 1},
    {"average", 2},
    {"count", 3},
    {"minimum", 4},
    {"maximum", 5},
    {"deviation", 6},
    {"fraction", 7},
    {"list", 9},
}};

// Parts must be written in this order, the order they stack on a layout.
constexpr std::array<NamedNumber, 5> kPartTypes{{
    {"header", 1},
    {"body", 4},
    {"subsummary", 5},
    {"grandsummary", 6},
    {"footer", 7},
}};

// The numbers come from LayoutDef::View itself, because OnLayout casts the looked-up number
// straight back to that enum.
constexpr std::array<NamedNumber, 3> kLayoutViews{{
    {"form", int32_t(LayoutDef::View::kForm)},
    {"list", int32_t(LayoutDef::View::kList)},
    {"table", int32_t(LayoutDef::View::kTable)},
}};

// Must equal the number of "body" in kPartTypes: CheckLayout searches a layout's parts for it and
// reports a layout that has none.
constexpr int32_t kBodyPart = 4;

// The sides of the layout (or of what it lies in) that an object keeps its
// distance to when the window is larger than the layout.
constexpr std::array<NamedNumber, 4> kAnchorSides{{
    {"left", ObjectDef::kAnchorLeft},
    {"top", ObjectDef::kAnchorTop},
    {"right", ObjectDef::kAnchorRight},
    {"bottom", ObjectDef::kAnchorBottom},
}};

// Says what the second word of a step line means. kNone means that the step has no such word, the
// other values that it must have one. OnStep turns record, scroll, matching, switch and
// find/replace words into numbers at once, while layout, script and menu set names wait for Check,
// since they may be defined further down.
enum class StepParameter { kNone, kLayout, kRecord, kScript, kSwitch, kScroll, kMenuSet, kMatching, kFindReplace };

// One step a description may use. OnStep finds a row by name and Check finds it again by id, so
// two rows with the same id would make Check read the parameter of the first for both.
struct StepKind {
    std::string_view name;
    int16_t id;
    StepParameter parameter;
    /// The keys the step takes: calc name field find sort message button print.
    std::string_view options{};
};

// The engine's step ids of the steps a description may use.
constexpr std::array<StepKind, 43> kStepKinds{{
    {"Perform Script", 1, StepParameter::kScript, "calc"},
    {"Go to Layout", 6, StepParameter::kLayout},
    {"Delete All Records", 10, StepParameter::kNone},
    {"Go to Record/Request/Page", 16, StepParameter::kRecord},
    {"Scroll Window", 81, StepParameter::kScroll},
    {"Unsort Records", 21, StepParameter::kNone},
    {"Show All Records", 23, StepParameter::kNone},
    {"Sort Records", 39, StepParameter::kNone, "sort"},
    {"Print", 43, StepParameter::kNone, "print"},
    {"Pause/Resume Script", 62, StepParameter::kNone, "calc"},
    {"If", 68, StepParameter::kNone, "calc"},
    {"Else", 69, StepParameter::kNone},
    {"End If", 70, StepParameter::kNone},
    {"Loop", 71, StepParameter::kNone},
    {"Exit Loop If", 72, StepParameter::kNone, "calc"},
    {"End Loop", 73, StepParameter::kNone},
    // input= names up to three fields to type into (separated by ;), password=
    // those of them whose text is hidden, commit= the buttons (1 to 3) that
    // store what was typed; second= labels the second button.
    {"Show Custom Dialog", 87, StepParameter::kNone, "calc message button second input password commit"},
    {"Else If", 125, StepParameter::kNone, "calc"},
    {"Set Variable", 141, StepParameter::kNone, "name calc"},
    {"Install Menu Set", 142, StepParameter::kMenuSet},
    // calc= names the worksheet; file= the files to try, separated by ;.
    {"Save Records as Excel", 143, StepParameter::kNone, "calc file"},
    {"Go to Field", Quarn::ScriptStepID::kGoToField, StepParameter::kNone, "field"},
    {"New Record/Request", Quarn::ScriptStepID::kNewRecord, StepParameter::kNone},
    {"Delete Record/Request", Quarn::ScriptStepID::kDeleteRecord, StepParameter::kNone},
    {"Commit Records/Requests", Quarn::ScriptStepID::kCommitRecord, StepParameter::kNone},
    {"Set Field", Quarn::ScriptStepID::kSetField, StepParameter::kNone, "field calc"},
    {"Enter Browse Mode", Quarn::ScriptStepID::kEnterBrowseMode, StepParameter::kNone},
    {"Enter Find Mode", Quarn::ScriptStepID::kEnterFindMode, StepParameter::kNone},
    {"Perform Find", Quarn::ScriptStepID::kPerformFind, StepParameter::kNone, "find"},
    {"Omit Record", Quarn::ScriptStepID::kOmitRecord, StepParameter::kNone},
    {"Exit Script", Quarn::ScriptStepID::kExitScript, StepParameter::kNone, "calc"},
    {"Set Error Capture", Quarn::ScriptStepID::kSetErrorCapture, StepParameter::kSwitch},
    {"Allow User Abort", Quarn::ScriptStepID::kAllowUserAbort, StepParameter::kSwitch},
    // style= says what kind of window opens: document (the default) or card.
    {"New Window", Quarn::ScriptStepID::kNewWindow, StepParameter::kLayout, "style"},
    // calc= is the command line: the program, then its parameters.
    {"Send Event", 57, StepParameter::kNone, "calc"},
    // service=, topic= and command= are calculations.
    {"Send DDE Execute", 64, StepParameter::kNone, "service topic command"},
    {"Dial Phone", 65, StepParameter::kNone, "calc"},
    {"Open URL", 111, StepParameter::kNone, "calc"},
    // field= takes what the address (calc=) holds.
    {"Insert from URL", 160, StepParameter::kNone, "field calc"},
    // odbc= names the ODBC data source to import from, user= the user name
    // that signs in, query= the SQL text or querycalc= the calculation that
    // makes it. Or xmlfile= (files, ";" between them, the first found is
    // read), xmlurl= or xmlcalc= (the calculation that makes an address) name
    // an XML document, and xslfile=, xslurl= or xslcalc= its style sheet.
    // file= (";" between files, the first found is read) with map= (the
    // fields of the columns in order, ";" between them) and names (its
    // first row names the columns) keeps a file source with its map.
    {"Import Records", 35, StepParameter::kNone,
     "odbc user query querycalc xmlfile xmlurl xmlcalc xslfile xslurl xslcalc file map"},
    // The same for the statement Execute SQL runs on the source.
    {"Execute SQL", 117, StepParameter::kNone, "odbc user query querycalc"},
    // Replace, Constrain or Extend; field= is gone to first, else the field being edited is matched.
    {"Find Matching Records", Quarn::ScriptStepID::kFindMatchingRecords, StepParameter::kMatching, "field"},
    // The operation is the parameter; calc= is the text to find, replace= the
    // text that replaces it (both calculations); direction=, records= and
    // fields= say where it looks; wholewords and matchcase how it matches.
    {"Perform Find/Replace", 128, StepParameter::kFindReplace, "calc replace direction records fields"},
}};

// The kinds of window New Window opens, as its style option numbers them.
constexpr std::array<NamedNumber, 2> kWindowStyles{{
    {"document", Quarn::ScriptStep::kDocumentWindowStyle},
    {"card", Quarn::ScriptStep::kCardWindowStyle},
}};

// The position in the list counted from one becomes the step's value: "Previous" is at index 2 and
// is stored as 3. Reordering the words would therefore change what existing descriptions mean. The
// scroll, matching and print lists below work the same way.
constexpr std::array<std::string_view, 4> kRecordChoices{"First", "Last", "Previous", "Next"};
// Where Scroll Window goes, as its step values 1 to 5 number it.
constexpr std::array<std::string_view, 5> kScrollChoices{"Home", "End", "Page Up", "Page Down", "To Selection"};
// What Find Matching Records does with the found set, as its step values 1 to 3 number it.
constexpr std::array<std::string_view, 3> kMatchingChoices{"Replace", "Constrain", "Extend"};
// Perform Find/Replace's operations, directions and scopes, as its option
// values 0 to 3 keep them.
constexpr std::array<std::string_view, 4> kFindReplaceOperations{"Find Next", "Replace & Find", "Replace",
                                                                 "Replace All"};
// Zero is also what OnStep stores when the key is not written, so a step without direction=,
// records= and fields= searches forward, in the found records and in all fields.
constexpr std::array<NamedNumber, 3> kFindReplaceDirections{{{"forward", 0}, {"backward", 1}, {"all", 2}}};
constexpr std::array<NamedNumber, 2> kFindReplaceRecords{{{"found", 0}, {"current", 1}}};
constexpr std::array<NamedNumber, 2> kFindReplaceFields{{{"all", 0}, {"current", 1}}};
// What a Print step prints, as the file's print types 1 to 3 number it.
constexpr std::array<std::string_view, 3> kPrintChoices{"browsed", "current", "blank"};

// Layout coordinates are 16-bit in the engine's stored layouts.
constexpr int32_t kMaxCoordinate = 32767;
// As many repetitions as a field of the engine can have.
constexpr int32_t kMaxRepetitions = 32000;

// Compares exactly, case included. The optional is needed because zero is a proper value in some
// tables: "forward" gives 0, which must stay distinct from an unknown word. The table must hold
// NamedNumber rows.
std::optional<int32_t> Lookup(const auto& table, std::string_view name) {
    for (const NamedNumber& entry : table) {
        if (entry.name == name) return entry.value;
    }
    return std::nullopt;
}

// Joins the names for a message, for example "forward, backward, all". It needs no more than a
// name member of the entries, so it serves the step table as well as the NamedNumber tables.
std::string Choices(const auto& table) {
    std::string text;
    for (const auto& entry : table) {
        if (!text.empty()) text += ", ";
        text += entry.name;
    }
    return text;
}

// One written word of a line: "key=value", or a value alone.
struct Word {
    // Empty for a value written alone. ParseLine tells the two forms apart by this, so a key can
    // never be empty in a "key=value" word.
    std::string key;
    std::string value;
    // Set when the value stood in quotes. ParseLine takes neither a keyword nor a flag from a
    // quoted word, so "ruler" in quotes is not read as the flag ruler.
    bool quoted{false};
};

// A line after ParseLine has matched it to its LineKind. A handler may count on the least number
// of words being present, on none of them being empty, and on the required keys being there;
// optional keys and flags it has to ask for.
struct ParsedLine {
    Origin origin;
    bool indented{false};
    std::string keyword;
    std::vector<std::string> words; // the values written without a key, in order
    // The transparent comparison lets Attribute and HasAttribute search with a string_view without
    // building a string first.
    std::map<std::string, std::string, std::less<>> attributes;
    std::vector<std::string> flags;

    // Uses the search result without testing it, so call it only for a key that the line's
    // LineKind requires or after HasAttribute has returned true. The reference lives as long as
    // the ParsedLine, which outlasts the handler's call.
    const std::string& Attribute(std::string_view key) const { return attributes.find(key)->second; }
    bool HasAttribute(std::string_view key) const { return attributes.contains(key); }
    bool HasFlag(std::string_view flag) const { return std::ranges::find(flags, flag) != flags.end(); }
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Keys are made of lower-case letters and hyphens alone. A word such as "Total=5" or "x2=3"
// therefore does not begin with a key and is kept whole as a value.
bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || c == '-';
}

// Splits a line into words. A value in double quotes may hold blanks, \" and \\.
std::optional<std::string> SplitWords(std::string_view line, std::vector<Word>& words) {
    // Returns nothing on success and the problem's text otherwise. For example, field "Unit price"
    // number repetitions=3 becomes the values field, Unit price and number, the second marked as
    // quoted, and then the key repetitions with the value 3.
    size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        // Blanks were skipped first, so trailing blanks end the line here instead of producing an
        // empty last word.
        if (i == line.size()) return std::nullopt;
        Word word;
        // The possible key is measured with a second index, leaving i at the word's start. If no
        // equals sign follows, the same characters are read again as part of a value.
        size_t keyEnd = i;
        while (keyEnd < line.size() && IsKeyChar(line[keyEnd]))
            ++keyEnd;
        // A key needs at least one character and an equals sign directly after it. A word
        // beginning with "=" has no key and stays a plain value.
        if (keyEnd > i && keyEnd < line.size() && line[keyEnd] == '=') {
            word.key = std::string(line.substr(i, keyEnd - i));
            i = keyEnd + 1;
        }
        // The quote may open the word or follow "key=", so calc="1 + 2" keeps its blanks under the
        // key calc.
        if (i < line.size() && line[i] == '"') {
            word.quoted = true;
            // The first step of i passes the opening quote. The end of the line is tested before
            // line[i] is read, which also covers a quote that is the line's last character.
            for (++i;; ++i) {
                if (i == line.size()) return "a quoted text without its closing quote";
                if (line[i] == '"') break;
                if (line[i] == '\\') {
                    // The length test comes first so that a backslash at the very end does not
                    // look at a character that is not there. After a valid escape, i moves on to
                    // the escaped character, and that one is stored without its backslash.
                    if (i + 1 == line.size() || (line[i + 1] != '"' && line[i + 1] != '\\'))
                        return "a backslash in quotes stands only before \" or \\";
                    ++i;
                }
                word.value.push_back(line[i]);
            }
            ++i;
            // Refuses text glued to a closing quote, such as "a"b, which could otherwise be taken
            // for one word or for two.
            if (i < line.size() && !IsBlank(line[i])) return "a closing quote must be followed by a blank";
        } else {
            const size_t start = i;
            while (i < line.size() && !IsBlank(line[i])) {
                if (line[i] == '"') return "a quote inside a word; quote the whole word";
                ++i;
            }
            word.value = std::string(line.substr(start, i - start));
            // A word without a key starts at a character that is not blank, so its value cannot be
            // empty here. This catches "key=" followed by a blank or the end of the line; an empty
            // value has to be written as key="".
            if (word.value.empty()) return "\"" + word.key + "=\" needs a value";
        }
        words.push_back(std::move(word));
    }
}

// The number must fill the whole text. "12px", "+5", an empty text and a value beyond 32 bits all
// give nothing, while "-5" is read. Callers test the range they need themselves.
std::optional<int32_t> ParseInt(std::string_view text) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "x,y" with both in 0..kMaxCoordinate.
std::optional<std::pair<int32_t, int32_t>> ParsePair(std::string_view text) {
    // Splits at the first comma. With "10,20,30" the second half is "20,30", which ParseInt
    // refuses, so a third number is not silently dropped.
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto a = ParseInt(text.substr(0, comma));
    const auto b = ParseInt(text.substr(comma + 1));
    if (!a || !b || *a < 0 || *b < 0 || *a > kMaxCoordinate || *b > kMaxCoordinate) return std::nullopt;
    return std::pair{*a, *b};
}

// Declared early because LineKind stores pointers to handlers that take a Parser, while the table
// of line kinds can be written only after the class.
class Parser;

// "pbkdf2-sha256:<rounds>:<salt>:<hash>" into the engine's stored form of a
// password hash: format 1, the rounds (4 bytes, big-endian), the salt, the hash.
bool ParsePasswordHash(std::string_view text, std::vector<uint8_t>& stored) {
    // On false, stored may already hold the leading bytes, so the caller must drop it; OnAccount
    // gives up the whole account in that case.
    constexpr std::string_view kScheme = "pbkdf2-sha256:";
    if (!text.starts_with(kScheme)) return false;
    text.remove_prefix(kScheme.size());
    const size_t first = text.find(':');
    // When there is no first colon the second search is skipped and npos is carried over, so the
    // one test below covers both a missing first and a missing second colon.
    const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    uint32_t rounds = 0;
    const std::string_view roundsText = text.substr(0, first);
    const auto [end, failed] =
        std::from_chars(roundsText.data(), roundsText.data() + roundsText.size(), rounds);
    // The rounds must fill the text between the scheme and the next colon and lie within the
    // limits of the account catalog. The unsigned type makes a minus sign unreadable, and a number
    // beyond 32 bits is reported by from_chars as a failure.
    if (failed != std::errc() || end != roundsText.data() + roundsText.size() ||
        rounds < Quarn::DBUserAccountCatalog::GetMinHashIterations() ||
        rounds > Quarn::DBUserAccountCatalog::GetMaxHashIterations())
        return false;
    // Assigning replaces what was there before. The shifts put the highest byte first: 100000 is
    // 0x000186A0, so the five bytes would be 1, 0, 1, 134 and 160.
    stored = {1, uint8_t(rounds >> 24), uint8_t(rounds >> 16), uint8_t(rounds >> 8), uint8_t(rounds)};
    // Checks the length before reading, so the loop can take digits in pairs without running past
    // the end. 16 bytes need exactly 32 digits.
    const auto appendHex = [&stored](std::string_view hex, size_t bytes) {
        if (hex.size() != bytes * 2) return false;
        for (size_t i = 0; i < hex.size(); i += 2) {
            uint8_t byte = 0;
            // Both digits must be used up. For "4g" the conversion succeeds after one digit and
            // only the comparison of the end pointer shows the bad second one.
            const auto [at, bad] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
            if (bad != std::errc() || at != hex.data() + i + 2) return false;
            stored.push_back(byte);
        }
        return true;
    };
    // The salt must be appended before the hash, because the stored form has no markers between
    // them: 1 + 4 + 16 + 32 makes 53 bytes. Text after a further colon would count as part of the
    // hash and fail its length or digit test.
    return appendHex(text.substr(first + 1, second - first - 1), 16) &&
           appendHex(text.substr(second + 1), 32);
}

// One row of the description's grammar. ParseLine enforces everything in it except the usage text,
// which is quoted when words are missing, so a handler deals only with the meaning of its line.
struct LineKind {
    std::string_view keyword;
    std::string_view usage;
    Block within; // kNone: written at the left margin
    // Counts the values after the keyword. Values without a key fill these places first; once
    // maxWords of them are taken, a further bare word has to be one of the flags.
    int minWords;
    int maxWords;
    std::string_view attributes; // the keys the line needs, blank-separated
    std::string_view flags;
    // A plain function pointer, which is why the Parser's handlers are static and get the parser
    // as their first argument. It is called only after the line has passed the checks of its row.
    void (*handle)(Parser&, const ParsedLine&);
    std::string_view optional{}; // the keys the line may have
};

// Looks for a whole word in a blank-separated list, so "file" is found in "xmlfile file map" as
// its second word and not inside the first. An empty list holds nothing. The last word has no
// blank after it; substr with npos then takes the rest.
bool ListHas(std::string_view list, std::string_view word) {
    while (!list.empty()) {
        const size_t blank = list.find(' ');
        if (list.substr(0, blank) == word) return true;
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

// Holds the state that runs from line to line: the open block, the open folders, the kind last
// placed and the problems found. One parser reads one description, and Check is meant to follow
// after its last line.
class Parser {
public:
    // Keeps a reference to the file name, so the string has to outlive the parser. ParseSolution
    // passes its own parameter, which does.
    explicit Parser(const std::string& file) : mFile(file) {}

    void ParseLine(int number, std::string_view line);
    void Check();
    bool HasProblems() const { return !mFound.empty(); }
    /// The problems found, in line order.
    void TakeProblems(std::vector<std::string>& problems) {
        // Sorting is needed because Check goes subject by subject and unclosed folders are
        // reported at the line that opened them, both out of line order. The stable sort leaves
        // several problems of one line in the order in which they were found.
        std::ranges::stable_sort(mFound, {}, &std::pair<int, std::string>::first);
        for (auto& [line, problem] : mFound)
            problems.push_back(std::move(problem));
        mFound.clear();
    }
    // Gives write access so that ParseSolution can move the finished Solution out instead of
    // copying it.
    Solution& GetSolution() { return mSolution; }

    // The block is opened by the handler, not by ParseLine. When a line that would open a block is
    // refused earlier, no block is open and the indented lines after it cannot land in the wrong
    // table.
    static void OnTable(Parser& p, const ParsedLine& l) {
        p.mSolution.tables.push_back({l.origin, l.words[0], {}});
        p.mBlock = Block::kTable;
    }
    static void OnTableField(Parser& p, const ParsedLine& l) {
        // The field is built on the side and added at the end, so a line with a problem leaves the
        // table as it was. Because the line kind belongs to the table block, there is a last table
        // to add to.
        const auto type = Lookup(kDataTypes, l.words[1]);
        if (!type)
            return p.Report(l.origin,
                            "unknown field type \"" + l.words[1] + "\" (use " + Choices(kDataTypes) + ")");
        const auto repetitions = p.Repetitions(l);
        // Repetitions has reported the problem already, hence the bare return; the same holds for
        // a false from ReadLookup below.
        if (!repetitions) return;
        FieldDef field;
        field.origin = l.origin;
        field.name = l.words[0];
        field.dataType = *type;
        field.repetitions = *repetitions;
        if (!p.ReadLookup(l, field)) return;
        p.mSolution.tables.back().fields.push_back(std::move(field));
    }
    // lookup=<occurrence>::<field> [nomatch=keep|lower|higher|constant] [constant=<text>] [skipempty]
    bool ReadLookup(const ParsedLine& l, FieldDef& field) {
        // Without lookup= there is nothing to read, which counts as success, but the words that
        // only adjust a lookup are refused then instead of being ignored.
        if (!l.HasAttribute("lookup")) {
            if (!l.HasAttribute("nomatch") && !l.HasAttribute("constant") && !l.HasFlag("skipempty")) return true;
            Report(l.origin, "nomatch=, constant= and skipempty belong to a field with lookup=");
            return false;
        }
        const std::string& source = l.Attribute("lookup");
        const size_t colons = source.find("::");
        // Both sides of the first "::" must have text. "Customers::City" has it at 9 in a length
        // of 15 and passes; "::City" fails on 0, and "Customers::" fails because 9 + 2 is already
        // the length.
        if (colons == std::string::npos || colons == 0 || colons + 2 >= source.size()) {
            Report(l.origin, "lookup= names <occurrence>::<field>, not \"" + source + "\"");
            return false;
        }
        field.lookupOccurrence = source.substr(0, colons);
        field.lookupField = source.substr(colons + 2);
        static constexpr std::array<std::pair<std::string_view, int32_t>, 4> kNoMatch{
            {{"keep", 0}, {"lower", 1}, {"higher", 2}, {"constant", 3}}};
        if (l.HasAttribute("nomatch")) {
            const std::string& choice = l.Attribute("nomatch");
            const auto found = std::ranges::find(kNoMatch, std::string_view(choice), &std::pair<std::string_view, int32_t>::first);
            if (found == kNoMatch.end()) {
                Report(l.origin, "unknown nomatch \"" + choice + "\" (use keep, lower, higher or constant)");
                return false;
            }
            field.lookupNoMatch = found->second;
        }
        // Comparing two truth values demands both or neither. nomatch=lower with constant= gives
        // false against true and is refused, as is nomatch=constant without a text. It has to
        // stand after nomatch= has been read.
        if ((field.lookupNoMatch == 3) != l.HasAttribute("constant")) {
            Report(l.origin, "constant= goes with nomatch=constant, and nomatch=constant with constant=");
            return false;
        }
        if (l.HasAttribute("constant")) field.lookupConstant = l.Attribute("constant");
        field.lookupSkipsEmpty = l.HasFlag("skipempty");
        return true;
    }
    // The formula is kept as text and not examined here. An empty occurrence stays empty in the
    // field; Check takes it to mean the first occurrence of the field's table.
    static void OnCalculation(Parser& p, const ParsedLine& l) {
        const auto type = Lookup(kDataTypes, l.words[1]);
        if (!type)
            return p.Report(l.origin,
                            "unknown result type \"" + l.words[1] + "\" (use " + Choices(kDataTypes) + ")");
        FieldDef field;
        field.origin = l.origin;
        field.name = l.words[0];
        field.dataType = *type;
        field.calculation = true;
        field.formula = l.Attribute("formula");
        field.occurrence = l.HasAttribute("occurrence") ? l.Attribute("occurrence") : std::string();
        field.unstored = l.HasFlag("unstored");
        p.mSolution.tables.back().fields.push_back(std::move(field));
    }
    static void OnSummary(Parser& p, const ParsedLine& l) {
        const auto kind = Lookup(kSummaryKinds, l.words[1]);
        if (!kind)
            return p.Report(l.origin,
                            "unknown summary \"" + l.words[1] + "\" (use " + Choices(kSummaryKinds) + ")");
        FieldDef field;
        field.origin = l.origin;
        field.name = l.words[0];
        // Also serves as the mark of a summary: the numbers in kSummaryKinds start at 1, and Check
        // passes over fields whose summaryType is 0.
        field.summaryType = *kind;
        // Kept as a name because the field summarised may be written further down in the table.
        // Check looks it up when the table is complete.
        field.summaryOf = l.Attribute("of");
        field.running = l.HasFlag("running");
        if (field.running && *kind != 1 && *kind != 3)
            return p.Report(l.origin, "only a total or a count runs");
        p.mSolution.tables.back().fields.push_back(std::move(field));
    }
    static void OnFunction(Parser& p, const ParsedLine& l) {
        FunctionDef function{l.origin, l.words[0], {}, l.Attribute("formula")};
        if (l.HasAttribute("parameters")) {
            // Views the string held by the line, which stays in place during the call. "a;b" gives
            // two parameters; after "a;" the rest is empty and the loop ends with one.
            std::string_view list = l.Attribute("parameters");
            while (!list.empty()) {
                const size_t semicolon = list.find(';');
                function.parameters.emplace_back(list.substr(0, semicolon));
                if (semicolon == std::string_view::npos) break;
                list.remove_prefix(semicolon + 1);
            }
        }
        p.mSolution.functions.push_back(std::move(function));
    }
    static void OnOccurrence(Parser& p, const ParsedLine& l) {
        p.mSolution.occurrences.push_back({l.origin, l.words[0], l.Attribute("table")});
    }
    static void OnRelationship(Parser& p, const ParsedLine& l) {
        p.mSolution.relationships.push_back(
            {l.origin, l.words[0], l.words[1], l.words[2], l.words[3], l.HasFlag("create")});
    }
    static void OnFind(Parser& p, const ParsedLine& l) {
        p.mSolution.finds.push_back({l.origin, l.words[0], l.words[1], l.words[2], l.words[3],
                                     l.HasAttribute("name") ? l.Attribute("name") : std::string()});
    }
    static void OnValueList(Parser& p, const ParsedLine& l) {
        // With field= the list draws its values from a field and must have no value lines; without
        // it Check insists on at least one value. The field's name is resolved in Check, since its
        // table may come later.
        p.mSolution.valueLists.push_back(
            {l.origin, l.words[0], {}, l.HasAttribute("field") ? l.Attribute("field") : std::string()});
        p.mBlock = Block::kValueList;
    }
    static void OnValue(Parser& p, const ParsedLine& l) {
        ValueListDef& list = p.mSolution.valueLists.back();
        if (!list.field.empty())
            return p.Report(l.origin, "the value list \"" + list.name + "\" takes its values from a field");
        // Compares exactly, unlike the names of tables or scripts, so "Yes" and "yes" can both
        // stand in one list.
        if (std::ranges::find(list.values, l.words[0]) != list.values.end())
            return p.Report(l.origin, "the value \"" + l.words[0] + "\" is given twice");
        list.values.push_back(l.words[0]);
    }
    static void OnAccount(Parser& p, const ParsedLine& l) {
        const std::string access = l.Attribute("access");
        if (access != "full" && access != "dataentry")
            return p.Report(l.origin, "unknown access \"" + access + "\" (use full or dataentry)");
        // The account is assembled here and added at the end, after the layouts it may not see and
        // its hash have been read. An account without hash= keeps an empty passwordHash.
        AccountDef account{l.origin, l.words[0], access == "full", l.HasFlag("autologin"), {}, {}};
        if (l.HasAttribute("noaccess")) {
            if (account.fullAccess)
                return p.Report(l.origin, "noaccess= is for a data-entry account: full access sees every layout");
            for (std::string_view rest = l.Attribute("noaccess"); !rest.empty();) {
                // Turns "not found" into the length of the rest, so the last name needs no
                // separate case. Empty entries are passed over: "A;;B" hides A and B. The second
                // min keeps remove_prefix within the text when no semicolon follows.
                const size_t semicolon = std::min(rest.find(';'), rest.size());
                if (semicolon > 0) account.hiddenLayouts.emplace_back(rest.substr(0, semicolon));
                rest.remove_prefix(std::min(semicolon + 1, rest.size()));
            }
        }
        // The parser writes straight into the account's hash. That is possible because a failure
        // returns before the account is added, so half-filled bytes are thrown away with it.
        if (l.HasAttribute("hash") && !ParsePasswordHash(l.Attribute("hash"), account.passwordHash))
            return p.Report(l.origin,
                            "hash= needs pbkdf2-sha256:<rounds>:<salt>:<hash>, the salt 32 and the "
                            "hash 64 hexadecimal digits, the rounds from " +
                                std::to_string(Quarn::DBUserAccountCatalog::GetMinHashIterations()) + " to " +
                                std::to_string(Quarn::DBUserAccountCatalog::GetMaxHashIterations()));
        p.mSolution.accounts.push_back(std::move(account));
    }
    static void OnMenu(Parser& p, const ParsedLine& l) {
        MenuDef menu{l.origin, l.words[0], l.HasAttribute("title") ? l.Attribute("title") : l.words[0], {}, 0, {}};
        // The modes are gathered as bits. modes=browse,preview gives 0x08 | 0x20 = 0x28, and a
        // menu without modes= gets the three of them, 0x38. Naming a mode twice changes nothing.
        menu.modes = 0;
        const std::string modes = l.HasAttribute("modes") ? l.Attribute("modes") : "browse,find,preview";
        static constexpr std::pair<std::string_view, uint32_t> kModes[] = {
            {"browse", 0x08}, {"find", 0x10}, {"preview", 0x20}};
        for (std::string_view rest = modes; !rest.empty();) {
            const size_t comma = std::min(rest.find(','), rest.size());
            const auto mode = std::ranges::find(kModes, rest.substr(0, comma), &std::pair<std::string_view, uint32_t>::first);
            if (mode == std::end(kModes)) return p.Report(l.origin, "modes= takes browse, find and preview, separated by commas");
            menu.modes |= mode->second;
            rest.remove_prefix(std::min(comma + 1, rest.size()));
        }
        if (l.HasAttribute("standard")) {
            const auto id = ParseInt(l.Attribute("standard"));
            // Zero means that no standard menu was named, and the field has 16 bits, so the
            // accepted numbers run from 1 to 65535. CheckMenus relies on the zero when it refuses
            // items in a standard menu.
            if (!id || *id <= 0 || *id > 0xFFFF) return p.Report(l.origin, "standard= takes the number of a menu of the program");
            menu.standard = static_cast<uint16_t>(*id);
        }
        p.mSolution.menus.push_back(std::move(menu));
        // Set only when the menu was added. After a refused menu line its items find no open
        // block, so they are not attached to the menu before it.
        p.mBlock = Block::kMenu;
    }
    static void OnMenuItem(Parser& p, const ParsedLine& l) {
        MenuItemDef item;
        item.origin = l.origin;
        item.title = l.words[0];
        item.replace = l.HasFlag("replace");
        item.fixed = l.HasFlag("fixed");
        if (l.HasAttribute("install")) item.install = l.Attribute("install");
        if (l.HasAttribute("script")) item.script = l.Attribute("script");
        if (l.HasAttribute("command")) {
            const auto command = ParseInt(l.Attribute("command"));
            // The bounds are 49152 and 61439 in the decimal form of the message. As zero lies
            // outside them, the tests below can use a command of 0 to mean that none was given.
            if (!command || *command < 0xC000 || *command > 0xEFFF)
                return p.Report(l.origin, "command= takes the number of a command of the program's menus (49152-61439)");
            item.command = static_cast<uint32_t>(*command);
        }
        // Together with the next two tests this leaves three forms: a command alone, a script
        // alone, or both with replace. The flag is asked for so that taking over a command of the
        // program is written down and not an accident of giving two keys.
        if (item.command == 0 && item.script.empty())
            return p.Report(l.origin, "an item needs command= or script=");
        if (item.replace && (item.command == 0 || item.script.empty()))
            return p.Report(l.origin, "replace needs both command= and script=");
        if (!item.replace && item.command != 0 && !item.script.empty())
            return p.Report(l.origin, "an item with command= and script= replaces its command: add replace");
        if (l.HasAttribute("key")) {
            // The written shortcut is kept beside the decoded key and modifiers because CheckMenus
            // quotes it when two items of a menu set share it.
            item.keyText = l.Attribute("key");
            if (!ParseShortcut(item.keyText, item.key, item.modifiers))
                return p.Report(l.origin, "key= takes a shortcut such as Ctrl+Shift+P or F12");
        }
        p.mSolution.menus.back().items.push_back(std::move(item));
    }
    static void OnMenuSeparator(Parser& p, const ParsedLine& l) {
        MenuItemDef item;
        item.origin = l.origin;
        item.kind = MenuItemDef::Kind::kSeparator;
        p.mSolution.menus.back().items.push_back(std::move(item));
    }
    static void OnSubmenu(Parser& p, const ParsedLine& l) {
        MenuItemDef item;
        item.origin = l.origin;
        item.kind = MenuItemDef::Kind::kSubmenu;
        item.title = l.words[0];
        // The menu is named, not looked up, so a submenu may refer to a menu written later.
        // CheckMenus resolves it, and it copes with menus that contain each other.
        item.submenu = l.Attribute("menu");
        p.mSolution.menus.back().items.push_back(std::move(item));
    }
    static void OnMenuSet(Parser& p, const ParsedLine& l) {
        MenuSetDef set{l.origin, l.words[0], {}, l.HasFlag("default")};
        for (std::string_view rest = l.Attribute("menus"); !rest.empty();) {
            const size_t end = std::min(rest.find(';'), rest.size());
            // An empty entry at the start or between two semicolons is refused here, whereas one
            // trailing semicolon leaves an empty rest and simply ends the loop.
            if (end == 0) return p.Report(l.origin, "menus= takes menu names separated by ;");
            set.menus.emplace_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        p.mSolution.menuSets.push_back(std::move(set));
    }
    /// The layouts (0) or scripts (1) a folder, member or separator belongs to.
    enum OrderKind : int { kNoKind = -1, kLayoutOrder = 0, kScriptOrder = 1 };
    // Treats whatever is not kLayoutOrder as scripts, so a folder without a kind yet must not be
    // passed. The callers settle the kind first.
    std::vector<OrderEntryDef>& Order(int kind) {
        return kind == kLayoutOrder ? mSolution.layoutOrder : mSolution.scriptOrder;
    }
    static const char* KindName(int kind) { return kind == kLayoutOrder ? "layouts" : "scripts"; }
    /// A folder takes the kind of the first layout or script inside it, and
    /// its begin marker is placed then.
    void PlaceMember(const ParsedLine& l, int kind) {
        // Walks from the outermost folder inward, so begin markers come out nested. After folder
        // A, folder B and layout X the order holds the start of A, the start of B and then X.
        // Since a member passes through all open folders, those that have a kind agree on it, and
        // an undecided one can only lie inside them; a mismatch is therefore met before a marker
        // is written.
        for (OpenFolder& folder : mFolders) {
            if (folder.kind == kNoKind) {
                folder.kind = kind;
                Order(kind).push_back({folder.origin, OrderEntryDef::Kind::kFolderBegin, folder.name, folder.collapsed});
            } else if (folder.kind != kind) {
                return Report(l.origin, std::string("the folder \"") + folder.name + "\" holds " +
                                            KindName(folder.kind) + ", not " + KindName(kind));
            }
        }
        Order(kind).push_back({l.origin, OrderEntryDef::Kind::kMember, l.words[0], false});
        // Remembered for a separator at the top level, which has no folder to tell it whether it
        // belongs to the layouts or to the scripts.
        mLastKind = kind;
    }
    static void OnFolder(Parser& p, const ParsedLine& l) {
        // Writes nothing into an order yet, because until the first member it is unknown whether
        // the folder holds layouts or scripts.
        p.mFolders.push_back({l.origin, l.words[0], l.HasFlag("collapsed"), kNoKind});
    }
    static void OnEndFolder(Parser& p, const ParsedLine& l) {
        if (l.words[0] != "folder") return p.Report(l.origin, "write \"end folder\"");
        if (p.mFolders.empty()) return p.Report(l.origin, "no folder to end");
        // A copy, since the entry is removed on the next line and its name and kind are still
        // needed.
        const OpenFolder folder = p.mFolders.back();
        p.mFolders.pop_back();
        // Reported at the line that opened the folder, not at its end. No begin marker was placed
        // for such a folder, so no end marker may be written either.
        if (folder.kind == kNoKind)
            return p.Report(folder.origin, "the folder \"" + folder.name + "\" holds no layout or script");
        p.Order(folder.kind).push_back({l.origin, OrderEntryDef::Kind::kFolderEnd, folder.name, false});
    }
    static void OnSeparator(Parser& p, const ParsedLine& l) {
        if (!p.mFolders.empty() && p.mFolders.back().kind == kNoKind)
            return p.Report(l.origin, "a folder begins with a layout or script, not with a separator");
        // Inside a folder the folder's kind decides, otherwise the kind of the layout or script
        // placed last. Before the first of them there is nothing to follow, which is the next
        // test.
        const int kind = p.mFolders.empty() ? p.mLastKind : p.mFolders.back().kind;
        if (kind == kNoKind) return p.Report(l.origin, "a separator follows the layout or script it stands after");
        std::vector<OrderEntryDef>& order = p.Order(kind);
        if (std::ranges::any_of(order, [](const OrderEntryDef& e) { return e.kind == OrderEntryDef::Kind::kSeparator; }))
            return p.Report(l.origin, std::string("the ") + KindName(kind) +
                                          " have a separator already (a name is given once)");
        order.push_back({l.origin, OrderEntryDef::Kind::kSeparator, "-", false});
    }
    /// Folders still open at the end of the description.
    void CheckFoldersClosed() {
        // An unclosed folder would leave a begin marker without its end. ParseSolution calls this
        // before it asks for problems, so such a description does not reach Check.
        for (const OpenFolder& folder : mFolders)
            Report(folder.origin, "the folder \"" + folder.name + "\" has no \"end folder\" line");
        mFolders.clear();
    }

    static void OnScript(Parser& p, const ParsedLine& l) {
        // Whatever PlaceMember reports, the script is still added and its block opened, so that
        // its step lines belong to it and do not bring messages of their own.
        p.PlaceMember(l, kScriptOrder);
        p.mSolution.scripts.push_back(
            {l.origin, l.words[0], {}, l.HasAttribute("occurrence") ? l.Attribute("occurrence") : ""});
        p.mBlock = Block::kScript;
    }
    static void OnStep(Parser& p, const ParsedLine& l) {
        // Builds one step in stages: the written parts are checked against the row of the step
        // first, then the parameter becomes a number or a name, then the keys fill calculations,
        // values, paths and flags. A problem returns before the step is added at the end.
        const auto kind = std::ranges::find(kStepKinds, l.words[0], &StepKind::name);
        if (kind == kStepKinds.end())
            return p.Report(l.origin,
                            "unknown script step \"" + l.words[0] + "\" (use " + Choices(kStepKinds) + ")");
        // A step without a parameter reads its option word where a parameter would stand.
        const bool wordIsFlag = l.words.size() == 2 && kind->parameter == StepParameter::kNone &&
                                (l.words[1] == "nodialog" || l.words[1] == "nofieldnames" || l.words[1] == "names");
        // A step line has room for two words, so in "step Print nodialog" the option lands in
        // words[1] and not in the flags. This looks in both places, and options that can stand
        // there have to be asked for through it.
        const auto hasFlag = [&](std::string_view flag) {
            return l.HasFlag(flag) || (wordIsFlag && l.words[1] == flag);
        };
        const bool noDialog = hasFlag("nodialog");
        const bool hasParameter = l.words.size() > 1 && !wordIsFlag;
        // Catches both directions at once: a word for a step that takes none, and a missing word
        // for a step that needs one. After it, l.words[1] can be read wherever the kind has a
        // parameter.
        if (hasParameter != (kind->parameter != StepParameter::kNone)) {
            return p.Report(l.origin, "the step \"" + l.words[0] + "\" " +
                                          (hasParameter ? "takes no parameter" : "needs a parameter"));
        }
        // ParseLine accepted the keys that some step takes; this narrows them to the step at hand,
        // so that a key without effect is reported and not ignored.
        for (const auto& [key, value] : l.attributes)
            if (!ListHas(kind->options, key))
                return p.Report(l.origin, "the step \"" + l.words[0] + "\" takes no " + key + "=");
        if (l.HasFlag("exit") && kind->parameter != StepParameter::kRecord)
            return p.Report(l.origin, "only \"Go to Record/Request/Page\" takes exit");
        constexpr int16_t kSaveAsExcel = 143;
        constexpr int16_t kSendEvent = 57, kSendExecute = 64, kDialPhone = 65, kOpenURL = 111,
                          kInsertFromURL = 160, kImportRecords = 35, kExecuteSQL = 117;
        constexpr std::array kXMLKeys{"xmlfile", "xmlurl", "xmlcalc", "xslfile", "xslurl", "xslcalc"};
        // Import Records has three kinds of source, decided in this order: an XML key, then file=,
        // then ODBC for what is left. An import with no source key at all thus counts as ODBC and
        // gets the message asking for odbc= and a query.
        const bool xmlSource = kind->id == kImportRecords &&
                               std::ranges::any_of(kXMLKeys, [&l](const char* key) { return l.HasAttribute(key); });
        const bool fileSource = kind->id == kImportRecords && !xmlSource && l.HasAttribute("file");
        const bool odbcSource = (kind->id == kImportRecords && !xmlSource && !fileSource) || kind->id == kExecuteSQL;
        // The numbers 43 and 128 are the steps Print and Perform Find/Replace. A step that is to
        // take nodialog must be let through here and should be named in the message too.
        if (noDialog && kind->id != 43 && kind->id != 128 && kind->id != kSaveAsExcel && kind->id != kDialPhone && kind->id != kOpenURL &&
            kind->id != kInsertFromURL && !odbcSource && !xmlSource && !fileSource)
            return p.Report(l.origin, "only \"Print\", \"Save Records as Excel\", \"Dial Phone\", \"Open URL\", "
                                      "\"Insert from URL\", \"Import Records\", \"Execute SQL\" and "
                                      "\"Perform Find/Replace\" take nodialog");
        if (hasFlag("nofieldnames") && kind->id != kSaveAsExcel)
            return p.Report(l.origin, "only \"Save Records as Excel\" takes nofieldnames");
        StepDef step;
        step.origin = l.origin;
        step.stepId = kind->id;
        // The word is kept as written even where it is also turned into a number, since Check
        // looks up layouts, scripts and menu sets by it.
        if (hasParameter) step.parameter = l.words[1];
        if (kind->parameter == StepParameter::kRecord) {
            const auto choice = std::ranges::find(kRecordChoices, l.words[1]);
            if (choice == kRecordChoices.end())
                return p.Report(l.origin,
                                "the step \"" + l.words[0] + "\" goes to First, Last, Previous or Next");
            // First to Next become 1 to 4. Zero is not used, as the position is counted from one.
            step.value = static_cast<uint16_t>(choice - kRecordChoices.begin() + 1);
            if (l.HasFlag("exit")) step.flags |= Quarn::ScriptStep::kExitAfterLast;
        }
        if (kind->parameter == StepParameter::kScroll) {
            const auto choice = std::ranges::find(kScrollChoices, l.words[1]);
            if (choice == kScrollChoices.end())
                return p.Report(l.origin, "the step \"" + l.words[0] +
                                              "\" goes to Home, End, Page Up, Page Down or To Selection");
            step.value = static_cast<uint16_t>(choice - kScrollChoices.begin() + 1);
        }
        if (kind->parameter == StepParameter::kMatching) {
            const auto choice = std::ranges::find(kMatchingChoices, l.words[1]);
            if (choice == kMatchingChoices.end())
                return p.Report(l.origin, "the step \"" + l.words[0] + "\" is Replace, Constrain or Extend");
            step.value = static_cast<uint16_t>(choice - kMatchingChoices.begin() + 1);
        }
        if (kind->parameter == StepParameter::kFindReplace) {
            const auto operation = std::ranges::find(kFindReplaceOperations, l.words[1]);
            if (operation == kFindReplaceOperations.end())
                return p.Report(l.origin, "the step \"" + l.words[0] +
                                              "\" is Find Next, Replace & Find, Replace or Replace All");
            if (!l.HasAttribute("calc")) return p.Report(l.origin, "the step \"" + l.words[0] + "\" needs calc=");
            // Find Next stands first in the list and is the one operation that replaces nothing.
            // The comparison below therefore demands replace= for the other three and refuses it
            // for Find Next.
            const bool replaces = operation != kFindReplaceOperations.begin();
            if (replaces != l.HasAttribute("replace"))
                return p.Report(l.origin, replaces ? "the replacing operations need replace="
                                                   : "Find Next takes no replace=");
            // The option values in the order the step reads them.
            step.values[0] = int32_t(operation - kFindReplaceOperations.begin());
            // An absent key counts as success and leaves the zero that is set below before the
            // first call. With "Replace All", records=current and matchcase the six values become
            // 3, 0, 1, 0, 0 and 1.
            const auto choose = [&](const auto& table, std::string_view key, uint16_t value) {
                if (!l.HasAttribute(key)) return true;
                const std::optional<int32_t> chosen = Lookup(table, l.Attribute(key));
                if (!chosen) return false;
                step.values[value] = *chosen;
                return true;
            };
            step.values[1] = step.values[2] = step.values[3] = 0;
            if (!choose(kFindReplaceDirections, "direction", 1))
                return p.Report(l.origin, "direction= is " + Choices(kFindReplaceDirections));
            if (!choose(kFindReplaceRecords, "records", 2))
                return p.Report(l.origin, "records= is " + Choices(kFindReplaceRecords));
            if (!choose(kFindReplaceFields, "fields", 3))
                return p.Report(l.origin, "fields= is " + Choices(kFindReplaceFields));
            step.values[4] = hasFlag("wholewords") ? 1 : 0;
            step.values[5] = hasFlag("matchcase") ? 1 : 0;
            // The replacement is calculation 1; the text to find comes from calc= and goes to
            // step.calc further down, as for other steps.
            if (l.HasAttribute("replace")) step.calcs.push_back({1, l.Attribute("replace")});
        } else if (hasFlag("wholewords") || hasFlag("matchcase")) {
            return p.Report(l.origin, "only \"Perform Find/Replace\" takes wholewords and matchcase");
        }
        if (noDialog) step.flags |= Quarn::ScriptStep::kNoDialog;
        if (kind->parameter == StepParameter::kSwitch) {
            if (l.words[1] != "On" && l.words[1] != "Off")
                return p.Report(l.origin, "the step \"" + l.words[0] + "\" is On or Off");
            // Stored as 1 or 0, and the words are compared with their capital letter, so "on" is
            // refused.
            step.value = l.words[1] == "On" ? 1 : 0;
        }
        // Marks the layout as named by the step itself. New Window has a layout parameter as well
        // and gets the same value.
        if (kind->parameter == StepParameter::kLayout) step.value = Quarn::ScriptStep::kLayoutByKey;
        // The script's name is carried twice: here in the step's variable and in its parameter,
        // which is what Check compares with the scripts.
        if (kind->parameter == StepParameter::kScript) step.variable = l.words[1];
        // A pause with a calculation has a duration to work out, which value 1 records; without
        // calc= the value is left as it was.
        if (kind->id == 62 && l.HasAttribute("calc")) step.value = 1;
        if (l.HasAttribute("calc")) {
            // Set Variable reads its value from its calculation 1.
            if (kind->id == 141)
                step.calcs.push_back({1, l.Attribute("calc")});
            else
                step.calc = l.Attribute("calc");
        }
        if (kind->id == kSendEvent) {
            // Opens with the program (the event 'odoc'), its command line from calc=, brought to the front.
            step.values = {{1, 0x6F646F63}, {3, 1}, {5, 1}};
        }
        if (kind->id == kSendExecute) {
            if (!l.HasAttribute("service") || !l.HasAttribute("command"))
                return p.Report(l.origin, "the step \"Send DDE Execute\" needs service= and command=");
            // The three calculations go to different places: the service is the step's main one,
            // the topic is number 1 and the command is number 2. The value 1 says that a topic
            // calculation exists, so it is set together with it.
            step.calc = l.Attribute("service");
            // The topic comes from its calculation.
            if (l.HasAttribute("topic")) {
                step.calcs.push_back({1, l.Attribute("topic")});
                step.value = 1;
            }
            step.calcs.push_back({2, l.Attribute("command")});
        }
        // Returns at least one part, even for an empty text, which is why the code below reads
        // map[0] and inputs[0] without a test. "a;b" gives two parts and "a;" gives "a" and an
        // empty one.
        auto split = [](std::string_view text, char separator) {
            std::vector<std::string> parts;
            for (size_t start = 0;;) {
                const size_t end = text.find(separator, start);
                parts.emplace_back(text.substr(start, end - start));
                if (end == std::string_view::npos) return parts;
                start = end + 1;
            }
        };
        if (xmlSource) {
            // The XML document and style sheet the step keeps with its own
            // options: each a file list (";" between files), an address or a
            // calculation that makes one.
            const auto kindOf = [&l](const std::string& prefix, int& count) {
                // Finds which of the three keys with this prefix is written and counts them. If
                // several are there the last one found is returned, but the count lets the test
                // below refuse that case before the kind is used.
                int16_t found = Quarn::OVXMLSourceSpec::kNone;
                count = 0;
                for (const auto& [suffix, kind] : {std::pair{"file", Quarn::OVXMLSourceSpec::kFile},
                                                   std::pair{"url", Quarn::OVXMLSourceSpec::kHTTP},
                                                   std::pair{"calc", Quarn::OVXMLSourceSpec::kCalculation}})
                    if (l.HasAttribute(prefix + suffix)) {
                        found = int16_t(kind);
                        ++count;
                    }
                return found;
            };
            int xmlCount = 0, xslCount = 0;
            const int16_t xmlKind = kindOf("xml", xmlCount);
            const int16_t xslKind = kindOf("xsl", xslCount);
            // The document is needed exactly once, the style sheet may be left out, and an ODBC
            // source may not be mixed in.
            if (xmlCount != 1 || xslCount > 1 || l.HasAttribute("odbc"))
                return p.Report(l.origin, "the step \"" + l.words[0] +
                                              "\" takes one of xmlfile=, xmlurl= and xmlcalc=, at most one of "
                                              "xslfile=, xslurl= and xslcalc=, and no odbc=");
            // Gives the address or the calculation and an empty text for files or for no source.
            // File lists go elsewhere: those of the document into the step's paths, those of the
            // style sheet into calculation 3.
            const auto text = [&l](const std::string& prefix, int16_t kind) {
                if (kind == Quarn::OVXMLSourceSpec::kHTTP) return l.Attribute(prefix + "url");
                if (kind == Quarn::OVXMLSourceSpec::kCalculation) return l.Attribute(prefix + "calc");
                return std::string();
            };
            // Calculations 1, 2 and 3 are added whether or not they hold text, so their numbers
            // keep their meaning: document, style sheet, style sheet files.
            step.calcs.push_back({1, text("xml", xmlKind)});
            step.calcs.push_back({2, text("xsl", xslKind)});
            std::string xslFiles = xslKind == Quarn::OVXMLSourceSpec::kFile ? l.Attribute("xslfile") : std::string();
            std::ranges::replace(xslFiles, ';', '\r');
            step.calcs.push_back({3, xslFiles});
            if (xmlKind == Quarn::OVXMLSourceSpec::kFile) {
                step.paths = l.Attribute("xmlfile");
                std::ranges::replace(step.paths, ';', '\r');
            }
            // The assignment replaces the whole set of values. Single values such as the window
            // style are written later in this function, so they are not lost by it.
            step.values = {{Quarn::XMLStepSource::kSourceValue, Quarn::XMLStepSource::kXMLSource},
                           {Quarn::XMLStepSource::kXMLKindValue, xmlKind},
                           {Quarn::XMLStepSource::kXSLKindValue, xslKind}};
            step.flags |= Quarn::ScriptStep::kOwnOptions;
        }
        if (fileSource) {
            // The file, its first row and the map the step keeps: the map's
            // fields are of the script's table occurrence, which it imports into.
            if (!l.HasAttribute("map") || l.HasAttribute("odbc"))
                return p.Report(l.origin, "the step \"" + l.words[0] + "\" with file= needs map= and takes no odbc=");
            step.paths = l.Attribute("file");
            std::ranges::replace(step.paths, ';', '\r');
            const std::vector<std::string> map = split(l.Attribute("map"), ';');
            // The first column's field goes into step.field and the others into moreFields, in the
            // order of the columns. For map=Name;City;Zip that is Name, then City and Zip. Check
            // looks up both, so a misspelt column field is reported at the step's line.
            step.field = map[0];
            step.moreFields.assign(map.begin() + 1, map.end());
            constexpr uint16_t kFirstRowNamesValue = 3;
            step.values = {{kFirstRowNamesValue, hasFlag("names") ? 1 : 0},
                           {Quarn::ImportStepProfile::kActionValue, Quarn::OVImportOptions::kAddRecords},
                           {Quarn::ImportStepProfile::kFlagsValue, 1}};
            step.flags |= Quarn::ScriptStep::kOwnOptions;
        }
        if (odbcSource) {
            // The ODBC source the step keeps with its own options.
            if (!l.HasAttribute("odbc") || l.HasAttribute("query") == l.HasAttribute("querycalc"))
                return p.Report(l.origin, "the step \"" + l.words[0] +
                                              "\" needs odbc= and one of query= and querycalc=");
            step.variable = l.Attribute("odbc");
            const bool calculated = l.HasAttribute("querycalc");
            // Calculation 1 holds either plain SQL text or a calculation that makes it; the query
            // kind among the values tells which. Calculation 2 is the user name and is added empty
            // when no user= is written.
            step.calcs.push_back({1, l.Attribute(calculated ? "querycalc" : "query")});
            step.calcs.push_back({2, l.HasAttribute("user") ? l.Attribute("user") : std::string()});
            step.values = {{Quarn::ODBCStepSource::kSourceValue, 1},
                           {Quarn::ODBCStepSource::kQueryKindValue, calculated ? 1 : 0}};
            step.flags |= Quarn::ScriptStep::kOwnOptions;
        }
        // The numbers give the calculation its role in the dialog: 1 is the message, 5 the first
        // button and 6 the second.
        if (l.HasAttribute("message")) step.calcs.push_back({1, l.Attribute("message")});
        if (l.HasAttribute("button")) step.calcs.push_back({5, l.Attribute("button")});
        if (l.HasAttribute("second")) step.calcs.push_back({6, l.Attribute("second")});
        // Values 0 to 2 say for the three possible fields whether the typed text is hidden. With
        // input=User;Code and password=Code, value 0 becomes 0 and value 1 becomes 1. The names
        // must be written alike in both keys, as they are compared exactly.
        if (l.HasAttribute("input")) {
            const std::vector<std::string> inputs = split(l.Attribute("input"), ';');
            if (inputs.size() > 3) return p.Report(l.origin, "input= names at most three fields");
            step.field = inputs[0];
            step.moreFields.assign(inputs.begin() + 1, inputs.end());
            const std::vector<std::string> hidden =
                l.HasAttribute("password") ? split(l.Attribute("password"), ';') : std::vector<std::string>{};
            for (size_t i = 0; i < inputs.size(); ++i)
                step.values[uint16_t(i)] = std::ranges::find(hidden, inputs[i]) != hidden.end() ? 1 : 0;
        }
        if (l.HasAttribute("commit")) {
            for (const std::string& button : split(l.Attribute("commit"), ';')) {
                if (button != "1" && button != "2" && button != "3")
                    return p.Report(l.origin, "commit= names buttons 1, 2 or 3");
                // Follows the three hidden marks: button 1 sets value 3, button 2 value 4 and
                // button 3 value 5. The character test above keeps the index within these.
                step.values[uint16_t(3 + (button[0] - '1'))] = 1;
            }
        }
        if (l.HasAttribute("name")) step.variable = l.Attribute("name");
        if (l.HasAttribute("field")) step.field = l.Attribute("field");
        if (kind->id == kSaveAsExcel) {
            // The step keeps its own options (worksheet, header row) and names its file.
            constexpr uint32_t kNamesFile = 32;
            constexpr uint32_t kOwnOptions = Quarn::ScriptStep::kOwnOptions;
            // Naming a file and keeping own options are two separate flags. A step with file=
            // alone sets just the first; the second follows from a worksheet name or from
            // nofieldnames, whose effect is kept in value 0.
            if (l.HasAttribute("file")) {
                step.paths = l.Attribute("file");
                std::ranges::replace(step.paths, ';', '\r');
                step.flags |= kNamesFile;
            }
            if (l.HasAttribute("calc") || hasFlag("nofieldnames")) step.flags |= kOwnOptions;
            if (hasFlag("nofieldnames")) step.values[0] = 1;
        }
        if (l.HasAttribute("style")) {
            const std::optional<int32_t> style = Lookup(kWindowStyles, l.Attribute("style"));
            if (!style) return p.Report(l.origin, "style= is " + Choices(kWindowStyles));
            step.values[Quarn::ScriptStep::kWindowStyleValue] = *style;
        }
        if (l.HasAttribute("print")) {
            const auto what = std::ranges::find(kPrintChoices, l.Attribute("print"));
            if (what == kPrintChoices.end())
                return p.Report(l.origin, "print= is browsed, current or blank");
            // Browsed, current and blank become 1, 2 and 3. A Print step without print= keeps its
            // printType untouched and does not claim options of its own.
            step.printType = static_cast<int16_t>(what - kPrintChoices.begin() + 1);
            step.flags |= Quarn::ScriptStep::kOwnOptions;
        }
        if (l.HasAttribute("find")) {
            for (const std::string& part : split(l.Attribute("find"), ';')) {
                // The first colon divides, so a criterion may contain more of them: "Start:10:30"
                // searches Start for "10:30". A semicolon cannot be part of a criterion, because
                // the list has been split at it before.
                const size_t colon = part.find(':');
                if (colon == std::string::npos || colon == 0 || colon + 1 == part.size())
                    return p.Report(l.origin, "find= takes \"<field>:<criterion>\" entries separated by ;");
                step.criteria.push_back({part.substr(0, colon), part.substr(colon + 1)});
            }
        }
        if (l.HasAttribute("sort")) {
            for (const std::string& part : split(l.Attribute("sort"), ';')) {
                const size_t colon = part.find(':');
                // No colon means ascending order. In that case substr up to npos below takes the
                // whole part as the field's name, so sort=City;Total:descending gives City upwards
                // and Total downwards.
                const std::string order = colon == std::string::npos ? "" : part.substr(colon + 1);
                if (part.empty() || colon == 0 || (order != "" && order != "descending"))
                    return p.Report(l.origin, "sort= takes \"<field>[:descending]\" entries separated by ;");
                step.sortLevels.push_back({part.substr(0, colon), order == "descending"});
            }
        }
        if ((kind->id == Quarn::ScriptStepID::kSetField || kind->id == Quarn::ScriptStepID::kGoToField) &&
            step.field.empty())
            return p.Report(l.origin, "the step \"" + l.words[0] + "\" needs field=");
        // The empty variable is tested too, because name="" passes the line's checks and would
        // leave the value without a variable to go to.
        if (kind->id == 141 && (step.variable.empty() || step.calcs.empty()))
            return p.Report(l.origin, "the step \"Set Variable\" needs name= and calc=");
        p.mSolution.scripts.back().steps.push_back(std::move(step));
    }
    static void OnLayout(Parser& p, const ParsedLine& l) {
        const auto view = Lookup(kLayoutViews, l.Attribute("view"));
        // Unlike most handlers this one goes on after a problem. The layout is added with stand-by
        // values so that its block opens and its lines are read on their own merits. As a problem
        // is recorded, Check does not run on those values.
        if (!view) {
            p.Report(l.origin,
                     "unknown view \"" + l.Attribute("view") + "\" (use " + Choices(kLayoutViews) + ")");
        }
        const auto width = ParseInt(l.Attribute("width"));
        if (!width || *width <= 0 || *width > kMaxCoordinate)
            p.Report(l.origin, "width= needs a whole number from 1 to 32767");
        p.PlaceMember(l, kLayoutOrder);
        p.mSolution.layouts.push_back({l.origin,
                                       l.words[0],
                                       l.Attribute("occurrence"),
                                       LayoutDef::View(view.value_or(0)),
                                       width.value_or(1),
                                       {},
                                       {},
                                       {},
                                       {},
                                       l.HasFlag("ruler")});
        p.mBlock = Block::kLayout;
    }
    static void OnTheme(Parser& p, const ParsedLine& l) {
        p.mSolution.themes.push_back({l.origin, l.words[0], {}});
        p.mBlock = Block::kTheme;
    }
    static void OnStyle(Parser& p, const ParsedLine& l) {
        // The first word is the kind, the second the property, and up to five more are the
        // property's values. The line allows seven words in all.
        ThemeStyleLine style{l.words[0], l.words[1], {l.words.begin() + 2, l.words.end()}};
        // The style is applied to a theme that is then thrown away, purely to learn whether it is
        // valid. What is kept is the written line.
        Quarn::ThemeDef scratch;
        if (const auto problem = ApplyThemeStyle(style, scratch)) return p.Report(l.origin, *problem);
        p.mSolution.themes.back().styles.push_back(std::move(style));
    }
    static void OnLayoutTheme(Parser& p, const ParsedLine& l) {
        LayoutDef& layout = p.mSolution.layouts.back();
        // The same keyword at the left margin defines a theme; inside a layout it picks one. The
        // line is remembered separately in themeOrigin, so that Check can point at it when no such
        // theme exists.
        if (!layout.theme.empty()) return p.Report(l.origin, "the layout has a theme already");
        layout.theme = l.words[0];
        layout.themeOrigin = l.origin;
    }
    static void OnPart(Parser& p, const ParsedLine& l) {
        const auto type = Lookup(kPartTypes, l.words[0]);
        if (!type)
            return p.Report(l.origin,
                            "unknown part \"" + l.words[0] + "\" (use " + Choices(kPartTypes) + ")");
        const auto height = ParseInt(l.Attribute("height"));
        if (!height || *height <= 0 || *height > kMaxCoordinate)
            return p.Report(l.origin, "height= needs a whole number from 1 to 32767");
        PartDef part;
        part.origin = l.origin;
        part.type = *type;
        part.height = *height;
        part.alternate = l.HasFlag("alternate");
        part.currentRow = l.HasFlag("currentrow");
        // Type 4 is the body, 5 below is the subsummary, as numbered in kPartTypes.
        if ((part.alternate || part.currentRow) && *type != 4)
            return p.Report(l.origin, "only the body takes alternate and currentrow");
        if (l.HasAttribute("by")) part.breakField = l.Attribute("by");
        // The left side says that this is a subsummary, the right side that it has a field. They
        // must agree, so a header with by= is refused as well as a subsummary without it. An empty
        // by="" counts as not given.
        if ((*type == 5) != !part.breakField.empty())
            return p.Report(l.origin, "a subsummary, and only a subsummary, names its field with by=");
        p.mSolution.layouts.back().parts.push_back(part);
    }
    static void OnLayoutField(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kField;
        object.field = l.words[0];
        object.tabMoves = l.HasFlag("tabmoves");
        object.enterMoves = l.HasFlag("entermoves");
        object.across = l.HasFlag("across");
        if (l.HasAttribute("placeholder")) object.placeholder = l.Attribute("placeholder");
        if (l.HasAttribute("display")) {
            // The names are listed here in the order of their numbers. A field without display=
            // keeps the default of ObjectDef.
            static const std::pair<std::string_view, int32_t> kDisplays[] = {
                {"dropdown", 1}, {"popup", 2}, {"checkbox", 3}, {"radio", 4}, {"calendar", 5}};
            const std::string& name = l.Attribute("display");
            const auto found = std::find_if(std::begin(kDisplays), std::end(kDisplays),
                                            [&](const auto& entry) { return entry.first == name; });
            if (found == std::end(kDisplays))
                return p.Report(l.origin, "unknown display \"" + name + "\" (use dropdown, calendar, popup, "
                                                                        "checkbox or radio)");
            object.display = found->second;
        }
        if (l.HasAttribute("valuelist")) object.valueList = l.Attribute("valuelist");
        object.otherValue = l.HasFlag("othervalue");
        object.editValues = l.HasFlag("editvalues");
        object.autoComplete = l.HasFlag("autocomplete");
        // A container shown as a page of its own: the external object's interactive bit.
        if (l.HasFlag("interactive")) object.webFlags |= 0x1;
        // These three words change how a list of values behaves, so they have no meaning for a
        // field without one. That the list exists is checked later in Check.
        if ((object.otherValue || object.editValues || object.autoComplete) && object.valueList.empty())
            return p.Report(l.origin, "othervalue, editvalues and autocomplete need a valuelist=");
        const auto repetitions = p.Repetitions(l);
        if (!repetitions) return;
        object.repetitions = *repetitions;
        // Box, group, text look, tooltip, triggers and anchors are common to the placed objects
        // and are read there. The object is moved, so nothing may use it afterwards.
        p.AddObject(l, std::move(object));
    }
    static void OnText(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kText;
        object.text = l.words[0];
        p.AddObject(l, std::move(object));
    }
    static void OnGroup(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kGroup;
        object.text = l.words[0];
        // A group is found by its name when members refer to it with group=, and the first match
        // wins, so a second group of the name could not be reached.
        for (const ObjectDef& other : p.mSolution.layouts.back().objects)
            if (other.kind == ObjectDef::Kind::kGroup && other.text == object.text)
                return p.Report(l.origin, "the layout has a group \"" + object.text + "\" already");
        // A group with a script acts as one button that performs it.
        if (l.HasAttribute("script")) object.script = l.Attribute("script");
        p.AddObject(l, std::move(object));
    }
    /// Whether the layout has a group, portal, tab control or panel of the name.
    static bool HasContainerNamed(Parser& p, const std::string& name) {
        // Compares exactly, as the lookups of these names in a layout do. It covers the object
        // kinds that tabs and panels must not share a name with.
        return std::ranges::any_of(p.mSolution.layouts.back().objects, [&](const ObjectDef& other) {
            return (other.kind == ObjectDef::Kind::kGroup || other.kind == ObjectDef::Kind::kPortal ||
                    other.kind == ObjectDef::Kind::kTabs || other.kind == ObjectDef::Kind::kPanel) &&
                   other.text == name;
        });
    }
    static void OnTabs(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kTabs;
        object.text = l.words[0];
        if (HasContainerNamed(p, object.text))
            return p.Report(l.origin, "the layout has a group, portal, tab control or panel \"" + object.text +
                                          "\" already");
        p.AddObject(l, std::move(object));
    }
    static void OnPanel(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kPanel;
        object.text = l.words[0];
        object.group = l.Attribute("tabs");
        object.origin = l.origin;
        auto& objects = p.mSolution.layouts.back().objects;
        // Searches the objects read so far, so the tab control has to be written above its panels.
        const auto tabs = std::ranges::find_if(objects, [&](const ObjectDef& o) {
            return o.kind == ObjectDef::Kind::kTabs && o.text == object.group;
        });
        if (tabs == objects.end()) return p.Report(l.origin, "no tab control \"" + object.group + "\" above in the layout");
        if (HasContainerNamed(p, object.text))
            return p.Report(l.origin, "the layout has a group, portal, tab control or panel \"" + object.text +
                                          "\" already");
        // A panel fills its control; the objects on it name it with group=.
        object.left = tabs->left;
        // A panel line has no at= or size= and does not go through AddObject; origin, box and
        // anchors are therefore filled in by hand. They must be copied before the push_back, which
        // may move the vector's contents and leave the iterator pointing nowhere.
        object.top = tabs->top;
        object.width = tabs->width;
        object.height = tabs->height;
        object.anchors = tabs->anchors;
        objects.push_back(std::move(object));
    }
    static bool IsNamedContainer(ObjectDef::Kind kind) {
        using K = ObjectDef::Kind;
        // The kinds whose text is a name that other lines can refer to. HasObjectNamed adds
        // popover buttons to them, because a popover names its button in the same way.
        return kind == K::kGroup || kind == K::kPortal || kind == K::kTabs || kind == K::kPanel ||
               kind == K::kButtonBar || kind == K::kPopover || kind == K::kSlides || kind == K::kSlide;
    }
    static bool HasObjectNamed(Parser& p, const std::string& name) {
        return std::ranges::any_of(p.mSolution.layouts.back().objects, [&](const ObjectDef& other) {
            return (IsNamedContainer(other.kind) || other.kind == ObjectDef::Kind::kPopoverButton) &&
                   other.text == name;
        });
    }
    /// The object above of the kind and name; none after reporting it missing.
    static const ObjectDef* FindAbove(Parser& p, const ParsedLine& l, ObjectDef::Kind kind, const std::string& name,
                                      const char* what) {
        // The result points into the layout's object vector and stays valid only until the next
        // object is added. Callers copy what they need before they push. On null the problem has
        // been reported, so they just return.
        const auto& objects = p.mSolution.layouts.back().objects;
        const auto found =
            std::ranges::find_if(objects, [&](const ObjectDef& o) { return o.kind == kind && o.text == name; });
        if (found != objects.end()) return &*found;
        p.Report(l.origin, std::string("no ") + what + " \"" + name + "\" above in the layout");
        return nullptr;
    }
    static void OnButtonBar(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kButtonBar;
        object.text = l.words[0];
        if (HasObjectNamed(p, object.text))
            return p.Report(l.origin, "the layout has an object named \"" + object.text + "\" already");
        p.AddObject(l, std::move(object));
    }
    static void OnSegment(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.text = l.words[0];
        object.group = l.Attribute("bar");
        // A segment that opens a popover is stored as a popover button, which is what lets a
        // popover line find it by button=. Its bar is still known from the group.
        const bool popover = l.HasFlag("popover");
        object.kind = popover ? ObjectDef::Kind::kPopoverButton : ObjectDef::Kind::kSegment;
        if (l.HasAttribute("script")) object.script = l.Attribute("script");
        // Equal truth values mean both or neither of popover and a script, and a segment needs
        // exactly one of them.
        if (popover == !object.script.empty())
            return p.Report(l.origin, "a segment either performs script= or opens a popover");
        // Labels of ordinary segments may repeat, as no other line refers to them. One that opens
        // a popover is looked up by its label and so must be unique.
        if (popover && HasObjectNamed(p, object.text))
            return p.Report(l.origin, "the layout has an object named \"" + object.text + "\" already");
        const ObjectDef* bar = FindAbove(p, l, ObjectDef::Kind::kButtonBar, object.group, "button bar");
        if (!bar) return;
        // A segment's box is its bar's: the bar divides it among its segments.
        object.origin = l.origin;
        object.left = bar->left;
        object.top = bar->top;
        object.width = bar->width;
        object.height = bar->height;
        object.anchors = bar->anchors;
        p.mSolution.layouts.back().objects.push_back(std::move(object));
    }
    static void OnPopoverButton(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kPopoverButton;
        object.text = l.words[0];
        if (HasObjectNamed(p, object.text))
            return p.Report(l.origin, "the layout has an object named \"" + object.text + "\" already");
        p.AddObject(l, std::move(object));
    }
    static void OnPopover(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kPopover;
        object.text = l.words[0];
        const std::string button = l.Attribute("button");
        if (HasObjectNamed(p, object.text))
            return p.Report(l.origin, "the layout has an object named \"" + object.text + "\" already");
        if (!FindAbove(p, l, ObjectDef::Kind::kPopoverButton, button, "popover button")) return;
        // A popover keeps its button's name in its group, so a second one with the same group
        // would compete for the same button.
        for (const ObjectDef& other : p.mSolution.layouts.back().objects)
            if (other.kind == ObjectDef::Kind::kPopover && other.group == button)
                return p.Report(l.origin, "the popover button \"" + button + "\" has a popover already");
        if (l.HasAttribute("edge")) {
            static const std::pair<std::string_view, int32_t> kEdges[] = {
                {"right", 0}, {"bottom", 1}, {"left", 2}, {"top", 3}};
            const auto found = std::ranges::find(kEdges, std::string_view(l.Attribute("edge")),
                                                 &std::pair<std::string_view, int32_t>::first);
            if (found == std::end(kEdges)) return p.Report(l.origin, "edge= takes right, bottom, left or top");
            object.edge = found->second;
        }
        object.noTitle = l.HasFlag("notitle");
        // AddObject reports problems without returning anything. Comparing the number of objects
        // before and after shows whether the popover was added; without that test the button's
        // name could be written into the object before it.
        const size_t count = p.mSolution.layouts.back().objects.size();
        p.AddObject(l, std::move(object));
        // The popover belongs to its button, beside which it opens rather than within.
        if (p.mSolution.layouts.back().objects.size() > count) p.mSolution.layouts.back().objects.back().group = button;
    }
    static void OnSlides(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kSlides;
        object.text = l.words[0];
        object.noDots = l.HasFlag("nodots");
        if (HasObjectNamed(p, object.text))
            return p.Report(l.origin, "the layout has an object named \"" + object.text + "\" already");
        p.AddObject(l, std::move(object));
    }
    static void OnSlide(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kSlide;
        object.text = l.words[0];
        object.group = l.Attribute("slides");
        object.origin = l.origin;
        // Like a panel, a slide is added directly and takes its box from the control above it. The
        // name has to be unique in the layout because objects on the slide refer to it with
        // group=.
        if (HasObjectNamed(p, object.text))
            return p.Report(l.origin, "the layout has an object named \"" + object.text + "\" already");
        const ObjectDef* control = FindAbove(p, l, ObjectDef::Kind::kSlides, object.group, "slide control");
        if (!control) return;
        // A slide fills its control; the objects on it name it with group=.
        object.left = control->left;
        object.top = control->top;
        object.width = control->width;
        object.height = control->height;
        object.anchors = control->anchors;
        p.mSolution.layouts.back().objects.push_back(std::move(object));
    }
    static void OnPortal(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kPortal;
        // The portal's text is the occurrence whose records it shows and at the same time the name
        // its fields use in group=. CheckLayout verifies that this occurrence is related to the
        // layout's own.
        object.text = l.words[0];
        for (const ObjectDef& other : p.mSolution.layouts.back().objects)
            if ((other.kind == ObjectDef::Kind::kGroup || other.kind == ObjectDef::Kind::kPortal ||
                 other.kind == ObjectDef::Kind::kTabs || other.kind == ObjectDef::Kind::kPanel) &&
                other.text == object.text)
                return p.Report(l.origin, "the layout has a group or portal \"" + object.text + "\" already");
        const auto rows = ParseInt(l.Attribute("rows"));
        if (!rows || *rows < 1 || *rows > 100) return p.Report(l.origin, "rows= needs a whole number from 1 to 100");
        object.rows = *rows;
        if (l.HasAttribute("first")) {
            const auto first = ParseInt(l.Attribute("first"));
            if (!first || *first < 1 || *first > 32767)
                return p.Report(l.origin, "first= needs a whole number from 1 to 32767");
            object.firstRow = *first;
        }
        object.scrolls = l.HasFlag("scroll");
        p.AddObject(l, std::move(object));
    }
    static void OnButton(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kButton;
        object.text = l.words[0];
        object.script = l.Attribute("script");
        // An icon stands on the left unless iconat= says otherwise, 4 being the number of left in
        // the table below. icon= has to be read first, because iconat= is refused when there is no
        // icon.
        if (l.HasAttribute("icon")) {
            object.icon = l.Attribute("icon");
            object.iconPosition = 4;
        }
        if (l.HasAttribute("iconat")) {
            static const std::pair<std::string_view, int32_t> kPlaces[] = {
                {"only", 1}, {"above", 2}, {"below", 3}, {"left", 4}, {"right", 5}};
            const std::string& place = l.Attribute("iconat");
            const auto found = std::find_if(std::begin(kPlaces), std::end(kPlaces),
                                            [&](const auto& entry) { return entry.first == place; });
            if (found == std::end(kPlaces))
                return p.Report(l.origin, "unknown icon place \"" + place + "\" (use left, right, above, below or only)");
            if (object.icon.empty()) return p.Report(l.origin, "iconat= needs icon=");
            object.iconPosition = found->second;
        }
        if (l.HasAttribute("glyph")) {
            const auto glyph = ParseInt(l.Attribute("glyph"));
            if (!glyph || *glyph < 1 || *glyph > 256)
                return p.Report(l.origin, "glyph= needs a whole number from 1 to 256");
            object.glyphSize = *glyph;
        }
        p.AddObject(l, std::move(object));
    }
    static void OnShape(Parser& p, const ParsedLine& l) {
        static const std::pair<std::string_view, int32_t> kShapes[] = {
            {"line", 4}, {"rectangle", 5}, {"roundrect", 6}, {"oval", 7}};
        const auto found = std::find_if(std::begin(kShapes), std::end(kShapes),
                                        [&](const auto& entry) { return entry.first == l.words[0]; });
        if (found == std::end(kShapes))
            return p.Report(l.origin, "unknown shape \"" + l.words[0] + "\" (use line, rectangle, roundrect or oval)");
        ObjectDef object;
        object.kind = ObjectDef::Kind::kShape;
        object.shapeType = found->second;
        object.rising = l.HasFlag("rising");
        // Type 4 is the line. The other shapes have no slope that could rise, and for the same
        // reason of form a line has no area to fill further down.
        if (object.rising && object.shapeType != 4) return p.Report(l.origin, "only a line takes rising");
        if (l.HasAttribute("gradient")) {
            // gradient=<angle>,<colour>,<colour>: the shape's own fill.
            const std::string value = l.Attribute("gradient");
            // Splits the value at its commas. "90,#FF0000,#0000FF" gives three parts: the angle
            // 90, then the colour at position 0 and the colour at position 1 of the gradient.
            std::vector<std::string> parts;
            for (size_t start = 0;;) {
                const size_t comma = value.find(',', start);
                parts.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            // The count is tested before a part is read, so too few or too many parts give empty
            // results and end in the one message below.
            const auto angle = parts.size() == 3 ? ParseInt(parts[0]) : std::nullopt;
            const auto from = parts.size() == 3 ? ParseColour(parts[1]) : std::nullopt;
            const auto to = parts.size() == 3 ? ParseColour(parts[2]) : std::nullopt;
            if (!angle || !from || !to || *angle < 0 || *angle >= 360)
                return p.Report(l.origin, "write gradient=<angle 0 to 359>,#RRGGBB,#RRGGBB");
            if (object.shapeType == 4) return p.Report(l.origin, "a line has no fill to take a gradient");
            object.fillGradient = Quarn::OVStyle::Gradient::Linear(*angle, {{*from, 0}, {*to, 1}});
        }
        p.AddObject(l, std::move(object));
    }
    static void OnGraphic(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kGraphic;
        object.text = l.words[0];
        if (!IsImageName(object.text))
            return p.Report(l.origin, "\"" + object.text +
                                          "\" is no picture of the images folder (a bare name ending .png, .jpg, "
                                          ".jpeg or .gif)");
        p.AddObject(l, std::move(object));
    }
    static void OnChart(Parser& p, const ParsedLine& l) {
        static const std::pair<std::string_view, int32_t> kKinds[] = {{"bar", 1}, {"line", 2}, {"pie", 3}};
        const std::string kind = l.Attribute("type");
        const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                        [&](const auto& entry) { return entry.first == kind; });
        if (found == std::end(kKinds))
            return p.Report(l.origin, "unknown chart type \"" + kind + "\" (use bar, line or pie)");
        ObjectDef object;
        object.kind = ObjectDef::Kind::kChart;
        object.text = l.words[0];
        object.chartKind = found->second;
        object.chartCategory = l.Attribute("category");
        if (l.HasAttribute("value")) object.chartValue = l.Attribute("value");
        if (l.HasAttribute("tooltip")) object.tooltip = l.Attribute("tooltip");
        p.AddObject(l, std::move(object));
    }
    static void OnWebViewer(Parser& p, const ParsedLine& l) {
        ObjectDef object;
        object.kind = ObjectDef::Kind::kWebViewer;
        object.text = l.words[0];
        object.webAddress = l.Attribute("address");
        // The flags' values are the external object's: interactive 1, progress 4, status 8.
        if (l.HasFlag("interactive")) object.webFlags |= 0x1;
        if (l.HasFlag("progress")) object.webFlags |= 0x4;
        if (l.HasFlag("status")) object.webFlags |= 0x8;
        if (l.HasAttribute("tooltip")) object.tooltip = l.Attribute("tooltip");
        p.AddObject(l, std::move(object));
    }
    static void OnPage(Parser& p, const ParsedLine& l) {
        // The page applies to the whole solution, so a second line is a problem even when it says
        // the same. The flag is needed because landscape being false does not tell whether a page
        // line was read.
        if (p.mSolution.pageGiven) return p.Report(l.origin, "the page is given already");
        if (l.words[0] != "portrait" && l.words[0] != "landscape")
            return p.Report(l.origin, "a page is portrait or landscape");
        p.mSolution.pageGiven = true;
        p.mSolution.landscape = l.words[0] == "landscape";
    }
    static void OnRecords(Parser& p, const ParsedLine& l) {
        const std::string& file = l.Attribute("file");
        // The records file lies beside the description: a bare name keeps a
        // description from reading anything else on this machine.
        if (file.find_first_of("/\\") != std::string::npos || file.starts_with("."))
            return p.Report(l.origin, "file= takes a file name beside the description, without folders");
        p.mSolution.records.push_back({l.origin, l.words[0], file});
    }

private:
    // repetitions=, 1 when not given; none after reporting a bad count.
    std::optional<int32_t> Repetitions(const ParsedLine& l) {
        // A missing key is not a problem and means one repetition. An empty result therefore
        // stands for a bad count alone, which has been reported by then.
        if (!l.HasAttribute("repetitions")) return 1;
        const auto count = ParseInt(l.Attribute("repetitions"));
        if (count && *count >= 1 && *count <= kMaxRepetitions) return count;
        Report(l.origin, "repetitions= needs a whole number from 1 to " + std::to_string(kMaxRepetitions));
        return std::nullopt;
    }

    void Report(const Origin& at, const std::string& problem) {
        // Builds messages such as "shop.txt:12: an empty name". The line number is kept beside the
        // text as the sort key for TakeProblems.
        mFound.emplace_back(at.line, at.file + ":" + std::to_string(at.line) + ": " + problem);
    }

    void AddObject(const ParsedLine& l, ObjectDef object) {
        // The common end of the handlers of placed objects. The object arrives by value and is
        // added on the last line, so a problem on the way leaves the layout unchanged. The line
        // kinds that come here must require both at and size, since they are read without asking.
        object.origin = l.origin;
        const auto at = ParsePair(l.Attribute("at"));
        const auto size = ParsePair(l.Attribute("size"));
        if (!at) return Report(l.origin, "at= needs \"left,top\", whole numbers from 0 to 32767");
        // A position may be 0 but a size may not, so zero is refused here in addition to the range
        // that ParsePair has tested.
        if (!size || size->first == 0 || size->second == 0)
            return Report(l.origin, "size= needs \"width,height\", whole numbers from 1 to 32767");
        object.left = at->first;
        object.top = at->second;
        object.width = size->first;
        object.height = size->second;
        if (l.HasAttribute("slide")) {
            // up, left or both, separated by a comma.
            const std::string& sides = l.Attribute("slide");
            uint32_t options = 0;
            // The condition includes the text's own length so that a trailing comma yields one
            // more, empty side, which is refused. For "up,left" the loop reads 0 to 2 and 3 to 7,
            // then start is 8 and it ends with 0x10 | 0x20 = 0x30.
            for (size_t start = 0; start <= sides.size();) {
                const size_t end = std::min(sides.find(',', start), sides.size());
                const std::string side = sides.substr(start, end - start);
                if (side == "up")
                    options |= 0x10;
                else if (side == "left")
                    options |= 0x20;
                else
                    return Report(l.origin, "slide= takes up, left or up,left");
                start = end + 1;
            }
            object.printOptions |= options;
        }
        if (l.HasFlag("noprint")) object.printOptions |= 0x200;
        if (l.HasAttribute("group")) {
            // Members follow their group and lie within its box.
            object.group = l.Attribute("group");
            const auto& objects = mSolution.layouts.back().objects;
            // Tab controls, slide controls and button bars are left out on purpose of the search:
            // objects lie on a panel or a slide, not on the control around it.
            const auto group = std::ranges::find_if(objects, [&](const ObjectDef& o) {
                return (o.kind == ObjectDef::Kind::kGroup || o.kind == ObjectDef::Kind::kPortal ||
                        o.kind == ObjectDef::Kind::kPanel || o.kind == ObjectDef::Kind::kPopover ||
                        o.kind == ObjectDef::Kind::kSlide) &&
                       o.text == object.group;
            });
            if (group == objects.end())
                return Report(l.origin, "no group \"" + object.group + "\" above in the layout");
            // Coordinates count from the layout's corner, not from the group's. Touching edges are
            // allowed: in a group at 10,10 of size 100,50 an object at 60,20 of size 50,40 ends at
            // 110 and 60, exactly where the group does. The sums of two 16-bit coordinates fit
            // easily into 32 bits.
            if (object.left < group->left || object.top < group->top ||
                object.left + object.width > group->left + group->width ||
                object.top + object.height > group->top + group->height)
                return Report(l.origin, "the object does not lie within its group \"" + object.group + "\"");
        }
        // The object's own look of its text, over its theme's.
        for (const char* flag : {"bold", "italic", "underline", "strike"})
            if (l.HasFlag(flag)) object.textStyle.push_back({flag, {}});
        // These three carry a value, while the flags above are stored with an empty list of
        // values. Both go into the same list, which is tried out in order below.
        for (const char* attribute : {"font", "color", "align"})
            if (l.HasAttribute(attribute)) object.textStyle.push_back({attribute, {l.Attribute(attribute)}});
        // As with theme lines, the look is applied to a style that is discarded, so that a bad
        // size or colour is reported now and at its line.
        Quarn::OVStyle scratch;
        for (const auto& [property, values] : object.textStyle)
            if (const auto problem = ApplyTextStyle(property, values, scratch, Quarn::OVStyle::kNormal))
                return Report(l.origin, *problem);
        // Sets the object up further and has already reported when it returns false.
        if (!ReadBadgedSettings(l, object)) return;
        if (l.HasAttribute("anchors")) {
            const auto anchors = Anchors(l.Attribute("anchors"));
            if (!anchors)
                return Report(l.origin, "anchors= takes sides from " + Choices(kAnchorSides) + ", separated by commas");
            object.anchors = *anchors;
        }
        mSolution.layouts.back().objects.push_back(std::move(object));
    }

    // quickfind, tooltip=, triggers= and format= of fields and texts; false after
    // reporting a bad one.
    bool ReadBadgedSettings(const ParsedLine& l, ObjectDef& object) {
        object.quickFind = l.HasFlag("quickfind");
        if (l.HasAttribute("tooltip")) object.tooltip = l.Attribute("tooltip");
        if (l.HasAttribute("triggers")) {
            // "<event>:<script>;<event>:<script>", events 1 to 7.
            for (std::string_view rest = l.Attribute("triggers"); !rest.empty();) {
                // An entry ends at the semicolon or at the end of the text, and rest is shortened
                // before the entry is examined. "1:Open;3:Close" gives event 1 with Open and event
                // 3 with Close.
                const size_t end = std::min(rest.find(';'), rest.size());
                const std::string_view entry = rest.substr(0, end);
                rest.remove_prefix(std::min(end + 1, rest.size()));
                const size_t colon = entry.find(':');
                // The number is read before it is known that there is a colon; without one substr
                // takes the whole entry, and the colon test refuses it. Since the first colon
                // divides, a script's name may contain another.
                const auto event = ParseInt(entry.substr(0, colon));
                if (colon == std::string_view::npos || !event || *event < 1 || *event > 7 ||
                    colon + 1 == entry.size()) {
                    Report(l.origin, "triggers= takes \"<event 1-7>:<script>\" entries separated by ;");
                    return false;
                }
                object.triggers.emplace_back(*event, std::string(entry.substr(colon + 1)));
            }
        }
        if (l.HasAttribute("format")) {
            // "<test>:<value>:<colour>".
            static constexpr std::pair<std::string_view, uint8_t> kTests[] = {
                {"equals", 1}, {"notequals", 2}, {"less", 3}, {"greater", 4}, {"contains", 5}, {"empty", 6}};
            const std::string& text = l.Attribute("format");
            // The test ends at the first colon and the colour starts after the last, so the value
            // between may hold colons: "equals:10:30:#FF0000" compares with "10:30". For the test
            // empty the value can be left out, as in "empty::#FF0000".
            const size_t first = text.find(':'), last = text.rfind(':');
            const auto test = std::ranges::find(kTests, std::string_view(text).substr(0, first),
                                                &std::pair<std::string_view, uint8_t>::first);
            // Equal positions mean one colon or none, that is, no room for a value and a colour.
            // The colour stays empty then and the line is refused below.
            const auto colour =
                first == last ? std::nullopt : ParseColour(std::string_view(text).substr(last + 1));
            if (test == std::end(kTests) || !colour) {
                Report(l.origin, "format= takes \"<test>:<value>:<#colour>\", tests equals notequals less "
                                 "greater contains empty");
                return false;
            }
            object.formats.push_back({test->second, text.substr(first + 1, last - first - 1), *colour});
        }
        return true;
    }

    // "right,top": the sides named, each once at most; none for an unknown side.
    static std::optional<uint32_t> Anchors(std::string_view text) {
        uint32_t sides = 0;
        while (true) {
            const size_t comma = text.find(',');
            const auto side = Lookup(kAnchorSides, text.substr(0, comma));
            // The bits collected so far show a side given twice. "right,right" is refused at its
            // second word, and a trailing comma leaves an empty word that no side matches.
            if (!side || (sides & uint32_t(*side)) != 0) return std::nullopt;
            sides |= uint32_t(*side);
            if (comma == std::string_view::npos) return sides;
            text.remove_prefix(comma + 1);
        }
    }

    // A template through its auto parameter, defined below in this source; it works on any vector
    // whose elements have a name and an origin.
    void CheckNames(const auto& items, std::string_view what);
    void CheckLayout(const LayoutDef& layout);
    void CheckMenus();
    void CheckScriptBlocks(const ScriptDef& script);

    const std::string& mFile;
    // Problems as line number and finished message. TakeProblems sorts by the number, so entries
    // may be added in any order.
    std::vector<std::pair<int, std::string>> mFound;
    Solution mSolution;
    // The block that indented lines belong to. ParseLine resets it at a line on the left margin,
    // and the handler of a line that opens a block sets it.
    Block mBlock{Block::kNone};
    // A folder whose "end folder" has not been read. It keeps what its begin marker needs, since
    // that marker is written later, when the first member settles the kind.
    struct OpenFolder {
        Origin origin;
        std::string name;
        bool collapsed{false};
        int kind{kNoKind};
    };
    // Works as a stack with the innermost folder at the back, which is the one that "end folder"
    // closes.
    std::vector<OpenFolder> mFolders;
    int mLastKind{kNoKind};
};

// Keyword and block together identify a row, so "field" and "theme" can each appear twice with
// different handlers. A new key or flag must be listed here to get past ParseLine, and for steps
// in kStepKinds as well. The table follows the class because it takes the addresses of its
// handlers.
constexpr auto kLineKinds = std::to_array<LineKind>({
    {"table", "table <name>", Block::kNone, 1, 1, "", "", &Parser::OnTable},
    {"field",
     "field <name> <type> [repetitions=<count>] [lookup=<occurrence>::<field> "
     "[nomatch=keep|lower|higher|constant] [constant=<text>] [skipempty]]",
     Block::kTable, 2, 2, "", "skipempty", &Parser::OnTableField, "repetitions lookup nomatch constant"},
    {"calculation", "calculation <name> <result type> formula=<formula> [occurrence=<occurrence>] [unstored]",
     Block::kTable, 2, 2, "formula", "unstored", &Parser::OnCalculation, "occurrence"},
    {"summary", "summary <name> total|average|count|minimum|maximum|deviation|fraction|list of=<field> [running]",
     Block::kTable, 2, 2, "of", "running", &Parser::OnSummary},
    {"function", "function <name> formula=<formula> [parameters=<name>;<name>...]", Block::kNone, 1, 1,
     "formula", "", &Parser::OnFunction, "parameters"},
    {"occurrence", "occurrence <name> table=<table>", Block::kNone, 1, 1, "table", "", &Parser::OnOccurrence},
    {"relationship", "relationship <occurrence> <field> <occurrence> <field> [create]", Block::kNone, 4, 4, "",
     "create", &Parser::OnRelationship},
    {"valuelist", "valuelist <name> [field=<field>]", Block::kNone, 1, 1, "", "", &Parser::OnValueList, "field"},
    {"value", "value <text>", Block::kValueList, 1, 1, "", "", &Parser::OnValue},
    {"account",
     "account <name> access=full|dataentry [autologin] [hash=pbkdf2-sha256:<rounds>:<salt>:<hash>] "
     "[noaccess=<layout>;<layout>...]",
     Block::kNone, 1, 1, "access", "autologin", &Parser::OnAccount, "hash noaccess"},
    {"find", "find <account> <occurrence> <field> <text> [name=<name>]", Block::kNone, 4, 4, "", "",
     &Parser::OnFind, "name"},
    {"script", "script <name> [occurrence=<occurrence>]", Block::kNone, 1, 1, "", "", &Parser::OnScript,
     "occurrence"},
    {"step",
     "step <step name> [<parameter>] [calc=<calculation>] [name=<variable>] [field=<field>] "
     "[find=<field>:<criterion>;...] [sort=<field>[:descending];...] [message=<calculation>] "
     "[button=<calculation>] [file=<path>;...] [print=browsed|current|blank] [style=document|card] [exit] "
     "[nodialog] [nofieldnames] [service=<calculation>] [topic=<calculation>] [command=<calculation>] "
     "[second=<calculation>] [input=<field>;...] [password=<field>;...] [commit=<button>;...] "
     "[odbc=<data source> [user=<name>] query=<SQL>|querycalc=<calculation>] "
     "[xmlfile=<path>;...|xmlurl=<address>|xmlcalc=<calculation> [xslfile=<path>;...|xslurl=<address>|xslcalc=<calculation>]] "
     "[map=<field>;... [names]] [replace=<calculation>] [direction=forward|backward|all] "
     "[records=found|current] [fields=all|current] [wholewords] [matchcase]",
     Block::kScript, 1, 2, "", "exit nodialog nofieldnames names wholewords matchcase", &Parser::OnStep,
     "calc name field find sort message button file print style service topic command second input password commit "
     "odbc user query querycalc xmlfile xmlurl xmlcalc xslfile xslurl xslcalc map replace direction records fields"},
    {"layout", "layout <name> occurrence=<occurrence> view=form|list|table width=<width> [ruler]", Block::kNone, 1,
     1, "occurrence view width", "ruler", &Parser::OnLayout},
    {"part",
     "part header|body|subsummary|grandsummary|footer height=<height> [alternate] [currentrow] [by=<field>]",
     Block::kLayout, 1, 1, "height", "alternate currentrow", &Parser::OnPart, "by"},
    {"field",
     "field <field> at=<left>,<top> size=<width>,<height> [repetitions=<count>] [across] [tabmoves] "
     "[entermoves] [anchors=<sides>] [placeholder=<text>] [display=dropdown|calendar|popup|checkbox|radio] "
     "[valuelist=<name>] [othervalue] [editvalues] [autocomplete] [group=<group>] [font=<points>] [bold] [italic] "
     "[underline] [strike] [color=<colour>] [align=left|center|right|justify] [quickfind] "
     "[tooltip=<calculation>] [triggers=<event>:<script>;...] [format=<test>:<value>:<colour>] "
     "[slide=up|left|up,left] [noprint] [interactive]",
     Block::kLayout, 1, 1, "at size",
     "across tabmoves entermoves bold italic underline strike quickfind othervalue editvalues autocomplete noprint "
     "interactive",
     &Parser::OnLayoutField,
     "repetitions anchors placeholder display valuelist group font color align tooltip triggers format slide"},
    {"text",
     "text <text> at=<left>,<top> size=<width>,<height> [anchors=<sides>] [group=<group>] [font=<points>] "
     "[bold] [italic] [underline] [strike] [color=<colour>] [align=left|center|right|justify] [quickfind] "
     "[tooltip=<calculation>] [triggers=<event>:<script>;...] [format=<test>:<value>:<colour>] "
     "[slide=up|left|up,left] [noprint]",
     Block::kLayout, 1, 1, "at size", "bold italic underline strike quickfind noprint", &Parser::OnText,
     "anchors group font color align tooltip triggers format slide"},
    {"group", "group <name> at=<left>,<top> size=<width>,<height> [script=<script>] [anchors=<sides>]",
     Block::kLayout, 1, 1, "at size", "", &Parser::OnGroup, "script anchors"},
    {"portal",
     "portal <occurrence> at=<left>,<top> size=<width>,<height> rows=<count> [first=<row>] [scroll] "
     "[anchors=<sides>]",
     Block::kLayout, 1, 1, "at size rows", "scroll", &Parser::OnPortal, "first anchors"},
    {"button",
     "button <label> at=<left>,<top> size=<width>,<height> script=<script> [icon=<name>] "
     "[iconat=left|right|above|below|only] [glyph=<points>] [anchors=<sides>] [slide=up|left|up,left] [noprint]",
     Block::kLayout, 1, 1, "at size script", "noprint", &Parser::OnButton, "icon iconat glyph anchors slide"},
    {"tabs", "tabs <name> at=<left>,<top> size=<width>,<height> [anchors=<sides>]", Block::kLayout, 1, 1,
     "at size", "", &Parser::OnTabs, "anchors"},
    {"panel", "panel <label> tabs=<tab control>", Block::kLayout, 1, 1, "tabs", "", &Parser::OnPanel},
    {"buttonbar", "buttonbar <name> at=<left>,<top> size=<width>,<height> [anchors=<sides>]", Block::kLayout, 1, 1,
     "at size", "", &Parser::OnButtonBar, "anchors"},
    {"segment", "segment <label> bar=<button bar> script=<script> | segment <label> bar=<button bar> popover",
     Block::kLayout, 1, 1, "bar", "popover", &Parser::OnSegment, "script"},
    {"popoverbutton", "popoverbutton <label> at=<left>,<top> size=<width>,<height> [anchors=<sides>]",
     Block::kLayout, 1, 1, "at size", "", &Parser::OnPopoverButton, "anchors"},
    {"popover",
     "popover <title> button=<popover button> at=<left>,<top> size=<width>,<height> "
     "[edge=right|bottom|left|top] [notitle]",
     Block::kLayout, 1, 1, "button at size", "notitle", &Parser::OnPopover, "edge"},
    {"slides", "slides <name> at=<left>,<top> size=<width>,<height> [nodots] [anchors=<sides>]", Block::kLayout, 1,
     1, "at size", "nodots", &Parser::OnSlides, "anchors"},
    {"slide", "slide <name> slides=<slide control>", Block::kLayout, 1, 1, "slides", "", &Parser::OnSlide},
    {"shape",
     "shape line|rectangle|roundrect|oval at=<left>,<top> size=<width>,<height> [rising] [anchors=<sides>] "
     "[group=<group>] [slide=up|left|up,left] [noprint] [gradient=<angle>,<colour>,<colour>]",
     Block::kLayout, 1, 1, "at size", "rising noprint", &Parser::OnShape, "anchors group slide gradient"},
    {"graphic",
     "graphic <picture> at=<left>,<top> size=<width>,<height> [anchors=<sides>] [slide=up|left|up,left] [noprint]",
     Block::kLayout, 1, 1, "at size", "noprint", &Parser::OnGraphic, "anchors slide"},
    {"chart",
     "chart <title> at=<left>,<top> size=<width>,<height> type=bar|line|pie category=<calculation> "
     "[value=<calculation>] [tooltip=<calculation>] [anchors=<sides>]",
     Block::kLayout, 1, 1, "at size type category", "", &Parser::OnChart, "value tooltip anchors"},
    {"webviewer",
     "webviewer <name> at=<left>,<top> size=<width>,<height> address=<calculation> [interactive] [status] "
     "[progress] [tooltip=<calculation>] [anchors=<sides>]",
     Block::kLayout, 1, 1, "at size address", "interactive status progress", &Parser::OnWebViewer,
     "tooltip anchors"},
    {"records", "records <table> file=<file name>", Block::kNone, 1, 1, "file", "", &Parser::OnRecords},
    {"page", "page portrait|landscape", Block::kNone, 1, 1, "", "", &Parser::OnPage},
    {"theme", "theme <name>", Block::kNone, 1, 1, "", "", &Parser::OnTheme},
    {"style", "style <kind> <property> [<value>...]", Block::kTheme, 2, 7, "", "", &Parser::OnStyle},
    {"theme", "theme <theme>", Block::kLayout, 1, 1, "", "", &Parser::OnLayoutTheme},
    {"menu", "menu <name> [title=<text>] [modes=browse,find,preview] [standard=<menu number>]", Block::kNone, 1, 1,
     "", "", &Parser::OnMenu, "title modes standard"},
    {"item",
     "item <title> [command=<number>] [script=<script>] [replace] [fixed] [key=<shortcut>] [install=<calculation>]",
     Block::kMenu, 1, 1, "", "replace fixed", &Parser::OnMenuItem, "command script key install"},
    {"separator", "separator", Block::kMenu, 0, 0, "", "", &Parser::OnMenuSeparator},
    {"submenu", "submenu <title> menu=<menu>", Block::kMenu, 1, 1, "menu", "", &Parser::OnSubmenu},
    {"menuset", "menuset <name> menus=<menu>;<menu>... [default]", Block::kNone, 1, 1, "menus", "default",
     &Parser::OnMenuSet},
    {"folder", "folder <name> [collapsed]", Block::kNone, 1, 1, "", "collapsed", &Parser::OnFolder},
    {"end", "end folder", Block::kNone, 1, 1, "", "", &Parser::OnEndFolder},
    {"-", "-", Block::kNone, 0, 0, "", "", &Parser::OnSeparator},
});

std::string_view BlockName(Block block) {
    // Indexed by the enum's value, so the names must stay in the order of Block and a new block
    // needs an entry at its place.
    constexpr std::array<std::string_view, 7> kNames{"", "table", "valuelist", "script", "layout", "theme", "menu"};
    return kNames[size_t(block)];
}

void Parser::ParseLine(int number, std::string_view text) {
    const Origin origin{mFile, number};
    // Lines are cut at the newline, so files with Windows line ends still have a carriage return
    // here, which would otherwise become part of the last word.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // Converts to the engine's string and back: bytes that are not proper UTF-8 do not come back
    // unchanged. It stands before the comment test, so comments have to be UTF-8 too.
    if (Quarn::unistring::FromUTF8(text).ToUTF8() != text)
        return Report(origin, "the line is not UTF-8 text");
    const size_t first = text.find_first_not_of(" \t");
    // A number sign starts a comment only as the first visible character; later in the line it is
    // ordinary text, as colours need. Blank lines and comments return before the block is touched,
    // so they may stand inside a block at the margin.
    if (first == std::string_view::npos || text[first] == '#') return;
    std::vector<Word> words;
    if (const auto problem = SplitWords(text, words)) return Report(origin, *problem);

    ParsedLine line;
    line.origin = origin;
    line.indented = first > 0;
    if (!words[0].key.empty() || words[0].quoted) return Report(origin, "a line must begin with a keyword");
    line.keyword = words[0].value;
    // Has to come before the search for the line's kind, which compares with the open block. How
    // deep a line is indented does not matter, only whether it is.
    if (!line.indented) mBlock = Block::kNone;

    const LineKind* kind = nullptr;
    for (const LineKind& k : kLineKinds) {
        if (k.keyword == line.keyword && k.within == mBlock) kind = &k;
    }
    if (!kind) {
        // Separates a misspelt keyword from one that exists but stands in the wrong place, since
        // the two call for different repairs of the description.
        const bool known =
            std::ranges::find(kLineKinds, line.keyword, &LineKind::keyword) != kLineKinds.end();
        if (!known) return Report(origin, "unknown keyword \"" + line.keyword + "\"");
        if (line.indented && mBlock == Block::kNone)
            return Report(
                origin,
                "an indented line must follow the table, valuelist, script, layout or theme it belongs to");
        return Report(origin, "\"" + line.keyword + "\" does not belong in " +
                                  (mBlock == Block::kNone ? std::string("the top level")
                                                          : "a " + std::string(BlockName(mBlock))) +
                                  (line.indented ? "" : " (indent the lines of a block)"));
    }

    // Values with a key may stand anywhere after the keyword. Bare words fill the places of the
    // line kind first and are tried as flags after that, so a flag cannot come before the last
    // word the line takes.
    for (size_t i = 1; i < words.size(); ++i) {
        Word& word = words[i];
        if (!word.key.empty()) {
            if (!ListHas(kind->attributes, word.key) && !ListHas(kind->optional, word.key))
                return Report(origin, "\"" + line.keyword + "\" takes no " + word.key + "=");
            // emplace does not overwrite an existing key, and its false result reveals the
            // repetition.
            if (!line.attributes.emplace(word.key, std::move(word.value)).second)
                return Report(origin, word.key + "= is given twice");
        } else if (int(line.words.size()) < kind->maxWords) {
            line.words.push_back(std::move(word.value));
        } else if (!word.quoted && ListHas(kind->flags, word.value)) {
            line.flags.push_back(std::move(word.value));
        } else {
            return Report(origin, "unexpected \"" + word.value + "\" after \"" + line.keyword + "\"");
        }
    }
    if (int(line.words.size()) < kind->minWords)
        return Report(origin, "too few words (write " + std::string(kind->usage) + ")");
    // Goes through the required keys one by one. Once this loop is passed, a handler may call
    // Attribute for them without asking.
    for (std::string_view rest = kind->attributes; !rest.empty();) {
        const size_t blank = rest.find(' ');
        const std::string_view key = rest.substr(0, blank);
        if (!line.HasAttribute(key))
            return Report(origin, "\"" + line.keyword + "\" needs " + std::string(key) + "=");
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    for (const std::string& word : line.words) {
        // Only a pair of quotes with nothing between them can produce an empty word. Values with a
        // key are not tested here and may be empty.
        if (word.empty()) return Report(origin, "an empty name");
    }
    kind->handle(*this, line);
}

void Parser::CheckNames(const auto& items, std::string_view what) {
    for (size_t i = 0; i < items.size(); ++i) {
        // Compares an item with those before it and stops at the first that matches, so a name
        // used three times gives two messages, both pointing to the first line. Names that differ
        // just in the case of ASCII letters count as the same.
        for (size_t j = 0; j < i; ++j) {
            if (SameName(items[i].name, items[j].name)) {
                Report(items[i].origin, std::string(what) + " \"" + items[i].name +
                                            "\" is already defined at line " +
                                            std::to_string(items[j].origin.line));
                break;
            }
        }
    }
}

namespace {

const ObjectDef* FindPortal(const LayoutDef& layout, const std::string& name) {
    // Objects outside a container have an empty group. A group that names a panel, slide or other
    // container also gives null, and the object is then checked against the layout's own table.
    if (name.empty()) return nullptr;
    for (const ObjectDef& object : layout.objects)
        if (object.kind == ObjectDef::Kind::kPortal && object.text == name) return &object;
    return nullptr;
}

} // namespace

void Parser::CheckLayout(const LayoutDef& layout) {
    const OccurrenceDef* occurrence = mSolution.FindOccurrence(layout.occurrence);
    if (!occurrence) Report(layout.origin, "no table occurrence \"" + layout.occurrence + "\"");
    // Stays null when the occurrence or its table is missing. The checks below that need a table
    // are skipped then, so that one wrong name does not make each field of the layout a problem.
    const TableDef* table = occurrence ? mSolution.FindTable(occurrence->table) : nullptr;

    bool hasBody = false;
    for (size_t i = 0; i < layout.parts.size(); ++i) {
        const PartDef& part = layout.parts[i];
        hasBody = hasBody || part.type == kBodyPart;
        // The type numbers rise in stacking order, so one comparison enforces both the order and
        // that a part appears no more than once: header 1 then body 4 passes, two bodies do not.
        if (i > 0 && part.type <= layout.parts[i - 1].type)
            Report(part.origin, "parts go header, body, subsummary, grandsummary, footer, each at most once");
        if (table && !part.breakField.empty() && !FindField(*table, part.breakField))
            Report(part.origin, "no field \"" + part.breakField + "\" in the layout's table");
    }
    if (!hasBody) Report(layout.origin, "the layout \"" + layout.name + "\" has no body part");

    for (const ObjectDef& object : layout.objects) {
        // A field in a portal shows a field of the portal's occurrence.
        const TableDef* objectTable = table;
        // For a portal with an unknown occurrence the table becomes null and not the layout's, so
        // its fields are not measured against the wrong table.
        if (const ObjectDef* portal = FindPortal(layout, object.group)) {
            const OccurrenceDef* related = mSolution.FindOccurrence(portal->text);
            objectTable = related ? mSolution.FindTable(related->table) : nullptr;
        }
        if (object.kind == ObjectDef::Kind::kPortal) {
            // A relationship works from either side, so both directions are compared. It must join
            // the two occurrences directly; a path over a third does not count here.
            const bool related = std::ranges::any_of(mSolution.relationships, [&](const RelationshipDef& r) {
                return (r.leftOccurrence == layout.occurrence && r.rightOccurrence == object.text) ||
                       (r.rightOccurrence == layout.occurrence && r.leftOccurrence == object.text);
            });
            if (!mSolution.FindOccurrence(object.text))
                Report(object.origin, "no table occurrence \"" + object.text + "\"");
            else if (!related)
                Report(object.origin, "the occurrence \"" + object.text + "\" is not related to \"" +
                                          layout.occurrence + "\"");
        }
        // A button has to have a script, while a group or segment is checked only when it names
        // one.
        if ((object.kind == ObjectDef::Kind::kButton || !object.script.empty()) &&
            std::ranges::none_of(mSolution.scripts, [&](const ScriptDef& s) { return s.name == object.script; }))
            Report(object.origin, "no script \"" + object.script + "\"");
        const FieldDef* field =
            object.kind == ObjectDef::Kind::kField && objectTable ? FindField(*objectTable, object.field) : nullptr;
        if (object.kind == ObjectDef::Kind::kField && objectTable && !field)
            Report(object.origin, "the table \"" + objectTable->name + "\" has no field \"" + object.field + "\"");
        if (object.kind == ObjectDef::Kind::kText && table)
            for (const Quarn::MergeField& merge :
                 Quarn::FindMergeFields(Quarn::unistring::FromUTF8(object.text)))
                if (!FindField(*table, merge.name.ToUTF8()))
                    Report(object.origin, "the text names no field of \"" + table->name + "\": <<" +
                                              merge.name.ToUTF8() + ">>");
        // The layout may show fewer repetitions than the field has but not more. The test relies
        // on field being null when it was not found, which is reported above.
        if (field && object.repetitions > field->repetitions)
            Report(object.origin, "the field \"" + field->name + "\" has only " +
                                      std::to_string(field->repetitions) + " repetition" +
                                      (field->repetitions == 1 ? "" : "s"));
        // An object belongs to the part its top lies in, and must end there.
        int32_t partTop = 0;
        // Walks down the parts with a running top. With a header of 50 and a body of 200, an
        // object at 40 with height 20 starts in the header and ends at 60, beyond it, and is
        // refused. One below the last part finds no part and keeps false.
        bool fits = false;
        for (const PartDef& part : layout.parts) {
            const int32_t partBottom = partTop + part.height;
            if (object.top >= partTop && object.top < partBottom) {
                fits = object.top + object.height <= partBottom;
                break;
            }
            partTop = partBottom;
        }
        if (!fits) Report(object.origin, "the object does not lie within one part of the layout");
        if (object.left + object.width > layout.width)
            Report(object.origin, "the object reaches beyond the layout's width");
    }
}

// The script's If chains and loops must nest as the program runs them; a step
// out of place is named at its line, a block left open at the script's.
void Parser::CheckScriptBlocks(const ScriptDef& script) {
    // The nesting depends on the kinds of the steps alone, so steps are built from their ids and
    // nothing else. They stay in the script's order, which lets a position be traced back to a
    // line.
    std::vector<Quarn::ScriptStep> steps;
    for (const StepDef& step : script.steps)
        steps.emplace_back(step.stepId);
    size_t position = 0;
    const int32_t error = CheckScriptBlocksAt(steps, position).GetError();
    if (error == kMisplacedBlockStep && position > 0) {
        // The position counts the steps read up to and including the misplaced one, hence the
        // minus one; the test above keeps it from going below zero.
        const StepDef& step = script.steps[position - 1];
        Report(step.origin, "\"" + Quarn::ScriptStep::GetName(step.stepId).ToUTF8() +
                                "\" does not belong here: it closes or continues no block it is in");
    } else if (error == kBlockLeftOpen) {
        Report(script.origin, "the script \"" + script.name + "\" leaves an If or a Loop open at its end");
    }
}

void Parser::Check() {
    // Runs once over the complete Solution, so lines may refer to others further down. The order
    // of the checks does not show in the output, which is sorted by line, but several of them skip
    // what an earlier one has reported.
    const Solution& s = mSolution;
    CheckNames(s.tables, "a table");
    CheckNames(s.occurrences, "a table occurrence");
    CheckNames(s.valueLists, "a value list");
    CheckNames(s.accounts, "an account");
    CheckNames(s.scripts, "a script");
    CheckNames(s.layouts, "a layout");
    CheckNames(s.themes, "a theme");
    for (const ScriptDef& script : s.scripts)
        CheckScriptBlocks(script);
    for (const TableDef& table : s.tables) {
        CheckNames(table.fields, "a field");
        if (table.fields.empty()) Report(table.origin, "the table \"" + table.name + "\" has no fields");
    }
    for (const OccurrenceDef& occurrence : s.occurrences) {
        if (!s.FindTable(occurrence.table))
            Report(occurrence.origin, "no table \"" + occurrence.table + "\"");
    }
    CheckNames(s.functions, "a custom function");
    for (const TableDef& table : s.tables) {
        for (const FieldDef& field : table.fields) {
            if (field.summaryType == 0) continue;
            // The summarised field must be in the same table and must not itself be a summary.
            const FieldDef* of = FindField(table, field.summaryOf);
            if (!of)
                Report(field.origin, "no field \"" + field.summaryOf + "\" in \"" + table.name + "\"");
            else if (of->summaryType != 0)
                Report(field.origin, "a summary does not summarise the summary \"" + of->name + "\"");
        }
        for (const FieldDef& field : table.fields) {
            if (field.lookupOccurrence.empty()) continue;
            const OccurrenceDef* source = s.FindOccurrence(field.lookupOccurrence);
            const TableDef* sourceTable = source ? s.FindTable(source->table) : nullptr;
            // The lookup starts from the first occurrence of the field's table in the order of the
            // description, so the order of occurrence lines matters when a table has several.
            const auto context = std::ranges::find_if(
                s.occurrences, [&](const OccurrenceDef& o) { return SameName(o.table, table.name); });
            const bool related =
                source && context != s.occurrences.end() &&
                std::ranges::any_of(s.relationships, [&](const RelationshipDef& r) {
                    return (SameName(r.leftOccurrence, context->name) && SameName(r.rightOccurrence, source->name)) ||
                           (SameName(r.rightOccurrence, context->name) && SameName(r.leftOccurrence, source->name));
                });
            // The branches go from the cause to its consequence, and one message is given per
            // field. If the source occurrence has no table, that is reported at the occurrence,
            // and the field name is not tested.
            if (!source)
                Report(field.origin, "no table occurrence \"" + field.lookupOccurrence + "\" to look up from");
            else if (sourceTable && !FindField(*sourceTable, field.lookupField))
                Report(field.origin, "no field \"" + field.lookupField + "\" in \"" + source->table + "\"");
            else if (!related)
                Report(field.origin, "no relationship from \"" + table.name + "\"'s first table occurrence to \"" +
                                         source->name + "\" to look up through");
        }
        for (const FieldDef& field : table.fields) {
            if (!field.calculation) continue;
            // With an occurrence named, that one is searched for; without it, the first occurrence
            // of the field's table is taken. The last test below matters for the named case, where
            // the occurrence may belong to another table.
            const OccurrenceDef* occurrence = nullptr;
            for (const OccurrenceDef& candidate : s.occurrences)
                if (field.occurrence.empty() ? SameName(candidate.table, table.name)
                                             : SameName(candidate.name, field.occurrence)) {
                    occurrence = &candidate;
                    break;
                }
            if (!occurrence)
                Report(field.origin, field.occurrence.empty()
                                         ? "no table occurrence of \"" + table.name + "\" to read the formula in"
                                         : "no table occurrence \"" + field.occurrence + "\"");
            else if (!SameName(occurrence->table, table.name))
                Report(field.origin, "the table occurrence \"" + occurrence->name + "\" is not one of \"" +
                                         table.name + "\"");
        }
    }
    for (const RelationshipDef& relationship : s.relationships) {
        if (SameName(relationship.leftOccurrence, relationship.rightOccurrence))
            Report(relationship.origin, "a table occurrence cannot be related to itself");
        // Pairs of pointers let one loop check both ends without copying the strings.
        for (const auto& [name, field] : {std::pair{&relationship.leftOccurrence, &relationship.leftField},
                                          std::pair{&relationship.rightOccurrence, &relationship.rightField}}) {
            const OccurrenceDef* occurrence = s.FindOccurrence(*name);
            const TableDef* table = occurrence ? s.FindTable(occurrence->table) : nullptr;
            if (!occurrence)
                Report(relationship.origin, "no table occurrence \"" + *name + "\"");
            else if (table && !FindField(*table, *field))
                Report(relationship.origin, "no field \"" + *field + "\" in \"" + table->name + "\"");
        }
    }
    for (const SavedFindDef& find : s.finds) {
        // The account, the occurrence and the field are tested separately, so one saved find can
        // bring up to two messages: one for the account and one for the occurrence or its field.
        const OccurrenceDef* occurrence = s.FindOccurrence(find.occurrence);
        const TableDef* table = occurrence ? s.FindTable(occurrence->table) : nullptr;
        if (std::ranges::none_of(s.accounts, [&](const AccountDef& a) { return SameName(a.name, find.account); }))
            Report(find.origin, "no account \"" + find.account + "\"");
        if (!occurrence)
            Report(find.origin, "no table occurrence \"" + find.occurrence + "\"");
        else if (table && !FindField(*table, find.field))
            Report(find.origin, "no field \"" + find.field + "\" in \"" + table->name + "\"");
    }
    for (const ValueListDef& list : s.valueLists) {
        if (!list.field.empty()) {
            // A list fed by a field needs some occurrence whose table has that field; a table
            // without an occurrence is not enough.
            if (!s.FindValueListField(list)) Report(list.origin, "no table has a field \"" + list.field + "\"");
        } else if (list.values.empty()) {
            Report(list.origin, "the value list \"" + list.name + "\" has no values");
        }
    }
    for (const LayoutDef& layout : s.layouts)
        for (const ObjectDef& object : layout.objects)
            if (!object.valueList.empty() && !s.FindValueList(object.valueList))
                Report(object.origin, "no value list \"" + object.valueList + "\"");
    for (const AccountDef& account : s.accounts)
        for (const std::string& layout : account.hiddenLayouts)
            if (!s.FindLayout(layout)) Report(account.origin, "no layout \"" + layout + "\"");
    // The message goes to the last account of the description, whichever accounts carry the flag.
    if (std::ranges::count_if(s.accounts, &AccountDef::autoLogin) > 1)
        Report(s.accounts.back().origin, "only one account can log in automatically");
    for (const LayoutDef& layout : s.layouts)
        for (const ObjectDef& object : layout.objects)
            for (const auto& trigger : object.triggers) {
                const auto& script = trigger.second;
                if (std::ranges::none_of(s.scripts, [&](const ScriptDef& d) { return SameName(d.name, script); }))
                    Report(object.origin, "no script \"" + script + "\" for the trigger");
            }
    for (const ScriptDef& script : s.scripts) {
        // A script works in the occurrence it names or else in the first one of the description.
        // If there is none, table is null and checkField reports the fields its steps use.
        const OccurrenceDef* occurrence = script.occurrence.empty()
                                              ? (s.occurrences.empty() ? nullptr : &s.occurrences.front())
                                              : s.FindOccurrence(script.occurrence);
        if (!occurrence && !script.occurrence.empty())
            Report(script.origin, "no occurrence \"" + script.occurrence + "\"");
        const TableDef* table = occurrence ? s.FindTable(occurrence->table) : nullptr;
        auto checkField = [&](const StepDef& step, const std::string& name) {
            if (!table || !FindField(*table, name))
                Report(step.origin, "no field \"" + name + "\" for the script");
        };
        for (const StepDef& step : script.steps) {
            // The result is used without a test: steps are created only by OnStep, which took
            // their ids from this very table.
            const auto kind = std::ranges::find(kStepKinds, step.stepId, &StepKind::id);
            if (kind->parameter == StepParameter::kLayout && !s.FindLayout(step.parameter))
                Report(step.origin, "no layout \"" + step.parameter + "\"");
            if (kind->parameter == StepParameter::kMenuSet &&
                std::ranges::none_of(s.menuSets, [&](const MenuSetDef& d) { return SameName(d.name, step.parameter); }))
                Report(step.origin, "no menu set \"" + step.parameter + "\"");
            if (kind->parameter == StepParameter::kScript &&
                std::ranges::none_of(s.scripts,
                                     [&](const ScriptDef& d) { return SameName(d.name, step.parameter); }))
                Report(step.origin, "no script \"" + step.parameter + "\"");
            // step.field serves several steps, such as Set Field, the first dialog input and the
            // first import column. moreFields holds the rest of the inputs or columns, so both are
            // checked the same way.
            if (!step.field.empty()) checkField(step, step.field);
            for (const std::string& field : step.moreFields)
                checkField(step, field);
            for (const auto& criterion : step.criteria)
                checkField(step, criterion.first);
            for (const auto& level : step.sortLevels)
                checkField(step, level.first);
        }
    }
    for (const LayoutDef& layout : s.layouts) {
        CheckLayout(layout);
        if (!layout.theme.empty() && !s.FindTheme(layout.theme))
            Report(layout.themeOrigin, "no theme \"" + layout.theme + "\"");
    }
    CheckMenus();
    for (size_t i = 0; i < s.records.size(); ++i) {
        const RecordsDef& records = s.records[i];
        if (!s.FindTable(records.table)) Report(records.origin, "no table \"" + records.table + "\"");
        // Records are read per table, so a second records line for a table is reported, at the
        // later of the two lines.
        for (size_t j = 0; j < i; ++j) {
            if (SameName(records.table, s.records[j].table))
                Report(records.origin, "the records of \"" + records.table + "\" are already given");
        }
    }
}

// Returns the first item of the name, ignoring ASCII case, or null. The pointer leads into the
// vector and is valid as long as the vector is not changed.
template <typename T> const T* FindByName(const std::vector<T>& items, std::string_view name) {
    const auto it = std::ranges::find_if(items, [&](const T& item) { return SameName(item.name, name); });
    return it == items.end() ? nullptr : &*it;
}

void Parser::CheckMenus() {
    const Solution& s = mSolution;
    CheckNames(s.menus, "a menu");
    CheckNames(s.menuSets, "a menu set");
    for (const MenuDef& menu : s.menus) {
        for (const MenuItemDef& item : menu.items) {
            if (!item.script.empty() && !FindByName(s.scripts, item.script))
                Report(item.origin, "no script \"" + item.script + "\"");
            if (item.kind == MenuItemDef::Kind::kSubmenu && !s.FindMenu(item.submenu))
                Report(item.origin, "no menu \"" + item.submenu + "\"");
        }
        // A menu with standard= stands for one of the program's own, whose items are not described
        // here.
        if (menu.standard != 0 && !menu.items.empty())
            Report(menu.origin, "a menu that is the program's own (standard=) has no items of its own");
    }
    int defaults = 0;
    for (const MenuSetDef& set : s.menuSets) {
        // The counter goes up only for sets marked as default, since && stops at false; the second
        // and later ones are reported.
        if (set.isDefault && ++defaults > 1) Report(set.origin, "only one menu set is the file's default");
        for (const std::string& name : set.menus)
            if (!s.FindMenu(name)) Report(set.origin, "no menu \"" + name + "\"");
        // One shortcut runs one item: a second item with it would never run.
        std::vector<const MenuItemDef*> keyed;
        // The menus reachable from the set, first those it lists, then submenus as they are found.
        // Shortcuts are compared within one set, so the same shortcut may serve different items in
        // different sets.
        std::vector<const MenuDef*> pending;
        for (const std::string& name : set.menus)
            if (const MenuDef* menu = s.FindMenu(name)) pending.push_back(menu);
        // Counts by index because pending grows inside the loop, which would break iterators. A
        // submenu is added once, so menus that contain each other do not keep the loop running,
        // and the bound limits it in any case.
        for (size_t i = 0; i < pending.size() && i < 1000; ++i) {
            for (const MenuItemDef& item : pending[i]->items) {
                if (item.kind == MenuItemDef::Kind::kSubmenu) {
                    const MenuDef* sub = s.FindMenu(item.submenu);
                    if (sub && std::ranges::find(pending, sub) == pending.end()) pending.push_back(sub);
                }
                // Zero means an item without a shortcut, as separators and submenus are too;
                // comparing those would make them all clash.
                if (item.key == 0) continue;
                // Key and modifiers must both match: Ctrl+P and Ctrl+Shift+P can stand side by
                // side. The message names the line of the item met first.
                const auto same = std::ranges::find_if(keyed, [&](const MenuItemDef* other) {
                    return other->key == item.key && other->modifiers == item.modifiers;
                });
                if (same != keyed.end())
                    Report(item.origin, "the menu set \"" + set.name + "\" already gives " + item.keyText +
                                            " to the item at line " + std::to_string((*same)->origin.line));
                else
                    keyed.push_back(&item);
            }
        }
    }
}

} // namespace

bool SameName(std::string_view a, std::string_view b) {
    // Descriptions are written in ASCII names; the engine itself folds all of Unicode.
    return std::ranges::equal(a, b, [](char x, char y) {
        // Folds A to Z by hand, so the result does not depend on a locale. Bytes beyond ASCII have
        // to be identical: two names that differ in the case of an accented letter are different
        // here. Texts of unequal length are not equal.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

const TableDef* Solution::FindTable(std::string_view name) const {
    // Returns null for an unknown name, like the other Find methods below, so a result has to be
    // tested before use.
    return FindByName(tables, name);
}
const OccurrenceDef* Solution::FindOccurrence(std::string_view name) const {
    return FindByName(occurrences, name);
}
const ValueListDef* Solution::FindValueList(std::string_view name) const {
    return FindByName(valueLists, name);
}
const OccurrenceDef* Solution::FindValueListField(const ValueListDef& list) const {
    if (list.field.empty()) return nullptr;
    // Returns an occurrence and not a table, because that is the place the values can be read
    // from. If several tables have the field, the first occurrence in the description wins.
    for (const OccurrenceDef& occurrence : occurrences) {
        const TableDef* table = FindTable(occurrence.table);
        if (table && FindField(*table, list.field)) return &occurrence;
    }
    return nullptr;
}
const LayoutDef* Solution::FindLayout(std::string_view name) const {
    return FindByName(layouts, name);
}
const ThemeDescriptionDef* Solution::FindTheme(std::string_view name) const {
    return FindByName(themes, name);
}
const MenuDef* Solution::FindMenu(std::string_view name) const {
    return FindByName(menus, name);
}

bool ParseShortcut(std::string_view text, uint16_t& key, uint16_t& modifiers) {
    static constexpr std::pair<std::string_view, uint16_t> kModifiers[] = {{"Ctrl", 0x4}, {"Shift", 0x1}, {"Alt", 0x2}};
    static constexpr std::pair<std::string_view, uint16_t> kKeys[] = {
        {"PageUp", 0xE000}, {"PageDown", 0xE001}, {"End", 0xE002},    {"Home", 0xE003},   {"Left", 0xE004},
        {"Up", 0xE005},     {"Right", 0xE006},    {"Down", 0xE007},   {"Insert", 0xE008}, {"Delete", 0xE009},
        {"Backspace", 0xE01A}, {"Escape", 0xE01C}, {"Tab", 0xE01D},   {"Space", 0xE01E},  {"Return", 0xE01F}};
    // Both results are cleared first. When the function returns false they may hold the modifiers
    // read so far and should not be used.
    key = 0;
    modifiers = 0;
    while (true) {
        const size_t plus = text.find('+');
        // Takes modifiers off the front until no plus sign is left. For "Ctrl+Shift+P" the bits
        // become 0x4 | 0x1 = 0x5 and "P" remains. A plus sign at the very end is not treated as a
        // divider.
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        const auto modifier = std::ranges::find(kModifiers, text.substr(0, plus), &std::pair<std::string_view, uint16_t>::first);
        // A modifier given twice is refused, as is an unknown one. The names are compared exactly,
        // so "ctrl" is not accepted.
        if (modifier == std::end(kModifiers) || (modifiers & modifier->second)) return false;
        modifiers |= modifier->second;
        text.remove_prefix(plus + 1);
    }
    if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= '0' && text[0] <= '9'))) {
        // Letters and digits use their character code, with small letters raised to capitals: p
        // and P are both 0x50. One-character texts are settled before the function keys, so "F" is
        // the letter and "F5" the key.
        key = static_cast<uint16_t>(text[0]);
    } else if (text.size() == 1 && text[0] >= 'a' && text[0] <= 'z') {
        key = static_cast<uint16_t>(text[0] - 'a' + 'A');
    } else if (const auto named = std::ranges::find(kKeys, text, &std::pair<std::string_view, uint16_t>::first);
               named != std::end(kKeys)) {
        key = named->second;
    } else if (text.size() >= 2 && text[0] == 'F') {
        const auto number = ParseInt(text.substr(1));
        if (!number || *number < 1 || *number > 15) return false;
        // F1 is 0xE00B and the others follow in sequence, so F12 gives 0xE00B + 11 = 0xE016. The
        // limit of 15 ends at 0xE019, just before the number of Backspace in the table above.
        key = static_cast<uint16_t>(0xE00B + *number - 1);
    } else {
        return false;
    }
    return true;
}

const FieldDef* FindField(const TableDef& table, std::string_view name) {
    // Looks among plain, calculation and summary fields alike, since they share the table's one
    // list.
    return FindByName(table.fields, name);
}

Solution ParseSolution(const std::string& file, std::string_view text, std::vector<std::string>& problems) {
    Parser parser(file);
    // Some editors put these three bytes, the UTF-8 byte order mark, at the start of a file. Left
    // in place they would become part of the first keyword.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    // A last line without a newline is read too, because end then becomes the text's length. The
    // condition includes that length, so a text ending in a newline brings one more empty line,
    // which ParseLine ignores. Lines are numbered from 1.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        parser.ParseLine(++number, text.substr(start, end - start));
        start = end + 1;
    }
    // Has to run before the question for problems below, so that an unclosed folder also keeps
    // Check from running.
    parser.CheckFoldersClosed();
    // Cross-references are checked only once every line reads well, so that one
    // mistyped line does not bring a cascade of follow-on messages.
    if (!parser.HasProblems()) parser.Check();
    parser.TakeProblems(problems);
    // The Solution is returned even when problems were added, and it may be incomplete then. The
    // caller has to look at problems before using it.
    return std::move(parser.GetSolution());
}

} // namespace ovbuild
