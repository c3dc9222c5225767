/*
 * Keeps the bands of a layout stacked in a fixed order and moves them to and from the file's
 * store. A small table gives each storable type its rank and says whether it may repeat; adding,
 * loading and the type queries go by it. Tops are derived, not stored: edits that change the order
 * or a height, and a completed load, end by adding the heights up again. Load and Save must handle
 * a record's values in the same sequence, with the version byte first.
 */
#include "ovengine/LayoutPart.h"

#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OwnStyleRecord.h"
#include "ovengine/ThemeDef.h"

#include <algorithm>

namespace Quarn {

namespace {

// Ranks are kept apart from the stored type numbers because the two orders differ: the top
// navigation part is type 12 but rank 0, and the body is type 4 but rank 5.
struct PartTypeInfo {
    int32_t type;
    int32_t rank;
    bool repeatable;
};

// Top to bottom.
constexpr PartTypeInfo kPartTypes[] = {
    {LayoutPart::kTopNavPart, 0, false},
    {LayoutPart::kTitleHeaderPart, 1, false},
    {LayoutPart::kHeaderPart, 2, false},
    {LayoutPart::kLeadingGrandSummaryPart, 3, false},
    {LayoutPart::kLeadingSubSummaryPart, 4, true},
    {LayoutPart::kBodyPart, 5, false},
    {LayoutPart::kTrailingSubSummaryPart, 6, true},
    {LayoutPart::kTrailingGrandSummaryPart, 7, false},
    {LayoutPart::kFooterPart, 8, false},
    {LayoutPart::kTitleFooterPart, 9, false},
    {LayoutPart::kBottomNavPart, 10, false},
};

const PartTypeInfo* FindPartType(int32_t type) {
    for (const auto& info : kPartTypes) {
        if (info.type == type) return &info;
    }
    // Type 11, the filler row, ends here like any number that is not in the table, which is what
    // keeps it from being stored.
    return nullptr;
}

// Version 2 adds the break field and the break count, version 3 the part's
// own style and its alternate rows' style, version 4 the names of the named
// styles they use; older records read as having none.
constexpr uint8_t kPartRecordVersion = 4;

} // namespace

// A style without the value and a value that holds something other than a colour both end as
// kNoColor.
OVStyle::Color LayoutPart::BackgroundOf(const OVStyle& style) {
    const OVStyle::Value* value = style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor);
    const OVStyle::Color* color = value ? std::get_if<OVStyle::Color>(value) : nullptr;
    return color ? *color : OVStyle::kNoColor;
}

void LayoutPart::SetAlternateBackgroundColor(const OVStyle::Color& color) {
    mAlternateStyle.Set(OVStyle::kBackgroundColor, color);
    // OR keeps the other option bits. Setting kNoColor turns the option on as well, but
    // HasAlternateBackgroundColor still answers false then.
    mOptions |= kAltStylingOption;
}

bool LayoutPart::HasAlternateBackgroundColor() const {
    return UseAltStyling() && !GetAlternateBackgroundColor().IsNoColor();
}

bool LayoutPart::IsStorableType(int32_t type) {
    return FindPartType(type) != nullptr;
}

// An unknown type gives -1, which is below every real rank, so AddPart and Load check
// IsStorableType before they compare ranks.
int32_t LayoutPart::GetOrderRank(int32_t type) {
    const PartTypeInfo* info = FindPartType(type);
    return info ? info->rank : -1;
}

bool LayoutPart::IsRepeatableType(int32_t type) {
    const PartTypeInfo* info = FindPartType(type);
    return info && info->repeatable;
}

int32_t LayoutPartList::FindPart(int32_t type) const {
    for (size_t i = 0; i < mParts.size(); ++i) {
        if (mParts[i].GetType() == type) return static_cast<int32_t>(i);
    }
    return -1;
}

// A band includes its top and excludes its bottom, so a y on the border belongs to the lower part:
// with heights 20 and 100, y 20 gives index 1. A part of zero height holds no y.
int32_t LayoutPartList::FindPartAt(Coord y) const {
    for (size_t i = 0; i < mParts.size(); ++i) {
        if (y >= mParts[i].GetTop() && y < mParts[i].GetBottom()) return static_cast<int32_t>(i);
    }
    return -1;
}

