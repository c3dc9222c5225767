#pragma once

#include <cstdint>

/// Spellkit, the spelling engine, reached through five numbered entry points.
/// Each takes its parameter block, a function code and an argument, and answers
/// a status. Text crosses the boundary as 8-bit windows-1252 (one byte a
/// character); the engine hands words to its dictionaries in their own encoding.
///
/// A main dictionary is a pair of files, `<name>.aff` and `<name>.dic`, named by
/// the `.aff` file. A user dictionary is a word list: a header line that starts
/// with "#HEADER START#" (format 1028) or none (format 771), then one word a
/// line in UTF-8.

/// Session block: the session number is set by the engine when it starts; the
/// names are read when a main or user dictionary opens.
struct SpellkitSessionBlock {
    uint8_t session{0};
    const char* mainName{nullptr};
    const char* mainFolder{nullptr};
    const char* userName{nullptr};
    const char* userFolder{nullptr};
};

struct SpellkitMainDictionaryBlock {
    uint8_t session{0};
    uint8_t dictionary{0}; ///< set by the engine at open
    uint8_t language{0};
    uint16_t option1{0};
    uint16_t option2{0};
};

/// The suggestions of the last suggestion pass: NUL-terminated words in
/// `buffer`, `offsets` into it, `count` of them.
struct SpellkitSuggestionList {
    const char* buffer{nullptr};
    const uint16_t* offsets{nullptr};
    uint16_t count{0};
};

struct SpellkitWordServiceBlock {
    const char* word{nullptr}; ///< NUL-terminated, at most 511 bytes
    uint8_t subMode{0};
    uint8_t session{0};
    uint8_t mainDictionary{0};
    uint8_t userDictionary{0}; ///< the list that add, remove and listing address
    uint8_t language{0};
    uint32_t status{0}; ///< 501 after a suggestion pass that found nothing
    SpellkitSuggestionList* list{nullptr};
    /// Listing (code 11): at most batchSize words a call, NUL-separated in
    /// batchBuffer (of batchCapacity bytes); batchCount says how many came.
    uint16_t batchSize{0};
    char* batchBuffer{nullptr};
    uint16_t batchCapacity{0};
    uint16_t batchCount{0};
};

/// One questionable word of a text check: its offset from the position the
/// check was called with, its length, and the next entry.
struct SpellkitQuestionableWord {
    uint16_t offset{0};
    uint16_t length{0};
    SpellkitQuestionableWord* next{nullptr};
};

struct SpellkitCheckTextBlock {
    const char* position{nullptr};
    uint8_t session{0};
    uint8_t mainDictionary{0};
    uint16_t mode{0};   ///< the caller's value 32; the engine checks one word a call
    uint16_t length{0}; ///< bytes still to check from position
    uint32_t reserved{0};
    uint16_t consumed{0};                     ///< set by the engine
    SpellkitQuestionableWord* first{nullptr}; ///< set by the engine; null when none
};

/// A user dictionary or an ignore list.
struct SpellkitUserDictionaryBlock {
    uint8_t session{0};
    uint8_t list{0}; ///< set by the engine at open
    uint8_t language{0};
    uint16_t format{0}; ///< 1028 with a header line, 771 without
    const char* name{nullptr};
    const char* folder{nullptr};
};

namespace Spellkit {
/// Statuses the callers compare with.
inline constexpr int16_t kOK = 0;
inline constexpr int16_t kOpenedWithWarning = 4;
inline constexpr int16_t kRefused = 2;
inline constexpr int16_t kNotFound = 210;
inline constexpr int16_t kListEnd = 220;
inline constexpr int16_t kMoreToCome = 240;
inline constexpr uint32_t kNothingSuggested = 501;
/// The header line of a new user dictionary, and its 14-byte mark.
inline constexpr char kUserDictionaryHeader[] = "#HEADER START#2#0#0#0#=#0#0#0#0#0#HEADER END#";
inline constexpr char kUserDictionaryMark[] = "#HEADER START#";
/// A user dictionary file larger than this is not read.
inline constexpr uint64_t kMaxUserDictionaryBytes = 4 * 1024 * 1024;
} // namespace Spellkit

int16_t SpellkitSession(SpellkitSessionBlock* block, int16_t code, int32_t argument);
/// Opens the main dictionary that the session block (kept by the engine from
/// the session's start) names.
int16_t SpellkitMainDictionary(SpellkitMainDictionaryBlock* block, int16_t code, int32_t argument);
int16_t SpellkitCheckText(SpellkitCheckTextBlock* block, int16_t code, int32_t argument);
int16_t SpellkitWordService(SpellkitWordServiceBlock* block, int16_t code, int32_t argument);
int16_t SpellkitUserDictionary(SpellkitUserDictionaryBlock* block, int16_t code, int32_t argument);
