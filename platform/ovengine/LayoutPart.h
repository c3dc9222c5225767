#pragma once

#include "basekit/Coord.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "basekit/unistring.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <vector>

namespace Quarn {

class KTPosition;

/// One horizontal band of a layout. Parts stack from the top in the order of
/// their types; a part's top is the sum of the heights above it.
class LayoutPart {
public:
    /// Part type numbers as they are stored. 11 marks the empty filler rows of
    /// table view and is never stored.
    enum PartType : int32_t {
        kTitleHeaderPart = 0,
        kHeaderPart = 1,
        kLeadingGrandSummaryPart = 2,
        kLeadingSubSummaryPart = 3,
        kBodyPart = 4,
        kTrailingSubSummaryPart = 5,
        kTrailingGrandSummaryPart = 6,
        kFooterPart = 7,
        kTitleFooterPart = 8,
        kEmptyRowPart = 11,
        kTopNavPart = 12,
        kBottomNavPart = 13,
    };
    /// Option bit: alternate rows of a body part take the alternate style.
    static constexpr uint16_t kAltStylingOption = 0x8;
    /// Option bit: the body of a list's current row shows its checked state.
    static constexpr uint16_t kCurrentRowStylingOption = 0x10;
    /// Option bit: the part is kept but not shown; it gets no view and no block.
    static constexpr uint16_t kHiddenPartOption = 0x20;
    /// Printing options: a page break before each occurrence; after every
    /// N occurrences (N is the part's break count); page numbers restart
    /// after each occurrence; the part may break across pages; its printed
    /// height follows its contents; the rest of a split part is discarded;
    /// the part is left out in table view.
    static constexpr uint16_t kPageBreakBeforeOption = 0x1;
    static constexpr uint16_t kPageBreakAfterOption = 0x2;
    static constexpr uint16_t kRestartPageNumbersOption = 0x4;
    static constexpr uint16_t kAllowBreakOption = 0x40;
    static constexpr uint16_t kShrinkToContentOption = 0x80;
    static constexpr uint16_t kDiscardRemainderOption = 0x100;
    static constexpr uint16_t kNotInTableViewOption = 0x800;
    /// Option bit: the part was made by table view (its groups and summaries),
    /// whose colour commands may style it.
    static constexpr uint16_t kTableViewPartOption = 0x1000;

    LayoutPart() = default;
    LayoutPart(int32_t type, Coord height, uint16_t options = 0)
        : mType(type), mHeight(height), mOptions(options) {}

    int32_t GetType() const { return mType; }
    /// Part Setup's change of kind; the caller keeps the parts in their order.
    void SetType(int32_t type) { mType = type; }
    Coord GetHeight() const { return mHeight; }
    void SetHeight(Coord height) { mHeight = height; }
    /// Distance from the layout's top; kept by LayoutPartList.
    Coord GetTop() const { return mTop; }
    Coord GetBottom() const { return mTop + mHeight; }

    uint16_t GetOptions() const { return mOptions; }
    void SetOptions(uint16_t options) { mOptions = options; }
    bool HasOptions(uint16_t bits) const { return (mOptions & bits) != 0; }
    bool UseAltStyling() const { return HasOptions(kAltStylingOption); }
    bool UseCurrentRowStyling() const { return HasOptions(kCurrentRowStylingOption); }
    bool IsHidden() const { return HasOptions(kHiddenPartOption); }

    /// The field whose value changes end a sub-summary's group; none for other parts.
    const DBFieldSpec& GetBreakField() const { return mBreakField; }
    void SetBreakField(const DBFieldSpec& field) { mBreakField = field; }
    /// The part's own style values over its theme's, and those of the
    /// alternate rows of a body that styles them (kAltStylingOption).
    const OVStyle& GetStyle() const { return mStyle; }
    OVStyle& EditStyle() { return mStyle; }
    const OVStyle& GetAlternateStyle() const { return mAlternateStyle; }
    OVStyle& EditAlternateStyle() { return mAlternateStyle; }
    /// The named styles of the layout's theme the part and its alternate
    /// rows use under their own values; empty for their kind's default.
    const unistring& GetStyleName() const { return mStyleName; }
    void SetStyleName(const unistring& name) { mStyleName = name; }
    const unistring& GetAlternateStyleName() const { return mAlternateStyleName; }
    void SetAlternateStyleName(const unistring& name) { mAlternateStyleName = name; }
    /// The background colour of the part's own style; none when it sets none.
    OVStyle::Color GetBackgroundColor() const { return BackgroundOf(mStyle); }
    void SetBackgroundColor(const OVStyle::Color& color) { mStyle.Set(OVStyle::kBackgroundColor, color); }
    OVStyle::Color GetAlternateBackgroundColor() const { return BackgroundOf(mAlternateStyle); }
    /// Also turns alternate styling on.
    void SetAlternateBackgroundColor(const OVStyle::Color& color);
    /// Whether alternate rows are styled and their style gives them a colour.
    bool HasAlternateBackgroundColor() const;

