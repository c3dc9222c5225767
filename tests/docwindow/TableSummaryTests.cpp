// Summary parts of a table: their summary fields show values of the found set.
#include "DocWindowFixture.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "layout/objects/FieldTextView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/MultiRowViewManager.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "viewkit/ScrollView.h"
#include "win/WinUser.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Quarn::DBField;
using Quarn::DBFieldSpec;
using Quarn::LayoutPart;
using Def = DBField::SummaryDef;

/// The sample's "Contact Table" with a trailing grand summary under its
/// columns: the count of last names under Last Name, the list of cities
/// under City.
class TableSummaryTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        ShowContactTable();
        // A fatal assertion returns only from the function it stands in, so SetUp has to ask
        // whether ShowContactTable failed before it uses the layout.
        if (HasFatalFailure()) return;
        Quarn::OVLayout& layout = *window->GetLayout();
        const Quarn::KTSerialKey<9> occurrence = layout.GetTableAliasKey();
        lastName = FieldNamed(u"Last Name");
        city = FieldNamed(u"City");
        Quarn::DBFieldCatalog& fields = *lastName.GetFieldCatalog(window->GetFileUser());
        // Until they are rebuilt below, count and cities name their fields without a table
        // occurrence, since MakeSummary knows only the catalog.
        count = MakeSummary(fields, u"Contact Count", Def::kCount, lastName);
        cities = MakeSummary(fields, u"Cities", Def::kList, city);
        // The part has to exist before summary fields can be placed in it. Each field is then
        // given the column it belongs under.
        ASSERT_GE(Quarn::TableLayoutBuilder::AddPart(layout, LayoutPart::kTrailingGrandSummaryPart), 0);
        ASSERT_NE(Quarn::TableLayoutBuilder::AddSummaryField(layout, LayoutPart::kTrailingGrandSummaryPart,
                                                             DBFieldSpec(occurrence, count.GetFieldKey()), lastName),
                  nullptr);
        ASSERT_NE(Quarn::TableLayoutBuilder::AddSummaryField(layout, LayoutPart::kTrailingGrandSummaryPart,
                                                             DBFieldSpec(occurrence, cities.GetFieldKey()), city),
                  nullptr);
        // From here on the specs carry the layout's occurrence, like those of the fields placed in
        // the summary part.
        count = DBFieldSpec(occurrence, count.GetFieldKey());
        cities = DBFieldSpec(occurrence, cities.GetFieldKey());
        Refresh();
    }

    DBFieldSpec FieldNamed(const char16_t* name) {
        // The search goes through the field objects on the layout, not the catalog, so a field
        // without an object there is not found. That fails the test and gives an empty spec.
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == Quarn::unistring(name))
                return object->GetFieldSpec();
        ADD_FAILURE() << "no field object";
        return {};
    }

    static DBFieldSpec MakeSummary(Quarn::DBFieldCatalog& fields, const char16_t* name, int32_t type,
                                   const DBFieldSpec& of) {
        Quarn::KTSerialKey<9> key;
        // A list of values is text; the other summary type used here, the count, is a number.
        const int32_t dataType = type == Def::kList ? DBField::kDataText : DBField::kDataNumber;
        // CreateField fills in the key, and the definition can be set only on the field that this
        // key names.
        EXPECT_FALSE(fields.CreateField(name, dataType, key, DBField::kFieldTypeSummary).IsError());
        Def def;
        def.SetSummaryType(type);
        def.SetField(DBFieldSpec(Quarn::KTSerialKey<9>(), of.GetFieldKey()));
        EXPECT_FALSE(DBField(fields, key).SetSummaryDef(def).IsError());
        return DBFieldSpec(Quarn::KTSerialKey<9>(), key);
    }

    void Refresh() {
        // The first round brings the views up to date with the layout and the found set, so that
        // the scroll below works on the table as it now is.
        window->GetRefreshCoordinator().RequestFullRefresh();
        window->RelayoutWindow();
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(true);
        // The summary row follows the last record.
        window->GetScrollerViewController()->GetScrollView()->ScrollTo({0, 1e6});
        // The second round handles the new scroll position, so the rows at the end are loaded when
        // SummaryRow looks for them.
        window->RelayoutWindow();
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(true);
    }

    /// The texts of the summary row's fields, left to right; empty without the row.
    std::vector<std::string> SummaryRow() const {
        const Quarn::OVLayout& layout = *window->GetLayout();
        const int32_t part = layout.GetPartList().FindPart(LayoutPart::kTrailingGrandSummaryPart);
        std::vector<std::pair<double, std::string>> texts;
        MultiRowViewBuilder* rows = window->GetLayoutViewController()->GetMultiRowViewBuilder();
        // Only loaded rows are searched, so the summary row must have been scrolled into view,
        // which Refresh takes care of.
        for (IView* row : rows->GetRowStack()->GetLoadedViews()) {
            const auto* parts = dynamic_cast<PartsView*>(row);
            if (!parts || !parts->IsPartShown(part)) continue;
            for (IView* child : row->GetChildren())
                if (auto* field = dynamic_cast<FieldTextView*>(child)) {
                    Quarn::unistring text;
                    bool placeholder = false;
                    field->GetDisplayText(text, placeholder);
                    // The horizontal position goes first in the pair, so sorting the pairs puts
                    // the texts in column order whatever the order of the child views.
                    texts.emplace_back(child->GetFrame().x.Value(), text.ToUTF8());
                }
        }
        std::sort(texts.begin(), texts.end());
        std::vector<std::string> shown;
        for (const auto& [x, text] : texts) shown.push_back(text);
        return shown;
    }

    DBFieldSpec lastName, city, count, cities;
};

} // namespace

