#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <span>

namespace Quarn {
class DBError;
class Error;
} // namespace Quarn

/// True when the code is one of the questions the user silences by holding
/// Shift (3201 to 3301, and 8200) and Shift is down.
bool IsAlertSuppressedByShift(const Quarn::Error& error);

/// Shows the question that belongs to the code (the table below) and returns
/// the button (1, 2, 3); returns 1 without showing anything for 0, for a code
/// without a question and for a question silenced with Shift. Cancel (2) in a
/// question below 3400 tells a running script that the user cancelled. The
/// caller's parameter texts are used, or emptied when nothing is shown.
int ShowCodeAlert(const Quarn::Error& error);

/// What a formula alert names as ^1: the characters of `formula` that the
/// error's span covers (the field, function or fragment at fault; for a span
/// that only marks a place, the line's text up to it), or `formula` as it
/// stands when the error carries no span (a question about a field passes the
/// field's name there).
Quarn::unistring CalcFaultText(const Quarn::Error& error, const Quarn::unistring& formula);

/// Explains an error in a formula being entered: shows the code's alert with
/// the part of the formula at fault as ^1 (CalcFaultText) and the second text
/// as ^2. The caller passes the formula as the engine checked it, so that the
/// error's span falls on the same characters. Cancel turns the error
/// into 1; any other answer into 0 (the formula is taken as it is), and so
/// does a silenced alert unless `force`. A code without an alert stays as it is.
void ShowCalcErrorAlert(Quarn::DBError& error, const Quarn::unistring& formula,
                        const Quarn::unistring& second, bool force);

/// Tells the user that the running script's current step failed, where the
/// user may stop the script; any answer but Continue aborts it.
void ShowScriptStepErrorAlert(const Quarn::Error& error);

/// Lets the user react to a find that failed (401 no records, 400, 500 to 502,
/// 508 a request that is not valid): Modify Find turns the error into 16,
/// Cancel into 1, Continue leaves it.
void ShowFindErrorAlert(Quarn::DBError& error);

/// How a code's question is worded.
enum class CodeAlertRoad : uint8_t {
    kMessage,            ///< text (group, id) with the caller's ^1 to ^4
    kMessageFocusCancel, ///< kMessage with the focus on button 2
    kFileAndFileError,   ///< ^1 the error's file name, ^2 its file error's text, then the text
    kFileName,           ///< ^1 the error's file name, then the text
    kDeleteCounts,       ///< text (329, first count) with ^1 the second count; else the caller's message
    kErrorText,          ///< text (group, id) with ^1 the error's own text
    kCallerMessage,      ///< the caller's message as it stands
    kScriptMessage,      ///< the caller's message; the running script's last error is cleared first
    kWithDetail,         ///< kMessage with the detail text (329, 80)
};

struct CodeAlertEntry {
    int32_t code{0};
    CodeAlertRoad road{CodeAlertRoad::kMessage};
    int16_t group{329};
    int16_t textId{0};
    int16_t templateId{10000};
    uint8_t kind{2};
};

/// Every code with a question, in ascending order.
std::span<const CodeAlertEntry> GetCodeAlertTable();
const CodeAlertEntry* FindCodeAlert(int32_t code);

/// A formula error's text and template.
struct CalcAlertEntry {
    int32_t code{0};
    int16_t group{329};
    int16_t textId{0};
    int16_t templateId{2512};
};

/// Every formula error with an alert, in ascending order.
std::span<const CalcAlertEntry> GetCalcAlertTable();
const CalcAlertEntry* FindCalcAlert(int32_t code);
