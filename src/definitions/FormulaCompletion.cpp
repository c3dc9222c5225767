/*
 * Finds what can complete the word at the caret of a formula and inserts the chosen candidate.
 * SetCandidates indexes the owner's lists; GetCompletions then decides from the text before the
 * caret whether parameter words, one occurrence's fields or the general list apply, and filters
 * that index into mResults. ApplyCompletion relies on the text, caret, prefix and results kept by
 * that call, so it must follow it. The results point into the indexes and are dropped when
 * SetCandidates replaces them.
 */
#include "definitions/FormulaCompletion.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBResource.h"
#include "definitions/CalcFormulaEdit.h"

#include <unicode/uchar.h>

#include <algorithm>

using Quarn::unistring;

namespace {

constexpr int32_t kClientTextGroup = 329;
/// What the completion text becomes once the parameter function is in.
constexpr int32_t kParameterFunctionText = 89;

constexpr std::u16string_view kPrefixSeparators = u" \u2010";
// Underscores and parentheses split candidates but not typed text. Typed "first_n" therefore stays
// one word and matches no word of "first_name" (first, name); Match still finds that item by its
// whole name.
constexpr std::u16string_view kCandidateSeparators = u"_ \u2010()";

int32_t Length(const unistring& text) {
    return static_cast<int32_t>(text.size());
}

bool BeginsWith(const unistring& text, const unistring& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Runs of separators give no empty words: "Order_Total (net)" split at the candidate separators
// becomes order, total, net.
std::vector<unistring> FoldedWords(std::u16string_view text, std::u16string_view separators) {
    std::vector<unistring> words;
    size_t begin = 0;
    while (begin < text.size()) {
        if (separators.find(text[begin]) != std::u16string_view::npos) {
            ++begin;
            continue;
        }
        size_t end = begin;
        while (end < text.size() && separators.find(text[end]) == std::u16string_view::npos) ++end;
        words.push_back(Quarn::FoldCase(unistring(text.substr(begin, end - begin))));
        begin = end;
    }
    return words;
}

/// Each typed word begins a candidate word after the one the previous typed
/// word began.
bool WordsMatchInOrder(const std::vector<unistring>& candidateWords, const std::vector<unistring>& typedWords) {
    // Taking the earliest fitting word leaves the most words for the rest, so no backtracking is
    // needed. For customer, first, name the typed "cu na" matches customer, skips first and
    // matches name; "na cu" fails, as nothing follows name.
    size_t next = 0;
    for (const unistring& typed : typedWords) {
        while (next < candidateWords.size() && !BeginsWith(candidateWords[next], typed)) ++next;
        if (next == candidateWords.size()) return false;
        // Moves past the matched word, so that one candidate word cannot serve two typed words.
        ++next;
    }
    return true;
}

bool IsQuotationMark(char16_t c) {
    return c == u'"' || c == u'\u201C' || c == u'\u201D';
}

bool SameNoCase(const unistring& a, const unistring& b) {
    return Quarn::FoldCase(a) == Quarn::FoldCase(b);
}

/// A quoted name without its ${ } and the escapes of "}" and "\".
unistring Unwrap(unistring word) {
    if (!BeginsWith(word, u"${")) {
        if (!word.empty() && word.back() == u'}') word.pop_back();
        return word;
    }
    word.erase(0, 2);
    if (!word.empty() && word.back() == u'}') word.pop_back();
    unistring name;
    for (size_t i = 0; i < word.size(); ++i) {
        // A backslash is dropped and the character after it kept as it is: "${a\}b}" gives "a}b".
        // A backslash at the very end has nothing to escape and is kept.
        if (word[i] == u'\\' && i + 1 < word.size()) ++i;
        name += word[i];
    }
    return name;
}

} // namespace

CalcCandidateIndex::CalcCandidateIndex(std::vector<CalcListItem> items, WordSource source) : mItems(std::move(items)) {
    mWords.reserve(mItems.size());
    mFoldedNames.reserve(mItems.size());
    // An item's id is its position in mItems, and mWords and mFoldedNames are filled in the same
    // order, so one id serves all three.
    for (uint32_t id = 0; id < mItems.size(); ++id) {
        const CalcListItem& item = mItems[id];
        mWords.push_back(FoldedWords(source == kNameWords ? item.name : item.searchWords, kCandidateSeparators));
        mFoldedNames.push_back(Quarn::FoldCase(item.name));
        mNameEntries.emplace_back(mFoldedNames.back(), id);
        for (const unistring& word : mWords.back()) mWordEntries.emplace_back(word, id);
    }
    // Match searches these entries by bisection and needs them sorted. Sorting also puts equal
    // pairs side by side for the removal: an item named "Date Date" keeps one entry for date.
    std::ranges::sort(mWordEntries);
    mWordEntries.erase(std::unique(mWordEntries.begin(), mWordEntries.end()), mWordEntries.end());
    std::ranges::sort(mNameEntries);
}

std::vector<uint32_t> CalcCandidateIndex::Match(const std::vector<unistring>& foldedWords,
                                                const unistring& foldedText) const {
    std::vector<uint32_t> found;
    if (foldedWords.empty()) {
        found.resize(mItems.size());
        for (uint32_t id = 0; id < found.size(); ++id) found[id] = id;
        return found;
    }
    // In sorted entries, those beginning with the prefix stand together from the lower bound on,
    // so the walk can stop at the first that does not.
    const auto eachBeginning = [](const std::vector<Entry>& entries, const unistring& prefix, auto&& take) {
        auto it = std::ranges::lower_bound(entries, prefix, {}, &Entry::first);
        for (; it != entries.end() && BeginsWith(it->first, prefix); ++it) take(it->second);
    };
    // The first typed word only narrows the search; each item it reaches is then checked against
    // all the typed words.
    eachBeginning(mWordEntries, foldedWords.front(), [&](uint32_t id) {
        if (WordsMatchInOrder(mWords[id], foldedWords)) found.push_back(id);
    });
    if (!foldedText.empty()) eachBeginning(mNameEntries, foldedText, [&](uint32_t id) { found.push_back(id); });
    // An item may be found through several of its words and again by its name. Sorting the ids
    // brings back list order and lets the repeats be removed.
    std::ranges::sort(found);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The item must be a valid position in Items(); it is not checked here.
bool CalcCandidateIndex::NameBeginsWith(uint32_t item, const unistring& foldedText) const {
    return BeginsWith(mFoldedNames[item], foldedText);
}

FormulaCompletion::FormulaCompletion(TableFieldLoader loadTableFields, FieldQualifier qualifyFieldName)
    : mLoadTableFields(std::move(loadTableFields)), mQualifyFieldName(std::move(qualifyFieldName)) {}

void FormulaCompletion::SetCandidates(std::vector<CalcListItem> general, std::vector<CalcListItem> parameters,
                                      const unistring& parameterFunctionName) {
    // The results point into the indexes replaced below, so they must go first.
    mResults.clear();
    mTableFields.clear();
    mOccurrencesByLength.clear();
    // This has to run before the general list is moved into its index. When two occurrence names
    // differ only in letter case, emplace keeps the first.
    for (const CalcListItem& item : general)
        if (item.kind == kTableOccurrence)
            mOccurrencesByLength[item.name.size()].emplace(Quarn::FoldCase(item.name), item.name);
    mGeneral = CalcCandidateIndex(std::move(general), CalcCandidateIndex::kNameWords);
    mParameters = CalcCandidateIndex(std::move(parameters), CalcCandidateIndex::kSearchWords);
    mParameterFunctionName = parameterFunctionName;
}

bool FormulaCompletion::IsWhiteSpaceChar(char16_t c) {
    switch (u_charType(c)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    case U_CONTROL_CHAR:
        // Of the control characters only tab through carriage return count as white space.
        return c >= 0x09 && c <= 0x0D;
    default:
        return false;
    }
}

bool FormulaCompletion::IsCompletionBreakChar(char16_t c) {
    if (IsWhiteSpaceChar(c)) return true;
    constexpr std::u16string_view kBreaks = u"+\uFF0B-\uFF0D*\uFF0A/\uFF0F&\uFF06=\uFF1D>\uFF1E<\uFF1C;\uFF1B"
                                            u"\u2260\u2264\u2266\u2265\u2267";
    return kBreaks.find(c) != std::u16string_view::npos;
}

std::vector<const CalcListItem*> FormulaCompletion::GetCompletions(const unistring& text, int32_t caret,
                                                                   int32_t& defaultIndex, unistring& prefix,
                                                                   bool& functionContext) {
    functionContext = true;
    mResults.clear();
    prefix = mCompletionPrefix;
    if (text.empty()) return {};
    mCompletionText = text;
    mCaret = std::clamp(caret, 0, Length(text));
    const unistring before = text.substr(0, static_cast<size_t>(mCaret));
    // An odd number of quotation marks before the caret means that a text constant is still open.
    // Straight and curly marks count alike.
    if (std::ranges::count_if(before, IsQuotationMark) % 2 != 0) return {};

    size_t lastBreak = unistring::npos;
    for (size_t i = before.size(); i-- > 0;)
        if (IsCompletionBreakChar(before[i])) {
            lastBreak = i;
            break;
        }

    const size_t nameLength = mParameterFunctionName.size();
    size_t openPos = unistring::npos;
    bool inParameters = false;
    if (nameLength > 0 && before.size() >= nameLength + 1) {
        // Only the last "(" before the caret is looked at, and a ")" after it means that the caret
        // is outside again.
        openPos = before.rfind(u'(');
        const size_t closePos = before.rfind(u')');
        if (openPos != unistring::npos && (closePos == unistring::npos || closePos < openPos)) {
            // Break characters may stand between the name and "(". With a parameter function named
            // Get, "x + Get ( La" has "(" at 8, end moves back to 7 and start is 4, after a space,
            // so the caret is in its parameters.
            size_t end = openPos; // one past the last character of the word before "("
            while (end > 0 && IsCompletionBreakChar(before[end - 1])) --end;
            if (end >= nameLength) {
                const size_t start = end - nameLength;
                // The name must stand alone: "Target(" also ends in "get", but the "r" before it
                // is no break character.
                inParameters = SameNoCase(before.substr(start, nameLength), mParameterFunctionName) &&
                               (start == 0 || IsCompletionBreakChar(before[start - 1]));
            }
        }
    }
    const size_t colonPos = before.rfind(u"::");

    if (inParameters) {
        size_t start = openPos + 1;
        while (start < before.size() && IsWhiteSpaceChar(before[start])) ++start;
        mCompletionPrefix = before.substr(start);
        FilterParameterCandidates(defaultIndex);
        functionContext = false;
    } else if (colonPos != unistring::npos && (lastBreak == unistring::npos || colonPos > lastBreak)) {
        // Known occurrence names are tried first, because they may hold break characters. In "Line
        // Items::Pr" the last break is the space, yet the whole "Line Items" is found; taking the
        // word after the break would give only "Items".
        const unistring left = before.substr(0, colonPos);
        const unistring occurrence = FindOccurrenceEnding(left);
        if (!occurrence.empty()) {
            mCompletionPrefix = before.substr(colonPos + 2);
            CompleteTableFields(occurrence, defaultIndex);
        } else {
            // A quoted name may hold break characters itself: it is taken whole.
            const size_t quoteStart = !left.empty() && left.back() == u'}' ? left.rfind(u"${") : unistring::npos;
            const size_t wordStart = quoteStart != unistring::npos ? quoteStart
                                     : lastBreak == unistring::npos ? 0
                                                                    : lastBreak + 1;
            const unistring word = left.substr(wordStart);
            // Nothing stands between the last break and "::", so there is no occurrence to look
            // up.
            if (word.empty()) return {};
            mCompletionPrefix = before.substr(colonPos + 2);
            CompleteTableFields(Unwrap(word), defaultIndex);
        }
    } else {
        mCompletionPrefix = before.substr(lastBreak == unistring::npos ? 0 : lastBreak + 1);
        // A word that begins with a straight quotation mark is a closed text constant here, since
        // an open one has returned above.
        if (!mCompletionPrefix.empty() && mCompletionPrefix.front() != u'"') FilterCandidates(mGeneral, defaultIndex, false);
    }
    prefix = mCompletionPrefix;
    return mResults;
}

unistring FormulaCompletion::FindOccurrenceEnding(const unistring& left) const {
    // The map runs from the longest length down, so "Line Items" is found before an occurrence
    // named "Items".
    for (const auto& [length, names] : mOccurrencesByLength) {
        if (length > left.size()) continue;
        const size_t start = left.size() - length;
        if (start > 0 && !IsCompletionBreakChar(left[start - 1])) continue;
        const auto found = names.find(Quarn::FoldCase(left.substr(start)));
        // Returns the name as the list spells it, so that different letter case in the formula
        // shares one entry in mTableFields.
        if (found != names.end()) return found->second;
    }
    return {};
}

void FormulaCompletion::CompleteTableFields(const unistring& occurrenceName, int32_t& defaultIndex) {
    mResults.clear();
    // Fields are loaded on first use. An empty list is kept too, as an index without items, and so
    // is not asked for again until SetCandidates clears the map.
    auto& fields = mTableFields[occurrenceName];
    if (!fields)
        fields = std::make_unique<CalcCandidateIndex>(mLoadTableFields ? mLoadTableFields(occurrenceName)
                                                                       : std::vector<CalcListItem>{},
                                                      CalcCandidateIndex::kNameWords);
    FilterCandidates(*fields, defaultIndex, true);
}

void FormulaCompletion::FilterCandidates(const CalcCandidateIndex& index, int32_t& defaultIndex, bool tableFields) {
    const std::vector<unistring> words = FoldedWords(mCompletionPrefix, kPrefixSeparators);
    // Without a typed word the general list would offer everything, so it offers nothing; right
    // after "::" every field of the occurrence is wanted.
    if (words.empty() && !tableFields) return;
    const unistring folded = Quarn::FoldCase(mCompletionPrefix);
    int32_t contextFields = 0;
    bool anyOccurrence = false;
    for (const uint32_t id : index.Match(words, folded)) {
        const CalcListItem& item = index.Items()[id];
        // The size before the push is the position this item is about to take. A function whose
        // name begins with the typed text is preselected before other kinds.
        if (defaultIndex == -1 && item.kind == kFunction && index.NameBeginsWith(id, folded))
            defaultIndex = static_cast<int32_t>(mResults.size());
        if (item.kind == kContextField) ++contextFields;
        if (item.kind == kTableOccurrence) anyOccurrence = true;
        mResults.push_back(&item);
    }
    // With two context fields and one occurrence found, and no such function, the default is 2. It
    // stays in range because the occurrence adds at least one result to the fields counted.
    if (defaultIndex == -1 && !mResults.empty()) defaultIndex = anyOccurrence ? contextFields : 0;
}

// Unlike the general list, parameter words are all offered when nothing is typed yet; the empty
// text then begins every name and the first one is preselected.
void FormulaCompletion::FilterParameterCandidates(int32_t& defaultIndex) {
    const std::vector<unistring> words = FoldedWords(mCompletionPrefix, kPrefixSeparators);
    const unistring folded = Quarn::FoldCase(mCompletionPrefix);
    for (const uint32_t id : mParameters.Match(words, folded)) {
        if (defaultIndex == -1 && mParameters.NameBeginsWith(id, folded))
            defaultIndex = static_cast<int32_t>(mResults.size());
        mResults.push_back(&mParameters.Items()[id]);
    }
    if (defaultIndex == -1 && !mResults.empty()) defaultIndex = 0;
}

bool FormulaCompletion::ApplyCompletion(int32_t index, unistring& formula, int32_t& start, int32_t& length,
                                        bool& completeAgain) {
    // Returns before any output is written, so the caller's values stay as they were.
    if (index < 0 || static_cast<size_t>(index) >= mResults.size()) return false;
    const CalcListItem& item = *mResults[static_cast<size_t>(index)];
    completeAgain = false;
    unistring edited = mCompletionText;
    const int32_t prefixLength = std::min(Length(mCompletionPrefix), mCaret);
    const int32_t tokenStart = mCaret - prefixLength;
    // Every insertion, closing parenthesis included, keeps the formula
    // within the limit; one that would pass it changes nothing.
    bool inserted = false;
    const auto replaceToken = [&](const unistring& text) {
        // The replaced prefix is taken off the sum: 29998 units with 6 inserted for a prefix of 3
        // would make 30001, which is refused.
        if (Length(edited) + Length(text) - prefixLength > kMaxFormulaLength) return false;
        edited.replace(static_cast<size_t>(tokenStart), static_cast<size_t>(prefixLength), text);
        inserted = true;
        return true;
    };
    const auto quoted = [](const unistring& name, bool valid) {
        return valid ? name : Quarn::DBCalcScan::QuoteName(name);
    };

    if (item.kind == kTableOccurrence) {
        const unistring text = quoted(item.name, Quarn::DBCalcScan::ValidTableName(item.name)) + u"::";
        if (replaceToken(text)) {
            // The caret lands after "::", where asking again offers the occurrence's fields.
            start = tokenStart + Length(text);
            completeAgain = true;
        }
    } else if (item.kind == kParameterWord) {
        size_t next = static_cast<size_t>(mCaret);
        while (next < edited.size() && IsWhiteSpaceChar(edited[next])) ++next;
        // A ")" already there is reused and the caret put behind it. For "Get ( La )" with the
        // caret at 8, next is 9, and LastError gives 9 + 1 - 2 + 9 = 17, the end of "Get (
        // LastError )".
        const bool closed = next < edited.size() && edited[next] == u')';
        unistring text = item.name;
        // A space before the word is matched by one before the added ")": "Get ( La" ends in " )",
        // "Get(La" in ")".
        if (!closed) text += tokenStart > 0 && edited[size_t(tokenStart - 1)] == u' ' ? u" )" : u")";
        if (replaceToken(text)) {
            start = closed ? static_cast<int32_t>(next) + 1 - prefixLength + Length(item.name) : tokenStart + Length(text);
            length = 0;
        }
    } else if (item.kind == kContextField || item.kind == kTableField) {
        unistring text = quoted(item.name, Quarn::DBCalcScan::ValidFieldName(item.name));
        // Only context fields go through the qualifier; a table field already has its occurrence
        // and "::" in front of it.
        if (item.kind == kContextField && mQualifyFieldName) mQualifyFieldName(text);
        if (replaceToken(text)) {
            start = tokenStart + Length(text);
            length = 0;
        }
    } else if (!mParameterFunctionName.empty() && SameNoCase(item.name, mParameterFunctionName)) {
        // This branch comes before the one for functions, which would insert the prototype instead
        // of empty parentheses for parameter words.
        const unistring text = item.name + u" (  )";
        start = tokenStart;
        if (replaceToken(text)) {
            CalcFormulaEdit::SelectParameters(text, start, length);
            length = 0;
            formula = edited;
            // The kept text is no longer the formula from here on, so GetCompletions must be given
            // the new formula before another candidate is applied.
            mCompletionText = Quarn::DBResource::GetResourceString(kClientTextGroup, kParameterFunctionText);
            completeAgain = true;
            return true;
        }
    } else if (item.kind == kFunction) {
        start = tokenStart;
        if (replaceToken(item.prototype)) {
            // A prototype longer than the name has parameters to select; otherwise the caret goes
            // right after the name.
            if (item.prototype.size() > item.name.size()) {
                CalcFormulaEdit::SelectParameters(item.prototype, start, length);
            } else {
                start = tokenStart + Length(item.name);
                length = 0;
            }
        }
    }
    // After a refused insertion this is still the text given to GetCompletions, and the result is
    // false.
    formula = edited;
    return inserted;
}
