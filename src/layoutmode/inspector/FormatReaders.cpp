/*
 * Fills the Inspector's props from number, date, time and picture format records and from field
 * objects, and decides which format sections are enabled. The readers fetch props by key from the
 * SelectionPropMgr and merge into them, so a prop may already hold another object's value.
 * Separators, symbols and sample texts come from ICU through SamplesOf, which builds them once per
 * locale and keeps them. Order matters for numbers: type, symbol and position are merged first,
 * NormalizeCurrencyFormat may then rewrite the type, and the symbol position samples are built
 * from the result.
 */
#include "layoutmode/inspector/FormatReaders.h"

#include "layoutmode/inspector/FormatRecordBits.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionObjectReader.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldPrivileges.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBValueListCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/ucal.h>

#include <algorithm>
#include <map>
#include <memory>

using Quarn::LayoutObject;

namespace {

Quarn::unistring Text329(int32_t id) {
    return Quarn::DBResource::GetResourceString(329, id);
}

// The length is passed along because ICU's buffer need not end in a zero. The text is copied, so
// the result outlives the ICU string.
Quarn::unistring FromICU(const icu::UnicodeString& text) {
    return Quarn::unistring(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<size_t>(text.length()));
}

using namespace NumberFormatBits;
using namespace PictureFormatBits;

// The day every date sample shows: 5 January 2024, noon.
constexpr UDate kSampleDate = 1704456000000.0;
// Negative, over a thousand and with decimals, so one sample shows the minus sign, the grouping
// and the decimal separator: -1,234.56 in en_US.
constexpr double kSampleNumber = -1234.56;

/// What a locale writes samples with, made once per locale: ICU's formatters
/// are costly to make and every selected field would make its own.
struct LocaleSamples {
    // Either separator is 0 when ICU fails or the locale writes it with more than one UTF-16 unit,
    // as the props hold a single unit.
    uint16_t groupingSeparator{0};
    uint16_t decimalSeparator{0};
    Quarn::unistring currencySymbol;
    // Empty when ICU cannot make the number format; the symbol position list then has one entry.
    std::vector<Quarn::unistring> negatives;
    std::vector<std::pair<int32_t, Quarn::unistring>> dateTypes;
};

// The returned reference stays valid, because a std::map does not move its entries when others are
// added. The map is filled without a lock, so calls must come from one thread.
const LocaleSamples& SamplesOf(const std::string& locale) {
    static std::map<std::string, LocaleSamples> made;
    const auto found = made.find(locale);
    if (found != made.end()) return found->second;
    LocaleSamples samples;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale(locale.c_str()), status);
    // The status of the constructor above is tested here at each use, so a failed locale gives 0
    // for both separators instead of ending the build.
    const auto symbol = [&](icu::DecimalFormatSymbols::ENumberFormatSymbol which) -> uint16_t {
        const icu::UnicodeString text = symbols.getSymbol(which);
        return U_FAILURE(status) || text.length() != 1 ? 0 : static_cast<uint16_t>(text.charAt(0));
    };
    samples.groupingSeparator = symbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
    samples.decimalSeparator = symbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    samples.currencySymbol = LocaleCurrencySymbol(locale);
    samples.negatives = BuildNegativeNumberList(locale);
    samples.dateTypes = BuildDateFormatTypeList(locale, EngineDateSampleForms());
    return made.emplace(locale, std::move(samples)).first->second;
}

} // namespace

// The manager is not consulted: the result is the same at each call, and SamplesOf needs just one
// entry for callers that go through here.
std::string SampleLocaleOf(SelectionPropMgr&) {
    // The file's samples follow the locale its texts are indexed and sorted in.
    return std::string(Quarn::DBField::kDefaultIndexLanguage) + "_US";
}

// The number in a form is the date type its sample is listed under. 0 is not used here, since
// BuildDateFormatTypeList gives it to its own first entry.
const std::vector<DateSampleForm>& EngineDateSampleForms() {
    // The engine writes dates numerically (1/5/2024) and long (January 5, 2024).
    static const std::vector<DateSampleForm> forms = {{1, u"yMd"}, {2, u"yMMMMd"}};
    return forms;
}

