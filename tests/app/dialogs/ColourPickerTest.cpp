// The colour picker: the layout theme's swatch grid, and picking a colour.
#include "ui/dialogs/DialogTestSupport.h"

#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFileUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/ColourPalettePopup.h"
#include "ui/dialogs/ColourPicker.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Quarn;

namespace {

class ColourPickerTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        UseBuiltModule();
        DBError error;
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("a.ovp12")), {}).IsError());
        layout = std::make_unique<OVLayout>(dynamic_cast<OVFileUser&>(*user).GetLayoutCatalog());
        ASSERT_FALSE(layout->Create(u"Entry").IsError());
    }
    void TearDown() override {
        layout.reset();
        user = nullptr;
        DialogTest::Fixture::TearDown();
    }
    void Store(int32_t swatch, const char16_t* css) {
        ThemeMetadata metadata = layout->GetMetadata();
        metadata.Set(u"swatch" + unistring::FromNumber(static_cast<long long>(swatch)), css);
        layout->SetMetadata(metadata);
    }
    unistring Stored(int32_t swatch) const {
        return layout->GetMetadata().Get(u"swatch" + unistring::FromNumber(static_cast<long long>(swatch)));
    }

    Testing::TemporaryFolder folder;
    OVAppSession session;
    RefCountedObjPtr<DBFileUser> user;
    std::unique_ptr<OVLayout> layout;
};

TEST_F(ColourPickerTest, ThemeCellsShadeTheStoredSwatchAndAreFoundAgain) {
    Store(3, u"#3366cc"); // an opaque mid blue
    const OVStyle::Color stored = GetThemeSwatchColor(14, *layout);
    EXPECT_EQ(StyleColorToARGB(stored), 0xFF3366CCu);
    const OVStyle::Color darker = GetThemeSwatchColor(2, *layout);
    const OVStyle::Color lighter = GetThemeSwatchColor(26, *layout);
    EXPECT_LT(darker.blue, stored.blue);
    EXPECT_GT(lighter.red, stored.red);
    EXPECT_EQ(darker.alpha, 1);
    EXPECT_EQ(lighter.alpha, 1);
    EXPECT_EQ(FindThemeSwatchIndex(stored, *layout), 14);
    EXPECT_EQ(FindThemeSwatchIndex(darker, *layout), 2);
    EXPECT_EQ(FindThemeSwatchIndex(lighter, *layout), 26);
    EXPECT_EQ(FindThemeSwatchIndex(ARGBToStyleColor(0xFF010203), *layout), -1);
    // Not a colour, and none at all, read as no colour and are passed over.
    Store(1, u"teal");
    EXPECT_TRUE(GetThemeSwatchColor(12, *layout).IsNoColor());
    SetThemeSwatch(*layout, 2, 0);
    EXPECT_EQ(Stored(3), u"-");
    EXPECT_TRUE(GetThemeSwatchColor(14, *layout).IsNoColor());
    EXPECT_EQ(FindThemeSwatchIndex(stored, *layout), -1);
}

TEST_F(ColourPickerTest, MovingASwatchShiftsTheOnesBetweenInOneUndoStep) {
    const char16_t* values[] = {u"#000001", u"#000002", u"#000003", u"#000004", u"#000005", u"#000006"};
    for (int32_t n = 1; n <= 6; ++n) Store(n, values[n - 1]);
    int snapshots = 0;
    ColorPickerModel model(layout.get(), OVStyle::kNoColor, [&] { ++snapshots; });
    ASSERT_TRUE(model.MoveThemeColor(1, 4)); // swatch 2 to swatch 5
    EXPECT_EQ(snapshots, 1);
    const char16_t* up[] = {u"#000001", u"#000003", u"#000004", u"#000005", u"#000002", u"#000006"};
    for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(Stored(n), up[n - 1]) << n;
    ASSERT_TRUE(model.MoveThemeColor(4, 1)); // and back
    for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(Stored(n), values[n - 1]) << n;
    EXPECT_EQ(snapshots, 2);
    EXPECT_FALSE(model.MoveThemeColor(0, 12));
    model.SetThemeColor(0, 0xFF102030);
    EXPECT_EQ(Stored(1), u"#102030");
    EXPECT_EQ(snapshots, 3);
}

// A setting of no colour starts on the palette's transparent swatch, which the
// picker then marks as the chosen one; any other colour starts as it is.
TEST_F(ColourPickerTest, NoColourStartsOnTheTransparentSwatch) {
    struct Case {
        const char* what;
        OVStyle::Color colour;
        uint32_t argb;
    };
    const Case cases[] = {
        {"no colour", OVStyle::kNoColor, 0x00FFFFFF},
        {"black of alpha 0", {0, 0, 0, 0}, 0x00FFFFFF},
        {"an opaque colour", ARGBToStyleColor(0xFF0A141E), 0xFF0A141E},
    };
    for (const Case& c : cases) {
        const ColorPickerModel model(layout.get(), c.colour);
        EXPECT_EQ(model.GetColor(), c.argb) << c.what;
    }
    EXPECT_EQ(ColorPickerModel(layout.get(), OVStyle::kNoColor).GetPaletteColor(0, 0), 0x00FFFFFFu);
}

