/*
 * Moves container values out of the database into files of their own and back. StorageFolder works
 * out the folder a field uses, WriteOut makes a new file there and builds a small reference value
 * to be stored in place of the data, and ReadBack turns such a reference into the full value
 * again. NamedFiles and FilesOfRecord gather the files that stored values refer to. The folder of
 * the database file is the root throughout: references hold paths relative to it, and a path that
 * resolves to a place outside it is refused.
 */
#include "dbcore/DBContainerStorage.h"

#include "dbcore/DBBaseDirectoryCatalog.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBPackedRecord.h"
#include "dbcore/DBRecord.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace Quarn::DBContainerStorage {

namespace fs = std::filesystem;

namespace {

// First byte of a reference; Parse refuses any other number. After it come the value's container
// type, the path length, the path, the size of the file's bytes and, for a value of several
// streams, the flattened remainder. A change of this layout needs a new number.
constexpr uint8_t kReferenceVersion = 1;
/// Files with the same name in one folder: the second is "name 2.ext", and so
/// on up to this many.
constexpr int kMaxNameTries = 1000;

// Appends the highest byte first, so 258 becomes 00 00 01 02; Get32 reads in the same order.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

bool Get32(std::span<const uint8_t> bytes, size_t& at, uint32_t& value) {
    // The subtraction is unsigned and would wrap for a position past the end, a case the second
    // test catches. The position moves only when four bytes are there.
    if (bytes.size() - at < 4 || at > bytes.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | bytes[at++];
    return true;
}

/// The path made absolute against the root, resolved as far as it is there.
fs::path Resolved(const fs::path& root, const fs::path& path) {
    // weakly_canonical follows the links of the part that exists and only tidies the rest, so a
    // folder not made yet can be judged too. A failure gives an empty path, which IsInside takes
    // as outside.
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path.is_absolute() ? path : root / path, error);
    return error ? fs::path() : resolved;
}

/// The extension a file of the stream type usually has.
const char* ExtensionOf(QuadChar type) {
    if (type == QuadChar::kType_JPEG) return ".jpg";
    if (type == QuadChar::kType_PNG) return ".png";
    if (type == QuadChar::kType_GIFf) return ".gif";
    if (type == QuadChar::kType_PDF) return ".pdf";
    if (type == QuadChar("TIFF")) return ".tif";
    if (type == QuadChar("BMPf")) return ".bmp";
    return ".bin";
}

/// The name the value's file takes in open storage: the stored file's own
/// name, made safe as one name of a folder, else one made of the record.
std::string OpenName(const DBBinaryData& streams, QuadChar type, const unistring& fallbackName) {
    std::string name = streams.GetFileName().ToUTF8();
    // Takes off what stands before the first colon, then any folders: "image:/docs/plan.pdf"
    // becomes "/docs/plan.pdf" and then "plan.pdf".
    if (const size_t colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
    // The cast matters where char is signed: bytes of UTF-8 letters above 0x7F would be negative
    // there and be replaced as control characters.
    std::ranges::replace_if(
        name, [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '_');
    // A hidden name, or "." and "..", is no name of the record's own.
    if (!name.empty() && name[0] == '.') name[0] = '_';
    // The length counts UTF-8 bytes, not letters. The limit leaves room for the number that
    // WriteOut may add to the name.
    if (name.empty() || name.size() > 200) {
        name = fallbackName.ToUTF8();
        std::ranges::replace_if(
            name, [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }, '_');
        if (name.empty() || name[0] == '.') name.insert(0, "_");
        // The fallback name comes without an extension, so one is chosen by the stream's type.
        name += ExtensionOf(type);
    }
    return name;
}

std::string OpaqueName() {
    // One generator for each thread, seeded once, so that no lock is needed.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr std::array<char, 16> kDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string name;
    // Two draws of 64 bits give 16 digits each, 32 in all. The lowest four bits come first, so a
    // draw ending in 0x2F starts with "f2".
    for (int part = 0; part < 2; ++part) {
        uint64_t bits = random();
        for (int i = 0; i < 16; ++i, bits >>= 4)
            name.push_back(kDigits[bits & 0xF]);
    }
    return name;
}

/// Makes the file, never over one that is there nor through a link.
DBError WriteNew(const fs::path& path, std::span<const uint8_t> bytes, bool secure, bool& taken) {
    // Tells a name already in use, for which WriteOut tries another, from failures that a new name
    // would not cure.
    taken = false;
    // O_CREAT with O_EXCL makes the check and the creation one step, so two writers cannot both
    // get the name. Files of secure storage are readable by their owner only.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, secure ? 0600 : 0644);
    if (fd < 0) {
        taken = errno == EEXIST;
        return DBError(errno == ENOSPC ? DBError::kDiskFull : DBError::kFileIOError);
    }
    size_t done = 0;
    // A write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated; one that writes nothing ends the loop, which would otherwise
    // never finish.
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += size_t(wrote);
    }
    // The bytes are forced to disk before success is reported, so a reference is built only for a
    // file that was written whole.
    const bool whole = done == bytes.size() && ::fsync(fd) == 0;
    // Saved at once, because close and remove can change errno.
    const int space = errno;
    ::close(fd);
    if (whole) return {};
    std::error_code ignored;
    // A partly written file is taken away again, as no reference will name it.
    fs::remove(path, ignored);
    return DBError(space == ENOSPC ? DBError::kDiskFull : DBError::kFileIOError);
}

} // namespace

fs::path FileFolder(const KTFile& file) {
    // An empty result means that there is no folder to work in; the functions below refuse to go
    // on with it.
    const UniversalPath& path = file.GetPath();
    if (!path.IsLocal() || path.GetPlatformFormat().empty()) return {};
    return fs::path(path.GetPlatformFormat()).parent_path();
}

bool IsInside(const fs::path& root, const fs::path& path) {
    const fs::path base = Resolved(root, fs::path());
    const fs::path resolved = Resolved(root, path);
    if (base.empty() || resolved.empty()) return false;
    // Compares whole path parts, not characters: "/data/files2" is not inside "/data/files",
    // though the text begins the same. The root counts as inside itself.
    auto [stop, at] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    // A trailing separator of the root is an empty last part.
    return stop == base.end() || (std::next(stop) == base.end() && stop->empty());
}

DBError CheckBaseDirectoryPath(const KTFile& file, const unistring& path) {
    if (path.empty()) return DBError(DBError::kInvalidRequest);
    const fs::path folder = FileFolder(file);
    // The folder need not exist yet, and an absolute path is accepted as long as it leads below
    // the file's folder.
    if (folder.empty() || !IsInside(folder, fs::path(path.ToUTF8()))) return DBError(kFolderOutsideFile);
    return {};
}

// Only works out the folder and makes nothing on disk; WriteOut creates it. On an error the result
// stays empty.
DBError StorageFolder(const KTFile& file, const DBField& field, const unistring& storagePath,
                      fs::path& folder) {
    folder.clear();
    const fs::path root = FileFolder(file);
    if (root.empty()) return DBError(DBError::kFileNotFound);
    fs::path base = root;
    // An ID of 0 means that the field chose no base directory.
    if (const uint32_t id = field.GetBaseDirectoryID(); id != 0) {
        // The catalog's constructor asks for a file that can be changed, but here it is only read.
        DBBaseDirectoryCatalog directories(const_cast<KTFile&>(file));
        const DBBaseDirectory directory(directories, KTSerialKey<9>(id));
        // A directory gone since the field chose it leaves the file's own folder.
        if (directory.Exists() && !directory.GetPath().empty()) base = root / directory.GetPath().ToUTF8();
    }
    // Joining with an absolute path replaces the base: "/d/Files" and "Photos" give
    // "/d/Files/Photos", while "/tmp/x" stays "/tmp/x" and must pass the next check by itself.
    // Secure containers leave the storage path aside.
    fs::path chosen = field.IsSecureContainer() ? base / kSecureFolder : base / storagePath.ToUTF8();
    if (!IsInside(root, chosen)) return DBError(kFolderOutsideFile);
    folder = Resolved(root, chosen);
    return {};
}

// Looks at the type code only; whether the content can be read as a reference is for Parse to find
// out.
bool IsReference(const DBData& value) {
    return value.GetDataType() == DBData::kTypeContainer && !value.IsEmpty() &&
           value.GetContainerType() == kReferenceCode;
}

// Gives the reference and the path of the new file together. On an error the path is empty and the
// reference is left as it was. Storing the reference in the record is up to the caller.
DBError WriteOut(const KTFile& file, const fs::path& folder, bool secure, const DBData& value,
                 const unistring& fallbackName, DBData& reference, fs::path& written) {
    written.clear();
    const fs::path root = FileFolder(file);
    if (root.empty()) return DBError(DBError::kFileNotFound);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return DBError(DBError::kFileIOError);
    // A link put in place since the folder was chosen is caught here.
    if (!IsInside(root, folder)) return DBError(kFolderOutsideFile);
    // The path without links. The relative path taken below starts from a resolved root, so both
    // ends must be resolved alike.
    const fs::path made = fs::canonical(folder, error);
    if (error) return DBError(DBError::kFileIOError);

    // A value of several streams sends its first stream's bytes out and
    // keeps the rest, its dimensions and name with the reference.
    DBBinaryData streams;
    const bool several = value.GetContainerType() == DBBinaryData::kStreamsCode;
    // A value without a stream has no first one to send out, so this must be settled before
    // GetStream(0) is called.
    if (several && (!DBBinaryData::FromValue(value, streams) || streams.IsEmpty()))
        return DBError(DBError::kFileDamaged);
    const QuadChar firstType = several ? streams.GetStream(0).type : value.GetContainerType();
    const std::vector<uint8_t>& bytes = several ? streams.GetStream(0).bytes : value.GetContainerBytes();

    std::string name = secure ? OpaqueName() : OpenName(streams, firstType, fallbackName);
    // Kept apart from the name tried, so that numbers do not pile up: "scan.pdf" is followed by
    // "scan 2.pdf" and "scan 3.pdf", not "scan 2 3.pdf".
    const fs::path plain(name);
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        if (attempt > 1)
            name = secure
                       ? OpaqueName()
                       : plain.stem().string() + " " + std::to_string(attempt) + plain.extension().string();
        bool taken = false;
        const DBError wrote = WriteNew(made / name, bytes, secure, taken);
        if (!wrote.IsError()) {
            written = made / name;
            break;
        }
        // Only a name in use leads to another try; a full disk or a folder that cannot be written
        // ends the search.
        if (!taken) return wrote;
    }
    if (written.empty()) return DBError(DBError::kFileExists);

