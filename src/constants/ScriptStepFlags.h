#pragma once

#include <cstdint>

/// Flags of the running script step that the command handlers and the dialogs read.
namespace StepFlags {
/// The step carries its own page format and print settings.
constexpr uint32_t kOwnOptions = 0x2000000;
/// The step runs without dialog.
constexpr uint32_t kNoDialog = 128;
/// Paste without style.
constexpr uint32_t kPasteTextOnly = 512;
/// The step sets an explicit state, on when kStateOn is set too.
constexpr uint32_t kSetsState = 0x10000;
constexpr uint32_t kStateOn = 0x20000;
} // namespace StepFlags
