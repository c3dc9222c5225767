#pragma once

#include "files/remote/RemoteHosts.h"
#include "ui/dialogs/COVDialog.h"

/// Edits one favourite host, a copy the caller reads back after OK: its
/// address (a port left out is the default one), the name shown for it, and
/// whether every file of the host is listed or only the names typed here.
class OVRemoteFavoriteDlg : public COVDialog {
public:
    static constexpr UINT kTemplate = 5044;
    enum : int {
        kAddressItem = 100,
        kNameItem = 101,
        kAllFilesRadio = 102,
        kTheseFilesRadio = 103,
        kFileNamesItem = 104,
        kFileNamesNote = 109
    };
    static constexpr int kTextLimit = 30000;

    explicit OVRemoteFavoriteDlg(const HostInfo& host);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    const HostInfo& GetHost() const { return mHost; }

    /// The file names as the list keeps them (each ended by a carriage
    /// return), from a text of one name a line; blank lines are dropped.
    static Quarn::unistring FileNamesOf(const Quarn::unistring& typed);

private:
    void UpdateItems();

    HostInfo mHost;
};
