/*
 * Builds layout object views through the two view factories and checks the behaviour object that
 * each factory attaches to its view. A test adds objects to the window's layout, puts the window
 * in a mode and asks a factory for a view, then drives the behaviour with states, events or
 * changes to the object store. The mode has to be set before the view is made, because the
 * behaviour's class is chosen at creation. Views, behaviours and the window share the layout's
 * object store, so removing or swapping objects there shows at once in what a behaviour answers.
 * The last test puts questions about the same views to the automation layer.
 */
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/ContainerLayoutObjectView.h"
#include "layout/objects/DotPanelLayoutObjectView.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/LayoutObjectAutomation.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/OptionFieldLayoutObjectView.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/ProExternalLayoutObjectView.h"
#include "layout/objects/SegmentedBarLayoutObjectView.h"
#include "layout/objects/ShapeLayoutObjectView.h"
#include "layout/objects/TabLayoutObjectView.h"
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "layout/objects/TextLayoutObjectView.h"
#include "layout/objects/UnsupportedLayoutObjectView.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <typeinfo>

using Quarn::DataEntryView;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

// Owns the references to the views made by the tests. Objects belong to the layout's store, while
// a view made by a factory stays alive until its entry in made is released in TearDown.
class LayoutObjectBehaviorTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use Layout()
        // without a null check of their own.
        ASSERT_NE(window->GetLayout(), nullptr);
    }
    void TearDown() override {
        // Views go before the window does: the base TearDown comes last because the behaviours
        // look up their objects through the window and its layout.
        for (LayoutObjectView* view : made)
            view->Release();
        DocWindowFixture::TearDown();
    }

    Quarn::OVLayout& Layout() { return *window->GetLayout(); }
    LayoutView& View() { return *window->GetDocViewController()->GetLayoutViewController()->GetLayoutView(); }
    // Gives each object the same box, 80 wide and 20 high at {20, 100}, so objects added this way
    // lie on top of each other. A test that depends on which object is under a point has to place
    // them itself, as the label picking test does.
    LayoutObject& Add(int32_t type) { return *Layout().AddObject(type, {20, 100, 80, 20}); }
    // Borrows the field spec of the first object in the store, so the layout must start with an
    // object whose spec names a field. The field is fully set up before it is moved into the
    // store, which owns it from then on; the returned reference is good until the object is
    // removed.
    LayoutObject& AddField(int32_t display = Quarn::FieldLayoutObject::kEditBox) {
        auto field = std::make_unique<Quarn::FieldLayoutObject>();
        field->SetFieldSpec(Layout().GetObjectStore().GetAt(0)->GetFieldSpec());
        field->SetBounds({20, 100, 80, 20});
        field->SetDisplayType(display);
        return Layout().GetObjectStore().Add(std::move(field));
    }
    // Switches the window to the mode first, then creates a view of repetition 1 with no selection
    // manager. A null view is returned but not recorded, so callers check for it. The mode change
    // uses EXPECT because a function that returns a value cannot use ASSERT.
    LayoutObjectView* Make(LayoutObjectViewFactory& factory, const LayoutObject& object, int32_t mode) {
        EXPECT_FALSE(window->SetUserMode(mode).IsError());
        LayoutObjectView* view = factory.CreateView(*window, View(), object, nullptr, 1, false, nullptr);
        if (view) made.push_back(view);
        return view;
    }

    ProLayoutObjectViewFactory proFactory;
    LayoutObjectViewFactory baseFactory;
    // Each entry stands for one reference that TearDown releases. A test that releases a view
    // early must take it out of this list first, or it would be released twice.
    std::vector<LayoutObjectView*> made;
};

