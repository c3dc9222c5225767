#include "dbcore/DBFileUser.h"

#include "dbcore/DBLockMgr.h"
#include "dbcore/DBSummary.h"
#include "dbcore/DBCalc.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFunctionCatalog.h"
#include "dbcore/DBFindCriterion.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRecordLedger.h"
#include "dbcore/DBRecordViews.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "dbcore/DBWordMatch.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
#include <unordered_map>

namespace Quarn {

namespace {

/// Where a value lies below a table's records node: the record's serial, the
/// field's key content and the repetition.
struct ValuePlace {
    uint64_t record{0};
    uint64_t field{0};
    uint16_t repetition{1};
};

struct ValueSlot {
    KTSerialKey<9> fieldKey;
    uint16_t repetition{1};
    int32_t dataType{0};

    bool Holds(const ValuePlace& place) const {
        return place.repetition == repetition && place.field == fieldKey.GetValue();
    }
    bool operator==(const ValueSlot& other) const {
        return fieldKey == other.fieldKey && repetition == other.repetition;
    }
};

/// The fields the slots read, for a walk that passes the others by.
std::vector<uint64_t> FieldsOf(const std::vector<ValueSlot>& slots) {
    std::vector<uint64_t> fields;
    for (const ValueSlot& slot : slots)
        if (std::find(fields.begin(), fields.end(), slot.fieldKey.GetValue()) == fields.end())
            fields.push_back(slot.fieldKey.GetValue());
    return fields;
}

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

/// The collator of a language; none (code unit order) when ICU has no
/// collator for it at all.
CollatorPtr OpenCollator(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open(locale.c_str(), &status));
    if (U_FAILURE(status)) collator.reset();
    return collator;
}

/// One sort entry's values, a row each, in a form that compares quickly:
/// texts as collation keys in one buffer, the others as numbers; with a
/// value list, each row's place in the list besides (values outside the
/// list after those in it).
class SortColumn {
public:
    SortColumn(const ValueSlot& slot, bool ascending, size_t rows, CollatorPtr collator,
               const std::vector<unistring>& valueList)
        : mSlot(slot), mAscending(ascending), mCollator(std::move(collator)), mPresent(rows, false) {
        if (IsText()) {
            mTextAt.resize(rows, 0);
            mTextSize.resize(rows, 0);
            mTextPrefix.resize(rows, 0);
        } else {
            mNumbers.resize(rows, 0);
        }
        if (!valueList.empty()) {
            mRanks.resize(rows, 0);
            for (size_t i = 0; i < valueList.size(); ++i)
                mListPlaces.emplace(valueList[i], static_cast<uint32_t>(i));
            mOutsideList = static_cast<uint32_t>(valueList.size());
        }
    }

    const ValueSlot& GetSlot() const { return mSlot; }
    bool IsAscending() const { return mAscending; }

    void Set(size_t row, const DBData& value) {
        if (value.IsEmpty() || mPresent[row]) return;
        mPresent[row] = true;
        if (!mRanks.empty()) {
            // The first place of a value the list has twice.
            const auto place = mListPlaces.find(value.GetAsText());
            mRanks[row] = place == mListPlaces.end() ? mOutsideList : place->second;
        }
        switch (mSlot.dataType) {
        case DBData::kTypeNumber:
            mNumbers[row] = value.GetAsNumber();
            break;
        case DBData::kTypeDate:
            mNumbers[row] = value.GetAsDate();
            break;
        case DBData::kTypeTime:
            mNumbers[row] = static_cast<double>(value.GetAsTime());
            break;
        case DBData::kTypeTimestamp:
            mNumbers[row] = static_cast<double>(value.GetAsTimestamp());
            break;
        case DBData::kTypeText:
            mTextAt[row] = static_cast<uint32_t>(mBuffer.size());
            AppendCollationKey(value.GetAsText());
            mTextSize[row] = static_cast<uint32_t>(mBuffer.size() - mTextAt[row]);
            mTextPrefix[row] = PrefixOf(mTextAt[row], mTextSize[row]);
            break;
        default:
            // Containers have no order among themselves.
            break;
        }
    }

    /// A value's place among the column's values, as an index gives it: it
    /// orders the rows as the values would.
    void SetPlace(size_t row, uint32_t place) {
        if (mPresent[row] || IsText()) return;
        mPresent[row] = true;
        mNumbers[row] = place;
    }
    /// Filled before the record walk (from an index, or from related
    /// records): the walk leaves it alone.
    bool IsFromIndex() const { return mFromIndex; }
    /// Filled with an index's places, which are few and dense, rather than
    /// with values.
    bool HoldsIndexPlaces() const { return mIndexPlaces; }
    /// A row's rank in a column filled from an index: 0 for no value, else
    /// its place and 1; rows order as their ranks do.
    uint32_t IndexRank(size_t row) const { return mPresent[row] ? static_cast<uint32_t>(mNumbers[row]) + 1 : 0; }
    void SetFromIndex() { mFromIndex = true; }
    void SetIndexPlaces() { mFromIndex = mIndexPlaces = true; }

    /// Negative, 0 or positive as row a comes before, with or after row b
    /// in ascending order.
    int Compare(size_t a, size_t b) const {
        if (mPresent[a] != mPresent[b]) return mPresent[a] ? 1 : -1;
        if (!mPresent[a]) return 0;
        if (!mRanks.empty() && mRanks[a] != mRanks[b]) return mRanks[a] < mRanks[b] ? -1 : 1;
        if (IsText()) {
            // Most keys differ in their first bytes, kept beside the rows:
            // the keys themselves, scattered through the buffer, are read
            // only for those that do not.
            if (mTextPrefix[a] != mTextPrefix[b]) return mTextPrefix[a] < mTextPrefix[b] ? -1 : 1;
            const std::string_view first(mBuffer.data() + mTextAt[a], mTextSize[a]);
            const std::string_view second(mBuffer.data() + mTextAt[b], mTextSize[b]);
            return first.compare(second);
        }
        return mNumbers[a] < mNumbers[b] ? -1 : (mNumbers[b] < mNumbers[a] ? 1 : 0);
    }

private:
    bool IsText() const { return mSlot.dataType == DBData::kTypeText; }

    /// A key's first eight bytes as a number that orders as they do, a
    /// shorter key padded with zeros: two keys whose prefixes differ order as
    /// the prefixes do.
    uint64_t PrefixOf(uint32_t at, uint32_t size) const {
        uint64_t prefix = 0;
        for (uint32_t i = 0; i < 8; ++i)
            prefix = (prefix << 8) | (i < size ? static_cast<uint8_t>(mBuffer[at + i]) : 0u);
        return prefix;
    }

    void AppendCollationKey(const unistring& text) {
        if (!mCollator) {
            // Code unit order, as bytes that compare the same way.
            for (char16_t unit : text) {
                mBuffer += static_cast<char>(unit >> 8);
                mBuffer += static_cast<char>(unit & 0xFF);
            }
            return;
        }
        const size_t at = mBuffer.size();
        const auto length = static_cast<int32_t>(text.size());
        int32_t room = length * 4 + 16;
        for (;;) {
            mBuffer.resize(at + size_t(room));
            const int32_t needed = ucol_getSortKey(mCollator.get(), text.data(), length,
                                                   reinterpret_cast<uint8_t*>(mBuffer.data() + at), room);
            if (needed <= room) {
                // The key's closing 0 orders nothing.
                mBuffer.resize(at + (needed > 0 ? size_t(needed) - 1 : 0));
                return;
            }
            room = needed;
        }
    }

    ValueSlot mSlot;
    bool mAscending;
    CollatorPtr mCollator;
    std::vector<bool> mPresent;
    std::vector<double> mNumbers;
    std::vector<uint32_t> mTextAt;
    std::vector<uint32_t> mTextSize;
    std::vector<uint64_t> mTextPrefix;
    std::string mBuffer;
    bool mFromIndex{false};
    bool mIndexPlaces{false};
    std::vector<uint32_t> mRanks;
    std::unordered_map<std::u16string, uint32_t> mListPlaces;
    uint32_t mOutsideList{0};
};

} // namespace

DBFileUser::DBFileUser(DBSession& session, DBFile& file, KTFile& tempFile)
    : mSession(session), mFile(&file), mTempFile(&tempFile), mPath(file.GetPath()) {
    mTables = Watched(std::make_unique<DBTableCatalog>(file));
    mTableAliases = Watched(std::make_unique<DBTableAliasCatalog>(file));
    mValueLists = Watched(std::make_unique<DBValueListCatalog>(file));
    mAccounts = Watched(std::make_unique<DBUserAccountCatalog>(file));
    mPrivileges = Watched(std::make_unique<DBPrivilegesCatalog>(file));
}

DBFileUser::~DBFileUser() {
    Close();
}

template <typename Catalog> std::unique_ptr<Catalog> DBFileUser::Watched(std::unique_ptr<Catalog> catalog) {
    catalog->SetFileUser(this);
    catalog->SetChangeCallback([this](const KTAbstractKey& catalogKey, const KTAbstractKey& memberKey) {
        // Relationships, fields and global values decide what records show.
        if (mFile) mFile->NoteDefinitionsChange();
        OnCatalogChange(catalogKey, memberKey);
    });
    return catalog;
}

