#pragma once

// The inspector palette: beside the document windows, it shows what is
// selected in the front window's layout, where it lies, how large it is and
// its name, and follows the selection as it changes.

#include "ui/dialogs/Palettes.h"

#include "basekit/unistring.h"

#include <functional>
#include <string>
#include <vector>

class OVDocWindow;
class Prop;

/// The inspector's window (template 5540). The selection's place, size and
/// name are shown as the inspector reads them, in the window's ruler units;
/// the list below shows every prop of its groups, and a value typed or picked
/// for the chosen row is the user's edit of that prop.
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
        kRowsItem = 111,  // the selection's properties by group
        kValueItem = 112, // a value typed for the chosen row
        kPickItem = 113,  // the choices of the chosen row
    };

    InspectorWindow() : InteropModelessWindow(kTemplate) {}

    /// Reads the window's layout selection into the items; outside layout
    /// mode, or with no window, there is nothing to inspect.
    void Refresh(OVDocWindow* window);

    /// Return: the value typed goes to the chosen row.
    void OnOK() override;
    /// The value typed (or picked) into the chosen row's prop; false when the
    /// text is no value of its kind or the row takes none.
    bool ApplyToChosenRow(const Quarn::unistring& typed);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// Chooses the row of the key; false when no row shows it.
    bool ChooseRow(const Quarn::unistring& key);
    /// The chosen row as the list shows it; empty when none is chosen.
    Quarn::unistring GetChosenRowText() const;
    /// The row's prop, when it shows one of the front window.
    Prop* GetChosenProp() const;
    /// Why a typed value would be refused by the chosen row; empty when it is taken.
    Quarn::unistring WhyRowRefuses() const;

    /// What the user puts away by its close box.
    void SetPutAway(std::function<void()> putAway) { mPutAway = std::move(putAway); }
    void OnCancel() override;

    /// A length as the inspector shows it in the ruler's units (0 inches,
    /// 1 centimetres, 2 points): points whole, the others to hundredths.
    static Quarn::unistring FormatLength(float value, int32_t units);

    /// One row of the list: a prop's key, its value, and whether the
    /// selection shares it and takes it.
    static Quarn::unistring RowText(const Prop& prop, int32_t rulerUnits);

private:
    /// The rows of the window's selection and its own props; none outside layout mode.
    void FillRows(OVDocWindow* window);
    void FillPicks();

    std::function<void()> mPutAway;
    OVDocWindow* mWindow{nullptr};
    std::vector<Prop*> mRowProps;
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
