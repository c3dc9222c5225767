#pragma once

#include "basekit/TextStyles.h"
#include "basekit/unistring.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <map>

namespace Quarn {

class DBFileUser;
class LayoutObject;
class SwapIStream;
class SwapOStream;

/// The format part of a layout object: how its data are shown (number, date
/// and time formats) and the picture word of a container.
class TLayoutBaseObjectAttrs {
public:
    struct NumberFormat {
        uint16_t formatType{1};
        int16_t decimalDigits{2};
        /// Option bits of the number formatter.
        uint32_t options{0};
        unistring currencySymbol;
        unistring trueString;
        unistring falseString;
        bool operator==(const NumberFormat&) const = default;
    };
    struct DateFormat {
        uint16_t formatType{0};
        /// The low 16 bits: the separator of a numeric date (0: its own).
        uint32_t options{0};
        bool operator==(const DateFormat&) const = default;
    };
    struct TimeFormat {
        uint16_t formatType{0};
        /// 0x10: a 24-hour clock; otherwise the AM and PM texts follow.
        uint32_t options{0};
        unistring amText;
        unistring pmText;
        bool operator==(const TimeFormat&) const = default;
    };

    virtual ~TLayoutBaseObjectAttrs() = default;

    const NumberFormat& GetNumberFormat() const { return mNumber; }
    void SetNumberFormat(const NumberFormat& format) { mNumber = format; }
    const DateFormat& GetDateFormat() const { return mDate; }
    void SetDateFormat(const DateFormat& format) { mDate = format; }
    const TimeFormat& GetTimeFormat() const { return mTime; }
    void SetTimeFormat(const TimeFormat& format) { mTime = format; }
    uint32_t GetPictureFormat() const { return mPicture; }
    void SetPictureFormat(uint32_t word) { mPicture = word; }

    /// The record, for objects of the reference object's kind. False when the
    /// stream failed; Read then leaves the record partly read.
    bool Write(const LayoutObject& reference, SwapOStream& out) const;
    bool Read(const LayoutObject& reference, SwapIStream& in);

protected:
    /// What a derived record keeps after the base's.
    virtual void WriteMore(SwapOStream&) const {}
    virtual bool ReadMore(SwapIStream&) { return true; }

private:
    NumberFormat mNumber;
    DateFormat mDate;
    TimeFormat mTime;
    uint32_t mPicture{0};
};

/// A layout object's attributes with its text and paragraph styles per style
/// state; a state without styles of its own shows the normal state's.
class TLayoutObjectAttrs : public TLayoutBaseObjectAttrs {
public:
    /// Empty attributes: no styles, formats or picture word yet.
    TLayoutObjectAttrs() = default;

    virtual CharacterStyle GetTextStyle(OVStyle::State state) const;
    virtual void SetTextStyle(const CharacterStyle& style, OVStyle::State state, bool keepOthers);
    virtual ParagraphStyle GetParaStyle(OVStyle::State state) const;
    virtual void SetParaStyle(const ParagraphStyle& style, OVStyle::State state);
    /// Defaults for new objects of the file: the font and size, the other
    /// attributes plain, every attribute enabled.
    virtual void Init(DBFileUser& file, int32_t font, int32_t size);

protected:
    void WriteMore(SwapOStream& out) const override;
    bool ReadMore(SwapIStream& in) override;

private:
    std::map<int32_t, CharacterStyle> mTextStyles;
    std::map<int32_t, ParagraphStyle> mParaStyles;
};

} // namespace Quarn
