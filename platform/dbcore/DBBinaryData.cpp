/*
 * Holds a container value as a list of typed byte streams with picture dimensions and a file name,
 * and moves it between files, memory and a DBData. Flatten and Unflatten turn the whole into one
 * block of bytes and back, while StoreInto and FromValue choose between that block and a bare
 * single stream. The thumbnail methods look for a smaller picture inside a photo or beside it.
 * Lookups by type take the first match. The shared cache folder is state of the whole process, so
 * a mutex guards it.
 */
#include "dbcore/DBBinaryData.h"

#include "basekit/Directory.h"
#include "basekit/File.h"
#include "basekit/StreamTypes.h"
#include "basekit/Task.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBData.h"

#include <zlib.h>

#include <algorithm>
#include <utility>
#include <filesystem>
#include <mutex>

namespace Quarn {

namespace {

constexpr uint8_t kFormatVersion = 1;
constexpr int32_t kUserCanceled = 1;
constexpr size_t kReadChunk = 1 << 20;

// Writes the most significant byte first, whatever the machine's own order: 0x01020304 becomes 01
// 02 03 04. Reader::Get32 relies on this order.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// A cursor whose failure sticks: once a read would pass the end, ok stays false and Take returns
// nothing, so a caller can check once after several reads. The position must never exceed the
// size, or the unsigned subtractions would wrap.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at{0};
    bool ok{true};

    uint32_t Get32() {
        if (bytes.size() - at < 4) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | bytes[at++];
        return v;
    }
    std::span<const uint8_t> Take(uint32_t n) {
        if (!ok || bytes.size() - at < n) {
            ok = false;
            return {};
        }
        const std::span<const uint8_t> part = bytes.subspan(at, n);
        at += n;
        return part;
    }
};

std::mutex gCacheMutex;
UniversalPath gSharedCachePath;

} // namespace

int32_t DBBinaryData::FindStream(QuadChar type) const {
    for (size_t i = 0; i < mStreams.size(); ++i)
        if (mStreams[i].type == type) return int32_t(i);
    return -1;
}

void DBBinaryData::AddStream(QuadChar type, std::vector<uint8_t> bytes) {
    mStreams.push_back({type, std::move(bytes)});
}

void DBBinaryData::RemoveAllStreams() {
    mStreams.clear();
    mDimensions = {};
    mFileName.clear();
}

DBError DBBinaryData::AddStreamFromFile(QuadChar type, const UniversalPath& path, Task* task) {
    if (Directory::IsFolder(path)) return DBError(kPathIsFolder);
    File file;
    if (Error error = file.Open(path, File::kRead); error.IsError()) return DBError(error);
    const int64_t size = file.GetSize();
    if (size < 0) return DBError(File::kFileIOError);
    if (task) task->SetRange(0, size);
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(size));
    // The extra byte gives an empty file a buffer of one byte instead of none, and lets a small
    // file fit in one read: 10 bytes get a buffer of 11, while a large file is read in pieces of
    // 1048576.
    std::vector<uint8_t> chunk(std::min<size_t>(kReadChunk, size_t(size) + 1));
    // Only a read of nothing ends the loop. The size taken above merely sets the reserve, the
    // chunk and the progress range, so a file that grew meanwhile is still read to its end.
    for (;;) {
        size_t read = 0;
        if (Error error = file.Read(chunk.data(), chunk.size(), &read); error.IsError()) return DBError(error);
        if (read == 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + ptrdiff_t(read));
        if (task) {
            task->SetCurrent(int64_t(bytes.size()));
            // Cancelling, like a read error, returns before AddStream, so the streams already held
            // stay unchanged.
            if (!task->Continue()) return DBError(kUserCanceled);
        }
    }
    // A file is compressed only under the ZLIB type; GetFileContents expands it again.
    AddStream(type, type == QuadChar::kType_ZLIB ? Compress(bytes) : std::move(bytes));
    return DBError();
}

DBError DBBinaryData::GetData(QuadChar type, std::vector<uint8_t>& bytes) const {
    if (mDeliveryPending) return DBError(kDataNotYetAvailable);
    const int32_t index = FindStream(type);
    if (index < 0) return DBError(kStreamMissing);
    bytes = mStreams[size_t(index)].bytes;
    return DBError();
}

QuadChar DBBinaryData::DetermineTypeToThumbnail() const {
    // The order of this list is the preference, not the order of the streams: with a PDF added
    // first and a PNG after it, the PNG is chosen.
    for (QuadChar type : {QuadChar::kType_JPEG, QuadChar::kType_PNG, QuadChar::kType_GIFf, StreamTypes::kType_TIFF,
                          StreamTypes::kType_BMP, QuadChar::kType_PDF})
        if (FindStream(type) >= 0) return type;
    return QuadChar::kType_None;
}

bool DBBinaryData::ThumbnailMustBeUsed(QuadChar type) const {
    return FindStream(type) < 0 && FindStream(StreamTypes::kType_RemoteThumbnail) >= 0;
}

