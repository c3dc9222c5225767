#pragma once

#include "basekit/PictureHeader.h"
#include "basekit/QuadChar.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quarn {

class DBData;
class Task;
class UniversalPath;

/// The content of a container value: an ordered list of typed streams (the
/// file's own bytes, a JPEG rendering of it, a compressed file, ...), with
/// the picture's dimensions and the stored file's name beside them. A
/// kType_ZLIB stream holds a file compressed with zlib (deflate with its
/// zlib header); its file bytes come back through GetFileContents.
class DBBinaryData {
public:
    /// No stream of the type asked for.
    static constexpr int32_t kStreamMissing = 2;
    /// The path is a folder.
    static constexpr int32_t kPathIsFolder = 732;
    /// The data is still on its way from the host that keeps it.
    static constexpr int32_t kDataNotYetAvailable = 7100;

    struct Stream {
        QuadChar type;
        std::vector<uint8_t> bytes;
        bool operator==(const Stream&) const = default;
    };

    int32_t CountStreams() const { return int32_t(mStreams.size()); }
    bool IsEmpty() const { return mStreams.empty(); }
    const Stream& GetStream(int32_t index) const { return mStreams[size_t(index)]; }
    const std::vector<Stream>& GetStreams() const { return mStreams; }
    /// The index of the first stream of the type; -1 when there is none.
    int32_t FindStream(QuadChar type) const;
    void AddStream(QuadChar type, std::vector<uint8_t> bytes);
    /// Puts other bytes in place of a stream's, its type kept.
    void SetStreamBytes(int32_t index, std::vector<uint8_t> bytes) {
        mStreams[size_t(index)].bytes = std::move(bytes);
    }
    /// Removes every stream, the dimensions and the file name.
    void RemoveAllStreams();

    /// Adds the whole file as one stream; kType_ZLIB compresses it. The task,
    /// when given, sees the bytes read and may cancel (kUserCanceled).
    DBError AddStreamFromFile(QuadChar type, const UniversalPath& path, Task* task);
    /// The bytes of the first stream of the type (kStreamMissing without one;
    /// kDataNotYetAvailable while the data is still being delivered).
    DBError GetData(QuadChar type, std::vector<uint8_t>& bytes) const;

    /// Data that a host delivers after it was asked: until MarkDelivered its
    /// streams cannot be read. The host's file is named by its engine
    /// identifier (0: the data belongs to no other file).
    void SetDeliveryPending(uint64_t hostFileID) {
        mDeliveryPending = true;
        mHostFileID = hostFileID;
    }
    void MarkDelivered() { mDeliveryPending = false; }
    bool IsDeliveryPending() const { return mDeliveryPending; }
    uint64_t GetHostFileID() const { return mHostFileID; }

    /// The type whose picture a thumbnail would show: the first picture
    /// stream (JPEG, PNG, GIF, TIFF, BMP, then PDF); kType_None without one.
    QuadChar DetermineTypeToThumbnail() const;
    /// There is no stream of the type to decode but the host's thumbnail of it.
    bool ThumbnailMustBeUsed(QuadChar type) const;
    /// The photo of the type carries a thumbnail at least as large as the
    /// size wanted (in pixels, both sides), smaller than the photo itself.
    bool ThumbnailCanBeUsed(QuadChar type, PictureHeader::Dimensions wanted) const;
    /// The thumbnail that serves the size (the host's when it must be used,
    /// else the one the photo carries): its encoded bytes; kStreamMissing when
    /// none serves.
    DBError GetSuitableThumbnail(QuadChar type, PictureHeader::Dimensions wanted, std::vector<uint8_t>& bytes) const;
    /// The orientation mark of the photo of the type (0 without one).
    int32_t GetOrientation(QuadChar type) const;
    /// The stored file: a kType_ZLIB stream expanded, else the first stream's bytes.
    DBError GetFileContents(std::vector<uint8_t>& bytes) const;
    /// Every stream is in memory here, so loading always succeeds.
    DBError LoadAll() const { return DBError(); }

    PictureHeader::Dimensions GetDimensions() const { return mDimensions; }
    void SetDimensions(PictureHeader::Dimensions dimensions) { mDimensions = dimensions; }
    bool HasDimensions() const { return !mDimensions.IsEmpty(); }
    /// The dimensions read from the first stream whose header gives them;
    /// kStreamMissing when none does.
    DBError GenerateDimensions();

    /// The stored file's name as "<word>:<name>" (the path's last component).
    const unistring& GetFileName() const { return mFileName; }
    DBError GenerateFNAM(const UniversalPath& path, const unistring& word);

    /// The folder of the container cache, shared by the program's processes.
    static UniversalPath GetSharedCachePath();
    static void SetSharedCachePath(const UniversalPath& folder);
    /// The path lies inside the cache folder (compared component by component,
    /// so a sibling whose name merely begins with the folder's is outside).
    static bool IsPathFromContainerCache(const unistring& path);

    /// The stored form: a version byte, then counted streams, dimensions and name.
    std::vector<uint8_t> Flatten() const;
    /// False, and no streams, for bytes that are not a stored form.
    bool Unflatten(std::span<const uint8_t> bytes);

    bool operator==(const DBBinaryData&) const = default;

    /// The type code under which a container value holds more than one plain
    /// stream: its bytes are the stored form above. A value of one stream, and
    /// nothing more, keeps that stream's own type and bytes.
    static constexpr QuadChar kStreamsCode{"STRM"};
    /// The streams of a container value; none for an empty value or another
    /// type. False, and no streams, when a value under kStreamsCode is damaged.
    static bool FromValue(const DBData& value, DBBinaryData& data);
    static DBBinaryData FromValue(const DBData& value);
    /// The streams become the value's content; none make an empty container.
    void StoreInto(DBData& value) const;

    static std::vector<uint8_t> Compress(std::span<const uint8_t> bytes);
    /// False for bytes that are not a whole zlib stream.
    static bool Expand(std::span<const uint8_t> bytes, std::vector<uint8_t>& out);

private:
    std::vector<Stream> mStreams;
    PictureHeader::Dimensions mDimensions;
    unistring mFileName;
    bool mDeliveryPending{false};
    uint64_t mHostFileID{0};
};

} // namespace Quarn
