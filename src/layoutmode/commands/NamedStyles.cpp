/*
 * Carries out the named style commands of layout mode on the selected objects, the selected part
 * or, with nothing selected, the layout background. A command reads the theme's styles and the
 * layout's own copy of them, looks names up through FindStyle with the copy first, edits the copy
 * and stores it through WriteStyles; the theme itself is not written here. HeldStyle gives parts,
 * alternate rows and the background one interface, while objects are handled directly. Creating,
 * renaming and deleting store the styles before names change on the layout, so a failed write
 * leaves the names as they were. The name dialog and the styles menu at the end feed these
 * commands.
 */
#include "layoutmode/commands/NamedStyles.h"

#include "docwindow/OVDocWindow.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutContextMenu.h"
#include "layoutmode/commands/LayoutTextEditContext.h"
#include "layoutmode/commands/ThemeOperations.h"
#include "layoutmode/inspector/CustomStyleList.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVTheme.h"
#include "ovengine/ThemeDef.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/UniqueNames.h"

#include <optional>
#include <vector>

using Quarn::DBError;
using Quarn::LayoutObject;
using Quarn::OVStyle;
using Quarn::ThemeDef;

namespace {

// Returned where a command has no layout, no suitable selection, a refused name or a cancelled
// dialog, so that callers can tell this from success.
constexpr int32_t kNothingDone = 1;
constexpr int32_t kLockedKeptTheirStyle = 3312;
constexpr int32_t kStrings = 329;
constexpr int32_t kNameInUseText = 3162;
constexpr int kNoteTemplate = 10000;
constexpr int kStopKind = 0;
constexpr int32_t kLayoutModeNumber = 2;

// The result is read from `error`, also when the layout is open already, so the caller must pass
// in a fresh DBError.
bool OpenLayout(OVDocWindow& window, Quarn::OVLayout*& layout, DBError& error) {
    layout = window.GetLayout();
    if (!layout) {
        error = DBError(kNothingDone);
        return false;
    }
    if (!layout->IsOpen()) error = layout->Open();
    return !error.IsError();
}

// Groups, tab controls and slide panels have no look of their own to name.
bool TakesNamedStyle(const LayoutObject& object) {
    // StyleOfSelection, SingleSource and applying a named style work through this filter;
    // resetting to the default style has a wider one of its own.
    const int32_t type = object.GetType();
    return type != LayoutObject::kGroupObject && type != LayoutObject::kTabControlObject &&
           type != LayoutObject::kSlidePanelObject;
}

// The pointers belong to the layout's object store and hold only as long as the objects stay in
// it.
std::vector<LayoutObject*> SelectedStyledObjects(Quarn::OVLayout& layout) {
    std::vector<LayoutObject*> selected;
    for (const auto& object : layout.GetObjectStore())
        if (object->IsSelected() && TakesNamedStyle(*object)) selected.push_back(object.get());
    return selected;
}

// Counts groups, tab controls and slide panels too, unlike SelectedStyledObjects: a lone selected
// group must keep commands from falling through to the background.
bool AnySelected(Quarn::OVLayout& layout) {
    for (const auto& object : layout.GetObjectStore())
        if (object->IsSelected()) return true;
    return false;
}

// False for a layout whose key is 0 as well as for a failed read. `styles` must then not be
// written back, since it doesn't hold what the layout has stored.
bool ReadLayoutStyles(const Quarn::OVLayout& layout, ThemeDef& styles) {
    return layout.GetKey().GetValue() != 0 && !ThemeDef::ReadLayoutTheme(layout, styles).IsError();
}

/// The theme's own styles; false when the layout has no theme of the file.
bool ReadThemeStyles(OVDocWindow& window, const Quarn::OVLayout& layout, ThemeDef& styles) {
    // A missing theme and a failed read give the same answer; callers then pass null for the theme
    // to FindStyle and work with the layout's copy alone.
    Quarn::OVThemeCatalog& themes = window.GetFileUser().GetThemeCatalog();
    if (layout.GetThemeKey() == Quarn::KUnknown || !themes.MemberExists(layout.GetThemeKey())) return false;
    return !Quarn::OVTheme(themes, layout.GetThemeKey()).GetStyles(styles).IsError();
}

/// The named style of the kind as the layout sees it: its own copy's, else
/// the theme's unless the copy deleted it.
const OVStyle* FindStyle(const ThemeDef& local, const ThemeDef* theme, int32_t type,
                         const Quarn::unistring& name) {
    // The pointer leads into one of the two definitions passed in, so it holds no longer than they
    // do, and a style must be copied before it is deleted. A name found in both gives the copy's
    // version; one marked deleted in the copy gives null even if the theme still has it.
    if (const OVStyle* own = local.GetCustomStyle(type, name)) return own;
    if (theme && !local.IsDeleted(type, name)) return theme->GetCustomStyle(type, name);
    return nullptr;
}

void Restyle(OVDocWindow& window, const LayoutObject& object) {
    // Without a proxy manager there is no drawn object to refresh.
    if (LayoutObjectRenderProxyManager* proxies = window.GetRenderProxyManager())
        proxies->RestyleObject(object.GetKey(), true);
}

/// A text's frame follows its new text style.
void FitTextToStyle(Quarn::OVLayout& layout, LayoutObject& object) {
    // Call this after the name and own values are set: the measuring resolves the style from the
    // object and the layout. The frame may widen and isn't moved back onto the layout.
    if (object.GetType() == LayoutObject::kTextObject)
        (void)LayoutTextEditContext(layout, object, OVStyle::kNormal).ApplyBounds(true, true, false, false);
}

/// The kind whose theme style an object is drawn with: fields offering a
/// list, a calendar, a menu or options have theirs over the edit boxes'.
int32_t DrawnKindOf(const LayoutObject& object) {
    // Used for the default style of a kind, where the display type matters: a field shown as a
    // pop-up menu redefines the pop-up menus' default and leaves the edit boxes' alone.
    if (object.GetType() != LayoutObject::kFieldObject) return object.GetType();
    switch (Quarn::FieldLayoutObject::DisplayTypeOf(object)) {
    case Quarn::FieldLayoutObject::kDropDownList:
        return OVStyle::kFieldDropDownList;
    case Quarn::FieldLayoutObject::kDropDownCalendar:
        return OVStyle::kFieldDropDownCalendar;
    case Quarn::FieldLayoutObject::kPopUpMenu:
        return OVStyle::kFieldPopUpMenu;
    case Quarn::FieldLayoutObject::kCheckBoxSet:
    case Quarn::FieldLayoutObject::kRadioButtonSet:
        return OVStyle::kFieldOptions;
    default:
        return OVStyle::kField;
    }
}

/// The values of `over` laid on `under`.
OVStyle Layered(OVStyle under, const OVStyle& over) {
    // Values are matched by component, state and property. If `under` sets a fill and a text
    // colour and `over` just the text colour, the result has the fill of the first and the text
    // colour of the second.
    over.ForEachValue(
        [&under](OVStyle::Component component, OVStyle::State state, OVStyle::Property property,
                 const OVStyle::Value& value) { under.Set(component, state, property, value); });
    return under;
}

/// The single selected object a style is made or redefined from; none for
/// several, for none, or with a part selected.
LayoutObject* SingleSource(OVDocWindow& window, Quarn::OVLayout& layout) {
    // Groups, tab controls and slide panels aren't counted, so a button selected along with a
    // group is still a single source.
    if (window.GetSelectedPartIndex() >= 0) return nullptr;
    const std::vector<LayoutObject*> selected = SelectedStyledObjects(layout);
    return selected.size() == 1 ? selected.front() : nullptr;
}

// Stores the layout's copy of the styles, then has all appearances redone, since a changed style
// can show on objects outside the selection. After a failed write neither the dirty flag nor the
// view is touched.
DBError WriteStyles(OVDocWindow& window, const ThemeDef& styles) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return DBError(kNothingDone);
    if (DBError error = WriteLayoutStyleChanges(window, styles); error.IsError()) return error;
    layout->SetDirty(true);
    if (LayoutObjectRenderProxyManager* proxies = window.GetRenderProxyManager())
        proxies->InvalidateAllAppearances();
    RequestLayoutViewUpdate(window);
    return DBError();
}