void DBFileUser::SetLogin(const DBAuthenticationInfo& info, const KTAbstractKey& accountKey) {
    mAuthentication = info;
    mAccountKey = accountKey;
}

DBFile* DBFileUser::GetMainFile() const {
    return IsOpen() ? mFile.get() : nullptr;
}

KTFile* DBFileUser::GetTempFile() const {
    return IsOpen() ? mTempFile.get() : nullptr;
}

KTPosition DBFileUser::GetTempFilePos() const {
    KTPosition position;
    if (mTempFile) position.SetAnchorToRoot(*mTempFile);
    return position;
}

bool DBFileUser::IsOpen() const {
    return mFile && mFile->IsOpen();
}

bool DBFileUser::HasAccess(uint32_t bits) const {
    if (mAccountKey == KUnknown || !IsOpen()) return true;
    const KTSerialKey<9> setKey = DBUserAccount(*mAccounts, mAccountKey).GetPrivilegesKey();
    if (setKey == DBPrivileges::KFullAccess) return true;
    return (DBPrivileges(*mPrivileges, setKey).GetAccessBits() & bits) == bits;
}

DBPrivileges::LayoutAccess DBFileUser::GetLayoutAccess(const KTAbstractKey& layoutKey) const {
    if (mAccountKey == KUnknown || !IsOpen()) return {};
    const KTSerialKey<9> setKey = DBUserAccount(*mAccounts, mAccountKey).GetPrivilegesKey();
    return DBPrivileges(*mPrivileges, setKey).GetLayoutAccess(layoutKey);
}

bool DBFileUser::HasNormalMenuAccess() const {
    return HasAccess(DBPrivileges::kNormalMenusPrivilege);
}

DBError DBFileUser::CheckAccess(uint32_t bits) const {
    return HasAccess(bits) ? DBError() : DBError(DBError::kAccessDenied);
}

bool DBFileUser::IsReadOnly() const {
    return IsOpen() && mFile->IsReadOnly();
}

namespace {

std::vector<uint8_t> ContentOf(const KTAbstractKey& key) {
    return {key.GetContent(), key.GetContent() + key.GetLength()};
}

/// The one lasting copy of an index language's name: a file names a few
/// locales at most, and every field naming one shares its text.
std::string_view InternedIndexLanguage(const std::string& language) {
    static std::mutex guard;
    static std::set<std::string, std::less<>> names;
    const std::lock_guard lock(guard);
    return *names.insert(language).first;
}

} // namespace

DBError DBFileUser::ClaimDefinition(const KTAbstractKey& path, const void* claimant) {
    if (!IsOpen() || !claimant) return DBError(DBError::kInvalidRequest);
    const auto [claim, made] = mClaims.try_emplace(ContentOf(path), claimant);
    if (made) {
        // Other clients of a hosted file claim it on the server: the first
        // one keeps it, and the others are told who that is.
        if (DBError error = DBLockMgr::sLockMgr.LockDefinition(*this, path); error.IsError()) {
            mClaims.erase(claim);
            return error;
        }
        // What the claim changes starts from what the other clients committed.
        if (mFile->IsHosted() && mFile->GetTransactionDepth() == 0)
            if (DBError error = mFile->Refresh(); error.IsError()) {
                mClaims.erase(claim);
                DBLockMgr::sLockMgr.UnlockDefinition(*this, path);
                return error;
            }
        return DBError();
    }
    if (claim->second == claimant) return DBError();
    // The holder is another window of this same user.
    DBError inUse(DBError::kDefinitionInUse);
    inUse.AttachDetail(new DBLockError(unistring(), 1, 0));
    return inUse;
}

void DBFileUser::ReleaseDefinition(const KTAbstractKey& path, const void* claimant) {
    const auto claim = mClaims.find(ContentOf(path));
    if (claim == mClaims.end() || claim->second != claimant) return;
    mClaims.erase(claim);
    DBLockMgr::sLockMgr.UnlockDefinition(*this, path);
}

DBError DBFileUser::Close() {
    // A closed file user changes no definitions: its schema lock goes with it.
    DBLockMgr::sLockMgr.ReleaseAll(*this);
    DBError error = mFile ? mFile->Close() : DBError();
    if (mTempFile) mTempFile->Close();
    return error;
}

uint32_t DBFileUser::GetPreferences() const {
    KTPosition root;
    uint32_t preferences = 0;
    if (!IsOpen() || root.SetAnchorToRoot(*mFile).IsError() || !root.GetSwapped(KProfile, preferences))
        return 0;
    return preferences;
}

DBError DBFileUser::SetPreferences(uint32_t preferences) {
    if (!IsOpen()) return DBError(DBError::kInvalidRequest);
    KTPosition root = mFile->GetRootPosition();
    return root.PutSwapped(KProfile, preferences);
}

DBFieldCatalog* DBFileUser::GetFieldCatalog(const KTAbstractKey& tableKey) {
    KTSerialKey<9> key(tableKey);
    if (!key.IsSerial() || !mTables->MemberExists(key)) return nullptr;
    auto& catalog = mFieldCatalogs[key.GetValue()];
    if (!catalog) catalog = Watched(std::make_unique<DBFieldCatalog>(*mFile, key));
    return catalog.get();
}

bool DBFileUser::FieldFacts::IsGlobalData() const {
    return fieldType == DBField::kFieldTypeData && (options & DBField::kOptionGlobal) != 0;
}

bool DBFileUser::GetFieldFacts(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey, FieldFacts& facts) {
    const auto read = [this, &tableKey, &fieldKey, &facts]() {
        facts = {};
        DBFieldCatalog* fields = GetFieldCatalog(tableKey);
        if (!fields) return false;
        const DBField field(*fields, fieldKey);
        facts.exists = field.Exists();
        facts.fieldType = field.GetFieldType();
        facts.dataType = field.GetDataType();
        facts.maxRepetitions = field.GetMaxRepetitions();
        facts.options = field.GetOptions();
        facts.indexingChoice = field.GetIndexingChoice();
        facts.indexLanguage = InternedIndexLanguage(field.GetIndexLanguage());
        return true;
    };
    const KTSerialKey<9> table(tableKey);
    const KTSerialKey<9> member(fieldKey);
    if (!mFile || !table.IsSerial() || !member.IsSerial()) return read();
    ForgetKeptDefinitionsIfChanged();
    const uint64_t stamp = mKeptDefinitionStamp;
    const std::pair<uint64_t, uint64_t> key{table.GetValue(), member.GetValue()};
    if (auto kept = mFieldFacts.find(key); kept != mFieldFacts.end()) {
        facts = kept->second.facts;
        return kept->second.tableExists;
    }
    const bool tableExists = read();
    // Reading may have written (a catalog set up on first use): keep only
    // what was read under the count it was read for.
    if (GetDefinitionStamp() == stamp) mFieldFacts.emplace(key, KeptFieldFacts{tableExists, facts});
    return tableExists;
}

template <typename Kept, typename Read>
Kept DBFileUser::ReadKept(std::map<std::pair<uint64_t, uint64_t>, Kept>& store, const KTSerialKey<9>& first,
                          const KTSerialKey<9>& second, const Read& read) {
    Kept made;
    if (!mFile || !first.IsSerial() || !second.IsSerial()) {
        read(made);
        return made;
    }
    ForgetKeptDefinitionsIfChanged();
    const uint64_t stamp = mKeptDefinitionStamp;
    const std::pair<uint64_t, uint64_t> key{first.GetValue(), second.GetValue()};
    if (auto found = store.find(key); found != store.end()) return found->second;
    read(made);
    // Reading may have written (a catalog set up on first use): keep only
    // what was read under the count it was read for.
    if (GetDefinitionStamp() == stamp) store.emplace(key, made);
    return made;
}

DBError DBFileUser::GetFieldFormula(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey,
                                    std::shared_ptr<const DBCalcFormula>& formula) {
    formula.reset();
    const auto read = [this, &tableKey, &fieldKey](KeptFormula& kept) {
        DBFieldCatalog* fields = GetFieldCatalog(tableKey);
        if (!fields) {
            kept.error = DBError(DBError::kDataMissing);
            return;
        }
        auto made = std::make_shared<DBCalcFormula>();
        kept.error = DBField(*fields, fieldKey).GetCalculation(DBField::kCalcFormula, *made);
        if (!kept.error.IsError()) kept.formula = std::move(made);
    };
    const KeptFormula kept = ReadKept(mFormulas, KTSerialKey<9>(tableKey), KTSerialKey<9>(fieldKey), read);
    formula = kept.formula;
    return kept.error;
}

bool DBFileUser::GetCompiledFunction(const KTAbstractKey& functionKey, const KTAbstractKey& contextAliasKey,
                                     std::shared_ptr<const DBCompiledFunction>& compiled) {
    compiled.reset();
    if (!mFile) return false;
    const auto read = [this, &functionKey, &contextAliasKey](KeptFunction& kept) {
        DBFunctionCatalog functions(*mFile);
        DBFunction function(functions, functionKey);
        kept.there = function.Exists();
        if (!kept.there) return;
        auto made = std::make_shared<DBCompiledFunction>();
        made->names = function.GetParameters();
        // The parameter names are resolved into parameter nodes by their
        // spelling in the declaration.
        if (!DBCalcScan("en", &GetTableAliasCatalog())
                 .CompileFunction(function.GetFormula(), made->names, contextAliasKey, made->tree)
                 .IsError())
            kept.compiled = std::move(made);
    };
    const KeptFunction kept = ReadKept(mFunctions, KTSerialKey<9>(functionKey), KTSerialKey<9>(contextAliasKey), read);
    compiled = kept.compiled;
    return kept.there;
}

