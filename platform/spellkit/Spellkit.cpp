/*
 * Spell checks windows-1252 text with Hunspell for callers that pass request blocks and numeric
 * codes. A session is opened first, and its number selects it in the other calls; it holds one
 * main dictionary and numbered word lists, which are either user dictionaries backed by files or
 * ignore lists kept in memory. List words are stored as UTF-8 and converted through UTF-16 to the
 * dictionary's encoding before Hunspell sees them. User words are also added to the loaded
 * Hunspell object, and changed lists can be written back when they are closed. Sessions,
 * converters and unsaved words are shared by the whole process without locking.
 */
#include "spellkit/Spellkit.h"

#include <hunspell.hxx>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

/// A converter that refuses what it cannot convert, so that a character the
/// other side cannot hold is seen rather than turned into a substitute.
Converter OpenStrictConverter(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !c) {
        // Dictionaries write "ISO8859-1" where ICU knows "ISO-8859-1".
        std::string alt = name;
        if (alt.rfind("ISO8859", 0) == 0) alt.insert(3, "-");
        // ICU functions return at once when the status passed in already holds a failure, so it
        // must be cleared before the second try.
        status = U_ZERO_ERROR;
        c.reset(ucnv_open(alt.c_str(), &status));
        if (U_FAILURE(status)) return nullptr;
    }
    status = U_ZERO_ERROR;
    // Both directions need the stop callback: the first catches malformed input bytes, the second
    // characters that the target encoding lacks. ICU's defaults would substitute them.
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return c;
}

