// The views a page's parts print with, on the program's window over the
// bundled solution: one set per part type kept for the job, summaries each
// with their own, every part placed and clipped where its page entry says,
// and its object views slid as measuring slid the part.
#include "ContactsFile.h"
#include "DocWindowFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/SlideMgr.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/PageEntry.h"
#include "print/LayoutViewSliding.h"
#include "print/PartMeasurer.h"
#include "print/PrintedPartViews.h"
#include "print/SlideRecorder.h"
#include "viewkit/CVComposite.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using Quarn::CoordRect;
using Quarn::LayoutPart;

/// A letter page's printable area within half-inch margins.
constexpr CoordRect kArea{36, 36, 540, 720};

// Opens a fresh copy of the sample for each test, so a test may add parts, clear objects or change
// flags without touching another's layout. The window, cursor and top-level view set up here feed
// the helpers below, which turn a part index and a record offset into a page entry and then into
// the part's views.
class PrintedPartViewTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        // The copy is filled before the window opens it, so the row set and the cursor made
        // further down already see the records.
        path = CopyOfSample("Printed Contacts.ovp12");
        std::string error;
        ASSERT_TRUE(ContactsFile::Fill(path, 20, error)) << error;
        Quarn::DBError opened;
        window = dynamic_cast<OVDocWindow*>(mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), opened,
                                                                   {}, {}, false, false, false));
        ASSERT_NE(window, nullptr);
        Quarn::KTSerialKey<9> key;
        ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contacts by Category", key));
        ASSERT_FALSE(window->GotoLayout(key).IsError());
        // The cursor and the top-level view come last, as the row set is asked for only once the
        // window shows the layout the tests print.
        cursor = Quarn::RefCountedObjPtr<Quarn::DBRecordCursor>(new Quarn::DBRecordCursor(window->GetRowSet(), 1));
        top = new DSDocPrintingTopLevelView;
    }
    void TearDown() override {
        // A failed assertion in SetUp ends it early, yet the test framework still runs TearDown,
        // so the view may never have been made. The raw pointer holds a reference that has to be
        // released here.
        if (top) top->Release();
        DocWindowFixture::TearDown();
    }
    // Gives the zero-based index of a part of the type, or -1 when there is none. The count to
    // skip goes down only on a part whose type matches, because the type is tested first: with
    // skip 1 the first match takes it to 0 and the second is returned.
    int16_t PartOfType(int32_t type, int32_t skip = 0) const {
        const Quarn::LayoutPartList& parts = window->GetLayout()->GetPartList();
        for (int32_t index = 0; index < static_cast<int32_t>(parts.GetCount()); ++index)
            if (parts.GetPart(index)->GetType() == type && skip-- == 0) return static_cast<int16_t>(index);
        return -1;
    }
    /// The entry of a part for the record at the offset, at y on the page.
    PageEntry Entry(int16_t partIndex, uint64_t offset, double y, double height, double printed = 0) const {
        PageEntry entry;
        entry.partIndex = partIndex;
        entry.rowKey = window->GetRowSet()->GetRowKey(offset);
        entry.rowOffset = offset;
        // Positions are relative to the printable area, not the sheet: y 100 ends up 136 down the
        // page once the area's 36 point margin is added. The printed amount is the height of the
        // part that earlier pages have already shown.
        entry.y = y;
        entry.printed = printed;
        entry.destination = {0, y, kArea.width, height};
        // The record's offset doubles as its print number, so a test can tell from the number
        // which record a set was last prepared for.
        entry.printRecordNumber = offset;
        return entry;
    }
    // Every test gets its views through here, with the same area, cursor and top-level view, so
    // that only the cache, the entry and the flags can make a difference.
    PartViews Views(PartViewCache& cache, const PageEntry& entry, uint32_t flags = GetPrintRenderFlags(1)) {
        return GetPartViews(cache, entry, kArea, *window, *cursor, 0, flags, *top);
    }
    LayoutObjectViewFactory* Factory() const { return window->GetLayoutViewController()->GetObjectViewFactory(); }

    std::string path;
    OVDocWindow* window{nullptr};
    Quarn::RefCountedObjPtr<Quarn::DBRecordCursor> cursor;
    DSDocPrintingTopLevelView* top{nullptr};
};