std::shared_ptr<const std::vector<DBFileUser::CalcFieldFacts>> DBFileUser::GetCalcFields(const KTAbstractKey& tableKey) {
    const KTSerialKey<9> table(tableKey);
    ForgetKeptDefinitionsIfChanged();
    const uint64_t stamp = mKeptDefinitionStamp;
    if (table.IsSerial()) {
        if (auto found = mCalcFields.find(table.GetValue()); found != mCalcFields.end()) return found->second;
    }
    auto calcs = std::make_shared<std::vector<CalcFieldFacts>>();
    if (DBFieldCatalog* fields = GetFieldCatalog(tableKey)) {
        for (const KTSerialKey<9>& key : fields->GetOrdered(DBCatalog::kOrderByCreation)) {
            FieldFacts facts;
            if (!GetFieldFacts(tableKey, key, facts) || facts.fieldType != DBField::kFieldTypeCalculation) continue;
            std::shared_ptr<const DBCalcFormula> formula;
            if (GetFieldFormula(tableKey, key, formula).IsError() || !formula) continue;
            CalcFieldFacts calc{key, facts.dataType, (facts.options & DBField::kOptionUnstored) == 0, {}};
            DBCalcFormula::CollectFields(formula->GetTree(), formula->GetContextKey(), calc.reads);
            calcs->push_back(std::move(calc));
        }
    }
    if (table.IsSerial() && GetDefinitionStamp() == stamp) mCalcFields.emplace(table.GetValue(), calcs);
    return calcs;
}

std::shared_ptr<const std::vector<DBFileUser::EntryFieldFacts>>
DBFileUser::GetEntryFields(const KTAbstractKey& tableKey) {
    const KTSerialKey<9> table(tableKey);
    ForgetKeptDefinitionsIfChanged();
    const uint64_t stamp = mKeptDefinitionStamp;
    if (table.IsSerial()) {
        if (auto found = mEntryFields.find(table.GetValue()); found != mEntryFields.end())
            return found->second;
    }
    constexpr uint32_t kEntering = DBField::kOptionEntryVariable | DBField::kOptionSerialOnCreate |
                                   DBField::kOptionSerialOnCommit | DBField::kOptionEntryConstant |
                                   DBField::kOptionPreviousValue | DBField::kOptionEntryCalc;
    auto entries = std::make_shared<std::vector<EntryFieldFacts>>();
    if (DBFieldCatalog* fields = GetFieldCatalog(tableKey)) {
        for (const KTSerialKey<9>& key : fields->GetOrdered(DBCatalog::kOrderByCreation)) {
            FieldFacts facts;
            // A global field's one value is no record's to enter.
            if (!GetFieldFacts(tableKey, key, facts) || facts.fieldType != DBField::kFieldTypeData ||
                facts.IsGlobalData() || !(facts.options & kEntering))
                continue;
            const DBField field(*fields, key);
            EntryFieldFacts entry{key, facts.dataType, facts.options, field.GetEntryVariable(), nullptr, {}};
            if (facts.options & DBField::kOptionEntryCalc) {
                auto formula = std::make_shared<DBCalcFormula>();
                if (!field.GetCalculation(DBField::kCalcAutoEnter, *formula).IsError()) {
                    DBCalcFormula::CollectFields(formula->GetTree(), formula->GetContextKey(), entry.reads);
                    entry.formula = std::move(formula);
                }
            }
            entries->push_back(std::move(entry));
        }
    }
    if (table.IsSerial() && GetDefinitionStamp() == stamp) mEntryFields.emplace(table.GetValue(), entries);
    return entries;
}

uint64_t DBFileUser::GetWriteStamp() const {
    return (mFile ? mFile->GetModCount() : 0) + (mTempFile ? mTempFile->GetModCount() : 0);
}

uint64_t DBFileUser::GetDefinitionStamp() const {
    return mFile ? mFile->GetDefinitionModCount() : 0;
}

void DBFileUser::ForgetKeptReadsIfWritten() {
    // Every write and roll-back of either store is counted, and the counts
    // only grow, so their sum changes whenever a record may have.
    const uint64_t stamp = GetWriteStamp();
    if (stamp == mKeptStamp) return;
    mRecordThere.clear();
    mKeptStamp = stamp;
}

void DBFileUser::ForgetKeptDefinitionsIfChanged() {
    // Every window of the file writes through this one file object, so its
    // count sees every change of a definition, whoever made it.
    const uint64_t stamp = GetDefinitionStamp();
    if (stamp == mKeptDefinitionStamp) return;
    mFieldFacts.clear();
    mTableOfAlias.clear();
    mFormulas.clear();
    mCalcFields.clear();
    mEntryFields.clear();
    mFunctions.clear();
    mKeptDefinitionStamp = stamp;
}

bool DBFileUser::RecordExists(const KTSerialKey<9>& tableKey, const KTSerialKey<9>& rowKey) {
    const DBRecord record(*this, tableKey, rowKey);
    // Kept by serial values alone, so only for keys in their usual width.
    if (!mFile || !(KTSerialKey<9>(tableKey.GetValue()) == tableKey) ||
        !(KTSerialKey<9>(rowKey.GetValue()) == rowKey) || !tableKey.IsSerial() || !rowKey.IsSerial())
        return record.Exists();
    ForgetKeptReadsIfWritten();
    const std::pair<uint64_t, uint64_t> key{tableKey.GetValue(), rowKey.GetValue()};
    if (auto kept = mRecordThere.find(key); kept != mRecordThere.end()) return kept->second;
    const bool exists = record.Exists();
    // Scrolling through a large table without writing would keep a fact
    // for every row passed; a screen's worth is what is asked again.
    if (mRecordThere.size() >= 4096) mRecordThere.clear();
    mRecordThere.emplace(key, exists);
    return exists;
}

void DBFileUser::OnCatalogChange(const KTAbstractKey&, const KTAbstractKey&) {}

DBError DBFileUser::GetValue(int32_t, DBData& value) {
    value.Clear(DBData::kTypeText);
    return DBError();
}

DBError DBFileUser::QueryLayoutObjectAttribute(const unistring&, int32_t, uint64_t, int32_t, DBData& value) {
    value.Clear(DBData::kTypeText);
    return DBError();
}

bool DBFileUser::IsRemote() const {
    const DBFile* file = GetMainFile();
    return file && file->IsHosted();
}

DBError DBFileUser::SetShareable(bool on) {
    if (!IsOpen()) return DBError(DBError::kInvalidRequest);
    mShareable = on;
    return DBError();
}

void DBFileUser::OnDisconnect(int32_t, const unistring&) {}

DBError DBFileUser::ResolveTable(const KTAbstractKey& tableAliasKey, KTSerialKey<9>& tableKey) {
    if (!IsOpen()) return DBError(DBError::kInvalidRequest);
    const auto read = [this, &tableAliasKey, &tableKey]() {
        if (!mTableAliases->MemberExists(tableAliasKey)) return false;
        tableKey = mTableAliases->GetBaseTableKey(tableAliasKey);
        return mTables->MemberExists(tableKey);
    };
    // Kept by serial value alone, so only for a key in its usual width.
    const KTSerialKey<9> alias(tableAliasKey);
    if (!alias.IsSerial() || !(KTSerialKey<9>(alias.GetValue()) == alias))
        return read() ? DBError() : DBError(DBError::kDataMissing);
    // Every value read asks which table its occurrence shows: three catalog
    // items each time, kept while the definitions stay as they were.
    ForgetKeptDefinitionsIfChanged();
    const uint64_t stamp = mKeptDefinitionStamp;
    if (auto kept = mTableOfAlias.find(alias.GetValue()); kept != mTableOfAlias.end()) {
        if (!kept->second.there) return DBError(DBError::kDataMissing);
        tableKey = kept->second.tableKey;
        return {};
    }
    const bool there = read();
    // Reading may have written (a catalog set up on first use): keep only
    // what was read under the count it was read for.
    if (GetDefinitionStamp() == stamp) mTableOfAlias.emplace(alias.GetValue(), KeptTable{there, tableKey});
    return there ? DBError() : DBError(DBError::kDataMissing);
}

