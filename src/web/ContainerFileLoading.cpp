/*
 * Turns a file on disk into the streams of a container value, following the insert kind the caller
 * passes. LoadContainerFileData drives the work: it settles the type, adds the file's own stream,
 * then either adds a JPEG rendering or checks that the picture decodes, and records the file name
 * last. An EPS has its preview extracted before its own stream is added. The helpers share no
 * state beyond the DBBinaryData they are handed; one that fails may leave a stream in it, which
 * LoadContainerFileData clears before it returns.
 */
#include "web/ContainerFileLoading.h"
#include "basekit/StreamTypes.h"

#include "basekit/Directory.h"
#include "basekit/File.h"
#include "basekit/PictureHeader.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBBinaryData.h"
#include "viewkit/PictureCodecs.h"

#include <vector>

namespace StreamTypes = Quarn::StreamTypes;

using Quarn::DBBinaryData;
using Quarn::DBError;
using Quarn::QuadChar;
using Quarn::UniversalPath;

namespace ContainerFileLoading {

namespace {

// The last field ExtractEpsPreview reads is the four bytes at offset 24, so 24 + 4 = 28 bytes are
// needed.
constexpr size_t kEpsHeaderSize = 28;
/// Enough of a file for its type to show.
constexpr size_t kDetectionBytes = 64;

std::string Extension(const UniversalPath& path) { return path.GetExtension().ToUTF8(); }

// Little-endian whatever the host's byte order: the bytes C5 D0 D3 C6 give 0xC6D3D0C5. The caller
// must supply four readable bytes.
uint32_t LE32(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }

// Any kind not tested here becomes "file", kInsertPictureUnchanged included, so
// LoadContainerFileData folds that kind into kInsertPicture before it asks.
Quarn::unistring TypeWord(int32_t insertKind) {
    if (insertKind == kInsertPicture || insertKind == kInsertDocument) return u"image";
    if (insertKind == kInsertMedia) return u"movie";
    return u"file";
}

} // namespace

// GetInsertKindForFile passes false, so that sound and video fall through to its media test;
// LoadContainerFileData passes true and lets them through as pictures.
bool IsContainerPictureType(QuadChar type, bool audioAndVideoAllowed) {
    static constexpr QuadChar kPictures[] = {QuadChar::kType_JPEG, QuadChar::kType_GIFf, QuadChar::kType_EPS,
                                             StreamTypes::kType_EPSF, QuadChar::kType_PNG,  StreamTypes::kType_BMP,
                                             StreamTypes::kType_TIFF, QuadChar::kType_META, QuadChar::kType_PDF};
    for (QuadChar picture : kPictures)
        if (type == picture) return true;
    return audioAndVideoAllowed && (StreamTypes::IsVideoType(type) || StreamTypes::IsAudioType(type));
}

// The order of the tests decides: a type that counts as both document and image is inserted as a
// document. An image type outside the container's picture list goes on to the later tests and
// normally ends as a plain file.
int32_t GetInsertKindForFile(const UniversalPath& path) {
    const QuadChar type = StreamTypes::GetTypeFromFileExtension(Extension(path), true);
    if (StreamTypes::IsDocumentType(type)) return kInsertDocument;
    if (StreamTypes::IsImageType(type) && IsContainerPictureType(type, false)) return kInsertPicture;
    if (StreamTypes::IsVideoType(type) || StreamTypes::IsAudioType(type)) return kInsertMedia;
    return kInsertFile;
}

// Folders, files with an extension known as compressed, files that cannot be opened and empty
// files all answer false. The extension is tested first, which spares opening the file.
bool IsCompressibleFile(const UniversalPath& path) {
    const bool folder = Quarn::Directory::IsFolder(path);
    if (!folder && StreamTypes::IsKnownCommonCompressionExtension(Extension(path))) return false;
    Quarn::File file;
    if (folder || file.Open(path, Quarn::File::kRead).IsError()) return false;
    return file.GetSize() > 0;
}

// Every failure answers kType_FILE, so callers cannot tell an unreadable file from one of unknown
// type.
QuadChar DetectImageTypeByContent(const UniversalPath& path) {
    Quarn::File file;
    if (path.GetPlatformFormat().empty() || file.Open(path, Quarn::File::kRead).IsError()) return QuadChar::kType_FILE;
    std::vector<uint8_t> head(kDetectionBytes);
    size_t read = 0;
    if (file.Read(head.data(), head.size(), &read).IsError()) return QuadChar::kType_FILE;
    // A file shorter than the buffer must not be judged by the zero padding: with 10 bytes read,
    // only those 10 reach the detection.
    head.resize(read);
    const QuadChar type = Quarn::PictureHeader::DetectType(head);
    // The picture types the content table knows; a DOS EPS is known by its extension only.
    return type == QuadChar::kType_EPS ? QuadChar::kType_FILE : type;
}

QuadChar DetectContainerFileType(const UniversalPath& path) {
    const QuadChar type = StreamTypes::GetTypeFromFileExtension(Extension(path), true);
    return type == QuadChar::kType_FILE ? DetectImageTypeByContent(path) : type;
}

// The type is a by-value copy, so a caller does not learn that kType_ZLIB or kType_FORK was stored
// instead. A fork wins over compression, and only kType_FILE is ever compressed; recognised types
// keep their own stream type.
DBError AddContainerStreamFromFile(DBBinaryData& data, QuadChar type, const UniversalPath& path,
                                   bool compressionAllowed, bool asFork, Quarn::Task* task) {
    if (Quarn::Directory::IsFolder(path)) return DBError(kPathIsFolder);
    if (asFork)
        type = StreamTypes::kType_FORK;
    else if (type == QuadChar::kType_FILE && compressionAllowed && IsCompressibleFile(path))
        type = QuadChar::kType_ZLIB;
    return data.AddStreamFromFile(type, path, task);
}

// The dimensions are generated after the stream is added, so a failure there returns an error with
// the JPEG already in the data.
DBError AddJpegStreamFromImage(DBBinaryData& data, const IImage& image, bool dimensionsWanted) {
    std::vector<uint8_t> jpeg = PictureCodecs::EncodeJPEG(image);
    if (jpeg.empty()) return DBError(kNoJpegEncoder);
    data.AddStream(QuadChar::kType_JPEG, std::move(jpeg));
    return dimensionsWanted ? data.GenerateDimensions() : DBError();
}

DBError ConvertStreamToJpeg(DBBinaryData& data, QuadChar type, bool dimensionsWanted) {
    std::vector<uint8_t> bytes;
    if (DBError error = data.GetData(type, bytes); error.IsError()) return error;
    const IImage::Ptr image = PictureCodecs::Decode(bytes);
    // For a metafile, a failed decode and a failed encode both give kNotUsablePicture, and missing
    // dimensions are tolerated.
    if (type == QuadChar::kType_META) {
        std::vector<uint8_t> jpeg = image ? PictureCodecs::EncodeJPEG(*image) : std::vector<uint8_t>();
        if (jpeg.empty()) return DBError(kNotUsablePicture);
        data.AddStream(QuadChar::kType_JPEG, std::move(jpeg));
        if (dimensionsWanted) (void)data.GenerateDimensions();
        return DBError();
    }
    // Kept apart from an encoder failure because LoadContainerFileData turns this code into
    // kDamagedPicture.
    if (!image) return DBError(kStreamUnreadable);
    return AddJpegStreamFromImage(data, *image, dimensionsWanted);
}

DBError ExtractEpsPreview(DBBinaryData& data, const UniversalPath& path) {
    Quarn::File file;
    if (file.Open(path, Quarn::File::kRead).IsError()) return DBError(kFileReadError);
    uint8_t header[kEpsHeaderSize];
    size_t read = 0;
    if (Quarn::Error error = file.Read(header, sizeof header, &read); error.IsError() || read < sizeof header)
        return DBError(error);
    if (LE32(header) != 0xC6D3D0C5u) return DBError(kNotUsablePicture);
    const uint32_t wmfStart = LE32(header + 12), wmfLength = LE32(header + 16);
    const uint32_t tiffStart = LE32(header + 20), tiffLength = LE32(header + 24);
    if (wmfLength == 0 && tiffLength == 0) return DBError(kNotUsablePicture);
    // A nonzero TIFF offset selects the TIFF section; otherwise the WMF one is used. 64-bit values
    // keep the range check below free of 32-bit limits.
    const uint64_t start = tiffStart != 0 ? tiffStart : wmfStart;
    const uint64_t length = tiffStart != 0 ? tiffLength : wmfLength;
    // The header's numbers are the file's to prove: a section must lie inside it.
    const int64_t size = file.GetSize();
    // The start is checked first, so the subtraction cannot wrap. In a 1000-byte file, a section
    // at 900 with length 200 is refused because only 100 bytes remain. This also bounds the buffer
    // allocated next by the file's size.
    if (size < 0 || start > uint64_t(size) || length > uint64_t(size) - start) return DBError(kFileReadError);
    std::vector<uint8_t> section(length);
    if (file.Seek(int64_t(start)).IsError() || file.Read(section.data(), section.size(), &read).IsError() ||
        read != section.size())
        return DBError(kFileReadError);
    const IImage::Ptr image = PictureCodecs::Decode(section);
    if (!image) return DBError();
    return AddJpegStreamFromImage(data, *image, true);
}

DBError LoadContainerFileData(DBBinaryData& data, const UniversalPath& path, int32_t insertKind,
                              bool compressionAllowed, bool detectByContent, Quarn::Task* task) {
    bool convert = true;
    // The unchanged kind differs only in skipping the conversion; from here on it is treated as
    // kInsertPicture.
    if (insertKind == kInsertPictureUnchanged) {
        convert = false;
        insertKind = kInsertPicture;
    }
    // With kInsertFile the type stays kType_FILE whatever the extension says, which leaves the
    // file open to compression.
    QuadChar type = QuadChar::kType_FILE;
    if (insertKind != kInsertFile) {
        type = detectByContent ? DetectContainerFileType(path)
                               : StreamTypes::GetTypeFromFileExtension(Extension(path), true);
        if (insertKind == kInsertPicture && !IsContainerPictureType(type, true)) return DBError(kNotUsablePicture);
        // No type is loaded by the platform itself here (IsNativelySupportedImageOrPDF).
        if (type == QuadChar::kType_JPEG || type == QuadChar::kType_GIFf || type == QuadChar::kType_PNG)
            convert = false;
        // The preview serves as the rendering, so no conversion follows. Even a preview that adds
        // nothing lets the load go on with the EPS stream alone.
        if (type == QuadChar::kType_EPS) {
            if (ExtractEpsPreview(data, path).IsError()) {
                data.RemoveAllStreams();
                return DBError(kNotUsablePicture);
            }
            convert = false;
        }
    }
    DBError error = AddContainerStreamFromFile(data, type, path, compressionAllowed, false, task);
    // A PDF enters this block under the document kind too. The emptiness test must come before
    // stream 0 is read.
    if (!error.IsError() && (insertKind == kInsertPicture || type == QuadChar::kType_PDF) && !data.IsEmpty()) {
        const QuadChar master = data.GetStream(0).type;
        if (convert) {
            // When stream 0 is a PDF, a failed rendering is forgiven and the file is kept without
            // one. Otherwise an undecodable stream becomes kDamagedPicture, and other failures,
            // such as a JPEG that cannot be encoded, become kNotUsablePicture.
            error = ConvertStreamToJpeg(data, type, true);
            if (error.IsError())
                error = master == QuadChar::kType_PDF                ? DBError()
                        : error.GetError() == kStreamUnreadable ? DBError(kDamagedPicture)
                                                                     : DBError(kNotUsablePicture);
        } else if (master == QuadChar::kType_JPEG || master == QuadChar::kType_GIFf || master == QuadChar::kType_PNG) {
            // Stored as they are, these are drawn from their own bytes: a picture
            // that does not decode whole now would show as a file icon with no
            // word, so it is refused here, where the user can be told.
            if (!PictureCodecs::Decode(data.GetStream(0).bytes)) error = DBError(kDamagedPicture);
        }
        if (!error.IsError() && !data.HasDimensions() &&
            (master == QuadChar::kType_JPEG || master == QuadChar::kType_GIFf || master == QuadChar::kType_PNG) &&
            data.GenerateDimensions().IsError())
            // A picture whose header gives no size is no usable picture.
            error = DBError(kNotUsablePicture);
    }
    if (!error.IsError()) error = data.GenerateFNAM(path, TypeWord(insertKind));
    // This removes everything in the data, including streams that were there before the call, so
    // callers should not pass data they want to keep.
    if (error.IsError()) data.RemoveAllStreams();
    return error;
}

void FindPrintableStream(const DBBinaryData& data, QuadChar& type, int32_t& index) {
    for (QuadChar candidate : {QuadChar::kType_META, StreamTypes::kType_TIFF, QuadChar::kType_JPEG}) {
        index = data.FindStream(candidate);
        if (index >= 0) {
            type = candidate;
            return;
        }
    }
    // Each probe above has overwritten the index, so both outputs are set afresh when nothing
    // matched.
    type = QuadChar::kType_None;
    index = -1;
}

} // namespace ContainerFileLoading
