/*
 * Drives the recent finds, the saved finds and the finds menu of a running program on the sample
 * solution's contacts. The fixture starts the program and keeps pointers to the front window and
 * its file; its helpers build requests, perform them and read back names, counts and menu texts.
 * Requests reach the managers through the window's request set, which tests assign before they add
 * or save a find. Numbered menu commands refer to the menu as last built, so a test builds it
 * before sending one. Dialogs are answered from a queue, so an answer must be queued before the
 * call that shows the dialog.
 */
#include "AppFixture.h"
#include "app/COVProApp.h"
#include "app/OVAppFileUser.h"
#include "app/OVAppSession.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "docwindow/WindowList.h"
#include "find/FindsMenuCache.h"
#include "find/RecentFindsManager.h"
#include "find/SavedFindsManager.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XMenu.h"
#include "win/AfxWin.h"
#include "win/WinHost.h"

#include "headless/HostState.h"
#include "headless/ScriptedUser.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using Quarn::DBRequestSet;
using Quarn::unistring;

namespace {

/// The program on the sample solution, its front window on the contacts, and
/// finds made of the contacts' fields.
class FindsAppTest : public AppFixture {
protected:
    // The solution must be in place before the program starts, and a window must be open before
    // Front looks for it. A fatal failure in here keeps the test body from running, so the bodies
    // use window and file unchecked.
    void SetUp() override {
        AppFixture::SetUp();
        PlaceSolution();
        StartProgram();
        Front();
    }

    // Sets both pointers from the session's present front window. A test that ends and restarts
    // the program must call it again, as the old pointers belong to objects of the ended run.
    void Front() {
        window = GetFrontWindowModel();
        ASSERT_NE(window, nullptr);
        file = dynamic_cast<OVAppFileUser*>(&window->GetFileUser());
        ASSERT_NE(file, nullptr);
    }

    // The managers are looked up through file at each call and not kept, so after a restart and
    // Front they are those of the reopened file.
    RecentFindsManager& Recent() { return file->GetRecentFindsManager(); }
    SavedFindsManager& Saved() { return file->GetSavedFindsManager(); }
    FindsMenuCache& Cache() { return mApp->GetFindsMenuCache(); }

    /// One request: the field (of the layout's occurrence) compared with the text.
    DBRequestSet Find(const char16_t* field, const unistring& text,
                      DBRequestSet::Match match = DBRequestSet::kMatchEquals) {
        // The layout knows its table by an occurrence key. The field is looked up in the catalog
        // of the base table behind it, while the request itself names the occurrence.
        const Quarn::KTSerialKey<9> alias = window->GetLayout()->GetTableAliasKey();
        Quarn::KTSerialKey<9> fieldKey;
        Quarn::DBFieldCatalog* fields =
            file->GetFieldCatalog(file->GetTableAliasCatalog().GetBaseTableKey(alias));
        // An ASSERT cannot be used in a function that returns a value, so a missing field marks
        // the test as failed and the function goes on with an unset key.
        EXPECT_TRUE(fields && fields->GetKeyByName(field, fieldKey)) << "no field";
        DBRequestSet requests(alias);
        // One request with a single criterion; further entries in the inner list would belong to
        // the same request.
        requests.AddRequest({{Quarn::DBFieldSpec(alias, fieldKey), text, match}});
        return requests;
    }

    /// The user performs the requests from find mode.
    Quarn::DBError Perform(const DBRequestSet& requests) {
        // The find is recorded here, after it has run, and only if its result code counts as
        // performed. Code 401, no records found, does count: the first test relies on it to get a
        // second entry.
        const Quarn::DBError result = PerformRequestsInWindow(*window, requests);
        if (FindCountsAsPerformed(result.GetError())) Cache().AddRecentFind(window);
        return result;
    }

    // Names in the manager's own order, oldest first, so back() is the newest find.
    std::vector<unistring> RecentNames() {
        std::vector<unistring> names;
        for (const auto& find : Recent().GetObjects())
            names.push_back(find->GetName());
        return names;
    }

    // A window without a row set counts as zero records.
    uint64_t FoundCount() const { return window->GetRowSet() ? window->GetRowSet()->GetRowCount() : 0; }

