/*
 * Checks two things from the outside: a sample file built ahead of the tests, and the builder
 * program that makes such files. Most tests share a fixture that opens a private copy of the
 * sample in a session, takes the Contacts occurrence and its table from it, and then reads schema,
 * layouts, scripts, menus and records. The builder tests run the program as a child process in a
 * temporary folder and judge it by its exit status, its printed text and the files it leaves. Many
 * expected values stand here as literals in the order of the sample's description, so a change
 * there usually needs one here too.
 */
#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileConverter.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "files/FileConversion.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVCustomMenu.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/OVXMLStepSource.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ovengine/TabLayoutObject.h"
#include "ovengine/ThemeDef.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Quarn::DBData;
using Quarn::KTSerialKey;
using Quarn::unistring;

// Reads byte for byte, with no newline translation, so sizes and contents can be compared with
// stored pictures. A file that cannot be opened reads as an empty string rather than as an error,
// so a caller for whom empty would look like a valid answer has to check for it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tables of expected values hold plain UTF-8 literals, and the engine hands out unistring;
// this brings the two together for a comparison.
unistring U(const char* utf8) {
    return unistring::FromUTF8(utf8);
}

// The sample as built, opened from a copy of the tests' own build of it: the
// file beside the program holds whatever a run of the program wrote into it.
class BuiltSample : public ::testing::Test {
protected:
    void SetUp() override {
        // The test framework makes a new fixture object for each test, so each works on its own
        // fresh copy. That matters because a script run in one test adds a record, while another
        // test counts exactly fifty.
        const std::string copy = mFolder.Append("sample.ovp12");
        // A failed ASSERT in SetUp keeps the test body from running, so the tests may use the
        // members set below without checking them again. Without the error-code argument,
        // copy_file throws if the source is missing or the target is already there.
        ASSERT_TRUE(fs::copy_file(OV_TEST_SAMPLE_FILE, copy));
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        Quarn::DBError error;
        // The empty login works because the sample has an account that logs in automatically.
        // Success is told through the error object, which is why it is checked before the opened
        // pointer is looked at.
        mSession.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(copy), nullptr,
                              Quarn::DBAuthenticationInfo::EmptyInfo(), 0);
        ASSERT_EQ(error.GetError(), 0);
        // The counted pointer `opened` ends with SetUp, while mFile is used through the whole
        // test. The tests therefore count on the session to keep the file user alive, and mFile
        // must not be used once the session is gone. The cast fails with null if the session hands
        // out some other kind of file user.
        mFile = dynamic_cast<Quarn::OVFileUser*>(opened.get());
        ASSERT_NE(mFile, nullptr);
        // Two keys are needed because two kinds of lookup are made. The field catalog and DBRecord
        // are addressed by base table, whereas layouts, field specifications and FindAll work with
        // the occurrence. Passing one where the other is meant compiles, since both are the same
        // key type.
        ASSERT_TRUE(mFile->GetTableAliasCatalog().GetKeyByName(u"Contacts", mContacts));
        mTable = mFile->GetTableAliasCatalog().GetBaseTableKey(mContacts);
    }

    // This returns a value, so it cannot use ASSERT, which needs a void function. A misspelt field
    // name is recorded as a failure with the name printed, and the untouched key is returned, so
    // the comparisons that follow may fail as well.
    KTSerialKey<9> FieldKey(const char* name) {
        KTSerialKey<9> key;
        EXPECT_TRUE(mFile->GetFieldCatalog(mTable)->GetKeyByName(U(name), key)) << name;
        return key;
    }

    // Lists members in the catalog's own list order, not in the order a user arranged. A folder
    // consists of two members of the same name, one that begins it and one that ends it, so it
    // turns up twice here: the layouts' list ends with "Lists", "Lists".
    std::vector<unistring> Names(const Quarn::DBCatalog& catalog) {
        std::vector<unistring> names;
        for (const KTSerialKey<9>& key : catalog.GetOrder(Quarn::KList))
            names.push_back(catalog.GetMemberName(key));
        return names;
    }

    /// The custom order: "[" before a folder's name where it begins, "]" where
    /// it ends, "+" after a closed folder's.
    std::vector<unistring> CustomOrder(const Quarn::DBCatalog& catalog) {
        std::vector<unistring> names;
        // Walks the arranged order, in which members lie between the begin and the end of their
        // folder, so nesting can be read off the flat list. A closed folder "Record by Record"
        // gives "[Record by Record+", then its scripts, then "]Record by Record"; the open folder
        // around it has no plus sign.
        for (const KTSerialKey<9>& key : catalog.GetOrder(Quarn::KCustomList)) {
            const uint64_t flags = catalog.GetMemberFlags(key);
            unistring name = catalog.GetMemberName(key);
            if (flags & Quarn::DBCatalog::kFolderBegin)
                name = u"[" + name + (catalog.GetFolderState(key) ? u"+" : u"");
            if (flags & Quarn::DBCatalog::kFolderEnd) name = u"]" + name;
            names.push_back(name);
        }
        return names;
    }

    // The order of these members counts: they are destroyed from the last to the first, so the
    // session goes before the folder that holds its open file. With the two swapped, the folder
    // would be torn down under a file still in use.
    Testing::TemporaryFolder mFolder;
    Quarn::OVSession mSession;
    Quarn::OVFileUser* mFile{nullptr};
    // The key of the occurrence named Contacts. mTable below is the key of the table beneath it,
    // found through this one.
    KTSerialKey<9> mContacts;
    KTSerialKey<9> mTable;
};

TEST(SampleFile, LiesBesideTheProgramUnderTheBoundSolutionsName) {
    // The folder of the built program comes from the environment, so this test fails, rather than
    // being skipped, when it is run without that variable.
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::shared_ptr<const Quarn::ResourceModule> module;
    ASSERT_EQ(Quarn::ResourceModule::Load(
                  Quarn::UniversalPath::FromPlatform(std::string(bin) + "/English/OVRsrc.DLL"), module)
                  .GetError(),
              0);
    // The file name is joined from two strings of the program's resource module, so a change to
    // either string moves the place where the sample must lie.
    const std::string name = Quarn::ToUTF8(module->GetString(329, 1923) + module->GetString(229, 5));
    EXPECT_EQ(name, "Orvel Sample.ovp12");
    // Paths are compared as written and not by what they point to. The environment variable must
    // spell the folder as the build's macro does; a symbolic link or an extra "." would make two
    // names of one folder unequal.
    EXPECT_EQ(fs::path(OV_SAMPLE_FILE), fs::path(bin) / name);
    EXPECT_TRUE(fs::is_regular_file(OV_SAMPLE_FILE));
}

TEST_F(BuiltSample, OpensWithTheAutomaticFullAccessAccount) {
    Quarn::DBUserAccountCatalog& accounts = mFile->GetUserAccountCatalog();
    EXPECT_EQ(Names(accounts), (std::vector<unistring>{u"Admin", u"Typist", u"Viewer"}));
    // The account key is that of the login made in SetUp with empty credentials. Finding Admin
    // under it shows that the automatic login picked this account, and the password check shows
    // that the account still has one to ask for elsewhere.
    Quarn::DBUserAccount admin(accounts, mFile->GetUserAccountKey());
    EXPECT_EQ(admin.GetName(), u"Admin");
    EXPECT_TRUE(admin.IsAutoLogin());
    EXPECT_TRUE(admin.HasPassword()) << "asked where automatic login is off";
    EXPECT_EQ(admin.GetPrivilegesKey(), Quarn::DBPrivileges::KFullAccess);
}

// Typist works with the records through a set of its own: it views every
// layout but may neither change nor manage them, and never logs in on its own.
TEST_F(BuiltSample, TheDataEntryAccountViewsLayoutsButMayNotManageThem) {
    Quarn::DBUserAccountCatalog& accounts = mFile->GetUserAccountCatalog();
    KTSerialKey<9> typist;
    ASSERT_TRUE(accounts.GetKeyByName(u"Typist", typist));
    const Quarn::DBUserAccount account(accounts, typist);
    EXPECT_FALSE(account.IsAutoLogin());
    EXPECT_TRUE(account.HasPassword());
    const KTSerialKey<9> set = account.GetPrivilegesKey();
    EXPECT_EQ(mFile->GetPrivilegesCatalog().GetMemberName(set), u"[Data Entry Only]");
    using Quarn::DBPrivileges;
    const DBPrivileges privileges(mFile->GetPrivilegesCatalog(), set);
    // The whole set of access bits is compared and not masked, so an extra right fails the test
    // just as a missing one does.
    EXPECT_EQ(privileges.GetAccessBits(), DBPrivileges::kPrintPrivilege | DBPrivileges::kExportPrivilege |
                                              DBPrivileges::kEditPrivilege | DBPrivileges::kQuickFindPrivilege |
                                              DBPrivileges::kNormalMenusPrivilege);
    // The first value of the pair is the access to the layout itself, the second the access to
    // records through it. Both are checked for each layout, so a layout that is added to the
    // sample without these rights is caught here.
    for (const KTSerialKey<9>& layout : mFile->GetLayoutCatalog().GetLayoutKeys())
        EXPECT_EQ(privileges.GetLayoutAccess(layout),
                  (DBPrivileges::LayoutAccess{Quarn::kViewOnlyAccess, Quarn::kModifyAccess}));
}

