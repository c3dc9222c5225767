/*
 * Backs a calculation editor: it supplies the function, field, occurrence and completion lists and
 * passes insertions on to the formula being edited. InitLists must run after construction, since
 * it creates the two table choosers that the list methods read. RebuildCandidates then gathers
 * occurrences, context fields and functions into one sorted list for the completion engine, and
 * runs again when the context or a relevant catalog changes. The model keeps the result objects
 * and hands out raw pointers, so a list is valid until the same kind is requested again. The
 * formula text and its selection live in the edit object, which completion and insertion both
 * update.
 */
#include "definitions/CalcModel.h"

#include "constants/SharedConstants.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XMenu.h"
#include "platkit/XRegistry.h"
#include "ui/dialogs/ScriptingPreferences.h"

#include <algorithm>
#include <iterator>

using namespace Quarn;

namespace {

constexpr int32_t kTextGroup = 329;
constexpr int32_t kUnknownTypeText = 2227;
constexpr int32_t kFirstTypeText = 2228; // data type 1; 2234 the test result
constexpr int32_t kCalculationText = 2235;
constexpr int32_t kSummaryText = 2236;
constexpr int32_t kContextFieldText = 689;
constexpr int32_t kOccurrenceText = 2951;
constexpr int32_t kFunctionText = 3121;
constexpr int32_t kParameterText = 3122;
constexpr int32_t kHeaderText = 3123;
constexpr int32_t kFieldDescriptionText = 327;
// The built-in function whose parentheses take parameter words.
constexpr int32_t kParameterFunctionId = 155;
// A field of another file that the program reads like one of its own.
constexpr uint32_t kOptionReadAsLocal = 0x1000000;
// The window's panel widths.
constexpr char16_t kPanelSection[] = u"CalcDialog";
constexpr char16_t kLeftPanelValue[] = u"LeftPanelWidth";
constexpr char16_t kRightPanelValue[] = u"RightPanelWidth";
// Formulas are read in the one locale the program's windows use.
constexpr char kFormulaLocale[] = "en";

constexpr ITextRun::Color kMatchColor{0, 0, 1, 1};
constexpr ITextRun::Color kBlackColor{0, 0, 0, 1};

// Looks up one text of the calculation group; the text numbers above are ids within that group.
unistring Text(int32_t id) {
    return DBResource::GetResourceString(kTextGroup, id);
}

// Type texts are numbered consecutively from data type 1, so type 3 gives 2228 + 3 - 1 = 2230. The
// caller sets the highest type it accepts: with a limit of 6, type 7 gets the unknown-type text
// instead of 2234. Zero and negative types get the unknown text too.
unistring DataTypeNameUpTo(int32_t dataType, int32_t last) {
    if (dataType >= 1 && dataType <= last) return Text(kFirstTypeText + dataType - 1);
    return Text(kUnknownTypeText);
}

// Cuts the text to the word's length before folding both sides, so the comparison ignores case. An
// empty word matches any text.
bool StartsWithFolded(const unistring& text, const unistring& word) {
    if (word.size() > text.size()) return false;
    return FoldCase(unistring(text.substr(0, word.size()))) == FoldCase(word);
}

// Maximal runs of characters outside the separators, with their offsets.
std::vector<std::pair<unistring, size_t>> SplitWords(const unistring& text, std::u16string_view separators) {
    // Runs of separators yield no empty words, and a text made up of separators yields an empty
    // list. With "_" as separator, "Get__As" gives "Get" at 0 and "As" at 5. GetTextRuns relies on
    // the offsets to place its highlights.
    std::vector<std::pair<unistring, size_t>> words;
    size_t i = 0;
    while (i < text.size()) {
        if (separators.find(text[i]) != std::u16string_view::npos) {
            ++i;
            continue;
        }
        const size_t begin = i;
        while (i < text.size() && separators.find(text[i]) == std::u16string_view::npos)
            ++i;
        words.emplace_back(unistring(text.substr(begin, i - begin)), begin);
    }
    return words;
}

// A pop-up row's text as the editor's lists show it: the occurrence rows of
// the pop-up models are written for menus, with each ampersand doubled.
unistring RowText(DBTableAliasCatalog& aliases, const CatalogUIItem& item) {
    const auto* row = dynamic_cast<const TableAliasUIItem*>(&item);
    // Rows that are not occurrence rows, or whose key is null or unknown, have no name to look up
    // and fall through to their own text.
    if (row && !(row->GetTableKey() == KTSerialKey<9>(KNull)) && !(row->GetTableKey() == KTSerialKey<9>(KUnknown))) {
        const unistring name = DBTableAlias(aliases, row->GetTableKey()).GetName();
        // The plain name replaces the row text only when that text is exactly the escaped name:
        // "A&&B" becomes "A&B". A row that carries more than the name keeps its text unchanged.
        if (item.GetText() == XDoubleAmpersands(name)) return name;
    }
    return item.GetText();
}

} // namespace

