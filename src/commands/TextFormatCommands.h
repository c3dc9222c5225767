#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <span>

namespace Quarn {
class OVWindowModel;
}
class CCmdUI;
class Prop;

/// The listed sizes of the Size menu, by slot 1 to 13 (index 0 is slot 1).
std::span<const int16_t> GetFontSizeTable();
/// The slot (1 to 13) of a listed-size command; 0 for any other command.
int FontSizeSlotForCommand(uint32_t command);
/// The command of a slot; 0 outside 1 to 13.
uint32_t FontSizeCommandForSlot(int slot);
/// The size a size command gives, from the current size.
int32_t FontSizeForCommand(uint32_t command, int32_t current);

/// The text style prop a style command sets (49197 plain, 49198-49211 and
/// 49327 the faces); none without a window or for another command.
Prop* TextStylePropForCommand(Quarn::OVWindowModel* window, uint32_t command);
/// Asks for a text size from 1 to 500 points in the size dialog, starting
/// from `size`; false when the dialog was cancelled.
bool AskCustomFontSize(int32_t& size);
/// The same for the custom size item's text: the number it starts with is
/// offered, and on OK the text becomes the size chosen followed by the unit
/// ("13 pt").
bool AskCustomFontSize(Quarn::unistring& text);
/// The key of a style command's prop; empty for another command.
Quarn::unistring TextStyleKeyForCommand(uint32_t command);

/// Enables and marks the size, style and text colour items by the
/// selection's props.
void UpdateTextFormatUI(Quarn::OVWindowModel* window, CCmdUI& commandUI, uint32_t command);

class XMenu;
/// The Format menu's number, and those of its submenus.
constexpr int kFormatMenuId = 6;
constexpr int kFontSizeMenuId = 20;
constexpr int kTextStyleMenuId = 21;
constexpr int kTextAlignMenuId = 22;
/// Adds the faces to the Format menu's Font menu and the listed point sizes to
/// its Size menu.
void FillFormatMenu(XMenu& format);
