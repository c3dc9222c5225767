#pragma once

#include "basekit/Coord.h"
#include "basekit/Forward.h"
#include "basekit/Locale.h"
#include "basekit/QuadChar.h"
#include "basekit/TextStyles.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/KTKey.h"
#include "ovengine/OVStyle.h"
#include "ovengine/ScriptStep.h"
#include "ovengine/ScriptTrigger.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quarn {

class DBCursor;
class DBData;
class DBFileUser;
class DBRelatedSet;
class KTPosition;
class LayoutObjectStore;
class NodeRecordReader;
class NodeRecordWriter;
class OVWindowModel;

/// One conditional format of an object: when its test holds for the value the
/// object shows, its style's colours are drawn in place of the object's own.
/// The test compares the value with a constant; it never evaluates a formula.
struct ConditionalFormat {
    /// Flag bits: the style applies to the object's own style, and which of
    /// its colours it sets.
    static constexpr uint32_t kAppliesToObjectStyle = 0x1;
    static constexpr uint32_t kSetsBackground = 0x4;
    static constexpr uint32_t kSetsIconColor = 0x80;

    /// Stored as a byte; values outside the list never match.
    enum Test : uint8_t { kEquals = 1, kNotEquals, kLess, kGreater, kContains, kEmpty };

    uint32_t flags{0};
    uint8_t test{kEquals};
    unistring constant;
    /// Only colour values are kept with the object.
    OVStyle style;

    /// Dates, times and numbers compare by value (a constant not in the
    /// value's form matches only kNotEquals); everything else compares as
    /// text, code unit by code unit. kEmpty ignores the constant.
    bool Matches(const DBData& value) const;
};

/// One condition of an object's conditional formats as the layout tools show
/// it: its operator (0 a formula, 1 to 20 a comparison with its values), the
/// values, and whether it is in force.
struct CFCondition {
    bool enabled{true};
    uint16_t op{0};
    unistring firstValue;
    unistring secondValue;
    unistring formula;
};

/// One object placed on a layout: a field, a text, a shape, a button, ...
/// Its bounds are in layout coordinates (96 per inch) from the layout's
/// top left; the part that holds it is the part whose band holds its top.
class LayoutObject {
public:
    /// Object type numbers as they are stored.
    enum ObjectType : int32_t {
        kFieldObject = 1,
        kTextObject = 2,
        kGraphicObject = 3,
        kLineObject = 4,
        kRectangleObject = 5,
        kRoundedRectangleObject = 6,
        kOvalObject = 7,
        kGroupObject = 8,
        kPortalObject = 9,
        kButtonObject = 10,
        kTabControlObject = 11,
        kTabPanelObject = 12,
        kExternalObject = 13,
        kPopoverButtonObject = 14,
        kPopoverObject = 15,
        kSlideControlObject = 16,
        kSlidePanelObject = 17,
        kButtonBarObject = 18,
    };
    static constexpr int32_t kFirstObjectType = kFieldObject;
    static constexpr int32_t kLastObjectType = kButtonBarObject;
    /// The key of no object.
    static constexpr KTSerialKey<9> kNoObjectKey{};

    explicit LayoutObject(int32_t type) : mType(type) {}
    virtual ~LayoutObject() = default;

    static bool IsValidType(int32_t type) { return type >= kFirstObjectType && type <= kLastObjectType; }

    const KTSerialKey<9>& GetKey() const { return mKey; }
    int32_t GetType() const { return mType; }
    /// A button, or a group that acts as one button (kButtonGroupFlag).
    bool IsButton() const {
        return mType == kButtonObject || mType == kPopoverButtonObject ||
               (mType == kGroupObject && HasFlag(kButtonGroupFlag));
    }

    const CoordRect& GetBounds() const { return mBounds; }
    void SetBounds(const CoordRect& bounds) { mBounds = bounds; }

    /// Option bits; their meanings belong to the code that reads them.
    uint32_t GetFlags() const { return mFlags; }
    bool HasFlag(uint32_t bits) const { return (mFlags & bits) != 0; }
    void SetFlag(uint32_t bits, bool on) { mFlags = on ? (mFlags | bits) : (mFlags & ~bits); }

