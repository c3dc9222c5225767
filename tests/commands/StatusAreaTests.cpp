// The status area of a document window: its model and controller, the status
// toolbars' control numbers and the record navigation bar.
#include "DocWindowFixture.h"

#include "commands/status/BarLayout.h"
#include "commands/status/DocWindowStatus.h"
#include "commands/status/NavigationBars.h"
#include "commands/status/StatusToolbars.h"
#include "basekit/Unicode.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBWordMatch.h"
#include "commands/CommandController.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XResource.h"
#include "scripting/ScriptRuntime.h"

#include <cmath>
#include <vector>

namespace {

using Quarn::DataEntryView;

class StatusLog : public IDocWindowStatusReceiver {
public:
    void StatusRefreshAll(DocWindowStatusModel&) override { told.push_back(0); }
    void Notified(DocWindowStatusModel&, StatusNotification what) override { told.push_back(int32_t(what)); }
    std::vector<int32_t> told;
};

class StatusAreaTest : public DocWindowFixture {
protected:
    DocWindowStatusModel& Model() { return *window->GetStatusModel(); }
    DocWindowStatusController& Controller() { return *window->GetStatusController(); }
    /// The found set becomes the records with these serials.
    void Found(std::vector<uint64_t> serials) {
        window->GetRowSet()->SetSerials(std::move(serials));
        ASSERT_FALSE(window->SelectRow(1).IsError());
    }
};

TEST_F(StatusAreaTest, OneReceiverIsToldEverythingInTheFixedOrder) {
    StatusLog first, second;
    ASSERT_TRUE(Model().SetReceiver(&first));
    EXPECT_FALSE(Model().SetReceiver(&second));
    EXPECT_FALSE(Model().RemoveReceiver(&second));
    Model().RefreshAll();
    EXPECT_EQ(first.told, (std::vector<int32_t>{0, 62, 63, 64, 65, 67, 66, 68, 69, 70, 71, 72, 73, 74}));
    EXPECT_TRUE(second.told.empty());
    EXPECT_TRUE(Model().RemoveReceiver(&first));
    Model().RefreshAll(); // without a receiver it still runs
    EXPECT_TRUE(Model().SetReceiver(&second));
    Model().RemoveReceiver(&second);
}

TEST_F(StatusAreaTest, LabelsAndTooltipsComeFromTheTextsOfTheirCommand) {
    struct Case {
        uint32_t command;
        int32_t label;
        int32_t tooltip; // 0: none
    };
    for (const Case& c : {Case{11077, 761, 0}, Case{11090, 765, 0}, Case{49330, 765, 766}, Case{1146, 767, 0},
                          Case{57648, 728, 729}, Case{1114, 706, 707}}) {
        EXPECT_EQ(Model().GetCommandLabel(c.command), XGetResString(329, c.label, 2)) << c.command;
        EXPECT_FALSE(Model().GetCommandLabel(c.command).empty()) << c.command;
        EXPECT_EQ(Model().GetCommandTooltip(c.command),
                  c.tooltip ? XGetResString(329, c.tooltip, 2) : Quarn::unistring())
            << c.command;
    }
    EXPECT_TRUE(Model().GetCommandLabel(12345).empty());
}

TEST_F(StatusAreaTest, ToolbarControlsStandForCommands) {
    struct Case {
        uint32_t control;
        bool forUpdate;
        int32_t mode;
        uint32_t command;
    };
    const Case cases[] = {
        {112, false, 0, 50172},   {1114, false, 0, 49155}, {1136, false, 2, 51161}, {1136, false, 0, 51324},
        {1115, false, 0, 1115},   {1115, true, 0, 50170},  {1149, true, 0, 49413},  {1118, false, 0, 50156},
        {1147, true, 0, 50165},   {1123, false, 0, 1123},  {1146, true, 0, 1146},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusControlCommand(c.control, c.forUpdate, c.mode), c.command) << c.control << " " << c.mode;
}

TEST_F(StatusAreaTest, AnEnabledStateReadDuringAScriptIsReadAgainAfterIt) {
    ASSERT_FALSE(window->SelectRow(1).IsError());
    constexpr uint32_t kPrevious = 49250;
    // Cached without a script: moving on does not change the answer until the
    // states are invalidated.
    EXPECT_FALSE(Controller().IsCommandEnabled(kPrevious));
    ASSERT_FALSE(window->SelectRow(2).IsError());
    EXPECT_FALSE(Controller().IsCommandEnabled(kPrevious));
    Controller().InvalidateAllCommands();
    EXPECT_TRUE(Controller().IsCommandEnabled(kPrevious));

    // Read first while a script runs (which blocks the window's commands): read
    // again after it, without invalidation.
    constexpr uint32_t kNext = 49249;
    runtime->SetRunning(true);
    EXPECT_FALSE(Controller().IsCommandEnabled(kNext));
    EXPECT_NE(window->GetPendingUpdates() & OVDocWindow::kPendingDeferredStatusRefresh, 0u);
    runtime->SetRunning(false);
    EXPECT_TRUE(Controller().IsCommandEnabled(kNext));
}

TEST_F(StatusAreaTest, AHiddenCurrentLayoutIsStillListed) {
    Quarn::OVLayoutCatalog& catalog = window->GetFileUser().GetLayoutCatalog();
    const std::vector<Quarn::KTSerialKey<9>> keys = catalog.GetLayoutKeys();
    ASSERT_GE(keys.size(), 2u);
    const Quarn::KTSerialKey<9> current = window->GetLayoutKey();
    const Quarn::KTSerialKey<9> other = keys[0] == current ? keys[1] : keys[0];
    for (const auto& key : {current, other})
        ASSERT_FALSE(catalog.SetMemberFlags(key, catalog.GetMemberFlags(key) | Quarn::OVLayoutCatalog::kHiddenLayout)
                         .IsError());
    const auto listed = [&](const Quarn::KTSerialKey<9>& key) {
        for (const auto& item : Model().GetLayouts().Items())
            if (item.key == key.GetValue()) return true;
        return false;
    };
    EXPECT_TRUE(listed(current));
    EXPECT_FALSE(listed(other));
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    EXPECT_TRUE(listed(other)) << "layout mode lists hidden layouts too";
}

TEST_F(StatusAreaTest, TheFoundShareIsExactPastFloatPrecision) {
    const int64_t total = int64_t(1) << 25;
    EXPECT_LT(StatusNavigation::FoundPercent(total - 1, total), 100.0);
    EXPECT_EQ(StatusNavigation::FoundSetImage(StatusNavigation::FoundPercentage(
                  true, StatusNavigation::FoundPercent(total - 1, total), total)),
              6219);
    EXPECT_EQ(StatusNavigation::FoundPercent(5, 0), 0.0);
}

TEST_F(StatusAreaTest, TheFoundSetButtonShowsTheImageOfItsShare) {
    struct Case {
        bool found;
        double percent;
        int64_t total;
        int32_t image;
    };
    for (const Case& c : {Case{true, 99.5, 1000, 6219}, Case{true, 100, 1000, 6220}, Case{true, 0.1, 1000, 6201},
                          Case{true, 5, 100, 6201}, Case{true, 5.01, 10000, 6202}, Case{true, 90, 100, 6218},
                          Case{true, 91, 100, 6219}, Case{false, 0, 50, 6221}, Case{false, 0, 0, 6200}})
        EXPECT_EQ(StatusNavigation::FoundSetImage(StatusNavigation::FoundPercentage(c.found, c.percent, c.total)),
                  c.image)
            << c.percent << " of " << c.total;
}

TEST_F(StatusAreaTest, TheSliderMapsPositionsProportionallyPastItsRange) {
    const int64_t small = 50, huge = int64_t(1) << 40;
    EXPECT_EQ(StatusNavigation::SliderMaximum(small), 50);
    EXPECT_EQ(StatusNavigation::SliderMaximum(huge), StatusNavigation::kSliderRange);
    EXPECT_EQ(StatusNavigation::PositionToSlider(12, small), 12);
    EXPECT_EQ(StatusNavigation::SliderToPosition(12, small), 12);
    EXPECT_EQ(StatusNavigation::PositionToSlider(1, huge), 1);
    EXPECT_EQ(StatusNavigation::PositionToSlider(huge, huge), StatusNavigation::kSliderRange);
    EXPECT_EQ(StatusNavigation::SliderToPosition(int32_t(StatusNavigation::kSliderRange), huge), huge);
    const int64_t middle = huge / 2;
    EXPECT_NEAR(double(StatusNavigation::SliderToPosition(StatusNavigation::PositionToSlider(middle, huge), huge)),
                double(middle), double(huge) / double(StatusNavigation::kSliderRange));
    // A channel click at the bar's own position moves one step towards it.
    EXPECT_EQ(StatusNavigation::ChannelClickTarget(7.2, 7), 8);
    EXPECT_EQ(StatusNavigation::ChannelClickTarget(6.8, 7), 6);
    EXPECT_EQ(StatusNavigation::ChannelClickTarget(20.4, 7), 20);
}

class NavigationBarTest : public StatusAreaTest {
protected:
    void SetUp() override {
        StatusAreaTest::SetUp();
        ASSERT_TRUE(bar.CreateDialogWindow(nullptr));
        bar.Update(Model());
    }
    void TearDown() override {
        bar.DestroyWindow();
        StatusAreaTest::TearDown();
    }
    int64_t Record() const { return int64_t(window->GetCursor()->GetRowOffset()); }
    CBrowseNavDialog bar;
};

TEST_F(NavigationBarTest, TheNumberTypedGoesThereAndEscapeRestoresIt) {
    bar.SetDlgItemText(CNavDialogBase::kNumberEdit, u"\uFF11\uFF12");
    bar.OnOK();
    EXPECT_EQ(Record(), 12);
    bar.Update(Model());
    EXPECT_EQ(bar.GetDlgItemText(CNavDialogBase::kNumberEdit), u"12");
    bar.SetDlgItemText(CNavDialogBase::kNumberEdit, u"3x");
    bar.OnCancel();
    EXPECT_EQ(bar.GetDlgItemText(CNavDialogBase::kNumberEdit), u"12");
    EXPECT_EQ(Record(), 12);
    bar.SetDlgItemText(CNavDialogBase::kNumberEdit, u"3x");
    bar.OnOK();
    EXPECT_EQ(Record(), 12) << "what is not a number keeps the number";
    bar.SetDlgItemText(CNavDialogBase::kNumberEdit, u"99999");
    bar.OnOK();
    EXPECT_EQ(Record(), Model().GetCount(false)) << "the window clamps";
}

TEST_F(NavigationBarTest, TheSliderTracksWithoutMovingAndMovesWhenLetGo) {
    CWnd* slider = bar.GetDlgItem(CNavDialogBase::kSlider);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->SendMessage(TBM_GETRANGEMAX), Model().GetCount(false));
    slider->SendMessage(TBM_SETPOS, TRUE, 9);
    bar.OnSliderScroll(TB_THUMBTRACK);
    EXPECT_EQ(bar.GetDlgItemText(CNavDialogBase::kNumberEdit), u"9");
    EXPECT_EQ(Record(), 1);
    bar.OnSliderScroll(TB_THUMBPOSITION);
    EXPECT_EQ(Record(), 9);
    bar.Update(Model());
    bar.OnSliderScroll(TB_PAGEDOWN, 9.3);
    EXPECT_EQ(Record(), 10);
    EXPECT_EQ(slider->SendMessage(TBM_GETPOS), 10);
}

