#include "DocWindowFixture.h"

#include "app/WindowList.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSchema.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "print/DSDocPreviewController.h"

namespace {

using Quarn::LayoutObject;
using Manager = LayoutObjectRenderProxyManager;

class SharedWindowBaseTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        ASSERT_NE(window->GetLayout(), nullptr);
        ASSERT_NE(window->GetRowSet(), nullptr);
    }
    Quarn::OVLayout& Layout() const { return *window->GetLayout(); }
    // The field of the layout's first field object.
    Quarn::DBFieldSpec FirstField() const {
        for (const auto& object : Layout().GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject) return object->GetFieldSpec();
        return {};
    }
    void SortBy(const Quarn::DBSortSpec::Entry& entry) const {
        Quarn::DBSortSpec order;
        order.AddEntry(entry);
        Quarn::DBRowSet* rows = window->GetRowSet();
        rows->SetRows(rows->GetRows(), order);
    }
};

} // namespace

TEST_F(SharedWindowBaseTest, SortIndicatorsFollowTheFoundSetsOrder) {
    const Quarn::DBFieldSpec field = FirstField();
    const Quarn::KTSerialKey<9> valueList(uint64_t{3});
    struct Case {
        bool sorted;
        bool ascending;
        Quarn::KTSerialKey<9> valueList;
        uint32_t options;
        const char16_t* name;
    };
    const Case cases[] = {
        {false, true, {}, 0, u""},
        {true, true, {}, 0, u"SortAscendingTableView"},
        {true, false, {}, 0, u"SortDescendingTableView"},
        {true, true, valueList, 0, u"SortCustomTableView"},
        {true, false, valueList, 0, u"SortDescendingCustomTableView"},
        {true, true, Quarn::DBSortSpec::kReorderKey, 0, u""},
        {true, true, {}, 1, u""},
    };
    for (const Case& c : cases) {
        if (c.sorted)
            SortBy({field, c.ascending, c.valueList, c.options});
        else
            window->GetRowSet()->SetRows(window->GetRowSet()->GetRows());
        EXPECT_EQ(window->GetSortIndicatorName(field), Quarn::unistring(c.name))
            << c.sorted << c.ascending << c.valueList.GetValue() << c.options;
    }
}

TEST_F(SharedWindowBaseTest, LineBreakOptionComesFromTwoTextPreferenceBits) {
    const std::pair<uint32_t, int32_t> cases[] = {{0x0, 3}, {0x1, 1}, {0x2, 2}, {0x3, 0}, {0x7, 0}};
    for (auto [bits, option] : cases) {
        window->GetFileUser().SetTextPreferences(bits);
        EXPECT_EQ(window->GetLineBreakOption(), option) << bits;
    }
}

TEST_F(SharedWindowBaseTest, ContentWidthIsKeptOutsideLayoutModeAndMeasuredInIt) {
    const Quarn::Coord width = Layout().GetLayoutWidth();
    EXPECT_EQ(window->GetLayoutContentWidth(), width);
    Layout().SetBaseWidth(width + 50);
    EXPECT_EQ(window->GetLayoutContentWidth(), width) << "kept in browse mode";

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    EXPECT_EQ(window->GetLayoutContentWidth(), width + 50);
    Layout().SetBaseWidth(width + 80);
    EXPECT_EQ(window->GetLayoutContentWidth(), width + 80) << "measured on every request in layout mode";

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kTableView).IsError());
    window->UpdateAutoresizeSize(true);
    EXPECT_EQ(window->GetLayoutContentWidth(), width + 80 - Layout().GetCreateNewFieldColumnWidth());

    // The classic theme keeps form view at least as wide as the objects reach.
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kFormView).IsError());
    Layout().SetBaseWidth(10);
    Layout().SetLayoutFlags(Quarn::OVLayout::kClassicThemeFlag);
    window->UpdateAutoresizeSize(true);
    EXPECT_EQ(window->GetLayoutContentWidth(), Layout().GetMinimumContentWidth());
}

