#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"

#include <memory>
#include <string>
#include <vector>

struct UCollator;

namespace Quarn {

class WordPrefixMatcher;

/// One criterion typed into a field of a find request, read with the find
/// operators (docs/find-criteria.md) for the field's data type: numbers,
/// dates, times and timestamps compare by value, text by the collation of
/// the field's index language (primary strength) and by word beginnings.
class DBFindCriterion {
public:
    /// What a criterion asks of a value.
    enum Kind : int32_t {
        kWordsBegin,   // plain text: each word begins a word of the value
        kWordsEqual,   // =text: each word is a whole word of the value
        kEmpty,        // = alone: the value is empty
        kNotEmpty,     // * alone
        kEqual,        // a value of another type, or ==text
        kLess,
        kLessOrEqual,
        kGreater,
        kGreaterOrEqual,
        kRange,        // a...b, both ends included
        kDuplicate,    // ! : the value is held by more than one record
        kInvalid,      // ? : a value that is no date or time; stored values always are
        kPattern,      // wildcards @ # * within the words, or with ==, the whole value
        kPhrase,       // "text": the phrase anywhere in the value
        kPhraseAtWord, // *"text": the phrase from the beginning of a word
    };

    /// Reads the typed text for a field of the data type. 500 (a date), 501
    /// (a time), 502 (a number) for a value that is no value of the field's
    /// type; 508 for operators that do not make a criterion (nothing to
    /// compare with, a range without both ends); 400 for a blank text.
    static DBError Parse(const unistring& text, int32_t dataType, const char* language, int32_t today,
                         DBFindCriterion& criterion);

    DBFindCriterion();
    ~DBFindCriterion();
    DBFindCriterion(DBFindCriterion&&) noexcept;
    DBFindCriterion& operator=(DBFindCriterion&&) noexcept;

    Kind GetKind() const { return mKind; }
    /// The value an equality, comparison or the range's lower end compares with,
    /// and the range's upper end.
    const DBData& GetLow() const { return mLow; }
    const DBData& GetHigh() const { return mHigh; }
    /// The words of a text criterion (plain or with =), and the folded text
    /// of a pattern or phrase.
    const std::vector<unistring>& GetWords() const { return mWords; }
    const unistring& GetText() const { return mText; }
    /// Whether the value meets the criterion; kDuplicate is judged by the
    /// caller, who knows the other records.
    bool Meets(const DBData& value) const;
    /// Orders two values of the criterion's type as it compares them: < 0, 0, > 0.
    int Compare(const DBData& a, const DBData& b) const;
    /// A criterion that every value not empty meets, kept for its Compare:
    /// values of the type ordered as finds order them, text by the language's
    /// collation.
    static DBFindCriterion OrderOf(int32_t dataType, const char* language);

private:
    bool MeetsText(const unistring& value) const;
    bool MatchesPattern(const unistring& pattern, const unistring& text, bool whole) const;

    Kind mKind{kWordsBegin};
    /// A pattern must end at a word's end (=), or take the whole value (==).
    bool mWholeWord{false};
    bool mWholeValue{false};
    int32_t mDataType{DBData::kTypeText};
    DBData mLow;
    DBData mHigh;
    unistring mText;
    std::vector<unistring> mWords;
    std::unique_ptr<WordPrefixMatcher> mMatcher;
    std::string mLanguage;
    UCollator* mCollator{nullptr};
};

} // namespace Quarn
