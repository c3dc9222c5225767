/*
 * Works out how far a part's objects shrink and slide for one record, and where its text lines
 * fall against a page break. For sliding, objects are gathered with their groups opened, split
 * into repetitions and registered with the slide manager. Each sliding repetition is then measured
 * by its picture or its text, and the need goes to the recorder, which finishes the part before
 * the total shrink is read. In these needs a height of 0 gives up all the height, while a width of
 * 0 means that the width stays. The page break pass is separate: it reports lines to a functor and
 * moves nothing.
 */
#include "print/PartMeasurer.h"

#include "basekit/StreamTypes.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/ObjectTextStyle.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/ApplyFormat.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XText.h"
#include "print/SlideRecorder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::SlideMgr;

namespace {

/// One repetition of an object as the part holds it before sliding.
struct Placed {
    // Points into the layout's object store and owns nothing, so it must not outlive the layout.
    const LayoutObject* object;
    // Counted from 1. With the object's key it names the box to the slide manager and the
    // recorder.
    int16_t repetition;
    CoordRect frame;
    bool hidden{false};
};

/// The repetitions a field object shows share its bounds equally, down
/// (or across for a negative count); other objects show once.
std::vector<Placed> PlaceRepetitions(const LayoutObject& object) {
    const CoordRect bounds = object.GetBounds();
    const int16_t count = object.GetType() == LayoutObject::kFieldObject ? object.GetRepetitionsShown() : 1;
    // A count of 0 still gives one box with the full bounds.
    const int32_t shown = std::max(1, std::abs(static_cast<int32_t>(count)));
    const int16_t first = object.GetType() == LayoutObject::kFieldObject
                              ? std::max<int16_t>(1, object.GetFirstRepetition())
                              : int16_t{1};
    std::vector<Placed> placed;
    for (int32_t n = 0; n < shown; ++n) {
        CoordRect frame = bounds;
        if (count < 0) {
            frame.width = bounds.width / shown;
            frame.x = bounds.x + frame.width * n;
        } else {
            frame.height = bounds.height / shown;
            frame.y = bounds.y + frame.height * n;
        }
        // A field 60 high that shows 3 repetitions from the second on gives the repetitions 2, 3
        // and 4, each 20 high, at 0, 20 and 40 below its top. With a count of -3 the width is
        // divided in the same way.
        placed.push_back({&object, static_cast<int16_t>(first + n), frame, false});
    }
    return placed;
}

/// The text a repetition shows for the record; false for objects whose
/// content does not follow the record.
bool GetShownText(Quarn::OVWindowModel& window, const Quarn::DBCursor& cursor, const Placed& placed,
                  Quarn::unistring& text) {
    const LayoutObject& object = *placed.object;
    Quarn::DrawParams params(window);
    params.flags |= Quarn::DrawParams::kPrinting;
    if (object.GetType() == LayoutObject::kFieldObject) {
        Quarn::DBFieldSpec field = object.GetFieldSpec();
        // The repetition is set on a copy of the field specification; the layout's object is not
        // touched.
        field.SetRepetition(static_cast<uint16_t>(placed.repetition));
        Quarn::DBData data;
        const int32_t part = window.GetLayout()->FindPart(object);
        (void)Quarn::GetFieldData(window, params, &cursor, object, field, part, data);
        // When no format can be applied, the data's plain text stands in, so a field always
        // answers true here.
        if (!Quarn::ApplyDataFormat(window.GetFileUser(), data, object, true, text)) text = data.GetAsText();
        return true;
    }
    if (object.GetType() == LayoutObject::kTextObject && object.HasTextFlag(LayoutObject::kMergeFieldsTextFlag)) {
        text = object.GetText();
        (void)Quarn::ProcessMergeFields(text, window, params, &cursor, object);
        return true;
    }
    return false;
}

/// What a container field or a graphic shows for the record: nothing
/// (`empty`), a picture of its natural size, or something else (an icon, a
/// file's name), which keeps the frame. False for other objects.
bool GetShownContent(Quarn::OVWindowModel& window, const Quarn::DBCursor& cursor, const Placed& placed, bool& empty,
                     Quarn::CoordSize& picture) {
    const LayoutObject& object = *placed.object;
    empty = false;
    picture = {};
    Quarn::DBBinaryData data;
    if (const auto* graphic = dynamic_cast<const Quarn::GraphicLayoutObject*>(&object)) {
        // A graphic's picture lies in the layout itself.
        if (graphic->GetPictureBytes().empty()) {
            empty = true;
            return true;
        }
        data.AddStream(graphic->GetPictureType(), graphic->GetPictureBytes());
    } else if (object.GetType() == LayoutObject::kFieldObject &&
               object.GetFieldSpec().GetDataType(window.GetFileUser()) == Quarn::DBField::kDataContainer) {
        Quarn::DrawParams params(window);
        params.flags |= Quarn::DrawParams::kPrinting;
        Quarn::DBFieldSpec field = object.GetFieldSpec();
        field.SetRepetition(static_cast<uint16_t>(placed.repetition));
        Quarn::DBData value;
        (void)Quarn::GetFieldData(window, params, &cursor, object, field, window.GetLayout()->FindPart(object), value);
        (void)Quarn::DBBinaryData::FromValue(value, data);
        if (data.IsEmpty()) {
            // A reference to a file shows its name or icon; no value shows nothing.
            empty = value.IsEmpty();
            return true;
        }
    } else {
        return false;
    }
    // Content that is no image leaves the picture at 0 by 0, which MeasureContentSlideNeed takes
    // as the order to keep the frame.
    if (!Quarn::StreamTypes::IsImageType(data.GetStream(0).type)) return true;
    if (!data.HasDimensions()) (void)data.GenerateDimensions();
    const auto dimensions = data.GetDimensions();
    picture = {double(dimensions.width), double(dimensions.height)};
    return true;
}

} // namespace