    // For a single JPEG at "a/b.jpg" the reference takes 1 + 4 + 4 + 7 + 4 = 20 bytes.
    std::vector<uint8_t> kept{kReferenceVersion};
    // The type of the whole value, not of its first stream: ReadBackFrom tells by it whether
    // streams have to be put together again.
    Put32(kept, value.GetContainerType().GetValue());
    const std::string relative = fs::relative(written, Resolved(root, fs::path()), error).generic_string();
    Put32(kept, uint32_t(relative.size()));
    kept.insert(kept.end(), relative.begin(), relative.end());
    Put32(kept, uint32_t(bytes.size()));
    if (several) {
        DBBinaryData rest = streams;
        // Empties the first stream but keeps its entry, so that ReadBackFrom can put the file's
        // bytes back at index 0.
        rest.SetStreamBytes(0, {});
        const std::vector<uint8_t> flat = rest.Flatten();
        kept.insert(kept.end(), flat.begin(), flat.end());
    }
    reference.SetAsContainer(kReferenceCode, std::move(kept));
    return {};
}

namespace {

struct Reference {
    QuadChar type;
    std::string relative;
    uint32_t size{0};
    // Points into the bytes of the value that was parsed, so that value must stay alive and
    // unchanged while this is used.
    std::span<const uint8_t> rest;
};

bool Parse(const DBData& value, Reference& reference) {
    if (!IsReference(value)) return false;
    const std::vector<uint8_t>& bytes = value.GetContainerBytes();
    size_t at = 1;
    uint32_t type = 0;
    uint32_t length = 0;
    // Get32 never leaves the position past the end, so the last subtraction cannot wrap. The path
    // length is held against the bytes left before the path is copied.
    if (bytes.empty() || bytes[0] != kReferenceVersion || !Get32(bytes, at, type) ||
        !Get32(bytes, at, length) || bytes.size() - at < length)
        return false;
    reference.type = QuadChar::FromValue(type);
    reference.relative.assign(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + length));
    at += length;
    if (!Get32(bytes, at, reference.size)) return false;
    reference.rest = std::span<const uint8_t>(bytes).subspan(at);
    // An empty path would name the root folder itself.
    return !reference.relative.empty();
}

} // namespace