// A calculation or summary field shows its result type in parentheses after the kind; other fields
// show the type alone. The limit of 6 leaves out the test result, which GetDataTypeName accepts.
unistring FieldTypeText(int32_t fieldType, int32_t dataType) {
    const unistring typeName = DataTypeNameUpTo(dataType, 6);
    if (fieldType == DBField::kFieldTypeCalculation) return Text(kCalculationText) + u" (" + typeName + u")";
    if (fieldType == DBField::kFieldTypeSummary) return Text(kSummaryText) + u" (" + typeName + u")";
    return typeName;
}

// ---- list entries ----------------------------------------------------------------

NativeCalcCompletionResult::NativeCalcCompletionResult(const CalcListItem& item, const unistring& typed)
    : name(item.name), description(item.description), prototype(item.prototype), category(item.category),
      kind(item.kind), fieldType(item.fieldType), dataType(item.dataType), searchWords(item.searchWords),
      prefix(typed) {
    // An entry without a name takes it from its prototype, up to one character before the
    // parenthesis, which drops the space there: in "Abs ( number )" the parenthesis is at 4, so
    // the first 3 characters remain. A prototype without a parenthesis is used whole, and one that
    // starts with it gives an empty name.
    if (name.empty()) {
        const size_t paren = prototype.find(u'(');
        if (paren == unistring::npos)
            name = prototype;
        else
            name = unistring(prototype.substr(0, paren == 0 ? 0 : paren - 1));
    }
    // The kind text is worked out once here. A kind outside the enumeration leaves it empty.
    switch (kind) {
    case kContextField: kindText = Text(kContextFieldText); break;
    case kTableField: kindText = FieldTypeText(fieldType, dataType); break;
    case kTableOccurrence: kindText = Text(kOccurrenceText); break;
    case kFunction: kindText = Text(kFunctionText); break;
    case kParameterWord: kindText = Text(kParameterText); break;
    case kHeader: kindText = Text(kHeaderText); break;
    default: break;
    }
}

bool NativeCalcCompletionResult::IsParameterCategory() const {
    return FoldCase(category) == unistring::FromNumber(kParameterCategory);
}

bool NativeCalcCompletionResult::IsCustomFunction() const {
    return category == unistring::FromNumber(kCustomCategory);
}

bool NativeCalcCompletionResult::IsPlugInFunction() const {
    return category == unistring::FromNumber(kPlugInCategory);
}

