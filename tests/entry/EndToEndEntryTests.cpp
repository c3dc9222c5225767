// The user clicks into a field of the bundled solution, types, and leaves the
// field with Tab or by clicking the layout's background: the record keeps the
// value, also after the program is started again, and the window shows it.
#include "EntryFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/DPIConversion.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "headless/Clock.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TextContentView.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XText.h"
#include "viewkit/Viewkit.h"
#include "win/WinGdi.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

/// Field flag: Tab leaves the field for the next one.

class EndToEndEntryTest : public EntryFixture {
protected:
    /// A point of the layout's background: in the layout view, under no object.
    Quarn::CoordPoint Background() const {
        IView* layoutView = LayoutRoot();
        const Quarn::CoordRect bounds =
            layoutView->GetBoundingRectOfRectInTermsOfView(layoutView->GetVisibleBounds(), Top());
        for (Quarn::Coord y = bounds.y + 5; y < bounds.y + bounds.height; y += 10)
            for (Quarn::Coord x = bounds.x + 5; x < bounds.x + bounds.width; x += 10) {
                IView* hit = Top()->HitTest({x, y});
                if (!hit || (hit != layoutView && !hit->IsDescendantOf(layoutView))) continue;
                bool onObject = false;
                for (IView* up = hit; up && up != layoutView; up = up->GetParent())
                    onObject = onObject || dynamic_cast<LayoutObjectView*>(up);
                if (!onObject) return {x, y};
            }
        ADD_FAILURE() << "the layout has no background";
        return {-1, -1};
    }
    /// The program on the sample, its user's click in City and all of City's
    /// text selected, so that what is typed next replaces it.
    XInteractiveText* ClickIntoCityAndSelectAll() {
        PlaceSolution();
        StartProgram();
        EXPECT_NE(Window(), nullptr);
        const Quarn::LayoutObject* city = Window() ? Field(u"City") : nullptr;
        if (!city) {
            ADD_FAILURE() << "no City field";
            return nullptr;
        }
        ShowWindow();
        const Quarn::CoordPoint point = CentreOf(*city);
        Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
        PlayUser();
        XInteractiveText* text = Active().GetInteractiveText();
        if (text) text->SelectAll();
        return text;
    }
    /// What the field's view shows: its display text and its text view's text.
    std::pair<Quarn::unistring, Quarn::unistring> Shown(const Quarn::LayoutObject& field) const {
        auto* view = dynamic_cast<FieldTextView*>(ViewOf(*LayoutRoot(), field));
        if (!view) return {u"<no view>", u"<no view>"};
        Quarn::unistring display;
        bool placeholder = false;
        view->GetDisplayText(display, placeholder);
        auto* textView = dynamic_cast<TextView*>(view->GetTextView());
        if (!textView) return {display, u"<no text view>"};
        Quarn::unistring text;
        textView->GetString(text);
        return {display, text};
    }
    /// The field's pixels in the window's back buffer.
    std::vector<uint32_t> Picture(const Quarn::LayoutObject& field) const {
        LayoutObjectView* view = ViewOf(*LayoutRoot(), field);
        const uint32_t* bits = Top()->GetBackBufferBits();
        if (!view || !bits) return {};
        const RECT rect = UnitsToPixels(view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), Top()));
        const int stride = Top()->GetBackBufferStride() / int(sizeof(uint32_t));
        std::vector<uint32_t> pixels;
        for (int y = rect.top; y < rect.bottom; ++y)
            pixels.insert(pixels.end(), bits + y * stride + rect.left, bits + y * stride + rect.right);
        return pixels;
    }
    /// The window's picture as its surface holds it (one unit, one pixel).
    Win::WindowSurface Surface() const {
        Win::WindowSurface surface;
        EXPECT_TRUE(Win::ReadWindowSurface(Window()->GetWindowController()->GetTopLevelView()->GetSafeHwnd(),
                                           surface));
        return surface;
    }
    static bool IsDark(uint32_t pixel) {
        return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 96;
    }
    /// The columns of the rectangle (picture coordinates) that show some text.
    static std::set<int> InkColumns(const Win::WindowSurface& surface, const Quarn::CoordRect& rect) {
        std::set<int> columns;
        for (int x = int(rect.x); x < int(rect.Right()); ++x)
            for (int y = int(rect.y); y < int(rect.Bottom()); ++y)
                if (IsDark(surface.At(x, y))) columns.insert(x);
        return columns;
    }
    /// The view that shows and edits the entered text.
    TextContentView* EditingText() const {
        ActiveTextView* text = Window()->GetDocViewController()->GetActiveObjectView()->GetTextView();
        return text && text->GetEditingView() ? text->GetEditingView()->GetContentView() : nullptr;
    }
    /// The blink goes on, on the clock, until the caret is shown (or hidden).
    void BlinkUntilCaret(bool shown) const {
        for (int tick = 0; tick < 16 && EditingText()->IsCaretVisible() != shown; ++tick) {
            Testing::Clock::Advance(GetCaretBlinkTime() / 4 + 1);
            Viewkit::DeliverDueTimers();
        }
        ASSERT_EQ(EditingText()->IsCaretVisible(), shown);
        Render();
    }
};

