// Dialing: keypad letters, the tel: address, and the handler the desktop runs.
#include "ui/dialogs/DialogTestSupport.h"

#include "basekit/UniversalPath.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/DialPhone.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

using Quarn::unistring;

namespace {

TEST(DialPhone, LettersBecomeKeypadDigits) {
    struct Case {
        unistring text;
        unistring digits;
    };
    // Each keypad digit from 2 to 9 takes three letters, with Q and Z left out: C and A give 2, L
    // gives 5, M gives 6 and E gives 3. A backslash followed by n or N is two characters in the
    // input and becomes a line break.
    const Case cases[] = {
        {u"CALL-ME", u"2255-63"},
        {u"call-me", u"2255-63"},
        {u"ABCDEFGHIJKLMNOPRSTUVWXY", u"222333444555666777888999"},
        {u"QZqz", u"QZqz"}, // not on the keypad
        {u"555\\n1", u"555\r\n1"},
        {u"555\\N1", u"555\r\n1"},
        {u"5\\55\\", u"555"}, // other backslashes are dropped, one at the end too
        {u"+1 (800) 555-0199", u"+1 (800) 555-0199"},
    };
    for (const Case& c : cases) EXPECT_EQ(PhoneLettersToDigits(c.text), c.digits) << c.text.ToUTF8();
}

TEST(DialPhone, OnlyDialCharactersMakeAnAddress) {
    struct Case {
        unistring number;
        std::string address;
    };
    // Spaces, parentheses, hyphens and dots are dropped, commas and stars stay, and # is written
    // as %23. A plus sign is taken at the front and refused inside the number. An empty address
    // means that the number cannot be dialled, also when nothing but separators was given.
    const Case cases[] = {
        {u"+1 (800) 555-0199", "tel:+18005550199"},
        {u"555.0199,,2#", "tel:5550199,,2%23"},
        {u"*21*5550199#", "tel:*21*5550199%23"},
        {u"555;$(reboot)", ""}, // anything else and the number is not dialled
        {u"555\r\n1", ""},
        {u"5+55", ""},
        {u" - ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PhoneNumberAddress(c.number), c.address) << c.number.ToUTF8();
}

// Puts a small script named xdg-open in front of the real one, so that a test can read what the
// handler was given and no call is made.
class DialHandlerTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        heard = folder.Append("heard");
        std::ofstream tool(folder.Append("xdg-open"));
        // The script appends two lines for each run, the count of its arguments and the first of
        // them. A number split into several arguments would show as a count other than 1.
        tool << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" >> '" << heard << "'\n";
        // Closing writes out the script, which has to be complete before it is run.
        tool.close();
        ASSERT_EQ(chmod(folder.Append("xdg-open").c_str(), 0755), 0);
        const char* path = std::getenv("PATH");
        saved = path ? path : "";
        // The folder goes first so that its xdg-open is found before another. The rest of the path
        // stays, since the script's own commands may be looked up there.
        setenv("PATH", (folder.Append("") + ":" + saved).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved.c_str(), 1);
        DialogTest::Fixture::TearDown();
    }
    // Gives an empty text while the handler has not run, as there is no file yet to read.
    std::string Heard() const {
        std::ifstream in(heard);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Testing::TemporaryFolder folder;
    std::string heard;
    std::string saved;
};

TEST_F(DialHandlerTest, TheHandlerGetsTheNumberAsOneArgumentAndLongNumbersAreNotDialled) {
    EXPECT_FALSE(DialPhoneNumber(u"1-800-CALL-ME").IsError());
    // C, A, L, L, M and E become 2, 2, 5, 5, 6 and 3 and the hyphens go. The text is read right
    // after the call, so the handler has to be done when the call returns.
    EXPECT_EQ(Heard(), "1\ntel:1800225563\n");
    const unistring longest(kLongestDialledNumber, u'5');
    EXPECT_FALSE(MakePhoneCall(longest).IsError());
    // The script appends to the same file, so the number is searched for in it and not compared
    // with the whole.
    EXPECT_NE(Heard().find("tel:" + std::string(kLongestDialledNumber, '5') + "\n"), std::string::npos);
    const std::string before = Heard();
    EXPECT_FALSE(MakePhoneCall(longest + u"5").IsError()); // not dialled, and no error
    EXPECT_EQ(Heard(), before);
    EXPECT_EQ(MakePhoneCall(u"555 `id`").GetError(), kCannotDialError);
    EXPECT_EQ(Heard(), before);
    // With a path that leads nowhere there is no handler to run, which gives the same error as a
    // number that cannot be dialled. TearDown puts the path back.
    setenv("PATH", folder.Append("nothing").c_str(), 1);
    EXPECT_EQ(MakePhoneCall(u"5550199").GetError(), kCannotDialError);
}

TEST_F(DialHandlerTest, TheDialogShowsTheNumberForTheUserToChange) {
    UseBuiltModule();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(CDialPhoneDlog::kNumberItem, u"555-0100"));
    unistring number = u"555-0199";
    bool preferences = true;
    CDialPhoneDlog dialog(number, preferences);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(number, u"555-0100");
    EXPECT_TRUE(preferences); // hidden, and kept as it was
    // The user changes the number and then cancels: the 1 must not reach the caller's variable,
    // which keeps the number accepted before.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2).SetItem(CDialPhoneDlog::kNumberItem, u"1"));
    CDialPhoneDlog cancelled(number, preferences);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(number, u"555-0100");
}

} // namespace
