// The program started on the bundled solution draws its layouts: the form's
// fields and the list's rows reach the window's picture.
#include "ContactsFile.h"
#include "DocWindowFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/HeaderViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TextLayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVLayout.h"
#include "viewkit/BaseView.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"
#include "viewkit/WindowPicture.h"
#include "win/WinGdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using Quarn::CoordRect;

namespace {

constexpr double kListBodyHeight = 30; // the sample's list layout

class EndToEndDrawingTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        host = window->GetWindowController()->GetTopLevelView();
        ASSERT_NE(host, nullptr);
        top = host->GetTopLevelView();
    }

    // The whole window asked for, then passes as the program's render ticks
    // would run them, until the window asks for no more.
    Win::WindowSurface Draw() {
        top->NeedsDisplay();
        for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
            top->DisplayIfNeeded();
        EXPECT_FALSE(top->HasScheduledRects()) << "the window keeps asking to be drawn";
        Win::WindowSurface surface;
        EXPECT_TRUE(Win::ReadWindowSurface(host->GetSafeHwnd(), surface));
        return surface;
    }
    LayoutView* GetLayoutView() const { return window->GetLayoutViewController()->GetLayoutView(); }
    // The rows of a list that show a record or request, top to bottom.
    std::vector<PartsView*> ShownRows() const {
        std::vector<PartsView*> shown;
        MultiRowViewBuilder* builder = window->GetLayoutViewController()->GetMultiRowViewBuilder();
        if (!builder) return shown;
        for (IView* row : builder->GetRowStack()->GetLoadedViews()) {
            auto* parts = dynamic_cast<PartsView*>(row);
            if (parts && row->IsVisible() && parts->GetOwnRow() && parts->GetRowOffset() > 0)
                shown.push_back(parts);
        }
        std::sort(shown.begin(), shown.end(),
                  [](IView* a, IView* b) { return a->GetFrame().y < b->GetFrame().y; });
        return shown;
    }
    // A view's rectangle in the picture (96 dots per inch: one unit, one pixel).
    CoordRect InPicture(const IView& view, const CoordRect& rect) const {
        return view.GetBoundingRectOfRectInTermsOfView(rect, top);
    }
    // Blank: one colour all over (or nothing of it in the picture).
    static bool IsBlank(const Win::WindowSurface& surface, const CoordRect& rect) {
        const int left = std::max(0, int(rect.x)), right = std::min(surface.width, int(rect.Right()));
        const int upper = std::max(0, int(rect.y)), lower = std::min(surface.height, int(rect.Bottom()));
        if (left >= right || upper >= lower) return true;
        const uint32_t first = surface.At(left, upper);
        for (int y = upper; y < lower; ++y)
            for (int x = left; x < right; ++x)
                if (surface.At(x, y) != first) return false;
        return true;
    }

    // Text: some pixel much darker than white.
    static bool HasDarkPixels(const Win::WindowSurface& surface, const CoordRect& rect) {
        const int left = std::max(0, int(rect.x)), right = std::min(surface.width, int(rect.Right()));
        const int upper = std::max(0, int(rect.y)), lower = std::min(surface.height, int(rect.Bottom()));
        for (int y = upper; y < lower; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t pixel = surface.At(x, y);
                if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 96) return true;
            }
        return false;
    }

    CTopLevelView* host{nullptr};
    TopLevelViewWin32* top{nullptr};
};

