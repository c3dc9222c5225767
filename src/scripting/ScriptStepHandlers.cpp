// The step handlers of windows, files, other programs and dialogs. Those whose
// work is not built here refuse with error 3 and leave everything as it was.
#include "scripting/COpenURLDlog.h"
#include "scripting/CShowCustomDialog.h"
#include "scripting/DDEExecute.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ShellRequests.h"

#include "basekit/Directory.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "netkit/UrlFetch.h"
#include "docwindow/OVDocWindow.h"
#include "files/SaveCopy.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XResource.h"
#include "platkit/XURL.h"
#include "layout/window/DSDocPreviewController.h"
#include "ui/dialogs/AppAddresses.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialPhone.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/FileChoosers.h"
#include "find/ProgramFindState.h"
#include "scripting/ScriptCommands.h"
#include "ui/dialogs/AppWindowList.h"
#include "docwindow/controllers/DocWindowArranger.h"
#include "find/FindReplaceDialogs.h"
#include "find/FindReplaceSettings.h"
#include "ovengine/OVSession.h"
#include "platkit/XSound.h"
#include "win/WinSystemParams.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr int32_t kNotAvailable = Quarn::ScriptRuntimeBase::kStepNotAvailable;
constexpr int32_t kForEngine = Quarn::ScriptRuntimeBase::kStepForEngine;
constexpr int32_t kOptionsMissing = Quarn::ScriptRuntimeBase::kStepOptionsMissing;
// A step that cannot act in its window (a hosted file), and a file it names
// that cannot be made.
constexpr int32_t kStepNotPossible = 3;
constexpr int32_t kStepFileNotCreatable = 800;

Quarn::DBError NotAvailable() {
    return Quarn::DBError(kNotAvailable);
}

// The step names no window that exists.
constexpr int32_t kNoWindow = 112;
// Perform Find/Replace: what it finds and what replaces it; a script
// trigger took over before the run was done.
constexpr int32_t kFindTextCalc = 0, kReplaceTextCalc = 1;
constexpr int32_t kTriggerTookOver = 3000;
// Adjust Window's choices.
enum : uint16_t { kResizeToFit = 1, kMaximize = 2, kMinimize = 3, kRestore = 4, kHide = 5 };
// Allow Formatting Bar's step flag: the bar may show.
constexpr uint32_t kAllowFormattingBarFlag = 0x20000;
// Undo/Redo's commands: undo, redo, and the toggle between them.
constexpr uint32_t kUndoStepCommand = 49320;
constexpr uint32_t kRedoStepCommand = 49321;
constexpr uint32_t kToggleUndoCommand = 57643;
constexpr uint32_t kNewFileCommand = 57600;
// Get Directory: the chooser's title and the folder it starts in; the step
// flag that offers a new folder.
constexpr int32_t kFolderTitleCalc = 3;
constexpr int32_t kStartFolderCalc = 4;
constexpr uint32_t kNewFolderFlag = 0x100;

// Open URL's and Insert from URL's one calculation: the address.
constexpr int32_t kAddressCalc = 0;
// What Insert from URL reads at most, and for how long.
constexpr int32_t kInsertTimeoutSeconds = 30;
constexpr size_t kInsertMaxBytes = size_t(8) << 20;
// The page could not be read (no connection, an error status, too large).
constexpr int32_t kURLNotRead = 2009;
/// Dial Phone's number.
constexpr int32_t kNumberCalc = 0;

// Send Event's options: the event (a four-character code), where its command
// line comes from, and whether the program comes to the front.
constexpr uint16_t kEventValue = 1;
constexpr uint16_t kCommandSourceValue = 3;
constexpr uint16_t kBringToFrontValue = 5;
constexpr int32_t kOpenDocumentEvent = 0x6F646F63; // 'odoc'
enum : int32_t { kCommandFromFile = 0, kCommandFromCalculation = 1 };
constexpr int32_t kCommandCalc = 0;
constexpr int kShowRestore = 9;
constexpr int kShowMinimizedInactive = 7;

// Send DDE Execute's calculations: the service, the topic (when the step's
// value asks for one; else the step names a file), the command.
constexpr int32_t kServiceCalc = 0;
constexpr int32_t kTopicCalc = 1;
constexpr int32_t kExecuteCommandCalc = 2;

