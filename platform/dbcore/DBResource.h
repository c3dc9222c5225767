#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <vector>

namespace Quarn {

/// The engine's access to the texts of the current resource module
/// (ResourceModule::GetCurrent). Texts are addressed by group and number: group
/// 129 holds the engine's shared texts, 329 the client's. A text that the module
/// lacks, or any text while no module is loaded, is the empty text.
class DBResource {
public:
    /// The module's file name in each language folder.
    static constexpr const char16_t* kResourceFileName = u"OVRsrc.DLL";

    static unistring GetResourceString(int32_t group, int32_t id);

    /// One row per built-in calculation function (DBCalc.h's table): its
    /// name, prototype, category number as text, and search key (the name and
    /// search words, a vertical line, the description). The flag asks for
    /// functions the engine keeps to itself as well; there are none.
    static std::vector<std::vector<unistring>> GetAllCalcFunctStrings(bool withHidden);
    /// The name of function category index + 1 (group 135): index 3 names
    /// the text functions (category 4), 19 the custom functions (20). The
    /// empty text for another group or index.
    static unistring GetCategoryName(int32_t group, int32_t variant, int32_t index);

    /// Puts parameter texts into a text: the first for ^1, the second for ^2, and
    /// so on up to four. Markers without a text in the list stay as they are, so
    /// they can be filled later.
    static void SetParamText(unistring& text, const std::vector<unistring>& params);
    /// Puts one parameter text into a text, at index 0 to 3 (^1 to ^4); the other
    /// markers stay.
    static void SetParamText(unistring& text, const unistring& param, int index);
};

} // namespace Quarn
