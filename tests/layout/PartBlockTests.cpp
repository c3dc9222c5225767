// The styled backgrounds of layout parts: which style and state a part's block
// shows in form, list and table view, and the picture key under which blocks
// that look alike share one picture.
#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/LayoutPartBlockView.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <string>

using Quarn::CoordRect;
using Quarn::LayoutPart;
using Quarn::OVStyle;

namespace {

// Builds single part rows by hand over the fixture's window and reads the style state and picture
// key of their blocks. ShowList must come first, since Row takes the part, its height and the
// record from the layout and row set then current. Tests that need a current row start with the
// cursor on row 1.
class PartBlockTest : public DocWindowFixture {
protected:
    void TearDown() override {
        // The rows were built on the window, so they are released and the auto-released views
        // flushed before the base fixture is torn down.
        for (PartsView* row : rows)
            row->Release();
        Viewkit::ForceFlushAutoReleasedViews();
        DocWindowFixture::TearDown();
    }
    // An ASSERT that fails in here leaves only this helper, not the test that called it.
    void ShowList(int32_t viewStyle = Quarn::DataEntryView::kListView) {
        Quarn::KTSerialKey<9> list;
        ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
        ASSERT_FALSE(window->GotoLayout(list).IsError());
        ASSERT_FALSE(window->SetViewStyle(viewStyle).IsError());
        window->UpdateViewsIfNeeded();
        window->GetRefreshCoordinator().Flush(true);
    }
    int32_t PartIndex(int32_t type) const { return window->GetLayout()->GetPartList().FindPart(type); }
    /// A row of the part for the record at the offset, as the row stack makes one.
    PartsView* Row(uint64_t offset, int32_t partType = LayoutPart::kBodyPart, double width = 720) {
        auto* row = new PartsView(*window, window->GetRenderProxyManager(), new RowContext);
        rows.push_back(row);
        row->SetOwningLayoutView(window->GetLayoutViewController()->GetLayoutView());
        const int32_t index = PartIndex(partType);
        const LayoutPart* part = window->GetLayout()->GetPartList().GetPart(index);
        row->AddShownPart(index);
        row->SetFrame({0, 0, width, part->GetHeight()});
        // Puts the part's top at the row's own 0: a part from 50 to 80 in the layout fills a row
        // 30 high.
        row->SetBoundsOrigin({0, part->GetTop()});
        row->SetRowForced();
        row->SetRowRecord({window->GetRowSet()->GetRowKey(offset), offset});
        row->BuildPartBlockViews();
        return row;
    }
    // Looks at the first shown part only; nullptr when that part has no block, as for a hidden
    // one.
    static LayoutPartBlockView* Block(const PartsView& row) {
        return dynamic_cast<LayoutPartBlockView*>(row.GetPartBlockView(row.GetShownParts().front()));
    }
    static std::string Key(const PartsView& row) {
        const LayoutPartBlockView* block = Block(row);
        return block ? block->GetImageCacheKey().ToUTF8() : std::string("no block");
    }
    // From the last underscore on, so a key ending in _Alt gives "_Alt". A plain row is expected
    // to give an empty text, which holds only while nothing else in its key has an underscore.
    static std::string Suffix(const std::string& key) {
        const size_t at = key.rfind('_');
        return at == std::string::npos ? "" : key.substr(at);
    }