// Type 0 with its resource text is the first entry in any case, so the list is not empty even when
// ICU fails.
std::vector<std::pair<int32_t, Quarn::unistring>> BuildDateFormatTypeList(const std::string& locale,
                                                                          const std::vector<DateSampleForm>& forms) {
    std::vector<std::pair<int32_t, Quarn::unistring>> list{{0, Text329(166)}};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.c_str());
    std::unique_ptr<icu::DateTimePatternGenerator> patterns(icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status)) return list;
    for (const auto& [type, skeleton] : forms) {
        // Each form has a status of its own, because ICU calls do nothing once a status holds an
        // error. A form that fails is left out and the next one is still tried.
        UErrorCode each = U_ZERO_ERROR;
        // A skeleton names the wanted parts without their order; the generator arranges them for
        // the locale. For en_US, yMd gives 1/5/2024 and yMMMMd gives January 5, 2024.
        const icu::UnicodeString pattern = patterns->getBestPattern(icu::UnicodeString(skeleton.data(), int32_t(skeleton.size())), each);
        icu::SimpleDateFormat format(pattern, where, each);
        if (U_FAILURE(each)) continue;
        // The sample moment is noon in UTC. In the machine's own zone it could fall on another
        // day: at UTC+13 it is already 6 January. The format takes ownership of the zone.
        format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
        icu::UnicodeString text;
        format.format(kSampleDate, text);
        Quarn::unistring sample = FromICU(text);
        // Forms that print alike are offered once.
        const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.second == sample; });
        if (!listed) list.emplace_back(type, std::move(sample));
    }
    return list;
}

// Gives one sample, or an empty list when ICU fails; callers must test for empty before taking the
// first entry.
std::vector<Quarn::unistring> BuildNegativeNumberList(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icu::Locale(locale.c_str()), status));
    if (U_FAILURE(status)) return {};
    format->setMinimumFractionDigits(2);
    format->setMaximumFractionDigits(2);
    icu::UnicodeString text;
    format->format(kSampleNumber, text);
    // The engine writes a negative number with its minus sign only.
    return {FromICU(text)};
}

Quarn::unistring LocaleCurrencySymbol(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status)) return {};
    return FromICU(symbols.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));
}

// Lists the samples for the places a currency symbol can take, starting with the entry for no
// symbol. With "$", "-1,234.56" and style 0 the rest are "$-1,234.56", "-$1,234.56" and
// "-1,234.56$". The order of the entries is the order of the positions, from before the number to
// after it.
std::vector<Quarn::unistring> BuildSymbolPositionList(const Quarn::unistring& symbol, const Quarn::unistring& sample,
                                                      int32_t style, bool showNone) {
    std::vector<Quarn::unistring> list{showNone ? Text329(391) : sample};
    // An empty sample must leave here: its size less 1 would wrap round and substr would throw.
    // Styles from 6 on offer the first entry alone.
    if (sample.empty() || style >= 6) return list;
    const Quarn::unistring beforeLast = sample.substr(0, sample.size() - 1) + symbol + sample.substr(sample.size() - 1);
    const Quarn::unistring afterFirst = sample.substr(0, 1) + symbol + sample.substr(1);
    list.push_back(symbol + sample);
    // The style tells at which end the sample has a sign to step inside of. A mark at the end, as
    // in "1,234.56-", gives "1,234.56$-"; marks at both ends, as in "(1,234.56)", give
    // "($1,234.56)" and "(1,234.56$)"; any other style steps behind the first character only.
    if (style == 1 || style == 4) {
        list.push_back(beforeLast);
    } else if (style == 2 || style == 3) {
        list.push_back(afterFirst);
        list.push_back(beforeLast);
    } else {
        list.push_back(afterFirst);
    }
    list.push_back(sample + symbol);
    return list;
}

