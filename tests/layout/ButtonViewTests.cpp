// Buttons: their icon and label drawn where the button places them, and a
// click that performs the button's step.
#include "ObjectViewFixture.h"

#include "docwindow/OVDocWindow.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/objects/TextView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using Quarn::ButtonLayoutObject;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;

namespace {

class ButtonViewTest : public ObjectViewFixture {
protected:
    /// Lays the row out, lets its label take its text and draws it: how many
    /// times `label` is drawn.
    static int LabelsDrawn(ButtonLayoutObjectView& row, const char16_t* label) {
        row.LayoutIfNeeded(true);
        row.GetOwnTextView()->PerformDeferredUpdate();
        RecordingGraphics graphics;
        row.Draw(graphics, row.GetBounds());
        int labels = 0;
        for (const RecordingGraphics::Call& call : graphics.GetCalls())
            if ((call.op == RecordingGraphics::Op::Text || call.op == RecordingGraphics::Op::StyledText) &&
                call.text == label)
                ++labels;
        return labels;
    }
    Quarn::ScriptStepButtonLayoutObject& AddButton(uint8_t iconPosition, const char16_t* script,
                                                   Quarn::CoordRect frame = {300, 20, 160, 30}) {
        LayoutObject* added = window->GetLayout()->AddObject(LayoutObject::kButtonObject, frame);
        auto* button = dynamic_cast<Quarn::ScriptStepButtonLayoutObject*>(added);
        EXPECT_NE(button, nullptr);
        button->SetText(u"Contact List");
        button->SetIconName(u"list");
        button->SetIconPosition(iconPosition);
        button->SetGlyphSize(16);
        if (script) {
            KTSerialKey<9> key;
            EXPECT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(script, key));
            Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
            step.SetKey(key);
            button->SetScriptStep(step);
        }
        return *button;
    }
    ButtonLayoutObjectView* Show(ButtonLayoutObject& button) {
        auto* view = new ButtonLayoutObjectView(*window, button.GetKey(), KTSerialKey<9>(), 1);
        root->AddChild(view);
        view->Release();
        view->SetControlViewFactory(&GetSharedControlViewFactory());
        view->InitWithBehavior(std::make_shared<BrowseButtonLayoutObjectBehavior>(view, window, &button), nullptr,
                               &manager);
        view->SyncFrameWithObject();
        view->BuildSubviewsIfNeeded();
        return view;
    }
    /// The button in the rows of records 1 and 2, sharing its boxes between them.
    template <class Behavior>
    void ShowInTwoRows(ButtonLayoutObject& button, ButtonLayoutObjectView* (&rows)[2]) {
        for (uint64_t record : {1, 2}) {
            auto* row = new PartsView(*window, &manager, nullptr);
            root->AddChild(row);
            row->Release();
            row->SetFrame({0, 0, 400, 400});
            auto* view = new ButtonLayoutObjectView(*window, button.GetKey(), KTSerialKey<9>(record), 1);
            row->AddChild(view);
            view->Release();
            view->SetControlViewFactory(&GetSharedControlViewFactory());
            view->InitWithBehavior(std::make_shared<Behavior>(view, window, &button), nullptr, &manager);
            view->BindToRow(false, false, row, nullptr);
            view->SetBlockViewSharingEnabled(true);
            view->SetFrame({0, 0, 160, 30});
            view->BuildSubviews();
            rows[record - 1] = view;
        }
    }
    /// Where the label's text starts (in the button's coordinates) and
    /// whether any icon shape was filled left of it.
    struct Drawn {
        double textX{-1};
        bool iconLeft{false}, text{false}, icon{false};
    };
    static Drawn Draw(ButtonLayoutObjectView& view) {
        view.LayoutIfNeeded(true);
        // The label's text reaches its text view with the view's deferred update.
        if (TextView* label = view.GetOwnTextView()) label->PerformDeferredUpdate();
        RecordingGraphics graphics;
        view.Draw(graphics, view.GetBounds());
        Drawn drawn;
        // The view tree draws each child translated to its frame.
        std::vector<double> saved;
        double dx = 0;
        for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
            if (call.op == RecordingGraphics::Op::SaveState) saved.push_back(dx);
            if (call.op == RecordingGraphics::Op::RestoreState && !saved.empty()) {
                dx = saved.back();
                saved.pop_back();
            }
            if (call.op == RecordingGraphics::Op::Translate) dx += double(call.to.x);
            const bool text =
                call.op == RecordingGraphics::Op::Text || call.op == RecordingGraphics::Op::StyledText;
            if (text && call.text == u"Contact List") {
                drawn.text = true;
                drawn.textX = dx + double(call.from.x);
            }
            // The icon's block view draws its glyph, or the picture it keeps of it.
            if (call.op == RecordingGraphics::Op::FillPath || call.op == RecordingGraphics::Op::FillPathEvenOdd ||
                call.op == RecordingGraphics::Op::Image)
                drawn.icon = true;
        }
        const ButtonContentLayout::Placed placed = view.PlaceContent();
        drawn.iconLeft = drawn.icon && placed.icon.Right() <= placed.label.x;
        return drawn;
    }
};

