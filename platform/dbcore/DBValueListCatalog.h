#pragma once

#include "basekit/Locale.h"
#include "basekit/RefCountedObj.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {

class DBCursor;
class DBField;
class DBFileUser;
class DBValueList;

/// The value lists of a file, below KValueListCatalog. A list's kind is its
/// KType; custom values are one SCSU text under KList, the values separated
/// by CR (U+000D). A list of a field's values keeps the field's base table
/// under KBaseTable and the field under KFieldCatalog.
class DBValueListCatalog : public DBCatalog {
public:
    explicit DBValueListCatalog(KTFile& file) : DBCatalog(file, KValueListCatalog) {}

    /// A list of custom values, in one transaction.
    DBError CreateValueList(const unistring& name, const std::vector<unistring>& values, KTSerialKey<9>& key);
    /// A list of the values a field holds in its table, in one transaction.
    DBError CreateFieldValueList(const unistring& name, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey,
                                 KTSerialKey<9>& key);
    /// The list of that name (case does not count); KUnknown when there is none.
    KTSerialKey<9> FindValueList(const unistring& name) const;

private:
    /// Commits a list just made and filled (unless `error` says it failed),
    /// then its transaction; answers the list's key in `key` on success.
    DBError CommitNewList(KTTransaction& transaction, DBValueList& list, DBError error, KTSerialKey<9>& key);
};

class DBValueList : public DBCatalogMember {
public:
    /// Kinds of value list: custom values, the values of a field, or the
    /// list of another file (named so that callers can tell it apart; its
    /// values are not reached from here).
    enum ValueListType : int32_t { kCustomValues = 0, kFromField = 1, kExternal = 2 };

    DBValueList(DBValueListCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    ValueListType GetValueListType() const;
    DBError SetValueListType(ValueListType type);

    /// The custom values as one text, one value a line (CR between values).
    unistring GetCustomListData() const;
    /// Takes CR, LF or CR LF between values; empty lines are no values.
    DBError SetCustomListData(const unistring& text);
    std::vector<unistring> GetCustomValues() const;
    DBError SetCustomValues(const std::vector<unistring>& values);

    /// The field whose values a kFromField list shows: its base table and the field.
    bool GetSourceField(KTSerialKey<9>& tableKey, KTSerialKey<9>& fieldKey) const;
    DBError SetSourceField(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey);
    /// Lists here show one field's values only, never a second field beside them.
    bool HasSecondaryField() const { return false; }
};

/// The values of one value list, or of one field, as they were when it was
/// loaded: rows from 0 in the list's order (custom values as typed, a
/// field's distinct values collated by the field's index language). The
/// separator entry is the text "-".
///
/// While typing, a prefix subset narrows the rows to the values that begin
/// with the typed text (letter case and accents aside, as the collation's
/// primary strength sees them); the subset keeps the list's order.
///
/// The status tells whether the values could be read: 0, or
/// kValueListFieldMissing for a list whose field is gone (the list is then
/// empty and every read fails softly).
class DBValueListIter : public RefCountedObj {
public:
    /// The most values a subset holds while the user types.
    static constexpr size_t kTypingSubsetLimit = 100;
    static constexpr size_t kNoRow = static_cast<size_t>(-1);

    DBValueListIter() = default;
    /// The custom values of a list, loaded at once.
    explicit DBValueListIter(const DBValueList& list);

    /// Reads the list's values again: custom values, or the distinct values
    /// of its field in its base table. The subset is cleared.
    DBError Load(DBFileUser& fileUser, const KTAbstractKey& valueListKey);
    /// The distinct values of one field of the cursor's table (through the
    /// field's index where it has one). `language` orders texts (an ICU
    /// locale name; the field's index language when empty).
    DBError LoadField(DBFileUser& fileUser, const DBFieldSpec& fieldSpec, const std::string& language = {});
    /// Loads again what the last Load or LoadField loaded.
    DBError Reload();