bool ReferencedFileIn(const fs::path& root, const DBData& value, fs::path& path) {
    Reference reference;
    // The path comes from stored data, so it is checked at each use: an absolute one, or one such
    // as "../x" that leaves the root, is refused. Whether the file is there is not looked at.
    if (root.empty() || !Parse(value, reference) || fs::path(reference.relative).is_absolute() ||
        !IsInside(root, reference.relative))
        return false;
    path = root / reference.relative;
    return true;
}

bool ReferencedFile(const KTFile& file, const DBData& value, fs::path& path) {
    return ReferencedFileIn(FileFolder(file), value, path);
}

DBError ReadBackFrom(const fs::path& root, const DBData& value, DBData& out) {
    Reference reference;
    fs::path path;
    // Content that cannot be parsed and a path outside the root both count as damage; a file that
    // cannot be opened is reported separately below.
    if (!Parse(value, reference) || !ReferencedFileIn(root, value, path))
        return DBError(DBError::kFileDamaged);
    std::ifstream in(path, std::ios::binary);
    if (!in) return DBError(DBError::kFileNotFound);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return DBError(DBError::kFileIOError);
    // A value of one stream needs only its type and the file's bytes. Otherwise the streams kept
    // in the reference are unpacked and the first gets its bytes back.
    if (reference.type != DBBinaryData::kStreamsCode) {
        out.SetAsContainer(reference.type, std::move(bytes));
        return {};
    }
    DBBinaryData rest;
    if (!rest.Unflatten(reference.rest) || rest.IsEmpty()) return DBError(DBError::kFileDamaged);
    rest.SetStreamBytes(0, std::move(bytes));
    rest.StoreInto(out);
    return {};
}