// Viewer works with the records as Typist does, through a set of its own in
// which the Contact List alone is a layout it may not see.
TEST_F(BuiltSample, TheViewerAccountMayNotSeeTheContactList) {
    Quarn::DBUserAccountCatalog& accounts = mFile->GetUserAccountCatalog();
    KTSerialKey<9> viewer;
    ASSERT_TRUE(accounts.GetKeyByName(u"Viewer", viewer));
    const Quarn::DBUserAccount account(accounts, viewer);
    EXPECT_FALSE(account.IsAutoLogin());
    EXPECT_TRUE(account.HasPassword());
    const KTSerialKey<9> set = account.GetPrivilegesKey();
    EXPECT_EQ(mFile->GetPrivilegesCatalog().GetMemberName(set), u"Viewer");
    using Quarn::DBPrivileges;
    const DBPrivileges privileges(mFile->GetPrivilegesCatalog(), set);
    EXPECT_EQ(privileges.GetAccessBits(), DBPrivileges::kPrintPrivilege | DBPrivileges::kExportPrivilege |
                                              DBPrivileges::kEditPrivilege | DBPrivileges::kQuickFindPrivilege |
                                              DBPrivileges::kNormalMenusPrivilege);
    // Counts how often the special case was met. If the Contact List were renamed, every layout
    // would be expected to have the ordinary access and the loop alone would no longer test the
    // hidden one; the final count of 1 rules that out.
    int hidden = 0;
    for (const KTSerialKey<9>& layout : mFile->GetLayoutCatalog().GetLayoutKeys()) {
        const bool list = mFile->GetLayoutCatalog().GetMemberName(layout) == u"Contact List";
        hidden += list ? 1 : 0;
        const DBPrivileges::LayoutAccess expected =
            list ? DBPrivileges::LayoutAccess{Quarn::kNoAccess, Quarn::kNoAccess}
                 : DBPrivileges::LayoutAccess{Quarn::kViewOnlyAccess, Quarn::kModifyAccess};
        EXPECT_EQ(privileges.GetLayoutAccess(layout), expected);
    }
    EXPECT_EQ(hidden, 1);
}

// The build without automatic login: every open asks for Admin's password,
// which only its hash in the description stands for.
TEST(ProtectedSample, OpensOnlyWithAdminsPassword) {
    // The fixture cannot serve here, because its SetUp opens with empty credentials and demands
    // success, which is the very thing this build has to refuse.
    Testing::TemporaryFolder folder;
    const std::string copy = folder.Append("protected.ovp12");
    ASSERT_TRUE(fs::copy_file(OV_TEST_PROTECTED_SAMPLE_FILE, copy));
    const auto path = Quarn::UniversalPath::FromPlatform(copy);
    struct Case {
        Quarn::DBAuthenticationInfo info;
        int32_t error;
    };
    // The cases go from no login at all, through an empty password and one that differs only in
    // the case of a letter, to the accepted one. The last spells the account name with a small
    // letter, so account names are matched without regard to case while passwords are not.
    const Case cases[] = {
        {{}, Quarn::DBError::kInvalidLogin},
        {{u"Admin", u""}, Quarn::DBError::kInvalidLogin},
        {{u"Admin", u"Inkwell"}, Quarn::DBError::kInvalidLogin},
        {{u"admin", u"inkwell"}, 0},
    };
    for (const Case& c : cases) {
        // A session of its own for each case keeps an earlier attempt from having any effect on
        // the next. The password is printed on failure to tell the cases apart.
        Quarn::OVSession session;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        Quarn::DBError error;
        session.OpenFileUser(error, opened, path, nullptr, c.info, 0);
        EXPECT_EQ(error.GetError(), c.error) << Quarn::ToUTF8(c.info.GetPassword());
    }
    // The complete file is searched as raw bytes, so the password spelled out in plain bytes would
    // be found in whatever record it was written to.
    const std::string bytes = ReadFile(OV_TEST_PROTECTED_SAMPLE_FILE);
    EXPECT_EQ(bytes.find("inkwell"), std::string::npos);
}

TEST_F(BuiltSample, HasTheContactsSchemaAndValueList) {
    EXPECT_EQ(Names(mFile->GetTableCatalog()), (std::vector<unistring>{u"Contacts", u"Calls"}));
    Quarn::DBTableAliasCatalog& aliases = mFile->GetTableAliasCatalog();
    EXPECT_EQ(Names(aliases), (std::vector<unistring>{u"Contacts", u"Calls"}));
    KTSerialKey<9> contacts, calls;
    ASSERT_TRUE(aliases.GetKeyByName(u"Contacts", contacts));
    ASSERT_TRUE(aliases.GetKeyByName(u"Calls", calls));
    // Relatedness is asked in both directions, since a single relationship has to serve from
    // either side.
    EXPECT_TRUE(aliases.IsRelated(contacts, calls));
    EXPECT_TRUE(aliases.IsRelated(calls, contacts));

    // One row for each of the table's 18 fields, in catalog order. Repetitions default to 1, and
    // Other Phones alone overrides that with 3. The rows are matched by position, so a field put
    // in the middle of the description has to be put in the same place here.
    struct Expected {
        const char* name;
        int32_t dataType;
        int32_t repetitions{1};
    };
    constexpr Expected kFields[] = {{"First Name", 1}, {"Last Name", 1},      {"Company", 1},
                                    {"Email", 1},      {"Phone", 1},          {"City", 1},
                                    {"Category", 1},   {"Orders", 2},         {"Customer Since", 3},
                                    {"Photo", 6},      {"Other Phones", 1, 3}, {"Notes", 1},
                                    {"Website", 1},    {"Interests", 1},      {"Contact By", 1},
                                    {"Priority", 1},   {"Opening Note", 1},   {"Full Name", 1}};
    Quarn::DBFieldCatalog& fields = *mFile->GetFieldCatalog(mTable);
    const std::vector<KTSerialKey<9>> order = fields.GetOrder(Quarn::KList);
    // This must be fatal, because the loop below uses one index for both lists and would read past
    // the end of the table if the catalog held more fields than it.
    ASSERT_EQ(order.size(), std::size(kFields));
    for (size_t i = 0; i < order.size(); ++i) {
        const Quarn::DBField field(fields, order[i]);
        EXPECT_EQ(field.GetName(), U(kFields[i].name));
        EXPECT_EQ(field.GetDataType(), kFields[i].dataType) << kFields[i].name;
        EXPECT_EQ(field.GetMaxRepetitions(), kFields[i].repetitions) << kFields[i].name;
        // Full Name has to stay the last field: with 18 fields, index 17 is expected to be the
        // calculation and indexes 0 to 16 plain data. The lookups of `order.back()` and of the
        // entry before it further down rest on the same order.
        EXPECT_EQ(field.GetFieldType(), i + 1 == order.size() ? Quarn::DBField::kFieldTypeCalculation
                                                               : Quarn::DBField::kFieldTypeData);
    }
    // The calculation is kept with its context and computed when read; the
    // function it calls is the file's own.
    const Quarn::DBField fullName(fields, order.back());
    EXPECT_TRUE(fullName.HasAnyOfOptions(Quarn::DBField::kOptionUnstored));
    KTSerialKey<9> context;
    unistring formula;
    // The formula comes back together with the occurrence it is evaluated from. Both are needed,
    // because the same field names could mean other records from another occurrence.
    ASSERT_FALSE(fullName.GetCalculationText(Quarn::DBField::kCalcFormula, context, formula).IsError());
    EXPECT_EQ(formula, u"Joined ( First Name ; Last Name )");
    EXPECT_EQ(context, contacts);
    Quarn::DBFunctionCatalog functions(*mFile->GetMainFile());
    KTSerialKey<9> joined;
    ASSERT_TRUE(functions.GetKeyByName(u"Joined", joined));
    EXPECT_EQ(Quarn::DBFunction(functions, joined).GetParameters(), (std::vector<unistring>{u"first", u"last"}));
    EXPECT_EQ(Quarn::DBFunction(functions, joined).GetFormula(), u"Trim ( first & \" \" & last )");

    // The looked-up field copies Calls::Note from the table's own occurrence,
    // keeping its value where no call matches.
    const Quarn::DBField openingNote(fields, order[order.size() - 2]);
    Quarn::DBField::LookupDef lookup;
    // The option is tested first, so the lookup definition is read only from a field that is
    // marked as a lookup. Full Name is last in the order, and Opening Note, the field meant here,
    // comes just before it.
    ASSERT_TRUE(openingNote.HasAnyOfOptions(Quarn::DBField::kOptionLookup) && openingNote.GetLookupDef(lookup));
    EXPECT_EQ(lookup.context, contacts);
    EXPECT_EQ(lookup.source.GetName(*mFile), u"Note");
    EXPECT_EQ(lookup.type, Quarn::DBField::kLookupKeep);

    Quarn::DBValueListCatalog& lists = mFile->GetValueListCatalog();
    KTSerialKey<9> categories;
    ASSERT_TRUE(lists.GetKeyByName(u"Categories", categories));
    EXPECT_EQ(Quarn::DBValueList(lists, categories).GetCustomValues(),
              (std::vector<unistring>{u"Customer", u"Supplier", u"Partner", u"Prospect"}));
}

