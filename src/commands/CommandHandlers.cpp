#include "commands/CommandHandlers.h"
#include "layoutmode/views/SelectionViewManager.h"

#include "find/FindsMenuCache.h"
#include "find/ProgramFindState.h"
#include "ui/dialogs/AppDocuments.h"
#include "ui/dialogs/AppWindowList.h"
#include "ui/dialogs/LoginDialogs.h"
#include "basekit/SecureClear.h"
#include "commands/BuiltCommands.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "commands/DocWindowCommands.h"
#include "commands/InsertFromIndex.h"
#include "commands/WindowMenu.h"
#include "constants/SharedConstants.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/KTTransaction.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "entry/SpellCommands.h"
#include "files/FileDialogs.h"
#include "files/SaveCopy.h"
#include "files/remote/NetworkSharing.h"
#include "layout/render/tableview/TableViewCommands.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutPlacementCommands.h"
#include "layoutmode/commands/LayoutSaving.h"
#include "layoutmode/commands/PartSetupDialog.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVTranslationData.h"
#include "platkit/XDialog.h"
#include "platkit/XMLWindow.h"
#include "platkit/XSound.h"
#include "scripting/MailSend.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/SendLink.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "ui/dialogs/SmallDialogModels.h"
#include "win/WinKeyState.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The controller runs none of these until the built table lists its numbers; a
// caller that reaches one by another road hears the refusal instead of silence.
void NotBuilt() {
    XSound::SysBeep(1);
}

using Quarn::DBError;

constexpr uint32_t kSortDescendingCommand = 50223;
constexpr uint32_t kSortByValueListBlock = 0x8900;

constexpr uint32_t kBrowseModeCommand = 49155, kLayoutModeCommand = 49156, kPreviewModeCommand = 49157,
                   kFindModeCommand = 49158, kPreviousModeCommand = 49326;
// The window may not enter layout mode now.
constexpr int32_t kLayoutModeRefused = 3;

constexpr uint32_t kPerformFindCommand = 50172, kConstrainFoundSetCommand = 50214,
                   kExtendFoundSetCommand = 50215;

bool IsPerformFindCommand(uint32_t command) {
    return command == kPerformFindCommand || command == kConstrainFoundSetCommand ||
           command == kExtendFoundSetCommand;
}

// The mode commands by mode number: browse, find, layout, preview.
constexpr uint32_t kModeCommands[] = {kBrowseModeCommand, kFindModeCommand, kLayoutModeCommand,
                                      kPreviewModeCommand};

// The record operation a (mapped) command number runs.
DBError RunRecordOperation(Quarn::OVWindowModel& window, uint32_t command, bool confirm) {
    using Quarn::DataEntryView;
    switch (command) {
    case kBrowseModeCommand:
        return window.SetUserMode(DataEntryView::kBrowseMode, true, true);
    case kFindModeCommand:
        return window.EnterFindMode(true);
    case 50171:
        return window.EnterFindMode(false);
    case kPreviewModeCommand:
        return window.SetUserMode(DataEntryView::kPreviewMode, true, true);
    case kLayoutModeCommand: {
        // The frame's shortcut reaches here whatever the menu item shows, so
        // the handler asks what the enabling would have asked, as a user's
        // command: a running script blocks it.
        Quarn::OVWindowModel* front = &window;
        UpdateFrontWindowKind(front, true);
        if (!IsDocumentCommandAllowed(&window) || window.IsCardWindow() || window.IsDialogWindow())
            return DBError(kLayoutModeRefused);
    }
        return window.SetUserMode(DataEntryView::kLayoutMode, true, true);
    case 50155:
        window.RefreshWindow(true, true, true);
        return DBError();
    case 50157:
    case 50209: {
        // The active object's view hears of the new record through the record change.
        DBError error = window.CreateRow(confirm, false, false, true);
        // What is typed next goes into the new record's first field.
        Quarn::ActiveObjectBase* active = window.GetActiveObject();
        if (!error.IsError() && active) error = active->EnterFirstField();
        return error;
    }
    case 50160:
    case 50224:
        return window.Abort(confirm);
    case 50161:
    case 50210:
        return window.CreateRow(false, true, false, true);
    case 50162:
        return window.OmitRecords(true, true);
    case 50163:
        return window.OmitRecords(false, true);
    case 50164:
        return window.ShowAllRecords();
    case 50165:
        return window.FindOmittedRecords();
    case 50159:
        return window.DeleteAllRows(confirm);
    case 50190:
        return window.ReplaceRecords();
    case 50195:
        return window.RelookupRecords();
    case 50192:
        return window.CreateRow(false, false, false, true);
    case 50196:
        return window.SortRecords(true, nullptr);
    case 50197:
    case 50198:
    case 50199:
        return window.SetViewStyle(int32_t(command - 50197));
    case 50211:
    case 50235:
        return window.DeleteRow(confirm);
    case 50213:
        return window.UnsortRecords();
    case 50234:
        return window.DeletePortalRow(confirm);
    default:
        // A number whose operation is not built: it runs nothing and is never
        // taken for done.
        XSound::SysBeep(1);
        return DBError();
    }
}

} // namespace