DBError ReadBack(const KTFile& file, const DBData& value, DBData& out) {
    return ReadBackFrom(FileFolder(file), value, out);
}

namespace {

/// The file a stored value names, when it is a container kept outside.
bool FileOfStored(const KTFile& file, std::span<const uint8_t> stored, fs::path& path) {
    // The type comes first: only a container's bytes are read further.
    if (stored.empty() || stored[0] != uint8_t(DBData::kTypeContainer)) return false;
    DBData value;
    // The tests run from left to right and stop at the first that fails. A value that cannot be
    // unpacked simply names no file; it is not reported as an error.
    return value.Unflatten(stored) && IsReference(value) && ReferencedFile(file, value, path);
}

} // namespace

// Adds to the set without clearing it; a file that several values name appears once. After an
// error the set may be incomplete, so a file missing from it cannot then be taken as unused.
DBError NamedFiles(KTFile& file, std::set<fs::path>& named) {
    std::vector<KTSerialKey<9>> tables;
    DBError error = DBRecord::TablesWithRecords(file, tables);
    for (const KTSerialKey<9>& table : tables) {
        if (error.IsError()) break;
        error = DBRecord::ForEachValue(file, table, {},
                                       [&](uint64_t, uint64_t, uint16_t, DBRecord::Bytes stored) {
                                           if (fs::path path; FileOfStored(file, stored, path))
                                               named.insert(std::move(path));
                                           return true;
                                       });
    }
    return error;
}

void FilesOfRecord(const KTFile& file, KTPosition& records, const KTAbstractKey& recordKey,
                   std::span<const uint8_t> packed, std::vector<fs::path>& files) {
    DBPackedRecord::Reader reader(packed);
    DBPackedRecord::Value value;
    std::vector<uint8_t> stored;
    while (reader.Next(value)) {
        fs::path path;
        // A value kept apart has no bytes of its own in the packed record, so it is fetched by
        // field and repetition through the position given.
        if (!value.apart) {
            if (FileOfStored(file, value.bytes, path)) files.push_back(std::move(path));
        } else if (DBRecord::GetStoredValue(records, recordKey, packed, value.field, value.repetition,
                                            stored) &&
                   FileOfStored(file, stored, path)) {
            // Unlike the set of NamedFiles, this list keeps a file once for each value that names
            // it.
            files.push_back(std::move(path));
        }
    }
}

} // namespace Quarn::DBContainerStorage
