// Keyboard layouts compiled by xkb: which are installed, what a key types on
// each, and how a layout is chosen by its handle or its language alone.
#include "headless/HostState.h"
#include "win/WinKeyboard.h"
#include "win/WinKeyState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class KeyboardLayouts : public ::testing::Test {
protected:
    // The installed layouts and key states belong to the whole process, so each test hands back a
    // keyboard with just "us".
    void TearDown() override {
        Testing::KeyState::Reset();
        ASSERT_TRUE(Win::SetKeyboardLayouts("us"));
    }
    // Asks for the count first with no buffer, then fetches the handles. The second resize trims
    // the list to the number really written.
    static std::vector<HKL> Installed() {
        std::vector<HKL> layouts(size_t(GetKeyboardLayoutList(0, nullptr)));
        layouts.resize(size_t(GetKeyboardLayoutList(int(layouts.size()), layouts.data())));
        return layouts;
    }
};

TEST_F(KeyboardLayouts, TheLayoutsNamedAreInstalledInOrderAndNamesXkbCannotCompileAreLeftOut) {
    std::vector<std::string> refused;
    // Names are separated by commas, and the blank before "jp" is ignored. Three names fail: an
    // unknown layout, an unknown variant and a name with an unclosed bracket. Each is reported as
    // it was written, and the rest keep their order.
    ASSERT_TRUE(Win::SetKeyboardLayouts("us, jp,zz,kr,us(nonesuch),us(", &refused));
    EXPECT_EQ(refused, (std::vector<std::string>{"zz", "us(nonesuch)", "us("}));
    const std::vector<HKL> layouts = Installed();
    ASSERT_EQ(layouts.size(), 3u);
    // The low word of a layout handle is its language identifier: 1033 is US English, 1041
    // Japanese and 1042 Korean.
    EXPECT_EQ(layouts[0] & 0xFFFF, 1033u);
    EXPECT_EQ(layouts[1] & 0xFFFF, 1041u);
    EXPECT_EQ(layouts[2] & 0xFFFF, 1042u);
    EXPECT_EQ(GetKeyboardLayout(0), layouts[0]);
    EXPECT_EQ(Win::GetKeyboardLayoutName(layouts[1]), "jp");
    EXPECT_FALSE(ImmIsIME(layouts[0]));
    EXPECT_TRUE(ImmIsIME(layouts[1]));
    EXPECT_EQ(ImmGetProperty(layouts[2], IGP_SETCOMPSTR) & SCS_CAP_SETRECONVERTSTRING, SCS_CAP_SETRECONVERTSTRING);

    // Nothing that compiles leaves the keyboard as it was.
    refused.clear();
    EXPECT_FALSE(Win::SetKeyboardLayouts("zz,qq", &refused));
    EXPECT_EQ(refused.size(), 2u);
    EXPECT_EQ(Installed(), layouts);

    // Two layouts of one language are told apart by the high word.
    ASSERT_TRUE(Win::SetKeyboardLayouts("us,us(dvorak)"));
    const std::vector<HKL> two = Installed();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0] & 0xFFFF, two[1] & 0xFFFF);
    EXPECT_NE(two[0], two[1]);
}

// Keys are named by virtual key code, so 'Y' stands for the key that has Y on a US keyboard; the
// German layout puts z there. Shift and Caps Lock cancel each other on a letter, so both together
// give a small y.
TEST_F(KeyboardLayouts, AKeyTypesWhatTheActiveLayoutPutsAtItsPlace) {
    struct Case {
        const char* layout;
        int key;
        bool shift, caps;
        char16_t typed;
    };
    const Case cases[] = {
        {"us", 'Y', false, false, u'y'}, {"us", 'Y', true, false, u'Y'}, {"us", 'Y', false, true, u'Y'},
        {"us", 'Y', true, true, u'y'},   {"us", '1', true, false, u'!'}, {"de", 'Y', false, false, u'z'},
        {"fr", 'A', false, false, u'q'}, {"fr", '2', false, false, u'\u00E9'}, {"ru", 'F', false, false, u'\u0430'},
        {"us", 0x70, false, false, 0}, // F1 types nothing
    };
    for (const Case& c : cases) {
        // Replaces the whole list, so the layout of the case is the only one installed and
        // therefore the active one.
        ASSERT_TRUE(Win::SetKeyboardLayouts(c.layout));
        EXPECT_EQ(Win::CharacterOfKey(c.key, c.shift, c.caps), c.typed) << c.layout << " " << char(c.key);
    }

}