// Returns runs of matched and unmatched characters that together cover the shown text, be it the
// name or the prototype. The runs belong to textRuns and the next call destroys them, so callers
// must not keep the pointers. Without a typed prefix there is nothing to highlight and the result
// is empty.
std::vector<ITextRun*> NativeCalcCompletionResult::GetTextRuns(bool usePrototype) {
    textRuns.clear();
    if (prefix.empty()) return {};
    const unistring& shown = usePrototype ? prototype : name;
    // One mark per character of the shown text: '+' for highlighted, '-' for plain. Overlapping
    // matches just set the same marks again, and the runs are cut from the finished mask.
    unistring mask(shown.size(), u'-');
    size_t nameOffset = 0;
    // The name may start further into the prototype, so highlights are shifted by its position
    // there. If the name is not found, they count from the start.
    if (usePrototype) {
        const size_t at = prototype.find(name);
        nameOffset = at == unistring::npos ? 0 : at;
    }
    // Custom and plug-in functions place a highlight by the key word's offset in the search words,
    // separators counted. Other entries add up the key word lengths, as if the name were those
    // words joined without separators.
    const bool wordMode = (IsCustomFunction() || IsPlugInFunction()) && kind == kFunction;
    const auto keyWords = SplitWords(searchWords, u"_ \u2010()");
    // A range that would run past the end of the shown text is dropped whole, which keeps the fill
    // inside the mask.
    auto light = [&mask](size_t from, size_t count) {
        if (from + count <= mask.size()) std::fill_n(mask.begin() + static_cast<std::ptrdiff_t>(from), count, u'+');
    };
    size_t position = 0;
    // For the name "GetAsText" with search words "Get As Text" and "as" typed, "Get" does not
    // match but moves the position to 3; "As" matches and lights characters 3 and 4. The runs are
    // then 3 plain, 2 highlighted and 4 plain characters.
    for (const auto& [word, unused] : SplitWords(prefix, u" \u2010")) {
        if (!wordMode) position = nameOffset;
        for (const auto& [key, offset] : keyWords) {
            const bool matches = StartsWithFolded(key, word);
            if (matches) {
                if (wordMode) position = offset + nameOffset;
                light(position, key.size());
            }
            // The position advances past words that did not match as well; otherwise later key
            // words would be lit too far to the left.
            if (!wordMode) position += key.size();
        }
        // A key word match lights the whole key word, whereas a match at the beginning of the name
        // lights just as many characters as were typed.
        if (StartsWithFolded(name, word)) light(nameOffset, word.size());
    }
    mask.resize(shown.size());
    std::vector<ITextRun*> runs;
    // Merges neighbouring equal marks into one run. The end index starts on a character that
    // equals itself, so each pass moves forward by at least one.
    for (size_t i = 0; i < mask.size();) {
        size_t end = i;
        while (end < mask.size() && mask[end] == mask[i])
            ++end;
        textRuns.push_back(std::make_unique<NativeTextRun>(mask[i] == u'+' ? kMatchColor : kBlackColor,
                                                           static_cast<int32_t>(end - i)));
        runs.push_back(textRuns.back().get());
        i = end;
    }
    return runs;
}

NativeFieldResult::NativeFieldResult(const unistring& name, int32_t fieldType, int32_t dataType,
                                     const DBFieldSpec& fieldSpec, uint32_t options, bool external)
    : name(name), fieldType(fieldType), dataType(dataType), fieldSpec(fieldSpec), options(options), external(external) {
    // The type text is fixed at construction; an external field gets a second line that says so.
    typeText = FieldTypeText(fieldType, dataType);
    if (IsExternal()) typeText += u"\n[External]";
}

// The option bit overrides the external flag, so a field of another file that is read like a local
// one is not marked.
bool NativeFieldResult::IsExternal() const {
    return external && !(options & kOptionReadAsLocal);
}

// ---- the model -------------------------------------------------------------------

CalcModel::CalcModel(DBTableAliasCatalog& aliases, const KTAbstractKey& context)
    : catalog(aliases), scanner(kFormulaLocale, &aliases), contextKey(context),
      completion([this](const unistring& name) { return LoadTableFieldItems(name, kTableField); },
                 [this](unistring& name) { QualifyFieldName(name); }) {
    // Registered in the constructor body, once the members that a notification uses exist. The
    // registry and both completion callbacks hold this object's address, so the model must stay
    // where it was built.
    GetCatalogChangeListenerRegistry().Add(this);
}

CalcModel::CalcModel(OVFileUser& fileUser, const KTAbstractKey& context)
    : CalcModel(fileUser.GetTableAliasCatalog(), context) {}

CalcModel::~CalcModel() {
    // Unregistering first keeps the registry from calling a model whose members are being
    // destroyed.
    GetCatalogChangeListenerRegistry().Remove(this);
    observer = nullptr;
}

DBFileUser& CalcModel::GetFileUser() const {
    // The catalog must belong to a file user, because the pointer is dereferenced without a test.
    return *catalog.GetFileUser();
}

// With a layout the field chooser is the variant that can also list the layout's own fields, and
// it starts out showing them. The context chooser is the plain variant in both cases.
void CalcModel::InitLists(bool groupRelated, OVLayout* layout) {
    showLayoutFields = layout != nullptr;
    if (showLayoutFields)
        fieldTableChooser = std::make_unique<TableAliasLayoutPopupModel>();
    else
        fieldTableChooser = std::make_unique<TableAliasPopupModel>();
    contextChooser = std::make_unique<TableAliasPopupModel>();
    InitTableChoosers(groupRelated);
    LoadBuiltInFunctionRows();
    RebuildSharedFunctionRows(GetFileUser());
    TakeContextFromFieldTable();
    RebuildCandidates();
    // Last: the layout row, selected by the refill, names no occurrence to
    // take the context from.
    if (layout) {
        fieldTableChooser->SetLayout(layout);
        fieldTableChooser->Refresh();
    }
}

