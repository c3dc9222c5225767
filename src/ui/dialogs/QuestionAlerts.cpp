/*
 * Turns error codes into questions and the user's answers back into error codes or script state.
 * Two sorted tables map a code to its text and dialog template, one for general questions and one
 * for formula errors; script step and find failures pick their texts from constants instead. Each
 * road first puts its wording into the shared COVAlert request or the find dialog, then shows it
 * and interprets the button. Because the COVAlert request is shared state, wording must come
 * before Show, and a general question that is not shown empties the request.
 */
#include "ui/dialogs/QuestionAlerts.h"

#include "basekit/Unicode.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBError.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBResource.h"
#include "headless/HostState.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/COVAlertDialog.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/RunningScript.h"
#include "win/WinUser.h"

#include <algorithm>
#include <array>

namespace {

using C = CodeAlertRoad;

// Columns are code, road, text group, text id, template and kind. FindIn searches by halving, so a
// row out of ascending order could make its own code or others unfindable. A text id of 0 belongs
// to the roads that never read it: kDeleteCounts, kScriptMessage and kCallerMessage.
constexpr std::array kCodeAlerts = std::to_array<CodeAlertEntry>({
    {307, C::kMessage, 129, 116, 1011, 2},
    {738, C::kMessage, 129, 115, 24116, 2},
    {809, C::kMessageFocusCancel, 329, 76, 6002, 2},
    {825, C::kFileAndFileError, 329, 37, 10005, 2},
    {851, C::kMessage, 329, 33, 10005, 2},
    {1632, C::kMessage, 329, 88, 2514, 2},
    {1633, C::kMessage, 329, 88, 2514, 2},
    {3201, C::kMessage, 329, 72, 24115, 2},
    {3202, C::kMessage, 329, 604, 10007, 2},
    {3213, C::kMessage, 329, 606, 10007, 2},
    {3215, C::kMessage, 329, 605, 10007, 2},
    {3216, C::kMessage, 329, 1789, 10008, 2},
    {3217, C::kMessage, 329, 616, 10005, 2},
    {3220, C::kMessage, 329, 625, 10005, 2},
    {3221, C::kMessage, 329, 626, 10005, 2},
    {3250, C::kDeleteCounts, 329, 0, 2600, 2},
    {3252, C::kMessage, 329, 591, 10006, 2},
    {3260, C::kMessage, 329, 1173, 2586, 2},
    {3298, C::kMessage, 329, 620, 1012, 2},
    {3300, C::kMessage, 329, 611, 1011, 2},
    {3301, C::kMessage, 329, 612, 1011, 2},
    {3302, C::kErrorText, 329, 62, 1019, 2},
    {3303, C::kErrorText, 329, 63, 1019, 2},
    {3304, C::kMessage, 329, 587, 2600, 2},
    {3305, C::kMessage, 329, 595, 2600, 2},
    {3306, C::kMessage, 329, 648, 10005, 2},
    {3307, C::kMessage, 329, 64, 10003, 2},
    {3308, C::kScriptMessage, 329, 0, 10003, 2},
    {3309, C::kMessage, 329, 589, 1011, 2},
    {3310, C::kMessage, 329, 603, 24115, 2},
    {3311, C::kMessage, 329, 596, 10006, 2},
    {3318, C::kMessage, 329, 628, 10006, 2},
    {3319, C::kMessageFocusCancel, 129, 1248, 6002, 2},
    {3320, C::kMessageFocusCancel, 129, 1249, 6002, 2},
    {3352, C::kMessage, 329, 71, 2513, 2},
    {3353, C::kMessage, 329, 75, 2514, 2},
    {3354, C::kMessage, 329, 1272, 10003, 1},
    {3355, C::kMessage, 329, 1273, 10003, 1},
    {3356, C::kMessage, 129, 47, 10003, 1},
    {3357, C::kFileName, 329, 1979, 10005, 2},
    {3358, C::kFileName, 329, 1980, 10005, 2},
    {3360, C::kMessage, 329, 621, 1013, 2},
    {3413, C::kMessage, 329, 66, 10003, 2},
    {3414, C::kMessage, 329, 588, 2600, 2},
    {3415, C::kMessage, 329, 67, 10005, 2},
    {3416, C::kMessage, 329, 68, 10003, 2},
    {3417, C::kMessage, 329, 613, 10003, 2},
    {3419, C::kMessage, 329, 658, 10006, 2},
    {3424, C::kMessage, 329, 597, 10005, 2},
    {3426, C::kMessage, 329, 145, 2502, 2},
    {3428, C::kMessage, 329, 614, 6005, 2},
    {3429, C::kMessage, 329, 615, 10006, 2},
    {3435, C::kFileName, 329, 622, 10006, 2},
    {3436, C::kFileName, 329, 623, 10010, 2},
    {3439, C::kMessage, 329, 43, 10010, 2},
    {3451, C::kMessage, 329, 70, 2600, 2},
    {3452, C::kMessage, 329, 70, 2600, 2},
    {3454, C::kMessage, 329, 608, 10004, 2},
    {3455, C::kMessage, 329, 609, 1014, 2},
    {3456, C::kMessage, 329, 607, 10003, 1},
    {3460, C::kMessageFocusCancel, 329, 610, 6002, 2},
    {3554, C::kMessage, 329, 666, 10008, 2},
    {3754, C::kMessage, 329, 594, 2600, 2},
    {3800, C::kMessage, 329, 53, 10005, 2},
    {3801, C::kMessage, 329, 542, 10005, 2},
    {3860, C::kWithDetail, 329, 78, 10006, 2},
    {3861, C::kWithDetail, 329, 79, 10006, 2},
    {3960, C::kMessage, 329, 602, 10005, 2},
    {4551, C::kMessage, 329, 831, 10005, 0},
    {4552, C::kMessage, 329, 832, 10005, 0},
    {4560, C::kCallerMessage, 329, 0, 2602, 2},
    {4561, C::kCallerMessage, 329, 0, 10000, 2},
    {4660, C::kMessage, 329, 643, 10000, 2},
    {4693, C::kMessage, 329, 553, 10005, 2},
    {4694, C::kMessage, 329, 554, 10005, 2},
    {4695, C::kMessage, 329, 558, 10005, 2},
    {4704, C::kMessageFocusCancel, 329, 674, 6002, 2},
    {4804, C::kMessage, 329, 69, 10003, 2},
    {4805, C::kMessage, 329, 3116, 10009, 2},
    {8200, C::kMessage, 129, 112, 6004, 2},
});

// Must stay ascending for FindIn as well. There is no kind column because ShowCalcErrorAlert
// passes kCautionKind for every row. Some codes share a text, such as 2 and 7 with 971.
constexpr std::array kCalcAlerts = std::to_array<CalcAlertEntry>({
    {2, 129, 971, 2512},    {7, 129, 971, 2512},    {11, 129, 113, 2512},   {12, 329, 405, 2512},
    {13, 329, 394, 2512},   {19, 329, 407, 2512},   {102, 329, 401, 2512},  {103, 329, 408, 2512},
    {106, 329, 402, 2512},  {1200, 329, 425, 2512}, {1201, 329, 426, 2512}, {1202, 329, 427, 2512},
    {1203, 329, 428, 2512}, {1204, 329, 429, 2512}, {1205, 329, 430, 2512}, {1206, 329, 431, 2512},
    {1207, 329, 432, 2512}, {1208, 329, 433, 2512}, {1209, 329, 434, 2512}, {1211, 329, 436, 2512},
    {1212, 329, 437, 2512}, {1213, 329, 448, 2512}, {1214, 329, 438, 2512}, {1215, 329, 439, 2512},
    {1216, 329, 440, 2512}, {1217, 329, 442, 2512}, {1218, 329, 445, 2512}, {1219, 329, 441, 2512},
    {1222, 329, 447, 2512}, {1224, 329, 449, 2512}, {1225, 329, 673, 2512}, {3050, 329, 394, 2512},
    {3051, 329, 403, 2512}, {3052, 329, 397, 6002}, {3053, 129, 113, 2512}, {3054, 329, 405, 2512},
    {3056, 329, 398, 2512}, {3058, 329, 400, 2512}, {3156, 329, 418, 2512}, {3200, 329, 411, 6002},
    {3203, 329, 409, 6002}, {3204, 329, 410, 6002}, {3205, 329, 412, 6002}, {3206, 329, 413, 6002},
    {3207, 329, 417, 6002}, {3208, 329, 404, 6005}, {3209, 329, 421, 6002}, {3210, 329, 420, 6002},
    {3211, 329, 422, 6002}, {3212, 329, 423, 6006}, {3214, 329, 395, 6002}, {4703, 329, 2187, 2512},
    {8200, 129, 112, 6004}, {8207, 329, 419, 2512},
});

// Both ends of the range are included. Shift silences by code alone, so the same range applies to
// general questions and formula alerts: formula code 3200 is still shown, 3203 is not.
constexpr int32_t kFirstShiftSilenced = 3201;
constexpr int32_t kLastShiftSilenced = 3301;
constexpr int32_t kShiftSilencedName = 8200;
// Codes from here on leave the script's last error alone on Cancel: 3360 can report a cancel to
// the script, 3413 cannot.
constexpr int32_t kFirstQuestionOutsideScripts = 3400;
constexpr int kCautionKind = 2;
constexpr int kTextGroup = 329;
// Button number that the general, formula and find alerts take as Cancel; also the item that
// kMessageFocusCancel focuses.
constexpr int kSecondButton = 2;
constexpr int kDetailText = 80;
/// The formula error whose second text is a text of its own.
constexpr int32_t kCalcWithOwnSecondText = 3212;
constexpr int kCalcOwnSecondText = 424;

constexpr int32_t kNoRecordsFound = 401;
constexpr int kNoRecordsText = 635;
constexpr int kBadRequestText = 636;
constexpr int32_t kModifyFind = 16;
constexpr int32_t kFindErrors[] = {400, 401, 500, 501, 502, 508};

constexpr int kStepErrorTemplate = 2514;
constexpr int kStepFailedText = 73;
constexpr int kStepDataInUseText = 74;
constexpr int32_t kStepUserCancel = 1;
constexpr int32_t kStepNothingFound = 202;
/// The step that finds matching records.
constexpr int32_t kFindMatchingStep = 155;
constexpr int32_t kStepErrorsConfirmed[] = {600, 2015};

// Binary search for an exact code; the table must be sorted by code. lower_bound stops at the
// first entry not below the code, so the equality test is needed: looking up 3214 among the
// general questions lands on 3215 and yields null. Past the last entry it reaches the end, also
// null. The pointer refers into the constant table and stays valid for the whole run.
template <class Table> auto FindIn(const Table& table, int32_t code) -> decltype(&*table.begin()) {
    const auto* it = std::lower_bound(table.begin(), table.end(), code,
                                      [](const auto& entry, int32_t c) { return entry.code < c; });
    return it != table.end() && it->code == code ? &*it : nullptr;
}

Quarn::unistring Text(int group, int id) {
    return Quarn::DBResource::GetResourceString(group, id);
}

// The caller's parameter texts would otherwise turn up in a later, unrelated alert.
int NothingShown() {
    COVAlert::ClearParams();
    COVAlert::SetDetailText({});
    return 1;
}

// Puts the question's message into the alert request.
void WordQuestion(const CodeAlertEntry& entry, const Quarn::Error& error) {
    switch (entry.road) {
    case C::kMessage:
    case C::kMessageFocusCancel:
        SetAlertMessage(entry.group, entry.textId);
        break;
    case C::kWithDetail:
        SetAlertMessage(entry.group, entry.textId);
        COVAlert::SetDetailText(Text(kTextGroup, kDetailText));
        break;
    // The file error is an optional extra on the error; without it ^2 becomes empty, so no text of
    // an earlier caller shows there.
    case C::kFileAndFileError: {
        const auto fileError = Quarn::DBFileError::Retrieve(error);
        SetAlertParams(error.GetFileName(), fileError ? fileError->GetMiscString() : Quarn::unistring());
        SetAlertMessage(entry.group, entry.textId);
        break;
    }
    case C::kFileName:
        SetAlertParams(error.GetFileName());
        SetAlertMessage(entry.group, entry.textId);
        break;
    case C::kDeleteCounts:
        // The first count is itself the text id in group 329, and the second count fills that
        // text's first placeholder. The finished text then becomes the alert's first parameter. An
        // error carrying no counts leaves the caller's parameters untouched.
        if (const auto counts = Quarn::ErrorCount::Retrieve(error)) {
            Quarn::unistring text = Text(kTextGroup, static_cast<int>(counts->GetCount()));
            Quarn::DBResource::SetParamText(text, Quarn::unistring::FromNumber(counts->GetCount2()), 0);
            SetAlertParams(text);
        }
        break;
    case C::kErrorText: {
        const auto* text = Quarn::ErrorString::Retrieve(error);
        SetAlertParams(text ? text->GetText() : Quarn::unistring());
        SetAlertMessage(entry.group, entry.textId);
        break;
    }
    case C::kScriptMessage:
        // Cleared before the alert is shown, so a Cancel recorded afterwards by ShowCodeAlert is
        // not wiped out.
        if (Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime()) runtime->SetLastError(0);
        break;
    case C::kCallerMessage:
        break;
    }
}

} // namespace