// Pure arithmetic on the frame and the picture. A 400 by 200 picture in a 100 by 100 frame is
// shown at 100 by 50: sliding up, it needs a height of 50, and its width is answered as 0 because
// it fills the frame. Turned by a quarter it needs 50 by 100, so it can give up width but no
// height.
TextSlideNeed MeasureContentSlideNeed(uint32_t options, int32_t rotation, Quarn::CoordSize frame, bool empty,
                                      Quarn::CoordSize picture) {
    const bool up = (options & SlideMgr::kSlideUp) != 0;
    const bool left = (options & SlideMgr::kSlideLeft) != 0;
    // Nothing to show gives up the whole height, but only for an object that slides up. The width
    // stays either way.
    if (empty) return {up ? Coord() : frame.height, Coord()};
    if (picture.width <= 0 || picture.height <= 0) return {frame.height, Coord()};
    // The picture is made smaller to fit, never larger, its proportions kept.
    const CoordRect shown = Quarn::ApplyFormat::CalcPictFrame({0, 0, picture.width, picture.height},
                                                              {0, 0, frame.width, frame.height},
                                                              Quarn::ApplyFormat::kReduce);
    Quarn::CoordSize need{shown.width, shown.height};
    // A picture turned by a quarter stands in the frame the other way round.
    if (rotation == 900 || rotation == 2700) std::swap(need.width, need.height);
    return {up ? Coord(std::min<double>(frame.height, need.height)) : frame.height,
            left && need.width < frame.width ? need.width : Coord()};
}

// Calls itself for groups within groups. Once a group is hidden, everything below it is hidden,
// whatever the members' own flags say. The entries hold pointers into the store, which has to
// outlive the list.
void AddSlidingObject(const Quarn::LayoutObjectStore& store, const LayoutObject& object, bool hidden,
                      std::vector<SlidingObject>& objects) {
    // A group is no box of its own: its members slide one by one, each as it
    // would outside the group, and a group that does not print takes its
    // members off the page with it.
    if (object.GetType() == LayoutObject::kGroupObject) {
        for (const LayoutObject* member : store.GetChildren(object.GetKey()))
            if (member)
                AddSlidingObject(store, *member, hidden || member->HasFlag(kObjectNotPrinted), objects);
        return;
    }
    objects.push_back({&object, hidden});
}

