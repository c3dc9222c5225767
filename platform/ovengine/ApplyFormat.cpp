/*
 * Sizes a picture by the format's scaling mode, rounds the sides, then places each axis separately
 * from the rounded size.
 */
#include "ovengine/ApplyFormat.h"

#include <algorithm>
#include <cmath>

namespace Quarn::ApplyFormat {

namespace {

double Place(double room, double side, bool start, bool end) {
    // Start wins when both bits are set.
    if (start) return 0;
    if (end) return room - side;
    // A cropped side larger than the room gives a negative offset: room 100, side 151 gives -26.
    return std::floor((room - side) / 2);
}

} // namespace

CoordRect CalcPictFrame(const CoordRect& picture, const CoordRect& frame, uint16_t format) {
    const double pw = picture.width, ph = picture.height, fw = frame.width, fh = frame.height;
    if (pw <= 0 || ph <= 0 || fw <= 0 || fh <= 0) return {frame.x, frame.y, 0, 0};
    double w = pw, h = ph;
    const double fit = std::min(fw / pw, fh / ph);
    switch (format & kScaleMask) {
    case kReduce:
        if (fit < 1) w = pw * fit, h = ph * fit;
        break;
    case kReduceOrEnlarge:
        w = pw * fit, h = ph * fit;
        break;
    case kStretch:
        w = fw, h = fh;
        break;
    default:
        break;
    }
    // Keeps very thin pictures visible: 1000 by 1 reduced into 100 by 100 would otherwise round to
    // height 0.
    w = std::max(1.0, std::round(w));
    h = std::max(1.0, std::round(h));
    const double x = Place(fw, w, format & kAlignLeft, format & kAlignRight);
    const double y = Place(fh, h, format & kAlignTop, format & kAlignBottom);
    return {frame.x + x, frame.y + y, w, h};
}

} // namespace Quarn::ApplyFormat