void DoRecordCommand(Quarn::OVWindowModel* window, uint32_t command, bool confirm) {
    if (!window) return;
    const ScriptRuntime* runtime = GetScriptRuntime();
    if ((runtime && !runtime->GetConfirmation()) || XKeyIsDown(VK_SHIFT)) confirm = false;

    DBError error;
    if (command == kPreviousModeCommand) {
        const int32_t previous = window->GetPreviousUserMode();
        command = previous >= 0 && previous < int32_t(std::size(kModeCommands)) ? kModeCommands[previous]
                                                                                  : kBrowseModeCommand;
        // The mode the window came from may have no command built yet.
        if (!IsCommandBuilt(command)) return NotBuilt();
    } else if (command == 50158 || command == 50191) {
        if (command == 50191) confirm = false;
        bool portal = false;
        error = window->ResolveAmbiguousDelete(confirm, portal);
        if (!error.IsError()) command = portal ? 50234 : 50235;
    } else if (command == 50159) {
        // While a trigger's script holds the window's state, its delete was asked for already.
        confirm = confirm && !window->GetActiveTriggerState();
    }
    if (IsPerformFindCommand(command)) {
        // The window performs its requests as Enter does, and reports what went wrong itself.
        if (auto* docWindow = dynamic_cast<OVDocWindow*>(window))
            (void)docWindow->GetOperations().DocWindowContinue(command == kConstrainFoundSetCommand,
                                                               command == kExtendFoundSetCommand);
        return;
    }
    if (!error.IsError()) error = RunRecordOperation(*window, command, confirm);

    constexpr int32_t kRecordInUse = 301, kRecordCannotChange = 2003, kNoRecordAccess = 2004;
    if (error.GetError() == kRecordInUse)
        error = DBError(kRecordCannotChange);
    else if (error.GetError() == DBError::kAccessDenied && command != kLayoutModeCommand)
        error = DBError(kNoRecordAccess);
    if (error.GetError() == Quarn::ActiveObjectBase::kTriggerTookEvent) {
        // The trigger's script runs first; the command comes again after it.
        if (ScriptRuntime* scripts = GetScriptRuntime())
            scripts->CaptureTriggerAction(std::make_unique<UserCommandEvent>(command, confirm), true);
        return;
    }
    ReportError(error);
}

