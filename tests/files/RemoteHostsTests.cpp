/*
 * Drives the dialogs and lists for remote hosts and favourites, mostly by queueing a scripted
 * answer, opening the dialog and then looking at its result, the registry and what observers were
 * told. The tests share process-wide state: the registry, the favourites singletons, the scripted
 * user and the current resource module. The fixture resets the host favourites and the script,
 * while tests that write other registry sections clear those themselves. Listing a host runs on a
 * worker thread whose logon requests the test answers. Tests that need a PostgreSQL or LDAP server
 * skip that work when it cannot start.
 */
#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBSession.h"
#include "dbcore/HostLocks.h"
#include "dbcore/KTHost.h"
#include "dbcore/KTPosition.h"
#include "files/remote/CNetSelectDlog.h"
#include "files/remote/FavoriteFiles.h"
#include "files/remote/OVRemoteFavoriteDlg.h"
#include "files/remote/OVSpecifyLDAPDlg.h"
#include "files/remote/RemoteHosts.h"
#include "headless/Clock.h"
#include "headless/ScriptedUser.h"
#include "platkit/XRegistry.h"
#include "testing/PostgresServer.h"
#include "testing/SlapdServer.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/LockConflictHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Quarn::UniversalPath;
using Testing::Answer;
using Testing::ScriptedUser;

UniversalPath Hosted(const std::string& text) {
    // A text that does not parse fails the test but still returns a path, because a fatal
    // assertion cannot be used in a function with a result. The text is printed so the bad one can
    // be found.
    UniversalPath path;
    EXPECT_TRUE(path.SetUserEntryFormat(Quarn::unistring::FromUTF8(text))) << text;
    return path;
}

void ClearFavorites() {
    XRegistry& registry = XGetAppRegistry();
    // The tests here write host entries up to Entry2, so clearing Entry0 to Entry3 covers them; a
    // test that stores more has to raise this bound. Only the registry is cleared: the singleton
    // keeps its hosts in memory until Load is called.
    for (int i = 0; i < 4; ++i)
        registry.DeleteSection(u"FavHostInfo\\Entry" + Quarn::unistring::FromUTF8(std::to_string(i)));
    registry.DeleteSection(u"FavHostInfo\\Summary");
}

class RemoteHosts : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedUser::Reset();
        ClearFavorites();
        // Kept before the assertion below can leave SetUp early. GoogleTest runs TearDown even
        // after a fatal failure in SetUp, and it needs the earlier module to put back.
        mPrevious = Quarn::ResourceModule::GetCurrent();
        // getenv gives null when the variable is not set, and a std::string may not be built from
        // null, hence the fall back to the current folder.
        const char* bin = std::getenv("OV_TEST_BIN_DIR");
        std::shared_ptr<const Quarn::ResourceModule> english;
        ASSERT_FALSE(Quarn::ResourceModule::Load(
                         UniversalPath::FromPlatform(std::string(bin ? bin : ".") + "/English/OVRsrc.DLL"), english)
                         .IsError());
        Quarn::ResourceModule::SetCurrent(english);
    }
    void TearDown() override {
        Quarn::ResourceModule::SetCurrent(mPrevious);
        // The registry has to be emptied before Load, or the singleton would read this test's
        // hosts again and carry them into the next test.
        ClearFavorites();
        FavoriteHostsSingleton::Get().Load();
        ScriptedUser::Reset();
    }
    std::shared_ptr<const Quarn::ResourceModule> mPrevious;
};

