/*
 * Checks the file user that the program keeps for an open database, from its stored print settings
 * and window placement to its menus, its catalog changes, its File Options and its icon. The tests
 * built on AppFixture place a copy of the sample, start the program and mostly work on the file
 * behind the front window. Those that go through a dialog queue the answers first, because
 * ShowFileOptions runs the sheet to its end before it returns, and then compare the file with what
 * was answered. The queue of answers and the transcript of what was shown are shared by the whole
 * test, so a check of one step counts from a transcript size noted before it.
 */
#include "AppFixture.h"

#include "files/remote/NetworkSharing.h"

#include "app/COVProApp.h"
#include "app/OVAppFileUser.h"
#include "app/OVAppSession.h"
#include "basekit/SwapStream.h"
#include "commands/InsertFromIndex.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileThumbnails.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "definitions/CDocPrefSheet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocViewController.h"
#include "find/FindsMenuCache.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XRegistry.h"
#include "print/PageFormat.h"
#include "print/PrintSettings.h"
#include "ui/dialogs/CatalogChangeListenerRegistry.h"
#include "ui/dialogs/ScriptTriggerDialogModels.h"
#include "viewkit/IImage.h"
#include "win/AfxWin.h"
#include "win/WinGdi.h"
#include "win/WinHost.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

namespace {

// Gives null both without a front window and when its file user is of another class, so callers
// assert the result before using it.
OVAppFileUser* FrontFile() {
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    return front ? dynamic_cast<OVAppFileUser*>(&front->GetFileUser()) : nullptr;
}

// Counts over the whole transcript, so a test compares it with a count taken earlier and not with
// a fixed number.
size_t AlertCount() {
    size_t n = 0;
    for (const Testing::TranscriptEntry& e : Testing::ScriptedUser::GetTranscript())
        n += e.shown.kind == Testing::ShownKind::kAlert;
    return n;
}

/// A file user whose lost-connection alert lets the test act while it is up.
class AlertHookFileUser : public OVAppFileUser {
public:
    using OVAppFileUser::OVAppFileUser;
    std::function<void()> whileAlertUp;

protected:
    void ShowDisconnectAlert(const Quarn::unistring& notification) override {
        OVAppFileUser::ShowDisconnectAlert(notification);
        // The hook runs inside ShowDisconnectAlert, so to the file user its alert is still up. It
        // is emptied before it is called, so an alert raised from within the hook does not run it
        // again.
        if (auto hook = std::exchange(whileAlertUp, nullptr)) hook();
    }
};

/// Notes what it heard, and may act on the registry while a broadcast runs.
class Listener : public ICatalogChangeListener {
public:
    // Being constructed is enough to be heard: the object adds its own address to the registry and
    // takes it out again when destroyed. It must therefore stay where it was built. A test may
    // remove it earlier, as a second Remove only answers false.
    Listener() { GetCatalogChangeListenerRegistry().Add(this); }
    ~Listener() override { GetCatalogChangeListenerRegistry().Remove(this); }

    void OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                         const Quarn::KTAbstractKey& memberKey) override {
        ++heard;
        lastFile = &fileUser;
        lastCatalog = catalogKey;
        // An empty member key stands for a change of the catalog as a whole, a filled one for a
        // change of that one member.
        lastMemberWasNull = memberKey.IsEmpty();
        // The notes are complete before the action runs, and the action is taken out first, so it
        // happens for one broadcast only, even if it sets off another.
        if (auto act = std::exchange(whenHeard, nullptr)) act();
    }

    int heard{0};
    const Quarn::DBFileUser* lastFile{nullptr};
    Quarn::KTKey<255> lastCatalog;
    bool lastMemberWasNull{false};
    std::function<void()> whenHeard;
};

} // namespace

// Needs no database and no running program: the two objects are written to streams in memory and
// built again from them.
TEST(PrintStoreTest, PageFormatAndPrintSettingsSurviveTheirStoredForm) {
    PageFormat format;
    format.SetPageOrientation(PageFormat::kLandscape);
    format.SetScaling(0.8);
    PrintSettings settings;
    settings.SetJobName(u"Kontakte – März");
    settings.SetNumberOfCopies(3);
    settings.SetPrintAllPages(false);
    settings.SetFirstPage(2);
    settings.SetLastPage(5);
    settings.SetCollate(false);

    std::ostringstream formatOut, settingsOut;
    Quarn::SwapOStream formatWriter(formatOut), settingsWriter(settingsOut);
    format.Write(formatWriter);
    settings.Write(settingsWriter);
    std::istringstream formatIn(formatOut.str()), settingsIn(settingsOut.str());
    Quarn::SwapIStream formatReader(formatIn), settingsReader(settingsIn);
    const PageFormat readFormat(formatReader);
    // The reading constructors do all the work, so the objects checked below were never touched by
    // a setter.
    const PrintSettings readSettings(settingsReader);

    EXPECT_TRUE(readFormat.IsLandscape());
    EXPECT_DOUBLE_EQ(readFormat.GetScaling(), 0.8);
    EXPECT_EQ(readSettings.GetJobName(), u"Kontakte – März");
    EXPECT_EQ(readSettings.GetNumberOfCopies(), 3);
    EXPECT_EQ(readSettings.GetLastPage(), 5);
    EXPECT_FALSE(readSettings.GetCollate());
    // What comes out of storage counts as unmodified, although the objects it was written from had
    // been changed. Otherwise a file just opened would have something to save.
    EXPECT_FALSE(readFormat.IsModified());
    EXPECT_FALSE(readSettings.IsModified());

    // A cut-off stored form gives the defaults, never a half-read object.
    const std::string whole = formatOut.str();
    // The cut has to fall inside the stored form. Were the form ever 30 bytes or shorter, substr
    // would return it whole and the landscape page would be read back.
    std::istringstream cut(whole.substr(0, 30));
    Quarn::SwapIStream cutReader(cut);
    const PageFormat partial(cutReader);
    EXPECT_FALSE(partial.IsLandscape());
    EXPECT_DOUBLE_EQ(partial.GetScaling(), 1.0);

    // So does a first-version format whose numbers no page could have.
    const struct {
        const char* name;
        double width;
        int32_t scale;
        double margin;
    } damaged[] = {{"paper not a number", std::numeric_limits<double>::quiet_NaN(), 80, 10},
                   {"paper beyond any size", 1e300, 80, 10},
                   {"no scale", 612, 0, 10},
                   {"negative margin", 612, 80, -5}};
    // Each row spoils one number and leaves the others plausible, so a row passes only if that
    // very number is checked.
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        std::ostringstream stored;
        Quarn::SwapOStream oddWriter(stored);
        // The order of these calls and the types passed are the stored format itself: the casts
        // make the first and fourth values one byte each, where a plain 1 would be written as an
        // int.
        oddWriter.Put(uint8_t(1));
        oddWriter.Put(d.width);
        oddWriter.Put(792.0);
        oddWriter.Put(uint8_t(1));
        oddWriter.Put(d.scale);
        // Only the first margin comes from the row; the other three stay valid.
        for (double margin : {d.margin, 20.0, 30.0, 40.0})
            oddWriter.Put(margin);
        std::istringstream back(stored.str());
        Quarn::SwapIStream oddReader(back);
        EXPECT_FALSE(PageFormat(oddReader).IsLandscape());
    }
}