    /// Anchoring as the engine reports it: kAnchorLeft | kAnchorTop (a fixed
    /// object) unless the object was given other anchors.
    enum AnchorFlags : uint32_t {
        kAnchorLeft = 0x10000000,
        kAnchorTop = 0x20000000,
        kAnchorRight = 0x40000000,
        kAnchorBottom = 0x80000000,
        kAnchorMask = 0xF0000000,
    };
    uint32_t GetConstrainedAutoresizingFlags() const { return mAnchors; }
    void SetAnchors(uint32_t anchors) { mAnchors = anchors & kAnchorMask; }

    /// The group (or other object list) the object lies in; kNoObjectKey for an
    /// object of the layout itself.
    const KTSerialKey<9>& GetParentKey() const { return mParentKey; }
    void SetParentKey(const KTAbstractKey& key) { mParentKey = key; }
    /// The text object that names this one for accessibility; kNoObjectKey for none.
    const KTSerialKey<9>& GetLabelKey() const { return mLabelKey; }
    void SetLabelKey(const KTAbstractKey& key) { mLabelKey = key; }

    /// The name scripts address the object by; empty for most objects.
    const unistring& GetObjectName() const { return mName; }
    void SetObjectName(const unistring& name) { mName = name; }

    /// The field a field object shows.
    const DBFieldSpec& GetFieldSpec() const { return mFieldSpec; }
    void SetFieldSpec(const DBFieldSpec& field) { mFieldSpec = field; }
    /// The text a text object shows (and a button's label).
    const unistring& GetText() const { return mText; }
    /// Also notes whether the text holds merge fields.
    void SetText(const unistring& text);

    /// Text flags of an object that shows a text of its own.
    static constexpr uint32_t kRelayoutTextFlag = 0x2;    ///< the text is to be laid out again
    static constexpr uint32_t kMergeFieldsTextFlag = 0x8; ///< the text holds merge fields, <<Field>>
    uint32_t GetTextFlags() const { return mTextFlags; }
    bool HasTextFlag(uint32_t bits) const { return (mTextFlags & bits) != 0; }
    void SetTextFlag(uint32_t bits, bool on) { mTextFlags = on ? (mTextFlags | bits) : (mTextFlags & ~bits); }

    /// The paragraph settings a text object keeps of its own (indents, line
    /// spacing, tab stops); none enabled for a text laid out by its style alone.
    const ParagraphStyle& GetParagraphStyle() const { return mParagraphStyle; }
    void SetParagraphStyle(const ParagraphStyle& style) { mParagraphStyle = style; }

    /// The repetitions of its field that a field object shows: from the first
    /// (from 1), as many as the count's absolute value (a negative count lays
    /// them out across rather than down).
    int16_t GetFirstRepetition() const { return mFirstRepetition; }
    void SetFirstRepetition(int16_t first) { mFirstRepetition = first; }
    int16_t GetRepetitionsShown() const { return mRepetitionsShown; }
    void SetRepetitionsShown(int16_t count) { mRepetitionsShown = count; }

    /// Locked in layout mode: it keeps its place, size and text layout.
    static constexpr uint32_t kLockedFlag = 0x2;
    /// Object flag of a group whose members act as one button.
    static constexpr uint32_t kButtonGroupFlag = 0x20000000;
    bool IsLocked() const { return HasFlag(kLockedFlag); }

    /// Selected in layout mode: an object flag, so that every view of the object sees it.
    static constexpr uint32_t kSelectedFlag = 0x400000;
    bool IsSelected() const { return HasFlag(kSelectedFlag); }
    void Select(bool on) { SetFlag(kSelectedFlag, on); }

    /// Marks a window puts on the object between two of its refreshes; never
    /// stored, copied or undone.
    uint32_t GetVolatileFlags() const { return mVolatileFlags; }
    void SetVolatileFlags(uint32_t bits, bool on) {
        mVolatileFlags = on ? (mVolatileFlags | bits) : (mVolatileFlags & ~bits);
    }

    /// Rotation in tenths of a degree (0, 900, 1800, 2700).
    int32_t GetRotation() const { return mRotation; }
    void SetRotation(int32_t tenths) { mRotation = tenths; }
    double GetRotationDegrees() const { return mRotation / 10.0; }

