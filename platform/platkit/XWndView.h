#pragma once

#include "basekit/unistring.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

class CDialog;
class CWnd;

/// Platkit's face of a dialog's items: texts, checks and focus by item number.
class XWndView {
public:
    explicit XWndView(CDialog& dialog) : mDialog(dialog) {}
    /// Lets go of the items its controls took over.
    virtual ~XWndView();

    /// Replaces ^1 to ^4 in the text of every item.
    void SetParamText(const std::array<Quarn::unistring, 4>& params);
    void SetCtlText(int id, const Quarn::unistring& text);
    Quarn::unistring GetCtlText(int id) const;
    void SetCtlCheck(int id, int check);
    int GetCtlCheck(int id) const;
    void SetCtlFocus(int id);
    void EnableCtl(int id, bool enable);
    void ShowCtl(int id, bool show);

    CDialog& GetDialog() const { return mDialog; }
    /// The control object that took over the item; none for a plain item.
    CWnd* GetCtl(int id) const;
    /// Hands the item's window to the control, which the view keeps from then
    /// on (a control the item had before is let go); none, and the control
    /// dropped, when the dialog has no such item.
    CWnd* AddCtlDynamic(int id, std::unique_ptr<CWnd> control);

private:
    CDialog& mDialog;
    std::vector<std::pair<int, std::unique_ptr<CWnd>>> mControls;
};