TEST_F(EndToEndDrawingTest, TheFormsFieldsAndTheListsRowsAreDrawn) {
    // Form view: every field of the current record shows in the picture.
    Win::WindowSurface form = Draw();
    PartsView* parts = GetLayoutView()->GetPartsView();
    ASSERT_NE(parts, nullptr);
    int fields = 0;
    for (IView* child : parts->GetChildren()) {
        const auto* object = dynamic_cast<LayoutObjectView*>(child);
        const Quarn::LayoutObject* field = object ? object->GetLayoutObject() : nullptr;
        if (!field || field->GetType() != Quarn::LayoutObject::kFieldObject) continue;
        const CoordRect where = InPicture(*parts, child->GetFrame());
        if (where.Bottom() > form.height) continue; // below the window's edge
        ++fields;
        EXPECT_FALSE(IsBlank(form, where)) << "field at " << where.x << "," << where.y;
    }
    EXPECT_GT(fields, 0);
    // The first record's values, as the sample's records give them, are the
    // texts the fields show, and glyphs are drawn where they show them.
    std::vector<std::string> shown;
    for (IView* child : parts->GetChildren()) {
        auto* field = dynamic_cast<FieldTextView*>(child);
        if (!field) continue;
        Quarn::unistring text;
        bool placeholder = false;
        field->GetDisplayText(text, placeholder);
        if (placeholder || text.empty()) continue;
        shown.push_back(text.ToUTF8());
        const IView* textView = field->GetTextView();
        ASSERT_NE(textView, nullptr);
        EXPECT_TRUE(HasDarkPixels(form, InPicture(*textView, textView->GetBounds()))) << shown.back();
    }
    for (const char* value : {"Ada", "Quillfeather", "Lumenforge Works", "555-0101", "42", "2015-03-12"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), value), shown.end()) << value;

    const std::string path = mFiles.GetPath() + "/form.png";
    ASSERT_FALSE(
        WriteWindowPicturePNG(host->GetSafeHwnd(), Quarn::UniversalPath::FromPlatform(path)).IsError());
    EXPECT_GT(std::filesystem::file_size(path), 0u);

    // List view: a row per record that fits, drawn in the body area.
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(window->GotoLayout(list).IsError());
    // The layout is made for list view, which the window shows it in.
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    ASSERT_TRUE(window->IsListView());
    Win::WindowSurface rows = Draw();

    MultiRowViewBuilder* builder = window->GetLayoutViewController()->GetMultiRowViewBuilder();
    ASSERT_NE(builder, nullptr);
    ASSERT_NE(builder->GetRowStack(), nullptr);
    const ScrollView* scrollView = GetLayoutView()->GetEnclosingScrollView();
    ASSERT_NE(scrollView, nullptr);
    const CoordRect visible = scrollView->GetVisibleDocumentRect();
    size_t drawnRows = 0;
    for (IView* row : builder->GetRowStack()->GetHostView()->GetChildren())
        if (row->IsVisible() && row->GetFrame().DoesIntersect(visible)) ++drawnRows;
    const auto fitting = size_t(std::ceil(visible.height / kListBodyHeight));
    EXPECT_EQ(drawnRows, std::min<size_t>(fitting, window->GetRowSet()->GetRowCount()));

    const CoordRect body = InPicture(*builder->GetRowStack()->GetHostView(), visible);
    EXPECT_FALSE(IsBlank(rows, body));
    // Each row shows its own record: the first two rows the sample's first two.
    std::vector<IView*> loaded = builder->GetRowStack()->GetLoadedViews();
    std::sort(loaded.begin(), loaded.end(),
              [](IView* a, IView* b) { return a->GetFrame().y < b->GetFrame().y; });
    ASSERT_GE(loaded.size(), 2u);
    const auto rowTexts = [](IView* row) {
        std::vector<std::string> texts;
        for (IView* child : row->GetChildren())
            if (auto* field = dynamic_cast<FieldTextView*>(child)) {
                Quarn::unistring text;
                bool placeholder = false;
                field->GetDisplayText(text, placeholder);
                texts.push_back(text.ToUTF8());
            }
        return texts;
    };
    for (const auto& [row, value] : {std::pair{0, "Ada"}, std::pair{1, "Bram"}}) {
        const std::vector<std::string> texts = rowTexts(loaded[size_t(row)]);
        EXPECT_NE(std::find(texts.begin(), texts.end(), value), texts.end()) << "row " << row;
    }
    // The first row's first field, as in the form.
    const auto* firstRow = dynamic_cast<PartsView*>(builder->GetRowStack()->GetLoadedViews().front());
    ASSERT_NE(firstRow, nullptr);
    for (IView* child : firstRow->GetChildren()) {
        if (!dynamic_cast<LayoutObjectView*>(child)) continue;
        EXPECT_FALSE(IsBlank(rows, InPicture(*firstRow, child->GetFrame())));
        break;
    }
    // One object in two rows with other values: two pictures, not one shared.
    const auto pixelsOfFirstField = [&](IView* row) {
        std::vector<uint32_t> pixels;
        for (IView* child : row->GetChildren()) {
            if (!dynamic_cast<FieldTextView*>(child)) continue;
            const CoordRect where = InPicture(*row, child->GetFrame());
            for (int y = int(where.y); y < int(where.Bottom()) && y < rows.height; ++y)
                for (int x = int(where.x); x < int(where.Right()) && x < rows.width; ++x)
                    pixels.push_back(rows.At(x, y));
            break;
        }
        return pixels;
    };
    const std::vector<uint32_t> ada = pixelsOfFirstField(loaded[0]);
    EXPECT_FALSE(ada.empty());
    EXPECT_NE(ada, pixelsOfFirstField(loaded[1]));
}

// Find mode's rows in a list are its requests: each row shows the criteria of
// its own request, and the current request's row is the current row.
TEST_F(EndToEndDrawingTest, AListInFindModeShowsARowForEachRequest) {
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(window->GotoLayout(list).IsError());
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    Draw();
    ASSERT_FALSE(window->EnterFindMode(true).IsError());
    const Quarn::LayoutObjectStore& store = window->GetLayout()->GetObjectStore();
    const Quarn::LayoutObject* field = nullptr;
    for (size_t i = 0; i < store.GetCount() && !field; ++i)
        if (store.GetAt(i) && store.GetAt(i)->GetType() == Quarn::LayoutObject::kFieldObject) field = store.GetAt(i);
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(window->SetCriterion(field->GetFieldSpec(), u"Ada").IsError());
    // A new record in find mode is a new request.
    ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
    ASSERT_FALSE(window->SetCriterion(field->GetFieldSpec(), u">=B").IsError());
    const Win::WindowSurface rows = Draw();

    const std::vector<PartsView*> shown = ShownRows();
    ASSERT_EQ(shown.size(), 2u) << "one row for each request, no more";
    for (const auto& [row, criterion] : {std::pair{0, "Ada"}, std::pair{1, ">=B"}}) {
        SCOPED_TRACE(criterion);
        std::string text;
        for (IView* child : shown[size_t(row)]->GetChildren()) {
            auto* fieldView = dynamic_cast<FieldTextView*>(child);
            const auto* object = fieldView ? fieldView->GetLayoutObject() : nullptr;
            if (!object || object->GetKey() != field->GetKey()) continue;
            Quarn::unistring shownText;
            bool placeholder = false;
            fieldView->GetDisplayText(shownText, placeholder);
            text = shownText.ToUTF8();
            EXPECT_TRUE(HasDarkPixels(rows, InPicture(*shown[size_t(row)], child->GetFrame())));
        }
        EXPECT_EQ(text, criterion);
        EXPECT_EQ(shown[size_t(row)]->IsCurrentRow(), row == 1) << "the new request is the current one";
    }
}

