/*
 * Compares, intersects and stores character and paragraph styles, each a set of values plus an
 * enable mask that says which of them count. The difference helpers compare values regardless of
 * the masks; StripDifferences and operator== then bring the masks in. Write and Read must put and
 * get the fields in the same order, and Read fills a local style that replaces the object only
 * once the whole record has passed.
 */
#include "basekit/TextStyles.h"

#include "basekit/SwapStream.h"

#include <cmath>
#include <istream>
#include <utility>

namespace Quarn {

namespace {

// Far beyond any length a layout holds; a stored length outside it is damage.
constexpr double kMaxStoredLength = 1e7;
// Read resizes the tab list before it tests the stream for failure, so the stored count needs a
// limit of its own.
constexpr uint32_t kMaxStoredTabs = 1000;

uint32_t CharacterDifferences(const CharacterStyle& a, const CharacterStyle& b) {
    uint32_t differing = 0;
    if (a.GetFont() != b.GetFont()) differing |= CharacterStyle::kFont;
    if (a.GetSize() != b.GetSize()) differing |= CharacterStyle::kSize;
    if (a.GetColor() != b.GetColor()) differing |= CharacterStyle::kColor;
    if (a.GetFace() != b.GetFace()) differing |= CharacterStyle::kFace;
    return differing;
}

} // namespace

void CharacterStyle::StripDifferences(const CharacterStyle& other) {
    // Only the mask shrinks; the values stay. With masks 0xF and 0x7 and only the sizes differing
    // (0x2), 0xF & 0x7 & ~0x2 leaves 0x5: font and color.
    mEnabled &= other.mEnabled & ~CharacterDifferences(*this, other);
}

void CharacterStyle::Write(SwapOStream& out) const {
    out.Put(mEnabled);
    out.Put(mFont);
    out.Put(mSize);
    out.Put(mColor);
    out.Put(mFace);
}

bool CharacterStyle::Read(SwapIStream& in) {
    CharacterStyle read;
    in.Get(read.mEnabled);
    in.Get(read.mFont);
    in.Get(read.mSize);
    in.Get(read.mColor);
    in.Get(read.mFace);
    // A bit outside the known attributes, such as 0x10, rejects the record even when every field
    // could be read.
    if (in->fail() || (read.mEnabled & ~kAllAttributes) != 0) return false;
    *this = read;
    return true;
}

bool CharacterStyle::operator==(const CharacterStyle& other) const {
    // The masks are equal here, so testing the differences against one of them is enough to ignore
    // disabled values.
    return mEnabled == other.mEnabled && (CharacterDifferences(*this, other) & mEnabled) == 0;
}

void ParagraphStyle::SetMeasure(Measure which, double points) {
    mMeasures[which] = points;
    Enable(MeasureBit(which), true);
}

uint32_t ParagraphStyle::DifferingAttributes(const ParagraphStyle& other) const {
    uint32_t differing = 0;
    if (mAlignment != other.mAlignment) differing |= kAlignment;
    // Relies on the measure bits following each other in Measure order: the leading, number 3,
    // gives 0x2 << 3 = 0x10. A NaN measure counts as differing even from itself.
    for (int32_t i = 0; i < kMeasureCount; ++i)
        if (!(mMeasures[i] == other.mMeasures[i])) differing |= MeasureBit(i);
    if (mLeadingUnits != other.mLeadingUnits) differing |= kLeadingUnits;
    if (mTabs != other.mTabs) differing |= kTabs;
    if (mDirection != other.mDirection) differing |= kDirection;
    return differing;
}

void ParagraphStyle::StripDifferences(const ParagraphStyle& other) {
    mEnabled &= other.mEnabled & ~DifferingAttributes(other);
}

void ParagraphStyle::Write(SwapOStream& out) const {
    out.Put(mEnabled);
    out.Put(mAlignment);
    for (double measure : mMeasures) out.Put(measure);
    out.Put(mLeadingUnits);
    out.Put(static_cast<uint32_t>(mTabs.size()));
    for (const TabInfo& tab : mTabs) {
        out.Put(tab.position);
        out.Put(tab.alignment);
        out.Put(static_cast<unsigned short>(tab.fill));
    }
    out.Put(mDirection);
}

bool ParagraphStyle::Read(SwapIStream& in) {
    ParagraphStyle read;
    in.Get(read.mEnabled);
    in.Get(read.mAlignment);
    for (double& measure : read.mMeasures) in.GetInRange(measure, -kMaxStoredLength, kMaxStoredLength);
    in.Get(read.mLeadingUnits);
    uint32_t count = 0;
    // The size given is what Write puts for each tab: 8 + 4 + 2 = 14 bytes. A field added to the
    // stored tab must change it too.
    in.GetCount(count, sizeof(double) + sizeof(int32_t) + sizeof(uint16_t), kMaxStoredTabs);
    read.mTabs.resize(count);
    for (TabInfo& tab : read.mTabs) {
        in.GetInRange(tab.position, -kMaxStoredLength, kMaxStoredLength);
        in.Get(tab.alignment);
        unsigned short fill = 0;
        in.Get(fill);
        tab.fill = static_cast<char16_t>(fill);
    }
    in.Get(read.mDirection);
    if (in->fail() || (read.mEnabled & ~kAllAttributes) != 0) return false;
    *this = std::move(read);
    return true;
}

bool ParagraphStyle::operator==(const ParagraphStyle& other) const {
    return mEnabled == other.mEnabled && (DifferingAttributes(other) & mEnabled) == 0;
}

} // namespace Quarn
