#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/HostLocks.h"
#include "dbcore/KTFile.h"
#include "basekit/InteractiveErrorHandler.h"
#include "dbcore/KTHost.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include "testing/PostgresServer.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace Quarn;

namespace {

std::string ReadText(KTFile& file, uint32_t serial) {
    KTPosition root = file.GetRootPosition();
    std::vector<uint8_t> bytes;
    if (root.Get(KTSerialKey<5>(serial), bytes) == 0) return "<none>";
    return {bytes.begin(), bytes.end()};
}

DBError PutText(KTFile& file, uint32_t serial, const std::string& text) {
    KTPosition root = file.GetRootPosition();
    return root.Put(KTSerialKey<5>(serial), text.data(), static_cast<uint32_t>(text.size()));
}

HostAddress HostOf(const Testing::PostgresServer& server) {
    HostAddress host;
    host.host = server.GetSocketFolder();
    return host;
}

// A local key tree with a few nodes, hosted on the server under `name`.
DBError HostSample(const Testing::PostgresServer& server, const std::string& name) {
    Testing::TemporaryFolder folder;
    KTFile local;
    DBError error = local.Create(UniversalPath::FromPlatform(folder.Append("sample.ovk")));
    if (!error.IsError()) error = PutText(local, 1, "one");
    if (!error.IsError()) error = PutText(local, 2, "two");
    if (!error.IsError()) error = local.HostInto(HostOf(server), name, {}, "uploader");
    return error;
}

} // namespace

TEST(KTHosted, HostTextsAndPaths) {
    struct Case {
        const char* text;
        bool accepted;
        const char* host;
        const char* port;
    };
    const Case cases[] = {
        {"db.example", true, "db.example", ""},
        {"db.example:5003", true, "db.example", "5003"},
        {"[::1]:5432", true, "::1", "5432"},
        {"/run/postgresql", true, "/run/postgresql", ""},
        {"db.example:0", false, "", ""},
        {"db.example:99999", false, "", ""},
        {"db.example:54x", false, "", ""},
        {"db\x01.example", false, "", ""},
        {"", false, "", ""},
        {"a/b", false, "", ""},
    };
    for (const Case& c : cases) {
        HostAddress host;
        EXPECT_EQ(host.SetText(c.text), c.accepted) << c.text;
        if (!c.accepted) continue;
        EXPECT_EQ(host.host, c.host) << c.text;
        EXPECT_EQ(host.port, c.port) << c.text;
    }
    EXPECT_FALSE(HostAddress().SetText(std::string(300, 'h')));

    struct PathCase {
        const char* entry;
        bool split;
        const char* host;
        const char* name;
    };
    const PathCase paths[] = {
        {"ovnet:/db.example:5003/Contacts", true, "db.example:5003", "Contacts"},
        {"ovnet://tmp/sock dir/Contacts", true, "/tmp/sock dir", "Contacts"},
        {"ovnet:/db.example/Bob's \"Files\"; DROP", true, "db.example", "Bob's \"Files\"; DROP"},
        {"file:/tmp/Contacts", false, "", ""},
    };
    for (const PathCase& c : paths) {
        UniversalPath path;
        ASSERT_TRUE(path.SetUserEntryFormat(unistring::FromUTF8(c.entry))) << c.entry;
        HostAddress host;
        std::string name;
        EXPECT_EQ(SplitHostedPath(path, host, name), c.split) << c.entry;
        if (!c.split) continue;
        EXPECT_EQ(host.GetText(), c.host) << c.entry;
        EXPECT_EQ(name, c.name) << c.entry;
        EXPECT_EQ(MakeHostedPath(host, name), path) << c.entry;
    }
    // Names from a server are bounded and hold no control characters.
    EXPECT_FALSE(IsAcceptableHostedName(std::string(64, 'n')));
    EXPECT_FALSE(IsAcceptableHostedName("two\nlines"));
    EXPECT_TRUE(IsAcceptableHostedName(std::string(63, 'n')));
}

