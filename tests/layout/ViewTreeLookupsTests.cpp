/*
 * Builds small view trees by hand and checks what the lookup functions make of them: walks up to
 * the enclosing object, group or event target, collection of object views downwards, and the order
 * of two views. The views come from the heap, are registered for auto release and are freed when
 * the fixture tears down. The last test needs no views and checks the debug text of keys built
 * from raw bytes.
 */
#include "dbcore/KTKey.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/render/ILayoutViewEventTarget.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/ViewTreeLookups.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IOwningView.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

namespace {

Quarn::KTSerialKey<9> Key(uint64_t value) {
    return Quarn::KTSerialKey<9>(value);
}

// Views made for a test stay alive until its end.
template <class View, class... Args> View* Make(Args&&... args) {
    auto* view = new View(std::forward<Args>(args)...);
    Viewkit::AutoReleaseView(view);
    return view;
}

class OwnedContent : public CVComposite, public IOwningView {
public:
    // The owner is a second link beside the parent that AddChild sets, and a test may point it
    // anywhere in the tree.
    IView* GetOwner() const override { return owner; }
    IView* owner{nullptr};
};

class EventTarget : public CVComposite, public ILayoutViewEventTarget {};

class ViewTreeLookups : public ::testing::Test {
protected:
    // Without the flush the views of one test would still be waiting for release when the next one
    // starts.
    void TearDown() override { Viewkit::ForceFlushAutoReleasedViews(); }
};

TEST_F(ViewTreeLookups, WalksUpGoThroughOwnersToTheNearestObjectOrGroupView) {
    auto* root = Make<EventTarget>();
    auto* group = Make<GroupLayoutObjectView>(Key(1), Key(9));
    auto* field = Make<LayoutObjectView>(Key(2), Key(9));
    auto* plain = Make<CVComposite>();
    auto* popover = Make<OwnedContent>();
    auto* inPopover = Make<CVComposite>();
    root->AddChild(group);
    group->AddChild(field);
    field->AddChild(plain);
    root->AddChild(popover);
    popover->AddChild(inPopover);
    // Parent and owner disagree here, root against field, so the expectations show which link each
    // walk follows.
    popover->owner = field;

    EXPECT_EQ(FindEnclosingLayoutObjectView(field), field);
    EXPECT_EQ(FindEnclosingLayoutObjectView(plain), field);
    EXPECT_EQ(FindEnclosingLayoutObjectView(inPopover), field) << "owned views belong to their owner";
    EXPECT_EQ(FindEnclosingGroupView(inPopover), group);
    EXPECT_EQ(FindEnclosingLayoutObjectView(root), nullptr);
    EXPECT_EQ(FindLayoutViewEventTarget(plain), root);
    EXPECT_EQ(FindLayoutViewEventTarget(inPopover), root) << "event targets are found through parents";

    // With false the field nested in the group is listed after it; with true the group is taken
    // and the field inside it is left out.
    std::vector<LayoutObjectView*> all;
    CollectLayoutObjectViews(root, all, false);
    EXPECT_EQ(all, (std::vector<LayoutObjectView*>{group, field}));
    std::vector<LayoutObjectView*> first;
    CollectLayoutObjectViews(root, first, true);
    EXPECT_EQ(first, (std::vector<LayoutObjectView*>{group}));
}

TEST_F(ViewTreeLookups, ViewsOrderByObjectKeyThenRepetition) {
    auto* a = Make<LayoutObjectView>(Key(1), Key(1));
    auto* b = Make<LayoutObjectView>(Key(1), Key(1));
    auto* c = Make<LayoutObjectView>(Key(2), Key(1));
    a->SetRepetition(2);
    b->SetRepetition(3);
    // Equal keys leave the decision to the repetition, 2 before 3; against c the keys 1 and 2
    // decide.
    EXPECT_TRUE(ObjectKeyRepetitionLess(a, b));
    EXPECT_FALSE(ObjectKeyRepetitionLess(b, a));
    EXPECT_TRUE(ObjectKeyRepetitionLess(b, c));
    EXPECT_FALSE(ObjectKeyRepetitionLess(c, a));
}

// A key of raw bytes after the length byte.
class RawKey : public Quarn::KTKey<32> {
public:
    explicit RawKey(std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> content(bytes);
        AppendBytes(content.data(), content.size());
    }
};

TEST_F(ViewTreeLookups, KeysPrintAsDottedHexGroupsAndMarkers) {
    struct Case {
        RawKey key;
        const char* text;
    };
    // A nonzero byte gives the length of the group after it: 2 takes 0a ff, then 1 takes 03. A
    // zero byte makes the next one a marker. A length of 3 with two bytes left prints those two
    // between exclamation marks.
    const Case cases[] = {
        {RawKey{}, ""},
        {RawKey{2, 0x0a, 0xff, 1, 0x03}, "0aff.03"},
        {RawKey{0, 1, 0, 255}, "BH.EH"},
        {RawKey{0, 7}, "<invalid>"},
        {RawKey{3, 0x01, 0x02}, "!0102!"},
        {RawKey{1, 0x05, 0}, "05."},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        // Formatted output normally resets the width to 0, so finding 9 afterwards means that the
        // writer put it back.
        out << std::setw(9) << std::setfill('*');
        WriteKeyForDebug(out, c.key);
        EXPECT_EQ(out.str(), c.text);
        EXPECT_EQ(out.width(), 9) << "the stream's format comes back";
        EXPECT_EQ(out.fill(), '*');
    }
}

} // namespace