TEST_F(BuiltSample, TheFormsCategoryAndCityOfferTheirValueLists) {
    Quarn::DBValueListCatalog& lists = mFile->GetValueListCatalog();
    KTSerialKey<9> categories, cities;
    ASSERT_TRUE(lists.GetKeyByName(u"Categories", categories));
    ASSERT_TRUE(lists.GetKeyByName(u"Cities", cities));
    // The cities are the City field's different values, in alphabetical order.
    Quarn::DBValueListIter iter;
    // Unlike the custom list of categories, this list is worked out from the records when it is
    // loaded. The fifty contacts share seven cities, each of which appears once.
    ASSERT_FALSE(iter.Load(*mFile, cities).IsError());
    std::vector<unistring> values;
    for (size_t row = 0; row < iter.GetCount(); ++row)
        values.push_back(iter.GetValue(row));
    EXPECT_EQ(values, (std::vector<unistring>{u"Duncarrow", u"Fairholm", u"Harrowmere", u"Marrowby", u"Ostendale",
                                              u"Quillford", u"Velmora"}));
    // Starts as true so that the call has to change it. "Qu" begins Quillford and no other city,
    // so the subset has one row, and since it is not the whole of that value the match is not
    // exact.
    bool exact = true;
    ASSERT_TRUE(iter.MatchPrefix(u"Qu", Quarn::DBValueListIter::kTypingSubsetLimit, exact));
    EXPECT_EQ(iter.GetSubsetCount(), 1u);
    EXPECT_FALSE(exact);

    using Field = Quarn::FieldLayoutObject;
    // What the field object must show: the list it is tied to, the kind of control, and the flags
    // that concern lists. The unknown key stands for a field without a value list, as with the
    // calendar of Customer Since.
    struct Expected {
        const char* field;
        KTSerialKey<9> list;
        int32_t display;
        uint32_t flags;
    };
    const Expected expected[] = {
        {"Category", categories, Field::kDropDownList, Field::kOtherValueFlag | Field::kEditValuesFlag},
        {"City", cities, Field::kEditBox, Field::kAutoCompleteFlag},
        {"Customer Since", KTSerialKey<9>(Quarn::KUnknown), Field::kDropDownCalendar, 0},
    };
    Quarn::OVLayoutCatalog& catalog = mFile->GetLayoutCatalog();
    Quarn::OVLayout form(catalog, catalog.GetOrder(Quarn::KList)[0]);
    ASSERT_EQ(form.Open().GetError(), 0);
    for (const Expected& e : expected) {
        // Set back to null for each row of the table, so a field missing from the form fails the
        // check below and does not pass with the object found for the row before.
        const Field* field = nullptr;
        for (const auto& object : form.GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetFieldKey() == FieldKey(e.field))
                field = dynamic_cast<const Field*>(object.get());
        ASSERT_NE(field, nullptr) << e.field;
        EXPECT_EQ(KTSerialKey<9>(field->GetValueListKey()), e.list) << e.field;
        EXPECT_EQ(field->GetDisplayType(), e.display) << e.field;
        // Just the three flags about lists are compared; other flags of the field may be set or
        // not. For Category this asks for two things at once: other values and editing are
        // offered, and auto-complete is off.
        const uint32_t listFlags = Field::kOtherValueFlag | Field::kEditValuesFlag | Field::kAutoCompleteFlag;
        EXPECT_EQ(field->GetFieldFlags() & listFlags, e.flags) << e.field;
    }
}

TEST_F(BuiltSample, HasTheFormListAndTableLayoutsInOrder) {
    Quarn::OVLayoutCatalog& catalog = mFile->GetLayoutCatalog();
    // Ten layouts and the two members of one folder make twelve names. The catalog order puts the
    // folder's members at the end, whereas the arranged order below shows them around the two list
    // layouts.
    EXPECT_EQ(Names(catalog),
              (std::vector<unistring>{u"Contacts", u"Contact List", u"Contacts by Category", u"Contact Table",
                                      u"Preferences", u"Contact Card", u"Showcase", u"Chart", u"Notes Sheet",
                                      u"Web", u"Lists", u"Lists"}));
    EXPECT_EQ(CustomOrder(catalog),
              (std::vector<unistring>{u"Contacts", u"[Lists", u"Contact List", u"Contacts by Category", u"]Lists",
                                      u"Contact Table", u"Preferences", u"Contact Card", u"Showcase", u"Chart",
                                      u"Notes Sheet", u"Web"}));
    EXPECT_EQ(catalog.GetMemberName(mFile->GetDefaultLayoutKey()), u"Contacts");

    struct Part {
        int32_t type;
        double top;
        double height;
    };
    struct Expected {
        int32_t viewStyle;
        double width;
        std::vector<Part> parts;
        size_t objects;
    };
    // One row for each of the first nine layouts. The parts lie one below another without gaps, so
    // each top is the sum of the heights before it: on the first form 0 + 60 = 60, then 60 + 500 =
    // 560. The last number counts all objects in the store, labels and group members included, so
    // a single added object changes it.
    const Expected expected[] = {
        {Quarn::OVLayout::kFormView, 640, {{1, 0, 60}, {4, 60, 500}, {7, 560, 40}}, 43},
        {Quarn::OVLayout::kListView, 720, {{1, 0, 50}, {4, 50, 30}, {7, 80, 30}}, 12},
        {Quarn::OVLayout::kListView, 720, {{1, 0, 50}, {4, 50, 30}, {5, 80, 30}, {6, 110, 30}, {7, 140, 30}}, 10},
        {Quarn::OVLayout::kTableView, 720, {{1, 0, 30}, {4, 30, 22}}, 5},
        {Quarn::OVLayout::kFormView, 640, {{1, 0, 60}, {4, 60, 300}}, 9},
        {Quarn::OVLayout::kFormView, 360, {{1, 0, 40}, {4, 40, 130}}, 9},
        {Quarn::OVLayout::kFormView, 640, {{1, 0, 50}, {4, 50, 400}}, 29},
        {Quarn::OVLayout::kFormView, 640, {{1, 0, 50}, {4, 50, 360}}, 2},
        {Quarn::OVLayout::kFormView, 640, {{1, 0, 40}, {4, 40, 680}}, 5},
    };
    // Layouts are numbered from 1 in GetLayoutKey while the table starts at 0, hence the row
    // `index - 1`.
    for (uint32_t index = 1; index <= std::size(expected); ++index) {
        KTSerialKey<9> key;
        ASSERT_TRUE(catalog.GetLayoutKey(index, key));
        Quarn::OVLayout layout(catalog, key);
        ASSERT_EQ(layout.Open().GetError(), 0);
        const Expected& e = expected[index - 1];
        EXPECT_EQ(layout.GetTableAliasKey(), mContacts);
        EXPECT_EQ(layout.GetViewStyle(), e.viewStyle);
        // View style and table view flag are stored separately, and this holds them to the same
        // answer on each layout checked.
        EXPECT_EQ(layout.HasLayoutFlag(Quarn::OVLayout::kTableViewFlag), e.viewStyle == Quarn::OVLayout::kTableView);
        // The Notes Sheet alone shows the text ruler over the notes being typed.
        EXPECT_EQ(layout.HasLayoutFlag(Quarn::OVLayout::kTextRulerFlag), catalog.GetMemberName(key) == u"Notes Sheet")
            << index;
        EXPECT_EQ(layout.GetLayoutWidth().Value(), e.width);
        ASSERT_EQ(layout.GetPartList().GetCount(), e.parts.size());
        for (size_t p = 0; p < e.parts.size(); ++p) {
            const Quarn::LayoutPart& part = *layout.GetPartList().GetPart(int32_t(p));
            EXPECT_EQ(part.GetType(), e.parts[p].type);
            EXPECT_EQ(part.GetTop().Value(), e.parts[p].top);
            EXPECT_EQ(part.GetHeight().Value(), e.parts[p].height);
        }
        const Quarn::LayoutObjectStore& objects = layout.GetObjectStore();
        ASSERT_EQ(objects.GetCount(), e.objects);
        // Every field object shows a field of the layout's occurrence, or of
        // its portal's, and lies in one part.
        for (const auto& object : objects) {
            EXPECT_GE(layout.FindPart(*object), 0);
            if (object->GetType() != Quarn::LayoutObject::kFieldObject) continue;
            // An object inside a tab panel or a group has a parent as well, so the type of the
            // parent is tested too. Only a field directly in a portal is measured against the
            // portal's occurrence; the rest must belong to Contacts.
            const Quarn::LayoutObject* portal = objects.Get(object->GetParentKey());
            if (portal && portal->GetType() == Quarn::LayoutObject::kPortalObject)
                EXPECT_EQ(object->GetFieldSpec().GetTableAliasKey(),
                          KTSerialKey<9>(static_cast<const Quarn::PortalLayoutObject*>(portal)->GetTableAliasKey()));
            else
                EXPECT_EQ(object->GetFieldSpec().GetTableAliasKey(), mContacts);
            EXPECT_FALSE(object->GetFieldSpec().GetName(*mFile).empty());
        }
    }

    // The third list's sub-summary ends a group where Category changes.
    KTSerialKey<9> third;
    ASSERT_TRUE(catalog.GetLayoutKey(3, third));
    Quarn::OVLayout grouped(catalog, third);
    ASSERT_EQ(grouped.Open().GetError(), 0);
    // Part numbers start at 0 here, so this is the third part, the one at top 80 in the table
    // above. Its break field has to name the layout's own occurrence for the grouping to refer to
    // the records listed.
    const Quarn::DBFieldSpec& breakField = grouped.GetPartList().GetPart(2)->GetBreakField();
    EXPECT_EQ(breakField.GetTableAliasKey(), mContacts);
    EXPECT_EQ(breakField.GetName(*mFile), u"Category");

    // The form's title, and a label with its field beside it in the body.
    Quarn::OVLayout form(catalog, catalog.GetOrder(Quarn::KList)[0]);
    ASSERT_EQ(form.Open().GetError(), 0);
    const Quarn::LayoutObjectStore& objects = form.GetObjectStore();
    EXPECT_EQ(objects.GetAt(0)->GetType(), Quarn::LayoutObject::kTextObject);
    EXPECT_EQ(objects.GetAt(0)->GetText(), u"Contacts");
    EXPECT_EQ(form.FindPart(*objects.GetAt(0)), form.GetPartList().FindPart(Quarn::LayoutPart::kHeaderPart));
    // After the title, the contact's name; then the first label and its field.
    EXPECT_TRUE(objects.GetAt(1)->HasTextFlag(Quarn::LayoutObject::kMergeFieldsTextFlag));
    const Quarn::LayoutObject& label = *objects.GetAt(2);
    const Quarn::LayoutObject& field = *objects.GetAt(3);
    EXPECT_EQ(label.GetText(), u"First Name");
    EXPECT_EQ(field.GetType(), Quarn::LayoutObject::kFieldObject);
    EXPECT_EQ(field.GetFieldSpec().GetFieldKey(), FieldKey("First Name"));
    // Bounds count from the top of the layout and not of the part. The header is 60 high, so a y
    // of 80 puts the field 20 below the top of the body.
    const Quarn::CoordRect bounds = field.GetBounds();
    EXPECT_EQ(bounds.x.Value(), 140);
    EXPECT_EQ(bounds.y.Value(), 80);
    EXPECT_EQ(bounds.width.Value(), 260);
    EXPECT_EQ(bounds.height.Value(), 20);
    EXPECT_EQ(form.FindPart(field), form.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart));
    // The repeating field shows its three repetitions stacked in its box.
    const Quarn::LayoutObject* phones = nullptr;
    for (const auto& object : objects)
        if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetFieldKey() == FieldKey("Other Phones"))
            phones = object.get();
    ASSERT_NE(phones, nullptr);
    // The left column's fields stretch with the window, the right column moves with its right edge.
    EXPECT_EQ(field.GetConstrainedAutoresizingFlags(), Quarn::LayoutObject::kAnchorLeft |
                                                           Quarn::LayoutObject::kAnchorTop |
                                                           Quarn::LayoutObject::kAnchorRight);
    EXPECT_EQ(phones->GetConstrainedAutoresizingFlags(),
              Quarn::LayoutObject::kAnchorRight | Quarn::LayoutObject::kAnchorTop);
    EXPECT_EQ(label.GetConstrainedAutoresizingFlags(), Quarn::LayoutObject::kAnchorLeft | Quarn::LayoutObject::kAnchorTop);
    EXPECT_EQ(phones->GetRepetitionsShown(), 3);
    EXPECT_EQ(phones->GetFirstRepetition(), 1);
    // Three repetitions share the box, and 60 / 3 gives 20 each, the same height as the single
    // First Name field above.
    EXPECT_EQ(phones->GetBounds().height.Value(), 60);
    // The tab control's panels, in order, each holding its own field, Notes in front.
    const Quarn::TabLayoutObject* tabs = nullptr;
    for (const auto& object : objects)
        if (object->GetType() == Quarn::LayoutObject::kTabControlObject)
            tabs = static_cast<const Quarn::TabLayoutObject*>(object.get());
    ASSERT_NE(tabs, nullptr);
    // The panels are objects of the layout's store in their own right, which is why the tab
    // control needs the store to find them and to tell which one is active.
    const std::vector<Quarn::TabLayoutObject::Panel*> panels = tabs->GetPanels(objects);
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->GetLabel(), u"Notes");
    EXPECT_EQ(panels[1]->GetLabel(), u"Web");
    EXPECT_TRUE(panels[0]->IsActivePanel(objects));
    for (const auto& [name, panel] : {std::pair{"Notes", panels[0]}, {"Website", panels[1]}}) {
        const Quarn::LayoutObject* placed = nullptr;
        for (const auto& object : objects)
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetFieldKey() == FieldKey(name))
                placed = object.get();
        ASSERT_NE(placed, nullptr) << name;
        // The parent must be the panel itself. A field that had the tab control as its parent
        // would belong to no particular panel.
        EXPECT_EQ(placed->GetParentKey(), panel->GetKey()) << name;
    }
    // Every field of the table is on the form but the three chosen on the
    // Preferences layout and the looked-up one, shown on no layout; and the
    // two of the calls in its portal.
    size_t fieldObjects = 0;
    for (const auto& object : objects) {
        if (object->GetType() != Quarn::LayoutObject::kFieldObject) continue;
        ++fieldObjects;
        for (const char* elsewhere : {"Interests", "Contact By", "Priority", "Opening Note"})
            EXPECT_NE(object->GetFieldSpec().GetFieldKey(), FieldKey(elsewhere)) << elsewhere;
    }
    // Of the 18 fields in the table, 4 are left out and 2 from the portal are added, so 16 field
    // objects are expected. The count catches a field placed twice or forgotten, which the check
    // by name above would not.
    EXPECT_EQ(fieldObjects, mFile->GetFieldCatalog(mTable)->GetMemberCount() - 4 + 2);
}

