/*
 * Wraps the spelling engine: it opens the dictionaries, checks single words or stretches of text,
 * and collects suggestions. The order of calls is fixed: the engine session, then the main
 * dictionary, then the ignore list and the user dictionary, and ShutDown closes what was opened.
 * The engine works on 8-bit text through parameter blocks kept in mData, so words are converted on
 * the way in and out. Text checks use a buffer with one byte per character, which lets the
 * engine's offsets serve as text positions. The rest keeps the one shared checker and finds
 * dictionary files and folders.
 */
#include "entry/SpellChecker.h"

#include "basekit/Directory.h"
#include "dbcore/DBResource.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one shared checker; null until CreateSpellChecker and again after DeleteSpellChecker.
std::unique_ptr<SpellChecker> sChecker;

constexpr int32_t kDictionaryGroup = 331;
constexpr int32_t kFirstDictionaryEntry = 1;
constexpr int32_t kLastDictionaryEntry = 40;

/// The engine's text check goes word by word; this marks the caller's value.
constexpr uint16_t kTextCheckMode = 32;

// A dictionary opened with a warning is usable, so both statuses count as open.
bool IsOpenStatus(int16_t status) {
    return status == Spellkit::kOK || status == Spellkit::kOpenedWithWarning;
}

// Gives the folder that holds the file, with exactly one slash added if it has none at the end; an
// empty parent becomes "/".
std::string FolderWithSeparator(const Quarn::UniversalPath& path) {
    std::string folder = path.GetParent().GetPlatformFormat();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

/// The 8-bit form of a character 0x80 to 0x9F of windows-1252 that text may hold.
unsigned char Windows1252High(char16_t c) {
    // 0 means there is no 8-bit form, and ToEngine then writes a question mark.
    switch (c) {
    case 0x0152:
        return 0x8C;
    case 0x0153:
        return 0x9C;
    case 0x0160:
        return 0x8A;
    case 0x0161:
        return 0x9A;
    case 0x017D:
        return 0x8E;
    case 0x017E:
        return 0x9E;
    case 0x0178:
        return 0x9F;
    default:
        return 0;
    }
}

// Goes back the other way for the same seven letters. In addition 0x92 becomes a plain apostrophe,
// and other bytes become a space.
char16_t FromWindows1252High(unsigned char b) {
    switch (b) {
    case 0x8C:
        return 0x0152;
    case 0x9C:
        return 0x0153;
    case 0x8A:
        return 0x0160;
    case 0x9A:
        return 0x0161;
    case 0x8E:
        return 0x017D;
    case 0x9E:
        return 0x017E;
    case 0x9F:
        return 0x0178;
    case 0x92:
        return u'\'';
    default:
        return u' ';
    }
}

/// Rewrites a run of the buffer with spaces; inside a long run one 'a' every
/// 10,000 positions keeps the engine's steps short.
void BlankCheckRange(std::string& buffer, size_t from, size_t to) {
    // Positions count from the start of the buffer, not of the run: blanking 5 to 25000 puts an
    // 'a' at 10000 and 20000. The bounds keep the first two positions and the last one blank, so
    // the 'a' never touches a neighbouring word.
    for (size_t i = from; i < to; ++i)
        buffer[i] = (i % 10000 == 0 && i > from + 1 && i + 1 < to) ? 'a' : ' ';
}

// Combining marks count as letters, because they belong to the word they stand in.
bool IsLetterLike(char16_t c) {
    return u_isalpha(c) || u_charType(c) == U_NON_SPACING_MARK || u_charType(c) == U_COMBINING_SPACING_MARK;
}

} // namespace

// The blocks hold pointers into the name and folder strings, so both are cleared together.
// Emptying the text block also wipes its mode, which is why that is set again.
void SpellkitData::Reset() {
    session = {};
    main = {};
    word = {};
    text = {};
    user = {};
    ignore = {};
    text.mode = kTextCheckMode;
    mainName.clear();
    mainFolder.clear();
    userName.clear();
    userFolder.clear();
}

SpellChecker::~SpellChecker() {
    if (mMainOpen || mEngineStarted) ShutDown();
}

