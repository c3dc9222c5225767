#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

/// The address of the Open URL step, to check or change before it opens, or
/// the address Insert from URL reads from, to write. Insert from URL cannot be
/// confirmed without an address; Open URL can (and then opens nothing).
class COpenURLDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5505;
    static constexpr int kAddressItem = 102;
    static constexpr int kTextLimit = 30000;
    enum Mode : int { kInsertFromURL = 0, kOpenURL = 1 };

    COpenURLDlog(Quarn::unistring& address, Mode mode);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void EnableOK();

    Quarn::unistring& mAddress;
    Mode mMode;
};