TEST_F(BuiltSample, TheFormGroupsThePhotoWithItsCaptionNamesTheContactAndTheListAlternates) {
    Quarn::OVLayoutCatalog& catalog = mFile->GetLayoutCatalog();
    Quarn::OVLayout form(catalog, catalog.GetOrder(Quarn::KList)[0]);
    ASSERT_EQ(form.Open().GetError(), 0);
    const Quarn::LayoutObject* group = nullptr;
    std::vector<const Quarn::LayoutObject*> members;
    const Quarn::LayoutObject* name = nullptr;
    const Quarn::FieldLayoutObject* email = nullptr;
    // The members cannot be gathered in this pass, since a member is recognised by the group's key
    // and may be visited before the group is known. A second pass over the same store follows once
    // the group has been found.
    for (const auto& object : form.GetObjectStore()) {
        if (object->GetType() == Quarn::LayoutObject::kGroupObject && !group) group = object.get();
        if (object->HasTextFlag(Quarn::LayoutObject::kMergeFieldsTextFlag)) name = object.get();
        if (object->GetFieldSpec().GetFieldKey() == FieldKey("Email"))
            email = dynamic_cast<const Quarn::FieldLayoutObject*>(object.get());
    }
    ASSERT_NE(group, nullptr);
    for (const auto& object : form.GetObjectStore())
        if (object->GetParentKey() == group->GetKey()) members.push_back(object.get());
    ASSERT_EQ(members.size(), 2u);
    // The members come in the order of the store, so the caption has to be placed before the photo
    // in the description.
    EXPECT_EQ(members[0]->GetText(), u"Photo");
    EXPECT_EQ(members[1]->GetFieldSpec().GetFieldKey(), FieldKey("Photo"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetText(), u"<<First Name>> <<Last Name>>");
    EXPECT_EQ(form.FindPart(*name), form.GetPartList().FindPart(Quarn::LayoutPart::kHeaderPart));
    // The objects' own text looks are kept with them.
    const Quarn::OVStyle::Value* align =
        name->GetOwnStyle().Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kTextAlign);
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(std::get<int32_t>(*align), Quarn::OVStyle::kAlignRight);
    const Quarn::LayoutObject& title = *form.GetObjectStore().GetAt(0);
    EXPECT_EQ(title.GetText(), u"Contacts");
    const Quarn::OVStyle::Value* weight =
        title.GetOwnStyle().Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kFontWeight);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(std::get<int32_t>(*weight), Quarn::OVStyle::kWeightBold);
    ASSERT_NE(email, nullptr);
    // The counterpart to the two texts above: an object given no look of its own keeps an empty
    // style and leaves its looks to the theme.
    EXPECT_TRUE(email->GetOwnStyle().IsEmpty());
    EXPECT_EQ(email->GetPlaceholder(), u"name@example.com");

    KTSerialKey<9> listKey;
    ASSERT_TRUE(catalog.GetLayoutKey(2, listKey));
    Quarn::OVLayout list(catalog, listKey);
    ASSERT_EQ(list.Open().GetError(), 0);
    const Quarn::LayoutPart* body =
        list.GetPartList().GetPart(list.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart));
    ASSERT_NE(body, nullptr);
    // The row looks need two things that are stored apart: the flags on the body part, and styles
    // in the layout's theme. Both halves are checked, because a flag without its style would have
    // nothing to show.
    EXPECT_TRUE(body->UseAltStyling());
    EXPECT_TRUE(body->UseCurrentRowStyling());
    Quarn::ThemeDef theme;
    ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(list, theme).IsError());
    ASSERT_NE(theme.GetStyle(Quarn::OVStyle::kAlternateBodyPart), nullptr);
    const Quarn::OVStyle* bodyStyle = theme.GetStyle(Quarn::OVStyle::kBodyPart);
    ASSERT_NE(bodyStyle, nullptr);
    EXPECT_NE(
        bodyStyle->Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kChecked, Quarn::OVStyle::kBackgroundColor),
        nullptr);
}

TEST_F(BuiltSample, EveryLayoutReadsBackItsTheme) {
    Quarn::OVLayoutCatalog& catalog = mFile->GetLayoutCatalog();
    for (const KTSerialKey<9>& key : catalog.GetLayoutKeys()) {
        Quarn::OVLayout layout(catalog, key);
        ASSERT_EQ(layout.Open().GetError(), 0);
        Quarn::ThemeDef theme;
        ASSERT_EQ(Quarn::ThemeDef::ReadLayoutTheme(layout, theme).GetError(), 0);
        const Quarn::OVStyle* field = theme.GetStyle(Quarn::OVStyle::kField);
        const Quarn::OVStyle* header = theme.GetStyle(Quarn::OVStyle::kHeaderPart);
        ASSERT_TRUE(field && header);
        using S = Quarn::OVStyle;
        // get_if accepts a null pointer and gives null back, so a property that is missing and one
        // that holds another type of value both end in the same failed check.
        const auto* radius =
            std::get_if<S::Radius>(field->Find(S::kSelf, S::kNormal, S::kBorderTopLeftRadius));
        ASSERT_NE(radius, nullptr);
        EXPECT_EQ(radius->horizontal, S::Length::Pixels(4));
        const auto* shadows =
            std::get_if<std::vector<S::Shadow>>(field->Find(S::kSelf, S::kNormal, S::kBoxShadow));
        ASSERT_TRUE(shadows && shadows->size() == 1);
        EXPECT_EQ(shadows->front().blur, S::Length::Pixels(3));
        // The alpha is written as a byte in the theme and kept as a fraction: 0x40 is 64, and 64 /
        // 255 is about 0.251.
        EXPECT_FLOAT_EQ(shadows->front().color.alpha, 0x40 / 255.0f);
        const auto* images =
            std::get_if<std::vector<S::Image>>(header->Find(S::kSelf, S::kNormal, S::kBackgroundImage));
        // The logo in front of the gradient, its SVG kept with the theme.
        ASSERT_TRUE(images && images->size() == 2);
        EXPECT_EQ(images->back().gradient.stops.size(), 2u);
        ASSERT_EQ(images->front().type, S::kLibraryPicture);
        // The image in the style holds just a key; the bytes of the picture lie in the theme and
        // are found through it. They are compared in full with the file beside the description, so
        // the picture must be kept without being rewritten.
        const Quarn::ThemeDef::Picture* logo = theme.GetPicture(images->front().pictureKey);
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->type, Quarn::QuadChar::kType_SVG);
        const std::string svg = ReadFile(fs::path(OV_SAMPLE_DESCRIPTION).parent_path() / "logo.svg");
        EXPECT_EQ(std::string(logo->bytes.begin(), logo->bytes.end()), svg);
        layout.Abort();
    }
}