// Merges one number format record into the props. With timeLike set, the type is fixed at 0 and
// disabled, and beyond it only the decimal props at the end are filled.
void ReadNumberFormatProps(SelectionPropMgr& manager, const Quarn::TLayoutBaseObjectAttrs::NumberFormat& format,
                           bool timeLike) {
    const auto prop = [&manager](const Quarn::unistring& key) { return manager.GetProp(key); };
    const uint32_t flags = format.options;
    const LocaleSamples& samples = SamplesOf(SampleLocaleOf(manager));
    const bool system = (flags & kSystemSettingsBit) != 0;
    if (timeLike) {
        // A time shows only its decimals.
        prop(PropKeys::NumFormatTypeCombined)->Merge<PropKind::kUShort>(0);
        prop(PropKeys::NumFormatTypeCombined)->SetEnabled(false);
    } else {
        prop(PropKeys::NumFormatTypeCombined)->Merge<PropKind::kUShort>(format.formatType & kTypeBits);
        prop(PropKeys::NumBoolTrueString)->MergeUnistring(format.trueString);
        prop(PropKeys::NumBoolFalseString)->MergeUnistring(format.falseString);
        prop(PropKeys::NumPercent)->MergeBool((format.formatType & kPercentType) != 0);
        // The position stays in its own bits of the flags word, unshifted, which is how
        // WriteNumberFormat takes it back.
        prop(PropKeys::NumSymbolPosition)->Merge<PropKind::kUShort>(static_cast<uint16_t>(flags & kSymbolPositionBits));
        prop(PropKeys::NumCurrencySymbol)->MergeUnistring(format.currencySymbol);
        prop(PropKeys::NumBlankIfZero)->MergeBool((flags & kBlankIfZeroBit) != 0);
        prop(PropKeys::NumCharStyle)->Merge<PropKind::kUChar>(0);
        prop(PropKeys::NumUseSysSettings)->MergeBool(system);
        // The plain and the kanji separator exclude each other on show: with both bits set, this
        // one reads false and the kanji one true.
        prop(PropKeys::NumThousandsSep)->MergeBool((flags & kThousandsSepBit) != 0 && (flags & kKanjiBits) == 0);
        // With the system settings in use the separators are not the format's to choose, so this
        // and the decimal character below are disabled.
        prop(PropKeys::NumThousandsSep)->SetEnabled(!system);
        prop(PropKeys::NumThousandsSepChar)->Merge<PropKind::kUShort>(samples.groupingSeparator);
        prop(PropKeys::NumUseThousandsSepKanji)->MergeBool((flags & kKanjiBits) != 0);
        uint16_t kanji = static_cast<uint16_t>(flags & (kKanjiBits | kThousandsSepBit));
        // With no kanji separator on, the choice shows the pair of bits that WriteNumberFormat
        // sets when NumUseThousandsSepKanji is turned on, so the prop already holds what switching
        // it on would give.
        if (kanji == 0 || kanji == kThousandsSepBit) kanji = kKanjiSepBit | kThousandsSepBit;
        prop(PropKeys::NumThousandsSepKanji)->Merge<PropKind::kUShort>(kanji);
        prop(PropKeys::NumNegativeStyle)->Merge<PropKind::kUChar>(0);
        const bool negativeColor = (flags & kNegativeColorBit) != 0;
        prop(PropKeys::NumUseNegativeColor)->MergeBool(negativeColor);
        // The engine draws negative numbers red.
        const Quarn::OVStyle::Color red{1, 0, 0, 1};
        // The record has a bit for the negative colour, and the shown colour follows from it: red
        // when it is set, black when it is not.
        prop(PropKeys::NumNegativeColor)->Merge<PropKind::kColor>(negativeColor ? red : Quarn::OVStyle::Color{0, 0, 0, 1});

        const std::vector<Quarn::unistring>& negatives = samples.negatives;
        prop(PropKeys::NumNegativeStrings)->Merge<PropKind::kUnistringVector>(negatives);
        // Must stand after the type, symbol and position are merged, because it reads those props,
        // and before the position list is built, because it may change the type.
        manager.NormalizeCurrencyFormat();
        // Taken from the prop and not from the record, so a type just rewritten counts: type 0
        // makes the first position entry the text for no symbol.
        const Prop& type = *prop(PropKeys::NumFormatTypeCombined);
        prop(PropKeys::NumSymbolPositionStrings)
            ->Merge<PropKind::kUnistringVector>(BuildSymbolPositionList(
                format.currencySymbol, negatives.empty() ? Quarn::unistring() : negatives.front(), 0,
                type.GetUShort() == 0));
    }
    // From here on the props are filled for times as well.
    prop(PropKeys::NumFixedDecimalPt)->MergeBool((flags & kFixedDecimalBit) != 0);
    prop(PropKeys::NumDecimalDigits)->MergeShort(format.decimalDigits);
    prop(PropKeys::NumDecimalPtChar)->Merge<PropKind::kUShort>(samples.decimalSeparator);
    prop(PropKeys::NumDecimalPtChar)->SetEnabled(!system);
}