TEST_F(ButtonViewTest, DrawsItsIconAndLabelAsPlaced) {
    const struct {
        uint8_t position;
        bool text, icon, iconLeft;
    } cases[] = {{ButtonLayoutObject::kLabelOnly, true, false, false},
                 {ButtonLayoutObject::kIconOnly, false, true, false},
                 {ButtonLayoutObject::kIconLeft, true, true, true},
                 {ButtonLayoutObject::kIconRight, true, true, false}};
    for (const auto& c : cases) {
        ButtonLayoutObjectView* view = Show(AddButton(c.position, nullptr));
        const Drawn drawn = Draw(*view);
        EXPECT_EQ(drawn.text, c.text) << int(c.position);
        EXPECT_EQ(drawn.icon, c.icon) << int(c.position);
        EXPECT_EQ(drawn.iconLeft, c.iconLeft) << int(c.position);
        // The icon is its own block view's, in the icon's box.
        IconBlockView* icon = view->GetIconBlockView();
        ASSERT_EQ(icon != nullptr, c.icon) << int(c.position);
        if (icon) {
            EXPECT_EQ(icon->GetBoundingRectOfRectInTermsOfView(icon->GetBounds(), view), view->PlaceContent().icon)
                << int(c.position);
        }
        // The label is its own text view's, placed in the label's box; the
        // button is its delegate.
        TextView* label = view->GetOwnTextView();
        ASSERT_EQ(label != nullptr, c.text) << int(c.position);
        if (c.text) {
            const ButtonContentLayout::Placed placed = view->PlaceContent();
            EXPECT_EQ(label->GetDelegate(), static_cast<ITextViewDelegate*>(view));
            EXPECT_EQ(label->GetBoundingRectOfRectInTermsOfView(label->GetBounds(), view), placed.label)
                << int(c.position);
            EXPECT_GE(drawn.textX, placed.label.x) << int(c.position);
            EXPECT_LT(drawn.textX, placed.label.Right()) << int(c.position);
        }
    }
}

TEST_F(ButtonViewTest, ALongLabelWidensTheButtonAroundItsAlignment) {
    const std::u16string longLabel = u"Contact List with every related record and a note";
    const struct {
        const char16_t* label;
        int32_t align;
        int32_t mode;
        bool grows;
        double keptEdge; // 0 left, 0.5 centre, 1 right
    } cases[] = {
        {longLabel.c_str(), Quarn::OVStyle::kAlignLeft, Quarn::DataEntryView::kBrowseMode, true, 0},
        {longLabel.c_str(), Quarn::OVStyle::kAlignRight, Quarn::DataEntryView::kBrowseMode, true, 1},
        {longLabel.c_str(), Quarn::OVStyle::kAlignCenter, Quarn::DataEntryView::kBrowseMode, true, 0.5},
        {longLabel.c_str(), Quarn::OVStyle::kAlignRight, Quarn::DataEntryView::kLayoutMode, false, 0},
        {u"OK", Quarn::OVStyle::kAlignCenter, Quarn::DataEntryView::kBrowseMode, false, 0},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError());
        Quarn::ScriptStepButtonLayoutObject& button = AddButton(ButtonLayoutObject::kIconLeft, nullptr);
        button.SetText(c.label);
        button.EditOwnStyle().Set(Quarn::OVStyle::kTextAlign, c.align);
        for (Quarn::OVStyle::Property side : {Quarn::OVStyle::kPaddingLeft, Quarn::OVStyle::kPaddingRight,
                                              Quarn::OVStyle::kPaddingTop, Quarn::OVStyle::kPaddingBottom})
            button.EditOwnStyle().Set(side, Quarn::OVStyle::Length::Pixels(4));
        button.EditOwnStyle().Set(Quarn::OVStyle::kIcon, Quarn::OVStyle::kNormal, Quarn::OVStyle::kPaddingLeft,
                                  Quarn::OVStyle::Length::Pixels(4));
        ButtonLayoutObjectView* view = Show(button);
        const Quarn::CoordRect designed = view->GetFrame();
        view->LayoutIfNeeded(true);
        const Quarn::CoordRect frame = view->GetFrame();
        const auto edge = [&](const Quarn::CoordRect& r) { return double(r.x) + c.keptEdge * double(r.width); };
        if (!c.grows) {
            EXPECT_EQ(frame, designed) << int(c.align) << " mode " << c.mode;
            continue;
        }
        // The whole label and the icon beside it fit, with the insets.
        const std::optional<Quarn::CoordSize> needed = view->MeasureLabel();
        ASSERT_TRUE(needed.has_value());
        EXPECT_GT(needed->width, 22 + 4);
        EXPECT_DOUBLE_EQ(frame.width, std::ceil(double(needed->width) + 8)) << int(c.align);
        EXPECT_GT(frame.width, designed.width);
        EXPECT_DOUBLE_EQ(edge(frame), edge(designed)) << int(c.align);
        // Laid out afresh, the label is no longer cut: the pair fits in the content.
        const ButtonContentLayout::Placed placed = view->PlaceContent();
        EXPECT_LE(double(placed.label.Right()), double(frame.width) - 4 + 1e-9) << int(c.align);
    }
}