// Walks a table of objects and modes and compares the exact classes of the view and of its
// behaviour. The same object appears in several rows where the mode alone changes the behaviour: a
// text gets a browse behaviour in browse mode and a design one in layout mode, with the same view
// class in both.
TEST_F(LayoutObjectBehaviorTest, EachKindGetsItsViewAndTheBehaviourOfTheMode) {
    constexpr int32_t browse = DataEntryView::kBrowseMode;
    constexpr int32_t find = DataEntryView::kFindMode;
    constexpr int32_t layout = DataEntryView::kLayoutMode;
    struct Case {
        const char* name;
        LayoutObject* object;
        // Picks the factory. The external object shows the difference: the pro factory gives it a
        // view of its own, while the base factory falls back on the unsupported view with the
        // plain browse behaviour.
        bool baseOnly;
        int32_t mode;
        const std::type_info& view;
        const std::type_info& behavior;
    };
    LayoutObject& field = AddField();
    LayoutObject& checkBoxes = AddField(Quarn::FieldLayoutObject::kCheckBoxSet);
    LayoutObject& text = Add(LayoutObject::kTextObject);
    LayoutObject& oval = Add(LayoutObject::kOvalObject);
    LayoutObject& group = Add(LayoutObject::kGroupObject);
    LayoutObject& button = Add(LayoutObject::kButtonObject);
    LayoutObject& bar = Add(LayoutObject::kButtonBarObject);
    LayoutObject& segment = Add(LayoutObject::kButtonObject);
    // The parent key turns this button into a segment, which changes its behaviour class although
    // its type is the same as the plain button's. It also gives the bar a button, so the bar gets
    // a segmented view; emptyBar has no child and ends up with the unsupported view.
    segment.SetParentKey(bar.GetKey());
    LayoutObject& emptyBar = Add(LayoutObject::kButtonBarObject);
    LayoutObject& panel = Add(LayoutObject::kTabPanelObject);
    LayoutObject& graphic = Add(LayoutObject::kGraphicObject);
    LayoutObject& external = Add(LayoutObject::kExternalObject);
    LayoutObject& radios = AddField(Quarn::FieldLayoutObject::kRadioButtonSet);
    LayoutObject& line = Add(LayoutObject::kLineObject);
    LayoutObject& portal = Add(LayoutObject::kPortalObject);
    LayoutObject& tabs = Add(LayoutObject::kTabControlObject);
    LayoutObject& slides = Add(LayoutObject::kSlidePanelObject);
    LayoutObject& popoverButton = Add(LayoutObject::kPopoverButtonObject);
    const Case cases[] = {
        {"field", &field, false, browse, typeid(FieldTextView), typeid(ProBrowseFieldLayoutObjectBehavior)},
        {"field", &field, false, layout, typeid(FieldTextView), typeid(DesignFieldLayoutObjectBehavior)},
        {"check boxes", &checkBoxes, false, find, typeid(OptionFieldLayoutObjectView),
         typeid(ProBrowseFieldLayoutObjectBehavior)},
        {"text", &text, false, browse, typeid(TextLayoutObjectView), typeid(BrowseTextLayoutObjectBehavior)},
        {"text", &text, false, layout, typeid(TextLayoutObjectView), typeid(DesignTextLayoutObjectBehavior)},
        {"oval", &oval, false, find, typeid(ShapeLayoutObjectView), typeid(BrowseLayoutObjectBehavior)},
        {"group", &group, false, browse, typeid(GroupLayoutObjectView),
         typeid(BrowseGroupLayoutObjectBehavior)},
        {"group", &group, false, layout, typeid(GroupLayoutObjectView), typeid(DesignLayoutObjectBehavior)},
        {"button", &button, false, browse, typeid(ButtonLayoutObjectView),
         typeid(BrowseButtonLayoutObjectBehavior)},
        {"segment", &segment, false, browse, typeid(ButtonLayoutObjectView),
         typeid(BrowseSegmentLayoutObjectBehavior)},
        {"segment", &segment, false, layout, typeid(ButtonLayoutObjectView),
         typeid(DesignSegmentLayoutObjectBehavior)},
        {"bar without buttons", &emptyBar, false, browse, typeid(UnsupportedLayoutObjectView),
         typeid(BrowseLayoutObjectBehavior)},
        {"tab panel", &panel, false, layout, typeid(TabPanelLayoutObjectView),
         typeid(DesignTabPanelLayoutObjectBehavior)},
        {"graphic", &graphic, false, browse, typeid(ContainerLayoutObjectView),
         typeid(ContainerBrowseLayoutObjectBehavior)},
        {"graphic", &graphic, false, layout, typeid(ContainerLayoutObjectView),
         typeid(DesignLayoutObjectBehavior)},
        {"external", &external, false, browse, typeid(ProExternalLayoutObjectView),
         typeid(ExternalBrowseLayoutObjectBehavior)},
        {"external, base factory", &external, true, browse, typeid(UnsupportedLayoutObjectView),
         typeid(BrowseLayoutObjectBehavior)},
        {"radio buttons", &radios, false, layout, typeid(OptionFieldLayoutObjectView),
         typeid(DesignFieldLayoutObjectBehavior)},
        {"line", &line, false, layout, typeid(ShapeLayoutObjectView), typeid(DesignLayoutObjectBehavior)},
        {"portal", &portal, false, browse, typeid(PortalLayoutObjectView),
         typeid(BrowsePortalLayoutObjectBehavior)},
        {"portal", &portal, false, layout, typeid(PortalLayoutObjectView),
         typeid(DesignPortalLayoutObjectBehavior)},
        {"tab control", &tabs, false, browse, typeid(TabLayoutObjectView),
         typeid(BrowseLayoutObjectBehavior)},
        {"slide panel", &slides, false, find, typeid(DotPanelLayoutObjectView),
         typeid(BrowseDotPanelLayoutObjectBehavior)},
        {"popover button", &popoverButton, false, layout, typeid(ButtonLayoutObjectView),
         typeid(DesignButtonLayoutObjectBehavior)},
        {"bar with buttons", &bar, false, browse, typeid(SegmentedBarLayoutObjectView),
         typeid(BrowseLayoutObjectBehavior)},
    };
    for (const Case& c : cases) {
        // The checks in the loop carry no message of their own, so this trace is what names the
        // failing row and its mode.
        SCOPED_TRACE(testing::Message() << c.name << " in mode " << c.mode);
        LayoutObjectView* view = Make(c.baseOnly ? baseFactory : proFactory, *c.object, c.mode);
        ASSERT_NE(view, nullptr);
        // Applied to a dereferenced polymorphic pointer, typeid yields the dynamic class and
        // matches it exactly. A class derived from the expected one fails here, where a
        // dynamic_cast would let it pass.
        EXPECT_EQ(typeid(*view), c.view);
        ASSERT_NE(view->GetBehavior(), nullptr);
        EXPECT_EQ(typeid(*view->GetBehavior()), c.behavior);
        EXPECT_EQ(view->GetBehavior()->GetOriginalView(), view);
        EXPECT_EQ(view->GetFrame(), c.object->GetBounds());
    }
}

