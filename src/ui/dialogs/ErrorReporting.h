#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <span>

namespace Quarn {
class DBError;
class Error;
} // namespace Quarn

/// Loads text (group, id) with the alert's current ^1 to ^4 put in, and makes it
/// the alert's message: ^1 becomes the text, ^2 to ^4 empty.
void SetAlertMessage(int32_t group, int32_t id);
/// The same with `text` put in for ^1 first.
void SetAlertMessageWithParam(int32_t group, int32_t id, const Quarn::unistring& text);
/// The same with the error's two counts put in for ^1 and ^2 (both empty when it
/// carries none); the alert's current texts are not used.
void SetAlertMessageWithCounts(int32_t group, int32_t id, const Quarn::Error& error);

/// Hands an engine error to the session, which shows its alert and then lets the
/// engine's own handling run. The one road by which engine errors reach the user.
void ReportError(const Quarn::DBError& error);
/// ReportError with ^1 set to the number and ^2 to ^4 emptied first.
void ReportErrorWithNumber(const Quarn::DBError& error, int64_t number);
/// Shows the alert that belongs to the error; true when the engine's own handling
/// is to run afterwards. Only the session's HandleError calls it. When no alert
/// is shown, the parameter texts a caller set are emptied so that they cannot
/// turn up in a later, unrelated alert.
bool ShowErrorAlert(const Quarn::Error& error);

/// Maps a file-system result code to the engine error that reports it.
Quarn::DBError MapFileSystemError(int16_t code);

/// Set once the sharing alert (error 4000) has been shown: turning a file's
/// sharing on raises it no more.
bool HasShownSharingAlert();

/// How an error code reaches the user.
enum class ErrorAlertRoad : uint8_t {
    kSilent,            ///< nothing is shown
    kSilentToField,     ///< nothing is shown; the front window goes to the failing field
    kMessage,           ///< text (group, id) with the caller's ^1 to ^4
    kCallerMessage,     ///< the caller's message as it stands; only template and kind chosen
    kScriptRule,        ///< kMessage, then the script rule
    kScriptRuleStep,    ///< kMessage, then the script rule while step `step` runs
    kScriptRuleNotStep, ///< kMessage, then the script rule unless step `step` runs
    kFileName,          ///< text (group, id) with ^1 the error's file name
    kCounts,            ///< text (group, id) with ^1, ^2 the error's counts
    kErrorText,         ///< text (group, id) with ^1 the error's own text
    kConflictNames,     ///< text (group, id) with ^1 the lock's conflict names, or "?"
    kFieldName,         ///< text (group, id) with ^1 the failing field's name, or "?"
    kSpecial,           ///< worked out from the error's details, code by code
};

/// One row of the error alert table.
struct ErrorAlertEntry {
    int32_t code{0};
    ErrorAlertRoad road{ErrorAlertRoad::kSilent};
    int16_t group{0};
    int16_t textId{0};
    int16_t templateId{10000};
    uint8_t kind{0};
    int16_t step{0};
};

/// Every code with an alert of its own, in ascending order; any other code is
/// shown as text (129, 956) with its number.
std::span<const ErrorAlertEntry> GetErrorAlertTable();
const ErrorAlertEntry* FindErrorAlert(int32_t code);
