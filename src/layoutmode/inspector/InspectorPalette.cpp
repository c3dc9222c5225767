/*
 * Shows the props of the selection as rows of text in a modeless window and stores typed or picked
 * values back into them. The palette follows the inspector's shown flag, creates its window at the
 * first showing and hands the front document window to the inner Refresh. That updates the
 * selection's props, writes the summary fields and has FillRows rebuild the list. The row index
 * ties the list to the props: mRowProps holds one pointer per row, so the chosen row leads back to
 * the prop to edit. An edit goes through ApplyToChosenRow, which stores the text and then
 * refreshes from the same window.
 */
#include "layoutmode/inspector/InspectorPalette.h"

#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/Props.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XResource.h"
#include "ui/dialogs/DialogHost.h"

#include "ui/dialogs/Palettes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kLayoutMode = 2;
constexpr int32_t kTextGroup = 329;
constexpr int kNothingToInspectText = 287; // outside layout mode
constexpr int kNothingSelectedText = 288;
constexpr int kOneSelectedText = 289;
constexpr int kSeveralSelectedText = 290; // "^1 objects selected"

Quarn::unistring Text(int id) {
    return XGetResString(kTextGroup, id);
}

// The one palette, owned here. It is null before InstallInspectorPalette and after
// RemoveInspectorPalette, so callers of GetInspectorPalette must expect null.
std::unique_ptr<InspectorPalette> sPalette;

// The palette's groups and the props each shows, in order.
struct RowGroup {
    const char16_t* title;
    std::vector<const Quarn::unistring*> keys;
};
const std::vector<RowGroup>& RowGroups() {
    using namespace PropKeys;
    // Built once, at the first call. The entries are addresses of the keys, so a key's text is
    // read when FillRows looks it up, not when the table is made.
    static const std::vector<RowGroup> groups{
        {u"Position",
         {&ObjectPositionLeft, &ObjectPositionTop, &ObjectPositionRight, &ObjectPositionBottom, &ObjectSizeW,
          &ObjectSizeH, &ObjectName, &ObjectTooltip, &ObjectAccTitle, &ObjectAccHelp, &HideCondition, &EvaluateHideConditionInFindMode, &AnchorLeft,
          &AnchorTop, &AnchorRight, &AnchorBottom, &SlideLeft, &SlideUp, &SlideUpCheckAllAbove, &NonPrinting}},
        {u"Style",
         {&TextFont, &TextSize, &TextColor, &TextStyleBold, &TextStyleItalic, &TextStyleUnderline, &PgfAlignment,
          &TextVertAlign, &PgfIndentFirst, &PgfIndentLeft, &PgfIndentRight, &PgfLeadingSpace, &PgfLeadingUnits}},
        {u"Appearance",
         {&FillColor, &LineStyle, &LineThickness, &LineColor, &LineCornerRadius, &OuterShadow, &PaddingLeft,
          &PaddingTop, &PaddingRight, &PaddingBottom}},
        {u"Data",
         {&FieldControlStyle, &FieldRepetitionsFrom, &FieldRepetitionsTo, &FieldRepsAreVertical, &FieldVScrollBar,
          &FieldAutoComplete, &FieldIncludeOtherItem, &FieldIncludeEditItem, &FieldExitOnTab, &FieldExitOnEnter,
          &FieldQuickFind, &PlaceholderCalc, &NumFormatTypeCombined, &NumFixedDecimalPt, &NumDecimalDigits,
          &NumUseNegativeColor, &DateFormatType, &DateFormatAsSep, &TimeFormatType, &Time24HrNotation, &TimeAMString,
          &TimePMString, &GridMinorSteps}},
    };
    return groups;
}

// The selection's prop wins over the window's own prop of the same key. The result is null when
// neither has the key, and FillRows then leaves the row out.
Prop* FindProp(OVDocWindow& window, const Quarn::unistring& key) {
    if (Prop* prop = window.GetSelectionPropMgr().GetProp(key)) return prop;
    return window.GetDocWindowPropMgr().GetGroup().GetModelProp(key);
}

