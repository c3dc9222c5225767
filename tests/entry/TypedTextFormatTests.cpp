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
#include "headless/Clock.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/FieldTextView.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XColorPalette.h"
#include "platkit/XMenu.h"
#include "platkit/XText.h"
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
    /// The formatting bar, shown by View > Status Toolbar's formatting command.
    CStatusFormattingBar* ShowFormattingBar() {
        if (!ExecuteCommand(Window(), 50204, 0)) return nullptr;
        Window()->FlushPendingUpdates();
        CStatusFormattingBar* bar = Window()->GetWindowController()->GetFormattingViewController()->GetBar();
        return bar && bar->HasWindow() ? bar : nullptr;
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
    EXPECT_EQ(bar->GetDlgItemText(CStatusFormattingBar::kFontButton), plain.fontName);
    EXPECT_EQ(bar->GetDlgItemText(CStatusFormattingBar::kSizeButton),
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
    // Whether the button draws exactly the image's variant over the bar's face behind it.
    const auto shows = [&](CXTMixedStateImageButton& button, CXTPImageManagerIcon* icon,
                           CXTPImageManagerIcon::Variant variant) {
        const int width = button.GetIconSize().cx, height = button.GetIconSize().cy;
        IImage::Ptr drawn = IImage::CreateWithSize(width, height);
        {
            RasterGraphics g(drawn.get());
            button.DrawFace(g, RECT{0, 0, width, height});
        }
        IImage::Ptr expected = IImage::CreateWithSize(width, height);
        {
            RasterGraphics g(expected.get());
            if (const IImage::Ptr face = bar->GetControlBackground(button.m_hWnd))
                g.DrawImage(face.get(), {0, 0, Quarn::Coord(width), Quarn::Coord(height)});
            g.DrawImage(icon->GetVariant(variant), {0, 0, Quarn::Coord(width), Quarn::Coord(height)});
        }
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
    CStatusFormattingBar* bar = ShowFormattingBar();
    ASSERT_NE(bar, nullptr);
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

namespace {

// The font and size buttons drop the faces and the sizes; what is chosen
// there goes to the selected characters alone, as one step Undo takes back,
// and the buttons read it back (nothing over a selection that mixes them).
TEST_F(TypedTextFormatTest, TheFontAndSizeButtonsDropMenusThatChangeTheSelection) {
    XInteractiveText* text = Type(u"Hello world", 0, 5);
    ASSERT_NE(text, nullptr);
    CStatusFormattingBar* bar = ShowFormattingBar();
    ASSERT_NE(bar, nullptr);
    const auto click = [&](int id) {
        ::SendMessageW(bar->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       LPARAM(bar->GetDlgItem(id)->GetSafeHwnd()));
        Window()->FlushPendingUpdates();
    };
    const auto checkedItems = [&](int button) {
        std::vector<Quarn::unistring> checked;
        const std::unique_ptr<XMenu> menu = bar->BuildMenu(button);
        for (int i = 0; menu && i < menu->GetItemCount(); ++i)
            if (const UINT command = menu->GetItemCommand(i); command && menu->IsCommandChecked(command))
                checked.push_back(menu->GetItemText(i));
        return checked;
    };
    const Quarn::unistring plainFont = text->GetCharStyleAt(0).fontName;
    const double plainSize = text->GetCharStyleAt(0).size;
    const std::unique_ptr<XMenu> fonts = bar->BuildMenu(CStatusFormattingBar::kFontButton);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->GetMenuId(), CStatusFormattingBar::kFontMenu);
    EXPECT_EQ(fonts->GetItemCount(), Quarn::DBFontManager::FontCount);
    EXPECT_EQ(checkedItems(CStatusFormattingBar::kFontButton), std::vector<Quarn::unistring>{plainFont});
    // Each menu opens on the selection's face or size: its marked item is the one preselected.
    const auto preselected = [&](int button) {
        const std::unique_ptr<XMenu> menu = bar->BuildMenu(button);
        const int index = menu ? menu->GetPreselectedItem() : -1;
        return index < 0 ? Quarn::unistring() : menu->GetItemText(index);
    };
    EXPECT_EQ(preselected(CStatusFormattingBar::kFontButton), plainFont);
    EXPECT_EQ(preselected(CStatusFormattingBar::kSizeButton),
              Quarn::unistring::FromUTF8(std::to_string(int(plainSize))));
    EXPECT_EQ(bar->BuildMenu(CStatusFormattingBar::kFontButton + 10), nullptr);

    struct Case {
        const char* what;
        int button;
        const char16_t* choice;
        bool (*took)(const XCharStyle& style);
        const char16_t* caption;
    };
    const Case cases[] = {
        {"a face", CStatusFormattingBar::kFontButton, u"Serif",
         [](const XCharStyle& s) { return s.fontName == u"Serif"; }, u"Serif"},
        {"a listed size", CStatusFormattingBar::kSizeButton, u"18", [](const XCharStyle& s) { return s.size == 18; },
         u"18 pt"},
        {"one size bigger", CStatusFormattingBar::kSizeButton, u"Bigger",
         [](const XCharStyle& s) { return s.size == 19; }, u"19 pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::ScriptedUser::Queue(Testing::Answer::Choice(c.choice));
        click(c.button);
        EXPECT_TRUE(c.took(text->GetCharStyleAt(0)));
        EXPECT_TRUE(c.took(text->GetCharStyleAt(4)));
        EXPECT_FALSE(c.took(text->GetCharStyleAt(5))) << "only the selection";
        EXPECT_EQ(bar->GetDlgItemText(c.button), Quarn::unistring(c.caption));
    }
    // A menu dismissed changes nothing.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
    click(CStatusFormattingBar::kFontButton);
    EXPECT_EQ(text->GetCharStyleAt(0).fontName, u"Serif");

    // Over characters of two faces and sizes the buttons name none and no item is marked.
    ASSERT_FALSE(Active().SelectTextRange(3, 8).IsError());
    Window()->FlushPendingUpdates();
    EXPECT_TRUE(bar->GetDlgItemText(CStatusFormattingBar::kFontButton).empty());
    EXPECT_TRUE(bar->GetDlgItemText(CStatusFormattingBar::kSizeButton).empty());
    EXPECT_TRUE(checkedItems(CStatusFormattingBar::kFontButton).empty());
    EXPECT_TRUE(checkedItems(CStatusFormattingBar::kSizeButton).empty());
    EXPECT_TRUE(preselected(CStatusFormattingBar::kFontButton).empty());
    EXPECT_TRUE(preselected(CStatusFormattingBar::kSizeButton).empty());

    // Each choice was one step: three undos give the characters their first look.
    for (int step = 0; step < 3; ++step)
        ASSERT_FALSE(Active().DoUndo().IsError()) << step;
    EXPECT_EQ(text->GetCharStyleAt(0).fontName, plainFont);
    EXPECT_EQ(text->GetCharStyleAt(0).size, plainSize);
}

// The highlight toggle marks the selected characters, shows checked over
// them, and the record keeps the marker's face bit.
TEST_F(TypedTextFormatTest, TheHighlightToggleMarksTheSelection) {
    XInteractiveText* text = Type(u"Hello world", 0, 5);
    ASSERT_NE(text, nullptr);
    CStatusFormattingBar* bar = ShowFormattingBar();
    ASSERT_NE(bar, nullptr);
    const HWND toggle = bar->GetDlgItem(CStatusFormattingBar::kHighlightButton)->GetSafeHwnd();
    ASSERT_TRUE(::IsWindowEnabled(toggle));
    ASSERT_NE(bar->GetButton(CStatusFormattingBar::kHighlightButton), nullptr) << "its icon";
    ::SendMessageW(bar->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CStatusFormattingBar::kHighlightButton, BN_CLICKED),
                   LPARAM(toggle));
    Window()->FlushPendingUpdates();
    EXPECT_TRUE(text->GetCharStyleAt(0).highlight);
    EXPECT_FALSE(text->GetCharStyleAt(5).highlight);
    EXPECT_EQ(::SendMessageW(toggle, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(text->GetCharStyleAt(0).GetFace() & XCharStyle::kFaceHighlight, XCharStyle::kFaceHighlight);
    // Drawn: the marker's yellow behind the first word, none behind the
    // second; the selection is moved off the word, as its own colour covers the marker.
    text->SetSelection(11, 11);
    const std::vector<Quarn::CoordRect> marked = text->GetRangeRects(0, 5);
    ASSERT_FALSE(marked.empty());
    IImage::Ptr drawn = IImage::CreateWithSize(400, 100);
    {
        RasterGraphics g(drawn.get());
        text->Draw(g);
    }
    const auto yellowAt = [&](size_t from, size_t to) {
        int count = 0;
        for (const Quarn::CoordRect& r : text->GetRangeRects(from, to))
            for (int y = int(r.y); y < int(r.y + r.height) && y < drawn->GetHeight(); ++y)
                for (int x = int(r.x); x < int(r.x + r.width) && x < drawn->GetWidth(); ++x) {
                    const uint32_t p = drawn->GetPixel(x, y);
                    count += (p >> 16 & 0xFF) > 0xF0 && (p >> 8 & 0xFF) > 0xD0 && (p & 0xFF) < 0x80 ? 1 : 0;
                }
        return count;
    };
    EXPECT_GT(yellowAt(0, 5), 20);
    EXPECT_EQ(yellowAt(6, 11), 0);
}

// Outside layout mode the bar shows the text's controls only; in layout
// mode the fill colour joins them and the palettes offer layout mode's
// options. A control the template gave no size takes the bar's width for it.
TEST_F(TypedTextFormatTest, TheBarLaysItselfOutForTheMode) {
    CStatusFormattingBar* bar = ShowFormattingBar();
    ASSERT_NE(bar, nullptr);
    // Shown on the bar, whether or not the bar itself shows now (layout mode hides it until asked).
    const auto shown = [&](int id) {
        return (::GetWindowLongPtrW(bar->GetDlgItem(id)->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
    };
    const auto options = [&](int id) { return bar->GetColorButton(id)->GetPickerOptions(); };
    EXPECT_EQ(bar->WidthOf(CStatusFormattingBar::kFontButton), 130);
    EXPECT_EQ(bar->WidthOf(CStatusFormattingBar::kSizeButton), 58);
    struct Case {
        int32_t mode;
        bool fillShown;
        int32_t textOptions, fillOptions;
    };
    const Case cases[] = {{0, false, 3, 7}, {2, true, 0x33, 0x37}, {1, false, 3, 7}, {3, false, 3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CStatusFormattingBar::IsShownInMode(CStatusFormattingBar::kFillColorButton, c.mode), c.fillShown);
        EXPECT_TRUE(CStatusFormattingBar::IsShownInMode(CStatusFormattingBar::kFontButton, c.mode));
    }
    EXPECT_EQ(bar->GetMode(), 0);
    EXPECT_TRUE(shown(CStatusFormattingBar::kFontButton));
    EXPECT_FALSE(shown(CStatusFormattingBar::kFillColorButton));
    EXPECT_EQ(options(CStatusFormattingBar::kTextColorButton), 3);
    EXPECT_EQ(options(CStatusFormattingBar::kFillColorButton), 7);
    // The bar keeps its state across modes while the window keeps it on.
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    Window()->FlushPendingUpdates();
    bar = Window()->GetWindowController()->GetFormattingViewController()->GetBar();
    ASSERT_TRUE(bar && bar->HasWindow());
    EXPECT_EQ(bar->GetMode(), 2);
    EXPECT_TRUE(shown(CStatusFormattingBar::kFillColorButton));
    EXPECT_EQ(options(CStatusFormattingBar::kTextColorButton), 0x33);
    EXPECT_EQ(options(CStatusFormattingBar::kFillColorButton), 0x37);
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    Window()->FlushPendingUpdates();
    bar = Window()->GetWindowController()->GetFormattingViewController()->GetBar();
    ASSERT_TRUE(bar && bar->HasWindow());
    EXPECT_EQ(bar->GetMode(), 0);
    EXPECT_FALSE(shown(CStatusFormattingBar::kFillColorButton));
    EXPECT_EQ(options(CStatusFormattingBar::kTextColorButton), 3);
}

// A control on the bar drawn alone shows the bar's face behind it, as the
// bar gives it: the part of the face under that control.
TEST_F(TypedTextFormatTest, ABarsControlDrawsOnTheBarsFace) {
    CStatusFormattingBar* bar = ShowFormattingBar();
    ASSERT_NE(bar, nullptr);
    const HWND font = bar->GetDlgItem(CStatusFormattingBar::kFontButton)->GetSafeHwnd();
    RECT place{}, outer{}, client{};
    ::GetWindowRect(font, &place);
    ::GetWindowRect(bar->GetSafeHwnd(), &outer);
    ::GetClientRect(bar->GetSafeHwnd(), &client);
    const int width = int(place.right - place.left), height = int(place.bottom - place.top);
    ASSERT_GT(width, 0);
    IImage::Ptr face = IImage::CreateWithSize(int(client.right), int(client.bottom));
    {
        RasterGraphics g(face.get());
        bar->DrawFace(g, client);
    }
    const IImage::Ptr brush = bar->GetControlBackground(font);
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->GetWidth(), width);
    ASSERT_EQ(brush->GetHeight(), height);
    const int left = int(place.left - outer.left), top = int(place.top - outer.top);
    for (int y = 0; y < height; y += 3)
        for (int x : {0, width / 2, width - 1})
            EXPECT_EQ(brush->GetPixel(x, y), face->GetPixel(left + x, top + y)) << x << "," << y;
    // Drawn alone, its open corner is the face's, not the picture's empty black.
    IImage::Ptr alone = IImage::CreateWithSize(width, height);
    {
        RasterGraphics g(alone.get());
        bar->GetButton(CStatusFormattingBar::kFontButton)->DrawFace(g, RECT{0, 0, width, height});
    }
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16, 24})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 4) return false;
        return true;
    };
    EXPECT_TRUE(near(alone->GetPixel(0, 0), face->GetPixel(left, top)))
        << std::hex << alone->GetPixel(0, 0) << " " << face->GetPixel(left, top);
    EXPECT_EQ(bar->GetControlTextColor(font), COLORREF(0));
}

} // namespace