/// A style that is not an object's: a part's, its alternate rows' (a body
/// part's), or the layout background's.
struct HeldStyle {
    // With `part` null the style is the background's and `background` must be set; with a part,
    // `background` isn't read. The pointers are borrowed from the layout.
    Quarn::LayoutPart* part{nullptr};
    bool alternate{false};
    Quarn::OVLayout* background{nullptr};

    // Part styles are numbered by part type from kFirstPart on, whereas alternate rows have one
    // kind of their own.
    int32_t Type() const {
        if (!part) return OVStyle::kLayoutBackground;
        return alternate ? int32_t(OVStyle::kAlternateBodyPart) : OVStyle::kFirstPart + part->GetType();
    }
    Quarn::unistring Name() const {
        if (!part) return background->GetBackgroundStyleName();
        return alternate ? part->GetAlternateStyleName() : part->GetStyleName();
    }
    // Const because it changes the part or layout pointed to, not this handle; callbacks can
    // therefore take it by const reference.
    void SetName(const Quarn::unistring& name) const {
        if (!part)
            background->SetBackgroundStyleName(name);
        else if (alternate)
            part->SetAlternateStyleName(name);
        else
            part->SetStyleName(name);
    }
    OVStyle Own() const {
        if (!part) return background->GetBackgroundStyle();
        return alternate ? part->GetAlternateStyle() : part->GetStyle();
    }
    void SetOwn(const OVStyle& style) const {
        if (!part)
            background->SetBackgroundStyle(style);
        else if (alternate)
            part->EditAlternateStyle() = style;
        else
            part->EditStyle() = style;
    }
};

// Renaming and deleting use this to decide whether alternate rows and both sets of parts are
// involved.
bool IsPartStyleType(int32_t type) {
    return (type >= OVStyle::kFirstPart && type <= OVStyle::kLastPart) || type == OVStyle::kAlternateBodyPart;
}

/// The part or background style a command works on: the selected part's,
/// else, with nothing selected, the background's.
std::optional<HeldStyle> SelectedHeldStyle(OVDocWindow& window, Quarn::OVLayout& layout) {
    // With no part at the selected index, the background is taken only if the index is negative
    // and no object is selected. A command meant for objects thus cannot change the background by
    // accident.
    if (Quarn::LayoutPart* part = layout.GetPartList().GetPart(window.GetSelectedPartIndex()))
        return HeldStyle{part, false, nullptr};
    if (window.GetSelectedPartIndex() >= 0 || AnySelected(layout)) return std::nullopt;
    return HeldStyle{nullptr, false, &layout};
}

