// Preview mode over a window of the sample filled with 200 contacts: pages
// arranged as they are asked for, the page kept as a recorded picture, drawn
// at the window's zoom and copied to the clipboard.
#include "ContactsFile.h"
#include "DocWindowFixture.h"

#include "basekit/UniversalPath.h"
#include "commands/EditCommands.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/KTPosition.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XScrap.h"
#include "print/ProDocPreviewController.h"
#include "ui/dialogs/AppUIState.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/XWinMetafileRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using C = IDocPreviewController;
using Quarn::DataEntryView;

// Each test starts on "Contact List" in a window that SetUp opens over a filled copy of the
// sample, replacing the window from the base fixture. Preview is left to the tests, because some
// must first change the layout, the sort order or the found set, and one checks what happens
// outside preview.
class PreviewTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        const std::string path = CopyOfSample("Previewed Contacts.ovp12");
        std::string error;
        // The contacts are written to the copy before the application opens it, so the window
        // finds them there from the start.
        ASSERT_TRUE(ContactsFile::Fill(path, 200, error)) << error;
        Quarn::DBError opened;
        window = dynamic_cast<OVDocWindow*>(mApp->OpenDatabaseFile(Quarn::UniversalPath::FromPlatform(path), opened,
                                                                   {}, {}, false, false, false));
        ASSERT_NE(window, nullptr);
        GotoLayout(u"Contact List");
    }
    // A failed ASSERT here returns from this helper only; the calling test runs on with the
    // failure recorded. The same holds for EnterPreview.
    void GotoLayout(const char16_t* name) {
        Quarn::KTSerialKey<9> key;
        ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(name, key));
        ASSERT_FALSE(window->GotoLayout(key).IsError());
    }
    void EnterPreview() { ASSERT_FALSE(window->SetUserMode(DataEntryView::kPreviewMode).IsError()); }
    // The cast is unchecked and the result is dereferenced, so call this only after EnterPreview.
    // The first test checks the controller's type with a dynamic_cast.
    ProDocPreviewControllerWin& Preview() {
        return *static_cast<ProDocPreviewControllerWin*>(window->GetActivePreviewController());
    }
    // Only the found-or-not answer matters here; the position of the entries is dropped. It tells
    // whether a page was really arranged, which the stored page count alone does not.
    bool HasEntries(int64_t page) {
        Quarn::KTPosition entries;
        return Preview().FindPageEntries(page, entries);
    }
};

TEST_F(PreviewTest, PagesAreArrangedAsFarAsTheyAreAskedFor) {
    EXPECT_EQ(window->GotoPreviewPage(3), 0) << "outside preview there is no page";
    EnterPreview();
    ProDocPreviewControllerWin* preview = dynamic_cast<ProDocPreviewControllerWin*>(window->GetActivePreviewController());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetCurrentPage(), 1);
    EXPECT_EQ(preview->GetStoredPageCount(), 1);

    // The list is uniform: page 5 with 3 stored is arranged alone.
    EXPECT_EQ(window->GotoPreviewPage(3), 3);
    EXPECT_EQ(window->GotoPreviewPage(5), 5);
    EXPECT_FALSE(HasEntries(4));
    EXPECT_TRUE(HasEntries(5));
    EXPECT_FALSE(preview->IsPaginationComplete());

    // Back to page 2: nothing more is arranged.
    const uint32_t flags = preview->GetFlags();
    EXPECT_EQ(window->GotoPreviewPage(2), 2);
    // The count follows the highest page reached, not the number of pages arranged: it is 5
    // although page 4 has no entries.
    EXPECT_EQ(preview->GetStoredPageCount(), 5);
    EXPECT_EQ(preview->GetFlags(), flags);

    // The last-page marker paginates to the end and has the status area refreshed.
    window->GetPendingUpdates();
    // kLastPage is a marker rather than a page number, so a result below it shows that it was
    // resolved to a real page.
    EXPECT_LT(window->GotoPreviewPage(C::kLastPage), C::kLastPage);
    EXPECT_TRUE(preview->IsPaginationComplete());
    const int64_t last = preview->GetStoredPageCount();
    EXPECT_GT(last, 5);
    EXPECT_EQ(preview->GetCurrentPage(), last);
    // Comparing with the full mask requires both bits, 0x200 and 0x10; a plain non-zero test would
    // pass with just one of them.
    EXPECT_EQ(window->GetPendingUpdates() & 0x210u, 0x210u);
    // Once complete, a page beyond selects the last one stored.
    EXPECT_EQ(window->GotoPreviewPage(last + 40), last);
    EXPECT_EQ(window->GotoPreviewPage(2), 2);

    // Leaving preview ends the controller; the page is 0 there again.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    EXPECT_EQ(window->GotoPreviewPage(2), 0);
}