TEST_F(RemoteHosts, TheViewShownAndTheFilter) {
    struct Case {
        const char* what;
        bool stored;
        int32_t value;
        int32_t initial;
        int32_t shown;
    };
    // A view the caller asks for wins over the stored one; otherwise the stored number decides. -1
    // and 3 both come out as 0, the favourites, and a missing value as 1.
    const Case cases[] = {
        {"missing: the local network", false, 0, CNetSelectDlog::kLastUsedView, 1},
        {"-1 is favourites", true, -1, CNetSelectDlog::kLastUsedView, 0},
        {"3 is favourites", true, 3, CNetSelectDlog::kLastUsedView, 0},
        {"2 stays", true, 2, CNetSelectDlog::kLastUsedView, 2},
        {"asked for by the caller", true, 2, 1, 1},
    };
    for (const Case& c : cases) {
        // Without this the value written for one row would still be there for the next, and a row
        // that stores nothing would not test a missing value.
        ClearFavorites();
        if (c.stored) XGetAppRegistry().Write(u"FavHostInfo\\Summary", u"LastViewType", c.value);
        EXPECT_EQ(CNetSelectDlog::ResolveView(c.initial), c.shown) << c.what;
    }

    const std::vector<UniversalPath> paths = {Hosted("ovnet:/h:5003/Contacts"), Hosted("ovnet:/h:5003/Icons"),
                                              Hosted("ovnet:/h:5003/Orders")};
    // The filter finds its text anywhere in the name and in any case: CON is at the start of
    // Contacts and after the first letter of Icons, but not in Orders. The order of the paths is
    // kept.
    const auto kept = CNetSelectDlog::FilterPaths(paths, u"CON");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].GetName(), u"Contacts");
    EXPECT_EQ(kept[1].GetName(), u"Icons");
    EXPECT_EQ(CNetSelectDlog::FilterPaths(paths, u"").size(), 3u);

    Quarn::unistring message;
    // Each name ends with a carriage return, so the last one adds no empty name. A carriage return
    // right at the start marks the rest as a message from the host and not as names.
    EXPECT_EQ(CNetSelectDlog::SplitFileNames(u"Contacts\rIcons\r", message),
              (std::vector<Quarn::unistring>{u"Contacts", u"Icons"}));
    EXPECT_TRUE(message.empty());
    EXPECT_TRUE(CNetSelectDlog::SplitFileNames(u"\rThe host said no.", message).empty());
    EXPECT_EQ(message, u"The host said no.");
}

TEST_F(RemoteHosts, FavouritesLiveInTheRegistry) {
    XRegistry& registry = XGetAppRegistry();
    // Two entries counted, only the first written: the second is an empty host.
    registry.Write(u"FavHostInfo\\Summary", u"Entries", 2);
    registry.Write(u"FavHostInfo\\Entry0", u"Address", u"db.example");
    registry.Write(u"FavHostInfo\\Entry0", u"DisplayName", u"Office");
    registry.Write(u"FavHostInfo\\Entry0", u"FileOption", u"3");
    FavoriteHostsSingleton& favorites = FavoriteHostsSingleton::Get();
    favorites.Load();
    ASSERT_EQ(favorites.Hosts().size(), 2u);
    // The address was stored without a port, and 5003 is filled in.
    EXPECT_EQ(favorites.Hosts()[0].GetAddressPortString(), "db.example:5003");
    EXPECT_TRUE(favorites.Hosts()[0].showAllFiles);
    EXPECT_TRUE(favorites.Hosts()[1].address.IsEmpty());

    struct OptionCase {
        const char16_t* stored;
        bool showAll;
    };
    // The option is stored as text. 0 turns the full listing off, while 1 and 3 both turn it on.
    for (const OptionCase& c : {OptionCase{u"0", false}, OptionCase{u"1", true}, OptionCase{u"3", true}}) {
        registry.Write(u"FavHostInfo\\Entry0", u"FileOption", c.stored);
        favorites.Load();
        EXPECT_EQ(favorites.Hosts()[0].showAllFiles, c.showAll) << Quarn::unistring(c.stored).ToUTF8();
    }

    int told = 0;
    const int observer = favorites.AddObserver([&told] { ++told; });
    // A copy, so that the host given to Add does not refer into the very list that Add works on.
    HostInfo office = favorites.Hosts()[0];
    // This host is in the list already, so nothing changes and the observer is not told.
    favorites.Add(office);
    EXPECT_EQ(told, 0);
    HostInfo other;
    other.address.SetText("/run/postgresql");
    other.displayName = u"Here";
    favorites.Add(other);
    EXPECT_EQ(told, 1);
    // The observer writes to a local variable while the singleton outlives the test, so it must be
    // removed before the test ends.
    favorites.RemoveObserver(observer);
    int32_t entries = 0;
    // Read from the registry and not from the singleton, to show that Add stores the list at once.
    // Entries count from 0, so the third host is Entry2.
    registry.Read(u"FavHostInfo\\Summary", u"Entries", entries);
    EXPECT_EQ(entries, 3);
    Quarn::unistring address;
    registry.Read(u"FavHostInfo\\Entry2", u"Address", address);
    EXPECT_EQ(address, u"/run/postgresql");
}