TEST_F(SharedWindowBaseTest, AnchoredObjectsAreMessagedAfterAnAutoresize) {
    Quarn::OVLayout& layout = Layout();
    layout.GetObjectStore().RemoveAll();
    LayoutObject& fixed = layout.AddTextObject(u"fixed", {0, 0, 10, 10});
    LayoutObject& stretches = layout.AddTextObject(u"wide", {0, 20, 10, 10});
    stretches.SetAnchors(LayoutObject::kAnchorLeft | LayoutObject::kAnchorRight | LayoutObject::kAnchorTop);
    LayoutObject& moves = layout.AddTextObject(u"right", {0, 40, 10, 10});
    moves.SetAnchors(LayoutObject::kAnchorRight | LayoutObject::kAnchorTop);
    LayoutObject& tall = layout.AddTextObject(u"tall", {0, 60, 10, 10});
    tall.SetAnchors(LayoutObject::kAnchorLeft | LayoutObject::kAnchorTop | LayoutObject::kAnchorBottom);
    Manager& manager = *window->GetRenderProxyManager();

    const auto messages = [&] {
        std::vector<std::pair<uint64_t, uint64_t>> out;
        for (const Manager::LoggedMessage& m : manager.GetMessageLog())
            out.push_back({m.objectKey.GetValue(), m.message});
        return out;
    };
    const auto key = [](const LayoutObject& o) { return o.GetKey().GetValue(); };

    manager.ClearMessageLog();
    window->UpdateAnchoredObjects(Quarn::OVLayout::kAutoresizeUnchanged);
    EXPECT_TRUE(messages().empty());

    window->UpdateAnchoredObjects(Quarn::OVLayout::kAutoresizeAnchored);
    EXPECT_EQ(messages(),
              (std::vector<std::pair<uint64_t, uint64_t>>{{key(stretches), Manager::kNewFrameMessage},
                                                          {key(moves), Manager::kRedisplayMessage}}));

    manager.ClearMessageLog();
    window->UpdateAnchoredObjects(Quarn::OVLayout::kAutoresizeAll);
    EXPECT_EQ(messages(),
              (std::vector<std::pair<uint64_t, uint64_t>>{{key(fixed), Manager::kRedisplayMessage},
                                                          {key(stretches), Manager::kNewFrameMessage},
                                                          {key(moves), Manager::kRedisplayMessage},
                                                          {key(tall), Manager::kNewFrameMessage}}));

    // The active object's own object is told its bounds changed, later.
    // A text takes no entry; the state is written as an entry would leave it.
    ASSERT_FALSE(
        window->GetActiveObject()->Enter(Quarn::ActiveObjectBase::kTextKind, moves.GetKey()).IsError());
    manager.ClearMessageLog();
    window->UpdateAnchoredObjects(Quarn::OVLayout::kAutoresizeAnchored);
    ASSERT_EQ(manager.GetMessageLog().size(), 2u);
    EXPECT_EQ(manager.GetMessageLog()[1].message, Manager::kBoundsChangedMessage);
    EXPECT_TRUE(manager.GetMessageLog()[1].posted);
}

TEST_F(SharedWindowBaseTest, ObjectsInAGroupAreJudgedWithTheGroupsAnchors) {
    Quarn::OVLayout& layout = Layout();
    layout.GetObjectStore().RemoveAll();
    LayoutObject* group = layout.AddObject(LayoutObject::kGroupObject, {0, 0, 50, 50});
    ASSERT_NE(group, nullptr);
    group->SetAnchors(LayoutObject::kAnchorRight | LayoutObject::kAnchorTop);
    LayoutObject& inside = layout.AddTextObject(u"in", {0, 0, 10, 10});
    inside.SetParentKey(group->GetKey());
    window->GetRenderProxyManager()->ClearMessageLog();
    window->UpdateAnchoredObjects(Quarn::OVLayout::kAutoresizeAnchored);
    const auto& log = window->GetRenderProxyManager()->GetMessageLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].objectKey, group->GetKey());
    EXPECT_EQ(log[1].objectKey, inside.GetKey()) << "a fixed object in a moving group is redisplayed";
}

