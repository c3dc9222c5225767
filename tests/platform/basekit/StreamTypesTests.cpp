// The stream types of extensions and their families.

#include "basekit/QuadChar.h"
#include "basekit/StreamTypes.h"

#include <gtest/gtest.h>

namespace StreamTypes = Quarn::StreamTypes;

using Quarn::QuadChar;

// Looks up the type of each extension and then asks every family about that type. Families can
// overlap: pdf is both an image and a document. Upper and lower case are both accepted, and an
// empty or unlisted extension such as txt gives kType_FILE.
TEST(StreamTypes, ExtensionsGiveTheirTypesAndFamilies) {
    struct Case {
        const char* extension;
        QuadChar type;
        bool image, document, video, audio, compressed;
    };
    const Case cases[] = {
        {"JPG", QuadChar::kType_JPEG, true, false, false, false, true},
        {"tiff", StreamTypes::kType_TIFF, true, false, false, false, false},
        {"bmp", StreamTypes::kType_BMP, true, false, false, false, false},
        {"pdf", QuadChar::kType_PDF, true, true, false, false, false},
        {"psd", StreamTypes::kType_PSD, true, false, false, false, false},
        {"mov", QuadChar::kType_MOV, false, false, true, false, true},
        {"wav", QuadChar::kType_WAV, false, false, false, true, false},
        {"zip", QuadChar::kType_FILE, false, false, false, false, true},
        {"txt", QuadChar::kType_FILE, false, false, false, false, false},
        {"", QuadChar::kType_FILE, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // The true lets movie and sound types through, which mov and wav need to get their own
        // types here.
        const QuadChar type = StreamTypes::GetTypeFromFileExtension(c.extension, true);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(StreamTypes::IsImageType(type), c.image);
        EXPECT_EQ(StreamTypes::IsDocumentType(type), c.document);
        EXPECT_EQ(StreamTypes::IsVideoType(type), c.video);
        EXPECT_EQ(StreamTypes::IsAudioType(type), c.audio);
        // This asks about the extension, because the type cannot tell: zip and txt are both
        // kType_FILE, yet only zip counts as compressed.
        EXPECT_EQ(StreamTypes::IsKnownCommonCompressionExtension(c.extension), c.compressed);
        // Without media, movies and sounds are plain files.
        if (c.video || c.audio) {
            EXPECT_EQ(StreamTypes::GetTypeFromFileExtension(c.extension, false), QuadChar::kType_FILE);
        }
    }
}