void CalcModel::InitTableChoosers(bool groupRelated) {
    // Filled before anything is selected: a selection made on an empty
    // pop-up would be lost by its first fill.
    fieldTableChooser->AttachCatalog(catalog, true);
    fieldTableChooser->SetRelationContext(contextKey, false, groupRelated, true, false);
    fieldTableChooser->SelectByTableKey(contextKey);
    KTSerialKey<9> selected;
    if (!fieldTableChooser->GetSelectedKey(selected)) {
        // Without a context the field list starts with the first occurrence.
        for (int32_t row = 0; row < fieldTableChooser->GetItemCount(); ++row)
            if (fieldTableChooser->GetKeyByIndex(row, selected)) {
                fieldTableChooser->SelectByTableKey(selected);
                break;
            }
    }

    contextChooser->AttachCatalog(catalog, true);
    contextChooser->SelectByTableKey(contextKey);
    // With an unknown context there is no base table to look up, so the filter receives the
    // unknown key instead.
    const bool hasContext = !(contextKey == KTSerialKey<9>(KUnknown));
    contextChooser->SetBaseTableFilter(hasContext ? catalog.GetBaseTableKey(contextKey) : KTSerialKey<9>(KUnknown),
                                       DBTableAlias(catalog, contextKey).GetBaseTableFileKey());
}

// Returns the unknown key before InitLists and while no occurrence is selected, as when the layout
// row is chosen. Callers test for that key rather than for an error.
KTSerialKey<9> CalcModel::GetFieldTableKey() const {
    KTSerialKey<9> key;
    if (!fieldTableChooser || !fieldTableChooser->GetSelectedKey(key)) return KTSerialKey<9>(KUnknown);
    return key;
}

// An empty occurrence name stands for the model's current context, which is how RebuildCandidates
// asks for the context fields. A name that is not in the catalog, an unknown context or a missing
// field catalog gives an empty list. The caller chooses the kind, so the same fields can serve as
// context fields or as those of a named table.
std::vector<CalcListItem> CalcModel::LoadTableFieldItems(const unistring& occurrenceName, int32_t kind) const {
    std::vector<CalcListItem> items;
    KTSerialKey<9> occurrence = contextKey;
    if (!occurrenceName.empty() && !catalog.GetKeyByName(occurrenceName, occurrence)) return items;
    if (occurrence == KTSerialKey<9>(KUnknown)) return items;
    DBFieldCatalog* fields = GetFileUser().GetFieldCatalog(catalog.GetBaseTableKey(occurrence));
    if (!fields) return items;
    for (const KTSerialKey<9>& key : fields->GetOrdered(DBCatalog::kOrderByName)) {
        const DBField field(*fields, key);
        CalcListItem item;
        item.name = field.GetName();
        item.kind = kind;
        item.fieldType = field.GetFieldType();
        item.dataType = field.GetDataType();
        // "Field: Calculation (Number [3])"
        unistring description = Text(kFieldDescriptionText) + u": ";
        // Calculation and summary fields wrap the type in parentheses. The closing one is added
        // after the repetition count, so the count ends up inside them; a plain field with 3
        // repetitions just ends in " [3]".
        const bool computed =
            item.fieldType == DBField::kFieldTypeCalculation || item.fieldType == DBField::kFieldTypeSummary;
        if (computed)
            description += Text(item.fieldType == DBField::kFieldTypeCalculation ? kCalculationText : kSummaryText) +
                           u" (";
        description += DataTypeNameUpTo(item.dataType, kResultBoolean);
        if (field.GetMaxRepetitions() != 1)
            description += u" [" + unistring::FromNumber(field.GetMaxRepetitions()) + u"]";
        if (computed) description += u")";
        item.description = std::move(description);
        items.push_back(std::move(item));
    }
    return items;
}

// Collects the parameter words in name order and finds the name of the function that takes them.
// Both lists are cleared first, so a repeated call leaves no duplicates.
void CalcModel::LoadParameterItems() {
    parameterCandidates.clear();
    for (const DBCalcParameterWord& word : GetCalcParameterWords()) {
        CalcListItem item;
        item.name = unistring(word.name);
        item.description = unistring(word.description);
        item.category = unistring::FromNumber(kParameterCategory);
        item.kind = kParameterWord;
        parameterCandidates.push_back(std::move(item));
    }
    std::ranges::stable_sort(parameterCandidates, [](const CalcListItem& a, const CalcListItem& b) {
        return CompareCalcNames(a.name, b.name) < 0;
    });
    // The name stays empty if no table entry has both the id and the category. RebuildCandidates
    // takes an empty name as not yet loaded and would then call this again.
    parameterFunctionName.clear();
    for (const DBCalcFunction& function : GetCalcFunctionTable())
        if (function.id == kParameterFunctionId && function.category == kParameterCategory)
            parameterFunctionName = unistring(function.name);
}

