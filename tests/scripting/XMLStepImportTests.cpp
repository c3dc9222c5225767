// An Import Records step that keeps an XML source and performs without a
// dialog: the first of its files that exists is read, a calculation is worked
// out into an address, and a source that cannot be read imports nothing and
// leaves its error.
#include "DocWindowFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "exchange/import/ImportStepSource.h"
#include "exchange/import/OVImportXMLUI.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVTranslationData.h"
#include "ovengine/OVXMLStepSource.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using Quarn::OVXMLSourceSpec;
using Quarn::unistring;

constexpr int16_t kImportRecords = 35;

// Adds to the window fixture a way to run one import step and a way to count what it brought in.
// Each test gets a new fixture object, so the folder and the script counter start afresh with it.
class XMLStepImport : public DocWindowFixture {
protected:
    // Runs a script of the one step without its dialog; the error it left.
    int32_t Run(const Quarn::XMLStepSource::Stored& stored) {
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::OVScript script(file.GetScriptCatalog());
        // The counter keeps the names apart when one test runs several scripts in the same file:
        // "Import 1", "Import 2".
        EXPECT_FALSE(script.Create(u"Import " + unistring::FromUTF8(std::to_string(++scripts))).IsError());
        Quarn::ScriptStep step(kImportRecords);
        // The step must say two things about itself: that it shows no dialog, and that it carries
        // its own options, into which the stored source is written just below. The options have to
        // be filled before AddStep is given them.
        step.SetFlags(Quarn::ScriptStep::kNoDialog | Quarn::ScriptStep::kOwnOptions);
        Quarn::ScriptStepOptions options;
        Quarn::XMLStepSource::Write(stored, options);
        script.AddStep(step, {}, options);
        EXPECT_FALSE(script.Commit().IsError());
        runtime->SetCaptureErrors(true);
        EXPECT_FALSE(runtime->CallScript(window, file, script.GetKey(), Quarn::DBData()).IsError());
        return runtime->GetLastError();
    }

    // How many contacts have the first name.
    int Named(const unistring& name) {
        // Walks from names to keys: the occurrence "Contacts" gives its base table, the table's
        // field catalog gives "First Name", and the occurrence again gives the rows to look
        // through.
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::KTSerialKey<9> alias, field;
        EXPECT_TRUE(file.GetTableAliasCatalog().GetKeyByName(u"Contacts", alias));
        const Quarn::KTSerialKey<9> table = file.GetTableAliasCatalog().GetBaseTableKey(alias);
        EXPECT_TRUE(file.GetFieldCatalog(table)->GetKeyByName(u"First Name", field));
        Quarn::RefCountedObjPtr<Quarn::DBRowSet> all;
        EXPECT_FALSE(file.FindAll(alias, all).IsError());
        int count = 0;
        // Row offsets count from 1, so the last one equals the row count. A null row set ends the
        // loop at once and the answer is 0.
        for (uint64_t offset = 1; all && offset <= all->GetRowCount(); ++offset) {
            // A new value for each row, because the result of the read is ignored: text left from
            // the row before must not be counted a second time.
            Quarn::DBData data;
            (void)Quarn::DBRecord(file, table, all->GetRowKey(offset)).GetFieldData(field, data);
            count += data.GetAsText() == name ? 1 : 0;
        }
        return count;
    }

    Testing::TemporaryFolder folder;
    int scripts{0};
};

