// The Format menu on a field being typed into: its commands change the
// characters the user selected (the lines, wherever the caret is), the record
// keeps that look, and the field shows it once left and after a restart.
#include "EntryFixture.h"

#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/TextFormatCommands.h"
#include "commands/status/ButtonThemes.h"
#include "commands/status/FormattingBar.h"
#include "commands/status/StatusViewControllers.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "dbcore/DBFontManager.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "layout/objects/FieldTextView.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XColorPalette.h"
#include "platkit/XText.h"
#include "testing/Clock.h"
#include "testing/ScriptedUser.h"
#include "ui/dialogs/ColourPicker.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kBold = 49198, kItalic = 49199, kUnderline = 49200, kStrike = 49205, kSmallCaps = 49206,
                   kSuperscript = 49210, kPlain = 49197, kBigger = 49175, kAlignCenter = 49213, kAlignTop = 49216,
                   kSingleSpacing = 49219, kDoubleSpacing = 49220, kOtherSpacing = 49221;

class TypedTextFormatTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        ShowWindow();
    }
    /// The user's click into City, unless it is being typed into.
    XInteractiveText* EnterCity() {
        const Quarn::LayoutObject* city = Field(u"City");
        if (!city) return nullptr;
        if (!Active().IsActive() || Active().GetObjKey() != city->GetKey()) {
            const Quarn::CoordPoint point = CentreOf(*city);
            Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
            PlayUser();
        }
        return Active().GetInteractiveText();
    }
    /// City entered with the text, and [start, end) of it selected.
    XInteractiveText* Type(const Quarn::unistring& text, int32_t start, int32_t end) {
        if (!EnterCity()) return nullptr;
        EXPECT_FALSE(Active().SetText(text).IsError());
        EXPECT_FALSE(Active().SelectTextRange(start, end).IsError());
        return Active().GetInteractiveText();
    }
    /// The text the field's view draws.
    XText* ShownText(const char16_t* name) const {
        auto* view = dynamic_cast<FieldTextView*>(ViewOf(*LayoutRoot(), *Field(name)));
        return view ? view->AcquireTextObject() : nullptr;
    }
};