// Keeps four significant digits: 12.3456 gives "12.35", and 123456 gives "1.235e+05".
std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The case numbers are the prop's type codes and must agree with those in StoreTyped. Types 2 and
// 18 are shown here but StoreTyped takes no text for them; a type without a case shows as "...".
Quarn::unistring ValueText(const Prop& prop) {
    switch (prop.GetType()) {
    case 1:
    case 2:
        return prop.GetBool() ? u"1" : u"0";
    case 3: return Quarn::unistring::FromUTF8(std::to_string(int(prop.GetChar())));
    case 4: return Quarn::unistring::FromUTF8(std::to_string(int(prop.GetUChar())));
    case 5: return Quarn::unistring::FromUTF8(std::to_string(prop.GetShort()));
    case 6: return Quarn::unistring::FromUTF8(std::to_string(prop.GetUShort()));
    case 25: {
        // A character shows as itself; none, or one that shows nothing, by its code.
        const char16_t unit = prop.GetUShort();
        // Digits are shown by code because StoreTyped reads typed digits as a code: the character
        // 5 shows as "53", and typing 53 brings it back. Half of a surrogate pair is no character
        // by itself, so it also shows as a number.
        if (unit > 0x20 && unit != 0x7F && !(unit >= u'0' && unit <= u'9') && !(unit >= 0xD800 && unit < 0xE000))
            return Quarn::unistring(std::u16string(1, unit));
        return Quarn::unistring::FromUTF8(std::to_string(unit));
    }
    case 7: return Quarn::unistring::FromUTF8(std::to_string(prop.GetInt()));
    case 8:
    case 18:
        return Quarn::unistring::FromUTF8(std::to_string(prop.GetUInt()));
    case 9: return Quarn::unistring::FromUTF8(NumberText(prop.GetFloat()));
    case 10: return Quarn::unistring::FromUTF8(NumberText(prop.GetDouble()));
    case 11: return prop.GetUnistring();
    case 19: {
        const Quarn::OVStyle::Color& color = prop.GetColor();
        if (color.IsNoColor()) return u"none";
        // Clamping first keeps a channel outside 0 to 1 within two hex digits. A channel of 0.5
        // becomes 127.5, which rounds to 128 and prints as 80.
        const auto byte = [](float channel) { return unsigned(std::lround(std::clamp(channel, 0.0F, 1.0F) * 255)); };
        char text[16];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(color.red), byte(color.green), byte(color.blue));
        return Quarn::unistring::FromUTF8(text);
    }
    default:
        return u"...";
    }
}

// Takes the text only if the number runs to its end, so "12a" fails. Empty text needs its own
// test, since strtoll would read it as 0 and stop at the terminator. A number too big for long
// long comes back as the type's limit, which the range test refuses for the narrower bounds used
// here. `value` is written even when the range test fails, so use it only after true.
bool ParseWhole(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0' && value >= low && value <= high;
}

/// The typed text stored into the prop as the user's edit; false when the
/// text is no value of the prop's kind.
bool StoreTyped(Prop& prop, const Quarn::unistring& typed) {
    const std::string text = typed.ToUTF8();
    long long whole = 0;
    // Each case checks the text before it calls a setter, so refused text leaves the prop as it
    // was.
    switch (prop.GetType()) {
    case 1:
        if (text == "1" || text == "true" || text == "on") prop.SetBool(true);
        else if (text == "0" || text == "false" || text == "off") prop.SetBool(false);
        else return false;
        return true;
    case 3:
        if (!ParseWhole(text, INT8_MIN, INT8_MAX, whole)) return false;
        prop.SetChar(int8_t(whole));
        return true;
    case 4:
        if (!ParseWhole(text, 0, UINT8_MAX, whole)) return false;
        prop.SetUChar(uint8_t(whole));
        return true;
    case 5:
        if (!ParseWhole(text, INT16_MIN, INT16_MAX, whole)) return false;
        prop.SetShort(int16_t(whole));
        return true;
    case 6:
        if (!ParseWhole(text, 0, UINT16_MAX, whole)) return false;
        prop.SetUShort(uint16_t(whole));
        return true;
    case 25:
        // One character typed is that character; digits give its code.
        if (typed.size() == 1 && !(typed[0] >= u'0' && typed[0] <= u'9')) {
            prop.SetUShort(typed[0]);
            return true;
        }
        // Typing 65 stores the letter A, and a lone 5 stores code 5 rather than the character 5.
        // Longer text that is not a whole number is refused.
        if (!ParseWhole(text, 0, UINT16_MAX, whole)) return false;
        prop.SetUShort(uint16_t(whole));
        return true;
    case 7:
        if (!ParseWhole(text, INT32_MIN, INT32_MAX, whole)) return false;
        prop.SetInt(int32_t(whole));
        return true;
    case 8:
        if (!ParseWhole(text, 0, UINT32_MAX, whole)) return false;
        prop.SetUInt(uint32_t(whole));
        return true;
    case 9:
    case 10: {
        // Without this test empty text would count as 0, because strtod would stop at once on the
        // terminator.
        if (text.empty()) return false;
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        // A number the layout can hold: no infinity, no "not a number".
        if (*end != '\0' || !std::isfinite(number)) return false;
        if (prop.GetType() == 9) prop.SetFloat(float(number));
        else prop.SetDouble(number);
        return true;
    }
    case 11:
        prop.SetUnistring(typed);
        return true;
    case 19: {
        unsigned red = 0, green = 0, blue = 0;
        char extra = 0;
        // The extra %c must find nothing, so a count of exactly 3 means that the three channels
        // used up the text. "#FF8000" gives 255, 128 and 0, stored as 1.0, about 0.502 and 0.0.
        if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x%c", &red, &green, &blue, &extra) != 3)
            return false;
        // Typed colors are stored with 1.0 as the fourth component. The word "none" that ValueText
        // shows does not parse, so no color cannot be typed in.
        prop.SetColor({float(red) / 255.0F, float(green) / 255.0F, float(blue) / 255.0F, 1.0F});
        return true;
    }
    default:
        return false;
    }
}

} // namespace

