/*
 * Checks how a command line is split into file paths, and how a product address on it is told from
 * a file. A table of command lines is run through both the extractor and the counter, so the two
 * have to agree. Further tests send paths through the platform's own quoting and back, fetch
 * single paths by number and try address prefixes. Expected relative paths are built from the
 * working folder, which therefore has to stay the same while the table runs.
 */
#include "app/CommandLinePaths.h"
#include "win/WinHost.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// An invalid path keeps its place in the list as a marker, so a case can tell a rejected path from
// one that was never found.
std::vector<std::u16string> Paths(const char16_t* commandLine) {
    std::vector<std::u16string> out;
    for (const CommandLinePath& p : ExtractCommandLinePaths(commandLine))
        out.push_back(p.valid ? std::u16string(p.FullPath()) : u"<invalid>");
    return out;
}

} // namespace

TEST(CommandLinePaths, ReadsThePathsOfACommandLine) {
    struct Case {
        const char* what;
        const char16_t* commandLine;
        std::vector<std::u16string> paths;
        // Expected only for /p or /P standing as an argument of its own; other switches such as
        // /Embedding leave it false.
        bool hasSwitch;
    };
    const std::u16string here = Quarn::unistring::FromUTF8(std::filesystem::current_path().string());
    const std::u16string parent =
        Quarn::unistring::FromUTF8(std::filesystem::current_path().parent_path().string());
    // These two bracket the length limit: 3 + 256 = 259 characters are accepted, 260 are not. The
    // table keeps bare pointers into both strings, so they must outlive the loop.
    const std::u16string longPath = u"/d/" + std::u16string(256, u'x');
    const std::u16string tooLong = u"/d/" + std::u16string(257, u'x');
    const Case cases[] = {
        {"nothing", u"", {}, false},
        {"one path", u"/home/ann/a.ovp12", {u"/home/ann/a.ovp12"}, false},
        {"two unquoted paths, no trailing blank",
         u"/a/b.ovp12 /c/d.ovp12",
         {u"/a/b.ovp12", u"/c/d.ovp12"},
         false},
        {"a quoted path loses its quotes", u"\"/a/my file.ovp12\"", {u"/a/my file.ovp12"}, false},
        {"two quoted paths both count",
         u"\"/a/one two.ovp12\" \"/b/three four.ovp12\"",
         {u"/a/one two.ovp12", u"/b/three four.ovp12"},
         false},
        {"blanks outside quotes separate arguments",
         u"/home/ann/My Files/a.ovp12 /tmp/b.ovp12",
         {u"/home/ann/My", here + u"/Files/a.ovp12", u"/tmp/b.ovp12"},
         false},
        {"a path followed by another argument",
         u"/a/b.ovp12 extra",
         {u"/a/b.ovp12", here + u"/extra"},
         false},
        {"a path holding a double quote", u"\"/a/say \\\"hi\\\".ovp12\"", {u"/a/say \"hi\".ovp12"}, false},
        {"backslashes not before a quote stay", u"/a/back\\slash.ovp12", {u"/a/back\\slash.ovp12"}, false},
        {"a trailing separator names a folder", u"/a/b.ovp12 /srv/share/", {u"/a/b.ovp12"}, false},
        {"paths after the /p switch only", u"/a/ignored.ovp12 /p /b/used.ovp12", {u"/b/used.ovp12"}, true},
        {"/P works too", u"/P /b/used.ovp12", {u"/b/used.ovp12"}, true},
        {"/p inside a path is no switch", u"/home/pat/x.ovp12", {u"/home/pat/x.ovp12"}, false},
        {"the program's switches are not paths", u"/Embedding -x /a/b.ovp12", {u"/a/b.ovp12"}, false},
        {"a short absolute path is no switch", u"/tmp", {u"/tmp"}, false},
        {"relative paths are read from the working folder",
         u"readme ../up.ovp12 ./here.ovp12",
         {here + u"/readme", parent + u"/up.ovp12", here + u"/here.ovp12"},
         false},
        {"the longest path", longPath.c_str(), {longPath}, false},
        {"an over-long path is invalid", tooLong.c_str(), {u"<invalid>"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Paths(c.commandLine), c.paths) << c.what;
        bool hasSwitch = false;
        // No list has -1 entries, so a count that is never written fails. Invalid paths count as
        // well: the over-long case expects 1.
        int count = -1;
        CountCommandLinePaths(c.commandLine, hasSwitch, count);
        EXPECT_EQ(count, static_cast<int>(c.paths.size())) << c.what;
        EXPECT_EQ(hasSwitch, c.hasSwitch) << c.what;
    }
}

// The paths hold what quoting has to get right: blanks, quotes, a backslash before a quote and one
// at the very end, where it would otherwise escape a closing quote.
TEST(CommandLinePaths, ArgumentsReadBackAsThePlatformEntryWroteThem) {
    const std::vector<std::string> paths = {"/a/plain.ovp12", "/a/with blanks.ovp12", "/a/say \"hi\".ovp12",
                                            "/a/back\\slash \\\"q.ovp12", "/a/ends in\\"};
    std::vector<const char*> argv{"orvel"};
    for (const std::string& p : paths)
        argv.push_back(p.c_str());
    Win::SetCommandLineFromArgs(static_cast<int>(argv.size()), argv.data());
    const std::u16string line = GetCommandLineW();
    // Cutting at the first blank drops the program name, which works because "orvel" has no blank
    // in it.
    const std::u16string afterProgram = line.substr(line.find(u' ') + 1);

    std::vector<std::u16string> expected;
    for (const std::string& p : paths)
        expected.push_back(Quarn::unistring::FromUTF8(p));
    EXPECT_EQ(Paths(afterProgram.c_str()), expected);
}

// Numbers start at 1, so 2 gives the second path. The folder keeps its trailing separator, and
// folder and name joined give the path again. The same record is used for number 3, past the end,
// to show that nothing of the earlier result remains.
TEST(CommandLinePaths, ExtractsByNumberAndSplitsFolderAndName) {
    CommandLinePath record;
    ExtractCommandLinePath(2, record, u"/a/one.ovp12 /b/c/two.ovp12");
    EXPECT_TRUE(record.valid);
    EXPECT_EQ(record.folder, u"/b/c/");
    EXPECT_EQ(record.name, u"two.ovp12");
    ExtractCommandLinePath(3, record, u"/a/one.ovp12 /b/c/two.ovp12");
    EXPECT_FALSE(record.valid);
    EXPECT_TRUE(record.FullPath().empty());
}

// The scheme matches in upper, lower or mixed case, but needs both slashes: "OVP:/x" is no
// address.
TEST(CommandLinePaths, ProductAddressesOpenNoFileAtStartUp) {
    for (const char16_t* line : {u"OVP://host/Contacts", u"ovp://$/Contacts?script=Go", u"Ovp://~/x"})
        EXPECT_TRUE(IsProductAddressCommandLine(line));
    for (const char16_t* line : {u"/a/b.ovp12", u"OVP:/x", u""})
        EXPECT_FALSE(IsProductAddressCommandLine(line));
}