// The counterpart of the uniform list: the same jump from page 3 to page 5 must leave page 4
// arranged as well.
TEST_F(PreviewTest, ASubSummaryLayoutArrangesEveryPageUpToTheOneAskedFor) {
    GotoLayout(u"Contacts by Category");
    Quarn::DBSortSpec byCategory;
    // The sort field is read from the break field of the layout's part 2, so the records are
    // grouped by the very field the sub-summary breaks on.
    byCategory.AddEntry(Quarn::DBSortSpec::Entry(
        Quarn::DBFieldSpec(window->GetLayout()->GetTableAliasKey(),
                           window->GetLayout()->GetPartList().GetPart(2)->GetBreakField().GetFieldKey())));
    // Sorting comes before EnterPreview so that the first pagination already sees the sorted
    // records.
    ASSERT_FALSE(window->SortRecords(false, &byCategory).IsError());
    EnterPreview();
    EXPECT_EQ(window->GotoPreviewPage(3), 3);
    EXPECT_EQ(window->GotoPreviewPage(5), 5);
    for (int64_t page = 1; page <= 5; ++page)
        EXPECT_TRUE(HasEntries(page)) << page;
}

TEST_F(PreviewTest, ThePageIsDrawnFromItsPictureAndFromAnImageAtOtherZooms) {
    EnterPreview();
    ProDocPreviewControllerWin& preview = Preview();
    ASSERT_TRUE(preview.RenderCurrentPage());
    int32_t width = 0, height = 0;
    ASSERT_TRUE(XWinMetafileRecorder::ReadPageSize(preview.GetPictureBytes(), width, height));
    Quarn::CoordRect area;
    window->GetPrintableArea(area);
    // The recorded page size is rounded up to whole units, so a width of 540.2 would give 541. The
    // image below is instead scaled first and then rounded to the nearest pixel: 2 * 540.2 =
    // 1080.4 gives 1080.
    EXPECT_EQ(width, int32_t(std::ceil(double(area.width))));
    EXPECT_EQ(height, int32_t(std::ceil(double(area.height))));

    const Quarn::CoordRect rect{Quarn::Coord(0), Quarn::Coord(0), area.width, area.height};
    RecordingGraphics atOne;
    EXPECT_TRUE(preview.DrawPicture(atOne, rect));
    // At zoom 1 the picture is replayed straight into the graphics, so no image is cached.
    EXPECT_EQ(preview.GetCachedImage(), nullptr);
    EXPECT_FALSE(atOne.GetCalls().empty());

    window->RetainScaleFactor(2.0);
    RasterGraphics atTwo(1400, 1800, 2.0);
    EXPECT_TRUE(preview.DrawPicture(atTwo, rect));
    ASSERT_NE(preview.GetCachedImage(), nullptr);
    EXPECT_EQ(preview.GetCachedImage()->GetWidth(), int(std::lround(2 * double(area.width))));
    EXPECT_EQ(preview.GetCachedImage()->GetHeight(), int(std::lround(2 * double(area.height))));
    EXPECT_FLOAT_EQ(preview.GetCachedZoom(), 2.0f);

    window->RetainScaleFactor(1.0);
    RecordingGraphics again;
    EXPECT_TRUE(preview.DrawPicture(again, rect));
    EXPECT_EQ(preview.GetCachedImage(), nullptr) << "back at 100 % the image goes";

    // A page change drops the picture; the next drawing records it again.
    (void)window->GotoPreviewPage(2);
    // Dropping the picture keeps page 1 from being drawn or copied as page 2.
    EXPECT_FALSE(preview.HasPicture());
    EXPECT_TRUE(preview.RenderCurrentPage());
}

