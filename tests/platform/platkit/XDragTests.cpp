/*
 * Checks a drag from both ends: the items and flavours it carries, and the tracking loop that
 * tells drop targets about it. The first tests read and write flavour data directly, with Sender
 * standing for the side that supplies promised data on request. The fixture then builds a frame
 * with two registered targets, and its tests queue the mouse and key messages before they call
 * Track, which runs the drag to its end. Target and NotedView record what they hear, and the
 * checks compare these records afterwards.
 */
#include "basekit/QuadChar.h"
#include "platkit/XDrag.h"
#include "testing/Testing.h"
#include "viewkit/BaseView.h"
#include "win/WinHost.h"
#include "win/WinKeyState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const uint32_t kText = Quarn::QuadChar("utxt").GetValue();
const uint32_t kPlain = Quarn::QuadChar("TEXT").GetValue();
const uint32_t kPicture = Quarn::QuadChar("PNGf").GetValue();

// The size goes in as the buffer's capacity and comes back as the number of bytes given. On
// failure the text is empty, so callers look at the result to tell that from a read that found no
// bytes.
std::string DataOf(XDragRef* drag, uint32_t item, uint32_t type, int32_t* result, uint32_t offset = 0) {
    char buffer[64]{};
    int32_t size = sizeof buffer;
    *result = XDrag::GetFlavorData(drag, item, type, buffer, &size, offset);
    return *result == 0 ? std::string(buffer, size_t(size)) : std::string();
}

// Whoever began the drag: what it answers for each flavour asked of it.
struct Sender {
    // Called when promised data is read. It answers by setting the data on the same drag and then
    // returning 0; with handsOver false it returns 0 alone, a yes that delivers nothing.
    static int32_t Send(uint32_t flavor, void* refCon, uint32_t item, XDragRef* drag) {
        auto* sender = static_cast<Sender*>(refCon);
        ++sender->asked;
        if (flavor != sender->supplies) return sender->refusal;
        if (sender->handsOver)
            XDrag::SetDragItemFlavorData(drag, item, flavor, sender->text.data(),
                                         int32_t(sender->text.size()), 0);
        return 0;
    }
    // The first three fields are filled by position in the test's braces, so their order matters.
    uint32_t supplies{0};
    std::string text;
    bool handsOver{true};
    int32_t refusal{XDrag::kBadDragFlavor};
    int asked{0};
};

} // namespace