TEST_F(XMLStepImport, ReadsTheFirstFileFoundAndImportsNothingFromASourceItCannotRead) {
    ShowContactTable();
    const std::string document = folder.Append("people.xml");
    // The stream is a temporary, closed at the end of this statement, so the whole document is on
    // disk before an import opens it.
    std::ofstream(document) << "<?xml version=\"1.0\"?><orvel-records><fields>"
                               "<field name=\"First Name\"/><field name=\"City\"/></fields>"
                               "<record><value>Zephyrine</value><value>Quillford</value></record>"
                               "</orvel-records>";
    const unistring found = unistring::FromUTF8(document);
    // A path in a folder that does exist, to a file that is not written, so that the file alone is
    // missing.
    const unistring missing = unistring::FromUTF8(folder.Append("gone.xml"));
    const struct {
        const char* what;
        int16_t xml;
        unistring text; // the file list, or the formula
        int16_t xsl;
        unistring xslFiles;
        int32_t error;
        int imported;
    } cases[] = {
        {"a missing file, then one found", OVXMLSourceSpec::kFile, missing + u"\r" + found, OVXMLSourceSpec::kNone,
         {}, 0, 1},
        {"no file found", OVXMLSourceSpec::kFile, missing, OVXMLSourceSpec::kNone, {}, Quarn::DBError::kFileNotFound, 0},
        {"a style sheet none of whose files is found", OVXMLSourceSpec::kFile, found, OVXMLSourceSpec::kFile, missing,
         Quarn::DBError::kFileNotFound, 0},
        {"a calculation that makes no web address", OVXMLSourceSpec::kCalculation, u"\"file://\" & \"" + found + u"\"",
         OVXMLSourceSpec::kNone, {}, Quarn::OVXMLError::kUnreachable, 0},
    };
    // Imported records stay in the table from case to case, so the total is carried along. It is 1
    // after the first row and must still be 1 after the other three; a failing import that let its
    // record in would make it 2.
    int expected = 0;
    for (const auto& c : cases) {
        // A new description for each row, so that nothing set for one kind of source is left in
        // the next. The row's text goes to the file list for a file source and to the formula
        // otherwise.
        Quarn::XMLStepSource::Stored stored;
        stored.xml.kind = c.xml;
        (c.xml == OVXMLSourceSpec::kFile ? stored.xmlFiles : stored.xml.formula) = c.text;
        stored.xsl.kind = c.xsl;
        stored.xslFiles = c.xslFiles;
        EXPECT_EQ(Run(stored), c.error) << c.what;
        expected += c.imported;
        EXPECT_EQ(Named(u"Zephyrine"), expected) << c.what;
    }
}

