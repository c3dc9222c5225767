// What the calculation editor costs while a formula is typed, on a file of
// 500 table occurrences, 300 custom functions and a table of 200 fields:
// - completion per keystroke: a formula typed one character at a time, each
//   keystroke asking FormulaCompletion for its candidates (plain words,
//   an occurrence's fields after "::", parameter words); the candidates are
//   indexed once beforehand, as a model does when the file's names change;
// - the same candidates found without the index: every name split into
//   words and matched anew at each keystroke;
// - indexing the candidates (once per change of the names);
// - the check of a formula of 30,000 characters through DBCalcScan::Compile.
//
// Each is set against a bare pass over the candidate names: one comparison
// of each name's start with the typed word, per keystroke. Printed: the
// median times and how many bare passes each costs.

#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTTransaction.h"
#include "definitions/CalcFunctionCatalog.h"
#include "definitions/FormulaCompletion.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

constexpr int kOccurrences = 500;
constexpr int kCustomFunctions = 300;
constexpr int kFields = 200;

const char16_t* const kWords[] = {u"Customer", u"Invoice", u"Order",  u"Line",   u"Product", u"Supplier",
                                  u"Payment",  u"Region",  u"Street", u"City",   u"Amount",  u"Status",
                                  u"Total",    u"Date",    u"Rate",   u"Number", u"Contact", u"Note"};
// The word table holds 18 entries, and every index into it is taken modulo this count, so words
// can be added or dropped without touching the index arithmetic. The generated names would change
// with it.
constexpr int kWordCount = int(std::size(kWords));

/// Two words and a number: "Invoice Street 7".
unistring TwoWords(int i, const char16_t* separator) {
    // The first word changes with each number and the second once every 18, starting from the
    // fourth entry. With a space, 42 gives word 42 % 18 = 6 and word 42 / 18 + 3 = 5: "Payment
    // Supplier 42". The number at the end keeps names distinct where the word pair comes round
    // again.
    return unistring(kWords[i % kWordCount]) + separator + kWords[(i / kWordCount + 3) % kWordCount] + separator +
           unistring::FromNumber(i);
}

/// The file, made once, and the candidate lists a calculation model builds
/// from it with the context occurrence the first one.
class CalcFile {
public:
    // Any failed step returns early and leaves mReady false. The benchmarks test IsReady before
    // they touch the file user or the lists, because a half-made file may have neither.
    CalcFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovbench.XXXXXX").string();
        // mkdtemp writes the folder's real name over the X characters in the buffer it is given,
        // which is why the pattern is a string of its own that can be changed.
        if (char* made = ::mkdtemp(pattern.data())) mFolder = made;
        DBError error;
        if (mSession.CreateFileUser(error, mUser, UniversalPath::FromPlatform((mFolder / "calc.ovk").string()), {})
                .IsError())
            return;
        KTSerialKey<9> table;
        if (mUser->GetTableCatalog().CreateTable(u"Sales", table).IsError()) return;
        DBFieldCatalog& fields = *mUser->GetFieldCatalog(table);
        for (int i = 0; i < kFields; ++i) {
            KTSerialKey<9> field;
            // Every third field is a number: of the 200, 67 are numbers and 133 are text.
            if (fields.CreateField(TwoWords(i, u" "), i % 3 == 0 ? DBData::kTypeNumber : DBData::kTypeText, field)
                    .IsError())
                return;
        }
        DBTableAliasCatalog& aliases = mUser->GetTableAliasCatalog();
        for (int i = 0; i < kOccurrences; ++i) {
            KTSerialKey<9> alias;
            // All occurrences stand on the one table, so each offers the same 200 fields. Numbers
            // from 1000 for occurrences and from 2000 for functions keep their names apart from
            // those of the fields, which start at 0.
            if (aliases.CreateTableAlias(TwoWords(i + 1000, u" "), table, alias).IsError()) return;
            if (i == 0) mContext = alias;
        }
        DBFunctionCatalog functions(*mUser->GetMainFile());
        for (int i = 0; i < kCustomFunctions; ++i) {
            KTSerialKey<9> key;
            // Underscores join the words, and LongFormula writes these names into its text
            // unquoted. The two parameters match the two arguments that both test formulas pass.
            if (functions.CreateFunction(TwoWords(i + 2000, u"_"), {u"value", u"factor"}, u"value * factor", key)
                    .IsError())
                return;
        }
        mReady = BuildCandidates();
    }
    ~CalcFile() {
        // The file user is let go before its folder is deleted. The session is a member and goes
        // only after this body has run.
        mUser = nullptr;
        std::error_code ignored;
        // The overload with an error code is used so that a folder that cannot be removed does not
        // throw out of the destructor.
        std::filesystem::remove_all(mFolder, ignored);
    }

    bool IsReady() const { return mReady; }
    DBFileUser& GetUser() const { return *mUser; }
    const KTSerialKey<9>& GetContext() const { return mContext; }
    const std::vector<CalcListItem>& General() const { return mGeneral; }
    const std::vector<CalcListItem>& Parameters() const { return mParameters; }

    /// The fields of the named occurrence, read through the engine.
    std::vector<CalcListItem> LoadFields(const unistring& occurrence, int32_t kind = kTableField) const {
        // The name leads to the occurrence's key, the key to its base table, and the table to its
        // field catalog. If the name or the catalog is not found, the list comes back empty with
        // no error, so callers cannot tell that from a table without fields.
        std::vector<CalcListItem> items;
        KTSerialKey<9> alias;
        if (!mUser->GetTableAliasCatalog().GetKeyByName(occurrence, alias)) return items;
        DBFieldCatalog* fields = mUser->GetFieldCatalog(mUser->GetTableAliasCatalog().GetBaseTableKey(alias));
        if (!fields) return items;
        for (const KTSerialKey<9>& key : fields->GetOrdered(DBCatalog::kOrderByName)) {
            const DBField field(*fields, key);
            CalcListItem item;
            item.name = field.GetName();
            item.kind = kind;
            item.fieldType = field.GetFieldType();
            item.dataType = field.GetDataType();
            items.push_back(std::move(item));
        }
        return items;
    }

