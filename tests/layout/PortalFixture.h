/*
 * Sets up a portal over related call records and reads back what its rows draw, so tests can
 * compare rows as plain text. SetUp resolves the table and field keys that the helpers share, so
 * it has to finish before any of them is used. A test then usually adds calls carrying the current
 * contact's e-mail address, puts a portal object in the layout's store, shows a view for it and
 * presses or draws its rows. Records are reached by base table, while the portal and its field
 * name the table occurrence.
 */
#pragma once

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
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// The bundled solution's window on a contact without calls, and portals over
/// the sample's Calls occurrence shown under the fixture's window-root layout
/// view, with the text their rows draw.
class PortalFixture : public ObjectViewFixture {
protected:
    void SetUp() override {
        ObjectViewFixture::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failed base set-up
        // has to be caught here before the window is used.
        if (HasFatalFailure()) return;
        Quarn::OVFileUser& user = window->GetFileUser();
        contactsAlias = window->GetLayout()->GetTableAliasKey();
        ASSERT_TRUE(user.GetTableAliasCatalog().GetKeyByName(u"Calls", callsAlias));
        // The field key is left empty because this spec serves only to reach the field catalog
        // behind the occurrence.
        const Quarn::DBFieldSpec calls(callsAlias, Quarn::KTSerialKey<9>());
        ASSERT_TRUE(calls.GetFieldCatalog(user)->GetKeyByName(u"Email", callEmail));
        ASSERT_TRUE(calls.GetFieldCatalog(user)->GetKeyByName(u"Note", callNote));
        callsTable = user.GetTableAliasCatalog().GetBaseTableKey(callsAlias);
        const Quarn::DBFieldSpec contacts(contactsAlias, Quarn::KTSerialKey<9>());
        ASSERT_TRUE(contacts.GetFieldCatalog(user)->GetKeyByName(u"Email", contactEmail));
        // The sample gives its first contacts calls of their own: the tests
        // start from a contact without any.
        ASSERT_FALSE(window->GetCursor()->Get(kBareContact).IsError());
    }
    // Keys of contact records, not positions, so a derived fixture can also read the record by key
    // while it prepares the solution.
    static constexpr uint64_t kBareContact = 5, kOtherBareContact = 4;
    /// The e-mail address of the window's record.
    Quarn::unistring CurrentEmail() {
        Quarn::DBData email;
        // EXPECT rather than ASSERT, since a fatal assertion can't return from a function that
        // yields a value; after a failure the text is still returned.
        EXPECT_FALSE(window->GetFileUser()
                         .GetFieldData(Quarn::DBFieldSpec(contactsAlias, contactEmail), *window->GetCursor(), email)
                         .IsError());
        return email.GetAsText();
    }
    // The call belongs to the contact whose address is `email`, so passing CurrentEmail() makes it
    // show in the window's portal.
    Quarn::KTSerialKey<9> AddCall(const Quarn::unistring& email, const Quarn::unistring& note) {
        Quarn::DBRecord call(window->GetFileUser(), callsTable);
        Quarn::DBData data;
        data.SetAsText(email);
        EXPECT_FALSE(call.SetFieldData(callEmail, data).IsError());
        data.SetAsText(note);
        EXPECT_FALSE(call.SetFieldData(callNote, data).IsError());
        EXPECT_FALSE(call.Commit().IsError());
        return call.GetKey();
    }
    /// A portal of `rows` rows of 20 over the calls, with the call's note in its first row.
    Quarn::PortalLayoutObject& AddPortal(int16_t rows, bool scrolls) {
        auto made = std::make_unique<Quarn::PortalLayoutObject>();
        // Four rows give a height of 80, so the portal spans 200 to 280.
        made->SetBounds({300, 200, 200, Quarn::Coord(20.0 * rows)});
        made->SetTableAliasKey(callsAlias);
        made->SetRowCount(rows);
        made->SetPortalFlag(Quarn::PortalLayoutObject::kScrollsFlag, scrolls);
        auto& portal =
            static_cast<Quarn::PortalLayoutObject&>(window->GetLayout()->GetObjectStore().Add(std::move(made)));
        // The note lies at 200 to 220, within the first row. It is added after the portal because
        // it names the portal's key as its parent.
        auto note = std::make_unique<Quarn::FieldLayoutObject>();
        note->SetBounds({310, 200, 150, 20});
        note->SetFieldSpec(Quarn::DBFieldSpec(callsAlias, callNote));
        note->SetParentKey(portal.GetKey());
        window->GetLayout()->GetObjectStore().Add(std::move(note));
        return portal;
    }
    PortalLayoutObjectView* ShowPortal(const Quarn::PortalLayoutObject& portal, bool browsing = false,
                                       const Quarn::KTSerialKey<9>& record = {}) {
        auto* view = new PortalLayoutObjectView(*window, portal.GetKey(), record, 1);
        root->AddChild(view);
        // The root view holds the view from here on, so the returned pointer is borrowed; a test
        // that moves the view elsewhere must retain it first.
        view->Release();
        view->InitWithBehavior(
            browsing ? std::make_shared<BrowsePortalLayoutObjectBehavior>(view, window, &portal) : nullptr, nullptr,
            &manager);
        // The frame is taken from the layout object before the rows are built.
        view->SyncFrameWithObject();
        view->BuildPortalRows();
        return view;
    }
    /// A press of the primary button at a point of the portal, as the row
    /// under it hands it on to the portal.
    static bool Press(PortalLayoutObjectView& view, Quarn::CoordPoint point) {
        ViewEvent event{ViewEvent::Kind::MouseDown};
        event.location = point;
        // A point over no row view skips this step. The row's own answer is dropped, and the
        // portal's is the one returned.
        if (PortalRowView* row = view.GetRowView(view.SlotAt(point))) row->OnMouseDown(event);
        return view.OnMouseDown(event);
    }
    Quarn::KTSerialKey<9> NoteObject(const Quarn::PortalLayoutObject& portal) {
        // Returns on the first pass: the portal's first child, which is the note for a portal from
        // AddPortal. Without children the key is empty.
        for (const Quarn::LayoutObject* child : window->GetLayout()->GetObjectStore().GetChildren(portal.GetKey()))
            return child->GetKey();
        return {};
    }
    Quarn::unistring NoteOf(const Quarn::KTSerialKey<9>& call) {
        Quarn::DBData note;
        // Reads through a new record object, so the answer comes from the file user and not from
        // what a row shows.
        EXPECT_FALSE(Quarn::DBRecord(window->GetFileUser(), callsTable, call).GetFieldData(callNote, note).IsError());
        return note.GetAsText();
    }
    /// The text each row draws, in row order.
    static std::vector<std::string> DrawnRows(PortalLayoutObjectView& view) {
        std::vector<std::string> rows;
        for (int64_t slot = 0; slot < view.GetSlotCount(); ++slot) {
            // A new recorder for each row keeps one row's text out of the next.
            RecordingGraphics graphics;
            PortalRowView* row = view.GetRowView(slot);
            row->DrawView(graphics, row->GetBounds());
            std::string text;
            for (const RecordingGraphics::Call& call : graphics.GetCalls())
                if (call.op == RecordingGraphics::Op::Text) text += std::string(call.text.begin(), call.text.end());
            // Rows without a call still add an entry: four rows over two calls give two notes and
            // two empty strings.
            rows.push_back(text);
        }
        return rows;
    }

    Quarn::KTSerialKey<9> contactsAlias, callsAlias, callEmail, callNote, callsTable, contactEmail;
};
