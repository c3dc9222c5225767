#pragma once

#include "basekit/Error.h"
#include "basekit/unistring.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Quarn {

class DBField;
class DBFileUser;
class DBRecord;
class DBTableAliasCatalog;

/// Codes of formula checks and evaluation; docs/calculation-errors.md says
/// what each means and which alert text shows it.
enum DBCalcErrorCode : int32_t {
    kCalcFieldMissing = 102,
    kCalcNotRelated = 103,
    kCalcTableMissing = 106,
    kCalcError = 1200,
    kCalcTooFewParameters = 1201,
    kCalcTooManyParameters = 1202,
    kCalcOperatorExpected = 1203,
    kCalcOperandExpected = 1204,
    kCalcCommentNotClosed = 1205,
    kCalcTextNotClosed = 1206,
    kCalcParenthesesUnbalanced = 1207,
    kCalcUnknownFunction = 1208,
    kCalcNameExpected = 1209,
    kCalcNameNotValid = 1212,
    kCalcRefersToItself = 1215,
    kCalcMustBeUnstored = 1222,
    kCalcTooComplex = 1225,
    kCalcTooLong = 3051,
    kCalcTextTooLong = 3156,
    kCalcAlwaysSame = 3214,
};

/// Where in the formula text a check failed: UTF-16 offsets, End past the
/// last character at fault. Attached to the error beside the code as its
/// extended error, so that callers can select the span.
class DBScanError : public ErrorDetail {
public:
    DBScanError(int32_t begin, int32_t end) : mBegin(begin), mEnd(end) {}
    static const DBScanError* Retrieve(const Error& error) { return error.FindDetail<DBScanError>(); }
    /// An error of the code with the span attached.
    static DBError Make(int32_t code, int32_t begin, int32_t end);
    int32_t Begin() const { return mBegin; }
    int32_t End() const { return mEnd; }

private:
    int32_t mBegin;
    int32_t mEnd;
};

/// One built-in function: its name, the prototype the user types, its
/// category (4-19; 17 is the parameter function), the numbers of arguments it
/// takes (maxArgs -1: any number from minArgs), its result type (DBData's
/// numbers; 0 for the type of the value it passes on), and its search words
/// and description for the function list.
struct DBCalcFunction {
    int32_t id;
    std::u16string_view name;
    std::u16string_view prototype;
    int32_t category;
    int32_t minArgs;
    int32_t maxArgs;
    int32_t resultType;
    std::u16string_view words;
    std::u16string_view description;
};

/// The one table of built-in functions, in id order.
std::span<const DBCalcFunction> GetCalcFunctionTable();
/// None for a name no built-in function has (letter case does not matter).
const DBCalcFunction* FindCalcFunction(const unistring& name);
/// The words the parameter function takes (Get ( RecordID ) ...), with
/// their descriptions.
struct DBCalcParameterWord {
    std::u16string_view name;
    int32_t resultType;
    std::u16string_view description;
    /// The value id the program answers the word with (DBFileUser::GetValue);
    /// 0 for a word the engine answers itself.
    int32_t clientValueId{0};
};
std::span<const DBCalcParameterWord> GetCalcParameterWords();
/// Orders names as function lists show them: the root collation, letter
/// case second. Negative, 0 or positive.
int CompareCalcNames(const unistring& a, const unistring& b);
/// The names of the function categories 4 to 21 (index category - 4).
std::u16string_view GetCalcCategoryName(int32_t category);

/// A node of a compiled formula. Offsets are the node's span in the text.
struct DBCalcNode {
    enum Kind : int32_t {
        kNumber,
        kText,
        kField,    // field of the context occurrence or, qualified, of another
        kVariable, // $local or $$global
        kUnary,    // op: '-' or 'n' (not)
        kBinary,   // a run of operators of one precedence, see ops
        kCall,     // built-in function
        kCustom,   // custom function of the file
        kParameter // a parameter of the custom function being compiled
    };
    Kind kind{kNumber};
    int32_t begin{0};
    int32_t end{0};
    char16_t op{0};
    /// kBinary: the operator before each child after the first, all of one
    /// precedence: + - * / ^ & = ! (not equal) < l (<=) > g (>=) a (and) o (or)
    /// x (xor). A run such as 1 + 2 - 3 is one node, so that a long formula is
    /// a wide tree rather than a deep one; ^ groups to the right, the others
    /// to the left.
    std::u16string ops;
    /// Levels of the tree from this node down (1 for a leaf); the check keeps
    /// it within DBCalcScan::kMaxNesting, so that every walk over a tree has a
    /// bounded depth.
    int32_t height{1};
    double number{0};
    unistring text; // text constant, variable or parameter name, parameter word
    KTSerialKey<9> tableAliasKey;
    KTSerialKey<9> fieldKey;
    uint16_t repetition{1};
    const DBCalcFunction* function{nullptr};
    KTSerialKey<9> customKey;
    std::vector<DBCalcNode> children;
};

/// A custom function of the file as a formula of one context occurrence calls
/// it: its parameter names, and its formula compiled with them.
struct DBCompiledFunction {
    std::vector<unistring> names;
    DBCalcNode tree;
};

/// Reads formulas: the scanner of names and tokens, and the checks that
/// compile a text into its tree, with names resolved from a context table
/// occurrence of the catalog's file.
class DBCalcScan {
public:
    /// Options of a check. kCheckWarnings also reports what is legal but
    /// probably not meant (a formula that refers to no field, 3214), so that
    /// the user may confirm it; without it such formulas pass silently.
    enum : uint32_t { kCheckWarnings = 0x10 };
    static constexpr size_t kMaxFormulaLength = 30000;
    /// How deep expressions may nest before the check refuses them (3051):
    /// parentheses, calls and signs while the text is read, and the levels of
    /// the tree it compiles to.
    static constexpr int32_t kMaxNesting = 200;

