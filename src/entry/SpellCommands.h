#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <vector>

class ActiveObject;
class SpellChecker;
class XMenu;
namespace Quarn {
class LayoutObject;
class OVWindowModel;
} // namespace Quarn

/// What a spelling dialog walks over, one questionable word at a time.
class SpellWalk {
public:
    virtual ~SpellWalk() = default;
    /// Moves to the next questionable word: true when one is shown.
    virtual bool FindNext() = 0;
    /// The questionable word shown; empty when none.
    virtual const Quarn::unistring& GetWord() const = 0;
    /// The text around the word as a line of that width, between ellipses.
    virtual Quarn::unistring GetContext(double availableWidth) const = 0;
    /// Replaces the word (and, not automatic, later ones alike).
    virtual Quarn::DBError Replace(const Quarn::unistring& replacement, bool automatic) = 0;
    /// Steps past the word.
    virtual void Skip() = 0;
    virtual bool IsFieldEditable() const = 0;
};

/// The text around a word of a text as one line of the width given, as the
/// spelling dialog's interface face sets it: the word in the middle, as much
/// of the text each side as fits, an ellipsis at both ends; NULs left out,
/// breaks and other invisible characters as spaces.
Quarn::unistring SpellingContext(const Quarn::unistring& text, size_t wordStart, size_t wordLength,
                                 double availableWidth);

/// What the spelling dialog walks in browse mode: the selection (1), the
/// current record (3) or every record of the found set (4), field by field;
/// the questionable word found, selected in the field entered.
class SpellCheckWalk : public SpellWalk {
public:
    SpellCheckWalk(Quarn::OVWindowModel& window, SpellChecker& checker, int32_t mode);

    bool FindNext() override;
    const Quarn::unistring& GetWord() const override { return mWord; }
    Quarn::unistring GetContext(double availableWidth) const override;
    Quarn::DBError Replace(const Quarn::unistring& replacement, bool automatic) override;
    void Skip() override { mResume = mWordStart + mWord.size(); }
    bool IsFieldEditable() const override;
    bool ChangedText() const { return mChanged; }

private:
    /// A field to check: outside a portal, or in one related row of it.
    struct Target {
        const Quarn::LayoutObject* field;
        Quarn::KTSerialKey<9> row;
    };
    bool EnterTarget();
    /// The record's targets: its text fields, a portal's once for each row.
    void CollectTargets();
    ActiveObject* Active() const;

    Quarn::OVWindowModel& mWindow;
    SpellChecker& mChecker;
    int32_t mMode;
    /// The fields to walk in the record (mode 3 and 4), the record offsets
    /// and where the walk stands.
    std::vector<Target> mTargets;
    int64_t mRecord{0};
    int64_t mLastRecord{0};
    size_t mField{0};
    bool mStarted{false};
    bool mFinished{false};
    size_t mRangeStart{0};
    size_t mRangeEnd{0};
    size_t mResume{0};
    size_t mWordStart{0};
    Quarn::unistring mWord;
    bool mChanged{false};
    /// Change All: each questionable word replaced, and its replacement.
    std::vector<std::pair<Quarn::unistring, Quarn::unistring>> mChangeAll;
};

/// The spelling dialog (template 13000): one questionable word at a time,
/// its suggestions, Replace, Skip, Learn and Check, and the counts.
class SpellCheckDialog : public COVDialog {
public:
    static constexpr UINT kTemplate = 13000;
    enum : int {
        kSuggestionsItem = 10,
        kWordItem = 11,
        kSampleItem = 19,
        kCheckItem = 20,
        kReplaceItem = 21,
        kSkipItem = 22,
        kLearnItem = 23,
        kStatusItem = 25,
        kCheckedCountItem = 26,
        kQuestionableCountItem = 27,
        kDoneItem = 36,
    };

    SpellCheckDialog(SpellWalk& walk, SpellChecker& checker, bool autoClose, bool layoutMode);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool StaysOpenAcrossPresses() const override { return !mFinished; }
    /// The word, its suggestions and both counts.
    std::u16string GetMainText() const override;
    bool IsFinished() const { return mFinished; }

private:
    void ShowQuestionableWord();
    void ContinueCheck();
    void UpdateControls();
    void OnReplace();
    void OnSkip(bool addToIgnoreList);
    void OnLearn();
    void OnCheckWord();
    Quarn::unistring CountsLine() const;

    SpellWalk& mWalk;
    SpellChecker& mChecker;
    bool mAutoClose;
    bool mLayoutMode;
    bool mFinished{false};
    bool mFirstFinish{true};
    std::vector<Quarn::unistring> mSuggestions;
};

/// The spelling commands (Edit menu, scripts): 49162 Correct Word, 49163
/// Check Selection, 49164 Check Record, 49165 Check All, 49166 Edit User
/// Dictionary, 49167 Select Dictionaries; 49303 to 49305 the
/// context menu's Ignore All, Learn and Spelling…
Quarn::DBError DoSpellCommand(Quarn::OVWindowModel* window, uint32_t command);
/// Edit User Dictionary (49166): the editor over the file's user dictionary.
Quarn::DBError SpellEditUserDictionary(Quarn::OVWindowModel* window);
/// Select Dictionaries (49167): the dialog, and its choice applied and stored.
Quarn::DBError SpellSelectDictionaries(Quarn::OVWindowModel* window);
/// Runs the spelling dialog; mode 0 is Correct Word's (a selection check that
/// closes by itself when done).
void RunSpellCheck(Quarn::OVWindowModel* window, int32_t mode);
/// Runs the spelling dialog over a walk of the caller's (layout mode's text
/// objects): the dictionaries opened first, the engine stopped after when
/// nothing else needs it.
/// With `autoClose` the dialog closes by itself once the walk is done.
void RunSpellCheckOver(Quarn::OVWindowModel* window, SpellWalk& walk, bool layoutMode, bool autoClose = false);
/// Replaces the questionable word under the mouse with suggestion n.
void ApplySpellingSuggestionAt(Quarn::OVWindowModel* window, int n);

/// Appends the field context menu's spelling items when the mouse is over a
/// questionable word at `offset` of the active text: up to five suggestions
/// (0x8B00 + n), then Ignore All (49303), Learn (49304) and Spelling… (49305),
/// then a separator. Returns whether anything was appended.
bool AppendSpellingContextItems(Quarn::OVWindowModel* window, size_t offset, XMenu& menu);
/// The same for the word at the active text's caret, where the secondary
/// click that opens a field's menu leaves it.
bool AppendSpellingContextItemsAtCaret(Quarn::OVWindowModel* window, XMenu& menu);