TEST_F(AppFixture, PageFormatAndPrintSettingsAreKeptWithTheFile) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    EXPECT_DOUBLE_EQ(file->GetPageFormat().GetScaling(), 1.0);
    // The getters hand out the file's own objects, so these setters change what the next save
    // writes.
    file->GetPageFormat().SetScaling(0.75);
    file->GetPrintSettings().SetNumberOfCopies(4);
    EXPECT_TRUE(file->GetPageFormat().IsModified());

    // Closing the file saves its state.
    SendMessageW(GetPlatformWindowOf(GetFrontWindowModel()), WM_CLOSE, 0, 0);
    // The file user is gone before the program ends, so the values found by the second start were
    // saved by closing the file, not by leaving the program.
    ASSERT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), 0u);
    EndProgram();

    StartProgram();
    // The first pointer died with its file; the restarted program has a new file user that has to
    // be fetched again.
    file = FrontFile();
    ASSERT_NE(file, nullptr);
    EXPECT_DOUBLE_EQ(file->GetPageFormat().GetScaling(), 0.75);
    EXPECT_EQ(file->GetPrintSettings().GetNumberOfCopies(), 4);
    // Loading must not mark the objects as changed, or each opening would lead to another write.
    EXPECT_FALSE(file->GetPageFormat().IsModified());
    EXPECT_FALSE(file->GetPrintSettings().IsModified());
}

TEST_F(AppFixture, PageFormatThatCannotBeStoredIsReportedAndKeptForTheNextSave) {
    const std::string solution = PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    file->GetPageFormat().SetScaling(0.75);
    // Another program holds the file's write lock: nothing can be written now.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(solution.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first write,
    // and the save below would succeed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const size_t alerts = AlertCount();

    EXPECT_TRUE(file->SaveState().IsError());
    // Exactly one alert for the failed save, and its text names the file.
    EXPECT_EQ(AlertCount(), alerts + 1);
    EXPECT_NE(Testing::ScriptedUser::GetTranscript().back().shown.text.find(u"Orvel Sample"),
              std::u16string::npos);
    // The mark survives the failure. It is what makes the next save try again; were it cleared
    // here, the scaling of 0.75 would be lost without notice.
    EXPECT_TRUE(file->GetPageFormat().IsModified());

    // The lock has to go before the second save, which must now write the same change and clear
    // its mark.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(file->SaveState().IsError());
    EXPECT_FALSE(file->GetPageFormat().IsModified());
    // The count has not moved since the failure: a save that succeeds shows nothing.
    EXPECT_EQ(AlertCount(), alerts + 1);
}

TEST_F(AppFixture, FileOptionsAndThemeChangesReachTheFilesWindows) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    DocViewController* controller = window->GetDocViewController();
    ASSERT_NE(controller, nullptr);
    WindowRefreshCoordinator& refresh = window->GetRefreshCoordinator();
    // Whatever the opening left pending is done first.
    auto settle = [&] {
        controller->UpdateIfNeeded();
        refresh.Flush(true);
        ASSERT_FALSE(controller->NeedsUpdate());
        ASSERT_FALSE(refresh.HasFullRefreshRequest());
    };

    // Each of the three steps starts with nothing pending. An update left over from the step
    // before would otherwise satisfy the next check without the call under test having done
    // anything.
    settle();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(100, 1));
    file->ShowFileOptions();
    // The window brought itself up to date with the file's new preferences.
    EXPECT_TRUE(refresh.HasFullRefreshRequest());

    settle();
    file->ClearStyleCaches();
    EXPECT_TRUE(controller->NeedsUpdate());

    settle();
    file->MarkLayoutViewsForUpdate();
    // Only the lowest bit is looked at; others may be pending as well.
    EXPECT_TRUE(controller->GetPendingUpdateBits() & 1);
}

TEST_F(AppFixture, RecentQuickFindsKeepTheLastTenWithoutRepeats) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    // Fills the list exactly to its limit with the ten texts a to j, so that the next new text is
    // the first that must push one out.
    for (char16_t c = u'a'; c < u'a' + 10; ++c)
        file->AddRecentQuickFind(Quarn::unistring(1, c));

    // A repeat moves to the end and drops nothing.
    file->AddRecentQuickFind(u"c");
    ASSERT_EQ(file->GetRecentQuickFindCount(), 10u);
    EXPECT_EQ(file->GetRecentQuickFind(0), u"a");
    // The order is now a, b, d, e, f, g, h, i, j, c: index 0 is the oldest text and index 9 the
    // latest.
    EXPECT_EQ(file->GetRecentQuickFind(9), u"c");

    // The eleventh distinct text drops the oldest.
    file->AddRecentQuickFind(u"k");
    ASSERT_EQ(file->GetRecentQuickFindCount(), 10u);
    // Adding k to the full list removed a, so b is now the oldest. The repeated c stands at index
    // 8, just before k.
    EXPECT_EQ(file->GetRecentQuickFind(0), u"b");
    EXPECT_EQ(file->GetRecentQuickFind(9), u"k");

    file->ClearRecentQuickFinds();
    EXPECT_EQ(file->GetRecentQuickFindCount(), 0u);
}

TEST_F(AppFixture, SharingSwitchesAndClearsTheNoNetworkFlag) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    Quarn::DBFile* main = file->GetMainFile();
    // Bit 4 is the one under test. Bit 2 is set beside it to show that sharing leaves the other
    // flags as they were.
    main->SetFlags(4 | 2);

    EXPECT_EQ(file->SetShareable(true).GetError(), 0);
    EXPECT_TRUE(file->IsShareable());
    // The no-network flag follows the computer's sharing setting, read once a
    // run ("OVNetSharing"/"Enabled"; a missing value is off).
    EXPECT_EQ(main->GetFlags(), IsNetworkSharingEnabled() ? 2u : 6u);
    EXPECT_EQ(file->SetShareable(false).GetError(), 0);
    EXPECT_FALSE(file->IsShareable());
}

