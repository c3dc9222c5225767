/*
 * Two ways of checking a word as it is typed share the state here: visual spelling marks words in
 * the text, and signal mode beeps or flashes for the word just finished. OnSpellingInputCommand
 * drives both after a key has been applied, each half behind its own test of the window's file.
 * Visual spelling remembers a check position and checks the word there once the caret leaves it or
 * a delimiter completes it, while the signal depends on the armed and checked flags. The checks
 * open the dictionaries on demand. Results for the context menu are kept apart, so resetting the
 * typing state leaves them alone.
 */
#include "entry/SpellTyping.h"

#include "entry/SpellChecker.h"
#include "entry/SpellOptions.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XKeyDown.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"

#include <unicode/uchar.h>

namespace {

/// A field whose behaviour turns visual spelling off.
constexpr uint32_t kNoVisualSpellingFieldFlag = 0x2000;

struct TypingState {
    int32_t checkPosition{-1};
    bool correctWordAvailable{false};
    Quarn::unistring lastWord;
    size_t lastStart{0};
    // CheckLastTypedWord passes over a word that starts before this end, so one word is not
    // signalled twice; 0 means that no word is remembered.
    size_t lastEnd{0};
    // CheckLastTypedWord does nothing unless this is set. It is cleared when that method signals a
    // word, and a typed character, a delimiter or a deletion sets it again.
    bool armed{false};
    // Set once a delimiter has had the last word checked, so that a second space does not check it
    // again; the next typed character or a deletion clears it.
    bool checked{false};
};
TypingState sTyping;

std::vector<Quarn::unistring> sSuggestions;
Quarn::unistring sContextWord;
size_t sContextStart = 0;
size_t sContextEnd = 0;

// Judges one UTF-16 unit at a time. The two kinds of mark count as word characters so that a
// letter followed by a combining accent stays inside one word.
bool IsWordChar(char16_t c) {
    return u_isalnum(c) || u_charType(c) == U_NON_SPACING_MARK || u_charType(c) == U_COMBINING_SPACING_MARK ||
           SpellChecker::IsFullwidthLetter(c);
}
// Takes the straight apostrophe and both curly single quotes; whether one belongs to a word
// depends on its neighbours, which IsSpellingWordBreak looks at.
bool IsApostrophe(char16_t c) {
    return c == u'\'' || c == 0x2019 || c == 0x2018;
}

SpellingFile* FileOf(const Quarn::OVWindowModel* window) {
    return GetSpellingFile(window);
}

/// Opens the dictionaries when the engine is not running and the file names
/// a main dictionary; true when the main dictionary is open.
bool EnsureDictionaries(Quarn::OVWindowModel* window) {
    // True also means that a checker exists, which is why callers use GetSpellChecker() afterwards
    // without testing it for null.
    SpellChecker* checker = GetSpellChecker();
    if (!checker) return false;
    if (!checker->IsMainDictionaryOpen() && HasMainDictionary(window))
        OpenDictionariesForWindow(window, false);
    return checker->IsMainDictionaryOpen();
}

// Unmarks the whole word that touches the position, and does nothing when no word does.
void ClearMarkAt(XInteractiveText& text, size_t position) {
    size_t start = 0, end = 0;
    if (FindAdjacentSpellingWord(text.GetCharacters(), position, start, end))
        text.MarkMisspelling(start, end - start, false);
}

// The old mark has to go first, because the check only adds marks to questionable words: a word
// corrected since then would otherwise stay marked.
void RecheckAtCheckPosition(Quarn::OVWindowModel* window, XInteractiveText& text) {
    if (sTyping.checkPosition < 0) return;
    ClearMarkAt(text, size_t(sTyping.checkPosition));
    CheckWordsAroundPosition(window, text, 0);
}

// The context is the window that CheckFieldOnEntry registered, so that window must live as long as
// the text may call this.
void SpellingCheckCallback(XInteractiveText& text, size_t start, size_t end, void* context) {
    CheckTextRangeAsYouType(static_cast<Quarn::OVWindowModel*>(context), start, end, text, true);
}

} // namespace

