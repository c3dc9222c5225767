// The text formatting commands: size, style and colour of the selection's
// text, through the selection's props.
#include "commands/TextFormatCommands.h"

#include "commands/CommandEnabling.h"
#include "commands/CommandHandlers.h"
#include "constants/ColourPalette.h"
#include "constants/FontSizes.h"
#include "dbcore/DBFontManager.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ParagraphDialogs.h"
#include "entry/TextRulerState.h"
#include "layoutmode/commands/ColorLineCommands.h"
#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XMenu.h"
#include "platkit/XResource.h"
#include "platkit/XText.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ColourPicker.h"
#include "ui/dialogs/DialogConversions.h"
#include "ui/dialogs/SmallDialogModels.h"
#include "win/AfxCmdTarget.h"

#include "basekit/WholeNumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

using Quarn::OVStyle;

namespace {

// The four numbers are consecutive, and UpdateTextFormatUI tests them as one range from kBigger to
// kPreviousListed.
constexpr uint32_t kBigger = 49175, kSmaller = 49176, kNextListed = 49177, kPreviousListed = 49178;
// First and last of two ranges whose offset carries the value. 49212 to 49215 give alignments 1 to
// 4, and 49216 to 49218 give vertical alignments 0 to 2.
constexpr uint32_t kAlignLeft = 49212, kAlignFull = 49215, kAlignTop = 49216, kAlignBottom = 49218;
constexpr uint32_t kOtherTextColor = 54284;
// The high byte marks the block and the low byte is the swatch: 0xA305 is swatch 5.
constexpr uint32_t kTextColorBlock = 0xA300;
constexpr uint32_t kSingleSpacing = 49219, kDoubleSpacing = 49220, kOtherSpacing = 49221;
constexpr uint32_t kTabsCommand = 49227;
constexpr uint32_t kOtherSize = 49195, kCustomSize = 49196;
// The Font menu: an item for each face, numbered from the block's first.
constexpr int kFontMenuId = 181;
constexpr uint32_t kFontBlock = 0xB400, kLastFontCommand = 0xBBFF;
// The size dialog: its template and the item that takes the size.
constexpr uint16_t kFontSizeTemplate = 1516;
constexpr int kSizeItem = 100;
// The text after the custom size item's number.
constexpr int32_t kPointsText = 811;
constexpr uint32_t kRulerCentimeters = 49179, kRulerInches = 49180, kRulerPoints = 49181;
// Both bounds are allowed. They hold for typed sizes as well as for the steps up and down.
constexpr int32_t kSmallestSize = 1, kLargestSize = 500;

// The commands of the listed sizes, slot 1 to 13, and the sizes they name.
constexpr std::array<uint32_t, 13> kSlotCommands{49184, 49185, 49186, 49187, 49225, 49188, 49226,
                                                 49189, 49190, 49191, 49192, 49193, 49194};
// Runs parallel to kSlotCommands: the command at position i names the size at position i, so the
// two must keep the same length and order. The command numbers are not in order themselves; 49225
// sits in slot 5, between 49187 and 49188.
constexpr const auto& kFontSizeTable = kListedFontSizes;

// The key is held by address, so building the table does not read the key strings, which are
// defined elsewhere; they are read when a command is carried out.
struct StyleCommand {
    uint32_t command;
    const Quarn::unistring* key;
};
const StyleCommand kStyleCommands[] = {
    {49197, &PropKeys::TextStylePlain},
    {49198, &PropKeys::TextStyleBold},
    {49199, &PropKeys::TextStyleItalic},
    {49200, &PropKeys::TextStyleUnderline},
    {49201, &PropKeys::TextStyleWordUnderline},
    {49202, &PropKeys::TextStyleDoubleUnderline},
    {49203, &PropKeys::TextStyleCondensed},
    {49204, &PropKeys::TextStyleExtended},
    {49205, &PropKeys::TextStyleStrikethru},
    {49206, &PropKeys::TextStyleSmallCaps},
    {49207, &PropKeys::TextStyleUpperCase},
    {49208, &PropKeys::TextStyleLowerCase},
    {49209, &PropKeys::TextStyleTitleCase},
    {49210, &PropKeys::TextStyleSuperscript},
    {49211, &PropKeys::TextStyleSubscript},
    {49327, &PropKeys::TextStyleHighlight},
};

// Null says that the command is no style, which UpdateTextFormatUI relies on to go on to the other
// groups.
const StyleCommand* FindStyleCommand(uint32_t command) {
    for (const StyleCommand& entry : kStyleCommands)
        if (entry.command == command) return &entry;
    return nullptr;
}

// Null for a null window and for a window of another type, so callers need just one test.
OVDocWindow* DocumentOf(Quarn::OVWindowModel* window) {
    return dynamic_cast<OVDocWindow*>(window);
}

// The window's props, read afresh when the selection changed since.
SelectionPropMgr* CurrentProps(Quarn::OVWindowModel* window) {
    OVDocWindow* document = DocumentOf(window);
    // The commands below take this null as their sign to end without changing anything.
    if (!document) return nullptr;
    SelectionPropMgr& props = document->GetSelectionPropMgr();
    // The typed text's selection moves without telling the props.
    props.Update(Quarn::LayoutObject::kNoObjectKey, props.GetTypedText() != nullptr);
    return &props;
}

// The props that belong to whole lines. CanFormatWith lets them change with just a caret in the
// text, where other props need selected characters.
bool IsLineProp(const Prop& prop) {
    return prop.Key() == PropKeys::PgfAlignment || prop.Key() == PropKeys::PgfLeadingSpace ||
           prop.Key() == PropKeys::PgfLeadingUnits;
}

// An item changes the text of the layout's selected objects when the layout
// can change; in browse mode, the characters selected in the field being
// typed into (its lines, wherever the caret is).
bool CanFormatWith(Quarn::OVWindowModel* window, const Prop& prop) {
    OVDocWindow* document = DocumentOf(window);
    if (!document) return false;
    if (document->GetUserMode() != Quarn::DataEntryView::kLayoutMode) {
        const XInteractiveText* typed = document->GetSelectionPropMgr().GetTypedText();
        // Three things must hold outside layout mode: text is being typed into, it may be edited,
        // and the prop is one that typed text has.
        if (!typed || !CanEditActiveText(window) || !IsTypedTextProp(prop.Key())) return false;
        // With start and end equal there is just a caret: alignment can still change, while bold
        // is refused as no characters are selected.
        return IsLineProp(prop) || typed->GetSelectionStart() != typed->GetSelectionEnd();
    }
    // Objects keep no line spacing of their own.
    if (prop.Key() == PropKeys::PgfLeadingSpace) return false;
    return CanEditLayout(*document, false) && PropReachesSelection(*document, prop);
}

// The number comes first, so LeadingNumber can read it back out of the finished text.
Quarn::unistring CustomSizeText(int32_t size) {
    return Quarn::unistring::FromNumber(size) + u" " + XGetResString(329, kPointsText);
}

// A whole number of points the text engine lays out; false for anything else.
bool ReadSize(const Quarn::unistring& text, int32_t& size) {
    int64_t value = 0;
    // The text is read into 64 bits and checked before it is narrowed, so a huge number cannot
    // wrap into the allowed range. `size` keeps its value when the answer is false.
    if (!Quarn::ReadWholeNumber(text, value) || value < kSmallestSize || value > kLargestSize) return false;
    size = int32_t(value);
    return true;
}

} // namespace