    /// The calculation that hides the object when it is true; empty for none.
    /// Not yet part of the stored record.
    bool HasHideCondition() const { return !mHideCondition.empty(); }
    const unistring& GetHideCondition() const { return mHideCondition; }
    void SetHideCondition(const unistring& calculation) { mHideCondition = calculation; }
    /// Answers whether the condition holds (the object is hidden) for the window's record.
    using HideConditionEvaluator = std::function<bool(const LayoutObject&, const OVWindowModel*)>;
    /// The calculation engine installs its evaluator; without one a condition
    /// is read as a number and any value but 0 hides.
    static void SetHideConditionEvaluator(HideConditionEvaluator evaluator);
    bool IsObjectVisibleBasedOnHideCondition(const OVWindowModel* window) const;
    /// Find mode ignores the hide condition unless the object asks for it.
    bool HasEvaluateHideConditionInFindMode() const { return mEvaluateHideConditionInFindMode; }
    void SetEvaluateHideConditionInFindMode(bool on) { mEvaluateHideConditionInFindMode = on; }

    /// Object flag: the object has conditional formats.
    static constexpr uint32_t kConditionalFormattingFlag = 0x1;
    bool HasConditionalFormatting() const { return HasFlag(kConditionalFormattingFlag); }
    const std::vector<ConditionalFormat>& GetConditionalFormats() const { return mConditionalFormats; }
    /// Sets the entries and, with them, the conditional-formatting flag.
    void SetConditionalFormats(std::vector<ConditionalFormat> formats);

    /// The conditions of the conditional formats in list order, in the form
    /// the layout tools describe them. Every stored format is in force.
    std::vector<CFCondition> GetCFConditions() const;

    /// Quick find: whether the object's values are searched by the window's
    /// quick find. Only fields and texts with merge fields take part; a field is
    /// searched through its own value (fast), a text through every field it merges.
    bool SupportsQuickFind() const {
        return mType == kFieldObject || (mType == kTextObject && HasTextFlag(kMergeFieldsTextFlag));
    }
    bool IsQuickFindEnabled() const { return SupportsQuickFind() && mQuickFind; }
    bool IsQuickFindFast() const { return mType == kFieldObject; }
    void SetQuickFind(bool on) { mQuickFind = on; }

    /// The scripts the object's events start, at most one per event, in the
    /// order they were set.
    bool HasScriptTrigger() const { return !mScriptTriggers.empty(); }
    std::vector<int32_t> GetScriptTriggerIDs() const;
    /// None when the event starts no script.
    const ScriptTrigger* GetScriptTrigger(int32_t event) const;
    /// Replaces the event's trigger; an empty script name removes it.
    void SetScriptTrigger(const ScriptTrigger& trigger);

    /// The calculation whose result the object shows as its tooltip; empty for
    /// none. A calculation that is one quoted text is a constant.
    const unistring& GetTooltipCalcText() const { return mTooltipCalc; }
    bool IsTooltipCalcTextConstant() const;
    /// Also sets or clears kTooltipFlag.
    void SetTooltipCalcText(const unistring& calculation);
    static constexpr uint32_t kTooltipFlag = 0x4000;

    /// Calculations whose results an assistive reader speaks as the object's
    /// title and its help; empty for none.
    const unistring& GetAccTitleCalcText() const { return mAccTitleCalc; }
    void SetAccTitleCalcText(const unistring& calculation) { mAccTitleCalc = calculation; }
    const unistring& GetAccHelpCalcText() const { return mAccHelpCalc; }
    void SetAccHelpCalcText(const unistring& calculation) { mAccHelpCalc = calculation; }

    /// The object's own style values over its theme's (text size, weight,
    /// slant, colour and alignment are what objects keep of their own now).
    const OVStyle& GetOwnStyle() const { return mOwnStyle; }
    OVStyle& EditOwnStyle() { return mOwnStyle; }
    /// The named style of the layout's theme the object uses beneath its own
    /// values; empty for the theme's default style of its kind.
    const unistring& GetStyleName() const { return mStyleName; }
    void SetStyleName(const unistring& name) { mStyleName = name; }

    /// Whether the point lies on the object's shape drawn in `box`: the ellipse
    /// of an oval, within half the stroke (at least 2) of a line's diagonal,
    /// the box itself for every other object.
    bool PtInObject(const CoordRect& box, CoordPoint point, Coord strokeWidth = 1) const;