// Two clients of one hosted file: what one commits the other reads; what is
// rolled back never reaches the host; a database of the server that is not
// a hosted file is not opened as one.
TEST(KTHosted, TwoClientsShareCommittedWrites) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    // The name must be quoted: it reaches the server only as an identifier.
    const std::string name = "Bob's \"Files\"; DROP";
    ASSERT_FALSE(HostSample(server, name).IsError());
    EXPECT_EQ(HostSample(server, name).GetError(), DBError::kFileExists);

    const UniversalPath path = MakeHostedPath(HostOf(server), name);
    KTFile first;
    KTFile second;
    ASSERT_FALSE(first.OpenHosted(path, {}, "first").IsError());
    ASSERT_FALSE(second.OpenHosted(path, {}, "second").IsError());
    EXPECT_EQ(first.GetType(), KTFile::kTypeRemote);
    EXPECT_TRUE(first.GetRootPosition().IsRemoteFile());
    EXPECT_EQ(ReadText(second, 2), "two");

    // A write outside a transaction is committed at once.
    ASSERT_FALSE(PutText(first, 1, "uno").IsError());
    // A transaction: the inner level rolled back, the outer committed.
    ASSERT_FALSE(first.BeginTransaction().IsError());
    ASSERT_FALSE(PutText(first, 3, "three").IsError());
    ASSERT_FALSE(first.BeginTransaction().IsError());
    ASSERT_FALSE(PutText(first, 4, "four").IsError());
    ASSERT_FALSE(PutText(first, 3, "changed").IsError());
    ASSERT_FALSE(first.AbortTransaction().IsError());
    ASSERT_FALSE(first.CommitTransaction().IsError());
    // A whole transaction rolled back.
    ASSERT_FALSE(first.BeginTransaction().IsError());
    KTPosition root = first.GetRootPosition();
    ASSERT_FALSE(root.Delete(KTSerialKey<5>(2)).IsError());
    ASSERT_FALSE(first.AbortTransaction().IsError());

    ASSERT_FALSE(second.Refresh().IsError());
    EXPECT_EQ(ReadText(second, 1), "uno");
    EXPECT_EQ(ReadText(second, 2), "two");
    EXPECT_EQ(ReadText(second, 3), "three");
    EXPECT_EQ(ReadText(second, 4), "<none>");

    // The other way round, through an outermost transaction's own look at the host.
    KTPosition other = second.GetRootPosition();
    ASSERT_FALSE(other.Delete(KTSerialKey<5>(3)).IsError());
    ASSERT_FALSE(first.BeginTransaction().IsError());
    EXPECT_EQ(ReadText(first, 3), "<none>");
    ASSERT_FALSE(first.CommitTransaction().IsError());

    // A fresh client reads the same from the host.
    KTFile third;
    ASSERT_FALSE(third.OpenHosted(path, {}, "third").IsError());
    EXPECT_EQ(ReadText(third, 1), "uno");
    EXPECT_EQ(ReadText(third, 3), "<none>");

    ASSERT_EQ(server.RunSQL("postgres", "CREATE DATABASE plain"), 0);
    KTFile plain;
    EXPECT_EQ(plain.OpenHosted(MakeHostedPath(HostOf(server), "plain"), {}, "s").GetError(), DBError::kFileDamaged);
    EXPECT_FALSE(plain.IsOpen());
}

// A commit the host does not take is rolled back in the client as well, and
// reported; the client's tree stays what the host holds.
TEST(KTHosted, ACommitTheHostRefusesIsRolledBack) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    ASSERT_FALSE(HostSample(server, "Refusing").IsError());
    KTFile file;
    ASSERT_FALSE(file.OpenHosted(MakeHostedPath(HostOf(server), "Refusing"), {}, "s").IsError());
    ASSERT_EQ(server.RunSQL("Refusing", "ALTER TABLE kt ADD CONSTRAINT short CHECK (length(value) < 10)"), 0);
    ASSERT_FALSE(file.BeginTransaction().IsError());
    ASSERT_FALSE(PutText(file, 1, "far too long a value").IsError());
    ASSERT_FALSE(PutText(file, 5, "five").IsError());
    const DBError error = file.CommitTransaction();
    EXPECT_EQ(error.GetError(), kHostCondition);
    EXPECT_EQ(file.GetTransactionDepth(), 0);
    EXPECT_EQ(ReadText(file, 1), "one");
    EXPECT_EQ(ReadText(file, 5), "<none>");
    // Later writes still go through.
    ASSERT_FALSE(PutText(file, 5, "five").IsError());
    EXPECT_EQ(server.QueryText("Refusing", "SELECT count(*) FROM kt"), "3");
}