DBError DBFileUser::GetFieldData(const DBFieldSpec& fieldSpec, const DBCursor& cursor, DBData& data) {
    data.Clear();
    const DBRowSet* rows = cursor.GetRowSet();
    KTSerialKey<9> tableKey;
    DBError error = ResolveTable(fieldSpec.GetTableAliasKey(), tableKey);
    if (error.IsError()) return error;
    if (!rows || !(rows->GetTableKey() == tableKey)) return DBError(DBError::kInvalidRequest);
    // A global field's value is there with no record at all, a summary's
    // with the set.
    if (FieldFacts facts; GetFieldFacts(tableKey, fieldSpec.GetFieldKey(), facts)) {
        const bool global = facts.fieldType == DBField::kFieldTypeData && (facts.options & DBField::kOptionGlobal) != 0;
        if (facts.fieldType == DBField::kFieldTypeSummary || global) {
            const DBField field(*GetFieldCatalog(tableKey), fieldSpec.GetFieldKey());
            if (!global) return ComputeSummaryValue(*this, field, cursor, data);
            if (fieldSpec.GetRepetition() < 1 || fieldSpec.GetRepetition() > facts.maxRepetitions)
                return DBError(DBError::kInvalidRequest);
            return field.GetGlobalValue(data, fieldSpec.GetRepetition());
        }
    }
    if (!cursor.IsValid()) return DBError(DBError::kDataMissing);
    // A row of a set whose record was deleted since has no values to show.
    if (!RecordExists(tableKey, cursor.GetRowKey())) return DBError(DBError::kDataMissing);
    const DBRecord record(*this, tableKey, cursor.GetRowKey());
    return record.GetFieldData(fieldSpec.GetFieldKey(), data, fieldSpec.GetRepetition());
}

DBError DBFileUser::FindAll(const KTAbstractKey& tableAliasKey, RefCountedObjPtr<DBRowSet>& rowSet) {
    RefCountedObjPtr<DBRowSet> all;
    if (DBError error = FindAllRecords(tableAliasKey, all); error.IsError()) return error;
    if (DBError error = KeepViewableRecords(*all); error.IsError()) return error;
    rowSet = std::move(all);
    return {};
}

DBError DBFileUser::FindAllRecords(const KTAbstractKey& tableAliasKey, RefCountedObjPtr<DBRowSet>& rowSet) {
    KTSerialKey<9> tableKey;
    DBError error = ResolveTable(tableAliasKey, tableKey);
    if (error.IsError()) return error;
    return AllRecordsOfTable(tableAliasKey, tableKey, rowSet);
}

DBError DBFileUser::AllRecordsOfTable(const KTAbstractKey& tableAliasKey, const KTSerialKey<9>& tableKey,
                                      RefCountedObjPtr<DBRowSet>& rowSet) {
    DBError error;
    DBRecordLedger::Snapshot snapshot;
    if (error = DBRecordLedger::Read(*mFile, tableKey, snapshot); error.IsError()) return error;
    if (snapshot.kept) {
        rowSet = new DBRowSet(tableAliasKey, tableKey, snapshot.lastSerial, std::move(snapshot.deleted));
        return {};
    }
    // A table from before its records were counted: its keys, in one query.
    std::vector<uint64_t> serials;
    KTPosition records;
    if (records.GetAnchor(*mFile, KTAbstractKey::Concat(KRecords, tableKey))) {
        error = records.ForEachChild(KNull, [&serials](KTPosition::Bytes child, KTPosition::Bytes) {
            // KSerNum sits beside the records.
            if (const uint64_t serial = SerialOfContent(child)) serials.push_back(serial);
            return true;
        });
        if (error.IsError()) return error;
    }
    rowSet = new DBRowSet(tableAliasKey, tableKey);
    rowSet->SetSerials(std::move(serials));
    return {};
}

namespace {

// One walk of the table's values, record by record in key order, beside the
// set of all records, also in key order: a record without values meets the
// criteria as empty values do. `fold` gives the values case-folded.
DBError WalkRecordValues(KTFile& file, const DBRowSet& all, const std::vector<ValueSlot>& slots, bool fold,
                         const std::function<bool(const std::vector<unistring>&)>& meetsValues,
                         std::vector<uint64_t>& found) {
    std::vector<unistring> texts(slots.size());
    const auto meets = [&]() { return meetsValues(texts); };
    const bool emptyMeets = meets();
    uint64_t next = 1;
    const uint64_t count = all.GetRowCount();
    const auto passEmptyUpTo = [&](uint64_t serial) {
        for (; next <= count && all.GetRowKey(next).GetValue() < serial; ++next)
            if (emptyMeets) found.push_back(all.GetRowKey(next).GetValue());
    };
    uint64_t current = 0;
    const auto finishCurrent = [&]() {
        if (current == 0) return;
        passEmptyUpTo(current);
        if (next <= count && all.GetRowKey(next).GetValue() == current) {
            if (meets()) found.push_back(current);
            ++next;
        }
        for (unistring& text : texts)
            text.clear();
    };
    {
        DBData value;
        const std::vector<uint64_t> fields = FieldsOf(slots);
        const DBError error = DBRecord::ForEachValue(
            file, all.GetTableKey(), fields,
            [&](uint64_t record, uint64_t field, uint16_t repetition, DBRecord::Bytes data) {
                const ValuePlace place{record, field, repetition};
                if (place.record != current) {
                    finishCurrent();
                    current = place.record;
                }
                for (size_t i = 0; i < slots.size(); ++i) {
                    if (slots[i].Holds(place)) {
                        DBRecord::DecodeValue(data, slots[i].dataType, value);
                        texts[i] = fold ? FoldCase(value.GetAsText()) : value.GetAsText();
                    }
                }
                return true;
            });
        if (error.IsError()) return error;
    }
    finishCurrent();
    passEmptyUpTo(UINT64_MAX);
    return {};
}

} // namespace

namespace {

/// The values of some slots of every record of a set, a row each, read in one
/// walk of the table's values.
DBError ReadColumns(KTFile& file, const KTAbstractKey& tableKey, const std::vector<uint64_t>& serials,
                    const std::vector<ValueSlot>& slots, std::vector<std::vector<DBData>>& columns) {
    columns.assign(slots.size(), std::vector<DBData>(serials.size()));
    if (slots.empty() || serials.empty()) return {};
    const std::vector<uint64_t> fields = FieldsOf(slots);
    // The walk meets the records in serial order, as the serials lie: each
    // is looked for from where the last one was found, in steps that double,
    // so that the walk costs the records and not their count's logarithm too.
    size_t hint = 0;
    const auto rowOf = [&serials, &hint](uint64_t record) {
        size_t low = 0;
        size_t high = hint;
        if (hint == 0 || serials[hint - 1] < record) {
            low = hint;
            for (size_t step = 1; high < serials.size() && serials[high] < record; step *= 2) {
                low = high + 1;
                high = std::min(serials.size(), high + step);
            }
        }
        hint = size_t(std::lower_bound(serials.begin() + ptrdiff_t(low), serials.begin() + ptrdiff_t(high), record) -
                      serials.begin());
        return hint;
    };
    return DBRecord::ForEachValue(
        file, tableKey, fields, [&](uint64_t record, uint64_t field, uint16_t repetition, DBRecord::Bytes data) {
            const ValuePlace place{record, field, repetition};
            const size_t row = rowOf(place.record);
            if (row == serials.size() || serials[row] != place.record) return true;
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i].Holds(place)) DBRecord::DecodeValue(data, slots[i].dataType, columns[i][row]);
            return true;
        });
}

/// The rows of a column whose value another row holds too (compared as the criterion compares).
/// Puts a global field's one value in every row of its column; false, and
/// the column untouched, for a field that is not global.
bool ShowGlobalValue(DBFieldCatalog& fields, const ValueSlot& slot, std::vector<DBData>& column) {
    const DBField field(fields, slot.fieldKey);
    if (!field.IsGlobalData()) return false;
    DBData value;
    (void)field.GetGlobalValue(value, slot.repetition);
    std::fill(column.begin(), column.end(), value);
    return true;
}

/// Puts a calculation's values in its column: a table holds no value of an
/// unstored one, and none of a stored one in a record not written since the
/// field was made, so those are computed with their records. False, and the
/// column untouched, for a field that is no calculation.
bool ShowCalculatedValues(DBFileUser& fileUser, const KTAbstractKey& tableKey, const std::vector<uint64_t>& serials,
                          const ValueSlot& slot, std::vector<DBData>& column) {
    DBFileUser::FieldFacts facts;
    if (!fileUser.GetFieldFacts(tableKey, slot.fieldKey, facts) || facts.fieldType != DBField::kFieldTypeCalculation)
        return false;
    const bool stored = (facts.options & DBField::kOptionUnstored) == 0;
    for (size_t row = 0; row < serials.size() && row < column.size(); ++row) {
        if (stored && !column[row].IsEmpty()) continue;
        const DBRecord record(fileUser, tableKey, KTSerialKey<9>(serials[row]));
        if (record.GetFieldData(slot.fieldKey, column[row], slot.repetition).IsError()) column[row].Clear(slot.dataType);
    }
    return true;
}

std::vector<char> DuplicateRows(const std::vector<DBData>& column, const DBFindCriterion& criterion) {
    std::vector<size_t> order;
    for (size_t row = 0; row < column.size(); ++row)
        if (!column[row].IsEmpty() && !column[row].GetAsText().empty()) order.push_back(row);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return criterion.Compare(column[a], column[b]) < 0; });
    std::vector<char> duplicate(column.size(), 0);
    for (size_t i = 1; i < order.size(); ++i) {
        if (criterion.Compare(column[order[i - 1]], column[order[i]]) == 0)
            duplicate[order[i - 1]] = duplicate[order[i]] = 1;
    }
    return duplicate;
}

int32_t TodayAsDays() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DBData::DateToDays(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

/// Serials of a table's records in key order, which is the order of creation.
std::vector<uint64_t> SerialsOf(const DBRowSet& rows) {
    std::vector<uint64_t> serials;
    serials.reserve(rows.GetRowCount());
    rows.ForEachRow([&serials](uint64_t serial) {
        serials.push_back(serial);
        return true;
    });
    return serials;
}

} // namespace