// Shows `size` in the dialog and changes it only when a valid size is confirmed. False covers both
// a cancelled dialog and one that could not be opened.
bool AskCustomFontSize(int32_t& size) {
    HWND dialog = OpenClassicDialog(kFontSizeTemplate, 0);
    if (!dialog) return false;
    SetClassicItemText(dialog, kSizeItem, Quarn::unistring::FromNumber(size));
    SetClassicCancelItem(dialog, 1, 2);
    ShowClassicDialog(dialog);
    EnterClassicModal();
    int item = 0;
    bool chosen = false;
    // One turn for each item the dialog answers: 2 leaves without a choice, 1 tries the typed
    // size, and other items just wait for the next.
    for (;;) {
        ClassicModalDialog(dialog, item);
        if (item == 2) break;
        if (item != 1) continue;
        // No size from 1 to 500 (no number is none either): the alert names
        // the bounds and the dialog stays for another try.
        int32_t typed = 0;
        // The model is given the address of the caller's size, so the caller's value is written by
        // Apply, after SetSize has accepted the number.
        CustomFontSizeModel model(&size);
        if (model.SetSize(ReadSize(GetClassicItemText(dialog, kSizeItem), typed) ? typed : 0)) {
            model.Apply();
            chosen = true;
            break;
        }
    }
    // Both ways out of the loop come through here, so the modal state is ended and the dialog
    // closed exactly once.
    LeaveClassicModal();
    CloseClassicDialog(dialog);
    return chosen;
}