TEST_F(TypedTextFormatTest, EachCommandChangesTheSelectedCharactersAlone) {
    const XCharStyle plain = [&] {
        XInteractiveText* text = Type(u"Hello world", 0, 5);
        return text ? text->GetDefaultCharStyle() : XCharStyle{};
    }();
    struct Case {
        const char* what;
        uint32_t command;
        bool (*took)(const XCharStyle& style, const XCharStyle& plain);
    };
    const Case cases[] = {
        {"bold", kBold, [](const XCharStyle& s, const XCharStyle&) { return s.bold; }},
        {"italic", kItalic, [](const XCharStyle& s, const XCharStyle&) { return s.italic; }},
        {"underline", kUnderline,
         [](const XCharStyle& s, const XCharStyle&) { return s.underline == igUnderline::kSingle; }},
        {"strikethrough", kStrike, [](const XCharStyle& s, const XCharStyle&) { return s.strikethrough; }},
        {"superscript", kSuperscript,
         [](const XCharStyle& s, const XCharStyle&) { return s.script == XCharStyle::kSuperscript; }},
        {"bigger", kBigger, [](const XCharStyle& s, const XCharStyle& p) { return s.size == p.size + 1; }},
        {"largest listed size", FontSizeCommandForSlot(13),
         [](const XCharStyle& s, const XCharStyle&) { return s.size == GetFontSizeTable()[12]; }},
        {"a palette colour", 0xA300 + 5,
         [](const XCharStyle& s, const XCharStyle& p) { return !(s.color == p.color); }},
        {"another face", 0xB400 + 1,
         [](const XCharStyle& s, const XCharStyle&) {
             return s.fontName == Quarn::DBFontManager::FontFamily(1);
         }},
    };
    for (const Case& c : cases) {
        XInteractiveText* text = Type(u"Hello world", 0, 5);
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(IsCommandEnabled(Window(), c.command, false)) << c.what;
        ASSERT_TRUE(ExecuteCommand(Window(), c.command, 0)) << c.what;
        EXPECT_TRUE(c.took(text->GetCharStyleAt(0), plain)) << c.what;
        EXPECT_TRUE(c.took(text->GetCharStyleAt(4), plain)) << c.what;
        EXPECT_EQ(text->GetCharStyleAt(5), plain) << c.what << ": the characters after the selection";
        ASSERT_EQ(Active().GetTextStyles().runs.size(), 1u) << c.what;
        EXPECT_EQ(Active().GetTextStyles().runs[0].start, 0u) << c.what;
        EXPECT_EQ(Active().GetTextStyles().runs[0].length, 5u) << c.what;
    }

    // A style the selection has is taken off again; plain takes every face off.
    XInteractiveText* text = Type(u"Hello world", 0, 5);
    ASSERT_TRUE(ExecuteCommand(Window(), kBold, 0));
    ASSERT_TRUE(ExecuteCommand(Window(), kItalic, 0));
    ASSERT_TRUE(ExecuteCommand(Window(), kBold, 0));
    EXPECT_FALSE(text->GetCharStyleAt(0).bold);
    EXPECT_TRUE(text->GetCharStyleAt(0).italic);
    // Bold over a selection that is partly bold makes all of it bold.
    ASSERT_FALSE(Active().SelectTextRange(3, 8).IsError());
    ASSERT_TRUE(ExecuteCommand(Window(), kItalic, 0));
    EXPECT_TRUE(text->GetCharStyleAt(7).italic) << "mixed italic is set everywhere";
    EXPECT_TRUE(text->GetCharStyleAt(3).italic);
    ASSERT_FALSE(Active().SelectTextRange(0, 11).IsError());
    ASSERT_TRUE(ExecuteCommand(Window(), kPlain, 0));
    EXPECT_TRUE(Active().GetTextStyles().runs.empty());
}

