/*
 * Tests the registry API together with the text file that stores it. Values set through the Reg
 * functions end up in registry.txt in the store's folder, and a later SetFolder call makes the
 * next access read that file again, which the tests use to imitate a restart. Several tests write
 * the file by hand to see how damaged lines, foreign content or things that are no regular file
 * are handled. Others cover Win32 rules for buffer sizes, name case, access rights and deletion.
 * One test starts this same binary again to prove that values reach another process.
 */
#include "testing/TemporaryFolder.h"
#include "win/RegistryStore.h"
#include "win/WinRegistry.h"

#include <cstring>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

using Bytes = std::vector<BYTE>;

// Registry text is raw UTF-16 with the low byte first and a closing NUL. "Orvel" therefore takes 5
// * 2 + 2 = 12 bytes.
Bytes TextBytes(std::u16string_view text) {
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(BYTE(c & 0xFF));
        bytes.push_back(BYTE(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Low byte first, as a REG_DWORD is stored: 0xFFFFFFFE becomes FE FF FF FF.
Bytes DwordBytes(DWORD n) {
    return {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
}

// Gives an empty string when the file can't be opened, so comparisons with expected text fail
// instead of the read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test a registry of its own: a new fixture object, and with it a new temporary folder,
// is made for every test. Handles gathered in mOpen are closed at the end, also when an assertion
// leaves the test early.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { Win::RegistryStore::Get().SetFolder(mFolder.GetPath()); }
    void TearDown() override {
        for (HKEY key : mOpen)
            RegCloseKey(key);
    }

    // The handle goes into mOpen, and TearDown closes it; a test that uses this must not close it
    // as well.
    HKEY Create(const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        mOpen.push_back(key);
        return key;
    }
    // Returns the error code without checking it, so that tests can expect a failure. Only a
    // handle that was really opened is kept for closing.
    LONG Open(const char16_t* path, REGSAM access, HKEY& key) {
        const LONG r = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key);
        if (r == ERROR_SUCCESS) mOpen.push_back(key);
        return r;
    }
    static LONG Set(HKEY key, const char16_t* name, DWORD type, const Bytes& data) {
        return RegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size()));
    }
    // Asks twice: the first call passes no buffer and learns the size, the second fetches the
    // bytes. When the first call fails, data keeps its former content, so look at the result
    // before using it.
    static LONG Query(HKEY key, const char16_t* name, DWORD& type, Bytes& data) {
        DWORD size = 0;
        if (const LONG r = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size); r != ERROR_SUCCESS)
            return r;
        data.resize(size);
        return RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    }
    std::string StorePath() const { return mFolder.Append("registry.txt"); }

    Testing::TemporaryFolder mFolder;
    std::vector<HKEY> mOpen;
};

TEST_F(Registry, ValuesSurviveIntoAFreshProcess) {
    HKEY key = Create(u"Software\\Orvel\\Persist");
    // Letters outside ASCII, quotes and a line break all have to pass through the line-based text
    // file unharmed.
    ASSERT_EQ(Set(key, u"Text", REG_SZ, TextBytes(u"Grüße \"quoted\"\nline")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Number", REG_DWORD, DwordBytes(0xFFFFFFFE)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Blob", REG_BINARY, {0x00, 0x7F, 0xFF}), ERROR_SUCCESS);
    // A key with no values and no subkeys has to be stored too; the child process opens it.
    Create(u"Software\\Orvel\\Persist\\Empty");

    // The test binary runs again with only the child test, finding the store
    // through the environment as the program would.
    const std::string folderVariable = "OV_CONFIG_HOME=" + mFolder.GetPath();
    std::vector<char*> environment;
    // Copies the environment but drops any OV_CONFIG_HOME already there, so the child sees just
    // the one added below. 15 is the length of that name with its equals sign.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "OV_CONFIG_HOME=", 15) != 0) environment.push_back(*e);
    }
    // The vector holds bare pointers, so folderVariable has to live until the child has been
    // started.
    environment.push_back(const_cast<char*>(folderVariable.c_str()));
    environment.push_back(const_cast<char*>("OV_REGISTRY_CHILD=1"));
    // Both the environment and the argument list end with a null pointer; posix_spawn gets no
    // count.
    environment.push_back(nullptr);
    const char* arguments[] = {"/proc/self/exe", "--gtest_filter=RegistryChild.ReadsWhatTheParentWrote",
                               nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(arguments),
                          environment.data()),
              0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The child's own write reaches this process's loaded store as well.
    DWORD type = 0;
    Bytes data;
    // The exit status alone proves little, since a run in which the test was skipped also ends
    // with 0. This value exists only if the child got past all its fatal assertions.
    ASSERT_EQ(Query(key, u"ChildSaw", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, DwordBytes(1));
}

