// Typing into a date field whose calendar is open, and editing the notes of
// the Calls portal, played from the sample's run scripts as a user plays
// them: what the pictures show and what the file keeps afterwards.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "viewkit/IImage.h"
#include "win/WinMonthCal.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

/// Text and caret are drawn in near black; boxes and backgrounds are lighter.
bool IsInk(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return (pixel >> 24) > 0x80 && red < 0x80 && green < 0x80 && blue < 0x80;
}

/// The inked pixels of each column of a band of the picture.
std::vector<int> InkByColumn(const IImage& image, int left, int right, int top, int bottom) {
    std::vector<int> counts;
    for (int x = left; x < right; ++x) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            count += IsInk(image.GetPixel(x, y)) ? 1 : 0;
        counts.push_back(count);
    }
    return counts;
}

int InkIn(const IImage& image, int left, int right, int top, int bottom) {
    int total = 0;
    for (int count : InkByColumn(image, left, right, top, bottom))
        total += count;
    return total;
}

/// The calendar's selected day is filled in a strong blue.
bool IsSelectionBlue(uint32_t pixel) {
    const int red = int((pixel >> 16) & 0xFF), blue = int(pixel & 0xFF);
    return blue > 150 && blue - red > 60;
}

using CalendarPortalRun = SampleRunFixture;

// The calendar opens under Customer Since (140,320, 100 by 20), one pixel
// to its left, and its border is one pixel wide: its days start here.
constexpr int kCalendarLeft = 140, kCalendarTop = 341;
// Customer Since's text, right of the magnifier a criterion hides, and Full
// Name's box below it.
constexpr int kDateLeft = 141, kDateRight = 215, kDateTop = 322, kDateBottom = 338;
constexpr int kFullNameTop = 352, kFullNameBottom = 368;

/// A point inside the calendar's cell of a week (0-5) and a weekday (0 Sunday).
std::pair<int, int> InsideCell(int week, int weekday) {
    const RECT cell = Win::MonthCalLayout::Cell(week, weekday);
    return {kCalendarLeft + cell.left + 3, kCalendarTop + cell.top + 3};
}

TEST_F(CalendarPortalRun, ADateTypedWhileTheCalendarIsOpenIsTheFieldsAndTheCalendarTurnsToIt) {
    ASSERT_EQ(Play("calendar-typing.txt"), 0);
    const IImage::Ptr criterion = Picture("calendar-typing-1.png");
    const IImage::Ptr found = Picture("calendar-typing-2.png");
    const IImage::Ptr typed = Picture("calendar-typing-3.png");
    const IImage::Ptr written = Picture("calendar-typing-4.png");
    ASSERT_TRUE(criterion && found && typed && written);

    // Find mode: 2 November 2012 is a Friday of the month's first week.
    EXPECT_GT(InkIn(*criterion, kDateLeft, kDateRight, kDateTop, kDateBottom), 60) << "the criterion typed";
    const auto [novemberX, novemberY] = InsideCell(0, 5);
    EXPECT_TRUE(IsSelectionBlue(criterion->GetPixel(novemberX, novemberY))) << "the calendar on the day typed";
    const auto [firstX, firstY] = InsideCell(0, 4);
    EXPECT_FALSE(IsSelectionBlue(criterion->GetPixel(firstX, firstY))) << "and on no other";
    // The find shows the one contact of that day, whose value is the text typed.
    EXPECT_EQ(InkByColumn(*found, kDateLeft, kDateRight, kDateTop, kDateBottom),
              InkByColumn(*criterion, kDateLeft, kDateRight, kDateTop, kDateBottom));
    EXPECT_FALSE(IsSelectionBlue(found->GetPixel(novemberX, novemberY))) << "the calendar closed";
    EXPECT_GT(InkIn(*found, 141, 300, 82, 98), 0) << "the contact's first name";

    // Browse mode, a new record: 17 May 2020 is the Sunday of the fourth week.
    EXPECT_GT(InkIn(*typed, kDateLeft, kDateRight, kDateTop, kDateBottom), 60) << "the date typed";
    const auto [mayX, mayY] = InsideCell(3, 0);
    EXPECT_TRUE(IsSelectionBlue(typed->GetPixel(mayX, mayY))) << "the calendar on the day typed";
    const auto [nextX, nextY] = InsideCell(3, 1);
    EXPECT_FALSE(IsSelectionBlue(typed->GetPixel(nextX, nextY)));
    // Return wrote the date as typed, closed the calendar and went past Full
    // Name: no caret stands in its box.
    EXPECT_EQ(InkByColumn(*written, kDateLeft, kDateRight, kDateTop, kDateBottom),
              InkByColumn(*typed, kDateLeft, kDateRight, kDateTop, kDateBottom));
    EXPECT_FALSE(IsSelectionBlue(written->GetPixel(mayX, mayY))) << "the calendar closed";
    EXPECT_EQ(InkIn(*written, 141, 1160, kFullNameTop, kFullNameBottom), 0) << "nothing entered in Full Name";

    EXPECT_EQ(ContactText(Copy(), u"Customer Since", 51), u"2020-05-17");
    EXPECT_EQ(ContactText(Copy(), u"Customer Since", 2), u"2012-11-02") << "a criterion is never written";
}