/// The styles a selected part stands for: its own and, for a body, its
/// alternate rows'; then the same of the part of its type in the layout's
/// other set of parts (table view's beside the form's), which looks alike.
void ForEachSelectedPartStyle(Quarn::OVLayout& layout, Quarn::LayoutPart& selected,
                              const std::function<void(const HeldStyle&)>& take) {
    // A body yields two entries, first its own style and then its alternate rows', so a callback
    // runs twice for it.
    const auto both = [&take](Quarn::LayoutPart& part) {
        take(HeldStyle{&part, false, nullptr});
        if (part.GetType() == Quarn::LayoutPart::kBodyPart) take(HeldStyle{&part, true, nullptr});
    };
    both(selected);
    if (!layout.HasTableLayout()) return;
    // Read before the switch below, after which the part list is that of the other set.
    const int32_t type = selected.GetType();
    const bool loaded = layout.IsTableLayoutLoaded();
    // Switches which set GetPartList gives. `take` runs during the switch, so it should work from
    // the HeldStyle it gets and not ask the layout for its current parts.
    layout.SetLoadTableLayout(!loaded);
    if (Quarn::LayoutPart* other = layout.GetPartList().GetPart(layout.GetPartList().FindPart(type))) both(*other);
    // The set that was loaded on entry has to be back, or the code after this would go on with the
    // wrong parts.
    layout.SetLoadTableLayout(loaded);
}

/// Every part style of both sets of parts.
void ForEachPartStyle(Quarn::OVLayout& layout, const std::function<void(const HeldStyle&)>& take) {
    const bool loaded = layout.IsTableLayoutLoaded();
    // The loaded set comes first, then the other one if the layout has a table layout. With the
    // form loaded that is false, then true.
    for (const bool table : {loaded, !loaded}) {
        if (table != loaded && !layout.HasTableLayout()) break;
        layout.SetLoadTableLayout(table);
        Quarn::LayoutPartList& parts = layout.GetPartList();
        for (size_t i = 0; i < parts.GetCount(); ++i) {
            Quarn::LayoutPart& part = *parts.GetPart(int32_t(i));
            take(HeldStyle{&part, false, nullptr});
            if (part.GetType() == Quarn::LayoutPart::kBodyPart) take(HeldStyle{&part, true, nullptr});
        }
    }
    // Needed after the early break too, and harmless there because the loaded set is still in
    // place.
    layout.SetLoadTableLayout(loaded);
}

/// The styles a command on the selected part or the background changes.
void ForEachHeldStyle(Quarn::OVLayout& layout, const HeldStyle& held,
                      const std::function<void(const HeldStyle&)>& take) {
    // A selected part brings in its alternate rows and its counterpart in the other set; the
    // background stands alone.
    if (held.part)
        ForEachSelectedPartStyle(layout, *held.part, take);
    else
        take(held);
}

} // namespace

// Finds a style only if all the selected objects that can carry one share the same name and kind:
// two buttons named A give A, while a third named B, or one without a name, gives nothing found.
// Renaming and deleting rest on this answer, so they act on one style at a time.
SelectionStyle StyleOfSelection(OVDocWindow& window) {
    SelectionStyle result;
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return result;
    ThemeDef local, theme;
    const bool themed = ReadThemeStyles(window, *layout, theme);
    if (!ReadLayoutStyles(*layout, local)) return result;
    if (const std::optional<HeldStyle> held = SelectedHeldStyle(window, *layout)) {
        const Quarn::unistring name = held->Name();
        // A name whose style no longer exists counts as none, as it does for objects.
        if (name.empty() || !FindStyle(local, themed ? &theme : nullptr, held->Type(), name)) return result;
        result.found = true, result.name = name, result.type = held->Type();
        return result;
    }
    // Here a part index is set but no part was found for it, so objects aren't considered either.
    if (window.GetSelectedPartIndex() >= 0) return result;
    bool first = true;
    for (const LayoutObject* object : SelectedStyledObjects(*layout)) {
        // Reduced to the stylable type, so that types sharing one set of styles compare as equal.
        // Renaming and deleting reduce their objects' types in the same way before comparing.
        const int32_t type = OVStyle::GetStylableType(ThemeDef::StyleTypeOf(*object));
        const Quarn::unistring& name = object->GetStyleName();
        // A name whose style is gone is the kind's default style.
        const bool named = !name.empty() && FindStyle(local, themed ? &theme : nullptr, type, name);
        if (!named) return SelectionStyle();
        if (first) {
            result.name = name, result.type = type, first = false;
        } else if (name != result.name || type != result.type) {
            return SelectionStyle();
        }
    }
    // `first` is still true if no selected object can carry a style, which makes an empty
    // selection not found.
    result.found = !first;
    return result;
}