TEST_F(PrintedPartViewTest, EachSummaryPrintsWithItsOwnViewsWhileOtherPartsReuseTheirs) {
    // A second sub-summary on Category: both print on one page.
    const Quarn::DBFieldSpec category = window->GetLayout()->GetPartList().GetPart(2)->GetBreakField();
    // The added part is 20 high, which the entry for it below repeats.
    LayoutPart leading(LayoutPart::kLeadingSubSummaryPart, 20, 0);
    leading.SetBreakField(category);
    ASSERT_FALSE(window->GetLayout()->GetPartList().AddPart(leading).IsError());
    // The indexes are looked up after the part is added, since adding one can move the parts that
    // follow it.
    const int16_t body = PartOfType(LayoutPart::kBodyPart);
    const int16_t before = PartOfType(LayoutPart::kLeadingSubSummaryPart);
    const int16_t after = PartOfType(LayoutPart::kTrailingSubSummaryPart);
    ASSERT_GE(body, 0);
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);

    PartViewCache cache(Factory());
    // The first body has to be built. It stays in the cache, so whoever asked for it must not
    // dispose of it after drawing.
    PartViews first = Views(cache, Entry(body, 1, 100, 30));
    EXPECT_TRUE(first.fresh);
    EXPECT_FALSE(first.disposeAfterUse);
    EXPECT_EQ(cache.GetCached(LayoutPart::kBodyPart), first.set);
    EXPECT_EQ(first.set->partsView->GetShownParts(), std::vector<int32_t>{body});
    EXPECT_EQ(first.set->partsView->GetRecordID(), window->GetRowSet()->GetRowKey(1));

    // The entries stack as on a real page: the leading summary covers 80 to 100, the two bodies
    // 100 to 130 and 130 to 160, and the trailing summary starts at 160. Both summaries are asked
    // for before the second body, so the kept body set also has to outlast them.
    PartViews summaryBefore = Views(cache, Entry(before, 1, 80, 20));
    PartViews summaryAfter = Views(cache, Entry(after, 2, 160, 30));
    for (const PartViews* summary : {&summaryBefore, &summaryAfter}) {
        EXPECT_TRUE(summary->fresh);
        EXPECT_TRUE(summary->disposeAfterUse);
        ASSERT_NE(summary->set, nullptr);
    }
    // Two summaries can be alive at the same time, so they must not share a set. Neither enters
    // the cache, which leaves the disposing to the caller, as disposeAfterUse says.
    EXPECT_NE(summaryBefore.set, summaryAfter.set);
    EXPECT_EQ(summaryBefore.set->partsView->GetShownParts(), std::vector<int32_t>{before});
    EXPECT_EQ(summaryAfter.set->partsView->GetShownParts(), std::vector<int32_t>{after});
    EXPECT_EQ(cache.GetCached(LayoutPart::kLeadingSubSummaryPart), nullptr);
    EXPECT_EQ(cache.GetCached(LayoutPart::kTrailingSubSummaryPart), nullptr);

    // The next record's body takes the kept set, back under the top-level view.
    PartViews again = Views(cache, Entry(body, 2, 130, 30));
    // A set that is not fresh has served another record, so everything that depends on the record
    // has to be renewed on it: the record ID and the print number must both be those of record 2
    // though the pointer is the same.
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.set, first.set);
    EXPECT_EQ(again.set->controller->GetLayoutView()->GetParent(), top);
    EXPECT_EQ(again.set->partsView->GetRecordID(), window->GetRowSet()->GetRowKey(2));
    EXPECT_EQ(again.set->controller->GetPrintRecordNumber(), 2u);
}

