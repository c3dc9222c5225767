// Script steps that start other programs or hand addresses to the desktop.
#include "DocWindowFixture.h"

#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"
#include "testing/TemporaryFolder.h"
#include "win/WinShellExecute.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Quarn::unistring;

// Scripts of one step are run through the script runtime, and the tests compare the error each
// leaves with what an outside program was handed. The fixture writes a small shell program into a
// temporary folder and puts that folder first on the PATH. Run then builds and calls a script, and
// Heard waits for the program's files and splits them into a directory and arguments. The address
// tests add an xdg-open of their own to the same folder, so it is found before the desktop's. PATH
// belongs to the whole process, so it is changed after the base set-up and put back before the
// base tear-down.
constexpr int16_t kSendEvent = 57;
constexpr int16_t kDialPhone = 65;
constexpr int16_t kOpenURL = 111;
constexpr int32_t kOpenDocument = 0x6F646F63; // 'odoc'
constexpr int32_t kPrintDocument = 0x70646F63; // 'pdoc'

// A file that cannot be opened reads as an empty string, so a program that never wrote shows up as
// a failed comparison. Binary mode and the raw iterators keep NULs and line breaks as they are.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A program that writes where it runs and then its arguments, each ended by a
// NUL, into "heard" beside itself; "done" says it finished writing. Steps
// started it without waiting, so the test waits for its word.
class ProgramStepsTest : public DocWindowFixture {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before going on.
    void SetUp() override {
        DocWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        // Both the folder and the program have a blank in their names, so a command line that is
        // split without regard to quotes cannot find the program.
        tools = folder.Append("my tools");
        std::filesystem::create_directory(tools);
        program = tools + "/dump args";
        std::ofstream script(program);
        // The working directory takes the first line and the arguments follow, each ended by a
        // NUL. An argument can hold a line break but no NUL, so the split stays exact. "done" is
        // touched after the braces close, when "heard" is complete.
        script << "#!/bin/sh\nd=$(dirname \"$0\")\n{ pwd; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$d/heard\"\n"
                  "touch \"$d/done\"\n";
        // Closing flushes the text, so the file is whole before a step starts it.
        script.close();
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
        const char* path = std::getenv("PATH");
        // The value is copied because setenv below may invalidate what getenv returned. An unset
        // PATH gives null, which a string must not be built from.
        savedPath = path ? path : "";
        setenv("PATH", (tools + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        // The environment outlives the test, and the temporary folder does not.
        setenv("PATH", savedPath.c_str(), 1);
        (void)Win::TakeShellRequests();
        DocWindowFixture::TearDown();
    }

    // Runs a script of the one step, errors captured; the error it left.
    int32_t Run(const Quarn::OVScript::Step& step) {
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::OVScript script(file.GetScriptCatalog());
        // The counter gives each script of a test its own name: "Step 1", "Step 2" and so on.
        EXPECT_FALSE(script.Create(u"Step " + unistring::FromUTF8(std::to_string(++scripts))).IsError());
        script.AddStep(step.step, step.text, step.options);
        EXPECT_FALSE(script.Commit().IsError());
        runtime->SetCaptureErrors(true);
        // The call itself must succeed even when the step fails. The step's failure is read from
        // the runtime's last error afterwards, so the two are not mixed up.
        EXPECT_FALSE(runtime->CallScript(window, file, script.GetKey(), Quarn::DBData()).IsError());
        return runtime->GetLastError();
    }

    // The source says where the command comes from, and the text goes where that source is read: 1
    // puts it in the step's calculation, 2 in the options' name. With 0 neither is filled and only
    // the paths count.
    static Quarn::OVScript::Step SendEvent(int32_t event, int32_t source, const unistring& text,
                                           const unistring& paths = {}) {
        Quarn::OVScript::Step step;
        step.step = Quarn::ScriptStep(kSendEvent);
        step.options.values = {{1, event}, {3, source}, {5, 1}};
        if (source == 1) step.text = text;
        if (source == 2) step.options.name = text;
        step.options.paths = paths;
        return step;
    }

    // Where the program ran and what it was handed, once it has written them.
    bool Heard(std::string& directory, std::vector<std::string>& arguments) {
        const std::string done = tools + "/done";
        // Up to 500 waits of 20 ms, so about ten seconds before the program counts as not started.
        for (int i = 0; i < 500 && !std::filesystem::exists(done); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!std::filesystem::exists(done)) return false;
        const std::string heard = ReadFile(tools + "/heard");
        // With the mark gone, the next case of a loop waits for its own program instead of reading
        // the last one's answer.
        std::filesystem::remove(done);
        const size_t line = heard.find('\n');
        directory = heard.substr(0, line);
        arguments.clear();
        // For "/t", a line break, "one", NUL, "two", NUL, the directory is "/t" and the loop
        // yields "one" and "two". With no arguments nothing follows the line break and the list
        // stays empty.
        for (size_t start = line + 1; start < heard.size();) {
            const size_t end = heard.find('\0', start);
            arguments.push_back(heard.substr(start, end - start));
            start = end + 1;
        }
        return true;
    }

    Testing::TemporaryFolder folder;
    std::string tools, program, savedPath;
    int scripts{0};
};

TEST_F(ProgramStepsTest, SendEventHandsTheProgramItsParametersAsLiteralArguments) {
    const unistring quoted = u"\"" + unistring::FromUTF8(program) + u"\"";
    char here[4096];
    // The folder the test itself runs in is what a program found through the PATH is expected to
    // report, not the folder the program lies in.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    struct Case {
        int32_t source;
        unistring text;
        std::string directory;
        std::vector<std::string> arguments;
    };
    // Single and double quotes both group words and are dropped. A line break inside quotes stays
    // in its argument, while one outside parts two arguments, as with x and y. The calculation
    // case holds a quoted text with escaped quotes, so its result is again a quoted path followed
    // by parameters.
    const Case cases[] = {
        // A quoted path with blanks runs in its folder with what follows as parameters.
        {2, quoted + u" one 'two words' \"three\"", tools, {"one", "two words", "three"}},
        // What a shell would act on arrives as it was written.
        {2, quoted + u" a;b '$(touch pwned)' `id` \"it's\" 'line\nbreak' x\ny",
         tools,
         {"a;b", "$(touch pwned)", "`id`", "it's", "line\nbreak", "x", "y"}},
        // A name without a folder is found on the PATH and starts where the program is.
        {2, u"\"dump args\" only", here, {"only"}},
        // From a calculation.
        {1, u"\"\\\"" + unistring::FromUTF8(program) + u"\\\" calc ; rm -rf x\"", tools, {"calc", ";", "rm", "-rf", "x"}},
        // From the file the step names: no parameters.
        {0, {}, tools, {}},
    };
    for (const Case& c : cases) {
        const unistring paths = c.source == 0 ? u"file:" + unistring::FromUTF8(program) : unistring();
        EXPECT_EQ(Run(SendEvent(kOpenDocument, c.source, c.text, paths)), 0) << c.text.ToUTF8();
        std::string directory;
        std::vector<std::string> arguments;
        ASSERT_TRUE(Heard(directory, arguments)) << c.text.ToUTF8();
        EXPECT_EQ(directory, c.directory) << c.text.ToUTF8();
        EXPECT_EQ(arguments, c.arguments) << c.text.ToUTF8();
    }
    // Had a shell acted on the text, touch would have left this file where it ran: in the
    // program's folder or in the test's own.
    EXPECT_FALSE(std::filesystem::exists(tools + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(std::string(here) + "/pwned"));
}

TEST_F(ProgramStepsTest, SendEventThatCannotStartSaysWhy) {
    struct Case {
        Quarn::OVScript::Step step;
        int32_t error;
    };
    Quarn::OVScript::Step bare;
    bare.step = Quarn::ScriptStep(kSendEvent);
    // Error 100 covers programs and files that are not found as well as an empty command. A quote
    // left open gives 3, and a step without any of its options gives 5.
    const Case cases[] = {
        {SendEvent(kOpenDocument, 2, u"\"/no/such/program\" a"), 100},
        {SendEvent(kOpenDocument, 2, u"no-such-program-here"), 100},
        {SendEvent(kOpenDocument, 0, {}, u"file:/no/such/file"), 100},
        {SendEvent(kOpenDocument, 2, {}), 100},
        {SendEvent(kOpenDocument, 2, u"\"" + unistring::FromUTF8(program) + u"\" 'left open"), 3},
        {bare, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.step), c.error) << c.step.options.name.ToUTF8();
    // Only the case with the open quote names the real program, so it is the one that could leave
    // this mark.
    EXPECT_FALSE(std::filesystem::exists(tools + "/done"));
}

TEST_F(ProgramStepsTest, AnyOtherEventIsTheShellsPrintRequest) {
    // The quotes around the path are gone from the file of the request, while the rest stays one
    // text, "-n 2", and is not split into arguments. The step itself still ends with error 3.
    EXPECT_EQ(Run(SendEvent(kPrintDocument, 2, u"\"/tmp/a b/report.txt\" -n 2")), 3);
    const std::vector<Win::ShellRequest> requests = Win::TakeShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].verb, u"print");
    EXPECT_EQ(requests[0].file, u"/tmp/a b/report.txt");
    EXPECT_EQ(requests[0].parameters, u"-n 2");
}

