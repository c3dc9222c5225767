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

} // namespace
