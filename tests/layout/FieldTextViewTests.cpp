#include "ObjectViewFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/objects/SearchGlassView.h"
#include "layout/objects/TextView.h"
#include "layout/objects/behaviors/FieldDrops.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/RenderProxyTextProxy.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/scrollbars/OVScrollBar.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"
#include "platkit/XDrag.h"
#include "platkit/XScrap.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using Quarn::CoordRect;
using Quarn::FieldLayoutObject;

namespace {

/// A field behaviour whose active-object answer the test sets.
class TestFieldBehavior : public BrowseFieldLayoutObjectBehavior {
public:
    using BrowseFieldLayoutObjectBehavior::BrowseFieldLayoutObjectBehavior;
    bool IsActiveObject(bool) override { return active; }
    bool active{false};
};

/// A field view that conditional formatting gives an icon colour.
class FormattedFieldView : public FieldTextView {
public:
    using FieldTextView::FieldTextView;
    bool GetIconColorOverride(Component component, State, igColor& color) override {
        if (component != Quarn::OVStyle::kIcon) return false;
        color = iconColor;
        return true;
    }
    igColor iconColor{1, 0, 0, 1};
};

class FieldTextViewTest : public ObjectViewFixture {
protected:
    /// The view of the sample window's field of that name, under `view`; none.
    FieldTextView* FindFieldView(IView* view, const char16_t* name) {
        auto* field = dynamic_cast<FieldTextView*>(view);
        if (field && field->GetLayoutObject() &&
            field->GetLayoutObject()->GetFieldSpec().GetName(window->GetFileUser()) == name)
            return field;
        for (IView* child : view->GetChildren())
            if (FieldTextView* found = FindFieldView(child, name)) return found;
        return nullptr;
    }
    void SetMode(int32_t mode) {
        ASSERT_FALSE(window->SetUserMode(mode).IsError());
        BuildWindowViews();
    }
    FieldLayoutObject& AddField(uint32_t fieldFlags, int32_t displayType = FieldLayoutObject::kEditBox,
                                int16_t repetitions = 1) {
        auto field = std::make_unique<FieldLayoutObject>();
        field->SetBounds({20, 20, 160, 24});
        field->SetFieldFlags(fieldFlags);
        field->SetDisplayType(displayType);
        field->SetRepetitionsShown(repetitions);
        return static_cast<FieldLayoutObject&>(window->GetLayout()->GetObjectStore().Add(std::move(field)));
    }
    /// A view of the field with its behaviour, its blocks built and laid out.
    template <typename View = FieldTextView>
    View* ShowField(FieldLayoutObject& field, bool emptyCell = false, bool active = false) {
        auto* view = new View(*window, field.GetKey(), Quarn::KTSerialKey<9>(), 1);
        root->AddChild(view);
        view->Release();
        view->SetControlViewFactory(&GetSharedControlViewFactory());
        auto behavior = std::make_shared<TestFieldBehavior>(view, window, &field, 1, emptyCell);
        behavior->active = active;
        view->InitWithBehavior(behavior, nullptr, &manager);
        view->SyncFrameWithObject();
        view->BuildSubviewsIfNeeded();
        view->LayoutIfNeeded(false);
        return view;
    }
};

TEST_F(FieldTextViewTest, BlocksFollowTheFieldFlags) {
    struct Case {
        const char* name;
        uint32_t flags;
        int16_t repetitions;
        bool emptyCell;
        bool icon, track, textView;
    };
    const Case cases[] = {
        {"plain", 0, 1, false, false, false, true},
        {"icon", FieldTextView::kIconFieldFlag, 1, false, true, false, true},
        {"scroll bar", FieldTextView::kVerticalScrollBarFieldFlag, 1, false, false, true, true},
        {"both", FieldTextView::kIconFieldFlag | FieldTextView::kVerticalScrollBarFieldFlag, 1, false, true,
         true, true},
        {"three repetitions: no bar", FieldTextView::kVerticalScrollBarFieldFlag, 3, false, false, false,
         true},
        {"three across: no bar", FieldTextView::kVerticalScrollBarFieldFlag, -3, false, false, false, true},
        {"empty table cell", FieldTextView::kIconFieldFlag | FieldTextView::kVerticalScrollBarFieldFlag, 1,
         true, false, false, false},
    };
    for (const Case& c : cases) {
        FieldTextView* view =
            ShowField(AddField(c.flags, FieldLayoutObject::kEditBox, c.repetitions), c.emptyCell);
        ASSERT_NE(view->GetTextBlockView(), nullptr) << c.name;
        EXPECT_EQ(view->GetTextBlockView()->GetParent(), view->GetInnerBlockView()) << c.name;
        EXPECT_EQ(view->GetIconBlockView() != nullptr, c.icon) << c.name;
        EXPECT_EQ(view->HasIcon(), c.icon) << c.name;
        EXPECT_EQ(view->GetScrollBarTrackBlockView() != nullptr, c.track) << c.name;
        EXPECT_EQ(view->GetScrollBar() != nullptr, c.track) << c.name;
        EXPECT_EQ(view->GetTextView() != nullptr, c.textView) << c.name;
        EXPECT_EQ(view->IsProvidingText(), !c.emptyCell) << c.name;
        if (c.icon || c.track) {
            EXPECT_FALSE(view->IsBlockViewSharingEnabled()) << c.name << ": an icon or bar is the view's own";
        }
        if (c.icon) {
            // The icon keeps inside the field's right border.
            const CoordRect icon = view->GetIconBlockView()->GetFrame();
            const StyleImagedBox* self =
                view->GetStyleBox(view->GetBlockRect(), Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal);
            ASSERT_NE(self, nullptr);
            EXPECT_EQ(icon.Right(),
                      view->GetInnerBlockView()->GetBounds().Right() - self->borders.RightWidth())
                << c.name;
            EXPECT_LE(view->GetTextBlockView()->GetFrame().Right(), icon.x)
                << c.name << ": text stops at the icon";
        }
        view->RemoveFromParent();
    }
}

TEST_F(FieldTextViewTest, TheOverlayFlagChoosesTheOverlayScrollBar) {
    FieldTextView* classic = ShowField(AddField(FieldTextView::kVerticalScrollBarFieldFlag));
    FieldTextView* overlay = ShowField(
        AddField(FieldTextView::kVerticalScrollBarFieldFlag | FieldTextView::kOverlayScrollBarFieldFlag));
    EXPECT_NE(dynamic_cast<OVThemedScrollBar*>(classic->GetScrollBar()), nullptr);
    EXPECT_NE(dynamic_cast<OVOverlayScrollBar*>(overlay->GetScrollBar()), nullptr);
    for (FieldTextView* view : {classic, overlay}) {
        EXPECT_EQ(view->GetScrollBar()->GetParent(), view->GetScrollBarTrackBlockView());
        auto* text = dynamic_cast<TextView*>(view->GetTextView());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetScrollerHost(), view->GetScrollBar()) << "the bar scrolls the text";
    }
}