TEST_F(KeyboardLayouts, ALayoutIsActivatedByItsHandleOrByItsLanguageAlone) {
    ASSERT_TRUE(Win::SetKeyboardLayouts("us,jp,us(dvorak)"));
    const std::vector<HKL> layouts = Installed();
    // The return value is the layout that was active before the call, so each step below also
    // confirms the one before it.
    EXPECT_EQ(ActivateKeyboardLayout(layouts[2], KLF_ACTIVATE), layouts[0]);
    EXPECT_EQ(GetKeyboardLayout(0), layouts[2]);
    // The language alone takes its first layout.
    EXPECT_EQ(ActivateKeyboardLayout(1033, KLF_ACTIVATE), layouts[2]);
    EXPECT_EQ(GetKeyboardLayout(0), layouts[0]);
    EXPECT_EQ(ActivateKeyboardLayout(1041, KLF_ACTIVATE), layouts[0]);
    EXPECT_EQ(GetKeyboardLayout(0), layouts[1]);
    // A layout not installed changes nothing.
    EXPECT_EQ(ActivateKeyboardLayout(1042, KLF_ACTIVATE), 0u);
    EXPECT_EQ(GetKeyboardLayout(0), layouts[1]);

    // The input method opens only on its own keyboard.
    HIMC context = ImmCreateContext();
    EXPECT_TRUE(ImmSetOpenStatus(context, TRUE));
    EXPECT_TRUE(ImmGetOpenStatus(context));
    // Switching to the US layout makes the open context read as closed, and it can't be opened
    // again while that layout is active.
    ActivateKeyboardLayout(layouts[0], KLF_ACTIVATE);
    EXPECT_FALSE(ImmGetOpenStatus(context));
    EXPECT_FALSE(ImmSetOpenStatus(context, TRUE));
    EXPECT_TRUE(ImmDestroyContext(context));
    // A context can be destroyed once; the second attempt reports failure.
    EXPECT_FALSE(ImmDestroyContext(context));
}

TEST_F(KeyboardLayouts, ALanguagesCodePageGivesItsCharacterSet) {
    struct Case {
        LCID language;
        UINT codePage, charset;
    };
    for (const Case& c : {Case{1033, 1252, 0}, Case{1041, 932, 128}, Case{1042, 949, 129}, Case{2052, 936, 134},
                          Case{1028, 950, 136}, Case{1049, 1251, 204}}) {
        // Room for the five digits of a code page number and the closing NUL.
        WCHAR digits[6]{};
        ASSERT_GT(GetLocaleInfoW(c.language, LOCALE_IDEFAULTANSICODEPAGE, digits, 6), 0) << c.language;
        const std::string expected = std::to_string(c.codePage);
        // The digits are ASCII, so widening each char to a char16_t gives the matching UTF-16
        // text.
        EXPECT_EQ(std::u16string(digits), std::u16string(expected.begin(), expected.end())) << c.language;
        DWORD codePage = c.codePage;
        CHARSETINFO info;
        // With TCI_SRCCODEPAGE the code page goes in through the pointer and the matching
        // character set comes back in info.
        ASSERT_TRUE(TranslateCharsetInfo(&codePage, &info, TCI_SRCCODEPAGE));
        EXPECT_EQ(info.ciCharset, c.charset) << c.language;
    }
    // A number that belongs to no code page must be refused and not mapped to some default
    // character set.
    DWORD unknown = 12345;
    CHARSETINFO info;
    EXPECT_FALSE(TranslateCharsetInfo(&unknown, &info, TCI_SRCCODEPAGE));
}

} // namespace