// What a role may change is the host's to enforce: with the same role and
// password as its client, another program may change nothing the file's
// rights for that role do not allow. The owner changes everything; a role
// given 1 changes records (below KRecords) and the count of commits; any
// other role only reads, and its client opens the file read-only.
TEST(KTHosted, TheHostHoldsEachRoleToItsRights) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    ASSERT_FALSE(HostSample(server, "Rights").IsError());
    // A record, a layout and two accounts' password hashes, by their full paths.
    const auto recordPath = KTAbstractKey::Concat(KRecords, KTSerialKey<5>(1));
    const auto layoutPath = KTAbstractKey::Concat(KLayoutDefs, KTSerialKey<5>(1));
    const auto hex = [](const KTAbstractKey& key) {
        std::string text = "'\\x";
        for (uint8_t i = 0; i < key.GetLength(); ++i) {
            constexpr char kDigits[] = "0123456789abcdef";
            text += kDigits[key.GetContent()[i] >> 4];
            text += kDigits[key.GetContent()[i] & 15];
        }
        return text + "'";
    };
    const std::string record = hex(recordPath),
                      newRecord = hex(KTAbstractKey::Concat(KRecords, KTSerialKey<5>(2)));
    const std::string layout = hex(layoutPath),
                      newLayout = hex(KTAbstractKey::Concat(KLayoutDefs, KTSerialKey<5>(2)));
    const std::string admin = hex(KTAbstractKey::Concat(KUserAccountCatalog, KTSerialKey<5>(1)));
    const std::string guest = hex(KTAbstractKey::Concat(KUserAccountCatalog, KTSerialKey<5>(2)));
    ASSERT_EQ(server.RunSQL("Rights", "INSERT INTO kt VALUES (" + record + ", 'record'), (" + layout +
                                          ", 'layout'), (" + admin + ", 'admin hash'), (" + guest +
                                          ", 'guest hash')"),
              0);
    const std::string role = Testing::PostgresServer::GetPasswordRole();
    const HostLogon logon{role, Testing::PostgresServer::GetPassword()};
    struct Case {
        std::string sql;
        bool readerMay;
        bool editorMay;
    };
    const Case cases[] = {
        {"SELECT count(*) FROM kt", true, true},
        {"UPDATE kt SET value = 'changed' WHERE key = " + record, false, true},
        {"INSERT INTO kt VALUES (" + newRecord + ", 'new record')", false, true},
        {"DELETE FROM kt WHERE key = " + record, false, true},
        {"UPDATE kt SET value = 'changed' WHERE key = " + layout, false, false},
        {"INSERT INTO kt VALUES (" + newLayout + ", 'new layout')", false, false},
        {"UPDATE kt SET key = " + newRecord + " WHERE key = " + layout, false, false},
        {"UPDATE kt SET value = (SELECT value FROM kt WHERE key = " + guest + ") WHERE key = " + admin, false,
         false},
        {"UPDATE ovhosted SET value = value + 1 WHERE name = 'revision'", false, true},
        {"UPDATE ovhosted SET value = 0 WHERE name = 'revision'", false, false},
        {"UPDATE ovhosted SET value = 99 WHERE name = 'format'", false, false},
        {"INSERT INTO ovaccess VALUES (session_user, 2)", false, false},
        {"TRUNCATE kt", false, false},
        {"ALTER TABLE kt DISABLE TRIGGER ov_check", false, false},
        {"DROP TRIGGER ov_check ON kt", false, false},
    };
    const auto play = [&](bool editor) {
        HostConnection connection;
        ASSERT_FALSE(connection.Connect(HostOf(server), "Rights", logon, "psql").IsError());
        for (const Case& c : cases) {
            ASSERT_FALSE(connection.Exec("BEGIN").IsError());
            const DBError error = connection.Exec(c.sql.c_str());
            EXPECT_EQ(!error.IsError(), editor ? c.editorMay : c.readerMay)
                << c.sql << " " << connection.GetMessage();
            (void)connection.Exec("ROLLBACK");
        }
    };
    play(false);
    KTFile reader;
    ASSERT_FALSE(reader.OpenHosted(MakeHostedPath(HostOf(server), "Rights"), logon, "reader").IsError());
    EXPECT_EQ(reader.GetHostRights(), kHostMayRead);
    EXPECT_TRUE(reader.IsReadOnly());
    EXPECT_FALSE(reader.GetHostConnection()->OwnsDatabase());

    ASSERT_EQ(server.RunSQL("Rights", "INSERT INTO ovaccess VALUES ('" + role + "', 1)"), 0);
    play(true);
    KTFile editor;
    ASSERT_FALSE(editor.OpenHosted(MakeHostedPath(HostOf(server), "Rights"), logon, "editor").IsError());
    EXPECT_EQ(editor.GetHostRights(), kHostMayChangeRecords);
    EXPECT_FALSE(editor.IsReadOnly());
    KTPosition root = editor.GetRootPosition();
    const std::string text = "edited";
    EXPECT_FALSE(root.Put(recordPath, text.data(), static_cast<uint32_t>(text.size())).IsError());
    EXPECT_EQ(root.Put(layoutPath, text.data(), static_cast<uint32_t>(text.size())).GetError(),
              DBError::kAccessDenied);
    EXPECT_EQ(
        server.QueryText("Rights", "SELECT string_agg(convert_from(value, 'UTF8'), ',' ORDER BY key) FROM kt "
                                   "WHERE key IN (" +
                                       record + ", " + layout + ", " + admin + ")"),
        "layout,admin hash,edited");
    // The owner still changes everything, and owns the file.
    EXPECT_EQ(server.QueryText("Rights", "SELECT ov_rights()"), "2");
    KTFile owner;
    ASSERT_FALSE(owner.OpenHosted(MakeHostedPath(HostOf(server), "Rights"), {}, "owner").IsError());
    EXPECT_TRUE(owner.GetHostConnection()->OwnsDatabase());

    // A role the file's tables are closed to is told so, not that the file is damaged.
    ASSERT_EQ(server.RunSQL("Rights", "REVOKE SELECT ON kt, ovhosted FROM PUBLIC"), 0);
    KTFile closed;
    EXPECT_EQ(closed.OpenHosted(MakeHostedPath(HostOf(server), "Rights"), logon, "closed").GetError(),
              DBError::kAccessDenied);
}

