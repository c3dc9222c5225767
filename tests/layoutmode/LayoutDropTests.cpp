// Drags let go on the layout in layout mode: what another program drags (a
// text, a picture, a picture file) becomes an object of its own as one undo
// step; layout objects dragged from a layout land where their outline is.
#include "LayoutModeFixture.h"

#include "commands/CommandController.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/commands/ClipboardObjects.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XDrag.h"
#include "platkit/XScrap.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"
#include "viewkit/ViewEvent.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

// Plays drags against the layout view controller by calling its drag-target methods directly, so
// no real pointer or second program is needed. A drag is built either from desktop offers or from
// layout flavours, given a pointer location, and then passed through entered, updated, drop and
// exited before it is disposed of. That order matters, because the controller keeps the outline
// and the axis lock between the calls. Results are read back from the object store, the undo count
// and the drop feedback. The closing tests turn to the selection's side: dragging objects out, and
// the bitmap block and source record built for a drag.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Returns the path of a finished file: the stream is a temporary, so it is flushed and closed at
// the end of its statement, before a drag can name the file.
std::string WritePicture(Testing::TemporaryFolder& folder, const std::string& name, int width, int height) {
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->SetPixel(x, y, 0xFF2B4F7Au);
    const std::vector<uint8_t> png = image->EncodePNG();
    const std::string path = folder.Append(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path;
}

// Escapes spaces only, so "dropped picture.png" ends as "dropped%20picture.png" while other
// reserved characters pass through unchanged. The path should begin with a slash, which leaves the
// host part of the address empty.
std::string FileAddress(const std::string& path) {
    std::string address = "file://";
    for (char c : path) address += c == ' ' ? std::string("%20") : std::string(1, c);
    return address;
}

} // namespace

// Fixture for drags over the layout. Helpers go through Controller() and Layout() afresh on each
// call, so they follow whatever window the base fixture returns.
class LayoutDrops : public LayoutModeFixture {
protected:
    ProLayoutViewController& Controller() const {
        return *Window()->GetDocViewController()->GetLayoutViewController();
    }
    HWND Host() const { return Window()->GetWindowController()->GetTopLevelView()->GetSafeHwnd(); }
    size_t ObjectCount() const { return Layout()->GetObjectStore().GetCount(); }
    // Relies on a new object being appended to the store. The store must not be empty, since the
    // unsigned count minus one would wrap around.
    const LayoutObject& LastObject() const { return *Layout()->GetObjectStore().GetAt(ObjectCount() - 1); }

    /// Moves the drag's pointer to the layout point and tells the controller,
    /// as the window's host does: entered, moved over.
    void Over(XDragRef* drag, CoordPoint at, bool enter) {
        // The controller's calls receive nothing but the drag, so the pointer has to be stored in
        // it first. The null target view asks for the host's coordinates instead of those of a
        // view.
        drag->SetMouseLocation(Controller().GetLayoutView()->ConvertPointToView(at, nullptr));
        if (enter) Controller().OnDragTargetEntered(drag);
        Controller().OnDragTargetUpdated(drag);
    }
    /// The drag let go at the layout point; disposed of afterwards.
    bool Drop(XDragRef* drag, CoordPoint at) {
        Over(drag, at, true);
        // The answer is kept in a local because the drag still has to be left and disposed of, in
        // that order, whether or not it was taken.
        const bool taken = Controller().OnDragTargetDrop(drag);
        Controller().OnDragTargetExited(drag);
        XDrag::DisposeDrag(drag);
        return taken;
    }
    /// Another program's drag of these offers.
    XDragRef* DesktopDrag(std::vector<Win::DragOffer> offers) {
        mData.offers = std::move(offers);
        return XDrag::NewDragForDataObject(Host(), &mData);
    }

    // The drag is given this member's address, so it must outlive the drag; a local in DesktopDrag
    // would be gone on return. The next DesktopDrag replaces the offers, so only one such drag can
    // be in use at a time.
    XDesktopDragData mData;
    Testing::TemporaryFolder mFolder;
};