DBError DBFileUser::ReadFieldColumn(const DBRowSet& rows, const KTAbstractKey& fieldKey, uint16_t repetition,
                                    std::vector<DBData>& column) {
    column.assign(rows.GetRowCount(), DBData());
    DBFieldCatalog* fields = GetFieldCatalog(rows.GetTableKey());
    if (!fields || !fields->MemberExists(fieldKey)) return DBError(DBError::kDataMissing);
    const DBField field(*fields, fieldKey);
    const int32_t dataType = field.GetDataType();
    if (repetition < 1 || repetition > field.GetMaxRepetitions()) return DBError(DBError::kInvalidRequest);
    if (field.IsGlobalData()) {
        DBData value;
        DBError error = field.GetGlobalValue(value, repetition);
        std::fill(column.begin(), column.end(), value);
        return error;
    }
    if (field.GetFieldType() != DBField::kFieldTypeData) {
        // A calculation's value follows the record's other values: each is computed.
        uint64_t offset = 0;
        DBError error;
        rows.ForEachRow([&](uint64_t serial) {
            const DBRecord record(*this, rows.GetTableKey(), KTSerialKey<9>(serial));
            DBData& value = column[offset++];
            if (!record.Exists()) return true;
            const DBError read = record.GetFieldData(fieldKey, value, repetition);
            if (read.IsError() && read.GetError() != DBError::kDataMissing) error = read;
            return !error.IsError();
        });
        return error;
    }
    std::vector<uint64_t> serials = SerialsOf(rows);
    std::vector<uint64_t> sorted = serials;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<std::vector<DBData>> read;
    const ValueSlot slot{KTSerialKey<9>(fieldKey), repetition, dataType};
    if (DBError error = ReadColumns(*mFile, rows.GetTableKey(), sorted, {slot}, read); error.IsError()) return error;
    for (size_t row = 0; row < serials.size(); ++row) {
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), serials[row]);
        column[row] = read[0][size_t(at - sorted.begin())];
        // A record without the value has the field's empty value.
        if (column[row].IsEmpty()) column[row].Clear(dataType);
    }
    return {};
}

DBError DBFileUser::FindRecords(const DBRequestSet& requests, RefCountedObjPtr<DBRowSet>& rowSet) {
    RefCountedObjPtr<DBRowSet> all;
    DBError error = FindAllRecords(requests.GetTableAliasKey(), all);
    if (error.IsError()) return error;
    DBFieldCatalog* fields = GetFieldCatalog(all->GetTableKey());
    if (!fields) return DBError(DBError::kDataMissing);
    // An index made here names every record, whoever finds; the find itself
    // looks only at the records the account may see.
    // Both lists are made only when needed: an indexed find looks its
    // candidates up in the set instead.
    const bool limited = LimitsRecordView(all->GetTableKey());
    std::vector<uint64_t> everyRecord;
    if (limited) everyRecord = SerialsOf(*all);
    if (error = KeepViewableRecords(*all); error.IsError()) return error;
    std::vector<uint64_t> serials;
    const int32_t today = TodayAsDays();
    // Each field's text compares by the collation of its own index language.

    // What one criterion asks of a row: a test of one column, through a
    // criterion read with the operators, literally, or as a set of rows
    // worked out before the walk (duplicates, related records).
    struct Test {
        size_t column{0};
        DBRequestSet::Match match{DBRequestSet::kMatchCriterion};
        unistring folded;
        DBFindCriterion criterion;
        std::vector<char> rows; // rows met, when worked out beforehand
        bool precomputed{false};
    };
    std::vector<ValueSlot> slots;
    const auto slotOf = [&slots](const ValueSlot& slot) {
        auto place = std::find(slots.begin(), slots.end(), slot);
        if (place == slots.end()) place = slots.insert(slots.end(), slot);
        return size_t(place - slots.begin());
    };
    // One relationship of the way to a related occurrence: the occurrence it
    // reaches, the match field of the one before and its own.
    struct Step {
        KTSerialKey<9> alias, nearField, farField;
    };
    struct RelatedTest {
        size_t request{0}, test{0};
        std::vector<Step> steps;
        ValueSlot slot;
    };
    std::vector<RelatedTest> related;
    std::vector<std::vector<Test>> tests;
    DBTableAliasCatalog& aliases = GetTableAliasCatalog();
    for (const auto& request : requests.GetRequests()) {
        if (request.empty()) return DBError(DBError::kNoFindCriteria);
        auto& requestTests = tests.emplace_back();
        for (const auto& criterion : request) {
            const KTSerialKey<9> alias(criterion.field.GetTableAliasKey());
            const bool own = alias == requests.GetTableAliasKey();
            // A related occurrence is reached through one relationship or several.
            std::vector<Step> steps;
            if (!own) {
                KTSerialKey<9> nearAlias(requests.GetTableAliasKey());
                for (const KTSerialKey<9>& farAlias : aliases.FindPath(nearAlias, alias)) {
                    Step& step = steps.emplace_back();
                    step.alias = farAlias;
                    if (!aliases.GetRelationship(nearAlias, farAlias, step.nearField, step.farField))
                        return DBError(DBError::kInvalidRequest);
                    nearAlias = farAlias;
                }
                if (steps.empty()) return DBError(DBError::kInvalidRequest);
            }
            DBFieldCatalog* catalog = own ? fields : GetFieldCatalog(aliases.GetBaseTableKey(alias));
            if (!catalog) return DBError(DBError::kDataMissing);
            DBField field(*catalog, criterion.field.GetFieldKey());
            if (!field.Exists()) return DBError(DBError::kDataMissing);
            const ValueSlot slot{criterion.field.GetFieldKey(), criterion.field.GetRepetition(),
                                 field.GetDataType()};
            Test& test = requestTests.emplace_back();
            test.match = criterion.match;
            if (criterion.match != DBRequestSet::kMatchCriterion) {
                if (!own) return DBError(DBError::kInvalidRequest);
                test.column = slotOf(slot);
                test.folded = FoldCase(criterion.text);
                continue;
            }
            error = DBFindCriterion::Parse(criterion.text, field.GetDataType(), field.GetIndexLanguage().c_str(), today,
                                           test.criterion);
            if (error.IsError()) {
                error.AttachDetail(new DBFieldError(field.GetName(), criterion.field, *this));
                return error;
            }
            if (own) {
                test.column = slotOf(slot);
                test.precomputed = test.criterion.GetKind() == DBFindCriterion::kDuplicate;
            } else {
                const KTSerialKey<9> ownField = steps.front().nearField;
                DBField match(*fields, ownField);
                test.column = slotOf(ValueSlot{ownField, 1, match.GetDataType()});
                test.precomputed = true;
                related.push_back({tests.size() - 1, requestTests.size() - 1, std::move(steps), slot});
            }
        }
    }
    if (tests.empty()) return DBError(DBError::kNoFindCriteria);

    // With an index for some criterion of every find request, only the
    // records the indexes name are read; an index that may be made and is
    // not there yet is made now.
    std::vector<uint64_t> candidates;
    bool indexed = related.empty() && !requests.IsOmitRequest(0);
    // Whether the indexes alone decide: every request one criterion that its
    // index answers exactly, and no omit request to take records out again.
    bool decided = indexed;
    for (size_t i = 0; i < tests.size() && indexed; ++i) {
        if (requests.IsOmitRequest(i)) {
            decided = false;
            continue;
        }
        bool answered = false;
        for (const Test& test : tests[i]) {
            if (test.match != DBRequestSet::kMatchCriterion || test.precomputed) continue;
            const ValueSlot& slot = slots[test.column];
            if (!DBFieldIndex::Indexes(slot.dataType)) continue;
            const DBField field(*fields, slot.fieldKey);
            // A calculation's values are not all in the table to be indexed.
            if (field.IsGlobalData() || field.GetFieldType() != DBField::kFieldTypeData) continue;
            DBFieldIndex index(*mFile, all->GetTableKey(), slot.fieldKey, slot.repetition, slot.dataType,
                               field.GetIndexLanguage());
            if (!index.Exists()) {
                if (IsReadOnly() || !DBField::MayMakeIndex(field.GetIndexingChoice(), field.GetOptions()))
                    continue;
                std::vector<std::vector<DBData>> column;
                if (!limited && everyRecord.empty()) everyRecord = SerialsOf(*all);
                if (error = ReadColumns(*mFile, all->GetTableKey(), everyRecord, {slot}, column); error.IsError())
                    return error;
                if (error = index.Build(everyRecord, column[0]); error.IsError()) return error;
            }
            std::vector<uint64_t> met;
            if (!index.Candidates(test.criterion, met)) continue;
            if (tests[i].size() != 1 || !index.Decides(test.criterion)) decided = false;
            std::vector<uint64_t> joined;
            std::set_union(candidates.begin(), candidates.end(), met.begin(), met.end(), std::back_inserter(joined));
            candidates.swap(joined);
            answered = true;
            break;
        }
        indexed = answered;
    }
    std::vector<std::vector<DBData>> columns;
    if (indexed) {
        // Records the index still names but that are gone are no candidates.
        std::vector<uint64_t> present;
        present.reserve(candidates.size());
        for (const uint64_t candidate : candidates)
            if (all->FindRow(KTSerialKey<9>(candidate)) != 0) present.push_back(candidate);
        if (decided) {
            const bool none = present.empty();
            rowSet = new DBRowSet(requests.GetTableAliasKey(), all->GetTableKey());
            rowSet->SetSerials(std::move(present));
            return none ? DBError(DBError::kNoRecordsMatch) : DBError();
        }
        columns.assign(slots.size(), std::vector<DBData>(present.size()));
        // Only the values the criteria read: a record's other values stay
        // unread. A first repetition's come for many candidates a query; the
        // reads share one transaction, which spares each its own lock of the file.
        KTTransaction reading(*mFile);
        KTPosition records;
        const bool anchored = records.GetAnchor(*mFile, KTAbstractKey::Concat(KRecords, all->GetTableKey()));
        const std::vector<KTSerialKey<9>> keys(present.begin(), present.end());
        for (size_t i = 0; i < slots.size(); ++i)
            for (DBData& value : columns[i])
                value.Clear(slots[i].dataType);
        std::vector<uint8_t> stored;
        if (anchored)
            error = DBRecord::ForEachRecordOf(*mFile, all->GetTableKey(), keys, [&](size_t row, KTPosition::Bytes packed) {
                for (size_t i = 0; i < slots.size(); ++i)
                    if (DBRecord::GetStoredValue(records, keys[row], packed, slots[i].fieldKey.GetValue(),
                                                 slots[i].repetition, stored))
                        (void)DBRecord::DecodeValue(stored, slots[i].dataType, columns[i][row]);
            });
        if (error.IsError()) return error;
        // Nothing was written: ending it so writes nothing and forgets nothing read.
        if (!reading.GetError().IsError()) (void)reading.Commit();
        serials = std::move(present);
    } else if (serials = SerialsOf(*all);
               (error = ReadColumns(*mFile, all->GetTableKey(), serials, slots, columns)).IsError()) {
        return error;
    }
    // A global field shows its one value on every record: a criterion on it
    // meets all of them or none.
    for (size_t i = 0; i < slots.size(); ++i)
        if (!ShowGlobalValue(*fields, slots[i], columns[i]))
            ShowCalculatedValues(*this, all->GetTableKey(), serials, slots[i], columns[i]);
    for (auto& requestTests : tests)
        for (Test& test : requestTests)
            if (test.precomputed && test.criterion.GetKind() == DBFindCriterion::kDuplicate && test.rows.empty())
                test.rows = DuplicateRows(columns[test.column], test.criterion);
    // A related criterion is met by the rows whose match value is the match
    // value of some related record that meets it; through several
    // relationships, the farthest occurrence's records that meet it give the
    // match values its neighbour's records must hold, and so on back.
    for (const RelatedTest& link : related) {
        Test& test = tests[link.request][link.test];
        std::set<unistring> matchValues;
        for (size_t i = link.steps.size(); i-- > 0;) {
            const Step& step = link.steps[i];
            const bool farthest = i + 1 == link.steps.size();
            RefCountedObjPtr<DBRowSet> others;
            if (error = FindAll(step.alias, others); error.IsError()) return error;
            const std::vector<uint64_t> otherSerials = SerialsOf(*others);
            DBFieldCatalog* otherFields = GetFieldCatalog(others->GetTableKey());
            if (!otherFields) return DBError(DBError::kDataMissing);
            const ValueSlot nearMatch{step.farField, 1, DBField(*otherFields, step.farField).GetDataType()};
            // What decides whether a record counts: the criterion's field at
            // the far end, else the match field towards the next occurrence.
            const KTSerialKey<9> onward = farthest ? KTSerialKey<9>() : link.steps[i + 1].nearField;
            const ValueSlot decides =
                farthest ? link.slot : ValueSlot{onward, 1, DBField(*otherFields, onward).GetDataType()};
            std::vector<std::vector<DBData>> otherColumns;
            if (error = ReadColumns(*mFile, others->GetTableKey(), otherSerials, {nearMatch, decides}, otherColumns);
                error.IsError())
                return error;
            if (!ShowGlobalValue(*otherFields, nearMatch, otherColumns[0]))
                ShowCalculatedValues(*this, others->GetTableKey(), otherSerials, nearMatch, otherColumns[0]);
            if (!ShowGlobalValue(*otherFields, decides, otherColumns[1]))
                ShowCalculatedValues(*this, others->GetTableKey(), otherSerials, decides, otherColumns[1]);
            const std::vector<char> duplicates = farthest && test.criterion.GetKind() == DBFindCriterion::kDuplicate
                                                     ? DuplicateRows(otherColumns[1], test.criterion)
                                                     : std::vector<char>();
            std::set<unistring> nearValues;
            for (size_t row = 0; row < otherSerials.size(); ++row) {
                bool counts = false;
                if (!farthest)
                    counts = matchValues.count(otherColumns[1][row].GetAsText()) != 0;
                else
                    counts = duplicates.empty() ? test.criterion.Meets(otherColumns[1][row]) : duplicates[row] != 0;
                const unistring value = otherColumns[0][row].GetAsText();
                if (counts && !value.empty()) nearValues.insert(value);
            }
            matchValues.swap(nearValues);
        }
        const std::vector<DBData>& own = columns[test.column];
        test.rows.assign(serials.size(), 0);
        for (size_t row = 0; row < serials.size(); ++row)
            test.rows[row] = matchValues.count(own[row].GetAsText()) ? 1 : 0;
    }

    const auto meets = [&](const Test& test, size_t row) {
        if (test.precomputed) return test.rows[row] != 0;
        const DBData& value = columns[test.column][row];
        switch (test.match) {
        case DBRequestSet::kMatchCriterion:
            return test.criterion.Meets(value);
        case DBRequestSet::kMatchEquals:
            return FoldCase(value.GetAsText()) == test.folded;
        default:
            return FoldCase(value.GetAsText()).find(test.folded) != unistring::npos;
        }
    };
    std::vector<uint64_t> found;
    for (size_t row = 0; row < serials.size(); ++row) {
        // Find requests add the records they meet, omit requests take them
        // out again, in order; a set that begins with an omit starts from all.
        bool in = requests.IsOmitRequest(0);
        for (size_t i = 0; i < tests.size(); ++i) {
            const bool omit = requests.IsOmitRequest(i);
            if (in != omit) continue;
            if (std::all_of(tests[i].begin(), tests[i].end(), [&](const Test& test) { return meets(test, row); }))
                in = !omit;
        }
        if (in) found.push_back(serials[row]);
    }
    const bool none = found.empty();
    rowSet = new DBRowSet(requests.GetTableAliasKey(), all->GetTableKey());
    rowSet->SetSerials(std::move(found));
    return none ? DBError(DBError::kNoRecordsMatch) : DBError();
}

