/*
 * Connects field entry to the Windows input method. ImeContext puts an input context of its own on
 * a window, remembers the one it displaced, and rebuilds itself when the input language changes.
 * The layout functions turn an index language or a field's input mode into an installed keyboard
 * layout, activate it and, for the Japanese modes, set the conversion mode too. ReconversionRange
 * takes a selection through Set, the two checks and then Reconvert, which may narrow it. The
 * remembered Western language and the reconversion support are kept once for the process, not per
 * window.
 */
#include "entry/InputMethods.h"

#include "dbcore/DBError.h"
#include "platkit/XSound.h"
#include "ui/dialogs/ErrorReporting.h"
#include "win/WinMemory.h"
#include "win/WinUserExtras.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// A layout handle carries its language identifier in the low word, so this is how a layout's
// language is read.
constexpr WORD LowWord(uintptr_t value) {
    return WORD(value & 0xFFFF);
}
// The low ten bits name the language, the rest its regional variant: 1033 (0x409) and 2057 (0x809)
// both give 9, so United States and British English count as one language.
constexpr WORD PrimaryLanguage(WORD language) {
    return WORD(language & 0x3FF);
}

constexpr WORD kEnglishUnitedStates = 1033;
constexpr WORD kJapanese = 1041;

// Must never become 0: FindKeyboardLayoutForLanguage(0) calls itself with this value and would
// recurse without end.
WORD sRememberedWestern = kEnglishUnitedStates;
bool sReconversionSupported = false;
UINT sReconversionMessage = 0;

// The character set of a language's default ANSI code page; `fallback` when
// the code page has none.
BYTE CharacterSetOf(WORD language, BYTE fallback) {
    std::array<WCHAR, 6> digits{};
    if (::GetLocaleInfoW(language, LOCALE_IDEFAULTANSICODEPAGE, digits.data(), int(digits.size())) <= 0)
        return fallback;
    DWORD codePage = 0;
    // The system answers the code page as decimal text, and the terminating zero ends the loop:
    // "1252" builds up 1, 12, 125, 1252.
    for (const WCHAR c : digits) {
        if (c < u'0' || c > u'9') break;
        codePage = codePage * 10 + DWORD(c - u'0');
    }
    CHARSETINFO info;
    return ::TranslateCharsetInfo(&codePage, &info, TCI_SRCCODEPAGE) ? BYTE(info.ciCharset) : fallback;
}

struct IndexLanguage {
    const char* name;
    WORD language;
};
// ICU's language names of the index languages, with their Windows languages.
constexpr std::array<IndexLanguage, 28> kIndexLanguages{{
    {"ca", 1027}, {"hr", 1050}, {"cs", 1029}, {"da", 1030}, {"fi", 1035}, {"fr", 1036}, {"de", 1031},
    {"el", 1032}, {"hu", 1038}, {"is", 1039}, {"it", 1040}, {"ja", 1041}, {"nb", 1044}, {"no", 1044},
    {"pl", 1045}, {"pt", 1046}, {"ro", 1048}, {"ru", 1049}, {"sk", 1051}, {"sl", 1060}, {"es", 1034},
    {"sv", 1053}, {"tr", 1055}, {"uk", 1058}, {"he", 1037}, {"ar", 1025}, {"vi", 1066}, {"th", 1054},
}};

// The locales of the Western European and United States language group, in
// the order the system lists them.
constexpr std::array<WORD, 20> kWesternLocales{{1027, 1030, 1031, 1033, 1034, 1035, 1036, 1039, 1040, 1043,
                                                1044, 1046, 1053, 2055, 2057, 2064, 2067, 2070, 3079, 3081}};

} // namespace

// ImeContext

ImeContext::ImeContext() {
    ReadLayout(::GetKeyboardLayout(0));
}

ImeContext::~ImeContext() {
    Detach();
}

// When no character set can be found for the new language, the previous one is kept. ResetState
// falls back to 0 instead.
void ImeContext::ReadLayout(HKL layout) {
    mLanguage = LowWord(layout);
    mIsInputMethod = ::ImmIsIME(layout) != FALSE;
    mCharacterSet = CharacterSetOf(mLanguage, mCharacterSet);
}