// Does nothing if the engine already runs. A failure of the main dictionary shuts everything down,
// while a refused user dictionary is only reported and checking goes on without it. A failed
// ignore list is not reported at all.
Quarn::DBError SpellChecker::OpenDictionaries(const Quarn::UniversalPath& main,
                                              const Quarn::UniversalPath& user) {
    if (mEngineStarted) return {};
    if (main.GetName().empty()) return Quarn::DBError(kNoMainDictionary);
    Quarn::DBError result = StartEngine();
    if (!result.IsError()) result = OpenMainDictionary(main);
    if (result.IsError()) {
        ShutDown();
        return result;
    }
    (void)OpenIgnoreList();
    if (!user.GetName().empty() && OpenUserDictionary(user).GetError() == kDictionaryRefused)
        return Quarn::DBError(kUserDictionaryUnusable);
    return {};
}

Quarn::DBError SpellChecker::StartEngine() {
    if (SpellkitSession(&mData.session, 1, 0) != Spellkit::kOK) {
        mEngineStarted = false;
        return Quarn::DBError(kEngineNotStarted);
    }
    mEngineStarted = true;
    return {};
}

// Needs a started session, whose handle it passes on. A main dictionary that is already open is
// closed first, before the new path is looked up.
Quarn::DBError SpellChecker::OpenMainDictionary(const Quarn::UniversalPath& path) {
    if (mMainOpen) {
        SpellkitMainDictionary(&mData.main, 2, 0);
        mMainOpen = false;
    }
    // Only a dictionary of the table, from the main dictionary folder: a path
    // stored in a file never reaches the engine as it stands.
    const std::vector<MainDictionaryEntry> table = GetMainDictionaryTable();
    const MainDictionaryEntry* entry = FindMainDictionary(table, path);
    if (!entry) return Quarn::DBError(kNoMainDictionary);
    const Quarn::UniversalPath file = GetMainDictionaryFolder().Append(path.GetName());
    // The block keeps only the c_str pointers, so the strings live in mData beside it and must not
    // change while the engine may read them.
    mData.mainFolder = FolderWithSeparator(file);
    mData.mainName = path.GetName().ToUTF8();
    mData.session.mainFolder = mData.mainFolder.c_str();
    mData.session.mainName = mData.mainName.c_str();
    mLanguage = entry->language;
    mDialect = entry->dialect;
    mData.main.session = mData.session.session;
    mData.main.language = mLanguage;
    // Language 5 takes the two options the other way round. With dialect 3 it gets 128 and 3,
    // where another language gets 3 and 128.
    mData.main.option1 = mLanguage == 5 ? 128 : mDialect;
    mData.main.option2 = mLanguage == 5 ? mDialect : 128;
    if (!IsOpenStatus(SpellkitMainDictionary(&mData.main, 1, 0))) {
        // A refusal ends the session as well, so OpenDictionaries can start again from nothing.
        ShutDown();
        return Quarn::DBError(kDictionaryRefused);
    }
    mMainOpen = true;
    return {};
}

// Runs after OpenMainDictionary, which sets the language used here. The flag is set before the
// first word is added because IgnoreAll tests it.
Quarn::DBError SpellChecker::OpenIgnoreList() {
    if (mIgnoreOpen) {
        SpellkitUserDictionary(&mData.ignore, 2, 0);
        mIgnoreOpen = false;
    }
    mData.ignore.session = mData.session.session;
    mData.ignore.language = mLanguage;
    if (!IsOpenStatus(SpellkitUserDictionary(&mData.ignore, 1, 0))) return Quarn::DBError(kDictionaryRefused);
    mIgnoreOpen = true;
    IgnoreAll(u"Orvel");
    return {};
}

