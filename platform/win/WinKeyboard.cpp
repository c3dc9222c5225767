/*
 * Keeps one process-wide Keyboard that holds both the installed layouts and the input method's
 * state. Layouts are compiled through xkbcommon on the first query or replaced as a whole by
 * SetKeyboardLayouts, and the active index picks the keymap CharacterOfKey reads. The Imm
 * functions store placement and font under a context, whereas open state and conversion mode are
 * shared by the contexts. A switch of layout settles that shared state first and then tells the
 * focused window. GetCompositionWindowState gathers the stored pieces into one answer.
 */
#include "win/WinKeyboard.h"

#include "win/WinUser.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

// The xkb layouts the keyboards of Windows languages are, both ways.
struct LayoutLanguage {
    const char* layout;
    WORD language;
};
// Both lookups scan from the front, so a layout name or language must stay unique for the way
// there and back to agree. The size has to equal the number of rows: a spare slot would hold a
// null name, which the string comparison cannot take.
constexpr std::array<LayoutLanguage, 34> kLayoutLanguages{{
    {"us", 1033}, {"gb", 2057}, {"jp", 1041}, {"kr", 1042}, {"cn", 2052}, {"tw", 1028}, {"de", 1031},
    {"fr", 1036}, {"es", 1034}, {"it", 1040}, {"pt", 2070}, {"br", 1046}, {"nl", 1043}, {"dk", 1030},
    {"no", 1044}, {"se", 1053}, {"fi", 1035}, {"is", 1039}, {"pl", 1045}, {"cz", 1029}, {"sk", 1051},
    {"hu", 1038}, {"ro", 1048}, {"hr", 1050}, {"si", 1060}, {"ru", 1049}, {"ua", 1058}, {"gr", 1032},
    {"tr", 1055}, {"il", 1037}, {"ara", 1025}, {"th", 1054}, {"vn", 1066}, {"ch", 2055},
}};

constexpr WORD LowWord(uintptr_t value) {
    return WORD(value & 0xFFFF);
}
// The low ten bits are the language, the rest its region: 1031 (0x407) and 2055 (0x807) both give
// 7.
constexpr WORD PrimaryLanguage(WORD language) {
    return WORD(language & 0x3FF);
}

// The default ANSI code page of a language.
UINT CodePageOf(WORD language) {
    // The region is dropped first, so 1050 (0x41A) reaches case 0x1A and gives 1250. A language
    // without a case, such as 1033, falls to 1252.
    switch (PrimaryLanguage(language)) {
    case 0x11:
        return 932;
    case 0x12:
        return 949;
    case 0x04:
        // Here the region decides: 2052 and 4100 take 936, and the others, such as 1028, take 950.
        return language == 2052 || language == 4100 ? 936 : 950;
    case 0x1E:
        return 874;
    case 0x08:
        return 1253;
    case 0x1F:
        return 1254;
    case 0x0D:
        return 1255;
    case 0x01:
        return 1256;
    case 0x25:
    case 0x26:
    case 0x27:
        return 1257;
    case 0x2A:
        return 1258;
    case 0x19:
    case 0x22:
    case 0x02:
    case 0x2F:
        return 1251;
    case 0x05:
    case 0x1B:
    case 0x0E:
    case 0x15:
    case 0x1A:
    case 0x24:
    case 0x18:
        return 1250;
    default:
        return 1252;
    }
}

struct CodePageCharset {
    UINT codePage;
    UINT charset;
};
// Covers the code pages CodePageOf can return. A new one there needs a row here, or CharsetOf
// falls back to 0, which is also the proper answer for 1252.
constexpr std::array<CodePageCharset, 14> kCharsets{{
    {1252, 0},
    {932, 128},
    {949, 129},
    {936, 134},
    {950, 136},
    {1253, 161},
    {1254, 162},
    {1258, 163},
    {1255, 177},
    {1256, 178},
    {1257, 186},
    {1251, 204},
    {874, 222},
    {1250, 238},
}};

