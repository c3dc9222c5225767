#include "dbcore/DBCalc.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"

#include <set>

namespace Quarn {

namespace {

KTKey<255> FormulaKey(int32_t selector) {
    return KTAbstractKey::Concat(KFormula, KTInt16Key(static_cast<uint16_t>(selector)));
}

KTKey<255> ContextKey(int32_t selector) {
    return KTAbstractKey::Concat(KBaseTable, KTInt16Key(static_cast<uint16_t>(selector)));
}

/// Whether the calculation field reads the target, through the calculations
/// of its own table that it reads.
bool Reads(DBFieldCatalog& fields, DBTableAliasCatalog& aliases, const KTSerialKey<9>& field,
           const KTSerialKey<9>& target, std::set<uint64_t>& seen) {
    if (field == target) return true;
    if (!seen.insert(field.GetValue()).second) return false;
    const DBField member(fields, field);
    if (member.GetFieldType() != DBField::kFieldTypeCalculation) return false;
    KTSerialKey<9> context;
    unistring text;
    if (member.GetCalculationText(DBField::kCalcFormula, context, text).IsError()) return false;
    DBCalcNode tree;
    if (DBCalcScan("en", &aliases).Compile(text, context, 0, tree).IsError()) return false;
    std::vector<KTSerialKey<9>> read;
    DBCalcFormula::CollectFields(tree, context, read);
    for (const KTSerialKey<9>& next : read)
        if (Reads(fields, aliases, next, target, seen)) return true;
    return false;
}

const DBCalcNode* FindSelfReference(const DBCalcNode& node, DBFieldCatalog& fields, DBTableAliasCatalog& aliases,
                                    const KTAbstractKey& context, const KTSerialKey<9>& self) {
    if (node.kind == DBCalcNode::kField && node.tableAliasKey == context) {
        std::set<uint64_t> seen;
        if (Reads(fields, aliases, node.fieldKey, self, seen)) return &node;
    }
    for (const DBCalcNode& child : node.children)
        if (const DBCalcNode* found = FindSelfReference(child, fields, aliases, context, self)) return found;
    return nullptr;
}

} // namespace

DBError DBField::SetCalculation(int32_t selector, const KTAbstractKey& contextKey, const unistring& text,
                                uint32_t options, const std::string& locale) {
    if (selector < kCalcFormula || selector > kCalcStoragePath) return DBError(DBError::kInvalidRequest);
    DBFileUser* fileUser = GetFileUser();
    if (!fileUser) return DBError(DBError::kInvalidRequest);
    DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
    DBCalcNode tree;
    DBError error = DBCalcScan(locale, &aliases).Compile(text, contextKey, options, tree);
    if (error.IsError()) return error;
    if (selector == kCalcFormula && aliases.GetBaseTableKey(contextKey) == GetFieldCatalog().GetBaseTableKey()) {
        if (const DBCalcNode* self = FindSelfReference(tree, GetFieldCatalog(), aliases, contextKey, GetKey()))
            return DBScanError::Make(kCalcRefersToItself, self->begin, self->end);
    }
    if (error = WriteTextItem(FormulaKey(selector), text); error.IsError()) return error;
    return WriteKeyItem(ContextKey(selector), contextKey);
}

DBError DBField::GetCalculationText(int32_t selector, KTSerialKey<9>& contextKey, unistring& text,
                                    const std::string&) const {
    std::vector<uint8_t> bytes;
    if (!ReadItem(FormulaKey(selector), bytes)) return DBError(DBError::kDataMissing);
    text = ReadTextItem(FormulaKey(selector));
    if (!ReadKeyItem(ContextKey(selector), contextKey)) contextKey = KUnknown;
    return {};
}

DBError DBField::ClearCalculation(int32_t selector) {
    DBError error = RemoveItem(FormulaKey(selector));
    if (error.IsError()) return error;
    return RemoveItem(ContextKey(selector));
}

} // namespace Quarn
