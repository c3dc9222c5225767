#pragma once

#include "basekit/unistring.h"

#include <array>

class CDialog;

/// Platkit's face of a dialog's items: texts, checks and focus by item number.
class XWndView {
public:
    explicit XWndView(CDialog& dialog) : mDialog(dialog) {}
    virtual ~XWndView() = default;

    /// Replaces ^1 to ^4 in the text of every item.
    void SetParamText(const std::array<Quarn::unistring, 4>& params);
    void SetCtlText(int id, const Quarn::unistring& text);
    Quarn::unistring GetCtlText(int id) const;
    void SetCtlCheck(int id, int check);
    int GetCtlCheck(int id) const;
    void SetCtlFocus(int id);
    void EnableCtl(int id, bool enable);
    void ShowCtl(int id, bool show);

private:
    CDialog& mDialog;
};
