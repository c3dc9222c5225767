#include "platkit/XScrap.h"
#include "testing/CallTrace.h"

#include <string>
#include <utility>

namespace {
HWND sOwner = nullptr;
std::function<void()> sRenderObserver;

void NoteRender(std::string call) {
    Testing::CallTrace::Note(std::move(call));
    if (sRenderObserver) sRenderObserver();
}
} // namespace

void XScrap::Init(HWND mainWindow, void*) {
    Testing::CallTrace::Note("XScrap::Init");
    sOwner = mainWindow;
}
void XScrap::StopWinScrap() {
    sOwner = nullptr;
}
HWND XScrap::GetOwnerWindow() {
    return sOwner;
}

void XScrap::DrawClipMsg(WPARAM, LPARAM) {
    Testing::CallTrace::Note("XScrap::DrawClipMsg");
}
void XScrap::ChangeChainMsg(WPARAM, LPARAM) {
    Testing::CallTrace::Note("XScrap::ChangeChainMsg");
}
void XScrap::RenderMsg(WPARAM format) {
    NoteRender("XScrap::RenderMsg " + std::to_string(format));
}
void XScrap::RenderAllMsg() {
    NoteRender("XScrap::RenderAllMsg");
}
void XScrap::DestroyClipMsg() {
    Testing::CallTrace::Note("XScrap::DestroyClipMsg");
}

void XScrap::SetRenderObserver(std::function<void()> observer) {
    sRenderObserver = std::move(observer);
}
