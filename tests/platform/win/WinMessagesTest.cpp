#include "WindowTestSupport.h"
#include "win/AfxListDrag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using WindowTest::Log;
using Messages = WindowTest::WindowSystem;

// The messages left in the queue, in the order the pump would take them.
std::vector<std::pair<HWND, UINT>> Drain(HWND filter = nullptr) {
    std::vector<std::pair<HWND, UINT>> taken;
    MSG msg;
    while (PeekMessageW(&msg, filter, 0, 0, PM_REMOVE))
        taken.emplace_back(msg.hwnd, msg.message);
    return taken;
}

int64_t Now() {
    return Testing::Clock::GetMilliseconds();
}

TEST_F(Messages, PostedMessagesKeepTheirOrderThroughFilters) {
    const HWND a = Make();
    const HWND b = Make();
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 0, 0);
    PostMessageW(b, WM_USER + 3, 0, 0);
    PostMessageW(a, WM_APP, 7, 0);
    PostMessageW(b, WM_USER + 4, 0, 0);

    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_EQ(msg.wParam, 7u);
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)); // thread messages only
    EXPECT_EQ(msg.message, WM_USER + 2u);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP + 10, PM_REMOVE));

    const std::vector<std::pair<HWND, UINT>> rest = {{a, WM_USER + 1}, {b, WM_USER + 3}, {b, WM_USER + 4}};
    EXPECT_EQ(Drain(), rest);

    EXPECT_FALSE(PostThreadMessageW(GetCurrentThreadId() + 1, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(Messages, AnInvalidVisibleWindowIsPaintedOnceNothingIsPosted) {
    const HWND shown = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND hidden = Make();
    RECT area{0, 0, 10, 10};
    InvalidateRect(hidden, &area, FALSE);
    InvalidateRect(shown, &area, FALSE);
    PostMessageW(shown, WM_USER, 0, 0);

    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER)) << "posted messages come first";
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, shown);
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE)) << "outside the filter";
    // Until its painting validates it, the window keeps asking.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    DispatchMessageW(&msg);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "the hidden window is not painted";
}

