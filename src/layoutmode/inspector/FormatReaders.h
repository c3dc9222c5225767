#pragma once

#include "basekit/unistring.h"
#include "ovengine/LayoutObjectAttrs.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quarn {
class FieldLayoutObject;
class LayoutObject;
} // namespace Quarn

class PropGroup;
class SelectionPropMgr;

/// Reading the data formats and the field options of the selection into the
/// inspector's props, with the pick lists those props offer: sample texts
/// formatted as the file's locale writes them.

/// The formats a field object keeps of its own, as the format record the
/// readers read and the formatters write.
Quarn::TLayoutBaseObjectAttrs FieldFormatRecord(const Quarn::FieldLayoutObject& field);

/// Merges a number format. `timeLike`: a time or timestamp field, which shows
/// only its decimals.
void ReadNumberFormatProps(SelectionPropMgr& manager, const Quarn::TLayoutBaseObjectAttrs::NumberFormat& format,
                           bool timeLike);
void ReadDateFormatProps(SelectionPropMgr& manager, const Quarn::TLayoutBaseObjectAttrs::DateFormat& format);
void ReadTimeFormatProps(SelectionPropMgr& manager, const Quarn::TLayoutBaseObjectAttrs::TimeFormat& format);
/// The picture word of a field or graphic; a field's interactive content
/// is offered only when it shows one repetition.
void ReadGraphicFormatProps(SelectionPropMgr& manager, const Quarn::LayoutObject& object, uint32_t word);
/// Which of the Format menus' data formats the selection takes.
void UpdateFormatEnabledProps(SelectionPropMgr& manager, bool hasSelection);
/// The data-entry options of one field object; `asDefault` for the window's
/// default field, which leaves out what belongs to one concrete field.
void ReadFieldProps(SelectionPropMgr& manager, const Quarn::LayoutObject& object, bool asDefault);

/// The locale the file formats its samples in (an ICU locale name).
std::string SampleLocaleOf(SelectionPropMgr& manager);

/// One sample form of the date-format list: the format type it stands for
/// and the ICU pattern skeleton that writes it.
using DateSampleForm = std::pair<int32_t, std::u16string>;
/// The forms the engine draws dates in, past "as entered".
const std::vector<DateSampleForm>& EngineDateSampleForms();
/// (type, sample text): "as entered" first, then the sample date written in
/// each form; a form that writes the same text as an earlier one is left out.
std::vector<std::pair<int32_t, Quarn::unistring>> BuildDateFormatTypeList(const std::string& locale,
                                                                          const std::vector<DateSampleForm>& forms);
/// The sample negative number as the locale writes it.
std::vector<Quarn::unistring> BuildNegativeNumberList(const std::string& locale);
/// The places a currency symbol can take around the sample, by negative style.
std::vector<Quarn::unistring> BuildSymbolPositionList(const Quarn::unistring& symbol, const Quarn::unistring& sample,
                                                      int32_t negativeStyle, bool showNone);
/// The locale's currency symbol.
Quarn::unistring LocaleCurrencySymbol(const std::string& locale);