// Serves both the dialog, while it is open, and the commands, which check again. A result other
// than kNone means that the name must not be used.
StyleNameFault CheckStyleNameForSelection(OVDocWindow& window, const Quarn::unistring& name, bool renaming) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return StyleNameFault::kEmpty;
    ThemeDef local, theme;
    const bool themed = ReadThemeStyles(window, *layout, theme);
    (void)ReadLayoutStyles(*layout, local);
    // Names are checked per kind, so the kind comes first: the current style's when renaming, else
    // that of the single object, part or background. If none fits, the check runs with the unknown
    // kind.
    int32_t type = OVStyle::kUnknown;
    Quarn::unistring renamed;
    if (renaming) {
        // The present name goes along with the check, which can then tell the style being renamed
        // from the others.
        const SelectionStyle current = StyleOfSelection(window);
        type = current.type, renamed = current.name;
    } else if (const LayoutObject* source = SingleSource(window, *layout)) {
        type = ThemeDef::StyleTypeOf(*source);
    } else if (const std::optional<HeldStyle> held = SelectedHeldStyle(window, *layout)) {
        type = held->Type();
    }
    switch (local.CheckNewStyleName(type, name, themed ? &theme : nullptr, renamed)) {
    case ThemeDef::NameCheck::kEmpty:
        return StyleNameFault::kEmpty;
    case ThemeDef::NameCheck::kTooLong:
        return StyleNameFault::kTooLong;
    case ThemeDef::NameCheck::kInUse:
        return StyleNameFault::kInUse;
    default:
        return StyleNameFault::kNone;
    }
}

void ReportStyleNameFault(StyleNameFault fault, const Quarn::unistring& name) {
    // The refusals of names typed anywhere: no name, or a name too long.
    constexpr int32_t kNameMissingError = 11, kTextTooLongError = 3951;
    // kNone falls to the default branch and shows nothing, so a caller may pass on a result
    // without testing it.
    switch (fault) {
    case StyleNameFault::kEmpty:
        ReportError(DBError(kNameMissingError));
        break;
    case StyleNameFault::kTooLong:
        SetAlertParams(Quarn::unistring::FromNumber(int64_t(ThemeDef::kMaxStyleNameLength)));
        ReportError(DBError(kTextTooLongError));
        break;
    case StyleNameFault::kInUse:
        SetAlertMessageWithParam(kStrings, kNameInUseText, name);
        (void)COVAlert::Show(kNoteTemplate, kStopKind);
        break;
    default:
        break;
    }
}

// Takes away both the name and the own values, leaving the kind's default look. The styles
// themselves stay as they are, so nothing is written to the layout's copy of the theme.
bool ApplyDefaultStyleToSelection(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return false;
    bool changed = false;
    if (const std::optional<HeldStyle> selected = SelectedHeldStyle(window, *layout)) {
        ForEachHeldStyle(*layout, *selected, [&changed](const HeldStyle& held) {
            // Already the default: without this test the layout would be marked dirty, and true
            // returned, for no change.
            if (held.Name().empty() && held.Own().IsEmpty()) return;
            held.SetName({});
            held.SetOwn(OVStyle());
            changed = true;
        });
    } else if (window.GetSelectedPartIndex() < 0) {
        // Runs over the store itself because groups and tab controls are reset here as well; slide
        // panels are passed over.
        for (const auto& held : layout->GetObjectStore()) {
            LayoutObject& object = *held;
            if (!object.IsSelected() || object.GetType() == LayoutObject::kSlidePanelObject) continue;
            if (object.GetStyleName().empty() && object.GetOwnStyle().IsEmpty()) continue;
            object.SetStyleName({});
            object.EditOwnStyle() = OVStyle();
            // Measured once the name and own values are gone, so that the frame fits the default
            // look.
            FitTextToStyle(*layout, object);
            Restyle(window, object);
            changed = true;
        }
    }
    if (changed) layout->SetDirty(true);
    return changed;
}