void CalcModel::RebuildCandidates() {
    // The shared rows may still hold another file's custom functions, so they are refilled before
    // the view's rows are taken.
    RebuildSharedFunctionRows(GetFileUser());
    // The parameter words do not depend on the file or the context, so a rebuild after either
    // changes reuses the ones already loaded.
    if (parameterFunctionName.empty()) LoadParameterItems();
    generalCandidates.clear();
    for (const KTSerialKey<9>& key : catalog.GetOrdered(DBCatalog::kOrderByName)) {
        CalcListItem item;
        item.name = DBTableAlias(catalog, key).GetName();
        item.kind = kTableOccurrence;
        generalCandidates.push_back(std::move(item));
    }
    std::ranges::move(LoadTableFieldItems({}, kContextField), std::back_inserter(generalCandidates));
    std::vector<CalcFunctionRow> rows;
    BuildFunctionViewRows(rows, 0);
    // Marks where the functions begin, so that the loop below looks at none of the occurrences and
    // fields before them.
    const size_t firstFunction = generalCandidates.size();
    AppendRowsAsItems(rows, generalCandidates);
    // The parameter function is inserted as a function, with empty
    // parentheses to complete in; only its words are parameter words.
    for (size_t i = firstFunction; i < generalCandidates.size(); ++i) {
        CalcListItem& item = generalCandidates[i];
        if (item.kind == kParameterWord && FoldCase(item.name) == FoldCase(parameterFunctionName))
            item.kind = kFunction;
    }
    // Header rows are titles for the function list and cannot be completed to, so they are taken
    // out before sorting.
    std::erase_if(generalCandidates, [](const CalcListItem& item) { return item.kind == kHeader; });
    // The sort is stable: where names compare equal, the order of insertion holds, which is
    // occurrence, then context field, then function.
    std::ranges::stable_sort(generalCandidates, [](const CalcListItem& a, const CalcListItem& b) {
        return CompareCalcNames(a.name, b.name) < 0;
    });
    completion.SetCandidates(generalCandidates, parameterCandidates, parameterFunctionName);
}

void CalcModel::GetEditedFormula(unistring& text, int32_t& start, int32_t& length) {
    edit.GetEditedFormula(text, start, length);
}

void CalcModel::SetEditedFormula(const unistring& text, int32_t start, int32_t length) {
    edit.SetEditedFormula(text, start, length);
}

std::vector<ICalcCompletionResult*> CalcModel::GetFunctions(const unistring& filter, int32_t view) {
    // The custom-function rows are shared by every open editor; they must be
    // this model's file's before they are shown.
    RebuildSharedFunctionRows(GetFileUser());
    std::vector<CalcListItem> items;
    AppendRowsAsItems(GetFunctionRows(filter, view), items);
    // Destroys the entries returned by the previous call. The new ones carry the filter as typed
    // text, so their runs highlight what it matched.
    functionResults.clear();
    std::vector<ICalcCompletionResult*> results;
    for (const CalcListItem& item : items) {
        functionResults.push_back(std::make_unique<NativeCalcCompletionResult>(item, filter));
        results.push_back(functionResults.back().get());
    }
    return results;
}

// Asks the completion engine for candidates and wraps them in result objects in the same order, so
// a row's index can go straight to ApplyCompletion. The default index, the prefix and the context
// flag are filled in by the engine.
std::vector<ICalcCompletionResult*> CalcModel::GetCompletions(const unistring& text, int32_t caret,
                                                              int32_t& defaultIndex, unistring& prefix,
                                                              bool& functionContext) {
    completionResults.clear();
    const std::vector<const CalcListItem*> candidates =
        completion.GetCompletions(text, caret, defaultIndex, prefix, functionContext);
    // Moves the stored selection to the caret the engine settled on, so this has to follow the
    // engine call. The formula and the selection length are written back as they were read.
    if (!text.empty()) {
        unistring formula;
        int32_t start = 0;
        int32_t length = 0;
        edit.GetEditedFormula(formula, start, length);
        edit.SetEditedFormula(formula, completion.GetCaret(), length);
    }
    if (!functionContext) ParameterPrefixChanged(prefix);
    // Only parameter words carry the typed text, so that their runs light it.
    const unistring lit = functionContext ? unistring() : prefix;
    std::vector<ICalcCompletionResult*> results;
    for (const CalcListItem* item : candidates) {
        completionResults.push_back(std::make_unique<NativeCalcCompletionResult>(*item, lit));
        results.push_back(completionResults.back().get());
    }
    return results;
}