TEST_F(EndToEndEntryTest, ATypedValueIsCommittedByTabShownAndKeptAfterARestart) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    const Quarn::LayoutObject* first = Field(u"First Name");
    ASSERT_NE(first, nullptr);
    const Quarn::unistring before = ValueOf(u"First Name");
    // The sample's fields move on with Tab, as its description says.
    const auto* options = dynamic_cast<const Quarn::FieldLayoutObject*>(first);
    ASSERT_TRUE(options && options->HasFieldFlag(Quarn::FieldLayoutObject::kTabMovesFlag));

    ShowWindow();
    const std::vector<uint32_t> pictureBefore = Picture(*first);
    ASSERT_FALSE(pictureBefore.empty());
    const Quarn::CoordPoint point = CentreOf(*first);
    ASSERT_GE(point.x, 0);
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    Testing::ScriptedUser::QueueInput(Testing::Input::Type(u" Lovelace"));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kTabKey));
    PlayUser();

    // Nothing was refused, and Tab left the field for the next one.
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
    ASSERT_TRUE(Active().IsActive());
    EXPECT_NE(Active().GetObjKey(), first->GetKey());
    // The field left shows the new value once the window has drawn: its
    // text, and its picture, which is no longer the one of the old value.
    Render();
    const Quarn::unistring typed = before + u" Lovelace";
    EXPECT_EQ(Shown(*first), std::make_pair(typed, typed));
    EXPECT_NE(Picture(*first), pictureBefore);
    EXPECT_EQ(ValueOf(u"First Name"), typed);

    EndProgram();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(ValueOf(u"First Name"), typed);

    // The program started again takes its user's first click: nothing the
    // ended program left queued (its quit above all) reaches it.
    ShowWindow();
    const Quarn::LayoutObject* city = Field(u"City");
    ASSERT_NE(city, nullptr);
    const Quarn::CoordPoint cityPoint = CentreOf(*city);
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(cityPoint.x), int(cityPoint.y)));
    PlayUser();
    ASSERT_TRUE(Active().IsActive());
    EXPECT_EQ(Active().GetObjKey(), city->GetKey());
}

TEST_F(EndToEndEntryTest, AClickOnTheBackgroundCommitsTheFieldAndDoesNothingElse) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    const Quarn::LayoutObject* first = Field(u"First Name");
    ASSERT_NE(first, nullptr);
    const Quarn::unistring before = ValueOf(u"First Name");

    ShowWindow();
    const Quarn::CoordPoint point = CentreOf(*first);
    const Quarn::CoordPoint background = Background();
    ASSERT_GE(point.x, 0);
    ASSERT_GE(background.x, 0);
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    Testing::ScriptedUser::QueueInput(Testing::Input::Type(u"-Byron"));
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(background.x), int(background.y)));
    PlayUser();

    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
    EXPECT_FALSE(Active().IsActive());
    Render();
    const Quarn::unistring typed = before + u"-Byron";
    EXPECT_EQ(Shown(*first), std::make_pair(typed, typed));
    EXPECT_EQ(ValueOf(u"First Name"), typed);
}