// The button's border, padding and icon padding, and its alignments in the
// state it is in, place the icon and the label.
TEST_F(ButtonViewTest, TheStyleInsetsSpacesAndAlignsTheContent) {
    using Quarn::OVStyle;
    const struct {
        uint8_t position;
        int32_t vertical; // -1 unset
        bool hovered;     // the hover state centres the label
        double iconY;     // -1: at the bottom
    } cases[] = {
        // Border 2, padding left 6 top 3 right 10 bottom 5: the content is
        // 140 x 58 from (8, 5).
        {ButtonLayoutObject::kIconLeft, -1, false, 5},
        {ButtonLayoutObject::kIconLeft, -1, true, 5},
        {ButtonLayoutObject::kIconAbove, 0, false, 5},
        {ButtonLayoutObject::kIconAbove, 2, false, -1},
    };
    for (const auto& c : cases) {
        Quarn::ScriptStepButtonLayoutObject& button =
            AddButton(c.position, nullptr, {300, 20, 160, 30 + 40});
        OVStyle& style = button.EditOwnStyle();
        style.Set(OVStyle::kTextAlign, int32_t(OVStyle::kAlignLeft));
        style.Set(OVStyle::kSelf, OVStyle::kHover, OVStyle::kTextAlign, int32_t(OVStyle::kAlignCenter));
        if (c.vertical >= 0) style.Set(OVStyle::kVerticalAlign, c.vertical);
        for (auto [side, length] : {std::pair{OVStyle::kPaddingLeft, 6}, {OVStyle::kPaddingTop, 3},
                                    {OVStyle::kPaddingRight, 10}, {OVStyle::kPaddingBottom, 5}})
            style.Set(side, OVStyle::Length::Pixels(length));
        for (auto [kind, width] : {std::pair{OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth},
                                   {OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth},
                                   {OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth},
                                   {OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth}}) {
            style.Set(kind, int32_t(OVStyle::kBorderSolid));
            style.Set(width, OVStyle::Length::Pixels(2));
        }
        style.Set(OVStyle::kIcon, OVStyle::kNormal, OVStyle::kPaddingLeft, OVStyle::Length::Pixels(7));
        ButtonLayoutObjectView* view = Show(button);
        if (c.hovered) view->GetBehavior()->SetState(OVStyle::kHover, true, view);
        const ButtonContentLayout::Placed placed = view->PlaceContent();
        const std::string at = std::to_string(c.position) + " vertical " + std::to_string(c.vertical) +
                               (c.hovered ? " hovered" : "");
        if (c.position == ButtonLayoutObject::kIconLeft) {
            EXPECT_DOUBLE_EQ(placed.icon.width, 18) << at;
            EXPECT_DOUBLE_EQ(placed.icon.y, c.iconY) << at;
            EXPECT_DOUBLE_EQ(placed.icon.height, 58) << at;
            EXPECT_DOUBLE_EQ(placed.label.x, placed.icon.x + 18 + 7) << at;
            if (c.hovered) {
                // The pair is centred in the content.
                EXPECT_GT(double(placed.icon.x), 8) << at;
                EXPECT_NEAR(double(placed.icon.x) - 8, 148 - double(placed.label.Right()), 1e-9) << at;
            } else {
                EXPECT_DOUBLE_EQ(placed.icon.x, 8) << at;
            }
        } else {
            EXPECT_DOUBLE_EQ(placed.icon.x, 8) << at;
            EXPECT_DOUBLE_EQ(placed.label.y, placed.icon.y + 18 + 7) << at;
            if (c.iconY >= 0)
                EXPECT_DOUBLE_EQ(placed.icon.y, c.iconY) << at;
            else // at the bottom: the label ends at the content's end
                EXPECT_DOUBLE_EQ(placed.label.Bottom(), 70 - 7) << at;
        }
    }
}

