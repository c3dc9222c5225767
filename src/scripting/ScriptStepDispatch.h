#pragma once

#include <cstdint>

/// The highest step id the program performs; every higher one is the engine's.
constexpr int32_t kLastDispatchedStep = 181;
/// The commands of the steps Insert Picture (56) and Insert File (131), as the
/// document window's command handlers number them.
constexpr uint32_t kInsertPictureCommand = 50216;
constexpr uint32_t kInsertFileCommand = 50257;

/// Whether the program performs the step (else DispatchStep leaves it to the
/// engine with error 4).
bool IsStepDispatched(int32_t stepId);