UINT CharsetOf(WORD language) {
    DWORD codePage = CodePageOf(language);
    CHARSETINFO info;
    return TranslateCharsetInfo(&codePage, &info, TCI_SRCCODEPAGE) ? info.ciCharset : 0;
}

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

struct Layout {
    std::string name;
    HKL handle{0};
    std::shared_ptr<xkb_keymap> keymap;
};

// The keyboard of the process: the layouts installed and the input method's state.
struct Keyboard {
    bool loaded{false};
    std::vector<Layout> layouts;
    size_t active{0};
    bool imeOpen{false};
    DWORD conversion{0};
    DWORD sentence{0};
    std::set<HIMC> contexts;
    std::map<HWND, HIMC> associated;
    std::map<HIMC, COMPOSITIONFORM> compositionWindows;
    std::map<HIMC, LOGFONTW> compositionFonts;
    std::map<std::pair<HIMC, DWORD>, CANDIDATEFORM> candidateWindows;
    // Whether the input method shows the composition in its own window.
    bool systemComposition{false};
    // The window whose compositions the input method shows in its own window.
    HWND ownCompositionWindow{nullptr};
};

Keyboard& TheKeyboard() {
    static Keyboard keyboard;
    return keyboard;
}

xkb_context* Context() {
    // Made on first use and kept for the life of the process. A failed creation is kept too, and
    // CompileKeymap then refuses names without trying again.
    static xkb_context* context = [] {
        xkb_context* made = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // A name xkb cannot compile is told once, by the caller, not in xkb's own words.
        if (made) xkb_context_set_log_level(made, XKB_LOG_LEVEL_CRITICAL);
        return made;
    }();
    return context;
}