// Besides the flags this sets the check position to -1 and forgets the remembered word and its
// range.
void ResetTypingSpellState() {
    sTyping = {};
}

void ResetContextSuggestions() {
    sSuggestions.clear();
    sContextWord.clear();
    sContextStart = sContextEnd = 0;
}

bool IsSpellingActiveForWindow(const Quarn::OVWindowModel* window) {
    SpellingFile* file = FileOf(window);
    if (IsSpellCheckRunning() || !file || !file->IsVisualSpellingOn()) return false;
    const Quarn::ActiveObjectBase* active = window->GetActiveObject();
    // With nothing active the file's setting alone decides.
    if (!active) return true;
    if (active->IsColumnHeader()) return false;
    if (active->IsFieldObject())
        if (const Quarn::FieldLayoutObject* field = active->GetFieldLayoutObj())
            if (field->HasFieldFlag(kNoVisualSpellingFieldFlag)) return false;
    return true;
}

bool IsSpellingSignalMode(const Quarn::OVWindowModel* window) {
    SpellingFile* file = FileOf(window);
    return !IsSpellCheckRunning() && file && file->GetSpellManager().IsSignalMode();
}

bool IsCorrectWordAvailable() {
    return sTyping.correctWordAvailable;
}

void SetCorrectWordAvailable(bool available) {
    sTyping.correctWordAvailable = available;
}

bool IsUserDictionaryWritable() {
    const SpellChecker* checker = GetSpellChecker();
    return checker && checker->IsUserDictionaryOpen() && !checker->IsUserDictionaryReadOnly();
}

void SetSpellingCheckPosition(int32_t position) {
    sTyping.checkPosition = position;
}
int32_t GetSpellingCheckPosition() {
    return sTyping.checkPosition;
}

// Offsets at or past the end count as breaks, so scans may ask about the position after the last
// character. In "don't" offset 3 is no break, but in "dogs' " the apostrophe at 4 is one, because
// no word character follows it.
bool IsSpellingWordBreak(const Quarn::unistring& text, size_t offset) {
    if (offset >= text.size()) return true;
    const char16_t c = text[offset];
    if (IsWordChar(c)) return false;
    // An apostrophe between two letters is part of the word.
    return !(IsApostrophe(c) && offset > 0 && offset + 1 < text.size() && IsWordChar(text[offset - 1]) &&
             IsWordChar(text[offset + 1]));
}

// An offset on a break still finds the word that ends right there. In "the cat" offset 3, the
// space, gives 0 to 3 and offset 4 gives 4 to 7; between two spaces there is no word. The end
// returned is exclusive, and both outputs keep their values when the result is false.
bool FindAdjacentSpellingWord(const Quarn::unistring& text, size_t offset, size_t& start, size_t& end) {
    offset = std::min(offset, text.size());
    size_t at = offset;
    if (IsSpellingWordBreak(text, at)) {
        if (at == 0 || IsSpellingWordBreak(text, at - 1)) return false;
        --at;
    }
    start = at;
    while (start > 0 && !IsSpellingWordBreak(text, start - 1))
        --start;
    end = at;
    while (end < text.size() && !IsSpellingWordBreak(text, end))
        ++end;
    return end > start;
}

// Walks back over breaks and then takes the word that holds the character before them: for "cat, "
// and offset 5 it stops at 3 and gives 0 to 3. An offset inside a word gives that whole word.
bool FindPrecedingSpellingWord(const Quarn::unistring& text, size_t offset, size_t& start, size_t& end) {
    size_t at = std::min(offset, text.size());
    while (at > 0 && IsSpellingWordBreak(text, at - 1))
        --at;
    if (at == 0) return false;
    return FindAdjacentSpellingWord(text, at - 1, start, end);
}

void CheckTextRangeAsYouType(Quarn::OVWindowModel* window, size_t start, size_t end, XInteractiveText& text,
                             bool mark) {
    if (!EnsureDictionaries(window) || end <= start) return;
    SpellChecker& checker = *GetSpellChecker();
    // While this is set, IsSpellingActiveForWindow and IsSpellingSignalMode answer false, so a
    // call that comes back through them during marking starts no second check.
    SetSpellCheckRunning(true);
    for (const SpellChecker::Questionable& word :
         checker.FindQuestionable(text.GetCharacters(), start, end - start, false))
        text.MarkMisspelling(word.start, word.length, mark);
    SetSpellCheckRunning(false);
}

