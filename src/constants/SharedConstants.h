#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// Small constants that several subsystems share: a separator, a placeholder
/// or a print tag means the same wherever it is read, so each reader takes it
/// from here rather than spelling it out again.
namespace SharedConstants {

/// The title of the menus the program builds at run time; a menu's title is
/// never shown, but a menu must have one.
inline constexpr std::u16string_view kMenuPlaceholderTitle = u"x";
/// The name that marks a separator entry of catalog lists, value lists and menus.
inline constexpr std::u16string_view kSeparatorName = u"-";
/// The text of the separator rows of catalog pickers: twelve em dashes.
inline constexpr std::u16string_view kSeparatorLine =
    u"\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014";
/// The numbered placeholders inside resource texts (U+007F and a digit); the
/// first occurrence is replaced by a value.
inline constexpr std::array<std::u16string_view, 4> kPlaceholderTexts{u"\u007F0", u"\u007F1", u"\u007F2",
                                                                       u"\u007F3"};

/// The tags of the printer data block in stored page-format and print-settings
/// data: the block, its older form (looked for second) and the modification key after it.
inline constexpr char kPrinterDataTag[] = "W_PM";
inline constexpr char kPrinterDataAltTag[] = "WPMA";
inline constexpr char kPrintModKeyTag[] = "WMod";

/// Layout mode's snapping: the least snapping distance, and the tolerance of
/// its alignment tests.
inline constexpr int32_t kMinSnapDistance = 4;
inline constexpr double kGuideAlignTolerance = 0.55;

} // namespace SharedConstants