DBError DBFileUser::QuickFindRecords(const KTAbstractKey& tableAliasKey, const std::vector<DBFieldSpec>& fields,
                                     const unistring& text, RefCountedObjPtr<DBRowSet>& rowSet) {
    if (WordPrefixMatcher::Words(text, "").empty()) return DBError(DBError::kNoFindCriteria);
    RefCountedObjPtr<DBRowSet> all;
    DBError error = FindAll(tableAliasKey, all);
    if (error.IsError()) return error;
    DBFieldCatalog* catalog = GetFieldCatalog(all->GetTableKey());
    std::vector<ValueSlot> slots;
    // A global field's one text belongs to every record.
    std::vector<unistring> globals;
    // Each value is compared in its own field's index language: the slots'
    // first, then the globals'.
    std::vector<std::string> slotLanguages;
    std::vector<std::string> globalLanguages;
    for (const DBFieldSpec& shown : fields) {
        // Fields of related tables are not searched: finds follow no relationships.
        if (!(shown.GetTableAliasKey() == tableAliasKey) || !catalog) continue;
        DBField field(*catalog, shown.GetFieldKey());
        if (!field.Exists()) continue;
        if (field.IsGlobalData()) {
            DBData value;
            (void)field.GetGlobalValue(value, shown.GetRepetition());
            globals.push_back(value.GetAsText());
            globalLanguages.push_back(field.GetIndexLanguage());
            continue;
        }
        const ValueSlot slot{shown.GetFieldKey(), shown.GetRepetition(), field.GetDataType()};
        if (std::find(slots.begin(), slots.end(), slot) == slots.end()) {
            slots.push_back(slot);
            slotLanguages.push_back(field.GetIndexLanguage());
        }
    }
    if (slots.empty() && globals.empty()) return DBError(DBError::kNoRecordsMatch);
    slotLanguages.insert(slotLanguages.end(), globalLanguages.begin(), globalLanguages.end());
    const FieldWordsMatcher matcher(text, slotLanguages);
    std::vector<uint64_t> found;
    error = WalkRecordValues(
        *mFile, *all, slots, false,
        [&](const std::vector<unistring>& texts) {
            if (globals.empty()) return matcher.Matches(texts);
            std::vector<unistring> withGlobals(texts);
            withGlobals.insert(withGlobals.end(), globals.begin(), globals.end());
            return matcher.Matches(withGlobals);
        },
        found);
    if (error.IsError()) return error;
    if (found.empty()) return DBError(DBError::kNoRecordsMatch);
    rowSet = new DBRowSet(tableAliasKey, all->GetTableKey());
    rowSet->SetSerials(std::move(found));
    return {};
}