namespace {

constexpr int kChangePasswordAttempts = 5;

// The new password is set in one transaction with the must-change mark it ends.
DBError SetAccountPassword(Quarn::DBFileUser& fileUser, Quarn::DBUserAccount& account,
                           const Quarn::unistring& password) {
    Quarn::DBFile* file = fileUser.GetMainFile();
    if (!file) return DBError(DBError::kInvalidRequest);
    Quarn::KTTransaction transaction(*file);
    if (transaction.GetError().IsError()) return transaction.GetError();
    if (DBError error = account.SetPassword(password); error.IsError()) return error;
    return transaction.Commit();
}

void ChangePassword(Quarn::OVWindowModel& window) {
    Quarn::OVFileUser& fileUser = window.GetFileUser();
    Quarn::DBUserAccountCatalog& accounts = fileUser.GetUserAccountCatalog();
    const Quarn::KTSerialKey<9> accountKey = fileUser.GetUserAccountKey();
    const Quarn::unistring accountName = accounts.GetMemberName(accountKey);
    for (int attempt = 1; attempt <= kChangePasswordAttempts; ++attempt) {
        Quarn::unistring oldPassword;
        Quarn::unistring newPassword;
        CChangePasswordDlog dialog(accountName, oldPassword, newPassword, false);
        const bool confirmed = dialog.DoModal() == IDOK;
        DBError error;
        if (confirmed) {
            Quarn::DBUserAccount account(accounts, accountKey);
            error = account.TestOVPassword(oldPassword);
            // Only the right old password changes it, whether or not it had to change.
            if (!error.IsError() || error.GetError() == DBError::kPasswordMustChange)
                error = SetAccountPassword(fileUser, account, newPassword);
        }
        Quarn::SecureClear(oldPassword);
        Quarn::SecureClear(newPassword);
        if (!confirmed) return;
        ReportError(error);
        if (!error.IsError()) return;
    }
}

// Sharing: a copy of the file goes to the sharing host and is opened from
// there in place of the local file, whose window closes.
void ShareFromCommand(XMLWindow* platformWindow, Quarn::OVWindowModel& window) {
    Quarn::UniversalPath hosted;
    DBError error = ShareOnHost(window.GetFileUser(), hosted);
    AppDocuments* app = GetAppDocuments();
    if (!error.IsError() && app) app->OpenDatabaseFile(hosted, error, {}, {}, false, false, false);
    ReportError(error);
    if (!error.IsError() && app && platformWindow) app->CloseWindow(platformWindow);
}

// Sharing Settings of a hosted file its role owns: whether the host's other
// roles may open it. Stopping while some use it asks them to close it first.
void SharingSettingsFromCommand(Quarn::OVWindowModel& window) {
    constexpr int32_t kStopSharingQuestion = 3357, kStartSharingQuestion = 3358, kSharingOnNotice = 4000;
    Quarn::DBFileUser& fileUser = window.GetFileUser();
    bool shared = false;
    if (DBError error = IsSharedOnHost(fileUser, shared); error.IsError()) return ReportError(error);
    DBError question(shared ? kStopSharingQuestion : kStartSharingQuestion);
    question.AttachFileName(fileUser.GetBaseName());
    if (ShowCodeAlert(question) != 1) return;
    const DBError error = fileUser.SetShareable(!shared);
    if (error.GetError() == Quarn::Error::kUserCancel) return;
    ReportError(error.IsError() || shared ? error : DBError(kSharingOnNotice));
}

void CloseFromCommand(XMLWindow* platformWindow) {
    AppDocuments* app = GetAppDocuments();
    if (!app) return;
    XMLWindow* target = platformWindow ? platformWindow : FirstAppWindow();
    if (!target) return;
    if (XKeyIsDown(VK_MENU))
        app->CloseFrontWindows(AppDocuments::kCloseAllWindows);
    else
        app->CloseWindow(target);
}

} // namespace