std::vector<std::pair<size_t, size_t>> FindQuestionableAsYouType(Quarn::OVWindowModel* window,
                                                                 const Quarn::unistring& text) {
    std::vector<std::pair<size_t, size_t>> marks;
    // The window is tested before the dictionaries, so a window without visual spelling does not
    // cause them to be opened here.
    if (text.empty() || !IsSpellingActiveForWindow(window) || !EnsureDictionaries(window)) return marks;
    SetSpellCheckRunning(true);
    for (const SpellChecker::Questionable& word :
         GetSpellChecker()->FindQuestionable(text, 0, text.size(), false))
        marks.emplace_back(word.start, word.length);
    SetSpellCheckRunning(false);
    return marks;
}

void CheckWordsAroundPosition(Quarn::OVWindowModel* window, XInteractiveText& text, int32_t which) {
    if (!EnsureDictionaries(window) || text.GetCharacters().empty() || sTyping.checkPosition < 0) return;
    const Quarn::unistring& chars = text.GetCharacters();
    size_t start = 0, end = 0;
    const size_t position = size_t(sTyping.checkPosition);
    const bool found = which == 1 ? FindPrecedingSpellingWord(chars, position, start, end)
                                  : FindAdjacentSpellingWord(chars, position, start, end);
    if (!found) return;
    CheckTextRangeAsYouType(window, start, end, text, true);
    if (which == 1) {
        // A word split in two: the part the cursor starts is checked as well.
        const size_t cursor = text.GetSelectionEnd();
        size_t nextStart = 0, nextEnd = 0;
        // After a space typed into "foobar" gives "foo bar", the caret is 4 and the word found
        // ends at 3, so "bar", starting exactly at the caret, is checked too.
        if (cursor < chars.size() && cursor == end + 1 &&
            FindAdjacentSpellingWord(chars, cursor, nextStart, nextEnd) && nextStart == cursor)
            CheckTextRangeAsYouType(window, nextStart, nextEnd, text, true);
    }
}

void OnSpellingWordCompleted(Quarn::OVWindowModel* window, XInteractiveText& text) {
    const size_t cursor = text.GetSelectionEnd();
    if (cursor == 0) return;
    // The character before the caret is the delimiter just typed. With "teh " and the caret at 4
    // the position is 3, and the word before it, 0 to 3, is checked.
    sTyping.checkPosition = int32_t(cursor - 1);
    CheckWordsAroundPosition(window, text, 1);
    text.InsertEndSpellingStyle(cursor - 1);
    // The position then moves to the caret, and the word there loses its mark before it is
    // checked, since the split may have changed it.
    sTyping.checkPosition = int32_t(cursor);
    ClearMarkAt(text, cursor);
    CheckWordsAroundPosition(window, text, 0);
}

