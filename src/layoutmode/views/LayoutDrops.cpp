// What the layout takes when something is dragged onto it in layout mode:
// layout objects dragged out of a layout (placed where their outline is let
// go), a text (a text object) and a picture or picture file (a picture
// object). Each drop that makes something is one undo step.
#include "layoutmode/views/ProLayoutViewController.h"

#include "ui/dialogs/AppWindowList.h"
#include "basekit/QuadChar.h"
#include "basekit/unistring.h"
#include "docwindow/LayoutRulerMarks.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutPlacementCommands.h"
#include "layoutmode/views/LayoutSnapper.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XDrag.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::QuadChar;

namespace {

/// The flavours a drag over the layout is told apart by, and the number
/// whose bit (modulo 32) each sets.
struct FlavourNumber {
    QuadChar type;
    int number;
};
// No two numbers here agree modulo 32, so each bit of the mask stands for one flavour, and a new
// entry has to keep that. The 32 of kType_XMLD wraps round to bit 0, while kType_PNG with 27 sets
// bit 27.
const FlavourNumber kFlavourNumbers[] = {
    {QuadChar::kType_XMLD, 32}, {QuadChar::kType_TEXT, 1},  {QuadChar::kType_WTXT, 2},
    {QuadChar::kType_PICT, 3},  {QuadChar::kType_snd, 4},   {QuadChar::kType_EPS, 6},
    {QuadChar::kType_META, 8},  {QuadChar::kType_WAVE, 12}, {QuadChar::kType_HDrop, 15},
    {QuadChar::kType_GIFf, 17}, {QuadChar::kType_JPEG, 18}, {QuadChar::kType_utxt, 19},
    {QuadChar::kType_FILE, 21}, {QuadChar::kType_FPth, 22}, {QuadChar::kType_LIST, 23},
    {QuadChar::kType_PDF, 24},  {QuadChar::kType_ZLIB, 25}, {QuadChar::kType_furl, 26},
    {QuadChar::kType_PNG, 27},  {QuadChar::kType_XMLO2, 30}, {QuadChar::kType_DragSourceInfo, 31},
};

/// The undo kinds of a drop: objects of another layout, and anything else.
constexpr int32_t kDropObjectsKind = 2, kDropOtherKind = 19;
/// "The file is too large to be opened.": a file larger than a picture object holds.
constexpr int32_t kFileTooLargeError = 812;
/// The farthest right and down a dropped size reaches, and the least.
constexpr double kLayoutLimit = 32000, kLeastDroppedSide = 1;

bool InLayoutMode(const OVDocWindow& window) {
    return window.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
}

// Asks for the size first, then fills a buffer of that size and cuts it to the count that came
// back. A flavour of zero bytes still counts as read, so callers test for emptiness themselves.
// When it returns false, the contents of `bytes` are not to be relied on.
bool ReadFlavour(XDragRef* drag, uint32_t item, QuadChar type, std::vector<uint8_t>& bytes) {
    int32_t size = 0;
    if (XDrag::GetFlavorDataSize(drag, item, type.GetValue(), &size) != 0 || size < 0) return false;
    bytes.assign(size_t(size), 0);
    int32_t read = size;
    if (XDrag::GetFlavorData(drag, item, type.GetValue(), bytes.data(), &read, 0) != 0) return false;
    bytes.resize(size_t(read));
    return true;
}

/// The first path of a file drop block (DROPFILES of wide characters).
std::string FirstDroppedPath(const std::vector<uint8_t>& block) {
    // The DROPFILES header is 20 bytes long: its first four bytes hold the offset of the path
    // list, and the flag at byte 16 tells wide characters from narrow ones. A shorter block has no
    // complete header to read.
    if (block.size() < 20) return {};
    uint32_t start = 0;
    std::memcpy(&start, block.data(), 4);
    // Narrow path lists are refused, because the loop below joins bytes in pairs. An offset inside
    // the header or past the end of the block is refused too.
    if (block[16] == 0 || start < 20 || start >= block.size()) return {};
    Quarn::unistring path;
    // Each pair is low byte first, so 0x41 0x00 gives 'A'. The bound on i + 1 keeps an odd last
    // byte from being read as half a pair, and the first zero character ends the path, so further
    // files in the list are ignored.
    for (size_t i = start; i + 1 < block.size(); i += 2) {
        const char16_t c = char16_t(block[i] | (block[i + 1] << 8));
        if (c == 0) break;
        path.push_back(c);
    }
    return path.ToUTF8();
}

/// The picture type of the bytes by their signature: PNG or JPEG; none else.
QuadChar PictureTypeOf(const std::vector<uint8_t>& bytes) {
    static const uint8_t kPNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= sizeof kPNG && std::memcmp(bytes.data(), kPNG, sizeof kPNG) == 0)
        return QuadChar::kType_PNG;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return QuadChar::kType_JPEG;
    return QuadChar::kType_None;
}