namespace {

// The thumbnail embedded in the photo's EXIF block, with its size.
std::span<const uint8_t> EmbeddedThumbnail(const std::vector<uint8_t>& photo, PictureHeader::Dimensions& size) {
    const PictureHeader::ExifInfo exif = PictureHeader::ReadExif(photo);
    if (exif.thumbnailLength == 0) return {};
    // This is a view into the photo's own bytes, valid only while that vector lives unchanged.
    const std::span<const uint8_t> thumbnail(photo.data() + exif.thumbnailOffset, exif.thumbnailLength);
    size = PictureHeader::ReadDimensions(thumbnail);
    // The thumbnail is stored as the photo is, and shown turned as the photo's mark says.
    if (exif.orientation >= 5 && exif.orientation <= 8) std::swap(size.width, size.height);
    return size.IsEmpty() ? std::span<const uint8_t>() : thumbnail;
}

} // namespace

bool DBBinaryData::ThumbnailCanBeUsed(QuadChar type, PictureHeader::Dimensions wanted) const {
    const int32_t index = FindStream(type);
    if (index < 0 || mDeliveryPending) return false;
    const std::vector<uint8_t>& photo = mStreams[size_t(index)].bytes;
    PictureHeader::Dimensions size;
    if (EmbeddedThumbnail(photo, size).empty()) return false;
    const PictureHeader::Dimensions whole = PictureHeader::ReadDimensions(photo);
    // The thumbnail must cover the wanted size and have a smaller area than the photo. Comparing
    // areas gives the same answer whichever way either is turned, and 64 bits keep the products
    // from overflowing. For an unturned 4000x3000 photo, a 160x120 thumbnail serves a wanted
    // 100x100 but not 200x100.
    return size.width >= wanted.width && size.height >= wanted.height &&
           int64_t(size.width) * size.height < int64_t(whole.width) * whole.height;
}

DBError DBBinaryData::GetSuitableThumbnail(QuadChar type, PictureHeader::Dimensions wanted,
                                           std::vector<uint8_t>& bytes) const {
    if (mDeliveryPending) return DBError(kDataNotYetAvailable);
    // The wanted size plays no part here: the full picture is absent, so the separate thumbnail is
    // the one choice.
    if (ThumbnailMustBeUsed(type)) return GetData(StreamTypes::kType_RemoteThumbnail, bytes);
    if (!ThumbnailCanBeUsed(type, wanted)) return DBError(kStreamMissing);
    PictureHeader::Dimensions size;
    // ThumbnailCanBeUsed has just found this stream, so the index cannot be -1.
    const std::span<const uint8_t> thumbnail = EmbeddedThumbnail(mStreams[size_t(FindStream(type))].bytes, size);
    bytes.assign(thumbnail.begin(), thumbnail.end());
    return DBError();
}

int32_t DBBinaryData::GetOrientation(QuadChar type) const {
    const int32_t index = FindStream(type);
    return index < 0 ? 0 : PictureHeader::ReadExif(mStreams[size_t(index)].bytes).orientation;
}

DBError DBBinaryData::GetFileContents(std::vector<uint8_t>& bytes) const {
    // A ZLIB stream wins wherever it stands in the list; otherwise the stream added first counts
    // as the file. When expanding fails, the caller's bytes stay untouched.
    if (const int32_t zlib = FindStream(QuadChar::kType_ZLIB); zlib >= 0)
        return Expand(mStreams[size_t(zlib)].bytes, bytes) ? DBError() : DBError(DBError::kFileDamaged);
    if (mStreams.empty()) return DBError(kStreamMissing);
    bytes = mStreams.front().bytes;
    return DBError();
}

DBError DBBinaryData::GenerateDimensions() {
    // The first stream with a readable picture size decides. When none has one, the earlier
    // dimensions remain.
    for (const Stream& stream : mStreams) {
        const PictureHeader::Dimensions d = PictureHeader::ReadDimensions(stream.bytes);
        if (d.IsEmpty()) continue;
        mDimensions = d;
        return DBError();
    }
    return DBError(kStreamMissing);
}

DBError DBBinaryData::GenerateFNAM(const UniversalPath& path, const unistring& word) {
    const unistring name = path.GetName();
    if (name.empty()) return DBError(DBError::kInvalidRequest);
    // The word "image" and a path ending in photo.jpg give "image:photo.jpg".
    mFileName = word + u":" + name;
    return DBError();
}

UniversalPath DBBinaryData::GetSharedCachePath() {
    std::lock_guard lock(gCacheMutex);
    // The copy is made under the lock, so the caller can go on using it while another thread sets
    // a new folder.
    return gSharedCachePath;
}

void DBBinaryData::SetSharedCachePath(const UniversalPath& folder) {
    std::lock_guard lock(gCacheMutex);
    gSharedCachePath = folder;
}