TEST(XDragItems, FlavoursAreKeptPerItemInOrderWithTheirData) {
    XDragRef* drag = nullptr;
    ASSERT_EQ(XDrag::NewDrag(nullptr, &drag), 0);
    ASSERT_EQ(XDrag::AddDragItemFlavor(drag, 7, kText, "hello", 5, 0), 0);
    ASSERT_EQ(XDrag::AddDragItemFlavor(drag, 3, kPlain, "x", 1, 0x1), 0);
    // A flavour may stand only once in an item; the data read below is still "hello", so the
    // refused call changed nothing.
    EXPECT_EQ(XDrag::AddDragItemFlavor(drag, 7, kText, "again", 5, 0), XDrag::kDuplicateFlavor);

    uint16_t count = 0;
    uint32_t first = 0, second = 0, none = 0;
    EXPECT_EQ(XDrag::CountDragItems(drag, &count), 0);
    EXPECT_EQ(count, 2);
    // Indexes start at 1 and follow the order of adding, not the item numbers: item 7 comes before
    // item 3.
    EXPECT_EQ(XDrag::GetDragItemReferenceNumber(drag, 1, &first), 0);
    EXPECT_EQ(XDrag::GetDragItemReferenceNumber(drag, 2, &second), 0);
    EXPECT_EQ(XDrag::GetDragItemReferenceNumber(drag, 3, &none), XDrag::kBadDragItem);
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(second, 3u);

    uint32_t flags = 0;
    int32_t size = 0, result = 0;
    EXPECT_EQ(XDrag::GetFlavorFlags(drag, 3, kPlain, &flags), 0);
    EXPECT_EQ(flags, 0x1u);
    EXPECT_EQ(XDrag::GetFlavorDataSize(drag, 7, kText, &size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(DataOf(drag, 7, kText, &result), "hello");
    EXPECT_EQ(DataOf(drag, 7, kText, &result, 3), "lo");
    EXPECT_EQ(DataOf(drag, 7, kText, &result, 9), "") << "nothing lies beyond the end";
    EXPECT_EQ(result, 0);

    // Data written later lands at its offset and the flavour grows to hold it.
    EXPECT_EQ(XDrag::SetDragItemFlavorData(drag, 7, kText, "p!", 2, 4), 0);
    // Offset 4 falls on the last letter of "hello": the p replaces the o and the ! makes the data
    // 6 bytes long.
    EXPECT_EQ(DataOf(drag, 7, kText, &result), "hellp!");

    const struct {
        const char* what;
        int32_t result;
        int32_t expected;
    } errors[] = {
        {"flags of a flavour the item lacks", XDrag::GetFlavorFlags(drag, 3, kText, &flags),
         XDrag::kBadDragFlavor},
        {"size in an item that does not exist", XDrag::GetFlavorDataSize(drag, 9, kText, &size),
         XDrag::kBadDragItem},
        {"data set for a flavour never added", XDrag::SetDragItemFlavorData(drag, 7, kPicture, "x", 1, 0),
         XDrag::kBadDragFlavor},
        {"no drag", XDrag::CountDragItems(nullptr, &count), XDrag::kBadDragRef},
    };
    for (const auto& e : errors)
        EXPECT_EQ(e.result, e.expected) << e.what;
    XDrag::DisposeDrag(drag);
}

TEST(XDragItems, PromisedFlavoursAreAskedOfTheSendProcedureWhenReadOnly) {
    // The reader wants kText in each case. In the second the sender supplies only kPlain, and its
    // own refusal code reaches the reader. A yes without data, or no procedure at all, gives
    // kCantGetFlavor instead.
    const struct {
        const char* name;
        uint32_t supplies;
        bool handsOver;
        bool installed;
        int32_t result;
        const char* data;
    } cases[] = {
        {"supplied", kText, true, true, 0, "dragged"},
        {"a flavour the sender has nothing for", kPlain, true, true, XDrag::kBadDragFlavor, ""},
        {"said yes but handed nothing over", kText, false, true, XDrag::kCantGetFlavor, ""},
        {"no send procedure", kText, true, false, XDrag::kCantGetFlavor, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XDragRef* drag = nullptr;
        ASSERT_EQ(XDrag::NewDrag(nullptr, &drag), 0);
        Sender sender{c.supplies, "dragged", c.handsOver};
        if (c.installed) XDrag::SetDragSendProc(drag, &Sender::Send, &sender);
        // Null data of size 0 makes the flavour a promise, as the flags read below show.
        ASSERT_EQ(XDrag::AddDragItemFlavor(drag, 1, kText, nullptr, 0, 0), 0);

        uint32_t flags = 0;
        EXPECT_EQ(XDrag::GetFlavorFlags(drag, 1, kText, &flags), 0);
        EXPECT_EQ(flags, XDrag::kFlavorDataPromised);
        EXPECT_EQ(sender.asked, 0) << "a flavour's flags do not need its data";

        int32_t result = 0;
        EXPECT_EQ(DataOf(drag, 1, kText, &result), c.data);
        EXPECT_EQ(result, c.result);
        if (c.result == 0) {
            // Once supplied the data is the drag's: the sender is not asked again.
            EXPECT_EQ(DataOf(drag, 1, kText, &result), c.data);
            EXPECT_EQ(XDrag::GetFlavorFlags(drag, 1, kText, &flags), 0);
            EXPECT_EQ(flags, 0u);
            EXPECT_EQ(sender.asked, 1);
        }
        XDrag::DisposeDrag(drag);
    }
}

namespace {

// A window's drop target as the test sets it: whether it takes the drag and
// what it heard.
struct Target {
    struct Heard {
        int32_t kind;
        DWORD keyState;
        bool dataIsTheDrag;
        bool tracked;
    };
    static int32_t Callback(int32_t kind, void* dataObject, void* context, DWORD keyState, DWORD* effect) {
        auto* target = static_cast<Target*>(context);
        XDragRef* tracked = XDrag::GetTrackedInternalDrag();
        target->heard.push_back({kind, keyState, dataObject == tracked, tracked != nullptr});
        // Returning 0 leaves the effect untouched; 1 means that the drag is taken, and the effect
        // then says with what action, 0 being none.
        if (!target->takes) return 0;
        *effect = target->effect;
        return 1;
    }
    bool takes{true};
    DWORD effect{1};
    std::vector<Heard> heard;
};

// A plain window procedure has no object of the test to count in, so the counter is global and
// SetUp clears it.
int sAppMessages = 0;

// A view whose message notes whether it came while a drag was tracked.
class NotedView : public CVBasic {
public:
    void OnMessage(void*, uint64_t, int64_t, bool) override {
        arrivedWhileTracking = XDrag::GetTrackedInternalDrag() != nullptr;
    }
    bool arrivedWhileTracking{false};
};

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) ++sAppMessages;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Packs a point as mouse messages carry it, x in the low word and y in the high one: (250, 50)
// gives 0x003200FA. The casts to 16 bits keep a negative x from spilling into y.
LPARAM PointParam(int x, int y) {
    return LPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
}

// A window of 400 by 300 at (100, 50) with two drop targets side by side in its
// top 200 rows: left and right; the right one holds a child of its own that
// did not register. The bottom rows take no drops.
class TrackDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win::ResetWindowSystem();
        Testing::ResetAll();
        sAppMessages = 0;
        // The class must be registered before the first window is made, and the windows made
        // before their targets are registered.
        WNDCLASSEXW windowClass{};
        windowClass.lpfnWndProc = CountingProc;
        windowClass.lpszClassName = u"OvDragTest";
        ASSERT_NE(RegisterClassExW(&windowClass), 0);
        frame = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 50, 500, 350});
        left = Make(WS_CHILD | WS_VISIBLE, frame, {0, 0, 200, 200});
        right = Make(WS_CHILD | WS_VISIBLE, frame, {200, 0, 400, 200});
        inner = Make(WS_CHILD | WS_VISIBLE, right, {10, 10, 60, 60});
        leftRegistration = XRegisterDragTarget(left, &Target::Callback, &leftTarget);
        rightRegistration = XRegisterDragTarget(right, &Target::Callback, &rightTarget);
        ASSERT_EQ(XDrag::NewDrag(left, &drag), 0);
    }
    void TearDown() override {
        XDrag::DisposeDrag(drag);
        XUnregisterDragTarget(leftRegistration);
        XUnregisterDragTarget(rightRegistration);
        Win::ResetWindowSystem();
        Testing::ResetAll();
    }
    static HWND Make(DWORD style, HWND parent, RECT r) {
        return CreateWindowExW(0, u"OvDragTest", u"", style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }
    // The drag starts with the mouse at (x, y) of the left window.
    int32_t Track(int x, int y) {
        // The cursor is set in screen coordinates, so (50, 50) becomes (150, 100) with the frame
        // at (100, 50). TrackDrag is given the unconverted point, which the drag later reports as
        // its origin.
        POINT start{x, y};
        ClientToScreen(left, &start);
        SetCursorPos(start.x, start.y);
        return XDrag::TrackDrag(drag, frame, frame, {double(x), double(y)});
    }

    HWND frame{nullptr}, left{nullptr}, right{nullptr}, inner{nullptr};
    Target leftTarget, rightTarget;
    XDragTargetRegistration* leftRegistration{nullptr};
    XDragTargetRegistration* rightRegistration{nullptr};
    XDragRef* drag{nullptr};
};

