// The application preference record: its defaults, what is stored and read
// back by the next run, what is left unwritten, and a store it cannot trust.
#include "AppFixture.h"
#include "FirstStart.h"

#include "app/CAppPrefSheet.h"
#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "app/PlugInList.h"
#include "app/Preferences.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "headless/ScriptedUser.h"
#include "platkit/XRegistry.h"
#include "platkit/XSound.h"
#include "win/RegistryStore.h"
#include "win/WinSession.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <variant>

namespace {

using Quarn::unistring;

const unistring kSection = u"Settings";

struct Preference {
    const char* valueName; // as the store names it
    std::function<bool(const AppPreferences&, uint16_t)> isDefault;
    std::function<void(AppPreferences&, uint16_t&)> change;
    std::function<bool(const AppPreferences&, uint16_t)> isChanged;
};

// Every preference of the record: its default, and one change of it.
const std::vector<Preference>& Table() {
    static const std::vector<Preference> table = {
        {"Layout Mode On Open", [](auto& r, auto) { return !(r.flags & kPrefLayoutModeOnOpen); },
         [](auto& r, auto&) { r.flags |= kPrefLayoutModeOnOpen; },
         [](auto& r, auto) { return (r.flags & kPrefLayoutModeOnOpen) != 0; }},
        {"Window Operations", [](auto& r, auto) { return !(r.flags & kPrefWindowOperations); },
         [](auto& r, auto&) { r.flags |= kPrefWindowOperations; },
         [](auto& r, auto) { return (r.flags & kPrefWindowOperations) != 0; }},
        {"Drag Text", [](auto& r, auto) { return (r.flags & kPrefDragText) != 0; },
         [](auto& r, auto&) { r.flags &= ~kPrefDragText; },
         [](auto& r, auto) { return !(r.flags & kPrefDragText); }},
        {"Recent Files", [](auto& r, auto) { return (r.flags & kPrefRecentFiles) != 0; },
         [](auto& r, auto&) { r.flags &= ~kPrefRecentFiles; },
         [](auto& r, auto) { return !(r.flags & kPrefRecentFiles); }},
        {"Save Layout Changes", [](auto& r, auto) { return !(r.flags & kPrefSaveLayoutChanges); },
         [](auto& r, auto&) { r.flags |= kPrefSaveLayoutChanges; },
         [](auto& r, auto) { return (r.flags & kPrefSaveLayoutChanges) != 0; }},
        {"Save Theme Changes", [](auto& r, auto) { return !(r.flags & kPrefSaveThemeChanges); },
         [](auto& r, auto&) { r.flags |= kPrefSaveThemeChanges; },
         [](auto& r, auto) { return (r.flags & kPrefSaveThemeChanges) != 0; }},
        {"Save Interval", [](auto& r, auto) { return r.saveInterval == 0; },
         [](auto& r, auto&) { r.saveInterval = 3; }, [](auto& r, auto) { return r.saveInterval == 3; }},
        {"User Name", [](auto& r, auto) { return r.userName.empty(); },
         [](auto& r, auto&) { r.userName = u"Ada"; }, [](auto& r, auto) { return r.userName == u"Ada"; }},
        {"Cache Size", [](auto& r, auto) { return r.cacheSize == kDefaultCacheSize; },
         [](auto& r, auto&) { r.cacheSize = 70000; }, [](auto& r, auto) { return r.cacheSize == 70000; }},
        {"Value 10057", [](auto& r, auto) { return r.value10057 == 0; },
         [](auto& r, auto&) { r.value10057 = -5; }, [](auto& r, auto) { return r.value10057 == -5; }},
        {"Text Rendering", [](auto& r, auto) { return r.textRendering == 0; },
         [](auto& r, auto&) { r.textRendering = 2; }, [](auto& r, auto) { return r.textRendering == 2; }},
        {"Value 10066", [](auto& r, auto) { return r.value10066 == 1; },
         [](auto& r, auto&) { r.value10066 = 0; }, [](auto& r, auto) { return r.value10066 == 0; }},
        {"Value 10071", [](auto& r, auto) { return r.value10071 == 0; },
         [](auto& r, auto&) { r.value10071 = 9; }, [](auto& r, auto) { return r.value10071 == 9; }},
        {"Separate Value", [](auto&, uint16_t s) { return s == 10; }, [](auto&, uint16_t& s) { s = 25; },
         [](auto&, uint16_t s) { return s == 25; }},
    };
    return table;
}

class Preferences : public AppFixture {
protected:
    std::string StoreText() const { return FileBytes(Win::RegistryStore::Get().GetFilePath()); }
    // The line of the store that holds the value; empty when there is none.
    static std::string ValueLine(const std::string& text, const char* name) {
        const size_t at = text.find("value \"" + std::string(name) + "\"");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    }
    void Restart() {
        EndProgram();
        StartProgram();
    }
};

TEST_F(Preferences, EachHasItsDefaultAndAChangeIsKeptByTheNextRunAloneWritten) {
    for (const Preference& p : Table()) {
        SCOPED_TRACE(p.valueName);
        Win::RegistryStore::Get().SetFolder({}); // a fresh store for each preference
        const std::string folder = mConfig.GetPath() + "/" + p.valueName;
        MarkFirstStartDone(folder);
        Win::RegistryStore::Get().SetFolder(folder);
        StartProgram();
        EXPECT_TRUE(p.isDefault(CurrentAppPreferences(), CurrentSeparatePreference()));

        AppPreferences record = CurrentAppPreferences();
        uint16_t separate = CurrentSeparatePreference();
        p.change(record, separate);
        const std::string before = StoreText();
        ASSERT_TRUE(StoreAppPreferences(record, separate));
        const std::string text = StoreText();
        EXPECT_NE(ValueLine(text, p.valueName), ValueLine(before, p.valueName));
        for (const Preference& other : Table())
            if (&other != &p) {
                EXPECT_EQ(ValueLine(text, other.valueName), ValueLine(before, other.valueName))
                    << other.valueName << " was not changed";
            }

        Restart();
        EXPECT_TRUE(p.isChanged(CurrentAppPreferences(), CurrentSeparatePreference()));
        EndProgram();
    }
}

TEST_F(Preferences, ReadingConvertsAsStored) {
    struct Case {
        const char* what;
        const char16_t* name;
        std::variant<int32_t, const char16_t*> stored;
        std::function<bool(const AppPreferences&)> check;
    };
    const Case cases[] = {
        {"a non-zero number turns a flag on", u"Layout Mode On Open", u"7",
         [](auto& r) { return (r.flags & kPrefLayoutModeOnOpen) != 0; }},
        {"a word for yes turns it on", u"Layout Mode On Open", u"yes",
         [](auto& r) { return (r.flags & kPrefLayoutModeOnOpen) != 0; }},
        {"any other text turns it off", u"Drag Text", u"maybe",
         [](auto& r) { return !(r.flags & kPrefDragText); }},
        {"an empty text keeps the default", u"Drag Text", u"",
         [](auto& r) { return (r.flags & kPrefDragText) != 0; }},
        {"a small cache is raised to the least", u"Cache Size", int32_t(1000),
         [](auto& r) { return r.cacheSize == kLeastCacheSize; }},
        {"12 minutes are the 15-minute choice", u"Save Interval", int32_t(12),
         [](auto& r) { return r.saveInterval == 2; }},
        {"negative minutes are the shortest", u"Save Interval", int32_t(-4),
         [](auto& r) { return r.saveInterval == 1; }},
        {"two hours are the longest", u"Save Interval", int32_t(120),
         [](auto& r) { return r.saveInterval == 4; }},
        {"value 10067 starts every run at 0", u"Value 10067", int32_t(3),
         [](auto& r) { return r.value10067 == 0; }},
    };
    StartProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XGetAppRegistry().DeleteSection(kSection);
        if (std::holds_alternative<int32_t>(c.stored))
            ASSERT_TRUE(XGetAppRegistry().Write(kSection, c.name, std::get<int32_t>(c.stored)));
        else
            ASSERT_TRUE(
                XGetAppRegistry().Write(kSection, c.name, unistring(std::get<const char16_t*>(c.stored))));
        AppPreferences record;
        uint16_t separate = 0;
        LoadAppPreferences(kPrefsRecord, &record, &separate, nullptr);
        EXPECT_TRUE(c.check(record));
    }
    EXPECT_EQ(CacheFlushDelaySeconds(0), 0);
    EXPECT_EQ(CacheFlushDelaySeconds(3), 1800);
}