// The Open Remote dialog: a path typed twice for one host (in other case)
// starts one listing; OK with a path that is not on a host is refused.
TEST_F(RemoteHosts, TypedPathsListTheirHostOnceAndOnlyHostedPathsOpen) {
    Answer typed = Answer::Button(2);
    // Both texts go to the same item, one after the other, before button 2 closes the dialog.
    // Names under .invalid are reserved and do not resolve, so no real host is reached. The two
    // differ in the case of the host and in the file, and must share one worker.
    typed.SetItem(CNetSelectDlog::kPathItem, u"ovnet:/unreachable.invalid:5003/Contacts");
    typed.SetItem(CNetSelectDlog::kPathItem, u"ovnet:/UNREACHABLE.invalid:5003/Icons");
    ScriptedUser::Queue(typed);
    {
        CNetSelectDlog dialog(CNetSelectDlog::kFavoritesView);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.GetWorkerCount(), 1u);
    }
    // A local path and OK. This is the one answer queued, so the IDCANCEL further down is not a
    // button pressed here.
    Answer local = Answer::Button(1);
    local.SetItem(CNetSelectDlog::kPathItem, u"/tmp/Contacts.ovp12");
    ScriptedUser::Queue(local);
    CNetSelectDlog dialog(CNetSelectDlog::kFavoritesView);
    // OK is refused with the alert, and the dialog stays until it is given up.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    size_t alerts = 0;
    for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
        alerts += entry.shown.kind == Testing::ShownKind::kAlert ? 1 : 0;
    EXPECT_GE(alerts, 1u);
}

// Runs a listing worker the way the dialog does, answering its logon
// requests from the list given (account, password; an empty account
// cancels) until it ends.
struct WorkerRun {
    // Cancelling a logon leaves this at 0, so the names have to be looked at as well to tell a
    // cancelled run from a listing.
    Quarn::DBError error;
    std::vector<std::string> names;
    // The host's file names as the worker leaves them. After a condition of the host they hold its
    // message, in the form SplitFileNames takes apart.
    Quarn::unistring fileNames;
    // How many logon requests were answered; it also picks the next answer from the list.
    int asked{0};
};

WorkerRun RunWorker(const Testing::PostgresServer& server, bool askFirst,
                    const std::vector<std::pair<std::string, std::string>>& answers, bool abandon = false) {
    HostInfo host;
    host.address.host = server.GetSocketFolder();
    // Raised before the worker starts, so the thread finds it set from its first step, and lowered
    // again once the wait is over.
    sNetSelectDialogUp = true;
    auto worker = std::make_shared<GetHostFilesThread>(host, askFirst);
    worker->Start();
    WorkerRun run;
    // A worker that hangs ends the wait after a minute and fails the check on IsFinished below,
    // instead of keeping this loop running for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!worker->IsFinished() && std::chrono::steady_clock::now() < deadline) {
        if (!worker->IsLogonRequested()) {
            std::this_thread::yield();
            continue;
        }
        // After Abandon the loop goes on waiting, because the worker still has to notice it and
        // finish by itself.
        if (abandon) {
            worker->Abandon();
            continue;
        }
        // at() throws when the worker asks more often than there are answers, so one request too
        // many fails the test instead of reading past the list.
        const auto& [account, password] = answers.at(static_cast<size_t>(run.asked));
        ++run.asked;
        // An empty account is passed on as a cancelled logon. The loop relies on the request being
        // withdrawn once it is answered; if it stayed up, the next pass would spend a second
        // answer on it.
        worker->AnswerLogon(!account.empty(), false, Quarn::unistring::FromUTF8(account),
                            Quarn::unistring::FromUTF8(password));
    }
    sNetSelectDialogUp = false;
    EXPECT_TRUE(worker->IsFinished());
    // The thread has to be joined before its error, results and host are read, so that all it
    // wrote is complete and seen by this thread.
    worker->Join();
    run.error = worker->GetError();
    for (const UniversalPath& path : worker->GetResults()) run.names.push_back(path.GetName().ToUTF8());
    run.fileNames = worker->GetHost().fileNames;
    return run;
}