bool CalcModel::ApplyCompletion(int32_t index, unistring& text, int32_t& start, int32_t& length,
                                bool& completeAgain) {
    // The index refers to the list from the latest GetCompletions call; before any such call the
    // list is empty and every index is refused.
    if (index < 0 || static_cast<size_t>(index) >= completionResults.size()) return false;
    unistring formula;
    const bool inserted = completion.ApplyCompletion(index, formula, start, length, completeAgain);
    // The selection is the window's to show; the model's stays where it was.
    unistring old;
    int32_t oldStart = 0;
    int32_t oldLength = 0;
    // The new formula is stored with the old selection, while start and length return the new
    // selection to the caller.
    edit.GetEditedFormula(old, oldStart, oldLength);
    edit.SetEditedFormula(formula, oldStart, oldLength);
    text = formula;
    return inserted;
}

bool CalcModel::InsertOperator(int32_t number) {
    return edit.InsertOperator(number);
}

bool CalcModel::InsertField(IFieldResult* field) {
    if (!field || !field->GetFieldSpec()) return false;
    const DBFieldSpec& fieldSpec = *field->GetFieldSpec();
    // A field of the context occurrence is first named without its occurrence and then goes
    // through QualifyFieldName, the same step the completion uses. In the portal filter dialog
    // even context fields take the fully qualified form.
    const bool contextField = fieldSpec.GetTableAliasKey() == contextKey && GetDialogType() != kCalcDialogPortalFilter;
    unistring name = fieldSpec.GetName(GetFileUser(), contextField ? DBFieldSpec::kNameFormula
                                                              : DBFieldSpec::kNameFormulaQualified);
    if (contextField) QualifyFieldName(name);
    return edit.InsertName(name);
}

bool CalcModel::InsertFunction(ICalcCompletionResult* function) {
    if (!function) return false;
    return edit.InsertFunction(function->GetName(), function->GetPrototype(), function->IsParameterCategory());
}

bool CalcModel::HasCurrentLayout() {
    return fieldTableChooser && fieldTableChooser->HasLayout();
}

int32_t CalcModel::GetFieldTableIndex() {
    // The chooser's selection number is one higher than the row index used by GetKeyByIndex.
    // Without a chooser the answer is -1.
    return fieldTableChooser ? fieldTableChooser->GetSelectionNumber() - 1 : -1;
}

// Selects a row of the field table pop-up: an occurrence, or the layout's own fields in row 0 when
// there is a layout. The formula context follows an occurrence but not the layout row, which
// returns early.
void CalcModel::SetFieldTableIndex(int32_t row) {
    if (!fieldTableChooser) return;
    KTSerialKey<9> key;
    const bool occurrence = fieldTableChooser->GetKeyByIndex(row, key);
    // A row without an occurrence (separator, heading) keeps the current
    // choice, the layout's fields too.
    if (!occurrence && showLayoutFields) return;
    showLayoutFields = false;
    // Selecting the unknown key clears the occurrence, so GetFieldTableKey reports none while the
    // layout's fields are shown.
    if (row == 0 && HasCurrentLayout()) {
        showLayoutFields = true;
        fieldTableChooser->RebuildFieldList();
        fieldTableChooser->SelectByTableKey(KUnknown);
        return;
    }
    // Reached by a separator or heading while an occurrence is shown: the current key is selected
    // again, so the pop-up does not stay on a row without fields.
    if (!occurrence) key = GetFieldTableKey();
    fieldTableChooser->SelectByTableKey(key);
    ApplyFieldTableAsContext();
}

void CalcModel::GetContextTableRows(std::vector<unistring>& names) const {
    names.clear();
    if (!contextChooser) return;
    // Separators get an entry as well, which keeps each position in the list equal to the row
    // number that SetContextTableIndex expects.
    for (int32_t row = 0; row < contextChooser->GetItemCount(); ++row) {
        const CatalogUIItem* item = contextChooser->GetItem(row);
        names.push_back(item->IsSeparator() ? unistring(SharedConstants::kSeparatorName) : RowText(catalog, *item));
    }
}