// An open user dictionary is saved and closed first. Path, names and format are all put in the
// block before the attach, which passes only that block to the engine.
Quarn::DBError SpellChecker::OpenUserDictionary(const Quarn::UniversalPath& path) {
    if (mUserOpen) (void)CloseUserDictionary(16);
    mUserPath = path;
    const std::string file = path.GetPlatformFormat();
    mUserReadOnly = ::access(file.c_str(), W_OK) != 0;
    mData.userFolder = FolderWithSeparator(path);
    mData.userName = path.GetName().ToUTF8();
    mData.user.folder = mData.userFolder.c_str();
    mData.user.name = mData.userName.c_str();
    // The header mark chooses the format; only a regular file of a sane size
    // is read at all.
    mData.user.format = 1028;
    // The format set above stays 1028 when the file is missing, too large or cannot be opened. It
    // becomes 771 only after a read whose first 14 bytes are not the mark; a file of 13 bytes or
    // fewer counts as such.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        uint64_t(info.st_size) <= kMaxUserDictionaryBytes) {
        if (FILE* in = std::fopen(file.c_str(), "rb")) {
            char head[14] = {};
            const size_t n = std::fread(head, 1, sizeof head, in);
            std::fclose(in);
            if (n < sizeof head || std::memcmp(head, Spellkit::kUserDictionaryMark, sizeof head) != 0)
                mData.user.format = 771;
        }
    }
    mData.user.session = mData.session.session;
    mData.user.language = mLanguage;
    return AttachUserDictionary();
}

// Opens whatever mData.user describes, so OpenUserDictionary has to fill it in first. Without a
// session and a main dictionary the engine is not called.
Quarn::DBError SpellChecker::AttachUserDictionary() {
    if (!mEngineStarted || !mMainOpen) return Quarn::DBError(kUserDictionaryUnusable);
    mUserOpen = IsOpenStatus(SpellkitUserDictionary(&mData.user, 1, 1));
    return mUserOpen ? Quarn::DBError() : Quarn::DBError(kDictionaryRefused);
}

// The flag is cleared before the engine call, so a failed write is not tried again by ShutDown.
// The status is reported only for 16, the value that asks for a save.
Quarn::DBError SpellChecker::CloseUserDictionary(int32_t save) {
    if (!mUserOpen) return {};
    mUserOpen = false;
    const int16_t status = SpellkitUserDictionary(&mData.user, 2, save);
    if (save == 16 && status != Spellkit::kOK) return Quarn::DBError(kUserDictionaryNotWritten);
    return {};
}

// Ends the word and text services first, then the dictionaries, and the session they depend on
// last. Each step tests its own flag, so this also works after an opening that failed halfway.
// mData is reset only at the end, since the closing calls still use its blocks.
void SpellChecker::ShutDown() {
    if (mWordServiceUsed) SpellkitWordService(&mData.word, 17, 0);
    if (mTextCheckUsed) SpellkitCheckText(&mData.text, 17, 0);
    if (mMainOpen) SpellkitMainDictionary(&mData.main, 2, 0);
    if (mIgnoreOpen) SpellkitUserDictionary(&mData.ignore, 2, 0);
    // A user dictionary whose write fails here keeps its words in the engine
    // until the program ends; nobody is left to tell.
    if (mUserOpen) SpellkitUserDictionary(&mData.user, 2, 16);
    if (mEngineStarted) SpellkitSession(&mData.session, 2, 0);
    mMainOpen = mIgnoreOpen = mUserOpen = mEngineStarted = false;
    mSuggestionCount = 0;
    mSuggestionIndex = -1;
    mData.Reset();
}

// Converts to one byte per character: é stays 0xE9, œ becomes 0x9C, and a Cyrillic letter becomes
// '?'. A zero character becomes '?' too, as it would otherwise end the C string early.
std::string SpellChecker::ToEngine(const Quarn::unistring& word) {
    std::string bytes;
    for (char16_t c : word) {
        // With the ending zero a word takes at most 512 bytes, which is what the copies into
        // mWordBuffer rely on.
        if (bytes.size() >= 511) break;
        if (c < 0x100 && c != 0)
            bytes += char(c);
        else if (unsigned char high = Windows1252High(c))
            bytes += char(high);
        else
            bytes += '?';
    }
    return bytes;
}

Quarn::unistring SpellChecker::FromEngine(const char* bytes) {
    Quarn::unistring text;
    for (const auto* p = reinterpret_cast<const unsigned char*>(bytes); *p; ++p)
        text += (*p >= 0x80 && *p < 0xA0) ? FromWindows1252High(*p) : char16_t(*p);
    return text;
}

