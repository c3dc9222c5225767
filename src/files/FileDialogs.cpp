#include "files/FileDialogs.h"

#include "basekit/Unicode.h"
#include "dbcore/DBResource.h"
#include "testing/ScriptedUser.h"

int sSaveACopyKindIndex = 0;

// No file dialog of the program's own exists yet.
bool IsFileDialogOpen() {
    return false;
}

namespace {

// The chooser of a headless run is the scripted user: a path answer with OK
// chooses it; anything else cancels, which is also the default.
bool AskForPath(int dialogKind, const Quarn::unistring& title, Quarn::UniversalPath& chosen,
                const Quarn::unistring& prompt = {}) {
    const Testing::Answer answer = Testing::ScriptedUser::Take(
        {Testing::ShownKind::kOpenFile, dialogKind, title, prompt}, Testing::Answer::Button(2));
    if (answer.button != 1 || answer.path.empty()) return false;
    chosen = Quarn::UniversalPath::FromPlatform(answer.path);
    return true;
}

} // namespace

bool ChooseFilesToOpen(std::vector<Quarn::UniversalPath>& paths, Quarn::QuadChar&, bool& isNewFile,
                       uint32_t flags, int promptId, const Quarn::unistring& promptParam, bool, bool*, bool) {
    isNewFile = false;
    paths.clear();
    // The chooser's prompt: text (329, promptId) about the named file.
    const Quarn::unistring prompt =
        promptId ? Quarn::Unicode::ParamText(Quarn::DBResource::GetResourceString(329, promptId), promptParam)
                 : Quarn::unistring();
    Quarn::UniversalPath chosen;
    if (!AskForPath(static_cast<int>(flags), promptParam, chosen, prompt)) return false;
    paths.assign(1, chosen);
    return true;
}

bool ChooseFileToOpen(Quarn::UniversalPath& path, Quarn::QuadChar& fileType, bool& isNewFile, uint32_t flags,
                      int promptId, const Quarn::unistring& promptParam, bool* optionTarget) {
    std::vector<Quarn::UniversalPath> paths{path};
    if (!ChooseFilesToOpen(paths, fileType, isNewFile, flags, promptId, promptParam, false, optionTarget, true) ||
        paths.empty())
        return false;
    path = paths.front();
    return true;
}
