/*
 * Holds the tables of the built-in calculation functions and of the words that Get takes, and
 * answers lookups on them. A function row gives an id, name, prototype, category number, least and
 * greatest number of parameters (-1 for no upper limit), result type, search words and
 * description. FindCalcFunction tries these rows by name and then turns to the plug-ins, while the
 * listing functions show the built-in rows alone. Category numbers run from 4 to 21 and become
 * names through GetCalcCategoryName. The tables are constant, so reading them needs no set-up.
 */
#include "dbcore/DBCalc.h"
#include "dbcore/DBPlugIn.h"
#include "dbcore/DBResource.h"

#include <algorithm>
#include <array>

namespace Quarn {

namespace {

using D = DBData;

// Ids are fixed: the function catalog and stored formulas name functions by them.
constexpr std::array kFunctions = std::to_array<DBCalcFunction>({
    {1, u"Left", u"Left ( text ; numberOfCharacters )", 4, 2, 2, D::kTypeText, u"characters start begin",
     u"The first characters of the text."},
    {2, u"Right", u"Right ( text ; numberOfCharacters )", 4, 2, 2, D::kTypeText, u"characters end last",
     u"The last characters of the text."},
    {3, u"Middle", u"Middle ( text ; start ; numberOfCharacters )", 4, 3, 3, D::kTypeText, u"characters mid part",
     u"Characters of the text from a position on (the first is 1)."},
    {4, u"Length", u"Length ( text )", 4, 1, 1, D::kTypeNumber, u"characters count size",
     u"The number of characters of the text."},
    {5, u"Upper", u"Upper ( text )", 4, 1, 1, D::kTypeText, u"capitals case", u"The text in capitals."},
    {6, u"Lower", u"Lower ( text )", 4, 1, 1, D::kTypeText, u"small letters case", u"The text in small letters."},
    {7, u"Proper", u"Proper ( text )", 4, 1, 1, D::kTypeText, u"title case words",
     u"The text with each word beginning with a capital."},
    {8, u"Trim", u"Trim ( text )", 4, 1, 1, D::kTypeText, u"spaces strip",
     u"The text without the spaces before and after it."},
    {9, u"Position", u"Position ( text ; searchText ; start ; occurrence )", 4, 4, 4, D::kTypeNumber,
     u"find search index", u"Where the search text occurs in the text (1 is the first character); 0 when it does not."},
    {10, u"Substitute", u"Substitute ( text ; searchText ; replaceText )", 4, 3, 3, D::kTypeText, u"replace change",
     u"The text with every occurrence of the search text replaced."},
    {11, u"Exact", u"Exact ( originalText ; comparisonText )", 4, 2, 2, D::kTypeNumber, u"compare same equal",
     u"1 when both texts are the same in every character and case, else 0."},
    {12, u"WordCount", u"WordCount ( text )", 4, 1, 1, D::kTypeNumber, u"words count",
     u"The number of words of the text."},
    {13, u"LeftWords", u"LeftWords ( text ; numberOfWords )", 4, 2, 2, D::kTypeText, u"words first",
     u"The first words of the text."},
    {20, u"Abs", u"Abs ( number )", 5, 1, 1, D::kTypeNumber, u"absolute value", u"The number without its sign."},
    {21, u"Round", u"Round ( number ; precision )", 5, 2, 2, D::kTypeNumber, u"round decimals",
     u"The number rounded to the number of decimals."},
    {22, u"Truncate", u"Truncate ( number ; precision )", 5, 2, 2, D::kTypeNumber, u"cut decimals",
     u"The number cut to the number of decimals."},
    {23, u"Int", u"Int ( number )", 5, 1, 1, D::kTypeNumber, u"integer whole",
     u"The whole part of the number."},
    {24, u"Mod", u"Mod ( number ; divisor )", 5, 2, 2, D::kTypeNumber, u"modulo remainder",
     u"What remains of the number divided by the divisor, with the divisor's sign."},
    {25, u"Div", u"Div ( number ; divisor )", 5, 2, 2, D::kTypeNumber, u"divide integer quotient",
     u"How many whole times the divisor goes into the number."},
    {26, u"Sign", u"Sign ( number )", 5, 1, 1, D::kTypeNumber, u"sign negative positive",
     u"-1, 0 or 1 for a negative number, zero or a positive number."},
    {27, u"Ceiling", u"Ceiling ( number )", 5, 1, 1, D::kTypeNumber, u"round up",
     u"The least whole number not below the number."},
    {28, u"Floor", u"Floor ( number )", 5, 1, 1, D::kTypeNumber, u"round down",
     u"The greatest whole number not above the number."},
    {29, u"Sqrt", u"Sqrt ( number )", 5, 1, 1, D::kTypeNumber, u"square root", u"The square root of the number."},
    {30, u"Exp", u"Exp ( number )", 5, 1, 1, D::kTypeNumber, u"exponent e power", u"e to the power of the number."},
    {31, u"Ln", u"Ln ( number )", 5, 1, 1, D::kTypeNumber, u"natural logarithm", u"The natural logarithm."},
    {32, u"Log", u"Log ( number )", 5, 1, 1, D::kTypeNumber, u"logarithm base 10",
     u"The logarithm to base 10."},
    {40, u"Date", u"Date ( month ; day ; year )", 6, 3, 3, D::kTypeDate, u"make date calendar",
     u"The date of the month, day and year; months and days beyond their range carry over."},
    {41, u"Day", u"Day ( date )", 6, 1, 1, D::kTypeNumber, u"day month", u"The day of the month, 1 to 31."},
    {42, u"Month", u"Month ( date )", 6, 1, 1, D::kTypeNumber, u"month", u"The month, 1 to 12."},
    {43, u"Year", u"Year ( date )", 6, 1, 1, D::kTypeNumber, u"year", u"The year."},
    {44, u"DayOfWeek", u"DayOfWeek ( date )", 6, 1, 1, D::kTypeNumber, u"weekday week",
     u"The day of the week, 1 for Sunday to 7 for Saturday."},
    {45, u"DayOfYear", u"DayOfYear ( date )", 6, 1, 1, D::kTypeNumber, u"day year",
     u"The day of the year, 1 to 366."},
    {50, u"Time", u"Time ( hours ; minutes ; seconds )", 7, 3, 3, D::kTypeTime, u"make time clock",
     u"The time of the hours, minutes and seconds."},
    {51, u"Hour", u"Hour ( time )", 7, 1, 1, D::kTypeNumber, u"hours", u"The whole hours of the time."},
    {52, u"Minute", u"Minute ( time )", 7, 1, 1, D::kTypeNumber, u"minutes", u"The minutes of the time, 0 to 59."},
    {53, u"Seconds", u"Seconds ( time )", 7, 1, 1, D::kTypeNumber, u"seconds", u"The seconds of the time, 0 to 59."},
    {60, u"Timestamp", u"Timestamp ( date ; time )", 8, 2, 2, D::kTypeTimestamp, u"make timestamp date time",
     u"The moment of the time on the date."},
    {70, u"Sum", u"Sum ( number ; ... )", 9, 1, -1, D::kTypeNumber, u"total add", u"The sum of the values."},
    {71, u"Average", u"Average ( number ; ... )", 9, 1, -1, D::kTypeNumber, u"mean",
     u"The average of the values that are not empty."},
    {72, u"Min", u"Min ( value ; ... )", 9, 1, -1, 0, u"minimum least smallest", u"The least of the values."},
    {73, u"Max", u"Max ( value ; ... )", 9, 1, -1, 0, u"maximum greatest largest", u"The greatest of the values."},
    {74, u"Count", u"Count ( value ; ... )", 9, 1, -1, D::kTypeNumber, u"count values",
     u"The number of values that are not empty."},
    {80, u"If", u"If ( test ; resultIfTrue ; resultIfFalse )", 10, 2, 3, 0, u"condition test choose",
     u"The first result when the test is true, else the second (empty when there is none)."},
    {81, u"Case", u"Case ( test1 ; result1 ; ... ; defaultResult )", 10, 2, -1, 0, u"condition tests choose",
     u"The result of the first test that is true, else the default result."},
    {82, u"Choose", u"Choose ( test ; result0 ; result1 ; ... )", 10, 2, -1, 0, u"choose index pick",
     u"The result whose number (from 0) the test gives."},
    {83, u"IsEmpty", u"IsEmpty ( value )", 10, 1, 1, D::kTypeNumber, u"empty blank test",
     u"1 when the value is empty, else 0."},
    {90, u"GetAsText", u"GetAsText ( data )", 11, 1, 1, D::kTypeText, u"convert text",
     u"The value as text."},
    {91, u"GetAsNumber", u"GetAsNumber ( text )", 11, 1, 1, D::kTypeNumber, u"convert number digits",
     u"The number at the start of the text."},
    {92, u"GetAsDate", u"GetAsDate ( text )", 11, 1, 1, D::kTypeDate, u"convert date",
     u"The text, written as YYYY-MM-DD, as a date."},
    {93, u"GetAsTime", u"GetAsTime ( text )", 11, 1, 1, D::kTypeTime, u"convert time",
     u"The text, written as H:MM:SS, as a time."},
    {100, u"Pi", u"Pi", 13, 0, 0, D::kTypeNumber, u"pi circle", u"The number pi."},
    {101, u"Sin", u"Sin ( angleInRadians )", 13, 1, 1, D::kTypeNumber, u"sine angle", u"The sine of the angle."},
    {102, u"Cos", u"Cos ( angleInRadians )", 13, 1, 1, D::kTypeNumber, u"cosine angle",
     u"The cosine of the angle."},
    {155, u"Get", u"Get ( parameter )", 17, 1, 1, 0, u"get status parameter",
     u"A value about the record or the file that the parameter names."},
    {160, u"GetLayoutObjectAttribute", u"GetLayoutObjectAttribute ( objectName ; attributeName {; repetition } )", 18,
     2, 3, D::kTypeText, u"object bounds left top width height checked",
     u"What the window shows of the named object: objectType, bounds, left, right, top, bottom, width, height, "
     u"startPoint, endPoint (in points of the window) or isChecked; empty when the window shows no such object."},
});

// A row is a word, the type of its value, a description and, in some rows, a number; rows without
// one, such as RecordID, get the default of DBCalcParameterWord. The type stands here because the
// row for Get in kFunctions has 0 in its place: the same function gives a number for FoundCount
// and a text for PrinterName. The rows are in alphabetical order, which no code here relies on.
// ModifierKeys is a sum, so Shift held with Control gives 1 + 4 = 5.
constexpr std::array kParameterWords = std::to_array<DBCalcParameterWord>({
    {u"CalculationRepetitionNumber", D::kTypeNumber, u"The repetition being calculated."},
    {u"FoundCount", D::kTypeNumber, u"The number of records in the found set of the script's window."},
    {u"HighContrastOn", D::kTypeNumber, u"1 while the desktop shows high contrast, else 0.", 1044},
    {u"HighContrastScheme", D::kTypeText, u"The high-contrast scheme's name; empty while it is off.", 1045},
    {u"Keystroke", D::kTypeText, u"The key that set off the keystroke trigger whose script runs.", 1092},
    {u"KeystrokeModifiers", D::kTypeNumber,
     u"The modifier keys held with the key that set off the running keystroke trigger.", 1091},
    {u"LastError", D::kTypeNumber, u"The error of the script step performed last; 0 when it succeeded."},
    {u"MainWindowHeight", D::kTypeNumber, u"The height of the program's main window inside its frame.", 1064},
    {u"MainWindowWidth", D::kTypeNumber, u"The width of the program's main window inside its frame.", 1065},
    {u"ModifierKeys", D::kTypeNumber,
     u"The modifier keys held now: Shift 1, Caps Lock 2, Control 4, Alt 8, added together.", 1035},
    {u"PageNumber", D::kTypeNumber, u"The page the window shows in preview; 0 in the other modes.", 1015},
    {u"PrinterName", D::kTypeText, u"The name of the printer the program prints to.", 1018},
    {u"RecordID", D::kTypeNumber, u"The record's number in its table, which never changes."},
    {u"ScreenDepth", D::kTypeNumber, u"The bits of colour of each pixel of the screen.", 1023},
    {u"ScreenHeight", D::kTypeNumber, u"The height of the screen the window is on, in points.", 1024},
    {u"ScreenScale", D::kTypeNumber, u"The scale of the window's screen: 1 for a screen of 96 dots per inch.", 1113},
    {u"ScreenWidth", D::kTypeNumber, u"The width of the screen the window is on, in points.", 1025},
    {u"ScriptParameter", D::kTypeText, u"The parameter the running script was given."},
    {u"ScriptResult", D::kTypeText, u"The result the script performed last handed back."},
    {u"SystemVersion", D::kTypeText, u"The version of the operating system.", 1028},
    {u"TableName", D::kTypeText, u"The name of the calculation's table occurrence."},
    {u"WindowContentHeight", D::kTypeNumber, u"The height of the window's content area.", 1066},
    {u"WindowContentWidth", D::kTypeNumber, u"The width of the window's content area.", 1067},
    {u"WindowZoom", D::kTypeText,
     u"The window's zoom in percent; with an asterisk while windows scale to the screen.", 1085},
});

// The position of a name is its category number less 4: Text functions, at 0, is category 4, and
// External functions, at 17, is category 21. A name put in the middle would shift the later ones
// away from the numbers in kFunctions. Some categories, such as 14 for Financial functions, have
// no built-in row. The size is written out, so one name too many does not compile, while one too
// few leaves an empty name at the end.
constexpr std::array<std::u16string_view, 18> kCategoryNames = {
    u"Text functions",    u"Number functions",       u"Date functions",      u"Time functions",
    u"Timestamp functions", u"Aggregate functions",  u"Logical functions",   u"Conversion functions",
    u"Text formatting functions", u"Trigonometric functions", u"Financial functions", u"Repeating functions",
    u"Summary functions", u"Get functions",          u"Design functions",    u"Container functions",
    u"Custom functions",  u"External functions",
};

// Compares two names with only the letters A to Z folded, so the result is the same under every
// locale. "LEFT" equals "Left", but an accented capital differs from its small letter, and a space
// before or after the name makes it a different one. Names of different length are never equal.
bool SameNameNoCase(std::u16string_view a, std::u16string_view b) {
    return std::ranges::equal(a, b, [](char16_t x, char16_t y) {
        // The characters come in by value, so folding leaves the names themselves alone. Adding 32
        // turns A, 65, into a, 97; the sum is an int, hence the cast back to char16_t.
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        return x == y;
    });
}

} // namespace

// The span looks straight into the constant table, so nothing is copied and it stays valid for the
// whole run. Plug-in functions are not in it; a caller that has a name and wants those too goes
// through FindCalcFunction.
std::span<const DBCalcFunction> GetCalcFunctionTable() {
    return kFunctions;
}

// Finds a function by name, whatever the case of its letters from A to Z. A pointer to a built-in
// function leads into the constant table and stays valid for the whole run; for other names the
// caller gets whatever DBPlugIn::FindFunction returns.
const DBCalcFunction* FindCalcFunction(const unistring& name) {
    // The built-in rows are tried first and the first match is returned at once, so a plug-in
    // cannot take the place of a built-in function by using its name.
    for (const DBCalcFunction& function : kFunctions)
        if (SameNameNoCase(function.name, name)) return &function;
    // The loaded plug-ins' functions, whose names no built-in one has.
    return DBPlugIn::FindFunction(name);
}

// As with the function table, this is a view of constant data that the caller need not copy or
// free.
std::span<const DBCalcParameterWord> GetCalcParameterWords() {
    return kParameterWords;
}

// Turns a category number, as it stands in a function row, into its name. A number outside 4 to 21
// gives an empty view instead of an error, so a caller can pass one it has not checked. The name
// is a view of a literal and stays valid.
std::u16string_view GetCalcCategoryName(int32_t category) {
    // Both bounds belong to kCategoryNames: 21 is 4 plus its 18 names less 1. If names are added
    // there, the upper bound has to grow with them, or the new ones are never returned.
    if (category < 4 || category > 21) return {};
    // The check above keeps the difference between 0 and 17, so the cast to an unsigned index
    // cannot wrap round. Category 13 reads position 9, Trigonometric functions.
    return kCategoryNames[static_cast<size_t>(category - 4)];
}

// Builds one row of four texts for each built-in function, in table order: name, prototype,
// category number and search key. The category is given as digits, not as its name. The bool has
// no effect on the result, and plug-in functions are not listed.
std::vector<std::vector<unistring>> DBResource::GetAllCalcFunctStrings(bool) {
    std::vector<std::vector<unistring>> rows;
    for (const DBCalcFunction& function : kFunctions) {
        // The key joins the name, the search words and the description, so that a search can find
        // a function by what it does as well. For Abs it is "Abs absolute value|The number without
        // its sign." No name, word list or description in the table contains a bar, so the first
        // bar marks where the description begins.
        unistring key(function.name);
        key += u' ';
        key += function.words;
        key += u'|';
        key += function.description;
        rows.push_back({unistring(function.name), unistring(function.prototype),
                        unistring::FromNumber(function.category), key});
    }
    return rows;
}

// Gives a category name by resource group and index. Only group 135 is answered; another group
// gets an empty text, and so does an index that leads outside the categories. The middle parameter
// is not used.
unistring DBResource::GetCategoryName(int32_t group, int32_t, int32_t index) {
    if (group != 135) return {};
    // The index is one below the category number: index 3 gives category 4, Text functions, and
    // index 20 gives category 21, External functions. Passing a category number from a function
    // row here would return the name of the next category.
    return unistring(GetCalcCategoryName(index + 1));
}

} // namespace Quarn