// Stands outside the Registry fixture on purpose: its SetUp would point the store at a new empty
// folder instead of the one named in the environment.
TEST(RegistryChild, ReadsWhatTheParentWrote) {
    if (!std::getenv("OV_REGISTRY_CHILD"))
        GTEST_SKIP() << "runs only as the child of ValuesSurviveIntoAFreshProcess";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvel\\Persist", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    struct Expected {
        const char16_t* name;
        DWORD type;
        Bytes data;
    };
    const Expected expected[] = {
        {u"Text", REG_SZ, TextBytes(u"Grüße \"quoted\"\nline")},
        {u"Number", REG_DWORD, DwordBytes(0xFFFFFFFE)},
        {u"Blob", REG_BINARY, {0x00, 0x7F, 0xFF}},
    };
    for (const Expected& e : expected) {
        DWORD type = 0;
        // 64 bytes are enough for each expected value; the longest, the text, takes 19 characters
        // and a NUL, 40 bytes. One call therefore fetches it without asking for the size first.
        Bytes data(64);
        DWORD size = DWORD(data.size());
        ASSERT_EQ(RegQueryValueExW(key, e.name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        data.resize(size);
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(data, e.data);
    }
    HKEY empty = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, u"Empty", 0, KEY_READ, &empty), ERROR_SUCCESS);
    RegCloseKey(empty);
    const Bytes one = DwordBytes(1);
    // Tells the parent that this test really ran. It is written last, after the checks.
    EXPECT_EQ(RegSetValueExW(key, u"ChildSaw", 0, REG_DWORD, one.data(), 4), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Registry, FailedWriteLeavesTheStoreWholeAndUndoesTheChange) {
    HKEY key = Create(u"Software\\Orvel");
    ASSERT_EQ(Set(key, u"Kept", REG_SZ, TextBytes(u"before")), ERROR_SUCCESS);
    // Kept to compare byte for byte after the failed write, and to choose a size limit just above
    // it.
    const std::string before = ReadFile(StorePath());

    // A file size limit below what the new store needs makes the write fail
    // part-way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that the store can handle.
    const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // 64 bytes more than the present store is far too little for the 2000 characters set below, so
    // the write can begin but not finish.
    limited.rlim_cur = before.size() + 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ::testing::internal::CaptureStderr();
    const LONG r = Set(key, u"Large", REG_SZ, TextBytes(std::u16string(2000, u'x')));
    const std::string message = ::testing::internal::GetCapturedStderr();
    // The limit and the signal belong to the whole process, so both are restored before any check
    // can fail or anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);

    EXPECT_EQ(r, ERROR_REGISTRY_IO_FAILED);
    EXPECT_NE(message.find("cannot write the registry store"), std::string::npos) << message;
    EXPECT_EQ(ReadFile(StorePath()), before);
    // A half-written temporary file must not stay behind: only the store and its lock may be in
    // the folder.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.GetPath()))
        EXPECT_TRUE(entry.path().filename() == "registry.txt" || entry.path().filename() == "registry.lock")
            << entry.path();
    DWORD type = 0;
    Bytes data;
    // The change has to vanish from memory too, or the process would see a value that the file
    // never got.
    EXPECT_EQ(Query(key, u"Large", type, data), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(Query(key, u"Kept", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, TextBytes(u"before"));
    // One failure must not block the store: the same name can be set as soon as there is room
    // again.
    EXPECT_EQ(Set(key, u"Large", REG_SZ, TextBytes(u"fits now")), ERROR_SUCCESS);
}

TEST_F(Registry, AFileThatIsNoStoreIsSetAsideAndTheRegistryStartsEmpty) {
    // Neither text begins with the "orvel-registry 1" line that a store carries, so neither counts
    // as a damaged store with lines worth keeping.
    const char* const texts[] = {"something else\n", "# only a comment\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Testing::TemporaryFolder folder;
        std::ofstream(folder.Append("registry.txt")) << text;
        // SetFolder reads nothing yet. The file is loaded at the first registry access, which is
        // why the capture below surrounds RegOpenKeyExW.
        Win::RegistryStore::Get().SetFolder(folder.GetPath());

        ::testing::internal::CaptureStderr();
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("set aside"), std::string::npos) << message;
        // The rejected file is kept with its content unchanged, under a new name.
        EXPECT_EQ(ReadFile(folder.Append("registry.txt.damaged")), text);

        // The program goes on: the next change makes a new store.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_NE(ReadFile(folder.Append("registry.txt")).find("key HKEY_CURRENT_USER \"Software\""),
                  std::string::npos);
    }
}