TEST_F(FieldTextViewTest, TheFindBadgeShowsInEmptyEnterableFieldsInFindMode) {
    struct Case {
        const char* name;
        int32_t mode;
        int32_t displayType;
        const char16_t* text;
        bool active;
        bool findEntry;
        bool badge;
    };
    using D = Quarn::DataEntryView;
    const Case cases[] = {
        {"find, empty", D::kFindMode, FieldLayoutObject::kEditBox, u"", false, true, true},
        {"find, filled", D::kFindMode, FieldLayoutObject::kEditBox, u"Smith", false, true, false},
        {"find, drop-down list, empty", D::kFindMode, FieldLayoutObject::kDropDownList, u"", false, true,
         true},
        {"find, pop-up menu", D::kFindMode, FieldLayoutObject::kPopUpMenu, u"", false, true, false},
        {"find, being edited", D::kFindMode, FieldLayoutObject::kEditBox, u"", true, true, false},
        {"find, no entry in find", D::kFindMode, FieldLayoutObject::kEditBox, u"", false, false, false},
        {"browse, empty", D::kBrowseMode, FieldLayoutObject::kEditBox, u"", false, true, false},
    };
    for (const Case& c : cases) {
        SetMode(c.mode);
        FieldLayoutObject& field = AddField(0, c.displayType);
        field.SetEntryAllowed(true, c.findEntry);
        auto* view = new FieldTextView(*window, field.GetKey(), Quarn::KTSerialKey<9>(), 1);
        root->AddChild(view);
        view->Release();
        view->SetControlViewFactory(&GetSharedControlViewFactory());
        auto behavior = std::make_shared<TestFieldBehavior>(view, window, &field, 1);
        behavior->active = c.active;
        view->InitWithBehavior(behavior, nullptr, &manager);
        view->SyncFrameWithObject();
        // The view's text as its proxy fetched it, then replaced by the case's.
        LayoutObjectRenderProxy* proxy = view->GetRenderProxy();
        ASSERT_NE(proxy, nullptr);
        proxy->GetDisplayText();
        proxy->GetTextProxy().GetText().text = c.text;
        view->BuildSubviewsIfNeeded();
        view->LayoutIfNeeded(false);
        SearchGlassView* glass = view->GetSearchGlassView();
        EXPECT_EQ(glass && glass->IsVisible(), c.badge) << c.name;
        if (c.badge) {
            EXPECT_EQ(glass->GetParent(), view) << c.name;
            EXPECT_EQ(glass->GetFrame().width, 12) << c.name;
            // Typing a value hides the badge, and the badge stays for next time.
            proxy->GetTextProxy().GetText().text = u"x";
            view->OnRecordDataChanged();
            EXPECT_FALSE(glass->IsVisible()) << c.name;
            EXPECT_EQ(view->GetSearchGlassView(), glass) << c.name;
        }
        view->RemoveFromParent();
    }
}