TEST_F(RemoteHosts, TheLogonChain) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    {
        // A local file is made and put on the server as Contacts, the one name a successful
        // listing must show. The block closes the file and removes its folder before a worker
        // starts.
        Testing::TemporaryFolder folder;
        Quarn::DBFile local;
        ASSERT_FALSE(local.Create(UniversalPath::FromPlatform(folder.Append("c.ovk"))).IsError());
        Quarn::HostAddress host;
        host.host = server.GetSocketFolder();
        ASSERT_FALSE(local.HostInto(host, "Contacts", {}, "t").IsError());
    }
    const std::string role = Testing::PostgresServer::GetPasswordRole();
    const std::string password = Testing::PostgresServer::GetPassword();
    struct Case {
        const char* what;
        bool askFirst;
        std::vector<std::pair<std::string, std::string>> answers;
        int32_t error;
        int asked;
        bool listed;
    };
    // One wrong password leads to another request and not to an error; after five refusals the
    // chain ends with the error. That row holds exactly five answers, so a sixth request would
    // throw. A cancelled logon ends with error 0 and no names.
    const Case cases[] = {
        {"anonymous listing", false, {}, 0, 0, true},
        {"Shift asks first", true, {{role, password}}, 0, 1, true},
        {"refused, then right", true, {{role, "no"}, {role, password}}, 0, 2, true},
        {"refused five times", true, std::vector<std::pair<std::string, std::string>>(5, {role, "no"}),
         Quarn::kHostRefusedLogon, 5, false},
        {"cancelled", true, {{"", ""}}, 0, 1, false},
        {"a condition of the host", true, {{"nobody", ""}}, Quarn::kHostCondition, 1, false},
    };
    for (const Case& c : cases) {
        const WorkerRun run = RunWorker(server, c.askFirst, c.answers);
        EXPECT_EQ(run.error.GetError(), c.error) << c.what;
        EXPECT_EQ(run.asked, c.asked) << c.what;
        EXPECT_EQ(run.names, c.listed ? std::vector<std::string>{"Contacts"} : std::vector<std::string>{}) << c.what;
        if (c.error == Quarn::kHostCondition) {
            // The host's message is the only row.
            Quarn::unistring message;
            EXPECT_TRUE(CNetSelectDlog::SplitFileNames(run.fileNames, message).empty());
            EXPECT_FALSE(message.empty());
        }
    }
    // The dialog going away while a worker waits ends its chain with 1.
    const WorkerRun gone = RunWorker(server, true, {}, true);
    // Unlike a logon the user cancels, which ends with 0, an abandoned worker reports the cancel
    // as its error.
    EXPECT_EQ(gone.error.GetError(), Quarn::Error::kUserCancel);
}

} // namespace

// The favourite-host dialog: an address without a port gets the default one,
// one given keeps it, no address is refused; names typed a line each are
// kept as the list keeps them.
TEST_F(RemoteHosts, TheFavouriteHostDialogSavesWhatWasTyped) {
    struct Case {
        const char* what;
        const char16_t* address;
        bool listed;
        const char16_t* typedNames;
        int result;
        const char* savedAddress;
        const char16_t* savedNames;
    };
    // The blank line between the two typed names is dropped, and each name kept is ended by a
    // carriage return: Contacts, an empty line and Icons become two names. The row without an
    // address queues just the refused OK, so the dialog ends with IDCANCEL.
    const Case cases[] = {
        {"default port", u"db.example", false, u"", IDOK, "db.example:5003", u""},
        {"own port", u"db.example:6000", false, u"", IDOK, "db.example:6000", u""},
        {"names a line each", u"db.example", true, u"Contacts\n\nIcons", IDOK, "db.example:5003",
         u"Contacts\rIcons\r"},
        {"no address", u"", false, u"", IDCANCEL, "", u""},
    };
    for (const Case& c : cases) {
        // Drops what the row before may have left in the script, so a refused dialog cannot use up
        // an answer meant for another row.
        ScriptedUser::Reset();
        HostInfo fresh;
        // Each row starts from showing all files, so the row with names has to turn this off
        // through the radio buttons.
        fresh.showAllFiles = true;
        Answer answer = Answer::Button(1).For(OVRemoteFavoriteDlg::kTemplate);
        answer.SetItem(OVRemoteFavoriteDlg::kAddressItem, Quarn::unistring(c.address));
        answer.SetItem(OVRemoteFavoriteDlg::kNameItem, u"Office");
        if (c.listed) {
            // Both buttons of the pair are set, one off and one on, so the answer never leaves two
            // choices on.
            answer.SetItem(OVRemoteFavoriteDlg::kAllFilesRadio, int64_t{0});
            answer.SetItem(OVRemoteFavoriteDlg::kTheseFilesRadio, int64_t{1});
            answer.SetItem(OVRemoteFavoriteDlg::kFileNamesItem, Quarn::unistring(c.typedNames));
        }
        ScriptedUser::Queue(answer);
        OVRemoteFavoriteDlg dialog(fresh);
        EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
        // After a refusal there is no saved host to compare.
        if (c.result != IDOK) continue;
        EXPECT_EQ(dialog.GetHost().GetAddressPortString(), c.savedAddress) << c.what;
        EXPECT_EQ(dialog.GetHost().displayName, u"Office") << c.what;
        EXPECT_EQ(dialog.GetHost().showAllFiles, !c.listed) << c.what;
        EXPECT_EQ(dialog.GetHost().fileNames, Quarn::unistring(c.savedNames)) << c.what;
    }
}