std::span<const CodeAlertEntry> GetCodeAlertTable() {
    return kCodeAlerts;
}

const CodeAlertEntry* FindCodeAlert(int32_t code) {
    return FindIn(kCodeAlerts, code);
}

std::span<const CalcAlertEntry> GetCalcAlertTable() {
    return kCalcAlerts;
}

const CalcAlertEntry* FindCalcAlert(int32_t code) {
    return FindIn(kCalcAlerts, code);
}

// The key is read only for codes that can be silenced, and at the moment of the call, so two calls
// for the same error may answer differently.
bool IsAlertSuppressedByShift(const Quarn::Error& error) {
    const int32_t code = error.GetError();
    const bool silenceable =
        (code >= kFirstShiftSilenced && code <= kLastShiftSilenced) || code == kShiftSilencedName;
    return silenceable && Testing::KeyState::IsDown(VK_SHIFT);
}

int ShowCodeAlert(const Quarn::Error& error) {
    // Each early exit goes through NothingShown, which returns 1, the same as the first button. A
    // caller therefore can't tell a silenced or unknown code from an answer of 1.
    if (!error.IsError() || IsAlertSuppressedByShift(error)) return NothingShown();
    const CodeAlertEntry* entry = FindCodeAlert(error.GetError());
    if (!entry) return NothingShown();
    const bool scriptMayCancel = entry->code < kFirstQuestionOutsideScripts;
    WordQuestion(*entry, error);
    // The focus choice is this question's own: later alerts keep theirs.
    const int focusFlag = COVAlert::GetFocusFlag();
    const int focusItem = COVAlert::GetFocusItem();
    // Set only after the current choice was saved above, and undone right after Show, whatever the
    // answer.
    if (entry->road == C::kMessageFocusCancel) COVAlert::SetFocusItem(1, kSecondButton);
    const int result = COVAlert::Show(entry->templateId, entry->kind);
    COVAlert::SetFocusItem(focusFlag, focusItem);
    // The script learns of the cancel through its last error; it is not aborted here. Without a
    // running script only the returned button carries the answer.
    if (result == kSecondButton && scriptMayCancel) {
        if (Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime()) runtime->SetLastError(Quarn::Error::kUserCancel);
    }
    return result;
}

