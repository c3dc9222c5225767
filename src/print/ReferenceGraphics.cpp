/*
 * Pairs a graphics with a text emulation and, on Windows, backs it with a tiny memory bitmap so
 * that layout can measure without a device. The recorder builds on such a graphics and passes its
 * calls on to a generic recorder. Teardown order matters throughout: users of a graphics go before
 * the graphics, and the graphics before its bitmap.
 */
#include "print/ReferenceGraphics.h"

#include "viewkit/RasterGraphics.h"
#include "win/WinGdi.h"

#include <new>

ReferenceGraphics::~ReferenceGraphics() = default;

// Does not delete the graphics it replaces; that is up to the derived class.
void ReferenceGraphics::SetGraphics(IGraphics* graphics) {
    if (graphics == mGraphics) return;
    // The old graphics must let go of the emulation before it is destroyed, or it would keep a
    // dangling pointer.
    if (mGraphics) SetTextImplementation(*mGraphics, nullptr);
    mTextEmulation.reset();
    if (graphics) {
        mTextEmulation = std::make_unique<XGraphicsTextEmulation>(graphics);
        SetTextImplementation(*graphics, mTextEmulation.get());
    }
    mGraphics = graphics;
}

ReferenceGraphicsWin32::ReferenceGraphicsWin32() {
    mMemoryDC = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 4;
    // A negative height makes the bitmap top-down, with its first row in memory at the top.
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    mBitmap = CreateDIBSection(mMemoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Leaving early keeps mGraphics null, which IsUsable reports; the destructor frees whichever
    // handles were made.
    if (!mMemoryDC || !mBitmap || !bits) return;
    SetGraphics(new (std::nothrow) RasterGraphics(static_cast<uint32_t*>(bits), 4, 4, 16));
}

ReferenceGraphicsWin32::~ReferenceGraphicsWin32() {
    // SetGraphics clears the member, so the pointer is saved first for the delete. The graphics
    // draws into the bitmap's memory and therefore goes before the bitmap.
    IGraphics* graphics = mGraphics;
    SetGraphics(nullptr);
    delete graphics;
    if (mBitmap) DeleteObject(mBitmap);
    if (mMemoryDC) DeleteDC(mMemoryDC);
}

ReferenceGraphicsRecorder::ReferenceGraphicsRecorder()
    : mReference(std::make_unique<ReferenceGraphicsWin32>()),
      mRecorder(CreateGenericGraphicsRecorder(mReference->GetGraphics())) {}

ReferenceGraphicsRecorder::~ReferenceGraphicsRecorder() {
    // The recorder was created over the reference's graphics, so it is released first.
    mRecorder.reset();
    mReference.reset();
}

IGraphics* ReferenceGraphicsRecorder::BeginRecording(const Quarn::CoordRect& rect) {
    return mRecorder->BeginRecording(rect);
}

IImage::Ptr ReferenceGraphicsRecorder::EndRecording() {
    return mRecorder->EndRecording();
}

void ReferenceGraphicsRecorder::AbandonRecording() {
    mRecorder->AbandonRecording();
}

// Null covers both a failed allocation and a graphics that could not be set up, so callers need
// only one check.
ReferenceGraphicsWin32* CreateReferenceGraphics() {
    auto* graphics = new (std::nothrow) ReferenceGraphicsWin32;
    if (graphics && !graphics->IsUsable()) {
        delete graphics;
        return nullptr;
    }
    return graphics;
}

void DeleteReferenceGraphics(ReferenceGraphics* graphics) {
    delete graphics;
}

ReferenceGraphicsRecorder* CreateReferenceGraphicsRecorder() {
    return new (std::nothrow) ReferenceGraphicsRecorder;
}