void DoFileCommand(XMLWindow* platformWindow, Quarn::OVWindowModel* window, uint32_t command) {
    if (window) {
        Quarn::ActiveObjectBase* active = window->GetActiveObject();
        // A window that cannot leave what it is doing takes no file command.
        if (active && active->ExitNonDataEntry().IsError()) return;
    }
    constexpr uint32_t kCloseWindowCommand = 49171, kCloseCommand = 57602, kSaveCopyCommand = 49224,
                       kChangePasswordCommand = 50152, kOpenCommand = 57601, kSendLinkCommand = 49309,
                       kPrintCommand = 57607, kOpenRemoteCommand = 49228, kSharingCommand = 49229,
                       kUploadToHostCommand = 49413, kSharingSettingsCommand = 49291;
    DBError error;
    switch (command) {
    case kCloseWindowCommand: {
        // Dialog-like platform windows close themselves, not the document behind them.
        const int kind = platformWindow ? platformWindow->GetWindowKind() : 0;
        if (AppDocuments* app = GetAppDocuments())
            app->CloseFrontWindows(kind == 20011 || kind == 20012 ? AppDocuments::kCloseFrontPlatformWindow
                                                                  : 0);
        return;
    }
    case kCloseCommand:
        return CloseFromCommand(platformWindow);
    case kSaveCopyCommand:
        if (!window) return;
        {
            Quarn::UniversalPath destination = window->GetFileUser().GetPath();
            error = SaveCopyOfFile(window->GetFileUser(), destination, sSaveACopyKindIndex,
                                   kSaveCopyPerform | kSaveCopyAsk);
        }
        break;
    case kChangePasswordCommand:
        if (window) ChangePassword(*window);
        return;
    case kOpenRemoteCommand:
        if (AppDocuments* app = GetAppDocuments()) {
            OpenFilesRequest request;
            request.fileType = Quarn::OVTranslationData::FTOVPro;
            // The first choice is the remote-host chooser.
            request.firstChoice = true;
            request.passThrough2 = 1;
            (void)app->OpenFilesWithDialog(request);
        }
        return;
    case kSharingCommand:
    case kUploadToHostCommand:
        if (window) ShareFromCommand(platformWindow, *window);
        return;
    case kSharingSettingsCommand:
        if (window) SharingSettingsFromCommand(*window);
        return;
    case kOpenCommand:
        if (AppDocuments* app = GetAppDocuments()) {
            OpenFilesRequest request;
            request.fileType = Quarn::OVTranslationData::FTOVPro;
            // Several files may be chosen at once, and the dialog's answer counts.
            request.passThrough1 = 1;
            request.passThrough2 = 1;
            (void)app->OpenFilesWithDialog(request);
        }
        return;
    case kSendLinkCommand:
        // Send Link shows its own alerts and dialog.
        BuildSendLinkURL(window);
        return;
    case 49160:
    case 49169:
    case kPrintCommand:
        if (window) ReportError(DoPrintCommand(window, command));
        return;
    default:
        // Printing, mail, recovery and the rest are not built here.
        return NotBuilt();
    }
    if (error.GetError() == Quarn::ActiveObjectBase::kTriggerTookEvent) {
        if (ScriptRuntime* scripts = GetScriptRuntime())
            scripts->CaptureTriggerAction(std::make_unique<UserCommandEvent>(command, true), true);
        return;
    }
    ReportError(error);
}
void DoActiveObjectCommand(Quarn::OVWindowModel& window, uint32_t command) {
    // The object's own commands have no alert of their own: an address that
    // was refused or that nothing on the desktop opened sounds the beep.
    auto* active = dynamic_cast<DSActiveObjectBase*>(window.GetActiveObject());
    if (!active || !active->IsActive()) return;
    const DBError error = active->DoCommand(command);
    if (error.IsError() && error.GetError() != Quarn::Error::kUserCancel) XSound::SysBeep(1);
}
void DoWindowCommand(Quarn::OVWindowModel& window, uint32_t command) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window)) document->ExecuteWindowCommand(command);
}
void RunStatusAreaCommand(Quarn::OVWindowModel&) {
    NotBuilt();
}
namespace {

// Layout mode: one of the values a layout text shows in place of a symbol,
// picked from a list, typed as its symbol at the caret of the text being edited.
void InsertSymbolIntoLayoutText(OVDocWindow& window) {
    constexpr int32_t kSymbolNames = 131, kFirstSymbol = 1, kLastSymbol = 16;
    constexpr int32_t kTitleText = 3028, kPromptText = 3029, kListContext = 14059;
    if (!window.IsEditingLayoutText()) return;
    std::vector<Quarn::unistring> names;
    for (int32_t number = kFirstSymbol; number <= kLastSymbol; ++number)
        if (Quarn::unistring name = Quarn::DBResource::GetResourceString(kSymbolNames, number); !name.empty())
            names.push_back(std::move(name));
    std::sort(names.begin(), names.end());
    const int32_t picked =
        ShowListMessageBox(Quarn::DBResource::GetResourceString(329, kTitleText),
                           Quarn::DBResource::GetResourceString(329, kPromptText), names, kListContext);
    if (picked < 0 || size_t(picked) >= names.size()) return;
    (void)window.InsertLayoutText(u"{{" + names[size_t(picked)] + u"}}");
}

// A new tab or slide control, as one undoable step; a cancelled set-up leaves none.
Quarn::DBError InsertNewPanelContainer(OVDocWindow& window, int32_t type) {
    return RunLayoutCommand(window, new LMU_LAY_InsertNewPanelContainerCommand(window, uint8_t(type)));
}

} // namespace