// Cuts the faulty part out of the formula by the error's span, with both ends forced into the text
// so that substr can't throw. For a formula of 10 characters, a span 4 to 7 gives the 3 characters
// from index 4, while 12 to 15 collapses to 10 to 10 and is treated as a place.
Quarn::unistring CalcFaultText(const Quarn::Error& error, const Quarn::unistring& formula) {
    const Quarn::DBScanError* span = Quarn::DBScanError::Retrieve(error);
    if (!span) return formula;
    const size_t size = formula.size();
    const size_t begin = std::min<size_t>(size_t(std::max(span->Begin(), 0)), size);
    // The lower bound is begin, not 0: a reversed span such as 6 to 2 becomes the empty span 6 to
    // 6 instead of a negative length.
    const size_t end = std::clamp<size_t>(size_t(std::max(span->End(), 0)), begin, size);
    if (begin < end) return formula.substr(begin, end - begin);
    // An empty span marks a place (the end of an unfinished formula): what
    // comes before it on its line shows where the user stopped.
    if (begin == 0) return {};
    // The search starts at the character before the place, which is why begin 0 had to return
    // earlier: 0 - 1 would wrap to a huge index. In "a = 1\rb + " with the place at 10, the break
    // is at 5, the line starts at 6, and "b + " is trimmed to "b +". Right after a break the
    // result is empty.
    const size_t lineEnd = formula.find_last_of(u"\r\n", begin - 1);
    const size_t from = lineEnd == Quarn::unistring::npos ? 0 : lineEnd + 1;
    Quarn::unistring before = formula.substr(from, begin - from);
    while (!before.empty() && (before.back() == u' ' || before.back() == u'\t')) before.pop_back();
    return before;
}