Coord MeasurePartContents(Quarn::OVWindowModel& window, const Quarn::DBCursor& cursor, int16_t partIndex,
                          SlideRecorder& recorder) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return Coord();
    std::vector<SlidingObject> objects;
    for (const auto& object : layout->GetObjectStore()) {
        // Objects inside portals, panels and popovers move with them.
        if (!(object->GetParentKey() == LayoutObject::kNoObjectKey)) continue;
        // Only top-level objects arrive here. A group's members have the group as parent and are
        // added through it, so none is entered twice, and the group's part decides for all of
        // them.
        if (layout->FindPart(*object) != partIndex) continue;
        AddSlidingObject(layout->GetObjectStore(), *object, object->HasFlag(kObjectNotPrinted), objects);
    }
    return SlidePartObjects(window, cursor, partIndex, objects, recorder);
}

namespace {

/// The repetitions that take part in sliding; none when nothing in the part slides.
std::vector<Placed> PlaceSlidingObjects(const std::vector<SlidingObject>& objects) {
    std::vector<Placed> placed;
    bool slides = false;
    for (const SlidingObject& entry : objects) {
        const LayoutObject& object = *entry.object;
        if (entry.hidden) {
            slides = true;
            if (!object.HasFlag(SlideMgr::kSlideFlags)) continue;
        }
        slides = slides || object.HasFlag(kObjectSlidingOptions);
        for (Placed repetition : PlaceRepetitions(object)) {
            repetition.hidden = entry.hidden;
            placed.push_back(repetition);
        }
    }
    if (!slides) placed.clear();
    return placed;
}

// Hands over only the flag bits that concern sliding and shrinking, and keeps the other object
// flags from the manager.
void AddPlaced(const std::vector<Placed>& placed, SlideMgr& manager) {
    for (const Placed& item : placed)
        manager.AddObject(item.object->GetKey(), item.repetition, item.frame,
                          item.object->GetFlags() & (SlideMgr::kSlideFlags | SlideMgr::kShrinkPart));
}

} // namespace

// Expects frame and text as they stand on the page. A frame of 100 by 40 with a text of 60 by 15
// that slides up gives up 25 and needs a height of 15; its width is answered as 0 and stays. A
// text larger than its frame gives up nothing, so the need never exceeds the frame.
TextSlideNeed MeasureTextSlideNeed(uint32_t options, int32_t rotation, bool leftAligned, bool alignedVertically,
                                   Quarn::CoordSize frame, Quarn::CoordSize text, bool empty) {
    bool up = (options & SlideMgr::kSlideUp) != 0;
    bool left = (options & SlideMgr::kSlideLeft) != 0;
    const bool turned = rotation == 900 || rotation == 2700;
    // For a text turned by a quarter the line direction runs down the page, so the sides and the
    // two options trade places. Take a frame of 20 by 100 with a left-aligned text of 12 by 70
    // that slides up: it is worked out as 100 by 20 with 70 by 12, gives up 30 along the line, and
    // after turning back needs a height of 70.
    if (turned) {
        std::swap(up, left);
        std::swap(frame.width, frame.height);
        std::swap(text.width, text.height);
    }
    // What the object gives up down and across, in the turned frame.
    double down = 0, across = 0;
    // Height can only be given up below a text that starts at the top; width below likewise needs
    // a left-aligned text. With another alignment the free space also lies before the text.
    if (up && !alignedVertically) down = std::max(0.0, double(frame.height) - (empty ? 0.0 : double(text.height)));
    if (left && leftAligned && !empty) across = std::max(0.0, double(frame.width) - double(text.width));
    if (turned) {
        std::swap(down, across);
        std::swap(frame.width, frame.height);
    }
    return {Coord(double(frame.height) - down), across > 0 ? Coord(double(frame.width) - across) : Coord()};
}

// Registers the objects without measuring or shrinking them. False means that the manager was
// given nothing.
bool AddSlidingObjects(const std::vector<SlidingObject>& objects, SlideMgr& manager) {
    const std::vector<Placed> placed = PlaceSlidingObjects(objects);
    AddPlaced(placed, manager);
    return !placed.empty();
}