// Gives the name to whatever in the selection has a style of that name for its kind, and drops own
// values that would hide it. True means that at least one thing changed; an empty name is refused
// here, as the default style has its own command.
bool ApplyNamedStyleToSelection(OVDocWindow& window, const Quarn::unistring& name) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || name.empty()) return false;
    ThemeDef local, theme;
    const bool themed = ReadThemeStyles(window, *layout, theme);
    if (!ReadLayoutStyles(*layout, local)) return false;
    // A theme's style the layout uses becomes one of its own copy, so that the
    // objects keep it whatever the theme does later.
    bool stylesChanged = false, changed = false, lockedSeen = false;
    // An existing style in the copy stays untouched, because it takes precedence over the theme's
    // and may differ from it.
    const auto keep = [&](int32_t type, const OVStyle& style) {
        if (local.HasCustomStyle(type, name)) return;
        local.SetCustomStyle(type, name, style);
        stylesChanged = true;
    };
    if (const std::optional<HeldStyle> selected = SelectedHeldStyle(window, *layout)) {
        // Styles marked deleted, and styles of another kind, are never applied.
        const OVStyle* style = FindStyle(local, themed ? &theme : nullptr, selected->Type(), name);
        if (!style) return false;
        // Looked up under the same name but as a kind of its own. Null means that the style has no
        // look for alternate rows, or that the background is being styled.
        const OVStyle* alternate =
            selected->part ? FindStyle(local, themed ? &theme : nullptr, OVStyle::kAlternateBodyPart, name) : nullptr;
        keep(selected->Type(), *style);
        if (alternate) keep(OVStyle::kAlternateBodyPart, *alternate);
        ForEachHeldStyle(*layout, *selected, [&](const HeldStyle& held) {
            // A body's alternate rows take the name when the style has a look
            // for them, else their kind's default.
            const Quarn::unistring wanted = !held.alternate || alternate ? name : Quarn::unistring();
            // Naming again what has the name and no own values is no change.
            if (held.Name() == wanted && held.Own().IsEmpty()) return;
            held.SetName(wanted);
            held.SetOwn(OVStyle());
            changed = true;
        });
        // Returning before the write also drops styles just added to `local`, so the layout gets
        // no copy of a style it doesn't use.
        if (!changed) return false;
        if (stylesChanged && WriteStyles(window, local).IsError()) return false;
        layout->SetDirty(true);
        return true;
    }
    if (window.GetSelectedPartIndex() >= 0) return false;
    for (LayoutObject* object : SelectedStyledObjects(*layout)) {
        const int32_t type = ThemeDef::StyleTypeOf(*object);
        const OVStyle* style = FindStyle(local, themed ? &theme : nullptr, type, name);
        // Styles marked deleted, and styles of another kind, are never applied.
        if (!style) continue;
        // Tested after the style lookup, so the message about locked objects concerns only those
        // the style would have suited.
        if (object->IsLocked()) {
            lockedSeen = true;
            continue;
        }
        if (!local.HasCustomStyle(type, name)) {
            local.SetCustomStyle(type, name, *style);
            stylesChanged = true;
        }
        // The style was still copied above if it was missing, and is written if another object
        // changes.
        if (object->GetStyleName() == name && object->GetOwnStyle().IsEmpty()) continue;
        object->SetStyleName(name);
        object->EditOwnStyle() = OVStyle();
        changed = true;
    }
    // Shown once, however many objects were locked, and also when others did take the style.
    if (lockedSeen) ReportError(DBError(kLockedKeptTheirStyle));
    if (!changed) return false;
    if (stylesChanged && WriteStyles(window, local).IsError()) return false;
    // A second pass, since fitting and drawing take the style from the layout and not from
    // `local`: a style just copied from the theme has to be written first.
    for (LayoutObject* object : SelectedStyledObjects(*layout))
        if (object->GetStyleName() == name) {
            FitTextToStyle(*layout, *object);
            Restyle(window, *object);
        }
    layout->SetDirty(true);
    return true;
}

// Drops just the own values and keeps the name, so a named style shows through again as defined.
// For the default look see ApplyDefaultStyleToSelection, which clears both.
bool RevertSelectionLocalStyles(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return false;
    bool changed = false;
    if (const std::optional<HeldStyle> selected = SelectedHeldStyle(window, *layout)) {
        ForEachHeldStyle(*layout, *selected, [&changed](const HeldStyle& held) {
            if (held.Own().IsEmpty()) return;
            held.SetOwn(OVStyle());
            changed = true;
        });
    } else if (window.GetSelectedPartIndex() < 0) {
        for (const auto& held : layout->GetObjectStore()) {
            LayoutObject& object = *held;
            // Objects without own values are passed over, so the layout isn't marked dirty for
            // them.
            if (!object.IsSelected() || object.GetOwnStyle().IsEmpty()) continue;
            object.EditOwnStyle() = OVStyle();
            FitTextToStyle(*layout, object);
            Restyle(window, object);
            changed = true;
        }
    }
    if (changed) layout->SetDirty(true);
    return changed;
}

// The look of the source becomes a style in the layout's copy, and the source then takes the name.
// Its own values are cleared because they are now in the style; left in place, they would cover
// later changes to it.
DBError CreateStyleFromSelection(OVDocWindow& window, const Quarn::unistring& name) {
    Quarn::OVLayout* layout = nullptr;
    DBError error;
    if (!OpenLayout(window, layout, error)) return error;
    LayoutObject* source = SingleSource(window, *layout);
    // An object comes first; the part or background is considered only without a single source.
    const std::optional<HeldStyle> selected = source ? std::nullopt : SelectedHeldStyle(window, *layout);
    if (!source && !selected) return DBError(kNothingDone);
    // Checked again here: the command may come from elsewhere than the dialog.
    if (CheckStyleNameForSelection(window, name, false) != StyleNameFault::kNone)
        return DBError(kNothingDone);
    ThemeDef local, theme;
    const bool themed = ReadThemeStyles(window, *layout, theme);
    if (!ReadLayoutStyles(*layout, local)) return DBError(DBError::kFileDamaged);
    if (selected) {
        // The new style shows the part (and a body's alternate rows) or the
        // background as it looks; they then keep none of their own values.
        std::vector<HeldStyle> sources{*selected};
        // Alternate rows are read from the selected body alone, although its counterpart in the
        // other set gets the new name too.
        if (selected->part && selected->part->GetType() == Quarn::LayoutPart::kBodyPart)
            sources.push_back(HeldStyle{selected->part, true, nullptr});
        for (const HeldStyle& held : sources) {
            OVStyle style;
            if (const OVStyle* current = FindStyle(local, themed ? &theme : nullptr, held.Type(), held.Name()))
                style = *current;
            // A body named X thus yields two styles called X, one for the part and one for its
            // alternate rows, and ForEachHeldStyle can give both the same name afterwards.
            local.SetCustomStyle(held.Type(), name, Layered(std::move(style), held.Own()));
        }
        // Written before the parts are named, so that a failure doesn't leave them with a name
        // that has no style.
        if (DBError written = WriteStyles(window, local); written.IsError()) return written;
        ForEachHeldStyle(*layout, *selected, [&name](const HeldStyle& held) {
            held.SetName(name);
            held.SetOwn(OVStyle());
        });
        return DBError();
    }
    const int32_t type = ThemeDef::StyleTypeOf(*source);
    // The new style shows the object as it looks: its named style, if any,
    // with its own values over it; the object then keeps none of its own.
    OVStyle style;
    if (const OVStyle* current = FindStyle(local, themed ? &theme : nullptr, type, source->GetStyleName()))
        style = *current;
    local.SetCustomStyle(type, name, Layered(std::move(style), source->GetOwnStyle()));
    // Until this succeeds the object keeps its old name and own values.
    if (DBError written = WriteStyles(window, local); written.IsError()) return written;
    source->SetStyleName(name);
    source->EditOwnStyle() = OVStyle();
    Restyle(window, *source);
    return DBError();
}