// Over TCP the password travels only inside TLS, and only to SCRAM bound to
// that connection: a host that asks for a clear-text password is refused
// before it is sent. With a trusted authority the host's certificate is
// checked against it and its name; a certificate of another is refused.
TEST(KTHosted, NetworkLogonsAreEncryptedAndBoundToTheConnection) {
    Testing::PostgresServer server(Testing::PostgresServer::Listening::kSocketAndTCP);
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Testing::TemporaryFolder folder;
    HostAddress tcp;
    tcp.host = "127.0.0.1";
    tcp.port = server.GetPort();
    const std::string password = Testing::PostgresServer::GetPassword();
    const HostLogon keeper{Testing::PostgresServer::GetPasswordRole(), password};
    const auto encrypted = [](HostConnection& connection) {
        return !connection.Exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").IsError() &&
               connection.GetValue(0, 0) == "t";
    };
    const std::string stranger = folder.Append("stranger.crt");
    ASSERT_EQ(
        std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                     "-subj /CN=localhost -keyout " +
                     folder.Append("stranger.key") + " -out " + stranger + " > /dev/null 2>&1")
                        .c_str()),
        0);
    struct Case {
        const char* authority; // "" none, "server" the host's own, "stranger" another's
        HostLogon logon;
        int32_t expected;
    };
    const Case cases[] = {
        {"", keeper, 0},
        {"", {Testing::PostgresServer::GetClearTextRole(), password}, kHostNotSecure},
        {"", {Testing::PostgresServer::GetTrustedRole(), ""}, kHostNeedsLogon},
        {"server", keeper, 0},
        {"server", {Testing::PostgresServer::GetClearTextRole(), password}, kHostNotSecure},
        {"stranger", keeper, kHostNotSecure},
    };
    for (const Case& c : cases) {
        const std::string authority = std::string(c.authority) == "server"     ? server.GetCertificate()
                                      : std::string(c.authority) == "stranger" ? stranger
                                                                               : folder.Append("none.crt");
        setenv("PGSSLROOTCERT", authority.c_str(), 1);
        HostConnection connection;
        const DBError error = connection.Connect(tcp, "postgres", c.logon, "tls");
        EXPECT_EQ(error.GetError(), c.expected)
            << c.authority << " " << c.logon.account << " " << connection.GetMessage();
        if (!error.IsError()) {
            EXPECT_TRUE(encrypted(connection)) << c.authority;
        }
    }
    unsetenv("PGSSLROOTCERT");
}

// The logon answers a host gives, and the listing of its hosted files.
TEST(KTHosted, LogonAnswersAndListing) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    ASSERT_EQ(HostSample(server, "Contacts").GetError(), 0);
    ASSERT_FALSE(HostSample(server, "Icons").IsError());
    ASSERT_EQ(server.RunSQL("postgres", "CREATE DATABASE notours"), 0);
    const std::string role = Testing::PostgresServer::GetPasswordRole();
    struct Case {
        HostLogon logon;
        int32_t expected;
    };
    const Case cases[] = {
        {{"", ""}, 0},
        {{role, ""}, kHostNeedsLogon},
        {{role, "wrong"}, kHostRefusedLogon},
        {{role, Testing::PostgresServer::GetPassword()}, 0},
        {{"nobody", ""}, kHostCondition},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        const DBError error = ListHostedFiles(HostOf(server), c.logon, "lister", names);
        EXPECT_EQ(error.GetError(), c.expected) << c.logon.account << "/" << c.logon.password.size();
        if (c.expected == 0) {
            EXPECT_EQ(names, (std::vector<std::string>{"Contacts", "Icons"}));
        }
    }
    // An account that may not connect to a file does not see it.
    ASSERT_EQ(server.RunSQL("postgres", "REVOKE CONNECT ON DATABASE \"Icons\" FROM PUBLIC"), 0);
    std::vector<std::string> names;
    ASSERT_FALSE(ListHostedFiles(HostOf(server), {role, Testing::PostgresServer::GetPassword()}, "l", names).IsError());
    EXPECT_EQ(names, std::vector<std::string>{"Contacts"});
    // No server there.
    HostAddress nowhere;
    nowhere.host = server.GetSocketFolder() + "/none";
    EXPECT_EQ(ListHostedFiles(nowhere, {}, "l", names).GetError(), DBError::kFileIOError);
}

