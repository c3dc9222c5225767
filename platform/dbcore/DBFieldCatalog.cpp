/*
 * Stores the definition of a table's fields as items in the file's key tree and reads it back.
 * Data type, repetitions and options share one packed profile, so their setters read it whole,
 * change one number and write it again; the other settings are items of their own. Setters with a
 * limited range refuse a value outside it, and the matching getters fall back to a default when
 * the stored item is missing or out of range. Commit updates the field's index together with the
 * definition, and Validate checks settings that depend on each other.
 */
#include "dbcore/DBFieldCatalog.h"

#include <algorithm>

#include "dbcore/DBCalc.h"
#include "dbcore/DBContainerStorage.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTTransaction.h"

namespace Quarn {

namespace {

// The table key is part of the path, so equal field serials in two tables lead to different nodes.
KTKey<255> FieldCatalogRoot(const KTAbstractKey& tableKey) {
    KTKey<255> root(KTableCatalog);
    root.Append(KItems);
    root.Append(tableKey);
    root.Append(KFieldCatalog);
    return root;
}

// Three big-endian numbers of 4 bytes, at offsets 0, 4 and 8. An item of any other length reads as
// the default profile.
constexpr size_t kProfileSize = 12;
constexpr size_t kMaxIndexLanguageSize = 32;

// The items of a field's entry, validation, pairing and storage settings,
// below KProfileExtended; their numbers are part of the file format.
enum SettingItem : uint16_t {
    kEntryVariableItem = 1,
    kSerialIncrementItem = 2,
    kNextSerialItem = 3,
    kEntryConstantItem = 4,
    kValidationOptionsItem = 5,
    kValueListItem = 6,
    kRangeMinItem = 7,
    kRangeMaxItem = 8,
    kMaxLengthItem = 9,
    kValidationMessageItem = 10,
    kYomiganaFormItem = 11,
    kYomiganaFieldItem = 12,
    kIndexingChoiceItem = 13,
    kBaseDirectoryItem = 14,
    kLookupContextItem = 15,
    kLookupSourceAliasItem = 16,
    kLookupSourceFieldItem = 17,
    kLookupTypeItem = 18,
    kLookupFlagsItem = 19,
    kLookupConstantItem = 20,
    kLookupRepetitionItem = 21,
};

// The index language is the value at KProfileExtended itself and the settings lie one level below
// it, so neither overwrites the other.
KTKey<255> SettingPath(SettingItem item) {
    KTKey<255> path(KProfileExtended);
    path.Append(KTInt16Key(item));
    return path;
}

constexpr int32_t kMaxSerialIncrement = 32767;
constexpr size_t kMaxSerialText = 255;
// Valid forms are 0 to 5.
constexpr int32_t kReadingFormCount = 6;

// Repetition 1 lives at KDefaults itself and repetition 3 at KDefaults / 3. A repetition of 0
// leads to the first value as well.
KTKey<255> GlobalValuePath(uint16_t repetition) {
    KTKey<255> path(KDefaults);
    if (repetition > 1) path.Append(KTInt16Key(repetition));
    return path;
}

} // namespace

DBFieldCatalog::DBFieldCatalog(KTFile& file, const KTAbstractKey& tableKey)
    : DBCatalog(file, FieldCatalogRoot(tableKey)), mTableKey(tableKey) {}

// Each step runs only when the ones before it succeeded, so the first error is the one returned
// and the outer commit is skipped. The caller's key is set only on success.
DBError DBFieldCatalog::CreateField(const unistring& name, int32_t dataType, KTSerialKey<9>& key,
                                    int32_t fieldType) {
    KTTransaction transaction(GetFile());
    // Declared after the transaction, so it is destroyed first, while the transaction still
    // exists.
    DBField field(*this, KUnknown);
    DBError error = transaction.GetError();
    if (!error.IsError()) error = field.Create(name, fieldType);
    if (!error.IsError()) error = field.SetFieldType(fieldType);
    if (!error.IsError()) error = field.SetDataType(dataType);
    // This is DBField::Commit: when the catalog has a file user it opens a transaction of its own
    // inside this one and applies the indexing.
    if (!error.IsError()) error = field.Commit();
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) {
        // The creation was not committed, so the object must stop naming that node before it is
        // destroyed.
        field.SetKey(KUnknown);
        return error;
    }
    key = field.GetKey();
    // Reached only after the outer commit, so a failed creation does not get this far.
    NoteChange(key);
    return {};
}