/// The dropped file's bytes; false, with the alert for one too large, when
/// it cannot be taken.
bool ReadDroppedFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::error_code failed;
    // The overload with an error code reports a missing or unreachable path as false instead of
    // throwing. Folders are turned away here as well.
    if (path.empty() || !std::filesystem::is_regular_file(path, failed)) return false;
    const uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed) return false;
    // The size is tested before the buffer is made, so an oversized file costs no memory. This is
    // the one failure here that shows an alert; the others just return false.
    if (size > Quarn::GraphicLayoutObject::kMaxPictureBytes) {
        ReportError(Quarn::DBError(kFileTooLargeError));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(size_t(size), 0);
    // The read fails when the file yields fewer bytes than its size promised, for example because
    // it shrank in between, so a partly filled buffer is not passed on as a picture.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return false;
    return true;
}

double CentreX(const CoordRect& r) {
    return double(r.x) + double(r.width) / 2;
}
double CentreY(const CoordRect& r) {
    return double(r.y) + double(r.height) / 2;
}

} // namespace

// Merges the flavours of all items into one mask, asking only whether a flavour is there and not
// fetching its data. Items are numbered from 1. The result is 0 when the items cannot be counted,
// and an item without a reference is passed over.
uint32_t ProLayoutViewController::CollectDragFlavours(XDragRef* drag) {
    uint32_t mask = 0;
    uint16_t count = 0;
    if (XDrag::CountDragItems(drag, &count) != 0) return 0;
    for (uint16_t index = 1; index <= count; ++index) {
        uint32_t item = 0;
        if (XDrag::GetDragItemReferenceNumber(drag, index, &item) != 0) continue;
        for (const FlavourNumber& flavour : kFlavourNumbers) {
            uint32_t flags = 0;
            // The flags themselves are not used: a call that succeeds means the item carries the
            // flavour.
            if (XDrag::GetFlavorFlags(drag, item, flavour.type.GetValue(), &flags) == 0)
                mask |= 1u << (flavour.number % 32);
        }
    }
    return mask;
}

// Replaces only the width and height and leaves the origin alone, so callers set the place first.
// When it returns false, `rect` is unchanged and keeps the size it came with.
bool ProLayoutViewController::ApplyDraggedLayoutSize(XDragRef* drag, CoordRect& rect) const {
    if (!(mFlavourMask & kLayoutDataFlavourBit)) return false;
    uint32_t item = 0;
    std::vector<uint8_t> data;
    if (XDrag::GetDragItemReferenceNumber(drag, 1, &item) != 0 || !ReadFlavour(drag, item, QuadChar::kType_XMLD, data))
        return false;
    // The data begins with the dragged objects' width and height as floats;
    // anything shorter, or sizes that are no numbers, say nothing.
    if (data.size() < 2 * sizeof(float)) return false;
    float size[2] = {0, 0};
    std::memcpy(size, data.data(), sizeof size);
    // Clamping would let a NaN through, since each comparison with it is false, so it has to be
    // caught before the clamp.
    if (!std::isfinite(size[0]) || !std::isfinite(size[1])) return false;
    // A width of 0.25 becomes 1 and one of 50000 becomes 32000, so the outline is never empty or
    // boundless.
    rect.width = std::clamp(double(size[0]), kLeastDroppedSide, kLayoutLimit);
    rect.height = std::clamp(double(size[1]), kLeastDroppedSide, kLayoutLimit);
    return true;
}

// Without a layout view there is nothing to convert with, and the mouse point is returned as the
// drag gave it.
CoordPoint ProLayoutViewController::GetDragPointInLayout(XDragRef* drag) const {
    const LayoutView* layoutView = GetLayoutView();
    const CoordPoint mouse = drag->GetMouseLocation();
    return layoutView ? layoutView->ConvertPointFromView(mouse, nullptr) : mouse;
}

