// XML imports and exports: the records grammar out and back, foreign XML
// through a style sheet (from a file or a loopback HTTP server the test
// starts), and every way a source can fail, each ending with its own error
// and no record imported or file written.
#include "EntrySession.h"
#include "SolutionFixture.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/OVExportManager.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVImportXML.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/OVXMLRecords.h"
#include "ovengine/OVXMLSource.h"
#include "ovengine/OVXMLStepSource.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

using namespace Quarn;
using namespace OVTest;

// Reads in binary, so a carriage return in an exported file reaches the comparison as written. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Sample(const char* name) {
    return ReadAll(std::string(OV_XML_SAMPLES) + "/" + name);
}

/// Serves fixed bodies by path on 127.0.0.1 until destroyed; other paths get 404.
class LoopbackHTTP {
public:
    // Binds, listens and learns its port before the thread starts. If any of these steps fails,
    // the port stays 0 and no thread runs, which the destructor allows for by asking whether the
    // thread is joinable.
    explicit LoopbackHTTP(std::map<std::string, std::string> bodies) : mBodies(std::move(bodies)) {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port stays 0, so the system picks a free one and tests running side by side do not
        // collide. getsockname then writes the chosen port back into the same structure.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(mSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(mSocket, 8) != 0 ||
            getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
        // Started last, when the socket and bodies are in place. From here on only this thread
        // reads the bodies, and nothing changes them, so they need no lock.
        mThread = std::thread([this] { Serve(); });
    }
    // The order matters: the flag ends the loop, the join waits for it, and only then is the
    // socket closed, so the thread never polls or accepts on a closed descriptor.
    ~LoopbackHTTP() {
        mStop = true;
        if (mThread.joinable()) mThread.join();
        close(mSocket);
    }
    // The path must begin with a slash. It may carry a query, which Serve cuts off before it looks
    // the path up.
    std::u16string Address(const std::string& path) const {
        return unistring::FromUTF8("http://127.0.0.1:" + std::to_string(mPort) + path);
    }

private:
    // Handles one client at a time, one request per connection, on the server's own thread.
    void Serve() {
        while (!mStop) {
            pollfd waiting{mSocket, POLLIN, 0};
            // The wait ends after 50 milliseconds even when no client comes, so a set stop flag is
            // soon noticed. A timeout and a failed poll both go back to the flag.
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int client = accept(mSocket, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char buffer[4096];
            // A request can arrive in several pieces, so reading goes on until the blank line that
            // ends the headers. If the client closes early, whatever came is used.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, size_t(got));
            }
            // Takes the second word of the request line. For "GET /suppliers.xsl HTTP/1.1" the
            // start is 4 and the path runs to the next space. If there is no space at all, npos
            // plus one wraps to 0 and the whole text is taken, so substr stays in range.
            const size_t start = request.find(' ') + 1;
            std::string path = request.substr(start, request.find(' ', start) - start);
            // Without a question mark find gives npos, the largest size, and the minimum keeps the
            // path whole. "/feeds/suppliers.xml?day=1" is cut to its first 20 characters, which is
            // the key in the map.
            path.resize(std::min(path.size(), path.find('?')));
            const auto found = mBodies.find(path);
            const std::string body = found == mBodies.end() ? "missing" : found->second;
            // The length is that of the body actually sent, so the 404 reply counts the seven
            // bytes of "missing".
            const std::string reply = std::string(found == mBodies.end() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
                                      "\r\nContent-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body;
            (void)send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    std::map<std::string, std::string> mBodies;
    int mSocket{-1};
    uint16_t mPort{0};
    // Set by the destructor on the test's thread and read by Serve on its own, hence atomic.
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

/// An XML import whose user takes the sources as the profile has them.
class AnsweredXML : public OVImportXML {
public:
    using OVImportXML::OVImportXML;
    // True with both arguments left alone lets the import go on with the profile it was
    // constructed with.
    bool SpecifyXMLSource(OVXMLImportProfile&, DBError&) override { return true; }
};

/// An import whose XML translator reads with the profile given.
class ProfiledImport : public OVImportManager {
public:
    ProfiledImport(OVWindowModel& window, OVXMLImportProfile profile)
        : OVImportManager(window), mProfile(std::move(profile)) {}
    // The manager gets its translators through this service, so replacing the service is enough to
    // put AnsweredXML in place of the usual XML translator.
    std::unique_ptr<OVImportTranslatorService> CreateTranslatorService() override {
        struct Service : OVImportTranslatorService {
            explicit Service(const OVXMLImportProfile& p) : profile(p) {}
            std::unique_ptr<OVImportTranslator> Construct(QuadChar type) override {
                // Only the XML type is replaced; other types still get the base service's
                // translator.
                if (type == OVTranslationData::FTXML) return std::make_unique<AnsweredXML>(profile);
                return OVImportTranslatorService::Construct(type);
            }
            // A copy, so the service does not depend on how long the manager that made it lives.
            OVXMLImportProfile profile;
        };
        return std::make_unique<Service>(mProfile);
    }

private:
    OVXMLImportProfile mProfile;
};

/// An export of the layout's fields to the path, with the XML options given.
class XMLExport : public OVExportManager {
public:
    // The file type is set here because the two overrides below supply only the path and the
    // fields.
    explicit XMLExport(const std::string& path) : mPath(UniversalPath::FromPlatform(path)) {
        GetExportInfo().SetForeignFileType(OVTranslationData::FTXMLExport);
    }
    bool AskExportFile(UniversalPath& path, DataExportInfo&, int32_t, bool) override {
        path = mPath;
        return true;
    }
    // The fields are taken from the window when the question is asked, so the window must already
    // be on the layout to be exported. SetUp puts it on the form layout.
    bool AskExportOrder(OVWindowModel& window, OVExportOptions& options, QuadChar, bool, const OVLayout*,
                        bool) override {
        options.SetPlainFields(LayoutFields(window));
        return true;
    }

private:
    UniversalPath mPath;
};

// Opens a window on the form layout for each test and offers helpers that read a whole table as
// text, write source files into the test's folder and start a profile from a file.
class XMLImportExportTest : public SolutionTest<EntrySession<ActiveObjectBase>> {
protected:
    // The base set-up comes first because the session, file and keys used below belong to it. A
    // failed assertion here keeps the test body from running with a null window.
    void SetUp() override {
        SolutionTest::SetUp();
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
    }
    // Gives one inner vector per record, in the order FindAll returns them, with the fields in
    // list order. No repetition is set in the field spec, so a repeating field shows its first
    // value only.
    std::vector<std::vector<unistring>> Values(const KTAbstractKey& occurrence) {
        std::vector<std::vector<unistring>> values;
        RefCountedObjPtr<DBRowSet> all;
        EXPECT_FALSE(fileUser->FindAll(occurrence, all).IsError());
        // Fields belong to the base table, so the occurrence is resolved to it first; the values
        // are still read through the occurrence.
        DBFieldCatalog* fields = fileUser->GetFieldCatalog(fileUser->GetTableAliasCatalog().GetBaseTableKey(occurrence));
        // Row offsets start at 1 and include the row count. If the find failed and left no row
        // set, the loop is skipped and the result is empty.
        for (uint64_t offset = 1; all && offset <= all->GetRowCount(); ++offset) {
            DBCursor cursor(all.get(), offset);
            auto& row = values.emplace_back();
            for (const KTSerialKey<9>& field : fields->GetOrder(KList)) {
                DBData value;
                EXPECT_FALSE(fileUser->GetFieldData(DBFieldSpec(occurrence, field), cursor, value).IsError());
                row.push_back(value.GetAsText());
            }
        }
        return values;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder.Append(name);
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before its path is handed out. An existing file of the same name is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Fills in the document's source only; the caller sets the style sheet's source afterwards.
    static OVXMLImportProfile FileProfile(const std::string& xml) {
        OVXMLImportProfile profile;
        profile.XML() = {OVXMLSourceSpec::kFile, UniversalPath::FromPlatform(xml), {}, {}};
        return profile;
    }

    OVWindowModel* window{nullptr};
};

// The sample supplier list through its style sheet, once from files and
// once from HTTP addresses: a new table named after the document, its
// fields the grammar's, one record per supplier with the phones as
// repetitions and the markup characters back as they were.
TEST_F(XMLImportExportTest, AForeignDocumentImportsThroughItsStyleSheet) {
    // Declared outside the loop, so it is still serving when the second pass asks for the document
    // and then the sheet.
    LoopbackHTTP server({{"/suppliers.xsl", Sample("suppliers-to-records.xsl")},
                         {"/feeds/suppliers.xml", Sample("suppliers.xml")}});
    for (const bool fromHTTP : {false, true}) {
        OVXMLImportProfile profile = FileProfile(std::string(OV_XML_SAMPLES) + "/suppliers.xml");
        if (fromHTTP) {
            // The query must not get in the way of naming the table: the check below expects the
            // same name as for the file.
            profile.XML() = {OVXMLSourceSpec::kHTTP, {}, server.Address("/feeds/suppliers.xml?day=1"), {}};
            profile.XSL().kind = OVXMLSourceSpec::kHTTP;
            profile.XSL().http = server.Address("/suppliers.xsl");
        } else {
            profile.XSL().kind = OVXMLSourceSpec::kFile;
            // The first file of the list that exists is the style sheet.
            profile.SetXSLFileList({UniversalPath::FromPlatform(folder.Append("gone.xsl")),
                                    UniversalPath::FromPlatform(std::string(OV_XML_SAMPLES) +
                                                                "/suppliers-to-records.xsl")});
        }
        ProfiledImport importer(*window, profile);
        ASSERT_FALSE(importer.SetupImport({}, true, false).IsError());
        ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTXML).IsError()) << fromHTTP;
        EXPECT_EQ(importer.GetRecordsImported(), 3);
        const KTSerialKey<9> made = importer.GetOptions().GetTableAliasKey();
        // Compares only the first nine characters, the length of "suppliers", because both passes
        // make a table from the same document and whatever follows the name is not checked.
        EXPECT_EQ(fileUser->GetTableAliasCatalog().GetMemberName(made).substr(0, 9), u"suppliers");
        // Row and field order count in this comparison. The third supplier has no phone, which
        // must come back as empty text without shifting the field after it.
        const std::vector<std::vector<unistring>> expected{
            {u"Brennan Timber & Sons", u"Quillford", u"Ireland", u"+353 1 555 0101", u"4"},
            {u"Voss Glaswerk", u"L\u00FCbeck", u"Germany", u"+49 451 555 2030", u"5"},
            {u"O'Dell \"Quick\" Freight", u"Cork", u"Ireland", u"", u"3"}};
        EXPECT_EQ(Values(made), expected);
        // The second phone is the field's second repetition.
        DBFieldCatalog* fields = fileUser->GetFieldCatalog(fileUser->GetTableAliasCatalog().GetBaseTableKey(made));
        // Index 3 is the fourth field, the phone column of the rows expected above.
        const KTSerialKey<9> phones = fields->GetOrder(KList)[3];
        RefCountedObjPtr<DBRowSet> all;
        ASSERT_FALSE(fileUser->FindAll(made, all).IsError());
        // Values reads no further than the first repetition, so the second one is asked for with a
        // spec of its own, on the first record.
        DBFieldSpec second(made, phones);
        second.SetRepetition(2);
        DBData value;
        ASSERT_FALSE(fileUser->GetFieldData(second, DBCursor(all.get(), 1), value).IsError());
        EXPECT_EQ(value.GetAsText(), u"+353 87 555 0102");
    }
}

// Each broken source ends the import with its error before a record is read:
// the window's table keeps its three records.
TEST_F(XMLImportExportTest, ABrokenSourceEndsWithItsErrorAndNoRecords) {
    const std::string records = Sample("suppliers.xml");
    const std::string goodSheet = Sample("suppliers-to-records.xsl");
    // Holds the grammar's own root element, so a sheet that did manage to copy this file would
    // produce that root and not some foreign text.
    const std::string secret = Write("secret.txt", "<orvel-records/>");
    // Left open on purpose: each case adds its templates and the closing tag. The exsl prefix is
    // declared for the case that tries to write a file.
    const std::string sheetHead = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                                  "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">";
    LoopbackHTTP server({{"/good.xsl", goodSheet}});
    struct Case {
        const char* what;
        std::string document;
        int16_t sheetKind;
        std::string sheet;  // the bytes of a style sheet file, or an address's path
        int32_t error;
    };
    // The expected error tells which stage must stop the import: parsing, the grammar, the style
    // sheet or the fetch. good.xsl is written to the folder before the loop, so the import and
    // file address cases cannot fail merely because that file is absent. The sheet with a document
    // type loses whatever precedes its root element, since an XML declaration may not follow other
    // text.
    const Case cases[] = {
        {"malformed", "<orvel-records><fields>", OVXMLSourceSpec::kNone, "", OVXMLError::kMalformed},
        {"document type",
         "<!DOCTYPE r [<!ENTITY e \"x\">]><orvel-records><fields><field name=\"&e;\"/></fields></orvel-records>",
         OVXMLSourceSpec::kNone, "", OVXMLError::kMalformed},
        {"foreign without a sheet", records, OVXMLSourceSpec::kNone, "", OVXMLError::kNotInGrammar},
        {"more values than fields",
         "<orvel-records><fields><field name=\"A\"/></fields><record><value>1</value><value>2</value></record>"
         "</orvel-records>",
         OVXMLSourceSpec::kNone, "", OVXMLError::kNotInGrammar},
        {"unknown type", "<orvel-records><fields><field name=\"A\" type=\"blob\"/></fields></orvel-records>",
         OVXMLSourceSpec::kNone, "", OVXMLError::kNotInGrammar},
        {"not a style sheet", records, OVXMLSourceSpec::kFile, "<p>hello</p>", OVXMLError::kStyleSheetFailed},
        {"a document type before the sheet", "<!DOCTYPE catalogue SYSTEM \"" + secret + "\"><catalogue/>",
         OVXMLSourceSpec::kFile, goodSheet, OVXMLError::kMalformed},
        {"a sheet with a document type", records, OVXMLSourceSpec::kFile,
         "<!DOCTYPE s [<!ENTITY e SYSTEM \"" + secret + "\">]>" + goodSheet.substr(goodSheet.find("<xsl:stylesheet")),
         OVXMLError::kStyleSheetFailed},
        {"a sheet that stops", records, OVXMLSourceSpec::kFile,
         sheetHead + "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">no</xsl:message></xsl:template>"
                     "</xsl:stylesheet>",
         OVXMLError::kStyleSheetFailed},
        {"a sheet reading another file", records, OVXMLSourceSpec::kFile,
         sheetHead + "<xsl:template match=\"/\"><xsl:copy-of select=\"document('" + secret +
             "')\"/></xsl:template></xsl:stylesheet>",
         OVXMLError::kStyleSheetFailed},
        {"a sheet writing a file", records, OVXMLSourceSpec::kFile,
         sheetHead + "<xsl:template match=\"/\"><exsl:document href=\"" + folder.Append("written.xml") +
             "\"><x/></exsl:document></xsl:template></xsl:stylesheet>",
         OVXMLError::kStyleSheetFailed},
        {"a sheet importing another", records, OVXMLSourceSpec::kFile,
         sheetHead + "<xsl:import href=\"" + folder.Append("good.xsl") + "\"/></xsl:stylesheet>",
         OVXMLError::kStyleSheetFailed},
        {"an address not found", records, OVXMLSourceSpec::kHTTP, "/missing.xsl", OVXMLError::kUnreachable},
        {"an address nobody answers", records, OVXMLSourceSpec::kHTTP, "http://127.0.0.1:1/x.xsl",
         OVXMLError::kUnreachable},
        {"a file address", records, OVXMLSourceSpec::kHTTP, "file://" + folder.Append("good.xsl"),
         OVXMLError::kUnreachable},
    };
    (void)Write("good.xsl", goodSheet);
    // Holds the values and not just a count, so a changed record would show up as well as an added
    // one.
    const auto before = Values(keys.occurrence);
    for (const Case& c : cases) {
        // Every case overwrites the same source.xml, and the file kind also overwrites sheet.xsl,
        // so nothing of the previous case is read again.
        OVXMLImportProfile profile = FileProfile(Write("source.xml", c.document));
        profile.XSL().kind = c.sheetKind;
        if (c.sheetKind == OVXMLSourceSpec::kFile)
            profile.SetXSLFileList({UniversalPath::FromPlatform(Write("sheet.xsl", c.sheet))});
        // Text beginning with a slash is a path on the test's server; "/missing.xsl" gets its 404.
        // Anything else is used as a complete address.
        if (c.sheetKind == OVXMLSourceSpec::kHTTP)
            profile.XSL().http = c.sheet.starts_with("/") ? server.Address(c.sheet) : unistring::FromUTF8(c.sheet);
        ProfiledImport importer(*window, profile);
        ASSERT_FALSE(importer.SetupImport({}, false, false).IsError());
        EXPECT_EQ(importer.PerformImport(OVTranslationData::FTXML).GetError(), c.error) << c.what;
        // The error alone would not show that the import stopped before its first record.
        EXPECT_EQ(importer.GetRecordsRead(), 0) << c.what;
    }
    // Checked once after the loop, so a record imported by any of the cases would be found here.
    EXPECT_EQ(Values(keys.occurrence), before);
    EXPECT_FALSE(std::filesystem::exists(folder.Append("written.xml")));
}

// An export in the grammar reads back as the records it wrote, repetitions
// and characters XML escapes included; through a style sheet the file is
// the style sheet's output; a failing style sheet leaves the old file.
TEST_F(XMLImportExportTest, AnExportParsesBackOrIsTheStyleSheetsOutput) {
    {
        // The block ends the record object before the export begins, and the commit makes the new
        // value part of what is exported.
        DBRecord row(*fileUser, keys.table, keys.records[0]);
        DBData value;
        // The line break is the hard part: an XML parser turns a literal carriage return and line
        // feed into a line feed alone, so the text returns unchanged only if the export writes the
        // carriage return as a character reference.
        ASSERT_FALSE(value.SetAsText(u"<Ada & \"Bo\">\r\nZo\u00EB").IsError());
        ASSERT_FALSE(row.SetFieldData(keys.firstName, value).IsError());
        ASSERT_FALSE(row.Commit().IsError());
    }
    const std::string plain = folder.Append("plain.xml");
    XMLExport exporter(plain);
    ASSERT_FALSE(exporter.PerformExport(*window).IsError());
    EXPECT_EQ(exporter.GetRecordsExported(), 3);
    OVXMLRecords read;
    ASSERT_FALSE(read.Read(ReadAll(plain)).IsError());
    // Fatal on a mismatch, because the lines below index into the columns and, after the next such
    // check, into the records.
    ASSERT_EQ(read.columns.size(), 2u);
    EXPECT_EQ(read.columns[0].name, u"First Name");
    ASSERT_EQ(read.records.size(), 3u);
    // Each field holds a list of repetitions, so a single value is compared as a list of one.
    EXPECT_EQ(read.records[0][0], std::vector<unistring>{u"<Ada & \"Bo\">\r\nZo\u00EB"});

    const std::string html = folder.Append("table.html");
    XMLExport styled(html);
    styled.GetXMLProfile().SetStyleSheetKind(OVXMLExportProfile::kStyleSheetFile);
    styled.GetXMLProfile().SetXSLFileList({UniversalPath::FromPlatform(std::string(OV_XML_SAMPLES) +
                                                                       "/records-to-html.xsl")});
    ASSERT_FALSE(styled.PerformExport(*window).IsError());
    const std::string page = ReadAll(html);
    EXPECT_NE(page.find("<th>First Name</th>"), std::string::npos) << page;
    // The quotes stay plain because they need no escaping in element text. The search stops before
    // the line break, whose form in the page is not checked.
    EXPECT_NE(page.find("&lt;Ada &amp; \"Bo\"&gt;"), std::string::npos) << page;

    // Aims at the page just written, so the final comparison shows that the failed export left
    // that file byte for byte as it was. Its sheet is well-formed XML but no style sheet.
    XMLExport failing(html);
    failing.GetXMLProfile().SetStyleSheetKind(OVXMLExportProfile::kStyleSheetFile);
    failing.GetXMLProfile().SetXSLFileList({UniversalPath::FromPlatform(Write("bad.xsl", "<p/>"))});
    EXPECT_EQ(failing.PerformExport(*window).GetError(), OVXMLError::kStyleSheetFailed);
    EXPECT_EQ(failing.GetRecordsExported(), 0);
    EXPECT_EQ(ReadAll(html), page);
}

// A step's XML sources go into its options and come back as they were, for
// every kind of document and style sheet; options that hold another source,
// or kinds out of range, are no XML source.
TEST(XMLStepSource, KeepsEveryKindAndRefusesOthers) {
    // Four pairs are enough to use each of the three document kinds and each of the four style
    // sheet kinds at least once.
    const struct {
        int16_t xml;
        int16_t xsl;
    } kinds[] = {{OVXMLSourceSpec::kFile, OVXMLSourceSpec::kNone},
                 {OVXMLSourceSpec::kHTTP, OVXMLSourceSpec::kFile},
                 {OVXMLSourceSpec::kCalculation, OVXMLSourceSpec::kHTTP},
                 {OVXMLSourceSpec::kFile, OVXMLSourceSpec::kCalculation}};
    for (const auto& k : kinds) {
        XMLStepSource::Stored stored;
        // A calculation's text goes into the formula and any other kind's into the address, even
        // for a file or no sheet at all.
        stored.xml.kind = k.xml;
        stored.xsl.kind = k.xsl;
        (k.xml == OVXMLSourceSpec::kCalculation ? stored.xml.formula : stored.xml.http) = u"\"http://h/\" & Name";
        (k.xsl == OVXMLSourceSpec::kCalculation ? stored.xsl.formula : stored.xsl.http) = u"https://h/s.xsl";
        // Two entries parted by a carriage return, one bare and one with a file prefix; the list
        // must come back as the same text.
        stored.xmlFiles = u"a.xml\rfile:/data/b.xml";
        stored.xslFiles = u"s.xsl";
        ScriptStepOptions options;
        XMLStepSource::Write(stored, options);
        XMLStepSource::Stored back;
        ASSERT_TRUE(XMLStepSource::Read(options, back)) << k.xml << k.xsl;
        EXPECT_EQ(back.xml.kind, k.xml);
        EXPECT_EQ(back.xsl.kind, k.xsl);
        // All texts are compared whatever the kind, so a text the chosen kind does not use must
        // survive too. In the first pair, a file with no sheet, both addresses are filled and must
        // return.
        EXPECT_EQ(back.xml.formula, stored.xml.formula);
        EXPECT_EQ(back.xml.http, stored.xml.http);
        EXPECT_EQ(back.xsl.formula, stored.xsl.formula);
        EXPECT_EQ(back.xsl.http, stored.xsl.http);
        EXPECT_EQ(back.xmlFiles, stored.xmlFiles);
        EXPECT_EQ(back.xslFiles, stored.xslFiles);
    }

    // Options marked by hand as holding a source other than XML, with a name that must not be
    // taken for part of one.
    ScriptStepOptions odbc;
    odbc.name = u"Orders";
    odbc.values[XMLStepSource::kSourceValue] = 1;
    // The marker text shows whether a refused read writes to its result. The same object goes
    // through every refusal below and must still say "kept" at the end.
    XMLStepSource::Stored untouched;
    untouched.xmlFiles = u"kept";
    EXPECT_FALSE(XMLStepSource::Read(odbc, untouched));
    EXPECT_FALSE(XMLStepSource::Read(ScriptStepOptions(), untouched));
    for (const auto& [subKey, kind] : {std::pair{XMLStepSource::kXMLKindValue, 0}, std::pair{XMLStepSource::kXMLKindValue, 4},
                                       std::pair{XMLStepSource::kXSLKindValue, -1}}) {
        ScriptStepOptions bad;
        // Writing a default source first marks the options as XML, so the refusal cannot come from
        // a missing mark. Then one kind is overwritten: 0 or 4 for the document, -1 for the style
        // sheet.
        XMLStepSource::Write({}, bad);
        bad.values[subKey] = kind;
        EXPECT_FALSE(XMLStepSource::Read(bad, untouched)) << subKey << " " << kind;
    }
    EXPECT_EQ(untouched.xmlFiles, u"kept");
}

} // namespace