// Covers how mode, condition, the non-printing flag and the force argument combine. The rows work
// in pairs: a condition of 1 hides in browse mode but not in find mode, unless the object asks for
// evaluation there or the caller forces it.
TEST_F(LayoutObjectBehaviorTest, TheHideConditionIsReadAsTheModeAndTheObjectAsk) {
    struct Case {
        const char* name;
        int32_t mode;
        const char16_t* condition;
        bool nonPrinting;
        bool evaluateInFind;
        bool force;
        bool visible;
    };
    constexpr uint32_t nonPrinting = BrowseLayoutObjectBehavior::kNonPrintingObjectFlag;
    // Two rows are worth tracing. In preview the non-printing object is hidden although its
    // condition is empty, so the flag alone is enough there, while in browse mode it has no
    // effect. In layout mode the condition, the flag and force are all set and the object still
    // shows, so the mode overrides all three.
    const Case cases[] = {
        {"browse, hiding condition", DataEntryView::kBrowseMode, u"1", false, false, false, false},
        {"browse, condition false", DataEntryView::kBrowseMode, u"0", false, false, false, true},
        {"find ignores the condition", DataEntryView::kFindMode, u"1", false, false, false, true},
        {"find evaluates when asked", DataEntryView::kFindMode, u"1", false, true, false, false},
        {"forced, find evaluates anyway", DataEntryView::kFindMode, u"1", false, false, true, false},
        {"non-printing in browse", DataEntryView::kBrowseMode, u"", true, false, false, true},
        {"non-printing in preview", DataEntryView::kPreviewMode, u"", true, false, true, false},
        {"layout hides nothing", DataEntryView::kLayoutMode, u"1", true, false, true, true},
    };
    for (const Case& c : cases) {
        // A new object for each row keeps the condition and flags of one case from leaking into
        // the next.
        LayoutObject& object = Add(LayoutObject::kRectangleObject);
        object.SetHideCondition(c.condition);
        object.SetFlag(nonPrinting, c.nonPrinting);
        object.SetEvaluateHideConditionInFindMode(c.evaluateInFind);
        LayoutObjectView* view = Make(proFactory, object, c.mode);
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->GetBehavior()->IsVisibleByHideCondition(c.force), c.visible) << c.name;
    }
}

// Switches a state on and compares it with the state the behaviour reports. A button in browse or
// find mode reports hover and pressed; a rectangle, a text, or a button in layout mode stays
// normal, so the request is dropped without an error.
TEST_F(LayoutObjectBehaviorTest, EachModeDrawsTheStatesItsBehaviourTakes) {
    struct Case {
        const char* name;
        int32_t mode;
        int32_t type;
        OVStyle::State switched;
        OVStyle::State shown;
    };
    const Case cases[] = {
        {"browse button hovered", DataEntryView::kBrowseMode, LayoutObject::kButtonObject, OVStyle::kHover,
         OVStyle::kHover},
        {"find button pressed", DataEntryView::kFindMode, LayoutObject::kButtonObject, OVStyle::kPressed,
         OVStyle::kPressed},
        {"browse shape hovered", DataEntryView::kBrowseMode, LayoutObject::kRectangleObject, OVStyle::kHover,
         OVStyle::kNormal},
        {"find text pressed", DataEntryView::kFindMode, LayoutObject::kTextObject, OVStyle::kPressed,
         OVStyle::kNormal},
        {"layout button pressed", DataEntryView::kLayoutMode, LayoutObject::kButtonObject, OVStyle::kPressed,
         OVStyle::kNormal},
        {"layout button focused", DataEntryView::kLayoutMode, LayoutObject::kButtonObject, OVStyle::kFocus,
         OVStyle::kNormal},
    };
    for (const Case& c : cases) {
        LayoutObjectView* view = Make(proFactory, Add(c.type), c.mode);
        ASSERT_NE(view, nullptr) << c.name;
        LayoutObjectBehavior& behavior = *view->GetBehavior();
        behavior.SetState(c.switched, true);
        EXPECT_EQ(behavior.GetState(), c.shown) << c.name;
        // Switching the state off must lead back to normal in every row, including those where
        // switching it on had no visible effect.
        behavior.SetState(c.switched, false);
        EXPECT_EQ(behavior.GetState(), OVStyle::kNormal) << c.name;
    }
}