TEST_F(LayoutDrops, AnotherProgramsTextOrPictureBecomesOneObjectAtThePointerAndOtherDragsAreRefused) {
    // The space in the name is deliberate: the picture is found only if the address is unescaped
    // before the file is opened.
    const std::string picture = WritePicture(mFolder, "dropped picture.png", 30, 20);
    const std::string other = WritePicture(mFolder, "other.png", 4, 4);
    std::ofstream(mFolder.Append("notes.txt")) << "no picture";
    const std::string notPicture = mFolder.Append("notes.txt");
    IImage::Ptr image = IImage::CreateWithSize(12, 8);
    const std::vector<uint8_t> png = image->EncodePNG();
    struct Case {
        const char* what;
        std::vector<Win::DragOffer> offers;
        int32_t type; // 0: refused
        Quarn::unistring text;
        // The expected width, equal to the picture's width in pixels; 0 leaves it unchecked, as
        // for texts and refused drags.
        double width;
    };
    // Each refused case differs from a good one in a single respect. The file of another machine,
    // for instance, uses the path of an existing picture, so only the host name "elsewhere" can be
    // the reason, and both of the two files would be acceptable alone. The accepted address list
    // opens with a "#" line, which that format treats as a comment to be skipped.
    const Case cases[] = {
        {"a text", {{"text/plain;charset=utf-8", Bytes("Dropped \xE2\x80\x94 here")}}, LayoutObject::kTextObject,
         u"Dropped \u2014 here", 0},
        {"a picture file, its name escaped", {{"text/uri-list", Bytes("# a comment\r\n" + FileAddress(picture) + "\r\n")}},
         LayoutObject::kGraphicObject, {}, 30},
        {"a picture's bytes", {{"image/png", png}}, LayoutObject::kGraphicObject, {}, 12},
        {"two files", {{"text/uri-list", Bytes(FileAddress(picture) + "\r\n" + FileAddress(other) + "\r\n")}}, 0, {}, 0},
        {"a file of another machine", {{"text/uri-list", Bytes("file://elsewhere" + picture + "\r\n")}}, 0, {}, 0},
        {"a web address", {{"text/uri-list", Bytes("https://example.invalid/a.png\r\n")}}, 0, {}, 0},
        {"a file that is no picture", {{"text/uri-list", Bytes(FileAddress(notPicture) + "\r\n")}}, 0, {}, 0},
        {"a text in another character set", {{"text/plain;charset=iso-8859-1", Bytes("x")}}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t objects = ObjectCount(), steps = Manager().GetUndoCount();
        EXPECT_EQ(Drop(DesktopDrag(c.offers), {300, 120}), c.type != 0);
        // A refusal must leave no trace: neither an object nor an undo step.
        if (c.type == 0) {
            EXPECT_EQ(ObjectCount(), objects);
            EXPECT_EQ(Manager().GetUndoCount(), steps);
            continue;
        }
        // Fatal on purpose: without a new object, LastObject() would return an older one and the
        // checks below would judge the wrong object.
        ASSERT_EQ(ObjectCount(), objects + 1);
        EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
        const LayoutObject& made = LastObject();
        EXPECT_EQ(made.GetType(), c.type);
        EXPECT_TRUE(made.IsSelected());
        // The object's top-left corner lies at the pointer (300, 120); it is not centred on it.
        EXPECT_EQ(double(made.GetBounds().x), 300);
        EXPECT_EQ(double(made.GetBounds().y), 120);
        if (c.type == LayoutObject::kTextObject) { EXPECT_EQ(made.GetText(), c.text); }
        if (c.width > 0) { EXPECT_EQ(double(made.GetBounds().width), c.width); }
        // One undo takes the drop back.
        ASSERT_TRUE(Manager().CanUndo());
        // The undo also puts the layout back for the next case. It removes the object that `made`
        // refers to, so that reference must not be used after this point.
        ASSERT_FALSE(Manager().Undo().IsError());
        EXPECT_EQ(ObjectCount(), objects);
    }
}

TEST_F(LayoutDrops, ATextLongerThanATextObjectIsCutOnACharacterAndAFileTooLargeIsRefusedWithItsAlert) {
    // A face of two UTF-16 units straddles the limit: it goes whole.
    std::string text(kMaxPastedTextLength - 1, 'a');
    text += "\xF0\x9F\x98\x80 and more";
    ASSERT_TRUE(Drop(DesktopDrag({{"text/plain;charset=utf-8", Bytes(text)}}), {10, 10}));
    // The four UTF-8 bytes become a surrogate pair. With a limit of L, the letters fill L - 1
    // units and the pair would take units L and L + 1; a plain cut at L would keep half a
    // character, so the text ends at L - 1 with the last letter.
    EXPECT_EQ(LastObject().GetText().size(), kMaxPastedTextLength - 1);
    EXPECT_EQ(LastObject().GetText().back(), u'a');

    const std::string large = mFolder.Append("large.png");
    {
        // The inner block closes the stream before the file is resized, so the signature is
        // already on disk by then.
        std::ofstream out(large, std::ios::binary);
        out.write("\x89PNG\r\n\x1A\n", 8);
    }
    // One byte over the limit is the smallest size that must be refused. Resizing extends the file
    // with zeros, so no large buffer is needed, and the PNG signature at its start keeps the file
    // recognisable as a picture, leaving size as the reason for the alert.
    std::filesystem::resize_file(large, uintmax_t(Quarn::GraphicLayoutObject::kMaxPictureBytes) + 1);
    const size_t objects = ObjectCount();
    EXPECT_FALSE(Drop(DesktopDrag({{"text/uri-list", Bytes(FileAddress(large) + "\r\n")}}), {10, 10}));
    EXPECT_EQ(ObjectCount(), objects);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_FALSE(transcript.empty());
    EXPECT_NE(transcript.back().shown.text.find(u"too large"), std::u16string::npos)
        << transcript.back().shown.text.ToUTF8();
}

TEST_F(LayoutDrops, ADropThatMakesNothingGivesUpTheLayoutItOpened) {
    // The test needs a layout that is not open, so that the drop itself has to open it. A refused
    // drop must then close it again, while a drop that made an object must keep it open for the
    // change.
    Layout()->Abort();
    ASSERT_FALSE(Layout()->IsOpen());
    EXPECT_FALSE(Drop(DesktopDrag({{"text/uri-list", Bytes("https://example.invalid/\r\n")}}), {10, 10}));
    EXPECT_FALSE(Layout()->IsOpen());
    EXPECT_TRUE(Drop(DesktopDrag({{"text/plain;charset=utf-8", Bytes("kept")}}), {10, 10}));
    EXPECT_TRUE(Layout()->IsOpen());
}

TEST_F(LayoutDrops, TheSizeOfDraggedLayoutDataIsTakenOnlyWhenItIsTwoNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // The values whose raw bytes form the flavour; `bytes` may cut them short, as 7 does with
        // the 8 bytes of two floats.
        std::vector<float> floats;
        size_t bytes;
        bool taken;
        double width, height;
    };
    // Values outside the range are clamped and still count as taken: 1e9 becomes 32000, and 0 or
    // -20 becomes 1. Data that is too short or not a number is refused and leaves the rectangle at
    // its 5 by 5.
    const Case cases[] = {
        {"a size", {120, 40}, 8, true, 120, 40},
        {"too short", {120, 40}, 7, false, 5, 5},
        {"no number", {nan, 40}, 8, false, 5, 5},
        {"beyond the layout", {1e9f, 0}, 8, true, 32000, 1},
        {"negative", {-20, 3}, 8, true, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XDragRef* drag = nullptr;
        ASSERT_EQ(XDrag::NewDrag(Host(), &drag), 0);
        std::vector<uint8_t> data(c.bytes);
        // The smaller of the two lengths keeps the copy inside both the source floats and the
        // destination buffer.
        std::memcpy(data.data(), c.floats.data(), std::min(c.bytes, c.floats.size() * sizeof(float)));
        ASSERT_EQ(XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_XMLD.GetValue(), data.data(),
                                           int32_t(data.size()), 0),
                  0);
        Controller().OnDragTargetEntered(drag);
        // The starting size matches none of the accepted results, so an untouched rectangle can be
        // told from a changed one.
        CoordRect rect{0, 0, 5, 5};
        EXPECT_EQ(Controller().ApplyDraggedLayoutSize(drag, rect), c.taken);
        EXPECT_EQ(double(rect.width), c.width);
        EXPECT_EQ(double(rect.height), c.height);
        Controller().OnDragTargetExited(drag);
        XDrag::DisposeDrag(drag);
    }
}