TEST_F(AppFixture, ScriptsMenuIsRebuiltOnlyWhenScriptsOrShortcutsChange) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    const Quarn::KTKey<255> scripts = file->GetScriptCatalog().GetRootKey();

    // Without a menu a change of the scripts marks nothing.
    file->OnCatalogChange(scripts, Quarn::KNull);
    EXPECT_FALSE(file->HasStateFlag(OVAppFileUser::kScriptsMenuChanged));

    // The first use builds the menu and records, in a state flag, that it was built with
    // shortcuts. The build count then tells a rebuilt menu from one that was merely handed out
    // again.
    EXPECT_EQ(file->GetScriptsMenu(true, true).buildCount, 1u);
    EXPECT_TRUE(file->HasStateFlag(OVAppFileUser::kScriptsMenuShortcuts));
    EXPECT_FALSE(file->HasStateFlag(OVAppFileUser::kScriptsMenuChanged));
    // The same request with nothing changed is served from the menu already built.
    EXPECT_EQ(file->GetScriptsMenu(true, true).buildCount, 1u);

    // The menu is kept for one setting of the shortcuts at a time, so asking for the other builds
    // it again and turns the flag round.
    EXPECT_EQ(file->GetScriptsMenu(false, true).buildCount, 2u);
    EXPECT_FALSE(file->HasStateFlag(OVAppFileUser::kScriptsMenuShortcuts));

    // A change of one script leaves the menu; a change of the catalog rebuilds it.
    file->OnCatalogChange(scripts, Quarn::KTSerialKey<9>(uint64_t{1}));
    EXPECT_FALSE(file->HasStateFlag(OVAppFileUser::kScriptsMenuChanged));
    // The change itself only marks the menu. The third build happens when the menu is next asked
    // for, so several changes in a row would cost one build.
    file->OnCatalogChange(scripts, Quarn::KNull);
    EXPECT_TRUE(file->HasStateFlag(OVAppFileUser::kScriptsMenuChanged));
    EXPECT_EQ(file->GetScriptsMenu(false, true).buildCount, 3u);
}

TEST_F(AppFixture, SpellingAndQuoteOptionsFollowTheFile) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    // The test flips whatever setting the file opened with, so it does not depend on how the
    // sample is stored.
    const bool opened = file->IsVisualSpellingOn();
    file->SetVisualSpelling(!opened);
    EXPECT_EQ(file->IsVisualSpellingOn(), !opened);

    const uint32_t preferences = file->GetPreferences();
    // Only the bit 0x8 is changed, first set and then cleared, with the file's other preferences
    // carried over both times.
    ASSERT_FALSE(file->SetPreferences(preferences | 0x8).IsError());
    EXPECT_TRUE(file->UsesSmartQuotes());
    ASSERT_FALSE(file->SetPreferences(preferences & ~uint32_t{0x8}).IsError());
    EXPECT_FALSE(file->UsesSmartQuotes());
    EXPECT_FALSE(file->EditingScripts());
    // With no script being edited nothing holds the file open, and the answer is 0.
    EXPECT_EQ(file->PrepareToClose(false).GetError(), 0);
}

TEST_F(AppFixture, EachFileReportsItsLostConnectionEvenWhileAnotherIsShown) {
    PlaceSolution();
    StartProgram();
    Quarn::OVSession& session = *mApp->GetSession();
    // Builds the file users directly on a sample copy and a temporary file of their own, so that
    // they can be of the class with the alert hook. The checks inside are EXPECTs because an
    // ASSERT returns without a value, which a lambda returning a pointer cannot do.
    auto open = [&](const std::string& name) {
        Quarn::RefCountedObjPtr<Quarn::DBFile> main(new Quarn::DBFile);
        Quarn::RefCountedObjPtr<Quarn::KTFile> temp(new Quarn::KTFile);
        EXPECT_FALSE(main->Open(Quarn::UniversalPath::FromPlatform(CopyOfSample(name))).IsError());
        EXPECT_FALSE(temp->CreateTemporary().IsError());
        return Quarn::RefCountedObjPtr<AlertHookFileUser>(new AlertHookFileUser(session, *main, *temp, true));
    };
    auto first = open("first.ovp12");
    auto second = open("second.ovp12");
    const size_t alertsBefore = AlertCount();

    // While the first file's alert is up, the first file is told again (ignored)
    // and the second file loses its connection (reported).
    first->whileAlertUp = [&] {
        first->OnDisconnect(1, u"again");
        second->OnDisconnect(1, u"Host B");
    };
    // This call returns only after the hook has run, so the alerts counted next include those
    // raised while the first was up: one for Host A, one for Host B and none for the repeat.
    first->OnDisconnect(1, u"Host A");

    EXPECT_EQ(AlertCount() - alertsBefore, 2u);
    EXPECT_TRUE(first->HasStateFlag(OVAppFileUser::kConnectionLost));
    EXPECT_TRUE(second->HasStateFlag(OVAppFileUser::kConnectionLost));

    // Once the alert is gone, a new disconnection is reported again.
    first->OnDisconnect(1, u"Host A");
    // The first file's lost-connection flag was still set before this call, and yet the alert
    // came. Repeats are held back by the alert being up, not by that flag.
    EXPECT_EQ(AlertCount() - alertsBefore, 3u);
}

TEST_F(AppFixture, CatalogChangeReachesListenersAndTheFindsCache) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    FindsMenuCache& finds = mApp->GetFindsMenuCache();
    EXPECT_TRUE(finds.HasFindsMenu());
    // Asking for the window's menu builds it, which is what makes it fresh for the next check.
    ASSERT_NE(finds.GetMenu(window), nullptr);
    EXPECT_FALSE(file->GetRecentFindsManager().IsMenuStale(window));

    Listener listener;
    CatalogChangeListenerRegistry& registry = GetCatalogChangeListenerRegistry();
    // The listener's constructor has already added it. A second Add is refused, so it hears one
    // change once and not twice.
    EXPECT_FALSE(registry.Add(&listener));
    const Quarn::KTKey<255> valueLists = file->GetValueListCatalog().GetRootKey();
    file->OnCatalogChange(valueLists, Quarn::KNull);

    EXPECT_EQ(listener.heard, 1);
    EXPECT_EQ(listener.lastFile, file);
    EXPECT_TRUE(listener.lastCatalog == valueLists);
    EXPECT_TRUE(listener.lastMemberWasNull);
    // The finds menu built for the file's window is built again at its next use.
    EXPECT_TRUE(file->GetRecentFindsManager().IsMenuStale(window));
    // Using the menu rebuilds it and takes the stale mark away.
    finds.GetMenu(window);
    EXPECT_FALSE(file->GetRecentFindsManager().IsMenuStale(window));

    // Closing the file lets the cache forget the file's window.
    EXPECT_EQ(finds.GetMenuWindow(), window);
    SendMessageW(GetPlatformWindowOf(GetFrontWindowModel()), WM_CLOSE, 0, 0);
    ASSERT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), 0u);
    EXPECT_EQ(finds.GetMenuWindow(), nullptr);
}

