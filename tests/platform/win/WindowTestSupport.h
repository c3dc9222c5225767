#pragma once

// A window class that writes down every message it is given, and a fixture that
// starts each test with an empty window system and harness.

#include "testing/Testing.h"
#include "win/WinHost.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace WindowTest {

struct Delivered {
    HWND window{nullptr};
    UINT message{0};
    WPARAM wParam{0};
    LPARAM lParam{0};
    void* createParam{nullptr}; // lpCreateParams of WM_NCCREATE and WM_CREATE
};

inline std::vector<Delivered>& Log() {
    static std::vector<Delivered> log;
    return log;
}

/// Passed as the creation parameter: what the window answers to WM_NCCREATE
/// and WM_CREATE.
struct CreateAnswers {
    LRESULT ncCreate{TRUE};
    LRESULT create{0};
};

inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Delivered d{window, message, wParam, lParam, nullptr};
    if (message == WM_NCCREATE || message == WM_CREATE)
        d.createParam = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
    Log().push_back(d);
    if (const auto* answers = static_cast<const CreateAnswers*>(d.createParam)) {
        if (message == WM_NCCREATE) return answers->ncCreate;
        if (message == WM_CREATE) return answers->create;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

inline constexpr const char16_t* kClassName = u"OvTestRecorder";

/// The (window, message) pairs of the log whose message is one of `messages`.
inline std::vector<std::pair<HWND, UINT>> Pairs(std::initializer_list<UINT> messages) {
    std::vector<std::pair<HWND, UINT>> pairs;
    for (const Delivered& d : Log()) {
        for (UINT m : messages) {
            if (d.message == m) pairs.emplace_back(d.window, d.message);
        }
    }
    return pairs;
}

class WindowSystem : public ::testing::Test {
protected:
    void SetUp() override {
        Win::ResetWindowSystem();
        Testing::ResetAll();
        Log().clear();
        WNDCLASSEXW windowClass;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = kClassName;
        ASSERT_NE(RegisterClassExW(&windowClass), 0);
    }
    void TearDown() override {
        Win::ResetWindowSystem();
        Testing::ResetAll();
    }

    static HWND Make(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0,
                     RECT rect = {10, 20, 310, 220}) {
        return CreateWindowExW(0, kClassName, u"Window", style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(intptr_t(id)), nullptr,
                               nullptr);
    }
};

} // namespace WindowTest