void CalcModel::GetFieldTableItems(std::vector<unistring>& texts, std::vector<bool>& enabled) {
    texts.clear();
    enabled.clear();
    if (!fieldTableChooser) return;
    // A refill of the layout variant comes back to its layout row: the
    // occurrence chosen since is chosen again.
    const KTSerialKey<9> chosen = GetFieldTableKey();
    fieldTableChooser->Refresh();
    if (!showLayoutFields) fieldTableChooser->SelectByTableKey(chosen);
    // Texts and enabled flags grow in step, one of each per row, so both can be indexed by the
    // pop-up's row number. Rows at indent level 1 are set off with four spaces.
    for (int32_t row = 0; row < fieldTableChooser->GetItemCount(); ++row) {
        const CatalogUIItem* item = fieldTableChooser->GetItem(row);
        if (item->IsSeparator())
            texts.push_back(unistring(SharedConstants::kSeparatorName));
        else
            texts.push_back(item->GetIndent() == 1 ? unistring(u"    " + RowText(catalog, *item))
                                                   : RowText(catalog, *item));
        enabled.push_back(item->IsEnabled());
    }
}

std::vector<IFieldResult*> CalcModel::GetFields(const unistring& filter, int32_t ordering) {
    // Filtered and unfiltered results are kept apart, so asking for one leaves pointers into the
    // other valid. A new request of the same kind frees the earlier results.
    auto& list = filter.empty() ? allFieldResults : filteredFieldResults;
    list.clear();
    // The layout's fields come in the layout chooser's own order; the requested ordering is
    // neither used nor remembered for them.
    if (showLayoutFields && HasCurrentLayout()) return GetLayoutFields(filter, list);
    const KTSerialKey<9> table = GetFieldTableKey();
    DBFieldCatalog* fields =
        table == KTSerialKey<9>(KUnknown) ? nullptr : GetFileUser().GetFieldCatalog(catalog.GetBaseTableKey(table));
    std::vector<IFieldResult*> results;
    if (!fields) return results;
    // Remembered only once a field catalog has been found, so a request without a table leaves the
    // previous order in place.
    fieldOrder = ordering;
    // Names get a leading "::" when the pop-up is grouped and the table is not the formula's
    // context. With an unknown context nothing is marked, as there is nothing to be related to.
    const bool qualify =
        fieldTableChooser->IsGrouped() && !(contextKey == KTSerialKey<9>(KUnknown)) && !(table == contextKey);
    const unistring folded = FoldCase(filter);
    for (const KTSerialKey<9>& key : fields->GetOrdered(ordering)) {
        const DBField field(*fields, key);
        const DBFieldSpec fieldSpec(table, key);
        unistring name = fieldSpec.GetName(GetFileUser(), DBFieldSpec::kNameList);
        // Matches anywhere in the name without regard to case. The test comes before the "::" is
        // added, so that mark takes no part in it.
        if (!filter.empty() && FoldCase(name).find(folded) == unistring::npos) continue;
        if (qualify) name = u"::" + name;
        list.push_back(std::make_unique<NativeFieldResult>(name, field.GetFieldType(), field.GetDataType(), fieldSpec,
                                                           field.GetOptions(), false));
        results.push_back(list.back().get());
    }
    return results;
}

// Lists the fields placed on the layout. Those of the layout's own occurrence appear under the
// bare field name, others with their qualified name.
std::vector<IFieldResult*> CalcModel::GetLayoutFields(const unistring& filter,
                                                      std::vector<std::unique_ptr<NativeFieldResult>>& list) {
    std::vector<IFieldResult*> results;
    const KTSerialKey<9> layoutTable = fieldTableChooser->GetContextKey();
    // A filter holding a word break is looked for anywhere in the name,
    // otherwise at its beginning.
    const bool anywhere = filter.find_first_of(u"_ \u2010()") != unistring::npos;
    DBFieldSpec placed;
    for (int32_t index = 0; fieldTableChooser->GetFieldSpec(placed, index); ++index) {
        DBFieldCatalog* fields = GetFileUser().GetFieldCatalog(catalog.GetBaseTableKey(placed.GetTableAliasKey()));
        // Skips a field whose table has no field catalog here; the loop still goes on to the next
        // index and ends when the chooser has no more fields.
        if (!fields) continue;
        const DBField field(*fields, placed.GetFieldKey());
        const unistring name = placed.GetName(GetFileUser(), placed.GetTableAliasKey() == layoutTable
                                                               ? DBFieldSpec::kNameField
                                                               : DBFieldSpec::kNameQualified);
        // For the field "First Name", the filter "fi" keeps it as a beginning and "t N" keeps it
        // because of the space, but "Na" does not.
        if (!filter.empty() && !(anywhere ? name.find(filter) != unistring::npos : StartsWithFolded(name, filter)))
            continue;
        list.push_back(std::make_unique<NativeFieldResult>(name, field.GetFieldType(), field.GetDataType(), placed,
                                                           field.GetOptions(), false));
        results.push_back(list.back().get());
    }
    return results;
}

