// The text formatting commands: size, style and colour of the selection's
// text, through the selection's props.
#include "commands/TextFormatCommands.h"

#include "commands/CommandHandlers.h"
#include "constants/FontSizes.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/ColorLineCommands.h"
#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XColorDialog.h"
#include "platkit/XColorPalette.h"
#include "platkit/XMenu.h"
#include "win/AfxCmdTarget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

using Quarn::OVStyle;

namespace {

constexpr uint32_t kBigger = 49175, kSmaller = 49176, kNextListed = 49177, kPreviousListed = 49178;
constexpr uint32_t kAlignLeft = 49212, kAlignFull = 49215, kAlignTop = 49216, kAlignBottom = 49218;
constexpr uint32_t kOtherTextColor = 54284;
constexpr uint32_t kRulerCentimeters = 49179, kRulerInches = 49180, kRulerPoints = 49181;
constexpr int32_t kSmallestSize = 1, kLargestSize = 500;

// The commands of the listed sizes, slot 1 to 13, and the sizes they name.
constexpr std::array<uint32_t, 13> kSlotCommands{49184, 49185, 49186, 49187, 49225, 49188, 49226,
                                                 49189, 49190, 49191, 49192, 49193, 49194};
constexpr const auto& kFontSizeTable = kListedFontSizes;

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

const StyleCommand* FindStyleCommand(uint32_t command) {
    for (const StyleCommand& entry : kStyleCommands)
        if (entry.command == command) return &entry;
    return nullptr;
}

OVDocWindow* DocumentOf(Quarn::OVWindowModel* window) {
    return dynamic_cast<OVDocWindow*>(window);
}

// The window's props, read afresh when the selection changed since.
SelectionPropMgr* CurrentProps(Quarn::OVWindowModel* window) {
    OVDocWindow* document = DocumentOf(window);
    if (!document) return nullptr;
    SelectionPropMgr& props = document->GetSelectionPropMgr();
    props.Update(Quarn::LayoutObject::kNoObjectKey, false);
    return &props;
}

// An item changes the text of the layout's selected objects when the layout
// can change. The text of a field being typed into takes no styles yet: there
// the items stay greyed.
bool CanFormatWith(Quarn::OVWindowModel* window, const Prop& prop) {
    OVDocWindow* document = DocumentOf(window);
    if (!document || document->GetUserMode() != Quarn::DataEntryView::kLayoutMode) return false;
    return CanEditLayout(*document, false) && PropReachesSelection(*document, prop);
}

} // namespace

std::span<const int16_t> GetFontSizeTable() {
    return kFontSizeTable;
}

int FontSizeSlotForCommand(uint32_t command) {
    const auto found = std::find(kSlotCommands.begin(), kSlotCommands.end(), command);
    return found == kSlotCommands.end() ? 0 : int(found - kSlotCommands.begin()) + 1;
}

uint32_t FontSizeCommandForSlot(int slot) {
    return slot >= 1 && slot <= int(kSlotCommands.size()) ? kSlotCommands[slot - 1] : 0;
}

int32_t FontSizeForCommand(uint32_t command, int32_t current) {
    switch (command) {
    case kBigger:
        return std::clamp(current + 1, kSmallestSize, kLargestSize);
    case kSmaller:
        return std::clamp(current - 1, kSmallestSize, kLargestSize);
    case kNextListed:
        for (int16_t size : kFontSizeTable)
            if (size > current) return size;
        return kFontSizeTable.back();
    case kPreviousListed:
        for (auto size = kFontSizeTable.rbegin(); size != kFontSizeTable.rend(); ++size)
            if (*size < current) return *size;
        return kFontSizeTable.front();
    default:
        break;
    }
    const int slot = FontSizeSlotForCommand(command);
    return slot ? kFontSizeTable[slot - 1] : 0;
}

Quarn::unistring TextStyleKeyForCommand(uint32_t command) {
    const StyleCommand* entry = FindStyleCommand(command);
    return entry ? *entry->key : Quarn::unistring();
}

Prop* TextStylePropForCommand(Quarn::OVWindowModel* window, uint32_t command) {
    OVDocWindow* document = DocumentOf(window);
    const StyleCommand* entry = FindStyleCommand(command);
    return document && entry ? document->GetSelectionPropMgr().GetProp(*entry->key) : nullptr;
}

