// The active object's drop-down window, seen through a small window of the
// test's own: opened at the idle pass after the field is entered, closed on
// request at the next one (committing, replaying a kept key or moving on),
// and closed before dialogs.
#include "DropDownFixture.h"

#include "docwindow/WindowList.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "entry/EntryServices.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "platkit/CWinKeyDownEvent.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

/// What the window did and what it is to answer.
struct FakeLog {
    std::vector<std::pair<Quarn::CoordRect, bool>> shows;
    int hides{0};
    int refreshes{0};
    int commits{0};
    bool alive{false};
    bool busy{false};
    bool commitCloses{true};
    int32_t exitMove{kPopupStay};
    std::vector<DropDownInput> pending;
};
FakeLog sLog;

class FakeDropDown : public PopupWindow {
public:
    FakeDropDown() { sLog.alive = true; }
    ~FakeDropDown() override { sLog.alive = false; }
    void Show(const Quarn::CoordRect& anchor, bool activate) override {
        sLog.shows.emplace_back(anchor, activate);
        mVisible = true;
    }
    void Hide(bool) override {
        ++sLog.hides;
        mVisible = false;
    }
    bool IsBusy() const override { return sLog.busy; }
    void Refresh() override { ++sLog.refreshes; }
    bool CommitSelection() override {
        ++sLog.commits;
        return sLog.commitCloses;
    }
    int32_t GetExitMove() const override { return sLog.exitMove; }
    std::vector<DropDownInput> TakePendingInput() override { return std::exchange(sLog.pending, {}); }
    bool IsVisible() const override { return mVisible; }
    void SetExitMove(const int32_t& move) override { sLog.exitMove = move; }
    void Redraw(int32_t, int32_t) override {}

private:
    bool mVisible{false};
};

std::unique_ptr<PopupWindow> MakeFake(ActiveObject&, int32_t) {
    return std::make_unique<FakeDropDown>();
}

class DropDownLifecycleTest : public DropDownFixture {
protected:
    void SetUp() override {
        sLog = FakeLog{};
        DropDownFixture::SetUp();
        if (HasFatalFailure()) return;
        Active().SetDropDownMaker(&MakeFake);
    }
    void TearDown() override {
        sLog.pending.clear();
        DropDownFixture::TearDown();
    }
    /// The user clicks into the calendar field; its window opens at the idle pass.
    void ClickCustomerSince() {
        ASSERT_NO_FATAL_FAILURE(ClickInto(u"Customer Since"));
        ASSERT_TRUE(Active().IsDropDownShown());
    }
    /// The window asks to be closed, as its keys do, and the idle pass runs.
    void RequestCloseAndIdle() {
        Active().SetFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag, true);
        Window()->OnIdle(false);
    }
};

TEST_F(DropDownLifecycleTest, EnteringTheFieldOpensItsWindowUnderItAtTheIdlePass) {
    ClickCustomerSince();
    ASSERT_EQ(sLog.shows.size(), 1u);
    const Quarn::CoordRect anchor = sLog.shows[0].first;
    EXPECT_TRUE(sLog.shows[0].second);
    EXPECT_GT(anchor.width, 0);
    EXPECT_GT(anchor.height, 0);
    EXPECT_EQ(sLog.refreshes, 1);
    EXPECT_TRUE(Active().HasOpenPopup());
    EXPECT_FALSE(Active().HasFlag(Quarn::ActiveObjectBase::kOpenDropDownAtIdleFlag));

    // The field moved: the window is hidden and shown again there, not activated.
    EXPECT_TRUE(Active().RepositionDropDown());
    EXPECT_EQ(sLog.hides, 1);
    ASSERT_EQ(sLog.shows.size(), 2u);
    EXPECT_FALSE(sLog.shows[1].second);
    EXPECT_EQ(sLog.refreshes, 1);

    // Toggling closes it without committing, toggling again opens a new one.
    Active().ToggleDropDown();
    EXPECT_FALSE(sLog.alive);
    EXPECT_EQ(sLog.commits, 0);
    Active().ToggleDropDown();
    EXPECT_TRUE(Active().IsDropDownShown());

    // Every modal dialog closes the front window's drop-down first.
    CloseFrontWindowPopup(0);
    EXPECT_FALSE(sLog.alive);
    EXPECT_FALSE(Active().HasOpenPopup());
}

TEST_F(DropDownLifecycleTest, ACloseRequestCommitsAndMakesTheExitMoveAtIdle) {
    struct Case {
        int32_t move;
        bool commitCloses;
        bool leavesField;
        bool closed;
    };
    const Case cases[] = {
        {kPopupStay, true, false, true},
        {kPopupNextObject, true, true, true},
        {kPopupPreviousObject, true, true, true},
        // A window that refuses to close after its commit stays open.
        {kPopupStay, false, false, false},
    };
    const Quarn::KTSerialKey<9> field = Field(u"Customer Since")->GetKey();
    for (const Case& c : cases) {
        if (Active().GetObjKey() != field || !Active().IsDropDownShown()) {
            Active().CloseDropDown(false, false);
            ASSERT_FALSE(Window()->GotoObject(field).IsError());
            Active().SetFlag(Quarn::ActiveObjectBase::kOpenDropDownAtIdleFlag, true);
            PlayUserThenIdle();
        }
        ASSERT_TRUE(Active().IsDropDownShown()) << c.move;
        sLog.exitMove = c.move;
        sLog.commitCloses = c.commitCloses;
        const int commits = sLog.commits;
        RequestCloseAndIdle();
        EXPECT_EQ(sLog.commits, commits + 1) << c.move;
        EXPECT_FALSE(Active().HasFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag));
        EXPECT_EQ(sLog.alive, !c.closed) << c.move;
        EXPECT_EQ(Active().GetObjKey() != field, c.leavesField) << c.move;
    }
}

TEST_F(DropDownLifecycleTest, AKeptKeyIsReplayedInTheFieldInsteadOfTheMove) {
    ClickCustomerSince();
    const Quarn::unistring before = Active().GetTextObj();
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(Active().SelectTextRange(int32_t(before.size()), int32_t(before.size())).IsError());
    sLog.exitMove = kPopupNextObject;
    sLog.pending.push_back(DropDownInput{std::make_unique<CWinKeyDownEvent>(WM_KEYDOWN, VK_BACK, 1), {}});
    RequestCloseAndIdle();
    EXPECT_FALSE(sLog.alive);
    EXPECT_EQ(Active().GetObjKey(), Field(u"Customer Since")->GetKey());
    EXPECT_EQ(Active().GetTextObj(), before.substr(0, before.size() - 1));
}

TEST_F(DropDownLifecycleTest, AWindowBusyInItsCallbackIsClosedAtTheNextIdlePass) {
    ClickCustomerSince();
    sLog.busy = true;
    Active().CloseDropDown(false, false);
    EXPECT_TRUE(sLog.alive);
    EXPECT_TRUE(Active().HasFlag(Quarn::ActiveObjectBase::kCloseDropDownAtIdleFlag));
    sLog.busy = false;
    Window()->OnIdle(false);
    EXPECT_FALSE(sLog.alive);
    EXPECT_FALSE(Active().HasOpenPopup());

    EXPECT_EQ(sLog.commits, 1);

    // Leaving the field closes its window without committing it.
    Active().OpenDropDown(true);
    ASSERT_TRUE(sLog.alive);
    ASSERT_FALSE(Active().ExitObject(true).IsError());
    EXPECT_FALSE(sLog.alive);
    EXPECT_EQ(sLog.commits, 1);
}

} // namespace