TEST_F(NavigationBarTest, TheCountReadsFoundAndTotalWithAFoundSet) {
    const int64_t total = Model().GetCount(false);
    ASSERT_GT(total, 4);
    EXPECT_FALSE(Model().HasFoundSet());
    EXPECT_EQ(bar.GetDlgItemText(CNavDialogBase::kCountText), Quarn::unistring(u"") + [&] {
        const std::string digits = std::to_string(total);
        return Quarn::unistring(digits.begin(), digits.end());
    }());
    EXPECT_EQ(bar.GetFoundSetImage(), 6221);
    Found({1, 2, 3, 4});
    bar.Update(Model());
    EXPECT_TRUE(Model().HasFoundSet());
    EXPECT_EQ(Model().GetTotalRecordCount(), total);
    const std::string totalDigits = std::to_string(total);
    EXPECT_EQ(bar.GetCountText(),
              Quarn::Unicode::ParamText(XGetResString(329, 701, 2), u"4",
                                        Quarn::unistring(totalDigits.begin(), totalDigits.end())));
    EXPECT_EQ(bar.GetStatusText(), Quarn::Unicode::ParamText(XGetResString(329, 702, 2), XGetResString(329, 684, 2)));
    EXPECT_EQ(bar.GetFoundSetImage(), StatusNavigation::FoundSetImage(int32_t(std::ceil(400.0 / double(total)))));
}

} // namespace