TEST_F(PrintedPartViewTest, APartIsPlacedWhereItsEntryPutItAndClippedToWhatThePageShows) {
    const int16_t header = PartOfType(LayoutPart::kHeaderPart);
    const int16_t body = PartOfType(LayoutPart::kBodyPart);
    // Header 50 and body 30 high in the layout.
    struct Case {
        const char* name;
        PageEntry entry;
        CoordRect clip;
        CoordRect parts;
    };
    // The clip's frame includes the area's origin, while the parts view is placed inside the clip.
    // The cut body starts at 700 + 36 = 736 and shows 20 of its 30 points, ending at 756, the
    // area's bottom. The continued one has 18 points behind it, so its view starts at -18 and its
    // last 12 points fill the clip exactly.
    const Case cases[] = {
        {"a body", Entry(body, 1, 100, 30), {36, 136, 540, 30}, {0, 0, 540, 30}},
        {"a body cut by the page's end", Entry(body, 1, 700, 20), {36, 736, 540, 20}, {0, 0, 540, 30}},
        {"the rest of a body continued from the page before", Entry(body, 1, 50, 12, 18), {36, 86, 540, 12},
         {0, -18, 540, 30}},
        {"a header: the clip runs to the area's bottom", Entry(header, 1, 0, 50), {36, 36, 540, 720},
         {0, 0, 540, 50}},
    };
    for (const Case& c : cases) {
        // A new cache for each case keeps a body from taking over a set that an earlier case has
        // already placed.
        PartViewCache cache(Factory());
        PartViews views = Views(cache, c.entry);
        ASSERT_NE(views.set, nullptr) << c.name;
        EXPECT_EQ(views.set->clip->GetFrame(), c.clip) << c.name;
        EXPECT_EQ(views.set->partsView->GetFrame(), c.parts) << c.name;
        // The layout view covers the whole area in every case; only the clip and the parts view
        // inside it follow the entry.
        EXPECT_EQ(views.set->controller->GetLayoutView()->GetFrame(), kArea) << c.name;
    }
}

TEST_F(PrintedPartViewTest, OnAPreviewedPageEachPartsBandCoversWhatThePartShows) {
    // The mode is switched before any views are made, so that they are built for Preview from the
    // start.
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kPreviewMode).IsError());
    const int16_t header = PartOfType(LayoutPart::kHeaderPart);
    const int16_t body = PartOfType(LayoutPart::kBodyPart);
    const int16_t footer = PartOfType(LayoutPart::kFooterPart);
    ASSERT_GE(footer, 0);
    // One cache serves all four entries, so the second body entry tests a reused set and not
    // another new one.
    PartViewCache cache(Factory());
    // Parts below the layout's top show it from their own top; a kept set
    // shows the next record's part just as well.
    const std::pair<int16_t, uint64_t> parts[] = {{header, 1}, {body, 1}, {footer, 1}, {body, 2}};
    for (const auto& [part, record] : parts) {
        // The entry takes the part's full height from the layout, so nothing is cut off and the
        // band can be compared with the whole of the parts view.
        const double height = double(window->GetLayout()->GetPartList().GetPart(part)->GetHeight());
        PartViews views = Views(cache, Entry(part, record, 100, height));
        ASSERT_NE(views.set, nullptr) << part;
        const IView* band = views.set->partsView->GetPartBlockView(part);
        ASSERT_NE(band, nullptr) << part;
        // The band's frame is in the parts view's own coordinates. Equal rectangles mean that it
        // starts at the top of the view, even for a footer, whose top lies far down the layout.
        EXPECT_EQ(band->GetFrame(), views.set->partsView->GetBounds()) << part << " record " << record;
    }
}

TEST_F(PrintedPartViewTest, TheLayoutViewTakesThePrintTypesRenderFlags) {
    const int16_t body = PartOfType(LayoutPart::kBodyPart);
    for (const int16_t printType : {1, 2, 3, 4, 5, 6}) {
        // Without a new cache for each print type, the body set kept from the type before could be
        // handed out again and hide flags that were not passed on.
        PartViewCache cache(Factory());
        PartViews views = Views(cache, Entry(body, 1, 0, 30), GetPrintRenderFlags(printType));
        // The expected value comes from the same function as the flags passed in, so this checks
        // that they arrive unchanged, not which bits a print type stands for.
        EXPECT_EQ(views.set->controller->GetLayoutView()->GetPrintFlags(), GetPrintRenderFlags(printType))
            << printType;
        EXPECT_TRUE(views.set->controller->GetLayoutView()->IsPrinting());
    }
}

