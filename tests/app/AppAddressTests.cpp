#include "AppFixture.h"

#include "app/AppURLRequest.h"
#include "app/OVAppSession.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"

#include <cstdlib>
#include <map>
#include <optional>

using Quarn::unistring;

TEST(AppAddress, AnAddressIsTakenApartAsTheProgramReadsIt) {
    struct Case {
        const char16_t* address;
        bool ours;
        const char16_t* netAddress;
        std::optional<unistring> fileName;
        const char16_t* script;
        const char16_t* parameter;
        std::map<unistring, unistring> variables;
    };
    const Case cases[] = {
        {u"ovp://$/Contacts.ovp12", true, u"$", u"Contacts.ovp12", u"", u"", {}},
        {u"OVP://~/My+File?x=1", true, u"~", u"My File", u"", u"", {}},
        // Escapes are decoded once: %2541 stays "%41".
        {u"ovp://$/Contacts?script=Start&param=a%20b&$v=%C3%A9&$$g=1&$=2&Script=Go&a=b=c&$w=%2541",
         true,
         u"$",
         u"Contacts",
         u"Go",
         u"a b",
         {{u"$v", u"\u00e9"}, {u"$w", u"%41"}}},
        {u"ovp://[fe80::1]:5003/Contacts", true, u"[fe80::1]:5003", u"Contacts", u"", u"", {}},
        {u"ovp://host:5003/Contacts", true, u"host:5003", u"Contacts", u"", u"", {}},
        {u"ovp:///Contacts", true, u"*", u"Contacts", u"", u"", {}},
        {u"ovp://admin:secret@server/Contacts", true, u"server", u"Contacts", u"", u"", {}},
        // A name that is not one plain file name names no file at all.
        {u"ovp://~/..%2F..%2Fetc%2Fpasswd", true, u"~", std::nullopt, u"", u"", {}},
        {u"ovp://~/..", true, u"~", std::nullopt, u"", u"", {}},
        {u"ovp://~/a%00b", true, u"~", std::nullopt, u"", u"", {}},
        {u"ovp://~/%ZZ", true, u"~", std::nullopt, u"", u"", {}},
        {u"http://example.org/x?script=Start", false, u"example.org", u"x", u"", u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(unistring(c.address).ToUTF8());
        const AppURLRequest request{unistring(c.address)};
        ASSERT_TRUE(request.IsValid());
        EXPECT_EQ(IsAppProtocolURL(request), c.ours);
        EXPECT_EQ(request.GetNetAddress(), unistring(c.netAddress));
        EXPECT_EQ(request.GetFileName(), c.fileName);
        EXPECT_EQ(request.GetScriptName(), unistring(c.script));
        EXPECT_EQ(request.GetScriptParameter(), unistring(c.parameter));
        EXPECT_EQ(request.GetVariables(), c.variables);
    }

    const AppURLRequest credentials(u"ovp://admin:se%40cret@server/Contacts");
    EXPECT_EQ(credentials.GetAccount(), u"admin");
    EXPECT_EQ(credentials.GetPassword(), u"se@cret");
    // Overlong addresses are refused unread.
    const AppURLRequest overlong(u"ovp://$/" + unistring(AppURLRequest::kMaxAddressLength, u'x'));
    EXPECT_FALSE(overlong.IsValid());
    EXPECT_FALSE(IsAppProtocolURL(overlong));
}

class AppAddressTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The user's documents folder, where the host "~" looks.
        setenv("XDG_DOCUMENTS_DIR", mFiles.GetPath().c_str(), 1);
    }
    void TearDown() override {
        AppFixture::TearDown();
        unsetenv("XDG_DOCUMENTS_DIR");
    }

    // A script that sets the current contact's Orders from its parameter and
    // the variable $v, so that a test sees what the address handed it.
    static bool MakeParameterScript(Quarn::OVFileUser& file) {
        Quarn::KTSerialKey<9> contacts;
        Quarn::KTSerialKey<9> orders;
        if (!file.GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts) ||
            !file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(contacts))
                 ->GetKeyByName(u"Orders", orders))
            return false;
        Quarn::OVScript script(file.GetScriptCatalog());
        if (script.Create(u"Add Parameter").IsError()) return false;
        Quarn::ScriptStepOptions options;
        options.field = {contacts, orders};
        script.AddStep(Quarn::ScriptStep(Quarn::ScriptStepID::kSetField),
                       u"GetAsNumber ( Get ( ScriptParameter ) ) * 10 + GetAsNumber ( $v )", options);
        return !script.Commit().IsError();
    }

    size_t OpenFiles() { return mApp->GetSession()->GetFileUserList().AtomicCountOfItems(); }
};

TEST_F(AppAddressTest, AnAddressOpensItsFileAndRunsTheNamedScriptWithItsParameterAndVariables) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* solution = GetFrontWindowModel();
    ASSERT_NE(solution, nullptr);
    ASSERT_TRUE(MakeParameterScript(solution->GetFileUser()));
    CopyOfSample("Documents Copy.ovp12");

    struct Case {
        unistring address;
        int32_t error;
        const char16_t* namedFile; // the file name the error carries
        size_t openFiles;
        double orders; // the front window's Orders after, -2 when not looked at
    };
    const Case cases[] = {
        {u"ovp://$/Orvel Sample.ovp12", 0, u"", 1, -2},
        {u"ovp://$/Orvel+Sample?script=Add%20Parameter&param=4&$v=%32", 0, u"", 1, 42},
        {u"ovp://$/Orvel Sample.ovp12?script=No Such Script", 104, u"", 1, -2},
        // A host of the network is a database host: hosted files are not reached here.
        {u"ovp://files.example.org/Orvel Sample.ovp12", Quarn::DBError::kFileIOError, u"Orvel Sample.ovp12", 1,
         -2},
        {u"ovp://~/..%2F..%2Fescape.ovp12", Quarn::DBError::kFileNotFound, u"..%2F..%2Fescape.ovp12", 1, -2},
        {u"ovp://$/" + unistring(AppURLRequest::kMaxAddressLength, u'x'), 5, u"", 1, -2},
        {u"https://example.org/?script=Add%20Parameter", 5, u"", 1, -2},
        {u"ovp://~/Documents Copy.ovp12?script=Add Parameter", 104, u"", 2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.ToUTF8());
        AppURLRequest request(c.address);
        const Quarn::DBError error = request.Execute();
        EXPECT_EQ(error.GetError(), c.error);
        EXPECT_EQ(error.GetFileName(), unistring(c.namedFile));
        EXPECT_EQ(OpenFiles(), c.openFiles);
        if (c.orders != -2) {
            ASSERT_NE(GetFrontWindowModel(), nullptr);
            EXPECT_EQ(CurrentOrders(*GetFrontWindowModel()), c.orders);
        }
    }

    // A file of the documents folder that is not there: the open's error names it.
    AppURLRequest missing(u"ovp://~/Missing.ovp12");
    const Quarn::DBError error = missing.Execute();
    EXPECT_TRUE(error.IsError());
    EXPECT_EQ(error.GetFileName(), u"Missing.ovp12");
    EXPECT_EQ(OpenFiles(), 2u);
}
