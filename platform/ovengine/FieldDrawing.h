#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/LayoutObject.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Quarn {

class DBCursor;
class DBData;
class DBFieldSpec;
class DataEntryView;
class OVFileUser;

/// A field object with what it needs to show its value: how it is displayed,
/// how its value is formatted, and the placeholder it shows while empty.
class FieldLayoutObject : public LayoutObject {
public:
    enum DisplayType : int32_t {
        kEditBox = 0,
        kDropDownList = 1,
        kPopUpMenu = 2,
        kCheckBoxSet = 3,
        kRadioButtonSet = 4,
        kDropDownCalendar = 5,
    };
    /// Dates: as stored (YYYY-MM-DD), numeric (M/D/YYYY), long (January 5, 2024).
    enum DateFormat : int32_t { kDateAsStored = 0, kDateNumeric = 1, kDateLong = 2 };
    /// Times: as stored (H:MM:SS), hours and minutes (H:MM).
    enum TimeFormat : int32_t { kTimeAsStored = 0, kTimeHoursMinutes = 1 };
    /// Numbers as they were entered.
    static constexpr int32_t kDecimalsAsEntered = -1;

    struct Format {
        int32_t decimals{kDecimalsAsEntered};
        bool negativeInColor{false};
        int32_t dateFormat{kDateAsStored};
        int32_t timeFormat{kTimeAsStored};
        /// The character between a numeric date's parts; 0 for "/".
        char16_t dateSeparator{0};
        /// Hours and minutes on a 12-hour clock, followed by the AM or PM
        /// text (empty: "AM", "PM"); otherwise on a 24-hour clock.
        bool twelveHour{false};
        unistring amText;
        unistring pmText;
        bool operator==(const Format&) const = default;
    };
    /// The longest AM and PM texts a field keeps.
    static constexpr size_t kMostClockTextUnits = 7;

    FieldLayoutObject() : LayoutObject(kFieldObject) {}

    // The pictures inside fields, as SVG texts. Shapes of the class
    // "ov_fill" take the icon colour of the field's style.
    static constexpr const char* kUpArrowSVG =
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
        "<path class='ov_fill' d='M1 12 L8 3 L15 12 Z'/></svg>";
    static constexpr const char* kDropDownArrowSVG =
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
        "<path class='ov_fill' d='M1 4 L15 4 L8 13 Z'/></svg>";
    static constexpr const char* kCalendarSVG =
        "<svg xmlns='http://www.w3.org/2000/svg' width='22' height='20' viewBox='0 0 22 20'>"
        "<g class='ov_fill' fill='black'><rect x='0' y='0' width='22' height='6' rx='1'/>"
        "<rect x='0' y='5' width='2' height='15'/><rect x='20' y='5' width='2' height='15'/>"
        "<rect x='0' y='18' width='22' height='2'/>"
        "<rect x='4' y='8' width='3' height='3'/><rect x='9.5' y='8' width='3' height='3'/>"
        "<rect x='15' y='8' width='3' height='3'/><rect x='4' y='13' width='3' height='3'/>"
        "<rect x='9.5' y='13' width='3' height='3'/></g></svg>";
    static constexpr const char* kClassicXSVG =
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
        "<path class='ov_fill' d='M2 3.4 L3.4 2 L8 6.6 L12.6 2 L14 3.4 L9.4 8 L14 12.6 L12.6 14 L8 9.4 "
        "L3.4 14 L2 12.6 L6.6 8 Z'/></svg>";
    static constexpr const char* kRadioSVG =
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
        "<circle class='ov_fill' cx='8' cy='8' r='4'/></svg>";
    static constexpr const char* kModernCheckSVG =
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
        "<path class='ov_fill' d='M1.5 8.5 L3.3 6.7 L6.3 9.7 L12.7 3.3 L14.5 5.1 L6.3 13.3 Z'/></svg>";
    static constexpr const char* kModernXSVG =
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
        "<path class='ov_fill' d='M3 4.1 L4.1 3 L8 6.9 L11.9 3 L13 4.1 L9.1 8 L13 11.9 L11.9 13 L8 9.1 "
        "L4.1 13 L3 11.9 L6.9 8 Z'/></svg>";

