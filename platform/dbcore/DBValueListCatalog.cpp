/*
 * Stores value lists and turns them into rows that can be offered, searched or checked against.
 * DBValueList reads and writes one list's definition: a type with either a text of custom values
 * or a table alias and field to draw on. The catalog creates lists inside a transaction, and both
 * ways of creating end in CommitNewList. DBValueListIter loads a definition or a field into
 * memory, always through SetEntries, which also builds an order by folded text for MatchPrefix.
 * MatchPrefix leaves a subset behind, and FindRow and the subset getters answer from it until
 * ClearSubset or the next load.
 */
#include "dbcore/DBValueListCatalog.h"

#include "basekit/Unicode.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTTransaction.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace Quarn {

namespace {

// Joins the custom values in their stored text, so no value may contain it.
constexpr char16_t kSeparator = u'\r';

// Splits at either break character and drops empty lines, so a CR LF pair ends one value, not two:
// "a\r\n\r\nb" gives a and b. A last line needs no break after it.
std::vector<unistring> SplitLines(const unistring& text) {
    std::vector<unistring> values;
    unistring line;
    for (char16_t unit : text) {
        if (unit != u'\r' && unit != u'\n') {
            line += unit;
            continue;
        }
        if (!line.empty()) values.push_back(std::move(line));
        // A string that was moved from has no promised content, so it is cleared before it is used
        // again.
        line.clear();
    }
    if (!line.empty()) values.push_back(std::move(line));
    return values;
}

} // namespace

// Each step runs only while no error has come up, but CommitNewList is called in every case, so
// success and failure are finished in one place.
DBError DBValueListCatalog::CreateValueList(const unistring& name, const std::vector<unistring>& values,
                                            KTSerialKey<9>& key) {
    KTTransaction transaction(GetFile());
    DBValueList list(*this, KUnknown);
    DBError error = transaction.GetError();
    if (!error.IsError()) error = list.Create(name, DBValueList::kCustomValues);
    if (!error.IsError()) error = list.SetCustomValues(values);
    return CommitNewList(transaction, list, error, key);
}

// The list is committed before the transaction around it. If either fails, `key` stays untouched
// and the list goes back to KUnknown, so it does not name a list that was not kept; NoteChange is
// reached only after both succeed.
DBError DBValueListCatalog::CommitNewList(KTTransaction& transaction, DBValueList& list, DBError error,
                                          KTSerialKey<9>& key) {
    if (!error.IsError()) error = list.Commit();
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) {
        list.SetKey(KUnknown);
        return error;
    }
    key = list.GetKey();
    NoteChange(key);
    return {};
}

DBValueList::ValueListType DBValueList::GetValueListType() const {
    // This start value is the answer when ReadSwapped stores nothing, so a list without a stored
    // type counts as one of custom values.
    int32_t type = kCustomValues;
    ReadSwapped(KType, type);
    return static_cast<ValueListType>(type);
}

DBError DBValueList::SetValueListType(ValueListType type) {
    if (type < kCustomValues || type > kExternal) return DBError(DBError::kInvalidRequest);
    return WriteSwapped(KType, static_cast<int32_t>(type));
}

unistring DBValueList::GetCustomListData() const {
    std::vector<uint8_t> stored;
    unistring text;
    // The text is kept in SCSU, a compressed form of Unicode, as SetCustomValues writes it. A list
    // with nothing stored gives an empty text and so no values.
    if (ReadItem(KList, stored)) Unicode::ExpandSCSU(std::string(stored.begin(), stored.end()), text);
    return text;
}

// The text is normalised on the way in: "a\r\n\r\nb" is stored as a and b with one separator
// between them, so GetCustomListData need not return what was passed here.
DBError DBValueList::SetCustomListData(const unistring& text) {
    return SetCustomValues(SplitLines(text));
}

std::vector<unistring> DBValueList::GetCustomValues() const {
    return SplitLines(GetCustomListData());
}

