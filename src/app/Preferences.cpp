/*
 * Loads, keeps and stores the program's preferences in the registry store, under section and value
 * names taken from resource texts. One record per process holds the current values, tied to the
 * path of the store it came from; the accessors load it on first use or when that path changes.
 * Setters copy the record, change the copy and pass it to StoreAppPreferences, which writes only
 * what differs and then updates the record and the application's flag state. The plug-in list and
 * the device guide values bypass the record and go straight to the store.
 */
#include "app/Preferences.h"

#include "app/COVProApp.h"
#include "ui/dialogs/LoginDialogs.h"
#include "app/OVAppSession.h"
#include "dbcore/HCacheMgr.h"
#include "platkit/XRegistry.h"
#include "ui/dialogs/AppUIState.h"
#include "viewkit/TextRendering.h"
#include "win/RegistryStore.h"
#include "win/WinSession.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using Quarn::unistring;

// The registry section and value names are texts of the resource module, by number.
constexpr UINT kSectionText = 24072;
constexpr UINT kSaveIntervalText = 10010, kUserNameText = 10011, kCacheSizeText = 10014, kText2Text = 10041,
               kSeparateText = 10049, kValue10057Text = 10057, kTextRenderingText = 10058,
               kValue10066Text = 10066, kValue10067Text = 10067, kValue10071Text = 10071;
constexpr UINT kPluginSectionText = 2076, kPluginListText = 2098;
// Texts that stand for "on" besides a non-zero number; the list ends at the first missing one.
constexpr UINT kFirstTrueText = 10001, kLastTrueText = 10005;

// Ties one bit of the preference flags to the number of the resource text that names its registry
// value.
struct FlagName {
    uint16_t bit;
    UINT text;
};
// In the order they are read. Bits 12 and 14 are read and never written.
constexpr std::array<FlagName, 13> kFlagsRead{{{0x0001, 10006},
                                               {0x0004, 10008},
                                               {0x2000, 10060},
                                               {0x4000, 10059},
                                               {0x0080, 10035},
                                               {0x0010, 10012},
                                               {0x1000, 10016},
                                               {0x0002, 10044},
                                               {0x0800, 10048},
                                               {0x8000, 10062},
                                               {0x0020, 10063},
                                               {0x0040, 10065},
                                               {0x0008, 10072}}};
// Each bit here must also stand in kFlagsRead: WriteAppPreferences looks its value name up there
// and uses the result without testing for a miss.
constexpr std::array<uint16_t, 11> kFlagsWritten{0x0001, 0x0004, 0x2000, 0x0080, 0x0002, 0x0800,
                                                 0x0010, 0x8000, 0x0020, 0x0040, 0x0008};
// No text the program writes comes near this; a longer one is not a preference of ours.
constexpr size_t kLongestText = 1024;

// Two built-in plug-ins are enabled when no list says otherwise.
constexpr PluginID kBuiltInPlugins[] = {0x4F56584DU /* OVXM */, 0x4F565742U /* OVWB */};

// A text that is missing comes back empty, which callers take to mean that the section or value
// has no name and is to be skipped.
unistring ModuleText(UINT id) {
    std::array<char16_t, 256> text{};
    const int length = LoadStringW(GetResourceModuleHandle(), id, text.data(), static_cast<int>(text.size()));
    return unistring(std::u16string(text.data(), static_cast<size_t>(std::max(length, 0))));
}

// The leading decimal number of a text, as StringToNum reads it: blanks, a sign, digits.
std::optional<int64_t> LeadingNumber(const unistring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    // At least one digit must follow the blanks and sign: "-" or "abc" gives nullopt, while "
    // -12abc" gives -12.
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return std::nullopt;
    int64_t value = 0;
    // Capping at 2^40 on every step keeps a long run of digits from overflowing, since ten times
    // the cap plus nine still fits in 64 bits.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t(1) << 40);
    return negative ? -value : value;
}

