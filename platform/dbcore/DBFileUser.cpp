#include "dbcore/DBFileUser.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTPosition.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace Quarn {

namespace {

unistring FoldCase(const unistring& text) {
    if (text.empty()) return text;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strFoldCase(nullptr, 0, text.data(), static_cast<int32_t>(text.size()),
                                   U_FOLD_CASE_DEFAULT, &status);
    unistring folded(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFoldCase(folded.data(), length, text.data(), static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT,
                  &status);
    return U_SUCCESS(status) ? folded : text;
}

/// A criterion made ready for comparing: its text folded and its field's
/// place and type known.
struct PreparedCriterion {
    KTSerialKey<9> fieldKey;
    uint16_t repetition{1};
    int32_t dataType{0};
    unistring folded;
    DBRequestSet::Match match{DBRequestSet::kMatchContains};
};

bool Meets(const unistring& value, const PreparedCriterion& criterion) {
    unistring folded = FoldCase(value);
    if (criterion.match == DBRequestSet::kMatchEquals) return folded == criterion.folded;
    return folded.find(criterion.folded) != unistring::npos;
}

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
    catalog->SetChangeCallback([this](const KTAbstractKey& catalogKey, const KTAbstractKey& memberKey) {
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

} // namespace

DBError DBFileUser::ClaimDefinition(const KTAbstractKey& path, const void* claimant) {
    if (!IsOpen() || !claimant) return DBError(DBError::kInvalidRequest);
    const auto [claim, made] = mClaims.try_emplace(ContentOf(path), claimant);
    if (made || claim->second == claimant) return DBError();
    // The holder is another window of this same user.
    DBError inUse(DBError::kDefinitionInUse);
    inUse.AttachDetail(new DBLockError(unistring(), 1, 0));
    return inUse;
}

void DBFileUser::ReleaseDefinition(const KTAbstractKey& path, const void* claimant) {
    const auto claim = mClaims.find(ContentOf(path));
    if (claim != mClaims.end() && claim->second == claimant) mClaims.erase(claim);
}

DBError DBFileUser::Close() {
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

void DBFileUser::OnCatalogChange(const KTAbstractKey&, const KTAbstractKey&) {}

DBError DBFileUser::SetShareable(bool on) {
    if (!IsOpen()) return DBError(DBError::kInvalidRequest);
    mShareable = on;
    return DBError();
}

void DBFileUser::OnDisconnect(int32_t, const unistring&) {}

DBError DBFileUser::ResolveTable(const KTAbstractKey& tableAliasKey, KTSerialKey<9>& tableKey) {
    if (!IsOpen()) return DBError(DBError::kInvalidRequest);
    if (!mTableAliases->MemberExists(tableAliasKey)) return DBError(DBError::kDataMissing);
    tableKey = mTableAliases->GetBaseTableKey(tableAliasKey);
    return mTables->MemberExists(tableKey) ? DBError() : DBError(DBError::kDataMissing);
}

DBError DBFileUser::GetFieldData(const DBFieldSpec& fieldSpec, const DBCursor& cursor, DBData& data) {
    data.Clear();
    const DBRowSet* rows = cursor.GetRowSet();
    KTSerialKey<9> tableKey;
    DBError error = ResolveTable(fieldSpec.GetTableAliasKey(), tableKey);
    if (error.IsError()) return error;
    if (!rows || !(rows->GetTableKey() == tableKey)) return DBError(DBError::kInvalidRequest);
    if (!cursor.IsValid()) return DBError(DBError::kDataMissing);
    return DBRecord(*this, tableKey, cursor.GetRowKey())
        .GetFieldData(fieldSpec.GetFieldKey(), data, fieldSpec.GetRepetition());
}

DBError DBFileUser::FindAll(const KTAbstractKey& tableAliasKey, RefCountedObjPtr<DBRowSet>& rowSet) {
    KTSerialKey<9> tableKey;
    DBError error = ResolveTable(tableAliasKey, tableKey);
    if (error.IsError()) return error;
    std::vector<KTSerialKey<9>> rows;
    KTPosition records;
    if (records.GetAnchor(*mFile, KTAbstractKey::Concat(KRecords, tableKey))) {
        KTSerialKey<9> row;
        row.Clear();
        while (records.GetNext(row)) {
            // KSerNum sits beside the records.
            if (row.IsSerial()) rows.push_back(row);
        }
    }
    rowSet = new DBRowSet(tableAliasKey, tableKey, std::move(rows));
    return {};
}

DBError DBFileUser::FindRecords(const DBRequestSet& requests, RefCountedObjPtr<DBRowSet>& rowSet) {
    RefCountedObjPtr<DBRowSet> all;
    DBError error = FindAll(requests.GetTableAliasKey(), all);
    if (error.IsError()) return error;
    DBFieldCatalog* fields = GetFieldCatalog(all->GetTableKey());
    std::vector<std::vector<PreparedCriterion>> prepared;
    for (const auto& request : requests.GetRequests()) {
        if (request.empty()) return DBError(DBError::kNoFindCriteria);
        auto& criteria = prepared.emplace_back();
        for (const auto& criterion : request) {
            // Fields are always of the occurrence's own table: finds follow no relationships.
            if (!(criterion.field.GetTableAliasKey() == requests.GetTableAliasKey()))
                return DBError(DBError::kInvalidRequest);
            DBField field(*fields, criterion.field.GetFieldKey());
            if (!field.Exists()) return DBError(DBError::kDataMissing);
            criteria.push_back({criterion.field.GetFieldKey(), criterion.field.GetRepetition(),
                                field.GetDataType(), FoldCase(criterion.text), criterion.match});
        }
    }
    if (prepared.empty()) return DBError(DBError::kNoFindCriteria);
    std::vector<KTSerialKey<9>> found;
    DBData value;
    for (const auto& row : all->GetRows()) {
        auto meetsAll = [&](const std::vector<PreparedCriterion>& criteria) {
            for (const auto& criterion : criteria) {
                DBRecord::ReadValue(*mFile, all->GetTableKey(), row, criterion.fieldKey, criterion.repetition,
                                    criterion.dataType, value);
                if (!Meets(value.GetAsText(), criterion)) return false;
            }
            return true;
        };
        for (const auto& criteria : prepared) {
            if (meetsAll(criteria)) {
                found.push_back(row);
                break;
            }
        }
    }
    bool none = found.empty();
    rowSet = new DBRowSet(requests.GetTableAliasKey(), all->GetTableKey(), std::move(found));
    return none ? DBError(DBError::kNoRecordsMatch) : DBError();
}

} // namespace Quarn