    /// The record kept at the object's KType.
    DBError Write(KTPosition& objectPosition) const;
    DBError Read(KTPosition& objectPosition);
    /// The same record as bytes, for stores that keep it elsewhere than at a node.
    std::string GetRecordBytes() const;
    /// kFileDamaged, with the object partly read, when the bytes are no record of its type.
    DBError SetFromRecordBytes(const std::string& bytes);

protected:
    /// What a kind of object keeps beyond every object's data, at the end of
    /// its record; `version` is the record's. False: the data are damaged.
    virtual void WriteKindData(SwapOStream& /*out*/) const {}
    virtual bool ReadKindData(SwapIStream& /*in*/, uint8_t /*version*/) { return true; }
    /// What a kind of object keeps after all the rest of its record, read
    /// from records of version 13 on. False: the data are damaged.
    virtual void WriteLateKindData(SwapOStream& /*out*/) const {}
    virtual bool ReadLateKindData(SwapIStream& /*in*/) { return true; }
    /// What a kind of object keeps at the very end of its record, read from
    /// records of version 22 on. False: the data are damaged.
    virtual void WriteLastKindData(SwapOStream& /*out*/) const {}
    virtual bool ReadLastKindData(SwapIStream& /*in*/) { return true; }

private:
    friend class LayoutObjectStore;
    void WriteRecord(NodeRecordWriter& record) const;
    DBError ReadRecord(NodeRecordReader& record);

    KTSerialKey<9> mKey;
    int32_t mType;
    CoordRect mBounds;
    uint32_t mFlags{0};
    unistring mName;
    DBFieldSpec mFieldSpec;
    unistring mText;
    uint32_t mTextFlags{0};
    ParagraphStyle mParagraphStyle;
    uint32_t mAnchors{kAnchorLeft | kAnchorTop};
    KTSerialKey<9> mParentKey;
    KTSerialKey<9> mLabelKey;
    int16_t mFirstRepetition{1};
    int16_t mRepetitionsShown{1};
    int32_t mRotation{0};
    unistring mHideCondition;
    bool mEvaluateHideConditionInFindMode{false};
    std::vector<ConditionalFormat> mConditionalFormats;
    OVStyle mOwnStyle;
    unistring mStyleName;
    bool mQuickFind{false};
    std::vector<ScriptTrigger> mScriptTriggers;
    unistring mTooltipCalc;
    unistring mAccTitleCalc;
    unistring mAccHelpCalc;
    uint32_t mVolatileFlags{0};
};

/// An object that holds other objects: a group, a portal, a popover, the
/// controls of tabs and slides and their panels, a button bar. Its objects
/// are those of the layout's store whose parent key is its key.
class ContainerLayoutObject : public LayoutObject {
public:
    using LayoutObject::LayoutObject;

    static bool IsContainerType(int32_t type);
    /// A panel of a tab or slide control.
    bool IsPanel() const { return GetType() == kTabPanelObject || GetType() == kSlidePanelObject; }
};

/// A group of objects. A group that acts as one button (kButtonGroupFlag)
/// performs its script step when it is clicked or pressed, as a button
/// does; a step id of 0 performs nothing.
class GroupLayoutObject : public ContainerLayoutObject {
public:
    GroupLayoutObject() : ContainerLayoutObject(kGroupObject) {}

    const ScriptStep& GetScriptStep() const { return mStep; }
    void SetScriptStep(const ScriptStep& step) { mStep = step; }
    bool HasAction() const { return mStep.GetStepID() != 0; }

    /// The group's bounds become the box around its members' (a line's edges
    /// count though it has no width or height); a group without members keeps
    /// its own. True when they changed.
    bool UpdateBoundsBasedOnChildren(const LayoutObjectStore& store);

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;

private:
    ScriptStep mStep;
};

/// A portal: the related records of one table occurrence, in rows. Its
/// bounds hold all its rows on the layout, each of the same height.
class PortalLayoutObject : public ContainerLayoutObject {
public:
    PortalLayoutObject() : ContainerLayoutObject(kPortalObject) {}