namespace {

// Each row's value of a related field: that of the first record related to
// the row's record (none when no record is related). The record walk leaves
// the column alone afterwards.
DBError FillFromRelatedRecords(DBFileUser& fileUser, DBRowSet& rowSet, const DBFieldSpec& relatedField,
                               SortColumn& column) {
    column.SetFromIndex();
    std::vector<uint64_t> serials;
    serials.reserve(rowSet.GetRowCount());
    rowSet.ForEachRow([&serials](uint64_t serial) {
        serials.push_back(serial);
        return true;
    });
    std::unique_ptr<DBRelatedSet> related;
    DBData value;
    for (size_t row = 0; row < serials.size(); ++row) {
        const RefCountedObjPtr<DBCursor> cursor = DBCursor::MakeCursor(&rowSet, KTSerialKey<9>(serials[row]));
        if (!cursor || !cursor->IsValid()) continue;
        related.reset();
        // Only a directly related occurrence has a first related record: a
        // field of any other is no order for these records.
        if (DBError error = DBRelatedSet::Setup(fileUser, *cursor, relatedField.GetTableAliasKey(), related);
            error.IsError()) {
            if (error.GetError() == DBError::kDataMissing) continue;
            return error.GetError() == DBError::kInvalidRequest ? DBError(DBError::kSortSpecNotValid) : error;
        }
        if (!related || related->GetRecordCount() == 0) continue;
        const RefCountedObjPtr<DBCursor> first = related->MakeCursor(1);
        if (first && !fileUser.GetFieldData(relatedField, *first, value).IsError()) column.Set(row, value);
    }
    return {};
}

} // namespace

DBError DBFileUser::SortRecords(DBRowSet& rowSet, const DBSortSpec& sortSpec) {
    KTSerialKey<9> tableKey;
    DBError error = ResolveTable(rowSet.GetTableAliasKey(), tableKey);
    if (error.IsError()) return error;
    if (!(tableKey == rowSet.GetTableKey())) return DBError(DBError::kInvalidRequest);
    if (sortSpec.IsEmpty()) {
        std::vector<uint64_t> serials;
        serials.reserve(rowSet.GetRowCount());
        rowSet.ForEachRow([&serials](uint64_t serial) {
            serials.push_back(serial);
            return true;
        });
        std::stable_sort(serials.begin(), serials.end());
        rowSet.SetSerials(std::move(serials));
        return {};
    }
    if (error = sortSpec.Validate(*this); error.IsError()) return error;
    DBFieldCatalog* fields = GetFieldCatalog(tableKey);
    const size_t rows = rowSet.GetRowCount();
    std::vector<SortColumn> columns;
    for (const DBSortSpec::Entry& entry : sortSpec.GetEntryVector()) {
        // Hand-made orders are not sorted by here.
        if (entry.valueListKey == DBSortSpec::kReorderKey) return DBError(DBError::kInvalidRequest);
        // A field of a related occurrence orders each record by its first
        // related record's value.
        const bool related = !(entry.field.GetTableAliasKey() == rowSet.GetTableAliasKey());
        DBFieldCatalog* entryFields = related ? entry.field.GetFieldCatalog(*this) : fields;
        if (!entryFields) return DBError(DBError::kInvalidRequest);
        DBField field(*entryFields, entry.field.GetFieldKey());
        if (entry.field.GetRepetition() < 1 || entry.field.GetRepetition() > field.GetMaxRepetitions())
            return DBError(DBError::kInvalidRequest);
        // Every record has the same value of a global field: it orders nothing.
        if (field.IsGlobalData()) continue;
        std::vector<unistring> valueList;
        if (!(entry.valueListKey == KTSerialKey<9>()))
            valueList = DBValueList(GetValueListCatalog(), entry.valueListKey).GetCustomValues();
        const int32_t dataType = field.GetDataType();
        CollatorPtr collator;
        if (dataType == DBField::kDataText)
            collator = OpenCollator(entry.locale.empty() ? field.GetIndexLanguage() : entry.locale);
        columns.emplace_back(ValueSlot{entry.field.GetFieldKey(), entry.field.GetRepetition(), dataType},
                             entry.ascending, rows, std::move(collator), valueList);
        if (related) {
            if (error = FillFromRelatedRecords(*this, rowSet, entry.field, columns.back()); error.IsError())
                return error;
            continue;
        }
        if (field.GetFieldType() == DBField::kFieldTypeCalculation) {
            // The table keeps no value of an unstored calculation, nor of a
            // stored one in a record not written since it was defined: each
            // row's value is computed from its record.
            std::vector<DBData> values;
            if (error =
                    ReadFieldColumn(rowSet, entry.field.GetFieldKey(), entry.field.GetRepetition(), values);
                error.IsError())
                return error;
            SortColumn& column = columns.back();
            column.SetFromIndex();
            for (size_t row = 0; row < values.size(); ++row)
                column.Set(row, values[row]);
            continue;
        }
        // A number, date or time index lists the values in their order, so
        // its entries give each row its place without reading the records.
        // A text index keeps cut primary-strength word keys, and a value
        // list orders by the values themselves: those read the records.
        std::vector<std::pair<uint64_t, uint32_t>> places;
        if (dataType != DBField::kDataText && valueList.empty() && rows > 0 &&
            DBFieldIndex(*mFile, tableKey, entry.field.GetFieldKey(), entry.field.GetRepetition(), dataType,
                         field.GetIndexLanguage())
                .ReadValueOrder(places)) {
            SortColumn& column = columns.back();
            column.SetIndexPlaces();
            for (const auto& [serial, place] : places)
                if (const uint64_t row = rowSet.FindRow(KTSerialKey<9>(serial)); row != 0) column.SetPlace(row - 1, place);
        }
    }

    // One walk over the table's values: each value of a sorted field is read
    // once, for the row of its record.
    const bool walk = std::any_of(columns.begin(), columns.end(), [](const SortColumn& c) { return !c.IsFromIndex(); });
    if (walk && rows > 0) {
        DBData value;
        std::vector<uint64_t> fields;
        for (const SortColumn& column : columns)
            if (!column.IsFromIndex()) fields.push_back(column.GetSlot().fieldKey.GetValue());
        error = DBRecord::ForEachValue(
            *mFile, tableKey, fields, [&](uint64_t record, uint64_t field, uint16_t repetition, DBRecord::Bytes data) {
                const ValuePlace place{record, field, repetition};
                uint64_t row = 0;
                for (SortColumn& column : columns) {
                    if (column.IsFromIndex() || !column.GetSlot().Holds(place)) continue;
                    if (row == 0) row = rowSet.FindRow(KTSerialKey<9>(place.record));
                    if (row == 0) return true;
                    DBRecord::DecodeValue(data, column.GetSlot().dataType, value);
                    column.Set(row - 1, value);
                }
                return true;
            });
        if (error.IsError()) return error;
    }
    std::vector<uint32_t> order(rows);
    if (columns.size() == 1 && columns.front().HoldsIndexPlaces()) {
        // The index's places are few and dense: the rows are dealt into them
        // in one pass, in their own order within a place, as a stable sort
        // would leave them.
        const SortColumn& column = columns.front();
        uint32_t ranks = 0;
        for (size_t row = 0; row < rows; ++row)
            ranks = std::max(ranks, column.IndexRank(row) + 1);
        std::vector<uint32_t> start(size_t(ranks) + 1, 0);
        for (size_t row = 0; row < rows; ++row) {
            const uint32_t rank = column.IndexRank(row);
            ++start[(column.IsAscending() ? rank : ranks - 1 - rank) + 1];
        }
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (size_t row = 0; row < rows; ++row) {
            const uint32_t rank = column.IndexRank(row);
            order[start[column.IsAscending() ? rank : ranks - 1 - rank]++] = static_cast<uint32_t>(row);
        }
    } else {
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&columns](uint32_t a, uint32_t b) {
            for (const SortColumn& column : columns) {
                const int compared = column.Compare(a, b);
                if (compared != 0) return column.IsAscending() ? compared < 0 : compared > 0;
            }
            return false;
        });
    }
    std::vector<uint64_t> serials;
    serials.reserve(rows);
    rowSet.ForEachRow([&serials](uint64_t serial) {
        serials.push_back(serial);
        return true;
    });
    std::vector<uint64_t> sorted(rows);
    for (size_t i = 0; i < rows; ++i)
        sorted[i] = serials[order[i]];
    rowSet.SetSerials(std::move(sorted), sortSpec);
    return {};
}
DBError DBFileUser::ApplyIndexing(const KTAbstractKey& tableKey, const DBField& field) {
    if (!mFile || IsReadOnly()) return {};
    const int32_t dataType = field.GetDataType();
    const int32_t choice = field.GetIndexingChoice();
    const bool indexable = DBFieldIndex::Indexes(dataType) &&
                           field.GetFieldType() == DBField::kFieldTypeData &&
                           !field.HasAnyOfOptions(DBField::kOptionGlobal);
    if (!indexable || !DBField::MayMakeIndex(choice, field.GetOptions()))
        return DBFieldIndex::DropField(*mFile, tableKey, field.GetKey());
    // Automatic indexing waits for the first find that asks.
    if (choice == 0) return {};
    const ValueSlot slot{KTSerialKey<9>(field.GetKey()), 1, dataType};
    DBFieldIndex index(*mFile, tableKey, slot.fieldKey, slot.repetition, dataType, field.GetIndexLanguage());
    if (index.Exists()) return {};
    RefCountedObjPtr<DBRowSet> all;
    if (DBError error = AllRecordsOfTable(KUnknown, KTSerialKey<9>(tableKey), all); error.IsError())
        return error;
    const std::vector<uint64_t> serials = SerialsOf(*all);
    std::vector<std::vector<DBData>> column;
    if (DBError error = ReadColumns(*mFile, tableKey, serials, {slot}, column); error.IsError()) return error;
    return index.Build(serials, column[0]);
}

