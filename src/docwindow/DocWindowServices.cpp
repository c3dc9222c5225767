/*
 * Finds the window model or file user behind a platform window. The window's kind is read before
 * its ref con, because the kind tells which type that untyped pointer is cast to. A window without
 * a model of its own is followed through its file to the file's default window. The rest holds
 * back window selection while a script is busy and resets cached menu state.
 */
#include "docwindow/DocWindowServices.h"

#include "docwindow/DSScriptRuntimeBase.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XMLWindow.h"
#include "platkit/XSound.h"

namespace {
bool sWindowMenuExtraItemAdded = false;
}

Quarn::OVWindowModel* WindowModelFromXMLWindow(XMLWindow* window, bool documentsOnly) {
    if (!window) return nullptr;
    if (window->GetWindowKind() == XMLWindow::kDocumentKind)
        return static_cast<Quarn::OVWindowModel*>(window->GetRefCon());
    if (documentsOnly) return nullptr;
    // The kind is not the document kind here, so this lookup takes its file window branch or gives
    // null.
    Quarn::OVFileUser* file = FileUserFromXMLWindow(window);
    return file ? file->GetDefaultWindow() : nullptr;
}

Quarn::OVWindowModel* WindowModelFromHWND(HWND window) {
    XMLWindow* platform = XMLWindow::GetWindowPtr(window);
    if (!platform || platform->GetWindowKind() != XMLWindow::kDocumentKind) return nullptr;
    return static_cast<Quarn::OVWindowModel*>(platform->GetRefCon());
}

Quarn::OVFileUser* FileUserFromXMLWindow(XMLWindow* window) {
    if (!window) return nullptr;
    const int kind = window->GetWindowKind();
    if (kind == XMLWindow::kDocumentKind) {
        auto* model = static_cast<Quarn::OVWindowModel*>(window->GetRefCon());
        return model ? &model->GetFileUser() : nullptr;
    }
    if (XMLWindow::IsFileWindowKind(kind)) return static_cast<Quarn::OVFileUser*>(window->GetRefCon());
    return nullptr;
}

bool SelectWindowUnlessScriptBusy(XMLWindow* window) {
    if (!window) return false;
    const DSScriptRuntimeBase* runtime = GetWindowScriptRuntime();
    const bool scriptBusy = runtime && (runtime->IsRunning() || runtime->IsPaused());
    // Windows of other kinds are still selected during a script, and so is the document window
    // already in front.
    if (scriptBusy && window->GetWindowKind() == XMLWindow::kDocumentKind &&
        WindowModelFromXMLWindow(window, true) != GetFrontWindowModel()) {
        XSound::SysBeep(1);
        return false;
    }
    ShowWindowModelWindow(window);
    return true;
}

void ReleaseCachedMenus() {
    DocWindowOperations::ReleaseModeMenu();
}
bool HasWindowMenuExtraItem() {
    return sWindowMenuExtraItemAdded;
}
void ClearWindowMenuExtraItemFlag() {
    sWindowMenuExtraItemAdded = false;
}