    /// Portal flags.
    static constexpr uint32_t kScrollsFlag = 0x1;          ///< scrolls, with a vertical scroll bar
    /// Kept sorted (Portal Setup's sort): its related cursors keep their own
    /// access flags, and the layout-mode summary says "sorted".
    static constexpr uint32_t kKeepCursorAccessFlag = 0x8;
    static constexpr uint32_t kRawRowsOnlyFlag = 0x20; ///< with kRowsBeyondRawEmpty: see there
    /// Filtered (Portal Setup's filter): the layout-mode summary says "filtered".
    static constexpr uint32_t kSummaryNoteFlag = 0x80;
    /// Flags of the second word: with kRawRowsOnlyFlag, rows past the raw row
    /// count stay empty when the portal does not scroll.
    static constexpr uint32_t kRowsBeyondRawEmpty = 0x1;
    /// Flag-byte bits.
    static constexpr uint8_t kOverlayScrollBar = 0x1;
    static constexpr uint8_t kLegacyRowHighlight = 0x2;

    /// The table occurrence whose records the rows show; KNull for none yet.
    const KTKey<9>& GetTableAliasKey() const { return mTableAliasKey; }
    void SetTableAliasKey(const KTAbstractKey& key) { mTableAliasKey = key; }
    /// The first related record shown, from 1.
    int16_t GetInitialRow() const { return mFirstRow; }
    void SetInitialRow(int16_t row) { mFirstRow = row < 1 ? int16_t(1) : row; }
    int16_t GetFirstRow() const { return GetInitialRow(); }
    void SetFirstRow(int16_t row) { SetInitialRow(row); }
    /// The rows the portal shows on the layout: its stored row count, never below 1.
    int16_t GetRowCount() const { return mRowCount < 1 ? int16_t(1) : mRowCount; }
    /// The stored row count as it stands (0 in a portal being laid out anew).
    int16_t GetRawRowCount() const { return mRowCount; }
    void SetRawRowCount(int16_t count) { mRowCount = count; }
    void SetRowCount(int16_t count) { mRowCount = count; }

    uint32_t GetPortalFlags() const { return mPortalFlags; }
    /// The whole flag word at once, as the portal's set-up writes it.
    void SetPortalFlags(uint32_t flags) { mPortalFlags = flags; }
    bool HasPortalFlag(uint32_t bits) const { return (mPortalFlags & bits) != 0; }
    void SetPortalFlag(uint32_t bits, bool on) { mPortalFlags = on ? (mPortalFlags | bits) : (mPortalFlags & ~bits); }
    uint32_t GetSecondFlags() const { return mSecondFlags; }
    void SetSecondFlag(uint32_t bits, bool on) { mSecondFlags = on ? (mSecondFlags | bits) : (mSecondFlags & ~bits); }
    uint8_t GetFlagByte() const { return mFlagByte; }
    void SetFlagByte(uint8_t flags) { mFlagByte = flags; }
    bool Scrolls() const { return HasPortalFlag(kScrollsFlag); }
    /// Rows past the raw row count show nothing (a portal that does not scroll).
    bool KeepsRowsBeyondRawEmpty() const {
        return !Scrolls() && HasPortalFlag(kRawRowsOnlyFlag) && (mSecondFlags & kRowsBeyondRawEmpty) != 0;
    }
    bool LegacyRowGrayHighlightDrawing() const { return (mFlagByte & kLegacyRowHighlight) != 0; }

    /// The order the related records are listed in; empty for the order the
    /// relation gives them.
    const DBSortSpec& GetSortSpec() const { return mSortSpec; }
    void SetSortSpec(const DBSortSpec& sortSpec) { mSortSpec = sortSpec; }
    /// The test a related record passes to be listed: the formula's text, the
    /// table occurrence it is worked out from and the locale it was written
    /// in. An empty text lists every record.
    void GetFilterCalcText(KTKey<9>& contextKey, unistring& text, Locale::Type& locale) const {
        contextKey = mFilterContextKey;
        text = mFilterText;
        locale = mFilterLocale;
    }
    void SetFilterCalcText(const KTAbstractKey& contextKey, const unistring& text, Locale::Type locale) {
        mFilterContextKey = contextKey;
        mFilterText = text;
        mFilterLocale = locale;
    }

    /// The height of one row: the bounds' height shared by the rows.
    Coord GetRowHeight() const { return GetBounds().height / GetRowCount(); }
    /// The frame of `rows` rows from the 1-based row `row` (below 1 counts as
    /// 1), in the coordinates of the bounds.
    CoordRect CalcPortalFrame(int64_t row, int64_t rows = 1) const;
    /// The height of the border below each row: the bottom border of the row
    /// look of the style given (the object's own when none is).
    Coord CalcRowBorderHeight(const OVStyle* style = nullptr) const;
    /// The frame the layout-mode knobs surround: every row.
    CoordRect CalcKnobFrame() const { return GetBounds(); }
    /// Grows or shrinks the bounds to `count` rows of the present row height
    /// (at least 1) and stores the count.
    void ApplyRowCount(int16_t count);
    /// Gives every row the height, keeping the row count and the top.
    void ApplyRowHeight(Coord height);