TEST_F(AppFixture, AChangeTheEngineMakesToACatalogReachesTheListenersOfThatCatalog) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    FindsMenuCache& finds = mApp->GetFindsMenuCache();
    // Builds the menu first, since only a menu that is fresh now can show that the rename made it
    // stale.
    finds.GetMenu(window);
    Quarn::DBValueListCatalog& lists = file->GetValueListCatalog();
    Quarn::KTSerialKey<9> categories;
    ASSERT_TRUE(lists.GetKeyByName(u"Categories", categories));

    // A listener of the value lists and one of the layouts, each taking the
    // changes of its own catalog of this file.
    struct CatalogListener : Listener {
        CatalogListener(OVAppFileUser& file, const Quarn::DBCatalog& catalog) : file(file), catalog(catalog) {}
        void OnCatalogChange(Quarn::DBFileUser& changed, const Quarn::KTAbstractKey& catalogKey,
                             const Quarn::KTAbstractKey& memberKey) override {
            // The registry tells every listener about every catalog of every file, so a listener
            // has to pick out its own. Counting only after both tests pass makes `heard` the
            // number of changes that concerned this catalog of this file.
            if (&changed == &file && catalog.IsCatalogKey(catalogKey)) {
                Listener::OnCatalogChange(changed, catalogKey, memberKey);
                member = Quarn::KTSerialKey<9>(memberKey);
            }
        }
        // File and catalog are held by reference, so both must outlive the listener. As a local of
        // the test it is destroyed before the fixture's TearDown.
        OVAppFileUser& file;
        const Quarn::DBCatalog& catalog;
        Quarn::KTSerialKey<9> member;
    };
    CatalogListener ofLists(*file, lists);
    CatalogListener ofLayouts(*file, file->GetLayoutCatalog());
    // The catalog is not open for change here, so the rename is told to the listeners straight
    // away.
    ASSERT_FALSE(lists.RenameMember(categories, u"Kinds").IsError());
    EXPECT_EQ(ofLists.heard, 1);
    // The member key tells which value list was renamed, so a listener need not read the whole
    // catalog again.
    EXPECT_TRUE(ofLists.member == categories);
    EXPECT_EQ(ofLayouts.heard, 0);
    EXPECT_TRUE(file->GetRecentFindsManager().IsMenuStale(window));

    // Changes made while the catalog is open for change are told at the commit.
    finds.GetMenu(window);
    ASSERT_FALSE(lists.Open().IsError());
    ASSERT_FALSE(lists.RenameMember(categories, u"Sorts").IsError());
    // The count still stands at 1: the second rename has been made but not yet announced.
    EXPECT_EQ(ofLists.heard, 1);
    ASSERT_FALSE(lists.Commit().IsError());
    // The commit announces it, and the count goes from 1 to 2. The layouts' listener has heard
    // nothing in either case.
    EXPECT_EQ(ofLists.heard, 2);
    EXPECT_EQ(ofLayouts.heard, 0);
    EXPECT_TRUE(file->GetRecentFindsManager().IsMenuStale(window));
}

TEST_F(AppFixture, ListenersMayJoinAndLeaveWhileABroadcastRuns) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    CatalogChangeListenerRegistry& registry = GetCatalogChangeListenerRegistry();
    Listener a;
    Listener b;
    auto joining = std::make_unique<Listener>();
    // The third listener joined by being constructed, so it is taken out before it can join during
    // the broadcast. The second Remove answers false because it is no longer there.
    ASSERT_TRUE(registry.Remove(joining.get()));
    EXPECT_FALSE(registry.Remove(joining.get()));

    // Whichever of the two hears first makes the other leave and a third join:
    // the one that left is not called, the one that joined hears the next change.
    Listener* first = std::less<Listener*>()(&a, &b) ? &a : &b;
    Listener* second = first == &a ? &b : &a;
    first->whenHeard = [&] {
        registry.Remove(second);
        registry.Add(joining.get());
    };
    // The key belongs to no particular catalog; these listeners take whatever they are told.
    file->OnCatalogChange(Quarn::KTSerialKey<9>(uint64_t{7}), Quarn::KNull);
    EXPECT_EQ(first->heard, 1);
    EXPECT_EQ(second->heard, 0);
    // The newcomer stays out of the running broadcast even though it was added before the end of
    // it. Calling it now would make what it hears depend on where its address falls in the order.
    EXPECT_EQ(joining->heard, 0);

    file->OnCatalogChange(Quarn::KTSerialKey<9>(uint64_t{7}), Quarn::KNull);
    // The action ran only the first time, so this broadcast changes no membership and reaches the
    // first and the newly joined listener.
    EXPECT_EQ(first->heard, 2);
    EXPECT_EQ(second->heard, 0);
    EXPECT_EQ(joining->heard, 1);
}

TEST_F(AppFixture, SavingTheStateRecordsWhereTheWindowStands) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(file, nullptr);
    ASSERT_NE(window, nullptr);
    HWND platform = window->GetPlatformWindow();
    ASSERT_NE(platform, nullptr);

    MoveWindow(platform, 40, 30, 500, 300, TRUE);
    EXPECT_TRUE(window->HasUnsavedPlacement());
    ASSERT_FALSE(file->SaveState().IsError());
    RECT r;
    // The position is compared with what the system reports and not with 40 and 30, since
    // MoveWindow places a child window relative to its parent while GetWindowRect answers in
    // screen coordinates. The size is the same in both.
    GetWindowRect(platform, &r);
    const Quarn::CoordRect saved = window->GetWindowRect();
    EXPECT_EQ(saved.Left(), Quarn::Coord(r.left));
    EXPECT_EQ(saved.Top(), Quarn::Coord(r.top));
    EXPECT_EQ(saved.width, Quarn::Coord(500));
    EXPECT_EQ(saved.height, Quarn::Coord(300));
    EXPECT_FALSE(window->IsSavedMaximized());
    // Saving clears the mark, so the one seen after maximizing is a new one.
    EXPECT_FALSE(window->HasUnsavedPlacement());

    ShowWindow(platform, SW_MAXIMIZE);
    // Maximizing counts as a change of placement of its own, and the save records it as a state
    // beside the rectangle.
    EXPECT_TRUE(window->HasUnsavedPlacement());
    ASSERT_FALSE(file->SaveState().IsError());
    EXPECT_TRUE(window->IsSavedMaximized());
    EXPECT_FALSE(window->HasUnsavedPlacement());
}

