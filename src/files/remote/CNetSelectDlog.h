#pragma once

#include "basekit/UniversalPath.h"
#include "files/remote/RemoteHosts.h"
#include "ui/dialogs/COVDialog.h"

#include <memory>
#include <vector>

/// Open Remote: the hosts of one source (favourites, the local network, a
/// directory) on the left, the selected host's hosted files on the right,
/// listed by a worker thread per host, and the network path to open. A path
/// typed for a host not in the list lists that host's files as well.
class CNetSelectDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5034;
    enum : int {
        kViewItem = 100,
        kDirectorySettings = 101,
        kHostList = 102,
        kFileList = 103,
        kFilterItem = 106,
        kAddHostToFavorites = 107,
        kAddFileToFavorites = 108,
        kNewFavorite = 109,
        kEditFavorite = 110,
        kRemoveFavorite = 111,
        kDirectoryText = 112,
        kViewLabel = 113,
        kPathItem = 114,
        kPathLabel = 118
    };
    enum : int32_t { kFavoritesView = 0, kLocalView = 1, kDirectoryView = 2, kLastUsedView = 3 };
    static constexpr UINT_PTR kPollTimer = 200;
    static constexpr UINT kPollMs = 15;
    static constexpr int kPathLimit = 30000;
    static constexpr int32_t kNotHostedError = 826;

    explicit CNetSelectDlog(int32_t initialView = kLastUsedView, int preselectedHost = -1);
    ~CNetSelectDlog() override;

    int DoModal() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// Its buttons but Open and Cancel edit the lists and leave it up.
    bool StaysOpenAcrossPresses() const override { return true; }
    const Quarn::UniversalPath& GetChosenPath() const { return mChosenPath; }
    /// The view the dialog shows: the remembered one for kLastUsedView
    /// ("LastViewType": 1 and 2 stay, anything else is 0).
    static int32_t ResolveView(int32_t initialView);
    /// Names of the files whose base name holds the filter, in any case.
    static std::vector<Quarn::UniversalPath> FilterPaths(const std::vector<Quarn::UniversalPath>& paths,
                                                          const Quarn::unistring& filter);
    /// The names a host's file-name text holds; a text starting with a
    /// carriage return is a message, given back as `message`.
    static std::vector<Quarn::unistring> SplitFileNames(const Quarn::unistring& text, Quarn::unistring& message);
    size_t GetWorkerCount() const { return mWorkers.size(); }

protected:
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    struct WorkerEntry {
        std::shared_ptr<GetHostFilesThread> worker;
        bool fresh{true};
        /// The result was taken: the logon it was listed with is the session's now.
        bool taken{false};
    };

    void FillHostList();
    void UpdateControls();
    void OnViewChanged();
    void OnHostSelected();
    void OnPathChanged();
    void ApplyFileFilter();
    void OnAddHostToFavorites();
    void OnRemoveFavoriteHost();
    void OnNewFavoriteHost();
    void OnEditFavoriteHost();
    void OnDirectorySettings();
    /// The host whose files are shown: the selected row's, else the host of a typed path.
    bool GetShownHost(HostInfo& host) const;
    WorkerEntry* FindWorker(const HostInfo& host);
    void RefreshShownHost(bool force, bool restart);
    void ShowHostFiles(const HostInfo& host);
    void ServeLogonRequests();
    void StartPolling();
    void StopPolling();

    int32_t mInitialView;
    int mPreselectedHost;
    int32_t mViewType{kFavoritesView};
    std::vector<HostInfo> mHosts;
    HostInfo mTypedHost;
    bool mHasTypedHost{false};
    Quarn::UniversalPath mChosenPath;
    std::vector<Quarn::UniversalPath> mHostPaths;
    std::vector<Quarn::UniversalPath> mShownPaths;
    std::vector<WorkerEntry> mWorkers;
    bool mPolling{false};
    bool mSettingPath{false};
};

/// Asks for a hosted file with the Open Remote dialog: true with the path when one was chosen.
bool ChooseRemoteFile(Quarn::UniversalPath& path);
