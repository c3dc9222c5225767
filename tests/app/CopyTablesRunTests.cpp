// The table copy's run: File/Import Records/Into New Table... on another
// database file copies its first table whole into the sample, with its
// fields' definitions, imports its records, and logs the copy beside the file.

#include "AppFixture.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using CopyTablesRun = SampleRunFixture;
using namespace Quarn;

/// The dark pixels of a box of the picture: text drawn there.
int DarkPixelsIn(const IImage& image, int left, int right, int top, int bottom) {
    // Edges are half-open: right and bottom are left out, so a box whose right does not exceed its
    // left counts nothing and returns 0.
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = image.GetPixel(x, y);
            // The test yields 0 or 1, which is added to the count. Red, green and blue must each
            // lie below 0x60: 0x5F5F5F counts, but a saturated blue such as 0x0000FF does not. The
            // top byte is ignored.
            dark += ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
        }
    return dark;
}

// Plays the script once, then checks its outcome from several sides: the dialogs shown, the
// records and field definitions in the copy, the log, and a picture written during the run.
TEST_F(CopyTablesRun, CopyTablesBringsTheOtherFilesTableWithItsFieldsAndRecords) {
    // The folder must exist first, since copy_file makes no parent folders and throws when it
    // fails.
    std::filesystem::create_directories(mFiles.Append("build/bin/transfer"));
    std::filesystem::copy_file(OV_TRANSFER_SOURCE_FILE, mFiles.Append("build/bin/transfer/Transfer Source.ovp12"));
    ASSERT_EQ(Play("copy-tables.txt"), 0);
    size_t summaries = 0;
    // Both the kind and the id must match, so another kind of entry with the same number is not
    // counted.
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        summaries += entry.shown.kind == Testing::ShownKind::kDialog && entry.shown.id == 4121;
    EXPECT_EQ(summaries, 1u) << "the copy's summary";

    EXPECT_EQ(TableText(Copy(), u"Orders", u"Item", 1), u"Lamp frame");
    EXPECT_EQ(TableText(Copy(), u"Orders", u"Total", 2), u"30");
    // A fourth record would mean too many were imported; the log below gives three as well.
    EXPECT_EQ(TableText(Copy(), u"Orders", u"Item", 4), u"<no record>");
    {
        OVSession session;
        DBError error;
        // Declared after the session, so this reference is released before the session is
        // destroyed.
        RefCountedObjPtr<DBFileUser> opened;
        (void)session.OpenFileUser(error, opened, UniversalPath::FromPlatform(Copy()), nullptr,
                                   DBAuthenticationInfo(), 0);
        // The call's result is dropped, so this pointer is what tells whether the file opened.
        ASSERT_TRUE(opened);
        KTSerialKey<9> orders;
        ASSERT_TRUE(opened->GetTableCatalog().GetKeyByName(u"Orders", orders));
        DBFieldCatalog& fields = *opened->GetFieldCatalog(orders);
        struct Expected {
            const char16_t* name;
            int32_t type, data;
        };
        const Expected expected[] = {
            {u"Item", DBField::kFieldTypeData, DBField::kDataText},
            {u"Quantity", DBField::kFieldTypeData, DBField::kDataNumber},
            {u"Price", DBField::kFieldTypeData, DBField::kDataNumber},
            {u"Ordered On", DBField::kFieldTypeData, DBField::kDataDate},
            {u"Ordered At", DBField::kFieldTypeData, DBField::kDataTime},
            {u"Stamp", DBField::kFieldTypeData, DBField::kDataTimestamp},
            {u"Picture", DBField::kFieldTypeData, DBField::kDataContainer},
            {u"Total", DBField::kFieldTypeCalculation, DBField::kDataNumber},
        };
        // The loop below only looks up expected names and would miss an extra field; the count
        // rules that out.
        ASSERT_EQ(fields.GetMemberCount(), std::size(expected));
        for (const Expected& e : expected) {
            KTSerialKey<9> key;
            ASSERT_TRUE(fields.GetKeyByName(e.name, key)) << ToUTF8(e.name);
            EXPECT_EQ(DBField(fields, key).GetFieldType(), e.type) << ToUTF8(e.name);
            EXPECT_EQ(DBField(fields, key).GetDataType(), e.data) << ToUTF8(e.name);
        }
        KTSerialKey<9> total, context;
        unistring text;
        ASSERT_TRUE(fields.GetKeyByName(u"Total", total));
        ASSERT_FALSE(DBField(fields, total).GetCalculationText(DBField::kCalcFormula, context, text).IsError());
        EXPECT_EQ(text, u"Quantity * Price");
        (void)session.CloseFileUser(error, opened.get());
    }
    // The copy's lines come first in the log beside the file, then the records'.
    const std::string log = FileBytes(ProgramFolder() + "/runs/Import.log");
    // Each search starts where the last match began, so the lines must appear in this order,
    // though other text may stand between them.
    size_t at = 0;
    for (const char* line : {"A new table is made for the records imported.",
                             "Copying tables from \"Transfer Source.ovp12\".", "Copied fields: 8.", "Copied tables: 1.",
                             "The copy is complete.", "The new table was made.", "3 records read, 3 imported"}) {
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
        // Searching on from npos would fail for every later line too, so only the first one
        // missing is reported.
        if (at == std::string::npos) break;
    }

    const IImage::Ptr picture = Picture("copied-table.png");
    ASSERT_NE(picture, nullptr);
    // The box is 78 by 14 pixels, 1092 in all, and at least 41 must be dark.
    EXPECT_GT(DarkPixelsIn(*picture, 22, 100, 40, 54), 40) << "the first record's item";
}

} // namespace