// A block's picture key is kept between asks and follows what it is written
// from: the object's state and the layout view the object lies in; each
// component has its own.
TEST_F(ButtonViewTest, ABlocksPictureKeyFollowsTheStateAndTheLayoutViewItLiesIn) {
    ButtonLayoutObjectView* view = Show(AddButton(ButtonLayoutObject::kIconLeft, nullptr));
    CSSBlockView* self = view->GetSelfBlockView();
    ASSERT_NE(self, nullptr);
    const Quarn::unistring plain = self->GetImageCacheKey();
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(self->GetImageCacheKey(), plain);
    if (CSSBlockView* inner = view->GetInnerBlockView()) {
        EXPECT_NE(inner->GetImageCacheKey(), plain);
    }

    view->GetBehavior()->SetState(Quarn::OVStyle::kHover, true, view);
    const Quarn::unistring hovered = self->GetImageCacheKey();
    EXPECT_NE(hovered, plain);
    view->GetBehavior()->SetState(Quarn::OVStyle::kHover, false, view);
    EXPECT_EQ(self->GetImageCacheKey(), plain);

    auto* other = new LayoutView;
    root->AddChild(other);
    other->AddChild(view);
    const Quarn::unistring moved = self->GetImageCacheKey();
    EXPECT_NE(moved, plain) << "pictures are not shared across layout views";
    EXPECT_NE(moved, hovered);
    root->AddChild(view);
    EXPECT_EQ(self->GetImageCacheKey(), plain);
    other->Release();
}

// The icon's glyph takes the icon style's colour, black when it sets none.
TEST_F(ButtonViewTest, TheIconIsDrawnInTheIconStylesColour) {
    using Quarn::OVStyle;
    const std::optional<OVStyle::Color> colours[] = {std::nullopt, OVStyle::Color{0.8f, 0.1f, 0.2f, 1}};
    for (const auto& colour : colours) {
        Quarn::ScriptStepButtonLayoutObject& button = AddButton(ButtonLayoutObject::kIconOnly, nullptr);
        if (colour) button.EditOwnStyle().Set(OVStyle::kIcon, OVStyle::kNormal, OVStyle::kIconColor, *colour);
        ButtonLayoutObjectView* view = Show(button);
        view->LayoutIfNeeded(true);
        IconBlockView* icon = view->GetIconBlockView();
        ASSERT_NE(icon, nullptr);
        RecordingGraphics graphics;
        icon->DrawView(graphics, icon->GetBounds());
        const igColor wanted = colour ? igColor{colour->red, colour->green, colour->blue, colour->alpha}
                                      : igColor::kBlack;
        igColor fill{};
        int glyphFills = 0;
        for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
            if (call.op == RecordingGraphics::Op::FillColor) fill = call.color;
            if (call.op == RecordingGraphics::Op::FillPath || call.op == RecordingGraphics::Op::FillPathEvenOdd) {
                ++glyphFills;
                EXPECT_EQ(fill, wanted) << (colour ? "styled" : "unstyled");
            }
        }
        EXPECT_GT(glyphFills, 0);
    }
}

// A label that changes while shown is laid out again by its text view, and
// the button fits itself to it once more.
TEST_F(ButtonViewTest, ALabelThatGrowsWhileShownWidensTheButton) {
    Quarn::ScriptStepButtonLayoutObject& button = AddButton(ButtonLayoutObject::kLabelOnly, nullptr);
    ButtonLayoutObjectView* view = Show(button);
    (void)Draw(*view);
    const Quarn::CoordRect designed = view->GetFrame();
    TextView* label = view->GetOwnTextView();
    ASSERT_NE(label, nullptr);

    button.SetText(u"Contact List with every related record and a note");
    view->GetRenderProxy()->InvalidateData();
    view->HandleViewMessage(LayoutObjectRenderProxyManager::kContentsChangedMessage);
    label->PerformDeferredUpdate();
    RecordingGraphics graphics;
    label->Draw(graphics, label->GetBounds());
    Viewkit::DeliverPostedMessages();
    const Quarn::CoordRect frame = view->GetFrame();
    EXPECT_GT(frame.width, designed.width);
    EXPECT_DOUBLE_EQ(double(frame.x) + double(frame.width) / 2, double(designed.x) + double(designed.width) / 2)
        << "a centred label grows both ways";
}

