#pragma once

// What the benchmarks on real files share: a copy of the bundled sample filled
// with any number of contacts, the program running on the sample, drawing a
// window, and the process's memory.

#include "app/COVProApp.h"
#include "dbcore/KTKey.h"
#include "testing/TemporaryFolder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OVDocWindow;
namespace Quarn {
class OVWindowModel;
}

namespace Bench {

/// The built sample with its contacts replaced by `count` made-up ones, written
/// straight into the file's table in one transaction. Every contact has a
/// first and a last name (in no particular order), a company, an e-mail
/// address, a phone number, a city, a category, a number of orders and a date.
/// Empty when the sample could not be read or the file not written.
std::string MakeContactsFile(const std::string& folder, uint64_t count, std::string& error);

/// Where the contacts lie: the key-tree bytes of the Contacts table's records
/// node, the table occurrence and the fields the list layout shows.
struct ContactsLayout {
    std::string recordsPath;
    Quarn::KTSerialKey<9> occurrence;
    std::vector<Quarn::KTSerialKey<9>> listFields;
};
bool ReadContactsLayout(const std::string& path, ContactsLayout& layout);

/// The program started on the bundled sample, as the benchmarks run it: a
/// registry of its own, the built language folders, no message loop.
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool IsRunning() const { return mStarted; }
    /// Opens a database file as File > Open does; its window, or none.
    OVDocWindow* Open(const std::string& path);
    /// Opens the file and shows the layout of that name in its window; the
    /// window, or none when either could not be done.
    OVDocWindow* OpenOnLayout(const std::string& path, const char16_t* layout);
    /// Closes the window and with it its file.
    void Close(OVDocWindow& window);

private:
    Testing::TemporaryFolder mConfig;
    Testing::TemporaryFolder mProgram;
    std::unique_ptr<COVProApp> mApp;
    bool mStarted{false};
};

/// How most benchmarks start: a file of `count` contacts in a folder of its
/// own, the program running and the file open in a window, on the layout of
/// that name when one is given. When any of that fails the window is none and
/// why has been printed under the benchmark's name.
class OpenedContacts {
public:
    OpenedContacts(const char* bench, uint64_t count, const char16_t* layout = nullptr);
    OpenedContacts(const OpenedContacts&) = delete;
    OpenedContacts& operator=(const OpenedContacts&) = delete;

    OVDocWindow* GetWindow() const { return mWindow; }
    Program& GetProgram() { return mProgram; }
    Testing::TemporaryFolder& GetFolder() { return mFolder; }
    const std::string& GetPath() const { return mPath; }

private:
    // The folder outlives the program that has its file open.
    Testing::TemporaryFolder mFolder;
    std::string mPath;
    Program mProgram;
    OVDocWindow* mWindow{nullptr};
};

/// Shows the window's layout of that name; false when there is none or it
/// could not be shown.
bool GotoLayoutNamed(OVDocWindow& window, const char16_t* layout);

/// Draws what the window shows, as the program's render ticks would: passes
/// until nothing more is asked for. The number of pixels of the picture.
uint64_t DrawWindow(OVDocWindow& window);
/// Draws only what the window asked to have drawn since it was last drawn,
/// as one render tick would. The number of pixels of the picture.
uint64_t DrawScheduled(OVDocWindow& window);

/// The process's resident memory now, and the most it held since the last
/// ResetPeakMemory, in bytes.
uint64_t ResidentMemory();
uint64_t PeakMemory();
void ResetPeakMemory();

} // namespace Bench
