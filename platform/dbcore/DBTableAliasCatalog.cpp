/*
 * Keeps the table occurrences of a file and the relationships between them, and answers how
 * occurrences are joined. A relationship is two mirrored values, one below each occurrence, so a
 * search can start from either side and read its own match field first. CreateRelationship writes
 * both values, GetRelationship decodes one, and the option methods build on that decoding.
 * FindPath and IsRelated walk the graph through GetRelatedAliases, reading the file anew at each
 * step. Writes to relationships run inside a KTTransaction, and NoteChange follows only a
 * successful commit.
 */
#include "dbcore/DBTableAliasCatalog.h"

#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace Quarn {

// The base table is checked before the transaction opens, so a missing table writes nothing. Each
// later step runs only if the one before it succeeded, and the caller's key is assigned only after
// the commit.
DBError DBTableAliasCatalog::CreateTableAlias(const unistring& name, const KTAbstractKey& baseTableKey,
                                              KTSerialKey<9>& key) {
    if (!DBTableCatalog(GetFile()).MemberExists(baseTableKey)) return DBError(DBError::kDataMissing);
    KTTransaction transaction(GetFile());
    DBTableAlias alias(*this, KUnknown);
    DBError error = transaction.GetError();
    if (!error.IsError()) error = alias.Create(name);
    if (!error.IsError()) error = alias.SetBaseTableKey(baseTableKey);
    if (!error.IsError()) error = alias.Commit();
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) {
        alias.SetKey(KUnknown);
        return error;
    }
    key = alias.GetKey();
    NoteChange(key);
    return {};
}

namespace {

// Builds KItems / alias / KRelationships / other. The order of arguments matters: swapping them
// addresses the mirrored value kept at the other occurrence.
KTKey<255> RelationshipPath(const KTAbstractKey& alias, const KTAbstractKey& other) {
    KTKey<255> path(KItems);
    path.Append(alias);
    path.Append(KRelationships);
    path.Append(other);
    return path;
}

} // namespace

DBError DBTableAliasCatalog::CreateRelationship(const KTAbstractKey& leftAlias, const KTAbstractKey& leftField,
                                                const KTAbstractKey& rightAlias, const KTAbstractKey& rightField) {
    if (!MemberExists(leftAlias) || !MemberExists(rightAlias)) return DBError(DBError::kDataMissing);
    // Field keys are limited to 9 bytes because GetRelationship reads them into KTSerialKey<9> and
    // rejects a longer length byte.
    if (leftAlias == rightAlias || leftField.GetLength() > 9 || rightField.GetLength() > 9)
        return DBError(DBError::kInvalidRequest);
    // GetBytes starts with the length byte, so GetLength() + 1 bytes copy a whole stored key. An
    // own key 01 05 and another key 03 give 02 01 05 01 03.
    auto both = [](const KTAbstractKey& own, const KTAbstractKey& other) {
        std::vector<uint8_t> bytes(own.GetBytes(), own.GetBytes() + own.GetLength() + 1);
        bytes.insert(bytes.end(), other.GetBytes(), other.GetBytes() + other.GetLength() + 1);
        return bytes;
    };
    // Each side stores its own field first: with the keys above, the left value is 02 01 05 01 03
    // and the right one 01 03 02 01 05. No options byte is written here, which CreatesRelated
    // reads as off.
    std::vector<uint8_t> left = both(leftField, rightField);
    std::vector<uint8_t> right = both(rightField, leftField);
    KTTransaction transaction(GetFile());
    DBError error = transaction.GetError();
    KTPosition root;
    if (!error.IsError()) error = root.PutAnchor(GetFile(), GetRootKey());
    if (!error.IsError())
        error = root.Put(RelationshipPath(leftAlias, rightAlias), left.data(), static_cast<uint32_t>(left.size()));
    if (!error.IsError())
        error =
            root.Put(RelationshipPath(rightAlias, leftAlias), right.data(), static_cast<uint32_t>(right.size()));
    if (!error.IsError()) error = transaction.Commit();
    if (!error.IsError()) NoteChange(KNull);
    return error;
}

// Decodes the value at alias's side. The output keys are assigned only once the whole value has
// passed its checks, so a false answer leaves them as they were.
bool DBTableAliasCatalog::GetRelationship(const KTAbstractKey& alias, const KTAbstractKey& other,
                                          KTSerialKey<9>& ownField, KTSerialKey<9>& otherField) const {
    KTPosition root;
    if (!root.GetAnchor(GetFile(), GetRootKey())) return false;
    std::vector<uint8_t> bytes;
    if (root.Get(RelationshipPath(alias, other), bytes) == 0 || bytes.empty()) return false;
    // Two stored keys: a length byte and the content of each.
    const size_t ownLength = bytes[0];
    // The value needs at least ownLength + 2 bytes, or the second length byte at ownLength + 1
    // would lie past its end.
    if (ownLength > 9 || bytes.size() < ownLength + 2) return false;
    const size_t otherLength = bytes[ownLength + 1];
    // An options byte may follow the two keys.
    const size_t keysLength = ownLength + otherLength + 2;
    // The size must match exactly, with or without the options byte: key lengths 2 and 1 give
    // keysLength 5, so 5 or 6 bytes are accepted.
    if (otherLength > 9 || (bytes.size() != keysLength && bytes.size() != keysLength + 1)) return false;
    ownField = KTKey<9>::FromContent(bytes.data() + 1, ownLength);
    otherField = KTKey<9>::FromContent(bytes.data() + ownLength + 2, otherLength);
    return true;
}

