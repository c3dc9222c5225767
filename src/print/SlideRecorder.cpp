/*
 * Remembers how objects slide and shrink on a printed page, so that the same result can be rebuilt
 * without measuring again. While a part is laid out, each step is applied to the slide manager and
 * stored as a fixed-size record under page, entry and step number; object states are only stored.
 * Replay reads the records back in step order and repeats the same calls on a manager, and sets
 * the states on the matching views. The recording calls do nothing unless sliding is on.
 */
#include "print/SlideRecorder.h"

#include "dbcore/KTPosition.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/NodeRecord.h"
#include "print/LayoutViewSliding.h"
#include "print/PartMeasurer.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Types 3 to 6 all add 0x1000 to the default 0x180000. On top of that, type 4 adds 0x4000, type 5
// adds 0x800 and type 6 adds 0x400000.
uint32_t GetPrintRenderFlags(int16_t printType) {
    switch (printType) {
    case 3: return 0x181000;
    case 4: return 0x185000;
    case 5: return 0x181800;
    case 6: return 0x581000;
    default: return 0x180000;
    }
}

// FromBytes reads the fields in exactly this order, so the two must change together. Shorter
// output is padded with zeros to the fixed size, and longer output would be cut off.
IDocPreviewController::SlideRecordBytes SlideRecord::ToBytes() const {
    Quarn::NodeRecordWriter writer;
    writer.Stream().Put(kind);
    writer.PutKey(objectKey);
    writer.Stream().Put(repetition);
    writer.Stream().Put(first.Value());
    writer.Stream().Put(second.Value());
    writer.Stream().Put(option1);
    writer.Stream().Put(option2);
    const std::string written = writer.GetBytes();
    IDocPreviewController::SlideRecordBytes bytes{};
    std::memcpy(bytes.data(), written.data(), std::min(written.size(), bytes.size()));
    return bytes;
}

// Fills the fields even when it returns false, so a rejected record must not be used. The length
// has to match exactly, and the kind check relies on the kinds lying between kShrinkObject and
// kObjectState.
bool SlideRecord::FromBytes(const uint8_t* bytes, size_t length) {
    if (length != IDocPreviewController::kSlideRecordSize) return false;
    Quarn::NodeRecordReader reader;
    reader.SetBytes(std::string(reinterpret_cast<const char*>(bytes), length));
    reader.Stream().Get(kind);
    reader.GetKey(objectKey);
    reader.Stream().Get(repetition);
    double a = 0, b = 0;
    reader.Stream().Get(a);
    reader.Stream().Get(b);
    first = a;
    second = b;
    reader.Stream().Get(option1);
    reader.Stream().Get(option2);
    return reader.IsGood() && kind >= kShrinkObject && kind <= kObjectState;
}

void SlideRecorder::ApplyRepetitionShrink(LayoutObjectView& view, const Quarn::CoordRect& frame) {
    const Quarn::LayoutObject* object = view.GetLayoutObject();
    if (object && object->GetType() == Quarn::LayoutObject::kFieldObject &&
        object->HasFlag(Quarn::SlideMgr::kSlideFlags)) {
        // A negative repetition count means the repetitions run across, so the width decides
        // whether this one is still shown; otherwise the height does.
        const bool across = object->GetRepetitionsShown() < 0;
        if (!IsRepetitionShown(across ? frame.width : frame.height)) {
            view.SetSlideState(LayoutObjectView::kSlidHidden, nullptr);
        } else {
            view.SetSlideState(LayoutObjectView::kSlid, nullptr);
            const Quarn::SlideMgr::Item* item = mSlideMgr.GetItem(object->GetKey(), view.GetRepetition());
            // Edges are passed on only when the manager has worked them out; until then the view
            // keeps its own.
            if (item && item->edgesSet)
                view.SetRepetitionEdges((item->edges & Quarn::SlideMgr::kFirstShownEdge) != 0,
                                        (item->edges & Quarn::SlideMgr::kLastShownEdge) != 0);
        }
    }
    // The frame is set in every case, also for objects that do not slide and for repetitions just
    // hidden.
    view.SetFrame(frame);
}

// The step number advances even when nothing is stored, so numbering does not depend on recording.
// Replay stops at the first missing number, which is why steps must run 0, 1, 2 without a gap.
void SlideRecorder::Store(const SlideRecord& record) {
    if (mRecording) mController.StoreSlideRecord(mPage, mEntryIndex, mNextStep, record.ToBytes());
    ++mNextStep;
}