void OnSpellingInputCommand(Quarn::OVWindowModel* window, XInteractiveText& text, int32_t keyType) {
    if (IsSpellingActiveForWindow(window)) {
        const size_t cursor = text.GetSelectionEnd();
        const bool hasSelection = text.GetSelectionStart() != text.GetSelectionEnd();
        switch (keyType) {
        // These keys recheck the remembered word without comparing it with the new caret.
        case kKeyPageUp:
        case kKeyPageDown:
        case kKeyUpArrow:
        case kKeyDownArrow:
            RecheckAtCheckPosition(window, text);
            break;
        case kKeyEnd:
        case kKeyHome:
        case kKeyLeftArrow:
        case kKeyRightArrow: {
            // Moving within the word does not check it yet. For a word from 4 to 7 the carets 4 to
            // 7 still touch it, while 3, 8 or a selection bring the recheck.
            size_t start = 0, end = 0;
            if (sTyping.checkPosition >= 0 &&
                FindAdjacentSpellingWord(text.GetCharacters(), size_t(sTyping.checkPosition), start, end) &&
                (hasSelection || cursor < start || cursor > end))
                RecheckAtCheckPosition(window, text);
            break;
        }
        case kKeyForwardDelete:
        case kKeyBackspace:
        case kKeyClear:
            // A deletion only notes the place, so a half-deleted word is not marked while the user
            // is still working on it.
            sTyping.checkPosition = int32_t(cursor);
            break;
        case kKeyEscape:
            break;
        case kKeyEnter:
        case kKeyReturn:
        case kKeyTab:
        case kKeySpace:
            OnSpellingWordCompleted(window, text);
            break;
        default:
            // Punctuation completes a word as a space does. An apostrophe at the end of the text
            // is still a break, so "don'" has "don" checked; a later recheck covers "don't" as a
            // whole.
            if (cursor > 0 && IsSpellingWordBreak(text.GetCharacters(), cursor - 1))
                OnSpellingWordCompleted(window, text);
            else
                sTyping.checkPosition = int32_t(cursor);
            break;
        }
    }
    // The signal half runs whether or not visual spelling is active.
    if (IsSpellCheckRunning() || !IsSpellingSignalMode(window)) return;
    switch (keyType) {
    case kKeyCharacter:
        sTyping.checked = false;
        sTyping.armed = true;
        break;
    case kKeyForwardDelete:
    case kKeyBackspace:
        // Forgetting the last signalled range lets a word retyped in the same place be signalled
        // again.
        ResetTypingSpellState();
        sTyping.armed = true;
        break;
    case kKeyEscape:
    case kKeyReturn:
    case kKeyTab:
    case kKeySpace:
        sTyping.armed = true;
        if (!sTyping.checked) {
            CheckLastTypedWord(window, text);
            sTyping.checked = true;
        }
        break;
    default:
        break;
    }
}

void OnSpellingTextChanged(Quarn::OVWindowModel* window, XInteractiveText& text) {
    if (!IsSpellingActiveForWindow(window)) return;
    // The word at the old position is rechecked before that position is overwritten with the
    // caret.
    if (sTyping.checkPosition >= 0) RecheckAtCheckPosition(window, text);
    sTyping.checkPosition = int32_t(text.GetSelectionEnd());
}

void ResetSpellingMarksForField(Quarn::OVWindowModel* window, XInteractiveText& text) {
    if (IsSpellingActiveForWindow(window)) text.ClearMisspellings(false);
    // The last word may have had no delimiter after it, so it gets its check here if a signal is
    // still armed.
    if (!IsSpellCheckRunning() && IsSpellingSignalMode(window)) CheckLastTypedWord(window, text);
}

void CheckFieldOnEntry(Quarn::OVWindowModel* window, XInteractiveText& text) {
    // The text shown is not marked as it is entered: only what the user types
    // (and the spelling commands' rechecks) mark words.
    text.ClearMisspellings(true);
    text.SetSpellingCheckFunction(&SpellingCheckCallback, window);
    if (IsSpellingActiveForWindow(window)) sTyping.checkPosition = int32_t(text.GetSelectionEnd());
}

void CheckLastTypedWord(Quarn::OVWindowModel* window, XInteractiveText& text) {
    if (!EnsureDictionaries(window) || !sTyping.armed || text.GetCharacters().empty()) return;
    const Quarn::unistring& chars = text.GetCharacters();
    const size_t cursor = text.GetSelectionEnd();
    size_t start = 0, end = 0;
    Quarn::unistring word;
    // A selection is taken as the word just as it stands, without the tests below for blanks and
    // for a word already signalled.
    if (text.GetSelectionStart() != cursor) {
        start = text.GetSelectionStart();
        end = cursor;
        word = chars.substr(start, end - start);
    } else {
        if (cursor == 0 || chars[cursor - 1] == 0) return;
        const char16_t before = chars[cursor - 1];
        const bool white = u_isUWhiteSpace(before) || (before >= 9 && before <= 13);
        bool found = false;
        // After a blank the search starts one character further back: in "teh, " with the caret at
        // 5 it starts at the comma, which touches the word 0 to 3.
        if (!white)
            found = FindAdjacentSpellingWord(chars, cursor - 1, start, end);
        else if (cursor >= 2)
            found = FindAdjacentSpellingWord(chars, cursor - 2, start, end);
        if (!found) return;
        // With a last signalled word from 4 to 8, a word starting at 4 is skipped and one starting
        // at 9 goes on.
        if (start < sTyping.lastEnd && sTyping.lastEnd != 0) return;
        if (end + 2 < cursor) return;
        word = chars.substr(start, end - start);
        if (word.empty() || word.find(u' ') != Quarn::unistring::npos) return;
    }
    if (word.size() >= SpellChecker::kLongWord) return;
    if (GetSpellChecker()->CheckWord(word, true)) return;
    sTyping.correctWordAvailable = true;
    sTyping.armed = false;
    sTyping.lastWord = word;
    sTyping.lastStart = start;
    sTyping.lastEnd = end;
    SignalQuestionableWord(window);
}