// The sample's form stretches its left column's fields with the window and
// moves its right column with the window's right edge: a narrower window
// draws the fields narrower and the photo further left, and Orders, anchored
// to nothing but the layout's top left, stays where it is.
// A window closed leaves its back buffer, pixels and all, to the next window
// of its size, which must show only what it paints itself.
TEST_F(EndToEndDrawingTest, AWindowIsDrawnSettledInItsFirstPass) {
    // Labels that take their text's height, fields and their pictures, a
    // portal's rows, list rows that build as they come into sight: all of it
    // is built and laid out before the first pass draws, which leaves nothing
    // to draw again.
    const auto onePass = [this](const char* name) {
        top->NeedsDisplay();
        top->DisplayIfNeeded();
        EXPECT_FALSE(top->HasScheduledRects()) << name << ": a second pass was asked for";
        Win::WindowSurface first;
        EXPECT_TRUE(Win::ReadWindowSurface(host->GetSafeHwnd(), first));
        // Drawn whole again, the window looks the same.
        const Win::WindowSurface again = Draw();
        EXPECT_TRUE(first.pixels == again.pixels) << name;
    };
    onePass("form");
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(window->GotoLayout(list).IsError());
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    onePass("list");
}

TEST_F(EndToEndDrawingTest, AWindowAfterAnotherOfItsSizeDrawsAsTheFirstDid) {
    const auto drawWindow = [](OVDocWindow& shown) {
        CTopLevelView* shownHost = shown.GetWindowController()->GetTopLevelView();
        TopLevelViewWin32* shownTop = shownHost ? shownHost->GetTopLevelView() : nullptr;
        Win::WindowSurface surface;
        if (!shownTop) return surface;
        shownTop->NeedsDisplay();
        for (int pass = 0; pass < 5 && shownTop->HasScheduledRects(); ++pass)
            shownTop->DisplayIfNeeded();
        EXPECT_TRUE(Win::ReadWindowSurface(shownHost->GetSafeHwnd(), surface));
        return surface;
    };
    const auto openWindow = [this] {
        Quarn::OVFileUser& file = window->GetFileUser();
        return dynamic_cast<OVDocWindow*>(
            file.GetSession().OpenWindow(file, nullptr, nullptr, nullptr, false, true, Quarn::KUnknown, 0));
    };
    OVDocWindow* first = openWindow();
    ASSERT_NE(first, nullptr);
    const Win::WindowSurface before = drawWindow(*first);
    ASSERT_GT(before.width, 0);
    // What the closed window leaves must not show through anywhere.
    TopLevelViewWin32* firstTop = first->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    const CoordRect buffer = firstTop->GetBackBufferBounds();
    uint32_t* bits = firstTop->GetBackBufferBits();
    ASSERT_NE(bits, nullptr);
    std::fill_n(bits, size_t(buffer.width) * size_t(buffer.height), 0xFF00FF00u);
    ASSERT_FALSE(first->CloseWindow().IsError());
    // The file's own window, drawn into the buffer the closed one left.
    OVDocWindow* second = openWindow();
    ASSERT_NE(second, nullptr);
    const Win::WindowSurface after = drawWindow(*second);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_TRUE(after.pixels == before.pixels);
    EXPECT_FALSE(second->CloseWindow().IsError());
}