// "us(dvorak)" is layout "us" with variant "dvorak".
std::shared_ptr<xkb_keymap> CompileKeymap(const std::string& name) {
    if (!Context() || name.empty()) return nullptr;
    std::string layout = name;
    std::string variant;
    if (const size_t open = name.find('('); open != std::string::npos) {
        if (name.back() != ')') return nullptr;
        layout = name.substr(0, open);
        // For "us(dvorak)" the bracket is at 2 and the size is 10, so the variant is the 10 - 2 -
        // 2 = 6 characters from position 3.
        variant = name.substr(open + 1, name.size() - open - 2);
    }
    // A name xkb would read as several layouts is none of ours.
    if (layout.empty() || layout.find_first_of(",() ") != std::string::npos ||
        variant.find_first_of(",() ") != std::string::npos)
        return nullptr;
    xkb_rule_names names{};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layout.c_str();
    names.variant = variant.empty() ? nullptr : variant.c_str();
    xkb_keymap* keymap = xkb_keymap_new_from_names(Context(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return nullptr;
    return std::shared_ptr<xkb_keymap>(keymap, KeymapDeleter());
}

std::string BaseName(const std::string& name) {
    return name.substr(0, name.find('('));
}

// Compiles the layouts named; the handles tell two of one language apart.
std::vector<Layout> MakeLayouts(const std::string& names, std::vector<std::string>* refused) {
    std::vector<Layout> layouts;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        // For a piece of blanks alone both searches give npos: this erase empties it, and the next
        // starts at npos + 1 = 0. The empty name is then skipped without counting as refused.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        start = end + 1;
        if (name.empty()) continue;
        // The table is asked before the compiler: a layout xkb knows but the table lacks is
        // refused too, since a handle cannot be built without a language.
        const WORD language = Win::LanguageForXkbLayout(BaseName(name));
        std::shared_ptr<xkb_keymap> keymap = language ? CompileKeymap(name) : nullptr;
        if (!keymap) {
            if (refused) refused->push_back(name);
            continue;
        }
        // Counts the layouts already taken for this language. With "us,us(dvorak)" the first gets
        // 0x04090409 and the second, with same = 1, gets 0xF0010409. The high word is thus not 0,
        // which ActivateKeyboardLayout reads as a bare language identifier.
        const size_t same = size_t(std::count_if(layouts.begin(), layouts.end(),
                                                 [&](const Layout& l) { return LowWord(l.handle) == language; }));
        const WORD device = same == 0 ? language : WORD(0xF000 | same);
        layouts.push_back({name, (HKL(device) << 16) | language, std::move(keymap)});
    }
    return layouts;
}

// The layouts of the XKB configuration: XKB_DEFAULT_LAYOUT, else a US keyboard.
void EnsureLoaded() {
    Keyboard& keyboard = TheKeyboard();
    if (keyboard.loaded) return;
    keyboard.loaded = true;
    const char* configured = std::getenv("XKB_DEFAULT_LAYOUT");
    if (configured && *configured) keyboard.layouts = MakeLayouts(configured, nullptr);
    if (keyboard.layouts.empty()) keyboard.layouts = MakeLayouts("us", nullptr);
    keyboard.active = 0;
}

const Layout* ActiveLayout() {
    EnsureLoaded();
    const Keyboard& keyboard = TheKeyboard();
    return keyboard.active < keyboard.layouts.size() ? &keyboard.layouts[keyboard.active] : nullptr;
}

// The evdev key at the place of a US keyboard where the virtual key is written.
int EvdevKeyOf(int virtualKey) {
    // Indexed by the letter's place in the alphabet, while the codes follow the rows of keys: Q, W
    // and E are 16, 17 and 18.
    static constexpr std::array<int, 26> kLetters{30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (virtualKey >= 'A' && virtualKey <= 'Z') return kLetters[size_t(virtualKey - 'A')];
    if (virtualKey >= '1' && virtualKey <= '9') return virtualKey - '1' + 2;
    // The 0 key comes after 9 in its row, so it follows the formula's range, which runs from 2 for
    // '1' to 10 for '9'.
    if (virtualKey == '0') return 11;
    if (virtualKey == 0x20) return 57;
    return 0;
}

} // namespace

HKL GetKeyboardLayout(DWORD) {
    const Layout* layout = ActiveLayout();
    return layout ? layout->handle : 0;
}

int GetKeyboardLayoutList(int count, HKL* list) {
    EnsureLoaded();
    const std::vector<Layout>& layouts = TheKeyboard().layouts;
    if (!list || count <= 0) return int(layouts.size());
    const int copied = std::min(count, int(layouts.size()));
    for (int i = 0; i < copied; ++i)
        list[i] = layouts[size_t(i)].handle;
    return copied;
}

HKL ActivateKeyboardLayout(HKL wanted, UINT) {
    EnsureLoaded();
    Keyboard& keyboard = TheKeyboard();
    std::optional<size_t> found;
    for (size_t i = 0; i < keyboard.layouts.size() && !found; ++i)
        if (keyboard.layouts[i].handle == wanted) found = i;
    // A language identifier alone takes the first layout of the language.
    if (!found && (wanted >> 16) == 0)
        for (size_t i = 0; i < keyboard.layouts.size() && !found; ++i)
            if (LowWord(keyboard.layouts[i].handle) == LowWord(wanted)) found = i;
    if (!found) return 0;
    // Read before active changes, since GetKeyboardLayout answers from it. Choosing the layout
    // already active ends on the next line, without a message.
    const HKL before = GetKeyboardLayout(0);
    if (*found == keyboard.active) return before;
    keyboard.active = *found;
    const HKL now = keyboard.layouts[*found].handle;
    // The input method is there for its own languages only.
    if (!ImmIsIME(now)) keyboard.imeOpen = false;
    // Sent once active and imeOpen are settled, because SendMessageW runs the window's procedure
    // before it returns, and that procedure may ask for the layout.
    if (HWND focus = ::GetFocus())
        ::SendMessageW(focus, WM_INPUTLANGCHANGE, WPARAM(CharsetOf(LowWord(now))), LPARAM(now));
    return before;
}

BOOL ImmIsIME(HKL layout) {
    const WORD primary = PrimaryLanguage(LowWord(layout));
    return primary == 0x11 || primary == 0x12 || primary == 0x04 ? TRUE : FALSE;
}

DWORD ImmGetProperty(HKL layout, DWORD index) {
    if (!ImmIsIME(layout) || index != IGP_SETCOMPSTR) return 0;
    return SCS_CAP_COMPSTR | SCS_CAP_MAKEREAD | SCS_CAP_SETRECONVERTSTRING;
}

HIMC ImmCreateContext() {
    // A context is a token no window shares: the address of a byte of its own.
    HIMC context = reinterpret_cast<HIMC>(new char(0));
    TheKeyboard().contexts.insert(context);
    return context;
}

BOOL ImmDestroyContext(HIMC context) {
    Keyboard& keyboard = TheKeyboard();
    // A value ImmCreateContext did not make, or one already destroyed, is not in the set and stops
    // here, before the delete below.
    if (!keyboard.contexts.erase(context)) return FALSE;
    // Entries go before the byte is freed: new may hand out the same address again, and the next
    // context would inherit this one's placement and font. Windows that used the context fall back
    // to their own handle.
    for (auto it = keyboard.associated.begin(); it != keyboard.associated.end();)
        it = it->second == context ? keyboard.associated.erase(it) : std::next(it);
    keyboard.compositionWindows.erase(context);
    keyboard.compositionFonts.erase(context);
    std::erase_if(keyboard.candidateWindows, [context](const auto& entry) { return entry.first.first == context; });
    delete reinterpret_cast<char*>(context);
    return TRUE;
}

HIMC ImmAssociateContext(HWND window, HIMC context) {
    if (!window || !::IsWindow(window)) return nullptr;
    Keyboard& keyboard = TheKeyboard();
    const auto found = keyboard.associated.find(window);
    const HIMC before = found != keyboard.associated.end() ? found->second : window;
    // Null, the window's own handle and an unknown context all restore the window's own context,
    // which is stored as no entry.
    if (context && context != window && keyboard.contexts.count(context))
        keyboard.associated[window] = context;
    else
        keyboard.associated.erase(window);
    return before;
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
    if (!context || !form) return FALSE;
    TheKeyboard().compositionWindows[context] = *form;
    return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
    const auto& windows = TheKeyboard().compositionWindows;
    const auto found = windows.find(context);
    if (!form || found == windows.end()) return FALSE;
    *form = found->second;
    return TRUE;
}

BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form) {
    constexpr DWORD kCandidateWindows = 4;
    if (!context || !form || form->dwIndex >= kCandidateWindows) return FALSE;
    TheKeyboard().candidateWindows[{context, form->dwIndex}] = *form;
    return TRUE;
}

BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM* form) {
    const auto& windows = TheKeyboard().candidateWindows;
    const auto found = windows.find({context, index});
    if (!form || found == windows.end()) return FALSE;
    *form = found->second;
    return TRUE;
}

BOOL ImmGetCompositionFontW(HIMC context, LOGFONTW* font) {
    const Keyboard& keyboard = TheKeyboard();
    if (!font || !context) return FALSE;
    const auto found = keyboard.compositionFonts.find(context);
    *font = found != keyboard.compositionFonts.end() ? found->second : LOGFONTW{};
    return TRUE;
}

BOOL ImmSetCompositionFontW(HIMC context, const LOGFONTW* font) {
    Keyboard& keyboard = TheKeyboard();
    if (!font || !context) return FALSE;
    LOGFONTW kept = *font;
    // Ends the face name within its 32 characters, so that readers of the stored font find a
    // terminator; a name filling all 32 loses its last.
    kept.lfFaceName[31] = 0;
    keyboard.compositionFonts[context] = kept;
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC context) {
    return context && TheKeyboard().imeOpen ? TRUE : FALSE;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
    if (!context) return FALSE;
    // Only an input-method keyboard has an input method to open.
    if (open && !ImmIsIME(GetKeyboardLayout(0))) return FALSE;
    // One flag serves the process, so opening through one context shows as open through the
    // others. Closing also succeeds on a layout without an input method.
    TheKeyboard().imeOpen = open != FALSE;
    return TRUE;
}

BOOL ImmGetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence) {
    if (!context) return FALSE;
    if (conversion) *conversion = TheKeyboard().conversion;
    if (sentence) *sentence = TheKeyboard().sentence;
    return TRUE;
}

BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence) {
    if (!context) return FALSE;
    TheKeyboard().conversion = conversion;
    TheKeyboard().sentence = sentence;
    return TRUE;
}

BOOL ImmSetCompositionStringW(HIMC context, DWORD index, void* composition, DWORD compositionBytes, void*, DWORD) {
    auto* request = static_cast<RECONVERTSTRING*>(composition);
    // The context is used as the window itself, so it has to be a window's handle. The size is
    // checked before fields of the block are read.
    if (!context || !::IsWindow(context) || !request || compositionBytes < sizeof(RECONVERTSTRING)) return FALSE;
    if (index != SCS_QUERYRECONVERTSTRING && index != SCS_SETRECONVERTSTRING) return FALSE;
    // The offset counts bytes and the length characters: offset 32 with 3 characters ends at 32 +
    // 3 * 2 = 38, so the caller's block must hold at least 38 bytes.
    const size_t end = size_t(request->dwStrOffset) + size_t(request->dwStrLen) * sizeof(char16_t);
    if (request->dwStrLen == 0 || end > compositionBytes || end > request->dwSize + 1) return FALSE;
    if (!ImmIsIME(GetKeyboardLayout(0))) return FALSE;
    std::u16string text(request->dwStrLen, u'\0');
    std::memcpy(text.data(), reinterpret_cast<const char*>(request) + request->dwStrOffset,
                text.size() * sizeof(char16_t));
    if (index == SCS_QUERYRECONVERTSTRING) {
        // The whole text is converted again, and is the target.
        request->dwCompStrOffset = request->dwTargetStrOffset = 0;
        request->dwCompStrLen = request->dwTargetStrLen = request->dwStrLen;
        return TRUE;
    }
    // This offset counts bytes from the start of the text, so 4 becomes character 2. The check
    // after it keeps substr from throwing; an offset right at the end gives an empty string.
    const size_t first = request->dwCompStrOffset / sizeof(char16_t);
    if (first > text.size()) return FALSE;
    TheKeyboard().imeOpen = true;
    return Win::ComposeInputMethodText(context, text.substr(first, request->dwCompStrLen),
                                       std::u16string(request->dwCompStrLen, char16_t(ATTR_TARGET_CONVERTED)))
               ? TRUE
               : FALSE;
}

BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags) {
    if (!source || !info || flags != TCI_SRCCODEPAGE) return FALSE;
    for (const CodePageCharset& c : kCharsets) {
        if (c.codePage == *source) {
            info->ciCharset = c.charset;
            info->ciACP = c.codePage;
            return TRUE;
        }
    }
    return FALSE;
}

UINT Win::DefaultAnsiCodePage(WORD language) {
    return CodePageOf(language);
}

std::string Win::XkbLayoutForLanguage(WORD language) {
    for (const LayoutLanguage& l : kLayoutLanguages)
        if (l.language == language) return l.layout;
    return {};
}

WORD Win::LanguageForXkbLayout(const std::string& layout) {
    for (const LayoutLanguage& l : kLayoutLanguages)
        if (layout == l.layout) return l.language;
    return 0;
}

bool Win::SetKeyboardLayouts(const std::string& names, std::vector<std::string>* refused) {
    // Uses up the first load now; otherwise the next query would load the environment's layouts
    // over the ones set here.
    EnsureLoaded();
    std::vector<Layout> layouts = MakeLayouts(names, refused);
    // Nothing has been replaced yet, so a list without one usable name keeps the old layouts,
    // though refused has already been added to.
    if (layouts.empty()) return false;
    Keyboard& keyboard = TheKeyboard();
    keyboard.layouts = std::move(layouts);
    // The index and modes belong to the old list, so they start over, while contexts with their
    // placements and fonts stay. Unlike ActivateKeyboardLayout, this sends no message.
    keyboard.active = 0;
    keyboard.imeOpen = false;
    keyboard.conversion = keyboard.sentence = 0;
    return true;
}