// Answers 0 without registering anything when there is no layout or part, when the recorder is not
// sliding, or when nothing in the part slides.
Coord SlidePartObjects(Quarn::OVWindowModel& window, const Quarn::DBCursor& cursor, int16_t partIndex,
                       const std::vector<SlidingObject>& objects, SlideRecorder& recorder) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !recorder.IsSliding()) return Coord();
    const Quarn::LayoutPart* part = layout->GetPartList().GetPart(partIndex);
    if (!part) return Coord();
    const std::vector<Placed> placed = PlaceSlidingObjects(objects);
    if (placed.empty()) return Coord();
    SlideMgr& manager = recorder.GetSlideMgr();
    // The whole part is registered before the first box shrinks. The shrinks below refer to these
    // boxes by key and repetition.
    AddPlaced(placed, manager);
    // The objects' looks: their own over their theme's, as their views draw them.
    BoxRendererCache styles;
    std::vector<const LayoutObject*> repeating;
    for (const Placed& item : placed) {
        const uint32_t flags = item.object->GetFlags();
        // An object that does not slide keeps its registered frame and needs no measuring.
        if (!(flags & SlideMgr::kSlideFlags)) continue;
        if (item.hidden) {
            // A hidden object that slides gives up all its height.
            recorder.ShrinkObjectAndRecord(item.object->GetKey(), item.repetition, Coord(), Coord(), 1);
            continue;
        }
        bool empty = false;
        Quarn::CoordSize picture;
        // Content is asked for before text, because GetShownText accepts any field, a container
        // field included, and would measure it by its text.
        if (GetShownContent(window, cursor, item, empty, picture)) {
            const TextSlideNeed need = MeasureContentSlideNeed(flags, item.object->GetRotation(),
                                                               {item.frame.width, item.frame.height}, empty, picture);
            recorder.ShrinkObjectAndRecord(item.object->GetKey(), item.repetition, need.height, need.width,
                                           (flags & SlideMgr::kSlideUp) ? 1 : 0);
            // The loop meets a field once for each repetition, so the search keeps it to a single
            // entry: three repetitions still lead to one call of ShrinkRepeatingFieldsAndRecord.
            if (item.object->GetType() == LayoutObject::kFieldObject &&
                std::abs(item.object->GetRepetitionsShown()) > 1 &&
                std::find(repeating.begin(), repeating.end(), item.object) == repeating.end())
                repeating.push_back(item.object);
            continue;
        }
        Quarn::unistring text;
        // A text without merge fields is the same for every record and keeps its frame.
        if (!GetShownText(window, cursor, item, text)) continue;
        const Quarn::IStyle* objectStyle = styles.GetObjectStyle(*layout, *item.object);
        const ObjectTextStyle style = ObjectTextStyle::Resolve(*item.object, objectStyle, Quarn::OVStyle::kNormal);
        // The text lies in the box's content rectangle: its borders and
        // padding stay around what the text needs.
        const StyleImagedBox box({0, 0, item.frame.width, item.frame.height}, &window, objectStyle,
                                 Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, 0, nullptr, false, item.object);
        const CoordRect content = box.contentRect.IsEmpty() ? CoordRect{0, 0, item.frame.width, item.frame.height}
                                                            : box.contentRect;
        // What the box needs around its content: a frame of 100 by 40 with content of 90 by 30
        // leaves 10 each way, and a text 12 high then needs a box 22 high.
        const double aroundWidth = std::max(0.0, double(item.frame.width) - double(content.width));
        const double aroundHeight = std::max(0.0, double(item.frame.height) - double(content.height));
        const int32_t rotation = item.object->GetRotation();
        const bool turned = rotation == 900 || rotation == 2700;
        Quarn::CoordSize laidOut;
        if (!text.empty()) {
            // A turned text is laid out upright, in the content turned with it.
            XText measure;
            style.ApplyTo(measure);
            measure.SetDestRect({0, 0, turned ? content.height : content.width,
                                 turned ? content.width : content.height});
            measure.SetCharacters(text);
            laidOut = {measure.GetTextWidth(), measure.GetTextHeight()};
            // Turned back to how the text stands on the page, since MeasureTextSlideNeed does its
            // own turning.
            if (turned) std::swap(laidOut.width, laidOut.height);
        }
        // An object never grows; a width of 0 keeps the width, so an empty
        // value gives up its height only, borders and padding included.
        const TextSlideNeed need = MeasureTextSlideNeed(
            flags, rotation, style.alignment == XText::kAlignLeft, style.verticalJustification != XText::kVJustifyTop,
            {content.width, content.height}, laidOut, text.empty());
        // A need of 0 must stay 0, because it has a meaning of its own for height and for width.
        // Adding the borders would turn it into an ordinary size.
        const Coord height = double(need.height) > 0 ? Coord(double(need.height) + aroundHeight) : Coord();
        const Coord width = double(need.width) > 0 ? Coord(double(need.width) + aroundWidth) : Coord();
        recorder.ShrinkObjectAndRecord(item.object->GetKey(), item.repetition, height, width,
                                       (flags & SlideMgr::kSlideUp) ? 1 : 0);
        if (item.object->GetType() == LayoutObject::kFieldObject && std::abs(item.object->GetRepetitionsShown()) > 1 &&
            std::find(repeating.begin(), repeating.end(), item.object) == repeating.end())
            repeating.push_back(item.object);
    }
    // Runs after the single repetitions have shrunk. The last argument is 1 for repetitions that
    // lie side by side.
    for (const LayoutObject* field : repeating)
        recorder.ShrinkRepeatingFieldsAndRecord(field->GetKey(), field->GetFlags(),
                                                field->GetRepetitionsShown() < 0 ? 1 : 0);
    // The part has to be finished, with its bottom as laid out, before the manager's total is
    // read.
    recorder.FinishPart(part->GetBottom(), false);
    return manager.GetTotalShrink();
}