    // Holds each row made by Row until TearDown releases it.
    std::vector<PartsView*> rows;
};

// Even offsets alternate, but being current wins: row 2 goes from _Alt to _Active once selected.
// Alternation shows in the key alone, the state staying kNormal, while the current row also turns
// kChecked.
TEST_F(PartBlockTest, ListRowsAlternateAndTheCurrentRowIsCheckedWhileTableViewOnlyAlternates) {
    ShowList();
    ASSERT_GE(window->GetRowSet()->GetRowCount(), 6u);
    ASSERT_EQ(window->GetCursor()->GetRowOffset(), 1u);
    const int32_t body = PartIndex(LayoutPart::kBodyPart);
    struct Case {
        uint64_t offset;
        const char* suffix;
        OVStyle::State state;
    };
    const Case kCases[] = {
        {1, "_Active", OVStyle::kChecked}, {2, "_Alt", OVStyle::kNormal}, {3, "", OVStyle::kNormal},
        {4, "_Alt", OVStyle::kNormal},     {5, "", OVStyle::kNormal},     {6, "_Alt", OVStyle::kNormal},
    };
    for (const Case& c : kCases) {
        const PartsView* row = Row(c.offset);
        EXPECT_EQ(Suffix(Key(*row)), c.suffix) << "row " << c.offset;
        EXPECT_EQ(row->GetPartStyleState(body), c.state) << "row " << c.offset;
    }
    // Rows that look alike share one picture; the others do not.
    EXPECT_EQ(Key(*Row(2)), Key(*Row(4)));
    EXPECT_EQ(Key(*Row(4)), Key(*Row(6)));
    EXPECT_EQ(Key(*Row(3)), Key(*Row(5)));
    EXPECT_NE(Key(*Row(3)), Key(*Row(2)));

    // The current row moves: the block follows, and the old row alternates again.
    PartsView* first = Row(1);
    // Both rows are made before the selection moves and are not rebuilt, so their keys must follow
    // the cursor by themselves.
    PartsView* second = Row(2);
    ASSERT_FALSE(window->SelectRow(2).IsError());
    EXPECT_EQ(Suffix(Key(*first)), "");
    EXPECT_EQ(Suffix(Key(*second)), "_Active");
    EXPECT_EQ(second->GetPartStyleState(body), OVStyle::kChecked);

    ShowList(Quarn::DataEntryView::kTableView);
    ASSERT_TRUE(window->IsTableView());
    EXPECT_EQ(Suffix(Key(*Row(2))), "_Alt") << "table view shows no current row";
    EXPECT_EQ(Row(2)->GetPartStyleState(body), OVStyle::kNormal);
    EXPECT_EQ(Suffix(Key(*Row(3))), "");
}

TEST_F(PartBlockTest, TheKeyCarriesTheBlocksSizeSoABandDrawsNoOtherBlocksPicture) {
    ShowList();
    // Rows 3 and 5 are both plain, so the width is what must tell their keys apart.
    const PartsView* narrow = Row(3, LayoutPart::kBodyPart, 600);
    const PartsView* wide = Row(5, LayoutPart::kBodyPart, 700);
    EXPECT_NE(Key(*narrow), Key(*wide));
    EXPECT_NE(Key(*narrow).find("600x30"), std::string::npos) << Key(*narrow);
    EXPECT_EQ(
        Block(*wide)->GetFrame(),
        (CoordRect{0, window->GetLayout()->GetPartList().GetPart(PartIndex(LayoutPart::kBodyPart))->GetTop(),
                   700, 30}));
    // The list's objects keep to its 720 units: a wider row leaves the rest to the backdrop.
    EXPECT_EQ(double(Block(*Row(7, LayoutPart::kBodyPart, 900))->GetFrame().width), 720);
}

// Row still adds the footer as a shown part; the option alone must keep it from getting a block
// and from being found. The option is set before the row is built and cleared at the end, as the
// part belongs to the window's layout.
TEST_F(PartBlockTest, AHiddenPartGetsNoBlockAndIsNotFound) {
    ShowList();
    LayoutPart* footer = window->GetLayout()->GetPartList().GetPart(PartIndex(LayoutPart::kFooterPart));
    footer->SetOptions(LayoutPart::kHiddenPartOption);
    const PartsView* row = Row(1, LayoutPart::kFooterPart);
    EXPECT_EQ(Block(*row), nullptr);
    EXPECT_EQ(row->FindShownPart(PartIndex(LayoutPart::kFooterPart)), nullptr);
    EXPECT_EQ(row->FindShownPart(-1), nullptr);
    footer->SetOptions(0);
}

TEST_F(PartBlockTest, AClickOnATableRowWithoutARecordIsIgnored) {
    ShowList(Quarn::DataEntryView::kTableView);
    PartsView* empty = Row(1);
    empty->SetRowForced();
    // An empty key with offset 0 stands for no record, as offsets count from 1. It replaces the
    // record that Row gave.
    empty->SetRowRecord({Quarn::KTSerialKey<9>(), 0});
    ViewEvent click{ViewEvent::Kind::MouseDown};
    EXPECT_FALSE(empty->OnMouseDown(click));
    EXPECT_EQ(window->GetCursor()->GetRowOffset(), 1u);
}

} // namespace
