#include "platkit/XScrap.h"

#include <utility>

namespace {
HWND sOwner = nullptr;
HWND sNextViewer = nullptr;
uint32_t sScrapCount = 0;
std::function<void(WPARAM)> sRenderObserver;
} // namespace

void XScrap::Init(HWND mainWindow, void*) {
    sOwner = mainWindow;
    sNextViewer = nullptr;
    // Joining announces the clipboard's content to the new viewer at once.
    sNextViewer = SetClipboardViewer(mainWindow);
}

void XScrap::StopWinScrap() {
    if (sOwner) ChangeClipboardChain(sOwner, sNextViewer);
    sOwner = nullptr;
    sNextViewer = nullptr;
}

HWND XScrap::GetOwnerWindow() {
    return sOwner;
}

HWND XScrap::GetNextViewer() {
    return sNextViewer;
}

uint32_t XScrap::GetScrapCount() {
    return sScrapCount;
}

void XScrap::DrawClipMsg(WPARAM wParam, LPARAM lParam) {
    ++sScrapCount;
    if (sNextViewer) SendMessageW(sNextViewer, WM_DRAWCLIPBOARD, wParam, lParam);
}

void XScrap::ChangeChainMsg(WPARAM wParam, LPARAM lParam) {
    const auto removed = reinterpret_cast<HWND>(wParam);
    if (removed && removed == sNextViewer)
        sNextViewer = reinterpret_cast<HWND>(lParam);
    else if (sNextViewer)
        SendMessageW(sNextViewer, WM_CHANGECBCHAIN, wParam, lParam);
}

// Nothing was promised for later, so there is nothing to render.
void XScrap::RenderMsg(WPARAM format) {
    if (sRenderObserver) sRenderObserver(format);
}

void XScrap::RenderAllMsg() {
    if (sRenderObserver) sRenderObserver(0);
}

void XScrap::DestroyClipMsg() {
    ++sScrapCount;
}

void XScrap::SetRenderObserver(std::function<void(WPARAM)> observer) {
    sRenderObserver = std::move(observer);
}
