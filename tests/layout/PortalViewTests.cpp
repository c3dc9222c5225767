// The rows of a portal: the related records of the window's record, one a
// row, with the add row, empty rows, alternate rows and scrolling.
#include "ObjectViewFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quarn::DBData;
using Quarn::DBFieldSpec;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;
using Quarn::PortalLayoutObject;

namespace {

class PortalViewTest : public ObjectViewFixture {
protected:
    void SetUp() override {
        ObjectViewFixture::SetUp();
        if (HasFatalFailure()) return;
        Quarn::OVFileUser& user = window->GetFileUser();
        contactsAlias = window->GetLayout()->GetTableAliasKey();
        ASSERT_TRUE(user.GetTableAliasCatalog().GetKeyByName(u"Calls", callsAlias));
        const DBFieldSpec calls(callsAlias, KTSerialKey<9>());
        ASSERT_TRUE(calls.GetFieldCatalog(user)->GetKeyByName(u"Email", callEmail));
        ASSERT_TRUE(calls.GetFieldCatalog(user)->GetKeyByName(u"Note", callNote));
        callsTable = user.GetTableAliasCatalog().GetBaseTableKey(callsAlias);
        const DBFieldSpec contacts(contactsAlias, KTSerialKey<9>());
        ASSERT_TRUE(contacts.GetFieldCatalog(user)->GetKeyByName(u"Email", contactEmail));
    }
    /// The e-mail address of the window's record.
    Quarn::unistring CurrentEmail() {
        DBData email;
        EXPECT_FALSE(window->GetFileUser()
                         .GetFieldData(DBFieldSpec(contactsAlias, contactEmail), *window->GetCursor(), email)
                         .IsError());
        return email.GetAsText();
    }
    KTSerialKey<9> AddCall(const Quarn::unistring& email, const Quarn::unistring& note) {
        Quarn::DBRecord call(window->GetFileUser(), callsTable);
        DBData data;
        data.SetAsText(email);
        EXPECT_FALSE(call.SetFieldData(callEmail, data).IsError());
        data.SetAsText(note);
        EXPECT_FALSE(call.SetFieldData(callNote, data).IsError());
        EXPECT_FALSE(call.Commit().IsError());
        return call.GetKey();
    }
    /// A portal of `rows` rows of 20 over the calls, with the call's note in its first row.
    PortalLayoutObject& AddPortal(int16_t rows, bool scrolls) {
        auto made = std::make_unique<PortalLayoutObject>();
        made->SetBounds({300, 200, 200, Quarn::Coord(20.0 * rows)});
        made->SetTableAliasKey(callsAlias);
        made->SetRowCount(rows);
        made->SetPortalFlag(PortalLayoutObject::kScrollsFlag, scrolls);
        auto& portal = static_cast<PortalLayoutObject&>(window->GetLayout()->GetObjectStore().Add(std::move(made)));
        auto note = std::make_unique<Quarn::FieldLayoutObject>();
        note->SetBounds({310, 200, 150, 20});
        note->SetFieldSpec(DBFieldSpec(callsAlias, callNote));
        note->SetParentKey(portal.GetKey());
        window->GetLayout()->GetObjectStore().Add(std::move(note));
        return portal;
    }
    PortalLayoutObjectView* ShowPortal(const PortalLayoutObject& portal) {
        auto* view = new PortalLayoutObjectView(*window, portal.GetKey(), KTSerialKey<9>(), 1);
        root->AddChild(view);
        view->Release();
        view->InitWithBehavior(nullptr, nullptr, &manager);
        view->SyncFrameWithObject();
        view->BuildPortalRows();
        return view;
    }
    /// The text each row draws, in row order.
    static std::vector<std::string> DrawnRows(PortalLayoutObjectView& view) {
        std::vector<std::string> rows;
        for (int64_t slot = 0; slot < view.GetSlotCount(); ++slot) {
            RecordingGraphics graphics;
            PortalRowView* row = view.GetRowView(slot);
            row->DrawView(graphics, row->GetBounds());
            std::string text;
            for (const RecordingGraphics::Call& call : graphics.GetCalls())
                if (call.op == RecordingGraphics::Op::Text) text += std::string(call.text.begin(), call.text.end());
            rows.push_back(text);
        }
        return rows;
    }

