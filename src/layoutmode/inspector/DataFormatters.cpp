// The data-format formatters: how a field shows numbers, Booleans and
// currency, dates, times and pictures. They write the format record of the
// window's attributes for new objects, and of a field object as far as the
// field keeps it.
#include "layoutmode/inspector/FormatReaders.h"
#include "layoutmode/inspector/FormatRecordBits.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/Props.h"

#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutObjectAttrs.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>

#include <memory>

using Quarn::TLayoutBaseObjectAttrs;

namespace {

using namespace NumberFormatBits;
using namespace PictureFormatBits;

// The most decimals a field draws.
constexpr int16_t kMostDecimals = 15;
// The placeholder that stands for the file's currency symbol.
const Quarn::unistring kLocaleSymbolMark{u"#"};

// The longest texts the record keeps (its arrays less their end mark).
constexpr size_t kBooleanTextUnits = 7;
constexpr size_t kCurrencySymbolUnits = 5;
constexpr size_t kClockTextUnits = Quarn::FieldLayoutObject::kMostClockTextUnits;
// Time flag: a 24-hour clock.
constexpr uint32_t k24HourBit = 0x0010;

uint32_t WithBits(uint32_t word, uint32_t bits, bool on) {
    return on ? (word | bits) : (word & ~bits);
}

/// The file's currency symbol and whether it stands after the amount, as
/// the locale's formats place it.
struct LocaleCurrency {
    Quarn::unistring symbol;
    bool after{false};
};

LocaleCurrency CurrencyOfLocale() {
    // The files' locales are English ones: their currency is the dollar's.
    const icu::Locale locale("en_US");
    UErrorCode status = U_ZERO_ERROR;
    LocaleCurrency currency;
    const icu::DecimalFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) return {u"$", false};
    const icu::UnicodeString& symbol = symbols.getConstSymbol(icu::DecimalFormatSymbols::kCurrencySymbol);
    currency.symbol.assign(reinterpret_cast<const char16_t*>(symbol.getBuffer()), size_t(symbol.length()));
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(locale, status));
    if (auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get()); decimal && U_SUCCESS(status)) {
        icu::UnicodeString pattern;
        decimal->toPattern(pattern);
        // The currency sign (U+00A4) after the last digit places the symbol after.
        const int32_t sign = pattern.indexOf(char16_t(0x00A4));
        const int32_t digit = pattern.indexOf(char16_t(u'0'));
        currency.after = sign >= 0 && digit >= 0 && sign > digit;
    }
    return currency;
}

enum class CurrencyChange { kSymbol, kFormatType };

/// "#" stands for the file's currency symbol: a symbol equal to the file's
/// becomes the mark when the type changes, and the mark chosen as a symbol
/// turns the file's currency off again.
void ApplyCurrencyRule(TLayoutBaseObjectAttrs::NumberFormat& format, CurrencyChange change) {
    const LocaleCurrency locale = CurrencyOfLocale();
    if ((format.formatType & kLocaleCurrencyType) != 0 && format.currencySymbol == kLocaleSymbolMark) {
        if (change == CurrencyChange::kSymbol) {
            format.formatType &= uint16_t(~kTypeBits & 0xFFFF);
            format.options = WithBits(format.options & ~kSymbolAfterBit, kSymbolBeforeBit, true);
        } else {
            format.currencySymbol = locale.symbol;
            format.options = WithBits(format.options, kSymbolAfterBit, locale.after);
        }
    } else if ((format.formatType & kNotCurrencyTypes) == 0 && format.currencySymbol == locale.symbol) {
        if (change == CurrencyChange::kSymbol) {
            format.formatType = uint16_t((format.formatType & ~kNotCurrencyTypes) | kLocaleCurrencyType);
            format.options = WithBits(format.options | kSymbolBeforeBit, kSymbolAfterBit, locale.after);
        } else {
            format.currencySymbol = kLocaleSymbolMark;
            format.options &= ~kSymbolAfterBit;
        }
    }
}

