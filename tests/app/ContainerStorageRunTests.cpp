// samples/runs/container-outside.txt: Photo set to store its containers
// externally in open storage through its Options sheet, then a picture
// inserted into the first contact: the picture's file lies in the Photo
// folder beside the run's copy, and the record reads it back whole.
#include "AppFixture.h"

#include "basekit/StreamTypes.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using ContainerStorageRun = SampleRunFixture;

TEST_F(ContainerStorageRun, AnInsertedPictureGoesIntoTheFieldsFolderAndReadsBack) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path pictures = std::filesystem::path(runs ? runs : "samples/runs") / "../pictures";
    std::filesystem::create_directories(mFiles.Append("samples/pictures"));
    std::filesystem::copy_file(pictures / "portrait.tif", mFiles.Append("samples/pictures/portrait.tif"));
    ASSERT_EQ(Play("container-outside.txt"), 0);

    const std::string tiff = FileBytes(mFiles.Append("samples/pictures/portrait.tif"));
    const std::filesystem::path outside = std::filesystem::path(ProgramFolder()) / "runs" / "Photo" / "portrait.tif";
    ASSERT_TRUE(std::filesystem::exists(outside));
    EXPECT_EQ(FileBytes(outside.string()), tiff);

    const Quarn::DBBinaryData streams = Quarn::DBBinaryData::FromValue(ContactData(Copy(), u"Photo", 1));
    ASSERT_EQ(streams.CountStreams(), 2);
    EXPECT_EQ(streams.GetStream(0).type, Quarn::StreamTypes::kType_TIFF);
    EXPECT_EQ(streams.GetStream(0).bytes, std::vector<uint8_t>(tiff.begin(), tiff.end()));
    EXPECT_EQ(streams.GetFileName(), u"image:portrait.tif");
    // The picture the window showed is the one read back from the file.
    EXPECT_NE(Picture("container-outside.png"), nullptr);
    // The database file keeps no copy of the picture's bytes.
    const std::string copy = FileBytes(Copy());
    EXPECT_EQ(copy.find(tiff.substr(0, 256)), std::string::npos);
}

// samples/runs/container-move.txt: the photos moved out of the file by the
// Options sheet's OK, the first contact deleted, the photos moved back in.
TEST_F(ContainerStorageRun, ThePhotosMoveOutAndBackInWithTheFieldsStorage) {
    const std::string before = CopyOfSample("Before.ovp12");
    const Quarn::DBData second = ContactData(before, u"Photo", 2);
    ASSERT_FALSE(second.IsEmpty());
    ASSERT_EQ(Play("container-move.txt"), 0);
    EXPECT_NE(Picture("container-moved-out.png"), nullptr);
    EXPECT_NE(Picture("container-moved-in.png"), nullptr);
    // The first contact is gone; the next one's photo is in the file again,
    // and no file is left outside it.
    EXPECT_EQ(ContactText(Copy(), u"First Name", 1), ContactText(before, u"First Name", 2));
    EXPECT_EQ(ContactData(Copy(), u"Photo", 1), second);
    const std::filesystem::path outside = std::filesystem::path(ProgramFolder()) / "runs" / "Photo";
    ASSERT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

} // namespace