// The first path of the step's list (one a line) that the test takes; a
// relative one is taken beside the database file. None: false.
template <typename Takes>
bool FindStepPath(const Quarn::unistring& list, const Quarn::UniversalPath& base, Quarn::UniversalPath& found,
                  Takes takes) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find_first_of(u"\r\n", start);
        if (end == Quarn::unistring::npos) end = list.size();
        const Quarn::unistring line = list.substr(start, end - start);
        start = end + 1;
        Quarn::UniversalPath path;
        if (line.empty() || !path.SetUserEntryFormat(line) || path.IsHosted()) continue;
        if (path.GetPlatformFormat().front() != '/') {
            if (base.IsEmpty()) continue;
            path = Quarn::UniversalPath::FromPlatform(base.GetPlatformFormat() + "/" + path.GetPlatformFormat());
        }
        if (takes(path)) {
            found = path;
            return true;
        }
    }
    return false;
}

// The first file of the step's list that exists.
bool FindStepFile(const Quarn::unistring& list, const Quarn::UniversalPath& base, Quarn::UniversalPath& found) {
    return FindStepPath(list, base, found, [](const Quarn::UniversalPath& path) {
        return Quarn::Directory::Exists(path) && !Quarn::Directory::IsFolder(path);
    });
}

// The first file of the step's list that may be made: its folder is there
// and it names no folder.
bool FindCreatableStepFile(const Quarn::unistring& list, const Quarn::UniversalPath& base,
                           Quarn::UniversalPath& found) {
    return FindStepPath(list, base, found, [](const Quarn::UniversalPath& path) {
        return Quarn::Directory::IsFolder(path.GetParent()) && !Quarn::Directory::IsFolder(path);
    });
}

// The first name of the list that names no folder: a program the PATH finds.
Quarn::unistring BareProgramName(const Quarn::unistring& list) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find_first_of(u"\r\n", start);
        if (end == Quarn::unistring::npos) end = list.size();
        Quarn::unistring line = list.substr(start, end - start);
        start = end + 1;
        if (line.starts_with(u"file:")) line.erase(0, 5);
        if (!line.empty() && line.find(u'/') == Quarn::unistring::npos) return line;
    }
    return {};
}

struct CommandLine {
    Quarn::unistring program;
    Quarn::unistring parameters;
};

// The program is the command line's first word: a double quote starts and
// ends a quoted stretch, and a blank or control character outside one ends
// the word. A quoted program loses its quotes; the parameters are what
// follows the character that ended it.
CommandLine SplitCommandLine(const Quarn::unistring& line) {
    bool quoted = false;
    size_t split = 0;
    for (; split < line.size(); ++split) {
        if (line[split] == u'"') quoted = !quoted;
        else if (!quoted && line[split] < 0x21) break;
    }
    CommandLine command{line.substr(0, split), split < line.size() ? line.substr(split + 1) : Quarn::unistring()};
    if (command.program.starts_with(u'"')) {
        command.program.erase(0, 1);
        if (command.program.ends_with(u'"')) command.program.pop_back();
    }
    return command;
}

// The program's folder, where it starts; "." for a program named without one.
Quarn::unistring WorkingDirectory(const Quarn::unistring& program) {
    const size_t slash = program.rfind(u'/');
    if (slash == Quarn::unistring::npos) return u".";
    return slash == 0 ? Quarn::unistring(u"/") : program.substr(0, slash);
}

// The calculations of Show Custom Dialog: the title, the message, the labels
// of the three input fields, then the three button labels.
constexpr int32_t kTitleCalc = 0;
constexpr int32_t kMessageCalc = 1;
constexpr int32_t kFirstButtonCalc = 5;
constexpr int32_t kFirstFieldLabelCalc = 2;
// Its small values: whether input field 1, 2, 3 hides what is typed, and
// whether button 1, 2, 3 stores what was typed.
constexpr uint16_t kFirstPasswordValue = 0;
constexpr uint16_t kFirstCommitValue = 3;
// The error of a typed value its field cannot take; the alert names the field.
constexpr int32_t kFieldValueRefused = 510;

Quarn::DBFieldSpec InputFieldSpec(const Quarn::ScriptStepOptions::FieldRef& field, const Quarn::OVWindowModel& window) {
    Quarn::KTSerialKey<9> occurrence = field.tableAliasKey;
    if (occurrence.GetValue() == 0 && window.GetLayout()) occurrence = window.GetLayout()->GetTableAliasKey();
    return Quarn::DBFieldSpec(occurrence, field.fieldKey);
}