namespace {

// The number the text starts with (after blanks); 0 when it starts with none.
int32_t LeadingNumber(const Quarn::unistring& text) {
    int32_t number = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    // Reading stops as soon as the number passes kLargestSize, which rules out an overflow on a
    // long run of digits. "14 pt" gives 14, while "12345" stops at 1234, still out of range.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && number <= kLargestSize; ++i)
        number = number * 10 + int32_t(text[i] - u'0');
    return number;
}

} // namespace

bool AskCustomFontSize(Quarn::unistring& text) {
    // Text that starts with no number opens the dialog with 0.
    int32_t size = LeadingNumber(text);
    if (!AskCustomFontSize(size)) return false;
    // Rebuilt from the number, so whatever followed the number in the old text is replaced. A
    // cancelled dialog leaves the text alone.
    text = CustomSizeText(size);
    return true;
}

std::span<const int16_t> GetFontSizeTable() {
    return kFontSizeTable;
}

// Slots count from 1 so that 0 can mean no listed size. Command 49225 is found at position 4 and
// gives slot 5.
int FontSizeSlotForCommand(uint32_t command) {
    const auto found = std::find(kSlotCommands.begin(), kSlotCommands.end(), command);
    return found == kSlotCommands.end() ? 0 : int(found - kSlotCommands.begin()) + 1;
}

// The reverse of FontSizeSlotForCommand; a slot outside the list gives 0 instead of reading past
// the array.
uint32_t FontSizeCommandForSlot(int slot) {
    return slot >= 1 && slot <= int(kSlotCommands.size()) ? kSlotCommands[slot - 1] : 0;
}

int32_t FontSizeForCommand(uint32_t command, int32_t current) {
    switch (command) {
    case kBigger:
        // Held within the bounds: from 500 a further step up stays at 500, and from 1 a step down
        // stays at 1.
        return std::clamp(current + 1, kSmallestSize, kLargestSize);
    case kSmaller:
        return std::clamp(current - 1, kSmallestSize, kLargestSize);
    case kNextListed:
        // Takes the first size strictly above the current one, which relies on the table rising.
        // When there is none, the last listed size is the answer.
        for (int16_t size : kFontSizeTable)
            if (size > current) return size;
        return kFontSizeTable.back();
    case kPreviousListed:
        // Walks the table from its end for the first size strictly below the current one; when
        // there is none, the smallest listed size is the answer.
        for (auto size = kFontSizeTable.rbegin(); size != kFontSizeTable.rend(); ++size)
            if (*size < current) return *size;
        return kFontSizeTable.front();
    default:
        break;
    }
    // The custom and Other commands have no slot and give 0 here; DoFontSizeCommand works out
    // their sizes itself.
    const int slot = FontSizeSlotForCommand(command);
    return slot ? kFontSizeTable[slot - 1] : 0;
}

Quarn::unistring TextStyleKeyForCommand(uint32_t command) {
    const StyleCommand* entry = FindStyleCommand(command);
    return entry ? *entry->key : Quarn::unistring();
}

// Looks the prop up without refreshing the props, so a caller that reads its value calls
// CurrentProps first, as DoTextStyleCommand does.
Prop* TextStylePropForCommand(Quarn::OVWindowModel* window, uint32_t command) {
    OVDocWindow* document = DocumentOf(window);
    const StyleCommand* entry = FindStyleCommand(command);
    return document && entry ? document->GetSelectionPropMgr().GetProp(*entry->key) : nullptr;
}