    /// Reads the related set of the cursor's record through the portal's
    /// occurrence (DBRelatedSet::Setup).
    DBError SetupRelatedSet(DBFileUser& fileUser, const DBCursor& recordCursor,
                            std::unique_ptr<DBRelatedSet>& set) const;

    /// Where a record's portal was left scrolled: the scroll position, the
    /// first row in sight (from 1) and how far it lies above the top (0 or
    /// less). Kept per record while the layout is open; never stored.
    struct ScrollSettings {
        Coord position{0};
        int64_t firstVisibleRow{1};
        Coord offset{0};
    };
    bool GetScrollSettings(const KTAbstractKey& recordKey, ScrollSettings& settings) const;
    void SetScrollSettings(Coord position, int64_t firstVisibleRow, Coord offset, const KTAbstractKey& recordKey);
    void ResetScrollSettings(const KTAbstractKey& recordKey);
    bool HasScrollSettingsForRow(const KTAbstractKey& recordKey) const;
    /// Notes a scroll to y for the record: y below 1 forgets the record's
    /// settings; so does a row height of 0 or less, which gives no row to
    /// count by. Else the first row in sight is trunc(y / row height) + 1.
    void RememberScrollPosition(Coord y, Coord rowHeight, const KTAbstractKey& recordKey);

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;

private:
    KTKey<9> mTableAliasKey;
    int16_t mFirstRow{1};
    int16_t mRowCount{1};
    uint32_t mPortalFlags{0};
    uint32_t mSecondFlags{0};
    uint8_t mFlagByte{0};
    DBSortSpec mSortSpec;
    KTKey<9> mFilterContextKey;
    unistring mFilterText;
    Locale::Type mFilterLocale{Locale::kDefault};
    std::map<uint64_t, ScrollSettings> mScrollSettings;
};

/// An object that shows a picture of the file's library by reference, so the
/// library counts it among the picture's users.
class IIconEmbededLayoutObject {
public:
    virtual ~IIconEmbededLayoutObject() = default;
    /// KNull when it shows no library picture.
    virtual const KTKey<9>& GetIconLibraryKey() const = 0;
};

/// A button or a popover button, which may show an icon of the library
/// beside its label (the object's text).
class ButtonLayoutObject : public LayoutObject, public IIconEmbededLayoutObject {
public:
    explicit ButtonLayoutObject(int32_t type = kButtonObject) : LayoutObject(type) {}

    /// Where the icon sits: label only, icon only, above, below, left or
    /// right of the label.
    enum IconPosition : uint8_t {
        kLabelOnly = 0,
        kIconOnly = 1,
        kIconAbove = 2,
        kIconBelow = 3,
        kIconLeft = 4,
        kIconRight = 5,
    };

    const KTKey<9>& GetIconLibraryKey() const override { return mIconLibraryKey; }
    /// The caller keeps the library member's reference count.
    void SetIconLibraryKey(const KTAbstractKey& key) { mIconLibraryKey = key; }
    /// The icon's name among the program's own icons, for a button whose icon
    /// is not a library picture; empty for none.
    const unistring& GetIconName() const { return mIconName; }
    void SetIconName(const unistring& name) { mIconName = name; }

    uint8_t GetIconPosition() const { return mIconPosition; }
    /// A value past kIconRight counts as kLabelOnly.
    void SetIconPosition(uint8_t position) { mIconPosition = position <= kIconRight ? position : static_cast<uint8_t>(kLabelOnly); }
    bool HasIcon() const { return mIconPosition != kLabelOnly; }
    bool HasLabel() const { return mIconPosition != kIconOnly; }
    /// The icon's size in points, at least 1.
    uint16_t GetGlyphSize() const { return mGlyphSize; }
    void SetGlyphSize(uint16_t size) { mGlyphSize = size < 1 ? uint16_t(1) : size; }
    /// One segment of a button bar rather than a button of its own.
    bool IsSegment() const { return mSegment; }
    void SetSegment(bool on) { mSegment = on; }
    /// The label (the object's text) is a calculation, worked out for the
    /// record a segment shows; otherwise the text is shown as it is.
    bool HasCalculatedLabel() const { return mCalculatedLabel; }
    void SetCalculatedLabel(bool on) { mCalculatedLabel = on; }

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;

private:
    KTKey<9> mIconLibraryKey;
    unistring mIconName;
    uint8_t mIconPosition{kLabelOnly};
    uint16_t mGlyphSize{16};
    bool mSegment{false};
    bool mCalculatedLabel{false};
};