TEST_F(BuiltSample, HasTheScriptWithItsSteps) {
    Quarn::OVScriptCatalog& catalog = mFile->GetScriptCatalog();
    // Twenty-three scripts come first, followed by the begin and end members of two folders. The
    // arranged order below shows the same members with one folder inside the other, the inner one
    // closed.
    EXPECT_EQ(Names(catalog), (std::vector<unistring>{u"Show Contact List", u"Find Customers",
                                                      u"New Prospect", u"Count Contacts",
                                                      u"Print Contact List", u"Review First Contact",
                                                      u"Show Details Card", u"Previous Contact", u"Next Contact",
                                                      u"Use Contacts Menus", u"Notes Without Hashes",
                                                      u"Notes Rewritten", u"Ask Name", u"Notify Tool", u"Open Website",
                                                      u"Send to Tool", u"Fetch Notes", u"Import Orders", u"Add Reminder", u"Same City", u"Import Suppliers", u"Import New Contacts", u"Tidy Company Names", u"Browsing", u"Browsing",
                                                      u"Record by Record", u"Record by Record"}));
    EXPECT_EQ(CustomOrder(catalog),
              (std::vector<unistring>{u"Show Contact List", u"Find Customers", u"New Prospect", u"Count Contacts",
                                      u"Print Contact List", u"Review First Contact", u"Show Details Card",
                                      u"[Browsing", u"[Record by Record+", u"Previous Contact", u"Next Contact",
                                      u"]Record by Record", u"]Browsing", u"Use Contacts Menus",
                                      u"Notes Without Hashes", u"Notes Rewritten", u"Ask Name", u"Notify Tool", u"Open Website",
                                      u"Send to Tool", u"Fetch Notes", u"Import Orders", u"Add Reminder", u"Same City",
                                      u"Import Suppliers", u"Import New Contacts", u"Tidy Company Names"}));
    Quarn::OVScript script(catalog, catalog.GetOrder(Quarn::KList)[0]);
    ASSERT_EQ(script.Open().GetError(), 0);
    struct Step {
        int16_t id;
        const char16_t* text;
    };
    // The steps are known by number, and the text is what the step keeps beside it: the name of
    // the layout, nothing, or the direction.
    constexpr Step kSteps[] = {{6, u"Contact List"}, {23, u""}, {16, u"First"}};
    ASSERT_EQ(script.GetStepCount(), std::size(kSteps));
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        EXPECT_EQ(script.GetStep(i)->step.GetStepID(), kSteps[i].id);
        EXPECT_EQ(script.GetStep(i)->text, kSteps[i].text);
    }
    // Go to Layout keeps the layout's key, Go to Record its direction.
    KTSerialKey<9> list;
    ASSERT_TRUE(mFile->GetLayoutCatalog().GetKeyByName(u"Contact List", list));
    EXPECT_EQ(script.GetStep(0)->step.GetStepValue(), Quarn::ScriptStep::kLayoutByKey);
    // The step is tied to the layout by its key. The name in the step's text is a second thing,
    // checked separately above.
    EXPECT_EQ(script.GetStep(0)->step.GetLayoutKey(), list);
    EXPECT_EQ(script.GetStep(2)->step.GetStepValue(), Quarn::ScriptStep::kGotoFirst);

    // New Window keeps its layout's key and the card style among its values.
    KTSerialKey<9> cardScript;
    ASSERT_TRUE(catalog.GetKeyByName(u"Show Details Card", cardScript));
    Quarn::OVScript card(catalog, cardScript);
    ASSERT_EQ(card.Open().GetError(), 0);
    ASSERT_EQ(card.GetStepCount(), 1u);
    KTSerialKey<9> cardLayout;
    ASSERT_TRUE(mFile->GetLayoutCatalog().GetKeyByName(u"Contact Card", cardLayout));
    EXPECT_EQ(card.GetStep(0)->step.GetStepID(), Quarn::ScriptStepID::kNewWindow);
    EXPECT_EQ(card.GetStep(0)->step.GetLayoutKey(), cardLayout);
    // `at` throws when the value was not stored, which fails the test just as a wrong value would.
    EXPECT_EQ(card.GetStep(0)->options.values.at(Quarn::ScriptStep::kWindowStyleValue),
              Quarn::ScriptStep::kCardWindowStyle);

    // Import Suppliers keeps its XML document and style sheet as files.
    KTSerialKey<9> suppliersScript;
    ASSERT_TRUE(catalog.GetKeyByName(u"Import Suppliers", suppliersScript));
    Quarn::OVScript suppliers(catalog, suppliersScript);
    ASSERT_EQ(suppliers.Open().GetError(), 0);
    ASSERT_EQ(suppliers.GetStepCount(), 1u);
    Quarn::XMLStepSource::Stored stored;
    // The sources are read from the step's options and not from the step record. The flag
    // kOwnOptions says that the step has such options, and the missing kNoDialog that the dialog
    // is still wanted.
    ASSERT_TRUE(Quarn::XMLStepSource::Read(suppliers.GetStep(0)->options, stored));
    EXPECT_TRUE(suppliers.GetStep(0)->step.HasFlag(Quarn::ScriptStep::kOwnOptions));
    EXPECT_FALSE(suppliers.GetStep(0)->step.HasFlag(Quarn::ScriptStep::kNoDialog));
    EXPECT_EQ(stored.xml.kind, Quarn::OVXMLSourceSpec::kFile);
    EXPECT_EQ(stored.xmlFiles, u"suppliers.xml");
    EXPECT_EQ(stored.xsl.kind, Quarn::OVXMLSourceSpec::kFile);
    EXPECT_EQ(stored.xslFiles, u"suppliers-to-records.xsl");
}

// The menu set, its menus as the description lists them, and the script step
// that installs it, keeping the set's key.
TEST_F(BuiltSample, HasTheCustomMenuSet) {
    Quarn::OVCustomMenuSetCatalog sets(*mFile);
    Quarn::OVCustomMenuCatalog menus(*mFile);
    KTSerialKey<9> setKey;
    ASSERT_TRUE(sets.GetKeyByName(u"Contacts Menus", setKey));
    EXPECT_EQ(sets.GetDefaultMenuSetKey(), Quarn::KUnknown); // the program's menus come first
    Quarn::OVCustomMenuSet set(sets, setKey);
    ASSERT_EQ(set.Open().GetError(), 0);
    // The list of menus is looked at after this call, which needs the opened set and the catalog
    // of menus to fill it. The size is asserted next because the loop and the lines below index
    // into it.
    set.LoadMenus(menus);
    ASSERT_EQ(set.GetMenuList().size(), 6u);
    // A zero marks a menu of the solution's own, and only that one must lack the flag of a
    // standard menu. It is the second in the list, the menu looked at more closely below.
    const uint16_t standard[] = {1, 0, 2, 3, 5, 9};
    for (size_t i = 0; i < 6; ++i) {
        const Quarn::OVCustomMenu& menu = *set.GetMenuList()[i];
        EXPECT_EQ(menu.GetMenuDef().standardMenuId, standard[i]) << i;
        EXPECT_EQ((menu.GetMenuDef().flags & Quarn::OVCustomMenu::kStandardMenu) != 0, standard[i] != 0) << i;
    }
    const Quarn::OVCustomMenu& contacts = *set.GetMenuList()[1];
    // The mask 0x38 takes in the three bits 0x20, 0x10 and 0x08, and 0x18 asks for the lower two
    // to be set and the highest to be clear. Other flags of the menu are left out of the
    // comparison.
    EXPECT_EQ(contacts.GetMenuDef().flags & 0x38u, 0x18u); // browse and find
    const auto& items = contacts.GetItemList().Items();
    ASSERT_EQ(items.size(), 5u);
    KTSerialKey<9> findCustomers;
    ASSERT_TRUE(mFile->GetScriptCatalog().GetKeyByName(u"Find Customers", findCustomers));
    EXPECT_EQ(items[0].action.GetStepID(), Quarn::ScriptStepID::kPerformScript);
    EXPECT_EQ(items[0].action.GetScriptKey(), findCustomers);
    EXPECT_EQ(items[1].command, 57634u);
    EXPECT_TRUE(items[1].HasFixedTitle());
    // The title is kept with its quotation marks as part of the text, so they belong to the
    // expected value.
    EXPECT_EQ(items[1].name, u"\"Copy Text\"");
    EXPECT_TRUE(items[2].IsSeparator());
    ASSERT_TRUE(items[3].IsSubmenu());
    // Show All Records under the set's own title, which names the status toolbar's button too.
    EXPECT_EQ(items[4].command, 50164u);
    EXPECT_EQ(items[4].name, u"\"All Contacts\"");
    // Submenus are held in a list of the set, apart from the menus in the bar. One item leads to a
    // submenu, and so the list has one entry.
    ASSERT_EQ(set.GetSubmenuList().size(), 1u);
    const Quarn::CustomMenuItem& prospect = set.GetSubmenuList()[0]->GetItemList().Items().at(0);
    EXPECT_EQ(prospect.shortcut, (Quarn::MenuShortcut{'P', Quarn::MenuShortcut::kCtrl | Quarn::MenuShortcut::kShift}));

    KTSerialKey<9> use;
    ASSERT_TRUE(mFile->GetScriptCatalog().GetKeyByName(u"Use Contacts Menus", use));
    Quarn::OVScript script(mFile->GetScriptCatalog(), use);
    ASSERT_EQ(script.Open().GetError(), 0);
    ASSERT_EQ(script.GetStepCount(), 1u);
    EXPECT_EQ(script.GetStep(0)->step.GetStepID(), 142);
    // The step keeps its key in a general form, which is turned into the catalog's key type before
    // it can be compared with the set's.
    EXPECT_EQ(KTSerialKey<9>(script.GetStep(0)->step.GetKey()), setKey);
}

