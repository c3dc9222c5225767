#pragma once

#include <cstdint>

class CWnd;

/// The system's colour dialog: the colour's red, green and blue, each a whole
/// number from 0 to 255, in three edit items (kRedItem, kGreenItem,
/// kBlueItem), with OK and Cancel. A value outside that range is refused with
/// an alert and the dialog stays up.
struct XColorDialogItems {
    static constexpr int kRedItem = 100;
    static constexpr int kGreenItem = 101;
    static constexpr int kBlueItem = 102;
};

/// The one road to a colour chosen by the user: on the desktop the desktop's
/// colour chooser, else this dialog.
/// Shows the dialog with the colour (a COLORREF, 0x00BBGGRR; no colour starts
/// it at black). True and the chosen colour in `colorRef` on OK; false, and
/// `colorRef` untouched, when cancelled.
bool XDoColorDialog(uint32_t& colorRef, CWnd* parent = nullptr);
