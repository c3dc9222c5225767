/*
 * Picks the interface language from a number kept in the user's registry, loads the matching
 * resource module and installs the toolkit's translated texts. The start runs in a fixed order:
 * registry root, stored number, language folder, module, menu check, hand-over to Platkit, toolkit
 * texts. The module handle set with SetResourceModuleHandle is shared state: each failed start
 * leaves it null, and the unloading at exit frees whatever it holds. The functions that read or
 * store the number later build the same key from the registry root, so they depend on that root
 * having been set first.
 */
#include "app/InterfaceLanguage.h"

#include "constants/RegistryKeys.h"

#include "app/COVProApp.h"
#include "basekit/Directory.h"
#include "basekit/ResourceModule.h"
#include "commands/MenuBar.h"
#include "platkit/XApp.h"
#include "platkit/XRegistry.h"
#include "platkit/XResource.h"
#include "ui/dialogs/AppUIState.h"
#include "win/WinHost.h"
#include "win/WinRegistry.h"
#include "xtp/XTPResourceManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// A literal, so NUL-terminated.
const char16_t* const kLanguageValue = RegistryKeys::kRegistryLanguageValue.data();
// The file name is the same for each language; the folder it is appended to decides which language
// is loaded.
constexpr const char16_t* kResourceModuleName = u"OVRsrc.DLL";
constexpr UINT kModuleRefusedTextId = 5004;
constexpr UINT kStopSystemModal = MB_ICONSTOP | MB_SYSTEMMODAL;

// One row ties a language number to the name of a translation file, without folder or extension.
// Several numbers may share a file: 18 and 1042 both lead to ToolkitPro.ResourceKo.
struct ToolkitTranslation {
    int language;
    const char16_t* name;
};
constexpr std::array<ToolkitTranslation, 14> kToolkitTranslations{{
    {4, u"ToolkitPro.ResourceZhCn"},
    {2052, u"ToolkitPro.ResourceZhCn"},
    {1028, u"ToolkitPro.ResourceZhTw"},
    {7, u"ToolkitPro.ResourceDe"},
    {10, u"ToolkitPro.ResourceEs"},
    {12, u"ToolkitPro.ResourceFr"},
    {16, u"ToolkitPro.ResourceIt"},
    {17, u"ToolkitPro.ResourceJa"},
    {18, u"ToolkitPro.ResourceKo"},
    {1042, u"ToolkitPro.ResourceKo"},
    {19, u"ToolkitPro.ResourceNl"},
    {22, u"ToolkitPro.ResourcePtBR"},
    {1046, u"ToolkitPro.ResourcePtBR"},
    {29, u"ToolkitPro.ResourceSv"},
}};

// -1 when the value is missing or unreadable: a language not stored yet.
int ReadStoredLanguage(const Quarn::unistring& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return -1;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG result =
        RegQueryValueExW(opened, kLanguageValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // Closed before the result is judged, so the key is released on success and failure alike.
    RegCloseKey(opened);
    // A value of another type or size counts as missing, so a text value under this name gives -1
    // and the language is chosen afresh. A stored 0xFFFFFFFF also reads as -1.
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return -1;
    return static_cast<int>(value);
}

bool StoreLanguage(const Quarn::unistring& key, int language) {
    HKEY opened = nullptr;
    // Opens the key, or creates it when the user has none yet, so the very first start can store
    // its language.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD value = static_cast<DWORD>(language);
    const LONG result = RegSetValueExW(opened, kLanguageValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                       sizeof(value));
    RegCloseKey(opened);
    return result == ERROR_SUCCESS;
}

// The root comes from the registry object, so SetRoot must have run before; otherwise reading and
// storing would use a different key from the one the start used.
Quarn::unistring PreferenceKey(XRegistry& registry) {
    return registry.GetRoot() + Quarn::unistring(RegistryKeys::kRegistryPreferencesKey);
}

// Without a usable module the program has none of its texts: what went wrong is
// said in its own words, on standard error for whoever started it and in an
// alert for whoever sees its window.
void ReportLanguageFailure(const std::string& problem) {
    std::fprintf(stderr, "orvel: the interface language cannot be loaded: %s\n", problem.c_str());
    const Quarn::unistring text = u"The program cannot start: its interface language cannot be loaded.\n\n" +
                                  Quarn::unistring::FromUTF8(problem);
    MessageBoxW(nullptr, text.c_str(), GetApplicationName(true).c_str(), kStopSystemModal);
}

} // namespace