// Favourite files: the numbering ends at the first gap; a path added twice
// is kept once and told once, and stays for the next run.
TEST_F(RemoteHosts, FavouriteFilesLiveInTheRegistry) {
    XRegistry& registry = XGetAppRegistry();
    registry.DeleteSection(u"Favorites");
    registry.Write(u"Favorites", u"0", u"ovnet:/h:5003/Contacts");
    registry.Write(u"Favorites", u"1", u"ovnet:/h:5003/Icons");
    // With no entry 2, loading stops after 0 and 1. Orders is in the registry but not in the list,
    // so it is not found below.
    registry.Write(u"Favorites", u"3", u"ovnet:/h:5003/Orders");
    ManageFavoritesSingleton& favorites = ManageFavoritesSingleton::Get();
    favorites.Load();
    ASSERT_EQ(favorites.Paths().size(), 2u);
    EXPECT_EQ(favorites.IndexOf(Hosted("ovnet:/h:5003/Icons")), 1);
    EXPECT_EQ(favorites.IndexOf(Hosted("ovnet:/h:5003/Orders")), -1);

    int told = 0;
    const int observer = favorites.AddObserver([&told] { ++told; });
    favorites.Add(Hosted("ovnet:/h:5003/Contacts"));
    EXPECT_EQ(told, 0);
    favorites.Add(Hosted("ovnet:/h:5003/Sales"));
    favorites.Add(Hosted("ovnet:/h:5003/Sales"));
    EXPECT_EQ(told, 1);
    favorites.RemoveObserver(observer);
    favorites.Load();
    // Sales takes the free place 2, next to the old entry 3. If saving left that entry in place,
    // the gap would be closed and Orders would come back as a fourth path; three paths show that
    // it is gone.
    ASSERT_EQ(favorites.Paths().size(), 3u);
    EXPECT_EQ(favorites.Paths()[2], Hosted("ovnet:/h:5003/Sales"));
    registry.DeleteSection(u"Favorites");
    // The fixture does not clear this section, so the test removes it and reloads, leaving the
    // singleton empty for the next one.
    favorites.Load();
}