bool SignalQuestionableTypedWord(Quarn::OVWindowModel* window, const Quarn::unistring& text, size_t start,
                                 size_t end) {
    // Unlike CheckLastTypedWord this looks at neither the armed flag nor the last range, so the
    // caller decides when a word is finished and asks once.
    if (end <= start || end > text.size() || !IsSpellingSignalMode(window) || !EnsureDictionaries(window))
        return false;
    const Quarn::unistring word = text.substr(start, end - start);
    if (word.size() >= SpellChecker::kLongWord || GetSpellChecker()->CheckWord(word, true)) return false;
    sTyping.correctWordAvailable = true;
    sTyping.lastWord = word;
    sTyping.lastStart = start;
    sTyping.lastEnd = end;
    SignalQuestionableWord(window);
    return true;
}

// Whatever is not the beep flashes, so the signal mode has to be tested before calling, as
// OnSpellingInputCommand does.
void SignalQuestionableWord(const Quarn::OVWindowModel* window) {
    SpellingFile* file = FileOf(window);
    if (file && file->GetSpellManager().GetSignal() == SpellManager::kSignalBeep) {
        XSound::SysBeep(1);
        return;
    }
    // The menu bar flashes twice, the second time once the first was seen.
    XSound::FlashMenuBar();
    XSound::FlashMenuBar();
}

void GetLastQuestionableWord(size_t& start, size_t& end) {
    start = sTyping.lastStart;
    end = sTyping.lastEnd;
}

bool IsMisspelledAtOffset(Quarn::OVWindowModel* window, XInteractiveText& text, size_t offset) {
    if (!IsSpellingActiveForWindow(window)) return false;
    // Lets an offset just behind the last letter hit the word: in "teh " offset 3 becomes 2.
    if (offset > 0 && IsSpellingWordBreak(text.GetCharacters(), offset)) --offset;
    return text.HasMisspellingAtPosition(offset);
}

bool CollectSuggestionsAtOffset(Quarn::OVWindowModel* window, XInteractiveText& text, size_t offset) {
    if (!IsSpellingActiveForWindow(window) || !EnsureDictionaries(window)) return false;
    // Earlier results go before the search, so a miss below leaves no old word or suggestions
    // behind.
    ResetContextSuggestions();
    if (offset > 0 && IsSpellingWordBreak(text.GetCharacters(), offset)) --offset;
    size_t start = 0, end = 0;
    if (!text.GetMisspellingRange(offset, start, end)) return false;
    sContextStart = start;
    sContextEnd = end;
    sContextWord = SpellChecker::FullwidthToAscii(text.GetCharacters().substr(start, end - start));
    // AllSuggestions takes no word, so it has to follow the CheckWord call it belongs to. When the
    // word is too long or passes, the result is false, although the word and its range stay set.
    if (sContextWord.size() < 63 && !GetSpellChecker()->CheckWord(sContextWord, false))
        sSuggestions = GetSpellChecker()->AllSuggestions();
    return !sSuggestions.empty();
}

// Refers to the shared list, whose contents the next collection or reset replaces.
const std::vector<Quarn::unistring>& GetSpellingSuggestions() {
    return sSuggestions;
}

const Quarn::unistring& GetContextWord() {
    return sContextWord;
}

void GetContextRange(size_t& start, size_t& end) {
    start = sContextStart;
    end = sContextEnd;
}