TEST_F(SharedWindowBaseTest, TheColumnListHasTheBodysFieldsWithTheirSortIndicators) {
    Quarn::OVLayout& layout = Layout();
    TableViewColumnList list;
    window->BuildColumnList(list);
    EXPECT_EQ(list.GetCount(), 0u) << "a layout without the table-view flag gives no columns";

    layout.SetLayoutFlags(Quarn::OVLayout::kTableViewFlag);
    LayoutObject* skipped = nullptr;
    size_t fields = 0;
    const int32_t body = layout.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    for (const auto& object : layout.GetObjectStore()) {
        if (object->GetType() != LayoutObject::kFieldObject || layout.FindPart(*object) != body) continue;
        if (!skipped) {
            skipped = object.get();
            skipped->SetFlag(DSDocWindow::kHiddenInTableViewFlag, true);
        } else {
            ++fields;
        }
    }
    ASSERT_GT(fields, 1u);
    SortBy({FirstField(), false, {}, 0});
    window->BuildColumnList(list);
    ASSERT_EQ(list.GetCount(), fields);
    EXPECT_EQ(list.GetTextStyleFile(), &window->GetFileUser());
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const TableViewColumn& column = *list.GetAt(i);
        EXPECT_EQ(column.index, int32_t(i));
        ASSERT_NE(column.field, nullptr);
        EXPECT_FALSE(column.name.empty());
        EXPECT_EQ(column.bounds.height, layout.GetTableHeaderSize());
        EXPECT_EQ(column.headerText, window->GetSortIndicatorName(*column.field));
    }
}

TEST_F(SharedWindowBaseTest, ASchemaEditLeftOpenIsAbortedWhenTheWindowGoes) {
    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::KTFile& storage = *file.GetMainFile();
    Quarn::RefCountedObjPtr<OVDocWindow> editing(
        new OVDocWindow(file, window->GetLayoutKey(), nullptr, nullptr, 77, 0));
    ASSERT_FALSE(editing->Init().IsError());
    FieldEditState& edit = editing->GetFieldEditState();
    edit.schema = std::make_unique<Quarn::DBSchema>(storage);
    ASSERT_FALSE(edit.schema->Begin().IsError());
    edit.editOpen = true;
    const int32_t depth = storage.GetTransactionDepth();
    ASSERT_GT(depth, 0);

    editing = nullptr;
    EXPECT_EQ(storage.GetTransactionDepth(), depth - 1);
}

TEST_F(SharedWindowBaseTest, TheBaseCollectsRefreshWorkInItsCoordinator) {
    WindowRefreshCoordinator& coordinator = window->GetRefreshCoordinator();
    window->OnObjectDataInvalid(true);
    EXPECT_FALSE(coordinator.HasFullRefreshRequest());
    window->OnObjectDataInvalid(false);
    EXPECT_TRUE(coordinator.HasFullRefreshRequest());
    window->MarkRefreshed();
    EXPECT_FALSE(coordinator.IsWorkPending());
    EXPECT_TRUE(window->IsRefreshed());

    // A multi-row window without its rows built yet reveals the current row later.
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    window->RevealCurrentRow();
    EXPECT_TRUE(coordinator.HasRevealCurrentRowRequest());

    DSDocPreviewControllerBase& preview = window->GetPreviewController();
    EXPECT_EQ(&preview, &window->GetPreviewController());
    EXPECT_EQ(preview.GetCurrentPage(), 1);
    EXPECT_EQ(preview.GetLastPage(), 99999999);
}
