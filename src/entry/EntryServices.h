#pragma once

/// Creates the process-wide spelling checker; failures are silent.
void StartSpelling();
void StopSpelling();
bool IsSpellingReady();
/// Notes whether the keyboard's input method offers reconversion.
void InitKeyboardLayoutSupport();
/// Asks the front window's active object to close its drop-down list or calendar;
/// without a front window nothing happens and the result is null.
void* CloseFrontWindowPopup(int flag);

namespace Quarn {
class OVFileUser;
}
/// Loads the file's spelling options and opens its dictionaries when it finishes opening.
void SetUpFileSpelling(Quarn::OVFileUser& file);