TEST_F(EndToEndDrawingTest, AnchoredFieldsFollowTheWindowsWidth) {
    Draw();
    // A field may lie in a group's view (the photo and its caption).
    const auto fieldView = [&](const char16_t* name) -> IView* {
        std::vector<IView*> pending = GetLayoutView()->GetPartsView()->GetChildren();
        while (!pending.empty()) {
            IView* child = pending.back();
            pending.pop_back();
            const auto* view = dynamic_cast<LayoutObjectView*>(child);
            const Quarn::LayoutObject* object = view ? view->GetLayoutObject() : nullptr;
            if (object && object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == name)
                return child;
            if (object && object->GetType() == Quarn::LayoutObject::kGroupObject)
                pending.insert(pending.end(), child->GetChildren().begin(), child->GetChildren().end());
        }
        ADD_FAILURE() << "no view of " << Quarn::unistring(name).ToUTF8();
        return nullptr;
    };
    IView* email = fieldView(u"Email");
    IView* photo = fieldView(u"Photo");
    IView* orders = fieldView(u"Orders");
    ASSERT_TRUE(email && photo && orders);
    const CoordRect emailBefore = InPicture(*email->GetParent(), email->GetFrame());
    const CoordRect photoBefore = InPicture(*photo->GetParent(), photo->GetFrame());
    const CoordRect ordersBefore = InPicture(*orders->GetParent(), orders->GetFrame());
    // Right of the stretched fields, the photo keeps the layout's own gap to them.
    EXPECT_EQ(photoBefore.x - emailBefore.Right(), 440 - 400);

    CoordRect shownBefore;
    window->GetScrollableViewBounds(shownBefore);
    constexpr int kNarrower = 300;
    const HWND frame = window->GetWindowController()->GetFrameHWND();
    RECT bounds{};
    ASSERT_TRUE(::GetWindowRect(frame, &bounds));
    ::MoveWindow(frame, bounds.left, bounds.top, bounds.right - bounds.left - kNarrower,
                 bounds.bottom - bounds.top, TRUE);
    Win::WindowSurface narrow = Draw();

    // The scroller's content gives up what the window did, less what it
    // keeps for its scroll bars.
    CoordRect shown;
    window->GetScrollableViewBounds(shown);
    const double lost = shownBefore.width - shown.width;
    EXPECT_GT(lost, kNarrower - 20);
    const CoordRect emailAfter = InPicture(*email->GetParent(), email->GetFrame());
    const CoordRect photoAfter = InPicture(*photo->GetParent(), photo->GetFrame());
    EXPECT_EQ(emailAfter.x, emailBefore.x);
    EXPECT_EQ(emailAfter.width, emailBefore.width - lost);
    EXPECT_EQ(photoAfter.x, photoBefore.x - lost);
    EXPECT_EQ(photoAfter.width, photoBefore.width);
    EXPECT_EQ(InPicture(*orders->GetParent(), orders->GetFrame()), ordersBefore);
    // The picture shows them there: the photo's box where it now stands, and
    // nothing right of the window's new edge.
    EXPECT_FALSE(IsBlank(narrow, photoAfter));
    EXPECT_LE(narrow.width, int(photoBefore.x));
    const int x = int(emailAfter.Right()) + 10, y = int(emailAfter.y + emailAfter.height / 2);
    ASSERT_LT(x, int(photoAfter.x));
    EXPECT_TRUE(IsBlank(narrow, {double(x), double(y), 10, 1}))
        << "the stretched field ends where it now ends";

    const std::string path = mFiles.GetPath() + "/narrow.png";
    ASSERT_FALSE(
        WriteWindowPicturePNG(host->GetSafeHwnd(), Quarn::UniversalPath::FromPlatform(path)).IsError());
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

// The sample's "Other Phones" keeps three numbers: the form shows them in
// three frames stacked in the field's box, each with its own number, and the
// theme's shadow under each frame shows in the picture below the field.
TEST_F(EndToEndDrawingTest, TheSamplesRepeatingFieldDrawsThreeFramesWithTheirValues) {
    Win::WindowSurface form = Draw();
    PartsView* parts = GetLayoutView()->GetPartsView();
    ASSERT_NE(parts, nullptr);
    std::vector<FieldTextView*> phones;
    for (IView* child : parts->GetChildren()) {
        auto* field = dynamic_cast<FieldTextView*>(child);
        const Quarn::LayoutObject* object = field ? field->GetLayoutObject() : nullptr;
        if (object && object->GetFieldSpec().GetName(window->GetFileUser()) == u"Other Phones")
            phones.push_back(field);
    }
    std::sort(phones.begin(), phones.end(),
              [](const IView* a, const IView* b) { return a->GetFrame().y < b->GetFrame().y; });
    ASSERT_EQ(phones.size(), 3u);
    const char16_t* numbers[] = {u"555-0201", u"555-0301", u"555-0401"};
    for (size_t i = 0; i < phones.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const CoordRect frame = phones[i]->GetFrame();
        if (i > 0) {
            EXPECT_GE(frame.y, phones[i - 1]->GetFrame().Bottom()) << "one below the other";
        }
        Quarn::unistring text;
        bool placeholder = false;
        phones[i]->GetDisplayText(text, placeholder);
        EXPECT_EQ(text, numbers[i]);
        const IView* textView = phones[i]->GetTextView();
        ASSERT_NE(textView, nullptr);
        EXPECT_TRUE(HasDarkPixels(form, InPicture(*textView, textView->GetBounds())));
    }
    // The shadow falls just below the last frame, which the part beneath
    // shows plainly further down.
    const CoordRect last = InPicture(*parts, phones.back()->GetFrame());
    const int x = int(last.x + last.width / 2), y = int(last.Bottom());
    ASSERT_LT(y + 12, form.height);
    EXPECT_NE(form.At(x, y + 1), form.At(x, y + 12)) << "the shadow below the field is drawn";
    EXPECT_EQ(form.At(x, y + 12), form.At(x + 10, y + 12));
}

// A list taller than the drawing library can span (300,000 rows of 30 units
// are 9,000,000 units; it takes 8,388,608) draws its rows at the top and
// after scrolling to the end, each row with its own record's values.
TEST_F(EndToEndDrawingTest, AListTallerThanTheDrawingLibrarySpansDrawsItsRowsAtBothEnds) {
    constexpr uint64_t kContacts = 300'000;
    const std::string path = CopyOfSample("Many Contacts.ovp12");
    std::string error;
    ASSERT_TRUE(ContactsFile::Fill(path, kContacts, error)) << error;
    Quarn::DBError opened;
    window = dynamic_cast<OVDocWindow*>(mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path),
                                                               opened, {}, {}, false, false, false));
    ASSERT_NE(window, nullptr);
    host = window->GetWindowController()->GetTopLevelView();
    ASSERT_NE(host, nullptr);
    top = host->GetTopLevelView();
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(window->GotoLayout(list).IsError());
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    ASSERT_EQ(window->GetRowSet()->GetRowCount(), kContacts);
    MultiRowViewBuilder* builder = window->GetLayoutViewController()->GetMultiRowViewBuilder();
    ASSERT_NE(builder, nullptr);
    ScrollView* scrollView = GetLayoutView()->GetEnclosingScrollView();
    ASSERT_NE(scrollView, nullptr);
    Draw();
    ASSERT_GT(scrollView->GetDocumentBounds().height, 8'388'608.0);

    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "at the end" : "at the top");
        if (atEnd) {
            const CoordRect document = scrollView->GetDocumentBounds();
            scrollView->ScrollTo({0, document.Bottom() - scrollView->GetVisibleDocumentRect().height});
            window->GetRefreshCoordinator().RequestRowRebuild(false);
        }
        const Win::WindowSurface rows = Draw();
        const CoordRect visible = scrollView->GetVisibleDocumentRect();
        std::vector<IView*> shown;
        for (IView* row : builder->GetRowStack()->GetLoadedViews())
            if (row->IsVisible() && row->GetFrame().Intersection(visible).height >= kListBodyHeight)
                shown.push_back(row);
        std::sort(shown.begin(), shown.end(),
                  [](IView* a, IView* b) { return a->GetFrame().y < b->GetFrame().y; });
        ASSERT_GE(shown.size(), 3u);
        // Every whole row in sight shows ink where its fields are.
        for (IView* row : shown) {
            const CoordRect where = InPicture(*row->GetParent(), row->GetFrame());
            EXPECT_TRUE(HasDarkPixels(rows, where)) << "row at " << row->GetFrame().y;
        }
        // The outermost row in sight shows the first or the last contact.
        IView* outer = atEnd ? shown.back() : shown.front();
        const std::string last = ContactsFile::LastNameOf(atEnd ? kContacts : 1);
        bool found = false;
        for (IView* child : outer->GetChildren())
            if (auto* field = dynamic_cast<FieldTextView*>(child)) {
                Quarn::unistring text;
                bool placeholder = false;
                field->GetDisplayText(text, placeholder);
                found = found || (!placeholder && text.ToUTF8() == last);
            }
        EXPECT_TRUE(found) << last;
    }
}