// The field's value in the window's current record, as text; empty when there is none to read.
Quarn::unistring CurrentFieldText(Quarn::OVWindowModel& window, const Quarn::DBFieldSpec& spec) {
    const Quarn::DBRowSet* rows = window.GetRowSet();
    const Quarn::DBRecordCursor* cursor = window.GetCursor();
    if (!rows || !cursor || !cursor->IsValid() || spec.GetTableAliasKey() != rows->GetTableAliasKey()) return {};
    Quarn::DBRecord record(window.GetFileUser(), rows->GetTableKey(), cursor->GetRowKey());
    Quarn::DBData value;
    if (record.GetFieldData(spec.GetFieldKey(), value).IsError()) return {};
    return value.GetAsText();
}

// Every changed text is first read as its field's type, so that a value the
// field cannot take stores nothing at all; then each is stored in turn. A
// refusal is reported and keeps the dialog open.
// What became of the typed values: refused before anything was stored (the
// user corrects them), or stored up to the first field that failed.
struct InputStoreResult {
    bool accepted{true};
    Quarn::DBError storeError;
};

InputStoreResult StoreInputFields(Quarn::OVWindowModel& window, const std::array<Quarn::DBFieldSpec, 3>& fields,
                                  const std::array<std::optional<Quarn::unistring>, 3>& changed) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!changed[i]) continue;
        Quarn::DBFieldCatalog* catalog = fields[i].GetFieldCatalog(window.GetFileUser());
        if (!catalog) continue;
        const Quarn::DBField field(*catalog, fields[i].GetFieldKey());
        // A field that holds no values of its own (a calculation, a summary)
        // fails its store whatever was typed: found before anything is stored.
        if (!field.Exists() || field.GetFieldType() != Quarn::DBField::kFieldTypeData) {
            const Quarn::DBError error(Quarn::DBError::kInvalidRequest);
            ReportError(error);
            return {true, error};
        }
        Quarn::DBData value;
        if (value.SetAsText(*changed[i], field.GetDataType()).IsError()) {
            Quarn::DBError error(kFieldValueRefused);
            error.AttachDetail(new Quarn::DBFieldError(field.GetName()));
            ReportError(error);
            return {false, {}};
        }
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!changed[i]) continue;
        Quarn::DBData value;
        value.SetAsText(*changed[i], Quarn::DBData::kTypeText);
        if (const Quarn::DBError error = window.SetCurrentFieldData(fields[i], value); error.IsError()) {
            ReportError(error);
            return {true, error};
        }
    }
    return {};
}

// A field that can never take a value (missing, not modifiable, a request the
// engine refuses) would keep the dialog open for good; it ends as pressed
// while the user had a button that leaves without storing.
bool EndsAfterFailedStore(const Quarn::DBError& error, const std::array<Quarn::unistring, 3>& buttons,
                          const std::array<bool, 3>& commits) {
    constexpr int32_t kHopeless[] = {102, Quarn::DBError::kInvalidRequest, 111, 4};
    if (std::ranges::find(kHopeless, error.GetError()) == std::end(kHopeless)) return false;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (!buttons[i].empty() && !commits[i]) return true;
    return false;
}

} // namespace

