#pragma once

#include "dbcore/KTKey.h"
#include "ovengine/OVStyle.h"

#include <cstdint>

class CCmdUI;
class OVDocWindow;

/// A style colour from three bytes, each divided by 255, opaque.
Quarn::OVStyle::Color ColorFromRGBBytes(uint8_t red, uint8_t green, uint8_t blue);
/// A style colour as a COLORREF 0x00BBGGRR, each channel times 255 and
/// truncated; no colour gives XColorPalette::kNoColorRef.
uint32_t StyleColorToColorRef(const Quarn::OVStyle::Color& color);
/// The style colour of a COLORREF; kNoColorRef gives no colour.
Quarn::OVStyle::Color ColorRefToStyleColor(uint32_t colorRef);

/// The colour and line commands of layout mode: the fill, line and text
/// colour blocks (0xA100, 0xA200, 0xA300 with the palette index in the low
/// byte), line widths (0xA000) and patterns (0xA400). They set the selection's
/// props, which apply themselves to the selected objects.
void PerformColorLineCommand(OVDocWindow& window, uint32_t command);
/// Enables and marks an item of those blocks by the selection's props; 0.
int UpdateColorLineCommandUI(OVDocWindow& window, CCmdUI& commandUI, uint32_t command);
/// The key of the first selected object of the window's layout; kNoObjectKey when none is.
Quarn::KTSerialKey<9> GetFirstSelectedObjectKey(OVDocWindow& window);