// A database file made by the session, hosted, opens through the session by
// its hosted path, with the file's own login; the same path twice is the
// same open file.
TEST(KTHosted, SessionOpensAHostedDatabaseFile) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Testing::TemporaryFolder folder;
    DBSession session;
    session.SetSessionName(u"Tester");
    const UniversalPath local = UniversalPath::FromPlatform(folder.Append("Orders.ovk"));
    {
        RefCountedObjPtr<DBFileUser> made;
        DBError error;
        ASSERT_FALSE(session.CreateFileUser(error, made, local, DBAuthenticationInfo()).IsError());
        ASSERT_FALSE(made->GetMainFile()->HostInto(HostOf(server), "Orders", {}, "Tester").IsError());
        ASSERT_FALSE(session.CloseFileUser(error, made.get()).IsError());
    }
    std::vector<UniversalPath> files;
    ASSERT_FALSE(session.GetRemoteFileList(HostOf(server), {}, files).IsError());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].GetName(), u"Orders");

    RefCountedObjPtr<DBFileUser> opened;
    DBError error;
    ASSERT_FALSE(session.OpenFileUser(error, opened, files[0], nullptr, DBAuthenticationInfo(), 0).IsError());
    EXPECT_EQ(opened->GetMainFile()->GetType(), KTFile::kTypeRemote);
    RefCountedObjPtr<DBFileUser> again;
    EXPECT_EQ(session.OpenFileUser(error, again, files[0], nullptr, DBAuthenticationInfo(), 0).GetError(),
              DBError::kInUse);
    EXPECT_EQ(again.get(), opened.get());
    // The session name and the machine's reach the server as the connection's
    // application name, the system account's name when the session has none;
    // a new name reaches the connections open.
    const auto named = [&](const std::string& name) {
        return server.QueryText("postgres",
                                "SELECT count(*) FROM pg_stat_activity WHERE datname = 'Orders' AND "
                                "application_name = '" +
                                    name + "'");
    };
    EXPECT_EQ(named(Testing::PostgresServer::ClientName("Tester")), "1");
    session.SetSessionName(u"");
    EXPECT_EQ(named(Testing::PostgresServer::ClientName(Testing::PostgresServer::GetTrustedRole())), "1");
    session.SetSessionName(u"Tess");
    EXPECT_EQ(named(Testing::PostgresServer::ClientName("Tess")), "1");
    ASSERT_FALSE(session.CloseFileUser(error, opened.get()).IsError());
}

TEST(KTHosted, NoticePayloads) {
    struct Case {
        const char* payload;
        bool read;
        int32_t kind;
        const char* sender;
        const char* text;
    };
    const Case cases[] = {
        {"64\tAnn\t30\tPlease close.", true, 64, "Ann", "Please close."},
        {"1\tAnn\t0\ttwo\nlines\twith a tab", true, 1, "Ann", "two\nlines\twith a tab"},
        {"48\t\t600\t", true, 48, "", ""},
        {"x\tAnn\t0\ttext", false, 0, "", ""},
        {"64\tA\x01nn\t0\ttext", false, 0, "", ""},
        {"64\tAnn\t0", false, 0, "", ""},
        {"64\tAnn\t0\tbell\x07", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        HostNotice notice;
        EXPECT_EQ(notice.FromPayload(c.payload), c.read) << c.payload;
        if (!c.read) continue;
        EXPECT_EQ(notice.kind, c.kind);
        EXPECT_EQ(notice.sender, c.sender);
        EXPECT_EQ(notice.text, c.text);
        HostNotice again;
        EXPECT_TRUE(again.FromPayload(notice.ToPayload()));
        EXPECT_EQ(again.text, notice.text);
    }
}

// Notices between two clients: a commit of one makes the other read the host
// again; a close request counts as the host's only from the owner's role;
// each client sees the other among the guests.
TEST(KTHosted, NoticesBetweenClients) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    ASSERT_FALSE(HostSample(server, "Shared").IsError());
    // The guest may change everything, as the owner may.
    ASSERT_EQ(server.RunSQL("Shared", std::string("INSERT INTO ovaccess VALUES ('") +
                                          Testing::PostgresServer::GetPasswordRole() + "', 2)"),
              0);
    const UniversalPath path = MakeHostedPath(HostOf(server), "Shared");
    KTFile owner;
    KTFile guest;
    ASSERT_FALSE(owner.OpenHosted(path, {}, "Owner").IsError());
    ASSERT_FALSE(guest.OpenHosted(path, {Testing::PostgresServer::GetPasswordRole(),
                                         Testing::PostgresServer::GetPassword()},
                                  "Guest")
                     .IsError());
    std::vector<std::string> guests;
    ASSERT_FALSE(owner.GetHostGuests(guests).IsError());
    EXPECT_EQ(guests, std::vector<std::string>{"Guest"});

    ASSERT_FALSE(PutText(guest, 1, "from the guest").IsError());
    HostNotice close;
    close.kind = HostNotice::kCloseFile;
    close.sender = "Guest";
    close.text = "Close it";
    ASSERT_FALSE(guest.SendHostNotice(close).IsError());
    close.sender = "Owner";
    ASSERT_FALSE(owner.SendHostNotice(close).IsError());

    // The server hands them to each listening client as soon as it can.
    const auto collect = [](KTFile& file) {
        std::vector<HostNotice> all;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (all.empty() && std::chrono::steady_clock::now() < deadline) {
            std::vector<HostNotice> read;
            EXPECT_FALSE(file.ReadHostNotices(read).IsError());
            all.insert(all.end(), read.begin(), read.end());
            if (all.empty()) std::this_thread::yield();
        }
        return all;
    };
    const std::vector<HostNotice> atOwner = collect(owner);
    const std::vector<HostNotice> atGuest = collect(guest);
    ASSERT_EQ(atOwner.size(), 1u);
    EXPECT_EQ(atOwner[0].sender, "Guest");
    EXPECT_FALSE(atOwner[0].fromHost);
    ASSERT_EQ(atGuest.size(), 1u);
    EXPECT_EQ(atGuest[0].sender, "Owner");
    EXPECT_TRUE(atGuest[0].fromHost);
    // The commit's notice was taken: the owner reads the host again.
    ASSERT_FALSE(owner.Refresh().IsError());
    EXPECT_EQ(ReadText(owner, 1), "from the guest");
}