Quarn::DBError ScriptRuntime::DoAdjustWindow(Quarn::OVWindowModel* window) {
    if (!window) return Quarn::DBError(kNoWindow);
    if (Quarn::OVWindowModel* modal = GetSession()->GetLastModalDocWnd();
        modal && window != modal && !window->IsCardWindow())
        return NotAvailable();
    const Quarn::ScriptStep* step = GetCurrentStep();
    const uint16_t value = step ? step->GetStepValue() : 0;
    // A card floats over its parent: it neither fills the frame nor leaves it.
    if (window->IsCardWindow() && (value == kMaximize || value == kMinimize || value == kHide)) return NotAvailable();
    auto* document = dynamic_cast<OVDocWindow*>(window);
    switch (value) {
    case kResizeToFit: {
        if (!document) return NotAvailable();
        document->ShowWindow();
        if (window->IsMinimized()) document->RestoreInFrame();
        Quarn::CoordRect frame, restored, available;
        document->GetWindowRects(frame, restored, false, false);
        if (!OVDocWindow::GetFrameClientRect(available)) return NotAvailable();
        document->FitWindowToContent(frame, available);
        if (InKioskMode()) {
            frame.x = available.x + (available.width - frame.width) / 2;
            frame.y = available.y + (available.height - frame.height) / 2;
        }
        if (frame.Left() < available.Left() || frame.Top() < available.Top() || frame.Right() > available.Right() ||
            frame.Bottom() > available.Bottom()) {
            frame.x = available.x;
            frame.y = available.y;
        }
        document->SetRestoredBounds(frame);
        return {};
    }
    case kMaximize:
        if (!document) return NotAvailable();
        document->ShowWindow();
        document->MaximizeInFrame();
        document->UpdateViewsNow(false);
        return {};
    case kMinimize:
        if (IsTrulyPaused() || window->IsDialogWindow() || InKioskMode() || window->GetChildCardWindow())
            return NotAvailable();
        window->MinimizeWindow();
        return {};
    case kRestore:
        if (!document) return NotAvailable();
        document->ShowWindow();
        document->RestoreInFrame();
        document->UpdateViewsNow(false);
        return {};
    case kHide:
        if (IsTrulyPaused() || window->IsDialogWindow() || window->GetChildCardWindow()) return NotAvailable();
        window->HideWindow();
        return {};
    default:
        return {};
    }
}
Quarn::DBError ScriptRuntime::DoMoveResizeWindow(Quarn::OVWindowModel* window) {
    // A step here names no other window: it moves the script's own.
    Quarn::OVWindowModel* target = GetLimitWindow();
    if (!target) target = window;
    if (!target) return Quarn::DBError(kNoWindow);
    if (Quarn::OVWindowModel* modal = GetSession()->GetLastModalDocWnd();
        modal && target != modal && target != modal->GetChildCardWindow())
        return NotAvailable();
    auto* document = dynamic_cast<OVDocWindow*>(target);
    if (!document) return NotAvailable();
    Quarn::CoordRect before, restored;
    document->GetWindowRects(before, restored, false, false);
    target->SetWindowBounds(before);
    Quarn::CoordRect rect;
    if (const Quarn::DBError error = GetSpecifiedWindowRect(*target, rect); error.IsError()) return error;
    if (rect == before) return {};
    ApplyMinimumWindowSize(rect);
    document->SetRestoredBounds(rect);
    document->ShowWindow();
    return {};
}
Quarn::DBError ScriptRuntime::DoArrangeAllWindows(Quarn::OVWindowModel*) {
    if (GetSession()->GetLastModalDocWnd()) return NotAvailable();
    const Quarn::ScriptStep* step = GetCurrentStep();
    uint32_t command = 0;
    switch (step ? step->GetStepValue() : 0) {
    case 1: command = DocWindowArrangerWin32::kTileHorizontalCommand; break;
    case 2: command = DocWindowArrangerWin32::kTileVerticalCommand; break;
    case 3: command = DocWindowArrangerWin32::kCascadeCommand; break;
    // Bringing the windows to the front in a stack has no form here.
    case 4: return NotAvailable();
    default: return {};
    }
    (void)ExecuteScriptCommand(nullptr, command, 1);
    return {};
}
Quarn::DBError ScriptRuntime::DoAllowFormattingBar(Quarn::OVWindowModel* window) {
    auto* document = dynamic_cast<OVDocWindow*>(window);
    if (!document || window->IsCardWindow()) return NotAvailable();
    const Quarn::ScriptStep* step = GetCurrentStep();
    document->SetFlag(OVDocWindow::kNoFormattingBarFlag, !(step && step->HasFlag(kAllowFormattingBarFlag)));
    document->ToggleFormattingBar(false);
    return {};
}
Quarn::DBError ScriptRuntime::DoFreezeWindow(Quarn::OVWindowModel* window) {
    SetWindowFrozen(IsRunning(), false);
    if (window) OVDocWindow::InvalidateWindowContent(window);
    return {};
}
Quarn::DBError ScriptRuntime::PerformUndoRedo(Quarn::OVWindowModel* window) {
    const Quarn::ScriptStep* step = GetCurrentStep();
    const uint16_t value = step ? step->GetStepValue() : 0;
    const uint32_t command = value == 1 ? kUndoStepCommand : value == 2 ? kRedoStepCommand : kToggleUndoCommand;
    return PerformScriptCommand(window, command, 1, 1) ? Quarn::DBError() : NotAvailable();
}
bool ScriptRuntime::DoNewFile(Quarn::OVWindowModel* window) {
    if (GetSession()->GetLastModalDocWnd()) return false;
    return PerformScriptCommand(window, kNewFileCommand, 1, 1);
}
Quarn::DBError ScriptRuntime::DoBeep(Quarn::OVWindowModel*) {
    XSound::SysBeep(1);
    // Whoever cannot hear the beep sees it.
    BOOL showSounds = FALSE;
    if (SystemParametersInfoW(SPI_GETSHOWSOUNDS, 0, &showSounds, 0) && showSounds) XSound::FlashMenuBar();
    return {};
}
Quarn::DBError ScriptRuntime::DoConvertFile(Quarn::OVWindowModel*) {
    return NotAvailable();
}
Quarn::DBError ScriptRuntime::DoSaveCopyAs(Quarn::OVWindowModel* window) {
    // A copy is written of a file on this machine only.
    if (!window || !window->GetFileUser().GetPath().IsLocal()) return Quarn::DBError(kStepNotPossible);
    const Quarn::ScriptStep* step = GetCurrentStep();
    const Quarn::ScriptStepOptions* options = GetCurrentStepOptions();
    Quarn::UniversalPath path = window->GetFileUser().GetPath();
    uint32_t flags = kSaveCopyAsk | kSaveCopyPerform;
    if (options && !options->paths.empty()) {
        flags = kSaveCopyPerform;
        if (!FindCreatableStepFile(options->paths, path.GetParent(), path)) {
            SetAlertParams(options->paths);
            return Quarn::DBError(kStepFileNotCreatable);
        }
    }
    // The step's value counts the kinds from 1; a value outside them is
    // refused by the copy itself, with nothing written.
    int32_t kind = step ? int32_t(step->GetStepValue()) - 1 : kCopyAsIs;
    // Two of the step's flags ask for the copy to be opened and mailed afterwards.
    if (step && (step->GetFlags() & 0x20000000)) flags |= kSaveCopyOpenAfterwards;
    if (step && (step->GetFlags() & 0x40000000)) flags |= kSaveCopyMailAfterwards;
    return SaveCopyOfFile(window->GetFileUser(), path, kind, flags);
}
Quarn::DBError ScriptRuntime::DoGetDirectory(Quarn::OVWindowModel* window) {
    const Quarn::ScriptStepOptions* options = GetCurrentStepOptions();
    if (!options || options->name.empty()) return Quarn::DBError(kOptionsMissing);
    Quarn::DBError result;
    Quarn::unistring title = XGetResString(329, 3112);
    Quarn::DBData value;
    if (const Quarn::DBError error = SolveCalculation(kFolderTitleCalc, value);
        error.IsError() && error.GetError() != kOptionsMissing)
        return error;
    else if (!error.IsError() && !value.GetAsText().empty())
        title = value.GetAsText();
    Quarn::UniversalPath folder;
    value = Quarn::DBData();
    if (const Quarn::DBError error = SolveCalculation(kStartFolderCalc, value);
        error.IsError() && error.GetError() != kOptionsMissing)
        return error;
    else if (!error.IsError() && !value.GetAsText().empty())
        folder = Quarn::UniversalPath::FromPlatform(value.GetAsText().ToUTF8());
    CWnd* owner = nullptr;
    if (auto* document = dynamic_cast<OVDocWindow*>(window)) owner = CWnd::FromHandle(document->GetPlatformWindow());
    const Quarn::ScriptStep* step = GetCurrentStep();
    const bool newFolder = step && step->HasFlag(kNewFolderFlag);
    if (!BrowseForFolder(XGetResString(329, 3113), folder, owner, newFolder, title))
        return Quarn::DBError(Quarn::Error::kUserCancel);
    // The variable keeps the folder's own path, without the form's prefix.
    Quarn::unistring chosen = folder.GetUserEntryFormat();
    if (const size_t colon = chosen.find(u':'); colon != Quarn::unistring::npos) chosen.erase(0, colon + 1);
    Quarn::DBData text;
    text.SetAsText(chosen, Quarn::DBData::kTypeText);
    return DoSetVariable(options->name, text);
}
Quarn::DBError ScriptRuntime::DoSendEvent(Quarn::OVWindowModel* window) {
    const Quarn::ScriptStepOptions* options = GetCurrentStepOptions();
    if (!options || options->IsEmpty()) return Quarn::DBError(kOptionsMissing);
    const bool openDocument = options->GetValue(kEventValue) == kOpenDocumentEvent;
    const int32_t source = options->GetValue(kCommandSourceValue);
    const bool toFront = options->GetValue(kBringToFrontValue) != 0;

    Quarn::unistring line;
    if (source == kCommandFromFile) {
        Quarn::UniversalPath base;
        if (window) base = window->GetFileUser().GetPath().GetParent();
        Quarn::UniversalPath found;
        if (FindStepFile(options->paths, base, found)) {
            line = u"\"" + Quarn::unistring::FromUTF8(found.GetPlatformFormat()) + u"\"";
        } else if (const Quarn::unistring name = BareProgramName(options->paths); !name.empty()) {
            line = u"\"" + name + u"\"";
        }
    } else if (source == kCommandFromCalculation) {
        Quarn::DBData value;
        if (const Quarn::DBError error = SolveCalculation(kCommandCalc, value); error.IsError()) return error;
        line = value.GetAsText();
    } else {
        line = options->name;
    }
    if (line.empty()) {
        SetAlertParams(XGetResString(329, 370));
        return Quarn::DBError(kShellFileNotFound);
    }
    const CommandLine command = SplitCommandLine(line);
    const Quarn::unistring directory = WorkingDirectory(command.program);
    Quarn::DBError error;
    if (openDocument) {
        StartProgramWithError(error, command.program, command.parameters, directory);
    } else {
        ShellExecuteWithError(error, u"print", command.program, command.parameters, directory,
                              toFront ? kShowRestore : kShowMinimizedInactive, 0);
    }
    return error;
}
Quarn::DBError ScriptRuntime::DoSendDDEExecute(Quarn::OVWindowModel* window) {
    const Quarn::ScriptStep* step = GetCurrentStep();
    if (!step) return Quarn::DBError(kOptionsMissing);
    auto text = [this](int32_t index, Quarn::unistring& result) {
        Quarn::DBData value;
        const Quarn::DBError error = SolveCalculation(index, value);
        if (!error.IsError()) result = value.GetAsText();
        return error;
    };
    Quarn::unistring service, topic, command;
    if (const Quarn::DBError error = text(kServiceCalc, service); error.IsError()) return error;
    Quarn::UniversalPath topicFile;
    if (step->GetStepValue() != 0) {
        if (const Quarn::DBError error = text(kTopicCalc, topic); error.IsError()) return error;
    } else if (const Quarn::ScriptStepOptions* options = GetCurrentStepOptions()) {
        Quarn::UniversalPath base;
        if (window) base = window->GetFileUser().GetPath().GetParent();
        (void)FindStepFile(options->paths, base, topicFile);
    }
    if (const Quarn::DBError error = text(kExecuteCommandCalc, command); error.IsError()) return error;
    return SendDDEExecute(service, topic, topicFile, command) == 0 ? Quarn::DBError() : NotAvailable();
}
Quarn::DBError ScriptRuntime::DoDialPhone(Quarn::OVWindowModel*) {
    Quarn::DBData value;
    if (const Quarn::DBError error = SolveCalculation(kNumberCalc, value); error.IsError()) return error;
    Quarn::unistring number = value.GetAsText();
    const Quarn::ScriptStep* step = GetCurrentStep();
    if (!step || !step->HasFlag(Quarn::ScriptStep::kNoDialog)) {
        bool usePreferences = false;
        CDialPhoneDlog dialog(number, usePreferences);
        if (dialog.DoModal() != IDOK) return Quarn::DBError(Quarn::Error::kUserCancel);
    }
    if (number.empty()) return Quarn::DBError(kOptionsMissing);
    const Quarn::unistring digits = PhoneLettersToDigits(number);
    // A number this long is no number to dial, and no error either.
    if (digits.size() > kLongestDialledNumber) return {};
    const std::string address = PhoneNumberAddress(digits);
    if (address.empty()) return Quarn::DBError(kCannotDialError);
    Quarn::DBError error;
    ShellOpenAddress(error, Quarn::unistring::FromUTF8(address));
    return error;
}
Quarn::DBError ScriptRuntime::DoOpenURL(Quarn::OVWindowModel*) {
    Quarn::DBData value;
    if (const Quarn::DBError error = SolveCalculation(kAddressCalc, value); error.IsError()) return error;
    Quarn::unistring address = value.GetAsText();
    const Quarn::ScriptStep* step = GetCurrentStep();
    if (!step || !step->HasFlag(Quarn::ScriptStep::kNoDialog)) {
        COpenURLDlog dialog(address, COpenURLDlog::kOpenURL);
        if (dialog.DoModal() != IDOK) return Quarn::DBError(Quarn::Error::kUserCancel);
    }
    const XURLParser parser(address);
    // An address of ours opens its file here; web and mail addresses go to the
    // system, and anything else (files, programs) is refused.
    if (parser.IsOwnProtocol()) return OpenAppAddress(address);
    Quarn::DBError error;
    ShellOpenAddress(error, address);
    // An address nobody could open is as good as none given.
    return error.IsError() ? Quarn::DBError(kOptionsMissing) : Quarn::DBError();
}
Quarn::DBError ScriptRuntime::DoInsertFromURL(Quarn::OVWindowModel* window) {
    const Quarn::ScriptStackElement* frame = GetCurrentStackFrame();
    const Quarn::OVScript::Step* stored = frame && frame->script ? frame->script->GetStep(frame->index) : nullptr;
    if (!window || !stored || stored->options.field.IsEmpty()) return Quarn::DBError(kOptionsMissing);
    Quarn::DBData value;
    if (const Quarn::DBError error = SolveCalculation(kAddressCalc, value); error.IsError()) return error;
    mInsertAddress = value.GetAsText();
    const Quarn::ScriptStep* step = GetCurrentStep();
    if (!step || !step->HasFlag(Quarn::ScriptStep::kNoDialog)) {
        if (const Quarn::DBError error = DoInsertFromURLUI(*window); error.IsError()) return error;
    }
    const std::string address = mInsertAddress.ToUTF8();
    mInsertAddress.clear();
    if (address.empty()) return Quarn::DBError(kOptionsMissing);
    // Only the web is read: a script's address never opens a file of this
    // computer or another protocol, and a read is bounded in time and size.
    Net::FetchLimits limits;
    limits.timeoutSeconds = kInsertTimeoutSeconds;
    limits.maxBytes = kInsertMaxBytes;
    const Net::FetchResult fetched = Net::FetchURL(address, limits);
    switch (fetched.error) {
    case Net::FetchError::kNone: break;
    case Net::FetchError::kBadAddress: return Quarn::DBError(kOptionsMissing);
    default: return Quarn::DBError(kURLNotRead);
    }
    Quarn::DBData text;
    // The page's bytes as UTF-8; a byte that is none stands as U+FFFD.
    if (text.SetAsText(Quarn::unistring::FromUTF8(fetched.body), Quarn::DBData::kTypeText).IsError())
        return Quarn::DBError(kURLNotRead);
    return window->SetCurrentFieldData(InputFieldSpec(stored->options.field, *window), text);
}