TEST_F(EndToEndEntryTest, AClickAfterTheTextPutsTheCaretThereAndTheWindowShowsWhatIsTyped) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    const Quarn::LayoutObject* last = Field(u"Last Name");
    ASSERT_NE(last, nullptr);
    const Quarn::unistring before = ValueOf(u"Last Name");
    ASSERT_FALSE(before.empty());

    ShowWindow();
    auto* fieldView = dynamic_cast<FieldTextView*>(ViewOf(*LayoutRoot(), *last));
    ASSERT_NE(fieldView, nullptr);
    const Quarn::CoordRect textFrame =
        fieldView->GetBoundingRectOfRectInTermsOfView(fieldView->GetTextFrame(), Top());
    const std::set<int> shownInk = InkColumns(Surface(), textFrame);
    ASSERT_FALSE(shownInk.empty());
    // The click lands in the right half of the field, after the end of its text.
    ASSERT_LT(*shownInk.rbegin(), textFrame.x + textFrame.width / 2);
    const Quarn::CoordRect field =
        fieldView->GetBoundingRectOfRectInTermsOfView(fieldView->GetBounds(), Top());
    Testing::ScriptedUser::QueueInput(
        Testing::Input::Click(int(field.x + field.width * 3 / 4), int(field.y + field.height / 2)));
    PlayUser();
    ASSERT_TRUE(Active().IsActive());
    ASSERT_EQ(Active().GetObjKey(), last->GetKey());
    XInteractiveText* text = Active().GetInteractiveText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Active().GetSelectionStart(), int32_t(before.size()));
    EXPECT_EQ(Active().GetSelectionEnd(), int32_t(before.size()));

    // The entered text is drawn where the field drew it: the same columns show ink.
    ASSERT_NE(EditingText(), nullptr);
    ASSERT_EQ(EditingText()->GetCurrentText(), text);
    BlinkUntilCaret(false);
    EXPECT_EQ(InkColumns(Surface(), textFrame), shownInk);

    Testing::ScriptedUser::QueueInput(Testing::Input::Type(u"Zed"));
    PlayUser();
    ASSERT_EQ(text->GetCharacters(), before + u"Zed");
    const auto caretAt = [&](size_t offset) {
        return EditingText()->GetBoundingRectOfRectInTermsOfView(text->GetCaretRect(offset), Top());
    };
    // The typed characters show after the old ones, nothing after them, and
    // the caret blinks at their end.
    BlinkUntilCaret(false);
    const Win::WindowSurface typed = Surface();
    const Quarn::Coord typedLeft = caretAt(before.size()).x;
    const Quarn::Coord typedRight = caretAt(before.size() + 3).x;
    EXPECT_FALSE(
        InkColumns(typed, {typedLeft, textFrame.y, typedRight - typedLeft, textFrame.height}).empty());
    EXPECT_TRUE(InkColumns(typed, {typedRight + 1, textFrame.y, 20, textFrame.height}).empty());
    const Quarn::CoordRect caret = caretAt(before.size() + 3);
    // The caret is snapped to whole pixels: its column is the one beside its
    // fractional x that turns dark when it shows.
    const auto darkInColumn = [&](const Win::WindowSurface& surface, int x) {
        int dark = 0;
        for (int y = int(caret.y); y < int(caret.Bottom()); ++y)
            dark += IsDark(surface.At(x, y)) ? 1 : 0;
        return dark;
    };
    BlinkUntilCaret(true);
    const Win::WindowSurface blinked = Surface();
    int column = int(caret.x);
    for (int x = int(caret.x) - 1; x <= int(caret.x) + 1; ++x)
        if (darkInColumn(blinked, x) - darkInColumn(typed, x) >
            darkInColumn(blinked, column) - darkInColumn(typed, column))
            column = x;
    EXPECT_LT(darkInColumn(typed, column), int(caret.height) / 2);
    EXPECT_GE(darkInColumn(blinked, column), int(caret.height) - 1);

    Testing::ScriptedUser::QueueInput(Testing::Input::Key(kTabKey));
    PlayUser();
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
    Render();
    const Quarn::unistring typedText = before + u"Zed";
    EXPECT_EQ(Shown(*last), std::make_pair(typedText, typedText));
    EXPECT_EQ(ValueOf(u"Last Name"), typedText);
}

} // namespace

TEST_F(EndToEndEntryTest, AFieldRedrawnAgainAndAgainLooksTheSame) {
    // Anti-aliased corners drawn over what the pass before left would darken.
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    const Quarn::LayoutObject* first = Field(u"First Name");
    ASSERT_NE(first, nullptr);
    ShowWindow();
    const auto redraw = [&] {
        ViewOf(*LayoutRoot(), *first)->NeedsDisplay();
        Render();
        return Picture(*first);
    };
    const std::vector<uint32_t> once = redraw();
    ASSERT_FALSE(once.empty());
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(redraw(), once) << "pass " << pass;
}

