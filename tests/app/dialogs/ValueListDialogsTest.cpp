/*
 * Runs the value list dialogs against a real file in a temporary folder: the dialog that manages
 * the lists, the editor it opens, and the field dialog the editor opens. Answers are queued before
 * the first dialog runs and are used up in the order in which dialogs ask, so a nested dialog
 * takes its answer before the outer one gets its next. The results are then read from the file's
 * catalog or the list object, and refusals from the transcript. Each test starts with two lists,
 * Categories and then Cities.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "definitions/DefineValueListDialog.h"
#include "definitions/EditValueListDialog.h"
#include "definitions/SpecifyFieldBasedValueList.h"
#include "testing/TemporaryFolder.h"

#include <string>
#include <vector>

using namespace Quarn;

namespace {

using Testing::Answer;
using Testing::ScriptedUser;

/// A file with a custom list and a list of a field's values, and the
/// templates of Manage Value Lists, the list editor and the plain alert.
class ValueListDialogsTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        // The ^3 in the title is filled with the name of the file: v.ovp12 is shown as "v".
        Quarn::DialogTemplate manage{560, 360, "Manage Value Lists for \"^3\"", {}};
        // The four buttons can share one label because scripted answers press a button by its id
        // and not by its words.
        for (uint32_t id : {100u, 101u, 102u, 103u})
            manage.items.push_back({id, DialogItemKind::kButton, 0, true, true, "B"});
        manage.items.push_back({104, DialogItemKind::kList, 0, true, true, ""});
        manage.items.push_back({105, DialogItemKind::kStatic, 0, true, true, ""});
        // 2 and 1 are the values of IDCANCEL and IDOK, so the tests may use either form.
        manage.items.push_back({2, DialogItemKind::kButton, 0, true, true, "Cancel"});
        manage.items.push_back({1, DialogItemKind::kDefaultButton, 0, true, true, "OK"});
        Quarn::DialogTemplate edit{420, 360, "Edit Value List", {}};
        edit.items.push_back({101, DialogItemKind::kEdit, 0, true, true, ""});
        edit.items.push_back({102, DialogItemKind::kRadio, 0, true, true, "Field"});
        edit.items.push_back({106, DialogItemKind::kButton, 0, true, true, "Specify"});
        edit.items.push_back({107, DialogItemKind::kStatic, 0, true, true, ""});
        edit.items.push_back({104, DialogItemKind::kRadio, 0, true, true, "Custom"});
        edit.items.push_back({105, DialogItemKind::kEdit, 0, true, true, ""});
        edit.items.push_back({2, DialogItemKind::kButton, 0, true, true, "Cancel"});
        edit.items.push_back({1, DialogItemKind::kDefaultButton, 0, true, true, "OK"});
        Quarn::DialogTemplate specify{380, 360, "Specify Field for Value List \"^3\"", {}};
        specify.items.push_back({104, DialogItemKind::kCombo, 0, true, true, ""});
        specify.items.push_back({102, DialogItemKind::kList, 0, true, true, ""});
        specify.items.push_back({2, DialogItemKind::kButton, 0, true, true, "Cancel"});
        specify.items.push_back({1, DialogItemKind::kDefaultButton, 0, true, true, "OK"});
        // Holds the three dialogs, the alert for refused names and the pieces from which names and
        // descriptions are put together: two quote marks, the ", " between values and the phrase
        // with ^1 for a field. Two values thus read "North, South" with the quotes around both.
        UseModule({DialogTest::Template(DefineValueListDlog::kTemplate, manage),
                   DialogTest::Template(SpecifyFieldBasedValueList::kTemplate, specify),
                   DialogTest::Template(EditValueListDlog::kTemplate, edit),
                   DialogTest::Template(10000, DialogTest::AlertTemplate("", 1)),
                   DialogTest::Text(129, 113, "Please enter a name."),
                   DialogTest::Text(129, 1186, "This name is already in use."),
                   DialogTest::Text(329, 19, "At most ^1 characters."),
                   DialogTest::Text(129, 1009, "\""), DialogTest::Text(129, 1010, "\""),
                   DialogTest::Text(329, 1393, "New Value List"), DialogTest::Text(329, 1403, ", "),
                   DialogTest::Text(329, 1400, "Values of field ^1")});
        DBError error;
        // A failed assertion in SetUp keeps the test body from running, so the tests may use user
        // and the keys without checking them.
        ASSERT_FALSE(
            session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("v.ovp12")), {}).IsError());
        KTSerialKey<9> table, alias, field;
        // The order matters from here on: the alias and the field need the key of the table, and
        // the list of a field's values needs both the table and the field.
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Places", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Places", table, alias).IsError());
        ASSERT_FALSE(user->GetFieldCatalog(table)->CreateField(u"City", DBData::kTypeText, field).IsError());
        // Categories is made before Cities, which makes it row 0 of the manage dialog. The test
        // that deletes row 0 depends on that.
        ASSERT_FALSE(Lists().CreateValueList(u"Categories", {u"Customer", u"Supplier"}, categories).IsError());
        ASSERT_FALSE(Lists().CreateFieldValueList(u"Cities", table, field, cities).IsError());
        // What making the file showed (its spelling's alert without dictionaries) is not the dialogs'.
        ScriptedUser::Reset();
    }
    // Goes through user, so it can be used only after SetUp has created the file.
    DBValueListCatalog& Lists() const { return user->GetValueListCatalog(); }
    // Names come in the order of creation, so comparing two results notices a changed order as
    // well as a missing or added list.
    std::vector<unistring> Names() const {
        std::vector<unistring> names;
        for (const KTSerialKey<9>& key : Lists().GetOrdered(DBCatalog::kOrderByCreation))
            names.push_back(Lists().GetMemberName(key));
        return names;
    }
    /// The list editor's answer: the name and the custom values typed.
    static Answer Edit(int button, const unistring& name, const unistring& values) {
        return Answer::Button(button)
            .SetItem(EditValueListDlog::kNameEdit, name)
            .SetItem(EditValueListDlog::kValuesEdit, values);
    }
    // Dialogs are entries of the transcript too, so only those of the alert kind are counted.
    static size_t AlertsShown() {
        size_t count = 0;
        for (const Testing::TranscriptEntry& entry : ScriptedUser::GetTranscript())
            count += entry.shown.kind == Testing::ShownKind::kAlert ? 1 : 0;
        return count;
    }

    // Members are destroyed in reverse order: the reference to the file user is dropped first,
    // then the session goes, and the folder that holds the file goes last.
    Testing::TemporaryFolder folder;
    OVAppSession session;
    RefCountedObjPtr<DBFileUser> user;
    KTSerialKey<9> categories, cities;
};

TEST_F(ValueListDialogsTest, NewMakesAListUnderTheFirstFreeDefaultNameAndOKKeepsIt) {
    DefineValueListBehavior behavior(Lists(), *user);
    EXPECT_EQ(behavior.ProposeNewName(), u"New Value List");
    KTSerialKey<9> key;
    // The lower case name already blocks "New Value List", since names are compared without regard
    // to case. With "New Value List 2" taken as well, the first free one is 3.
    ASSERT_FALSE(Lists().CreateValueList(u"new value list", {u"a"}, key).IsError());
    ASSERT_FALSE(Lists().CreateValueList(u"New Value List 2", {u"b"}, key).IsError());
    EXPECT_EQ(behavior.ProposeNewName(), u"New Value List 3");

    // New, the editor kept with the name it proposed, then OK: the list is there
    // with its values, and it is the one selected.
    ScriptedUser::Queue(Answer::Button(DefineValueListBehavior::kNewButton));
    // This answer goes to the editor. It sets no name, so the proposed one is kept, and the line
    // break separates the two values.
    ScriptedUser::Queue(Answer::Button(1).SetItem(EditValueListDlog::kValuesEdit, u"North\nSouth"));
    // Goes to the manage dialog again, which is still open once the editor has closed.
    ScriptedUser::Queue(Answer::Button(1));
    KTSerialKey<9> selected;
    ASSERT_TRUE(RunDefineValueLists(*user, KTSerialKey<9>(KUnknown), &selected));
    const KTSerialKey<9> made = Lists().FindValueList(u"New Value List 3");
    // An unknown key here would mean that the list was never stored, and the checks below would be
    // reading nothing.
    ASSERT_FALSE(made == KUnknown);
    EXPECT_EQ(selected, made);
    const DBValueList list(Lists(), made);
    EXPECT_EQ(list.GetValueListType(), DBValueList::kCustomValues);
    EXPECT_EQ(list.GetCustomValues(), (std::vector<unistring>{u"North", u"South"}));
    EXPECT_EQ(OVValueListListData::Describe(list, *user), u"\"North, South\"");
    // The first entry is the manage dialog, because SetUp emptied the transcript after making the
    // file.
    EXPECT_EQ(unistring(ScriptedUser::GetTranscript().front().shown.title).ToUTF8(), "Manage Value Lists for \"v\"");
}

TEST_F(ValueListDialogsTest, NamesAreStrippedAndAnEmptyOrOverlongNameIsRefusedWithItsAlert) {
    // One character more than a name may have.
    const unistring overlong(DBCatalog::kMaxNameLength + 1, u'x');
    struct Case {
        unistring typed;
        const char16_t* stored; // null: refused, nothing made
    };
    // Stripping takes blanks and tabs from both ends, so the first row is stored as "Regions" and
    // the second has nothing left. "categories" differs from the existing list only in case and is
    // refused as a duplicate.
    const Case cases[] = {
        {u"  Regions\t ", u"Regions"},
        {u"   ", nullptr},
        {overlong, nullptr},
        {u"categories", nullptr}, // another list has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.ToUTF8());
        ScriptedUser::Reset();
        // Taken inside the loop, because the first row adds "Regions" and the later rows have to
        // leave that in place too.
        const std::vector<unistring> before = Names();
        // KUnknown makes a list that is not in the catalog yet; only an accepted editor puts it
        // there.
        DBValueList list(Lists(), KUnknown);
        ScriptedUser::Queue(Edit(1, c.typed, u"North"));
        int result = 0;
        {
            // The block ends the dialog's life before the catalog is looked at. The proposed name
            // is replaced by the one typed.
            EditValueListDlog dialog(list, *user, u"New Value List");
            result = dialog.DoModal();
        }
        if (c.stored) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(Lists().GetMemberName(Lists().FindValueList(c.stored)), c.stored);
            EXPECT_EQ(AlertsShown(), 0u);
        } else {
            // The editor stays over its alert until the user gives up.
            EXPECT_NE(result, IDOK);
            EXPECT_EQ(Names(), before);
            // The number is left open, since an editor that stays open after a refusal may refuse
            // the same name again.
            EXPECT_GE(AlertsShown(), 1u);
        }
    }
}

TEST_F(ValueListDialogsTest, SwitchingAFieldsListToCustomValuesKeepsTheValuesTyped) {
    DBValueList list(Lists(), cities);
    // The two radio buttons are set as a pair, the way a click on one clears the other.
    ScriptedUser::Queue(Edit(1, u"Cities", u"Paris\nRome").SetItem(EditValueListDlog::kCustomRadio, 1)
                            .SetItem(EditValueListDlog::kFromFieldRadio, 0));
    // No proposed name is passed, since the list exists and has its own.
    EditValueListDlog dialog(list, *user);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(list.GetValueListType(), DBValueList::kCustomValues);
    EXPECT_EQ(list.GetCustomValues(), (std::vector<unistring>{u"Paris", u"Rome"}));
}

TEST_F(ValueListDialogsTest, ValuesFromAFieldAskForTheFieldAtOnceAndCancelKeepsTheKind) {
    struct Case {
        const char* name;
        int fieldButton; // the field dialog's answer
        DBValueList::ValueListType kind;
    };
    // The row's name also serves as the name of the list it makes, so the second row does not
    // collide with the first.
    const Case cases[] = {
        {"the field chosen", IDOK, DBValueList::kFromField},
        {"the field dialog cancelled", IDCANCEL, DBValueList::kCustomValues},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser::Reset();
        DBValueList list(Lists(), KUnknown);
        // The list editor: the name, then a click on values from a field,
        // which opens the field dialog over it at once.
        ScriptedUser::Queue(Edit(1, unistring::FromUTF8(c.name), u"Kept").SetItem(EditValueListDlog::kFromFieldRadio, 1));
        // Taken by the field dialog while the editor is still open. Row 0 is City. The second row
        // selects it as well but cancels, so the selection must have no effect and the list keeps
        // custom values.
        ScriptedUser::Queue(Answer::Button(c.fieldButton).SetItem(SpecifyFieldBasedValueList::kFieldList, 0));
        {
            EditValueListDlog dialog(list, *user, u"New Value List");
            ASSERT_EQ(dialog.DoModal(), IDOK);
        }
        // Read again from the catalog by name, so the checks see what was stored and not what the
        // dialog's own object holds.
        const DBValueList stored(Lists(), Lists().FindValueList(unistring::FromUTF8(c.name)));
        EXPECT_EQ(stored.GetValueListType(), c.kind);
        // Values typed are kept with the list whatever its kind.
        EXPECT_EQ(stored.GetCustomValues(), std::vector<unistring>{u"Kept"});
        KTSerialKey<9> table, field;
        // GetSourceField returns true and fills both keys only for a list that takes its values
        // from a field.
        EXPECT_EQ(stored.GetSourceField(table, field), c.kind == DBValueList::kFromField);
        if (c.kind == DBValueList::kFromField) {
            EXPECT_EQ(OVValueListListData::Describe(stored, *user), u"Values of field Places::City");
        }
    }
}

TEST_F(ValueListDialogsTest, CancelDropsWhatTheDialogDidAndOKKeepsIt) {
    // New and Delete, then Cancel: the file's lists are as they were.
    const std::vector<unistring> before = Names();
    // Four answers for one run: New opens the editor, button 1 accepts the proposed list, Delete
    // removes row 0, and button 2 cancels the manage dialog. Both the added and the deleted list
    // have to be undone.
    ScriptedUser::Queue(Answer::Button(DefineValueListBehavior::kNewButton));
    ScriptedUser::Queue(Answer::Button(1));
    ScriptedUser::Queue(Answer::Button(DefineValueListBehavior::kDeleteButton).SetItem(DefineValueListBehavior::kMemberList, 0));
    ScriptedUser::Queue(Answer::Button(2));
    // Cancel is reported as false.
    EXPECT_FALSE(RunDefineValueLists(*user, categories));
    EXPECT_EQ(Names(), before);

    // Delete kept by OK.
    ScriptedUser::Queue(Answer::Button(DefineValueListBehavior::kDeleteButton).SetItem(DefineValueListBehavior::kMemberList, 0));
    ScriptedUser::Queue(Answer::Button(1));
    ASSERT_TRUE(RunDefineValueLists(*user, KTSerialKey<9>(KUnknown)));
    // Categories was row 0 and is gone. That nothing else is listed also shows that the list made
    // before Cancel left no trace.
    EXPECT_EQ(Names(), (std::vector<unistring>{u"Cities"}));

    // The preselected list comes back as the one chosen.
    KTSerialKey<9> selected;
    // Button 1 alone, without touching the list, so the result can only come from the key passed
    // in.
    ScriptedUser::Queue(Answer::Button(1));
    ASSERT_TRUE(RunDefineValueLists(*user, cities, &selected));
    EXPECT_EQ(selected, cities);
}

TEST_F(ValueListDialogsTest, DescriptionsTellTheValuesOrTheField) {
    DBValueList empty(Lists(), KUnknown);
    // Create gives the list its name and kind, and Commit follows it; no dialog takes part.
    ASSERT_FALSE(empty.Create(u"Empty", DBValueList::kCustomValues).IsError());
    ASSERT_FALSE(empty.Commit().IsError());
    // Without values only the two quote marks remain.
    EXPECT_EQ(OVValueListListData::Describe(empty, *user), u"\"\"");
    EXPECT_EQ(OVValueListListData::Describe(DBValueList(Lists(), categories), *user), u"\"Customer, Supplier\"");
    // The field is named by its table alias and its own name, joined by two colons, and goes into
    // ^1 of the phrase.
    EXPECT_EQ(OVValueListListData::Describe(DBValueList(Lists(), cities), *user), u"Values of field Places::City");
}

} // namespace
