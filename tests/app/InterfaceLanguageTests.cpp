/*
 * Checks how the program picks its language: which toolkit translation a language id names and
 * where that file is looked for, how the application name is cut to a buffer, and how menus come
 * from the module in the English folder beside the program. The first two tests call the language
 * functions directly and look at the toolkit's current resource manager, which stays set from one
 * call to the next. The failing starts build the application themselves and read the exit code,
 * standard error and the scripted user's transcript; the last test compiles a changed module
 * before it starts the program.
 */
#include "AppFixture.h"

#include "app/InterfaceLanguage.h"
#include "basekit/ResourceModule.h"
#include "commands/MenuBar.h"
#include "platkit/XMenu.h"
#include "win/WinHost.h"
#include "win/WinMenu.h"
#include "xtp/XTPResourceManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

TEST(InterfaceLanguage, ToolkitTranslationsByLanguage) {
    struct Case {
        int language;
        const char16_t* name;
    };
    // A Windows language id holds the primary language in its low ten bits: 1046 is 0x416, so its
    // primary part is 0x16, or 22, and both ids give the same name. Chinese needs the whole id,
    // since 2052 (0x804) and 1028 (0x404) share primary 4 but name different files; a bare 4 falls
    // to ZhCn. English and -1 give an empty name.
    const Case cases[] = {
        {4, u"ToolkitPro.ResourceZhCn"},
        {2052, u"ToolkitPro.ResourceZhCn"},
        {1028, u"ToolkitPro.ResourceZhTw"},
        {7, u"ToolkitPro.ResourceDe"},
        {22, u"ToolkitPro.ResourcePtBR"},
        {1046, u"ToolkitPro.ResourcePtBR"},
        {18, u"ToolkitPro.ResourceKo"},
        {1042, u"ToolkitPro.ResourceKo"},
        {29, u"ToolkitPro.ResourceSv"},
        {9, u""},
        {1033, u""},
        {-1, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolkitTranslationName(c.language), Quarn::unistring(c.name)) << c.language;
}

TEST(InterfaceLanguage, TranslationFilesLieBesideTheProgram) {
    struct Case {
        const char16_t* program;
        const char16_t* path;
    };
    const Case cases[] = {
        {u"/opt/orvel/orvel", u"/opt/orvel/XTPTrans/ToolkitPro.ResourceDe.xml"},
        {u"orvel", u"XTPTrans/ToolkitPro.ResourceDe.xml"}, // no folder: a relative path
    };
    // Language 7 gives the name ToolkitPro.ResourceDe, so only the folder taken from the module's
    // file name differs between the cases.
    for (const Case& c : cases) {
        Win::SetModuleFileName(c.program);
        LoadToolkitTranslation(7);
        auto* manager = dynamic_cast<CXTPResourceManagerXML*>(XTPResourceManager());
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetPath(), c.path);
    }
    // English needs no file: the toolkit's own texts.
    LoadToolkitTranslation(9);
    // The loop left an XML manager in place, so the null cast shows that loading English replaced
    // or removed it.
    EXPECT_EQ(dynamic_cast<CXTPResourceManagerXML*>(XTPResourceManager()), nullptr);
    Win::ResetWindowSystem();
}

TEST_F(AppFixture, CopyApplicationNameCutsToTheBuffer) {
    StartProgram();
    struct Case {
        size_t length;
        bool registryName;
        const char16_t* expected;
    };
    // The length counts the terminator: 1 leaves room for nothing else, 3 keeps "Or", and 6 cuts
    // "Orvel Pro" to its first five characters.
    const Case cases[] = {
        {1, false, u""},          {3, false, u"Or"},   {64, false, u"Orvel"},
        {64, true, u"Orvel Pro"}, {6, true, u"Orvel"},
    };
    for (const Case& c : cases) {
        char16_t buffer[64];
        // With no zero in the buffer beforehand, the expected text can match only if the call
        // writes its own terminator, even for the empty result.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        CopyApplicationName(buffer, c.length, c.registryName);
        EXPECT_EQ(Quarn::unistring(buffer), Quarn::unistring(c.expected)) << c.length;
    }
    // A length of zero leaves no room even for a terminator, so nothing may be written; a null
    // buffer must be tolerated whatever length comes with it.
    char16_t untouched[2] = {u'#', u'#'};
    CopyApplicationName(untouched, 0, false);
    CopyApplicationName(nullptr, 5, false);
    EXPECT_EQ(untouched[0], u'#');
}