    /// The texts of the finds menu as built for the window.
    std::vector<unistring> MenuTexts() {
        // An item without a command is written as "-", so separators keep their place and an index
        // in the result equals the position in the menu. Tests derive command numbers from that
        // position. No menu gives an empty list.
        std::vector<unistring> texts;
        XMenu* menu = Cache().GetMenu(window);
        for (int i = 0; menu && i < menu->GetItemCount(); ++i)
            texts.push_back(menu->GetItemCommand(i) ? menu->GetItemText(i) : u"-");
        return texts;
    }

    // Neither pointer is owned. Closing the window or ending the program makes both stale until
    // Front is called.
    Quarn::OVWindowModel* window{nullptr};
    OVAppFileUser* file{nullptr};
};

/// The active object of a window whose leaving of the record a script
/// trigger takes over, as many times as the test says.
class TriggeredActiveObject : public Quarn::ActiveObjectBase {
public:
    TriggeredActiveObject(Quarn::OVWindowModel& window, int& triggers) : ActiveObjectBase(window), mTriggers(triggers) {}
    // While the counter is above zero, each attempt to leave uses up one count and reports the
    // trigger's code without leaving anything. With a count of 1 the first attempt is taken over
    // and the second reaches the base class.
    Quarn::DBError ExitObject(bool save) override {
        if (mTriggers > 0) {
            --mTriggers;
            return Quarn::DBError(kTriggerTookEvent);
        }
        return ActiveObjectBase::ExitObject(save);
    }

private:
    // A reference to the window's counter, so a test can set it after the active object has been
    // created.
    int& mTriggers;
};

/// A window of the file, outside the session's lists, with that active object.
class TriggeredWindow : public Quarn::OVWindowModel {
public:
    explicit TriggeredWindow(Quarn::OVWindowModel& like)
        : OVWindowModel(like.GetFileUser(), like.GetLayoutKey(), nullptr, nullptr, 0x7779) {}
    // At zero, every exit goes to the base class. Tests raise it only after Init and any switch to
    // find mode, so that the setup is not taken over.
    int triggers{0};

protected:
    Quarn::ActiveObjectBase* CreateActiveObject() override { return new TriggeredActiveObject(*this, triggers); }
};

// Entries under a heading of the menu carry this prefix; the headings and the fixed commands do
// not.
unistring Indented(const unistring& name) {
    return FindsMenu::kIndent + name;
}

} // namespace

TEST_F(FindsAppTest, RecentFindsKeepOneEntryPerFindAndNameAndTheNewest24) {
    const DBRequestSet marrowby = Find(u"City", u"Marrowby");
    ASSERT_FALSE(Perform(marrowby).IsError());
    // A find of no records counts as performed.
    EXPECT_EQ(Perform(Find(u"City", u"Nowhere at all")).GetError(), 401);
    // The same unnamed find again: one entry, now the newest.
    ASSERT_FALSE(Perform(marrowby).IsError());
    // Three performances leave two entries: the repeated Marrowby replaced its earlier one and
    // moved behind the find of no records.
    ASSERT_EQ(Recent().GetObjects().size(), 2u);
    EXPECT_EQ(Recent().GetObjects().back()->GetName(), u"Marrowby");
    EXPECT_FALSE(Recent().GetObjects().back()->IsNamed());

    // The same requests under a name are another entry.
    window->GetRequestSet() = marrowby;
    // AddFind takes the requests from the window, which is why they are assigned just before. Only
    // the name differs from the entry already there.
    Recent().AddFind(*window, u"Home town");
    ASSERT_EQ(Recent().GetObjects().size(), 3u);
    EXPECT_TRUE(Recent().GetObjects().back()->IsNamed());
    EXPECT_EQ(RecentNames().back(), u"Home town");

    // Requests that read alike but differ (equal to, or containing, the
    // text) are two finds with identities of their own.
    window->GetRequestSet() = Find(u"City", u"Marrowby", DBRequestSet::kMatchContains);
    Recent().AddFind(*window);
    ASSERT_EQ(Recent().GetObjects().size(), 4u);
    // The set drops duplicates, so four ids remain only if no two finds share one.
    std::set<int64_t> ids;
    for (const auto& find : Recent().GetObjects())
        ids.insert(find->GetId());
    EXPECT_EQ(ids.size(), 4u);

    // With the four entries from above, 34 finds have been added. Keeping 24 drops the oldest ten,
    // which are those four and Town 0 to Town 5, so Town 6 comes first.
    for (int i = 0; i < 30; ++i) {
        window->GetRequestSet() = Find(u"City", u"Town " + unistring::FromNumber(i));
        Recent().AddFind(*window);
    }
    ASSERT_EQ(Recent().GetObjects().size(), RecentFindsManager::kKeptFinds);
    EXPECT_EQ(RecentNames().front(), u"Town 6");
    EXPECT_EQ(RecentNames().back(), u"Town 29");
}

