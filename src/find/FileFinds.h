#pragma once

class RecentFindsManager;
class SavedFindsManager;

/// The recent and saved finds of one file. The program's file users keep them and
/// implement this; the finds menu stands below the file users and reaches a
/// window's finds through its file.
class FileFinds {
public:
    virtual RecentFindsManager& GetRecentFindsManager() = 0;
    virtual SavedFindsManager& GetSavedFindsManager() = 0;

protected:
    ~FileFinds() = default;
};
