// The program's answers to the interfaces the libraries below it declare for
// what they need of the application: each forwards to the application object,
// its window list or its preferences, and answers neutrally while there is no
// application object.
#include "app/AppServices.h"

#include "app/COVProApp.h"
#include "app/FileKeys.h"
#include "app/KioskMode.h"
#include "app/MainLoop.h"
#include "app/OVAppSession.h"
#include "app/Preferences.h"
#include "docwindow/WindowList.h"
#include "commands/CommandAnswers.h"
#include "exchange/schema/ItemImportFromFile.h"
#include "exchange/schema/XMLItemExList.h"
#include "find/ProgramFindState.h"
#include "layoutmode/commands/FormatPainter.h"
#include "layoutmode/commands/ThemeTransfer.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/AppDocuments.h"
#include "ui/dialogs/AppPreferenceStore.h"
#include "ui/dialogs/AppWindowList.h"

namespace {

// CloseFrontWindows passes its flags on as a plain number, without translating them. These checks
// stop the build if the two sets of values drift apart.
static_assert(AppDocuments::kCloseAllWindows == COVProApp::kCloseAllWindows);
static_assert(AppDocuments::kCloseFrontPlatformWindow == COVProApp::kCloseFrontPlatformWindow);

// Answers questions about windows from the program's free functions and keeps no state, so each
// answer reflects the moment of the call.
class ProgramWindowList final : public AppWindowList {
public:
    Quarn::OVWindowModel* GetFrontWindowModel(bool hiddenToo, bool activeChildOnly) override {
        // The leading :: matters here and in the methods below: without it the name would mean
        // this method itself, and the call would recurse without end.
        return ::GetFrontWindowModel(hiddenToo, activeChildOnly);
    }
    XMLWindow* GetFrontAppWindow(bool documentsOnly) override { return ::GetFrontAppWindow(documentsOnly); }
    XMLWindow* GetActiveAppWindow() override { return ::GetActiveAppWindow(); }
    XMLWindow* GetFirstAppWindow() override { return ::GetFirstAppWindow(); }
    Quarn::OVWindowModel* WindowModelOf(XMLWindow* window) override { return ::WindowModelOf(window); }
    bool IsKioskModeOn() override { return ::IsKioskModeOn(); }
};

// Each call looks the application object up anew instead of keeping a pointer, so this object may
// be installed before the application exists and be asked after it is gone.
class ProgramDocuments final : public AppDocuments {
public:
    Quarn::OVSession* GetSession() override {
        COVProApp* app = COVProApp::GetApp();
        return app ? app->GetSession() : nullptr;
    }
    Quarn::OVWindowModel* OpenDatabaseFile(const Quarn::UniversalPath& path, Quarn::DBError& error,
                                           const Quarn::unistring& account, const Quarn::unistring& password,
                                           bool hidden, bool convertible, bool skipOpen) override {
        COVProApp* app = COVProApp::GetApp();
        if (!app) {
            // A null window alone would not say why, so the error is filled in as well; a caller
            // that checks only the error still sees the failure.
            error = Quarn::DBError(Quarn::DBError::kInvalidRequest);
            return nullptr;
        }
        return app->OpenDatabaseFile(path, error, account, password, hidden, convertible, skipOpen);
    }
    Quarn::OVWindowModel* OpenFileWindow(Quarn::OVFileUser& file, bool hidden) override {
        COVProApp* app = COVProApp::GetApp();
        return app ? app->OpenFileWindow(file, hidden) : nullptr;
    }
    Quarn::OVWindowModel* OpenFilesWithDialog(const OpenFilesRequest& request) override {
        COVProApp* app = COVProApp::GetApp();
        return app ? app->OpenFilesWithDialog(request) : nullptr;
    }
    bool CloseWindow(XMLWindow* window) override {
        COVProApp* app = COVProApp::GetApp();
        return app && app->CloseWindow(window);
    }
    void CloseFrontWindows(uint32_t flags) override {
        if (COVProApp* app = COVProApp::GetApp()) app->CloseFrontWindows(flags);
    }
    // Without an application object the answer is false, the same as when new databases are not
    // ruled out.
    bool GetNoNewDatabases() override {
        COVProApp* app = COVProApp::GetApp();
        return app && app->GetNoNewDatabases();
    }
    // Needs no application object, so unlike its neighbours it does its work at any time.
    void ForgetCachedFileKeys() override { ::ForgetCachedFileKeys(); }
};

// The preference functions are called directly, with no check for an application object. The write
// methods pass on whether storing succeeded.
class ProgramPreferenceStore final : public AppPreferenceStore {
public:
    uint32_t ReadFlags() override { return GetAppPreferenceFlags(); }
    bool WriteFlags(uint32_t flags) override { return WriteAppPreferenceFlags(flags); }
    DeviceGuidePrefs ReadDeviceGuides() override { return ReadDeviceGuidePrefs(); }
    bool WriteDeviceGuides(const DeviceGuidePrefs& prefs) override { return WriteDeviceGuidePrefs(prefs); }
};

class ProgramFinds final : public ProgramFindState {
public:
    FindsMenuCache* GetFindsMenuCache() override {
        COVProApp* app = COVProApp::GetApp();
        // The address of the application's own cache is given out, not a copy, so changes made
        // through it reach the program. Callers must expect null while there is no application
        // object.
        return app ? &app->GetFindsMenuCache() : nullptr;
    }
    FindReplaceSettings* GetFindReplaceSettings() override {
        COVProApp* app = COVProApp::GetApp();
        return app ? &app->GetFindReplaceSettings() : nullptr;
    }
};

// Joins the theme commands to the program's clipboard and file import functions. The catalog and
// the key sink are passed through untouched, and so is the resulting error.
class ProgramThemeTransfer final : public ThemeTransfer {
public:
    bool ClipboardHasThemes() override { return ClipboardHasXMTHData(); }
    void CopyThemesToClipboard(Quarn::OVThemeCatalog& catalog,
                               const std::vector<Quarn::KTSerialKey<9>>& keys) override {
        ::CopyThemesToClipboard(catalog, keys);
    }
    Quarn::DBError PasteThemesFromClipboard(Quarn::OVThemeCatalog& catalog,
                                            std::vector<Quarn::KTSerialKey<9>>* keySink) override {
        return ::PasteThemesFromClipboard(catalog, keySink);
    }
    Quarn::DBError ImportThemesFromFile(Quarn::OVThemeCatalog& catalog,
                                        std::vector<Quarn::KTSerialKey<9>>* keySink) override {
        return ::ImportThemesFromFile(catalog, keySink);
    }
};

} // namespace

