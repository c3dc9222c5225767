// The conversion dialog on opening an older file: the old file renamed first
// only to a plain free name in its own folder, the rename taken back when the
// save dialog is cancelled, and the converted file never given the old one's path.
#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "dbcore/KTEngine.h"
#include "files/FileConversion.h"
#include "headless/ScriptedUser.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Quarn::ResourceModule;
using Quarn::UniversalPath;
using Testing::Answer;
using Testing::ScriptedUser;

constexpr int kErrorAlert = 10000;

class ConversionDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedUser::Reset();
        mPrevious = ResourceModule::GetCurrent();
        const char* bin = std::getenv("OV_TEST_BIN_DIR");
        std::shared_ptr<const ResourceModule> english;
        ASSERT_EQ(ResourceModule::Load(UniversalPath::FromPlatform(std::string(bin ? bin : ".") +
                                                                   "/English/OVRsrc.DLL"),
                                       english)
                      .GetError(),
                  0);
        ResourceModule::SetCurrent(english);
        mExtension = Quarn::KTEngine::GetDefaultExtension();
        Quarn::KTEngine::SetDefaultExtension(u".ovp12");
        std::ofstream(mFolder.Append("Old.ovp")) << "old contents";
    }
    void TearDown() override {
        Quarn::KTEngine::SetDefaultExtension(mExtension);
        ResourceModule::SetCurrent(mPrevious);
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        ScriptedUser::Reset();
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mFolder.GetPath()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<int> ShownIds() {
        std::vector<int> ids;
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            ids.push_back(entry.shown.id);
        return ids;
    }

    Testing::TemporaryFolder mFolder;
    std::shared_ptr<const ResourceModule> mPrevious;
    Quarn::unistring mExtension;
};

// Ticked or not, confirmed, the save dialog answered or cancelled: where the
// old file ends up and what the caller is told.
TEST_F(ConversionDialog, TheOldFileIsRenamedOnlyForAConversionThatGoesOn) {
    const struct Case {
        const char* name;
        bool rename;
        bool save;
        bool result;
        std::vector<std::string> names;
        const char* oldName;
    } cases[] = {
        {"not renamed, saved", false, true, true, {"Old.ovp"}, "Old.ovp"},
        {"renamed, saved", true, true, true, {"Old Kept.ovp"}, "Old Kept.ovp"},
        {"renamed, save cancelled", true, false, false, {"Old.ovp"}, "Old.ovp"},
        {"not renamed, save cancelled", false, false, false, {"Old.ovp"}, "Old.ovp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser::Reset();
        Answer confirm = Answer::Button(1).SetItem(CConversionDlog::kRenameBox, c.rename ? 1 : 0);
        confirm.SetItem(CConversionDlog::kNewNameItem, u"Old Kept.ovp");
        ScriptedUser::Queue(confirm);
        ScriptedUser::Queue(c.save ? Answer::Path(mFolder.Append("New.ovp12")) : Answer::Button(2));
        UniversalPath oldPath = UniversalPath::FromPlatform(mFolder.Append("Old.ovp"));
        UniversalPath newPath;

        EXPECT_EQ(AskConvertedFileName(oldPath, newPath, nullptr), c.result);

        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(oldPath.GetName().ToUTF8(), c.oldName);
        if (c.result) {
            EXPECT_EQ(newPath.GetPlatformFormat(), mFolder.Append("New.ovp12"));
        }
        EXPECT_EQ(ShownIds().front(), int(CConversionDlog::kTemplate));
        // Put things back for the next case.
        if (!fs::exists(mFolder.Append("Old.ovp"))) fs::rename(mFolder.Append(c.oldName), mFolder.Append("Old.ovp"));
    }
}

// A new name that reaches outside the folder, names nothing, or is taken is
// refused: the file stays where it is and no other file is touched.
TEST_F(ConversionDialog, ANewNameOutsideTheFolderOrTakenIsRefused) {
    fs::create_directory(mFolder.Append("sub"));
    std::ofstream(mFolder.Append("Taken.ovp")) << "someone else's";
    for (const char16_t* name : {u"../Escaped.ovp", u"sub/Moved.ovp", u"..", u"", u"Taken.ovp"}) {
        SCOPED_TRACE(Quarn::unistring(name).ToUTF8());
        ScriptedUser::Reset();
        ScriptedUser::Queue(
            Answer::Button(1).SetItem(CConversionDlog::kRenameBox, 1).SetItem(CConversionDlog::kNewNameItem, name));
        UniversalPath oldPath = UniversalPath::FromPlatform(mFolder.Append("Old.ovp"));
        UniversalPath newPath;

        EXPECT_FALSE(AskConvertedFileName(oldPath, newPath, nullptr));

        EXPECT_EQ(Names(), (std::vector<std::string>{"Old.ovp", "Taken.ovp", "sub"}));
        EXPECT_TRUE(fs::is_empty(mFolder.Append("sub")));
        EXPECT_FALSE(fs::exists(fs::path(mFolder.GetPath()).parent_path() / "Escaped.ovp"));
        EXPECT_EQ(oldPath.GetPlatformFormat(), mFolder.Append("Old.ovp"));
        const std::vector<int> shown = ShownIds();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[1], kErrorAlert) << "the refusal is reported";
    }
    std::ifstream taken(mFolder.Append("Taken.ovp"));
    std::string text;
    std::getline(taken, text);
    EXPECT_EQ(text, "someone else's");
}

