// Whether the horizontal ruler shows and edits the paragraphs of the field
// being edited: the layout's text ruler, the window's mode and the field's
// own refusals decide it.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "entry/ActiveObject.h"
#include "entry/TextRulerState.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <functional>
#include <vector>

namespace {

using Quarn::ActiveObjectBase;
using Quarn::DataEntryView;

// Drives the horizontal ruler against a real document window whose City field is entered, and
// checks when the ruler is live and what its markers write into the typed text. SetUp finds the
// field and saves the layout's flags, and TearDown puts those flags back. One test walks a table
// of layout flag, window mode and field flags, entering and leaving City for each row. The other
// enters City once and applies a chain of marker edits, so each expected result builds on the step
// before it.
class TextRulerTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        ASSERT_NE(window, nullptr);
        // The loop has no break, so if several field objects are named City, the last one in the
        // store is used.
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == u"City")
                field = object.get();
        ASSERT_NE(field, nullptr);
        flags = window->GetLayout()->GetLayoutFlags();
    }
    void TearDown() override {
        // TearDown still runs when an assertion in SetUp fails, hence the null checks. The flags
        // go back before the base fixture takes its turn.
        if (window && window->GetLayout()) window->GetLayout()->SetLayoutFlags(flags);
        DocWindowFixture::TearDown();
    }
    void SetTextRuler(bool on) {
        Quarn::OVLayout& layout = *window->GetLayout();
        // Both branches start from the saved flags, not the current ones, so calls don't build on
        // each other. The cast comes before the complement so that the mask is 64 bits wide and
        // keeps the upper flags.
        layout.SetLayoutFlags(on ? flags | Quarn::OVLayout::kTextRulerFlag : flags & ~uint64_t(Quarn::OVLayout::kTextRulerFlag));
    }

    // Points into the layout's object store and doesn't own the object.
    Quarn::LayoutObject* field{nullptr};
    uint64_t flags{0};
};

TEST_F(TextRulerTest, TheTextRulerIsLiveOnlyForAFieldsTextItMayChange) {
    struct Case {
        const char* what;
        bool textRuler;
        int32_t mode;
        uint32_t activeFlags;
        // live is the expected result of the update; pending is whether the update leaves the
        // ruler marked for redrawing. They differ where the ruler is shown but can't be edited.
        bool live, pending;
    };
    const Case cases[] = {
        {"browse mode with the text ruler", true, DataEntryView::kBrowseMode, 0, true, true},
        {"no text ruler: never shown, never pending", false, DataEntryView::kBrowseMode, 0, false, false},
        {"find mode: shown, never live", true, DataEntryView::kFindMode, 0, false, true},
        {"the field refuses editing", true, DataEntryView::kBrowseMode, ActiveObjectBase::kEditRefusedFlag, false,
         true},
        {"the field takes no text styles", true, DataEntryView::kBrowseMode, ActiveObjectBase::kNoTextStyleMenusFlag,
         false, true},
    };
    for (const Case& c : cases) {
        SetTextRuler(c.textRuler);
        ASSERT_FALSE(window->SetUserMode(c.mode, false, false).IsError()) << c.what;
        ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError()) << c.what;
        ActiveObjectBase& active = *window->Quarn::OVWindowModel::GetActiveObject();
        ASSERT_EQ(active.GetKind(), ActiveObjectBase::kTextKind) << c.what;
        // Set after the field is entered, because the flag belongs to the active object.
        active.SetFlag(c.activeFlags, true);
        // Clears earlier marks, such as one left by entering the field, so the pending check below
        // sees only what UpdateTextRulerState sets.
        window->ClearPendingUpdates(OVDocWindow::kPendingTextRuler);
        EXPECT_EQ(UpdateTextRulerState(*window, false), c.live) << c.what;
        EXPECT_EQ(window->IsTextRulerLive(), c.live) << c.what;
        EXPECT_EQ((window->GetPendingUpdates() & OVDocWindow::kPendingTextRuler) != 0, c.pending) << c.what;
        // Editability doesn't depend on the layout flag: the row without a text ruler expects true
        // here although its ruler isn't live.
        EXPECT_EQ(CanEditTextRuler(*window), c.mode == DataEntryView::kBrowseMode && c.activeFlags == 0) << c.what;
        // The idle pass draws the ruler and clears the mark.
        RefreshTextRulerAtIdle(*window);
        EXPECT_EQ(window->GetPendingUpdates() & OVDocWindow::kPendingTextRuler, 0u) << c.what;
        // Taken off before leaving, so a refusal doesn't carry over into the next row.
        active.SetFlag(c.activeFlags, false);
        ASSERT_FALSE(active.ExitObject(true).IsError()) << c.what;
        EXPECT_FALSE(window->IsTextRulerLive()) << c.what << ": leaving the field ends it";
    }
}

} // namespace