    /// N of a page break after every N occurrences.
    int16_t GetBreakCount() const { return mBreakCount; }
    void SetBreakCount(int16_t count) { mBreakCount = count; }

    /// Whether a layout may hold a part of this type.
    static bool IsStorableType(int32_t type);
    /// Where parts of the type stand from the top: smaller ranks come first.
    static int32_t GetOrderRank(int32_t type);
    /// Sub-summaries may repeat (one per break field); every other type is single.
    static bool IsRepeatableType(int32_t type);

private:
    friend class LayoutPartList;

    static OVStyle::Color BackgroundOf(const OVStyle& style);

    int32_t mType{kBodyPart};
    Coord mHeight;
    Coord mTop;
    uint16_t mOptions{0};
    DBFieldSpec mBreakField;
    int16_t mBreakCount{0};
    OVStyle mStyle;
    OVStyle mAlternateStyle;
    unistring mStyleName;
    unistring mAlternateStyleName;
};

/// The parts of one layout, top to bottom. Stored under the layout's
/// KCustomList: KSerNum holds the count, and part n (KTSerialKey n, from 1)
/// holds its record at KType.
class LayoutPartList {
public:
    size_t GetCount() const { return mParts.size(); }
    bool IsValidIndex(int32_t index) const { return index >= 0 && size_t(index) < mParts.size(); }
    const LayoutPart* GetPart(int32_t index) const { return IsValidIndex(index) ? &mParts[index] : nullptr; }
    LayoutPart* GetPart(int32_t index) { return IsValidIndex(index) ? &mParts[index] : nullptr; }
    /// The index of the first part of the type, -1 when there is none.
    int32_t FindPart(int32_t type) const;
    /// The index of the part whose band holds y, -1 when none does.
    int32_t FindPartAt(Coord y) const;

    /// Puts the part in its place by type. A type that cannot be stored, a
    /// second part of a single type and a negative height are refused with
    /// kInvalidRequest. index (when given) receives the new part's index.
    DBError AddPart(int32_t type, Coord height, uint16_t options = 0, int32_t* index = nullptr);
    /// The same, with a sub-summary's break field and the part's break count.
    DBError AddPart(const LayoutPart& part, int32_t* index = nullptr);
    bool RemovePart(int32_t index);
    /// Moves the part to index to, the parts between closing up. Only parts
    /// that repeat or stand between the body's summaries (types 3 to 5) may
    /// move, and only past one another; false, and nothing moved, otherwise.
    bool MovePart(int32_t from, int32_t to);
    void SetPartHeight(int32_t index, Coord height);
    void RemoveAll() { mParts.clear(); }

    /// The height of a part type, 0 when the layout has none.
    Coord GetPartHeight(int32_t type) const;
    Coord GetTotalHeight() const;

    /// position stands on the layout member.
    DBError Load(KTPosition& position);
    DBError Save(KTPosition& position) const;

    auto begin() const { return mParts.begin(); }
    auto end() const { return mParts.end(); }

private:
    void RecalcOffsets();

    std::vector<LayoutPart> mParts;
};

/// Indexed access to a layout's parts, as view code walks them.
class LayoutPartListIter {
public:
    explicit LayoutPartListIter(const LayoutPartList& list) : mList(&list) {}

    const LayoutPart* operator[](int32_t index) const { return mList->GetPart(index); }
    bool IsValidIndex(int32_t index) const { return mList->IsValidIndex(index); }
    int32_t FindPart(int32_t type) const { return mList->FindPart(type); }
    int32_t GetCount() const { return static_cast<int32_t>(mList->GetCount()); }

private:
    const LayoutPartList* mList;
};

} // namespace Quarn