// The converted file may not take the old file's own path: the save dialog
// comes again until another path is given. A file marked read-only is never
// renamed, whatever reaches its box.
TEST_F(ConversionDialog, TheOldPathIsRefusedForTheConvertedFileAndAReadOnlyFileKeepsItsName) {
    fs::permissions(mFolder.Append("Old.ovp"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ScriptedUser::Queue(
        Answer::Button(1).SetItem(CConversionDlog::kRenameBox, 1).SetItem(CConversionDlog::kNewNameItem, u"Kept.ovp"));
    ScriptedUser::Queue(Answer::Path(mFolder.Append("Old.ovp")));
    ScriptedUser::Queue(Answer::Button(1)); // the alert
    ScriptedUser::Queue(Answer::Path(mFolder.Append("New.ovp12")));
    UniversalPath oldPath = UniversalPath::FromPlatform(mFolder.Append("Old.ovp"));
    UniversalPath newPath;

    EXPECT_TRUE(AskConvertedFileName(oldPath, newPath, nullptr));

    EXPECT_EQ(newPath.GetPlatformFormat(), mFolder.Append("New.ovp12"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Old.ovp"}));
    EXPECT_EQ(ShownIds(), (std::vector<int>{int(CConversionDlog::kTemplate), 135, kErrorAlert, 135}));
}

} // namespace

namespace {

// Performed without dialogs, or in a batch with a folder for the converted
// files, nothing is asked: the converted file takes a free name there.
TEST_F(ConversionDialog, WithoutDialogsTheConvertedFileGoesBesideTheOldOne) {
    std::ofstream(mFolder.Append("Old Converted.ovp12")) << "an earlier conversion";
    fs::create_directory(mFolder.Append("batch"));
    const struct {
        const char* name;
        bool withoutDialogs;
        bool batch;
        std::string expected;
    } cases[] = {
        {"no dialogs", true, false, mFolder.Append("Old Converted 2.ovp12")},
        {"batch folder", false, true, mFolder.Append("batch/Old Converted.ovp12")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniversalPath oldPath = UniversalPath::FromPlatform(mFolder.Append("Old.ovp"));
        UniversalPath newPath;
        const UniversalPath batch = UniversalPath::FromPlatform(mFolder.Append("batch"));
        EXPECT_TRUE(AskConvertedFileName(oldPath, newPath, c.batch ? &batch : nullptr, c.withoutDialogs));
        EXPECT_EQ(newPath.GetPlatformFormat(), c.expected);
        EXPECT_EQ(oldPath.GetPlatformFormat(), mFolder.Append("Old.ovp"));
    }
    EXPECT_TRUE(ScriptedUser::GetTranscript().empty());
}

} // namespace