// In layout mode the slide panel in front looks checked, as its dot does in
// browse mode, unless it is selected while the inspector edits the dots.
TEST_F(LayoutObjectBehaviorTest, InLayoutModeTheSlidePanelInFrontLooksCheckedUnlessItsDotsAreEdited) {
    LayoutObject& control = Add(LayoutObject::kSlideControlObject);
    LayoutObject& first = Add(LayoutObject::kSlidePanelObject);
    LayoutObject& second = Add(LayoutObject::kSlidePanelObject);
    first.SetParentKey(control.GetKey());
    second.SetParentKey(control.GetKey());
    // Brings the second panel to the front, which makes panels[1] the one expected to look checked
    // and panels[0] the one at the back.
    ASSERT_TRUE(Layout().GetObjectStore().SetVisiblePanel(control, second));
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    // The selection manager is fetched after the mode change and a forced update of the view
    // controller, and it must exist before the panels' views are made, since each is given it at
    // creation.
    window->GetDocViewController()->SetNeedsUpdate(0);
    window->GetDocViewController()->UpdateIfNeeded();
    SelectionViewManager* selection = window->GetSelectionViewManager();
    ASSERT_NE(selection, nullptr);
    std::vector<LayoutObjectView*> panels;
    // Make() passes no selection manager, so these views are created directly. They are still
    // recorded in made, for TearDown to release.
    for (const LayoutObject* panel : {&first, &second}) {
        made.push_back(proFactory.CreateView(*window, View(), *panel, selection, 1, false, nullptr));
        ASSERT_NE(made.back(), nullptr);
        panels.push_back(made.back());
    }
    struct Case {
        const char* what;
        bool selected;
        OVStyle::Component edited;
        OVStyle::State back, front;
    };
    const Case cases[] = {
        {"nothing selected", false, OVStyle::kSelf, OVStyle::kNormal, OVStyle::kChecked},
        {"the panels selected, their box edited", true, OVStyle::kSelf, OVStyle::kNormal, OVStyle::kChecked},
        {"the panels selected, their dots edited", true, OVStyle::kDot, OVStyle::kNormal, OVStyle::kNormal},
    };
    // The views are made once and the state is read anew for each row, so a behaviour must work it
    // out from the current selection and the component being edited. With both panels selected,
    // the front one goes from checked to normal when the edited component changes from kSelf to
    // kDot; the back one stays normal throughout.
    for (const Case& c : cases) {
        first.Select(c.selected);
        second.Select(c.selected);
        selection->SetObjectSubComponent(c.edited);
        EXPECT_EQ(panels[0]->GetBehavior()->GetState(), c.back) << c.what;
        EXPECT_EQ(panels[1]->GetBehavior()->GetState(), c.front) << c.what;
    }
    // The edited component is kept by the selection manager and not by the panels, so it is put
    // back to the object itself before the test ends.
    selection->SetObjectSubComponent(OVStyle::kSelf);
}

TEST_F(LayoutObjectBehaviorTest, PanelBehavioursAnswerTheirViewsAsPanelViews) {
    constexpr int32_t browse = DataEntryView::kBrowseMode;
    constexpr int32_t layout = DataEntryView::kLayoutMode;
    LayoutObject& tab = Add(LayoutObject::kTabPanelObject);
    LayoutObject& slide = Add(LayoutObject::kSlidePanelObject);
    // Returns false when no view was made or the behaviour is of another class; otherwise both
    // typed getters must return the very view that was made. The behaviour class cannot be deduced
    // from the arguments, which is why the calls below spell out operator() with its template
    // argument.
    const auto answers = [&]<typename Behavior>(const LayoutObject& object, int32_t mode) {
        LayoutObjectView* view = Make(proFactory, object, mode);
        auto* behavior = view ? dynamic_cast<Behavior*>(view->GetBehavior().get()) : nullptr;
        if (!behavior) return false;
        // Typed, so that a panel's own operations need no cast.
        auto* typed = behavior->GetView();
        return typed == view && behavior->GetViewConst() == typed;
    };
    EXPECT_TRUE(answers.operator()<BrowseTabPanelLayoutObjectBehavior>(tab, browse));
    EXPECT_TRUE(answers.operator()<DesignTabPanelLayoutObjectBehavior>(tab, layout));
    EXPECT_TRUE(answers.operator()<BrowseDotPanelLayoutObjectBehavior>(slide, browse));
    EXPECT_TRUE(answers.operator()<DesignDotPanelLayoutObjectBehavior>(slide, layout));

    // Bound to a view of another kind, a panel behaviour has no panel view.
    LayoutObjectView* oval = Make(proFactory, Add(LayoutObject::kOvalObject), layout);
    ASSERT_NE(oval, nullptr);
    // Built by hand with the tab's object but the oval's view. The null answers show that the
    // typed view depends on the class of the view itself, not on the object the behaviour was
    // given.
    DesignTabPanelLayoutObjectBehavior stray(oval, window, &tab);
    EXPECT_EQ(stray.GetView(), nullptr);
    EXPECT_EQ(stray.GetViewConst(), nullptr);
}

