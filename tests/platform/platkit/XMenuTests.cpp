#include "platkit/XMenu.h"
#include "testing/ScriptedUser.h"
#include "testing/Testing.h"
#include "win/WinHost.h"
#include "win/WinMenu.h"

#include <gtest/gtest.h>

namespace {

class XMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        Win::ResetWindowSystem();
    }
};

} // namespace

TEST_F(XMenuTest, ItemsKeepTheirStatesAndSubmenus) {
    XMenuBar bar;
    auto menu = std::make_unique<XMenu>(9, u"&Window");
    menu->AppendItem(100, u"One");
    menu->AppendSeparator();
    menu->AppendSubMenu(std::make_unique<XMenu>(38, u"List"));
    menu->AppendItem(101, u"Two");
    XMenu* window = menu.get();
    bar.AppendMenu(std::move(menu));

    EXPECT_EQ(bar.FindMenu(38), window->GetSubMenuAt(2));
    EXPECT_EQ(window->GetItemCommand(1), 0u); // the separator
    EXPECT_TRUE(window->EnableCommand(101, false));
    EXPECT_FALSE(window->IsCommandEnabled(101));
    EXPECT_TRUE(window->CheckCommand(100, true));
    EXPECT_TRUE(window->IsCommandChecked(100));
    EXPECT_TRUE(window->SetCommandText(100, u"Uno"));
    EXPECT_EQ(window->GetCommandText(100), u"Uno");
    EXPECT_TRUE(window->IsCommandChecked(100)); // a new text keeps the state
    EXPECT_FALSE(window->EnableCommand(999, true));

    bar.FindMenu(38)->AppendItem(0x8800, u"hidden");
    EXPECT_EQ(bar.FindMenuOfCommand(0x8800), bar.FindMenu(38));
    EXPECT_TRUE(window->DeleteCommand(100));
    EXPECT_EQ(window->GetItemCount(), 3);
}

TEST_F(XMenuTest, APopupMenuIsAnsweredByTheScriptedUser) {
    XMenu menu(0);
    menu.AppendItem(200, u"Cut");
    menu.AppendItem(201, u"Copy");
    menu.EnableCommand(201, false);
    struct Case {
        int answer;
        UINT chosen;
    };
    // A disabled or missing command is no choice.
    const Case cases[] = {{200, 200}, {201, 0}, {555, 0}};
    for (const Case& c : cases) {
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.answer));
        EXPECT_EQ(menu.Track(nullptr), c.chosen) << c.answer;
    }
    EXPECT_EQ(menu.Track(nullptr), 0u); // nothing queued: dismissed
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 4u);
    EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kPopupMenu);
    EXPECT_EQ(transcript[0].shown.text, u"Cut | Copy");
}

TEST_F(XMenuTest, APopupMenuItemIsChosenByItsText) {
    XMenu menu(0);
    menu.AppendItem(200, u"&Contact List");
    menu.AppendItem(201, u"Copy...");
    menu.AppendItem(202, u"Copy");
    menu.EnableCommand(201, false);
    struct Case {
        const char16_t* text;
        UINT chosen;
    };
    // Texts match as a menu path's do; of two that match the enabled one.
    const Case cases[] = {{u"Contact List", 200}, {u"Copy", 202}, {u"Paste", 0}};
    for (const Case& c : cases) {
        Testing::ScriptedUser::Queue(Testing::Answer::Choice(c.text));
        EXPECT_EQ(menu.Track(nullptr), c.chosen) << Quarn::unistring(c.text).ToUTF8();
    }
    EXPECT_NE(Testing::ScriptedUser::FormatLine(Testing::ScriptedUser::GetTranscript()[0])
                  .find("choose \"Contact List\""),
              std::string::npos);
}

TEST_F(XMenuTest, DeadMenusFailHarmlessly) {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub"));
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(sub)); // its pop-ups go with it
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"x"));
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_GRAYED), kMenuNoItem);
}

TEST(XDoubleAmpersands, ShowsAmpersandsAsThemselves) {
    EXPECT_EQ(XDoubleAmpersands(u"Smith & Co &&"), u"Smith && Co &&&&");
}