// Brings the type prop into line with the currency symbol. It changes only the prop, not the
// format record, and does nothing unless the layout is open for modifying.
void SelectionPropMgr::NormalizeCurrencyFormat() {
    // The fix-up stores into the props it reads: it must not run inside itself.
    if (mFormatFixupDepth != 0 || mWindow.GetLayoutAccess() != Quarn::kModifyAccess) return;
    // Any way out from here on must pass the decrement at the end; otherwise the depth stays above
    // 0 and later calls return at once.
    ++mFormatFixupDepth;
    Prop& type = *GetProp(PropKeys::NumFormatTypeCombined);
    const Prop& symbol = *GetProp(PropKeys::NumCurrencySymbol);
    const Prop& position = *GetProp(PropKeys::NumSymbolPosition);
    // A mixed type or symbol stands for no single value, so there is nothing to compare and the
    // prop stays mixed.
    if (!type.IsMixed() && !symbol.IsMixed()) {
        // Type and position share one word, so the store below can set both. With "$" as the
        // locale's symbol, a type of 0 and the symbol before the number, the type becomes
        // kLocaleCurrencyType with kSymbolBeforeBit. WriteNumberFormat splits such a word again.
        const uint16_t value = type.GetUShort();
        if ((value & kLocaleCurrencyType) != 0 && symbol.GetUnistring() == u"#") {
            // "#" stands for the locale's own symbol: the format is a plain number.
            type.Store<PropKind::kUShort>(0, true);
        } else if ((value & kNotCurrencyTypes) == 0 &&
                   symbol.GetUnistring() == SamplesOf(SampleLocaleOf(*this)).currencySymbol &&
                   (position.GetUShort() & kSymbolBeforeBit) != 0) {
            // The locale writes its symbol before the number.
            type.Store<PropKind::kUShort>(uint16_t(kLocaleCurrencyType | kSymbolBeforeBit), true);
        }
    }
    --mFormatFixupDepth;
}

void ReadDateFormatProps(SelectionPropMgr& manager, const Quarn::TLayoutBaseObjectAttrs::DateFormat& format) {
    const auto prop = [&manager](const Quarn::unistring& key) { return manager.GetProp(key); };
    prop(PropKeys::DateFormatType)->Merge<PropKind::kUShort>(format.formatType);
    // Read back from the prop, so that the separator is enabled by the merged type and not by this
    // record alone.
    const uint16_t type = prop(PropKeys::DateFormatType)->GetUShort();
    // The low 16 bits are the separator as one UTF-16 unit: 0x2D is a hyphen, and 0 leaves the
    // form its own.
    prop(PropKeys::DateFormatAsSep)->Merge<PropKind::kUShort>(static_cast<uint16_t>(format.options & 0xFFFF));
    // Only the numeric form writes a separator between its parts.
    prop(PropKeys::DateFormatAsSep)->SetEnabled(type == Quarn::FieldLayoutObject::kDateNumeric);
    // The list is the same for each object and has at least one entry, so it is merged for the
    // first and skipped for the rest.
    if (prop(PropKeys::DateFormatTypeStrings)->GetUnistringKeyVector().empty())
        prop(PropKeys::DateFormatTypeStrings)
            ->Merge<PropKind::kUnistringKeyVector>(SamplesOf(SampleLocaleOf(manager)).dateTypes);
}

// The masks here are the ones WriteTimeFormat uses and must change together with them.
void ReadTimeFormatProps(SelectionPropMgr& manager, const Quarn::TLayoutBaseObjectAttrs::TimeFormat& format) {
    const auto prop = [&manager](const Quarn::unistring& key) { return manager.GetProp(key); };
    const uint32_t flags = format.options;
    // Bits outside the type are dropped: 0x612 reads as 0x602.
    prop(PropKeys::TimeFormatType)->Merge<PropKind::kUShort>(static_cast<uint16_t>(format.formatType & 0x60F));
    prop(PropKeys::TimeUseSep)->MergeBool((flags & 0x80) != 0);
    // A set bit means a 24-hour clock; FieldFormatRecord sets it when the field's twelveHour is
    // false.
    prop(PropKeys::Time24HrNotation)->MergeBool((flags & 0x10) != 0);
    prop(PropKeys::Time24HrStringPrefixed)->MergeBool((flags & 0x20) != 0);
    prop(PropKeys::Time12HrStringPrefixed)->MergeBool((flags & 0x40) != 0);
    prop(PropKeys::TimeAMString)->MergeUnistring(format.amText);
    prop(PropKeys::TimePMString)->MergeUnistring(format.pmText);
}