DBError LayoutPartList::AddPart(int32_t type, Coord height, uint16_t options, int32_t* index) {
    return AddPart(LayoutPart(type, height, options), index);
}

// The checks come before any change, so a refused part leaves the list and index as they were.
DBError LayoutPartList::AddPart(const LayoutPart& part, int32_t* index) {
    const int32_t type = part.GetType();
    if (!LayoutPart::IsStorableType(type) || part.GetHeight() < 0) return DBError(DBError::kInvalidRequest);
    if (!LayoutPart::IsRepeatableType(type) && FindPart(type) >= 0) return DBError(DBError::kInvalidRequest);
    // A new sub-summary goes after those already there.
    const int32_t rank = LayoutPart::GetOrderRank(type);
    // Stopping at the first higher rank keeps equal ranks in the order they were added. With
    // header, body and footer (ranks 2, 5, 8), a leading sub-summary (rank 4) goes in at index 1
    // and a second one at index 2.
    auto place = std::find_if(mParts.begin(), mParts.end(), [rank](const LayoutPart& part) {
        return LayoutPart::GetOrderRank(part.GetType()) > rank;
    });
    // Inserting may move the vector's storage, so the index is worked out from the iterator that
    // insert returns.
    place = mParts.insert(place, part);
    if (index) *index = static_cast<int32_t>(place - mParts.begin());
    RecalcOffsets();
    return DBError();
}

bool LayoutPartList::RemovePart(int32_t index) {
    if (!IsValidIndex(index)) return false;
    mParts.erase(mParts.begin() + index);
    RecalcOffsets();
    return true;
}

bool LayoutPartList::MovePart(int32_t from, int32_t to) {
    if (!IsValidIndex(from) || !IsValidIndex(to)) return false;
    const auto movable = [](const LayoutPart& part) {
        return part.GetType() >= LayoutPart::kLeadingSubSummaryPart && part.GetType() <= LayoutPart::kTrailingSubSummaryPart;
    };
    // The parts between the two ends shift as well, so the whole span is tested before anything
    // moves.
    for (int32_t at = std::min(from, to); at <= std::max(from, to); ++at)
        if (!movable(mParts[at])) return false;
    if (from == to) return true;
    LayoutPart part = std::move(mParts[from]);
    // Erasing first makes to the index in the finished list: moving 0 to 2 in A, B, C leaves B, C,
    // and inserting at 2 gives B, C, A.
    mParts.erase(mParts.begin() + from);
    mParts.insert(mParts.begin() + to, std::move(part));
    RecalcOffsets();
    return true;
}

// A bad index or a negative height is ignored without a report. Calling SetHeight on a part of the
// list instead would leave the tops below it unchanged.
void LayoutPartList::SetPartHeight(int32_t index, Coord height) {
    if (!IsValidIndex(index) || height < 0) return;
    mParts[index].SetHeight(height);
    RecalcOffsets();
}

Coord LayoutPartList::GetPartHeight(int32_t type) const {
    const int32_t index = FindPart(type);
    return index < 0 ? Coord::kZero : mParts[index].GetHeight();
}

// The last part's bottom is the sum of all heights, provided RecalcOffsets has run since the last
// change.
Coord LayoutPartList::GetTotalHeight() const {
    return mParts.empty() ? Coord::kZero : mParts.back().GetBottom();
}

// Heights 20, 100 and 30 give tops 0, 20 and 120. Hidden parts count with their height too.
void LayoutPartList::RecalcOffsets() {
    Coord top = Coord::kZero;
    for (auto& part : mParts) {
        part.mTop = top;
        top += part.GetHeight();
    }
}