// Switches the occurrence the formula is evaluated from. The result tells whether the field pop-up
// was refilled, so false can also follow a successful switch. A row without an occurrence changes
// nothing.
bool CalcModel::SetContextTableIndex(int32_t row) {
    KTSerialKey<9> key;
    if (!contextChooser || !contextChooser->GetKeyByIndex(row, key)) return false;
    contextChooser->SelectByTableKey(key);
    contextKey = key;
    KTSerialKey<9> shown;
    // While the layout row is selected the field chooser has no occurrence, so it is given the new
    // context before the relations are regrouped around it.
    if (!fieldTableChooser->GetSelectedKey(shown)) fieldTableChooser->SetSelectedKey(contextKey);
    const bool refilled = fieldTableChooser->SetRelationContext(contextKey, false, true, true, false);
    // The completion offers the fields of the occurrence the formula is now
    // evaluated from.
    RebuildCandidates();
    return refilled;
}

int32_t CalcModel::GetContextTableIndex() {
    return contextChooser ? contextChooser->GetSelectedIndex() : -1;
}

unistring CalcModel::GetDataTypeName(int32_t dataType) {
    return DataTypeNameUpTo(dataType, kResultBoolean);
}

int32_t CalcModel::GetFunctionsView() {
    OVScriptingPreferencesModel preferences;
    preferences.Load();
    // The preference is a yes-or-no flag, so just views 0 and 1 come back from it.
    return preferences.GetFunctionsFilter() ? 1 : 0;
}

// Any view other than 0 is stored as the flag, so view 5 would be read back as 1. Loading before
// saving carries the other scripting preferences over unchanged.
void CalcModel::SetFunctionsView(int32_t view) {
    OVScriptingPreferencesModel preferences;
    preferences.Load();
    preferences.SetFunctionsFilter(view != 0);
    preferences.Save();
}

void CalcModel::SavePanelWidths(const std::vector<int32_t>& widths) {
    // Both widths are needed, left first and right second; a shorter list is ignored and entries
    // beyond the second are not stored.
    if (widths.size() < 2) return;
    XGetAppRegistry().Write(kPanelSection, kLeftPanelValue, widths[0]);
    XGetAppRegistry().Write(kPanelSection, kRightPanelValue, widths[1]);
}

std::vector<int32_t> CalcModel::LoadPanelWidths() {
    int32_t left = -1;
    int32_t right = -1;
    // A width that cannot be read is set back to -1, whatever the failed read left in the
    // variable. The result holds two entries in the order SavePanelWidths takes them.
    if (!XGetAppRegistry().Read(kPanelSection, kLeftPanelValue, left)) left = -1;
    if (!XGetAppRegistry().Read(kPanelSection, kRightPanelValue, right)) right = -1;
    return {left, right};
}

// Reacts to changes in this model's own file, and there only to the function catalog or the field
// catalog of the context's base table. With an unknown context, function changes alone count.
void CalcModel::OnCatalogChange(DBFileUser& fileUser, const KTAbstractKey& catalogKey, const KTAbstractKey&) {
    if (&fileUser != &GetFileUser()) return;
    bool concerned = catalogKey == KFunctionCatalog;
    if (!concerned && !(contextKey == KTSerialKey<9>(KUnknown))) {
        DBFieldCatalog* fields = GetFileUser().GetFieldCatalog(catalog.GetBaseTableKey(contextKey));
        concerned = fields && fields->IsCatalogKey(catalogKey);
    }
    if (!concerned) return;
    // The candidates are rebuilt before the observer is told, so a refresh it starts at once
    // already sees the new ones.
    RebuildCandidates();
    if (observer) observer->RefreshRequested();
}
