#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBKeyIterator.h"
#include "dbcore/KTKeyConstants.h"

#include <string>
#include <vector>

namespace Quarn {

/// The fields of one table: the catalog below KTableCatalog / KItems /
/// table key / KFieldCatalog. Field keys are serials of their own table.
/// Besides the catalog's nodes a field keeps KType = its field type and
/// KProfile = data type (4 bytes), maximum repetitions (4), options (4).
/// A global field keeps its one value at KDefaults (repetition 1) and
/// KDefaults / KTInt16Key (repetitions 2 and up), in DBData's stored form.
class DBFieldCatalog : public DBCatalog {
public:
    DBFieldCatalog(KTFile& file, const KTAbstractKey& tableKey);

    const KTSerialKey<9>& GetBaseTableKey() const { return mTableKey; }

    /// Makes a field with one repetition and no options, in one transaction.
    DBError CreateField(const unistring& name, int32_t dataType, KTSerialKey<9>& key, int32_t fieldType = 1);

    /// The calculation fields of this table whose values follow the field of
    /// the base table: those that read it, directly, through a relationship
    /// or through calculations they read in turn.
    std::vector<KTSerialKey<9>> GetDependencyList(const KTAbstractKey& tableKey, const KTAbstractKey& fieldKey);
    /// The summary fields of this table: what a found set's summaries show.
    std::vector<KTSerialKey<9>> GetSummaryFieldList();

private:
    KTSerialKey<9> mTableKey;
};

class DBCalcFormula;
class DBData;
class DBRecord;

class DBField : public DBCatalogMember {
public:
    /// Field types: stored data, a calculation, a summary.
    enum : int32_t { kFieldTypeData = 1, kFieldTypeCalculation = 2, kFieldTypeSummary = 3 };
    /// Data types, as DBData numbers them.
    enum : int32_t {
        kDataText = 1,
        kDataNumber = 2,
        kDataDate = 3,
        kDataTime = 4,
        kDataTimestamp = 5,
        kDataContainer = 6
    };
    static constexpr int32_t kMaxRepetitions = 32000;
    /// Option bits: one value for the whole table; a calculation's results
    /// computed when read instead of kept with the record.
    /// kOptionNoAutoIndex: the field's storage options turned automatic
    /// indexing off, so that no find ever makes an index of it.
    enum : uint32_t { kOptionGlobal = 0x10000, kOptionUnstored = 0x20000, kOptionNoAutoIndex = 0x40000000 };
    /// What a formula of the field is for: the calculation itself, the value
    /// entered automatically, the validation, the path of stored containers.
    enum CalcSelector : int32_t { kCalcFormula = 0, kCalcAutoEnter = 1, kCalcValidation = 2, kCalcStoragePath = 3 };

    /// What a summary field computes over a found set: its kind, the field it
    /// summarises (of its own table) and, for some kinds, a second field.
    class SummaryDef {
    public:
        /// Kinds. Flags: kOptionFlag weights an average by the second field,
        /// takes a standard deviation by population and a fraction of the
        /// total within the groups of equal second-field values;
        /// kRunningFlag makes a total or a count running from the first row,
        /// and kRestartFlag starts it again where the second field's value changes.
        enum Type : int32_t {
            kTotal = 1,
            kAverage = 2,
            kCount = 3,
            kMinimum = 4,
            kMaximum = 5,
            kStandardDeviation = 6,
            kFractionOfTotal = 7,
            kList = 9
        };
        enum : uint8_t { kOptionFlag = 0x1, kRepetitionsFlag = 0x2, kRunningFlag = 0x4, kRestartFlag = 0x10 };
        /// The table view's summary functions, 0 to 9: total, average,
        /// minimum, count, list, maximum, standard deviation, by population,
        /// fraction of total, running total.
        static constexpr int32_t kSubTotalFunctionCount = 10;

        int32_t GetSummaryType() const { return mType; }
        void SetSummaryType(int32_t type) { mType = type; }
        uint8_t GetFlags() const { return mFlags; }
        void SetFlags(uint8_t flags) { mFlags = flags; }
        /// Whether any of the bits is set.
        bool HasFlags(uint8_t bits) const { return (mFlags & bits) != 0; }
        const DBFieldSpec& GetField() const { return mField; }
        void SetField(const DBFieldSpec& field) { mField = field; }
        const DBFieldSpec& GetAuxField() const { return mAuxField; }
        void SetAuxField(const DBFieldSpec& field) { mAuxField = field; }
        /// Whether the kind is one of those above.
        static bool IsSummaryType(int32_t type);