TEST_F(ButtonViewTest, AReleaseOverThePressedButtonRunsItsStepOnce) {
    ButtonLayoutObjectView* view = Show(AddButton(ButtonLayoutObject::kIconLeft, u"Show Contact List"));
    LayoutObjectBehavior& behavior = *view->GetBehavior();
    const KTSerialKey<9> form = window->GetLayoutKey();
    KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contact List", list));

    ViewEvent down{ViewEvent::Kind::MouseDown};
    down.location = {10, 10};
    ViewEvent up{ViewEvent::Kind::MouseUp};
    // Released outside: nothing runs and the pressed look goes.
    behavior.OnMouseDown(down);
    behavior.HandleDrag({10, 10}, {500, 500}, 0);
    up.location = {500, 500};
    behavior.OnMouseUp(up);
    EXPECT_EQ(window->GetLayoutKey(), form);
    EXPECT_EQ(behavior.GetState(), Quarn::OVStyle::kNormal);

    behavior.OnMouseDown(down);
    up.location = {10, 10};
    behavior.OnMouseUp(up);
    EXPECT_EQ(window->GetLayoutKey(), list);
}

// A button turned a quarter clockwise: its content is laid out unturned and
// shown turned in its tall footprint, the icon above the label, and a click
// in the footprint reaches it.
TEST_F(ButtonViewTest, ATurnedButtonIsDrawnAndHitTurned) {
    Quarn::ScriptStepButtonLayoutObject& button = AddButton(ButtonLayoutObject::kIconLeft, nullptr, {300, 20, 30, 160});
    button.SetRotation(900);
    ButtonLayoutObjectView* view = Show(button);
    (void)Draw(*view);
    EXPECT_EQ(view->GetFrame(), (Quarn::CoordRect{300, 20, 30, 160}));
    EXPECT_EQ(view->GetBounds(), (Quarn::CoordRect{0, 0, 160, 30})) << "laid out unturned";
    IconBlockView* icon = view->GetIconBlockView();
    TextView* label = view->GetOwnTextView();
    ASSERT_TRUE(icon && label);
    const Quarn::CoordRect iconOnScreen = icon->GetBoundingRectOfRectInTermsOfView(icon->GetBounds(), root);
    const Quarn::CoordRect labelOnScreen = label->GetBoundingRectOfRectInTermsOfView(label->GetBounds(), root);
    EXPECT_LE(double(iconOnScreen.Bottom()), double(labelOnScreen.y)) << "the icon's left is the top";
    EXPECT_GT(double(labelOnScreen.height), double(labelOnScreen.width));
    EXPECT_TRUE(view->GetFrame().Contains(labelOnScreen.Origin()));
    IView* hit = root->HitTest({315, 170});
    EXPECT_TRUE(hit == view || (hit && hit->IsDescendantOf(view)));

    // The view tree turns the button's drawing a quarter clockwise.
    RecordingGraphics graphics;
    root->Draw(graphics, root->GetBounds());
    bool turned = false;
    for (const RecordingGraphics::Call& call : graphics.GetCalls())
        if (call.op == RecordingGraphics::Op::Concat && call.values.size() == 6)
            turned = turned || (call.values[0] == 0 && call.values[1] == 1 && call.values[2] == -1);
    EXPECT_TRUE(turned);
}