// Leaves the slide manager alone: a state concerns the view, and Replay sets it there.
void SlideRecorder::RecordObjectState(const Quarn::KTAbstractKey& object, int16_t repetition, uint8_t state) {
    if (!IsSliding()) return;
    SlideRecord record;
    record.kind = SlideRecord::kObjectState;
    record.objectKey = object;
    record.repetition = repetition;
    record.option1 = state;
    Store(record);
}

// Replay passes first back as the height, second as the width and option1 as the vertical flag, so
// this assignment must match the one there.
void SlideRecorder::ShrinkObjectAndRecord(const Quarn::KTAbstractKey& object, int16_t repetition, Quarn::Coord height,
                                          Quarn::Coord width, uint8_t vertical) {
    if (!IsSliding()) return;
    mSlideMgr.ShrinkUpdate(object, repetition, height, width, vertical, 0);
    SlideRecord record;
    record.kind = SlideRecord::kShrinkObject;
    record.objectKey = object;
    record.repetition = repetition;
    record.first = height;
    record.second = width;
    record.option1 = vertical;
    Store(record);
}

void SlideRecorder::ShrinkRepeatingFieldsAndRecord(const Quarn::KTAbstractKey& field, uint32_t options,
                                                   uint8_t direction) {
    // A field without any slide flag is neither shrunk nor recorded, and uses up no step number.
    if (!IsSliding() || !(options & Quarn::SlideMgr::kSlideFlags)) return;
    mSlideMgr.ShrinkUpdateRepeatingFields(field, direction);
    SlideRecord record;
    record.kind = SlideRecord::kShrinkRepeatingFields;
    record.objectKey = field;
    record.option1 = direction;
    Store(record);
}

// Computes the deltas from the shrinks made so far, so it belongs after the part's objects. The
// position in the step order keeps that true on replay.
void SlideRecorder::FinishPart(Quarn::Coord partBottom, bool fixed) {
    if (!IsSliding()) return;
    mSlideMgr.CalcSlideDeltas(partBottom, fixed ? 1 : 0);
    SlideRecord record;
    record.kind = SlideRecord::kSlideDeltas;
    record.first = partBottom;
    record.option1 = fixed ? 1 : 0;
    Store(record);
}

// Returns false when the entry has no records or one cannot be read. In the second case the
// earlier steps have already been applied to the manager. Without views, state records are read
// but have no effect.
bool SlideRecorder::Replay(Quarn::SlideMgr& manager, LayoutView* views) {
    Quarn::KTPosition records;
    if (!mController.FindSlideRecords(mPage, mEntryIndex, records)) return false;
    std::vector<LayoutObjectView*> objectViews;
    // Gathered once before the loop, because state records search this list for their object.
    if (views && views->GetPartsView()) CollectLayoutObjectViews(views->GetPartsView(), objectViews, false);
    for (uint32_t step = 0;; ++step) {
        std::vector<uint8_t> bytes;
        if (records.Get(Quarn::KTInt32Key(step), bytes) == 0) break;
        SlideRecord record;
        if (!record.FromBytes(bytes.data(), bytes.size())) return false;
        switch (record.kind) {
        case SlideRecord::kShrinkObject:
            manager.ShrinkUpdate(record.objectKey, record.repetition, record.first, record.second, record.option1,
                                 record.option2);
            break;
        case SlideRecord::kShrinkRepeatingFields:
            manager.ShrinkUpdateRepeatingFields(record.objectKey, record.option1);
            break;
        case SlideRecord::kSlideDeltas:
            manager.CalcSlideDeltas(record.first, record.option1);
            break;
        // Object states end up here. Both key and repetition must match, so the other repetitions
        // of a field keep their state.
        default:
            for (LayoutObjectView* view : objectViews)
                if (view->GetObjectKey() == record.objectKey && view->GetRepetition() == record.repetition)
                    view->SetSlideState(record.option1, nullptr);
            break;
        }
    }
    return true;
}

bool SlideRecorder::Replay(LayoutView& view, int16_t partIndex) {
    // The manager is emptied even when sliding is off. The part's sliding objects are then added
    // before the steps run, since the recorded shrinks refer to them by key.
    mSlideMgr.Reset();
    if (!IsSliding()) return false;
    (void)AddSlidingObjects(CollectSlidingObjects(view, partIndex), mSlideMgr);
    return Replay(mSlideMgr, &view);
}