bool SameFolded(const unistring& a, const unistring& b) {
    return Win::RegistryStore::Fold(a) == Win::RegistryStore::Fold(b);
}

// Reads the values of one section, noting those that are stored but cannot be used.
class SectionReader {
public:
    SectionReader(unistring section, std::vector<unistring>* unreadable)
        : mSection(std::move(section)), mUnreadable(unreadable) {}

    // A text; nullopt when missing or unusable.
    std::optional<unistring> Text(const unistring& name) {
        if (name.empty()) return std::nullopt;
        unistring text;
        // Read fails both for a value that is missing and for one it cannot deliver as text;
        // Exists below tells them apart, and only the second is noted as unreadable.
        if (XGetAppRegistry().Read(mSection, name, text)) {
            if (text.size() <= kLongestText) return text;
            Unreadable(name);
            return std::nullopt;
        }
        if (XGetAppRegistry().Exists(mSection, name)) Unreadable(name);
        return std::nullopt;
    }

    // A number within [least, most]; fallback when missing or unusable.
    int64_t Number(const unistring& name, int64_t fallback, int64_t least, int64_t most) {
        if (name.empty()) return fallback;
        int32_t value = 0;
        if (XGetAppRegistry().Read(mSection, name, value)) {
            // A number out of range is not pulled to the nearest limit but replaced by the
            // fallback and noted: a stored text rendering of 3, with limits 0 and 2, is read as 0.
            if (value >= least && value <= most) return value;
            Unreadable(name);
            return fallback;
        }
        if (XGetAppRegistry().Exists(mSection, name)) Unreadable(name);
        return fallback;
    }

private:
    void Unreadable(const unistring& name) {
        // Callers that pass no vector get the fallbacks without hearing which values were bad.
        if (mUnreadable) mUnreadable->push_back(name);
    }
    unistring mSection;
    std::vector<unistring>* mUnreadable;
};

struct ProcessRecord {
    bool loaded{false};
    std::string storePath; // the store the record was loaded from
    AppPreferences record;
    uint16_t separate{0};
};
ProcessRecord& Process() {
    static ProcessRecord process;
    return process;
}

// The record follows the store: pointed at another one (another user's folder), it loads that.
void EnsureLoaded() {
    // LoadPreferencesAtStartup records the path, so further calls cost one comparison until the
    // store moves. A reload also sets the application's flags and the cache flush delay again.
    if (!Process().loaded || Process().storePath != Win::RegistryStore::Get().GetFilePath())
        LoadPreferencesAtStartup(kPrefsRecord);
}

} // namespace

std::vector<PluginID> DefaultPluginList() {
    return {std::begin(kBuiltInPlugins), std::end(kBuiltInPlugins)};
}

// Rounds a count of minutes up to the next choice offered: 12 becomes choice 2 (15 minutes), and
// anything above 30 becomes choice 4 (60 minutes).
uint8_t SaveIntervalChoice(int32_t minutes) {
    if (minutes == 0) return 0;
    if (minutes <= 10) return 1; // a negative count is read as the shortest interval
    if (minutes <= 15) return 2;
    if (minutes <= 30) return 3;
    return 4;
}

int32_t SaveIntervalMinutes(uint8_t choice) {
    constexpr int32_t kMinutes[] = {0, 10, 15, 30, 60};
    // The reverse of SaveIntervalChoice; a choice beyond the table counts as 0.
    return choice < std::size(kMinutes) ? kMinutes[choice] : 0;
}

int32_t CacheFlushDelaySeconds(uint8_t choice) {
    // Choice 2 is 15 minutes and so 900 seconds.
    return SaveIntervalMinutes(choice) * 60;
}

void SetCacheFlushDelay(uint8_t choice) {
    Quarn::HCacheMgr::theHCacheMgr()->SetFlushDelay(CacheFlushDelaySeconds(choice));
}

int32_t CurrentCacheFlushDelay() {
    return Quarn::HCacheMgr::theHCacheMgr()->GetFlushDelay();
}