// A favourite kept with the host's address is the file opened through the
// host's name: it is found, and the opened path (by name) takes its place.
// Another port, another name or another host is another file.
TEST_F(RemoteHosts, AFavouriteByAddressIsRefreshedToTheHostsName) {
    struct Case {
        const char* entry;
        const char* path;
        bool same;
    } cases[] = {
        {"ovnet:/127.0.0.1:5003/Contacts", "ovnet:/localhost:5003/Contacts", true},
        {"ovnet:/LOCALHOST:5003/Contacts", "ovnet:/localhost:5003/Contacts", true},
        {"ovnet:/127.0.0.1:5003/Contacts", "ovnet:/localhost:5004/Contacts", false},
        {"ovnet:/127.0.0.1:5003/Contacts", "ovnet:/localhost:5003/contacts", false},
        {"ovnet:/127.0.0.2:5003/Contacts", "ovnet:/localhost:5003/Contacts", false},
        {"ovnet://tmp/pg/Contacts", "ovnet:/localhost:5003/Contacts", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareFavorites(Hosted(c.entry), Hosted(c.path)), c.same) << c.entry << " " << c.path;
    // The address is replaced by the name while port and file stay; a host already given by name
    // comes back as it was.
    EXPECT_EQ(GetUniversalPathWithHostNameIfApplicable(Hosted("ovnet:/127.0.0.1:5003/Contacts")),
              Hosted("ovnet:/localhost:5003/Contacts"));
    EXPECT_EQ(GetUniversalPathWithHostNameIfApplicable(Hosted("ovnet:/h:5003/Contacts")), Hosted("ovnet:/h:5003/Contacts"));

    XRegistry& registry = XGetAppRegistry();
    registry.DeleteSection(u"Favorites");
    registry.Write(u"Favorites", u"0", u"ovnet:/h:5003/Icons");
    registry.Write(u"Favorites", u"1", u"ovnet:/127.0.0.1:5003/Contacts");
    ManageFavoritesSingleton& favorites = ManageFavoritesSingleton::Get();
    favorites.Load();
    int told = 0;
    const int observer = favorites.AddObserver([&told] { ++told; });
    // The entry is stored by address and looked up by name, so finding it at 1 shows that the
    // search compares hosts and not just texts.
    EXPECT_EQ(favorites.IndexOf(Hosted("ovnet:/localhost:5003/Contacts")), 1);
    // The path is given by address, yet the entry must end up under localhost, so refreshing turns
    // it into the name first. Orders, on the next line, is no favourite and must not be added.
    favorites.RefreshPath(Hosted("ovnet:/127.0.0.1:5003/Contacts"));
    favorites.RefreshPath(Hosted("ovnet:/localhost:5003/Orders"));
    // The cast picks the overload for a window; a null window must change nothing.
    favorites.RefreshPath(static_cast<Quarn::OVWindowModel*>(nullptr));
    favorites.RemoveObserver(observer);
    EXPECT_EQ(told, 0);
    // Reloading reads what was stored, so the new name seen below was written to the registry and
    // not just changed in memory. The entry keeps its place at 1.
    favorites.Load();
    ASSERT_EQ(favorites.Paths().size(), 2u);
    EXPECT_EQ(favorites.Paths()[0], Hosted("ovnet:/h:5003/Icons"));
    EXPECT_EQ(favorites.Paths()[1], Hosted("ovnet:/localhost:5003/Contacts"));
    registry.DeleteSection(u"Favorites");
    favorites.Load();
}

// The directory settings dialog: the default port follows the SSL box; a
// port no server listens on keeps the dialog up; OK writes the settings, the
// password only for the run; Cancel writes nothing. What was typed is what a
// directory search then uses: the hosts of the test's own directory.
TEST_F(RemoteHosts, TheDirectorySettingsDialogSetsWhereHostsAreLookedUp) {
    XRegistry& registry = XGetAppRegistry();
    // Writing empty settings first also clears what is held for the run, such as the password. The
    // section is deleted after that, since the write may fill it again.
    const auto clearSettings = [&registry] {
        WriteLDAPSettings(LDAPHostSettings{});
        registry.DeleteSection(u"LDAPHostInfo");
    };
    struct Case {
        const char* what;
        bool ssl;
        const char16_t* typedPort; // nullptr: the default-port button
        bool account;
        int result;
        int32_t port;
    };
    // 636 and 389 are the usual LDAP ports with and without SSL. 70000 is above the highest port,
    // 65535, and 38x is no number. In both refused rows nothing is written, so reading gives the
    // default 389 and an empty address.
    const Case cases[] = {
        {"default port with SSL", true, nullptr, false, IDOK, 636},
        {"default port without SSL", false, nullptr, false, IDOK, 389},
        {"a port typed, with an account", false, u"10389", true, IDOK, 10389},
        {"no port a server listens on", false, u"70000", false, IDCANCEL, 389},
        {"letters for a port", false, u"38x", false, IDCANCEL, 389},
    };
    for (const Case& c : cases) {
        ScriptedUser::Reset();
        clearSettings();
        // Without a typed port the first answer presses the default-port button, with the SSL box
        // already set by the same answer, so the port filled in follows the box.
        Answer typed = Answer::Button(c.typedPort ? IDOK : OVSpecifyLDAPDlg::kDefaultPortButton)
                           .For(OVSpecifyLDAPDlg::kTemplate);
        typed.SetItem(OVSpecifyLDAPDlg::kServerItem, u"127.0.0.1");
        typed.SetItem(OVSpecifyLDAPDlg::kSearchBaseItem, u"dc=example,dc=org");
        typed.SetItem(OVSpecifyLDAPDlg::kSSLBox, int64_t{c.ssl ? 1 : 0});
        if (c.typedPort) typed.SetItem(OVSpecifyLDAPDlg::kPortItem, Quarn::unistring(c.typedPort));
        if (c.account) {
            typed.SetItem(OVSpecifyLDAPDlg::kNoAccountRadio, int64_t{0});
            typed.SetItem(OVSpecifyLDAPDlg::kAccountRadio, int64_t{1});
            typed.SetItem(OVSpecifyLDAPDlg::kAccountItem, u"cn=admin,dc=example,dc=org");
            typed.SetItem(OVSpecifyLDAPDlg::kPasswordItem, u"secret");
        }
        ScriptedUser::Queue(typed);
        // After the default-port button, OK; after a refused OK, Cancel.
        if (!c.typedPort || c.result == IDCANCEL)
            ScriptedUser::Queue(Answer::Button(c.result == IDCANCEL ? IDCANCEL : IDOK).For(OVSpecifyLDAPDlg::kTemplate));
        OVSpecifyLDAPDlg dialog;
        EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
        LDAPHostSettings read;
        ReadLDAPSettings(read);
        EXPECT_EQ(read.serverPort, c.port) << c.what;
        EXPECT_EQ(read.serverAddress, c.result == IDOK ? "127.0.0.1" : "") << c.what;
        if (c.result != IDOK) continue;
        EXPECT_EQ(read.useSSL, c.ssl) << c.what;
        EXPECT_EQ(read.useAccount, c.account) << c.what;
        // The password can be read back during the run, while the check below wants it missing
        // from the registry.
        EXPECT_EQ(read.bindPassword, c.account ? "secret" : "") << c.what;
        // The password never reaches the registry.
        Quarn::unistring stored;
        // A value that is missing and one that is empty both pass; just a stored text fails.
        EXPECT_FALSE(registry.Read(u"LDAPHostInfo", u"AttribBindings", stored) && !stored.empty()) << c.what;
    }

    // The directory's one entry gives its address without a port, so the host found must get 5003.
    Testing::SlapdServer directory(
        std::string("dn: cn=Office,") + Testing::SlapdServer::GetBase() +
        "\nobjectClass: ovHostPoint\ncn: Office\nserviceBindingInformation: db.example\n"
        "keywords: C60D3ECE-38DE-4263-941F-A31B83D8DB13\n");
    if (!directory.IsStarted()) {
        // The skip returns at once, so the settings left by the last row have to be cleared before
        // it.
        clearSettings();
        GTEST_SKIP() << directory.GetReason();
    }
    ScriptedUser::Reset();
    clearSettings();
    Answer typed = Answer::Button(IDOK).For(OVSpecifyLDAPDlg::kTemplate);
    typed.SetItem(OVSpecifyLDAPDlg::kServerItem, u"127.0.0.1");
    typed.SetItem(OVSpecifyLDAPDlg::kPortItem, static_cast<int64_t>(directory.GetPort()));
    typed.SetItem(OVSpecifyLDAPDlg::kSearchBaseItem, Quarn::unistring::FromUTF8(Testing::SlapdServer::GetBase()));
    ScriptedUser::Queue(typed);
    {
        OVSpecifyLDAPDlg dialog;
        ASSERT_EQ(dialog.DoModal(), IDOK);
    }
    // The search gets the settings as read back, not values put together here, so it depends on
    // what the dialog really wrote.
    LDAPHostSettings read;
    ReadLDAPSettings(read);
    const std::vector<HostInfo> hosts = SearchDirectoryHosts(read);
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].displayName, u"Office");
    EXPECT_EQ(hosts[0].GetAddressPortString(), "db.example:5003");
    clearSettings();
}

