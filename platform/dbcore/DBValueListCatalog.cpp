#include "dbcore/DBValueListCatalog.h"

#include "basekit/Unicode.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTTransaction.h"

namespace Quarn {

namespace {

constexpr char16_t kSeparator = u'\r';

std::vector<unistring> SplitLines(const unistring& text) {
    std::vector<unistring> values;
    unistring line;
    for (char16_t unit : text) {
        if (unit != u'\r' && unit != u'\n') {
            line += unit;
            continue;
        }
        if (!line.empty()) values.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) values.push_back(std::move(line));
    return values;
}

} // namespace

DBError DBValueListCatalog::CreateValueList(const unistring& name, const std::vector<unistring>& values,
                                            KTSerialKey<9>& key) {
    KTTransaction transaction(GetFile());
    DBValueList list(*this, KUnknown);
    DBError error = transaction.GetError();
    if (!error.IsError()) error = list.Create(name, DBValueList::kCustomValues);
    if (!error.IsError()) error = list.SetCustomValues(values);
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
    if (ReadItem(KList, stored)) Unicode::ExpandSCSU(std::string(stored.begin(), stored.end()), text);
    return text;
}

DBError DBValueList::SetCustomListData(const unistring& text) {
    return SetCustomValues(SplitLines(text));
}

std::vector<unistring> DBValueList::GetCustomValues() const {
    return SplitLines(GetCustomListData());
}

DBError DBValueList::SetCustomValues(const std::vector<unistring>& values) {
    unistring text;
    for (const auto& value : values) {
        if (value.empty() || value.find_first_of(u"\r\n") != unistring::npos)
            return DBError(DBError::kInvalidRequest);
        if (!text.empty()) text += kSeparator;
        text += value;
    }
    std::string stored = Unicode::CompressSCSU(text);
    return WriteItem(KList, std::span(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
}

const unistring& DBValueListIter::GetValue(size_t index) const {
    static const unistring kNone;
    return index < mValues.size() ? mValues[index] : kNone;
}

} // namespace Quarn
