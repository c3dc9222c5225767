#pragma once

// The inspector palette: beside the document windows, it shows what is
// selected in the front window's layout, where it lies, how large it is and
// its name, and follows the selection as it changes.

#include "ui/dialogs/Palettes.h"

#include "basekit/unistring.h"

#include <functional>

class OVDocWindow;

/// The inspector's window (template 5540). Its values are shown as the
/// inspector reads them, in the window's ruler units; they are not edited
/// here.
class InspectorWindow : public InteropModelessWindow {
public:
    static constexpr UINT kTemplate = 5540;
    enum : int {
        kSelectionItem = 100, // what is selected
        kLeftItem = 102,
        kTopItem = 104,
        kWidthItem = 106,
        kHeightItem = 108,
        kNameItem = 110,
        kLineItem = 112,
        kFormatItem = 114,
        kGridItem = 116,
    };

    InspectorWindow() : InteropModelessWindow(kTemplate) {}

    /// Reads the window's layout selection into the items; outside layout
    /// mode, or with no window, there is nothing to inspect.
    void Refresh(OVDocWindow* window);

    /// What is done once the user puts the palette away by its close box.
    void SetPutAway(std::function<void()> putAway) { mPutAway = std::move(putAway); }
    void OnCancel() override;

    /// A length as the inspector shows it in the ruler's units (0 inches,
    /// 1 centimetres, 2 points): points whole, the others to hundredths.
    static Quarn::unistring FormatLength(float value, int32_t units);

private:
    /// The window's grid: its spacing and steps, or that it is hidden.
    void ShowGrid(OVDocWindow* window);
    std::function<void()> mPutAway;
};

/// The inspector palette follows the inspector interface object: made the
/// first time it is asked for, shown and hidden with its shown flag. Closing
/// it by its box clears the flag.
class InspectorPalette : public PaletteUIInteropWrapperWin, public Quarn::NotificationObserver {
public:
    /// `owner` is the window the palette stands beside (the main frame).
    explicit InspectorPalette(HWND owner);
    ~InspectorPalette() override;

    void HandleNotification(Quarn::NotificationSubject& subject, int32_t message, const void* data) override;
    /// Follows the front document window's selection while shown.
    void Refresh();

    InspectorWindow* GetInspectorWindow() const { return static_cast<InspectorWindow*>(GetWindow()); }

private:
    HWND mOwner;
    bool mMade{false};
};

/// Starts the inspector palette of the program beside `owner`.
void InstallInspectorPalette(HWND owner);
/// Ends it (the program is going).
void RemoveInspectorPalette();
/// The inspector palette of the program; none before it is installed.
InspectorPalette* GetInspectorPalette();