TEST_F(TableSummaryTest, TheSummaryRowShowsTheFoundSetsCountAndListUnderTheirColumns) {
    const uint64_t records = window->GetRowSet()->GetRowCount();
    ASSERT_GT(records, 3u);
    std::vector<std::string> row = SummaryRow();
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0], std::to_string(records)) << "the count under Last Name";
    // Values are separated by line breaks, so there is one break fewer than there are records:
    // five records give four.
    EXPECT_EQ(std::count(row[1].begin(), row[1].end(), '\n'), long(records) - 1) << "a city a line";

    // Omitting a record takes it out of the summaries.
    ASSERT_FALSE(window->OmitRecords(true, false).IsError());
    // The row's texts are read from the views, so the change shows only after another refresh.
    Refresh();
    row = SummaryRow();
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0], std::to_string(records - 1));
}

// A table grouped by City: a record whose city is changed keeps its place in
// the set, and the group rows around it follow its new value.
TEST_F(TableSummaryTest, GroupRowsFollowAnEditOfTheBreakField) {
    Quarn::OVLayout& layout = *window->GetLayout();
    // The city is the break field: a group row belongs before each record whose city differs from
    // that of the record ahead of it.
    const int32_t group = Quarn::TableLayoutBuilder::AddPart(layout, LayoutPart::kLeadingSubSummaryPart, city);
    ASSERT_GE(group, 0);
    // Records stay where they are when edited: the groups have to follow.
    Quarn::DBSortSpec order;
    order.AddEntry({city, true});
    order.SetFlags(Quarn::DBSortSpec::kKeepOnChange);
    ASSERT_FALSE(window->SortRecords(false, &order).IsError());
    // Unlike Refresh, this asks for no full refresh and scrolls to the top. The group rows have to
    // follow from the change that was notified, and the first records have to be loaded to be
    // checked.
    const auto show = [&] {
        window->GetScrollerViewController()->GetScrollView()->ScrollTo({0, 0});
        window->RelayoutWindow();
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(true);
    };
    // The offsets of the records that a group row stands before, of those shown.
    const auto groupStarts = [&] {
        std::vector<uint64_t> starts;
        MultiRowViewBuilder* rows = window->GetLayoutViewController()->GetMultiRowViewBuilder();
        for (const StackedRowEntry& row : rows->GetRowStack()->GetLoadedRows()) {
            const auto& key = static_cast<const MultiRowViewPartViewTypeKey&>(*row.typeKey);
            // Rows of other parts, such as the records themselves, are passed over. Offsets count
            // from 1, so a group row before the first record reports 1.
            if (key.GetPartIndex() == group)
                starts.push_back(static_cast<const MultiRowViewPartViewInstanceInfo&>(*row.instanceInfo).GetOffset());
        }
        return starts;
    };
    show();
    const Quarn::DBRowSet& rows = *window->GetRowSet();
    const auto cityOf = [&](uint64_t offset) {
        Quarn::DBRecord record(window->GetFileUser(), rows.GetTableKey(), rows.GetRowKey(offset));
        Quarn::DBData value;
        (void)record.GetFieldData(city.GetFieldKey(), value);
        return value;
    };
    // The second record joins the first's group, whatever it was in before.
    const Quarn::KTSerialKey<9> secondKey = rows.GetRowKey(2);
    const auto setCity = [&](const Quarn::DBData& value) {
        Quarn::DBRecord second(window->GetFileUser(), rows.GetTableKey(), secondKey);
        ASSERT_FALSE(second.SetFieldData(city.GetFieldKey(), value).IsError());
        ASSERT_FALSE(second.Commit().IsError());
        // The record is written directly and not through the window, so the change is announced by
        // hand. This comes after the commit, when the new value is already stored.
        window->GetFileUser().NotifyFieldChange(rows.GetTableKey(), secondKey, city);
    };
    // With equal cities in records 1 and 2 there is no break between them, so a group starts at 1
    // and none at 2.
    setCity(cityOf(1));
    show();
    std::vector<uint64_t> starts = groupStarts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts[0], 1u);
    EXPECT_TRUE(std::ranges::find(starts, 2u) == starts.end()) << "no group row inside the group";
    EXPECT_EQ(window->GetRowSet()->GetRowKey(2), secondKey) << "the record keeps its place";

    // Given a city of its own it stands between two group rows.
    Quarn::DBData own;
    // The text is unlike the cities around it, which makes the record a group of its own. A row is
    // then due before offset 2, where its city begins, and before offset 3, where another city
    // follows, even if records 1 and 3 share theirs.
    ASSERT_FALSE(own.SetAsText(u"~ A city of its own").IsError());
    setCity(own);
    show();
    starts = groupStarts();
    EXPECT_TRUE(std::ranges::find(starts, 2u) != starts.end());
    EXPECT_TRUE(std::ranges::find(starts, 3u) != starts.end());
}