// A definition commit of a hosted file meets another client's lock on the
// server: the count-down dialog, left alone, asks for another try (16) after
// its half minute of the program's clock, and Cancel gives up (1); a lock let
// go during the count down is met no more, and the commit goes through.
TEST_F(RemoteHosts, AHostedDefinitionConflictCountsDownOnTheProgramsClock) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Quarn::HostAddress host;
    host.host = server.GetSocketFolder();
    {
        // A plain file is put on the server as Definitions. The local copy and its folder are gone
        // before the session opens the hosted one.
        Testing::TemporaryFolder folder;
        Quarn::KTFile local;
        ASSERT_FALSE(local.Create(UniversalPath::FromPlatform(folder.Append("plain.ovk"))).IsError());
        ASSERT_FALSE(local.HostInto(host, "Definitions", {}, "uploader").IsError());
    }
    Quarn::DBSession session;
    session.SetSessionName(u"Editor");
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> fileUser;
    Quarn::DBError error;
    ASSERT_FALSE(session.OpenFileUser(error, fileUser, Quarn::MakeHostedPath(host, "Definitions"), nullptr,
                                      Quarn::DBAuthenticationInfo(), 0)
                     .IsError());
    // A connection of its own, since the lock has to belong to another client than the session
    // whose commit is tried.
    Quarn::HostConnection other;
    ASSERT_FALSE(other.Connect(host, "Definitions", {}, "Other Client").IsError());
    static constexpr uint8_t kSchema[] = {'s', 'c', 'h', 'e', 'm', 'a'};
    // The key must be the one LockSchema asks for. If the two differed, no conflict would arise
    // and the check for kSchemaLocked below would fail.
    const int64_t key = Quarn::HostLockKey(kSchema);
    bool taken = false;
    std::string holder;
    ASSERT_FALSE(Quarn::TryHostLock(other, key, taken, holder).IsError());
    // Checked apart from the error: a call that went well does not by itself say that the lock was
    // got.
    ASSERT_TRUE(taken);

    struct Case {
        const char* what;
        int button;
        int32_t answer;
        int64_t leastMs;
    };
    // Button 0 presses nothing, so the dialog has to run out its count down, and the clock must
    // have moved on by at least that long. Cancel needs no waiting.
    const Case cases[] = {
        {"left alone", 0, Quarn::DBLockMgr::kTryAgain, LockConflictHdlrDlg::kCountDownMs},
        {"cancelled", IDCANCEL, Quarn::Error::kUserCancel, 0},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh conflict, because Process replaces the error in it with the
        // user's answer.
        Quarn::DBError conflict = Quarn::DBLockMgr::sLockMgr.LockSchema(*fileUser);
        ASSERT_EQ(conflict.GetError(), Quarn::DBLockMgr::kSchemaLocked) << c.what;
        ScriptedUser::Queue(Answer::Button(c.button).For(LockConflictHdlrDlg::kTemplate));
        const int64_t start = Testing::Clock::GetMilliseconds();
        LockConflictHandler(*fileUser).Process(conflict);
        EXPECT_EQ(conflict.GetError(), c.answer) << c.what;
        EXPECT_GE(Testing::Clock::GetMilliseconds() - start, c.leastMs) << c.what;
    }

    int commits = 0;
    // The release falls 10 seconds into a count down of half a minute, on the program's clock. The
    // commit therefore meets the lock first, waits in the dialog and finds the lock gone when it
    // tries again.
    Testing::Clock::CallAt(Testing::Clock::GetMilliseconds() + 10'000,
                           [&other, key] { Quarn::ReleaseHostLock(other, key); });
    ScriptedUser::Queue(Answer::Button(0).For(LockConflictHdlrDlg::kTemplate));
    EXPECT_FALSE(CommitSchemaChange(fileUser.get(), Quarn::KTKey<255>(), [&commits] {
                     ++commits;
                     return Quarn::DBError();
                 }).IsError());
    // The change ran once, so the attempt that met the lock did not run it.
    EXPECT_EQ(commits, 1);
    ASSERT_FALSE(session.CloseFileUser(error, fileUser.get()).IsError());
}