    const DBError& GetStatus() const { return mStatus; }
    void SetStatus(const DBError& status) { mStatus = status; }
    /// Rises whenever the loaded values change.
    uint64_t GetDataSerial() const { return mSerial; }
    /// Custom values compare with case; a field's values do not.
    bool IsCaseSensitive() const { return mCaseSensitive; }
    const KTSerialKey<9>& GetValueListKey() const { return mListKey; }

    /// The number of values loaded.
    uint64_t GetSavedCount() const { return mValues.size(); }
    size_t GetCount() const { return mValues.size(); }
    /// From 0; the empty text outside the list.
    const unistring& GetValue(size_t index) const;
    /// The display text of row n; false past the end.
    bool GetEntryText(size_t row, unistring& text) const;
    /// The value of row n in the data type of the list's field (text for
    /// custom values); false past the end.
    bool GetEntryValue(size_t row, DBData& value) const;
    static bool IsSeparator(const unistring& text) { return text == u"-"; }

    // The prefix subset.
    /// Narrows the subset to the values that begin with the text, at most
    /// `limit` of them (0: no limit); `exact` tells whether a value equals
    /// the text. Returns whether any value matched.
    bool MatchPrefix(const unistring& text, size_t limit, bool& exact);
    void ClearSubset();
    bool HasSubset() const { return mHasSubset; }
    size_t GetSubsetCount() const { return mHasSubset ? mSubset.size() : mValues.size(); }
    /// Row n of the subset (of the whole list without a subset).
    bool GetSubsetEntryText(size_t row, unistring& text) const;
    bool GetSubsetEntryValue(size_t row, DBData& value) const;
    /// How many characters at the start of `value` the typed text stands
    /// for, as MatchPrefix compares them; 0 when it is no prefix.
    static size_t GetPrefixMatchLength(const unistring& typed, const unistring& value);

    // Finding values.
    /// The row of a value in the subset (in the whole list without one),
    /// honouring the case rule; kNoRow when it is not there.
    size_t FindRow(const unistring& value) const;
    /// The first row at or after `start` (wrapping around) whose value
    /// begins with the prefix and is no separator; kNoRow when none does.
    size_t FindPrefixFrom(size_t start, const unistring& prefix) const;

    /// Whether the user may edit the list's values here: a custom list of a
    /// file the user may change.
    bool CanEditValueList() const { return mCanEdit; }

    /// Values kept per row: the text shown, the folded text prefixes compare.
    struct Entry {
        unistring text;
        unistring folded;
        DBData value;
    };

private:
    DBError LoadFieldValues(DBFileUser& fileUser, const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey,
                            uint16_t repetition, const std::string& language);
    void SetEntries(std::vector<Entry> entries);
    void LoadCustom(const DBValueList& list);

    DBError mStatus;
    std::vector<Entry> mValues;
    /// Rows of mValues ordered by their folded text, for the prefix search.
    std::vector<uint32_t> mByFolded;
    std::vector<uint32_t> mSubset;
    bool mHasSubset{false};
    bool mCaseSensitive{true};
    bool mCanEdit{false};
    uint64_t mSerial{0};
    // What the last load read, for Reload.
    DBFileUser* mFileUser{nullptr};
    KTSerialKey<9> mListKey{KUnknown};
    DBFieldSpec mFieldSpec;
    std::string mLanguage;
};

/// The holder callers keep an iterator in.
class DBValueListIterPtr : public RefCountedObjPtr<DBValueListIter> {
public:
    using RefCountedObjPtr<DBValueListIter>::RefCountedObjPtr;
    DBValueListIterPtr() = default;

    /// A new iterator over the values of a field (`field` may be null; the
    /// field reference names it), ordered in the locale's language. `byValue`
    /// lists whole values (this engine lists no words); `forTyping` and
    /// `otherLanguage` are kept for the callers' sake and change nothing
    /// that is loaded. The status is the iterator's.
    DBError Setup(DBFileUser& fileUser, const DBFieldSpec& fieldSpec, const DBField* field, DBCursor* cursor,
                  bool byValue, const Locale& locale, bool forTyping, bool otherLanguage);
};

} // namespace Quarn