bool WriteNumberFormat(const Prop& prop, TLayoutBaseObjectAttrs& attrs) {
    const Quarn::unistring& key = prop.Key();
    TLayoutBaseObjectAttrs::NumberFormat format = attrs.GetNumberFormat();
    uint32_t& flags = format.options;
    if (key == PropKeys::NumFormatTypeCombined) {
        // The value is one flags word: its type bits make the type, the
        // others (a symbol position) join the flags.
        format.formatType = uint16_t(prop.GetUShort() & kTypeBits);
        flags |= prop.GetUShort() & ~uint32_t(kTypeBits) & 0xFFFF;
        ApplyCurrencyRule(format, CurrencyChange::kFormatType);
    } else if (key == PropKeys::NumBoolTrueString) {
        format.trueString = CutToCodePoints(prop.GetUnistring(), kBooleanTextUnits);
    } else if (key == PropKeys::NumBoolFalseString) {
        format.falseString = CutToCodePoints(prop.GetUnistring(), kBooleanTextUnits);
    } else if (key == PropKeys::NumFixedDecimalPt) {
        if (prop.GetBool()) format.formatType &= uint16_t(~kNoDecimalsTypes & 0xFFFF);
        flags = WithBits(flags, kFixedDecimalBit, prop.GetBool());
    } else if (key == PropKeys::NumDecimalDigits) {
        format.decimalDigits = prop.GetShort();
    } else if (key == PropKeys::NumSymbolPosition) {
        flags = (flags & ~kSymbolPositionBits) | (prop.GetUShort() & kSymbolPositionBits);
    } else if (key == PropKeys::NumCurrencySymbol) {
        format.currencySymbol = CutToCodePoints(prop.GetUnistring(), kCurrencySymbolUnits);
        ApplyCurrencyRule(format, CurrencyChange::kSymbol);
    } else if (key == PropKeys::NumBlankIfZero) {
        flags = WithBits(flags, kBlankIfZeroBit, prop.GetBool());
    } else if (key == PropKeys::NumUseSysSettings) {
        flags = WithBits(flags, kSystemSettingsBit, prop.GetBool());
    } else if (key == PropKeys::NumThousandsSep) {
        // The kanji separators are a kind of thousands separator: off, both go.
        flags = WithBits(flags & ~kKanjiBits, kThousandsSepBit, prop.GetBool());
    } else if (key == PropKeys::NumUseThousandsSepKanji) {
        flags = WithBits(flags & ~(kKanjiBits | kThousandsSepBit), kKanjiSepBit | kThousandsSepBit, prop.GetBool());
    } else if (key == PropKeys::NumThousandsSepKanji) {
        flags = (flags & ~(kKanjiBits | kThousandsSepBit)) | (prop.GetUShort() & (kKanjiBits | kThousandsSepBit));
    } else if (key == PropKeys::NumUseNegativeColor) {
        flags = WithBits(flags, kNegativeColorBit, prop.GetBool());
    } else if (key == PropKeys::NumNegativeColor) {
        flags |= kNegativeColorBit;
    } else {
        return false;
    }
    if (format == attrs.GetNumberFormat()) return false;
    attrs.SetNumberFormat(format);
    return true;
}

/// The record back into the field's own formats: true when the field took
/// every part of it that changed. A part the field cannot keep (a currency
/// symbol, a date it cannot draw) leaves the field as it was.
bool StoreIntoField(const TLayoutBaseObjectAttrs& attrs, Quarn::FieldLayoutObject& field) {
    const TLayoutBaseObjectAttrs was = FieldFormatRecord(field);
    Quarn::FieldLayoutObject::Format own = field.GetFormat();
    const TLayoutBaseObjectAttrs::NumberFormat& number = attrs.GetNumberFormat();
    const TLayoutBaseObjectAttrs::NumberFormat& wasNumber = was.GetNumberFormat();
    if (!(number == wasNumber)) {
        // The field keeps the kind (as entered or fixed decimals), the count
        // of decimals and the negative colour alone.
        constexpr uint32_t kKept = kFixedDecimalBit | kNegativeColorBit;
        TLayoutBaseObjectAttrs::NumberFormat keepable = wasNumber;
        keepable.formatType = number.formatType;
        keepable.decimalDigits = number.decimalDigits;
        keepable.options = (wasNumber.options & ~kKept) | (number.options & kKept);
        if (!(keepable == number)) return false;
        const bool asEntered = (number.options & kFixedDecimalBit) == 0;
        if (asEntered && (number.formatType & ~kAsEnteredType) != 0) return false;
        if (!asEntered && (number.formatType != 0 || number.decimalDigits < 0 || number.decimalDigits > kMostDecimals))
            return false;
        own.decimals = asEntered ? Quarn::FieldLayoutObject::kDecimalsAsEntered : number.decimalDigits;
        own.negativeInColor = (number.options & kNegativeColorBit) != 0;
    }
    if (!(attrs.GetDateFormat() == was.GetDateFormat())) {
        const auto& date = attrs.GetDateFormat();
        if (date.options > 0xFFFF || date.formatType > Quarn::FieldLayoutObject::kDateLong) return false;
        own.dateFormat = date.formatType;
        own.dateSeparator = char16_t(date.options);
    }
    if (!(attrs.GetTimeFormat() == was.GetTimeFormat())) {
        const auto& time = attrs.GetTimeFormat();
        if ((time.options & ~k24HourBit) != 0 || time.formatType > Quarn::FieldLayoutObject::kTimeHoursMinutes)
            return false;
        own.timeFormat = time.formatType;
        own.twelveHour = (time.options & k24HourBit) == 0;
        own.amText = time.amText;
        own.pmText = time.pmText;
    }
    if (attrs.GetPictureFormat() != was.GetPictureFormat()) return false;
    if (own == field.GetFormat()) return false;
    field.SetFormat(own);
    return true;
}

