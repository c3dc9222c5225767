#pragma once

#include "basekit/unistring.h"
#include "definitions/CalcFunctionCatalog.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/// The candidates of one list, indexed for matching typed words against the
/// beginnings of their words: made once when the list changes, so that a
/// keystroke looks only at the candidates one of whose words begins with
/// the first typed word (or whose name begins with the whole typed text).
class CalcCandidateIndex {
public:
    /// Matches each item by the words of its name, or of its search words.
    enum WordSource { kNameWords, kSearchWords };

    CalcCandidateIndex() = default;
    CalcCandidateIndex(std::vector<CalcListItem> items, WordSource source);

    const std::vector<CalcListItem>& Items() const { return mItems; }
    /// The items, in list order, whose words hold the typed words as
    /// beginnings in the typed order, or whose name begins with the whole
    /// typed text; every item when there are no typed words. The words and
    /// the text come letter case folded (Quarn::FoldCase).
    std::vector<uint32_t> Match(const std::vector<Quarn::unistring>& foldedWords,
                                const Quarn::unistring& foldedText) const;
    bool NameBeginsWith(uint32_t item, const Quarn::unistring& foldedText) const;

private:
    using Entry = std::pair<Quarn::unistring, uint32_t>;
    std::vector<CalcListItem> mItems;
    std::vector<std::vector<Quarn::unistring>> mWords;
    std::vector<Quarn::unistring> mFoldedNames;
    std::vector<Entry> mWordEntries; // every word of every item, sorted
    std::vector<Entry> mNameEntries; // every name, sorted
};

/// Auto-completion of a formula while it is typed: the candidates at the
/// caret and the insertion of a picked one. Inside the parentheses of the
/// parameter function it offers that function's parameter words; after a
/// table occurrence's name and "::" the occurrence's fields; otherwise table
/// occurrences, fields of the context occurrence and functions whose words
/// begin with the typed words. Inside a text constant it offers nothing.
///
/// The owner hands over its candidate lists whenever they change
/// (SetCandidates); they are indexed then, and the fields of a named
/// occurrence are read once per change through the loader.
class FormulaCompletion {
public:
    /// Same as the calculation editor's limit, in UTF-16 units.
    static constexpr int32_t kMaxFormulaLength = 30000;

    /// The fields of the named table occurrence as table-field candidates,
    /// in name order; none for a name the file does not have.
    using TableFieldLoader = std::function<std::vector<CalcListItem>(const Quarn::unistring& occurrenceName)>;
    /// Writes a field of the context occurrence as the formula needs it.
    using FieldQualifier = std::function<void(Quarn::unistring& name)>;

    FormulaCompletion(TableFieldLoader loadTableFields, FieldQualifier qualifyFieldName);

    /// The general candidates (every table occurrence of the file, the
    /// context occurrence's fields, the functions) sorted by name, the
    /// parameter words, and the parameter function's name. The occurrences
    /// among them are also what a name before "::" is looked up in. Fields
    /// read for named occurrences are forgotten.
    void SetCandidates(std::vector<CalcListItem> general, std::vector<CalcListItem> parameters,
                       const Quarn::unistring& parameterFunctionName);

    /// The candidates at the caret. A default index of -1 asks for the one
    /// to preselect. The prefix is the word being completed; the function
    /// context flag is false when the candidates are parameter words, whose
    /// matched characters are then lit by the prefix. The candidates stay
    /// valid until the next call or the next SetCandidates.
    std::vector<const CalcListItem*> GetCompletions(const Quarn::unistring& text, int32_t caret,
                                                    int32_t& defaultIndex, Quarn::unistring& prefix,
                                                    bool& functionContext);

    /// Puts candidate `index` of the last GetCompletions in place of the
    /// word being completed in the text that call was given; the formula
    /// output is the owner's new edited formula. An index out of range writes nothing; an
    /// insertion that would pass kMaxFormulaLength leaves the formula as it
    /// was. When completeAgain comes back true the caller asks for
    /// completions again at the new caret. False when nothing was inserted.
    bool ApplyCompletion(int32_t index, Quarn::unistring& formula, int32_t& start, int32_t& length,
                         bool& completeAgain);

    const Quarn::unistring& GetCompletionText() const { return mCompletionText; }
    const Quarn::unistring& GetCompletionPrefix() const { return mCompletionPrefix; }
    int32_t GetCaret() const { return mCaret; }

    static bool IsWhiteSpaceChar(char16_t c);
    static bool IsCompletionBreakChar(char16_t c);

private:
    /// Table occurrences whose name ends the text and stands after a break
    /// character or at the start: the longest; empty when none.
    Quarn::unistring FindOccurrenceEnding(const Quarn::unistring& left) const;
    void CompleteTableFields(const Quarn::unistring& occurrenceName, int32_t& defaultIndex);
    void FilterCandidates(const CalcCandidateIndex& index, int32_t& defaultIndex, bool tableFields);
    void FilterParameterCandidates(int32_t& defaultIndex);

    TableFieldLoader mLoadTableFields;
    FieldQualifier mQualifyFieldName;

    CalcCandidateIndex mGeneral;
    CalcCandidateIndex mParameters;
    Quarn::unistring mParameterFunctionName;
    /// Occurrence names by their length, each length's names letter case
    /// folded with the first of their position in the general list.
    std::map<size_t, std::map<Quarn::unistring, Quarn::unistring>, std::greater<>> mOccurrencesByLength;
    std::map<Quarn::unistring, std::unique_ptr<CalcCandidateIndex>> mTableFields;

    Quarn::unistring mCompletionText;
    Quarn::unistring mCompletionPrefix;
    int32_t mCaret{0};
    std::vector<const CalcListItem*> mResults;
};
