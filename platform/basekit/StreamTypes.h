#pragma once

#include "basekit/QuadChar.h"

#include <string>

namespace Quarn {

/// The stream types of container data beside QuadChar's exchange types, the
/// families they fall into, and the extension table that names a file's type.
namespace StreamTypes {

inline constexpr QuadChar kType_BMP{"BMPf"};
inline constexpr QuadChar kType_TIFF{"TIFF"};
inline constexpr QuadChar kType_EPSF{"EPSF"};
inline constexpr QuadChar kType_PSD{"8BPS"};
inline constexpr QuadChar kType_FPX{"FPix"};
inline constexpr QuadChar kType_QIF{"qtif"};
inline constexpr QuadChar kType_SGI{".SGI"};
inline constexpr QuadChar kType_TGA{"TPIC"};
inline constexpr QuadChar kType_MACP{"PNTG"};
inline constexpr QuadChar kType_FORK{"FORK"};
inline constexpr QuadChar kType_moov{"moov"};
inline constexpr QuadChar kType_EMBO{"EMBO"};
inline constexpr QuadChar kType_METO{"METO"};
inline constexpr QuadChar kType_REMO{"REMO"};
inline constexpr QuadChar kType_ENCR{"ENCR"};
inline constexpr QuadChar kType_SIGN{"SIGN"};
inline constexpr QuadChar kType_RemoteThumbnail{"RTHM"};

bool IsImageType(QuadChar type);
bool IsDocumentType(QuadChar type);
bool IsVideoType(QuadChar type);
bool IsAudioType(QuadChar type);
bool IsRemoteType(QuadChar type);
/// The types the platform stores from a file by itself. This platform has
/// no such loader: every picture goes through the program's own library.
bool IsNativelySupportedImageOrPDF(QuadChar type);
/// An extension (without its dot, any case) whose files are compressed
/// already, so that compressing them again gains nothing.
bool IsKnownCommonCompressionExtension(const std::string& extension);
/// The stream type of a file's extension (without its dot, any case);
/// kType_FILE for one not in the table. With `withMedia` false, movie and
/// sound extensions give kType_FILE too.
QuadChar GetTypeFromFileExtension(const std::string& extension, bool withMedia);

} // namespace StreamTypes
} // namespace Quarn