using AttrsWriter = bool (*)(const Prop&, TLayoutBaseObjectAttrs&);

/// Reads the field's record, writes the prop into it and stores it back.
PropFormatter::Result FormatFieldThrough(const Prop& prop, Quarn::LayoutObject& object, AttrsWriter write) {
    auto* field = dynamic_cast<Quarn::FieldLayoutObject*>(&object);
    if (!field) return PropFormatter::Result::NotHandled();
    TLayoutBaseObjectAttrs attrs = FieldFormatRecord(*field);
    if (!write(prop, attrs)) return PropFormatter::Result::NotHandled();
    return StoreIntoField(attrs, *field) ? PropFormatter::Result::Written() : PropFormatter::Result::NotHandled();
}

/// A character that may stand between a date's parts: a visible one, no
/// digit (the parts would run together) and no half of a pair.
bool IsDateSeparator(char16_t unit) {
    if (unit == 0) return true; // the form's own
    if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || (unit >= 0xD800 && unit < 0xE000)) return false;
    return !(unit >= u'0' && unit <= u'9');
}

bool WriteDateFormat(const Prop& prop, TLayoutBaseObjectAttrs& attrs) {
    TLayoutBaseObjectAttrs::DateFormat format = attrs.GetDateFormat();
    if (prop.Key() == PropKeys::DateFormatType) {
        format.formatType = prop.GetUShort() & 0xFF;
    } else if (prop.Key() == PropKeys::DateFormatAsSep) {
        if (!IsDateSeparator(prop.GetUShort())) return false;
        format.options = (format.options & ~0xFFFFu) | prop.GetUShort();
    } else {
        return false;
    }
    if (format == attrs.GetDateFormat()) return false;
    attrs.SetDateFormat(format);
    return true;
}

bool WriteTimeFormat(const Prop& prop, TLayoutBaseObjectAttrs& attrs) {
    const Quarn::unistring& key = prop.Key();
    TLayoutBaseObjectAttrs::TimeFormat format = attrs.GetTimeFormat();
    constexpr uint32_t kTypeBits = 0x060F;
    if (key == PropKeys::TimeFormatType) {
        format.formatType = uint16_t(prop.GetUShort() & kTypeBits);
    } else if (key == PropKeys::TimeUseSep) {
        format.options = WithBits(format.options, 0x0080, prop.GetBool());
    } else if (key == PropKeys::Time24HrNotation) {
        format.options = WithBits(format.options, k24HourBit, prop.GetBool());
    } else if (key == PropKeys::TimeAMString) {
        format.amText = CutToCodePoints(prop.GetUnistring(), kClockTextUnits);
    } else if (key == PropKeys::TimePMString) {
        format.pmText = CutToCodePoints(prop.GetUnistring(), kClockTextUnits);
    } else if (key == PropKeys::Time24HrStringPrefixed) {
        format.options = WithBits(format.options, 0x0020, prop.GetBool());
    } else if (key == PropKeys::Time12HrStringPrefixed) {
        format.options = WithBits(format.options, 0x0040, prop.GetBool());
    } else {
        return false;
    }
    if (format == attrs.GetTimeFormat()) return false;
    attrs.SetTimeFormat(format);
    return true;
}