// Follows one button through press, drag, release, leave and exit, then sets a text against it,
// and ends with the button's object removed from the store.
TEST_F(LayoutObjectBehaviorTest, BrowseStateFollowsThePointerAndTheFocus) {
    LayoutObjectView* buttonView =
        Make(proFactory, Add(LayoutObject::kButtonObject), DataEntryView::kBrowseMode);
    LayoutObjectView* textView = Make(proFactory, Add(LayoutObject::kTextObject), DataEntryView::kBrowseMode);
    ASSERT_TRUE(buttonView && textView);
    LayoutObjectBehavior& button = *buttonView->GetBehavior();
    LayoutObjectBehavior& text = *textView->GetBehavior();

    ViewEvent down{ViewEvent::Kind::MouseDown};
    // No SetState call here: the mouse handler itself must switch the pressed state on.
    button.OnMouseDown(down);
    EXPECT_EQ(button.GetState(), OVStyle::kPressed);
    // The pressed look follows the pointer out of the view and back.
    button.HandleDrag({1, 1}, {500, 500}, 0);
    // The view is 80 by 20 and the drag points are in its own coordinates, so {500, 500} is
    // outside and {2, 2} is inside. Leaving suppresses the pressed look without ending the press,
    // which is why coming back restores it.
    EXPECT_EQ(button.GetState(), OVStyle::kNormal);
    button.HandleDrag({1, 1}, {2, 2}, 0);
    EXPECT_EQ(button.GetState(), OVStyle::kPressed);
    // The states are held side by side and the strongest one is reported: pressed, then hover,
    // then focus, then normal. The steps below peel them off in that order: mouse up ends pressed
    // and shows hover, leaving ends hover and shows focus, and exiting the object ends focus.
    button.SetState(OVStyle::kHover, true);
    button.SetState(OVStyle::kFocus, true);
    EXPECT_EQ(button.GetState(), OVStyle::kPressed) << "pressed shows over hover and focus";
    button.OnMouseUp(ViewEvent{ViewEvent::Kind::MouseUp});
    EXPECT_EQ(button.GetState(), OVStyle::kHover);
    button.OnMouseLeave(ViewEvent{ViewEvent::Kind::MouseLeave});
    EXPECT_EQ(button.GetState(), OVStyle::kFocus);
    button.ExitObject(nullptr);
    EXPECT_EQ(button.GetState(), OVStyle::kNormal);

    // A text takes no enter and leave events: it never looks hovered or pressed.
    text.SetState(OVStyle::kHover, true);
    text.OnMouseDown(down);
    EXPECT_EQ(text.GetState(), OVStyle::kNormal);
    text.SetState(OVStyle::kFocus, true);
    // Focus does show on a text, so the text behaviour filters the pointer states and does not
    // refuse every state.
    EXPECT_EQ(text.GetState(), OVStyle::kFocus);

    // Once its object is gone the behaviour changes nothing.
    ASSERT_TRUE(Layout().GetObjectStore().Remove(button.GetObjectKey()));
    // The view is still held in made, so the behaviour outlives its object. It keeps the key but
    // finds no object for it, and setting a state that worked earlier now leaves it normal.
    button.SetState(OVStyle::kFocus, true);
    EXPECT_EQ(button.GetLayoutObject(), nullptr);
    EXPECT_EQ(button.GetState(), OVStyle::kNormal);
}

