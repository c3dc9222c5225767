// The file pop-up's model over a file's data sources: the current file in
// front of a separator and the sources, and what each choice selects.
#include "basekit/UniversalPath.h"
#include "dbcore/DBFileRefCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/lists/DataSourceUIModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quarn;

namespace {

class DataSourceModel : public ::testing::Test {
protected:
    // The catalog needs a file that exists, so it is made here and not with the fixture. Orders
    // and Stock point to files; Ledger is turned into an ODBC source, which SetDisableForeign then
    // greys.
    void SetUp() override {
        ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("sources.ovk"))).IsError());
        refs = std::make_unique<DBFileRefCatalog>(file);
        ASSERT_FALSE(refs->CreateFileRef(u"Orders", {u"file:Orders"}, orders).IsError());
        ASSERT_FALSE(refs->CreateFileRef(u"Ledger", {}, ledger).IsError());
        ASSERT_FALSE(DBFileRef(*refs, ledger).SetKind(DBFileRef::kODBC).IsError());
        ASSERT_FALSE(refs->CreateFileRef(u"Stock", {u"file:Stock"}, stock).IsError());
        model.AttachCatalog(*refs, true);
        model.SetDisableForeign(true);
        model.SetShowCurrentFile(true);
    }
    // Writes each row as one string, "-" for a separator and " (grey)" after a disabled row, so
    // that order, text and state are compared in one go.
    std::vector<std::u16string> Rows() const {
        std::vector<std::u16string> rows;
        for (int32_t index = 0; index < model.GetItemCount(); ++index) {
            const CatalogUIItem* item = model.GetItem(index);
            rows.push_back(item->IsSeparator() ? u"-" : item->GetText() + (item->IsEnabled() ? u"" : u" (grey)"));
        }
        return rows;
    }

    // Members are destroyed in reverse order: the model goes before the catalog it is attached to,
    // the catalog before its file, and the folder last.
    Testing::TemporaryFolder folder;
    KTFile file;
    std::unique_ptr<DBFileRefCatalog> refs;
    KTSerialKey<9> orders, ledger, stock;
    DataSourceUIModel model{u"Current File (\"Contacts\")"};
};

TEST_F(DataSourceModel, TheCurrentFileAndASeparatorLeadAndAnODBCSourceIsGreyed) {
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Current File (\"Contacts\")", u"-", u"Orders",
                                                   u"Ledger (grey)", u"Stock"}));
    // The prefix is the current file and the separator, so the first source stands at index 2.
    // Without the current file the separator goes too and the sources start at 0.
    EXPECT_EQ(model.GetPrefixCount(), 2);
    model.SetShowCurrentFile(false);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Orders", u"Ledger (grey)", u"Stock"}));
    EXPECT_EQ(model.GetPrefixCount(), 0);
}

TEST_F(DataSourceModel, EachChoiceSelectsAsTheUserMeantIt) {
    model.SetSelectedKey(KUnknown);
    EXPECT_EQ(model.GetSelectedIndex(), 0);
    EXPECT_TRUE(model.IsCurrentFileSelected());
    // The index chosen, and the index and key it leaves.
    struct Case {
        const char* what;
        int32_t chosen;
        int32_t index;
        KTSerialKey<9> key;
    };
    model.SetSelectedKey(orders);
    EXPECT_EQ(model.GetSelectedIndex(), 2);
    // The separator and no item at all both count as the current file, index 0. The chosen key
    // stays that of Orders in these cases, so it names the last source chosen and does not tell
    // whether the current file is selected.
    for (const Case& c : {Case{"the separator", 1, 0, orders}, Case{"the current file", 0, 0, orders},
                          Case{"no item", -1, 0, orders}, Case{"a source", 4, 4, stock}}) {
        SCOPED_TRACE(c.what);
        // Each pass starts from Orders again, or the result of one case would depend on the case
        // before it.
        model.SetSelectedKey(orders);
        // ChooseItem takes the index by reference and corrects it: 1, the separator, comes back as
        // 0. It returns false while the list of items is unchanged.
        int32_t index = c.chosen;
        EXPECT_FALSE(model.ChooseItem(index));
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(model.GetSelectedIndex(), c.index);
        EXPECT_EQ(model.GetChosenKey(), c.key);
    }
    // A source taken away under the list: the choice falls back to the
    // current file and says that the items changed; a key no longer there selects nothing.
    ASSERT_FALSE(refs->DeleteMember(stock).IsError());
    int32_t index = 4;
    EXPECT_TRUE(model.ChooseItem(index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(model.IsCurrentFileSelected());
    EXPECT_EQ(model.GetItemCount(), 4);
    model.SetSelectedKey(stock);
    EXPECT_EQ(model.GetSelectedIndex(), -1);
}

} // namespace
