#include "basekit/ResourceModule.h"
#include "basekit/unistring.h"
#include "testing/Testing.h"
#include "win/WinHost.h"
#include "win/WinUser.h"

#include "main/TestMain.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Quarn::unistring;

class Process : public ::testing::Test {
protected:
    void SetUp() override {
        Win::ResetWindowSystem();
        Testing::ResetAll();
    }
    // Resetting again afterwards keeps a test's changes from reaching tests that don't use this
    // fixture.
    void TearDown() override {
        Win::ResetWindowSystem();
        Testing::ResetAll();
    }
};

// Without OV_TEST_BIN_DIR the path is relative to the working directory: ./English/OVRsrc.DLL.
unistring EnglishModulePath() {
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    return unistring::FromUTF8(std::string(bin ? bin : ".") + "/English/OVRsrc.DLL");
}

TEST_F(Process, CommandLineQuotesWhatWouldSplitOtherwise) {
    struct Case {
        std::vector<const char*> args;
        std::u16string commandLine;
    };
    const Case cases[] = {
        {{"/opt/orvel/orvel"}, u"/opt/orvel/orvel"},
        {{"/opt/orvel/orvel", "-Embedding", "Sales.ov"}, u"/opt/orvel/orvel -Embedding Sales.ov"},
        {{"/opt/my apps/orvel", "Q3 Sales.ov"}, u"\"/opt/my apps/orvel\" \"Q3 Sales.ov\""},
        {{"orvel", ""}, u"orvel \"\""},
        {{"orvel", "say \"hi\""}, u"orvel \"say \\\"hi\\\"\""},
        {{"orvel", "tab\there"}, u"orvel \"tab\there\""},
        {{"orvel", "C:\\a b\\"}, u"orvel \"C:\\a b\\\\\""},
        {{"orvel", "caf\xC3\xA9"}, u"orvel caf\u00E9"},
    };
    for (const Case& c : cases) {
        // The vector has no closing null pointer as a real argv does, so the count alone bounds
        // it.
        Win::SetCommandLineFromArgs(int(c.args.size()), c.args.data());
        EXPECT_EQ(std::u16string(GetCommandLineW()), c.commandLine);
    }
    Win::SetCommandLine(u"orvel /regserver");
    EXPECT_EQ(std::u16string(GetCommandLineW()), u"orvel /regserver");
}