std::vector<int32_t> KindsOf(const Target& target) {
    std::vector<int32_t> kinds;
    for (const Target::Heard& h : target.heard)
        kinds.push_back(h.kind);
    return kinds;
}

} // namespace

// The left window hears enter at the starting point, over for the move to (60, 50) and leave when
// the mouse reaches x = 250. That point is in the right window, which hears enter; the release
// brings one more over before the drop.
TEST_F(TrackDragTest, TheDragEntersEachTargetOnItsWayAndDropsOnTheOneUnderTheRelease) {
    // Messages reach the pressed window in its own coordinates, wherever the mouse is.
    PostMessageW(left, WM_MOUSEMOVE, MK_LBUTTON, PointParam(60, 50));
    PostMessageW(left, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, PointParam(250, 50));
    PostMessageW(frame, WM_APP, 0, 0);
    // The pointer holds its own reference, so the view outlives the Release and can still be read
    // after Track.
    const Quarn::RefCountedObjPtr<NotedView> noted(new NotedView);
    noted->Release();
    IView::PostMessage(noted->ID(), nullptr, 1, 0);
    PostMessageW(left, WM_CHAR, 'x', 0);
    // (220, 20) of the left window is (20, 20) of the right one, inside the child that covers 10
    // to 60.
    PostMessageW(left, WM_LBUTTONUP, MK_SHIFT, PointParam(220, 20));

    EXPECT_EQ(Track(50, 50), 0);

    EXPECT_EQ(KindsOf(leftTarget), (std::vector<int32_t>{kXDragEnter, kXDragOver, kXDragLeave}));
    // The release lies over the right window's unregistered child: its parent takes it.
    EXPECT_EQ(KindsOf(rightTarget), (std::vector<int32_t>{kXDragEnter, kXDragOver, kXDrop}));
    ASSERT_EQ(rightTarget.heard.size(), 3u);
    EXPECT_EQ(rightTarget.heard[0].keyState, DWORD(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(rightTarget.heard[2].keyState, DWORD(MK_SHIFT)) << "the button is up at the drop";
    for (const Target::Heard& h : rightTarget.heard) {
        EXPECT_TRUE(h.dataIsTheDrag);
        EXPECT_TRUE(h.tracked);
    }
    EXPECT_EQ(sAppMessages, 1) << "the program's own messages go on during a drag";
    EXPECT_TRUE(noted->arrivedWhileTracking) << "so do the views' messages";
    EXPECT_EQ(XDrag::GetTrackedInternalDrag(), nullptr);
    EXPECT_EQ(drag->GetDragOrigin(), (Quarn::CoordPoint{50, 50}));
    POINT cursor{};
    GetCursorPos(&cursor);
    // The left window starts at the frame's corner, (100, 50), so the release at (220, 20) is
    // (320, 70) on the screen.
    EXPECT_EQ(cursor.x, 100 + 220);
    EXPECT_EQ(cursor.y, 50 + 20);
    MSG pending{};
    EXPECT_FALSE(PeekMessageW(&pending, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE))
        << "keys typed in a drag are dropped";
}

// Each case queues its messages and then tracks from the same point. A target that refuses, or
// offers no action, still hears over at the release, and then leave instead of the drop.
TEST_F(TrackDragTest, AReleaseWhereNoTargetTakesTheDragOrAnEndBeforeItTellsTheLastTargetThatItLeft) {
    enum Step { kMoveRight, kReleaseRight, kReleaseBelow, kEscape };
    const struct {
        const char* name;
        bool rightTakes;
        DWORD rightEffect;
        std::vector<Step> steps;
        int32_t result;
        std::vector<int32_t> rightHeard;
    } cases[] = {
        {"released over a target that refuses",
         false,
         1,
         {kMoveRight, kReleaseRight},
         XDrag::kDragNotAccepted,
         {kXDragEnter, kXDragOver, kXDragLeave}},
        {"released over a target that offers no action",
         true,
         0,
         {kMoveRight, kReleaseRight},
         XDrag::kDragNotAccepted,
         {kXDragEnter, kXDragOver, kXDragLeave}},
        {"released where nothing takes drops",
         true,
         1,
         {kMoveRight, kReleaseBelow},
         XDrag::kDragNotAccepted,
         {kXDragEnter, kXDragLeave}},
        {"Escape", true, 1, {kMoveRight, kEscape}, XDrag::kUserCanceled, {kXDragEnter, kXDragLeave}},
        {"the user does nothing more",
         true,
         1,
         {kMoveRight},
         XDrag::kUserCanceled,
         {kXDragEnter, kXDragLeave}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's windows, targets and drag, so the records must be emptied,
        // and the right target's answer set, before each one.
        leftTarget.heard.clear();
        rightTarget.heard.clear();
        rightTarget.takes = c.rightTakes;
        rightTarget.effect = c.rightEffect;
        for (Step step : c.steps) {
            // x = 300 lies 100 inside the right window. y = 110 is still within the targets' 200
            // rows, while 250 is below them.
            if (step == kMoveRight) PostMessageW(left, WM_MOUSEMOVE, MK_LBUTTON, PointParam(300, 100));
            if (step == kReleaseRight) PostMessageW(left, WM_LBUTTONUP, 0, PointParam(300, 110));
            if (step == kReleaseBelow) PostMessageW(left, WM_LBUTTONUP, 0, PointParam(300, 250));
            if (step == kEscape) PostMessageW(left, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        EXPECT_EQ(Track(50, 50), c.result);
        EXPECT_EQ(KindsOf(rightTarget), c.rightHeard);
        EXPECT_EQ(XDrag::GetTrackedInternalDrag(), nullptr);
    }
}