TEST_F(Preferences, PluginListRoundTripsAndAnythingElseIsTheDefault) {
    StartProgram();
    std::vector<PluginID> plugins;
    LoadAppPreferences(kPrefsPlugins, nullptr, nullptr, &plugins);
    EXPECT_EQ(plugins, DefaultPluginList());
    const std::vector<PluginID> mine = {0x41424344, 0x00FF7F01};
    ASSERT_TRUE(WritePluginList(mine));
    LoadAppPreferences(kPrefsPlugins, nullptr, nullptr, &plugins);
    EXPECT_EQ(plugins, mine);
    ASSERT_TRUE(XGetAppRegistry().Write(u"Plug-ins", u"Enabled", unistring(u"ABCD")));
    LoadAppPreferences(kPrefsPlugins, nullptr, nullptr, &plugins);
    EXPECT_EQ(plugins, DefaultPluginList());
}

// Values of the wrong type or beyond their range fall back to their defaults,
// one message says so for all of them, and the values beside them are read.
TEST_F(Preferences, AHostileStoreLoadsDefaultsForWhatItCannotReadAndSaysSoOnce) {
    StartProgram();
    XRegistry& registry = XGetAppRegistry();
    ASSERT_TRUE(registry.Write(kSection, u"Drag Text", int32_t(0)));          // a number where a text belongs
    ASSERT_TRUE(registry.Write(kSection, u"Cache Size", unistring(u"lots"))); // a text where a number belongs
    ASSERT_TRUE(registry.Write(kSection, u"Text Rendering", int32_t(70000))); // beyond its range
    ASSERT_TRUE(registry.Write(kSection, u"User Name", unistring(200000, u'x'))); // far beyond any name
    ASSERT_TRUE(registry.Write(kSection, u"Separate Value", int32_t(-1)));
    ASSERT_TRUE(registry.Write(kSection, u"Value 10071", int32_t(4))); // a good one among them
    EndProgram();

    testing::internal::CaptureStderr();
    StartProgram();
    const std::string said = testing::internal::GetCapturedStderr();
    const AppPreferences& record = CurrentAppPreferences();
    EXPECT_TRUE(record.flags & kPrefDragText);
    EXPECT_EQ(record.cacheSize, kDefaultCacheSize);
    EXPECT_EQ(record.textRendering, 0);
    EXPECT_TRUE(record.userName.empty());
    EXPECT_EQ(CurrentSeparatePreference(), kDefaultSeparateValue);
    EXPECT_EQ(record.value10071, 4);
    const std::string message = "could not be read";
    ASSERT_NE(said.find(message), std::string::npos) << said;
    EXPECT_EQ(said.find(message, said.find(message) + 1), std::string::npos) << said;
    for (const char* name : {"Drag Text", "Cache Size", "Text Rendering", "User Name", "Separate Value"})
        EXPECT_NE(said.find(name), std::string::npos) << name;
    EXPECT_EQ(said.find("Value 10071"), std::string::npos);
}

