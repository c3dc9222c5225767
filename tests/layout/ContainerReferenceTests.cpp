/*
 * Checks which container references resolve to a path and which are refused. Reference wraps a
 * text as reference data, and Resolve gets it together with the folder that relative paths start
 * from.
 */
#include "dbcore/DBData.h"
#include "web/ContainerFileReference.h"

#include <gtest/gtest.h>

namespace {

Quarn::DBData Reference(const std::string& text) {
    Quarn::DBData data;
    data.SetAsContainer(Quarn::QuadChar(ContainerFileReference::kReferenceType),
                        std::vector<uint8_t>(text.begin(), text.end()));
    return data;
}

TEST(ContainerFileReference, ResolvesLocalReferencesAndRefusesDevicesAndShares) {
    const Quarn::UniversalPath folder = Quarn::UniversalPath::FromPlatform(std::string("/data/solutions"));
    struct Case {
        const char* text;
        const char* resolved; // null: refused
    };
    // Paths are judged after their dot segments are folded: ./notes/../cv.pdf becomes cv.pdf under
    // the folder, while ../../../../dev/random climbs from /data/solutions to the root and ends as
    // a device path, which is refused.
    const Case cases[] = {
        {"size:10,10\nimage:photos/ada.png", "/data/solutions/photos/ada.png"},
        {"file:/home/ada/cv.pdf", "/home/ada/cv.pdf"},
        {"FILE:./notes/../cv.pdf", "/data/solutions/cv.pdf"},
        {"file:\\\\server\\share\\cv.pdf", nullptr},
        {"file://server/share/cv.pdf", nullptr},
        {"file:\\\\.\\PhysicalDrive0", nullptr},
        {"file:\\\\?\\C:\\secret", nullptr},
        {"image:/dev/sda", nullptr},
        {"image:/tmp/../dev/zero", nullptr},
        {"file:../../../../dev/random", nullptr},
        {"image:/proc/self/environ", nullptr},
        {"ovnet:/host/Contacts", nullptr},
        {"photos/ada.png", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the path found after a refusal is not left over from the case
        // before.
        Quarn::UniversalPath resolved;
        const Quarn::DBError error = ContainerFileReference::Resolve(Reference(c.text), folder, resolved);
        if (c.resolved) {
            EXPECT_FALSE(error.IsError()) << c.text;
            EXPECT_EQ(resolved.GetPlatformFormat(), c.resolved) << c.text;
        } else {
            EXPECT_EQ(error.GetError(), Quarn::DBError::kInvalidRequest) << c.text;
            EXPECT_TRUE(resolved.IsEmpty()) << c.text;
        }
    }
    Quarn::DBData picture;
    // The bytes read like a reference, but the stream type is a picture's, and the type decides.
    picture.SetAsContainer(Quarn::QuadChar("PNGf"), {'f', 'i', 'l', 'e', ':', 'x'});
    Quarn::UniversalPath resolved;
    EXPECT_TRUE(ContainerFileReference::Resolve(picture, folder, resolved).IsError())
        << "stored files are no references";
}

} // namespace