TEST_F(FieldTextViewTest, ARotatedFieldIsNeverDrawnFromTheBitmapCache) {
    FieldLayoutObject& field = AddField(0);
    FieldTextView* view = ShowField(field);
    EXPECT_FALSE(view->NeedsLiveDrawing());
    EXPECT_TRUE(view->CanUseBitmapCache());

    field.SetRotation(900);
    view->SyncFrameWithObject();
    view->LayoutIfNeeded(false);
    EXPECT_TRUE(view->NeedsLiveDrawing());
    EXPECT_FALSE(view->CanUseBitmapCache());
    RecordingGraphics graphics;
    view->DrawView(graphics, view->GetBounds());
    EXPECT_EQ(view->GetCacheEntry(), nullptr);
    EXPECT_EQ(view->GetLastCacheKey(), FieldBitmapKey{});
}

TEST_F(FieldTextViewTest, AConditionalIconColourChangesTheCacheKeyOnlyWhenItsEntryAsksForIt) {
    struct Case {
        const char* name;
        bool formatted;
        std::vector<uint32_t> entries;
        bool keyChanges;
    };
    const Case cases[] = {
        {"icon colour entry", true, {0x1 | FieldTextView::kFormatIconColorFlag}, true},
        {"entry not applying", true, {FieldTextView::kFormatIconColorFlag}, false},
        {"self colour entry only", true, {0x1 | FieldTextView::kFormatSelfColorFlag}, false},
        {"no conditional formatting", false, {0x1 | FieldTextView::kFormatIconColorFlag}, false},
    };
    for (const Case& c : cases) {
        FieldLayoutObject& field = AddField(FieldTextView::kIconFieldFlag, FieldLayoutObject::kDropDownList);
        std::vector<Quarn::ConditionalFormat> formats(c.entries.size());
        for (size_t i = 0; i < formats.size(); ++i)
            formats[i].flags = c.entries[i];
        field.SetConditionalFormats(std::move(formats));
        field.SetFlag(FieldTextView::kConditionalFormatObjectFlag, c.formatted);
        auto* view = ShowField<FormattedFieldView>(field);
        FieldBitmapKey red, blue;
        view->BuildBitmapCacheKey(red);
        view->iconColor = {0, 0, 1, 1};
        view->BuildBitmapCacheKey(blue);
        EXPECT_EQ(!(red == blue), c.keyChanges) << c.name;
        EXPECT_EQ(red.objectKey, field.GetKey()) << c.name;
        if (!c.keyChanges) {
            EXPECT_EQ(red.secondColor, FieldTextView::kNoKeyColor) << c.name;
        }
        view->RemoveFromParent();
    }
}