// Which clicks a button takes, and how a segment looks, in each mode.
TEST_F(ButtonViewTest, AButtonTakesItsClicksAsItsModeAndItsBarSay) {
    ButtonLayoutObjectView* performing = Show(AddButton(ButtonLayoutObject::kIconLeft, u"Show Contact List"));
    ButtonLayoutObjectView* idle = Show(AddButton(ButtonLayoutObject::kLabelOnly, nullptr, {300, 60, 160, 30}));
    LayoutObject* bar = window->GetLayout()->AddObject(LayoutObject::kButtonBarObject, {300, 100, 160, 30});
    ButtonLayoutObject& segment = AddButton(ButtonLayoutObject::kLabelOnly, nullptr, {300, 100, 80, 30});
    segment.SetSegment(true);
    segment.SetParentKey(bar->GetKey());
    ButtonLayoutObjectView* segmentView = Show(segment);
    ViewEvent down{ViewEvent::Kind::MouseDown};
    down.location = {10, 10};
    EXPECT_TRUE(performing->HasEventPriority(&down, down.location)) << "a button that runs a step";
    EXPECT_FALSE(idle->HasEventPriority(&down, down.location)) << "a button that runs nothing";

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    EXPECT_FALSE(performing->HasEventPriority(&down, down.location)) << "layout mode";
    for (ButtonLayoutObjectView* view : {performing, segmentView})
        window->GetLayout()->GetObjectStore().Get(view->GetObjectKey())->SetFlag(LayoutObjectView::kLockedObjectFlag, true);
    EXPECT_TRUE(performing->RefusesMouseEvent(down)) << "a locked button";
    EXPECT_FALSE(segmentView->RefusesMouseEvent(down)) << "a locked segment's clicks are its bar's";
    EXPECT_TRUE(segmentView->GetCachedFrame().IsEmpty()) << "its bar places a segment";

    // A selected segment shows checked while only segments are selected.
    DesignButtonLayoutObjectBehavior design(segmentView, window, &segment);
    EXPECT_EQ(design.GetState(), Quarn::OVStyle::kNormal);
    segment.Select(true);
    EXPECT_EQ(design.GetState(), Quarn::OVStyle::kChecked);
    window->GetLayout()->GetObjectStore().Get(performing->GetObjectKey())->Select(true);
    EXPECT_EQ(design.GetState(), Quarn::OVStyle::kNormal);
}

// Only layout mode makes a copy of a button's view, for its label's editing.
TEST_F(ButtonViewTest, AButtonViewIsClonedOnlyInLayoutMode) {
    Quarn::ScriptStepButtonLayoutObject& button = AddButton(ButtonLayoutObject::kLabelOnly, nullptr);
    ButtonLayoutObjectView* view = Show(button);
    EXPECT_EQ(view->CreateClone(), nullptr);
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    LayoutObjectView* clone = view->CreateClone();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(dynamic_cast<ButtonLayoutObjectView*>(clone), nullptr);
    EXPECT_EQ(clone->GetObjectKey(), view->GetObjectKey());
    EXPECT_EQ(clone->GetBehavior(), view->GetBehavior());
    EXPECT_EQ(clone->GetRenderProxyManager(), view->GetRenderProxyManager());
}

TEST_F(ButtonViewTest, AButtonWithoutAStepPerformsNothing) {
    ButtonLayoutObjectView* view = Show(AddButton(ButtonLayoutObject::kLabelOnly, nullptr));
    const KTSerialKey<9> form = window->GetLayoutKey();
    ViewEvent down{ViewEvent::Kind::MouseDown};
    down.location = {10, 10};
    ViewEvent up{ViewEvent::Kind::MouseUp};
    up.location = {10, 10};
    view->GetBehavior()->OnMouseDown(down);
    view->GetBehavior()->OnMouseUp(up);
    EXPECT_EQ(window->GetLayoutKey(), form);
}

} // namespace

TEST_F(ButtonViewTest, ALabelTakesNewDataAndNewContentsOnlyWhenItsTextAsksForThem) {
    const struct {
        const char* what;
        uint64_t message;
        uint32_t textFlags;
        bool refreshed;
    } cases[] = {
        {"new data", LayoutObjectRenderProxyManager::kDataChangedMessage, 0, true},
        {"new contents of a plain label", LayoutObjectRenderProxyManager::kContentsChangedMessage, 0, false},
        {"new contents of a label to lay out again", LayoutObjectRenderProxyManager::kContentsChangedMessage,
         LayoutObject::kRelayoutTextFlag, true},
        {"new contents of a label with fields", LayoutObjectRenderProxyManager::kContentsChangedMessage,
         LayoutObject::kMergeFieldsTextFlag, true},
    };
    for (const auto& c : cases) {
        Quarn::ScriptStepButtonLayoutObject& button = AddButton(ButtonLayoutObject::kIconLeft, nullptr);
        ButtonLayoutObjectView* view = Show(button);
        (void)Draw(*view);
        TextView* label = view->GetOwnTextView();
        ASSERT_NE(label, nullptr);
        const double before = double(label->GetFrame().width);

        // A shorter label: its box beside the icon narrows once the label is laid out again.
        button.SetText(u"Contacts");
        button.SetTextFlag(LayoutObject::kRelayoutTextFlag | LayoutObject::kMergeFieldsTextFlag, false);
        button.SetTextFlag(c.textFlags, true);
        view->GetRenderProxy()->ClearFetched();
        view->HandleViewMessage(c.message);
        view->LayoutIfNeeded(false);
        EXPECT_EQ(double(label->GetFrame().width) < before, c.refreshed) << c.what;
    }
}