Quarn::unistring InspectorWindow::RowText(const Prop& prop, int32_t) {
    Quarn::unistring text = prop.Key() + u": " + ValueText(prop);
    // Greyed takes precedence: a prop that is both disabled and mixed is marked only as greyed.
    if (!prop.IsEnabled()) text += u" (greyed)";
    else if (prop.IsMixed()) text += u" (mixed)";
    return text;
}

// Prints the value as it comes, without converting it, so it must already be in the given units.
// Units 0 and 1 show two decimals, as in "1.50 in"; other units show whole points. Rounding
// beforehand takes halves away from zero, so 72.5 gives "73 pt".
Quarn::unistring InspectorWindow::FormatLength(float value, int32_t units) {
    char text[32];
    const char* suffix = units == 0 ? " in" : units == 1 ? " cm" : " pt";
    if (units == 0 || units == 1)
        std::snprintf(text, sizeof text, "%.2f%s", double(value), suffix);
    else
        std::snprintf(text, sizeof text, "%.0f%s", std::round(double(value)), suffix);
    return Quarn::unistring::FromUTF8(text);
}

void InspectorWindow::Refresh(OVDocWindow* window) {
    if (!m_hWnd) return;
    // An item that already shows the text is not written again.
    const auto show = [this](int item, const Quarn::unistring& text) {
        if (GetDlgItemText(item) != text) SetDlgItemText(item, text);
    };
    constexpr int kValueItems[] = {kLeftItem, kTopItem, kWidthItem, kHeightItem, kNameItem};
    const auto clear = [&] {
        for (int item : kValueItems) show(item, {});
    };
    if (!window || window->GetUserMode() != kLayoutMode) {
        show(kSelectionItem, Text(kNothingToInspectText));
        // Besides emptying the list, this clears mWindow, so ApplyToChosenRow refuses edits until
        // a later fill sets it.
        FillRows(nullptr);
        return clear();
    }
    SelectionPropMgr& props = window->GetSelectionPropMgr();
    // Has to come before the reads below and in FillRows, which take their values from this same
    // manager.
    props.Update(Quarn::LayoutObject::kNoObjectKey, false);
    const Prop* count = props.GetProp(PropKeys::VisibleSelectionCount);
    // A count prop that is absent or disabled is treated as nothing selected.
    const uint32_t selected = count && count->IsEnabled() ? count->GetUInt() : 0;
    if (selected == 0) {
        show(kSelectionItem, Text(kNothingSelectedText));
        clear();
        // The list is still filled with nothing selected, since FindProp can fall back on the
        // window's own props.
        return FillRows(window);
    }
    Quarn::unistring summary = Text(selected == 1 ? kOneSelectedText : kSeveralSelectedText);
    // With 3 objects, "^1 objects selected" becomes "3 objects selected". A text without the mark
    // stays as it is.
    if (const size_t at = summary.find(u"^1"); at != Quarn::unistring::npos)
        summary.replace(at, 2, Quarn::unistring::FromUTF8(std::to_string(selected)));
    show(kSelectionItem, summary);
    const int32_t units = window->GetRulerUnits();
    // A value the selected objects do not share shows as nothing.
    const auto length = [&](int item, const Quarn::unistring& key) {
        const Prop* prop = props.GetProp(key);
        show(item, prop && prop->IsEnabled() && !prop->IsMixed() ? FormatLength(prop->GetFloat(), units)
                                                                  : Quarn::unistring());
    };
    length(kLeftItem, PropKeys::ObjectPositionLeft);
    length(kTopItem, PropKeys::ObjectPositionTop);
    length(kWidthItem, PropKeys::ObjectSizeW);
    length(kHeightItem, PropKeys::ObjectSizeH);
    const Prop* name = props.GetProp(PropKeys::ObjectName);
    show(kNameItem, name && name->IsEnabled() && !name->IsMixed() ? name->GetUnistring() : Quarn::unistring());
    FillRows(window);
}

