#pragma once

#include "win/WinKeyboard.h"

#include <cstdint>
#include <string>
#include <string_view>

// The input method as field entry needs it: the input context of a document
// window's view host, the keyboard layout a field asks for, and a selection
// handed back to the input method to be converted again.

/// The input context of a document window's view host: an own context
/// associated with the host window, and the facts of the keyboard layout.
class ImeContext {
public:
    ImeContext();
    ~ImeContext();
    ImeContext(const ImeContext&) = delete;
    ImeContext& operator=(const ImeContext&) = delete;

    /// Makes an own context and associates it with the window; without one
    /// (the input method refused) every operation needing it does nothing.
    void Attach(HWND window);
    /// Gives the window back the context it had.
    void Detach();
    /// The window's input-language change: the context is made anew for the
    /// new layout. Not re-entrant.
    void OnInputLanguageChanged(HWND window, BYTE charset, HKL layout);
    /// End the composition in progress without or with its text, on an
    /// input-method keyboard or when a composition was seen. Only the
    /// outermost call tells the input method, so that a call made again from
    /// within the notice it sends does nothing.
    void CancelComposition();
    void CompleteComposition();
    /// The composition string of that kind (GCS_COMPSTR, GCS_RESULTSTR, ...)
    /// from the character `start` on; the answer is its size in bytes, 0 without one.
    LONG GetCompositionString(DWORD kind, std::u16string& text, size_t start = 0) const;
    /// At each composition notice: whether a composition string is there.
    void NoteCompositionString(LPARAM flags);
    /// Lets the input method place its own composition window.
    void SetCompositionWindowDefault();
    void ClearDefaultPlacement() { mDefaultPlacement = false; }
    /// Reads the facts of the current layout again; the character set.
    BYTE ResetState();

    WORD GetLanguage() const { return mLanguage; }
    BYTE GetCharacterSet() const { return mCharacterSet; }
    bool IsInputMethod() const { return mIsInputMethod; }
    bool OwnsContext() const { return mOwnsContext; }
    bool HasComposition() const { return mHasComposition; }
    bool IsDefaultPlacement() const { return mDefaultPlacement; }
    HWND GetWindow() const { return mWindow; }

private:
    void ReadLayout(HKL layout);
    void Notify(DWORD action);

    HWND mWindow{nullptr};
    HIMC mPreviousContext{nullptr};
    HIMC mOwnContext{nullptr};
    WORD mLanguage{0};
    BYTE mCharacterSet{0};
    bool mIsInputMethod{false};
    bool mOwnsContext{false};
    bool mHasComposition{false};
    bool mDefaultPlacement{false};
    bool mBusy{false};
    int32_t mNesting{0};
};

/// The characters of a composition string from `start` on, read from the
/// context; the size in bytes, 0 on the input method's error results.
LONG ReadCompositionString(HIMC context, DWORD kind, std::u16string& text, size_t start = 0);

/// Whether the current input method can convert a text again; the
/// application asks once at start and every layout change asks again.
void RefreshImeReconversionSupport();
bool IsImeReconversionSupported();

/// The Windows language of a field's index language (an ICU locale name);
/// English (United States) for a language not listed.
WORD LanguageIdForIndexLanguage(std::string_view indexLanguage);
/// An installed layout of the language; language 0 asks for a Western one,
/// trying the one found last first. 0 when none is installed.
HKL FindKeyboardLayoutForLanguage(WORD language);
/// The language of the Western layout found last (English at first).
WORD GetRememberedWesternLanguage();

/// Field input modes: the index language's keyboard, a Western one, and the
/// Japanese keyboard in each of its conversion modes.
enum FieldInputMode : int32_t {
    kInputModeIndexLanguage = 128,
    kInputModeWestern = 130,
    kInputModeHiragana = 131,
    kInputModeFullKatakana = 132,
    kInputModeFullAlphanumeric = 133,
    kInputModeHalfKatakana = 134,
    kInputModeHalfAlphanumeric = 135,
};
/// Switches the keyboard for a field entered with that input mode; any
/// other mode, or a layout not installed, leaves the keyboard as it is. A
/// Japanese mode completes the composition in the window, opens the input
/// method and sets its conversion mode, keeping the bits above the lowest four.
void ApplyFieldInputMethod(HWND window, int32_t inputMode, std::string_view indexLanguage);

/// The code set a keyboard's language types in (4 Japanese, 5 traditional
/// Chinese, 6 simplified Chinese, 11 Korean); 0 for any other.
int32_t KeyboardCodeSet(WORD language);
/// The font that types a code set when the field's own lacks it: a serif
/// one for a family whose name ends in ",serif". Empty for code set 0.
std::string KeyboardFallbackFontName(int32_t codeSet, std::string_view familyName);

/// A selection handed back to the input method to be converted again.
class ReconversionRange {
public:
    static constexpr int32_t kMaxLength = 50;
    static constexpr int32_t kTooLongError = 3954;
    static constexpr int32_t kBadCharacterError = 3955;

    void Set(int32_t start, int32_t end);
    /// A selection of 1 to 50 characters passes; an empty one beeps, a longer
    /// one reports 3954.
    bool CheckLength() const;
    /// A tab, line feed or paragraph separator among the characters reports 3955.
    bool CheckText(std::u16string_view text) const;
    /// Asks the input method of the window to convert the text (the selected
    /// characters, from the selection's start) again. When it accepts, the
    /// range narrows to what it converts, `select` shows it and the
    /// reconversion starts; when it refuses, a beep. The input method's answer.
    template <typename Select> BOOL Reconvert(HWND window, std::u16string_view text, Select&& select) {
        return Reconvert(window, text, [](void* s, int32_t a, int32_t b) { (*static_cast<Select*>(s))(a, b); },
                         &select);
    }

    int32_t GetStart() const { return mStart; }
    int32_t GetEnd() const { return mEnd; }
    int32_t GetLength() const { return mLength; }

private:
    BOOL Reconvert(HWND window, std::u16string_view text, void (*select)(void*, int32_t, int32_t), void* context);

    int32_t mStart{0};
    int32_t mEnd{0};
    int32_t mLength{0};
};
