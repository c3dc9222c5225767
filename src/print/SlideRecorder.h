#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"
#include "ovengine/SlideMgr.h"
#include "layout/window/DSDocPreviewController.h"

#include <cstdint>

class LayoutObjectView;
class LayoutView;

/// Render flags of a print job's layout views: printing, and for a blank
/// record its style. A blank record slides nothing.
constexpr uint32_t kRenderPrinting = 0x100000;
constexpr uint32_t kRenderBlankRecord = 0x1000;
/// The render flags of a print type: 1 records being browsed, 2 the current
/// record, 3 to 6 a blank record in styles 0 to 3.
uint32_t GetPrintRenderFlags(int16_t printType);

/// One step of sliding while a part was measured, replayed when its page is
/// printed so that the page shows the geometry its measuring produced.
struct SlideRecord {
    enum Kind : int32_t { kShrinkObject = 1, kShrinkRepeatingFields = 2, kSlideDeltas = 3, kObjectState = 4 };
    int32_t kind{0};
    Quarn::KTSerialKey<9> objectKey;
    int16_t repetition{0};
    Quarn::Coord first;
    Quarn::Coord second;
    uint8_t option1{0};
    uint8_t option2{0};

    IDocPreviewController::SlideRecordBytes ToBytes() const;
    bool FromBytes(const uint8_t* bytes, size_t length);
};

/// The engine's slide manager for one page entry, storing every step it takes
/// with the preview controller under the entry (unless told not to record:
/// a page printed live slides as measuring did, without storing it again).
class SlideRecorder {
public:
    SlideRecorder(IDocPreviewController& controller, int64_t page, int16_t entryIndex, uint32_t renderFlags)
        : mController(controller), mPage(page), mEntryIndex(entryIndex), mRenderFlags(renderFlags) {}

    Quarn::SlideMgr& GetSlideMgr() { return mSlideMgr; }
    /// Whether the job slides at all: a blank record does not.
    bool IsSliding() const { return !(mRenderFlags & kRenderBlankRecord); }
    void SetRecording(bool on) { mRecording = on; }
    bool IsRecording() const { return mRecording; }

    void ShrinkObjectAndRecord(const Quarn::KTAbstractKey& object, int16_t repetition, Quarn::Coord height,
                               Quarn::Coord width, uint8_t vertical);
    /// Only for a field whose options slide it.
    void ShrinkRepeatingFieldsAndRecord(const Quarn::KTAbstractKey& field, uint32_t options, uint8_t direction);
    /// The end of the part's sliding: its objects move and the part shrinks.
    void FinishPart(Quarn::Coord partBottom, bool fixed);
    /// The state sliding left an object view in (a LayoutObjectView slide state).
    void RecordObjectState(const Quarn::KTAbstractKey& object, int16_t repetition, uint8_t state);
    /// Whether a repetition whose extent in the field's direction shrank to
    /// `extent` is still shown: 1 point or less hides it.
    static bool IsRepetitionShown(Quarn::Coord extent) { return extent > 1; }
    /// Gives a repetition's view of a sliding field its slid frame: hidden
    /// when the repetition shrank to 1 point or less down (or across, for
    /// repetitions laid out across), else shown with its box open towards
    /// the repetitions still shown beside it.
    void ApplyRepetitionShrink(LayoutObjectView& view, const Quarn::CoordRect& frame);

    /// Replays the entry's stored steps on the manager, which holds the part's
    /// objects as they were before measuring, and the object states on the
    /// views of the layout view's part; false when none were stored.
    bool Replay(Quarn::SlideMgr& manager, LayoutView* views = nullptr);
    /// Replays the entry's steps on this recorder's manager, first given the
    /// part's objects as the layout view shows them, and on the views; the
    /// layout view then applies the sliding (ApplySlidingAndHiding).
    bool Replay(LayoutView& view, int16_t partIndex);

private:
    void Store(const SlideRecord& record);

    Quarn::SlideMgr mSlideMgr;
    IDocPreviewController& mController;
    int64_t mPage;
    int16_t mEntryIndex;
    uint32_t mRenderFlags;
    int32_t mNextStep{0};
    bool mRecording{true};
};