/// A body 80 high that follows its record: the City field, 45 high, slides
/// up to the height of its one line, the text below it slides up and lets
/// the body shrink, and a note beside the field does not print.
class SlidingPartViewTest : public PrintedPartViewTest {
protected:
    void SetUp() override {
        PrintedPartViewTest::SetUp();
        ContactsFile::FieldKeys keys;
        ASSERT_TRUE(ContactsFile::ReadFieldKeys(path, keys));
        Quarn::OVLayout* layout = window->GetLayout();
        body = PartOfType(LayoutPart::kBodyPart);
        ASSERT_GE(body, 0);
        // The height is set before the top is read, and the objects are then placed from that top,
        // because object frames are in layout coordinates and not relative to their part.
        layout->GetPartList().SetPartHeight(body, 80);
        const double top = layout->GetPartList().GetPart(body)->GetTop();
        // Clearing the layout leaves the three objects below as the only ones that can slide,
        // shrink or hold the body open.
        layout->GetObjectStore().RemoveAll();
        // Within the body the field covers 5 to 50 and the text 55 to 67, a gap of 5 that sliding
        // has to keep. The note starts at x 220, clear of the field's right edge at 210.
        city = &layout->AddFieldObject(Quarn::DBFieldSpec(keys.occurrence, keys.city), {10, top + 5, 200, 45});
        city->SetFlag(Quarn::SlideMgr::kSlideUp | Quarn::SlideMgr::kShrinkPart, true);
        below = &layout->AddTextObject(u"end", {10, top + 55, 100, 12});
        below->SetFlag(Quarn::SlideMgr::kSlideUp | Quarn::SlideMgr::kShrinkPart, true);
        note = &layout->AddTextObject(u"note", {220, top + 5, 100, 12});
        note->SetFlag(kObjectNotPrinted, true);
    }

    // The compared state is just the frame and the visibility, so two whole maps can be checked
    // for equality with a single expectation.
    struct Shown {
        CoordRect frame;
        bool visible;
        bool operator==(const Shown&) const = default;
    };
    using Key = std::pair<uint64_t, int16_t>;
    /// Every object view of the set by object and repetition.
    static std::map<Key, LayoutObjectView*> ObjectViews(const PartViews& views) {
        std::vector<LayoutObjectView*> found;
        CollectLayoutObjectViews(views.set->partsView, found, false);
        std::map<Key, LayoutObjectView*> byKey;
        for (LayoutObjectView* view : found)
            byKey[{view->GetObjectKey().GetValue(), view->GetRepetition()}] = view;
        return byKey;
    }
    // Copies the values out of the views, so a snapshot taken before sliding stays as it was while
    // the same views move.
    static std::map<Key, Shown> Geometry(const PartViews& views) {
        std::map<Key, Shown> shown;
        for (const auto& [key, view] : ObjectViews(views))
            shown[key] = {view->GetFrame(), view->IsVisible()};
        return shown;
    }
    // Repetitions count from 1. The map is built anew on each call, and a key that is not in it
    // yields null, so a test should check the result where the view might be absent.
    LayoutObjectView* ViewOf(const PartViews& views, const Quarn::LayoutObject* object, int16_t repetition = 1) {
        return ObjectViews(views)[{object->GetKey().GetValue(), repetition}];
    }

    int16_t body{-1};
    // These point at objects in the layout's store and are used after more objects have been
    // added, which relies on the store not moving them.
    Quarn::LayoutObject* city{nullptr};
    Quarn::LayoutObject* below{nullptr};
    Quarn::LayoutObject* note{nullptr};
};

