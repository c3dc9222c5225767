/*
 * Keeps a registry-like tree of keys and typed values in memory and mirrors it in one text file
 * that several processes may share. Readers hold the process mutex and call Refresh, which loads
 * the file again when its stamp has changed. Writers go through Mutate, which also holds a lock
 * file, refreshes, applies the change and has Save replace the file by a rename. Load passes the
 * file's bytes through Parse and LineReader; Save gets its text from Serialize. mRoots, mStamp and
 * mLoaded are the shared state, so a Refresh has to come before the tree is looked at.
 */
#include "win/RegistryStore.h"
#include "win/WinRegistry.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

// The store file, one line each:
//
//   # comment
//   orvel-registry 1
//   key HKEY_CURRENT_USER "Software" "Orvel"
//   value "Language" dword 9
//   value "Window" sz "10 20 300 400"
//   value "Icon" binary <0a0bff>
//   value "" raw 7 <610000000000>
//
// A key line names a root and the key's path below it, one quoted name per
// level; the value lines after it belong to that key. Texts are UTF-8 in double
// quotes with the escapes \\ \" \n \r \t and \u{hex} (any other control
// character, and a UTF-16 unit with no UTF-8 form). A REG_SZ value is written as
// sz when its bytes are one NUL-terminated UTF-16 text and a REG_DWORD as dword
// when it has four bytes; any other data is written as its bytes, so every value
// reads back exactly as it was set.

