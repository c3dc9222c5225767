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

bool ChooseFileToOpen(Quarn::UniversalPath& path, Quarn::QuadChar&, bool& flag, int dialogKind, int textId,
                      const Quarn::unistring& name, int) {
    flag = false;
    // The chooser's prompt: text (329, textId) about the file of that name.
    const Quarn::unistring prompt =
        textId ? Quarn::Unicode::ParamText(Quarn::DBResource::GetResourceString(329, textId), name)
               : Quarn::unistring();
    return AskForPath(dialogKind, name, path, prompt);
}

bool ChooseFilesToOpen(std::vector<Quarn::UniversalPath>& paths, Quarn::QuadChar&, bool& flag, int flags,
                       const Quarn::unistring& title, int, int) {
    flag = false;
    Quarn::UniversalPath chosen;
    if (!AskForPath(flags, title, chosen)) return false;
    paths.assign(1, chosen);
    return true;
}
