#pragma once

#include "win/WinUser.h"

/// The main frame's timer: ticks every 10, 50 or 250 ms and drives the background work.
constexpr UINT_PTR kMainTimerId = 1;

/// The tick of the main frame's timer 1.
void OnMainTimer(UINT_PTR timerId);
/// The background pass; `modal` is the tick's modal test.
void DoBackgroundWork(bool modal);
/// Whether modal user interface of any kind is up.
bool IsModalUIUp();
/// Performs pending font and locale changes.
void ApplyPendingSystemChanges();
/// Lets every open document window re-apply system settings.
void RefreshWindowsAfterSettingChange();
/// The interval timer 1 needs now: 10 ms while a script runs or waits, 50 ms
/// while the application is active, 250 ms in the background.
UINT MainTimerInterval();
/// (Re)starts timer 1 with the interval that fits the current state.
void ResetMainTimer();
void StopMainTimer();
