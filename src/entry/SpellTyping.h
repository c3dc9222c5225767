#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"

#include <cstdint>
#include <utility>
#include <vector>

class XInteractiveText;
namespace Quarn {
class OVWindowModel;
}

/// Check-as-you-type and the beep or flash signal: the state they share.
void ResetTypingSpellState();
void ResetContextSuggestions();

/// Visual spelling applies: no check runs, the file has it on and the active
/// object is neither a field that turns it off (flag 0x2000) nor a column header.
bool IsSpellingActiveForWindow(const Quarn::OVWindowModel* window);
/// No check runs and the file signals questionable typed words (6 or 7).
bool IsSpellingSignalMode(const Quarn::OVWindowModel* window);
bool IsCorrectWordAvailable();
bool IsUserDictionaryWritable();

/// Where check-as-you-type goes on from (-1: nowhere).
void SetSpellingCheckPosition(int32_t position);
int32_t GetSpellingCheckPosition();

/// After every key the active object applied to its text (the key's XKeyDownType).
void OnSpellingInputCommand(Quarn::OVWindowModel* window, XInteractiveText& text, int32_t keyType);
void OnSpellingTextChanged(Quarn::OVWindowModel* window, XInteractiveText& text);
void OnSpellingWordCompleted(Quarn::OVWindowModel* window, XInteractiveText& text);
/// which 1: the word before the check position; 0: the word at it.
void CheckWordsAroundPosition(Quarn::OVWindowModel* window, XInteractiveText& text, int32_t which);
void CheckTextRangeAsYouType(Quarn::OVWindowModel* window, size_t start, size_t end, XInteractiveText& text,
                             bool mark);
/// The questionable words (start, length) of a text that no field holds (a
/// layout text edited in place), checked whole; none when visual spelling
/// does not apply to the window or no main dictionary opens.
std::vector<std::pair<size_t, size_t>> FindQuestionableAsYouType(Quarn::OVWindowModel* window,
                                                                 const Quarn::unistring& text);
/// The beep or flash signal for a word just typed into a text no field holds
/// (text[start, end)): when the file signals and the word is questionable,
/// it becomes the word Correct Word reopens and the signal is given; true then.
bool SignalQuestionableTypedWord(Quarn::OVWindowModel* window, const Quarn::unistring& text, size_t start,
                                 size_t end);
/// A field's text was committed or entered again: its marks go.
void ResetSpellingMarksForField(Quarn::OVWindowModel* window, XInteractiveText& text);
/// The field being entered: its marks go, and check-as-you-type starts at the caret.
void CheckFieldOnEntry(Quarn::OVWindowModel* window, XInteractiveText& text);
void CheckLastTypedWord(Quarn::OVWindowModel* window, XInteractiveText& text);
void SignalQuestionableWord(const Quarn::OVWindowModel* window);

/// The word break characters of spelling: anything that is not a letter, a
/// digit, a mark or an apostrophe inside a word.
bool IsSpellingWordBreak(const Quarn::unistring& text, size_t offset);
/// The word holding or touching the offset; false when there is none.
bool FindAdjacentSpellingWord(const Quarn::unistring& text, size_t offset, size_t& start, size_t& end);
/// The last word that ends at or before the offset.
bool FindPrecedingSpellingWord(const Quarn::unistring& text, size_t offset, size_t& start, size_t& end);

// The context menu's spelling part.
/// The questionable word under a text offset: its range and suggestions.
bool CollectSuggestionsAtOffset(Quarn::OVWindowModel* window, XInteractiveText& text, size_t offset);
bool IsMisspelledAtOffset(Quarn::OVWindowModel* window, XInteractiveText& text, size_t offset);
const std::vector<Quarn::unistring>& GetSpellingSuggestions();
/// The questionable word the last collection found, and its range.
const Quarn::unistring& GetContextWord();
void GetContextRange(size_t& start, size_t& end);

/// The remembered last questionable typed word (Correct Word).
void GetLastQuestionableWord(size_t& start, size_t& end);
void SetCorrectWordAvailable(bool available);