TEST_F(Messages, MessagesPostedToADestroyedWindowAreDropped) {
    const HWND a = Make();
    const HWND b = Make();
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostMessageW(a, WM_USER + 3, 0, 0);
    DestroyWindow(a);
    EXPECT_EQ(Drain(), (std::vector<std::pair<HWND, UINT>>{{b, WM_USER + 2}}));

    EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    MSG forged{a, WM_USER, 0, 0, 0, {}};
    Log().clear();
    EXPECT_EQ(DispatchMessageW(&forged), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Messages, QuitComesAfterEveryPostedMessageAndBeforeTimers) {
    const HWND w = Make();
    SetTimer(w, 1, 10, nullptr);
    PostMessageW(w, WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    PostMessageW(w, WM_USER + 2, 0, 0);
    Testing::Clock::Advance(20); // the timer is due as well

    MSG msg;
    // A filter that lets no posted message through still sees the quit flag...
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // ...but everything posted comes first, even what was posted after it.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0)); // the flag is gone: the timer's turn
    EXPECT_EQ(msg.message, WM_TIMER);
}

std::vector<int64_t> gCallbackTimes;
void RecordTick(HWND window, UINT message, UINT_PTR, DWORD time) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    gCallbackTimes.push_back(int64_t(time));
}

TEST_F(Messages, TimersFireEveryIntervalWhileThePumpWaits) {
    const HWND w = Make();
    const int64_t start = Now();
    ASSERT_EQ(SetTimer(w, 7, 10, nullptr), 7u);
    gCallbackTimes.clear();
    ASSERT_NE(SetTimer(nullptr, 0, 25, RecordTick), 0u);

    std::vector<int64_t> windowTimes;
    MSG msg;
    // Until 50 ms have passed and both timers due then have fired.
    while (Now() < start + 50 || PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
        if (msg.hwnd == w && msg.message == WM_TIMER) windowTimes.push_back(int64_t(msg.time) - start);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(windowTimes, (std::vector<int64_t>{10, 20, 30, 40, 50}));
    EXPECT_EQ(gCallbackTimes, (std::vector<int64_t>{DWORD(start + 25), DWORD(start + 50)}));
    EXPECT_EQ(Now(), start + 50);
}

TEST_F(Messages, ALateTimerFiresOnceAndStartsOverAfterPostedMessages) {
    const HWND w = Make();
    SetTimer(w, 1, 10, nullptr);
    Testing::Clock::Advance(35);
    PostMessageW(w, WM_USER, 0, 0);

    EXPECT_EQ(Drain(), (std::vector<std::pair<HWND, UINT>>{{w, WM_USER}, {w, WM_TIMER}}));
    Testing::Clock::Advance(9);
    EXPECT_TRUE(Drain().empty());
    Testing::Clock::Advance(1);
    EXPECT_EQ(Drain(), (std::vector<std::pair<HWND, UINT>>{{w, WM_TIMER}}));

    // Setting the same id again starts it over with the new interval.
    SetTimer(w, 1, 100, nullptr);
    Testing::Clock::Advance(99);
    EXPECT_TRUE(Drain().empty());
    Testing::Clock::Advance(1);
    EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(Messages, KilledTimersAndTimersOfDestroyedWindowsStop) {
    const HWND w = Make();
    SetTimer(w, 1, 10, nullptr);
    SetTimer(w, 2, 10, nullptr);
    const UINT_PTR first = SetTimer(nullptr, 0, 10, nullptr);
    const UINT_PTR second = SetTimer(nullptr, 0, 10, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_TRUE(KillTimer(nullptr, second));
    Testing::Clock::Advance(10);
    EXPECT_EQ(Drain(), (std::vector<std::pair<HWND, UINT>>{{w, WM_TIMER}}));

    DestroyWindow(w);
    testing::internal::CaptureStderr();
    MSG msg;
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0)); // nothing could ever come
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(Now(), Testing::Clock::kStartMs + 10);
    EXPECT_NE(said.find("GetMessageW"), std::string::npos);
    EXPECT_EQ(said.find('\n'), said.size() - 1);
}

TEST_F(Messages, WaitingWakesForCallbacksOnTheClock) {
    const HWND w = Make();
    SetTimer(w, 1, 100, nullptr);
    Testing::Clock::CallAt(Now() + 30, [w] { PostMessageW(w, WM_USER, 0, 0); });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(Now(), Testing::Clock::kStartMs + 30);
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(Now(), Testing::Clock::kStartMs + 100);
}

TEST_F(Messages, TranslateMessageTypesTheKeysCharacter) {
    constexpr int kCapsLock = 0x14;
    struct Case {
        int key;
        bool shift;
        bool capsLock;
        WPARAM character; // 0: none
        bool control{false};
        bool alt{false};
    };
    // A key types what the active keyboard, a US one, puts at its place: Shift and 7 give "&".
    // Control makes a letter's control character and a digit nothing, unless Alt is held too.
    const Case cases[] = {
        {'A', false, false, 'a'},      {'A', true, false, 'A'},      {'A', false, true, 'A'},
        {'A', true, true, 'a'},        {'7', false, false, '7'},     {'7', true, false, '&'},
        {VK_SPACE, false, false, ' '},
        {VK_RETURN, false, false, 13}, {VK_TAB, true, false, 9},     {VK_ESCAPE, false, false, 27},
        {VK_BACK, false, false, 8},    {VK_DELETE, false, false, 0},
        {'Z', false, false, 26, true}, {'A', true, false, 1, true},  {'7', false, false, 0, true},
        {'Z', false, false, 'z', true, true},
    };
    const HWND w = Make();
    for (const Case& c : cases) {
        Testing::KeyState::SetDown(VK_SHIFT, c.shift);
        Testing::KeyState::SetDown(VK_CONTROL, c.control);
        Testing::KeyState::SetDown(VK_MENU, c.alt);
        Testing::KeyState::SetToggled(kCapsLock, c.capsLock);
        const MSG key{w, WM_KEYDOWN, WPARAM(c.key), 1, 0, {}};
        EXPECT_TRUE(TranslateMessage(&key));
        MSG msg;
        const bool typed = PeekMessageW(&msg, w, WM_CHAR, WM_CHAR, PM_REMOVE);
        EXPECT_EQ(typed ? msg.wParam : 0, c.character) << c.key << (c.control ? " with Control" : "");
    }
    Testing::KeyState::SetDown(VK_CONTROL, false);
    Testing::KeyState::SetDown(VK_MENU, false);
    const MSG click{w, WM_LBUTTONDOWN, 0, 0, 0, {}};
    EXPECT_FALSE(TranslateMessage(&click));
}

} // namespace

namespace {

// Where a row dragged in a list lands when let go in the gap before a row
// (the row count: after the last): the rows after it move up.
TEST(ListRowDrag, ARowLetGoInAGapTakesThePlaceTheGapLeavesIt) {
    const struct {
        int from, gap, place;
    } cases[] = {
        {4, 0, 0}, // the last row to the top
        {0, 5, 4}, // the first row after the last of five
        {1, 3, 2}, // down: the gap's row moves up past it
        {3, 1, 1}, // up
        {2, 2, 2}, // let go just before itself
        {2, 3, 2}, // or just after: it stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(DroppedRowPlace(c.from, c.gap), c.place) << c.from << " to the gap before " << c.gap;
}

TEST_F(Messages, TheClockWaitsForWorkOnTheProgramsOwnThreadsBeforeATimerFalls) {
    // A thumbnail made on a worker takes real time the program's clock does
    // not see: the timer that looks for it must not fall before it is made.
    const HWND w = Make();
    ASSERT_NE(SetTimer(w, 1, 100, nullptr), 0u);
    std::atomic<bool> made{false};
    Testing::Clock::BeginThreadWork();
    std::thread worker([&made] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        made = true;
        Testing::Clock::EndThreadWork();
    });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_TRUE(made) << "the clock moved on while the work went on";
    worker.join();
    EXPECT_TRUE(Testing::Clock::WaitForThreadWork(0));
    KillTimer(w, 1);
}

} // namespace