// The image-cache key of each repetition of a field of three: the outer ones
// say which ends they are, the middle one carries its size; two views of the
// same object, state and repetition share their key; a conditional background
// colour that applies enters it.
TEST_F(FieldTextViewTest, ImageCacheKeysTellRepetitionsApartAndFollowConditionalColours) {
    FieldLayoutObject& field = AddField(0, FieldLayoutObject::kEditBox, 3);
    const auto show = [&](int16_t repetition) {
        auto* view = new FieldTextView(*window, field.GetKey(), Quarn::KTSerialKey<9>(), repetition);
        root->AddChild(view);
        view->Release();
        view->SetControlViewFactory(&GetSharedControlViewFactory());
        view->InitWithBehavior(std::make_shared<TestFieldBehavior>(view, window, &field, repetition), nullptr,
                               &manager);
        view->SyncFrameWithObject();
        return view;
    };
    FieldTextView* views[] = {show(1), show(2), show(3)};
    const std::string first = views[0]->BuildImageCacheKey().ToUTF8();
    const std::string middle = views[1]->BuildImageCacheKey().ToUTF8();
    const std::string last = views[2]->BuildImageCacheKey().ToUTF8();
    EXPECT_NE(first.find(" rep:1:0"), std::string::npos) << first;
    EXPECT_NE(last.find(" rep:0:1"), std::string::npos) << last;
    std::ostringstream size;
    size << " rep:{" << float(views[1]->GetFrame().height) << ", " << float(views[1]->GetFrame().width)
         << "}";
    EXPECT_NE(middle.find(size.str()), std::string::npos) << middle;
    EXPECT_EQ(first.rfind("LOV[", 0), 0u);
    EXPECT_NE(first.find(" state:0"), std::string::npos);
    EXPECT_EQ(show(2)->BuildImageCacheKey().ToUTF8(), middle) << "another view of the same repetition";

    Quarn::ConditionalFormat red;
    red.flags = Quarn::ConditionalFormat::kAppliesToObjectStyle | Quarn::ConditionalFormat::kSetsBackground;
    red.test = Quarn::ConditionalFormat::kEmpty;
    red.style.Set(Quarn::OVStyle::kBackgroundColor, Quarn::OVStyle::Color{1, 0, 0, 1});
    field.SetConditionalFormats({red});
    const std::string coloured = views[0]->BuildImageCacheKey().ToUTF8();
    EXPECT_NE(coloured, first);
    EXPECT_NE(coloured.find(" backgroundColor:"), std::string::npos) << coloured;
}

TEST(FieldTextViewOverflow, ANumberTooLongForItsOneLineViewShowsAQuestionMark) {
    struct Case {
        const char* name;
        int32_t dataType;
        int32_t displayType;
        bool layoutMode;
        double viewHeight;
        size_t lines;
        bool mark;
    };
    using F = FieldLayoutObject;
    constexpr int32_t kNumber = Quarn::DBField::kDataNumber, kText = Quarn::DBField::kDataText;
    // The line height is 12: a view lower than 21 holds one line.
    const Case cases[] = {
        {"number wraps in one line", kNumber, F::kEditBox, false, 20, 2, true},
        {"number fits", kNumber, F::kEditBox, false, 20, 1, false},
        {"view holds two lines", kNumber, F::kEditBox, false, 21, 2, false},
        {"text wraps", kText, F::kEditBox, false, 20, 2, false},
        {"pop-up menu", kNumber, F::kPopUpMenu, false, 20, 2, false},
        {"layout mode", kNumber, F::kEditBox, true, 20, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldTextView::ShowsOverflowMark(c.dataType, c.displayType, c.layoutMode, c.viewHeight, 12,
                                                   c.lines),
                  c.mark)
            << c.name;
}

} // namespace

