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
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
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

class XMLStepImport : public DocWindowFixture {
protected:
    // Runs a script of the one step without its dialog; the error it left.
    int32_t Run(const Quarn::XMLStepSource::Stored& stored) {
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::OVScript script(file.GetScriptCatalog());
        EXPECT_FALSE(script.Create(u"Import " + unistring::FromUTF8(std::to_string(++scripts))).IsError());
        Quarn::ScriptStep step(kImportRecords);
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
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::KTSerialKey<9> alias, field;
        EXPECT_TRUE(file.GetTableAliasCatalog().GetKeyByName(u"Contacts", alias));
        const Quarn::KTSerialKey<9> table = file.GetTableAliasCatalog().GetBaseTableKey(alias);
        EXPECT_TRUE(file.GetFieldCatalog(table)->GetKeyByName(u"First Name", field));
        Quarn::RefCountedObjPtr<Quarn::DBRowSet> all;
        EXPECT_FALSE(file.FindAll(alias, all).IsError());
        int count = 0;
        for (uint64_t offset = 1; all && offset <= all->GetRowCount(); ++offset) {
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
    std::ofstream(document) << "<?xml version=\"1.0\"?><orvel-records><fields>"
                               "<field name=\"First Name\"/><field name=\"City\"/></fields>"
                               "<record><value>Zephyrine</value><value>Quillford</value></record>"
                               "</orvel-records>";
    const unistring found = unistring::FromUTF8(document);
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
    int expected = 0;
    for (const auto& c : cases) {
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

} // namespace
