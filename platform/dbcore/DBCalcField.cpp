/*
 * Stores, reads and clears a field's calculations and works out which calculations depend on a
 * field. A selector's calculation is kept as a formula text, a compiled tree under that text and a
 * context key; SetCalculation writes them after compiling, and GetCalculation takes the tree when
 * it can be read and compiles the text when it cannot. References are followed in two directions:
 * from a new formula down to the fields it reads, to refuse one that leads back to its own field,
 * and from a field up to the calculations that follow it, which DeleteField uses to refuse a
 * deletion.
 */
#include "dbcore/DBCalc.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace Quarn {

namespace {

KTKey<255> FormulaKey(int32_t selector) {
    return KTAbstractKey::Concat(KFormula, KTInt16Key(static_cast<uint16_t>(selector)));
}

/// The compiled tree of the formula, below its text: removing the text
/// removes it too.
KTKey<255> TreeKey(int32_t selector) {
    return KTAbstractKey::Concat(KFormula, KTInt16Key(static_cast<uint16_t>(selector)), KFormat);
}

KTKey<255> ContextKey(int32_t selector) {
    return KTAbstractKey::Concat(KBaseTable, KTInt16Key(static_cast<uint16_t>(selector)));
}

/// Whether the calculation field reads the target, through the calculations
/// of its own table that it reads. The fields are followed from a list of
/// those still to look at, not by recursion, so that a long chain of
/// calculations each reading the next takes no stack.
bool Reads(DBFieldCatalog& fields, DBTableAliasCatalog& aliases, const KTSerialKey<9>& field,
           const KTSerialKey<9>& target, std::set<uint64_t>& seen) {
    std::vector<KTSerialKey<9>> pending{field};
    while (!pending.empty()) {
        const KTSerialKey<9> next = pending.back();
        pending.pop_back();
        if (next == target) return true;
        // A field is opened once at most. Without this, two stored calculations that read each
        // other, neither of them the target, would put one another back on the list for ever.
        if (!seen.insert(next.GetValue()).second) continue;
        const DBField member(fields, next);
        if (member.GetFieldType() != DBField::kFieldTypeCalculation) continue;
        KTSerialKey<9> context;
        unistring text;
        // A calculation without a text, or below with one that does not compile, ends only its own
        // branch; the other pending fields are still followed.
        if (member.GetCalculationText(DBField::kCalcFormula, context, text).IsError()) continue;
        DBCalcNode tree;
        if (DBCalcScan("en", &aliases).Compile(text, context, 0, tree).IsError()) continue;
        DBCalcFormula::CollectFields(tree, context, pending);
    }
    return false;
}

// Searches the tree depth first for a field node that leads back to self, directly or through
// stored calculations. If the new formula of A reads B, and B's stored formula reads A, the node
// returned is the one for B in the new formula. It points into the caller's tree; nullptr means
// there is none.
const DBCalcNode* FindSelfReference(const DBCalcNode& node, DBFieldCatalog& fields, DBTableAliasCatalog& aliases,
                                    const KTAbstractKey& context, const KTSerialKey<9>& self) {
    // Only fields read through the calculation's own context count; the same field read through
    // another table alias is not taken as a reference to itself.
    if (node.kind == DBCalcNode::kField && node.tableAliasKey == context) {
        std::set<uint64_t> seen;
        if (Reads(fields, aliases, node.fieldKey, self, seen)) return &node;
    }
    for (const DBCalcNode& child : node.children)
        if (const DBCalcNode* found = FindSelfReference(child, fields, aliases, context, self)) return found;
    return nullptr;
}

} // namespace

// Nothing is written until the text has compiled and passed the check for self-reference, so a
// refused formula leaves the stored one untouched.
DBError DBField::SetCalculation(int32_t selector, const KTAbstractKey& contextKey, const unistring& text,
                                uint32_t options, const std::string& locale) {
    if (selector < kCalcFormula || selector > kCalcStoragePath) return DBError(DBError::kInvalidRequest);
    DBFileUser* fileUser = GetFileUser();
    if (!fileUser) return DBError(DBError::kInvalidRequest);
    DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
    DBCalcNode tree;
    DBError error = DBCalcScan(locale, &aliases).Compile(text, contextKey, options, tree);
    if (error.IsError()) return error;
    // The other selectors may read the field itself, so they skip this check, as does a formula
    // whose context belongs to another base table.
    if (selector == kCalcFormula && aliases.GetBaseTableKey(contextKey) == GetFieldCatalog().GetBaseTableKey()) {
        if (const DBCalcNode* self = FindSelfReference(tree, GetFieldCatalog(), aliases, contextKey, GetKey()))
            return DBScanError::Make(kCalcRefersToItself, self->begin, self->end);
    }
    std::vector<uint8_t> stored;
    DBCalcFormula::FlattenTree(tree, stored);
    if (error = WriteTextItem(FormulaKey(selector), text); error.IsError()) return error;
    if (error = WriteItem(TreeKey(selector), stored); error.IsError()) return error;
    return WriteKeyItem(ContextKey(selector), contextKey);
}

DBError DBField::GetCalculation(int32_t selector, DBCalcFormula& formula) const {
    KTSerialKey<9> context;
    unistring text;
    if (DBError error = GetCalculationText(selector, context, text); error.IsError()) return error;
    std::vector<uint8_t> stored;
    DBCalcNode tree;
    // Both steps must succeed: a tree that is missing or cannot be unflattened leads to compiling
    // the stored text below instead of an error.
    if (ReadItem(TreeKey(selector), stored) && DBCalcFormula::UnflattenTree(stored, tree)) {
        formula.SetCompiled(text, context, std::move(tree));
        return {};
    }
    DBFileUser* fileUser = GetFileUser();
    if (!fileUser) return DBError(DBError::kInvalidRequest);
    return formula.Set(DBCalcScan("en", &fileUser->GetTableAliasCatalog()), text, context, 0);
}