/// A button that performs one script step (a Perform Script, a Go to
/// Layout...) when it is clicked; a step id of 0 performs nothing.
class ScriptStepButtonLayoutObject : public ButtonLayoutObject {
public:
    ScriptStepButtonLayoutObject() : ButtonLayoutObject(kButtonObject) {}

    const ScriptStep& GetScriptStep() const { return mStep; }
    void SetScriptStep(const ScriptStep& step) { mStep = step; }
    bool HasAction() const { return mStep.GetStepID() != 0; }

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;

private:
    ScriptStep mStep;
};

/// The step a button or a button group performs; none for other objects and
/// for groups that are no buttons.
const ScriptStep* GetButtonScriptStep(const LayoutObject& object);

/// A picture placed on the layout: its bytes (PNG, JPEG, GIF...), their
/// type and the name of the file it came from. It draws as a container does.
class GraphicLayoutObject : public LayoutObject {
public:
    GraphicLayoutObject() : LayoutObject(kGraphicObject) {}

    /// A picture larger than this is not kept in a layout.
    static constexpr uint32_t kMaxPictureBytes = 16u << 20;

    QuadChar GetPictureType() const { return mPictureType; }
    const std::vector<uint8_t>& GetPictureBytes() const { return mPicture; }
    const unistring& GetPictureName() const { return mPictureName; }
    /// False, keeping the old picture, for one over kMaxPictureBytes.
    bool SetPicture(QuadChar type, std::vector<uint8_t> bytes, const unistring& name);

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;

private:
    QuadChar mPictureType;
    std::vector<uint8_t> mPicture;
    unistring mPictureName;
};

/// A drawn shape: a line, a rectangle, a rounded rectangle or an oval. A
/// line runs across its bounds from one corner to the opposite one: from
/// top left to bottom right unless it was mirrored once (either way), when
/// it rises from bottom left to top right.
class ShapeLayoutObject : public LayoutObject {
public:
    explicit ShapeLayoutObject(int32_t type) : LayoutObject(type) {}

    static bool IsShapeType(int32_t type) { return type >= kLineObject && type <= kOvalObject; }
    /// Object flags a resize flips when it mirrors a line.
    static constexpr uint32_t kLineMirroredAcross = 0x1000;
    static constexpr uint32_t kLineMirroredDown = 0x2000;

    bool IsLine() const { return GetType() == kLineObject; }
    /// Whether a line with these object flags rises from left to right.
    static bool IsLineSlopePositive(uint32_t flags) {
        return ((flags & kLineMirroredAcross) != 0) != ((flags & kLineMirroredDown) != 0);
    }
    /// Flips the mirror bits a resize that mirrors the line sets off.
    void MirrorLine(bool across, bool down) {
        if (across) SetFlag(kLineMirroredAcross, !HasFlag(kLineMirroredAcross));
        if (down) SetFlag(kLineMirroredDown, !HasFlag(kLineMirroredDown));
    }
    /// The two ends of the line drawn in `frame`, left end first.
    void GetLineStrokePoints(const CoordRect& frame, CoordPoint& from, CoordPoint& to) const;
};

/// Makes the object of a stored type; kinds with more to them than the base
/// come to it as subclasses.
class LayoutObjectFactory {
public:
    /// None for a type that is not one.
    static std::unique_ptr<LayoutObject> Create(int32_t type);
};

/// The objects of one layout, back to front. Stored below the layout member:
/// KItems/<object key>/KType the object's record, KItems/KSerNum the last
/// object serial, KList/<KTInt32Key n> the key of the n-th object from the back.
class LayoutObjectStore {
public:
    /// Objects lie at most this many object lists deep. A stored layout whose objects
    /// lie deeper, in a parent that is not there or in a loop of parents, is damaged.
    static constexpr size_t kMaxNestingDepth = 64;

