#include "app/CommandLinePaths.h"

#include <algorithm>

namespace {

struct Word {
    Quarn::unistring text;
    bool quoted{false};
};

// Splits at blanks outside double quotes; a quoted word keeps its blanks.
std::vector<Word> SplitWords(const Quarn::unistring& line) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        if (i >= line.size()) break;
        Word word;
        bool inQuotes = false;
        for (; i < line.size(); ++i) {
            const char16_t c = line[i];
            if (c == u'"') {
                inQuotes = !inQuotes;
                word.quoted = true;
                continue;
            }
            if (!inQuotes && (c == u' ' || c == u'\t')) break;
            word.text.push_back(c);
        }
        words.push_back(std::move(word));
    }
    return words;
}

bool IsSwitch(const Word& word) {
    if (word.quoted || word.text.size() < 2 || word.text[0] != u'/') return false;
    return std::all_of(word.text.begin() + 1, word.text.end(),
                       [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

bool IsPathSwitch(const Word& word) {
    return !word.quoted && (word.text == u"/p" || word.text == u"/P");
}

bool BeginsPath(const Word& word) {
    return !word.text.empty() && word.text[0] == u'/' && !IsSwitch(word);
}

// The paths as typed: after the last "/p" switch when there is one.
std::vector<Quarn::unistring> TypedPaths(const Quarn::unistring& commandLine, bool& hasSwitch) {
    std::vector<Word> words = SplitWords(commandLine);
    const auto lastSwitch = std::find_if(words.rbegin(), words.rend(), IsPathSwitch);
    hasSwitch = lastSwitch != words.rend();
    const size_t start = hasSwitch ? static_cast<size_t>(words.rend() - lastSwitch) : 0;

    std::vector<Quarn::unistring> paths;
    bool continuing = false; // the last path was unquoted and may go on with blanks
    for (size_t i = start; i < words.size(); ++i) {
        const Word& word = words[i];
        if (BeginsPath(word)) {
            paths.push_back(word.text);
            continuing = !word.quoted;
        } else if (continuing && !word.quoted && !IsSwitch(word)) {
            paths.back() += u" " + word.text;
        } else {
            continuing = false;
        }
    }
    // A path that ends with the separator names a folder, not a file.
    std::erase_if(paths, [](const Quarn::unistring& p) { return p.back() == u'/'; });
    return paths;
}

CommandLinePath MakeRecord(const Quarn::unistring& path) {
    CommandLinePath record;
    if (path.size() > kMaxCommandLinePath) return record;
    const size_t separator = path.find_last_of(u'/');
    record.folder = path.substr(0, separator + 1);
    record.name = path.substr(separator + 1);
    record.valid = true;
    return record;
}

} // namespace

void CountCommandLinePaths(const Quarn::unistring& commandLine, bool& hasSwitch, int& count) {
    count = static_cast<int>(TypedPaths(commandLine, hasSwitch).size());
}

void ExtractCommandLinePath(int n, CommandLinePath& record, const Quarn::unistring& commandLine) {
    bool hasSwitch = false;
    const std::vector<Quarn::unistring> paths = TypedPaths(commandLine, hasSwitch);
    record = n >= 1 && n <= static_cast<int>(paths.size()) ? MakeRecord(paths[n - 1]) : CommandLinePath{};
}

std::vector<CommandLinePath> ExtractCommandLinePaths(const Quarn::unistring& commandLine) {
    bool hasSwitch = false;
    std::vector<CommandLinePath> records;
    for (const Quarn::unistring& path : TypedPaths(commandLine, hasSwitch))
        records.push_back(MakeRecord(path));
    return records;
}

bool IsProductAddressCommandLine(const Quarn::unistring& commandLine) {
    static constexpr std::u16string_view kScheme = u"ovp://";
    if (commandLine.size() < kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        char16_t c = commandLine[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kScheme[i]) return false;
    }
    return true;
}