TEST_F(PreviewTest, CopyPutsThePagesBytesOnTheClipboardAsAMetafile) {
    EnterPreview();
    ProDocPreviewControllerWin& preview = Preview();
    XScrap::ClearScrap();
    EXPECT_FALSE(preview.CopyPictureToClipboard()) << "no picture yet";
    ASSERT_TRUE(preview.RenderCurrentPage());
    // The bit is cleared first so that finding it set afterwards can only come from this copy.
    CommandStateWord() &= ~kClipboardChangedState;
    EXPECT_TRUE(preview.CopyPictureToClipboard());
    EXPECT_NE(CommandStateWord() & kClipboardChangedState, 0u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(XScrap::GetScrap(Quarn::QuadChar::kType_META, bytes));
    EXPECT_EQ(bytes, preview.GetPictureBytes());

    // Through Edit > Copy too, after a page change.
    (void)window->GotoPreviewPage(2);
    // Without this, the metafile of page 1 copied above could satisfy the GetScrap below.
    XScrap::ClearScrap();
    // RenderCurrentPage is not called after the page change, so the command itself has to record
    // page 2 before it can copy it.
    EXPECT_FALSE(CopyRecordOrSelection(*window, false).IsError());
    ASSERT_TRUE(XScrap::GetScrap(Quarn::QuadChar::kType_META, bytes));
    EXPECT_EQ(bytes, preview.GetPictureBytes());
    RecordingGraphics replayed;
    EXPECT_TRUE(XWinMetafileRecorder::Replay(bytes, replayed));
}

TEST_F(PreviewTest, AFailedPaginationShowsTheEmptyPaper) {
    // The found set is emptied before preview begins, so there is never an arranged page to fall
    // back on.
    window->GetRowSet()->SetRows({});
    EnterPreview();
    ProDocPreviewControllerWin& preview = Preview();
    EXPECT_FALSE(preview.RenderCurrentPage());
    EXPECT_FALSE(preview.HasPicture());
    CVPreviewDisplay* display = window->GetPreviewDisplay();
    window->UpdateViewsNow(false);
    display = window->GetPreviewDisplay();
    ASSERT_NE(display, nullptr);
    RecordingGraphics content;
    // The content view draws the page's picture and so records no calls here; the paper is drawn
    // by the display itself, checked next.
    display->GetContentView()->DrawView(content, display->GetContentView()->GetBounds());
    EXPECT_TRUE(content.GetCalls().empty());
    // The paper: grey, the sheet, the printable area white with its dashed edge.
    RecordingGraphics paper;
    display->DrawView(paper, display->GetBounds());
    int fills = 0;
    bool dashed = false;
    for (const RecordingGraphics::Call& call : paper.GetCalls()) {
        // The comparison adds 1 for a FillRect and 0 for any other call. The expected 3 are the
        // grey, the sheet and the printable area.
        fills += call.op == RecordingGraphics::Op::FillRect;
        dashed = dashed || call.op == RecordingGraphics::Op::Dash;
    }
    EXPECT_EQ(fills, 3);
    EXPECT_TRUE(dashed);
    XScrap::ClearScrap();
    // The clipboard was cleared just before, so the missing metafile below shows that the failed
    // copy put none there.
    EXPECT_EQ(CopyRecordOrSelection(*window, false).GetError(), 2);
    EXPECT_FALSE(XScrap::TestScrap(Quarn::QuadChar::kType_META));
}

TEST_F(PreviewTest, TheContextMenuOffersCopyAndThePrintCommands) {
    EnterPreview();
    window->UpdateViewsNow(false);
    const size_t from = Testing::ScriptedUser::GetTranscript().size();
    XScrap::ClearScrap();
    // The answer must be queued before the menu is shown, since the scripted user gives it while
    // ShowPreviewContextMenu runs.
    Testing::ScriptedUser::Queue(Testing::Answer::Choice(u"Copy"));
    ShowPreviewContextMenu(*window, {Quarn::Coord(100), Quarn::Coord(100)});
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_GT(transcript.size(), from);
    const Testing::TranscriptEntry& shown = transcript.back();
    EXPECT_EQ(shown.shown.kind, Testing::ShownKind::kPopupMenu);
    const std::u16string& text = shown.shown.text;
    const size_t copy = text.find(u"Copy"), setup = text.find(u"Setup"), print = text.find(u"Print...");
    // These checks are needed beside the order check: a missing "Setup" would give npos, the
    // largest size_t, and the comparison copy < setup would still hold.
    EXPECT_NE(copy, std::u16string::npos);
    EXPECT_NE(setup, std::u16string::npos);
    EXPECT_NE(print, std::u16string::npos);
    EXPECT_LT(copy, setup);
    EXPECT_TRUE(XScrap::TestScrap(Quarn::QuadChar::kType_META)) << "Copy chosen copies the page";
}

} // namespace