// Works the other way round from applying: the own values of the selection move into the style it
// uses, and whatever else uses that style follows. Nothing is done if there are no own values to
// move, apart from alternate rows that still need a look in the body's style.
DBError RedefineSelectionStyle(OVDocWindow& window) {
    Quarn::OVLayout* layout = nullptr;
    DBError error;
    if (!OpenLayout(window, layout, error)) return error;
    LayoutObject* source = SingleSource(window, *layout);
    if (!source) {
        const std::optional<HeldStyle> selected = SelectedHeldStyle(window, *layout);
        if (!selected) return DBError(kNothingDone);
        ThemeDef local, theme;
        const bool themed = ReadThemeStyles(window, *layout, theme);
        if (!ReadLayoutStyles(*layout, local)) return DBError(DBError::kFileDamaged);
        // The part's (and a body's alternate rows') or the background's own
        // values go into the style they use: a named one, else their kind's
        // default in the layout's copy of its theme.
        std::vector<HeldStyle> sources{*selected};
        if (selected->part && selected->part->GetType() == Quarn::LayoutPart::kBodyPart)
            sources.push_back(HeldStyle{selected->part, true, nullptr});
        // Kept from before the loop, for alternate rows that have to join the body's style.
        const Quarn::unistring mainName = selected->Name();
        bool changed = false;
        for (const HeldStyle& held : sources) {
            const Quarn::unistring name = held.Name();
            // A body named X with nameless alternate rows: the rows' own values become the
            // alternate look of X, and the rows take that name. This case comes before the test
            // for own values, so it applies even if they have none.
            if (held.alternate && name.empty() && !mainName.empty()) {
                // Alternate rows of no style of their own get a look in the
                // body's style, made from theirs.
                local.SetCustomStyle(held.Type(), mainName, held.Own());
                held.SetName(mainName);
                held.SetOwn(OVStyle());
                changed = true;
                continue;
            }
            // No own values means that the style already shows this look.
            if (held.Own().IsEmpty()) continue;
            if (!name.empty()) {
                const OVStyle* current = FindStyle(local, themed ? &theme : nullptr, held.Type(), name);
                // If the name's style is gone, it is made anew from the own values alone.
                local.SetCustomStyle(held.Type(), name, Layered(current ? *current : OVStyle(), held.Own()));
            } else {
                OVStyle& kindStyle = local.EditStyle(held.Type());
                // Layered takes its first argument by value, so the old style can be moved in and
                // the result assigned back to the same place.
                kindStyle = Layered(std::move(kindStyle), held.Own());
            }
            held.SetOwn(OVStyle());
            changed = true;
        }
        if (!changed) return DBError(kNothingDone);
        if (DBError written = WriteStyles(window, local); written.IsError()) return written;
        // A kind's default may have changed, which reaches parts that carry no name to find them
        // by.
        if (LayoutObjectRenderProxyManager* proxies = window.GetRenderProxyManager()) proxies->PurgeRenderCaches();
        return DBError();
    }
    // Without own values the object already looks as its style says.
    if (source->GetOwnStyle().IsEmpty()) return DBError(kNothingDone);
    ThemeDef local, theme;
    const bool themed = ReadThemeStyles(window, *layout, theme);
    if (!ReadLayoutStyles(*layout, local)) return DBError(DBError::kFileDamaged);
    const int32_t type = ThemeDef::StyleTypeOf(*source);
    // Decides between two paths: a style found is redefined under its name, while null, for an
    // object without a name or with one whose style is gone, means the kind's default.
    const OVStyle* current = FindStyle(local, themed ? &theme : nullptr, type, source->GetStyleName());
    if (current) {
        local.SetCustomStyle(type, source->GetStyleName(), Layered(*current, source->GetOwnStyle()));
    } else {
        // An object of its kind's default style redefines that style in the
        // layout's copy of its theme: every object of the kind without a named
        // style takes the look.
        source->SetStyleName({});
        // The drawn kind and not the style type, as a field with a drop-down list has a default
        // apart from that of edit boxes.
        OVStyle& kindStyle = local.EditStyle(DrawnKindOf(*source));
        kindStyle = Layered(std::move(kindStyle), source->GetOwnStyle());
    }
    if (DBError written = WriteStyles(window, local); written.IsError()) return written;
    // Cleared after the write, so that a failure doesn't lose the values.
    source->EditOwnStyle() = OVStyle();
    // Every object of the style takes its new look; texts fit it.
    for (const auto& held : layout->GetObjectStore())
        if (held->GetStyleName() == source->GetStyleName() &&
            OVStyle::GetStylableType(ThemeDef::StyleTypeOf(*held)) == OVStyle::GetStylableType(type))
            FitTextToStyle(*layout, *held);
    // A default style reaches objects that carry no name, hence the wider purge; for a named style
    // WriteStyles has already had the appearances redone.
    if (!current)
        if (LayoutObjectRenderProxyManager* proxies = window.GetRenderProxyManager())
            proxies->PurgeRenderCaches();
    return DBError();
}