TEST_F(BuiltSample, ItsScriptsRunInTheEngine) {
    Quarn::OVWindowModel* window = mSession.OpenWindow(*mFile, false, true);
    ASSERT_NE(window, nullptr);
    Quarn::ScriptRuntimeBase* runtime = mSession.GetScriptRuntime();
    // Two errors have to be told apart. This gives back whether the script could be found and
    // called at all; what went wrong inside it is asked of the runtime with GetLastError
    // afterwards.
    auto run = [&](const char16_t* name) {
        return runtime->ResolveScriptFileAndCallScript(window, mFile, name, Quarn::DBData()).GetError();
    };
    // Reads one field from all rows the window now shows. The row set is fetched anew in each call
    // because a script may have replaced it, and offsets run from 1 up to and including the row
    // count.
    auto values = [&](const char* field) {
        std::vector<unistring> texts;
        const Quarn::DBRowSet* rows = window->GetRowSet();
        for (uint64_t offset = 1; offset <= rows->GetRowCount(); ++offset) {
            Quarn::DBData value;
            Quarn::DBRecord(*mFile, mTable, rows->GetRowKey(offset)).GetFieldData(FieldKey(field), value);
            texts.push_back(value.GetAsText());
        }
        return texts;
    };

    ASSERT_EQ(run(u"Find Customers"), 0);
    EXPECT_EQ(runtime->GetLastError(), 0);
    KTSerialKey<9> list;
    ASSERT_TRUE(mFile->GetLayoutCatalog().GetKeyByName(u"Contact List", list));
    EXPECT_EQ(window->GetLayoutKey(), list);
    const std::vector<unistring> categories = values("Category");
    // Has to come before the check of all values, which holds for an empty list as well. The upper
    // bound then shows that the find left out some of the fifty records.
    ASSERT_FALSE(categories.empty());
    EXPECT_LT(categories.size(), 50u);
    EXPECT_TRUE(std::ranges::all_of(categories, [](const unistring& c) { return c == u"Customer"; }));
    const std::vector<unistring> lastNames = values("Last Name");
    // Compares with the ordering of unistring, so it rests on the engine's sort giving the same
    // order for these names.
    EXPECT_TRUE(std::ranges::is_sorted(lastNames));
    EXPECT_EQ(window->GetCursor()->GetRowOffset(), 1u);

    ASSERT_EQ(run(u"New Prospect"), 0);
    EXPECT_EQ(runtime->GetLastError(), 0);
    // Runs in the window left by the first script, and the new record joins the end of what is
    // shown there. This is why the last value is read and not the number of rows.
    EXPECT_EQ(values("Category").back(), u"Prospect");
    EXPECT_EQ(values("Last Name").back(), u"Prospect");
    EXPECT_EQ(values("First Name").back(), u"New");
}

TEST_F(BuiltSample, HoldsTheFiftyRecordsOfTheCSV) {
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    // Finds through the occurrence and gives the rows in the order of the CSV file, so row n of
    // the set can be compared with the nth record of the file.
    ASSERT_EQ(mFile->FindAll(mContacts, rows).GetError(), 0);
    ASSERT_EQ(rows->GetRowCount(), 50u);

    // Rows of records.csv, spot-checked: a picture, quoting, an empty phone, the last.
    struct Expected {
        uint64_t row;
        const char* firstName;
        const char* company;
        const char* phone;
        const char* orders;
        int32_t year, month, day;
        size_t pictureBytes;
    };
    // The size is taken from the picture file, so the picture can be exchanged without touching
    // the test. A file that is not found would read as size 0, the same number that stands for "no
    // picture" in the table, which the assertion after it rules out.
    const size_t adaPicture =
        ReadFile((fs::path(OV_SAMPLE_DESCRIPTION).parent_path() / "images/ada-quillfeather.png").string())
            .size();
    ASSERT_GT(adaPicture, 0u);
    const Expected expected[] = {
        {1, "Ada", "Lumenforge Works", "555-0101", "42", 2015, 3, 12, adaPicture},
        {6, "Fenna", "Fenwick, Lorne & Daughters", "555-0106", "21", 2011, 4, 8, 0},
        {13, "Maelis", "The \"Lantern\" Press", "555-0113", "51", 2015, 8, 9, 0},
        {48, "Violet", "Blackthorn Forge", "", "5", 2023, 10, 5, 0},
        {50, "Ysolde", "Lumenforge Works", "555-0150", "77", 2017, 4, 15, 0},
    };
    // Reads through the occurrence and a cursor, as a layout does, and not straight from the
    // table. It uses EXPECT because a lambda that returns a value cannot contain ASSERT.
    const auto value = [&](Quarn::DBCursor& cursor, const char* field) {
        DBData data;
        EXPECT_EQ(
            mFile->GetFieldData(Quarn::DBFieldSpec(mContacts, FieldKey(field)), cursor, data).GetError(), 0);
        return data;
    };
    for (const Expected& e : expected) {
        Quarn::DBCursor cursor(rows.get(), e.row);
        EXPECT_EQ(value(cursor, "First Name").GetAsText(), U(e.firstName)) << e.row;
        EXPECT_EQ(value(cursor, "Company").GetAsText(), U(e.company)) << e.row;
        EXPECT_EQ(value(cursor, "Phone").GetAsText(), U(e.phone)) << e.row;
        EXPECT_EQ(value(cursor, "Orders").GetAsText(), U(e.orders)) << e.row;
        EXPECT_EQ(value(cursor, "Customer Since").GetAsDate(), DBData::DateToDays(e.year, e.month, e.day))
            << e.row;
        const DBData photo = value(cursor, "Photo");
        // Repetitions are numbered from 1. Of the rows checked, the first alone has further phone
        // numbers, and the others must give empty text for all three.
        const auto phones = [&](uint16_t repetition) {
            DBData data;
            mFile->GetFieldData(Quarn::DBFieldSpec(mContacts, FieldKey("Other Phones"), repetition), cursor,
                                data);
            return data.GetAsText();
        };
        const std::vector<unistring> others{phones(1), phones(2), phones(3)};
        if (e.row == 1) {
            EXPECT_EQ(others, (std::vector<unistring>{u"555-0201", u"555-0301", u"555-0401"}));
        } else {
            EXPECT_EQ(others, (std::vector<unistring>{u"", u"", u""})) << e.row;
        }
        // Runs for rows without a picture as well, where the container has to be empty, not merely
        // of another size. The type is asked just where there is a picture.
        EXPECT_EQ(photo.GetContainerBytes().size(), e.pictureBytes) << e.row;
        if (e.pictureBytes) {
            EXPECT_EQ(photo.GetContainerType(), Quarn::QuadChar("PNGf"));
        }
    }
}

// The third contact's photo goes in as Insert Picture stores it: the JPEG
// with the thumbnail it carries, its size and its name; the form's footer
// holds the GIF stamp as a graphic object.
TEST_F(BuiltSample, StoresThePhotoWithItsThumbnailAndTheFooterGraphic) {
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    ASSERT_EQ(mFile->FindAll(mContacts, rows).GetError(), 0);
    Quarn::DBCursor cursor(rows.get(), 3);
    DBData photo;
    ASSERT_EQ(mFile->GetFieldData(Quarn::DBFieldSpec(mContacts, FieldKey("Photo")), cursor, photo).GetError(), 0);
    const Quarn::DBBinaryData streams = Quarn::DBBinaryData::FromValue(photo);
    ASSERT_EQ(streams.CountStreams(), 1);
    EXPECT_EQ(streams.GetStream(0).type, Quarn::QuadChar::kType_JPEG);
    EXPECT_EQ(streams.GetDimensions().width, 1600);
    EXPECT_EQ(streams.GetDimensions().height, 1200);
    EXPECT_EQ(streams.GetFileName(), u"image:corin-halvane.jpg");
    // The thumbnail is a fifth of the 1600 by 1200 picture in both directions. It may stand in for
    // the picture up to its own size of 320 by 240, and a request one pixel wider has to fall back
    // on the full picture.
    EXPECT_TRUE(streams.ThumbnailCanBeUsed(Quarn::QuadChar::kType_JPEG, {320, 240}));
    EXPECT_FALSE(streams.ThumbnailCanBeUsed(Quarn::QuadChar::kType_JPEG, {321, 240}));

    KTSerialKey<9> key;
    ASSERT_TRUE(mFile->GetLayoutCatalog().GetLayoutKey(1, key));
    Quarn::OVLayout layout(mFile->GetLayoutCatalog(), key);
    ASSERT_EQ(layout.Open().GetError(), 0);
    const Quarn::GraphicLayoutObject* stamp = nullptr;
    for (const auto& object : layout.GetObjectStore())
        if (auto* graphic = dynamic_cast<const Quarn::GraphicLayoutObject*>(object.get())) stamp = graphic;
    ASSERT_NE(stamp, nullptr);
    // The rectangle counts from the top of the layout: from 562 it reaches 562 + 36 = 598, which
    // lies inside the footer that runs from 560 to 600.
    EXPECT_EQ(stamp->GetBounds(), (Quarn::CoordRect{240, 562, 120, 36}));
    EXPECT_EQ(stamp->GetPictureType(), Quarn::QuadChar::kType_GIFf);
    EXPECT_EQ(stamp->GetPictureName(), u"orvel-stamp.gif");
    EXPECT_EQ(stamp->GetPictureBytes().size(),
              ReadFile((fs::path(OV_SAMPLE_DESCRIPTION).parent_path() / "images/orvel-stamp.gif").string()).size());
}

// Runs the builder; its exit status, and what it printed in `output`.
int RunBuilder(const std::string& arguments, std::string& output) {
    // The command goes through the shell, so the builder's path is quoted here and callers must
    // quote the paths they pass. The error output is joined to the normal output, so messages are
    // found wherever the builder prints them.
    const std::string command = std::string("\"") + OV_OVBUILD_PATH + "\" " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    // The pipe is read to its end before it is closed, so a builder that prints a lot is not left
    // waiting or cut off. The text is added to what `output` already holds; a caller that runs the
    // builder twice has to clear it in between.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    // A builder ended by a signal has no exit status and gives -1, as does a pipe that could not
    // be opened. Neither can be mistaken for the statuses 0, 1 and 2 that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SampleBuilder, AMalformedLineIsReportedWithItsPlaceAndLeavesNoFile) {
    Testing::TemporaryFolder folder;
    // The stream is a temporary that ends with this statement, so the text is written out and the
    // file closed before the builder reads it.
    std::ofstream(folder.Append("solution.txt")) << "table T\n    field A text\n    field B blob\n";
    const std::string output = folder.Append("out.ovp12");
    std::string printed;
    EXPECT_EQ(RunBuilder("\"" + folder.Append("solution.txt") + "\" \"" + output + "\"", printed), 1);
    EXPECT_NE(printed.find("solution.txt:3: unknown field type \"blob\""), std::string::npos) << printed;
    // The one entry left is the description itself, so neither the output nor a temporary file of
    // the builder may remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.GetPath()), fs::directory_iterator()), 1);
}