        /// The summary function of a kind and its flags; -1 for one the
        /// table view does not offer.
        static int32_t GetSubTotalFunctionFromSummaryInfo(int32_t type, uint8_t flags);
        /// The kind and flags of a summary function; false outside 0 to 9.
        static bool GetSummaryInfoFromSubTotalFunction(int32_t function, int32_t& type, uint8_t& flags);

    private:
        int32_t mType{kTotal};
        uint8_t mFlags{0};
        DBFieldSpec mField;
        DBFieldSpec mAuxField;
    };

    DBField(DBFieldCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    /// Names the field. kFieldNameInUse when another field of the table has
    /// the name, kInvalidRequest for an empty or overlong one; both leave the
    /// name as it was. kFieldNameNeedsQuoting when the name was set but a
    /// formula must quote it.
    DBError SetFieldName(const unistring& name);
    /// Whether a formula can name the field as it stands.
    static bool IsPlainFieldName(const unistring& name);
    /// Removes the field from its table. kInUse, and nothing removed, while a
    /// calculation of the table reads it.
    DBError DeleteField();

    DBFieldCatalog& GetFieldCatalog() const { return static_cast<DBFieldCatalog&>(GetParentCatalog()); }

    int32_t GetFieldType() const;
    /// kInvalidRequest outside 1 to 3.
    DBError SetFieldType(int32_t fieldType);
    /// 0 for a field that is not there.
    int32_t GetDataType() const;
    /// kInvalidRequest outside 1 to 6.
    DBError SetDataType(int32_t dataType);
    int32_t GetMaxRepetitions() const;
    /// kInvalidRequest outside 1 to kMaxRepetitions.
    DBError SetMaxRepetitions(int32_t count);
    uint32_t GetOptions() const;
    DBError SetOptions(uint32_t options);
    bool HasAnyOfOptions(uint32_t options) const { return (GetOptions() & options) != 0; }
    /// A data field with kOptionGlobal: every record of the table shows the
    /// one value the field keeps, and there is a value without any record.
    bool IsGlobalData() const { return GetFieldType() == kFieldTypeData && HasAnyOfOptions(kOptionGlobal); }
    /// The one value of a global field, empty when never set; kFileDamaged,
    /// and the value empty, for bytes that are no stored value.
    DBError GetGlobalValue(DBData& data, uint16_t repetition = 1) const;
    /// Writes it at once (or with the open member's changes). kInvalidRequest
    /// for a field that is not a global data field, a repetition outside the
    /// field's, or a value of another data type (empty values fit any).
    DBError SetGlobalValue(const DBData& data, uint16_t repetition = 1);
    /// The language the field's text is indexed and sorted in, an ICU locale
    /// name kept under KProfileExtended; kDefaultIndexLanguage when none was set.
    static constexpr const char* kDefaultIndexLanguage = "en";
    std::string GetIndexLanguage() const;
    /// kInvalidRequest for an empty name or one longer than 32 bytes.
    DBError SetIndexLanguage(const std::string& locale);

    /// Checks the formula in the context occurrence and keeps its text and
    /// context beside the field (KFormula / selector), with the tree it
    /// compiles to, so that reading it compiles nothing. Option 0x10 also
    /// reports warnings the user may accept (DBCalcScan::kCheckWarnings). A
    /// field's own calculation may not read itself, directly or through
    /// other calculations (1215). The error carries a DBScanError span.
    DBError SetCalculation(int32_t selector, const KTAbstractKey& contextKey, const unistring& text,
                           uint32_t options, const std::string& locale);
    /// kDataMissing when the field keeps no formula for the selector.
    DBError GetCalculationText(int32_t selector, KTSerialKey<9>& contextKey, unistring& text,
                               const std::string& locale = {}) const;
    /// The formula of the selector as compiled: its stored tree, or, where a
    /// file kept none (or one of another form), its text compiled again.
    /// kDataMissing when the field keeps no formula; a check's error when the
    /// text no longer compiles.
    DBError GetCalculation(int32_t selector, DBCalcFormula& formula) const;
    /// Removes the formula of the selector.
    DBError ClearCalculation(int32_t selector);

    /// What a stored field enters by itself and checks when a value is
    /// entered, its pairing for readings and its index and container
    /// storage: each kept as one item below KProfileExtended of the field, a
    /// field that never had one reads the default. DBAutoEnter enters the
    /// values when a record is made or committed; the window enters looked-up
    /// values when a match field changes and keeps the user from changing a
    /// field whose changes are prohibited. DBValidation checks the validation
    /// settings against the values entered.
    ///
    /// Option bits of the entry: a creation or modification value (which
    /// one is the entry variable), a serial number when the record is made
    /// or committed, constant data, the value of the record last visited, a
    /// calculated value (kOptionKeepCalcOnEmpty: only into an empty field), a
    /// looked-up value, no changes by the user; the container bits of
    /// external storage.
    enum : uint32_t {
        kOptionEntryVariable = 0x1,
        kOptionSerialOnCreate = 0x2,
        kOptionEntryConstant = 0x4,
        kOptionEntryCalc = 0x8,
        kOptionPreviousValue = 0x10,
        kOptionKeepCalcOnEmpty = 0x80,
        kOptionProhibitModify = 0x100,
        kOptionSerialOnCommit = 0x200,
        kOptionLookup = 0x400,
        kOptionStoredExternally = 0x1000,
        kOptionOpenStorage = 0x2000,
        /// The containers are still to be brought to where the storage
        /// options keep them (DBContainerStorage::MoveToStorage).
        kOptionTransferPending = 0x4000,
        kOptionFurigana = 0x40,
    };
    /// The entry variables: creation (0 to 4) and modification (5 to 9) of
    /// the date, time, timestamp, user name and account name.
    static constexpr int32_t kEntryVariableCount = 10;
    /// Whether a field of this data type can take the variable.
    bool IsValidEntryVariable(int32_t variable) const;
    int32_t GetEntryVariable() const;
    /// kInvalidRequest outside 0 to 9.
    DBError SetEntryVariable(int32_t variable);
    /// 1 when none is kept.
    int32_t GetSerialIncrement() const;
    /// kInvalidRequest outside 1 to 32767.
    DBError SetSerialIncrement(int32_t increment);
    /// "1" when none is kept.
    unistring GetNextSerialValue() const;
    /// kInvalidRequest for an empty text, one longer than 255 characters, or,
    /// for a number field, one without a digit.
    DBError SetNextSerialValue(const unistring& value);
    unistring GetEntryConstant() const;
    DBError SetEntryConstant(const unistring& value);
    bool HasOptions(uint32_t options) const { return (GetOptions() & options) == options; }
    /// A field kept by an outside data source: none in this engine.
    bool IsShadow() const { return false; }

    /// Validation bits: the value a calculation accepts, an empty value
    /// refused, unique values, existing values, a range, a custom message,
    /// a value-list member, a maximum length, strict data types.
    /// kValidAllowOverride set keeps the user from keeping a failing value
    /// (the rules allow overriding while it is clear); kValidAlways checks
    /// the rules outside data entry too (imports, scripts).
    enum : uint32_t {
        kValidCalc = 0x1,
        kValidAllowOverride = 0x4,
        kValidNotEmpty = 0x8,
        kValidUnique = 0x10,
        kValidExisting = 0x20,
        kValidRange = 0x40,
        kValidMessage = 0x80,
        kValidValueList = 0x100,
        kValidMaxLength = 0x200,
        kValidAlways = 0x400,
        kValidStrictNumber = 0x1000,
        kValidStrictDate = 0x2000,
        kValidStrictTime = 0x4000,
    };
    uint32_t GetValidationOptions() const;
    DBError SetValidationOptions(uint32_t options);
    bool HasValidationOptions(uint32_t options) const { return (GetValidationOptions() & options) == options; }
    bool HasAnyOfValidationOptions(uint32_t options) const { return (GetValidationOptions() & options) != 0; }
    /// KUnknown when none is kept.
    KTSerialKey<9> GetValidValueListKey() const;
    DBError SetValidValueListKey(const KTAbstractKey& key);
    unistring GetValidRangeMinValue() const;
    unistring GetValidRangeMaxValue() const;
    DBError SetValidRangeValues(const unistring& minimum, const unistring& maximum);
    /// 0 when none is kept.
    int32_t GetValidMaxDataLength() const;
    /// kInvalidRequest below 1.
    DBError SetValidMaxDataLength(int32_t length);
    unistring GetValidationMessage() const;
    DBError SetValidationMessage(const unistring& message);

    /// The field whose reading this one takes, and the form of the reading;
    /// false when no pairing is kept.
    bool GetYomiganaInput(int32_t& form, KTSerialKey<9>& fieldKey) const;
    /// kInvalidRequest for a form outside 0 to 5.
    DBError SetYomiganaInput(int32_t form, const KTAbstractKey& fieldKey);

    /// A looked-up value (kOptionLookup): the field takes the value of a field
    /// of a related occurrence, reached from the context occurrence (one of
    /// this field's table) through the relationship whose context-side field
    /// is the match field; the first related record gives it. When none
    /// matches, kLookupKeep leaves the value as it is, kLookupNextLower takes
    /// the record whose match value is the nearest below the match field's
    /// (kLookupNextHigher the nearest above; ordered as finds order values of
    /// the related match field) and kLookupConstant puts the lookup constant
    /// in. kLookupSkipEmpty: an empty source value is not copied.
    enum : int32_t { kLookupKeep = 0, kLookupNextLower = 1, kLookupNextHigher = 2, kLookupConstant = 3 };
    static constexpr uint32_t kLookupSkipEmpty = 0x1;
    struct LookupDef {
        KTSerialKey<9> context;
        DBFieldSpec source;
        int32_t type{kLookupKeep};
        uint32_t flags{0};
    };
    /// False when no lookup is kept.
    bool GetLookupDef(LookupDef& lookup) const;
    /// kInvalidRequest for a type outside those above.
    DBError SetLookupDef(const LookupDef& lookup);
    unistring GetLookupConstant() const;
    DBError SetLookupConstant(const unistring& value);

    /// How the field is indexed: 0 none, 1 minimal, 2 all. Minimal and all
    /// keep the field's index (made when the choice is committed, kept up to
    /// date with every record written); none keeps none, unless automatic
    /// indexing (no kOptionNoAutoIndex) lets the first find that can use
    /// one make it. Minimal and all keep the same index here.
    int32_t GetIndexingChoice() const;
    /// kInvalidRequest outside 0 to 2.
    DBError SetIndexingChoice(int32_t choice);
    /// Whether a find may make the field's index when it is not there.
    static bool MayMakeIndex(int32_t indexingChoice, uint32_t options) {
        return indexingChoice != 0 || (options & kOptionNoAutoIndex) == 0;
    }

    /// Writes the open changes; then the field's index follows its storage
    /// options (DBFileUser::ApplyIndexing) when the catalog has a file user.
    DBError Commit() override;

    /// The base directory of externally stored containers: a key value of
    /// the file's base-directory catalog, 0 when none is chosen.
    uint32_t GetBaseDirectoryID() const;
    DBError SetBaseDirectoryID(uint32_t id);
    /// Secure storage unless open storage is chosen.
    bool IsSecureContainer() const { return !HasAnyOfOptions(kOptionOpenStorage); }
    /// The path formula of open storage: the storage path calculation when
    /// there is one, else a folder named like the field ("Field/").
    unistring GetOpenStoragePath() const;
    /// The folder open storage writes into, relative to the base directory:
    /// the storage path calculation evaluated for the record (its pending
    /// values read first; none: for no record), or "Field/" without one.
    DBError EvaluateStoragePath(const DBRecord* record, const KTAbstractKey& recordKey,
                                unistring& path) const;

    /// Checks the definition as a whole: a global field cannot keep its
    /// containers outside (kGlobalStoredExternally), and a container field
    /// keeps them only inside the file's folder tree
    /// (DBContainerStorage::kFolderOutsideFile); a range check needs
    /// both bounds and a value-list check a value list (kInvalidRequest).
    static constexpr int32_t kGlobalStoredExternally = 3219;
    DBError Validate() const;

    /// kDataMissing for a field that keeps no summary definition.
    DBError GetSummaryDef(SummaryDef& summary) const;
    /// Keeps the definition beside a summary field. kInvalidRequest for a
    /// field that is no summary, an unknown kind, a summarised or second field
    /// that is not a stored or calculated field of the table, or a kind that
    /// needs a second field (a weighted average, a restarting running total)
    /// without one.
    DBError SetSummaryDef(const SummaryDef& summary);

private:
    struct Profile {
        int32_t dataType{0};
        int32_t maxRepetitions{1};
        uint32_t options{0};
    };
    Profile ReadProfile() const;
    DBError WriteProfile(const Profile& profile);
};

} // namespace Quarn