void DoInsertCommand(Quarn::OVWindowModel* window, uint32_t command) {
    constexpr uint32_t kInsertFromIndex = 49246, kInsertSymbol = 51362;
    constexpr uint32_t kInsertSlideControl = 51269, kInsertTabControl = 51270;
    if (command == kInsertSymbol) {
        if (auto* document = dynamic_cast<OVDocWindow*>(window)) InsertSymbolIntoLayoutText(*document);
        return;
    }
    if (command == kInsertSlideControl || command == kInsertTabControl) {
        if (auto* document = dynamic_cast<OVDocWindow*>(window))
            (void)InsertNewPanelContainer(*document, command == kInsertTabControl ? Quarn::LayoutObject::kTabControlObject
                                                                                  : Quarn::LayoutObject::kSlideControlObject);
        return;
    }
    Quarn::ActiveObjectBase* active = window ? window->GetActiveObject() : nullptr;
    if (command != kInsertFromIndex || !active) {
        NotBuilt();
        return;
    }
    (void)DoInsertFromIndex(*window, *active);
}
void StepZoom(Quarn::OVWindowModel& window, uint32_t command) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window))
        document->PerformZoomCommand(command);
    else
        NotBuilt();
}
void GoToRecordDialog(Quarn::OVWindowModel& window) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window)) document->GoToRecordWithDialog();
}
void DoHelpLinkCommand(Quarn::OVWindowModel*, uint32_t) {
    NotBuilt();
}
void OpenURLFromResource(int, int) {
    NotBuilt();
}
void CycleRulerUnits(Quarn::OVWindowModel& window) {
    // Inches, centimetres, points and round again; a unit of another kind stays.
    auto* document = dynamic_cast<OVDocWindow*>(&window);
    if (!document) return;
    switch (window.GetRulerUnits()) {
    case Quarn::OVWindowModel::kInches:
        document->ChangeRulerUnits(Quarn::OVWindowModel::kCentimeters);
        break;
    case Quarn::OVWindowModel::kCentimeters:
        document->ChangeRulerUnits(Quarn::OVWindowModel::kPoints);
        break;
    case Quarn::OVWindowModel::kPoints:
        document->ChangeRulerUnits(Quarn::OVWindowModel::kInches);
        break;
    default:
        break;
    }
    document->UpdateRulers();
}
void DoGuideCommand(Quarn::OVWindowModel* window, uint32_t command) {
    // The guide pressed last in the front window's layout takes the command.
    auto* document = dynamic_cast<OVDocWindow*>(window);
    SelectionViewManager* selection = document ? document->GetSelectionViewManager() : nullptr;
    if (selection) selection->GetGuideViewManager().DoGuideCommand(command);
}
void DoTableViewCommand(Quarn::OVWindowModel* window, uint32_t command) {
    if (auto* document = dynamic_cast<OVDocWindow*>(window))
        (void)DispatchTableViewCommand(*document, command);
    else
        NotBuilt();
}
void DoSortCommand(Quarn::OVWindowModel* window, uint32_t command, int) {
    if (window) SortByActiveField(*window, command);
}