void LoadAppPreferences(int kind, AppPreferences* record, uint16_t* separate, std::vector<PluginID>* plugins,
                        std::vector<unistring>* unreadable) {
    // One snapshot of the store: another process replacing it meanwhile is seen whole or not at all.
    Win::RegistryStore::Transaction transaction;
    if (kind == kPrefsPlugins && plugins) {
        plugins->clear();
        SectionReader reader(ModuleText(kPluginSectionText), unreadable);
        const std::optional<unistring> list = reader.Text(ModuleText(kPluginListText));
        // The leading $ marks a real list. A lone "$" is a stored list with nothing enabled and
        // gives an empty result, whereas a missing, empty or unmarked text gives the built-in
        // plug-ins.
        if (!list || list->empty() || (*list)[0] != u'$') {
            *plugins = DefaultPluginList();
            return;
        }
        // Four characters make one identifier, first byte highest, so "$OVXM" gives 0x4F56584D.
        // One to three characters left at the end are ignored.
        for (size_t i = 1; i + 4 <= list->size(); i += 4) {
            PluginID id = 0;
            for (size_t k = 0; k < 4; ++k)
                id = (id << 8) | ((*list)[i + k] & 0xFF);
            plugins->push_back(id);
        }
        return;
    }
    if (kind != kPrefsRecord || !record || !separate) return;

    *record = AppPreferences{};
    *separate = kDefaultSeparateValue;
    // The defaults go in before anything is read, so the record is complete even when the section
    // has no name or a value is missing.
    record->flags = kDefaultPreferenceFlags;
    record->cacheSize = kDefaultCacheSize;
    record->value10066 = 1;
    const unistring section = ModuleText(kSectionText);
    if (section.empty()) return;
    SectionReader reader(section, unreadable);

    std::vector<unistring> trueTexts;
    for (UINT id = kFirstTrueText; id <= kLastTrueText; ++id) {
        unistring text = ModuleText(id);
        if (text.empty()) break;
        trueTexts.push_back(std::move(text));
    }
    for (const FlagName& flag : kFlagsRead) {
        const std::optional<unistring> text = reader.Text(ModuleText(flag.text));
        // A missing or empty flag keeps its default bit. Any other text decides the bit: "1" sets
        // it, and a text with neither a non-zero leading number nor a match among the "on" texts
        // clears it.
        if (!text || text->empty()) continue;
        const std::optional<int64_t> number = LeadingNumber(*text);
        const bool on =
            (number && *number != 0) || std::any_of(trueTexts.begin(), trueTexts.end(),
                                                    [&](const unistring& t) { return SameFolded(t, *text); });
        record->flags = on ? (record->flags | flag.bit) : (record->flags & ~flag.bit);
    }

    record->value10066 = uint16_t(reader.Number(ModuleText(kValue10066Text), 1, 0, 0xFFFF));
    record->value10057 = int32_t(reader.Number(ModuleText(kValue10057Text), 0, INT16_MIN, INT16_MAX));
    record->textRendering = uint16_t(reader.Number(ModuleText(kTextRenderingText), 0, 0, 2));
    // The store holds minutes and the record holds the choice, so any 32-bit number is accepted
    // here and then mapped to one of the five choices.
    record->saveInterval =
        SaveIntervalChoice(int32_t(reader.Number(ModuleText(kSaveIntervalText), 0, INT32_MIN, INT32_MAX)));
    *separate = uint16_t(reader.Number(ModuleText(kSeparateText), kDefaultSeparateValue, 0, 0xFFFF));
    record->cacheSize = uint32_t(reader.Number(ModuleText(kCacheSizeText), kDefaultCacheSize, 0, INT32_MAX));
    // A size too small but otherwise valid is raised to the least size without being noted, unlike
    // a negative one, which Number has already replaced by the default and noted.
    record->cacheSize = std::max(record->cacheSize, kLeastCacheSize);
    record->userName = reader.Text(ModuleText(kUserNameText)).value_or(unistring());
    record->text2 = reader.Text(ModuleText(kText2Text)).value_or(unistring());
    // Value 10067 starts every run at 0; only a change within the run is stored.
    record->value10067 = 0;
    record->value10071 = uint16_t(reader.Number(ModuleText(kValue10071Text), 0, 0, 0xFFFF));
}