// A button taken out of the window while its label's text view still has
// work waiting (a new label to take, a new layout to report) goes without
// that work reaching it, in the same turn and in a later one.
TEST_F(ButtonViewTest, AButtonRemovedWhileItsLabelHasWorkWaitingIsNotCalledBack) {
    const struct {
        const char* what;
        bool flushFirst;
    } cases[] = {{"removed in the turn that made it", false}, {"removed in a later turn", true}};
    for (const auto& c : cases) {
        Quarn::ScriptStepButtonLayoutObject& button = AddButton(ButtonLayoutObject::kIconLeft, nullptr);
        ButtonLayoutObjectView* view = Show(button);
        (void)Draw(*view);
        if (c.flushFirst) Viewkit::ForceFlushAutoReleasedViews();
        TextView* label = view->GetOwnTextView();
        ASSERT_NE(label, nullptr) << c.what;
        const ViewID labelID = label->ID();
        // New data: the label is to be taken again and laid out anew.
        button.SetText(u"Contact List with every related record and a note");
        view->GetRenderProxy()->InvalidateData();
        view->HandleViewMessage(LayoutObjectRenderProxyManager::kDataChangedMessage);
        label->NeedsDisplay(true);
        view->RemoveFromParent();
        // What waits runs now; a label view still alive draws on its own.
        Viewkit::DeliverPostedMessages();
        if (IView* left = IView::ViewByIDIfExists(labelID)) {
            RecordingGraphics graphics;
            left->Draw(graphics, left->GetBounds());
            if (auto* text = dynamic_cast<TextView*>(left)) text->PerformDeferredUpdate();
        }
        SetActiveTextViewHost(nullptr);
        Viewkit::ForceFlushAutoReleasedViews();
        Viewkit::DeliverPostedMessages();
        EXPECT_FALSE(IView::Exists(labelID)) << c.what;
    }
}

// Rows of a list that show one button share its boxes in layout mode, but
// each row's button keeps a label view of its own: it is that row's to fit
// and to edit, and a row draws its own label once.
TEST_F(ButtonViewTest, RowsShareAButtonsBoxesButNotItsLabelView) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    // Out of sight, so that binding builds nothing before sharing is chosen.
    Quarn::ScriptStepButtonLayoutObject& button =
        AddButton(ButtonLayoutObject::kIconLeft, nullptr, {900, 900, 160, 30});
    ButtonLayoutObjectView* rows[2] = {};
    ShowInTwoRows<BrowseButtonLayoutObjectBehavior>(button, rows);
    ASSERT_TRUE(rows[0]->IsBlockViewSharingEnabled());
    ASSERT_NE(rows[0]->GetTextBlockView(), nullptr);
    EXPECT_EQ(rows[0]->GetTextBlockView(), rows[1]->GetTextBlockView());
    EXPECT_EQ(rows[0]->GetIconBlockView(), rows[1]->GetIconBlockView());
    for (ButtonLayoutObjectView* view : rows) {
        TextView* label = view->GetOwnTextView();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->IsDescendantOf(view));
        EXPECT_EQ(label->GetDelegate(), static_cast<ITextViewDelegate*>(view));
    }
    EXPECT_NE(rows[0]->GetOwnTextView(), rows[1]->GetOwnTextView());

    // The first row goes; the second draws its label once with the shared boxes.
    const ViewID gone = rows[0]->ID();
    rows[0]->GetParent()->RemoveFromParent();
    Viewkit::ForceFlushAutoReleasedViews();
    ASSERT_FALSE(IView::Exists(gone));
    EXPECT_EQ(LabelsDrawn(*rows[1], u"Contact List"), 1);
    EXPECT_EQ(rows[1]->GetIconBlockView()->GetBlockHost(), static_cast<IBlockHostView*>(rows[1]));
}

// In layout mode an unfilled box is picked by its outline only; a button
// is picked anywhere inside.
TEST_F(ButtonViewTest, AnUnfilledButtonIsPickedInsideInLayoutMode) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    ButtonLayoutObjectView* view = Show(AddButton(ButtonLayoutObject::kLabelOnly, nullptr));
    auto* shape = new LayoutObjectView(
        *window, window->GetLayout()->AddObject(LayoutObject::kRectangleObject, {300, 80, 160, 30})->GetKey(),
        KTSerialKey<9>(), 1);
    root->AddChild(shape);
    shape->Release();
    StyleImagedBox unfilled;
    unfilled.backgroundFillKind = StyleConverter::kNoFill;
    EXPECT_TRUE(shape->IsHitOnOutlineOnly(&unfilled));
    EXPECT_FALSE(view->IsHitOnOutlineOnly(&unfilled));
}

