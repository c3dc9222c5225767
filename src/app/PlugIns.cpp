/*
 * Finds plug-in libraries, loads them, and switches each on or off by the stored list of enabled
 * identifiers. LoadPlugIns puts its own list behind GetPlugInList, reads the stored identifiers
 * once, hands plug-ins their two callbacks and then goes through the folders in order. Later
 * switching runs through SetPlugInEnabled, which changes the loaded plug-in and rewrites the
 * stored list together. DBPlugIn holds the loaded plug-ins; nothing here keeps a second copy.
 */
#include "app/PlugIns.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "app/PlugInList.h"
#include "app/Preferences.h"
#include "basekit/ApplicationInfo.h"
#include "basekit/Directory.h"
#include "basekit/OpenSSL.h"
#include "dbcore/DBData.h"
#include "dbcore/DBPlugIn.h"
#include "dbcore/DBResource.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr Quarn::QuadChar kWithdrawnPlugIn{"OVAU"};
constexpr int32_t kMissingArgument = 5;
constexpr int32_t kNotFound = 100;

Quarn::unistring PlugInFolderName() {
    return Quarn::DBResource::GetResourceString(329, 480);
}

bool IsEnabledByList(uint32_t id, const std::vector<uint32_t>& enabled) {
    // The stored list names the plug-ins the user left on; until one is
    // stored the user has turned nothing off.
    return std::find(enabled.begin(), enabled.end(), id) != enabled.end() || !IsPluginListStored();
}

// With no usable list stored this gives the two built-in identifiers, not an empty list, so
// callers ask IsPluginListStored to tell the two cases apart.
std::vector<uint32_t> StoredEnabledList() {
    std::vector<uint32_t> enabled;
    LoadAppPreferences(kPrefsPlugins, nullptr, nullptr, &enabled);
    return enabled;
}

// The open file of that name (with or without its extension, in any case).
Quarn::OVFileUser* FindPlugInFile(const Quarn::unistring& name) {
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    if (!session) return nullptr;
    const Quarn::unistring wanted = Quarn::FoldCase(name);
    // Works on a copy of the session's list. The first file that matches wins, and the plain
    // pointer returned carries no reference for the caller.
    for (const auto& file : session->GetFileUserList().AtomicCopy()) {
        const Quarn::UniversalPath& path = file->GetPath();
        if (Quarn::FoldCase(path.GetName()) == wanted || Quarn::FoldCase(path.GetBaseName()) == wanted)
            return static_cast<Quarn::OVFileUser*>(file.get());
    }
    return nullptr;
}

int32_t PluginEvaluate(const Quarn::unistring& formula, Quarn::DBData& result) {
    COVProApp* app = COVProApp::GetApp();
    OVAppSession* session = app ? app->GetSession() : nullptr;
    Quarn::ScriptRuntimeBase* runtime = session ? session->GetScriptRuntime() : nullptr;
    // Without a front window there is no context to evaluate in, so this gives 100 just as a
    // missing session or runtime does.
    if (!runtime || !session->GetWindowByIndex(0)) return kNotFound;
    return runtime->EvaluateInContext(formula, result).GetError();
}

} // namespace

std::vector<Quarn::UniversalPath> GetPlugInFolders() {
    const Quarn::unistring name = PlugInFolderName();
    std::vector<Quarn::UniversalPath> folders;
    folders.push_back(Quarn::Directory::GetApplicationDirectory().Append(name));
    const Quarn::ApplicationInfo& info = Quarn::ApplicationInfo::GetInstance();
    const Quarn::UniversalPath shared =
        Quarn::OpenSSL::GetDefaultPemDirectory(info.GetVersionText(), info.GetApplicationType());
    std::error_code failed;
    // Tests the shared directory itself, not its plug-in subfolder. The other two folders are
    // added untested, since LoadPlugInsFromFolder passes over a folder that does not exist.
    if (!shared.IsEmpty() && std::filesystem::is_directory(shared.GetPlatformFormat(), failed))
        folders.push_back(shared.Append(name));
    folders.push_back(Quarn::Directory::GetDirectory(Quarn::Directory::kUserData).Append(u"Orvel").Append(name));
    return folders;
}

void LoadPlugInsFromFolder(const Quarn::UniversalPath& folder, const std::vector<uint32_t>& enabled) {
    std::error_code failed;
    const std::filesystem::path where(folder.GetPlatformFormat());
    if (where.empty() || !std::filesystem::is_directory(where, failed)) return;
    std::vector<std::filesystem::path> files;
    // Errors land in failed instead of being thrown. A listing that breaks off ends the loop, and
    // the files found up to then are still loaded.
    for (std::filesystem::directory_iterator it(where, failed), end; !failed && it != end; it.increment(failed)) {
        // Only a library lying in the folder itself: a link may lead anywhere.
        if (it->symlink_status(failed).type() == std::filesystem::file_type::regular) files.push_back(it->path());
    }
    // A directory is listed in no particular order; sorting makes the loading order the same on
    // every run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const Quarn::UniversalPath path = Quarn::UniversalPath::FromPlatform(file.string());
        Quarn::DBPlugIn* plugIn = Quarn::DBPlugIn::AddPlugIn(path, 0);
        // A file that yields no plug-in is skipped and the rest still load.
        if (!plugIn) continue;
        // The identifier is known only once the library has been added, so the withdrawn plug-in
        // is added first and taken out again here.
        if (plugIn->GetID().GetValue() == kWithdrawnPlugIn.GetValue()) {
            Quarn::DBPlugIn::RemovePlugIn(path);
            continue;
        }
        plugIn->SetStatus(IsEnabledByList(plugIn->GetID().GetValue(), enabled) ? Quarn::DBPlugIn::kEnabled
                                                                               : Quarn::DBPlugIn::kDisabled);
    }
}