TEST_F(AppFixture, FileOptionsReachTheFileOnlyWhenConfirmed) {
    struct Case {
        int button;
        bool applied;
    };
    constexpr Case kCases[] = {{IDOK, true}, {IDCANCEL, false}};
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.button);
        // Both settings go back to a known start, or the confirmed first case would leave its
        // changes in the file and the cancelled one could not show that nothing was applied.
        ASSERT_FALSE(file->SetPreferences(0).IsError());
        file->SetVisualSpelling(true);
        // From the Open page to the Spelling page, its underline turned off,
        // then smart quotes on the Text page.
        const size_t before = Testing::ScriptedUser::GetTranscript().size();
        Testing::ScriptedUser::Queue(Testing::Answer::Button(12545));
        // An answer's items are set on the page then showing, and its button follows. So the
        // underline is turned off on the Spelling page before the button leads on to the Text
        // page.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(12546).SetItem(103, 0));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button).SetItem(100, 1));
        file->ShowFileOptions();

        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        // Each page brought to the front adds one entry, so the three entries prove that all three
        // answers met the page they were meant for.
        ASSERT_EQ(transcript.size(), before + 3);
        EXPECT_EQ(transcript[before].shown.id, static_cast<int>(CDocPrefSheet::kOpenPageTemplate));
        EXPECT_EQ(transcript[before + 1].shown.id, static_cast<int>(CDocPrefSheet::kSpellingPageTemplate));
        const Testing::TranscriptEntry& shown = transcript.back();
        EXPECT_EQ(shown.shown.id, static_cast<int>(CDocPrefSheet::kTextPageTemplate));
        EXPECT_EQ(shown.shown.title, u"File Options \"" + file->GetPath().GetBaseName() + u"\"");
        EXPECT_EQ(file->UsesSmartQuotes(), c.applied);
        // The underline was on before and the user turned it off, so it is off exactly when the
        // sheet was confirmed.
        EXPECT_EQ(file->IsVisualSpellingOn(), !c.applied);
        // The underline is stored the other way round, as a bit that is set when it is off.
        // Confirmed, the value therefore holds two bits; cancelled, it is still the 0 set above.
        EXPECT_EQ(file->GetPreferences(),
                  c.applied ? uint32_t{CDocPrefModel::kSmartQuotes | CDocPrefModel::kNoVisualSpelling} : 0u);
    }
}

namespace {

// Follows the custom order, the one in which the script picker's first row is this same script.
// Gives an empty name when the catalog has no scripts, so callers assert it before use.
Quarn::unistring FirstScriptName(OVAppFileUser& file) {
    auto iterator = file.GetScriptCatalog().MakeScriptIterator(Quarn::DBCatalog::kOrderCustom);
    Quarn::DBCatalogMember* member = iterator->Get(1);
    return member ? member->GetName() : Quarn::unistring();
}

} // namespace

TEST_F(AppFixture, TheTriggersPageKeepsAWindowEventsScriptInTheFile) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    const Quarn::unistring script = FirstScriptName(*file);
    ASSERT_FALSE(script.empty());

    // The fourth page to the front, then the second event's script, its
    // parameter and its box, and OK.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(12547));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK)
                                     .SetItem(100, 1)
                                     .SetItem(102, 1)
                                     .SetItem(103, u"\"from the page\"")
                                     .SetItem(104, 1));
    file->ShowFileOptions();
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.id,
              static_cast<int>(CDocPrefSheet::kTriggersPageTemplate));

    const std::vector<Quarn::OVFileUser::FileTrigger> stored = file->GetWindowTriggers();
    // The page lists several events but the file gets only the one that was given a script.
    ASSERT_EQ(stored.size(), 1u);
    // Row 1 of the list, counted from 0, is the event with the number 202.
    EXPECT_EQ(stored[0].trigger.event, 202);
    EXPECT_EQ(stored[0].trigger.scriptName, script);
    EXPECT_EQ(stored[0].trigger.parameter, u"\"from the page\"");
    EXPECT_TRUE(stored[0].enabled);

    // Read back: the page opens on the event that is on, its description whole.
    CDocPrefModel model(*file);
    EXPECT_EQ(model.GetWindowTriggers().FirstEnabledIndex(), 1);
    ScriptTriggerListData list(*file, model.GetWindowTriggers());
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_EQ(list.GetItemText(1, ScriptTriggerListData::kEventColumn), u"Last window closing");
    EXPECT_EQ(list.GetItemText(1, ScriptTriggerListData::kDescriptionColumn),
              u"\"" + script + u"\"; Parameter: \"from the page\"");

    // Turned off, the script stays with its event for the next time.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(12547));
    // No row is chosen here because the page opens on the first event that is on, which is the one
    // stored above.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(104, 0));
    file->ShowFileOptions();
    const std::vector<Quarn::OVFileUser::FileTrigger> off = file->GetWindowTriggers();
    ASSERT_EQ(off.size(), 1u);
    EXPECT_FALSE(off[0].enabled);
    EXPECT_EQ(off[0].trigger.scriptName, script);

    // The parameter is a formula: one at fault brings its alert and nothing is taken.
    const size_t before = Testing::ScriptedUser::GetTranscript().size();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(12547));
    // With the trigger off the page no longer opens on its row, so the answer picks row 1 again.
    // It also switches the trigger on, to show later that a bad parameter holds back the whole
    // change.
    Testing::ScriptedUser::Queue(
        Testing::Answer::Button(IDOK).SetItem(100, 1).SetItem(103, u"1 +").SetItem(104, 1));
    file->ShowFileOptions();
    bool alerted = false;
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    // Looks through everything shown since the sheet opened, as the alert need not be the last
    // entry: the page it interrupted may be shown again after it.
    for (size_t i = before; i < transcript.size(); ++i)
        alerted = alerted || transcript[i].shown.kind == Testing::ShownKind::kAlert;
    EXPECT_TRUE(alerted);
    const std::vector<Quarn::OVFileUser::FileTrigger> kept = file->GetWindowTriggers();
    ASSERT_EQ(kept.size(), 1u);
    // The earlier parameter is still there and the trigger is still off, although the answer had
    // asked for both to change.
    EXPECT_EQ(kept[0].trigger.parameter, u"\"from the page\"");
    EXPECT_FALSE(kept[0].enabled);
}

namespace {

/// The account of the file that logs in by itself; empty for none.
Quarn::unistring AutoLoginAccount(OVAppFileUser& file) {
    Quarn::DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    // Goes through the accounts from the oldest on and stops at the first that logs in by itself.
    for (const Quarn::KTSerialKey<9>& key : accounts.GetOrdered(Quarn::DBCatalog::kOrderByCreation))
        if (Quarn::DBUserAccount(accounts, key).IsAutoLogin()) return accounts.GetMemberName(key);
    return {};
}

/// The alerts shown since the transcript had `from` entries.
std::vector<int> AlertsSince(size_t from) {
    std::vector<int> alerts;
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    for (size_t i = from; i < transcript.size(); ++i)
        if (transcript[i].shown.kind == Testing::ShownKind::kAlert) alerts.push_back(transcript[i].shown.id);
    return alerts;
}

} // namespace