TEST_F(Process, ModuleFileNameIsCutAsWin32CutsIt) {
    char16_t buffer[64];
    ASSERT_GT(GetModuleFileNameW(nullptr, buffer, 64), 0u);
    EXPECT_NE(std::u16string(buffer).find(u"win_tests"), std::u16string::npos); // the running program

    Win::SetModuleFileName(u"/opt/orvel/Orvel"); // 16 characters
    struct Case {
        DWORD size;
        DWORD result;
        std::u16string text;
        DWORD error;
    };
    // The size includes the terminator, so 16 characters need 17. At 16, 15 characters and the
    // terminator fit, and the result equals the size, which is how a caller recognises a cut name.
    const Case cases[] = {
        {64, 16, u"/opt/orvel/Orvel", DWORD(ERROR_SUCCESS)},
        {17, 16, u"/opt/orvel/Orvel", DWORD(ERROR_SUCCESS)},
        {16, 16, u"/opt/orvel/Orve", ERROR_INSUFFICIENT_BUFFER},
        {1, 1, u"", ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : cases) {
        // The first two rows expect the same text; without the refill the second could pass on
        // what the first left behind.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, c.size), c.result) << c.size;
        EXPECT_EQ(std::u16string(buffer), c.text) << c.size;
        EXPECT_EQ(GetLastError(), c.error) << c.size;
    }
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(uintptr_t{0x1234}), buffer, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Process, LoadsTheBuiltModuleAndReadsItsStringTable) {
    const unistring path = EnglishModulePath();
    const HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr) << path.ToUTF8() << " error " << GetLastError();
    EXPECT_GE(reinterpret_cast<uintptr_t>(module), 32u); // the program's test for a good handle
    EXPECT_EQ(LoadLibraryW(path.c_str()), module);       // loaded once, counted twice

    const auto resources = Win::GetResourceModule(module);
    ASSERT_NE(resources, nullptr);
    const unistring text = resources->GetString(Quarn::ResourceModule::kStringTable, 5004);
    // The text must be longer than the five characters read below, or that call would cut nothing.
    ASSERT_GT(text.size(), 10u);

    char16_t buffer[512];
    EXPECT_EQ(LoadStringW(module, 5004, buffer, 512), int(text.size()));
    EXPECT_EQ(std::u16string(buffer), text);
    // Room for 6 means five characters and the terminator; the result counts what was copied, not
    // the full length.
    EXPECT_EQ(LoadStringW(module, 5004, buffer, 6), 5);
    EXPECT_EQ(std::u16string(buffer), text.substr(0, 5));
    EXPECT_EQ(LoadStringW(module, 999999, buffer, 512), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(LoadStringW(module, 5004, buffer, 0), 0); // the read-only pointer form is not offered

    EXPECT_EQ(GetModuleFileNameW(module, buffer, 512), path.size());
    EXPECT_EQ(std::u16string(buffer), path);

    // Two loads need two frees: the module is still found after the first, gone after the second,
    // and a third fails.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_NE(Win::GetResourceModule(module), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(Win::GetResourceModule(module), nullptr);
    EXPECT_FALSE(FreeLibrary(module));
}

TEST_F(Process, AFileThatIsNotAModuleIsRefused) {
    Testing::TemporaryFolder folder;
    const std::string notModule = folder.Append("OVRsrc.DLL");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load. It starts with MZ, as real executables do, so those two letters alone must not be
    // enough.
    std::ofstream(notModule) << "MZ this is not a resource module";

    EXPECT_EQ(LoadLibraryW(unistring::FromUTF8(notModule).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(LoadLibraryW(unistring::FromUTF8(folder.Append("missing.DLL")).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(Process, MessageBoxIsAnsweredByTheScriptedUser) {
    // One answer is queued, so the first box takes it and the later ones fall back to their
    // default button.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDNO));
    EXPECT_EQ(MessageBoxW(nullptr, u"Save changes?", u"Orvel", MB_YESNO), IDNO);

    struct Case {
        UINT type;
        int answer;
    };
    const Case defaults[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO | MB_ICONSTOP, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY}, // no third button: the first
    };
    for (const Case& c : defaults)
        EXPECT_EQ(MessageBoxW(nullptr, u"Text", nullptr, c.type), c.answer) << c.type;

    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 1u + std::size(defaults));
    EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(transcript[0].shown.id, 0);
    EXPECT_EQ(transcript[0].shown.title, u"Orvel");
    EXPECT_EQ(transcript[0].shown.text, u"Save changes?");
    EXPECT_FALSE(transcript[0].byDefault);
    EXPECT_TRUE(transcript[1].byDefault);
    // A null caption is shown as "Error".
    EXPECT_EQ(transcript[1].shown.title, u"Error");
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

TEST_F(Process, TerminateProcessEndsThroughTheHook) {
    // Starts at -1 because 0 is a code the hook may receive.
    int ended = -1;
    Win::SetTerminateHook([&](int code) { ended = code; });
    EXPECT_FALSE(TerminateProcess(reinterpret_cast<HANDLE>(uintptr_t{0x1234}), 3));
    EXPECT_EQ(ended, -1);
    // The hook returns, so TerminateProcess does too and the test goes on.
    EXPECT_TRUE(TerminateProcess(GetCurrentProcess(), 0));
    EXPECT_EQ(ended, 0);

    // Each call returns the mode it replaces, so the second shows what the first set and puts 0
    // back.
    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), 0u);
    EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS);
}

TEST(ProcessEnd, TheDefaultEndsAtOnceWithTheCode) {
    // The permission is given in the child only. The outer parentheses keep the macro from taking
    // the comma as an argument break.
    EXPECT_EXIT((AllowProcessEndBeforeTestsFinish(), TerminateProcess(GetCurrentProcess(), 7)),
                ::testing::ExitedWithCode(7), "");
}

TEST(ProcessEnd, AnEndWhileTestsStillRunFailsTheTestBinary) {
    // The program's quit ends with 0: a test binary cut short must not pass.
    EXPECT_EXIT(TerminateProcess(GetCurrentProcess(), 0), ::testing::ExitedWithCode(1),
                "ended before its tests finished");
}

} // namespace
