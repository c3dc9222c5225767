/*
 * Reads, checks and writes the platform-independent half of a page format and of print settings,
 * and tracks whether a device side saved with them still fits. Reading accepts two layouts,
 * collects values in locals and stores them once they pass the checks, so a refused stream leaves
 * the object as it was. The end of the fixed fields is remembered as the place from which tagged
 * chunks, such as the modification key, are searched. Setters ignore an unchanged value; a real
 * change marks the object modified and, except for the job name, gives it a new key.
 */
#include "print/PrintCommon.h"

#include "basekit/SwapStream.h"
#include "constants/SharedConstants.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace Quarn {

namespace {

// Both classes share these numbers: either layout can be read, but writing uses the second.
constexpr uint8_t kFirstVersion = 1;
constexpr uint8_t kVersion = 2;

// Rejects NaN, infinities and magnitudes beyond what a Coord may hold, so it must run before the
// doubles from a stream are turned into Coords.
bool Finite(double value) {
    return std::isfinite(value) && std::fabs(value) <= Coord::kMaximum;
}

} // namespace

const QuadChar CommonPrintDataModKey::kTag(SharedConstants::kPrintModKeyTag);

void CommonPrintDataModKey::Bump() {
    // A key the object had not before: the device side, equal to the old
    // value, is then out of date.
    mValid = true;
    ++mValue;
}

// Tag, length, then value: the chunk layout ScanForTag walks, with the length of 4 that Set
// insists on.
void CommonPrintDataModKey::Write(SwapOStream& stream) const {
    stream.Put(kTag);
    stream.Put(uint32_t(4));
    stream.Put(mValue);
}

// The key stays as it was when the chunk is absent, has another length or cannot be read in full.
bool CommonPrintDataModKey::Set(SwapIStream& stream, std::streampos chunksStart, QuadChar tag) {
    uint32_t length = 0;
    if (!ScanForTag(stream, chunksStart, tag, length) || length != 4) return false;
    uint32_t value = 0;
    stream.Get(value);
    if (stream->fail()) return false;
    mValid = true;
    mValue = value;
    return true;
}

// Walks chunks of tag, length and body from `chunksStart`. On success the stream stands at the
// first byte of the body; on failure `length` is untouched and the stream's position is not
// restored. A start of -1, which is what tellg gives on a failed stream, finds nothing.
bool ScanForTag(SwapIStream& stream, std::streampos chunksStart, QuadChar tag, uint32_t& length) {
    if (chunksStart == std::streampos(-1)) return false;
    // An earlier read may have run into the end; with the fail bit still set, seekg would do
    // nothing.
    stream->clear();
    stream->seekg(chunksStart);
    while (stream->good()) {
        QuadChar found;
        uint32_t size = 0;
        stream.Get(found);
        stream.Get(size);
        if (stream->fail()) break;
        if (found == tag) {
            // A length beyond what the stream holds is a damaged chunk.
            if (int64_t(size) > stream.GetRemaining()) break;
            length = size;
            return true;
        }
        // Skips the body of a chunk with another tag. A size reaching past the end makes this seek
        // or the next read fail, which ends the loop.
        stream->seekg(size, std::ios_base::cur);
    }
    // Running off the end is the normal way to find nothing, so the error state must not reach the
    // next reader.
    stream->clear();
    return false;
}

PageFormatCommon::PageFormatCommon() {
    mModKey.Bump();
}

// The result of Read is dropped: after a failure the object simply holds its defaults.
PageFormatCommon::PageFormatCommon(SwapIStream& stream) : PageFormatCommon() {
    Read(stream);
}