TEST_F(AppFixture, TheOpenPageKeepsTheLayoutChosenInThePickerAndOnlyALoginThatChecksOut) {
    using Testing::Answer;
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    Quarn::KTSerialKey<9> table;
    ASSERT_TRUE(file->GetLayoutCatalog().GetKeyByName(u"Contact Table", table));
    // The sample starts with Admin logging in by itself; the cases below count on it.
    ASSERT_EQ(AutoLoginAccount(*file), u"Admin");
    // "Contact Table" searched for leaves the folder Lists (its two rows) and the layout.
    const Answer pickTable = Answer::Button(IDOK).SetItem(104, u"Contact Table").SetItem(105, 2);
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        bool opensOnTable;
        Quarn::unistring account;
        std::vector<int> alerts;
    };
    // The order of the cases matters, since the login is not reset between them. Admin stays
    // through the first three, the fourth makes it Typist, the fifth tries Admin with a wrong
    // password and must leave Typist, and the last turns the login off.
    const Case cases[] = {
        {"a layout picked, the login unchanged", {Answer::Button(103), pickTable, Answer::Button(IDOK)}, true,
         u"Admin", {}},
        {"the sheet cancelled", {Answer::Button(103), pickTable, Answer::Button(IDCANCEL)}, false, u"Admin", {}},
        // The switch turned on with no layout yet asks for one; cancelled, it stays off.
        {"the switch with the picker cancelled",
         {Answer::Button(102), Answer::Button(IDCANCEL), Answer::Button(IDOK)}, false, u"Admin", {}},
        {"another account with its password",
         {Answer::Button(IDOK).SetItem(116, u"Typist").SetItem(117, u"ledger"), Answer::Button(IDOK)}, false,
         u"Typist", {10000}},
        // A wrong password is refused with its alert and the page stays; Cancel keeps the login.
        {"a wrong password",
         {Answer::Button(IDOK).SetItem(116, u"Admin").SetItem(117, u"wrong"), Answer::Button(IDOK),
          Answer::Button(IDCANCEL)},
         false, u"Typist", {10000}},
        {"no login", {Answer::Button(IDOK).SetItem(111, 0)}, false, u"", {10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quarn::OVFileUser::FileOptions options = file->GetFileOptions();
        // The start layout and its switch are put back before each case, since the first case
        // stores both. Left in place, they would make the later cases open on the table as well.
        options.startLayoutKey = Quarn::KTSerialKey<9>(Quarn::KUnknown);
        ASSERT_FALSE(file->SetFileOptions(options).IsError());
        ASSERT_FALSE(file->SetPreferences(file->GetPreferences() & ~uint32_t{CDocPrefModel::kSwitchToLayout}).IsError());
        const size_t before = Testing::ScriptedUser::GetTranscript().size();
        for (const Answer& answer : c.answers) Testing::ScriptedUser::Queue(answer);
        file->ShowFileOptions();
        // An answer left in the queue means that a dialog the case expects never came up, and it
        // would be taken by the next case's first dialog.
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
        EXPECT_EQ(file->GetFileOptions().startLayoutKey == table, c.opensOnTable);
        EXPECT_EQ((file->GetPreferences() & CDocPrefModel::kSwitchToLayout) != 0, c.opensOnTable);
        // The layout the file opens on follows the two stored values together, the key and the
        // switch.
        EXPECT_EQ(file->GetDefaultLayoutKey() == table, c.opensOnTable);
        EXPECT_EQ(AutoLoginAccount(*file), c.account);
        EXPECT_EQ(AlertsSince(before), c.alerts);
    }
    // The password is checked, never kept.
    Quarn::DBUserAccountCatalog& accounts = file->GetUserAccountCatalog();
    Quarn::KTSerialKey<9> typist;
    ASSERT_TRUE(accounts.GetKeyByName(u"Typist", typist));
    EXPECT_TRUE(Quarn::DBUserAccount(accounts, typist).HasPassword());
}

TEST_F(AppFixture, ATriggerSwitchedOnWithoutAScriptAsksForOneAndStaysOffWithout) {
    using Testing::Answer;
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    const Quarn::unistring script = FirstScriptName(*file);
    struct Case {
        Answer picker;
        bool stored;
    };
    // The third event's box clicked on the Script Triggers page brings the script picker.
    for (const Case& c : {Case{Answer::Button(IDCANCEL), false}, Case{Answer::Button(IDOK).SetItem(106, 0), true}}) {
        SCOPED_TRACE(c.stored);
        // Starts without triggers, so an entry found afterwards was made by this case, and the box
        // is off when it is clicked.
        ASSERT_FALSE(file->SetWindowTriggers({}).IsError());
        Testing::ScriptedUser::Queue(Answer::Button(12547));
        // The row is chosen before the box is pressed. As the box has no script to run yet, the
        // picker comes up on top of the page, which then needs the OK queued last.
        Testing::ScriptedUser::Queue(Answer::Button(104).SetItem(100, 2));
        Testing::ScriptedUser::Queue(c.picker);
        Testing::ScriptedUser::Queue(Answer::Button(IDOK));
        file->ShowFileOptions();
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
        const std::vector<Quarn::OVFileUser::FileTrigger> stored = file->GetWindowTriggers();
        ASSERT_EQ(stored.size(), c.stored ? 1u : 0u);
        if (!c.stored) continue;
        // Row 2 is event 204, not 203: the numbers have a gap, so an event cannot be worked out
        // from its row by adding to 201.
        EXPECT_EQ(stored[0].trigger.event, 204);
        EXPECT_EQ(stored[0].trigger.scriptName, script);
        EXPECT_TRUE(stored[0].enabled);
    }
}

TEST_F(AppFixture, ATriggersDescriptionNamesItsScriptItsFileAndItsParameter) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    const Quarn::unistring script = FirstScriptName(*file);
    const Quarn::unistring own = file->GetPath().GetBaseName();
    // A trigger's values are given in the order event, script, file and parameter. Without a
    // script the text is empty, even when there is a parameter. A script that is not found, or
    // whose file is not open, shows as unknown, and without details only the script is named.
    struct Case {
        Quarn::ScriptTrigger trigger;
        bool details;
        Quarn::unistring text;
    };
    const Case cases[] = {
        {{202, u"", u"", u"x"}, true, u""},
        {{202, script, u"", u""}, true, u"\"" + script + u"\""},
        {{202, u"No such script", u"", u""}, true, u"<unknown>"},
        {{202, script, own, u"p"}, true, u"\"" + script + u"\" in \"" + own + u"\"; Parameter: p"},
        {{202, script, own, u""}, false, u"External script: \"" + script + u"\""},
        {{202, script, u"Closed", u""}, true, u"<unknown> in \"Closed\" (not open)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.ToUTF8());
        // Starting from other text shows that the call replaces what it finds, also when the
        // result is empty.
        Quarn::unistring text = u"left over";
        GetScriptTriggerDisplayText(*file, c.trigger, text, c.details);
        EXPECT_EQ(text, c.text);
    }

    // Mixed, a row is neither on nor off; the list's check says so.
    WindowTriggerDialogModel model;
    EXPECT_EQ(model.FirstEnabledIndex(), 0);
    ScriptTriggerListData list(*file, model);
    EXPECT_EQ(list.GetItemCount(), 5);
    // -1 is the mixed state. The plain check then reads false while the three-state one still
    // answers -1, so code that must tell mixed from off has to ask the latter.
    list.SetTriCheck(3, -1);
    EXPECT_FALSE(list.GetCheck(3));
    EXPECT_EQ(list.GetTriCheck(3), -1);
    EXPECT_EQ(list.GetLastChangedRow(), 3);
    EXPECT_TRUE(model.IsModified());
    // A mixed row counts as enabled here, so the page would open on it. With no row on, the answer
    // above was 0, the first row.
    EXPECT_EQ(model.FirstEnabledIndex(), 3);
    list.SetCheck(-1, true); // no row: nothing
    EXPECT_EQ(list.GetLastChangedRow(), 3);
    // These are the five events the list showed as its rows. 203 lies between them but belongs to
    // no window event.
    for (const int32_t id : {201, 202, 204, 205, 206})
        EXPECT_TRUE(IsWindowTriggerID(id));
    for (const int32_t id : {203, 101, 0})
        EXPECT_FALSE(IsWindowTriggerID(id));
}

namespace {

/// Enters the front window's field of that name; the entered object, or none.
Quarn::ActiveObjectBase* EnterFieldNamed(Quarn::OVWindowModel& window, const Quarn::unistring& name) {
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    if (!active || !window.GetLayout()) return nullptr;
    for (const auto& object : window.GetLayout()->GetObjectStore()) {
        // The type is tested first, so that only field objects are asked for their field.
        if (object->GetType() != Quarn::LayoutObject::kFieldObject ||
            object->GetFieldSpec().GetName(window.GetFileUser()) != name)
            continue;
        bool entered = false;
        // Being turned away is not always an error, so the flag has to be checked beside the
        // returned status. If the first field of that name cannot be entered, the search ends
        // there and does not try another one.
        if (active->EnterObject(object->GetKey(), 1, Quarn::KTSerialKey<9>(), 0, nullptr, entered, 0)
                .IsError() ||
            !entered)
            return nullptr;
        return active;
    }
    return nullptr;
}

} // namespace

TEST_F(AppFixture, InsertFromIndexListsValuesOrWordsAndRemembersWordsForTheWindow) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    Quarn::ActiveObjectBase* active = EnterFieldNamed(*window, u"Notes");
    ASSERT_NE(active, nullptr);
    // The text as it was before, for comparing after the Undo.
    const Quarn::unistring before = active->GetTextObj();

    ProInsertFromIndexModel values(*window, *active);
    ASSERT_FALSE(values.GetStatus().IsError());
    std::vector<Quarn::unistring> all, tail, none;
    // The second argument is the first item wanted and -1 means up to the end. Starting at 2
    // therefore leaves out two items, and starting at the item count gives an empty list and no
    // error.
    values.GetItems(all, 0, -1);
    values.GetItems(tail, 2, -1);
    values.GetItems(none, values.GetItemCount(), -1);
    EXPECT_EQ(int32_t(all.size()), values.GetItemCount());
    // Relies on the sample's field having at least two values; with fewer, the unsigned
    // subtraction would wrap round.
    EXPECT_EQ(tail.size(), all.size() - 2);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(std::ranges::find(all, u"Prefers calls in the morning.") != all.end()); // whole values

    // Words: each once; left in word mode, the window lists words next time.
    ASSERT_TRUE(values.SetByValue(false));
    std::vector<Quarn::unistring> words;
    values.GetItems(words, 0, -1);
    EXPECT_TRUE(std::ranges::find(words, u"morning") != words.end());
    EXPECT_EQ(std::ranges::count(words, u"the"), 1);
    // The mode is written to the window as a flag, which the next model for this window reads when
    // it is built. Without this call it would start with whole values.
    EXPECT_TRUE(values.RememberMode());
    EXPECT_TRUE(window->HasFlag(ProInsertFromIndexModel::kRemembersWordsFlag));
    ProInsertFromIndexModel again(*window, *active);
    // The first two start as the opposite of what is expected, so the checks pass only if the
    // model filled them in.
    bool byValue = true, isText = false, indexable = false, current = false, other = false;
    again.GetFieldInfo(byValue, isText, indexable, current, other);
    EXPECT_FALSE(byValue);
    EXPECT_TRUE(isText);

    // The chosen word replaces the selection, and one Undo takes it out.
    ASSERT_FALSE(active->DoSetSelection(0, int32_t(active->GetTextObj().size())).IsError());
    // The position was found in the first model's list but is used on the second. Both list the
    // words of the same field, so it means the same word in each.
    const auto at = std::ranges::find(words, u"morning");
    ASSERT_TRUE(again.InsertValue(int32_t(at - words.begin())));
    EXPECT_EQ(active->GetTextObj(), u"morning");
    ASSERT_FALSE(active->DoUndo().IsError());
    EXPECT_EQ(active->GetTextObj(), before);
    // A row before the first and one just past the last are both refused.
    EXPECT_FALSE(again.InsertValue(-1));
    EXPECT_FALSE(again.InsertValue(again.GetItemCount()));

    // Whole values again: the window forgets words.
    ASSERT_TRUE(again.SetByValue(true));
    EXPECT_TRUE(again.RememberMode());
    EXPECT_FALSE(window->HasFlag(ProInsertFromIndexModel::kRemembersWordsFlag));
}