    KTSerialKey<9> contactsAlias, callsAlias, callEmail, callNote, callsTable, contactEmail;
};

TEST_F(PortalViewTest, RowsShowTheRelatedRecordsThenTheAddRowThenNothing) {
    const Quarn::unistring email = CurrentEmail();
    ASSERT_FALSE(email.empty());
    AddCall(email, u"First call");
    AddCall(u"someone@else.example", u"Not theirs");
    AddCall(email, u"Second call");
    ASSERT_FALSE(
        window->GetFileUser().GetTableAliasCatalog().SetCreatesRelated(contactsAlias, callsAlias, true).IsError());
    PortalLayoutObjectView* view = ShowPortal(AddPortal(5, false));

    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"First call", "Second call", "", "", ""}));
    const struct {
        int64_t index;
        bool alternate, addRow;
    } expected[] = {{1, false, false}, {2, true, false}, {0, false, true}, {0, true, false}, {0, false, false}};
    for (int64_t slot = 0; slot < 5; ++slot) {
        const PortalLayoutObjectView::Row row = view->GetRow(slot);
        EXPECT_EQ(row.relatedIndex, expected[slot].index) << slot;
        EXPECT_EQ(row.alternate, expected[slot].alternate) << slot;
        EXPECT_EQ(row.addRow, expected[slot].addRow) << slot;
    }
    EXPECT_EQ(view->GetRowView(1)->GetRecordNumber(), 2u);

    // A record with no related records shows empty rows; a related record
    // deleted meanwhile leaves its row empty, never showing another's.
    const Quarn::KTSerialKey<9> first = view->GetRow(0).recordKey;
    ASSERT_FALSE(Quarn::DBRecord(window->GetFileUser(), callsTable, first).Delete().IsError());
    EXPECT_EQ(DrawnRows(*view)[0], "");
    EXPECT_EQ(view->GetRow(0).relatedIndex, 0);
    ASSERT_FALSE(window->GetCursor()->Get(2).IsError());
    ASSERT_NE(CurrentEmail(), email);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"", "", "", "", ""}));
}

TEST_F(PortalViewTest, ScrollingMovesTheRowsWithinTheRecordsAndFindModeFillsRowOne) {
    const Quarn::unistring email = CurrentEmail();
    for (const char16_t* note : {u"c1", u"c2", u"c3", u"c4", u"c5"}) AddCall(email, note);
    PortalLayoutObjectView* fixed = ShowPortal(AddPortal(2, false));
    fixed->ScrollByRows(1);
    EXPECT_EQ(DrawnRows(*fixed), (std::vector<std::string>{"c1", "c2"}));

    PortalLayoutObjectView* view = ShowPortal(AddPortal(2, true));
    const struct {
        int64_t by;
        std::vector<std::string> rows;
    } steps[] = {{1, {"c2", "c3"}}, {10, {"c4", "c5"}}, {-2, {"c2", "c3"}}, {-10, {"c1", "c2"}}};
    for (const auto& step : steps) {
        view->ScrollByRows(step.by);
        EXPECT_EQ(DrawnRows(*view), step.rows) << step.by;
    }
    // Each record keeps its own place.
    view->ScrollByRows(2);
    ASSERT_FALSE(window->GetCursor()->Get(2).IsError());
    EXPECT_EQ(view->GetFirstVisibleRow(), 1);
    ASSERT_FALSE(window->GetCursor()->Get(1).IsError());
    EXPECT_EQ(view->GetFirstVisibleRow(), 3);

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kFindMode).IsError());
    EXPECT_EQ(view->GetRow(0).relatedIndex, 1);
    EXPECT_EQ(view->GetRow(1).relatedIndex, 0);
    EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"", ""}));
}

} // namespace