bool PageFormatCommon::Read(SwapIStream& stream) {
    uint8_t version = 0;
    stream.Get(version);
    if (stream->fail()) return false;
    int orientation = kPortrait;
    double scaling = 1;
    CoordRect paper;
    CoordSize printable;
    uint32_t key = 0;
    if (version == kFirstVersion) {
        // Paper, orientation 0 or 1, scale in percent and four margins.
        double width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
        uint8_t turned = 0;
        int32_t percent = 0;
        stream.GetInRange(width, 0, Coord::kMaximum);
        stream.GetInRange(height, 0, Coord::kMaximum);
        stream.Get(turned);
        stream.Get(percent);
        for (double* margin : {&left, &top, &right, &bottom})
            stream.GetInRange(*margin, 0, Coord::kMaximum);
        // The percentage must be positive because it becomes a divisor below, and the margins must
        // leave some printable area in both directions.
        if (stream->fail() || turned > 1 || percent <= 0 || width <= left + right || height <= top + bottom)
            return false;
        orientation = turned ? kLandscape : kPortrait;
        scaling = percent / 100.0;
        paper = {Coord(-left), Coord(-top), Coord(width), Coord(height)};
        // The paper stays unscaled while the printable size is in scaled units. Paper 600 wide
        // with margins of 50 at 50 percent gives x = -50, width 600 and a printable width of (600
        // - 100) / 0.5 = 1000.
        printable = {Coord((width - left - right) / scaling), Coord((height - top - bottom) / scaling)};
    } else if (version == kVersion) {
        uint8_t turned = 0;
        double x = 0, y = 0, width = 0, height = 0, printableWidth = 0, printableHeight = 0;
        stream.Get(turned);
        stream.Get(scaling);
        for (double* value : {&x, &y, &width, &height, &printableWidth, &printableHeight})
            stream.Get(*value);
        stream.Get(key);
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well.
        if (stream->fail() || !(scaling > 0.01 && scaling < 100)) return false;
        for (double value : {x, y, width, height, printableWidth, printableHeight})
            if (!Finite(value)) return false;
        if (width <= 0 || height <= 0 || printableWidth < 0 || printableHeight < 0) return false;
        orientation = turned;
        paper = {Coord(x), Coord(y), Coord(width), Coord(height)};
        printable = {Coord(printableWidth), Coord(printableHeight)};
    } else {
        return false;
    }
    mOrientation = orientation;
    mScaling = scaling;
    mPaperRect = paper;
    mPrintable = printable;
    mFirstVersion = version == kFirstVersion;
    // The first layout stores no key, so a new one is made; the second brings its own, which keeps
    // a device side saved with the same key current.
    if (mFirstVersion)
        mModKey.Bump();
    else
        mModKey.SetValue(key);
    mChunksStart = stream->tellg();
    mModified = false;
    return true;
}

// The order and types of the fields must match the second-version branch of Read. The modified
// flag is left as it is.
void PageFormatCommon::Write(SwapOStream& stream) const {
    stream.Put(kVersion);
    stream.Put(uint8_t(mOrientation));
    stream.Put(mScaling);
    for (double value : {double(mPaperRect.x), double(mPaperRect.y), double(mPaperRect.width),
                         double(mPaperRect.height), double(mPrintable.width), double(mPrintable.height)})
        stream.Put(value);
    stream.Put(mModKey.GetValue());
}

void PageFormatCommon::Changed() {
    mModKey.Bump();
    mModified = true;
}

void PageFormatCommon::SetPageOrientation(int orientation) {
    if (orientation == mOrientation) return;
    mOrientation = orientation;
    Changed();
}

void PageFormatCommon::SetScaling(double scaling) {
    // Zero, negative and NaN scales are ignored, since GetAdjustedPaperRect divides by the scale.
    if (!(scaling > 0) || scaling == mScaling) return;
    mScaling = scaling;
    Changed();
}

void PageFormatCommon::SetUnadjustedPaperRect(const CoordRect& rect) {
    if (rect.x.Value() == mPaperRect.x.Value() && rect.y.Value() == mPaperRect.y.Value() &&
        rect.Size() == mPaperRect.Size())
        return;
    mPaperRect = rect;
    Changed();
}

void PageFormatCommon::SetPrintableDimensions(const CoordSize& size) {
    if (size == mPrintable) return;
    mPrintable = size;
    Changed();
}

// Brings the paper into the scaled units of the printable size, so that the two can be subtracted.
CoordRect PageFormatCommon::GetAdjustedPaperRect() const {
    return {Coord(mPaperRect.x / mScaling), Coord(mPaperRect.y / mScaling), Coord(mPaperRect.width / mScaling),
            Coord(mPaperRect.height / mScaling)};
}

// The printable area starts at 0,0 and the paper's corner lies at or before it, so the negated
// origin is the left and top margin. With paper x -50, width 600, scale 0.5 and printable width
// 1000, left is 100 and right is 1200 - 100 - 1000 = 100. Negative results become 0.
PageFormatCommon::Margins PageFormatCommon::GetMargins() const {
    const CoordRect paper = GetAdjustedPaperRect();
    Margins margins;
    margins.left = std::max(0.0, double(-paper.x));
    margins.top = std::max(0.0, double(-paper.y));
    margins.right = std::max(0.0, double(paper.width) - margins.left - double(mPrintable.width));
    margins.bottom = std::max(0.0, double(paper.height) - margins.top - double(mPrintable.height));
    return margins;
}

PrintSettingsCommon::PrintSettingsCommon() {
    mModKey.Bump();
}

PrintSettingsCommon::PrintSettingsCommon(SwapIStream&) : PrintSettingsCommon() {}