DBError LayoutPartList::Load(KTPosition& position) {
    mParts.clear();
    KTPosition parts;
    // A layout without a stored list is not an error; it simply has no parts.
    if (parts.SetAnchor(position, KCustomList).IsError()) return DBError();
    int32_t count = 0;
    parts.GetSwapped(KSerNum, count);
    for (int32_t n = 1; n <= count; ++n) {
        // Entries count from 1 and must be built just as Save builds them.
        KTKey<255> entry(KTSerialKey<5>(static_cast<uint64_t>(n)));
        entry.Append(KType);
        NodeRecordReader reader;
        if (!reader.ReadFrom(parts, entry)) return DBError(DBError::kFileDamaged);
        uint8_t version = 0;
        int16_t type = 0;
        uint16_t options = 0;
        double height = 0;
        reader.Stream().Get(version);
        reader.Stream().Get(type);
        reader.Stream().Get(options);
        reader.Stream().GetInRange(height, 0, Coord::kMaximum);
        KTSerialKey<9> breakAlias;
        KTSerialKey<9> breakField;
        int16_t breakCount = 0;
        if (version >= 2) {
            reader.GetKey(breakAlias);
            reader.GetKey(breakField);
            reader.Stream().Get(breakCount);
        }
        OVStyle style, alternateStyle;
        // The part's own style stands before the alternate one in the record; || keeps that order
        // and stops at the first that fails.
        if (version >= 3 && (!ReadOwnStyle(reader.Stream(), style) || !ReadOwnStyle(reader.Stream(), alternateStyle)))
            return DBError(DBError::kFileDamaged);
        // Parts written before they named styles use their kinds' defaults.
        unistring styleName, alternateStyleName;
        if (version >= 4) {
            reader.Stream().Get(styleName);
            reader.Stream().Get(alternateStyleName);
            if (styleName.size() > ThemeDef::kMaxStyleNameLength ||
                alternateStyleName.size() > ThemeDef::kMaxStyleNameLength)
                return DBError(DBError::kFileDamaged);
        }
        // Failures of the plain reads above are caught here, once for the record. A version above
        // the known one is refused, as its further values could not be read.
        if (!reader.IsGood() || version < 1 || version > kPartRecordVersion || !LayoutPart::IsStorableType(type))
            return DBError(DBError::kFileDamaged);
        // Parts are stored top to bottom, each single type once, as AddPart keeps them.
        if (!mParts.empty()) {
            // Each type has its own rank and ranks may not fall, so a repeated type can only stand
            // right below its twin. Comparing with the part above is therefore enough to find a
            // second body.
            const int32_t above = mParts.back().GetType();
            if (LayoutPart::GetOrderRank(type) < LayoutPart::GetOrderRank(above) ||
                (type == above && !LayoutPart::IsRepeatableType(type)))
                return DBError(DBError::kFileDamaged);
        }
        LayoutPart& part = mParts.emplace_back(type, height, options);
        part.SetBreakField(DBFieldSpec(breakAlias, breakField));
        part.SetBreakCount(breakCount);
        part.mStyle = std::move(style);
        part.mAlternateStyle = std::move(alternateStyle);
        part.mStyleName = std::move(styleName);
        part.mAlternateStyleName = std::move(alternateStyleName);
    }
    RecalcOffsets();
    return DBError();
}

DBError LayoutPartList::Save(KTPosition& position) const {
    // The old list goes first, so that a list grown shorter leaves no records beyond its new
    // count.
    position.Delete(KCustomList);
    KTPosition parts;
    DBError error = parts.PutAnchor(position, KCustomList);
    if (!error.IsError()) error = parts.PutSwapped(KSerNum, static_cast<int32_t>(mParts.size()));
    // The first write that fails ends the loop, and its error is what the caller gets.
    for (size_t i = 0; i < mParts.size() && !error.IsError(); ++i) {
        const LayoutPart& part = mParts[i];
        NodeRecordWriter writer;
        // Records are written in the current version whatever they were read from, so saving
        // brings older ones up to it.
        writer.Stream().Put(kPartRecordVersion);
        writer.Stream().Put(static_cast<int16_t>(part.GetType()));
        writer.Stream().Put(part.GetOptions());
        writer.Stream().Put(part.GetHeight().Value());
        writer.PutKey(part.GetBreakField().GetTableAliasKey());
        writer.PutKey(part.GetBreakField().GetFieldKey());
        writer.Stream().Put(part.GetBreakCount());
        WriteOwnStyle(writer.Stream(), part.GetStyle());
        WriteOwnStyle(writer.Stream(), part.GetAlternateStyle());
        writer.Stream().Put(part.GetStyleName());
        writer.Stream().Put(part.GetAlternateStyleName());
        KTKey<255> entry(KTSerialKey<5>(static_cast<uint64_t>(i + 1)));
        entry.Append(KType);
        error = writer.PutAt(parts, entry);
    }
    return error;
}

} // namespace Quarn
