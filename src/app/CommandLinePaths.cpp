#include "app/CommandLinePaths.h"

#include "app/AppURLRequest.h"

#include "win/WinUser.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

struct Word {
    Quarn::unistring text;
    bool quoted{false};
};

// Splits the way the platform's entry joins the program's arguments into one
// line: blanks outside double quotes separate arguments; a run of backslashes
// before a double quote is halved and, when it was odd, the quote is a character
// of the argument; any other backslash is itself.
std::vector<Word> SplitWords(const Quarn::unistring& line) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        if (i >= line.size()) break;
        Word word;
        bool inQuotes = false;
        while (i < line.size()) {
            const char16_t c = line[i];
            if (c == u'\\') {
                size_t backslashes = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < line.size() && line[i] == u'"') {
                    word.text.append(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        word.text.push_back(u'"');
                        ++i;
                    }
                } else {
                    word.text.append(backslashes, u'\\');
                }
                continue;
            }
            if (c == u'"') {
                inQuotes = !inQuotes;
                word.quoted = true;
                ++i;
                continue;
            }
            if (!inQuotes && (c == u' ' || c == u'\t')) break;
            word.text.push_back(c);
            ++i;
        }
        words.push_back(std::move(word));
    }
    return words;
}

bool EqualsIgnoringCase(const Quarn::unistring& text, std::u16string_view name) {
    if (text.size() != name.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != name[i]) return false;
    }
    return true;
}

// The program's own switches. Any other word is a path: on this platform an
// absolute path begins with the separator that also begins a switch.
constexpr std::u16string_view kSwitches[] = {u"p", u"regserver", u"embedding", u"automation"};

bool IsSwitch(const Word& word) {
    if (word.quoted || word.text.size() < 2) return false;
    if (word.text[0] == u'-') return true;
    if (word.text[0] != u'/') return false;
    const Quarn::unistring name = word.text.substr(1);
    return std::any_of(std::begin(kSwitches), std::end(kSwitches),
                       [&name](std::u16string_view s) { return EqualsIgnoringCase(name, s); });
}

bool IsOwnAddress(const Quarn::unistring& text) {
    static constexpr std::u16string_view kScheme = u"ovp://";
    return text.size() >= kScheme.size() && EqualsIgnoringCase(text.substr(0, kScheme.size()), kScheme);
}

bool IsPathSwitch(const Word& word) {
    return !word.quoted && (word.text == u"/p" || word.text == u"/P");
}

// A file address (file:///a/b, file://localhost/a/b), as a desktop hands over
// files, is the path it names, decoded once; one of another host names no file
// here (empty).
Quarn::unistring PathOfFileAddress(const Quarn::unistring& word) {
    static constexpr std::u16string_view kScheme = u"file://";
    if (word.size() < kScheme.size() || !EqualsIgnoringCase(word.substr(0, kScheme.size()), kScheme)) return word;
    Quarn::unistring rest(word.substr(kScheme.size()));
    if (rest.size() >= 9 && EqualsIgnoringCase(rest.substr(0, 9), u"localhost")) rest = rest.substr(9);
    if (rest.empty() || rest[0] != u'/') return {};
    const std::optional<Quarn::unistring> path = DecodePercentEscapes(rest);
    return path ? *path : Quarn::unistring();
}

// The paths as typed: after the last "/p" switch when there is one.
std::vector<Quarn::unistring> TypedPaths(const Quarn::unistring& commandLine, bool& hasSwitch) {
    std::vector<Word> words = SplitWords(commandLine);
    const auto lastSwitch = std::find_if(words.rbegin(), words.rend(), IsPathSwitch);
    hasSwitch = lastSwitch != words.rend();
    const size_t start = hasSwitch ? static_cast<size_t>(words.rend() - lastSwitch) : 0;

    std::vector<Quarn::unistring> paths;
    for (size_t i = start; i < words.size(); ++i) {
        if (words[i].text.empty() || IsSwitch(words[i]) || IsOwnAddress(words[i].text)) continue;
        if (Quarn::unistring path = PathOfFileAddress(words[i].text); !path.empty()) paths.push_back(path);
    }
    // A path that ends with the separator names a folder, not a file.
    std::erase_if(paths, [](const Quarn::unistring& p) { return p.back() == u'/'; });
    return paths;
}

// The full path of a typed one: a relative path is read from the working folder.
Quarn::unistring FullPathOf(const Quarn::unistring& typed) {
    const DWORD needed = GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::vector<char16_t> buffer(needed);
    const DWORD length = GetFullPathNameW(typed.c_str(), needed, buffer.data(), nullptr);
    return length == 0 || length >= needed ? Quarn::unistring() : Quarn::unistring(buffer.data());
}

CommandLinePath MakeRecord(const Quarn::unistring& typed) {
    CommandLinePath record;
    const Quarn::unistring path = FullPathOf(typed);
    if (path.empty() || path.size() > kMaxCommandLinePath) return record;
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
    const std::vector<Word> words = SplitWords(commandLine);
    return !words.empty() && IsOwnAddress(words.front().text);
}

std::vector<Quarn::unistring> ExtractCommandLineAddresses(const Quarn::unistring& commandLine) {
    std::vector<Quarn::unistring> addresses;
    for (const Word& word : SplitWords(commandLine))
        if (IsOwnAddress(word.text)) addresses.push_back(word.text);
    return addresses;
}