namespace {

using Quarn::ParagraphStyle;

// The text ruler's markers over City being typed into: each drag writes the
// text's paragraph settings, within the limits the markers keep.
TEST_F(TextRulerTest, DraggingTheMarkersChangesTheTypedTextsParagraphSettings) {
    SetTextRuler(true);
    ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError());
    auto& active = dynamic_cast<ActiveObject&>(*window->Quarn::OVWindowModel::GetActiveObject());
    ASSERT_FALSE(active.SetText(u"Hello world").IsError());
    ScrollerViewController* scroller = window->GetScrollerViewController();
    ASSERT_NE(scroller, nullptr);
    scroller->Update(false);
    (void)UpdateTextRulerState(*window, true);
    RulerViewController& ruler = *scroller->GetHorizontalRulerController();
    ASSERT_TRUE(ruler.IsTextRuler());
    const float width = float(ruler.GetTextAreaWidth());
    // Leaves room for the fixed positions used below, the furthest being a tab at 55.
    ASSERT_GT(width, 60);
    // Reads the marker afresh on each call, since earlier steps move it.
    const auto marker = [&](int index) { return ruler.GetMarker(tagRulerMarker::kParagraph, index); };
    const auto moved = [](tagRulerMarker m, float position) {
        m.position = position;
        return m;
    };

    struct Step {
        const char* what;
        std::function<void()> act;
        // Settings are in hundredths of a ruler unit: position 36 gives 3600. The right indent is
        // measured inward from the right edge, so width - 10 gives 1000. The first indent is
        // relative to the left one: 18 against 36 gives -1800.
        int32_t left, right, first;
        std::vector<int32_t> tabs;
    };
    // The order matters, as steps accumulate. With Alt the first line stays at 18 while the left
    // margin goes to 40, hence -2200. Tabs stay sorted: dragging 20 to 55 puts it after 50, so
    // index 1 is then the tab at 55.
    const Step steps[] = {
        {"the left margin: the first line goes with it",
         [&] { ruler.ApplyMarker(moved(marker(tagRulerMarker::kLeftMargin), 36), false); }, 3600, 0, 0, {}},
        {"the first line a quarter inch back: a hanging indent",
         [&] { ruler.ApplyMarker(moved(marker(tagRulerMarker::kFirstLine), 18), false); }, 3600, 0, -1800, {}},
        {"the left margin with Alt: the first line keeps its place",
         [&] { ruler.ApplyMarker(moved(marker(tagRulerMarker::kLeftMargin), 40), true); }, 4000, 0, -2200, {}},
        {"the right margin", [&] { ruler.ApplyMarker(moved(marker(tagRulerMarker::kRightMargin), width - 10), false); },
         4000, 1000, -2200, {}},
        {"a new tab", [&] { ruler.InsertTabAt(50); }, 4000, 1000, -2200, {5000}},
        {"another before it", [&] { ruler.InsertTabAt(20); }, 4000, 1000, -2200, {2000, 5000}},
        {"the first tab dragged past the second",
         [&] { ruler.ApplyMarker(moved(ruler.GetMarker(tagRulerMarker::kTab, 0), 55), false); }, 4000, 1000, -2200,
         {5000, 5500}},
        {"a tab dragged off the ruler", [&] { ruler.RemoveTabMarker(ruler.GetMarker(tagRulerMarker::kTab, 1)); },
         4000, 1000, -2200, {5000}},
    };
    for (const Step& step : steps) {
        step.act();
        const Quarn::DBTextStyles& styles = active.GetTextStyles();
        EXPECT_EQ(styles.leftIndent, step.left) << step.what;
        EXPECT_EQ(styles.rightIndent, step.right) << step.what;
        EXPECT_EQ(styles.firstIndent, step.first) << step.what;
        std::vector<int32_t> tabs;
        for (const Quarn::DBTabStop& tab : styles.tabs) tabs.push_back(tab.position);
        EXPECT_EQ(tabs, step.tabs) << step.what;
    }
    EXPECT_EQ(ruler.GetMarkerCount(tagRulerMarker::kTab), 1);
    // The limits keep the margins apart and inside the text's width.
    const tagRulerMarker left = marker(tagRulerMarker::kLeftMargin);
    // The first line hangs 22 before the left margin (40 - 18), so a margin below 22 would push it
    // past the ruler's start.
    EXPECT_FLOAT_EQ(ruler.GetMinPosition(left, false), 22);
    EXPECT_FLOAT_EQ(ruler.GetMaxPosition(left, false), width - 10 - 2);
    // The margins stay 2 apart: the left one is at 40, so the right one stops at 42.
    EXPECT_FLOAT_EQ(ruler.GetMinPosition(marker(tagRulerMarker::kRightMargin), false), 42);
    EXPECT_FLOAT_EQ(ruler.GetMaxPosition(marker(tagRulerMarker::kRightMargin), false), width);
    EXPECT_FLOAT_EQ(ruler.GetMaxPosition(marker(tagRulerMarker::kFirstLine), false), width - 10 - 2);
    // One drag is one step: Undo takes the last back.
    ASSERT_FALSE(active.DoUndo().IsError());
    // The last step removed the tab at 55, so undoing it brings the count from one back to two.
    EXPECT_EQ(active.GetTextStyles().tabs.size(), 2u);
}

} // namespace
