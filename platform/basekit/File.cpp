/*
 * Works on local files through C stdio, and answers questions about paths through stat() and
 * access(). Open() takes a stdio stream whose single position Read(), Write() and Seek() share
 * until Close() or the next Open(); without an open file these three report kFileIOError.
 * MakeDupFileName() tries one name after another against Exists() and creates nothing.
 * CopyIfNewer() drives two File objects and puts the finished copy in place with a rename.
 */
#include "basekit/File.h"

#include "basekit/Unicode.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn {

namespace {
bool sUIAllowedOnResolve = false;
} // namespace

Error File::Open(const UniversalPath& path, Mode mode) {
    Close();
    if (!path.IsLocal()) return Error(kFileNotFound);
    // Indexed by Mode, so the order must follow that enum. "wb" creates the file or empties an
    // existing one; "r+b" needs the file to exist.
    static constexpr const char* kModes[] = {"rb", "wb", "r+b"};
    mFile = std::fopen(path.GetPlatformFormat().c_str(), kModes[mode]);
    if (!mFile) return Error(errno == ENOENT ? kFileNotFound : kFileIOError);
    mPath = path;
    return Error();
}

void File::Close() {
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
}

// Reaching the end is no error: the caller sees it in a count below n. Without an open file *read
// is left as it was.
Error File::Read(void* buffer, size_t n, size_t* read) {
    if (!mFile) return Error(kFileIOError);
    const size_t got = std::fread(buffer, 1, n, mFile);
    if (read) *read = got;
    return std::ferror(mFile) ? Error(kFileIOError) : Error();
}

Error File::Write(const void* data, size_t n) {
    if (!mFile || std::fwrite(data, 1, n, mFile) != n) return Error(kFileIOError);
    return Error();
}

Error File::Seek(int64_t position) {
    if (!mFile || fseeko(mFile, position, SEEK_SET) != 0) return Error(kFileIOError);
    return Error();
}

int64_t File::GetPosition() const {
    return mFile ? ftello(mFile) : -1;
}

// Asks the descriptor rather than seeking to the end, so the stream's position does not move.
int64_t File::GetSize() const {
    struct stat st {};
    if (!mFile || fstat(fileno(mFile), &st) != 0) return -1;
    return st.st_size;
}

namespace {

constexpr size_t kMaxNameBytes = 255;

/// The base name without a trailing suffix and its number ("Sales Copy 3" and
/// "Sales Copy" give "Sales"), so that a copy of a copy gets no second suffix.
unistring StripDupSuffix(const unistring& base, const unistring& suffix) {
    if (suffix.empty()) return base;
    size_t end = base.size();
    // For "Sales Copy 3" and the suffix " Copy", digits stops before the 3 and end moves to just
    // after "Copy", so the first compare finds the suffix and leaves "Sales".
    size_t digits = end;
    while (digits > 0 && base[digits - 1] >= u'0' && base[digits - 1] <= u'9') --digits;
    if (digits < end && digits > 0 && base[digits - 1] == u' ') end = digits - 1;
    if (end >= suffix.size() && base.compare(end - suffix.size(), suffix.size(), suffix) == 0)
        return base.substr(0, end - suffix.size());
    // Serves a suffix that itself ends in a space and a number: with " v 2", the name "Sales v 2"
    // was shortened to "Sales v" above and matches only as a whole.
    if (end >= suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
        return base.substr(0, base.size() - suffix.size());
    return base;
}

} // namespace

bool MakeDupFileName(UniversalPath& path, const unistring& suffix) {
    if (!path.IsLocal() || path.GetName().empty()) return false;
    const unistring extension = path.GetExtension();
    const unistring dottedExtension = extension.empty() ? unistring() : unistring(u"." + extension);
    const unistring base = StripDupSuffix(path.GetBaseName(), suffix);
    // The bare suffix first, then numbers from 2; with no suffix at all the
    // numbers start at once, so that the copy never takes the original's name.
    for (uint32_t number = suffix.empty() ? 2 : 1; number < 100000; ++number) {
        const unistring tail =
            suffix + (number == 1 ? unistring() : unistring(u" " + unistring::FromNumber(number))) + dottedExtension;
        const size_t tailBytes = tail.ToUTF8().size();
        if (tailBytes >= kMaxNameBytes) return false;
        // Cut afresh from the full base each round, since the tail grows: the 11 bytes of "
        // Copy.ovp12" leave 244 for the base, the 13 of " Copy 2.ovp12" leave 242.
        unistring kept = base;
        while (!kept.empty() && kept.ToUTF8().size() + tailBytes > kMaxNameBytes)
            kept = Unicode::CutToLength(kept, kept.size() - 1);
        UniversalPath candidate = path;
        candidate.SetName(kept + tail);
        if (!File::Exists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

bool File::IsReadableFile(const UniversalPath& path) {
    struct stat st {};
    const std::string name = path.GetPlatformFormat();
    return path.IsLocal() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(name.c_str(), R_OK) == 0;
}

bool File::CanWriteFile(const UniversalPath& path) {
    if (!path.IsLocal()) return false;
    struct stat st {};
    const std::string name = path.GetPlatformFormat();
    // An existing file answers for itself. The folder's rights count only for a file still to be
    // created, and a bare name without a parent means the current folder.
    if (::stat(name.c_str(), &st) == 0) return !S_ISDIR(st.st_mode) && ::access(name.c_str(), W_OK) == 0;
    std::string folder = path.GetParent().GetPlatformFormat();
    if (folder.empty()) folder = ".";
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool File::Exists(const UniversalPath& path) {
    struct stat st {};
    return path.IsLocal() && ::stat(path.GetPlatformFormat().c_str(), &st) == 0;
}

void File::SetUIAllowedOnResolve(bool allowed) {
    sUIAllowedOnResolve = allowed;
}

bool File::IsUIAllowedOnResolve() {
    return sUIAllowedOnResolve;
}

Error File::CopyIfNewer(const UniversalPath& source, const UniversalPath& target) {
    struct stat from {};
    if (!source.IsLocal() || ::stat(source.GetPlatformFormat().c_str(), &from) != 0)
        return Error(kFileNotFound);
    struct stat to {};
    // The copy carries the time it was written, not the source's, so the next call finds it no
    // older and stops here.
    if (target.IsLocal() && ::stat(target.GetPlatformFormat().c_str(), &to) == 0 &&
        to.st_mtime >= from.st_mtime)
        return Error();
    File in;
    if (Error e = in.Open(source, kRead); e.IsError()) return e;
    // Lies beside the target because rename() cannot cross file systems. Opening it with kWrite
    // also empties a partial file left by an interrupted run.
    const std::string partial = target.GetPlatformFormat() + ".partial";
    File out;
    if (Error e = out.Open(UniversalPath::FromPlatform(partial), kWrite); e.IsError()) return e;
    char buffer[65536];
    for (;;) {
        size_t got = 0;
        // After a failed read or write the partial file is removed and the target keeps its old
        // contents.
        if (Error e = in.Read(buffer, sizeof buffer, &got); e.IsError()) {
            out.Close();
            std::remove(partial.c_str());
            return e;
        }
        if (got == 0) break;
        if (Error e = out.Write(buffer, got); e.IsError()) {
            out.Close();
            std::remove(partial.c_str());
            return e;
        }
    }
    out.Close();
    if (std::rename(partial.c_str(), target.GetPlatformFormat().c_str()) != 0) {
        std::remove(partial.c_str());
        return Error(kFileIOError);
    }
    return Error();
}

} // namespace Quarn