bool WriteAppPreferences(int kind, const AppPreferences& now, uint16_t nowSeparate, const AppPreferences& old,
                         uint16_t oldSeparate) {
    const unistring section = ModuleText(kSectionText);
    // With no section name there is nowhere to write, and that counts as success.
    if (section.empty()) return true;
    XRegistry& registry = XGetAppRegistry();
    Win::RegistryStore::Transaction transaction;
    bool ok = true;
    const auto write = [&](UINT text, auto value) {
        const unistring name = ModuleText(text);
        // Write stands before ok in the expression so that it runs even after an earlier failure;
        // the other way round, one failure would skip all the values after it.
        if (!name.empty()) ok = registry.Write(section, name, value) && ok;
    };
    for (const uint16_t bit : kFlagsWritten) {
        // Only bits that changed are written, so untouched defaults stay out of the store. Going
        // from 0x0001 to 0x0005 writes a single value, "1" under the name of bit 0x0004.
        if ((now.flags & bit) == (old.flags & bit)) continue;
        const auto found = std::find_if(kFlagsRead.begin(), kFlagsRead.end(),
                                        [&](const FlagName& f) { return f.bit == bit; });
        write(found->text, unistring((now.flags & bit) ? u"1" : u"0"));
    }
    if (now.value10066 != old.value10066) write(kValue10066Text, int32_t(now.value10066));
    // The flags-only kind ends here, so value 10066 is stored along with the flags, and
    // StoreAppPreferences has to copy the same two fields.
    if (kind == kPrefsFlagsOnly) return ok;
    // Written as minutes, since that is what the loader expects: choice 3 goes out as 30.
    if (now.saveInterval != old.saveInterval) write(kSaveIntervalText, SaveIntervalMinutes(now.saveInterval));
    if (nowSeparate != oldSeparate) write(kSeparateText, int32_t(nowSeparate));
    if (now.cacheSize != old.cacheSize) write(kCacheSizeText, int32_t(now.cacheSize));
    if (now.userName != old.userName) write(kUserNameText, now.userName);
    if (now.text2 != old.text2) write(kText2Text, now.text2);
    // Narrowed to 16 bits so that the stored number stays within the limits the loader accepts.
    if (now.value10057 != old.value10057) write(kValue10057Text, int32_t(int16_t(now.value10057)));
    if (now.textRendering != old.textRendering) write(kTextRenderingText, int32_t(now.textRendering));
    if (now.value10067 != old.value10067) write(kValue10067Text, int32_t(now.value10067));
    if (now.value10071 != old.value10071) write(kValue10071Text, int32_t(now.value10071));
    return ok;
}

bool IsPluginListStored() {
    // Asks only whether the value is there. For a list that is stored but unusable this is true,
    // while LoadAppPreferences gives the built-in plug-ins.
    return XGetAppRegistry().Exists(ModuleText(kPluginSectionText), ModuleText(kPluginListText));
}

bool WritePluginList(const std::vector<PluginID>& plugins) {
    // The loader needs the leading $, and it lets an empty list be told from one never stored.
    unistring text(u"$");
    // Each byte is one character and the reader keeps its low byte only: a zero
    // byte goes as U+0100, which would otherwise end the stored text.
    for (const PluginID id : plugins)
        for (int shift = 24; shift >= 0; shift -= 8) {
            // Highest byte first, as the loader puts them together: 0x4F560041 becomes O, V,
            // U+0100, A, and masking with 0xFF turns U+0100 back into zero.
            const auto byte = char16_t((id >> shift) & 0xFF);
            text.push_back(byte == 0 ? char16_t(0x100) : byte);
        }
    return XGetAppRegistry().Write(ModuleText(kPluginSectionText), ModuleText(kPluginListText), text);
}