TEST_F(SlidingPartViewTest, ReplayingAnEntrysStepsPutsItsViewsWhereMeasuringDid) {
    // The controller holds the recorded steps. The measuring and the replaying recorder are built
    // on it with the same two numbers, which is how the second finds what the first stored.
    DSDocPreviewControllerBase controller(window);
    const PageEntry entry = Entry(body, 1, 100, 80);

    PartViewCache measuringCache(Factory());
    const PartViews measuring = Views(measuringCache, entry);
    ASSERT_NE(measuring.set, nullptr);
    LayoutView* measured = measuring.set->controller->GetLayoutView();
    const std::map<Key, Shown> laidOut = Geometry(measuring);
    SlideRecorder recorder(controller, 1, 1, GetPrintRenderFlags(1));
    // Registering comes first, as it works out the sliding and records it; applying then puts the
    // result on the views.
    RegisterSlidingObjects(*measured, recorder, body, *cursor);
    ApplySlidingAndHiding(*measured, recorder);
    const std::map<Key, Shown> slid = Geometry(measuring);
    const Key endText{below->GetKey().GetValue(), 1};
    EXPECT_LT(slid.at(endText).frame.y, laidOut.at(endText).frame.y) << "the text moved up into the room given up";
    EXPECT_EQ(slid.at(endText).frame.height, laidOut.at(endText).frame.height);
    EXPECT_FALSE(ViewOf(measuring, note)->IsVisible());
    const Key cityField{city->GetKey().GetValue(), 1};
    EXPECT_LT(slid.at(cityField).frame.height, 20) << "the field shrank to its value";
    // The text rises by exactly the height the field lost. Had the field gone from 45 to 15, the
    // text would move 30 points, from 55 to 25 in the body, and the gap of 5 between them would
    // remain.
    EXPECT_EQ(laidOut.at(endText).frame.y - slid.at(endText).frame.y,
              laidOut.at(cityField).frame.height - slid.at(cityField).frame.height);

    // Printing the page later builds the part afresh and replays the steps.
    PartViewCache printingCache(Factory());
    const PartViews printing = Views(printingCache, entry);
    LayoutView* printed = printing.set->controller->GetLayoutView();
    // The newly built views must match the layout before any replay, or the later match with the
    // measured geometry would prove nothing about the steps.
    EXPECT_EQ(Geometry(printing), laidOut);
    SlideRecorder replaying(controller, 1, 1, GetPrintRenderFlags(1));
    // Recording is turned off before the replay, so the stored steps are read without being added
    // a second time.
    replaying.SetRecording(false);
    ASSERT_TRUE(replaying.Replay(*printed, body));
    // This is checked before applying: the replay itself has already hidden the note, without help
    // from the call that follows.
    EXPECT_FALSE(ViewOf(printing, note)->IsVisible()) << "the object states are replayed onto the views";
    ApplySlidingAndHiding(*printed, replaying);
    EXPECT_EQ(Geometry(printing), slid);
    // The replay has to restore the manager's totals as well as the frames, because the shrink
    // decides how much shorter the part is.
    EXPECT_EQ(replaying.GetSlideMgr().GetTotalShrink(), recorder.GetSlideMgr().GetTotalShrink());

    // The kept set, taken again for the next record, starts from the layout's geometry.
    SlideRecorder nothingSlid(controller, 1, 9, GetPrintRenderFlags(1));
    // This recorder has nothing registered or replayed, yet the text returns to its first frame.
    // Applying must therefore start from the layout's geometry and not from where the views stand,
    // or the slides of one record would add to those of the next.
    ApplySlidingAndHiding(*printed, nothingSlid);
    EXPECT_EQ(ViewOf(printing, below)->GetFrame(), laidOut.at(endText).frame);
    controller.Reset(true);
}