// Rows count as unchanged only when both the prop pointers and the texts match. Equal texts that
// come from other props still replace mRowProps, so that an edit reaches the props now shown.
void InspectorWindow::FillRows(OVDocWindow* window) {
    mWindow = window;
    std::vector<Prop*> props;
    std::vector<Quarn::unistring> rows;
    if (window && window->GetUserMode() == kLayoutMode) {
        const int32_t units = window->GetRulerUnits();
        for (const RowGroup& group : RowGroups()) {
            // A title row gets a null prop. This keeps the indexes of props and rows in step, and
            // makes GetChosenProp return null for a title.
            props.push_back(nullptr);
            rows.emplace_back(group.title);
            for (const Quarn::unistring* key : group.keys)
                if (Prop* prop = FindProp(*window, *key)) {
                    props.push_back(prop);
                    rows.push_back(RowText(*prop, units));
                }
        }
    }
    // Unchanged rows are left as they are: the chosen row stays chosen.
    if (props == mRowProps && GetItemRows(kRowsItem) == std::vector<std::u16string>(rows.begin(), rows.end())) return;
    // Read before the reset below, which empties the list and loses the choice.
    const int chosen = GetItemSelection(kRowsItem);
    if (CWnd* list = GetDlgItem(kRowsItem)) list->SendMessage(LB_RESETCONTENT, 0, 0);
    for (const Quarn::unistring& row : rows) AddItemRow(kRowsItem, row);
    // Compared before mRowProps is replaced. With the same props in the same order, the old index
    // still names the same prop and can be chosen again; otherwise it could land on a different
    // one, so the choice is dropped.
    const bool same = props == mRowProps;
    mRowProps = std::move(props);
    if (same && chosen >= 0) SetItemSelection(kRowsItem, chosen);
}

InspectorPalette::InspectorPalette(HWND owner)
    : PaletteUIInteropWrapperWin(std::make_unique<InspectorWindow>()), mOwner(owner) {
    // Paired with RemoveObserver in the destructor, so the flag does not go on notifying a
    // destroyed palette.
    GetInspectorUI().GetShownFlag().AddObserver(*this);
    // Put away by its close box, the inspector is no longer shown.
    GetInspectorWindow()->SetPutAway([] { GetInspectorUI().SetInspectorShown(false); });
}

InspectorPalette::~InspectorPalette() {
    GetInspectorUI().GetShownFlag().RemoveObserver(*this);
}

void InspectorPalette::HandleNotification(Quarn::NotificationSubject&, int32_t message, const void* data) {
    if (message != ObservableFlag::kChanged || !data) return;
    // The notice carries a pointer to the flag's value as a bool.
    const bool shown = *static_cast<const bool*>(data);
    if (shown && !mMade) {
        // Creation belongs to the first showing; later changes of the flag reuse the window.
        mMade = true;
        if (!GetWindow()->Create(mOwner)) return;
    }
    // Visibility comes first, because Refresh returns at once while the palette is not visible.
    SetVisible(shown);
    if (shown) Refresh();
}

void InspectorPalette::Refresh() {
    if (!GetInspectorUI().IsInspectorShown() || !IsVisible()) return;
    DialogHost* host = GetDialogHost();
    // A missing host, no front window or a front window of another kind all end as null, and the
    // inner Refresh then shows that there is nothing to inspect.
    GetInspectorWindow()->Refresh(dynamic_cast<OVDocWindow*>(host ? host->GetFrontWindowModel() : nullptr));
}

void InstallInspectorPalette(HWND owner) {
    // On a repeated call the new palette is built and registered before the old one is destroyed.
    sPalette = std::make_unique<InspectorPalette>(owner);
}

void RemoveInspectorPalette() {
    // The flag is cleared while the palette still observes it, so the change can reach
    // HandleNotification before the palette is destroyed.
    GetInspectorUI().SetInspectorShown(false);
    sPalette.reset();
}

