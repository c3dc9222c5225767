#pragma once

#include "viewkit/Printing.h"

#include <memory>

class RasterGraphics;
struct HBITMAP__;
struct HDC__;

/// A graphics to lay text and objects out against when there is no screen or
/// printer: what it measures is what the views measure.
class ReferenceGraphics {
public:
    virtual ~ReferenceGraphics();
    IGraphics* GetGraphics() const { return mGraphics; }
    XGraphicsTextEmulation* GetTextEmulation() const { return mTextEmulation.get(); }
    /// A new graphics gets a text emulation of its own; the same one keeps its.
    void SetGraphics(IGraphics* graphics);

protected:
    ReferenceGraphics() = default;
    IGraphics* mGraphics{nullptr};
    std::unique_ptr<XGraphicsTextEmulation> mTextEmulation;
};

/// Over a 4 by 4 bitmap of a memory context.
class ReferenceGraphicsWin32 : public ReferenceGraphics {
public:
    ReferenceGraphicsWin32();
    ~ReferenceGraphicsWin32() override;
    ReferenceGraphicsWin32(const ReferenceGraphicsWin32&) = delete;
    ReferenceGraphicsWin32& operator=(const ReferenceGraphicsWin32&) = delete;
    bool IsUsable() const { return mGraphics != nullptr; }

private:
    HBITMAP__* mBitmap{nullptr};
    HDC__* mMemoryDC{nullptr};
};

/// Records drawing made against a reference graphics.
class ReferenceGraphicsRecorder : public IGraphicsRecorder {
public:
    ReferenceGraphicsRecorder();
    ~ReferenceGraphicsRecorder() override;
    IGraphics* BeginRecording(const Quarn::CoordRect& rect) override;
    IImage::Ptr EndRecording() override;
    void AbandonRecording() override;

private:
    std::unique_ptr<ReferenceGraphicsWin32> mReference;
    std::unique_ptr<IGraphicsRecorder> mRecorder;
};

/// None when it cannot be made.
ReferenceGraphicsWin32* CreateReferenceGraphics();
void DeleteReferenceGraphics(ReferenceGraphics* graphics);
ReferenceGraphicsRecorder* CreateReferenceGraphicsRecorder();