namespace {

TEST(WordPrefixMatcherTest, EveryWordBeginsAWordOfSomeValue) {
    struct Case {
        const char16_t* text;
        std::vector<Quarn::unistring> values;
        bool matches;
    };
    const Case cases[] = {
        {u"bright", {u"Brightwater Lane"}, true},
        {u"BRIGHT lane", {u"Brightwater Lane"}, true},
        {u"lane bright", {u"Brightwater", u"Lane 4"}, true}, // each word in another field
        {u"\u00e9ter", {u"Eternal"}, true},                     // accents do not matter
        {u"water", {u"Brightwater"}, false},                    // inside a word
        {u"bright road", {u"Brightwater Lane"}, false},         // every word must begin one
        {u"corin, halv", {u"Corin Halvane"}, true},            // punctuation is no word
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quarn::WordPrefixMatcher(c.text, "en").Matches(c.values), c.matches)
            << std::string(Quarn::unistring(c.text).ToUTF8());
    EXPECT_TRUE(Quarn::WordPrefixMatcher(u"  \t ", "en").IsEmpty());
}

TEST_F(StatusAreaTest, QuickFindReplacesTheFoundSetAndNothingFoundKeepsIt) {
    const int64_t total = Model().GetCount(false);
    Model().SetQuickFindText(u"brightwater");
    PerformCommand(window, 49330, false, true);
    const int64_t found = Model().GetFoundCount();
    EXPECT_GT(found, 0);
    EXPECT_LT(found, total);
    EXPECT_TRUE(Model().HasFoundSet());
    EXPECT_EQ(Model().GetRecentQuickFindCount(), 1);

    const std::vector<uint64_t> before = [&] {
        std::vector<uint64_t> serials;
        window->GetRowSet()->ForEachRow([&](uint64_t serial) { serials.push_back(serial); return true; });
        return serials;
    }();
    EXPECT_EQ(window->QuickFind(u"rightwater").GetError(), 401);
    EXPECT_EQ(window->QuickFind(u"   ").GetError(), 400);
    EXPECT_EQ(Model().GetFoundCount(), found);
    EXPECT_EQ(window->GetRowSet()->GetRows().size(), before.size());
}

TEST_F(StatusAreaTest, RecentQuickFindsKeepTenWithoutDuplicates) {
    for (int i = 0; i < 11; ++i) {
        const std::string text = "search " + std::to_string(i);
        Model().AddRecentQuickFind(Quarn::unistring(text.begin(), text.end()));
    }
    ASSERT_EQ(Model().GetRecentQuickFindCount(), 10);
    EXPECT_EQ(Model().GetRecentQuickFind(0), u"search 1") << "the eleventh drops the oldest";
    Model().AddRecentQuickFind(u"search 4");
    EXPECT_EQ(Model().GetRecentQuickFindCount(), 10);
    EXPECT_EQ(Model().GetRecentQuickFind(9), u"search 4") << "a listed text becomes the newest";
    int copies = 0;
    for (int64_t i = 0; i < Model().GetRecentQuickFindCount(); ++i)
        copies += Model().GetRecentQuickFind(i) == u"search 4";
    EXPECT_EQ(copies, 1);
    Model().ClearRecentQuickFinds();
    EXPECT_EQ(Model().GetRecentQuickFindCount(), 0);
}

} // namespace