// Takes the bounds of the first item. Both corners are converted and the size is taken from their
// difference, so any scaling in the conversion reaches the size too: corners landing at (10, 20)
// and (110, 70) give a rectangle of 100 by 50. `rect` is written only on success.
bool ProLayoutViewController::GetDraggedItemRect(XDragRef* drag, CoordRect& rect) const {
    uint32_t item = 0;
    CoordRect top;
    const LayoutView* layoutView = GetLayoutView();
    if (!layoutView || XDrag::GetDragItemReferenceNumber(drag, 1, &item) != 0 ||
        XDrag::GetDragItemBounds(drag, item, &top) != 0)
        return false;
    const CoordPoint a = layoutView->ConvertPointFromView(top.Origin(), nullptr);
    const CoordPoint b =
        layoutView->ConvertPointFromView({double(top.x) + double(top.width), double(top.y) + double(top.height)}, nullptr);
    rect = {a.x, a.y, double(b.x) - double(a.x), double(b.y) - double(a.y)};
    return true;
}

bool ProLayoutViewController::CanBeDragTarget(void*) {
    return InLayoutMode(mWindow);
}

// Sets up what the later drag handlers work from: the flavour mask, which they read without
// collecting it again, the drag action and, for layout objects, the first outline.
void ProLayoutViewController::OnDragTargetEntered(void* dragReference) {
    auto* drag = static_cast<XDragRef*>(dragReference);
    if (!drag) return;
    mFlavourMask = CollectDragFlavours(drag);
    // Layout data is taken only by the window in front, which the drag brings there.
    const bool front = FrontWindowModel() == &mWindow;
    // An action of 0 turns the whole drag off for this window: updates return early, leaving skips
    // the outline, and the drop is refused.
    drag->SetDragAction((mFlavourMask & kLayoutDataFlavourBit) && !front ? 0 : XDragRef::kCopy);
    uint32_t item = 0;
    if (!InLayoutMode(mWindow) || !(mFlavourMask & kLayoutObjectsFlavourBit) || drag->GetDragAction() == 0 ||
        XDrag::GetDragItemReferenceNumber(drag, 1, &item) != 0)
        return;
    CoordRect rect;
    if (GetDraggedItemRect(drag, rect)) {
        ApplyDraggedLayoutSize(drag, rect);
        mDropFeedback = rect;
        if (SelectionViewManager* selection = GetSelectionViewManager())
            selection->GetSelectionLayer().SetMarqueeRect(mDropFeedback, 0);
    }
    if (mFlavourMask & kLayoutDataFlavourBit)
        if (DocWinControllerWin32* controller = mWindow.GetWindowController()) controller->SelectWindow(true);
}