// The list must survive a close and restart, and a later, shorter list must fully replace the
// stored one.
TEST_F(FindsAppTest, RecentFindsGoIntoTheFileAndComeBackWithoutStaleEntries) {
    for (int i = 0; i < 26; ++i) {
        window->GetRequestSet() = Find(u"City", u"Town " + unistring::FromNumber(i));
        Recent().AddFind(*window);
    }
    window->GetRequestSet() = Find(u"City", u"Marrowby");
    Recent().AddFind(*window, u"Home town");
    // 27 finds were added and 24 are kept: Town 3 to Town 25, then Home town. This copy outlives
    // the restart and is what the reloaded list is compared with.
    const std::vector<unistring> kept = RecentNames();
    ASSERT_EQ(kept.size(), 24u);

    // Closing the only window also closes its file, which the next check confirms. From here until
    // Front, window and file must not be used.
    SendMessageW(GetPlatformWindowOf(window), WM_CLOSE, 0, 0);
    ASSERT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), 0u);
    EndProgram();
    StartProgram();
    Front();
    EXPECT_EQ(RecentNames(), kept);
    EXPECT_TRUE(Recent().GetObjects().back()->IsNamed());

    // A shorter list written over the longer one leaves no entries of it behind.
    Recent().ResetMenu(true);
    // The reset has emptied the list, so this find becomes its only entry.
    window->GetRequestSet() = Find(u"City", u"Marrowby");
    Recent().AddFind(*window);
    SendMessageW(GetPlatformWindowOf(window), WM_CLOSE, 0, 0);
    EndProgram();
    StartProgram();
    Front();
    // Comparing the whole list matters here: any of the 24 names from the earlier save would show
    // up beside Marrowby.
    EXPECT_EQ(RecentNames(), std::vector<unistring>{u"Marrowby"});
}

TEST_F(FindsAppTest, AnIndexOf30ReloadsTheNewest25OldestFirstAndSkipsFindsWithoutRequests) {
    for (int i = 0; i < 30; ++i) {
        window->GetRequestSet() = Find(u"City", u"Town " + unistring::FromNumber(i));
        Recent().AddFind(*window);
    }
    // The store's index names all 30 finds, their keys 1 to 30 in order; one
    // more entry names a find whose requests are not there.
    Quarn::KTPosition index;
    // The index lies below the root key, so the position is first set to the root and then moved
    // on from itself to the index.
    ASSERT_FALSE(index.PutAnchor(*file->GetTempFile(), RecentFindsManager::RootKey()).IsError());
    ASSERT_FALSE(index.PutAnchor(index, Quarn::KIndex).IsError());
    // Entries 1 to 30 name the finds with the same keys, and entry 31 names key 999, under which
    // no find is stored.
    for (uint64_t i = 1; i <= 31; ++i) {
        const Quarn::KTSerialKey<5> findKey(i == 31 ? 999 : i);
        ASSERT_FALSE(
            index.Put(Quarn::KTSerialKey<5>(i), findKey.GetBytes(), findKey.GetLength() + 1u).IsError());
    }
    // Load reads the store again and not the list in memory. The newest 25 of 31 entries are 7 to
    // 31; entry 31 has no requests and is skipped, which leaves 24 finds.
    Recent().Load(*file);
    std::vector<unistring> expected;
    // Key 7 belongs to Town 6, as the keys start at 1 and the towns at 0. The finds therefore run
    // from Town 6 to Town 29.
    for (int i = 6; i < 30; ++i)
        expected.push_back(u"Town " + unistring::FromNumber(i));
    EXPECT_EQ(RecentNames(), expected);
}

