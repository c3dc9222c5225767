/*
 * Turns the text typed into a find field into a criterion and tests values against it. Parse fixes
 * the kind and fills just the members that kind needs: bounds, words, folded text or a matcher.
 * Meets first settles emptiness, then sends bounds to Compare and the text kinds to MeetsText,
 * which uses MatchesPattern for wildcards. The collator opened in Parse serves both Compare and
 * whole-word equality, and the object owns it until it is moved from or destroyed.
 */
#include "dbcore/DBFindCriterion.h"

#include "dbcore/DBWordMatch.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace Quarn {

namespace {

constexpr int32_t kNotADate = 500, kNotATime = 501, kNotANumber = 502, kNotACriterion = 508;

// Blank text gives an empty result: start runs to the end and the second loop stops there.
unistring Trim(const unistring& text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && u_isUWhiteSpace(text[start]))
        ++start;
    while (end > start && u_isUWhiteSpace(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

bool StartsWith(const unistring& text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

// Decides word boundaries for phrases and patterns. An apostrophe or hyphen is no word character,
// so a word begins again after it.
bool IsWordChar(char16_t c) {
    return u_isalnum(c) != 0;
}

bool HasWildcards(const unistring& text) {
    return text.find_first_of(u"*@#") != unistring::npos;
}

// Timestamps share the date's code through the default case.
int32_t NotAValueError(int32_t dataType) {
    switch (dataType) {
    case DBData::kTypeNumber:
        return kNotANumber;
    case DBData::kTypeTime:
        return kNotATime;
    default:
        return kNotADate;
    }
}

/// Reads a typed text as a value of the field's type; // in a date is today.
DBError ReadValue(const unistring& typed, int32_t dataType, int32_t today, DBData& value) {
    const unistring text = Trim(typed);
    if (text.empty()) return DBError(kNotACriterion);
    if (dataType == DBData::kTypeText) return value.SetAsText(text);
    if (dataType == DBData::kTypeContainer) return DBError(kNotACriterion);
    // Only a field of type date takes this shortcut; the caller supplies today, so parsing does
    // not depend on the clock.
    if (dataType == DBData::kTypeDate && text == u"//") {
        value.SetAsDate(today);
        return {};
    }
    if (dataType == DBData::kTypeNumber) {
        // The whole text must be a number: a number field's stored text may hold
        // anything, a criterion may not.
        const std::string utf8 = text.ToUTF8();
        // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
        // would otherwise reject a good number.
        errno = 0;
        char* end = nullptr;
        (void)std::strtod(utf8.c_str(), &end);
        // "12abc" stops at the a and "1e999" overflows; both are refused.
        if (end == utf8.c_str() || *end != '\0' || errno == ERANGE) return DBError(kNotANumber);
        value.SetAsText(text, DBData::kTypeNumber);
        return {};
    }
    if (value.SetAsText(text, dataType).IsError()) return DBError(NotAValueError(dataType));
    return {};
}

} // namespace

DBFindCriterion::DBFindCriterion() = default;
// The member initializers have already set mCollator to null, so the assignment has nothing to
// close here.
DBFindCriterion::DBFindCriterion(DBFindCriterion&& other) noexcept { *this = std::move(other); }

DBFindCriterion& DBFindCriterion::operator=(DBFindCriterion&& other) noexcept {
    // Without this check a self-move would close the collator and then keep the dangling pointer.
    if (this == &other) return *this;
    if (mCollator) ucol_close(mCollator);
    mKind = other.mKind;
    mWholeWord = other.mWholeWord;
    mWholeValue = other.mWholeValue;
    mDataType = other.mDataType;
    mLow = std::move(other.mLow);
    mHigh = std::move(other.mHigh);
    mText = std::move(other.mText);
    mWords = std::move(other.mWords);
    mMatcher = std::move(other.mMatcher);
    mLanguage = std::move(other.mLanguage);
    mCollator = other.mCollator;
    // Ownership passes over; otherwise both destructors would close the same collator.
    other.mCollator = nullptr;
    return *this;
}

DBFindCriterion::~DBFindCriterion() {
    if (mCollator) ucol_close(mCollator);
}

// The order of the tests matters, as the operators share characters. The language must not be
// null, because it is copied into a std::string. On an error the criterion may already hold a kind
// and some values, so callers must go by the returned error.
DBError DBFindCriterion::Parse(const unistring& typed, int32_t dataType, const char* language, int32_t today,
                               DBFindCriterion& criterion) {
    // Clears a reused criterion, so no matcher, words or bounds of an earlier parse remain, and
    // closes its old collator.
    criterion = DBFindCriterion();
    criterion.mDataType = dataType;
    criterion.mLanguage = language;
    UErrorCode status = U_ZERO_ERROR;
    // Opened before the operators are read, so every kind has it, which OrderOf depends on.
    // Failure is no error: comparisons then fall back to plain text order or folded case.
    criterion.mCollator = ucol_open(language, &status);
    if (U_FAILURE(status)) {
        criterion.mCollator = nullptr;
    } else {
        ucol_setStrength(criterion.mCollator, UCOL_PRIMARY);
    }

    unistring text = Trim(typed);
    // A relaxed search differs only for kana; primary strength already
    // disregards case and accents.
    if (StartsWith(text, u"~")) text = Trim(text.substr(1));
    if (text.empty()) return DBError(DBError::kNoFindCriteria);
    const bool isText = dataType == DBData::kTypeText;
    Kind& kind = criterion.mKind;

    if (text == u"!") {
        kind = kDuplicate;
        return {};
    }
    // Must come before the wildcard test, which would otherwise make a pattern of a lone star.
    if (text == u"*") {
        kind = kNotEmpty;
        return {};
    }
    if (text == u"?") {
        kind = kInvalid;
        return {};
    }
    if (StartsWith(text, u"=")) {
        const bool whole = StartsWith(text, u"==");
        const unistring rest = Trim(text.substr(whole ? 2 : 1));
        if (rest.empty()) {
            kind = kEmpty;
            return {};
        }
        // With wildcards, = asks for a match ending at a word's end and == for the whole value:
        // "=c@t" rejects "cats" but accepts "cat food", while "==c@t" rejects both.
        if (isText && HasWildcards(rest)) {
            kind = kPattern;
            criterion.mText = FoldCase(rest);
            criterion.mWholeValue = whole;
            criterion.mWholeWord = !whole;
            return {};
        }
        if (isText && !whole) {
            kind = kWordsEqual;
            criterion.mWords = WordPrefixMatcher::Words(rest, language);
            // An empty word list would be met by any non-empty value, since all_of is true for no
            // words.
            if (criterion.mWords.empty()) return DBError(kNotACriterion);
            return {};
        }
        kind = kEqual;
        return ReadValue(rest, dataType, today, criterion.mLow);
    }
    struct Comparison {
        std::u16string_view op;
        Kind kind;
    };
    // Two-character operators come first: were "<" tried before "<=", "<=5" would become kLess
    // with the value "=5".
    static constexpr Comparison kComparisons[] = {
        {u"<=", kLessOrEqual}, {u"\u2264", kLessOrEqual}, {u">=", kGreaterOrEqual}, {u"\u2265", kGreaterOrEqual},
        {u"<", kLess},         {u">", kGreater},
    };
    for (const Comparison& comparison : kComparisons) {
        if (!StartsWith(text, comparison.op)) continue;
        kind = comparison.kind;
        return ReadValue(text.substr(comparison.op.size()), dataType, today, criterion.mLow);
    }
    // The first three dots split the text, so "1....5" runs from 1 to .5. A missing end is refused
    // by ReadValue, and the ends are not checked for order: a low end above the high one matches
    // nothing.
    if (const size_t range = text.find(u"..."); range != unistring::npos) {
        kind = kRange;
        if (DBError error = ReadValue(text.substr(0, range), dataType, today, criterion.mLow); error.IsError())
            return error;
        return ReadValue(text.substr(range + 3), dataType, today, criterion.mHigh);
    }
    if (dataType == DBData::kTypeContainer) return DBError(kNotACriterion);
    // Outside text fields a bare value means equality, so "5" and "=5" read the same.
    if (!isText) {
        kind = kEqual;
        return ReadValue(text, dataType, today, criterion.mLow);
    }
    const bool atWord = StartsWith(text, u"*\"");
    const size_t open = atWord ? 1 : 0;
    // The length test keeps a lone quote from serving as both opening and closing mark. For *"new
    // y", eight characters with open at 1, the substring starts at 2 and takes 5: new y. Being
    // tested before the wildcards, quotes make * @ # literal.
    if (text.size() >= open + 2 && text[open] == u'"' && text.back() == u'"') {
        kind = atWord ? kPhraseAtWord : kPhrase;
        criterion.mText = FoldCase(text.substr(open + 1, text.size() - open - 2));
        // An empty phrase would be found in every value.
        if (criterion.mText.empty()) return DBError(kNotACriterion);
        return {};
    }
    if (HasWildcards(text)) {
        kind = kPattern;
        criterion.mText = FoldCase(text);
        return {};
    }
    criterion.mMatcher = std::make_unique<WordPrefixMatcher>(text, language);
    criterion.mWords = WordPrefixMatcher::Words(text, language);
    if (criterion.mMatcher->IsEmpty()) {
        // Only marks, no word: the marks are looked for as they stand.
        criterion.mMatcher.reset();
        kind = kPhrase;
        criterion.mText = FoldCase(text);
        return {};
    }
    kind = kWordsBegin;
    return {};
}

DBFindCriterion DBFindCriterion::OrderOf(int32_t dataType, const char* language) {
    // The star is accepted for each data type and returns before today is used, so the result can
    // be ignored; the collator and type are set by then.
    DBFindCriterion criterion;
    (void)Parse(u"*", dataType, language, 0, criterion);
    return criterion;
}

// Reads both values as mDataType, whatever kind was parsed. At primary strength, texts differing
// only in case or accents compare as 0.
int DBFindCriterion::Compare(const DBData& a, const DBData& b) const {
    const auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (mDataType) {
    case DBData::kTypeNumber:
        return order(a.GetAsNumber(), b.GetAsNumber());
    case DBData::kTypeDate:
        return order(a.GetAsDate(), b.GetAsDate());
    case DBData::kTypeTime:
        return order(a.GetAsTime(), b.GetAsTime());
    case DBData::kTypeTimestamp:
        return order(a.GetAsTimestamp(), b.GetAsTimestamp());
    default: {
        const unistring x = a.GetAsText();
        const unistring y = b.GetAsText();
        // Without a collator the order is by code units, so case and accents count.
        if (!mCollator) return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
        const UCollationResult result =
            ucol_strcoll(mCollator, x.data(), int32_t(x.size()), y.data(), int32_t(y.size()));
        return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
    }
    }
}

bool DBFindCriterion::Meets(const DBData& value) const {
    const bool empty = value.IsEmpty() || (mDataType == DBData::kTypeText && value.GetAsText().empty());
    switch (mKind) {
    case kEmpty:
        return empty;
    case kNotEmpty:
        return !empty;
    case kInvalid:
    case kDuplicate:
        return false;
    default:
        break;
    }
    // Comparisons and text searches do not find empty values: "<5" does not match an empty number
    // field.
    if (empty) return false;
    switch (mKind) {
    case kEqual:
        return Compare(value, mLow) == 0;
    case kLess:
        return Compare(value, mLow) < 0;
    case kLessOrEqual:
        return Compare(value, mLow) <= 0;
    case kGreater:
        return Compare(value, mLow) > 0;
    case kGreaterOrEqual:
        return Compare(value, mLow) >= 0;
    case kRange:
        return Compare(value, mLow) >= 0 && Compare(value, mHigh) <= 0;
    default:
        return MeetsText(value.GetAsText());
    }
}

bool DBFindCriterion::MeetsText(const unistring& value) const {
    switch (mKind) {
    case kWordsBegin:
        return mMatcher && mMatcher->Matches({value});
    case kWordsEqual: {
        const std::vector<unistring> words = WordPrefixMatcher::Words(value, mLanguage.c_str());
        // Word order and repetition do not count: "=new york" is met by a value with the words
        // york and new, and one word of the value may satisfy several of the criterion.
        return std::all_of(mWords.begin(), mWords.end(), [&](const unistring& word) {
            return std::any_of(words.begin(), words.end(), [&](const unistring& candidate) {
                return mCollator ? ucol_strcoll(mCollator, word.data(), int32_t(word.size()), candidate.data(),
                                                int32_t(candidate.size())) == UCOL_EQUAL
                                 : FoldCase(word) == FoldCase(candidate);
            });
        });
    }
    case kPhrase:
        return FoldCase(value).find(mText) != unistring::npos;
    case kPhraseAtWord: {
        const unistring folded = FoldCase(value);
        // Moves on by one character so overlapping finds are seen. For "an" in "banan an", the
        // finds at 1 and 3 follow letters and fail; the one at 6 follows a space and succeeds.
        for (size_t at = folded.find(mText); at != unistring::npos; at = folded.find(mText, at + 1))
            if (at == 0 || !IsWordChar(folded[at - 1])) return true;
        return false;
    }
    case kPattern:
        return MatchesPattern(mText, FoldCase(value), mWholeValue);
    default:
        return false;
    }
}

// Follows all possible matches at once instead of backtracking, so a run costs at most pattern
// length times text length. Both texts must already be case-folded. For "a*c" on "abc" from 0, the
// reachable positions go from {0} to {1}, then {1,2,3}, then {3}, the end of the text.
bool DBFindCriterion::MatchesPattern(const unistring& pattern, const unistring& text, bool whole) const {
    const size_t length = text.size();
    // The positions of the text that the pattern read so far can reach.
    std::vector<char> reach(length + 1, 0);
    std::vector<char> next(length + 1, 0);
    const auto run = [&](size_t start) {
        std::fill(reach.begin(), reach.end(), 0);
        reach[start] = 1;
        for (const char16_t c : pattern) {
            std::fill(next.begin(), next.end(), 0);
            bool any = false;
            // A star takes zero or more characters, so each position from the first reachable one
            // onward becomes reachable.
            if (c == u'*') {
                size_t first = 0;
                while (first <= length && !reach[first])
                    ++first;
                for (size_t t = first; t <= length; ++t) {
                    next[t] = 1;
                    any = true;
                }
            } else {
                for (size_t t = 0; t < length; ++t) {
                    if (!reach[t]) continue;
                    // @ takes any one character, # one digit, and everything else just itself.
                    const bool match = c == u'@' ? true : c == u'#' ? u_isdigit(text[t]) != 0 : text[t] == c;
                    if (match) {
                        next[t + 1] = 1;
                        any = true;
                    }
                }
            }
            reach.swap(next);
            // With no position left, the rest of the pattern cannot match.
            if (!any) return false;
        }
        if (whole) return reach[length] != 0;
        if (!mWholeWord) return true;
        // One reachable end at a word boundary is enough; a longer or shorter match may end inside
        // a word.
        for (size_t t = 0; t <= length; ++t)
            if (reach[t] && (t == length || !IsWordChar(text[t]))) return true;
        return false;
    };
    if (whole) return run(0);
    // Otherwise from the beginning of any word.
    for (size_t start = 0; start < length; ++start) {
        if (start > 0 && IsWordChar(text[start - 1])) continue;
        // Spaces and marks are skipped as starting points unless the pattern can begin with one.
        // Reading pattern[0] needs a non-empty pattern, which Parse ensures by requiring a
        // wildcard.
        if (!IsWordChar(text[start]) && pattern[0] != u'*' && pattern[0] != u'@' && text[start] != pattern[0])
            continue;
        if (run(start)) return true;
    }
    return false;
}

} // namespace Quarn
