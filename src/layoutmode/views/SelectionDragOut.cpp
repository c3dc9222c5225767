// A move of the layout selection with Ctrl held becomes a drag of the
// selection out of its window: another layout (of this window or another)
// takes a copy of the objects where their outline is let go.
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XDrag.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/XWinMetafileRecorder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

/// "An unexpected error occurred": the selection's picture could not be made.
constexpr int32_t kPictureError = 2;
constexpr size_t kDIBHeaderSize = 40, kDragSourceRecordSize = 32, kDragSourceMark = 24;
constexpr int32_t kPixelsPerMetre = 2834;

LayoutObjectView* MovedViewOf(ViewID id) {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(id));
}

void Put32(std::vector<uint8_t>& block, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + i] = uint8_t(value >> (8 * i));
}

} // namespace

std::vector<uint8_t> SelectionViewManager::MakeDragSourceRecord() {
    std::vector<uint8_t> record(kDragSourceRecordSize, 0);
    record[kDragSourceMark] = 1;
    return record;
}

bool SelectionViewManager::MakeDIBBlock(const IImage* image, std::vector<uint8_t>& block) {
    block.clear();
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return false;
    // Sized in 64 bits: a picture's pixels never pass IImage's limit.
    const int64_t pixels = int64_t(image->GetWidth()) * int64_t(image->GetHeight());
    if (pixels > IImage::kMaxPixels) return false;
    const uint64_t length = uint64_t(pixels) * 4;
    block.assign(kDIBHeaderSize + length, 0);
    Put32(block, 0, uint32_t(kDIBHeaderSize));
    Put32(block, 4, uint32_t(image->GetWidth()));
    // Rows run from the top: the height is negative.
    Put32(block, 8, uint32_t(-image->GetHeight()));
    block[12] = 1;  // planes
    block[14] = 32; // bits a pixel
    Put32(block, 20, uint32_t(length));
    Put32(block, 24, uint32_t(kPixelsPerMetre));
    Put32(block, 28, uint32_t(kPixelsPerMetre));
    std::memcpy(block.data() + kDIBHeaderSize, image->GetBits(), size_t(length));
    return true;
}

bool SelectionViewManager::GetSelectionDIB(std::vector<uint8_t>& block) {
    block.clear();
    const CoordRect bounds = GetSelectionBounds();
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    if (!layoutView || bounds.IsEmpty() || !mWindow) return false;
    const IImage::Ptr image = CreateImageFromViews(layoutView, bounds, mWindow->GetScaleFactor());
    if (!MakeDIBBlock(image.get(), block)) {
        ReportError(Quarn::DBError(kPictureError));
        return false;
    }
    return true;
}

bool SelectionViewManager::GetSelectionMetafile(std::vector<uint8_t>& block) {
    block.clear();
    const CoordRect bounds = GetSelectionBounds();
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    if (!layoutView || bounds.IsEmpty()) return false;
    XWinMetafileRecorder recorder(int32_t(std::ceil(double(bounds.width))), int32_t(std::ceil(double(bounds.height))));
    for (LayoutObjectView* view : GetSelectedViews()) {
        // Each object in its own coordinates, moved to where it lies in the selection.
        const CoordRect own = view->GetBounds();
        const CoordPoint at = view->ConvertPointToView(own.Origin(), layoutView);
        recorder.SaveState();
        recorder.Translate(double(at.x) - double(bounds.x) - double(own.x),
                           double(at.y) - double(bounds.y) - double(own.y));
        view->Draw(recorder, own);
        recorder.RestoreState();
    }
    block = recorder.GetWindowsMetafile();
    return !block.empty();
}

bool SelectionViewManager::ProvideDragData(uint32_t flavor, void* data) {
    auto* drag = static_cast<XDragRef*>(data);
    if (!drag) return false;
    std::vector<uint8_t> block;
    if (flavor == Quarn::QuadChar::kType_META.GetValue()) {
        if (!GetSelectionMetafile(block)) return false;
    } else if (flavor == Quarn::QuadChar::kType_DIB.GetValue()) {
        if (!GetSelectionDIB(block)) return false;
    } else {
        return false;
    }
    if (block.size() > size_t(std::numeric_limits<int32_t>::max())) return false;
    return XDrag::SetDragItemFlavorData(drag, 1, flavor, block.data(), int32_t(block.size()), 0) == 0;
}

