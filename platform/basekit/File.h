#pragma once

#include "basekit/Error.h"
#include "basekit/UniversalPath.h"

#include <cstdint>
#include <cstdio>

namespace Quarn {

/// An open file of this machine.
class File {
public:
    enum Mode { kRead, kWrite, kReadWrite };
    /// Basekit's file errors, as the engine reports them.
    enum : int32_t { kFileNotFound = -43, kFileIOError = -36, kFileBusy = -47 };

    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    Error Open(const UniversalPath& path, Mode mode);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }
    const UniversalPath& GetPath() const { return mPath; }

    /// Reads up to n bytes; the count read goes to *read.
    Error Read(void* buffer, size_t n, size_t* read);
    Error Write(const void* data, size_t n);
    Error Seek(int64_t position);
    int64_t GetPosition() const;
    int64_t GetSize() const;

    static bool Exists(const UniversalPath& path);
    /// A file (not a folder) this process may read.
    static bool IsReadableFile(const UniversalPath& path);
    /// Whether a file may be written at the path: an existing file this process
    /// may write, or a new one in a folder it may write in.
    static bool CanWriteFile(const UniversalPath& path);
    /// Copies the file over the target when the target is missing or older; the
    /// copy is written beside the target and renamed into place.
    static Error CopyIfNewer(const UniversalPath& source, const UniversalPath& target);

    /// Whether resolving a link to a file may ask the user, for instance to find
    /// a target that moved. The program allows it once at start-up; this
    /// platform's links resolve without asking, so only the switch is kept.
    static void SetUIAllowedOnResolve(bool allowed);
    static bool IsUIAllowedOnResolve();

private:
    std::FILE* mFile{nullptr};
    UniversalPath mPath;
};

/// Turns the path into that of a file that does not exist yet, beside it: the
/// suffix goes after the base name ("Sales Copy.ovp12"), then a number after
/// the suffix ("Sales Copy 2.ovp12") until the name is free. A base name that
/// already ends in the suffix, with or without a number, counts on from there
/// rather than repeating it. The name stays within the file system's 255 bytes,
/// the base name cut between user-perceived characters. False, with the path
/// as given, when the path is no local file or no free name was found.
bool MakeDupFileName(UniversalPath& path, const unistring& suffix);

} // namespace Quarn
