#include "basekit/File.h"

#include <cerrno>
#include <sys/stat.h>

namespace Quarn {

Error File::Open(const UniversalPath& path, Mode mode) {
    Close();
    if (!path.IsLocal()) return Error(kFileNotFound);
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

int64_t File::GetSize() const {
    struct stat st {};
    if (!mFile || fstat(fileno(mFile), &st) != 0) return -1;
    return st.st_size;
}

bool File::Exists(const UniversalPath& path) {
    struct stat st {};
    return path.IsLocal() && ::stat(path.GetPlatformFormat().c_str(), &st) == 0;
}

} // namespace Quarn