// Checks that the behaviour never answers with an out-of-date object. The object is found when the
// store holds it and the layout view around the view shows the window's layout; each step breaks
// one of these conditions and, except for the removal, restores it.
TEST_F(LayoutObjectBehaviorTest, TheObjectFoundFollowsTheStoreAndTheLayoutShown) {
    LayoutObject& text = Add(LayoutObject::kTextObject);
    LayoutObjectView* view = Make(proFactory, text, DataEntryView::kBrowseMode);
    ASSERT_NE(view, nullptr);
    // The view is placed in the window's layout view because the steps below change the layout key
    // of the view's parent and expect the lookup to notice.
    View().AddChild(view);
    LayoutObjectBehavior& behavior = *view->GetBehavior();
    ASSERT_EQ(behavior.GetLayoutObject(), &text);

    // The layout view switched to another layout: the view has no object until
    // it shows the window's layout again.
    const Quarn::KTSerialKey<9> shown = View().GetLayoutKey();
    // Derived from the window's own layout key so that it is certain to differ from it; it need
    // not belong to a layout that exists.
    const Quarn::KTSerialKey<9> elsewhere(window->GetLayoutKey().GetValue() + 1000);
    View().SetLayoutKey(elsewhere);
    EXPECT_EQ(behavior.GetLayoutObject(), nullptr);
    View().SetLayoutKey(shown);
    EXPECT_EQ(behavior.GetLayoutObject(), &text);

    // Moved into a layout view of another layout, and back.
    auto* other = new LayoutView();
    other->SetLayoutKey(elsewhere);
    other->AddChild(view);
    EXPECT_EQ(behavior.GetLayoutObject(), nullptr);
    // Adding the view to another parent moves it there. It is taken back before other is released,
    // so it does not go down with that layout view.
    View().AddChild(view);
    EXPECT_EQ(behavior.GetLayoutObject(), &text);
    other->Release();

    // The objects traded away, as an undo of the layout does, and back.
    Quarn::LayoutObjectStore traded;
    // The empty store takes over the objects and leaves the layout with none. Swapping back
    // returns the same object at the same address, which the comparison with &text relies on;
    // without it, the objects would be destroyed along with this local store.
    Layout().GetObjectStore().Swap(traded);
    EXPECT_EQ(behavior.GetLayoutObject(), nullptr);
    Layout().GetObjectStore().Swap(traded);
    EXPECT_EQ(behavior.GetLayoutObject(), &text);

    // Removed: no object, and none of a later object either.
    ASSERT_TRUE(Layout().GetObjectStore().Remove(text.GetKey()));
    EXPECT_EQ(behavior.GetLayoutObject(), nullptr);
    // From the removal on, text refers to a destroyed object and must not be used. The new object
    // could be allocated at the same address, so a remembered pointer alone would not be enough to
    // tell them apart.
    Add(LayoutObject::kTextObject);
    EXPECT_EQ(behavior.GetLayoutObject(), nullptr);
}

// Two views show repetitions 1 and 2 of the same field. Entering the second one must make the
// field the window's active object and give focus to that repetition.
TEST_F(LayoutObjectBehaviorTest, ClickInBrowseModeEntersTheFieldThroughTheActiveObject) {
    LayoutObject& field = AddField();
    field.SetFirstRepetition(1);
    field.SetRepetitionsShown(2);
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    // The views are made once the window has rebuilt its own for the mode.
    window->UpdateViewsIfNeeded();
    LayoutObjectView* first = proFactory.CreateView(*window, View(), field, nullptr, 1, false, nullptr);
    LayoutObjectView* second = proFactory.CreateView(*window, View(), field, nullptr, 2, false, nullptr);
    // The views are recorded by hand because Make() would give both of them repetition 1. The
    // field shows two repetitions starting from 1, so the second view is also the last repetition.
    made = {first, second};
    View().AddChild(first);
    View().AddChild(second);
    LayoutObjectBehavior& behavior = *second->GetBehavior();
    EXPECT_TRUE(behavior.IsRepeating());
    EXPECT_TRUE(behavior.IsLastRepetition());

    ViewEvent click{ViewEvent::Kind::MouseDown};
    ASSERT_TRUE(behavior.CanEnterObject(&click));
    EXPECT_TRUE(behavior.EnterObject(&click));
    const Quarn::ActiveObjectBase* active = window->GetActiveObject();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetObjKey(), field.GetKey());
    // The argument says whether any repetition of the active field counts. With false the
    // repetition must match, so the second view answers yes and the first no; with true the first
    // answers yes as well.
    EXPECT_TRUE(behavior.IsActiveObject(false));
    EXPECT_EQ(behavior.GetState(), OVStyle::kFocus);
    // The other repetition of the same field is not the one being edited.
    EXPECT_FALSE(first->GetBehavior()->IsActiveObject(false));
    EXPECT_TRUE(first->GetBehavior()->IsActiveObject(true));

    // An object that is gone cannot be entered; the focus follows the outcome.
    first->GetBehavior()->ExitObject(nullptr);
    // The first view has just been exited, so the normal state checked at the end can only mean
    // that the failed entry set no focus.
    ASSERT_TRUE(Layout().GetObjectStore().Remove(field.GetKey()));
    EXPECT_FALSE(first->GetBehavior()->EnterObject(&click));
    EXPECT_EQ(first->GetBehavior()->GetState(), OVStyle::kNormal);
}