DBError DBValueList::SetCustomValues(const std::vector<unistring>& values) {
    unistring text;
    for (const auto& value : values) {
        // SplitLines would drop an empty value and cut one with a break in two on reading, so both
        // are refused. Nothing is written until every value has passed, which leaves the stored
        // list as it was after a refusal.
        if (value.empty() || value.find_first_of(u"\r\n") != unistring::npos)
            return DBError(DBError::kInvalidRequest);
        // An empty text means this is the first value, which holds only because empty values were
        // refused above.
        if (!text.empty()) text += kSeparator;
        text += value;
    }
    std::string stored = Unicode::CompressSCSU(text);
    return WriteItem(KList, std::span(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
}

// Stores only which field to draw on; the values themselves are read each time the list is loaded.
DBError DBValueListCatalog::CreateFieldValueList(const unistring& name, const KTAbstractKey& tableKey,
                                                 const KTAbstractKey& fieldKey, KTSerialKey<9>& key) {
    KTTransaction transaction(GetFile());
    DBValueList list(*this, KUnknown);
    DBError error = transaction.GetError();
    if (!error.IsError()) error = list.Create(name, DBValueList::kFromField);
    if (!error.IsError()) error = list.SetSourceField(tableKey, fieldKey);
    return CommitNewList(transaction, list, error, key);
}

KTSerialKey<9> DBValueListCatalog::FindValueList(const unistring& name) const {
    KTSerialKey<9> key;
    return GetKeyByName(name, key) ? key : KTSerialKey<9>(KUnknown);
}

// tableKey is the key of a table alias, as the item it is stored under shows. On false it may
// already be filled while fieldKey is not, so use neither.
bool DBValueList::GetSourceField(KTSerialKey<9>& tableKey, KTSerialKey<9>& fieldKey) const {
    return ReadKeyItem(KTableAliasCatalog, tableKey) && ReadKeyItem(KFieldCatalog, fieldKey);
}

// If the second write fails the first has already been made, so a caller that needs both or
// neither wraps this in a transaction, as CreateFieldValueList does.
DBError DBValueList::SetSourceField(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey) {
    DBError error = WriteKeyItem(KTableAliasCatalog, tableKey);
    if (!error.IsError()) error = WriteKeyItem(KFieldCatalog, fieldKey);
    return error;
}

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

/// The collation key of a text in the language; the text's own code units
/// when ICU has no collator.
std::string SortKeyOf(UCollator* collator, const unistring& text) {
    if (!collator) {
        std::string bytes;
        for (char16_t unit : text) {
            // High byte first, so comparing the strings byte by byte orders them as their code
            // units.
            bytes.push_back(static_cast<char>(unit >> 8));
            bytes.push_back(static_cast<char>(unit & 0xFF));
        }
        return bytes;
    }
    const auto* chars = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string key(64, '\0');
    int32_t needed = ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t*>(key.data()),
                                     static_cast<int32_t>(key.size()));
    // ICU returned the length it needs, closing zero byte included; the first 64 bytes are not a
    // whole key then, so it is asked again with enough room.
    if (needed > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<size_t>(needed));
        needed = ucol_getSortKey(collator, chars, length, reinterpret_cast<uint8_t*>(key.data()), needed);
    }
    key.resize(needed > 0 ? static_cast<size_t>(needed) : 0);
    return key;
}

/// Whether the value begins with the folded prefix, and how many of the
/// value's characters it takes.
size_t FoldedPrefixLength(const unistring& foldedPrefix, const unistring& value) {
    if (foldedPrefix.empty()) return 0;
    // Folding may change lengths (ß folds to ss): grow the value's part one
    // code point at a time until its folded form reaches the prefix's length.
    size_t end = 0;
    while (end < value.size()) {
        // A high surrogate is taken together with the unit after it, so half a pair is neither
        // folded nor returned as an end.
        end += (end + 1 < value.size() && (value[end] & 0xFC00) == 0xD800) ? 2 : 1;
        const unistring folded = FoldCase(unistring(value.substr(0, end)));
        // Still shorter than the prefix: a difference ends the search at once, otherwise the part
        // grows by another code point.
        if (folded.size() < foldedPrefix.size()) {
            if (foldedPrefix.compare(0, folded.size(), folded) != 0) return 0;
            continue;
        }
        // Folding can jump past the prefix: typed "s" against "ß" compares one unit with "ss" and
        // gives 0, while typed "ss" fits exactly and gives 1.
        return folded.compare(0, foldedPrefix.size(), foldedPrefix) == 0 && folded.size() == foldedPrefix.size()
                   ? end
                   : 0;
    }
    return 0;
}

