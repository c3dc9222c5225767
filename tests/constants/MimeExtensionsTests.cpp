// The extension the web viewer stores a download under, by its content type.
#include "constants/MimeExtensions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MimeExtensions, TheFirstRowInsideTheLoweredSubtypeNamesTheExtension) {
    struct Case {
        const char16_t* contentType;
        bool found;
        const char16_t* extension;
        bool isText; // what the flag holds after; it starts as the opposite of a match's
    };
    const Case cases[] = {
        {u"text/html", true, u".htm", true},
        {u"image/svg+xml", true, u".svg", true}, // svg's row comes before xml's
        {u"audio/x-mpeg", true, u".mp3", false}, // found inside the subtype
        {u"text/richtext", true, u".rtf", true},
        {u"image/PNG", true, u".png", false}, // lowered before the search
        {u"application/xml", true, u".xml", false},
        {u"application/octet-stream", false, u".txt", true}, // the flag is left as it was
        {u"text/", false, u".txt", true},
        {u"html", false, u".txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.contentType, c.contentType + std::char_traits<char16_t>::length(c.contentType)));
        std::u16string extension = u"unchanged";
        // A match sets the flag; no match leaves it as it was.
        bool isText = c.found ? !c.isText : c.isText;
        EXPECT_EQ(ExtensionForContentType(c.contentType, extension, isText), c.found);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(isText, c.isText);
    }
}

} // namespace