// The job name follows the version byte in both layouts, so it is read before the version is
// judged, but stored only after the rest has passed.
bool PrintSettingsCommon::Read(SwapIStream& stream) {
    uint8_t version = 0;
    stream.Get(version);
    unistring jobName;
    stream.Get(jobName);
    if (stream->fail()) return false;
    if (version == kFirstVersion) {
        // Copies, first and last page (0 and 0: all) and collation.
        int32_t copies = 0, first = 0, last = 0;
        uint8_t collate = 0;
        stream.Get(copies);
        stream.Get(first);
        stream.Get(last);
        stream.Get(collate);
        if (stream->fail() || copies < 1 || first < 0 || last < first || last > kLastPossiblePage) return false;
        mCopies = copies;
        mCollate = collate != 0;
        mPrintAll = first == 0 && last == 0;
        // A stored range of 0 to 5 becomes pages 1 to 5, whereas 0 and 0 sets the all-pages flag
        // and the widest range.
        mFirstPage = mPrintAll ? 1 : uint16_t(std::max(first, 1));
        mLastPage = mPrintAll ? kLastPossiblePage : uint16_t(last);
        mPrintToFile = false;
        mPageNumberingOffset = 0;
        mModKey.Bump();
    } else if (version == kVersion) {
        uint16_t copies = 0, first = 0, last = 0;
        uint8_t collate = 0, all = 0, toFile = 0, appCopies = 0;
        int16_t offset = 0;
        unistring printer;
        uint32_t key = 0;
        stream.Get(copies);
        stream.Get(collate);
        stream.Get(all);
        stream.Get(first);
        stream.Get(last);
        stream.Get(toFile);
        stream.Get(offset);
        stream.Get(printer);
        stream.Get(appCopies);
        stream.Get(key);
        // Page 0 is refused here because this layout has a separate flag for printing all pages.
        if (stream->fail() || copies < 1 || first < 1 || last < first || last > kLastPossiblePage) return false;
        mCopies = copies;
        mCollate = collate != 0;
        mPrintAll = all != 0;
        mFirstPage = first;
        mLastPage = last;
        mPrintToFile = toFile != 0;
        mPageNumberingOffset = offset;
        printerName = printer;
        applicationCopies = appCopies ? 1 : 0;
        mModKey.SetValue(key);
    } else {
        return false;
    }
    mJobName = jobName;
    mFirstVersion = version == kFirstVersion;
    mChunksStart = stream->tellg();
    mModified = false;
    return true;
}

void PrintSettingsCommon::Write(SwapOStream& stream) const {
    const SCSUCompressFromUnistring jobName(mJobName);
    const SCSUCompressFromUnistring printer(printerName);
    // Both names are compressed before the first byte goes out, so a name that cannot be
    // compressed leaves no partial record; the caller learns of it from the stream's fail bit.
    if (!jobName.IsValid() || !printer.IsValid()) {
        stream->setstate(std::ios_base::failbit);
        return;
    }
    stream.Put(kVersion);
    stream.Put(jobName);
    stream.Put(uint16_t(mCopies));
    stream.Put(uint8_t(mCollate));
    stream.Put(uint8_t(mPrintAll));
    stream.Put(mFirstPage);
    stream.Put(mLastPage);
    stream.Put(uint8_t(mPrintToFile));
    stream.Put(mPageNumberingOffset);
    stream.Put(printer);
    stream.Put(applicationCopies);
    stream.Put(mModKey.GetValue());
}

void PrintSettingsCommon::Changed() {
    mModKey.Bump();
    mModified = true;
}

// Counts below 1 are ignored, matching the minimum Read accepts.
void PrintSettingsCommon::SetNumberOfCopies(int copies) {
    if (copies < 1 || copies == mCopies) return;
    mCopies = copies;
    Changed();
}

void PrintSettingsCommon::SetCollate(bool collate) {
    if (collate == mCollate) return;
    mCollate = collate;
    Changed();
}

void PrintSettingsCommon::SetPrintAllPages(bool all) {
    if (all == mPrintAll) return;
    mPrintAll = all;
    Changed();
}

// Not compared with the last page, so the two ends can be set one after the other; they must be in
// order by the time of Write, since Read refuses a last page below the first.
void PrintSettingsCommon::SetFirstPage(uint16_t page) {
    if (page == mFirstPage) return;
    mFirstPage = page;
    Changed();
}

void PrintSettingsCommon::SetLastPage(uint16_t page) {
    if (page == mLastPage) return;
    mLastPage = page;
    Changed();
}

void PrintSettingsCommon::SetPrintToFile(bool toFile) {
    if (toFile == mPrintToFile) return;
    mPrintToFile = toFile;
    Changed();
}

void PrintSettingsCommon::SetPageNumberingOffset(int16_t offset) {
    if (offset == mPageNumberingOffset) return;
    mPageNumberingOffset = offset;
    Changed();
}

// Marks the settings as modified but keeps the key, so a new job name does not put the device side
// out of date.
void PrintSettingsCommon::SetJobName(const unistring& name) {
    if (name == mJobName) return;
    mJobName = name;
    mModified = true;
}

} // namespace Quarn