Quarn::DBError ScriptRuntime::DoPerformFindReplace(Quarn::OVWindowModel* window, bool& performed) {
    performed = false;
    const Quarn::ScriptStackElement* frame = GetCurrentStackFrame();
    const Quarn::OVScript::Step* stored = frame && frame->script ? frame->script->GetStep(frame->index) : nullptr;
    if (!window || !stored) return Quarn::DBError(kOptionsMissing);
    if (window->GetUserMode() == Quarn::DataEntryView::kPreviewMode) return NotAvailable();
    Quarn::DBData value;
    if (const Quarn::DBError error = SolveCalculation(kFindTextCalc, value); error.IsError()) return error;
    FindReplaceSettings settings;
    settings.findText = value.GetAsText();
    if (settings.findText.empty()) return Quarn::DBError(kOptionsMissing);
    if (stored->GetCalculation(kReplaceTextCalc)) {
        if (const Quarn::DBError error = SolveCalculation(kReplaceTextCalc, value); error.IsError()) return error;
        settings.replaceText = value.GetAsText();
    }
    // The step keeps the settings in their own order after the operation.
    const Quarn::ScriptStepOptions& options = stored->options;
    settings.mode = std::clamp(options.GetValue(0), int32_t(FindReplaceSettings::kFindNext),
                               int32_t(FindReplaceSettings::kReplaceAll));
    settings.direction = std::clamp(options.GetValue(1), int32_t(FindReplaceSettings::kForward),
                                    int32_t(FindReplaceSettings::kAll));
    settings.recordScope = options.GetValue(2) != 0 ? FindReplaceSettings::kCurrent : FindReplaceSettings::kEvery;
    settings.fieldScope = options.GetValue(3) != 0 ? FindReplaceSettings::kCurrent : FindReplaceSettings::kEvery;
    settings.wholeWords = options.GetValue(4) != 0;
    settings.matchCase = options.GetValue(5) != 0;
    // The Find/Replace dialog starts from what the script last used.
    FindReplaceSettings* shared = ProgramFindReplaceSettings();
    if (shared) *shared = settings;
    const Quarn::DBError error = RunFindReplace(*window, shared ? *shared : settings, stored->step.GetFlags());
    performed = error != kTriggerTookOver;
    return error;
}