const AppPreferences& CurrentAppPreferences() {
    // The reference returned is to the process record itself, and a later load or store changes
    // what it shows. Code that wants to edit takes a copy, as the setters below do.
    EnsureLoaded();
    return Process().record;
}

uint16_t CurrentSeparatePreference() {
    EnsureLoaded();
    return Process().separate;
}

bool StoreAppPreferences(const AppPreferences& record, uint16_t separate, int kind) {
    // The record must be that of the current store before it serves as the old state, or the
    // differences would be taken against another store's values.
    EnsureLoaded();
    ProcessRecord& process = Process();
    const bool ok = WriteAppPreferences(kind, record, separate, process.record, process.separate);
    // Takes over just the two fields that the flags-only kind writes. Other changes in the
    // caller's record are dropped here, so the process record does not claim values that were
    // never sent to the store.
    if (kind == kPrefsFlagsOnly) {
        process.record.flags = record.flags;
        process.record.value10066 = record.value10066;
    } else {
        process.record = record;
        process.separate = separate;
    }
    // Runs even when a write failed: the new values hold for this run, and the result tells the
    // caller that storing them did not fully succeed.
    SetApplicationPreferences(process.record.flags);
    return ok;
}

void LoadPreferencesAtStartup(int kind) {
    if (kind != kPrefsRecord) return;
    ProcessRecord& process = Process();
    std::vector<unistring> unreadable;
    LoadAppPreferences(kPrefsRecord, &process.record, &process.separate, nullptr, &unreadable);
    // These two are what EnsureLoaded checks; without them every accessor would load the store
    // again.
    process.loaded = true;
    process.storePath = Win::RegistryStore::Get().GetFilePath();
    // The windows and layout tools read the flag bits from the application's state.
    SetApplicationPreferences(process.record.flags);
    SetCacheFlushDelay(process.record.saveInterval);
    if (unreadable.empty()) return;
    // Said once for the whole store, not once per value.
    std::string names;
    for (const unistring& name : unreadable)
        names += (names.empty() ? "" : ", ") + name.ToUTF8();
    std::fprintf(stderr, "orvel: preferences that could not be read are back at their defaults: %s\n",
                 names.c_str());
}

uint32_t GetCacheSizePreference() {
    // Reads the store into a record of its own, leaving the process record, the application's
    // flags and the flush delay alone and reporting no unreadable values.
    AppPreferences record;
    uint16_t separate = 0;
    LoadAppPreferences(kPrefsRecord, &record, &separate, nullptr);
    return CacheSizeFromPreference(record.cacheSize);
}

Quarn::unistring GetPreferenceUserName() {
    return CurrentAppPreferences().userName;
}

void AskUserNameAtFirstRun() {
    const unistring section = ModuleText(kSectionText);
    const unistring valueName = ModuleText(kUserNameText);
    // The question is put only while the value has never been stored; a stored empty name counts
    // as an answer.
    if (section.empty() || valueName.empty() || XGetAppRegistry().Exists(section, valueName)) return;
    // The account's login name is the suggestion.
    std::array<WCHAR, 256> login{};
    DWORD size = DWORD(login.size());
    unistring name = GetUserNameW(login.data(), &size) ? unistring(login.data()) : unistring();
    CUserNameDialog dialog(name);
    // Cancelling stores nothing, so the question comes again at the next call.
    if (dialog.DoModal() != IDOK) return;
    // Written even when empty: the name was asked, and is not asked again.
    if (!XGetAppRegistry().Write(section, valueName, name)) return;
    // Brings the process record in line with what was just written, so that GetPreferenceUserName
    // gives the new name in this run.
    AppPreferences record = CurrentAppPreferences();
    record.userName = name;
    (void)StoreAppPreferences(record, CurrentSeparatePreference());
    if (OVAppSession* session = COVProApp::GetApp() ? COVProApp::GetApp()->GetSession() : nullptr)
        session->SetSessionName(name);
}