TEST(SampleBuilder, AFaultyFormulaIsRefusedWithItsLineAndTheCharactersAtFault) {
    struct Case {
        const char* lines;
        const char* expected;
    };
    const Case cases[] = {
        {"    calculation C text formula=\"Upper ( Nme )\"\n",
         "solution.txt:3: the formula of \"C\" is refused (error 102) at characters 9 to 11: \"Nme\""},
        {"    calculation C text formula=\"Left ( A )\"\n",
         "solution.txt:3: the formula of \"C\" is refused (error 1201) at characters 1 to 10: \"Left ( A )\""},
        {"    calculation C text formula=\"C & A\"\n",
         "solution.txt:3: the formula of \"C\" is refused (error 1215) at characters 1 to 1: \"C\""},
        {"    field B text\nfunction F parameters=x formula=\"x & y\"\n",
         "solution.txt:4: the formula of the function \"F\" is refused (error 102) at characters 5 to 5: \"y\""},
    };
    for (const Case& c : cases) {
        Testing::TemporaryFolder folder;
        std::ofstream(folder.Append("solution.txt"))
            << "table T\n    field A text\n" << c.lines << "occurrence T table=T\n";
        const std::string description = folder.Append("solution.txt");
        std::string printed;
        EXPECT_EQ(RunBuilder("\"" + description + "\" \"" + folder.Append("out.ovp12") + "\"", printed), 1);
        // The name "solution.txt" has 12 characters, so cutting them off leaves the folder with
        // its separator. The message is thus expected to begin with the full path as it was given.
        EXPECT_NE(printed.find(description.substr(0, description.size() - 12) + c.expected), std::string::npos)
            << printed;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.GetPath()), fs::directory_iterator()), 1);
    }
}

TEST(SampleBuilder, AThemesPictureThatCannotBeUsedIsReportedAndLeavesNoFile) {
    struct Case {
        const char* file; // written beside the description when not null
        const char* bytes;
        const char* expected;
    };
    // Three ways to fail: no file at all, a file with nothing in it, and a file whose content is
    // of another kind. Null and an empty string differ here, because the latter still creates the
    // file.
    const Case cases[] = {
        {nullptr, "", "the picture logo.svg cannot be read"},
        {"logo.svg", "", "the picture logo.svg is empty or larger than"},
        {"logo.svg", "<html></html>", "the picture logo.svg holds no SVG picture"},
    };
    for (const Case& c : cases) {
        Testing::TemporaryFolder folder;
        std::ofstream(folder.Append("solution.txt"))
            << "theme T\n    style header picture logo.svg 1 2 30 30\n";
        if (c.file) std::ofstream(folder.Append(c.file)) << c.bytes;
        std::string printed;
        EXPECT_EQ(RunBuilder("\"" + folder.Append("solution.txt") + "\" \"" + folder.Append("out.ovp12") + "\"",
                             printed),
                  1);
        EXPECT_NE(printed.find("solution.txt:1: " + std::string(c.expected)), std::string::npos) << printed;
        // Looks for the output alone and does not count the entries, since the picture lies in the
        // folder in some cases and not in others.
        EXPECT_FALSE(fs::exists(folder.Append("out.ovp12")));
    }
}

TEST(SampleBuilder, ReplacesAnExistingFileOnlyWhenForced) {
    Testing::TemporaryFolder folder;
    const std::string output = folder.Append("out.ovp12");
    std::ofstream(output) << "keep";
    const std::string arguments = "\"" + std::string(OV_SAMPLE_DESCRIPTION) + "\" \"" + output + "\"";
    std::string printed;
    EXPECT_EQ(RunBuilder(arguments, printed), 1);
    EXPECT_NE(printed.find("already exists"), std::string::npos) << printed;
    EXPECT_EQ(ReadFile(output), "keep");

    // RunBuilder adds to the text, so without this the message of the refused run would still be
    // in what the second run prints on failure.
    printed.clear();
    EXPECT_EQ(RunBuilder("--force " + arguments, printed), 0) << printed;
    EXPECT_NE(ReadFile(output), "keep");
    // The forced run must leave the output and nothing else, so a file used on the way to the
    // result has to be gone by then.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.GetPath()), fs::directory_iterator()), 1);
}

TEST(SampleBuilder, AFailedBuildLeavesTheEarlierFileAsItWas) {
    Testing::TemporaryFolder folder;
    // Reads well, but the engine refuses a field name of more than 100 characters
    // once the new file is half made.
    std::ofstream(folder.Append("solution.txt"))
        << "table T\n    field " << std::string(101, 'x') << " text\n";
    const std::string output = folder.Append("out.ovp12");
    std::ofstream(output) << "keep";
    std::string printed;
    EXPECT_EQ(RunBuilder("--force \"" + folder.Append("solution.txt") + "\" \"" + output + "\"", printed), 1);
    EXPECT_NE(printed.find("cannot make the field"), std::string::npos) << printed;
    EXPECT_EQ(ReadFile(output), "keep");
    // The two entries are the description and the earlier output. A half-made file left beside
    // them would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.GetPath()), fs::directory_iterator()), 2);
}