// Rebuilds the value from its decoded keys and adds one options byte. Only the value at alias's
// side is written, so the opposite direction keeps its own setting. Turning the option off stores
// a 0 byte and does not shorten the value.
DBError DBTableAliasCatalog::SetCreatesRelated(const KTAbstractKey& alias, const KTAbstractKey& other, bool on) {
    KTSerialKey<9> ownField, otherField;
    if (!GetRelationship(alias, other, ownField, otherField)) return DBError(DBError::kDataMissing);
    std::vector<uint8_t> bytes(ownField.GetBytes(), ownField.GetBytes() + ownField.GetLength() + 1);
    bytes.insert(bytes.end(), otherField.GetBytes(), otherField.GetBytes() + otherField.GetLength() + 1);
    bytes.push_back(on ? kCreatesRelatedOption : 0);
    KTTransaction transaction(GetFile());
    DBError error = transaction.GetError();
    KTPosition root;
    if (!error.IsError()) error = root.PutAnchor(GetFile(), GetRootKey());
    if (!error.IsError())
        error = root.Put(RelationshipPath(alias, other), bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!error.IsError()) error = transaction.Commit();
    if (!error.IsError()) NoteChange(KNull);
    return error;
}

bool DBTableAliasCatalog::CreatesRelated(const KTAbstractKey& alias, const KTAbstractKey& other) const {
    KTSerialKey<9> ownField, otherField;
    if (!GetRelationship(alias, other, ownField, otherField)) return false;
    KTPosition root;
    if (!root.GetAnchor(GetFile(), GetRootKey())) return false;
    std::vector<uint8_t> bytes;
    root.Get(RelationshipPath(alias, other), bytes);
    // GetRelationship has already accepted the layout, so the size alone tells whether an options
    // byte is there: for key lengths 2 and 1, 5 bytes mean none and 6 mean the last byte holds the
    // options.
    const size_t keysLength = size_t(ownField.GetLength()) + otherField.GetLength() + 2;
    return bytes.size() == keysLength + 1 && (bytes.back() & kCreatesRelatedOption) != 0;
}

std::vector<KTSerialKey<9>> DBTableAliasCatalog::GetRelatedAliases(const KTAbstractKey& tableAliasKey) const {
    std::vector<KTSerialKey<9>> related;
    KTPosition root;
    if (!root.GetAnchor(GetFile(), GetRootKey())) return related;
    KTKey<255> path(KItems);
    path.Append(tableAliasKey);
    path.Append(KRelationships);
    if (!root.NodeExists(path)) return related;
    root.ForEachChild(path, [&](KTPosition::Bytes child, KTPosition::Bytes) {
        // Child keys that are empty or longer than 9 bytes cannot be occurrence keys and are
        // skipped.
        if (!child.empty() && child.size() <= 9) related.push_back(KTKey<9>::FromContent(child.data(), child.size()));
        return true;
    });
    return related;
}

std::vector<KTSerialKey<9>> DBTableAliasCatalog::FindPath(const KTAbstractKey& from, const KTAbstractKey& to) const {
    if (from == to) return {};
    // Breadth first, so that the way found is a shortest one.
    std::map<KTSerialKey<9>, KTSerialKey<9>> cameFrom;
    std::deque<KTSerialKey<9>> waiting{KTSerialKey<9>(from)};
    cameFrom.emplace(KTSerialKey<9>(from), KTSerialKey<9>(from));
    while (!waiting.empty()) {
        const KTSerialKey<9> at = waiting.front();
        waiting.pop_front();
        for (const auto& next : GetRelatedAliases(at)) {
            // A failed emplace means the occurrence was already reached by a way at least as
            // short, so its first predecessor stays.
            if (!cameFrom.emplace(next, at).second) continue;
            if (next == to) {
                std::vector<KTSerialKey<9>> path;
                // Walks back from the target and inserts at the front, leaving the start out. For
                // A-B-C from A to C, the steps are C and then B, giving {B, C}.
                for (KTSerialKey<9> step = next; !(step == from); step = cameFrom.at(step))
                    path.insert(path.begin(), step);
                return path;
            }
            waiting.push_back(next);
        }
    }
    return {};
}

// Needs only a yes or no, so it searches depth first and keeps no predecessors. The seen set lets
// cycles end, as an occurrence is put on the stack only once.
bool DBTableAliasCatalog::IsRelated(const KTAbstractKey& from, const KTAbstractKey& to) const {
    if (from == to) return false;
    std::set<KTSerialKey<9>> seen{KTSerialKey<9>(from)};
    std::vector<KTSerialKey<9>> waiting{KTSerialKey<9>(from)};
    while (!waiting.empty()) {
        KTSerialKey<9> at = waiting.back();
        waiting.pop_back();
        for (const auto& next : GetRelatedAliases(at)) {
            if (next == to) return true;
            if (seen.insert(next).second) waiting.push_back(next);
        }
    }
    return false;
}

std::unique_ptr<DBCatalogMember> DBTableAliasCatalog::MakeMember(const KTAbstractKey& key) {
    return std::make_unique<DBTableAlias>(*this, key);
}

KTSerialKey<9> DBTableAliasCatalog::GetBaseTableKey(const KTAbstractKey& tableAliasKey) {
    return DBTableAlias(*this, tableAliasKey).GetBaseTableKey();
}

// A failed read answers a default key, whatever ReadKeyItem may have left in the local one.
KTSerialKey<9> DBTableAlias::GetBaseTableKey() const {
    KTSerialKey<9> key;
    if (!ReadKeyItem(KBaseTable, key)) return KTSerialKey<9>();
    return key;
}

DBError DBTableAlias::SetBaseTableKey(const KTAbstractKey& tableKey) {
    return WriteKeyItem(KBaseTable, tableKey);
}

} // namespace Quarn