TEST_F(TypedTextFormatTest, TheItemsAreEnabledWhereTheyChangeWhatIsTyped) {
    struct Case {
        const char* what;
        int32_t start, end;
        uint32_t command;
        bool enabled;
    };
    const Case cases[] = {
        {"bold on a selection", 0, 5, kBold, true},
        {"bold with a caret: nothing to change", 2, 2, kBold, false},
        {"alignment with a caret", 2, 2, kAlignCenter, true},
        {"double spacing with a caret", 2, 2, kDoubleSpacing, true},
        {"single spacing", 0, 5, kSingleSpacing, true},
        {"other spacing: the paragraph dialog", 0, 5, kOtherSpacing, true},
        {"small caps: the text engine draws none", 0, 5, kSmallCaps, false},
        {"up and down alignment: layout mode's", 0, 5, kAlignTop, false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(Type(u"Hello world", c.start, c.end), nullptr);
        EXPECT_EQ(IsCommandEnabled(Window(), c.command, false), c.enabled) << c.what;
    }
    // Outside a field nothing is there to format.
    ASSERT_FALSE(Window()->Abort().IsError());
    for (uint32_t command : {kBold, kAlignCenter, kDoubleSpacing})
        EXPECT_FALSE(IsCommandEnabled(Window(), command, false)) << command;
}

TEST_F(TypedTextFormatTest, TheRecordKeepsTheLookAndTheFieldShowsIt) {
    XInteractiveText* text = Type(u"Hello world", 0, 5);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(ExecuteCommand(Window(), kBold, 0));
    ASSERT_TRUE(ExecuteCommand(Window(), kAlignCenter, 0));
    ASSERT_TRUE(ExecuteCommand(Window(), kDoubleSpacing, 0));
    EXPECT_EQ(text->GetAlignment(), XText::kAlignCenter);
    EXPECT_EQ(text->GetLineSpacing(), 2.0);
    ASSERT_FALSE(Window()->CommitRecord().IsError());
    Render();

    const auto check = [&](const char* when) {
        XText* shown = ShownText(u"City");
        ASSERT_NE(shown, nullptr) << when;
        EXPECT_EQ(shown->GetCharacters(), u"Hello world") << when;
        EXPECT_TRUE(shown->GetCharStyleAt(0).bold) << when;
        EXPECT_FALSE(shown->GetCharStyleAt(6).bold) << when;
        EXPECT_EQ(shown->GetAlignment(), XText::kAlignCenter) << when;
        EXPECT_EQ(shown->GetLineSpacing(), 2.0) << when;
        // Entered again, the field's text has the look it was left with.
        XInteractiveText* again = EnterCity();
        ASSERT_NE(again, nullptr) << when;
        EXPECT_EQ(Active().GetTextStyles().runs.size(), 1u) << when;
        EXPECT_TRUE(again->GetCharStyleAt(0).bold) << when;
        EXPECT_EQ(again->GetAlignment(), XText::kAlignCenter) << when;
        ASSERT_FALSE(Window()->Abort().IsError());
    };
    check("shown after leaving the field");
    EndProgram();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    ShowWindow();
    Render();
    check("after a restart");
}

// View/Formatting Bar: the bar shows the selected characters' font, size
// and styles, and its buttons change them as the Format menu does.
TEST_F(TypedTextFormatTest, TheFormattingBarShowsTheSelectionsLookAndItsButtonsChangeIt) {
    XInteractiveText* text = Type(u"Hello world", 0, 5);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(ExecuteCommand(Window(), 50204, 0));
    Window()->FlushPendingUpdates();
    FormattingViewControllerWin32* host = Window()->GetWindowController()->GetFormattingViewController();
    ASSERT_NE(host, nullptr);
    CStatusFormattingBar* bar = host->GetBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->HasWindow());
    const auto item = [&](int id) { return bar->GetDlgItem(id)->GetSafeHwnd(); };
    const auto checked = [&](int id) { return ::SendMessageW(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
    const auto click = [&](int id) {
        ::SendMessageW(bar->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(item(id)));
    };
    const XCharStyle plain = text->GetCharStyleAt(0);
    EXPECT_EQ(bar->GetDlgItemText(CStatusFormattingBar::kFontLabel), plain.fontName);
    EXPECT_EQ(bar->GetDlgItemText(CStatusFormattingBar::kSizeLabel),
              Quarn::unistring(Quarn::unistring::FromNumber(int(plain.size)) + u" pt"));
    EXPECT_FALSE(checked(kBold));
    EXPECT_TRUE(::IsWindowEnabled(item(kBold)));

    click(kBold);
    EXPECT_TRUE(text->GetCharStyleAt(0).bold);
    EXPECT_FALSE(text->GetCharStyleAt(5).bold) << "only the selection";
    EXPECT_TRUE(checked(kBold));
    // Two alignments one after the other: the second is the one kept.
    click(kAlignCenter);
    click(kAlignCenter + 1);
    EXPECT_EQ(host->GetModel().GetAlignment(), 3);
    EXPECT_TRUE(checked(kAlignCenter + 1));
    EXPECT_FALSE(checked(kAlignCenter));
    // A selection of mixed faces names none; an alignment beyond the four does nothing.
    ASSERT_FALSE(Active().SelectTextRange(3, 8).IsError());
    ASSERT_TRUE(ExecuteCommand(Window(), 0xB400 + 1, 0));
    ASSERT_FALSE(Active().SelectTextRange(0, 11).IsError());
    EXPECT_TRUE(host->GetModel().GetFontName().empty());
    host->GetModel().SetAlignment(5);
    EXPECT_EQ(host->GetModel().GetAlignment(), 3);
    // The bar is its model's one receiver.
    EXPECT_FALSE(host->GetModel().SetReceiver(bar));

    ASSERT_TRUE(ExecuteCommand(Window(), 50204, 0));
    Window()->FlushPendingUpdates();
    EXPECT_EQ(host->GetBar(), nullptr);
}

TEST_F(TypedTextFormatTest, ALineThicknessIsNamedByItsRange) {
    const std::pair<double, const char16_t*> cases[] = {
        {0.5, u"Hairline"}, {1, u"1 pt"}, {12, u"12 pt"}, {12.5, u"Thick"}, {0, u"None"}, {-1, u"None"},
    };
    for (const auto& [thickness, text] : cases)
        EXPECT_EQ(FormattingStatusModel::GetLineThicknessText(thickness), text) << thickness;
}

TEST_F(TypedTextFormatTest, ALineStyleIsNamedByItsValue) {
    const std::pair<int32_t, const char16_t*> cases[] = {
        {0, u"None"},     {1, u"Solid"},    {2, u"Dashed"},      {3, u"Dotted"}, {4, u"Embossed"},
        {5, u"Engraved"}, {6, u"Drop Shadow"}, {7, u""},         {-1, u""},
    };
    for (const auto& [style, text] : cases) EXPECT_EQ(FormattingStatusModel::GetLineStyleText(style), text) << style;
}

} // namespace

namespace {

// A style button over a selection that has the style in part only stands
// mixed: indeterminate, its own picture for that, never lit; a click makes
// the whole selection take the style.
TEST_F(TypedTextFormatTest, TheFormattingBarsStyleButtonsShowAMixedSelection) {
    // The bar shown first follows the field entered and each new selection.
    ASSERT_TRUE(ExecuteCommand(Window(), 50204, 0));
    Window()->FlushPendingUpdates();
    FormattingViewControllerWin32* host = Window()->GetWindowController()->GetFormattingViewController();
    ASSERT_NE(host, nullptr);
    CStatusFormattingBar* bar = host->GetBar();
    ASSERT_TRUE(bar && bar->HasWindow());
    auto* bold = dynamic_cast<CXTMixedStateImageButton*>(bar->GetButton(kBold));
    auto* italic = dynamic_cast<CXTMixedStateImageButton*>(bar->GetButton(kItalic));
    ASSERT_TRUE(bold && italic);
    EXPECT_FALSE(::IsWindowEnabled(bold->m_hWnd)) << "no text to set bold";
    XInteractiveText* text = Type(u"Hello world", 0, 5);
    ASSERT_NE(text, nullptr);
    Window()->FlushPendingUpdates();
    EXPECT_TRUE(::IsWindowEnabled(bold->m_hWnd)) << "the field entered";
    ASSERT_NE(bold->GetIndeterminateImage(), nullptr);
    const auto click = [&](int id) {
        ::SendMessageW(bar->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       LPARAM(bar->GetDlgItem(id)->GetSafeHwnd()));
    };
    const auto select = [&](int32_t start, int32_t end) {
        ASSERT_FALSE(Active().SelectTextRange(start, end).IsError());
        Window()->FlushPendingUpdates();
    };
    // Whether the button draws exactly the image's variant.
    const auto shows = [](CXTMixedStateImageButton& button, CXTPImageManagerIcon* icon,
                          CXTPImageManagerIcon::Variant variant) {
        const int width = button.GetIconSize().cx, height = button.GetIconSize().cy;
        IImage::Ptr drawn = IImage::CreateWithSize(width, height);
        {
            RasterGraphics g(drawn.get());
            button.DrawFace(g, RECT{0, 0, width, height});
        }
        const IImage* expected = icon->GetVariant(variant);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (drawn->GetPixel(x, y) != expected->GetPixel(x, y)) return false;
        return true;
    };
    click(kBold);
    ASSERT_TRUE(text->GetCharStyleAt(0).bold);

    struct Case {
        const char* what;
        int32_t start, end;
        int boldState;
        bool boldMixed;
    };
    const Case cases[] = {
        {"part bold", 3, 8, BST_INDETERMINATE, true},
        {"all bold", 0, 5, BST_CHECKED, false},
        {"none bold", 6, 11, BST_UNCHECKED, false},
        {"all of it", 0, 11, BST_INDETERMINATE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.start, c.end);
        EXPECT_EQ(bold->GetCheckState(), c.boldState);
        EXPECT_EQ(bold->IsMixedState(), c.boldMixed);
        EXPECT_EQ(italic->GetCheckState(), BST_UNCHECKED);
        EXPECT_FALSE(italic->IsMixedState());
    }
    // Mixed: the mixed picture, not lit under the pointer; the other buttons light.
    EXPECT_TRUE(shows(*bold, bold->GetIndeterminateImage(), CXTPImageManagerIcon::kNormal));
    ::SendMessageW(bold->m_hWnd, WM_MOUSEMOVE, 0, 0);
    ::SendMessageW(italic->m_hWnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(bold->IsHot());
    EXPECT_TRUE(shows(*bold, bold->GetIndeterminateImage(), CXTPImageManagerIcon::kNormal));
    EXPECT_TRUE(shows(*italic, italic->GetIcon(), CXTPImageManagerIcon::kHot));
    ::SendMessageW(bold->m_hWnd, WM_MOUSELEAVE, 0, 0);
    ::SendMessageW(italic->m_hWnd, WM_MOUSELEAVE, 0, 0);

    // A click over the mixed selection makes all of it bold: checked, its own picture pressed.
    click(kBold);
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_TRUE(text->GetCharStyleAt(i).bold) << i;
    Window()->FlushPendingUpdates();
    EXPECT_FALSE(bold->IsMixedState());
    EXPECT_EQ(bold->GetCheckState(), BST_CHECKED);
    EXPECT_TRUE(shows(*bold, bold->GetIcon(), CXTPImageManagerIcon::kPressed));
}

} // namespace

namespace {

// Colours picked one after the other in the text colour's palette go to the
// selection once, as the last one, a moment after the last pick.
TEST_F(TypedTextFormatTest, ColoursPickedInQuickSuccessionApplyTheLastOnce) {
    XInteractiveText* text = Type(u"Hello world", 0, 5);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(ExecuteCommand(Window(), 50204, 0));
    Window()->FlushPendingUpdates();
    CStatusFormattingBar* bar = Window()->GetWindowController()->GetFormattingViewController()->GetBar();
    ASSERT_TRUE(bar && bar->HasWindow());
    FWXColorPalette* palette = bar->GetColorButton(CStatusFormattingBar::kTextColorButton);
    ASSERT_NE(palette, nullptr);
    const auto pick = [&](const Quarn::OVStyle::Color& color) {
        palette->SetButtonColor(color);
        ::SendMessageW(bar->GetSafeHwnd(), WM_COMMAND,
                       MAKEWPARAM(CStatusFormattingBar::kTextColorButton, ColorPalettePopupWindowDelegate::kColorChangedCode),
                       LPARAM(palette->GetSafeHwnd()));
    };
    const auto pump = [] {
        MSG message;
        for (int turns = 0; turns < 1000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++turns)
            ::DispatchMessageW(&message);
    };
    const igColor before = text->GetCharStyleAt(0).color;
    pick(Quarn::OVStyle::Color{1, 0, 0, 1});
    pick(Quarn::OVStyle::Color{0, 0, 1, 1});
    pump();
    EXPECT_EQ(text->GetCharStyleAt(0).color.red, before.red) << "not yet";
    Testing::Clock::Advance(11);
    pump();
    const igColor after = text->GetCharStyleAt(0).color;
    EXPECT_EQ(after.red, 0.0f);
    EXPECT_EQ(after.blue, 1.0f);
    EXPECT_EQ(text->GetCharStyleAt(6).color.blue, before.blue) << "only the selection";
    // A pick just before the bar goes is still applied.
    pick(Quarn::OVStyle::Color{0, 1, 0, 1});
    ASSERT_TRUE(ExecuteCommand(Window(), 50204, 0));
    Window()->FlushPendingUpdates();
    EXPECT_EQ(text->GetCharStyleAt(0).color.green, 1.0f);
}

} // namespace