private:
    // Fills mGeneral with occurrences, the context's fields, built-in functions and custom
    // functions, then sorts them together. It needs mContext, so it runs after the occurrences are
    // made.
    bool BuildCandidates() {
        DBTableAliasCatalog& aliases = mUser->GetTableAliasCatalog();
        for (const KTSerialKey<9>& key : aliases.GetOrdered(DBCatalog::kOrderByName)) {
            CalcListItem item;
            item.name = aliases.GetMemberName(key);
            item.kind = kTableOccurrence;
            mGeneral.push_back(std::move(item));
        }
        // The same loader serves the fields offered after "::"; only the kind differs, marking
        // these as reachable without an occurrence name.
        std::vector<CalcListItem> contextFields = LoadFields(aliases.GetMemberName(mContext), kContextField);
        mGeneral.insert(mGeneral.end(), contextFields.begin(), contextFields.end());
        for (const DBCalcFunction& function : GetCalcFunctionTable()) {
            CalcListItem item;
            item.name = unistring(function.name);
            item.prototype = unistring(function.prototype);
            item.category = unistring::FromNumber(function.category);
            item.searchWords = unistring(function.words);
            item.kind = kFunction;
            mGeneral.push_back(std::move(item));
        }
        std::vector<CalcFunctionRow> custom;
        BuildCustomFunctionRows(*mUser, custom);
        AppendRowsAsItems(custom, mGeneral);
        // The sort is stable, so names that compare equal stay in the order they were added:
        // occurrences, fields, built-in functions, custom functions.
        std::ranges::stable_sort(mGeneral, [](const CalcListItem& a, const CalcListItem& b) {
            return CompareCalcNames(a.name, b.name) < 0;
        });
        // Parameter words stay in a list of their own, in table order, since SetCandidates takes
        // them apart from the general candidates.
        for (const DBCalcParameterWord& word : GetCalcParameterWords()) {
            CalcListItem item;
            item.name = unistring(word.name);
            item.searchWords = unistring(word.name);
            item.kind = kParameterWord;
            mParameters.push_back(std::move(item));
        }
        // At least 500 + 300 + 200 = 1000 entries must be there, with the built-in functions on
        // top. This catches a load that came back short, since LoadFields reports no error itself.
        return mGeneral.size() >= size_t(kOccurrences + kCustomFunctions + kFields);
    }

    std::filesystem::path mFolder;
    DBSession mSession;
    // Declared after the session, so that it would also be destroyed before it.
    RefCountedObjPtr<DBFileUser> mUser;
    KTSerialKey<9> mContext;
    std::vector<CalcListItem> mGeneral;
    std::vector<CalcListItem> mParameters;
    bool mReady{false};
};

// The file is made at the first call and kept until the program ends. Each benchmark calls this
// before its timed loop, so making the file is never part of a measurement.
CalcFile& GetFile() {
    static CalcFile file;
    return file;
}

