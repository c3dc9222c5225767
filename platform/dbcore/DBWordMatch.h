#pragma once

#include "basekit/unistring.h"

#include <string>
#include <vector>

struct UCollator;

namespace Quarn {

/// Whether every word of a searched text begins a word of some value, words
/// compared by the collation of a language at primary strength (so letter case
/// and accents do not matter). Words are found by the language's word breaks.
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

private:
    bool Begins(const unistring& word, const unistring& candidate) const;
    std::vector<unistring> mWords;
    std::string mLanguage;
    UCollator* mCollator{nullptr};
};

} // namespace Quarn