// Renames in three steps: the style is stored under the new name, the copy is written, then
// everything on the layout that used the old name gets the new one. Users outside the selection
// are included, as they would otherwise fall back to their default.
DBError RenameSelectionStyle(OVDocWindow& window, const Quarn::unistring& name) {
    Quarn::OVLayout* layout = nullptr;
    DBError error;
    if (!OpenLayout(window, layout, error)) return error;
    const SelectionStyle current = StyleOfSelection(window);
    if (!current.found || current.name == name) return DBError(kNothingDone);
    if (CheckStyleNameForSelection(window, name, true) != StyleNameFault::kNone) return DBError(kNothingDone);
    ThemeDef local, theme;
    const bool themed = ReadThemeStyles(window, *layout, theme);
    if (!ReadLayoutStyles(*layout, local)) return DBError(DBError::kFileDamaged);
    const OVStyle* style = FindStyle(local, themed ? &theme : nullptr, current.type, current.name);
    if (!style) return DBError(kNothingDone);
    // A copy is needed: `style` may point into `local`, where the next line deletes it.
    const OVStyle kept = *style;
    // The deletion in the copy also hides a theme style of the old name, which FindStyle would
    // otherwise still offer.
    local.DeleteStyle(current.type, current.name);
    local.SetCustomStyle(current.type, name, kept);
    // A part style's look for a body's alternate rows goes with its name.
    const bool partStyle = IsPartStyleType(current.type);
    if (partStyle)
        if (const OVStyle* alternate =
                FindStyle(local, themed ? &theme : nullptr, OVStyle::kAlternateBodyPart, current.name)) {
            // Copied for the same reason as the main style, before its entry is deleted.
            const OVStyle keptAlternate = *alternate;
            local.DeleteStyle(OVStyle::kAlternateBodyPart, current.name);
            local.SetCustomStyle(OVStyle::kAlternateBodyPart, name, keptAlternate);
        }
    if (DBError written = WriteStyles(window, local); written.IsError()) return written;
    if (partStyle) {
        // Goes over both sets of parts rather than the selected part, since others of the same
        // type may use the style too.
        ForEachPartStyle(*layout, [&current, &name](const HeldStyle& held) {
            // Names are unique per kind only, so the type is compared: a header's style X must not
            // rename a footer's X. Alternate rows have another type and are matched by name.
            if (held.Name() == current.name && (held.alternate || held.Type() == current.type)) held.SetName(name);
        });
        return DBError();
    }
    if (current.type == OVStyle::kLayoutBackground) {
        layout->SetBackgroundStyleName(name);
        return DBError();
    }
    // The look is the same under the new name, so no frame has to be fitted again.
    for (const auto& held : layout->GetObjectStore())
        if (held->GetStyleName() == current.name &&
            OVStyle::GetStylableType(ThemeDef::StyleTypeOf(*held)) == current.type)
            held->SetStyleName(name);
    return DBError();
}

// Removes the style from the layout's copy, then clears its name wherever the layout uses it. Own
// values stay, so what used the style may still differ from the default look.
DBError DeleteSelectionStyle(OVDocWindow& window) {
    Quarn::OVLayout* layout = nullptr;
    DBError error;
    if (!OpenLayout(window, layout, error)) return error;
    const SelectionStyle current = StyleOfSelection(window);
    if (!current.found) return DBError(kNothingDone);
    ThemeDef local;
    if (!ReadLayoutStyles(*layout, local)) return DBError(DBError::kFileDamaged);
    // Enough for a theme's style as well: the mark in the copy makes FindStyle pass over it for
    // this layout, and the theme keeps it for others.
    local.DeleteStyle(current.type, current.name);
    // A part style goes with its look for a body's alternate rows.
    const bool partStyle = IsPartStyleType(current.type);
    if (partStyle) local.DeleteStyle(OVStyle::kAlternateBodyPart, current.name);
    if (DBError written = WriteStyles(window, local); written.IsError()) return written;
    // Every part or background that used it shows its kind's default style,
    // with its own values kept over it.
    if (partStyle) {
        // The same match as in renaming: type and name for parts, the name alone for alternate
        // rows.
        ForEachPartStyle(*layout, [&current](const HeldStyle& held) {
            if (held.Name() == current.name && (held.alternate || held.Type() == current.type)) held.SetName({});
        });
        return DBError();
    }
    if (current.type == OVStyle::kLayoutBackground) {
        layout->SetBackgroundStyleName({});
        return DBError();
    }
    // Every object that used it shows its kind's default style, with its own
    // values kept over it.
    for (const auto& held : layout->GetObjectStore())
        if (held->GetStyleName() == current.name &&
            OVStyle::GetStylableType(ThemeDef::StyleTypeOf(*held)) == current.type) {
            held->SetStyleName({});
            // Fitted after the name is cleared, as the default style may need another line height
            // or width.
            FitTextToStyle(*layout, *held);
        }
    return DBError();
}