// Label picking is started on the field's view, which then receives events from anywhere in the
// layout view and decides for each whether it points at a possible label. Moving highlights a
// text, clicking it stores its key in the field, and clicking elsewhere cancels.
TEST_F(LayoutObjectBehaviorTest, LabelPickingHighlightsTextObjectsAndAClickPicksOne) {
    LayoutObject& field = AddField();
    // The field keeps the default box at a height of 100 to 120; the label takes 140 to 160 and
    // the shape 180 to 200. The boxes do not overlap, so each test point falls on one object at
    // most.
    LayoutObject& label = *Layout().AddObject(LayoutObject::kTextObject, {20, 140, 80, 20});
    LayoutObject& shape = *Layout().AddObject(LayoutObject::kRectangleObject, {20, 180, 80, 20});
    const auto show = [&](const LayoutObject& object) {
        LayoutObjectView* view = Make(proFactory, object, DataEntryView::kLayoutMode);
        // The view must be in the layout view's tree, because the picker has to find the view
        // under the pointer there.
        View().AddChild(view);
        return view;
    };
    View().SetFrame({0, 0, 800, 800});
    LayoutObjectView* picker = show(field);
    LayoutObjectView* labelView = show(label);
    show(shape);
    // Points are written in the layout view's coordinates and converted to the picker's own, as
    // the location of an event sent to that view. The result tells whether the picker consumed the
    // event.
    const auto at = [&](Quarn::CoordPoint point, ViewEvent::Kind kind) {
        ViewEvent event{kind};
        event.location = View().ConvertPointToView(point, picker);
        return picker->OnHookedEvent(event);
    };
    constexpr Quarn::CoordPoint onField{60, 110}, onLabel{60, 150}, onShape{60, 190}, empty{400, 400};
    // Casting to a reference throws when the class does not match, so the test stops here if
    // layout mode did not give the field a design behaviour.
    auto& design = dynamic_cast<DesignLayoutObjectBehavior&>(*picker->GetBehavior());

    picker->SetLabelPickingMode(1);
    EXPECT_TRUE(at(onField, ViewEvent::Kind::MouseMove));
    EXPECT_EQ(LayoutObjectView::GetLabelPickingHighlightedView(), nullptr) << "its own object is no label";
    EXPECT_TRUE(at(onLabel, ViewEvent::Kind::MouseMove));
    EXPECT_EQ(LayoutObjectView::GetLabelPickingHighlightedView(), labelView);
    EXPECT_TRUE(at(onShape, ViewEvent::Kind::MouseMove));
    EXPECT_EQ(LayoutObjectView::GetLabelPickingHighlightedView(), nullptr) << "only text objects are labels";

    // A rebuild ends the highlighted view while picking goes on.
    EXPECT_TRUE(at(onLabel, ViewEvent::Kind::MouseMove));
    // The test drops this view itself, so it leaves made first. Removing it from its parent and
    // releasing it ends the view while it is highlighted, and the shared highlight must then read
    // null and not point to a destroyed view.
    made.erase(std::find(made.begin(), made.end(), labelView));
    labelView->RemoveFromParent();
    labelView->Release();
    EXPECT_EQ(LayoutObjectView::GetLabelPickingHighlightedView(), nullptr);

    // Picking started before the rebuild and is still on, so a click on the new view of the same
    // label completes it.
    labelView = show(label);
    EXPECT_TRUE(at(onLabel, ViewEvent::Kind::MouseDown));
    EXPECT_EQ(field.GetLabelKey(), label.GetKey());
    EXPECT_NE(design.GetLabelPickingMode(), 1) << "a pick ends picking";
    EXPECT_FALSE(at(onShape, ViewEvent::Kind::MouseDown)) << "events go on once picking is over";

    picker->SetLabelPickingMode(1);
    EXPECT_TRUE(at(empty, ViewEvent::Kind::MouseDown));
    EXPECT_NE(design.GetLabelPickingMode(), 1);
    EXPECT_EQ(field.GetLabelKey(), label.GetKey()) << "cancelling keeps the label";
    // Mode 0 clears the label that was set, unlike the cancelled pick above, which ended picking
    // but left the label key alone.
    picker->SetLabelPickingMode(0);
    EXPECT_EQ(field.GetLabelKey(), LayoutObject::kNoObjectKey);
}