std::string Win::GetKeyboardLayoutName(HKL handle) {
    EnsureLoaded();
    for (const Layout& layout : TheKeyboard().layouts)
        if (layout.handle == handle) return layout.name;
    return {};
}

char16_t Win::CharacterOfKey(int virtualKey, bool shift, bool capsLock) {
    const Layout* layout = ActiveLayout();
    const int evdev = EvdevKeyOf(virtualKey);
    if (!layout || evdev == 0) return 0;
    std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(layout->keymap.get()));
    if (!state) return 0;
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(layout->keymap.get(), XKB_MOD_NAME_SHIFT);
    const xkb_mod_index_t capsIndex = xkb_keymap_mod_get_index(layout->keymap.get(), XKB_MOD_NAME_CAPS);
    xkb_mod_mask_t depressed = 0;
    xkb_mod_mask_t locked = 0;
    // Shift counts as held and Caps Lock as locked, which xkb takes as separate masks. An index of
    // 3 would set the value 8; the index for a modifier the keymap lacks must be skipped, as it
    // lies far beyond the mask's bits.
    if (shift && shiftIndex != XKB_MOD_INVALID) depressed |= xkb_mod_mask_t(1) << shiftIndex;
    if (capsLock && capsIndex != XKB_MOD_INVALID) locked |= xkb_mod_mask_t(1) << capsIndex;
    xkb_state_update_mask(state.get(), depressed, 0, locked, 0, 0, 0);
    // An xkb keycode is the evdev code plus 8. 'A' is evdev 30, so key 38 is asked, and on a "fr"
    // layout that place types q.
    const uint32_t code = xkb_state_key_get_utf32(state.get(), xkb_keycode_t(evdev + 8));
    // Characters beyond the first plane are no single key's character here.
    return code > 0 && code < 0x10000 ? char16_t(code) : 0;
}

void Win::NoteSystemComposition(bool shown) {
    TheKeyboard().systemComposition = shown;
}

void Win::NoteCompositionDisplay(HWND window, bool active, LPARAM options) {
    // There is one slot: the latest window activated with the flag takes it. A window that turns
    // inactive, or active without the flag, clears it only when it is the holder, so a late
    // message from another window does no harm.
    HWND& shown = TheKeyboard().ownCompositionWindow;
    if (active && (options & ISC_SHOWUICOMPOSITIONWINDOW) != 0)
        shown = window;
    else if (shown == window)
        shown = nullptr;
}

bool Win::ShowsSystemCompositionWindow(HWND window) {
    // The frame answers for the views inside it that forward it the message.
    const HWND shown = TheKeyboard().ownCompositionWindow;
    for (HWND at = window; shown && at; at = ::GetParent(at))
        if (at == shown) return ::IsWindow(shown);
    return false;
}

bool Win::GetCompositionWindowState(CompositionWindowState& state) {
    const HWND window = Win::GetComposingWindow();
    // The checks that can fail come before the first write, so on false the caller's state is
    // unchanged.
    if (!TheKeyboard().systemComposition || !window || !::IsWindow(window)) return false;
    // The window's own context answers for it, as ImmGetContext gives it.
    const HIMC context = ::ImmGetContext(window);
    // A null buffer asks for the length in bytes, and 6 bytes make 3 characters. Zero or a
    // negative answer means there is no text to show.
    const LONG bytes = ::ImmGetCompositionStringW(context, DWORD(GCS_COMPSTR), nullptr, 0);
    if (bytes <= 0) return false;
    state.window = window;
    state.text.assign(size_t(bytes) / sizeof(char16_t), u'\0');
    ::ImmGetCompositionStringW(context, DWORD(GCS_COMPSTR), state.text.data(), DWORD(bytes));
    // Reset first, because ImmGetCompositionWindow leaves the form alone when none was set, and a
    // reused state would keep an old place. The default left then is CFS_DEFAULT.
    state.form = {};
    (void)::ImmGetCompositionWindow(context, &state.form);
    state.font = {};
    (void)::ImmGetCompositionFontW(context, &state.font);
    return true;
}
