#pragma once

// The program's side of display_bench, apart from its X side: Xlib names a type
// Display, as the display layer names its namespace.

#include <cstdint>
#include <string>

namespace DisplayBench {

/// Shows the program on the display DISPLAY names, on a copy of the sample,
/// with the City field entered; false with the reason when it cannot.
bool Start(std::string& error);
/// Runs what the program has to do now: its messages, the desktop's events,
/// its clock (waiting at most a millisecond for them).
void PumpOnce();
/// Makes the main window this size (its client area).
void ResizeMain(int width, int height);
/// Tells the display all of the main window's pixels changed.
void DamageAll();
/// The document window's pixels, for a bare paint of the same buffer.
const uint32_t* DocumentPixels(int& width, int& height);
void Stop();

} // namespace DisplayBench