namespace {

// Climbs the chain of parents, so a field in a group inside a portal is found too. The object
// itself is not tested, and a parent that the store does not have ends the climb with false.
bool IsInPortal(const Quarn::LayoutObjectStore& store, const LayoutObject& object) {
    for (const LayoutObject* at = &object; at && !(at->GetParentKey() == LayoutObject::kNoObjectKey);) {
        at = store.Get(at->GetParentKey());
        if (at && at->GetType() == LayoutObject::kPortalObject) return true;
    }
    return false;
}

} // namespace

// Sends the functor the top and bottom of each text line, in page coordinates. The store is walked
// object by object, so members of a group come up in their own right without the group being
// opened. The texts are laid out in their unslid frames.
void LayOutPartTextsAgainstBreak(Quarn::OVWindowModel& window, const Quarn::DBCursor& cursor, int16_t partIndex,
                                 Coord partTop, IPageBreakFunctor& breaks) {
    const Quarn::OVLayout* layout = window.GetLayout();
    const Quarn::LayoutPart* part = layout ? layout->GetPartList().GetPart(partIndex) : nullptr;
    if (!part) return;
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    for (const auto& object : store) {
        const int32_t type = object->GetType();
        if (type != LayoutObject::kFieldObject && type != LayoutObject::kTextObject) continue;
        if (object->HasFlag(kObjectNotPrinted) || layout->FindPart(*object) != partIndex) continue;
        if (IsInPortal(store, *object)) continue;
        for (const Placed& placed : PlaceRepetitions(*object)) {
            Quarn::unistring text;
            // A text that does not follow the record is still drawn, so here, unlike in sliding,
            // its fixed words are used.
            if (!GetShownText(window, cursor, placed, text)) text = object->GetText();
            if (text.empty()) continue;
            XText lines;
            ObjectTextStyle::Resolve(*object, nullptr, Quarn::OVStyle::kNormal).ApplyTo(lines);
            lines.SetDestRect({0, 0, placed.frame.width, placed.frame.height});
            lines.SetCharacters(text);
            // Moves the frame from layout to page coordinates: with the part's top at 200 in the
            // layout and 500 on the page, a frame at 230 starts at 530.
            const double top = double(partTop) + double(placed.frame.y) - double(part->GetTop());
            for (size_t index = 0; index < lines.GetLineCount(); ++index) {
                const XText::Line& line = lines.GetLine(index);
                // A line that starts at or below the frame's bottom ends the text. One that starts
                // inside is reported in full: in a frame 30 high with lines of 12, the third goes
                // out as 24 to 36 and the fourth, at 36, stops the loop.
                if (line.top >= placed.frame.height) break;
                (void)breaks(IPageBreakFunctor::kDrawLine, Coord(top + double(line.top)),
                             Coord(top + double(line.top) + double(line.height)));
            }
        }
    }
}