TEST_F(FindsAppTest, TheFindsMenuListsTheNewestRecentFindsAndPerformsThemForItsOwnWindowOnly) {
    // More than one record is needed, or a find that narrows the window could not be told from one
    // that did nothing.
    const uint64_t all = FoundCount();
    ASSERT_GT(all, 1u);
    window->GetRequestSet() = Find(u"City", u"Marrowby");
    Recent().AddFind(*window, u"Smith & Jones");
    // Twelve recent finds in all, with Smith & Jones the oldest. The menu shows ten, so neither it
    // nor Town 0 appears yet.
    for (int i = 0; i < 11; ++i) {
        window->GetRequestSet() = Find(u"City", u"Town " + unistring::FromNumber(i));
        Recent().AddFind(*window);
    }
    std::vector<unistring> texts = MenuTexts();
    // Save, manage, a separator, the saved finds of the sample, the recent ones.
    const std::vector<unistring> head{u"Save Current Find...", u"Manage Saved Finds...", u"-", u"Saved Finds",
                                      Indented(u"The Smiths"), Indented(u"Marrowby"), u"Recent Finds"};
    ASSERT_GE(texts.size(), head.size() + 12);
    EXPECT_EQ(std::vector<unistring>(texts.begin(), texts.begin() + 7), head);
    // Newest first: position 7 holds Town 10 and position 16 holds Town 1.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(texts[7 + i], Indented(u"Town " + unistring::FromNumber(10 - i)));
    // Seven items of head, ten recent finds and these last three make the 20 items.
    EXPECT_EQ(texts[17], u"-");
    EXPECT_EQ(texts[18], u"Clear Recent Finds");
    EXPECT_EQ(texts[19], u"Recent Finds...");
    EXPECT_EQ(texts.size(), 20u);

    // The 11th newest, named with an ampersand, shows it doubled once it is
    // among the ten.
    window->GetRequestSet() = Find(u"City", u"Marrowby");
    // The same requests under the same name move the old entry to the newest place, so it is now
    // the first recent find in the menu.
    Recent().AddFind(*window, u"Smith & Jones");
    texts = MenuTexts();
    // A single ampersand in a Windows menu marks the access key and would not be shown, hence the
    // doubling.
    EXPECT_EQ(texts[7], Indented(u"Smith && Jones"));

    // A second window's command of that number names nothing of its own.
    Quarn::OVWindowModel* first = window;
    // 0x8C00 is the first recent find in the menu, here Smith & Jones, whose requests look for
    // Marrowby.
    ASSERT_FALSE(Cache().DoCommand(first, 0x8C00).IsError());
    const uint64_t marrowby = FoundCount();
    ASSERT_LT(marrowby, all);
    // Brings back the full found set, so that the last check can compare with the count taken at
    // the start.
    ASSERT_FALSE(first->ShowAllRecords().IsError());
    Quarn::OVWindowModel* second = mApp->GetSession()->OpenWindow(*file, false, true);
    ASSERT_NE(second, nullptr);
    const uint64_t secondBefore = second->GetRowSet()->GetRowCount();
    // The menu was last built for the first window. The same number sent for the second reports no
    // error and leaves its records as they were.
    EXPECT_FALSE(Cache().DoCommand(second, 0x8C00).IsError());
    EXPECT_EQ(second->GetRowSet()->GetRowCount(), secondBefore);
    // Nor does a number beyond the menu.
    EXPECT_FALSE(Cache().DoCommand(first, 0x8C00 + 40).IsError());
    EXPECT_EQ(first->GetRowSet()->GetRowCount(), all);
}

TEST_F(FindsAppTest, ARecentFindChosenInFindModeOnlyLoadsItsRequests) {
    const DBRequestSet marrowby = Find(u"City", u"Marrowby");
    ASSERT_FALSE(Perform(marrowby).IsError());
    ASSERT_FALSE(window->ShowAllRecords().IsError());
    const uint64_t all = FoundCount();
    // Called for its effect alone: it builds the menu, so that 0x8C00 stands for the Marrowby
    // find.
    MenuTexts();
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kFindMode).IsError());
    // With the requests emptied, the match checked below can only come from the command.
    window->GetRequestSet().Clear();
    const double recorded = Recent().GetObjects().back()->GetTime();
    ASSERT_FALSE(Cache().DoCommand(window, 0x8C00).IsError());
    EXPECT_TRUE(window->GetRequestSet().ContentsIdentical(marrowby));
    EXPECT_EQ(FoundCount(), all);
    // Loading is not performing: there is still one entry, and its time is the one noted before
    // the command.
    ASSERT_EQ(Recent().GetObjects().size(), 1u);
    EXPECT_EQ(Recent().GetObjects().back()->GetTime(), recorded);
}

