/*
 * Splits a searched text and a set of values into words and tests whether each searched word
 * begins some value word. Words does the splitting through break iterators cached per thread.
 * WordPrefixMatcher turns words into primary collation keys and compares their leading bytes,
 * falling back to plain text comparison when no collator opens. FieldWordsMatcher splits the
 * search text once, then borrows one WordPrefixMatcher per distinct language for its collator and
 * language name, pairing values with languages by position.
 */
#include "dbcore/DBWordMatch.h"

#include <unicode/ubrk.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Quarn {

namespace {

/// Opening a word-break iterator costs far more than splitting one value:
/// a find splits every value of a column, so each thread keeps the
/// iterators of the few languages it split last and gives them new text.
class WordBreakers {
public:
    ~WordBreakers() {
        for (auto& kept : mKept) ubrk_close(kept.second);
    }
    // The returned iterator stays owned by this cache, so callers must not close it; a later call
    // for another language may close it when the cache is full. Null means that ICU could not open
    // one, and nothing is cached then.
    UBreakIterator* For(const char* language) {
        for (auto& kept : mKept)
            if (kept.first == language) return kept.second;
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* made = ubrk_open(UBRK_WORD, language, nullptr, 0, &status);
        if (U_FAILURE(status)) return nullptr;
        // The new iterator is opened before this point, so a failed open evicts nothing. The front
        // entry is the one opened earliest, as a hit does not reorder the list: with eight kept, a
        // ninth language closes the first.
        if (mKept.size() >= kMaxKept) {
            ubrk_close(mKept.front().second);
            mKept.erase(mKept.begin());
        }
        mKept.emplace_back(language, made);
        return made;
    }

private:
    static constexpr size_t kMaxKept = 8;
    std::vector<std::pair<std::string, UBreakIterator*>> mKept;
};

} // namespace

