/*
 * Copies tables, fields and themes into a file's catalogs, keeping names unique and logging what
 * was renamed or refused. An item pairs a catalog with a member key; a destination item has no key
 * until Create gives it one. For tables and fields, Create makes the members and Read then brings
 * over the field settings, while a theme is finished by Create. Create also records the new names
 * in a shared remap. Summaries and formulas are rewritten through it, so the fields they name must
 * be created before Read runs on the field using them.
 */
#include "ovengine/ItemEx.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBUniqueName.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVTheme.h"
#include "ovengine/OVThemeCatalog.h"
#include "ovengine/ThemeDef.h"

#include <algorithm>

namespace Quarn {

namespace {

using namespace ItemTransferText;

unistring ItemNumberText(int64_t value) { return unistring::FromNumber(value); }

/// Unique among one catalog's names, and a second's when given.
class ItemUniqueName : public DBUniqueName {
public:
    ItemUniqueName(const DBCatalog& catalog, const DBCatalog* also)
        : DBUniqueName(DBCatalog::kMaxNameLength), mCatalog(catalog), mAlso(also) {}
    bool IsUniqueName(const unistring& name) const override {
        // The name must pass CheckName in both catalogs; without a second one the first decides
        // alone.
        return !mCatalog.CheckName(name, KUnknown).IsError() && (!mAlso || !mAlso->CheckName(name, KUnknown).IsError());
    }

private:
    const DBCatalog& mCatalog;
    const DBCatalog* mAlso;
};

/// The occurrence catalog of the file the catalog is of.
DBTableAliasCatalog* ItemOccurrencesOf(const DBCatalog& catalog) {
    DBFileUser* user = catalog.GetFileUser();
    return user ? &user->GetTableAliasCatalog() : nullptr;
}

// Takes the first match in the catalog's list order, so a table with several occurrences gives the
// same one as long as that order stands. KUnknown means the table has no occurrence.
KTSerialKey<9> ItemFirstOccurrenceOf(DBTableAliasCatalog& occurrences, const KTAbstractKey& tableKey) {
    for (const KTSerialKey<9>& key : occurrences.GetOrder(KList))
        if (occurrences.GetBaseTableKey(key) == tableKey) return key;
    return KTSerialKey<9>(KUnknown);
}

unistring ItemFormulaName(const unistring& name) {
    return DBCalcScan::ValidFieldName(name) ? name : DBCalcScan::QuoteName(name);
}

// Collects the field references in tree order, which need not be text order. The pointers lead
// into the tree, so the formula that owns it must outlive the list.
void CollectItemFieldNodes(const DBCalcNode& node, std::vector<const DBCalcNode*>& out) {
    if (node.kind == DBCalcNode::kField) out.push_back(&node);
    for (const DBCalcNode& child : node.children) CollectItemFieldNodes(child, out);
}

/// The formula kept for the user when it cannot be kept as a formula: its
/// text inside a comment, so that it reads nothing and names nothing.
unistring ItemRefusedFormula(const unistring& text) {
    unistring kept = text;
    for (size_t at = kept.find(u"*/"); at != unistring::npos; at = kept.find(u"*/", at + 2)) kept.replace(at, 2, u"* /");
    return u"/* " + kept + u" */ \"\"";
}

} // namespace

// ---------------------------------------------------------------- the log

UniversalPath ItemImportEventLogger::LogPathFor(const DBFileUser& file) {
    return file.GetPath().GetParent().Append(u"Import.log");
}

ItemImportEventLogger::ItemImportEventLogger(const DBFileUser& file) : DBLogger(LogPathFor(file)) {
    // The file's name becomes the bottom of the name stack, and item names are pushed above it.
    SetItemName(file.GetFileName(), false);
}

// With push the name goes one level deeper and needs a matching PopItemName; without it the whole
// stack is replaced by this one name.
void ItemImportEventLogger::SetItemName(const unistring& name, bool push) {
    if (!push) mNames.clear();
    mNames.push_back(name);
    UpdatePrintName();
}

void ItemImportEventLogger::PopItemName() {
    if (!mNames.empty()) mNames.pop_back();
    UpdatePrintName();
}

void ItemImportEventLogger::UpdatePrintName() {
    unistring joined;
    // The names "Library", "Orders" and "Total" join as "Library / Orders / Total".
    for (const unistring& name : mNames) joined += (joined.empty() ? u"" : u" / ") + name;
    SetPrintName(joined);
}

void ItemImportEventLogger::LogError(const DBError& error, const unistring& text, bool count) {
    DBLogger::Log(kGroup, kLogError, {ItemNumberText(error.GetError()), text});
    if (count) ++mErrors;
}

void ItemImportEventLogger::LogRenamed(const unistring& from, const unistring& to) {
    DBLogger::Log(kGroup, kLogRenamed, {from, to});
    ++mRenamed;
}

// An empty parameter is logged as no parameter at all, not as an empty one. The third number is
// not used.
void ItemImportEventLogger::Log(int32_t group, int32_t id, int32_t, const unistring& parameter) {
    DBLogger::Log(group, id, parameter.empty() ? std::vector<unistring>{} : std::vector<unistring>{parameter});
}

// ---------------------------------------------------------------- members

bool DBCatalogMemberEx::Exists() const { return !(mKey == KUnknown) && mCatalog->MemberExists(mKey); }

unistring DBCatalogMemberEx::GetName() const { return Exists() ? mCatalog->GetMemberName(mKey) : unistring(); }

DBError DBCatalogMemberEx::Delete() {
    // Deleting a member that is not there counts as success, so a caller may delete after a Create
    // that failed.
    if (!Exists()) return DBError();
    return mCatalog->DeleteMember(mKey);
}

// Does nothing for a success or without a logger, so callers can hand over a result untested.
void DBCatalogMemberEx::NoteError(const DBError& error, const unistring& what) const {
    if (mLogger && error.IsError()) mLogger->LogError(error, what, true);
}

// The name is both input and result: on success it holds the name to use, which may differ from
// the one passed in. False means no unique name could be made.
bool MakeUniqueItemName(unistring& name, const DBCatalog& catalog, const DBCatalog* alsoUnique) {
    ItemUniqueName namer(catalog, alsoUnique);
    return namer.MakeName(name, false);
}

// ---------------------------------------------------------------- remaps

void DBTableFieldNameRemap::AddTable(const unistring& sourceName, const Table& destination) {
    // Names are folded before they become keys, so "Orders" and "ORDERS" share one entry, and
    // adding a table again replaces its destination.
    mTables[FoldCase(sourceName)] = destination;
}

void DBTableFieldNameRemap::AddField(const unistring& sourceTable, const unistring& sourceField,
                                     const unistring& destinationField) {
    // The key pairs table and field, so fields of the same name in two source tables keep separate
    // destinations.
    mFields[{FoldCase(sourceTable), FoldCase(sourceField)}] = destinationField;
}

const DBTableFieldNameRemap::Table* DBTableFieldNameRemap::FindTable(const unistring& sourceTable) const {
    auto found = mTables.find(FoldCase(sourceTable));
    return found == mTables.end() ? nullptr : &found->second;
}

unistring DBTableFieldNameRemap::RemapTableName(const unistring& sourceTable) const {
    const Table* table = FindTable(sourceTable);
    return table ? table->name : unistring();
}

// An empty result means the field was not recorded. Callers treat that as a missing field, which
// is why fields that keep their names must be recorded too.
unistring DBTableFieldNameRemap::RemapFieldName(const unistring& sourceTable, const unistring& sourceField) const {
    auto found = mFields.find({FoldCase(sourceTable), FoldCase(sourceField)});
    return found == mFields.end() ? unistring() : found->second;
}

OVFieldNameRemap::OVFieldNameRemap(const KTAbstractKey& baseTableKey, DBTableAliasCatalog& occurrences)
    : mBaseTableKey(baseTableKey), mOccurrences(occurrences) {}

// For fields brought into an existing table: a source table not yet known is mapped to that one
// base table and its first occurrence. This lets formulas that refer to the source table resolve
// to the destination table, even when the two names differ.
void OVFieldNameRemap::NoteSourceTable(const unistring& sourceTable) {
    if (FindTable(sourceTable)) return;
    DBTableCatalog tables(mOccurrences.GetFile());
    AddTable(sourceTable, {tables.GetMemberName(mBaseTableKey), mBaseTableKey,
                           ItemFirstOccurrenceOf(mOccurrences, mBaseTableKey)});
}

// ---------------------------------------------------------------- tables

DBTableExBase::DBTableExBase(DBTableCatalog& catalog, const KTAbstractKey& key)
    : DBCatalogMemberEx(catalog, key, nullptr) {}

// A destination item: it has no key until Create succeeds, and Create refuses to work without the
// remap given here.
DBTableExBase::DBTableExBase(DBTableCatalog& catalog, OVTableNameRemap& remap, ItemImportEventLogger* logger)
    : DBCatalogMemberEx(catalog, KUnknown, logger), mRemap(&remap) {}

// The cast holds because both constructors take a DBTableCatalog; the same pattern serves
// DBFieldEx with its field catalog.
DBTableCatalog& DBTableExBase::GetTableCatalog() const { return static_cast<DBTableCatalog&>(*mCatalog); }

// Makes the table, an occurrence of the same name and the fields within one transaction. The
// result can be the quoting warning although the table was committed, so a caller must not take
// every error for a failure.
DBError DBTableExBase::Create(ItemEx& sourceItem) {
    auto* source = dynamic_cast<DBTableExBase*>(&sourceItem);
    DBTableAliasCatalog* occurrences = ItemOccurrencesOf(*mCatalog);
    if (!source || !mRemap || !occurrences) return DBError(DBError::kInvalidRequest);
    const unistring sourceName = source->GetName();
    unistring name = sourceName;
    // The name has to be free among tables and occurrences alike, because both members are created
    // with it.
    if (!MakeUniqueItemName(name, *mCatalog, occurrences)) {
        NoteError(DBError(DBError::kNameInUse), sourceName);
        return DBError(DBError::kNameInUse);
    }
    // The table, its occurrence and its fields come together or not at all.
    KTTransaction transaction(mCatalog->GetFile());
    DBError error = transaction.GetError();
    KTSerialKey<9> key;
    if (!error.IsError()) error = GetTableCatalog().CreateTable(name, key);
    if (!error.IsError()) error = occurrences->CreateTableAlias(name, key, mOccurrenceKey);
    if (error.IsError()) {
        NoteError(error, sourceName);
        return error;
    }
    mKey = key;
    // The table is recorded before its fields are made, so lookups of the source name already find
    // the new table and occurrence.
    mRemap->AddTable(sourceName, {name, key, mOccurrenceKey});
    if (mLogger) mLogger->SetItemName(name, true);
    DBError fields = CreateFields(*source);
    if (mLogger) mLogger->PopItemName();
    // Only the warnings of names that need quoting leave the table standing.
    if (fields.IsError() && fields.GetError() != DBError::kFieldNameNeedsQuoting && fields.GetError() != 413) {
        // The keys were given inside a transaction that is not being committed, so they are
        // cleared and the item does not point at a table that will not stay.
        mKey = KTSerialKey<9>(KUnknown);
        mOccurrenceKey = KTSerialKey<9>(KUnknown);
        return fields;
    }
    if (error = transaction.Commit(); error.IsError()) {
        mKey = KTSerialKey<9>(KUnknown);
        mOccurrenceKey = KTSerialKey<9>(KUnknown);
        NoteError(error, sourceName);
        return error;
    }
    // The renaming is logged after the commit, so the log reports it for a table that really
    // stands.
    if (name != sourceName && mLogger) mLogger->LogRenamed(sourceName, name);
    return fields;
}

// The second step after Create: passes the source on to the field settings, with the table's name
// pushed on the log for as long as it takes.
DBError DBTableExBase::Read(ItemEx& sourceItem) {
    auto* source = dynamic_cast<DBTableExBase*>(&sourceItem);
    if (!source) return DBError(DBError::kInvalidRequest);
    if (mLogger) mLogger->SetItemName(GetName(), true);
    DBError error = ReadFields(*source);
    if (mLogger) mLogger->PopItemName();
    return error;
}

DBError DBTableExBase::Delete() {
    if (!Exists()) return DBError();
    KTTransaction transaction(mCatalog->GetFile());
    DBError error = transaction.GetError();
    DBTableAliasCatalog* occurrences = ItemOccurrencesOf(*mCatalog);
    // The occurrence is deleted ahead of the table it is based on, and one transaction covers
    // both. An occurrence that is unset or already gone is passed over.
    if (!error.IsError() && occurrences && !(mOccurrenceKey == KUnknown) && occurrences->MemberExists(mOccurrenceKey))
        error = occurrences->DeleteMember(mOccurrenceKey);
    if (!error.IsError()) error = mCatalog->DeleteMember(mKey);
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

// ---------------------------------------------------------------- fields

DBFieldEx::DBFieldEx(DBFieldCatalog& catalog, const KTAbstractKey& key) : DBCatalogMemberEx(catalog, key, nullptr) {}

DBFieldEx::DBFieldEx(DBFieldCatalog& catalog, DBTableFieldNameRemap& remap, ItemImportEventLogger* logger)
    : DBCatalogMemberEx(catalog, KUnknown, logger), mRemap(&remap) {}

DBFieldCatalog& DBFieldEx::GetFieldCatalog() const { return static_cast<DBFieldCatalog&>(*mCatalog); }

unistring DBFieldEx::GetTableName() const {
    DBTableCatalog tables(mCatalog->GetFile());
    return tables.GetMemberName(GetFieldCatalog().GetBaseTableKey());
}

// Makes the field with its name, data type and field type and leaves the other settings to Read.
// Formulas can name fields in either direction, so their settings have to wait until the fields
// exist.
DBError DBFieldEx::Create(ItemEx& sourceItem) {
    auto* source = dynamic_cast<DBFieldEx*>(&sourceItem);
    if (!source || !mRemap || !source->Exists()) return DBError(DBError::kInvalidRequest);
    const unistring sourceTable = source->GetTableName();
    // Gives the remap a chance to map the source table before the field is recorded under it.
    mRemap->NoteSourceTable(sourceTable);
    const unistring sourceName = source->GetName();
    unistring name = sourceName;
    if (!MakeUniqueItemName(name, *mCatalog)) {
        NoteError(DBError(DBError::kFieldNameInUse), sourceName);
        return DBError(DBError::kFieldNameInUse);
    }
    DBField from(source->GetFieldCatalog(), source->GetKey());
    KTSerialKey<9> key;
    DBError error = GetFieldCatalog().CreateField(name, from.GetDataType(), key, from.GetFieldType());
    if (error.IsError()) {
        NoteError(error, sourceName);
        return error;
    }
    mKey = key;
    // Recorded even when the name did not change, since RemapFieldName answers empty for an
    // unrecorded field.
    mRemap->AddField(sourceTable, sourceName, name);
    if (name != sourceName && mLogger) mLogger->LogRenamed(sourceName, name);
    // A name a formula must quote is a warning: the field stands.
    if (!DBField::IsPlainFieldName(name)) return DBError(DBError::kFieldNameNeedsQuoting);
    return DBError();
}

// Copies the settings of an existing source field onto the field that Create made; both must
// exist. Formulas and summaries are translated to the destination's names, while value lists and
// lookups are dropped and logged.
DBError DBFieldEx::Read(ItemEx& sourceItem) {
    auto* source = dynamic_cast<DBFieldEx*>(&sourceItem);
    if (!source || !source->Exists() || !Exists()) return DBError(DBError::kInvalidRequest);
    DBField from(source->GetFieldCatalog(), source->GetKey());
    DBField to(GetFieldCatalog(), mKey);
    if (mLogger) mLogger->SetItemName(GetName(), true);
    KTTransaction transaction(mCatalog->GetFile());
    DBError error = transaction.GetError();
    // Each setting is copied where it differs; the first failure is kept and
    // the rest still copied, so that one refused setting loses no other.
    auto copy = [&error](DBError result) {
        if (result.IsError() && !error.IsError()) error = result;
    };
    // Repetitions come early because the global values further down are set for repetitions up to
    // the source's count.
    if (from.GetMaxRepetitions() != to.GetMaxRepetitions()) copy(to.SetMaxRepetitions(from.GetMaxRepetitions()));
    // Working copies of the option bits: what cannot be carried over is cleared from them, and the
    // result is written once near the end.
    uint32_t options = from.GetOptions();
    uint32_t validation = from.GetValidationOptions();
    if (from.GetIndexLanguage() != to.GetIndexLanguage()) copy(to.SetIndexLanguage(from.GetIndexLanguage()));
    if (from.GetIndexingChoice() != to.GetIndexingChoice()) copy(to.SetIndexingChoice(from.GetIndexingChoice()));
    if ((options & DBField::kOptionEntryVariable) && from.GetEntryVariable() != to.GetEntryVariable())
        copy(to.SetEntryVariable(from.GetEntryVariable()));
    if (from.GetSerialIncrement() != to.GetSerialIncrement()) copy(to.SetSerialIncrement(from.GetSerialIncrement()));
    if (from.GetNextSerialValue() != to.GetNextSerialValue()) copy(to.SetNextSerialValue(from.GetNextSerialValue()));
    if (from.GetEntryConstant() != to.GetEntryConstant()) copy(to.SetEntryConstant(from.GetEntryConstant()));
    if (from.GetValidRangeMinValue() != to.GetValidRangeMinValue() ||
        from.GetValidRangeMaxValue() != to.GetValidRangeMaxValue())
        copy(to.SetValidRangeValues(from.GetValidRangeMinValue(), from.GetValidRangeMaxValue()));
    // A source length of 0 is not copied, so the destination's own setting stays.
    if (from.GetValidMaxDataLength() > 0) copy(to.SetValidMaxDataLength(from.GetValidMaxDataLength()));
    if (from.GetValidationMessage() != to.GetValidationMessage())
        copy(to.SetValidationMessage(from.GetValidationMessage()));
    if (from.GetLookupConstant() != to.GetLookupConstant()) copy(to.SetLookupConstant(from.GetLookupConstant()));
    // A value list is the source file's: the destination has none of its keys.
    if (validation & DBField::kValidValueList) {
        validation &= ~DBField::kValidValueList;
        if (mLogger) mLogger->LogError(DBError(DBError::kValueListFieldMissing), GetName(), true);
    }
    // A lookup reads through the source's relationships, which are not copied.
    if (options & DBField::kOptionLookup) {
        options &= ~DBField::kOptionLookup;
        if (mLogger) mLogger->LogError(DBError(DBError::kDataMissing), GetName(), true);
    }
    for (int32_t selector :
         {DBField::kCalcFormula, DBField::kCalcAutoEnter, DBField::kCalcValidation, DBField::kCalcStoragePath}) {
        KTSerialKey<9> context;
        unistring text;
        // A formula that cannot be fetched is passed over. The text is fetched here just to learn
        // that, and CopyFormula reads it again.
        if (from.GetCalculationText(selector, context, text).IsError()) continue;
        // A refused formula (kUserCancel here) was logged and kept as a comment.
        if (const DBError result = CopyFormula(*source, selector, context);
            result.IsError() && result.GetError() != DBError::kUserCancel)
            copy(result);
    }
    // A refused auto-enter or validation formula is not left acting.
    KTSerialKey<9> context;
    unistring kept;
    if ((options & DBField::kOptionEntryCalc) && !to.GetCalculationText(DBField::kCalcAutoEnter, context, kept).IsError() &&
        kept.starts_with(u"/* "))
        options &= ~DBField::kOptionEntryCalc;
    if ((validation & DBField::kValidCalc) &&
        !to.GetCalculationText(DBField::kCalcValidation, context, kept).IsError() && kept.starts_with(u"/* "))
        validation &= ~DBField::kValidCalc;
    // The option bits are written after the formulas, because whether the calculation bits stay
    // depends on how the copying went.
    if (options != to.GetOptions()) copy(to.SetOptions(options));
    if (validation != to.GetValidationOptions()) copy(to.SetValidationOptions(validation));
    if (from.GetFieldType() == DBField::kFieldTypeSummary) copy(CopySummary(*source));
    if (from.IsGlobalData()) {
        for (uint16_t repetition = 1; repetition <= uint16_t(from.GetMaxRepetitions()); ++repetition) {
            DBData value;
            // A repetition whose value cannot be read is skipped, and the ones after it are still
            // copied.
            if (!from.GetGlobalValue(value, repetition).IsError()) copy(to.SetGlobalValue(value, repetition));
        }
    }
    if (!error.IsError()) error = transaction.Commit();
    NoteError(error, GetName());
    if (mLogger) mLogger->PopItemName();
    return error;
}

// Translates the summary's two field references into the destination table. If one cannot be
// found, that is logged and the definition is left unset, but success is returned so that Read
// goes on.
DBError DBFieldEx::CopySummary(DBFieldEx& source) {
    DBField from(source.GetFieldCatalog(), source.GetKey());
    DBField::SummaryDef summary;
    if (from.GetSummaryDef(summary).IsError()) return DBError();
    // The summarised fields are of the field's own table: found by their
    // names as the transfer gave them.
    const unistring sourceTable = source.GetTableName();
    DBTableAliasCatalog* occurrences = ItemOccurrencesOf(*mCatalog);
    if (!occurrences) return DBError(DBError::kInvalidRequest);
    const KTSerialKey<9> occurrence = ItemFirstOccurrenceOf(*occurrences, GetFieldCatalog().GetBaseTableKey());
    bool missing = false;
    auto remap = [&](const DBFieldSpec& spec) {
        // A reference that names no field is passed through as it is and does not count as
        // missing.
        if (spec.GetFieldKey() == KUnknown) return spec;
        const unistring name = source.GetFieldCatalog().GetMemberName(spec.GetFieldKey());
        unistring mapped = mRemap->RemapFieldName(sourceTable, name);
        KTSerialKey<9> key;
        // Both lookups are needed: the remap tells what the field was renamed to, and the catalog
        // confirms that the destination has it.
        if (mapped.empty() || !GetFieldCatalog().GetKeyByName(mapped, key)) {
            missing = true;
            return DBFieldSpec();
        }
        return DBFieldSpec(occurrence, key, spec.GetRepetition());
    };
    summary.SetField(remap(summary.GetField()));
    summary.SetAuxField(remap(summary.GetAuxField()));
    if (missing) {
        if (mLogger) mLogger->LogError(DBError(DBError::kDataMissing), GetName(), true);
        return DBError();
    }
    return DBField(GetFieldCatalog(), mKey).SetSummaryDef(summary);
}

// Rewrites one formula to the destination's names and stores it. Success means it was stored as a
// working formula; kUserCancel means it was refused and has been dealt with, which Read does not
// count as a failure; other errors are real ones. A reference that finds no counterpart makes the
// whole formula refused, so no half-translated text is stored.
DBError DBFieldEx::CopyFormula(DBFieldEx& source, int32_t selector, const KTAbstractKey& sourceContext) {
    DBField from(source.GetFieldCatalog(), source.GetKey());
    DBField to(GetFieldCatalog(), mKey);
    KTSerialKey<9> context;
    unistring text;
    if (DBError error = from.GetCalculationText(selector, context, text); error.IsError()) return error;
    DBFileUser* sourceUser = source.GetParentCatalog().GetFileUser();
    DBFileUser* destinationUser = mCatalog->GetFileUser();
    if (!sourceUser || !destinationUser) return DBError(DBError::kInvalidRequest);
    DBTableAliasCatalog& sourceOccurrences = sourceUser->GetTableAliasCatalog();
    DBTableAliasCatalog& occurrences = destinationUser->GetTableAliasCatalog();
    DBTableCatalog& sourceTables = sourceUser->GetTableCatalog();

    // Where a source occurrence goes: the occurrence made with its copied
    // table, else an occurrence of the same name that the destination has.
    auto destinationOccurrence = [&](const KTAbstractKey& sourceOccurrence, unistring& tableName) {
        const unistring occurrenceName = sourceOccurrences.GetMemberName(sourceOccurrence);
        tableName = sourceTables.GetMemberName(sourceOccurrences.GetBaseTableKey(sourceOccurrence));
        // A copied table whose occurrence is unknown falls through to the search by occurrence
        // name.
        if (const DBTableFieldNameRemap::Table* table = mRemap->FindTable(tableName))
            if (!(table->occurrenceKey == KUnknown)) return KTSerialKey<9>(table->occurrenceKey);
        KTSerialKey<9> key(KUnknown);
        if (!occurrences.GetKeyByName(occurrenceName, key)) return KTSerialKey<9>(KUnknown);
        // The emptied table name tells the loop below that this occurrence was matched by its own
        // name, so the field name is used unchanged instead of going through the remap.
        tableName.clear();
        return key;
    };

    bool dangling = false;
    unistring ownTable;
    KTSerialKey<9> destinationContext = destinationOccurrence(sourceContext, ownTable);
    // Without a counterpart for the source's context, the formula is evaluated from the first
    // occurrence of the field's own table.
    if (destinationContext == KUnknown) destinationContext = ItemFirstOccurrenceOf(occurrences, GetFieldCatalog().GetBaseTableKey());
    unistring rewritten = text;
    DBCalcFormula formula;
    // Without a parsed tree the references cannot be located, so the formula is handled as a
    // refused one.
    if (from.GetCalculation(selector, formula).IsError()) {
        dangling = true;
    } else {
        std::vector<const DBCalcNode*> fields;
        CollectItemFieldNodes(formula.GetTree(), fields);
        // References are replaced from the last to the first, so that the positions of those still
        // to come stay valid. In "Qty * Net", turning Qty into Quantity first would move Net from
        // 6 to 11, while its node still says 6.
        std::sort(fields.begin(), fields.end(), [](auto* a, auto* b) { return a->begin > b->begin; });
        for (const DBCalcNode* node : fields) {
            // A span that is negative, empty or past the end of the text cannot be replaced, so
            // the formula is given up.
            if (node->begin < 0 || node->end <= node->begin || size_t(node->end) > rewritten.size()) {
                dangling = true;
                break;
            }
            unistring tableName;
            const KTSerialKey<9> occurrence = destinationOccurrence(node->tableAliasKey, tableName);
            const KTSerialKey<9> sourceBase = sourceOccurrences.GetBaseTableKey(node->tableAliasKey);
            DBFieldCatalog sourceFields(sourceUser->GetTableCatalog().GetFile(), sourceBase);
            const unistring fieldName = sourceFields.GetMemberName(node->fieldKey);
            // A field of a copied table goes by its recorded new name; one reached through an
            // occurrence of the same name keeps its own.
            unistring destinationField =
                tableName.empty() ? fieldName : mRemap->RemapFieldName(tableName, fieldName);
            if (occurrence == KUnknown || destinationField.empty()) {
                dangling = true;
                break;
            }
            // The destination must have the field under that name.
            DBFieldCatalog destinationFields(mCatalog->GetFile(), occurrences.GetBaseTableKey(occurrence));
            KTSerialKey<9> found;
            if (!destinationFields.GetKeyByName(destinationField, found)) {
                dangling = true;
                break;
            }
            const unistring span = rewritten.substr(size_t(node->begin), size_t(node->end - node->begin));
            unistring name = ItemFormulaName(destinationField);
            // The occurrence is written out when the source text did so or when the field lies
            // outside the formula's context. A bare name in the context stays bare.
            if (span.find(u"::") != unistring::npos || !(node->tableAliasKey == sourceContext))
                name = ItemFormulaName(occurrences.GetMemberName(occurrence)) + u"::" + name;
            // Repetition 1 is implied and left out; repetition 3 appends "[3]".
            if (node->repetition != 1) name += u"[" + ItemNumberText(node->repetition) + u"]";
            rewritten.replace(size_t(node->begin), size_t(node->end - node->begin), name);
        }
    }
    DBError error;
    if (!dangling) error = to.SetCalculation(selector, destinationContext, rewritten, 0, {});
    if (!dangling && !error.IsError()) return DBError();
    // Stored with no dangling name: the text stays for the user to mend.
    if (mLogger) {
        static constexpr const char16_t* kPurposes[] = {u"calculation", u"auto-enter", u"validation", u"storage path"};
        // The names stand in the numeric order of the formula selectors, and the clamp keeps the
        // index within the four. The base class's Log is called by name because this class's own
        // Log takes a single text, and here there are two.
        mLogger->DBLogger::Log(kGroup, kLogFormulaRefused, {kPurposes[std::clamp(selector, 0, 3)], text});
        mLogger->LogError(error.IsError() ? error : DBError(DBError::kDataMissing), GetName(), true);
    }
    // A refused storage path is cleared, not kept as a comment.
    if (selector == DBField::kCalcStoragePath) {
        (void)to.ClearCalculation(selector);
        return DBError(DBError::kUserCancel);
    }
    DBError kept = to.SetCalculation(selector, destinationContext, ItemRefusedFormula(text), 0, {});
    // If even the commented text cannot be stored, that error is returned in place of kUserCancel,
    // so Read records it as a failure.
    return kept.IsError() ? kept : DBError(DBError::kUserCancel);
}

// ---------------------------------------------------------------- themes

DBThemeEx::DBThemeEx(OVThemeCatalog& catalog, const KTAbstractKey& key, int32_t)
    : DBCatalogMemberEx(catalog, key, nullptr) {}

DBThemeEx::DBThemeEx(OVThemeCatalog& catalog, ItemImportEventLogger* logger)
    : DBCatalogMemberEx(catalog, KUnknown, logger) {}

// Reads the styles stored with the theme and, if there are none, those of the first layout that
// uses it. Success with an empty definition is possible: the file may have no layouts, or none
// that opens and has this theme.
DBError DBThemeEx::GetThemeDefinition(ThemeDef& theme) const {
    if (!Exists()) return DBError(DBError::kDataMissing);
    DBCatalogMember member(*mCatalog, mKey);
    KTPosition position;
    DBError error = position.SetAnchor(mCatalog->GetFile(), CatalogMemberPath(member));
    if (!error.IsError()) error = theme.Read(position);
    if (error.IsError() || !theme.IsEmpty()) return error;
    // A theme kept by name only: its styles are those its layouts keep.
    DBFileUser* user = mCatalog->GetFileUser();
    auto* file = dynamic_cast<OVFileUser*>(user);
    if (!file) return DBError();
    for (const KTSerialKey<9>& layoutKey : file->GetLayoutCatalog().GetOrder(KList)) {
        OVLayout layout(file->GetLayoutCatalog(), layoutKey);
        // A layout that cannot be opened is passed over, so it does not hide a later one that
        // could supply the styles.
        if (layout.Open().IsError() || !(layout.GetThemeKey() == mKey)) continue;
        return ThemeDef::ReadLayoutTheme(layout, theme);
    }
    return DBError();
}

DBError DBThemeEx::Create(ItemEx& sourceItem) {
    // The source is asked for through ThemeSource, not DBThemeEx, so another kind of item that
    // supplies a name and a definition will do as well.
    auto* source = dynamic_cast<ThemeSource*>(&sourceItem);
    if (!source) return DBError(DBError::kInvalidRequest);
    const unistring sourceName = source->GetThemeName();
    ThemeDef theme;
    // The definition is read before the transaction begins, so a source that cannot be read
    // changes nothing in the destination.
    if (DBError error = source->GetThemeDefinition(theme); error.IsError()) {
        NoteError(error, sourceName);
        return error;
    }
    unistring name = sourceName;
    if (!MakeUniqueItemName(name, *mCatalog)) {
        NoteError(DBError(DBError::kNameInUse), sourceName);
        return DBError(DBError::kNameInUse);
    }
    KTTransaction transaction(mCatalog->GetFile());
    DBError error = transaction.GetError();
    KTSerialKey<9> key;
    // A theme brought from elsewhere is the user's: custom, as a duplicate is.
    if (!error.IsError()) error = mCatalog->CreateMember(name, key, 0, OVTheme::kCustomTheme);
    // An empty definition is not written, which leaves a theme kept by name only, the case
    // GetThemeDefinition provides for.
    if (!error.IsError() && !theme.IsEmpty()) {
        DBCatalogMember member(*mCatalog, key);
        KTPosition position;
        error = position.SetAnchor(mCatalog->GetFile(), CatalogMemberPath(member));
        if (!error.IsError()) error = theme.Write(position);
    }
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) {
        NoteError(error, sourceName);
        return error;
    }
    // The key is taken after the commit, so a failed Create leaves the item without one and
    // nothing has to be reset.
    mKey = key;
    if (name != sourceName && mLogger) mLogger->LogRenamed(sourceName, name);
    return DBError();
}

// Nothing is left to copy, since Create already wrote the whole definition.
DBError DBThemeEx::Read(ItemEx&) { return DBError(); }

} // namespace Quarn