bool DBBinaryData::IsPathFromContainerCache(const unistring& path) {
    const UniversalPath cache = GetSharedCachePath();
    if (cache.IsEmpty() || path.empty()) return false;
    // Normalising works on the text alone and resolves "..", so with the cache at /cache, the path
    // /cache/../other/a.jpg is compared as /other/a.jpg and refused.
    const std::filesystem::path folder = std::filesystem::path(cache.GetPlatformFormat()).lexically_normal();
    const std::filesystem::path file = std::filesystem::path(path.ToUTF8()).lexically_normal();
    auto f = folder.begin();
    auto p = file.begin();
    // Whole components are compared, so /cache2/a.jpg does not count as inside /cache. A folder
    // written with a trailing slash ends in an empty component, at which the loop stops.
    for (; f != folder.end() && !f->empty(); ++f, ++p)
        if (p == file.end() || *p != *f) return false;
    // The folder itself is not a file inside it.
    return p != file.end() && !p->empty();
}

// The layout is a version byte, the stream count, then type, length and bytes for each stream, and
// last the width, the height and the name's length and UTF-8 bytes. One stream of 3 bytes without
// a name takes 1 + 4 + 8 + 3 + 8 + 4 = 28 bytes. Unflatten must read in the same order.
std::vector<uint8_t> DBBinaryData::Flatten() const {
    std::vector<uint8_t> out{kFormatVersion};
    Put32(out, uint32_t(mStreams.size()));
    for (const Stream& stream : mStreams) {
        Put32(out, stream.type.GetValue());
        Put32(out, uint32_t(stream.bytes.size()));
        out.insert(out.end(), stream.bytes.begin(), stream.bytes.end());
    }
    Put32(out, uint32_t(mDimensions.width));
    Put32(out, uint32_t(mDimensions.height));
    const std::string name = mFileName.ToUTF8();
    Put32(out, uint32_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

bool DBBinaryData::Unflatten(std::span<const uint8_t> bytes) {
    RemoveAllStreams();
    // Filled apart and moved in only at the end, so damaged input leaves this object without
    // streams rather than half filled.
    DBBinaryData result;
    if (bytes.empty() || bytes[0] != kFormatVersion) return false;
    Reader in{bytes, 1};
    const uint32_t count = in.Get32();
    // Each stream takes at least its 8 header bytes: a count beyond that is damage.
    if (!in.ok || count > (bytes.size() - in.at) / 8) return false;
    for (uint32_t i = 0; i < count && in.ok; ++i) {
        const QuadChar type = QuadChar::FromValue(in.Get32());
        const std::span<const uint8_t> part = in.Take(in.Get32());
        if (in.ok) result.AddStream(type, std::vector<uint8_t>(part.begin(), part.end()));
    }
    result.mDimensions.width = int32_t(in.Get32());
    result.mDimensions.height = int32_t(in.Get32());
    const std::span<const uint8_t> name = in.Take(in.Get32());
    // Bytes left over after the name count as damage too, just as missing ones do.
    if (!in.ok || in.at != bytes.size()) return false;
    result.mFileName = unistring::FromUTF8(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
    *this = std::move(result);
    return true;
}

bool DBBinaryData::FromValue(const DBData& value, DBBinaryData& data) {
    data.RemoveAllStreams();
    // An empty value or one of another type is no error: it gives no streams and true. Only a
    // damaged block gives false.
    if (value.GetDataType() != DBData::kTypeContainer || value.IsEmpty()) return true;
    if (value.GetContainerType() == kStreamsCode) return data.Unflatten(value.GetContainerBytes());
    data.AddStream(value.GetContainerType(), value.GetContainerBytes());
    return true;
}

DBBinaryData DBBinaryData::FromValue(const DBData& value) {
    DBBinaryData data;
    (void)FromValue(value, data);
    return data;
}

void DBBinaryData::StoreInto(DBData& value) const {
    // The bare form is used only where it loses nothing. A single stream that itself bears
    // kStreamsCode must be wrapped, or FromValue would take its bytes for a flattened block.
    if (mStreams.size() == 1 && mDimensions.IsEmpty() && mFileName.empty() && !mStreams[0].bytes.empty() &&
        mStreams[0].type != kStreamsCode) {
        value.SetAsContainer(mStreams[0].type, mStreams[0].bytes);
        return;
    }
    value.SetAsContainer(kStreamsCode, mStreams.empty() ? std::vector<uint8_t>() : Flatten());
}

std::vector<uint8_t> DBBinaryData::Compress(std::span<const uint8_t> bytes) {
    // compressBound gives the most that the result can need, so one call is enough; compress2 then
    // sets length to the size really used.
    uLongf length = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> out(length);
    if (compress2(out.data(), &length, bytes.data(), uLong(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) return {};
    out.resize(length);
    return out;
}

bool DBBinaryData::Expand(std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    std::vector<uint8_t> result;
    uint8_t buffer[1 << 16];
    int status = Z_OK;
    // The block does not say how large its contents are, so they are gathered in pieces of up to
    // 65536 bytes.
    while (status == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        result.insert(result.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    // The input must be exactly one complete zlib stream: a truncated one never reaches
    // Z_STREAM_END, and extra bytes after it leave avail_in above zero. In both cases out is not
    // touched.
    if (status != Z_STREAM_END || stream.avail_in != 0) return false;
    out = std::move(result);
    return true;
}

} // namespace Quarn