// For layout objects, the proposed rectangle goes through fixed stages: clamp to the layout,
// choose the axis, take the dragged size, snap, then apply the axis. The result in mDropFeedback
// is what the outline shows and where the drop places the objects.
void ProLayoutViewController::OnDragTargetUpdated(void* dragReference) {
    auto* drag = static_cast<XDragRef*>(dragReference);
    uint32_t item = 0;
    if (!drag || !InLayoutMode(mWindow) || drag->GetDragAction() == 0 ||
        XDrag::GetDragItemReferenceNumber(drag, 1, &item) != 0)
        return;
    SelectionViewManager* selection = GetSelectionViewManager();
    if (!(mFlavourMask & kLayoutObjectsFlavourBit)) {
        // A text or a picture lands at the pointer.
        const CoordPoint at = GetDragPointInLayout(drag);
        // A pointer at (-5, 40) gives (0, 40). The 1 by 1 rectangle only gives the ruler marks
        // something to follow.
        mDropFeedback = {std::max(0.0, double(at.x)), std::max(0.0, double(at.y)), 1, 1};
        ShowLayoutRulerMarks(mWindow, mDropFeedback);
        return;
    }
    CoordRect proposed;
    if (!GetDraggedItemRect(drag, proposed)) return;
    // The selection's present bounds are the starting place against which Shift measures the move.
    // Without a selection manager this is an empty rectangle at the origin.
    const CoordRect current = selection ? selection->GetSelectionBounds() : CoordRect{};
    // Nothing lands above or left of the layout.
    if (double(proposed.x) < 0) proposed.x = 0;
    if (double(proposed.y) < 0) proposed.y = 0;
    const uint32_t modifiers = drag->GetDragModifiers();
    const bool alt = modifiers & XDragRef::kAltModifier;
    // The lock value 3 holds y and 7 holds x. With the centre moved 30 across and 12 down, 30 > 12
    // gives 3 and the move stays horizontal; equal distances give 7. A drag with layout data has
    // no axis lock.
    if (!(mFlavourMask & kLayoutDataFlavourBit)) {
        // Shift keeps the move on the axis it has gone farther along, decided
        // again at every step.
        if (modifiers & XDragRef::kShiftModifier)
            mDropAxisLock = std::abs(CentreX(proposed) - CentreX(current)) > std::abs(CentreY(proposed) - CentreY(current))
                                ? 3
                                : 7;
        else
            mDropAxisLock = 0;
    }
    // The size has to be final before snapping, because the centres and the edges that snap depend
    // on it.
    ApplyDraggedLayoutSize(drag, proposed);
    // The way is measured from the last outline and not from the last pointer position, so travel
    // that snapping held back is not lost but adds up until the outline moves on. The snapper's
    // answer is an offset from that outline: 8 on an outline at x 100 gives 108. An empty outline
    // has nothing to measure from, and Alt switches snapping off.
    if (selection && !alt && selection->GetSnapper().IsAnySnappingOn(&mWindow) && !mDropFeedback.IsEmpty()) {
        const CoordPoint way{CentreX(proposed) - CentreX(mDropFeedback), CentreY(proposed) - CentreY(mDropFeedback)};
        const CoordPoint snapped = selection->GetSnapper().SnapRect(*selection, 0x3f, mDropFeedback, 0, way, false);
        proposed.x = double(mDropFeedback.x) + double(snapped.x);
        proposed.y = double(mDropFeedback.y) + double(snapped.y);
    }
    // The axis is applied after snapping, since a snap could otherwise pull the outline off the
    // line that Shift holds.
    if (!(mFlavourMask & kLayoutDataFlavourBit)) {
        if (mDropAxisLock == 3) proposed.y = current.y;
        if (mDropAxisLock == 7) proposed.x = current.x;
    }
    if (selection) {
        if (alt)
            selection->ClearGuideMarks(false, false);
        else if (selection->GetSnapper().IsAnySnappingOn(&mWindow))
            selection->UpdateGuideMarks(0x3f, false, proposed);
    }
    // The outline and its tip are touched only when the rectangle has changed, as updates can also
    // arrive while it stays put.
    if (!(proposed == mDropFeedback)) {
        mDropFeedback = proposed;
        if (selection) {
            selection->GetSelectionLayer().SetMarqueeRect(mDropFeedback, 0);
            selection->ShowTrackingTip(mDropFeedback, true, -1);
        }
    }
    ShowLayoutRulerMarks(mWindow, mDropFeedback);
    if (const LayoutView* layoutView = GetLayoutView()) {
        const CoordPoint a = layoutView->ConvertPointToView(mDropFeedback.Origin(), nullptr);
        const CoordPoint b = layoutView->ConvertPointToView(
            {double(mDropFeedback.x) + double(mDropFeedback.width), double(mDropFeedback.y) + double(mDropFeedback.height)},
            nullptr);
        // Converts the corners back, the reverse of GetDraggedItemRect, so the drag is told the
        // snapped and clamped place and not the one under the pointer.
        XDrag::SetDragItemDropBounds(drag, item, {a.x, a.y, double(b.x) - double(a.x), double(b.y) - double(a.y)});
    }
}

// Takes down what entering and updating put up. The rulers are cleared for any kind of drag, the
// outline and guides only for layout objects whose drag was not refused.
void ProLayoutViewController::OnDragTargetExited(void* dragReference) {
    auto* drag = static_cast<XDragRef*>(dragReference);
    if (!drag || !InLayoutMode(mWindow)) return;
    HideLayoutRulerMarks(mWindow);
    if ((mFlavourMask & kLayoutObjectsFlavourBit) && drag->GetDragAction() != 0)
        if (SelectionViewManager* selection = GetSelectionViewManager()) {
            selection->GetSelectionLayer().SetMarqueeRect({}, 0);
            selection->ClearGuideMarks(true, true);
        }
}

