#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <vector>

namespace Quarn {
class DBFileUser;
class DBFunctionCatalog;
} // namespace Quarn

/// One row of the calculation editor's function list: name (a header row:
/// its title), prototype, category number as text, search key (search words,
/// a vertical line, the description). A header row has "--" in columns 1-3.
using CalcFunctionRow = std::vector<Quarn::unistring>;

/// The text of columns 1 to 3 of a header row.
extern const Quarn::unistring kFunctionListFiller;

/// The four function-row lists every calculation model shares.
extern std::vector<CalcFunctionRow> sBuiltInFunctionRows;
extern std::vector<CalcFunctionRow> sCustomFunctionRows;
extern std::vector<CalcFunctionRow> sPlugInFunctionRows;
extern std::vector<CalcFunctionRow> sPlugInGroupedFunctionRows;

/// Categories: 4 to 19 built in (17 the parameter function), 20 custom, 21 plug-in.
constexpr int32_t kParameterCategory = 17;
constexpr int32_t kCustomCategory = 20;
constexpr int32_t kPlugInCategory = 21;

enum CalcItemKind : int32_t {
    kContextField = 0,
    kTableField = 1,
    kTableOccurrence = 2,
    kFunction = 3,
    kParameterWord = 4,
    kHeader = 5,
};

/// One candidate of completion or of the function list.
struct CalcListItem {
    Quarn::unistring name;
    Quarn::unistring prototype;
    Quarn::unistring category;
    int32_t kind{kFunction};
    int32_t fieldType{0};
    int32_t dataType{0};
    Quarn::unistring description;
    Quarn::unistring searchWords;
};

/// Fills sBuiltInFunctionRows from the engine on first use, sorted by name;
/// the row count.
size_t LoadBuiltInFunctionRows();
/// The file's custom functions in name order; one hidden from the user is
/// listed only with global access.
void BuildCustomFunctionRows(Quarn::DBFileUser& fileUser, std::vector<CalcFunctionRow>& rows);
void BuildCustomFunctionRows(Quarn::DBFunctionCatalog& catalog, bool globalAccess,
                             std::vector<CalcFunctionRow>& rows);
/// The functions of the enabled calculation plug-ins, each plug-in's in name
/// order; with headers, each plug-in's under a header row of its name.
void BuildPlugInFunctionRows(std::vector<CalcFunctionRow>& rows, bool withHeaders);
/// Empties and refills the three lists that follow a file: custom functions
/// from the file, the two plug-in lists.
void RebuildSharedFunctionRows(Quarn::DBFileUser& fileUser);
void RebuildSharedFunctionRows(Quarn::DBFunctionCatalog& catalog, bool globalAccess);
/// The rows of one function-list view, 0 to 19.
void BuildFunctionViewRows(std::vector<CalcFunctionRow>& rows, int32_t view);
/// The rows of the view that the filter keeps: every filter word begins a
/// word of the row's key, in the filter's order, or the row's prototype (its
/// name for a parameter word) begins with the whole filter. An empty filter
/// keeps every row. In view 1 each category's retained rows get their header.
std::vector<CalcFunctionRow> GetFunctionRows(const Quarn::unistring& filter, int32_t view);
/// Search words and description from a search key; a prefix text goes
/// above the description, a blank line between them.
void SplitSearchKey(CalcListItem& item, const Quarn::unistring& key, const Quarn::unistring& prefix);
void AppendRowsAsItems(const std::vector<CalcFunctionRow>& rows, std::vector<CalcListItem>& items);
