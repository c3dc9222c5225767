#include "find/ClientUserData.h"

#include "ovengine/ActiveObjectBase.h"
#include "platform/ovengine/EntrySession.h"
#include "platform/ovengine/SolutionFixture.h"

#include <gtest/gtest.h>

using namespace OVTest;

namespace {

/// The contacts file with a Calls table related to Contacts, a Stock table
/// related to nothing, and a Calls occurrence that is related only through
/// Calls. Three layouts on Contacts: one showing fields of Contacts, Calls,
/// the second Calls occurrence and Stock; one showing only Stock; one showing
/// only Calls.
class FindLayoutTablesTest : public SolutionTest<EntrySession<ActiveObjectBase>> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
        KTSerialKey<9> callsTable, stockTable, callerEmail, item;
        ASSERT_FALSE(fileUser->GetTableCatalog().CreateTable(u"Calls", callsTable).IsError());
        ASSERT_FALSE(fileUser->GetTableCatalog().CreateTable(u"Stock", stockTable).IsError());
        ASSERT_FALSE(aliases.CreateTableAlias(u"Calls", callsTable, calls).IsError());
        ASSERT_FALSE(aliases.CreateTableAlias(u"Later Calls", callsTable, laterCalls).IsError());
        ASSERT_FALSE(aliases.CreateTableAlias(u"Stock", stockTable, stock).IsError());
        ASSERT_FALSE(fileUser->GetFieldCatalog(callsTable)
                         ->CreateField(u"Caller", DBField::kDataText, callerEmail)
                         .IsError());
        ASSERT_FALSE(fileUser->GetFieldCatalog(stockTable)->CreateField(u"Item", DBField::kDataText, item).IsError());
        ASSERT_FALSE(aliases.CreateRelationship(keys.occurrence, keys.firstName, calls, callerEmail).IsError());
        ASSERT_FALSE(aliases.CreateRelationship(calls, callerEmail, laterCalls, callerEmail).IsError());

        const std::vector<DBFieldSpec> everything = {
            DBFieldSpec(keys.occurrence, keys.firstName), DBFieldSpec(calls, callerEmail),
            DBFieldSpec(laterCalls, callerEmail), DBFieldSpec(stock, item)};
        mixed = MakeLayout(u"Mixed", everything);
        stockOnly = MakeLayout(u"Stock Only", {DBFieldSpec(stock, item)});
        callsOnly = MakeLayout(u"Calls Only", {DBFieldSpec(calls, callerEmail)});
    }

    KTSerialKey<9> MakeLayout(const unistring& name, const std::vector<DBFieldSpec>& fields) {
        OVLayout layout(fileUser->GetLayoutCatalog());
        EXPECT_FALSE(layout.Create(name).IsError());
        layout.SetTableAliasKey(keys.occurrence);
        EXPECT_FALSE(layout.GetPartList().AddPart(LayoutPart::kBodyPart, 200).IsError());
        Coord top = 10;
        for (const DBFieldSpec& field : fields) {
            layout.AddFieldObject(field, {10, top, 200, 20});
            top += 30;
        }
        layout.AddTextObject(u"Label", {10, top, 100, 20});
        EXPECT_FALSE(layout.Commit().IsError());
        return layout.GetKey();
    }

    FindTableSet LayoutTables(const KTAbstractKey& layoutKey) {
        OVLayout layout(fileUser->GetLayoutCatalog(), layoutKey);
        EXPECT_FALSE(layout.Open().IsError());
        FindTableSet tables;
        CollectLayoutTables(&layout, tables);
        return tables;
    }

    KTSerialKey<9> calls, laterCalls, stock;
    KTSerialKey<9> mixed, stockOnly, callsOnly;
};

TEST_F(FindLayoutTablesTest, ALayoutsTablesAreItsOwnAndThoseRelatedToIt) {
    // Related through a chain counts; a table related to nothing does not.
    EXPECT_EQ(LayoutTables(mixed), (FindTableSet{keys.occurrence, calls, laterCalls}));
    EXPECT_EQ(LayoutTables(stockOnly), FindTableSet{});
    EXPECT_EQ(LayoutTables(callsOnly), FindTableSet{calls});

    // A layout that is not there has none, and the set is emptied all the same.
    FindTableSet tables{stock};
    CollectLayoutTables(nullptr, tables);
    EXPECT_TRUE(tables.empty());
    OVLayout gone(fileUser->GetLayoutCatalog(), stockOnly);
    ASSERT_FALSE(gone.Open().IsError());
    ASSERT_FALSE(fileUser->GetLayoutCatalog().DeleteMember(stockOnly).IsError());
    tables = {stock};
    CollectLayoutTables(&gone, tables);
    EXPECT_TRUE(tables.empty());
}

TEST_F(FindLayoutTablesTest, AFindAppliesToALayoutWhoseTablesMeetItsOwn) {
    OVWindowModel* window = session.OpenWindow(*fileUser, false, true);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* what;
        KTSerialKey<9> layout;
        FindTableSet find;
        bool applies;
    };
    const Case cases[] = {
        {"own table", mixed, {keys.occurrence}, true},
        {"related table", mixed, {calls}, true},
        {"one of two", mixed, {stock, laterCalls}, true},
        {"unrelated table", mixed, {stock}, false},
        {"no tables", mixed, {}, false},
        // Stock is shown but not related, so the layout's set is empty.
        {"layout without related fields", stockOnly, {stock}, false},
        // The layout's Calls relates to Contacts of the find.
        {"related the other way", callsOnly, {keys.occurrence}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(window->GotoLayout(c.layout).IsError());
        EXPECT_EQ(FindAppliesToLayout(window, &c.find), c.applies);
        // The layout's set given by the caller answers the same.
        const FindTableSet layoutTables = LayoutTables(c.layout);
        EXPECT_EQ(FindAppliesToLayout(window, &c.find, &layoutTables), c.applies);
    }
    const FindTableSet own{keys.occurrence};
    EXPECT_FALSE(FindAppliesToLayout(nullptr, &own));
    EXPECT_FALSE(FindAppliesToLayout(window, nullptr));
    const FindTableSet noLayoutTables;
    EXPECT_FALSE(FindAppliesToLayout(window, &own, &noLayoutTables));
}

} // namespace