TEST_F(EndToEndEntryTest, TheFieldBeingEditedIsRedrawnWhenTheWindowLosesOrRegainsTheKeyboard) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(Window(), nullptr);
    const Quarn::LayoutObject* last = Field(u"Last Name");
    ASSERT_NE(last, nullptr);
    ShowWindow();
    CTopLevelView* host = Window()->GetWindowController()->GetTopLevelView();
    IView* field = ViewOf(*LayoutRoot(), *last);
    ASSERT_NE(field, nullptr);
    const auto fieldRedrawn = [&] {
        const Quarn::CoordRect rect = field->GetBoundingRectOfRectInTermsOfView(field->GetBounds(), Top());
        for (const Quarn::CoordRect& area : Top()->GetScheduledRects())
            if (area.Union(rect) == area) return true;
        return false;
    };
    // The views hear of it by the view messages of the next pass.
    const auto change = [&](void (CTopLevelView::*focus)()) {
        Render();
        (host->*focus)();
        Viewkit::DeliverPostedMessages();
    };
    // Nothing is being edited: nothing of the form is drawn again.
    change(&CTopLevelView::OnKeyboardFocusLost);
    EXPECT_FALSE(fieldRedrawn());

    const Quarn::CoordPoint point = CentreOf(*last);
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
    PlayUser();
    ASSERT_EQ(Active().GetObjKey(), last->GetKey());
    change(&CTopLevelView::OnKeyboardFocusLost);
    EXPECT_TRUE(fieldRedrawn());
    change(&CTopLevelView::OnKeyboardFocusRestored);
    EXPECT_TRUE(fieldRedrawn());
}

TEST_F(EndToEndEntryTest, ArabicTypedIntoAFieldIsDrawnJoinedAndRightToLeft) {
    XInteractiveText* text = ClickIntoCityAndSelectAll();
    ASSERT_NE(text, nullptr);
    // Two words whose letters all join their neighbours.
    const Quarn::unistring arabic = u"\u0643\u062A\u0628 \u0628\u064A\u062A";
    Testing::ScriptedUser::QueueInput(Testing::Input::Type(arabic));
    PlayUser();
    ASSERT_EQ(text->GetCharacters(), arabic);
    BlinkUntilCaret(false);
    const Win::WindowSurface surface = Surface();

    // The layout's own glyphs, in the window's coordinates.
    ASSERT_EQ(text->GetLineCount(), 1u);
    const XText::Line& line = text->GetLine(0);
    ASSERT_TRUE(line.paragraph);
    EXPECT_TRUE(line.paragraph->IsRightToLeft());
    const Quarn::CoordPoint origin = text->GetLineOrigin(0);
    struct Glyph {
        size_t offset;
        Quarn::CoordRect box;
    };
    std::vector<Glyph> glyphs;
    for (const igTextParagraph::GlyphBox& glyph : line.paragraph->GetGlyphBoxes()) {
        EXPECT_TRUE(glyph.rightToLeft) << glyph.offset;
        const Quarn::CoordRect box{origin.x + glyph.x, origin.y - line.ascent + glyph.y, glyph.width, glyph.height};
        glyphs.push_back({glyph.offset, EditingText()->GetBoundingRectOfRectInTermsOfView(box, Top())});
    }
    ASSERT_GE(glyphs.size(), 6u);
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.offset < b.offset; });

    const auto light = [&](int x, int y) {
        const uint32_t p = surface.At(x, y);
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 200;
    };
    const auto inkIn = [&](const Quarn::CoordRect& rect) {
        int ink = 0;
        for (int y = int(rect.y); y <= int(rect.Bottom()); ++y)
            for (int x = int(rect.x); x <= int(rect.Right()); ++x)
                ink += light(x, y) ? 1 : 0;
        return ink;
    };
    Quarn::Coord lastX = 1e9;
    for (const Glyph& glyph : glyphs) {
        // Each letter is painted where the layout put it, each one left of
        // the one before it.
        EXPECT_GT(inkIn(glyph.box), 0) << glyph.offset;
        EXPECT_LT(glyph.box.x, lastX) << glyph.offset;
        lastX = glyph.box.x;
    }
    // Joined: across each word every column between its outer letters has
    // ink; between the words there is a gap.
    // The line's band, inside the field's frame.
    const Quarn::CoordRect band = EditingText()->GetBoundingRectOfRectInTermsOfView(text->GetCaretRect(0), Top());
    const Quarn::Coord top = band.y + 1;
    const Quarn::Coord height = band.height - 2;
    for (const auto& [from, to] : {std::pair{size_t(0), size_t(2)}, std::pair{size_t(4), size_t(6)}}) {
        Quarn::Coord left = 1e9, right = -1e9;
        for (const Glyph& glyph : glyphs)
            if (glyph.offset >= from && glyph.offset <= to) {
                left = std::min(left, glyph.box.x);
                right = std::max(right, glyph.box.Right());
            }
        for (int x = int(left) + 1; x < int(right); ++x)
            EXPECT_GT(inkIn({Quarn::Coord(x), top, 0, height}), 0) << "word from " << from << " column " << x;
    }
    // The first word stands right of the second.
    Quarn::Coord gapRight = 1e9, gapLeft = -1e9;
    for (const Glyph& glyph : glyphs) {
        if (glyph.offset <= 2) gapRight = std::min(gapRight, glyph.box.x);
        if (glyph.offset >= 4) gapLeft = std::max(gapLeft, glyph.box.Right());
    }
    ASSERT_LT(gapLeft + 2, gapRight);
    EXPECT_EQ(inkIn({gapLeft + 1, top, gapRight - gapLeft - 2, height}), 0);
}

