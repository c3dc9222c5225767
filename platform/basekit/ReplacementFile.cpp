/*
 * Writes a file under a temporary name and moves it over the target in one rename. Begin creates
 * the temporary, the caller writes through the descriptor or under the released name, and Commit
 * or Abandon ends the round. The descriptor and the temporary name hold the state: an empty name
 * means there is nothing to commit or remove.
 */
#include "basekit/ReplacementFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ReplacementFile::~ReplacementFile() {
    Abandon();
}

int ReplacementFile::Begin(const std::string& target) {
    // Drops an unfinished earlier round, so one object can be used again.
    Abandon();
    mTarget = target;
    // Hidden, and named after the target so that a user who sees it knows whose it is.
    std::string name = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    // mkstemp replaces the X characters in place, so afterwards `name` holds the real name.
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) return errno;
    mDescriptor = descriptor;
    mTemporary = name;
    return 0;
}

std::string ReplacementFile::GetOpenFileName() const {
    return mDescriptor < 0 ? std::string() : "/proc/self/fd/" + std::to_string(mDescriptor);
}

mode_t ReplacementFile::TargetMode() const {
    struct stat existing {};
    if (::stat(mTarget.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 this gives 0644.
    return 0666 & ~mask;
}

const std::string& ReplacementFile::ReleaseForExclusiveWriter() {
    if (mDescriptor >= 0) {
        ::close(mDescriptor);
        mDescriptor = -1;
        ::unlink(mTemporary.c_str());
    }
    // The name stays set while the descriptor is -1, which is how Commit knows to open the
    // writer's file itself.
    return mTemporary;
}

int ReplacementFile::Commit(mode_t mode) {
    if (mTemporary.empty()) return EBADF;
    // What a writer made under the released name is taken only as a file of its own.
    if (mDescriptor < 0) mDescriptor = ::open(mTemporary.c_str(), O_RDONLY | O_NOFOLLOW);
    if (mDescriptor < 0) {
        const int failure = errno;
        Abandon();
        return failure;
    }
    int failure = 0;
    // Synced before the rename, so that the target's name does not come to stand for data still
    // unwritten.
    if (::fchmod(mDescriptor, mode) != 0 || ::fsync(mDescriptor) != 0) failure = errno;
    if (::close(mDescriptor) != 0 && failure == 0) failure = errno;
    mDescriptor = -1;
    if (failure == 0 && std::rename(mTemporary.c_str(), mTarget.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(mTemporary.c_str());
        mTemporary.clear();
        return failure;
    }
    // The temporary name is gone now; clearing it keeps the destructor from unlinking it.
    mTemporary.clear();
    // The new name is durable only once the folder is.
    if (const int folder = ::open(FolderOf(mTarget).c_str(), O_RDONLY | O_DIRECTORY); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

void ReplacementFile::Abandon() {
    if (mDescriptor >= 0) ::close(mDescriptor);
    mDescriptor = -1;
    if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
    mTemporary.clear();
}

} // namespace Quarn
