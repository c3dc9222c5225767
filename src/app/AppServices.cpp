/*
 * Connects the lower subsystems to the program: small adapter classes and lambdas forward their
 * questions to the window list, the open batch, the menus and the session. InstallAppServices
 * registers them all, after which control comes in through the registered interfaces. The adapters
 * hold no state of their own and look up the application, session or front window at each call, so
 * they also cope with there being none.
 */
#include "app/AppServices.h"

#include "app/AppURLRequest.h"
#include "ui/dialogs/AppAddresses.h"

#include "app/COVProApp.h"
#include "app/OVAppSession.h"
#include "app/OpenBatch.h"
#include "app/Preferences.h"
#include "basekit/UniversalPath.h"
#include "commands/CommandEnabling.h"
#include "commands/CustomMenuManager.h"
#include "commands/MenuBar.h"
#include "commands/WindowCommandsHost.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "entry/EntryServices.h"
#include "files/SaveCopy.h"
#include "files/remote/RemoteHosts.h"
#include "find/FindsMenuAccess.h"
#include "layout/objects/TextDragPreference.h"
#include "layout/render/tableview/MenusInForce.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "scripting/MailSend.h"
#include "scripting/ShellRequests.h"
#include "scripting/WindowScriptingHost.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/ErrorReporting.h"

namespace {

class AppDialogHost final : public DialogHost {
public:
    // The leading :: picks the program's free function; without it the call would find this member
    // again and recurse without end.
    Quarn::OVWindowModel* GetFrontWindowModel() override { return ::GetFrontWindowModel(); }

    void OpenDroppedPaths(const std::vector<Quarn::UniversalPath>& paths) override {
        BeginOpenBatch();
        for (size_t i = 0; i < paths.size(); ++i) {
            // Counts the paths still to come after this one: three dropped paths pass 2, 1 and 0.
            // A false answer stops the loop, yet EndOpenBatch still runs, so a batch that was
            // begun is always ended.
            const int remaining = static_cast<int>(paths.size() - i - 1);
            if (!AddOutsidePathToOpenBatch(paths[i], remaining)) break;
        }
        EndOpenBatch(nullptr);
    }

    void ReportError(const Quarn::DBError& error) override {
        COVProApp* app = COVProApp::GetApp();
        // Without an application or a session the error is still shown, straight in an alert.
        if (OVAppSession* session = app ? app->GetSession() : nullptr)
            session->HandleError(error);
        else
            ShowErrorAlert(error);
    }

    void CloseFrontWindowPopup() override { ::CloseFrontWindowPopup(0); }

    // The top-level view's remembered modifier state is cleared here once
    // document windows have their view host.
    void UpdateFrontSelectionListener() override {
        // The cast gives null when there is no front window or it is not a document window; then
        // nothing is updated.
        auto* front = dynamic_cast<OVDocWindow*>(::GetFrontWindowModel());
        if (SelectionViewManager* manager = front ? front->GetSelectionViewManager() : nullptr)
            manager->UpdateSelectionListener();
    }

    void SendMessageToLockHolder(const Quarn::Error& error) override { ::SendMessageToLockHolder(error); }
};

class AppMenusInForce final : public MenusInForce {
public:
    bool IsCommandOffered(uint32_t command) const override {
        return CustomMenuManager::Instance().IsCommandOffered(command);
    }
    uint32_t MapToBaseCommand(Quarn::OVWindowModel* window, uint32_t command) const override {
        return CustomMenuManager::Instance().MapToBaseCommand(window, command);
    }
};

class AppFindsMenuAccess final : public FindsMenuAccess {
public:
    bool IsCommandInMenuSet(uint32_t command) const override { return ::IsCommandInMenuSet(command); }
    bool HasMenuAccess(Quarn::OVWindowModel* window) const override { return ::HasMenuAccess(window); }
};

} // namespace

void InstallAppServices() {
    // The setters keep plain pointers to these objects, so they are static and outlive this call.
    // A second call passes the same addresses again.
    static AppDialogHost host;
    static const AppFindsMenuAccess menuAccess;
    static const AppMenusInForce menusInForce;
    SetDialogHost(&host);
    SetFindsMenuAccess(&menuAccess);
    InstallLowerLayerServices();
    SetTextDraggingSource(&IsTextDraggingOn);
    SetMenusInForce(&menusInForce);
    InstallWindowScripting();
    InstallWindowCommands();
    InstallEntryHost();
    InstallPrintHost();
    // The Open Remote dialog's workers list hosts through the program's session.
    SetRemoteSessionSource([]() -> Quarn::DBSession* {
        // Asked at each use rather than captured here, because this may run before the application
        // has a session; the caller must accept null.
        COVProApp* app = COVProApp::GetApp();
        return app ? app->GetSession() : nullptr;
    });
    // The request lives only for this call: it is parsed, executed and dropped, and its error goes
    // back to the caller.
    SetAppAddressOpener([](const Quarn::unistring& address) { return AppURLRequest(address).Execute(); });
    SetSaveCopyFollowUp({[](const Quarn::UniversalPath& copy) {
                             // Both follow-ups, mailing the copy and opening it, begin with an
                             // empty error, let the called function fill it and return it.
                             Quarn::DBError error;
                             SendMailViaMAPI(error, {}, {}, {}, {}, {}, Quarn::unistring::FromUTF8(copy.GetPlatformFormat()), true);
                             return error;
                         },
                         [](const Quarn::UniversalPath& copy) {
                             Quarn::DBError error;
                             ShellOpenPath(error, copy, nullptr);
                             return error;
                         }});
}