// Checks both results of GetHelpText: whether the object has a text of the kind asked for, and the
// text itself. They can differ: a calculation that fails still counts as a tooltip but yields an
// empty text.
TEST_F(LayoutObjectBehaviorTest, ATooltipIsEvaluatedForTheRecordShown) {
    struct Case {
        const char* what;
        const char16_t* calculation; // none: no tooltip
        // Kind 0 asks for the tooltip and kind 1 for the accessibility title. The last row sets a
        // tooltip but asks for kind 1, so a tooltip must not be passed off as a title at this
        // level.
        int32_t kind;
        bool has;
        const char16_t* text;
    };
    const Case cases[] = {
        {"a constant", u"\"Ask first\"", 0, true, u"Ask first"},
        {"the record's field", u"\"Call \" & City", 0, true, u"Call Marrowby"},
        // A failing calculation shows nothing, yet the object has a tooltip.
        {"a failing calculation", u"\"Call \" & No Such Field", 0, true, u""},
        {"no tooltip", nullptr, 0, false, u""},
        {"no accessibility title of its own", u"\"Ask first\"", 1, false, u""},
    };
    for (const Case& c : cases) {
        LayoutObject& text = Add(LayoutObject::kTextObject);
        if (c.calculation) text.SetTooltipCalcText(c.calculation);
        LayoutObjectView* view = Make(proFactory, text, DataEntryView::kBrowseMode);
        ASSERT_NE(view, nullptr) << c.what;
        ASSERT_NE(view->GetBehavior(), nullptr) << c.what;
        // Filled beforehand so that the rows expecting an empty text prove that the call clears
        // the string, even when it returns false.
        Quarn::unistring shown = u"left over";
        EXPECT_EQ(view->GetBehavior()->GetHelpText(c.kind, 0, shown), c.has) << c.what;
        EXPECT_EQ(shown, c.text) << c.what;
    }
    // An object no longer on the layout has none.
    LayoutObject& gone = Add(LayoutObject::kTextObject);
    gone.SetTooltipCalcText(u"\"Ask first\"");
    LayoutObjectView* view = Make(proFactory, gone, DataEntryView::kBrowseMode);
    ASSERT_NE(view, nullptr);
    // Holds a share of the behaviour while its object is removed, then asks it for the tooltip
    // that was set before the removal.
    std::shared_ptr<LayoutObjectBehavior> behavior = view->GetBehavior();
    Layout().GetObjectStore().Remove(gone.GetKey());
    Quarn::unistring shown;
    EXPECT_FALSE(behavior->GetHelpText(0, 0, shown));
}

TEST_F(LayoutObjectBehaviorTest, AssistiveToolsTellRepetitionsAndViewsApart) {
    // The type is tested before the name so that only field objects are asked for the name of
    // their field spec. A name not found gives null, which the caller asserts on.
    const auto fieldNamed = [&](const char16_t* name) -> LayoutObject* {
        for (const auto& object : Layout().GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == name)
                return object.get();
        return nullptr;
    };
    struct Case {
        const char* what;
        const char16_t* field;
        int16_t repetition;
        std::string description;
    };
    // The description names the field, the repetition and the total, as in "Other Phones
    // repetition 2 of 3". It depends on how many repetitions the field has, not on which one is
    // shown: repetition 1 of 3 is described, while City with a single repetition gets an empty
    // text.
    const Case cases[] = {
        {"a repeating field", u"Other Phones", 2, "Other Phones repetition 2 of 3"},
        {"its first repetition", u"Other Phones", 1, "Other Phones repetition 1 of 3"},
        {"a field of one repetition", u"City", 1, ""},
    };
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    std::vector<LayoutObjectView*> views;
    for (const Case& c : cases) {
        LayoutObject* field = fieldNamed(c.field);
        ASSERT_NE(field, nullptr) << c.what;
        // Created directly because the repetition varies from row to row; the mode was set once
        // before the loop.
        LayoutObjectView* view = proFactory.CreateView(*window, View(), *field, nullptr, c.repetition, false, nullptr);
        ASSERT_NE(view, nullptr) << c.what;
        made.push_back(view);
        EXPECT_EQ(LayoutObjectAutomation::GetDescription(*view), c.description) << c.what;
        // Built from the view's ID and not from the object's key. That is what tells the first two
        // views apart, since both show Other Phones.
        EXPECT_EQ(LayoutObjectAutomation::GetIdentification(*view), "Layout Object: " + std::to_string(view->ID()));
        views.push_back(view);
    }
    EXPECT_NE(LayoutObjectAutomation::GetIdentification(*views[0]),
              LayoutObjectAutomation::GetIdentification(*views[1]))
        << "two views of one object";
    // The help text falls back on the tooltip.
    LayoutObject& text = Add(LayoutObject::kTextObject);
    text.SetTooltipCalcText(u"\"Ask first\"");
    // The name and the tooltip are different words, so an answer taken from the wrong property
    // would show up in the two checks below.
    text.SetObjectName(u"Greeting");
    LayoutObjectView* view = Make(proFactory, text, DataEntryView::kBrowseMode);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(LayoutObjectAutomation::GetHelpText(*view), "Ask first");
    EXPECT_EQ(LayoutObjectAutomation::GetObjectName(*view), "Greeting");
}

} // namespace