// A store file with lines the program never wrote (garbled by hand, cut
// short): those lines are left out and said on the log, the values beside them
// are kept, nothing is shown to the user, and the file as it was stays beside
// the store.
TEST_F(Preferences, AGarbledLineInTheStoreLosesThatLineAloneAndSaysSoOnTheLog) {
    PlaceSolution();
    StartProgram();
    AppPreferences record = CurrentAppPreferences();
    record.userName = u"Ada";
    record.flags |= kPrefWindowOperations;
    record.textRendering = 2;
    ASSERT_TRUE(StoreAppPreferences(record, CurrentSeparatePreference()));
    EndProgram();
    const std::string path = Win::RegistryStore::Get().GetFilePath();
    const std::string text = FileBytes(path);
    const size_t name = text.find("value \"User Name\"");
    ASSERT_NE(name, std::string::npos) << text;
    // Among the good lines, before the user name: a value cut short and a line of no known form.
    const std::string garbled =
        text.substr(0, name) + "value \"Drag Text\" sz \"0\n}}}{{{\n" + text.substr(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << garbled;
    Win::RegistryStore::Get().SetFolder(mConfig.GetPath()); // forget what was loaded

    testing::internal::CaptureStderr();
    StartProgram();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CurrentAppPreferences().userName, u"Ada");
    EXPECT_TRUE(CurrentAppPreferences().flags & kPrefWindowOperations);
    EXPECT_EQ(CurrentAppPreferences().textRendering, 2);
    EXPECT_TRUE(CurrentAppPreferences().flags & kPrefDragText) << "the cut-short value is not read";
    EXPECT_NE(said.find("text without its closing quote"), std::string::npos) << said;
    EXPECT_NE(said.find("neither a key nor a value"), std::string::npos) << said;
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty()) << "nothing is shown";
    EXPECT_EQ(FileBytes(path + ".damaged"), garbled);
    EXPECT_EQ(FileBytes(path).find("}}}{{{"), std::string::npos);
}

