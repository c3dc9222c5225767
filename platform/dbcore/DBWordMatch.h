#pragma once

#include "basekit/unistring.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

struct UCollator;

namespace Quarn {

/// Whether every word of a searched text begins a word of some value, words
/// compared by the collation of a language at primary strength (so letter case
/// and accents do not matter): a word begins another when its primary
/// collation key begins the other's, which is the rule a field's index keeps,
/// so that a find gives the same records with the index as without. Words are
/// found by the language's word breaks.
class WordPrefixMatcher {
public:
    WordPrefixMatcher(const unistring& text, const char* language);
    ~WordPrefixMatcher();
    WordPrefixMatcher(const WordPrefixMatcher&) = delete;
    WordPrefixMatcher& operator=(const WordPrefixMatcher&) = delete;

    /// No word to look for: the text is blank.
    bool IsEmpty() const { return mWords.empty(); }
    /// Every word begins a word of one of the values (each word may be in another).
    bool Matches(const std::vector<unistring>& values) const;
    /// The words of a text, in order.
    static std::vector<unistring> Words(const unistring& text, const char* language);

    /// The word begins the candidate word, by this language's collation.
    bool Begins(const unistring& word, const unistring& candidate) const;
    const std::string& GetLanguage() const { return mLanguage; }

private:
    using Key = std::vector<uint8_t>;
    /// The word's primary collation key without its closing zeros.
    Key KeyOf(const unistring& word) const;
    static bool KeyBegins(const Key& word, const Key& candidate) {
        return candidate.size() >= word.size() && std::equal(word.begin(), word.end(), candidate.begin());
    }

    std::vector<unistring> mWords;
    std::vector<Key> mKeys;
    std::string mLanguage;
    UCollator* mCollator{nullptr};
};

/// Quick find's test over the values of fields that index in different
/// languages: every word of the text begins a word of one of the values, each
/// value split into words and compared by its own field's language.
class FieldWordsMatcher {
public:
    /// `languages`: the index language of each value that Matches is given, in order.
    FieldWordsMatcher(const unistring& text, const std::vector<std::string>& languages);
    ~FieldWordsMatcher();
    FieldWordsMatcher(const FieldWordsMatcher&) = delete;
    FieldWordsMatcher& operator=(const FieldWordsMatcher&) = delete;

    bool IsEmpty() const { return mWords.empty(); }
    bool Matches(const std::vector<unistring>& values) const;

private:
    std::vector<unistring> mWords;
    std::vector<std::unique_ptr<WordPrefixMatcher>> mMatchers;
    std::vector<const WordPrefixMatcher*> mMatcherOfValue;
};

} // namespace Quarn
