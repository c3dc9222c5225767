/*
 * Checks the simulated surroundings that other tests rely on: a clock moved by hand, key state,
 * screen resolution, repeatable random numbers and a user whose answers are scripted. All are
 * reached through static calls and keep their state between them, so what one step sets is seen by
 * the next. Moving the clock forward runs the callbacks that fall due, inside that same call.
 * Answers are queued first, then taken one per window shown, and each window goes into a
 * transcript that can also be echoed to stdout.
 */
#include "testing/Testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Harness : public ::testing::Test {
protected:
    // Resetting before and after keeps out state from tests without this fixture and leaves none
    // behind for them.
    void SetUp() override { Testing::ResetAll(); }
    void TearDown() override { Testing::ResetAll(); }
};

using Testing::Clock;

TEST_F(Harness, ClockMovesOnlyWhenTold) {
    EXPECT_EQ(Clock::GetMilliseconds(), Clock::kStartMs);
    Clock::Advance(250);
    // Sleep does not wait but moves the clock, so 250 + 750 gives 1000.
    Clock::Sleep(750);
    EXPECT_EQ(Clock::GetMilliseconds(), Clock::kStartMs + 1000);
    // A negative step is ignored; only Set can turn the clock back.
    Clock::Advance(-5);
    EXPECT_EQ(Clock::GetMilliseconds(), Clock::kStartMs + 1000);
    Clock::Set(10);
    EXPECT_EQ(Clock::GetMilliseconds(), 10);
}