// Types other than these three would all come out equal at 0, so LoadFieldValues compares texts
// and numbers before it gets here.
int64_t OrdinalOf(const DBData& value) {
    switch (value.GetDataType()) {
    case DBData::kTypeDate: return value.GetAsDate();
    case DBData::kTypeTime: return value.GetAsTime();
    case DBData::kTypeTimestamp: return value.GetAsTimestamp();
    default: return 0;
    }
}

} // namespace

DBValueListIter::DBValueListIter(const DBValueList& list) {
    LoadCustom(list);
}

void DBValueListIter::LoadCustom(const DBValueList& list) {
    std::vector<Entry> entries;
    for (unistring& value : list.GetCustomValues()) {
        Entry entry;
        entry.value.SetAsText(value);
        entry.folded = FoldCase(value);
        // Moved last, because the value and the folded text above are both made from it.
        entry.text = std::move(value);
        entries.push_back(std::move(entry));
    }
    mListKey = list.GetKey();
    mFileUser = list.GetFileUser();
    // Only custom values can be edited, and only with a file user at hand whose file is not
    // read-only.
    mCanEdit = list.GetValueListType() == DBValueList::kCustomValues && mFileUser && !mFileUser->IsReadOnly();
    mCaseSensitive = true;
    SetEntries(std::move(entries));
}

// Past the end it gives a shared empty text instead of failing. The reference is good until the
// entries are next replaced.
const unistring& DBValueListIter::GetValue(size_t index) const {
    static const unistring kNone;
    return index < mValues.size() ? mValues[index].text : kNone;
}

void DBValueListIter::SetEntries(std::vector<Entry> entries) {
    mValues = std::move(entries);
    // Holds row numbers sorted by folded text, so mValues keeps the list's own order. The sort is
    // stable, which leaves rows that fold alike in that order.
    mByFolded.resize(mValues.size());
    std::iota(mByFolded.begin(), mByFolded.end(), 0u);
    std::stable_sort(mByFolded.begin(), mByFolded.end(),
                     [this](uint32_t a, uint32_t b) { return mValues[a].folded < mValues[b].folded; });
    // A subset holds row numbers of the old entries, so it cannot outlive them.
    mSubset.clear();
    mHasSubset = false;
    ++mSerial;
}

DBError DBValueListIter::Load(DBFileUser& fileUser, const KTAbstractKey& valueListKey) {
    // The file user and key are stored before anything can fail, so Reload can try the same list
    // again. Each failing path leaves the entries empty, not those of an earlier load.
    mFileUser = &fileUser;
    mListKey = KTSerialKey<9>(valueListKey);
    mFieldSpec = DBFieldSpec();
    mLanguage.clear();
    mCanEdit = false;
    mCaseSensitive = true;
    DBValueListCatalog& catalog = fileUser.GetValueListCatalog();
    if (!catalog.MemberExists(valueListKey)) {
        SetEntries({});
        return mStatus = DBError(DBError::kDataMissing);
    }
    const DBValueList list(catalog, valueListKey);
    switch (list.GetValueListType()) {
    case DBValueList::kCustomValues: {
        LoadCustom(list);
        return mStatus = DBError();
    }
    case DBValueList::kFromField: {
        KTSerialKey<9> aliasKey, fieldKey;
        if (!list.GetSourceField(aliasKey, fieldKey)) {
            SetEntries({});
            return mStatus = DBError(DBError::kValueListFieldMissing);
        }
        mFieldSpec = DBFieldSpec(aliasKey, fieldKey);
        // Field values that differ only in case were merged into one row, so FindRow has to ignore
        // case here; custom values must match exactly.
        mCaseSensitive = false;
        return mStatus = LoadFieldValues(fileUser, aliasKey, fieldKey, 1, {});
    }
    default:
        SetEntries({});
        return mStatus = DBError(DBError::kInvalidRequest);
    }
}

DBError DBValueListIter::LoadField(DBFileUser& fileUser, const DBFieldSpec& fieldSpec, const std::string& language) {
    mFileUser = &fileUser;
    // The unknown key marks a list loaded from a field, and Reload goes by it.
    mListKey = KTSerialKey<9>(KUnknown);
    mFieldSpec = fieldSpec;
    mLanguage = language;
    mCanEdit = false;
    mCaseSensitive = false;
    return mStatus = LoadFieldValues(fileUser, fieldSpec.GetTableAliasKey(), fieldSpec.GetFieldKey(),
                                     fieldSpec.GetRepetition(), language);
}