std::vector<unistring> WordPrefixMatcher::Words(const unistring& text, const char* language) {
    std::vector<unistring> words;
    if (text.empty()) return words;
    // One cache per thread lets the iterators, which carry the current text and position, be used
    // without a lock.
    thread_local WordBreakers breakers;
    UBreakIterator* breaks = breakers.For(language);
    if (!breaks) return words;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(breaks, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return words;
    int32_t start = ubrk_first(breaks);
    // Each pass handles the stretch from start to end, and the step start = end also runs after a
    // continue, so skipped stretches never join the next word. "red, blue" has boundaries 0, 3, 4,
    // 5 and 9, which gives "red" and "blue".
    for (int32_t end = ubrk_next(breaks); end != UBRK_DONE; start = end, end = ubrk_next(breaks)) {
        // Spaces and punctuation are no words.
        if (ubrk_getRuleStatus(breaks) == UBRK_WORD_NONE) continue;
        words.emplace_back(text.substr(size_t(start), size_t(end - start)));
    }
    // The iterator is kept: it must not point at text that goes away.
    ubrk_setText(breaks, nullptr, 0, &status);
    return words;
}

WordPrefixMatcher::WordPrefixMatcher(const unistring& text, const char* language)
    : mWords(Words(text, language)), mLanguage(language) {
    UErrorCode status = U_ZERO_ERROR;
    mCollator = ucol_open(language, &status);
    if (U_FAILURE(status)) {
        if (mCollator) ucol_close(mCollator);
        mCollator = nullptr;
    } else {
        // The strength must be set before the keys below are made, since it decides what goes into
        // them.
        ucol_setStrength(mCollator, UCOL_PRIMARY);
    }
    for (const unistring& word : mWords)
        mKeys.push_back(KeyOf(word));
}

WordPrefixMatcher::~WordPrefixMatcher() {
    if (mCollator) ucol_close(mCollator);
}

WordPrefixMatcher::Key WordPrefixMatcher::KeyOf(const unistring& word) const {
    Key key;
    if (!mCollator || word.empty()) return key;
    key.resize(64);
    int32_t length = ucol_getSortKey(mCollator, word.data(), int32_t(word.size()), key.data(), int32_t(key.size()));
    // ICU returns the full length needed even when the buffer is too small, so a key of 90 bytes
    // is cut short in the first call and written whole by the second.
    if (length > int32_t(key.size())) {
        key.resize(size_t(length));
        length = ucol_getSortKey(mCollator, word.data(), int32_t(word.size()), key.data(), length);
    }
    key.resize(size_t(std::max(length, 0)));
    // The sort key ends in a zero byte. Left in place, it would stop the key of "ab" from being a
    // prefix of the key of "abc".
    while (!key.empty() && key.back() == 0)
        key.pop_back();
    return key;
}

bool WordPrefixMatcher::Begins(const unistring& word, const unistring& candidate) const {
    // Without a collator the match is exact, so case and accents count; a candidate shorter than
    // the word fails.
    if (!mCollator) return candidate.compare(0, word.size(), word) == 0;
    return KeyBegins(KeyOf(word), KeyOf(candidate));
}

// The words of all values go into one pool, so "jo sm" matches the values "John" and "Smith". One
// candidate may serve several searched words, and a blank search matches nothing.
bool WordPrefixMatcher::Matches(const std::vector<unistring>& values) const {
    if (mWords.empty()) return false;
    // Each word of the values is keyed once, whatever the number of words looked for.
    std::vector<unistring> candidates;
    for (const unistring& value : values) {
        std::vector<unistring> words = Words(value, mLanguage.c_str());
        candidates.insert(candidates.end(), std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
    }
    // Without a collator every key is empty, and an empty key begins any other, so this case must
    // compare the texts instead.
    if (!mCollator) {
        return std::all_of(mWords.begin(), mWords.end(), [&](const unistring& word) {
            return std::any_of(candidates.begin(), candidates.end(),
                               [&](const unistring& candidate) { return Begins(word, candidate); });
        });
    }
    std::vector<Key> keys;
    keys.reserve(candidates.size());
    for (const unistring& candidate : candidates)
        keys.push_back(KeyOf(candidate));
    for (size_t w = 0; w < mWords.size(); ++w) {
        bool found = false;
        for (size_t c = 0; c < candidates.size() && !found; ++c)
            found = KeyBegins(mKeys[w], keys[c]);
        if (!found) return false;
    }
    return true;
}

FieldWordsMatcher::FieldWordsMatcher(const unistring& text, const std::vector<std::string>& languages)
    // The typed text splits by the rules common to all languages; each
    // field's own language decides only how its values split and compare.
    : mWords(WordPrefixMatcher::Words(text, "")) {
    for (const std::string& language : languages) {
        const WordPrefixMatcher* matcher = nullptr;
        for (const auto& made : mMatchers)
            if (made->GetLanguage() == language) matcher = made.get();
        if (!matcher) {
            // Built with an empty text, this matcher has no words and its own Matches would return
            // false; only Begins and GetLanguage are used. Languages "en", "de", "en" make two
            // matchers and three entries in mMatcherOfValue, whose raw pointers stay valid because
            // the matchers live on the heap while mMatchers grows.
            mMatchers.push_back(std::make_unique<WordPrefixMatcher>(unistring(), language.c_str()));
            matcher = mMatchers.back().get();
        }
        mMatcherOfValue.push_back(matcher);
    }
}

FieldWordsMatcher::~FieldWordsMatcher() = default;

bool FieldWordsMatcher::Matches(const std::vector<unistring>& values) const {
    if (mWords.empty()) return false;
    std::vector<std::vector<unistring>> valueWords;
    // Values beyond the languages given at construction have no matcher and are ignored.
    const size_t count = std::min(values.size(), mMatcherOfValue.size());
    valueWords.reserve(count);
    for (size_t i = 0; i < count; ++i)
        valueWords.push_back(WordPrefixMatcher::Words(values[i], mMatcherOfValue[i]->GetLanguage().c_str()));
    // Each value is already split, so the search only compares, stopping at the first candidate
    // that fits a word and at the first word that fits none.
    return std::all_of(mWords.begin(), mWords.end(), [&](const unistring& word) {
        for (size_t i = 0; i < count; ++i)
            for (const unistring& candidate : valueWords[i])
                if (mMatcherOfValue[i]->Begins(word, candidate)) return true;
        return false;
    });
}

} // namespace Quarn