namespace {

/// The decoded PNG's size; (0, 0) when it does not decode.
std::pair<int, int> PictureSize(const std::vector<uint8_t>& png) {
    // Empty data is caught before decoding, so a missing thumbnail gives (0, 0) like one that does
    // not decode.
    const IImage::Ptr image = png.empty() ? IImage::Ptr() : IImage::CreateFromEncodedRawBits(png.data(), png.size());
    return image ? std::pair{image->GetWidth(), image->GetHeight()} : std::pair{0, 0};
}

/// The icon the window shows (ICON_SMALL or ICON_BIG): its size and the
/// pixel in its middle, or (0, 0, 0) without one.
std::tuple<int, int, uint32_t> WindowIcon(HWND window, WPARAM which) {
    // The handle the window answers with is read as a bitmap, whose pixels can be reached
    // directly, and not as an HICON.
    const auto bitmap = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETICON, which, 0));
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, int(sizeof info), &info) || !info.bmBits) return {0, 0, 0u};
    const auto* pixels = static_cast<const uint32_t*>(info.bmBits);
    // Takes 32-bit pixels in rows without padding. For a mini thumbnail of 96 by 48 the middle is
    // row 24, column 48, which is pixel 24 * 96 + 48 = 2352.
    return {info.bmWidth, info.bmHeight, pixels[size_t(info.bmHeight / 2) * size_t(info.bmWidth) + size_t(info.bmWidth / 2)]};
}

} // namespace

