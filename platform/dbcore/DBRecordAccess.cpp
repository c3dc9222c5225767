// Which records an account sees: the record rules of privilege sets, and
// the file user that applies its account's rules to the sets it builds.
#include "dbcore/DBCalc.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRecordViews.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"

#include <string>
#include <vector>

namespace Quarn {

namespace {

// A set's rule for a table lies below its node at KRecords and the table's
// key: the formula as UTF-8 under KFormula, the occurrence it is read from
// under KTableAliasCatalog.
KTKey<255> RuleKey(const KTAbstractKey& tableKey, const KTAbstractKey& part) {
    KTKey<255> key(KRecords);
    key.Append(tableKey);
    key.Append(part);
    return key;
}

} // namespace

// The full-access set and a table with no stored formula bytes get a default rule, even if an
// occurrence key is still stored for the table.
DBPrivileges::RecordViewRule DBPrivileges::GetRecordViewRule(const KTAbstractKey& tableKey) const {
    if (GetKey() == KFullAccess) return {};
    RecordViewRule rule;
    std::vector<uint8_t> bytes;
    if (!ReadItem(RuleKey(tableKey, KFormula), bytes) || bytes.empty()) return {};
    rule.formula = unistring::FromUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // A formula whose occurrence is lost still limits the set: it then
    // fails to compile, and nothing shows.
    uint64_t context = 0;
    if (ReadSwapped(RuleKey(tableKey, KTableAliasCatalog), context)) rule.contextAliasKey = KTSerialKey<9>(context);
    // Stored bytes that read as no text still limit the set, to nothing.
    if (rule.formula.empty()) rule.formula = u"?";
    return rule;
}

// A rule that limits nothing is stored by removing both items. Any other is checked in full before
// the first write: its occurrence must exist and be one of this very table, and the formula must
// compile from there.
DBError DBPrivileges::SetRecordViewRule(const KTAbstractKey& tableKey, const RecordViewRule& rule) {
    if (GetKey() == KFullAccess) return DBError(DBError::kInvalidRequest);
    if (!rule.Limits()) {
        DBError error = RemoveItem(RuleKey(tableKey, KFormula));
        if (!error.IsError()) error = RemoveItem(RuleKey(tableKey, KTableAliasCatalog));
        return error;
    }
    DBTableAliasCatalog aliases(GetParentCatalog().GetFile());
    if (!aliases.MemberExists(rule.contextAliasKey) ||
        !(aliases.GetBaseTableKey(rule.contextAliasKey) == KTSerialKey<9>(tableKey)))
        return DBError(DBError::kInvalidRequest);
    if (DBError error = DBCalcFormula::IsValid(rule.formula, rule.contextAliasKey, aliases, "en", 0); error.IsError())
        return error;
    const std::string text = rule.formula.ToUTF8();
    // The formula goes last because GetRecordViewRule looks for it first: for a table that had no
    // rule, a failure between the two writes leaves an occurrence without a formula, which reads
    // as no rule.
    DBError error = WriteSwapped(RuleKey(tableKey, KTableAliasCatalog), rule.contextAliasKey.GetValue());
    if (!error.IsError())
        error = WriteItem(RuleKey(tableKey, KFormula),
                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return error;
}

// Answers false while JudgeRecords evaluates a rule (mRuleDepth above 0), so the formula reads
// records unfiltered; otherwise a rule that looks at its own table would set off its own
// evaluation again.
bool DBFileUser::LimitsRecordView(const KTAbstractKey& tableKey) const {
    if (mAccountKey == KUnknown || !IsOpen() || mRuleDepth > 0) return false;
    const KTSerialKey<9> setKey = DBUserAccount(*mAccounts, mAccountKey).GetPrivilegesKey();
    if (setKey == DBPrivileges::KFullAccess) return false;
    return DBPrivileges(*mPrivileges, setKey).GetRecordViewRule(tableKey).Limits();
}

// Fills viewable with one entry per serial, in the same order: 1 to show, 0 to hide. A formula
// that fails hides the record instead of returning an error.
DBError DBFileUser::JudgeRecords(const KTAbstractKey& tableKey, const std::vector<uint64_t>& serials,
                                 std::vector<char>& viewable) {
    viewable.assign(serials.size(), 1);
    if (!LimitsRecordView(tableKey)) return {};
    if (!mRecordViews) mRecordViews = std::make_unique<DBRecordViews>();
    const KTSerialKey<9> table(tableKey);
    // The reference is held through the loop below. Get may empty the whole map, but a nested call
    // during evaluation leaves at the LimitsRecordView check above, before it gets here.
    DBRecordViews::Table& views = mRecordViews->Get(table.GetValue(), mFile->GetAllRecordsStamp());
    const KTSerialKey<9> setKey = DBUserAccount(*mAccounts, mAccountKey).GetPrivilegesKey();
    const DBPrivileges::RecordViewRule rule = DBPrivileges(*mPrivileges, setKey).GetRecordViewRule(tableKey);
    // Verdicts hold for one rule only, so they go together with the formula when the rule read now
    // differs from the one kept.
    if (!views.formula || !(views.rule == rule)) {
        views.verdicts.clear();
        views.rule = rule;
        auto formula = std::make_unique<DBCalcFormula>();
        // The occurrence is looked up again at compile time, since the serials judged below mean
        // records of this table and would name unrelated ones in another.
        const bool ofTable = mTableAliases->MemberExists(rule.contextAliasKey) &&
                             mTableAliases->GetBaseTableKey(rule.contextAliasKey) == table;
        if (ofTable && !formula->Set(DBCalcScan("en", mTableAliases.get()), rule.formula, rule.contextAliasKey, 0)
                            .IsError())
            views.formula = std::move(formula);
        else
            views.formula = std::make_unique<DBCalcFormula>(); // not compiled: shows nothing
    }
    ++mRuleDepth;
    for (size_t i = 0; i < serials.size(); ++i) {
        // Only a serial without a verdict is evaluated. For 4, 7, 4 the formula runs twice, and
        // the second 4 takes the verdict of the first.
        const auto [verdict, fresh] = views.verdicts.try_emplace(serials[i], false);
        if (fresh) {
            DBCalcContext context;
            context.fileUser = this;
            context.tableAliasKey = rule.contextAliasKey;
            context.recordKey = KTSerialKey<9>(serials[i]);
            DBData result;
            // An error, an empty result and zero all hide the record. The portal filter in
            // DBRelatedSet::ApplyListing differs: there an error keeps the record.
            verdict->second = views.formula->Evaluate(context, result).IsError() ? false
                                                                                 : !result.IsEmpty() &&
                                                                                       result.GetAsNumber() != 0;
        }
        viewable[i] = verdict->second ? 1 : 0;
    }
    --mRuleDepth;
    return {};
}

// One serial in gives one entry out, so viewable[0] exists once JudgeRecords has succeeded.
bool DBFileUser::CanViewRecord(const KTAbstractKey& tableKey, const KTAbstractKey& recordKey) {
    if (!LimitsRecordView(tableKey)) return true;
    std::vector<char> viewable;
    return !JudgeRecords(tableKey, {KTSerialKey<9>(recordKey).GetValue()}, viewable).IsError() && viewable[0];
}

DBError DBFileUser::KeepViewableRecords(DBRowSet& rows) {
    if (!LimitsRecordView(rows.GetTableKey())) return {};
    std::vector<uint64_t> serials;
    serials.reserve(rows.GetRowCount());
    rows.ForEachRow([&serials](uint64_t serial) {
        serials.push_back(serial);
        return true;
    });
    std::vector<char> viewable;
    if (DBError error = JudgeRecords(rows.GetTableKey(), serials, viewable); error.IsError()) return error;
    std::vector<uint64_t> kept;
    kept.reserve(serials.size());
    for (size_t i = 0; i < serials.size(); ++i)
        if (viewable[i]) kept.push_back(serials[i]);
    // Dropping rows leaves the others in their order, so the set's sort specification still holds
    // and is handed back with them. A set that lost nothing is left untouched.
    if (kept.size() != serials.size()) rows.SetSerials(std::move(kept), rows.GetSortSpec());
    return {};
}

} // namespace Quarn