void ApplyTextQualityPreference() {
    const AppPreferences& record = CurrentAppPreferences();
    // Values 0 and 2 are picked out and what remains is smoothed; after loading, that can only be
    // 1.
    const igTextQuality quality = record.textRendering == 0   ? igTextQuality::kStandard
                                  : record.textRendering == 2 ? igTextQuality::kSharp
                                                              : igTextQuality::kSmoothed;
    // The flag counts the other way round: the first argument is true when the bit is clear.
    igSetTextRendering(!(record.flags & kPrefTextRendering), quality);
}

uint32_t GetAppPreferenceFlags() {
    return CurrentAppPreferences().flags;
}

bool WriteAppPreferenceFlags(uint32_t flags) {
    AppPreferences record = CurrentAppPreferences();
    // Only the low 16 bits are kept, the width of the stored flags.
    record.flags = static_cast<uint16_t>(flags);
    return StoreAppPreferences(record, CurrentSeparatePreference(), kPrefsFlagsOnly);
}

bool IsTextDraggingOn() {
    return (CurrentAppPreferences().flags & kPrefDragText) != 0;
}

bool WriteTextDraggingPreference(bool on) {
    AppPreferences record = CurrentAppPreferences();
    // Changes the one bit in a copy of the current flags, so the comparison in WriteAppPreferences
    // finds at most that value to write.
    record.flags = on ? (record.flags | kPrefDragText) : (record.flags & ~kPrefDragText);
    return StoreAppPreferences(record, CurrentSeparatePreference(), kPrefsFlagsOnly);
}

namespace {

constexpr UINT kDeviceGuideKindText = 10068, kDeviceGuideWidthText = 10069, kDeviceGuideHeightText = 10070;

int32_t CustomSide(int32_t stored) {
    // Zero and negative sides all become -1, the same value the reads below use as their default.
    if (stored <= 0) return -1;
    return std::min(stored, kLargestDeviceGuide);
}

} // namespace

DeviceGuidePrefs ReadDeviceGuidePrefs() {
    DeviceGuidePrefs prefs;
    const unistring section = ModuleText(kSectionText);
    if (section.empty()) return prefs;
    // Keeps the three values to one snapshot, so a width and a height from different writes are
    // not mixed.
    Win::RegistryStore::Transaction transaction;
    int32_t value = 0;
    // The mask is stored as a signed number and cast back, which keeps its top bit. When Read
    // returns false, the field stays as DeviceGuidePrefs set it up.
    if (XGetAppRegistry().Read(section, ModuleText(kDeviceGuideKindText), value, 0)) prefs.mask = uint32_t(value);
    if (XGetAppRegistry().Read(section, ModuleText(kDeviceGuideWidthText), value, -1))
        prefs.customWidth = CustomSide(value);
    if (XGetAppRegistry().Read(section, ModuleText(kDeviceGuideHeightText), value, -1))
        prefs.customHeight = CustomSide(value);
    return prefs;
}

bool WriteDeviceGuidePrefs(const DeviceGuidePrefs& prefs) {
    const unistring section = ModuleText(kSectionText);
    // Unlike WriteAppPreferences, a missing section name is reported as a failure here.
    if (section.empty()) return false;
    // A side above the largest is stored as -1, not cut down to the limit as CustomSide does when
    // reading.
    const auto side = [](int32_t v) { return v > 0 && v <= kLargestDeviceGuide ? v : -1; };
    bool written = XGetAppRegistry().Write(section, ModuleText(kDeviceGuideKindText), int32_t(prefs.mask));
    // Each Write comes before the && so that all three values are tried even when one fails.
    written = XGetAppRegistry().Write(section, ModuleText(kDeviceGuideWidthText), side(prefs.customWidth)) && written;
    written = XGetAppRegistry().Write(section, ModuleText(kDeviceGuideHeightText), side(prefs.customHeight)) && written;
    return written;
}