TEST_F(FindsAppTest, ClearingTheRecentFindsIsEnabledOnlyWithFindsAndEmptiesThem) {
    // The menu is built before each query, so that the enabled state is asked for the list as it
    // then stands.
    MenuTexts();
    EXPECT_FALSE(Cache().IsCommandEnabled(window, FindsMenu::kClearRecentFinds));
    ASSERT_FALSE(Perform(Find(u"City", u"Marrowby")).IsError());
    MenuTexts();
    EXPECT_TRUE(Cache().IsCommandEnabled(window, FindsMenu::kClearRecentFinds));
    ASSERT_FALSE(Cache().DoCommand(window, FindsMenu::kClearRecentFinds).IsError());
    EXPECT_TRUE(Recent().GetObjects().empty());
    const std::vector<unistring> texts = MenuTexts();
    // With no finds left, the recent section ends in a placeholder and the clear command is gone
    // from the end of the menu.
    EXPECT_EQ(texts.back(), Indented(u"(none)"));
}

TEST_F(FindsAppTest, SaveCurrentFindWithCtrlStoresTheDefaultNameAndTheCountWithoutADialog) {
    // The sample brings two saved finds, and the counts below build on them.
    ASSERT_EQ(Saved().GetObjects().size(), 2u);
    // Before any find there is nothing to keep: the find alert says so, and no name is asked.
    size_t shown = Testing::ScriptedUser::GetTranscript().size();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    ASSERT_FALSE(Cache().DoCommand(window, FindsMenu::kSaveCurrentFind).IsError());
    // Exactly one thing was shown, the alert. The command itself reports no error although it
    // saved nothing.
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(Saved().GetObjects().size(), 2u);

    window->GetRequestSet() = Find(u"City", u"Eastwick");
    shown = Testing::ScriptedUser::GetTranscript().size();
    // 0x11 is the virtual key code of Ctrl. The key is released before the result is checked,
    // since a failing ASSERT leaves the test at once and would otherwise leave it held down.
    Testing::KeyState::SetDown(0x11);
    const Quarn::DBError result = Cache().DoCommand(window, FindsMenu::kSaveCurrentFind);
    Testing::KeyState::Reset();
    ASSERT_FALSE(result.IsError());
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown);
    ASSERT_EQ(Saved().GetObjects().size(), 3u);
    EXPECT_EQ(Saved().GetObjects().back()->GetName(), u"Eastwick");
    // The default name comes from the criterion's text and does not make the find a named one.
    EXPECT_FALSE(Saved().GetObjects().back()->IsNamed());
    OVUserAccount account(*file);
    uint32_t count = 0;
    // The account keeps its own count in the file, so it is read separately from the manager's
    // list.
    ASSERT_FALSE(account.GetSavedFindCount(account.GetClientUserDataKey(), count).IsError());
    EXPECT_EQ(count, 3u);

    // Through the dialog, under the name typed.
    window->GetRequestSet() = Find(u"City", u"Westwick");
    // Item 120 takes the name in this dialog. The blanks around the typed text are there on
    // purpose: the stored name has to come out without them.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(120, u"  West side "));
    ASSERT_FALSE(Cache().DoCommand(window, FindsMenu::kSaveCurrentFind).IsError());
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    ASSERT_EQ(Saved().GetObjects().size(), 4u);
    EXPECT_EQ(Saved().GetObjects().back()->GetName(), u"West side");
    EXPECT_TRUE(Saved().GetObjects().back()->IsNamed());
    // Cancel keeps nothing.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    ASSERT_FALSE(Cache().DoCommand(window, FindsMenu::kSaveCurrentFind).IsError());
    EXPECT_EQ(Saved().GetObjects().size(), 4u);

    // Read again from the file, the finds are the same.
    Saved().Reload(*file);
    // Positions 0 and 1 are the sample's finds, so the two saved here follow at 2 and 3.
    ASSERT_EQ(Saved().GetObjects().size(), 4u);
    EXPECT_EQ(Saved().GetObjects()[2]->GetName(), u"Eastwick");
    EXPECT_EQ(Saved().GetObjects()[3]->GetName(), u"West side");
}

