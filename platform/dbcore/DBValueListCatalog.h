#pragma once

#include "basekit/RefCountedObj.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

#include <vector>

namespace Quarn {

/// The value lists of a file, below KValueListCatalog. A list's kind is its
/// KType; custom values are one SCSU text under KList, the values separated
/// by CR (U+000D).
class DBValueListCatalog : public DBCatalog {
public:
    explicit DBValueListCatalog(KTFile& file) : DBCatalog(file, KValueListCatalog) {}

    /// A list of custom values, in one transaction.
    DBError CreateValueList(const unistring& name, const std::vector<unistring>& values, KTSerialKey<9>& key);
};

class DBValueList : public DBCatalogMember {
public:
    /// Kinds of value list. Only custom values are kept here; the other
    /// kinds are named so that callers can tell them apart.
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
};

/// The values of one value list as they were when it was made.
class DBValueListIter : public RefCountedObj {
public:
    explicit DBValueListIter(const DBValueList& list) : mValues(list.GetCustomValues()) {}

    size_t GetCount() const { return mValues.size(); }
    /// From 0; the empty text outside the list.
    const unistring& GetValue(size_t index) const;

private:
    std::vector<unistring> mValues;
};

} // namespace Quarn
