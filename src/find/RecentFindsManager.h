#pragma once

/// The recent finds of one file; the finds code fills it when the file's finds load.
class RecentFindsManager {
public:
    RecentFindsManager() = default;
    RecentFindsManager(const RecentFindsManager&) = delete;
    RecentFindsManager& operator=(const RecentFindsManager&) = delete;
};