// The form and the list as the sample designs them: each part in its theme's
// colour, labels, the title and the contact's name where the layout puts them,
// the grey beside and below the layout, and a list whose rows alternate and
// whose current row shows checked. Glyph shapes are the text engine's: only
// whether ink is there is checked.
class DesignedLayoutTest : public EndToEndDrawingTest {
protected:
    static uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }
    /// Within a few steps of the theme's colour in every channel.
    static bool Near(uint32_t pixel, uint32_t rgb, int tolerance = 8) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
        return true;
    }
    /// Some pixel far darker than the part it lies on: black glyphs on any of the theme's colours.
    static bool HasInk(const Win::WindowSurface& surface, const CoordRect& rect) {
        const int left = std::max(0, int(rect.x)), right = std::min(surface.width, int(rect.Right()));
        const int upper = std::max(0, int(rect.y)), lower = std::min(surface.height, int(rect.Bottom()));
        for (int y = upper; y < lower; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t pixel = surface.At(x, y);
                if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 40) return true;
            }
        return false;
    }
    std::vector<TextLayoutObjectView*> TextViews(IView& root) {
        std::vector<TextLayoutObjectView*> found;
        std::vector<IView*> pending{&root};
        while (!pending.empty()) {
            IView* view = pending.back();
            pending.pop_back();
            if (auto* text = dynamic_cast<TextLayoutObjectView*>(view)) found.push_back(text);
            pending.insert(pending.end(), view->GetChildren().begin(), view->GetChildren().end());
        }
        return found;
    }
    TextLayoutObjectView* NameView(IView& root) {
        for (TextLayoutObjectView* text : TextViews(root))
            if (text->GetLayoutObject() &&
                text->GetLayoutObject()->HasTextFlag(Quarn::LayoutObject::kMergeFieldsTextFlag))
                return text;
        return nullptr;
    }
    /// A point just inside the block of the part of that type.
    std::pair<int, int> InsidePart(PartsView& parts, int32_t type) {
        const int32_t index = window->GetLayout()->GetPartList().FindPart(type);
        IView* block = parts.GetPartBlockView(index);
        EXPECT_NE(block, nullptr) << "part " << type;
        if (!block) return {-1, -1};
        const CoordRect where = InPicture(*block, block->GetBounds());
        return {int(where.x) + 3, int(where.y) + 3};
    }
    FieldTextView* FieldView(IView& root, const char16_t* name) {
        std::vector<IView*> pending{&root};
        while (!pending.empty()) {
            IView* view = pending.back();
            pending.pop_back();
            auto* field = dynamic_cast<FieldTextView*>(view);
            const Quarn::LayoutObject* object = field ? field->GetLayoutObject() : nullptr;
            if (object && object->GetFieldSpec().GetName(window->GetFileUser()) == name) return field;
            pending.insert(pending.end(), view->GetChildren().begin(), view->GetChildren().end());
        }
        return nullptr;
    }
    TextLayoutObjectView* LabelView(IView& root, const char16_t* text) {
        for (TextLayoutObjectView* label : TextViews(root))
            if (label->GetDisplayText() == Quarn::unistring(text)) return label;
        return nullptr;
    }
    /// The dark pixels of a text in the rectangle: how many, and the columns
    /// they reach from and to.
    struct Ink {
        int count{0};
        int left{1 << 30};
        int right{-1};
    };
    static Ink InkIn(const Win::WindowSurface& surface, const CoordRect& rect) {
        Ink ink;
        const int left = std::max(0, int(rect.x)), right = std::min(surface.width, int(rect.Right()));
        const int upper = std::max(0, int(rect.y)), lower = std::min(surface.height, int(rect.Bottom()));
        for (int y = upper; y < lower; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t pixel = surface.At(x, y);
                // Near black: the header's dark gradient is no ink.
                if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) >= 3 * 40) continue;
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        return ink;
    }
    std::string FieldText(IView& root, const char16_t* name) {
        std::vector<IView*> pending{&root};
        while (!pending.empty()) {
            IView* view = pending.back();
            pending.pop_back();
            auto* field = dynamic_cast<FieldTextView*>(view);
            const Quarn::LayoutObject* object = field ? field->GetLayoutObject() : nullptr;
            if (object && object->GetFieldSpec().GetName(window->GetFileUser()) == name) {
                Quarn::unistring text;
                bool placeholder = false;
                field->GetDisplayText(text, placeholder);
                return text.ToUTF8();
            }
            pending.insert(pending.end(), view->GetChildren().begin(), view->GetChildren().end());
        }
        return "";
    }
};