// Makes one command from the richest content on offer: layout objects before text, text before a
// picture. It relies on the mask from entering and, for objects, on the last mDropFeedback. False
// means that nothing was made, and the caller then undoes its opening of the layout.
bool ProLayoutViewController::RunDropCommand(XDragRef* drag, uint32_t item) {
    const CoordPoint at = GetDragPointInLayout(drag);
    const CoordPoint inside{std::max(0.0, double(at.x)), std::max(0.0, double(at.y))};
    LMU_Command* command = nullptr;
    std::vector<uint8_t> bytes;
    if (mFlavourMask & kLayoutObjectsFlavourBit) {
        if (SelectionViewManager* selection = GetSelectionViewManager()) {
            // The outline and guides go before the data is read, so they do not stay on screen
            // when reading fails.
            selection->GetSelectionLayer().SetMarqueeRect({}, 0);
            selection->ClearGuideMarks(true, true);
        }
        if (!ReadFlavour(drag, item, QuadChar::kType_XMLO2, bytes) || bytes.empty()) return false;
        int32_t size = 0;
        // Only the presence of the flavour matters here, so its size is asked for and then
        // ignored.
        const int32_t kind =
            XDrag::GetFlavorDataSize(drag, item, QuadChar::kType_XMLD.GetValue(), &size) == 0 ? kDropObjectsKind
                                                                                             : kDropOtherKind;
        // Objects land where the outline was last shown, snapping and axis included, while a text
        // or picture lands at the clamped pointer.
        command = new LMU_DropItemsCommand(mWindow, kind, std::move(bytes), mDropFeedback.Origin());
    } else if (mFlavourMask & kTextFlavourBits) {
        Quarn::unistring text;
        // The wide flavours come first, and the byte text is tried only when neither can be read.
        if (ReadFlavour(drag, item, QuadChar::kType_utxt, bytes) || ReadFlavour(drag, item, QuadChar::kType_WTXT, bytes)) {
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        } else if (ReadFlavour(drag, item, QuadChar::kType_TEXT, bytes)) {
            text = Quarn::unistring::FromUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        while (!text.empty() && text.back() == u'\0') text.pop_back();
        // Trailing terminators have been stripped by now, so a text made of nothing but zeros
        // counts as empty and makes no object.
        if (text.empty()) return false;
        command = new LMU_DropTextCommand(mWindow, kDropOtherKind, std::move(text), inside);
    } else {
        QuadChar type = QuadChar::kType_None;
        if (ReadFlavour(drag, item, QuadChar::kType_PNG, bytes)) {
            type = QuadChar::kType_PNG;
        } else if (ReadFlavour(drag, item, QuadChar::kType_JPEG, bytes)) {
            type = QuadChar::kType_JPEG;
        } else if (std::vector<uint8_t> block; ReadFlavour(drag, item, QuadChar::kType_HDrop, block)) {
            // A file is read from this machine only: the drag named it by its local path.
            if (!ReadDroppedFile(FirstDroppedPath(block), bytes)) return false;
            // A dropped file is judged by its first bytes and not by its name's extension. A file
            // that is neither PNG nor JPEG leaves the type at none and is refused below.
            type = PictureTypeOf(bytes);
        }
        if (type == QuadChar::kType_None || bytes.empty()) return false;
        command = new LMU_PastePictCommand(mWindow, kDropOtherKind, type, std::move(bytes), inside);
    }
    return !RunLayoutCommand(mWindow, command).IsError();
}

// Brackets the drop with the layout's state: opens it if it was closed, runs the command, and
// drops that opening again if nothing came of it. After an accepted drop the layout stays open.
bool ProLayoutViewController::OnDragTargetDrop(void* dragReference) {
    auto* drag = static_cast<XDragRef*>(dragReference);
    bool accepted = false;
    Quarn::OVLayout* layout = mWindow.GetLayout();
    const bool wasOpen = layout && layout->IsOpen();
    bool opened = wasOpen;
    if (drag && InLayoutMode(mWindow) && layout && drag->GetDragAction() != 0) {
        if (!opened) opened = !layout->Open().IsError();
        uint16_t count = 0;
        uint32_t item = 0;
        // The tests run in order, so the command starts only on an open layout and with exactly
        // one item; a drag of several items is refused.
        if (opened && XDrag::CountDragItems(drag, &count) == 0 && count == 1 &&
            XDrag::GetDragItemReferenceNumber(drag, 1, &item) == 0 && RunDropCommand(drag, item)) {
            RequestLayoutViewUpdate(mWindow);
            accepted = true;
        }
        // A drop that made nothing leaves the layout as closed as it found it.
        if (!accepted && !wasOpen && layout->IsOpen()) layout->Abort();
    }
    HideLayoutRulerMarks(mWindow);
    // Runs for refused drops as well, so that an axis chosen in this drag does not carry over into
    // the next.
    mDropAxisLock = 0;
    return accepted;
}