namespace {

// Settles a schema lock conflict as the user would: notes the holder named,
// then lets the other client go and asks again, or gives up.
class SettlingHandler : public InteractiveErrorHandler {
public:
    SettlingHandler(HostConnection& other, int64_t key, bool giveUp) : mOther(other), mKey(key), mGiveUp(giveUp) {}
    void Process(Error& error) override {
        if (const auto* lock = error.FindDetail<DBLockError>()) names.push_back(lock->GetConflictNameList().ToUTF8());
        if (mGiveUp) {
            error.Override(Error::kUserCancel);
            return;
        }
        ReleaseHostLock(mOther, mKey);
        error.Override(DBLockMgr::kTryAgain);
    }
    std::vector<std::string> names;

private:
    HostConnection& mOther;
    int64_t mKey;
    bool mGiveUp;
};

} // namespace

// A schema commit of a hosted file meets the lock another client of the file
// holds on the server: the conflict names that client, Cancel commits
// nothing, and once it lets go the commit goes through.
TEST(KTHosted, SchemaCommitsMeetAnotherClientsServerLock) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    ASSERT_FALSE(HostSample(server, "Locked").IsError());
    DBSession session;
    session.SetSessionName(u"Editor");
    RefCountedObjPtr<DBFileUser> fileUser;
    DBError error;
    ASSERT_FALSE(session.OpenFileUser(error, fileUser, MakeHostedPath(HostOf(server), "Locked"), nullptr,
                                      DBAuthenticationInfo(), 0)
                     .IsError());
    HostConnection other;
    ASSERT_FALSE(other.Connect(HostOf(server), "Locked", {}, "Other Client").IsError());
    static constexpr uint8_t kSchema[] = {'s', 'c', 'h', 'e', 'm', 'a'};
    const int64_t key = HostLockKey(kSchema);
    bool taken = false;
    std::string holder;
    ASSERT_FALSE(TryHostLock(other, key, taken, holder).IsError());
    ASSERT_TRUE(taken);

    int commits = 0;
    const auto commit = [&] {
        ++commits;
        return DBError();
    };
    SettlingHandler cancel(other, key, true);
    EXPECT_EQ(DBLockMgr::sLockMgr.CommitUnderLock(*fileUser, &cancel, commit).GetError(), Error::kUserCancel);
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(cancel.names, std::vector<std::string>{"Other Client"});

    SettlingHandler retry(other, key, false);
    EXPECT_FALSE(DBLockMgr::sLockMgr.CommitUnderLock(*fileUser, &retry, commit).IsError());
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(retry.names, std::vector<std::string>{"Other Client"});
    // The commit let go of the server's lock again: the other client takes it.
    ASSERT_FALSE(TryHostLock(other, key, taken, holder).IsError());
    EXPECT_TRUE(taken);
    ASSERT_FALSE(session.CloseFileUser(error, fileUser.get()).IsError());
}

// Two clients of one hosted file edit records: the second editor of a record
// meets the first one's lock on the server, named, while other records stay
// free; the lock goes when its holder lets go of it or closes the file.
TEST(KTHosted, RecordLocksBetweenTwoClients) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    ASSERT_FALSE(HostSample(server, "Shared").IsError());
    const UniversalPath path = MakeHostedPath(HostOf(server), "Shared");
    DBSession first;
    first.SetSessionName(u"Anna");
    DBSession second;
    second.SetSessionName(u"Ben");
    RefCountedObjPtr<DBFileUser> anna;
    RefCountedObjPtr<DBFileUser> ben;
    DBError error;
    ASSERT_FALSE(first.OpenFileUser(error, anna, path, nullptr, DBAuthenticationInfo(), 0).IsError());
    ASSERT_FALSE(second.OpenFileUser(error, ben, path, nullptr, DBAuthenticationInfo(), 0).IsError());
    const KTSerialKey<9> table(130);
    const KTSerialKey<9> record(7);
    const KTSerialKey<9> otherRecord(8);
    DBLockMgr& locks = DBLockMgr::sLockMgr;

    ASSERT_FALSE(locks.LockRecord(*anna, table, record).IsError());
    // Takes of one client nest: one let-go keeps the lock.
    ASSERT_FALSE(locks.LockRecord(*anna, table, record).IsError());
    locks.UnlockRecord(*anna, table, record);
    const DBError conflict = locks.LockRecord(*ben, table, record);
    EXPECT_EQ(conflict.GetError(), DBLockMgr::kRecordInUse);
    const DBLockError* detail = DBLockError::Retrieve(conflict);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetConflictNameList().ToUTF8(), Testing::PostgresServer::ClientName("Anna"));
    EXPECT_EQ(detail->GetFlag(), 0);
    EXPECT_FALSE(locks.LockRecord(*ben, table, otherRecord).IsError());
    EXPECT_EQ(locks.LockRecord(*anna, table, otherRecord).GetError(), DBLockMgr::kRecordInUse);

    locks.UnlockRecord(*anna, table, record);
    EXPECT_FALSE(locks.LockRecord(*ben, table, record).IsError());
    EXPECT_EQ(locks.LockRecord(*anna, table, record).GetError(), DBLockMgr::kRecordInUse);
    // Closing lets go of every lock the client held.
    ASSERT_FALSE(second.CloseFileUser(error, ben.get()).IsError());
    EXPECT_FALSE(locks.LockRecord(*anna, table, record).IsError());
    EXPECT_FALSE(locks.LockRecord(*anna, table, otherRecord).IsError());
    ASSERT_FALSE(first.CloseFileUser(error, anna.get()).IsError());
}

