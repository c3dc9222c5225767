// The spelling checker over Debian's en_US dictionary: a field of 1,000 and of
// 40,000 words checked whole (the text mapped to the engine's buffer, cut
// into chunks and walked word by word), and one keystroke's recheck of the
// word at the caret in a field of 40,000 characters (the word found, checked
// and its mark set on the text being edited). The same words go through a
// bare Hunspell spell() loop for comparison.
//
// Printed: the median time of each, the ratio of the checker to the bare
// loop, and how that ratio grows from 1,000 to 40,000 words (it should stay
// near 1: the checker's own cost is linear, as the loop's).

#include "BenchTiming.h"

#include "basekit/Directory.h"
#include "basekit/ResourceModule.h"
#include "entry/SpellChecker.h"
#include "entry/SpellTyping.h"
#include "platkit/XText.h"

#include <hunspell.hxx>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Clock;
using Bench::Median;
using Bench::Milliseconds;

constexpr const char16_t* kWords[] = {u"order",    u"shipped", u"to",     u"the",  u"customer", u"on",
                                      u"time",     u"with",    u"a",      u"note", u"about",    u"payment",
                                      u"recieved", u"adress",  u"letter", u"sent", u"Smiht",    u"tomorrow"};
constexpr int kRuns = 7;

std::u16string MakeText(size_t words) {
    std::u16string text;
    for (size_t i = 0; i < words; ++i)
        text += std::u16string(kWords[i % std::size(kWords)]) + u" ";
    return text;
}

std::vector<std::string> SplitWords(const std::u16string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char16_t c : text + u" ") {
        if (c == u' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += char(c);
        }
    }
    return words;
}

struct Sizes {
    double checker;
    double bare;
};

Sizes TimeWholeField(SpellChecker& checker, Hunspell& hunspell, size_t words) {
    const std::u16string text = MakeText(words);
    const std::vector<std::string> bareWords = SplitWords(text);
    std::vector<double> checked, bare;
    size_t found = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        found = checker.FindQuestionable(text, 0, text.size(), false).size();
        checked.push_back(Milliseconds(start, Clock::now()));
        start = Clock::now();
        size_t questionable = 0;
        for (const std::string& word : bareWords)
            questionable += hunspell.spell(word) ? 0 : 1;
        bare.push_back(Milliseconds(start, Clock::now()));
        if (questionable != found) std::fprintf(stderr, "the counts differ: %zu, %zu\n", found, questionable);
    }
    return {Median(checked), Median(bare)};
}

/// One keystroke at the end of a 40,000-character field: the word before the
/// caret is found, checked and marked.
double TimeKeystroke(SpellChecker& checker) {
    std::u16string text = MakeText(8000);
    text.resize(40000);
    XInteractiveText field;
    field.SetCharacters(text);
    std::vector<double> times;
    for (int run = 0; run < 200; ++run) {
        const auto start = Clock::now();
        size_t from = 0, to = 0;
        if (FindPrecedingSpellingWord(field.GetCharacters(), field.GetCharacters().size(), from, to))
            for (const SpellChecker::Questionable& q :
                 checker.FindQuestionable(field.GetCharacters(), from, to - from, false))
                field.MarkMisspelling(q.start, q.length, true);
        times.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(times);
}

} // namespace

int main() {
    std::shared_ptr<const Quarn::ResourceModule> english;
    const auto module =
        Quarn::UniversalPath::FromPlatform(std::string(OV_BENCH_BIN_DIR) + "/English/OVRsrc.DLL");
    if (Quarn::ResourceModule::Load(module, english).GetError() != 0) {
        std::fprintf(stderr, "cannot load the language module (build ov_resources)\n");
        return 1;
    }
    Quarn::ResourceModule::SetCurrent(english);
    Quarn::Directory::SetApplicationDirectory(
        Quarn::UniversalPath::FromPlatform(std::string(OV_BENCH_BIN_DIR)));
    const Quarn::UniversalPath main = GetMainDictionaryFolder().Append(u"en_US.aff");
    SpellChecker checker;
    if (checker.OpenDictionaries(main, {}).IsError()) {
        std::fprintf(stderr, "cannot open %s\n", main.GetPlatformFormat().c_str());
        return 1;
    }
    const std::string base = main.GetParent().GetPlatformFormat() + "/en_US";
    Hunspell hunspell((base + ".aff").c_str(), (base + ".dic").c_str());

    std::printf("spelling over en_US (median of %d runs):\n", kRuns);
    double ratios[2] = {};
    int at = 0;
    for (size_t words : {size_t(1'000), size_t(40'000)}) {
        const Sizes sizes = TimeWholeField(checker, hunspell, words);
        ratios[at++] = sizes.checker / sizes.bare;
        std::printf("  %6zu words: checker %8.2f ms, bare spell() loop %8.2f ms, ratio %.2f\n", words,
                    sizes.checker, sizes.bare, sizes.checker / sizes.bare);
    }
    std::printf("  ratio growth from 1,000 to 40,000 words: %.2f times\n", ratios[1] / ratios[0]);
    std::printf("  one keystroke's recheck in a field of 40,000 characters: %.3f ms\n",
                TimeKeystroke(checker));
    return 0;
}