bool SelectionViewManager::BeginDragOut(LayoutObjectView& view, const ViewEvent& event) {
    if (mDragOutDone || mExternalDrop || mMoveRecords.empty() || !mWindow) return false;
    mDragOutDone = true;
    ClearGuideMarks(true, true);
    // The move so far is taken back: the objects stay where they were, and
    // the move's end finds nothing changed and leaves no undo step.
    for (const MoveRecord& record : mMoveRecords) {
        LayoutObjectView* moved = MovedViewOf(record.view);
        const LayoutObject* object = moved ? moved->GetLayoutObject() : nullptr;
        if (!object) continue;
        const CoordPoint back{double(record.startBounds.x) - double(object->GetBounds().x),
                              double(record.startBounds.y) - double(object->GetBounds().y)};
        if (back.x != 0 || back.y != 0) moved->MoveObjectBy(back, nullptr);
    }
    RefreshSelection();
    RefreshSelectionDisplay();

    std::vector<uint8_t> xml;
    LayoutView* layoutView = mLayoutViewController ? mLayoutViewController->GetLayoutView() : nullptr;
    void* object = nullptr;
    if (!layoutView || !WriteSelectedObjectsXML(*mWindow, xml) || !view.CreateDragObject(object) || !object) {
        // No drag could be made: the move taken back ends here all the same.
        EndMove();
        return true;
    }
    auto* drag = static_cast<XDragRef*>(object);
    const Quarn::RefCountedObjPtr<IView> keep(&view);
    XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_XMLO2.GetValue(), xml.data(), int32_t(xml.size()), 0);
    XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_META.GetValue(), nullptr, 0, 0);
    XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_DIB.GetValue(), nullptr, 0, 0);
    CoordRect bounds = GetSelectionBounds();
    bounds.width = std::max(2.0, double(bounds.width));
    bounds.height = std::max(2.0, double(bounds.height));
    const double scale = mWindow->GetScaleFactor();
    const CoordPoint offset{(double(bounds.x) - double(mPressPoint.x)) * scale,
                            (double(bounds.y) - double(mPressPoint.y)) * scale};
    // The drag starts where the pointer is now, a step or more from the
    // press: the outline starts as far from the objects, so that it lands
    // where the pointer has taken it, not short by the steps the move took.
    const CoordPoint pointer = view.ConvertPointToView(event.location, layoutView);
    const CoordRect outline{double(bounds.x) + double(pointer.x) - double(mPressPoint.x),
                            double(bounds.y) + double(pointer.y) - double(mPressPoint.y), bounds.width, bounds.height};
    const CoordPoint a = layoutView->ConvertPointToView(outline.Origin(), nullptr);
    const CoordPoint b = layoutView->ConvertPointToView(
        {double(outline.x) + double(outline.width), double(outline.y) + double(outline.height)}, nullptr);
    XDrag::SetDragItemBounds(drag, 1, {a.x, a.y, double(b.x) - double(a.x), double(b.y) - double(a.y)});
    const std::vector<uint8_t> record = MakeDragSourceRecord();
    XDrag::AddDragItemFlavor(drag, 1, Quarn::QuadChar::kType_DragSourceInfo.GetValue(), record.data(),
                             int32_t(record.size()), 0);
    const Quarn::OVLayout* layout = mWindow->GetLayout();
    const size_t objectsBefore = layout ? layout->GetObjectStore().GetCount() : 0;
    (void)view.BeginDrag(event, drag, offset, nullptr);
    XDrag::DisposeDrag(drag);
    layout = mWindow->GetLayout();
    mDragOutLandedHere = layout && layout->GetObjectStore().GetCount() != objectsBefore;
    // The button was let go where the drag went, so this window hears no end
    // of the move: it ends here. Having changed nothing it leaves no undo
    // step and the layout as unchanged as it was; let go on this layout, the
    // copies it made are kept as the step.
    EndMove();
    return true;
}