// The desktop's handler (xdg-open) of the test writes each address it gets.
TEST_F(ProgramStepsTest, OpenURLAndDialPhoneHandTheDesktopOneAddress) {
    const std::string heard = tools + "/addresses";
    {
        std::ofstream tool(tools + "/xdg-open");
        // The count is written before the address, so "1|" shows that the address came as a single
        // argument. Appending keeps the addresses of the earlier cases.
        tool << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << heard << "'\n";
    }
    ASSERT_EQ(chmod((tools + "/xdg-open").c_str(), 0755), 0);
    struct Case {
        int16_t step;
        unistring calculation;
        int32_t error;
    };
    // Letters of a phone number become the digits of their keys and the dashes go: CALL is 2255
    // and ME is 63, which makes tel:1800225563. A path or a javascript address is refused with 5,
    // as is an empty number, and characters that do not belong in a number give 3.
    const Case cases[] = {
        {kOpenURL, u"\"https://example.com/a?b=1&c=$(id)\"", 0},
        {kOpenURL, u"\"mailto:ada@example.com\"", 0},
        {kOpenURL, u"\"/etc/passwd\"", 5},
        {kOpenURL, u"\"javascript:alert(1)\"", 5},
        {kDialPhone, u"\"1-800-CALL-ME\"", 0},
        {kDialPhone, u"\"555;$(reboot)\"", 3},
        {kDialPhone, u"\"\"", 5},
    };
    for (const Case& c : cases) {
        Quarn::OVScript::Step step;
        step.step = Quarn::ScriptStep(c.step);
        step.step.SetFlags(Quarn::ScriptStep::kNoDialog);
        step.text = c.calculation;
        EXPECT_EQ(Run(step), c.error) << c.calculation.ToUTF8();
    }
    // Three lines for the three cases without an error, so the refused ones never reached the
    // handler. There is no wait here as in Heard: the handler must have finished when the step
    // returns.
    EXPECT_EQ(ReadFile(heard), "1|https://example.com/a?b=1&c=$(id)\n1|mailto:ada@example.com\n1|tel:1800225563\n");
}

// Without the no-dialog flag the user sees the address first and may change it or cancel.
TEST_F(ProgramStepsTest, OpenURLShowsTheAddressFirst) {
    const std::string heard = tools + "/addresses";
    {
        std::ofstream tool(tools + "/xdg-open");
        tool << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << heard << "'\n";
    }
    ASSERT_EQ(chmod((tools + "/xdg-open").c_str(), 0755), 0);
    Quarn::OVScript::Step step;
    step.step = Quarn::ScriptStep(kOpenURL);
    step.text = u"\"https://first.example\"";
    // The answer is queued before the step runs because the dialog takes it while Run is still
    // busy. Item 102 holds the address, and button 1 accepts the changed text.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(102, u"https://changed.example"));
    EXPECT_EQ(Run(step), 0);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_EQ(Run(step), 1);
    // The one line is the changed address. The original was never handed on, and the cancelled
    // second run, which left error 1, added nothing.
    EXPECT_EQ(ReadFile(heard), "https://changed.example\n");
}

} // namespace