bool WritePictureFormat(const Prop& prop, uint32_t& word) {
    const Quarn::unistring& key = prop.Key();
    const auto field = [&](uint32_t bits) { word = (word & ~bits) | (prop.GetUShort() & bits); };
    if (key == PropKeys::GraphicSizing) field(kSizingBits);
    else if (key == PropKeys::GraphicProportional) word = WithBits(word, kProportionalBit, prop.GetBool());
    else if (key == PropKeys::GraphicHorizAlignment) field(kHorizontalBits);
    else if (key == PropKeys::GraphicVertAlignment) field(kVerticalBits);
    else if (key == PropKeys::GraphicUseWebViewer) word = WithBits(word, kWebViewerBit, prop.GetBool());
    else if (key == PropKeys::GraphicAutoPlayVideoAudio) word = WithBits(word, kAutoPlayBit, prop.GetBool());
    else if (key == PropKeys::GraphicPreservePDFTransparency)
        word = WithBits(word, kPdfTransparencyBit, prop.GetBool());
    else
        return false;
    return true;
}

} // namespace

TLayoutBaseObjectAttrs FieldFormatRecord(const Quarn::FieldLayoutObject& field) {
    TLayoutBaseObjectAttrs attrs;
    const Quarn::FieldLayoutObject::Format& own = field.GetFormat();
    TLayoutBaseObjectAttrs::NumberFormat number;
    // As entered, or a plain number with a fixed count of decimals.
    const bool asEntered = own.decimals == Quarn::FieldLayoutObject::kDecimalsAsEntered;
    number.formatType = asEntered ? kAsEnteredType : 0;
    number.decimalDigits = int16_t(asEntered ? 2 : own.decimals);
    number.options = (asEntered ? 0 : kFixedDecimalBit) | (own.negativeInColor ? kNegativeColorBit : 0);
    attrs.SetNumberFormat(number);
    attrs.SetDateFormat({uint16_t(own.dateFormat), own.dateSeparator});
    attrs.SetTimeFormat({uint16_t(own.timeFormat), own.twelveHour ? 0 : k24HourBit, own.amText, own.pmText});
    return attrs;
}

Quarn::unistring CutToCodePoints(const Quarn::unistring& text, size_t units) {
    if (text.size() <= units) return text;
    // Half a surrogate pair is no character: the cut falls before the pair.
    size_t end = units;
    if (end > 0 && (text[end - 1] & 0xFC00) == 0xD800) --end;
    return text.substr(0, end);
}

PropFormatter::Result PropNumberFormatter::FormatAttrsWithWindow(const Prop& prop, TLayoutBaseObjectAttrs& attrs,
                                                                Quarn::OVWindowModel*) {
    return WriteNumberFormat(prop, attrs) ? Result::Written() : Result::NotHandled();
}

PropFormatter::Result PropNumberFormatter::FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                                                 Quarn::OVWindowModel*) {
    return FormatFieldThrough(prop, object, WriteNumberFormat);
}

PropFormatter::Result PropDateFormatter::FormatAttrsWithWindow(const Prop& prop, TLayoutBaseObjectAttrs& attrs,
                                                              Quarn::OVWindowModel*) {
    return WriteDateFormat(prop, attrs) ? Result::Written() : Result::NotHandled();
}

PropFormatter::Result PropDateFormatter::FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                                               Quarn::OVWindowModel*) {
    return FormatFieldThrough(prop, object, WriteDateFormat);
}

PropFormatter::Result PropTimeFormatter::FormatAttrs(const Prop& prop, TLayoutBaseObjectAttrs& attrs) {
    return WriteTimeFormat(prop, attrs) ? Result::Written() : Result::NotHandled();
}

PropFormatter::Result PropTimeFormatter::FormatObject(const Prop& prop, Quarn::LayoutObject& object) {
    return FormatFieldThrough(prop, object, WriteTimeFormat);
}

PropFormatter::Result PropGraphicFormatter::FormatAttrs(const Prop& prop, TLayoutBaseObjectAttrs& attrs) {
    uint32_t word = attrs.GetPictureFormat();
    if (!WritePictureFormat(prop, word) || word == attrs.GetPictureFormat()) return Result::NotHandled();
    attrs.SetPictureFormat(word);
    return Result::Written();
}

PropFormatter::Result PropGraphicFormatter::FormatObject(const Prop&, Quarn::LayoutObject&) {
    // No layout object keeps a picture format word of its own.
    return Result::NotHandled();
}