namespace {

TEST(LayoutBarTest, WhatShowsFollowsModeViewStyleAndScript) {
    LayoutBarVisibility shown;
    constexpr int32_t kBrowse = 0, kFind = 1, kLayout = 2, kPreview = 3;
    for (int32_t mode : {kBrowse, kFind, kLayout, kPreview}) {
        EXPECT_FALSE(shown.IsVisible(mode, 49156)) << mode;
        EXPECT_FALSE(shown.IsVisible(mode, 112)) << mode;
        EXPECT_FALSE(shown.IsVisible(mode, 50283)) << mode;
        EXPECT_FALSE(shown.IsVisible(mode, 4242)) << "an id no table holds";
    }
    shown.UpdateViewStyle(2);
    EXPECT_TRUE(shown.IsVisible(kBrowse, 50283));
    EXPECT_FALSE(shown.IsVisible(kFind, 50283));
    shown.UpdateViewStyle(1);
    EXPECT_FALSE(shown.IsVisible(kBrowse, 50283));

    struct Case {
        bool paused, canAbort;
        bool label, proceed, cancel; // 109, 110, 49159 outside layout mode
    };
    for (const Case& c : {Case{false, true, false, false, false}, Case{true, false, true, true, false},
                          Case{true, true, true, true, true}}) {
        shown.UpdateScriptPause(c.paused, c.canAbort);
        for (int32_t mode : {kBrowse, kFind, kPreview}) {
            EXPECT_EQ(shown.IsVisible(mode, 109), c.label) << mode;
            EXPECT_EQ(shown.IsVisible(mode, 110), c.proceed) << mode;
            EXPECT_EQ(shown.IsVisible(mode, 49159), c.cancel) << mode;
        }
        EXPECT_FALSE(shown.IsVisible(kLayout, 110));
        EXPECT_FALSE(shown.IsVisible(kLayout, 49159));
    }
}

TEST(LayoutBarTest, AThemeNameIsCutAtTwentyTwoGraphemes) {
    // 24 graphemes, the last ones with combining marks and a flag of two code points.
    const Quarn::unistring name = u"Enlightened Aurora Gale\u0301\U0001F1EB\U0001F1F7";
    const Quarn::unistring label = LayoutBarThemeLabel(u"Theme: ", name);
    EXPECT_EQ(label, u"Theme: Enlightened Aurora Gal");
    EXPECT_EQ(LayoutBarThemeLabel(u"Theme: ", u"Ac\u0301me"), u"Theme: Ac\u0301me");
    const Quarn::unistring marks = u"abcdefghijklmnopqrstue\u0301\u0301x";
    EXPECT_EQ(LayoutBarThemeLabel(u"", marks), u"abcdefghijklmnopqrstue\u0301\u0301") << "marks stay with their letter";
}

TEST(BarLayoutTest, GroupsShowWholeOrNotAtAll) {
    CBarBase bar;
    bar.BeginLayout(110); // room 5..105
    // An over-wide group hides whole; a later smaller one still shows.
    std::vector<BarLayoutItem> wide{CBarBase::WindowItem(nullptr, 60, true), CBarBase::SpacerItem(10),
                                    CBarBase::WindowItem(nullptr, 40, true)};
    bar.LayoutItems(wide, false);
    EXPECT_FALSE(wide[0].shown);
    EXPECT_FALSE(wide[2].shown);
    EXPECT_EQ(bar.GetLeftCursor(), 5) << "a hidden group leaves the cursor";
    std::vector<BarLayoutItem> small{CBarBase::WindowItem(nullptr, 30, true), CBarBase::SpacerItem(5)};
    bar.LayoutItems(small, true);
    EXPECT_TRUE(small[0].shown);
    EXPECT_EQ(small[0].x, 75);
    EXPECT_EQ(bar.GetRightCursor(), 70);

    // A group whose controls are all hidden gives its spacers back.
    std::vector<BarLayoutItem> empty{CBarBase::SpacerItem(10), CBarBase::WindowItem(nullptr, 20, false),
                                     CBarBase::SpacerItem(10)};
    bar.LayoutItems(empty, false);
    EXPECT_FALSE(empty[1].shown);
    EXPECT_EQ(bar.GetLeftCursor(), 5);
    bar.LayoutItems(empty, true);
    EXPECT_EQ(bar.GetRightCursor(), 70);

    // A fill item takes the room left; a later group finds none.
    std::vector<BarLayoutItem> fill{CBarBase::WindowItem(nullptr, 10, true), CBarBase::WindowItem(nullptr, -20, true)};
    bar.LayoutItems(fill, false);
    EXPECT_TRUE(fill[1].shown);
    EXPECT_EQ(fill[1].x, 15);
    EXPECT_EQ(fill[1].width, 55);
    EXPECT_EQ(bar.GetLeftCursor(), bar.GetRightCursor());
    std::vector<BarLayoutItem> after{CBarBase::WindowItem(nullptr, 1, true)};
    bar.LayoutItems(after, true);
    EXPECT_FALSE(after[0].shown);
}

} // namespace