/// A formula that passes through every kind of completion as it is typed.
const unistring& TypedFormula() {
    // The numbers pick names that exist: occurrence 1250 lies in 1000 to 1499, fields 120 and 42
    // below 200, function 2150 in 2000 to 2299. The text begins "Upper ( Street Customer
    // 1250::Total City 120 )" and is 112 characters long, which makes 112 keystrokes.
    static const unistring formula = u"Upper ( " + TwoWords(1250, u" ") + u"::" + TwoWords(120, u" ") + u" ) & " +
                                     TwoWords(2150, u"_") + u" ( " + TwoWords(42, u" ") + u" ; 2 ) & Get ( RecordID )";
    return formula;
}

/// The word being typed at each keystroke of the formula: what a bare pass
/// compares the names with.
std::vector<unistring> TypedWords() {
    std::vector<unistring> words;
    const unistring& formula = TypedFormula();
    // For each caret position the word runs back to the nearest break character. Typing "Upper"
    // yields "U", "Up", "Upp" and so on. Right after a break character the word is empty, and an
    // empty word matches every name in both passes that use this list.
    for (size_t caret = 1; caret <= formula.size(); ++caret) {
        size_t start = caret;
        while (start > 0 && !FormulaCompletion::IsCompletionBreakChar(formula[start - 1])) --start;
        words.push_back(formula.substr(start, caret - start));
    }
    return words;
}

// Records the keystroke count as a counter and also returns it as a divisor. Callers that only
// want the counter ignore the result.
double PerKeystroke(benchmark::State& state) {
    state.counters["keystrokes"] = double(TypedFormula().size());
    return double(TypedFormula().size());
}

void CompletionPerKeystroke(benchmark::State& state) {
    if (!GetFile().IsReady()) return state.SkipWithError("cannot make the file");
    // The loader reads an occurrence's fields through the engine when completion asks for them, so
    // that cost counts in the keystrokes that need it. The candidates are set before the loop,
    // which keeps indexing out of the time.
    FormulaCompletion completion([](const unistring& name) { return GetFile().LoadFields(name); }, {});
    completion.SetCandidates(GetFile().General(), GetFile().Parameters(), u"Get");
    const unistring& formula = TypedFormula();
    size_t offered = 0;
    for (auto _ : state) {
        // One iteration types the whole formula, so its time covers all keystrokes and main
        // divides it by their number.
        for (size_t caret = 1; caret <= formula.size(); ++caret) {
            int32_t defaultIndex = -1;
            unistring prefix;
            bool functionContext = true;
            // Only the text up to the caret is passed, as if the formula ended there, so the caret
            // always equals the text's length.
            offered += completion.GetCompletions(formula.substr(0, caret), int32_t(caret), defaultIndex, prefix,
                                                 functionContext)
                           .size();
        }
    }
    // The sum runs over all iterations; dividing by iterations and then by keystrokes gives the
    // average number of candidates offered at one keystroke.
    state.counters["offered"] = double(offered) / double(state.iterations()) / PerKeystroke(state);
}

/// The candidates matched without the index: each name split and folded at
/// every keystroke.
void UnindexedPerKeystroke(benchmark::State& state) {
    if (!GetFile().IsReady()) return state.SkipWithError("cannot make the file");
    const std::vector<unistring> typed = TypedWords();
    size_t offered = 0;
    for (auto _ : state) {
        for (const unistring& word : typed) {
            const unistring folded = FoldCase(word);
            for (const CalcListItem& item : GetFile().General()) {
                // The start of the whole name is tried first, and its single words only if that
                // fails. For "ra" and "Street_Rate_2150", the name and "Street" fail and "Rate"
                // matches.
                bool match = FoldCase(item.name).starts_with(folded);
                for (size_t begin = 0; !match && begin < item.name.size();) {
                    // Without a further separator find_first_of returns npos, which min cuts to
                    // the name's length. The next begin then lies past the end and the loop stops.
                    const size_t end = std::min(item.name.find_first_of(u"_ \u2010()", begin), item.name.size());
                    match = end > begin && FoldCase(item.name.substr(begin, end - begin)).starts_with(folded);
                    begin = end + 1;
                }
                offered += match;
            }
        }
    }
    benchmark::DoNotOptimize(offered);
    PerKeystroke(state);
}

/// One comparison of each candidate name's start with the typed word.
void BarePassPerKeystroke(benchmark::State& state) {
    if (!GetFile().IsReady()) return state.SkipWithError("cannot make the file");
    const std::vector<unistring> typed = TypedWords();
    size_t offered = 0;
    for (auto _ : state) {
        for (const unistring& word : typed) {
            benchmark::DoNotOptimize(word.data());
            // Case counts here and only the name's start is compared, with nothing folded or
            // split. A name shorter than the word never matches.
            for (const CalcListItem& item : GetFile().General())
                offered += item.name.compare(0, word.size(), word) == 0;
        }
    }
    benchmark::DoNotOptimize(offered);
    PerKeystroke(state);
}

