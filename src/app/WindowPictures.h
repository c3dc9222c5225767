#pragma once

#include "win/WinUser.h"

#include <cstdint>
#include <string>
#include <vector>

/// The scripted user's picture of the front document window: the largest
/// drawn window inside it, written as PNG at `path`; false with the reason in
/// `error` when nothing has been drawn yet or the file could not be written.
bool WriteFrontWindowPicture(void* window, const std::string& path, std::string& error);

/// The face of a window that keeps no surface of its own, as the pictures show
/// it (a document window's band above its views, a bar there and its controls,
/// a drop-down's calendar), drawn alone for a display to present: the window
/// system's face painter (Win::FacePainter).
bool PaintWindowFace(HWND window, int width, int height, RECT& part, std::vector<uint32_t>& pixels);
/// A tip's face, as the pictures show it, for a display to present: the window
/// system's tip painter (Win::ToolTipPainter).
bool PaintToolTipFace(const std::u16string& text, int width, int height, std::vector<uint32_t>& pixels);