void DoFontSizeCommand(Quarn::OVWindowModel* window, uint32_t command) {
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    Prop& size = *props->GetProp(PropKeys::TextSize);
    // The current size matters just for the commands that step up or down; a listed size ignores
    // it.
    int32_t wanted = FontSizeForCommand(command, size.GetShort());
    if (command == kCustomSize) wanted = GetCustomTextSize();
    if (command == kOtherSize) {
        // The dialog starts from the custom size; a size that is not listed
        // becomes the custom one.
        Quarn::unistring text = CustomSizeText(GetCustomTextSize());
        if (!AskCustomFontSize(text)) return;
        wanted = LeadingNumber(text);
        // Choosing a listed size in the dialog sets the text but leaves the remembered custom size
        // as it was.
        if (!IsListedFontSize(wanted)) SetCustomTextSize(int16_t(wanted));
    }
    // Catches the 0 that FontSizeForCommand gives for a command it does not know, which must not
    // reach the text as a size.
    if (wanted < kSmallestSize) return;
    if (wanted == size.GetShort())
        // The size stays, but the selection may still differ from it: every
        // selected text takes it.
        props->ApplyPropChange(size);
    else
        size.SetShort(static_cast<int16_t>(wanted));
}

void DoTextStyleCommand(Quarn::OVWindowModel* window, uint32_t command) {
    // Called for its refresh as much as for the test: the prop read next comes from the same
    // manager, and without this it could show an earlier selection.
    if (!CurrentProps(window)) return;
    Prop* prop = TextStylePropForCommand(window, command);
    if (!prop) return;
    // A style that some of the selection has and some not is set everywhere.
    prop->SetBool(prop->IsMixed() ? true : !prop->GetBool());
}

void ApplyTextColor(Quarn::OVWindowModel* window) {
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    props->GetProp(PropKeys::TextColor)->SetColor(ColorRefToStyleColor(GetLastTextColor()));
}

void DoTextColorMenuCommand(Quarn::OVWindowModel* window, int n) {
    // Swatch 0 is refused along with numbers past the palette, matching the items that
    // UpdateTextFormatUI disables.
    if (n <= 0 || n >= kSwatchCount) return;
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    props->GetProp(PropKeys::TextColor)->SetColor(ColorRefToStyleColor(SwatchColorRef(n)));
}

void DoTextAlignCommand(Quarn::OVWindowModel* window, uint32_t command) {
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    // The offset in the range becomes the value: 49213 sets alignment 2, and 49217 sets vertical
    // alignment 1. A command outside both ranges changes nothing.
    if (command >= kAlignLeft && command <= kAlignFull)
        props->GetProp(PropKeys::PgfAlignment)->SetInt(int32_t(command - kAlignLeft) + 1);
    else if (command >= kAlignTop && command <= kAlignBottom)
        props->GetProp(PropKeys::TextVertAlign)->SetUInt(command - kAlignTop);
}

void DoOtherTextColorCommand(Quarn::OVWindowModel* window) {
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    Prop& color = *props->GetProp(PropKeys::TextColor);
    // The picker starts from the selection's colour, black where it is mixed.
    OVStyle::Color chosen = color.IsMixed() || color.GetColor().IsNoColor() ? OVStyle::Color{0, 0, 0, 1}
                                                                             : color.GetColor();
    auto* document = dynamic_cast<OVDocWindow*>(window);
    Quarn::OVLayout* layout = document ? document->GetLayout() : nullptr;
    // Text has no "no colour": the transparent swatch leaves it as it was.
    if (!RunColourPicker(chosen, layout, {}) || chosen.alpha <= 0) return;
    color.SetColor(chosen);
}

void DoLineSpacingCommand(Quarn::OVWindowModel* window, uint32_t command) {
    // Other opens the paragraph dialog and returns before the props are refreshed, as the dialog
    // works on the document itself.
    if (command == kOtherSpacing) {
        if (OVDocWindow* document = DocumentOf(window)) (void)RunParagraphFormatDialog(*document, false);
        return;
    }
    if (command != kSingleSpacing && command != kDoubleSpacing) return;
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    // The units are set along with the space because a spacing of 1 or 2 is only recognised, when
    // the menu is marked, with units of 0.
    props->GetProp(PropKeys::PgfLeadingUnits)->SetInt(0);
    props->GetProp(PropKeys::PgfLeadingSpace)->SetFloat(command == kSingleSpacing ? 1.0F : 2.0F);
}

void DoTabsCommand(Quarn::OVWindowModel* window) {
    if (OVDocWindow* document = DocumentOf(window)) (void)RunTabFormatDialog(*document, -1);
}