namespace Win {

using Quarn::unistring;

namespace {

constexpr const char* kFileName = "registry.txt";
constexpr std::string_view kHeader = "orvel-registry 1";
// Far more than any user's settings take; a larger store is not one the program wrote.
constexpr size_t kMaxStoreSize = size_t(16) << 20;

struct RootName {
    RegistryStore::Root root;
    std::string_view name;
};
// Used in both directions: Serialize walks it to write the roots in this order, and RootByName
// searches it while reading. A name changed here would make the key lines of existing stores
// unreadable.
constexpr std::array<RootName, RegistryStore::kRootCount> kRootNames{{
    {RegistryStore::kClassesRoot, "HKEY_CLASSES_ROOT"},
    {RegistryStore::kCurrentUser, "HKEY_CURRENT_USER"},
    {RegistryStore::kLocalMachine, "HKEY_LOCAL_MACHINE"},
    {RegistryStore::kUsers, "HKEY_USERS"},
}};

std::optional<RegistryStore::Root> RootByName(std::string_view name) {
    for (const RootName& r : kRootNames) {
        if (r.name == name) return r.root;
    }
    return std::nullopt;
}

// ---- writing

void AppendHexDigits(std::string& out, uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    out += buffer;
}

// Writes one text so that it stays on a single line and ReadText can rebuild the same UTF-16
// units. Line breaks have to be escaped because Parse cuts the store at each newline before it
// looks at quotes.
void AppendQuoted(std::string& out, std::u16string_view text) {
    out.push_back('"');
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool pairStart = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                               text[i + 1] <= 0xDFFF;
        if (pairStart) {
            out += Quarn::ToUTF8(text.substr(i, 2));
            // The low half was written with the high one; without this step it would be seen again
            // as a lone surrogate.
            ++i;
        } else if (c == u'"' || c == u'\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
            out += "\\u{";
            AppendHexDigits(out, c);
            out.push_back('}');
        } else {
            out += Quarn::ToUTF8(text.substr(i, 1));
        }
    }
    out.push_back('"');
}

void AppendBytes(std::string& out, const std::vector<BYTE>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.push_back('<');
    for (BYTE b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    out.push_back('>');
}

// The text of a REG_SZ value whose bytes are exactly one NUL-terminated text.
std::optional<std::u16string> PlainText(const RegistryStore::Value& v) {
    const size_t n = v.data.size();
    // An odd length, a missing terminator or fewer than two bytes means the data is not a whole
    // text; AppendValue then writes it as raw bytes rather than lose the difference.
    if (v.type != REG_SZ || n < 2 || n % 2 != 0 || v.data[n - 1] != 0 || v.data[n - 2] != 0)
        return std::nullopt;
    std::u16string text(n / 2 - 1, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(v.data[2 * i] | (v.data[2 * i + 1] << 8));
    return text;
}

// Picks the most readable form that loses nothing. The last branch takes what the others refuse,
// such as a REG_DWORD of three bytes or an unterminated REG_SZ, and therefore writes the type
// number beside the bytes.
void AppendValue(std::string& out, const RegistryStore::Value& v) {
    out += "value ";
    AppendQuoted(out, v.name);
    if (const auto text = PlainText(v)) {
        out += " sz ";
        AppendQuoted(out, *text);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        // The lowest byte comes first, so 09 00 00 00 is 9. The top byte is widened to unsigned
        // before its shift, because a BYTE is promoted to int and a value of 0x80 or more would
        // reach the sign bit.
        const uint32_t n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (uint32_t(v.data[3]) << 24);
        out += " dword " + std::to_string(n);
    } else if (v.type == REG_BINARY) {
        out += " binary ";
        AppendBytes(out, v.data);
    } else {
        out += " raw " + std::to_string(v.type) + " ";
        AppendBytes(out, v.data);
    }
    out.push_back('\n');
}

// Walks the tree depth first, with a key's values ahead of its subkeys. The path holds pointers to
// the names inside the tree, so the tree must not change during the walk; each level pushes its
// name before the call and pops it afterwards, leaving the path as the caller had it.
void AppendKey(std::string& out, std::string_view rootName, std::vector<const unistring*>& path,
               const RegistryStore::Key& key) {
    // A root needs its own line only for its values; every other key is written,
    // empty or not, so that empty keys survive too.
    if (!path.empty() || !key.values.empty()) {
        out += "key ";
        out += rootName;
        for (const unistring* name : path) {
            out.push_back(' ');
            AppendQuoted(out, *name);
        }
        out.push_back('\n');
        for (const RegistryStore::Value& v : key.values)
            AppendValue(out, v);
    }
    for (const auto& [folded, sub] : key.subkeys) {
        path.push_back(&sub->name);
        AppendKey(out, rootName, path, *sub);
        path.pop_back();
    }
}

// The comment lines can stand above the header because Parse skips comments before it expects the
// header.
std::string Serialize(const RegistryStore::Key (&roots)[RegistryStore::kRootCount]) {
    std::string out = "# The registry of this user for Orvel. The program rewrites this file whole on every\n"
                      "# change; edit it only while the program is not running.\n";
    out += kHeader;
    out.push_back('\n');
    for (const RootName& r : kRootNames) {
        std::vector<const unistring*> path;
        AppendKey(out, r.name, path, roots[r.root]);
    }
    return out;
}

// ---- reading

struct Token {
    enum Kind { kWord, kText, kBytes } kind{kWord};
    std::string word;
    unistring text;
    std::vector<BYTE> bytes;
};

// Cuts one line into words, quoted texts and byte strings. mAt is the read position, and each
// successful read leaves it just behind its token. The line is only viewed, not copied, so the
// store text must outlive the reader.
class LineReader {
public:
    explicit LineReader(std::string_view line) : mLine(line) {}

    // Splits the line; false with a problem when it cannot.
    bool Tokenize(std::vector<Token>& tokens, std::string& problem) {
        for (;;) {
            while (mAt < mLine.size() && (mLine[mAt] == ' ' || mLine[mAt] == '\t'))
                ++mAt;
            if (mAt >= mLine.size()) return true;
            Token t;
            const char c = mLine[mAt];
            // The first character alone decides the kind of token. ReadWord is reached only on a
            // character that it consumes, so the loop moves forward on each round. Blanks between
            // tokens are optional where a quote or < starts the next one.
            const bool ok = c == '"' ? ReadText(t, problem) : c == '<' ? ReadBytes(t, problem) : ReadWord(t);
            if (!ok) return false;
            tokens.push_back(std::move(t));
        }
    }

private:
    bool ReadWord(Token& t) {
        const size_t start = mAt;
        while (mAt < mLine.size() && mLine[mAt] != ' ' && mLine[mAt] != '\t' && mLine[mAt] != '"' &&
               mLine[mAt] != '<')
            ++mAt;
        t.kind = Token::kWord;
        t.word = std::string(mLine.substr(start, mAt - start));
        return true;
    }

    // Scans byte by byte for a quote or a backslash. Neither byte value occurs inside a multi-byte
    // UTF-8 sequence, so other bytes can be passed over without decoding them.
    bool ReadText(Token& t, std::string& problem) {
        t.kind = Token::kText;
        ++mAt; // the opening quote
        size_t runStart = mAt;
        // Converts the plain bytes since the last escape in one go, so that a multi-byte character
        // is not split. The text a\nb is built from the run "a", the escape and the run "b".
        auto flushRun = [&] { t.text += unistring::FromUTF8(mLine.substr(runStart, mAt - runStart)); };
        while (mAt < mLine.size()) {
            const char c = mLine[mAt];
            if (c == '"') {
                flushRun();
                ++mAt;
                return true;
            }
            if (c != '\\') {
                ++mAt;
                continue;
            }
            flushRun();
            if (!ReadEscape(t.text, problem)) return false;
            // The next run begins behind the escape; otherwise its backslash and letters would be
            // added again as plain text.
            runStart = mAt;
        }
        problem = "a text without its closing quote";
        return false;
    }

    // At a backslash: appends what the escape stands for.
    bool ReadEscape(unistring& text, std::string& problem) {
        if (mAt + 1 >= mLine.size()) {
            problem = "a backslash at the end of the line";
            return false;
        }
        const char e = mLine[mAt + 1];
        mAt += 2;
        switch (e) {
        case '\\':
            text.push_back(u'\\');
            return true;
        case '"':
            text.push_back(u'"');
            return true;
        case 'n':
            text.push_back(u'\n');
            return true;
        case 'r':
            text.push_back(u'\r');
            return true;
        case 't':
            text.push_back(u'\t');
            return true;
        case 'u':
            break;
        default:
            problem = std::string("an unknown escape \\") + e;
            return false;
        }
        const size_t close = mLine.find('}', mAt);
        if (mAt >= mLine.size() || mLine[mAt] != '{' || close == std::string_view::npos || close == mAt + 1 ||
            close - mAt > 5) {
            problem = "a \\u escape that is not \\u{hex}";
            return false;
        }
        uint32_t unit = 0;
        for (size_t i = mAt + 1; i < close; ++i) {
            const int digit = HexDigit(mLine[i]);
            if (digit < 0) {
                problem = "a \\u escape that is not \\u{hex}";
                return false;
            }
            unit = unit * 16 + uint32_t(digit);
        }
        text.push_back(static_cast<char16_t>(unit));
        mAt = close + 1;
        return true;
    }

    // Reads up to the first >. The even count checked here lets the loop take two characters at a
    // time without passing the bracket, and <> gives an empty byte list, which is a valid value.
    bool ReadBytes(Token& t, std::string& problem) {
        t.kind = Token::kBytes;
        const size_t close = mLine.find('>', mAt);
        if (close == std::string_view::npos || (close - mAt - 1) % 2 != 0) {
            problem = "bytes that are not <hex pairs>";
            return false;
        }
        for (size_t i = mAt + 1; i < close; i += 2) {
            const int high = HexDigit(mLine[i]);
            const int low = HexDigit(mLine[i + 1]);
            if (high < 0 || low < 0) {
                problem = "bytes that are not <hex pairs>";
                return false;
            }
            t.bytes.push_back(static_cast<BYTE>(high * 16 + low));
        }
        mAt = close + 1;
        return true;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::string_view mLine;
    size_t mAt{0};
};

std::optional<uint32_t> ParseNumber(const std::string& word) {
    // Only digits are taken, so signs and blanks are refused. Ten digits are enough for 4294967295
    // and far too few to overflow stoull, which would throw; 9999999999 gets past this test and is
    // refused by the range check below.
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long n = std::stoull(word);
    if (n > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(n);
}

// Looks the name up without regard to case. The pointer leads into the values vector, so adding or
// removing a value of the same key can make it invalid.
RegistryStore::Value* FindValue(RegistryStore::Key& key, const unistring& name) {
    const auto it = key.valueAt.find(RegistryStore::Fold(name));
    return it == key.valueAt.end() ? nullptr : &key.values[it->second];
}

// Adds a value the key does not hold yet; false when it holds one of that name.
bool AddValue(RegistryStore::Key& key, RegistryStore::Value value) {
    // The index is the current size, the place the value takes in the push_back below. The two
    // containers must stay in step: each entry of valueAt names the position of its value in
    // values.
    if (!key.valueAt.emplace(RegistryStore::Fold(value.name), key.values.size()).second) return false;
    key.values.push_back(std::move(value));
    return true;
}

// The value must be an element of key.values, not a copy, since its position is worked out from
// its address.
void RemoveValue(RegistryStore::Key& key, const RegistryStore::Value& value) {
    const size_t at = size_t(&value - key.values.data());
    // This has to come before the vector erase, which moves later values down and would leave the
    // reference naming another value or none.
    key.valueAt.erase(RegistryStore::Fold(value.name));
    key.values.erase(key.values.begin() + ptrdiff_t(at));
    // Values behind the gap have moved down by one. With a, b and c at 0, 1 and 2, removing b
    // leaves a at 0 and turns c's index from 2 into 1.
    for (auto& [name, index] : key.valueAt)
        if (index > at) --index;
}

RegistryStore::Key* FindSubkey(RegistryStore::Key& key, const unistring& name) {
    const auto it = key.subkeys.find(RegistryStore::Fold(name));
    return it == key.subkeys.end() ? nullptr : it->second.get();
}

// Returns the subkey, making it when there is none. An existing key keeps the spelling it was
// first made with, even when asked for in another case. Keys are held by pointer, so the reference
// stays good while siblings are added.
RegistryStore::Key& MakeSubkey(RegistryStore::Key& key, const unistring& name, bool* created = nullptr) {
    auto& slot = key.subkeys[RegistryStore::Fold(name)];
    // The lookup above inserts a null slot for a new name, so null means the key is not there yet.
    // This must be read before the slot is filled.
    if (created) *created = !slot;
    if (!slot) {
        slot = std::make_unique<RegistryStore::Key>();
        slot->name = name;
    }
    return *slot;
}

// Reads one value line's tokens after "value" into the key.
bool ParseValue(const std::vector<Token>& t, RegistryStore::Key& key, std::string& problem) {
    if (t.size() < 3 || t[1].kind != Token::kText || t[2].kind != Token::kWord) {
        problem = "a value line without a quoted name and a kind";
        return false;
    }
    RegistryStore::Value v;
    v.name = t[1].text;
    const std::string& kind = t[2].word;
    if (kind == "sz" && t.size() == 4 && t[3].kind == Token::kText) {
        v.type = REG_SZ;
        v.data = RegTextBytes(t[3].text);
    } else if (kind == "dword" && t.size() == 4 && t[3].kind == Token::kWord && ParseNumber(t[3].word)) {
        const uint32_t n = *ParseNumber(t[3].word);
        v.type = REG_DWORD;
        // Stored lowest byte first, the reverse of what AppendValue does: 258 becomes 02 01 00 00.
        v.data = {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
    } else if (kind == "binary" && t.size() == 4 && t[3].kind == Token::kBytes) {
        v.type = REG_BINARY;
        v.data = t[3].bytes;
    } else if (kind == "raw" && t.size() == 5 && t[3].kind == Token::kWord && ParseNumber(t[3].word) &&
               t[4].kind == Token::kBytes) {
        v.type = *ParseNumber(t[3].word);
        v.data = t[4].bytes;
    } else {
        problem = "a value that is not sz, dword, binary or raw data";
        return false;
    }
    // The first value of a name wins; a later one, even if spelled in another case, is reported
    // and leaves the first untouched.
    if (!AddValue(key, std::move(v))) {
        problem = "a value named twice in one key";
        return false;
    }
    return true;
}

// Reads the whole store text into the roots. A line that cannot be read is
// left out and noted in `dropped`, and so are the value lines under a key line
// that was left out (they would land in another key); the rest is kept. False,
// with the problem, only when the text is not a store at all.
bool Parse(std::string_view text, RegistryStore::Key (&roots)[RegistryStore::kRootCount],
           std::vector<RegistryStore::DroppedLine>& dropped, std::string& problem) {
    bool sawHeader = false;
    RegistryStore::Key* current = nullptr;
    // The line of the key line left out, while its values follow.
    int droppedKeyLine = 0;
    int lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline. It then ends at the end of the text, and start lands
        // past the size, which ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and comments are skipped, so that the number in a message is
        // the one an editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        if (!sawHeader) {
            // The first line that is neither blank nor a comment must be exactly the header; even
            // a blank at its end makes the text not a store. This is tested before anything is put
            // into the roots.
            if (line.substr(first) != kHeader) {
                problem = "line " + std::to_string(lineNumber) + ": not an Orvel registry store";
                return false;
            }
            sawHeader = true;
            continue;
        }
        const auto drop = [&](const std::string& what) { dropped.push_back({lineNumber, what}); };
        std::vector<Token> t;
        std::string what;
        if (!LineReader(line).Tokenize(t, what)) {
            // A key line is known by its first word even when the rest cannot be read.
            if (line.substr(first, 4) == "key " || line.substr(first) == "key") {
                current = nullptr;
                droppedKeyLine = lineNumber;
            }
            drop(what);
            continue;
        }
        // The line is not blank here, so a successful Tokenize has given at least one token.
        if (t[0].kind == Token::kWord && t[0].word == "key") {
            // The key counts as left out until the whole line has been checked. Each early exit
            // below then leaves no current key, and the values that follow are dropped rather than
            // added to the previous key.
            current = nullptr;
            droppedKeyLine = lineNumber;
            const auto root =
                t.size() >= 2 && t[1].kind == Token::kWord ? RootByName(t[1].word) : std::nullopt;
            if (!root) {
                drop("a key line without a root");
                continue;
            }
            // All names are checked before the first subkey is made, so a bad name at a deep level
            // leaves no half-made path behind. A key line with only a root has no names and
            // passes. The backslash separates the levels of a registry path and so cannot be part
            // of a name.
            const bool named = std::all_of(t.begin() + 2, t.end(), [](const Token& name) {
                return name.kind == Token::kText && !name.text.empty() &&
                       name.text.find(u'\\') == unistring::npos;
            });
            if (!named) {
                drop("a key name that is not a quoted name without \\");
                continue;
            }
            current = &roots[*root];
            // A path given by an earlier key line is found again rather than replaced, so the
            // values of both lines end up in one key. Missing parents are made on the way.
            for (size_t i = 2; i < t.size(); ++i)
                current = &MakeSubkey(*current, t[i].text);
            droppedKeyLine = 0;
        } else if (t[0].kind == Token::kWord && t[0].word == "value") {
            if (!current) {
                drop(droppedKeyLine ? "a value of the key of line " + std::to_string(droppedKeyLine) +
                                          ", which was left out"
                                    : std::string("a value before any key"));
                continue;
            }
            if (!ParseValue(t, *current, what)) drop(what);
        } else {
            drop("neither a key nor a value");
        }
    }
    if (!sawHeader) {
        problem = "an empty file";
        return false;
    }
    return true;
}

// ---- the file system

std::string DefaultFolder() {
    if (const char* own = std::getenv("OV_CONFIG_HOME"); own && *own) return own;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/orvel";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/orvel";
}

// Makes each leading part of the path in turn. For "/home/u" the loop stops at 5 for "/home" and
// at 7, the end, for "/home/u"; it starts at 1 so that the leading slash does not give an empty
// name. Parts that exist already are passed over.
bool MakeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// One write may take only part of the text, so the rest is offered again until all is written. An
// interrupted call is repeated; a call that writes nothing counts as a failure, which keeps the
// loop from spinning.
bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Reads at most `limit` bytes and one more, so that a file that grew past the
// limit while it was read is seen to be too large.
bool ReadAll(int fd, std::string& text, size_t limit) {
    char buffer[65536];
    while (text.size() <= limit) {
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit + 1 - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, size_t(n));
    }
    return true;
}

// Where a store that could not be read whole is kept: the first free name of
// "registry.txt.damaged", "registry.txt.damaged-2", ...
std::string AsideName(const std::string& path) {
    std::string aside = path + ".damaged";
    for (int n = 2; access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + ".damaged-" + std::to_string(n);
    return aside;
}

// Syncs the directory entry rather than a file's contents; after a rename it is the folder that
// holds the change.
bool SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

} // namespace

// Gives the form under which names are looked up: "Orvel" and "ORVEL" share one entry, while the
// original spelling stays in the key or value. Surrogates are left alone because half a character
// cannot be folded, so letters written as pairs match only in the same case. The length does not
// change.
unistring RegistryStore::Fold(const unistring& name) {
    unistring folded(name);
    for (char16_t& c : folded) {
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    }
    return folded;
}

RegistryStore& RegistryStore::Get() {
    static RegistryStore store;
    return store;
}

void RegistryStore::SetFolder(const std::string& folder) {
    std::lock_guard guard(mMutex);
    mFolder = folder;
    // Whatever is in memory belongs to the old folder; the next Refresh loads from the new one.
    mLoaded = false;
}

std::string RegistryStore::GetFolder() const {
    std::lock_guard guard(mMutex);
    return mFolder.empty() ? DefaultFolder() : mFolder;
}

std::string RegistryStore::GetFilePath() const {
    return GetFolder() + "/" + kFileName;
}

RegistryStore::Transaction::Transaction() {
    Get().Lock();
}
RegistryStore::Transaction::~Transaction() {
    Get().Unlock();
}

// Takes the process mutex first and the lock file second. Nested calls take the mutex again and
// only raise the depth, so the file is locked once, by the outermost call. The mutex must be
// recursive, since GetFolder locks it again below. Each Lock needs one Unlock, also when no lock
// file could be opened.
void RegistryStore::Lock() {
    mMutex.lock();
    if (mLockDepth++ > 0) return;
    // Without a lock file (a folder that cannot be made) the store still works
    // for this process; its writes will fail and say so.
    const std::string folder = GetFolder();
    if (!MakeFolders(folder)) return;
    mLockFile = open((folder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (mLockFile >= 0) {
        // Waits until other processes that take the same lock have let go; a signal during the
        // wait only starts it again. The lock is on a file of its own because Save replaces the
        // store file, and a lock on the old one would not hold back a process that opens the new
        // one.
        while (flock(mLockFile, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

void RegistryStore::Unlock() {
    // The lock file is given up only by the outermost Unlock, and before the mutex, so that
    // another thread cannot enter while mLockFile still changes.
    if (--mLockDepth == 0 && mLockFile >= 0) {
        close(mLockFile); // releases the lock
        mLockFile = -1;
    }
    mMutex.unlock();
}

// Device and inode reveal a file that was replaced by a rename, size and time one that was edited
// in place. A file that is missing or cannot be examined gives the empty stamp.
RegistryStore::FileStamp RegistryStore::StampOfFile() const {
    struct stat st;
    if (stat(GetFilePath().c_str(), &st) != 0) return {};
    return {true, uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void RegistryStore::Refresh() {
    // A missing store leaves the empty stamp behind in Load, so it compares equal here until a
    // file appears, and the absence costs one stat per call.
    if (mLoaded && StampOfFile() == mStamp) return;
    Load();
}

// Replaces the whole tree with what the file holds, so pointers to keys or values from before the
// call are invalid afterwards. A missing file is an empty registry, not an error.
void RegistryStore::Load() {
    for (Key& root : mRoots)
        root = Key();
    mLoaded = true;
    mStamp = {};
    const std::string path = GetFilePath();
    // Without waiting: a pipe or a device in the store's place must not hold
    // the program up; it is refused below like any other store that is not a file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) {
            std::fprintf(stderr, "orvel: cannot read the registry store %s: %s\n", path.c_str(),
                         std::strerror(errno));
            mStamp = StampOfFile(); // said once, not on every call
        }
        return;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        std::fprintf(stderr, "orvel: cannot read the registry store %s: %s\n", path.c_str(),
                     std::strerror(errno));
        close(fd);
        return;
    }
    // Taken from the open descriptor, not from the path, so it describes the very file whose bytes
    // are read. If another process renames a new store into place meanwhile, the stamps differ and
    // the replacement is noticed.
    mStamp = {true, uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
              int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    std::string problem;
    std::string text;
    if (!S_ISREG(st.st_mode)) {
        problem = "it is not a file";
    } else if (uint64_t(st.st_size) > kMaxStoreSize) {
        problem = "it is larger than " + std::to_string(kMaxStoreSize) + " bytes";
    } else if (!ReadAll(fd, text, kMaxStoreSize)) {
        std::fprintf(stderr, "orvel: cannot read the registry store %s: %s\n", path.c_str(),
                     std::strerror(errno));
        close(fd);
        return;
    } else if (text.size() > kMaxStoreSize) {
        problem = "it is larger than " + std::to_string(kMaxStoreSize) + " bytes";
    }
    close(fd);
    std::vector<DroppedLine> dropped;
    if (problem.empty() && Parse(text, mRoots, dropped, problem)) {
        // The roots already hold the lines that could be read; this only brings the file into line
        // with them.
        if (!dropped.empty()) RewriteWithout(text, dropped);
        return;
    }
    for (Key& root : mRoots)
        root = Key();
    SetAside(problem);
}

// The store as it was is copied aside before it is written without the lines
// left out, so that nothing the user had is lost and the next start reads a
// clean store; when no copy can be made the file is left as it is.
void RegistryStore::RewriteWithout(const std::string& text, const std::vector<DroppedLine>& dropped) {
    if (!LockAsRead()) return;
    const std::string path = GetFilePath();
    for (const DroppedLine& line : dropped)
        std::fprintf(stderr, "orvel: the registry store %s, line %d: %s; the line is left out\n",
                     path.c_str(), line.number, line.problem.c_str());
    const std::string aside = AsideName(path);
    // O_EXCL refuses a name that has come into being since AsideName looked, so an earlier copy is
    // not overwritten.
    const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool kept = fd >= 0 && WriteAll(fd, text) && fsync(fd) == 0;
    // Saved before close and unlink, which may set errno themselves.
    const int error = errno;
    if (fd >= 0) close(fd);
    if (!kept) {
        if (fd >= 0) unlink(aside.c_str());
        std::fprintf(stderr,
                     "orvel: the registry store %s cannot be copied aside (%s); it is left as it is\n",
                     path.c_str(), std::strerror(error));
    } else if (Save()) {
        std::fprintf(stderr, "orvel: the registry store %s as it was is kept as %s\n", path.c_str(),
                     aside.c_str());
    }
    Unlock();
}

// Load reads without the lock file, so before a store is rewritten or moved the lock is taken and
// the file compared with the one read. True means the lock is held and the caller must call
// Unlock. False means it has been released and the tree loaded anew, so the caller must stop: its
// text and findings belong to the old file.
bool RegistryStore::LockAsRead() {
    Lock();
    if (StampOfFile() == mStamp) return true;
    // Another process replaced the file meanwhile: read that one instead.
    Unlock();
    // Forces the load even if the file has changed back to the old stamp by now.
    mLoaded = false;
    Refresh();
    return false;
}

void RegistryStore::SetAside(const std::string& problem) {
    if (!LockAsRead()) return;
    const std::string path = GetFilePath();
    const std::string aside = AsideName(path);
    if (rename(path.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr,
                     "orvel: the registry store %s cannot be read (%s); it was set aside as %s and the "
                     "registry starts empty\n",
                     path.c_str(), problem.c_str(), aside.c_str());
    } else {
        std::fprintf(stderr, "orvel: the registry store %s cannot be read (%s) nor set aside: %s\n",
                     path.c_str(), problem.c_str(), std::strerror(errno));
    }
    // After a successful rename there is no store file, and the empty stamp says so. If the rename
    // failed, this is the stamp of the unreadable file, which keeps Refresh from reading and
    // reporting it again on each call.
    mStamp = StampOfFile();
    Unlock();
}

// Writes a temporary file beside the store, syncs it and renames it over the store. A reader in
// another process therefore finds either the old store or the new one, not a half-written one.
// Mutate and RewriteWithout hold the lock file here, which also keeps two processes from writing
// the same temporary file.
bool RegistryStore::Save() {
    const std::string folder = GetFolder();
    const std::string path = GetFilePath();
    const std::string temporary = path + ".tmp";
    // Takes the descriptor still open, or -1 when there is none. errno is kept first because close
    // and unlink can change it before the message is printed.
    auto fail = [&](int fd) {
        const int error = errno;
        if (fd >= 0) close(fd);
        unlink(temporary.c_str());
        std::fprintf(stderr, "orvel: cannot write the registry store %s: %s\n", path.c_str(),
                     std::strerror(error));
        return false;
    };
    if (!MakeFolders(folder)) return fail(-1);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || !WriteAll(fd, Serialize(mRoots)) || fsync(fd) != 0) return fail(fd);
    // close has been called by the time either test fails, so fail gets -1 and does not close the
    // descriptor a second time.
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) return fail(-1);
    // The rename is durable only once the folder is.
    SyncFolder(folder);
    // The tree in memory is what was just written, so the new stamp spares the next Refresh from
    // reading it back.
    mStamp = StampOfFile();
    return true;
}

// Walks down from the root one level per name and gives null at the first missing one. With no
// names it gives the root itself, which always exists. The pointer is good only until the next
// load or the removal of that key.
RegistryStore::Key* RegistryStore::Find(const KeyPath& key) {
    Key* at = &mRoots[key.root];
    for (const unistring& name : key.names) {
        at = FindSubkey(*at, name);
        if (!at) return nullptr;
    }
    return at;
}

// The one path for changes. The refresh happens under the lock, so a change builds on the latest
// store and does not undo what another process wrote. The change sets `changed` when it has
// altered the tree; it must leave the tree alone when it returns an error, because that case is
// neither saved nor rolled back.
template <typename Change> LONG RegistryStore::Mutate(Change&& change) {
    Transaction transaction;
    Refresh();
    bool changed = false;
    const LONG result = change(changed);
    if (result != ERROR_SUCCESS || !changed || Save()) return result;
    // The tree holds a change the file did not take. Loading again drops it, so that later reads
    // agree with the file.
    mLoaded = false;
    Refresh();
    return ERROR_REGISTRY_IO_FAILED;
}

LONG RegistryStore::OpenKey(const KeyPath& key, const std::vector<unistring>& subkey) {
    std::lock_guard guard(mMutex);
    Refresh();
    Key* at = Find(key);
    // A missing starting key means that the key the caller had opened is gone, perhaps removed by
    // another process; a missing level below it is the ordinary "not found". The other calls keep
    // the same distinction.
    if (!at) return ERROR_KEY_DELETED;
    for (const unistring& name : subkey) {
        if (!(at = FindSubkey(*at, name))) return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_SUCCESS;
}

LONG RegistryStore::CreateKey(const KeyPath& key, const std::vector<unistring>& subkey, bool* created) {
    return Mutate([&](bool& changed) {
        Key* at = Find(key);
        if (!at) return ERROR_KEY_DELETED;
        for (const unistring& name : subkey) {
            bool made = false;
            at = &MakeSubkey(*at, name, &made);
            // Once one level was new, the result stays true. For A\B\C with only A present, B and
            // C are made; if all three exist, nothing changed and the file is not written.
            changed = changed || made;
        }
        if (created) *created = changed;
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::DeleteKey(const KeyPath& key, const std::vector<unistring>& subkey) {
    return Mutate([&](bool& changed) {
        KeyPath full = key;
        // Joins both parts so that the last name can be split off: key Software with subkey Orvel
        // gives the parent Software and the target Orvel. An empty subkey deletes the key itself.
        full.names.insert(full.names.end(), subkey.begin(), subkey.end());
        if (!Find(key)) return ERROR_KEY_DELETED;
        // No names at all means a root, which cannot be deleted.
        if (full.names.empty()) return ERROR_ACCESS_DENIED;
        const unistring last = full.names.back();
        full.names.pop_back();
        Key* parent = Find(full);
        Key* target = parent ? FindSubkey(*parent, last) : nullptr;
        if (!target) return ERROR_FILE_NOT_FOUND;
        // Only a key without subkeys can go; its values go with it. Callers have to delete a tree
        // from the bottom up.
        if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(Fold(last));
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::QueryValue(const KeyPath& key, const unistring& name, DWORD* type,
                               std::vector<BYTE>* data) {
    // The mutex alone is enough for reading, since other processes replace the store file as a
    // whole. It is held until the results are copied out, because another thread could change or
    // reload the tree right after.
    std::lock_guard guard(mMutex);
    Refresh();
    Key* at = Find(key);
    if (!at) return ERROR_KEY_DELETED;
    const Value* v = FindValue(*at, name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    if (data) *data = v->data;
    return ERROR_SUCCESS;
}

LONG RegistryStore::SetValue(const KeyPath& key, const unistring& name, DWORD type, std::vector<BYTE> data) {
    return Mutate([&](bool& changed) {
        Key* at = Find(key);
        if (!at) return ERROR_KEY_DELETED;
        Value* v = FindValue(*at, name);
        if (!v) {
            (void)AddValue(*at, {name, type, {}});
            // AddValue puts the new value at the end. It is given empty data first so that both
            // cases share the assignment below.
            v = &at->values.back();
        } else if (v->type == type && v->data == data) {
            // Setting what is already there leaves `changed` false, so the file is neither
            // rewritten nor given a new stamp that would make other processes load it again.
            return ERROR_SUCCESS;
        }
        v->type = type;
        v->data = std::move(data);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::DeleteValue(const KeyPath& key, const unistring& name) {
    return Mutate([&](bool& changed) {
        Key* at = Find(key);
        if (!at) return ERROR_KEY_DELETED;
        const Value* v = FindValue(*at, name);
        if (!v) return ERROR_FILE_NOT_FOUND;
        RemoveValue(*at, *v);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::EnumKey(const KeyPath& key, DWORD index, unistring* name) {
    std::lock_guard guard(mMutex);
    Refresh();
    Key* at = Find(key);
    if (!at) return ERROR_KEY_DELETED;
    // Indexes run from 0 to one less than the count, so a caller can count up until this result.
    // An index is a position at the moment of the call: keys added or removed between two calls
    // can shift the others.
    if (index >= at->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    if (name) *name = std::next(at->subkeys.begin(), index)->second->name;
    return ERROR_SUCCESS;
}

LONG RegistryStore::EnumValue(const KeyPath& key, DWORD index, unistring* name, DWORD* type,
                              std::vector<BYTE>* data) {
    std::lock_guard guard(mMutex);
    Refresh();
    Key* at = Find(key);
    if (!at) return ERROR_KEY_DELETED;
    if (index >= at->values.size()) return ERROR_NO_MORE_ITEMS;
    // Values come in the order they were added, which is also their order in the file. Deleting
    // value 0 makes the former value 1 the new 0, so a loop that deletes as it goes should ask for
    // index 0 again.
    const Value& v = at->values[index];
    if (name) *name = v.name;
    if (type) *type = v.type;
    if (data) *data = v.data;
    return ERROR_SUCCESS;
}

} // namespace Win