// Expects that no own context is held. A second call without Detach would overwrite the handles
// Detach needs to restore the window and destroy the context.
void ImeContext::Attach(HWND window) {
    HIMC own = ::ImmCreateContext();
    if (!own) return;
    mOwnContext = own;
    mPreviousContext = ::ImmAssociateContext(window, own);
    mWindow = window;
    mOwnsContext = true;
}

// The previous context goes back to the window before the own one is destroyed, so the window is
// not left associated with a destroyed context. Without an own context this does nothing, so the
// destructor may follow an earlier Detach.
void ImeContext::Detach() {
    if (!mOwnsContext) return;
    (void)::ImmAssociateContext(mWindow, mPreviousContext);
    ::ImmDestroyContext(mOwnContext);
    mOwnContext = mPreviousContext = nullptr;
    mWindow = nullptr;
    mOwnsContext = false;
}

// Changing the context can bring further messages to the window, and mBusy turns away a nested
// call that would detach a half-built state. The order matters: the old context goes first, then
// the layout is read, then a new context is made. The character set is worked out from the layout,
// not taken from the message.
void ImeContext::OnInputLanguageChanged(HWND window, BYTE, HKL layout) {
    if (mBusy) return;
    mBusy = true;
    Detach();
    ReadLayout(layout);
    Attach(window);
    RefreshImeReconversionSupport();
    mBusy = false;
}

void ImeContext::Notify(DWORD action) {
    // A composition seen is ended whatever the keyboard: the desktop's input
    // method composes on any layout.
    if (!mIsInputMethod && !mHasComposition) return;
    // ImmNotifyIME can send composition messages to the window before it returns, and their
    // handlers may cancel or complete again. Those calls find the count at 2 or more and leave the
    // input method alone.
    ++mNesting;
    if (mNesting == 1 && mOwnsContext) {
        if (const HIMC context = ::ImmGetContext(mWindow)) {
            (void)::ImmNotifyIME(context, NI_COMPOSITIONSTR, action, 0);
            ::ImmReleaseContext(mWindow, context);
        }
    }
    --mNesting;
}

void ImeContext::CancelComposition() {
    Notify(CPS_CANCEL);
}

void ImeContext::CompleteComposition() {
    Notify(CPS_COMPLETE);
}

// `start` trims the text but not the answer: with 4 characters composed and `start` 1, the text
// gets 3 characters and the answer is still 8 bytes.
LONG ImeContext::GetCompositionString(DWORD kind, std::u16string& text, size_t start) const {
    if (!mOwnsContext) return 0;
    const HIMC context = ::ImmGetContext(mWindow);
    if (!context) return 0;
    const LONG size = ReadCompositionString(context, kind, text, start);
    ::ImmReleaseContext(mWindow, context);
    return size;
}

void ImeContext::NoteCompositionString(LPARAM flags) {
    // Cleared first, so that a notice without GCS_COMPSTR, such as one that brings only a result,
    // ends the composition seen before.
    mHasComposition = false;
    if (!(flags & GCS_COMPSTR) || !mOwnsContext) return;
    std::u16string text;
    mHasComposition = GetCompositionString(DWORD(GCS_COMPSTR), text) > 0;
}

void ImeContext::SetCompositionWindowDefault() {
    if (!mOwnsContext) return;
    const HIMC context = ::ImmGetContext(mWindow);
    if (!context) return;
    COMPOSITIONFORM form;
    form.dwStyle = CFS_DEFAULT;
    (void)::ImmSetCompositionWindow(context, &form);
    // Set whatever the call above answers; it stays set until ClearDefaultPlacement.
    mDefaultPlacement = true;
    ::ImmReleaseContext(mWindow, context);
}

// Reads the thread's current layout but leaves the context as it is, unlike
// OnInputLanguageChanged.
BYTE ImeContext::ResetState() {
    const HKL layout = ::GetKeyboardLayout(0);
    mLanguage = LowWord(layout);
    mIsInputMethod = ::ImmIsIME(layout) != FALSE;
    mCharacterSet = CharacterSetOf(mLanguage, 0);
    return mCharacterSet;
}