// Returns false only when the engine says the word was not found; any other status lets the word
// pass. For a word not found it also gathers suggestions, which stay in the shared word block
// until it is used again.
bool SpellChecker::CheckWord(const Quarn::unistring& word, bool count) {
    const std::string bytes = ToEngine(FullwidthToAscii(word));
    std::memcpy(mWordBuffer.data(), bytes.c_str(), bytes.size() + 1);
    SpellkitWordServiceBlock& block = mData.word;
    block.word = mWordBuffer.data();
    block.subMode = 0;
    block.session = mData.session.session;
    block.mainDictionary = mData.main.dictionary;
    block.userDictionary = mData.user.list;
    block.language = mLanguage;
    mWordServiceUsed = true;
    const int16_t status = SpellkitWordService(&block, 3, 0);
    mSuggestionCount = 0;
    mSuggestionIndex = 0;
    if (status != Spellkit::kNotFound) return true;
    if (count) ++mQuestionableWords;
    int16_t pass = SpellkitWordService(&block, 8, 0);
    // Skipped when the first pass says there is nothing to suggest. Otherwise the call is repeated
    // while the engine has more to come. The index then starts at -1 because NextSuggestion steps
    // forward before it reads.
    if (!(pass == Spellkit::kOpenedWithWarning && block.status == Spellkit::kNothingSuggested)) {
        while (pass == Spellkit::kMoreToCome)
            pass = SpellkitWordService(&block, 8, 64);
        mSuggestionCount = block.list ? block.list->count : 0;
        mSuggestionIndex = -1;
    }
    // Two further passes on the same block. Each one that succeeds replaces the count with what
    // the list holds by then.
    if (mUserOpen && SpellkitWordService(&block, 8, 2) == Spellkit::kOK)
        mSuggestionCount = block.list ? block.list->count : 0;
    if (SpellkitWordService(&block, 8, 1) == Spellkit::kOK)
        mSuggestionCount = block.list ? block.list->count : 0;
    return false;
}

// The suggestions lie in one buffer and are found by offset: with offsets 0 and 6, the first call
// reads at 0 and the second at 6. Read them before another word is checked or added, because those
// calls use the same block.
Quarn::unistring SpellChecker::NextSuggestion() {
    if (!HasMoreSuggestions() || !mData.word.list) return {};
    ++mSuggestionIndex;
    const SpellkitSuggestionList& list = *mData.word.list;
    return FromEngine(list.buffer + list.offsets[mSuggestionIndex]);
}

// Collects from the current index onward, so suggestions already taken by NextSuggestion are not
// repeated.
std::vector<Quarn::unistring> SpellChecker::AllSuggestions() {
    std::vector<Quarn::unistring> all;
    while (HasMoreSuggestions())
        all.push_back(NextSuggestion());
    return all;
}

// Adds or removes a word, depending on the code: the callers pass 9 to add and 10 to remove. The
// list number says whether the ignore list or the user dictionary is meant.
bool SpellChecker::AddToList(uint8_t list, const Quarn::unistring& word, int16_t code) {
    const std::string bytes = ToEngine(word);
    std::memcpy(mWordBuffer.data(), bytes.c_str(), bytes.size() + 1);
    SpellkitWordServiceBlock& block = mData.word;
    block.word = mWordBuffer.data();
    block.session = mData.session.session;
    block.mainDictionary = mData.main.dictionary;
    block.language = mLanguage;
    block.userDictionary = list;
    mWordServiceUsed = true;
    const bool done = SpellkitWordService(&block, code, 0) == Spellkit::kOK;
    // Puts the user dictionary back in the shared block, so a word for the ignore list does not
    // leave that list set there.
    block.userDictionary = mData.user.list;
    return done;
}

bool SpellChecker::IgnoreAll(const Quarn::unistring& word) {
    return mIgnoreOpen && AddToList(mData.ignore.list, word, 9);
}

// Words containing '#' are refused. The test stands only here; ignoring and unlearning accept such
// words.
bool SpellChecker::LearnWord(const Quarn::unistring& word) {
    return mUserOpen && word.find(u'#') == Quarn::unistring::npos && AddToList(mData.user.list, word, 9);
}

