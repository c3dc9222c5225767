#pragma once

#include "basekit/unistring.h"
#include "ui/dialogs/COVDialog.h"

#include <array>
#include <functional>
#include <optional>

/// An input field of Show Custom Dialog as it is shown: whether the step
/// names a field for it, its label, the field's value as text, and whether
/// what is typed is hidden as a password.
struct CustomDialogInput {
    bool specified{false};
    Quarn::unistring label;
    Quarn::unistring value;
    bool password{false};
};

/// The texts of the input fields the user changed (none for the others, so
/// that a value shown cut keeps all its text). True when they were stored and
/// the dialog may end; false keeps it open for the user to correct them.
using CustomDialogCommit = std::function<bool(const std::array<std::optional<Quarn::unistring>, 3>& changed)>;
/// What a button that does not commit does with the record before the dialog ends.
using CustomDialogDiscard = std::function<void()>;

/// The dialog of Show Custom Dialog: a title, a message and up to three
/// buttons (100, 101, 102). A button without a label is hidden; when none has
/// one, button 100 keeps its own. Escape and Return press button 100, as the
/// first button is the one that also takes Return; each button commits what
/// was typed into the input fields, or drops it, as the step chooses.
class CShowCustomDialogRuntimeBase : public COVDialog {
public:
    static constexpr UINT kTemplate = 6606;
    static constexpr int kMessageItem = 103;
    static constexpr int kFirstButton = 100;
    /// The labels of the input fields (104 to 106) and their edit controls:
    /// plain and password, a pair for each field (107/108, 109/110, 111/112).
    static constexpr int kFirstLabelItem = 104;
    static constexpr int kFirstEditItem = 107;
    /// Labels are cut to this many characters as the user sees them.
    static constexpr size_t kMaxLabelLength = 255;
    /// A field's value is shown cut to this many characters.
    static constexpr size_t kMaxValueLength = 30000;

    CShowCustomDialogRuntimeBase(const Quarn::unistring& title, const Quarn::unistring& message,
                                 const std::array<Quarn::unistring, 3>& buttons);

    /// Which buttons commit (the others drop what was typed), and what each
    /// choice does; without them every button only ends the dialog.
    void SetButtonChoices(const std::array<bool, 3>& commits, CustomDialogCommit commit, CustomDialogDiscard discard);

    BOOL OnInitDialog() override;
    void OnOK() override { OnButton(kFirstButton); }
    void OnCancel() override { OnButton(kFirstButton); }

    /// Carriage returns and line feeds become blanks; long labels are cut.
    static Quarn::unistring CleanLabel(const Quarn::unistring& text);
    /// The edit control that shows input field `index` (from 0).
    static int EditItem(size_t index, bool password) { return kFirstEditItem + int(index) * 2 + (password ? 1 : 0); }

protected:
    CShowCustomDialogRuntimeBase(UINT templateId, size_t inputCount, const Quarn::unistring& title,
                                 const Quarn::unistring& message, const std::array<Quarn::unistring, 3>& buttons,
                                 const std::array<CustomDialogInput, 3>& inputs);
    void OnButton(UINT id);
    void FillInputs();

    Quarn::unistring mTitle;
    Quarn::unistring mMessage;
    std::array<Quarn::unistring, 3> mButtons;
    size_t mInputCount{0};
    std::array<CustomDialogInput, 3> mInputs;
    /// The text each input field showed at first.
    std::array<Quarn::unistring, 3> mShown;
    std::array<bool, 3> mCommits{};
    CustomDialogCommit mCommit;
    CustomDialogDiscard mDiscard;

    DECLARE_MESSAGE_MAP()
};

/// With input field 1 (template 6607).
class CShowCustomDialogRuntimeOne : public CShowCustomDialogRuntimeBase {
public:
    static constexpr UINT kTemplate = 6607;
    CShowCustomDialogRuntimeOne(const Quarn::unistring& title, const Quarn::unistring& message,
                                const std::array<Quarn::unistring, 3>& buttons,
                                const std::array<CustomDialogInput, 3>& inputs)
        : CShowCustomDialogRuntimeOne(kTemplate, 1, title, message, buttons, inputs) {}

protected:
    using CShowCustomDialogRuntimeBase::CShowCustomDialogRuntimeBase;
};

/// With input fields 1 and 2 (template 6608).
class CShowCustomDialogRuntimeTwo : public CShowCustomDialogRuntimeOne {
public:
    static constexpr UINT kTemplate = 6608;
    CShowCustomDialogRuntimeTwo(const Quarn::unistring& title, const Quarn::unistring& message,
                                const std::array<Quarn::unistring, 3>& buttons,
                                const std::array<CustomDialogInput, 3>& inputs)
        : CShowCustomDialogRuntimeTwo(kTemplate, 2, title, message, buttons, inputs) {}

protected:
    using CShowCustomDialogRuntimeOne::CShowCustomDialogRuntimeOne;
};

/// With input fields 1, 2 and 3 (template 6609).
class CShowCustomDialogRuntimeThree : public CShowCustomDialogRuntimeTwo {
public:
    static constexpr UINT kTemplate = 6609;
    CShowCustomDialogRuntimeThree(const Quarn::unistring& title, const Quarn::unistring& message,
                                  const std::array<Quarn::unistring, 3>& buttons,
                                  const std::array<CustomDialogInput, 3>& inputs)
        : CShowCustomDialogRuntimeThree(kTemplate, 3, title, message, buttons, inputs) {}

protected:
    using CShowCustomDialogRuntimeTwo::CShowCustomDialogRuntimeTwo;
};