// The first start asks the user's name; OK stores what was typed and names the
// session with it, and no later start asks again. Cancel stores nothing, so
// the next start asks once more. Unanswered, the account's login name is
// taken. The question takes only an answer given for it: one meant for the
// windows after it stays in line for them.
TEST_F(Preferences, TheFirstStartAsksTheUserNameUntilItIsGiven) {
    using Testing::Answer;
    using Testing::ScriptedUser;
    const auto asked = [] {
        return std::count_if(ScriptedUser::GetTranscript().begin(), ScriptedUser::GetTranscript().end(),
                             [](const Testing::TranscriptEntry& e) { return e.shown.id == 8890; });
    };
    const auto named = [] { return COVProApp::GetApp()->GetSession()->GetSessionName(); };
    PlaceSolution();
    Win::RegistryStore::Get().SetFolder(mConfig.GetPath() + "/first");

    ScriptedUser::Queue(Answer::Button(IDCANCEL).For(8890));
    StartProgram();
    EXPECT_EQ(asked(), 1);
    EXPECT_TRUE(CurrentAppPreferences().userName.empty());
    EndProgram();

    ScriptedUser::Queue(Answer::Button(IDOK).SetItem(100, u"Ada Lovelace").For(8890));
    ScriptedUser::Queue(Answer::Button(IDCANCEL));
    StartProgram();
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(CurrentAppPreferences().userName, u"Ada Lovelace");
    EXPECT_EQ(named(), u"Ada Lovelace");
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 1u) << "the answer for the windows after it was taken";
    EndProgram();

    StartProgram();
    EXPECT_EQ(asked(), 2) << "asked again";
    EXPECT_EQ(CurrentAppPreferences().userName, u"Ada Lovelace");
    EXPECT_EQ(named(), u"Ada Lovelace");
    EndProgram();

    Win::RegistryStore::Get().SetFolder(mConfig.GetPath() + "/unanswered");
    ScriptedUser::Reset();
    StartProgram();
    std::array<WCHAR, 256> login{};
    DWORD size = DWORD(login.size());
    ASSERT_TRUE(GetUserNameW(login.data(), &size));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(CurrentAppPreferences().userName, unistring(login.data()));
}

// "Scale windows to the screen's resolution" confirmed on the General page:
// the open window's contents take the screen's dots per inch over 72 at once
// (the harness's screen has 96); turned off, they are back at 1.
TEST_F(Preferences, ScalingWindowsToTheScreenTakesEffectInTheOpenWindow) {
    PlaceSolution();
    StartProgram();
    auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetOperations().GetScreenScale(), 1.0);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(111, on ? 1 : 0));
        EXPECT_FALSE(RunPreferencesDialog(0, 0).IsError());
        EXPECT_DOUBLE_EQ(window->GetOperations().GetScreenScale(), on ? 96.0 / 72 : 1.0);
    }
}

