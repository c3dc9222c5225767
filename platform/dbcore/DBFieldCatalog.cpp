#include "dbcore/DBFieldCatalog.h"

#include "dbcore/DBData.h"
#include "dbcore/DBRecord.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTTransaction.h"

namespace Quarn {

namespace {

KTKey<255> FieldCatalogRoot(const KTAbstractKey& tableKey) {
    KTKey<255> root(KTableCatalog);
    root.Append(KItems);
    root.Append(tableKey);
    root.Append(KFieldCatalog);
    return root;
}

constexpr size_t kProfileSize = 12;
constexpr size_t kMaxIndexLanguageSize = 32;

KTKey<255> GlobalValuePath(uint16_t repetition) {
    KTKey<255> path(KDefaults);
    if (repetition > 1) path.Append(KTInt16Key(repetition));
    return path;
}

} // namespace

DBFieldCatalog::DBFieldCatalog(KTFile& file, const KTAbstractKey& tableKey)
    : DBCatalog(file, FieldCatalogRoot(tableKey)), mTableKey(tableKey) {}

DBError DBFieldCatalog::CreateField(const unistring& name, int32_t dataType, KTSerialKey<9>& key,
                                    int32_t fieldType) {
    KTTransaction transaction(GetFile());
    DBField field(*this, KUnknown);
    DBError error = transaction.GetError();
    if (!error.IsError()) error = field.Create(name, fieldType);
    if (!error.IsError()) error = field.SetFieldType(fieldType);
    if (!error.IsError()) error = field.SetDataType(dataType);
    if (!error.IsError()) error = field.Commit();
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) {
        field.SetKey(KUnknown);
        return error;
    }
    key = field.GetKey();
    NoteChange(key);
    return {};
}

int32_t DBField::GetFieldType() const {
    int32_t type = 0;
    return ReadSwapped(KType, type) ? type : 0;
}

DBError DBField::SetFieldType(int32_t fieldType) {
    if (fieldType < kFieldTypeData || fieldType > kFieldTypeSummary) return DBError(DBError::kInvalidRequest);
    return WriteSwapped(KType, fieldType);
}

DBField::Profile DBField::ReadProfile() const {
    Profile profile;
    std::vector<uint8_t> bytes;
    if (!ReadItem(KProfile, bytes) || bytes.size() != kProfileSize) return profile;
    auto number = [&bytes](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
               bytes[at + 3];
    };
    const auto dataType = static_cast<int32_t>(number(0));
    const auto maxRepetitions = static_cast<int32_t>(number(4));
    // A profile whose numbers no field can have is damaged: the field reads with the defaults.
    if (dataType < 0 || dataType > kDataContainer || maxRepetitions < 1 || maxRepetitions > kMaxRepetitions)
        return profile;
    profile.dataType = dataType;
    profile.maxRepetitions = maxRepetitions;
    profile.options = number(8);
    return profile;
}

DBError DBField::WriteProfile(const Profile& profile) {
    uint8_t bytes[kProfileSize];
    KTByteOrder::ToBigEndian(profile.dataType, bytes);
    KTByteOrder::ToBigEndian(profile.maxRepetitions, bytes + 4);
    KTByteOrder::ToBigEndian(profile.options, bytes + 8);
    return WriteItem(KProfile, bytes);
}

int32_t DBField::GetDataType() const {
    return ReadProfile().dataType;
}

DBError DBField::SetDataType(int32_t dataType) {
    if (dataType < kDataText || dataType > kDataContainer) return DBError(DBError::kInvalidRequest);
    Profile profile = ReadProfile();
    profile.dataType = dataType;
    return WriteProfile(profile);
}

int32_t DBField::GetMaxRepetitions() const {
    return ReadProfile().maxRepetitions;
}

DBError DBField::SetMaxRepetitions(int32_t count) {
    if (count < 1 || count > kMaxRepetitions) return DBError(DBError::kInvalidRequest);
    Profile profile = ReadProfile();
    profile.maxRepetitions = count;
    return WriteProfile(profile);
}

uint32_t DBField::GetOptions() const {
    return ReadProfile().options;
}

DBError DBField::SetOptions(uint32_t options) {
    Profile profile = ReadProfile();
    profile.options = options;
    return WriteProfile(profile);
}

std::string DBField::GetIndexLanguage() const {
    std::vector<uint8_t> bytes;
    if (!ReadItem(KProfileExtended, bytes) || bytes.empty() || bytes.size() > kMaxIndexLanguageSize)
        return kDefaultIndexLanguage;
    return std::string(bytes.begin(), bytes.end());
}

DBError DBField::SetIndexLanguage(const std::string& locale) {
    if (locale.empty() || locale.size() > kMaxIndexLanguageSize) return DBError(DBError::kInvalidRequest);
    return WriteItem(KProfileExtended,
                     std::span(reinterpret_cast<const uint8_t*>(locale.data()), locale.size()));
}

DBError DBField::GetGlobalValue(DBData& data, uint16_t repetition) const {
    const int32_t dataType = GetDataType();
    std::vector<uint8_t> stored;
    if (!ReadItem(GlobalValuePath(repetition), stored)) stored.clear();
    return DBRecord::DecodeValue(stored, dataType, data);
}

DBError DBField::SetGlobalValue(const DBData& data, uint16_t repetition) {
    const int32_t dataType = GetDataType();
    if (!IsGlobalData() || repetition < 1 || repetition > GetMaxRepetitions() ||
        (!data.IsEmpty() && data.GetDataType() != dataType))
        return DBError(DBError::kInvalidRequest);
    std::vector<uint8_t> stored;
    if (DBError error = data.Flatten(stored); error.IsError()) return error;
    return WriteItem(GlobalValuePath(repetition), stored);
}

} // namespace Quarn
