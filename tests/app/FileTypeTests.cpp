// The database file type made known to the desktop: a shared-mime-info type and
// a desktop entry under $XDG_DATA_HOME, written once and never over an
// existing association.
#include "AppFixture.h"

#include "app/CommandLinePaths.h"
#include "app/FileAssociation.h"
#include "win/WinHost.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileTypeTest : public AppFixture {
protected:
    // The base fixture is set up first, and the variable is set before a test can start the
    // program or call the registrar, so that what they register lands in this test's folder and
    // not in the data of the user running the tests.
    void SetUp() override {
        AppFixture::SetUp();
        if (const char* data = std::getenv("XDG_DATA_HOME")) mSavedData = data;
        mData = fs::path(mFiles.GetPath()) / "data";
        setenv("XDG_DATA_HOME", mData.c_str(), 1);
    }
    void TearDown() override {
        AppFixture::TearDown();
        // An empty saved value stands for a variable that was not set. One that was set but empty
        // is unset here too, which the desktop's base directory rules treat alike.
        if (mSavedData.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", mSavedData.c_str(), 1);
    }
    // An empty result is how the tests recognise that no file was written.
    std::string Package() const { return FileBytes((mData / "mime/packages/orvel-database.xml").string()); }
    std::string Entry() const { return FileBytes((mData / "applications/orvel.desktop").string()); }
    static bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    fs::path mData;
    std::string mSavedData;
};

TEST_F(FileTypeTest, TheFirstStartRegistersTheFileTypeAndTheAddressScheme) {
    PlaceSolution();
    StartProgram();
    const std::string package = Package();
    EXPECT_TRUE(Holds(package, "<mime-type type=\"application/x-orvel-database\">"));
    EXPECT_TRUE(Holds(package, "<glob pattern=\"*.ovp12\"/>"));
    EXPECT_TRUE(Holds(package, "<comment>Orvel Database</comment>"));
    const std::string entry = Entry();
    // The line is matched with its newline, so nothing may follow %U. That field code has the
    // desktop hand over addresses, which is why file addresses on the command line are tested
    // below.
    EXPECT_TRUE(Holds(entry, "Exec=\"" + ProgramPath() + "\" %U\n"));
    EXPECT_TRUE(Holds(entry, "MimeType=application/x-orvel-database;x-scheme-handler/ovp;\n"));
}

TEST_F(FileTypeTest, AnExistingAssociationIsLeftAsItIs) {
    fs::create_directories(mData / "applications");
    std::ofstream(mData / "applications/orvel.desktop") << "[Desktop Entry]\nExec=someone-else\n";
    PlaceSolution();
    StartProgram();
    EXPECT_EQ(Entry(), "[Desktop Entry]\nExec=someone-else\n");
    // The desktop entry that was there stops the whole registration: the type's package is not
    // written either.
    EXPECT_TRUE(Package().empty());
}

TEST_F(FileTypeTest, RegisterOnlyRegistersAndEndsWithSuccess) {
    EXPECT_EQ(RunProgram({"--register"}), 0);
    EXPECT_TRUE(Holds(Package(), "*.ovp12"));
    EXPECT_TRUE(Holds(Entry(), "%U"));
    // The run ends without ever having left a main window behind.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(FileTypeTest, TheProgramsPathIsQuotedAsTheExecLineNeedsIt) {
    struct Case {
        const char16_t* program;
        const char* exec; // the line as the file holds it; empty: nothing written
    };
    // Two escapes apply in turn, the Exec line's quoting and then the entry file's own string
    // escape. A $ becomes \$ and then \\$ in the file, one backslash becomes two and then four,
    // and % is only doubled. A line break cannot be written, so that path is refused.
    const Case cases[] = {
        {u"/opt/my apps/orvel", "Exec=\"/opt/my apps/orvel\" %U\n"},
        {u"/opt/$HOME/100%/a\"b`c/orvel", "Exec=\"/opt/\\\\$HOME/100%%/a\\\\\"b\\\\`c/orvel\" %U\n"},
        {u"/opt/back\\slash/orvel", "Exec=\"/opt/back\\\\\\\\slash/orvel\" %U\n"},
        {u"/opt/new\nline/orvel", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.program).ToUTF8());
        // An entry left by the previous case would count as an existing association and stop the
        // next registration.
        fs::remove_all(mData);
        Win::SetModuleFileName(c.program);
        EXPECT_EQ(FileAssociationRegistrar::Register(u".ovp12"), *c.exec != '\0');
        if (*c.exec) EXPECT_TRUE(Holds(Entry(), c.exec)) << Entry();
        else EXPECT_TRUE(Entry().empty());
    }
}

TEST(FileAddresses, AFileAddressOnTheCommandLineIsThePathItNames) {
    struct Case {
        const char16_t* commandLine;
        std::vector<Quarn::unistring> paths;
    };
    // The scheme's case does not matter and localhost counts as this computer, so both drop out of
    // the path. Another host, or an escape that is not hexadecimal such as %zz, yields no path at
    // all instead of a half-decoded one.
    const Case cases[] = {
        {u"file:///tmp/a%20b.ovp12", {u"/tmp/a b.ovp12"}},
        {u"FILE://localhost/tmp/x.ovp12 /tmp/y.ovp12", {u"/tmp/x.ovp12", u"/tmp/y.ovp12"}},
        {u"file://server/share/x.ovp12", {}},
        {u"file:///tmp/broken%zz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.commandLine).ToUTF8());
        std::vector<Quarn::unistring> paths;
        for (const CommandLinePath& p : ExtractCommandLinePaths(c.commandLine))
            paths.push_back(p.FullPath());
        EXPECT_EQ(paths, c.paths);
    }
}

} // namespace
