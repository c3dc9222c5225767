#pragma once
// Sliding as printing does it on a layout view's object views: the part's
// objects as the views show them go to the slide manager, and the views take
// the frames (or the hiding) the sliding gave them.

#include "print/PartMeasurer.h"

#include <cstdint>
#include <vector>

class LayoutView;
class SlideRecorder;
namespace Quarn {
class DBCursor;
}

/// Slides the part's top-level objects, as its object views show them,
/// for the record through the recorder: what is hidden gives up its room,
/// what shrinks to its value lets what lies below or beside it move in,
/// and the part shrinks with its content. A blank form slides nothing.
void RegisterSlidingObjects(LayoutView& view, SlideRecorder& recorder, int16_t partIndex,
                            const Quarn::DBCursor& record);
/// The part's top-level objects that its views show, each once, and
/// whether it is hidden (it does not print, or its hide condition holds).
std::vector<SlidingObject> CollectSlidingObjects(LayoutView& view, int16_t partIndex);
/// Puts every object view of the part where the sliding left its object:
/// hidden when the object does not print or its hide condition holds
/// (noted with the recorder), moved and shrunk as the recorder's manager
/// says, or back at its own frame for a blank form.
void ApplySlidingAndHiding(LayoutView& view, SlideRecorder& recorder);
