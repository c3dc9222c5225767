#pragma once

/// Creates the process-wide spelling checker; failures are silent.
void StartSpelling();
void StopSpelling();
bool IsSpellingReady();
/// Notes whether the keyboard's input method offers reconversion.
void InitKeyboardLayoutSupport();

namespace Quarn {
class OVFileUser;
}
/// Loads the file's spelling options and opens its dictionaries when it finishes opening.
void SetUpFileSpelling(Quarn::OVFileUser& file);

namespace Quarn {
class Error;
}
/// Asks the user for a message and sends it to the users who hold the lock that
/// the error names; the message dialog is not built yet, so nothing is sent.
void SendMessageToLockHolder(const Quarn::Error& error);
/// How often SendMessageToLockHolder was asked for (tests).
int GetLockHolderMessageRequestCount();
