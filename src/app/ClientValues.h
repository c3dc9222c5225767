#pragma once

#include "ui/dialogs/ModifierKeys.h"
#include "win/WinUser.h"

/// The screen's resolution, read once from the screen's device context, and
/// conversions of pixels to units of 96 dots per inch.
class ScreenDpiMetrics {
public:
    static ScreenDpiMetrics& Get();

    int GetDpiX();
    int GetDpiY();
    /// Left and right by the horizontal, top and bottom by the vertical resolution.
    void PixelRectTo96Dpi(RECT& rect);
    int ScreenHeightIn96Dpi();
    int ScreenWidthIn96Dpi();

private:
    void Load();

    bool mLoaded{false};
    int mDpiX{96};
    int mDpiY{96};
};

/// The value ids the program answers for Get (OVAppFileUser::GetValue).
enum ClientValueId : int {
    kClientNetworkState = 1014,
    kClientPageNumber = 1015,
    kClientPrinterName = 1018,
    kClientScreenDepth = 1023,
    kClientScreenHeight = 1024,
    kClientScreenWidth = 1025,
    kClientSystemVersion = 1028,
    kClientModifierKeys = 1035,
    kClientNetworkAddress = 1036,
    kClientHighContrastOn = 1044,
    kClientHighContrastScheme = 1045,
    kClientApplicationText = 1059,
    kClientMainWindowHeight = 1064,
    kClientMainWindowWidth = 1065,
    kClientContentHeight = 1066,
    kClientContentWidth = 1067,
    kClientWindowZoom = 1085,
    kClientKeystrokeModifiers = 1091,
    kClientKeystroke = 1092,
    kClientObjectText = 1096,
    kClientGesture = 1107,
    kClientScreenScale = 1113,
};