// Limits typing to the longest name allowed; DoDataExchange still tests the length. The field
// starts with the name passed in, which is the current one when renaming.
BOOL CStyleNameDialog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(kNameItem))
        SendMessageW(edit->m_hWnd, EM_LIMITTEXT, WPARAM(ThemeDef::kMaxStyleNameLength), 0);
    SetDlgItemText(kNameItem, mName);
    GotoDlgCtrl(kNameItem);
    return result;
}

// Runs both when the dialog is filled and when it is confirmed; the checks apply only to
// confirming. `mName` changes after all of them have passed, so a refused name leaves the earlier
// one in place.
void CStyleNameDialog::DoDataExchange(CDataExchange* pDX) {
    Quarn::unistring typed = TakeTypedName(*this, pDX, kNameItem);
    COVDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed) return;
    if (!CheckTypedName(*this, pDX, kNameItem, uint16_t(ThemeDef::kMaxStyleNameLength), typed)) return;
    // The check is optional: without one, the general tests on typed names decide alone.
    const StyleNameFault fault = mCheck ? mCheck(typed) : StyleNameFault::kNone;
    if (fault != StyleNameFault::kNone) {
        GotoDlgCtrl(kNameItem);
        ReportStyleNameFault(fault, typed);
        // Names the field the failure belongs to and has to come before Fail.
        pDX->PrepareCtrl(kNameItem);
        pDX->Fail();
        return;
    }
    mName = typed;
}

namespace {

/// Asks for the name; false on a cancel.
bool AskStyleName(OVDocWindow& window, bool renaming, Quarn::unistring& name) {
    // The check captures the window by reference, which holds because the dialog is modal and ends
    // within this call. It sees the selection as it is at each attempt.
    CStyleNameDialog dialog(renaming ? CStyleNameDialog::kRenameTemplate : CStyleNameDialog::kNewTemplate,
                            name, [&window, renaming](const Quarn::unistring& typed) {
                                return CheckStyleNameForSelection(window, typed, renaming);
                            });
    return dialog.DoModal() == IDOK;
}

} // namespace

DBError RunNewStyleCommand(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    // Tested before the dialog opens, so the user isn't asked for a name that could not be used.
    if (!layout || (!SingleSource(window, *layout) && !SelectedHeldStyle(window, *layout)))
        return DBError(kNothingDone);
    Quarn::unistring name;
    if (!AskStyleName(window, false, name)) return DBError(kNothingDone);
    return RunCreateStyleCommand(window, name);
}

// Asks for the name, starting from the current one. Confirming it unchanged counts as nothing
// done, just like a cancel.
DBError RunRenameStyleWithName(OVDocWindow& window) {
    const SelectionStyle current = StyleOfSelection(window);
    if (!current.found) return DBError(kNothingDone);
    Quarn::unistring name = current.name;
    if (!AskStyleName(window, true, name) || name == current.name) return DBError(kNothingDone);
    return RunRenameStyleCommand(window, name);
}

// Rebuilds the tail of the menu: old style items and the separator before them go, then the styles
// on offer for the current selection are added. Repeated calls therefore don't pile up items, and
// without a window or layout the menu is just emptied of styles.
void FillStylesMenu(XMenu& menu, OVDocWindow* window) {
    // Backwards, because deleting an item moves those after it down by one: going forwards, the
    // item after a deleted one would be skipped.
    for (int i = menu.GetItemCount() - 1; i >= 0; --i) {
        const UINT command = menu.GetItemCommand(i);
        if (command >= kFirstNamedStyleCommand && command < kFirstNamedStyleCommand + kNamedStyleCommandCount)
            menu.DeleteItemAt(i);
    }
    // A separator the styles were listed under goes with them.
    while (menu.GetItemCount() > 0 && menu.GetItemCommand(menu.GetItemCount() - 1) == 0 &&
           !menu.GetSubMenuAt(menu.GetItemCount() - 1))
        menu.DeleteItemAt(menu.GetItemCount() - 1);
    if (!window || !window->GetLayout()) return;
    std::vector<OfferedNamedStyle> offered;
    SelectionPropMgr& props = window->GetSelectionPropMgr();
    // Outside layout mode no styles are offered, but the old ones have been taken out by now.
    if (window->GetUserMode() != kLayoutModeNumber) return;
    // The list is the one of the selection as it is now.
    props.Update(LayoutObject::kNoObjectKey, false);
    for (const CustomStyleCommand& entry : props.GetCustomStyleCommands()) {
        // Only real named styles within the command range go on; separators and the default style
        // are left out.
        if (entry.isSeparator || entry.isDefault || entry.command < int32_t(kFirstNamedStyleCommand) ||
            entry.command > kLastCustomStyleCommand)
            continue;
        // The position is counted from the first style command, so kFirstNamedStyleCommand + 3 is
        // stored as 3.
        offered.push_back({uint32_t(entry.command) - kFirstNamedStyleCommand, entry.title, entry.isChecked});
    }
    // Leaves before the separator is added, so an empty list doesn't end the menu with one.
    if (offered.empty()) return;
    menu.AppendSeparator();
    (void)AppendNamedStyleItems(menu, offered);
}
