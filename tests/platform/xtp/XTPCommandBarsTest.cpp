/*
 * Checks how command bars are built from toolbar resources, how their state travels through the
 * registry, and how they behave in preview mode. The fixture installs a resource module and an
 * application key that live outside the test object, and takes the module and registry folder down
 * again afterwards. Bars are added first, since saving, loading and previewing work on the bars a
 * CXTPCommandBars already holds. The shortcut manager test at the end needs none of this and runs
 * without the fixture.
 */
#include "xtp/XTPCommandBars.h"

#include "basekit/ResourceModule.h"
#include "testing/TemporaryFolder.h"
#include "win/AfxApp.h"
#include "win/RegistryStore.h"

#include <gtest/gtest.h>

namespace {

// These ids name the template resources encoded in SetUp and become the ids of the bars made from
// them.
constexpr UINT kBar = 1100;
constexpr UINT kOtherBar = 1102;
constexpr const char16_t* kKey = u"14.0\\ToolBars\\CommandBars";

// A module holding two toolbar resources, and an application whose key the
// bars' state goes under, in a registry of its own.
class CommandBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win::RegistryStore::Get().SetFolder(mRegistry.GetPath());
        mApp.SetRegistryKey(u"OrvelTest");
        Quarn::DialogTemplate bar;
        bar.items = {{10, Quarn::DialogItemKind::kButton, 0, true, true, "Previous"},
                     {11, Quarn::DialogItemKind::kButton, 0, true, true, "Next"},
                     {12, Quarn::DialogItemKind::kButton, 0, true, true, "Find"}};
        Quarn::DialogTemplate other;
        other.items = {{20, Quarn::DialogItemKind::kButton, 0, true, true, "New"}};
        // The templates are encoded to bytes and read back, so the bars load from a parsed module
        // rather than from the objects above. The module becomes the current one for the whole
        // process.
        Quarn::ResourceModule::SetCurrent(Quarn::ResourceModule::FromBytes(Quarn::ResourceModule::Encode({
            {Quarn::ResourceModule::Kind::kTemplate, 0, kBar, {}, bar.Encode()},
            {Quarn::ResourceModule::Kind::kTemplate, 0, kOtherBar, {}, other.Encode()},
        })));
    }
    void TearDown() override {
        // Both settings outlive the fixture object, so they are reset for the next test. Members
        // are destroyed after TearDown, which means the store has let go of the folder before
        // mRegistry ends.
        Quarn::ResourceModule::SetCurrent(nullptr);
        Win::RegistryStore::Get().SetFolder({});
    }

    Testing::TemporaryFolder mRegistry;
    CWinApp mApp{u"CommandBarsTest"};
};

// A site that puts a drop-down in place of control 12.
class Site : public CWnd {
public:
    // The answer goes back through the request: a control put in pControl is used, while for 10
    // and 11 it stays untouched and the bar makes its own button. The site keeps no pointer to the
    // popup it allocates. Its empty caption is deliberate, as the test expects the resource's
    // "Find" to fill it.
    LRESULT OnCreateControl(WPARAM, LPARAM lParam) {
        auto* request = reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam);
        if (request->nID == 12) request->pControl = new CXTPControlPopup(12, {}, 155);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Site, CWnd)
ON_MESSAGE(WM_XTP_CREATECONTROL, OnCreateControl)
END_MESSAGE_MAP()

TEST_F(CommandBarsTest, AToolbarIsLoadedFromItsResourceAskingTheSiteForEachControl) {
    Site site;
    ASSERT_TRUE(site.CreateEx(0, nullptr, u"site", 0, RECT{0, 0, 100, 100}, nullptr, 0));
    CXTPCommandBars bars;
    // The site must be set before AddToolBar, which asks it about the controls while loading.
    bars.SetSite(&site);
    CXTPToolBar* bar = bars.AddToolBar(u"Navigation", kBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetBarID(), kBar);
    CXTPControls* controls = bar->GetControls();
    ASSERT_EQ(controls->GetCount(), 3);
    EXPECT_EQ(controls->GetAt(0)->GetCaption(), u"Previous");
    auto* popup = dynamic_cast<CXTPControlPopup*>(controls->GetAt(2));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetCaption(), u"Find") << "a control without a caption takes the resource's";
    // No template has this id, so the result is null and the count below stays at 1.
    EXPECT_EQ(bars.AddToolBar(u"Missing", 4242), nullptr);
    EXPECT_EQ(bars.GetCount(), 1);

    // The original controls are copies of their kind, taken again on request.
    popup->SetFlags(1);
    controls->Add(std::make_unique<CXTPControlCustom>(500, u""), 0);
    ASSERT_EQ(controls->GetOriginalControls()->GetCount(), 3) << "as loaded";
    controls->CreateOriginalControls();
    CXTPControls* originals = controls->GetOriginalControls();
    ASSERT_EQ(originals->GetCount(), 4);
    EXPECT_NE(dynamic_cast<CXTPControlCustom*>(originals->GetAt(0)), nullptr);
    // The copy is a separate object with the same id, and it must carry over the flags set after
    // loading and the menu id 155.
    auto* copy = dynamic_cast<CXTPControlPopup*>(originals->FindControl(12));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, popup);
    EXPECT_EQ(copy->GetFlags(), 1u);
    EXPECT_EQ(copy->GetMenuId(), 155u);
    site.DestroyWindow();
}

