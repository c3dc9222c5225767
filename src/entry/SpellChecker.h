#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "spellkit/Spellkit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/// The parameter blocks exchanged with the spelling engine, with the file
/// names they point at.
struct SpellkitData {
    SpellkitSessionBlock session;
    SpellkitMainDictionaryBlock main;
    SpellkitWordServiceBlock word;
    SpellkitCheckTextBlock text;
    SpellkitUserDictionaryBlock user;
    SpellkitUserDictionaryBlock ignore;
    std::string mainName, mainFolder, userName, userFolder;

    SpellkitData() { Reset(); }
    void Reset();
};

/// The process-wide spelling checker: the conversation with the engine, the
/// dictionaries, the 8-bit check buffers, words, suggestions and word lists.
class SpellChecker {
public:
    static constexpr int32_t kNoMainDictionary = 900;
    static constexpr int32_t kDictionaryRefused = 901;
    static constexpr int32_t kEngineNotStarted = 920;
    static constexpr int32_t kUserDictionaryUnusable = 2999;
    /// A user dictionary whose changes could not be written (the engine keeps
    /// them until the program ends).
    static constexpr int32_t kUserDictionaryNotWritten = 4650;
    /// The engine never gets more than this at a time.
    static constexpr size_t kChunkBytes = 32000;
    /// A word this long or longer is never checked.
    static constexpr size_t kLongWord = 64;

    struct UserDictionaryWord {
        Quarn::unistring word;
        bool added{false};
        bool removed{false};
    };
    /// One questionable word of a text: its position and length in the text.
    struct Questionable {
        size_t start;
        size_t length;
        bool operator==(const Questionable&) const = default;
    };

    SpellChecker() = default;
    virtual ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    /// Starts the engine and opens the main dictionary (by its name, from the
    /// main dictionary folder's table entries only), the ignore list and the
    /// user dictionary (an empty name: none).
    Quarn::DBError OpenDictionaries(const Quarn::UniversalPath& main, const Quarn::UniversalPath& user);
    Quarn::DBError OpenUserDictionary(const Quarn::UniversalPath& path);
    Quarn::DBError AttachUserDictionary();
    /// Closes the user dictionary, writing its changes with save 16. A write
    /// that failed gives kUserDictionaryNotWritten.
    Quarn::DBError CloseUserDictionary(int32_t save);
    void ShutDown();

    bool IsEngineStarted() const { return mEngineStarted; }
    bool IsMainDictionaryOpen() const { return mMainOpen; }
    bool IsUserDictionaryOpen() const { return mUserOpen; }
    bool IsUserDictionaryReadOnly() const { return mUserReadOnly; }
    const Quarn::UniversalPath& GetUserDictionaryPath() const { return mUserPath; }

    /// True when the word is known; otherwise its suggestions are gathered.
    bool CheckWord(const Quarn::unistring& word, bool count);
    bool HasMoreSuggestions() const { return mSuggestionIndex < int32_t(mSuggestionCount) - 1; }
    Quarn::unistring NextSuggestion();
    /// Every suggestion of the last questionable word.
    std::vector<Quarn::unistring> AllSuggestions();

    bool IgnoreAll(const Quarn::unistring& word);
    bool LearnWord(const Quarn::unistring& word);
    bool UnlearnWord(const Quarn::unistring& word);
    void LoadUserDictionaryWords();
    std::vector<UserDictionaryWord>& GetUserWords() { return mUserWords; }

    /// One byte per text character, so that buffer offsets are text positions.
    static unsigned char MapCharForEngine(char16_t c);
    static bool IsExcludedSpellingChar(char16_t c);
    static std::string BuildCheckBuffer(const Quarn::unistring& text, size_t start, size_t length);
    static Quarn::unistring FullwidthToAscii(const Quarn::unistring& text);
    static Quarn::unistring AsciiToFullwidth(const Quarn::unistring& text);
    static bool IsFullwidthLetter(char16_t c);
    /// The chunks the engine is given for length bytes from `from`: at most
    /// kChunkBytes each, cut after the last space before that.
    static std::vector<std::pair<size_t, size_t>> ChunkRanges(const std::string& buffer, size_t from,
                                                              size_t length);

    /// The questionable words of text[start, start + length), in order; with
    /// `firstOnly` the walk stops at the first. Counts the words checked.
    std::vector<Questionable> FindQuestionable(const Quarn::unistring& text, size_t start, size_t length,
                                               bool firstOnly);

    uint32_t GetWordsChecked() const { return mWordsChecked; }
    uint32_t GetQuestionableWords() const { return mQuestionableWords; }
    void ResetCounts() { mWordsChecked = mQuestionableWords = 0; }
    void CountQuestionable() { ++mQuestionableWords; }

private:
    Quarn::DBError StartEngine();
    Quarn::DBError OpenMainDictionary(const Quarn::UniversalPath& path);
    Quarn::DBError OpenIgnoreList();
    static std::string ToEngine(const Quarn::unistring& word);
    static Quarn::unistring FromEngine(const char* bytes);
    bool AddToList(uint8_t list, const Quarn::unistring& word, int16_t code);

    SpellkitData mData;
    bool mEngineStarted{false};
    bool mMainOpen{false};
    bool mUserOpen{false};
    bool mIgnoreOpen{false};
    bool mUserReadOnly{false};
    bool mTextCheckUsed{false};
    bool mWordServiceUsed{false};
    uint8_t mLanguage{0};
    uint16_t mDialect{0};
    Quarn::UniversalPath mUserPath;
    std::array<char, 512> mWordBuffer{};
    uint16_t mSuggestionCount{0};
    int32_t mSuggestionIndex{-1};
    uint32_t mWordsChecked{0};
    uint32_t mQuestionableWords{0};
    std::vector<UserDictionaryWord> mUserWords;
};

/// Set while a dialog check, an as-you-type range check or the user
/// dictionary editor runs: their own text changes must not call back in.
bool IsSpellCheckRunning();
void SetSpellCheckRunning(bool running);

/// The checker made at start-up; null before and after.
SpellChecker* GetSpellChecker();
void CreateSpellChecker();
void DeleteSpellChecker();

/// A main dictionary the system knows: resource group 331 lists them.
struct MainDictionaryEntry {
    Quarn::unistring fileName; ///< lower case, without extension
    Quarn::unistring displayName;
    uint8_t language{0};
    uint16_t dialect{0};
};
std::vector<MainDictionaryEntry> GetMainDictionaryTable();
/// The table's entry whose file name is the path's base name (any case).
const MainDictionaryEntry* FindMainDictionary(const std::vector<MainDictionaryEntry>& table,
                                              const Quarn::UniversalPath& path);
/// The folder of the main dictionaries beside the program.
Quarn::UniversalPath GetMainDictionaryFolder();
/// The folder of the user's default user dictionary (the configuration folder).
Quarn::UniversalPath GetUserDictionaryFolder();
/// The 46 bytes of a new user dictionary.
std::string NewUserDictionaryBytes();
/// A user dictionary file is opened only as a regular file below this size.
inline constexpr uint64_t kMaxUserDictionaryBytes = Spellkit::kMaxUserDictionaryBytes;
