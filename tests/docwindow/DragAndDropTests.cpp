/*
 * Drags text from a view in one document window to a view in another and checks what arrives. The
 * whole gesture is posted as mouse messages to the first window's host and then pumped. The source
 * view begins the drag from its mouse handler with a promise instead of data, and the read in the
 * target's drop handler leads back to the source for the bytes. Both views record what they saw in
 * public fields, which the tests set beforehand and compare once the pump has returned.
 */
#include "DocWindowFixture.h"

#include "app/COVProApp.h"
#include "basekit/QuadChar.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "platkit/XDrag.h"
#include "viewkit/BaseView.h"
#include "viewkit/DragSystem.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ViewEvent.h"

#include <functional>
#include <string>

namespace {

using Quarn::CoordPoint;

const uint32_t kText = Quarn::QuadChar("utxt").GetValue();
// Serves as a flavour other than the promised one, so that a request for kText finds the source
// with nothing to give.
const uint32_t kPicture = Quarn::QuadChar("PNGf").GetValue();

// A view that drags its text out, promising it as `flavor` and handing it
// over only when asked.
class SourceView : public CVBasic {
public:
    bool OnMouseDown(const ViewEvent&) override { return true; }
    bool OnMouseDrag(const ViewEvent& event) override {
        // One press starts one drag, however many moves follow. The flag is set before BeginDrag,
        // and a test that wants another drag from the same view must clear it.
        if (dragged) return true;
        dragged = true;
        void* drag = nullptr;
        if (!CreateDragObject(drag)) return true;
        // Null data of size 0 makes this a promise; the bytes come later from
        // OnDragSourceDataRequest.
        XDrag::AddDragItemFlavor(static_cast<XDragRef*>(drag), 1, promised, nullptr, 0, 0);
        taken = BeginDrag(event, drag, imageOffset, image.get());
        // Read before DisposeDrag, after which the drag must not be used.
        origin = static_cast<XDragRef*>(drag)->GetDragOrigin();
        XDrag::DisposeDrag(static_cast<XDragRef*>(drag));
        return true;
    }
    bool OnDragSourceDataRequest(uint32_t flavor, void* drag, uint32_t item) override {
        askedWhileTracking = DragSystem::DefinitelyInsideTrackDrag();
        if (flavor != supplies) return false;
        // The size is in bytes without a terminator: 12 characters of "dragged text" make 24.
        return XDrag::SetDragItemFlavorData(static_cast<XDragRef*>(drag), item, flavor, text.data(),
                                            int32_t(text.size() * sizeof(char16_t)), 0) == 0;
    }
    uint32_t promised{kText};
    // Separate from promised, so a test can offer one flavour and fail to deliver it.
    uint32_t supplies{kText};
    std::u16string text{u"dragged text"};
    bool dragged{false};
    bool taken{false};
    bool askedWhileTracking{false};
    CoordPoint origin;
    IImage::Ptr image{IImage::CreateWithSize(3, 2)};
    CoordPoint imageOffset{-4, -6};
};

// A view that takes text dropped on it and keeps what reading it gave.
class TextDropView : public CVBasic {
public:
    bool CanBeDragTarget(void* drag) override {
        uint32_t item = 0, flags = 0;
        auto* platformDrag = static_cast<XDragRef*>(drag);
        // Asks only whether the first item carries the flavour, without reading its data.
        return XDrag::GetDragItemReferenceNumber(platformDrag, 1, &item) == 0 &&
               XDrag::GetFlavorFlags(platformDrag, item, kText, &flags) == 0;
    }
    void OnDragTargetEntered(void* drag) override {
        static_cast<XDragRef*>(drag)->SetDragAction(XDragRef::kCopy);
    }
    bool OnDragTargetDrop(void* drag) override {
        // Runs after the drop has arrived but before the data is read, the moment at which a test
        // can take the source away.
        if (beforeReading) beforeReading();
        image = static_cast<XDragRef*>(drag)->GetDragImage();
        imageOffset = static_cast<XDragRef*>(drag)->GetDragImageOffset();
        char16_t buffer[64]{};
        // Goes in as the room in bytes, 128, and comes back as the bytes read: 24 give 12
        // characters.
        int32_t size = sizeof buffer;
        result = XDrag::GetFlavorData(static_cast<XDragRef*>(drag), 1, kText, buffer, &size, 0);
        if (result == 0) dropped.assign(buffer, size_t(size) / sizeof(char16_t));
        return result == 0;
    }
    std::function<void()> beforeReading;
    // Starts at 1 so that a drop that never came cannot pass for a successful read, which gives 0.
    int32_t result{1};
    std::u16string dropped;
    const IImage* image{nullptr};
    CoordPoint imageOffset;
};

LPARAM PointParam(POINT p) {
    // Packs y into the high word and x into the low one: (50, 40) gives 0x00280032. The casts to
    // 16 bits keep a negative x from spilling into y's half.
    return LPARAM((uint32_t(uint16_t(p.y)) << 16) | uint16_t(p.x));
}

// Two windows of the sample side by side: a view that drags text out fills the
// first, a view that takes dropped text the second.
class DragAndDropTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        second = dynamic_cast<OVDocWindow*>(mApp->OpenFileWindow(window->GetFileUser(), false));
        ASSERT_NE(second, nullptr);
        ::MoveWindow(window->GetPlatformWindow(), 0, 0, 400, 300, TRUE);
        ::MoveWindow(second->GetPlatformWindow(), 450, 0, 400, 300, TRUE);
        // The windows are placed first because Fill sizes a view to the bounds its top view has at
        // that moment.
        source = Fill<SourceView>(*window);
        target = Fill<TextDropView>(*second);
    }
    template <typename View> View* Fill(OVDocWindow& docWindow) {
        TopLevelViewWin32* top = docWindow.GetWindowController()->GetTopLevelView()->GetTopLevelView();
        auto* view = new View;
        view->SetFrame(top->GetBounds());
        top->AddChild(view);
        // Gives up the creator's reference, leaving the view to its parent; the returned pointer
        // is only borrowed.
        view->Release();
        return view;
    }
    static HWND HostOf(OVDocWindow& docWindow) {
        return docWindow.GetWindowController()->GetTopLevelView()->GetSafeHwnd();
    }
    // The user presses in the first window at (50, 40), moves a little, then
    // over to (200, 150) of the second window and lets go there. The host that
    // took the press gets every message, in its own coordinates.
    void DragAcross() {
        const HWND from = HostOf(*window);
        POINT over{200, 150};
        ::MapWindowPoints(HostOf(*second), from, &over, 1);
        ::PostMessageW(from, WM_LBUTTONDOWN, MK_LBUTTON, PointParam({50, 40}));
        ::PostMessageW(from, WM_MOUSEMOVE, MK_LBUTTON, PointParam({56, 42}));
        ::PostMessageW(from, WM_MOUSEMOVE, MK_LBUTTON, PointParam(over));
        ::PostMessageW(from, WM_LBUTTONUP, 0, PointParam(over));
        MSG message{};
        // The full gesture is already queued, since the drag runs inside the dispatch of a move.
        // The cap of 1000 stops a window that keeps producing messages from hanging the test.
        for (int turns = 0; turns < 1000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++turns)
            ::DispatchMessageW(&message);
    }

    OVDocWindow* second{nullptr};
    SourceView* source{nullptr};
    TextDropView* target{nullptr};
};

} // namespace