namespace {

// One object shown with other data (another row of a list, or a value just
// committed) must not draw from the picture of the old data.
TEST_F(FieldTextViewTest, TheCacheKeyFollowsTheTextShown) {
    FieldLayoutObject& field = AddField(0);
    FieldTextView* view = ShowField(field);
    LayoutObjectRenderProxy* proxy = view->GetRenderProxy();
    ASSERT_NE(proxy, nullptr);
    proxy->GetDisplayText();
    const auto keyFor = [&](const char16_t* text) {
        proxy->GetTextProxy().GetText().text = text;
        FieldBitmapKey key;
        view->BuildBitmapCacheKey(key);
        return key;
    };
    const FieldBitmapKey ada = keyFor(u"Ada");
    EXPECT_FALSE(ada == keyFor(u"Bram"));
    EXPECT_TRUE(ada == keyFor(u"Ada"));
}

} // namespace

namespace {

// The field's text keeps inside the borders and padding of its style, and a
// line that does not fit is cut off at the box rather than drawn over the
// border or below the field.
TEST_F(FieldTextViewTest, TextIsInsetByBordersAndPaddingAndClippedToTheBox) {
    Quarn::ThemeDef theme;
    ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*window->GetLayout(), theme).IsError());
    using S = Quarn::OVStyle;
    S& style = theme.EditStyle(S::kField);
    for (const auto& [side, padding] : {std::pair{S::kPaddingLeft, 4}, std::pair{S::kPaddingRight, 4},
                                        std::pair{S::kPaddingTop, 2}, std::pair{S::kPaddingBottom, 2}})
        style.Set(side, S::Length::Pixels(padding));
    ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*window->GetLayout(), theme).IsError());

    FieldLayoutObject& field = AddField(0);
    field.SetBounds({20, 20, 160, 22});
    FieldTextView* view = ShowField(field);
    LayoutObjectRenderProxy* proxy = view->GetRenderProxy();
    ASSERT_NE(proxy, nullptr);
    proxy->GetDisplayText();
    proxy->GetTextProxy().GetText().text = u"Wide first line\nWide second line";
    view->HandleViewMessage(LayoutObjectRenderProxyManager::kDataChangedMessage);
    auto* textView = dynamic_cast<TextView*>(view->GetTextView());
    ASSERT_NE(textView, nullptr);
    textView->PerformDeferredUpdate();

    // The sample's field border is 1 wide.
    EXPECT_EQ(textView->GetBoundingRectOfRectInTermsOfView(textView->GetBounds(), view),
              (CoordRect{5, 3, 150, 16}));

    RasterGraphics graphics(200, 60);
    graphics.SetFillColor(igColor::kWhite);
    graphics.FillRect({0, 0, 200, 60});
    root->Draw(graphics, {0, 0, 200, 60});
    const IImage& picture = *graphics.GetImage();
    const auto darkIn = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t p = picture.GetPixel(x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96) return true;
            }
        return false;
    };
    EXPECT_TRUE(darkIn(25, 23, 175, 39)) << "the text shows in its frame";
    EXPECT_FALSE(darkIn(20, 20, 25, 42)) << "nothing over the left border and padding";
    EXPECT_FALSE(darkIn(20, 39, 180, 60)) << "the second line is cut off at the bottom padding";
}

