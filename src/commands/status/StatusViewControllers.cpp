#include "commands/status/StatusViewControllers.h"

StatusViewControllerWin32::StatusViewControllerWin32(OVDocWindow& receiver, HWND platformWindow,
                                                     DocWinControllerWin32& controller)
    : PlatformBasedViewControllerWin32(platformWindow), mReceiver(receiver), mController(controller) {
    SetFrame({0, 0, 0, kBarHeight});
}

FormattingViewControllerWin32::FormattingViewControllerWin32(OVDocWindow& receiver, HWND platformWindow)
    : PlatformBasedViewControllerWin32(platformWindow), mReceiver(receiver) {
    SetFrame({0, 0, 0, kBarHeight});
}
