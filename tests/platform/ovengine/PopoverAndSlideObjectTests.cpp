// What popovers and slide controls keep of their own: the side a popover
// opens on, its title bar, its button and whether it is open; a slide
// control's dots, swipes and the order its slides were dragged into; and
// that each comes back from its stored record.
#include "ovengine/DotLayoutObject.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/PopoverLayoutObject.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;

namespace {

// Makes a new object of the same type, fills it from the other's record bytes and hands it over as
// a Kind. The pointer is released only after the cast, and ownership passes to the returned
// pointer. A type mismatch returns null, which callers must test for first.
template <typename Kind> std::unique_ptr<Kind> ReadBack(const LayoutObject& object) {
    std::unique_ptr<LayoutObject> read = LayoutObjectFactory::Create(object.GetType());
    EXPECT_FALSE(read->SetFromRecordBytes(object.GetRecordBytes()).IsError());
    auto* kind = dynamic_cast<Kind*>(read.get());
    EXPECT_NE(kind, nullptr);
    read.release();
    return std::unique_ptr<Kind>(kind);
}

TEST(PopoverLayoutObject, ItsSideAndTitleBarComeBackAndItBelongsToItsButton) {
    // An edge that is not one of the sides, here 7, comes back as kBottom.
    const struct {
        int32_t edge, kept;
        bool titleBar;
    } cases[] = {{PopoverLayoutObject::kLeft, PopoverLayoutObject::kLeft, true},
                 {PopoverLayoutObject::kTop, PopoverLayoutObject::kTop, false},
                 {7, PopoverLayoutObject::kBottom, true}};
    for (const auto& c : cases) {
        PopoverLayoutObject popover;
        popover.SetEdge(c.edge);
        // The flag says that there is no title bar, so the expected value is turned round before
        // it is set.
        popover.SetPopoverFlag(PopoverLayoutObject::kNoTitleBarFlag, !c.titleBar);
        const auto read = ReadBack<PopoverLayoutObject>(popover);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetEdge(), c.kept) << c.edge;
        EXPECT_EQ(read->HasTitleBar(), c.titleBar) << c.edge;
    }
    const std::string bytes = PopoverLayoutObject().GetRecordBytes();
    EXPECT_TRUE(LayoutObjectFactory::Create(LayoutObject::kPopoverObject)
                    ->SetFromRecordBytes(bytes.substr(0, bytes.size() - 3))
                    .IsError());

    LayoutObjectStore store;
    LayoutObject& button = store.Add(LayoutObjectFactory::Create(LayoutObject::kPopoverButtonObject));
    LayoutObject& plain = store.Add(LayoutObjectFactory::Create(LayoutObject::kButtonObject));
    auto& popover = dynamic_cast<PopoverLayoutObject&>(store.Add(LayoutObjectFactory::Create(LayoutObject::kPopoverObject)));
    // The link is set on the popover alone, as its parent key; GetButtonPopover answers from the
    // button's side by way of the store.
    popover.SetParentKey(button.GetKey());
    EXPECT_EQ(popover.GetButtonObject(store), &button);
    EXPECT_EQ(GetButtonPopover(store, button), &popover);
    EXPECT_EQ(GetButtonPopover(store, plain), nullptr);
    popover.SetParentKey(plain.GetKey());
    EXPECT_EQ(popover.GetButtonObject(store), nullptr) << "a plain button has no popover";
    EXPECT_FALSE(popover.IsVisible(store));
    // Being active in the store is enough to be visible: the popover still has the plain button as
    // its parent and shows all the same.
    store.SetActivePopover(popover.GetKey());
    EXPECT_TRUE(popover.IsVisible(store));
}

// A slide control with three slides. The store owns all four objects, so the raw pointers are good
// only as long as the store lives. The control is added first because each slide needs its key as
// parent.
struct Slides {
    LayoutObjectStore store;
    DotLayoutObject* control{nullptr};
    std::vector<DotLayoutObject::Panel*> slides;

    Slides() {
        control = &dynamic_cast<DotLayoutObject&>(store.Add(LayoutObjectFactory::Create(LayoutObject::kSlideControlObject)));
        for (int i = 0; i < 3; ++i) {
            auto& slide = dynamic_cast<DotLayoutObject::Panel&>(
                store.Add(LayoutObjectFactory::Create(LayoutObject::kSlidePanelObject)));
            slide.SetParentKey(control->GetKey());
            slides.push_back(&slide);
        }
    }
    // Gives the control's order as creation numbers: {1, 2, 0} means that the slide made first now
    // stands last.
    std::vector<int> Order() const {
        std::vector<int> order;
        for (const DotLayoutObject::Panel* panel : control->GetPanels(store))
            order.push_back(int(std::find(slides.begin(), slides.end(), panel) - slides.begin()));
        return order;
    }
};

TEST(DotLayoutObject, SlidesKeepTheOrderTheyWereDraggedIntoAndTheFirstShowsAtFirst) {
    Slides s;
    EXPECT_TRUE(s.slides[0]->IsActivePanel(s.store));
    // The cases run on one control, each starting from the order the last one left. The index is
    // the place after the move, so with three slides 2 is the last place and 3 is refused.
    const struct {
        const char* what;
        int slide;
        size_t index;
        bool moved;
        std::vector<int> order;
    } cases[] = {
        {"the first to the last place", 0, 2, true, {1, 2, 0}},
        {"back to the first", 0, 0, true, {0, 1, 2}},
        {"past the last place: refused", 1, 3, false, {0, 1, 2}},
        {"the control itself: no slide of it", -1, 0, false, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        const LayoutObject& object = c.slide < 0 ? *static_cast<LayoutObject*>(s.control) : *s.slides[size_t(c.slide)];
        EXPECT_EQ(s.control->MoveSlide(s.store, object.GetKey(), c.index), c.moved) << c.what;
        EXPECT_EQ(s.Order(), c.order) << c.what;
    }
    // With no slide chosen the first in the control's order shows.
    ASSERT_TRUE(s.control->MoveSlide(s.store, s.slides[2]->GetKey(), 0));
    EXPECT_TRUE(s.slides[2]->IsActivePanel(s.store));
    EXPECT_EQ(s.slides[2]->GetPanelIndex(s.store), 0);
    // A chosen slide shows whatever its place: slide 1 is last in {2, 0, 1} and takes over from
    // slide 2.
    ASSERT_TRUE(s.slides[1]->MakePanelActive(s.store));
    EXPECT_TRUE(s.slides[1]->IsActivePanel(s.store));
    EXPECT_FALSE(s.slides[2]->IsActivePanel(s.store));

    // The order and the dot flags come back from the record.
    s.control->SetDotFlags(DotLayoutObject::kHideDotsFlag | DotLayoutObject::kNoSwipeFlag | 0x80);
    const auto read = ReadBack<DotLayoutObject>(*s.control);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->HidesDots());
    EXPECT_TRUE(read->SwipeDisabled());
    // The extra 0x80 bit passed to SetDotFlags is dropped; just the two named flags are kept.
    EXPECT_EQ(read->GetDotFlags(), DotLayoutObject::kHideDotsFlag | DotLayoutObject::kNoSwipeFlag);
    // The object read back was never added to a store that could list its slides, so the order is
    // compared through the record bytes.
    EXPECT_EQ(read->GetRecordBytes(), s.control->GetRecordBytes());
}

} // namespace
