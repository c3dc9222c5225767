#pragma once

// Palettes: windows that stay up beside the document window while the user
// works there, and the inspector's interface object that says whether the
// inspector palette is shown.

#include "basekit/NotificationSubject.h"
#include "bridgekit/InteropModelessWindow.h"

#include <cstdint>
#include <memory>

/// The user interface of a palette, whichever window stands behind it.
class PaletteUI {
public:
    virtual ~PaletteUI() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    /// Whether the palette holds the keyboard.
    virtual bool IsActive() const = 0;
    virtual HWND GetDialogWindow() const = 0;
};

/// A managed palette window as a PaletteUI; the wrapper owns the window.
/// Without a window it is never shown and shows nothing.
class PaletteUIInteropWrapperWin : public virtual PaletteUI {
public:
    explicit PaletteUIInteropWrapperWin(std::unique_ptr<InteropModelessWindow> window) : mWindow(std::move(window)) {}

    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    bool IsActive() const override;
    HWND GetDialogWindow() const override;

protected:
    InteropModelessWindow* GetWindow() const { return mWindow.get(); }

private:
    std::unique_ptr<InteropModelessWindow> mWindow;
};

/// One yes-or-no state others watch: they hear only a change of it.
class ObservableFlag : public Quarn::NotificationSubject {
public:
    static constexpr int32_t kChanged = 1;

    bool Get() const { return mValue; }
    /// Notifies (kChanged, the new value) when the value changes.
    void Set(bool value);

private:
    bool mValue{false};
};

/// Whether the inspector palette is shown and whether its second palette is,
/// and the pane it shows: the commands and the status area ask it and watch
/// its two flags; the inspector's window follows them.
class InspectorUI {
public:
    virtual ~InspectorUI() = default;

    bool IsInspectorShown() const { return mShown.Get(); }
    void SetInspectorShown(bool shown) { mShown.Set(shown); }
    void ToggleInspector() { SetInspectorShown(!IsInspectorShown()); }
    /// Panes 0 to 2 show in mode 3, any other in mode 1.
    void ShowInspectorPane(int32_t pane) { ShowInspectorMode(pane >= 0 && pane <= 2 ? 3 : 1); }
    virtual void ShowInspectorMode(int32_t mode) { mMode = mode; }
    int32_t GetInspectorMode() const { return mMode; }

    bool IsSecondPaletteShown() const { return mSecondShown.Get(); }
    void SetSecondPaletteShown(bool shown) { mSecondShown.Set(shown); }
    void ToggleSecondPalette() { SetSecondPaletteShown(!IsSecondPaletteShown()); }

    ObservableFlag& GetShownFlag() { return mShown; }
    ObservableFlag& GetSecondPaletteFlag() { return mSecondShown; }

private:
    ObservableFlag mShown;
    ObservableFlag mSecondShown;
    int32_t mMode{1};
};

/// The one inspector interface object of the program, made on first use.
InspectorUI& GetInspectorUI();