// On paper a page break through a field's first line leaves the whole field,
// box and all, to the next page; a break above the field or below that line
// leaves it shown. A field that does not print, or is turned, is left alone.
TEST_F(FieldTextViewTest, APageBreakThroughTheFirstLineLeavesTheFieldToTheNextPage) {
    struct Case {
        const char* what;
        double y; // the break in the layout view; the field spans 20 to 44
        bool nonPrinting;
        int32_t rotation;
        bool shown;
    };
    const Case cases[] = {
        {"no break", 0, false, 0, true},
        {"above the field", 15, false, 0, true},
        {"at its top", 20, false, 0, true},
        {"through its first line", 28, false, 0, false},
        {"below its first line", 42, false, 0, true},
        {"a field that is not printed", 28, true, 0, true},
        {"a turned field", 28, false, 900, true},
    };
    for (const Case& c : cases) {
        FieldLayoutObject& field = AddField(0);
        field.SetFlag(0x200, c.nonPrinting);
        field.SetRotation(c.rotation);
        FieldTextView* view = ShowField(field);
        ASSERT_NE(view->GetTextView(), nullptr) << c.what;
        view->AdjustForPageBreak(c.y);
        EXPECT_EQ(view->IsVisible(), c.shown) << c.what;
        view->RemoveFromParent();
    }
}

// A field value of ten million characters draws as its box shows it: only
// the lines that show are laid out, in time and memory that do not grow with
// the value (laying all of it out with the installed fonts took dozens of
// times the value's size).
TEST_F(FieldTextViewTest, AHugeValueIsLaidOutOnlyAsFarAsItsBoxShows) {
    igSetTextBackend(igTextBackend::kFonts);
    const auto peakSince = [](int64_t start) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmHWM:")) return int64_t(std::stoll(line.substr(6)) * 1024) - start;
        return int64_t(-1);
    };
    const auto residentNow = [] {
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmRSS:")) return int64_t(std::stoll(line.substr(6)) * 1024);
        return int64_t(-1);
    };
    FieldLayoutObject& field = AddField(0);
    field.SetBounds({20, 20, 160, 60});
    FieldTextView* view = ShowField(field);
    LayoutObjectRenderProxy* proxy = view->GetRenderProxy();
    ASSERT_NE(proxy, nullptr);
    proxy->GetDisplayText();
    Quarn::unistring value;
    for (int i = 0; i < 1000000; ++i)
        value += u"word word ";
    const int64_t start = residentNow();
    proxy->GetTextProxy().GetText().text = std::move(value);
    view->HandleViewMessage(LayoutObjectRenderProxyManager::kDataChangedMessage);
    auto* textView = dynamic_cast<TextView*>(view->GetTextView());
    ASSERT_NE(textView, nullptr);
    textView->PerformDeferredUpdate();
    RasterGraphics graphics(200, 100);
    graphics.SetFillColor(igColor::kWhite);
    graphics.FillRect({0, 0, 200, 100});
    root->Draw(graphics, {0, 0, 200, 100});
    const int64_t growth = peakSince(start);
    igSetTextBackend(igTextBackend::kFontModel);

    // The value itself is 20 MB; the copies the view keeps of it and the few
    // lines it lays out stay well under ten times that.
    EXPECT_LT(growth, 160 * 1024 * 1024);
    XText* text = view->AcquireTextObject();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->IsLaidOutWhole());
    // The fonts shape a long paragraph a piece of a few thousand characters
    // at a time, each piece all its lines: what is laid out is the first
    // piece or two of the ten million characters, whatever their length.
    ASSERT_GT(text->GetLineCount(), 0u);
    const XText::Line& last = text->GetLine(text->GetLineCount() - 1);
    EXPECT_LT(last.start + last.length, 16u * 1024);
    view->ReleaseTextObject(text);
    const IImage& picture = *graphics.GetImage();
    int dark = 0;
    for (int y = 22; y < 78; ++y)
        for (int x = 22; x < 178; ++x) {
            const uint32_t p = picture.GetPixel(x, y);
            dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96 ? 1 : 0;
        }
    EXPECT_GT(dark, 300) << "the box is full of the value's first words";
}