void DoRulerUnitsCommand(Quarn::OVWindowModel* window, uint32_t command) {
    OVDocWindow* document = DocumentOf(window);
    if (!document) return;
    switch (command) {
    case kRulerCentimeters:
        document->SetRulerUnits(Quarn::OVWindowModel::kCentimeters);
        break;
    case kRulerInches:
        document->SetRulerUnits(Quarn::OVWindowModel::kInches);
        break;
    case kRulerPoints:
        document->SetRulerUnits(Quarn::OVWindowModel::kPoints);
        break;
    default:
        // An unknown command leaves before the refresh below, so neither rulers nor inspector are
        // disturbed.
        return;
    }
    // The rulers and every length the inspector shows read in the new units.
    document->UpdateRulers();
    document->GetSelectionPropMgr().SetDirty();
}

void DoFontMenuCommand(Quarn::OVWindowModel* window, uint32_t command) {
    // A face the program does not have changes nothing.
    const uint32_t font = command - kFontBlock;
    // For a command below the block the subtraction wraps round, so the command itself is tested
    // too. The bound on `font` has to come before it is cut to 16 bits, where a larger number
    // could pass for another face. Command 0xB403 is face 3.
    if (command < kFontBlock || font > uint32_t(INT16_MAX) ||
        !Quarn::DBFontManager::IsKnownFont(int16_t(font)))
        return;
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    props->GetProp(PropKeys::TextFont)->SetShort(int16_t(font));
}

void DoPaletteCommand(Quarn::OVWindowModel* window, uint32_t command) {
    if (OVDocWindow* document = DocumentOf(window)) PerformColorLineCommand(*document, command);
}