bool LoadInterfaceLanguage(COVProApp& app) {
    XRegistry& registry = app.GetRegistry();
    registry.SetRoot(Quarn::unistring(RegistryKeys::kRegistryMakerKey), app.GetRegistryApplicationName(),
                     Quarn::unistring(RegistryKeys::kRegistryVersionKey));
    const Quarn::unistring preferenceKey = PreferenceKey(registry);

    int language = ReadStoredLanguage(preferenceKey);
    // Decided before the folder lookup is given the language, so whether to store depends only on
    // what the registry held.
    const bool mustStore = language == -1;
    const Quarn::UniversalPath folder = Quarn::Directory::GetLocalizedDirectory(language, true);
    // The result is not looked at: a language that cannot be stored does not stop the start, and
    // the next start simply finds none stored again.
    if (mustStore) StoreLanguage(preferenceKey, language);

    // Cleared before the first check that can fail, so the early returns below leave no handle for
    // UnloadResourceModule to free.
    SetResourceModuleHandle(nullptr);
    if (folder.IsEmpty() || !Quarn::Directory::Exists(folder)) {
        ReportLanguageFailure("there is no language folder beside the program in " +
                              Quarn::Directory::GetApplicationDirectory().GetPlatformFormat());
        return false;
    }

    const Quarn::UniversalPath moduleFile = folder.Append(kResourceModuleName);
    const Quarn::unistring modulePath = Quarn::unistring::FromUTF8(moduleFile.GetPlatformFormat());
    HMODULE module = LoadLibraryW(modulePath.c_str());
    if (!module) {
        // The loader only says that it failed; the module's reader says why.
        std::shared_ptr<const Quarn::ResourceModule> unused;
        std::string problem;
        // The second load is made only for its error text. When the reader succeeds where the
        // loader failed, or fails without a text, a general sentence naming the module is used, so
        // the report is not blank.
        if (!Quarn::ResourceModule::Load(moduleFile, unused, &problem).IsError() || problem.empty())
            problem = "the resource module " + moduleFile.GetPlatformFormat() + " cannot be loaded";
        ReportLanguageFailure(problem);
        return false;
    }
    SetResourceModuleHandle(module);

    // The menus are built from the module's templates long after start-up; one
    // that cannot be read stops the program here, saying which.
    std::string menuProblem;
    const std::shared_ptr<const Quarn::ResourceModule> resources = Win::GetResourceModule(module);
    // The check needs the module's reader; when GetResourceModule gives none, the check is skipped
    // and the start goes on.
    if (resources && !CheckMenuTemplates(*resources, menuProblem)) {
        ReportLanguageFailure("the resource module " + moduleFile.GetPlatformFormat() +
                              " cannot give the menus: " + menuProblem);
        FreeLibrary(module);
        // The handle is cleared along with the freeing, otherwise UnloadResourceModule would free
        // the same module a second time.
        SetResourceModuleHandle(nullptr);
        return false;
    }
    if (XApp::SetMLResourceInstance(module)) {
        LoadToolkitTranslation(language);
        return true;
    }

    std::fprintf(stderr, "orvel: the resource module %s was refused\n",
                 moduleFile.GetPlatformFormat().c_str());
    Quarn::unistring caption = GetApplicationName(false);
    if (caption.size() > 255) caption.resize(255);
    // The refusal text comes out of the refused module itself, so it is loaded before FreeLibrary.
    // The buffer starts zeroed and stays an empty string if the module lacks the text.
    std::array<char16_t, 256> text{};
    LoadStringW(module, kModuleRefusedTextId, text.data(), static_cast<int>(text.size()));
    MessageBoxW(nullptr, text.data(), caption.c_str(), kStopSystemModal);
    FreeLibrary(module);
    SetResourceModuleHandle(nullptr);
    return false;
}

// Only an exact number matches; there is no fallback to a related one. 1042 is found because it
// has a row of its own beside 18, and a number without a row gives an empty name.
Quarn::unistring ToolkitTranslationName(int language) {
    const auto entry =
        std::find_if(kToolkitTranslations.begin(), kToolkitTranslations.end(),
                     [language](const ToolkitTranslation& t) { return t.language == language; });
    return entry == kToolkitTranslations.end() ? Quarn::unistring() : Quarn::unistring(entry->name);
}

void LoadToolkitTranslation(int language) {
    const Quarn::unistring name = ToolkitTranslationName(language);
    if (name.empty()) {
        // The plain manager is installed even though there is nothing to translate, so a
        // translation set earlier does not stay in force.
        CXTPResourceManager::SetResourceManager(new CXTPResourceManager);
        return;
    }
    // One element more than the 260 passed on: the last stays zero, so the path is terminated even
    // when it was cut to fit.
    std::array<char16_t, 261> program{};
    GetModuleFileNameW(nullptr, program.data(), 260);
    Quarn::unistring path(program.data());
    // The folder of the program up to and including its last separator.
    const size_t separator = path.find_last_of(u'/');
    path = separator == Quarn::unistring::npos ? Quarn::unistring()
                                               : Quarn::unistring(path.substr(0, separator + 1));
    path += u"XTPTrans/" + name + u".xml";
    CXTPResourceManager::SetResourceManager(new CXTPResourceManagerXML(path));
}

Quarn::unistring GetApplicationName(bool useRegistryName) {
    if (useRegistryName) return XGetApp()->GetRegistryApplicationName();
    return XGetResString(329, 989, 2);
}

void CopyApplicationName(char16_t* buffer, size_t length, bool useRegistryName) {
    if (!buffer || length == 0) return;
    const Quarn::unistring name = GetApplicationName(useRegistryName);
    // One place is kept for the terminating zero: with length 10 and a name of 12 characters, 9
    // are copied and the zero goes to index 9.
    const size_t n = std::min(name.size(), length - 1);
    std::copy_n(name.begin(), n, buffer);
    buffer[n] = u'\0';
}

// Clearing the handle makes a second call harmless, as does calling it after a start that failed.
void UnloadResourceModule() {
    if (HMODULE module = GetResourceModuleHandle()) FreeLibrary(module);
    SetResourceModuleHandle(nullptr);
}

int GetStoredInterfaceLanguage() {
    COVProApp* app = COVProApp::GetApp();
    // Without an application object the answer is -1, which a caller cannot tell from a language
    // not stored yet.
    return app ? ReadStoredLanguage(PreferenceKey(app->GetRegistry())) : -1;
}

bool StoreInterfaceLanguage(int language) {
    COVProApp* app = COVProApp::GetApp();
    return app && StoreLanguage(PreferenceKey(app->GetRegistry()), language);
}