// With no record found there is no value to enter: a click on a field that
// is not global is reported and enters nothing.
TEST_F(FieldTextViewTest, AClickOnAFieldWithNoRecordFoundIsReportedAndEntersNothing) {
    ASSERT_FALSE(window->FindOmittedRecords().IsError());
    ASSERT_TRUE(window->GetRowSet()->IsEmpty());
    FieldLayoutObject& field = AddField(0, FieldLayoutObject::kEditBox);
    FieldTextView* view = ShowField(field);
    auto behavior = std::make_shared<ProBrowseFieldLayoutObjectBehavior>(view, window, &field, 1, false);
    ViewEvent click{ViewEvent::Kind::MouseDown};
    click.button = ViewEvent::kLeftButton;
    Testing::ScriptedUser::Reset();
    EXPECT_FALSE(behavior->EnterObject(&click));
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), 1u) << "one alert";
    EXPECT_FALSE(behavior->IsActiveObject(false));
    Testing::ScriptedUser::Reset();
}

// Text dropped onto the window's Last Name: onto the field shown, it goes to
// the end of the record's value; into the field being edited, at the caret
// the drag points to, selected, and written with the entry.
TEST_F(FieldTextViewTest, TextDroppedOnAFieldGoesIntoItsValueOrIntoTheTextBeingEdited) {
    const auto lastName = [&] {
        FieldTextView* view = FindFieldView(window->GetLayoutViewController()->GetLayoutView(), u"Last Name");
        EXPECT_NE(view, nullptr);
        if (view) view->BuildSubviewsIfNeeded();
        return view;
    };
    const auto shown = [&](FieldTextView* view) {
        Quarn::unistring text;
        bool placeholder = false;
        view->GetDisplayText(text, placeholder);
        return text;
    };
    const auto drop = [&](FieldTextView* view, const std::u16string& text, Quarn::CoordPoint at) {
        XDragRef* drag = nullptr;
        EXPECT_EQ(XDrag::NewDrag(window->GetPlatformWindow(), &drag), 0);
        EXPECT_EQ(XDrag::AddDragItemFlavor(drag, 1, FieldDrops::UnicodeTextFlavor(), text.data(),
                                           int32_t(text.size() * sizeof(char16_t)), 0),
                  0);
        drag->SetMouseLocation(at);
        const bool taken = view->GetBehavior()->OnDragTargetDrop(drag);
        XDrag::DisposeDrag(drag);
        return taken;
    };

    FieldTextView* view = lastName();
    ASSERT_NE(view, nullptr);
    const Quarn::unistring before = shown(view);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(drop(view, u"-Smith", {}));
    view = lastName();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(shown(view), before + u"-Smith");

    ViewEvent click{ViewEvent::Kind::MouseDown};
    click.button = ViewEvent::kLeftButton;
    click.location = {5, 5};
    ASSERT_TRUE(view->GetBehavior()->EnterObject(&click));
    auto* active = dynamic_cast<ActiveObject*>(window->Quarn::OVWindowModel::GetActiveObject());
    ASSERT_NE(active, nullptr);
    ASSERT_TRUE(active->HasActiveText());
    // The drag points at the text's start: just inside the field's left edge.
    const Quarn::CoordRect bounds = view->GetBounds();
    ASSERT_TRUE(drop(view, u"Dr ", {double(bounds.x) + 4, double(bounds.y) + double(bounds.height) / 2}));
    EXPECT_EQ(active->GetTextObj(), u"Dr " + before + u"-Smith");
    EXPECT_EQ(active->GetSelectionStart(), 0);
    EXPECT_EQ(active->GetSelectionEnd(), 3);
    // A drag without text changes nothing.
    XDragRef* empty = nullptr;
    ASSERT_EQ(XDrag::NewDrag(window->GetPlatformWindow(), &empty), 0);
    EXPECT_FALSE(view->GetBehavior()->OnDragTargetDrop(empty));
    XDrag::DisposeDrag(empty);
}