void InspectorWindow::OnCancel() {
    InteropModelessWindow::OnCancel();
    // Runs after the base class has handled the cancel. The callback set by the palette clears the
    // shown flag, keeping it in step with the window.
    if (mPutAway) mPutAway();
}

InspectorPalette* GetInspectorPalette() {
    return sPalette.get();
}

// Looks only at rows now listed and skips titles. An unknown key returns false and leaves the
// current choice alone. The pick list is refilled here, but the value field is not, unlike when
// OnCommand handles a picked row.
bool InspectorWindow::ChooseRow(const Quarn::unistring& key) {
    for (size_t row = 0; row < mRowProps.size(); ++row)
        if (mRowProps[row] && mRowProps[row]->Key() == key) {
            SetItemSelection(kRowsItem, int(row));
            FillPicks();
            return true;
        }
    return false;
}

// Null stands for no choice, a title row or an index past the last fill. The pointer is borrowed
// from mRowProps, not owned by the caller.
Prop* InspectorWindow::GetChosenProp() const {
    const int row = GetItemSelection(kRowsItem);
    return row >= 0 && size_t(row) < mRowProps.size() ? mRowProps[size_t(row)] : nullptr;
}

Quarn::unistring InspectorWindow::GetChosenRowText() const {
    const Prop* prop = GetChosenProp();
    // Built afresh from the prop, so it can be newer than the text in the list if the prop has
    // changed since the last fill.
    return prop ? RowText(*prop, mWindow ? mWindow->GetRulerUnits() : 2) : Quarn::unistring();
}

// An empty result means that a prop is chosen and enabled. It does not promise that a given text
// will be taken, since StoreTyped judges that later.
Quarn::unistring InspectorWindow::WhyRowRefuses() const {
    const Prop* prop = GetChosenProp();
    if (!prop) return u"no row is chosen";
    if (!prop->IsEnabled()) return u"the row is greyed";
    return {};
}

void InspectorWindow::FillPicks() {
    if (CWnd* picks = GetDlgItem(kPickItem)) picks->SendMessage(LB_RESETCONTENT, 0, 0);
    const Prop* prop = GetChosenProp();
    // A switch is picked on or off.
    if (prop && prop->GetType() == 1) {
        // Both picks are texts that StoreTyped accepts for type 1, so a pick takes the same path
        // as typed text.
        AddItemRow(kPickItem, u"0");
        AddItemRow(kPickItem, u"1");
    }
}

// Needs a chosen, enabled prop and the window of the last fill. A mixed prop is accepted too and
// is given the typed value. The result tells whether the text could be read as the prop's type.
bool InspectorWindow::ApplyToChosenRow(const Quarn::unistring& typed) {
    Prop* prop = GetChosenProp();
    if (!prop || !prop->IsEnabled() || !mWindow) return false;
    // A text that is no value of the row's kind changes nothing; the row
    // shows its value again.
    const bool taken = StoreTyped(*prop, typed);
    // A row of the window's own shows what the window took, not what was typed.
    if (mWindow->GetDocWindowPropMgr().GetGroup().GetModelProp(prop->Key()) == prop)
        mWindow->GetDocWindowPropMgr().Refresh();
    // Runs for refused text as well. It may replace mRowProps, so look the chosen prop up again if
    // it is needed after this.
    Refresh(mWindow);
    return taken;
}

// Stores the value field's text into the chosen row in place of what the base class does on OK.
void InspectorWindow::OnOK() {
    (void)ApplyToChosenRow(GetDlgItemText(kValueItem));
}

BOOL InspectorWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    constexpr UINT kRowPicked = 1;
    if (id == kRowsItem && code == kRowPicked) {
        // Picking a title row empties the pick list but leaves the value field's earlier text, as
        // there is no prop to read.
        FillPicks();
        if (const Prop* prop = GetChosenProp()) SetDlgItemText(kValueItem, ValueText(*prop));
        return TRUE;
    }
    if (id == kPickItem && code == kRowPicked) {
        // The picks are copied out before the edit, and the index is checked against that copy.
        const std::vector<std::u16string> picks = GetItemRows(kPickItem);
        const int pick = GetItemSelection(kPickItem);
        if (pick >= 0 && size_t(pick) < picks.size()) (void)ApplyToChosenRow(picks[size_t(pick)]);
        return TRUE;
    }
    // Everything else goes to the base class, including other notices from these two lists.
    return InteropModelessWindow::OnCommand(wParam, lParam);
}