namespace {

/// The loaded plug-ins as the Preferences sheet lists and switches them.
class LoadedPlugInList final : public PlugInList {
public:
    size_t Count() const override { return Quarn::DBPlugIn::GetPlugIns().size(); }
    uint32_t GetID(size_t index) const override { return At(index) ? At(index)->GetID().GetValue() : 0; }
    Quarn::unistring GetName(size_t index) const override { return At(index) ? At(index)->GetName() : Quarn::unistring(); }
    Quarn::unistring GetDescription(size_t) const override { return {}; }
    int GetHiddenLevel(size_t) const override { return 0; }
    bool IsEnabled(size_t index) const override {
        return At(index) && At(index)->GetStatus() == Quarn::DBPlugIn::kEnabled;
    }
    bool SetEnabled(size_t index, bool enabled) override {
        // Goes through SetPlugInEnabled so that a switch made in the sheet also reaches the stored
        // list.
        return At(index) && SetPlugInEnabled(At(index)->GetID().GetValue(), enabled);
    }
    bool HasApplicationPreferences(size_t) const override { return false; }
    void ShowApplicationPreferences(size_t) override {}

private:
    // Fetches the plug-ins anew on each call, so an index that has gone out of range gives null,
    // which the members above turn into 0, an empty name or false.
    static Quarn::DBPlugIn* At(size_t index) {
        const std::vector<Quarn::DBPlugIn*> plugIns = Quarn::DBPlugIn::GetPlugIns();
        return index < plugIns.size() ? plugIns[index] : nullptr;
    }
};

} // namespace

void LoadPlugIns() {
    // Static because SetPlugInList keeps only the pointer: the list has to outlive this call.
    static LoadedPlugInList sList;
    SetPlugInList(&sList);
    const std::vector<uint32_t> enabled = StoredEnabledList();
    // Set before the first library is loaded, so the callbacks are in place by the time AddPlugIn
    // runs.
    Quarn::DBPlugIn::SetCallbacks(PluginStartScript, PluginEvaluate);
    for (const Quarn::UniversalPath& folder : GetPlugInFolders())
        LoadPlugInsFromFolder(folder, enabled);
}

std::vector<PlugInListEntry> GetLoadedPlugIns() {
    std::vector<PlugInListEntry> list;
    for (const Quarn::DBPlugIn* plugIn : Quarn::DBPlugIn::GetPlugIns())
        list.push_back({plugIn->GetID().GetValue(), plugIn->GetName(), plugIn->GetPath(),
                        plugIn->GetStatus() == Quarn::DBPlugIn::kEnabled});
    return list;
}

bool SetPlugInEnabled(uint32_t id, bool enabled) {
    Quarn::DBPlugIn* plugIn = Quarn::DBPlugIn::Find(Quarn::QuadChar::FromValue(id));
    if (!plugIn) return false;
    plugIn->SetStatus(enabled ? Quarn::DBPlugIn::kEnabled : Quarn::DBPlugIn::kDisabled);
    // The stored list names every plug-in that is on.
    std::vector<uint32_t> list = StoredEnabledList();
    // While no list is stored, every loaded plug-in counts as on. The first change therefore has
    // to name them all, or the others would start disabled next time: with A, B and C loaded and B
    // switched off, A and C are written beside the built-in identifiers.
    if (!IsPluginListStored())
        for (const Quarn::DBPlugIn* loaded : Quarn::DBPlugIn::GetPlugIns())
            if (std::find(list.begin(), list.end(), loaded->GetID().GetValue()) == list.end())
                list.push_back(loaded->GetID().GetValue());
    // Removing before adding keeps the identifier in the list at most once. Identifiers of
    // plug-ins that are not loaded now stay in it.
    std::erase(list, id);
    if (enabled) list.push_back(id);
    return WritePluginList(list);
}

int32_t PluginStartScript(const Quarn::unistring& fileName, const Quarn::unistring& scriptName, int32_t,
                          const Quarn::DBData* parameter) {
    if (fileName.empty()) return kMissingArgument;
    Quarn::OVFileUser* file = FindPlugInFile(fileName);
    if (!file) return kNotFound;
    Quarn::OVWindowModel* window = file->GetDefaultWindow();
    if (!window) return kNotFound;
    // Checked after the file and its window, so an empty script name with a file that is not open
    // gives 100, not 5.
    if (scriptName.empty()) return kMissingArgument;
    Quarn::KTSerialKey<9> scriptKey;
    if (!file->GetScriptCatalog().GetKeyByName(scriptName, scriptKey))
        return Quarn::ScriptRuntimeBase::kScriptMissing;
    COVProApp* app = COVProApp::GetApp();
    Quarn::ScriptRuntimeBase* runtime = app && app->GetSession() ? app->GetSession()->GetScriptRuntime() : nullptr;
    if (!runtime) return kNotFound;
    // A null parameter becomes an empty DBData, so CallScript gets a value either way.
    const Quarn::DBData copy = parameter ? *parameter : Quarn::DBData();
    return runtime->CallScript(window, *file, scriptKey, copy).GetError();
}
