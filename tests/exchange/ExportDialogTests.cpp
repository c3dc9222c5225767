// The export's save dialog: the format follows the entry and the name's
// extension follows the format; Cancel stops the export quietly.
#include "exchange/export/OVExportManagerUI.h"

#include "basekit/Task.h"
#include "testing/ScriptedUser.h"

#include <gtest/gtest.h>

namespace {

using Quarn::DataExportInfo;
using Quarn::OVTranslationData;
using Quarn::UniversalPath;
using Quarn::unistring;

class ExportDialog : public ::testing::Test {
protected:
    void SetUp() override { Testing::ScriptedUser::Reset(); }
    void TearDown() override { Testing::ScriptedUser::Reset(); }
};

TEST_F(ExportDialog, ANameTakesTheExtensionOfTheChosenEntry) {
    struct Case {
        const char16_t* typed;
        int entry;
        const char16_t* kept;
    };
    const Case cases[] = {
        {u"people.txt", 1, u"people.csv"},  // another extension is replaced
        {u"people.TAB", 1, u"people.csv"},  // whatever its case, as the entry spells it
        {u"people.CSV", 1, u"people.CSV"},  // the entry's own in another case stays as typed
        {u"a.b.mer", 2, u"a.b.tab"},        // only the text after the last dot
        {u"people", 3, u"people"},          // no dot: nothing to replace
    };
    for (const Case& c : cases)
        EXPECT_EQ(FollowEntryExtension(c.typed, c.entry), unistring(c.kept)) << unistring(c.typed).ToUTF8();
}

TEST_F(ExportDialog, TheFormatFollowsTheAnswerAndCancelIsQuiet) {
    struct Case {
        Quarn::QuadChar offered;
        std::string answered;
        Quarn::QuadChar type;
        std::string path;
        bool changed;
    };
    // A format the dialog does not offer opens it on its first entry.
    const Case cases[] = {
        {OVTranslationData::FTOVPro, "/tmp/out", OVTranslationData::FTCommaSep, "/tmp/out.csv", true},
        {OVTranslationData::FTCommaSep, "/tmp/out.TAB", OVTranslationData::FTTabSep, "/tmp/out.TAB", true},
        {OVTranslationData::FTMerge, "/tmp/out.dat", OVTranslationData::FTMerge, "/tmp/out.mer", false},
    };
    for (const Case& c : cases) {
        DataExportInfo info;
        info.SetForeignFileType(c.offered);
        UniversalPath path;
        Testing::ScriptedUser::Queue(Testing::Answer::Path(c.answered));
        ASSERT_TRUE(AskExportFilePath(path, info, false)) << c.answered;
        EXPECT_EQ(path.GetPlatformFormat(), c.path);
        EXPECT_EQ(info.GetForeignFileType(), c.type) << c.answered;
        EXPECT_EQ(info.typeChanged, c.changed) << c.answered;
    }
    Testing::ScriptedUser::Reset();
    DataExportInfo info;
    UniversalPath path;
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_FALSE(AskExportFilePath(path, info, false));
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 1u); // no alert follows the Cancel
    EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kSaveFile);
    EXPECT_EQ(transcript[0].shown.id, OVExportManagerUI::kExportDialog);
}

TEST_F(ExportDialog, TheExportTaskShowsItsOwnProgressWindow) {
    OVExportManagerUI exporter;
    EXPECT_EQ(exporter.CreateExportTask(Quarn::OVExportManager::kExportTask, 0, 0, 10)->GetId(),
              OVExportManagerUI::kExportProgressTask);
    EXPECT_EQ(exporter.CreateExportTask(2301, 0, 0, 10)->GetId(), 2301);
}

} // namespace
