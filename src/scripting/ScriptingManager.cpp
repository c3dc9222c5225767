#include "scripting/ScriptingManager.h"

#include <algorithm>

ScriptingManager& ScriptingManager::Instance() {
    static ScriptingManager manager;
    return manager;
}

void ScriptingManager::AddFile(const Quarn::OVFileUser& file) {
    if (!HoldsFile(file)) mFiles.push_back(&file);
}

bool ScriptingManager::HoldsFile(const Quarn::OVFileUser& file) const {
    return std::ranges::find(mFiles, &file) != mFiles.end();
}

Quarn::DBError ScriptingManager::ReleaseFile(const Quarn::OVFileUser& file) {
    std::erase(mFiles, &file);
    return {};
}