LONG ReadCompositionString(HIMC context, DWORD kind, std::u16string& text, size_t start) {
    // A null buffer of size 0 asks only for the size in bytes; the second call below fetches the
    // string itself.
    const LONG size = ::ImmGetCompositionStringW(context, kind, nullptr, 0);
    // The input method's error results (IMM_ERROR_NODATA, IMM_ERROR_GENERAL).
    if (size == -1 || size == -2) return 0;
    if (size <= 0) return size;
    HGLOBAL block = ::GlobalAlloc(GHND, size_t(size));
    void* bytes = block ? ::GlobalLock(block) : nullptr;
    if (!bytes) {
        if (block) ::GlobalFree(block);
        return size;
    }
    const LONG read = ::ImmGetCompositionStringW(context, kind, bytes, DWORD(size));
    if (read == -1 || read == -2) {
        ::GlobalUnlock(block);
        ::GlobalFree(block);
        return 0;
    }
    // Bytes become characters, and `start` is held to the end of the string: 10 bytes are 5
    // characters, so `start` 2 yields 3 of them and `start` 9 yields an empty text instead of a
    // pointer beyond the block.
    const size_t characters = size_t(std::max<LONG>(read, 0)) / sizeof(char16_t);
    const auto* first = static_cast<const char16_t*>(bytes);
    text.assign(first + std::min(start, characters), first + characters);
    ::GlobalUnlock(block);
    ::GlobalFree(block);
    return read;
}

// Works on the thread's current layout. A keyboard without an input method has no properties to
// ask for, so the flag becomes false.
void RefreshImeReconversionSupport() {
    const HKL layout = ::GetKeyboardLayout(0);
    const DWORD property = ::ImmIsIME(layout) ? ::ImmGetProperty(layout, IGP_SETCOMPSTR) : 0;
    sReconversionSupported = (property & SCS_CAP_SETRECONVERTSTRING) != 0;
    // 0 means not registered yet. As a failed registration also answers 0, the next refresh on a
    // supporting layout tries again.
    if (sReconversionSupported && sReconversionMessage == 0)
        sReconversionMessage = ::RegisterWindowMessageW(u"MSIMEReconvert");
}

bool IsImeReconversionSupported() {
    return sReconversionSupported;
}

// Keyboard layouts

WORD LanguageIdForIndexLanguage(std::string_view indexLanguage) {
    // Only the part before the first separator is the language: "de_CH" and
    // "de@collation=phonebook" both become "de" and give 1031. The Chinese test below searches the
    // full name, because script and region stand after that cut.
    const std::string_view language = indexLanguage.substr(0, indexLanguage.find_first_of("_-@"));
    if (language == "zh") {
        // Traditional Chinese by its script or its regions; simplified otherwise.
        const bool traditional = indexLanguage.find("Hant") != std::string_view::npos ||
                                 indexLanguage.find("TW") != std::string_view::npos ||
                                 indexLanguage.find("HK") != std::string_view::npos ||
                                 indexLanguage.find("MO") != std::string_view::npos;
        return traditional ? 1028 : 2052;
    }
    if (language == "ko") return 1042;
    for (const IndexLanguage& l : kIndexLanguages)
        if (language == l.name) return l.language;
    // English arrives here as well, since the table has no entry for it.
    return kEnglishUnitedStates;
}

WORD GetRememberedWesternLanguage() {
    return sRememberedWestern;
}