TEST_F(DragAndDropTest, TextDraggedFromOneWindowIsDroppedInAnotherAsTheSourceViewSuppliesIt) {
    DragAcross();

    ASSERT_TRUE(source->dragged);
    EXPECT_EQ(target->result, 0);
    EXPECT_EQ(target->dropped, u"dragged text");
    // The picture that follows the mouse goes with the drag.
    EXPECT_EQ(target->image, source->image.get());
    EXPECT_EQ(target->imageOffset, source->imageOffset);
    EXPECT_TRUE(source->taken);
    EXPECT_TRUE(source->askedWhileTracking);
    // The drag starts where the mouse had moved to when the view began it.
    EXPECT_EQ(source->origin, (CoordPoint{56, 42}));
    // The release ended inside the drag: nothing is left pressed.
    EXPECT_FALSE(DragSystem::DefinitelyInsideTrackDrag());
    EXPECT_FALSE(IView::AnyMouseButtonDown());
    EXPECT_EQ(EventSystem::GetPressedView(), nullptr);
    EXPECT_EQ(XDrag::GetTrackedInternalDrag(), nullptr);
}

TEST_F(DragAndDropTest, AFlavourTheSourceCannotSupplyOrASourceThatLeftItsWindowGivesNoData) {
    // The second case removes the source from its parent while its own OnMouseDrag is still
    // running. This reference keeps it alive through that and the checks after it.
    Quarn::RefCountedObjPtr<IView> keep(source);
    const struct {
        const char* name;
        uint32_t supplies;
        bool sourceLeaves;
    } cases[] = {
        {"the source has nothing for the flavour it promised", kPicture, false},
        {"the source left its window before the drop", kText, true},
    };
    // The case in which the source leaves must come last, as nothing puts the view back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source->dragged = false;
        source->supplies = c.supplies;
        // Without this reset the first case's error would still stand here and satisfy the second.
        target->result = 1;
        target->beforeReading = c.sourceLeaves ? std::function<void()>([this] { source->RemoveFromParent(); })
                                               : std::function<void()>();
        DragAcross();
        ASSERT_TRUE(source->dragged);
        EXPECT_EQ(target->result, XDrag::kBadDragFlavor);
        EXPECT_TRUE(target->dropped.empty());
        EXPECT_FALSE(source->taken);
    }
}