TEST_F(FindsAppTest, ASavedFindPerformedBecomesANamedRecentFindAlsoWhenItFindsNothing) {
    window->GetRequestSet() = Find(u"City", u"Nowhere at all");
    OVUserAccount account(*file);
    ASSERT_FALSE(Saved().StoreNewFind(*window, window->GetRequestSet(), u"Lost", account).IsError());
    const std::vector<unistring> texts = MenuTexts();
    // The place is searched for and not assumed, so the test does not depend on the order of the
    // saved finds.
    const auto at = std::find(texts.begin(), texts.end(), Indented(u"Lost"));
    ASSERT_NE(at, texts.end());
    // Four items stand before the saved finds: two commands, a separator and the heading. A find
    // at position 6, for example, has the command kSavedBlock + 2.
    const uint32_t command = FindsMenu::kSavedBlock + static_cast<uint32_t>(at - texts.begin() - 4);
    const uint64_t all = FoundCount();
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    // Answers the alert that tells of no matching records.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    // The error is passed on and the window keeps the records it had, yet the find is still
    // recorded under its saved name.
    EXPECT_EQ(Cache().DoCommand(window, command).GetError(), 401);
    EXPECT_EQ(FoundCount(), all);
    ASSERT_EQ(Recent().GetObjects().size(), 1u);
    EXPECT_EQ(Recent().GetObjects().back()->GetName(), u"Lost");
    EXPECT_TRUE(Recent().GetObjects().back()->IsNamed());
    // The user was told that no records match, and the window stays in browse mode.
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1);
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    EXPECT_EQ(window->GetUserMode(), Quarn::DataEntryView::kBrowseMode);

    // Performed, "The Smiths" finds its records.
    EXPECT_FALSE(Cache().DoCommand(window, FindsMenu::kSavedBlock).IsError());
    EXPECT_LT(FoundCount(), all);
    EXPECT_EQ(RecentNames().back(), u"The Smiths");
}

// A recent or a saved find that a script trigger takes over (3000) is done
// again once the trigger's script ends: performed, or in find mode loaded.
TEST_F(FindsAppTest, AFindATriggerTookOverIsDoneAgainAfterTheTriggersScript) {
    // Performed untouched in the front window first. This leaves a recent find to repeat and gives
    // the number of records it should find.
    const DBRequestSet marrowby = Find(u"City", u"Marrowby", DBRequestSet::kMatchCriterion);
    ASSERT_FALSE(Perform(marrowby).IsError());
    const uint64_t found = FoundCount();
    ASSERT_FALSE(Recent().GetObjects().empty());
    ASSERT_FALSE(Saved().GetObjects().empty());
    // The runtime comes from the front window, yet it is the one that captures the actions of the
    // other windows made below.
    Quarn::ScriptRuntimeBase* runtime = window->GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    struct Case {
        const char* what;
        bool saved;
        bool perform;
    } const cases[] = {
        {"recent, performed", false, true},
        {"recent, loaded in find mode", false, false},
        {"saved, performed", true, true},
        {"saved, loaded in find mode", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a window of its own, so no found set, mode or requests carry over from
        // the case before.
        TriggeredWindow other(*window);
        ASSERT_FALSE(other.Init().IsError());
        const uint64_t all = other.GetRowSet()->GetRowCount();
        // Find mode is entered before the trigger is armed, as the switch itself must not be taken
        // over.
        if (!c.perform) {
            ASSERT_FALSE(other.EnterFindMode(true).IsError());
        }
        const int64_t id = c.saved ? Saved().GetObjects().front()->GetId() : Recent().GetObjects().back()->GetId();
        const auto doIt = [&] {
            return c.saved ? Saved().PerformFind(other, id, c.perform) : Recent().PerformFind(other, id, c.perform);
        };
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        const size_t captured = runtime->GetCapturedActionCount();
        // A single count: the first attempt is taken over, and the repeat after the script goes
        // through.
        other.triggers = 1;
        EXPECT_EQ(doIt().GetError(), Quarn::ActiveObjectBase::kTriggerTookEvent);
        EXPECT_EQ(runtime->GetCapturedActionCount(), captured + 1);
        EXPECT_EQ(other.GetRowSet()->GetRowCount(), all) << "nothing was found yet";
        // True once the first request holds a criterion; a request without one counts as empty.
        const auto typed = [&] {
            return !other.GetRequestSet().IsEmpty() && !other.GetRequestSet().GetRequests()[0].empty();
        };
        // When performing, the window already holds the find's requests while its records are
        // unchanged. When only loading, the requests do not arrive before the repeat.
        EXPECT_EQ(typed(), c.perform) << "the requests come with the find";
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown) << "the trigger has its say, not an alert";

        // Stands for the end of the trigger's script: the captured find runs again and the queue
        // is left empty.
        runtime->PerformCapturedActions(other);
        EXPECT_EQ(runtime->GetCapturedActionCount(), 0u);
        if (c.perform) {
            EXPECT_LT(other.GetRowSet()->GetRowCount(), all);
            // The exact number was measured with the recent find, so a saved find is only required
            // to narrow the records.
            if (!c.saved) {
                EXPECT_EQ(other.GetRowSet()->GetRowCount(), found);
            }
        } else {
            EXPECT_EQ(other.GetRowSet()->GetRowCount(), all);
            EXPECT_TRUE(typed()) << "the find's requests are the window's";
        }
    }
}

