/*
 * Drives the dialog that edits a custom value list by scripted button presses and typed text, so
 * no real window or user is needed. The fixture installs a small dialog template and creates a
 * database file in a temporary folder, holding one list with its own values and one list tied to a
 * field. A test wraps one of these lists in a DBValueList, queues an answer where a dialog is
 * expected, opens the editor and then checks its return value, the stored values or the
 * transcript. An answer has to be queued before the editor is opened.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "definitions/EditCustomValueListDialog.h"
#include "testing/TemporaryFolder.h"

#include <string>
#include <vector>

using namespace Quarn;

namespace {

/// A file with a custom list and a list of a field's values.
class EditCustomValueListTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        // The ^1 in the title is the slot for the list's name, which the first test checks.
        // Buttons 1 and 2 are the numbers passed to Answer for OK and Cancel.
        Quarn::DialogTemplate values{360, 300, "Edit Values of \"^1\"",
                                     {{100, DialogItemKind::kEdit, 0, true, true, ""}}};
        values.items.push_back({2, DialogItemKind::kButton, 0, true, true, "Cancel"});
        values.items.push_back({1, DialogItemKind::kDefaultButton, 0, true, true, "OK"});
        UseModule({DialogTest::Template(EditCustomValueListDlog::kTemplate, values)});
        DBError error;
        // The order matters from here on: the table's key is needed for the field, and the field's
        // list needs both the alias and the field key. Each ASSERT leaves SetUp at the first
        // failure, so no later step runs with a key that was never filled in.
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("v.ovp12")), {}).IsError());
        KTSerialKey<9> table, alias, field;
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Places", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Places", table, alias).IsError());
        ASSERT_FALSE(user->GetFieldCatalog(table)->CreateField(u"City", DBData::kTypeText, field).IsError());
        DBValueListCatalog& lists = user->GetValueListCatalog();
        ASSERT_FALSE(lists.CreateValueList(u"Categories", {u"Customer", u"Supplier"}, categories).IsError());
        ASSERT_FALSE(lists.CreateFieldValueList(u"Cities", alias, field, cities).IsError());
    }
    static void Answer(int button, const unistring& text) {
        Testing::ScriptedUser::Queue(Testing::Answer::Button(button).SetItem(EditCustomValueListDlog::kValuesEdit, text));
    }

    // Members are destroyed in reverse order, so the user and the session go before the folder
    // that holds their file.
    Testing::TemporaryFolder folder;
    OVAppSession session;
    RefCountedObjPtr<DBFileUser> user;
    KTSerialKey<9> categories, cities;
};

TEST_F(EditCustomValueListTest, OKWritesTheValuesOneALineAndTellsWhetherTheyChanged) {
    DBValueList list(user->GetValueListCatalog(), categories);
    struct Case {
        int button;
        const char16_t* typed;
        bool changed;
        std::vector<unistring> values;
    };
    // The cases share one list, so each starts from what the one before left. The first turns two
    // values into four: the trailing returns add no empty values and the "-" line is kept. Cancel
    // then changes nothing. The third mixes \r\n, \n and \r but splits into the same four values,
    // so it reports no change. The last replaces all four by one.
    const Case cases[] = {
        {1, u"Customer\rSupplier\r-\rPartner\r\r", true, {u"Customer", u"Supplier", u"-", u"Partner"}},
        {2, u"Nothing", false, {u"Customer", u"Supplier", u"-", u"Partner"}},
        {1, u"Customer\r\nSupplier\n-\rPartner", false, {u"Customer", u"Supplier", u"-", u"Partner"}},
        {1, u"Friend", true, {u"Friend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(unistring(c.typed).ToUTF8());
        Answer(c.button, c.typed);
        EXPECT_EQ(EditCustomValueList(list), c.changed);
        EXPECT_EQ(list.GetCustomValues(), c.values);
    }
    // The dialog names the list.
    Testing::ScriptedUser::Reset();
    Answer(2, u"");
    EXPECT_FALSE(EditCustomValueList(list));
    EXPECT_EQ(LastShown().shown.title, u"Edit Values of \"Categories\"");
}

TEST_F(EditCustomValueListTest, AFieldsValuesAreNotEditedHere) {
    DBValueList list(user->GetValueListCatalog(), cities);
    EXPECT_FALSE(EditCustomValueList(list));
    // An empty transcript shows that the call refused before opening a dialog; a cancelled dialog
    // would also return false but would leave an entry.
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
}

} // namespace
