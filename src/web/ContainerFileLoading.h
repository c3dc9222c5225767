#pragma once

#include "basekit/QuadChar.h"
#include "dbcore/DBError.h"
#include "viewkit/IImage.h"

namespace Quarn {
class DBBinaryData;
class Task;
class UniversalPath;
} // namespace Quarn

/// How a file goes into a container: what it is (by extension, and by content
/// when asked), and the streams it is stored as. Most pictures other than
/// JPEG, GIF and PNG get a JPEG rendering beside the file's own stream.
namespace ContainerFileLoading {

/// The insert kinds callers pass.
enum InsertKind : int32_t {
    kInsertFile = 1,
    kInsertPicture = 2,
    kInsertMedia = 4,
    kInsertDocument = 5,
    /// A picture stored as it is, without a JPEG rendering.
    kInsertPictureUnchanged = 6,
};

// Errors.
/// The EPS file cannot be opened, sought or read.
constexpr int32_t kFileReadError = 1;
/// The picture library cannot read the stream.
constexpr int32_t kStreamUnreadable = 2;
constexpr int32_t kPathIsFolder = 732;
/// Not a usable picture: callers report kStoredAsFile and store it as a file.
constexpr int32_t kNotUsablePicture = 734;
/// The alert that tells the user a picture was stored as a file.
constexpr int32_t kStoredAsFile = 735;
/// The file is a picture by its type but does not decode whole (damaged or
/// cut short): callers report it, which says so, and store it as a file.
constexpr int32_t kDamagedPicture = 737;
/// The JPEG rendering could not be made.
constexpr int32_t kNoJpegEncoder = -1;

/// Fills `data` with the file at `path` as the insert kind says; on failure
/// no streams are left.
Quarn::DBError LoadContainerFileData(Quarn::DBBinaryData& data, const Quarn::UniversalPath& path, int32_t insertKind,
                                     bool compressionAllowed, bool detectByContent, Quarn::Task* task);
/// Adds the whole file as one stream: kType_FORK as a fork, kType_ZLIB in
/// place of kType_FILE when compression is allowed and worth it.
Quarn::DBError AddContainerStreamFromFile(Quarn::DBBinaryData& data, Quarn::QuadChar type,
                                          const Quarn::UniversalPath& path, bool compressionAllowed, bool asFork,
                                          Quarn::Task* task);
bool IsCompressibleFile(const Quarn::UniversalPath& path);
/// The type by extension; by content only when the extension says nothing.
Quarn::QuadChar DetectContainerFileType(const Quarn::UniversalPath& path);
/// A picture's type read from the file's first bytes; kType_FILE otherwise.
Quarn::QuadChar DetectImageTypeByContent(const Quarn::UniversalPath& path);
/// By extension: 5 document, 2 picture, 4 audio or video, else 1.
int32_t GetInsertKindForFile(const Quarn::UniversalPath& path);
bool IsContainerPictureType(Quarn::QuadChar type, bool audioAndVideoAllowed);
/// Adds a JPEG of the DOS EPS file's TIFF (else WMF) preview. A preview the
/// picture library cannot read adds nothing and is no error.
Quarn::DBError ExtractEpsPreview(Quarn::DBBinaryData& data, const Quarn::UniversalPath& path);
/// Adds a kType_JPEG stream rendered from the stream of the type; that stream stays.
Quarn::DBError ConvertStreamToJpeg(Quarn::DBBinaryData& data, Quarn::QuadChar type, bool dimensionsWanted);
/// Adds the image as a kType_JPEG stream; a failed encoding is reported.
Quarn::DBError AddJpegStreamFromImage(Quarn::DBBinaryData& data, const IImage& image, bool dimensionsWanted);
/// The first META, TIFF or JPEG stream (in that order of preference); index -1 without one.
void FindPrintableStream(const Quarn::DBBinaryData& data, Quarn::QuadChar& type, int32_t& index);

} // namespace ContainerFileLoading
