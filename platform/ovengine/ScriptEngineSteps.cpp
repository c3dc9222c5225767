#include "dbcore/DBCursor.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"
#include "ovengine/DataSourceFiles.h"
#include "ovengine/ScriptCallerWindows.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVODBCStepSource.h"
#include "ovengine/OVSimpleODBC.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"

#include <cmath>

// The steps the engine performs itself, after the program left them to it.

namespace Quarn {

namespace {

namespace id = ScriptStepID;

/// No window for a step that acts on one.
constexpr int32_t kNoWindow = 112;
/// A block step where it does not belong, or a block left open.
constexpr int32_t kBlockMisplaced = 3702;
constexpr int32_t kBlockOpen = 3703;

bool IsTrue(const DBData& value) {
    if (value.IsEmpty()) return false;
    return value.GetAsNumber() != 0.0;
}

DBFieldSpec AsFieldSpec(const ScriptStepOptions::FieldRef& field, const OVWindowModel& window) {
    KTSerialKey<9> occurrence = field.tableAliasKey;
    if (occurrence.GetValue() == 0 && window.GetLayout()) occurrence = window.GetLayout()->GetTableAliasKey();
    return DBFieldSpec(occurrence, field.fieldKey);
}

} // namespace

DBError ScriptRuntimeBase::GoToStepField(OVWindowModel& window) {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    const OVScript::Step* step = frame && frame->script ? frame->script->GetStep(frame->index) : nullptr;
    if (!step || step->options.field.IsEmpty()) return DBError();
    return window.GotoField(window.GetFileUser(), AsFieldSpec(step->options.field, window));
}

DBError ScriptRuntimeBase::PerformExecuteSQL(const ScriptStep& step, const ScriptStepOptions& options,
                                              OVWindowModel* window) {
    OVODBCConnProfile profile;
    if (!ODBCStepSource::Read(options, profile)) return DBError(kStepOptionsMissing);
    unistring statement;
    if (!step.HasFlag(ScriptStep::kNoDialog)) {
        // The window shows the statement (a calculated one worked out) and
        // hands back what the user let run; a cancel ends the step. Without a
        // window to show it over, nothing runs unseen.
        if (!window) return DBError(kNoWindow);
        statement = profile.GetQuery();
        if (DBError error = DoExecuteSQLUI(*window, statement, profile); error.IsError()) return error;
    } else if (profile.GetQueryKind() == OVODBCConnProfile::kQueryCalculated) {
        DBData value;
        if (DBError error = SolveCalculation(1, value); error.IsError()) return error;
        statement = value.GetAsText();
    } else {
        statement = profile.GetQuery();
    }
    if (statement.find_first_not_of(u" \t\r\n\u2029") == unistring::npos)
        return DBError(OVODBCError::kNoStatement);
    // The statement is the user's own and goes to the source as it stands:
    // the program adds nothing to it. The source commits each statement.
    OVSimpleODBC connection;
    if (DBError error = connection.Connect(profile.GetDataSourceName(), profile.GetUserNameW(), profile.GetPassword());
        error.IsError())
        return error;
    const DBError error = connection.ExecuteDirect(statement);
    connection.Disconnect(error.IsError());
    return error;
}

DBError ScriptRuntimeBase::PerformEngineStep(const ScriptStep& step) {
    ScriptStackElement* frame = GetCurrentStackFrame();
    if (!frame || !frame->script) return DBError(kStepNotAvailable);
    const OVScript& script = *frame->script;
    const OVScript::Step& full = *script.GetStep(frame->index);
    const ScriptStepOptions& options = full.options;
    const bool confirm = !step.HasFlag(ScriptStep::kNoDialog) && GetConfirmation();

    // The blocks and the script's own state need no window.
    switch (step.GetStepID()) {
    case id::kIf: {
        // A condition that cannot be evaluated takes no branch of the chain:
        // its steps could do what the script never meant to do.
        DBData condition;
        if (DBError error = SolveCalculation(0, condition); error.IsError()) {
            const size_t end = script.FindEndIf(frame->index);
            if (end != OVScript::kNoStep) frame->next = end + 1;
            return error;
        }
        if (IsTrue(condition)) return DBError();
        // Each Else If of the chain is tested in turn until one holds; an
        // Else, or the End If, takes the rest.
        const size_t from = frame->index;
        size_t clause = script.FindNextClause(from);
        while (clause != OVScript::kNoStep && script.GetStep(clause)->step.GetStepID() == id::kElseIf) {
            frame->index = clause;
            DBError error = SolveCalculation(0, condition);
            if (error.IsError()) {
                frame->index = from;
                const size_t end = script.FindEndIf(from);
                if (end != OVScript::kNoStep) frame->next = end + 1;
                return error;
            }
            if (IsTrue(condition)) {
                frame->next = clause + 1;
                return DBError();
            }
            clause = script.FindNextClause(clause);
        }
        frame->index = from;
        if (clause == OVScript::kNoStep) return DBError(kBlockOpen);
        frame->next = clause + 1;
        return DBError();
    }
    case id::kElseIf:
    case id::kElse: {
        // Reached from a clause that was taken: the chain is done.
        const size_t end = script.FindEndIf(frame->index);
        if (end == OVScript::kNoStep) return DBError(kBlockMisplaced);
        frame->next = end + 1;
        return DBError();
    }
    case id::kEndIf:
    case id::kLoop:
        return DBError();
    case id::kExitLoopIf: {
        const size_t end = script.FindLoopEnd(frame->index);
        if (end == OVScript::kNoStep) return DBError(kBlockMisplaced);
        // A condition that cannot be evaluated leaves the loop rather than
        // letting it run without end.
        DBData condition;
        DBError error = SolveCalculation(0, condition);
        if (error.IsError() || IsTrue(condition)) frame->next = end + 1;
        return error;
    }
    case id::kEndLoop: {
        const size_t start = script.FindLoopStart(frame->index);
        if (start == OVScript::kNoStep) return DBError(kBlockMisplaced);
        frame->next = start + 1;
        return DBError();
    }
    case id::kSetVariable: {
        DBData value;
        if (DBError error = SolveCalculation(1, value); error.IsError()) return error;
        return DoSetVariable(options.name, value);
    }
    case id::kPerformScript: {
        DBData parameter;
        if (!full.text.empty())
            if (DBError error = SolveCalculation(0, parameter); error.IsError()) return error;
        KTSerialKey<9> key = step.GetScriptKey();
        OVFileUser* scriptFile = frame->fileUser;
        OVWindowModel* scriptWindow = nullptr;
        // A script of another file: the step's second key names the data
        // source whose file holds it; it runs there, in a window of that file.
        const KTSerialKey<9> reference(step.GetSecondKey());
        if (reference.GetValue() != 0) {
            RefCountedObjPtr<DBFileUser> other;
            if (OpenDataSourceFile(*frame->fileUser, reference, other).IsError()) return DBError(kScriptMissing);
            scriptFile = dynamic_cast<OVFileUser*>(other.get());
            if (!scriptFile || !scriptFile->IsOpen()) return DBError(kScriptMissing);
            scriptWindow = WindowForScriptFile(GetSession(), *scriptFile);
            if (!scriptWindow) return DBError(kNoWindow);
        }
        OVFileUser& fileUser = *scriptFile;
        if (key.GetValue() == 0 && !options.name.empty())
            fileUser.GetScriptCatalog().GetKeyByName(options.name, key);
        if (key.GetValue() == 0) return DBError(kScriptMissing);
        // The caller goes on after this step once the script it calls is done.
        DBError pushed = PushFrame(fileUser, key, parameter);
        if (!pushed.IsError() && scriptWindow) {
            KeepCallerWindow(*mStack.back(), mWindow.get());
            mWindow = scriptWindow;
        }
        return pushed;
    }
    case id::kExitScript: {
        if (!full.text.empty()) {
            DBData result;
            if (DBError error = SolveCalculation(0, result); error.IsError()) return error;
            frame->result = result;
        }
        frame->next = script.GetStepCount();
        return DBError();
    }
    case id::kSetErrorCapture:
        SetCaptureErrors(step.GetStepValue() != 0);
        return DBError();
    case id::kAllowUserAbort:
        SetAllowAbort(step.GetStepValue() != 0);
        return DBError();
    case id::kPauseResume:
        return DoPauseResume();
    case id::kExecuteSQL:
        return PerformExecuteSQL(step, options, GetWindow(true));
    default:
        break;
    }

    OVWindowModel* window = GetWindow(true);
    if (!window) return DBError(kNoWindow);
    switch (step.GetStepID()) {
    case id::kGoToLayout: {
        KTSerialKey<9> key;
        switch (step.GetStepValue()) {
        case ScriptStep::kLayoutOriginal:
            key = frame->originalLayoutKey;
            break;
        case ScriptStep::kLayoutByKey:
            key = step.GetLayoutKey();
            break;
        case ScriptStep::kLayoutByName: {
            DBData name;
            if (DBError error = SolveCalculation(0, name); error.IsError()) return error;
            if (!window->GetFileUser().GetLayoutCatalog().GetKeyByName(name.GetAsText(), key))
                return DBError(DBError::kDataMissing);
            break;
        }
        case ScriptStep::kLayoutByNumber: {
            // The number counts layouts as the Layouts menu lists them: in the
            // catalog's own order, folders and separators not counted.
            DBData number;
            if (DBError error = SolveCalculation(0, number); error.IsError()) return error;
            const double wanted = std::floor(number.GetAsNumber());
            const DBCatalog& layouts = window->GetFileUser().GetLayoutCatalog();
            double counted = 0;
            for (const KTSerialKey<9>& member : layouts.GetOrder(KCustomList)) {
                if (layouts.GetMemberFlags(member) & (DBCatalog::kFolderBegin | DBCatalog::kFolderEnd)) continue;
                if (layouts.GetMemberName(member) == u"-") continue;
                if (++counted == wanted) {
                    key = member;
                    break;
                }
            }
            if (key.GetValue() == 0) return DBError(DBError::kDataMissing);
            break;
        }
        default:
            return DBError(kStepNotAvailable);
        }
        if (key.GetValue() == 0) return DBError(DBError::kDataMissing);
        return window->GotoLayout(key);
    }
    case id::kGoToRecord: {
        const bool find = window->GetUserMode() == DataEntryView::kFindMode;
        int64_t current = 0;
        int64_t highest = 0;
        if (find) {
            current = static_cast<int64_t>(window->GetCurrentRequest());
            highest = static_cast<int64_t>(window->GetRequestCount());
        } else {
            const DBRowSet* rows = window->GetRowSet();
            const DBRecordCursor* cursor = window->GetCursor();
            if (!rows || !cursor) return DBError(kGotoOutOfRange);
            current = static_cast<int64_t>(cursor->GetRowOffset());
            highest = static_cast<int64_t>(rows->GetRowCount());
        }
        int64_t target = current;
        bool exitLoop = false;
        if (DBError error = GetGotoValue(current, 1, highest, target, exitLoop); error.IsError())
            return error;
        if (exitLoop) {
            ProcessExitLoop();
            return DBError();
        }
        if (target == current) return DBError();
        return window->SelectRow(static_cast<uint64_t>(target));
    }
    case id::kDeleteAllRecords:
        return window->DeleteAllRows(confirm);
    case id::kShowAllRecords:
        return window->ShowAllRecords();
    case id::kSortRecords: {
        if (options.sortLevels.empty()) {
            // Without an order of its own the step asks, unless it may not.
            if (step.HasFlag(ScriptStep::kNoDialog)) return DBError(kStepOptionsMissing);
            return window->SortRecords(true, nullptr);
        }
        DBSortSpec order;
        for (const ScriptStepOptions::SortLevel& level : options.sortLevels)
            order.AddEntry(DBSortSpec::Entry(AsFieldSpec(level.field, *window), !level.descending));
        return window->SortRecords(false, &order);
    }
    case id::kUnsortRecords:
        return window->UnsortRecords();
    case id::kGoToField:
        return GoToStepField(*window);
    case id::kNewRecord:
        return window->CreateRow(false, false, false, true);
    case id::kDeleteRecord:
        return window->DeleteRow(confirm);
    case id::kCommitRecord:
        return window->CommitRecord();
    case id::kSetField: {
        if (options.field.IsEmpty()) return DBError(kStepOptionsMissing);
        DBData value;
        if (DBError error = SolveCalculation(0, value); error.IsError()) return error;
        return window->SetCurrentFieldData(AsFieldSpec(options.field, *window), value);
    }
    case id::kEnterBrowseMode:
        return window->SetUserMode(DataEntryView::kBrowseMode);
    case id::kEnterFindMode:
        return window->EnterFindMode(options.requests.empty());
    case id::kPerformFind: {
        if (options.requests.empty()) {
            if (window->GetUserMode() == DataEntryView::kFindMode) return window->FindRecords(false, false);
            if (window->GetRequests().IsEmpty()) return DBError(DBError::kNoFindCriteria);
            return window->FindRecords(window->GetRequests());
        }
        const OVLayout* layout = window->GetLayout();
        if (!layout) return DBError(DBError::kInvalidRequest);
        DBRequestSet requests(layout->GetTableAliasKey());
        for (const ScriptStepOptions::Request& stored : options.requests) {
            DBRequestSet::Request request;
            for (const ScriptStepOptions::Criterion& criterion : stored.criteria)
                request.push_back(
                    {AsFieldSpec(criterion.field, *window), criterion.text, DBRequestSet::kMatchCriterion});
            requests.AddRequest(std::move(request), stored.omit);
        }
        if (window->GetUserMode() != DataEntryView::kBrowseMode)
            if (DBError error = window->SetUserMode(DataEntryView::kBrowseMode); error.IsError())
                return error;
        window->SetRequests(requests);
        return window->FindRecords(requests);
    }
    case id::kFindMatchingRecords: {
        const uint16_t how = step.GetStepValue() == 0 ? uint16_t(ScriptStep::kMatchReplace) : step.GetStepValue();
        if (how > ScriptStep::kMatchExtend) return DBError(kStepNotAvailable);
        if (!options.field.IsEmpty())
            if (DBError error = GoToStepField(*window); error.IsError()) return error;
        return window->FindMatchingRecords(how == ScriptStep::kMatchConstrain, how == ScriptStep::kMatchExtend);
    }
    case id::kOmitRecord:
        return window->OmitRecords(true, false);
    case id::kShowOmittedOnly:
        return window->FindOmittedRecords();
    case id::kRefreshObject:
        return DoRefreshObject(*window, step.GetStepValue() == 1);
    case id::kNewWindow: {
        // A copy of the script's window on the step's layout (its own when the
        // step names none). A card is made hidden and given its kind before it
        // shows, so that it first appears as a card, over its parent.
        const auto style = options.values.find(ScriptStep::kWindowStyleValue);
        const bool card = style != options.values.end() && style->second == ScriptStep::kCardWindowStyle;
        const KTSerialKey<9> layout = step.GetLayoutKey();
        OVSession* session = GetSession();
        if (!session) return DBError(kNoWindow);
        OVWindowModel* opened =
            session->OpenWindow(window->GetFileUser(), window, nullptr, nullptr, card, true, layout, 0);
        if (!opened) return DBError(kNoWindow);
        // On a layout of its own the window shows it as the layout is viewed,
        // as going to the layout does, not as its source was.
        if (const OVLayout* shown = opened->GetLayout();
            shown && !layout.IsEmpty() && !(layout == window->GetLayoutKey()) &&
            opened->GetViewStyle() != shown->GetViewStyle())
            (void)opened->SetViewStyle(shown->GetViewStyle());
        if (card) {
            opened->SetWindowStyles(opened->GetWindowStyles() | OVWindowModel::kCardStyle);
            opened->SetCardWindowParent(window);
            opened->SetPlayCardWindowAnimation(true);
            opened->OnWindowStyleChange();
            opened->ShowWindow();
        }
        return DBError();
    }
    default:
        return DBError(kStepNotAvailable);
    }
}

} // namespace Quarn