Quarn::DBError ScriptRuntime::DoGoToRecordOrPage(Quarn::OVWindowModel* window) {
    auto* document = dynamic_cast<OVDocWindow*>(window);
    if (!document || document->GetUserMode() != Quarn::DataEntryView::kPreviewMode) return Quarn::DBError(kForEngine);
    IDocPreviewController* preview = document->GetActivePreviewController();
    if (!preview) return NotAvailable();
    int64_t highest = IDocPreviewController::kLastPage;
    if (int64_t known = 0; preview->GetKnownPageCount(known)) highest = known;
    int64_t page = 0;
    bool exitLoop = false;
    if (const Quarn::DBError error = GetGotoValue(preview->GetCurrentPage(), 1, highest, page, exitLoop);
        error.IsError())
        return error;
    if (exitLoop)
        ProcessExitLoop();
    else
        (void)preview->SetCurrentPage(page);
    return {};
}

Quarn::DBError ScriptRuntime::DoShowCustomDialog(Quarn::OVWindowModel* window, bool& performed) {
    performed = false;
    const Quarn::ScriptStep* step = GetCurrentStep();
    if (!step) return Quarn::DBError(kOptionsMissing);
    auto text = [this](int32_t index) {
        Quarn::DBData value;
        return SolveCalculation(index, value).IsError() ? Quarn::unistring() : value.GetAsText();
    };
    const Quarn::unistring message = text(kMessageCalc);
    std::array<Quarn::unistring, 3> buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i] = text(kFirstButtonCalc + int32_t(i));

    // The input fields the step names, each shown with its value in the current record.
    const Quarn::ScriptStepOptions* options = GetCurrentStepOptions();
    std::array<CustomDialogInput, 3> inputs;
    std::array<Quarn::DBFieldSpec, 3> fields;
    std::array<bool, 3> commits{};
    size_t highest = 0;
    if (options && window) {
        for (size_t i = 0; i < inputs.size(); ++i) {
            const Quarn::ScriptStepOptions::FieldRef* ref =
                i == 0 ? &options->field : i - 1 < options->moreFields.size() ? &options->moreFields[i - 1] : nullptr;
            commits[i] = options->GetValue(uint16_t(kFirstCommitValue + i)) != 0;
            if (!ref || ref->IsEmpty()) continue;
            fields[i] = InputFieldSpec(*ref, *window);
            inputs[i] = {true, text(kFirstFieldLabelCalc + int32_t(i)), CurrentFieldText(*window, fields[i]),
                         options->GetValue(uint16_t(kFirstPasswordValue + i)) != 0};
            highest = i + 1;
        }
    }
    // The debugger and the window catch up before the dialog covers them.
    FlushPendingUIUpdate(this);
    if (auto* document = dynamic_cast<OVDocWindow*>(window)) {
        document->FlushPendingUpdates();
        if (!IsWindowFrozen()) document->UpdateViewsNow(true);
    }
    std::unique_ptr<CShowCustomDialogRuntimeBase> dialog;
    const Quarn::unistring title = text(kTitleCalc);
    if (highest == 3)
        dialog = std::make_unique<CShowCustomDialogRuntimeThree>(title, message, buttons, inputs);
    else if (highest == 2)
        dialog = std::make_unique<CShowCustomDialogRuntimeTwo>(title, message, buttons, inputs);
    else if (highest == 1)
        dialog = std::make_unique<CShowCustomDialogRuntimeOne>(title, message, buttons, inputs);
    else
        dialog = std::make_unique<CShowCustomDialogRuntimeBase>(title, message, buttons);
    if (highest > 0) {
        dialog->SetButtonChoices(
            commits,
            [this, window, &fields, &buttons, &commits](const std::array<std::optional<Quarn::unistring>, 3>& changed) {
                const InputStoreResult stored = StoreInputFields(*window, fields, changed);
                if (!stored.accepted) return false;
                if (stored.storeError.IsError()) {
                    (void)window->Abort();
                    return EndsAfterFailedStore(stored.storeError, buttons, commits);
                }
                SetLastError(0);
                return true;
            },
            [window] { (void)window->Abort(); });
    }
    const int result = dialog->DoModal();
    performed = true;
    int32_t hit = 0;
    if (result == CShowCustomDialogRuntimeBase::kFirstButton || result == IDCANCEL)
        hit = 1;
    else if (result == CShowCustomDialogRuntimeBase::kFirstButton + 1)
        hit = 2;
    else if (result == CShowCustomDialogRuntimeBase::kFirstButton + 2)
        hit = 3;
    SetLastMessageHit(hit);
    return {};
}

bool FindScriptStepFile(const Quarn::unistring& list, const Quarn::UniversalPath& base, Quarn::UniversalPath& found) {
    return FindStepFile(list, base, found);
}

bool FindScriptStepFolder(const Quarn::unistring& list, const Quarn::UniversalPath& base,
                          Quarn::UniversalPath& found) {
    return FindStepPath(list, base, found,
                        [](const Quarn::UniversalPath& path) { return Quarn::Directory::IsFolder(path); });
}