void IndexCandidates(benchmark::State& state) {
    if (!GetFile().IsReady()) return state.SkipWithError("cannot make the file");
    // The loader returns nothing, so no reading of fields through the engine can enter the
    // indexing time.
    FormulaCompletion completion([](const unistring&) { return std::vector<CalcListItem>{}; }, {});
    for (auto _ : state) completion.SetCandidates(GetFile().General(), GetFile().Parameters(), u"Get");
}

/// Calls of built-in and custom functions on the context's fields, with
/// text constants and numbers, up to 30,000 characters.
unistring LongFormula() {
    unistring formula;
    for (int i = 0;; ++i) {
        // Field names contain spaces, so they go through the scanner's own quoting before they
        // enter the formula.
        const unistring field = DBCalcScan::QuoteName(TwoWords(i % kFields, u" "));
        unistring part = (i % 2 ? u"Upper ( " + field + u" )"
                                : TwoWords(2000 + i % kCustomFunctions, u"_") + u" ( " + field + u" ; " +
                                      unistring::FromNumber(i) + u" )") +
                         u" & \"-\" & ";
        // Each part ends in "&", which needs an operand after it. The one character kept free here
        // is for the closing "1" that supplies it.
        if (formula.size() + part.size() + 1 > DBCalcScan::kMaxFormulaLength) break;
        formula += part;
    }
    formula += u"1";
    formula.resize(std::min(formula.size(), DBCalcScan::kMaxFormulaLength));
    return formula;
}

void CheckLongFormula(benchmark::State& state) {
    if (!GetFile().IsReady()) return state.SkipWithError("cannot make the file");
    const unistring formula = LongFormula();
    const DBCalcScan scan("en", &GetFile().GetUser().GetTableAliasCatalog());
    for (auto _ : state) {
        DBCalcNode tree;
        // Each iteration fills a new tree. The context occurrence is passed because the formula
        // names its fields without one.
        const DBError error = scan.Compile(formula, GetFile().GetContext(), 0, tree);
        if (error.IsError()) {
            // An error may carry no span; then -1 and an empty text are printed. Otherwise up to
            // 60 characters from the start of the refused part show where the check stopped.
            const DBScanError* span = DBScanError::Retrieve(error);
            std::fprintf(stderr, "refused: %d at %d-%d: %s\n", int(error.GetError()), span ? span->Begin() : -1,
                         span ? span->End() : -1,
                         span ? ToUTF8(formula.substr(size_t(span->Begin()), 60)).c_str() : "");
            return state.SkipWithError("the formula was refused");
        }
        benchmark::DoNotOptimize(tree.children.size());
    }
    state.counters["characters"] = double(formula.size());
}

// The function names double as the run names that main looks up as strings, so a rename must be
// made in both places. Main also prints its figures as "us", which ties the unit here to that
// text.
BENCHMARK(CompletionPerKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnindexedPerKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BarePassPerKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(IndexCandidates)->Unit(benchmark::kMicrosecond);
BENCHMARK(CheckLongFormula)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double keystrokes = double(TypedFormula().size());
    // The bare pass is the unit for every other figure. Without a time for it there is nothing to
    // divide by, and the whole summary is left out.
    const double bare = reporter.Time("BarePassPerKeystroke") / keystrokes;
    if (bare > 0) {
        std::printf("%zu candidate names, %.0f keystrokes; a bare pass over the names: %.2f us a keystroke\n",
                    GetFile().General().size(), keystrokes, bare);
        // "per" is how many operations one iteration holds: the keystrokes for the two typing
        // runs, and 1 for indexing and for the formula check.
        const struct {
            const char* what;
            const char* run;
            double per;
        } lines[] = {
            {"completion a keystroke", "CompletionPerKeystroke", keystrokes},
            {"unindexed matching a keystroke", "UnindexedPerKeystroke", keystrokes},
            {"indexing the candidates", "IndexCandidates", 1},
            {"check of the 30,000-character formula", "CheckLongFormula", 1},
        };
        for (const auto& line : lines) {
            // With 112 keystrokes, an iteration of 1,120 us is 10 us a keystroke; against a bare
            // pass of 2 us that prints as 5.00 bare passes.
            const double time = reporter.Time(line.run) / line.per;
            if (time > 0) std::printf("%s: %.2f us, %.2f bare passes\n", line.what, time, time / bare);
        }
    }
    benchmark::Shutdown();
    return 0;
}