    LayoutObjectStore() = default;
    LayoutObjectStore(const LayoutObjectStore&) = delete;
    LayoutObjectStore& operator=(const LayoutObjectStore&) = delete;

    /// None for a key that is not there. Found through an index by key, since
    /// every view and behaviour looks its object up on each use.
    LayoutObject* Get(const KTAbstractKey& key) const;
    /// Changes with every object added, removed, loaded or traded, and is
    /// never the same in two stores: an object found by key here stays the
    /// answer while the stamp is unchanged. Never 0.
    uint64_t GetStamp() const { return mStamp; }
    LayoutObject* FindObjectByName(const unistring& name) const;
    size_t GetCount() const { return mObjects.size(); }
    LayoutObject* GetAt(size_t index) const {
        return index < mObjects.size() ? mObjects[index].get() : nullptr;
    }

    /// The popover open on the layout now; none. Not stored: a popover is open
    /// only while the window shows it.
    LayoutObject* GetActivePopover() const {
        return mActivePopoverKey.GetValue() ? Get(mActivePopoverKey) : nullptr;
    }
    void SetActivePopover(const KTAbstractKey& key) { mActivePopoverKey = key; }

    /// For each tab or slide control (by its serial), the panel showing now
    /// (by its serial); a control not in the map shows its first panel. Not
    /// stored: which panel shows belongs to the window, yet undo brings it back.
    using VisiblePanelsMap = std::map<uint64_t, uint64_t>;
    const VisiblePanelsMap& GetPanelContainerVisiblePanelsMap() const { return mVisiblePanels; }
    void SetPanelContainerVisiblePanelsMap(const VisiblePanelsMap& panels) { mVisiblePanels = panels; }
    /// false, and nothing changed, unless panel is a panel of control.
    bool SetVisiblePanel(const LayoutObject& control, const LayoutObject& panel);
    /// The control's panel showing now; none for a control without panels.
    LayoutObject* GetVisiblePanel(const LayoutObject& control) const;

    /// Puts the object in front of the others and gives it the next key.
    LayoutObject& Add(std::unique_ptr<LayoutObject> object);
    /// The objects whose parent is `parentKey` (kNoObjectKey: the layout's own),
    /// back to front: the object tree's walk goes through it.
    std::vector<LayoutObject*> GetChildren(const KTAbstractKey& parentKey) const;
    /// The objects that `object` lies in, nearest first. Every walk up the parents
    /// goes through it: it stops after kMaxNestingDepth of them or at one met before,
    /// so that parents set into a loop in memory never hold the program up.
    std::vector<LayoutObject*> GetAncestors(const LayoutObject& object) const;
    /// Moves the object by dx, dy with everything that lies in it: members keep
    /// their own layout bounds. Parents set into a loop move each object once.
    void Offset(LayoutObject& object, Coord dx, Coord dy) const;
    bool Remove(const KTAbstractKey& key);
    void RemoveAll();
    /// Moves the object just before (or after) `target` in the stacking
    /// order; false, and nothing moved, when either is not here or they are
    /// the same object.
    bool Reorder(const KTAbstractKey& object, const KTAbstractKey& target, bool before);
    /// Trades objects, serials and the open popover with the other store.
    void Swap(LayoutObjectStore& other) noexcept;

    /// position stands on the layout member. kFileDamaged, and no objects, when a
    /// record cannot be read or the parents break the rules above.
    DBError Load(KTPosition& position);
    /// kInvalidRequest, and nothing written, for objects Load would refuse.
    DBError Save(KTPosition& position) const;

    auto begin() const { return mObjects.begin(); }
    auto end() const { return mObjects.end(); }

private:
    DBError CheckKeysAndParents() const;
    DBError LoadObjects(KTPosition& position);
    void IndexObjects();
    static uint64_t NextStamp();

    std::vector<std::unique_ptr<LayoutObject>> mObjects;
    /// The objects by the value of their serial keys.
    std::unordered_map<uint64_t, LayoutObject*> mByKey;
    uint64_t mLastSerial{0};
    KTSerialKey<9> mActivePopoverKey;
    VisiblePanelsMap mVisiblePanels;
    uint64_t mStamp{NextStamp()};
};

} // namespace Quarn