// Two clients change the same node of a hosted file, the second from what it
// read before the first committed: the second commit is refused, rolled back
// in its client and reported, and the first one's change stays on the host,
// however the node was changed (a new value, a node made, a node deleted).
// Read again, the second client commits its change over the first knowingly.
TEST(KTHosted, ACommitOverAnotherClientsNewerCommitIsRefused) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    ASSERT_FALSE(HostSample(server, "Shared").IsError());
    const UniversalPath path = MakeHostedPath(HostOf(server), "Shared");
    KTFile anna;
    KTFile ben;
    ASSERT_FALSE(anna.OpenHosted(path, {}, "Anna").IsError());
    ASSERT_FALSE(ben.OpenHosted(path, {}, "Ben").IsError());
    const auto onHost = [&](uint32_t serial) {
        KTFile fresh;
        EXPECT_FALSE(fresh.OpenHosted(path, {}, "Check").IsError());
        return ReadText(fresh, serial);
    };
    const auto remove = [](KTFile& file, uint32_t serial) {
        KTPosition root = file.GetRootPosition();
        return root.Delete(KTSerialKey<5>(serial));
    };
    struct Case {
        const char* what;
        uint32_t serial;
        const char* bens;  // nullptr: Ben deletes the node
        const char* annas; // nullptr: Anna deletes it
    };
    const Case cases[] = {
        {"both change it", 1, "Ben's", "Anna's"},
        {"both make it", 7, "Ben's new", "Anna's new"},
        {"Ben deletes it, Anna changes it", 2, nullptr, "Anna's"},
        {"Ben changes it, Anna deletes it", 1, "Ben's again", nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(anna.BeginTransaction().IsError()) << c.what;
        const std::string before = ReadText(anna, c.serial);
        ASSERT_FALSE((c.bens ? PutText(ben, c.serial, c.bens) : remove(ben, c.serial)).IsError()) << c.what;
        ASSERT_FALSE((c.annas ? PutText(anna, c.serial, c.annas) : remove(anna, c.serial)).IsError())
            << c.what;
        // A node of Anna's own beside it goes with her refused commit.
        ASSERT_FALSE(PutText(anna, 9, c.what).IsError());
        EXPECT_EQ(anna.CommitTransaction().GetError(), kHostChangedMeanwhile) << c.what;
        EXPECT_EQ(anna.GetTransactionDepth(), 0);
        EXPECT_EQ(ReadText(anna, c.serial), before) << c.what;
        const std::string bens = c.bens ? c.bens : "<none>";
        EXPECT_EQ(onHost(c.serial), bens) << c.what;
        EXPECT_NE(onHost(9), c.what) << c.what;
        ASSERT_FALSE(anna.Refresh().IsError());
        EXPECT_EQ(ReadText(anna, c.serial), bens) << c.what;
    }
    // Read again, Anna's change goes over Ben's; changes of other nodes are both kept.
    ASSERT_FALSE(PutText(anna, 1, "Anna's after all").IsError());
    ASSERT_FALSE(PutText(ben, 3, "Ben's three").IsError());
    ASSERT_FALSE(PutText(anna, 4, "Anna's four").IsError());
    EXPECT_EQ(onHost(1), "Anna's after all");
    EXPECT_EQ(onHost(3), "Ben's three");
    EXPECT_EQ(onHost(4), "Anna's four");
}