// The sample written in an older version's stored form opens only converted,
// and the conversion gives back what the current form holds: its stamp, its
// scripts' member flags (kept before 1203 as one flag word), its layouts'
// own and part records (fixed records before 1205) and its records.
TEST(SampleBuilder, AnOlderFormOpensOnlyConvertedAndConvertsBackToTheSample) {
    // This and the two readers below go straight to the stored keys, without the catalogs on top
    // of them. They can therefore read an older file as it stands and show a difference in storage
    // that the catalogs might smooth over.
    const auto scriptFlags = [](const std::string& path) {
        std::vector<std::pair<uint64_t, uint64_t>> flags;
        Quarn::KTFile file;
        // The second argument lets a file in an older form be opened as it is; without it the same
        // file is refused as needing conversion, as the loop further down checks.
        EXPECT_FALSE(file.Open(Quarn::UniversalPath::FromPlatform(path), true).IsError()) << path;
        Quarn::KTPosition root = file.GetRootPosition();
        Quarn::KTPosition items;
        if (items.SetAnchor(root, Quarn::KTAbstractKey::Concat<4>(Quarn::KScriptDefs, Quarn::KItems)).IsError())
            return flags;
        Quarn::KTKey<255> key;
        while (items.GetNext(key) != 0) {
            Quarn::KTPosition item;
            if (item.SetAnchor(items, key).IsError()) continue;
            // The value 99 stays in place when a flag is not stored, so a missing flag is told
            // apart from one stored as 0. Both calls may fail for that reason, and their results
            // are dropped on purpose.
            uint64_t member = 99, own = 99;
            (void)item.GetSwapped(Quarn::KMemberFlags, member);
            (void)item.GetSwapped(Quarn::KPrivateMemberFlags, own);
            flags.emplace_back(member, own);
        }
        return flags;
    };
    const auto expected = scriptFlags(OV_TEST_SAMPLE_FILE);
    // Without this, a reader that found nothing in either file would make the comparisons after
    // conversion pass on two empty lists.
    ASSERT_FALSE(expected.empty());
    // Every layout's objects: key, type, bounds, parent, place among the
    // parent's objects (the drawing order), text and flags.
    const auto layoutObjects = [](const std::string& path) {
        std::vector<std::string> objects;
        Quarn::KTFile file;
        EXPECT_FALSE(file.Open(Quarn::UniversalPath::FromPlatform(path), true).IsError()) << path;
        Quarn::KTPosition root = file.GetRootPosition();
        Quarn::KTPosition layouts;
        if (layouts.SetAnchor(root, Quarn::KTAbstractKey::Concat<4>(Quarn::KLayoutDefs, Quarn::KItems)).IsError())
            return objects;
        Quarn::KTKey<255> key;
        while (layouts.GetNext(key) != 0) {
            Quarn::KTPosition member;
            if (member.SetAnchor(layouts, key).IsError()) continue;
            Quarn::LayoutObjectStore store;
            EXPECT_FALSE(store.Load(member).IsError());
            // A heading with the number of objects opens each layout, so objects that moved from
            // one layout to the next change the list.
            objects.push_back("layout of " + std::to_string(store.GetCount()));
            const size_t first = objects.size();
            for (const auto& object : store) {
                const Quarn::CoordRect b = object->GetBounds();
                const auto siblings = store.GetChildren(object->GetParentKey());
                // The position among the parent's children is written into the text because the
                // sorting below loses the order of the store. An object drawn at a different depth
                // thus still shows as a difference.
                const auto place = std::find(siblings.begin(), siblings.end(), object.get()) - siblings.begin();
                objects.push_back(std::to_string(object->GetKey().GetValue()) + " " + std::to_string(place) + " " +
                                  std::to_string(object->GetType()) + " " + std::to_string(b.x.Value()) + "," +
                                  std::to_string(b.y.Value()) + "," + std::to_string(b.width.Value()) + "," +
                                  std::to_string(b.height.Value()) + " in " +
                                  std::to_string(Quarn::KTSerialKey<9>(object->GetParentKey()).GetValue()) + " " +
                                  object->GetText().ToUTF8() + " " + std::to_string(object->GetFlags()));
            }
            // Sorts from `first` on, which is after the heading, so the objects of this layout are
            // put in order while the layouts stay in theirs.
            std::sort(objects.begin() + static_cast<std::ptrdiff_t>(first), objects.end());
        }
        return objects;
    };
    const auto expectedObjects = layoutObjects(OV_TEST_SAMPLE_FILE);
    ASSERT_GT(expectedObjects.size(), 20u);
    // Every layout's own record, member flags and part records as stored.
    const auto layoutRecords = [](const std::string& path) {
        std::vector<std::string> records;
        Quarn::KTFile file;
        EXPECT_FALSE(file.Open(Quarn::UniversalPath::FromPlatform(path), true).IsError()) << path;
        Quarn::KTPosition root = file.GetRootPosition();
        Quarn::KTPosition layouts;
        if (layouts.SetAnchor(root, Quarn::KTAbstractKey::Concat<4>(Quarn::KLayoutDefs, Quarn::KItems))
                .IsError())
            return records;
        Quarn::KTKey<255> key;
        while (layouts.GetNext(key) != 0) {
            Quarn::KTPosition member;
            if (member.SetAnchor(layouts, key).IsError()) continue;
            std::vector<uint8_t> type;
            (void)member.Get(Quarn::KType, type);
            uint64_t flags = 99, own = 99;
            (void)member.GetSwapped(Quarn::KMemberFlags, flags);
            (void)member.GetSwapped(Quarn::KPrivateMemberFlags, own);
            records.push_back(std::string(type.begin(), type.end()) + " " + std::to_string(flags) + " " +
                              std::to_string(own));
            Quarn::KTPosition parts;
            // A member without a list of parts still gives its own record and flags above, and is
            // then passed over.
            if (parts.SetAnchor(member, Quarn::KCustomList).IsError()) continue;
            int32_t count = 0;
            (void)parts.GetSwapped(Quarn::KSerNum, count);
            // The number of parts is stored in the list, and the entries are numbered from 1 to
            // that count. If it cannot be read, the count stays 0 and the loop does not run.
            for (int32_t n = 1; n <= count; ++n) {
                Quarn::KTKey<255> entry(Quarn::KTSerialKey<5>(static_cast<uint64_t>(n)));
                entry.Append(Quarn::KType);
                std::vector<uint8_t> part;
                (void)parts.Get(entry, part);
                records.push_back("part " + std::string(part.begin(), part.end()));
            }
        }
        return records;
    };
    const auto expectedRecords = layoutRecords(OV_TEST_SAMPLE_FILE);
    ASSERT_GT(expectedRecords.size(), 4u);
    // The versions are picked around the two changes in storage: 1207 has both, 1204 comes before
    // the change at 1205, and 1202 and 7 come before both. With 6 refused below, 7 is the oldest
    // form the builder writes.
    for (const int version : {1207, 1204, 1202, 7}) {
        SCOPED_TRACE(version);
        Testing::TemporaryFolder folder;
        const std::string older = folder.Append("older.ovp");
        std::string printed;
        ASSERT_EQ(RunBuilder("--format " + std::to_string(version) + " \"" + std::string(OV_SAMPLE_DESCRIPTION) +
                                 "\" \"" + older + "\"",
                             printed),
                  0)
            << printed;
        {
            // Held in a block of its own so that the file is closed before the converter opens it
            // by its path.
            Quarn::KTFile file;
            EXPECT_EQ(file.Open(Quarn::UniversalPath::FromPlatform(older)).GetError(), Quarn::DBError::kNeedsConversion);
            ASSERT_FALSE(file.Open(Quarn::UniversalPath::FromPlatform(older), true).IsError());
            EXPECT_EQ(file.GetFormatVersion(), version);
        }
        // Shows that the older file really differs in its storage. If the builder had written the
        // current form under an old number, the equality after conversion would say nothing about
        // the conversion.
        if (version < 1203) {
            EXPECT_NE(scriptFlags(older), expected) << "the flags are one word before 1203";
        }
        if (version < 1205) {
            EXPECT_NE(layoutRecords(older), expectedRecords)
                << "layouts and parts are old records before 1205";
        }
        const std::string converted = folder.Append("converted.ovp12");
        // The plain converter must refuse without leaving a file, since the full converter below
        // writes to the same path.
        if (version < 1205) {
            // The engine alone has no layout model to bring old layouts into.
            EXPECT_EQ(Quarn::DBFileConverter(Quarn::UniversalPath::FromPlatform(older),
                                             Quarn::UniversalPath::FromPlatform(converted), {})
                          .Run()
                          .GetError(),
                      Quarn::DBFileConverter::kNotConvertible);
            EXPECT_FALSE(fs::exists(converted));
        }
        ASSERT_FALSE(OVFileConverter(Quarn::UniversalPath::FromPlatform(older),
                                     Quarn::UniversalPath::FromPlatform(converted), {}, 0, {})
                         .Run()
                         .IsError());
        EXPECT_EQ(scriptFlags(converted), expected);
        EXPECT_EQ(layoutObjects(converted), expectedObjects);
        EXPECT_EQ(layoutRecords(converted), expectedRecords);
        // Equal records do not prove that the file can be used, so it is also opened through a
        // session, which includes the automatic login. It is closed again before the temporary
        // folder goes at the end of the round.
        Quarn::OVSession session;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        Quarn::DBError error;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(converted), nullptr,
                             Quarn::DBAuthenticationInfo::EmptyInfo(), 0);
        ASSERT_EQ(error.GetError(), 0);
        (void)session.CloseFileUser(error, opened.get());
    }
    std::string printed;
    // The first two lie just outside the accepted range and the third has a letter in place of a
    // digit. Status 2 is the answer to a faulty command line, as against 1 for a fault met in the
    // work itself.
    for (const char* refused : {"1208", "6", "12o4"})
        EXPECT_EQ(RunBuilder(std::string("--format ") + refused + " a b", printed), 2) << refused;
}

} // namespace

TEST(SampleBuilder, WritesPortalsButtonsAndShapes) {
    Testing::TemporaryFolder folder;
    // Objects are later taken by position, in the order of these lines: portal, its field, button,
    // line, group, rounded rectangle. The portal goes by the name of its occurrence when the field
    // names it as its group, and the script is named by two objects before it is defined at the
    // end, so such names must be resolved after reading.
    std::ofstream(folder.Append("solution.txt"))
        << "table T\n    field A text\ntable N\n    field A text\n    field B text\n"
           "occurrence T table=T\noccurrence N table=N\nrelationship T A N A create\n"
           "layout L occurrence=T view=form width=300\n    part body height=200\n"
           "    portal N at=10,10 size=200,80 rows=4 scroll\n    field B at=10,10 size=180,20 group=N\n"
           "    button Go at=220,10 size=70,20 script=S icon=list iconat=left glyph=20\n"
           "    shape line at=10,100 size=100,1 rising\n"
           "    group G at=120,100 size=100,50 script=S\n    shape roundrect at=120,100 size=100,50 group=G\n"
           "script S\n    step \"Show All Records\"\n";
    const std::string output = folder.Append("out.ovp12");
    std::string printed;
    ASSERT_EQ(RunBuilder("\"" + folder.Append("solution.txt") + "\" \"" + output + "\"", printed), 0) << printed;
    Quarn::OVSession session;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    Quarn::DBError error;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(output), nullptr,
                         Quarn::DBAuthenticationInfo::EmptyInfo(), 0);
    ASSERT_EQ(error.GetError(), 0);
    auto* file = dynamic_cast<Quarn::OVFileUser*>(opened.get());
    ASSERT_NE(file, nullptr);
    KTSerialKey<9> t, n, script;
    ASSERT_TRUE(file->GetTableAliasCatalog().GetKeyByName(u"T", t));
    ASSERT_TRUE(file->GetTableAliasCatalog().GetKeyByName(u"N", n));
    ASSERT_TRUE(file->GetScriptCatalog().GetKeyByName(u"S", script));
    // The word "create" stands at the end of the relationship, after N, and so applies to making
    // records in N from T.
    EXPECT_TRUE(file->GetTableAliasCatalog().CreatesRelated(t, n));
    Quarn::OVLayoutCatalog& catalog = file->GetLayoutCatalog();
    Quarn::OVLayout layout(catalog, catalog.GetOrder(Quarn::KList)[0]);
    ASSERT_EQ(layout.Open().GetError(), 0);
    const auto* portal = dynamic_cast<const Quarn::PortalLayoutObject*>(layout.GetObjectStore().GetAt(0));
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(KTSerialKey<9>(portal->GetTableAliasKey()), n);
    EXPECT_EQ(portal->GetRowCount(), 4);
    EXPECT_TRUE(portal->Scrolls());
    const Quarn::LayoutObject* field = layout.GetObjectStore().GetAt(1);
    // The field names its portal as its group, and that becomes the parent key. Its occurrence
    // must also be the portal's own and not that of the layout.
    EXPECT_EQ(field->GetParentKey(), portal->GetKey());
    EXPECT_EQ(KTSerialKey<9>(field->GetFieldSpec().GetTableAliasKey()), n);
    const auto* button = dynamic_cast<const Quarn::ScriptStepButtonLayoutObject*>(layout.GetObjectStore().GetAt(2));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetText(), u"Go");
    EXPECT_EQ(button->GetIconPosition(), Quarn::ButtonLayoutObject::kIconLeft);
    EXPECT_EQ(button->GetScriptStep().GetStepID(), Quarn::ScriptStepID::kPerformScript);
    EXPECT_EQ(button->GetScriptStep().GetScriptKey(), script);
    const Quarn::LayoutObject* line = layout.GetObjectStore().GetAt(3);
    EXPECT_EQ(line->GetType(), Quarn::LayoutObject::kLineObject);
    // The line's box is just 1 high and says nothing about its direction, so "rising" has to be
    // kept as a flag.
    EXPECT_TRUE(Quarn::ShapeLayoutObject::IsLineSlopePositive(line->GetFlags()));
    // A group with a script is a button group performing it; its members are its own.
    const Quarn::LayoutObject* group = layout.GetObjectStore().GetAt(4);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsButton());
    // The step is asked of the group as a whole, without a cast to a button type, since it is a
    // group that acts as a button. The rectangle in it keeps the group as its parent.
    const Quarn::ScriptStep* action = Quarn::GetButtonScriptStep(*group);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetScriptKey(), script);
    EXPECT_EQ(layout.GetObjectStore().GetAt(5)->GetParentKey(), group->GetKey());
    // Closed by hand while the temporary folder still exists; `layout` and the pointers taken from
    // it must not be used after this.
    session.CloseFileUser(error, opened.get());
}