DBError DBValueListIter::Reload() {
    if (!mFileUser) return mStatus;
    // Load and LoadField receive this object's own members by reference here, so they must not
    // clear a member before copying the parameter that may refer to it.
    if (!(mListKey == KTSerialKey<9>(KUnknown))) return Load(*mFileUser, mListKey);
    return LoadField(*mFileUser, mFieldSpec, mLanguage);
}

DBError DBValueListIter::LoadFieldValues(DBFileUser& fileUser, const KTAbstractKey& aliasKey,
                                         const KTAbstractKey& fieldKey, uint16_t repetition,
                                         const std::string& language) {
    SetEntries({});
    RefCountedObjPtr<DBRowSet> rows;
    // A list naming an occurrence or field that was deleted shows why it is empty.
    if (fileUser.FindAll(aliasKey, rows).IsError()) return DBError(DBError::kValueListFieldMissing);
    DBFieldCatalog* fields = fileUser.GetFieldCatalog(rows->GetTableKey());
    if (!fields || !fields->MemberExists(fieldKey)) return DBError(DBError::kValueListFieldMissing);
    const DBField field(*fields, fieldKey);
    const int32_t dataType = field.GetDataType();
    if (dataType == DBField::kDataContainer) return DBError(DBError::kInvalidRequest);
    std::vector<DBData> column;
    if (DBError error = fileUser.ReadFieldColumn(*rows, fieldKey, repetition, column); error.IsError()) return error;

    // Each distinct value once, in the order of the field: texts collated in
    // the language, the other types by their values.
    const bool isText = dataType == DBField::kDataText;
    std::unique_ptr<UCollator, CollatorCloser> collator;
    if (isText) {
        UErrorCode status = U_ZERO_ERROR;
        const std::string locale = language.empty() ? field.GetIndexLanguage() : language;
        collator.reset(ucol_open(locale.c_str(), &status));
        if (U_FAILURE(status)) collator.reset();
        // Values differing in letter case only are one value, as an index sees them.
        if (collator) ucol_setStrength(collator.get(), UCOL_SECONDARY);
    }
    // One key per row, made once, so the sort compares bytes instead of collating each pair. At
    // secondary strength accents still count: "Resume" joins "resume", but "résumé" stays a value
    // of its own.
    std::vector<std::string> keys(isText ? column.size() : 0);
    std::vector<size_t> order;
    order.reserve(column.size());
    for (size_t row = 0; row < column.size(); ++row) {
        if (column[row].IsEmpty()) continue;
        if (isText) {
            const unistring text = column[row].GetAsText();
            if (text.empty()) continue;
            keys[row] = SortKeyOf(collator.get(), text);
        }
        order.push_back(row);
    }
    // Strict, as the sort requires; the loop below also relies on that to recognise equal
    // neighbours.
    const auto less = [&](size_t a, size_t b) {
        if (isText) return keys[a] < keys[b];
        if (dataType == DBField::kDataNumber) return column[a].GetAsNumber() < column[b].GetAsNumber();
        return OrdinalOf(column[a]) < OrdinalOf(column[b]);
    };
    // Stable: of equal values the first record's is kept.
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<Entry> entries;
    for (size_t i = 0; i < order.size(); ++i) {
        // In sorted order a row that is not above the one before it equals it and is skipped: Red,
        // blue, red gives blue and Red.
        if (i > 0 && !less(order[i - 1], order[i])) continue;
        Entry entry;
        entry.value = column[order[i]];
        entry.text = entry.value.GetAsText();
        entry.folded = FoldCase(entry.text);
        entries.push_back(std::move(entry));
    }
    SetEntries(std::move(entries));
    return {};
}

bool DBValueListIter::GetEntryText(size_t row, unistring& text) const {
    if (row >= mValues.size()) return false;
    text = mValues[row].text;
    return true;
}

bool DBValueListIter::GetEntryValue(size_t row, DBData& value) const {
    if (row >= mValues.size()) return false;
    value = mValues[row].value;
    return true;
}