TEST_F(SlidingPartViewTest, AGroupsMembersSlideOneByOneAndOneThatDoesNotPrintGivesUpItsRoom) {
    // Under the City field, beside the text below it: a group of a member
    // kept off the page and one under it, both sliding up.
    Quarn::OVLayout* layout = window->GetLayout();
    const double top = layout->GetPartList().GetPart(body)->GetTop();
    // The group covers 55 to 78 in the body, its hidden member 55 to 65 and the printing one 66 to
    // 78, leaving a gap of 1 between them. Members too are given in layout coordinates; the parent
    // key alone ties them to the group.
    Quarn::LayoutObject* group = layout->AddObject(Quarn::LayoutObject::kGroupObject, {120, top + 55, 80, 23});
    ASSERT_NE(group, nullptr);
    Quarn::LayoutObject* gone = &layout->AddTextObject(u"gone", {120, top + 55, 80, 10});
    gone->SetFlag(Quarn::SlideMgr::kSlideUp | kObjectNotPrinted, true);
    gone->SetParentKey(group->GetKey());
    Quarn::LayoutObject* kept = &layout->AddTextObject(u"kept", {120, top + 66, 80, 12});
    kept->SetFlag(Quarn::SlideMgr::kSlideUp, true);
    kept->SetParentKey(group->GetKey());

    DSDocPreviewControllerBase controller(window);
    PartViewCache cache(Factory());
    const PartViews views = Views(cache, Entry(body, 1, 100, 80));
    ASSERT_NE(views.set, nullptr);
    ASSERT_NE(ViewOf(views, kept), nullptr);
    // Where a view stands in the part, whatever views lie between.
    const auto topInPart = [&](IView* view) {
        double top = 0;
        for (IView* at = view; at && at != views.set->partsView; at = at->GetParent())
            top += double(at->GetFrame().y);
        return top;
    };
    const std::map<Key, Shown> laidOut = Geometry(views);
    const double keptBefore = topInPart(ViewOf(views, kept));
    LayoutView* layoutView = views.set->controller->GetLayoutView();
    SlideRecorder recorder(controller, 1, 1, GetPrintRenderFlags(1));
    RegisterSlidingObjects(*layoutView, recorder, body, *cursor);
    ApplySlidingAndHiding(*layoutView, recorder);
    const std::map<Key, Shown> slid = Geometry(views);

    const Key cityField{city->GetKey().GetValue(), 1}, keptText{kept->GetKey().GetValue(), 1};
    const double cityGave = laidOut.at(cityField).frame.height - slid.at(cityField).frame.height;
    // If the field gave up nothing, the sum below would test only the hidden member's share.
    ASSERT_GT(cityGave, 0);
    EXPECT_FALSE(ViewOf(views, gone)->IsVisible());
    // The hidden member gives up its height of 10 but not the gap of 1 after it. If the field gave
    // up 30, the printing member would rise by 40, from 66 to 26.
    EXPECT_DOUBLE_EQ(keptBefore - topInPart(ViewOf(views, kept)), cityGave + 10)
        << "the member moves into what the field and the member kept off the page gave up";
    EXPECT_TRUE(slid.at(keptText).visible);
    // The group grew over its member that slid above its top, so that nothing cuts it off.
    IView* groupView = ViewOf(views, group);
    ASSERT_NE(groupView, nullptr);
    // A member that rises more than 11 points passes the group's original top at 55, so the
    // group's view has to reach up at least as far.
    EXPECT_LE(topInPart(groupView), topInPart(ViewOf(views, kept)));
    controller.Reset(true);
}

TEST_F(SlidingPartViewTest, ABlankRecordSlidesNoViewAndStoresNoSteps) {
    DSDocPreviewControllerBase controller(window);
    PartViewCache cache(Factory());
    const PartViews views = Views(cache, Entry(body, 1, 100, 80), GetPrintRenderFlags(3));
    const std::map<Key, Shown> laidOut = Geometry(views);
    LayoutView* layoutView = views.set->controller->GetLayoutView();
    // The calls are the same as when measuring an ordinary record, and only the flags differ, so
    // it is print type 3 that keeps the field and the text in place and the controller without
    // steps.
    SlideRecorder recorder(controller, 1, 1, GetPrintRenderFlags(3));
    RegisterSlidingObjects(*layoutView, recorder, body, *cursor);
    ApplySlidingAndHiding(*layoutView, recorder);
    Quarn::KTPosition steps;
    EXPECT_FALSE(controller.FindSlideRecords(1, 1, steps));
    EXPECT_EQ(ViewOf(views, below)->GetFrame(), laidOut.at({below->GetKey().GetValue(), 1}).frame);
    EXPECT_EQ(ViewOf(views, city)->GetFrame(), laidOut.at({city->GetKey().GetValue(), 1}).frame);
    EXPECT_FALSE(ViewOf(views, note)->IsVisible()) << "what does not print is left out of a blank record too";
    controller.Reset(true);
}

