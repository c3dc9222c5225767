#pragma once

#include "basekit/unistring.h"
#include "ovengine/LayoutObject.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

/// The sentence that describes one condition of an object's conditional
/// formats in its badge's tooltip: the operator's sentence with the values
/// written the way a calculation writes them (numbers as typed, dates, times
/// and timestamps as their functions, texts in double quotes).

/// The resource group of the operator sentences, numbered 875 + operator.
inline constexpr int32_t kConditionSentenceGroup = 331;
inline constexpr int32_t kConditionSentenceBase = 875;

/// Condition `index` of the list; empty for an index outside it.
Quarn::unistring DescribeCFCondition(const std::vector<Quarn::CFCondition>& conditions, size_t index);
/// One value for a sentence; `asText` quotes it whatever it looks like.
Quarn::unistring FormatConditionValue(const Quarn::unistring& value, bool asText);
/// Two values written as the same kind: both numbers, dates, times or
/// timestamps when both read as that kind, else both texts.
std::pair<Quarn::unistring, Quarn::unistring> FormatConditionRange(const Quarn::unistring& first,
                                                                   const Quarn::unistring& second);
/// Days from day 1 (1 January of year 1), seconds from midnight, and seconds
/// from the start of day 1.
Quarn::unistring FormatDateForCondition(int32_t days);
Quarn::unistring FormatTimeForCondition(int64_t seconds);
Quarn::unistring FormatTimestampForCondition(int64_t seconds);

/// Fills ^1 to ^4 of a resource text in one pass over the text alone, so that
/// a parameter that itself holds "^2" (a value or a name from the file) is
/// shown as it is and never filled in turn.
Quarn::unistring FillResourceParams(const Quarn::unistring& text, std::initializer_list<Quarn::unistring> params);
