// Files in read-only places, opened as an ordinary account opens them: a file
// whose permissions forbid writing, and a file in a folder that may not be
// written, open read-only; typing into a field is refused before anything is
// entered, and the files stay byte for byte as they were. The written
// pictures and the files are read.
#include "AppFixture.h"

#include "main/WithoutFileRightOverride.h"
#include "viewkit/IImage.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

bool IsInk(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return (pixel >> 24) > 0x80 && red < 0x80 && green < 0x80 && blue < 0x80;
}

// Columns of the band that hold ink, and all of its inked pixels.
struct Ink {
    int columns = 0;
    int pixels = 0;
};
Ink InkIn(const IImage& image, int left, int right, int top, int bottom) {
    Ink ink;
    for (int x = left; x < right; ++x) {
        int column = 0;
        for (int y = top; y < bottom; ++y)
            column += IsInk(image.GetPixel(x, y)) ? 1 : 0;
        ink.columns += column > 0 ? 1 : 0;
        ink.pixels += column;
    }
    return ink;
}

// The first contact's Last Name, "Quillfeather", and the box past its end
// where typed text would go.
constexpr int kLastNameTop = 111, kLastNameBottom = 129, kNameLeft = 140, kNameEnd = 222, kBoxRight = 400;

using ReadOnlyFileRun = SampleRunFixture;

TEST_F(ReadOnlyFileRun, FilesInReadOnlyPlacesOpenReadOnlyAndRefuseTyping) {
    fs::create_directories(mFiles.Append("read-only"));
    fs::create_directories(mFiles.Append("read-only-folder"));
    const std::string lockedFile = CopyOfSample("read-only/Locked Contacts.ovp12");
    const std::string inLockedFolder = CopyOfSample("read-only-folder/Contacts.ovp12");
    fs::permissions(lockedFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(mFiles.Append("read-only-folder"), fs::perms::owner_read | fs::perms::owner_exec);
    const std::string lockedBytes = FileBytes(lockedFile);
    const std::string folderBytes = FileBytes(inLockedFolder);
    ASSERT_FALSE(lockedBytes.empty());
    {
        WithoutFileRightOverride ordinaryAccount;
        ASSERT_EQ(Play("read-only.txt"), 0);
    }
    fs::permissions(mFiles.Append("read-only-folder"), fs::perms::owner_all);

    EXPECT_EQ(FileBytes(lockedFile), lockedBytes);
    EXPECT_EQ(FileBytes(inLockedFolder), folderBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(mFiles.Append("read-only-folder")), fs::directory_iterator()), 1)
        << "nothing was made beside the file";
    EXPECT_EQ(ContactText(lockedFile, u"Last Name"), u"Quillfeather");
    EXPECT_EQ(ContactText(inLockedFolder, u"Last Name"), u"Quillfeather");

    for (const char* name : {"read-only-file.png", "read-only-folder.png"}) {
        SCOPED_TRACE(name);
        const IImage::Ptr picture = Picture(name);
        ASSERT_TRUE(picture);
        EXPECT_GT(InkIn(*picture, kNameLeft, kNameEnd, kLastNameTop, kLastNameBottom).pixels, 100)
            << "the name is shown";
        // Past the name at most the caret, never the five typed letters.
        EXPECT_LE(InkIn(*picture, kNameEnd, kBoxRight, kLastNameTop, kLastNameBottom).columns, 2);
    }
}

} // namespace