// Plug-ins as loading would give them: the second refuses to be switched.
class TwoPlugIns : public PlugInList {
public:
    size_t Count() const override { return 2; }
    uint32_t GetID(size_t i) const override { return i == 0 ? 0x41414141 : 0x42424242; }
    unistring GetName(size_t i) const override { return i == 0 ? u"Alpha" : u"Beta"; }
    unistring GetDescription(size_t i) const override { return i == 0 ? u"First" : u"Second"; }
    int GetHiddenLevel(size_t) const override { return 0; }
    bool IsEnabled(size_t i) const override { return enabled[i]; }
    bool SetEnabled(size_t i, bool on) override {
        if (i == 1) return false;
        enabled[i] = on;
        return true;
    }
    bool HasApplicationPreferences(size_t) const override { return false; }
    void ShowApplicationPreferences(size_t) override {}
    bool enabled[2]{true, true};
};

// The Plug-ins page switches a plug-in at once; OK stores the list, Cancel
// puts the plug-ins back as they were. A plug-in that refuses is named.
TEST_F(Preferences, PlugInsSwitchAtOnceOkStoresThemAndCancelPutsThemBack) {
    StartProgram();
    TwoPlugIns plugIns;
    SetPlugInList(&plugIns);
    struct Case {
        int button;
        bool keptOff;
    };
    for (const Case c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
        SCOPED_TRACE(c.button);
        plugIns.enabled[0] = true;
        ASSERT_TRUE(WritePluginList({0x41414141, 0x42424242}));
        // Page 2 in front; picking Alpha twice clicks its check box; Beta's refuses.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(CPropertySheet::kPageTabBase + 2));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(CPropertySheet::kPageTabBase + 2).SetItem(100, 0));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(CPropertySheet::kPageTabBase + 2).SetItem(100, 0));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(CPropertySheet::kPageTabBase + 2).SetItem(100, 1));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(CPropertySheet::kPageTabBase + 2).SetItem(100, 1));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1)); // the refusal's alert
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button));
        RunPreferencesDialog(0, 0);
        EXPECT_EQ(plugIns.enabled[0], !c.keptOff);
        EXPECT_TRUE(plugIns.enabled[1]);
        std::vector<PluginID> stored;
        LoadAppPreferences(kPrefsPlugins, nullptr, nullptr, &stored);
        const std::vector<PluginID> expected =
            c.keptOff ? std::vector<PluginID>{0x42424242} : std::vector<PluginID>{0x41414141, 0x42424242};
        EXPECT_EQ(stored, expected);
        bool named = false;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            named = named || entry.shown.text.find(u"\"Beta\"") != unistring::npos;
        EXPECT_TRUE(named);
    }
    SetPlugInList(nullptr);
}

// Confirmed pages reach the record and the store; a page never shown changes nothing.
TEST_F(Preferences, TheSheetStoresWhatItsConfirmedPagesChanged) {
    StartProgram();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(CPropertySheet::kPageTabBase + 1)
                                     .SetItem(103, u"Grace")
                                     .SetItem(105, 0));
    // Memory: saving every 30 minutes (the third interval) and a cache of 256 KB.
    Testing::ScriptedUser::Queue(
        Testing::Answer::Button(IDOK).SetItem(101, 1).SetItem(100, 0).SetItem(102, 2).SetItem(104, u"256"));
    EXPECT_FALSE(RunPreferencesDialog(0, 0).IsError());
    const AppPreferences& record = CurrentAppPreferences();
    EXPECT_EQ(record.userName, u"Grace");
    EXPECT_FALSE(record.flags & kPrefDragText);
    EXPECT_EQ(record.saveInterval, 3);
    EXPECT_EQ(record.cacheSize, 256u * 1024);
    EXPECT_EQ(CurrentCacheFlushDelay(), 1800);
    EndProgram();
    StartProgram();
    EXPECT_EQ(CurrentAppPreferences().userName, u"Grace");
    EXPECT_EQ(CurrentAppPreferences().saveInterval, 3);

    // A name of more than 31 characters is refused with its alert and the
    // sheet stays for a shorter one.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(103, unistring(32, u'x')));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(103, unistring(31, u'y')));
    EXPECT_FALSE(RunPreferencesDialog(0, 0).IsError());
    EXPECT_EQ(CurrentAppPreferences().userName, unistring(31, u'y'));
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);

    // Cancel leaves the record as it was.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL).SetItem(103, u"Mallory"));
    EXPECT_EQ(RunPreferencesDialog(0, 0).GetError(), 1);
    EXPECT_EQ(CurrentAppPreferences().userName, unistring(31, u'y'));
}

} // namespace