class LayoutObjectDrops : public LayoutDrops {
protected:
    /// A drag of the first object as copied, its outline at `bounds` (the
    /// host's coordinates at the drag's start), with layout data when `data`.
    XDragRef* ObjectsDrag(CoordRect bounds, bool data) {
        // Copying works on the selection. The object stays selected afterwards, and the Shift test
        // measures from its bounds.
        Layout()->GetObjectStore().GetAt(0)->Select(true);
        // Emptied first, so that the layout data read below can only come from this copy.
        XScrap::ClearScrap();
        EXPECT_TRUE(CopySelectedObjects(*Window()));
        std::vector<uint8_t> xml;
        EXPECT_TRUE(XScrap::GetScrap(XScrap::kType_XMLO2, xml));
        XDragRef* drag = nullptr;
        EXPECT_EQ(XDrag::NewDrag(Host(), &drag), 0);
        XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_XMLO2.GetValue(), xml.data(), int32_t(xml.size()), 0);
        if (data) {
            // Width, then height, as two floats: the same eight bytes that ApplyDraggedLayoutSize
            // reads.
            const float size[2] = {float(double(bounds.width)), float(double(bounds.height))};
            XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_XMLD.GetValue(), size, sizeof size, 0);
        }
        XDrag::SetDragItemBounds(drag, 1, bounds);
        return drag;
    }
};