// Language 0 tries the remembered Western language, then the listed locales in turn, calling
// itself with a specific language each time. Any other value is compared with the installed
// layouts by primary language, so a regional variant will do when the exact one is absent.
HKL FindKeyboardLayoutForLanguage(WORD language) {
    if (language == 0) {
        if (const HKL layout = FindKeyboardLayoutForLanguage(sRememberedWestern)) return layout;
        for (const WORD locale : kWesternLocales) {
            if (const HKL layout = FindKeyboardLayoutForLanguage(locale)) {
                // Remembers the language of the layout found, not the one asked for: if the only
                // Western layout is Austrian (3079), the search for 1031 finds it and 3079 is
                // tried first next time.
                sRememberedWestern = LowWord(layout);
                return layout;
            }
        }
        return 0;
    }
    const int count = ::GetKeyboardLayoutList(0, nullptr);
    std::vector<HKL> layouts(size_t(std::max(count, 0)));
    // The list is cut to the number of handles the second call filled in. An empty list skips that
    // call, which with size 0 would only count again.
    if (!layouts.empty()) layouts.resize(size_t(::GetKeyboardLayoutList(count, layouts.data())));
    HKL candidate = 0;
    int matches = 0;
    int exact = 0;
    for (const HKL layout : layouts) {
        if (PrimaryLanguage(LowWord(layout)) != PrimaryLanguage(language)) continue;
        ++matches;
        const bool isExact = LowWord(layout) == language;
        // The latest match up to the first exact one stands.
        if (exact == 0) candidate = layout;
        if (isExact) ++exact;
    }
    // Asked for 2057: with 1033 and 2057 installed, the one exact match is returned as it is. With
    // 1033 and 3081 there is none, so the answer is the bare language of the later, 3081. A single
    // layout, exact or not, is returned directly.
    if (matches == 0) return 0;
    // Several layouts of the language and no one exact answer: the language
    // alone, which takes the first of them.
    if (matches > 1 && exact != 1) return HKL(LowWord(candidate));
    return candidate;
}

void ApplyFieldInputMethod(HWND window, int32_t inputMode, std::string_view indexLanguage) {
    HKL layout = 0;
    // Stays 0 for the two modes that only switch the keyboard. Each Japanese mode sets at least
    // one bit, so a non-zero value also selects the Japanese layout and the steps after
    // activation.
    DWORD conversion = 0;
    switch (inputMode) {
    case kInputModeIndexLanguage:
        layout = FindKeyboardLayoutForLanguage(LanguageIdForIndexLanguage(indexLanguage));
        break;
    case kInputModeWestern:
        layout = FindKeyboardLayoutForLanguage(0);
        break;
    case kInputModeHiragana:
        conversion = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
        break;
    case kInputModeFullKatakana:
        conversion = IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE;
        break;
    case kInputModeFullAlphanumeric:
        conversion = IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN;
        break;
    case kInputModeHalfKatakana:
        conversion = IME_CMODE_NATIVE | IME_CMODE_KATAKANA;
        break;
    case kInputModeHalfAlphanumeric:
        conversion = IME_CMODE_ROMAN;
        break;
    default:
        return;
    }
    if (conversion != 0) layout = FindKeyboardLayoutForLanguage(kJapanese);
    if (layout == 0) return;
    // A failed activation is not reported; the conversion mode is set all the same.
    (void)::ActivateKeyboardLayout(layout, KLF_ACTIVATE);
    if (conversion == 0) return;
    const HIMC context = window ? ::ImmGetContext(window) : nullptr;
    if (!context) return;
    (void)::ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    if (!::ImmGetOpenStatus(context)) (void)::ImmSetOpenStatus(context, TRUE);
    DWORD current = 0;
    DWORD sentence = 0;
    if (::ImmGetConversionStatus(context, &current, &sentence)) {
        // Replaces the low four bits, which hold the native, katakana and full-width flags. With
        // 0x19 current, half-width katakana (0x3) gives 0x13: full width goes, and the roman bit
        // 0x10 stays because it lies above the mask.
        const DWORD wanted = (current & ~DWORD(0xF)) | conversion;
        if (wanted != current) (void)::ImmSetConversionStatus(context, wanted, sentence);
    }
    ::ImmReleaseContext(window, context);
}

int32_t KeyboardCodeSet(WORD language) {
    switch (PrimaryLanguage(language)) {
    case 0x11:
        return 4;
    case 0x12:
        return 11;
    default:
        break;
    }
    // Both forms of Chinese share one primary language, so the switch above cannot tell them apart
    // and the full identifier is compared.
    if (language == 2052) return 6;
    if (language == 1028) return 5;
    return 0;
}

