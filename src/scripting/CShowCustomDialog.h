#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <array>

/// The dialog of Show Custom Dialog: a title, a message and up to three
/// buttons (100, 101, 102). A button without a label is hidden; when none has
/// one, button 100 keeps its own. Escape and Return press button 100, as the
/// first button is the one that also takes Return.
class CShowCustomDialogRuntimeBase : public COVDialog {
public:
    static constexpr UINT kTemplate = 6606;
    static constexpr int kMessageItem = 103;
    static constexpr int kFirstButton = 100;
    /// Labels are cut to this many characters as the user sees them.
    static constexpr size_t kMaxLabelLength = 255;

    CShowCustomDialogRuntimeBase(const Quarn::unistring& title, const Quarn::unistring& message,
                                 const std::array<Quarn::unistring, 3>& buttons);

    BOOL OnInitDialog() override;
    void OnOK() override { OnButton(kFirstButton); }
    void OnCancel() override { OnButton(kFirstButton); }

    /// Carriage returns and line feeds become blanks; long labels are cut.
    static Quarn::unistring CleanLabel(const Quarn::unistring& text);

protected:
    void OnButton(UINT id);

    Quarn::unistring mTitle;
    Quarn::unistring mMessage;
    std::array<Quarn::unistring, 3> mButtons;

    DECLARE_MESSAGE_MAP()
};