// Hooks the program into the libraries below it. It has to run before they ask for any of these
// services.
void InstallLowerLayerServices() {
    // Static, because the setters below are given addresses: objects local to the call would be
    // gone when it returns, leaving the libraries with dangling pointers.
    static ProgramWindowList windows;
    static ProgramDocuments documents;
    static ProgramPreferenceStore preferences;
    static ProgramFinds finds;
    static ProgramThemeTransfer themes;
    SetAppWindowList(&windows);
    SetAppDocuments(&documents);
    SetAppPreferenceStore(&preferences);
    SetProgramFindState(&finds);
    SetThemeTransfer(&themes);
    InstallCommandAnswers();
    // Called with the new run state. The timer is reset for both values, since the interval must
    // shorten when a script starts and lengthen again when it ends; the cursor is adjusted only at
    // the end.
    SetScriptRunStateFollower([](bool running) {
        // The busy cursor a script set goes once nothing runs.
        if (!running) AdjustCursorForWindow(GetFrontAppWindow(true));
        // The main timer ticks faster while a script runs or waits.
        ResetMainTimer();
    });
    // The lambda captures nothing and finds the application when called, so the source can be set
    // before there is a format painter to give.
    SetFormatPainterSource([]() -> CFormatPainter* {
        COVProApp* app = COVProApp::GetApp();
        return app ? &app->GetFormatPainter() : nullptr;
    });
    // Hands out the service read-only; null stands for no application object or no service.
    SetProgramXMLServiceSource([]() -> const Quarn::OV_XML* {
        const COVProApp* app = COVProApp::GetApp();
        return app ? app->GetXMLService() : nullptr;
    });
}