TEST_F(AppFixture, TheIconPageKeepsTheFilesPictureInTheFileAndItsWindowsShowIt) {
    using Testing::Answer;
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    // A file without a chosen icon shows none.
    EXPECT_EQ(file->GetIconChoice().icon, 100);
    EXPECT_EQ(std::get<0>(WindowIcon(window->GetPlatformWindow(), ICON_SMALL)), 0);

    // A red picture twice as wide as high, and a file that is no picture.
    IImage::Ptr red = IImage::CreateWithSize(200, 100);
    ASSERT_TRUE(red);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            red->SetPixel(x, y, 0xFFFF0000);
    const std::vector<uint8_t> redPNG = red->EncodePNG();
    const std::string picture = mFiles.Append("red.png"), damaged = mFiles.Append("damaged.png");
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(redPNG.data()), std::streamsize(redPNG.size()));
    // Begins like a PNG, so a look at the first bytes would not be enough to refuse it; the
    // decoding has to fail.
    std::ofstream(damaged, std::ios::binary) << "\x89PNG but nothing after";

    const Answer iconPage = Answer::Button(12548);
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        uint16_t icon;
        uint16_t scaling;
        std::pair<int, int> large, mini;
        uint32_t middle; // the small icon's middle pixel
        std::vector<int> alerts;
    };
    // Each case goes on from what the one before left in the file. The picture chosen in the
    // second is the one stretched in the third, and the last two expect that stretched picture
    // because they must change nothing.
    const Case cases[] = {
        // The page opens on the first of the program's icons; the third is picked.
        {"the program's third icon", {iconPage, Answer::Button(IDOK).SetItem(100, 4)}, 3, 1, {288, 288}, {96, 96},
         0xFFE0932B, {}},
        {"a picture file kept in proportion",
         {iconPage, Answer::Button(101), Answer::Path(picture), Answer::Button(IDOK)}, 999, 1, {288, 144}, {96, 48},
         0xFFFF0000, {}},
        {"the picture stretched to the square", {iconPage, Answer::Button(IDOK).SetItem(102, 1)}, 999, 2, {288, 288},
         {96, 96}, 0xFFFF0000, {}},
        // A file that does not decode is refused; the picture stays.
        {"a damaged picture file",
         {iconPage, Answer::Button(101), Answer::Path(damaged), Answer::Button(IDOK), Answer::Button(IDOK)}, 999, 2,
         {288, 288}, {96, 96}, 0xFFFF0000, {10000}},
        {"cancelled after choosing an icon", {iconPage, Answer::Button(IDCANCEL).SetItem(100, 2)}, 999, 2,
         {288, 288}, {96, 96}, 0xFFFF0000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = Testing::ScriptedUser::GetTranscript().size();
        for (const Answer& answer : c.answers)
            Testing::ScriptedUser::Queue(answer);
        file->ShowFileOptions();
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
        // Only the damaged file brings an alert, and its case has one more OK queued: the first
        // answers the alert, the second confirms the page.
        EXPECT_EQ(AlertsSince(before), c.alerts);
        EXPECT_EQ(file->GetIconChoice().icon, c.icon);
        EXPECT_EQ(file->GetIconChoice().scaling, c.scaling);
        std::vector<uint8_t> large, small, mini;
        ASSERT_TRUE(file->GetDocumentThumbnail(Quarn::DBFileUser::kLargeThumbnail, large));
        ASSERT_TRUE(file->GetDocumentThumbnail(Quarn::DBFileUser::kSmallThumbnail, small));
        ASSERT_TRUE(file->GetDocumentThumbnail(Quarn::DBFileUser::kMiniThumbnail, mini));
        EXPECT_EQ(PictureSize(large), c.large);
        EXPECT_EQ(PictureSize(mini), c.mini);
        // The registry knows the thumbnails the file holds.
        Quarn::unistring checksum;
        XGetAppRegistry().Read(u"FileThumbnails", file->GetPath().GetUserEntryFormat() + u"_large", checksum);
        // Compared with the checksum of the thumbnail the file holds now, so an entry left from an
        // earlier icon does not pass.
        EXPECT_EQ(checksum, Quarn::unistring::FromUTF8(Quarn::ThumbnailChecksum(large)));
        // The window shows the mini thumbnail as its small icon, the large one as its big icon.
        const auto [width, height, middle] = WindowIcon(window->GetPlatformWindow(), ICON_SMALL);
        EXPECT_EQ(std::pair(width, height), c.mini);
        EXPECT_EQ(middle, c.middle);
        // Only the width is compared for the big icon; its height and pixels are covered by the
        // thumbnail checks above.
        EXPECT_EQ(std::get<0>(WindowIcon(window->GetPlatformWindow(), ICON_BIG)), c.large.first);
    }
    // The source picture is kept whole in the file.
    std::vector<uint8_t> source;
    ASSERT_TRUE(file->GetThumbnailSource(source));
    EXPECT_EQ(PictureSize(source), std::pair(200, 100));
}

TEST_F(AppFixture, TheTextPageKeepsTheTextOptionsAndTheFormatsTheWindowsShow) {
    using Testing::Answer;
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontFile();
    ASSERT_NE(file, nullptr);
    auto* window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* what;
        Answer answer;
        uint32_t bits;      // of 0x1, 0x2, 0x8, 0x200 and 0x400
        bool systemFormats; // the window's flag afterwards
        int32_t lineBreak;
    };
    // The radio buttons are a group: the one the user turns on is the choice.
    const Case cases[] = {
        {"the system's formats and one line-breaking option",
         Answer::Button(IDOK).SetItem(105, 1).SetItem(101, 1), 0x401, true, 1},
        {"asking, with smart quotes and the other option",
         Answer::Button(IDOK).SetItem(107, 1).SetItem(101, 0).SetItem(102, 1).SetItem(100, 1), 0x20A, true, 2},
        {"the file's own formats", Answer::Button(IDOK).SetItem(106, 1).SetItem(102, 0).SetItem(100, 0), 0, false, 3},
        {"cancelled", Answer::Button(IDCANCEL).SetItem(105, 1).SetItem(101, 1), 0, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sheet opens on another page, so the first answer only leads to the Text page and the
        // second fills it in.
        Testing::ScriptedUser::Queue(Answer::Button(12546));
        Testing::ScriptedUser::Queue(c.answer);
        file->ShowFileOptions();
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
        // The mask 0x60B is the five bits together, which leaves the file's other preferences out
        // of the comparison. The first case gives 0x400 + 0x1 = 0x401, the second 0x200 + 0x8 +
        // 0x2 = 0x20A.
        EXPECT_EQ(file->GetPreferences() & 0x60B, c.bits);
        // Asking leaves the window's choice to the question it asks.
        EXPECT_EQ(window->HasFlag(OVDocWindow::kSystemFormatsFlag), c.systemFormats);
        // The window's number follows the two line-breaking bits: 1 with 0x1 set, 2 with 0x2 set
        // and 3 with neither.
        EXPECT_EQ(window->GetLineBreakOption(), c.lineBreak);
    }
}