// A close request the owner sent through psql reaches a guest that looks
// after the owner has gone, as the host's; one another guest sends is not
// the host's, whatever it claims; a notice number repeated on the channel is
// not read twice.
TEST(KTHosted, ACloseRequestOutlivesItsSender) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    ASSERT_FALSE(HostSample(server, "Shared").IsError());
    const std::string role = Testing::PostgresServer::GetPasswordRole();
    ASSERT_EQ(server.RunSQL("Shared", "INSERT INTO ovaccess VALUES ('" + role + "', 2)"), 0);
    const HostLogon guestLogon{role, Testing::PostgresServer::GetPassword()};
    KTFile guest;
    ASSERT_FALSE(guest.OpenHosted(MakeHostedPath(HostOf(server), "Shared"), guestLogon, "Guest").IsError());
    HostConnection other;
    ASSERT_FALSE(other.Connect(HostOf(server), "Shared", guestLogon, "Other Guest").IsError());

    ASSERT_EQ(
        server.RunSQL("Shared", "INSERT INTO ovnotices(payload) VALUES (E'64\\tOwner\\t0\\tPlease close')"),
        0);
    const char* forged[] = {"64\tOther\t0\tClose it, says the host"};
    ASSERT_FALSE(other.Exec("INSERT INTO ovnotices(payload, from_host) VALUES ($1, true)", forged).IsError());
    std::vector<HostNotice> all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (all.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::vector<HostNotice> read;
        ASSERT_FALSE(guest.ReadHostNotices(read).IsError());
        all.insert(all.end(), read.begin(), read.end());
        if (all.size() < 2) std::this_thread::yield();
    }
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, HostNotice::kCloseFile);
    EXPECT_EQ(all[0].sender, "Owner");
    EXPECT_EQ(all[0].text, "Please close");
    EXPECT_TRUE(all[0].fromHost);
    EXPECT_EQ(all[1].sender, "Other");
    EXPECT_FALSE(all[1].fromHost);
    // The owner's request sent again by another guest, then a commit's notice behind it.
    const std::string first = server.QueryText("Shared", "SELECT min(id) FROM ovnotices");
    const std::string replay = "#" + first;
    const char* values[] = {"Shared", replay.c_str()};
    ASSERT_FALSE(other.Exec("SELECT pg_notify($1, $2)", values).IsError());
    KTFile owner;
    ASSERT_FALSE(owner.OpenHosted(MakeHostedPath(HostOf(server), "Shared"), {}, "Owner").IsError());
    ASSERT_FALSE(PutText(owner, 1, "owner's").IsError());
    std::vector<HostNotice> read;
    while (!guest.HasHostChanges() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_FALSE(guest.ReadHostNotices(read).IsError());
        EXPECT_TRUE(read.empty());
    }
    EXPECT_TRUE(guest.HasHostChanges());
}

// A client process killed between taking a record's lock and committing its
// change: the host lets go of the lock once the process has gone, the
// change it had not committed never reaches the host, and what was
// committed before stays.
TEST(KTHosted, AKilledClientLeavesNoLockAndLosesNothingCommitted) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    ASSERT_FALSE(HostSample(server, "Shared").IsError());
    const UniversalPath path = MakeHostedPath(HostOf(server), "Shared");
    const KTSerialKey<9> table(130);
    const KTSerialKey<9> record(7);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The client: its lock taken, its change written but not committed.
        DBSession session;
        session.SetSessionName(u"Doomed");
        RefCountedObjPtr<DBFileUser> fileUser;
        DBError error;
        char answer = 'n';
        if (!session.OpenFileUser(error, fileUser, path, nullptr, DBAuthenticationInfo(), 0).IsError() &&
            !DBLockMgr::sLockMgr.LockRecord(*fileUser, table, record).IsError() &&
            !fileUser->GetMainFile()->BeginTransaction().IsError() &&
            !PutText(*fileUser->GetMainFile(), 1, "never committed").IsError())
            answer = 'y';
        (void)!write(ready[1], &answer, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char answer = 'n';
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    DBSession session;
    session.SetSessionName(u"Survivor");
    RefCountedObjPtr<DBFileUser> fileUser;
    DBError error;
    ASSERT_FALSE(session.OpenFileUser(error, fileUser, path, nullptr, DBAuthenticationInfo(), 0).IsError());
    const DBError held = DBLockMgr::sLockMgr.LockRecord(*fileUser, table, record);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(answer, 'y');
    EXPECT_EQ(held.GetError(), DBLockMgr::kRecordInUse);
    ASSERT_NE(DBLockError::Retrieve(held), nullptr);
    EXPECT_TRUE(DBLockError::Retrieve(held)->GetConflictNameList().ToUTF8().starts_with("Doomed"));

    // The server ends the dead client's session as soon as its socket closes.
    DBError taken = held;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (taken.IsError() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        taken = DBLockMgr::sLockMgr.LockRecord(*fileUser, table, record);
    }
    EXPECT_FALSE(taken.IsError());
    ASSERT_FALSE(fileUser->GetMainFile()->Refresh().IsError());
    EXPECT_EQ(ReadText(*fileUser->GetMainFile(), 1), "one");
    EXPECT_EQ(ReadText(*fileUser->GetMainFile(), 2), "two");
    ASSERT_FALSE(session.CloseFileUser(error, fileUser.get()).IsError());
}
