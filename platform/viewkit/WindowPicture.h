#pragma once

struct HWND__;
namespace Quarn {
class Error;
class UniversalPath;
} // namespace Quarn

/// Writes what was presented in a window (its surface in the window system) as
/// PNG. Errors as RasterGraphics::WritePNG; RasterGraphics::kNoViewError for a
/// window that was never drawn into.
Quarn::Error WriteWindowPicturePNG(HWND__* window, const Quarn::UniversalPath& path);