// The Calls portal's rows: 23 high from y = 390, the Note from x = 230 to 420.
constexpr int kRow = 23, kTop = 390, kNoteLeft = 232, kNoteRight = 420;

TEST_F(CalendarPortalRun, AClickInAPortalRowsNotePutsTheCaretThereAndAWrappedNoteStaysInItsRow) {
    ASSERT_EQ(Play("portal.txt"), 0);
    const IImage::Ptr before = Picture("portal-2.png");
    const IImage::Ptr typed = Picture("portal-3.png");
    const IImage::Ptr kept = Picture("portal-4.png");
    const IImage::Ptr wrapped = Picture("portal-wrap.png");
    ASSERT_TRUE(before && typed && kept && wrapped);

    // The click at x 319, before "frames": what stands left of it is as it
    // was, and the caret, an upright line as tall as the text that Tab takes
    // away, stands after "oak " typed there, before "frames".
    EXPECT_EQ(InkByColumn(*typed, kNoteLeft, 316, kTop + 1, kTop + kRow - 1),
              InkByColumn(*before, kNoteLeft, 316, kTop + 1, kTop + kRow - 1))
        << "nothing typed at the start of the note";
    const std::vector<int> typedColumns = InkByColumn(*typed, kNoteLeft, kNoteRight, kTop + 1, kTop + kRow - 1);
    const std::vector<int> keptColumns = InkByColumn(*kept, kNoteLeft, kNoteRight, kTop + 1, kTop + kRow - 1);
    std::vector<int> caret;
    for (size_t i = 0; i < typedColumns.size(); ++i)
        if (typedColumns[i] >= 12 && keptColumns[i] < 4) caret.push_back(int(i) + kNoteLeft);
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_GT(caret[0], 335);
    EXPECT_LT(caret[0], 352);

    // The second row's note wraps to a second line while it is typed; the
    // rows below it show exactly as they did, and the row itself shows text.
    EXPECT_GT(InkIn(*wrapped, kNoteLeft, kNoteRight, kTop + kRow + 1, kTop + 2 * kRow - 1), 0);
    for (int row = 2; row < 4; ++row)
        EXPECT_EQ(InkByColumn(*wrapped, 140, 428, kTop + row * kRow, kTop + (row + 1) * kRow),
                  InkByColumn(*kept, 140, 428, kTop + row * kRow, kTop + (row + 1) * kRow))
            << "no ink of the wrapped note in row " << row;

    const std::string file = Copy();
    EXPECT_EQ(TableText(file, u"Calls", u"Note", 2), u"Order of lamp oak frames");
    EXPECT_EQ(TableText(file, u"Calls", u"Note", 3), u"Delivery date moved to the week after next, as the carrier asked");
}

} // namespace