DBError DBFileUser::GetIndexValues(const DBFieldSpec& fieldSpec, bool byWord, const std::string& language,
                                   std::vector<unistring>& values) {
    values.clear();
    RefCountedObjPtr<DBRowSet> all;
    if (DBError error = FindAllRecords(fieldSpec.GetTableAliasKey(), all); error.IsError()) return error;
    DBFieldCatalog* fields = GetFieldCatalog(all->GetTableKey());
    if (!fields) return DBError(DBError::kDataMissing);
    const DBField field(*fields, fieldSpec.GetFieldKey());
    if (!field.Exists()) return DBError(DBError::kDataMissing);
    const uint16_t repetition = std::max<uint16_t>(fieldSpec.GetRepetition(), 1);
    const ValueSlot slot{KTSerialKey<9>(fieldSpec.GetFieldKey()), repetition, field.GetDataType()};
    if (!DBFieldIndex::Indexes(slot.dataType) || field.IsGlobalData() ||
        field.GetFieldType() != DBField::kFieldTypeData || repetition > field.GetMaxRepetitions())
        return DBError(kIndexListFailed);
    // Values of records the account may not see are not listed.
    if (DBError error = KeepViewableRecords(*all); error.IsError()) return error;
    const std::vector<uint64_t> serials = SerialsOf(*all);

    DBFieldIndex index(*mFile, all->GetTableKey(), slot.fieldKey, repetition, slot.dataType,
                       field.GetIndexLanguage());
    if (!index.Exists()) {
        if (IsReadOnly() || !DBField::MayMakeIndex(field.GetIndexingChoice(), field.GetOptions()))
            return DBError(kIndexListFailed);
        // The index takes every record, seen or not, as a find's does.
        const std::vector<uint64_t> every = [&] {
            RefCountedObjPtr<DBRowSet> table;
            return FindAllRecords(fieldSpec.GetTableAliasKey(), table).IsError() ? serials
                                                                                 : SerialsOf(*table);
        }();
        std::vector<std::vector<DBData>> column;
        if (DBError error = ReadColumns(*mFile, all->GetTableKey(), every, {slot}, column); error.IsError())
            return error;
        if (DBError error = index.Build(every, column[0]); error.IsError()) return error;
    }
    std::vector<std::vector<DBData>> column;
    if (DBError error = ReadColumns(*mFile, all->GetTableKey(), serials, {slot}, column); error.IsError())
        return error;

    if (slot.dataType != DBField::kDataText) {
        // The index orders the values: the first record of each place gives its value.
        std::vector<std::pair<uint64_t, uint32_t>> order;
        if (!index.ReadValueOrder(order)) return DBError(kIndexListFailed);
        uint32_t last = UINT32_MAX;
        for (const auto& [serial, place] : order) {
            if (place == last) continue;
            const auto at = std::lower_bound(serials.begin(), serials.end(), serial);
            if (at == serials.end() || *at != serial) continue; // a record the account may not see
            last = place;
            values.push_back(column[0][size_t(at - serials.begin())].GetAsText());
        }
        return {};
    }

    const std::string locale = language.empty() ? field.GetIndexLanguage() : language;
    std::vector<unistring> texts;
    for (const DBData& value : column[0]) {
        if (value.IsEmpty()) continue;
        if (byWord) {
            for (unistring& word : WordPrefixMatcher::Words(value.GetAsText(), locale.c_str()))
                texts.push_back(std::move(word));
        } else {
            texts.push_back(value.GetAsText());
        }
    }
    CollatorPtr collator = OpenCollator(locale);
    std::sort(texts.begin(), texts.end(), [&](const unistring& a, const unistring& b) {
        if (collator) {
            const UCollationResult r =
                ucol_strcoll(collator.get(), reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                             reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()));
            if (r != UCOL_EQUAL) return r == UCOL_LESS;
        }
        return a < b;
    });
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    values = std::move(texts);
    return {};
}

DBError DBFileUser::FindRelatedRecords(const KTAbstractKey& tableAliasKey, const KTAbstractKey& matchFieldKey,
                                       const unistring& matchValue, RefCountedObjPtr<DBRowSet>& rowSet) {
    KTSerialKey<9> tableKey;
    if (DBError error = ResolveTable(tableAliasKey, tableKey); error.IsError()) return error;
    DBFieldCatalog* fields = GetFieldCatalog(tableKey);
    // The match field's definition as kept: a portal or an export asks for
    // every parent record.
    FieldFacts facts;
    if (!fields || !GetFieldFacts(tableKey, matchFieldKey, facts)) return DBError(DBError::kDataMissing);
    if (!facts.exists) return DBError(DBError::kDataMissing);
    // Every record of the table, read only when the search needs them: a
    // value that no entry of the index holds finds nothing without them.
    RefCountedObjPtr<DBRowSet> all;
    const auto allRecords = [&]() {
        return all ? DBError() : FindAllRecords(tableAliasKey, all);
    };
    std::vector<uint64_t> found;
    const ValueSlot slot{KTSerialKey<9>(matchFieldKey), 1, facts.dataType};
    // The records the account may not see are taken out of those found, so
    // that a portal costs its related records, not the table.
    const auto done = [&]() {
        RefCountedObjPtr<DBRowSet> made(new DBRowSet(tableAliasKey, tableKey));
        made->SetSerials(std::move(found));
        if (DBError error = KeepViewableRecords(*made); error.IsError()) return error;
        rowSet = std::move(made);
        return DBError();
    };
    if (matchValue.empty()) return done();

    // Through the match field's index (made on first use) only the records
    // that may hold the value are read, so finding them costs what they are,
    // not the table. The index looks up the value in the field's own type;
    // a text that type writes otherwise is looked for record by record.
    DBData typed;
    if (DBFieldIndex::Indexes(slot.dataType) && !facts.IsGlobalData() &&
        !typed.SetAsText(matchValue, slot.dataType).IsError() && typed.GetAsText() == matchValue) {
        DBFieldIndex index(*mFile, tableKey, slot.fieldKey, 1, slot.dataType, std::string(facts.indexLanguage));
        bool usable = index.Exists();
        if (!usable && !IsReadOnly() && DBField::MayMakeIndex(facts.indexingChoice, facts.options)) {
            if (DBError error = allRecords(); error.IsError()) return error;
            const std::vector<uint64_t> serials = SerialsOf(*all);
            std::vector<std::vector<DBData>> column;
            if (DBError error = ReadColumns(*mFile, tableKey, serials, {slot}, column); error.IsError())
                return error;
            if (DBError error = index.Build(serials, column[0]); error.IsError()) return error;
            usable = true;
        }
        std::vector<uint64_t> candidates;
        if (usable && index.EqualCandidates(typed, candidates)) {
            if (candidates.empty()) return done();
            if (DBError error = allRecords(); error.IsError()) return error;
            // Entries of records gone since are no matches.
            std::erase_if(candidates, [&all](uint64_t serial) { return all->FindRow(KTSerialKey<9>(serial)) == 0; });
            // Many candidates read faster in one walk of the table than one by one.
            if (candidates.size() * 8 > all->GetRowCount()) {
                std::vector<std::vector<DBData>> column;
                if (DBError error = ReadColumns(*mFile, tableKey, candidates, {slot}, column); error.IsError())
                    return error;
                for (size_t row = 0; row < candidates.size(); ++row)
                    if (column[0][row].GetAsText() == matchValue) found.push_back(candidates[row]);
                return done();
            }
            KTPosition records;
            if (!records.GetAnchor(*mFile, KTAbstractKey::Concat(KRecords, tableKey))) return done();
            std::vector<uint8_t> stored;
            DBData value;
            for (const uint64_t serial : candidates) {
                value.Clear(slot.dataType);
                if (DBRecord::ReadStoredValue(records, KTSerialKey<9>(serial), slot.fieldKey.GetValue(), 1, stored))
                    (void)DBRecord::DecodeValue(stored, slot.dataType, value);
                if (value.GetAsText() == matchValue) found.push_back(serial);
            }
            return done();
        }
    }
    if (DBError error = allRecords(); error.IsError()) return error;
    const std::vector<uint64_t> serials = SerialsOf(*all);
    std::vector<std::vector<DBData>> columns;
    if (DBError error = ReadColumns(*mFile, tableKey, serials, {slot}, columns); error.IsError())
        return error;
    ShowGlobalValue(*fields, slot, columns[0]);
    for (size_t row = 0; row < serials.size(); ++row)
        if (columns[0][row].GetAsText() == matchValue) found.push_back(serials[row]);
    return done();
}

} // namespace Quarn