std::string KeyboardFallbackFontName(int32_t codeSet, std::string_view familyName) {
    constexpr std::string_view kSerifSuffix = ",serif";
    // The size test keeps the subtraction from wrapping on short names. The comma is part of the
    // match: "Times,serif" counts as serif, while "Arial,sans-serif" ends in "-serif" and does
    // not.
    const bool serif = familyName.size() >= kSerifSuffix.size() &&
                       familyName.substr(familyName.size() - kSerifSuffix.size()) == kSerifSuffix;
    switch (codeSet) {
    case 4:
        return serif ? "MS-PMincho" : "MS-PGothic";
    case 5:
        return serif ? "PMingLiU" : "JhengHei";
    case 6:
        return serif ? "SimSun" : "SimHei";
    case 11:
        return serif ? "Batang" : "Gulim";
    default:
        return {};
    }
}

// Reconversion

void ReconversionRange::Set(int32_t start, int32_t end) {
    mStart = start;
    mEnd = end;
    mLength = end - start;
}

bool ReconversionRange::CheckLength() const {
    if (mLength > kMaxLength) {
        ReportError(Quarn::DBError(kTooLongError));
        return false;
    }
    if (mStart < mEnd) return true;
    XSound::SysBeep(1);
    return false;
}

bool ReconversionRange::CheckText(std::u16string_view text) const {
    // An empty or reversed range passes, as refusing it is CheckLength's task. Leaving here also
    // keeps a negative length from turning into a huge unsigned count below.
    if (mLength <= 0) return true;
    const std::u16string_view examined = text.substr(0, size_t(mLength));
    if (examined.find_first_of(u"\t\n\u2029") != std::u16string_view::npos) {
        ReportError(Quarn::DBError(kBadCharacterError));
        return false;
    }
    return true;
}

// Offers the text in two steps: a query, which lets the input method adjust the range in the
// block, then the start of the reconversion with that same block. Without a window, context or
// memory it answers FALSE and does not beep.
BOOL ReconversionRange::Reconvert(HWND window, std::u16string_view text, void (*select)(void*, int32_t, int32_t),
                                  void* selectContext) {
    const HIMC context = window ? ::ImmGetContext(window) : nullptr;
    if (!context) return FALSE;
    // Room for the 32-byte header, 50 characters of 2 bytes and one byte more: 32 + 100 + 1 = 133.
    // Raising kMaxLength needs a larger block, since the copy below relies on this size.
    constexpr DWORD kBlockSize = 133;
    constexpr DWORD kStringOffset = 32;
    HGLOBAL block = ::GlobalAlloc(GHND, kBlockSize);
    auto* request = block ? static_cast<RECONVERTSTRING*>(::GlobalLock(block)) : nullptr;
    if (!request) {
        if (block) ::GlobalFree(block);
        ::ImmReleaseContext(window, context);
        return FALSE;
    }
    const DWORD length = DWORD(std::clamp<int32_t>(mLength, 0, kMaxLength));
    request->dwSize = kBlockSize - 1;
    request->dwVersion = 0;
    request->dwStrLen = length;
    request->dwStrOffset = kStringOffset;
    request->dwCompStrLen = length;
    request->dwCompStrOffset = 0;
    request->dwTargetStrLen = length;
    request->dwTargetStrOffset = 0;
    // The text may be shorter than the range. The block starts out zeroed, so characters not
    // copied stay zero.
    const size_t copied = std::min<size_t>(length, text.size());
    std::memcpy(reinterpret_cast<char*>(request) + kStringOffset, text.data(), copied * sizeof(char16_t));
    BOOL answer = ::ImmSetCompositionStringW(context, SCS_QUERYRECONVERTSTRING, request, kBlockSize, nullptr, 0);
    if (answer) {
        // The input method answers the part it converts, in bytes.
        mStart += int32_t(request->dwCompStrOffset / sizeof(char16_t));
        // The offset counts bytes, the length characters: for a range of 10 to 16, an answer of
        // offset 4 and length 3 gives 12 to 15.
        mEnd = mStart + int32_t(request->dwCompStrLen);
        mLength = mEnd - mStart;
        // Comes before the start, so that the selection already matches the narrowed range when
        // the input method begins to convert.
        if (select) select(selectContext, mStart, mEnd);
        answer = ::ImmSetCompositionStringW(context, SCS_SETRECONVERTSTRING, request, kBlockSize, nullptr, 0);
    } else {
        XSound::SysBeep(1);
    }
    ::GlobalUnlock(block);
    ::GlobalFree(block);
    ::ImmReleaseContext(window, context);
    return answer;
}