// A single drag runs through the whole test, entered once and then only updated, so each step
// starts from the state the previous one left in the controller.
TEST_F(LayoutObjectDrops, ObjectsLandWhereTheirOutlineIsNeverAboveOrLeftOfTheLayoutAndShiftKeepsTheFartherAxis) {
    // The outline follows the pointer from (0, 0) of the host: a pointer at
    // (-50, -30) would put it above and left of the layout.
    XDragRef* drag = ObjectsDrag({0, 0, 60, 20}, false);
    drag->SetMouseLocation({-50, -30});
    Controller().OnDragTargetEntered(drag);
    Controller().OnDragTargetUpdated(drag);
    const CoordRect pushed = Controller().GetDropFeedback();
    EXPECT_GE(double(pushed.x), 0);
    EXPECT_GE(double(pushed.y), 0);

    // Shift: the lock follows the larger way from the selection, step by step.
    const CoordRect from = Window()->GetSelectionViewManager()->GetSelectionBounds();
    const LayoutView* view = Controller().GetLayoutView();
    drag->SetDragModifiers(XDragRef::kShiftModifier);
    // 200 across against 10 down: the horizontal way is larger, so the outline keeps the
    // selection's y and the lock reads 3.
    const CoordPoint across = view->ConvertPointToView({double(from.x) + 200, double(from.y) + 10}, nullptr);
    drag->SetMouseLocation(across);
    Controller().OnDragTargetUpdated(drag);
    EXPECT_EQ(Controller().GetDropAxisLock(), 3);
    EXPECT_EQ(double(Controller().GetDropFeedback().y), double(from.y));
    // 10 across against 300 down turns the lock to 7 and holds x instead. The lock is therefore
    // chosen anew on each update while Shift is held, not fixed by the first direction.
    const CoordPoint down = view->ConvertPointToView({double(from.x) + 10, double(from.y) + 300}, nullptr);
    drag->SetMouseLocation(down);
    Controller().OnDragTargetUpdated(drag);
    EXPECT_EQ(Controller().GetDropAxisLock(), 7);
    EXPECT_EQ(double(Controller().GetDropFeedback().x), double(from.x));

    // The drop copies the object where the outline is, as one step.
    const size_t objects = ObjectCount(), steps = Manager().GetUndoCount();
    // Read before the drop, because the end of the drag resets the controller's drop state, as the
    // lock's return to 0 shows.
    const CoordRect at = Controller().GetDropFeedback();
    EXPECT_TRUE(Controller().OnDragTargetDrop(drag));
    Controller().OnDragTargetExited(drag);
    XDrag::DisposeDrag(drag);
    ASSERT_EQ(ObjectCount(), objects + 1);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    EXPECT_EQ(double(LastObject().GetBounds().x), double(at.x));
    EXPECT_EQ(double(LastObject().GetBounds().y), double(at.y));
    EXPECT_EQ(Controller().GetDropAxisLock(), 0);
}

TEST_F(LayoutObjectDrops, LayoutDataOverAWindowBehindAnotherIsRefusedFromTheStart) {
    // The window and its controller are kept from before New Window, so the drag and the checks go
    // to the one behind, whichever window is in front afterwards.
    OVDocWindow* back = Window();
    ProLayoutViewController& controller = Controller();
    XDragRef* drag = ObjectsDrag({0, 0, 60, 20}, true);
    const size_t objects = ObjectCount();
    ASSERT_TRUE(ExecuteCommand(back, 57648, 0)); // New Window
    ASSERT_NE(GetFrontWindowModel(), back);
    drag->SetMouseLocation({200, 200});
    controller.OnDragTargetEntered(drag);
    EXPECT_EQ(drag->GetDragAction(), 0u);
    // The drop is sent although entering already set the action to none, to show that the
    // controller refuses it by itself as well.
    EXPECT_FALSE(controller.OnDragTargetDrop(drag));
    XDrag::DisposeDrag(drag);
    EXPECT_EQ(back->GetLayout()->GetObjectStore().GetCount(), objects);
}