void ReadGraphicFormatProps(SelectionPropMgr& manager, const LayoutObject& object, uint32_t word) {
    const auto prop = [&manager](const Quarn::unistring& key) { return manager.GetProp(key); };
    const uint16_t sizing = static_cast<uint16_t>(word & kSizingBits);
    prop(PropKeys::GraphicSizing)->Merge<PropKind::kUShort>(sizing);
    prop(PropKeys::GraphicProportional)->MergeBool((word & kProportionalBit) != 0);
    // The prop is only switched off here and not on again, so one object with sizing 0 disables it
    // whatever the next ones hold.
    if (sizing == 0) prop(PropKeys::GraphicProportional)->SetEnabled(false);
    prop(PropKeys::GraphicHorizAlignment)->Merge<PropKind::kUShort>(static_cast<uint16_t>(word & kHorizontalBits));
    prop(PropKeys::GraphicVertAlignment)->Merge<PropKind::kUShort>(static_cast<uint16_t>(word & kVerticalBits));
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(&object);
    Prop& web = *prop(PropKeys::GraphicUseWebViewer);
    Prop& play = *prop(PropKeys::GraphicAutoPlayVideoAudio);
    Prop& pdf = *prop(PropKeys::GraphicPreservePDFTransparency);
    // Other objects have no interactive content: the three props are merged as false and disabled.
    if (!field) {
        for (Prop* each : {&web, &play, &pdf}) each->MergeBool(false), each->SetEnabled(false);
        return;
    }
    // Interactive content is shown in one repetition only.
    const bool one = std::abs(field->GetRepetitionsShown()) <= 1;
    // Either source is enough: the field's own flag or the bit in the picture word.
    const bool interactive = field->HasFieldFlag(Quarn::FieldLayoutObject::kInteractiveContainerFlag) ||
                             (word & kWebViewerBit) != 0;
    web.MergeBool(one && interactive);
    // The web viewer can be chosen while it is still off, so it needs just the single repetition.
    // Auto-play below also needs the content to be interactive. With 2 repetitions, down or
    // across, both read false and are disabled.
    web.SetEnabled(one);
    play.MergeBool(one && (word & kAutoPlayBit) != 0);
    play.SetEnabled(one && interactive);
    pdf.MergeBool((word & kPdfTransparencyBit) != 0);
}

// With a selection only true is merged, so a section that passes none of the tests keeps the state
// it had before the call.
void UpdateFormatEnabledProps(SelectionPropMgr& manager, bool hasSelection) {
    const auto prop = [&manager](const Quarn::unistring& key) { return manager.GetProp(key); };
    const SelectionSummary& summary = manager.GetSummary();
    if (!hasSelection) {
        // Without a selection the menus set the defaults of new objects.
        const bool free = !manager.IsEditingLayoutText();
        for (const Quarn::unistring* key : {&PropKeys::FormatNumberEnabled, &PropKeys::FormatDateEnabled,
                                            &PropKeys::FormatTimeEnabled, &PropKeys::FormatGraphicEnabled})
            prop(*key)->MergeBool(free);
        return;
    }
    const uint32_t types = summary.fieldDataTypeMask;
    const bool textData = (summary.textAttributeFlags & 0x8) != 0;
    // The masks overlap, so one type can open several sections: 0x20 enables number, date and
    // time, 0x10 number and time, and 0x4 number alone. Text data opens the same three, but not
    // the picture section.
    if ((types & 0x34) != 0 || textData) prop(PropKeys::FormatNumberEnabled)->MergeBool(true);
    if ((types & 0x28) != 0 || textData) prop(PropKeys::FormatDateEnabled)->MergeBool(true);
    if ((types & 0x30) != 0 || textData) prop(PropKeys::FormatTimeEnabled)->MergeBool(true);
    if ((types & 0x40) != 0 || (summary.objectKindMask & 0x8) != 0) prop(PropKeys::FormatGraphicEnabled)->MergeBool(true);
}

