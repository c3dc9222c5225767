// The program's dialogs answered by a person on the desktop: found on the
// screen, filled with the keyboard, and what the program did with the answer
// read back from the file.

#include "DesktopFixture.h"

namespace {

using namespace desktop_test;

// The protected copy of the sample asks who opens it: a wrong password is
// refused with the reason and the login asked again; the right one opens the
// file. The passwords typed show nowhere in what the program wrote.
TEST_F(DesktopFront, TheLoginRefusesAWrongPasswordAndOpensWithTheRightOne) {
    fs::copy_file(OV_TEST_PROTECTED_SAMPLE_FILE, mSolution, fs::copy_options::overwrite_existing);
    LaunchProgram();
    Box login = WaitForDialog();
    ASSERT_NE(login.window, 0u) << "the login never showed; the program wrote:\n" << Output() << Errors();
    // The account name has the keyboard; the password is next.
    KeysTo(login.window, "ctrl+a");
    Tool("xdotool type --delay 30 Admin");
    KeysTo(login.window, "Tab");
    Tool("xdotool type --delay 30 inkpot");
    KeysTo(login.window, "Return");
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<Box> shown = ShownDialogs();
        return shown.size() == 1 && shown.front().window != login.window;
    })) << "no refusal came after the wrong password";
    const Box refusal = ShownDialogs().front();
    KeysTo(refusal.window, "Return");

    login = WaitForDialog();
    ASSERT_NE(login.window, 0u) << "the login was not asked again";
    ASSERT_NE(login.window, refusal.window);
    // The account name is kept: the keyboard is in the password.
    KeysTo(login.window, "ctrl+a");
    Tool("xdotool type --delay 30 inkwell");
    KeysTo(login.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "the login stayed";
    mWindow = std::strtoul(Tool("xdotool search --onlyvisible --name '^Orvel$'").c_str(), nullptr, 10);
    ASSERT_NE(mWindow, 0u);
    EXPECT_TRUE(WaitFor([&] {
        return Screen().Darkest(kLastNameBox[0], kLastNameBox[1], kLastNameBox[2], kLastNameBox[3]) < 100;
    })) << "the file's form never showed";
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    for (const std::string& written : {Output(), Errors()}) {
        EXPECT_EQ(written.find("inkpot"), std::string::npos) << written;
        EXPECT_EQ(written.find("inkwell"), std::string::npos) << written;
    }
    EXPECT_EQ(Errors().find("cancelled unseen"), std::string::npos) << Errors();
}

} // namespace
