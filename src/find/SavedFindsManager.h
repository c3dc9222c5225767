#pragma once

/// The saved finds of one file; the finds code fills it when the file's finds load.
class SavedFindsManager {
public:
    SavedFindsManager() = default;
    SavedFindsManager(const SavedFindsManager&) = delete;
    SavedFindsManager& operator=(const SavedFindsManager&) = delete;
};
