// Palettes: the inspector's interface object and its flags, and a palette
// window that stays up beside the window the user works in.
#include "ui/dialogs/DialogTestSupport.h"

#include "layoutmode/inspector/InspectorPalette.h"
#include "ui/dialogs/Palettes.h"
#include "win/AfxDialog.h"
#include "win/WinUser.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class PalettesTest : public DialogTest::Fixture {};

// Counts what a flag tells its observers.
struct FlagListener : Quarn::NotificationObserver {
    void HandleNotification(Quarn::NotificationSubject&, int32_t message, const void* data) override {
        if (message == ObservableFlag::kChanged) heard.push_back(*static_cast<const bool*>(data));
    }
    std::vector<bool> heard;
};

// Its flags tell their watchers of a change and of nothing else; toggles and
// panes as the commands and the status area use them.
TEST_F(PalettesTest, TheInspectorsFlagsTellOnlyOfAChange) {
    InspectorUI inspector;
    FlagListener shown, second;
    inspector.GetShownFlag().AddObserver(shown);
    inspector.GetSecondPaletteFlag().AddObserver(second);
    struct Step {
        std::function<void(InspectorUI&)> act;
        bool shownAfter;
        bool secondAfter;
    };
    const Step steps[] = {
        {[](InspectorUI& i) { i.SetInspectorShown(false); }, false, false}, // already so: nothing told
        {[](InspectorUI& i) { i.ToggleInspector(); }, true, false},
        {[](InspectorUI& i) { i.SetInspectorShown(true); }, true, false},
        {[](InspectorUI& i) { i.ToggleSecondPalette(); }, true, true},
        {[](InspectorUI& i) { i.ToggleInspector(); }, false, true},
    };
    for (const Step& step : steps) {
        step.act(inspector);
        EXPECT_EQ(inspector.IsInspectorShown(), step.shownAfter);
        EXPECT_EQ(inspector.IsSecondPaletteShown(), step.secondAfter);
    }
    EXPECT_EQ(shown.heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(second.heard, (std::vector<bool>{true}));
    for (const auto& [pane, mode] : {std::pair{0, 3}, {2, 3}, {3, 1}, {-1, 1}}) {
        inspector.ShowInspectorPane(pane);
        EXPECT_EQ(inspector.GetInspectorMode(), mode) << pane;
    }
    // The program's one object stays the same.
    EXPECT_EQ(&GetInspectorUI(), &GetInspectorUI());
}

// A palette is made hidden, shows without taking the window the user works
// in from them, and its close box puts it away without ending it.
TEST_F(PalettesTest, APaletteShowsBesideTheActiveWindowAndItsCloseBoxPutsItAway) {
    Quarn::DialogTemplate t{200, 120, "Palette", {{100, Quarn::DialogItemKind::kStatic, 0, true, true, "Values"}}};
    UseModule({DialogTest::Template(7001, t)});
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr));
    ::SetActiveWindow(owner.m_hWnd);
    auto window = std::make_unique<InteropModelessWindow>(7001);
    InteropModelessWindow* palette = window.get();
    PaletteUIInteropWrapperWin ui(std::move(window));
    ASSERT_TRUE(palette->Create(owner.m_hWnd));
    EXPECT_FALSE(ui.IsVisible());
    EXPECT_EQ(ui.GetDialogWindow(), palette->m_hWnd);
    EXPECT_NE(::GetWindowLongPtrW(palette->m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    ui.SetVisible(true);
    EXPECT_TRUE(ui.IsVisible());
    EXPECT_FALSE(ui.IsActive());
    EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
    palette->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(ui.IsVisible());
    EXPECT_TRUE(::IsWindow(ui.GetDialogWindow()));
    ui.SetVisible(true);
    EXPECT_TRUE(ui.IsVisible());
    // Nothing to show without a window: never visible, no window.
    PaletteUIInteropWrapperWin empty(nullptr);
    empty.SetVisible(true);
    EXPECT_FALSE(empty.IsVisible());
    EXPECT_FALSE(empty.IsActive());
    EXPECT_EQ(empty.GetDialogWindow(), nullptr);
    owner.DestroyWindow();
}

// The inspector's lengths in the ruler's units: points whole, inches and
// centimetres to hundredths.
TEST_F(PalettesTest, TheInspectorShowsLengthsInTheRulersUnits) {
    struct Case {
        float value;
        int32_t units;
        const char16_t* shown;
    };
    const Case cases[] = {
        {72.4f, 2, u"72 pt"}, {72.5f, 2, u"73 pt"}, {1.005f, 0, u"1.00 in"}, {2.5f, 1, u"2.50 cm"}, {0, 2, u"0 pt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InspectorWindow::FormatLength(c.value, c.units), c.shown) << c.value << " " << c.units;
}

} // namespace