// Gives none for malformed input. The buffer has two units per byte and four spare, so 3 bytes get
// 10 units; the result is then cut to the length ICU reports.
std::optional<std::u16string> ToUnicode(UConverter* c, std::string_view bytes) {
    std::u16string out(bytes.size() * 2 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // Converters are reused between calls and carry state, so each conversion starts from a reset
    // one.
    ucnv_reset(c);
    const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(size_t(n));
    return out;
}

std::optional<std::string> FromUnicode(UConverter* c, std::u16string_view text) {
    // ICU's macro gives the worst-case size for this converter, so a valid text does not fail for
    // lack of room.
    std::string out(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(c)), '\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(c);
    const int32_t n =
        ucnv_fromUChars(c, out.data(), int32_t(out.size()), reinterpret_cast<const UChar*>(text.data()),
                        int32_t(text.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(size_t(n));
    return out;
}

/// The engine's side of the boundary: windows-1252 text and UTF-8 files.
struct Codecs {
    Converter boundary = OpenStrictConverter("windows-1252");
    Converter utf8 = OpenStrictConverter("UTF-8");

    // Goes through UTF-16 and is all or nothing: one character that `to` cannot hold makes the
    // whole result none. A converter that failed to open gives none as well.
    std::optional<std::string> Convert(UConverter* from, UConverter* to, std::string_view bytes) const {
        if (!from || !to) return std::nullopt;
        const auto text = ToUnicode(from, bytes);
        if (!text) return std::nullopt;
        return FromUnicode(to, *text);
    }
};

// Built on first use and then shared by every session. An ICU converter holds conversion state, so
// two threads must not convert at the same time.
Codecs& GetCodecs() {
    static Codecs codecs;
    return codecs;
}

// One of two kinds: with `user` set, a file-backed dictionary whose words are also given to
// Hunspell; otherwise an ignore list without a path, consulted by IsIgnored and never written.
struct WordList {
    bool user{false};
    std::string path;
    uint16_t format{1028};
    std::vector<std::string> words; ///< UTF-8, in the file's order
    /// Words given to the dictionary (unknown to it when they were added), so
    /// that taking one out never touches a word of the main dictionary.
    std::set<std::string> addedToDictionary;
    // Set when a user word is added or removed, or when unsaved words are merged in; closing
    // writes the file only if it is set.
    bool dirty{false};
    // Index of the next word to hand out in a batch listing, kept between calls so that a long
    // list can be fetched in pieces.
    size_t listing{0};
};

/// Words of a user dictionary whose last write failed: kept until the program
/// ends and merged into the file when it is opened again.
std::map<std::string, std::vector<std::string>>& UnsavedWords() {
    static std::map<std::string, std::vector<std::string>> words;
    return words;
}

// `hunspell` and `dictionary` are set and cleared together, the latter being the converter for the
// former's encoding. `suggestions` points into the buffer and offsets beside it, so a caller's
// view lasts until the next fill or the end of the session.
struct Session {
    // Borrowed from the caller. SpellkitMainDictionary reads the folder and name through it later,
    // so the block must still exist then.
    SpellkitSessionBlock* block{nullptr};
    std::unique_ptr<Hunspell> hunspell;
    Converter dictionary;
    uint8_t mainNumber{0};
    std::map<uint8_t, WordList> lists;
    uint8_t nextList{1};
    std::string suggestionBuffer;
    std::vector<uint16_t> suggestionOffsets;
    SpellkitSuggestionList suggestions;
    SpellkitQuestionableWord questionable;

    std::optional<std::string> ToDictionary(std::string_view boundaryText) const {
        return GetCodecs().Convert(GetCodecs().boundary.get(), dictionary.get(), boundaryText);
    }
    std::optional<std::string> FromDictionary(std::string_view dictionaryText) const {
        return GetCodecs().Convert(dictionary.get(), GetCodecs().boundary.get(), dictionaryText);
    }
    std::optional<std::string> Utf8ToDictionary(std::string_view utf8) const {
        return GetCodecs().Convert(GetCodecs().utf8.get(), dictionary.get(), utf8);
    }

    // Compares whole words exactly, case included: ignoring "Foo" does not ignore "foo". User
    // lists are passed over here because Hunspell already answers for them.
    bool IsIgnored(const std::string& boundaryWord) const {
        const auto utf8 =
            GetCodecs().Convert(GetCodecs().boundary.get(), GetCodecs().utf8.get(), boundaryWord);
        if (!utf8) return false;
        for (const auto& [number, list] : lists)
            if (!list.user && std::find(list.words.begin(), list.words.end(), *utf8) != list.words.end())
                return true;
        return false;
    }

    /// Known: ignored, in the dictionaries, or holding a character the
    /// dictionary cannot hold (such a word is not checked at all).
    bool IsKnown(const std::string& boundaryWord) const {
        if (!hunspell || IsIgnored(boundaryWord)) return true;
        const auto word = ToDictionary(boundaryWord);
        if (!word) return true;
        return hunspell->spell(*word);
    }

    // Without a main dictionary this does nothing; SpellkitMainDictionary gives the words of open
    // user lists to Hunspell once one is loaded.
    void AddToDictionary(WordList& list, const std::string& utf8) {
        if (!hunspell) return;
        const auto word = Utf8ToDictionary(utf8);
        if (!word || hunspell->spell(*word)) return;
        hunspell->add(*word);
        list.addedToDictionary.insert(utf8);
    }
    // The erase doubles as the test: a word this list did not add is not in the set, and Hunspell
    // is left alone.
    void RemoveFromDictionary(WordList& list, const std::string& utf8) {
        if (!hunspell || !list.addedToDictionary.erase(utf8)) return;
        if (const auto word = Utf8ToDictionary(utf8)) hunspell->remove(*word);
    }
};

// A map keeps its elements in place while others come and go, so pointers to a session or its
// suggestions stay valid until that session is erased.
std::map<uint8_t, Session>& Sessions() {
    static std::map<uint8_t, Session> sessions;
    return sessions;
}

Session* FindSession(uint8_t number) {
    auto it = Sessions().find(number);
    return it == Sessions().end() ? nullptr : &it->second;
}

// "/dict" and "en.aff" give "/dict/en.aff". An empty or null folder adds no slash, leaving the
// name relative to the working directory.
std::string JoinPath(const char* folder, const char* name) {
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '/') path += '/';
    return path + (name ? name : "");
}

// Converts UTF-8 to itself: the strict converters fail on a malformed sequence, and the converted
// text is thrown away.
bool IsValidUtf8(std::string_view bytes) {
    return GetCodecs().Convert(GetCodecs().utf8.get(), GetCodecs().utf8.get(), bytes).has_value();
}

/// Reads a user dictionary's words: after the header line for format 1028,
/// every line for 771. A line that is no UTF-8 is taken as windows-1252.
bool ReadUserDictionary(const std::string& path, uint16_t format, std::vector<std::string>& words) {
    struct stat info {};
    // Tested before opening, so that a pipe or device is not read and an oversized file is not
    // loaded. A missing file fails too; it is not created here.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        uint64_t(info.st_size) > Spellkit::kMaxUserDictionaryBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    // The header ends at the first newline or zero byte, and the run of such bytes after it is
    // skipped. The view needs its explicit length of 2, or it would stop before the zero. A 1028
    // file without the mark is read as words from its first byte.
    if (format == 1028 && content.rfind(Spellkit::kUserDictionaryMark, 0) == 0) {
        at = content.find_first_of(std::string_view("\n\0", 2));
        at = at == std::string::npos ? content.size() : at + 1;
        while (at < content.size() && (content[at] == '\n' || content[at] == '\0' || content[at] == '\r'))
            ++at;
    }
    // A file that is no word list (a picture, a database) is refused: closing
    // it with changes would write words over it.
    for (size_t i = at; i < content.size(); ++i)
        if (static_cast<unsigned char>(content[i]) < 9) return false;
    std::set<std::string> seen;
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0'))
            line.pop_back();
        if (line.empty()) continue;
        if (!IsValidUtf8(line)) {
            auto utf8 = GetCodecs().Convert(GetCodecs().boundary.get(), GetCodecs().utf8.get(), line);
            if (!utf8) continue;
            line = *utf8;
        }
        // Repeated words are dropped at their later places, which keeps the order of first
        // appearance.
        if (seen.insert(line).second) words.push_back(line);
    }
    return true;
}

/// Writes the words to a new file beside the dictionary and renames it over,
/// so that a failure on the way leaves the old file whole.
bool WriteUserDictionary(const WordList& list) {
    std::string content;
    // Appended by size and not as a C string, so zero bytes in the header would be written too.
    if (list.format == 1028)
        content.append(Spellkit::kUserDictionaryHeader, sizeof(Spellkit::kUserDictionaryHeader));
    for (const std::string& word : list.words)
        content += word + "\n";
    // Being in the same folder keeps both names on one file system, which rename needs to replace
    // the old file in a single step.
    const std::string temp = list.path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    // write may take only part of the data, so the loop goes on from where it stopped.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    // The data is forced to disk before the rename, so that the dictionary's name does not come to
    // point at contents that are not there yet.
    const bool ok = written == content.size() && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even when writing failed. On any failure
    // the temporary file is removed.
    if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), list.path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Classifies windows-1252 bytes without regard to the locale. From 0xC0 upward all are letters but
// the multiplication sign (0xD7) and the division sign (0xF7); below that, the letters are
// scattered and named one by one.
bool IsLetterByte(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
    return c == 0x83 || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E ||
           c == 0x9F || c == 0xAA || c == 0xB5 || c == 0xBA;
}
bool IsDigitByte(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Packs the words as zero-terminated strings in one buffer: "cat" and "horse" get offsets 0 and 4.
// Words that windows-1252 cannot express are left out.
void FillSuggestions(Session& session, const std::vector<std::string>& words) {
    session.suggestionBuffer.clear();
    session.suggestionOffsets.clear();
    for (const std::string& word : words) {
        const auto converted = session.FromDictionary(word);
        // The limit keeps every offset within 16 bits. A word that would pass it is skipped and
        // not the end of the loop, so a shorter one may still fit.
        if (!converted || converted->empty() || session.suggestionBuffer.size() + converted->size() > 60000)
            continue;
        session.suggestionOffsets.push_back(uint16_t(session.suggestionBuffer.size()));
        session.suggestionBuffer += *converted;
        session.suggestionBuffer += '\0';
    }
    // Taken only after the loop, since appending may move the storage.
    session.suggestions.buffer = session.suggestionBuffer.data();
    session.suggestions.offsets = session.suggestionOffsets.data();
    session.suggestions.count = uint16_t(session.suggestionOffsets.size());
}

} // namespace

// Code 1 opens a session and writes its number into the block; code 2 closes it. Closing does not
// write user dictionaries, so changed lists must be closed through SpellkitUserDictionary
// beforehand.
int16_t SpellkitSession(SpellkitSessionBlock* block, int16_t code, int32_t) {
    if (!block) return Spellkit::kRefused;
    if (code == 1) {
        uint8_t number = 1;
        // Finds the lowest free number. With 1 to 255 all in use the byte wraps to 0, which is
        // never assigned and so ends the loop and means refusal.
        while (Sessions().count(number))
            ++number;
        if (number == 0) return Spellkit::kRefused;
        Sessions()[number].block = block;
        block->session = number;
        return Spellkit::kOK;
    }
    if (code == 2) {
        Sessions().erase(block->session);
        block->session = 0;
        return Spellkit::kOK;
    }
    return Spellkit::kRefused;
}

// Code 1 loads the dictionary named in the session's block, code 2 unloads it. Word lists stay
// open through both.
int16_t SpellkitMainDictionary(SpellkitMainDictionaryBlock* block, int16_t code, int32_t) {
    Session* session = block ? FindSession(block->session) : nullptr;
    if (!session) return Spellkit::kRefused;
    if (code == 2) {
        session->hunspell.reset();
        session->dictionary.reset();
        session->mainNumber = block->dictionary = 0;
        return Spellkit::kOK;
    }
    if (code != 1 || !session->block) return Spellkit::kRefused;
    // The name must be that of the affix file; the word file is expected beside it, so "en.aff"
    // leads to "en.dic".
    const std::string aff = JoinPath(session->block->mainFolder, session->block->mainName);
    if (aff.size() < 4 || aff.compare(aff.size() - 4, 4, ".aff") != 0) return Spellkit::kRefused;
    const std::string dic = aff.substr(0, aff.size() - 4) + ".dic";
    struct stat info {};
    // Both files are checked here because Hunspell's constructor returns no status.
    if (stat(aff.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || stat(dic.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return Spellkit::kRefused;
    // Built in locals and moved into the session only when the converter opened too, so a refused
    // load leaves the previous dictionary working.
    auto hunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    Converter dictionary = OpenStrictConverter(hunspell->get_dict_encoding());
    if (!dictionary) return Spellkit::kRefused;
    session->hunspell = std::move(hunspell);
    session->dictionary = std::move(dictionary);
    session->mainNumber = block->dictionary = 1;
    // Lists opened before the dictionary give it their words now.
    for (auto& [number, list] : session->lists)
        if (list.user)
            for (const std::string& word : list.words)
                session->AddToDictionary(list, word);
    return Spellkit::kOK;
}

// Code 12 examines one word per call; the caller moves its position on by `consumed` and calls
// again until that is 0. In "  don't go" the word starts at 2 and ends at 7, so 7 bytes are
// consumed and an unknown word is reported as start 2, length 5.
int16_t SpellkitCheckText(SpellkitCheckTextBlock* block, int16_t code, int32_t) {
    Session* session = block ? FindSession(block->session) : nullptr;
    if (!session) return Spellkit::kRefused;
    if (code == 17) return Spellkit::kOK;
    if (code != 12 || !session->hunspell) return Spellkit::kRefused;
    block->consumed = 0;
    block->first = nullptr;
    const auto* text = reinterpret_cast<const unsigned char*>(block->position);
    const size_t length = text ? block->length : 0;
    size_t start = 0;
    while (start < length && !IsLetterByte(text[start]) && !IsDigitByte(text[start]))
        ++start;
    if (start >= length) return Spellkit::kOK; // nothing left: nothing consumed
    size_t end = start;
    bool digits = false;
    while (end < length) {
        const unsigned char c = text[end];
        if (IsLetterByte(c) || IsDigitByte(c)) {
            digits = digits || IsDigitByte(c);
            ++end;
        } else if (c == '\'' && end + 1 < length && IsLetterByte(text[end + 1]) && end > start) {
            ++end; // an apostrophe inside a word belongs to it
        } else {
            break;
        }
    }
    block->consumed = uint16_t(end);
    const std::string word(reinterpret_cast<const char*>(text + start), end - start);
    // Words containing a digit, such as "B12", are consumed but never questioned.
    if (!digits && !session->IsKnown(word)) {
        // Kept in the session because the block receives a pointer to it; the next questioned word
        // overwrites it.
        session->questionable = {uint16_t(start), uint16_t(end - start), nullptr};
        block->first = &session->questionable;
    }
    return Spellkit::kOK;
}

int16_t SpellkitWordService(SpellkitWordServiceBlock* block, int16_t code, int32_t argument) {
    Session* session = block ? FindSession(block->session) : nullptr;
    if (!session) return Spellkit::kRefused;
    // At most 511 bytes are looked at, so a longer word is cut; a null word becomes an empty one.
    const std::string word =
        block->word ? std::string(block->word, strnlen(block->word, 511)) : std::string();
    switch (code) {
    case 3:
        return session->IsKnown(word) ? Spellkit::kOK : Spellkit::kNotFound;
    case 8: {
        block->list = &session->suggestions;
        // Only argument 0 computes suggestions. With no dictionary, or a word its encoding cannot
        // hold, the list comes out empty and the warning is returned.
        if (argument == 0) {
            block->status = 0;
            const auto dictionaryWord = session->hunspell ? session->ToDictionary(word) : std::nullopt;
            FillSuggestions(*session, dictionaryWord ? session->hunspell->suggest(*dictionaryWord)
                                                     : std::vector<std::string>{});
            if (session->suggestions.count == 0) {
                block->status = Spellkit::kNothingSuggested;
                return Spellkit::kOpenedWithWarning;
            }
        }
        // The dictionary's suggestions already hold the user's words, so the
        // further passes leave the list as it is.
        return Spellkit::kOK;
    }
    case 9:
    case 10: {
        auto it = session->lists.find(block->userDictionary);
        if (it == session->lists.end() || word.empty()) return Spellkit::kRefused;
        const auto utf8 = GetCodecs().Convert(GetCodecs().boundary.get(), GetCodecs().utf8.get(), word);
        if (!utf8) return Spellkit::kRefused;
        WordList& list = it->second;
        auto at = std::find(list.words.begin(), list.words.end(), *utf8);
        if (code == 9) {
            // Adding a word already present succeeds without marking the list as changed, while
            // removing an absent one is refused.
            if (at != list.words.end()) return Spellkit::kOK;
            list.words.push_back(*utf8);
            if (list.user) session->AddToDictionary(list, *utf8);
        } else {
            if (at == list.words.end()) return Spellkit::kRefused;
            list.words.erase(at);
            if (list.user) session->RemoveFromDictionary(list, *utf8);
        }
        // Ignore lists have no file, so they never become dirty.
        list.dirty = list.dirty || list.user;
        return Spellkit::kOK;
    }
    case 11: {
        auto it = session->lists.find(block->userDictionary);
        if (it == session->lists.end() || !block->batchBuffer) return Spellkit::kListEnd;
        WordList& list = it->second;
        block->batchCount = 0;
        size_t used = 0;
        // Continues at `listing` and stops at the word limit or when the next word and its zero do
        // not fit. With 10 bytes, "cat" (4) and "horse" (6) fill the buffer exactly; "horses"
        // would need 7 and waits for the next call.
        while (list.listing < list.words.size() && block->batchCount < block->batchSize) {
            const auto converted = GetCodecs().Convert(GetCodecs().utf8.get(), GetCodecs().boundary.get(),
                                                       list.words[list.listing]);
            if (converted && used + converted->size() + 1 > block->batchCapacity) break;
            ++list.listing;
            if (!converted) continue; // a word the boundary cannot carry is not listed
            std::memcpy(block->batchBuffer + used, converted->c_str(), converted->size() + 1);
            used += converted->size() + 1;
            ++block->batchCount;
        }
        return block->batchCount == 0 ? Spellkit::kListEnd : Spellkit::kOK;
    }
    // Rewinds the listing so that the next batch starts at the first word; an unknown list number
    // is accepted silently.
    case 15:
        if (auto it = session->lists.find(block->userDictionary); it != session->lists.end())
            it->second.listing = 0;
        return Spellkit::kOK;
    case 17:
        return Spellkit::kOK;
    default:
        return Spellkit::kRefused;
    }
}

// Code 1 opens a list: argument 1 reads a user dictionary from its file, and other arguments
// create an empty ignore list. Code 2 closes one.
int16_t SpellkitUserDictionary(SpellkitUserDictionaryBlock* block, int16_t code, int32_t argument) {
    Session* session = block ? FindSession(block->session) : nullptr;
    if (!session) return Spellkit::kRefused;
    if (code == 1) {
        WordList list;
        list.user = argument == 1;
        if (list.user) {
            list.path = JoinPath(block->folder, block->name);
            list.format = block->format == 771 ? 771 : 1028;
            if (!ReadUserDictionary(list.path, list.format, list.words)) return Spellkit::kRefused;
            // Words left over from a failed write are joined to those in the file, and the list is
            // marked dirty so that the next saving close tries again. The kept copy is dropped
            // only once a write succeeds.
            if (auto unsaved = UnsavedWords().find(list.path); unsaved != UnsavedWords().end()) {
                for (const std::string& word : unsaved->second)
                    if (std::find(list.words.begin(), list.words.end(), word) == list.words.end())
                        list.words.push_back(word);
                list.dirty = true;
            }
        }
        // Numbers move on from the last one given, so a closed list's number is not reused at
        // once; 0 is skipped because it stands for no list.
        uint8_t number = session->nextList;
        while (number == 0 || session->lists.count(number))
            ++number;
        session->nextList = uint8_t(number + 1);
        WordList& opened = session->lists[number] = std::move(list);
        for (const std::string& word : opened.words)
            if (opened.user) session->AddToDictionary(opened, word);
        block->list = number;
        return Spellkit::kOK;
    }
    if (code == 2) {
        auto it = session->lists.find(block->list);
        if (it == session->lists.end()) return Spellkit::kRefused;
        WordList& list = it->second;
        int16_t status = Spellkit::kOK;
        // Changes are saved only with argument 16; closing with another argument discards them.
        if (list.user && list.dirty && argument == 16) {
            if (WriteUserDictionary(list)) {
                UnsavedWords().erase(list.path);
            } else {
                UnsavedWords()[list.path] = list.words;
                status = Spellkit::kRefused;
            }
        }
        // Iterates over a copy because RemoveFromDictionary erases from the set itself.
        for (const std::string& word :
             std::vector<std::string>(list.addedToDictionary.begin(), list.addedToDictionary.end()))
            session->RemoveFromDictionary(list, word);
        // The list is closed even when saving failed; the refused status tells the caller, and the
        // words wait in UnsavedWords.
        session->lists.erase(it);
        block->list = 0;
        return status;
    }
    return Spellkit::kRefused;
}
