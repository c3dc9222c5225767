#pragma once

// Named styles in layout mode: the selected objects, the selected part or,
// with nothing selected, the layout's background take a named style of
// the layout's theme or their kind's default, keep or drop their own values
// over it, and a style is made, redefined, renamed or deleted from the
// selection. The styles live in the layout's copy of its theme (ThemeDef,
// stored beside the layout); Save Style Changes to Theme takes them into the
// theme itself.

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <functional>

class OVDocWindow;
class XMenu;
namespace Quarn {
class ThemeDef;
}

/// The named style the selection uses and the kind it styles: the selected
/// part's; with nothing selected, the layout background's; else that of the
/// selected objects when they all use one (groups, tab controls and slide
/// panels left out) and are of one kind; found is false otherwise.
struct SelectionStyle {
    bool found{false};
    Quarn::unistring name;
    int32_t type{0};
};
SelectionStyle StyleOfSelection(OVDocWindow& window);

/// Why a name cannot be given to a style: 0 when it can; else the alert
/// already shown (an empty or too long name, or one in use for the kind).
enum class StyleNameFault { kNone, kEmpty, kTooLong, kInUse };
/// Checks the name for a new style of the single selected object's kind (or,
/// with `renaming`, for the selection's style) against the layout's styles
/// and its theme's.
StyleNameFault CheckStyleNameForSelection(OVDocWindow& window, const Quarn::unistring& name, bool renaming);
/// Tells the user why the name was refused.
void ReportStyleNameFault(StyleNameFault fault, const Quarn::unistring& name);

/// The operations behind the style commands; each reports whether it changed
/// the layout (false, or the result 1, when it did nothing).
bool ApplyDefaultStyleToSelection(OVDocWindow& window);
bool ApplyNamedStyleToSelection(OVDocWindow& window, const Quarn::unistring& name);
bool RevertSelectionLocalStyles(OVDocWindow& window);
Quarn::DBError CreateStyleFromSelection(OVDocWindow& window, const Quarn::unistring& name);
Quarn::DBError RedefineSelectionStyle(OVDocWindow& window);
Quarn::DBError RenameSelectionStyle(OVDocWindow& window, const Quarn::unistring& name);
Quarn::DBError DeleteSelectionStyle(OVDocWindow& window);

/// New Style... (51412) and Rename Style... (51413): the name asked for first;
/// a cancel or a refused name leaves the layout as it was.
Quarn::DBError RunNewStyleCommand(OVDocWindow& window);
Quarn::DBError RunRenameStyleWithName(OVDocWindow& window);

/// The Format menu's Styles submenu: its own commands are its template's;
/// the named styles the selection can take follow, in the order and with the
/// command numbers of the inspector's style list, the used one checked.
constexpr int kStylesMenu = 233;
void FillStylesMenu(XMenu& menu, OVDocWindow* window);

/// The name of a new or renamed style (item 102), checked as OK takes it:
/// an empty, too long or taken name is refused with its alert and the
/// dialog stays open.
class CStyleNameDialog : public COVDialog {
public:
    static constexpr UINT kNewTemplate = 8264, kRenameTemplate = 8265;
    static constexpr int kNameItem = 102;

    CStyleNameDialog(UINT templateId, Quarn::unistring& name,
                     std::function<StyleNameFault(const Quarn::unistring&)> check)
        : COVDialog(templateId), mName(name), mCheck(std::move(check)) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    Quarn::unistring& mName;
    std::function<StyleNameFault(const Quarn::unistring&)> mCheck;
};
