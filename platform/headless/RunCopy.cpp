/*
 * Gives a run its own database copy and guards it with an exclusive file lock. Both ways in, a
 * fresh copy or a kept one, check their input file first and then take the lock before going
 * further. The lock sits in one process-wide record, so a process holds at most one at a time, and
 * moving to another copy gives up the earlier lock.
 */
#include "headless/RunCopy.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace Testing {

namespace {

namespace fs = std::filesystem;

struct HeldLock {
    std::string path;
    int descriptor{-1};
};

HeldLock& Held() {
    static HeldLock held;
    return held;
}

// The journal files that the key tree's store keeps beside a database file.
constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

bool Lock(const std::string& copy, std::string& error) {
    const std::string path = copy + ".lock";
    HeldLock& held = Held();
    // Asking again for the same copy must not open the lock file anew: flock ties the lock to the
    // open file, so a second descriptor would be refused because of the process's own first one.
    if (held.descriptor >= 0 && held.path == path) return true;
    RunCopy::Release();
    std::error_code failed;
    fs::create_directories(fs::path(copy).parent_path(), failed);
    if (failed) {
        error = fs::path(copy).parent_path().string() + " cannot be made: " + failed.message();
        return false;
    }
    // Close-on-exec keeps child programs from inheriting the descriptor, which would hold the lock
    // past this run.
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error = path + " cannot be opened";
        return false;
    }
    int locked = 0;
    while ((locked = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        close(descriptor);
        error = "another run is using " + copy;
        return false;
    }
    held = {path, descriptor};
    return true;
}

} // namespace

bool RunCopy::MakeFresh(const std::string& source, const std::string& copy, std::string& error) {
    std::error_code failed;
    if (!fs::is_regular_file(source, failed)) {
        error = source + " is missing";
        return false;
    }
    if (!Lock(copy, error)) return false;
    // Written beside the copy first: a copy that fails halfway leaves no file
    // that looks whole.
    const std::string next = copy + ".new";
    if (!fs::copy_file(source, next, fs::copy_options::overwrite_existing, failed)) {
        fs::remove(next, failed);
        error = source + " cannot be copied to " + next;
        return false;
    }
    for (const char* suffix : kJournalSuffixes) {
        // A missing journal is no failure: remove then returns false with no error code, so the
        // code is tested instead of the result.
        if (fs::remove(copy + suffix, failed); failed) {
            fs::remove(next, failed);
            error = copy + suffix + " cannot be removed: " + failed.message();
            return false;
        }
    }
    fs::rename(next, copy, failed);
    if (failed) {
        error = next + " cannot be renamed to " + copy + ": " + failed.message();
        fs::remove(next, failed);
        return false;
    }
    return true;
}

bool RunCopy::UseKept(const std::string& copy, std::string& error) {
    std::error_code failed;
    if (!fs::is_regular_file(copy, failed)) {
        error = "no earlier run left " + copy;
        return false;
    }
    return Lock(copy, error);
}

void RunCopy::Release() {
    HeldLock& held = Held();
    if (held.descriptor >= 0) close(held.descriptor); // lets go of the lock
    held = {};
}

} // namespace Testing