TEST_F(Harness, TicksAreSixtiethsOfASecond) {
    struct Case {
        int64_t ms;
        int64_t ticks;
    };
    // Ticks are ms * 60 / 1000, rounded down: 16 ms is 0.96 and gives 0, 17 ms is 1.02 and gives
    // 1.
    constexpr Case cases[] = {{0, 0}, {16, 0}, {17, 1}, {500, 30}, {1000, 60}, {30'000, 1800}};
    for (const Case& c : cases) {
        Clock::Set(c.ms);
        EXPECT_EQ(Clock::GetTicks(), c.ticks) << c.ms << " ms";
    }
}

TEST_F(Harness, DueCallbacksRunInTimeOrderAtTheirTime) {
    const int64_t t0 = Clock::GetMilliseconds();
    std::vector<std::string> log;
    auto note = [&](const char* what) {
        // what and t0 are captured by value because the callback runs after note has returned. It
        // reads the clock when it runs, so the log shows the time each callback saw.
        return [&log, what, t0] {
            log.push_back(std::string(what) + "@" + std::to_string(Clock::GetMilliseconds() - t0));
        };
    };
    Clock::CallAt(t0 + 30, note("b"));
    Clock::CallAt(t0 + 10, [&] {
        note("a")();
        Clock::CallAt(t0 + 20, note("a2")); // registered by a callback, due in the same advance
    });
    Clock::CallAt(t0 + 30, note("c")); // a tie runs after the earlier registration
    const auto cancelled = Clock::CallAt(t0 + 15, note("never"));
    Clock::CallAt(t0 + 100, note("later"));
    EXPECT_TRUE(Clock::Cancel(cancelled));
    // Cancelling succeeds once; after that the callback is no longer pending.
    EXPECT_FALSE(Clock::Cancel(cancelled));

    // The clock stops at each due time on the way, which is why the log has 10, 20 and 30 and not
    // 50 throughout.
    Clock::Advance(50);
    EXPECT_EQ(log, (std::vector<std::string>{"a@10", "a2@20", "b@30", "c@30"}));
    EXPECT_EQ(Clock::GetMilliseconds(), t0 + 50);
    // Only the callback due at 100 is left.
    EXPECT_EQ(Clock::GetPendingCount(), 1u);

    Clock::Set(t0); // backwards: nothing runs
    EXPECT_EQ(log.size(), 4u);
    // Set runs due callbacks as Advance does, including one due exactly at the new time.
    Clock::Set(t0 + 100);
    EXPECT_EQ(log.back(), "later@100");
}

TEST_F(Harness, KeyStateKnowsSidedModifiers) {
    using Testing::KeyState;
    KeyState::SetDown(0xA2); // left Ctrl
    // 0x11 and 0x10 are the Windows key codes for Ctrl and Shift without a side; pressing the left
    // Ctrl must show up under the first alone.
    EXPECT_TRUE(KeyState::IsDown(0x11));
    EXPECT_FALSE(KeyState::IsDown(0x10));
    KeyState::SetDown(0xA2, false);
    EXPECT_FALSE(KeyState::IsDown(0x11));
    KeyState::SetDown(0x41);
    KeyState::Reset();
    EXPECT_FALSE(KeyState::IsDown(0x41));
    // A code out of range reads as not pressed.
    EXPECT_FALSE(KeyState::IsDown(-1));
}

TEST_F(Harness, ScreenAndRandomStartTheSameEveryRun) {
    EXPECT_EQ(Testing::Screen::GetDPI(), 96);
    Testing::Screen::SetDPI(144);
    EXPECT_EQ(Testing::Screen::GetDPI(), 144);

    std::vector<uint32_t> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(Testing::Random::Next());
    // Reset goes back to the start of the sequence, so the same five numbers must follow.
    Testing::Random::Reset();
    for (uint32_t n : first)
        EXPECT_EQ(Testing::Random::Next(), n);
    Testing::Random::Seed(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_LT(Testing::Random::Below(6), 6u);
    // Below(n) gives 0 to n - 1; for 0 there is no such number, and the result is 0.
    EXPECT_EQ(Testing::Random::Below(0), 0u);
}

using Testing::Answer;
using Testing::ScriptedUser;
using Testing::Shown;
using Testing::ShownKind;

TEST_F(Harness, ScriptedUserAnswersInOrderThenTakesDefaults) {
    ScriptedUser::Queue(Answer::Button(2));
    ScriptedUser::Queue(Answer::Text(u"Smith").SetItem(101, u"note").SetItem(102, 3));
    ScriptedUser::Queue(Answer::Path("/tmp/Sales.ov"));
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 3u);

    const Answer fallback = Answer::Button(1);
    // The queued answer wins over the fallback, hence button 2 and not 1.
    EXPECT_EQ(ScriptedUser::Take({ShownKind::kAlert, 10000, u"Orvel", u"Delete?"}, fallback).button, 2);
    const Answer typed = ScriptedUser::Take({ShownKind::kDialog, 8012, u"User Name", {}}, fallback);
    EXPECT_EQ(typed.text, u"Smith");
    ASSERT_EQ(typed.items.size(), 2u);
    EXPECT_EQ(typed.items[1].item, 102);
    EXPECT_EQ(ScriptedUser::Take({ShownKind::kOpenFile, 0, u"Open File", {}}, fallback).path,
              "/tmp/Sales.ov");
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    // The queue is empty now, so Take returns the given default and marks the transcript entry
    // byDefault.
    const Answer byDefault =
        ScriptedUser::Take({ShownKind::kAlert, 10001, u"Orvel", u"Done."}, Answer::Button(3));
    EXPECT_EQ(byDefault.button, 3);

    const auto& transcript = ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 4u);
    EXPECT_FALSE(transcript[0].byDefault);
    EXPECT_TRUE(transcript[3].byDefault);
    // A line holds the kind, id, title and text of the window, then the answer. Text values are
    // quoted and numbers are bare, as in item 101="note" item 102=3.
    EXPECT_EQ(ScriptedUser::FormatLine(transcript[0]), "alert 10000 \"Orvel\" \"Delete?\" -> button 2");
    EXPECT_EQ(ScriptedUser::FormatLine(transcript[1]),
              "dialog 8012 \"User Name\" \"\" -> item 101=\"note\" item 102=3 text \"Smith\" button 1");
    EXPECT_EQ(ScriptedUser::FormatLine(transcript[2]),
              "open-file 0 \"Open File\" \"\" -> path \"/tmp/Sales.ov\" button 1");
    EXPECT_EQ(ScriptedUser::FormatLine(transcript[3]),
              "alert 10001 \"Orvel\" \"Done.\" -> button 3 (default)");
}

TEST_F(Harness, ASecretItemsValueGoesToTheWindowOnlyNeverToTheTranscript) {
    ScriptedUser::Queue(Answer::Button(1).SetItem(102, u"Admin").SetItem(103, u"s3cret").SetItem(104, 1));
    ScriptedUser::SetEcho(true);
    ::testing::internal::CaptureStdout();
    // The last argument names the secret items. The caller gets all three items back, while the
    // printed line and the transcript keep only 102.
    const Answer given =
        ScriptedUser::Take({ShownKind::kDialog, 1523, u"Open", u"Log in"}, Answer::Button(2), {103, 104});
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Echo is switched off before the ASSERT below, which could leave the test early.
    ScriptedUser::SetEcho(false);
    ASSERT_EQ(given.items.size(), 3u);
    EXPECT_EQ(std::get<Quarn::unistring>(given.items[1].value), u"s3cret");
    EXPECT_EQ(printed, "dialog 1523 \"Open\" \"Log in\" -> item 102=\"Admin\" button 1\n");
    EXPECT_EQ(ScriptedUser::GetTranscript().back().answer.items.size(), 1u);

    Answer used = given;
    // Wiping works in place, so it is done on a copy. Item 103 stays in the list, but its text is
    // replaced by the number 0, which is why it is read as int64_t afterwards.
    ScriptedUser::WipeSecretItems(used, {103});
    EXPECT_EQ(std::get<Quarn::unistring>(used.items[0].value), u"Admin");
    EXPECT_EQ(std::get<int64_t>(used.items[1].value), 0);
}

TEST_F(Harness, EchoPrintsEachShownWindowAsOneLine) {
    ScriptedUser::SetEcho(true);
    ::testing::internal::CaptureStdout();
    // The line break and the quotes in the text must come out escaped, or one window would spread
    // over two lines of output.
    ScriptedUser::Take({ShownKind::kAlert, 10000, u"Orvel", u"Two\nlines \"quoted\""}, Answer::Button(1));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ScriptedUser::SetEcho(false);
    EXPECT_EQ(printed, "alert 10000 \"Orvel\" \"Two\\nlines \\\"quoted\\\"\" -> button 1 (default)\n");
}

} // namespace
