/*
 * Passes palette calls on to a window that may be absent, and keeps the inspector's observable
 * state in one object made on first use.
 */
#include "ui/dialogs/Palettes.h"

void PaletteUIInteropWrapperWin::SetVisible(bool visible) {
    if (mWindow) mWindow->SetVisible(visible);
}

bool PaletteUIInteropWrapperWin::IsVisible() const {
    return mWindow && mWindow->IsVisible();
}

bool PaletteUIInteropWrapperWin::IsActive() const {
    return mWindow && mWindow->IsActive();
}

HWND PaletteUIInteropWrapperWin::GetDialogWindow() const {
    return mWindow ? mWindow->GetDialogWindowPtr() : nullptr;
}

void ObservableFlag::Set(bool value) {
    if (value == mValue) return;
    // Stored before notifying, so an observer that calls Get already reads the new value.
    mValue = value;
    Notify(kChanged, &mValue);
}

InspectorUI& GetInspectorUI() {
    // Never freed: the status areas of windows closing at exit still unregister from it.
    static InspectorUI* const sInspector = new InspectorUI;
    return *sInspector;
}
