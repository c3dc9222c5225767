#pragma once

#include "basekit/Coord.h"

#include <cstdint>
#include <vector>

class IPageBreakFunctor;
class SlideRecorder;
namespace Quarn {
class DBCursor;
class LayoutObject;
class LayoutObjectStore;
class OVWindowModel;
class SlideMgr;
} // namespace Quarn

/// Object options that make an object take part in sliding when printed:
/// move up, move left, let the part shrink with it, and keep it off the
/// page (which gives up its room without moving anything).
constexpr uint32_t kObjectSlidingOptions = 0x8270;
constexpr uint32_t kObjectNotPrinted = 0x200;

/// What a sliding object's text leaves of its frame: the height it needs
/// and the width it needs (0: it keeps its width).
struct TextSlideNeed {
    Quarn::Coord height;
    Quarn::Coord width;
};
/// The need of a text of `text`'s size laid out in a frame of `frame`'s
/// size, for an object with the sliding options and rotation (tenths of a
/// degree) given. Sliding up, the text's height is needed, none for an
/// empty one, and the whole frame when the text is aligned vertically (it
/// stands where its alignment puts it). Sliding left, only a left-aligned
/// text gives up what lies right of its widest line; another alignment
/// keeps the width. An object turned by a quarter or three quarters is
/// measured as if it slid the other way, the answer turned back.
TextSlideNeed MeasureTextSlideNeed(uint32_t options, int32_t rotation, bool leftAligned, bool alignedVertically,
                                   Quarn::CoordSize frame, Quarn::CoordSize text, bool empty);

/// What a container field or a graphic leaves of its frame (of `frame`'s
/// size) when it slides: with nothing to show, all of its height sliding up;
/// with a picture of `picture`'s natural size, what the picture shows at
/// (made smaller to fit, never larger), turned with an object turned by a
/// quarter or three quarters; anything else (an icon, a file's name) keeps
/// the frame. A width of 0 keeps the width.
TextSlideNeed MeasureContentSlideNeed(uint32_t options, int32_t rotation, Quarn::CoordSize frame, bool empty,
                                      Quarn::CoordSize picture);

/// Lays a part out for the cursor's record as printing shows it: the fields
/// (and texts with merge fields) that slide shrink to their values, the
/// objects below or beside them move into the room given up, and a part
/// whose objects let it shrink loses what its content gave up. Every step
/// goes through the recorder. Answers what the part gave up; 0 for a part
/// without sliding objects and for a job that slides nothing.
Quarn::Coord MeasurePartContents(Quarn::OVWindowModel& window, const Quarn::DBCursor& cursor, int16_t partIndex,
                                 SlideRecorder& recorder);

/// A top-level object of a part as sliding takes it: a hidden one (not
/// printed, or hidden by its hide condition) that slides gives up its room
/// to what lies below it; one that does not slide stays out of the sliding.
struct SlidingObject {
    const Quarn::LayoutObject* object;
    bool hidden;
};

/// Adds the object as sliding takes it: a group's members one by one (and
/// hidden with a hidden group), any other object whole.
void AddSlidingObject(const Quarn::LayoutObjectStore& store, const Quarn::LayoutObject& object, bool hidden,
                      std::vector<SlidingObject>& objects);

/// Slides the given objects of the part as MeasurePartContents does its
/// own; the layout view feeds in the objects its views show.
Quarn::Coord SlidePartObjects(Quarn::OVWindowModel& window, const Quarn::DBCursor& cursor, int16_t partIndex,
                              const std::vector<SlidingObject>& objects, SlideRecorder& recorder);

/// Puts the objects into the manager as they stand before sliding, as
/// SlidePartObjects does; false (and nothing added) when nothing slides.
bool AddSlidingObjects(const std::vector<SlidingObject>& objects, Quarn::SlideMgr& manager);

/// Lays out the texts of the part as they print for the cursor's record
/// (its fields' values, its texts with their merge fields), with the part's
/// top at `partTop` on the page, and asks `breaks` about each of their lines
/// in the page's coordinates, as drawing the page will: the lines a page
/// break would cut are held back, and the functor keeps the largest push.
/// Fields of portals show related records and are left out, as are objects
/// kept off the page; a line below its object's box does not print.
void LayOutPartTextsAgainstBreak(Quarn::OVWindowModel& window, const Quarn::DBCursor& cursor, int16_t partIndex,
                                 Quarn::Coord partTop, IPageBreakFunctor& breaks);