TEST_F(AppFixture, ALanguageModuleThatCannotBeUsedIsExplainedAndTheStartFails) {
    struct Case {
        const char* what;
        std::function<void(const std::string& english)> make; // the language folder's contents
        const char* said;                                     // on standard error and in the alert
    };
    const Case cases[] = {
        {"no language folder", nullptr, "no language folder"},
        {"a folder in the module's place",
         [](const std::string& english) { std::filesystem::create_directory(english + "/OVRsrc.DLL"); },
         "is a folder"},
        {"a damaged module",
         [](const std::string& english) { std::ofstream(english + "/OVRsrc.DLL") << "OVRSRC\r\n damaged"; },
         "is damaged"},
        {"a module without the menus",
         [](const std::string& english) {
             // This module is well formed but holds a single string, so it gets past the damage
             // check and fails only when menu 128 is asked for.
             std::ofstream(english + "/OVRsrc.DLL", std::ios::binary) << Quarn::ResourceModule::Encode(
                 {{Quarn::ResourceModule::Kind::kString, Quarn::ResourceModule::kStringTable, 5004, {}, "Refused."}});
         },
         "cannot give the menus: the resource module has no menu 128"},
        {"a menu bar without the menus the program fills",
         [](const std::string& english) {
             using Quarn::MenuItemTemplate;
             // The bar's one submenu refers to menu 1, which is supplied below, so the missing
             // menu 8 is the first thing to be reported.
             const Quarn::MenuTemplate bar{"", false, {{MenuItemTemplate::Kind::kSubMenu, 1, "&File"}}};
             const Quarn::MenuTemplate file{"", false, {{MenuItemTemplate::Kind::kCommand, 57665, "E&xit"}}};
             std::ofstream(english + "/OVRsrc.DLL", std::ios::binary) << Quarn::ResourceModule::Encode(
                 {{Quarn::ResourceModule::Kind::kMenu, 0, 128, {}, bar.Encode()},
                  {Quarn::ResourceModule::Kind::kMenu, 0, 1, {}, file.Encode()}});
         },
         "cannot give the menus: the menu bar 128 has no menu 8, which the program fills"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::TemporaryFolder program;
        if (c.make) {
            const std::string english = program.Append("English");
            std::filesystem::create_directory(english);
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the program reads it.
            std::ofstream(english + "/lang.dat") << "winLangId:9\n";
            c.make(english);
        }
        // Transcript and exit code outlive a pass of the loop; without these resets, the previous
        // case's alert and exit code would count towards this one.
        Testing::ScriptedUser::Reset();
        mExitCode.reset();
        // No file is made at this path; it tells the program which folder to search for its
        // language.
        const std::string path = program.Append("orvel");
        const char* argv[] = {path.c_str(), nullptr};
        ::testing::internal::CaptureStderr();
        {
            // The inner scope destroys the application before the capture ends, so anything it
            // prints while closing is captured too.
            COVProApp app;
            AfxWinMain(1, const_cast<char**>(argv));
        }
        const std::string said = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(mExitCode, 1);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        ASSERT_EQ(transcript.size(), 1u);
        EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kAlert);
        EXPECT_NE(transcript[0].shown.text.find(Quarn::unistring::FromUTF8(c.said)), std::u16string::npos);
    }
}

// A translation changes what the menus say, and no code: the language's sources
// with two menu texts changed, compiled into the program's language folder,
// give the menu bar its words, while the shortcuts still come from the keys.
TEST_F(AppFixture, TheMenusTakeTheirTextsFromTheLanguagesResources) {
    const std::string english = ProgramFolder() + "/English";
    // Removing a link leaves its target alone, and removing a folder that still has contents
    // throws; the compiled module then goes into a fresh folder of this test's own.
    std::filesystem::remove(english);
    std::filesystem::create_directory(english);
    const std::filesystem::path sources = OV_RESOURCE_SOURCES;
    std::filesystem::copy_file(sources / "lang.dat", english + "/lang.dat");
    Testing::TemporaryFolder changed;
    std::string command = std::string(OV_RESCOMP_PATH) + " -o '" + english + "/OVRsrc.DLL'";
    int replaced = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sources)) {
        if (entry.path().extension() != ".txt") continue;
        // Binary mode keeps the line ends as they are, which the searched texts below depend on.
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        using Change = std::pair<std::string, std::string>;
        // The line ends on both sides make each pattern match a whole line, so "11 menu = &File"
        // would not be taken for menu 1.
        for (const auto& [from, to] : {Change{"\n1 menu = &File\n", "\n1 menu = &Fichier\n"},
                                       Change{"\n57601 = &Open...\n", "\n57601 = &Ouvrir...\n"}}) {
            const size_t at = text.find(from);
            if (at == std::string::npos) continue;
            text.replace(at, from.size(), to);
            ++replaced;
        }
        // Every text source is copied and compiled, changed or not, because the module needs all
        // the other resources as well.
        const std::string copy = changed.Append(entry.path().filename().string());
        std::ofstream(copy, std::ios::binary) << text;
        command += " '" + copy + "'";
    }
    // Guards against sources whose wording has moved on: an unmatched pattern would otherwise
    // leave the old text and only show up later as a wrong menu.
    ASSERT_EQ(replaced, 2);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    StartProgram();
    RefreshMenuBar(nullptr, 0);
    XMenuBar* bar = CWinGetMainMenuBar(false);
    ASSERT_NE(bar, nullptr);
    // Starts zeroed, so a failed lookup reads as an empty title and the comparison fails.
    WCHAR title[64]{};
    GetMenuStringW(bar->GetHMENU(), 0, title, 64, MF_BYPOSITION);
    EXPECT_EQ(Quarn::unistring(title), u"&Fichier");
    // Looks the menu up by its id, the 1 of "1 menu", whereas the title above was read by its
    // position in the bar.
    XMenu* file = bar->FindMenu(1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetCommandText(57601), u"&Ouvrir...");
    EXPECT_EQ(file->GetCommandText(57607), u"&Print...\tCtrl+P");
}
