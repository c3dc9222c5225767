// What the user typed into a field survives closing the window and quitting;
// a text the field cannot hold (a date that does not exist) is explained, kept
// in the field for the user to put right, and never silently dropped.
#include "EntryFixture.h"

#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Testing::InputKind;
using Testing::ScriptedUser;

constexpr uint32_t kBackspaceKey = 0x08;
constexpr uint32_t kEndKey = 0x23;
/// The field-level validation alert without keeping the value, and its button
/// that reverts the field.
constexpr int kFieldAlert = 2509;
constexpr int kRevertButton = 3;
constexpr const char16_t* kNoSuchDate = u"2024-02-30";
constexpr const char16_t* kNoSuchDateMessage =
    u"\"2024-02-30\" is not a date. The field \"Customer Since\" takes a date written as year-month-day, "
    u"such as 2024-02-29.";

class ClosingAndRefusedValueTest : public EntryFixture {
protected:
    /// Starts the program on a fresh copy of the sample, its window drawn.
    void Start() {
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        // The user sees the window before clicking into it.
        ShowWindow();
    }
    /// Starts the program again on the file the last run left.
    void Restart() {
        EndProgram();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
    }
    /// The user clicks into the field.
    void ClickInto(const char16_t* name) const {
        const Quarn::LayoutObject* field = Field(name);
        LayoutObjectView* view = field ? ViewOf(*LayoutRoot(), *field) : nullptr;
        ASSERT_NE(view, nullptr);
        const Quarn::CoordPoint centre = CentreOf(view);
        ScriptedUser::QueueInput(Testing::Input::Click(int(centre.x), int(centre.y)));
    }
    /// The user empties the field being edited and types the text.
    static void Retype(const char16_t* text) {
        ScriptedUser::QueueInput(Testing::Input::Key(kEndKey));
        for (int i = 0; i < 16; ++i)
            ScriptedUser::QueueInput(Testing::Input::Key(kBackspaceKey));
        ScriptedUser::QueueInput(Testing::Input::Type(text));
    }
    /// The alerts shown since the last look, as the transcript has them.
    static std::vector<std::pair<int, Quarn::unistring>> AlertsShown() {
        std::vector<std::pair<int, Quarn::unistring>> alerts;
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            if (entry.shown.kind == Testing::ShownKind::kAlert)
                alerts.emplace_back(entry.shown.id, entry.shown.text);
        return alerts;
    }
    /// The field being edited, and its text.
    std::pair<Quarn::unistring, Quarn::unistring> Editing() const {
        if (!Window() || !Active().IsActive()) return {u"<nothing>", u""};
        const Quarn::LayoutObject* field = Active().GetLayoutObj();
        return {field ? field->GetFieldSpec().GetName(Window()->GetFileUser()) : u"<no field>",
                Active().GetTextObj()};
    }
};

/// How the user lets the window go: its own close, or quitting the program.
/// Each runs in a program of its own: a process ends once it has quit.
class WindowGoingTest : public ClosingAndRefusedValueTest, public ::testing::WithParamInterface<InputKind> {};

INSTANTIATE_TEST_SUITE_P(CloseOrQuit, WindowGoingTest,
                         ::testing::Values(InputKind::kCloseFrontWindow, InputKind::kQuit),
                         [](const auto& info) {
                             return std::string(info.param == InputKind::kQuit ? "Quit" : "CloseWindow");
                         });

TEST_P(WindowGoingTest, TypedTextIsCommittedBeforeTheWindowGoes) {
    Start();
    const Quarn::unistring typed = ValueOf(u"First Name") + u" Lovelace";
    ClickInto(u"First Name");
    Retype(typed.c_str());
    ScriptedUser::QueueInput(Testing::Input(GetParam()));
    PlayUser();

    EXPECT_TRUE(ScriptedUser::GetTranscript().empty());
    EXPECT_EQ(Window(), nullptr);
    Restart();
    EXPECT_EQ(ValueOf(u"First Name"), typed);
}