TEST_F(DesignedLayoutTest, TheFormShowsItsPartsLabelsTitleAndTheContactsName) {
    Win::WindowSurface form = Draw();
    PartsView* parts = GetLayoutView()->GetPartsView();
    ASSERT_NE(parts, nullptr);
    // The theme's colours: the header's gradient starts at #3D6A9E; the body
    // and the footer are flat.
    const auto [headerX, headerY] = InsidePart(*parts, Quarn::LayoutPart::kHeaderPart);
    EXPECT_TRUE(Near(form.At(headerX, headerY), 0x3D6A9E, 12)) << std::hex << Rgb(form.At(headerX, headerY));
    const auto [bodyX, bodyY] = InsidePart(*parts, Quarn::LayoutPart::kBodyPart);
    EXPECT_TRUE(Near(form.At(bodyX, bodyY), 0xF4F7FB)) << std::hex << Rgb(form.At(bodyX, bodyY));
    const auto [footerX, footerY] = InsidePart(*parts, Quarn::LayoutPart::kFooterPart);
    if (footerY < form.height) {
        EXPECT_TRUE(Near(form.At(footerX, footerY), 0xDCE5F0)) << std::hex << Rgb(form.At(footerX, footerY));
    }
    // Below the layout the window shows the grey backdrop.
    const CoordRect layout = InPicture(*parts, parts->GetBounds());
    if (int(layout.Bottom()) + 4 < form.height) {
        EXPECT_TRUE(Near(form.At(int(layout.x) + 5, int(layout.Bottom()) + 3), 0xE5E5E5, 2))
            << std::hex << Rgb(form.At(int(layout.x) + 5, int(layout.Bottom()) + 3));
    }

    // Every label, the title and the name: ink where their text views lie,
    // none in the header's corner.
    EXPECT_FALSE(HasInk(form, {double(headerX), double(headerY), 10, 10}));
    int texts = 0;
    for (TextLayoutObjectView* text : TextViews(*parts)) {
        if (text->GetDisplayText().empty()) continue;
        const IView* textView = text->GetOwnTextView();
        ASSERT_NE(textView, nullptr);
        const CoordRect where = InPicture(*textView, textView->GetBounds());
        if (where.Bottom() > form.height) continue;
        ++texts;
        EXPECT_TRUE(HasInk(form, where)) << text->GetDisplayText().ToUTF8();
    }
    EXPECT_GE(texts, 10);

    // The header names the current contact, whichever record that is.
    TextLayoutObjectView* name = NameView(*parts);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetDisplayText().ToUTF8(),
              FieldText(*parts, u"First Name") + " " + FieldText(*parts, u"Last Name"));
    const std::string first = name->GetDisplayText().ToUTF8();
    ASSERT_FALSE(window->SelectRow(3).IsError());
    // The form's views are made again for the record the window moved to.
    window->GetDocViewController()->SetNeedsUpdate(0);
    window->GetDocViewController()->UpdateIfNeeded();
    form = Draw();
    parts = GetLayoutView()->GetPartsView();
    name = NameView(*parts);
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(window->GetCursor()->GetRowOffset(), 3u);
    const std::string third = FieldText(*parts, u"First Name") + " " + FieldText(*parts, u"Last Name");
    EXPECT_NE(third, first);
    EXPECT_EQ(name->GetDisplayText().ToUTF8(), third);
    const IView* nameText = name->GetOwnTextView();
    ASSERT_NE(nameText, nullptr);
    EXPECT_TRUE(HasInk(form, InPicture(*nameText, nameText->GetBounds())));
}

TEST_F(DesignedLayoutTest, TheListsRowsAlternateAndTheCurrentRowIsChecked) {
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(window->GotoLayout(list).IsError());
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    Win::WindowSurface rows = Draw();
    MultiRowViewBuilder* builder = window->GetLayoutViewController()->GetMultiRowViewBuilder();
    ASSERT_NE(builder, nullptr);
    std::vector<IView*> loaded = builder->GetRowStack()->GetLoadedViews();
    std::sort(loaded.begin(), loaded.end(),
              [](IView* a, IView* b) { return a->GetFrame().y < b->GetFrame().y; });
    ASSERT_GE(loaded.size(), 4u);
    ASSERT_EQ(window->GetCursor()->GetRowOffset(), 1u);
    // Row 1 is current: checked; then alternate, plain, alternate.
    const uint32_t kExpected[] = {0xFFF1B8, 0xE3EBF5, 0xF4F7FB, 0xE3EBF5};
    for (size_t i = 0; i < 4; ++i) {
        auto* row = dynamic_cast<PartsView*>(loaded[i]);
        ASSERT_NE(row, nullptr);
        const auto [x, y] = InsidePart(*row, Quarn::LayoutPart::kBodyPart);
        EXPECT_TRUE(Near(rows.At(x, y), kExpected[i]))
            << "row " << i + 1 << ": " << std::hex << Rgb(rows.At(x, y));
    }
}