// Text dragged over the field it came from offers a move, unless the copy
// modifier is held; text from elsewhere offers a copy. The drag's record is
// among the flavours the field collects.
TEST_F(FieldTextViewTest, TextDraggedBackOverItsOwnFieldOffersAMove) {
    FieldTextView* view = FindFieldView(window->GetLayoutViewController()->GetLayoutView(), u"Last Name");
    ASSERT_NE(view, nullptr);
    auto& behavior = dynamic_cast<ProBrowseFieldLayoutObjectBehavior&>(*view->GetBehavior());
    const std::u16string text = u"Smith";
    struct Case {
        const char* name;
        ViewID source;
        uint32_t modifiers;
        uint32_t action;
    };
    const Case cases[] = {
        {"from the field", view->ID(), 0, XDragRef::kMove},
        {"from the field, copy modifier", view->ID(), XDragRef::kControlModifier, XDragRef::kCopy},
        {"from another view", view->ID() + 1, 0, XDragRef::kCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldDrops::DragSourceRecord record = FieldDrops::RegisterDragSource({c.source, window, text, 0});
        const std::string bytes = FieldDrops::EncodeDragSourceRecord(record);
        XDragRef* drag = nullptr;
        ASSERT_EQ(XDrag::NewDrag(window->GetPlatformWindow(), &drag), 0);
        ASSERT_EQ(XDrag::AddDragItemFlavor(drag, 1, FieldDrops::UnicodeTextFlavor(), text.data(),
                                           int32_t(text.size() * sizeof(char16_t)), 0),
                  0);
        ASSERT_EQ(XDrag::AddDragItemFlavor(drag, 1, FieldDrops::DragSourceFlavor(), bytes.data(),
                                           int32_t(bytes.size()), 0),
                  0);
        drag->SetDragModifiers(c.modifiers);
        behavior.OnDragTargetEntered(drag);
        EXPECT_EQ(drag->GetDragAction(), c.action);
        EXPECT_EQ(behavior.GetFlavorMask(), XScrap::GetFlavorBit(Quarn::QuadChar::kType_utxt) |
                                                XScrap::GetFlavorBit(Quarn::QuadChar::kType_DragSourceInfo));
        behavior.OnDragTargetExited(drag);
        XDrag::DisposeDrag(drag);
        FieldDrops::UnregisterDragSource(record);
    }
}

// In find mode a drop types into the current request: the text joins the
// field's criterion and no record changes.
TEST_F(FieldTextViewTest, TextDroppedOnAFieldInFindModeJoinsItsCriterion) {
    const auto lastName = [&] {
        FieldTextView* view = FindFieldView(window->GetLayoutViewController()->GetLayoutView(), u"Last Name");
        if (view) view->BuildSubviewsIfNeeded();
        return view;
    };
    const auto shown = [](FieldTextView* view) {
        Quarn::unistring text;
        bool placeholder = false;
        view->GetDisplayText(text, placeholder);
        return text;
    };
    FieldTextView* view = lastName();
    ASSERT_NE(view, nullptr);
    const Quarn::unistring before = shown(view);
    ASSERT_FALSE(before.empty());

    SetMode(Quarn::DataEntryView::kFindMode);
    view = lastName();
    ASSERT_NE(view, nullptr);
    const auto drop = [&](const std::u16string& text) {
        XDragRef* drag = nullptr;
        EXPECT_EQ(XDrag::NewDrag(window->GetPlatformWindow(), &drag), 0);
        EXPECT_EQ(XDrag::AddDragItemFlavor(drag, 1, FieldDrops::UnicodeTextFlavor(), text.data(),
                                           int32_t(text.size() * sizeof(char16_t)), 0),
                  0);
        const bool taken = view->GetBehavior()->OnDragTargetDrop(drag);
        XDrag::DisposeDrag(drag);
        return taken;
    };
    ASSERT_TRUE(view->GetBehavior()->CanBeDragTarget());
    ASSERT_TRUE(drop(u"Smith"));
    ASSERT_TRUE(drop(u"son"));
    EXPECT_EQ(window->GetCriterion(view->GetLayoutObject()->GetFieldSpec()), u"Smithson");

    SetMode(Quarn::DataEntryView::kBrowseMode);
    view = lastName();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(shown(view), before) << "no record was written";
}

} // namespace