bool SpellChecker::UnlearnWord(const Quarn::unistring& word) {
    return mUserOpen && AddToList(mData.user.list, word, 10);
}

// Replaces mUserWords with the words of the open user dictionary, or leaves it empty if none is
// open. Words come in batches of up to 20: 45 words arrive as 20, 20 and 5, and the short batch
// ends the loop. With 40 words a third call is needed to find the end.
void SpellChecker::LoadUserDictionaryWords() {
    mUserWords.clear();
    if (!mUserOpen) return;
    // The listing has a block of its own, as its batches outlive a word check.
    static SpellkitWordServiceBlock listing;
    static std::array<char, 260> buffer;
    listing = {};
    buffer.fill(0);
    listing.session = mData.session.session;
    listing.mainDictionary = mData.main.dictionary;
    listing.language = mLanguage;
    listing.userDictionary = mData.user.list;
    listing.batchSize = 20;
    listing.batchBuffer = buffer.data();
    listing.batchCapacity = uint16_t(buffer.size());
    for (;;) {
        const int16_t status = SpellkitWordService(&listing, 11, 3);
        if (status == Spellkit::kListEnd || status == 230 || listing.batchCount == 0) break;
        const char* p = buffer.data();
        // The words lie one after another, each closed by a zero, so after "cat" the pointer moves
        // on by 4.
        for (uint16_t i = 0; i < listing.batchCount; ++i, p += std::strlen(p) + 1)
            mUserWords.push_back({FromEngine(p), false, false});
        if (listing.batchCount < 20) break;
    }
    // Comes after the loop, so it runs whichever way the listing ended.
    SpellkitWordService(&listing, 15, 0);
}

bool SpellChecker::IsExcludedSpellingChar(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xA0;
}

bool SpellChecker::IsFullwidthLetter(char16_t c) {
    return (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}

// Returns exactly one byte for each character, which keeps buffer and text positions equal.
// Fullwidth letters become plain ones, U+FF41 giving 'a', and curly single quotes become an
// apostrophe so that contractions stay whole. What cannot be given becomes a space.
unsigned char SpellChecker::MapCharForEngine(char16_t c) {
    if (c >= 1 && c <= 255 && !IsExcludedSpellingChar(c)) return static_cast<unsigned char>(c);
    if (c == 0x0152 || c == 0x0153) return Windows1252High(c);
    if (IsFullwidthLetter(c)) return static_cast<unsigned char>(c - 0xFF21 + 'A');
    if (c == 0x2018 || c == 0x2019) return '\'';
    return ' ';
}

// Index i of the result stands for text[start + i]. Later steps may only overwrite bytes, never
// insert or remove them, or reported positions would be wrong.
std::string SpellChecker::BuildCheckBuffer(const Quarn::unistring& text, size_t start, size_t length) {
    // A start at or past the end gives length 0 and so an empty buffer.
    length = std::min(length, text.size() > start ? text.size() - start : 0);
    std::string buffer;
    buffer.reserve(length + 32);
    for (size_t i = 0; i < length; ++i)
        buffer += char(MapCharForEngine(text[start + i]));
    // A letter the engine cannot be given would split its word into pieces
    // that each look questionable: such a word is not checked at all.
    for (size_t i = 0; i < length; ++i) {
        // A space that was a letter in the text marks a word the engine cannot take. In "naжve ok"
        // the ж at 2 becomes a space; the search goes back to 0 and forward to 5, and positions 0
        // to 4 are blanked while "ok" stays.
        if (buffer[i] != ' ' || !IsLetterLike(text[start + i])) continue;
        size_t from = i;
        while (from > 0 && buffer[from - 1] != ' ')
            --from;
        size_t to = i + 1;
        while (to < length && (buffer[to] != ' ' || IsLetterLike(text[start + to])))
            ++to;
        std::fill(buffer.begin() + from, buffer.begin() + to, ' ');
        // The position at the end holds a true separator or lies past the text, so the loop may
        // step over it.
        i = to;
    }
    // Runs of spaces, and words too long to check, are blanked.
    size_t runStart = 0;
    bool inRun = false;
    size_t wordStart = 0;
    for (size_t i = 0; i < length; ++i) {
        if (buffer[i] == ' ') {
            if (!inRun) runStart = i;
            inRun = true;
            wordStart = i + 1;
            continue;
        }
        if (inRun) BlankCheckRange(buffer, runStart, i);
        inRun = false;
        // Counts the letters of the current word so far. At kLongWord the rest of the word is
        // found and all of it is blanked.
        if (i + 1 - wordStart >= kLongWord) {
            size_t end = i;
            while (end < length && buffer[end] != ' ')
                ++end;
            BlankCheckRange(buffer, wordStart, end);
            // One short of the end, so that the loop's own step lands on the space there and
            // starts a new run with it.
            i = end == length ? end : end - 1;
            wordStart = end + 1;
        }
    }
    // The loop blanks a run only when a word follows, so a run that reaches the end is left for
    // here.
    if (inRun) BlankCheckRange(buffer, runStart, length);
    return buffer;
}

// Both letter cases share one distance, so a single subtraction serves: U+FF21 becomes 'A' and
// U+FF41 becomes 'a'. Fullwidth digits and signs are left as they are.
Quarn::unistring SpellChecker::FullwidthToAscii(const Quarn::unistring& text) {
    Quarn::unistring out = text;
    for (char16_t& c : out)
        if (IsFullwidthLetter(c)) c = char16_t(c - 0xFF21 + u'A');
    return out;
}

Quarn::unistring SpellChecker::AsciiToFullwidth(const Quarn::unistring& text) {
    Quarn::unistring out = text;
    for (char16_t& c : out)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) c = char16_t(c - u'A' + 0xFF21);
    return out;
}