// A merge field in a list's row in find mode shows that row's request, as a
// field does: the label merges Email, which no field of the list shows, into
// its place beside a narrowed Company field.
TEST_F(DesignedLayoutTest, AMergeFieldInAListInFindModeShowsItsOwnRowsRequest) {
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(window->GotoLayout(list).IsError());
    Quarn::OVLayout* layout = window->GetLayout();
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    for (size_t i = 0; i < store.GetCount(); ++i) {
        Quarn::LayoutObject* object = store.GetAt(i);
        if (object && object->GetType() == Quarn::LayoutObject::kFieldObject &&
            object->GetFieldSpec().GetName(window->GetFileUser()) == u"Company")
            object->SetBounds({360, 55, 70, 20});
    }
    Quarn::LayoutObject* label = layout->AddObject(Quarn::LayoutObject::kTextObject, {280, 55, 75, 20});
    label->SetText(u"<<Email>>");
    ASSERT_TRUE(label->HasTextFlag(Quarn::LayoutObject::kMergeFieldsTextFlag));
    const Quarn::DBFieldSpec occurrence(layout->GetTableAliasKey(), Quarn::KTSerialKey<9>());
    Quarn::KTSerialKey<9> email;
    ASSERT_TRUE(occurrence.GetFieldCatalog(window->GetFileUser())->GetKeyByName(u"Email", email));
    const Quarn::DBFieldSpec emailField(layout->GetTableAliasKey(), email);
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    Draw();

    ASSERT_FALSE(window->EnterFindMode(true).IsError());
    ASSERT_FALSE(window->SetCriterion(emailField, u"ada@").IsError());
    ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
    ASSERT_FALSE(window->SetCriterion(emailField, u"=").IsError());
    const Win::WindowSurface rows = Draw();

    const std::vector<PartsView*> shown = ShownRows();
    ASSERT_EQ(shown.size(), 2u);
    int ink[2] = {0, 0};
    for (const auto& [row, criterion] : {std::pair{0, "ada@"}, std::pair{1, "="}}) {
        SCOPED_TRACE(criterion);
        TextLayoutObjectView* merged = NameView(*shown[size_t(row)]);
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->GetDisplayText().ToUTF8(), criterion);
        const IView* text = merged->GetOwnTextView();
        ASSERT_NE(text, nullptr);
        ink[row] = InkIn(rows, InPicture(*text, text->GetBounds())).count;
    }
    // Each row's picture draws its own text: four glyphs take more ink than one.
    EXPECT_GT(ink[1], 0);
    EXPECT_GT(ink[0], ink[1]);
}

// The list's header and footer stay put above and below its rows: the
// header in its theme's gradient with its column labels, the footer in its
// colour, and the rows scrolling between them, the first one in sight right
// below the header.
TEST_F(DesignedLayoutTest, TheListsHeaderAndFooterStayPutWhileItsRowsScrollBetweenThem) {
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(window->GotoLayout(list).IsError());
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    ScrollView* scrollView = GetLayoutView()->GetEnclosingScrollView();
    ASSERT_NE(scrollView, nullptr);
    MultiRowViewBuilder* builder = window->GetLayoutViewController()->GetMultiRowViewBuilder();
    ASSERT_NE(builder, nullptr);
    HeaderViewController* header = window->GetDocViewController()->GetHeaderController();
    FooterViewController* footer = window->GetDocViewController()->GetFooterController();

    for (const bool scrolled : {false, true}) {
        SCOPED_TRACE(scrolled ? "scrolled ten rows on" : "at the top");
        if (scrolled) {
            scrollView->ScrollTo({0, 10 * kListBodyHeight});
            window->GetRefreshCoordinator().RequestRowRebuild(false);
        }
        const Win::WindowSurface picture = Draw();
        ASSERT_TRUE(header->IsAttached());
        ASSERT_TRUE(footer->IsAttached());
        auto* headerParts = dynamic_cast<PartsView*>(header->GetPartContentView());
        auto* footerParts = dynamic_cast<PartsView*>(footer->GetPartContentView());
        ASSERT_NE(headerParts, nullptr);
        ASSERT_NE(footerParts, nullptr);

        const auto [headerX, headerY] = InsidePart(*headerParts, Quarn::LayoutPart::kHeaderPart);
        EXPECT_TRUE(Near(picture.At(headerX, headerY), 0x3D6A9E, 12))
            << std::hex << Rgb(picture.At(headerX, headerY));
        const auto [footerX, footerY] = InsidePart(*footerParts, Quarn::LayoutPart::kFooterPart);
        EXPECT_TRUE(Near(picture.At(footerX, footerY), 0xDCE5F0))
            << std::hex << Rgb(picture.At(footerX, footerY));
        for (const char16_t* name : {u"Last Name", u"First Name", u"Company", u"City", u"Phone"}) {
            TextLayoutObjectView* label = LabelView(*headerParts, name);
            ASSERT_NE(label, nullptr);
            ASSERT_NE(label->GetOwnTextView(), nullptr);
            EXPECT_TRUE(
                HasInk(picture, InPicture(*label->GetOwnTextView(), label->GetOwnTextView()->GetBounds())))
                << Quarn::unistring(name).ToUTF8();
        }

        // The rows in sight lie between the bands, the first one right below the header.
        const CoordRect headerBand = InPicture(*headerParts, headerParts->GetBounds());
        // Beside the header the window shows its backdrop, as beside the rows.
        if (int(headerBand.Right()) + 10 < picture.width) {
            const uint32_t beside = picture.At(int(headerBand.Right()) + 5, headerY);
            EXPECT_TRUE(Near(beside, 0xE5E5E5, 2)) << std::hex << Rgb(beside);
        }
        const CoordRect footerBand = InPicture(*footerParts, footerParts->GetBounds());
        const CoordRect visible = scrollView->GetVisibleDocumentRect();
        std::vector<PartsView*> shown;
        for (IView* row : builder->GetRowStack()->GetLoadedViews())
            if (row->IsVisible() && row->GetFrame().Intersection(visible).height > 0)
                shown.push_back(dynamic_cast<PartsView*>(row));
        ASSERT_FALSE(shown.empty());
        std::sort(shown.begin(), shown.end(),
                  [](const IView* a, const IView* b) { return a->GetFrame().y < b->GetFrame().y; });
        ASSERT_NE(shown.front(), nullptr);
        EXPECT_EQ(shown.front()->GetRowOffset(), scrolled ? 11u : 1u);
        const CoordRect first = InPicture(*shown.front()->GetParent(), shown.front()->GetFrame());
        EXPECT_NEAR(first.y, headerBand.Bottom(), 1.0);
        // What shows of the last row in sight ends at the footer.
        const CoordRect content = InPicture(*scrollView, scrollView->GetContentView()->GetFrame());
        EXPECT_NEAR(content.y, headerBand.Bottom(), 1.0);
        EXPECT_NEAR(content.Bottom(), footerBand.y, 1.0);
    }
}