TEST_P(WindowGoingTest, ADateThatDoesNotExistKeepsTheWindowOpenUntilTheUserRevertsIt) {
    Start();
    const Quarn::unistring saved = ValueOf(u"Customer Since");
    ClickInto(u"Customer Since");
    Retype(kNoSuchDate);
    ScriptedUser::QueueInput(Testing::Input(GetParam()));
    PlayUser();

    // The user is told why, the window stays, and what was typed is still there.
    using Alerts = std::vector<std::pair<int, Quarn::unistring>>;
    EXPECT_EQ(AlertsShown(), (Alerts{{kFieldAlert, kNoSuchDateMessage}}));
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Editing(), std::make_pair(Quarn::unistring(u"Customer Since"), Quarn::unistring(kNoSuchDate)));

    // Reverting the field lets the window go, with the record as it was.
    ScriptedUser::Queue(Testing::Answer::Button(kRevertButton));
    ScriptedUser::QueueInput(Testing::Input(GetParam()));
    PlayUser();
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    EXPECT_EQ(AlertsShown().size(), 2u);
    EXPECT_EQ(Window(), nullptr);
    Restart();
    EXPECT_EQ(ValueOf(u"Customer Since"), saved);
}

/// How the user leaves the field being edited: Tab, the keypad's Enter
/// (which commits the record), or a click into another field.
enum class Road { kTab, kEnter, kClickElsewhere };

class LeavingTheFieldTest : public ClosingAndRefusedValueTest, public ::testing::WithParamInterface<Road> {
protected:
    void Leave() const {
        constexpr uint32_t kKeypadEnterKey = 0x6C;
        if (GetParam() == Road::kClickElsewhere)
            ClickInto(u"First Name");
        else
            ScriptedUser::QueueInput(
                Testing::Input::Key(GetParam() == Road::kTab ? kTabKey : kKeypadEnterKey));
    }
};

std::string RoadName(const ::testing::TestParamInfo<Road>& info) {
    switch (info.param) {
    case Road::kTab:
        return "Tab";
    case Road::kEnter:
        return "Enter";
    case Road::kClickElsewhere:
        break;
    }
    return "ClickElsewhere";
}

INSTANTIATE_TEST_SUITE_P(Roads, LeavingTheFieldTest,
                         ::testing::Values(Road::kTab, Road::kEnter, Road::kClickElsewhere), RoadName);

TEST_P(LeavingTheFieldTest, ADateThatDoesNotExistIsExplainedAndStaysToBePutRight) {
    Start();
    // A number field keeps letters as they are typed.
    ClickInto(u"Orders");
    Retype(u"12 dozen");
    Leave();
    ClickInto(u"Customer Since");
    Retype(kNoSuchDate);
    Leave();
    PlayUser();

    using Alerts = std::vector<std::pair<int, Quarn::unistring>>;
    EXPECT_EQ(AlertsShown(), (Alerts{{kFieldAlert, kNoSuchDateMessage}}));
    EXPECT_EQ(Editing(), std::make_pair(Quarn::unistring(u"Customer Since"), Quarn::unistring(kNoSuchDate)));

    // The user goes on typing in the field and puts the date right.
    ScriptedUser::QueueInput(Testing::Input::Key(kBackspaceKey));
    ScriptedUser::QueueInput(Testing::Input::Key(kBackspaceKey));
    ScriptedUser::QueueInput(Testing::Input::Type(u"29"));
    Leave();
    PlayUser();
    EXPECT_EQ(AlertsShown().size(), 1u);
    EXPECT_NE(Editing().first, u"Customer Since");
    Restart();
    EXPECT_EQ(ValueOf(u"Customer Since"), u"2024-02-29");
    EXPECT_EQ(ValueOf(u"Orders"), u"12 dozen");
}

} // namespace