void DoFontSizeCommand(Quarn::OVWindowModel* window, uint32_t command) {
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    Prop& size = *props->GetProp(PropKeys::TextSize);
    // The other and custom sizes ask for a size in a dialog that is not built.
    const int32_t wanted = FontSizeForCommand(command, size.GetShort());
    if (wanted < kSmallestSize) return;
    if (wanted == size.GetShort())
        // The size stays, but the selection may still differ from it: every
        // selected text takes it.
        props->ApplyPropChange(size);
    else
        size.SetShort(static_cast<int16_t>(wanted));
}

void DoTextStyleCommand(Quarn::OVWindowModel* window, uint32_t command) {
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
    if (n <= 0 || n >= XColorPalette::kColorCount) return;
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    props->GetProp(PropKeys::TextColor)->SetColor(ColorRefToStyleColor(XColorPalette::CmdIndexToColorRef(n)));
}

void DoTextAlignCommand(Quarn::OVWindowModel* window, uint32_t command) {
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    if (command >= kAlignLeft && command <= kAlignFull)
        props->GetProp(PropKeys::PgfAlignment)->SetInt(int32_t(command - kAlignLeft) + 1);
    else if (command >= kAlignTop && command <= kAlignBottom)
        props->GetProp(PropKeys::TextVertAlign)->SetUInt(command - kAlignTop);
}

void DoOtherTextColorCommand(Quarn::OVWindowModel* window) {
    SelectionPropMgr* props = CurrentProps(window);
    if (!props) return;
    Prop& color = *props->GetProp(PropKeys::TextColor);
    // The dialog starts from the selection's colour, black where it is mixed.
    const OVStyle::Color& now = color.GetColor();
    const auto byte = [](float channel) {
        return uint32_t(std::lround(std::clamp(channel, 0.0F, 1.0F) * 255));
    };
    uint32_t chosen =
        color.IsMixed() || now.IsNoColor() ? 0 : byte(now.red) | byte(now.green) << 8 | byte(now.blue) << 16;
    if (!XDoColorDialog(chosen)) return;
    color.SetColor(ColorRefToStyleColor(chosen));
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
        return;
    }
    // The rulers and every length the inspector shows read in the new units.
    document->UpdateRulers();
    document->GetSelectionPropMgr().SetDirty();
}

void DoPaletteCommand(Quarn::OVWindowModel* window, uint32_t command) {
    if (OVDocWindow* document = DocumentOf(window)) PerformColorLineCommand(*document, command);
}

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
        const bool plainShown = plain.GetBool() && !plain.IsMixed();
        ui.SetCheck(command == 49197 ? plainShown : (!plainShown && !prop.IsMixed() && prop.GetBool()));
        return;
    }
    if (command == 50264 || command == kOtherTextColor) {
        const Prop& color = *props->GetProp(PropKeys::TextColor);
        ui.Enable(CanFormatWith(window, color));
        return;
    }
    if (command >= kAlignLeft && command <= kAlignFull) {
        const Prop& align = *props->GetProp(PropKeys::PgfAlignment);
        ui.Enable(CanFormatWith(window, align));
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
    const Prop& size = *props->GetProp(PropKeys::TextSize);
    const int slot = FontSizeSlotForCommand(command);
    const bool known = slot || (command >= kBigger && command <= kPreviousListed);
    ui.Enable(known && CanFormatWith(window, size));
    ui.SetRadio(slot && !size.IsMixed() && size.GetShort() == kFontSizeTable[slot - 1]);
}

namespace {

// The palette's colours after "none" (index 0).
void AppendColors(XMenu* menu, uint32_t block) {
    if (!menu) return;
    for (int index = 1; index < XColorPalette::kColorCount; ++index)
        menu->AppendItem(block + uint32_t(index), XColorPalette::ColorTitle(XColorPalette::CmdIndexToColorRef(index)));
}

} // namespace

void FillFormatMenu(XMenu& format) {
    if (XMenu* size = format.FindSubMenu(kFontSizeMenuId))
        for (int slot = 1; slot <= int(kSlotCommands.size()); ++slot)
            size->AppendItem(FontSizeCommandForSlot(slot),
                             Quarn::unistring::FromUTF8(std::to_string(kFontSizeTable[slot - 1])));
    // "None" is a listed item of the menus that offer it: text has no such colour.
    AppendColors(format.FindSubMenu(kTextColorMenuId), 0xA300);
    AppendColors(format.FindSubMenu(kFillColorMenuId), 0xA100);
    AppendColors(format.FindSubMenu(kLineColorMenuId), 0xA200);
}