    int32_t GetDisplayType() const { return mDisplayType; }
    void SetDisplayType(int32_t type) { mDisplayType = type; }
    const Format& GetFormat() const { return mFormat; }
    void SetFormat(const Format& format) { mFormat = format; }
    /// A literal text; empty: the field shows no placeholder.
    const unistring& GetPlaceholder() const { return mPlaceholder; }
    void SetPlaceholder(const unistring& text) { mPlaceholder = text; }

    /// Field option bits (0x1 the value list offers another value, 0x8 it
    /// offers to edit its values, 0x20 Tab moves to the next object, 0x80
    /// Enter does, 0x100 vertical scroll bar, 0x400 icon (the list arrow of
    /// a drop-down), 0x4000 typing completes from the value list, 0x40000
    /// overlay scroll bar).
    static constexpr uint32_t kOtherValueFlag = 0x1;
    static constexpr uint32_t kEditValuesFlag = 0x8;
    static constexpr uint32_t kTabMovesFlag = 0x20;
    static constexpr uint32_t kEnterMovesFlag = 0x80;
    static constexpr uint32_t kIconFlag = 0x400;
    static constexpr uint32_t kListArrowFlag = kIconFlag;
    static constexpr uint32_t kAutoCompleteFlag = 0x4000;
    /// A container field whose content is shown by a web viewer (an
    /// interactive container) outside layout mode.
    static constexpr uint32_t kInteractiveContainerFlag = 0x40000;
    uint32_t GetFieldFlags() const { return mFieldFlags; }
    void SetFieldFlags(uint32_t flags) { mFieldFlags = flags; }
    bool HasFieldFlag(uint32_t flag) const { return (mFieldFlags & flag) != 0; }
    bool HasIcon() const { return (mFieldFlags & kIconFlag) != 0; }
    /// Whether the field takes entry in the window's mode (`findMode`: find mode's own rule).
    bool DisplayAsModifiable(const DataEntryView& window, bool findMode) const;
    void SetEntryAllowed(bool browse, bool find) { mBrowseEntry = browse, mFindEntry = find; }
    bool IsBrowseEntryAllowed() const { return mBrowseEntry; }
    bool IsFindEntryAllowed() const { return mFindEntry; }
    /// The flag words of the object's conditional-format entries, in order.
    std::vector<uint32_t> GetConditionalFormatFlags() const;

    /// The display type of any object: an edit box unless it is a field object that says otherwise.
    static int32_t DisplayTypeOf(const LayoutObject& object);

    /// The frame of the `index`-th shown repetition (from 1) in layout
    /// coordinates: the bounds cut into as many equal slices as repetitions
    /// are shown, stacked downwards, or side by side for a negative count.
    /// Empty for an index outside the shown repetitions.
    CoordRect CalcFieldFrame(int32_t index) const;
    /// Shows |count| repetitions (a negative count lays them across) and
    /// makes the bounds hold that many of the present first repetition's
    /// frame, from the same top left. kInvalidRequest, with nothing changed,
    /// for 0 or more repetitions than a field can have.
    DBError ApplyRepetitions(int16_t count);

    /// Entry options kept beside the object's own record: the value list the
    /// field offers, the input method mode and the keyboard type.
    const KTKey<5>& GetValueListKey() const { return mValueListKey; }
    void SetValueListKey(const KTAbstractKey& key) { mValueListKey = key; }
    int32_t GetInputMethodMode() const { return mInputMethodMode; }
    void SetInputMethodMode(int32_t mode) { mInputMethodMode = mode; }
    int32_t GetKeyboardType() const { return mKeyboardType; }
    void SetKeyboardType(int32_t type) { mKeyboardType = type; }
    void WriteExtended(SwapOStream& out) const;
    /// False, with the options unchanged, when the record is missing or damaged.
    bool ReadExtended(SwapIStream& in);

private:
    int32_t mDisplayType{kEditBox};
    KTKey<5> mValueListKey{KUnknown};
    int32_t mInputMethodMode{0};
    int32_t mKeyboardType{0};
    Format mFormat;
    unistring mPlaceholder;
    uint32_t mFieldFlags{0};
    bool mBrowseEntry{true};
    bool mFindEntry{true};

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;
    void WriteLastKindData(SwapOStream& out) const override;
    bool ReadLastKindData(SwapIStream& in) override;
};