// Stating a step's XML sources in its definition dialog: file lists edited in
// the list dialog, an address, a calculation; an address the import could not
// fetch is refused in place; a cancel keeps all the step kept.
TEST_F(XMLStepImport, TheDefinitionDialogStatesWhatTheStepKeeps) {
    using Testing::Answer;
    using Testing::ScriptedUser;
    using D = CSpecifyXMLDialogBase;
    constexpr int kFileList = 100; // the list dialog's text
    ShowContactTable();
    const std::string document = folder.Append("friends.xml");
    std::ofstream(document) << "<?xml version=\"1.0\"?><orvel-records><fields><field name=\"First Name\"/></fields>"
                               "<record><value>Ottoline</value></record></orvel-records>";
    // The paths are put in the form a user types, since they serve both as the text entered in the
    // list dialog and as the text the step is expected to keep.
    const unistring missing = Quarn::UniversalPath::FromPlatform(folder.Append("gone.xml")).GetUserEntryFormat();
    const unistring found = Quarn::UniversalPath::FromPlatform(document).GetUserEntryFormat();
    // No file of this name is written, and the first row still expects success: stating a style
    // sheet's path does not need the file to be there.
    const unistring sheet = Quarn::UniversalPath::FromPlatform(folder.Append("s.xsl")).GetUserEntryFormat();
    const unistring formula = u"\"https://example.invalid/\" & \"f.xml\"";
    // A step that already keeps something: an XML source by calculation and a style sheet by
    // address. The rows that begin with it show what a change drops, what it leaves and what a
    // cancel restores.
    Quarn::XMLStepSource::Stored calculated;
    calculated.xml = {OVXMLSourceSpec::kCalculation, {}, {}, formula};
    calculated.xsl = {OVXMLSourceSpec::kHTTP, {}, u"http://example.invalid/s.xsl", {}};
    // The answers follow the windows in the order they open. The file and calculation radios bring
    // up a dialog of their own, so the answer after them belongs to it; the address radio opens
    // none, so the next answer goes to the definition dialog again. In the refused row the third
    // answer closes the alert. Changing to an address drops the formula kept before.
    const struct {
        const char* what;
        Quarn::XMLStepSource::Stored before;
        std::vector<Answer> answers;
        int32_t error;
        Quarn::XMLStepSource::Stored after;
    } cases[] = {
        {"two files, the first missing, and a style sheet's file",
         {},
         {Answer::Button(D::kXMLFileRadio), Answer::Button(1).SetItem(kFileList, missing + u"\r" + found),
          Answer::Button(D::kXSLFileRadio), Answer::Button(1).SetItem(kFileList, sheet), Answer::Button(1)},
         0,
         {{OVXMLSourceSpec::kFile, {}, {}, {}}, {OVXMLSourceSpec::kFile, {}, {}, {}}, missing + u"\r" + found, sheet}},
        {"an address, the style sheet off",
         calculated,
         {Answer::Button(D::kXMLHTTPRadio),
          Answer::Button(1).SetItem(D::kXMLHTTPText, u"https://example.invalid/a.xml").SetItem(D::kUseXSLBox, 0)},
         0,
         // The style sheet's address stays for when it is turned on again.
         {{OVXMLSourceSpec::kHTTP, {}, u"https://example.invalid/a.xml", {}},
          {OVXMLSourceSpec::kNone, {}, u"http://example.invalid/s.xsl", {}},
          {},
          {}}},
        {"a calculation, stated in the calculation dialog",
         {},
         {Answer::Button(D::kXMLCalcRadio), Answer::Button(IDOK).SetItem(101, formula), Answer::Button(1)},
         0,
         {{OVXMLSourceSpec::kCalculation, {}, {}, formula}, {}, {}, {}}},
        {"what the step kept, opened and confirmed", calculated, {Answer::Button(1)}, 0, calculated},
        {"an address of another scheme refused, then mended",
         {},
         {Answer::Button(D::kXMLHTTPRadio), Answer::Button(1).SetItem(D::kXMLHTTPText, u"ftp://example.invalid/a.xml"),
          Answer::Button(1), Answer::Button(1).SetItem(D::kXMLHTTPText, u"http://example.invalid/b.xml")},
         0,
         {{OVXMLSourceSpec::kHTTP, {}, u"http://example.invalid/b.xml", {}}, {}, {}, {}}},
        {"a file list, then cancelled",
         calculated,
         {Answer::Button(D::kXMLFileRadio), Answer::Button(1).SetItem(kFileList, found), Answer::Button(IDCANCEL)},
         Quarn::DBError::kUserCancel,
         calculated},
    };
    for (const auto& c : cases) {
        // Starts each row with an empty transcript and no answers left from the row before. The
        // loops further down read the transcript from its beginning and rely on this.
        ScriptedUser::Reset();
        for (const Answer& answer : c.answers) ScriptedUser::Queue(answer);
        Quarn::ScriptStep step(kImportRecords);
        Quarn::ScriptStepOptions options;
        Quarn::XMLStepSource::Write(c.before, options);
        // A mark outside the XML source, set after Write. A confirmed dialog is expected to leave
        // the name empty, a cancelled one to leave "kept", which shows whether the options were
        // replaced or left alone.
        options.name = u"kept";
        const Quarn::DBError result =
            SpecifyImportSourceForStep(*window, Quarn::OVTranslationData::FTXML, step, options, 0);
        // The windows shown, one to a line, are added to the failure messages, because a wrong
        // answer order is hard to find from the kept values alone.
        std::string shown;
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            shown += ScriptedUser::FormatLine(entry) + "\n";
        EXPECT_EQ(result.GetError(), c.error) << c.what << "\n" << shown;
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u) << c.what << "\n" << shown;
        // The step is marked as having its own options only on success. It starts without the
        // flag, so a cancel must not have set it.
        EXPECT_EQ(step.HasFlag(Quarn::ScriptStep::kOwnOptions), c.error == 0) << c.what;
        EXPECT_EQ(options.name, c.error == 0 ? unistring() : u"kept") << c.what;
        Quarn::XMLStepSource::Stored kept;
        // Reading must work after a cancel too, where the options still hold what Write put there
        // before the dialog.
        ASSERT_TRUE(Quarn::XMLStepSource::Read(options, kept)) << c.what;
        EXPECT_EQ(kept.xml.kind, c.after.xml.kind) << c.what;
        EXPECT_EQ(kept.xml.http, c.after.xml.http) << c.what;
        EXPECT_EQ(kept.xml.formula, c.after.xml.formula) << c.what;
        EXPECT_EQ(kept.xsl.kind, c.after.xsl.kind) << c.what;
        EXPECT_EQ(kept.xsl.http, c.after.xsl.http) << c.what;
        EXPECT_EQ(kept.xmlFiles, c.after.xmlFiles) << c.what;
        EXPECT_EQ(kept.xslFiles, c.after.xslFiles) << c.what;
        // Whether an alert is expected is read from the row's name: the word "refused" in `what`
        // is part of the test, so rewording a row can change its outcome.
        const bool refused = std::string(c.what).find("refused") != std::string::npos;
        bool alerted = false;
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            alerted = alerted || entry.shown.kind == Testing::ShownKind::kAlert;
        EXPECT_EQ(alerted, refused) << c.what << "\n" << shown;
    }

}

} // namespace