TEST_F(SlidingPartViewTest, ARepetitionShrunkToOnePointIsHiddenAndItsNeighboursCloseItsBorders) {
    struct Case {
        const char* name;
        bool slides;
        bool across;
        double extents[3];
        bool shown[3];
        int16_t first;
        int16_t last;
    };
    // The extents are heights for repetitions stacked down and widths for those laid across. One
    // of 1 point or less hides the repetition, while 2 points keep it. First and last name the
    // outermost repetitions still shown, counted from 1, which are the ones to keep their outer
    // borders.
    const Case cases[] = {
        {"the middle one at 1 point", true, false, {15, 1, 15}, {true, false, true}, 1, 3},
        {"the middle one at 2 points", true, false, {15, 2, 15}, {true, true, true}, 1, 3},
        {"the last one gone: the second is last", true, false, {15, 15, 0}, {true, true, false}, 1, 2},
        {"the first one gone: the second is first", true, false, {1, 15, 15}, {false, true, true}, 2, 3},
        {"across, the middle one 1 point wide", true, true, {60, 1, 60}, {true, false, true}, 1, 3},
        {"across, the last one at 1 point", true, true, {60, 60, 1}, {true, true, false}, 1, 2},
        {"a field that does not slide keeps them", false, false, {15, 1, 15}, {true, true, true}, 1, 3},
    };
    for (const Case& c : cases) {
        // The field is shared by all cases and starts with sliding switched on, so each case sets
        // or clears the flags, and the count below, before its views are built. A negative count
        // lays the repetitions across.
        city->SetFlag(Quarn::SlideMgr::kSlideFlags, c.slides);
        city->SetRepetitionsShown(c.across ? -3 : 3);
        DSDocPreviewControllerBase controller(window);
        PartViewCache cache(Factory());
        const PartViews views = Views(cache, Entry(body, 1, 100, 80));
        SlideRecorder recorder(controller, 1, 1, GetPrintRenderFlags(1));
        Quarn::SlideMgr& manager = recorder.GetSlideMgr();
        for (int16_t repetition = 1; repetition <= 3; ++repetition) {
            const CoordRect frame = c.across ? CoordRect{60.0 * repetition, 10, 60, 15}
                                             : CoordRect{10, 15.0 * repetition, 200, 15};
            // The repetitions are entered by hand, without registering the part's objects, so that
            // each gets exactly the extent its case names, whatever the record's value would need.
            // They touch one another: tops at 15, 30 and 45, or left edges at 60, 120 and 180.
            manager.AddObject(city->GetKey(), repetition, frame, city->GetFlags());
            const double extent = c.extents[repetition - 1];
            if (c.across)
                recorder.ShrinkObjectAndRecord(city->GetKey(), repetition, 15, extent, 0);
            else
                recorder.ShrinkObjectAndRecord(city->GetKey(), repetition, extent, 0, 1);
        }
        // This runs once, after all three have their extents, as the outcome for one repetition
        // depends on the others. The last argument is 1 across and 0 down, the reverse of the one
        // passed for each repetition above.
        recorder.ShrinkRepeatingFieldsAndRecord(city->GetKey(), city->GetFlags(), c.across ? 1 : 0);
        for (int16_t repetition = 1; repetition <= 3; ++repetition) {
            LayoutObjectView* view = ViewOf(views, city, repetition);
            ASSERT_NE(view, nullptr) << c.name;
            // The block views that carry the borders have to exist before the shrink is applied
            // and they are read below.
            view->BuildSubviewsIfNeeded();
            const CoordRect frame = *manager.GetLayoutObjRecordFrame(city->GetKey(), repetition);
            recorder.ApplyRepetitionShrink(*view, frame);
            EXPECT_EQ(view->IsVisible(), c.shown[repetition - 1]) << c.name << " " << repetition;
            // A hidden repetition still takes the manager's frame, so this is checked before the
            // hidden ones are skipped.
            EXPECT_EQ(view->GetFrame(), frame) << c.name << " " << repetition;
            if (!view->IsVisible()) continue;
            const CSSBlockView* self = view->GetSelfBlockView();
            const CSSBlockView* inner = view->GetInnerBlockView();
            ASSERT_NE(self, nullptr);
            ASSERT_NE(inner, nullptr);
            // Each shown repetition hides the border on the side where another one precedes or
            // follows it. With extents 1, 15 and 15 the second becomes the first: it keeps its top
            // and hides its bottom, and the third hides its top and keeps its bottom.
            EXPECT_EQ(c.across ? self->hideLeft : self->hideTop, repetition != c.first) << c.name << " " << repetition;
            EXPECT_EQ(c.across ? self->hideRight : self->hideBottom, repetition != c.last)
                << c.name << " " << repetition;
            // The inner block marks only its trailing edge, the right one across and the bottom
            // one down, and the last shown repetition must not have the mark.
            EXPECT_EQ(c.across ? inner->rightIsRepetitionBorder : inner->bottomIsRepetitionBorder,
                      repetition != c.last)
                << c.name << " " << repetition;
        }
        controller.Reset(true);
    }
}

} // namespace