void SortByActiveField(Quarn::OVWindowModel& window, uint32_t command) {
    const Quarn::ActiveObjectBase* active = window.GetActiveObject();
    if (!active || !active->IsActive() || active->GetFieldSpec().GetFieldKey() == Quarn::KTSerialKey<9>())
        return;
    // The block's command sorts by the order of the field's value list; a
    // field without one sorts ascending by its values.
    Quarn::KTSerialKey<9> list;
    if (Commands::BlockOf(command) == kSortByValueListBlock && active->GetValueList() != Quarn::KTSerialKey<9>(Quarn::KUnknown))
        list = active->GetValueList();
    Quarn::DBSortSpec order;
    order.AddEntry({active->GetFieldSpec(), command != kSortDescendingCommand, list});
    // A field the records cannot be sorted by leaves the order as it was, and says why.
    const DBError error = window.SortRecords(false, &order);
    if (error.IsError() && error.GetError() != Quarn::Error::kUserCancel) ReportError(error);
}
void FindMatchingRecords(Quarn::OVWindowModel& window, uint32_t command) {
    constexpr uint32_t kConstrain = 50229, kExtend = 50230;
    const DBError error = window.FindMatchingRecords(command == kConstrain, command == kExtend);
    // A find that matched nothing was answered in the window's own alert.
    const int32_t code = error.GetError();
    if (!error.IsError() || code == Quarn::DBError::kNoRecordsMatch || code == Quarn::Error::kUserCancel ||
        code == Quarn::DataEntryView::kModifyFindAnswer)
        return;
    ReportError(error);
}
void EditLayoutPart(Quarn::OVWindowModel& window, int partIndex) {
    if (auto* document = dynamic_cast<OVDocWindow*>(&window)) DoPartSetupCommand(*document, partIndex);
}
void DoSendMailCommand(Quarn::OVWindowModel* window) {
    if (!window) return;
    const DBError error = SendRecordMail(*window, GetSessionMailOptions(), true);
    // A cancel needs no alert, and a message that could not go was told of by the sender.
    if (error.IsError() && error.GetError() != Quarn::Error::kUserCancel && error.GetError() != kMailClientFailed)
        ReportError(error);
}
void DoAboutCommand(Quarn::OVWindowModel*) {
    ShowAboutBox(CustomMenuManager::Instance().HasCustomMenuBar());
}
void RunCustomHelpScript(Quarn::OVWindowModel*) {
    NotBuilt();
}
void DoFindOperatorCommand(Quarn::OVWindowModel* window, int operatorNumber) {
    // Only a document window has the field being edited that takes the operator.
    if (auto* document = dynamic_cast<OVDocWindow*>(window))
        (void)document->GetOperations().InsertFindOperator(operatorNumber);
}
void GoToLayoutNumber(Quarn::OVWindowModel* window, int number) {
    if (!window) return;
    const std::vector<Quarn::KTSerialKey<9>> layouts = window->GetFileUser().GetLayoutCatalog().GetLayoutKeys();
    if (layouts.empty()) return;
    if (number == kLastLayout) number = int(layouts.size());
    // A layout named "-" stands for a separator in the menu: nothing goes there.
    if (number < 1 || size_t(number) > layouts.size()) return;
    const Quarn::KTSerialKey<9>& key = layouts[size_t(number) - 1];
    if (window->GetFileUser().GetLayoutCatalog().GetMemberName(key) == SharedConstants::kSeparatorName) return;
    // Another layout shown in layout mode would drop this one's changes unasked.
    auto* document = dynamic_cast<OVDocWindow*>(window);
    if (document && window->GetUserMode() == Quarn::DataEntryView::kLayoutMode && !(key == window->GetLayoutKey()) &&
        SaveLayoutChanges(*document, true, false).IsError())
        return;
    ReportError(window->GotoLayout(key));
}
void DoMenuSetCommand(Quarn::OVWindowModel* window, int n) {
    CustomMenuManager& menus = CustomMenuManager::Instance();
    Quarn::KTSerialKey<9> key;
    if (menus.MenuSetKeyFromIndex(window, n, key)) {
        (void)menus.SelectMenuSet(window, key, false);
        return;
    }
    // The item right after the file's sets stands for the program's own menus.
    if (window && n >= 0 && static_cast<uint32_t>(n) == menus.GetMenuSetCount(*window))
        (void)menus.SelectMenuSet(window, Quarn::KStandardMenuSet, false);
}
void ApplySpellingSuggestion(Quarn::OVWindowModel* window, int n) {
    ApplySpellingSuggestionAt(window, n);
}
void DoFindsMenuCommand(Quarn::OVWindowModel* window, uint32_t command) {
    FindsMenuCache* finds = ProgramFindsMenuCache();
    if (finds && window) finds->DoCommand(window, command);
}

void SetDirtyWindow(Quarn::OVWindowModel&) {
    // The engine keeps no per-window change mark that the file could be told of.
}

void MarkSelectionPropsStale(Quarn::OVWindowModel& window) {
    if (auto* docWindow = dynamic_cast<OVDocWindow*>(&window)) docWindow->GetSelectionPropMgr().SetDirty();
}