// 0 is outside the valid types, so a field without a stored type is neither data, calculation nor
// summary, and IsGlobalData is false for it.
int32_t DBField::GetFieldType() const {
    int32_t type = 0;
    return ReadSwapped(KType, type) ? type : 0;
}

DBError DBField::SetFieldType(int32_t fieldType) {
    if (fieldType < kFieldTypeData || fieldType > kFieldTypeSummary) return DBError(DBError::kInvalidRequest);
    return WriteSwapped(KType, fieldType);
}

// The stored numbers are taken together or not at all: one bad number makes the whole profile read
// as type 0, one repetition and no options.
DBField::Profile DBField::ReadProfile() const {
    Profile profile;
    std::vector<uint8_t> bytes;
    if (!ReadItem(KProfile, bytes) || bytes.size() != kProfileSize) return profile;
    // Each byte is widened to 32 bits before the shift, so a high byte of 0x80 or more does not
    // run into the sign of an int. The bytes 00 01 00 00 at offset 8 give 0x10000, which is
    // kOptionGlobal.
    auto number = [&bytes](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
               bytes[at + 3];
    };
    // The cast turns a stored number of 0x80000000 or more negative, so the lower bound below
    // catches it. Type 0 is accepted because SetOptions and SetMaxRepetitions write it for a field
    // that has no data type yet.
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

// Replaces all three numbers, so a caller that changes one must start from ReadProfile or it loses
// the other two.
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
    // Keeps the repetitions and options already stored. When the stored profile is damaged this
    // starts from the defaults, and the write replaces the damaged item with them.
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

// Takes any combination of bits; Validate is where a global field with external containers is
// refused.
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

// The limit counts bytes, the same measure GetIndexLanguage applies when it reads the name.
DBError DBField::SetIndexLanguage(const std::string& locale) {
    if (locale.empty() || locale.size() > kMaxIndexLanguageSize) return DBError(DBError::kInvalidRequest);
    return WriteItem(KProfileExtended,
                     std::span(reinterpret_cast<const uint8_t*>(locale.data()), locale.size()));
}

DBError DBField::GetGlobalValue(DBData& data, uint16_t repetition) const {
    const int32_t dataType = GetDataType();
    std::vector<uint8_t> stored;
    // A value never set is decoded from empty bytes, the same way as an item that is stored empty.
    if (!ReadItem(GlobalValuePath(repetition), stored)) stored.clear();
    return DBRecord::DecodeValue(stored, dataType, data);
}

DBError DBField::SetGlobalValue(const DBData& data, uint16_t repetition) {
    const int32_t dataType = GetDataType();
    // The value's type must match the field's current data type, since GetGlobalValue decodes the
    // bytes by the field's type and not by one noted here.
    if (!IsGlobalData() || repetition < 1 || repetition > GetMaxRepetitions() ||
        (!data.IsEmpty() && data.GetDataType() != dataType))
        return DBError(DBError::kInvalidRequest);
    std::vector<uint8_t> stored;
    // Flattened before anything is written, so a failure here leaves the stored value as it was.
    if (DBError error = data.Flatten(stored); error.IsError()) return error;
    return WriteItem(GlobalValuePath(repetition), stored);
}

bool DBField::IsValidEntryVariable(int32_t variable) const {
    if (variable < 0 || variable >= kEntryVariableCount) return false;
    // Creation and modification offer the same five values.
    const int32_t value = variable % 5;
    // After the remainder, 0 to 2 are date, time and timestamp, 3 and 4 the two names. Variable 7
    // becomes 2, a timestamp: text, number and timestamp fields take it, a date field does not.
    // Number fields refuse the names, and containers take nothing.
    switch (GetDataType()) {
    case kDataText: return true;
    case kDataNumber: return value <= 2;
    case kDataDate: return value == 0;
    case kDataTime: return value == 1;
    case kDataTimestamp: return value == 2;
    default: return false;
    }
}

int32_t DBField::GetEntryVariable() const {
    int32_t variable = 0;
    return ReadSwapped(SettingPath(kEntryVariableItem), variable) && variable >= 0 &&
                   variable < kEntryVariableCount
               ? variable
               : 0;
}

// Checks the number alone; whether it suits the field's data type is what IsValidEntryVariable
// answers.
DBError DBField::SetEntryVariable(int32_t variable) {
    if (variable < 0 || variable >= kEntryVariableCount) return DBError(DBError::kInvalidRequest);
    return WriteSwapped(SettingPath(kEntryVariableItem), variable);
}

int32_t DBField::GetSerialIncrement() const {
    int32_t increment = 1;
    return ReadSwapped(SettingPath(kSerialIncrementItem), increment) && increment >= 1 &&
                   increment <= kMaxSerialIncrement
               ? increment
               : 1;
}

DBError DBField::SetSerialIncrement(int32_t increment) {
    if (increment < 1 || increment > kMaxSerialIncrement) return DBError(DBError::kInvalidRequest);
    return WriteSwapped(SettingPath(kSerialIncrementItem), increment);
}

// Kept as text, so a serial such as "A007" keeps its letter and leading zeros.
unistring DBField::GetNextSerialValue() const {
    unistring value = ReadTextItem(SettingPath(kNextSerialItem));
    return value.empty() ? unistring(u"1") : value;
}

DBError DBField::SetNextSerialValue(const unistring& value) {
    if (value.empty() || value.size() > kMaxSerialText) return DBError(DBError::kInvalidRequest);
    // Only the digits 0 to 9 count, and one is enough: "A007" passes for a number field, "ABC"
    // does not. The test uses the data type of the moment, so a new field needs its type set
    // first.
    if (GetDataType() == kDataNumber &&
        std::none_of(value.begin(), value.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return DBError(DBError::kInvalidRequest);
    return WriteTextItem(SettingPath(kNextSerialItem), value);
}

unistring DBField::GetEntryConstant() const {
    return ReadTextItem(SettingPath(kEntryConstantItem));
}

DBError DBField::SetEntryConstant(const unistring& value) {
    return WriteTextItem(SettingPath(kEntryConstantItem), value);
}

uint32_t DBField::GetValidationOptions() const {
    uint32_t options = 0;
    return ReadSwapped(SettingPath(kValidationOptionsItem), options) ? options : 0;
}

DBError DBField::SetValidationOptions(uint32_t options) {
    return WriteSwapped(SettingPath(kValidationOptionsItem), options);
}

KTSerialKey<9> DBField::GetValidValueListKey() const {
    KTSerialKey<9> key;
    return ReadKeyItem(SettingPath(kValueListItem), key) ? key : KTSerialKey<9>();
}

DBError DBField::SetValidValueListKey(const KTAbstractKey& key) {
    return WriteKeyItem(SettingPath(kValueListItem), key);
}

unistring DBField::GetValidRangeMinValue() const {
    return ReadTextItem(SettingPath(kRangeMinItem));
}

unistring DBField::GetValidRangeMaxValue() const {
    return ReadTextItem(SettingPath(kRangeMaxItem));
}

// Empty bounds are accepted here; Validate refuses them while kValidRange is set. If writing the
// minimum fails, the maximum is not attempted.
DBError DBField::SetValidRangeValues(const unistring& minimum, const unistring& maximum) {
    DBError error = WriteTextItem(SettingPath(kRangeMinItem), minimum);
    if (!error.IsError()) error = WriteTextItem(SettingPath(kRangeMaxItem), maximum);
    return error;
}

// A stored length of 0 or less reads as 0, the same as no limit kept.
int32_t DBField::GetValidMaxDataLength() const {
    int32_t length = 0;
    return ReadSwapped(SettingPath(kMaxLengthItem), length) && length > 0 ? length : 0;
}

DBError DBField::SetValidMaxDataLength(int32_t length) {
    if (length < 1) return DBError(DBError::kInvalidRequest);
    return WriteSwapped(SettingPath(kMaxLengthItem), length);
}

unistring DBField::GetValidationMessage() const {
    return ReadTextItem(SettingPath(kValidationMessageItem));
}

DBError DBField::SetValidationMessage(const unistring& message) {
    return WriteTextItem(SettingPath(kValidationMessageItem), message);
}

bool DBField::GetYomiganaInput(int32_t& form, KTSerialKey<9>& fieldKey) const {
    int32_t stored = 0;
    KTSerialKey<9> key;
    // Both items must be there. Otherwise the caller's form and key stay untouched.
    if (!ReadSwapped(SettingPath(kYomiganaFormItem), stored) || !ReadKeyItem(SettingPath(kYomiganaFieldItem), key))
        return false;
    form = stored >= 0 && stored < kReadingFormCount ? stored : 0;
    fieldKey = key;
    return true;
}

DBError DBField::SetYomiganaInput(int32_t form, const KTAbstractKey& fieldKey) {
    if (form < 0 || form >= kReadingFormCount) return DBError(DBError::kInvalidRequest);
    // The form goes first. If the key then fails on a field that had no pairing, GetYomiganaInput
    // still finds none, because it needs both items.
    DBError error = WriteSwapped(SettingPath(kYomiganaFormItem), form);
    if (!error.IsError()) error = WriteKeyItem(SettingPath(kYomiganaFieldItem), fieldKey);
    return error;
}

bool DBField::GetLookupDef(LookupDef& lookup) const {
    KTSerialKey<9> context, alias, field;
    // These three are preset because their reads below may find no item without making the whole
    // lookup fail; only the three keys are required.
    int32_t type = kLookupKeep;
    uint32_t flags = 0;
    uint16_t repetition = 1;
    if (!ReadKeyItem(SettingPath(kLookupContextItem), context) ||
        !ReadKeyItem(SettingPath(kLookupSourceAliasItem), alias) ||
        !ReadKeyItem(SettingPath(kLookupSourceFieldItem), field))
        return false;
    (void)ReadSwapped(SettingPath(kLookupTypeItem), type);
    (void)ReadSwapped(SettingPath(kLookupFlagsItem), flags);
    (void)ReadSwapped(SettingPath(kLookupRepetitionItem), repetition);
    // The caller's definition is filled only from here on, so a false return leaves it unchanged.
    // A stored repetition of 0 becomes 1, an unknown type becomes kLookupKeep, and flag bits other
    // than kLookupSkipEmpty are dropped.
    lookup.context = context;
    lookup.source = DBFieldSpec(alias, field, std::max<uint16_t>(repetition, 1));
    lookup.type = type >= kLookupKeep && type <= kLookupConstant ? type : kLookupKeep;
    lookup.flags = flags & kLookupSkipEmpty;
    return true;
}

// The type is checked before the first write, so a refused definition changes nothing. The
// constant used by kLookupConstant is not part of the definition and has to be set with
// SetLookupConstant.
DBError DBField::SetLookupDef(const LookupDef& lookup) {
    if (lookup.type < kLookupKeep || lookup.type > kLookupConstant) return DBError(DBError::kInvalidRequest);
    DBError error = WriteKeyItem(SettingPath(kLookupContextItem), lookup.context);
    if (!error.IsError()) error = WriteKeyItem(SettingPath(kLookupSourceAliasItem), lookup.source.GetTableAliasKey());
    if (!error.IsError()) error = WriteKeyItem(SettingPath(kLookupSourceFieldItem), lookup.source.GetFieldKey());
    if (!error.IsError()) error = WriteSwapped(SettingPath(kLookupRepetitionItem), lookup.source.GetRepetition());
    if (!error.IsError()) error = WriteSwapped(SettingPath(kLookupTypeItem), lookup.type);
    if (!error.IsError()) error = WriteSwapped(SettingPath(kLookupFlagsItem), lookup.flags & kLookupSkipEmpty);
    return error;
}

unistring DBField::GetLookupConstant() const {
    return ReadTextItem(SettingPath(kLookupConstantItem));
}

DBError DBField::SetLookupConstant(const unistring& value) {
    return WriteTextItem(SettingPath(kLookupConstantItem), value);
}

int32_t DBField::GetIndexingChoice() const {
    int32_t choice = 0;
    return ReadSwapped(SettingPath(kIndexingChoiceItem), choice) && choice >= 0 && choice <= 2 ? choice : 0;
}

// Stores the choice only. The index itself is made or dropped to match when Commit calls
// ApplyIndexing.
DBError DBField::SetIndexingChoice(int32_t choice) {
    if (choice < 0 || choice > 2) return DBError(DBError::kInvalidRequest);
    return WriteSwapped(SettingPath(kIndexingChoiceItem), choice);
}

DBError DBField::Commit() {
    DBFileUser* fileUser = GetFileUser();
    // With no open changes, or no file user to keep indexes, only the member's own commit is left
    // to do.
    if (!IsOpen() || !fileUser) return DBCatalogMember::Commit();
    // The index follows the options in the definition's own transaction,
    // read before the commit while the open changes are still this object's.
    KTTransaction transaction(GetFieldCatalog().GetFile());
    DBError error = transaction.GetError();
    // An indexing error skips both commits below, so a definition is not committed while its index
    // failed to follow.
    if (!error.IsError()) error = fileUser->ApplyIndexing(GetFieldCatalog().GetBaseTableKey(), *this);
    if (!error.IsError()) error = DBCatalogMember::Commit();
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

uint32_t DBField::GetBaseDirectoryID() const {
    uint32_t id = 0;
    return ReadSwapped(SettingPath(kBaseDirectoryItem), id) ? id : 0;
}

DBError DBField::SetBaseDirectoryID(uint32_t id) {
    return WriteSwapped(SettingPath(kBaseDirectoryItem), id);
}

// Returns formula text, not a path. For a field named Photo without a calculation it is "Photo/"
// including the quotation marks, a text constant in a formula, while EvaluateStoragePath gives the
// bare Photo/.
unistring DBField::GetOpenStoragePath() const {
    KTSerialKey<9> context;
    unistring text;
    if (!GetCalculationText(kCalcStoragePath, context, text).IsError() && !text.empty()) return text;
    return u"\"" + GetName() + u"/\"";
}

DBError DBField::EvaluateStoragePath(const DBRecord* record, const KTAbstractKey& recordKey,
                                     unistring& path) const {
    // Set first as the answer for a field without a formula, where kDataMissing counts as success.
    // When another error is returned, the path still holds this default.
    path = GetName() + u"/";
    DBCalcFormula formula;
    if (DBError error = GetCalculation(kCalcStoragePath, formula); error.IsError())
        return error == DBError::kDataMissing ? DBError() : error;
    DBCalcContext calc;
    calc.fileUser = GetFileUser();
    // The formula is evaluated from the occurrence it was defined in, which is stored with it.
    calc.tableAliasKey = formula.GetContextKey();
    calc.recordKey = recordKey;
    calc.record = record;
    DBData result;
    // Checked only once a formula exists, so the default path works without a file user.
    if (!calc.fileUser) return DBError(DBError::kInvalidRequest);
    if (DBError error = formula.Evaluate(calc, result); error.IsError()) return error;
    path = result.GetAsText();
    return {};
}

namespace {

/// Whether the field's storage path calculation gives every record the same
/// path: it reads no field, variable or place of a record.
bool StoragePathIsConstant(const DBField& field) {
    DBCalcFormula formula;
    // An error counts as constant too: without a formula each record gets the field's folder, and
    // on any other error EvaluateStoragePath meets it again and returns it to Validate.
    if (field.GetCalculation(DBField::kCalcStoragePath, formula).IsError()) return true;
    std::vector<KTSerialKey<9>> fields;
    DBCalcFormula::CollectFields(formula.GetTree(), formula.GetContextKey(), fields);
    // An empty field list is not enough, since a formula can depend on more than fields;
    // TreeMustBeUnstored settles the rest. Without a file user the answer is false, which keeps
    // Validate from an evaluation that could not run.
    return fields.empty() && field.GetFileUser() &&
           !DBCalcFormula::TreeMustBeUnstored(*field.GetFileUser(), formula.GetTree(), formula.GetContextKey());
}

} // namespace

DBError DBField::Validate() const {
    const uint32_t options = GetOptions();
    // The external bit matters only for containers; on a text field it is ignored here.
    const bool external = (options & kOptionStoredExternally) && GetDataType() == kDataContainer;
    if ((options & kOptionGlobal) && external) return DBError(kGlobalStoredExternally);
    if (external) {
        // A path that follows the record's values is checked for each record
        // when it is written; here the base directory, and a path that is the
        // same for every record.
        unistring path;
        // Only the error of the folder lookup is used, the folder itself is dropped. For secure
        // storage, or a path that varies by record, the lookup gets an empty path and so tests
        // just the base directory.
        std::filesystem::path folder;
        DBError error;
        if (!IsSecureContainer() && StoragePathIsConstant(*this)) error = EvaluateStoragePath(nullptr, KUnknown, path);
        if (!error.IsError())
            error = DBContainerStorage::StorageFolder(GetFieldCatalog().GetFile(), *this, path, folder);
        // A file with no folder on disk keeps its containers nowhere yet.
        if (error.IsError() && error != DBError::kFileNotFound) return error;
    }
    const uint32_t validation = GetValidationOptions();
    // The bounds matter only while the range check is on, so they may stay half filled when it is
    // off.
    if ((validation & kValidRange) && (GetValidRangeMinValue().empty() || GetValidRangeMaxValue().empty()))
        return DBError(DBError::kInvalidRequest);
    // KUnknown is what the getter gives when no value list was ever chosen.
    if ((validation & kValidValueList) && GetValidValueListKey() == KUnknown) return DBError(DBError::kInvalidRequest);
    return {};
}

} // namespace Quarn
