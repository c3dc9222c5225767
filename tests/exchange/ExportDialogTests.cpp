// The export's save dialog: the format follows the entry and the name's
// extension follows the format; Cancel stops the export quietly.
#include "exchange/export/CExportPutDlg.h"
#include "exchange/export/OVExportManagerUI.h"
#include "main/EnglishModule.h"

#include "basekit/Task.h"
#include "headless/ScriptedUser.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using Quarn::DataExportInfo;
using Quarn::OVTranslationData;
using Quarn::QuadChar;
using Quarn::UniversalPath;
using Quarn::unistring;

class ExportDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ScriptedUser::Reset();
        sOpenAfterExport = sMailAfterExport = 0;
    }
    // A name in a folder of the test's own, where no file is in the way.
    std::string In(const std::string& name) const { return folder.Append(name); }
    void TearDown() override {
        Testing::ScriptedUser::Reset();
        sOpenAfterExport = sMailAfterExport = 0;
    }

    EnglishModule english;
    Testing::TemporaryFolder folder;
};

TEST_F(ExportDialog, TheFormatAndTheExtensionFollowTheEntry) {
    struct Case {
        QuadChar offered;
        int picked; // 0: the entry offered stays
        std::string typed;
        QuadChar type;
        std::string written;
        bool changed;
    };
    const Case cases[] = {
        // A deprecated format opens the dialog on entry 1.
        {OVTranslationData::FTHTML, 0, "out.html", OVTranslationData::FTCommaSep, "out.csv", true},
        {OVTranslationData::FTDBase, 0, "out", OVTranslationData::FTCommaSep, "out.csv", true},
        // Another extension, whatever its case, becomes the entry's as the entry spells it.
        {OVTranslationData::FTCommaSep, 2, "out.CSV", OVTranslationData::FTTabSep, "out.tab", true},
        {OVTranslationData::FTCommaSep, 4, "a.b.mer", OVTranslationData::FTExcel2007Export, "a.b.xlsx",
         true},
        // The entry's own extension in another case is kept as typed.
        {OVTranslationData::FTCommaSep, 3, "out.MER", OVTranslationData::FTMerge, "out.MER", true},
        {OVTranslationData::FTOVPro, 0, "out.txt", OVTranslationData::FTOVPro, "out.ovp12", false},
    };
    for (const Case& c : cases) {
        DataExportInfo info;
        info.SetForeignFileType(c.offered);
        UniversalPath path;
        Testing::Answer answer = Testing::Answer::Path(In(c.typed));
        answer.typeIndex = c.picked;
        Testing::ScriptedUser::Queue(answer);
        ASSERT_TRUE(AskExportFilePath(path, info, false)) << c.typed;
        EXPECT_EQ(path.GetPlatformFormat(), In(c.written)) << c.typed;
        EXPECT_EQ(info.GetForeignFileType(), c.type) << c.typed;
        EXPECT_EQ(info.typeChanged, c.changed) << c.typed;
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        ASSERT_FALSE(transcript.empty());
        EXPECT_EQ(transcript.back().shown.kind, Testing::ShownKind::kSaveFile);
        EXPECT_EQ(transcript.back().shown.id, int(CExportPutDlg::kDialogNumber));
        Testing::ScriptedUser::Reset();
    }
    EXPECT_EQ(FollowEntryExtension(u"people", u"csv"), unistring(u"people"));
}

TEST_F(ExportDialog, TheOptionBoxesLastAndThePlainDialogLeavesThem) {
    DataExportInfo info;
    UniversalPath path;
    Testing::ScriptedUser::Queue(Testing::Answer::Path(In("out.csv")).SetItem(1054, 1).SetItem(1055, 1));
    ASSERT_TRUE(AskExportFilePath(path, info, false));
    EXPECT_TRUE(info.openAfterExport);
    EXPECT_TRUE(info.mailAfterExport);

    // The next dialog shows them as they were left.
    DataExportInfo again;
    Testing::ScriptedUser::Queue(Testing::Answer::Path(In("out.csv")).SetItem(1055, 0));
    ASSERT_TRUE(AskExportFilePath(path, again, false));
    EXPECT_TRUE(again.openAfterExport);
    EXPECT_FALSE(again.mailAfterExport);

    // Without its child template a tick has nowhere to go.
    DataExportInfo plain;
    Testing::ScriptedUser::Queue(Testing::Answer::Path(In("out.csv")).SetItem(1054, 0).SetItem(1055, 1));
    ASSERT_TRUE(AskExportFilePath(path, plain, true));
    EXPECT_EQ(sOpenAfterExport, 1);
    EXPECT_EQ(sMailAfterExport, 0);
}

TEST_F(ExportDialog, CancelIsAQuietUserCancel) {
    DataExportInfo info;
    UniversalPath path;
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_FALSE(AskExportFilePath(path, info, false));
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 1u); // no alert follows the Cancel
    EXPECT_EQ(transcript[0].shown.kind, Testing::ShownKind::kSaveFile);
    EXPECT_EQ(info.GetForeignFileType(), OVTranslationData::FTCommaSep);
    EXPECT_FALSE(info.typeChanged);
}

TEST_F(ExportDialog, TheExportTaskShowsItsOwnProgressWindow) {
    OVExportManagerUI exporter;
    EXPECT_EQ(exporter.CreateExportTask(Quarn::OVExportManager::kExportTask, 0, 0, 10)->GetId(),
              OVExportManagerUI::kExportProgressTask);
    EXPECT_EQ(exporter.CreateExportTask(2301, 0, 0, 10)->GetId(), 2301);
}

} // namespace