TEST_F(FindsAppTest, ThreeHundredSavedFindsListTheFirst250) {
    // Stored in one change of the account, then read as the file holds them.
    OVUserAccount account(*file);
    ASSERT_FALSE(account.Open().IsError());
    // 298 new finds and the sample's two make 300. Opening and committing once around the loop
    // stores them all in one change.
    for (int i = 0; i < 298; ++i) {
        SavedFindObject find;
        ASSERT_EQ(account.AddSavedFind(account.GetClientUserDataIdentity(),
                                       Find(u"City", u"Town " + unistring::FromNumber(i)), find),
                  0);
    }
    ASSERT_FALSE(account.Commit().IsError());
    // The finds were stored through the account and not the manager, so its list has to be read
    // anew.
    Saved().Reload(*file);
    ASSERT_EQ(Saved().GetObjects().size(), 300u);
    const std::vector<unistring> texts = MenuTexts();
    EXPECT_EQ(Saved().GetMenuIndex().size(), FindsMenu::kMaxSavedItems);
    // Four items before the saved finds; the 250th is the 248th stored.
    EXPECT_EQ(texts[4 + 249], Indented(u"Town 247"));
    EXPECT_EQ(texts[4 + 250], u"Recent Finds");
}

// Needs no running program: the order is worked out from the list and the arguments alone, and the
// result holds positions in the list.
TEST(FindsOrder, NameCreationAndCustomOrders) {
    SavedFindList finds;
    for (const char16_t* name : {u"b", u"a", u"B", u"a", u"c"}) {
        finds.push_back(std::make_unique<SavedFindObject>());
        finds.back()->SetName(name);
    }
    // The names by position are b, a, B, a, c. Sorting ignores case, which gives 1, 3 for a, then
    // 0, 2 for b and B, then 4. The custom order 3, 1, 9, 3 yields 3 and 1, passes over 9 and the
    // second 3, and adds 0, 2, 4. An unknown mode such as 7 yields an empty order.
    const struct {
        uint32_t mode;
        // False turns the creation order round, newest first.
        bool keep;
        std::vector<size_t> custom;
        std::vector<size_t> expected;
    } cases[] = {
        // Equal names keep their creation order.
        {OVUserAccount::kOrderByName, true, {}, {1, 3, 0, 2, 4}},
        {OVUserAccount::kOrderByCreation, true, {}, {0, 1, 2, 3, 4}},
        {OVUserAccount::kOrderByCreation, false, {}, {4, 3, 2, 1, 0}},
        // Finds missing from the custom order come after it, and positions
        // beyond the list or given twice count once or not at all.
        {OVUserAccount::kOrderCustom, true, {3, 1, 9, 3}, {3, 1, 0, 2, 4}},
        {7, true, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedFindsManager::OrderFinds(finds, c.mode, c.keep, c.custom), c.expected) << c.mode;
}

TEST_F(FindsAppTest, NamingARecentFindNamesTheFindJustRecordedNotTheOldest) {
    window->GetRequestSet() = Find(u"City", u"Eastwick");
    Recent().AddFind(*window);
    window->GetRequestSet() = Find(u"City", u"Marrowby");
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(120, u"Home town"));
    // Records the window's present requests and asks for their name in one go. The result is one
    // named entry and no unnamed Marrowby beside it.
    Recent().AddItem(window);
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    EXPECT_EQ(RecentNames(), (std::vector<unistring>{u"Eastwick", u"Home town"}));
    EXPECT_FALSE(Recent().GetObjects().front()->IsNamed());
    EXPECT_TRUE(Recent().GetObjects().back()->IsNamed());
}