// Cuts the buffer into pieces of at most kChunkBytes, at a space where possible so that no word is
// split. The space itself opens the next piece. It must lie past the start of the piece, or the
// size would be 0 and the loop would not advance; without such a space the cut is made at full
// size.
std::vector<std::pair<size_t, size_t>> SpellChecker::ChunkRanges(const std::string& buffer, size_t from,
                                                                 size_t length) {
    std::vector<std::pair<size_t, size_t>> chunks;
    const size_t end = std::min(buffer.size(), from + length);
    while (from < end) {
        size_t size = end - from;
        if (size >= kChunkBytes) {
            const size_t space = buffer.rfind(' ', from + kChunkBytes - 1);
            size = (space != std::string::npos && space > from) ? space - from : kChunkBytes;
        }
        chunks.emplace_back(from, size);
        from += size;
    }
    return chunks;
}

// Positions in the result count from the start of the whole text, not of the checked part. With
// start 100, a call at buffer position 20 and an offset of 5, the word is reported at 125. Without
// a main dictionary the result is empty.
std::vector<SpellChecker::Questionable>
SpellChecker::FindQuestionable(const Quarn::unistring& text, size_t start, size_t length, bool firstOnly) {
    std::vector<Questionable> found;
    if (!mMainOpen || start >= text.size()) return found;
    length = std::min(length, text.size() - start);
    const std::string buffer = BuildCheckBuffer(text, start, length);
    SpellkitCheckTextBlock& block = mData.text;
    block.session = mData.session.session;
    block.mainDictionary = mData.main.dictionary;
    block.mode = kTextCheckMode;
    mTextCheckUsed = true;
    for (const auto& [chunkStart, chunkLength] : ChunkRanges(buffer, 0, buffer.size())) {
        size_t at = chunkStart;
        const size_t chunkEnd = chunkStart + chunkLength;
        while (at < chunkEnd) {
            block.position = buffer.data() + at;
            // The engine's length field has 16 bits, which is why the buffer goes in by chunks.
            block.length = uint16_t(chunkEnd - at);
            block.reserved = 0;
            const int16_t status = SpellkitCheckText(&block, 12, 8);
            if (status != Spellkit::kOK) {
                // Go on after the word the engine could not take.
                const size_t space = buffer.find(' ', at);
                at = (space == std::string::npos || space >= chunkEnd) ? chunkEnd : space + 1;
                continue;
            }
            // Without progress the same call would repeat forever, so the rest of this chunk is
            // given up and the next one is tried.
            if (block.consumed == 0) break;
            ++mWordsChecked;
            if (block.first) {
                found.push_back({start + at + block.first->offset, block.first->length});
                if (firstOnly) return found;
            }
            at += block.consumed;
        }
    }
    return found;
}