// The texts take the looks their objects and theme give them: a label made
// bold draws heavier than it did plain, at the same place; the form's Orders
// field is right-aligned, its value ending at the field's right edge.
TEST_F(DesignedLayoutTest, TextsAreDrawnInTheirObjectsWeightAndAlignment) {
    Win::WindowSurface form = Draw();
    PartsView* parts = GetLayoutView()->GetPartsView();
    ASSERT_NE(parts, nullptr);
    FieldTextView* orders = FieldView(*parts, u"Orders");
    ASSERT_NE(orders, nullptr);
    ASSERT_FALSE(FieldText(*parts, u"Orders").empty());
    const CoordRect box = InPicture(*orders, orders->GetTextFrame());
    const Ink value = InkIn(form, box);
    ASSERT_GT(value.count, 0);
    EXPECT_GE(value.right, int(box.Right()) - 4) << "the value ends at the field's right edge";
    EXPECT_GT(value.left, int(box.x + box.width / 2)) << "and starts in its right half";

    TextLayoutObjectView* label = LabelView(*parts, u"Last Name");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->GetOwnTextView(), nullptr);
    EXPECT_FALSE(label->GetTextStyle(Quarn::OVStyle::kNormal).characters.bold);
    const CoordRect where = InPicture(*label->GetOwnTextView(), label->GetOwnTextView()->GetBounds());
    const Ink plain = InkIn(form, where);
    ASSERT_GT(plain.count, 0);

    Quarn::LayoutObject* object = label->GetLayoutObject();
    ASSERT_NE(object, nullptr);
    object->EditOwnStyle().Set(Quarn::OVStyle::kFontWeight, int32_t(Quarn::OVStyle::kWeightBold));
    window->GetRenderProxyManager()->RestyleObject(object->GetKey(), true);
    form = Draw();
    const Ink bold = InkIn(form, where);
    // The same letters at the same size: the heavier strokes cover clearly more.
    EXPECT_GT(bold.count, plain.count * 5 / 4) << bold.count << " against " << plain.count;
    EXPECT_LE(std::abs(bold.left - plain.left), 1) << "from the same left edge";

    // A font of its own: the letters keep their places (the text is laid out
    // by its sizes alone) and change their shapes; the document font's number
    // draws them as before.
    const auto pixelsIn = [&](const Win::WindowSurface& surface) {
        std::vector<uint32_t> pixels;
        for (int y = int(where.y); y < int(where.Bottom()); ++y)
            for (int x = int(where.x); x < int(where.Right()); ++x) pixels.push_back(surface.At(x, y));
        return pixels;
    };
    object->EditOwnStyle().Set(Quarn::OVStyle::kFontWeight, int32_t(Quarn::OVStyle::kWeightNormal));
    const std::vector<uint32_t> sans = pixelsIn(Draw());
    const struct {
        int32_t font;
        bool changes;
    } fonts[] = {{1, true}, {2, true}, {0, false}};
    for (const auto& f : fonts) {
        object->EditOwnStyle().Set(Quarn::OVStyle::kFontId, f.font);
        window->GetRenderProxyManager()->RestyleObject(object->GetKey(), true);
        const Win::WindowSurface drawn = Draw();
        const std::vector<uint32_t> pixels = pixelsIn(drawn);
        size_t differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != sans[i];
        if (f.changes) {
            EXPECT_GT(differing, size_t(plain.count / 4)) << "font " << f.font;
            EXPECT_LE(std::abs(InkIn(drawn, where).left - plain.left), 2) << "font " << f.font;
        } else {
            EXPECT_EQ(differing, 0u) << "font " << f.font;
        }
    }
}

} // namespace