// The error is both input and answer, so everything needed from it is read before it is replaced.
// The table lookup comes before the Shift test: a code without a formula alert keeps its error
// even while Shift is held.
void ShowCalcErrorAlert(Quarn::DBError& error, const Quarn::unistring& formula,
                        const Quarn::unistring& second, bool force) {
    if (!error.IsError()) return;
    const CalcAlertEntry* entry = FindCalcAlert(error.GetError());
    if (!entry) return;
    if (IsAlertSuppressedByShift(error) && !force) {
        error = Quarn::DBError();
        return;
    }
    const Quarn::unistring secondText =
        entry->code == kCalcWithOwnSecondText ? Text(kTextGroup, kCalcOwnSecondText) : second;
    // The placeholders are filled here rather than by the alert, so the alert receives the
    // finished message as its first parameter, with the second text alongside.
    const Quarn::unistring message = Quarn::Unicode::ParamText(Text(entry->group, entry->textId),
                                                               CalcFaultText(error, formula), secondText, {}, {});
    SetAlertParams(message, secondText);
    if (COVAlert::Show(entry->templateId, kCautionKind) == kSecondButton)
        error = Quarn::DBError(Quarn::Error::kUserCancel);
    else
        error = Quarn::DBError();
}

// Asks only while a script is running, may be aborted and does not capture its errors; otherwise
// the error passes without a dialog. Codes matching neither group below are ignored too, since
// textId stays 0.
void ShowScriptStepErrorAlert(const Quarn::Error& error) {
    RunningScript* script = GetRunningScript();
    Quarn::ScriptRuntimeBase* runtime = script ? &script->GetRuntimeBase() : nullptr;
    if (!runtime || !runtime->AllowAbort() || runtime->CaptureErrors() || !runtime->IsRunning()) return;
    const int32_t code = error.GetError();
    int textId = 0;
    // Tested first, so a code the runtime counts as shared gets this text even if it would also
    // match the second group. Code 202 counts only in step 155; in other steps it raises no alert
    // unless the runtime lists it as shared.
    if (runtime->SharedErrorsThatCauseConfirmAlert(code) ||
        std::ranges::find(kStepErrorsConfirmed, code) != std::end(kStepErrorsConfirmed))
        textId = kStepDataInUseText;
    else if (code == kStepUserCancel ||
             (code == kStepNothingFound && runtime->GetStepID() == kFindMatchingStep))
        textId = kStepFailedText;
    if (textId == 0) return;
    SetAlertParams(Quarn::Unicode::ParamText(Text(kTextGroup, textId), script->GetStepName(), {}, {}, {}));
    // Closing the dialog with anything but button 1 stops the script, so a new button would abort
    // as well unless handled here.
    if (COVAlert::Show(kStepErrorTemplate, 0) != 1) runtime->AbortScript();
}

// Codes outside kFindErrors return before a dialog is made, with the error unchanged. Among the
// listed ones, 401 gets its own text and the other five share one.
void ShowFindErrorAlert(Quarn::DBError& error) {
    const int32_t code = error.GetError();
    if (std::ranges::find(kFindErrors, code) == std::end(kFindErrors)) return;
    CFindAlertDialog dialog;
    dialog.SetParamTexts(Text(kTextGroup, code == kNoRecordsFound ? kNoRecordsText : kBadRequestText));
    // The answer travels back in the error: button 1 replaces, say, 401 with 16, and button 2
    // replaces it with the user-cancel code. Another result keeps 401 for the caller to see.
    switch (dialog.DoModal()) {
    case 1:
        error = Quarn::DBError(kModifyFind);
        break;
    case kSecondButton:
        error = Quarn::DBError(Quarn::Error::kUserCancel);
        break;
    default:
        break;
    }
}