    DBCalcScan(const std::string& locale, DBTableAliasCatalog* catalog, const unistring& text = {})
        : mLocale(locale), mCatalog(catalog), mText(text) {}

    const std::string& GetLocale() const { return mLocale; }
    DBTableAliasCatalog* GetCatalog() const { return mCatalog; }

    /// Whether the name can stand in a formula as it is: one name token that
    /// no function, operator word or number could be taken for.
    static bool ValidFieldName(const unistring& name);
    static bool ValidTableName(const unistring& name) { return ValidFieldName(name); }
    /// The name as a formula quotes it: ${name}, with "}" and "\" escaped.
    static unistring QuoteName(const unistring& name);
    /// Whether the text names a variable ($name or $$name) outside text constants.
    static bool ContainsVariables(const unistring& text);
    /// No calculation plug-ins are installed here: always none.
    static std::vector<unistring> GetAllExternalPrototypes(const unistring& plugInId, uint32_t flags);

    /// Checks the text and gives its tree: names resolved from the context
    /// occurrence (KUnknown: only qualified names and functions resolve).
    /// The error carries a DBScanError span.
    DBError Compile(const unistring& text, const KTAbstractKey& contextKey, uint32_t options, DBCalcNode& tree) const;
    /// The same for the formula of a custom function: its parameters are names.
    DBError CompileFunction(const unistring& text, const std::vector<unistring>& parameters,
                            const KTAbstractKey& contextKey, DBCalcNode& tree) const;

private:
    std::string mLocale;
    DBTableAliasCatalog* mCatalog;
    unistring mText;
};

/// What an evaluation reads: the file, the context occurrence and the
/// record (its own uncommitted values included when given), and variables.
struct DBCalcContext {
    DBFileUser* fileUser{nullptr};
    KTSerialKey<9> tableAliasKey;
    KTSerialKey<9> recordKey;
    /// The record being edited, when it is the context record: its pending
    /// values are read before the stored ones.
    const DBRecord* record{nullptr};
    /// Variables by name with their $ signs; none when unset.
    std::function<bool(const unistring& name, DBData& value)> variables;
    /// The values of Get's words that the caller keeps (a script's parameter,
    /// result and last error, the window's found count); false for a word it
    /// does not answer, which then reads as empty.
    std::function<bool(const unistring& word, DBData& value)> words;
    /// The parameters of the custom function being evaluated.
    const std::vector<std::pair<unistring, DBData>>* parameters{nullptr};
    int32_t depth{0};
};

/// A checked formula: its text, its context occurrence and its tree.
class DBCalcFormula {
public:
    DBCalcFormula() = default;

    /// Checks and compiles; on an error the formula is left as it was.
    DBError Set(const DBCalcScan& scan, const unistring& text, const KTAbstractKey& contextKey, uint32_t options);
    /// A copy of the checked formula for a caller to keep: never null.
    static std::unique_ptr<DBCalcFormula> GetAlways(const DBCalcFormula& formula) {
        return std::make_unique<DBCalcFormula>(formula);
    }
    /// Takes a tree compiled before (read from its stored form) as it is.
    void SetCompiled(const unistring& text, const KTAbstractKey& contextKey, DBCalcNode tree);
    /// The form in which a compiled tree is stored beside its text, and the
    /// tree read back from it: false for bytes of another form or damaged,
    /// when the text is to be compiled again.
    static void FlattenTree(const DBCalcNode& tree, std::vector<uint8_t>& bytes);
    static bool UnflattenTree(std::span<const uint8_t> bytes, DBCalcNode& tree);
    /// Checks without keeping anything.
    static DBError IsValid(const unistring& text, const KTAbstractKey& contextKey, DBTableAliasCatalog& catalog,
                           const std::string& locale, uint32_t flags);
    /// 1222 when the formula's result cannot be kept with the record: it
    /// reads a related field, an unstored calculation, a variable or the
    /// record's place in the file; 0 when it can; a check's error otherwise.
    static DBError CalcMustBeUnstored(DBField& field, const KTAbstractKey& contextKey, const unistring& text,
                                      const std::string& locale);
    static bool TreeMustBeUnstored(DBFileUser& fileUser, const DBCalcNode& tree, const KTAbstractKey& contextKey);

    const unistring& GetText() const { return mText; }
    const KTSerialKey<9>& GetContextKey() const { return mContextKey; }
    const DBCalcNode& GetTree() const { return mTree; }
    bool IsCompiled() const { return mCompiled; }

    /// How many characters of text one evaluation may build by joining,
    /// substituting and changing case, its custom functions and the
    /// calculations it reads included; beyond them it fails with 1225.
    static constexpr size_t kMaxBuiltText = size_t(1) << 23;

    DBError Evaluate(DBCalcContext& context, DBData& result) const;
    /// One tree evaluated in a context.
    static DBError EvaluateTree(const DBCalcNode& tree, DBCalcContext& context, DBData& result);
    /// The fields of the context occurrence's table that the tree reads (keys).
    static void CollectFields(const DBCalcNode& tree, const KTAbstractKey& contextKey,
                              std::vector<KTSerialKey<9>>& fields);

private:
    unistring mText;
    KTSerialKey<9> mContextKey;
    DBCalcNode mTree;
    bool mCompiled{false};
};

} // namespace Quarn