TEST_F(LayoutDrops, ACtrlDragOutPutsTheObjectsBackOnceTheMoveHasBegunAndLeavesNoStep) {
    SelectionViewManager& selection = *Window()->GetSelectionViewManager();
    LayoutObject& first = FirstObject();
    LayoutObjectView* view = Controller().GetLayoutView()->FindViewForObjectKey(first.GetKey(), 1, false);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(selection.SelectView(*view, true, true));
    const CoordRect before = first.GetBounds();
    const size_t steps = Manager().GetUndoCount();
    const bool dirty = Layout()->IsDirty();
    ViewEvent event;
    event.location = {double(before.x) + 2, double(before.y) + 2};
    // BeginDragOut takes over a move in progress, so it must decline while there is none, even
    // with an object selected.
    EXPECT_FALSE(selection.BeginDragOut(*view, event)) << "no move has begun";

    const CoordPoint press{double(before.x) + 2, double(before.y) + 2};
    selection.BeginMove(press);
    // Tracking changes the object's bounds at once, here by 40 and 30, which gives the drag out
    // something to put back.
    selection.TrackMove(press, {double(press.x) + 40, double(press.y) + 30}, 0);
    ASSERT_FALSE(first.GetBounds() == before);
    // Nobody is left to let go of the button here: the drag ends at once,
    // and with it the move, which this window never hears the end of.
    EXPECT_TRUE(selection.BeginDragOut(*view, event));
    EXPECT_TRUE(first.GetBounds() == before);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    EXPECT_EQ(Layout()->IsDirty(), dirty) << "nothing to save";
    EXPECT_TRUE(Manager().IsSnapshotEnabled()) << "later edits are steps again";
    EXPECT_FALSE(selection.BeginDragOut(*view, event)) << "once a move";
    // A move changed before the drag is still asked about.
    Layout()->SetDirty(true);
    // The layout is already dirty when this second move starts. Together with the check above, it
    // shows that the earlier state is restored and not simply cleared.
    selection.BeginMove(press);
    selection.TrackMove(press, {double(press.x) + 40, double(press.y) + 30}, 0);
    EXPECT_TRUE(selection.BeginDragOut(*view, event));
    EXPECT_TRUE(Layout()->IsDirty());
}

TEST(SelectionBitmap, ABlockHoldsTheHeaderAndRowsFromTheTopAndNothingForNoPicture) {
    IImage::Ptr image = IImage::CreateWithSize(3, 2);
    image->SetPixel(0, 0, 0xFF112233u);
    std::vector<uint8_t> block;
    ASSERT_TRUE(SelectionViewManager::MakeDIBBlock(image.get(), block));
    // A 40-byte bitmap header followed by 3 x 2 pixels of 4 bytes each: 40 + 24 = 64.
    ASSERT_EQ(block.size(), 40u + 3 * 2 * 4);
    const auto read32 = [&](size_t at) {
        int32_t value = 0;
        // Copied bytewise because the block is a plain byte buffer with no promise of alignment.
        // The value is read in the machine's byte order, which on Windows is the header's
        // little-endian order.
        std::memcpy(&value, block.data() + at, 4);
        return value;
    };
    EXPECT_EQ(read32(0), 40);
    EXPECT_EQ(read32(4), 3);
    EXPECT_EQ(read32(8), -2) << "rows from the top";
    // Planes and bits per pixel are 16-bit fields, so read32 would mix in the neighbouring field;
    // the low byte is enough for 1 and 32.
    EXPECT_EQ(block[12], 1);
    EXPECT_EQ(block[14], 32);
    EXPECT_EQ(read32(20), 24);
    EXPECT_EQ(read32(24), 2834);
    EXPECT_EQ(read32(28), 2834);
    EXPECT_EQ(uint32_t(read32(40)), 0xFF112233u) << "the top-left pixel first";
    const IImage::Ptr empty = IImage::CreateWithSize(0, 4);
    // On the first pass the block still holds the 64 bytes of the good picture, so finding it
    // empty proves that a failure clears the output.
    for (const IImage* none : std::vector<const IImage*>{nullptr, empty.get()}) {
        EXPECT_FALSE(SelectionViewManager::MakeDIBBlock(none, block));
        EXPECT_TRUE(block.empty());
    }
    const std::vector<uint8_t> record = SelectionViewManager::MakeDragSourceRecord();
    ASSERT_EQ(record.size(), 32u);
    for (size_t i = 0; i < record.size(); ++i) EXPECT_EQ(record[i], i == 24 ? 1 : 0) << i;
}