namespace {
// Only a mark that callers set and read; the checker itself does not look at it.
bool sCheckRunning = false;
}
bool IsSpellCheckRunning() {
    return sCheckRunning;
}
void SetSpellCheckRunning(bool running) {
    sCheckRunning = running;
}

SpellChecker* GetSpellChecker() {
    return sChecker.get();
}
// A second call keeps the existing checker along with its open dictionaries.
void CreateSpellChecker() {
    if (!sChecker) sChecker = std::make_unique<SpellChecker>();
}
// The checker's destructor shuts the engine down. Pointers got from GetSpellChecker are invalid
// afterwards.
void DeleteSpellChecker() {
    sChecker.reset();
}

// Reads resource entries 1 to 40 and skips empty ones, so the numbers may have gaps. An entry such
// as "abc|Abc|5|2" gives file abc, language 5 and dialect 2; one without exactly four fields is
// left out.
std::vector<MainDictionaryEntry> GetMainDictionaryTable() {
    // Each entry: file name | display name | language | dialect.
    std::vector<MainDictionaryEntry> table;
    for (int32_t id = kFirstDictionaryEntry; id <= kLastDictionaryEntry; ++id) {
        const std::string entry = Quarn::DBResource::GetResourceString(kDictionaryGroup, id).ToUTF8();
        if (entry.empty()) continue;
        std::vector<std::string> fields;
        size_t at = 0;
        // Empty fields between bars are kept, so they count towards the four. The last field has
        // no bar after it and is added below the loop.
        for (size_t bar; (bar = entry.find('|', at)) != std::string::npos; at = bar + 1)
            fields.push_back(entry.substr(at, bar - at));
        fields.push_back(entry.substr(at));
        if (fields.size() != 4) continue;
        MainDictionaryEntry e;
        e.fileName = Quarn::unistring::FromUTF8(fields[0]);
        e.displayName = Quarn::unistring::FromUTF8(fields[1]);
        e.language = uint8_t(std::atoi(fields[2].c_str()));
        e.dialect = uint16_t(std::atoi(fields[3].c_str()));
        table.push_back(std::move(e));
    }
    return table;
}

// Compares the name in lower case, so ABC.aff finds the entry "abc", while the extension must be
// "aff" exactly. The pointer returned leads into the caller's table and is good only as long as
// that table.
const MainDictionaryEntry* FindMainDictionary(const std::vector<MainDictionaryEntry>& table,
                                              const Quarn::UniversalPath& path) {
    std::string base = path.GetBaseName().ToUTF8();
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (path.GetExtension().ToUTF8() != "aff") return nullptr;
    for (const MainDictionaryEntry& entry : table)
        if (entry.fileName.ToUTF8() == base) return &entry;
    return nullptr;
}

Quarn::UniversalPath GetMainDictionaryFolder() {
    return Quarn::Directory::GetApplicationDirectory()
        .Append(Quarn::DBResource::GetResourceString(329, 480))
        .Append(Quarn::DBResource::GetResourceString(329, 1813));
}

// The first variable that is set wins: OV_CONFIG_HOME as it stands, then XDG_CONFIG_HOME, then
// HOME. XDG_CONFIG_HOME counts only as an absolute path; a relative one is passed over in favour
// of HOME.
Quarn::UniversalPath GetUserDictionaryFolder() {
    std::string folder;
    if (const char* own = std::getenv("OV_CONFIG_HOME"); own && *own)
        folder = own;
    else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        folder = std::string(xdg) + "/orvel";
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config/orvel";
    else
        folder = "/tmp/orvel";
    return Quarn::UniversalPath::FromPlatform(folder);
}

std::string NewUserDictionaryBytes() {
    // The length is given explicitly, so a zero byte in the header does not cut it short.
    return std::string(Spellkit::kUserDictionaryHeader, sizeof(Spellkit::kUserDictionaryHeader));
}