TEST_F(Registry, ALineThatCannotBeReadIsLeftOutAndEveryOtherValueKept) {
    struct Case {
        const char* what;
        const char* line;
        // A key line left out takes the value lines under it along.
        bool keyLine;
    };
    // Each line is wrong in one way. 4294967296 is one more than a DWORD can hold, "abc" is three
    // hex digits and so one and a half bytes, and "before" repeats "Before" from the line above it
    // in another case.
    const Case cases[] = {
        {"text without its end", "value \"Broken\" sz \"no end", false},
        {"unknown escape", "value \"Bad\\q\" dword 1", false},
        {"dword too large", "value \"Big\" dword 4294967296", false},
        {"odd bytes", "value \"Odd\" binary <abc>", false},
        {"neither a key nor a value", "something else", false},
        {"a name given twice", "value \"before\" dword 2", false},
        {"unknown root", "key HKEY_ELSEWHERE \"A\"", true},
        {"key name without its end", "key HKEY_CURRENT_USER \"Soft", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string("orvel-registry 1\n"
                                             "key HKEY_CURRENT_USER \"Software\" \"Orvel\"\n"
                                             "value \"Before\" dword 1\n") +
                                 c.line +
                                 "\n"
                                 "value \"After\" sz \"kept\"\n"
                                 "key HKEY_CURRENT_USER \"Other\"\n"
                                 "value \"Last\" dword 3\n";
        Testing::TemporaryFolder folder;
        std::ofstream(folder.Append("registry.txt")) << text;
        Win::RegistryStore::Get().SetFolder(folder.GetPath());

        ::testing::internal::CaptureStderr();
        HKEY orvel = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvel", 0, KEY_READ, &orvel), ERROR_SUCCESS);
        mOpen.push_back(orvel);
        const std::string message = ::testing::internal::GetCapturedStderr();
        // Said on the log, with the line (and the value lines a key line took
        // along); the store as it was is kept beside it.
        EXPECT_NE(message.find("line 4"), std::string::npos) << message;
        EXPECT_EQ(message.find("line 5") != std::string::npos, c.keyLine) << message;
        EXPECT_EQ(message.find("line 6"), std::string::npos) << message;
        EXPECT_EQ(ReadFile(folder.Append("registry.txt.damaged")), text);

        DWORD type = 0;
        Bytes data;
        ASSERT_EQ(Query(orvel, u"Before", type, data), ERROR_SUCCESS);
        EXPECT_EQ(data, DwordBytes(1));
        if (c.keyLine) {
            // Once its key line is dropped, "After" must not slip into the key before it, which
            // would put a value where nobody wrote it.
            EXPECT_EQ(Query(orvel, u"After", type, data), ERROR_FILE_NOT_FOUND);
        } else {
            ASSERT_EQ(Query(orvel, u"After", type, data), ERROR_SUCCESS);
            EXPECT_EQ(data, TextBytes(u"kept"));
        }
        HKEY other = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Other", 0, KEY_READ, &other), ERROR_SUCCESS);
        mOpen.push_back(other);
        ASSERT_EQ(Query(other, u"Last", type, data), ERROR_SUCCESS);
        EXPECT_EQ(data, DwordBytes(3));

        // The store was written again without the line: the next start reads it clean.
        EXPECT_EQ(ReadFile(folder.Append("registry.txt")).find(std::string(c.line) + "\n"),
                  std::string::npos);
        // Setting the same folder again drops what is loaded, so the next open reads the rewritten
        // file.
        Win::RegistryStore::Get().SetFolder(folder.GetPath());
        ::testing::internal::CaptureStderr();
        HKEY again = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Other", 0, KEY_READ, &again), ERROR_SUCCESS);
        mOpen.push_back(again);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        // A second set-aside copy would show that the repaired store was judged damaged again.
        EXPECT_FALSE(std::filesystem::exists(folder.Append("registry.txt.damaged-2")));
    }
}

TEST_F(Registry, AStoreThatIsNotAFileOfSaneSizeIsSetAsideAndTheRegistryStartsEmpty) {
    struct Case {
        const char* what;
        // Takes the path as an argument because each case gets its own folder, made inside the
        // loop.
        std::function<void(const std::string& path)> make;
    };
    // Reading any of these like a normal file would go wrong: a pipe with no writer blocks,
    // /dev/zero never ends and a folder has no content to read. The last one starts with a valid
    // header, so its size is the only reason to reject it.
    const Case cases[] = {
        {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link to a device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a file far too large",
         [](const std::string& path) {
             std::ofstream(path) << "orvel-registry 1\n";
             // Stretches the file to 1 GiB without writing that much data.
             std::filesystem::resize_file(path, uintmax_t(1) << 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::TemporaryFolder folder;
        c.make(folder.Append("registry.txt"));
        Win::RegistryStore::Get().SetFolder(folder.GetPath());

        ::testing::internal::CaptureStderr();
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("set aside"), std::string::npos) << message;
        // symlink_status looks at the link itself. The link has to be what was moved; following it
        // would only show that /dev/zero exists.
        EXPECT_TRUE(
            std::filesystem::exists(std::filesystem::symlink_status(folder.Append("registry.txt.damaged"))));

        // The program goes on: the next change makes a new store, a file.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // Again without following links: the new store must be a file in this folder and not
        // something written through a leftover link.
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::symlink_status(folder.Append("registry.txt"))));
    }
}

// Loads a key with very many values, then checks that the search for duplicate names still works.
TEST_F(Registry, ManyValuesUnderOneKeyReadBackAndTwinNamesAreStillRefused) {
    constexpr int kValues = 20000;
    std::string text = "orvel-registry 1\nkey HKEY_CURRENT_USER \"Many\"\n";
    for (int i = 0; i < kValues; ++i)
        text += "value \"v" + std::to_string(i) + "\" dword " + std::to_string(i) + "\n";
    // Written by hand, so that all 20000 values come in through a single load and not through
    // 20000 calls that each change the store.
    std::ofstream(StorePath()) << text;
    Win::RegistryStore::Get().SetFolder(mFolder.GetPath());

    HKEY key = nullptr;
    ASSERT_EQ(Open(u"Many", KEY_READ, key), ERROR_SUCCESS);
    DWORD type = 0;
    Bytes data;
    // Asked for with a capital V, so the lookup has to ignore case among this many names as well.
    ASSERT_EQ(Query(key, u"V19999", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, DwordBytes(19999));
    // In the order they were written, and no more.
    char16_t name[16];
    DWORD length = 16;
    // Indexes start at 0, so kValues - 1 is the last value and kValues is the first index past the
    // end.
    ASSERT_EQ(RegEnumValueW(key, kValues - 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"v19999");
    // The length is both input and output. The call before left the name's length in it, so it
    // must be set to the buffer size again.
    length = 16;
    EXPECT_EQ(RegEnumValueW(key, kValues, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    // Names differing only in case are one name: the second is left out.
    Testing::TemporaryFolder twins;
    std::ofstream(twins.Append("registry.txt"))
        << "orvel-registry 1\nkey HKEY_CURRENT_USER \"Many\"\nvalue \"Ab\" dword 1\nvalue \"aB\" dword 2\n";
    Win::RegistryStore::Get().SetFolder(twins.GetPath());
    ::testing::internal::CaptureStderr();
    HKEY other = nullptr;
    ASSERT_EQ(Open(u"Many", KEY_READ, other), ERROR_SUCCESS);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("named twice"), std::string::npos);
    ASSERT_EQ(Query(other, u"AB", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, DwordBytes(1));
}

TEST_F(Registry, StoreFileKeepsEveryValueExactly) {
    HKEY key = Create(u"Software\\Orvel");
    struct Case {
        const char16_t* name;
        DWORD type;
        Bytes data;
    };
    // Values that a text format could easily bend: quotes and backslashes in a name, control
    // characters, half of a surrogate pair, which is no valid UTF-16, an empty name, text with no
    // closing NUL, a dword of three bytes, no data at all and a type other than the three used
    // elsewhere. Type and bytes must come back as they were set.
    const Case cases[] = {
        {u"Language", REG_DWORD, DwordBytes(9)},
        {u"Quotes \"and\\ back", REG_SZ, TextBytes(u"tab\tcr\r\"q\" \\ é 😀")},
        {u"Lone surrogate", REG_SZ, TextBytes(std::u16string(1, char16_t(0xD800)))},
        {u"", REG_SZ, TextBytes(u"the default value")},
        {u"No terminator", REG_SZ, {'a', 0}},
        {u"Short dword", REG_DWORD, {1, 2, 3}},
        {u"Empty binary", REG_BINARY, {}},
        {u"Other type", 7, {'a', 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        ASSERT_EQ(Set(key, c.name, c.type, c.data), ERROR_SUCCESS);

    const std::string text = ReadFile(StorePath());
    EXPECT_NE(text.find("key HKEY_CURRENT_USER \"Software\" \"Orvel\"\nvalue \"Language\" dword 9\n"),
              std::string::npos)
        << text;

    Win::RegistryStore::Get().SetFolder(mFolder.GetPath()); // forget what is loaded
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::ToUTF8(c.name));
        DWORD type = 0;
        Bytes data;
        // The key was opened before the reload and still works, so a handle must not depend on
        // what was in memory at that time.
        ASSERT_EQ(Query(key, c.name, type, data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
}

// Walks through the sizes by which Win32 callers learn how much room they need. Data sizes count
// bytes, name lengths count characters.
TEST_F(Registry, BuffersFollowWin32SizeRules) {
    HKEY key = Create(u"Software\\Orvel\\Sizes");
    Create(u"Software\\Orvel\\Sizes\\Subkey");
    ASSERT_EQ(Set(key, u"Name", REG_SZ, TextBytes(u"Orvel")), ERROR_SUCCESS); // 12 bytes

    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 12u);

    Bytes small(4, 0xAA);
    size = DWORD(small.size());
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, small.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);
    // A buffer that is too small stays untouched and gets no partial data; only the needed size is
    // reported.
    EXPECT_EQ(small, Bytes(4, 0xAA)); // left as it was

    Bytes exact(12);
    size = 12;
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, exact.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(exact, TextBytes(u"Orvel"));
    // A data buffer with no size to go with it can't be filled within bounds, so the call is
    // refused.
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, exact.data(), nullptr), ERROR_INVALID_PARAMETER);

    // Names count characters: the needed length includes the NUL; on success
    // the length returned does not.
    WCHAR name[16];
    // "Subkey" has six characters and needs seven with the NUL. Four is too few, and the call
    // answers 7.
    DWORD length = 4;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(length, 7u);
    length = 7;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(std::u16string(name), u"Subkey");
    length = 16;
    EXPECT_EQ(RegEnumKeyExW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // Too short for "Name", which needs five. The name's length is reported even though data was
    // asked for in the same call.
    length = 2;
    size = 0;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, nullptr, &size), ERROR_MORE_DATA);
    EXPECT_EQ(length, 5u);
    // Now the name fits but two bytes can't hold the data, so the same error code comes with the
    // data size instead.
    length = 16;
    Bytes data(2);
    size = 2;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, data.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);
    length = 16;
    EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, &type, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    HKEY key = Create(u"Software\\Orvel\\Prefs");
    HKEY again = nullptr;
    DWORD disposition = 0;
    // The same path in other case and with a closing backslash must lead to the existing key,
    // which the disposition confirms.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\orvel\\PREFS\\", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &again, &disposition),
              ERROR_SUCCESS);
    mOpen.push_back(again);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));

    ASSERT_EQ(Set(key, u"Language", REG_DWORD, DwordBytes(9)), ERROR_SUCCESS);
    // Sets the same value through the second handle: the data becomes 7, while the name stays
    // "Language" and no second value appears.
    ASSERT_EQ(Set(again, u"LANGUAGE", REG_DWORD, DwordBytes(7)), ERROR_SUCCESS);
    WCHAR name[32];
    DWORD length = 32;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Language");
    length = 32;
    EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(Query(key, u"language", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, DwordBytes(7));

    HKEY software = nullptr;
    ASSERT_EQ(Open(u"software", KEY_READ, software), ERROR_SUCCESS);
    length = 32;
    ASSERT_EQ(RegEnumKeyExW(software, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // The parent keys made on the way to "Prefs" also keep the spelling of the first call, not the
    // later "orvel".
    EXPECT_EQ(std::u16string(name), u"Orvel");
}

TEST_F(Registry, HandlesAndDeletionFollowWin32Rules) {
    HKEY parent = Create(u"Software\\Orvel\\Parent");
    HKEY child = Create(u"Software\\Orvel\\Parent\\Child");
    HKEY missing = nullptr;
    EXPECT_EQ(Open(u"Software\\Orvel\\Missing", KEY_READ, missing), ERROR_FILE_NOT_FOUND);
    // A path must be relative to the key it starts from, so a leading backslash is an error of its
    // own and not a key that wasn't found.
    EXPECT_EQ(Open(u"\\Software", KEY_READ, missing), ERROR_BAD_PATHNAME);

    HKEY readOnly = nullptr;
    ASSERT_EQ(Open(u"Software\\Orvel\\Parent", KEY_READ, readOnly), ERROR_SUCCESS);
    // Rights belong to the handle: the same key was opened with full access through parent, yet
    // this handle may not write.
    EXPECT_EQ(Set(readOnly, u"X", REG_DWORD, DwordBytes(1)), ERROR_ACCESS_DENIED);
    // Confirms that the refused write left no value behind.
    EXPECT_EQ(RegDeleteValueW(parent, u"X"), ERROR_FILE_NOT_FOUND);

    HKEY orvel = Create(u"Software\\Orvel");
    EXPECT_EQ(RegDeleteKeyW(orvel, u"Parent"), ERROR_ACCESS_DENIED); // it has a subkey
    // A subkey can be deleted by a path of several names, in any case. Only the last key goes, so
    // the second attempt finds the parent but no child.
    EXPECT_EQ(RegDeleteKeyW(orvel, u"parent\\child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(orvel, u"Parent\\Child"), ERROR_FILE_NOT_FOUND);
    DWORD type = 0;
    Bytes data;
    // The handle is still open although its key is gone; using it gives an error of its own,
    // different from a value that is missing.
    EXPECT_EQ(Query(child, u"X", type, data), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED); // a root stays

    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(uintptr_t(0x42))), ERROR_INVALID_HANDLE);
    // The predefined roots are not opened by the caller, and closing one succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(Registry, ValuesAfterADeletedOneAreStillFoundByName) {
    HKEY key = Create(u"Software\\Orvel\\Order");
    for (const char16_t* name : {u"First", u"Second", u"Third", u"Fourth"})
        ASSERT_EQ(Set(key, name, REG_SZ, TextBytes(name)), ERROR_SUCCESS);
    // Removing a value from the middle moves those after it up by one. A lookup from name to
    // position has to follow, or "Third" would read the data of "Fourth".
    ASSERT_EQ(RegDeleteValueW(key, u"second"), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Second", REG_SZ, TextBytes(u"again")), ERROR_SUCCESS);
    // Each name still reads its own value, also from the store file read afresh.
    for (const bool reread : {false, true}) {
        // The second round reads the file again, so both the order and the names are checked in
        // the stored form as well.
        if (reread) Win::RegistryStore::Get().SetFolder(mFolder.GetPath());
        for (const auto& [name, value] : std::vector<std::pair<const char16_t*, const char16_t*>>{
                 {u"FIRST", u"First"}, {u"third", u"Third"}, {u"Fourth", u"Fourth"}, {u"second", u"again"}}) {
            DWORD type = 0;
            Bytes data;
            ASSERT_EQ(Query(key, name, type, data), ERROR_SUCCESS);
            EXPECT_EQ(data, TextBytes(value));
        }
        // The re-added value comes last, in the order values were made.
        WCHAR name[32];
        DWORD length = 32;
        // The order is now First, Third, Fourth, Second, so index 1 holds "Third" and index 3 the
        // value that was added again.
        ASSERT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name), u"Third");
        length = 32;
        ASSERT_EQ(RegEnumValueW(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name), u"Second");
    }
    EXPECT_EQ(RegDeleteValueW(key, u"Fourth"), ERROR_SUCCESS);
    // The second delete uses another case and must still fail, which shows that the first one
    // removed the name altogether.
    EXPECT_EQ(RegDeleteValueW(key, u"fourth"), ERROR_FILE_NOT_FOUND);
}

} // namespace
