/*
 * Builds the function lists of the calculation editor as rows of four cells: name, prototype,
 * category number, and search words with a description after a bar. Built-in rows load on first
 * use, while custom and plug-in rows are shared lists that RebuildSharedFunctionRows has to fill
 * before a view can show them. BuildFunctionViewRows assembles a view from these lists,
 * GetFunctionRows narrows it by a typed filter, and AppendRowsAsItems turns the resulting rows
 * into list items.
 */
#include "definitions/CalcFunctionCatalog.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBPlugIn.h"
#include "dbcore/DBResource.h"

#include <algorithm>

using Quarn::unistring;

// Fills the last three cells of a header row. IsHeader recognizes a header by finding it in the
// category cell, where function rows carry a number.
const unistring kFunctionListFiller = u"--";

std::vector<CalcFunctionRow> sBuiltInFunctionRows;
std::vector<CalcFunctionRow> sCustomFunctionRows;
std::vector<CalcFunctionRow> sPlugInFunctionRows;
// The same functions as in sPlugInFunctionRows, but with a header row before those of each
// plug-in.
std::vector<CalcFunctionRow> sPlugInGroupedFunctionRows;

namespace {

constexpr int32_t kCategoryNameGroup = 135;

bool ByName(const CalcFunctionRow& a, const CalcFunctionRow& b) {
    return Quarn::CompareCalcNames(a[0], b[0]) < 0;
}

CalcFunctionRow HeaderRow(const unistring& title) {
    return {title, kFunctionListFiller, kFunctionListFiller, kFunctionListFiller};
}

/// Category c is titled by category name number c - 1.
CalcFunctionRow CategoryHeader(int32_t category) {
    return HeaderRow(Quarn::DBResource::GetCategoryName(kCategoryNameGroup, 1, category - 1));
}

bool IsHeader(const CalcFunctionRow& row) {
    return row.size() > 2 && row[2] == kFunctionListFiller;
}

// Gives 0 for a header, a short row or a cell with anything but digits, so callers can compare the
// result without checking the row first. The cell "12" is read as 1, then 1 * 10 + 2.
int32_t CategoryOf(const CalcFunctionRow& row) {
    if (row.size() < 3 || IsHeader(row)) return 0;
    int32_t category = 0;
    for (const char16_t c : row[2]) {
        if (c < u'0' || c > u'9') return 0;
        category = category * 10 + (c - u'0');
    }
    return category;
}

// Folds ASCII letters only: "A" (65) becomes "a" (97), and other characters pass unchanged.
char16_t Fold(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Compares only as many units of the text as the prefix has; an empty prefix matches any text. The
// loop also runs after an ordinary mismatch, where it can only accept texts that differ in nothing
// but ASCII case.
bool BeginsWithNoCase(const unistring& text, const unistring& prefix) {
    if (prefix.size() > text.size()) return false;
    const unistring folded = Quarn::FoldCase(unistring(text.substr(0, prefix.size())));
    if (folded.size() == prefix.size() && folded == Quarn::FoldCase(prefix)) return true;
    // A text whose folding changes its length: character by character.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Fold(text[i]) != Fold(prefix[i])) return false;
    return true;
}

// Runs of separators, and separators at either end, produce no empty words. The clear after the
// move matters because a moved-from string has no specified content.
std::vector<unistring> SplitWords(const unistring& text, std::u16string_view separators) {
    std::vector<unistring> words;
    unistring word;
    for (const char16_t c : text) {
        if (separators.find(c) != std::u16string_view::npos) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

/// Every filter word begins a key word, each key word used once and in the
/// filter's order.
bool WordsMatchInOrder(const std::vector<unistring>& filterWords, const std::vector<unistring>& keyWords) {
    // Key words may be skipped but never revisited: for the key words "get", "field", "name", the
    // filter "g na" matches and "na g" does not. An empty list of filter words matches everything.
    size_t next = 0;
    for (const unistring& filterWord : filterWords) {
        while (next < keyWords.size() && !BeginsWithNoCase(keyWords[next], filterWord)) ++next;
        if (next == keyWords.size()) return false;
        ++next;
    }
    return true;
}

} // namespace

// An empty list means not loaded yet, so the resource is read and sorted once and later calls only
// return the count.
size_t LoadBuiltInFunctionRows() {
    if (sBuiltInFunctionRows.empty()) {
        sBuiltInFunctionRows = Quarn::DBResource::GetAllCalcFunctStrings(false);
        std::ranges::stable_sort(sBuiltInFunctionRows, ByName);
    }
    return sBuiltInFunctionRows.size();
}

// Appends to rows without clearing them. The catalog already delivers its keys in name order, so
// no sort follows. Functions not available to the user are listed only with global access, and
// nothing follows the bar because they bring no description.
void BuildCustomFunctionRows(Quarn::DBFunctionCatalog& catalog, bool globalAccess,
                             std::vector<CalcFunctionRow>& rows) {
    for (const Quarn::KTSerialKey<9>& key : catalog.GetOrdered(Quarn::DBCatalog::kOrderByName)) {
        const Quarn::DBFunction function(catalog, key);
        if (!function.GetIsAvailableToUser() && !globalAccess) continue;
        const unistring name = function.GetName();
        rows.push_back({name, function.GetPrototype(), unistring::FromNumber(kCustomCategory), name + u"|"});
    }
}

void BuildCustomFunctionRows(Quarn::DBFileUser& fileUser, std::vector<CalcFunctionRow>& rows) {
    Quarn::DBFile* file = fileUser.GetMainFile();
    if (!file) return;
    Quarn::DBFunctionCatalog catalog(*file);
    BuildCustomFunctionRows(catalog, fileUser.HasGlobalAccess(), rows);
}

// Sorting is done within each plug-in, so the result as a whole is not in name order; view 0 sorts
// again after merging. A plug-in that is not enabled or has no functions adds nothing, not even a
// header.
void BuildPlugInFunctionRows(std::vector<CalcFunctionRow>& rows, bool withHeaders) {
    for (const Quarn::DBPlugIn* plugIn : Quarn::DBPlugIn::GetPlugIns()) {
        if (plugIn->GetStatus() != Quarn::DBPlugIn::kEnabled) continue;
        std::vector<CalcFunctionRow> own;
        for (const Quarn::DBCalcFunction* function : plugIn->GetFunctions()) {
            const unistring name(function->name);
            // A plug-in says nothing of a function beyond its prototype: the
            // description names the plug-in it comes from.
            own.push_back({name, unistring(function->prototype), unistring::FromNumber(kPlugInCategory),
                           name + u"|" + plugIn->GetName()});
        }
        if (own.empty()) continue;
        std::ranges::stable_sort(own, ByName);
        if (withHeaders) rows.push_back(HeaderRow(plugIn->GetName()));
        rows.insert(rows.end(), own.begin(), own.end());
    }
}

void RebuildSharedFunctionRows(Quarn::DBFunctionCatalog& catalog, bool globalAccess) {
    sCustomFunctionRows.clear();
    BuildCustomFunctionRows(catalog, globalAccess, sCustomFunctionRows);
    sPlugInFunctionRows.clear();
    BuildPlugInFunctionRows(sPlugInFunctionRows, false);
    sPlugInGroupedFunctionRows.clear();
    BuildPlugInFunctionRows(sPlugInGroupedFunctionRows, true);
}

// Without a main file the shared lists, those of the plug-ins included, keep their previous rows.
void RebuildSharedFunctionRows(Quarn::DBFileUser& fileUser) {
    Quarn::DBFile* file = fileUser.GetMainFile();
    if (!file) return;
    Quarn::DBFunctionCatalog catalog(*file);
    RebuildSharedFunctionRows(catalog, fileUser.HasGlobalAccess());
}

// Appends the rows of one view: 0 merges all functions by name, 1 strings views 2 to 19 together,
// and any other number outside 0 to 19 adds nothing. Views 2 to 17 put out their header even when
// no function belongs to the category, whereas 18 leaves it out when there are no custom
// functions.
void BuildFunctionViewRows(std::vector<CalcFunctionRow>& rows, int32_t view) {
    LoadBuiltInFunctionRows();
    if (view == 0) {
        std::vector<CalcFunctionRow> all = sBuiltInFunctionRows;
        all.insert(all.end(), sCustomFunctionRows.begin(), sCustomFunctionRows.end());
        all.insert(all.end(), sPlugInFunctionRows.begin(), sPlugInFunctionRows.end());
        std::ranges::stable_sort(all, ByName);
        rows.insert(rows.end(), all.begin(), all.end());
    } else if (view == 1) {
        for (int32_t each = 2; each <= 19; ++each) BuildFunctionViewRows(rows, each);
    } else if (view >= 2 && view <= 17) {
        // View 2 shows category 4 and view 17 shows category 19.
        const int32_t category = view + 2;
        rows.push_back(CategoryHeader(category));
        for (const CalcFunctionRow& row : sBuiltInFunctionRows)
            if (CategoryOf(row) == category) rows.push_back(row);
    } else if (view == 18) {
        if (sCustomFunctionRows.empty()) return;
        rows.push_back(CategoryHeader(kCustomCategory));
        rows.insert(rows.end(), sCustomFunctionRows.begin(), sCustomFunctionRows.end());
    } else if (view == 19) {
        rows.insert(rows.end(), sPlugInGroupedFunctionRows.begin(), sPlugInGroupedFunctionRows.end());
    }
}

// With an empty filter the view comes back as built, headers included. Otherwise a row stays if
// its search words match in order or its shown text begins with the filter.
std::vector<CalcFunctionRow> GetFunctionRows(const unistring& filter, int32_t view) {
    std::vector<CalcFunctionRow> rows;
    BuildFunctionViewRows(rows, view);
    if (filter.empty()) return rows;
    const std::vector<unistring> filterWords = SplitWords(filter, u" \u2010");
    std::vector<CalcFunctionRow> kept;
    int32_t previousCategory = -1;
    for (const CalcFunctionRow& row : rows) {
        // Header rows have no bar in this cell, so their key is empty and they drop out here. Rows
        // need all four cells, as this one is read without a size check.
        const size_t bar = row[3].rfind(u'|');
        const unistring key = bar == unistring::npos ? unistring() : unistring(row[3].substr(0, bar));
        if (key.empty()) continue;
        const int32_t category = CategoryOf(row);
        // The key is also split at underscores and parentheses, the filter is not. A filter such
        // as "a_b" stays one word that no key word can begin with, so it matches only through the
        // shown text below.
        if (!WordsMatchInOrder(filterWords, SplitWords(key, u"_ \u2010()"))) {
            const unistring& shown = category == kParameterCategory ? row[0] : row[1];
            if (!BeginsWithNoCase(shown, filter)) continue;
        }
        // Puts back the headers dropped above, but only for categories that still have a row. This
        // works because view 1 lists its rows category by category; the initial -1 equals no
        // category, so the first kept row gets a header.
        if (view == 1 && category != previousCategory) kept.push_back(CategoryHeader(category));
        previousCategory = category;
        kept.push_back(row);
    }
    return kept;
}

// Splits at the last bar, so an earlier one stays in the search words. The key "Tax|" with the
// prefix "Tax ( x )" gives the words "Tax" and a description of the prototype followed by a blank
// line.
void SplitSearchKey(CalcListItem& item, const unistring& key, const unistring& prefix) {
    const size_t bar = key.rfind(u'|');
    if (bar == unistring::npos) {
        item.searchWords.clear();
        item.description = key;
    } else {
        item.searchWords = key.substr(0, bar);
        item.description = key.substr(bar + 1);
    }
    if (!prefix.empty()) item.description = prefix + u"\n\n" + item.description;
}

// Items are appended to what the list already holds. A header gets only a name and a kind; for the
// others the prototype doubles as the opening of the description.
void AppendRowsAsItems(const std::vector<CalcFunctionRow>& rows, std::vector<CalcListItem>& items) {
    for (const CalcFunctionRow& row : rows) {
        CalcListItem item;
        if (IsHeader(row)) {
            item.name = row[0];
            item.kind = kHeader;
        } else {
            item.name = row[0];
            item.prototype = row[1];
            item.category = row[2];
            SplitSearchKey(item, row[3], item.prototype);
            item.kind = CategoryOf(row) == kParameterCategory ? kParameterWord : kFunction;
        }
        items.push_back(std::move(item));
    }
}
