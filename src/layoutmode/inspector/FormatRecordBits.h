#pragma once

// The bits of the engine's format records, as their readers and their
// writers both name them. The record keeps the format type apart from the
// other flags: the type bits live in `formatType`, the rest in `options`.
#include <cstdint>

namespace NumberFormatBits {

// Format type (`formatType`): the kinds a number is shown as.
constexpr uint16_t kTypeBits = 0x0331;
constexpr uint16_t kAsEnteredType = 0x0001;
constexpr uint16_t kPercentType = 0x0010;
constexpr uint16_t kBooleanType = 0x0100;
constexpr uint16_t kLocaleCurrencyType = 0x0200;
/// Kinds that show no count of decimals: a fixed decimal point turns them off.
constexpr uint16_t kNoDecimalsTypes = kAsEnteredType | kBooleanType;
/// Kinds that are never taken for the locale's currency, whatever symbol
/// the record holds: as entered, percent, 0x20 and Boolean.
constexpr uint16_t kNotCurrencyTypes = 0x0131;

// Other flags (`options`).
constexpr uint32_t kThousandsSepBit = 0x0002;
constexpr uint32_t kSymbolBeforeBit = 0x0004;
constexpr uint32_t kFixedDecimalBit = 0x0008;
constexpr uint32_t kKanjiSepBit = 0x0040;
constexpr uint32_t kKanjiBits = 0x00C0;
constexpr uint32_t kSymbolAfterBit = 0x0800;
constexpr uint32_t kSymbolPositionBits = 0x0C04;
constexpr uint32_t kNegativeColorBit = 0x1000;
constexpr uint32_t kBlankIfZeroBit = 0x2000;
constexpr uint32_t kSystemSettingsBit = 0x4000;

} // namespace NumberFormatBits

namespace PictureFormatBits {

constexpr uint32_t kSizingBits = 0x0003;
constexpr uint32_t kProportionalBit = 0x0004;
constexpr uint32_t kHorizontalBits = 0x0028;
constexpr uint32_t kVerticalBits = 0x0090;
constexpr uint32_t kWebViewerBit = 0x0100;
constexpr uint32_t kAutoPlayBit = 0x0200;
constexpr uint32_t kPdfTransparencyBit = 0x0400;

} // namespace PictureFormatBits