TEST_F(ColourPickerTest, PickingARowOrTheColourDialogGivesItsColour) {
    Store(1, u"#804020");
    struct Case {
        const char* line;
        bool picked;
        uint32_t argb;
    };
    const Case cases[] = {
        {"answer 1 item 106 69", true, 0xFFFFFF33},   // palette row 5, column 9
        {"answer 1 item 106 0", true, 0x00FFFFFF},    // the transparent swatch
        {"answer 1 item 106 132", true, 0xFF804020},  // the theme's swatch 1 as stored
        {"answer 1 item 106 133", true, 0xFF000000},  // a theme cell without a swatch picks nothing
        {"answer 2 item 106 69", false, 0xFF000000},  // cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(c.line, "picker.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers) Testing::ScriptedUser::Queue(answer);
        OVStyle::Color colour = ARGBToStyleColor(0xFF000000);
        EXPECT_EQ(RunColourPicker(colour, layout.get(), {}), c.picked);
        EXPECT_EQ(StyleColorToARGB(colour), c.argb);
    }
    // The colours picked come first among the recent ones, once each.
    const std::vector<uint32_t>& recent = ColorPickerModel::GetRecentColors();
    ASSERT_GE(recent.size(), 2u);
    EXPECT_EQ(recent[0], 0xFF000000u); // the unchanged black of the theme case, confirmed
    EXPECT_EQ(recent[1], 0xFF804020u);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), 0xFFFFFF33u), 1);

    // Other Colour: the colour dialog's red, green and blue; then the picker's OK, its default.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(CColourPickerDlog::kOtherItem));
    Testing::ScriptedUser::Queue(
        Testing::Answer::Button(1).SetItem(100, int64_t(10)).SetItem(101, int64_t(20)).SetItem(102, int64_t(30)));
    OVStyle::Color colour = OVStyle::kNoColor;
    ASSERT_TRUE(RunColourPicker(colour, layout.get(), {}));
    EXPECT_EQ(StyleColorToARGB(colour), 0xFF0A141Eu);
}

// A window that notes what colour buttons tell it.
class Listener : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND || (message >= ColorPalettePopupWindowDelegate::kPaletteOpeningMessage &&
                                      message <= ColorPalettePopupWindowDelegate::kPaletteClosedMessage))
            heard.emplace_back(message, wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    /// What it heard, the posted messages delivered first.
    std::vector<std::pair<UINT, WPARAM>> Heard() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        return std::exchange(heard, {});
    }

private:
    std::vector<std::pair<UINT, WPARAM>> heard;
};