TEST_F(ButtonViewTest, AssistiveToolsSeeTheLabelAndInvokeTheButtonsStep) {
    ButtonLayoutObjectView* view = Show(AddButton(ButtonLayoutObject::kIconLeft, u"Show Contact List"));
    EXPECT_EQ(view->Automation_GetMeaningfulTitleForUserAsUTF8String(), "Contact List");
    EXPECT_EQ(view->Automation_GetAutomationIdentificationAsUTF8String(), "Button: " + std::to_string(view->ID()));
    KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetKeyByName(u"Contact List", list));
    struct Heard : IAutomationEventListener {
        std::vector<std::pair<ViewID, int32_t>> events;
        void OnAutomationEvent(IView& target, int32_t event) override { events.emplace_back(target.ID(), event); }
    } heard;
    UIAutomationProxyForIView::SetEventListener(&heard);
    EXPECT_TRUE(view->Automation_Invoke());
    EXPECT_EQ(window->GetLayoutKey(), list);
    // A popover button opens nothing and says so; both are heard as invoked.
    LayoutObject* popover = window->GetLayout()->AddObject(LayoutObject::kPopoverButtonObject, {300, 60, 160, 30});
    auto* popoverButton = dynamic_cast<ButtonLayoutObject*>(popover);
    ASSERT_NE(popoverButton, nullptr);
    ButtonLayoutObjectView* popoverView = Show(*popoverButton);
    EXPECT_FALSE(popoverView->Automation_Invoke());
    UIAutomationProxyForIView::SetEventListener(nullptr);
    EXPECT_EQ(heard.events, (std::vector<std::pair<ViewID, int32_t>>{
                                {view->ID(), UIAutomationProxyForIView::kInvokedEvent},
                                {popoverView->ID(), UIAutomationProxyForIView::kInvokedEvent}}));
}

// In layout mode the rows' views of a button share its boxes, and the view
// built last is the one they answer to. That view going while the other
// row's label still has work waiting leaves the boxes answering to no one
// until the other row draws them, never to the view that went.
TEST_F(ButtonViewTest, ABoxSharerRemovedWhileTheOtherRowsLabelHasWorkWaitingIsNotCalledBack) {
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    Quarn::ScriptStepButtonLayoutObject& button =
        AddButton(ButtonLayoutObject::kIconLeft, nullptr, {900, 900, 160, 30});
    ButtonLayoutObjectView* rows[2] = {};
    ShowInTwoRows<DesignButtonLayoutObjectBehavior>(button, rows);
    ASSERT_EQ(rows[0]->GetTextBlockView()->GetBlockHost(), static_cast<IBlockHostView*>(rows[1]));
    // New data for both rows' labels, then the second row goes.
    button.SetText(u"Contact List Now");
    rows[0]->GetRenderProxy()->InvalidateData();
    for (ButtonLayoutObjectView* view : rows) view->HandleViewMessage(LayoutObjectRenderProxyManager::kDataChangedMessage);
    const ViewID gone = rows[1]->ID();
    rows[1]->GetParent()->RemoveFromParent();
    Viewkit::ForceFlushAutoReleasedViews();
    ASSERT_FALSE(IView::Exists(gone));
    for (CSSBlockView* block : {rows[0]->GetTextBlockView(), static_cast<CSSBlockView*>(rows[0]->GetIconBlockView()),
                                rows[0]->GetSelfBlockView()})
        EXPECT_EQ(block->GetBlockHost(), nullptr);

    // The waiting work runs and the shared boxes are shown again.
    Viewkit::DeliverPostedMessages();
    rows[0]->GetOwnTextView()->PerformDeferredUpdate();
    rows[0]->GetTextBlockView()->NeedsDisplay(true);
    RecordingGraphics boxOnly;
    rows[0]->GetTextBlockView()->Draw(boxOnly, rows[0]->GetBounds());
    // The row that draws them takes them over and shows the new label once.
    rows[0]->RestoreSharedBlockViews();
    EXPECT_EQ(LabelsDrawn(*rows[0], u"Contact List Now"), 1);
    EXPECT_EQ(rows[0]->GetTextBlockView()->GetBlockHost(), static_cast<IBlockHostView*>(rows[0]));
}