// Merges one field object into the props. With asDefault the object stands for the settings of new
// objects, so what belongs to a placed field is left out: its name, input method, placeholder,
// control style, auto-complete and repetitions.
void ReadFieldProps(SelectionPropMgr& manager, const LayoutObject& object, bool asDefault) {
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(&object);
    if (!field) return;
    using Field = Quarn::FieldLayoutObject;
    const auto prop = [&manager](const Quarn::unistring& key) { return manager.GetProp(key); };
    const auto flag = [field](uint32_t bit) { return field->HasFieldFlag(bit); };
    prop(PropKeys::FieldBrowseModeEntry)->MergeBool(field->IsBrowseEntryAllowed());
    prop(PropKeys::FieldFindModeEntry)->MergeBool(field->IsFindEntryAllowed());
    // The bare bits 0x2, 0x40 and 0x2000 are the ones PropFieldFormatter::FormatObject sets, the
    // last with its meaning turned round.
    prop(PropKeys::FieldSelectAllOnEntry)->MergeBool(flag(0x2));
    prop(PropKeys::FieldVisualSpellCheck)->MergeBool(!flag(0x2000));
    prop(PropKeys::FieldExitOnTab)->MergeBool(flag(Field::kTabMovesFlag));
    prop(PropKeys::FieldExitOnReturn)->MergeBool(flag(0x40));
    prop(PropKeys::FieldExitOnEnter)->MergeBool(flag(Field::kEnterMovesFlag));
    const int32_t display = field->GetDisplayType();
    if (!asDefault) prop(PropKeys::FieldInputMethodMode)->MergeInt(field->GetInputMethodMode());

    Quarn::OVFileUser& file = manager.GetWindow().GetFileUser();
    const Quarn::DBFieldSpec& spec = field->GetFieldSpec();
    Quarn::DBFieldCatalog* fields = spec.GetFieldCatalog(file);
    const bool exists = fields && fields->MemberExists(spec.GetFieldKey());
    // A field that cannot be found gets 0 for both types and so does not count as a container.
    const int32_t dataType = exists ? Quarn::DBField(*fields, spec.GetFieldKey()).GetDataType() : 0;
    const int32_t fieldType = exists ? Quarn::DBField(*fields, spec.GetFieldKey()).GetFieldType() : 0;
    const bool container = dataType == Quarn::DBField::kDataContainer;

    Prop& name = *prop(PropKeys::FieldName);
    // Once the names differ, no further object can settle them, so the name and access lookups are
    // skipped.
    if (!name.IsMixed()) {
        Quarn::unistring shown = asDefault ? Quarn::unistring() : spec.GetName(file);
        if (!asDefault && exists) {
            const Quarn::DBAccessLevel access = Quarn::GetFieldAccess(file, fields->GetBaseTableKey(), spec.GetFieldKey());
            // A field the account may not see is not named.
            if (access != Quarn::kViewOnlyAccess && access != Quarn::kModifyAccess)
                shown = Quarn::DBResource::GetResourceString(129, 55);
        }
        name.MergeUnistring(shown);
    }
    prop(PropKeys::FieldDataSource)->Merge<PropKind::kFieldSpec>(spec);
    if (!asDefault) {
        prop(PropKeys::PlaceholderCalc)->MergeUnistring(field->GetPlaceholder());
        prop(PropKeys::ShowPlaceholderInFindMode)->MergeBool(false);
        prop(PropKeys::ShowPlaceholderInFindMode)->SetEnabled(true);
    }
    // A container leaves these props untouched instead of merging false, so it does not disturb
    // the values of other fields. FormatObjectWithWindow ignores the same keys for containers.
    if (!container) {
        prop(PropKeys::FieldVScrollBar)->MergeBool(flag(0x100));
        prop(PropKeys::FieldInlineScrollBar)->MergeBool(flag(0x40000));
    }
    Prop& control = *prop(PropKeys::FieldControlStyle);
    const bool enabledBefore = control.IsEnabled();
    if (!asDefault) control.MergeInt(display);
    // One field that is no container is enough to enable the control, and a container read later
    // leaves it enabled: true or false gives true.
    control.SetEnabled(enabledBefore || (!asDefault && !container));

    if (!asDefault) {
        // The conditions for auto-complete are gathered step by step, and the flag is merged only
        // if all hold. A field that cannot complete leaves the prop alone.
        bool autoComplete = fieldType == Quarn::DBField::kFieldTypeData && !container;
        // Typed dates, times and numbers complete only from a list.
        if (dataType >= Quarn::DBField::kDataNumber && dataType <= Quarn::DBField::kDataTimestamp)
            autoComplete = autoComplete && display == Field::kDropDownList;
        bool editItem = false;
        if (display == Field::kDropDownList || display == Field::kPopUpMenu) {
            const Quarn::KTKey<5>& listKey = field->GetValueListKey();
            Quarn::DBValueListCatalog& lists = file.GetValueListCatalog();
            // The special keys are ruled out before the catalog is asked, and a key whose list is
            // gone counts as no list.
            const bool hasList = !listKey.IsEmpty() && !(listKey == Quarn::KUnknown) &&
                                 !(listKey == Quarn::KNull) && lists.MemberExists(listKey);
            const auto type = hasList ? Quarn::DBValueList(lists, listKey).GetValueListType()
                                      : Quarn::DBValueList::kCustomValues;
            // A field without a list is treated as having custom values, so the edit item is
            // offered. A list from another file loses both the edit item and auto-complete.
            editItem = !hasList || type == Quarn::DBValueList::kCustomValues;
            // Another file's values are not reached from here: no completion from them.
            autoComplete = autoComplete && type != Quarn::DBValueList::kExternal;
        }
        if (autoComplete) prop(PropKeys::FieldAutoComplete)->MergeBool(flag(Field::kAutoCompleteFlag));
        if (editItem) prop(PropKeys::FieldIncludeEditItem)->MergeBool(flag(Field::kEditValuesFlag));
    }
    if (!container) {
        prop(PropKeys::FieldIncludeShowHide)->MergeBool(flag(Field::kIconFlag));
        prop(PropKeys::FieldIncludeOtherItem)->MergeBool(flag(Field::kOtherValueFlag));
    }
    prop(PropKeys::FieldValueListKey)->Merge<PropKind::kValueListKey>(field->GetValueListKey());
    // Choosing a list needs a file that can be written and at least one list in it.
    prop(PropKeys::FieldValueListEnabled)
        ->MergeBool(!file.IsReadOnly() && file.GetValueListCatalog().GetMemberCount() > 0);
    if (!asDefault) {
        // The limit must fit a 16-bit prop: 40000 repetitions are shown as 32000, and a field that
        // cannot be found has 1.
        const int16_t most = exists ? static_cast<int16_t>(std::min(Quarn::DBField(*fields, spec.GetFieldKey()).GetMaxRepetitions(), 32000)) : 1;
        prop(PropKeys::FieldRepetitionsMax)->MergeShort(most);
        // A spec without a repetition counts as the first, so 0 becomes 1.
        const int16_t from = static_cast<int16_t>(std::max<int32_t>(spec.GetRepetition(), 1));
        const int16_t shown = static_cast<int16_t>(std::abs(field->GetRepetitionsShown()));
        // Read back after the merge, so the range is held to the merged limit. From 2 with 3 shown
        // ends at 2 + 3 - 1 = 4; with a limit of 3, To becomes 3.
        const int16_t cap = prop(PropKeys::FieldRepetitionsMax)->GetShort();
        prop(PropKeys::FieldRepetitionsFrom)->MergeShort(std::min(from, cap));
        prop(PropKeys::FieldRepetitionsTo)->MergeShort(std::min<int16_t>(static_cast<int16_t>(from + shown - 1), cap));
        prop(PropKeys::FieldRepsAreVertical)->MergeBool(field->GetRepetitionsShown() >= 0);
    }
    PropKeyedStringList keyboards;
    // The nine keyboard names stand in a row in the resource: keyboard 0 is string 275 and
    // keyboard 8 is string 283.
    for (int32_t i = 0; i <= 8; ++i) keyboards.emplace_back(i, Text329(275 + i));
    prop(PropKeys::FieldKeyboardTypeStrings)->Merge<PropKind::kUnistringKeyVector>(keyboards);
    const int32_t keyboard = field->GetKeyboardType();
    // A number without a name in the list above, such as 12, is shown as keyboard 0; the field
    // itself is not changed.
    prop(PropKeys::FieldKeyboardType)->MergeInt(keyboard >= 0 && keyboard <= 8 ? keyboard : 0);
    prop(PropKeys::FieldKeyboardType)->SetEnabled(true);
}
