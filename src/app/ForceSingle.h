#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <string>
#include <vector>

class OVAppFileUser;

/// Turning sharing off while other clients use the hosted file: lists them,
/// asks them to close it (a close request from the host's own connection),
/// and closes itself when the last one has gone.
class CForceSingleDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 1531;
    static constexpr UINT_PTR kWatchTimer = 125;
    static constexpr UINT kWatchMs = 500;
    enum : int { kAskToCloseButton = 100, kTextItem = 101, kGuestList = 102 };

    explicit CForceSingleDlog(OVAppFileUser& fileUser);
    /// 1 when the file has no guests (any more), 0 while some are still connected.
    int DoModal() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    /// The guests of the file now: the session names of its other clients.
    static std::vector<std::string> Guests(OVAppFileUser& fileUser);

protected:
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();

    OVAppFileUser& mFileUser;
    size_t mShownCount{0};
    Quarn::unistring mTemplateText;
};