// The palette stays up across picks, each going at once to the button that
// opened it, which tells its owner; one palette at a time, so a second
// button brings forward the open one, still the first button's; closed by
// its box, or by its button going, it tells nobody more.
TEST_F(ColourPickerTest, ThePaletteStaysUpAndTellsTheButtonThatOpenedItOfEachPick) {
    using Delegate = ColorPalettePopupWindowDelegate;
    constexpr UINT kOpening = Delegate::kPaletteOpeningMessage, kClosed = Delegate::kPaletteClosedMessage;
    const auto picked = [](int id) { return std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(id, Delegate::kColorChangedCode)}; };
    Listener owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
    auto first = std::make_unique<FWXColorPalette>();
    auto second = std::make_unique<FWXColorPalette>();
    ASSERT_TRUE(first->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 60, 24, owner.m_hWnd, HMENU(41)));
    ASSERT_TRUE(second->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 70, 0, 60, 24, owner.m_hWnd, HMENU(42)));
    for (FWXColorPalette* button : {first.get(), second.get()}) {
        button->SetNotifyTarget(owner.m_hWnd);
        button->OpenPaletteOnClick([this] { return layout.get(); }, {});
    }
    Store(1, u"#804020");

    struct Step {
        const char* line;
        FWXColorPalette* clicked;
        bool openAfter;
        uint32_t firstARGB, secondARGB;
        std::vector<std::pair<UINT, WPARAM>> heard;
    };
    const Step steps[] = {
        {"answer 0 item 106 69", first.get(), true, 0xFFFFFF33, 0, {{kOpening, 41}, picked(41)}},
        {"answer 0 item 106 132", first.get(), true, 0xFF804020, 0, {picked(41)}}, // the theme's swatch 1
        {"answer 0 item 106 72", second.get(), true, 0xFF00BAFB, 0, {picked(41)}},  // still the first's
        {"answer 0 item 106 133", first.get(), true, 0xFF00BAFB, 0, {}},            // no swatch there
        {"answer 0", first.get(), true, 0xFF00BAFB, 0, {}},
        {"answer 2", first.get(), false, 0xFF00BAFB, 0, {{kClosed, 41}}},
        {"answer 0 item 106 65", second.get(), true, 0xFF00BAFB, 0xFFFF2712, {{kOpening, 42}, picked(42)}},
    };
    ColorPickerUI* palette = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(step.line, "palette.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers) Testing::ScriptedUser::Queue(answer);
        step.clicked->OpenPalette();
        EXPECT_EQ(GetOpenColorPalette() != nullptr, step.openAfter);
        if (step.openAfter) {
            if (!palette) palette = GetOpenColorPalette();
            EXPECT_EQ(GetOpenColorPalette(), palette) << "one palette, made once";
            EXPECT_TRUE(palette->IsVisible());
            EXPECT_FALSE(palette->IsActive()) << "the keyboard stays where the user works";
        }
        EXPECT_EQ(StyleColorToARGB(first->GetButtonColor()), step.firstARGB);
        EXPECT_EQ(StyleColorToARGB(second->GetButtonColor()), step.secondARGB);
        EXPECT_EQ(owner.Heard(), step.heard);
    }
    // The open palette's model knows its button: where it stands, its
    // options, and through it the button's flag and the tracking state.
    ColorPickerModel* model = palette->GetPickerWindow()->GetModel();
    ASSERT_NE(model, nullptr);
    RECT placed{};
    ::GetWindowRect(second->m_hWnd, &placed);
    EXPECT_EQ(model->GetOwnerWindow(), second->m_hWnd);
    EXPECT_EQ(model->GetAnchorRect().left, placed.left);
    EXPECT_EQ(model->GetAnchorRect().bottom, placed.bottom);
    second->SetPickerOption4(false);
    EXPECT_EQ(model->GetOptions(), FWXColorPalette::kDefaultPickerOptions) << "taken as the palette opened";
    EXPECT_EQ(second->GetPickerOptions(), FWXColorPalette::kDefaultPickerOptions & ~4);
    model->SetButtonFlag(true);
    EXPECT_TRUE(model->GetButtonFlag());
    model->SetTracking(true);
    EXPECT_EQ(owner.Heard(), (std::vector<std::pair<UINT, WPARAM>>{picked(42), {Delegate::kPaletteStateMessage, 0}}));

    // The button going takes its palette with it: nothing is left to report to it.
    second.reset();
    EXPECT_EQ(GetOpenColorPalette(), nullptr);
    EXPECT_FALSE(palette->IsVisible());
    RemoveColorPalettePopup();
}

// A colour setting's button, 60 x 24: its colour from (3, 3) to (45, 21)
// beside the drop arrow; without an opaque colour, white with the largest
// square of it (18 from x 15) crossed by a red line and framed in black.
TEST(ColourPaletteButton, ShowsAnOpaqueColourOrTheCrossedSquare) {
    constexpr uint32_t kYellow = 0xFFFF33, kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xD90B00;
    struct Case {
        const char* what;
        OVStyle::Color color;
        uint32_t corner, square, frame, diagonal;
    };
    const Case cases[] = {
        {"opaque", {1, 1, 0.2f, 1}, kYellow, kYellow, kYellow, kYellow},
        {"no colour", OVStyle::kNoColor, kWhite, kWhite, kBlack, kRed},
        {"half through", {1, 1, 0.2f, 0.5f}, kWhite, kWhite, kBlack, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FWXColorPalette button;
        button.SetButtonColor(c.color);
        EXPECT_EQ(button.GetButtonColor(), c.color);
        RasterGraphics g(60, 24);
        button.DrawFace(g, RECT{0, 0, 60, 24});
        const IImage& image = *g.GetImage();
        const auto at = [&image](int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; };
        EXPECT_EQ(at(0, 0), ButtonFaceColours::kHighlight);
        EXPECT_EQ(at(59, 23), ButtonFaceColours::kFrame);
        EXPECT_EQ(at(4, 4), c.corner);
        EXPECT_EQ(at(44, 20), c.corner);
        EXPECT_EQ(at(16, 10), c.square);
        EXPECT_EQ(at(15, 3), c.frame);
        EXPECT_EQ(at(32, 20), c.frame);
        EXPECT_EQ(at(27, 8), c.diagonal); // 5 rows down the line from the square's top right
        EXPECT_EQ(at(50, 14), kBlack);    // the drop arrow
        EXPECT_NE(at(46, 10), c.corner);  // its room, beside the colour
    }
}

} // namespace