DBError DBField::GetCalculationText(int32_t selector, KTSerialKey<9>& contextKey, unistring& text,
                                    const std::string&) const {
    std::vector<uint8_t> bytes;
    // ReadTextItem hands back just a text, so the item is read here first to report a missing
    // formula as kDataMissing.
    if (!ReadItem(FormulaKey(selector), bytes)) return DBError(DBError::kDataMissing);
    text = ReadTextItem(FormulaKey(selector));
    // A missing context is no error: the caller gets the text with KUnknown as its context.
    if (!ReadKeyItem(ContextKey(selector), contextKey)) contextKey = KUnknown;
    return {};
}

DBError DBField::ClearCalculation(int32_t selector) {
    std::vector<uint8_t> stored;
    if (ReadItem(TreeKey(selector), stored)) {
        if (DBError error = RemoveItem(TreeKey(selector)); error.IsError()) return error;
    }
    DBError error = RemoveItem(FormulaKey(selector));
    if (error.IsError()) return error;
    return RemoveItem(ContextKey(selector));
}

} // namespace Quarn

namespace Quarn {

namespace {

using FieldRef = std::pair<uint64_t, uint64_t>; // base table, field

// Table aliases are turned into their base tables, so that reads of one field through different
// aliases become equal pairs.
void CollectReads(const DBCalcNode& node, DBTableAliasCatalog& aliases, std::vector<FieldRef>& reads) {
    if (node.kind == DBCalcNode::kField)
        reads.emplace_back(aliases.GetBaseTableKey(node.tableAliasKey).GetValue(), node.fieldKey.GetValue());
    for (const DBCalcNode& child : node.children) CollectReads(child, aliases, reads);
}

} // namespace

// Lists this table's calculations that follow the given field, directly or through one another.
// The field may belong to another table, since tableKey is matched against the base tables of the
// reads. Only kCalcFormula is looked at, not the other selectors.
std::vector<KTSerialKey<9>> DBFieldCatalog::GetDependencyList(const KTAbstractKey& tableKey,
                                                             const KTAbstractKey& fieldKey) {
    DBFileUser* fileUser = GetFileUser();
    if (!fileUser) return {};
    DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
    struct Calc {
        KTSerialKey<9> key;
        std::vector<FieldRef> reads;
        bool listed{false};
    };
    std::vector<Calc> calcs;
    for (const KTSerialKey<9>& key : GetOrdered(kOrderByCreation)) {
        const DBField field(*this, key);
        if (field.GetFieldType() != DBField::kFieldTypeCalculation) continue;
        KTSerialKey<9> context;
        unistring text;
        if (field.GetCalculationText(DBField::kCalcFormula, context, text).IsError()) continue;
        DBCalcNode tree;
        if (DBCalcScan("en", &aliases).Compile(text, context, 0, tree).IsError()) continue;
        Calc calc{key, {}};
        CollectReads(tree, aliases, calc.reads);
        calcs.push_back(std::move(calc));
    }
    // A calculation that reads one that follows the field follows it too.
    std::set<FieldRef> changed{{KTSerialKey<9>(tableKey).GetValue(), KTSerialKey<9>(fieldKey).GetValue()}};
    std::vector<KTSerialKey<9>> list;
    // Passes repeat until one adds nothing, because a calculation may be created before one it
    // reads. If B reads A, A reads the field and B is older, the first pass lists A, the second B
    // and the third ends the loop.
    for (bool again = true; again;) {
        again = false;
        for (Calc& calc : calcs) {
            if (calc.listed) continue;
            if (std::ranges::none_of(calc.reads, [&](const FieldRef& read) { return changed.contains(read); }))
                continue;
            calc.listed = again = true;
            list.push_back(calc.key);
            // The pair takes this catalog's base table, not tableKey, because the calculations
            // gathered above are all fields of this catalog.
            changed.emplace(GetBaseTableKey().GetValue(), calc.key.GetValue());
        }
    }
    return list;
}

std::vector<KTSerialKey<9>> DBFieldCatalog::GetSummaryFieldList() {
    std::vector<KTSerialKey<9>> list;
    for (const KTSerialKey<9>& key : GetOrdered(kOrderByCreation))
        if (DBField(*this, key).GetFieldType() == DBField::kFieldTypeSummary) list.push_back(key);
    return list;
}

} // namespace Quarn

namespace Quarn {

bool DBField::IsPlainFieldName(const unistring& name) {
    return DBCalcScan::ValidFieldName(name);
}

// A name that needs quoting is still stored: kFieldNameNeedsQuoting comes back after SetName has
// succeeded, so a caller must not take it as a refusal.
DBError DBField::SetFieldName(const unistring& name) {
    DBError error = GetParentCatalog().CheckName(name, GetKey());
    if (error == DBError::kNameInUse) return DBError(DBError::kFieldNameInUse);
    if (error.IsError()) return error;
    if (error = SetName(name); error.IsError()) return error;
    return IsPlainFieldName(name) ? DBError() : DBError(DBError::kFieldNameNeedsQuoting);
}

DBError DBField::DeleteField() {
    DBFieldCatalog& catalog = GetFieldCatalog();
    // The field itself can be in the list, when its formula reads it through another alias of its
    // table; that alone does not block the deletion.
    for (const KTSerialKey<9>& reader : catalog.GetDependencyList(catalog.GetBaseTableKey(), GetKey()))
        if (!(reader == GetKey())) return DBError(DBError::kInUse);
    return Delete();
}

} // namespace Quarn