TEST_F(CommandBarsTest, StateGoesToTheRegistryAndComesBack) {
    CXTPCommandBars saved;
    CXTPToolBar* shown = saved.AddToolBar(u"", kBar);
    CXTPToolBar* hidden = saved.AddToolBar(u"", kOtherBar);
    ASSERT_TRUE(shown && hidden);
    // Position and visibility are set away from what a new bar has, so that a load that did
    // nothing would be noticed.
    shown->SetPosition(xtpBarBottom);
    hidden->SetVisible(false);
    hidden->SetPosition(xtpBarLeft);
    saved.GetCommandBarsOptions()->szIcons = {32, 32};
    saved.GetCommandBarsOptions()->bLargeIcons = true;
    // One shortcut has two modifiers and the other none, so both forms have to survive the round
    // trip.
    const std::vector<XTPShortcut> shortcuts{{XTPShortcut::kCtrl | XTPShortcut::kShift, 'F', 1140},
                                             {0, 0x70, 50143}};
    saved.GetShortcutManager()->SetShortcuts(shortcuts);
    ASSERT_TRUE(saved.SaveOptions(kKey));
    // With false the hidden bar is left out, which is why the second bar below keeps the place and
    // visibility of a new one.
    ASSERT_TRUE(saved.SaveBarState(kKey, false));
    ASSERT_TRUE(saved.SaveShortcuts(kKey));

    CXTPCommandBars loaded;
    CXTPToolBar* first = loaded.AddToolBar(u"", kBar);
    CXTPToolBar* second = loaded.AddToolBar(u"", kOtherBar);
    loaded.LoadOptions(kKey);
    loaded.LoadBarState(kKey, false);
    loaded.LoadShortcuts(kKey);
    EXPECT_EQ(first->GetPosition(), xtpBarBottom);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(second->GetPosition(), xtpBarTop) << "a hidden bar is saved only when asked";
    EXPECT_TRUE(second->IsVisible());
    EXPECT_EQ(loaded.GetCommandBarsOptions()->szIcons.cx, 32);
    EXPECT_TRUE(loaded.GetCommandBarsOptions()->bLargeIcons);
    // An option nobody changed comes back as false.
    EXPECT_FALSE(loaded.GetCommandBarsOptions()->bShowExpandButtonAlways);
    EXPECT_EQ(loaded.GetShortcutManager()->GetShortcuts(), shortcuts);

    // Now the hidden bar is written as well, under the same key. Loading with false still applies
    // it, so what was saved decides here and not the flag given to the load.
    ASSERT_TRUE(saved.SaveBarState(kKey, true));
    loaded.LoadBarState(kKey, false);
    EXPECT_FALSE(second->IsVisible());
    EXPECT_EQ(second->GetPosition(), xtpBarLeft);
}

TEST_F(CommandBarsTest, WithoutAnApplicationKeyNothingIsSaved) {
    // Loading the bar still works, because resources do not depend on the key; saving has no place
    // to write to and reports false.
    mApp.SetRegistryKey(nullptr);
    CXTPCommandBars bars;
    ASSERT_NE(bars.AddToolBar(u"", kBar), nullptr);
    EXPECT_FALSE(bars.SaveBarState(kKey, true));
    EXPECT_FALSE(bars.SaveOptions(kKey));
}

TEST_F(CommandBarsTest, ThePreviewHidesTheVisibleBarsAndShowsThemAgain) {
    CXTPCommandBars bars;
    CXTPToolBar* shown = bars.AddToolBar(u"", kBar);
    CXTPToolBar* hidden = bars.AddToolBar(u"", kOtherBar);
    hidden->SetVisible(false);
    bars.OnSetPreviewMode(TRUE);
    EXPECT_FALSE(shown->IsVisible());
    // A second TRUE finds the bars already hidden. It must not replace the remembered set with an
    // empty one, or FALSE would bring nothing back.
    bars.OnSetPreviewMode(TRUE);
    bars.OnSetPreviewMode(FALSE);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
}

TEST(ShortcutManager, HoldsAnOriginalTableOnlyOnceGivenOne) {
    CXTPShortcutManager manager;
    EXPECT_EQ(manager.GetOriginalAccelerator(), nullptr);
    manager.SetOriginalAccelerator({{XTPShortcut::kCtrl, 'W', 57602}});
    ASSERT_NE(manager.GetOriginalAccelerator(), nullptr);
    // Emptying the current shortcuts must leave the original table with its one entry; the two are
    // held apart.
    manager.SetShortcuts({});
    EXPECT_EQ(manager.GetOriginalAccelerator()->size(), 1u);
}

} // namespace
