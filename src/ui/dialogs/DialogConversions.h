#pragma once

#include "ovengine/OVStyle.h"
#include "ui/dialogs/LayoutUnits.h"

#include <cstdint>

// The conversions between what a dialog shows and what a layout stores, shared by the
// dialogs and by layout mode's commands and inspector above them.

/// A style colour from three bytes, each divided by 255, opaque.
Quarn::OVStyle::Color ColorFromRGBBytes(uint8_t red, uint8_t green, uint8_t blue);
/// A style colour as a COLORREF 0x00BBGGRR, each channel times 255 and
/// truncated; no colour gives XColorPalette::kNoColorRef.
uint32_t StyleColorToColorRef(const Quarn::OVStyle::Color& color);
/// The style colour of a COLORREF; kNoColorRef gives no colour.
Quarn::OVStyle::Color ColorRefToStyleColor(uint32_t colorRef);

