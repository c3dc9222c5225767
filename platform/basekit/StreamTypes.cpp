/*
 * Maps file extensions to stream types and sorts those types into families such as image, video
 * and audio. An extension is lowercased first, then looked up in a constant table. The family
 * tests search lists of their own, and the extension lookup calls two of them to hold back movies
 * and sound. A type added to the table therefore has to be added to its family list as well.
 */
#include "basekit/StreamTypes.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace Quarn::StreamTypes {

namespace {

// Takes its text by value, so the caller's string keeps its case. The unsigned char parameter
// matters: std::tolower is undefined for the negative values a plain char can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

template <size_t N>
bool OneOf(QuadChar type, const QuadChar (&types)[N]) {
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Names must be lowercase here, since they are compared with lowercased input. The first match
// wins, so a repeated name would never be reached.
const std::pair<const char*, QuadChar> kExtensions[] = {
    {"jpg", QuadChar::kType_JPEG},  {"jpeg", QuadChar::kType_JPEG}, {"jpe", QuadChar::kType_JPEG},
    {"jfif", QuadChar::kType_JPEG}, {"gif", QuadChar::kType_GIFf},  {"png", QuadChar::kType_PNG},
    {"bmp", StreamTypes::kType_BMP},   {"dib", StreamTypes::kType_BMP},   {"tif", StreamTypes::kType_TIFF},
    {"tiff", StreamTypes::kType_TIFF}, {"eps", QuadChar::kType_EPS},   {"epsf", StreamTypes::kType_EPSF},
    {"wmf", QuadChar::kType_META},  {"emf", QuadChar::kType_META},  {"ovmf", QuadChar::kType_META},
    {"pdf", QuadChar::kType_PDF},   {"psd", StreamTypes::kType_PSD},   {"fpx", StreamTypes::kType_FPX},
    {"qif", StreamTypes::kType_QIF},   {"qtif", StreamTypes::kType_QIF},  {"sgi", StreamTypes::kType_SGI},
    {"tga", StreamTypes::kType_TGA},   {"mac", StreamTypes::kType_MACP},  {"pntg", StreamTypes::kType_MACP},
    {"mov", QuadChar::kType_MOV},   {"qt", QuadChar::kType_MOV},    {"wmv", QuadChar::kType_WMV},
    {"mpg", QuadChar::kType_MPEG},  {"mpeg", QuadChar::kType_MPEG}, {"mp4", QuadChar::kType_MP4},
    {"avi", QuadChar::kType_AVI},   {"m4v", QuadChar::kType_M4V},   {"mp3", QuadChar::kType_MP3},
    {"wav", QuadChar::kType_WAV},   {"au", QuadChar::kType_AU},     {"snd", QuadChar::kType_AU},
    {"aif", QuadChar::kType_AIFF},  {"aiff", QuadChar::kType_AIFF}, {"m4a", QuadChar::kType_M4A},
    {"wma", QuadChar::kType_WMA},
};

const char* const kCompressedExtensions[] = {"zip", "gz",  "tgz", "bz2", "xz",  "7z",  "rar", "jpg",
                                             "jpeg", "png", "gif", "mp3", "mp4", "m4a", "m4v", "mov",
                                             "avi", "wmv", "wma", "docx", "xlsx", "pptx", "odt", "ods"};

} // namespace

// PDF is in this list and is also the document type, so the two families overlap and the order in
// which a caller tests them matters.
bool IsImageType(QuadChar t) {
    static constexpr QuadChar kTypes[] = {QuadChar::kType_JPEG, QuadChar::kType_GIFf, QuadChar::kType_PNG,  kType_BMP, kType_TIFF, QuadChar::kType_EPS,
                                          kType_EPSF, QuadChar::kType_META, QuadChar::kType_PDF,  kType_PSD, kType_FPX,  kType_QIF,
                                          kType_SGI,  kType_TGA,  kType_MACP, QuadChar::kType_PICT};
    return OneOf(t, kTypes);
}

bool IsDocumentType(QuadChar t) { return t == QuadChar::kType_PDF; }

bool IsVideoType(QuadChar t) {
    static constexpr QuadChar kTypes[] = {QuadChar::kType_MOV, QuadChar::kType_WMV, QuadChar::kType_MPEG, QuadChar::kType_MP4, QuadChar::kType_AVI, QuadChar::kType_M4V};
    return OneOf(t, kTypes);
}

bool IsAudioType(QuadChar t) {
    static constexpr QuadChar kTypes[] = {QuadChar::kType_MP3, QuadChar::kType_WAV, QuadChar::kType_AU, QuadChar::kType_AIFF, QuadChar::kType_M4A, QuadChar::kType_WMA};
    return OneOf(t, kTypes);
}

bool IsRemoteType(QuadChar t) { return t == kType_REMO || t == kType_RemoteThumbnail; }

bool IsNativelySupportedImageOrPDF(QuadChar) { return false; }

bool IsKnownCommonCompressionExtension(const std::string& extension) {
    const std::string e = Lower(extension);
    // Comparing a std::string with a const char* compares the characters, not the pointers.
    return std::any_of(std::begin(kCompressedExtensions), std::end(kCompressedExtensions),
                       [&](const char* known) { return e == known; });
}

QuadChar GetTypeFromFileExtension(const std::string& extension, bool withMedia) {
    const std::string e = Lower(extension);
    for (const auto& [name, type] : kExtensions) {
        if (e != name) continue;
        // The family tests decide what counts as media. For example "MP4" becomes "mp4" and finds
        // kType_MP4, which is returned when withMedia is true and becomes kType_FILE when it is
        // false.
        if (!withMedia && (IsVideoType(type) || IsAudioType(type))) return QuadChar::kType_FILE;
        return type;
    }
    // An empty extension, or one still carrying its dot such as ".png", matches no entry and ends
    // here.
    return QuadChar::kType_FILE;
}

} // namespace Quarn::StreamTypes