/// How the engine is asked to draw data for a window.
struct DrawParams {
    enum : uint32_t {
        /// The value is wanted raw, unformatted.
        kRawData = 0x8,
        /// Fields show their names rather than their values (layout mode).
        kShowFieldNames = 0x10,
        /// Conditional formats are asked for.
        kConditionalFormats = 0x20,
        kBlankForm = 0x1000,
        kPrinting = 0x100000,
    };
    DrawParams() = default;
    explicit DrawParams(const DataEntryView& window);
    uint32_t flags{0};
    /// In find mode, the request (from 1) a row of a list or table shows;
    /// 0 for the current one.
    uint64_t request{0};
};

/// The engine's errors of reading data to draw.
enum : int32_t {
    /// The record the field would be read from is not there.
    kDrawRecordMissing = 101,
    /// The field's table occurrence is not the cursor's.
    kDrawFieldNotRelated = 103,
    /// The cursor stands on no record (an empty found set, a new portal row).
    kDrawNoRecord = 7100,
};

/// The field's value at the cursor's row for drawing. On an error the value
/// is the text "?", the mark of a value that could not be read.
DBError GetFieldData(const DataEntryView& window, const DrawParams& params, const DBCursor* cursor,
                     const LayoutObject& object, const DBFieldSpec& field, int32_t partIndex, DBData& data);
/// The object may show a placeholder: a field object that has one, outside find mode.
bool AllowPlaceholderText(const DataEntryView& window, const LayoutObject& object);
/// Whether the placeholder shows for the value: it does while the value is empty.
bool ShowPlaceholderText(const DataEntryView& window, const DrawParams& params, const LayoutObject& object,
                         const DBData& data);
unistring GetPlaceholderText(const LayoutObject& object);
/// The field's name, with "[n]" after it for a repetition above 1.
DBError GetFieldName(const DataEntryView& window, const LayoutObject& object, int16_t repetition,
                     unistring& name);
/// The formula evaluated by the engine in the window's layout's table
/// occurrence, for the cursor's record; a check's error (with its span) when
/// the formula is faulty.
DBError EvaluateCalc(const DataEntryView& window, const DBCursor* cursor, const unistring& calculation,
                     DBData& result);
/// The value as the object's format shows it; false when the object formats
/// nothing (raw data asked for, or a type without a format).
bool ApplyDataFormat(const OVFileUser& fileUser, const DBData& data, const LayoutObject& object, bool format,
                     unistring& text);
/// The value is negative and the object shows negatives in their colour.
/// A merge field in a text: `<<Field Name>>`, the name of a field of the
/// layout's table occurrence.
struct MergeField {
    size_t start{0};  ///< where "<<" begins
    size_t length{0}; ///< with both pairs of brackets
    unistring name;
};
/// The merge fields of a text, in order; brackets around nothing, or left
/// open, are plain text.
std::vector<MergeField> FindMergeFields(const unistring& text);
/// Replaces the merge fields of `text` by the values of their fields in the
/// cursor's record. A name that is no field of the layout's occurrence, and
/// any field while there is no record, leaves an empty value; the answer is
/// the first error met, the text is complete either way.
DBError ProcessMergeFields(unistring& text, const DataEntryView& window, const DrawParams& params,
                           const DBCursor* cursor, const LayoutObject& object);

bool ApplyNegativeColor(const LayoutObject& object, const DBData& data);

} // namespace Quarn
