/*
 * Expands the two key lists of the header into descriptor tables, one heap-allocated
 * PropDescriptor per row, in list order. The first call of a getter builds its table; later calls
 * return the same one, which is never freed. Selection rows also fetch their formatter during that
 * first call.
 */
#include "layoutmode/inspector/PropDescriptors.h"

#include "layoutmode/inspector/PropFormatter.h"

#include <limits>

namespace {

// The header's list uses this name without declaring it, so it must be visible wherever the max
// column is expanded.
constexpr double kLargestFloat = std::numeric_limits<float>::max();

// Gives None rows something to call, since the row macro appends () to whatever the formatter word
// maps to.
PropFormatter* NoFormatter() {
    return nullptr;
}

} // namespace

const PropDescriptorTable& GetDocWindowPropDescriptors() {
    // Built once and kept: every window's group and the proxy group share it.
    static const PropDescriptorTable* table = [] {
        auto* built = new PropDescriptorTable;
#define OV_DOCWINDOW_PROP_ENTRY(key, type, max) \
    built->push_back(new PropDescriptor{type, &PropKeys::key, 0, max, false, 0, nullptr});
        OV_DOCWINDOW_PROPS(OV_DOCWINDOW_PROP_ENTRY)
#undef OV_DOCWINDOW_PROP_ENTRY
        return built;
    }();
    return *table;
}

const PropDescriptorTable& GetSelectionPropDescriptors() {
    static const PropDescriptorTable* table = [] {
        auto* built = new PropDescriptorTable;
// Pasting makes Object into OV_FORMATTER_Object, hence GetPropObjectFormatter().
#define OV_SELECTION_PROP_ENTRY(key, type, formatter, max, neverMixed, defaultValue) \
    built->push_back(new PropDescriptor{type, &PropKeys::key, 0, max, neverMixed, defaultValue, \
                                        OV_FORMATTER_##formatter()});
#define OV_FORMATTER_None NoFormatter
#define OV_FORMATTER_Object GetPropObjectFormatter
#define OV_FORMATTER_Anchor GetPropAnchorFormatter
#define OV_FORMATTER_Sliding GetPropSlidingFormatter
#define OV_FORMATTER_Text GetPropTextFormatter
#define OV_FORMATTER_Paragraph GetPropParagraphFormatter
#define OV_FORMATTER_Field GetPropFieldFormatter
#define OV_FORMATTER_QuickFind GetPropQuickFindFormatter
#define OV_FORMATTER_Number GetPropNumberFormatter
#define OV_FORMATTER_Date GetPropDateFormatter
#define OV_FORMATTER_Time GetPropTimeFormatter
#define OV_FORMATTER_Graphic GetPropGraphicFormatter
        OV_SELECTION_PROPS(OV_SELECTION_PROP_ENTRY)
#undef OV_SELECTION_PROP_ENTRY
        return built;
    }();
    return *table;
}