TEST_F(EndToEndEntryTest, StyledRunsAndEmojiInAFieldAreDrawnWhereTheLayoutPutsThem) {
    XInteractiveText* text = ClickIntoCityAndSelectAll();
    ASSERT_NE(text, nullptr);
    // A smiling face between "ab" with the space after it, underlined, and
    // "c d", struck through, in the field's own style otherwise.
    const Quarn::unistring typed = u"ab \U0001F600 c d";
    Testing::ScriptedUser::QueueInput(Testing::Input::Type(typed));
    PlayUser();
    ASSERT_EQ(text->GetCharacters(), typed);
    XCharStyle underlined = text->GetCharStyleAt(0);
    underlined.underline = igUnderline::kSingle;
    text->SetCharStyle(0, 3, underlined);
    XCharStyle struck = text->GetCharStyleAt(0);
    struck.underline = igUnderline::kNone;
    struck.strikethrough = true;
    text->SetCharStyle(6, 3, struck);
    text->SetSelection(typed.size(), typed.size());
    BlinkUntilCaret(false);
    const Win::WindowSurface surface = Surface();

    // Where the layout puts the pieces, in the window's coordinates.
    ASSERT_EQ(text->GetLineCount(), 1u);
    const XText::Line& line = text->GetLine(0);
    const Quarn::CoordPoint origin = text->GetLineOrigin(0);
    const auto inWindow = [&](const Quarn::CoordRect& rect) {
        return EditingText()->GetBoundingRectOfRectInTermsOfView(rect, Top());
    };
    // The columns of the characters [from, to), a pixel in from each side
    // unless `whole`.
    const auto columns = [&](size_t from, size_t to, Quarn::Coord top, Quarn::Coord bottom, bool whole = false) {
        const Quarn::Coord inset = whole ? 0 : 1;
        const Quarn::Coord left = text->GetCaretRect(from).x + inset;
        const Quarn::Coord right = text->GetCaretRect(to).x - inset;
        return inWindow({left, top, right - left, bottom - top});
    };
    const auto count = [&](const Quarn::CoordRect& rect, auto&& test) {
        int hits = 0;
        for (int y = int(std::ceil(rect.y)); y < int(rect.Bottom()); ++y)
            for (int x = int(std::ceil(rect.x)); x < int(rect.Right()); ++x)
                hits += test(surface.At(x, y)) ? 1 : 0;
        return hits;
    };
    const auto dark = [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 160; };
    const auto coloured = [](uint32_t p) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return std::max({r, g, b}) - std::min({r, g, b}) > 80;
    };
    const Quarn::Coord baseline = origin.y;
    const Quarn::Coord descent = line.height - line.ascent;
    // Below the baseline only the underline inks ("ab", "c" and "d" end on it,
    // their round bottoms barely past it), under the first word and its
    // space; the strike-through crosses the space between "c" and "d".
    const Quarn::Coord below = baseline - 0.2;
    EXPECT_GT(count(columns(0, 2, below, baseline + descent), dark), 0);
    EXPECT_GT(count(columns(2, 3, below, baseline + descent, true), dark), 0);
    EXPECT_EQ(count(columns(6, 9, below, baseline + descent), dark), 0);
    EXPECT_GT(count(columns(7, 8, baseline - line.ascent / 2, baseline - 0.5, true), dark), 0);
    EXPECT_EQ(count(columns(2, 3, baseline - line.ascent, baseline - 0.5, true), dark), 0);
    // The face is a colour picture within its own advance, and only there.
    EXPECT_GT(count(columns(3, 5, baseline - line.ascent, baseline + descent), coloured), 10);
    EXPECT_EQ(count(columns(0, 2, baseline - line.ascent, baseline + descent), coloured), 0);
    EXPECT_EQ(count(columns(6, 9, baseline - line.ascent, baseline + descent), coloured), 0);
}