// Leaves as the subset the rows that begin with the text, case aside; an empty text takes every
// row but separators. `exact` says whether one of them is the whole text, again case aside.
bool DBValueListIter::MatchPrefix(const unistring& text, size_t limit, bool& exact) {
    exact = false;
    mSubset.clear();
    // Set even if nothing matches, so the subset getters then show no rows instead of the whole
    // list.
    mHasSubset = true;
    const unistring folded = FoldCase(text);
    // The values that begin with the folded text lie side by side in folded order.
    const auto first = std::lower_bound(mByFolded.begin(), mByFolded.end(), folded,
                                        [this](uint32_t row, const unistring& key) { return mValues[row].folded < key; });
    for (auto it = first; it != mByFolded.end(); ++it) {
        const unistring& candidate = mValues[*it].folded;
        if (candidate.compare(0, folded.size(), folded) != 0) break;
        if (IsSeparator(mValues[*it].text)) continue;
        mSubset.push_back(*it);
        if (candidate.size() == folded.size() &&
            (!mCaseSensitive || mValues[*it].text == text || FoldCase(mValues[*it].text) == folded))
            exact = true;
    }
    // Back into the list's order, then cut.
    std::sort(mSubset.begin(), mSubset.end());
    // A limit of 0 means none. `exact` was settled before the cut, so it may come from a row that
    // is no longer in the subset.
    if (limit != 0 && mSubset.size() > limit) mSubset.resize(limit);
    return !mSubset.empty();
}

void DBValueListIter::ClearSubset() {
    mSubset.clear();
    mHasSubset = false;
}

bool DBValueListIter::GetSubsetEntryText(size_t row, unistring& text) const {
    // With a subset, `row` counts within it and mSubset gives the row of the list; without one it
    // is the list's row.
    if (!mHasSubset) return GetEntryText(row, text);
    return row < mSubset.size() && GetEntryText(mSubset[row], text);
}

bool DBValueListIter::GetSubsetEntryValue(size_t row, DBData& value) const {
    if (!mHasSubset) return GetEntryValue(row, value);
    return row < mSubset.size() && GetEntryValue(mSubset[row], value);
}

// The length is in code units of `value`, not of what was typed: "STRASS" against "Straße" gives
// 5, since ß alone stands for two typed letters. 0 means no match.
size_t DBValueListIter::GetPrefixMatchLength(const unistring& typed, const unistring& value) {
    return FoldedPrefixLength(FoldCase(typed), value);
}

size_t DBValueListIter::FindRow(const unistring& value) const {
    const unistring folded = FoldCase(value);
    const auto matches = [&](uint32_t row) {
        return mCaseSensitive ? mValues[row].text == value : mValues[row].folded == folded;
    };
    // With a subset the result is a position within it, fit for GetSubsetEntryText but not for
    // GetEntryText. Validation calls this on a list it never narrows, so there the whole list is
    // searched.
    if (mHasSubset) {
        for (size_t i = 0; i < mSubset.size(); ++i)
            if (matches(mSubset[i])) return i;
        return kNoRow;
    }
    for (size_t row = 0; row < mValues.size(); ++row)
        if (matches(static_cast<uint32_t>(row))) return row;
    return kNoRow;
}

size_t DBValueListIter::FindPrefixFrom(size_t start, const unistring& prefix) const {
    if (mValues.empty() || prefix.empty()) return kNoRow;
    const unistring folded = FoldCase(prefix);
    // Any start is allowed: with 5 rows, 5 begins at row 0 again. A start of 3 tries rows 3, 4, 0,
    // 1 and 2, each once, and the result is a row of the whole list even while a subset is set.
    start %= mValues.size();
    for (size_t i = 0; i < mValues.size(); ++i) {
        const size_t row = (start + i) % mValues.size();
        if (IsSeparator(mValues[row].text)) continue;
        if (mValues[row].folded.compare(0, folded.size(), folded) == 0) return row;
    }
    return kNoRow;
}

DBError DBValueListIterPtr::Setup(DBFileUser& fileUser, const DBFieldSpec& fieldSpec, const DBField* field,
                                  DBCursor* /*cursor*/, bool /*byValue*/, const Locale& /*locale*/,
                                  bool /*forTyping*/, bool /*otherLanguage*/) {
    *this = DBValueListIterPtr(new DBValueListIter());
    // Without a field the language stays empty, and LoadFieldValues then collates in the index
    // language of the field it reads.
    const std::string language = field ? field->GetIndexLanguage() : std::string();
    return get()->LoadField(fileUser, fieldSpec, language);
}

} // namespace Quarn