// Sets the state of one menu item. The groups are tested in turn and each one returns, so whatever
// gets past them all is treated as a size command, and one that is no size command either ends up
// disabled.
void UpdateTextFormatUI(Quarn::OVWindowModel* window, CCmdUI& ui, uint32_t command) {
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) {
        ui.Enable(false);
        return;
    }
    if (const StyleCommand* entry = FindStyleCommand(command)) {
        const Prop& prop = *props->GetProp(*entry->key);
        const Prop& plain = *props->GetProp(PropKeys::TextStylePlain);
        ui.Enable(CanFormatWith(window, prop));
        // Plain is marked when the whole selection is plain, and then no other style is. With part
        // of the selection bold, neither mark shows, since a mixed prop is not marked.
        const bool plainShown = plain.GetBool() && !plain.IsMixed();
        ui.SetCheck(command == 49197 ? plainShown : (!plainShown && !prop.IsMixed() && prop.GetBool()));
        return;
    }
    // The low byte is the swatch: 0xA300 itself has index 0 and stays disabled. The mark goes to
    // the swatch that matches the selection's single colour, if one does.
    if ((command & 0xFF00) == kTextColorBlock) {
        const Prop& color = *props->GetProp(PropKeys::TextColor);
        const int index = int(command & 0xFF);
        ui.Enable(index > 0 && index < kSwatchCount && CanFormatWith(window, color));
        ui.SetRadio(!color.IsMixed() && color.IsEnabled() &&
                    SwatchIndexOfColorRef(StyleColorToColorRef(color.GetColor())) == index);
        return;
    }
    if (command == 50264 || command == kOtherTextColor) {
        const Prop& color = *props->GetProp(PropKeys::TextColor);
        ui.Enable(CanFormatWith(window, color));
        return;
    }
    if (command >= kFontBlock && command <= kLastFontCommand) {
        const Prop& font = *props->GetProp(PropKeys::TextFont);
        // Cannot wrap here, as the range was just tested. A number without a known face leaves the
        // item disabled and unmarked.
        const uint32_t face = command - kFontBlock;
        const bool known = face <= uint32_t(INT16_MAX) && Quarn::DBFontManager::IsKnownFont(int16_t(face));
        ui.Enable(known && CanFormatWith(window, font));
        ui.SetRadio(known && !font.IsMixed() && font.IsEnabled() && font.GetShort() == int16_t(face));
        return;
    }
    if (command >= kAlignLeft && command <= kAlignFull) {
        const Prop& align = *props->GetProp(PropKeys::PgfAlignment);
        ui.Enable(CanFormatWith(window, align));
        // The same offset plus one that DoTextAlignCommand sets; the two must change together or
        // the mark moves to the wrong item.
        ui.SetRadio(!align.IsMixed() && align.IsEnabled() &&
                    align.GetInt() == int32_t(command - kAlignLeft) + 1);
        return;
    }
    if (command >= kAlignTop && command <= kAlignBottom) {
        const Prop& vertical = *props->GetProp(PropKeys::TextVertAlign);
        ui.Enable(CanFormatWith(window, vertical));
        ui.SetRadio(!vertical.IsMixed() && vertical.IsEnabled() && vertical.GetUInt() == command - kAlignTop);
        return;
    }
    // Has to stand before the spacing range below, which 49221 also falls into.
    if (command == kOtherSpacing || command == kTabsCommand) {
        // The paragraph and tab dialogs set what the text being typed into
        // shows: a field's text, or in layout mode a text object edited in place.
        OVDocWindow* document = DocumentOf(window);
        Quarn::ParagraphStyle style;
        const bool layoutMode = document && document->GetUserMode() == Quarn::DataEntryView::kLayoutMode;
        // `style` is filled because the call asks for it; what counts here is whether there is
        // such text. Outside layout mode the typed text alone decides.
        const bool target = layoutMode ? document->GetLayoutTextParagraphs(style) : props->GetTypedText() != nullptr;
        ui.Enable(document && target && CanEditTextRuler(*document));
        return;
    }
    if (command >= kSingleSpacing && command <= kOtherSpacing) {
        const Prop& spacing = *props->GetProp(PropKeys::PgfLeadingSpace);
        const Prop& units = *props->GetProp(PropKeys::PgfLeadingUnits);
        ui.Enable(command != kOtherSpacing && CanFormatWith(window, spacing));
        // A spacing counts as single or double just with units of 0; 2.0 in another unit is a
        // length, not double spacing.
        const bool known = !spacing.IsMixed() && spacing.IsEnabled() && units.GetInt() == 0;
        const float wanted = command == kSingleSpacing ? 1.0F : 2.0F;
        ui.SetRadio(command != kOtherSpacing && known && spacing.GetFloat() == wanted);
        return;
    }
    const Prop& size = *props->GetProp(PropKeys::TextSize);
    if (command == kCustomSize) {
        // The custom size reads the selection's size when that is no listed
        // one, and is marked then.
        const bool custom = !size.IsMixed() && size.IsEnabled() && !IsListedFontSize(size.GetShort());
        ui.Enable(CanFormatWith(window, size));
        ui.SetCheck(custom ? 1 : 0);
        // With the whole selection at an unlisted 17, the item reads 17. A mixed or listed size
        // shows the remembered custom size instead.
        ui.SetText(
            CustomSizeText(custom && size.GetShort() > 0 ? size.GetShort() : GetCustomTextSize()).c_str());
        return;
    }
    const int slot = FontSizeSlotForCommand(command);
    // The last test for what counts as a size command: a slot, one of the four steps, or Other.
    const bool known = slot || (command >= kBigger && command <= kPreviousListed) || command == kOtherSize;
    ui.Enable(known && CanFormatWith(window, size));
    // The slot is tested first because slot 0 would read before the start of the table.
    ui.SetRadio(slot && !size.IsMixed() && size.GetShort() == kFontSizeTable[slot - 1]);
}

void FillFormatMenu(XMenu& format) {
    // A face's position becomes its command, 0xB400 for the first, and DoFontMenuCommand takes the
    // same number off again. A submenu the menu lacks is skipped. Nothing here clears the submenus
    // first.
    if (XMenu* fonts = format.FindSubMenu(kFontMenuId))
        for (int16_t font = 0; font < Quarn::DBFontManager::FontCount; ++font)
            fonts->AppendItem(kFontBlock + uint32_t(font), Quarn::DBFontManager::FontFamily(font));
    if (XMenu* size = format.FindSubMenu(kFontSizeMenuId)) {
        // Slots run from 1, so the size is read one position lower, just as FontSizeForCommand
        // does. That keeps an item's title and its effect the same.
        for (int slot = 1; slot <= int(kSlotCommands.size()); ++slot)
            size->AppendItem(FontSizeCommandForSlot(slot),
                             Quarn::unistring::FromUTF8(std::to_string(kFontSizeTable[slot - 1])));
        // The last size chosen in the dialog that is no listed one.
        size->AppendItem(kCustomSize, CustomSizeText(GetCustomTextSize()));
    }
}
